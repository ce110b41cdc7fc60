/*
 * Puts a clear key on top of the platform's mask edit. Each key press goes to the base class first
 * and is compared with FClearKey afterwards, so a match empties the edit after normal processing.
 * FClearKey comes either from the owner's published property or from SetClearKey, and
 * FParentClearKey records which source holds. Both key methods detach the event handler for one
 * particular key state.
 */
#include "screen/ssCustom.h"

#include "platform/rtl/Convert.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinApi.h"

namespace {

// Shift+Left while both keys carry the toggle bit: the event handler sits this one out.
// This is every other press of the pair, as the keyboard state of the thread counts them.
bool ShiftLeftToggled(Word Key) {
  if (Key != VK_LEFT) return false;
  Byte state[256];
  GetKeyboardState(state);
  // In a state byte 0x80 means down and 0x01 is the toggle, so 0x81 asks for both bits on both
  // keys.
  return state[VK_SHIFT] == 0x81 && state[VK_LEFT] == 0x81;
}

// Runs the platform's key processing without the event handler, which is put back after.
template <class Process>
void WithoutHandler(TKeyEvent& handler, Process process) {
  TKeyEvent saved = std::move(handler);
  handler = nullptr;
  // The scope guard puts the handler back even when process throws.
  auto restore = ScopeExit([&] { handler = std::move(saved); });
  process();
}

}  // namespace

TssCustomMaskEdit::TssCustomMaskEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  FParentClearKey = true;
  FClearKey = 0;
  if (HasPublishedProp(AOwner, u"ClearKey")) FClearKey = OwnerClearKey();
}

bool TssCustomMaskEdit::HasPublishedProp(const TComponent* Component, const String& Name) const {
  if (Component == nullptr || !Component->InheritsFrom(TForm::StaticClass())) return false;
  return IsPublishedProp(Component, Name);
}

TShortCut TssCustomMaskEdit::OwnerClearKey() const {
  return static_cast<TShortCut>(StrToInt(GetPropValue(Owner(), u"ClearKey")));
}

void TssCustomMaskEdit::SetParentClearKey(bool Value) {
  if (Value == FParentClearKey) return;
  FParentClearKey = Value;
  if (!Value) return;
  // An owner without the property gives 0, which KeyDown takes as no clear key.
  FClearKey = HasPublishedProp(Owner(), u"ClearKey") ? OwnerClearKey() : 0;
}

void TssCustomMaskEdit::SetClearKey(TShortCut Value) {
  // Assigning the value already in force returns here, so an edit that follows its owner goes on
  // following it.
  if (Value == FClearKey) return;
  FClearKey = Value;
  FParentClearKey = false;
}

bool TssCustomMaskEdit::IsParentClearKeyStored() const { return !FParentClearKey; }

bool TssCustomMaskEdit::IsClearKeyStored() const { return !FParentClearKey; }

void TssCustomMaskEdit::DoClearKey() {
  SelectAll();
  ClearSelection();
}

void TssCustomMaskEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (ShiftLeftToggled(Key)) {
    WithoutHandler(OnKeyDown, [&] { TCustomMaskEdit::KeyDown(Key, Shift); });
  } else {
    TCustomMaskEdit::KeyDown(Key, Shift);
  }
  if (FClearKey == 0) return;
  Word clearKey = 0;
  TShiftState clearShift;
  ShortCutToKey(FClearKey, clearKey, clearShift);
  // The base call gets Key by reference, so a handler that zeroes it also keeps the shortcut from
  // matching.
  if (clearKey == Key && clearShift == Shift) DoClearKey();
}

void TssCustomMaskEdit::KeyUp(Word& Key, TShiftState Shift) {
  if (!ShiftLeftToggled(Key)) return TCustomMaskEdit::KeyUp(Key, Shift);
  WithoutHandler(OnKeyUp, [&] { TCustomMaskEdit::KeyUp(Key, Shift); });
}
