#pragma once
// Facts about the machine as a Windows program sees them. The Windows identity comes from the
// prefix's registry where Windows keeps it (HKLM\Software\Microsoft\Windows NT\CurrentVersion
// and HKLM\System\CurrentControlSet\Control\ProductOptions), else Windows 10 Pro, NT family,
// 64-bit; the program itself is a 32-bit process on it. User and computer names, processors
// and memory come from Linux; the screen size is what the screen layer last set.
// The temporary folder depends on the environment: see GetTempPath in Environment.h.

#include <functional>
#include <optional>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/win/WinError.h"

constexpr Cardinal VER_PLATFORM_WIN32s = 0;
constexpr Cardinal VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr Cardinal VER_PLATFORM_WIN32_NT = 2;

constexpr Byte VER_NT_WORKSTATION = 1;
constexpr Byte VER_NT_DOMAIN_CONTROLLER = 2;
constexpr Byte VER_NT_SERVER = 3;

constexpr Word VER_SUITE_PERSONAL = 0x0200;
constexpr Word VER_SUITE_SINGLEUSERTS = 0x0100;

// The tests of VerifyVersionInfo and their conditions.
constexpr Cardinal VER_MINORVERSION = 0x01;
constexpr Cardinal VER_MAJORVERSION = 0x02;
constexpr Cardinal VER_BUILDNUMBER = 0x04;
constexpr Cardinal VER_PLATFORMID = 0x08;
constexpr Cardinal VER_SERVICEPACKMINOR = 0x10;
constexpr Cardinal VER_SERVICEPACKMAJOR = 0x20;
constexpr Cardinal VER_SUITENAME = 0x40;
constexpr Cardinal VER_PRODUCT_TYPE = 0x80;
constexpr Byte VER_EQUAL = 1;
constexpr Byte VER_GREATER = 2;
constexpr Byte VER_GREATER_EQUAL = 3;
constexpr Byte VER_LESS = 4;
constexpr Byte VER_LESS_EQUAL = 5;
constexpr Byte VER_AND = 6;
constexpr Byte VER_OR = 7;

// The system's version records, laid out as Windows lays them out.
struct OSVERSIONINFOW {
  Cardinal dwOSVersionInfoSize;
  Cardinal dwMajorVersion;
  Cardinal dwMinorVersion;
  Cardinal dwBuildNumber;
  Cardinal dwPlatformId;
  char16_t szCSDVersion[128];
};
struct OSVERSIONINFOEXW {
  Cardinal dwOSVersionInfoSize;
  Cardinal dwMajorVersion;
  Cardinal dwMinorVersion;
  Cardinal dwBuildNumber;
  Cardinal dwPlatformId;
  char16_t szCSDVersion[128];
  Word wServicePackMajor;
  Word wServicePackMinor;
  Word wSuiteMask;
  Byte wProductType;
  Byte wReserved;
};
static_assert(sizeof(OSVERSIONINFOW) == 276);
static_assert(sizeof(OSVERSIONINFOEXW) == 284);

// The Windows identity of the machine.
struct TWindowsVersion {
  Cardinal MajorVersion = 10;
  Cardinal MinorVersion = 0;
  Cardinal BuildNumber = 19045;
  Cardinal PlatformId = VER_PLATFORM_WIN32_NT;
  String CSDVersion;
  Word ServicePackMajor = 0;
  Word ServicePackMinor = 0;
  Word SuiteMask = VER_SUITE_SINGLEUSERTS;
  Byte ProductType = VER_NT_WORKSTATION;
  // The registry's ProductOptions text ("WinNT", "ServerNT", "LanmanNT").
  String ProductOptions = u"WinNT";
  String ProductName = u"Windows 10 Pro";
  bool Is64Bit = true;

  bool operator==(const TWindowsVersion&) const = default;
};

// Read from the prefix on each call, unless a test has fixed an identity.
TWindowsVersion GetWindowsVersion();
// Fixes the identity every later call reports (none: back to the prefix), so that tests can
// run the system's version tests against Windows releases that Linux cannot be.
void SetWindowsVersionOverride(const std::optional<TWindowsVersion>& version);
const std::optional<TWindowsVersion>& WindowsVersionOverride();

// Writes the identity values every Windows registry holds (version numbers, build, product
// name and the ProductOptions type) into the native view of the prefix where they are
// missing; a prefix that names its release already (as Wine's does) keeps that release. For
// installations and tests that make their own prefix.
void WriteDefaultWindowsIdentity();

// Fills the record whose size field is 276 (basic) or 284 (extended); any other size fails
// with ERROR_INSUFFICIENT_BUFFER.
bool GetVersionEx(OSVERSIONINFOW* info);
bool GetVersionEx(OSVERSIONINFOEXW* info);
UInt64 VerSetConditionMask(UInt64 conditionMask, Cardinal typeMask, Byte condition);
// Whether the machine meets the tests of typeMask against info; False with
// ERROR_OLD_WIN_VERSION when it does not. Major, minor and service-pack versions given
// together are compared as one version number, as Windows does.
bool VerifyVersionInfo(const OSVERSIONINFOEXW* info, Cardinal typeMask, UInt64 conditionMask);

bool Is64BitWindows();
// The program runs as a 32-bit process: it is under WOW64 exactly on a 64-bit Windows.
bool IsWow64Process();

// The user's login name; the computer's name from the registry's ComputerName key, else the
// host name, upper case, up to its first dot, at most 15 characters.
String GetUserName();
String GetComputerName();
constexpr Integer MAX_COMPUTERNAME_LENGTH = 15;

// The input methods of the session, the default first: the X input method that XMODIFIERS
// names ("@im=NAME"), then the modules of GTK_IM_MODULE and QT_IM_MODULE (":"-separated),
// each name once; none when the session has no input method ("none", "simple" and "xim"
// name none of their own). Linux has no list of installed input methods that every session
// shares, so these are the ones the session's programs use.
std::vector<String> SessionInputMethods();

// "C:\windows" and "C:\windows\system32", as a Wine prefix lays them out.
String GetWindowsDirectory();
String GetSystemDirectory();

constexpr Word PROCESSOR_ARCHITECTURE_INTEL = 0;
constexpr Word PROCESSOR_ARCHITECTURE_ARM = 5;
constexpr Word PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr Word PROCESSOR_ARCHITECTURE_ARM64 = 12;
constexpr Cardinal PROCESSOR_INTEL_PENTIUM = 586;
constexpr Cardinal PROCESSOR_AMD_X8664 = 8664;

// The system information record of a 32-bit program (addresses are 32-bit).
struct SYSTEM_INFO {
  Word wProcessorArchitecture;
  Word wReserved;
  Cardinal dwPageSize;
  Cardinal lpMinimumApplicationAddress;
  Cardinal lpMaximumApplicationAddress;
  Cardinal dwActiveProcessorMask;
  Cardinal dwNumberOfProcessors;
  Cardinal dwProcessorType;
  Cardinal dwAllocationGranularity;
  Word wProcessorLevel;
  Word wProcessorRevision;
};
// As the 32-bit program sees it (an x86 processor), and as the machine is.
void GetSystemInfo(SYSTEM_INFO* info);
void GetNativeSystemInfo(SYSTEM_INFO* info);

// Memory status records. The 32-bit one saturates at 0xFFFFFFFF, as Windows reports more than
// 4 GB to a 32-bit program. Page file = memory + swap (the commit limit).
struct MEMORYSTATUS {
  Cardinal dwLength;
  Cardinal dwMemoryLoad;
  Cardinal dwTotalPhys;
  Cardinal dwAvailPhys;
  Cardinal dwTotalPageFile;
  Cardinal dwAvailPageFile;
  Cardinal dwTotalVirtual;
  Cardinal dwAvailVirtual;
};
struct MEMORYSTATUSEX {
  Cardinal dwLength;
  Cardinal dwMemoryLoad;
  UInt64 ullTotalPhys;
  UInt64 ullAvailPhys;
  UInt64 ullTotalPageFile;
  UInt64 ullAvailPageFile;
  UInt64 ullTotalVirtual;
  UInt64 ullAvailVirtual;
  UInt64 ullAvailExtendedVirtual;
};
static_assert(sizeof(MEMORYSTATUS) == 32);
static_assert(sizeof(MEMORYSTATUSEX) == 64);

void GlobalMemoryStatus(MEMORYSTATUS* status);
// False with ERROR_INVALID_PARAMETER unless dwLength is 64.
bool GlobalMemoryStatusEx(MEMORYSTATUSEX* status);

constexpr Integer SM_CXSCREEN = 0;
constexpr Integer SM_CYSCREEN = 1;
constexpr Integer SM_CMONITORS = 80;
// Screen metrics; 1920 x 1080 on one monitor until the screen layer sets the real size. While
// a metrics hook is installed (the screen layer installs its own, which knows the window
// frames too), every index goes to the hook.
Integer GetSystemMetrics(Integer index);
void SetScreenSize(Integer width, Integer height);
using TSystemMetricsHook = std::function<Integer(Integer index)>;
// An empty hook gives the machine's own answers back.
void SetSystemMetricsHook(TSystemMetricsHook hook);
