/*
 * Binds the entry names of three system DLLs to functions of the platform layer. Small wrappers
 * adapt signatures where they differ, chiefly by dropping window and token handles; functions that
 * already fit are registered directly.
 */
#include "platform/libs/SystemDlls.h"

#include "platform/win/Library.h"
#include "platform/win/Volume.h"
#include "platform/win/WinError.h"

namespace {

bool GetVersionExW(OSVERSIONINFOW* info) { return GetVersionEx(info); }

bool VerifyVersionInfoW(const OSVERSIONINFOEXW* info, Cardinal typeMask, UInt64 conditionMask) {
  return VerifyVersionInfo(info, typeMask, conditionMask);
}

// Only the current process can be asked about: other handles are invalid here.
bool IsWow64(std::uintptr_t process, bool* wow64) {
  // A null result pointer is refused with the same error as a foreign handle, before anything is
  // written through it.
  if (process != CurrentProcessHandle || wow64 == nullptr) return FailWith(ERROR_INVALID_HANDLE);
  *wow64 = IsWow64Process();
  return true;
}

// Window and token are accepted for the signature only and have no influence on the path.
HRESULT SHGetFolderPathW(std::uintptr_t, Integer csidl, std::uintptr_t, Cardinal flags, String& path) {
  return SHGetFolderPath(csidl, flags, path);
}

HRESULT SHGetKnownFolderPathW(const KNOWNFOLDERID& id, Cardinal flags, std::uintptr_t, String& path) {
  return SHGetKnownFolderPath(id, flags, path);
}

}  // namespace

void RegisterSystemDlls() {
  // The true marks a module installed system-wide, so it needs no file beside the program.
  RegisterBuiltinModule(TBuiltinModule{
      u"KERNEL32.DLL",
      true,
      {
          BuiltinEntry<TGetVersionExW>("GetVersionExW", GetVersionExW),
          BuiltinEntry<TVerifyVersionInfoW>("VerifyVersionInfoW", VerifyVersionInfoW),
          BuiltinEntry<TVerSetConditionMask>("VerSetConditionMask", VerSetConditionMask),
          BuiltinEntry<TIsWow64Process>("IsWow64Process", IsWow64),
          BuiltinEntry<TGlobalMemoryStatusEx>("GlobalMemoryStatusEx", GlobalMemoryStatusEx),
          BuiltinEntry<TGetDiskFreeSpaceExW>("GetDiskFreeSpaceExW", GetDiskFreeSpaceEx),
      }});
  RegisterBuiltinModule(TBuiltinModule{
      u"SHFolder.DLL", true, {BuiltinEntry<TSHGetFolderPathW>("SHGetFolderPathW", SHGetFolderPathW)}});
  // Shares SHGetFolderPathW with SHFolder.DLL, so both modules give the same path for the same
  // folder number.
  RegisterBuiltinModule(TBuiltinModule{
      u"shell32.dll",
      true,
      {
          BuiltinEntry<TSHGetFolderPathW>("SHGetFolderPathW", SHGetFolderPathW),
          BuiltinEntry<TSHGetKnownFolderPath>("SHGetKnownFolderPath", SHGetKnownFolderPathW),
      }});
}
