/*
 * Checks the dependant's record TFuyo by itself and then its controller TFuyoDBCtrl on a test
 * database. Records and controllers share a client, TKanyo, and an owner slip, TSaGensen: setters
 * and writes report through them that figures must be worked out again, and the client also keeps
 * the id mark. A record usually goes from its setters through Write into the table and is read
 * back by a controller made afterwards, so that stored values are compared. Classes and counts
 * depend on age in the client's year, so both fixtures set that year first.
 */
#include "BUILD/SOURCE/DBCLASS/Y40Fuyo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/Exception.h"
#include "tests/BUILD/SOURCE/DBCLASS/DbClassTestSupport.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using namespace dbclass_test;

// ---- The record

class TFuyoTest : public ::testing::Test {
 protected:
  // The record needs no database: the year for the ages and the owner's id are enough, so no path
  // is set.
  TFuyoTest() {
    kanyo.SetMakeYear(Int(2019));
    owner.SetId(Int(1));
  }

  TKanyo kanyo;
  TSaGensen owner{&kanyo};
};

TEST_F(TFuyoTest, SettersMarkTheClientOrTheOwner) {
  // Calc means that the client's mark goes to lcNeedCalc, NenState that the owner's flag drops to
  // false, and None that neither moves. Each case checks both, so a setter that moves the wrong
  // one is found too.
  enum TEffect { None, Calc, NenState };
  struct Case {
    const char* what;
    std::function<void(TFuyo&)> set;
    TEffect effect;
  };
  const Case cases[] = {
      {"MemId", [](TFuyo& f) { f.SetMemId(Int(3)); }, Calc},
      {"Name", [](TFuyo& f) { f.SetName(u"山田花子"); }, Calc},
      {"Relation", [](TFuyo& f) { f.SetRelation(u"配偶者"); }, Calc},
      {"KojinNo_GUID", [](TFuyo& f) { f.SetKojinNo_GUID(u"{0A}"); }, Calc},
      {"Kana", [](TFuyo& f) { f.SetKana(u"ﾔﾏﾀﾞ"); }, Calc},
      {"HikyojyuDiv", [](TFuyo& f) { f.SetHikyojyuDiv(hkdTrue); }, Calc},
      {"BirthDay", [](TFuyo& f) { f.SetBirthDay(*Ymd(1980, 1, 1)); }, NenState},
      {"DieDay", [](TFuyo& f) { f.SetDieDay(*Ymd(2019, 1, 1)); }, NenState},
      {"FuyoDiv", [](TFuyo& f) { f.SetFuyoDiv(fdAscendant); }, NenState},
      {"DokyoDiv", [](TFuyo& f) { f.SetDokyoDiv(ddBekkyo); }, NenState},
      {"HandicapDiv", [](TFuyo& f) { f.SetHandicapDiv(hcdTrue); }, NenState},
      {"KojinNo_Reason", [](TFuyo& f) { f.SetKojinNo_Reason(u"未取得"); }, None},
      {"KoyomiBirthDay", [](TFuyo& f) { f.SetKoyomiBirthDay(kmSeireki); }, None},
      {"LineNo", [](TFuyo& f) { f.SetLineNo(Int(2)); }, None},
  };
  for (const Case& c : cases) {
    // Both marks start at the opposite of what a setter would leave, otherwise a move could not be
    // seen.
    kanyo.SetIsChangeSaGensen(lcInit);
    owner.SetNenState(true);
    TFuyo fuyo(&kanyo, &owner);
    c.set(fuyo);
    EXPECT_TRUE(fuyo.IsAlt()) << c.what;
    EXPECT_EQ(kanyo.IsChangeSaGensen(), c.effect == Calc ? lcNeedCalc : lcInit) << c.what;
    EXPECT_EQ(owner.NenState(), c.effect != NenState) << c.what;

    // The same value again changes nothing.
    kanyo.SetIsChangeSaGensen(lcInit);
    owner.SetNenState(true);
    // The marks are reset before Assign, so this also shows that copying a record leaves them
    // alone, not just that setting an equal value does.
    TFuyo probe(&kanyo, &owner);
    probe.Assign(&fuyo);
    c.set(probe);
    EXPECT_EQ(kanyo.IsChangeSaGensen(), lcInit) << c.what;
    EXPECT_TRUE(owner.NenState()) << c.what;
  }
}

TEST_F(TFuyoTest, TextsBeyondTheirWidthAreRefused) {
  using Setter = void (TFuyo::*)(const String&);
  using Getter = const String& (TFuyo::*)() const;
  struct Case {
    Setter set;
    Getter get;
    Integer bytes;
  };
  const Case cases[] = {
      {&TFuyo::SetName, &TFuyo::Name, 20},
      {&TFuyo::SetRelation, &TFuyo::Relation, 6},
      {&TFuyo::SetKojinNo_GUID, &TFuyo::KojinNo_GUID, 32},
      {&TFuyo::SetKojinNo_Reason, &TFuyo::KojinNo_Reason, 40},
      {&TFuyo::SetKana, &TFuyo::Kana, 20},
  };
  for (const Case& c : cases) {
    TFuyo fuyo(&kanyo, &owner);
    // Widths count bytes and a full-width character takes two, so the 20 bytes of a name hold ten
    // of them. One more single-byte letter makes 21 and is refused, and the earlier text stays.
    const String fits(static_cast<std::size_t>(c.bytes / 2), u'山');
    (fuyo.*c.set)(fits);
    EXPECT_EQ((fuyo.*c.get)(), fits);
    EXPECT_THROW((fuyo.*c.set)(fits + u"a"), ESizeError) << c.bytes;
    EXPECT_EQ((fuyo.*c.get)(), fits);
  }
}

TEST_F(TFuyoTest, OwnerMustBeASalarySlip) {
  // The compiler accepts this object as an owner, so the wrong type only comes to light when the
  // constructor casts it.
  TQvNum notASlip;
  EXPECT_THROW(TFuyo(&kanyo, &notASlip), EInvalidCast);
}

TEST_F(TFuyoTest, ClassificationByKindAndAge) {
  struct TAgeCase {
    const char* what;
    std::unique_ptr<TssDate> birth;
    std::unique_ptr<TssDate> died;
  };
  std::vector<TAgeCase> ages;
  // The entries hold unique_ptr and cannot be copied out of an initializer list, so they are added
  // one by one. In 2019 these people are 39, 19, 79 and 9 years old, and the last one died before
  // the year began.
  ages.push_back({"common", Ymd(1980, 1, 1), nullptr});
  ages.push_back({"specific", Ymd(2000, 1, 1), nullptr});
  ages.push_back({"elderly", Ymd(1940, 1, 1), nullptr});
  ages.push_back({"under 16", Ymd(2010, 1, 1), nullptr});
  ages.push_back({"dead", Ymd(1940, 1, 1), Ymd(2018, 5, 1)});
  struct TKindCase {
    TFuyoDiv div;
    // In the order of ages above; both are read with the same index, so an age added there needs a
    // result in every row here.
    TFuyoResult expected[5];
  };
  const TKindCase kinds[] = {
      {fdAscendant, {frCommon, frTokutei, frOld, frChild_Local, frOther}},
      {fdOtherFuyo, {frCommon, frTokutei, frOld, frChild_Local, frOther}},
      {fdDecHaigu, {frHaigu, frHaigu, frOldHaigu, frHaigu, frOther}},
      {fdInit, {frOther, frOther, frOther, frOther, frOther}},
      {fdNotFuyo, {frOther, frOther, frOther, frOther, frOther}},
      {fdNoDecHaigu, {frOther, frOther, frOther, frOther, frOther}},
  };
  for (const TKindCase& kind : kinds) {
    for (std::size_t i = 0; i < ages.size(); ++i) {
      TFuyo fuyo(&kanyo, &owner);
      fuyo.SetFuyoDiv(kind.div);
      fuyo.SetBirthDay(*ages[i].birth);
      if (ages[i].died) fuyo.SetDieDay(*ages[i].died);
      // For a deductible spouse only old age makes a difference; a death before the year gives
      // frOther whatever the kind.
      EXPECT_EQ(fuyo.FuyoResult(), kind.expected[i]) << int(kind.div) << " " << ages[i].what;
    }
  }
}

TEST_F(TFuyoTest, ThisYearAndNextYearAndMissingBirthday) {
  TFuyo fuyo(&kanyo, &owner);
  fuyo.SetFuyoDiv(fdOtherFuyo);
  // Without a birthday this kind of dependant belongs to no class, this year or next.
  EXPECT_EQ(fuyo.FuyoResult(), frOther);
  EXPECT_EQ(fuyo.NextFuyoResult(), frOther);
  // Born in 2004, the child is 15 in 2019 and 16 in 2020, so the class changes between the two
  // questions.
  fuyo.SetBirthDay(*Ymd(2004, 1, 10));
  EXPECT_EQ(fuyo.FuyoResult(), frChild_Local);
  EXPECT_EQ(fuyo.NextFuyoResult(), frCommon);
}

// The age is taken at the owner's death and not in the client's year: born in 1981, the dependant
// is 18 in 1999, but would be 38 and common in 2019.
TEST_F(TFuyoTest, OwnersEarlyDeathMakesAChild) {
  owner.SetRetireDiv(rtDie);
  owner.SetRetireDay(*Ymd(1999, 1, 1));
  TFuyo fuyo(&kanyo, &owner);
  fuyo.SetFuyoDiv(fdAscendant);
  fuyo.SetBirthDay(*Ymd(1981, 1, 1));
  EXPECT_EQ(fuyo.FuyoResult(), frChild);
}

// ---- The controller

class TFuyoDBCtrlTest : public ::testing::Test {
 protected:
  // Two owners with different ids and staff numbers, so that a view which lets in the other one's
  // rows is noticed.
  TFuyoDBCtrlTest() {
    kanyo.SetDBPath(db.DataPath() + u"\\Trn");
    kanyo.SetMakeYear(Int(2019));
    owner.SetId(Int(1));
    owner.SetStaffNo(Int(100));
    other.SetId(Int(2));
    other.SetStaffNo(Int(200));
  }

  // A new dependant of Owner, written; its id.
  Integer Add(TSaGensen& Owner, const String& name, Integer lineNo = 0) {
    // Each call uses a controller of its own. MemId has to be set by hand, as it is the column
    // that ties the row to its owner.
    TFuyoDBCtrl ctrl(&kanyo, &Owner, true);
    TFuyo fuyo(&kanyo, &Owner);
    fuyo.SetMemId(Owner.Id());
    fuyo.SetName(name);
    fuyo.SetLineNo(Int(lineNo));
    ctrl.Write(&fuyo);
    return fuyo.Id().AsInteger();
  }

  std::vector<String> Names(TFuyoDBCtrl& ctrl) {
    std::vector<String> names;
    for (Integer i = 0; i < ctrl.Count(); ++i) names.push_back(ctrl.List(i)->Name());
    return names;
  }

  // The condition is appended straight after the table name, so it must bring its own leading
  // space and the word where.
  Integer Rows(const String& where = u"") {
    return fixtures::SelectInteger(db.Path(), u"select count(*) from FUYO" + where);
  }

  void Exec(const String& sql) { fixtures::ExecSql(db.Path(), sql); }

  fixtures::TTestDatabase db;
  TKanyo kanyo;
  TSaGensen owner{&kanyo};
  TSaGensen other{&kanyo};
};

TEST_F(TFuyoDBCtrlTest, EveryColumnRoundTrips) {
  TFuyoDBCtrl ctrl(&kanyo, &owner, true);
  TFuyo fuyo(&kanyo, &owner);
  fuyo.SetMemId(Int(1));
  fuyo.SetName(u"山田花子");
  fuyo.SetRelation(u"配偶者");
  fuyo.SetKoyomiBirthDay(kmSeireki);
  fuyo.SetBirthDay(*Ymd(1970, 2, 3));
  fuyo.SetDieDay(*Ymd(2019, 8, 9));
  fuyo.SetFuyoDiv(fdDecHaigu);
  fuyo.SetDokyoDiv(ddSameSeikei);
  fuyo.SetHandicapDiv(hcdExTrue);
  fuyo.SetLineNo(Int(4));
  fuyo.SetKojinNo_GUID(u"0123456789ABCDEF0123456789ABCDEF");
  fuyo.SetKojinNo_Reason(u"国外居住");
  fuyo.SetKana(u"ﾔﾏﾀﾞﾊﾅｺ");
  fuyo.SetHikyojyuDiv(hkdFalse);
  // A record never written does not pass this check; after the write the matching check below is
  // true.
  EXPECT_FALSE(fuyo.CvTourokuCheck());
  ctrl.Write(&fuyo);
  // The write turns a new record into an existing one, so writing it again updates the row and
  // does not insert a second.
  EXPECT_EQ(fuyo.WriteMode(), wmUpdate);
  EXPECT_FALSE(fuyo.IsAlt());
  EXPECT_TRUE(fuyo.TourokuCheck());

  // A second controller has to fetch the row, so the values below come from the table.
  TFuyoDBCtrl reader(&kanyo, &owner, true);
  const TFuyo* read = reader.IdFind(fuyo.Id().AsInteger());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->WriteMode(), wmUpdate);
  EXPECT_FALSE(read->IsAlt());
  EXPECT_EQ(read->MemId().AsInteger(), 1);
  EXPECT_EQ(read->Name(), u"山田花子");
  EXPECT_EQ(read->Relation(), u"配偶者");
  EXPECT_EQ(read->KoyomiBirthDay(), kmSeireki);
  EXPECT_EQ(read->BirthDay().Compare(*Ymd(1970, 2, 3)), 0);
  EXPECT_EQ(read->DieDay().Compare(*Ymd(2019, 8, 9)), 0);
  EXPECT_EQ(read->FuyoDiv(), fdDecHaigu);
  EXPECT_EQ(read->DokyoDiv(), ddSameSeikei);
  EXPECT_EQ(read->HandicapDiv(), hcdExTrue);
  EXPECT_EQ(read->KojinNo_GUID(), u"0123456789ABCDEF0123456789ABCDEF");
  EXPECT_EQ(read->KojinNo_Reason(), u"国外居住");
  EXPECT_EQ(read->Kana(), u"ﾔﾏﾀﾞﾊﾅｺ");
  EXPECT_EQ(read->HikyojyuDiv(), hkdFalse);
  EXPECT_EQ(Rows(u" where LINENO = 4"), 1);
}

TEST_F(TFuyoDBCtrlTest, NullColumnsReadTheDefaults) {
  // FUYODIV holds an unknown code and DOKYODIV an empty one; both read as the initial value, just
  // as the NULL columns do, and nothing is raised.
  Exec(u"insert into FUYO (FUYOID, MEMID, FUYODIV, DOKYODIV) values (5, 1, 'x', '')");
  TFuyoDBCtrl ctrl(&kanyo, &owner, true);
  const TFuyo* read = ctrl.IdFind(5);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->KoyomiBirthDay(), kmWareki);
  EXPECT_TRUE(read->BirthDay().IsEmpty());
  EXPECT_TRUE(read->DieDay().IsEmpty());
  EXPECT_EQ(read->FuyoDiv(), fdInit);
  EXPECT_EQ(read->DokyoDiv(), ddInit);
  EXPECT_EQ(read->HandicapDiv(), hcdInit);
  EXPECT_EQ(read->HikyojyuDiv(), hkdInit);
  EXPECT_EQ(read->Name(), u"");
}

TEST_F(TFuyoDBCtrlTest, ViewHoldsTheOwnersRowsInLineOrder) {
  // Lines are added in the order 3, 1, 2, so neither insertion nor id order would give the
  // expected list.
  Add(owner, u"三番", 3);
  Add(other, u"他人", 1);
  Add(owner, u"一番", 1);
  Add(owner, u"二番", 2);
  TWholeFetchCtrl<TFuyoDBCtrl> ctrl(&kanyo, &owner, true);
  EXPECT_EQ(Names(ctrl), (std::vector<String>{u"一番", u"二番", u"三番"}));
  EXPECT_EQ(ctrl.ListedKeys(), ctrl.WholeFetchKeys());
  EXPECT_EQ(ctrl.List(-1), nullptr);
  EXPECT_EQ(ctrl.List(3), nullptr);
  EXPECT_EQ(owner.FuyoCnt(), 3);

  // Without an owner the view holds everybody's rows: three of the owner and one of the other.
  TWholeFetchCtrl<TFuyoDBCtrl> all(&kanyo, nullptr, true);
  EXPECT_EQ(all.Count(), 4);
  EXPECT_EQ(all.ListedKeys(), all.WholeFetchKeys());
}

TEST_F(TFuyoDBCtrlTest, OwnerWithoutStaffNoSeesOnlyItsOwnRows) {
  Add(owner, u"本人の");
  Add(other, u"他人の");
  owner.SetStaffNo(TQvNum());
  TFuyoDBCtrl ctrl(&kanyo, &owner, true);
  EXPECT_EQ(Names(ctrl), (std::vector<String>{u"本人の"}));

  // A slip without an id is not the same as no owner: it sees nothing, where nullptr would open
  // all rows.
  TSaGensen fresh(&kanyo);
  TFuyoDBCtrl freshCtrl(&kanyo, &fresh, true);
  EXPECT_EQ(freshCtrl.Count(), 0);
  EXPECT_FALSE(freshCtrl.ExistMyNumInp());
}

TEST_F(TFuyoDBCtrlTest, NewIdsFollowTheClientsMark) {
  // The next id is one above the larger of the table's highest id and the client's mark. First the
  // row 12 leads to 13, then the mark 50 leads to 51, and the mark follows.
  Exec(u"insert into FUYO (FUYOID, MEMID) values (12, 1)");
  EXPECT_EQ(Add(owner, u"a"), 13);
  kanyo.SetFuyoMaxId(Int(50));
  EXPECT_EQ(Add(owner, u"b"), 51);
  EXPECT_EQ(kanyo.FuyoMaxId().AsInteger(), 51);
}

TEST_F(TFuyoDBCtrlTest, IdsBeyondSixteenBits) {
  // As a signed 16-bit number 40001 would turn into -25535. Finding, updating and deleting each
  // take the id, so all are tried with it.
  kanyo.SetFuyoMaxId(Int(40000));
  const Integer id = Add(owner, u"四万");
  ASSERT_EQ(id, 40001);
  TFuyoDBCtrl ctrl(&kanyo, &owner, true);
  ASSERT_TRUE(ctrl.IsIdExist(id));
  TFuyo* found = ctrl.IdFind(id);
  ASSERT_NE(found, nullptr);
  found->SetName(u"改名");
  ctrl.Write(found);
  EXPECT_EQ(ctrl.IdFind(id)->Name(), u"改名");
  ctrl.Delete(ctrl.IdFind(id));
  EXPECT_EQ(Rows(), 0);
}

TEST_F(TFuyoDBCtrlTest, IdFindOutsideTheViewReadsThatRow) {
  Add(owner, u"本人の");
  const Integer othersId = Add(other, u"他人の");
  TFuyoDBCtrl ctrl(&kanyo, &owner, true);
  // Lists the owner's row first, so the next call has to leave a view that is already open.
  ASSERT_EQ(ctrl.List(0)->Name(), u"本人の");
  const TFuyo* found = ctrl.IdFind(othersId);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Name(), u"他人の");
  EXPECT_EQ(ctrl.IdFind(999), nullptr);
}

TEST_F(TFuyoDBCtrlTest, UpdatesWriteOnlyChangedRowsThatExist) {
  const Integer id = Add(owner, u"元");
  TFuyoDBCtrl ctrl(&kanyo, &owner, true);
  TFuyo kept(&kanyo, &owner);
  // A copy from before the change, still with the old name. Writing it later must not bring that
  // name back.
  kept.Assign(ctrl.IdFind(id));

  // Its own current record, changed and written.
  TFuyo* current = ctrl.List(0);
  current->SetName(u"新");
  ctrl.Write(current);
  EXPECT_EQ(TFuyoDBCtrl(&kanyo, &owner, true).IdFind(id)->Name(), u"新");

  // Unchanged: nothing written, yet wmUpdate and the current record.
  ctrl.Write(&kept);
  EXPECT_EQ(TFuyoDBCtrl(&kanyo, &owner, true).IdFind(id)->Name(), u"新");

  // Gone meanwhile: nothing written, nothing raised.
  kept.SetName(u"遅");
  // The order matters: the setter marks the copy as altered, and only then does its row vanish.
  // The write therefore has something to store and no row to store it in, and must not insert one.
  ctrl.Delete(&kept);
  ctrl.Write(&kept);
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(kept.WriteMode(), wmUpdate);
  EXPECT_FALSE(kept.IsAlt());
}

TEST_F(TFuyoDBCtrlTest, AppendMarksTheClientAndTheOwner) {
  owner.SetNenState(true);
  kanyo.SetIsChangeSaGensen(lcInit);
  // The counter lives outside this fixture, so only its growth by one is compared.
  const Integer counter = FuyoTableCounter().Value();
  Add(owner, u"a");
  EXPECT_FALSE(owner.NenState());
  EXPECT_EQ(kanyo.IsChangeSaGensen(), lcNeedCalc);
  EXPECT_EQ(FuyoTableCounter().Value(), counter + 1);

  // With the dependants entered directly on the slip, a new row must leave that owner's NenState
  // alone.
  other.SetFuyoMeisaiDiv(indDirect);
  other.SetNenState(true);
  Add(other, u"b");
  EXPECT_TRUE(other.NenState());
}

TEST_F(TFuyoDBCtrlTest, RestoreWritesANewRow) {
  const Integer id = Add(owner, u"戻す");
  TFuyoDBCtrl ctrl(&kanyo, &owner, true);
  TFuyo kept(&kanyo, &owner);
  kept.Assign(ctrl.IdFind(id));
  ctrl.Delete(&kept);
  ctrl.Restore(&kept);
  // Unlike the groups of the payment tables, a restored dependant gets a new id, above the one it
  // was deleted with.
  EXPECT_GT(kept.Id().AsInteger(), id);
  EXPECT_EQ(ctrl.Count(), 1);
  EXPECT_EQ(ctrl.List(0)->Name(), u"戻す");
}

TEST_F(TFuyoDBCtrlTest, DeleteAllOfTheOwnerOrOfEverybody) {
  Add(owner, u"a");
  Add(owner, u"b");
  Add(other, u"c");
  TFuyoDBCtrl ctrl(&kanyo, &owner, true);
  // Asked before deleting, so the list is already filled and DeleteAll has to bring it up to date.
  EXPECT_EQ(ctrl.Count(), 2);
  ctrl.DeleteAll(false);
  EXPECT_EQ(ctrl.Count(), 0);
  EXPECT_EQ(Rows(), 1);
  ctrl.DeleteAll(true);
  EXPECT_EQ(Rows(), 0);
}

TEST_F(TFuyoDBCtrlTest, DeleteDeadKeepsTheLivingAndThisYearsDead) {
  Exec(u"insert into FUYO (FUYOID, MEMID) values (1, 1)");
  // The limit is the first day of the client's year: a death on 2019-01-01 keeps the row, one a
  // day earlier removes it. Row 4 belongs to another slip and goes too, so the owner does not
  // limit the deletion.
  Exec(u"insert into FUYO (FUYOID, MEMID, FUYODIEDAY) values (2, 1, '2019-01-01')");
  Exec(u"insert into FUYO (FUYOID, MEMID, FUYODIEDAY) values (3, 1, '2018-12-31')");
  Exec(u"insert into FUYO (FUYOID, MEMID, FUYODIEDAY) values (4, 2, '2010-06-01')");
  kanyo.SetSaGoukeiRendoDiv(lcDone);
  TFuyoDBCtrl ctrl(&kanyo, &owner, true);
  ctrl.ExecNextYear(true);
  EXPECT_EQ(Rows(), 2);
  EXPECT_TRUE(ctrl.IsIdExist(1));
  EXPECT_TRUE(ctrl.IsIdExist(2));
  EXPECT_EQ(kanyo.SaGoukeiRendoDiv(), lcNeedCalc);
}

TEST_F(TFuyoDBCtrlTest, CountsByClassAndSpouseTests) {
  struct Row {
    TFuyoDiv div;
    Integer year;
    TDokyoDiv dokyo;
    THandicapDiv handicap;
  };
  // Year 2019: a common (39), an elderly parent living together (79), a specific (19), a
  // child under 16 (turning 16 next year), a disabled child without birthday, and a spouse
  // of 70.
  const Row rows[] = {
      {fdOtherFuyo, 1980, ddBekkyo, hcdInit},     {fdAscendant, 1940, ddStfOrHaigu, hcdTrue},
      {fdOtherFuyo, 2000, ddInit, hcdExTrue},     {fdOtherFuyo, 2004, ddSameSeikei, hcdInit},
      {fdOtherFuyo, 0, ddStfOrHaigu, hcdExTrue},  {fdDecHaigu, 1949, ddInit, hcdInit},
  };
  for (const Row& r : rows) {
    TFuyoDBCtrl ctrl(&kanyo, &owner, true);
    TFuyo fuyo(&kanyo, &owner);
    fuyo.SetMemId(owner.Id());
    fuyo.SetFuyoDiv(r.div);
    // Year 0 in the table above stands for a dependant without a birthday.
    if (r.year != 0) fuyo.SetBirthDay(*Ymd(r.year, 1, 10));
    fuyo.SetDokyoDiv(r.dokyo);
    fuyo.SetHandicapDiv(r.handicap);
    ctrl.Write(&fuyo);
  }
  TFuyoDBCtrl ctrl(&kanyo, &owner, true);
  // Only the one born in 1980 is common this year; next year the one born in 2004 turns 16 and
  // joins, which also leaves nobody under 16.
  EXPECT_EQ(ctrl.IppanFuyoCnt(), 1);
  EXPECT_EQ(ctrl.NextIppanFuyoCnt(), 2);
  EXPECT_EQ(ctrl.TokuFuyoCnt(), 1);
  EXPECT_EQ(ctrl.OldFuyoCnt(), 1);
  EXPECT_EQ(ctrl.DokyoOldCnt(), 1);
  EXPECT_EQ(ctrl.NextDokyoOldCnt(), 1);
  EXPECT_EQ(ctrl.NenshoCnt(), 0);
  EXPECT_EQ(ctrl.NextUnder16FuyoCnt(), 0);
  EXPECT_EQ(ctrl.HCCnt(), 1);
  EXPECT_EQ(ctrl.NextHCCnt(), 1);
  // Two rows carry hcdExTrue. The one without a birthday counts this year but drops out of next
  // year's figures, and since it is also the one living together, NextDokyoSpHC falls to 0.
  EXPECT_EQ(ctrl.SpHCCnt(), 2);
  EXPECT_EQ(ctrl.NextSpHCCnt(), 1);
  EXPECT_EQ(ctrl.DokyoSpHC(), 1);
  EXPECT_EQ(ctrl.NextDokyoSpHC(), 0);
  EXPECT_TRUE(ctrl.OttoAri());
  // Born in 1949, the spouse is 70 this year and so counts as elderly in both years.
  EXPECT_EQ(ctrl.HaiguDecDiv(), hddOldDec);
  EXPECT_EQ(ctrl.NextHaiguDecDiv(), hddOldDec);
}

TEST_F(TFuyoDBCtrlTest, SpouseWithoutBirthdayAndEmptyLists) {
  TFuyoDBCtrl empty(&kanyo, &owner, true);
  EXPECT_EQ(empty.IppanFuyoCnt() + empty.HCCnt() + empty.SpHCCnt() + empty.NextUnder16FuyoCnt(),
            0);
  EXPECT_FALSE(empty.OttoAri());
  EXPECT_EQ(empty.HaiguDecDiv(), hddNone);
  EXPECT_EQ(empty.NextHaiguDecDiv(), hddNone);

  // Made before the spouse is written and asked afterwards, so the write must refresh what this
  // controller counts.
  TFuyoDBCtrl ctrl(&kanyo, &owner, true);
  TFuyo spouse(&kanyo, &owner);
  spouse.SetMemId(owner.Id());
  spouse.SetFuyoDiv(fdDecHaigu);
  ctrl.Write(&spouse);
  // A missing birthday does not stop this year's deduction, but next year's answer is none.
  EXPECT_EQ(ctrl.HaiguDecDiv(), hddDec);
  EXPECT_EQ(ctrl.NextHaiguDecDiv(), hddNone);
}

TEST_F(TFuyoDBCtrlTest, IndividualNumberQuestions) {
  EXPECT_FALSE(TFuyoDBCtrl::ExistMyNumEmpty(&kanyo));
  TFuyoDBCtrl ctrl(&kanyo, &owner, true);
  // The dependant belongs to the other slip but is written through the owner's controller; MemId
  // decides whose row it is. The static question covers the whole table, so it sees this row.
  TFuyo fuyo(&kanyo, &other);
  fuyo.SetMemId(other.Id());
  fuyo.SetFuyoDiv(fdOtherFuyo);
  ctrl.Write(&fuyo);
  EXPECT_TRUE(TFuyoDBCtrl::ExistMyNumEmpty(&kanyo));
  // A reason counts as an answer just as a number does, so the row no longer has an empty one.
  fuyo.SetKojinNo_Reason(u"未提出");
  ctrl.Write(&fuyo);
  EXPECT_FALSE(TFuyoDBCtrl::ExistMyNumEmpty(&kanyo));

  fuyo.SetKojinNo_GUID(u"{GUID}");
  ctrl.Write(&fuyo);
  // The other employee's reference is not the owner's.
  EXPECT_FALSE(ctrl.ExistMyNumInp());
  EXPECT_TRUE(TFuyoDBCtrl(&kanyo, &other, true).ExistMyNumInp());
  EXPECT_TRUE(TFuyoDBCtrl(&kanyo, nullptr, true).ExistMyNumInp());

  // A non-dependant without either stays out of the question.
  TFuyo notFuyo(&kanyo, &owner);
  notFuyo.SetMemId(owner.Id());
  notFuyo.SetFuyoDiv(fdNotFuyo);
  ctrl.Write(&notFuyo);
  EXPECT_FALSE(TFuyoDBCtrl::ExistMyNumEmpty(&kanyo));
}

TEST_F(TFuyoDBCtrlTest, TableWithoutLineNo) {
  // The table is changed before the controller is made. The line number set below then has no
  // column to go to and must be passed over, while the other late columns are still stored.
  fixtures::MakeFuyoWithoutLineNo(db.Path());
  TFuyoDBCtrl ctrl(&kanyo, &owner, true);
  TFuyo fuyo(&kanyo, &owner);
  fuyo.SetMemId(owner.Id());
  fuyo.SetLineNo(Int(9));
  fuyo.SetKojinNo_GUID(u"GUID");
  fuyo.SetKojinNo_Reason(u"理由");
  fuyo.SetKana(u"ｶﾅ");
  fuyo.SetHikyojyuDiv(hkdTrue);
  ctrl.Write(&fuyo);
  Add(owner, u"二人目");
  const TFuyo* read = ctrl.IdFind(fuyo.Id().AsInteger());
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->KojinNo_GUID(), u"GUID");
  EXPECT_EQ(read->KojinNo_Reason(), u"理由");
  EXPECT_EQ(read->Kana(), u"ｶﾅ");
  EXPECT_EQ(read->HikyojyuDiv(), hkdTrue);
  EXPECT_EQ(ctrl.Count(), 2);
}

TEST_F(TFuyoDBCtrlTest, CreationFailsWithoutTheTable) {
  Exec(u"drop table FUYO");
  // The error comes from the constructor itself and not from the first question put to the list.
  EXPECT_THROW(TFuyoDBCtrl(&kanyo, &owner, true), EDatabaseError);
}

}  // namespace
