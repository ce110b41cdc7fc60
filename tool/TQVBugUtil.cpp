#include "tool/TQVBugUtil.h"

#include <memory>

#include "BUILD/COMMON/Y40Common.h"
#include "environment/Y40SuiteFolder.h"
#include "platform/rtl/Convert.h"

namespace {

constexpr char16_t WMenuFileName[] = u"WMenu.ini";
constexpr Integer WMenuRetryCount = 30;
constexpr Integer WMenuWaitingTime = 200;

}  // namespace

String TTQvBugUtil::GetExePath(Integer Year) { return ReadWMenuAppDir(u"Y40W" + IntToStr(Year)); }

String TTQvBugUtil::GetExePathForHo(Integer Year) { return ReadWMenuAppDir(u"Zu" + IntToStr(Year)); }

String TTQvBugUtil::ReadWMenuAppDir(const String& Section) {
  std::unique_ptr<TssIniFile> ini =
      OpenLockedIni(WMenuFileName, GetSharedFolderPath(), WMenuRetryCount, WMenuWaitingTime);
  String appDir;
  try {
    appDir = ReadIniString(*ini, Section, u"AppDir");
  } catch (...) {
    CloseLockedIni(std::move(ini));
    throw;
  }
  CloseLockedIni(std::move(ini));
  return appDir;
}
