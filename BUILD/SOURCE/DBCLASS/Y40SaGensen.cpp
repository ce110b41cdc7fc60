/*
 * Keeps one employee's year-end tax record and decides what a change to it sets off. A column
 * table ties each field to its database column, width and change family; the setters look the
 * family up there and pass the outcome to MarkChange, which marks the record, may switch NenState
 * off and may tell the shared TKanyo to recalculate. Dependants come from a controller made on
 * first use, and CntFuyo turns them into the record's counts. ExecNextYear clears and converts the
 * record through the same setters, in an order its steps depend on, with the year taken from
 * TKanyo.
 */
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"

#include <vector>

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/SOURCE/DBCLASS/Y40Fuyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40Jyutaku.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40LifeIns.h"
#include "foundation/ssStrUty.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

namespace {

// From this year the elderly-employee mark is no longer entered.
constexpr Integer AutoOldEndYear = 2005;
// From the year after this one the summary holds 546 bytes, before it 426.
constexpr Integer LongSummaryAfterYear = 2015;
constexpr Integer LongSummaryBytes = 546;
constexpr Integer ShortSummaryBytes = 426;
// The highest total of an adjusted employee who still counts as elderly.
constexpr Integer OldTotalAmountLimit = 12315790;

// A number's value in ten-thousandths, a null counting as 0: the comparison of the NenState
// reset, where null and 0 are the same.
Int64 RawOrZero(const TQvNum& Num) {
  if (Num.IsNull()) return 0;
  // Whole numbers are scaled first so that both kinds compare alike: the integer 5 and the
  // currency amount 5.0000 both give 50000.
  if (Num.Kind() == pnkInt) return Currency::FromInteger(Num.AsInteger()).Raw;
  return Num.AsCurrency().Raw;
}

// Null against 0 gives false, and so does the integer 5 against the currency amount 5; null
// against 1 gives true.
bool DiffersByValue(const TQvNum& A, const TQvNum& B) { return RawOrZero(A) != RawOrZero(B); }

// True only for a stored integer equal to NoTownCd. A null is not the mark itself: the town
// setters turn it into the mark before they store it. The null and kind tests come first, so that
// AsInteger is read only from a number holding an integer.
bool IsNoTownCd(const TQvNum& Num) {
  return !Num.IsNull() && Num.Kind() == pnkInt && Num.AsInteger() == NoTownCd;
}

// Wraps a plain integer for the setters, which take a TQvNum. The result is a temporary, so it
// fits the setters with a const reference but not the two town code setters, which may write to
// their argument.
TQvNum IntNum(Integer Value) {
  TQvNum num;
  num.SetAsInteger(Value);
  return num;
}

}  // namespace

// ---- The columns of SAGENSEN in table order. Group 0 is in every table; groups 1 to 17
// came with later versions and may be missing in older ones.

namespace {

using C = TY40Columns<TSaGensen>;
using T = TSaGensen;

}  // namespace

// The one place where a field, its column and its change family are bound together. Reading,
// writing, copying and the setters' side effects all go by this table, so a changed entry changes
// the behaviour of the setter as well as the storage.
struct TSaGensenColumns {
  static const TY40ColumnTable<TSaGensen>& Table() {
    // Built on the first call and kept until the program ends. The language makes the first call
    // of a local static thread-safe, and the setters can take references into the table because it
    // is never rebuilt.
    static const TY40ColumnTable<TSaGensen> table(Build(), &TSaGensen::FReadImage);
    return table;
  }

 private:
  // In an entry the numbers after the column name are the group and the family; a text entry puts
  // its width in bytes before them. KANA is thus 30 bytes, group 0, family sfD, and JYUTEL1 is 6
  // bytes in group 6 without a named family. The template argument of a flag or code is one of its
  // own values, such as blFalse or sdInit. A new column needs the group of the version that brings
  // it, as an older table may lack it.
  static std::vector<C::TColumn> Build() {
    return {
        C::Int<&T::FId>(u"ID"),
        C::Date<&T::FLastUpDate>(u"LASTUPDATE"),
        C::Flag<&T::FTeishutuDiv, blFalse>(u"TEISHUTUDIV", 0, T::sfC),
        C::Int<&T::FBukaCd>(u"SA_BUKACD", 0, T::sfC),
        C::Int<&T::FStaffNo>(u"STAFFNO", 0, T::sfC),
        C::Code<&T::FDutyDiv, sdInit>(u"DUTYDIV", 0, T::sfB),
        C::Text<&T::FExecutive>(u"EXECUTIVE", 20, 0, T::sfC),
        C::Text<&T::FKana>(u"KANA", 30, 0, T::sfD),
        C::Text<&T::FKanji>(u"KANJI", 60, 0, T::sfD),
        C::Code<&T::FSex, scInit>(u"SEX", 0, T::sfB),
        C::Text<&T::FZip>(u"ZIP", 8),
        C::Code<&T::FKoyomiBirthDay, kmWareki>(u"KOYOMIBIRTHDAY"),
        C::Date<&T::FBirthDay>(u"BIRTHDAY", 0, T::sfD),
        C::Text<&T::FAddress1>(u"ADDRESS1", 40, 0, T::sfC),
        C::Text<&T::FAddress2>(u"ADDRESS2", 40, 0, T::sfC),
        C::Int<&T::FJushoTownCd>(u"JUSHOTOWNCD"),
        C::Int<&T::FKyuhoTownCd>(u"KYUHOTOWNCD", 0, T::sfC),
        C::Date<&T::FJoinDay>(u"JOINDAY", 0, T::sfC),
        C::Code<&T::FTaxTableDiv, tdInit>(u"TAXTABLEDIV", 0, T::sfD),
        C::Code<&T::FBioDiv, bdInit>(u"BIODIV"),
        C::Code<&T::FBastDiv, bsdInit>(u"BASTDIV"),
        C::Flag<&T::FCalcDiv, blTrue>(u"CALCDIV", 0, T::sfD),
        C::Code<&T::FHandicapDiv, hcdInit>(u"HANDICAPDIV", 0, T::sfD),
        C::Flag<&T::FIsOldAutoDiv, blFalse>(u"ISOLDAUTODIV", 0, T::sfB),
        C::Code<&T::FKafuDiv, kdNone>(u"KAFUDIV", 0, T::sfD),
        C::Flag<&T::FIsStudent, blFalse>(u"ISSTUDENT", 0, T::sfD),
        C::Text<&T::FKind>(u"KIND", 14, 0, T::sfC),
        C::Flag<&T::FMiseinenDiv, blFalse>(u"MISEINENDIV", 0, T::sfC),
        C::Flag<&T::FIsAccident, blFalse>(u"ISACCIDENT", 0, T::sfD),
        C::Curr<&T::FSaigaiYuyo>(u"SAIGAIYUYO", 0, T::sfD),
        C::Flag<&T::FIsForeigner, blFalse>(u"ISFOREIGNER", 0, T::sfD),
        C::Date<&T::FRetireDay>(u"RETIREDAY", 0, T::sfD),
        C::Code<&T::FRetireDiv, rtInit>(u"RETIREDIV", 0, T::sfD),
        C::Code<&T::FFuyoMeisaiDiv, indDetail>(u"FUYOMEISAIDIV", 0, T::sfB),
        C::Code<&T::FHaiguDecDiv, hddNone>(u"HAIGUDECDIV", 0, T::sfB),
        C::Int<&T::FCommonFuyoCnt>(u"COMMONFUYOCNT", 0, T::sfD),
        C::Int<&T::FJuCommonFuyoCnt>(u"JUCOMMONFUYOCNT", 0, T::sfD),
        C::Int<&T::FTokuFuyoCnt>(u"TOKUFUYOCNT", 0, T::sfD),
        C::Int<&T::FJuTokuFuyoCnt>(u"JUTOKUFUYOCNT", 0, T::sfD),
        C::Int<&T::FChildhoodCnt>(u"CHILDHOODCNT", 0, T::sfB),
        C::Int<&T::FJuChildhoodCnt>(u"JUCHILDHOODCNT", 0, T::sfB),
        C::Int<&T::FOldInmateCnt>(u"OLDINMATECNT", 0, T::sfD),
        C::Int<&T::FOldCnt>(u"OLDCNT", 0, T::sfD),
        C::Int<&T::FJuOldCnt>(u"JUOLDCNT", 0, T::sfD),
        C::Int<&T::FSpHcInmateCnt>(u"SPHCINMATECNT", 0, T::sfD),
        C::Int<&T::FSpHcCnt>(u"SPHCCNT", 0, T::sfD),
        C::Int<&T::FHcCnt>(u"HCCNT", 0, T::sfD),
        C::Code<&T::FSeihoInpDiv, kodAuto>(u"SEIHOINPDIV"),
        C::Curr<&T::FInpPayLifeIns1>(u"INPPAYLIFEINS1"),
        C::Curr<&T::FInpPayLifeIns2>(u"INPPAYLIFEINS2"),
        C::Curr<&T::FInpPayLifeIns3>(u"INPPAYLIFEINS3"),
        C::Curr<&T::FInpPayPrivate1>(u"INPPAYPRIVATE1"),
        C::Curr<&T::FInpPayPrivate2>(u"INPPAYPRIVATE2"),
        C::Curr<&T::FInpDecLifeIns>(u"INPDECLIFEINS", 0, T::sfD),
        C::Code<&T::FDamageInsInpDiv, kodAuto>(u"DAMAGEINSINPDIV"),
        C::Curr<&T::FInpPayLDamageIns>(u"INPPAYLDAMAGEINS", 0, T::sfD),
        C::Curr<&T::FInpPaySDamageIns>(u"INPPAYSDAMAGEINS", 0, T::sfB),
        C::Curr<&T::FInpDecDamageIns>(u"INPDECDAMAGEINS", 0, T::sfD),
        C::Curr<&T::FInpDecSocialIns1>(u"INPDECSOCIALINS1", 0, T::sfD),
        C::Curr<&T::FInpDecSocialIns2>(u"INPDECSOCIALINS2"),
        C::Curr<&T::FInpDecSocialIns>(u"INPDECSOCIALINS", 0, T::sfD),
        C::Curr<&T::FInpKigyoKyosai>(u"INPKIGYOKYOSAI", 0, T::sfB),
        C::Curr<&T::FInpHcKyosai>(u"INPHCKYOSAI", 0, T::sfB),
        C::Curr<&T::FInpDecMutual>(u"INPDECMUTUAL", 0, T::sfD),
        C::Flag<&T::FSpHaiguDecDiv, blTrue>(u"SPHAIGUDECDIV", 0, T::sfB),
        C::Curr<&T::FInpHaiguShotoku>(u"INPHAIGUSHOTOKU", 0, T::sfD),
        C::Curr<&T::FInpDecSpHaigu>(u"INPDECSPHAIGU", 0, T::sfD),
        C::Date<&T::FHouseDate>(u"HOUSEDATE", 0, T::sfB),
        C::Curr<&T::FInpDecSpHouse>(u"INPDECSPHOUSE", 0, T::sfD),
        C::Text<&T::FZenshokuAddress1>(u"ZENSHOKUADDRESS1", 40, 0, T::sfC),
        C::Text<&T::FZenshokuAddress2>(u"ZENSHOKUADDRESS2", 40, 0, T::sfC),
        C::Text<&T::FZenshokuName>(u"ZENSHOKUNAME", 64, 0, T::sfC),
        C::Date<&T::FZenshokuRetireDay>(u"ZENSHOKURETIREDAY", 0, T::sfD),
        C::Curr<&T::FZenshokuPay>(u"ZENSHOKUPAY", 0, T::sfD),
        C::Curr<&T::FZenshokuTax>(u"ZENSHOKUTAX", 0, T::sfD),
        C::Curr<&T::FZenshokuShaho>(u"ZENSHOKUSHAHO", 0, T::sfD),
        C::Code<&T::FJuminzeiDiv, jdSp>(u"JUMINZEIDIV", 0, T::sfC),
        C::Flag<&T::FAosenDiv, blFalse>(u"AOSENDIV", 0, T::sfC),
        C::Flag<&T::FSummaryDiv, blTrue>(u"SUMMARYDIV"),
        // A text of several lines; its width is the setter's, by year.
        C::Custom<&T::FSummary>(
            u"SUMMARY", [](T& r, const TField& f) { r.FSummary = f.AsString(); },
            [](const T& r, TField& f) { f.SetAsString(r.FSummary); }, 0, T::sfC,
            [](const T& r) { return r.FSummary.empty(); }),
        C::Curr<&T::FSaTotalPay>(u"SATOTALPAY", 0, T::sfB),
        C::Curr<&T::FSaTotalShaho>(u"SATOTALSHAHO", 0, T::sfB),
        C::Curr<&T::FSaTotalGensen>(u"SATOTALGENSEN", 0, T::sfB),
        C::Curr<&T::FBoTotalPay>(u"BOTOTALPAY", 0, T::sfB),
        C::Curr<&T::FBoTotalShaho>(u"BOTOTALSHAHO", 0, T::sfB),
        C::Curr<&T::FBoTotalGensen>(u"BOTOTALGENSEN", 0, T::sfB),
        C::Curr<&T::FPayUchi>(u"PAYUCHI", 0, T::sfC),
        C::Curr<&T::FGensenUchi>(u"GENSENUCHI", 0, T::sfC),
        C::Curr<&T::FDecSocialInsUchi>(u"DECSOCIALINSUCHI"),
        C::Curr<&T::FSalaryAmount>(u"SALARYAMOUNT"),
        C::Curr<&T::FSShahoAmount>(u"SSHAHOAMOUNT"),
        C::Curr<&T::FSTaxAmount>(u"STAXAMOUNT"),
        C::Curr<&T::FBonusAmount>(u"BONUSAMOUNT"),
        C::Curr<&T::FBShahoAmount>(u"BSHAHOAMOUNT"),
        C::Curr<&T::FBTaxAmount>(u"BTAXAMOUNT"),
        C::Curr<&T::FTotalAmount>(u"TOTALAMOUNT", 0, T::sfC),
        C::Curr<&T::FTotalTaxAmount>(u"TOTALTAXAMOUNT", 0, T::sfC),
        C::Curr<&T::FAmountDecIncome>(u"AMOUNTDECINCOME"),
        C::Curr<&T::FDecSocialIns>(u"DECSOCIALINS", 0, T::sfC),
        C::Curr<&T::FDecShinkoku>(u"DECSHINKOKU", 0, T::sfC),
        C::Curr<&T::FDecMutual>(u"DECMUTUAL", 0, T::sfC),
        C::Curr<&T::FDecLifeIns>(u"DECLIFEINS", 0, T::sfC),
        C::Curr<&T::FDecDamageIns>(u"DECDAMAGEINS", 0, T::sfC),
        C::Curr<&T::FDecSpHaigu>(u"DECSPHAIGU", 0, T::sfC),
        C::Curr<&T::FDecTotal>(u"DECTOTAL"),
        C::Curr<&T::FDecIncomeTotal>(u"DECINCOMETOTAL"),
        C::Curr<&T::FTaxationIncome>(u"TAXATIONINCOME"),
        C::Curr<&T::FYearTax>(u"YEARTAX", 0, T::sfC),
        C::Curr<&T::FDecSpGetHouse>(u"DECSPGETHOUSE", 0, T::sfC),
        C::Curr<&T::FBalanceYearTax>(u"BALANCEYEARTAX", 0, T::sfC),
        // These two are read into the record but never written back: they are always written NULL.
        C::Custom<&T::FSpGenzeiAmount>(
            u"SPGENZEIAMOUNT",
            [](T& r, const TField& f) { FieldToNumCurr(r.FSpGenzeiAmount, f); },
            [](const T&, TField& f) { f.Clear(); }),
        C::Custom<&T::FSpGenzeiYearTax>(
            u"SPGENZEIYEARTAX",
            [](T& r, const TField& f) { FieldToNumCurr(r.FSpGenzeiYearTax, f); },
            [](const T&, TField& f) { f.Clear(); }),
        C::Curr<&T::FOverAmount>(u"OVERAMOUNT"),
        C::Curr<&T::FLastSalaryTax>(u"LASTSALARYTAX"),
        C::Curr<&T::FUnpaidSalaryTax>(u"UNPAIDSALARYTAX"),
        C::Curr<&T::FBalanceReturn>(u"BALANCERETURN"),
        C::Curr<&T::FYearReturn>(u"YEARRETURN"),
        C::Curr<&T::FNextReturn>(u"NEXTRETURN"),
        C::Curr<&T::FCollectSaLast>(u"COLLECTSALAST"),
        C::Curr<&T::FCollectSaNext>(u"COLLECTSANEXT"),
        C::Int<&T::FNenFuyoCnt>(u"NENFUYOCNT"),
        C::Curr<&T::FInpNoTaxAmount>(u"INPNOTAXAMOUNT"),
        C::Curr<&T::FHaiguShotoku>(u"HAIGUSHOTOKU", 0, T::sfC),
        C::Code<&T::FMonTransmitDiv, tmdInit>(u"MONTRANSMITDIV"),
        C::Code<&T::FNenTransmitDiv, tmdInit>(u"NENTRANSMITDIV"),
        C::Custom<&T::FNenState>(
            u"NENSTATE", [](T& r, const TField& f) { FieldToBoolean(r.FNenState, f, false); },
            [](const T& r, TField& f) { BooleanToField(f, r.FNenState); }, 0, 0,
            [](const T& r) { return !r.FNenState; }),
        C::Flag<&T::FHokkaidoNenchoDiv, blFalse>(u"HOKKAIDONENCHODIV"),
        C::Flag<&T::FHokkaidoAccount, blFalse>(u"HOKKAIDOACCOUNT"),
        C::Flag<&T::FHokkaidoOfficer, blFalse>(u"HOKKAIDOOFFICER"),
        C::Flag<&T::FHokkaidoOver, blFalse>(u"HOKKAIDOOVER"),
        C::Text<&T::FWarning>(u"WARNING", 80),
        C::Text<&T::FErr>(u"ERR", 20),
        C::Code<&T::FPrnBoDiv, prdNotPrn>(u"PRNBODIV"),
        C::Code<&T::FPrnGensenDiv, prdNotPrn>(u"PRNGENSENDIV"),
        C::Int<&T::FLastPayDataId>(u"LASTPAYDATAID"),
        C::Int<&T::FStfSeiriNo>(u"STFSEIRINO"),
        C::Curr<&T::FInpDecSocialIns3>(u"INPDECSOCIALINS3"),
        C::Curr<&T::FInpPrivatePension>(u"INPPRIVATEPENSION", 0, T::sfB),
        C::Curr<&T::FInpSocialMutual>(u"INPSOCIALMUTUAL", 1, T::sfC),
        C::Code<&T::FBettoRendoDiv, brdTouBetto>(u"BETTORENDODIV", 1),
        C::Text<&T::FMinasiWarning>(u"MINASIWARNING", 20, 1),
        C::Code<&T::FSortRetireDiv, srtZaishoku>(u"SORTRETIREDIV", 2),
        C::Curr<&T::FDecKokuminNenkin>(u"DECKOKUMINNENKIN", 3, T::sfC),
        C::Flag<&T::FKyuho_TeishutuDiv, blFalse>(u"KYUHO_TEISHUTUDIV", 4),
        C::Curr<&T::FInpSimBothJishin>(u"INPSIMBOTHJISHIN", 5),
        C::Curr<&T::FInpSimBothKyuChoki>(u"INPSIMBOTHKYUCHOKI", 5),
        C::Curr<&T::FInpSimOnlyJishin>(u"INPSIMONLYJISHIN", 5),
        C::Curr<&T::FInpSimOnlyKyuChoki>(u"INPSIMONLYKYUCHOKI", 5),
        C::Text<&T::FJyuNowAddress1>(u"JYUNOWADDRESS1", 40, 6),
        C::Text<&T::FJyuNowAddress2>(u"JYUNOWADDRESS2", 40, 6),
        C::Text<&T::FJyu1GATU1Address1>(u"JYU1GATU1ADDRESS1", 40, 6),
        C::Text<&T::FJyu1GATU1Address2>(u"JYU1GATU1ADDRESS2", 40, 6),
        C::Text<&T::FJyuBukkenAddress1>(u"JYUBUKKENADDRESS1", 40, 6),
        C::Text<&T::FJyuBukkenAddress2>(u"JYUBUKKENADDRESS2", 40, 6),
        C::Curr<&T::FJyuShinJyuZan>(u"JYUSHINJYUZAN", 6),
        C::Curr<&T::FJyuZouKaiJyuZan>(u"JYUZOUKAIJYUZAN", 6),
        C::Curr<&T::FJyuBaseYearTax>(u"JYUBASEYEARTAX", 6),
        C::Curr<&T::FJyuBaseAddRishiGaku>(u"JYUBASEADDRISHIGAKU", 6),
        C::Curr<&T::FJyuLessGaku>(u"JYULESSGAKU", 6),
        C::Curr<&T::FJyuKojoMikomiGaku>(u"JYUKOJOMIKOMIGAKU", 6),
        C::Curr<&T::FJyuShiKojoGaku>(u"JYUSHIKOJOGAKU", 6),
        C::Curr<&T::FJyuKenKojoGaku>(u"JYUKENKOJOGAKU", 6),
        C::Text<&T::FJyuTel1>(u"JYUTEL1", 6, 6),
        C::Text<&T::FJyuTel2>(u"JYUTEL2", 4, 6),
        C::Text<&T::FJyuTel3>(u"JYUTEL3", 4, 6),
        C::Text<&T::FGgsNowAddress1>(u"GGSNOWADDRESS1", 40, 7),
        C::Text<&T::FGgsNowAddress2>(u"GGSNOWADDRESS2", 40, 7),
        C::Text<&T::FGgsH20Address1>(u"GGSH20ADDRESS1", 40, 7),
        C::Text<&T::FGgsH20Address2>(u"GGSH20ADDRESS2", 40, 7),
        C::Text<&T::FGgsH19Address1>(u"GGSH19ADDRESS1", 40, 7),
        C::Text<&T::FGgsH19Address2>(u"GGSH19ADDRESS2", 40, 7),
        C::Text<&T::FGgsTel1>(u"GGSTEL1", 6, 7),
        C::Text<&T::FGgsTel2>(u"GGSTEL2", 4, 7),
        C::Text<&T::FGgsTel3>(u"GGSTEL3", 4, 7),
        C::Int<&T::FGgsTownCd>(u"GGSTOWNCD", 7),
        C::Text<&T::FGgsTownName>(u"GGSTOWNNAME", 20, 7),
        C::Date<&T::FJyuShinchikuDay>(u"JYUSHINCHIKUDAY", 8),
        C::Date<&T::FJyuZoukaichikuDay>(u"JYUZOUKAICHIKUDAY", 8),
        C::Int<&T::FUnder16FuyoCnt>(u"UNDER16FUYOCNT", 9, T::sfD),
        C::Code<&T::FeTaxShinkokuDiv, etsInit>(u"ETAXSHINKOKUDIV", 10),
        C::Code<&T::FeLTaxShinkokuDiv, elsShinki>(u"ELTAXSHINKOKUDIV", 10),
        C::Text<&T::FFutsuchoshuReason>(u"FUTSUCHOSHU_REASON", 20, 11, T::sfC),
        C::Code<&T::FFirstSendMargeDiv, fsmInit>(u"FIRSTSENDMARGEDIV", 12),
        C::Curr<&T::FInpNewIppanIns>(u"INPNEWIPPANINS", 13, T::sfD),
        C::Curr<&T::FInpOldIppanIns>(u"INPOLDIPPANINS", 13, T::sfD),
        C::Curr<&T::FInpCareIns>(u"INPCAREINS", 13, T::sfD),
        C::Curr<&T::FInpNewPrivateIns>(u"INPNEWPRIVATEINS", 13, T::sfD),
        C::Curr<&T::FInpOldPrivateIns>(u"INPOLDPRIVATEINS", 13, T::sfD),
        C::Curr<&T::FInpOtherSocialIns>(u"INPOTHERSOCIALINS", 13, T::sfB),
        C::Curr<&T::FNenchoYearTax>(u"NENCHOYEARTAX", 14, T::sfC),
        C::Text<&T::FNoTaxMemo1>(u"NOTAXMEMO1", 20, 15),
        C::Text<&T::FNoTaxMemo2>(u"NOTAXMEMO2", 20, 15),
        C::Text<&T::FKojinNo_GUID>(u"KOJINNO_GUID", 32, 16, T::sfC),
        C::Text<&T::FKojinNo_Reason>(u"KOJINNO_REASON", 40, 16),
        C::Int<&T::FHikyojyuFuyoCnt>(u"HIKYOJYUFUYOCNT", 17, T::sfC),
    };
  }
};

// The table for code outside the struct; Assign and ColumnOf below go through it too.
const TY40ColumnTable<TSaGensen>& SaGensenColumns() { return TSaGensenColumns::Table(); }

// Kanyo must not be null, as the body already reads its year. The record keeps the pointer and
// does not own it. Both town codes start as NoTownCd, which their getters present as FNoneTownCd.
TSaGensen::TSaGensen(TKanyo* Kanyo) : FKanyo(Kanyo), FAgeClc(std::make_unique<TAgeClc>(Kanyo)) {
  FJushoTownCd.SetAsInteger(NoTownCd);
  FKyuhoTownCd.SetAsInteger(NoTownCd);
  // A null year counts as before 2005 in IsBeforeAutoOldYears, so it is excluded separately: the
  // mark starts as true for 2004, and as false for 2005 and for an unknown year.
  FIsOldAutoDiv = IsBeforeAutoOldYears() && !FKanyo->MakeYear().IsNull() ? blTrue : blFalse;
  // TownCdOf hands out a reference to this number in place of a missing town, so it is made
  // read-only against writes by a caller.
  FNoneTownCd.SetROnly(true);
}

// Defined here because unique_ptr needs the complete types of what it deletes, and this file has
// them.
TSaGensen::~TSaGensen() = default;

// Makes this record a copy of Source, including its changed mark, so a copy of an altered record
// is altered as well. A null source and the record itself are ignored. The fields are copied by
// the column table and not through the setters, so no change family fires: neither NenState nor
// TKanyo is touched as a side effect. Members outside the table have to be copied one by one, and
// a new one needs its own line here.
void TSaGensen::Assign(const TSaGensen* Source) {
  if (Source == nullptr || Source == this) return;
  FWriteMode = Source->FWriteMode;
  FIsAlt = Source->FIsAlt;
  FKanyo = Source->FKanyo;
  // The dependants controller belongs to the record it was made for.
  FFuyoDBCtrl.reset();
  SaGensenColumns().Copy(*this, *Source);
  FDecMutualUchi.Assign(Source->FDecMutualUchi);
  FNoneTownCd.Assign(Source->FNoneTownCd);
  FBukaName = Source->FBukaName;
  FTownName = Source->FTownName;
  // The contents are copied into this record's own calculator; the two records never share one.
  FAgeClc->Assign(Source->FAgeClc.get());
}

void TSaGensen::SetIsChgWMode(bool Value) {
  if (Value) FWriteMode = wmAppend;
  FIsChgWMode = true;
}

// ---- Setter families

void TSaGensen::MarkChange(TSetFamily Family, bool Changed, bool ResetNenState) {
  // The three effects are independent. Any change marks the record; sfB and sfD switch NenState
  // off; sfC and sfD tell TKanyo that a calculation is due. A new birthday (sfD) therefore does
  // all three, a new sex (sfB) the first two, a new address (sfC) the first and third, and sfA
  // only the first.
  if (Changed) FIsAlt = true;
  // This goes by ResetNenState and not by Changed, because the caller may judge a difference by
  // another measure than the assignment does, as SetNum does.
  if ((Family == sfB || Family == sfD) && ResetNenState) SetNenState(false);
  if ((Family == sfC || Family == sfD) && Changed) FKanyo->SetIsChangeSaGensen(lcNeedCalc);
}

// The family is found by the address of the member, so Member has to point at a field of this very
// object.
TSaGensen::TSetFamily TSaGensen::FamilyOf(const void* Member) const {
  return static_cast<TSetFamily>(ColumnOf(Member).Family);
}

// Finds the table entry by comparing addresses within this record. A local variable, a field of
// another record or a field without a column is a programming error and ends in the assertion, not
// in a default family.
const TY40Column<TSaGensen>& TSaGensen::ColumnOf(const void* Member) const {
  const TY40Column<TSaGensen>* column = SaGensenColumns().ColumnOf(*this, Member);
  Y40Assert(column != nullptr, u"Y40SaGensen");
  return *column;
}

// The usual setter for numbers. Two measures are used: the changed mark follows AssignNumChanged,
// while NenState goes off only when the values differ with null counted as 0. Filling a null
// amount with 0 therefore leaves a finished adjustment alone, and setting it to 1 ends it in a
// field of family sfB or sfD.
void TSaGensen::SetNum(TQvNum& Field, const TQvNum& Value) {
  const TSetFamily Family = FamilyOf(&Field);
  // Compared before the assignment, which overwrites the old value; afterwards the two would be
  // equal.
  const bool differs = DiffersByValue(Field, Value);
  bool changed = false;
  AssignNumChanged(Field, Value, changed);
  MarkChange(Family, changed, differs);
}

// For amounts where the plain result of the assignment decides. Unlike in SetNum, null and 0 are
// not treated as the same here, so whatever AssignNumChanged reports as a change also switches
// NenState off in the families sfB and sfD.
void TSaGensen::SetNumStrict(TQvNum& Field, const TQvNum& Value) {
  bool changed = false;
  AssignNumChanged(Field, Value, changed);
  MarkChange(FamilyOf(&Field), changed, changed);
}

void TSaGensen::SetDate(TssDate& Field, const TssDate& Value) {
  bool changed = false;
  AssignDateChanged(Field, Value, changed);
  MarkChange(FamilyOf(&Field), changed, changed);
}

// The width comes from the column entry, so a wider column needs a change in the table only and
// the setters follow. The entry is looked up once and gives both the width and the family.
void TSaGensen::SetText(String& Field, const String& Value) {
  const TY40Column<TSaGensen>& column = ColumnOf(&Field);
  bool changed = false;
  AssignTextChanged(Field, changed, Value, column.Bytes);
  MarkChange(static_cast<TSetFamily>(column.Family), changed, changed);
}

// For KANA and KANJI, whose table entries say sfD.
void TSaGensen::SetNameText(String& Field, const String& Value) {
  // The adjustment is off as soon as the name differs, even when the width is refused.
  if (Value != Field) SetNenState(false);
  bool changed = false;
  AssignTextChanged(Field, changed, Value, ColumnOf(&Field).Bytes);
  // sfC with no reset: NenState was handled above by comparing the texts, so only the changed mark
  // and the message to TKanyo remain.
  MarkChange(sfC, changed, false);
}

// The field is a TBool and the argument a plain bool, so after a call the field stands for one of
// the two values.
void TSaGensen::SetFlag(TBool& Field, bool Value) {
  bool changed = false;
  AssignTBoolChanged(Field, changed, Value);
  MarkChange(FamilyOf(&Field), changed, changed);
}

// The template's body is in this file, so a setter for another enum type has to be defined here to
// use it.
template <class E>
void TSaGensen::SetEnum(E& Field, E Value) {
  bool changed = false;
  AssignByteChanged(Field, changed, Value);
  MarkChange(FamilyOf(&Field), changed, changed);
}

// ---- Setters with their own rules

const TQvNum& TSaGensen::TownCdOf(const TQvNum& Field) const {
  return IsNoTownCd(Field) ? FNoneTownCd : Field;
}

const TQvNum& TSaGensen::JushoTownCd() const { return TownCdOf(FJushoTownCd); }

const TQvNum& TSaGensen::KyuhoTownCd() const { return TownCdOf(FKyuhoTownCd); }

// Value is the caller's own variable: a null in it is replaced by NoTownCd, and the caller sees
// that afterwards. The field itself thus never receives a null through this setter.
void TSaGensen::SetJushoTownCd(TQvNum& Value) {
  if (Value.IsNull()) Value.SetAsInteger(NoTownCd);
  SetNum(FJushoTownCd, Value);
}

// Follows the same null rule as SetJushoTownCd, and the caller's variable is changed in the same
// way.
void TSaGensen::SetKyuhoTownCd(TQvNum& Value) {
  if (Value.IsNull()) Value.SetAsInteger(NoTownCd);
  // Tested before SetNum stores the new code, as the comparison needs the old one. Only a finished
  // state goes back to lcNeedCalc; any other state of SoukatsuRendoDiv stays as it is.
  if (DiffersByValue(FKyuhoTownCd, Value) && FKanyo->SoukatsuRendoDiv() == lcDone) {
    FKanyo->SetSoukatsuRendoDiv(lcNeedCalc);
  }
  SetNum(FKyuhoTownCd, Value);
}

// 2004 gives true and 2005 gives false. A null year gives true, so callers for whom an unknown
// year matters have to test for it themselves, as the constructor does.
bool TSaGensen::IsBeforeAutoOldYears() const {
  const TQvNum& year = FKanyo->MakeYear();
  return year.IsNull() || year.AsInteger() < AutoOldEndYear;
}

// From 2005 on this is false whatever the field holds, so a mark left in an older record has no
// effect.
bool TSaGensen::IsOldAutoDiv() const {
  return IsBeforeAutoOldYears() && TBoolToBoolean(FIsOldAutoDiv);
}

// Before 2005 this is an ordinary flag setter. From 2005 on Value is ignored and false is stored,
// so even a call with true clears the mark.
void TSaGensen::SetIsOldAutoDiv(bool Value) {
  if (IsBeforeAutoOldYears()) {
    SetFlag(FIsOldAutoDiv, Value);
    return;
  }
  // Remembered before the assignment. Only a mark that really was true had an influence on the
  // adjustment, so only its removal switches NenState off.
  const bool wasTrue = FIsOldAutoDiv == blTrue;
  bool changed = false;
  AssignTBoolChanged(FIsOldAutoDiv, changed, false);
  // sfA instead of the family in the table, because NenState is handled on the next line by the
  // old value.
  MarkChange(sfA, changed, false);
  if (wasTrue) SetNenState(false);
}

void TSaGensen::SetRetireDiv(TRetireDiv Value) {
  SetEnum(FRetireDiv, Value);
  // Follows the retirement kind on every call: srtZaishoku for rtInit and srtTaishoku for each
  // other kind. It has no setter of its own here, so the two agree after any call.
  FSortRetireDiv = Value == rtInit ? srtZaishoku : srtTaishoku;
}

void TSaGensen::SetJuminzeiDiv(TJuminzeiDiv Value) {
  bool changed = false;
  AssignByteChanged(FJuminzeiDiv, changed, Value);
  // The family is sfC, which has no part in NenState: a change marks the record and tells TKanyo,
  // but leaves the adjustment in place.
  MarkChange(FamilyOf(&FJuminzeiDiv), changed, false);
  // The same step back from lcDone as in SetKyuhoTownCd, here on a reported change.
  if (changed && FKanyo->SoukatsuRendoDiv() == lcDone) FKanyo->SetSoukatsuRendoDiv(lcNeedCalc);
}

void TSaGensen::SetSummary(const String& Value) {
  const TQvNum& year = FKanyo->MakeYear();
  // 2015 still allows 426 bytes and 2016 allows 546. An unknown year takes the short limit.
  const bool isLong = !year.IsNull() && year.AsInteger() > LongSummaryAfterYear;
  bool changed = false;
  bool unused = false;
  AssignMemoChanged2(FSummary, changed, Value, unused,
                     isLong ? LongSummaryBytes : ShortSummaryBytes);
  // The width was chosen by the year above, so only the family is taken from the column entry.
  MarkChange(FamilyOf(&FSummary), changed, false);
}

void TSaGensen::SetOverAmount(const TQvNum& Value) {
  // The old amount is needed for the comparison, so this comes before SetNum. A different amount
  // moves UchiwakeRendoDiv from lcNeedCalc back to lcInit; its other states are left alone.
  if (DiffersByValue(FOverAmount, Value) && FKanyo->UchiwakeRendoDiv() == lcNeedCalc) {
    FKanyo->SetUchiwakeRendoDiv(lcInit);
  }
  SetNum(FOverAmount, Value);
}

// Setting the state that is already there does nothing, so setters can call this with false as
// often as they like. Only the step from true to false touches the transmission state and the
// totals in TKanyo; the step to true just stores the value and marks the record.
void TSaGensen::SetNenState(bool Value) {
  if (FNenState && !Value) {
    // A finished transmission goes back to tmdIniTran when the adjustment behind it ends; other
    // transmission states are kept. The setter does not come back here, as its column names
    // neither sfB nor sfD.
    if (FNenTransmitDiv == tmdFinTran) SetNenTransmitDiv(tmdIniTran);
    ResetKanyoLinkedTotals(FKanyo);
  }
  if (FNenState == Value) return;
  FNenState = Value;
  FIsAlt = true;
}

// The stored choice counts only when TKanyo reports IsRendoQvSeries. Otherwise the answer is
// derived from NenDspDiv, so the value read can differ from the one set last.
TBettoRendoDiv TSaGensen::BettoRendoDiv() const {
  if (FKanyo->IsRendoQvSeries()) return FBettoRendoDiv;
  return FKanyo->NenDspDiv() ? brdTouRendo : brdTouBetto;
}

// Compares with the stored field and not with the getter, whose answer may be derived. The same
// value again changes nothing, and NenState then stays on.
void TSaGensen::SetBettoRendoDiv(TBettoRendoDiv Value) {
  if (FBettoRendoDiv == Value) return;
  // Directly: the transmission state stays as it is.
  FNenState = false;
  FBettoRendoDiv = Value;
  FIsAlt = true;
}

// The names use SetNameText, so that any difference in the text ends the adjustment before the
// width is checked.
void TSaGensen::SetKana(const String& Value) { SetNameText(FKana, Value); }

void TSaGensen::SetKanji(const String& Value) { SetNameText(FKanji, Value); }

// ---- Setters by family

void TSaGensen::SetId(const TQvNum& Value) { SetNum(FId, Value); }

void TSaGensen::SetTeishutuDiv(bool Value) { SetFlag(FTeishutuDiv, Value); }

void TSaGensen::SetBukaCd(const TQvNum& Value) { SetNum(FBukaCd, Value); }

void TSaGensen::SetStaffNo(const TQvNum& Value) { SetNum(FStaffNo, Value); }

// An sfB field: a change ends the adjustment but sends no message to TKanyo.
void TSaGensen::SetDutyDiv(TStaffDiv Value) { SetEnum(FDutyDiv, Value); }

void TSaGensen::SetExecutive(const String& Value) { SetText(FExecutive, Value); }

void TSaGensen::SetSex(TSex Value) { SetEnum(FSex, Value); }

void TSaGensen::SetZip(const String& Value) { SetText(FZip, Value); }

void TSaGensen::SetKoyomiBirthDay(TKoyomi Value) { SetEnum(FKoyomiBirthDay, Value); }

// An sfD field, as the age decides allowances: a change ends the adjustment and also tells TKanyo.
void TSaGensen::SetBirthDay(const TssDate& Value) { SetDate(FBirthDay, Value); }

void TSaGensen::SetAddress1(const String& Value) { SetText(FAddress1, Value); }

void TSaGensen::SetAddress2(const String& Value) { SetText(FAddress2, Value); }

void TSaGensen::SetJoinDay(const TssDate& Value) { SetDate(FJoinDay, Value); }

void TSaGensen::SetTaxTableDiv(TTaxTableDiv Value) { SetEnum(FTaxTableDiv, Value); }

void TSaGensen::SetBioDiv(TBioDiv Value) { SetEnum(FBioDiv, Value); }

void TSaGensen::SetBastDiv(TBastDiv Value) { SetEnum(FBastDiv, Value); }

void TSaGensen::SetCalcDiv(bool Value) { SetFlag(FCalcDiv, Value); }

void TSaGensen::SetHandicapDiv(THandicapDiv Value) { SetEnum(FHandicapDiv, Value); }

void TSaGensen::SetKafuDiv(TKafuDiv Value) { SetEnum(FKafuDiv, Value); }

void TSaGensen::SetIsStudent(bool Value) { SetFlag(FIsStudent, Value); }

void TSaGensen::SetKind(const String& Value) { SetText(FKind, Value); }

void TSaGensen::SetMiseinenDiv(bool Value) { SetFlag(FMiseinenDiv, Value); }

void TSaGensen::SetIsAccident(bool Value) { SetFlag(FIsAccident, Value); }

void TSaGensen::SetSaigaiYuyo(const TQvNum& Value) { SetNum(FSaigaiYuyo, Value); }

void TSaGensen::SetIsForeigner(bool Value) { SetFlag(FIsForeigner, Value); }

void TSaGensen::SetRetireDay(const TssDate& Value) { SetDate(FRetireDay, Value); }

void TSaGensen::SetFuyoMeisaiDiv(TInpDiv Value) { SetEnum(FFuyoMeisaiDiv, Value); }

void TSaGensen::SetHaiguDecDiv(THaiguDecDiv Value) { SetEnum(FHaiguDecDiv, Value); }

// Of the dependant counts that follow, the child counts are sfB and the others sfD. Because of
// SetNum, replacing a null count by 0 does not end the adjustment, which matters when CntFuyo
// writes zeros for categories nobody falls into.
void TSaGensen::SetCommonFuyoCnt(const TQvNum& Value) { SetNum(FCommonFuyoCnt, Value); }

void TSaGensen::SetJuCommonFuyoCnt(const TQvNum& Value) { SetNum(FJuCommonFuyoCnt, Value); }

void TSaGensen::SetTokuFuyoCnt(const TQvNum& Value) { SetNum(FTokuFuyoCnt, Value); }

void TSaGensen::SetJuTokuFuyoCnt(const TQvNum& Value) { SetNum(FJuTokuFuyoCnt, Value); }

void TSaGensen::SetChildhoodCnt(const TQvNum& Value) { SetNum(FChildhoodCnt, Value); }

void TSaGensen::SetJuChildhoodCnt(const TQvNum& Value) { SetNum(FJuChildhoodCnt, Value); }

void TSaGensen::SetOldInmateCnt(const TQvNum& Value) { SetNum(FOldInmateCnt, Value); }

void TSaGensen::SetOldCnt(const TQvNum& Value) { SetNum(FOldCnt, Value); }

void TSaGensen::SetJuOldCnt(const TQvNum& Value) { SetNum(FJuOldCnt, Value); }

void TSaGensen::SetSpHcInmateCnt(const TQvNum& Value) { SetNum(FSpHcInmateCnt, Value); }

void TSaGensen::SetSpHcCnt(const TQvNum& Value) { SetNum(FSpHcCnt, Value); }

void TSaGensen::SetHcCnt(const TQvNum& Value) { SetNum(FHcCnt, Value); }

void TSaGensen::SetSeihoInpDiv(TKojoInpDiv Value) { SetEnum(FSeihoInpDiv, Value); }

// The amounts paid into life and private insurance name no family, while the resulting deduction
// in INPDECLIFEINS is sfD.
void TSaGensen::SetInpPayLifeIns1(const TQvNum& Value) { SetNum(FInpPayLifeIns1, Value); }

void TSaGensen::SetInpPayLifeIns2(const TQvNum& Value) { SetNum(FInpPayLifeIns2, Value); }

void TSaGensen::SetInpPayLifeIns3(const TQvNum& Value) { SetNum(FInpPayLifeIns3, Value); }

void TSaGensen::SetInpPayPrivate1(const TQvNum& Value) { SetNum(FInpPayPrivate1, Value); }

void TSaGensen::SetInpPayPrivate2(const TQvNum& Value) { SetNum(FInpPayPrivate2, Value); }

void TSaGensen::SetInpDecLifeIns(const TQvNum& Value) { SetNum(FInpDecLifeIns, Value); }

void TSaGensen::SetDamageInsInpDiv(TKojoInpDiv Value) { SetEnum(FDamageInsInpDiv, Value); }

void TSaGensen::SetInpPayLDamageIns(const TQvNum& Value) { SetNum(FInpPayLDamageIns, Value); }

void TSaGensen::SetInpPaySDamageIns(const TQvNum& Value) { SetNum(FInpPaySDamageIns, Value); }

void TSaGensen::SetInpDecDamageIns(const TQvNum& Value) { SetNum(FInpDecDamageIns, Value); }

// One of the amounts with the strict comparison: here null and 0 are not taken as equal when
// NenState is decided.
void TSaGensen::SetInpDecSocialIns1(const TQvNum& Value) {
  SetNumStrict(FInpDecSocialIns1, Value);
}

void TSaGensen::SetInpDecSocialIns2(const TQvNum& Value) { SetNum(FInpDecSocialIns2, Value); }

void TSaGensen::SetInpDecSocialIns(const TQvNum& Value) { SetNum(FInpDecSocialIns, Value); }

void TSaGensen::SetInpKigyoKyosai(const TQvNum& Value) { SetNum(FInpKigyoKyosai, Value); }

void TSaGensen::SetInpHcKyosai(const TQvNum& Value) { SetNum(FInpHcKyosai, Value); }

void TSaGensen::SetInpDecMutual(const TQvNum& Value) { SetNum(FInpDecMutual, Value); }

void TSaGensen::SetSpHaiguDecDiv(bool Value) { SetFlag(FSpHaiguDecDiv, Value); }

// Strict like SetInpDecSocialIns1.
void TSaGensen::SetInpHaiguShotoku(const TQvNum& Value) {
  SetNumStrict(FInpHaiguShotoku, Value);
}

void TSaGensen::SetInpDecSpHaigu(const TQvNum& Value) { SetNum(FInpDecSpHaigu, Value); }

void TSaGensen::SetHouseDate(const TssDate& Value) { SetDate(FHouseDate, Value); }

void TSaGensen::SetInpDecSpHouse(const TQvNum& Value) { SetNum(FInpDecSpHouse, Value); }

// The former employer's address and name are sfC and leave NenState alone. The day of leaving and
// the three amounts further down are sfD, so changing those also ends the adjustment.
void TSaGensen::SetZenshokuAddress1(const String& Value) {
  SetText(FZenshokuAddress1, Value);
}

void TSaGensen::SetZenshokuAddress2(const String& Value) {
  SetText(FZenshokuAddress2, Value);
}

void TSaGensen::SetZenshokuName(const String& Value) { SetText(FZenshokuName, Value); }

void TSaGensen::SetZenshokuRetireDay(const TssDate& Value) {
  SetDate(FZenshokuRetireDay, Value);
}

void TSaGensen::SetZenshokuPay(const TQvNum& Value) { SetNum(FZenshokuPay, Value); }

void TSaGensen::SetZenshokuTax(const TQvNum& Value) { SetNum(FZenshokuTax, Value); }

void TSaGensen::SetZenshokuShaho(const TQvNum& Value) { SetNum(FZenshokuShaho, Value); }

void TSaGensen::SetAosenDiv(bool Value) { SetFlag(FAosenDiv, Value); }

void TSaGensen::SetSummaryDiv(bool Value) { SetFlag(FSummaryDiv, Value); }

// The six pay and bonus totals are sfB: a different total ends the adjustment, yet TKanyo is not
// told through this path.
void TSaGensen::SetSaTotalPay(const TQvNum& Value) { SetNum(FSaTotalPay, Value); }

void TSaGensen::SetSaTotalShaho(const TQvNum& Value) { SetNum(FSaTotalShaho, Value); }

void TSaGensen::SetSaTotalGensen(const TQvNum& Value) { SetNum(FSaTotalGensen, Value); }

void TSaGensen::SetBoTotalPay(const TQvNum& Value) { SetNum(FBoTotalPay, Value); }

void TSaGensen::SetBoTotalShaho(const TQvNum& Value) { SetNum(FBoTotalShaho, Value); }

void TSaGensen::SetBoTotalGensen(const TQvNum& Value) { SetNum(FBoTotalGensen, Value); }

// From here to SetBalanceYearTax no field is sfB or sfD. A calculation can therefore store its
// results in these fields without switching off the NenState they belong to.
void TSaGensen::SetPayUchi(const TQvNum& Value) { SetNum(FPayUchi, Value); }

void TSaGensen::SetGensenUchi(const TQvNum& Value) { SetNum(FGensenUchi, Value); }

void TSaGensen::SetDecSocialInsUchi(const TQvNum& Value) { SetNum(FDecSocialInsUchi, Value); }

void TSaGensen::SetSalaryAmount(const TQvNum& Value) { SetNum(FSalaryAmount, Value); }

void TSaGensen::SetSShahoAmount(const TQvNum& Value) { SetNum(FSShahoAmount, Value); }

void TSaGensen::SetSTaxAmount(const TQvNum& Value) { SetNum(FSTaxAmount, Value); }

void TSaGensen::SetBonusAmount(const TQvNum& Value) { SetNum(FBonusAmount, Value); }

void TSaGensen::SetBShahoAmount(const TQvNum& Value) { SetNum(FBShahoAmount, Value); }

void TSaGensen::SetBTaxAmount(const TQvNum& Value) { SetNum(FBTaxAmount, Value); }

void TSaGensen::SetTotalAmount(const TQvNum& Value) { SetNum(FTotalAmount, Value); }

void TSaGensen::SetTotalTaxAmount(const TQvNum& Value) { SetNum(FTotalTaxAmount, Value); }

void TSaGensen::SetAmountDecIncome(const TQvNum& Value) { SetNum(FAmountDecIncome, Value); }

void TSaGensen::SetDecSocialIns(const TQvNum& Value) { SetNum(FDecSocialIns, Value); }

void TSaGensen::SetDecShinkoku(const TQvNum& Value) { SetNum(FDecShinkoku, Value); }

void TSaGensen::SetDecMutual(const TQvNum& Value) { SetNum(FDecMutual, Value); }

void TSaGensen::SetDecLifeIns(const TQvNum& Value) { SetNum(FDecLifeIns, Value); }

void TSaGensen::SetDecDamageIns(const TQvNum& Value) { SetNum(FDecDamageIns, Value); }

void TSaGensen::SetDecSpHaigu(const TQvNum& Value) { SetNum(FDecSpHaigu, Value); }

void TSaGensen::SetDecTotal(const TQvNum& Value) { SetNum(FDecTotal, Value); }

void TSaGensen::SetDecIncomeTotal(const TQvNum& Value) { SetNum(FDecIncomeTotal, Value); }

void TSaGensen::SetTaxationIncome(const TQvNum& Value) { SetNum(FTaxationIncome, Value); }

void TSaGensen::SetYearTax(const TQvNum& Value) { SetNum(FYearTax, Value); }

void TSaGensen::SetDecSpGetHouse(const TQvNum& Value) { SetNum(FDecSpGetHouse, Value); }

void TSaGensen::SetBalanceYearTax(const TQvNum& Value) { SetNum(FBalanceYearTax, Value); }

void TSaGensen::SetLastSalaryTax(const TQvNum& Value) { SetNum(FLastSalaryTax, Value); }

void TSaGensen::SetUnpaidSalaryTax(const TQvNum& Value) { SetNum(FUnpaidSalaryTax, Value); }

void TSaGensen::SetBalanceReturn(const TQvNum& Value) { SetNum(FBalanceReturn, Value); }

void TSaGensen::SetYearReturn(const TQvNum& Value) { SetNum(FYearReturn, Value); }

void TSaGensen::SetNextReturn(const TQvNum& Value) { SetNum(FNextReturn, Value); }

void TSaGensen::SetCollectSaLast(const TQvNum& Value) { SetNum(FCollectSaLast, Value); }

void TSaGensen::SetCollectSaNext(const TQvNum& Value) { SetNum(FCollectSaNext, Value); }

void TSaGensen::SetNenFuyoCnt(const TQvNum& Value) { SetNum(FNenFuyoCnt, Value); }

void TSaGensen::SetInpNoTaxAmount(const TQvNum& Value) { SetNum(FInpNoTaxAmount, Value); }

void TSaGensen::SetHaiguShotoku(const TQvNum& Value) { SetNum(FHaiguShotoku, Value); }

void TSaGensen::SetMonTransmitDiv(TTransmitDiv Value) { SetEnum(FMonTransmitDiv, Value); }

// SetNenState calls this while switching off, so the column must not be given family sfB or sfD:
// the call would come back to SetNenState before the state has been changed.
void TSaGensen::SetNenTransmitDiv(TTransmitDiv Value) { SetEnum(FNenTransmitDiv, Value); }

void TSaGensen::SetHokkaidoNenchoDiv(bool Value) { SetFlag(FHokkaidoNenchoDiv, Value); }

void TSaGensen::SetHokkaidoAccount(bool Value) { SetFlag(FHokkaidoAccount, Value); }

void TSaGensen::SetHokkaidoOfficer(bool Value) { SetFlag(FHokkaidoOfficer, Value); }

void TSaGensen::SetHokkaidoOver(bool Value) { SetFlag(FHokkaidoOver, Value); }

// 80 bytes by the column entry, the length that ExecNextYear fills with zeros.
void TSaGensen::SetWarning(const String& Value) { SetText(FWarning, Value); }

void TSaGensen::SetErr(const String& Value) { SetText(FErr, Value); }

void TSaGensen::SetPrnBoDiv(TPrnDiv Value) { SetEnum(FPrnBoDiv, Value); }

void TSaGensen::SetPrnGensenDiv(TPrnDiv Value) { SetEnum(FPrnGensenDiv, Value); }

void TSaGensen::SetLastPayDataId(const TQvNum& Value) { SetNum(FLastPayDataId, Value); }

void TSaGensen::SetStfSeiriNo(const TQvNum& Value) { SetNum(FStfSeiriNo, Value); }

void TSaGensen::SetInpDecSocialIns3(const TQvNum& Value) { SetNum(FInpDecSocialIns3, Value); }

void TSaGensen::SetInpPrivatePension(const TQvNum& Value) {
  SetNum(FInpPrivatePension, Value);
}

void TSaGensen::SetInpSocialMutual(const TQvNum& Value) { SetNum(FInpSocialMutual, Value); }

void TSaGensen::SetMinasiWarning(const String& Value) { SetText(FMinasiWarning, Value); }

void TSaGensen::SetDecKokuminNenkin(const TQvNum& Value) { SetNum(FDecKokuminNenkin, Value); }

void TSaGensen::SetKyuho_TeishutuDiv(bool Value) { SetFlag(FKyuho_TeishutuDiv, Value); }

void TSaGensen::SetInpSimBothJishin(const TQvNum& Value) { SetNum(FInpSimBothJishin, Value); }

void TSaGensen::SetInpSimBothKyuChoki(const TQvNum& Value) {
  SetNum(FInpSimBothKyuChoki, Value);
}

void TSaGensen::SetInpSimOnlyJishin(const TQvNum& Value) { SetNum(FInpSimOnlyJishin, Value); }

void TSaGensen::SetInpSimOnlyKyuChoki(const TQvNum& Value) {
  SetNum(FInpSimOnlyKyuChoki, Value);
}

// The address parts of this group and of the next one are 40 bytes each, and the telephone parts
// are 6, 4 and 4 bytes.
void TSaGensen::SetJyuNowAddress1(const String& Value) { SetText(FJyuNowAddress1, Value); }

void TSaGensen::SetJyuNowAddress2(const String& Value) { SetText(FJyuNowAddress2, Value); }

void TSaGensen::SetJyu1GATU1Address1(const String& Value) {
  SetText(FJyu1GATU1Address1, Value);
}

void TSaGensen::SetJyu1GATU1Address2(const String& Value) {
  SetText(FJyu1GATU1Address2, Value);
}

void TSaGensen::SetJyuBukkenAddress1(const String& Value) {
  SetText(FJyuBukkenAddress1, Value);
}

void TSaGensen::SetJyuBukkenAddress2(const String& Value) {
  SetText(FJyuBukkenAddress2, Value);
}

void TSaGensen::SetJyuShinJyuZan(const TQvNum& Value) { SetNum(FJyuShinJyuZan, Value); }

void TSaGensen::SetJyuZouKaiJyuZan(const TQvNum& Value) { SetNum(FJyuZouKaiJyuZan, Value); }

void TSaGensen::SetJyuBaseYearTax(const TQvNum& Value) { SetNum(FJyuBaseYearTax, Value); }

void TSaGensen::SetJyuBaseAddRishiGaku(const TQvNum& Value) {
  SetNum(FJyuBaseAddRishiGaku, Value);
}

void TSaGensen::SetJyuLessGaku(const TQvNum& Value) { SetNum(FJyuLessGaku, Value); }

void TSaGensen::SetJyuKojoMikomiGaku(const TQvNum& Value) {
  SetNum(FJyuKojoMikomiGaku, Value);
}

void TSaGensen::SetJyuShiKojoGaku(const TQvNum& Value) { SetNum(FJyuShiKojoGaku, Value); }

void TSaGensen::SetJyuKenKojoGaku(const TQvNum& Value) { SetNum(FJyuKenKojoGaku, Value); }

void TSaGensen::SetJyuTel1(const String& Value) { SetText(FJyuTel1, Value); }

void TSaGensen::SetJyuTel2(const String& Value) { SetText(FJyuTel2, Value); }

void TSaGensen::SetJyuTel3(const String& Value) { SetText(FJyuTel3, Value); }

void TSaGensen::SetGgsNowAddress1(const String& Value) { SetText(FGgsNowAddress1, Value); }

void TSaGensen::SetGgsNowAddress2(const String& Value) { SetText(FGgsNowAddress2, Value); }

void TSaGensen::SetGgsH20Address1(const String& Value) { SetText(FGgsH20Address1, Value); }

void TSaGensen::SetGgsH20Address2(const String& Value) { SetText(FGgsH20Address2, Value); }

void TSaGensen::SetGgsH19Address1(const String& Value) { SetText(FGgsH19Address1, Value); }

void TSaGensen::SetGgsH19Address2(const String& Value) { SetText(FGgsH19Address2, Value); }

void TSaGensen::SetGgsTel1(const String& Value) { SetText(FGgsTel1, Value); }

void TSaGensen::SetGgsTel2(const String& Value) { SetText(FGgsTel2, Value); }

void TSaGensen::SetGgsTel3(const String& Value) { SetText(FGgsTel3, Value); }

void TSaGensen::SetGgsTownCd(const TQvNum& Value) { SetNum(FGgsTownCd, Value); }

void TSaGensen::SetGgsTownName(const String& Value) { SetText(FGgsTownName, Value); }

void TSaGensen::SetJyuShinchikuDay(const TssDate& Value) { SetDate(FJyuShinchikuDay, Value); }

void TSaGensen::SetJyuZoukaichikuDay(const TssDate& Value) {
  SetDate(FJyuZoukaichikuDay, Value);
}

// Group 9 and family sfD: an older table may lack the column, and a different count ends the
// adjustment.
void TSaGensen::SetUnder16FuyoCnt(const TQvNum& Value) { SetNum(FUnder16FuyoCnt, Value); }

void TSaGensen::SeteTaxShinkokuDiv(TeTaxShinkokuDiv Value) {
  SetEnum(FeTaxShinkokuDiv, Value);
}

void TSaGensen::SeteLTaxShinkokuDiv(TeLTaxShinkokuDiv Value) {
  SetEnum(FeLTaxShinkokuDiv, Value);
}

void TSaGensen::SetFutsuchoshuReason(const String& Value) {
  SetText(FFutsuchoshuReason, Value);
}

void TSaGensen::SetFirstSendMargeDiv(TFirstSendMargeDiv Value) {
  SetEnum(FFirstSendMargeDiv, Value);
}

// The five insurance amounts from here on are sfD and strict, so a reported change ends the
// adjustment and tells TKanyo. SetInpOtherSocialIns is strict as well, but sfB, and sends no
// message.
void TSaGensen::SetInpNewIppanIns(const TQvNum& Value) {
  SetNumStrict(FInpNewIppanIns, Value);
}

void TSaGensen::SetInpOldIppanIns(const TQvNum& Value) {
  SetNumStrict(FInpOldIppanIns, Value);
}

void TSaGensen::SetInpCareIns(const TQvNum& Value) { SetNumStrict(FInpCareIns, Value); }

void TSaGensen::SetInpNewPrivateIns(const TQvNum& Value) {
  SetNumStrict(FInpNewPrivateIns, Value);
}

void TSaGensen::SetInpOldPrivateIns(const TQvNum& Value) {
  SetNumStrict(FInpOldPrivateIns, Value);
}

void TSaGensen::SetInpOtherSocialIns(const TQvNum& Value) {
  SetNumStrict(FInpOtherSocialIns, Value);
}

void TSaGensen::SetNenchoYearTax(const TQvNum& Value) { SetNum(FNenchoYearTax, Value); }

void TSaGensen::SetNoTaxMemo1(const String& Value) { SetText(FNoTaxMemo1, Value); }

void TSaGensen::SetNoTaxMemo2(const String& Value) { SetText(FNoTaxMemo2, Value); }

// sfC: TKanyo is told of a new value, and the adjustment stays. The reason text in the next setter
// names no family.
void TSaGensen::SetKojinNo_GUID(const String& Value) { SetText(FKojinNo_GUID, Value); }

void TSaGensen::SetKojinNo_Reason(const String& Value) { SetText(FKojinNo_Reason, Value); }

// sfC, so a new count leaves NenState on by itself, unlike the other dependant counts.
void TSaGensen::SetHikyojyuFuyoCnt(const TQvNum& Value) { SetNum(FHikyojyuFuyoCnt, Value); }

// ---- Computed properties

bool TSaGensen::GetKyuho_TeishutuDiv() const {
  return FKanyo->Kyuho_AllTeishutuDiv() || TBoolToBoolean(FKyuho_TeishutuDiv);
}

// True once the ID, the section code and the staff number are all filled in. A 0 counts as filled
// in, since only null is tested.
bool TSaGensen::TourokuCheck() const {
  return !FId.IsNull() && !FBukaCd.IsNull() && !FStaffNo.IsNull();
}

// The payer is the same for every record of a TKanyo, so these values are read from there at each
// call and not stored here.
const String& TSaGensen::PayerAddress1() const { return FKanyo->Address1(); }
const String& TSaGensen::PayerAddress2() const { return FKanyo->Address2(); }
const String& TSaGensen::PayerName() const { return FKanyo->Kanji(); }
const String& TSaGensen::PayerTel1() const { return FKanyo->Tel1(); }
const String& TSaGensen::PayerTel2() const { return FKanyo->Tel2(); }
const String& TSaGensen::PayerTel3() const { return FKanyo->Tel3(); }

// Adds the declared mutual aid amount to the deducted one: 30000 and 12000 give 42000. One missing
// amount leaves the other alone, and two missing amounts give null, not 0. The result is worked
// out anew on each call and kept in a member, so the reference returned changes its value with the
// next call.
const TQvNum& TSaGensen::DecMutualUchi() {
  bool unused = false;
  FDecMutualUchi.Clear();
  AssignNumChanged(FDecMutualUchi, FDecMutual, unused);
  if (FInpSocialMutual.IsNull()) return FDecMutualUchi;
  // With no deducted amount the sum is the declared amount itself, so it is assigned instead of
  // added to a null.
  if (FDecMutualUchi.IsNull()) {
    AssignNumChanged(FDecMutualUchi, FInpSocialMutual, unused);
  } else {
    FDecMutualUchi.AddNum(&FInpSocialMutual);
  }
  return FDecMutualUchi;
}

// Joins the section code in 3 digits and the staff number in 6, then the town code in 5 if there
// is one. Section 12, staff 345 and town 1234 give "012000345/01234"; without a town it ends after
// "012000345". Section and staff number should be filled in before the call, which TourokuCheck
// can tell.
String TSaGensen::JukyuNo() const {
  String result =
      IntToZeroPadStr(FBukaCd.AsInteger(), 3) + IntToZeroPadStr(FStaffNo.AsInteger(), 6);
  // The field holds NoTownCd for a missing town, so testing for null alone would print that code.
  if (FKyuhoTownCd.IsNull() || IsNoTownCd(FKyuhoTownCd)) return result;
  return result + u"/" + IntToZeroPadStr(FKyuhoTownCd.AsInteger(), 5);
}

// ---- Dependants

TFuyoDBCtrl& TSaGensen::FuyoDBCtrl() {
  // Made on first use, since many tasks never look at the dependants. The controller is tied to
  // this record and its TKanyo, which is why Assign drops it and the next call here makes a new
  // one.
  if (FFuyoDBCtrl == nullptr) FFuyoDBCtrl = std::make_unique<TFuyoDBCtrl>(FKanyo, this, true);
  return *FFuyoDBCtrl;
}

Integer TSaGensen::FuyoCnt() {
  // With indDirect the counts are typed in and the list plays no part, so the answer is 0 even if
  // rows exist, and no controller is made.
  if (FFuyoMeisaiDiv == indDirect) return 0;
  return FuyoDBCtrl().Count();
}

// Index starts at 0. Null is returned outside the list and whenever the counts are typed in, so a
// loop up to FuyoCnt receives the entries of the list.
TFuyo* TSaGensen::FuyoList(Integer Index) {
  if (FFuyoMeisaiDiv == indDirect || Index < 0 || Index >= FuyoCnt()) return nullptr;
  return FuyoDBCtrl().List(Index);
}

// The next year's counts come straight from the controller. Unlike FuyoCnt they do not look at
// FFuyoMeisaiDiv, so they are worked out from the list even when this year's counts are typed in.
THaiguDecDiv TSaGensen::NextHaiguDecDiv() { return FuyoDBCtrl().NextHaiguDecDiv(); }
Integer TSaGensen::NextTokuFuyoCnt() { return FuyoDBCtrl().NextTokuFuyoCnt(); }
Integer TSaGensen::NextOldInmateCnt() { return FuyoDBCtrl().NextDokyoOldCnt(); }
Integer TSaGensen::NextOldCnt() { return FuyoDBCtrl().NextOldFuyoCnt(); }
Integer TSaGensen::NextCommonFuyoCnt() { return FuyoDBCtrl().NextIppanFuyoCnt(); }
Integer TSaGensen::NextChildhoodCnt() { return FuyoDBCtrl().NextNenshoCnt(); }
Integer TSaGensen::NextSpHcInmateCnt() { return FuyoDBCtrl().NextDokyoSpHC(); }
Integer TSaGensen::NextSpHcCnt() { return FuyoDBCtrl().NextSpHCCnt(); }
Integer TSaGensen::NextHcCnt() { return FuyoDBCtrl().NextHCCnt(); }
Integer TSaGensen::NextUnder16FuyoCnt() { return FuyoDBCtrl().NextUnder16FuyoCnt(); }

// Tells whether a female employee has a living husband. The spouse deduction state must be one of
// three kinds; after that the first spouse in the list decides by an empty day of death. If no
// spouse is listed, or the counts are typed in and the list reads as empty, the state alone is
// enough and the answer is true.
bool TSaGensen::HusbandDiv() {
  if (FSex != scFemale) return false;
  if (FHaiguDecDiv != hddDec && FHaiguDecDiv != hddOldDec && FHaiguDecDiv != hddNotDec) {
    return false;
  }
  const Integer count = FuyoCnt();
  for (Integer i = 0; i < count; ++i) {
    const TFuyo* fuyo = FuyoList(i);
    // The search stops at the first spouse, with or without the deduction; a second spouse entry
    // would not be looked at.
    if (fuyo->FuyoDiv() == fdDecHaigu || fuyo->FuyoDiv() == fdNoDecHaigu) {
      return fuyo->DieDay().IsEmpty();
    }
  }
  return true;
}

// Takes the setter as a member pointer, so that the same limit applies to each count of CntFuyo.
void TSaGensen::StoreCount(Integer Count, void (TSaGensen::*Setter)(const TQvNum&)) {
  // 32767 is the largest 16-bit signed value. The exception comes before the setter, so this field
  // keeps its old value, while the counts stored earlier in the same run stay stored.
  if (Count > 32767) throw ERangeError(u"範囲チェックエラー");
  (this->*Setter)(IntNum(Count));
}

// Moves the four counts into their Ju fields and leaves the sources null. The order matters: each
// value is copied before it is cleared. A second call without new counts in between would
// overwrite the Ju fields with nulls. The handicap counts are not moved.
void TSaGensen::MoveCountsToJu() {
  SetJuCommonFuyoCnt(FCommonFuyoCnt);
  SetJuTokuFuyoCnt(FTokuFuyoCnt);
  SetJuChildhoodCnt(FChildhoodCnt);
  // The old-inmate count has no Ju field, so it becomes 0 while its value is still part of the old
  // count moved on the next line.
  SetOldInmateCnt(IntNum(0));
  SetJuOldCnt(FOldCnt);
  const TQvNum none;
  SetCommonFuyoCnt(none);
  SetTokuFuyoCnt(none);
  SetChildhoodCnt(none);
  SetOldCnt(none);
}

// Recounts the dependants into the record. The loop first collects everything in local numbers and
// the setters run once at the end, so the counts never pass through half-finished values. With
// typed-in counts only the child count is set to 0 and the others stay as entered.
void TSaGensen::CntFuyo(bool IsFromDos) {
  if (FFuyoMeisaiDiv == indDirect) {
    SetChildhoodCnt(IntNum(0));
  } else {
    // Starts from no spouse, because the loop only sets a state when it meets one. The field is
    // sfB, so a record that had a state is marked as changed and loses NenState here, even if the
    // loop finds the same state again.
    SetHaiguDecDiv(hddNone);
    Integer common = 0, special = 0, child = 0, oldInmate = 0, old = 0, spHcInmate = 0, spHc = 0,
            hc = 0, under16 = 0, hikyojyu = 0;
    const Integer count = FuyoCnt();
    for (Integer i = 0; i < count; ++i) {
      TFuyo& fuyo = *FuyoList(i);
      const TFuyoResult result = fuyo.FuyoResult();
      // Each dependant has exactly one result, so it raises at most one of the main counts. The
      // spouse results raise none and set the deduction state instead; should there be several
      // spouses, the last one decides.
      switch (result) {
        case frCommon: IncrementChecked(common); break;
        case frChild: IncrementChecked(child); break;
        case frTokutei: IncrementChecked(special); break;
        case frOld:
          IncrementChecked(old);
          // A subset of the old count and not a separate class: such a parent is counted in both
          // old and oldInmate.
          if (fuyo.FuyoDiv() == fdAscendant && fuyo.DokyoDiv() == ddStfOrHaigu) {
            IncrementChecked(oldInmate);
          }
          break;
        case frHaigu: SetHaiguDecDiv(hddDec); break;
        case frOldHaigu: SetHaiguDecDiv(hddOldDec); break;
        case frOther:
          // A spouse without deduction has the result frOther and is recorded here. Other
          // dependants with that result leave no trace in the record.
          if (fuyo.FuyoDiv() == fdNoDecHaigu) SetHaiguDecDiv(hddNotDec);
          break;
        case frDead: break;
        case frChild_Local: IncrementChecked(under16); break;
      }
      // Who does not count as a dependant, or has died, adds nothing to the handicap and hikyojyu
      // counts below. Spouses and under-16 dependants do go on.
      if (result == frOther || result == frDead) continue;
      // The two handicap grades exclude each other, while spHcInmate is a part of spHc. A parent
      // with frOld, fdAscendant, ddStfOrHaigu and hcdExTrue gives old 1, oldInmate 1, spHc 1 and
      // spHcInmate 1, and leaves hc at 0.
      if (fuyo.HandicapDiv() == hcdTrue) IncrementChecked(hc);
      if (fuyo.HandicapDiv() == hcdExTrue) {
        IncrementChecked(spHc);
        // Wider than the test for oldInmate: ddSameSeikei counts as living together here too.
        if (fuyo.DokyoDiv() == ddStfOrHaigu || fuyo.DokyoDiv() == ddSameSeikei) {
          IncrementChecked(spHcInmate);
        }
      }
      if (fuyo.HikyojyuDiv() == hkdTrue) IncrementChecked(hikyojyu);
    }
    StoreCount(common, &TSaGensen::SetCommonFuyoCnt);
    StoreCount(special, &TSaGensen::SetTokuFuyoCnt);
    StoreCount(child, &TSaGensen::SetChildhoodCnt);
    StoreCount(oldInmate, &TSaGensen::SetOldInmateCnt);
    StoreCount(old, &TSaGensen::SetOldCnt);
    StoreCount(spHcInmate, &TSaGensen::SetSpHcInmateCnt);
    StoreCount(spHc, &TSaGensen::SetSpHcCnt);
    StoreCount(hc, &TSaGensen::SetHcCnt);
    StoreCount(under16, &TSaGensen::SetUnder16FuyoCnt);
    StoreCount(hikyojyu, &TSaGensen::SetHikyojyuFuyoCnt);
  }
  // Comes last, as it moves the counts just stored. Typed-in counts are moved only with IsFromDos;
  // otherwise they stay where they were entered, because no recount would restore them.
  if (FTaxTableDiv == tdOtsu && (IsFromDos || FFuyoMeisaiDiv == indDetail)) MoveCountsToJu();
}

// ---- Age

void TSaGensen::SetDeathOn(TAgeClc& Calculator, bool AsStaff) const {
  const TssDate none;
  const TssDate& day = FRetireDiv == rtDie ? FRetireDay : none;
  if (AsStaff) {
    Calculator.SetDeathDayStf(&day);
  } else {
    Calculator.SetDeathDay(&day);
  }
}

// Sets birthday, judging day and day of death anew before asking, because FAgeClc is shared with
// NextIsOld, which leaves another judging day in it.
SmallInt TSaGensen::Age() {
  FAgeClc->SetBirthDay(FBirthDay.DateTime());
  FAgeClc->SetJudgeDay(jd1231);
  SetDeathOn(*FAgeClc, false);
  return FAgeClc->Age();
}

// Answers for the current year, and only while the elderly mark is in use, so from 2005 on it is
// false. A calculator of its own keeps the shared FAgeClc untouched.
bool TSaGensen::IsOld() {
  if (!IsOldAutoDiv() || FBirthDay.IsEmpty()) return false;
  TAgeClc calculator(FKanyo);
  calculator.SetJudgeDay(jd1231);
  calculator.SetBirthDay(FBirthDay.DateTime());
  SetDeathOn(calculator, true);
  if (!calculator.IsHonninOld()) return false;
  // Without a finished adjustment the total is not final, so the age alone decides.
  if (!FNenState) return true;
  // The limit itself still counts: 12315790 gives true and 12315791 gives false. Both sides are
  // compared in ten-thousandths, and a missing total passes.
  return FTotalAmount.IsNull() ||
         RawOrZero(FTotalAmount) <= Currency::FromInteger(OldTotalAmountLimit).Raw;
}

// The same question for the end of next year, judged at jdN1231. The income limit of IsOld is not
// applied, as next year's total does not exist yet.
bool TSaGensen::NextIsOld() {
  // Without a birthday the calculator would take its zero date, 1899-12-30.
  if (!IsOldAutoDiv() || FBirthDay.IsEmpty()) return false;
  FAgeClc->SetBirthDay(FBirthDay.DateTime());
  // Cleared unless retired by death, so that no earlier call's day of death stays behind.
  SetDeathOn(*FAgeClc, false);
  FAgeClc->SetJudgeDay(jdN1231);
  return FAgeClc->IsHonninOld();
}

// ---- The roll-over into the next year.

namespace {

using TNumSetter = void (TSaGensen::*)(const TQvNum&);
using TTextSetter = void (TSaGensen::*)(const String&);
using TDateSetter = void (TSaGensen::*)(const TssDate&);

// Clears numbers through their setters, so each field still triggers its own family. By SetNum's
// comparison a field that is already null or 0 does not end the adjustment. The setters run in the
// order listed.
void SetNull(TSaGensen& Record, std::initializer_list<TNumSetter> Setters) {
  const TQvNum null;
  for (TNumSetter setter : Setters) (Record.*setter)(null);
}

void SetEmpty(TSaGensen& Record, std::initializer_list<TTextSetter> Setters) {
  for (TTextSetter setter : Setters) (Record.*setter)(String());
}

// The type of the listed setters picks the overload, so texts and dates cannot be mixed in one
// list and need separate calls.
void SetEmpty(TSaGensen& Record, std::initializer_list<TDateSetter> Setters) {
  const TssDate empty;
  for (TDateSetter setter : Setters) (Record.*setter)(empty);
}

// The sum of the amounts above 0; null when none is. A sum beyond the currency's range raises
// EIntOverflow.
TQvNum SumOfPositives(std::initializer_list<const TQvNum*> Amounts) {
  TQvNum sum;
  Currency total;
  bool any = false;
  for (const TQvNum* amount : Amounts) {
    const Int64 raw = RawOrZero(*amount);
    if (raw <= 0) continue;
    total += Currency::FromRaw(raw);
    any = true;
  }
  // With nothing to add the result stays null instead of 0, so the field filled from it still
  // reads as not entered.
  if (any) sum.SetAsCurrency(total);
  return sum;
}

constexpr const char16_t* SpouseRelation = u"配偶者";

}  // namespace

// Removes the declared deductions and puts both input kinds back to automatic. It leaves
// INPDECSOCIALINS2 and INPDECSOCIALINS3 as they are, and ConvertToH24 has to allow for that.
void TSaGensen::ClearKojo() {
  SetSeihoInpDiv(kodAuto);
  SetNull(*this, {&TSaGensen::SetInpPayLifeIns1, &TSaGensen::SetInpPayLifeIns2,
                  &TSaGensen::SetInpPayLifeIns3, &TSaGensen::SetInpPayPrivate1,
                  &TSaGensen::SetInpPayPrivate2, &TSaGensen::SetInpDecLifeIns});
  SetDamageInsInpDiv(kodAuto);
  SetNull(*this,
          {&TSaGensen::SetInpPayLDamageIns, &TSaGensen::SetInpPaySDamageIns,
           &TSaGensen::SetInpDecDamageIns, &TSaGensen::SetInpDecSocialIns1,
           &TSaGensen::SetInpDecSocialIns, &TSaGensen::SetInpKigyoKyosai,
           &TSaGensen::SetInpPrivatePension, &TSaGensen::SetInpHcKyosai,
           &TSaGensen::SetInpDecMutual, &TSaGensen::SetInpHaiguShotoku,
           &TSaGensen::SetInpDecSpHaigu, &TSaGensen::SetInpDecSpHouse,
           &TSaGensen::SetInpSocialMutual, &TSaGensen::SetInpSimBothJishin,
           &TSaGensen::SetInpSimBothKyuChoki, &TSaGensen::SetInpSimOnlyJishin,
           &TSaGensen::SetInpSimOnlyKyuChoki, &TSaGensen::SetInpNewIppanIns,
           &TSaGensen::SetInpOldIppanIns, &TSaGensen::SetInpCareIns,
           &TSaGensen::SetInpNewPrivateIns, &TSaGensen::SetInpOldPrivateIns,
           &TSaGensen::SetInpOtherSocialIns});
}

// Carries the insurance amounts over into the fields used from 2012 on. What used to be three life
// and two private amounts becomes one old-type sum each: 10000, 20000 and null give 30000. The
// sums have to be taken before the source fields are cleared further down. After ClearKojo the
// sources are null already, and so are the sums.
void TSaGensen::ConvertToH24(bool ClrKojo) {
  SetInpOldIppanIns(SumOfPositives({&FInpPayLifeIns1, &FInpPayLifeIns2, &FInpPayLifeIns3}));
  SetInpOldPrivateIns(SumOfPositives({&FInpPayPrivate1, &FInpPayPrivate2}));
  // Skipped after ClearKojo, since the two source amounts survive it and would bring a value back
  // into a field just cleared.
  if (!ClrKojo) SetInpOtherSocialIns(SumOfPositives({&FInpDecSocialIns2, &FInpDecSocialIns3}));
  // Tests the field as set by the line above. If neither part of the social insurance is left, the
  // totals made from them are cleared too.
  if (FInpDecSocialIns1.IsNull() && FInpOtherSocialIns.IsNull()) {
    SetNull(*this, {&TSaGensen::SetInpDecSocialIns, &TSaGensen::SetDecShinkoku});
  }
  TLifeInsDBCtrl(FKanyo, true).ConvertToH24(this);
  SetSeihoInpDiv(kodAuto);
  SetNull(*this, {&TSaGensen::SetInpPayLifeIns1, &TSaGensen::SetInpPayLifeIns2,
                  &TSaGensen::SetInpPayLifeIns3, &TSaGensen::SetInpPayPrivate1,
                  &TSaGensen::SetInpPayPrivate2});
  SetDamageInsInpDiv(kodAuto);
}

// Turns typed-in dependants into listed ones for 2016. The deduction state of the spouse moves
// into the spouse's entry, which is added when it is missing. Records already on indDetail are
// left alone, so a second call does nothing.
void TSaGensen::ConvertToH28() {
  if (FFuyoMeisaiDiv == indDetail) return;
  // Read before anything is written. hddOldDec counts as declared too and becomes the same
  // fdDecHaigu.
  const bool declared = FHaiguDecDiv == hddDec || FHaiguDecDiv == hddOldDec;
  // The controller is asked directly, because FuyoCnt and FuyoList report an empty list until the
  // last line switches to indDetail.
  TFuyoDBCtrl& dependants = FuyoDBCtrl();
  bool spouseFound = false;
  const Integer count = dependants.Count();
  for (Integer i = 0; i < count; ++i) {
    TFuyo* fuyo = dependants.List(i);
    if (fuyo == nullptr) continue;
    // The spouse is recognised by the text of the relation alone, so it has to match exactly.
    if (fuyo->Relation() == SpouseRelation) {
      spouseFound = true;
      fuyo->SetFuyoDiv(declared ? fdDecHaigu : fdNoDecHaigu);
    }
    // Every entry is written back, not only the spouse's.
    dependants.Write(fuyo);
  }
  // With a spouse state but no entry one is added; with hddNone there is no spouse to record.
  // fdNoDecHaigu keeps a spouse who brings no deduction.
  if (!spouseFound && (declared || FHaiguDecDiv == hddNotDec)) {
    TFuyo spouse(FKanyo, this);
    spouse.SetMemId(FId);
    spouse.SetRelation(SpouseRelation);
    spouse.SetFuyoDiv(declared ? fdDecHaigu : fdNoDecHaigu);
    spouse.SetLineNo(IntNum(0));
    dependants.Write(&spouse);
  }
  // Done last: from here on the list is what counts, and CntFuyo takes the numbers from it.
  SetFuyoMeisaiDiv(indDetail);
}

// Prepares the record for the year in TKanyo. The three flags choose whether declared deductions,
// the summary and the pay totals are cleared; the calculated results are cleared in any case.
// Because all goes through setters, the record is marked as changed and TKanyo is told wherever a
// value of its families goes.
void TSaGensen::ExecNextYear(bool ClrKojo, bool ClrSummary, bool ClrPayData, bool /*IsY41*/) {
  const bool yearKnown = !FKanyo->MakeYear().IsNull();
  // An unknown year becomes 0, which matches none of the years tested below.
  const Integer year = yearKnown ? FKanyo->MakeYear().AsInteger() : 0;
  SetTeishutuDiv(false);
  // The mark is only checked when it is set, so it can be taken off here but never put on. Age 19
  // at jd0101 keeps it and age 20 removes it.
  if (MiseinenDiv()) {
    TAgeClc calculator(FKanyo);
    calculator.SetJudgeDay(jd0101);
    calculator.SetBirthDay(FBirthDay.DateTime());
    SetDeathOn(calculator, true);
    SetMiseinenDiv(calculator.Age() < 20);
  }
  // Clears a mark left from the years before 2005.
  if (yearKnown && year >= 2005) SetIsOldAutoDiv(false);
  // The damage insurance amounts are dropped once, in the roll-over to 2007, whatever ClrKojo
  // says.
  if (year == 2007) {
    SetNull(*this, {&TSaGensen::SetInpPayLDamageIns, &TSaGensen::SetInpPaySDamageIns,
                    &TSaGensen::SetInpDecDamageIns, &TSaGensen::SetDecDamageIns});
  }
  if (year == 2009 && !FHouseDate.IsEmpty()) {
    TJyutaku loan(FKanyo);
    loan.SetMemId(FId);
    loan.SetLineNo(IntNum(1));
    loan.SetKyojyuDate(FHouseDate);
    TJyutakuDBCtrl(FKanyo, true).Write(&loan);
  }
  // Before CntFuyo, so that the spouse entry written by the conversion is counted along with the
  // others.
  if (year == 2016) ConvertToH28();
  SetEmpty(*this, {&TSaGensen::SetHouseDate});
  SetNull(*this, {&TSaGensen::SetSaigaiYuyo});
  CntFuyo(false);
  // Clearing comes before the conversion, which is given the same flag and then does not refill
  // what was cleared.
  if (ClrKojo) ClearKojo();
  if (IsNotServerEditionExe() && year == 2012) ConvertToH24(ClrKojo);
  // Uses the state that CntFuyo has just set. With the ordinary spouse deduction the special one
  // is switched off and its inputs go.
  if (FHaiguDecDiv == hddDec || FHaiguDecDiv == hddOldDec) {
    SetSpHaiguDecDiv(false);
    SetNull(*this, {&TSaGensen::SetInpHaiguShotoku, &TSaGensen::SetInpDecSpHaigu});
  }
  // Keeps a former job that ended within the year: for 2016 a last day of 2015-12-31 is cleared
  // and 2016-01-01 stays. The year is tested first, since EncodeDate needs a real one.
  if (yearKnown && !FZenshokuRetireDay.IsEmpty() &&
      FZenshokuRetireDay.DateTime() < EncodeDate(static_cast<Word>(year), 1, 1)) {
    SetEmpty(*this, {&TSaGensen::SetZenshokuAddress1, &TSaGensen::SetZenshokuAddress2,
                     &TSaGensen::SetZenshokuName});
    SetEmpty(*this, {&TSaGensen::SetZenshokuRetireDay});
    SetNull(*this, {&TSaGensen::SetZenshokuPay, &TSaGensen::SetZenshokuTax,
                    &TSaGensen::SetZenshokuShaho});
  }
  // The flag goes back to true, which is also the value its column entry names, and the text is
  // emptied.
  if (ClrSummary) {
    SetSummaryDiv(true);
    SetSummary(String());
  }
  // Without the flag the pay and bonus totals stay, even though the results calculated from them
  // are cleared next.
  if (ClrPayData) {
    SetNull(*this, {&TSaGensen::SetSaTotalPay, &TSaGensen::SetSaTotalShaho,
                    &TSaGensen::SetSaTotalGensen, &TSaGensen::SetBoTotalPay,
                    &TSaGensen::SetBoTotalShaho, &TSaGensen::SetBoTotalGensen});
  }
  // The results of the old year's calculation. None of these fields is sfB or sfD, so clearing
  // them does not end the adjustment; the explicit SetNenState further down does.
  SetNull(*this,
          {&TSaGensen::SetPayUchi,         &TSaGensen::SetGensenUchi,
           &TSaGensen::SetDecSocialInsUchi, &TSaGensen::SetSalaryAmount,
           &TSaGensen::SetSShahoAmount,    &TSaGensen::SetSTaxAmount,
           &TSaGensen::SetBonusAmount,     &TSaGensen::SetBShahoAmount,
           &TSaGensen::SetBTaxAmount,      &TSaGensen::SetTotalAmount,
           &TSaGensen::SetTotalTaxAmount,  &TSaGensen::SetAmountDecIncome,
           &TSaGensen::SetDecSocialIns,    &TSaGensen::SetDecShinkoku,
           &TSaGensen::SetDecMutual,       &TSaGensen::SetDecLifeIns,
           &TSaGensen::SetDecDamageIns,    &TSaGensen::SetDecSpHaigu,
           &TSaGensen::SetDecTotal,        &TSaGensen::SetDecIncomeTotal,
           &TSaGensen::SetDecKokuminNenkin, &TSaGensen::SetTaxationIncome,
           &TSaGensen::SetYearTax,         &TSaGensen::SetDecSpGetHouse,
           &TSaGensen::SetBalanceYearTax,  &TSaGensen::SetOverAmount,
           &TSaGensen::SetLastSalaryTax,   &TSaGensen::SetUnpaidSalaryTax,
           &TSaGensen::SetBalanceReturn,   &TSaGensen::SetYearReturn,
           &TSaGensen::SetNextReturn,      &TSaGensen::SetCollectSaLast,
           &TSaGensen::SetCollectSaNext,   &TSaGensen::SetNenFuyoCnt,
           &TSaGensen::SetInpNoTaxAmount});
  SetEmpty(*this, {&TSaGensen::SetNoTaxMemo1, &TSaGensen::SetNoTaxMemo2});
  SetNull(*this, {&TSaGensen::SetHaiguShotoku, &TSaGensen::SetNenchoYearTax});
  SetMonTransmitDiv(tmdInit);
  // tmdBuka and tmdDelete outlast the change of year; every other state starts again.
  if (FNenTransmitDiv != tmdBuka && FNenTransmitDiv != tmdDelete) SetNenTransmitDiv(tmdInit);
  // Called outright, because the setters above end the adjustment only where a value really
  // differed. The transmission state is already reset, so a finished transmission does not turn
  // into tmdIniTran here.
  SetNenState(false);
  SetHokkaidoNenchoDiv(false);
  SetHokkaidoAccount(false);
  SetHokkaidoOfficer(false);
  SetHokkaidoOver(false);
  // One zero for each byte of the column: 80 here and 20 for the two shorter texts, so the fields
  // are full of zeros and not empty.
  SetWarning(String(80, u'0'));
  SetErr(String(20, u'0'));
  SetPrnBoDiv(prdNotPrn);
  SetPrnGensenDiv(prdNotPrn);
  SetNull(*this, {&TSaGensen::SetLastPayDataId});
  // Sets the stored choice; BettoRendoDiv may still answer with the derived one.
  SetBettoRendoDiv(brdTouBetto);
  SetMinasiWarning(String(20, u'0'));
  SetKyuho_TeishutuDiv(false);
  // The housing loan details of group 6 and the dates of group 8 belong to one year's certificate,
  // so they are emptied without regard to ClrKojo.
  SetEmpty(*this, {&TSaGensen::SetJyuNowAddress1, &TSaGensen::SetJyuNowAddress2,
                   &TSaGensen::SetJyu1GATU1Address1, &TSaGensen::SetJyu1GATU1Address2,
                   &TSaGensen::SetJyuBukkenAddress1, &TSaGensen::SetJyuBukkenAddress2,
                   &TSaGensen::SetJyuTel1, &TSaGensen::SetJyuTel2, &TSaGensen::SetJyuTel3});
  SetNull(*this, {&TSaGensen::SetJyuShinJyuZan, &TSaGensen::SetJyuZouKaiJyuZan,
                  &TSaGensen::SetJyuBaseYearTax, &TSaGensen::SetJyuBaseAddRishiGaku,
                  &TSaGensen::SetJyuLessGaku, &TSaGensen::SetJyuKojoMikomiGaku,
                  &TSaGensen::SetJyuShiKojoGaku, &TSaGensen::SetJyuKenKojoGaku});
  SetEmpty(*this, {&TSaGensen::SetJyuShinchikuDay, &TSaGensen::SetJyuZoukaichikuDay});
  // Likewise the fields of group 7, in three calls because texts and numbers need different
  // helpers.
  SetEmpty(*this, {&TSaGensen::SetGgsNowAddress1, &TSaGensen::SetGgsNowAddress2,
                   &TSaGensen::SetGgsH20Address1, &TSaGensen::SetGgsH20Address2,
                   &TSaGensen::SetGgsH19Address1, &TSaGensen::SetGgsH19Address2,
                   &TSaGensen::SetGgsTel1, &TSaGensen::SetGgsTel2, &TSaGensen::SetGgsTel3});
  SetNull(*this, {&TSaGensen::SetGgsTownCd});
  SetEmpty(*this, {&TSaGensen::SetGgsTownName});
  SeteTaxShinkokuDiv(etsInit);
  SetFirstSendMargeDiv(fsmInit);
}
