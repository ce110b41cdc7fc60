/*
 * Copies and deletes files and folder trees whose paths may hold wildcards in folder names as well
 * as in the last part. CopyFile and DeleteFile resolve one wildcard folder at a time by calling
 * themselves with a matched name put in, until the folder is plain and CopyTree or DeleteTree
 * walks it. FCallCount holds the depth of these calls, so that the file count and the begin and
 * end hooks belong to the outermost one. Errors go through Fail, which stores the code and raises
 * OnError; a false result then ends the walk at every level.
 */
#include "foundation/ssFileOpe.h"

#include <vector>

#include "foundation/ssDrive.h"
#include "foundation/ssFilePattern.h"
#include "platform/rtl/MessagePump.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/TypInfo.h"
#include "platform/win/EffectiveAccess.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/FileOperations.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/Volume.h"
#include "platform/win/WinError.h"
#include "platform/win/WinPath.h"

namespace {

constexpr Cardinal kBadRequest = 50;
constexpr Cardinal kDriveNotReady = 21;

const TPublishedProperties<TssFileOperation> fileOperationProperties(
    {EnumProperty<TssFileOperation>(u"CopyMode", u"TssFileCopyMode", {u"cmUpdate", u"cmOverwrite"},
                                    &TssFileOperation::CopyMode, &TssFileOperation::SetCopyMode),
     EnumProperty<TssFileOperation>(u"SyncMode", u"TssSyncMode",
                                    {u"smAllFiles", u"smExistFiles", u"smNotExistFiles", u"smRestFilesDelete"},
                                    &TssFileOperation::SyncMode, &TssFileOperation::SetSyncMode),
     SetProperty<TssFileOperation, TssFileAttribute>(u"Attribute", u"TssFileAttributes", &TssFileOperation::Attribute,
                                                     &TssFileOperation::SetAttribute, atDirectory),
     BoolProperty<TssFileOperation>(u"Recursive", &TssFileOperation::Recursive, &TssFileOperation::SetRecursive),
     EventProperty(u"OnError", u"TNotifyEvent"), EventProperty(u"OnStartFile", u"TssFileOpeEvent"),
     EventProperty(u"OnEndFile", u"TssFileOpeEvent")});

// "C:\" or "\\server\share\" itself.
bool IsRootFolder(const String& folder) {
  // Both sides get a trailing delimiter before they are compared, so "C:\" equals its own drive
  // part, while "C:\a\" does not equal "C:\".
  const String full = IncludeTrailingPathDelimiter(ExpandFileName(folder));
  return SameFileName(full, IncludeTrailingPathDelimiter(ExtractFileDrive(full)));
}

using TSearch = TssFileSearch;

}  // namespace

TssFileOperation::TssFileOperation(TComponent* AOwner) : TComponent(AOwner) {}

void TssFileOperation::SetRecursive(bool Value) {
  // The tree walks take their search attributes from FAttribute, so atDirectory must follow this
  // flag for subfolders to be found.
  FRecursive = Value;
  if (Value) {
    FAttribute.Include(atDirectory);
  } else {
    FAttribute.Exclude(atDirectory);
  }
}

void TssFileOperation::DoError() {
  if (OnError) OnError(this);
}

bool TssFileOperation::IsDriveReadable(char16_t Drive) {
  TssDrive drive(nullptr);
  drive.SetDriveLetter(Drive);
  drive.SetWriteCheck(false);
  return drive.IsReady();
}

bool TssFileOperation::IsDriveWritable(char16_t Drive) {
  TssDrive drive(nullptr);
  drive.SetDriveLetter(Drive);
  drive.SetWriteCheck(true);
  return drive.IsReady();
}

// CopyFile and DeleteFile call these hooks at the outermost level and go on whatever they return.
bool TssFileOperation::DoBeginCopy() { return true; }
bool TssFileOperation::DoBeginDelete() { return true; }
bool TssFileOperation::DoEndCopy() { return true; }
bool TssFileOperation::DoEndDelete() { return true; }

// The result is false so that a caller can report and leave in one statement. The code is stored
// before OnError runs, so the handler can read it.
bool TssFileOperation::Fail(Cardinal Code) {
  FErrorCode = Code;
  DoError();
  return false;
}

bool TssFileOperation::CheckDrives(const String& sSrc, const String& sDst) {
  // A path without a drive letter skips its check here, and its errors show up in the file
  // operations themselves.
  if (HasDriveLetter(sSrc) && !IsDriveReadable(sSrc[0])) return Fail(kDriveNotReady);
  if (HasDriveLetter(sDst) && !IsDriveWritable(sDst[0])) return Fail(GetLastError());
  return true;
}

bool TssFileOperation::CopyFile(const String& sSrc, const String& sDst) {
  FErrorCode = 0;
  FErrorFile.clear();
  // A source that names a folder needs a destination that names one too; a single file name could
  // not take several files.
  if (sSrc.empty() || sDst.empty() || (NamesFolder(sSrc) && !NamesFolder(sDst))) return Fail(kBadRequest);
  if (!CheckDrives(sSrc, sDst)) return false;
  // The refusals above return before the count is raised, so it stays balanced; from here on the
  // scope guard lowers it on each way out.
  if (++FCallCount == 1) {
    FFileCount = 0;
    DoBeginCopy();
  }
  const auto leave = ScopeExit([this] {
    if (--FCallCount == 0) DoEndCopy();
  });
  const TssSplitPath src(sSrc);
  const TssSplitPath dst(sDst);
  const bool sourceWild = WildcardLevels(src.Folder) > 0;
  const bool targetWild = WildcardLevels(dst.Folder) > 0;
  if (sourceWild) return CopyWildcardSource(src, dst);
  if (!targetWild) return CopyTree(src.Folder, src.Mask, dst.Folder, dst.Mask);
  // Each wildcard folder of the destination takes the source folder's name at the same
  // distance from the end, the last first.
  const std::vector<String> sourceParts = FolderComponents(src.Folder);
  std::vector<String> targetParts = FolderComponents(dst.Folder);
  for (std::size_t back = 0; back < targetParts.size(); ++back) {
    String& part = targetParts[targetParts.size() - 1 - back];
    if (!HasWildcards(part)) continue;
    // With three source parts, back 0, 1 and 2 pick the indexes 2, 1 and 0; from back 3 on, where
    // the source has no folder left, index 1 is used, or an empty name when the source has fewer
    // than two parts.
    const std::size_t from = back < sourceParts.size() ? sourceParts.size() - 1 - back : 1;
    part = ApplyMask(from < sourceParts.size() ? sourceParts[from] : String(), part);
  }
  std::erase_if(targetParts, [](const String& part) { return part.empty(); });
  // The rebuilt destination passes through CopyFile again, one level deeper, so the checks are
  // repeated but the file count goes on.
  return CopyFile(sSrc, JoinComponents(targetParts) + dst.Name);
}

bool TssFileOperation::CopyWildcardSource(const TssSplitPath& Src, const TssSplitPath& Dst) {
  const TWildcardSplit source = SplitAtFirstWildcardFolder(Src.Folder);
  // The matched name goes into the destination only when that has at least as many wildcard
  // folders as the source. For "C:\*\*\" to "D:\*\" the first level compares 1 with 2 and leaves
  // the destination alone; the next compares 1 with 1 and fills it, so the inner folder's name is
  // the one used.
  const bool followTarget = WildcardLevels(Dst.Folder) >= WildcardLevels(Src.Folder);
  const TWildcardSplit target = SplitAtFirstWildcardFolder(Dst.Folder);
  // faDirectory is added because folders must be found here even when the operation is not
  // recursive.
  for (TSearch search(source.Head + source.Wildcard, SearchAttributeOf(FAttribute) | faDirectory); search.Found(); search.Next()) {
    const TSearchRec& rec = search.Rec();
    if (!IsFolderEntry(rec) || IsFolderLinkEntry(rec) || IsDotsName(rec.Name)) continue;
    const String newSource = source.Head + rec.Name + source.Tail + Src.Mask;
    const String newTarget = followTarget ? target.Head + ApplyMask(rec.Name, target.Wildcard) + target.Tail + Dst.Mask
                                          : Dst.Folder + Dst.Name;
    if (!CopyFile(newSource, newTarget)) return false;
  }
  return true;
}

bool TssFileOperation::CopyTree(const String& SF, const String& SM, const String& DF, const String& DM) {
  std::unique_ptr<TssCopyFileList_> copied;
  // The names to keep are gathered before this folder is copied, so a refusal leaves its files as
  // they were.
  if (FSync == smRestFilesDelete && !CollectTargetNames(SF, SM, DM, FAttribute, copied)) return Fail(kBadRequest);
  if (FSync == smExistFiles && !DirectoryExists(DF)) return true;
  // Files and subfolders are searched by the same mask, so a subfolder is entered only when its
  // own name fits.
  TSearch search(SF + SM, SearchAttributeOf(FAttribute));
  if (search.Found() && DF != u"\\\\") ForceDirectories(ExcludeTrailingPathDelimiter(DF));
  for (; search.Found(); search.Next()) {
    if (!CopyEntry(search.Rec(), SF, SM, DF, DM)) return false;
  }
  // Reached only when each entry was copied or rightly skipped; after a failed copy this folder's
  // surplus files are not deleted.
  return FSync != smRestFilesDelete || DeleteRest(DF, copied.get());
}

bool TssFileOperation::CopyEntry(const TSearchRec& rec, const String& SF, const String& SM, const String& DF,
                                 const String& DM) {
  // An entry that is filtered out counts as success, so the walk goes on with the next one.
  if (!PassesReadOnly(rec, FAttribute)) return true;
  const String target = DF + ApplyMask(rec.Name, DM);
  if (IsFolderEntry(rec)) {
    // A mask without wildcards means one named file, so a folder of that name is not entered.
    // Links are left out as well, which keeps the walk inside the source tree.
    if (!HasWildcards(SM) || IsDotsName(rec.Name) || IsFolderLinkEntry(rec)) return true;
    if (FSync == smExistFiles && !DirectoryExists(target)) return true;
    ForceDirectories(target);
    SetFileAttributes(target, static_cast<Cardinal>(rec.Attr));
    return CopyTree(SF + rec.Name + u"\\", SM, target + u"\\", DM);
  }
  bool copy = false;
  switch (FSync) {
    case smExistFiles:
      copy = FileExists(target) && MayReplace(rec, target);
      break;
    case smNotExistFiles:
      copy = !FileExists(target);
      break;
    default:
      copy = MayReplace(rec, target);
  }
  if (!copy) return true;
  // Windows refuses to overwrite a read-only or hidden file, so the target's attributes are
  // cleared first.
  if (FileExists(target)) SetFileAttributes(target, FILE_ATTRIBUTE_NORMAL);
  return CopyOneFile(SF + rec.Name, target);
}

// Last-write times compared as packed DOS date-times (two-second steps).
bool TssFileOperation::MayReplace(const TSearchRec& rec, const String& Target) const {
  if (FCopyMode == cmOverwrite || !FileExists(Target)) return true;
  // The packed form keeps the years since 1980 in its top seven bits, so from 2044 on (64 shifted
  // by 25) the sign bit is set; comparing as unsigned keeps later dates greater. Equal times do
  // not replace, and 10:00:00 and 10:00:01 count as equal.
  return static_cast<Cardinal>(FileAge(Target)) < static_cast<Cardinal>(rec.Time);
}

bool TssFileOperation::CopyOneFile(const String& Source, const String& Target) {
  // Pending messages are handled before each file, so other handlers of the program can run in the
  // middle of an operation.
  ProcessMessages();
  if (OnStartFile) OnStartFile(Source);
  const bool copied = ::CopyFile(Source, Target, false);
  // Failed attempts are counted too. OnEndFile, by contrast, is called only after a successful
  // copy.
  ++FFileCount;
  if (!copied) {
    FErrorFile = Source;
    return Fail(GetLastError());
  }
  if (OnEndFile) OnEndFile(Source);
  return true;
}

bool TssFileOperation::DeleteRest(const String& DF, const TssCopyFileList_* List) {
  // This runs inside a CopyFile, so FCallCount is already above zero and a DeleteFile called from
  // here neither resets the file count nor runs the delete hooks.
  return DeleteRestOfFolder(DF, List, FRecursive, FAttribute, FFileCount,
                            [this](const String& Path) { return DeleteFile(Path); });
}

bool TssFileOperation::DeleteFile(const String& sPath) {
  FErrorCode = 0;
  FErrorFile.clear();
  if (sPath.empty()) return Fail(kBadRequest);
  if (HasDriveLetter(sPath) && !IsDriveWritable(sPath[0])) return Fail(GetLastError());
  if (++FCallCount == 1) {
    FFileCount = 0;
    DoBeginDelete();
  }
  const auto leave = ScopeExit([this] {
    if (--FCallCount == 0) DoEndDelete();
  });
  const TssSplitPath path(sPath);
  if (WildcardLevels(path.Folder) == 0) return DeleteTree(sPath);
  const TWildcardSplit split = SplitAtFirstWildcardFolder(path.Folder);
  // An empty mask keeps the trailing delimiter at the end, so the inner call still sees a folder
  // and removes it as well; with a mask such as "*.tmp" only the matching entries inside go.
  const String mask = NamesFolder(sPath) ? String() : path.Mask;
  for (TSearch search(split.Head + split.Wildcard, SearchAttributeOf(FAttribute) | faDirectory); search.Found(); search.Next()) {
    const TSearchRec& rec = search.Rec();
    if (!IsFolderEntry(rec) || IsFolderLinkEntry(rec) || IsDotsName(rec.Name)) continue;
    if (!DeleteFile(split.Head + rec.Name + split.Tail + mask)) return false;
  }
  return true;
}

bool TssFileOperation::DeleteTree(const String& sPath) {
  const TssSplitPath path(sPath);
  const bool namesFolder = NamesFolder(sPath);
  const String folder = ExcludeTrailingPathDelimiter(path.Folder);
  // A whole drive or share is never emptied; files of a root by a mask still may be.
  if (namesFolder && IsRootFolder(path.Folder)) return Fail(ERROR_ACCESS_DENIED);
  // A folder that is a link goes as the link; what it points to is not touched.
  const Cardinal attributes = namesFolder ? GetFileAttributes(folder) : INVALID_FILE_ATTRIBUTES;
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing folder would
  // pass for a link.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    return RemoveFolder(folder);
  }
  for (TSearch search(path.Folder + path.Mask, SearchAttributeOf(FAttribute)); search.Found(); search.Next()) {
    const TSearchRec& rec = search.Rec();
    // A skipped entry stays on disk, and when the folder itself was to go, its removal below then
    // fails because it is not empty.
    if (!PassesReadOnly(rec, FAttribute)) continue;
    const String entry = path.Folder + rec.Name;
    if (!IsFolderEntry(rec)) {
      if (!DeleteOneFile(entry)) return false;
      continue;
    }
    if (!HasWildcards(path.Mask) || IsDotsName(rec.Name)) continue;
    // The contents go first, since RemoveDirectory takes only empty folders. A link is not
    // entered; RemoveFolder takes away the link itself.
    if (!IsFolderLinkEntry(rec) && !DeleteFile(entry + u"\\" + path.Mask)) return false;
    if (!RemoveFolder(entry)) return false;
  }
  return !namesFolder || RemoveFolder(folder);
}

bool TssFileOperation::DeleteOneFile(const String& Path) {
  ProcessMessages();
  if (OnStartFile) OnStartFile(Path);
  // Windows does not delete a read-only file, so the attributes are cleared first.
  SetFileAttributes(Path, FILE_ATTRIBUTE_NORMAL);
  const bool deleted = ::DeleteFile(Path);
  ++FFileCount;
  if (!deleted) {
    // The first failing file is kept. The result of Fail is not returned at once, so OnEndFile is
    // called after a failure too.
    if (FErrorFile.empty()) FErrorFile = Path;
    Fail(GetLastError());
  }
  if (OnEndFile) OnEndFile(Path);
  return deleted;
}

bool TssFileOperation::RemoveFolder(const String& Path) {
  const Cardinal attributes = GetFileAttributes(Path);
  // RemoveDirectory refuses a read-only folder, so that bit is cleared first. For a missing path
  // the attribute call already fails and its error is reported.
  if (!SetFileAttributes(Path, (attributes & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_DIRECTORY) ||
      !RemoveDirectory(Path)) {
    return Fail(GetLastError());
  }
  return true;
}

bool TssFileOperation::SetflNormalSD(const String& sFileName) { return !sFileName.empty(); }

TssAccessAuthority TssFileOperation::GetFileSecurity(const String& path) {
  TEffectiveAccess own;
  if (!GetEffectiveAccess(path, own)) return {};
  const String root = IncludeTrailingPathDelimiter(ExtractFileDrive(ExpandFileName(path)));
  TVolumeInformation volume;
  // A volume without persistent access lists, such as FAT, cannot restrict anyone, so all four
  // rights are given.
  if (GetVolumeInformation(root, volume) && (volume.FileSystemFlags & FILE_PERSISTENT_ACLS) == 0) {
    return {auRead, auWrite, auExecute, auDelete};
  }
  TEffectiveAccess parent;
  GetEffectiveAccess(ExtractFileDir(ExcludeTrailingPathDelimiter(ExpandFileName(path))), parent);
  TssAccessAuthority rights;
  const bool folder = DirectoryExists(path);
  if (own.Read) rights.Include(auRead);
  if (own.Write) rights.Include(auWrite);
  if (own.Execute && !folder) rights.Include(auExecute);
  // The right to delete is derived from the parent folder, which must allow both writing and
  // execution; the file's own rights play no part in it.
  if (parent.Write && parent.Execute) rights.Include(auDelete);
  return rights;
}

bool TssFileOperation::IsIncludeSecurity(const String& path, TssAccessAuthority Security) {
  // The intersection equals the request only when each right asked for is held: asking for auRead
  // and auDelete where auRead and auWrite are held leaves auRead alone, so the answer is false. An
  // empty request gives true.
  return (GetFileSecurity(path) * Security) == Security;
}
