/*
 * Answers window calls by finding the control behind a handle, and keeps one shared record of
 * focus, activation, keys, cursor and system menus. The application's own window is checked
 * separately where its style or minimized state counts. Activation and focus changes send messages
 * whose handlers can call back in here, so the record is written before a message goes out and
 * read again afterwards. Menu calls all work on item lists that GetSystemMenu creates.
 */
#include "platform/vcl/WinApi.h"

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Imm.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/backend/Backend.h"

namespace {

// State holds only the grayed, disabled and checked bits. A separator is marked by its own field,
// and GetMenuState adds MF_SEPARATOR back.
struct TMenuEntry {
  Cardinal Id = 0;
  Cardinal State = 0;
  String Text;
  bool Separator = false;
};

// The defaults here are the start state, and ResetWindowState returns to them by assigning a new
// object, so a new field needs a default value. Mouse capture and position are kept by Mouse()
// instead.
struct TWinApiState {
  HWND Focus = 0;
  HWND Active = 0;
  std::map<Integer, bool> KeysDown;
  // Every key's toggle bit flips on each press, as Windows keeps it for all keys.
  std::map<Integer, bool> KeysToggled;
  Integer Cursor = 0;
  // Windows map to menu handles here, and the handles map to their items in Menus; GetSystemMenu
  // fills both together.
  std::map<HWND, HMENU> SystemMenus;
  std::map<HMENU, std::vector<TMenuEntry>> Menus;
  HMENU NextMenu = 0x1000;
};

// The record is created on the first call, so it does not depend on the order in which other
// static objects are set up.
TWinApiState& State() {
  static TWinApiState state;
  return state;
}

std::vector<TMenuEntry> DefaultSystemMenu() {
  return {{SC_RESTORE, MF_GRAYED, u"元のサイズに戻す(&R)"},
          {SC_MOVE, 0, u"移動(&M)"},
          {SC_SIZE, 0, u"サイズ変更(&S)"},
          {SC_MINIMIZE, 0, u"最小化(&N)"},
          {SC_MAXIMIZE, 0, u"最大化(&X)"},
          {0, 0, String(), true},
          {SC_CLOSE, 0, u"閉じる(&C)\tAlt+F4"}};
}

// The pointer leads to the stored list, so callers change the menu in place. ResetWindowState
// destroys the lists, so do not keep the pointer across it.
std::vector<TMenuEntry>* MenuItems(HMENU menu) {
  auto found = State().Menus.find(menu);
  return found == State().Menus.end() ? nullptr : &found->second;
}

// The index of an item by command or by position, -1 when there is none.
Integer FindItem(const std::vector<TMenuEntry>& items, Cardinal item, Cardinal flags) {
  if ((flags & MF_BYPOSITION) != 0) return item < items.size() ? static_cast<Integer>(item) : -1;
  for (size_t i = 0; i < items.size(); ++i) {
    // Separators are skipped because their Id is 0 and would otherwise match a search for command
    // 0. With duplicate commands the first item wins.
    if (!items[i].Separator && items[i].Id == item) return static_cast<Integer>(i);
  }
  return -1;
}

bool IsApplicationWindow(HWND handle) { return handle != 0 && handle == Application()->Handle(); }

// An unknown handle gives 0, which looks like an enabled window; IsWindowEnabled therefore checks
// IsWindow first.
Cardinal StyleOf(HWND handle) {
  if (IsApplicationWindow(handle)) return Application()->WindowStyle();
  TWinControl* control = ControlOfHandle(handle);
  return control != nullptr ? control->WindowStyle() : 0;
}

void SetStyleOf(HWND handle, Cardinal style) {
  if (IsApplicationWindow(handle)) return Application()->SetWindowStyle(style);
  if (TWinControl* control = ControlOfHandle(handle)) control->SetWindowStyle(style);
}

// Gives nullptr both for a handle without a control and for a control that is not a form.
TCustomForm* FormOfHandle(HWND handle) { return dynamic_cast<TCustomForm*>(ControlOfHandle(handle)); }

// The top-level window of a handle (the form of a child control).
HWND TopLevelOf(HWND handle) {
  TWinControl* control = ControlOfHandle(handle);
  // A handle without a control comes back unchanged, so the result is not proof that a form
  // exists.
  if (control == nullptr) return handle;
  TCustomForm* form = GetParentForm(control);
  return form != nullptr ? form->Handle() : handle;
}

struct TMetric {
  Integer Index;
  Integer Value;
};

constexpr TMetric FixedMetrics[] = {
    {SM_CXVSCROLL, 16}, {SM_CYHSCROLL, 16}, {SM_CXHSCROLL, 16},   {SM_CYVSCROLL, 16},  {SM_CYCAPTION, 19},
    {SM_CXBORDER, 1},   {SM_CYBORDER, 1},   {SM_CXDLGFRAME, 3},   {SM_CYDLGFRAME, 3},  {SM_CXICON, 32},
    {SM_CYICON, 32},    {SM_CXFRAME, 4},    {SM_CYFRAME, 4},      {SM_CXSIZE, 18},     {SM_CYSIZE, 18},
    {SM_CXDOUBLECLK, 4}, {SM_CYDOUBLECLK, 4}, {SM_CXEDGE, 2},     {SM_CYEDGE, 2},      {SM_CXSMICON, 16},
    {SM_CYSMICON, 16},  {SM_CYSMCAPTION, 15}, {SM_CXSMSIZE, 12},  {SM_CYSMSIZE, 12},   {SM_CXDRAG, 4},
    {SM_CYDRAG, 4},
};

}  // namespace

bool IsWindow(HWND handle) { return handle != 0 && IsWindowHandle(handle); }

// For a control the answer comes from Showing(), not from the WS_VISIBLE bit; only the application
// window is judged by its style.
bool IsWindowVisible(HWND handle) {
  if (IsApplicationWindow(handle)) return (Application()->WindowStyle() & WS_VISIBLE) != 0;
  TWinControl* control = ControlOfHandle(handle);
  return control != nullptr && control->Showing();
}

bool IsWindowEnabled(HWND handle) { return IsWindow(handle) && (StyleOf(handle) & WS_DISABLED) == 0; }

bool EnableWindow(HWND handle, bool enable) {
  Cardinal style = StyleOf(handle);
  bool wasDisabled = (style & WS_DISABLED) != 0;
  SetStyleOf(handle, enable ? style & ~WS_DISABLED : style | WS_DISABLED);
  // WM_ENABLE goes out only on a real change: disabled before and enable true, or enabled before
  // and enable false. The style is already set, so a handler sees the new state.
  if (wasDisabled == enable) SendMessage(handle, WM_ENABLE, enable ? 1 : 0, 0);
  return wasDisabled;
}

bool IsIconic(HWND handle) {
  if (IsApplicationWindow(handle)) return Application()->Minimized();
  TCustomForm* form = FormOfHandle(handle);
  // A form also counts as minimized while the whole application is, even if its own WindowState is
  // something else.
  return form != nullptr && (form->WindowState() == wsMinimized || Application()->Minimized());
}

bool IsZoomed(HWND handle) {
  TCustomForm* form = FormOfHandle(handle);
  return form != nullptr && form->WindowState() == wsMaximized;
}

Integer GetWindowLong(HWND handle, Integer index) {
  if (index == GWL_STYLE) return static_cast<Integer>(StyleOf(handle));
  if (index == GWL_EXSTYLE) {
    TWinControl* control = ControlOfHandle(handle);
    return control != nullptr ? static_cast<Integer>(control->WindowExStyle()) : 0;
  }
  return 0;
}

Integer SetWindowLong(HWND handle, Integer index, Integer value) {
  // Read before the write, so the caller gets the old value. An index other than the two styles
  // changes nothing and returns 0.
  Integer old = GetWindowLong(handle, index);
  if (index == GWL_STYLE) {
    SetStyleOf(handle, static_cast<Cardinal>(value));
  } else if (index == GWL_EXSTYLE) {
    if (TWinControl* control = ControlOfHandle(handle)) control->SetWindowExStyle(static_cast<Cardinal>(value));
  }
  return old;
}

bool FindOtherProgramWindow(const String& caption, TRect& rect) {
  const std::optional<TRect> found = Backend().OtherProgramWindow(caption);
  // When nothing is found, rect keeps what the caller had in it.
  if (found) rect = *found;
  return found.has_value();
}

bool GetWindowRect(HWND handle, TRect& rect) {
  TWinControl* control = ControlOfHandle(handle);
  if (control == nullptr) return false;
  if (control->Parent() == nullptr) {
    rect = control->BoundsRect();
    return true;
  }
  // A child's position is relative to its parent's client area. With that area at (100, 50) on the
  // screen, a 30 by 40 child at (10, 20) gives Rect(110, 70, 140, 110).
  TPoint origin = control->Parent()->ClientToScreen({control->Left(), control->Top()});
  rect = Bounds(origin.X, origin.Y, control->Width(), control->Height());
  return true;
}

bool GetClientRect(HWND handle, TRect& rect) {
  TWinControl* control = ControlOfHandle(handle);
  if (control == nullptr) return false;
  rect = control->ClientRect();
  return true;
}

// Returns whether the control was visible before, not whether the call worked. The window state is
// set before the control is made visible, and commands without their own case show it with its
// state unchanged.
bool ShowWindow(HWND handle, Integer command) {
  TWinControl* control = ControlOfHandle(handle);
  if (control == nullptr) return false;
  bool wasVisible = control->Visible();
  auto* form = dynamic_cast<TCustomForm*>(control);
  switch (command) {
    case SW_HIDE: control->SetVisible(false); break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
      if (form != nullptr) form->SetWindowState(wsMinimized);
      control->SetVisible(true);
      break;
    case SW_SHOWMAXIMIZED:
      if (form != nullptr) form->SetWindowState(wsMaximized);
      control->SetVisible(true);
      break;
    case SW_RESTORE:
    case SW_SHOWNORMAL:
      if (form != nullptr) form->SetWindowState(wsNormal);
      control->SetVisible(true);
      break;
    default: control->SetVisible(true); break;
  }
  return wasVisible;
}

bool SetWindowPos(HWND handle, HWND insertAfter, Integer x, Integer y, Integer width, Integer height, Cardinal flags) {
  TWinControl* control = ControlOfHandle(handle);
  if (control == nullptr) return false;
  // SWP_NOMOVE and SWP_NOSIZE put the current values in place of the arguments, so one SetBounds
  // call serves every combination.
  Integer left = (flags & SWP_NOMOVE) ? control->Left() : x;
  Integer top = (flags & SWP_NOMOVE) ? control->Top() : y;
  Integer w = (flags & SWP_NOSIZE) ? control->Width() : width;
  Integer h = (flags & SWP_NOSIZE) ? control->Height() : height;
  control->SetBounds(left, top, w, h);
  if ((flags & SWP_NOZORDER) == 0) {
    // HWND_TOP is 0, so a zero insertAfter raises the control unless SWP_NOZORDER is set. The
    // handle of another window leaves the order as it is.
    if (insertAfter == HWND_BOTTOM) {
      control->SendToBack();
    } else if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST) {
      control->BringToFront();
    }
  }
  if (flags & SWP_SHOWWINDOW) control->SetVisible(true);
  // Tested last, so hiding wins when both visibility flags are given.
  if (flags & SWP_HIDEWINDOW) control->SetVisible(false);
  return true;
}

HWND GetParent(HWND handle) {
  TWinControl* control = ControlOfHandle(handle);
  if (control == nullptr || control->Parent() == nullptr) return 0;
  return control->Parent()->Handle();
}

HWND GetActiveWindow() {
  // A window may have gone since it was recorded, so a dead handle is cleared on reading. Read the
  // active window through this function rather than from the record.
  if (!IsWindow(State().Active)) State().Active = 0;
  return State().Active;
}

// The form's backend window is asked to activate only if the form is not active yet. The shared
// path below then records the change and sends the messages.
HWND SetActiveWindow(HWND handle) {
  HWND top = TopLevelOf(handle);
  if (top != 0 && top != GetActiveWindow()) {
    if (TCustomForm* form = FormOfHandle(top); form != nullptr && form->Window() != nullptr) form->Window()->Activate();
  }
  return ActivateFromWindowManager(handle);
}

HWND ActivateFromWindowManager(HWND handle) {
  HWND old = GetActiveWindow();
  handle = TopLevelOf(handle);
  if (handle == old) return old;
  // Recorded before the messages, so a handler that asks for the active window gets the new one.
  State().Active = handle;
  if (old != 0) SendMessage(old, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(handle));
  // The old window's handler may have activated another window. If A gives way to B but A's
  // handler activates C, the nested call has already dealt with C, and B must not be told that it
  // is active.
  if (handle == 0 || State().Active != handle) return old;
  SendMessage(handle, WM_ACTIVATE, WA_ACTIVE, static_cast<LPARAM>(old));
  return old;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

bool SetForegroundWindow(HWND handle) {
  if (!IsWindow(handle)) return false;
  SetActiveWindow(handle);
  return true;
}

HWND GetFocus() {
  if (!IsWindow(State().Focus)) State().Focus = 0;
  return State().Focus;
}

HWND SetFocus(HWND handle) {
  HWND old = GetFocus();
  if (handle == old) return old;
  if (handle != 0) {
    if (!IsWindow(handle)) return 0;
    HWND top = TopLevelOf(handle);
    // The focus belongs in the active top-level window, so that window is activated first.
    if (top != GetActiveWindow()) SetActiveWindow(top);
  }
  // Activation runs handlers that may move the focus, even to this handle. Without a new read,
  // WM_KILLFOCUS could go to a window that had already lost the focus.
  old = GetFocus();
  if (handle == old) return old;
  // Ending the composition may show a grid's editor, which takes the focus.
  EndComposition();
  old = GetFocus();
  if (handle == old) return old;
  State().Focus = handle;
  if (old != 0) SendMessage(old, WM_KILLFOCUS, handle, 0);
  // Skipped when the WM_KILLFOCUS handler has moved the focus elsewhere, as the nested call has
  // then sent its own messages.
  if (handle != 0 && State().Focus == handle) SendMessage(handle, WM_SETFOCUS, old, 0);
  SyncInputMethod();
  return old;
}

void DropFocus(HWND handle) {
  if (State().Focus == handle) State().Focus = 0;
  if (State().Active == handle) State().Active = 0;
}

HWND GetCapture() {
  TControl* capture = Mouse()->Capture();
  if (capture == nullptr) return 0;
  auto* control = dynamic_cast<TWinControl*>(capture);
  // A control that is not a TWinControl is reported through its parent's handle. Passing that
  // handle back to SetCapture therefore captures for the parent, not for the inner control.
  if (control == nullptr) control = capture->Parent();
  return control != nullptr ? control->Handle() : 0;
}

HWND SetCapture(HWND handle) {
  HWND old = GetCapture();
  Mouse()->SetCapture(ControlOfHandle(handle));
  return old;
}

bool ReleaseCapture() {
  Mouse()->SetCapture(nullptr);
  return true;
}

bool GetCursorPos(TPoint& point) {
  point = Mouse()->CursorPos();
  return true;
}

bool SetCursorPos(Integer x, Integer y) {
  Mouse()->SetCursorPos({x, y});
  return true;
}

Cardinal GetDoubleClickTime() { return 500; }

std::int16_t GetKeyState(Integer virtualKey) {
  auto down = State().KeysDown.find(virtualKey);
  auto toggled = State().KeysToggled.find(virtualKey);
  // As 16 bits, -128 is 0xFF80: negative for callers that test the sign, and with bit 0x80 set for
  // GetKeyboardState. A key that is down and toggled gives 0xFF81, which is masked there to 0x81.
  std::int16_t state = down != State().KeysDown.end() && down->second ? static_cast<std::int16_t>(-128) : 0;
  if (toggled != State().KeysToggled.end() && toggled->second) state |= 1;
  return state;
}

// The caller must provide room for 256 bytes.
bool GetKeyboardState(Byte* keyState) {
  for (Integer key = 0; key < 256; ++key) keyState[key] = static_cast<Byte>(GetKeyState(key) & 0x81);
  return true;
}

std::int16_t GetAsyncKeyState(Integer virtualKey) { return GetKeyState(virtualKey); }

void SetKeyState(Integer virtualKey, bool down) {
  bool& isDown = State().KeysDown[virtualKey];
  // Must run before isDown changes, since it needs the previous state. Down, down, up, down leaves
  // the toggle on, on, on, off: the repeat is not counted.
  if (down && !isDown) State().KeysToggled[virtualKey] = !State().KeysToggled[virtualKey];
  isDown = down;
}

Integer SetCursor(Integer cursor) {
  Integer old = State().Cursor;
  State().Cursor = cursor;
  return old;
}

void ResetWindowState() { State() = TWinApiState{}; }

HMENU GetSystemMenu(HWND handle, bool revert) {
  if (!IsWindow(handle)) return 0;
  auto& menus = State().SystemMenus;
  auto found = menus.find(handle);
  if (revert) {
    // The items are replaced under the same handle, so handles already given out stay valid. A
    // window without a menu needs nothing here, as its first use creates the default items.
    if (found != menus.end()) State().Menus[found->second] = DefaultSystemMenu();
    return 0;
  }
  if (found != menus.end()) return found->second;
  HMENU menu = State().NextMenu++;
  menus[handle] = menu;
  State().Menus[menu] = DefaultSystemMenu();
  return menu;
}

bool IsMenu(HMENU menu) { return MenuItems(menu) != nullptr; }

Integer GetMenuItemCount(HMENU menu) {
  auto* items = MenuItems(menu);
  return items != nullptr ? static_cast<Integer>(items->size()) : -1;
}

Cardinal GetMenuItemID(HMENU menu, Integer position) {
  auto* items = MenuItems(menu);
  if (items == nullptr || position < 0 || position >= static_cast<Integer>(items->size())) return 0xFFFFFFFF;
  const TMenuEntry& entry = (*items)[static_cast<size_t>(position)];
  // A separator's stored Id of 0 is not returned, so it cannot be taken for command 0.
  return entry.Separator ? 0xFFFFFFFF : entry.Id;
}

Integer GetMenuState(HMENU menu, Cardinal item, Cardinal flags) {
  auto* items = MenuItems(menu);
  if (items == nullptr) return -1;
  Integer index = FindItem(*items, item, flags);
  if (index < 0) return -1;
  const TMenuEntry& entry = (*items)[static_cast<size_t>(index)];
  // An enabled, unchecked item gives 0, so test for a missing item with -1 and not with zero.
  return static_cast<Integer>(entry.State | (entry.Separator ? MF_SEPARATOR : 0));
}

String GetMenuString(HMENU menu, Cardinal item, Cardinal flags) {
  auto* items = MenuItems(menu);
  if (items == nullptr) return String();
  Integer index = FindItem(*items, item, flags);
  return index < 0 ? String() : (*items)[static_cast<size_t>(index)].Text;
}

// Entries hold no submenus, so deleting and removing are the same operation.
bool DeleteMenu(HMENU menu, Cardinal item, Cardinal flags) { return RemoveMenu(menu, item, flags); }

bool RemoveMenu(HMENU menu, Cardinal item, Cardinal flags) {
  auto* items = MenuItems(menu);
  if (items == nullptr) return false;
  Integer index = FindItem(*items, item, flags);
  if (index < 0) return false;
  // Later items move up one place. In the default menu, removing the separator at position 5
  // brings Close from 6 to 5, so remove several positions from the highest down.
  items->erase(items->begin() + index);
  return true;
}

Integer EnableMenuItem(HMENU menu, Cardinal item, Cardinal flags) {
  auto* items = MenuItems(menu);
  if (items == nullptr) return -1;
  Integer index = FindItem(*items, item, flags);
  if (index < 0) return -1;
  TMenuEntry& entry = (*items)[static_cast<size_t>(index)];
  Cardinal previous = entry.State & (MF_GRAYED | MF_DISABLED);
  // Both bits are cleared first, so MF_ENABLED, which is 0, enables the item, and the checked bit
  // survives. State 0x0009 with MF_DISABLED becomes 0x000A and returns 1.
  entry.State = (entry.State & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  return static_cast<Integer>(previous);
}

bool AppendMenu(HMENU menu, Cardinal flags, Cardinal id, const String& text) {
  auto* items = MenuItems(menu);
  if (items == nullptr) return false;
  bool separator = (flags & MF_SEPARATOR) != 0;
  // Only the three state bits are kept from flags, and a separator's id is replaced by 0.
  items->push_back({separator ? 0 : id, flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED), text, separator});
  return true;
}

// Screen sizes and the monitor count are asked from Screen() on each call; other indexes are
// looked up in FixedMetrics.
Integer GetWindowMetric(Integer index) {
  switch (index) {
    case SM_CXSCREEN: return Screen()->Width();
    case SM_CYSCREEN: return Screen()->Height();
    case SM_CMONITORS: return Screen()->MonitorCount();
    case SM_CXVIRTUALSCREEN: return Screen()->DesktopWidth();
    case SM_CYVIRTUALSCREEN: return Screen()->DesktopHeight();
    default: break;
  }
  for (const TMetric& metric : FixedMetrics) {
    if (metric.Index == index) return metric.Value;
  }
  return 0;
}

bool SystemParametersInfo(Cardinal action, Cardinal, void* data, Cardinal) {
  // data must point to a TRect, because the cast below cannot check it. On false nothing is
  // written.
  if (action != SPI_GETWORKAREA || data == nullptr) return false;
  *static_cast<TRect*>(data) = Screen()->WorkAreaRect();
  return true;
}

// The owner is ignored, so the box is not tied to the window passed in.
Integer MessageBox(HWND, const String& text, const String& caption, Cardinal flags) {
  return ShowMessageBox(text, caption, flags);
}

bool MessageBeep(Cardinal) { return true; }
