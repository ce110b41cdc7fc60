#pragma once
// The window-manager calls of the Windows API that the system makes, over this layer's
// windows: window state and styles, activation, focus, capture, the cursor, system menus
// (data only: no window manager shows them), metrics of the window frame and the work area.
//
// A system menu is made for a window on its first GetSystemMenu, with Windows' default items
// in this order: Restore, Move, Size, Minimize, Maximize, a separator, Close. Resetting it
// (GetSystemMenu with revert True) brings those items back.
//
// Frame metrics (GetWindowMetric; the classic scheme at 96 pixels per inch):
// SM_CXFRAME/SM_CYFRAME 4, SM_CXDLGFRAME/SM_CYDLGFRAME 3, SM_CXBORDER/SM_CYBORDER 1,
// SM_CYCAPTION 19, SM_CYSMCAPTION 15, SM_CXSIZE/SM_CYSIZE 18, SM_CXSMSIZE/SM_CYSMSIZE 12,
// SM_CXICON/SM_CYICON 32, SM_CXSMICON/SM_CYSMICON 16, SM_CXVSCROLL/SM_CYHSCROLL 16,
// SM_CXHSCROLL/SM_CYVSCROLL 16, SM_CXEDGE/SM_CYEDGE 2, SM_CXDOUBLECLK/SM_CYDOUBLECLK 4,
// SM_CXDRAG/SM_CYDRAG 4; the screen, work area and monitor count from the Screen.

#include <cstdint>

#include "platform/rtl/Types.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Types.h"
#include "platform/win/SystemInfo.h"

// ---- Windows.
bool IsWindow(HWND handle);
bool IsWindowVisible(HWND handle);
bool IsWindowEnabled(HWND handle);
// Returns whether the window was disabled before.
bool EnableWindow(HWND handle, bool enable);
bool IsIconic(HWND handle);
bool IsZoomed(HWND handle);

constexpr Integer GWL_STYLE = -16;
constexpr Integer GWL_EXSTYLE = -20;
Integer GetWindowLong(HWND handle, Integer index);
// Returns the previous value; WS_DISABLED and WS_VISIBLE take effect.
Integer SetWindowLong(HWND handle, Integer index, Integer value);

// The window's frame on the screen and its client area in its own coordinates.
bool GetWindowRect(HWND handle, TRect& rect);
bool GetClientRect(HWND handle, TRect& rect);
// The client area on the screen of a shown top-level window of another program whose caption
// is exactly caption, as FindWindow and GetWindowRect find it; false when there is none.
bool FindOtherProgramWindow(const String& caption, TRect& rect);

constexpr Integer SW_HIDE = 0;
constexpr Integer SW_SHOWNORMAL = 1;
constexpr Integer SW_SHOWMINIMIZED = 2;
constexpr Integer SW_SHOWMAXIMIZED = 3;
constexpr Integer SW_SHOWNOACTIVATE = 4;
constexpr Integer SW_SHOW = 5;
constexpr Integer SW_MINIMIZE = 6;
constexpr Integer SW_RESTORE = 9;
bool ShowWindow(HWND handle, Integer command);

constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
constexpr HWND HWND_TOPMOST = static_cast<HWND>(-1);
constexpr HWND HWND_NOTOPMOST = static_cast<HWND>(-2);
constexpr Cardinal SWP_NOSIZE = 0x0001;
constexpr Cardinal SWP_NOMOVE = 0x0002;
constexpr Cardinal SWP_NOZORDER = 0x0004;
constexpr Cardinal SWP_NOACTIVATE = 0x0010;
constexpr Cardinal SWP_SHOWWINDOW = 0x0040;
constexpr Cardinal SWP_HIDEWINDOW = 0x0080;
// Accepted; the layer repaints from what windows hold, so nothing is left unpainted.
constexpr Cardinal SWP_NOREDRAW = 0x0008;
bool SetWindowPos(HWND handle, HWND insertAfter, Integer x, Integer y, Integer width, Integer height, Cardinal flags);

// The parent window of a child control, 0 for a top-level window.
HWND GetParent(HWND handle);

// ---- Activation and focus. Without a window manager the layer's own state decides.
HWND GetActiveWindow();
// Activates a top-level window (WM_ACTIVATE to the old and the new one); returns the old.
HWND SetActiveWindow(HWND handle);
// The same for a window the window manager has already activated: no request goes back to
// the backend, so its focus events cannot echo.
HWND ActivateFromWindowManager(HWND handle);
HWND GetForegroundWindow();
bool SetForegroundWindow(HWND handle);
HWND GetFocus();
// Gives the keyboard focus to a window (WM_KILLFOCUS, WM_SETFOCUS); returns the old.
HWND SetFocus(HWND handle);

// ---- Mouse.
HWND GetCapture();
HWND SetCapture(HWND handle);
bool ReleaseCapture();
bool GetCursorPos(TPoint& point);
bool SetCursorPos(Integer x, Integer y);
Cardinal GetDoubleClickTime();
// The state of a key from the input seen so far: the high bit (negative) while it is down,
// the low bit toggled by each press (of every key, not only the lock keys).
std::int16_t GetKeyState(Integer virtualKey);
std::int16_t GetAsyncKeyState(Integer virtualKey);
// The 256 state bytes of all virtual keys: $80 while down, $01 toggled.
bool GetKeyboardState(Byte* keyState);

// The input layer records keys and buttons as they go down and up (a press of a key that is
// already down, a repeat, does not toggle it).
void SetKeyState(Integer virtualKey, bool down);
// Forgets the focus and activation of a window that goes away, without messages.
void DropFocus(HWND handle);
// Forgets focus, activation, key states, the cursor and the system menus (ResetApplication).
void ResetWindowState();

// The cursor shown over the layer's windows (a cursor number; 0 is the arrow).
Integer SetCursor(Integer cursor);

// ---- System menus.
constexpr Cardinal MF_BYCOMMAND = 0x0000;
constexpr Cardinal MF_ENABLED = 0x0000;
constexpr Cardinal MF_GRAYED = 0x0001;
constexpr Cardinal MF_DISABLED = 0x0002;
constexpr Cardinal MF_CHECKED = 0x0008;
constexpr Cardinal MF_BYPOSITION = 0x0400;
constexpr Cardinal MF_SEPARATOR = 0x0800;
constexpr Cardinal MF_STRING = 0x0000;

// The window's system menu (made on first use); revert resets it to the default items and
// returns 0, as Windows does. 0 for a handle that is no window.
HMENU GetSystemMenu(HWND handle, bool revert);
bool IsMenu(HMENU menu);
// -1 for a menu that is none.
Integer GetMenuItemCount(HMENU menu);
// The command of the item at a position; 0xFFFFFFFF for a separator or a missing item.
Cardinal GetMenuItemID(HMENU menu, Integer position);
// The item's state flags (MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR), -1 when
// there is no such item.
Integer GetMenuState(HMENU menu, Cardinal item, Cardinal flags);
// The item's text, empty for a separator or a missing item.
String GetMenuString(HMENU menu, Cardinal item, Cardinal flags);
bool DeleteMenu(HMENU menu, Cardinal item, Cardinal flags);
bool RemoveMenu(HMENU menu, Cardinal item, Cardinal flags);
// Sets MF_ENABLED, MF_GRAYED or MF_DISABLED; returns the previous state (MF_ENABLED,
// MF_GRAYED or MF_DISABLED bits), -1 when there is no such item.
Integer EnableMenuItem(HMENU menu, Cardinal item, Cardinal flags);
bool AppendMenu(HMENU menu, Cardinal flags, Cardinal id, const String& text);

// ---- Metrics (SM_CXSCREEN, SM_CYSCREEN and SM_CMONITORS come with the machine's
// GetSystemMetrics).
constexpr Integer SM_CXVSCROLL = 2;
constexpr Integer SM_CYHSCROLL = 3;
constexpr Integer SM_CYCAPTION = 4;
constexpr Integer SM_CXBORDER = 5;
constexpr Integer SM_CYBORDER = 6;
constexpr Integer SM_CXDLGFRAME = 7;
constexpr Integer SM_CYDLGFRAME = 8;
constexpr Integer SM_CXICON = 11;
constexpr Integer SM_CYICON = 12;
constexpr Integer SM_CXFRAME = 32;
constexpr Integer SM_CYFRAME = 33;
constexpr Integer SM_CXSIZE = 30;
constexpr Integer SM_CYSIZE = 31;
constexpr Integer SM_CXDOUBLECLK = 36;
constexpr Integer SM_CYDOUBLECLK = 37;
constexpr Integer SM_CXEDGE = 45;
constexpr Integer SM_CYEDGE = 46;
constexpr Integer SM_CXSMICON = 49;
constexpr Integer SM_CYSMICON = 50;
constexpr Integer SM_CYSMCAPTION = 51;
constexpr Integer SM_CXSMSIZE = 52;
constexpr Integer SM_CYSMSIZE = 53;
constexpr Integer SM_CXVIRTUALSCREEN = 78;
constexpr Integer SM_CYVIRTUALSCREEN = 79;
constexpr Integer SM_CXHSCROLL = 21;
constexpr Integer SM_CYVSCROLL = 20;
constexpr Integer SM_CXDRAG = 68;
constexpr Integer SM_CYDRAG = 69;
// The layer's answer to GetSystemMetrics for every index above (0 for others). The run-time
// machine's GetSystemMetrics knows the screen only; this one knows the window frames too.
Integer GetWindowMetric(Integer index);

constexpr Cardinal SPI_GETWORKAREA = 0x0030;
// SPI_GETWORKAREA fills a TRect (the primary monitor's work area); others answer False.
bool SystemParametersInfo(Cardinal action, Cardinal param, void* data, Cardinal winIni);

// ---- Message boxes (a plain modal box of this layer).
constexpr Cardinal MB_OK = 0x00000000;
constexpr Cardinal MB_OKCANCEL = 0x00000001;
constexpr Cardinal MB_ABORTRETRYIGNORE = 0x00000002;
constexpr Cardinal MB_YESNOCANCEL = 0x00000003;
constexpr Cardinal MB_YESNO = 0x00000004;
constexpr Cardinal MB_RETRYCANCEL = 0x00000005;
constexpr Cardinal MB_ICONHAND = 0x00000010;
constexpr Cardinal MB_ICONQUESTION = 0x00000020;
constexpr Cardinal MB_ICONEXCLAMATION = 0x00000030;
constexpr Cardinal MB_ICONASTERISK = 0x00000040;
constexpr Cardinal MB_ICONERROR = MB_ICONHAND;
constexpr Cardinal MB_ICONSTOP = MB_ICONHAND;
constexpr Cardinal MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr Cardinal MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr Cardinal MB_DEFBUTTON1 = 0x00000000;
constexpr Cardinal MB_DEFBUTTON2 = 0x00000100;
constexpr Cardinal MB_DEFBUTTON3 = 0x00000200;
constexpr Integer IDOK = 1;
constexpr Integer IDCANCEL = 2;
constexpr Integer IDABORT = 3;
constexpr Integer IDRETRY = 4;
constexpr Integer IDIGNORE = 5;
constexpr Integer IDYES = 6;
constexpr Integer IDNO = 7;
Integer MessageBox(HWND owner, const String& text, const String& caption, Cardinal flags);
bool MessageBeep(Cardinal type);
