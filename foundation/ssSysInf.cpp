/*
 * Answers questions about the machine and the session: names, folders, memory, screen, input
 * methods and rights. The values are fetched when asked for; the version object is made at
 * construction and decides in UACEnabled whether the registry is consulted. Texts that exceed
 * their room come back empty, and the 64-bit memory figures fall back to the 32-bit ones when the
 * extended query gives none.
 */
#include "foundation/ssSysInf.h"

#include <algorithm>
#include <optional>

#include "foundation/ssComFolder.h"
#include "platform/libs/SystemDlls.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Environment.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Library.h"
#include "platform/win/Registry.h"
#include "platform/win/Security.h"
#include "platform/win/SystemInfo.h"

namespace {

// The rooms include the terminator, so a user name may have up to 99 characters and a folder up to
// 259.
constexpr std::size_t kUserNameRoom = 100;
constexpr std::size_t kComputerNameRoom = MAX_COMPUTERNAME_LENGTH + 1;
constexpr std::size_t kMaxPath = 260;
constexpr char16_t kPolicyKey[] = u"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\System";

// A name that does not fit the caller's room (with its terminator) makes the query fail.
String FitRoom(const String& text, std::size_t room) { return text.size() < room ? text : String(); }

MEMORYSTATUS MemoryStatus() {
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  return status;
}

// The 64-bit status through the kernel library; none when the library, its entry or the
// query fails.
std::optional<MEMORYSTATUSEX> MemoryStatusEx() {
  const HMODULE kernel = LoadLibrary(u"KERNEL32.DLL");
  if (kernel == 0) return std::nullopt;
  std::optional<MEMORYSTATUSEX> result;
  // The entry is looked up at run time, so a kernel library without it leads to an empty result
  // instead of a program that cannot load.
  if (auto* query = GetProcAddressAs<TGlobalMemoryStatusEx>(kernel, "GlobalMemoryStatusEx")) {
    MEMORYSTATUSEX status{};
    // The query requires the structure's size to be filled in beforehand and fails otherwise.
    status.dwLength = sizeof status;
    if (query(&status)) result = status;
  }
  FreeLibrary(kernel);
  return result;
}

SYSTEM_INFO SystemInformation() {
  SYSTEM_INFO info{};
  GetSystemInfo(&info);
  return info;
}

}  // namespace

TssSystemInfo::TssSystemInfo() : fOsVer(std::make_unique<TssOSVer>()) {}

TssSystemInfo::~TssSystemInfo() = default;

String TssSystemInfo::UserName() const { return FitRoom(GetUserName(), kUserNameRoom); }

String TssSystemInfo::ComputerName() const { return FitRoom(GetComputerName(), kComputerNameRoom); }

String TssSystemInfo::SystemDir() const { return FitRoom(GetSystemDirectory(), kMaxPath); }

String TssSystemInfo::WindowsDir() const { return FitRoom(GetWindowsDirectory(), kMaxPath); }

String TssSystemInfo::TempDir() const {
  String folder = ExpandEnvironmentStrings(u"%TEMP%");
  // An undefined variable is left in the text with its percent signs, so a leading "%" means
  // nothing was expanded. %TEMP% is tried first, then %TMP%, and last the common temp folder,
  // which is created on demand.
  if (StartsStr(u"%", folder)) folder = ExpandEnvironmentStrings(u"%TMP%");
  if (!StartsStr(u"%", folder)) return folder;
  folder = CommonFolder()->TempFolder();
  CreateDir(folder);
  return folder;
}

Integer TssSystemInfo::NumOfProcessors() const {
  return static_cast<Integer>(SystemInformation().dwNumberOfProcessors);
}

Integer TssSystemInfo::ProcessorType() const { return static_cast<Integer>(SystemInformation().dwProcessorType); }

Cardinal TssSystemInfo::PhysicalMem() const { return MemoryStatus().dwTotalPhys; }
Cardinal TssSystemInfo::AvailPhysMem() const { return MemoryStatus().dwAvailPhys; }
Cardinal TssSystemInfo::TotalPageFile() const { return MemoryStatus().dwTotalPageFile; }
Cardinal TssSystemInfo::AvailPageFile() const { return MemoryStatus().dwAvailPageFile; }

Int64 TssSystemInfo::PhysicalMemEx() const {
  const auto status = MemoryStatusEx();
  // The fallback is limited to what a 32-bit byte count can express, below 4 GB.
  return status ? static_cast<Int64>(status->ullTotalPhys) : PhysicalMem();
}

Int64 TssSystemInfo::AvailPhysMemEx() const {
  const auto status = MemoryStatusEx();
  return status ? static_cast<Int64>(status->ullAvailPhys) : AvailPhysMem();
}

Int64 TssSystemInfo::TotalPageFileEx() const {
  const auto status = MemoryStatusEx();
  return status ? static_cast<Int64>(status->ullTotalPageFile) : TotalPageFile();
}

Int64 TssSystemInfo::AvailPageFileEx() const {
  const auto status = MemoryStatusEx();
  return status ? static_cast<Int64>(status->ullAvailPageFile) : AvailPageFile();
}

Integer TssSystemInfo::ScreenWidth() const { return Screen()->Width(); }

Integer TssSystemInfo::ScreenHeight() const { return Screen()->Height(); }

String TssSystemInfo::DefaultIme() const {
  const std::vector<String> names = SessionInputMethods();
  return names.empty() ? String() : names.front();
}

TStrings* TssSystemInfo::Imes() const {
  // One list serves all objects and calls: the caller must not free it, and a later call replaces
  // the contents seen through an earlier pointer.
  static TStringList imes;
  const TStringsUpdate update(imes);
  imes.Clear();
  for (const String& name : SessionInputMethods()) imes.Add(name);
  return &imes;
}

bool TssSystemInfo::UACEnabled() const {
  if (!fOsVer->isAboveWinVista()) return false;
  // Read access is enough here and is granted to ordinary users as well.
  TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // A missing key or value counts as enabled, and so does a value of another type below; only a
  // stored integer or binary value can turn the answer to false.
  if (!registry.OpenKeyReadOnly(kPolicyKey) || !registry.ValueExists(u"EnableLUA")) return true;
  const TRegDataType type = registry.GetDataType(u"EnableLUA");
  if (type != TRegDataType::rdInteger && type != TRegDataType::rdBinary) return true;
  return registry.ReadBool(u"EnableLUA");
}

// CheckAuthority is the last part of a built-in group's identifier S-1-5-32-n: 544 asks for the
// Administrators group. The answer is whether the current token lists that group.
bool TssSystemInfo::HasAuthority(Integer CheckAuthority) const {
  const TSid wanted =
      MakeSid(SECURITY_NT_AUTHORITY, {SECURITY_BUILTIN_DOMAIN_RID, static_cast<Cardinal>(CheckAuthority)});
  const auto groups = CurrentTokenGroups();
  return std::find(groups.begin(), groups.end(), wanted) != groups.end();
}
