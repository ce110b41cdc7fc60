#pragma once
// The system's own DLLs that the suite binds by name at run time, built in and installed
// system-wide (found in the system folder): the entries below, with these signatures.
//   KERNEL32.DLL  GetVersionExW, VerifyVersionInfoW, VerSetConditionMask, IsWow64Process,
//                 GlobalMemoryStatusEx, GetDiskFreeSpaceExW
//   SHFolder.DLL  SHGetFolderPathW
//   shell32.dll   SHGetFolderPathW, SHGetKnownFolderPath
// Handles (windows, tokens, processes) are plain numbers; 0 means none. Texts come back as
// String, so nothing has to be freed with the task allocator.

#include <cstdint>

#include "platform/rtl/Types.h"
#include "platform/win/KnownFolders.h"
#include "platform/win/SystemInfo.h"

using TGetVersionExW = bool(OSVERSIONINFOW* info);
using TVerifyVersionInfoW = bool(const OSVERSIONINFOEXW* info, Cardinal typeMask, UInt64 conditionMask);
using TVerSetConditionMask = UInt64(UInt64 conditionMask, Cardinal typeMask, Byte condition);
// The pseudo-handle of the current process, as GetCurrentProcess gives it.
inline constexpr std::uintptr_t CurrentProcessHandle = static_cast<std::uintptr_t>(-1);
using TIsWow64Process = bool(std::uintptr_t process, bool* wow64);
using TGlobalMemoryStatusEx = bool(MEMORYSTATUSEX* status);
using TGetDiskFreeSpaceExW = bool(const String& directory, UInt64* freeBytesAvailable, UInt64* totalBytes,
                                  UInt64* totalFreeBytes);
using TSHGetFolderPathW = HRESULT(std::uintptr_t window, Integer csidl, std::uintptr_t token, Cardinal flags,
                                  String& path);
using TSHGetKnownFolderPath = HRESULT(const KNOWNFOLDERID& id, Cardinal flags, std::uintptr_t token, String& path);

void RegisterSystemDlls();
