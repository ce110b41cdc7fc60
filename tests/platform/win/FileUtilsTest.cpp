/*
 * Checks the runtime-library style file helpers in two groups. The name routines work on text
 * alone and need no disk, so they run as plain tests over fixed strings. The others run in a fresh
 * prefix and cover existence, folder creation, dates and attributes, where failure is told by
 * false, by -1, by an error code or by an exception, depending on the routine.
 */
#include "platform/win/FileUtils.h"

#include <gtest/gtest.h>

#include "platform/rtl/Exception.h"
#include "platform/win/Find.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinPath.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

// One row of the table: the name to split, followed by the result expected from each of the five
// extracting routines.
struct TNameCase {
  const char16_t* Name;
  const char16_t* Path;
  const char16_t* Dir;
  const char16_t* File;
  const char16_t* Ext;
  const char16_t* Drive;
};

TEST(FileNameTest, PartsOfANameFollowThePlatform) {
  const TNameCase cases[] = {
      {u"C:\\Data\\Trn\\File.txt", u"C:\\Data\\Trn\\", u"C:\\Data\\Trn", u"File.txt", u".txt", u"C:"},
      {u"C:\\File.txt", u"C:\\", u"C:\\", u"File.txt", u".txt", u"C:"},
      {u"C:File", u"C:", u"C:", u"File", u"", u"C:"},
      {u"C:\\dir.d\\name", u"C:\\dir.d\\", u"C:\\dir.d", u"name", u"", u"C:"},
      {u"\\\\srv\\share\\a\\b.c.d", u"\\\\srv\\share\\a\\", u"\\\\srv\\share\\a", u"b.c.d", u".d", u"\\\\srv\\share"},
      {u"\\\\srv\\share", u"\\\\srv\\", u"\\\\srv", u"share", u"", u"\\\\srv\\share"},
      {u"name.", u"", u"", u"name.", u".", u""},
      {u"\\x\\", u"\\x\\", u"\\x", u"", u"", u""},
      {u"", u"", u"", u"", u"", u""},
  };
  for (const TNameCase& c : cases) {
    const std::string label = StringToUtf8(c.Name);
    EXPECT_EQ(ExtractFilePath(c.Name), c.Path) << label;
    EXPECT_EQ(ExtractFileDir(c.Name), c.Dir) << label;
    EXPECT_EQ(ExtractFileName(c.Name), c.File) << label;
    EXPECT_EQ(ExtractFileExt(c.Name), c.Ext) << label;
    EXPECT_EQ(ExtractFileDrive(c.Name), c.Drive) << label;
  }
}

TEST(FileNameTest, ExtensionsAndDelimitersChangeAsOnThePlatform) {
  EXPECT_EQ(ChangeFileExt(u"C:\\a\\WMenu.ini", u".bak"), u"C:\\a\\WMenu.bak");
  // The dot belongs to the folder, so the extension is appended; in the next case only the last of
  // two extensions goes.
  EXPECT_EQ(ChangeFileExt(u"C:\\a.d\\file", u".ini"), u"C:\\a.d\\file.ini");
  EXPECT_EQ(ChangeFileExt(u"C:\\a\\x.tar.gz", u""), u"C:\\a\\x.tar");
  EXPECT_EQ(ChangeFileExt(u"C:\\a\\WMenu.ini", u"._@#"), u"C:\\a\\WMenu._@#");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"C:\\a"), u"C:\\a\\");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"C:\\a\\"), u"C:\\a\\");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u""), u"\\");
  // Unlike ExtractFileDir, this strips the backslash even from a drive root.
  EXPECT_EQ(ExcludeTrailingPathDelimiter(u"C:\\"), u"C:");
  EXPECT_EQ(ExcludeTrailingPathDelimiter(u"C:\\a"), u"C:\\a");
  // Positions count from 1: the backslash of the two-character text is at 2, while 0 and 3 lie
  // outside and give false. A forward slash is no delimiter here.
  EXPECT_TRUE(IsPathDelimiter(u"a\\", 2));
  EXPECT_FALSE(IsPathDelimiter(u"a\\", 3));
  EXPECT_FALSE(IsPathDelimiter(u"a\\", 0));
  EXPECT_FALSE(IsPathDelimiter(u"a/", 2));
}

class FileUtilsTest : public TPrefixTest {};

TEST_F(FileUtilsTest, ExistenceAndFolderCreation) {
  WriteLinuxFile(OnC("Zel/WMenu.ini"), "[x]");
  EXPECT_TRUE(FileExists(u"C:\\zel\\wmenu.ini"));
  EXPECT_FALSE(FileExists(u"C:\\zel"));
  EXPECT_TRUE(DirectoryExists(u"C:\\ZEL"));
  EXPECT_TRUE(DirectoryExists(u"C:\\"));
  EXPECT_FALSE(DirectoryExists(u"C:\\zel\\wmenu.ini"));
  EXPECT_FALSE(FileExists(u"Q:\\x"));
  // Both missing levels are made inside the existing Zel folder, despite the other spelling and
  // the closing backslash.
  ASSERT_TRUE(ForceDirectories(u"C:\\ZEL\\Common\\Data\\"));
  EXPECT_TRUE(fs::is_directory(OnC("Zel/Common/Data")));
  EXPECT_TRUE(ForceDirectories(u"C:\\zel\\common"));
  EXPECT_FALSE(ForceDirectories(u"Q:\\a\\b"));
  EXPECT_FALSE(ForceDirectories(u"C:\\zel\\wmenu.ini\\sub"));
  // An empty name raises an exception, whereas the unmapped drive and the file in the way above
  // just return false.
  EXPECT_THROW(ForceDirectories(u""), EInOutError);
  ASSERT_TRUE(SetCurrentDir(u"C:\\zel\\Common"));
  // The current folder is reported with the spelling given to SetCurrentDir, not with the Zel
  // stored on disk.
  EXPECT_EQ(GetCurrentDir(), u"C:\\zel\\Common");
  EXPECT_EQ(ExpandFileName(u"..\\WMenu.ini"), u"C:\\zel\\WMenu.ini");
  // Both names are relative to C:\zel\Common, so the file moves from the Zel folder into
  // Common\Data.
  EXPECT_TRUE(RenameFile(u"..\\wmenu.ini", u"Data\\WMenu.old"));
  EXPECT_TRUE(FileExists(u"C:\\Zel\\Common\\Data\\WMenu.old"));
  EXPECT_FALSE(SetCurrentDir(u"C:\\none"));
}

TEST_F(FileUtilsTest, AgesAndDatesRoundTrip) {
  WriteLinuxFile(OnC("f.txt"), "x");
  const TDateTime when = EncodeDateTime(2016, 1, 15, 10, 20, 31, 500);
  ASSERT_EQ(FileSetDate(u"C:\\F.TXT", when), 0);
  TDateTime read = 0;
  ASSERT_TRUE(FileAge(u"C:\\f.txt", read));
  EXPECT_DOUBLE_EQ(read, when);
  const Integer age = FileAge(u"C:\\f.txt");
  // The packed file date holds seconds in steps of two, so 31.5 seconds becomes 30. The TDateTime
  // form above keeps the milliseconds, and the even 6 seconds used below survive packing
  // unchanged.
  EXPECT_EQ(FileDateToDateTime(age), EncodeDateTime(2016, 1, 15, 10, 20, 30, 0));
  EXPECT_EQ(DateTimeToFileDate(FileDateToDateTime(age)), age);
  ASSERT_EQ(FileSetDate(u"C:\\f.txt", DateTimeToFileDate(EncodeDateTime(2001, 2, 3, 4, 5, 6, 0))), 0);
  std::unique_ptr<TWinFile> file = CreateFile(u"C:\\f.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(FileDateToDateTime(FileGetDate(*file)), EncodeDateTime(2001, 2, 3, 4, 5, 6, 0));
  // Setting the date opens for writing without sharing: an open reader is in the way.
  EXPECT_EQ(FileSetDate(u"C:\\f.txt", when), static_cast<Integer>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(FileAge(u"C:\\missing.txt"), -1);
  fs::create_directories(OnC("dir"));
  // A folder has no age and gives the same -1 as a missing file.
  EXPECT_EQ(FileAge(u"C:\\dir"), -1);
}

TEST_F(FileUtilsTest, AttributeRoutinesReportErrorsAsCodes) {
  WriteLinuxFile(OnC("f.txt"), "x");
  EXPECT_EQ(FileSetAttr(u"C:\\f.txt", faReadOnly), 0);
  EXPECT_EQ(FileGetAttr(u"C:\\f.txt") & 1, 1);
  EXPECT_EQ(FileGetAttr(u"C:\\none.txt"), -1);
  // The setter returns the error code itself, while the getter above can only answer -1.
  EXPECT_EQ(FileSetAttr(u"C:\\none.txt", 0), static_cast<Integer>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
