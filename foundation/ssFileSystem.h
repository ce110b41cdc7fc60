#pragma once
// The file system of a drive, by its letter: "FAT", "FAT32", "NTFS", "HPFS" or whatever the
// volume reports.

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

class TssFileSystem : public TObject {
  CLASS_INFO(TssFileSystem, TObject)

 public:
  explicit TssFileSystem(char16_t DriveLeter);

  char16_t DriveLetter() const { return FDrive[0]; }
  // Upper-cases the letter and forgets the file-system name read for the previous one.
  void SetDriveLetter(char16_t Value);

  // Read from the volume once and kept; empty (and asked again next time) when the volume
  // cannot tell, as for a missing drive or medium.
  String FileSystemName() const;

  // Exact comparisons with the volume's name.
  bool IsFAT16() const;
  bool IsFAT32() const;
  bool IsNTFS() const;
  bool IsHPFS() const;

 private:
  String FDrive;
  mutable String FFileSystemName;
};
