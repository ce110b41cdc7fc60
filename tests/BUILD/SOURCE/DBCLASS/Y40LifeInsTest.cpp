/*
 * Checks the life insurance contract record and its database controller. The first tests use the
 * record in memory; the rest write contracts to LIFEINS in a test database and look at them again
 * through a controller or plain SQL. The controllers share LifeInsTableCounter: a step of that
 * counter makes an open view count its rows again, so the tests compare it with a value taken just
 * before the call. Write puts the new id into an appended record, and the later lookups, updates
 * and deletes depend on that id.
 */
#include "BUILD/SOURCE/DBCLASS/Y40LifeIns.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "BUILD/SOURCE/DBCLASS/Y40Fuyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"
#include "platform/db/DatabaseError.h"
#include "tests/BUILD/SOURCE/DBCLASS/DbClassTestSupport.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using namespace dbclass_test;

// ---- The record

TEST(TLifeInsTest, LifeInsDivCombinesKindAndType) {
  // The table covers the four kinds times the three old/new states. likCare gives lidCare whatever
  // the state, while likIppan and likPrivate need a decided state: likPrivate with lskInit falls
  // back to lidInit, just as a missing kind does.
  struct Case {
    TLifeInsKubun kubun;
    TLifeInsShinKyu shinKyu;
    TLifeInsDiv expected;
  };
  const Case cases[] = {
      {likIppan, lskNew, lidNewIppan},    {likIppan, lskOld, lidOldIppan},
      {likIppan, lskInit, lidInit},       {likCare, lskNew, lidCare},
      {likCare, lskOld, lidCare},         {likCare, lskInit, lidCare},
      {likPrivate, lskNew, lidNewPrivate}, {likPrivate, lskOld, lidOldPrivate},
      {likPrivate, lskInit, lidInit},     {likInit, lskNew, lidInit},
      {likInit, lskOld, lidInit},         {likInit, lskInit, lidInit},
  };
  for (const Case& c : cases) {
    // A new record for each pair, so that no value of the pair before can leak into the result.
    TLifeIns lifeIns(nullptr);
    lifeIns.SetKubun(c.kubun);
    lifeIns.SetShinKyuType(c.shinKyu);
    EXPECT_EQ(lifeIns.LifeInsDiv(), c.expected) << int(c.kubun) << "/" << int(c.shinKyu);
  }
}

TEST(TLifeInsTest, SettersMarkOnlyRealChanges) {
  TLifeIns lifeIns(nullptr);
  // A new record already holds these four values, so setting them again must not mark it. A mark
  // here would make Write store a record in which nothing was entered.
  lifeIns.SetKubun(likInit);
  lifeIns.SetCompanyName(u"");
  lifeIns.SetPay(TQvNum());
  lifeIns.SetStartDate(TssDate());
  EXPECT_FALSE(lifeIns.IsAlt());
  EXPECT_EQ(lifeIns.WriteMode(), wmAppend);

  lifeIns.SetPay(Yen(1000));
  EXPECT_TRUE(lifeIns.IsAlt());
  EXPECT_EQ(lifeIns.Pay().AsCurrency(), Currency::FromInteger(1000));
}

// The limits are the widths of the database columns in bytes, not in characters. A setter that
// refuses a text throws before it changes the field.
TEST(TLifeInsTest, TextsBeyondTheirColumnsAreRefused) {
  using Setter = void (TLifeIns::*)(const String&);
  using Getter = const String& (TLifeIns::*)() const;
  struct Case {
    Setter set;
    Getter get;
    // The largest width that the setter must still accept.
    Integer bytes;
  };
  const Case cases[] = {
      {&TLifeIns::SetCompanyName, &TLifeIns::CompanyName, 24},
      {&TLifeIns::SetKind, &TLifeIns::Kind, 24},
      {&TLifeIns::SetTerm, &TLifeIns::Term, 12},
      {&TLifeIns::SetKeiyakusha, &TLifeIns::Keiyakusha, 24},
      {&TLifeIns::SetUketorinin, &TLifeIns::Uketorinin, 24},
      {&TLifeIns::SetRelation, &TLifeIns::Relation, 6},
  };
  for (const Case& c : cases) {
    TLifeIns lifeIns(nullptr);
    // Full-width characters count two bytes each.
    const String fits(static_cast<std::size_t>(c.bytes / 2), u'保');
    (lifeIns.*c.set)(fits);
    // The text fills the column exactly: 24 bytes are 12 full-width characters, 6 bytes are 3.
    EXPECT_EQ((lifeIns.*c.get)(), fits);
    // One half-width character more is the smallest possible excess, for example 25 bytes against
    // 24.
    EXPECT_THROW((lifeIns.*c.set)(fits + u"x"), ESizeError) << c.bytes;
    // The refused text has left the earlier one in place.
    EXPECT_EQ((lifeIns.*c.get)(), fits);
  }
}

// Assign makes a copy that stands for the same row, id included. AssignEx copies the contents but
// leaves the id empty and the mode at append, so a later Write creates a second row and does not
// overwrite the source's.
TEST(TLifeInsTest, AssignCopiesByValueAndAssignExMakesANewRecord) {
  TKanyo kanyo;
  TLifeIns source(&kanyo);
  source.SetId(Int(7));
  source.SetMemId(Int(3));
  source.SetPay(Yen(500));
  source.SetStartDate(*TssDate::CreateFromSeireki(2015, 4, 1));
  source.SetUketorinin(u"山田花子");

  // Starts without a client, so the pointer checked below can only have come from the source.
  TLifeIns copy(nullptr);
  copy.Assign(&source);
  EXPECT_EQ(copy.Kanyo(), &kanyo);
  EXPECT_EQ(copy.Id().AsInteger(), 7);
  EXPECT_TRUE(copy.IsAlt());
  EXPECT_EQ(copy.Uketorinin(), u"山田花子");
  // Changes the source after the copy was made; the copy must keep its 500.
  source.SetPay(Yen(900));
  EXPECT_EQ(copy.Pay().AsCurrency(), Currency::FromInteger(500));

  // Assigning a record to itself must leave its fields as they are, not clear them before reading
  // them.
  copy.Assign(&copy);
  EXPECT_EQ(copy.StartDate().SeirekiINT(), 20150401);

  TLifeIns fresh(nullptr);
  fresh.AssignEx(&source);
  EXPECT_TRUE(fresh.Id().IsNull());
  EXPECT_EQ(fresh.MemId().AsInteger(), 3);
  EXPECT_EQ(fresh.WriteMode(), wmAppend);
  EXPECT_TRUE(fresh.IsAlt());
}

// Only the neutral word for a spouse is replaced, and the employee's sex picks the opposite word:
// a male employee has a wife. With the sex unknown the result is empty, and other words, the empty
// one included, come back unchanged.
TEST(TLifeInsTest, Haigu2MrMrsGivesTheSpouseWordOfTheEmployeesSex) {
  EXPECT_EQ(TLifeInsDBCtrl::Haigu2MrMrs(u"配偶者", scMale), u"妻");
  EXPECT_EQ(TLifeInsDBCtrl::Haigu2MrMrs(u"配偶者", scFemale), u"夫");
  EXPECT_EQ(TLifeInsDBCtrl::Haigu2MrMrs(u"配偶者", scInit), u"");
  EXPECT_EQ(TLifeInsDBCtrl::Haigu2MrMrs(u"長男", scMale), u"長男");
  EXPECT_EQ(TLifeInsDBCtrl::Haigu2MrMrs(u"", scFemale), u"");
}

// ---- The controller

class TLifeInsDBCtrlTest : public ::testing::Test {
 protected:
  // The path must be set before a test creates a controller, because the controller opens and
  // reads the table in its constructor.
  TLifeInsDBCtrlTest() { kanyo.SetDBPath(db.DataPath() + u"\\Trn"); }

  // With isOldStyle true a write moves the shared counter and so refreshes the open views; with
  // false the row is stored but the counter stays where it was.
  std::unique_ptr<TLifeInsDBCtrl> NewCtrl(bool isOldStyle = true) {
    return std::make_unique<TLifeInsDBCtrl>(&kanyo, isOldStyle);
  }

  // Passes by the controllers, so an open view does not learn of the change from this call.
  void Exec(const String& sql) { fixtures::ExecSql(db.Path(), sql); }

  // A contract of the employee, appended; its id.
  Integer Add(TLifeInsDBCtrl& ctrl, Integer memId, TLifeInsKubun kubun = likIppan,
              const String& uketorinin = u"") {
    TLifeIns lifeIns(&kanyo);
    lifeIns.SetMemId(Int(memId));
    lifeIns.SetKubun(kubun);
    lifeIns.SetUketorinin(uketorinin);
    ctrl.Write(&lifeIns);
    // Write has put the new id into this local record, so it can be read here without a search.
    return lifeIns.Id().AsInteger();
  }

  // The ids of the view, in its order.
  static std::vector<Integer> ViewIds(TLifeInsDBCtrl& ctrl) {
    std::vector<Integer> ids;
    for (Integer i = 0; i < ctrl.Count(); ++i) ids.push_back(ctrl.List(i)->Id().AsInteger());
    return ids;
  }

  // Counts the rows of the table itself, whatever filter a controller has set.
  Integer RowCount() { return fixtures::SelectInteger(db.Path(), u"select count(*) from LIFEINS"); }

  // Declared before kanyo and therefore destroyed after it. Controllers are locals of the test
  // bodies and are gone before either of them.
  fixtures::TTestDatabase db;
  TKanyo kanyo;
};

TEST_F(TLifeInsDBCtrlTest, EveryColumnRoundTrips) {
  auto ctrl = NewCtrl();
  TLifeIns lifeIns(&kanyo);
  lifeIns.SetMemId(Int(12));
  lifeIns.SetKubun(likPrivate);
  // Half-width and full-width characters in one text, so both have to survive the way to the
  // column and back.
  lifeIns.SetCompanyName(u"ｱｲｳ生命保険相互会社");
  lifeIns.SetKind(u"個人年金");
  lifeIns.SetTerm(u"１０年");
  lifeIns.SetStartDate(*TssDate::CreateFromSeireki(2009, 10, 31));
  lifeIns.SetKeiyakusha(u"山田　太郎");
  lifeIns.SetUketorinin(u"山田花子");
  lifeIns.SetRelation(u"妻");
  lifeIns.SetShinKyuType(lskNew);
  TQvNum pay;
  // 5000 raw units are half a unit of currency, as the raw value counts ten-thousandths. The
  // amount is 123456.5, which shows a lost fraction.
  pay.SetAsCurrency(Currency::FromInteger(123456) + Currency::FromRaw(5000));
  lifeIns.SetPay(pay);
  ctrl->Write(&lifeIns);
  // A stored record turns from append to update, so writing it again cannot create a second row.
  EXPECT_EQ(lifeIns.WriteMode(), wmUpdate);
  EXPECT_FALSE(lifeIns.IsAlt());

  // A second controller has to take the values from the table and cannot repeat what the first one
  // still holds in memory.
  auto reader = NewCtrl();
  TLifeIns* read = reader->IdFind(lifeIns.Id().AsInteger());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->MemId().AsInteger(), 12);
  EXPECT_EQ(read->Kubun(), likPrivate);
  EXPECT_EQ(read->CompanyName(), u"ｱｲｳ生命保険相互会社");
  EXPECT_EQ(read->Kind(), u"個人年金");
  EXPECT_EQ(read->Term(), u"１０年");
  EXPECT_EQ(read->StartDate().SeirekiINT(), 20091031);
  EXPECT_EQ(read->Keiyakusha(), u"山田　太郎");
  EXPECT_EQ(read->Uketorinin(), u"山田花子");
  EXPECT_EQ(read->Relation(), u"妻");
  EXPECT_EQ(read->ShinKyuType(), lskNew);
  // The amount must come back as currency and not as another kind of number, which could round it.
  EXPECT_EQ(read->Pay().Kind(), pnkCurr);
  EXPECT_EQ(read->Pay().AsCurrency(), pay.AsCurrency());
  EXPECT_EQ(read->WriteMode(), wmUpdate);
  EXPECT_FALSE(read->IsAlt());
}

// Row 4 has null in every column but the id, and row 5 carries codes that belong to no kind and no
// old/new state. Both must read like a new record and raise no error.
TEST_F(TLifeInsDBCtrlTest, ARowOfNullsAndUnknownCodesReadsTheDefaults) {
  Exec(u"insert into LIFEINS (ID) values (4)");
  Exec(u"insert into LIFEINS (ID, LIFEINSKUBUN, SHINKYUTYPE) values (5, 'x', '7')");
  auto ctrl = NewCtrl();
  for (Integer id : {4, 5}) {
    TLifeIns* read = ctrl->IdFind(id);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->MemId().IsNull());
    EXPECT_EQ(read->Kubun(), likInit);
    EXPECT_EQ(read->ShinKyuType(), lskInit);
    EXPECT_EQ(read->CompanyName(), u"");
    EXPECT_TRUE(read->StartDate().IsEmpty());
    EXPECT_TRUE(read->Pay().IsNull());
  }
}

// Two controllers append in turn to the same table. An id taken only from the maximum that a
// controller read at its creation would collide with the rows of the other.
TEST_F(TLifeInsDBCtrlTest, NewIdsStayAboveEveryControllersRows) {
  Exec(u"insert into LIFEINS (ID) values (8)");
  auto first = NewCtrl();
  auto second = NewCtrl();
  EXPECT_EQ(first->MaxId(), 8);
  EXPECT_EQ(Add(*first, 1), 9);
  // The second controller read 8 at its creation; it must not issue 9 again.
  EXPECT_EQ(Add(*second, 1), 10);
  // The last id this controller issued itself was 9; it has to notice the 10 of the other one.
  EXPECT_EQ(Add(*first, 1), 11);
}

TEST_F(TLifeInsDBCtrlTest, FiltersAndOrder) {
  auto ctrl = NewCtrl();
  const Integer a = Add(*ctrl, 1, likCare);
  const Integer b = Add(*ctrl, 2, likIppan);
  const Integer c = Add(*ctrl, 2, likCare);
  const Integer d = Add(*ctrl, 1, likPrivate);
  // The employees are 1, 2, 2, 1, so this order follows the ids and is not grouped by employee.
  EXPECT_EQ(ViewIds(*ctrl), (std::vector<Integer>{a, b, c, d}));

  ctrl->SetTargetLifeInsKubun(likCare);
  EXPECT_EQ(ViewIds(*ctrl), (std::vector<Integer>{a, c}));
  // Both filters hold together: the care contracts are a and c, and of these only c belongs to
  // employee 2.
  ctrl->SetTargetStaffId(Int(2));
  EXPECT_EQ(ViewIds(*ctrl), (std::vector<Integer>{c}));
  // likInit switches the filter by kind off; it does not look for contracts without a kind.
  ctrl->SetTargetLifeInsKubun(likInit);
  EXPECT_EQ(ViewIds(*ctrl), (std::vector<Integer>{b, c}));
  ctrl->SetSortOrder(lisId);
  EXPECT_EQ(ViewIds(*ctrl), (std::vector<Integer>{b, c}));
  // A null id likewise lifts the filter by employee, and the four contracts are back.
  ctrl->SetTargetStaffId(TQvNum());
  EXPECT_EQ(ctrl->Count(), 4);
}

// Reads the keys of the view in two ways, position by position and in one whole fetch, and expects
// the same keys in the same order under different filters and sort orders.
TEST_F(TLifeInsDBCtrlTest, EveryPositionByKeyIsThatOfAWholeFetch) {
  auto writer = NewCtrl();
  // Contracts 2 and 3 get likCare and contracts 1 and 4 belong to employee 1, so either filter
  // below picks some of the rows but not all of them.
  for (Integer staff : {1, 2, 2, 1, 3}) Add(*writer, staff, staff == 2 ? likCare : likIppan);
  const std::function<void(TLifeInsDBCtrl&)> settings[] = {
      [](TLifeInsDBCtrl&) {},
      [](TLifeInsDBCtrl& c) { c.SetTargetLifeInsKubun(likCare); },
      [](TLifeInsDBCtrl& c) { c.SetTargetStaffId(Int(1)); },
      [](TLifeInsDBCtrl& c) { c.SetSortOrder(lisId); },
  };
  for (const auto& set : settings) {
    // A new controller for each setting, so filters do not add up from one to the next.
    TWholeFetchCtrl<TLifeInsDBCtrl> ctrl(&kanyo, true);
    set(ctrl);
    EXPECT_EQ(ctrl.ListedKeys(), ctrl.WholeFetchKeys());
  }
}

TEST_F(TLifeInsDBCtrlTest, OnlyAChangedFilterMovesTheCounter) {
  auto ctrl = NewCtrl();
  TY40TableCounter& counter = LifeInsTableCounter();
  // Moves the filter off its initial null, so that the same call again is a repetition and not a
  // change.
  ctrl->SetTargetStaffId(Int(3));
  const Integer before = counter.Value();
  ctrl->SetTargetStaffId(Int(3));
  // likInit and lisInit are already in force on a new controller, so these two calls change
  // nothing either.
  ctrl->SetTargetLifeInsKubun(likInit);
  ctrl->SetSortOrder(lisInit);
  EXPECT_EQ(counter.Value(), before);
  ctrl->SetTargetStaffId(Int(4));
  ctrl->SetTargetLifeInsKubun(likCare);
  ctrl->SetSortOrder(lisId);
  // Three setters with a new value make three steps, one for each call.
  EXPECT_EQ(counter.Value(), before + 3);
}

TEST_F(TLifeInsDBCtrlTest, AnotherControllersFilterChangeRecountsTheView) {
  // Without the old style the writer's appends leave the counter alone. That is why the reader
  // still counts 1 after the second row.
  auto writer = NewCtrl(false);
  Add(*writer, 1);
  auto reader = NewCtrl();
  EXPECT_EQ(reader->Count(), 1);
  Add(*writer, 1);
  EXPECT_EQ(reader->Count(), 1);
  // The filter belongs to the writer, but the counter is shared: the reader sees it move and
  // counts again. It has no filter of its own and finds both rows.
  writer->SetTargetStaffId(Int(1));
  EXPECT_EQ(reader->Count(), 2);
}

TEST_F(TLifeInsDBCtrlTest, ListOutsideTheViewAndLookups) {
  auto ctrl = NewCtrl();
  const Integer mine = Add(*ctrl, 1);
  const Integer other = Add(*ctrl, 2);
  ctrl->SetTargetStaffId(Int(1));
  EXPECT_EQ(ctrl->List(-1), nullptr);
  // Valid positions run from 0 to Count() - 1, so Count() itself is already outside.
  EXPECT_EQ(ctrl->List(ctrl->Count()), nullptr);
  EXPECT_EQ(ctrl->List(0)->Id().AsInteger(), mine);

  // The id lookup asks the whole table and ignores the filter by employee 1.
  EXPECT_TRUE(ctrl->IsIdExist(other));
  // The filter hides the row; the lookup still reads that very row.
  TLifeIns* found = ctrl->IdFind(other);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Id().AsInteger(), other);
  EXPECT_EQ(found->MemId().AsInteger(), 2);
  EXPECT_FALSE(ctrl->IsIdExist(99));
  EXPECT_EQ(ctrl->IdFind(99), nullptr);

  // The search by employee also looks past the filter, which is still set to employee 1.
  EXPECT_TRUE(ctrl->IsStaffIdExist(2));
  EXPECT_FALSE(ctrl->IsStaffIdExist(3));
}

TEST_F(TLifeInsDBCtrlTest, UpdatesRewriteOnlyChangedRecordsOfExistingRows) {
  auto ctrl = NewCtrl();
  const Integer id = Add(*ctrl, 1);
  TY40TableCounter& counter = LifeInsTableCounter();

  TLifeIns* current = ctrl->IdFind(id);
  current->SetKind(u"終身");
  // The controller's own current record is written back through itself.
  ctrl->Write(current);
  EXPECT_FALSE(current->IsAlt());
  // The temporary controller lives until the end of the whole expression, so the record it owns is
  // still there when the text is compared.
  EXPECT_EQ(NewCtrl()->IdFind(id)->Kind(), u"終身");

  TLifeIns unchanged(&kanyo);
  // The copy also takes over the unmarked state, so Write finds nothing to store and does not move
  // the counter.
  unchanged.Assign(ctrl->IdFind(id));
  const Integer before = counter.Value();
  ctrl->Write(&unchanged);
  EXPECT_EQ(counter.Value(), before);
  EXPECT_EQ(ctrl->IdFind(id)->Kind(), u"終身");

  TLifeIns gone(&kanyo);
  gone.Assign(ctrl->IdFind(id));
  gone.SetKind(u"定期");
  Exec(u"delete from LIFEINS");
  // A changed filter moves the counter, which makes the controller drop the view in which the
  // deleted row still existed.
  ctrl->SetTargetStaffId(Int(1));
  ctrl->Write(&gone);
  // The record counts as written although its row is gone. The update must not turn into an
  // append, so the table stays empty.
  EXPECT_EQ(gone.WriteMode(), wmUpdate);
  EXPECT_FALSE(gone.IsAlt());
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(TLifeInsDBCtrlTest, OldStyleWritesMoveTheCounterAndRefreshTheirView) {
  TY40TableCounter& counter = LifeInsTableCounter();
  auto quiet = NewCtrl(false);
  EXPECT_EQ(quiet->Count(), 0);
  Integer before = counter.Value();
  Add(*quiet, 1);
  EXPECT_EQ(counter.Value(), before);
  // The row is in the table, but this view was counted before the write and nothing has told it to
  // count again.
  EXPECT_EQ(quiet->Count(), 0);

  auto oldStyle = NewCtrl();
  // A controller created after the write starts with its own count and sees the quiet row.
  EXPECT_EQ(oldStyle->Count(), 1);
  before = counter.Value();
  Add(*oldStyle, 1);
  EXPECT_EQ(counter.Value(), before + 1);
  EXPECT_EQ(oldStyle->Count(), 2);
}

TEST_F(TLifeInsDBCtrlTest, DeleteAndRestore) {
  auto ctrl = NewCtrl();
  const Integer id = Add(*ctrl, 1, likIppan, u"山田花子");
  // The copy must outlive the row, as Restore builds the new row from its fields.
  TLifeIns kept(&kanyo);
  kept.Assign(ctrl->IdFind(id));

  ctrl->Delete(nullptr);
  ctrl->Delete(&kept);
  EXPECT_FALSE(ctrl->IsIdExist(id));
  // Deleting a row that is already gone is no error.
  ctrl->Delete(&kept);

  ctrl->Restore(&kept);
  // The table was empty before the restore, yet the old id is not issued a second time.
  EXPECT_GT(kept.Id().AsInteger(), id);
  EXPECT_EQ(kept.WriteMode(), wmUpdate);
  EXPECT_EQ(ctrl->IdFind(kept.Id().AsInteger())->Uketorinin(), u"山田花子");

  // Without an id there is no row to name, so Delete throws and does not pick one.
  TLifeIns noId(&kanyo);
  EXPECT_THROW(ctrl->Delete(&noId), EDataInvalid);
}

TEST_F(TLifeInsDBCtrlTest, BulkDeletes) {
  TY40TableCounter& counter = LifeInsTableCounter();
  auto ctrl = NewCtrl();
  Add(*ctrl, 1);
  Add(*ctrl, 1);
  const Integer other = Add(*ctrl, 2);
  EXPECT_EQ(ctrl->Count(), 3);

  Integer before = counter.Value();
  ctrl->DelStf(1);
  // Two contracts go with one statement, so the counter moves by one and not by two.
  EXPECT_EQ(counter.Value(), before + 1);
  EXPECT_EQ(ViewIds(*ctrl), std::vector<Integer>{other});

  // With false the contracts are carried into the next year; with true the table is emptied.
  ctrl->ExecNextYear(false);
  EXPECT_EQ(RowCount(), 1);
  ctrl->ExecNextYear(true);
  EXPECT_EQ(RowCount(), 0);
  EXPECT_EQ(ctrl->Count(), 0);

  auto quiet = NewCtrl(false);
  Add(*quiet, 3);
  before = counter.Value();
  // The rows are deleted either way; without the old style only the step of the counter is left
  // out.
  quiet->DeleteAll();
  EXPECT_EQ(counter.Value(), before);
  EXPECT_EQ(RowCount(), 0);
}

TEST_F(TLifeInsDBCtrlTest, CreationFailsWithoutTheTable) {
  // The constructor reads the largest id from the table, so a missing table shows at creation and
  // not at the first access.
  Exec(u"drop table LIFEINS");
  EXPECT_THROW(NewCtrl(), EDatabaseError);
}

// The employee and a dependant the renames work on.
class TLifeInsOfEmployeeTest : public TLifeInsDBCtrlTest {
 protected:
  // The employee and the dependant are tied together by the id 5. The sex must be set, as the word
  // for the spouse is derived from it.
  TLifeInsOfEmployeeTest() : gensen(&kanyo), fuyo(&kanyo, &gensen) {
    gensen.SetId(Int(5));
    gensen.SetSex(scMale);
    fuyo.SetMemId(Int(5));
  }

  // A contract of the employee, appended; its id.
  Integer AddNamed(TLifeInsDBCtrl& ctrl, Integer memId, const String& keiyakusha,
                   const String& uketorinin, const String& relation) {
    TLifeIns lifeIns(&kanyo);
    lifeIns.SetMemId(Int(memId));
    lifeIns.SetKeiyakusha(keiyakusha);
    lifeIns.SetUketorinin(uketorinin);
    lifeIns.SetRelation(relation);
    ctrl.Write(&lifeIns);
    return lifeIns.Id().AsInteger();
  }

  // Declared before fuyo, whose constructor takes its address.
  TSaGensen gensen;
  TFuyo fuyo;
};

// Each total that is set and not zero becomes one contract of the old type. The 50000 gives a
// likIppan contract and the 12000 a likPrivate one, while the zero and the totals left null give
// none. A null employee is ignored.
TEST_F(TLifeInsOfEmployeeTest, ConvertToH24TurnsNonZeroTotalsIntoOldContracts) {
  gensen.SetInpPayLifeIns1(Yen(50000));
  gensen.SetInpPayLifeIns3(Yen(0));
  gensen.SetInpPayPrivate1(Yen(12000));
  auto ctrl = NewCtrl();
  ctrl->ConvertToH24(nullptr);
  ctrl->ConvertToH24(&gensen);

  ASSERT_EQ(ctrl->Count(), 2);
  const struct {
    TLifeInsKubun kubun;
    Integer pay;
  } expected[] = {{likIppan, 50000}, {likPrivate, 12000}};
  for (Integer i = 0; i < 2; ++i) {
    TLifeIns* lifeIns = ctrl->List(i);
    EXPECT_EQ(lifeIns->MemId().AsInteger(), 5);
    EXPECT_EQ(lifeIns->Kubun(), expected[i].kubun);
    EXPECT_EQ(lifeIns->ShinKyuType(), lskOld);
    EXPECT_EQ(lifeIns->Pay().AsCurrency(), Currency::FromInteger(expected[i].pay));
  }
}

TEST_F(TLifeInsOfEmployeeTest, DelStfOfAnEmployeeNeedsItsId) {
  auto ctrl = NewCtrl();
  Add(*ctrl, 5);
  const Integer other = Add(*ctrl, 6);
  // An employee without an id must delete nothing; both contracts have to be there afterwards.
  TSaGensen noId(&kanyo);
  ctrl->DelStf(&noId);
  // The cast names the overload, since DelStf also takes a plain employee id.
  ctrl->DelStf(static_cast<TSaGensen*>(nullptr));
  EXPECT_EQ(ctrl->Count(), 2);
  ctrl->DelStf(&gensen);
  EXPECT_EQ(ViewIds(*ctrl), std::vector<Integer>{other});
}

// The old name is passed as an argument because the employee already carries the new one. Names
// are compared without their spaces, half-width or full-width, and only the contracts of this
// employee are touched.
TEST_F(TLifeInsOfEmployeeTest, UpdateStfInfoCarriesTheNewNameIntoTheEmployeesContracts) {
  auto ctrl = NewCtrl();
  const Integer holder = AddNamed(*ctrl, 5, u"山田 太郎", u"山田花子", u"夫");
  const Integer beneficiary = AddNamed(*ctrl, 5, u"", u"山田　太郎", u"長男");
  const Integer untouched = AddNamed(*ctrl, 5, u"鈴木一郎", u"鈴木二郎", u"長男");
  // The same name under another employee, which must stay as it is.
  const Integer otherEmployee = AddNamed(*ctrl, 6, u"山田太郎", u"山田太郎", u"");
  gensen.SetKanji(u"佐藤太郎");

  ctrl->UpdateStfInfo(&gensen, u"山田太郎");

  // The filter by employee is as it was before the call, here not set.
  EXPECT_TRUE(ctrl->TargetStaffId().IsNull());
  TLifeIns* read = ctrl->IdFind(holder);
  EXPECT_EQ(read->Keiyakusha(), u"佐藤太郎");
  EXPECT_EQ(read->Uketorinin(), u"山田花子");
  // The spouse word follows the employee's sex.
  EXPECT_EQ(read->Relation(), u"妻");
  read = ctrl->IdFind(beneficiary);
  EXPECT_EQ(read->Uketorinin(), u"佐藤太郎");
  // The employee is the beneficiary of this contract, so the relation becomes the word for the
  // person himself.
  EXPECT_EQ(read->Relation(), u"本人");
  EXPECT_EQ(ctrl->IdFind(untouched)->Keiyakusha(), u"鈴木一郎");
  EXPECT_EQ(ctrl->IdFind(otherEmployee)->Keiyakusha(), u"山田太郎");
}

TEST_F(TLifeInsOfEmployeeTest, AFailedRenameRestoresTheTargetEmployee) {
  auto ctrl = NewCtrl();
  AddNamed(*ctrl, 5, u"山田太郎", u"", u"");
  // Employee 9 differs from both the initial null and the renamed employee 5, so the check below
  // can tell a restored filter from one that was cleared or left behind.
  ctrl->SetTargetStaffId(Int(9));
  // The employee's name is wider than the policyholder's column.
  gensen.SetKanji(u"山田山田山田山田山田山田山田");
  // The new name has 14 full-width characters, which make 28 bytes against the 24 of the column.
  // The setter throws in the middle of the rename.
  EXPECT_THROW(ctrl->UpdateStfInfo(&gensen, u"山田太郎"), ESizeError);
  EXPECT_EQ(ctrl->TargetStaffId().AsInteger(), 9);
}

// One contract names the dependant both as policyholder and, with a space, as beneficiary; both
// places get the new name. The relation was empty and becomes the word for a wife, derived from
// the dependant's relation and the employee's sex. The child's contract matches neither place and
// keeps its relation.
TEST_F(TLifeInsOfEmployeeTest, UpdateFuyoInfoCarriesTheDependantsNewName) {
  auto ctrl = NewCtrl();
  const Integer spouse = AddNamed(*ctrl, 5, u"山田花子", u"山田　花子", u"");
  const Integer child = AddNamed(*ctrl, 5, u"", u"山田一郎", u"長男");
  fuyo.SetName(u"佐藤花子");
  fuyo.SetRelation(u"配偶者");

  ctrl->UpdateFuyoInfo(&gensen, &fuyo, u"山田花子");

  TLifeIns* read = ctrl->IdFind(spouse);
  EXPECT_EQ(read->Keiyakusha(), u"佐藤花子");
  EXPECT_EQ(read->Uketorinin(), u"佐藤花子");
  EXPECT_EQ(read->Relation(), u"妻");
  read = ctrl->IdFind(child);
  EXPECT_EQ(read->Uketorinin(), u"山田一郎");
  EXPECT_EQ(read->Relation(), u"長男");
}

}  // namespace
