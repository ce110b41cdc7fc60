#pragma once
// Copying and deleting files and folder trees, with wildcards in folder names as well as in
// the file name (C:\DATA\*\SUB\*.TXT), a renaming mask on the destination, update and
// synchronisation modes, an attribute filter and error events; and the current user's rights
// on a file. Failures never raise: they set ErrorCode (and ErrorFile), call OnError and make
// the operation return False.
//
// A link to a folder is never followed: a copy passes it over, a delete removes the link
// itself, so nothing outside the tree named is ever copied or deleted.

#include <functional>
#include <memory>

#include "foundation/ssFilePattern.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Types.h"
#include "platform/win/Find.h"

enum TssFileCopyMode { cmUpdate, cmOverwrite };
enum TssSyncMode { smAllFiles, smExistFiles, smNotExistFiles, smRestFilesDelete };
enum TssAccessAuthorityItem { auRead, auWrite, auExecute, auDelete };
using TssAccessAuthority = TSet<TssAccessAuthorityItem>;


using TssFileOpeEvent = std::function<void(const String& filename)>;

class TssFileOperation : public TComponent {
  CLASS_INFO(TssFileOperation, TComponent)

 public:
  explicit TssFileOperation(TComponent* AOwner);

  TssFileCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TssFileCopyMode Value) { FCopyMode = Value; }
  TssSyncMode SyncMode() const { return FSync; }
  void SetSyncMode(TssSyncMode Value) { FSync = Value; }
  TssFileAttributes Attribute() const { return FAttribute; }
  void SetAttribute(TssFileAttributes Value) { FAttribute = Value; }
  bool Recursive() const { return FRecursive; }
  // Adds atDirectory to Attribute (True) or removes it (False).
  void SetRecursive(bool Value);

  TNotifyEvent OnError;
  TssFileOpeEvent OnStartFile;
  TssFileOpeEvent OnEndFile;

  // 50 for a bad request, 21 for an unreadable source drive, else the system's error code.
  Cardinal ErrorCode() const { return FErrorCode; }
  const String& ErrorFile() const { return FErrorFile; }
  // Files copied or deleted (attempts) since the outermost call began.
  Integer FileCount() const { return FFileCount; }

  // Copies what sSrc names (wildcards in folders and name) to sDst (a folder, or a renaming
  // mask, wildcard folders taking the source's names).
  virtual bool CopyFile(const String& sSrc, const String& sDst);
  // Deletes what sPath names; a folder path removes the folder too. A drive or share root is
  // refused (5), as every destructive operation of the system refuses it.
  virtual bool DeleteFile(const String& sPath);

  // Gives the file the access list of its folder. Access lists do not exist here: True for
  // any name, without change; False for an empty one.
  static bool SetflNormalSD(const String& sFileName);
  // The current user's rights, from the process's real access (delete: write and pass
  // through the parent folder); all four on a volume without access lists; none for a
  // missing path.
  static TssAccessAuthority GetFileSecurity(const String& path);
  static bool IsIncludeSecurity(const String& path, TssAccessAuthority Security);

 protected:
  virtual void DoError();
  virtual bool IsDriveReadable(char16_t Drive);
  virtual bool IsDriveWritable(char16_t Drive);
  virtual bool DoBeginCopy();
  virtual bool DoBeginDelete();
  virtual bool DoEndCopy();
  virtual bool DoEndDelete();

 private:
  bool Fail(Cardinal Code);
  bool CheckDrives(const String& sSrc, const String& sDst);
  bool CopyWildcardSource(const TssSplitPath& Src, const TssSplitPath& Dst);
  bool CopyTree(const String& SF, const String& SM, const String& DF, const String& DM);
  bool CopyEntry(const TSearchRec& rec, const String& SF, const String& SM, const String& DF, const String& DM);
  bool MayReplace(const TSearchRec& rec, const String& Target) const;
  bool CopyOneFile(const String& Source, const String& Target);
  bool DeleteRest(const String& DF, const TssCopyFileList_* List);
  bool DeleteTree(const String& sPath);
  bool DeleteOneFile(const String& Path);
  bool RemoveFolder(const String& Path);

  TssFileCopyMode FCopyMode = cmUpdate;
  TssSyncMode FSync = smAllFiles;
  TssFileAttributes FAttribute{atReadOnly, atHidden, atSystem};
  bool FRecursive = false;
  Cardinal FErrorCode = 0;
  String FErrorFile;
  Integer FFileCount = 0;
  Integer FCallCount = 0;
};
