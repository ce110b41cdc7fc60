/*
 * Turns a year into a program id by the host kind, then finds that program's folder and version.
 * The version is asked by program id first; only an empty answer leads to the program folder,
 * which is made current for the reading. The compact code is cut from the same display text by
 * position, so a change of that text's form breaks the cutting.
 */
#include "environment/Y40ProgramFolder.h"

#include "BUILD/COMMON/Y40Common.h"
#include "environment/Y40SuiteFolder.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileUtils.h"

namespace {

constexpr char16_t kSuiteProgramPrefix[] = u"Y40W";
constexpr char16_t kStatutoryProgramPrefix[] = u"Zu";
constexpr char16_t kServerEditionProgramID[] = u"MDR5100W";

// The year's program id for the running host kind.
String ProgramIDOfYear(Integer Year) {
  switch (GetHostSystemKind()) {
    case 1:
      return kServerEditionProgramID;
    case 2:
      return kStatutoryProgramPrefix + IntToStr(Year);
    default:
      return kSuiteProgramPrefix + IntToStr(Year);
  }
}

// Puts the current folder back when the version file has been read.
class TCurrentFolderRestore {
 public:
  TCurrentFolderRestore() : FFolder(GetCurrentDir()) {}
  ~TCurrentFolderRestore() { SetCurrentDir(FFolder); }
  TCurrentFolderRestore(const TCurrentFolderRestore&) = delete;
  TCurrentFolderRestore& operator=(const TCurrentFolderRestore&) = delete;

 private:
  String FFolder;
};

// The version of the own-version file in the year's program folder; "" when that folder
// cannot be made current.
String OwnVersionOfProgramFolder(Integer Year, TaaAppInfo& AppInfo) {
  // Built before the folder changes, so that its destructor puts the old one back on both returns
  // and on an exception.
  const TCurrentFolderRestore restore;
  if (!SetCurrentDir(GetProgramFolder(Year))) return String();
  return AppInfo.MyVersion().VersionString();
}

}  // namespace

String GetWMenuAppDir(const String& ProgramID) {
  std::unique_ptr<TssIniFile> ini = OpenLockedIni(u"WMenu.ini", GetSharedFolderPath(), 30, 200);
  const String folder = ReadIniString(*ini, ProgramID, u"AppDir");
  CloseLockedIni(std::move(ini));
  return folder;
}

String GetProgramFolder(Integer Year) {
  // Kind 1 has one folder for every year, so the program menu is not asked.
  if (GetHostSystemKind() == 1) return GetHostExeDir();
  return GetWMenuAppDir(ProgramIDOfYear(Year));
}

String GetHostExeDir() {
  String folder = GetHostExeFolder();
  // The test is needed because pop_back on an empty string is undefined.
  if (!folder.empty()) folder.pop_back();
  return folder;
}

String GetInstalledVersion(Integer Year) {
  TaaAppInfo info(nullptr);
  return GetInstalledVersion(Year, info);
}

String GetInstalledVersion(Integer Year, TaaAppInfo& AppInfo) {
  AppInfo.SetProgramID(ProgramIDOfYear(Year));
  const String version = AppInfo.Version().VersionString();
  if (!version.empty()) return version;
  return OwnVersionOfProgramFolder(Year, AppInfo);
}

String GetInstalledVersionCode(Integer Year) {
  String code = GetInstalledVersion(Year);
  // Positions count from 1: "2016年01月版" loses 年 at 5 and becomes "201601月版", then loses 月版 at 7
  // and 8, leaving "201601" and whatever release text follows.
  Delete(code, 5, 1);
  Delete(code, 7, 2);
  return code;
}
