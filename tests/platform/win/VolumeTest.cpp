/*
 * Checks how drives of a prefix are presented as Windows volumes. A test links a letter to a Linux
 * folder with MapDrive and may give it a kind through SetDriveKind; the queries then combine both
 * with small files in the drive's root and with the facts of the Linux file system. Failing calls
 * are followed at once by a look at GetLastError, since the code tells an empty drive from a
 * missing one.
 */
#include "platform/win/Volume.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include "platform/win/Registry.h"
#include "platform/win/WinError.h"
#include "tests/platform/win/FileTestSupport.h"

namespace {

class VolumeTest : public TPrefixTest {
 protected:
  static void SetDriveKind(const String& letter, const String& kind) {
    TRegistry registry(KEY_ALL_ACCESS | KEY_WOW64_64KEY);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    // A failing ASSERT leaves only this helper; the calling test goes on without the kind.
    ASSERT_TRUE(registry.OpenKey(u"Software\\Wine\\Drives", true));
    registry.WriteString(letter, kind);
  }
};

TEST_F(VolumeTest, TheDriveKindComesFromWinesDrivesKey) {
  MapDrive(u'D', FPrefix.MakeFolder("cd"));
  MapDrive(u'A', FPrefix.MakeFolder("floppy"));
  MapDrive(u'N', FPrefix.MakeFolder("share"));
  MapDrive(u'R', FPrefix.MakeFolder("ram"));
  MapDrive(u'E', FPrefix.MakeFolder("plain"));
  SetDriveKind(u"d:", u"cdrom");
  SetDriveKind(u"a:", u"floppy");
  SetDriveKind(u"N:", u"network");
  SetDriveKind(u"r:", u"ramdisk");
  SetDriveKind(u"c:", u"hd");
  // Letters match in either case, and the root may lack its backslash. E has a folder but no kind
  // and counts as fixed, while Q has no mapping at all.
  const std::pair<const char16_t*, Cardinal> cases[] = {
      {u"C:\\", DRIVE_FIXED},   {u"d:\\", DRIVE_CDROM},  {u"A:", DRIVE_REMOVABLE}, {u"N:\\", DRIVE_REMOTE},
      {u"R:\\", DRIVE_RAMDISK}, {u"E:\\", DRIVE_FIXED},  {u"Q:\\", DRIVE_NO_ROOT_DIR},
  };
  for (const auto& [root, kind] : cases) EXPECT_EQ(GetDriveType(root), kind) << StringToUtf8(root);
  // Bit 0 stands for A, so the drives A, C, D, E, N and R give bits 0, 2, 3, 4, 13 and 17.
  EXPECT_EQ(GetLogicalDrives(), (1u << 0) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 13) | (1u << 17));
  String device;
  ASSERT_TRUE(QueryDosDevice(u"A:", device));
  EXPECT_EQ(device, u"\\Device\\Floppy0");
  ASSERT_TRUE(QueryDosDevice(u"C:", device));
  EXPECT_EQ(device.find(u"Floppy"), String::npos);
}

TEST_F(VolumeTest, LabelSerialAndFileSystemDescribeTheVolume) {
  // The line end of both files must not reach the results, and the serial is read as hexadecimal
  // digits.
  WriteLinuxFile(OnC(".windows-label"), "ZEL DISK\n");
  WriteLinuxFile(OnC(".windows-serial"), "1234abcd\n");
  TVolumeInformation info;
  ASSERT_TRUE(GetVolumeInformation(u"C:\\", info));
  EXPECT_EQ(info.VolumeName, u"ZEL DISK");
  EXPECT_EQ(info.SerialNumber, 0x1234abcdu);
  EXPECT_EQ(info.FileSystemName, u"NTFS");
  EXPECT_GT(info.MaxComponentLength, 0u);
  ASSERT_TRUE(SetVolumeLabel(u"C:\\", u"NEW"));
  ASSERT_TRUE(GetVolumeInformation(u"c:", info));
  EXPECT_EQ(info.VolumeName, u"NEW");
  MapDrive(u'A', FPrefix.MakeFolder("floppy"));
  SetDriveKind(u"a:", u"floppy");
  ASSERT_TRUE(GetVolumeInformation(u"A:\\", info));
  EXPECT_EQ(info.FileSystemName, u"FAT");
  // Only the root of a drive is accepted; a folder below it is an invalid name here.
  EXPECT_FALSE(GetVolumeInformation(u"C:\\windows\\", info));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_NAME);
}

TEST_F(VolumeTest, ADriveWithoutItsMediumIsNotReady) {
  // Both targets are missing, but only D is marked as a disc drive. That makes D "not ready",
  // whereas F gives the same error as Q, which is not mapped.
  MapDrive(u'D', FPrefix.Root() / "no-such-disc");
  SetDriveKind(u"d:", u"cdrom");
  MapDrive(u'F', FPrefix.Root() / "no-such-folder");
  TVolumeInformation info;
  EXPECT_EQ(GetDriveType(u"D:\\"), DRIVE_CDROM);
  EXPECT_NE(GetLogicalDrives() & (1u << 3), 0u);
  EXPECT_FALSE(GetVolumeInformation(u"D:\\", info));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
  EXPECT_FALSE(GetVolumeInformation(u"F:\\", info));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(GetVolumeInformation(u"Q:\\", info));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  UInt64 free = 0;
  EXPECT_FALSE(GetDiskFreeSpaceEx(u"D:\\", &free, nullptr, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
}

TEST_F(VolumeTest, FreeAndTotalSpaceAreThoseOfTheFileSystemBehindTheDrive) {
  UInt64 free = 0;
  UInt64 total = 0;
  ASSERT_TRUE(GetDiskFreeSpaceEx(u"C:\\windows", &free, &total, nullptr));
  struct statvfs facts{};
  ASSERT_EQ(::statvfs(FPrefix.DriveC().c_str(), &facts), 0);
  // f_blocks counts units of f_frsize. Free space is only checked for its bounds because other
  // programs may change it between the two calls.
  EXPECT_EQ(total, UInt64{facts.f_blocks} * facts.f_frsize);
  EXPECT_LE(free, total);
  EXPECT_GT(free, 0u);
}

TEST_F(VolumeTest, ADriveLinkedToAShareNamesItsConnection) {
  MapUncShare(u"server", u"data", FPrefix.MakeFolder("share"));
  // The link leads into the prefix's own place for shares, whose last two parts, server and data,
  // make up the remote name. C leads to no share, hence "not connected".
  MapDrive(u'N', FPrefix.Root() / "dosdevices" / "unc" / "server" / "data");
  String remote;
  ASSERT_TRUE(WNetGetConnection(u"N:", remote));
  EXPECT_EQ(remote, u"\\\\server\\data");
  EXPECT_FALSE(WNetGetConnection(u"C:", remote));
  EXPECT_EQ(GetLastError(), ERROR_NOT_CONNECTED);
}

}  // namespace
