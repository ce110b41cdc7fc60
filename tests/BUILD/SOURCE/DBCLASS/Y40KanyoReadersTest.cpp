// The client record's readers that reach into other subsystems: the client code of an
// application-wide context, the office information, the employee count, the history folder
// and the process mode.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/COMMON/Y40DataBranchCommon.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "datamodel/Y40MyData.h"
#include "environment/aaUsrInf.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Library.h"
#include "tests/BUILD/SOURCE/DBCLASS/DbClassTestSupport.h"
#include "tests/fixtures/SuiteInstallation.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using dbclass_test::Int;
using fixtures::TSuiteInstallation;

// SetUp registers Menu.exe under this folder and WriteProcMode puts ProcMode.Ini into it, so the
// two have to stay on one path.
constexpr char16_t HostFolder[] = u"C:\\MDR5000W\\Bin";
// The folder 00123007 joins the office code 123, padded to five digits, and the client code 7,
// padded to three.
constexpr char16_t Trn[] = u"C:\\ZEL\\ZelDt\\00123007\\00\\MDR5000W\\0001\\Trn";

void WriteText(const String& path, const String& text) { TSuiteInstallation::WriteFile(path, StringToAnsi(text)); }

// A storage folder of the client's own system with the control file's year and sequence.
void WriteStorage(const String& seq, const String& year, const String& seqValue) {
  // The folder name and the sequence inside the file are separate arguments, so a test can write
  // folder 0002 with the value 0000.
  WriteText(u"C:\\ZEL\\ZelDt\\00123007\\00\\MDR5000W\\" + seq + u"\\CLDTCTRL",
            u"[SYSTEM0]\r\n05=" + seqValue + u"\r\n[SYSTEM1]\r\n999902=\"" + year + u"\"\r\n");
}

// The process-mode entry of the client of code 7 in the office 123, year 2015.
void WriteProcMode(const String& value) {
  // The year is the section and the client folder code the key. The file is closed before the
  // helper returns, so it is not still held open when a record reads it.
  std::unique_ptr<TssIniFile> ini = OpenLockedIni(u"ProcMode.Ini", HostFolder, 1, 0);
  WriteIniString(*ini, u"2015", u"00123007", value);
  CloseLockedIni(std::move(ini));
}

// The message has to start with the text and the unit name; what follows the comma stays
// unchecked. A call that returns normally fails the test, and another exception type is not caught
// here.
void ExpectAssertion(const std::function<void()>& call, const String& text) {
  try {
    call();
    ADD_FAILURE() << StringToUtf8(text);
  } catch (const EAssertionFailed& e) {
    EXPECT_TRUE(StartsStr(text + u" (BUILD\\SOURCE\\DBCLASS\\Y40Kanyo, ", e.Message())) << e.what();
  }
}

class TKanyoReadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Two tests below set another program name and expect the same readers to answer differently.
    SetProgramFileName(u"C:\\ZEL\\Bin\\Y40W2015.exe");
    TSuiteInstallation::WriteWMenu({{u"MDR5000W", {{u"ExeNameXP", String(HostFolder) + u"\\Menu.exe"}}}});
    TSuiteInstallation::ForceFolder(HostFolder);
    TaaZelusrInf office(u"C:\\ZEL\\Data");
    office.SetJimsyoCode(123);
    office.SetJimsyoName16(u"山田会計");
    // GoogleTest skips the test body after a fatal failure in SetUp, so no test runs without the
    // office data.
    ASSERT_TRUE(office.Write(false));
    FKanyo.SetCd(Int(7));
    FKanyo.SetMakeYear(Int(2015));
  }
  // The application-wide pointer refers to a local object of a test, so it must be cleared before
  // another test reads a client code.
  void TearDown() override { SetApplicationCommonObj(nullptr); }

  TSuiteInstallation FSuite;
  TKanyo FKanyo;
};

TEST_F(TKanyoReadersTest, AnApplicationWideClientCodeStandsInForTheRecordsOwn) {
  TKanyo fresh;
  EXPECT_TRUE(fresh.Cd().IsNull());
  EXPECT_FALSE(fresh.IsAlt());
  EXPECT_EQ(FKanyo.Cd().AsInteger(), 7);

  TMyCommonObj context(false);
  context.SetKanyoCD(u"012");
  SetApplicationCommonObj(&context);
  EXPECT_EQ(fresh.Cd().AsInteger(), 12);
  EXPECT_TRUE(fresh.IsAlt());
  // This record has already answered with its own 7, yet the context's code replaces it: an
  // earlier read without a context does not settle the code.
  EXPECT_EQ(FKanyo.Cd().AsInteger(), 12);
  // Taken once.
  context.SetKanyoCD(u"13");
  EXPECT_EQ(fresh.Cd().AsInteger(), 12);

  // A record that has not yet taken a code converts the context's present text, so "x" reaches the
  // conversion and throws.
  TKanyo other;
  context.SetKanyoCD(u"x");
  EXPECT_THROW(other.Cd(), EConvertError);
}

TEST_F(TKanyoReadersTest, TheOfficeIsReadInOneGo) {
  EXPECT_EQ(FKanyo.JimuName().substr(0, 4), u"山田会計");
  EXPECT_EQ(FKanyo.JimuCd().AsInteger(), 123);
  // The office code is padded to five digits and the client code to three. Without a client code
  // the result is empty, not a half-filled "00123/".
  EXPECT_EQ(FKanyo.BunruiCd(), u"00123/007");
  TKanyo noCode;
  EXPECT_EQ(noCode.BunruiCd(), u"");
  EXPECT_EQ(noCode.JimuCd().AsInteger(), 123);
}

TEST_F(TKanyoReadersTest, TheEmployeesAreCountedAtEveryRead) {
  const String db = fixtures::CreateYearDatabase();
  FKanyo.SetDBPath(String(fixtures::ClientDataPath) + u"\\Trn");
  fixtures::ExecSql(db, u"insert into BUKA (BUKACD, BUKANAME) values (1, 'A')");
  const auto insertSlip = [&](int id) {
    fixtures::ExecSql(db, u"insert into SAGENSEN (ID, SA_BUKACD, STAFFNO, NENTRANSMITDIV, PRNGENSENDIV, PRNBODIV, "
                          u"TEISHUTUDIV, SORTRETIREDIV) values (" +
                              IntToStr(id) + u", 1, " + IntToStr(id) + u", '0', '1', '1', '1', '0')");
  };
  insertSlip(1);
  insertSlip(2);
  EXPECT_EQ(FKanyo.StaffCnt(), 2);
  EXPECT_TRUE(FKanyo.IsStaffCntKnown());
  // The count is already known as 2 here, but StaffCnt still goes back to the table and finds the
  // third slip.
  insertSlip(3);
  EXPECT_EQ(FKanyo.StaffCnt(), 3);
}

// The last storage folder of the year that holds data; only a found folder is kept.
TEST_F(TKanyoReadersTest, TheHistoryFolderIsTheStorageFolderOfTheYear) {
  WriteStorage(u"0001", u"2015", u"0001");
  WriteStorage(u"0002", u"2015", u"0000");
  WriteStorage(u"0003", u"2014", u"0003");
  // Without a database path the answer is empty, and that empty answer is not kept: the next read
  // finds 0001. Folder 0002 is passed over for its sequence 0000 and 0003 for its year 2014.
  EXPECT_EQ(FKanyo.RirekiDbPath(), u"");
  FKanyo.SetDBPath(u"C:\\Any\\Trn");
  EXPECT_EQ(UpperCase(FKanyo.RirekiDbPath()), UpperCase(String(Trn)));
  // FKanyo stays on the folder it found, while a new record picks the higher 0004.
  WriteStorage(u"0004", u"2015", u"0004");
  EXPECT_EQ(UpperCase(FKanyo.RirekiDbPath()), UpperCase(String(Trn)));
  TKanyo later;
  later.SetCd(Int(7));
  later.SetMakeYear(Int(2015));
  later.SetDBPath(u"C:\\Any\\Trn");
  EXPECT_TRUE(EndsStr(u"\\0004\\Trn", later.RirekiDbPath()));
}

// The statutory system's folder comes from its registered command line: one that is quoted or
// too short names none.
TEST_F(TKanyoReadersTest, InTheStatutorySystemTheHistoryFolderComesFromTheCommandLine) {
  SetProgramFileName(u"C:\\ZEL\\Zu2015\\DiVadi.exe");
  // Only this client folder is created, so the command line under C:\\OTHER yields an empty path.
  // Prog15 and Prog16 give the same result because the year comes from the record, not from the
  // program folder.
  TSuiteInstallation::ForceFolder(u"C:\\HOTEI\\00123007\\2015");
  const std::pair<String, String> cases[] = {
      {u"C:\\HOTEI\\Prog15\\RIVEV.exe", u"C:\\HOTEI\\00123007\\2015\\Trn"},
      {u"C:\\HOTEI\\Prog16\\RIVEV.exe", u"C:\\HOTEI\\00123007\\2015\\Trn"},
      {u"C:\\OTHER\\Prog15\\RIVEV.exe", u""},
      {u"\"C:\\HOTEI\\Prog15\\RIVEV.exe\" /s", u""},
      {u"R.exe", u""},
      {u"C:\\R.exe", u""},
  };
  for (const auto& [cmdLine, path] : cases) {
    SCOPED_TRACE(StringToUtf8(cmdLine));
    TSuiteInstallation::WriteWMenu({{u"RIVEV", {{u"ExeNameXP", cmdLine}}}});
    // A found folder is kept by its record, so each command line needs a new one.
    TKanyo k;
    k.SetCd(Int(7));
    k.SetMakeYear(Int(2015));
    k.SetDBPath(u"C:\\Any\\Trn");
    EXPECT_EQ(k.RirekiDbPath(), path);
  }
}

TEST_F(TKanyoReadersTest, TheProcessModeIsReadUntilARead) {
  // With no entry the read does not count as completed, so the entry written next is still picked
  // up. After that the items stay: Id remains 3 although the file now says 4.
  EXPECT_FALSE(FKanyo.ProcModeItems().IsReadingCompleted);
  WriteProcMode(u"3,2,0,1,1,1,5,0");
  EXPECT_EQ(FKanyo.ProcModeItems().ProcessDiv, rpdResend);
  WriteProcMode(u"4,1,0,1,1,1,5,0");
  EXPECT_EQ(FKanyo.ProcModeItems().Id.AsInteger(), 3);
}

TEST_F(TKanyoReadersTest, TheMessageFlagFollowsTheKindOfFiling) {
  FKanyo.SetIsMsgOf251Displayed(true);
  ExpectAssertion([&] { FKanyo.IsMsgOf251Displayed(); }, u"ProcModeItems.ProcessDivが設定されていません。");
  // The entries differ only in the second field. With 1 the flag reads false although it was set
  // to true; with 2 the set value comes through.
  const std::pair<String, bool> cases[] = {{u"1,1,0,0,0,1,0,0", false}, {u"1,2,0,0,0,1,0,0", true}};
  for (const auto& [value, shown] : cases) {
    WriteProcMode(value);
    TKanyo k;
    k.SetCd(Int(7));
    k.SetMakeYear(Int(2015));
    k.SetIsMsgOf251Displayed(true);
    EXPECT_EQ(k.IsMsgOf251Displayed(), shown) << StringToUtf8(value);
  }
}

TEST_F(TKanyoReadersTest, TheServerEditionHasNoHistoryFolderNorProcessMode) {
  SetProgramFileName(u"C:\\MDR5100W\\Bin\\Y41.exe");
  FKanyo.SetDBPath(u"C:\\Any\\Trn");
  ExpectAssertion([&] { FKanyo.RirekiDbPath(); }, u"Y41では使用できません。");
  ExpectAssertion([&] { FKanyo.ProcModeItems(); }, u"Y41では使用できません。");
}

}  // namespace
