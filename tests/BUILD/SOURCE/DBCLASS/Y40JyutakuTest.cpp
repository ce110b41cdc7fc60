/*
 * Checks the TJyutaku record and its controller TJyutakuDBCtrl against the JYUTAKU table. The
 * record tests need no database and look at the change flag and at the slip state which setters
 * leave on the TKanyo client. The controller tests share a fixture that fills a test database by
 * plain SQL, lets a controller list, write or delete, and compares the result by SQL or through
 * another controller. Two things carry state between controllers: the client, with its year, id
 * mark and slip state, and the table counter, whose movement makes a controller fetch anew. SQL
 * run by the tests does not move that counter, so a controller that has already fetched does not
 * list rows inserted this way until it moves.
 */
#include "BUILD/SOURCE/DBCLASS/Y40Jyutaku.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"
#include "datamodel/Y4xFBConnect.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/Convert.h"
#include "tests/BUILD/SOURCE/DBCLASS/DbClassTestSupport.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using namespace dbclass_test;

// ---- The record

TEST(TJyutakuTest, SettersMarkChangesAndTheSlipsOfTheClient) {
  // setSame passes the value a new record already holds and must leave no trace; setOther passes a
  // different one. movesSlips says whether the field also asks the client for a new calculation;
  // LineNo, for example, marks the record but leaves the client at lcInit.
  struct Case {
    const char* name;
    std::function<void(TJyutaku&)> setSame;
    std::function<void(TJyutaku&)> setOther;
    bool movesSlips;
  };
  const Case cases[] = {
      {"JyutakuId", [](TJyutaku& j) { j.SetJyutakuId(TQvNum()); },
       [](TJyutaku& j) { j.SetJyutakuId(Int(3)); }, false},
      {"MemId", [](TJyutaku& j) { j.SetMemId(TQvNum()); },
       [](TJyutaku& j) { j.SetMemId(Int(3)); }, true},
      {"LineNo", [](TJyutaku& j) { j.SetLineNo(TQvNum()); },
       [](TJyutaku& j) { j.SetLineNo(Int(1)); }, false},
      {"JyuKojoDiv", [](TJyutaku& j) { j.SetJyuKojoDiv(jkdInit); },
       [](TJyutaku& j) { j.SetJyuKojoDiv(jkdShinsai); }, true},
      {"KyojyuDate", [](TJyutaku& j) { j.SetKyojyuDate(TssDate()); },
       [](TJyutaku& j) { j.SetKyojyuDate(*Ymd(2012, 4, 1)); }, true},
      {"Jyutaku_Zan", [](TJyutaku& j) { j.SetJyutaku_Zan(TQvNum()); },
       [](TJyutaku& j) { j.SetJyutaku_Zan(CurrRaw(10000)); }, true},
      {"Tokutei_Gak", [](TJyutaku& j) { j.SetTokutei_Gak(TQvNum()); },
       [](TJyutaku& j) { j.SetTokutei_Gak(CurrRaw(10000)); }, false},
      {"HigashinihonDaishinsaiDiv",
       [](TJyutaku& j) { j.SetHigashinihonDaishinsaiDiv(false); },
       [](TJyutaku& j) { j.SetHigashinihonDaishinsaiDiv(true); }, false},
      {"TokuteiShutokuDiv", [](TJyutaku& j) { j.SetTokuteiShutokuDiv(jtsInit); },
       [](TJyutaku& j) { j.SetTokuteiShutokuDiv(jtsTarget_8); }, true},
      {"TokuteiKind", [](TJyutaku& j) { j.SetTokuteiKind(jtkInit); },
       [](TJyutaku& j) { j.SetTokuteiKind(jtkDannetsu); }, true},
  };
  for (const Case& c : cases) {
    // A new client and record for each case: the lcNeedCalc left by one field would otherwise hide
    // that the next one fails to set it, or fail the lcInit checks.
    TKanyo kanyo;
    TJyutaku jyutaku(&kanyo);
    // Has to run before setOther, as nothing here resets the change flag once it is set.
    c.setSame(jyutaku);
    EXPECT_FALSE(jyutaku.IsAlt()) << c.name;
    EXPECT_EQ(kanyo.IsChangeSaGensen(), lcInit) << c.name;
    c.setOther(jyutaku);
    EXPECT_TRUE(jyutaku.IsAlt()) << c.name;
    EXPECT_EQ(kanyo.IsChangeSaGensen(), c.movesSlips ? lcNeedCalc : lcInit) << c.name;
  }
}

// Raw currency counts ten-thousandths, so 123456 stands for 12.3456. The record has no client
// here, which the setters must bear.
TEST(TJyutakuTest, NumbersAreCopiedNotKept) {
  TJyutaku jyutaku(nullptr);
  TQvNum balance = CurrRaw(123456);
  jyutaku.SetJyutaku_Zan(balance);
  // Changes the caller's own object after the call; a record that kept a reference to it would now
  // show 1 instead of 12.3456.
  balance.SetAsCurrency(Currency::FromInteger(1));
  EXPECT_EQ(jyutaku.Jyutaku_Zan().AsCurrency(), Currency::FromRaw(123456));
  // A null number empties the field, which is different from storing a balance of zero.
  jyutaku.SetJyutaku_Zan(TQvNum());
  EXPECT_TRUE(jyutaku.Jyutaku_Zan().IsNull());
}

TEST(TJyutakuTest, TourokuCheckNeedsEmployeeKindDayAndBalance) {
  TJyutaku jyutaku(nullptr);
  // The loop checks before each step, so the entry is refused with none, one, two and three of the
  // four values present. The last step stores a balance of 0, which is enough: a missing balance
  // is null, not zero.
  const std::function<void()> steps[] = {
      [&] { jyutaku.SetMemId(Int(1)); }, [&] { jyutaku.SetJyuKojoDiv(jkdhonsoku); },
      [&] { jyutaku.SetKyojyuDate(*Ymd(2012, 4, 1)); },
      [&] { jyutaku.SetJyutaku_Zan(CurrRaw(0)); }};
  for (const auto& step : steps) {
    EXPECT_FALSE(jyutaku.TourokuCheck());
    step();
  }
  EXPECT_TRUE(jyutaku.TourokuCheck());
}

// The cases mark out the borders. For jkdhonsoku 1999-01-01 is inside and the day before is not; a
// second range starts on 2001-07-01, with 2001-06-30 still outside, and ends on 2005-12-31. For
// jkdTokuteizoukaitiku the range is 2007-04-01 to 2010-12-31. A day inside one kind's range, such
// as 2008-06-01 or 2002-05-01, does not count for the other kind.
TEST(TJyutakuTest, DeletionRangesIncludeTheirEndsAndNeedTheirKind) {
  struct Case {
    TJyuKojoDiv kind;
    Integer y, m, d;
    bool inRange;
  };
  const Case cases[] = {
      {jkdhonsoku, 2001, 6, 30, false},
      {jkdhonsoku, 2001, 7, 1, true},
      {jkdhonsoku, 2005, 12, 31, true},
      {jkdhonsoku, 1998, 12, 31, false},
      {jkdhonsoku, 1999, 1, 1, true},
      {jkdhonsoku, 2006, 1, 1, false},
      {jkdhonsoku, 2008, 6, 1, false},
      {jkdTokuteizoukaitiku, 2002, 5, 1, false},
      {jkdTokuteizoukaitiku, 2007, 3, 31, false},
      {jkdTokuteizoukaitiku, 2007, 4, 1, true},
      {jkdTokuteizoukaitiku, 2010, 12, 31, true},
      {jkdTokuteizoukaitiku, 2011, 1, 1, false},
      {jkdZeigenIjyo, 2003, 5, 1, false},
  };
  for (const Case& c : cases) {
    TJyutaku jyutaku(nullptr);
    jyutaku.SetJyuKojoDiv(c.kind);
    jyutaku.SetKyojyuDate(*Ymd(c.y, c.m, c.d));
    EXPECT_EQ(jyutaku.IsDeleteRange(), c.inRange) << int(c.kind) << " " << c.y << "-" << c.m
                                                  << "-" << c.d;
  }
  // With a fitting kind but no move-in day there is nothing to compare, and the answer is false.
  TJyutaku undated(nullptr);
  undated.SetJyuKojoDiv(jkdhonsoku);
  EXPECT_FALSE(undated.IsDeleteRange());
}

TEST(TJyutakuTest, AssignCopiesByValueAndOntoItself) {
  TKanyo kanyo;
  TJyutaku source(&kanyo);
  source.SetJyutakuId(Int(7));
  source.SetMemId(Int(2));
  source.SetKyojyuDate(*Ymd(2012, 4, 1));
  source.SetHigashinihonDaishinsaiDiv(true);
  source.SetTokuteiKind(jtkKoureisya);

  TJyutaku copy(nullptr);
  copy.Assign(&source);
  // Assigning null and assigning the record to itself must both leave the copy as it is. They run
  // before the checks, so the values expected below have survived both.
  copy.Assign(nullptr);
  copy.Assign(&copy);
  // Changes the source after the copy was taken; the copy must still show employee 2 and the year
  // 2012.
  source.SetMemId(Int(9));
  source.SetKyojyuDate(*Ymd(2013, 1, 1));

  // The change flag and the write mode are taken over with the fields. A copy of an unaltered
  // record counts as unaltered, which the write test further down relies on.
  EXPECT_TRUE(copy.IsAlt());
  EXPECT_EQ(copy.WriteMode(), wmAppend);
  EXPECT_EQ(copy.JyutakuId().AsInteger(), 7);
  EXPECT_EQ(copy.MemId().AsInteger(), 2);
  EXPECT_EQ(copy.KyojyuDate().YYYY(), 2012);
  EXPECT_TRUE(copy.HigashinihonDaishinsaiDiv());
  EXPECT_EQ(copy.TokuteiKind(), jtkKoureisya);
  // The client reference came along: a slip-relevant change reaches the client.
  kanyo.SetIsChangeSaGensen(lcDone);
  // The reset to lcDone just before is needed: the setters on the source had already left
  // lcNeedCalc, so the check would pass without the copy knowing the client at all.
  copy.SetTokuteiKind(jtkDannetsu);
  EXPECT_EQ(kanyo.IsChangeSaGensen(), lcNeedCalc);
}

// ---- The controller

// One entry as the tests write it into the table.
struct TRow {
  Integer id;
  // Points to SAGENSEN.ID. A value without a slip there is accepted by the table but keeps the row
  // out of the controller's view.
  Integer memId;
  Integer lineNo = 1;
  TJyuKojoDiv kind = jkdhonsoku;
  Integer day = 20120401;  // yyyymmdd, 0 for none
  bool mark = false;
};

// Gives each controller test its own database, a client whose path leads to it, and a separate
// connection, module, for SQL that goes past the controller. Tests set up departments, employees
// and rows first, then build the controller from the client.
class TJyutakuDBCtrlTest : public ::testing::Test {
 protected:
  TJyutakuDBCtrlTest() {
    kanyo.SetDBPath(db.DataPath() + u"\\Trn");
    // The change of year needs a make year and throws when it is null; tests that depend on a
    // certain year set their own.
    kanyo.SetMakeYear(Int(2015));
    module.SetDatabaseFullPath(db.Path());
  }

  void Exec(const String& sql) { module.CreateTmpQuery()->ExecSQL(sql); }

  void AddDepartment(Integer code) {
    Exec(u"insert into BUKA (BUKACD) values (" + IntToStr(code) + u")");
  }
  // The department code need not exist in BUKA. One test uses this to get an employee whose rows
  // drop out of the view.
  void AddEmployee(Integer id, Integer bukaCd, Integer staffNo) {
    Exec(u"insert into SAGENSEN (ID, SA_BUKACD, STAFFNO) values (" + IntToStr(id) + u", " +
         IntToStr(bukaCd) + u", " + IntToStr(staffNo) + u")");
  }
  void AddRow(const TRow& row) {
    // Splits the number into a date literal: 20120401 / 10000 is 2012, 20120401 / 100 % 100 is 4
    // and 20120401 % 100 is 1, giving '2012-4-1'. Day 0 becomes an unquoted NULL.
    const String day = row.day == 0 ? String(u"NULL")
                                     : u"'" + IntToStr(row.day / 10000) + u"-" +
                                           IntToStr(row.day / 100 % 100) + u"-" +
                                           IntToStr(row.day % 100) + u"'";
    // Stores the mark as '1' or '9' and a fixed balance of 1000, so that clearing the balance can
    // be seen later. The TOKUTEI columns are not named here; tests that need them set them by
    // their own SQL.
    Exec(u"insert into JYUTAKU (JYUTAKUID, MEMID, LINENO, JYUKOJODIV, KYOJYUDATE, "
         u"JYUTAKU_ZAN, HIGASHINIHONDAISHINSAIDIV) values (" +
         IntToStr(row.id) + u", " + IntToStr(row.memId) + u", " + IntToStr(row.lineNo) +
         u", '" + TJyuKojoDivToCode(row.kind) + u"', " + day + u", 1000, '" +
         (row.mark ? u"1" : u"9") + u"')");
  }
  // Employees 1 (department 10, staff 200) and 2 (department 20, staff 100).
  void AddTwoEmployees() {
    // The staff numbers run against the departments, so ordering by department and ordering by
    // staff number give different lists.
    AddDepartment(10);
    AddDepartment(20);
    AddEmployee(1, 10, 200);
    AddEmployee(2, 20, 100);
  }

  // Returns the first field of the first row, so the statement must yield a row. A code held as
  // text is converted too: '2' comes back as 2.
  Integer Scalar(const String& sql) {
    const std::unique_ptr<TFDQuery> query = module.CreateTmpQuery();
    query->Open(sql);
    return query->Fields(0).AsInteger();
  }
  Integer RowCount() { return Scalar(u"select count(*) from JYUTAKU"); }

  // Goes through Count and List, so the result shows the controller's current filter and order,
  // unlike RowCount and MarkedIds, which ask the table.
  std::vector<Integer> ListedIds(TJyutakuDBCtrl& ctrl) {
    std::vector<Integer> ids;
    for (Integer i = 0; i < ctrl.Count(); ++i) ids.push_back(ctrl.List(i)->JyutakuId().AsInteger());
    return ids;
  }
  // Reads the table directly and so also finds marked rows that the controller's view leaves out.
  // Sorting by id lets tests compare with a fixed list.
  std::vector<Integer> MarkedIds() {
    std::vector<Integer> ids;
    const std::unique_ptr<TFDQuery> query = module.CreateTmpQuery();
    query->Open(
        u"select JYUTAKUID from JYUTAKU where HIGASHINIHONDAISHINSAIDIV = '1' order by 1");
    for (query->First(); !query->Eof(); query->Next()) ids.push_back(query->Fields(0).AsInteger());
    return ids;
  }

  // Declared first, so it is built before the client and the module and destroyed after them; the
  // connection is gone before the database is.
  fixtures::TTestDatabase db;
  TKanyo kanyo;
  ZOZConnectDataModule module;
};

// A number's kind and value as text: "null", "i<integer>" or "c<ten-thousandths>".
std::string NumText(const TQvNum& num) {
  // Null is handled first so that it cannot pass for zero, and the letter keeps the kinds apart:
  // an integer 0 gives "i0", a currency 0 gives "c0".
  if (num.IsNull()) return "null";
  if (num.Kind() == pnkInt) return "i" + std::to_string(num.AsInteger());
  return "c" + std::to_string(num.AsCurrency().Raw);
}

// Compares the ten data fields but neither the write mode nor the change flag, which callers check
// themselves. Two empty move-in days have to compare as 0, since the update case below clears the
// day.
void ExpectSameEntry(const TJyutaku& a, const TJyutaku& b) {
  EXPECT_EQ(NumText(a.JyutakuId()), NumText(b.JyutakuId()));
  EXPECT_EQ(NumText(a.MemId()), NumText(b.MemId()));
  EXPECT_EQ(NumText(a.LineNo()), NumText(b.LineNo()));
  EXPECT_EQ(a.JyuKojoDiv(), b.JyuKojoDiv());
  EXPECT_EQ(a.KyojyuDate().Compare(b.KyojyuDate()), 0);
  EXPECT_EQ(NumText(a.Jyutaku_Zan()), NumText(b.Jyutaku_Zan()));
  EXPECT_EQ(NumText(a.Tokutei_Gak()), NumText(b.Tokutei_Gak()));
  EXPECT_EQ(a.HigashinihonDaishinsaiDiv(), b.HigashinihonDaishinsaiDiv());
  EXPECT_EQ(a.TokuteiShutokuDiv(), b.TokuteiShutokuDiv());
  EXPECT_EQ(a.TokuteiKind(), b.TokuteiKind());
}

TEST_F(TJyutakuDBCtrlTest, EveryColumnMakesTheRoundTrip) {
  AddTwoEmployees();
  struct Case {
    std::function<void(TJyutaku&)> fill;
  };
  // The first entry has just an employee, so the other columns go through as null or default. The
  // second fills the columns, with amounts of 1234567890.1234 and 0.0005 that need the four
  // decimals. The third has borderline values: a negative line number and a balance of zero that
  // must not come back as null.
  const Case cases[] = {
      {[](TJyutaku& j) { j.SetMemId(Int(1)); }},
      {[](TJyutaku& j) {
        j.SetMemId(Int(2));
        j.SetLineNo(Int(3));
        j.SetJyuKojoDiv(jkdTokuteizoukaitiku);
        j.SetKyojyuDate(*Ymd(2011, 3, 11));
        j.SetJyutaku_Zan(CurrRaw(12345678901234));
        j.SetTokutei_Gak(CurrRaw(5));
        j.SetHigashinihonDaishinsaiDiv(true);
        j.SetTokuteiShutokuDiv(jtsTarget_8);
        j.SetTokuteiKind(jtkDannetsu);
      }},
      {[](TJyutaku& j) {
        j.SetMemId(Int(1));
        j.SetLineNo(Int(-1));
        j.SetJyuKojoDiv(jkdHigashinihonDaishinsai);
        j.SetKyojyuDate(*Ymd(1999, 12, 31));
        j.SetJyutaku_Zan(CurrRaw(0));
        j.SetTokuteiShutokuDiv(jtsNot);
        j.SetTokuteiKind(jtkKoureisya);
      }},
  };
  TJyutakuDBCtrl writer(&kanyo, true);
  std::vector<std::unique_ptr<TJyutaku>> written;
  for (const Case& c : cases) {
    written.push_back(std::make_unique<TJyutaku>(&kanyo));
    c.fill(*written.back());
    // Write stores the new id in the record passed in, turns it to update mode and clears its
    // change flag. The ids are needed below to find the entries again.
    writer.Write(written.back().get());
    EXPECT_EQ(written.back()->WriteMode(), wmUpdate);
    EXPECT_FALSE(written.back()->IsAlt());
  }

  // A second controller, so that the values come from the database and not from records the writer
  // still holds.
  TJyutakuDBCtrl reader(&kanyo, true);
  reader.SetJyutakuSort(jsJyutakuId);
  reader.SetSortOrder(soInp);
  ASSERT_EQ(reader.Count(), 3);
  for (const auto& entry : written) {
    const TJyutaku* read = reader.IdFind(entry->JyutakuId().AsInteger());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->WriteMode(), wmUpdate);
    EXPECT_FALSE(read->IsAlt());
    ExpectSameEntry(*read, *entry);
  }

  // An update rewrites every column of the row.
  TJyutaku changed(&kanyo);
  // Starts from the entry with filled columns and sets four of them back to null, empty or
  // default; an update that skipped such values would leave the old ones in the row. The copy
  // brings update mode along, hence the row count stays at 3.
  changed.Assign(reader.IdFind(written[1]->JyutakuId().AsInteger()));
  changed.SetTokutei_Gak(TQvNum());
  changed.SetKyojyuDate(TssDate());
  changed.SetHigashinihonDaishinsaiDiv(false);
  changed.SetJyuKojoDiv(jkdInit);
  reader.Write(&changed);
  TJyutakuDBCtrl again(&kanyo, true);
  ExpectSameEntry(*again.IdFind(changed.JyutakuId().AsInteger()), changed);
  EXPECT_EQ(RowCount(), 3);
}

TEST_F(TJyutakuDBCtrlTest, UnknownCodesReadAsTheirDefaults) {
  AddTwoEmployees();
  // Puts codes without a meaning into the four code columns and leaves out line number and move-in
  // day. Reading must give the default kinds and empty values, not an error.
  Exec(u"insert into JYUTAKU (JYUTAKUID, MEMID, JYUKOJODIV, HIGASHINIHONDAISHINSAIDIV, "
       u"TOKUTEI_SHUTOKUDIV, TOKUTEI_KIND) values (1, 1, 'x', 'x', '', '7')");
  TJyutakuDBCtrl ctrl(&kanyo, true);
  const TJyutaku* read = ctrl.List(0);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->JyuKojoDiv(), jkdInit);
  EXPECT_FALSE(read->HigashinihonDaishinsaiDiv());
  EXPECT_EQ(read->TokuteiShutokuDiv(), jtsInit);
  EXPECT_EQ(read->TokuteiKind(), jtkInit);
  EXPECT_TRUE(read->LineNo().IsNull());
  EXPECT_TRUE(read->KyojyuDate().IsEmpty());
}

TEST_F(TJyutakuDBCtrlTest, TheViewNeedsTheSlipAndTheDepartment) {
  AddTwoEmployees();
  AddEmployee(3, 99, 300);  // no department row
  // Row 1 has both slip and department. Row 2 belongs to employee 3, whose department 99 has no
  // BUKA row, and row 3 to employee 4, who has no slip, so one row is listed.
  AddRow({1, 1});
  AddRow({2, 3});
  AddRow({3, 4});  // no slip
  TJyutakuDBCtrl ctrl(&kanyo, true);
  EXPECT_EQ(ListedIds(ctrl), (std::vector<Integer>{1}));
  // Indexes outside 0 to Count() - 1 give null instead of an error.
  EXPECT_EQ(ctrl.List(-1), nullptr);
  EXPECT_EQ(ctrl.List(1), nullptr);
  // Rows outside the view are neither graded nor looked at for the earthquake rule.
  Exec(u"update JYUTAKU set JYUKOJODIV = '0', HIGASHINIHONDAISHINSAIDIV = '1' where "
       u"JYUTAKUID > 1");
  // Rows 2 and 3 now have no kind but a balance of 1000, which would give grade 2 if they were
  // looked at.
  EXPECT_EQ(ctrl.ExpertCheck(), u"0");
  ctrl.UpdateHigashinihonDaishinsaiDiv();
  EXPECT_EQ(MarkedIds(), (std::vector<Integer>{2, 3}));
  // The bulk statements of the change of year reach them.
  ctrl.ExecNextYear();
  // Zero here means that the balances of rows 2 and 3 were reached as well, though the controller
  // does not list them.
  EXPECT_EQ(Scalar(u"select count(*) from JYUTAKU where JYUTAKU_ZAN is not null"), 0);
}

TEST_F(TJyutakuDBCtrlTest, OrdersAndFilters) {
  AddTwoEmployees();
  // Employee 1 (department 10, staff 200): ids 1 and 2; employee 2 (department 20, staff
  // 100): ids 3 and 4. Line numbers and days run against the ids.
  AddRow({1, 1, 2, jkdhonsoku, 20120401});
  AddRow({2, 1, 1, jkdhonsoku, 20130401});
  AddRow({3, 2, 4, jkdhonsoku, 20100401});
  AddRow({4, 2, 3, jkdhonsoku, 20110401});
  struct Case {
    TSortOrder order;
    TJyutakuSort sort;
    std::vector<Integer> ids;
  };
  // With soSecStf department 10 comes first and line numbers decide within the employee: 2, 1,
  // then 4, 3. soStfSec starts with staff number 100, so ids 3 and 4 lead. soTeiSecStf puts the
  // entry's own key before the employee: by day it gives 2010, 2011, 2012, 2013, which is 3, 4, 1,
  // 2.
  const Case cases[] = {
      {soSecStf, jsLineNo, {2, 1, 4, 3}},     {soTownSecStf, jsJyutakuId, {1, 2, 3, 4}},
      {soStfSec, jsJyutakuId, {3, 4, 1, 2}},  {soTownStf, jsLineNo, {4, 3, 2, 1}},
      {soInp, jsKyojyuDate, {1, 2, 3, 4}},    {soTeiSecStf, jsLineNo, {2, 1, 4, 3}},
      {soTeiSecStf, jsKyojyuDate, {3, 4, 1, 2}},
  };
  TWholeFetchCtrl<TJyutakuDBCtrl> ctrl(&kanyo, true);
  for (const Case& c : cases) {
    ctrl.SetSortOrder(c.order);
    ctrl.SetJyutakuSort(c.sort);
    EXPECT_EQ(ListedIds(ctrl), c.ids) << int(c.order) << "/" << int(c.sort);
    EXPECT_EQ(ctrl.ListedKeys(), ctrl.WholeFetchKeys()) << int(c.order) << "/" << int(c.sort);
  }

  ctrl.SetSortOrder(soSecStf);
  ctrl.SetJyutakuSort(jsJyutakuId);
  // The range includes its ends: staff number 200 stays, 100 falls out.
  ctrl.SetTargetStfNo({150, 200});
  EXPECT_EQ(ListedIds(ctrl), (std::vector<Integer>{1, 2}));
  // Widened again before the department filter is set, because both filters apply together;
  // employee 2 has staff number 100 and would otherwise be shut out by the range from 150.
  ctrl.SetTargetStfNo({100, 200});
  ctrl.SetTargetSecCD({20, 20});
  EXPECT_EQ(ListedIds(ctrl), (std::vector<Integer>{3, 4}));
}

TEST_F(TJyutakuDBCtrlTest, FiltersMoveTheCounterOnlyWhenChanged) {
  AddTwoEmployees();
  AddRow({1, 1});
  AddRow({2, 2});
  TJyutakuDBCtrl first(&kanyo, true);
  TJyutakuDBCtrl second(&kanyo, true);
  EXPECT_EQ(first.Count(), 2);
  // The counter lives outside the fixture, so tests compare it with a value taken beforehand
  // instead of a fixed number.
  const Integer before = JyutakuTableCounter().Value();
  second.SetSortOrder(soSecStf);
  second.SetTargetSecCD(second.TargetSecCD());
  EXPECT_EQ(JyutakuTableCounter().Value(), before);

  // Another controller's change makes the first count anew.
  AddRow({3, 2});
  // Still 2, as the row was inserted by SQL and the counter has not moved.
  EXPECT_EQ(first.Count(), 2);
  second.SetJyutakuSort(jsKyojyuDate);
  EXPECT_EQ(JyutakuTableCounter().Value(), before + 1);
  // The change of sort on the second controller moved the shared counter by one, so the first one
  // fetches again and now sees the third row.
  EXPECT_EQ(first.Count(), 3);
}

TEST_F(TJyutakuDBCtrlTest, NewIdsComeFromTheTableAndTheClientsMark) {
  AddTwoEmployees();
  AddRow({5, 1});
  {
    // No mark has been set on the client yet, so the table's highest id 5 decides and the entry
    // gets 5 + 1 = 6. Write then leaves 6 as the mark.
    TJyutakuDBCtrl ctrl(&kanyo, true);
    EXPECT_EQ(ctrl.MaxId(), 5);
    TJyutaku entry(&kanyo);
    entry.SetMemId(Int(1));
    ctrl.Write(&entry);
    EXPECT_EQ(entry.JyutakuId().AsInteger(), 6);
    EXPECT_EQ(kanyo.JyutakuMaxId().AsInteger(), 6);
  }
  // The mark above the table's maximum decides, and ids are not reused after a delete.
  kanyo.SetJyutakuMaxId(Int(40));
  Exec(u"delete from JYUTAKU where JYUTAKUID = 6");
  // The table's maximum is back at 5 while the mark is 40; the higher one wins and the next id is
  // 41.
  TJyutakuDBCtrl ctrl(&kanyo, true);
  TJyutaku entry(&kanyo);
  entry.SetMemId(Int(2));
  ctrl.Write(&entry);
  EXPECT_EQ(entry.JyutakuId().AsInteger(), 41);
  EXPECT_EQ(kanyo.JyutakuMaxId().AsInteger(), 41);
  EXPECT_EQ(kanyo.IsChangeSaGensen(), lcNeedCalc);
}

TEST_F(TJyutakuDBCtrlTest, FindOutsideTheViewReadsTheRowItself) {
  AddTwoEmployees();
  AddRow({1, 1, 1, jkdhonsoku, 20120401});
  // Values unlike the defaults of TRow and unlike row 1, so a record filled from the wrong row, or
  // not filled at all, would show up below.
  AddRow({2, 2, 7, jkdTyokiyuryo, 20050505, true});
  AddRow({3, 9, 8, jkdShinsai, 20060606});  // no slip: never in the view
  TJyutakuDBCtrl ctrl(&kanyo, true);
  // Hides employee 2, whose staff number is 100. Row 2 is thus outside the view because of the
  // filter, row 3 because it has no slip; both can still be found by id.
  ctrl.SetTargetStfNo({200, 200});
  ASSERT_EQ(ListedIds(ctrl), (std::vector<Integer>{1}));
  EXPECT_TRUE(ctrl.IsIdExist(2));
  EXPECT_FALSE(ctrl.IsIdExist(99));
  EXPECT_EQ(ctrl.IdFind(99), nullptr);

  const TJyutaku* hidden = ctrl.IdFind(2);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->JyutakuId().AsInteger(), 2);
  EXPECT_EQ(hidden->MemId().AsInteger(), 2);
  EXPECT_EQ(hidden->LineNo().AsInteger(), 7);
  EXPECT_EQ(hidden->JyuKojoDiv(), jkdTyokiyuryo);
  EXPECT_EQ(hidden->KyojyuDate().Compare(*Ymd(2005, 5, 5)), 0);
  EXPECT_TRUE(hidden->HigashinihonDaishinsaiDiv());
  EXPECT_EQ(ctrl.IdFind(3)->JyuKojoDiv(), jkdShinsai);
}

TEST_F(TJyutakuDBCtrlTest, WritesOfUpdatesAndOfTheCurrentRecord) {
  AddTwoEmployees();
  AddRow({1, 1});
  AddRow({2, 2});
  TJyutakuDBCtrl ctrl(&kanyo, true);
  const Integer before = JyutakuTableCounter().Value();

  // Unchanged: nothing written, the copy still becomes the current record.
  TJyutaku unchanged(&kanyo);
  // The copy of a row just read carries no change, so Write has nothing to store and leaves the
  // counter alone.
  unchanged.Assign(ctrl.IdFind(1));
  ctrl.Write(&unchanged);
  EXPECT_EQ(JyutakuTableCounter().Value(), before);

  // The controller's own current record, changed and written.
  TJyutaku* current = ctrl.List(1);
  current->SetLineNo(Int(9));
  // Source and current record are the same object here. The pointer must stay valid through the
  // write and show the new line number with the change flag cleared.
  ctrl.Write(current);
  EXPECT_EQ(JyutakuTableCounter().Value(), before + 1);
  EXPECT_EQ(current->LineNo().AsInteger(), 9);
  EXPECT_FALSE(current->IsAlt());
  EXPECT_EQ(Scalar(u"select LINENO from JYUTAKU where JYUTAKUID = 2"), 9);

  // A row deleted meanwhile: nothing written, no error.
  TJyutaku gone(&kanyo);
  gone.Assign(ctrl.IdFind(1));
  gone.SetLineNo(Int(5));
  Exec(u"delete from JYUTAKU where JYUTAKUID = 1");
  // A new controller, because the first one has already fetched row 1 and the SQL delete did not
  // move the counter.
  TJyutakuDBCtrl fresh(&kanyo, true);
  fresh.Write(&gone);
  // One row left shows that the update did not turn into an insert. The change flag is cleared
  // even so, and cannot tell a caller whether the row was still there.
  EXPECT_EQ(RowCount(), 1);
  EXPECT_EQ(gone.WriteMode(), wmUpdate);
  EXPECT_FALSE(gone.IsAlt());
}

TEST_F(TJyutakuDBCtrlTest, WithoutOldStyleTheCounterStaysAndTheViewKeepsItsRows) {
  AddTwoEmployees();
  TJyutakuDBCtrl ctrl(&kanyo, false);
  // Fetches the view while the table is empty. Without old style, the second constructor argument,
  // the append below leaves both this list and the counter as they were.
  EXPECT_EQ(ctrl.Count(), 0);
  const Integer before = JyutakuTableCounter().Value();
  TJyutaku entry(&kanyo);
  entry.SetMemId(Int(1));
  ctrl.Write(&entry);
  EXPECT_EQ(JyutakuTableCounter().Value(), before);
  EXPECT_EQ(ctrl.Count(), 0);
  // The edit query holds the appended row: it can be changed and deleted.
  EXPECT_TRUE(ctrl.IsIdExist(entry.JyutakuId().AsInteger()));
  ctrl.Delete(&entry);
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(TJyutakuDBCtrlTest, DeletesAndRestores) {
  AddTwoEmployees();
  AddRow({1, 1});
  AddRow({2, 1, 2});
  AddRow({3, 2});
  TJyutakuDBCtrl ctrl(&kanyo, true);

  TJyutaku kept(&kanyo);
  // Deletes through a copy, which still holds the values for Restore once the row is gone.
  kept.Assign(ctrl.IdFind(3));
  ctrl.Delete(&kept);
  EXPECT_EQ(RowCount(), 2);
  EXPECT_EQ(kanyo.IsChangeSaGensen(), lcNeedCalc);
  ctrl.Delete(&kept);  // gone already: nothing
  ctrl.Delete(nullptr);
  // A record without an id has no row to delete and is refused with an exception, unlike null or a
  // row already deleted.
  EXPECT_THROW(ctrl.Delete(std::make_unique<TJyutaku>(&kanyo).get()), EDataInvalid);

  ctrl.Restore(&kept);
  // Restoring gives a new id instead of the old 3. The table's maximum is down to 2 at this point,
  // so 4 shows that the deleted id still counts.
  EXPECT_EQ(kept.JyutakuId().AsInteger(), 4);
  EXPECT_EQ(ListedIds(ctrl), (std::vector<Integer>{1, 2, 4}));

  TSaGensen employee(&kanyo);
  ctrl.DelStf(&employee);  // no id: nothing
  EXPECT_EQ(RowCount(), 3);
  employee.SetId(Int(1));
  const Integer before = JyutakuTableCounter().Value();
  ctrl.DelStf(&employee);
  // Both rows of employee 1 go as one change: the counter moves by one, not once per row.
  EXPECT_EQ(JyutakuTableCounter().Value(), before + 1);
  EXPECT_EQ(ListedIds(ctrl), (std::vector<Integer>{4}));

  ctrl.DeleteAll();
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(ctrl.Count(), 0);
}

TEST_F(TJyutakuDBCtrlTest, ChangeOfYearDeletesEndedDeductionsAndClearsBalances) {
  AddTwoEmployees();
  // Rows 2, 4 and 6 lie on borders inside the deletion ranges of their kinds. Row 1 is one day too
  // early for its range, and row 3 has a day that would fit jkdhonsoku but not its own kind.
  AddRow({1, 1, 1, jkdhonsoku, 20010630});
  AddRow({2, 1, 2, jkdhonsoku, 20010701});
  AddRow({3, 1, 3, jkdTokuteizoukaitiku, 20020501});
  AddRow({4, 1, 4, jkdTokuteizoukaitiku, 20101231});
  AddRow({5, 2, 1, jkdShinsai, 20120401});
  AddRow({6, 2, 2, jkdhonsoku, 19990101});

  const auto remaining = [&] {
    std::vector<Integer> ids;
    const std::unique_ptr<TFDQuery> query = module.CreateTmpQuery();
    query->Open(u"select JYUTAKUID from JYUTAKU order by 1");
    for (query->First(); !query->Eof(); query->Next()) ids.push_back(query->Fields(0).AsInteger());
    return ids;
  };
  kanyo.SetMakeYear(Int(2009));
  TJyutakuDBCtrl ctrl(&kanyo, true);
  ctrl.ExecNextYear();
  EXPECT_EQ(remaining(), (std::vector<Integer>{1, 3, 5}));
  EXPECT_EQ(Scalar(u"select count(*) from JYUTAKU where JYUTAKU_ZAN is null"), 3);

  kanyo.SetMakeYear(Int(2010));
  ctrl.ExecNextYear();
  // Between the two runs the test changes just the make year; with 2010 the jkdShinsai entry, row
  // 5, goes too.
  EXPECT_EQ(remaining(), (std::vector<Integer>{1, 3}));

  kanyo.SetMakeYear(TQvNum());
  EXPECT_THROW(ctrl.ExecNextYear(), EDataInvalid);
}

TEST_F(TJyutakuDBCtrlTest, EarthquakeMarksStayOnlyWithAnOldAndANewHome) {
  for (Integer employee = 1; employee <= 5; ++employee) {
    AddDepartment(employee);
    AddEmployee(employee, employee, employee);
  }
  // 1: old and new home, both marked: kept. 2: only a new home: lost, also on its unmarked
  // row. 3: a home after the rule's end: lost. 4: an old home marked, but his last row is
  // unmarked; 5 after him has only a new home: each is judged by himself, so both lose it.
  AddRow({1, 1, 1, jkdhonsoku, 20050501, true});
  AddRow({2, 1, 2, jkdhonsoku, 20120401, true});
  AddRow({3, 2, 1, jkdhonsoku, 20120401, true});
  AddRow({4, 2, 2, jkdhonsoku, 20130401, false});
  AddRow({5, 3, 1, jkdhonsoku, 20200101, true});
  AddRow({6, 4, 1, jkdhonsoku, 20110310, true});
  AddRow({7, 4, 2, jkdhonsoku, 20150101, false});
  AddRow({8, 5, 1, jkdhonsoku, 20190630, true});
  // Makes an unmarked row null, so that the count of '9' below proves the row was written: rows 3
  // to 8 give 6.
  Exec(u"update JYUTAKU set HIGASHINIHONDAISHINSAIDIV = NULL where JYUTAKUID = 4");

  TJyutakuDBCtrl ctrl(&kanyo, true);
  const Integer before = JyutakuTableCounter().Value();
  ctrl.UpdateHigashinihonDaishinsaiDiv();
  EXPECT_EQ(MarkedIds(), (std::vector<Integer>{1, 2}));
  EXPECT_EQ(Scalar(u"select count(*) from JYUTAKU where HIGASHINIHONDAISHINSAIDIV = '9'"), 6);
  // However many rows and employees are affected, the whole update moves the counter once.
  EXPECT_EQ(JyutakuTableCounter().Value(), before + 1);
  EXPECT_FALSE(ctrl.IdFind(3)->HigashinihonDaishinsaiDiv());
}

TEST_F(TJyutakuDBCtrlTest, EarthquakeMarksOfMoreEmployeesThanOneInList) {
  // Older Firebird servers take at most 1500 values in an IN list. Employee 1 keeps his marks, so
  // 1502 - 1 = 1501 employees lose theirs, one more than fits into a single list.
  constexpr Integer employees = 1502;
  AddDepartment(1);
  // Employees 1 .. employees, each with one marked new home.
  const String numbers = u"(select N from (select row_number() over () N from RDB$TYPES A "
                         u"cross join RDB$TYPES B) where N <= " +
                         IntToStr(employees) + u")";
  // Joining the system table with itself yields enough numbered rows to create the employees in
  // one statement instead of 1502 inserts.
  Exec(u"insert into SAGENSEN (ID, SA_BUKACD, STAFFNO) select N, 1, N from " + numbers);
  Exec(u"insert into JYUTAKU (JYUTAKUID, MEMID, KYOJYUDATE, HIGASHINIHONDAISHINSAIDIV) "
       u"select N, N, '2012-04-01', '1' from " + numbers);
  // Gives employee 1 an old home beside his new one, under the id 1503. He is the control that the
  // update does not simply clear the table.
  AddRow({employees + 1, 1, 2, jkdhonsoku, 20050501, true});  // employee 1 keeps his marks
  TJyutakuDBCtrl ctrl(&kanyo, true);
  ctrl.UpdateHigashinihonDaishinsaiDiv();
  EXPECT_EQ(MarkedIds(), (std::vector<Integer>{1, employees + 1}));
  EXPECT_EQ(Scalar(u"select count(*) from JYUTAKU where HIGASHINIHONDAISHINSAIDIV = '9'"),
            employees - 1);
}

TEST_F(TJyutakuDBCtrlTest, ExpertCheckGradesTheEntries) {
  AddTwoEmployees();
  struct Case {
    const char* name;
    std::vector<String> inserts;
    String grade;
  };
  const String cols = u"insert into JYUTAKU (JYUTAKUID, MEMID, JYUKOJODIV, KYOJYUDATE, "
                      u"JYUTAKU_ZAN, TOKUTEI_GAK) values ";
  // Grades are worked out over the entries together: a row without kind alone gives 2 and one
  // without balance alone gives 3, but the two in separate rows give 1, as if one row lacked both.
  // Kind '4' also needs the specific amount. A missing move-in day gives 1 by itself.
  const Case cases[] = {
      {"none", {}, u"0"},
      {"complete", {cols + u"(1, 1, '1', '2012-04-01', 1, NULL)"}, u"0"},
      {"no kind, no balance", {cols + u"(1, 1, '0', '2012-04-01', NULL, NULL)"}, u"1"},
      {"no kind", {cols + u"(1, 1, '0', '2012-04-01', 1, NULL)"}, u"2"},
      {"no balance", {cols + u"(1, 1, '1', '2012-04-01', NULL, NULL)"}, u"3"},
      {"no specific amount", {cols + u"(1, 1, '4', '2012-04-01', 1, NULL)"}, u"4"},
      {"specific amount given", {cols + u"(1, 1, '4', '2012-04-01', 1, 5)"}, u"0"},
      {"findings of two rows",
       {cols + u"(1, 1, '0', '2012-04-01', 1, NULL)", cols + u"(2, 2, '1', '2012-04-01', NULL, NULL)"},
       u"1"},
      {"no move-in day", {cols + u"(1, 1, '1', NULL, 1, NULL)"}, u"1"},
  };
  for (const Case& c : cases) {
    Exec(u"delete from JYUTAKU");
    for (const String& insert : c.inserts) Exec(insert);
    // Built anew for each case, since the rows were replaced by SQL, which an existing controller
    // would not notice.
    TJyutakuDBCtrl ctrl(&kanyo, true);
    EXPECT_EQ(ctrl.ExpertCheck(), c.grade) << c.name;
  }
}

TEST_F(TJyutakuDBCtrlTest, OlderTableWithoutTheEarthquakeColumn) {
  AddTwoEmployees();
  AddRow({1, 1, 1, jkdhonsoku, 20120401, true});
  Exec(u"update JYUTAKU set TOKUTEI_SHUTOKUDIV = '2', TOKUTEI_KIND = '1'");
  // Has to come after AddRow, whose insert names the earthquake column. The row was marked before,
  // yet it must read as unmarked afterwards.
  fixtures::MakeJyutakuWithoutShinsaiDiv(db.Path());

  TJyutakuDBCtrl ctrl(&kanyo, true);
  // No employee has staff number 0, so this range empties the view.
  ctrl.SetTargetStfNo({0, 0});
  EXPECT_EQ(ctrl.Count(), 0);
  ctrl.SetTargetStfNo({200, 200});
  const TJyutaku* listed = ctrl.List(0);
  ASSERT_NE(listed, nullptr);
  EXPECT_FALSE(listed->HigashinihonDaishinsaiDiv());
  EXPECT_EQ(listed->TokuteiShutokuDiv(), jtsTarget_8);
  EXPECT_EQ(listed->TokuteiKind(), jtkKoureisya);
  // Read outside the view, from the table's own columns.
  ctrl.SetTargetStfNo({0, 0});
  const TJyutaku* found = ctrl.IdFind(1);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->TokuteiShutokuDiv(), jtsTarget_8);
  EXPECT_EQ(found->TokuteiKind(), jtkKoureisya);
  EXPECT_EQ(ctrl.ExpertCheck(), u"0");
  // Without the column there are no marks to update; the call must simply pass without an
  // exception.
  ctrl.UpdateHigashinihonDaishinsaiDiv();

  // Writing needs every column; nothing is written and the controller stays usable.
  TJyutaku changed(&kanyo);
  changed.Assign(found);
  changed.SetLineNo(Int(5));
  // The failed write must leave the record marked as changed and the row untouched, line number 1
  // and code 2 included.
  EXPECT_THROW(ctrl.Write(&changed), EDatabaseError);
  EXPECT_TRUE(changed.IsAlt());
  EXPECT_EQ(Scalar(u"select LINENO from JYUTAKU"), 1);
  EXPECT_EQ(Scalar(u"select TOKUTEI_SHUTOKUDIV from JYUTAKU"), 2);
  EXPECT_NE(ctrl.IdFind(1), nullptr);
}

TEST_F(TJyutakuDBCtrlTest, CreationFailsWithoutTheTable) {
  Exec(u"drop table JYUTAKU");
  // The missing table is reported by the constructor already, not at the first access to the
  // entries.
  EXPECT_THROW(TJyutakuDBCtrl(&kanyo, true), EDatabaseError);
}

}  // namespace
