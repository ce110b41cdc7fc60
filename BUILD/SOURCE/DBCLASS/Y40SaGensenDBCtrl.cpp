#include "BUILD/SOURCE/DBCLASS/Y40SaGensenDBCtrl.h"

#include <array>

#include "BUILD/SOURCE/DBCLASS/Y40Fuyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40Jyutaku.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40LifeIns.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"

namespace {

// The view lists BUKA's two columns before those of SAGENSEN.
constexpr Integer ViewOffset = 2;

}  // namespace

TY40TableCounter& SaGensenTableCounter() {
  static TY40TableCounter counter;
  return counter;
}

// ---------------------------------------------------------------------------------------
// The columns of SAGENSEN by position: how each is read into the record and written from it.

struct TSaGensenColumns {
  using T = TSaGensen;

  struct TSaGensenColumn {
    void (*Read)(TSaGensen& SaGensen, const TField& Field);
    void (*Write)(const TSaGensen& SaGensen, TField& Field);
  };
  // Columns added by later versions, read only when the table has them; otherwise the record
  // keeps the values of a new record.
  struct TSaGensenGroup {
    Integer First;
    Integer Last;
  };

  static constexpr Integer Count = 195;
  // Positions 0 .. 137 every version has.
  static constexpr Integer FirstGuarded = 138;
  static constexpr Integer SortRetireDivGroup = 1;

  template <auto Field>
  static constexpr TSaGensenColumn Int() {
    return {[](T& r, const TField& f) { FieldToNumInt(r.*Field, f); },
            [](const T& r, TField& f) { NumIntToField(f, r.*Field); }};
  }
  template <auto Field>
  static constexpr TSaGensenColumn Curr() {
    return {[](T& r, const TField& f) { FieldToNumCurr(r.*Field, f); },
            [](const T& r, TField& f) { NumCurrToField(f, r.*Field); }};
  }
  template <auto Field>
  static constexpr TSaGensenColumn Date() {
    return {[](T& r, const TField& f) { FieldToDate(r.*Field, f); },
            [](const T& r, TField& f) { DateToField(f, r.*Field); }};
  }
  template <auto Field>
  static constexpr TSaGensenColumn Text() {
    return {[](T& r, const TField& f) { r.*Field = f.AsWideString(); },
            [](const T& r, TField& f) { f.SetAsWideString(r.*Field); }};
  }
  template <auto Field, TBool Default>
  static constexpr TSaGensenColumn Flag() {
    return {[](T& r, const TField& f) { FieldToTBool(r.*Field, f, Default); },
            [](const T& r, TField& f) { TBoolToField(f, r.*Field); }};
  }
  template <auto Field, auto Default>
  static constexpr TSaGensenColumn Code() {
    return {[](T& r, const TField& f) { r.*Field = ReadStorageCode(f, Default); },
            [](const T& r, TField& f) { f.SetAsString(StorageCodeOf(r.*Field)); }};
  }
  // Read through the record's setter.
  template <auto Field, auto Setter, auto Default>
  static constexpr TSaGensenColumn SetterCode() {
    return {[](T& r, const TField& f) { (r.*Setter)(ReadStorageCode(f, Default)); },
            [](const T& r, TField& f) { f.SetAsString(StorageCodeOf(r.*Field)); }};
  }
  // Read into the record but never written back: the column is always written NULL.
  template <auto Field>
  static constexpr TSaGensenColumn NullOnWrite() {
    return {[](T& r, const TField& f) { FieldToNumCurr(r.*Field, f); },
            [](const T&, TField& f) { f.Clear(); }};
  }
  static constexpr TSaGensenColumn NenStateColumn() {
    return {[](T& r, const TField& f) { FieldToBoolean(r.FNenState, f, false); },
            [](const T& r, TField& f) { BooleanToField(f, r.FNenState); }};
  }

  static const std::array<TSaGensenColumn, Count> Columns;
  // G1 .. G17.
  static constexpr std::array<TSaGensenGroup, 17> Groups = {{
      {138, 140}, {141, 141}, {142, 142}, {143, 143}, {144, 147}, {148, 164},
      {165, 175}, {176, 177}, {178, 178}, {179, 180}, {181, 181}, {182, 182},
      {183, 188}, {189, 189}, {190, 191}, {192, 193}, {194, 194},
  }};

  static void ReadColumns(TSaGensen& SaGensen, TFDQuery& Source, Integer Offset,
                          Integer First, Integer Last) {
    for (Integer p = First; p <= Last; ++p) Columns[p].Read(SaGensen, Source.Fields(p + Offset));
  }

  // TableColumns: the columns of the table itself, so that the joined columns behind an
  // older table's last column are never taken for slip columns.
  static void Read(TSaGensen& SaGensen, TFDQuery& Source, Integer Offset,
                   Integer TableColumns) {
    ReadColumns(SaGensen, Source, Offset, 0, FirstGuarded - 1);
    for (std::size_t g = 0; g < Groups.size(); ++g) {
      const TSaGensenGroup& group = Groups[g];
      if (IsGroupPresent(g, Source, Offset, TableColumns)) {
        ReadColumns(SaGensen, Source, Offset, group.First, group.Last);
      } else if (g == SortRetireDivGroup) {
        const bool retired = SaGensen.FRetireDiv == rtNormal || SaGensen.FRetireDiv == rtDie;
        SaGensen.FSortRetireDiv = retired ? srtTaishoku : srtZaishoku;
      }
    }
  }

  static bool IsGroupPresent(std::size_t Group, TFDQuery& Source, Integer Offset,
                             Integer TableColumns) {
    if (Groups[Group].Last >= TableColumns) return false;
    // The first group is recognised by the name of its first column.
    if (Group != 0) return true;
    return SameText(Source.Fields(Groups[0].First + Offset).FieldName(), u"INPSOCIALMUTUAL");
  }

  static void Write(const TSaGensen& SaGensen, TFDQuery& Target) {
    for (Integer p = 0; p < Count; ++p) Columns[p].Write(SaGensen, Target.Fields(p));
  }
};

// Positions 0 .. 194 in order.
const std::array<TSaGensenColumns::TSaGensenColumn, TSaGensenColumns::Count>
    TSaGensenColumns::Columns = {{
    Int<&T::FId>(),                                                   //   0
    Date<&T::FLastUpDate>(),                                          //   1
    Flag<&T::FTeishutuDiv, blFalse>(),                                //   2
    Int<&T::FBukaCd>(),                                               //   3
    Int<&T::FStaffNo>(),                                              //   4
    Code<&T::FDutyDiv, sdInit>(),                                     //   5
    Text<&T::FExecutive>(),                                           //   6
    Text<&T::FKana>(),                                                //   7
    Text<&T::FKanji>(),                                               //   8
    Code<&T::FSex, scInit>(),                                         //   9
    Text<&T::FZip>(),                                                 //  10
    Code<&T::FKoyomiBirthDay, kmWareki>(),                            //  11
    Date<&T::FBirthDay>(),                                            //  12
    Text<&T::FAddress1>(),                                            //  13
    Text<&T::FAddress2>(),                                            //  14
    Int<&T::FJushoTownCd>(),                                          //  15
    Int<&T::FKyuhoTownCd>(),                                          //  16
    Date<&T::FJoinDay>(),                                             //  17
    Code<&T::FTaxTableDiv, tdInit>(),                                 //  18
    Code<&T::FBioDiv, bdInit>(),                                      //  19
    Code<&T::FBastDiv, bsdInit>(),                                    //  20
    Flag<&T::FCalcDiv, blTrue>(),                                     //  21
    Code<&T::FHandicapDiv, hcdInit>(),                                //  22
    Flag<&T::FIsOldAutoDiv, blFalse>(),                               //  23
    Code<&T::FKafuDiv, kdNone>(),                                     //  24
    Flag<&T::FIsStudent, blFalse>(),                                  //  25
    Text<&T::FKind>(),                                                //  26
    Flag<&T::FMiseinenDiv, blFalse>(),                                //  27
    Flag<&T::FIsAccident, blFalse>(),                                 //  28
    Curr<&T::FSaigaiYuyo>(),                                          //  29
    Flag<&T::FIsForeigner, blFalse>(),                                //  30
    Date<&T::FRetireDay>(),                                           //  31
    Code<&T::FRetireDiv, rtInit>(),                                   //  32
    Code<&T::FFuyoMeisaiDiv, indDetail>(),                            //  33
    Code<&T::FHaiguDecDiv, hddNone>(),                                //  34
    Int<&T::FCommonFuyoCnt>(),                                        //  35
    Int<&T::FJuCommonFuyoCnt>(),                                      //  36
    Int<&T::FTokuFuyoCnt>(),                                          //  37
    Int<&T::FJuTokuFuyoCnt>(),                                        //  38
    Int<&T::FChildhoodCnt>(),                                         //  39
    Int<&T::FJuChildhoodCnt>(),                                       //  40
    Int<&T::FOldInmateCnt>(),                                         //  41
    Int<&T::FOldCnt>(),                                               //  42
    Int<&T::FJuOldCnt>(),                                             //  43
    Int<&T::FSpHcInmateCnt>(),                                        //  44
    Int<&T::FSpHcCnt>(),                                              //  45
    Int<&T::FHcCnt>(),                                                //  46
    SetterCode<&T::FSeihoInpDiv, &T::SetSeihoInpDiv, kodAuto>(),      //  47
    Curr<&T::FInpPayLifeIns1>(),                                      //  48
    Curr<&T::FInpPayLifeIns2>(),                                      //  49
    Curr<&T::FInpPayLifeIns3>(),                                      //  50
    Curr<&T::FInpPayPrivate1>(),                                      //  51
    Curr<&T::FInpPayPrivate2>(),                                      //  52
    Curr<&T::FInpDecLifeIns>(),                                       //  53
    SetterCode<&T::FDamageInsInpDiv, &T::SetDamageInsInpDiv, kodAuto>(),  //  54
    Curr<&T::FInpPayLDamageIns>(),                                    //  55
    Curr<&T::FInpPaySDamageIns>(),                                    //  56
    Curr<&T::FInpDecDamageIns>(),                                     //  57
    Curr<&T::FInpDecSocialIns1>(),                                    //  58
    Curr<&T::FInpDecSocialIns2>(),                                    //  59
    Curr<&T::FInpDecSocialIns>(),                                     //  60
    Curr<&T::FInpKigyoKyosai>(),                                      //  61
    Curr<&T::FInpHcKyosai>(),                                         //  62
    Curr<&T::FInpDecMutual>(),                                        //  63
    Flag<&T::FSpHaiguDecDiv, blTrue>(),                               //  64
    Curr<&T::FInpHaiguShotoku>(),                                     //  65
    Curr<&T::FInpDecSpHaigu>(),                                       //  66
    Date<&T::FHouseDate>(),                                           //  67
    Curr<&T::FInpDecSpHouse>(),                                       //  68
    Text<&T::FZenshokuAddress1>(),                                    //  69
    Text<&T::FZenshokuAddress2>(),                                    //  70
    Text<&T::FZenshokuName>(),                                        //  71
    Date<&T::FZenshokuRetireDay>(),                                   //  72
    Curr<&T::FZenshokuPay>(),                                         //  73
    Curr<&T::FZenshokuTax>(),                                         //  74
    Curr<&T::FZenshokuShaho>(),                                       //  75
    Code<&T::FJuminzeiDiv, jdSp>(),                                   //  76
    Flag<&T::FAosenDiv, blFalse>(),                                   //  77
    Flag<&T::FSummaryDiv, blTrue>(),                                  //  78
    Text<&T::FSummary>(),                                             //  79
    Curr<&T::FSaTotalPay>(),                                          //  80
    Curr<&T::FSaTotalShaho>(),                                        //  81
    Curr<&T::FSaTotalGensen>(),                                       //  82
    Curr<&T::FBoTotalPay>(),                                          //  83
    Curr<&T::FBoTotalShaho>(),                                        //  84
    Curr<&T::FBoTotalGensen>(),                                       //  85
    Curr<&T::FPayUchi>(),                                             //  86
    Curr<&T::FGensenUchi>(),                                          //  87
    Curr<&T::FDecSocialInsUchi>(),                                    //  88
    Curr<&T::FSalaryAmount>(),                                        //  89
    Curr<&T::FSShahoAmount>(),                                        //  90
    Curr<&T::FSTaxAmount>(),                                          //  91
    Curr<&T::FBonusAmount>(),                                         //  92
    Curr<&T::FBShahoAmount>(),                                        //  93
    Curr<&T::FBTaxAmount>(),                                          //  94
    Curr<&T::FTotalAmount>(),                                         //  95
    Curr<&T::FTotalTaxAmount>(),                                      //  96
    Curr<&T::FAmountDecIncome>(),                                     //  97
    Curr<&T::FDecSocialIns>(),                                        //  98
    Curr<&T::FDecShinkoku>(),                                         //  99
    Curr<&T::FDecMutual>(),                                           // 100
    Curr<&T::FDecLifeIns>(),                                          // 101
    Curr<&T::FDecDamageIns>(),                                        // 102
    Curr<&T::FDecSpHaigu>(),                                          // 103
    Curr<&T::FDecTotal>(),                                            // 104
    Curr<&T::FDecIncomeTotal>(),                                      // 105
    Curr<&T::FTaxationIncome>(),                                      // 106
    Curr<&T::FYearTax>(),                                             // 107
    Curr<&T::FDecSpGetHouse>(),                                       // 108
    Curr<&T::FBalanceYearTax>(),                                      // 109
    NullOnWrite<&T::FSpGenzeiAmount>(),                               // 110
    NullOnWrite<&T::FSpGenzeiYearTax>(),                              // 111
    Curr<&T::FOverAmount>(),                                          // 112
    Curr<&T::FLastSalaryTax>(),                                       // 113
    Curr<&T::FUnpaidSalaryTax>(),                                     // 114
    Curr<&T::FBalanceReturn>(),                                       // 115
    Curr<&T::FYearReturn>(),                                          // 116
    Curr<&T::FNextReturn>(),                                          // 117
    Curr<&T::FCollectSaLast>(),                                       // 118
    Curr<&T::FCollectSaNext>(),                                       // 119
    Int<&T::FNenFuyoCnt>(),                                           // 120
    Curr<&T::FInpNoTaxAmount>(),                                      // 121
    Curr<&T::FHaiguShotoku>(),                                        // 122
    Code<&T::FMonTransmitDiv, tmdInit>(),                             // 123
    Code<&T::FNenTransmitDiv, tmdInit>(),                             // 124
    NenStateColumn(),                                                 // 125
    Flag<&T::FHokkaidoNenchoDiv, blFalse>(),                          // 126
    Flag<&T::FHokkaidoAccount, blFalse>(),                            // 127
    Flag<&T::FHokkaidoOfficer, blFalse>(),                            // 128
    Flag<&T::FHokkaidoOver, blFalse>(),                               // 129
    Text<&T::FWarning>(),                                             // 130
    Text<&T::FErr>(),                                                 // 131
    Code<&T::FPrnBoDiv, prdNotPrn>(),                                 // 132
    Code<&T::FPrnGensenDiv, prdNotPrn>(),                             // 133
    Int<&T::FLastPayDataId>(),                                        // 134
    Int<&T::FStfSeiriNo>(),                                           // 135
    Curr<&T::FInpDecSocialIns3>(),                                    // 136
    Curr<&T::FInpPrivatePension>(),                                   // 137
    Curr<&T::FInpSocialMutual>(),                                     // 138 G1
    Code<&T::FBettoRendoDiv, brdTouBetto>(),                          // 139 G1
    Text<&T::FMinasiWarning>(),                                       // 140 G1
    Code<&T::FSortRetireDiv, srtZaishoku>(),                          // 141 G2
    Curr<&T::FDecKokuminNenkin>(),                                    // 142 G3
    Flag<&T::FKyuho_TeishutuDiv, blFalse>(),                          // 143 G4
    Curr<&T::FInpSimBothJishin>(),                                    // 144 G5
    Curr<&T::FInpSimBothKyuChoki>(),                                  // 145 G5
    Curr<&T::FInpSimOnlyJishin>(),                                    // 146 G5
    Curr<&T::FInpSimOnlyKyuChoki>(),                                  // 147 G5
    Text<&T::FJyuNowAddress1>(),                                      // 148 G6
    Text<&T::FJyuNowAddress2>(),                                      // 149 G6
    Text<&T::FJyu1GATU1Address1>(),                                   // 150 G6
    Text<&T::FJyu1GATU1Address2>(),                                   // 151 G6
    Text<&T::FJyuBukkenAddress1>(),                                   // 152 G6
    Text<&T::FJyuBukkenAddress2>(),                                   // 153 G6
    Curr<&T::FJyuShinJyuZan>(),                                       // 154 G6
    Curr<&T::FJyuZouKaiJyuZan>(),                                     // 155 G6
    Curr<&T::FJyuBaseYearTax>(),                                      // 156 G6
    Curr<&T::FJyuBaseAddRishiGaku>(),                                 // 157 G6
    Curr<&T::FJyuLessGaku>(),                                         // 158 G6
    Curr<&T::FJyuKojoMikomiGaku>(),                                   // 159 G6
    Curr<&T::FJyuShiKojoGaku>(),                                      // 160 G6
    Curr<&T::FJyuKenKojoGaku>(),                                      // 161 G6
    Text<&T::FJyuTel1>(),                                             // 162 G6
    Text<&T::FJyuTel2>(),                                             // 163 G6
    Text<&T::FJyuTel3>(),                                             // 164 G6
    Text<&T::FGgsNowAddress1>(),                                      // 165 G7
    Text<&T::FGgsNowAddress2>(),                                      // 166 G7
    Text<&T::FGgsH20Address1>(),                                      // 167 G7
    Text<&T::FGgsH20Address2>(),                                      // 168 G7
    Text<&T::FGgsH19Address1>(),                                      // 169 G7
    Text<&T::FGgsH19Address2>(),                                      // 170 G7
    Text<&T::FGgsTel1>(),                                             // 171 G7
    Text<&T::FGgsTel2>(),                                             // 172 G7
    Text<&T::FGgsTel3>(),                                             // 173 G7
    Int<&T::FGgsTownCd>(),                                            // 174 G7
    Text<&T::FGgsTownName>(),                                         // 175 G7
    Date<&T::FJyuShinchikuDay>(),                                     // 176 G8
    Date<&T::FJyuZoukaichikuDay>(),                                   // 177 G8
    Int<&T::FUnder16FuyoCnt>(),                                       // 178 G9
    Code<&T::FeTaxShinkokuDiv, etsInit>(),                            // 179 G10
    Code<&T::FeLTaxShinkokuDiv, elsShinki>(),                         // 180 G10
    Text<&T::FFutsuchoshuReason>(),                                   // 181 G11
    Code<&T::FFirstSendMargeDiv, fsmInit>(),                          // 182 G12
    Curr<&T::FInpNewIppanIns>(),                                      // 183 G13
    Curr<&T::FInpOldIppanIns>(),                                      // 184 G13
    Curr<&T::FInpCareIns>(),                                          // 185 G13
    Curr<&T::FInpNewPrivateIns>(),                                    // 186 G13
    Curr<&T::FInpOldPrivateIns>(),                                    // 187 G13
    Curr<&T::FInpOtherSocialIns>(),                                   // 188 G13
    Curr<&T::FNenchoYearTax>(),                                       // 189 G14
    Text<&T::FNoTaxMemo1>(),                                          // 190 G15
    Text<&T::FNoTaxMemo2>(),                                          // 191 G15
    Text<&T::FKojinNo_GUID>(),                                        // 192 G16
    Text<&T::FKojinNo_Reason>(),                                      // 193 G16
    Int<&T::FHikyojyuFuyoCnt>(),                                      // 194 G17
}};

// ---------------------------------------------------------------------------------------
// Creation.

TSaGensenDBCtrl::TSaGensenDBCtrl(TKanyo* Kanyo, bool IsOldStyle)
    : TY40DBCtrlBase(Kanyo->DBPath(), SaGensenTableCounter(), u"SAGENSEN", u"ID", IsOldStyle),
      FKanyo(Kanyo),
      FTargetSecCD(FullRange),
      FTargetStfNo(FullRange),
      FTargetTownCd(FullRange) {
  ReadMaxId();
}

TSaGensenDBCtrl::~TSaGensenDBCtrl() = default;

// ---------------------------------------------------------------------------------------
// Filters and order.

void TSaGensenDBCtrl::SetSortOrder(TSortOrder Value) { SetFilter(FSortOrder, Value); }
void TSaGensenDBCtrl::SetNotPrnGensen(bool Value) { SetFilter(FNotPrnGensen, Value); }
void TSaGensenDBCtrl::SetNotPrnBo(bool Value) { SetFilter(FNotPrnBo, Value); }
void TSaGensenDBCtrl::SetIncludeRetire(bool Value) { SetFilter(FIncludeRetire, Value); }
void TSaGensenDBCtrl::SetExcludePreRetire(bool Value) { SetFilter(FExcludePreRetire, Value); }
void TSaGensenDBCtrl::SetOnlyRetire(bool Value) { SetFilter(FOnlyRetire, Value); }
void TSaGensenDBCtrl::SetDelDataDiv(TDelDataDiv Value) { SetFilter(FDelDataDiv, Value); }
void TSaGensenDBCtrl::SetTargetSecCD(const TRange& Value) { SetFilter(FTargetSecCD, Value); }
void TSaGensenDBCtrl::SetTargetStfNo(const TRange& Value) { SetFilter(FTargetStfNo, Value); }
void TSaGensenDBCtrl::SetTargetTownCd(const TRange& Value) { SetFilter(FTargetTownCd, Value); }
void TSaGensenDBCtrl::SetIsSortRetire(bool Value) { SetFilter(FIsSortRetire, Value); }
void TSaGensenDBCtrl::SetTargetETaxDiv(TSetETaxShinkokuDiv Value) {
  SetFilter(FTargetETaxDiv, Value);
}

// ---------------------------------------------------------------------------------------
// The view.

void TSaGensenDBCtrl::AddViewParam(const String& Name, TFieldValue Value) {
  FViewParams.emplace_back(Name, std::move(Value));
}

void TSaGensenDBCtrl::BindViewParams(TFDQuery& View) {
  const auto params = std::move(FViewParams);
  FViewParams.clear();
  for (const auto& [name, value] : params) View.ParamByName(name).SetValue(value);
}

String TSaGensenDBCtrl::RetireConditions() {
  if (FOnlyRetire) {
    AddViewParam(u"RetireNormal", TRetireDivToCode(rtNormal));
    AddViewParam(u"RetireDie", TRetireDivToCode(rtDie));
    return u" ( RETIREDIV = :RetireNormal or RETIREDIV = :RetireDie ) and";
  }
  String text;
  if (FExcludePreRetire || !FIncludeRetire) AddViewParam(u"RetireInit", TRetireDivToCode(rtInit));
  if (FExcludePreRetire) {
    const Integer previousYear = FKanyo->MakeYear().AsInteger() - 1;
    AddViewParam(u"PrevYearEnd",
                 TDateTimeValue{EncodeDate(static_cast<Word>(previousYear), 12, 31)});
    text += u" (( RETIREDIV is Null or RETIREDIV = :RetireInit) or"
            u" ( RETIREDAY is not Null and RETIREDAY > :PrevYearEnd)) and";
  }
  if (!FIncludeRetire) text += u" ( RETIREDIV is Null or RETIREDIV = :RetireInit) and";
  return text;
}

String TSaGensenDBCtrl::DelDataCondition() {
  if (FDelDataDiv == dddBoth) return u"";
  AddViewParam(u"TransDelete", TTransmitDivToCode(tmdDelete));
  AddViewParam(u"TransBuka", TTransmitDivToCode(tmdBuka));
  if (FDelDataDiv == dddNotDel) {
    return u" NENTRANSMITDIV <> :TransDelete and NENTRANSMITDIV <> :TransBuka and";
  }
  return u" ( NENTRANSMITDIV = :TransDelete or NENTRANSMITDIV = :TransBuka ) and";
}

String TSaGensenDBCtrl::RangeConditions() {
  const auto bounds = [](const String& Column, const TRange& Range) {
    return Column + u" >= (" + IntToStr(Range.StRange) + u") and " + Column + u" <= (" +
           IntToStr(Range.EdRange) + u")";
  };
  // The full range also lists the slips without a report municipality.
  const String townNull = FTargetTownCd == FullRange ? u"KYUHOTOWNCD is Null or " : u"";
  return u" " + bounds(u"STAFFNO", FTargetStfNo) + u" and " + bounds(u"SA_BUKACD", FTargetSecCD) +
         u" and ( " + townNull + bounds(u"KYUHOTOWNCD", FTargetTownCd) + u" )";
}

String TSaGensenDBCtrl::OrderBy() const {
  String columns;
  switch (FSortOrder) {
    case soTownSecStf:
      columns = u"KYUHOTOWNCD, JUSHOTOWNCD, BUKACD, STAFFNO";
      break;
    case soTownStf:
      columns = u"KYUHOTOWNCD, JUSHOTOWNCD, STAFFNO";
      break;
    case soTeiSecStf:
      columns = u"TEISHUTUDIV, BUKACD, STAFFNO";
      break;
    case soSecStf:
      columns = u"BUKACD, STAFFNO";
      break;
    case soStfSec:
      columns = u"STAFFNO, BUKACD";
      break;
    case soInp:
      return u" order by ID";
  }
  // The id last, so that slips equal in every order column keep their places each time the
  // view is opened again.
  return u" order by " + String(FIsSortRetire ? u"SORTRETIREDIV, " : u"") + columns + u", ID";
}

String TSaGensenDBCtrl::BuildViewSql() {
  FViewParams.clear();
  String text =
      u"select * from BUKA, SAGENSEN left outer join TOWN on SAGENSEN.KYUHOTOWNCD = TOWN.TOWNCD"
      u" where SAGENSEN.SA_BUKACD = BUKA.BUKACD and";
  if (FNotPrnGensen) {
    AddViewParam(u"PrnGensen", TPrnDivToCode(prdPrn));
    text += u" PRNGENSENDIV <> :PrnGensen and";
  }
  if (FNotPrnBo) {
    AddViewParam(u"PrnBo", TPrnDivToCode(prdPrn));
    text += u" PRNBODIV <> :PrnBo and";
  }
  text += RetireConditions() + DelDataCondition() + RangeConditions();
  // A set of states none of which takes part gives no condition.
  const String eTaxStates = BuildCodeInClause(u"ETAXSHINKOKUDIV", FTargetETaxDiv);
  if (!eTaxStates.empty()) text += u" and" + eTaxStates;
  return text + OrderBy();
}

// ---------------------------------------------------------------------------------------
// Reading.

Integer TSaGensenDBCtrl::Count() { return ViewCount(); }

TSaGensen* TSaGensenDBCtrl::List(Integer i) {
  if (!MoveViewTo(i)) return nullptr;
  auto record = std::make_unique<TSaGensen>(FKanyo);
  ReadRecord(*record, qryView(), ViewOffset);
  FSaGensen = std::move(record);
  return FSaGensen.get();
}

TSaGensen* TSaGensenDBCtrl::ReadLocated(TY40RowSource Source) {
  if (Source == TY40RowSource::rsNone) return nullptr;
  auto record = std::make_unique<TSaGensen>(FKanyo);
  if (Source == TY40RowSource::rsView) {
    ReadRecord(*record, qryView(), ViewOffset);
  } else {
    ReadRecord(*record, qryEdit(), 0);
    ReadJoinedNames(*record);
  }
  FSaGensen = std::move(record);
  return FSaGensen.get();
}

bool TSaGensenDBCtrl::IsIdExist(Integer Id) { return LocateId(Id) != TY40RowSource::rsNone; }

TSaGensen* TSaGensenDBCtrl::IdFind(Integer Id) { return ReadLocated(LocateId(Id)); }

bool TSaGensenDBCtrl::IsNoExist(Integer SecCd, Integer StfNo) {
  return LocateKeys(u"SA_BUKACD;STAFFNO", {static_cast<Int64>(SecCd), static_cast<Int64>(StfNo)}) !=
         TY40RowSource::rsNone;
}

TSaGensen* TSaGensenDBCtrl::NoFind(Integer SecCd, Integer StfNo) {
  return ReadLocated(
      LocateKeys(u"SA_BUKACD;STAFFNO", {static_cast<Int64>(SecCd), static_cast<Int64>(StfNo)}));
}

bool TSaGensenDBCtrl::IsBukaCdExist(Integer BukaCd) {
  SetIncludeRetire(true);
  SetExcludePreRetire(false);
  SetOnlyRetire(false);
  SetTargetSecCD(FullRange);
  SetTargetStfNo(FullRange);
  SetTargetTownCd(FullRange);
  OpenQueries();
  if (!qryView().Locate(u"BUKACD", static_cast<Int64>(BukaCd))) return false;
  qryEdit().Locate(u"ID", qryView().FieldByName(u"ID").Value());
  return true;
}

bool TSaGensenDBCtrl::CanWrite(Integer StfNo) {
  OpenQueries();
  qryEdit().Locate(u"STAFFNO", static_cast<Int64>(StfNo));
  return !qryView().Locate(u"STAFFNO", static_cast<Int64>(StfNo));
}

void TSaGensenDBCtrl::ReadRecord(TSaGensen& SaGensen, TFDQuery& Source, Integer Offset) {
  OpenQueries();
  TSaGensenColumns::Read(SaGensen, Source, Offset, qryEdit().FieldCount());
  if (Offset == ViewOffset) {
    SaGensen.FBukaName = Source.Fields(1).AsWideString();
    SaGensen.FTownName = Source.FieldByName(u"TOWNNAME").AsWideString();
  }
  SaGensen.FWriteMode = wmUpdate;
  SaGensen.FIsAlt = false;
}

void TSaGensenDBCtrl::ReadJoinedNames(TSaGensen& SaGensen) {
  const std::unique_ptr<TFDQuery> query = FBConnect().CreateTmpQuery();
  SaGensen.FBukaName.clear();
  SaGensen.FTownName.clear();
  if (!SaGensen.FBukaCd.IsNull()) {
    query->SQL().SetText(u"select * from BUKA where BUKACD = :BukaCd");
    query->ParamByName(u"BukaCd").SetAsInteger(SaGensen.FBukaCd.AsInteger());
    query->Open();
    if (!query->IsEmpty()) SaGensen.FBukaName = query->Fields(1).AsWideString();
    query->Close();
  }
  // The stored code itself, the marker included, as the view joins it.
  const TQvNum& townCd = SaGensen.FKyuhoTownCd;
  if (!townCd.IsNull()) {
    query->SQL().SetText(u"select TOWNNAME from TOWN where TOWNCD = :TownCd");
    query->ParamByName(u"TownCd").SetAsInteger(townCd.AsInteger());
    query->Open();
    if (!query->IsEmpty()) SaGensen.FTownName = query->Fields(0).AsWideString();
    query->Close();
  }
}

// ---------------------------------------------------------------------------------------
// Writing.

void TSaGensenDBCtrl::SaveRecord(TSaGensen& SaGensen, bool IsUpdate) {
  SaveEditRow(IsUpdate, [&](TFDQuery& Edit) {
    SaGensen.FLastUpDate.SetDateTime(Date());
    TSaGensenColumns::Write(SaGensen, Edit);
  });
}

Integer TSaGensenDBCtrl::NextId() {
  return NextIdFromMark(FKanyo->SaMaxId(), [this](const TQvNum& Mark) {
    FKanyo->SetSaMaxId(Mark);
  });
}

void TSaGensenDBCtrl::AppendRecord(TSaGensen& SaGensen) {
  if (!SaGensen.FIsChgWMode) {
    TQvNum id;
    id.SetAsInteger(NextId());
    SaGensen.SetId(id);
  }
  SaveRecord(SaGensen, false);
  FKanyo->SetStaffCnt(-1);
}

void TSaGensenDBCtrl::UpdateRecord(TSaGensen& SaGensen) {
  if (!IsIdExist(SaGensen.Id().AsInteger()) || !SaGensen.IsAlt()) return;
  SaveRecord(SaGensen, true);
}

void TSaGensenDBCtrl::CopyToCurrent(const TSaGensen& SaGensen) {
  if (!FSaGensen) FSaGensen = std::make_unique<TSaGensen>(FKanyo);
  FSaGensen->Assign(&SaGensen);
}

void TSaGensenDBCtrl::Write(TSaGensen* SaGensen) {
  if (SaGensen == nullptr) return;
  if (SaGensen->WriteMode() == wmUpdate) {
    UpdateRecord(*SaGensen);
  } else {
    AppendRecord(*SaGensen);
    ResetKanyoLinkedTotals(FKanyo);
    FKanyo->SetIsChangeSaGensen(lcNeedCalc);
  }
  if (IsOldStyle()) CloseQueries();
  SaGensen->FWriteMode = wmUpdate;
  SaGensen->FIsAlt = false;
  CopyToCurrent(*SaGensen);
}

void TSaGensenDBCtrl::Delete(TSaGensen* SaGensen) {
  if (SaGensen == nullptr) return;
  // Read before IdFind replaces the current record, which SaGensen may be.
  const Integer id = SaGensen->Id().AsInteger();
  TSaGensen* found = IdFind(id);
  if (found == nullptr) return;
  DeleteEditRow();
  found->FuyoDBCtrl().DeleteAll(false);
  TJyutakuDBCtrl(FKanyo, true).DelStf(found);
  TLifeInsDBCtrl(FKanyo, true).DelStf(found);
  FKanyo->SetStaffCnt(-1);
  ResetKanyoLinkedTotals(FKanyo);
  FKanyo->SetIsChangeSaGensen(lcNeedCalc);
}

void TSaGensenDBCtrl::Restore(TSaGensen* gensen) {
  if (gensen == nullptr) return;
  gensen->FIsAlt = true;
  gensen->FeTaxShinkokuDiv = etsSame;
  gensen->FFirstSendMargeDiv = fsmNoAction;
  Write(gensen);
}
