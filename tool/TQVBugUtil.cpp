/*
 * Looks up each yearly program's folder by a menu section name built from the year.
 */
#include "tool/TQVBugUtil.h"

#include "environment/Y40ProgramFolder.h"
#include "platform/rtl/Convert.h"

String TTQvBugUtil::GetExePath(Integer Year) { return GetWMenuAppDir(u"Y40W" + IntToStr(Year)); }

String TTQvBugUtil::GetExePathForHo(Integer Year) { return GetWMenuAppDir(u"Zu" + IntToStr(Year)); }
