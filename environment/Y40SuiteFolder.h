#pragma once
// The suite's folders and files that the statutory system shares: the shared, data and
// company-root folders, the sibling office system's folder, a client's data folder on a
// drive, and the two flags of the sibling service mode's start file. Folders come from the
// process-wide CommonFolder; "Path" names end with "\".

#include "platform/rtl/Types.h"

String GetSharedFolderPath();
String GetDataFolderPath();
// GetDataFolderPath without its "\".
String GetCommonDataFolder();
// The company-root folder + "\UVR".
String GetUvrFolder();
String GetUvrFolderPath();

// Root\<office, at least 5 digits><client, at least 3 digits><Suffix>, where Root is the
// company-root folder moved to Drive's letter (when it has one) + "\ZelDt".
String BuildClientDataPath(const String& Drive, Integer OfficeCode, Integer ClientCode, const String& Suffix);
// S without one pair of surrounding double quotes; a lone double quote gives "".
String StripQuotes(const String& S);

// "RQSSTART" in the data folder.
String GetRqsStartPath();
// A value of the start file, read under its lock; "" when missing.
String ReadRqsStartIni(const String& Section, const String& Ident);
// Key "RQSFLG" (LANFLG) of section "RQSSTART" is "1"; never in the statutory system, which
// has no service mode.
bool IsRqsStart();
bool IsLanStart();

// The messages of a data backup's drive checks and the drive-root template, held by this unit
// from its initialization to its finalization (empty outside it). No routine of the system
// shows them; they stay for the suite's programs that share the unit.
enum class TBackupDriveCheck {
  NormalEnd,
  EnvironmentError,
  DriveMissing,
  DriveNotReady,
  DriveNotFormatted,
  WriteProtected,
  NoWritePermission,
  NoFreeSpace,
  DriveInaccessible,
  FolderNotCreated,
  NoBackupData,
  WrongEnvironment,
};
constexpr int BackupDriveCheckCount = static_cast<int>(TBackupDriveCheck::WrongEnvironment) + 1;
const String& BackupDriveCheckMessage(TBackupDriveCheck Check);
// The root of a drive from its letter: Format(BackupDriveRootTemplate(), Letter).
const String& BackupDriveRootTemplate();

void Y40SuiteFolderInitialization();
void Y40SuiteFolderFinalization();
