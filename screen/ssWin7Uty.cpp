/*
 * Ties a windowed program to the Windows 7 taskbar through shell functions looked up at run time.
 * Initialization sets the application id, installs the main-window hook and prevents pinning;
 * finalization removes the hook and clears the pinning value. In between, the hook judges each
 * close command by the state of the system menu and of the open forms. Each shell call loads the
 * library for itself, and a missing function ends the call quietly.
 */
#include "screen/ssWin7Uty.h"

#include <string>

#include "foundation/ssOSVer.h"
#include "foundation/ssUtils.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinApi.h"
#include "platform/win/Library.h"

namespace {

bool IsWin7OrLater() { return TssOSVer().isAboveWin7(); }

// The program is a windowed program here; a console build of the suite does not exist.
bool IsConsole() { return false; }

// A DLL lives in its host's process, whose id and main window are not its own to change.
bool AppIdApplies() { return IsWin7OrLater() && !IsModuleDll() && !IsConsole(); }

// Loads the shell for one call and frees it afterwards, also when an exception passes.
class TShellLibrary {
 public:
  TShellLibrary() : FHandle(LoadLibrary(u"Shell32.dll")) {}
  ~TShellLibrary() {
    if (FHandle != 0) FreeLibrary(FHandle);
  }
  TShellLibrary(const TShellLibrary&) = delete;
  TShellLibrary& operator=(const TShellLibrary&) = delete;

  // The returned pointer is valid only while this object lives, since the destructor frees the
  // library.
  template <class Function>
  Function* Proc(const std::string& name) const {
    return FHandle != 0 ? GetProcAddressAs<Function>(FHandle, name) : nullptr;
  }

 private:
  HMODULE FHandle;
};

// Shared by the three pinning methods; a zero window handle stands for the application's own
// window. Clear wins over Disable: the value then stays VT_EMPTY, which removes the property
// instead of storing false.
void ChangePinning(HWND hWnd, bool Disable, bool Clear) {
  if (!IsWin7OrLater()) return;
  if (hWnd == 0) hWnd = Application()->Handle();
  TShellLibrary shell;
  auto* getStore = shell.Proc<TSHGetPropertyStoreForWindow>("SHGetPropertyStoreForWindow");
  if (getStore == nullptr) return;
  IPropertyStore* store = nullptr;
  if (getStore(hWnd, &store) < 0 || store == nullptr) return;
  PROPVARIANT value;
  if (!Clear) {
    value.vt = VT_BOOL;
    // A variant boolean is true as -1, not 1.
    value.boolVal = Disable ? -1 : 0;
  }
  // Declared after shell, so it runs first on leaving: the store is released while the library
  // that made it is still loaded.
  const auto release = ScopeExit([store] { store->Release(); });
  store->SetValue(PKEY_AppUserModel_PreventPinning, value);
}

bool OtherFormModal() {
  TScreen* screen = Screen();
  for (Integer i = 0; i < screen->FormCount(); ++i) {
    TCustomForm* form = screen->Forms(i);
    // The main form is left out, so its own modal state does not block closing.
    if (form != Application()->MainForm() && form->FormState().Contains(fsModal) && form->Visible()) return true;
  }
  return false;
}

Integer& HookId() {
  // 0 means that no hook is installed.
  static Integer id = 0;
  return id;
}

}  // namespace

bool TssWin7Utils::CanCloseBySysMenu(HWND hWnd) {
  if (!IsWindow(hWnd) || (static_cast<Cardinal>(GetWindowLong(hWnd, GWL_STYLE)) & WS_SYSMENU) == 0) return false;
  HMENU menu = GetSystemMenu(hWnd, false);
  if (menu == 0) return false;
  const Integer state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
  // GetMenuState answers -1 when the menu has no such item, which counts as not closable.
  return state != -1 && (state & (MF_GRAYED | MF_DISABLED)) == 0;
}

String TssWin7Utils::GetAppID() {
  if (!AppIdApplies()) return String();
  TShellLibrary shell;
  auto* get = shell.Proc<TGetCurrentProcessExplicitAppUserModelID>("GetCurrentProcessExplicitAppUserModelID");
  String appID;
  if (get == nullptr || get(appID) < 0) return String();
  return appID;
}

void TssWin7Utils::SetAppID(const String& appID) {
  // GetAppID also returns an empty text when the read fails, so the id is set in that case too.
  if (!AppIdApplies() || !GetAppID().empty()) return;
  TShellLibrary shell;
  if (auto* set = shell.Proc<TSetCurrentProcessExplicitAppUserModelID>("SetCurrentProcessExplicitAppUserModelID")) {
    set(appID);
  }
}

void TssWin7Utils::DisablePinning(HWND hWnd) { ChangePinning(hWnd, true, false); }

void TssWin7Utils::EnablePinning(HWND hWnd) { ChangePinning(hWnd, false, false); }

void TssWin7Utils::ClearPinning(HWND hWnd) { ChangePinning(hWnd, false, true); }

bool MainWindowHook(TMessage& Message) {
  // The system uses the low four bits of the command itself, so they are masked off: 0xF063 still
  // counts as SC_CLOSE, 0xF060.
  if (Message.Msg != WM_SYSCOMMAND || (Message.WParam & 0xFFF0) != SC_CLOSE) return false;
  if (Application()->ComponentState().Contains(csDesigning)) return false;
  // True tells the application that the message is handled, which stops the close.
  if (!TssWin7Utils::CanCloseBySysMenu(Application()->Handle())) return true;
  return OtherFormModal();
}

void ssWin7UtyInitialization() {
  if (!AppIdApplies()) return;
  TssWin7Utils::SetAppID(ProgramFileName());
  HookId() = Application()->HookMainWindow(MainWindowHook);
  if (Application()->Handle() != 0) TssWin7Utils::DisablePinning(Application()->Handle());
}

void ssWin7UtyFinalization() {
  // The zero test makes a call without a hook, or a second call, do nothing.
  if (!AppIdApplies() || HookId() == 0) return;
  Application()->UnhookMainWindow(HookId());
  HookId() = 0;
  if (Application()->Handle() != 0) TssWin7Utils::ClearPinning(Application()->Handle());
}
