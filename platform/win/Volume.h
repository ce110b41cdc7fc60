#pragma once
// Drives and volumes as the system's volume calls report them, over the drives of the prefix
// (Prefix.h). A drive's kind is its value under HKLM\Software\Wine\Drives ("hd", "cdrom",
// "floppy", "network", "ramdisk"), else fixed; an unmapped letter has no root. A mapped drive
// whose link dangles is a drive without its medium. The volume label and serial number are
// the first lines of ".windows-label" and ".windows-serial" (hexadecimal) in the drive's root,
// as Wine keeps them; the file system is "NTFS" on fixed, remote and RAM drives, "CDFS" on
// CD-ROM drives and "FAT" on removable ones; space comes from statvfs.

#include "platform/rtl/Types.h"
#include "platform/win/WinError.h"

constexpr Cardinal DRIVE_UNKNOWN = 0;
constexpr Cardinal DRIVE_NO_ROOT_DIR = 1;
constexpr Cardinal DRIVE_REMOVABLE = 2;
constexpr Cardinal DRIVE_FIXED = 3;
constexpr Cardinal DRIVE_REMOTE = 4;
constexpr Cardinal DRIVE_CDROM = 5;
constexpr Cardinal DRIVE_RAMDISK = 6;

constexpr Cardinal FILE_CASE_SENSITIVE_SEARCH = 0x00000001;
constexpr Cardinal FILE_CASE_PRESERVED_NAMES = 0x00000002;
constexpr Cardinal FILE_UNICODE_ON_DISK = 0x00000004;
constexpr Cardinal FILE_PERSISTENT_ACLS = 0x00000008;
constexpr Cardinal FILE_READ_ONLY_VOLUME = 0x00080000;

// The kind of the drive of a root path ("C:\", "C:"; a UNC root is remote).
Cardinal GetDriveType(const String& rootPath);
// Bit 0 for A: .. bit 25 for Z:, for every mapped drive.
Cardinal GetLogicalDrives();

struct TVolumeInformation {
  String VolumeName;
  Cardinal SerialNumber = 0;
  Cardinal MaxComponentLength = 0;
  Cardinal FileSystemFlags = 0;
  String FileSystemName;
};

// False with ERROR_PATH_NOT_FOUND for an unmapped drive, ERROR_NOT_READY for a removable or
// CD-ROM drive without its medium (another drive without its target also gives
// ERROR_PATH_NOT_FOUND), ERROR_INVALID_NAME for a path that is not a drive root.
bool GetVolumeInformation(const String& rootPath, TVolumeInformation& info);
// Writes the label file of the drive's root.
bool SetVolumeLabel(const String& rootPath, const String& volumeName);

// Space of the volume that holds directory (any existing folder), in bytes.
bool GetDiskFreeSpaceEx(const String& directory, UInt64* freeBytesAvailable, UInt64* totalBytes,
                        UInt64* totalFreeBytes);
// The same in clusters of 8 sectors of 512 bytes, counts saturated at 0xFFFFFFFF.
bool GetDiskFreeSpace(const String& rootPath, Cardinal* sectorsPerCluster, Cardinal* bytesPerSector,
                      Cardinal* numberOfFreeClusters, Cardinal* totalNumberOfClusters);

// The device behind "X:": "\Device\Floppy0" for a floppy drive, "\Device\CdRom0" for a CD-ROM
// drive, "\Device\HarddiskVolumeN" otherwise.
bool QueryDosDevice(const String& deviceName, String& targetPath);
// The share a drive is linked to (a drive whose link leads into dosdevices/unc/SERVER/SHARE):
// "\\SERVER\SHARE"; False with ERROR_NOT_CONNECTED for any other drive.
bool WNetGetConnection(const String& localName, String& remoteName);

// Critical-error boxes do not exist here; the mode is only remembered.
Cardinal SetErrorMode(Cardinal mode);
