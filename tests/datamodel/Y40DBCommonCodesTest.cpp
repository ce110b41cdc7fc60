// The storage codes of the domain enumerations: every code one character and distinct within
// its type, every reader giving back every enumerator from its code, the codes stated outright
// for the records, and the readers' defaults.

#include "datamodel/Y40DBCommon.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>

#include "platform/db/DatabaseError.h"
#include "tests/datamodel/TextFieldTest.h"

namespace {

// Checks the short texts under which enumerations are stored in the database. A writer turns an
// enumerator into its code, Holding puts that code into a real query field, and the matching
// reader turns the field back into an enumerator or gives the default it was passed. RoundTrip
// does this for the types with one-character codes; the organisation kind has two-character codes
// and is tested apart. The remaining tests fix single codes, the defaults, the treatment of case
// and the error for an ordinal without a code. A held field is valid only until the next Holding,
// so each read happens in the same expression.
class StorageCodeTest : public datamodel_test::TTextFieldTest {
 protected:
  // Every enumerator from the first to last: its code is one character that no other
  // enumerator of the type has, and reading that code gives it back (with another enumerator
  // as default).
  template <class E>
  void RoundTrip(const char* type, String (*toCode)(E), E (*read)(const TField&, E), E last) {
    std::set<String> codes;
    // Walks the ordinals from 0 to last, so the type must be numbered from 0 without gaps and last
    // must be its highest enumerator. An enumerator added behind it goes untested until the call
    // names the new one.
    for (Integer i = 0; i <= static_cast<Integer>(last); ++i) {
      const E value = static_cast<E>(i);
      // The default always differs from the value expected: 1 for ordinal 0, and 0 for the others.
      // A reader that does not know the code returns this default and fails the check.
      const E other = static_cast<E>(i == 0 ? 1 : 0);
      const String code = toCode(value);
      EXPECT_EQ(code.size(), 1u) << type << " " << i;
      // insert reports false in second when the set already holds the code.
      EXPECT_TRUE(codes.insert(code).second) << type << " " << i << " repeats a code";
      EXPECT_EQ(read(Holding(code), other), value) << type << " " << i;
    }
  }
};

TEST_F(StorageCodeTest, EveryEnumeratorMakesTheRoundTripThroughItsCode) {
  // TBool has the ordinals 0 and 1 with the codes "1" and "9". The first is read with blFalse as
  // default and the second with blTrue, so neither can pass by falling back.
  RoundTrip("TBool", TBoolToCode, ReadTBoolCode, blFalse);
  RoundTrip("TNouki", TNoukiToCode, ReadTNoukiCode, nkNo);
  // One of these codes is a letter: rdQv4Cloud is stored as "a".
  RoundTrip("TRendo", TRendoToCode, ReadTRendoCode, rdVantorKojin);
  RoundTrip("TBioDiv", TBioDivToCode, ReadTBioDivCode, bdPrnAO);
  RoundTrip("TIraiDiv", TIraiDivToCode, ReadTIraiDivCode, idPrnZel);
  RoundTrip("TNohinDiv", TNohinDivToCode, ReadTNohinDivCode, ndZel2Client);
  RoundTrip("TPrDirection", TPrDirectionToCode, ReadTPrDirectionCode, pdNotPrn);
  RoundTrip("TPrDirectionHyo", TPrDirectionHyoToCode, ReadTPrDirectionHyoCode,
            pdhNotPrn);
  RoundTrip("TRankDiv", TRankDivToCode, ReadTRankDivCode, raNo);
  RoundTrip("TListCalcDiv", TListCalcDivToCode, ReadTListCalcDivCode, lcRevised);
  RoundTrip("TJuminzeiDiv", TJuminzeiDivToCode, ReadTJuminzeiDivCode, jdNormal);
  RoundTrip("THaiguDecDiv", THaiguDecDivToCode, ReadTHaiguDecDivCode, hddNotDec);
  RoundTrip("TRetireDiv", TRetireDivToCode, ReadTRetireDivCode, rtDie);
  RoundTrip("TTaxTableDiv", TTaxTableDivToCode, ReadTTaxTableDivCode, tdNone);
  RoundTrip("THandicapDiv", THandicapDivToCode, ReadTHandicapDivCode, hcdNone);
  RoundTrip("TKafuDiv", TKafuDivToCode, ReadTKafuDivCode, kdNone);
  RoundTrip("TInpDiv", TInpDivToCode, ReadTInpDivCode, indDirect);
  RoundTrip("TSex", TSexToCode, ReadTSexCode, scFemale);
  RoundTrip("TStaffDiv", TStaffDivToCode, ReadTStaffDivCode, sdOther);
  RoundTrip("TBastDiv", TBastDivToCode, ReadTBastDivCode, bsdNo);
  RoundTrip("TKeiriDiv", TKeiriDivToCode, ReadTKeiriDivCode, kedNone);
  RoundTrip("TMachineDiv", TMachineDivToCode, ReadTMachineDivCode, mdOther);
  RoundTrip("TMediaDiv", TMediaDivToCode, ReadTMediaDivCode, medOther);
  RoundTrip("TBonusDiv", TBonusDivToCode, ReadTBonusDivCode, bdBonus);
  // These codes do not follow the ordinals: tmdDelete has ordinal 4 but is stored as "9".
  RoundTrip("TTransmitDiv", TTransmitDivToCode, ReadTTransmitDivCode, tmdDelete);
  RoundTrip("TFuyoDiv", TFuyoDivToCode, ReadTFuyoDivCode, fdNoDecHaigu);
  RoundTrip("TNenInpDiv", TNenInpDivToCode, ReadTNenInpDivCode, nidTotal);
  RoundTrip("TPayInpDiv", TPayInpDivToCode, ReadTPayInpDivCode, pdDetail);
  RoundTrip("TShahoInpDiv", TShahoInpDivToCode, ReadTShahoInpDivCode, shdDetail);
  RoundTrip("TKojoInpDiv", TKojoInpDivToCode, ReadTKojoInpDivCode, kodManu);
  RoundTrip("TPrnDiv", TPrnDivToCode, ReadTPrnDivCode, prdNeedPrn);
  RoundTrip("TKoyomi", TKoyomiToCode, ReadTKoyomiCode, kmSeireki);
  RoundTrip("TDokyoDiv", TDokyoDivToCode, ReadTDokyoDivCode, ddBekkyo);
  RoundTrip("TBoKeiriDiv", TBoKeiriDivToCode, ReadTBoKeiriDivCode, kidGain);
  RoundTrip("TSortRetireDiv", TSortRetireDivToCode, ReadTSortRetireDivCode, srtTaishoku);
  RoundTrip("TBettoRendoDiv", TBettoRendoDivToCode, ReadTBettoRendoDivCode,
            brdNextRendo);
  RoundTrip("TDairi_YouDiv", TDairi_YouDivToCode, ReadTDairi_YouDivCode, dydFuyou);
  RoundTrip("TAssenKojinDiv", TAssenKojinDivToCode, ReadTAssenKojinDivCode, akdNotKojin);
  RoundTrip("TJyuKojoDiv", TJyuKojoDivToCode, ReadTJyuKojoDivCode,
            jkdHigashinihonDaishinsai);
  // The codes here are letters, with "a" for etsInit and "m" for etsDifferent.
  RoundTrip("TeTaxShinkokuDiv", TeTaxShinkokuDivToCode,
            ReadTeTaxShinkokuDivCode, etsDifferent);
  RoundTrip("TeLTaxShinkokuDiv", TeLTaxShinkokuDivToCode, ReadTeLTaxShinkokuDivCode,
            elsMukou);
  RoundTrip("TNextYearSofuDiv", TNextYearSofuDivToCode, ReadTNextYearSofuDivCode,
            nsdFuyou);
  RoundTrip("TRirekiProcessDiv", TRirekiProcessDivToCode, ReadTRirekiProcessDivCode,
            rpdResend);
  RoundTrip("TRirekiProcessState", TRirekiProcessStateToCode,
            ReadTRirekiProcessStateCode, rpsShomen);
  RoundTrip("TFirstSendMargeDiv", TFirstSendMargeDivToCode, ReadTFirstSendMargeDivCode,
            fsmNeedDelete);
  RoundTrip("TGoukeiCalcDiv", TGoukeiCalcDivToCode, ReadTGoukeiCalcDivCode, gcdMarge);
  RoundTrip("TLifeInsKubun", TLifeInsKubunToCode, ReadTLifeInsKubunCode, likPrivate);
  RoundTrip("TLifeInsShinKyu", TLifeInsShinKyuToCode, ReadTLifeInsShinKyuCode, lskOld);
  RoundTrip("TChoshoPayerDispDiv", TChoshoPayerDispDivToCode,
            ReadTChoshoPayerDispDivCode, cpdDirect);
  RoundTrip("TJyuTokuteiShutokuDiv", TJyuTokuteiShutokuDivToCode,
            ReadTJyuTokuteiShutokuDivCode, jtsTarget_8);
  RoundTrip("TJyuTokuteiKind", TJyuTokuteiKindToCode, ReadTJyuTokuteiKindCode,
            jtkDannetsu);
  RoundTrip("THonten_IkkatuDiv", THonten_IkkatuDivToCode, ReadTHonten_IkkatuDivCode,
            hidNashi);
  RoundTrip("TTokuchoTuuchi_GetWay", TTokuchoTuuchi_GetWayToCode,
            ReadTTokuchoTuuchi_GetWayCode, ttgDenshi);
  RoundTrip("THikyojyuDiv", THikyojyuDivToCode, ReadTHikyojyuDivCode, hkdFalse);
}

TEST(StorageCodeTextTest, TheCodesTheRecordsStateOutright) {
  // The round trip would still pass if a writer and its reader were changed together. These
  // literals would not, and rows already stored depend on them.
  const std::vector<std::pair<String, String>> cases = {
      {TBoolToCode(blTrue), u"1"},         {TBoolToCode(blFalse), u"9"},
      {TStaffDivToCode(sdOther), u"9"},    {THandicapDivToCode(hcdNone), u"9"},
      {TKafuDivToCode(kdNone), u"9"},      {TTransmitDivToCode(tmdBuka), u"8"},
      {TTransmitDivToCode(tmdDelete), u"9"}, {TeTaxShinkokuDivToCode(etsInit), u"a"},
      {TeTaxShinkokuDivToCode(etsDifferent), u"m"}, {TPrnDivToCode(prdPrn), u"2"},
      {TRetireDivToCode(rtInit), u"0"},    {TRetireDivToCode(rtDie), u"2"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(StringToUtf8(cases[i].first), StringToUtf8(cases[i].second)) << "case " << i;
  }
}

TEST_F(StorageCodeTest, NullEmptyAndUnknownCodesReadAsTheDefault) {
  // None of these is a code of TBool, whose codes are "1" and "9". Reading each with both defaults
  // shows that the result is the default and not a fixed value.
  for (const std::optional<String>& text :
       {std::optional<String>(), std::optional<String>(u""), std::optional<String>(u"0"),
        std::optional<String>(u"Y")}) {
    EXPECT_EQ(ReadTBoolCode(Holding(text), blTrue), blTrue);
    EXPECT_EQ(ReadTBoolCode(Holding(text), blFalse), blFalse);
  }
  // The default is the opposite of the value expected, so the code itself must have been
  // recognised.
  EXPECT_EQ(ReadTBoolCode(Holding(u"9"), blTrue), blFalse);
  EXPECT_EQ(ReadTStaffDivCode(Holding(u"9"), sdInit), sdOther);
  EXPECT_EQ(ReadTStaffDivCode(Holding(u"6"), sdShain), sdShain);
  EXPECT_EQ(ReadTTransmitDivCode(Holding(u"8"), tmdInit), tmdBuka);
  // "3" is not a code of this type although an ordinal 3 exists below tmdDelete, so the readers go
  // by code and not by ordinal.
  EXPECT_EQ(ReadTTransmitDivCode(Holding(u"3"), tmdInit), tmdInit);
}

TEST_F(StorageCodeTest, OnlyTheFirstCharacterCountsAndOnlyTwoTypesIgnoreCase) {
  // Only the "1" is looked at; the "2" behind it neither matters nor spoils the match.
  EXPECT_EQ(ReadTInpDivCode(Holding(u"12"), indDirect), indDetail);
  EXPECT_EQ(ReadTRendoCode(Holding(u"A"), rdAlone), rdQv4Cloud);
  EXPECT_EQ(ReadTRendoCode(Holding(u"a"), rdAlone), rdQv4Cloud);
  // The reader takes both cases but the writer gives the small letter, so a row holding "A" holds
  // "a" once it is written back.
  EXPECT_EQ(TRendoToCode(rdQv4Cloud), u"a");
  // Both rules at once: the capital is accepted as "m" and the "x" is ignored.
  EXPECT_EQ(ReadTeTaxShinkokuDivCode(Holding(u"Mx"), etsInit), etsDifferent);
  // Other readers take the character as it is.
  EXPECT_EQ(ReadTMediaDivCode(Holding(u"A"), medCD), medCD);
}

TEST_F(StorageCodeTest, TheOrganisationKindComparesTheWholeCode) {
  EXPECT_EQ(ReadTHjnSoshikiDivCode(Holding(u"10"), hsdInit), hsdKabushiki);
  EXPECT_EQ(ReadTHjnSoshikiDivCode(Holding(u"80"), hsdInit), hsdOtherHjn);
  // "1" begins several codes but equals none of them, so the default comes back.
  EXPECT_EQ(ReadTHjnSoshikiDivCode(Holding(u"1"), hsdYugen), hsdYugen);
  // A trailing blank is not trimmed, so a code padded with blanks does not match either.
  EXPECT_EQ(ReadTHjnSoshikiDivCode(Holding(u"10 "), hsdYugen), hsdYugen);
  EXPECT_EQ(ReadTHjnSoshikiDivCode(Holding(std::nullopt), hsdKojin), hsdKojin);
  // hsdInit is stored as an empty text, which matches no code. It survives the trip only when the
  // caller passes hsdInit as the default; with hsdKojin as default it turns into hsdKojin.
  EXPECT_EQ(THjnSoshikiDivToCode(hsdInit), u"");
  EXPECT_EQ(ReadTHjnSoshikiDivCode(Holding(THjnSoshikiDivToCode(hsdInit)), hsdKojin), hsdKojin);

  // The codes stand in the order of the enumerators, beginning with hsdKabushiki, whose ordinal is
  // 1. That is why the loop reads codes[i - 1]. A kind added to the enumeration must get its code
  // at the same place here.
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
  // 2 is the first ordinal past blFalse and has no code. The writer raises, so a value that no
  // reader could recognise does not reach a row.
  EXPECT_THROW(TBoolToCode(static_cast<TBool>(2)), ERangeError);
  EXPECT_THROW(THjnSoshikiDivToCode(static_cast<THjnSoshikiDiv>(25)), ERangeError);
  EXPECT_EQ(OrdinalToCode(0), u"0");
  // OrdinalToCode writes the ordinal as a digit, whereas TTransmitDivToCode gives "9" for the same
  // enumerator. The two must not be swapped for a column that holds one of them.
  EXPECT_EQ(OrdinalToCode(tmdDelete), u"4");
}

}  // namespace
