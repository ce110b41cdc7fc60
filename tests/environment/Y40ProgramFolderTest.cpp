/*
 * Checks how the program folder and the installed version of a year are found from the running
 * program's file name and the entries of WMenu.ini. The fixture writes one menu for every test,
 * and each test names the host with SetProgramFileName before its first lookup, because the
 * answers depend on it. The last test passes in a version object with an empty display text, which
 * sends the lookup on to the version file in the program folder.
 */
#include "environment/Y40ProgramFolder.h"

#include <gtest/gtest.h>

#include "platform/win/FileUtils.h"
#include "platform/win/Library.h"
#include "tests/fixtures/SuiteInstallation.h"

namespace {

using fixtures::TSuiteInstallation;

std::string Utf8(const String& s) { return StringToUtf8(s); }

const String SuiteProgram = u"C:\\ZEL\\Bin\\Y40W2015.exe";
const String StatutoryProgram = u"C:\\ZEL\\Zu2015\\DiVadi.exe";
const String ServerProgram = u"C:\\MDR5100W\\Bin\\Tool.exe";

// The year programs of the suite and of the statutory system for 2015, and the server
// edition's menu.
class Y40ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the two year programs have an AppDir; the server edition's entry names its program by
    // ExeNameXP instead.
    TSuiteInstallation::WriteWMenu({
        {u"Y40W2015", {{u"AppDir", u"C:\\ZEL\\Y40W2015"}, {u"Version", u"2015年12月版"}}},
        {u"Zu2015", {{u"AppDir", u"C:\\ZEL\\Zu2015"}, {u"Version", u"2016年01月版R1"}}},
        {u"MDR5100W",
         {{u"ExeNameXP", u"C:\\MDR5100W\\Bin\\Menu.exe"}, {u"ParamXP", u"/s"}, {u"Version", u"2016年03月版"}}},
    });
  }

  // Constructed before SetUp runs, so the installation stands when the menu is written.
  TSuiteInstallation Suite;
};

TEST_F(Y40ProgramFolderTest, ProgramFolderAndVersionByHostKind) {
  struct Case {
    String Program;
    Integer Year;
    String Folder;
    String Version;
    String Code;
  };
  // The code is the digits of the version text with any revision after them: 2016年01月版R1 gives
  // 201601R1. A year without a menu entry gives an empty folder, but blanks in place of the
  // digits, not empty texts.
  const Case cases[] = {
      {SuiteProgram, 2015, u"C:\\ZEL\\Y40W2015", u"2015年12月版", u"201512"},
      {SuiteProgram, 2016, u"", u"    年  月版", u"      "},
      {StatutoryProgram, 2015, u"C:\\ZEL\\Zu2015", u"2016年01月版R1", u"201601R1"},
      {StatutoryProgram, 2014, u"", u"    年  月版", u"      "},
      // The server edition has one program for every year.
      {ServerProgram, 2015, u"C:\\MDR5100W\\Bin", u"2016年03月版", u"201603"},
      {ServerProgram, 2030, u"C:\\MDR5100W\\Bin", u"2016年03月版", u"201603"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.Program) + " " + std::to_string(c.Year));
    SetProgramFileName(c.Program);
    EXPECT_EQ(Utf8(GetProgramFolder(c.Year)), Utf8(c.Folder));
    EXPECT_EQ(Utf8(GetInstalledVersion(c.Year)), Utf8(c.Version));
    EXPECT_EQ(Utf8(GetInstalledVersionCode(c.Year)), Utf8(c.Code));
  }
}

TEST_F(Y40ProgramFolderTest, HostExeDirAndMenuFolders) {
  SetProgramFileName(ServerProgram);
  EXPECT_EQ(Utf8(GetHostExeDir()), "C:\\MDR5100W\\Bin");
  SetProgramFileName(SuiteProgram);
  EXPECT_EQ(GetHostExeDir(), u"");
  // The entry is written as Zu2015, so names are matched without regard to case.
  EXPECT_EQ(Utf8(GetWMenuAppDir(u"zu2015")), "C:\\ZEL\\Zu2015");
  // The entry exists but has no AppDir.
  EXPECT_EQ(GetWMenuAppDir(u"MDR5100W"), u"");
  // Zu2015 was found just before; once the file is gone, no answer from that earlier read may
  // remain.
  ASSERT_TRUE(DeleteFile(u"C:\\ZEL\\Shared\\WMenu.ini"));
  EXPECT_EQ(GetWMenuAppDir(u"Zu2015"), u"");
}

// A version whose display text is empty, as no version of the program menu reads.
class TBlankVersion : public TaaVersion {
  CLASS_INFO(TBlankVersion, TaaVersion)

 public:
  TBlankVersion() : TaaVersion(u"199901") {}
  String GetDosVersionString() const override { return String(); }
};

class TBlankVersionInfo : public TaaAppInfo {
  CLASS_INFO(TBlankVersionInfo, TaaAppInfo)

 public:
  TBlankVersionInfo() : TaaAppInfo(nullptr) {}
  // The reference is to a member, so it is valid only while this object lives.
  const TaaVersion& GetVersion() override { return FBlank; }

 private:
  TBlankVersion FBlank;
};

TEST_F(Y40ProgramFolderTest, AnEmptyVersionFallsBackToTheOwnVersionFileAndRestoresTheCurrentFolder) {
  SetProgramFileName(StatutoryProgram);
  TSuiteInstallation::WriteVersionFile(u"C:\\ZEL\\Zu2015", u"201512B");
  // A decoy in the current folder: reading it instead of the program folder's file would give a
  // version of 2010.
  TSuiteInstallation::WriteVersionFile(u"C:\\ZEL", u"201001");
  ASSERT_TRUE(SetCurrentDir(u"C:\\ZEL"));
  TBlankVersionInfo info;
  EXPECT_EQ(Utf8(GetInstalledVersion(2015, info)), "2015年12月版B");
  EXPECT_EQ(info.ProgramID(), u"Zu2015");
  EXPECT_EQ(Utf8(GetCurrentDir()), "C:\\ZEL");
  // A year without program folder reads no version file, not even the current folder's.
  EXPECT_EQ(GetInstalledVersion(2016, info), u"");
  EXPECT_EQ(Utf8(GetCurrentDir()), "C:\\ZEL");
}

}  // namespace
