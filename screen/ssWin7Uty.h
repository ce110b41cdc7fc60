#pragma once
// TssWin7Utils: the process's application user model id, the pinning of a window's taskbar
// button, and whether a window may be closed through its system menu. The shell entry points
// are bound late from "Shell32.dll"; where the shell lacks them (as on this system, which has
// no taskbar to act on) nothing is done and nothing is reported.
//
// ssWin7UtyInitialization applies all three to the running program on Windows 7 and later
// (the id from the program's path, the main-window hook that keeps a modal dialog from being
// closed from the taskbar, pinning prevented); ssWin7UtyFinalization undoes them.

#include <cstdint>

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Messages.h"
#include "platform/win/KnownFolders.h"

// The shell's property store of a window, as far as pinning uses it.
struct PROPERTYKEY {
  GUID fmtid;
  Cardinal pid;
};

constexpr Word VT_EMPTY = 0;
constexpr Word VT_BOOL = 11;

struct PROPVARIANT {
  Word vt = VT_EMPTY;
  std::int16_t boolVal = 0;
};

class IPropertyStore {
 public:
  virtual HRESULT SetValue(const PROPERTYKEY& key, const PROPVARIANT& value) = 0;
  virtual void Release() = 0;

 protected:
  ~IPropertyStore() = default;
};

// PKEY_AppUserModel_PreventPinning.
inline constexpr PROPERTYKEY PKEY_AppUserModel_PreventPinning = {
    {0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}}, 9};

// The shell's entry points that the class binds (texts as String: nothing to free).
using TGetCurrentProcessExplicitAppUserModelID = HRESULT(String& appID);
using TSetCurrentProcessExplicitAppUserModelID = HRESULT(const String& appID);
using TSHGetPropertyStoreForWindow = HRESULT(HWND hWnd, IPropertyStore** store);

class TssWin7Utils : public TObject {
  CLASS_INFO(TssWin7Utils, TObject)

 public:
  // A window with WS_SYSMENU whose SC_CLOSE item is neither grayed nor disabled.
  static bool CanCloseBySysMenu(HWND hWnd);
  // The process's explicit id, "" when it has none or before Windows 7.
  static String GetAppID();
  // Sets the id unless the process already has one.
  static void SetAppID(const String& appID);
  static void DisablePinning(HWND hWnd);
  static void EnablePinning(HWND hWnd);
  static void ClearPinning(HWND hWnd);
};

// The application window's hook: swallows the system menu's close while the application
// window cannot be closed through it, or while a form other than the main form is modal.
bool MainWindowHook(TMessage& Message);

void ssWin7UtyInitialization();
void ssWin7UtyFinalization();
