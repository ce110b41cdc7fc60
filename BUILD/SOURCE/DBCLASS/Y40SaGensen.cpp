#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "foundation/ssStrUty.h"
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
  if (Num.Kind() == pnkInt) return Currency::FromInteger(Num.AsInteger()).Raw;
  return Num.AsCurrency().Raw;
}

bool DiffersByValue(const TQvNum& A, const TQvNum& B) { return RawOrZero(A) != RawOrZero(B); }

bool IsNoTownCd(const TQvNum& Num) {
  return !Num.IsNull() && Num.Kind() == pnkInt && Num.AsInteger() == NoTownCd;
}

TQvNum IntNum(Integer Value) {
  TQvNum num;
  num.SetAsInteger(Value);
  return num;
}

}  // namespace

TSaGensen::TSaGensen(TKanyo* Kanyo) : FKanyo(Kanyo), FAgeClc(std::make_unique<TAgeClc>(Kanyo)) {
  FJushoTownCd.SetAsInteger(NoTownCd);
  FKyuhoTownCd.SetAsInteger(NoTownCd);
  FIsOldAutoDiv = IsBeforeAutoOldYears() && !FKanyo->MakeYear().IsNull() ? blTrue : blFalse;
  FNoneTownCd.SetROnly(true);
}

TSaGensen::~TSaGensen() = default;

void TSaGensen::Assign(const TSaGensen* Source) {
  if (Source == nullptr || Source == this) return;
  FWriteMode = Source->FWriteMode;
  FIsAlt = Source->FIsAlt;
  FKanyo = Source->FKanyo;
  // The dependants controller belongs to the record it was made for.
  FFuyoDBCtrl.reset();
  FId.Assign(Source->FId);
  FLastUpDate.Assign(Source->FLastUpDate);
  FTeishutuDiv = Source->FTeishutuDiv;
  FBukaCd.Assign(Source->FBukaCd);
  FStaffNo.Assign(Source->FStaffNo);
  FDutyDiv = Source->FDutyDiv;
  FExecutive = Source->FExecutive;
  FKana = Source->FKana;
  FKanji = Source->FKanji;
  FSex = Source->FSex;
  FZip = Source->FZip;
  FKoyomiBirthDay = Source->FKoyomiBirthDay;
  FBirthDay.Assign(Source->FBirthDay);
  FAddress1 = Source->FAddress1;
  FAddress2 = Source->FAddress2;
  FJushoTownCd.Assign(Source->FJushoTownCd);
  FKyuhoTownCd.Assign(Source->FKyuhoTownCd);
  FJoinDay.Assign(Source->FJoinDay);
  FTaxTableDiv = Source->FTaxTableDiv;
  FBioDiv = Source->FBioDiv;
  FBastDiv = Source->FBastDiv;
  FCalcDiv = Source->FCalcDiv;
  FHandicapDiv = Source->FHandicapDiv;
  FIsOldAutoDiv = Source->FIsOldAutoDiv;
  FKafuDiv = Source->FKafuDiv;
  FIsStudent = Source->FIsStudent;
  FKind = Source->FKind;
  FMiseinenDiv = Source->FMiseinenDiv;
  FIsAccident = Source->FIsAccident;
  FSaigaiYuyo.Assign(Source->FSaigaiYuyo);
  FIsForeigner = Source->FIsForeigner;
  FRetireDay.Assign(Source->FRetireDay);
  FRetireDiv = Source->FRetireDiv;
  FFuyoMeisaiDiv = Source->FFuyoMeisaiDiv;
  FHaiguDecDiv = Source->FHaiguDecDiv;
  FCommonFuyoCnt.Assign(Source->FCommonFuyoCnt);
  FJuCommonFuyoCnt.Assign(Source->FJuCommonFuyoCnt);
  FTokuFuyoCnt.Assign(Source->FTokuFuyoCnt);
  FJuTokuFuyoCnt.Assign(Source->FJuTokuFuyoCnt);
  FChildhoodCnt.Assign(Source->FChildhoodCnt);
  FJuChildhoodCnt.Assign(Source->FJuChildhoodCnt);
  FOldInmateCnt.Assign(Source->FOldInmateCnt);
  FOldCnt.Assign(Source->FOldCnt);
  FJuOldCnt.Assign(Source->FJuOldCnt);
  FSpHcInmateCnt.Assign(Source->FSpHcInmateCnt);
  FSpHcCnt.Assign(Source->FSpHcCnt);
  FHcCnt.Assign(Source->FHcCnt);
  FSeihoInpDiv = Source->FSeihoInpDiv;
  FInpPayLifeIns1.Assign(Source->FInpPayLifeIns1);
  FInpPayLifeIns2.Assign(Source->FInpPayLifeIns2);
  FInpPayLifeIns3.Assign(Source->FInpPayLifeIns3);
  FInpPayPrivate1.Assign(Source->FInpPayPrivate1);
  FInpPayPrivate2.Assign(Source->FInpPayPrivate2);
  FInpDecLifeIns.Assign(Source->FInpDecLifeIns);
  FDamageInsInpDiv = Source->FDamageInsInpDiv;
  FInpPayLDamageIns.Assign(Source->FInpPayLDamageIns);
  FInpPaySDamageIns.Assign(Source->FInpPaySDamageIns);
  FInpDecDamageIns.Assign(Source->FInpDecDamageIns);
  FInpDecSocialIns1.Assign(Source->FInpDecSocialIns1);
  FInpDecSocialIns2.Assign(Source->FInpDecSocialIns2);
  FInpDecSocialIns.Assign(Source->FInpDecSocialIns);
  FInpKigyoKyosai.Assign(Source->FInpKigyoKyosai);
  FInpHcKyosai.Assign(Source->FInpHcKyosai);
  FInpDecMutual.Assign(Source->FInpDecMutual);
  FSpHaiguDecDiv = Source->FSpHaiguDecDiv;
  FInpHaiguShotoku.Assign(Source->FInpHaiguShotoku);
  FInpDecSpHaigu.Assign(Source->FInpDecSpHaigu);
  FHouseDate.Assign(Source->FHouseDate);
  FInpDecSpHouse.Assign(Source->FInpDecSpHouse);
  FZenshokuAddress1 = Source->FZenshokuAddress1;
  FZenshokuAddress2 = Source->FZenshokuAddress2;
  FZenshokuName = Source->FZenshokuName;
  FZenshokuRetireDay.Assign(Source->FZenshokuRetireDay);
  FZenshokuPay.Assign(Source->FZenshokuPay);
  FZenshokuTax.Assign(Source->FZenshokuTax);
  FZenshokuShaho.Assign(Source->FZenshokuShaho);
  FJuminzeiDiv = Source->FJuminzeiDiv;
  FAosenDiv = Source->FAosenDiv;
  FSummaryDiv = Source->FSummaryDiv;
  FSummary = Source->FSummary;
  FSaTotalPay.Assign(Source->FSaTotalPay);
  FSaTotalShaho.Assign(Source->FSaTotalShaho);
  FSaTotalGensen.Assign(Source->FSaTotalGensen);
  FBoTotalPay.Assign(Source->FBoTotalPay);
  FBoTotalShaho.Assign(Source->FBoTotalShaho);
  FBoTotalGensen.Assign(Source->FBoTotalGensen);
  FPayUchi.Assign(Source->FPayUchi);
  FGensenUchi.Assign(Source->FGensenUchi);
  FDecSocialInsUchi.Assign(Source->FDecSocialInsUchi);
  FSalaryAmount.Assign(Source->FSalaryAmount);
  FSShahoAmount.Assign(Source->FSShahoAmount);
  FSTaxAmount.Assign(Source->FSTaxAmount);
  FBonusAmount.Assign(Source->FBonusAmount);
  FBShahoAmount.Assign(Source->FBShahoAmount);
  FBTaxAmount.Assign(Source->FBTaxAmount);
  FTotalAmount.Assign(Source->FTotalAmount);
  FTotalTaxAmount.Assign(Source->FTotalTaxAmount);
  FAmountDecIncome.Assign(Source->FAmountDecIncome);
  FDecSocialIns.Assign(Source->FDecSocialIns);
  FDecShinkoku.Assign(Source->FDecShinkoku);
  FDecMutual.Assign(Source->FDecMutual);
  FDecMutualUchi.Assign(Source->FDecMutualUchi);
  FDecLifeIns.Assign(Source->FDecLifeIns);
  FDecDamageIns.Assign(Source->FDecDamageIns);
  FDecSpHaigu.Assign(Source->FDecSpHaigu);
  FDecTotal.Assign(Source->FDecTotal);
  FDecIncomeTotal.Assign(Source->FDecIncomeTotal);
  FTaxationIncome.Assign(Source->FTaxationIncome);
  FYearTax.Assign(Source->FYearTax);
  FDecSpGetHouse.Assign(Source->FDecSpGetHouse);
  FBalanceYearTax.Assign(Source->FBalanceYearTax);
  FSpGenzeiAmount.Assign(Source->FSpGenzeiAmount);
  FSpGenzeiYearTax.Assign(Source->FSpGenzeiYearTax);
  FOverAmount.Assign(Source->FOverAmount);
  FLastSalaryTax.Assign(Source->FLastSalaryTax);
  FUnpaidSalaryTax.Assign(Source->FUnpaidSalaryTax);
  FBalanceReturn.Assign(Source->FBalanceReturn);
  FYearReturn.Assign(Source->FYearReturn);
  FNextReturn.Assign(Source->FNextReturn);
  FCollectSaLast.Assign(Source->FCollectSaLast);
  FCollectSaNext.Assign(Source->FCollectSaNext);
  FNenFuyoCnt.Assign(Source->FNenFuyoCnt);
  FInpNoTaxAmount.Assign(Source->FInpNoTaxAmount);
  FHaiguShotoku.Assign(Source->FHaiguShotoku);
  FMonTransmitDiv = Source->FMonTransmitDiv;
  FNenTransmitDiv = Source->FNenTransmitDiv;
  FNenState = Source->FNenState;
  FHokkaidoNenchoDiv = Source->FHokkaidoNenchoDiv;
  FHokkaidoAccount = Source->FHokkaidoAccount;
  FHokkaidoOfficer = Source->FHokkaidoOfficer;
  FHokkaidoOver = Source->FHokkaidoOver;
  FWarning = Source->FWarning;
  FErr = Source->FErr;
  FPrnBoDiv = Source->FPrnBoDiv;
  FPrnGensenDiv = Source->FPrnGensenDiv;
  FLastPayDataId.Assign(Source->FLastPayDataId);
  FStfSeiriNo.Assign(Source->FStfSeiriNo);
  FInpDecSocialIns3.Assign(Source->FInpDecSocialIns3);
  FInpPrivatePension.Assign(Source->FInpPrivatePension);
  FInpSocialMutual.Assign(Source->FInpSocialMutual);
  FBettoRendoDiv = Source->FBettoRendoDiv;
  FMinasiWarning = Source->FMinasiWarning;
  FSortRetireDiv = Source->FSortRetireDiv;
  FDecKokuminNenkin.Assign(Source->FDecKokuminNenkin);
  FKyuho_TeishutuDiv = Source->FKyuho_TeishutuDiv;
  FInpSimBothJishin.Assign(Source->FInpSimBothJishin);
  FInpSimBothKyuChoki.Assign(Source->FInpSimBothKyuChoki);
  FInpSimOnlyJishin.Assign(Source->FInpSimOnlyJishin);
  FInpSimOnlyKyuChoki.Assign(Source->FInpSimOnlyKyuChoki);
  FJyuNowAddress1 = Source->FJyuNowAddress1;
  FJyuNowAddress2 = Source->FJyuNowAddress2;
  FJyu1GATU1Address1 = Source->FJyu1GATU1Address1;
  FJyu1GATU1Address2 = Source->FJyu1GATU1Address2;
  FJyuBukkenAddress1 = Source->FJyuBukkenAddress1;
  FJyuBukkenAddress2 = Source->FJyuBukkenAddress2;
  FJyuShinJyuZan.Assign(Source->FJyuShinJyuZan);
  FJyuZouKaiJyuZan.Assign(Source->FJyuZouKaiJyuZan);
  FJyuBaseYearTax.Assign(Source->FJyuBaseYearTax);
  FJyuBaseAddRishiGaku.Assign(Source->FJyuBaseAddRishiGaku);
  FJyuLessGaku.Assign(Source->FJyuLessGaku);
  FJyuKojoMikomiGaku.Assign(Source->FJyuKojoMikomiGaku);
  FJyuShiKojoGaku.Assign(Source->FJyuShiKojoGaku);
  FJyuKenKojoGaku.Assign(Source->FJyuKenKojoGaku);
  FJyuTel1 = Source->FJyuTel1;
  FJyuTel2 = Source->FJyuTel2;
  FJyuTel3 = Source->FJyuTel3;
  FGgsNowAddress1 = Source->FGgsNowAddress1;
  FGgsNowAddress2 = Source->FGgsNowAddress2;
  FGgsH20Address1 = Source->FGgsH20Address1;
  FGgsH20Address2 = Source->FGgsH20Address2;
  FGgsH19Address1 = Source->FGgsH19Address1;
  FGgsH19Address2 = Source->FGgsH19Address2;
  FGgsTel1 = Source->FGgsTel1;
  FGgsTel2 = Source->FGgsTel2;
  FGgsTel3 = Source->FGgsTel3;
  FGgsTownCd.Assign(Source->FGgsTownCd);
  FGgsTownName = Source->FGgsTownName;
  FJyuShinchikuDay.Assign(Source->FJyuShinchikuDay);
  FJyuZoukaichikuDay.Assign(Source->FJyuZoukaichikuDay);
  FUnder16FuyoCnt.Assign(Source->FUnder16FuyoCnt);
  FeTaxShinkokuDiv = Source->FeTaxShinkokuDiv;
  FeLTaxShinkokuDiv = Source->FeLTaxShinkokuDiv;
  FFutsuchoshuReason = Source->FFutsuchoshuReason;
  FFirstSendMargeDiv = Source->FFirstSendMargeDiv;
  FInpNewIppanIns.Assign(Source->FInpNewIppanIns);
  FInpOldIppanIns.Assign(Source->FInpOldIppanIns);
  FInpCareIns.Assign(Source->FInpCareIns);
  FInpNewPrivateIns.Assign(Source->FInpNewPrivateIns);
  FInpOldPrivateIns.Assign(Source->FInpOldPrivateIns);
  FInpOtherSocialIns.Assign(Source->FInpOtherSocialIns);
  FNenchoYearTax.Assign(Source->FNenchoYearTax);
  FNoTaxMemo1 = Source->FNoTaxMemo1;
  FNoTaxMemo2 = Source->FNoTaxMemo2;
  FKojinNo_GUID = Source->FKojinNo_GUID;
  FKojinNo_Reason = Source->FKojinNo_Reason;
  FHikyojyuFuyoCnt.Assign(Source->FHikyojyuFuyoCnt);
  FNoneTownCd.Assign(Source->FNoneTownCd);
  FBukaName = Source->FBukaName;
  FTownName = Source->FTownName;
  FAgeClc->Assign(Source->FAgeClc.get());
}

void TSaGensen::SetIsChgWMode(bool Value) {
  if (Value) FWriteMode = wmAppend;
  FIsChgWMode = true;
}

// ---- Setter families -------------------------------------------------------------------

void TSaGensen::MarkChange(TSetFamily Family, bool Changed, bool ResetNenState) {
  if (Changed) FIsAlt = true;
  if ((Family == sfB || Family == sfD) && ResetNenState) SetNenState(false);
  if ((Family == sfC || Family == sfD) && Changed) FKanyo->SetIsChangeSaGensen(lcNeedCalc);
}

void TSaGensen::SetNum(TQvNum& Field, const TQvNum& Value, TSetFamily Family) {
  const bool differs = DiffersByValue(Field, Value);
  bool changed = false;
  AssignNumChanged(Field, Value, changed);
  MarkChange(Family, changed, differs);
}

void TSaGensen::SetNumStrict(TQvNum& Field, const TQvNum& Value, TSetFamily Family) {
  bool changed = false;
  AssignNumChanged(Field, Value, changed);
  MarkChange(Family, changed, changed);
}

void TSaGensen::SetDate(TssDate& Field, const TssDate& Value, TSetFamily Family) {
  bool changed = false;
  AssignDateChanged(Field, Value, changed);
  MarkChange(Family, changed, changed);
}

void TSaGensen::SetText(String& Field, const String& Value, Integer MaxBytes, TSetFamily Family) {
  bool changed = false;
  AssignTextChanged(Field, changed, Value, MaxBytes);
  MarkChange(Family, changed, changed);
}

void TSaGensen::SetNameText(String& Field, const String& Value, Integer MaxBytes) {
  // The adjustment is off as soon as the name differs, even when the width is refused.
  if (Value != Field) SetNenState(false);
  bool changed = false;
  AssignTextChanged(Field, changed, Value, MaxBytes);
  MarkChange(sfC, changed, false);
}

void TSaGensen::SetFlag(TBool& Field, bool Value, TSetFamily Family) {
  bool changed = false;
  AssignTBoolChanged(Field, changed, Value);
  MarkChange(Family, changed, changed);
}

template <class E>
void TSaGensen::SetEnum(E& Field, E Value, TSetFamily Family) {
  bool changed = false;
  AssignByteChanged(Field, changed, Value);
  MarkChange(Family, changed, changed);
}

// ---- Setters with their own rules ------------------------------------------------------

const TQvNum& TSaGensen::TownCdOf(const TQvNum& Field) const {
  return IsNoTownCd(Field) ? FNoneTownCd : Field;
}

const TQvNum& TSaGensen::JushoTownCd() const { return TownCdOf(FJushoTownCd); }

const TQvNum& TSaGensen::KyuhoTownCd() const { return TownCdOf(FKyuhoTownCd); }

void TSaGensen::SetJushoTownCd(TQvNum& Value) {
  if (Value.IsNull()) Value.SetAsInteger(NoTownCd);
  SetNum(FJushoTownCd, Value, sfA);
}

void TSaGensen::SetKyuhoTownCd(TQvNum& Value) {
  if (Value.IsNull()) Value.SetAsInteger(NoTownCd);
  if (DiffersByValue(FKyuhoTownCd, Value) && FKanyo->SoukatsuRendoDiv() == lcDone) {
    FKanyo->SetSoukatsuRendoDiv(lcNeedCalc);
  }
  SetNum(FKyuhoTownCd, Value, sfC);
}

bool TSaGensen::IsBeforeAutoOldYears() const {
  const TQvNum& year = FKanyo->MakeYear();
  return year.IsNull() || year.AsInteger() < AutoOldEndYear;
}

bool TSaGensen::IsOldAutoDiv() const {
  return IsBeforeAutoOldYears() && TBoolToBoolean(FIsOldAutoDiv);
}

void TSaGensen::SetIsOldAutoDiv(bool Value) {
  if (IsBeforeAutoOldYears()) {
    SetFlag(FIsOldAutoDiv, Value, sfB);
    return;
  }
  const bool wasTrue = FIsOldAutoDiv == blTrue;
  bool changed = false;
  AssignTBoolChanged(FIsOldAutoDiv, changed, false);
  MarkChange(sfA, changed, false);
  if (wasTrue) SetNenState(false);
}

void TSaGensen::SetRetireDiv(TRetireDiv Value) {
  SetEnum(FRetireDiv, Value, sfD);
  FSortRetireDiv = Value == rtInit ? srtZaishoku : srtTaishoku;
}

void TSaGensen::SetJuminzeiDiv(TJuminzeiDiv Value) {
  bool changed = false;
  AssignByteChanged(FJuminzeiDiv, changed, Value);
  MarkChange(sfC, changed, false);
  if (changed && FKanyo->SoukatsuRendoDiv() == lcDone) FKanyo->SetSoukatsuRendoDiv(lcNeedCalc);
}

void TSaGensen::SetSummary(const String& Value) {
  const TQvNum& year = FKanyo->MakeYear();
  const bool isLong = !year.IsNull() && year.AsInteger() > LongSummaryAfterYear;
  bool changed = false;
  bool unused = false;
  AssignMemoChanged2(FSummary, changed, Value, unused,
                     isLong ? LongSummaryBytes : ShortSummaryBytes);
  MarkChange(sfC, changed, false);
}

void TSaGensen::SetOverAmount(const TQvNum& Value) {
  if (DiffersByValue(FOverAmount, Value) && FKanyo->UchiwakeRendoDiv() == lcNeedCalc) {
    FKanyo->SetUchiwakeRendoDiv(lcInit);
  }
  SetNum(FOverAmount, Value, sfA);
}

void TSaGensen::SetNenState(bool Value) {
  if (FNenState && !Value) {
    if (FNenTransmitDiv == tmdFinTran) SetNenTransmitDiv(tmdIniTran);
    ResetKanyoLinkedTotals(FKanyo);
  }
  if (FNenState == Value) return;
  FNenState = Value;
  FIsAlt = true;
}

TBettoRendoDiv TSaGensen::BettoRendoDiv() const {
  if (FKanyo->IsRendoQvSeries()) return FBettoRendoDiv;
  return FKanyo->NenDspDiv() ? brdTouRendo : brdTouBetto;
}

void TSaGensen::SetBettoRendoDiv(TBettoRendoDiv Value) {
  if (FBettoRendoDiv == Value) return;
  // Directly: the transmission state stays as it is.
  FNenState = false;
  FBettoRendoDiv = Value;
  FIsAlt = true;
}

void TSaGensen::SetKana(const String& Value) { SetNameText(FKana, Value, 30); }

void TSaGensen::SetKanji(const String& Value) { SetNameText(FKanji, Value, 60); }

// ---- Setters by family -----------------------------------------------------------------

void TSaGensen::SetId(const TQvNum& Value) { SetNum(FId, Value, sfA); }

void TSaGensen::SetTeishutuDiv(bool Value) { SetFlag(FTeishutuDiv, Value, sfC); }

void TSaGensen::SetBukaCd(const TQvNum& Value) { SetNum(FBukaCd, Value, sfC); }

void TSaGensen::SetStaffNo(const TQvNum& Value) { SetNum(FStaffNo, Value, sfC); }

void TSaGensen::SetDutyDiv(TStaffDiv Value) { SetEnum(FDutyDiv, Value, sfB); }

void TSaGensen::SetExecutive(const String& Value) { SetText(FExecutive, Value, 20, sfC); }

void TSaGensen::SetSex(TSex Value) { SetEnum(FSex, Value, sfB); }

void TSaGensen::SetZip(const String& Value) { SetText(FZip, Value, 8, sfA); }

void TSaGensen::SetKoyomiBirthDay(TKoyomi Value) { SetEnum(FKoyomiBirthDay, Value, sfA); }

void TSaGensen::SetBirthDay(const TssDate& Value) { SetDate(FBirthDay, Value, sfD); }

void TSaGensen::SetAddress1(const String& Value) { SetText(FAddress1, Value, 40, sfC); }

void TSaGensen::SetAddress2(const String& Value) { SetText(FAddress2, Value, 40, sfC); }

void TSaGensen::SetJoinDay(const TssDate& Value) { SetDate(FJoinDay, Value, sfC); }

void TSaGensen::SetTaxTableDiv(TTaxTableDiv Value) { SetEnum(FTaxTableDiv, Value, sfD); }

void TSaGensen::SetBioDiv(TBioDiv Value) { SetEnum(FBioDiv, Value, sfA); }

void TSaGensen::SetBastDiv(TBastDiv Value) { SetEnum(FBastDiv, Value, sfA); }

void TSaGensen::SetCalcDiv(bool Value) { SetFlag(FCalcDiv, Value, sfD); }

void TSaGensen::SetHandicapDiv(THandicapDiv Value) { SetEnum(FHandicapDiv, Value, sfD); }

void TSaGensen::SetKafuDiv(TKafuDiv Value) { SetEnum(FKafuDiv, Value, sfD); }

void TSaGensen::SetIsStudent(bool Value) { SetFlag(FIsStudent, Value, sfD); }

void TSaGensen::SetKind(const String& Value) { SetText(FKind, Value, 14, sfC); }

void TSaGensen::SetMiseinenDiv(bool Value) { SetFlag(FMiseinenDiv, Value, sfC); }

void TSaGensen::SetIsAccident(bool Value) { SetFlag(FIsAccident, Value, sfD); }

void TSaGensen::SetSaigaiYuyo(const TQvNum& Value) { SetNum(FSaigaiYuyo, Value, sfD); }

void TSaGensen::SetIsForeigner(bool Value) { SetFlag(FIsForeigner, Value, sfD); }

void TSaGensen::SetRetireDay(const TssDate& Value) { SetDate(FRetireDay, Value, sfD); }

void TSaGensen::SetFuyoMeisaiDiv(TInpDiv Value) { SetEnum(FFuyoMeisaiDiv, Value, sfB); }

void TSaGensen::SetHaiguDecDiv(THaiguDecDiv Value) { SetEnum(FHaiguDecDiv, Value, sfB); }

void TSaGensen::SetCommonFuyoCnt(const TQvNum& Value) { SetNum(FCommonFuyoCnt, Value, sfD); }

void TSaGensen::SetJuCommonFuyoCnt(const TQvNum& Value) { SetNum(FJuCommonFuyoCnt, Value, sfD); }

void TSaGensen::SetTokuFuyoCnt(const TQvNum& Value) { SetNum(FTokuFuyoCnt, Value, sfD); }

void TSaGensen::SetJuTokuFuyoCnt(const TQvNum& Value) { SetNum(FJuTokuFuyoCnt, Value, sfD); }

void TSaGensen::SetChildhoodCnt(const TQvNum& Value) { SetNum(FChildhoodCnt, Value, sfB); }

void TSaGensen::SetJuChildhoodCnt(const TQvNum& Value) { SetNum(FJuChildhoodCnt, Value, sfB); }

void TSaGensen::SetOldInmateCnt(const TQvNum& Value) { SetNum(FOldInmateCnt, Value, sfD); }

void TSaGensen::SetOldCnt(const TQvNum& Value) { SetNum(FOldCnt, Value, sfD); }

void TSaGensen::SetJuOldCnt(const TQvNum& Value) { SetNum(FJuOldCnt, Value, sfD); }

void TSaGensen::SetSpHcInmateCnt(const TQvNum& Value) { SetNum(FSpHcInmateCnt, Value, sfD); }

void TSaGensen::SetSpHcCnt(const TQvNum& Value) { SetNum(FSpHcCnt, Value, sfD); }

void TSaGensen::SetHcCnt(const TQvNum& Value) { SetNum(FHcCnt, Value, sfD); }

void TSaGensen::SetSeihoInpDiv(TKojoInpDiv Value) { SetEnum(FSeihoInpDiv, Value, sfA); }

void TSaGensen::SetInpPayLifeIns1(const TQvNum& Value) { SetNum(FInpPayLifeIns1, Value, sfA); }

void TSaGensen::SetInpPayLifeIns2(const TQvNum& Value) { SetNum(FInpPayLifeIns2, Value, sfA); }

void TSaGensen::SetInpPayLifeIns3(const TQvNum& Value) { SetNum(FInpPayLifeIns3, Value, sfA); }

void TSaGensen::SetInpPayPrivate1(const TQvNum& Value) { SetNum(FInpPayPrivate1, Value, sfA); }

void TSaGensen::SetInpPayPrivate2(const TQvNum& Value) { SetNum(FInpPayPrivate2, Value, sfA); }

void TSaGensen::SetInpDecLifeIns(const TQvNum& Value) { SetNum(FInpDecLifeIns, Value, sfD); }

void TSaGensen::SetDamageInsInpDiv(TKojoInpDiv Value) { SetEnum(FDamageInsInpDiv, Value, sfA); }

void TSaGensen::SetInpPayLDamageIns(const TQvNum& Value) { SetNum(FInpPayLDamageIns, Value, sfD); }

void TSaGensen::SetInpPaySDamageIns(const TQvNum& Value) { SetNum(FInpPaySDamageIns, Value, sfB); }

void TSaGensen::SetInpDecDamageIns(const TQvNum& Value) { SetNum(FInpDecDamageIns, Value, sfD); }

void TSaGensen::SetInpDecSocialIns1(const TQvNum& Value) {
  SetNumStrict(FInpDecSocialIns1, Value, sfD);
}

void TSaGensen::SetInpDecSocialIns2(const TQvNum& Value) { SetNum(FInpDecSocialIns2, Value, sfA); }

void TSaGensen::SetInpDecSocialIns(const TQvNum& Value) { SetNum(FInpDecSocialIns, Value, sfD); }

void TSaGensen::SetInpKigyoKyosai(const TQvNum& Value) { SetNum(FInpKigyoKyosai, Value, sfB); }

void TSaGensen::SetInpHcKyosai(const TQvNum& Value) { SetNum(FInpHcKyosai, Value, sfB); }

void TSaGensen::SetInpDecMutual(const TQvNum& Value) { SetNum(FInpDecMutual, Value, sfD); }

void TSaGensen::SetSpHaiguDecDiv(bool Value) { SetFlag(FSpHaiguDecDiv, Value, sfB); }

void TSaGensen::SetInpHaiguShotoku(const TQvNum& Value) {
  SetNumStrict(FInpHaiguShotoku, Value, sfD);
}

void TSaGensen::SetInpDecSpHaigu(const TQvNum& Value) { SetNum(FInpDecSpHaigu, Value, sfD); }

void TSaGensen::SetHouseDate(const TssDate& Value) { SetDate(FHouseDate, Value, sfB); }

void TSaGensen::SetInpDecSpHouse(const TQvNum& Value) { SetNum(FInpDecSpHouse, Value, sfD); }

void TSaGensen::SetZenshokuAddress1(const String& Value) {
  SetText(FZenshokuAddress1, Value, 40, sfC);
}

void TSaGensen::SetZenshokuAddress2(const String& Value) {
  SetText(FZenshokuAddress2, Value, 40, sfC);
}

void TSaGensen::SetZenshokuName(const String& Value) { SetText(FZenshokuName, Value, 64, sfC); }

void TSaGensen::SetZenshokuRetireDay(const TssDate& Value) {
  SetDate(FZenshokuRetireDay, Value, sfD);
}

void TSaGensen::SetZenshokuPay(const TQvNum& Value) { SetNum(FZenshokuPay, Value, sfD); }

void TSaGensen::SetZenshokuTax(const TQvNum& Value) { SetNum(FZenshokuTax, Value, sfD); }

void TSaGensen::SetZenshokuShaho(const TQvNum& Value) { SetNum(FZenshokuShaho, Value, sfD); }

void TSaGensen::SetAosenDiv(bool Value) { SetFlag(FAosenDiv, Value, sfC); }

void TSaGensen::SetSummaryDiv(bool Value) { SetFlag(FSummaryDiv, Value, sfA); }

void TSaGensen::SetSaTotalPay(const TQvNum& Value) { SetNum(FSaTotalPay, Value, sfB); }

void TSaGensen::SetSaTotalShaho(const TQvNum& Value) { SetNum(FSaTotalShaho, Value, sfB); }

void TSaGensen::SetSaTotalGensen(const TQvNum& Value) { SetNum(FSaTotalGensen, Value, sfB); }

void TSaGensen::SetBoTotalPay(const TQvNum& Value) { SetNum(FBoTotalPay, Value, sfB); }

void TSaGensen::SetBoTotalShaho(const TQvNum& Value) { SetNum(FBoTotalShaho, Value, sfB); }

void TSaGensen::SetBoTotalGensen(const TQvNum& Value) { SetNum(FBoTotalGensen, Value, sfB); }

void TSaGensen::SetPayUchi(const TQvNum& Value) { SetNum(FPayUchi, Value, sfC); }

void TSaGensen::SetGensenUchi(const TQvNum& Value) { SetNum(FGensenUchi, Value, sfC); }

void TSaGensen::SetDecSocialInsUchi(const TQvNum& Value) { SetNum(FDecSocialInsUchi, Value, sfA); }

void TSaGensen::SetSalaryAmount(const TQvNum& Value) { SetNum(FSalaryAmount, Value, sfA); }

void TSaGensen::SetSShahoAmount(const TQvNum& Value) { SetNum(FSShahoAmount, Value, sfA); }

void TSaGensen::SetSTaxAmount(const TQvNum& Value) { SetNum(FSTaxAmount, Value, sfA); }

void TSaGensen::SetBonusAmount(const TQvNum& Value) { SetNum(FBonusAmount, Value, sfA); }

void TSaGensen::SetBShahoAmount(const TQvNum& Value) { SetNum(FBShahoAmount, Value, sfA); }

void TSaGensen::SetBTaxAmount(const TQvNum& Value) { SetNum(FBTaxAmount, Value, sfA); }

void TSaGensen::SetTotalAmount(const TQvNum& Value) { SetNum(FTotalAmount, Value, sfC); }

void TSaGensen::SetTotalTaxAmount(const TQvNum& Value) { SetNum(FTotalTaxAmount, Value, sfC); }

void TSaGensen::SetAmountDecIncome(const TQvNum& Value) { SetNum(FAmountDecIncome, Value, sfA); }

void TSaGensen::SetDecSocialIns(const TQvNum& Value) { SetNum(FDecSocialIns, Value, sfC); }

void TSaGensen::SetDecShinkoku(const TQvNum& Value) { SetNum(FDecShinkoku, Value, sfC); }

void TSaGensen::SetDecMutual(const TQvNum& Value) { SetNum(FDecMutual, Value, sfC); }

void TSaGensen::SetDecLifeIns(const TQvNum& Value) { SetNum(FDecLifeIns, Value, sfC); }

void TSaGensen::SetDecDamageIns(const TQvNum& Value) { SetNum(FDecDamageIns, Value, sfC); }

void TSaGensen::SetDecSpHaigu(const TQvNum& Value) { SetNum(FDecSpHaigu, Value, sfC); }

void TSaGensen::SetDecTotal(const TQvNum& Value) { SetNum(FDecTotal, Value, sfA); }

void TSaGensen::SetDecIncomeTotal(const TQvNum& Value) { SetNum(FDecIncomeTotal, Value, sfA); }

void TSaGensen::SetTaxationIncome(const TQvNum& Value) { SetNum(FTaxationIncome, Value, sfA); }

void TSaGensen::SetYearTax(const TQvNum& Value) { SetNum(FYearTax, Value, sfC); }

void TSaGensen::SetDecSpGetHouse(const TQvNum& Value) { SetNum(FDecSpGetHouse, Value, sfC); }

void TSaGensen::SetBalanceYearTax(const TQvNum& Value) { SetNum(FBalanceYearTax, Value, sfC); }

void TSaGensen::SetLastSalaryTax(const TQvNum& Value) { SetNum(FLastSalaryTax, Value, sfA); }

void TSaGensen::SetUnpaidSalaryTax(const TQvNum& Value) { SetNum(FUnpaidSalaryTax, Value, sfA); }

void TSaGensen::SetBalanceReturn(const TQvNum& Value) { SetNum(FBalanceReturn, Value, sfA); }

void TSaGensen::SetYearReturn(const TQvNum& Value) { SetNum(FYearReturn, Value, sfA); }

void TSaGensen::SetNextReturn(const TQvNum& Value) { SetNum(FNextReturn, Value, sfA); }

void TSaGensen::SetCollectSaLast(const TQvNum& Value) { SetNum(FCollectSaLast, Value, sfA); }

void TSaGensen::SetCollectSaNext(const TQvNum& Value) { SetNum(FCollectSaNext, Value, sfA); }

void TSaGensen::SetNenFuyoCnt(const TQvNum& Value) { SetNum(FNenFuyoCnt, Value, sfA); }

void TSaGensen::SetInpNoTaxAmount(const TQvNum& Value) { SetNum(FInpNoTaxAmount, Value, sfA); }

void TSaGensen::SetHaiguShotoku(const TQvNum& Value) { SetNum(FHaiguShotoku, Value, sfC); }

void TSaGensen::SetMonTransmitDiv(TTransmitDiv Value) { SetEnum(FMonTransmitDiv, Value, sfA); }

void TSaGensen::SetNenTransmitDiv(TTransmitDiv Value) { SetEnum(FNenTransmitDiv, Value, sfA); }

void TSaGensen::SetHokkaidoNenchoDiv(bool Value) { SetFlag(FHokkaidoNenchoDiv, Value, sfA); }

void TSaGensen::SetHokkaidoAccount(bool Value) { SetFlag(FHokkaidoAccount, Value, sfA); }

void TSaGensen::SetHokkaidoOfficer(bool Value) { SetFlag(FHokkaidoOfficer, Value, sfA); }

void TSaGensen::SetHokkaidoOver(bool Value) { SetFlag(FHokkaidoOver, Value, sfA); }

void TSaGensen::SetWarning(const String& Value) { SetText(FWarning, Value, 80, sfA); }

void TSaGensen::SetErr(const String& Value) { SetText(FErr, Value, 20, sfA); }

void TSaGensen::SetPrnBoDiv(TPrnDiv Value) { SetEnum(FPrnBoDiv, Value, sfA); }

void TSaGensen::SetPrnGensenDiv(TPrnDiv Value) { SetEnum(FPrnGensenDiv, Value, sfA); }

void TSaGensen::SetLastPayDataId(const TQvNum& Value) { SetNum(FLastPayDataId, Value, sfA); }

void TSaGensen::SetStfSeiriNo(const TQvNum& Value) { SetNum(FStfSeiriNo, Value, sfA); }

void TSaGensen::SetInpDecSocialIns3(const TQvNum& Value) { SetNum(FInpDecSocialIns3, Value, sfA); }

void TSaGensen::SetInpPrivatePension(const TQvNum& Value) {
  SetNum(FInpPrivatePension, Value, sfB);
}

void TSaGensen::SetInpSocialMutual(const TQvNum& Value) { SetNum(FInpSocialMutual, Value, sfC); }

void TSaGensen::SetMinasiWarning(const String& Value) { SetText(FMinasiWarning, Value, 20, sfA); }

void TSaGensen::SetDecKokuminNenkin(const TQvNum& Value) { SetNum(FDecKokuminNenkin, Value, sfC); }

void TSaGensen::SetKyuho_TeishutuDiv(bool Value) { SetFlag(FKyuho_TeishutuDiv, Value, sfA); }

void TSaGensen::SetInpSimBothJishin(const TQvNum& Value) { SetNum(FInpSimBothJishin, Value, sfA); }

void TSaGensen::SetInpSimBothKyuChoki(const TQvNum& Value) {
  SetNum(FInpSimBothKyuChoki, Value, sfA);
}

void TSaGensen::SetInpSimOnlyJishin(const TQvNum& Value) { SetNum(FInpSimOnlyJishin, Value, sfA); }

void TSaGensen::SetInpSimOnlyKyuChoki(const TQvNum& Value) {
  SetNum(FInpSimOnlyKyuChoki, Value, sfA);
}

void TSaGensen::SetJyuNowAddress1(const String& Value) { SetText(FJyuNowAddress1, Value, 40, sfA); }

void TSaGensen::SetJyuNowAddress2(const String& Value) { SetText(FJyuNowAddress2, Value, 40, sfA); }

void TSaGensen::SetJyu1GATU1Address1(const String& Value) {
  SetText(FJyu1GATU1Address1, Value, 40, sfA);
}

void TSaGensen::SetJyu1GATU1Address2(const String& Value) {
  SetText(FJyu1GATU1Address2, Value, 40, sfA);
}

void TSaGensen::SetJyuBukkenAddress1(const String& Value) {
  SetText(FJyuBukkenAddress1, Value, 40, sfA);
}

void TSaGensen::SetJyuBukkenAddress2(const String& Value) {
  SetText(FJyuBukkenAddress2, Value, 40, sfA);
}

void TSaGensen::SetJyuShinJyuZan(const TQvNum& Value) { SetNum(FJyuShinJyuZan, Value, sfA); }

void TSaGensen::SetJyuZouKaiJyuZan(const TQvNum& Value) { SetNum(FJyuZouKaiJyuZan, Value, sfA); }

void TSaGensen::SetJyuBaseYearTax(const TQvNum& Value) { SetNum(FJyuBaseYearTax, Value, sfA); }

void TSaGensen::SetJyuBaseAddRishiGaku(const TQvNum& Value) {
  SetNum(FJyuBaseAddRishiGaku, Value, sfA);
}

void TSaGensen::SetJyuLessGaku(const TQvNum& Value) { SetNum(FJyuLessGaku, Value, sfA); }

void TSaGensen::SetJyuKojoMikomiGaku(const TQvNum& Value) {
  SetNum(FJyuKojoMikomiGaku, Value, sfA);
}

void TSaGensen::SetJyuShiKojoGaku(const TQvNum& Value) { SetNum(FJyuShiKojoGaku, Value, sfA); }

void TSaGensen::SetJyuKenKojoGaku(const TQvNum& Value) { SetNum(FJyuKenKojoGaku, Value, sfA); }

void TSaGensen::SetJyuTel1(const String& Value) { SetText(FJyuTel1, Value, 6, sfA); }

void TSaGensen::SetJyuTel2(const String& Value) { SetText(FJyuTel2, Value, 4, sfA); }

void TSaGensen::SetJyuTel3(const String& Value) { SetText(FJyuTel3, Value, 4, sfA); }

void TSaGensen::SetGgsNowAddress1(const String& Value) { SetText(FGgsNowAddress1, Value, 40, sfA); }

void TSaGensen::SetGgsNowAddress2(const String& Value) { SetText(FGgsNowAddress2, Value, 40, sfA); }

void TSaGensen::SetGgsH20Address1(const String& Value) { SetText(FGgsH20Address1, Value, 40, sfA); }

void TSaGensen::SetGgsH20Address2(const String& Value) { SetText(FGgsH20Address2, Value, 40, sfA); }

void TSaGensen::SetGgsH19Address1(const String& Value) { SetText(FGgsH19Address1, Value, 40, sfA); }

void TSaGensen::SetGgsH19Address2(const String& Value) { SetText(FGgsH19Address2, Value, 40, sfA); }

void TSaGensen::SetGgsTel1(const String& Value) { SetText(FGgsTel1, Value, 6, sfA); }

void TSaGensen::SetGgsTel2(const String& Value) { SetText(FGgsTel2, Value, 4, sfA); }

void TSaGensen::SetGgsTel3(const String& Value) { SetText(FGgsTel3, Value, 4, sfA); }

void TSaGensen::SetGgsTownCd(const TQvNum& Value) { SetNum(FGgsTownCd, Value, sfA); }

void TSaGensen::SetGgsTownName(const String& Value) { SetText(FGgsTownName, Value, 20, sfA); }

void TSaGensen::SetJyuShinchikuDay(const TssDate& Value) { SetDate(FJyuShinchikuDay, Value, sfA); }

void TSaGensen::SetJyuZoukaichikuDay(const TssDate& Value) {
  SetDate(FJyuZoukaichikuDay, Value, sfA);
}

void TSaGensen::SetUnder16FuyoCnt(const TQvNum& Value) { SetNum(FUnder16FuyoCnt, Value, sfD); }

void TSaGensen::SeteTaxShinkokuDiv(TeTaxShinkokuDiv Value) {
  SetEnum(FeTaxShinkokuDiv, Value, sfA);
}

void TSaGensen::SeteLTaxShinkokuDiv(TeLTaxShinkokuDiv Value) {
  SetEnum(FeLTaxShinkokuDiv, Value, sfA);
}

void TSaGensen::SetFutsuchoshuReason(const String& Value) {
  SetText(FFutsuchoshuReason, Value, 20, sfC);
}

void TSaGensen::SetFirstSendMargeDiv(TFirstSendMargeDiv Value) {
  SetEnum(FFirstSendMargeDiv, Value, sfA);
}

void TSaGensen::SetInpNewIppanIns(const TQvNum& Value) {
  SetNumStrict(FInpNewIppanIns, Value, sfD);
}

void TSaGensen::SetInpOldIppanIns(const TQvNum& Value) {
  SetNumStrict(FInpOldIppanIns, Value, sfD);
}

void TSaGensen::SetInpCareIns(const TQvNum& Value) { SetNumStrict(FInpCareIns, Value, sfD); }

void TSaGensen::SetInpNewPrivateIns(const TQvNum& Value) {
  SetNumStrict(FInpNewPrivateIns, Value, sfD);
}

void TSaGensen::SetInpOldPrivateIns(const TQvNum& Value) {
  SetNumStrict(FInpOldPrivateIns, Value, sfD);
}

void TSaGensen::SetInpOtherSocialIns(const TQvNum& Value) {
  SetNumStrict(FInpOtherSocialIns, Value, sfB);
}

void TSaGensen::SetNenchoYearTax(const TQvNum& Value) { SetNum(FNenchoYearTax, Value, sfC); }

void TSaGensen::SetNoTaxMemo1(const String& Value) { SetText(FNoTaxMemo1, Value, 20, sfA); }

void TSaGensen::SetNoTaxMemo2(const String& Value) { SetText(FNoTaxMemo2, Value, 20, sfA); }

void TSaGensen::SetKojinNo_GUID(const String& Value) { SetText(FKojinNo_GUID, Value, 32, sfC); }

void TSaGensen::SetKojinNo_Reason(const String& Value) { SetText(FKojinNo_Reason, Value, 40, sfA); }

void TSaGensen::SetHikyojyuFuyoCnt(const TQvNum& Value) { SetNum(FHikyojyuFuyoCnt, Value, sfC); }

// ---- Computed properties ---------------------------------------------------------------

bool TSaGensen::GetKyuho_TeishutuDiv() const {
  return FKanyo->Kyuho_AllTeishutuDiv() || TBoolToBoolean(FKyuho_TeishutuDiv);
}

bool TSaGensen::TourokuCheck() const {
  return !FId.IsNull() && !FBukaCd.IsNull() && !FStaffNo.IsNull();
}

const String& TSaGensen::PayerAddress1() const { return FKanyo->Address1(); }
const String& TSaGensen::PayerAddress2() const { return FKanyo->Address2(); }
const String& TSaGensen::PayerName() const { return FKanyo->Kanji(); }
const String& TSaGensen::PayerTel1() const { return FKanyo->Tel1(); }
const String& TSaGensen::PayerTel2() const { return FKanyo->Tel2(); }
const String& TSaGensen::PayerTel3() const { return FKanyo->Tel3(); }

const TQvNum& TSaGensen::DecMutualUchi() {
  bool unused = false;
  FDecMutualUchi.Clear();
  AssignNumChanged(FDecMutualUchi, FDecMutual, unused);
  if (FInpSocialMutual.IsNull()) return FDecMutualUchi;
  if (FDecMutualUchi.IsNull()) {
    AssignNumChanged(FDecMutualUchi, FInpSocialMutual, unused);
  } else {
    FDecMutualUchi.AddNum(&FInpSocialMutual);
  }
  return FDecMutualUchi;
}

String TSaGensen::JukyuNo() const {
  String result =
      IntToZeroPadStr(FBukaCd.AsInteger(), 3) + IntToZeroPadStr(FStaffNo.AsInteger(), 6);
  if (FKyuhoTownCd.IsNull() || IsNoTownCd(FKyuhoTownCd)) return result;
  return result + u"/" + IntToZeroPadStr(FKyuhoTownCd.AsInteger(), 5);
}

// ---- Dependants ------------------------------------------------------------------------

TFuyoDBCtrl& TSaGensen::FuyoDBCtrl() {
  if (FFuyoDBCtrl == nullptr) FFuyoDBCtrl = std::make_unique<TFuyoDBCtrl>(FKanyo, this, true);
  return *FFuyoDBCtrl;
}

Integer TSaGensen::FuyoCnt() {
  if (FFuyoMeisaiDiv == indDirect) return 0;
  return FuyoDBCtrl().Count();
}

TFuyo* TSaGensen::FuyoList(Integer Index) {
  if (FFuyoMeisaiDiv == indDirect || Index < 0 || Index >= FuyoCnt()) return nullptr;
  return FuyoDBCtrl().List(Index);
}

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

bool TSaGensen::HusbandDiv() {
  if (FSex != scFemale) return false;
  if (FHaiguDecDiv != hddDec && FHaiguDecDiv != hddOldDec && FHaiguDecDiv != hddNotDec) {
    return false;
  }
  const Integer count = FuyoCnt();
  for (Integer i = 0; i < count; ++i) {
    const TFuyo* fuyo = FuyoList(i);
    if (fuyo->FuyoDiv() == fdDecHaigu || fuyo->FuyoDiv() == fdNoDecHaigu) {
      return fuyo->DieDay().IsEmpty();
    }
  }
  return true;
}

void TSaGensen::StoreCount(Integer Count, void (TSaGensen::*Setter)(const TQvNum&)) {
  if (Count > 32767) throw ERangeError(u"範囲チェックエラー");
  (this->*Setter)(IntNum(Count));
}

void TSaGensen::MoveCountsToJu() {
  SetJuCommonFuyoCnt(FCommonFuyoCnt);
  SetJuTokuFuyoCnt(FTokuFuyoCnt);
  SetJuChildhoodCnt(FChildhoodCnt);
  SetOldInmateCnt(IntNum(0));
  SetJuOldCnt(FOldCnt);
  const TQvNum none;
  SetCommonFuyoCnt(none);
  SetTokuFuyoCnt(none);
  SetChildhoodCnt(none);
  SetOldCnt(none);
}

void TSaGensen::CntFuyo(bool IsFromDos) {
  if (FFuyoMeisaiDiv == indDirect) {
    SetChildhoodCnt(IntNum(0));
  } else {
    SetHaiguDecDiv(hddNone);
    Integer common = 0, special = 0, child = 0, oldInmate = 0, old = 0, spHcInmate = 0, spHc = 0,
            hc = 0, under16 = 0, hikyojyu = 0;
    const Integer count = FuyoCnt();
    for (Integer i = 0; i < count; ++i) {
      TFuyo& fuyo = *FuyoList(i);
      const TFuyoResult result = fuyo.FuyoResult();
      switch (result) {
        case frCommon: IncrementChecked(common); break;
        case frChild: IncrementChecked(child); break;
        case frTokutei: IncrementChecked(special); break;
        case frOld:
          IncrementChecked(old);
          if (fuyo.FuyoDiv() == fdAscendant && fuyo.DokyoDiv() == ddStfOrHaigu) {
            IncrementChecked(oldInmate);
          }
          break;
        case frHaigu: SetHaiguDecDiv(hddDec); break;
        case frOldHaigu: SetHaiguDecDiv(hddOldDec); break;
        case frOther:
          if (fuyo.FuyoDiv() == fdNoDecHaigu) SetHaiguDecDiv(hddNotDec);
          break;
        case frDead: break;
        case frChild_Local: IncrementChecked(under16); break;
      }
      if (result == frOther || result == frDead) continue;
      if (fuyo.HandicapDiv() == hcdTrue) IncrementChecked(hc);
      if (fuyo.HandicapDiv() == hcdExTrue) {
        IncrementChecked(spHc);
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
  if (FTaxTableDiv == tdOtsu && (IsFromDos || FFuyoMeisaiDiv == indDetail)) MoveCountsToJu();
}

// ---- Age -------------------------------------------------------------------------------

void TSaGensen::SetDeathOn(TAgeClc& Calculator, bool AsStaff) const {
  const TssDate none;
  const TssDate& day = FRetireDiv == rtDie ? FRetireDay : none;
  if (AsStaff) {
    Calculator.SetDeathDayStf(&day);
  } else {
    Calculator.SetDeathDay(&day);
  }
}

SmallInt TSaGensen::Age() {
  FAgeClc->SetBirthDay(FBirthDay.DateTime());
  FAgeClc->SetJudgeDay(jd1231);
  SetDeathOn(*FAgeClc, false);
  return FAgeClc->Age();
}

bool TSaGensen::IsOld() {
  if (!IsOldAutoDiv() || FBirthDay.IsEmpty()) return false;
  TAgeClc calculator(FKanyo);
  calculator.SetJudgeDay(jd1231);
  calculator.SetBirthDay(FBirthDay.DateTime());
  SetDeathOn(calculator, true);
  if (!calculator.IsHonninOld()) return false;
  if (!FNenState) return true;
  return FTotalAmount.IsNull() ||
         RawOrZero(FTotalAmount) <= Currency::FromInteger(OldTotalAmountLimit).Raw;
}

bool TSaGensen::NextIsOld() {
  if (!IsOldAutoDiv()) return false;
  FAgeClc->SetBirthDay(FBirthDay.DateTime());
  // Cleared unless retired by death, so that no earlier call's day of death stays behind.
  SetDeathOn(*FAgeClc, false);
  FAgeClc->SetJudgeDay(jdN1231);
  return FAgeClc->IsHonninOld();
}
