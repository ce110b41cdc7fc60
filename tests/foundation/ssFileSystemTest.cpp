/*
 * Checks which file system name a drive letter yields and how long that name is kept. Each test
 * maps folders as drives, and may write a drive kind, before the name is asked for; a mapped drive
 * without a written kind reads as NTFS.
 */
#include "foundation/ssFileSystem.h"

#include <gtest/gtest.h>

#include "tests/fixtures/WindowsIdentity.h"
#include "tests/platform/win/FileTestSupport.h"

namespace {

class ssFileSystemTest : public TPrefixTest {};

TEST_F(ssFileSystemTest, NamesTheFileSystemOfEachKindOfDrive) {
  MapDrive(u'A', FPrefix.MakeFolder("floppy"));
  WriteDriveKind(u'A', u"floppy");
  MapDrive(u'E', FPrefix.MakeFolder("cd"));
  WriteDriveKind(u'E', u"cdrom");

  const TssFileSystem fixed(u'c');
  EXPECT_EQ(fixed.DriveLetter(), u'C');
  EXPECT_EQ(fixed.FileSystemName(), u"NTFS");
  EXPECT_TRUE(fixed.IsNTFS());
  EXPECT_FALSE(fixed.IsFAT16());

  const TssFileSystem floppy(u'A');
  EXPECT_TRUE(floppy.IsFAT16());
  EXPECT_FALSE(floppy.IsFAT32());

  const TssFileSystem cd(u'E');
  EXPECT_EQ(cd.FileSystemName(), u"CDFS");
  EXPECT_FALSE(cd.IsNTFS() || cd.IsFAT16() || cd.IsFAT32() || cd.IsHPFS());
}

TEST_F(ssFileSystemTest, MissingDriveHasNoNameAndIsAskedAgain) {
  // The empty answer for an unmapped drive is not kept, so this same object finds NTFS once D is
  // mapped. A name that was found lasts until the letter changes.
  TssFileSystem drive(u'D');
  EXPECT_EQ(drive.FileSystemName(), u"");
  EXPECT_FALSE(drive.IsNTFS());
  MapDrive(u'D', FPrefix.MakeFolder("d"));
  EXPECT_EQ(drive.FileSystemName(), u"NTFS");
}

TEST_F(ssFileSystemTest, NewLetterForgetsTheNameRead) {
  MapDrive(u'E', FPrefix.MakeFolder("cd"));
  WriteDriveKind(u'E', u"cdrom");
  TssFileSystem drive(u'C');
  ASSERT_EQ(drive.FileSystemName(), u"NTFS");
  drive.SetDriveLetter(u'e');
  EXPECT_EQ(drive.DriveLetter(), u'E');
  EXPECT_EQ(drive.FileSystemName(), u"CDFS");
}

}  // namespace
