#pragma once
// One employee's salary withholding slip (給与所得の源泉徴収票) of the client's year: one row of
// table SAGENSEN in the client's "Y40DATA.KFB". Beside its 195 stored values the record
// computes the employee's age and elderly state, and reads and counts the employee's
// dependants through a dependants controller of its own.
//
// Setters store a value and set IsAlt only when it changes. Many also mark further state, by
// family:
//   A  nothing more;
//   B  NenState := False (with its cascade, see SetNenState);
//   C  the client's IsChangeSaGensen := lcNeedCalc;
//   D  both.
// For numbers, IsAlt and IsChangeSaGensen follow null-ness or value, while the NenState reset
// compares the values with a null counting as 0, so that null and 0 do not reset it. The
// exceptions: InpDecSocialIns1 and InpHaiguShotoku also reset on a change of null-ness alone;
// the six premium inputs (InpNewIppanIns .. InpOtherSocialIns) reset on null-ness or value,
// and InpOtherSocialIns does not touch the client; Kana and Kanji reset NenState on a
// different text even when its width is then refused. Texts over their byte width (code page
// 932, a full-width character counting two) raise ESizeError and keep the old value.
//
// Each stored property's family, its byte width and its version group are its column's in
// SaGensenColumns. Own rules: JushoTownCd, KyuhoTownCd, IsOldAutoDiv, OverAmount, NenState,
// BettoRendoDiv; RetireDiv, JuminzeiDiv and Summary add to their family.

#include <memory>

#include "BUILD/SOURCE/DBCLASS/Y40AgeClc.h"
#include "BUILD/SOURCE/DBCLASS/Y40Fuyo.h"
#include "datamodel/Y40Columns.h"
#include "datamodel/Y40DBCommon.h"
#include "foundation/QvNum.h"
#include "foundation/Y40ClassBase.h"
#include "foundation/ssDate.h"
#include "platform/rtl/Types.h"

class TKanyo;

// The columns of SAGENSEN in table order, each with its member of TSaGensen.
const TY40ColumnTable<TSaGensen>& SaGensenColumns();

// The empty-code marker of the two municipality codes.
inline constexpr Integer NoTownCd = 2147483647;

class TSaGensen : public TY40ClassBase {
  CLASS_INFO(TSaGensen, TY40ClassBase)
  // The controller reads and writes the stored fields directly, by position.
  friend class TSaGensenDBCtrl;
  friend struct TSaGensenColumns;

 public:
  // Kanyo is not owned and must outlive the record.
  explicit TSaGensen(TKanyo* Kanyo);
  TSaGensen(const TSaGensen&) = delete;
  TSaGensen& operator=(const TSaGensen&) = delete;
  ~TSaGensen() override;

  // Every field by value, WriteMode, IsAlt, the client reference, BukaName, TownName and the
  // age calculator included; the dependants controller is freed, IsChgWMode not copied.
  // Nothing for nullptr; copying a record onto itself changes nothing.
  void Assign(const TSaGensen* Source);

  // Recounts the dependant counts from the dependant rows; with TaxTableDiv tdOtsu the counts
  // move to the resident-tax (Ju*) fields. ERangeError for a count beyond 16 bits, the
  // counts stored before it staying.
  void CntFuyo(bool IsFromDos);

  // --- The roll-over into the next year, every change through the setters.

  // Clears the year's amounts, results and states, recounts the dependants and applies the
  // one-time conversions of the client's MakeYear; ClrKojo also clears the deduction inputs,
  // ClrSummary the summary, ClrPayData the six payment totals. IsY41 has no effect.
  void ExecNextYear(bool ClrKojo, bool ClrSummary, bool ClrPayData, bool IsY41);
  // The deduction inputs, InpDecSocialIns2 and InpDecSocialIns3 kept.
  void ClearKojo();
  // The life-insurance inputs and rows converted to the scheme of 2012.
  void ConvertToH24(bool ClrKojo);
  // The spouse made a dependant row (2016); nothing when the dependants are already detailed.
  void ConvertToH28();

  TWriteMode WriteMode() const { return FWriteMode; }
  bool IsAlt() const { return FIsAlt; }
  TKanyo* Kanyo() const { return FKanyo; }
  // Writing True makes the record wmAppend; writing any value makes the controller append
  // it under the Id it carries.
  void SetIsChgWMode(bool Value);

  // ---- Stored properties, in the order of their SAGENSEN positions

  const TQvNum& Id() const { return FId; }
  void SetId(const TQvNum& Value);
  const TssDate& LastUpDate() const { return FLastUpDate; }
  bool TeishutuDiv() const { return TBoolToBoolean(FTeishutuDiv); }
  void SetTeishutuDiv(bool Value);
  const TQvNum& BukaCd() const { return FBukaCd; }
  void SetBukaCd(const TQvNum& Value);
  const TQvNum& StaffNo() const { return FStaffNo; }
  void SetStaffNo(const TQvNum& Value);
  TStaffDiv DutyDiv() const { return FDutyDiv; }
  void SetDutyDiv(TStaffDiv Value);
  const String& Executive() const { return FExecutive; }
  void SetExecutive(const String& Value);
  const String& Kana() const { return FKana; }
  void SetKana(const String& Value);
  const String& Kanji() const { return FKanji; }
  void SetKanji(const String& Value);
  TSex Sex() const { return FSex; }
  void SetSex(TSex Value);
  const String& Zip() const { return FZip; }
  void SetZip(const String& Value);
  TKoyomi KoyomiBirthDay() const { return FKoyomiBirthDay; }
  void SetKoyomiBirthDay(TKoyomi Value);
  const TssDate& BirthDay() const { return FBirthDay; }
  void SetBirthDay(const TssDate& Value);
  const String& Address1() const { return FAddress1; }
  void SetAddress1(const String& Value);
  const String& Address2() const { return FAddress2; }
  void SetAddress2(const String& Value);
  // The two municipality codes. 2147483647 marks "no code": the getters then return the
  // record's own null, read-only number, so a stored marker and a stored NULL both read as
  // null; a caller never changes the object it was given. The setters turn a null argument
  // into the marker, in the caller's object too.
  const TQvNum& JushoTownCd() const;
  void SetJushoTownCd(TQvNum& Value);
  const TQvNum& KyuhoTownCd() const;
  void SetKyuhoTownCd(TQvNum& Value);
  const TssDate& JoinDay() const { return FJoinDay; }
  void SetJoinDay(const TssDate& Value);
  TTaxTableDiv TaxTableDiv() const { return FTaxTableDiv; }
  void SetTaxTableDiv(TTaxTableDiv Value);
  TBioDiv BioDiv() const { return FBioDiv; }
  void SetBioDiv(TBioDiv Value);
  TBastDiv BastDiv() const { return FBastDiv; }
  void SetBastDiv(TBastDiv Value);
  bool CalcDiv() const { return TBoolToBoolean(FCalcDiv); }
  void SetCalcDiv(bool Value);
  THandicapDiv HandicapDiv() const { return FHandicapDiv; }
  void SetHandicapDiv(THandicapDiv Value);
  // Meaningful before 2005 only: from 2005 it reads False and is forced to False.
  bool IsOldAutoDiv() const;
  void SetIsOldAutoDiv(bool Value);
  TKafuDiv KafuDiv() const { return FKafuDiv; }
  void SetKafuDiv(TKafuDiv Value);
  bool IsStudent() const { return TBoolToBoolean(FIsStudent); }
  void SetIsStudent(bool Value);
  const String& Kind() const { return FKind; }
  void SetKind(const String& Value);
  bool MiseinenDiv() const { return TBoolToBoolean(FMiseinenDiv); }
  void SetMiseinenDiv(bool Value);
  bool IsAccident() const { return TBoolToBoolean(FIsAccident); }
  void SetIsAccident(bool Value);
  const TQvNum& SaigaiYuyo() const { return FSaigaiYuyo; }
  void SetSaigaiYuyo(const TQvNum& Value);
  bool IsForeigner() const { return TBoolToBoolean(FIsForeigner); }
  void SetIsForeigner(bool Value);
  const TssDate& RetireDay() const { return FRetireDay; }
  void SetRetireDay(const TssDate& Value);
  TRetireDiv RetireDiv() const { return FRetireDiv; }
  // Also the stored sort mark: retired for rtNormal and rtDie, employed for rtInit.
  void SetRetireDiv(TRetireDiv Value);
  TInpDiv FuyoMeisaiDiv() const { return FFuyoMeisaiDiv; }
  void SetFuyoMeisaiDiv(TInpDiv Value);
  THaiguDecDiv HaiguDecDiv() const { return FHaiguDecDiv; }
  void SetHaiguDecDiv(THaiguDecDiv Value);
  const TQvNum& CommonFuyoCnt() const { return FCommonFuyoCnt; }
  void SetCommonFuyoCnt(const TQvNum& Value);
  const TQvNum& JuCommonFuyoCnt() const { return FJuCommonFuyoCnt; }
  void SetJuCommonFuyoCnt(const TQvNum& Value);
  const TQvNum& TokuFuyoCnt() const { return FTokuFuyoCnt; }
  void SetTokuFuyoCnt(const TQvNum& Value);
  const TQvNum& JuTokuFuyoCnt() const { return FJuTokuFuyoCnt; }
  void SetJuTokuFuyoCnt(const TQvNum& Value);
  const TQvNum& ChildhoodCnt() const { return FChildhoodCnt; }
  void SetChildhoodCnt(const TQvNum& Value);
  const TQvNum& JuChildhoodCnt() const { return FJuChildhoodCnt; }
  void SetJuChildhoodCnt(const TQvNum& Value);
  const TQvNum& OldInmateCnt() const { return FOldInmateCnt; }
  void SetOldInmateCnt(const TQvNum& Value);
  const TQvNum& OldCnt() const { return FOldCnt; }
  void SetOldCnt(const TQvNum& Value);
  const TQvNum& JuOldCnt() const { return FJuOldCnt; }
  void SetJuOldCnt(const TQvNum& Value);
  const TQvNum& SpHcInmateCnt() const { return FSpHcInmateCnt; }
  void SetSpHcInmateCnt(const TQvNum& Value);
  const TQvNum& SpHcCnt() const { return FSpHcCnt; }
  void SetSpHcCnt(const TQvNum& Value);
  const TQvNum& HcCnt() const { return FHcCnt; }
  void SetHcCnt(const TQvNum& Value);
  TKojoInpDiv SeihoInpDiv() const { return FSeihoInpDiv; }
  void SetSeihoInpDiv(TKojoInpDiv Value);
  const TQvNum& InpPayLifeIns1() const { return FInpPayLifeIns1; }
  void SetInpPayLifeIns1(const TQvNum& Value);
  const TQvNum& InpPayLifeIns2() const { return FInpPayLifeIns2; }
  void SetInpPayLifeIns2(const TQvNum& Value);
  const TQvNum& InpPayLifeIns3() const { return FInpPayLifeIns3; }
  void SetInpPayLifeIns3(const TQvNum& Value);
  const TQvNum& InpPayPrivate1() const { return FInpPayPrivate1; }
  void SetInpPayPrivate1(const TQvNum& Value);
  const TQvNum& InpPayPrivate2() const { return FInpPayPrivate2; }
  void SetInpPayPrivate2(const TQvNum& Value);
  const TQvNum& InpDecLifeIns() const { return FInpDecLifeIns; }
  void SetInpDecLifeIns(const TQvNum& Value);
  TKojoInpDiv DamageInsInpDiv() const { return FDamageInsInpDiv; }
  void SetDamageInsInpDiv(TKojoInpDiv Value);
  const TQvNum& InpPayLDamageIns() const { return FInpPayLDamageIns; }
  void SetInpPayLDamageIns(const TQvNum& Value);
  const TQvNum& InpPaySDamageIns() const { return FInpPaySDamageIns; }
  void SetInpPaySDamageIns(const TQvNum& Value);
  const TQvNum& InpDecDamageIns() const { return FInpDecDamageIns; }
  void SetInpDecDamageIns(const TQvNum& Value);
  const TQvNum& InpDecSocialIns1() const { return FInpDecSocialIns1; }
  void SetInpDecSocialIns1(const TQvNum& Value);
  const TQvNum& InpDecSocialIns2() const { return FInpDecSocialIns2; }
  void SetInpDecSocialIns2(const TQvNum& Value);
  const TQvNum& InpDecSocialIns() const { return FInpDecSocialIns; }
  void SetInpDecSocialIns(const TQvNum& Value);
  const TQvNum& InpKigyoKyosai() const { return FInpKigyoKyosai; }
  void SetInpKigyoKyosai(const TQvNum& Value);
  const TQvNum& InpHcKyosai() const { return FInpHcKyosai; }
  void SetInpHcKyosai(const TQvNum& Value);
  const TQvNum& InpDecMutual() const { return FInpDecMutual; }
  void SetInpDecMutual(const TQvNum& Value);
  bool SpHaiguDecDiv() const { return TBoolToBoolean(FSpHaiguDecDiv); }
  void SetSpHaiguDecDiv(bool Value);
  const TQvNum& InpHaiguShotoku() const { return FInpHaiguShotoku; }
  void SetInpHaiguShotoku(const TQvNum& Value);
  const TQvNum& InpDecSpHaigu() const { return FInpDecSpHaigu; }
  void SetInpDecSpHaigu(const TQvNum& Value);
  const TssDate& HouseDate() const { return FHouseDate; }
  void SetHouseDate(const TssDate& Value);
  const TQvNum& InpDecSpHouse() const { return FInpDecSpHouse; }
  void SetInpDecSpHouse(const TQvNum& Value);
  const String& ZenshokuAddress1() const { return FZenshokuAddress1; }
  void SetZenshokuAddress1(const String& Value);
  const String& ZenshokuAddress2() const { return FZenshokuAddress2; }
  void SetZenshokuAddress2(const String& Value);
  const String& ZenshokuName() const { return FZenshokuName; }
  void SetZenshokuName(const String& Value);
  const TssDate& ZenshokuRetireDay() const { return FZenshokuRetireDay; }
  void SetZenshokuRetireDay(const TssDate& Value);
  const TQvNum& ZenshokuPay() const { return FZenshokuPay; }
  void SetZenshokuPay(const TQvNum& Value);
  const TQvNum& ZenshokuTax() const { return FZenshokuTax; }
  void SetZenshokuTax(const TQvNum& Value);
  const TQvNum& ZenshokuShaho() const { return FZenshokuShaho; }
  void SetZenshokuShaho(const TQvNum& Value);
  TJuminzeiDiv JuminzeiDiv() const { return FJuminzeiDiv; }
  // A change also moves the client's SoukatsuRendoDiv from lcDone to lcNeedCalc.
  void SetJuminzeiDiv(TJuminzeiDiv Value);
  bool AosenDiv() const { return TBoolToBoolean(FAosenDiv); }
  void SetAosenDiv(bool Value);
  bool SummaryDiv() const { return TBoolToBoolean(FSummaryDiv); }
  void SetSummaryDiv(bool Value);
  const String& Summary() const { return FSummary; }
  // Several lines; the width counts without the CR LF pairs: 546 bytes from 2016, else 426.
  void SetSummary(const String& Value);
  const TQvNum& SaTotalPay() const { return FSaTotalPay; }
  void SetSaTotalPay(const TQvNum& Value);
  const TQvNum& SaTotalShaho() const { return FSaTotalShaho; }
  void SetSaTotalShaho(const TQvNum& Value);
  const TQvNum& SaTotalGensen() const { return FSaTotalGensen; }
  void SetSaTotalGensen(const TQvNum& Value);
  const TQvNum& BoTotalPay() const { return FBoTotalPay; }
  void SetBoTotalPay(const TQvNum& Value);
  const TQvNum& BoTotalShaho() const { return FBoTotalShaho; }
  void SetBoTotalShaho(const TQvNum& Value);
  const TQvNum& BoTotalGensen() const { return FBoTotalGensen; }
  void SetBoTotalGensen(const TQvNum& Value);
  const TQvNum& PayUchi() const { return FPayUchi; }
  void SetPayUchi(const TQvNum& Value);
  const TQvNum& GensenUchi() const { return FGensenUchi; }
  void SetGensenUchi(const TQvNum& Value);
  const TQvNum& DecSocialInsUchi() const { return FDecSocialInsUchi; }
  void SetDecSocialInsUchi(const TQvNum& Value);
  const TQvNum& SalaryAmount() const { return FSalaryAmount; }
  void SetSalaryAmount(const TQvNum& Value);
  const TQvNum& SShahoAmount() const { return FSShahoAmount; }
  void SetSShahoAmount(const TQvNum& Value);
  const TQvNum& STaxAmount() const { return FSTaxAmount; }
  void SetSTaxAmount(const TQvNum& Value);
  const TQvNum& BonusAmount() const { return FBonusAmount; }
  void SetBonusAmount(const TQvNum& Value);
  const TQvNum& BShahoAmount() const { return FBShahoAmount; }
  void SetBShahoAmount(const TQvNum& Value);
  const TQvNum& BTaxAmount() const { return FBTaxAmount; }
  void SetBTaxAmount(const TQvNum& Value);
  const TQvNum& TotalAmount() const { return FTotalAmount; }
  void SetTotalAmount(const TQvNum& Value);
  const TQvNum& TotalTaxAmount() const { return FTotalTaxAmount; }
  void SetTotalTaxAmount(const TQvNum& Value);
  const TQvNum& AmountDecIncome() const { return FAmountDecIncome; }
  void SetAmountDecIncome(const TQvNum& Value);
  const TQvNum& DecSocialIns() const { return FDecSocialIns; }
  void SetDecSocialIns(const TQvNum& Value);
  const TQvNum& DecShinkoku() const { return FDecShinkoku; }
  void SetDecShinkoku(const TQvNum& Value);
  const TQvNum& DecMutual() const { return FDecMutual; }
  void SetDecMutual(const TQvNum& Value);
  const TQvNum& DecLifeIns() const { return FDecLifeIns; }
  void SetDecLifeIns(const TQvNum& Value);
  const TQvNum& DecDamageIns() const { return FDecDamageIns; }
  void SetDecDamageIns(const TQvNum& Value);
  const TQvNum& DecSpHaigu() const { return FDecSpHaigu; }
  void SetDecSpHaigu(const TQvNum& Value);
  const TQvNum& DecTotal() const { return FDecTotal; }
  void SetDecTotal(const TQvNum& Value);
  const TQvNum& DecIncomeTotal() const { return FDecIncomeTotal; }
  void SetDecIncomeTotal(const TQvNum& Value);
  const TQvNum& TaxationIncome() const { return FTaxationIncome; }
  void SetTaxationIncome(const TQvNum& Value);
  const TQvNum& YearTax() const { return FYearTax; }
  void SetYearTax(const TQvNum& Value);
  const TQvNum& DecSpGetHouse() const { return FDecSpGetHouse; }
  void SetDecSpGetHouse(const TQvNum& Value);
  const TQvNum& BalanceYearTax() const { return FBalanceYearTax; }
  void SetBalanceYearTax(const TQvNum& Value);
  const TQvNum& OverAmount() const { return FOverAmount; }
  // A different amount moves the client's UchiwakeRendoDiv from lcNeedCalc to lcInit.
  void SetOverAmount(const TQvNum& Value);
  const TQvNum& LastSalaryTax() const { return FLastSalaryTax; }
  void SetLastSalaryTax(const TQvNum& Value);
  const TQvNum& UnpaidSalaryTax() const { return FUnpaidSalaryTax; }
  void SetUnpaidSalaryTax(const TQvNum& Value);
  const TQvNum& BalanceReturn() const { return FBalanceReturn; }
  void SetBalanceReturn(const TQvNum& Value);
  const TQvNum& YearReturn() const { return FYearReturn; }
  void SetYearReturn(const TQvNum& Value);
  const TQvNum& NextReturn() const { return FNextReturn; }
  void SetNextReturn(const TQvNum& Value);
  const TQvNum& CollectSaLast() const { return FCollectSaLast; }
  void SetCollectSaLast(const TQvNum& Value);
  const TQvNum& CollectSaNext() const { return FCollectSaNext; }
  void SetCollectSaNext(const TQvNum& Value);
  const TQvNum& NenFuyoCnt() const { return FNenFuyoCnt; }
  void SetNenFuyoCnt(const TQvNum& Value);
  const TQvNum& InpNoTaxAmount() const { return FInpNoTaxAmount; }
  void SetInpNoTaxAmount(const TQvNum& Value);
  const TQvNum& HaiguShotoku() const { return FHaiguShotoku; }
  void SetHaiguShotoku(const TQvNum& Value);
  TTransmitDiv MonTransmitDiv() const { return FMonTransmitDiv; }
  void SetMonTransmitDiv(TTransmitDiv Value);
  TTransmitDiv NenTransmitDiv() const { return FNenTransmitDiv; }
  void SetNenTransmitDiv(TTransmitDiv Value);
  // The year-end adjustment is done. Turning it off demotes a finished transmission
  // (tmdFinTran to tmdIniTran) and marks the client's linked totals for recalculation.
  bool NenState() const { return FNenState; }
  void SetNenState(bool Value);
  bool HokkaidoNenchoDiv() const { return TBoolToBoolean(FHokkaidoNenchoDiv); }
  void SetHokkaidoNenchoDiv(bool Value);
  bool HokkaidoAccount() const { return TBoolToBoolean(FHokkaidoAccount); }
  void SetHokkaidoAccount(bool Value);
  bool HokkaidoOfficer() const { return TBoolToBoolean(FHokkaidoOfficer); }
  void SetHokkaidoOfficer(bool Value);
  bool HokkaidoOver() const { return TBoolToBoolean(FHokkaidoOver); }
  void SetHokkaidoOver(bool Value);
  const String& Warning() const { return FWarning; }
  void SetWarning(const String& Value);
  const String& Err() const { return FErr; }
  void SetErr(const String& Value);
  TPrnDiv PrnBoDiv() const { return FPrnBoDiv; }
  void SetPrnBoDiv(TPrnDiv Value);
  TPrnDiv PrnGensenDiv() const { return FPrnGensenDiv; }
  void SetPrnGensenDiv(TPrnDiv Value);
  const TQvNum& LastPayDataId() const { return FLastPayDataId; }
  void SetLastPayDataId(const TQvNum& Value);
  const TQvNum& StfSeiriNo() const { return FStfSeiriNo; }
  void SetStfSeiriNo(const TQvNum& Value);
  const TQvNum& InpDecSocialIns3() const { return FInpDecSocialIns3; }
  void SetInpDecSocialIns3(const TQvNum& Value);
  const TQvNum& InpPrivatePension() const { return FInpPrivatePension; }
  void SetInpPrivatePension(const TQvNum& Value);
  const TQvNum& InpSocialMutual() const { return FInpSocialMutual; }
  void SetInpSocialMutual(const TQvNum& Value);
  // The field when linked with a product of the system family, else by the client's
  // NenDspDiv. A change clears NenState directly, without its cascade.
  TBettoRendoDiv BettoRendoDiv() const;
  void SetBettoRendoDiv(TBettoRendoDiv Value);
  const String& MinasiWarning() const { return FMinasiWarning; }
  void SetMinasiWarning(const String& Value);
  const TQvNum& DecKokuminNenkin() const { return FDecKokuminNenkin; }
  void SetDecKokuminNenkin(const TQvNum& Value);
  // Write-only; GetKyuho_TeishutuDiv reads it.
  void SetKyuho_TeishutuDiv(bool Value);
  const TQvNum& InpSimBothJishin() const { return FInpSimBothJishin; }
  void SetInpSimBothJishin(const TQvNum& Value);
  const TQvNum& InpSimBothKyuChoki() const { return FInpSimBothKyuChoki; }
  void SetInpSimBothKyuChoki(const TQvNum& Value);
  const TQvNum& InpSimOnlyJishin() const { return FInpSimOnlyJishin; }
  void SetInpSimOnlyJishin(const TQvNum& Value);
  const TQvNum& InpSimOnlyKyuChoki() const { return FInpSimOnlyKyuChoki; }
  void SetInpSimOnlyKyuChoki(const TQvNum& Value);
  const String& JyuNowAddress1() const { return FJyuNowAddress1; }
  void SetJyuNowAddress1(const String& Value);
  const String& JyuNowAddress2() const { return FJyuNowAddress2; }
  void SetJyuNowAddress2(const String& Value);
  const String& Jyu1GATU1Address1() const { return FJyu1GATU1Address1; }
  void SetJyu1GATU1Address1(const String& Value);
  const String& Jyu1GATU1Address2() const { return FJyu1GATU1Address2; }
  void SetJyu1GATU1Address2(const String& Value);
  const String& JyuBukkenAddress1() const { return FJyuBukkenAddress1; }
  void SetJyuBukkenAddress1(const String& Value);
  const String& JyuBukkenAddress2() const { return FJyuBukkenAddress2; }
  void SetJyuBukkenAddress2(const String& Value);
  const TQvNum& JyuShinJyuZan() const { return FJyuShinJyuZan; }
  void SetJyuShinJyuZan(const TQvNum& Value);
  const TQvNum& JyuZouKaiJyuZan() const { return FJyuZouKaiJyuZan; }
  void SetJyuZouKaiJyuZan(const TQvNum& Value);
  const TQvNum& JyuBaseYearTax() const { return FJyuBaseYearTax; }
  void SetJyuBaseYearTax(const TQvNum& Value);
  const TQvNum& JyuBaseAddRishiGaku() const { return FJyuBaseAddRishiGaku; }
  void SetJyuBaseAddRishiGaku(const TQvNum& Value);
  const TQvNum& JyuLessGaku() const { return FJyuLessGaku; }
  void SetJyuLessGaku(const TQvNum& Value);
  const TQvNum& JyuKojoMikomiGaku() const { return FJyuKojoMikomiGaku; }
  void SetJyuKojoMikomiGaku(const TQvNum& Value);
  const TQvNum& JyuShiKojoGaku() const { return FJyuShiKojoGaku; }
  void SetJyuShiKojoGaku(const TQvNum& Value);
  const TQvNum& JyuKenKojoGaku() const { return FJyuKenKojoGaku; }
  void SetJyuKenKojoGaku(const TQvNum& Value);
  const String& JyuTel1() const { return FJyuTel1; }
  void SetJyuTel1(const String& Value);
  const String& JyuTel2() const { return FJyuTel2; }
  void SetJyuTel2(const String& Value);
  const String& JyuTel3() const { return FJyuTel3; }
  void SetJyuTel3(const String& Value);
  const String& GgsNowAddress1() const { return FGgsNowAddress1; }
  void SetGgsNowAddress1(const String& Value);
  const String& GgsNowAddress2() const { return FGgsNowAddress2; }
  void SetGgsNowAddress2(const String& Value);
  const String& GgsH20Address1() const { return FGgsH20Address1; }
  void SetGgsH20Address1(const String& Value);
  const String& GgsH20Address2() const { return FGgsH20Address2; }
  void SetGgsH20Address2(const String& Value);
  const String& GgsH19Address1() const { return FGgsH19Address1; }
  void SetGgsH19Address1(const String& Value);
  const String& GgsH19Address2() const { return FGgsH19Address2; }
  void SetGgsH19Address2(const String& Value);
  const String& GgsTel1() const { return FGgsTel1; }
  void SetGgsTel1(const String& Value);
  const String& GgsTel2() const { return FGgsTel2; }
  void SetGgsTel2(const String& Value);
  const String& GgsTel3() const { return FGgsTel3; }
  void SetGgsTel3(const String& Value);
  const TQvNum& GgsTownCd() const { return FGgsTownCd; }
  void SetGgsTownCd(const TQvNum& Value);
  const String& GgsTownName() const { return FGgsTownName; }
  void SetGgsTownName(const String& Value);
  const TssDate& JyuShinchikuDay() const { return FJyuShinchikuDay; }
  void SetJyuShinchikuDay(const TssDate& Value);
  const TssDate& JyuZoukaichikuDay() const { return FJyuZoukaichikuDay; }
  void SetJyuZoukaichikuDay(const TssDate& Value);
  const TQvNum& Under16FuyoCnt() const { return FUnder16FuyoCnt; }
  void SetUnder16FuyoCnt(const TQvNum& Value);
  TeTaxShinkokuDiv eTaxShinkokuDiv() const { return FeTaxShinkokuDiv; }
  void SeteTaxShinkokuDiv(TeTaxShinkokuDiv Value);
  TeLTaxShinkokuDiv eLTaxShinkokuDiv() const { return FeLTaxShinkokuDiv; }
  void SeteLTaxShinkokuDiv(TeLTaxShinkokuDiv Value);
  const String& FutsuchoshuReason() const { return FFutsuchoshuReason; }
  void SetFutsuchoshuReason(const String& Value);
  TFirstSendMargeDiv FirstSendMargeDiv() const { return FFirstSendMargeDiv; }
  void SetFirstSendMargeDiv(TFirstSendMargeDiv Value);
  const TQvNum& InpNewIppanIns() const { return FInpNewIppanIns; }
  void SetInpNewIppanIns(const TQvNum& Value);
  const TQvNum& InpOldIppanIns() const { return FInpOldIppanIns; }
  void SetInpOldIppanIns(const TQvNum& Value);
  const TQvNum& InpCareIns() const { return FInpCareIns; }
  void SetInpCareIns(const TQvNum& Value);
  const TQvNum& InpNewPrivateIns() const { return FInpNewPrivateIns; }
  void SetInpNewPrivateIns(const TQvNum& Value);
  const TQvNum& InpOldPrivateIns() const { return FInpOldPrivateIns; }
  void SetInpOldPrivateIns(const TQvNum& Value);
  const TQvNum& InpOtherSocialIns() const { return FInpOtherSocialIns; }
  void SetInpOtherSocialIns(const TQvNum& Value);
  const TQvNum& NenchoYearTax() const { return FNenchoYearTax; }
  void SetNenchoYearTax(const TQvNum& Value);
  const String& NoTaxMemo1() const { return FNoTaxMemo1; }
  void SetNoTaxMemo1(const String& Value);
  const String& NoTaxMemo2() const { return FNoTaxMemo2; }
  void SetNoTaxMemo2(const String& Value);
  const String& KojinNo_GUID() const { return FKojinNo_GUID; }
  void SetKojinNo_GUID(const String& Value);
  const String& KojinNo_Reason() const { return FKojinNo_Reason; }
  void SetKojinNo_Reason(const String& Value);
  const TQvNum& HikyojyuFuyoCnt() const { return FHikyojyuFuyoCnt; }
  void SetHikyojyuFuyoCnt(const TQvNum& Value);

  // ---- Computed properties

  // True when the client files every report (Kyuho_AllTeishutuDiv), else the field.
  bool GetKyuho_TeishutuDiv() const;
  // Id, BukaCd and StaffNo are set.
  bool TourokuCheck() const;
  // The client's address, name and telephone.
  const String& PayerAddress1() const;
  const String& PayerAddress2() const;
  const String& PayerName() const;
  const String& PayerTel1() const;
  const String& PayerTel2() const;
  const String& PayerTel3() const;
  // Department name and report-municipality name as read from the view; empty otherwise.
  const String& BukaName() const { return FBukaName; }
  const String& TownName() const { return FTownName; }
  // DecMutual plus InpSocialMutual.
  const TQvNum& DecMutualUchi();
  // BukaCd in three digits and StaffNo in six, then "/" and KyuhoTownCd in five when it
  // holds a code. EDataInvalid when BukaCd or StaffNo is null.
  String JukyuNo() const;

  // The dependants, through the record's own dependants controller (created on first use);
  // none when the counts are entered directly (indDirect).
  Integer FuyoCnt();
  // nullptr outside 0 .. FuyoCnt - 1; valid until the next FuyoList.
  TFuyo* FuyoList(Integer Index);
  // Next year's counts of the dependants, whatever FuyoMeisaiDiv says.
  THaiguDecDiv NextHaiguDecDiv();
  Integer NextTokuFuyoCnt();
  Integer NextOldInmateCnt();
  Integer NextOldCnt();
  Integer NextCommonFuyoCnt();
  Integer NextChildhoodCnt();
  Integer NextSpHcInmateCnt();
  Integer NextSpHcCnt();
  Integer NextHcCnt();
  Integer NextUnder16FuyoCnt();

  // The employee's age on 31 December of the client's year, or on the day of death.
  SmallInt Age();
  // Elderly employee (老年者) this year; after the year-end adjustment only up to a total
  // of 12,315,790.
  bool IsOld();
  // Elderly employee on 31 December of the next year.
  bool NextIsOld();
  // A woman with a spouse entry whose spouse row (if any) shows no day of death.
  bool HusbandDiv();

 private:
  enum TSetFamily : Byte { sfA, sfB, sfC, sfD };

  TFuyoDBCtrl& FuyoDBCtrl();
  // The column of the stored member at address Member, and its family.
  const TY40Column<TSaGensen>& ColumnOf(const void* Member) const;
  TSetFamily FamilyOf(const void* Member) const;
  void MarkChange(TSetFamily Family, bool Changed, bool ResetNenState);
  // The setters by kind; family and width come from the member's column.
  void SetNum(TQvNum& Field, const TQvNum& Value);
  // The NenState reset follows null-ness or value, as IsAlt does.
  void SetNumStrict(TQvNum& Field, const TQvNum& Value);
  void SetDate(TssDate& Field, const TssDate& Value);
  void SetText(String& Field, const String& Value);
  void SetNameText(String& Field, const String& Value);
  void SetFlag(TBool& Field, bool Value);
  template <class E>
  void SetEnum(E& Field, E Value);
  const TQvNum& TownCdOf(const TQvNum& Field) const;
  bool IsBeforeAutoOldYears() const;
  // Sets the employee's day of death on Calculator: RetireDay when retired by death, else
  // none.
  void SetDeathOn(TAgeClc& Calculator, bool AsStaff) const;
  void StoreCount(Integer Count, void (TSaGensen::*Setter)(const TQvNum&));
  void MoveCountsToJu();

  TWriteMode FWriteMode = wmAppend;
  bool FIsAlt = false;
  // What the record read from its row, by which its write tells its own changes.
  TY40ReadImage FReadImage;
  TKanyo* FKanyo;
  std::unique_ptr<TFuyoDBCtrl> FFuyoDBCtrl;

  TQvNum FId;
  TssDate FLastUpDate;
  TBool FTeishutuDiv = blFalse;
  TQvNum FBukaCd;
  TQvNum FStaffNo;
  TStaffDiv FDutyDiv = sdInit;
  String FExecutive;
  String FKana;
  String FKanji;
  TSex FSex = scInit;
  String FZip;
  TKoyomi FKoyomiBirthDay = kmWareki;
  TssDate FBirthDay;
  String FAddress1;
  String FAddress2;
  TQvNum FJushoTownCd;
  TQvNum FKyuhoTownCd;
  TssDate FJoinDay;
  TTaxTableDiv FTaxTableDiv = tdInit;
  TBioDiv FBioDiv = bdInit;
  TBastDiv FBastDiv = bsdInit;
  TBool FCalcDiv = blTrue;
  THandicapDiv FHandicapDiv = hcdInit;
  TBool FIsOldAutoDiv = blFalse;
  TKafuDiv FKafuDiv = kdNone;
  TBool FIsStudent = blFalse;
  String FKind;
  TBool FMiseinenDiv = blFalse;
  TBool FIsAccident = blFalse;
  TQvNum FSaigaiYuyo;
  TBool FIsForeigner = blFalse;
  TssDate FRetireDay;
  TRetireDiv FRetireDiv = rtInit;
  TInpDiv FFuyoMeisaiDiv = indDetail;
  THaiguDecDiv FHaiguDecDiv = hddNone;
  TQvNum FCommonFuyoCnt;
  TQvNum FJuCommonFuyoCnt;
  TQvNum FTokuFuyoCnt;
  TQvNum FJuTokuFuyoCnt;
  TQvNum FChildhoodCnt;
  TQvNum FJuChildhoodCnt;
  TQvNum FOldInmateCnt;
  TQvNum FOldCnt;
  TQvNum FJuOldCnt;
  TQvNum FSpHcInmateCnt;
  TQvNum FSpHcCnt;
  TQvNum FHcCnt;
  TKojoInpDiv FSeihoInpDiv = kodAuto;
  TQvNum FInpPayLifeIns1;
  TQvNum FInpPayLifeIns2;
  TQvNum FInpPayLifeIns3;
  TQvNum FInpPayPrivate1;
  TQvNum FInpPayPrivate2;
  TQvNum FInpDecLifeIns;
  TKojoInpDiv FDamageInsInpDiv = kodAuto;
  TQvNum FInpPayLDamageIns;
  TQvNum FInpPaySDamageIns;
  TQvNum FInpDecDamageIns;
  TQvNum FInpDecSocialIns1;
  TQvNum FInpDecSocialIns2;
  TQvNum FInpDecSocialIns;
  TQvNum FInpKigyoKyosai;
  TQvNum FInpHcKyosai;
  TQvNum FInpDecMutual;
  TBool FSpHaiguDecDiv = blTrue;
  TQvNum FInpHaiguShotoku;
  TQvNum FInpDecSpHaigu;
  TssDate FHouseDate;
  TQvNum FInpDecSpHouse;
  String FZenshokuAddress1;
  String FZenshokuAddress2;
  String FZenshokuName;
  TssDate FZenshokuRetireDay;
  TQvNum FZenshokuPay;
  TQvNum FZenshokuTax;
  TQvNum FZenshokuShaho;
  TJuminzeiDiv FJuminzeiDiv = jdSp;
  TBool FAosenDiv = blFalse;
  TBool FSummaryDiv = blTrue;
  String FSummary;
  TQvNum FSaTotalPay;
  TQvNum FSaTotalShaho;
  TQvNum FSaTotalGensen;
  TQvNum FBoTotalPay;
  TQvNum FBoTotalShaho;
  TQvNum FBoTotalGensen;
  TQvNum FPayUchi;
  TQvNum FGensenUchi;
  TQvNum FDecSocialInsUchi;
  TQvNum FSalaryAmount;
  TQvNum FSShahoAmount;
  TQvNum FSTaxAmount;
  TQvNum FBonusAmount;
  TQvNum FBShahoAmount;
  TQvNum FBTaxAmount;
  TQvNum FTotalAmount;
  TQvNum FTotalTaxAmount;
  TQvNum FAmountDecIncome;
  TQvNum FDecSocialIns;
  TQvNum FDecShinkoku;
  TQvNum FDecMutual;
  TQvNum FDecMutualUchi;
  TQvNum FDecLifeIns;
  TQvNum FDecDamageIns;
  TQvNum FDecSpHaigu;
  TQvNum FDecTotal;
  TQvNum FDecIncomeTotal;
  TQvNum FTaxationIncome;
  TQvNum FYearTax;
  TQvNum FDecSpGetHouse;
  TQvNum FBalanceYearTax;
  TQvNum FSpGenzeiAmount;
  TQvNum FSpGenzeiYearTax;
  TQvNum FOverAmount;
  TQvNum FLastSalaryTax;
  TQvNum FUnpaidSalaryTax;
  TQvNum FBalanceReturn;
  TQvNum FYearReturn;
  TQvNum FNextReturn;
  TQvNum FCollectSaLast;
  TQvNum FCollectSaNext;
  TQvNum FNenFuyoCnt;
  TQvNum FInpNoTaxAmount;
  TQvNum FHaiguShotoku;
  TTransmitDiv FMonTransmitDiv = tmdInit;
  TTransmitDiv FNenTransmitDiv = tmdInit;
  bool FNenState = false;
  TBool FHokkaidoNenchoDiv = blFalse;
  TBool FHokkaidoAccount = blFalse;
  TBool FHokkaidoOfficer = blFalse;
  TBool FHokkaidoOver = blFalse;
  String FWarning = String(80, u'0');
  String FErr = String(20, u'0');
  TPrnDiv FPrnBoDiv = prdNotPrn;
  TPrnDiv FPrnGensenDiv = prdNotPrn;
  TQvNum FLastPayDataId;
  TQvNum FStfSeiriNo;
  TQvNum FInpDecSocialIns3;
  TQvNum FInpPrivatePension;
  TQvNum FInpSocialMutual;
  TBettoRendoDiv FBettoRendoDiv = brdTouBetto;
  String FMinasiWarning = String(20, u'0');
  TSortRetireDiv FSortRetireDiv = srtZaishoku;
  TQvNum FDecKokuminNenkin;
  TBool FKyuho_TeishutuDiv = blFalse;
  TQvNum FInpSimBothJishin;
  TQvNum FInpSimBothKyuChoki;
  TQvNum FInpSimOnlyJishin;
  TQvNum FInpSimOnlyKyuChoki;
  String FJyuNowAddress1;
  String FJyuNowAddress2;
  String FJyu1GATU1Address1;
  String FJyu1GATU1Address2;
  String FJyuBukkenAddress1;
  String FJyuBukkenAddress2;
  TQvNum FJyuShinJyuZan;
  TQvNum FJyuZouKaiJyuZan;
  TQvNum FJyuBaseYearTax;
  TQvNum FJyuBaseAddRishiGaku;
  TQvNum FJyuLessGaku;
  TQvNum FJyuKojoMikomiGaku;
  TQvNum FJyuShiKojoGaku;
  TQvNum FJyuKenKojoGaku;
  String FJyuTel1;
  String FJyuTel2;
  String FJyuTel3;
  String FGgsNowAddress1;
  String FGgsNowAddress2;
  String FGgsH20Address1;
  String FGgsH20Address2;
  String FGgsH19Address1;
  String FGgsH19Address2;
  String FGgsTel1;
  String FGgsTel2;
  String FGgsTel3;
  TQvNum FGgsTownCd;
  String FGgsTownName;
  TssDate FJyuShinchikuDay;
  TssDate FJyuZoukaichikuDay;
  TQvNum FUnder16FuyoCnt;
  TeTaxShinkokuDiv FeTaxShinkokuDiv = etsInit;
  TeLTaxShinkokuDiv FeLTaxShinkokuDiv = elsShinki;
  String FFutsuchoshuReason;
  TFirstSendMargeDiv FFirstSendMargeDiv = fsmInit;
  TQvNum FInpNewIppanIns;
  TQvNum FInpOldIppanIns;
  TQvNum FInpCareIns;
  TQvNum FInpNewPrivateIns;
  TQvNum FInpOldPrivateIns;
  TQvNum FInpOtherSocialIns;
  TQvNum FNenchoYearTax;
  String FNoTaxMemo1;
  String FNoTaxMemo2;
  String FKojinNo_GUID;
  String FKojinNo_Reason;
  TQvNum FHikyojyuFuyoCnt;
  TQvNum FNoneTownCd;
  String FBukaName;
  String FTownName;
  std::unique_ptr<TAgeClc> FAgeClc;
  bool FIsChgWMode = false;
};
