#include "platform/vcl/Imm.h"

#include <map>

#include "platform/vcl/Caret.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/WinApi.h"
#include "platform/vcl/backend/Backend.h"

namespace {

struct TImeState {
  std::map<HWND, TImeMode> Modes;
  HWND Focus = 0;  // the focus the input method last followed
  HWND Form = 0;   // the form whose window has the text input
  bool Syncing = false;
  bool Ending = false;
};

TImeState& State() {
  static TImeState state;
  return state;
}

TImeMode OwnMode(HWND window) {
  auto found = State().Modes.find(window);
  return found == State().Modes.end() ? imDontCare : found->second;
}

// The mode that governs a window: its own, else its nearest parent's.
TImeMode EffectiveMode(HWND window) {
  for (HWND w = window; w != 0; w = GetParent(w)) {
    if (TImeMode mode = OwnMode(w); mode != imDontCare) return mode;
  }
  return imDontCare;
}

bool IsSelfOrParent(HWND window, HWND of) {
  for (HWND w = of; w != 0; w = GetParent(w)) {
    if (w == window) return true;
  }
  return false;
}

void ApplyMode(TImeMode mode) {
  switch (mode) {
    case imDontCare:
    case imDisable: return;
    case imClose:
    case imAlpha:
    case imSAlpha: return Backend().SetInputMethodOpen(false);
    default: return Backend().SetInputMethodOpen(true);
  }
}

// The text input of the focused control, in its form window's coordinates.
TTextInput TextInputOf(TWinControl* control) {
  TTextInput input;
  const HWND focus = control->Handle();
  input.Enabled = (SendMessage(focus, WM_GETDLGCODE, 0, 0) & DLGC_WANTCHARS) != 0 && EffectiveMode(focus) != imDisable;
  const TCaretState& caret = CaretState();
  TCustomForm* form = GetParentForm(control);
  TWinControl* owner = caret.Owner != 0 && IsSelfOrParent(focus, caret.Owner) ? FindControl(caret.Owner) : nullptr;
  // Without a caret the control may name the place (a grid its current cell), else it is the
  // whole control.
  TRect area = control->ClientRect();
  if (owner == nullptr) SendMessage(focus, WM_IME_REQUEST, IMR_COMPOSITIONWINDOW, reinterpret_cast<LPARAM>(&area));
  const TPoint at = owner != nullptr ? owner->ClientToScreen(caret.Position) : control->ClientToScreen(area.TopLeft());
  const TPoint origin = form->ClientToScreen({0, 0});
  input.Caret = {at.X - origin.X, at.Y - origin.Y};
  // The form's client area may lie inside a frame the layer draws itself.
  if (form->DrawsOwnFrame()) input.Caret = {input.Caret.X + form->Frame().FrameX,
                                            input.Caret.Y + form->Frame().FrameY + form->Frame().Caption};
  input.CaretHeight = owner != nullptr ? caret.Height : area.Height();
  return input;
}

}  // namespace

void SetImeMode(HWND window, TImeMode mode) {
  if (mode == imDontCare) return;
  State().Modes[window] = mode;
  const HWND focus = GetFocus();
  if (focus == 0 || !IsSelfOrParent(window, focus)) return;
  // The mode given now holds, as when the focused window and its parents share one input
  // method: a grid sets the mode of its editor's column on itself.
  SyncInputMethod();
  ApplyMode(mode);
}

TImeMode GetImeMode(HWND window) { return OwnMode(window); }

void ResetImeModes() { State() = TImeState{}; }

void SyncInputMethod() {
  TImeState& state = State();
  if (state.Syncing) return;
  state.Syncing = true;
  const HWND focus = GetFocus();
  TWinControl* control = focus != 0 ? FindControl(focus) : nullptr;
  TCustomForm* form = control != nullptr ? GetParentForm(control) : nullptr;
  const HWND formHandle = form != nullptr && form->Window() != nullptr ? form->Handle() : 0;
  if (state.Form != 0 && state.Form != formHandle) {
    auto* old = dynamic_cast<TCustomForm*>(FindControl(state.Form));
    if (old != nullptr && old->Window() != nullptr) old->Window()->SetTextInput(TTextInput{});
  }
  state.Form = formHandle;
  if (formHandle != 0) form->Window()->SetTextInput(TextInputOf(control));
  const bool moved = focus != state.Focus;
  state.Focus = focus;
  state.Syncing = false;
  if (moved && focus != 0) ApplyMode(EffectiveMode(focus));
}

void ApplyImeModeAgain() {
  if (const HWND focus = GetFocus(); focus != 0) ApplyMode(EffectiveMode(focus));
}

void EndComposition() {
  TImeState& state = State();
  const HWND focus = GetFocus();
  TWinControl* control = focus != 0 ? FindControl(focus) : nullptr;
  TCustomForm* form = control != nullptr ? GetParentForm(control) : nullptr;
  if (state.Ending || form == nullptr || form->Window() == nullptr || !TextInputOf(control).Enabled) return;
  state.Ending = true;
  const String text = form->Window()->EndComposition();
  if (!text.empty()) InsertComposition(focus, text, true);
  state.Ending = false;
}

void InsertComposition(HWND target, const String& text, bool now) {
  const auto deliver = [now](HWND to, Cardinal msg, WPARAM wParam, LPARAM lParam) {
    if (now) return static_cast<void>(SendMessage(to, msg, wParam, lParam));
    PostMessage(to, msg, wParam, lParam);
  };
  SendMessage(target, WM_IME_STARTCOMPOSITION, 0, 0);
  if (HWND focus = GetFocus(); focus != 0 && IsSelfOrParent(target, focus)) target = focus;
  for (char16_t ch : text) deliver(target, WM_CHAR, ch, 1);
  deliver(target, WM_IME_ENDCOMPOSITION, 0, 0);
}
