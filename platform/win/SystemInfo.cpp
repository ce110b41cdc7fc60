/*
 * Answers Windows system queries from the prefix's registry, the running Linux system and a few
 * settings kept in function-local statics. A version query takes the override if one is set, else
 * it builds a fresh record from the registry, where a missing value leaves the record's default
 * standing; the version tests and the bitness answers go through that same path. Memory queries
 * fill the wide record first, and the older record is a saturated copy of it. Screen metrics go to
 * an installed hook before the stored size is looked at. Callers must set the size field of the
 * version records and of the wide memory record beforehand.
 */
#include "platform/win/SystemInfo.h"

#include <pwd.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

#include "platform/rtl/StrUtils.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"

namespace {

constexpr char16_t kCurrentVersionKey[] = u"Software\\Microsoft\\Windows NT\\CurrentVersion";
constexpr char16_t kProductOptionsKey[] = u"System\\CurrentControlSet\\Control\\ProductOptions";
constexpr char16_t kComputerNameKey[] = u"System\\CurrentControlSet\\Control\\ComputerName\\ComputerName";

// One static, built on first use, serves the setter and the readers alike; while it is empty, the
// registry decides.
std::optional<TWindowsVersion>& VersionOverride() {
  static std::optional<TWindowsVersion> version;
  return version;
}

// Leading decimal digits of text; none when it does not start with one.
std::optional<Cardinal> LeadingNumber(const String& text, std::size_t& pos) {
  // On failure pos stays where it was; on success it stands just after the digits, where
  // ReadDottedVersion looks for its dot.
  if (pos >= text.size() || text[pos] < u'0' || text[pos] > u'9') return std::nullopt;
  Cardinal value = 0;
  while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') value = value * 10 + (text[pos++] - u'0');
  return value;
}

// Any text other than the two server names, "WinNT" and an empty one included, counts as a
// workstation.
Byte ProductTypeOf(const String& options) {
  if (SameText(options, u"ServerNT")) return VER_NT_SERVER;
  if (SameText(options, u"LanmanNT")) return VER_NT_DOMAIN_CONTROLLER;
  return VER_NT_WORKSTATION;
}

// "6.1" of the older CurrentVersion value.
void ReadDottedVersion(const String& text, TWindowsVersion& version) {
  // Nothing is stored until both numbers are read: "6" or "6." leaves the version alone, while
  // "6.1" sets major 6 and minor 1.
  std::size_t pos = 0;
  const auto major = LeadingNumber(text, pos);
  if (!major || pos >= text.size() || text[pos] != u'.') return;
  ++pos;
  const auto minor = LeadingNumber(text, pos);
  if (!minor) return;
  version.MajorVersion = *major;
  version.MinorVersion = *minor;
}

// "Service Pack 3" gives 3.
Word ServicePackOf(const String& csd) {
  // Tries each position until a digit starts there, so the first number in the text counts; a text
  // without digits gives 0.
  for (std::size_t pos = 0; pos < csd.size(); ++pos) {
    if (const auto number = LeadingNumber(csd, pos)) return static_cast<Word>(*number);
  }
  return 0;
}

// The release is the machine's own: read in the native view.
std::optional<String> VersionText(const String& name) {
  return RegistryReadText(HKEY_LOCAL_MACHINE, kCurrentVersionKey, name, KEY_WOW64_64KEY);
}

TWindowsVersion VersionFromRegistry() {
  // Starts from the defaults, and each value found replaces its own field. PlatformId and
  // ServicePackMinor are not looked up and keep their defaults.
  TWindowsVersion version;
  const auto major = RegistryReadDword(HKEY_LOCAL_MACHINE, kCurrentVersionKey, u"CurrentMajorVersionNumber",
                                       KEY_WOW64_64KEY);
  const auto minor = RegistryReadDword(HKEY_LOCAL_MACHINE, kCurrentVersionKey, u"CurrentMinorVersionNumber",
                                       KEY_WOW64_64KEY);
  // The numeric pair wins over the dotted text: WriteDefaultWindowsIdentity stores 10 and 0 beside
  // "6.3", and preferring the text would report 6.3. A major number without a minor one counts as
  // minor 0.
  if (major) {
    version.MajorVersion = *major;
    version.MinorVersion = minor.value_or(0);
  } else if (const auto dotted = VersionText(u"CurrentVersion")) {
    ReadDottedVersion(*dotted, version);
  }
  if (const auto build = VersionText(u"CurrentBuildNumber")) {
    std::size_t pos = 0;
    if (const auto number = LeadingNumber(*build, pos)) version.BuildNumber = *number;
  }
  if (const auto csd = VersionText(u"CSDVersion")) {
    version.CSDVersion = *csd;
    version.ServicePackMajor = ServicePackOf(*csd);
  }
  if (const auto name = VersionText(u"ProductName")) {
    version.ProductName = *name;
  }
  if (const auto options = RegistryReadText(HKEY_LOCAL_MACHINE, kProductOptionsKey, u"ProductType")) {
    version.ProductOptions = *options;
  }
  // The type and the suite bit derive from the texts settled above, so they come after them. A
  // name with "Home" in it turns the default mask 0x0100 into 0x0300.
  version.ProductType = ProductTypeOf(version.ProductOptions);
  if (ContainsText(version.ProductName, u"Home")) version.SuiteMask |= VER_SUITE_PERSONAL;
  version.Is64Bit = RegistryStore::Read(TRegistryHiveKind::rhMachine)->Architecture() != "win32";
  return version;
}

// At most 127 units go into the zeroed array, so its last unit stays zero and ends the text
// however long it was.
void CopyText(const String& text, char16_t (&target)[128]) {
  std::fill(std::begin(target), std::end(target), u'\0');
  std::copy_n(text.begin(), std::min<std::size_t>(text.size(), 127), target);
}

int Compare(UInt64 a, UInt64 b) { return a < b ? -1 : a > b ? 1 : 0; }

// The comparison has the machine's value on the left, so VER_GREATER means that the machine is
// above the value asked for. A condition of 0, VER_AND and VER_OR are not met here.
bool Meets(int comparison, Byte condition) {
  switch (condition) {
    case VER_EQUAL: return comparison == 0;
    case VER_GREATER: return comparison > 0;
    case VER_GREATER_EQUAL: return comparison >= 0;
    case VER_LESS: return comparison < 0;
    case VER_LESS_EQUAL: return comparison <= 0;
    default: return false;
  }
}

// Each test owns three bits of the mask, placed by the position of its type bit: VER_BUILDNUMBER
// is 0x04, bit 2, so its condition sits in bits 6 to 8. The type must therefore be a single bit.
Byte ConditionOf(UInt64 mask, Cardinal type) {
  const int index = std::countr_zero(type);
  return static_cast<Byte>((mask >> (index * 3)) & 7);
}

// Major, minor, service-pack major and minor as one number, for the tests asked together.
bool MeetsVersionTuple(const OSVERSIONINFOEXW& info, const TWindowsVersion& v, Cardinal typeMask, UInt64 mask) {
  constexpr Cardinal kParts[] = {VER_MAJORVERSION, VER_MINORVERSION, VER_SERVICEPACKMAJOR, VER_SERVICEPACKMINOR};
  const UInt64 have[] = {v.MajorVersion, v.MinorVersion, v.ServicePackMajor, v.ServicePackMinor};
  const UInt64 want[] = {info.dwMajorVersion, info.dwMinorVersion, info.wServicePackMajor, info.wServicePackMinor};
  Byte condition = 0;
  int comparison = 0;
  // Parts run from the most to the least significant, and the first that differs decides; the
  // condition is that of the first tested part that has one. For a machine at 10.0 against 6.1
  // with VER_GREATER_EQUAL, the major part gives 1, the minor part is no longer compared, and the
  // test passes. When none of the four parts is asked for, the condition stays 0 and the result is
  // true.
  for (int i = 0; i < 4; ++i) {
    if ((typeMask & kParts[i]) == 0) continue;
    if (condition == 0) condition = ConditionOf(mask, kParts[i]);
    if (comparison == 0) comparison = Compare(have[i], want[i]);
  }
  return condition == 0 || Meets(comparison, condition);
}

// VER_AND needs all the wanted bits, VER_OR at least one: with 0x0100 present and 0x0300 wanted,
// the first fails and the second passes. Other conditions compare the masks as plain numbers.
bool MeetsBits(UInt64 have, UInt64 want, Byte condition) {
  if (condition == VER_AND) return (have & want) == want;
  if (condition == VER_OR) return (have & want) != 0;
  return Meets(Compare(have, want), condition);
}

Cardinal Saturate(UInt64 value) { return static_cast<Cardinal>(std::min<UInt64>(value, 0xFFFFFFFFULL)); }

// MemAvailable of /proc/meminfo in bytes; none when the kernel does not give it.
std::optional<UInt64> AvailableMemory() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  UInt64 kilobytes = 0;
  std::string unit;
  while (meminfo >> key >> kilobytes >> unit) {
    if (key == "MemAvailable:") return kilobytes * 1024;
  }
  return std::nullopt;
}

// A 32-bit program without the large-address flag has 2 GB of address space.
constexpr UInt64 kTotalVirtual = 0x7FFE0000ULL;

UInt64 OwnVirtualSize() {
  std::ifstream statm("/proc/self/statm");
  // The first field of statm is the program's total size in pages. If it cannot be read, pages is
  // 0 and the caller reports the whole address space as available.
  UInt64 pages = 0;
  statm >> pages;
  return pages * static_cast<UInt64>(::sysconf(_SC_PAGESIZE));
}

struct TScreenSize {
  Integer Width = 1920;
  Integer Height = 1080;
};

TScreenSize& ScreenSize() {
  static TScreenSize size;
  return size;
}

Cardinal ProcessorCount() {
  const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
  // A failing sysconf gives -1, which becomes 1; the ceiling of 32 matches the width of the
  // processor mask in GetNativeSystemInfo.
  return static_cast<Cardinal>(std::clamp<long>(count, 1, 32));
}

}  // namespace

TWindowsVersion GetWindowsVersion() {
  if (VersionOverride()) return *VersionOverride();
  return VersionFromRegistry();
}

void SetWindowsVersionOverride(const std::optional<TWindowsVersion>& version) { VersionOverride() = version; }

const std::optional<TWindowsVersion>& WindowsVersionOverride() { return VersionOverride(); }

void WriteDefaultWindowsIdentity() {
  const TWindowsVersion defaults;
  TRegistry registry(KEY_ALL_ACCESS | KEY_WOW64_64KEY);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!registry.OpenKey(kCurrentVersionKey, true)) RaiseLastOSError();
  auto writeText = [&](const String& name, const String& value) {
    if (!registry.ValueExists(name)) registry.WriteString(name, value);
  };
  // A prefix that names its release keeps it whole: numbers of another release beside it
  // would make a mixed identity.
  if (!registry.ValueExists(u"CurrentVersion") && !registry.ValueExists(u"CurrentMajorVersionNumber")) {
    registry.WriteInteger(u"CurrentMajorVersionNumber", static_cast<Integer>(defaults.MajorVersion));
    registry.WriteInteger(u"CurrentMinorVersionNumber", static_cast<Integer>(defaults.MinorVersion));
    writeText(u"CurrentVersion", u"6.3");
    writeText(u"CurrentBuildNumber", Utf8ToString(std::to_string(defaults.BuildNumber)));
  }
  // Name and type are filled in outside the release check, so a prefix that has its own release
  // but lacks one of these still gets the default.
  writeText(u"ProductName", defaults.ProductName);
  // As in Delphi's TRegistry, the leading backslash makes the path count from the root key and not
  // from the key opened before.
  if (!registry.OpenKey(u"\\" + String(kProductOptionsKey), true)) RaiseLastOSError();
  writeText(u"ProductType", defaults.ProductOptions);
}

bool GetVersionEx(OSVERSIONINFOW* info) {
  const Cardinal size = info->dwOSVersionInfoSize;
  // The size field tells which record the caller holds. Both begin with the same fields, so the
  // common part is written through info, and the rest only when the size is that of the extended
  // record.
  if (size != sizeof(OSVERSIONINFOW) && size != sizeof(OSVERSIONINFOEXW)) return FailWith(ERROR_INSUFFICIENT_BUFFER);
  const TWindowsVersion v = GetWindowsVersion();
  info->dwMajorVersion = v.MajorVersion;
  info->dwMinorVersion = v.MinorVersion;
  info->dwBuildNumber = v.BuildNumber;
  info->dwPlatformId = v.PlatformId;
  CopyText(v.CSDVersion, info->szCSDVersion);
  if (size == sizeof(OSVERSIONINFOEXW)) {
    auto* ex = reinterpret_cast<OSVERSIONINFOEXW*>(info);
    ex->wServicePackMajor = v.ServicePackMajor;
    ex->wServicePackMinor = v.ServicePackMinor;
    ex->wSuiteMask = v.SuiteMask;
    ex->wProductType = v.ProductType;
    ex->wReserved = 0;
  }
  return true;
}

// Only the pointer type changes: an extended record whose size field says 276 gets just the basic
// fields.
bool GetVersionEx(OSVERSIONINFOEXW* info) { return GetVersionEx(reinterpret_cast<OSVERSIONINFOW*>(info)); }

UInt64 VerSetConditionMask(UInt64 conditionMask, Cardinal typeMask, Byte condition) {
  for (Cardinal type = 1; type <= VER_PRODUCT_TYPE; type <<= 1) {
    if ((typeMask & type) == 0) continue;
    const int shift = std::countr_zero(type) * 3;
    // Clearing the three bits first lets a later call replace a condition instead of mixing with
    // it. VER_MAJORVERSION | VER_MINORVERSION with VER_GREATER_EQUAL on a mask of 0 gives 3 + (3
    // << 3) = 27.
    conditionMask = (conditionMask & ~(UInt64{7} << shift)) | (UInt64{condition & 7u} << shift);
  }
  return conditionMask;
}

bool VerifyVersionInfo(const OSVERSIONINFOEXW* info, Cardinal typeMask, UInt64 conditionMask) {
  if (typeMask == 0 || conditionMask == 0) return FailWith(ERROR_INVALID_PARAMETER);
  const TWindowsVersion v = GetWindowsVersion();
  bool met = MeetsVersionTuple(*info, v, typeMask, conditionMask);
  // The build number is judged apart from the version tuple: build 19045 fails VER_GREATER_EQUAL
  // against 22000 even when the machine's major version is higher.
  if (met && (typeMask & VER_BUILDNUMBER)) {
    met = Meets(Compare(v.BuildNumber, info->dwBuildNumber), ConditionOf(conditionMask, VER_BUILDNUMBER));
  }
  if (met && (typeMask & VER_PLATFORMID)) {
    met = Meets(Compare(v.PlatformId, info->dwPlatformId), ConditionOf(conditionMask, VER_PLATFORMID));
  }
  if (met && (typeMask & VER_SUITENAME)) {
    met = MeetsBits(v.SuiteMask, info->wSuiteMask, ConditionOf(conditionMask, VER_SUITENAME));
  }
  if (met && (typeMask & VER_PRODUCT_TYPE)) {
    met = Meets(Compare(v.ProductType, info->wProductType), ConditionOf(conditionMask, VER_PRODUCT_TYPE));
  }
  return met || FailWith(ERROR_OLD_WIN_VERSION);
}

bool Is64BitWindows() { return GetWindowsVersion().Is64Bit; }

bool IsWow64Process() { return Is64BitWindows(); }

String GetUserName() {
  if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr) {
    return Utf8ToString(entry->pw_name);
  }
  // Reached when the user database has no name for the effective user; a variable that is set but
  // empty is passed over.
  for (const char* variable : {"USER", "LOGNAME"}) {
    if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') return Utf8ToString(value);
  }
  return u"user";
}

String GetComputerName() {
  if (auto name = RegistryReadText(HKEY_LOCAL_MACHINE, kComputerNameKey, u"ComputerName"); name && !name->empty()) {
    return *name;
  }
  char host[256] = {};
  // The byte held back stays zero, so the text ends even when the host name fills the rest of the
  // buffer.
  if (::gethostname(host, sizeof host - 1) != 0) return String();
  std::string text(host);
  // Without a dot, find gives npos and the whole name stays. "build-server-room12.lan" loses
  // ".lan", is cut to 15 characters and becomes "BUILD-SERVER-RO".
  text = text.substr(0, text.find('.'));
  return UpperCase(Utf8ToString(text.substr(0, MAX_COMPUTERNAME_LENGTH)));
}

String GetWindowsDirectory() { return u"C:\\windows"; }

String GetSystemDirectory() { return u"C:\\windows\\system32"; }

void GetNativeSystemInfo(SYSTEM_INFO* info) {
  std::memset(info, 0, sizeof *info);
#if defined(__aarch64__)
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_ARM64;
  info->dwProcessorType = 0;
#else
  info->wProcessorArchitecture = Is64BitWindows() ? PROCESSOR_ARCHITECTURE_AMD64 : PROCESSOR_ARCHITECTURE_INTEL;
  info->dwProcessorType = Is64BitWindows() ? PROCESSOR_AMD_X8664 : PROCESSOR_INTEL_PENTIUM;
#endif
  info->dwPageSize = 4096;
  info->lpMinimumApplicationAddress = 0x00010000;
  info->lpMaximumApplicationAddress = 0x7FFEFFFF;
  info->dwNumberOfProcessors = ProcessorCount();
  // Four processors give (1 << 4) - 1 = 0xF. Thirty-two need their own case, because shifting a
  // 32-bit value by 32 is undefined.
  info->dwActiveProcessorMask = info->dwNumberOfProcessors >= 32 ? 0xFFFFFFFF : (1u << info->dwNumberOfProcessors) - 1;
  info->dwAllocationGranularity = 65536;
  info->wProcessorLevel = 6;
}

void GetSystemInfo(SYSTEM_INFO* info) {
  GetNativeSystemInfo(info);
  info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
  info->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
}

bool GlobalMemoryStatusEx(MEMORYSTATUSEX* status) {
  if (status->dwLength != sizeof(MEMORYSTATUSEX)) return FailWith(ERROR_INVALID_PARAMETER);
  struct sysinfo facts{};
  ::sysinfo(&facts);
  // The memory counts of sysinfo are in units of mem_unit bytes; a unit of 0 is taken as 1, so the
  // counts then stand as bytes.
  const UInt64 unit = facts.mem_unit == 0 ? 1 : facts.mem_unit;
  const UInt64 total = UInt64{facts.totalram} * unit;
  const UInt64 avail = AvailableMemory().value_or((UInt64{facts.freeram} + facts.bufferram) * unit);
  status->ullTotalPhys = total;
  // Capping at the total keeps the unsigned subtraction for dwMemoryLoad from wrapping. With 16 GB
  // in total and 4 GB available the load is 12 * 100 / 16 = 75.
  status->ullAvailPhys = std::min(avail, total);
  status->ullTotalPageFile = total + UInt64{facts.totalswap} * unit;
  status->ullAvailPageFile = status->ullAvailPhys + UInt64{facts.freeswap} * unit;
  status->ullTotalVirtual = kTotalVirtual;
  status->ullAvailVirtual = kTotalVirtual - std::min(OwnVirtualSize(), kTotalVirtual);
  status->ullAvailExtendedVirtual = 0;
  status->dwMemoryLoad = total == 0 ? 0 : static_cast<Cardinal>((total - status->ullAvailPhys) * 100 / total);
  return true;
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
  MEMORYSTATUSEX ex{};
  // The wide call checks this size before it fills anything. The caller's own dwLength is not
  // read, only written.
  ex.dwLength = sizeof ex;
  GlobalMemoryStatusEx(&ex);
  status->dwLength = sizeof(MEMORYSTATUS);
  status->dwMemoryLoad = ex.dwMemoryLoad;
  status->dwTotalPhys = Saturate(ex.ullTotalPhys);
  status->dwAvailPhys = Saturate(ex.ullAvailPhys);
  status->dwTotalPageFile = Saturate(ex.ullTotalPageFile);
  status->dwAvailPageFile = Saturate(ex.ullAvailPageFile);
  status->dwTotalVirtual = Saturate(ex.ullTotalVirtual);
  status->dwAvailVirtual = Saturate(ex.ullAvailVirtual);
}

namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Adds the ":"-separated names of list that are input methods of their own.
void AddInputMethods(const std::string& list, std::vector<String>& names) {
  std::size_t start = 0;
  while (start <= list.size()) {
    // Capping at the list's size turns a missing ":" into the end of the last name; start then
    // passes the size and the loop ends. "fcitx::xim:ibus" adds fcitx and ibus, and an empty list
    // adds nothing.
    const std::size_t end = std::min(list.find(':', start), list.size());
    const String name = Utf8ToString(list.substr(start, end - start));
    const bool own = !name.empty() && name != u"none" && name != u"simple" && name != u"xim";
    if (own && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    start = end + 1;
  }
}

}  // namespace

std::vector<String> SessionInputMethods() {
  std::vector<String> names;
  constexpr std::string_view kInputMethod = "@im=";
  const std::string modifiers = EnvironmentValue("XMODIFIERS");
  if (const std::size_t at = modifiers.find(kInputMethod); at != std::string::npos) {
    const std::size_t start = at + kInputMethod.size();
    // The name runs to the next "@" or to the end: without one, the huge count left by npos is
    // clipped by substr.
    AddInputMethods(modifiers.substr(start, modifiers.find('@', start) - start), names);
  }
  AddInputMethods(EnvironmentValue("GTK_IM_MODULE"), names);
  AddInputMethods(EnvironmentValue("QT_IM_MODULE"), names);
  return names;
}

namespace {

TSystemMetricsHook& SystemMetricsHook() {
  static TSystemMetricsHook hook;
  return hook;
}

}  // namespace

void SetSystemMetricsHook(TSystemMetricsHook hook) { SystemMetricsHook() = std::move(hook); }

Integer GetSystemMetrics(Integer index) {
  // While a hook is set, the stored screen size is not consulted here, and a hook that called
  // GetSystemMetrics itself would come straight back to itself.
  if (SystemMetricsHook()) return SystemMetricsHook()(index);
  switch (index) {
    case SM_CXSCREEN: return ScreenSize().Width;
    case SM_CYSCREEN: return ScreenSize().Height;
    case SM_CMONITORS: return 1;
    default: return 0;
  }
}

void SetScreenSize(Integer width, Integer height) { ScreenSize() = TScreenSize{width, height}; }
