#pragma once
// The client data manager's exception: a code with its text, and the system's last error at
// the moment it was made, in the message "text(code,last error)". The texts of the codes are
// one table.

#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"

class ECDMError : public Exception {
 public:
  // Takes the system's last error first.
  ECDMError(Integer Code, const String& Text);
  // The text of the table.
  explicit ECDMError(Integer Code);

  Integer ErrorCode;
  Cardinal ValueOfGetLastError;
};

// The text of one of the manager's codes; empty for a code of the archiver or the system.
String CDMErrorText(Integer Code);

// The codes of the manager, by operation. The code checks of an operation are its base + 1
// (drive) to + 6 (sequence number); CheckOut and DllProcEnter use cdmCheckOutCodes, CheckIn and
// DllProcExit cdmCheckInCodes.
inline constexpr Integer cdmCheckOutCodes = 1000;
inline constexpr Integer cdmCheckOutNoOrg = 1011;
// Org's marker without Trn's: a check-in was replacing Org and did not finish, and its working
// data are gone; Org is not unpacked.
inline constexpr Integer cdmOrgUnfinished = 1012;
inline constexpr Integer cdmLockedElsewhere = 1200;
inline constexpr Integer cdmTrnMarkerNotDeleted = 1201;
inline constexpr Integer cdmNothingUnpacked = 1206;
inline constexpr Integer cdmCheckOutCopyFailed = 1207;
// The archiver cannot open an archive of Org at all (it answers -1).
inline constexpr Integer cdmArchiveNotOpened = 1208;
// Any failure of a check-out that has no code of its own (the original error in the text).
inline constexpr Integer cdmCheckOutFailed = 1900;
inline constexpr Integer cdmCheckInCodes = 2000;
inline constexpr Integer cdmNotCheckedOut = 2000;
inline constexpr Integer cdmNoDataDir = 2010;
inline constexpr Integer cdmNoOrg = 2011;
// A name in Trn that an archive cannot hold as it is (no code-page-932 form, or a character
// that no Windows file name has).
inline constexpr Integer cdmUnstorableName = 2012;
// Trn holds no data file at all while Org holds stored data.
inline constexpr Integer cdmNoDataToStore = 2013;
// A database file of Trn that a cut left so that no engine opens it, while Org holds stored data.
inline constexpr Integer cdmBrokenDatabase = 2014;
inline constexpr Integer cdmPackFolderNotMade = 2020;
// The top archive could not be opened to drop the check-out marker from it.
inline constexpr Integer cdmMarkerNotDropped = 2021;
inline constexpr Integer cdmTrnNotRemoved = 2031;
inline constexpr Integer cdmUnlockFailed = 2033;
inline constexpr Integer cdmSubFolderCopyFailed = 2034;
inline constexpr Integer cdmOrgNotCleared = 2035;
inline constexpr Integer cdmOrgCopyFailed = 2036;
inline constexpr Integer cdmTopFilesCopyFailed = 2037;
// Any failure of a check-in that has no code of its own (the original error in the text).
inline constexpr Integer cdmCheckInFailed = 2900;
inline constexpr Integer cdmAppendCodes = 3000;
inline constexpr Integer cdmAppendFailed = 3101;
inline constexpr Integer cdmOrgNotCreated = 3201;
inline constexpr Integer cdmTrnNotCreated = 3202;
inline constexpr Integer cdmAssignSourceCodes = 4001;
inline constexpr Integer cdmAssignTargetCodes = 4002;
inline constexpr Integer cdmAssignSourceLocked = 4003;
inline constexpr Integer cdmAssignTargetLocked = 4004;
inline constexpr Integer cdmAssignSourceNotLocked = 4005;
inline constexpr Integer cdmAssignTargetNotLocked = 4006;
inline constexpr Integer cdmAssignCopyFailed = 4007;
inline constexpr Integer cdmAssignTargetNotRemoved = 4009;
inline constexpr Integer cdmDeleteCodes = 5000;
inline constexpr Integer cdmDeleteNoFolder = 5007;
inline constexpr Integer cdmDeleteWrkInNotDeleted = 5009;
inline constexpr Integer cdmDeleteLocked = 5100;
inline constexpr Integer cdmDeleteNotLocked = 5101;
inline constexpr Integer cdmDeleteUnlockFailed = 5102;
inline constexpr Integer cdmRenameCodes = 6000;
inline constexpr Integer cdmRenameNoFolder = 6007;
inline constexpr Integer cdmRenameNoSequence = 6008;
inline constexpr Integer cdmRenameNotLocked = 6009;
inline constexpr Integer cdmRenameCopyFailed = 6010;
inline constexpr Integer cdmRenameUnlockFailed = 6011;
inline constexpr Integer cdmRenameLocked = 6100;
// The failing steps of MakeWorkFolder: a prefix longer than three characters, CDMTemp not made,
// no unique name, its temporary file not deleted, the folder not made (also a new work folder
// whose guard cannot be taken).
inline constexpr Integer cdmWorkPrefixTooLong = 7000;
inline constexpr Integer cdmWorkBaseNotMade = 7001;
inline constexpr Integer cdmWorkNameNotTaken = 7002;
inline constexpr Integer cdmWorkNameNotFreed = 7003;
inline constexpr Integer cdmWorkFolderNotMade = 7004;
inline constexpr Integer cdmIniError = 9000;
inline constexpr Integer cdmInDllProc = 9999;
