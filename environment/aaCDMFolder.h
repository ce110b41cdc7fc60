#pragma once
// The folders of the client data manager: the client-data root of a drive, the storage folder
// of one client's system and sequence number and its parts, free sequence numbers, work
// folders, and the removal, replacement and emptying of folders. The deletes are the file
// control's, with its drive check and retry dialogs.

#include <functional>

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/win/Find.h"

// The company root with its drive letter replaced by Drive's (when it has one), + "\ZelDt".
String GetClientDataRoot(const String& Drive);
// The same without "\ZelDt".
String CompanyRootOnDrive(const String& Drive);

struct TKakunouCodes {
  String JimsyoCD;
  String KanyoCD;
  String KojinCD;
  String SystemID;
  String SeqNo;
};
// The codes of a storage folder path below "ZELDT" (or the networked "RQS" layout); False when
// neither is in the path. When the first "ZELDT" is no whole folder name or does not give all
// five codes, the last folder named "ZELDT" is taken when it gives them.
bool ParseKakunouDir(const String& Path, TKakunouCodes& Codes);

// The first of "0001" to "9999" below Folder that is missing or holds no file, and whose
// folder is not set aside (SetAsideFolderName); empty when none.
String FindFreeSeqNo(const String& Folder);

// Removes a folder tree and reports success whatever remains: from Windows Vista on the folder
// is first renamed out of the way (Folder.000 to Folder.999), so that its name is free at once.
void RemoveFolder(const String& Folder);
// Removes, in place, the folders Folder.000 to Folder.999 that a removal renamed aside and did
// not finish (its process was killed).
void RemoveAsideFolders(const String& Folder);
// The first of Folder.000 to Folder.999 that is no folder; empty when all are.
String AsideFolderName(const String& Folder);
// Folder.old: where AssignData sets a storage folder aside while its copy takes the folder's
// name. Cut in between, the client's data stand there until the next check-out, AssignData or
// Rename of the folder puts them back; no scan takes it for a client, no removal of aside
// folders and no search for a free sequence number passes over it.
String SetAsideFolderName(const String& Folder);
// Puts the folder Made, made beside Dst, in Dst's place and removes the old Dst; a missing Made
// only removes Dst. False when Made could not take the place: Dst is then as it was.
bool SwapInFolder(const String& Made, const String& Dst);
// Has CopyTree copy Src to a new folder beside Dst, and only when it answers True puts that
// copy in Dst's place and removes the old folder; the answer is CopyTree's. False, touching
// nothing, when Src is missing; a failed copy leaves Dst as it was.
bool ReplaceFolder(const String& Src, const String& Dst, const std::function<bool(const String&, const String&)>& CopyTree);

// Visits every folder below Folder (each before the folders below it) and every file there and
// in Folder itself, with the folder that holds it. Unlike the folder walk (TssDirWalk), no
// name beginning with "." and no long path is passed over; links to folders are not entered.
void WalkFolderTree(const String& Folder, const std::function<void(const String& Folder)>& OnFolder,
                    const std::function<void(const String& Folder, const TSearchRec& Rec)>& OnFile);
// The company root of the drive + "\CDMTemp", where the work folders lie.
String WorkFolderBase(const String& Drive);
// A new empty folder in WorkFolderBase; ECDMError cdmWorkPrefixTooLong to cdmWorkFolderNotMade.
String MakeWorkFolder(const String& Drive, const String& Prefix);

// Whether any file lies below a folder.
class TaaCDMFileExists : public TObject {
  CLASS_INFO(TaaCDMFileExists, TObject)

 public:
  TaaCDMFileExists() = default;
  bool File_Exists() const { return FFile_Exists; }
  // False for a missing folder.
  bool OnlyFileChk(const String& DirPath);

 private:
  bool FFile_Exists = false;
};

// Deletes every file below a folder and keeps the folders.
class TaaCDMDeleteFiles : public TObject {
  CLASS_INFO(TaaCDMDeleteFiles, TObject)

 public:
  TaaCDMDeleteFiles() = default;
  bool isGoodDone() const { return FisGoodDone; }
  // The first failure stops the walk.
  bool OnlyFilesDelete(const String& DirPath);

 private:
  bool FisGoodDone = true;
};
