// The yearly input-form change on test databases: the four answers of the check before the
// ledger form, the conversions run by writing a client row with changed forms (slots, merged
// payments, totals from payments and back, social-insurance amounts), and the previous year's
// client record.

#include "BUILD/SOURCE/DBCLASS/Y40InpDivChange.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"
#include "platform/win/FileUtils.h"
#include "tests/BUILD/SOURCE/DBCLASS/DbClassTestSupport.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using namespace dbclass_test;

// One payment row: employee, kind, accounting kind of a bonus, payment day (yyyy-mm-dd),
// transmit state.
struct TPay {
  Integer MemId;
  TBonusDiv Kind;
  // Must be zero-padded yyyy-mm-dd, because Payments cuts the month out of it by position.
  String Day;
  TBoKeiriDiv Keiri = kidInit;
  TTransmitDiv Transmit = tmdInit;
};

// Client 1 of 2015 with employees 1 .. 3 in department 10 (staff numbers 1 .. 3).
class TClientData {
 public:
  // The code '1' in the three form columns stands for nidBo, pdTotal and shdTotal, the state from
  // which most tests start. The department row goes in because the payments' view leaves out slips
  // whose department has no row.
  TClientData() {
    Exec(u"insert into KANYO (CD, MAKEYEAR, NENINPDIV, PAYINPDIV, SHAHOINPDIV) values (1, 2015, '1', '1', '1')");
    Exec(u"insert into BUKA (BUKACD) values (10)");
    for (Integer id = 1; id <= 3; ++id) Slip(id);
  }

  void Exec(const String& sql) { fixtures::ExecSql(db.Path(), sql); }
  // Tells two cases apart: "no row" if the select finds nothing, while a null column comes back as
  // the text "NULL".
  String Text(const String& sql) { return fixtures::SelectText(db.Path(), sql).value_or(u"no row"); }
  Integer Number(const String& sql) { return fixtures::SelectInteger(db.Path(), sql); }

  // The staff number equals the id, and the department is the one inserted by the constructor, so
  // the payments' view lists these slips.
  void Slip(Integer id) {
    Exec(u"insert into SAGENSEN (ID, SA_BUKACD, STAFFNO, NENTRANSMITDIV, PRNGENSENDIV, PRNBODIV, "
         u"TEISHUTUDIV, SORTRETIREDIV) values (" +
         IntToStr(id) + u", 10, " + IntToStr(id) + u", '0', '1', '1', '1', '0')");
  }

  // The payments under the ids 1, 2, ... in the order given.
  void Payments(const std::vector<TPay>& pays) {
    for (std::size_t i = 0; i < pays.size(); ++i) {
      const TPay& p = pays[i];
      // SUPM is the first day of the payment's month: the day 2015-04-05 gives 2015-04-01. Each
      // payment carries 1000 taxable, 100 social insurance and 10 tax, so a sum tells how many
      // payments went into it: 3000 means three.
      Exec(u"insert into PAYDATA (PAYDATAID, MEMID, SALARYDIV, KEIRIDIV, SUPDATE, SUPM, TRANSMITDIV, "
           u"ZENGETUCOPY, TAXSUP, SHAKAIHOSUM, GENSEN) values (" +
           IntToStr(static_cast<Integer>(i) + 1) + u", " + IntToStr(p.MemId) + u", '" +
           TBonusDivToCode(p.Kind) + u"', '" + TBoKeiriDivToCode(p.Keiri) + u"', '" + p.Day +
           u"', '" + p.Day.substr(0, 8) + u"01', '" + TTransmitDivToCode(p.Transmit) +
           u"', '010101010101010', 1000, 100, 10)");
    }
  }

  // The client read anew from the database.
  std::unique_ptr<TKanyo> Client() {
    TKanyoDBCtrl ctrl;
    ctrl.SetPath(db.DataPath());
    auto kanyo = std::make_unique<TKanyo>();
    // The record is copied into an object of its own, because the controller that read it ends
    // with this method.
    kanyo->Assign(ctrl.Kanyo());
    return kanyo;
  }

  // The client row written with new forms, which converts the data.
  void WriteForms(TNenInpDiv nen, TPayInpDiv pay, TShahoInpDiv shaho) {
    // Starting from the stored client keeps its other columns as they are. A caller has to repeat
    // a form that is not meant to change, since all three are set here.
    std::unique_ptr<TKanyo> kanyo = Client();
    kanyo->SetNenInpDiv(nen);
    kanyo->SetPayInpDiv(pay);
    kanyo->SetShahoInpDiv(shaho);
    TKanyoDBCtrl ctrl;
    ctrl.SetPath(db.DataPath());
    ctrl.Write(kanyo.get());
  }
  // The other two forms keep the values given by the constructor, so the yearly form is the one
  // that changes.
  void WriteNen(TNenInpDiv nen) { WriteForms(nen, pdTotal, shdTotal); }

  // Month times 100 plus day, so 2015-01-25 reads as 125. A null date makes the whole expression
  // null and reads as "NULL".
  String Slot(const String& column) {
    return Text(u"select extract(month from " + column + u") * 100 + extract(day from " + column +
                u") from KANYO");
  }
  // The column may be any SQL expression. Amounts are cast to integer by the callers so that the
  // text has no decimals.
  String Pay(Integer id, const String& column) {
    return Text(u"select " + column + u" from PAYDATA where PAYDATAID = " + IntToStr(id));
  }
  String SlipColumn(Integer id, const String& column) {
    return Text(u"select " + column + u" from SAGENSEN where ID = " + IntToStr(id));
  }
  Integer PayCount() { return Number(u"select count(*) from PAYDATA"); }

  // Although declared last, the database exists before the constructor's body runs its statements,
  // because members are built first.
  fixtures::TTestDatabase db;
};

class InpDivChangeTest : public ::testing::Test, public TClientData {};

// ---- CanChgInpDiv

TEST_F(InpDivChangeTest, OnlyBookToLedgersAsksTheDatabase) {
  // Two January salaries of one employee, which a check that really reads the database must answer
  // with ccTwice.
  Payments({{1, bdSalary, u"2015-01-25"}, {1, bdSalary, u"2015-01-26"}});
  TKanyo kanyo;
  kanyo.SetMakeYear(Int(2015));
  // No database lies under this path, so an answer without an exception proves that none was
  // opened.
  kanyo.SetDBPath(u"C:\\ZEL\\Missing");
  for (const TNenInpDiv from : {nidDaicho, nidTotal}) {
    kanyo.SetNenInpDiv(from);
    EXPECT_EQ(kanyo.CanChgInpDiv(nidDaicho), ccOk) << from;
  }
  kanyo.SetNenInpDiv(nidBo);
  EXPECT_EQ(kanyo.CanChgInpDiv(nidTotal), ccOk);
  EXPECT_THROW(kanyo.CanChgInpDiv(nidDaicho), EFDDBEngineException);
  // With the true path the same question reaches the two salaries. The client's path is the Trn
  // folder below the data path that the controllers take.
  kanyo.SetDBPath(db.DataPath() + u"\\Trn");
  EXPECT_EQ(kanyo.CanChgInpDiv(nidDaicho), ccTwice);
}

struct TCheckCase {
  const char* Name;
  std::vector<TPay> Pays;
  TChgErrCd Expected;
};

TEST_F(InpDivChangeTest, TheFourAnswersOfTheCheck) {
  // Defaults for the accounting kind and the transmit state, so a case names them only where they
  // matter.
  const auto bonus = [](Integer memId, const char16_t* day, TBoKeiriDiv keiri = kidInit,
                        TTransmitDiv transmit = tmdInit) {
    return TPay{memId, bdBonus, day, keiri, transmit};
  };
  // Bonus months are counted over all employees and by month, not by payment: six bonuses with two
  // in May are five months and pass, a sixth month gives ccOver5. ccBoth and ccTwice need the same
  // employee in the same month, and ccTwice also the same kind of payment. Payments with tmdDelete
  // do not count.
  const std::vector<TCheckCase> cases = {
      {"no payments", {}, ccOk},
      {"bonuses in five months",
       {bonus(1, u"2015-01-10"), bonus(1, u"2015-02-10"), bonus(2, u"2015-03-10"),
        bonus(2, u"2015-04-10"), bonus(3, u"2015-05-10"), bonus(1, u"2015-05-11")},
       ccOk},
      {"bonuses in six months",
       {bonus(1, u"2015-01-10"), bonus(1, u"2015-02-10"), bonus(2, u"2015-03-10"),
        bonus(2, u"2015-04-10"), bonus(3, u"2015-05-10"), bonus(3, u"2015-06-10")},
       ccOver5},
      {"the sixth month deleted",
       {bonus(1, u"2015-01-10"), bonus(1, u"2015-02-10"), bonus(2, u"2015-03-10"),
        bonus(2, u"2015-04-10"), bonus(3, u"2015-05-10"),
        bonus(3, u"2015-06-10", kidInit, tmdDelete)},
       ccOk},
      {"gain and loss in March", {bonus(1, u"2015-03-10", kidGain), bonus(1, u"2015-03-20", kidLoss)}, ccBoth},
      {"gain in March, loss in April",
       {bonus(1, u"2015-03-10", kidGain), bonus(1, u"2015-04-20", kidLoss)},
       ccOk},
      {"gain and loss of two employees",
       {bonus(1, u"2015-03-10", kidGain), bonus(2, u"2015-03-20", kidLoss)},
       ccOk},
      {"two salaries of one employee in a month",
       {{1, bdSalary, u"2015-07-10"}, {1, bdSalary, u"2015-07-25"}},
       ccTwice},
      {"two bonuses of one kind in a month", {bonus(2, u"2015-12-01"), bonus(2, u"2015-12-20")}, ccTwice},
      {"two salaries of two employees in a month",
       {{1, bdSalary, u"2015-07-10"}, {2, bdSalary, u"2015-07-25"}},
       ccOk},
      {"a salary and a bonus in a month", {{1, bdSalary, u"2015-07-10"}, bonus(1, u"2015-07-25")}, ccOk},
      {"the second salary deleted",
       {{1, bdSalary, u"2015-07-10"}, {1, bdSalary, u"2015-07-25", kidInit, tmdDelete}},
       ccOk},
  };
  for (const TCheckCase& c : cases) {
    // Clearing the table lets Payments start again at id 1 for the next case.
    Exec(u"delete from PAYDATA");
    Payments(c.Pays);
    EXPECT_EQ(static_cast<int>(Client()->CanChgInpDiv(nidDaicho)), static_cast<int>(c.Expected))
        << c.Name;
  }
}

// ---- The change to the ledger form

TEST_F(InpDivChangeTest, BookToLedgersFillsTheSlotsOfTheMonths) {
  // A date left in the slot from before; the conversion has to clear it, not just fill the slots
  // that it needs.
  Exec(u"update KANYO set SUPM2 = '2015-02-01', SUPDATE2 = '2015-02-20'");
  // The bonuses fall in seven months, more than the check allows. Writing the client converts them
  // all the same, so asking CanChgInpDiv first is up to the caller.
  Payments({{1, bdSalary, u"2015-01-20"},
            {2, bdSalary, u"2015-01-25"},
            {1, bdSalary, u"2015-03-25"},
            {1, bdSalary, u"2015-05-25", kidInit, tmdDelete},
            {1, bdBonus, u"2015-02-10"},
            {1, bdBonus, u"2015-03-10"},
            {1, bdBonus, u"2015-06-10"},
            {1, bdBonus, u"2015-07-10"},
            {1, bdBonus, u"2015-08-10"},
            {1, bdBonus, u"2015-11-10"},
            {1, bdBonus, u"2015-12-10"}});
  WriteNen(nidDaicho);
  // Slot n is the columns SUPM<n + 1> and SUPDATE<n + 1>.
  EXPECT_EQ(Slot(u"SUPM1"), u"101");
  // January has pay days on the 20th and the 25th, of different employees; the later one is kept.
  EXPECT_EQ(Slot(u"SUPDATE1"), u"125");
  EXPECT_EQ(Slot(u"SUPM2"), u"NULL");
  EXPECT_EQ(Slot(u"SUPDATE2"), u"NULL");
  EXPECT_EQ(Slot(u"SUPM3"), u"NULL");
  // A month's salary goes to column 2 * month - 1, so March is column 5 and May would be column 9.
  EXPECT_EQ(Slot(u"SUPM5"), u"301");
  EXPECT_EQ(Slot(u"SUPDATE5"), u"325");
  // May's one salary is marked as deleted and gives no date.
  EXPECT_EQ(Slot(u"SUPM9"), u"NULL");
  // The first five bonus months, in slots 24 .. 28.
  const std::vector<Integer> bonusMonths = {2, 3, 6, 7, 8};
  // The first bonus month, February, gives 201 in SUPM25 and 210 in SUPDATE25. November and
  // December come after the fifth and are not among them.
  for (std::size_t i = 0; i < bonusMonths.size(); ++i) {
    const String n = IntToStr(static_cast<Integer>(i) + 25);
    EXPECT_EQ(Slot(u"SUPM" + n), IntToStr(bonusMonths[i] * 100 + 1)) << StringToUtf8(n);
    EXPECT_EQ(Slot(u"SUPDATE" + n), IntToStr(bonusMonths[i] * 100 + 10)) << StringToUtf8(n);
  }
  EXPECT_EQ(Text(u"select NENINPDIV from KANYO"), u"2");
}

TEST_F(InpDivChangeTest, PaymentsOfOneMonthMergeIntoTheLast) {
  Payments({{1, bdSalary, u"2015-04-05"},
            {1, bdSalary, u"2015-04-15"},
            {1, bdSalary, u"2015-04-25"},
            {2, bdSalary, u"2015-04-25"},
            {1, bdBonus, u"2015-04-26"}});
  // The amount sits in one of the payments that disappear, so it survives only if the merge
  // carries it over.
  Exec(u"update PAYDATA set KENPO = 7 where PAYDATAID = 2");
  WriteNen(nidDaicho);
  EXPECT_EQ(PayCount(), 3);
  EXPECT_EQ(Pay(1, u"PAYDATAID"), u"no row");
  EXPECT_EQ(Pay(2, u"PAYDATAID"), u"no row");
  // Payments 1 to 3 share employee, month and kind and go into the one with the latest day: 3 *
  // 1000 = 3000, and likewise 300 and 30.
  EXPECT_EQ(Pay(3, u"cast(TAXSUP as integer)"), u"3000");
  EXPECT_EQ(Pay(3, u"cast(SHAKAIHOSUM as integer)"), u"300");
  EXPECT_EQ(Pay(3, u"cast(GENSEN as integer)"), u"30");
  // The nulls of the other two payments do not make the sum null: 7 alone gives 7.
  EXPECT_EQ(Pay(3, u"cast(KENPO as integer)"), u"7");
  // If no payment of the month has the amount, the result stays null and does not become 0.
  EXPECT_EQ(Pay(3, u"NOTAX"), u"NULL");
  // The merged payment loses its copy flags. Payment 4, the single salary of employee 2, keeps
  // them, as nothing was merged into it.
  EXPECT_EQ(Pay(3, u"ZENGETUCOPY"), u"000000000000000");
  EXPECT_EQ(Pay(4, u"cast(TAXSUP as integer)"), u"1000");
  EXPECT_EQ(Pay(4, u"ZENGETUCOPY"), u"010101010101010");
  // The bonus of the same month and employee is another kind and stays separate.
  EXPECT_EQ(Pay(5, u"cast(TAXSUP as integer)"), u"1000");
}

TEST_F(InpDivChangeTest, ATransmittedPaymentStaysMarkedDeletedWhenMerged) {
  Payments({{1, bdSalary, u"2015-04-05", kidInit, tmdFinTran},
            {1, bdSalary, u"2015-04-15"},
            {1, bdSalary, u"2015-04-25"}});
  WriteNen(nidDaicho);
  // The count includes the transmitted payment, which remains as a row marked with '9'; the
  // untransmitted payment 2 is really deleted.
  EXPECT_EQ(PayCount(), 2);
  EXPECT_EQ(Pay(1, u"TRANSMITDIV"), u"9");
  // The marked payment keeps its own 1000, and the same 1000 is also in the sum of payment 3, so a
  // total over PAYDATA has to leave out the rows marked '9'.
  EXPECT_EQ(Pay(1, u"cast(TAXSUP as integer)"), u"1000");
  EXPECT_EQ(Pay(2, u"PAYDATAID"), u"no row");
  EXPECT_EQ(Pay(3, u"cast(TAXSUP as integer)"), u"3000");
  EXPECT_EQ(Pay(3, u"TRANSMITDIV"), u"0");
}

// ---- The totals form

TEST_F(InpDivChangeTest, ToTotalsTheSlipsSumThePaymentsAndThePaymentsGo) {
  Exec(u"update KANYO set SUPM1 = '2015-01-01', SUPDATE1 = '2015-01-25'");
  Payments({{1, bdSalary, u"2015-01-25"},
            {1, bdSalary, u"2015-02-25", kidInit, tmdFinTran},
            {1, bdBonus, u"2015-06-10"},
            {2, bdBonus, u"2015-06-10"}});
  // Set on all three slips, so it can be followed through a slip with salaries, one with a bonus
  // only and one without payments.
  Exec(u"update SAGENSEN set INPNOTAXAMOUNT = 50, NOTAXMEMO1 = 'a', NOTAXMEMO2 = 'b'");
  WriteNen(nidTotal);
  // Two salaries less the non-taxable amount: 1000 + 1000 - 50 = 1950. The bonus total further
  // down is not reduced by it.
  EXPECT_EQ(SlipColumn(1, u"cast(SATOTALPAY as integer)"), u"1950");
  EXPECT_EQ(SlipColumn(1, u"cast(SATOTALSHAHO as integer)"), u"200");
  EXPECT_EQ(SlipColumn(1, u"cast(SATOTALGENSEN as integer)"), u"20");
  EXPECT_EQ(SlipColumn(1, u"cast(BOTOTALPAY as integer)"), u"1000");
  EXPECT_EQ(SlipColumn(1, u"cast(BOTOTALSHAHO as integer)"), u"100");
  EXPECT_EQ(SlipColumn(1, u"cast(BOTOTALGENSEN as integer)"), u"10");
  EXPECT_EQ(SlipColumn(1, u"INPNOTAXAMOUNT"), u"NULL");
  // Both memos become empty strings, not null: a null on either side would make the whole
  // concatenation null.
  EXPECT_EQ(SlipColumn(1, u"NOTAXMEMO1 || '|' || NOTAXMEMO2"), u"|");
  // Bonuses only: the salary total is the negated non-taxable amount.
  EXPECT_EQ(SlipColumn(2, u"cast(SATOTALPAY as integer)"), u"-50");
  EXPECT_EQ(SlipColumn(2, u"cast(BOTOTALPAY as integer)"), u"1000");
  // No payments: the closing statement gives the negated non-taxable amount.
  EXPECT_EQ(SlipColumn(3, u"cast(SATOTALPAY as integer)"), u"-50");
  EXPECT_EQ(SlipColumn(3, u"INPNOTAXAMOUNT"), u"NULL");
  EXPECT_EQ(SlipColumn(3, u"BOTOTALPAY"), u"NULL");
  // The untransmitted payments are deleted, the transmitted one is marked.
  EXPECT_EQ(PayCount(), 1);
  EXPECT_EQ(Pay(2, u"TRANSMITDIV"), u"9");
  // The slot filled at the start is emptied, as the payments it belonged to are gone.
  EXPECT_EQ(Slot(u"SUPM1"), u"NULL");
  EXPECT_EQ(Slot(u"SUPDATE1"), u"NULL");
}

// A slip that cannot be written undoes the totals already written and keeps every payment;
// the client row is not posted.
TEST_F(InpDivChangeTest, AFailedTotalKeepsThePayments) {
  Payments({{1, bdSalary, u"2015-01-25"}, {2, bdSalary, u"2015-01-25"}});
  Exec(u"create exception SLIP_LOCKED 'locked'");
  // The trigger lets slip 1 through and refuses slip 2, so the conversion breaks off between two
  // slips.
  Exec(u"create trigger SLIP_LOCK for SAGENSEN before update as begin if (new.ID = 2) then "
       u"exception SLIP_LOCKED; end");
  EXPECT_THROW(WriteNen(nidTotal), EFDDBEngineException);
  EXPECT_EQ(PayCount(), 2);
  // Slip 1 could be written, so a null here means that its total was rolled back.
  EXPECT_EQ(SlipColumn(1, u"SATOTALPAY"), u"NULL");
  EXPECT_EQ(SlipColumn(2, u"SATOTALPAY"), u"NULL");
  EXPECT_EQ(Text(u"select NENINPDIV from KANYO"), u"1");
}

// The payments' view lists neither a slip without a staff number nor one of a department
// without its row; their payments are cleared with the others, so they give totals too.
TEST_F(InpDivChangeTest, EveryClearedPaymentGivesItsTotal) {
  Exec(u"insert into SAGENSEN (ID, SA_BUKACD, STAFFNO) values (4, 10, null)");
  Exec(u"insert into SAGENSEN (ID, SA_BUKACD, STAFFNO) values (5, 99, 5)");
  // The third payment belongs to employee 9, who has no slip at all.
  Payments({{4, bdSalary, u"2015-01-25"}, {5, bdBonus, u"2015-06-10"}, {9, bdSalary, u"2015-01-25"}});
  WriteNen(nidTotal);
  EXPECT_EQ(SlipColumn(4, u"cast(SATOTALPAY as integer)"), u"1000");
  EXPECT_EQ(SlipColumn(5, u"cast(BOTOTALPAY as integer)"), u"1000");
  // A slip with a bonus only and no non-taxable amount gets the salary total 0, not null.
  EXPECT_EQ(SlipColumn(5, u"cast(SATOTALPAY as integer)"), u"0");
  EXPECT_EQ(PayCount(), 0);
  // The three slips of the constructor and the two added here: the payment of employee 9 was
  // cleared without a slip being created for it.
  EXPECT_EQ(Number(u"select count(*) from SAGENSEN"), 5);
}

TEST_F(InpDivChangeTest, FromTotalsTheSlipsForgetTheirTotals) {
  Exec(u"update KANYO set NENINPDIV = '3'");
  Exec(u"update SAGENSEN set SATOTALPAY = 1, SATOTALSHAHO = 2, SATOTALGENSEN = 3, BOTOTALPAY = 4, "
       u"BOTOTALSHAHO = 5, BOTOTALGENSEN = 6, INPNOTAXAMOUNT = 7");
  WriteNen(nidBo);
  for (Integer id = 1; id <= 3; ++id) {
    // coalesce returns the first value that is not null, so "NULL" proves all six totals empty at
    // once.
    EXPECT_EQ(SlipColumn(id, u"coalesce(SATOTALPAY, SATOTALSHAHO, SATOTALGENSEN, BOTOTALPAY, "
                             u"BOTOTALSHAHO, BOTOTALGENSEN)"),
              u"NULL")
        << id;
    // The non-taxable amount does not belong to the totals and must outlast the change.
    EXPECT_EQ(SlipColumn(id, u"cast(INPNOTAXAMOUNT as integer)"), u"7") << id;
  }
}

TEST_F(InpDivChangeTest, LedgersToBookAndThePaymentFormAloneConvertNothing) {
  Exec(u"update KANYO set NENINPDIV = '2', SUPM1 = '2015-01-01'");
  // Two salaries in one month, which a change to the ledger form would merge; here both have to
  // remain.
  Payments({{1, bdSalary, u"2015-01-05"}, {1, bdSalary, u"2015-01-25"}});
  WriteNen(nidBo);
  // The yearly form is already nidBo by now, so this write changes the payment form alone.
  WriteForms(nidBo, pdDetail, shdTotal);
  EXPECT_EQ(Text(u"select NENINPDIV || PAYINPDIV from KANYO"), u"12");
  EXPECT_EQ(Slot(u"SUPM1"), u"101");
  EXPECT_EQ(PayCount(), 2);
  EXPECT_EQ(Pay(1, u"ZENGETUCOPY"), u"010101010101010");
}

// ---- The social-insurance form

TEST_F(InpDivChangeTest, TheSocialInsuranceFormMovesTheAmounts) {
  Payments({{1, bdSalary, u"2015-01-25"}, {2, bdSalary, u"2015-01-25"}});
  Exec(u"update PAYDATA set KENPO = 100, KOUSEI = 200, KOYOUHO = null, SHAKAIHOSUM = 999 where PAYDATAID = 1");
  Exec(u"update PAYDATA set KENPO = null, KOUSEI = null, KOYOUHO = null, SHAKAIHOSUM = 999 where PAYDATAID = 2");
  // Going to detail, the total 999 moves into KENPO and replaces the 100 there, while KOUSEI keeps
  // its 200.
  WriteForms(nidBo, pdTotal, shdDetail);
  EXPECT_EQ(Pay(1, u"cast(KENPO as integer)"), u"999");
  EXPECT_EQ(Pay(1, u"cast(KOUSEI as integer)"), u"200");
  // Puts KENPO back to 100, so that the sum of the way back, 100 + 200 = 300, differs from the old
  // total 999.
  Exec(u"update PAYDATA set KENPO = 100 where PAYDATAID = 1");
  WriteForms(nidBo, pdTotal, shdTotal);
  EXPECT_EQ(Pay(1, u"cast(SHAKAIHOSUM as integer)"), u"300");
  EXPECT_EQ(Pay(1, u"coalesce(KENPO, KOUSEI, KOYOUHO)"), u"NULL");
  // Payment 2 had no parts at the start. Its 999 went into KENPO and comes back unchanged.
  EXPECT_EQ(Pay(2, u"cast(SHAKAIHOSUM as integer)"), u"999");
}

// ---- A conversion that fails half way

// Every row of the select, its columns as text joined by "|", the rows by ";".
String Rows(const String& database, const String& sql) {
  TFDConnection connection;
  fixtures::PointConnection(connection, database);
  TFDQuery query;
  query.SetConnection(&connection);
  query.Open(sql);
  String rows;
  for (; !query.Eof(); query.Next()) {
    for (Integer i = 0; i < query.FieldCount(); ++i) rows += fixtures::FieldText(query.Fields(i)) + u"|";
    rows += u";";
  }
  return rows;
}

// The client's data that a conversion may change.
String Converted(const TClientData& data) {
  // The rows are ordered by id so that two results can be compared as plain text. Column 7 is the
  // salary slot of April and column 25 the first bonus slot, the two that the payments of
  // FillClient would fill.
  const String& db = data.db.Path();
  return Rows(db, u"select PAYDATAID, MEMID, TRANSMITDIV, ZENGETUCOPY, TAXSUP, SHAKAIHOSUM, GENSEN, "
                  u"KENPO, KOUSEI, KOYOUHO from PAYDATA order by PAYDATAID") +
         Rows(db, u"select ID, SATOTALPAY, SATOTALSHAHO, SATOTALGENSEN, BOTOTALPAY, BOTOTALSHAHO, "
                  u"BOTOTALGENSEN, INPNOTAXAMOUNT, NOTAXMEMO1 from SAGENSEN order by ID") +
         Rows(db, u"select NENINPDIV, SHAHOINPDIV, SUPM1, SUPDATE1, SUPM7, SUPDATE7, SUPM25, "
                  u"SUPDATE25 from KANYO");
}

// The n-th row that a statement inserts, updates or deletes in PAYDATA, SAGENSEN or KANYO
// fails (none with 0); the sequence WRITES counts them.
void FailAtWrite(TClientData& data, Integer n) {
  // Call this after the client has been filled, or the writes of the preparation are counted too.
  // A Firebird sequence stands outside the transactions: a rollback does not take its steps back,
  // so after a failure at n the count goes on from n + 1 and a repeated write is not refused
  // again.
  data.Exec(u"create sequence WRITES");
  data.Exec(u"create exception WRITE_FAILED 'failed'");
  for (const String table : {u"PAYDATA", u"SAGENSEN", u"KANYO"}) {
    // Before each row the trigger takes the next number and fails if it is n. The first number is
    // 1, so n = 0 just counts.
    data.Exec(u"create trigger FAIL_" + table + u" for " + table +
              u" before insert or update or delete as begin if (gen_id(WRITES, 1) = " +
              IntToStr(n) + u") then exception WRITE_FAILED; end");
  }
}

struct TConversionCase {
  const char* Name;
  // One more statement run at the end of the preparation, for a case that starts from another
  // form; empty if there is none.
  String Setup;
  TNenInpDiv Nen;
  TShahoInpDiv Shaho;
};

// The payments and slips that every conversion below has work with: payments of one month to
// merge (the first transmitted), bonuses, social-insurance amounts in both forms, totals.
void FillClient(TClientData& data, const TConversionCase& c) {
  data.Payments({{1, bdSalary, u"2015-04-05", kidInit, tmdFinTran},
                 {1, bdSalary, u"2015-04-15"},
                 {1, bdSalary, u"2015-04-25"},
                 {2, bdSalary, u"2015-04-25"},
                 {1, bdBonus, u"2015-07-10"},
                 {2, bdBonus, u"2015-07-10"}});
  data.Exec(u"update PAYDATA set KENPO = 100, KOUSEI = 200 where PAYDATAID in (1, 4)");
  // Slip 3 is left without amounts and has no payments either, so the conversions also meet an
  // empty slip.
  data.Exec(u"update SAGENSEN set INPNOTAXAMOUNT = 50, NOTAXMEMO1 = 'a', SATOTALPAY = 7, "
            u"BOTOTALPAY = 8 where ID <> 3");
  data.Exec(u"update KANYO set SUPM1 = '2015-01-01', SUPDATE1 = '2015-01-25'");
  // Runs last, so that it can override the values set above. An empty text is not sent to the
  // database.
  if (!c.Setup.empty()) data.Exec(c.Setup);
}

// A write of new forms that fails at any of its rows changes nothing, and the same write
// repeated then gives what a write that never failed gives.
TEST(InpDivChangeFailureTest, AFailedConversionIsUndoneAndRepeatsWhole) {
  // Each case starts from the book form and social insurance as a total unless its setup says
  // otherwise. The last one changes both forms in a single write, so two conversions must succeed
  // or fail together.
  const std::vector<TConversionCase> cases = {
      {"book to ledgers", u"", nidDaicho, shdTotal},
      {"book to totals", u"", nidTotal, shdTotal},
      {"ledgers to totals", u"update KANYO set NENINPDIV = '2'", nidTotal, shdTotal},
      {"totals to book", u"update KANYO set NENINPDIV = '3'", nidBo, shdTotal},
      {"social insurance in detail", u"", nidBo, shdDetail},
      {"social insurance as a total", u"update KANYO set SHAHOINPDIV = '2'", nidBo, shdTotal},
      {"book to ledgers, social insurance in detail", u"", nidDaicho, shdDetail},
  };
  for (const TConversionCase& c : cases) {
    String expected;
    Integer writes = 0;
    {
      // A first run without a failure gives the expected data and the number of rows written. The
      // block ends this client before the loop builds its own.
      TClientData data;
      FillClient(data, c);
      FailAtWrite(data, 0);
      data.WriteForms(c.Nen, pdTotal, c.Shaho);
      expected = Converted(data);
      // A step of 0 reads the sequence without moving it.
      writes = data.Number(u"select gen_id(WRITES, 0) from RDB$DATABASE");
    }
    // With a single write there would be no half-way state, and the loop below would prove
    // nothing.
    ASSERT_GT(writes, 1) << c.Name;
    // Every write fails once, each time on a newly filled client, so no earlier attempt influences
    // the result.
    for (Integer n = 1; n <= writes; ++n) {
      TClientData data;
      FillClient(data, c);
      const String before = Converted(data);
      FailAtWrite(data, n);
      // The record and the controller are kept for the second write: the failed one must leave
      // them able to run the whole conversion, not a part of it.
      std::unique_ptr<TKanyo> kanyo = data.Client();
      kanyo->SetNenInpDiv(c.Nen);
      kanyo->SetShahoInpDiv(c.Shaho);
      TKanyoDBCtrl ctrl;
      ctrl.SetPath(data.db.DataPath());
      EXPECT_THROW(ctrl.Write(kanyo.get()), EFDDBEngineException) << c.Name << ", row " << n;
      // Nothing of the writes before the n-th may remain, in any of the three tables.
      EXPECT_EQ(StringToUtf8(Converted(data)), StringToUtf8(before)) << c.Name << ", row " << n;
      // The sequence has already passed n, so this write runs through with the triggers still in
      // place.
      ctrl.Write(kanyo.get());
      EXPECT_EQ(StringToUtf8(Converted(data)), StringToUtf8(expected)) << c.Name << ", row " << n;
    }
  }
}

// ---- The previous year

class ZenKanyoTest : public InpDivChangeTest {
 protected:
  // The base class has already built db, so its path can be used here. The new file has tables but
  // no rows; each test inserts what it needs.
  ZenKanyoTest() : zenDatabase(db.DataPath() + u"\\Trn\\Zen\\Y40DATA.KFB") {
    fixtures::CreateFixtureDatabase(zenDatabase, "Y40DATA.sql");
  }
  void ExecZen(const String& sql) { fixtures::ExecSql(zenDatabase, sql); }
  String ZenText(const String& sql) {
    return fixtures::SelectText(zenDatabase, sql).value_or(u"no row");
  }

  String zenDatabase;
};

TEST_F(ZenKanyoTest, ThePreviousYearsRecordBelongsToTheClient) {
  ExecZen(u"insert into KANYO (CD, MAKEYEAR, NENINPDIV) values (1, 2014, '3')");
  std::unique_ptr<TKanyo> kanyo = Client();
  // The test does not free this record, as it belongs to the client passed in.
  TKanyo* zen = TKanyo::GetZenKanyo(kanyo.get());
  ASSERT_NE(zen, nullptr);
  EXPECT_EQ(zen->MakeYear().AsInteger(), 2014);
  EXPECT_EQ(zen->NenInpDiv(), nidTotal);
  EXPECT_EQ(zen->DBPath(), db.DataPath() + u"\\Trn\\Zen");
  TKanyo* again = TKanyo::GetZenKanyo(kanyo.get());
  // Each call reads a new record, and the earlier one must stay usable, which the year checked
  // next confirms.
  EXPECT_NE(again, zen);
  EXPECT_EQ(zen->MakeYear().AsInteger(), 2014);
  ExecZen(u"delete from KANYO");
  // Without a row the call still returns a record, one whose year is null, so a caller has to test
  // the year and not the pointer.
  EXPECT_TRUE(TKanyo::GetZenKanyo(kanyo.get())->MakeYear().IsNull());
  EXPECT_THROW(TKanyo::GetZenKanyo(nullptr), EAssertionFailed);
}

// The previous year's row takes the forms and is converted; the record read for it is the
// writer's own, so neither the client nor the end of the program frees it again.
TEST_F(ZenKanyoTest, ThePreviousYearTakesTheForms) {
  // The previous year starts in the totals form, so taking the ledger form is a change away from
  // totals and has to empty SATOTALPAY.
  ExecZen(u"insert into KANYO (CD, MAKEYEAR, NENINPDIV) values (1, 2014, '3')");
  ExecZen(u"insert into BUKA (BUKACD) values (10)");
  ExecZen(u"insert into SAGENSEN (ID, SA_BUKACD, STAFFNO, NENTRANSMITDIV, PRNGENSENDIV, PRNBODIV, "
          u"TEISHUTUDIV, SORTRETIREDIV, SATOTALPAY) values (1, 10, 1, '0', '1', '1', '1', '0', 5)");
  std::unique_ptr<TKanyo> kanyo = Client();
  kanyo->SetNenInpDiv(nidDaicho);
  kanyo->SetShahoInpDiv(shdDetail);
  TKanyo::WriteZenKanyoNenInpDiv(kanyo.get());
  // '2' is nidDaicho in the first column and shdDetail in the second.
  EXPECT_EQ(ZenText(u"select NENINPDIV || SHAHOINPDIV from KANYO"), u"22");
  EXPECT_EQ(ZenText(u"select SATOTALPAY from SAGENSEN"), u"NULL");
  // A successful write also leaves this file beside the previous year's database; the tests
  // without one check that it is absent.
  EXPECT_TRUE(FileExists(db.DataPath() + u"\\Trn\\Zen\\ZenInp.ini"));
  // The client was changed in memory only, so the current year's row still has its old form.
  EXPECT_EQ(Text(u"select NENINPDIV from KANYO"), u"1");
  kanyo.reset();
}

TEST_F(ZenKanyoTest, UnchangedFormsWriteNothing) {
  ExecZen(u"insert into KANYO (CD, MAKEYEAR, NENINPDIV) values (1, 2014, '1')");
  ExecZen(u"create exception ROW_LOCKED 'locked'");
  // The trigger refuses any update of the row, so a call that returns without an exception has not
  // tried one.
  ExecZen(u"create trigger ROW_LOCK for KANYO before update as begin exception ROW_LOCKED; end");
  std::unique_ptr<TKanyo> kanyo = Client();
  TKanyo::WriteZenKanyoNenInpDiv(kanyo.get());
  // The counter-check: one differing form is enough to cause the write, and the trigger then stops
  // it.
  kanyo->SetPayInpDiv(pdDetail);
  EXPECT_THROW(TKanyo::WriteZenKanyoNenInpDiv(kanyo.get()), EFDDBEngineException);
  // The failed write must not leave the file behind either.
  EXPECT_FALSE(FileExists(db.DataPath() + u"\\Trn\\Zen\\ZenInp.ini"));
}

TEST_F(ZenKanyoTest, WithoutAPreviousClientRowAChangedFormHasNoCode) {
  std::unique_ptr<TKanyo> kanyo = Client();
  kanyo->SetNenInpDiv(nidDaicho);
  // The record read from the empty table has no client code, and writing it is refused with
  // ECdError.
  EXPECT_THROW(TKanyo::WriteZenKanyoNenInpDiv(kanyo.get()), ECdError);
  EXPECT_THROW(TKanyo::WriteZenKanyoNenInpDiv(nullptr), EAssertionFailed);
}

// The whole program's end, in a child of its own: the previous-year records given out, one of
// them written and freed, the client gone, then the process's exit with its static
// destructors, which must not free any of them again.
void GiveOutAndWritePreviousYearRecords() {
  // The locals end with this function, the client before the database. That matters because
  // std::exit in the child does not destroy the local objects of functions still running.
  fixtures::TTestDatabase db;
  fixtures::ExecSql(db.Path(), u"insert into KANYO (CD, MAKEYEAR) values (1, 2015)");
  const String zen = db.DataPath() + u"\\Trn\\Zen\\Y40DATA.KFB";
  fixtures::CreateFixtureDatabase(zen, "Y40DATA.sql");
  fixtures::ExecSql(zen, u"insert into KANYO (CD, MAKEYEAR) values (1, 2014)");
  TKanyoDBCtrl ctrl;
  ctrl.SetPath(db.DataPath());
  TKanyo kanyo;
  kanyo.Assign(ctrl.Kanyo());
  // The result is dropped on purpose: the record is given out and left for the client to free.
  TKanyo::GetZenKanyo(&kanyo);
  kanyo.SetShahoInpDiv(shdDetail);
  TKanyo::WriteZenKanyoNenInpDiv(&kanyo);
  // Asks once more after the writer has freed its own record, so that one given out later is also
  // pending when the client goes.
  TKanyo::GetZenKanyo(&kanyo);
}

TEST(ZenKanyoEndTest, TheProgramEndsWithoutFreeingAPreviousYearRecordAgain) {
  // In this style the child starts the test program anew and runs just this test, instead of going
  // on from a copy of the parent's memory.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // std::exit runs the static destructors. A record freed twice would be expected to crash the
  // child, and then the exit code is not 0.
  EXPECT_EXIT(
      {
        GiveOutAndWritePreviousYearRecords();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
