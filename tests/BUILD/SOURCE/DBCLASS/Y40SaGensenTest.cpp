/*
 * Exercises a slip in two settings: alone with its client object, and against a test database
 * holding dependants' rows. A setter can touch the slip's own adjustment state and transmission
 * mark, and also the change marks on the client the slip points to, so the setter tests prime
 * both, call the setter and read both back. The client is shared by the slips of a test, so its
 * year and marks carry over from one slip to the next until they are set again. The database tests
 * write dependants under the slip's id through a separate controller and then ask the slip for
 * results based on those rows.
 */
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "BUILD/SOURCE/DBCLASS/Y40Fuyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensenDBCtrl.h"
#include "datamodel/Y4xFBConnect.h"
#include "tests/BUILD/SOURCE/DBCLASS/DbClassTestSupport.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using namespace dbclass_test;

class TSaGensenTest : public ::testing::Test {
 protected:
  // 2019 lies after the years in which a new slip starts with IsOldAutoDiv on. Tests that need the
  // older behaviour set 2004 before they construct the slip, because the starting value is taken
  // from the client's year at that moment.
  TSaGensenTest() { kanyo.SetMakeYear(Int(2019)); }

  // A slip whose year-end adjustment is done and transmitted, with the client's marks clear.
  std::unique_ptr<TSaGensen> Adjusted() {
    auto slip = std::make_unique<TSaGensen>(&kanyo);
    slip->SetNenTransmitDiv(tmdFinTran);
    slip->SetNenState(true);
    // The client's marks come last, so whatever the two slip setters above do to them is
    // overwritten. Calling Adjusted() again also wipes the marks left by an earlier slip.
    kanyo.SetIsChangeSaGensen(lcInit);
    kanyo.SetSaGoukeiRendoDiv(lcDone);
    return slip;
  }

  // Slips keep a pointer to this object and go on reading it after construction, so it must
  // outlive them.
  TKanyo kanyo;
};

TEST_F(TSaGensenTest, DefaultsAfterCreate) {
  TSaGensen slip(&kanyo);
  EXPECT_EQ(slip.WriteMode(), wmAppend);
  EXPECT_FALSE(slip.IsAlt());
  // Both codes start as the "no code" marker, which reads as null but has ROnly set. A null read
  // from a database column has ROnly clear, so the two kinds of null can be told apart.
  for (const TQvNum* code : {&slip.JushoTownCd(), &slip.KyuhoTownCd()}) {
    EXPECT_TRUE(code->IsNull());
    EXPECT_TRUE(code->ROnly());
  }
  EXPECT_EQ(slip.Warning(), String(80, u'0'));
  EXPECT_EQ(slip.Err(), String(20, u'0'));
  EXPECT_EQ(slip.MinasiWarning(), String(20, u'0'));
  EXPECT_TRUE(slip.CalcDiv());
  EXPECT_TRUE(slip.SummaryDiv());
  EXPECT_TRUE(slip.SpHaiguDecDiv());
  EXPECT_FALSE(slip.TeishutuDiv());
  EXPECT_EQ(slip.FuyoMeisaiDiv(), indDetail);
  EXPECT_EQ(slip.HaiguDecDiv(), hddNone);
  EXPECT_EQ(slip.KafuDiv(), kdNone);
  EXPECT_EQ(slip.JuminzeiDiv(), jdSp);
  EXPECT_EQ(slip.eLTaxShinkokuDiv(), elsShinki);
  EXPECT_EQ(slip.PrnGensenDiv(), prdNotPrn);
  EXPECT_FALSE(slip.IsOldAutoDiv());
  EXPECT_TRUE(slip.Id().IsNull());
  EXPECT_TRUE(slip.BirthDay().IsEmpty());

  kanyo.SetMakeYear(Int(2004));
  EXPECT_TRUE(TSaGensen(&kanyo).IsOldAutoDiv());
}

TEST_F(TSaGensenTest, SetterFamilies) {
  // A only marks the slip as altered. B also undoes the adjustment: NenState goes false, the
  // transmission mark returns to tmdIniTran and the client's SaGoukeiRendoDiv asks for
  // recalculation. C instead sets the client's IsChangeSaGensen. D does what B and C do together.
  enum TFamily { A, B, C, D };
  struct Case {
    const char* what;
    std::function<void(TSaGensen&)> set;
    TFamily family;
  };
  // Each value must differ from the slip's default, or the setter would see no change. SummaryDiv
  // starts true, for example, so its row passes false.
  const Case cases[] = {
      {"amount A", [](TSaGensen& s) { s.SetSalaryAmount(Yen(1)); }, A},
      {"count B", [](TSaGensen& s) { s.SetChildhoodCnt(Int(1)); }, B},
      {"code C", [](TSaGensen& s) { s.SetBukaCd(Int(1)); }, C},
      {"count D", [](TSaGensen& s) { s.SetCommonFuyoCnt(Int(1)); }, D},
      {"text A", [](TSaGensen& s) { s.SetZip(u"100-0001"); }, A},
      {"text C", [](TSaGensen& s) { s.SetAddress1(u"東京都"); }, C},
      {"date B", [](TSaGensen& s) { s.SetHouseDate(*Ymd(2010, 1, 1)); }, B},
      {"date C", [](TSaGensen& s) { s.SetJoinDay(*Ymd(2010, 1, 1)); }, C},
      {"date D", [](TSaGensen& s) { s.SetBirthDay(*Ymd(1980, 1, 1)); }, D},
      {"flag A", [](TSaGensen& s) { s.SetSummaryDiv(false); }, A},
      {"flag B", [](TSaGensen& s) { s.SetSpHaiguDecDiv(false); }, B},
      {"flag C", [](TSaGensen& s) { s.SetTeishutuDiv(true); }, C},
      {"flag D", [](TSaGensen& s) { s.SetCalcDiv(false); }, D},
      {"code A", [](TSaGensen& s) { s.SetBioDiv(bdPrnAO); }, A},
      {"code B", [](TSaGensen& s) { s.SetSex(scFemale); }, B},
      {"code D", [](TSaGensen& s) { s.SetTaxTableDiv(tdOtsu); }, D},
      {"Id", [](TSaGensen& s) { s.SetId(Int(3)); }, A},
      {"RetireDiv", [](TSaGensen& s) { s.SetRetireDiv(rtNormal); }, D},
      {"KojinNo_GUID", [](TSaGensen& s) { s.SetKojinNo_GUID(u"{GUID}"); }, C},
      {"KojinNo_Reason", [](TSaGensen& s) { s.SetKojinNo_Reason(u"理由"); }, A},
  };
  for (const Case& c : cases) {
    auto slip = Adjusted();
    c.set(*slip);
    // "count D" makes both flags true, so NenState is false and both client marks are lcNeedCalc.
    // "text A" makes both false, so only IsAlt moves.
    const bool resets = c.family == B || c.family == D;
    const bool marks = c.family == C || c.family == D;
    EXPECT_TRUE(slip->IsAlt()) << c.what;
    EXPECT_EQ(slip->NenState(), !resets) << c.what;
    EXPECT_EQ(slip->NenTransmitDiv(), resets ? tmdIniTran : tmdFinTran) << c.what;
    EXPECT_EQ(kanyo.SaGoukeiRendoDiv(), resets ? lcNeedCalc : lcDone) << c.what;
    EXPECT_EQ(kanyo.IsChangeSaGensen(), marks ? lcNeedCalc : lcInit) << c.what;

    // The same value again: nothing moves.
    auto again = Adjusted();
    c.set(*again);
    // The first call stored the value and may have moved these two, so they are put back by hand.
    // Otherwise the effect of the second call could not be told from that of the first.
    again->SetNenState(true);
    kanyo.SetIsChangeSaGensen(lcInit);
    c.set(*again);
    EXPECT_TRUE(again->NenState()) << c.what;
    EXPECT_EQ(kanyo.IsChangeSaGensen(), lcInit) << c.what;
  }
}

TEST_F(TSaGensenTest, NenStateResetComparesValuesWithNullAsZero) {
  auto slip = Adjusted();
  // Going from null to 0 counts as a change for IsAlt and the client's mark, but not for the
  // adjustment, which compares null as zero. Only the later steps, 0 to 1 and 1 to 2, undo it.
  slip->SetCommonFuyoCnt(Int(0));
  EXPECT_TRUE(slip->IsAlt());
  EXPECT_TRUE(slip->NenState());
  EXPECT_EQ(slip->NenTransmitDiv(), tmdFinTran);
  EXPECT_EQ(kanyo.IsChangeSaGensen(), lcNeedCalc);

  slip->SetCommonFuyoCnt(Int(1));
  EXPECT_FALSE(slip->NenState());
  slip->SetNenTransmitDiv(tmdFinTran);
  slip->SetNenState(true);
  slip->SetCommonFuyoCnt(Int(2));
  EXPECT_FALSE(slip->NenState());
  EXPECT_EQ(slip->NenTransmitDiv(), tmdIniTran);
}

TEST_F(TSaGensenTest, NenStateExceptions) {
  struct Case {
    const char* what;
    std::function<void(TSaGensen&)> set;
    bool marksClient;
  };
  // Here 0 over null does undo the adjustment, unlike the dependant count in the previous test.
  // These fields need null and zero kept apart, and the last one leaves the client's mark alone.
  const Case cases[] = {
      {"InpDecSocialIns1", [](TSaGensen& s) { s.SetInpDecSocialIns1(Yen(0)); }, true},
      {"InpHaiguShotoku", [](TSaGensen& s) { s.SetInpHaiguShotoku(Yen(0)); }, true},
      {"InpNewIppanIns", [](TSaGensen& s) { s.SetInpNewIppanIns(Yen(0)); }, true},
      {"InpOldPrivateIns", [](TSaGensen& s) { s.SetInpOldPrivateIns(Yen(0)); }, true},
      {"InpOtherSocialIns", [](TSaGensen& s) { s.SetInpOtherSocialIns(Yen(0)); }, false},
  };
  for (const Case& c : cases) {
    auto slip = Adjusted();
    c.set(*slip);
    EXPECT_FALSE(slip->NenState()) << c.what;
    EXPECT_EQ(kanyo.IsChangeSaGensen(), c.marksClient ? lcNeedCalc : lcInit) << c.what;
  }
}

TEST_F(TSaGensenTest, NamesResetNenStateEvenWhenRefused) {
  auto slip = Adjusted();
  // The adjustment is undone before the width is checked, while the value and the client's mark
  // move only after the check passes. A refused name therefore leaves Kanji empty and the client
  // unmarked, but NenState already false.
  EXPECT_THROW(slip->SetKanji(String(30, u'山') + u"a"), ESizeError);
  EXPECT_FALSE(slip->NenState());
  EXPECT_EQ(slip->Kanji(), u"");
  EXPECT_EQ(kanyo.IsChangeSaGensen(), lcInit);
  slip->SetKanji(String(30, u'山'));
  EXPECT_EQ(slip->Kanji(), String(30, u'山'));
  EXPECT_EQ(kanyo.IsChangeSaGensen(), lcNeedCalc);
  EXPECT_THROW(slip->SetKana(String(31, u'ｱ')), ESizeError);
}

TEST_F(TSaGensenTest, TextWidths) {
  using Setter = void (TSaGensen::*)(const String&);
  struct Case {
    Setter set;
    Integer bytes;
  };
  const Case cases[] = {
      {&TSaGensen::SetExecutive, 20},    {&TSaGensen::SetZip, 8},
      {&TSaGensen::SetAddress2, 40},     {&TSaGensen::SetKind, 14},
      {&TSaGensen::SetZenshokuName, 64}, {&TSaGensen::SetWarning, 80},
      {&TSaGensen::SetJyuTel1, 6},       {&TSaGensen::SetGgsTel3, 4},
      {&TSaGensen::SetGgsTownName, 20},  {&TSaGensen::SetFutsuchoshuReason, 20},
      {&TSaGensen::SetKojinNo_GUID, 32}, {&TSaGensen::SetKojinNo_Reason, 40},
  };
  for (const Case& c : cases) {
    TSaGensen slip(&kanyo);
    // Both sides of the limit are tried: SetZip, for example, takes 8 digits and throws on 9.
    EXPECT_NO_THROW((slip.*c.set)(String(static_cast<std::size_t>(c.bytes), u'1'))) << c.bytes;
    EXPECT_THROW((slip.*c.set)(String(static_cast<std::size_t>(c.bytes) + 1, u'1')), ESizeError)
        << c.bytes;
  }
}

TEST_F(TSaGensenTest, SummaryWidthByYearWithoutLineBreaks) {
  // 502 characters including the line break. Under 2016 they come back unchanged, break and all,
  // while under 2015 the same text is too wide.
  const String text = String(250, u'1') + u"\r\n" + String(250, u'2');
  kanyo.SetMakeYear(Int(2016));
  TSaGensen slip(&kanyo);
  slip.SetSummary(text);
  EXPECT_EQ(slip.Summary(), text);
  EXPECT_EQ(kanyo.IsChangeSaGensen(), lcNeedCalc);
  EXPECT_THROW(slip.SetSummary(String(547, u'1')), ESizeError);
  kanyo.SetMakeYear(Int(2015));
  EXPECT_THROW(TSaGensen(&kanyo).SetSummary(text), ESizeError);
  EXPECT_NO_THROW(TSaGensen(&kanyo).SetSummary(String(213, u'山') + u"\r\n"));
}

TEST_F(TSaGensenTest, MunicipalityCodesKeepTheMarker) {
  TSaGensen slip(&kanyo);
  TQvNum none;
  // The setter writes the marker back into the caller's variable when given null, which is why the
  // codes in these tests are named variables and not temporaries. The slip already held the
  // marker, so nothing counts as altered.
  slip.SetKyuhoTownCd(none);
  EXPECT_EQ(none.AsInteger(), NoTownCd);
  EXPECT_FALSE(slip.IsAlt());
  EXPECT_TRUE(slip.KyuhoTownCd().IsNull());

  kanyo.SetSoukatsuRendoDiv(lcDone);
  kanyo.SetIsChangeSaGensen(lcInit);
  TQvNum code = Int(13101);
  // This code alters the slip but neither client mark. It is tested before KyuhoTownCd, which
  // moves both and would hide the difference.
  slip.SetJushoTownCd(code);
  EXPECT_TRUE(slip.IsAlt());
  EXPECT_EQ(slip.JushoTownCd().AsInteger(), 13101);
  EXPECT_EQ(kanyo.SoukatsuRendoDiv(), lcDone);
  EXPECT_EQ(kanyo.IsChangeSaGensen(), lcInit);

  slip.SetKyuhoTownCd(code);
  EXPECT_EQ(slip.KyuhoTownCd().AsInteger(), 13101);
  EXPECT_EQ(kanyo.SoukatsuRendoDiv(), lcNeedCalc);
  EXPECT_EQ(kanyo.IsChangeSaGensen(), lcNeedCalc);

  // Back to no code: the marker again, read as null.
  TQvNum cleared;
  slip.SetKyuhoTownCd(cleared);
  EXPECT_TRUE(slip.KyuhoTownCd().IsNull());
  TSaGensen copy(&kanyo);
  copy.Assign(&slip);
  EXPECT_TRUE(copy.KyuhoTownCd().IsNull());
  EXPECT_TRUE(copy.KyuhoTownCd().ROnly());
  EXPECT_EQ(copy.JushoTownCd().AsInteger(), 13101);
}

TEST_F(TSaGensenTest, JuminzeiDivAndOverAmountMoveTheClientsMarks) {
  TSaGensen slip(&kanyo);
  kanyo.SetSoukatsuRendoDiv(lcDone);
  slip.SetJuminzeiDiv(jdNormal);
  EXPECT_EQ(kanyo.SoukatsuRendoDiv(), lcNeedCalc);
  EXPECT_EQ(kanyo.IsChangeSaGensen(), lcNeedCalc);

  kanyo.SetUchiwakeRendoDiv(lcNeedCalc);
  // Null compares as zero here, so 0 changes nothing. The step to 5 puts the mark back to lcInit,
  // not to lcNeedCalc.
  slip.SetOverAmount(Yen(0));
  EXPECT_EQ(kanyo.UchiwakeRendoDiv(), lcNeedCalc);
  slip.SetOverAmount(Yen(5));
  EXPECT_EQ(kanyo.UchiwakeRendoDiv(), lcInit);
}

TEST_F(TSaGensenTest, IsOldAutoDivFromTheYear2005) {
  kanyo.SetMakeYear(Int(2004));
  auto slip = Adjusted();
  ASSERT_TRUE(slip->IsOldAutoDiv());
  slip->SetIsOldAutoDiv(true);
  EXPECT_TRUE(slip->NenState());
  slip->SetIsOldAutoDiv(false);
  EXPECT_FALSE(slip->NenState());

  auto stored = Adjusted();
  kanyo.SetMakeYear(Int(2005));
  EXPECT_FALSE(stored->IsOldAutoDiv());
  // The setter compares with what the getter reports, false from 2005 on, so passing true counts
  // as a change and undoes the adjustment. What it stores is still false, as going back to 2004
  // shows.
  stored->SetIsOldAutoDiv(true);
  EXPECT_FALSE(stored->NenState());
  kanyo.SetMakeYear(Int(2004));
  EXPECT_FALSE(stored->IsOldAutoDiv());
}

TEST_F(TSaGensenTest, BettoRendoDiv) {
  auto slip = Adjusted();
  // This setter clears NenState but leaves the transmission mark and the client's total mark
  // alone, so it fits none of the four families. The getter weighs the client's settings first:
  // the stored brdNextRendo shows only once NenDspDiv is on and RendoNow is rdQv2.
  slip->SetBettoRendoDiv(brdNextRendo);
  EXPECT_FALSE(slip->NenState());
  EXPECT_EQ(slip->NenTransmitDiv(), tmdFinTran);
  EXPECT_EQ(kanyo.SaGoukeiRendoDiv(), lcDone);
  EXPECT_EQ(slip->BettoRendoDiv(), brdTouBetto);
  kanyo.SetNenDspDiv(true);
  EXPECT_EQ(slip->BettoRendoDiv(), brdTouRendo);
  kanyo.SetRendoNow(rdQv2);
  EXPECT_EQ(slip->BettoRendoDiv(), brdNextRendo);
}

TEST_F(TSaGensenTest, ComputedFromTheClient) {
  kanyo.SetAddress1(u"東京都千代田区");
  kanyo.SetKanji(u"株式会社見本");
  kanyo.SetTel3(u"1234");
  TSaGensen slip(&kanyo);
  EXPECT_EQ(slip.PayerAddress1(), u"東京都千代田区");
  EXPECT_EQ(slip.PayerName(), u"株式会社見本");
  EXPECT_EQ(slip.PayerTel3(), u"1234");

  // Until the slip is given its own value it follows the client's flag, even when that changes
  // later. Its own true then wins over the client's false.
  EXPECT_TRUE(slip.GetKyuho_TeishutuDiv());
  kanyo.SetKyuho_AllTeishutuDiv(false);
  EXPECT_FALSE(slip.GetKyuho_TeishutuDiv());
  slip.SetKyuho_TeishutuDiv(true);
  EXPECT_TRUE(slip.GetKyuho_TeishutuDiv());
}

TEST_F(TSaGensenTest, RegistrationAndJukyuNo) {
  TSaGensen slip(&kanyo);
  EXPECT_THROW(slip.JukyuNo(), EDataInvalid);
  slip.SetId(Int(1));
  slip.SetBukaCd(Int(5));
  EXPECT_FALSE(slip.TourokuCheck());
  slip.SetStaffNo(Int(123));
  EXPECT_TRUE(slip.TourokuCheck());
  // The department code is padded to three digits and the staff number to six: 5 and 123 give 005
  // and 000123. A town code is appended after a slash, padded to five, so 1100 becomes 01100.
  EXPECT_EQ(slip.JukyuNo(), u"005000123");
  TQvNum code = Int(1100);
  slip.SetKyuhoTownCd(code);
  EXPECT_EQ(slip.JukyuNo(), u"005000123/01100");
}

TEST_F(TSaGensenTest, DecMutualUchi) {
  TSaGensen slip(&kanyo);
  // With both amounts null the sum is null, not zero. With one null, the other stands alone: 50,
  // then 50 + 100 = 150, then 100.
  EXPECT_TRUE(slip.DecMutualUchi().IsNull());
  slip.SetInpSocialMutual(Yen(50));
  EXPECT_EQ(slip.DecMutualUchi().AsCurrency(), Currency::FromInteger(50));
  slip.SetDecMutual(Yen(100));
  EXPECT_EQ(slip.DecMutualUchi().AsCurrency(), Currency::FromInteger(150));
  slip.SetInpSocialMutual(TQvNum());
  EXPECT_EQ(slip.DecMutualUchi().AsCurrency(), Currency::FromInteger(100));
}

TEST_F(TSaGensenTest, IsOldUpToTheTotalLimitAfterAdjustment) {
  kanyo.SetMakeYear(Int(2004));
  TSaGensen slip(&kanyo);
  EXPECT_FALSE(slip.IsOld());
  slip.SetBirthDay(*Ymd(1930, 1, 1));
  EXPECT_TRUE(slip.IsOld());
  slip.SetNenState(true);
  slip.SetTotalAmount(Yen(12315790));
  EXPECT_TRUE(slip.IsOld());
  slip.SetNenState(true);
  slip.SetTotalAmount(Yen(12315791));
  // One yen over 12,315,790 turns the result false although the birthday still qualifies. NenState
  // is set once more after the amount, so the check runs on an adjusted slip whatever the amount
  // setter did.
  slip.SetNenState(true);
  EXPECT_FALSE(slip.IsOld());
  slip.SetBirthDay(*Ymd(1950, 1, 1));
  EXPECT_FALSE(slip.IsOld());
}

TEST_F(TSaGensenTest, AgeAndNextIsOldJudgeTheDayOfDeath) {
  kanyo.SetMakeYear(Int(2004));
  TSaGensen slip(&kanyo);
  slip.SetBirthDay(*Ymd(1939, 6, 1));
  EXPECT_EQ(slip.Age(), 65);
  slip.SetRetireDiv(rtDie);
  slip.SetRetireDay(*Ymd(2003, 1, 1));
  // Age is taken at the day of death instead of within the client's year: on 1 January 2003 the
  // June birthday has not come yet, so 2003 - 1939 - 1 = 63.
  EXPECT_EQ(slip.Age(), 63);
  EXPECT_FALSE(slip.NextIsOld());
  // No longer retired by death: no earlier day of death stays behind.
  slip.SetRetireDiv(rtNormal);
  EXPECT_TRUE(slip.NextIsOld());
  slip.SetIsOldAutoDiv(false);
  EXPECT_FALSE(slip.NextIsOld());
}

TEST_F(TSaGensenTest, NoBirthdayIsNeverElderlyNextYear) {
  kanyo.SetMakeYear(Int(2004));
  TSaGensen slip(&kanyo);
  ASSERT_TRUE(slip.IsOldAutoDiv());
  EXPECT_FALSE(slip.NextIsOld());
  // A birthday given and taken away again.
  slip.SetBirthDay(*Ymd(1930, 1, 1));
  EXPECT_TRUE(slip.NextIsOld());
  slip.SetBirthDay(TssDate());
  EXPECT_FALSE(slip.NextIsOld());
}

// ---- With the dependants

class TSaGensenFuyoTest : public ::testing::Test {
 protected:
  TSaGensenFuyoTest() {
    kanyo.SetDBPath(db.DataPath() + u"\\Trn");
    kanyo.SetMakeYear(Int(2019));
    // The id links the slip to its dependants, since AddFuyo stores it in each row as MemId.
    slip.SetId(Int(1));
    slip.SetBukaCd(Int(1));
    slip.SetStaffNo(Int(1));
  }

  void AddFuyo(TSaGensen& owner, TFuyoDiv div, Integer birthYear, THandicapDiv handicap = hcdInit,
               THikyojyuDiv hikyojyu = hkdInit, bool dead = false) {
    TFuyoDBCtrl ctrl(&kanyo, &owner, true);
    TFuyo fuyo(&kanyo, &owner);
    fuyo.SetMemId(owner.Id());
    fuyo.SetFuyoDiv(div);
    // A birthYear of 0 leaves the birthday empty, which gives a row whose age cannot be worked
    // out.
    if (birthYear != 0) fuyo.SetBirthDay(*Ymd(birthYear, 1, 10));
    if (dead) fuyo.SetDieDay(*Ymd(2019, 5, 1));
    fuyo.SetHandicapDiv(handicap);
    fuyo.SetHikyojyuDiv(hikyojyu);
    ctrl.Write(&fuyo);
  }

  // Null becomes -1, so a count that was never written cannot pass for a count of zero.
  static Integer Value(const TQvNum& num) { return num.IsNull() ? -1 : num.AsInteger(); }

  // Declaration order matters: members are destroyed in reverse, so the slip goes first, then the
  // client it points to, and the database last.
  fixtures::TTestDatabase db;
  TKanyo kanyo;
  TSaGensen slip{&kanyo};
};

TEST_F(TSaGensenFuyoTest, NoDependants) {
  EXPECT_EQ(slip.FuyoCnt(), 0);
  EXPECT_EQ(slip.FuyoList(0), nullptr);
  EXPECT_FALSE(slip.HusbandDiv());
}

TEST_F(TSaGensenFuyoTest, CntFuyoCountsTheRows) {
  AddFuyo(slip, fdOtherFuyo, 1980, hcdTrue);
  AddFuyo(slip, fdOtherFuyo, 2000, hcdExTrue, hkdTrue);
  AddFuyo(slip, fdAscendant, 1940);
  AddFuyo(slip, fdOtherFuyo, 2010, hcdInit, hkdTrue);
  // This row has no birthday and adds to no count: two rows carry hcdTrue, yet HcCnt comes out as
  // 1.
  AddFuyo(slip, fdOtherFuyo, 0, hcdTrue);
  AddFuyo(slip, fdDecHaigu, 1960);
  // A leftover value shows that counting overwrites and does not add: the result is 2, from the
  // rows born in 2000 and 2010.
  slip.SetHikyojyuFuyoCnt(Int(9));

  slip.CntFuyo(false);
  EXPECT_EQ(Value(slip.CommonFuyoCnt()), 1);
  EXPECT_EQ(Value(slip.TokuFuyoCnt()), 1);
  EXPECT_EQ(Value(slip.ChildhoodCnt()), 0);
  EXPECT_EQ(Value(slip.OldCnt()), 1);
  EXPECT_EQ(Value(slip.OldInmateCnt()), 0);
  EXPECT_EQ(Value(slip.Under16FuyoCnt()), 1);
  EXPECT_EQ(Value(slip.HcCnt()), 1);
  EXPECT_EQ(Value(slip.SpHcCnt()), 1);
  EXPECT_EQ(Value(slip.SpHcInmateCnt()), 0);
  EXPECT_EQ(Value(slip.HikyojyuFuyoCnt()), 2);
  EXPECT_EQ(slip.HaiguDecDiv(), hddDec);
  EXPECT_EQ(slip.NextCommonFuyoCnt(), 1);
  EXPECT_EQ(slip.NextHcCnt(), 1);
  EXPECT_EQ(slip.NextHaiguDecDiv(), hddDec);

  // On the second table the counts go to the resident-tax fields.
  slip.SetTaxTableDiv(tdOtsu);
  slip.CntFuyo(false);
  EXPECT_EQ(Value(slip.JuCommonFuyoCnt()), 1);
  EXPECT_EQ(Value(slip.JuTokuFuyoCnt()), 1);
  EXPECT_EQ(Value(slip.JuChildhoodCnt()), 0);
  EXPECT_EQ(Value(slip.JuOldCnt()), 1);
  EXPECT_EQ(Value(slip.OldInmateCnt()), 0);
  // The counts from the first run are cleared to null, so the same dependants do not stand in both
  // sets of fields.
  EXPECT_TRUE(slip.CommonFuyoCnt().IsNull());
  EXPECT_TRUE(slip.OldCnt().IsNull());

  // Entered directly: no rows are read.
  TSaGensen direct(&kanyo);
  // The copy has the same id, so its rows do exist in the database. The zero from FuyoCnt
  // therefore comes from indDirect, not from a lack of rows.
  direct.Assign(&slip);
  direct.SetFuyoMeisaiDiv(indDirect);
  direct.SetTaxTableDiv(tdKo);
  direct.SetChildhoodCnt(Int(4));
  direct.CntFuyo(false);
  EXPECT_EQ(Value(direct.ChildhoodCnt()), 0);
  EXPECT_EQ(direct.FuyoCnt(), 0);
  EXPECT_EQ(direct.FuyoList(0), nullptr);
  EXPECT_TRUE(direct.OldCnt().IsNull());
}

TEST_F(TSaGensenFuyoTest, AssignFreesTheDependantsController) {
  AddFuyo(slip, fdOtherFuyo, 1980);
  AddFuyo(slip, fdOtherFuyo, 1981);
  ASSERT_EQ(slip.FuyoCnt(), 2);
  TSaGensen other(&kanyo);
  other.SetId(Int(2));
  slip.Assign(&slip);
  EXPECT_EQ(slip.FuyoCnt(), 2);
  // The rows read for id 1 must not survive under id 2. The earlier FuyoCnt call matters, as it
  // makes the slip read its dependants before the assignment, and assigning the slip to itself
  // must keep them.
  slip.Assign(&other);
  EXPECT_EQ(slip.FuyoCnt(), 0);
}

TEST_F(TSaGensenFuyoTest, HusbandDiv) {
  slip.SetSex(scFemale);
  slip.SetHaiguDecDiv(hddDec);
  EXPECT_TRUE(slip.HusbandDiv());
  AddFuyo(slip, fdOtherFuyo, 1980);
  // A spouse row with a day of death turns the result false, although with no rows at all the
  // deduction code and sex alone gave true.
  AddFuyo(slip, fdDecHaigu, 1970, hcdInit, hkdInit, true);
  EXPECT_FALSE(slip.HusbandDiv());
  slip.SetHaiguDecDiv(hddNone);
  EXPECT_FALSE(slip.HusbandDiv());
}

TEST_F(TSaGensenFuyoTest, NullTownCodesReadAsTheirOwnNulls) {
  {
    // The row is inserted with plain SQL to leave the town code columns null, since a slip would
    // hold the marker instead. The inner block destroys this module before the controller starts
    // reading.
    ZOZConnectDataModule module;
    module.SetDatabaseFullPath(db.Path());
    module.CreateTmpQuery()->ExecSQL(
        u"insert into SAGENSEN (ID, SA_BUKACD, STAFFNO) values (7, 1, 7)");
  }
  TSaGensenDBCtrl ctrl(&kanyo, true);
  const TSaGensen* read = ctrl.IdFind(7);
  ASSERT_NE(read, nullptr);
  TSaGensen slip7(&kanyo);
  // The found record is const, so it is copied into a slip of its own before any setter is called.
  // The copy does not count as altered.
  slip7.Assign(read);
  EXPECT_TRUE(slip7.KyuhoTownCd().IsNull());
  EXPECT_FALSE(slip7.KyuhoTownCd().ROnly());
  EXPECT_FALSE(slip7.JushoTownCd().ROnly());
  EXPECT_FALSE(slip7.IsAlt());
  TQvNum code = Int(1100);
  slip7.SetJushoTownCd(code);
  EXPECT_TRUE(slip7.IsAlt());

  // Kept under its own id by the controller, as a new row.
  EXPECT_EQ(slip7.WriteMode(), wmUpdate);
  slip7.SetIsChgWMode(false);
  EXPECT_EQ(slip7.WriteMode(), wmUpdate);
  slip7.SetIsChgWMode(true);
  EXPECT_EQ(slip7.WriteMode(), wmAppend);
}

}  // namespace
