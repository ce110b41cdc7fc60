// The client record: its new-record values, the setter families with their byte limits and
// the marks they move, Assign, and the two moves into the next year.

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"
#include "tests/BUILD/SOURCE/DBCLASS/DbClassTestSupport.h"

namespace {

using namespace dbclass_test;

// Some codes do not start at false or an init value. Later tests depend on this: setting
// JuminzeiDiv to jdSp or Kyuho_AllTeishutuDiv to true on a new record is no change, so it moves no
// mark.
TEST(TKanyoTest, NewRecordValues) {
  TKanyo k;
  EXPECT_EQ(k.WriteMode(), wmAppend);
  EXPECT_FALSE(k.IsAlt());
  EXPECT_FALSE(k.NeedUpDateChosho());
  EXPECT_TRUE(k.Cd().IsNull());
  EXPECT_TRUE(k.LastDate().IsEmpty());
  EXPECT_EQ(k.RendoNow(), rdAlone);
  EXPECT_EQ(k.BioDiv(), bdNotPrn);
  EXPECT_EQ(k.BastDiv(), bsdOk);
  EXPECT_EQ(k.JuminzeiDiv(), jdSp);
  EXPECT_EQ(k.NenInpDiv(), nidBo);
  EXPECT_EQ(k.TokuchoTuuchi_GetWay(), ttgShomem);
  EXPECT_TRUE(k.ZenshokuDiv());
  EXPECT_TRUE(k.Kyuho_AllTeishutuDiv());
  EXPECT_TRUE(k.ClientShinkokuDiv());
  EXPECT_FALSE(k.MisaiDspDiv());
  EXPECT_FALSE(k.IsAllMediaETax());
  EXPECT_EQ(k.ProcMode(), pmdInit);
  EXPECT_EQ(k.GoukeiMakeDiv(), gmdInit);
  EXPECT_EQ(k.ProcModeItems().ProcessDiv, rpdInit);
}

TEST(TKanyoTest, CodeRangesAreChecked) {
  TKanyo k;
  EXPECT_THROW(k.SetCd(Int(1000)), EOutOfRange);
  EXPECT_THROW(k.SetGyouShumokuCD(Int(10000)), EOutOfRange);
  EXPECT_THROW(k.SetTodouhuCD(Int(100)), EOutOfRange);
  EXPECT_THROW(k.SetTodouhuCD(Int(-1)), EOutOfRange);
  // The limits themselves are accepted; the first value above them, 1000 or 100, is refused.
  k.SetCd(Int(999));
  k.SetTodouhuCD(Int(99));
  EXPECT_EQ(k.Cd().AsInteger(), 999);
  EXPECT_EQ(k.TodouhuCD().AsInteger(), 99);
}

// The families build on each other: Plain moves only IsAlt, ETax also sets the e-filing mark to
// etsNeedCalc, and Report does both and asks for new reports through NeedUpDateChosho.
enum class TTextRule { Plain, ETax, Report };

// One row drives the same checks for one text column through member pointers. Bytes is the width
// in code page 932, not a number of characters.
struct TTextCase {
  const char* Name;
  void (TKanyo::*Set)(const String&);
  const String& (TKanyo::*Get)() const;
  Integer Bytes;
  TTextRule Rule;
};

const std::vector<TTextCase>& TextCases() {
  using R = TTextRule;
  // The family does not follow from the name: Address1 is Report, Daihyo_Address1 is ETax and
  // Payer_Address1 is Plain. A setter that changes its family needs its row changed here too.
  static const std::vector<TTextCase> cases = {
      {"DataVer", &TKanyo::SetDataVer, &TKanyo::DataVer, 7, R::Plain},
      {"Zip", &TKanyo::SetZip, &TKanyo::Zip, 8, R::Plain},
      {"AddressKana", &TKanyo::SetAddressKana, &TKanyo::AddressKana, 40, R::Plain},
      {"Address1", &TKanyo::SetAddress1, &TKanyo::Address1, 40, R::Report},
      {"Address2", &TKanyo::SetAddress2, &TKanyo::Address2, 40, R::Report},
      {"Kana", &TKanyo::SetKana, &TKanyo::Kana, 64, R::ETax},
      {"Kanji", &TKanyo::SetKanji, &TKanyo::Kanji, 64, R::Report},
      {"DaihyoKana", &TKanyo::SetDaihyoKana, &TKanyo::DaihyoKana, 24, R::ETax},
      {"DaihyoKanji", &TKanyo::SetDaihyoKanji, &TKanyo::DaihyoKanji, 24, R::ETax},
      {"DaihyoYakushoku", &TKanyo::SetDaihyoYakushoku, &TKanyo::DaihyoYakushoku, 20, R::Plain},
      {"ZeimushoName", &TKanyo::SetZeimushoName, &TKanyo::ZeimushoName, 20, R::ETax},
      {"ZeimushoNo", &TKanyo::SetZeimushoNo, &TKanyo::ZeimushoNo, 5, R::ETax},
      {"SeiriNo", &TKanyo::SetSeiriNo, &TKanyo::SeiriNo, 16, R::ETax},
      {"GyouShumoku1", &TKanyo::SetGyouShumoku1, &TKanyo::GyouShumoku1, 30, R::ETax},
      {"GyouShumoku2", &TKanyo::SetGyouShumoku2, &TKanyo::GyouShumoku2, 30, R::ETax},
      {"Tel1", &TKanyo::SetTel1, &TKanyo::Tel1, 6, R::Report},
      {"Tel2", &TKanyo::SetTel2, &TKanyo::Tel2, 4, R::Report},
      {"Tel3", &TKanyo::SetTel3, &TKanyo::Tel3, 4, R::Report},
      {"KeiriSekinin", &TKanyo::SetKeiriSekinin, &TKanyo::KeiriSekinin, 24, R::Plain},
      {"OutouKakari", &TKanyo::SetOutouKakari, &TKanyo::OutouKakari, 20, R::Plain},
      {"OutouSha", &TKanyo::SetOutouSha, &TKanyo::OutouSha, 20, R::ETax},
      {"OutouTel1", &TKanyo::SetOutouTel1, &TKanyo::OutouTel1, 6, R::Plain},
      {"OutouTel2", &TKanyo::SetOutouTel2, &TKanyo::OutouTel2, 4, R::Plain},
      {"OutouTel3", &TKanyo::SetOutouTel3, &TKanyo::OutouTel3, 4, R::Plain},
      {"Naisen", &TKanyo::SetNaisen, &TKanyo::Naisen, 6, R::Plain},
      {"TantoName", &TKanyo::SetTantoName, &TKanyo::TantoName, 16, R::Plain},
      {"PayWay", &TKanyo::SetPayWay, &TKanyo::PayWay, 14, R::Plain},
      {"PayDay", &TKanyo::SetPayDay, &TKanyo::PayDay, 14, R::Plain},
      {"BankName", &TKanyo::SetBankName, &TKanyo::BankName, 20, R::Plain},
      {"BankBranch", &TKanyo::SetBankBranch, &TKanyo::BankBranch, 20, R::Plain},
      {"BankAddress1", &TKanyo::SetBankAddress1, &TKanyo::BankAddress1, 40, R::Plain},
      {"BankAddress2", &TKanyo::SetBankAddress2, &TKanyo::BankAddress2, 40, R::Plain},
      {"NoufuZeimushoNo", &TKanyo::SetNoufuZeimushoNo, &TKanyo::NoufuZeimushoNo, 8, R::Plain},
      {"Y41DataVer", &TKanyo::SetY41DataVer, &TKanyo::Y41DataVer, 7, R::Plain},
      {"SeiriNo1", &TKanyo::SetSeiriNo1, &TKanyo::SeiriNo1, 10, R::Plain},
      {"SeiriNo2", &TKanyo::SetSeiriNo2, &TKanyo::SeiriNo2, 13, R::Plain},
      {"Nozeisha_ID", &TKanyo::SetNozeisha_ID, &TKanyo::Nozeisha_ID, 16, R::ETax},
      {"Daihyo_Zip", &TKanyo::SetDaihyo_Zip, &TKanyo::Daihyo_Zip, 8, R::Plain},
      {"Daihyo_Address1", &TKanyo::SetDaihyo_Address1, &TKanyo::Daihyo_Address1, 40, R::ETax},
      {"Daihyo_Address2", &TKanyo::SetDaihyo_Address2, &TKanyo::Daihyo_Address2, 40, R::ETax},
      {"User_ID", &TKanyo::SetUser_ID, &TKanyo::User_ID, 11, R::Plain},
      {"OutouKana", &TKanyo::SetOutouKana, &TKanyo::OutouKana, 20, R::ETax},
      {"HojinNo", &TKanyo::SetHojinNo, &TKanyo::HojinNo, 13, R::ETax},
      {"KojinNo_GUID", &TKanyo::SetKojinNo_GUID, &TKanyo::KojinNo_GUID, 32, R::ETax},
      {"KojinNo_Reason", &TKanyo::SetKojinNo_Reason, &TKanyo::KojinNo_Reason, 40, R::Plain},
      {"Payer_Address1", &TKanyo::SetPayer_Address1, &TKanyo::Payer_Address1, 40, R::Plain},
      {"Payer_Address2", &TKanyo::SetPayer_Address2, &TKanyo::Payer_Address2, 40, R::Plain},
      {"Payer_Name", &TKanyo::SetPayer_Name, &TKanyo::Payer_Name, 64, R::Plain},
      {"Payer_Tel1", &TKanyo::SetPayer_Tel1, &TKanyo::Payer_Tel1, 6, R::Plain},
      {"Payer_Tel2", &TKanyo::SetPayer_Tel2, &TKanyo::Payer_Tel2, 4, R::Plain},
      {"Payer_Tel3", &TKanyo::SetPayer_Tel3, &TKanyo::Payer_Tel3, 4, R::Plain},
      {"Payer_HojinNo", &TKanyo::SetPayer_HojinNo, &TKanyo::Payer_HojinNo, 13, R::Plain},
      {"TokuchoTuuchi_MailAddr", &TKanyo::SetTokuchoTuuchi_MailAddr,
       &TKanyo::TokuchoTuuchi_MailAddr, 128, R::Plain},
  };
  return cases;
}

// Each text takes its column's byte width in code page 932 and no more; a change sets IsAlt
// and, by the setter's family, the e-filing mark and the report mark.
TEST(TKanyoTest, TextSettersCheckBytesAndMoveTheirMarks) {
  for (const TTextCase& c : TextCases()) {
    SCOPED_TRACE(c.Name);
    // Zip with 8 bytes gets four full-width characters; DataVer with 7 gets three and an "a", 3 *
    // 2 + 1 = 7.
    TKanyo k;
    // Full-width characters count two bytes: an odd width ends in a half-width one.
    const String atLimit = DupeString(u"関", c.Bytes / 2) + (c.Bytes % 2 ? u"a" : u"");
    (k.*c.Set)(atLimit);
    EXPECT_EQ((k.*c.Get)(), atLimit);
    EXPECT_TRUE(k.IsAlt());
    EXPECT_EQ(k.eTaxShinkokuDiv(), c.Rule == TTextRule::Plain ? etsInit : etsNeedCalc);
    EXPECT_EQ(k.NeedUpDateChosho(), c.Rule == TTextRule::Report);

    // The first record has already moved its marks, so the refusal is tried on an untouched one.
    // For Zip the text is then five characters but nine bytes, which a check by character count
    // would let through.
    TKanyo fresh;
    try {
      (fresh.*c.Set)(atLimit + u"a");
      ADD_FAILURE() << "no ESizeError";
    } catch (const ESizeError& e) {
      EXPECT_EQ(e.Message(), u"文字列が長すぎます");
    }
    // A refused text leaves the value, IsAlt and the e-filing mark as they were. The report mark
    // is left out of these checks because the Report setters move it even when they throw, as the
    // next test shows.
    EXPECT_TRUE((fresh.*c.Get)().empty());
    EXPECT_FALSE(fresh.IsAlt());
    EXPECT_EQ(fresh.eTaxShinkokuDiv(), etsInit);
  }
}

TEST(TKanyoTest, ReportTextTooLongStillAsksForNewReports) {
  TKanyo k;
  k.SetTel1(u"03");
  // Assign does not copy the report mark, so the target holds "03" with the mark still clear. Only
  // the failing call, seven bytes for a width of six, can then have set it.
  TKanyo target;
  target.Assign(&k);
  EXPECT_THROW(target.SetTel1(u"0312345"), ESizeError);
  EXPECT_EQ(target.Tel1(), u"03");
  EXPECT_TRUE(target.NeedUpDateChosho());
}

TEST(TKanyoTest, NumberSetterCopiesTheValueAndFlagsOnlyAChange) {
  TKanyo k;
  // A null number put over a null number is no change, so IsAlt stays false.
  k.SetMakeYear(TQvNum());
  EXPECT_FALSE(k.IsAlt());
  TQvNum year = Int(2015);
  k.SetMakeYear(year);
  // Changing the caller's variable afterwards must not reach the record, which still answers 2015.
  year.SetAsInteger(2020);
  EXPECT_EQ(k.MakeYear().AsInteger(), 2015);
  EXPECT_TRUE(k.IsAlt());
}

TEST(TKanyoTest, IdMarksSetIsAlt) {
  TKanyo k;
  k.SetSaMaxId(Int(12));
  EXPECT_TRUE(k.IsAlt());
  EXPECT_EQ(k.SaMaxId().AsInteger(), 12);
}

// The state of a total's mark before a code changes, and the state expected after it.
struct TMarkCase {
  TListCalcDiv Before;
  TListCalcDiv After;
};

// Codes that feed the salary totals ask for a recalculation of a total already made.
TEST(TKanyoTest, CodesMoveTheLinkedTotalsThatWereDone) {
  // Only lcDone moves. A total not yet made, one already waiting and a revised one keep their
  // state, so a change of code does not overwrite lcRevised.
  const std::vector<TMarkCase> cases = {
      {lcInit, lcInit}, {lcDone, lcNeedCalc}, {lcNeedCalc, lcNeedCalc}, {lcRevised, lcRevised}};
  for (const TMarkCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Before));
    // The mark is set first because the code's setter works on the mark it finds. jdNormal differs
    // from the starting jdSp, so the setter sees a real change.
    TKanyo juminzei;
    juminzei.SetSoukatsuRendoDiv(c.Before);
    juminzei.SetJuminzeiDiv(jdNormal);
    EXPECT_EQ(juminzei.SoukatsuRendoDiv(), c.After);

    TKanyo kyuho;
    kyuho.SetSoukatsuRendoDiv(c.Before);
    kyuho.SetKyuho_AllTeishutuDiv(false);
    EXPECT_EQ(kyuho.SoukatsuRendoDiv(), c.After);
    EXPECT_FALSE(kyuho.Kyuho_AllTeishutuDiv());

    // SetNoukiFLG reaches two marks, UchiwakeRendoDiv and NoufuRendoDiv. SaGoukeiRendoDiv gets the
    // same starting state to show that it is left alone.
    TKanyo nouki;
    nouki.SetUchiwakeRendoDiv(c.Before);
    nouki.SetNoufuRendoDiv(c.Before);
    nouki.SetSaGoukeiRendoDiv(c.Before);
    nouki.SetNoukiFLG(nkOk);
    EXPECT_EQ(nouki.UchiwakeRendoDiv(), c.After);
    EXPECT_EQ(nouki.NoufuRendoDiv(), c.After);
    EXPECT_EQ(nouki.SaGoukeiRendoDiv(), c.Before);
  }
  // Both codes are set to the values a new record already has, so the finished total stays lcDone.
  TKanyo same;
  same.SetSoukatsuRendoDiv(lcDone);
  same.SetKyuho_AllTeishutuDiv(true);
  same.SetJuminzeiDiv(jdSp);
  EXPECT_EQ(same.SoukatsuRendoDiv(), lcDone);
}

// Fills the company number, the personal number with its reason, and some payer texts, so a test
// can see which group a later setter empties. The payer display is not touched; callers choose it
// before or after this call.
void FillPayer(TKanyo& k) {
  k.SetHojinNo(u"1234567890123");
  k.SetKojinNo_GUID(u"GUID");
  k.SetKojinNo_Reason(u"理由");
  k.SetPayer_Address1(u"住所1");
  k.SetPayer_Name(u"支払者");
  k.SetPayer_HojinNo(u"9");
}

TEST(TKanyoTest, OrganisationKindFitsPayerAndNumbers) {
  TKanyo kojin;
  kojin.SetPayer_DispDiv(cpdShogo);
  FillPayer(kojin);
  // For hsdKojin the display moves from cpdShogo to cpdDaihyoName, and the company number and
  // payer texts are emptied. The personal number belongs to this kind and stays.
  kojin.SetHjnSoshikiDiv(hsdKojin);
  EXPECT_EQ(kojin.Payer_DispDiv(), cpdDaihyoName);
  EXPECT_TRUE(kojin.HojinNo().empty());
  EXPECT_TRUE(kojin.Payer_Address1().empty());
  EXPECT_TRUE(kojin.Payer_Name().empty());
  EXPECT_TRUE(kojin.Payer_HojinNo().empty());
  EXPECT_EQ(kojin.KojinNo_GUID(), u"GUID");
  EXPECT_EQ(kojin.eTaxShinkokuDiv(), etsNeedCalc);

  TKanyo company;
  company.SetPayer_DispDiv(cpdDirect);
  FillPayer(company);
  // A company keeps its company number and loses the personal number and reason. cpdDirect suits
  // this kind, so neither the display nor the payer texts typed for it are touched.
  company.SetHjnSoshikiDiv(hsdKabushiki);
  EXPECT_EQ(company.Payer_DispDiv(), cpdDirect);
  EXPECT_EQ(company.Payer_Address1(), u"住所1");
  EXPECT_EQ(company.HojinNo(), u"1234567890123");
  EXPECT_TRUE(company.KojinNo_GUID().empty());
  EXPECT_TRUE(company.KojinNo_Reason().empty());

  // cpdDaihyoName does not outlast a change to a company kind: hsdYugen turns it into cpdShogo.
  TKanyo shown;
  shown.SetPayer_DispDiv(cpdDaihyoName);
  shown.SetHjnSoshikiDiv(hsdYugen);
  EXPECT_EQ(shown.Payer_DispDiv(), cpdShogo);

  // The record goes through hsdKojin first so that the return to hsdInit is a real change, which
  // takes the display back to cpdInit.
  TKanyo reset;
  reset.SetHjnSoshikiDiv(hsdKojin);
  reset.SetHjnSoshikiDiv(hsdInit);
  EXPECT_EQ(reset.Payer_DispDiv(), cpdInit);
}

TEST(TKanyoTest, PayerDisplayOtherThanDirectEmptiesThePayerTexts) {
  TKanyo direct;
  direct.SetPayer_DispDiv(cpdDirect);
  FillPayer(direct);
  // Leaving cpdDirect empties the payer texts, Payer_HojinNo among them. The record's own HojinNo
  // is a separate field and stays.
  direct.SetPayer_DispDiv(cpdShogo);
  EXPECT_TRUE(direct.Payer_Address1().empty());
  EXPECT_TRUE(direct.Payer_HojinNo().empty());
  EXPECT_EQ(direct.HojinNo(), u"1234567890123");

  // The texts are entered before the display is chosen. Their setters accept them in that state,
  // and the move to cpdDirect leaves them in place.
  TKanyo keep;
  FillPayer(keep);
  keep.SetPayer_DispDiv(cpdDirect);
  EXPECT_EQ(keep.Payer_Name(), u"支払者");
}

TEST(TKanyoTest, EFilingCodesMarkTheEFilingData) {
  TKanyo sofu;
  sofu.SetNextYearSofuDiv(nsdYou);
  EXPECT_EQ(sofu.eTaxShinkokuDiv(), etsNeedCalc);
  TKanyo honten;
  honten.SetHonten_IkkatuDiv(hidAri);
  EXPECT_EQ(honten.eTaxShinkokuDiv(), etsNeedCalc);
  // The media kind counts as a change of the record but does not ask for new e-filing data, even
  // when it becomes medEtax.
  TKanyo media;
  media.SetMediaDiv(medEtax);
  EXPECT_TRUE(media.IsAlt());
  EXPECT_EQ(media.eTaxShinkokuDiv(), etsInit);
}

// Readers answer an outside index with nullptr and setters drop the value without throwing or
// setting IsAlt. Code that reads by index must therefore check the pointer before using it.
TEST(TKanyoTest, IndexedPropertiesIgnoreIndexesOutsideTheirRange) {
  TKanyo k;
  EXPECT_EQ(k.SupM(29), nullptr);
  EXPECT_EQ(k.SupDate(-1), nullptr);
  EXPECT_EQ(k.JyuKyuCnt(3), nullptr);
  EXPECT_EQ(k.TownCnt(-1), nullptr);
  k.SetSupM(29, *Ymd(2015, 3, 1));
  k.SetSupDate(-1, *Ymd(2015, 3, 1));
  k.SetJyuKyuCnt(3, Int(1));
  k.SetTownCnt(-1, Int(1));
  EXPECT_FALSE(k.IsAlt());
  // Index 28 is the last one of SupM and 2 the last one tried for TownCnt; both store their value.
  k.SetSupM(28, *Ymd(2015, 12, 1));
  k.SetTownCnt(2, Int(4));
  EXPECT_EQ(k.SupM(28)->SeirekiINT(), 20151201);
  EXPECT_EQ(k.TownCnt(2)->AsInteger(), 4);
}

TEST(TKanyoTest, StaffCountIsForgottenWithoutIsAlt) {
  TKanyo k;
  k.SetStaffCnt(5);
  EXPECT_TRUE(k.IsStaffCntKnown());
  // -1 stands for an unknown count. Neither storing nor forgetting the count is a change of the
  // record, so IsAlt stays false.
  k.SetStaffCnt(-1);
  EXPECT_FALSE(k.IsStaffCntKnown());
  EXPECT_FALSE(k.IsAlt());
}

TEST(TKanyoTest, AssignCopiesByValueButNotTheReportMark) {
  TKanyo source;
  source.SetCd(Int(7));
  source.SetKanji(u"関与先");
  source.SetSupM(3, *Ymd(2015, 4, 1));
  source.SetDBPath(u"C:\\data\\Trn");
  source.SetProcMode(pmdResend);
  source.SetStaffCnt(3);
  // Kept as set: the items count as read.
  source.ProcModeItems().IsReadingCompleted = true;
  // This flag is not carried over: it is true here and reads false in the target after Assign.
  source.ProcModeItems().IsSysDisagreement = true;
  source.ProcModeItems().IsTounen = false;
  ASSERT_TRUE(source.NeedUpDateChosho());

  TKanyo target;
  target.Assign(&source);
  EXPECT_EQ(target.Cd().AsInteger(), 7);
  EXPECT_EQ(target.Kanji(), u"関与先");
  EXPECT_EQ(target.SupM(3)->SeirekiINT(), 20150401);
  EXPECT_EQ(target.DBPath(), u"C:\\data\\Trn");
  // CldtPath follows from the database path by dropping its last folder, Trn.
  EXPECT_EQ(target.CldtPath(), u"C:\\data");
  EXPECT_EQ(target.ProcMode(), pmdResend);
  EXPECT_TRUE(target.IsStaffCntKnown());
  EXPECT_TRUE(target.IsAlt());
  EXPECT_EQ(target.eTaxShinkokuDiv(), etsNeedCalc);
  EXPECT_FALSE(target.NeedUpDateChosho());
  EXPECT_FALSE(target.ProcModeItems().IsSysDisagreement);
  EXPECT_FALSE(target.ProcModeItems().IsTounen);

  // The dates are copied, not shared, so a later change in the source leaves the target at April
  // 2015.
  source.SetSupM(3, *Ymd(2016, 4, 1));
  EXPECT_EQ(target.SupM(3)->SeirekiINT(), 20150401);
  // Assigning null is accepted and leaves the values in place.
  target.Assign(nullptr);
  EXPECT_EQ(target.Kanji(), u"関与先");
  // The copied code keeps its range.
  EXPECT_THROW(target.SetCd(Int(1000)), EOutOfRange);
}

TEST(TKanyoTest, RegisteredWithCodeYearAndDataVersion) {
  TKanyo k;
  k.SetCd(Int(1));
  k.SetMakeYear(Int(2015));
  EXPECT_FALSE(k.TourokuCheck());
  // Code and year are already there, but Y41DataVer does not stand in for DataVer, so the record
  // still counts as unregistered.
  k.SetY41DataVer(u"1");
  EXPECT_FALSE(k.TourokuCheck());
  k.SetDataVer(u"2015.01");
  EXPECT_TRUE(k.TourokuCheck());
  // The check looks at the present values: taking the code away makes the record unregistered
  // again.
  k.SetCd(TQvNum());
  EXPECT_FALSE(k.TourokuCheck());
}

// Membership does not follow from the name, since rdQv1 is outside the series while rdQv2 is in
// it. A new TRendo value needs its own row here.
TEST(TKanyoTest, RendoSeries) {
  const std::vector<std::pair<TRendo, bool>> cases = {
      {rdQv1, false},  {rdAlone, false},   {rdQv2, true},    {rdY41B, false},
      {rdQv2AO, true}, {rdQv4Cloud, true}, {rdVantorKojin, true}};
  for (const auto& [rendo, series] : cases) {
    TKanyo k;
    k.SetRendoNow(rendo);
    EXPECT_EQ(k.IsRendoQvSeries(), series) << static_cast<int>(rendo);
  }
}

// The salary totals in lcDone go to lcNeedCalc, while lcRevised is kept as in the setters.
// HaitoRendodDiv is not one of them and stays lcDone. A null record is accepted.
TEST(TKanyoTest, ResetKanyoLinkedTotalsAsksForTheDoneSalaryTotals) {
  TKanyo k;
  k.SetSaGoukeiRendoDiv(lcDone);
  k.SetUchiwakeRendoDiv(lcRevised);
  k.SetSoukatsuRendoDiv(lcDone);
  k.SetNoufuRendoDiv(lcDone);
  k.SetHaitoRendodDiv(lcDone);
  ResetKanyoLinkedTotals(&k);
  EXPECT_EQ(k.SaGoukeiRendoDiv(), lcNeedCalc);
  EXPECT_EQ(k.UchiwakeRendoDiv(), lcRevised);
  EXPECT_EQ(k.SoukatsuRendoDiv(), lcNeedCalc);
  EXPECT_EQ(k.NoufuRendoDiv(), lcNeedCalc);
  EXPECT_EQ(k.HaitoRendodDiv(), lcDone);
  ResetKanyoLinkedTotals(nullptr);
}

// ---- The moves into the next year

class TKanyoNextYearTest : public ::testing::Test {
 protected:
  void SetUp() override { FKanyo.SetMakeYear(Int(2015)); }
  // A null pointer stands for an empty date. Both halves of the slot are always written, so
  // nothing from an earlier call remains in it.
  void Slot(Integer slot, std::unique_ptr<TssDate> month, std::unique_ptr<TssDate> date) {
    const TssDate empty;
    FKanyo.SetSupM(slot, month ? *month : empty);
    FKanyo.SetSupDate(slot, date ? *date : empty);
  }
  // The date comes back as one number, year * 10000 + month * 100 + day, so 1 March 2016 reads
  // 20160301. The slot has to be in range because the pointer is used unchecked.
  Integer Month(Integer slot) { return FKanyo.SupM(slot)->SeirekiINT(); }
  Integer Date(Integer slot) { return FKanyo.SupDate(slot)->SeirekiINT(); }

  TKanyo FKanyo;
};

// The slots cover three cases: a month alone moves to 2016, a month with a date moves both, and a
// date without a month is emptied because no month carries it over.
TEST_F(TKanyoNextYearTest, ExecNextYearMovesTheSlotsAndResetsTheYearsMarks) {
  Slot(0, Ymd(2015, 3, 1), nullptr);
  Slot(1, Ymd(2015, 4, 1), Ymd(2015, 4, 25));
  Slot(2, nullptr, Ymd(2015, 5, 25));
  FKanyo.SetSoukatsuRendoDiv(lcDone);
  FKanyo.SetIsChangeSaGensen(lcNeedCalc);
  FKanyo.SetIsChangeAsenSum(lcRevised);
  FKanyo.SetTownCnt(1, Int(3));
  FKanyo.SetTeisyutsu_Day_DD(Int(3));
  FKanyo.SetIraiDiv(idPrnZel);
  FKanyo.SetZenshokuDiv(false);
  FKanyo.SetSaveDiv(true);
  // Set to true together with SaveDiv to tell the two apart: the move resets SaveDiv but keeps
  // this display choice.
  FKanyo.SetMisaiDspDiv(true);

  FKanyo.ExecNextYear(false);
  EXPECT_EQ(FKanyo.MakeYear().AsInteger(), 2016);
  EXPECT_EQ(Month(0), 20160301);
  EXPECT_TRUE(FKanyo.SupDate(0)->IsEmpty());
  EXPECT_EQ(Month(1), 20160401);
  EXPECT_EQ(Date(1), 20160425);
  EXPECT_TRUE(FKanyo.SupDate(2)->IsEmpty());
  EXPECT_EQ(FKanyo.SoukatsuRendoDiv(), lcInit);
  EXPECT_EQ(FKanyo.IsChangeSaGensen(), lcInit);
  EXPECT_EQ(FKanyo.IsChangeAsenSum(), lcInit);
  EXPECT_TRUE(FKanyo.TownCnt(1)->IsNull());
  EXPECT_TRUE(FKanyo.Teisyutsu_Day_DD().IsNull());
  EXPECT_EQ(FKanyo.IraiDiv(), idInit);
  EXPECT_TRUE(FKanyo.ZenshokuDiv());
  EXPECT_FALSE(FKanyo.SaveDiv());
  EXPECT_TRUE(FKanyo.MisaiDspDiv());
  EXPECT_EQ(FKanyo.eTaxShinkokuDiv(), etsInit);
  // The leading colons are needed: the fixture has its own Date(slot), which would hide the
  // runtime's function for today's date.
  EXPECT_EQ(FKanyo.LastDate().DateTime(), ::Date());
  EXPECT_TRUE(FKanyo.IsAlt());
}

TEST_F(TKanyoNextYearTest, ExecNextYearWithClrPayDataEmptiesEverySlot) {
  // This slot has both a month and a date, which the move with false would carry to 2016; with
  // true both are emptied.
  Slot(0, Ymd(2015, 3, 1), Ymd(2015, 3, 25));
  FKanyo.ExecNextYear(true);
  EXPECT_TRUE(FKanyo.SupM(0)->IsEmpty());
  EXPECT_TRUE(FKanyo.SupDate(0)->IsEmpty());
}

// Unlike ExecNextYear, this move leaves the date of a filled slot in the old year, 20150325 beside
// the month 20160301, and keeps the totals' marks. A date without a month is emptied here as well.
TEST_F(TKanyoNextYearTest, AddMakeYearMovesOnlyTheMonths) {
  Slot(0, Ymd(2015, 3, 1), Ymd(2015, 3, 25));
  Slot(1, nullptr, Ymd(2015, 5, 25));
  FKanyo.SetSoukatsuRendoDiv(lcDone);
  FKanyo.AddMakeYear();
  EXPECT_EQ(FKanyo.MakeYear().AsInteger(), 2016);
  EXPECT_EQ(Month(0), 20160301);
  EXPECT_EQ(Date(0), 20150325);
  EXPECT_TRUE(FKanyo.SupDate(1)->IsEmpty());
  EXPECT_EQ(FKanyo.SoukatsuRendoDiv(), lcDone);
  EXPECT_TRUE(FKanyo.IsAlt());
}

// FromYear is the year before the move, so After is the kind expected in FromYear + 1.
struct TMediaCase {
  Integer FromYear;
  TMediaDiv Before;
  TMediaDiv After;
};

TEST_F(TKanyoNextYearTest, MediaKindsFollowTheNewYear) {
  // The move from 2004 to 2005 swaps two kinds, medEtax to medFD and medFD to medEtax, so each
  // result must come from the old value and not from one already changed. Paper turns into
  // medOther on entering 2011 but stays paper on entering 2012.
  const std::vector<TMediaCase> cases = {
      {2003, medEtax, medMO},    {2004, medEtax, medFD},   {2004, medFD, medEtax},
      {2004, medMO, medOther},   {2004, medCD, medCD},     {2010, medShomen, medOther},
      {2011, medShomen, medShomen}, {2014, medEtax, medEtax}};
  for (const TMediaCase& c : cases) {
    SCOPED_TRACE(c.FromYear);
    // Each case needs its own starting year, so it uses a record of its own and not the fixture's
    // 2015 one.
    TKanyo k;
    k.SetMakeYear(Int(c.FromYear));
    k.SetMediaDiv(c.Before);
    k.ExecNextYear(false);
    EXPECT_EQ(k.MediaDiv(), c.After);
  }
}

TEST_F(TKanyoNextYearTest, AllETaxFrom2013WhenNoOtherMediumIsUsed) {
  // The move goes from 2012 to 2013. Only MediaDiv is set; the other media codes are still
  // medInit, so they are filled with medEtax and IsAllMediaETax becomes true.
  FKanyo.SetMakeYear(Int(2012));
  FKanyo.SetMediaDiv(medEtax);
  FKanyo.ExecNextYear(false);
  EXPECT_TRUE(FKanyo.IsAllMediaETax());
  EXPECT_EQ(FKanyo.Hoshu_Mediadiv(), medEtax);
  EXPECT_EQ(FKanyo.FudoAsen_Mediadiv(), medEtax);

  TKanyo mixed;
  mixed.SetMakeYear(Int(2012));
  mixed.SetMediaDiv(medEtax);
  // One code on paper is enough to stop the whole filling: the paper code stays, and the unset
  // ReGensen_Mediadiv remains medInit.
  mixed.SetFudoSiyo_Mediadiv(medShomen);
  mixed.ExecNextYear(false);
  EXPECT_FALSE(mixed.IsAllMediaETax());
  EXPECT_EQ(mixed.ReGensen_Mediadiv(), medInit);
  EXPECT_EQ(mixed.FudoSiyo_Mediadiv(), medShomen);
}

}  // namespace
