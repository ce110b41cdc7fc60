/*
 * Checks the folder paths of an installed suite, the data path of a client, the stripping of
 * quotes, the start flags of the service mode and the message texts for the backup drive. The path
 * and flag tests run on the fixture's installation, and the flags depend on both the program's
 * file name and the start file. The message texts need no installation, but they exist only
 * between the unit's initialization and its finalization, so that test calls both itself.
 */
#include "environment/Y40SuiteFolder.h"

#include <gtest/gtest.h>

#include <set>

#include "foundation/aaComFolder.h"
#include "platform/rtl/Format.h"
#include "platform/win/Library.h"
#include "tests/fixtures/SuiteInstallation.h"

namespace {

using fixtures::TSuiteInstallation;

std::string Utf8(const String& s) { return StringToUtf8(s); }

class Y40SuiteFolderTest : public ::testing::Test {
 protected:
  TSuiteInstallation Suite;
};

TEST_F(Y40SuiteFolderTest, FoldersOfTheSuite) {
  // The functions named FolderPath end in a backslash and those named Folder do not, which matters
  // to code that appends a name.
  EXPECT_EQ(Utf8(GetSharedFolderPath()), "C:\\ZEL\\Shared\\");
  EXPECT_EQ(Utf8(GetDataFolderPath()), "C:\\ZEL\\Data\\");
  EXPECT_EQ(Utf8(GetCommonDataFolder()), "C:\\ZEL\\Data");
  EXPECT_EQ(Utf8(GetUvrFolder()), "C:\\ZEL\\UVR");
  EXPECT_EQ(Utf8(GetUvrFolderPath()), "C:\\ZEL\\UVR\\");
  EXPECT_EQ(Utf8(GetRqsStartPath()), "C:\\ZEL\\Data\\RQSSTART");
}

TEST_F(Y40SuiteFolderTest, ClientDataPathOnADrive) {
  struct Case {
    String Drive;
    Integer Office;
    Integer Client;
    String Suffix;
    String Path;
  };
  // The folder name is the office in at least five digits and the client in at least three: 123
  // and 45 give 00123045, while 123456 and 1000 stay uncut. Only the letter of the drive text
  // counts, so e:\data gives e:\ZEL, and an empty drive keeps the C: of the installation.
  const Case cases[] = {
      {u"D:", 1, 1, u"", u"D:\\ZEL\\ZelDt\\00001001"},
      {u"e:\\data", 123, 45, u"\\00\\ETAX40_W", u"e:\\ZEL\\ZelDt\\00123045\\00\\ETAX40_W"},
      {u"C:", 123456, 1000, u"", u"C:\\ZEL\\ZelDt\\1234561000"},
      {u"", 1, 2, u"", u"C:\\ZEL\\ZelDt\\00001002"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(BuildClientDataPath(c.Drive, c.Office, c.Client, c.Suffix)), Utf8(c.Path)) << Utf8(c.Drive);
  }
}

TEST_F(Y40SuiteFolderTest, ClientDataPathKeepsACompanyRootWithoutDriveLetter) {
  TSuiteInstallation::SetCommonFolderOverride(u"CompanyRootFolder", u"\\\\server\\share\\ZEL");
  // Follows the override, so that the common folder object is made anew with the changed root.
  TaaCommonFolder::CreateObject();
  EXPECT_EQ(Utf8(BuildClientDataPath(u"D:", 1, 1, u"")), "\\\\server\\share\\ZEL\\ZelDt\\00001001");
  EXPECT_EQ(Utf8(GetUvrFolder()), "\\\\server\\share\\ZEL\\UVR");
}

TEST_F(Y40SuiteFolderTest, StripQuotesRemovesOnePairOnly) {
  // A pair goes only when both ends have a quote, and only the outer one. A lone quote is first
  // and last character at once and leaves an empty text.
  const std::pair<String, String> cases[] = {
      {u"\"2015\"", u"2015"}, {u"\"2015", u"\"2015"}, {u"2015\"", u"2015\""}, {u"\"\"", u""},
      {u"\"", u""},           {u"", u""},             {u"\"\"x\"\"", u"\"x\""},
  };
  for (const auto& [text, stripped] : cases) EXPECT_EQ(Utf8(StripQuotes(text)), Utf8(stripped)) << Utf8(text);
}

TEST_F(Y40SuiteFolderTest, StartFlagsOfTheServiceMode) {
  struct Case {
    String Program;
    const char* StartFile;  // nullptr: no start file
    bool RqsStart;
    bool LanStart;
  };
  const String suite = u"C:\\ZEL\\Bin\\Y40W2015.exe";
  // A flag is on only for the value 1, quoted or not; 2, 0, a missing key, a missing section and a
  // missing file all leave it off.
  const Case cases[] = {
      {suite, "[RQSSTART]\r\nRQSFLG=1\r\nLANFLG=1\r\n", true, true},
      {suite, "[RQSSTART]\r\nRQSFLG=2\r\nLANFLG=\"1\"\r\n", false, true},
      {suite, "[RQSSTART]\r\nLANFLG=0\r\n", false, false},
      {suite, "[Other]\r\nRQSFLG=1\r\n", false, false},
      {suite, nullptr, false, false},
      {u"C:\\MDR5100W\\Menu.exe", "[RQSSTART]\r\nRQSFLG=1\r\n", true, false},
      // The statutory system has no service mode.
      {u"C:\\ZEL\\Zu2015\\DiVadi.exe", "[RQSSTART]\r\nRQSFLG=1\r\nLANFLG=1\r\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.StartFile == nullptr ? "no file" : c.StartFile);
    SetProgramFileName(c.Program);
    // Removes the file of the case before, which the case without a start file would otherwise
    // read.
    DeleteFile(GetRqsStartPath());
    if (c.StartFile != nullptr) TSuiteInstallation::WriteFile(GetRqsStartPath(), c.StartFile);
    EXPECT_EQ(IsRqsStart(), c.RqsStart);
    EXPECT_EQ(IsLanStart(), c.LanStart);
  }
  // The last case left its file and the statutory host in place: the reader still gives 1 where
  // IsRqsStart answered false, so the host is judged there and not in the reader.
  EXPECT_EQ(Utf8(ReadRqsStartIni(u"RQSSTART", u"RQSFLG")), "1");
}

TEST(Y40SuiteFolderUnitTest, TheBackupDriveTextsAreHeldFromInitializationToFinalization) {
  const auto message = [](int i) { return BackupDriveCheckMessage(static_cast<TBackupDriveCheck>(i)); };
  Y40SuiteFolderInitialization();
  std::set<String> texts;
  for (int i = 0; i < BackupDriveCheckCount; ++i) {
    EXPECT_FALSE(message(i).empty()) << "message " << i;
    EXPECT_EQ(message(i).back(), u'。') << Utf8(message(i));
    texts.insert(message(i));
  }
  // A set drops duplicates, so its size reaches the count only when no two checks share a text.
  EXPECT_EQ(texts.size(), size_t{BackupDriveCheckCount}) << "each check has a message of its own";
  EXPECT_EQ(Utf8(Format(BackupDriveRootTemplate(), u"D")), "D:\\");
  Y40SuiteFolderFinalization();
  // After finalization the calls still answer, with empty texts.
  for (int i = 0; i < BackupDriveCheckCount; ++i) EXPECT_TRUE(message(i).empty()) << "message " << i;
  EXPECT_TRUE(BackupDriveRootTemplate().empty());
}

}  // namespace
