/*
 * Names the file system of one drive, asking the volume at the first need and keeping the answer
 * until the drive letter changes.
 */
#include "foundation/ssFileSystem.h"

#include "platform/rtl/StrUtils.h"
#include "platform/win/Volume.h"

TssFileSystem::TssFileSystem(char16_t DriveLeter) { SetDriveLetter(DriveLeter); }

void TssFileSystem::SetDriveLetter(char16_t Value) {
  FDrive = UpperCase(String(1, Value)) + u":";
  // An empty name stands for "not known yet", so clearing it makes the next query read the new
  // drive.
  FFileSystemName.clear();
}

String TssFileSystem::FileSystemName() const {
  if (!FFileSystemName.empty()) return FFileSystemName;
  TVolumeInformation info;
  if (GetVolumeInformation(FDrive + u"\\", info)) FFileSystemName = info.FileSystemName;
  return FFileSystemName;
}

bool TssFileSystem::IsFAT16() const { return FileSystemName() == u"FAT"; }
bool TssFileSystem::IsFAT32() const { return FileSystemName() == u"FAT32"; }
bool TssFileSystem::IsNTFS() const { return FileSystemName() == u"NTFS"; }
bool TssFileSystem::IsHPFS() const { return FileSystemName() == u"HPFS"; }
