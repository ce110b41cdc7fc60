#pragma once
// The kind of a drive, by its letter, with the suite's refinements: floppy drives told apart
// from other removable drives, and DVD-RAM drives (as the maker's DVD library "ZEL3DVD.DLL"
// reports them) counted as removable. The kind is fixed at creation; nothing raises for a
// missing drive, library or entry.

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/win/Volume.h"

class TssDriveType : public TObject {
  CLASS_INFO(TssDriveType, TObject)

 public:
  explicit TssDriveType(char16_t DriveLeter);

  // The Windows drive-type code (DRIVE_UNKNOWN .. DRIVE_RAMDISK of the platform).
  Integer DriveType() const { return FDriveType; }
  // Sets the code alone; the floppy and DVD-RAM findings stay.
  void SetDriveType(Integer Value) { FDriveType = Value; }

  // A CD-ROM drive, or a DVD-RAM drive (whose code is removable).
  bool IsCDROM() const;
  bool IsDVDRAM() const;
  bool IsFixed() const;
  // DVD-RAM drives included.
  bool IsRemovable() const;
  bool IsRemote() const;
  // Neither undeterminable nor remote.
  bool IsLocal() const;
  bool IsRamdisk() const;
  bool IsFloppy() const;
  // Removable but not a floppy: magneto-optical and DVD-RAM media.
  bool IsMODisk() const;

 private:
  bool Is(Cardinal code) const { return FDriveType == static_cast<Integer>(code); }

  Integer FDriveType = 0;
  bool FFloppy = false;
  bool FDVDRAM = false;
};
