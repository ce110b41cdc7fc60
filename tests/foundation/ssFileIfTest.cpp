/*
 * Checks TssFileInfo, which gives the size, attributes and times of a named file and can change
 * its attributes and last write time, together with the conversions between local date values and
 * file times. Files are made on the Linux side and read through their Windows names. A name that
 * cannot be read yields IsOK false and fixed values of 0 or -1, so callers have to ask IsOK first.
 */
#include "foundation/ssFileIf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "foundation/ssFileTimeUty.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/WinFile.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

class ssFileIfTest : public TPrefixTest {
 protected:
  static TComponentPtr<TssFileInfo> Info(const String& fileName) {
    auto info = MakeComponent<TssFileInfo>(nullptr);
    info->SetFileName(fileName);
    return info;
  }
};

TEST_F(ssFileIfTest, TimesConvertBothWaysToTheSecond) {
  const TDateTime when = EncodeDateTime(2015, 12, 1, 12, 30, 45, 0);
  TFileTime fileTime = 0;
  ASSERT_TRUE(LocalDateTimeToFileTime(fileTime, when));
  // TDateTime counts in days, so 1.0 / 86400000 is one millisecond, which leaves room for
  // floating-point rounding.
  EXPECT_NEAR(FileTimeToLocalDateTime(fileTime), when, 1.0 / 86400000);
}

TEST_F(ssFileIfTest, ReadsSizeAttributesAndTimes) {
  WriteLinuxFile(OnC("a.txt"), "12345");
  const auto info = Info(u"C:\\a.txt");
  ASSERT_TRUE(info->IsOK());
  EXPECT_EQ(info->FileSize(), 5);
  EXPECT_EQ(info->Attribute() & static_cast<Integer>(FILE_ATTRIBUTE_ARCHIVE), static_cast<Integer>(FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_GT(info->LastWriteTime(), EncodeDate(2000, 1, 1));
  EXPECT_GT(info->CreationTime(), EncodeDate(2000, 1, 1));
}

// The component has read a file of 5 bytes before, so a size of 0 shows that the old facts are
// dropped.
TEST_F(ssFileIfTest, MissingFilesAndFoldersGiveNothingAndNoStaleSize) {
  WriteLinuxFile(OnC("a.txt"), "12345");
  fs::create_directories(OnC("dir"));
  auto info = Info(u"C:\\a.txt");
  for (const String name : {u"C:\\missing.txt", u"C:\\dir"}) {
    info->SetFileName(name);
    EXPECT_FALSE(info->IsOK());
    EXPECT_EQ(info->FileSize(), 0);
    EXPECT_EQ(info->Attribute(), -1);
    EXPECT_EQ(info->LastWriteTime(), -1);
    EXPECT_EQ(info->AttributePlus(1), -1);
    EXPECT_EQ(info->AttributeMinus(1), -1);
    // Stamping a file that is not there must pass quietly and must not create it, which the check
    // after the loop confirms.
    info->SetLastWriteTime(EncodeDate(2001, 1, 1));
  }
  EXPECT_FALSE(fs::exists(OnC("missing.txt")));
}

// Windows refuses to open a read-only file for writing, so the stamp has to succeed in spite of
// the attribute and leave it set.
TEST_F(ssFileIfTest, StampingAReadOnlyFileKeepsItReadOnly) {
  WriteLinuxFile(OnC("ro.txt"), "x");
  ASSERT_TRUE(SetFileAttributes(u"C:\\ro.txt", FILE_ATTRIBUTE_READONLY));
  const auto info = Info(u"C:\\ro.txt");
  const TDateTime when = EncodeDateTime(2010, 4, 1, 9, 15, 30, 0);
  info->SetLastWriteTime(when);
  EXPECT_NEAR(info->LastWriteTime(), when, 1.0 / 86400);
  EXPECT_NE(info->Attribute() & static_cast<Integer>(FILE_ATTRIBUTE_READONLY), 0);
  // A second component reads the file anew, so the time cannot be one that the first merely
  // remembered.
  EXPECT_NEAR(Info(u"C:\\ro.txt")->LastWriteTime(), when, 1.0 / 86400);

  // SetFileAttributes above replaced all attributes by the read-only one, so removing it leaves 0.
  const Integer rest = info->AttributeMinus(static_cast<Integer>(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(rest, 0);
  EXPECT_EQ(info->Attribute(), static_cast<Integer>(FILE_ATTRIBUTE_NORMAL));  // no bit left
  EXPECT_EQ(info->AttributePlus(static_cast<Integer>(FILE_ATTRIBUTE_HIDDEN)) & static_cast<Integer>(FILE_ATTRIBUTE_HIDDEN),
            static_cast<Integer>(FILE_ATTRIBUTE_HIDDEN));
}

TEST_F(ssFileIfTest, FilesOverFourGibibytesReportTheirFullSize) {
  const fs::path big = OnC("big.bin");
  WriteLinuxFile(big, "");
  // The size is 5368709127. Its low 32 bits alone would give 1073741831, so losing the high part
  // would show.
  fs::resize_file(big, (5ull << 30) + 7);  // sparse
  EXPECT_EQ(Info(u"C:\\big.bin")->FileSize(), static_cast<Int64>((5ull << 30) + 7));
}

TEST_F(ssFileIfTest, AFileLockedForWritingCannotBeRead) {
  WriteLinuxFile(OnC("locked.txt"), "x");
  // Opened with share mode 0, and holder must live until the check, since closing it would release
  // the file.
  const auto holder = CreateFile(u"C:\\locked.txt", GENERIC_WRITE, 0, OPEN_EXISTING);
  ASSERT_TRUE(holder);
  EXPECT_FALSE(Info(u"C:\\locked.txt")->IsOK());
}

}  // namespace
