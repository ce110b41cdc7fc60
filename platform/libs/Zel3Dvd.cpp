/*
 * Tells a DVD-RAM drive by two tests in turn, the drive's type and then a registry list of
 * letters.
 */
#include "platform/libs/Zel3Dvd.h"

#include "platform/rtl/StrUtils.h"
#include "platform/win/Library.h"
#include "platform/win/Registry.h"
#include "platform/win/Volume.h"

namespace {

Integer IsDVDRAM(const char* drive) {
  if (drive == nullptr || *drive == '\0') return 0;
  // Only the first byte counts, so "E:\" is read as "E".
  const String letter(1, static_cast<char16_t>(static_cast<unsigned char>(*drive)));
  if (GetDriveType(letter + u":\\") != DRIVE_CDROM) return 0;
  const String listed =
      RegistryReadText(HKEY_LOCAL_MACHINE, Zel3DvdSettingsKey, Zel3DvdDrivesValue).value_or(String());
  return ContainsText(listed, letter) ? 1 : 0;
}

}  // namespace

void RegisterZel3Dvd() {
  RegisterBuiltinModule(TBuiltinModule{Zel3DvdName, false, {BuiltinEntry<TIsDVDRAM>("IsDVDRAM", IsDVDRAM)}});
}
