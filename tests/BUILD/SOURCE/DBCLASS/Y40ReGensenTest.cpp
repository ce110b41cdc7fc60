// The retirement-income slips through their record and controller, on a year database with
// REGENSEN added.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40ReGensen.h"
#include "datamodel/Y40DBCommon.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "tests/BUILD/SOURCE/DBCLASS/DbClassTestSupport.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using namespace dbclass_test;

// Adds the REGENSEN table to the base fixture by naming its script; the client, the database and
// the statement helpers used below come from the base.
class ReGensenTest : public TRecordTableTest {
 protected:
  ReGensenTest() : TRecordTableTest("Y40REGEN.sql") {}

  // eTax goes into the statement as it is, so the caller brings the SQL quotes: u"'c'" stores c,
  // and the default stores NULL. Row(7) gives ID 7, NAME n7 and PAY_1 100; the other columns are
  // not named.
  void Row(Integer id, const String& eTax = u"NULL") {
    Exec(u"insert into REGENSEN (ID, NAME, PAY_1, ETAXSHINKOKUDIV) values (" + IntToStr(id) +
         u", 'n" + IntToStr(id) + u"', 100, " + eTax + u")");
  }
};

// Each member its own value, written, and read back by a second controller.
TEST_F(ReGensenTest, EveryColumnRoundTrips) {
  TReGensen slip(&kanyo);
  slip.SetTeishutuDiv(false);
  slip.SetZip(u"100-0001");
  slip.SetAddress1(u"東京都千代田区");
  slip.SetAddress2(u"一丁目");
  slip.SetAddress1M1D1(u"a11");
  slip.SetAddress1M1D2(u"a12");
  slip.SetYakushoku(u"部長");
  slip.SetName(u"退職太郎");
  for (Integer i = 0; i < 3; ++i) {
    // Each amount group has its own factor and last digit, so a swapped column or index shows:
    // Pay(1) is 20001 raw while PayUchi(0) is 20002. Raw units are ten-thousandths, so the
    // fraction has to survive the round trip too.
    slip.SetPay(i, CurrRaw(10000 * (i + 1) + 1));
    slip.SetPayUchi(i, CurrRaw(20000 * (i + 1) + 2));
    slip.SetGensen(i, CurrRaw(30000 * (i + 1) + 3));
    slip.SetShichoson(i, CurrRaw(40000 * (i + 1) + 4));
    slip.SetTodohuken(i, CurrRaw(50000 * (i + 1) + 5));
  }
  slip.SetKojo(Yen(8000000));
  slip.SetKinzoku(Int(38));
  slip.SetJoinDay(*Ymd(1977, 4, 1));
  slip.SetRetireDay(*Ymd(2015, 3, 31));
  slip.SetSummary(u"一行目\r\n二行目");
  slip.SetPayerAddress1(u"pa1");
  slip.SetPayerAddress2(u"pa2");
  slip.SetPayerName(u"株式会社");
  slip.SetPayerTel1(u"03");
  slip.SetPayerTel2(u"1234");
  slip.SetPayerTel3(u"5678");
  slip.SetRe_BukaCd(Int(7));
  slip.SetRe_StaffNo(Int(42));
  slip.SeteTaxShinkokuDiv(etsTei_AltY);
  slip.SetSaGensenID(Int(99));
  slip.SetFirstSendMargeDiv(fsmNeedUpdate);
  slip.SetKojinNo_GUID(u"0123456789abcdef0123456789abcdef");
  slip.SetKojinNo_Reason(u"reason");
  // The table is empty, so the slip gets ID 1. The write also turns the record from append to
  // update and clears its changed mark, so writing it again would not add a second row.
  TReGensenDBCtrl(&kanyo).Write(&slip);
  EXPECT_EQ(slip.Id().AsInteger(), 1);
  EXPECT_EQ(slip.WriteMode(), wmUpdate);
  EXPECT_FALSE(slip.IsAlt());

  // A controller of its own makes the values come from the table and not from anything that the
  // writing controller still holds.
  TReGensenDBCtrl reader(&kanyo);
  const TReGensen* read = reader.IdFind(1);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->WriteMode(), wmUpdate);
  EXPECT_FALSE(read->IsAlt());
  EXPECT_FALSE(read->TeishutuDiv());
  EXPECT_EQ(read->Zip() + read->Address1() + read->Address2() + read->Address1M1D1() +
                read->Address1M1D2() + read->Yakushoku() + read->Name(),
            u"100-0001東京都千代田区一丁目a11a12部長退職太郎");
  for (Integer i = 0; i < 3; ++i) {
    EXPECT_EQ(read->Pay(i)->AsCurrency(), Currency::FromRaw(10000 * (i + 1) + 1));
    EXPECT_EQ(read->PayUchi(i)->AsCurrency(), Currency::FromRaw(20000 * (i + 1) + 2));
    EXPECT_EQ(read->Gensen(i)->AsCurrency(), Currency::FromRaw(30000 * (i + 1) + 3));
    EXPECT_EQ(read->Shichoson(i)->AsCurrency(), Currency::FromRaw(40000 * (i + 1) + 4));
    EXPECT_EQ(read->Todohuken(i)->AsCurrency(), Currency::FromRaw(50000 * (i + 1) + 5));
  }
  EXPECT_EQ(read->Kojo().AsCurrency(), Currency::FromInteger(8000000));
  EXPECT_EQ(read->Kinzoku().AsInteger(), 38);
  EXPECT_EQ(read->JoinDay().SeirekiINT(), 19770401);
  EXPECT_EQ(read->RetireDay().SeirekiINT(), 20150331);
  EXPECT_EQ(read->Summary(), u"一行目\r\n二行目");
  EXPECT_EQ(read->PayerAddress1() + read->PayerAddress2() + read->PayerName() + read->PayerTel1() +
                read->PayerTel2() + read->PayerTel3(),
            u"pa1pa2株式会社0312345678");
  EXPECT_EQ(read->Re_BukaCd().AsInteger(), 7);
  EXPECT_EQ(read->Re_StaffNo().AsInteger(), 42);
  EXPECT_EQ(read->eTaxShinkokuDiv(), etsTei_AltY);
  EXPECT_EQ(read->SaGensenID().AsInteger(), 99);
  EXPECT_EQ(read->FirstSendMargeDiv(), fsmNeedUpdate);
  EXPECT_EQ(read->KojinNo_GUID(), u"0123456789abcdef0123456789abcdef");
  EXPECT_EQ(read->KojinNo_Reason(), u"reason");
  // No setter was called for this date: Write stamps the day of the save itself.
  EXPECT_EQ(read->LastUpDate().SeirekiINT(), StrToInt(FormatDateTime(u"yyyymmdd", Date())));
  // The stored codes behind the three properties: 9 for a false TeishutuDiv, e for etsTei_AltY and
  // 3 for fsmNeedUpdate.
  EXPECT_EQ(Select(u"select TEISHUTUDIV || ETAXSHINKOKUDIV || FIRSTSENDMARGEDIV from REGENSEN"),
            u"9e3");
}

TEST_F(ReGensenTest, AnEmptyRowReadsItsDefaults) {
  // The x is no code of the flag and the empty text none of the e-filing kind, while every column
  // not named stays unset. All of them have to read as defaults, and for TeishutuDiv that is true.
  Exec(u"insert into REGENSEN (ID, TEISHUTUDIV, ETAXSHINKOKUDIV) values (1, 'x', '')");
  TReGensenDBCtrl ctrl(&kanyo);
  const TReGensen* read = ctrl.List(0);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(read->TeishutuDiv());
  EXPECT_EQ(read->eTaxShinkokuDiv(), etsInit);
  EXPECT_EQ(read->FirstSendMargeDiv(), fsmInit);
  EXPECT_TRUE(read->Pay(0)->IsNull());
  EXPECT_TRUE(read->JoinDay().IsEmpty());
  EXPECT_EQ(read->Summary(), u"");
}

TEST_F(ReGensenTest, TheOlderLayoutReadsTheMergeKindAsItsDefault) {
  // The script has to run before the controller opens its queries, so that the controller meets
  // the table without the merge kind.
  fixtures::RunFixtureScript(db.Path(), "ReGensenOlder.sql");
  Row(1, u"'c'");
  TReGensenDBCtrl ctrl(&kanyo);
  TReGensen* read = ctrl.IdFind(1);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->FirstSendMargeDiv(), fsmInit);
  EXPECT_EQ(read->eTaxShinkokuDiv(), etsSame);
  EXPECT_EQ(read->Name(), u"n1");
  // Writing needs every column.
  read->SetName(u"new");
  EXPECT_ANY_THROW(ctrl.Write(read));
}

TEST_F(ReGensenTest, SettersMoveTheClientsMarksByTheirRules) {
  // Set makes one change to a fresh slip. Changed tells whether the client's IsChangeReGensen then
  // asks for a recalculation, and Totals whether its ReGoukeiRendoDiv does.
  struct Case {
    const char* What;
    void (*Set)(TReGensen&);
    bool Changed;
    bool Totals;
  };
  // Null to 0 is a change of the slip but not of the totals, while null to 1 in Gensen touches
  // both. PayUchi never reaches the totals in these cases, index 3 lies outside 0 to 2 and is
  // ignored, and Zip and KojinNo_Reason alter the slip without telling the client.
  const Case cases[] = {
      {"Pay null to 0", [](TReGensen& s) { s.SetPay(0, Yen(0)); }, true, false},
      {"Gensen null to 1", [](TReGensen& s) { s.SetGensen(2, Yen(1)); }, true, true},
      {"PayUchi null to 1", [](TReGensen& s) { s.SetPayUchi(0, Yen(1)); }, true, false},
      {"Pay outside", [](TReGensen& s) { s.SetPay(3, Yen(1)); }, false, false},
      {"Zip", [](TReGensen& s) { s.SetZip(u"1"); }, false, false},
      {"KojinNo_Reason", [](TReGensen& s) { s.SetKojinNo_Reason(u"r"); }, false, false},
      {"KojinNo_GUID", [](TReGensen& s) { s.SetKojinNo_GUID(u"g"); }, true, false},
      {"Name", [](TReGensen& s) { s.SetName(u"n"); }, true, false},
      {"JoinDay", [](TReGensen& s) { s.SetJoinDay(*Ymd(2000, 1, 1)); }, true, false},
      {"TeishutuDiv off", [](TReGensen& s) { s.SetTeishutuDiv(false); }, true, true},
      {"TeishutuDiv kept", [](TReGensen& s) { s.SetTeishutuDiv(true); }, false, false},
      {"eTaxShinkokuDiv", [](TReGensen& s) { s.SeteTaxShinkokuDiv(etsSame); }, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // A new client for each case, since a mark set by one setter would otherwise still stand for
    // the next.
    TKanyo client;
    // Starting from lcDone makes a move to lcNeedCalc visible.
    client.SetReGoukeiRendoDiv(lcDone);
    TReGensen slip(&client);
    c.Set(slip);
    // The slip's own mark follows a simpler rule than the client's: only the index outside the
    // range and the value already held leave it unset.
    const bool alt = std::string(c.What) != "Pay outside" && std::string(c.What) != "TeishutuDiv kept";
    EXPECT_EQ(slip.IsAlt(), alt);
    EXPECT_EQ(client.IsChangeReGensen() == lcNeedCalc, c.Changed);
    EXPECT_EQ(client.ReGoukeiRendoDiv() == lcNeedCalc, c.Totals);
  }
  TKanyo client;
  client.SetReGoukeiRendoDiv(lcDone);
  TReGensen slip(&client);
  // As the first case shows, null to 0 does not ask for new totals, so the mark checked below
  // comes from the step from 0 to 1.
  slip.SetPay(0, Yen(0));
  slip.SetPay(0, Yen(1));
  EXPECT_EQ(client.ReGoukeiRendoDiv(), lcNeedCalc);
  EXPECT_EQ(slip.Pay(3), nullptr);
}

TEST_F(ReGensenTest, TextsAreCheckedAgainstTheirWidths) {
  TReGensen slip(&kanyo);
  // Nine characters are too many. The check comes before the assignment, so the old text and the
  // unset changed mark both stay.
  EXPECT_THROW(slip.SetZip(u"123456789"), ESizeError);
  EXPECT_EQ(slip.Zip(), u"");
  EXPECT_FALSE(slip.IsAlt());
  String sixty;
  // Every tenth character brings a line break, which gives 60 characters and six breaks, 72 code
  // units in all. That text just fits; one more character is refused and the stored text stays.
  for (int i = 0; i < 60; ++i) sixty += i % 10 == 9 ? u"字\r\n" : u"字";
  slip.SetSummary(sixty);
  EXPECT_EQ(slip.Summary(), sixty);
  EXPECT_THROW(slip.SetSummary(sixty + u"字"), ESizeError);
  EXPECT_EQ(slip.Summary(), sixty);
}

TEST_F(ReGensenTest, TheFilterHidesRowsOfOtherStates) {
  Row(1, u"'a'");
  Row(2, u"'c'");
  Row(3, u"NULL");
  TReGensenDBCtrl ctrl(&kanyo);
  EXPECT_EQ(ctrl.Count(), 3);
  // The filter holds for finding as well as for listing: rows 1 and 3 can no longer be reached by
  // their ID through this controller.
  ctrl.SetTargetETaxDiv(TSetETaxShinkokuDiv{etsSame});
  EXPECT_EQ(ctrl.Count(), 1);
  EXPECT_FALSE(ctrl.IsIdExist(1));
  EXPECT_EQ(ctrl.IdFind(1), nullptr);
  TReGensen hidden(&kanyo);
  // The unfiltered temporary controller lives until the end of this statement, long enough for
  // Assign to copy its record.
  hidden.Assign(TReGensenDBCtrl(&kanyo).IdFind(1));
  hidden.SetName(u"changed");
  // The row is outside the filter, so the write finds nothing to update. It changes no row and
  // raises nothing.
  ctrl.Write(&hidden);
  EXPECT_EQ(Select(u"select NAME from REGENSEN where ID = 1"), u"n1");
  EXPECT_EQ(ctrl.List(0)->Id().AsInteger(), 2);
  // States that are never stored alone: every row, not a statement that ends in " Where ".
  ctrl.SetTargetETaxDiv(TSetETaxShinkokuDiv{etsNeedCalc, etsDifferent});
  EXPECT_EQ(ctrl.Count(), 3);
}

TEST_F(ReGensenTest, TheLastUpdateOrderListsBySubmissionDateAndId) {
  Exec(u"insert into REGENSEN (ID, TEISHUTUDIV, LASTUPDATE) values (1, '9', '2015-01-01')");
  Exec(u"insert into REGENSEN (ID, TEISHUTUDIV, LASTUPDATE) values (2, '1', '2015-02-01')");
  Exec(u"insert into REGENSEN (ID, TEISHUTUDIV, LASTUPDATE) values (3, '1', '2015-01-01')");
  TWholeFetchCtrl<TReGensenDBCtrl> ctrl(&kanyo);
  EXPECT_EQ(ctrl.ListedKeys(), (std::vector<Integer>{1, 2, 3}));
  ctrl.SetSortOrder(doLastUpdate);
  // TEISHUTUDIV comes first, then the date, then the ID. Row 1 has the early date but a 9, so it
  // goes behind 3 (January) and 2 (February).
  EXPECT_EQ(ctrl.ListedKeys(), (std::vector<Integer>{3, 2, 1}));
  EXPECT_EQ(ctrl.WholeFetchKeys(), ctrl.ListedKeys());
}

TEST_F(ReGensenTest, NewIdsStandAboveTheMarkAndEveryIdOfTheTable) {
  Row(7);
  TQvNum ten = Int(10);
  // The client's mark of 10 is above the table's highest ID 7, so the next slip gets 11 and the
  // mark moves up with it.
  kanyo.SetReGenMaxId(ten);
  kanyo.SetReGoukeiRendoDiv(lcDone);
  TReGensenDBCtrl ctrl(&kanyo);
  TReGensen first(&kanyo);
  ctrl.Write(&first);
  EXPECT_EQ(first.Id().AsInteger(), 11);
  EXPECT_EQ(kanyo.ReGenMaxId().AsInteger(), 11);
  EXPECT_EQ(kanyo.ReGoukeiRendoDiv(), lcNeedCalc);
  EXPECT_EQ(kanyo.IsChangeReGensen(), lcNeedCalc);
  // A row that another writer added after this controller read its highest id.
  Row(20);
  TReGensen second(&kanyo);
  ctrl.Write(&second);
  // The mark alone would give 12. The highest ID is looked up again at the write, and 20 plus one
  // is 21.
  EXPECT_EQ(second.Id().AsInteger(), 21);
  EXPECT_EQ(Rows(u"REGENSEN"), 4);
}

TEST_F(ReGensenTest, DeleteAndRestore) {
  Row(1);
  Row(2, u"'a'");
  TReGensenDBCtrl ctrl(&kanyo);
  EXPECT_EQ(ctrl.Count(), 2);
  TReGensen kept(&kanyo);
  // A copy, because the record returned by IdFind belongs to the controller.
  kept.Assign(ctrl.IdFind(2));
  kanyo.SetReGoukeiRendoDiv(lcDone);
  ctrl.Delete(&kept);
  EXPECT_EQ(Rows(u"REGENSEN"), 1);
  EXPECT_EQ(ctrl.Count(), 1);
  EXPECT_EQ(kanyo.ReGoukeiRendoDiv(), lcNeedCalc);
  // A null record is accepted and changes nothing: row 1 is still there to be restored.
  ctrl.Delete(nullptr);
  ctrl.Restore(ctrl.IdFind(1));
  EXPECT_EQ(Select(u"select ETAXSHINKOKUDIV || FIRSTSENDMARGEDIV from REGENSEN"), u"c1");
}

TEST_F(ReGensenTest, TheNextYearEmptiesTheAmountsOrEveryRow) {
  Exec(u"insert into REGENSEN (ID, NAME, PAY_3, TODOHUKEN_2, KOJO, KINZOKU, RETIREDAY, SUMMARY)"
       u" values (1, 'n', 1, 2, 3, 4, '2015-03-31', 's')");
  TReGensenDBCtrl ctrl(&kanyo);
  const Integer counter = ReGensenTableCounter().Value();
  // ntNone leaves the rows and the table counter alone; the other kind below moves the counter by
  // one.
  ctrl.ExecNextYear(ntNone);
  EXPECT_EQ(ReGensenTableCounter().Value(), counter);
  ctrl.ExecNextYear(ntMoji);
  EXPECT_EQ(ReGensenTableCounter().Value(), counter + 1);
  // coalesce gives the word empty only when all five columns before it are NULL. The name and the
  // summary survive the roll-over.
  EXPECT_EQ(Select(u"select coalesce(PAY_3, TODOHUKEN_2, KOJO, KINZOKU, RETIREDAY, 'empty') ||"
                   u" NAME || SUMMARY from REGENSEN"),
            u"emptyns");
  ctrl.ExecNextYear(ntDel);
  EXPECT_EQ(Rows(u"REGENSEN"), 0);
}

TEST_F(ReGensenTest, PayerBlockAndETaxKindsForEveryRow) {
  Exec(u"insert into REGENSEN (ID, ETAXSHINKOKUDIV, FIRSTSENDMARGEDIV) values (1, 'c', '3')");
  kanyo.SetAddress1(u"新住所");
  kanyo.SetKanji(u"新名称");
  TReGensenDBCtrl ctrl(&kanyo);
  const Integer counter = ReGensenTableCounter().Value();
  // Copies the client's present address and name into the payer columns of the stored row and
  // marks the client as changed.
  ctrl.UpDateFromKanyo();
  EXPECT_EQ(Select(u"select PAYERADDRESS1 || PAYERNAME from REGENSEN"), u"新住所新名称");
  EXPECT_EQ(kanyo.IsChangeReGensen(), lcNeedCalc);
  ctrl.ClearETAndFstDiv();
  EXPECT_EQ(Select(u"select ETAXSHINKOKUDIV || FIRSTSENDMARGEDIV from REGENSEN"), u"a0");
  // Neither of the two bulk updates moves the table counter.
  EXPECT_EQ(ReGensenTableCounter().Value(), counter);
}

TEST_F(ReGensenTest, TheTakeOverFromTheLinkedDataKeepsIdAndPersonalNumber) {
  TReGensen source(&kanyo);
  source.SetRe_BukaCd(Int(1));
  // The source has a department code but no staff number yet, and the take-over insists on both
  // before it copies anything.
  EXPECT_THROW(TReGensen(&kanyo).AssignQvData(&source), EAssertionFailed);
  source.SetRe_StaffNo(Int(2));
  source.SetId(Int(5));
  source.SetName(u"linked");
  source.SetKojinNo_GUID(u"g");
  TReGensen target(&kanyo);
  target.SetId(Int(9));
  target.SetKojinNo_GUID(u"own");
  target.AssignQvData(&source);
  EXPECT_EQ(target.Id().AsInteger(), 9);
  EXPECT_EQ(target.KojinNo_GUID(), u"own");
  EXPECT_EQ(target.Name(), u"linked");
  EXPECT_EQ(target.Re_StaffNo().AsInteger(), 2);
  // Having an ID does not make the target an existing row: it is still to be appended.
  EXPECT_EQ(target.WriteMode(), wmAppend);
  try {
    TReGensen missing(&kanyo);
    missing.SetRe_BukaCd(Int(1));
    target.AssignQvData(&missing);
  } catch (const EAssertionFailed& e) {
    // The earlier check already proves that the call throws; here only the text counts. rfind with
    // position 0 compares just the start, so whatever follows the source name in the message is
    // left open.
    EXPECT_EQ(StringToUtf8(e.Message()).rfind("RE_StaffNo is Null. (BUILD\\SOURCE\\DBCLASS\\Y40ReGensen", 0), 0u);
  }
}

}  // namespace
