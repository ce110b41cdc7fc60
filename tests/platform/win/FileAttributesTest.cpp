/*
 * Checks how Windows file attributes and times map onto a Linux file. The attribute bits are kept
 * as text in an extended attribute, while read-only also shows in the file's write permissions.
 * The fixture makes a one-byte a.txt on drive C, and the tests change it from one side, through
 * the Windows calls or the Linux ones, and read it from the other. The last test converts times
 * without any file.
 */
#include "platform/win/FileAttributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>

#include "platform/win/FileOperations.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

class FileAttributesTest : public TPrefixTest {
 protected:
  void SetUp() override { WriteLinuxFile(OnC("a.txt"), "a"); }

  bool HasUserXattrs() {
    if (::setxattr(OnC("a.txt").c_str(), "user.probe", "1", 1, 0) == 0) return true;
    // Only ENOTSUP counts as missing support. After any other error the test still runs and fails,
    // so that a real fault is not hidden by a skip.
    return errno != ENOTSUP;
  }

  std::string StoredText() {
    char value[32] = {};
    // Gives an empty string when the attribute is missing, and also when its text is longer than
    // the 31 bytes offered.
    const ssize_t length = ::getxattr(OnC("a.txt").c_str(), "user.DOSATTRIB", value, sizeof value - 1);
    return length < 0 ? std::string() : std::string(value, static_cast<std::size_t>(length));
  }
};

TEST_F(FileAttributesTest, KeepsTheBitsInTheExtendedAttributeAsWineDoes) {
  if (!HasUserXattrs()) GTEST_SKIP() << "no user extended attributes here";
  // Nothing is stored yet, so this is the default for a file. The capital letters also check that
  // the name is found without regard to case.
  EXPECT_EQ(GetFileAttributes(u"C:\\A.TXT"), FILE_ATTRIBUTE_ARCHIVE);
  ASSERT_TRUE(SetFileAttributes(u"C:\\a.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  // Hidden is 2 and system is 4, stored together as hexadecimal text.
  EXPECT_EQ(StoredText(), "0x6");
  EXPECT_EQ(GetFileAttributes(u"C:\\a.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  ASSERT_TRUE(SetFileAttributes(u"C:\\a.txt", FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(GetFileAttributes(u"C:\\a.txt"), FILE_ATTRIBUTE_NORMAL);
  // Written by another program of the prefix.
  ASSERT_EQ(::setxattr(OnC("a.txt").c_str(), "user.DOSATTRIB", "0x22", 4, 0), 0);
  // 0x22 is 0x20 for archive plus 0x2 for hidden.
  EXPECT_EQ(GetFileAttributes(u"C:\\a.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
  fs::create_directories(OnC("sub"));
  EXPECT_EQ(GetFileAttributes(u"C:\\sub"), FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileAttributesTest, ReadOnlyGuardsTheFileAndShowsInTheWriteBits) {
  ASSERT_TRUE(SetFileAttributes(u"C:\\a.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(fs::status(OnC("a.txt")).permissions() & fs::perms::owner_write, fs::perms::none);
  EXPECT_NE(GetFileAttributes(u"C:\\a.txt") & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_EQ(CreateFile(u"C:\\a.txt", GENERIC_WRITE, 0, OPEN_EXISTING), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_FALSE(DeleteFile(u"C:\\a.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // The handle is a temporary that closes at the end of this statement, so it is not open when the
  // file is deleted below.
  EXPECT_NE(CreateFile(u"C:\\a.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), nullptr);
  // Setting attributes without the read-only bit gives the write permission back, and only then
  // can the file be deleted.
  ASSERT_TRUE(SetFileAttributes(u"C:\\a.txt", FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_TRUE(DeleteFile(u"C:\\a.txt"));
}

TEST_F(FileAttributesTest, WriteBitsAloneMakeAFileReadOnly) {
  // Takes the write permission from everyone without storing any attribute, so the read-only bit
  // seen next can come only from the permissions.
  fs::permissions(OnC("a.txt"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  EXPECT_EQ(GetFileAttributes(u"C:\\a.txt"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
  EXPECT_EQ(GetFileAttributes(u"C:\\missing.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

TEST_F(FileAttributesTest, TimesComeFromTheFileAndCanBeSet) {
  std::unique_ptr<TWinFile> file = CreateFile(u"C:\\a.txt", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  ASSERT_NE(file, nullptr);
  TSystemTime fields;
  fields.Year = 2016;
  fields.Month = 1;
  fields.Day = 31;
  fields.Hour = 23;
  fields.Minute = 59;
  fields.Second = 58;
  fields.Milliseconds = 250;
  TFileTime when = 0;
  ASSERT_TRUE(SystemTimeToFileTime(fields, when));
  // Only the last write time is passed; the two null pointers stand for times that are not to be
  // set.
  ASSERT_TRUE(file->SetFileTime(nullptr, nullptr, &when));
  TFileInformation info;
  ASSERT_TRUE(file->GetInformation(info));
  EXPECT_EQ(info.LastWriteTime, when);
  EXPECT_EQ(info.Size, 1u);
  file.reset();
  struct stat status{};
  ASSERT_EQ(::stat(OnC("a.txt").c_str(), &status), 0);
  // 31 January 2016, 23:59:58 UTC in seconds since 1970; the 250 milliseconds appear below as
  // nanoseconds.
  EXPECT_EQ(status.st_mtim.tv_sec, 1454284798);
  EXPECT_EQ(status.st_mtim.tv_nsec, 250'000'000);
}

TEST(FileTimeTest, ConvertsCalendarFieldsAndDosStamps) {
  TSystemTime fields;
  // Time 0 is the start of 1601, from which file times count in steps of 100 nanoseconds.
  ASSERT_TRUE(FileTimeToSystemTime(0, fields));
  EXPECT_EQ(fields.Year, 1601);
  EXPECT_EQ(fields.DayOfWeek, 1);  // a Monday
  TFileTime leap = 0;
  // The third field is the day of the week. It is left 0 on the way in and worked out from the
  // date on the way back.
  ASSERT_TRUE(SystemTimeToFileTime({2000, 2, 0, 29, 12, 30, 15, 0}, leap));
  ASSERT_TRUE(FileTimeToSystemTime(leap, fields));
  EXPECT_EQ(fields.Month, 2);
  EXPECT_EQ(fields.Day, 29);
  EXPECT_EQ(fields.DayOfWeek, 2);  // a Tuesday
  // 2001 is no leap year, so 29 February is refused and not moved on to 1 March.
  EXPECT_FALSE(SystemTimeToFileTime({2001, 2, 0, 29, 0, 0, 0, 0}, leap));
  Word date = 0;
  Word time = 0;
  TFileTime stamp = 0;
  ASSERT_TRUE(SystemTimeToFileTime({2016, 1, 0, 15, 10, 20, 31, 0}, stamp));
  ASSERT_TRUE(FileTimeToDosDateTime(stamp, date, time));
  EXPECT_EQ(date, ((2016 - 1980) << 9) | (1 << 5) | 15);
  // A DOS time keeps seconds in steps of two, so 31 is stored as 15 and comes back as 30. That is
  // the one second, or 10,000,000 steps of 100 nanoseconds, missing below.
  EXPECT_EQ(time, (10 << 11) | (20 << 5) | 15);
  TFileTime back = 0;
  ASSERT_TRUE(DosDateTimeToFileTime(date, time, back));
  EXPECT_EQ(stamp - back, 10'000'000);  // the odd second is lost
  // DOS dates count their years from 1980, so the last day of 1979 cannot be written as one.
  ASSERT_TRUE(SystemTimeToFileTime({1979, 12, 0, 31, 0, 0, 0, 0}, stamp));
  EXPECT_FALSE(FileTimeToDosDateTime(stamp, date, time));
}

}  // namespace
