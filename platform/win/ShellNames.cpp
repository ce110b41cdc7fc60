/*
 * Builds a drive's display name from its volume label, falling back to the name of its kind when
 * GetVolumeInformation fails or gives an empty label.
 */
#include "platform/win/ShellNames.h"

#include "platform/win/Prefix.h"
#include "platform/win/Volume.h"

String DriveKindName(Cardinal driveType) {
  switch (driveType) {
    case DRIVE_REMOVABLE: return u"リムーバブル ディスク";
    case DRIVE_REMOTE: return u"ネットワーク ドライブ";
    case DRIVE_CDROM: return u"CD ドライブ";
    case DRIVE_RAMDISK: return u"RAM ディスク";
    default: return u"ローカル ディスク";
  }
}

String DriveDisplayName(const String& rootPath) {
  if (rootPath.empty() || !IsDriveLetter(rootPath[0]) || !IsDriveMapped(rootPath[0])) return String();
  // Upper-cases the letter so that "c:" and "C:\" give the same name and the same root for both
  // queries.
  char16_t letter = rootPath[0] >= u'a' ? static_cast<char16_t>(rootPath[0] - u'a' + u'A') : rootPath[0];
  String root = String(1, letter) + u":\\";
  TVolumeInformation info;
  String label = GetVolumeInformation(root, info) ? info.VolumeName : String();
  if (label.empty()) label = DriveKindName(GetDriveType(root));
  return label + u" (" + String(1, letter) + u":)";
}
