#pragma once
// The program folder and the installed version of a statutory year's program, by the host
// system the running program belongs to: the suite's "Y40W" + year, the statutory system's
// "Zu" + year (both from the program menu "WMenu.ini"), or the server edition's "MDR5100W",
// the same for every year.

#include "foundation/aaAppIf.h"
#include "platform/rtl/Types.h"

// Key "AppDir" of the section ProgramID of the suite's "WMenu.ini"; "" when missing.
String GetWMenuAppDir(const String& ProgramID);
// The year's program folder; "" when the program menu does not know the program.
String GetProgramFolder(Integer Year);
// The folder of the host system's registered command line, without its trailing "\".
String GetHostExeDir();

// The display form of the installed version ("2016年01月版" + release; "    年  月版" when not
// valid). Should that text be empty, the own-version file "_version.zel" of the program folder
// is read instead; the current folder is restored afterwards.
String GetInstalledVersion(Integer Year);
// The same through AppInfo, whose program id is set here.
String GetInstalledVersion(Integer Year, TaaAppInfo& AppInfo);
// The compact form: "201601" + release, six blanks when not valid.
String GetInstalledVersionCode(Integer Year);
