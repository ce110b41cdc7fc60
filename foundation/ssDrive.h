#pragma once
// One drive as a component (label, file system, kind, space, network name, readiness with an
// optional write test, emptiness, volume label, formatting of removable media), the walk
// over the drive letters A to Z that reports the drives of one kind, and the system drive.
// Nothing raises for a missing drive, medium, library or entry: results are False, 0 or "".

#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/ssDriveType.h"
#include "foundation/ssFileSystem.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"

class TssDrive : public TComponent {
  CLASS_INFO(TssDrive, TComponent)

 public:
  // Drive C:, without write test.
  explicit TssDrive(TComponent* AOwner);
  ~TssDrive() override;

  char16_t DriveLetter() const { return FDrive[0]; }
  // Upper-cases the letter and reads the drive's file system and kind anew.
  void SetDriveLetter(char16_t Value);
  bool WriteCheck() const { return FWriteCheck; }
  void SetWriteCheck(bool Value) { FWriteCheck = Value; }

  // "" when the volume cannot tell.
  String VolumeLabel() const;
  // The volume's longest file-name component; 0 when the volume cannot tell.
  Integer MaxNameLength() const;
  String FileSystemName() const { return FFileSystem->FileSystemName(); }
  Integer DriveType() const { return FDriveType->DriveType(); }
  // Bytes free for the user and in all; 0 unless IsMediaOK.
  Int64 FreeSpace();
  Int64 TotalSpace();
  // "\\SERVER\SHARE" of a connected network drive, else "".
  String UNC() const;
  // "X:".
  const String& DriveString() const { return FDrive; }
  // The system error the last IsReady recorded: 0 for none, 29 for a failed write test.
  Integer Error() const { return FError; }

  bool IsFAT16() const { return FFileSystem->IsFAT16(); }
  bool IsFAT32() const { return FFileSystem->IsFAT32(); }
  bool IsNTFS() const { return FFileSystem->IsNTFS(); }
  bool IsHPFS() const { return FFileSystem->IsHPFS(); }
  bool IsCDROM() const { return FDriveType->IsCDROM(); }
  bool IsDVDRAM() const { return FDriveType->IsDVDRAM(); }
  bool IsFixed() const { return FDriveType->IsFixed(); }
  bool IsRemovable() const { return FDriveType->IsRemovable(); }
  bool IsRemote() const { return FDriveType->IsRemote(); }
  bool IsLocal() const { return FDriveType->IsLocal(); }
  bool IsRamdisk() const { return FDriveType->IsRamdisk(); }
  bool IsFloppy() const { return FDriveType->IsFloppy(); }
  bool IsMODisk() const { return FDriveType->IsMODisk(); }

  // The drive's letter is among the system's logical drives.
  bool IsExist() const;
  // False for a missing drive (last error 15) and for a drive without medium (Error 21 or
  // 1112); another volume error still counts as ready, with Error set. With WriteCheck, a
  // ready drive must also take a test folder or file (removed again), else False with
  // Error 29.
  bool IsReady();
  // IsReady, and no error recorded.
  bool IsMediaOK();
  // Nothing in the root but "." and "..".
  bool IsEmpty() const;
  bool SetVolLabel(const String& VolumeLabelName);
  // Removable drives only: the disk-format library's format of this drive's medium.
  void FormatRemovableDisk();
  // The disk-format library's dialog, for any drive.
  void FormatRemovableDiskDialog();

 private:
  void GetSpace(Int64& Free, Int64& Total);
  bool RunWriteTest();
  bool RunFolderWriteTest(const String& Folder, const String& FileName);
  // The owner's window when it is a windowed control, else 0.
  std::uintptr_t OwnerWindow() const;

  std::unique_ptr<TssFileSystem> FFileSystem;
  std::unique_ptr<TssDriveType> FDriveType;
  String FDrive;
  Integer FError = 0;
  bool FWriteCheck = false;
};

enum TDriveWalkKind { dwAllDrives, dwLocalDrives, dwRemoteDrives, dwFixedDrives };
using TDriveWalkEvent = std::function<void(TssDrive* drv)>;

class TssDriveWalk : public TComponent {
  CLASS_INFO(TssDriveWalk, TComponent)

 public:
  // Fixed drives, floppies left out.
  explicit TssDriveWalk(TComponent* AOwner);

  TDriveWalkKind DriveKind() const { return FDriveKind; }
  void SetDriveKind(TDriveWalkKind Value) { FDriveKind = Value; }
  // Whether the walks over all and local drives report floppies too.
  bool IncludeFloppy() const { return FIncludeFloppy; }
  void SetIncludeFloppy(bool Value) { FIncludeFloppy = Value; }
  // Called for each drive reported, with one drive object whose letter is set each time.
  const TDriveWalkEvent& OnFoundDrive() const { return FOnFoundDrive; }
  void SetOnFoundDrive(TDriveWalkEvent Value) { FOnFoundDrive = std::move(Value); }
  bool StopFlag() const { return FStopFlag; }

  // Reports the existing drives of DriveKind from A to Z, until Stop is called.
  void Execute();
  // Ends Execute after the current OnFoundDrive.
  void Stop() { FStopFlag = true; }

 private:
  bool IsReported(const TssDrive& drive) const;

  TDriveWalkEvent FOnFoundDrive;
  TDriveWalkKind FDriveKind = dwFixedDrives;
  bool FIncludeFloppy = false;
  bool FStopFlag = false;
};

// The letter of the system drive: the first letter of COMSPEC upper-cased, "C" when it is
// not set.
String GetComSpecDrive();
