// The storage codes of the domain enumerations: every writer against the code table of the
// data model, every reader of every code, and the readers' defaults.

#include "datamodel/Y40DBCommon.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "platform/db/DatabaseError.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

class StorageCodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FModule.SetDatabaseFullPath(FDatabase.Path());
    FText = FModule.CreateTmpQuery();
    FText->SQL().SetText(u"select cast(:V as varchar(10)) as V from RDB$DATABASE");
  }

  // A field holding the text, or NULL.
  const TField& Holding(std::optional<String> text) {
    FText->Close();
    if (text) FText->ParamByName(u"V").SetAsString(*text);
    else FText->ParamByName(u"V").Clear();
    FText->Open();
    return FText->Fields(0);
  }

  // Every enumerator from the first to last: its code is the alphabet's character at its
  // ordinal, and reading that code gives it back (with another enumerator as default).
  template <class E>
  void RoundTrip(const char* type, const String& alphabet, String (*toCode)(E),
                 E (*read)(const TField&, E), E last) {
    ASSERT_EQ(alphabet.size(), static_cast<std::size_t>(last) + 1) << type;
    for (std::size_t i = 0; i < alphabet.size(); ++i) {
      const E value = static_cast<E>(i);
      const E other = static_cast<E>(i == 0 ? 1 : 0);
      EXPECT_EQ(toCode(value), String(1, alphabet[i])) << type << " " << i;
      EXPECT_EQ(read(Holding(toCode(value)), other), value) << type << " " << i;
    }
  }

  fixtures::TTestDatabase FDatabase;
  ZOZConnectDataModule FModule;
  std::unique_ptr<TFDQuery> FText;
};

TEST_F(StorageCodeTest, EveryEnumeratorMakesTheRoundTripThroughItsCode) {
  RoundTrip("TBool", u"19", TBoolToCode, ReadTBoolCode, blFalse);
  RoundTrip("TNouki", u"012", TNoukiToCode, ReadTNoukiCode, nkNo);
  RoundTrip("TRendo", u"123456789ab", TRendoToCode, ReadTRendoCode, rdVantorKojin);
  RoundTrip("TBioDiv", u"0123", TBioDivToCode, ReadTBioDivCode, bdPrnAO);
  RoundTrip("TIraiDiv", u"012", TIraiDivToCode, ReadTIraiDivCode, idPrnZel);
  RoundTrip("TNohinDiv", u"01234", TNohinDivToCode, ReadTNohinDivCode, ndZel2Client);
  RoundTrip("TPrDirection", u"012", TPrDirectionToCode, ReadTPrDirectionCode, pdNotPrn);
  RoundTrip("TPrDirectionHyo", u"0123", TPrDirectionHyoToCode, ReadTPrDirectionHyoCode,
            pdhNotPrn);
  RoundTrip("TRankDiv", u"012", TRankDivToCode, ReadTRankDivCode, raNo);
  RoundTrip("TListCalcDiv", u"0123", TListCalcDivToCode, ReadTListCalcDivCode, lcRevised);
  RoundTrip("TJuminzeiDiv", u"12", TJuminzeiDivToCode, ReadTJuminzeiDivCode, jdNormal);
  RoundTrip("THaiguDecDiv", u"01234", THaiguDecDivToCode, ReadTHaiguDecDivCode, hddNotDec);
  RoundTrip("TRetireDiv", u"012", TRetireDivToCode, ReadTRetireDivCode, rtDie);
  RoundTrip("TTaxTableDiv", u"01234", TTaxTableDivToCode, ReadTTaxTableDivCode, tdNone);
  RoundTrip("THandicapDiv", u"0129", THandicapDivToCode, ReadTHandicapDivCode, hcdNone);
  RoundTrip("TKafuDiv", u"129", TKafuDivToCode, ReadTKafuDivCode, kdNone);
  RoundTrip("TInpDiv", u"12", TInpDivToCode, ReadTInpDivCode, indDirect);
  RoundTrip("TSex", u"012", TSexToCode, ReadTSexCode, scFemale);
  RoundTrip("TStaffDiv", u"0123459", TStaffDivToCode, ReadTStaffDivCode, sdOther);
  RoundTrip("TBastDiv", u"012", TBastDivToCode, ReadTBastDivCode, bsdNo);
  RoundTrip("TKeiriDiv", u"0123", TKeiriDivToCode, ReadTKeiriDivCode, kedNone);
  RoundTrip("TMachineDiv", u"0123", TMachineDivToCode, ReadTMachineDivCode, mdOther);
  RoundTrip("TMediaDiv", u"0123456789", TMediaDivToCode, ReadTMediaDivCode, medOther);
  RoundTrip("TBonusDiv", u"12", TBonusDivToCode, ReadTBonusDivCode, bdBonus);
  RoundTrip("TTransmitDiv", u"01289", TTransmitDivToCode, ReadTTransmitDivCode, tmdDelete);
  RoundTrip("TFuyoDiv", u"012345", TFuyoDivToCode, ReadTFuyoDivCode, fdNoDecHaigu);
  RoundTrip("TNenInpDiv", u"123", TNenInpDivToCode, ReadTNenInpDivCode, nidTotal);
  RoundTrip("TPayInpDiv", u"12", TPayInpDivToCode, ReadTPayInpDivCode, pdDetail);
  RoundTrip("TShahoInpDiv", u"12", TShahoInpDivToCode, ReadTShahoInpDivCode, shdDetail);
  RoundTrip("TKojoInpDiv", u"12", TKojoInpDivToCode, ReadTKojoInpDivCode, kodManu);
  RoundTrip("TPrnDiv", u"123", TPrnDivToCode, ReadTPrnDivCode, prdNeedPrn);
  RoundTrip("TKoyomi", u"12", TKoyomiToCode, ReadTKoyomiCode, kmSeireki);
  RoundTrip("TDokyoDiv", u"0123", TDokyoDivToCode, ReadTDokyoDivCode, ddBekkyo);
  RoundTrip("TBoKeiriDiv", u"012", TBoKeiriDivToCode, ReadTBoKeiriDivCode, kidGain);
  RoundTrip("TSortRetireDiv", u"01", TSortRetireDivToCode, ReadTSortRetireDivCode, srtTaishoku);
  RoundTrip("TBettoRendoDiv", u"1234", TBettoRendoDivToCode, ReadTBettoRendoDivCode,
            brdNextRendo);
  RoundTrip("TDairi_YouDiv", u"012", TDairi_YouDivToCode, ReadTDairi_YouDivCode, dydFuyou);
  RoundTrip("TAssenKojinDiv", u"012", TAssenKojinDivToCode, ReadTAssenKojinDivCode, akdNotKojin);
  RoundTrip("TJyuKojoDiv", u"0123456", TJyuKojoDivToCode, ReadTJyuKojoDivCode,
            jkdHigashinihonDaishinsai);
  RoundTrip("TeTaxShinkokuDiv", u"abcdefghijklm", TeTaxShinkokuDivToCode,
            ReadTeTaxShinkokuDivCode, etsDifferent);
  RoundTrip("TeLTaxShinkokuDiv", u"0123", TeLTaxShinkokuDivToCode, ReadTeLTaxShinkokuDivCode,
            elsMukou);
  RoundTrip("TNextYearSofuDiv", u"012", TNextYearSofuDivToCode, ReadTNextYearSofuDivCode,
            nsdFuyou);
  RoundTrip("TRirekiProcessDiv", u"012", TRirekiProcessDivToCode, ReadTRirekiProcessDivCode,
            rpdResend);
  RoundTrip("TRirekiProcessState", u"0123", TRirekiProcessStateToCode,
            ReadTRirekiProcessStateCode, rpsShomen);
  RoundTrip("TFirstSendMargeDiv", u"01234", TFirstSendMargeDivToCode, ReadTFirstSendMargeDivCode,
            fsmNeedDelete);
  RoundTrip("TGoukeiCalcDiv", u"012345", TGoukeiCalcDivToCode, ReadTGoukeiCalcDivCode, gcdMarge);
  RoundTrip("TLifeInsKubun", u"0123", TLifeInsKubunToCode, ReadTLifeInsKubunCode, likPrivate);
  RoundTrip("TLifeInsShinKyu", u"012", TLifeInsShinKyuToCode, ReadTLifeInsShinKyuCode, lskOld);
  RoundTrip("TChoshoPayerDispDiv", u"01234", TChoshoPayerDispDivToCode,
            ReadTChoshoPayerDispDivCode, cpdDirect);
  RoundTrip("TJyuTokuteiShutokuDiv", u"012", TJyuTokuteiShutokuDivToCode,
            ReadTJyuTokuteiShutokuDivCode, jtsTarget_8);
  RoundTrip("TJyuTokuteiKind", u"012", TJyuTokuteiKindToCode, ReadTJyuTokuteiKindCode,
            jtkDannetsu);
  RoundTrip("THonten_IkkatuDiv", u"012", THonten_IkkatuDivToCode, ReadTHonten_IkkatuDivCode,
            hidNashi);
  RoundTrip("TTokuchoTuuchi_GetWay", u"01", TTokuchoTuuchi_GetWayToCode,
            ReadTTokuchoTuuchi_GetWayCode, ttgDenshi);
  RoundTrip("THikyojyuDiv", u"012", THikyojyuDivToCode, ReadTHikyojyuDivCode, hkdFalse);
}

TEST_F(StorageCodeTest, NullEmptyAndUnknownCodesReadAsTheDefault) {
  for (const std::optional<String>& text :
       {std::optional<String>(), std::optional<String>(u""), std::optional<String>(u"0"),
        std::optional<String>(u"Y")}) {
    EXPECT_EQ(ReadTBoolCode(Holding(text), blTrue), blTrue);
    EXPECT_EQ(ReadTBoolCode(Holding(text), blFalse), blFalse);
  }
  EXPECT_EQ(ReadTBoolCode(Holding(u"9"), blTrue), blFalse);
  EXPECT_EQ(ReadTStaffDivCode(Holding(u"9"), sdInit), sdOther);
  EXPECT_EQ(ReadTStaffDivCode(Holding(u"6"), sdShain), sdShain);
  EXPECT_EQ(ReadTTransmitDivCode(Holding(u"8"), tmdInit), tmdBuka);
  EXPECT_EQ(ReadTTransmitDivCode(Holding(u"3"), tmdInit), tmdInit);
}

TEST_F(StorageCodeTest, OnlyTheFirstCharacterCountsAndOnlyTwoTypesIgnoreCase) {
  EXPECT_EQ(ReadTInpDivCode(Holding(u"12"), indDirect), indDetail);
  EXPECT_EQ(ReadTRendoCode(Holding(u"A"), rdAlone), rdQv4Cloud);
  EXPECT_EQ(ReadTRendoCode(Holding(u"a"), rdAlone), rdQv4Cloud);
  EXPECT_EQ(TRendoToCode(rdQv4Cloud), u"a");
  EXPECT_EQ(ReadTeTaxShinkokuDivCode(Holding(u"Mx"), etsInit), etsDifferent);
  // Other readers take the character as it is.
  EXPECT_EQ(ReadTMediaDivCode(Holding(u"A"), medCD), medCD);
}

TEST_F(StorageCodeTest, TheOrganisationKindComparesTheWholeCode) {
  EXPECT_EQ(ReadTHjnSoshikiDivCode(Holding(u"10"), hsdInit), hsdKabushiki);
  EXPECT_EQ(ReadTHjnSoshikiDivCode(Holding(u"80"), hsdInit), hsdOtherHjn);
  EXPECT_EQ(ReadTHjnSoshikiDivCode(Holding(u"1"), hsdYugen), hsdYugen);
  EXPECT_EQ(ReadTHjnSoshikiDivCode(Holding(u"10 "), hsdYugen), hsdYugen);
  EXPECT_EQ(ReadTHjnSoshikiDivCode(Holding(std::nullopt), hsdKojin), hsdKojin);
  EXPECT_EQ(THjnSoshikiDivToCode(hsdInit), u"");
  EXPECT_EQ(ReadTHjnSoshikiDivCode(Holding(THjnSoshikiDivToCode(hsdInit)), hsdKojin), hsdKojin);

  const char16_t* codes[] = {u"10", u"11", u"12", u"13", u"14", u"20", u"21", u"22",
                             u"23", u"24", u"25", u"26", u"27", u"28", u"30", u"31",
                             u"32", u"33", u"34", u"35", u"36", u"37", u"80", u"90"};
  for (Integer i = hsdKabushiki; i <= hsdKojin; ++i) {
    const auto kind = static_cast<THjnSoshikiDiv>(i);
    EXPECT_EQ(THjnSoshikiDivToCode(kind), codes[i - 1]) << i;
    EXPECT_EQ(ReadTHjnSoshikiDivCode(Holding(THjnSoshikiDivToCode(kind)), hsdInit), kind) << i;
  }
}

TEST(StorageCodeWriterTest, AnOrdinalWithoutACodeIsARangeError) {
  EXPECT_THROW(TBoolToCode(static_cast<TBool>(2)), ERangeError);
  EXPECT_THROW(THjnSoshikiDivToCode(static_cast<THjnSoshikiDiv>(25)), ERangeError);
  EXPECT_EQ(OrdinalToCode(0), u"0");
  EXPECT_EQ(OrdinalToCode(tmdDelete), u"4");
}

}  // namespace
