/*
 * Takes a snapshot of the Windows version, service pack and product type at construction and
 * answers the release tests from it. The constructor fills the basic record first, because its
 * platform field decides whether the extended record is read, and the registry's product type
 * last. The release tests only compare those stored values, while the Home edition and 64-bit
 * tests query the kernel library anew on each call. The version queries share one file-wide module
 * handle, held by a scope object, and the required-entry lookup works only while such a scope is
 * alive.
 */
#include "foundation/ssOSVer.h"

#include <cstring>

#include "platform/libs/SystemDlls.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/Registry.h"

namespace {

constexpr char16_t kKernelDll[] = u"KERNEL32.DLL";
constexpr char16_t kProductOptionsKey[] = u"\\SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
constexpr Cardinal kBasicRecordSize = sizeof(OSVERSIONINFOW);
// 284 bytes: five 4-byte fields, 128 two-byte characters, three words and two bytes (20 + 256 + 6
// + 2). It is written into the system's own record too, so both layouts must stay the same size.
constexpr Cardinal kExtendedRecordSize = sizeof(TOSVersionInfoExW);

// The kernel library while a version query holds it; GetRequiredProc reads it.
HMODULE KernelModule = 0;

// Loads the kernel library into KernelModule for a scope, and frees and clears it in every case.
class TKernelModuleScope {
 public:
  // Scopes must not nest: an inner one would overwrite the shared handle, and its end would clear
  // it for the outer one.
  TKernelModuleScope() { KernelModule = LoadLibrary(kKernelDll); }
  ~TKernelModuleScope() {
    if (KernelModule != 0) FreeLibrary(KernelModule);
    KernelModule = 0;
  }
  TKernelModuleScope(const TKernelModuleScope&) = delete;
  TKernelModuleScope& operator=(const TKernelModuleScope&) = delete;
  bool Loaded() const { return KernelModule != 0; }
};

// A library loaded for one question, freed afterwards.
class TLibraryScope {
 public:
  // Keeps the handle in the object, so it can be used without disturbing KernelModule.
  explicit TLibraryScope(const String& name) : FModule(LoadLibrary(name)) {}
  ~TLibraryScope() {
    if (FModule != 0) FreeLibrary(FModule);
  }
  TLibraryScope(const TLibraryScope&) = delete;
  TLibraryScope& operator=(const TLibraryScope&) = delete;
  HMODULE Module() const { return FModule; }

 private:
  HMODULE FModule;
};

// An early return leaves info as the caller prepared it, so with a zeroed record both service pack
// numbers read 0.
void ReadExtendedVersion(TOSVersionInfoExW& info) {
  const TKernelModuleScope kernel;
  if (!kernel.Loaded()) return;
  auto* getVersionEx = GetProcAddressAs<TGetVersionExW>(KernelModule, "GetVersionExW");
  if (getVersionEx == nullptr) return;
  OSVERSIONINFOEXW record{};
  // The size field tells the system that the extended record is meant, not the shorter basic one.
  record.dwOSVersionInfoSize = kExtendedRecordSize;
  getVersionEx(reinterpret_cast<OSVERSIONINFOW*>(&record));
  std::memcpy(&info, &record, sizeof info);
}

// A missing key or a registry exception gives an empty string, so an unreadable product type does
// not stop the object from being made.
String ReadProductType() {
  try {
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly(kProductOptionsKey)) return String();
    return registry.ReadString(u"ProductType");
  } catch (const Exception&) {
    return String();
  }
}

}  // namespace

// DllName serves only the message text; the lookup goes to KernelModule whatever library is named.
FARPROC GetRequiredProc(const String& ProcName, const String& DllName) {
  if (KernelModule == 0) throw Exception(DllName + u" ファイルがLoad出来ません。");
  const FARPROC entry = GetProcAddress(KernelModule, StringToUtf8(ProcName));
  if (entry == nullptr) throw Exception(DllName + u" ファイルが壊れています。");
  return entry;
}

TssOSVer::TssOSVer() {
  KernelModule = 0;
  std::memset(&VerInfo, 0, sizeof VerInfo);
  // GetVersionEx requires the size to be set before the call.
  VerInfo.dwOSVersionInfoSize = kBasicRecordSize;
  GetVersionEx(&VerInfo);
  std::memset(&VerInfoEx, 0, sizeof VerInfoEx);
  if (isWinNT()) ReadExtendedVersion(VerInfoEx);
  FProductType = ReadProductType();
}

bool TssOSVer::isWinNT() const { return VerInfo.dwPlatformId == VER_PLATFORM_WIN32_NT; }

bool TssOSVer::isWin9x() const { return VerInfo.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS; }

bool TssOSVer::isWin95() const {
  return isWin9x() && VerInfo.dwMajorVersion == 4 && VerInfo.dwMinorVersion < 10;
}

bool TssOSVer::isWin98() const {
  return isWin9x() && VerInfo.dwMajorVersion >= 4 && VerInfo.dwMinorVersion >= 10;
}

bool TssOSVer::isWinME() const {
  return isWin9x() && VerInfo.dwMajorVersion >= 4 && VerInfo.dwMinorVersion >= 90;
}

// On the 9x family the high word of the build number repeats the version, so only the low word
// counts: 0x04000457 gives 0x0457 = 1111, which is above 1000.
bool TssOSVer::isOSR2() const { return isWin95() && (VerInfo.dwBuildNumber & 0xFFFF) > 1000; }

bool TssOSVer::isNT(Cardinal major, Cardinal minor) const {
  return isWinNT() && VerInfo.dwMajorVersion == major && VerInfo.dwMinorVersion == minor;
}

bool TssOSVer::isNTWorkstationVersion(Cardinal major, Cardinal minor) const {
  return isNT(major, minor) && isNTWorkstation();
}

bool TssOSVer::isNTServerVersion(Cardinal major, Cardinal minor) const {
  return isNT(major, minor) && isNTServer();
}

bool TssOSVer::isWin2000() const { return isNT(5, 0); }
bool TssOSVer::isWinXP() const { return isNT(5, 1); }
bool TssOSVer::isWin2003() const { return isNT(5, 2); }
bool TssOSVer::isWinVista() const { return isNTWorkstationVersion(6, 0); }
bool TssOSVer::isWin2008() const { return isNTServerVersion(6, 0); }
bool TssOSVer::isWin7() const { return isNTWorkstationVersion(6, 1); }
bool TssOSVer::isWin2008R2() const { return isNTServerVersion(6, 1); }
bool TssOSVer::isWin8() const { return isNTWorkstationVersion(6, 2); }
bool TssOSVer::isWin2012() const { return isNTServerVersion(6, 2); }
bool TssOSVer::isWin8_1() const { return isNTWorkstationVersion(6, 3); }
bool TssOSVer::isWin2012R2() const { return isNTServerVersion(6, 3); }

// Windows writes "LANMANNT" on domain controllers and "SERVERNT" on other servers.
bool TssOSVer::isNTServer() const {
  return SameText(FProductType, u"SERVERNT") || SameText(FProductType, u"LANMANNT");
}

bool TssOSVer::isNTWorkstation() const { return SameText(FProductType, u"WINNT"); }

// Later than major.minor: a higher major, or the same major with a higher minor.
bool TssOSVer::isAbove(Cardinal major, Cardinal minor) const {
  return VerInfo.dwMajorVersion > major || (VerInfo.dwMajorVersion == major && VerInfo.dwMinorVersion > minor);
}

// The named release itself counts: the bound passed is the version just before it, so 5.1 passes
// against (5, 0) and 5.0 does not.
bool TssOSVer::isAboveWinXP() const { return isAbove(5, 0); }
bool TssOSVer::isAboveWinVista() const { return VerInfo.dwMajorVersion >= 6; }
bool TssOSVer::isAboveWin7() const { return isAbove(6, 0); }
bool TssOSVer::isAboveWin8() const { return isAbove(6, 1); }
bool TssOSVer::isAboveWin8_1() const { return isAbove(6, 2); }
bool TssOSVer::isAboveWin10() const { return VerInfo.dwMajorVersion >= 10; }

bool TssOSVer::isWinXPHome() const { return isWinXP() && isHomeEdition(); }

bool TssOSVer::isHomeEdition() const {
  if (!isAboveWinXP()) return false;
  const TKernelModuleScope kernel;
  if (!kernel.Loaded()) return false;
  // Both lookups stand outside the try block, so a missing entry reaches the caller as an
  // exception; the scope still frees the library.
  auto* verifyVersionInfo =
      reinterpret_cast<TVerifyVersionInfoW*>(GetRequiredProc(u"VerifyVersionInfoW", kKernelDll));
  auto* verSetConditionMask =
      reinterpret_cast<TVerSetConditionMask*>(GetRequiredProc(u"VerSetConditionMask", kKernelDll));
  try {
    OSVERSIONINFOEXW record{};
    record.dwOSVersionInfoSize = kExtendedRecordSize;
    record.wSuiteMask = VER_SUITE_PERSONAL;
    // Only the suite mask is compared, so the version fields left at zero play no part; VER_AND
    // demands that the personal bit be present.
    const UInt64 conditionMask = verSetConditionMask(0, VER_SUITENAME, VER_AND);
    return verifyVersionInfo(&record, VER_SUITENAME, conditionMask);
  } catch (const std::exception&) {
    return false;
  }
}

bool TssOSVer::is64bitOS() const {
  const TLibraryScope kernel(kKernelDll);
  if (kernel.Module() == 0) return false;
  // Looked up at run time because older Windows releases lack this entry; its absence is answered
  // as not 64-bit.
  auto* isWow64Process = GetProcAddressAs<TIsWow64Process>(kernel.Module(), "IsWow64Process");
  if (isWow64Process == nullptr) return false;
  bool wow64 = false;
  // The call must come first: wow64 is read only after it has succeeded.
  return isWow64Process(CurrentProcessHandle, &wow64) && wow64;
}

Integer TssOSVer::GetMajorVersion() const { return static_cast<Integer>(VerInfo.dwMajorVersion); }
Integer TssOSVer::GetMinorVersion() const { return static_cast<Integer>(VerInfo.dwMinorVersion); }
// Unmasked, unlike in isOSR2, so on the 9x family the high word still carries the version.
Integer TssOSVer::GetBuildNumber() const { return static_cast<Integer>(VerInfo.dwBuildNumber); }
String TssOSVer::GetCSDVersion() const { return String(VerInfo.szCSDVersion); }
Integer TssOSVer::GetServicePackMajor() const { return VerInfoEx.ServicePackMajor; }
Integer TssOSVer::GetServicePackMinor() const { return VerInfoEx.ServicePackMinor; }
