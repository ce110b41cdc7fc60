/*
 * Checks the payment record and the controller that lists, writes and deletes payments in PAYDATA.
 * The controller's view joins payments with their employees in SAGENSEN and the departments in
 * BUKA, so the fixtures fill those tables first and the tests then compare lists of payment ids.
 * Changes go through a controller and are checked in the table with plain SQL. PayDataTableCounter
 * is shared by the controllers: when it moves, open views count their rows again, so the tests
 * look at its difference and not at its value.
 */
#include "BUILD/SOURCE/DBCLASS/Y40PayData.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/Convert.h"
#include "tests/BUILD/SOURCE/DBCLASS/DbClassTestSupport.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using namespace dbclass_test;

// A client of 2015 on a fresh year database with two departments and four employees:
// ids 1 .. 3 in departments 20, 10, 10 with staff numbers 5, 7, 3; employee 4 has no staff
// number.
class PayDataTest : public ::testing::Test {
 protected:
  PayDataTest() {
    kanyo.SetDBPath(db.DataPath() + u"\\Trn");
    // SetSupM needs this year: it forces the payment month into it and throws when the client has
    // none.
    kanyo.SetMakeYear(Int(2015));
    Exec(u"insert into BUKA (BUKACD) values (10)");
    Exec(u"insert into BUKA (BUKACD) values (20)");
    Employee(1, 20, u"5");
    Employee(2, 10, u"7");
    Employee(3, 10, u"3");
    Employee(4, 10, u"null");
  }

  void Exec(const String& sql, const String& database = String()) {
    // An empty path stands for the fixture's own database; the test of the previous year passes
    // another one.
    fixtures::ExecSql(database.empty() ? db.Path() : database, sql);
  }

  // The value of one column of one payment row, as text ("NULL" for NULL).
  String Column(Integer id, const String& column) {
    // A missing row gives "no row" and a null column gives "NULL", so the tests can tell a deleted
    // payment from an empty value.
    return fixtures::SelectText(db.Path(), u"select " + column + u" from PAYDATA where PAYDATAID = " + IntToStr(id))
        .value_or(u"no row");
  }

  // A date column as yyyymmdd.
  String DateColumn(Integer id, const String& column) {
    // Packs the date into one number: 10 December 2016 becomes 2016 * 10000 + 12 * 100 + 10 =
    // 20161210.
    return Column(id, u"extract(year from " + column + u") * 10000 + extract(month from " + column +
                          u") * 100 + extract(day from " + column + u")");
  }

  Integer RowCount() { return fixtures::SelectInteger(db.Path(), u"select count(*) from PAYDATA"); }

  void Employee(Integer id, Integer buka, const String& staffNo, const String& nenState = u"0") {
    // The staff number goes into the statement without quotes, so the text null becomes a real SQL
    // null; the state is quoted as a code.
    Exec(u"insert into SAGENSEN (ID, SA_BUKACD, STAFFNO, NENSTATE) values (" + IntToStr(id) +
         u", " + IntToStr(buka) + u", " + staffNo + u", '" + nenState + u"')");
  }

  // A payment row written straight into the table.
  void Payment(Integer id, Integer memId, TBonusDiv kind, const String& supDate,
               TTransmitDiv transmit = tmdInit) {
    // The first eight characters hold the year and month with their dashes, so "2015-06-30" gives
    // "2015-06-01", the first day that the month column holds.
    const String month = supDate.substr(0, 8) + u"01";
    // The row does not pass through a controller, so the shared counter stays still and an open
    // view does not notice it. The alternating digits differ from the fifteen zeros of a new
    // record, which makes a copy or a reset visible.
    Exec(
        u"insert into PAYDATA (PAYDATAID, MEMID, SALARYDIV, SUPDATE, SUPM, TRANSMITDIV, "
        u"ZENGETUCOPY) values (" +
        IntToStr(id) + u", " + IntToStr(memId) + u", '" + TBonusDivToCode(kind) + u"', '" +
        supDate + u"', '" + month + u"', '" + TTransmitDivToCode(transmit) +
        u"', '010101010101010')");
  }

  std::unique_ptr<TPayDataDBCtrl> Ctrl(bool isOldStyle = true) {
    // The last argument chooses the database: false opens the client's current one, true that of
    // the previous year.
    return std::make_unique<TPayDataDBCtrl>(&kanyo, isOldStyle, false);
  }

  // The ids of the view, in its order.
  static std::vector<Integer> Ids(TPayDataDBCtrl& ctrl) {
    std::vector<Integer> ids;
    for (Integer i = 0; i < ctrl.Count(); ++i) ids.push_back(ctrl.List(i)->Id().AsInteger());
    return ids;
  }

  // A new payment of employee memId on supDate.
  std::unique_ptr<TPayData> NewPayment(Integer memId, const TssDate& supDate) {
    auto pay = std::make_unique<TPayData>(&kanyo);
    pay->SetMemId(Int(memId));
    pay->SetSupDate(supDate);
    // The whole date may be passed, as the setter reduces it to the first day of its month.
    pay->SetSupM(supDate);
    return pay;
  }

  // Declared before kanyo, so the database is set up first and removed last.
  fixtures::TTestDatabase db;
  TKanyo kanyo;
};

// ---- The record

TEST_F(PayDataTest, NewRecordDefaultsAndTourokuCheck) {
  // A record is ready to be registered once it has an employee, a payment day and a payment month.
  // Two of the three are not enough.
  TPayData pay(&kanyo);
  EXPECT_EQ(pay.WriteMode(), wmAppend);
  EXPECT_FALSE(pay.IsAlt());
  EXPECT_TRUE(pay.Id().IsNull());
  EXPECT_EQ(pay.SalaryDiv(), bdSalary);
  EXPECT_EQ(pay.KeiriDiv(), kidInit);
  EXPECT_EQ(pay.TransmitDiv(), tmdInit);
  EXPECT_EQ(pay.ZengetuCopy(), u"000000000000000");
  EXPECT_FALSE(pay.TourokuCheck());

  pay.SetMemId(Int(1));
  pay.SetSupDate(*Ymd(2015, 3, 25));
  EXPECT_FALSE(pay.TourokuCheck());
  pay.SetSupM(*Ymd(2015, 3, 25));
  EXPECT_TRUE(pay.TourokuCheck());
}

TEST_F(PayDataTest, SettersMarkOnlyRealChanges) {
  TPayData pay(&kanyo);
  // These are the values of a new record. Setting them again must leave it unmarked, or Write
  // would store a record without changes.
  pay.SetPayTotal(TQvNum());
  pay.SetSalaryDiv(bdSalary);
  pay.SetZengetuCopy(u"000000000000000");
  pay.SetSupDate(TssDate());
  EXPECT_FALSE(pay.IsAlt());

  // 12345 raw units are 1.2345, which uses the four decimal places of the currency type.
  pay.SetKenpo(CurrRaw(12345));
  EXPECT_TRUE(pay.IsAlt());
  EXPECT_EQ(pay.Kenpo().AsCurrency(), Currency::FromRaw(12345));
}

TEST_F(PayDataTest, ZengetuCopyIsCheckedInBytes) {
  TPayData pay(&kanyo);
  // Seven full-width characters and one half-width: 15 bytes.
  pay.SetZengetuCopy(u"あいうえおかき1");
  EXPECT_EQ(pay.ZengetuCopy(), u"あいうえおかき1");
  // Eight characters would pass a limit of 15 characters, but they take 16 bytes.
  EXPECT_THROW(pay.SetZengetuCopy(u"あいうえおかきく"), ESizeError);
  EXPECT_THROW(pay.SetZengetuCopy(u"0000000000000000"), ESizeError);
  // Both refused texts have left the accepted one in place.
  EXPECT_EQ(pay.ZengetuCopy(), u"あいうえおかき1");
}

TEST_F(PayDataTest, PaymentMonthIsForcedIntoTheClientsYear) {
  TPayData pay(&kanyo);
  // The year comes from the client and the day becomes the first: 20 July 2014 is stored as 1 July
  // 2015.
  pay.SetSupM(*Ymd(2014, 7, 20));
  EXPECT_EQ(pay.SupM().SeirekiINT(), 20150701);
  EXPECT_TRUE(pay.IsAlt());

  // An empty month stays empty, with no year or day forced into it.
  pay.SetSupM(TssDate());
  EXPECT_TRUE(pay.SupM().IsEmpty());

  // Without a year to force the month into, the setter throws and leaves the record both empty and
  // unmarked.
  TKanyo noYear;
  TPayData other(&noYear);
  EXPECT_THROW(other.SetSupM(*Ymd(2014, 7, 20)), EDataInvalid);
  EXPECT_TRUE(other.SupM().IsEmpty());
  EXPECT_FALSE(other.IsAlt());
}

TEST_F(PayDataTest, AssignCopiesByValueAndOntoItself) {
  TPayData source(&kanyo);
  source.SetId(Int(7));
  source.SetGensen(CurrRaw(990000));
  source.SetSupDate(*Ymd(2015, 4, 10));
  source.SetTransmitDiv(tmdFinTran);

  // Created without a client, so the pointer compared below has to come from the source.
  TPayData copy(nullptr);
  copy.Assign(&source);
  source.SetGensen(CurrRaw(1));
  EXPECT_EQ(copy.Kanyo(), &kanyo);
  EXPECT_TRUE(copy.IsAlt());
  EXPECT_EQ(copy.Id().AsInteger(), 7);
  EXPECT_EQ(copy.Gensen().AsCurrency(), Currency::FromRaw(990000));
  EXPECT_EQ(copy.SupDate().SeirekiINT(), 20150410);
  EXPECT_EQ(copy.TransmitDiv(), tmdFinTran);

  // Neither a record assigned to itself nor a null source may change anything.
  copy.Assign(&copy);
  copy.Assign(nullptr);
  EXPECT_EQ(copy.Id().AsInteger(), 7);
}

// ---- Round trips

TEST_F(PayDataTest, EveryColumnRoundTripsThroughTheController) {
  // One payment with a value in each field and one with hardly more than the employee and the day.
  // The second shows that empty fields are stored as null and come back empty.
  struct TCase {
    const char* Name;
    bool Filled;
  };
  for (const TCase& c : {TCase{"filled", true}, TCase{"empty", false}}) {
    SCOPED_TRACE(c.Name);
    TPayData pay(&kanyo);
    pay.SetMemId(Int(2));
    pay.SetSupDate(*Ymd(2015, 6, 25));
    if (c.Filled) {
      pay.SetSalaryDiv(bdBonus);
      pay.SetKeiriDiv(kidGain);
      pay.SetSupM(*Ymd(2015, 6, 25));
      pay.SetFuyoCnt(Int(3));
      // The setters stand in the same order as the getters further down, since both lists are
      // walked with the same index.
      const std::vector<void (TPayData::*)(const TQvNum&)> amounts = {
          &TPayData::SetPayTotal,    &TPayData::SetTaxSup, &TPayData::SetNoTax,
          &TPayData::SetKenpo,       &TPayData::SetKousei, &TPayData::SetKoyouho,
          &TPayData::SetShakaihoSum, &TPayData::SetGensen, &TPayData::SetJumin,
          &TPayData::SetOtherKojo};
      // Each amount is different, from 1.1234 for the first to 10.1234 for the last, so two
      // columns mixed up in reading or writing would show. The four decimals must survive as well.
      for (std::size_t i = 0; i < amounts.size(); ++i) {
        (pay.*amounts[i])(CurrRaw(static_cast<Int64>(i + 1) * 10000 + 1234));
      }
      pay.SetZengetuCopy(u"101010101010101");
      pay.SetTransmitDiv(tmdIniTran);
    } else {
      // The default is fifteen zeros, so an empty text is a value of its own and has to come back
      // empty.
      pay.SetZengetuCopy(u"");
    }
    // This controller is gone after the statement; what is read below comes from the table.
    Ctrl()->Write(&pay);
    ASSERT_FALSE(pay.Id().IsNull());
    const Integer id = pay.Id().AsInteger();

    auto ctrl = Ctrl();
    ctrl->SetDelDataDiv(dddBoth);
    const TPayData* read = ctrl->IdFind(id);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->WriteMode(), wmUpdate);
    EXPECT_FALSE(read->IsAlt());
    EXPECT_EQ(read->MemId().AsInteger(), 2);
    EXPECT_EQ(read->SupDate().SeirekiINT(), 20150625);
    const std::vector<const TQvNum& (TPayData::*)() const> amounts = {
        &TPayData::PayTotal, &TPayData::TaxSup,   &TPayData::NoTax,       &TPayData::Kenpo,
        &TPayData::Kousei,   &TPayData::Koyouho,  &TPayData::ShakaihoSum, &TPayData::Gensen,
        &TPayData::Jumin,    &TPayData::OtherKojo};
    if (c.Filled) {
      EXPECT_EQ(read->SalaryDiv(), bdBonus);
      EXPECT_EQ(read->KeiriDiv(), kidGain);
      // The month was set with the 25th and is kept as the first day.
      EXPECT_EQ(read->SupM().SeirekiINT(), 20150601);
      EXPECT_EQ(read->FuyoCnt().AsInteger(), 3);
      for (std::size_t i = 0; i < amounts.size(); ++i) {
        EXPECT_EQ((read->*amounts[i])().AsCurrency(),
                  Currency::FromRaw(static_cast<Int64>(i + 1) * 10000 + 1234));
      }
      EXPECT_EQ(read->ZengetuCopy(), u"101010101010101");
      EXPECT_EQ(read->TransmitDiv(), tmdIniTran);
    } else {
      EXPECT_EQ(read->SalaryDiv(), bdSalary);
      EXPECT_EQ(read->KeiriDiv(), kidInit);
      EXPECT_TRUE(read->SupM().IsEmpty());
      EXPECT_TRUE(read->FuyoCnt().IsNull());
      for (const auto amount : amounts) EXPECT_TRUE((read->*amount)().IsNull());
      EXPECT_EQ(read->ZengetuCopy(), u"");
      EXPECT_EQ(read->TransmitDiv(), tmdInit);
      // In the table itself the empty month and amount must be null, not a zero or a substitute
      // date.
      EXPECT_EQ(Column(id, u"SUPM"), u"NULL");
      EXPECT_EQ(Column(id, u"PAYTOTAL"), u"NULL");
    }
  }
}

TEST_F(PayDataTest, ClearingThePaymentMonthStoresNull) {
  Payment(1, 1, bdSalary, u"2015-03-25");
  auto ctrl = Ctrl();
  TPayData* pay = ctrl->IdFind(1);
  ASSERT_NE(pay, nullptr);
  // An empty date has to reach the column as null; otherwise the old month would stay in the row.
  pay->SetSupM(TssDate());
  ctrl->Write(pay);
  EXPECT_EQ(Column(1, u"SUPM"), u"NULL");
}

TEST_F(PayDataTest, UnknownCodesReadAsDefaults) {
  // An unknown code, a null and an empty text, one for each of the three code columns. They must
  // read as defaults and raise no error.
  Exec(
      u"insert into PAYDATA (PAYDATAID, MEMID, SALARYDIV, KEIRIDIV, TRANSMITDIV) "
      u"values (1, 1, 'x', null, '')");
  // The record belongs to the controller, which must outlive it.
  auto ctrl = Ctrl();
  const TPayData* pay = ctrl->IdFind(1);
  ASSERT_NE(pay, nullptr);
  EXPECT_EQ(pay->SalaryDiv(), bdSalary);
  EXPECT_EQ(pay->KeiriDiv(), kidInit);
  EXPECT_EQ(pay->TransmitDiv(), tmdInit);
}

// ---- The view

// Payments 1 .. 8 over employees 1 .. 3, of both kinds, in several months, some marked.
class PayDataViewTest : public PayDataTest {
 protected:
  PayDataViewTest() {
    // Employee 1 has payments 1 and 2, employee 2 has 3, 4 and 8, and employee 3 has 5, 6 and 7.
    // Payment 4 is marked for deletion and hidden by default; payment 5 is transmitted and stays
    // visible. That leaves seven of the eight rows in a new view.
    Payment(1, 1, bdSalary, u"2015-01-25");
    Payment(2, 1, bdBonus, u"2015-06-30");
    Payment(3, 2, bdSalary, u"2015-02-25");
    Payment(4, 2, bdSalary, u"2015-01-25", tmdDelete);
    Payment(5, 3, bdSalary, u"2015-03-25", tmdFinTran);
    Payment(6, 3, bdBonus, u"2015-12-10");
    Payment(7, 3, bdSalary, u"2015-01-20");
    Payment(8, 2, bdBonus, u"2015-12-10");
  }
};

TEST_F(PayDataViewTest, FiltersAndOrders) {
  const auto d = [](Integer y, Integer m, Integer dd) { return Ymd(y, m, dd); };
  const auto jan = d(2015, 1, 1);
  const auto feb = d(2015, 2, 1);
  const auto mar10 = d(2015, 3, 10);
  const auto jun30 = d(2015, 6, 30);
  struct TCase {
    const char* Name;
    // Kept as a function because the same setting is applied to two controllers in turn.
    std::function<void(TPayDataDBCtrl&)> Set;
    std::vector<Integer> Ids;
  };
  // The default order traced: employee 3 (staff 3) gives 7, 5, 6, with salaries before the bonus
  // and January before March; employee 2 (staff 7) gives 3, 8; employee 1 in department 20 gives
  // 1, 2. By staff number alone employee 1 (staff 5) moves to the middle, and in input order the
  // employees follow their ids.
  const std::vector<TCase> cases = {
      // Department 10 (staff 3 then 7), then department 20; then kind, month and day.
      {"default", [](TPayDataDBCtrl&) {}, {7, 5, 6, 3, 8, 1, 2}},
      {"staff order", [](TPayDataDBCtrl& c) { c.SetSortOrder(soStfSec); }, {7, 5, 6, 1, 2, 3, 8}},
      {"input order", [](TPayDataDBCtrl& c) { c.SetSortOrder(soInp); }, {1, 2, 3, 8, 7, 5, 6}},
      {"kind order only",
       [](TPayDataDBCtrl& c) { c.SetSortOrder(soTownStf); },
       {7, 1, 3, 5, 2, 6, 8}},
      {"only marked", [](TPayDataDBCtrl& c) { c.SetDelDataDiv(dddOnlyDel); }, {4}},
      {"marked too", [](TPayDataDBCtrl& c) { c.SetDelDataDiv(dddBoth); }, {7, 5, 6, 4, 3, 8, 1, 2}},
      {"no kind", [](TPayDataDBCtrl& c) { c.SetTargetSys({}); }, {}},
      {"salaries", [](TPayDataDBCtrl& c) { c.SetTargetSys({bdSalary}); }, {7, 5, 3, 1}},
      {"bonuses", [](TPayDataDBCtrl& c) { c.SetTargetSys({bdBonus}); }, {6, 8, 2}},
      {"department 20",
       [](TPayDataDBCtrl& c) {
         // Equal ends select exactly one department, so both ends belong to the range.
         c.SetTargetSecCD({20, 20});
       },
       {1, 2}},
      {"staff 4 to 7",
       [](TPayDataDBCtrl& c) {
         // Staff numbers 5 and 7 lie inside and 3 outside. The order still goes by department, so
         // employee 2 comes before employee 1.
         c.SetTargetStfNo({4, 7});
       },
       {3, 8, 1, 2}},
      {"months from February",
       [&](TPayDataDBCtrl& c) {
         // A null end leaves the range open on that side. The January payments 7 and 1 drop out.
         c.SetTargetYMRange({feb.get(), nullptr});
       },
       {5, 6, 3, 8, 2}},
      {"January only",
       [&](TPayDataDBCtrl& c) {
         // The same month at both ends still finds its payments, on the 20th and the 25th alike,
         // because the month column is compared and not the payment day.
         c.SetTargetYMRange({jan.get(), jan.get()});
       },
       {7, 1}},
      {"days to 10 March",
       [&](TPayDataDBCtrl& c) {
         // This range compares the payment day itself, so 25 March is already too late.
         c.SetTargetPayDate({nullptr, mar10.get()});
       },
       {7, 3, 1}},
      {"days 10 March to 30 June",
       [&](TPayDataDBCtrl& c) {
         // Payment 2 falls on 30 June, the upper end itself, and is included.
         c.SetTargetPayDate({mar10.get(), jun30.get()});
       },
       {5, 2}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto ctrl = Ctrl();
    c.Set(*ctrl);
    EXPECT_EQ(Ids(*ctrl), c.Ids);
    EXPECT_EQ(ctrl->Count(), static_cast<Integer>(c.Ids.size()));
    // The same filter once more, now comparing the keys read by position with those of one whole
    // fetch; the order must be identical for both.
    TWholeFetchCtrl<TPayDataDBCtrl> keyed(&kanyo, true, false);
    c.Set(keyed);
    EXPECT_EQ(keyed.ListedKeys(), keyed.WholeFetchKeys());
  }
}

TEST_F(PayDataViewTest, PaymentsWithoutEmployeeDepartmentOrNumbersAreLeftOut) {
  // Employee 5 points to a department that does not exist and employee 6 to none. Together with
  // the unknown employee 9 and employee 4 without a staff number, these are the four ways in which
  // a payment drops out of the joined view.
  Exec(u"insert into SAGENSEN (ID, SA_BUKACD, STAFFNO) values (5, 99, 1)");
  Exec(u"insert into SAGENSEN (ID, SA_BUKACD, STAFFNO) values (6, null, 2)");
  Payment(9, 9, bdSalary, u"2015-01-25");
  Payment(10, 4, bdSalary, u"2015-01-25");
  Payment(11, 5, bdSalary, u"2015-01-25");
  Payment(12, 6, bdSalary, u"2015-01-25");
  auto ctrl = Ctrl();
  // Shows the marked rows too, so a missing payment cannot be explained by its mark. The count of
  // 8 is the fixture's own payments and none of the four added here.
  ctrl->SetDelDataDiv(dddBoth);
  EXPECT_EQ(ctrl->Count(), 8);
  // Still in the table: found by id.
  EXPECT_TRUE(ctrl->IsIdExist(9));
}

TEST_F(PayDataViewTest, ListOutsideTheViewIsNull) {
  auto ctrl = Ctrl();
  EXPECT_EQ(ctrl->List(-1), nullptr);
  // The last valid position is Count() - 1, which the next check confirms.
  EXPECT_EQ(ctrl->List(ctrl->Count()), nullptr);
  EXPECT_NE(ctrl->List(ctrl->Count() - 1), nullptr);
}

TEST_F(PayDataViewTest, AChangedFilterRecountsEveryController) {
  auto reader = Ctrl();
  EXPECT_EQ(reader->Count(), 7);
  const Integer before = PayDataTableCounter().Value();

  auto other = Ctrl();
  // The order, the kinds and the staff range given here are already in force, so none of the three
  // calls may move the counter.
  other->SetSortOrder(soSecStf);
  other->SetTargetSys({bdSalary, bdBonus});
  other->SetTargetStfNo(reader->TargetStfNo());
  EXPECT_EQ(PayDataTableCounter().Value(), before);

  Payment(20, 1, bdSalary, u"2015-11-25");
  EXPECT_EQ(reader->Count(), 7);
  // The filter is set on the other controller, but the step of the counter makes the reader count
  // again. It finds the new payment and still hides the marked one under its own filter, which
  // gives 8 and not 9.
  other->SetDelDataDiv(dddBoth);
  EXPECT_EQ(PayDataTableCounter().Value(), before + 1);
  EXPECT_EQ(reader->Count(), 8);
}

TEST_F(PayDataViewTest, DateFiltersKeepTheirOwnCopies) {
  auto ctrl = Ctrl();
  {
    auto from = Ymd(2015, 6, 1);
    ctrl->SetTargetYMRange({from.get(), nullptr});
    // Changes the caller's date after it was handed over, and the block then destroys it. The
    // filter must still start in June.
    from->SetSeireki(2015, 1, 1);
  }
  EXPECT_EQ(Ids(*ctrl), (std::vector<Integer>{6, 8, 2}));
  ASSERT_NE(ctrl->TargetYMRange().StRange, nullptr);
  EXPECT_EQ(ctrl->TargetYMRange().StRange->SeirekiINT(), 20150601);
  EXPECT_EQ(ctrl->TargetYMRange().EdRange, nullptr);

  // The same day again changes nothing; an empty date is no bound.
  const Integer before = PayDataTableCounter().Value();
  // Another object with the same day: bounds are compared by their value and not by their address.
  auto same = Ymd(2015, 6, 1);
  ctrl->SetTargetYMRange({same.get(), nullptr});
  EXPECT_EQ(PayDataTableCounter().Value(), before);
  TssDate empty;
  // An empty date is kept as a null bound, so the range is open again and the seven visible
  // payments return.
  ctrl->SetTargetYMRange({&empty, nullptr});
  EXPECT_EQ(ctrl->TargetYMRange().StRange, nullptr);
  EXPECT_EQ(ctrl->Count(), 7);
}

TEST_F(PayDataViewTest, IdFindReadsARowThatTheViewHides) {
  auto ctrl = Ctrl();
  // Payment 4 is marked for deletion and is not in this view, so the lookup has to read it from
  // the table.
  const TPayData* pay = ctrl->IdFind(4);
  ASSERT_NE(pay, nullptr);
  EXPECT_EQ(pay->Id().AsInteger(), 4);
  EXPECT_EQ(pay->MemId().AsInteger(), 2);
  EXPECT_EQ(pay->TransmitDiv(), tmdDelete);
  EXPECT_EQ(pay->ZengetuCopy(), u"010101010101010");
  EXPECT_EQ(ctrl->IdFind(99), nullptr);

  // A visible payment must still be found after a hidden one and a miss.
  pay = ctrl->IdFind(3);
  ASSERT_NE(pay, nullptr);
  EXPECT_EQ(pay->SupDate().SeirekiINT(), 20150225);
}

// ---- Writing

TEST_F(PayDataTest, NewIdsStayAboveEveryControllersRows) {
  auto first = Ctrl();
  EXPECT_EQ(first->MaxId(), 0);
  // Created while the table is still empty, so the maximum it knows is out of date once the first
  // controller has written. Ids must stay unique even though this controller works without the old
  // style.
  auto second = Ctrl(false);
  auto a = NewPayment(1, *Ymd(2015, 1, 25));
  first->Write(a.get());
  auto b = NewPayment(1, *Ymd(2015, 2, 25));
  second->Write(b.get());
  auto c = NewPayment(1, *Ymd(2015, 3, 25));
  first->Write(c.get());
  EXPECT_EQ(a->Id().AsInteger(), 1);
  EXPECT_EQ(b->Id().AsInteger(), 2);
  EXPECT_EQ(c->Id().AsInteger(), 3);
  EXPECT_EQ(RowCount(), 3);
}

TEST_F(PayDataViewTest, WriteUpdatesTheRowAndKeepsACopy) {
  auto ctrl = Ctrl();
  const Integer before = PayDataTableCounter().Value();
  // Payment 7 is the first in the default order.
  TPayData* pay = ctrl->List(0);
  ASSERT_EQ(pay->Id().AsInteger(), 7);
  pay->SetGensen(CurrRaw(55550000));
  // The controller's own record, written as it is.
  ctrl->Write(pay);
  // 55550000 raw units divided by 10000 are 5555.
  EXPECT_EQ(Column(7, u"GENSEN"), u"5555");
  EXPECT_EQ(PayDataTableCounter().Value(), before + 1);
  EXPECT_EQ(pay->WriteMode(), wmUpdate);
  EXPECT_FALSE(pay->IsAlt());
  // The write moved the counter, so this record is read again and shows the stored amount.
  EXPECT_EQ(ctrl->List(0)->Gensen().AsCurrency(), Currency::FromRaw(55550000));
  EXPECT_EQ(ctrl->Count(), 7);

  // Unchanged: nothing written, nothing counted.
  TPayData copy(&kanyo);
  // The copy of an unmarked record is unmarked too, and Write leaves it alone.
  copy.Assign(ctrl->List(1));
  ctrl->Write(&copy);
  EXPECT_EQ(PayDataTableCounter().Value(), before + 1);
  EXPECT_EQ(copy.WriteMode(), wmUpdate);
}

TEST_F(PayDataViewTest, WriteOfARowDeletedMeanwhileWritesNothing) {
  auto ctrl = Ctrl();
  TPayData pay(&kanyo);
  pay.Assign(ctrl->IdFind(1));
  Exec(u"delete from PAYDATA where PAYDATAID = 1");
  pay.SetGensen(CurrRaw(10000));
  // Created after the row was deleted, so it cannot find the row in an older view.
  auto fresh = Ctrl();
  fresh->Write(&pay);
  // Eight rows less the deleted one: the update of a missing row must not append it again. The
  // record still counts as written.
  EXPECT_EQ(RowCount(), 7);
  EXPECT_FALSE(pay.IsAlt());
}

TEST_F(PayDataViewTest, WritesWithoutOldStyleLeaveTheViewAsItWas) {
  auto ctrl = Ctrl(false);
  EXPECT_EQ(ctrl->Count(), 7);
  const Integer before = PayDataTableCounter().Value();
  auto pay = NewPayment(1, *Ymd(2015, 8, 25));
  ctrl->Write(pay.get());
  EXPECT_EQ(pay->Id().AsInteger(), 9);
  EXPECT_EQ(PayDataTableCounter().Value(), before);
  // The counter did not move, so the view keeps its old count, while IsIdExist on the next line
  // asks the table and finds the row.
  EXPECT_EQ(ctrl->Count(), 7);
  EXPECT_TRUE(ctrl->IsIdExist(9));
}

TEST_F(PayDataViewTest, DeleteRemovesTheRowOnce) {
  auto ctrl = Ctrl(false);
  TPayData* pay = ctrl->IdFind(3);
  ctrl->Delete(pay);
  EXPECT_EQ(Column(3, u"PAYDATAID"), u"no row");
  // The open view still shows the row, but it is gone from the table: a second delete of
  // the same payment must not take the row under the cursor instead.
  TPayData again(&kanyo);
  again.SetId(Int(3));
  EXPECT_FALSE(ctrl->IsIdExist(3));
  ctrl->Delete(&again);
  // Only payment 3 is gone; a second row lost here would give 6.
  EXPECT_EQ(RowCount(), 7);

  TPayData noId(&kanyo);
  // A payment without an id names no row and is refused, while a null pointer is simply ignored.
  EXPECT_THROW(ctrl->Delete(&noId), EDataInvalid);
  ctrl->Delete(nullptr);
}

TEST_F(PayDataViewTest, DelPayKeepsTransmittedPaymentsMarked) {
  auto ctrl = Ctrl();
  TPayData transmitted(&kanyo);
  // The record carries nothing but the id and its own transmit state is the default. DelPay
  // therefore has to take the state from the table to know that payment 5 was transmitted and must
  // be marked, not removed.
  transmitted.SetId(Int(5));
  ctrl->DelPay(&transmitted);
  EXPECT_EQ(Column(5, u"TRANSMITDIV"), u"9");

  // Payment 1 was not transmitted, so its row is really deleted.
  ctrl->DelPay(ctrl->IdFind(1));
  EXPECT_EQ(Column(1, u"PAYDATAID"), u"no row");
  EXPECT_EQ(RowCount(), 7);
}

TEST_F(PayDataViewTest, RestoreWritesTheRecordAgainUnderANewId) {
  auto ctrl = Ctrl();
  TPayData kept(&kanyo);
  // Taken before the delete, since Restore writes the row again from this copy.
  kept.Assign(ctrl->IdFind(3));
  ctrl->Delete(&kept);
  ctrl->Restore(&kept);
  // The largest id is 8, so the restored payment becomes 9 and does not get its old 3 back.
  EXPECT_EQ(kept.Id().AsInteger(), 9);
  EXPECT_EQ(Column(9, u"ZENGETUCOPY"), u"010101010101010");
  EXPECT_EQ(Column(9, u"MEMID"), u"2");
  EXPECT_EQ(RowCount(), 8);
}

// ---- Bulk statements

TEST_F(PayDataViewTest, EmployeeStatements) {
  TSaGensen employee(&kanyo);
  auto ctrl = Ctrl();
  // An employee without an id and a null employee both select nothing; the eight rows must stay.
  ctrl->DelStf(&employee);
  ctrl->ClrTrnDiv(nullptr);
  EXPECT_EQ(RowCount(), 8);

  employee.SetId(Int(3));
  // The transmitted state of payment 5 is cleared back to its initial code.
  ctrl->ClrTrnDiv(&employee);
  EXPECT_EQ(Column(5, u"TRANSMITDIV"), u"0");
  employee.SetId(Int(2));
  // A deletion mark is not a transmission and must survive, or payment 4 would appear in the lists
  // again.
  ctrl->ClrTrnDiv(&employee);
  EXPECT_EQ(Column(4, u"TRANSMITDIV"), u"9");

  const Integer before = PayDataTableCounter().Value();
  // Payments 3, 4 and 8 of employee 2 go in one statement, marked or not. The counter moves once
  // and five payments remain.
  ctrl->DelStf(&employee);
  EXPECT_EQ(PayDataTableCounter().Value(), before + 1);
  EXPECT_EQ(RowCount(), 5);
  EXPECT_EQ(ctrl->Count(), 5);
}

TEST_F(PayDataViewTest, DelStfAllKeepsTransmittedRowsMarked) {
  // Payment 4 already has the mark and payment 5, being transmitted, receives it. The other six
  // rows are deleted.
  Ctrl()->DelStfAll();
  EXPECT_EQ(RowCount(), 2);
  EXPECT_EQ(Column(4, u"TRANSMITDIV"), u"9");
  EXPECT_EQ(Column(5, u"TRANSMITDIV"), u"9");
}

TEST_F(PayDataViewTest, NextYearResetsAndMovesThePayments) {
  auto ctrl = Ctrl(false);
  const Integer before = PayDataTableCounter().Value();
  // With false the payments are kept for the new year: the marked payment 4 is removed, the
  // transmit state and the text of fifteen digits are reset, and both dates move on by one year.
  ctrl->ExecNextYear(false);
  // AddSupM counts always; without IsOldStyle nothing else does.
  EXPECT_EQ(PayDataTableCounter().Value(), before + 1);
  EXPECT_EQ(RowCount(), 7);
  EXPECT_EQ(Column(4, u"PAYDATAID"), u"no row");
  EXPECT_EQ(Column(5, u"TRANSMITDIV"), u"0");
  EXPECT_EQ(Column(5, u"ZENGETUCOPY"), u"000000000000000");
  // The payment day keeps its month and day, and the month column stays on the first.
  EXPECT_EQ(DateColumn(6, u"SUPDATE"), u"20161210");
  EXPECT_EQ(DateColumn(6, u"SUPM"), u"20161201");

  // With true nothing is carried over and the table is emptied.
  Ctrl()->ExecNextYear(true);
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(PayDataViewTest, SetAllFinTranMarksTheFinishedEmployees) {
  // Employees 1 and 3 are set to finished, employee 2 is not. Payments 1, 2, 5, 6 and 7 therefore
  // become transmitted, while 3 and 8 keep their state. The marked payment 4 is the one row that
  // disappears.
  Exec(u"update SAGENSEN set NENSTATE = '1' where ID in (1, 3)");
  Ctrl()->SetAllFinTran();
  EXPECT_EQ(RowCount(), 7);
  for (Integer id : {1, 2, 5, 6, 7}) EXPECT_EQ(Column(id, u"TRANSMITDIV"), u"1") << id;
  for (Integer id : {3, 8}) EXPECT_EQ(Column(id, u"TRANSMITDIV"), u"0") << id;
}

TEST_F(PayDataViewTest, LastPaymentDayOfAMonth) {
  auto ctrl = Ctrl();
  // January has salaries on the 20th and the 25th; the later day is the result.
  EXPECT_EQ(ctrl->GetExtractPayDay(1, bdSalary).SeirekiINT(), 20150125);
  EXPECT_EQ(ctrl->GetExtractPayDay(12, bdBonus).SeirekiINT(), 20151210);
  // December has bonuses but no salary, so the date is empty. The months 0 and 13 below give an
  // empty date too and raise no error.
  EXPECT_TRUE(ctrl->GetExtractPayDay(12, bdSalary).IsEmpty());
  EXPECT_TRUE(ctrl->GetExtractPayDay(0, bdSalary).IsEmpty());
  EXPECT_TRUE(ctrl->GetExtractPayDay(13, bdSalary).IsEmpty());
  // A payment marked for deletion does not count.
  Payment(30, 1, bdSalary, u"2015-01-31", tmdDelete);
  EXPECT_EQ(ctrl->GetExtractPayDay(1, bdSalary).SeirekiINT(), 20150125);
}

// ---- Databases

TEST_F(PayDataTest, PreviousYearDatabaseAndMissingFiles) {
  // The previous year's database lies in a folder of its own below the client's path.
  const String zen = db.DataPath() + u"\\Trn\\Zen\\Y40DATA.KFB";
  fixtures::CreateFixtureDatabase(zen, "Y40DATA.sql");
  Exec(u"insert into PAYDATA (PAYDATAID) values (41)", zen);
  TPayDataDBCtrl old(&kanyo, true, true);
  // The id 41 exists only in that second database, which shows that the last argument really
  // opened it.
  EXPECT_EQ(old.MaxId(), 41);

  TKanyo elsewhere;
  // No database exists under this path, so the constructor itself must throw.
  elsewhere.SetDBPath(db.DataPath() + u"\\Nothing");
  EXPECT_THROW(TPayDataDBCtrl(&elsewhere, true, false), EDatabaseError);
}

}  // namespace
