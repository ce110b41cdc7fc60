/*
 * Copies, moves and deletes files and folder trees by Windows path, with wildcards allowed in
 * folder levels as well as in the last component. Each operation first passes BeginOperation,
 * which clears the last result and checks the arguments, then runs its worker inside RunOperation,
 * which owns the progress window. Workers return false at the first failure, after the error code
 * and file are stored and OnError has fired. Recycle-delete is built from a move into a trash
 * folder plus deletes. The drive checks probe a drive by entering it and writing to it, and
 * DrvCheck asks the user to retry or cancel.
 */
#include "environment/ssFCtrl.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "environment/ssFCtrlForm.h"
#include "foundation/ssComFolder.h"
#include "foundation/ssDrive.h"
#include "foundation/ssOSVer.h"
#include "foundation/ssSysInf.h"
#include "foundation/ssTrash.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/MessagePump.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/Prefix.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinPath.h"
#include "screen/ssMsgDlg.h"

namespace {

constexpr Cardinal kRefused = 50;
constexpr Cardinal kProtectedRoot = ERROR_ACCESS_DENIED;
constexpr Cardinal kProtectedFolder = ERROR_WRITE_PROTECT;
constexpr Integer kDialogCancel = 2;
constexpr Integer kDialogRetry = 4;
// Limits how many random names one probe loop tries before it gives up.
constexpr Integer kProbeDraws = 100;
// Dated recycle folders stay for this many days. One dated exactly ten days back is still kept,
// because the comparison is strict.
constexpr Integer kRecycleKeepDays = 10;

// Used by recycle-delete so that read-only, hidden and system entries and subfolders are all taken
// along.
const TssFileType kAllKinds{atReadOnly, atHidden, atSystem, atDirectory};

// Only a final "\" makes a path a folder: the last component of any other path is a file name
// or a mask, whatever lies on the disk under that name.
constexpr TssFolderRule kPathRule = TssFolderRule::frNamePart;

// OnError is listed by name and type only; the other properties carry their getter and setter.
const TPublishedProperties<TssFileControl> fileControlProperties(
    {EnumProperty<TssFileControl>(u"CopyMode", u"TssCopyMode", {u"cmUpdate", u"cmOverwrite"}, &TssFileControl::CopyMode,
                                  &TssFileControl::SetCopyMode),
     EnumProperty<TssFileControl>(u"CopyFiles", u"TssCopyFiles",
                                  {u"cfAllFiles", u"cfExistFiles", u"cfNotExistFiles", u"cfRestFilesDelete"},
                                  &TssFileControl::CopyFiles, &TssFileControl::SetCopyFiles),
     SetProperty<TssFileControl, TssFileAttr>(u"Attribute", u"TssFileType", &TssFileControl::Attribute,
                                              &TssFileControl::SetAttribute, atDirectory),
     BoolProperty<TssFileControl>(u"EnabledDialog", &TssFileControl::EnabledDialog, &TssFileControl::SetEnabledDialog),
     ObjectProperty<TssFileControl, TssFCDialog>(u"Dialog", u"TssFCDialog", &TssFileControl::Dialog,
                                                 &TssFileControl::SetDialog),
     EventProperty(u"OnError", u"TNotifyEvent")});

// The text climbs above its drive's or share's root with "..".
bool ClimbsOutOfRoot(const String& path) {
  // Counts the depth below the root. "C:\a\..\b\" goes 1, 0, 1 and passes; "C:\a\..\..\b\" goes 1,
  // 0, -1 and is reported. It is the running depth that matters, so a path that climbs out and
  // comes back in is reported too.
  TPathParts parts;
  String text = path;
  const TPathKind kind = WindowsPathKind(path);
  // A relative path has no root of its own to count from, so it is first completed to a full path.
  if (kind != TPathKind::pkDriveAbsolute && kind != TPathKind::pkUnc) text = FullPathName(path);
  Integer depth = 0;
  const std::vector<String> components = FolderComponents(text);
  // A UNC path splits into two empty parts, the server and the share before its first folder; a
  // drive path has just the drive in front.
  const std::size_t first = kind == TPathKind::pkUnc ? 4 : 1;
  for (std::size_t i = first; i < components.size(); ++i) {
    if (components[i] == u"..") {
      if (--depth < 0) return true;
    } else if (!components[i].empty() && components[i] != u".") {
      ++depth;
    }
  }
  return false;
}

// The part of the path before its first wildcard level, as far as it exists, resolved on
// Linux, lies inside a drive or share of the machine.
bool ResolvesInsideDrives(const String& path) {
  String folder = FolderPartOf(path);
  if (WildcardLevels(folder) > 0) folder = SplitAtFirstWildcardFolder(folder).Head;
  // A bare file name lies in the current folder, so that folder is the one checked.
  if (folder.empty()) folder = ExpandFileName(u".") + u"\\";
  const TMappedPath mapped = MapWindowsPath(folder);
  // A missing folder is accepted because a destination may still have to be created. Other mapping
  // errors refuse the path.
  if (mapped.Error != 0 && mapped.Error != ERROR_PATH_NOT_FOUND) return false;
  if (mapped.Path.empty()) return false;
  std::error_code error;
  const std::filesystem::path resolved = ResolvedLinuxPath(mapped.Path, error);
  // The path is resolved before it is mapped back, so a link that leads out of the mapped drives
  // is judged by where it ends, not by where it starts.
  return !error && LinuxToWindowsPath(resolved).has_value();
}

bool IsSafePath(const String& path) { return !ClimbsOutOfRoot(path) && ResolvesInsideDrives(path); }

char16_t UpperLetter(char16_t drive) { return UpperCase(String(1, drive))[0]; }

String DriveRootOf(char16_t drive) { return String(1, drive) + u":\\"; }

// Creates a new probe file and deletes it again: 0, the error of the create, or
// ERROR_FILE_EXISTS when every name drawn was taken. A name that exists is never touched: the
// file is created exclusively.
Cardinal FileProbe(const String& folder, const std::function<String()>& nextName) {
  // nextName supplies only the name; folder must already end in "\".
  for (Integer draw = 0; draw < kProbeDraws; ++draw) {
    const String name = folder + nextName();
    if (FileExists(name) || DirectoryExists(name)) continue;
    std::unique_ptr<TWinFile> file = CreateFile(name, GENERIC_WRITE, 0, CREATE_NEW);
    if (!file) {
      const Cardinal error = GetLastError();
      // Another process can create the same name between the test above and the create. That is a
      // collision, not a drive error, so a new name is drawn.
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
      return error;
    }
    // The file is opened without sharing, so it has to be closed before it can be deleted.
    file->Close();
    file.reset();
    DeleteFile(name);
    return 0;
  }
  return ERROR_FILE_EXISTS;
}

// A folder equal to the suite's folder + "\*.*", the drive letters disregarded.
bool IsSuiteFolderTarget(const String& target, const String& folder) {
  // An unset folder would otherwise turn into the bare pattern "\*.*".
  if (folder.empty()) return false;
  const String own = folder + u"\\*.*";
  // Dropping the first character ignores the drive: with the folder "D:\Suite", the target
  // "C:\Suite\*.*" matches as well. Subfolders and narrower masks do not match.
  return own.size() == target.size() && SameFileName(own.substr(1), target.substr(1));
}

bool StartsWithFolder(const String& text, const String& folder) {
  // The text must be longer than the folder, so the folder alone does not count as lying inside
  // itself.
  return text.size() > folder.size() && SameFileName(text.substr(0, folder.size()), folder);
}

bool EndsWithAllMask(const String& text) {
  return text.size() >= 4 && SameFileName(text.substr(text.size() - 4), u"\\*.*");
}

// The name without its last four characters is a date yyyymmdd before the purge date.
bool IsExpiredRecycleName(const String& name, Integer purgeDate) {
  // Just names of twelve characters with eight leading digits can qualify; anything else in the
  // recycle folder is left alone. As numbers, yyyymmdd values sort in calendar order, so a plain
  // integer comparison is enough.
  if (name.size() <= 4) return false;
  const String date = name.substr(0, name.size() - 4);
  if (date.size() != 8) return false;
  for (char16_t ch : date) {
    if (ch < u'0' || ch > u'9') return false;
  }
  return StrToInt(date) < purgeDate;
}

}  // namespace

void TssFCDialog::Assign(const TPersistent* Source) {
  const auto* other = dynamic_cast<const TssFCDialog*>(Source);
  // A source of another type goes to the base class, which decides what to do with it.
  if (other == nullptr) return TPersistent::Assign(Source);
  FTitle = other->FTitle;
  FCaption = other->FCaption;
  FScreenCenter = other->FScreenCenter;
  FTop = other->FTop;
  FLeft = other->FLeft;
}

// The probe names come from a generator seeded from the clock and the thread.
TssFileControl::TssFileControl(TComponent* AOwner)
    : TComponent(AOwner),
      FssFCDlg(std::make_unique<TssFCDialog>()),
      FProbeGenerator(static_cast<std::mt19937::result_type>(
          static_cast<std::size_t>(std::chrono::steady_clock::now().time_since_epoch().count()) +
          std::hash<std::thread::id>()(std::this_thread::get_id()))) {
  // The progress window's title defaults to the owning form's caption, or to the application title
  // when the owner is no form.
  const auto* form = dynamic_cast<const TCustomForm*>(AOwner);
  FssFCDlg->SetTitle(form != nullptr ? form->Caption() : Application()->Title());
}

TssFileControl::~TssFileControl() = default;

void TssFileControl::DoError() {
  // The window is only hidden here, since workers up the call chain are still running.
  // RunOperation frees it when the outermost operation ends.
  if (Ffm) Ffm->Hide();
  if (OnError) OnError(this);
}

bool TssFileControl::Refuse(Cardinal Code) {
  // The code is stored before OnError fires so the handler can read it. The result is always
  // false, which lets callers return it directly.
  FErrorCode = Code;
  DoError();
  return false;
}

bool TssFileControl::Fail(const String& Path, Cardinal Code) {
  // Set before Refuse, so the handler sees the path together with the code.
  FErrorFile = Path;
  return Refuse(Code);
}

// --- the common frame -------------------------------------------------------------------

bool TssFileControl::CheckArgumentDrive(const String& Path, Word Mode) {
  // Mode 0 is passed for a drive that is read, 1 for one that is written. Paths without a drive
  // letter, such as UNC paths, skip the check.
  if (!FEnableDrvCheck || !HasDriveLetter(Path)) return true;
  if (DrvCheck(Path[0], Mode)) return true;
  // DrvCheck has already stored the status on cancel, so only the event is raised; Refuse would
  // need a code and overwrite it.
  DoError();
  return false;
}

bool TssFileControl::BeginOperation(const String& sSrc, const String& sDst, TOperation Operation) {
  // Results are cleared for every call, including an ssDeleteFile made from within another
  // operation. The counter and error values therefore belong to the latest call.
  FFileCount = 0;
  FErrorCode = 0;
  FErrorFile.clear();
  const bool transfer = Operation != TOperation::opDelete;
  if (sSrc.empty() || (transfer && sDst.empty())) return Refuse(kRefused);
  // A whole folder cannot be copied onto a path that names a file: "C:\a\" to "D:\b" is refused,
  // to "D:\b\" it is accepted. ssMoveFile needs no such test because it adds the final "\" itself.
  if (Operation == TOperation::opCopy && NamesFolder(sSrc, kPathRule) && !NamesFolder(sDst, kPathRule)) {
    return Refuse(kRefused);
  }
  // A source is checked for reading on copy and move, but for writing on delete, where it is the
  // side that changes.
  if (!CheckArgumentDrive(sSrc, transfer ? 0 : 1)) return false;
  if (transfer && !CheckArgumentDrive(sDst, 1)) return false;
  if (!IsSafePath(sSrc)) return Fail(sSrc, kRefused);
  return !transfer || IsSafePath(sDst) || Fail(sDst, kRefused);
}

void TssFileControl::ShowProgress(bool IsCopy) {
  Ffm = std::make_unique<TfmFileControl>(Application());
  Ffm->SetisCopy(IsCopy);
  Ffm->SetCaption(FssFCDlg->Title());
  Ffm->SetCaptionStr(FssFCDlg->Caption());
  if (FssFCDlg->ScreenCenter()) {
    // Centred on the screen: a window 400 wide on a screen 1920 wide starts at 760. Otherwise the
    // dialog's Left and Top are offsets from the owning form, or from the screen origin without
    // one.
    Ffm->SetLeft((Screen()->Width() - Ffm->Width()) / 2);
    Ffm->SetTop((Screen()->Height() - Ffm->Height()) / 2);
  } else {
    const auto* form = dynamic_cast<const TCustomForm*>(Owner());
    Ffm->SetLeft((form != nullptr ? form->Left() : 0) + FssFCDlg->Left());
    Ffm->SetTop((form != nullptr ? form->Top() : 0) + FssFCDlg->Top());
  }
  Ffm->Show();
  Ffm->Repaint();
}

bool TssFileControl::RunOperation(TOperation Operation, const std::function<bool()>& Worker) {
  // Cleaning up with cfRestFilesDelete calls ssDeleteFile inside a running copy or move. The depth
  // count makes such inner calls share the outer window instead of replacing and freeing it.
  const bool outermost = FDepth == 0;
  ++FDepth;
  // Runs on exceptions too; a depth left too high would keep later operations from showing or
  // freeing a window.
  const auto leave = ScopeExit([this, outermost] {
    --FDepth;
    if (outermost) Ffm.reset();
  });
  if (outermost && FEnabledDlg) ShowProgress(Operation != TOperation::opDelete);
  return Worker();
}

bool TssFileControl::ssCopyFile(const String& sSrc, const String& sDst) {
  if (!BeginOperation(sSrc, sDst, TOperation::opCopy)) return false;
  return RunOperation(TOperation::opCopy, [&] { return Transfer(sSrc, sDst, TOperation::opCopy); });
}

bool TssFileControl::ssCopyFiles(const String& SrcFolder, const String& DstFolder, const std::vector<String>& Names) {
  // The folders are expected without a final "\", since one is appended here.
  const String source = SrcFolder + u"\\";
  const String target = DstFolder + u"\\";
  if (!BeginOperation(source + u"*.*", target + u"*.*", TOperation::opCopy)) return false;
  // A wildcard would make a name stand for other files, or a folder for other folders.
  if (HasWildcards(source + target) || std::any_of(Names.begin(), Names.end(), HasWildcards)) return Refuse(kRefused);
  return RunOperation(TOperation::opCopy, [&] {
    for (const String& name : Names) {
      // The name serves as mask on both sides and holds no wildcard, so it takes a file directly
      // in the source folder and never a subfolder.
      if (!TransferFolder(source, name, target, name, TOperation::opCopy)) return false;
    }
    return true;
  });
}

bool TssFileControl::ssMoveFile(const String& sPath, const String& sDstFolder) {
  // An empty destination stays empty so that BeginOperation refuses it, rather than turning into a
  // path made of the delimiter alone.
  const String target = sDstFolder.empty() ? sDstFolder : IncludeTrailingPathDelimiter(sDstFolder);
  if (!BeginOperation(sPath, target, TOperation::opMove)) return false;
  return RunOperation(TOperation::opMove, [&] { return Transfer(sPath, target, TOperation::opMove); });
}

bool TssFileControl::ssDeleteFile(const String& sPath) {
  if (!BeginOperation(sPath, String(), TOperation::opDelete)) return false;
  return RunOperation(TOperation::opDelete, [&] { return DeletePath(sPath); });
}

// --- copy and move ----------------------------------------------------------------------

bool TssFileControl::Transfer(const String& sSrc, const String& sDst, TOperation Operation) {
  // Wildcards in folder levels are removed step by step. Those of the source are expanded first,
  // one level per recursion, then those left in the destination are filled in, until
  // TransferFolder gets two plain folders and two masks.
  const TssSplitPath src(sSrc, kPathRule);
  const TssSplitPath dst(sDst, kPathRule);
  if (WildcardLevels(src.Folder) > 0) return TransferWildcardSource(src, dst, Operation);
  if (WildcardLevels(dst.Folder) == 0) return TransferFolder(src.Folder, src.Mask, dst.Folder, dst.Mask, Operation);
  // Each wildcard level of the destination takes the source folder's name at the depth that
  // lies as far from the source's end, the last level first.
  const std::vector<String> sourceParts = FolderComponents(src.Folder);
  std::vector<String> targetParts = FolderComponents(dst.Folder);
  const Integer sourceDepth = static_cast<Integer>(sourceParts.size()) - 1;
  const Integer targetDepth = static_cast<Integer>(targetParts.size()) - 1;
  // Levels are aligned at the deep end. From "C:\a\b\c\" to "D:\x\*\" the "*" becomes "c"; to
  // "D:\*\*\" the levels become "b" and "c". Index 0 is the drive and is never replaced.
  for (Integer level = targetDepth; level >= 1; --level) {
    String& part = targetParts[level];
    if (!HasWildcards(part)) continue;
    // A destination deeper than the source reuses the first source folder: "C:\a\" to "D:\*\*\"
    // gives "D:\a\a\".
    const Integer from = std::max<Integer>(1, sourceDepth + level - targetDepth);
    part = ApplyMask(from <= sourceDepth ? sourceParts[from] : String(), part);
  }
  std::erase_if(targetParts, [](const String& part) { return part.empty(); });
  return Transfer(sSrc, JoinComponents(targetParts) + dst.Name, Operation);
}

bool TssFileControl::TransferWildcardSource(const TssSplitPath& Src, const TssSplitPath& Dst, TOperation Operation) {
  const TWildcardSplit source = SplitAtFirstWildcardFolder(Src.Folder);
  // With enough wildcard levels in the destination, its first one takes the name found for the
  // source's first one: folder "k" turns "C:\a\*\f.txt" and "D:\b\*\" into "C:\a\k\f.txt" and
  // "D:\b\k\". With fewer, the destination passes on unchanged, and Transfer fills any wildcards
  // from the finished source path.
  const bool followTarget = WildcardLevels(Dst.Folder) >= WildcardLevels(Src.Folder);
  const TWildcardSplit target = SplitAtFirstWildcardFolder(Dst.Folder);
  // Folders are searched for even when the attribute filter leaves them out, because here they are
  // steps of the path and not entries to transfer.
  for (TssFileSearch search(source.Head + source.Wildcard, SearchAttributeOf(FAttribute) | faDirectory); search.Found();
       search.Next()) {
    const TSearchRec& rec = search.Rec();
    // Links to folders are not followed, which keeps the operation inside the tree that was named.
    if (!IsFolderEntry(rec) || IsFolderLinkEntry(rec) || IsDotsName(rec.Name)) continue;
    const String newSource = source.Head + rec.Name + source.Tail + Src.Mask;
    const String newTarget = followTarget ? target.Head + ApplyMask(rec.Name, target.Wildcard) + target.Tail + Dst.Mask
                                          : Dst.Folder + Dst.Name;
    if (!Transfer(newSource, newTarget, Operation)) return false;
  }
  return true;
}

bool TssFileControl::TransferFolder(const String& SF, const String& SM, const String& DF, const String& DM,
                                    TOperation Operation) {
  std::unique_ptr<TssCopyFileList> produced;
  // The names the source will produce are collected before the transfer, as a move empties the
  // source. If this fails, nothing has been copied or deleted yet.
  if (FFile == cfRestFilesDelete && !CollectTargetNames(SF, SM, DM, FAttribute, produced)) return Refuse(kRefused);
  // Only existing files are to be replaced, and a missing folder holds none, so this is success
  // without creating it.
  if (FFile == cfExistFiles && !DirectoryExists(DF)) return true;
  TssFileSearch search(SF + SM, SearchAttributeOf(FAttribute));
  // The target folder is created once something matches, so an empty search leaves no empty folder
  // behind.
  if (search.Found() && DF != u"\\\\") ForceDirectories(ExcludeTrailingPathDelimiter(DF));
  for (; search.Found(); search.Next()) {
    if (!TransferEntry(search.Rec(), SF, SM, DF, DM, Operation)) return false;
  }
  // Reached only after every entry went through; a failed transfer never leads to the removal of
  // other files in the target.
  return FFile != cfRestFilesDelete || DeleteRest(DF, produced.get());
}

bool TssFileControl::TransferEntry(const TSearchRec& rec, const String& SF, const String& SM, const String& DF,
                                   const String& DM, TOperation Operation) {
  if (!PassesReadOnly(rec, FAttribute)) return true;
  const String target = DF + ApplyMask(rec.Name, DM);
  if (!IsFolderEntry(rec)) return TransferFile(rec, SF + rec.Name, target, Operation);
  // A mask without wildcards names files only. Subfolders are entered just for wildcard masks,
  // with the same mask applied at each level.
  if (!HasWildcards(SM) || IsDotsName(rec.Name) || IsFolderLinkEntry(rec)) return true;
  if (FFile == cfExistFiles && !DirectoryExists(target)) return true;
  ForceDirectories(target);
  SetFileAttributes(target, static_cast<Cardinal>(rec.Attr));
  const String source = SF + rec.Name;
  if (!TransferFolder(source + u"\\", SM, target + u"\\", DM, Operation)) return false;
  if (Operation != TOperation::opMove) return true;
  // Windows refuses to remove a read-only folder, so the bit is cleared first. Only an empty
  // folder can be removed: an entry that the filter or copy mode left behind makes the move fail
  // here.
  SetFileAttributes(source, (GetFileAttributes(source) & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_DIRECTORY);
  return RemoveDirectory(source) || Fail(source, GetLastError());
}

bool TssFileControl::Qualifies(const TSearchRec& rec, const String& Target, bool Exists) const {
  if (FCopyMode == cmOverwrite || !Exists) return true;
  // A target is replaced only if it is strictly older; equal times leave it alone. The unsigned
  // comparison makes a stamp with the top bit set count as late, and turns a FileAge of -1 into
  // the largest value, which keeps the target.
  return static_cast<Cardinal>(FileAge(Target)) < static_cast<Cardinal>(rec.Time);
}

bool TssFileControl::TransferFile(const TSearchRec& rec, const String& Source, const String& Target,
                                  TOperation Operation) {
  const bool exists = FileExists(Target);
  const bool qualifies = Qualifies(rec, Target, exists);
  // A read-only or hidden target would resist being overwritten or deleted.
  if (exists && qualifies) SetFileAttributes(Target, FILE_ATTRIBUTE_NORMAL);
  bool transfer = qualifies;
  // cfExistFiles needs an existing target that also passes the copy mode. cfNotExistFiles looks at
  // existence alone. For the remaining settings the copy mode decides.
  if (FFile == cfExistFiles) transfer = exists && qualifies;
  if (FFile == cfNotExistFiles) transfer = !exists;
  if (transfer) {
    // MoveFile does not replace an existing file, so the target is deleted first. CopyFile
    // overwrites by itself, as its last argument is false.
    const bool done = Operation == TOperation::opMove
                          ? ((!FileExists(Target) || DeleteFile(Target)) && MoveFile(Source, Target))
                          : ::CopyFile(Source, Target, false);
    // The source is reported even when it was the target that could not be deleted or written.
    if (!done) return Fail(Source, GetLastError());
    ++FFileCount;
  }
  // Pumped for skipped files as well, so the window keeps responding during a long run in which
  // little is copied. A skipped file counts as success.
  ProcessMessages();
  return true;
}

bool TssFileControl::DeleteRest(const String& DF, const TssCopyFileList* List) {
  return DeleteRestOfFolder(DF, List, FAttribute.Contains(atDirectory), FAttribute, FFileCount,
                            [this](const String& Path) { return ssDeleteFile(Path); });
}

// --- delete -----------------------------------------------------------------------------

bool TssFileControl::DeletePath(const String& sPath) {
  // A path ending in "\" loses its contents and then the folder itself; a path with a mask loses
  // just the matching entries. A path that does not exist is success.
  const TssSplitPath path(sPath, kPathRule);
  const bool folderPath = NamesFolder(sPath, kPathRule);
  if (WildcardLevels(path.Folder) > 0) {
    const TWildcardSplit split = SplitAtFirstWildcardFolder(path.Folder);
    // An empty mask keeps the final "\" on the rebuilt path, so the recursion still sees a folder
    // and removes it as well.
    const String mask = folderPath ? String() : path.Mask;
    for (TssFileSearch search(split.Head + split.Wildcard, SearchAttributeOf(FAttribute) | faDirectory); search.Found();
         search.Next()) {
      const TSearchRec& rec = search.Rec();
      if (!IsFolderEntry(rec) || IsFolderLinkEntry(rec) || IsDotsName(rec.Name)) continue;
      if (!DeletePath(split.Head + rec.Name + split.Tail + mask)) return false;
    }
    return true;
  }
  bool prohibited = false;
  if (!DeleteFolder(path.Folder, path.Mask, prohibited)) return false;
  const String folder = ExcludeTrailingPathDelimiter(path.Folder);
  if (!folderPath || !DirectoryExists(folder)) return true;
  SetFileAttributes(folder, (GetFileAttributes(folder) & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_DIRECTORY);
  return RemoveDirectory(folder) || Fail(folder, GetLastError());
}

bool TssFileControl::DeleteFolder(const String& Folder, const String& Mask, bool& Prohibited) {
  // Tested again for every folder entered, so a protected folder deeper in the tree also stops the
  // delete. Entries handled before it was reached are already gone.
  if (IsProhibited(Folder, Mask, Folder + Mask)) {
    Prohibited = true;
    return false;
  }
  for (TssFileSearch search(Folder + Mask, SearchAttributeOf(FAttribute)); search.Found(); search.Next()) {
    if (!DeleteEntry(search.Rec(), Folder, Mask, Prohibited)) return false;
    ProcessMessages();
  }
  return true;
}

bool TssFileControl::DeleteEntry(const TSearchRec& rec, const String& Folder, const String& Mask, bool& Prohibited) {
  if (!PassesReadOnly(rec, FAttribute) || IsDotsName(rec.Name)) return true;
  const String entry = Folder + rec.Name;
  if (!IsFolderEntry(rec)) {
    // Only the read-only bit stands in a delete's way.
    if ((rec.Attr & faReadOnly) != 0) SetFileAttributes(entry, FILE_ATTRIBUTE_NORMAL);
    if (!DeleteFile(entry)) return ReportDeleteFailure(entry);
    ++FFileCount;
    return true;
  }
  // As with transfers, a plain name deletes files only, never a folder of that name.
  if (!HasWildcards(Mask)) return true;
  // A failure inside is reported once more at this level.
  if (!IsFolderLinkEntry(rec) && !DeleteFolder(entry + u"\\", Mask, Prohibited)) {
    // IsProhibited has already stored its code and told the user; another report would replace
    // that code with an unrelated system error.
    return !Prohibited && ReportDeleteFailure(entry);
  }
  // For a folder link the contents were not entered, so this removes the link and leaves the
  // folder it points to untouched.
  SetFileAttributes(entry, (static_cast<Cardinal>(rec.Attr) & ~FILE_ATTRIBUTE_READONLY) | FILE_ATTRIBUTE_DIRECTORY);
  return RemoveDirectory(entry) || ReportDeleteFailure(entry);
}

// The first failing path stays in ErrorFile; the code is the system's last error.
bool TssFileControl::ReportDeleteFailure(const String& Path) {
  // Read first, before another call can change it. Enclosing folders report again: if "f.txt"
  // fails in "C:\a\b\" while "C:\a\" is deleted, OnError fires for the file and for "b", and
  // ErrorFile stays at the file.
  const Cardinal error = GetLastError();
  if (FErrorFile.empty()) FErrorFile = Path;
  return Refuse(error);
}

bool TssFileControl::IsProhibited(const String& Folder, const String& Mask, const String& Path) {
  bisProhibited = false;
  const String full = ExpandFileName(Folder);
  const String target = IncludeTrailingPathDelimiter(full) + Mask;
  // A root keeps its backslash, as "C:" alone would mean the current folder of that drive.
  const String shown = full.size() <= 3 ? IncludeTrailingPathDelimiter(full) : ExcludeTrailingPathDelimiter(full);
  // A folder that is not there cannot be harmed, so the delete goes on and simply finds nothing.
  if (!DirectoryExists(shown)) return false;
  Cardinal code = 0;
  TssDrive drive(nullptr);
  const bool isRoot = shown.size() == 3 && HasDriveLetter(shown);
  // Emptying the root of a fixed drive is refused; removable drives and narrower masks are let
  // through.
  if (isRoot && SameFileName(Mask, u"*.*")) {
    drive.SetDriveLetter(shown[0]);
    if (drive.IsFixed()) code = kProtectedRoot;
  }
  if (code == 0) {
    const TssSystemInfo system;
    const String systemDir = IncludeTrailingPathDelimiter(system.SystemDir());
    // The Windows folder and the suite's folders are protected themselves, not their subfolders.
    // The system folder is protected with everything below it. In each case only "*.*" is stopped,
    // so deleting single files or "*.tmp" is still possible.
    if (SameFileName(target, system.WindowsDir() + u"\\*.*") ||
        (StartsWithFolder(target, systemDir) && EndsWithAllMask(target)) ||
        IsSuiteFolderTarget(target, CommonFolder()->GetBinFolder()) ||
        IsSuiteFolderTarget(target, CommonFolder()->GetDataFolder()) ||
        IsSuiteFolderTarget(target, CommonFolder()->GetCompanyRootFolder())) {
      code = kProtectedFolder;
    }
  }
  if (code == 0) return false;
  bisProhibited = true;
  ShowMessage(shown + u"フォルダの削除に失敗しました。\r\n処理を中止します。");
  FErrorFile = Path;
  Refuse(code);
  return true;
}

// --- recycle-delete ---------------------------------------------------------------------

bool TssFileControl::ssRecycleDelete(const String& sSrc, const String& sRecyclePath) {
  const String base = sRecyclePath.empty() ? CommonFolder()->GetCompanyRootFolder() + u"\\" : sRecyclePath;
  const TssFileType savedAttribute = FAttribute;
  const TssCopyFiles savedFiles = FFile;
  const TssCopyMode savedMode = FCopyMode;
  // Restores the caller's settings on every way out, including failure and exceptions.
  const auto restore = ScopeExit([&] {
    FAttribute = savedAttribute;
    FFile = savedFiles;
    FCopyMode = savedMode;
  });
  // The widest settings are used, since an entry left out by the filter would keep its folder from
  // being removed after the move.
  FAttribute = kAllKinds;
  FFile = cfAllFiles;
  FCopyMode = cmOverwrite;
  ssZELTrashPath trash;
  // The trash paths read below are derived from this call, so it has to come first.
  trash.SetPath(sSrc, base);
  FRecycleRootPath = trash.RecycleRootPath();
  if (!ssMoveFile(sSrc, trash.RecyclePath())) return false;
  // The move takes a folder's contents but leaves the named folder itself; this removes it. The
  // outcome does not affect the result.
  if (!sSrc.empty() && sSrc.back() == u'\\') ssDeleteFile(sSrc);
  if (!DirectoryExists(trash.RecycleDeletePath())) return true;
  return PurgeRecycleFolders(trash.RecycleDeletePath());
}

bool TssFileControl::PurgeRecycleFolders(const String& PurgeFolder) {
  const Integer purgeDate = StrToInt(FormatDateTime(u"yyyymmdd", Date() - kRecycleKeepDays));
  // Collected first and deleted afterwards, so the search is not running over a folder whose
  // entries disappear.
  std::vector<String> expired;
  for (TssFileSearch search(IncludeTrailingPathDelimiter(PurgeFolder) + u"*.*", faDirectory | faHidden | faSysFile);
       search.Found(); search.Next()) {
    const TSearchRec& rec = search.Rec();
    if (!IsFolderEntry(rec) || IsDotsName(rec.Name)) continue;
    // The final "\" makes ssDeleteFile remove the dated folder itself and not just look for a file
    // of that name. The wide attribute set of ssRecycleDelete is still in force, so nothing inside
    // is passed over.
    if (IsExpiredRecycleName(rec.Name, purgeDate)) expired.push_back(IncludeTrailingPathDelimiter(PurgeFolder) + rec.Name + u"\\");
  }
  for (const String& folder : expired) {
    if (!ssDeleteFile(folder)) return false;
  }
  return true;
}

// --- drive checks -----------------------------------------------------------------------

Cardinal TssFileControl::ChangeFolderProbe(char16_t drive) const {
  const String previous = GetCurrentDirectory();
  // The error is taken before the old folder is restored, because that call can change it. The
  // current folder belongs to the whole process, so it must not stay on the probed drive.
  const Cardinal error = SetCurrentDirectory(DriveRootOf(drive)) ? 0 : GetLastError();
  SetCurrentDirectory(previous);
  return error;
}

String TssFileControl::ProbeName() {
  // Masking off the top bit keeps the number non-negative; it is padded to eight hex digits, so
  // 0x1A2B gives "00001A2B".
  return IntToHex(static_cast<Integer>(FProbeGenerator() & 0x7FFFFFFF), 8);
}

Cardinal TssFileControl::WriteProbe(char16_t drive) {
  const std::function<String()> generator = [this] { return ProbeName(); };
  const String root = DriveRootOf(drive);
  TssDrive info(nullptr);
  info.SetDriveLetter(drive);
  const TssOSVer version;
  // On newer Windows an NTFS root can refuse new files to ordinary users yet accept folders, so
  // there the file is probed inside a temporary folder. Elsewhere the root itself is tried.
  if (!version.isAboveWinXP() || !info.IsNTFS()) return FileProbe(root, generator);
  for (Integer draw = 0; draw < kProbeDraws; ++draw) {
    const String folder = root + ProbeName();
    if (FileExists(folder) || DirectoryExists(folder)) continue;
    // No folder could be made, so more names would not help; the root probe below decides.
    if (!CreateDirectory(folder)) break;
    const Cardinal result = FileProbe(folder + u"\\", generator);
    RemoveDirectory(folder);
    return result;
  }
  const Cardinal result = FileProbe(root, generator);
  // Missing rights in a local root do not mean that folders below it are closed, so this passes as
  // writable. Write protection, or denied access on a network drive, is still reported.
  if (result == ERROR_WRITE_PROTECT || (result == ERROR_ACCESS_DENIED && info.IsRemote())) return result;
  SetLastError(0);
  return 0;
}

Cardinal TssFileControl::DrvStatus(char16_t drive) {
  // Asks the user nothing: 0 means the drive can be entered and written, otherwise the system
  // error is returned.
  const Cardinal status = ChangeFolderProbe(drive);
  return status != 0 ? status : WriteProbe(drive);
}

bool TssFileControl::DrvCheck(char16_t drive, Word mode) {
  const char16_t letter = UpperLetter(drive);
  // Repeats both probes after each retry, so a disk inserted meanwhile is noticed. It ends when
  // the drive passes or the user cancels.
  for (;;) {
    Cardinal status = ChangeFolderProbe(letter);
    if (status == 0) {
      TssDrive info(nullptr);
      info.SetDriveLetter(letter);
      // A drive that is only read skips the write probe if it holds a CD file system, which could
      // not pass it.
      if (mode != 0 || info.FileSystemName() != u"CDFS") status = WriteProbe(letter);
    }
    if (status == 0) return true;
    const bool protectedStatus = status == ERROR_ACCESS_DENIED || status == ERROR_WRITE_PROTECT || status == 65;
    // Reading does not need write access, so a protected drive is good enough in mode 0.
    if (mode == 0 && protectedStatus) return true;
    Integer answer = 0;
    if (protectedStatus) {
      answer = DrvProtectedDlg(letter);
    } else if (status == ERROR_NOT_READY) {
      answer = DrvNotReadyDlg(letter);
    } else if (status == 31) {
      answer = DrvNotFormatDlg(letter);
    } else {
      answer = DrvErrorDlg(letter);
    }
    if (answer == kDialogCancel) {
      // Only the code is stored; raising OnError is left to the caller.
      FErrorCode = status;
      return false;
    }
  }
}

Integer TssFileControl::DriveDialog(char16_t drive, const String& First, const String& Second) {
  TssMessageDialog dialog(Owner());
  dialog.SetTitle(u"確認");
  // First continues the sentence begun with the drive letter, so the texts passed in start with a
  // particle.
  dialog.SetMsg(u"装置 " + String(1, UpperLetter(drive)) + u": " + First + u"\r" + Second);
  dialog.SetButtons({dbkCancel, dbkRetry});
  dialog.SetDefaultButton(dbkRetry);
  dialog.SetIconType(mtWarning);
  TssMDialogOption position;
  position.SetScreenCenter(true);
  // The dialog gets a pointer, so position must live until Execute has returned.
  dialog.SetPosOption(&position);
  // Any answer other than cancel counts as retry.
  return dialog.Execute() == dmrCancel ? kDialogCancel : kDialogRetry;
}

Integer TssFileControl::DrvNotReadyDlg(char16_t drive) {
  return DriveDialog(drive, u"の準備が出来ていません", u"確認してください");
}

Integer TssFileControl::DrvProtectedDlg(char16_t drive) {
  return DriveDialog(drive, u"に書き込みが出来ません", u"書き込み可の状態にしてください");
}

Integer TssFileControl::DrvNotFormatDlg(char16_t drive) {
  return DriveDialog(drive, u"はフォーマットされていません", u"確認してください");
}

Integer TssFileControl::DrvErrorDlg(char16_t drive) { return DriveDialog(drive, u"のエラーです", u"確認してください"); }
