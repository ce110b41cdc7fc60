/*
 * Translates the backend's raw events into the window messages that controls handle.
 * DeliverRawEvent looks up the form of the event's window and passes mouse and key events on to
 * DeliverMouse and DeliverKey. These first bring the modifier keys up to date, then choose a
 * target: the capture or the innermost windowed control under the pointer for the mouse, the
 * focused window for keys. The resulting messages are mostly posted, so controls handle them in
 * queue order, while activation and the end of a composition happen at once. Between events, only
 * the last click is remembered here.
 */
#include "platform/vcl/Input.h"

#include <cstdlib>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Imm.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/WinApi.h"

namespace {

// The offset of a control's top left in its form's client area.
TPoint OffsetInForm(const TControl* control) {
  TPoint offset;
  // The walk stops at the control without a parent, whose own position is not added. An edit at
  // (10, 5) in a panel at (20, 30) of the form gives (30, 35).
  for (const TControl* c = control; c->Parent() != nullptr; c = c->Parent()) {
    offset.X += c->Left();
    offset.Y += c->Top();
  }
  return offset;
}


// The characters a key gives when the backend names none, as TranslateMessage makes them.
String CharactersOfKey(Word key) {
  switch (key) {
    case VK_RETURN: return String(1, u'\r');
    case VK_ESCAPE: return String(1, u'\x1B');
    case VK_BACK: return String(1, u'\b');
    case VK_TAB: return String(1, u'\t');
    default: return String();
  }
}

// Returns nullptr when no form on the screen has this window; callers must expect that.
TCustomForm* FormOfWindow(const TBackendWindow* window) {
  TScreen* screen = Screen();
  for (Integer i = 0; i < screen->FormCount(); ++i) {
    if (screen->Forms(i)->Window() == window) return screen->Forms(i);
  }
  return nullptr;
}

WPARAM MouseKeys(Cardinal modifiers) {
  WPARAM keys = 0;
  if (modifiers & kmShift) keys |= MK_SHIFT;
  if (modifiers & kmControl) keys |= MK_CONTROL;
  if (modifiers & kmButton1) keys |= MK_LBUTTON;
  if (modifiers & kmButton2) keys |= MK_MBUTTON;
  if (modifiers & kmButton3) keys |= MK_RBUTTON;
  return keys;
}

// The last press that could be the first half of a double click. The empty value stands for none.
struct TClickMemory {
  Integer Button = 0;
  Cardinal Time = 0;
  TPoint Position;
  const TBackendWindow* Window = nullptr;
};

TClickMemory& LastClick() {
  static TClickMemory memory;
  return memory;
}

bool IsDoubleClick(const TRawEvent& event) {
  const TClickMemory& last = LastClick();
  // The times are unsigned, so the difference survives a wrap of the clock: from 0xFFFFFFF0 to
  // 0x00000010 is 32.
  return last.Window == event.Window && last.Button == event.Button && event.Time - last.Time <= GetDoubleClickTime() &&
         std::abs(event.Position.X - last.Position.X) <= GetWindowMetric(SM_CXDOUBLECLK) &&
         std::abs(event.Position.Y - last.Position.Y) <= GetWindowMetric(SM_CYDOUBLECLK);
}

Cardinal ButtonMessage(Integer button, bool down, bool doubleClick) {
  // Relies on the Win32 numbering, where each button's down, up and double-click messages follow
  // one another: 0x201, 0x202 and 0x203 for the left button. A button that is neither right nor
  // middle counts as left.
  Cardinal base = button == mbRightButton ? WM_RBUTTONDOWN : button == mbMiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
  if (!down) return base + 1;
  return doubleClick ? base + 2 : base;
}

Word ButtonKey(Integer button) {
  return button == mbRightButton ? VK_RBUTTON : button == mbMiddleButton ? VK_MBUTTON : VK_LBUTTON;
}


// The modifier keys as the event found them held: a release that went to another client (a
// window manager's grab for Alt+Tab) leaves no key held here.
void SyncModifierKeys(Cardinal modifiers) {
  SetKeyState(VK_SHIFT, (modifiers & kmShift) != 0);
  SetKeyState(VK_CONTROL, (modifiers & kmControl) != 0);
  SetKeyState(VK_MENU, (modifiers & kmAlt) != 0);
}

void DeliverMouse(TCustomForm* form, const TRawEvent& event) {
  SyncModifierKeys(event.Modifiers);
  // A disabled form gets no mouse input, but the modifier keys have been brought up to date by
  // then.
  if (!IsWindowEnabled(form->Handle())) return;
  // A press or a turn of the wheel may move the focus, the caret or the record shown.
  if (event.Kind == TRawEventKind::MouseDown || event.Kind == TRawEventKind::MouseWheel) EndComposition();
  // Event positions count from the window's corner, messages from the client area's. With a frame
  // of 4 by 4 and a caption of 20, the event position (10, 30) becomes (6, 6).
  TPoint offset = form->DrawsOwnFrame() ? TPoint{form->Frame().FrameX, form->Frame().FrameY + form->Frame().Caption}
                                        : TPoint{};
  TPoint p{event.Position.X - offset.X, event.Position.Y - offset.Y};
  WPARAM keys = MouseKeys(event.Modifiers);
  Cardinal msg = WM_MOUSEMOVE;
  switch (event.Kind) {
    case TRawEventKind::MouseDown: {
      bool doubleClick = IsDoubleClick(event);
      // A double click empties the memory, so a quick third press is a plain press again and only
      // a fourth can make the next double click.
      LastClick() = doubleClick ? TClickMemory{} : TClickMemory{event.Button, event.Time, event.Position, event.Window};
      msg = ButtonMessage(event.Button, true, doubleClick);
      SetKeyState(ButtonKey(event.Button), true);
      // The message must show its own button as held, whether or not the event's modifiers already
      // include it.
      keys |= event.Button == mbLeftButton ? MK_LBUTTON : event.Button == mbRightButton ? MK_RBUTTON : MK_MBUTTON;
      // Activation happens now and the press is posted below, so the form is already active when
      // the control handles the press.
      if (GetActiveWindow() != form->Handle()) SetActiveWindow(form->Handle());
      break;
    }
    case TRawEventKind::MouseUp:
      msg = ButtonMessage(event.Button, false, false);
      SetKeyState(ButtonKey(event.Button), false);
      break;
    case TRawEventKind::MouseWheel: msg = WM_MOUSEWHEEL; break;
    default: break;
  }
  TControl* capture = Mouse()->Capture();
  // A capture held by a control of another form does not count here; the pointer's position then
  // decides.
  bool captured = capture != nullptr && GetParentForm(capture) == form;
  if (!captured && form->DrawsOwnFrame() && !PtInRect(form->ClientRect(), p)) {
    // The self-drawn frame reacts only to a left release on the close box. That box is tested
    // against the raw window position, not the client position p. Other frame input ends here.
    if (msg == WM_LBUTTONUP && form->BorderIcons().Contains(biSystemMenu) && PtInRect(CloseBoxRect(form), event.Position)) {
      PostMessage(form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    return;
  }
  TWinControl* target = form;
  TPoint local = p;
  if (captured) {
    TControl* owner = capture;
    // A captured control without a window of its own is reached through its parent, in the
    // parent's coordinates.
    if (dynamic_cast<TWinControl*>(capture) == nullptr) owner = capture->Parent();
    target = static_cast<TWinControl*>(owner);
    TPoint at = OffsetInForm(target);
    local = {p.X - at.X, p.Y - at.Y};
  } else {
    for (;;) {
      // Goes down one windowed child at a time, making the point relative to each. The cast also
      // gives nullptr for a control without a window, so its parent stays the target.
      auto* child = dynamic_cast<TWinControl*>(target->ControlAtPos(local, false, true));
      if (child == nullptr) break;
      local = {local.X - child->Left(), local.Y - child->Top()};
      target = child;
    }
  }
  // As the window system does, the window under an uncaptured pointer hears where it is first.
  if (!captured && msg != WM_MOUSEWHEEL) {
    const TPoint screen = target->ClientToScreen(local);
    SendMessage(target->Handle(), WM_NCHITTEST, 0, MakeLParam(screen.X, screen.Y));
  }
  if (msg == WM_MOUSEWHEEL) {
    // The delta passes through Word to keep its sign out of the higher bits: -120 becomes 0xFF88
    // in the high word. Unlike the other mouse messages, this one carries screen coordinates.
    PostMessage(target->Handle(), msg, (static_cast<WPARAM>(static_cast<Word>(event.WheelDelta)) << 16) | keys,
                MakeLParam(event.ScreenPosition.X, event.ScreenPosition.Y));
    return;
  }
  PostMessage(target->Handle(), msg, keys, MakeLParam(local.X, local.Y));
}

// The punctuation keys by the keysyms of their key without and with Shift (0: any), as the
// Japanese and the US layout place them; the first row that fits names the key.
struct TPunctuationKey {
  Cardinal Base;
  Cardinal Shifted;
  Word Key;
};

// A row with a Shifted keysym must stand before the row with the same Base and 0, which would
// otherwise match first.
constexpr TPunctuationKey PunctuationKeys[] = {
    {':', 0, VK_OEM_1},         {';', '+', VK_OEM_PLUS},     {';', 0, VK_OEM_1},      {'=', 0, VK_OEM_PLUS},
    {',', 0, VK_OEM_COMMA},     {'-', 0, VK_OEM_MINUS},      {'.', 0, VK_OEM_PERIOD}, {'/', 0, VK_OEM_2},
    {'@', 0, VK_OEM_3},         {'`', 0, VK_OEM_3},          {'[', 0, VK_OEM_4},      {'\\', '_', VK_OEM_102},
    {'\\', 0, VK_OEM_5},        {0xA5, 0, VK_OEM_5},         {']', 0, VK_OEM_6},      {'^', 0, VK_OEM_7},
    {'\'', 0, VK_OEM_7},        {'<', 0, VK_OEM_102},
};

// The kana keysyms a kana layout gives without Shift, by the key they are on (the JIS kana
// arrangement): a kana key has the code of its key, as on Windows.
struct TKanaKey {
  Cardinal KeySym;
  Word Key;
};

// Digits and capital letters stand for themselves, since their virtual-key codes equal their ASCII
// codes.
constexpr TKanaKey KanaKeys[] = {
    {0x4C7, '1'},          {0x4CC, '2'},           {0x4B1, '3'},          {0x4B3, '4'},          // ヌフアウ
    {0x4B4, '5'},          {0x4B5, '6'},           {0x4D4, '7'},          {0x4D5, '8'},          // エオヤユ
    {0x4D6, '9'},          {0x4DC, '0'},           {0x4CE, VK_OEM_MINUS}, {0x4CD, VK_OEM_7},     // ヨワホヘ
    {0x4B0, VK_OEM_5},     {0x4C0, 'Q'},           {0x4C3, 'W'},          {0x4B2, 'E'},          // ータテイ
    {0x4BD, 'R'},          {0x4B6, 'T'},           {0x4DD, 'Y'},          {0x4C5, 'U'},          // スカンナ
    {0x4C6, 'I'},          {0x4D7, 'O'},           {0x4BE, 'P'},          {0x4DE, VK_OEM_3},     // ニラセ゛
    {0x4DF, VK_OEM_4},     {0x4C1, 'A'},           {0x4C4, 'S'},          {0x4BC, 'D'},          // ゜チトシ
    {0x4CA, 'F'},          {0x4B7, 'G'},           {0x4B8, 'H'},          {0x4CF, 'J'},          // ハキクマ
    {0x4C9, 'K'},          {0x4D8, 'L'},           {0x4DA, VK_OEM_PLUS},  {0x4B9, VK_OEM_1},     // ノリレケ
    {0x4D1, VK_OEM_6},     {0x4C2, 'Z'},           {0x4BB, 'X'},          {0x4BF, 'C'},          // ムツサソ
    {0x4CB, 'V'},          {0x4BA, 'B'},           {0x4D0, 'N'},          {0x4D3, 'M'},          // ヒコミモ
    {0x4C8, VK_OEM_COMMA}, {0x4D9, VK_OEM_PERIOD}, {0x4D2, VK_OEM_2},     {0x4DB, VK_OEM_102},   // ネルメロ
};

void DeliverKey(TCustomForm* form, const TRawEvent& event) {
  if (event.Ended) return;
  Word key = VirtualKeyOfKey(event.KeySym, event.BaseKeySym, event.ShiftKeySym);
  bool down = event.Kind == TRawEventKind::KeyDown;
  SyncModifierKeys(event.Modifiers);
  // Comes after the modifiers, so that for a modifier key its own press or release has the last
  // word.
  if (key != 0) SetKeyState(key, down);
  HWND target = GetFocus();
  // Without a focus the active window gets the key, and failing that the event's form, which may
  // be nullptr.
  if (target == 0) target = GetActiveWindow();
  if (target == 0 && form != nullptr) target = form->Handle();
  TWinControl* control = FindControl(target);
  if (control == nullptr) return;
  TCustomForm* top = GetParentForm(control);
  if (top != nullptr && !IsWindowEnabled(top->Handle())) return;
  // Alt itself is left out, so its own press and release go as WM_KEYDOWN and WM_KEYUP.
  bool alt = GetKeyState(VK_MENU) < 0 && key != VK_MENU;
  // Repeat count 1, the Alt flag, and for a release the two top bits: the key was down before and
  // is now going up.
  LPARAM keyData = 1 | (alt ? KF_ALTDOWN_LPARAM : 0) | (down ? 0 : static_cast<LPARAM>(0xC0000000u));
  if (key != 0) {
    Cardinal msg = down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
    PostMessage(target, msg, key, keyData);
  }
  if (!down) return;
  // Text without a keysym is taken as an input method's commit. It is queued, so it stays behind
  // the keys posted before it.
  if (event.KeySym == 0 && !event.Text.empty()) return InsertComposition(target, event.Text, false);
  String text = event.Text.empty() ? CharactersOfKey(key) : event.Text;
  // One message goes out per UTF-16 unit, so a character outside the basic plane arrives as two.
  for (char16_t ch : text) PostMessage(target, alt ? WM_SYSCHAR : WM_CHAR, ch, keyData);
}

}  // namespace

Word VirtualKeyOfKeySym(Cardinal keysym) {
  if (keysym >= 'a' && keysym <= 'z') return static_cast<Word>(keysym - 'a' + 'A');
  if ((keysym >= 'A' && keysym <= 'Z') || (keysym >= '0' && keysym <= '9')) return static_cast<Word>(keysym);
  // F1 to F12 are consecutive in both numberings: 0xFFC0 gives VK_F1 + 2, which is VK_F3. The
  // keypad digits below work the same way.
  if (keysym >= 0xFFBE && keysym <= 0xFFC9) return static_cast<Word>(VK_F1 + (keysym - 0xFFBE));
  if (keysym >= 0xFFB0 && keysym <= 0xFFB9) return static_cast<Word>(VK_NUMPAD0 + (keysym - 0xFFB0));
  switch (keysym) {
    case 0x0020: return VK_SPACE;
    case 0xFF08: return VK_BACK;
    case 0xFF09:
    // The keysym X11 layouts commonly give for Shift+Tab; Shift is reported separately.
    case 0xFE20: return VK_TAB;
    case 0xFF0D:
    case 0xFF8D: return VK_RETURN;
    case 0xFF1B: return VK_ESCAPE;
    case 0xFF50: return VK_HOME;
    case 0xFF51: return VK_LEFT;
    case 0xFF52: return VK_UP;
    case 0xFF53: return VK_RIGHT;
    case 0xFF54: return VK_DOWN;
    case 0xFF55: return VK_PRIOR;
    case 0xFF56: return VK_NEXT;
    case 0xFF57: return VK_END;
    case 0xFF63: return VK_INSERT;
    case 0xFFFF: return VK_DELETE;
    case 0xFFE1:
    case 0xFFE2: return VK_SHIFT;
    case 0xFFE3:
    case 0xFFE4: return VK_CONTROL;
    case 0xFFE9:
    case 0xFFEA: return VK_MENU;
    case 0xFF13: return VK_PAUSE;
    case 0xFFE5: return VK_CAPITAL;
    case 0xFF7F: return VK_NUMLOCK;
    case 0xFF14: return VK_SCROLL;
    case 0xFFAA: return VK_MULTIPLY;
    case 0xFFAB: return VK_ADD;
    case 0xFFAD: return VK_SUBTRACT;
    case 0xFFAE: return VK_DECIMAL;
    case 0xFFAF: return VK_DIVIDE;
    case 0xFF21:
    case 0xFF2A: return VK_KANJI;
    case 0xFF23: return VK_CONVERT;
    case 0xFF22: return VK_NONCONVERT;
    case 0xFF67: return VK_APPS;
    case 0xFF25:
    case 0xFF27: return VK_DBE_HIRAGANA;
    case 0xFF26: return VK_DBE_KATAKANA;
    case 0xFF2F:
    case 0xFF30: return VK_DBE_ALPHANUMERIC;
    default: return 0;
  }
}

Word VirtualKeyOfKey(Cardinal keysym, Cardinal base, Cardinal shifted) {
  // Function and keypad keys by what they give; a printable key by the key itself, so that
  // Shift+1 is still the key 1.
  if (keysym >= 0xFF00 || base == 0) return VirtualKeyOfKeySym(keysym);
  if (Word key = VirtualKeyOfKeySym(base >= 'A' && base <= 'Z' ? base - 'A' + 'a' : base); key != 0) return key;
  for (const TKanaKey& row : KanaKeys) {
    if (row.KeySym == base) return row.Key;
  }
  for (const TPunctuationKey& row : PunctuationKeys) {
    // With base ';', a shifted '+' (Japanese) gives VK_OEM_PLUS, while a shifted ':' (US) fails
    // that row and reaches VK_OEM_1.
    if (row.Base == base && (row.Shifted == 0 || row.Shifted == shifted)) return row.Key;
  }
  // A base found in no table leaves the keysym itself to decide; 0 means no virtual key.
  return VirtualKeyOfKeySym(keysym);
}

void ForgetLastClick() { LastClick() = TClickMemory{}; }

void DeliverRawEvent(const TRawEvent& event) {
  TCustomForm* form = FormOfWindow(event.Window);
  switch (event.Kind) {
    case TRawEventKind::MouseDown:
    case TRawEventKind::MouseUp:
    case TRawEventKind::MouseMove:
    case TRawEventKind::MouseWheel:
      if (form != nullptr) DeliverMouse(form, event);
      return;
    case TRawEventKind::KeyDown:
    // Keys go on even without a form, because the focus decides where they land.
    case TRawEventKind::KeyUp: return DeliverKey(form, event);
    case TRawEventKind::CloseRequest:
      if (form != nullptr && IsWindowEnabled(form->Handle())) PostMessage(form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
      return;
    case TRawEventKind::GotFocus:
      // Headless, focus events only echo the layer's own activations.
      if (form == nullptr || form->DrawsOwnFrame() || !IsWindowEnabled(form->Handle())) return;
      SyncModifierKeys(event.Modifiers);
      if (GetActiveWindow() != form->Handle()) ActivateFromWindowManager(form->Handle());
      // The user may have switched an input method that every program shares meanwhile.
      ApplyImeModeAgain();
      return;
    case TRawEventKind::Configure: {
      if (form == nullptr || form->DrawsOwnFrame()) return;
      TFrameMetrics frame = form->Frame();
      // Marks the bounds as coming from the backend for as long as SetBounds runs.
      form->FFromBackend = true;
      // The event gives the client area, SetBounds takes the outer bounds. With a frame of 4 by 4
      // and a caption of 20, a 300 x 200 area at (100, 100) becomes 308 x 228 at (96, 76).
      form->SetBounds(event.Area.Left - frame.FrameX, event.Area.Top - frame.FrameY - frame.Caption,
                      event.Area.Width() + 2 * frame.FrameX, event.Area.Height() + 2 * frame.FrameY + frame.Caption);
      form->FFromBackend = false;
      return;
    }
    default: return;
  }
}
