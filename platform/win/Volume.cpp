/*
 * Answers the Win32 drive and volume calls from the prefix's drive mappings, Wine's drive kinds in
 * the registry, two small files in a drive's root and statvfs. A call first reduces its path to an
 * upper-case letter, strictly with RootLetter or from a longer path with PathLetter. The volume,
 * label and space calls then pass that letter to ReadyRoot, which finds the root folder or sets
 * the last error. The remembered error mode is the one piece of state held here.
 */
#include "platform/win/Volume.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstdlib>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>

#include "platform/rtl/StrUtils.h"
#include "platform/win/FileFaults.h"
#include "platform/win/PathMap.h"
#include "platform/win/Prefix.h"
#include "platform/win/Registry.h"
#include "platform/win/WinError.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kWineDrivesKey[] = u"Software\\Wine\\Drives";

struct TDriveKind {
  const char16_t* Name;
  Cardinal Type;
};

constexpr TDriveKind kDriveKinds[] = {
    {u"hd", DRIVE_FIXED},         {u"cdrom", DRIVE_CDROM},     {u"floppy", DRIVE_REMOVABLE},
    {u"network", DRIVE_REMOTE},   {u"ramdisk", DRIVE_RAMDISK},
};

// Upper case is what the arithmetic further down relies on: KindName adds 32 to reach the
// lower-case letter and QueryDosDevice subtracts 'A' to number the volume.
char16_t UpperLetter(char16_t letter) { return letter >= u'a' && letter <= u'z' ? letter - 32 : letter; }

// The letter of "X:" or "X:\"; none for anything else.
std::optional<char16_t> RootLetter(const String& rootPath) {
  // "C:" and "C:\" pass here; "C:\x" is too long. "C:x" has a fitting length and is turned away by
  // the separator test below.
  if (rootPath.size() < 2 || rootPath.size() > 3 || rootPath[1] != u':' || !IsDriveLetter(rootPath[0])) {
    return std::nullopt;
  }
  if (rootPath.size() == 3 && rootPath[2] != u'\\' && rootPath[2] != u'/') return std::nullopt;
  return UpperLetter(rootPath[0]);
}

// The drive letter a path begins with ("X:..."); none for UNC and relative paths.
std::optional<char16_t> PathLetter(const String& path) {
  if (path.size() < 2 || path[1] != u':' || !IsDriveLetter(path[0])) return std::nullopt;
  return UpperLetter(path[0]);
}

String KindName(char16_t letter) {
  // The value names are lower case: 'C' (67) plus 32 is 'c' (99), giving "c:".
  const String valueName = String(1, static_cast<char16_t>(letter + 32)) + u":";
  return RegistryReadText(HKEY_LOCAL_MACHINE, kWineDrivesKey, valueName, KEY_WOW64_64KEY).value_or(String());
}

Cardinal KindOf(char16_t letter) {
  const String name = KindName(letter);
  for (const auto& kind : kDriveKinds) {
    if (SameText(name, kind.Name)) return kind.Type;
  }
  // A drive with no kind recorded, or with one the table does not list, counts as a fixed disk.
  return DRIVE_FIXED;
}

bool IsUncRoot(const String& path) { return path.size() > 2 && path[0] == u'\\' && path[1] == u'\\'; }

// A file that does not open gives an empty line, which callers take as "not set". Trailing
// carriage returns and blanks go, so "DATA \r\n" reads as "DATA".
std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return line;
}

// The drive's root folder, or the error a volume call gives without one.
std::optional<fs::path> ReadyRoot(char16_t letter) {
  // Mapping is tested before the root, so that an unmapped letter and a mapped drive whose target
  // is gone can get different errors.
  if (!IsDriveMapped(letter)) {
    FailWith(ERROR_PATH_NOT_FOUND);
    return std::nullopt;
  }
  auto root = DriveRoot(letter);
  if (root) return root;
  const Cardinal kind = KindOf(letter);
  // An empty floppy or CD-ROM drive is "not ready"; a fixed or network drive without its target is
  // a path not found.
  FailWith(kind == DRIVE_REMOVABLE || kind == DRIVE_CDROM ? ERROR_NOT_READY : ERROR_PATH_NOT_FOUND);
  return std::nullopt;
}

// The recorded text is read as hexadecimal, so "1A2B3C4D" gives 0x1A2B3C4D, and text with no
// leading hexadecimal digits gives 0. The mask keeps the low 32 bits where long has 64. Without
// text, the low 32 bits of the file system's id stand in.
Cardinal SerialOf(const fs::path& root, const struct statvfs& facts) {
  const std::string text = FirstLine(root / ".windows-serial");
  if (!text.empty()) return static_cast<Cardinal>(std::strtoul(text.c_str(), nullptr, 16) & 0xFFFFFFFF);
  return static_cast<Cardinal>(facts.f_fsid);
}

void DescribeFileSystem(Cardinal kind, TVolumeInformation& info) {
  if (kind == DRIVE_CDROM) {
    info.FileSystemName = u"CDFS";
    info.FileSystemFlags = FILE_CASE_SENSITIVE_SEARCH | FILE_UNICODE_ON_DISK | FILE_READ_ONLY_VOLUME;
  } else if (kind == DRIVE_REMOVABLE) {
    info.FileSystemName = u"FAT";
    info.FileSystemFlags = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;
  } else {
    info.FileSystemName = u"NTFS";
    info.FileSystemFlags =
        FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK | FILE_PERSISTENT_ACLS;
  }
}

bool SpaceOf(const fs::path& folder, struct statvfs& facts) {
  if (::statvfs(folder.c_str(), &facts) == 0) return true;
  return FailWithErrno(errno);
}

// One mode for the whole process, not one per thread; it starts at 0.
Cardinal& ErrorMode() {
  static Cardinal mode = 0;
  return mode;
}

}  // namespace

Cardinal GetDriveType(const String& rootPath) {
  // UNC paths are settled first, since PathLetter finds no letter in them and they would end as
  // having no root.
  if (IsUncRoot(rootPath)) return MapWindowsPath(rootPath).Error == ERROR_SUCCESS ? DRIVE_REMOTE : DRIVE_NO_ROOT_DIR;
  const auto letter = PathLetter(rootPath);
  if (!letter || !IsDriveMapped(*letter)) return DRIVE_NO_ROOT_DIR;
  return KindOf(*letter);
}

Cardinal GetLogicalDrives() { return MappedDriveMask(); }

bool GetVolumeInformation(const String& rootPath, TVolumeInformation& info) {
  // Cleared before the first check, so a failed call leaves default values and nothing from an
  // earlier volume.
  info = TVolumeInformation{};
  const auto letter = RootLetter(rootPath);
  if (!letter) return FailWith(ERROR_INVALID_NAME);
  const auto root = ReadyRoot(*letter);
  if (!root) return false;
  struct statvfs facts{};
  if (!SpaceOf(*root, facts)) return false;
  info.VolumeName = Utf8ToString(FirstLine(*root / ".windows-label"));
  info.SerialNumber = SerialOf(*root, facts);
  // Capped at 255: a limit of 143 is reported as 143, a larger one than 255 as 255.
  info.MaxComponentLength = static_cast<Cardinal>(std::min<unsigned long>(facts.f_namemax, 255));
  DescribeFileSystem(KindOf(*letter), info);
  return true;
}

bool SetVolumeLabel(const String& rootPath, const String& volumeName) {
  const auto letter = RootLetter(rootPath);
  if (!letter) return FailWith(ERROR_INVALID_NAME);
  const auto root = ReadyRoot(*letter);
  if (!root) return false;
  if (!EnterFileOperation(TFileOperation::foCreate)) return false;
  std::ofstream out(*root / ".windows-label", std::ios::trunc);
  if (!out) return FailWith(ERROR_ACCESS_DENIED);
  if (!EnterFileOperation(TFileOperation::foWrite)) return false;
  out << StringToUtf8(volumeName) << '\n';
  // Closing writes out what the stream still buffers, so a full disk may show up only here; that
  // is why the stream is tested after it.
  out.close();
  return out ? true : FailWith(ERROR_WRITE_FAULT);
}

bool GetDiskFreeSpaceEx(const String& directory, UInt64* freeBytesAvailable, UInt64* totalBytes,
                        UInt64* totalFreeBytes) {
  const auto letter = PathLetter(directory);
  // The drive is checked before the folder, so that a drive without its medium reports
  // ERROR_NOT_READY. Paths without a letter, such as UNC ones, go straight to the folder.
  if (letter && !ReadyRoot(*letter)) return false;
  const auto folder = ExistingLinuxPath(directory);
  if (!folder) return false;
  struct statvfs facts{};
  if (!SpaceOf(*folder, facts)) return false;
  // statvfs counts blocks in f_frsize units: 1000 available blocks of 4096 bytes are 4,096,000
  // bytes. f_bavail is what an ordinary user may still fill, while f_bfree also includes blocks
  // reserved for the superuser.
  const UInt64 unit = facts.f_frsize;
  if (freeBytesAvailable != nullptr) *freeBytesAvailable = UInt64{facts.f_bavail} * unit;
  if (totalBytes != nullptr) *totalBytes = UInt64{facts.f_blocks} * unit;
  if (totalFreeBytes != nullptr) *totalFreeBytes = UInt64{facts.f_bfree} * unit;
  return true;
}

bool GetDiskFreeSpace(const String& rootPath, Cardinal* sectorsPerCluster, Cardinal* bytesPerSector,
                      Cardinal* numberOfFreeClusters, Cardinal* totalNumberOfClusters) {
  constexpr UInt64 kSector = 512;
  constexpr UInt64 kSectorsPerCluster = 8;
  UInt64 free = 0;
  UInt64 total = 0;
  if (!GetDiskFreeSpaceEx(rootPath, &free, &total, nullptr)) return false;
  // A cluster is 512 * 8 = 4096 bytes and a partial one is dropped. 1 GiB gives 262144 clusters;
  // 32 TiB would give 8589934592, which does not fit a Cardinal and becomes 0xFFFFFFFF.
  auto clusters = [](UInt64 bytes) {
    return static_cast<Cardinal>(std::min<UInt64>(bytes / (kSector * kSectorsPerCluster), 0xFFFFFFFFULL));
  };
  if (sectorsPerCluster != nullptr) *sectorsPerCluster = kSectorsPerCluster;
  if (bytesPerSector != nullptr) *bytesPerSector = kSector;
  if (numberOfFreeClusters != nullptr) *numberOfFreeClusters = clusters(free);
  if (totalNumberOfClusters != nullptr) *totalNumberOfClusters = clusters(total);
  return true;
}

bool QueryDosDevice(const String& deviceName, String& targetPath) {
  const auto letter = RootLetter(deviceName);
  // RootLetter also accepts "C:\", but a device name has no backslash, hence the extra length
  // test.
  if (!letter || deviceName.size() != 2 || !IsDriveMapped(*letter)) return FailWith(ERROR_FILE_NOT_FOUND);
  const String kind = KindName(*letter);
  if (SameText(kind, u"floppy")) {
    targetPath = u"\\Device\\Floppy0";
  } else if (SameText(kind, u"cdrom")) {
    targetPath = u"\\Device\\CdRom0";
  } else {
    // Numbered by letter, so C: is 'C' - 'A' + 1 = 3, "\Device\HarddiskVolume3".
    targetPath = u"\\Device\\HarddiskVolume" + Utf8ToString(std::to_string(*letter - u'A' + 1));
  }
  return true;
}

bool WNetGetConnection(const String& localName, String& remoteName) {
  const auto letter = RootLetter(localName);
  if (!letter || localName.size() != 2) return FailWith(ERROR_NOT_CONNECTED);
  // The link itself tells the share: its target may lead on to anywhere.
  const fs::path devices = DosDevicesPath();
  const std::string link(1, static_cast<char>(*letter + 32));
  std::error_code error;
  fs::path target = fs::read_symlink(devices / (link + ":"), error);
  if (error) return FailWith(ERROR_NOT_CONNECTED);
  // A relative link counts from the folder that holds it, so "unc/server/share" becomes a path
  // below dosdevices.
  if (target.is_relative()) target = devices / target;
  const fs::path relative = target.lexically_normal().lexically_relative((devices / "unc").lexically_normal());
  auto part = relative.begin();
  // A first part of ".." means the target lies outside unc, and a single part names no share. For
  // "server/share/dir" the first two parts give "\\server\share". The empty test comes first
  // because the first part is read right after it.
  if (relative.empty() || *part == ".." || std::next(part) == relative.end()) return FailWith(ERROR_NOT_CONNECTED);
  remoteName = u"\\\\" + Utf8ToString(part->string()) + u"\\" + Utf8ToString(std::next(part)->string());
  return true;
}

// Hands back the previous mode, so a caller can restore it later.
Cardinal SetErrorMode(Cardinal mode) { return std::exchange(ErrorMode(), mode); }
