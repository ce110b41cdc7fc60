// The filing history: both tables of "RIREKI.KFB" through their rows and controllers, the row
// numbering, the display forms and the text backup of the statutory program.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BUILD/SOURCE/DBCLASS/Y40ELRireki.h"
#include "BUILD/SOURCE/DBCLASS/Y40ELRirekiItemDef.h"
#include "BUILD/SOURCE/DBCLASS/Y40ETRireki.h"
#include "BUILD/SOURCE/DBCLASS/Y40ETRirekiItemDef.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Library.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using namespace fixtures;

const String Trn = String(ClientDataPath) + u"\\Trn";
const String RirekiDir = Trn + u"\\Rireki";
const String RirekiDb = RirekiDir + u"\\RIREKI.KFB";

// Each test starts with a newly created history database and under a program name that is not the
// statutory program's, so no backup is written unless a test changes the name.
class RirekiTest : public ::testing::Test {
 protected:
  RirekiTest() {
    CreateFixtureDatabase(RirekiDb, "RIREKI.sql");
    SetProgramFileName(u"C:\\ZEL\\Bin\\Y40W2015.exe");
  }
  // The program name outlives the fixture object, so it is put back here; otherwise the next test
  // in the process would run under it.
  ~RirekiTest() override { SetProgramFileName(std::nullopt); }

  // The text "no row" tells an absent row apart from an empty value.
  String Select(const String& sql) { return SelectText(RirekiDb, sql).value_or(u"no row"); }
  Integer Rows(const String& table) {
    return SelectInteger(RirekiDb, u"select count(*) from " + table);
  }
  void Exec(const String& sql) { ExecSql(RirekiDb, sql); }

  // As a member it is constructed before the constructor's body, so it is already in place when
  // the database file is created there.
  TTemporaryPrefix prefix;
};

TEST_F(RirekiTest, AnEmptyHistoryOpensRowOneAsTheFirstFiling) {
  TETRirekiDBCtrl ctrl(Trn);
  EXPECT_EQ(ctrl.DbPath(), RirekiDir);
  EXPECT_EQ(ctrl.Count(), 0);
  EXPECT_EQ(ctrl.NowProc(), nullptr);
  EXPECT_EQ(ctrl.PreProc(), nullptr);
  EXPECT_FALSE(ctrl.CanNowProcDelete());
  // Deleting from an empty history does nothing, and a negative index gives null.
  ctrl.Delete();
  EXPECT_EQ(ctrl.GetItems(-1), nullptr);

  ctrl.Insert();
  const TETRireki* first = ctrl.NowProc();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Id().AsInteger(), 1);
  EXPECT_EQ(first->ProcessDiv(), rpdShinki);
  EXPECT_EQ(first->ProcessState(), rpsNowProc);
  // The stamp has 14 digits, date and time. Only the date part can be compared with the clock.
  EXPECT_EQ(first->StartDate().size(), 14u);
  EXPECT_EQ(first->StartDate().substr(0, 8), FormatDateTime(u"yyyymmdd", Now()));
  EXPECT_FALSE(first->IsAlt());
  EXPECT_EQ(Select(u"select CAN_DELETE || PROCESS_DIV || PROCESS_STATE from ETRIREKI"), u"111");
  // One row: never deletable, whatever its state.
  EXPECT_FALSE(ctrl.CanNowProcDelete());

  // Every row after the first opens as a resend. NowProc is the newest row and PreProc the one
  // before it.
  ctrl.Insert();
  EXPECT_EQ(ctrl.NowProc()->Id().AsInteger(), 2);
  EXPECT_EQ(ctrl.NowProc()->ProcessDiv(), rpdResend);
  EXPECT_EQ(ctrl.PreProc()->Id().AsInteger(), 1);
}

TEST_F(RirekiTest, OnlyTheNewestRowIsDeletedAndItsNumberComesBack) {
  TELRirekiDBCtrl ctrl(Trn);
  for (int i = 0; i < 3; ++i) ctrl.Insert();
  // Takes row 3 away, so the highest number is 2 again and the next Insert issues 3 once more.
  ctrl.Delete();
  EXPECT_EQ(Rows(u"ELRIREKI"), 2);
  EXPECT_EQ(Select(u"select max(ID) from ELRIREKI"), u"2");
  ctrl.Insert();
  EXPECT_EQ(ctrl.NowProc()->Id().AsInteger(), 3);
}

// Should a row in the middle be gone, numbering by the count alone would issue the number of
// the newest row a second time.
TEST_F(RirekiTest, ANewRowNeverTakesTheNumberOfAnExistingOne) {
  TETRirekiDBCtrl ctrl(Trn);
  for (int i = 0; i < 3; ++i) ctrl.Insert();
  Exec(u"delete from ETRIREKI where ID = 2");
  ctrl.Insert();
  EXPECT_EQ(ctrl.NowProc()->Id().AsInteger(), 4);
  EXPECT_EQ(Rows(u"ETRIREKI"), 3);
}

TEST_F(RirekiTest, TheNewestRowInProgressWithoutFilingDataMayBeDeleted) {
  TETRirekiDBCtrl ctrl(Trn);
  ctrl.Insert();
  ctrl.Insert();
  // Three conditions meet here: there is more than one row, the newest is in state rpsNowProc, and
  // its XmlDate is empty. The steps below break the last two one at a time.
  EXPECT_TRUE(ctrl.CanNowProcDelete());
  TETRireki* now = ctrl.NowProc();
  now->SetXmlDate(u"20150401123456");
  ctrl.Update(now);
  EXPECT_FALSE(ctrl.CanNowProcDelete());
  now = ctrl.NowProc();
  // The date is emptied again so that the state alone decides the second refusal.
  now->SetXmlDate(u"");
  now->SetProcessState(rpsSendETax);
  ctrl.Update(now);
  EXPECT_FALSE(ctrl.CanNowProcDelete());
}

TEST_F(RirekiTest, EveryColumnOfBothTablesRoundTrips) {
  {
    TETRirekiDBCtrl writer(Trn);
    writer.Insert();
    TETRireki* row = writer.NowProc();
    row->SetProcessDiv(rpdResend);
    row->SetProcessState(rpsShomen);
    row->SetRirekiPath(u"\\ET\\01");
    row->SetStartDate(u"20150401090000");
    row->SetXmlDate(u"20150402100000");
    row->SetUketsuke(u"20150403110000");
    row->SetJyushin(u"20150404120000");
    row->SetUketsukeNo(u"20150404120000123456");
    row->SetCanDelete(false);
    row->SetEndDate(u"20150405130000");
    EXPECT_TRUE(row->IsAlt());
    writer.Update(row);
    EXPECT_FALSE(row->IsAlt());
    // The writer is closed before the reader opens, so the values below come from the file.
    writer.Close();
  }
  TETRirekiDBCtrl reader(Trn);
  const TETRireki* et = reader.IdFind(1);
  ASSERT_NE(et, nullptr);
  EXPECT_FALSE(et->IsAlt());
  EXPECT_EQ(et->ProcessDiv(), rpdResend);
  EXPECT_EQ(et->ProcessState(), rpsShomen);
  EXPECT_EQ(et->RirekiPath(), u"\\ET\\01");
  EXPECT_EQ(et->StartDate(), u"20150401090000");
  EXPECT_EQ(et->XmlDate(), u"20150402100000");
  EXPECT_EQ(et->Uketsuke(), u"20150403110000");
  EXPECT_EQ(et->Jyushin(), u"20150404120000");
  EXPECT_EQ(et->UketsukeNo(), u"20150404120000123456");
  EXPECT_FALSE(et->CanDelete());
  EXPECT_EQ(et->EndDate(), u"20150405130000");
  // A false CanDelete is stored as 9, rpdResend as 2 and rpsShomen as 3.
  EXPECT_EQ(Select(u"select CAN_DELETE || PROCESS_DIV || PROCESS_STATE from ETRIREKI"), u"923");
  EXPECT_EQ(reader.IdFind(2), nullptr);

  {
    TELRirekiDBCtrl writer(Trn);
    writer.Insert();
    TELRireki* row = writer.NowProc();
    row->SetProcessState(rpsSendETax);
    row->SetRirekiPath(u"\\EL\\01");
    row->SetXmlDate(u"x");
    row->SetUketsuke(u"u");
    row->SetJyushin(u"j");
    row->SetUketsukeNo(u"n");
    writer.Update(row);
  }
  TELRirekiDBCtrl elReader(Trn);
  const TELRireki* el = elReader.IdFind(1);
  ASSERT_NE(el, nullptr);
  EXPECT_EQ(el->ProcessDiv(), rpdShinki);
  EXPECT_EQ(el->ProcessState(), rpsSendETax);
  EXPECT_EQ(el->RirekiPath() + el->XmlDate() + el->Uketsuke() + el->Jyushin() + el->UketsukeNo(),
            u"\\EL\\01xujn");
}

TEST_F(RirekiTest, UpdateWritesOnlyAChangedRowThatExists) {
  TETRirekiDBCtrl ctrl(Trn);
  ctrl.Insert();
  TETRireki kept;
  kept.Assign(ctrl.NowProc());
  // A change behind the controller's back: if the Update below wrote anything, this text would be
  // overwritten.
  Exec(u"update ETRIREKI set RIREKI_PATH = 'outside'");
  // Not IsAlt: nothing is written, and the row still becomes the current one.
  ctrl.Update(&kept);
  EXPECT_EQ(Select(u"select RIREKI_PATH from ETRIREKI"), u"outside");
  // Delete removes even the only row, which CanNowProcDelete would refuse. It does not ask that
  // question itself, so the caller has to.
  ctrl.Delete();
  kept.SetRirekiPath(u"\\ET\\01");
  ctrl.Update(&kept);
  EXPECT_EQ(Rows(u"ETRIREKI"), 0);
  // The row is gone, so nothing was written and the record keeps its changed mark.
  EXPECT_TRUE(kept.IsAlt());
}

TEST_F(RirekiTest, CodesThatAreNoneReadAsTheirDefaults) {
  // Unknown codes, an empty code and the NULLs of the second row all lead to the same defaults; an
  // unreadable CAN_DELETE counts as deletable.
  Exec(u"insert into ETRIREKI (ID, PROCESS_DIV, PROCESS_STATE, CAN_DELETE) values (1, '7', '', 'x')");
  Exec(u"insert into ETRIREKI (ID) values (2)");
  TETRirekiDBCtrl ctrl(Trn);
  for (Integer i = 0; i < 2; ++i) {
    const TETRireki* row = ctrl.GetItems(i);
    EXPECT_EQ(row->ProcessDiv(), rpdInit);
    EXPECT_EQ(row->ProcessState(), rpsInit);
    EXPECT_TRUE(row->CanDelete());
    EXPECT_EQ(row->RirekiPath(), u"");
  }
}

TEST(RirekiRowTest, StampsShowInTheEraCalendar) {
  TETRireki row;
  EXPECT_EQ(row.ProcessDiv_Str(), u"");
  row.SetProcessDiv(rpdShinki);
  EXPECT_EQ(row.ProcessDiv_Str(), u"新規");
  row.SetProcessDiv(rpdResend);
  EXPECT_EQ(row.ProcessDiv_Str(), u"追加･訂正･無効");
  // A stamp of exactly 14 digits is shown in the era calendar without its seconds: 2015 is H27,
  // and month and day are padded with a blank to two places. With 13 or 15 digits the text is
  // empty.
  const struct {
    String Stamp;
    String Shown;
  } cases[] = {
      {u"20150401123456", u"H27. 4. 1(12:34)"},
      {u"20191231235959", u"R 1.12.31(23:59)"},
      {u"2015040112345", u""},
      {u"201504011234567", u""},
      {u"", u""},
  };
  for (const auto& c : cases) {
    row.SetStartDate(c.Stamp);
    row.SetEndDate(c.Stamp);
    EXPECT_EQ(StringToUtf8(row.StartDate_Str()), StringToUtf8(c.Shown)) << StringToUtf8(c.Stamp);
    EXPECT_EQ(row.EndDate_Str(), row.StartDate_Str());
  }
  // The length of 14 is right, so the letter is only noticed when the stamp is converted for
  // display; the setter takes it.
  row.SetUketsuke(u"20150A01123456");
  EXPECT_THROW(row.Uketsuke_Str(), EConvertError);
}

TEST(RirekiRowTest, SettersMarkOnlyChanges) {
  TELRireki row;
  // Setting the value that a new row already holds is no change. For CanDelete that value is true.
  row.SetRirekiPath(u"");
  row.SetProcessDiv(rpdInit);
  EXPECT_FALSE(row.IsAlt());
  row.SetUketsukeNo(u"1");
  EXPECT_TRUE(row.IsAlt());
  TETRireki et;
  et.SetCanDelete(true);
  EXPECT_FALSE(et.IsAlt());
  et.SetCanDelete(false);
  EXPECT_TRUE(et.IsAlt());
}

// The item definitions are the tables' columns in order.
TEST(RirekiRowTest, ItemDefinitionsNameTheColumns) {
  // ETRIREKI has two columns more than ELRIREKI, and its last two are CAN_DELETE and END_DATE.
  EXPECT_EQ(ETRirekiItemDef().size(), 11u);
  EXPECT_EQ(ELRirekiItemDef().size(), 9u);
  EXPECT_EQ(ETRirekiItemDef().front(), u"ID");
  EXPECT_EQ(ETRirekiItemDef()[9], u"CAN_DELETE");
  EXPECT_EQ(ETRirekiItemDef().back(), u"END_DATE");
  EXPECT_EQ(ELRirekiItemDef().back(), u"UKETSUKE_NO");
}

TEST_F(RirekiTest, TheStatutoryProgramBacksUpTheHistoryOnClose) {
  const String etIni = RirekiDir + u"\\ETRIREKI.ini";
  const String elIni = RirekiDir + u"\\ELRIREKI.ini";
  {
    TETRirekiDBCtrl ctrl(Trn);
    ctrl.Insert();
    ctrl.Close();
  }
  EXPECT_FALSE(FileExists(etIni)) << "outside the statutory program";

  // The running program's name decides whether a close writes the backup.
  SetProgramFileName(u"C:\\ZEL\\Zu2015\\DiVadi.exe");
  {
    TETRirekiDBCtrl ctrl(Trn);
    ctrl.Insert();
    ctrl.Close();
    EXPECT_TRUE(FileExists(etIni));
    // Read back after the close: the queries open again.
    EXPECT_EQ(ctrl.Count(), 2);
  }
  const std::string backup = WindowsFileBytes(etIni).value_or("");
  // The text file has a numbered section for the second row and gives the number of rows.
  EXPECT_NE(backup.find("[ETRIREKI_002]"), std::string::npos);
  EXPECT_NE(backup.find("RecCount=2"), std::string::npos);
  // An empty table writes none; a controller left without Close still backs up.
  TELRirekiDBCtrl(Trn).Close();
  EXPECT_FALSE(FileExists(elIni));
  // The temporary controller ends with this statement, so its destructor has written the file
  // before the next line looks for it.
  TELRirekiDBCtrl(Trn).Insert();
  EXPECT_TRUE(FileExists(elIni));
}

// The backup fails when its file cannot be written: Close reports it, a destructor never
// raises.
TEST_F(RirekiTest, AFailedBackupRaisesFromCloseAndNeverFromTheDestructor) {
  SetProgramFileName(u"C:\\ZEL\\Zu2015\\DiVadi.exe");
  // A directory under the backup's name makes it impossible to create the file.
  ASSERT_TRUE(ForceDirectories(RirekiDir + u"\\ETRIREKI.ini"));
  {
    TETRirekiDBCtrl ctrl(Trn);
    ctrl.Insert();
    EXPECT_ANY_THROW(ctrl.Close());
  }
  // The controller's destructor runs at the inner closing brace, inside the checked statement.
  EXPECT_NO_THROW({
    TETRirekiDBCtrl ctrl(Trn);
    ctrl.Insert();
  });
  // The failed backups cost no data: the rows of both controllers are stored.
  EXPECT_EQ(Rows(u"ETRIREKI"), 2);
}

}  // namespace
