// The fee statements through their record and controller, on a year database with HOSHU and
// HODETAIL added.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BUILD/SOURCE/DBCLASS/Y40Hoshu.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "datamodel/Y40DBCommon.h"
#include "datamodel/Y4xFBConnect.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "tests/BUILD/SOURCE/DBCLASS/DbClassTestSupport.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using namespace dbclass_test;

// Drives the fee-statement record THoshu and its controller THoshuDBCtrl against a real database
// built from the fixture schema plus HOSHU and HODETAIL. Rows go in either through the record's
// setters and the controller's Write or as plain SQL, and results are read back through a
// controller or with a direct select, so each side checks the other. The client record kanyo is
// shared by both: its year steers the yearly turnover, and its marks and highest id are moved by
// the code under test. Tests that check a mark therefore put it to lcDone first and then look for
// lcNeedCalc.
class HoshuTest : public TRecordTableTest {
 protected:
  HoshuTest() : TRecordTableTest("Y40HOSHU.sql") {}

  // The two amounts are spliced in as SQL text, so a caller passes u"100" for a value and u"NULL"
  // for an amount that is not set.
  void Detail(Integer id, Integer hoshuId, const String& pay, const String& gensen) {
    Exec(u"insert into HODETAIL (ID, HOSHUID, PAY, GENSEN) values (" + IntToStr(id) + u", " +
         IntToStr(hoshuId) + u", " + pay + u", " + gensen + u")");
  }
};

TEST_F(HoshuTest, EveryColumnRoundTrips) {
  THoshu ho(&kanyo);
  // The flags are set against the values they have without a write: these two are true on a new
  // record and HOCALCDIV is false. A flag that was not stored would read back as its default and
  // fail below.
  ho.SetTeishutuDiv(false);
  ho.SetKojinDiv(false);
  ho.SetZip(u"100-0001");
  ho.SetAddress1(u"a1");
  ho.SetAddress2(u"a2");
  ho.SetName(u"報酬受取人");
  // Every slot and column gets its own value, so a mix-up of either shows. The last digit
  // separates amounts whose leading part is the same: PAY of slot 1 is raw 20001, PAYUCHI of slot
  // 0 is raw 20002.
  for (Integer i = 0; i < 6; ++i) {
    ho.SetGou(i, Int(i + 1));
    ho.SetKubun(i, u"区分" + IntToStr(i));
    ho.SetSaimoku(i, u"細目" + IntToStr(i));
    ho.SetPay(i, CurrRaw(10000 * (i + 1) + 1));
    ho.SetPayUchi(i, CurrRaw(20000 * (i + 1) + 2));
    ho.SetGensen(i, CurrRaw(30000 * (i + 1) + 3));
    ho.SetGensenUchi(i, CurrRaw(40000 * (i + 1) + 4));
  }
  ho.SetSummary(u"一行目\r\n二行目");
  ho.SetPayerAddress1(u"pa1");
  ho.SetPayerAddress2(u"pa2");
  ho.SetPayerName(u"支払者");
  ho.SetPayerTel1(u"03");
  ho.SetPayerTel2(u"1234");
  ho.SetPayerTel3(u"5678");
  ho.SetHoCalcDiv(true);
  ho.SeteTaxShinkokuDiv(etsShi_AddF);
  ho.SetFirstSendMargeDiv(fsmNeedDelete);
  ho.SetQvId(Int(77));
  ho.SetHojinNo(u"1234567890123");
  ho.SetKojinNo_GUID(u"guid");
  ho.SetKojinNo_Reason(u"reason");
  THoshuDBCtrl(&kanyo).Write(&ho);
  EXPECT_EQ(ho.Id().AsInteger(), 1);

  // A second controller does the reading, so the comparisons do not look at the object that was
  // just written.
  THoshuDBCtrl reader(&kanyo);
  const THoshu* read = reader.IdFind(1);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->WriteMode(), wmUpdate);
  EXPECT_FALSE(read->IsAlt());
  EXPECT_FALSE(read->TeishutuDiv());
  EXPECT_FALSE(read->KojinDiv());
  EXPECT_EQ(read->Zip() + read->Address1() + read->Address2() + read->Name(),
            u"100-0001a1a2報酬受取人");
  for (Integer i = 0; i < 6; ++i) {
    EXPECT_EQ(read->Gou(i)->AsInteger(), i + 1);
    EXPECT_EQ(read->Kubun(i), u"区分" + IntToStr(i));
    EXPECT_EQ(read->Saimoku(i), u"細目" + IntToStr(i));
    EXPECT_EQ(read->Pay(i)->AsCurrency(), Currency::FromRaw(10000 * (i + 1) + 1));
    EXPECT_EQ(read->PayUchi(i)->AsCurrency(), Currency::FromRaw(20000 * (i + 1) + 2));
    EXPECT_EQ(read->Gensen(i)->AsCurrency(), Currency::FromRaw(30000 * (i + 1) + 3));
    EXPECT_EQ(read->GensenUchi(i)->AsCurrency(), Currency::FromRaw(40000 * (i + 1) + 4));
  }
  EXPECT_EQ(read->Summary(), u"一行目\r\n二行目");
  EXPECT_EQ(read->PayerAddress1() + read->PayerAddress2() + read->PayerName() + read->PayerTel1() +
                read->PayerTel2() + read->PayerTel3(),
            u"pa1pa2支払者0312345678");
  EXPECT_TRUE(read->HoCalcDiv());
  EXPECT_EQ(read->eTaxShinkokuDiv(), etsShi_AddF);
  EXPECT_EQ(read->FirstSendMargeDiv(), fsmNeedDelete);
  EXPECT_EQ(read->QvId().AsInteger(), 77);
  EXPECT_EQ(read->HojinNo() + read->KojinNo_GUID() + read->KojinNo_Reason(),
            u"1234567890123guidreason");
  // The test sets no such date; the row must carry today's, compared as a yyyymmdd number.
  EXPECT_EQ(read->LastUpDate().SeirekiINT(), StrToInt(FormatDateTime(u"yyyymmdd", Date())));
  // The stored codes in the order of the select: '9' and '9' for the two false flags, '1' for the
  // true one, 'i' for etsShi_AddF and '4' for fsmNeedDelete.
  EXPECT_EQ(Select(u"select TEISHUTUDIV || KOJINDIV || HOCALCDIV || ETAXSHINKOKUDIV ||"
                   u" FIRSTSENDMARGEDIV from HOSHU"),
            u"991i4");
}

// The older layout still has 62 columns: a guard on the column count would read the two
// missing ones and fail.
TEST_F(HoshuTest, TheOlderLayoutReadsItsMissingColumnsAsTheirDefaults) {
  fixtures::RunFixtureScript(db.Path(), "HoshuOlder.sql");
  // 'x' is neither of the flag's codes '0' and '1'. It has to read as false further down instead
  // of raising an error.
  Exec(u"insert into HOSHU (ID, NAME, HOCALCDIV, HOJINNO) values (1, 'old', 'x', '123')");
  THoshuDBCtrl ctrl(&kanyo);
  const THoshu* read = ctrl.List(0);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Name(), u"old");
  EXPECT_EQ(read->HojinNo(), u"123");
  EXPECT_EQ(read->FirstSendMargeDiv(), fsmInit);
  EXPECT_TRUE(read->QvId().IsNull());
  EXPECT_FALSE(read->HoCalcDiv());
  EXPECT_TRUE(read->TeishutuDiv());
}

TEST_F(HoshuTest, SettersMoveTheClientsMarksByTheirRules) {
  // What one setter call must do: Alt is the record's own changed flag, Changed the client's
  // IsChangeHoshu mark, and Totals the two link marks HoshuRendoDiv and UchiwakeRendoDiv, which
  // move together in these cases.
  struct Case {
    const char* What;
    void (*Set)(THoshu&);
    bool Alt;
    bool Changed;
    bool Totals;
  };
  // The rules differ by column. Gou from null to 0 is a change but leaves the totals alone, while
  // null to 1 marks them too. An index of 6 lies outside the slots 0 to 5 and is ignored silently,
  // and setting a flag to the value it already has moves nothing.
  const Case cases[] = {
      {"Gou null to 0", [](THoshu& h) { h.SetGou(0, Int(0)); }, true, true, false},
      {"Gou null to 1", [](THoshu& h) { h.SetGou(5, Int(1)); }, true, true, true},
      {"Gou outside", [](THoshu& h) { h.SetGou(6, Int(1)); }, false, false, false},
      {"Kubun outside", [](THoshu& h) { h.SetKubun(6, u"k"); }, false, false, false},
      {"Pay", [](THoshu& h) { h.SetPay(1, Yen(1)); }, true, true, true},
      {"PayUchi", [](THoshu& h) { h.SetPayUchi(1, Yen(1)); }, true, true, false},
      {"Gensen", [](THoshu& h) { h.SetGensen(1, Yen(1)); }, true, true, true},
      {"KojinDiv", [](THoshu& h) { h.SetKojinDiv(false); }, true, true, true},
      {"HoCalcDiv", [](THoshu& h) { h.SetHoCalcDiv(true); }, true, false, true},
      {"HoCalcDiv kept", [](THoshu& h) { h.SetHoCalcDiv(false); }, false, false, false},
      {"Zip", [](THoshu& h) { h.SetZip(u"1"); }, true, false, false},
      {"HojinNo", [](THoshu& h) { h.SetHojinNo(u"1"); }, true, true, false},
      {"QvId", [](THoshu& h) { h.SetQvId(Int(1)); }, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    // Each case gets a new client with both link marks at lcDone, because a mark left at
    // lcNeedCalc by an earlier case would hide a setter that fails to move it.
    TKanyo client;
    client.SetHoshuRendoDiv(lcDone);
    client.SetUchiwakeRendoDiv(lcDone);
    THoshu ho(&client);
    c.Set(ho);
    EXPECT_EQ(ho.IsAlt(), c.Alt);
    EXPECT_EQ(client.IsChangeHoshu() == lcNeedCalc, c.Changed);
    EXPECT_EQ(client.HoshuRendoDiv() == lcNeedCalc, c.Totals);
    EXPECT_EQ(client.UchiwakeRendoDiv() == lcNeedCalc, c.Totals);
  }
  THoshu ho(&kanyo);
  // Reading outside the slots is tolerated like writing: a null pointer for the number, an empty
  // string for the text.
  EXPECT_EQ(ho.Gou(6), nullptr);
  EXPECT_EQ(ho.Kubun(6), u"");
  // Text that is too long is refused by the setter itself, before any write to the database.
  EXPECT_THROW(ho.SetSaimoku(0, String(23, u'a')), ESizeError);
}

TEST_F(HoshuTest, TotalPayAddsTheLinesThatAreSet) {
  THoshu ho(&kanyo);
  // With no line set the total is null, not zero.
  EXPECT_TRUE(ho.TotalPay().IsNull());
  ho.SetPay(0, Yen(1000));
  // Slot 1 stays null between the two amounts and is skipped: 1000 + 2500 = 3500.
  ho.SetPay(2, Yen(2500));
  EXPECT_EQ(ho.TotalPay().AsCurrency(), Currency::FromInteger(3500));
  // The repeated call shows that the sum starts afresh and does not add to the previous result.
  EXPECT_EQ(ho.TotalPay().AsCurrency(), Currency::FromInteger(3500));
}

TEST_F(HoshuTest, AStatementIsDeletedWithItsDetailRows) {
  Exec(u"insert into HOSHU (ID) values (1)");
  Exec(u"insert into HOSHU (ID) values (2)");
  Detail(1, 1, u"100", u"NULL");
  Detail(2, 1, u"NULL", u"NULL");
  // This row belongs to statement 2 and must survive, although it has no amounts.
  Detail(3, 2, u"NULL", u"NULL");
  THoshuDBCtrl ctrl(&kanyo);
  kanyo.SetHoshuRendoDiv(lcDone);
  const Integer counter = HoshuTableCounter().Value();
  ctrl.Delete(ctrl.IdFind(1));
  EXPECT_EQ(Rows(u"HOSHU"), 1);
  EXPECT_EQ(Select(u"select list(ID) from HODETAIL"), u"3");
  // One Delete, which clears two tables, moves the counter by two.
  EXPECT_EQ(HoshuTableCounter().Value(), counter + 2);
  EXPECT_EQ(kanyo.HoshuRendoDiv(), lcNeedCalc);
  EXPECT_EQ(kanyo.IsChangeHoshu(), lcNeedCalc);
  EXPECT_EQ(ctrl.Count(), 1);
}

TEST_F(HoshuTest, DetailRowsAloneOrOnlyThoseWithoutAmounts) {
  Exec(u"insert into HOSHU (ID) values (1)");
  // Rows 1 and 2 each have one of the two amounts and so do not count as empty. Row 3 has neither
  // and is the one to go. Row 4 is just as empty but belongs to statement 2, so it stays.
  Detail(1, 1, u"100", u"NULL");
  Detail(2, 1, u"NULL", u"5");
  Detail(3, 1, u"NULL", u"NULL");
  Detail(4, 2, u"NULL", u"NULL");
  THoshuDBCtrl ctrl(&kanyo);
  THoshu* ho = ctrl.IdFind(1);
  ctrl.DeleteEmpDetail(ho);
  // The inner select puts the ids in order before list() joins them; the text compared depends on
  // that order.
  EXPECT_EQ(Select(u"select list(ID) from (select ID from HODETAIL order by ID)"), u"1,2,4");
  // The record is looked up again, so the call does not rely on ho still being valid after the
  // first deletion.
  ctrl.DeleteHoDetail(ctrl.IdFind(1));
  EXPECT_EQ(Select(u"select list(ID) from HODETAIL"), u"4");
  EXPECT_EQ(Rows(u"HOSHU"), 1);
}

TEST_F(HoshuTest, TheLinkedDataFindsItsStatementInTheView) {
  Exec(u"insert into HOSHU (ID, QVID, ETAXSHINKOKUDIV) values (1, 500, 'a')");
  Exec(u"insert into HOSHU (ID, QVID, ETAXSHINKOKUDIV) values (2, 600, 'c')");
  THoshuDBCtrl ctrl(&kanyo);
  ASSERT_NE(ctrl.QvIdFind(500), nullptr);
  EXPECT_EQ(ctrl.QvIdFind(500)->Id().AsInteger(), 1);
  EXPECT_FALSE(ctrl.IsQvIdExist(700));
  // The view now takes rows with the code 'c'. The search works inside the view, so QVID 500,
  // stored with 'a', is no longer found although its row still exists.
  ctrl.SetTargetETaxDiv(TSetETaxShinkokuDiv{etsSame});
  EXPECT_EQ(ctrl.QvIdFind(500), nullptr);
  EXPECT_TRUE(ctrl.IsQvIdExist(600));
  // Only states that are never stored: every row.
  ctrl.SetTargetETaxDiv(TSetETaxShinkokuDiv{etsDifferent});
  EXPECT_EQ(ctrl.Count(), 2);
}

TEST_F(HoshuTest, NewIdsStandAboveTheMarkAndEveryIdOfTheTable) {
  THoshuDBCtrl ctrl(&kanyo);
  // Inserted past the controller, so the client's highest-id mark knows nothing of id 30.
  Exec(u"insert into HOSHU (ID) values (30)");
  kanyo.SetHoshuMaxId(Int(10));
  THoshu ho(&kanyo);
  ctrl.Write(&ho);
  // The new id is one above the larger of the mark (10) and the table's highest id (30), and the
  // mark is then raised to it.
  EXPECT_EQ(ho.Id().AsInteger(), 31);
  EXPECT_EQ(kanyo.HoshuMaxId().AsInteger(), 31);
}

TEST_F(HoshuTest, TheNextYearByTheClientsYear) {
  // The same full row for both years, so the differences below come from the year and the mode
  // passed to ExecNextYear.
  const auto row = [&](Integer id) {
    Exec(u"insert into HOSHU (ID, GOU_2, GOU_6, KUBUN_1, PAY_1, GENSENUCHI_6, HOCALCDIV, PAYERNAME,"
         u" ETAXSHINKOKUDIV, FIRSTSENDMARGEDIV) values (" + IntToStr(id) +
         u", 10, 11, 'k', 1, 2, '1', 'p', 'c', '2')");
  };
  row(1);
  THoshuDBCtrl ctrl(&kanyo);
  kanyo.SetMakeYear(Int(2004));
  ctrl.ExecNextYear(ntMoji);
  // Read from the left: GOU_2 went from 10 to 5, GOU_6 from 11 to 10, the texts 'k' and 'p' stayed
  // and HOCALCDIV fell to 0. coalesce gives 'empty' only if all four columns before it are null.
  EXPECT_EQ(Select(u"select GOU_2 || '/' || GOU_6 || KUBUN_1 || PAYERNAME || HOCALCDIV ||"
                   u" coalesce(PAY_1, GENSENUCHI_6, ETAXSHINKOKUDIV, FIRSTSENDMARGEDIV, 'empty')"
                   u" from HOSHU"),
            u"5/10kp0empty");

  Exec(u"delete from HOSHU");
  row(2);
  kanyo.SetMakeYear(Int(2016));
  kanyo.SetHoshuRendoDiv(lcDone);
  const Integer counter = HoshuTableCounter().Value();
  ctrl.ExecNextYear(ntNone);
  EXPECT_EQ(HoshuTableCounter().Value(), counter + 1);
  EXPECT_EQ(kanyo.HoshuRendoDiv(), lcNeedCalc);
  // For 2016 with ntNone the number 10 and the amount stay, while the payer's name and both
  // transmission states are cleared.
  EXPECT_EQ(Select(u"select GOU_2 || coalesce(PAYERNAME, ETAXSHINKOKUDIV, FIRSTSENDMARGEDIV, 'empty')"
                   u" || PAY_1 from HOSHU"),
            u"10empty1.0000");

  // A failure on the way still moves the counter and marks the totals.
  kanyo.SetHoshuRendoDiv(lcDone);
  // A null year makes the turnover raise EDataInvalid.
  kanyo.SetMakeYear(TQvNum());
  EXPECT_THROW(ctrl.ExecNextYear(ntNone), EDataInvalid);
  EXPECT_EQ(HoshuTableCounter().Value(), counter + 2);
  EXPECT_EQ(kanyo.HoshuRendoDiv(), lcNeedCalc);

  Detail(1, 2, u"1", u"1");
  // The year is still null here: deleting the statements does not need it. The detail row stays
  // behind, unlike with Delete.
  ctrl.ExecNextYear(ntDel);
  EXPECT_EQ(Rows(u"HOSHU"), 0);
  EXPECT_EQ(Rows(u"HODETAIL"), 1);
}

TEST_F(HoshuTest, CopyTableReplacesTheStatementsAndLeavesTheDetailRows) {
  Exec(u"insert into HOSHU (ID, NAME) values (1, 'mine')");
  Detail(1, 1, u"1", u"1");
  const String other = fixtures::CreateYearDatabase(String(fixtures::ClientDataPath) + u"\\Other");
  fixtures::RunFixtureScript(other, "Y40HOSHU.sql");
  fixtures::ExecSql(other, u"insert into HOSHU (ID, NAME) values (5, 'theirs')");
  ZOZConnectDataModule source;
  source.SetDatabaseFullPath(other);
  THoshuDBCtrl ctrl(&kanyo);
  ctrl.CopyTable(source);
  // The copied row keeps its own id 5, and the former row 1 is gone.
  EXPECT_EQ(Select(u"select ID || NAME from HOSHU"), u"5theirs");
  // The detail row still points to statement 1, which no longer exists after the copy.
  EXPECT_EQ(Rows(u"HODETAIL"), 1);
  EXPECT_EQ(ctrl.List(0)->Name(), u"theirs");
  EXPECT_EQ(kanyo.IsChangeHoshu(), lcNeedCalc);
}

TEST_F(HoshuTest, TheTakeOverKeepsIdCorporateAndPersonalNumbers) {
  THoshu source(&kanyo);
  source.SetName(u"linked");
  // A source without a QvId is refused by an assertion, so the number has to be set before the
  // take-over below.
  EXPECT_THROW(THoshu(&kanyo).AssignQvData(&source), EAssertionFailed);
  source.SetQvId(Int(3));
  source.SetHojinNo(u"theirs");
  source.SetPay(5, Yen(9));
  THoshu target(&kanyo);
  // The target gets an id and a corporate number of its own first; the checks show that the
  // source's values do not replace them, while name, QvId and amounts come across.
  target.SetId(Int(4));
  target.SetHojinNo(u"mine");
  target.AssignQvData(&source);
  EXPECT_EQ(target.Id().AsInteger(), 4);
  EXPECT_EQ(target.HojinNo(), u"mine");
  EXPECT_EQ(target.Name(), u"linked");
  EXPECT_EQ(target.QvId().AsInteger(), 3);
  EXPECT_EQ(target.Pay(5)->AsCurrency(), Currency::FromInteger(9));
}

}  // namespace
