#pragma once
// The file-control component: copies, moves and deletes files and folder trees (wildcards in
// any folder level, a renaming mask on the destination), and moves them into a dated recycle
// folder whose old runs it purges. Before it touches a drive it checks that the drive is
// ready, formatted and writable, and lets the user retry through a dialog. It refuses to
// delete the root of a fixed drive and the system's and the suite's own folders, and any path
// that leaves the drives of the machine. Nothing is raised: an operation returns False with
// ErrorCode, ErrorFile and the OnError event.

#include <memory>
#include <random>
#include <vector>

#include "foundation/ssFileOpe.h"
#include "foundation/ssFilePattern.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"

class TfmFileControl;

using TssCopyMode = TssFileCopyMode;
enum TssCopyFiles { cfAllFiles, cfExistFiles, cfNotExistFiles, cfRestFilesDelete };
using TssFileAttr = TssFileAttribute;
using TssFileType = TssFileAttributes;
using TssCopyFileList = TssCopyFileList_;

// The progress form's options.
class TssFCDialog : public TPersistent {
  CLASS_INFO(TssFCDialog, TPersistent)

 public:
  TssFCDialog() = default;

  void Assign(const TPersistent* Source) override;

  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value) { FCaption = Value; }
  bool ScreenCenter() const { return FScreenCenter; }
  void SetScreenCenter(bool Value) { FScreenCenter = Value; }
  // Offsets from the owner form's top-left, used without ScreenCenter.
  Integer Top() const { return FTop; }
  void SetTop(Integer Value) { FTop = Value; }
  Integer Left() const { return FLeft; }
  void SetLeft(Integer Value) { FLeft = Value; }

 private:
  String FTitle;
  String FCaption;
  bool FScreenCenter = true;
  Integer FTop = 0;
  Integer FLeft = 0;
};

class TssFileControl : public TComponent {
  CLASS_INFO(TssFileControl, TComponent)

 public:
  // Dialog's Title is the owner form's caption, else the application's title.
  explicit TssFileControl(TComponent* AOwner);
  ~TssFileControl() override;

  TssCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TssCopyMode Value) { FCopyMode = Value; }
  TssCopyFiles CopyFiles() const { return FFile; }
  void SetCopyFiles(TssCopyFiles Value) { FFile = Value; }
  // Read-only, hidden and system entries take part only when their kind is in the set;
  // sub-folders are searched only with atDirectory.
  TssFileType Attribute() const { return FAttribute; }
  void SetAttribute(TssFileType Value) { FAttribute = Value; }
  bool EnabledDialog() const { return FEnabledDlg; }
  void SetEnabledDialog(bool Value) { FEnabledDlg = Value; }
  TssFCDialog* Dialog() const { return FssFCDlg.get(); }
  void SetDialog(const TssFCDialog* Value) { FssFCDlg->Assign(Value); }
  bool EnableDrvCheck() const { return FEnableDrvCheck; }
  void SetEnableDrvCheck(bool Value) { FEnableDrvCheck = Value; }

  // Fired on every reported error, after the progress form is hidden.
  TNotifyEvent OnError;

  // A system error code; 50 for a refused argument, 5 or 19 for a protected folder.
  Cardinal ErrorCode() const { return FErrorCode; }
  const String& ErrorFile() const { return FErrorFile; }
  Integer FileCount() const { return FFileCount; }
  const String& RecycleRootPath() const { return FRecycleRootPath; }

  // A path names a folder only with a final "\" (its whole content; for the deletes the
  // folder too); the last component of any other path is a file name or a mask.
  bool ssCopyFile(const String& sSrc, const String& sDst);
  // Copies the named files of SrcFolder into DstFolder (folders without their final "\"), each
  // as ssCopyFile copies one file, with the drives and the folders checked once for the list.
  bool ssCopyFiles(const String& SrcFolder, const String& DstFolder, const std::vector<String>& Names);
  bool ssDeleteFile(const String& sPath);
  // sDstFolder is always a folder.
  bool ssMoveFile(const String& sPath, const String& sDstFolder);
  // Moves sSrc into the dated recycle folder below sRecyclePath (the company root when empty),
  // then deletes the recycle folders older than ten days. The recycle-path calculator's
  // exceptions pass through.
  bool ssRecycleDelete(const String& sSrc, const String& sRecyclePath);

  // Mode 0 checks for reading, 1 or 2 for writing; the user may retry a failed check.
  bool DrvCheck(char16_t drive, Word mode);
  // 0 when usable for writing, else the system's error code.
  Cardinal DrvStatus(char16_t drive);
  // 2 when the user chose Cancel, 4 otherwise.
  Integer DrvNotReadyDlg(char16_t drive);
  Integer DrvProtectedDlg(char16_t drive);
  Integer DrvNotFormatDlg(char16_t drive);
  Integer DrvErrorDlg(char16_t drive);

 protected:
  // Hides the progress form, then fires OnError.
  virtual void DoError();
  // A name for a probe file or folder of the write check: eight hexadecimal digits.
  virtual String ProbeName();

 private:
  enum class TOperation { opCopy, opMove, opDelete };
  bool Refuse(Cardinal Code);
  bool Fail(const String& Path, Cardinal Code);
  bool BeginOperation(const String& sSrc, const String& sDst, TOperation Operation);
  bool CheckArgumentDrive(const String& Path, Word Mode);
  bool RunOperation(TOperation Operation, const std::function<bool()>& Worker);
  void ShowProgress(bool IsCopy);
  bool Transfer(const String& sSrc, const String& sDst, TOperation Operation);
  bool TransferWildcardSource(const TssSplitPath& Src, const TssSplitPath& Dst, TOperation Operation);
  bool TransferFolder(const String& SF, const String& SM, const String& DF, const String& DM, TOperation Operation);
  bool TransferEntry(const TSearchRec& rec, const String& SF, const String& SM, const String& DF, const String& DM,
                     TOperation Operation);
  bool TransferFile(const TSearchRec& rec, const String& Source, const String& Target, TOperation Operation);
  bool Qualifies(const TSearchRec& rec, const String& Target, bool Exists) const;
  bool DeleteRest(const String& DF, const TssCopyFileList* List);
  bool DeletePath(const String& sPath);
  bool DeleteFolder(const String& Folder, const String& Mask, bool& Prohibited);
  bool DeleteEntry(const TSearchRec& rec, const String& Folder, const String& Mask, bool& Prohibited);
  bool ReportDeleteFailure(const String& Path);
  bool IsProhibited(const String& Folder, const String& Mask, const String& Path);
  bool PurgeRecycleFolders(const String& PurgeFolder);
  Cardinal ChangeFolderProbe(char16_t drive) const;
  Cardinal WriteProbe(char16_t drive);
  Integer DriveDialog(char16_t drive, const String& First, const String& Second);

  TssCopyMode FCopyMode = cmUpdate;
  TssCopyFiles FFile = cfAllFiles;
  TssFileType FAttribute{atReadOnly, atHidden, atSystem};
  Cardinal FErrorCode = 0;
  String FErrorFile;
  Integer FFileCount = 0;
  std::unique_ptr<TfmFileControl> Ffm;
  bool FEnabledDlg = false;
  std::unique_ptr<TssFCDialog> FssFCDlg;
  bool bisProhibited = false;
  String FRecycleRootPath;
  bool FEnableDrvCheck = true;
  Integer FDepth = 0;
  std::mt19937 FProbeGenerator;  // public operations running, the outermost owning the progress form
};
