/*
 * Answers folder questions for the process by asking an external folder library, by text
 * overrides, or by asking Windows itself. A getter with an override field returns that text when
 * it is not empty and otherwise calls the library through FolderOfLibrary; a handle of 0 makes the
 * library answers empty. Construction fixes the order: the library is loaded first, then the
 * registry overrides are read. One instance is shared through Holder(), made on demand by
 * CommonFolder, replaced by SetObject and dropped by FreeCommonFolder.
 */
#include "foundation/ssComFolder.h"

#include "foundation/ssAce.h"
#include "foundation/ssDrive.h"
#include "foundation/ssDriveType.h"
#include "foundation/ssFileSystem.h"
#include "foundation/ssOSVer.h"
#include "platform/libs/SystemDlls.h"
#include "platform/libs/Zel3Fldr.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/Environment.h"
#include "platform/win/FileUtils.h"
#include "platform/win/KnownFolders.h"
#include "platform/win/Registry.h"

namespace {

constexpr char16_t kBrokenLibrary[] = u"共通ＤＬＬの環境が壊れています：";
constexpr char16_t kCurrentVersionKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
// Read rights with the 64-bit registry view.
constexpr REGSAM kRead64 = KEY_READ | KEY_WOW64_64KEY;

// The process-wide instance. Touching the loader first makes it outlive the instance, whose
// destruction at exit frees the folder library.
struct TInstanceHolder {
  TInstanceHolder() { IsBuiltinModule(Zel3FldrName); }
  std::unique_ptr<TssCommonFolder> Instance;
};

// The static is built at the first call, so code that runs before main can already ask for the
// instance.
TInstanceHolder& Holder() {
  static TInstanceHolder holder;
  return holder;
}

// "C:" and "C:\Data" pass; "\\server\docs" does not, as its second character is a backslash.
bool HasDriveLetter(const String& path) { return path.size() >= 2 && path[1] == u':'; }

// An override as the library gives its folders: without a trailing "\", a drive root kept.
String WithoutTrailingDelimiter(String path) {
  while (path.size() > 3 && path.back() == u'\\') path.pop_back();
  return path;
}

// Returns "" on any failure, which sends GetProgramFilesFolderX64 to its next source. The entry is
// looked up at run time, so a shell32 without it is just one more failure.
String KnownProgramFilesX64() {
  const HMODULE shell = LoadLibrary(u"shell32.dll");
  if (shell == 0) return String();
  String path;
  auto* getKnownFolder = GetProcAddressAs<TSHGetKnownFolderPath>(shell, "SHGetKnownFolderPath");
  if (getKnownFolder != nullptr && getKnownFolder(FOLDERID_ProgramFilesX64, 0, 0, path) < 0) path.clear();
  FreeLibrary(shell);
  return path;
}

// kRead64 matters in a 32-bit process: without the 64-bit view Windows redirects the key and the
// value names the 32-bit folder.
String RegistryProgramFilesDir() {
  TRegistry registry(kRead64);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!registry.KeyExists(kCurrentVersionKey)) return String();
  if (!registry.OpenKey(kCurrentVersionKey, false)) return String();
  return registry.ReadString(u"ProgramFilesDir");
}

}  // namespace

TssCommonFolder::TssCommonFolder(const String& RegKey) : TssCommonFolder(RegKey, false) {}

TssCommonFolder::TssCommonFolder(const String& RegKey, bool isGovernmentEnv) : FisGovernmentEnv(isGovernmentEnv) {
  // The loader calls the virtual GetProgramFilesFolder. During construction that reaches this
  // class's version, never an override in a derived class.
  if (!FisGovernmentEnv) LoadFolderLibrary();
  // A constructor that fails runs no destructor: the library goes with the error.
  auto unload = ScopeExit([this] {
    if (FDllHandle != 0) FreeLibrary(FDllHandle);
  });
  if (!RegKey.empty()) ReadOverrides(RegKey);
  // From here the destructor frees the library. Were the guard still armed, a successful
  // construction would end with a handle already freed.
  unload.Release();
}

TssCommonFolder::~TssCommonFolder() {
  if (FDllHandle != 0) FreeLibrary(FDllHandle);
}

// Each place is tried only while the handle is still 0. When all three fail it stays 0, which is
// no error here: the folder getters then answer "".
void TssCommonFolder::LoadFolderLibrary() {
  FDllHandle = LoadLibrary(Zel3FldrName);
  if (FDllHandle == 0) FDllHandle = LoadLibrary(GetProgramFilesFolder() + u"\\ZEL\\Shared Files\\" + Zel3FldrName);
  if (FDllHandle == 0) FDllHandle = LoadLibrary(GetComSpecDrive() + u":\\ZEL\\" + Zel3FldrName);
}

// Only values are read, so read access is enough: a user who may not write the local machine
// still gets the overrides.
void TssCommonFolder::ReadOverrides(const String& RegKey) {
  TRegistry registry(KEY_READ);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // Without the key the four fields stay empty, so their getters ask the library.
  if (!registry.OpenKey(RegKey, false)) return;
  const std::pair<const char16_t*, String*> overrides[] = {{u"CompanyRootFolder", &fCompanyRootFolder},
                                                           {u"BinFolder", &fBinFolder},
                                                           {u"DataFolder", &fDataFolder},
                                                           {u"TempFolder", &fTempFolder}};
  for (const auto& [name, field] : overrides) {
    // "D:\Data\" is stored as "D:\Data", while "D:\" stays. A value that exists but is empty acts
    // as no override, because the getters test for an empty field.
    if (registry.ValueExists(name)) *field = WithoutTrailingDelimiter(registry.ReadString(name));
  }
}

String TssCommonFolder::FolderOfLibrary(const char* EntryName) const {
  if (FDllHandle == 0) return String();
  auto* getFolder = GetProcAddressAs<TZelGetFolder>(FDllHandle, EntryName);
  // A missing entry and a null answer both end as nullptr and raise the same error. An empty but
  // non-null answer passes through as "".
  const char* folder = getFolder == nullptr ? nullptr : getFolder();
  if (folder == nullptr) throw EBrokenFolderLibrary(kBrokenLibrary + AnsiToString(EntryName), AnsiToString(EntryName));
  return AnsiToString(folder);
}

String TssCommonFolder::GetBinFolder() {
  return fBinFolder.empty() ? FolderOfLibrary("ZEL_GetBinFolder") : fBinFolder;
}

String TssCommonFolder::GetDataFolder() {
  return fDataFolder.empty() ? FolderOfLibrary("ZEL_GetDataFolder") : fDataFolder;
}

String TssCommonFolder::GetTempFolder() {
  return fTempFolder.empty() ? FolderOfLibrary("ZEL_GetTempFolder") : fTempFolder;
}

String TssCommonFolder::GetSharedFolder() { return FolderOfLibrary("ZEL_GetSharedFolder"); }

String TssCommonFolder::GetCompanyRootFolder() {
  return fCompanyRootFolder.empty() ? FolderOfLibrary("ZEL_GetCompanyRootFolder") : fCompanyRootFolder;
}

String TssCommonFolder::GetProgramFilesFolder() { return GetShFolderPath(CSIDL_PROGRAM_FILES); }

String TssCommonFolder::GetProgramFilesFolderX64() {
  // A 32-bit Windows has a single program-files folder, so the four sources below are not needed.
  if (!TssOSVer().is64bitOS()) return GetProgramFilesFolder();
  String folder = KnownProgramFilesX64();
  // A 64-bit Windows sets this variable to the 64-bit folder for 32-bit processes too, where
  // "ProgramFiles" names the 32-bit one.
  if (folder.empty()) folder = GetEnvironmentVariable(u"ProgramW6432");
  if (folder.empty()) folder = RegistryProgramFilesDir();
  if (folder.empty()) {
    const String systemDrive = GetEnvironmentVariable(u"SystemDrive");
    // The last resort is composed, not looked up: "C:" gives "C:\Program Files". Without the
    // variable the result is "".
    if (!systemDrive.empty()) folder = systemDrive + u"\\Program Files";
  }
  return folder;
}

String TssCommonFolder::GetShFolderPath(Integer CSIDL) {
  const HMODULE shFolder = LoadLibrary(u"SHFolder.DLL");
  if (shFolder == 0) return String();
  String path;
  auto* getFolderPath = GetProcAddressAs<TSHGetFolderPathW>(shFolder, "SHGetFolderPathW");
  if (getFolderPath == nullptr || getFolderPath(0, CSIDL, 0, SHGFP_TYPE_CURRENT, path) < 0) path.clear();
  FreeLibrary(shFolder);
  return path;
}

String TssCommonFolder::GetDllMyDocumentsFolder() { return FolderOfLibrary("ZEL_GetMyDocumentsFolder"); }

// A documents folder without a drive letter (a UNC path) has no drive root to fall back to.
String TssCommonFolder::GetMyDocumentsFolder() {
  // The library's answer comes through a virtual method, so a derived class can replace the source
  // and keep the fallbacks below.
  const String folder = GetDllMyDocumentsFolder();
  if (folder.empty()) return u"C:\\";
  if (DirectoryExists(folder)) return folder;
  if (!HasDriveLetter(folder)) return u"C:\\";
  // "E:\Docs" that does not exist gives "E:\". The root itself is not checked.
  return String(1, folder[0]) + u":\\";
}

// Keeps s as given. The trimming in ReadOverrides is not applied, so pass a text without a
// trailing "\".
void TssCommonFolder::SetBinFolder(const String& s) { fBinFolder = s; }

void TssCommonFolder::SetDataFolder(const String& s) { fDataFolder = s; }

bool TssCommonFolder::ForceFolderWithAce(const String& Path) {
  if (!ForceDirectories(Path)) return false;
  return AddAceToFolder(Path);
}

// Only a path with a drive letter can move to another drive: swapping the first character of
// a UNC path would make it relative to the current folder.
bool TssCommonFolder::MakeCompanyRootFolder(const String& sDrv) {
  String path = CompanyRootFolder();
  if (path.empty()) return false;
  if (!sDrv.empty()) {
    if (!HasDriveLetter(path)) return false;
    // Only the first character of sDrv counts: "D" and "D:\" both turn "C:\ZEL" into "D:\ZEL".
    path[0] = sDrv[0];
  }
  if (DirectoryExists(path)) return false;
  bool result = ForceDirectories(path);
  const TssOSVer osVer;
  // Taken after the swap, so the file system and drive type below are those of the target drive.
  const char16_t drive = path[0];
  if (TssFileSystem(drive).IsNTFS() && (osVer.isAboveWinXP() || (osVer.isWinNT() && !TssDriveType(drive).IsFixed()))) {
    result = AddAceToFolder(path);
  }
  return result;
}

// Unlike FolderOfLibrary, a null answer gives "" here; only a missing entry raises.
String TssCommonFolder::GetAllUsersAppDataFolder(const String& AddPath) {
  if (FDllHandle == 0) return String();
  auto* getFolder = GetProcAddressAs<TZelGetAllUsersAppDataFolder>(FDllHandle, "ZEL_GetAllUsersAppDataFolder");
  if (getFolder == nullptr) {
    throw EBrokenFolderLibrary(String(kBrokenLibrary) + u"ZEL_GetAllUsersAppDataFolder", u"ZEL_GetAllUsersAppDataFolder");
  }
  // The converted text is a temporary that lives until the call returns, long enough for the
  // library to read it.
  const char* folder = getFolder(StringToAnsi(AddPath).c_str());
  return folder == nullptr ? String() : AnsiToString(folder);
}

std::unique_ptr<TssCommonFolder> TssCommonFolder::SetObject(std::unique_ptr<TssCommonFolder> arg) {
  // After the swap arg owns the former instance. Passing null uninstalls, and the next
  // CommonFolder call makes a plain one.
  std::swap(Holder().Instance, arg);
  return arg;
}

// The pointer is not owned by the caller and dies with the instance, so ask again after
// FreeCommonFolder or SetObject instead of keeping it.
TssCommonFolder* CommonFolder() {
  TInstanceHolder& holder = Holder();
  if (!holder.Instance) holder.Instance = std::make_unique<TssCommonFolder>();
  return holder.Instance.get();
}

bool IsCommonFolderInstalled() { return Holder().Instance != nullptr; }

void FreeCommonFolder() { Holder().Instance.reset(); }
