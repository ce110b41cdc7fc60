#include "foundation/ssDriveType.h"

#include "foundation/ssLoadLib.h"
#include "foundation/ssOSVer.h"
#include "platform/libs/Zel3Dvd.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/Library.h"
#include "platform/win/Volume.h"

namespace {

constexpr std::size_t kMaxPath = 260;

// The NT family names the device behind a floppy drive "\Device\Floppy<n>". The 9x family
// asks its VWIN32 device for the drive's parameters instead; this machine has no such device,
// and a failed open of it means no floppy.
bool IsFloppyDrive(char16_t letter) {
  if (!TssOSVer().isWinNT()) return false;
  String device;
  if (!QueryDosDevice(String(1, letter) + u":", device)) return false;
  return ContainsStr(LowerCase(device.substr(0, kMaxPath - 1)), u"floppy");
}

bool IsDVDRAMDrive(char16_t letter) {
  if (!TssOSVer().isAboveWinXP()) return false;
  const HMODULE library = LoadLibraryFromBin(Zel3DvdName);
  if (library == 0) return false;
  bool result = false;
  if (auto* isDVDRAM = GetProcAddressAs<TIsDVDRAM>(library, "IsDVDRAM")) {
    result = isDVDRAM(StringToAnsi(String(1, letter)).c_str()) != 0;
  }
  FreeLibrary(library);
  return result;
}

}  // namespace

TssDriveType::TssDriveType(char16_t DriveLeter) {
  const String letter = UpperCase(String(1, DriveLeter));
  FDriveType = static_cast<Integer>(GetDriveType(letter + u":\\"));
  if (Is(DRIVE_CDROM) && IsDVDRAMDrive(DriveLeter)) {
    FDVDRAM = true;
    FDriveType = DRIVE_REMOVABLE;
  }
  if (Is(DRIVE_REMOVABLE)) FFloppy = IsFloppyDrive(letter[0]);
}

bool TssDriveType::IsCDROM() const { return Is(DRIVE_CDROM) || FDVDRAM; }
bool TssDriveType::IsDVDRAM() const { return FDVDRAM; }
bool TssDriveType::IsFixed() const { return Is(DRIVE_FIXED); }
bool TssDriveType::IsRemovable() const { return Is(DRIVE_REMOVABLE); }
bool TssDriveType::IsRemote() const { return Is(DRIVE_REMOTE); }
bool TssDriveType::IsLocal() const { return !Is(DRIVE_UNKNOWN) && !Is(DRIVE_REMOTE); }
bool TssDriveType::IsRamdisk() const { return Is(DRIVE_RAMDISK); }
bool TssDriveType::IsFloppy() const { return FFloppy; }
bool TssDriveType::IsMODisk() const { return IsRemovable() && !IsFloppy(); }
