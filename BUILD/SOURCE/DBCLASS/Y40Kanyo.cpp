#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"

#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "environment/Y40ProgramFolder.h"
#include "foundation/ssComFolder.h"
#include "foundation/ssDll.h"
#include "foundation/ssMBCSUty.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Field.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Format.h"

// ---------------------------------------------------------------------------------------
// The columns of KANYO, in the order in which they are read and written, each with the
// member of TKanyo it maps to. Group 1 is in every KANYO table; groups 2 to 18 came with
// later versions of the database and may be missing in older ones.

struct TKanyoColumn {
  String Name;
  Integer Group;
  // Default: the member's value in a new record (what NULL, empty and unknown codes read as).
  std::function<void(TKanyo& Kanyo, const TField& Field, const TKanyo& Default)> Read;
  std::function<void(const TKanyo& Kanyo, TField& Field)> Write;
  std::function<void(TKanyo& Kanyo, const TKanyo& Source)> Copy;
};

namespace {

template <class E>
E ReadCode(const TField& Field, E Default) {
  return ReadStorageCode(Field, Default);
}
THjnSoshikiDiv ReadCode(const TField& Field, THjnSoshikiDiv Default) {
  return ReadTHjnSoshikiDivCode(Field, Default);
}
template <class E>
String CodeOf(E Value) {
  return StorageCodeOf(Value);
}
String CodeOf(THjnSoshikiDiv Value) { return THjnSoshikiDivToCode(Value); }

template <class Member>
TKanyoColumn IntColumn(String Name, Integer Group, Member member) {
  return {std::move(Name), Group,
          [member](TKanyo& k, const TField& f, const TKanyo&) { FieldToNumInt(member(k), f); },
          [member](const TKanyo& k, TField& f) { NumIntToField(f, member(k)); },
          [member](TKanyo& k, const TKanyo& s) { member(k).Assign(member(s)); }};
}

template <class Member>
TKanyoColumn TextColumn(String Name, Integer Group, Member member) {
  return {std::move(Name), Group,
          [member](TKanyo& k, const TField& f, const TKanyo&) { member(k) = f.AsString(); },
          [member](const TKanyo& k, TField& f) { f.SetAsString(member(k)); },
          [member](TKanyo& k, const TKanyo& s) { member(k) = member(s); }};
}

template <class Member>
TKanyoColumn DateColumn(String Name, Integer Group, Member member) {
  return {std::move(Name), Group,
          [member](TKanyo& k, const TField& f, const TKanyo&) { FieldToDate(member(k), f); },
          [member](const TKanyo& k, TField& f) { DateToField(f, member(k)); },
          [member](TKanyo& k, const TKanyo& s) { member(k).Assign(member(s)); }};
}

template <class Member>
TKanyoColumn CodeColumn(String Name, Integer Group, Member member) {
  return {std::move(Name), Group,
          [member](TKanyo& k, const TField& f, const TKanyo& d) {
            member(k) = ReadCode(f, member(d));
          },
          [member](const TKanyo& k, TField& f) { f.SetAsString(CodeOf(member(k))); },
          [member](TKanyo& k, const TKanyo& s) { member(k) = member(s); }};
}

template <class Member>
TKanyoColumn TBoolColumn(String Name, Integer Group, Member member) {
  return {std::move(Name), Group,
          [member](TKanyo& k, const TField& f, const TKanyo& d) {
            FieldToTBool(member(k), f, member(d));
          },
          [member](const TKanyo& k, TField& f) { TBoolToField(f, member(k)); },
          [member](TKanyo& k, const TKanyo& s) { member(k) = member(s); }};
}

}  // namespace

// The member of a record, for a const and a non-const record alike.
#define KANYO_MEMBER(Member) [](auto& k) -> auto& { return k.Member; }

struct TKanyoColumns {
  static const std::vector<TKanyoColumn>& All() {
    static const std::vector<TKanyoColumn> columns = Build();
    return columns;
  }

 private:
  static void AddTexts(std::vector<TKanyoColumn>& c, Integer Group,
                       std::initializer_list<std::pair<const char16_t*, String TKanyo::*>> Texts) {
    for (const auto& [name, field] : Texts) {
      c.push_back(TextColumn(name, Group, [field](auto& k) -> auto& { return k.*field; }));
    }
  }

  static void AddCodes(std::vector<TKanyoColumn>& c, Integer Group,
                       std::initializer_list<std::pair<const char16_t*, TListCalcDiv TKanyo::*>> Marks) {
    for (const auto& [name, field] : Marks) {
      c.push_back(CodeColumn(name, Group, [field](auto& k) -> auto& { return k.*field; }));
    }
  }

  static void AddSlots(std::vector<TKanyoColumn>& c) {
    for (Integer slot = 0; slot < KanyoSupSlotCount; ++slot) {
      const String n = IntToStr(slot + 1);
      c.push_back(DateColumn(u"SUPM" + n, 1, [slot](auto& k) -> auto& { return k.FSupM[slot]; }));
      c.push_back(
          DateColumn(u"SUPDATE" + n, 1, [slot](auto& k) -> auto& { return k.FSupDate[slot]; }));
    }
  }

  static void AddCounts(std::vector<TKanyoColumn>& c) {
    const char16_t* suffixes[KanyoCntCount] = {u"", u"_CALC", u"_REV"};
    for (Integer i = 0; i < KanyoCntCount; ++i) {
      c.push_back(IntColumn(String(u"JYUKYUCNT") + suffixes[i], 5,
                            [i](auto& k) -> auto& { return k.FJyuKyuCnt[i]; }));
    }
    for (Integer i = 0; i < KanyoCntCount; ++i) {
      c.push_back(IntColumn(String(u"TOWNCNT") + suffixes[i], 5,
                            [i](auto& k) -> auto& { return k.FTownCnt[i]; }));
    }
  }

  static std::vector<TKanyoColumn> Build() {
    std::vector<TKanyoColumn> c;
    c.push_back(IntColumn(u"CD", 1, KANYO_MEMBER(FCd)));
    c.push_back(TextColumn(u"DATAVER", 1, KANYO_MEMBER(FDataVer)));
    c.push_back(DateColumn(u"LASTDATE", 1, KANYO_MEMBER(FLastDate)));
    c.push_back(IntColumn(u"MAKEYEAR", 1, KANYO_MEMBER(FMakeYear)));
    AddTexts(c, 1,
             {{u"ZIP", &TKanyo::FZip},
              {u"ADDRESSKANA", &TKanyo::FAddressKana},
              {u"ADDRESS1", &TKanyo::FAddress1},
              {u"ADDRESS2", &TKanyo::FAddress2},
              {u"KANA", &TKanyo::FKana},
              {u"KANJI", &TKanyo::FKanji},
              {u"DAIHYOKANA", &TKanyo::FDaihyoKana},
              {u"DAIHYOKANJI", &TKanyo::FDaihyoKanji},
              {u"DAIHYOYAKUSHOKU", &TKanyo::FDaihyoYakushoku},
              {u"ZEIMUSHONAME", &TKanyo::FZeimushoName},
              {u"ZEIMUSHONO", &TKanyo::FZeimushoNo},
              {u"SEIRINO", &TKanyo::FSeiriNo}});
    c.push_back(IntColumn(u"GYOUSHUCD", 1, KANYO_MEMBER(FGyouShumokuCD)));
    AddTexts(c, 1,
             {{u"GYOUSHUMOKU1", &TKanyo::FGyouShumoku1},
              {u"GYOUSHUMOKU2", &TKanyo::FGyouShumoku2},
              {u"TEL1", &TKanyo::FTel1},
              {u"TEL2", &TKanyo::FTel2},
              {u"TEL3", &TKanyo::FTel3},
              {u"KEIRISEKININ", &TKanyo::FKeiriSekinin},
              {u"OUTOUKAKARI", &TKanyo::FOutouKakari},
              {u"OUTOUSHA", &TKanyo::FOutouSha},
              {u"OUTOUTEL1", &TKanyo::FOutouTel1},
              {u"OUTOUTEL2", &TKanyo::FOutouTel2},
              {u"OUTOUTEL3", &TKanyo::FOutouTel3},
              {u"NAISEN", &TKanyo::FNaisen}});
    c.push_back(IntColumn(u"TANTOCD", 1, KANYO_MEMBER(FTantoCd)));
    c.push_back(TextColumn(u"TANTONAME", 1, KANYO_MEMBER(FTantoName)));
    c.push_back(CodeColumn(u"NOUKIFLG", 1, KANYO_MEMBER(FNoukiFLG)));
    c.push_back(IntColumn(u"TODOUHUCD", 1, KANYO_MEMBER(FTodouhuCD)));
    c.push_back(CodeColumn(u"RENDONOWDIV", 1, KANYO_MEMBER(FRendoNow)));
    AddTexts(c, 1,
             {{u"PAYWAY", &TKanyo::FPayWay},
              {u"PAYDAY", &TKanyo::FPayDay},
              {u"BANKNAME", &TKanyo::FBankName},
              {u"BANKBRANCH", &TKanyo::FBankBranch},
              {u"BANKADDRESS1", &TKanyo::FBankAddress1},
              {u"BANKADDRESS2", &TKanyo::FBankAddress2}});
    c.push_back(CodeColumn(u"IRAIDIV", 1, KANYO_MEMBER(FIraiDiv)));
    c.push_back(CodeColumn(u"NOHINDIV", 1, KANYO_MEMBER(FNohinDiv)));
    c.push_back(CodeColumn(u"HOKOKUDIV", 1, KANYO_MEMBER(FHokokuDiv)));
    c.push_back(CodeColumn(u"BODIV", 1, KANYO_MEMBER(FBoDiv)));
    c.push_back(CodeColumn(u"RANKDIV", 1, KANYO_MEMBER(FRankDiv)));
    c.push_back(TBoolColumn(u"ZENSHOKUDIV", 1, KANYO_MEMBER(FZenshokuDiv)));
    c.push_back(TBoolColumn(u"MISAIDSPDIV", 1, KANYO_MEMBER(FMisaiDspDiv)));
    c.push_back(TBoolColumn(u"NENDSPDIV", 1, KANYO_MEMBER(FNenDspDiv)));
    c.push_back(TBoolColumn(u"SAVEDIV", 1, KANYO_MEMBER(FSaveDiv)));
    AddSlots(c);
    AddCodes(c, 1,
             {{u"SAGOUKEIRENDODIV", &TKanyo::FSaGoukeiRendoDiv},
              {u"UCHIWAKERENDODIV", &TKanyo::FUchiwakeRendoDiv},
              {u"HAITORENDODIV", &TKanyo::FHaitoRendodDiv},
              {u"MINASHIRENDODIV", &TKanyo::FMinashiRendoDiv},
              {u"SOUKATSURENDODIV", &TKanyo::FSoukatsuRendoDiv},
              {u"NOUFURENDODIV", &TKanyo::FNoufuRendoDiv}});
    c.push_back(CodeColumn(u"KEIRISHORIDIV", 1, KANYO_MEMBER(FKeiriDiv)));
    c.push_back(CodeColumn(u"DENSANKIDIV", 1, KANYO_MEMBER(FMachineDiv)));
    c.push_back(CodeColumn(u"MEDIADIV", 1, KANYO_MEMBER(FMediaDiv)));
    c.push_back(CodeColumn(u"NENINPDIV", 1, KANYO_MEMBER(FNenInpDiv)));
    c.push_back(CodeColumn(u"PAYINPDIV", 1, KANYO_MEMBER(FPayInpDiv)));
    c.push_back(CodeColumn(u"SHAHOINPDIV", 1, KANYO_MEMBER(FShahoInpDiv)));

    AddTexts(c, 2,
             {{u"NOUFUZEIMUSHONO", &TKanyo::FNoufuZeimushoNo},
              {u"Y41DATAVER", &TKanyo::FY41DataVer}});

    c.push_back(CodeColumn(u"NEXTBODIV", 3, KANYO_MEMBER(FNextBoDiv)));
    c.push_back(CodeColumn(u"NEXTTADIV", 3, KANYO_MEMBER(FNextTaDiv)));
    AddCodes(c, 3,
             {{u"REGOUKEIRENDODIV", &TKanyo::FReGoukeiRendoDiv},
              {u"HOSHURENDODIV", &TKanyo::FHoshuRendoDiv},
              {u"FUDOSIYORENDODIV", &TKanyo::FFudoSiyoRendoDiv},
              {u"FUDOYUZURENDODIV", &TKanyo::FFudoYuzuRendoDiv},
              {u"FUDOASENRENDODIV", &TKanyo::FFudoAsenRendoDiv}});

    AddTexts(c, 4, {{u"SEIRINO1", &TKanyo::FSeiriNo1}, {u"SEIRINO2", &TKanyo::FSeiriNo2}});

    AddCounts(c);
    c.push_back(CodeColumn(u"BIODIV", 5, KANYO_MEMBER(FBioDiv)));
    c.push_back(CodeColumn(u"BASTDIV", 5, KANYO_MEMBER(FBastDiv)));
    c.push_back(CodeColumn(u"JUMINZEIDIV", 5, KANYO_MEMBER(FJuminzeiDiv)));

    c.push_back(IntColumn(u"SAMAXID", 6, KANYO_MEMBER(FSaMaxId)));

    c.push_back(TextColumn(u"NOZEISHA_ID", 7, KANYO_MEMBER(FNozeisha_ID)));
    c.push_back(IntColumn(u"TEISYUTSU_DAY_GENGO", 7, KANYO_MEMBER(FTeisyutsu_Day_Gengo)));
    c.push_back(IntColumn(u"TEISYUTSU_DAY_YY", 7, KANYO_MEMBER(FTeisyutsu_Day_YY)));
    c.push_back(IntColumn(u"TEISYUTSU_DAY_MM", 7, KANYO_MEMBER(FTeisyutsu_Day_MM)));
    c.push_back(IntColumn(u"TEISYUTSU_DAY_DD", 7, KANYO_MEMBER(FTeisyutsu_Day_DD)));

    AddTexts(c, 8,
             {{u"DAIHYO_ZIP", &TKanyo::FDaihyo_Zip},
              {u"DAIHYO_ADDRESS1", &TKanyo::FDaihyo_Address1},
              {u"DAIHYO_ADDRESS2", &TKanyo::FDaihyo_Address2}});
    c.push_back(TBoolColumn(u"KANPU_NEXTYEARDIV", 8, KANYO_MEMBER(FKanpu_NextYearDiv)));

    c.push_back(CodeColumn(u"DAIRI_YOUDIV", 9, KANYO_MEMBER(FDairi_YouDiv)));

    c.push_back(TBoolColumn(u"KYUHO_ALLTEISHUTUDIV", 10, KANYO_MEMBER(FKyuho_AllTeishutuDiv)));

    c.push_back(CodeColumn(u"HJNSOSHIKIDIV", 11, KANYO_MEMBER(FHjnSoshikiDiv)));
    c.push_back(TBoolColumn(u"CLIENTSHINKOKUDIV", 11, KANYO_MEMBER(FClientShinkokuDiv)));

    c.push_back(TextColumn(u"USER_ID", 12, KANYO_MEMBER(FUser_ID)));

    c.push_back(CodeColumn(u"REGENSENMEDIADIV", 13, KANYO_MEMBER(FReGensen_Mediadiv)));
    c.push_back(CodeColumn(u"HOSHUMEDIADIV", 13, KANYO_MEMBER(FHoshu_Mediadiv)));
    c.push_back(CodeColumn(u"FUDOSIYOMEDIADIV", 13, KANYO_MEMBER(FFudoSiyo_Mediadiv)));
    c.push_back(CodeColumn(u"FUDOYUZUMEDIADIV", 13, KANYO_MEMBER(FFudoYuzu_Mediadiv)));
    c.push_back(CodeColumn(u"FUDOASENMEDIADIV", 13, KANYO_MEMBER(FFudoAsen_Mediadiv)));
    c.push_back(CodeColumn(u"NEXTYEARSOFUDIV", 13, KANYO_MEMBER(FNextYearSofuDiv)));
    c.push_back(TextColumn(u"OUTOUKANA", 13, KANYO_MEMBER(FOutouKana)));
    c.push_back(CodeColumn(u"ALLMEDIADIV", 13, KANYO_MEMBER(FAllMediaDiv)));
    c.push_back(TBoolColumn(u"ALLMEDIAINPUTDIV", 13, KANYO_MEMBER(FAllMediaInputDiv)));

    c.push_back(IntColumn(u"MAXID_REGEN", 14, KANYO_MEMBER(FReGenMaxId)));
    c.push_back(IntColumn(u"MAXID_HOSHU", 14, KANYO_MEMBER(FHoshuMaxId)));
    c.push_back(IntColumn(u"MAXID_SIYO", 14, KANYO_MEMBER(FSiyoMaxId)));
    c.push_back(IntColumn(u"MAXID_YUZU", 14, KANYO_MEMBER(FYuzuMaxId)));
    c.push_back(IntColumn(u"MAXID_ASEN", 14, KANYO_MEMBER(FAsenMaxId)));

    AddCodes(c, 15,
             {{u"IS_CHANGE_SAGENSEN", &TKanyo::FIsChangeSaGensen},
              {u"IS_CHANGE_REGENSEN", &TKanyo::FIsChangeReGensen},
              {u"IS_CHANGE_HOSHU", &TKanyo::FIsChangeHoshu},
              {u"IS_CHANGE_FODOSIYO", &TKanyo::FIsChangeFudoSiyo},
              {u"IS_CHANGE_FODOYUZU", &TKanyo::FIsChangeFudoYuzu},
              {u"IS_CHANGE_FODOASEN", &TKanyo::FIsChangeFudoAsen}});
    c.push_back(IntColumn(u"MAXID_JYUTAKU", 15, KANYO_MEMBER(FJyutakuMaxId)));
    c.push_back(IntColumn(u"MAXID_FUYO", 15, KANYO_MEMBER(FFuyoMaxId)));
    c.push_back(CodeColumn(u"ETAXSHINKOKUDIV", 15, KANYO_MEMBER(FeTaxShinkokuDiv)));
    AddCodes(c, 15,
             {{u"IS_CHANGE_SASUM", &TKanyo::FIsChangeSaSum},
              {u"IS_CHANGE_RESUM", &TKanyo::FIsChangeReSum},
              {u"IS_CHANGE_HOSHUSUM", &TKanyo::FIsChangeHoshuSum},
              {u"IS_CHANGE_SIYOSUM", &TKanyo::FIsChangeSiyoSum},
              {u"IS_CHANGE_YUZUSUM", &TKanyo::FIsChangeYuzuSum},
              {u"IS_CHANGE_ASSENSUM", &TKanyo::FIsChangeAsenSum}});

    c.push_back(TBoolColumn(u"IS_ALLMEDIA_ETAX", 16, KANYO_MEMBER(FIsAllMediaETax)));

    c.push_back(IntColumn(u"MAXID_SIYOBKEN", 17, KANYO_MEMBER(FSiyoBkenMaxId)));

    AddTexts(c, 18,
             {{u"HOJINNO", &TKanyo::FHojinNo},
              {u"KOJINNO_GUID", &TKanyo::FKojinNo_GUID},
              {u"KOJINNO_REASON", &TKanyo::FKojinNo_Reason}});
    c.push_back(CodeColumn(u"PAYER_DISPDIV", 18, KANYO_MEMBER(FPayer_DispDiv)));
    AddTexts(c, 18,
             {{u"PAYER_ADDRESS1", &TKanyo::FPayer_Address1},
              {u"PAYER_ADDRESS2", &TKanyo::FPayer_Address2},
              {u"PAYER_NAME", &TKanyo::FPayer_Name},
              {u"PAYER_TEL1", &TKanyo::FPayer_Tel1},
              {u"PAYER_TEL2", &TKanyo::FPayer_Tel2},
              {u"PAYER_TEL3", &TKanyo::FPayer_Tel3},
              {u"PAYER_HOJINNO", &TKanyo::FPayer_HojinNo}});
    c.push_back(CodeColumn(u"HONTEN_IKKATUDIV", 18, KANYO_MEMBER(FHonten_IkkatuDiv)));
    c.push_back(CodeColumn(u"TOKUCHOTUUCHI_GETWAY", 18, KANYO_MEMBER(FTokuchoTuuchi_GetWay)));
    c.push_back(TextColumn(u"TOKUCHOTUUCHI_MAILADDR", 18, KANYO_MEMBER(FTokuchoTuuchi_MailAddr)));
    return c;
  }
};

#undef KANYO_MEMBER

namespace {

const std::vector<TKanyoColumn>& KanyoColumns() { return TKanyoColumns::All(); }

// A new record's values: what the columns of a missing group read as.
const TKanyo& NewKanyo() {
  static const TKanyo record;
  return record;
}

Integer NextYearOf(const TQvNum& Year) {
  Integer next = Year.AsInteger();
  IncrementChecked(next);
  return next;
}

bool IsSlot(Integer Index) { return Index >= 0 && Index < KanyoSupSlotCount; }
bool IsCntIndex(Integer Index) { return Index >= 0 && Index < KanyoCntCount; }

// A copy of Date moved one year on.
std::unique_ptr<TssDate> NextYearDate(const TssDate& Date) {
  auto moved = TssDate::CreateFromDate(Date);
  moved->AddY(1, false);
  return moved;
}

const TssDate& EmptyDate() {
  static const TssDate date;
  return date;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TKanyo

TKanyo::TKanyo() : FProcModeItems(std::make_unique<TProcModeItems>()) { SetRanges(); }

TKanyo::~TKanyo() = default;

void TKanyo::SetRanges() {
  FCd.SetMin(Currency::FromInteger(0));
  FCd.SetMax(Currency::FromInteger(999));
  FGyouShumokuCD.SetMin(Currency::FromInteger(0));
  FGyouShumokuCD.SetMax(Currency::FromInteger(9999));
  FTodouhuCD.SetMin(Currency::FromInteger(0));
  FTodouhuCD.SetMax(Currency::FromInteger(99));
}

void TKanyo::Assign(const TKanyo* Source) {
  if (Source == nullptr || Source == this) return;
  FWriteMode = Source->FWriteMode;
  FIsAlt = Source->FIsAlt;
  FExePath = Source->FExePath;
  FDBPath = Source->FDBPath;
  FStartPath = Source->FStartPath;
  FCldtPath = Source->FCldtPath;
  FRirekiDbPath = Source->FRirekiDbPath;
  FJimuCd.Assign(Source->FJimuCd);
  FJimuName = Source->FJimuName;
  FBunruiCd = Source->FBunruiCd;
  FStaffCnt.Assign(Source->FStaffCnt);
  for (const TKanyoColumn& column : KanyoColumns()) column.Copy(*this, *Source);
  FOrgNenInpDiv = Source->FOrgNenInpDiv;
  FOrgPayInpDiv = Source->FOrgPayInpDiv;
  FOrgShahoInpDiv = Source->FOrgShahoInpDiv;
  FProcMode = Source->FProcMode;
  FProcModeItems->Assign(*Source->FProcModeItems);
  FIsMsgOf251Displayed = Source->FIsMsgOf251Displayed;
  FIsAdvance = Source->FIsAdvance;
  FGoukeiMakeDiv = Source->FGoukeiMakeDiv;
}

// --- Setter families ---------------------------------------------------------------------

void TKanyo::SetText(String& Field, const String& Value, Integer MaxBytes) {
  AssignTextChanged(Field, FIsAlt, Value, MaxBytes);
}

void TKanyo::SetEText(String& Field, const String& Value, Integer MaxBytes) {
  bool changed = false;
  AssignTextChanged2(Field, FIsAlt, changed, Value, MaxBytes);
  if (changed) SeteTaxShinkokuDiv(etsNeedCalc);
}

void TKanyo::SetReportText(String& Field, const String& Value, Integer MaxBytes) {
  // Marked before the length check, so a rejected text still asks for new reports.
  if (Value != Field) FNeedUpDateChosho = true;
  SetEText(Field, Value, MaxBytes);
}

void TKanyo::SetNum(TQvNum& Field, const TQvNum& Value) { AssignNumChanged(Field, Value, FIsAlt); }

void TKanyo::SetDate(TssDate& Field, const TssDate& Value) {
  AssignDateChanged(Field, Value, FIsAlt);
}

void TKanyo::SetFlag(TBool& Field, bool Value) { AssignTBoolChanged(Field, FIsAlt, Value); }

template <class E>
void TKanyo::SetEnum(E& Field, E Value) {
  if (Field == Value) return;
  FIsAlt = true;
  Field = Value;
}

template <class E>
void TKanyo::SetEEnum(E& Field, E Value) {
  if (Field == Value) return;
  FIsAlt = true;
  SeteTaxShinkokuDiv(etsNeedCalc);
  Field = Value;
}

// --- Bookkeeping -------------------------------------------------------------------------

String TKanyo::ExePath() {
  if (!FExePath.empty()) return FExePath;
  Integer year = FMakeYear.AsInteger();
  if (GetHostSystemKind() == 2 && FIsAdvance) --year;
  FExePath = GetProgramFolder(year);
  return FExePath;
}

String TKanyo::StartPath() {
  if (FStartPath.empty()) FStartPath = GetHostExeDir();
  return FStartPath;
}

String TKanyo::CldtPath() {
  if (!FDBPath.empty()) FCldtPath = FDBPath.substr(0, FDBPath.size() < 4 ? 0 : FDBPath.size() - 4);
  return FCldtPath;
}

String TKanyo::SysVerStr() { return GetInstalledVersion(FMakeYear.AsInteger()); }

String TKanyo::SysVer() { return GetInstalledVersionCode(FMakeYear.AsInteger()); }

Integer TKanyo::StaffCnt() { return FStaffCnt.IsNull() ? 0 : FStaffCnt.AsInteger(); }

void TKanyo::SetStaffCnt(Integer Value) {
  if (Value < 0) {
    FStaffCnt.Clear();
    return;
  }
  FStaffCnt.SetAsInteger(Value);
}

bool TKanyo::TourokuCheck() {
  if (Cd().IsNull() || FMakeYear.IsNull()) return false;
  return IsNotServerEditionExe() ? !FDataVer.empty() : !FY41DataVer.empty();
}

bool TKanyo::IsRendoQvSeries() const {
  return FRendoNow == rdQv2 || (FRendoNow >= rdQv2AO && FRendoNow <= rdVantorKojin);
}

String TKanyo::QvRendoFolder() const {
  if (GetHostSystemKind() == 2) return u"HoteiRendo";
  switch (FRendoNow) {
    case rdQv2AO:
      return u"Qv2AORendo";
    case rdVantor:
      return u"VantorRendo";
    case rdQuillon:
      return u"QuillonRendo";
    case rdVantorKojin:
      return u"VantorKojinRendo";
    default:
      return u"QvRendo";
  }
}

// --- Stored properties -------------------------------------------------------------------

void TKanyo::SetCd(const TQvNum& Value) { SetNum(FCd, Value); }
void TKanyo::SetDataVer(const String& Value) { SetText(FDataVer, Value, 7); }
void TKanyo::SetLastDate(const TssDate& Value) { SetDate(FLastDate, Value); }
void TKanyo::SetMakeYear(const TQvNum& Value) { SetNum(FMakeYear, Value); }
void TKanyo::SetZip(const String& Value) { SetText(FZip, Value, 8); }
void TKanyo::SetAddressKana(const String& Value) { SetText(FAddressKana, Value, 40); }
void TKanyo::SetAddress1(const String& Value) { SetReportText(FAddress1, Value, 40); }
void TKanyo::SetAddress2(const String& Value) { SetReportText(FAddress2, Value, 40); }
void TKanyo::SetKana(const String& Value) { SetEText(FKana, Value, 64); }
void TKanyo::SetKanji(const String& Value) { SetReportText(FKanji, Value, 64); }
void TKanyo::SetDaihyoKana(const String& Value) { SetEText(FDaihyoKana, Value, 24); }
void TKanyo::SetDaihyoKanji(const String& Value) { SetEText(FDaihyoKanji, Value, 24); }
void TKanyo::SetDaihyoYakushoku(const String& Value) { SetText(FDaihyoYakushoku, Value, 20); }
void TKanyo::SetZeimushoName(const String& Value) { SetEText(FZeimushoName, Value, 20); }
void TKanyo::SetZeimushoNo(const String& Value) { SetEText(FZeimushoNo, Value, 5); }
void TKanyo::SetSeiriNo(const String& Value) { SetEText(FSeiriNo, Value, 16); }
void TKanyo::SetGyouShumokuCD(const TQvNum& Value) { SetNum(FGyouShumokuCD, Value); }
void TKanyo::SetGyouShumoku1(const String& Value) { SetEText(FGyouShumoku1, Value, 30); }
void TKanyo::SetGyouShumoku2(const String& Value) { SetEText(FGyouShumoku2, Value, 30); }
void TKanyo::SetTel1(const String& Value) { SetReportText(FTel1, Value, 6); }
void TKanyo::SetTel2(const String& Value) { SetReportText(FTel2, Value, 4); }
void TKanyo::SetTel3(const String& Value) { SetReportText(FTel3, Value, 4); }
void TKanyo::SetKeiriSekinin(const String& Value) { SetText(FKeiriSekinin, Value, 24); }
void TKanyo::SetOutouKakari(const String& Value) { SetText(FOutouKakari, Value, 20); }
void TKanyo::SetOutouSha(const String& Value) { SetEText(FOutouSha, Value, 20); }
void TKanyo::SetOutouTel1(const String& Value) { SetText(FOutouTel1, Value, 6); }
void TKanyo::SetOutouTel2(const String& Value) { SetText(FOutouTel2, Value, 4); }
void TKanyo::SetOutouTel3(const String& Value) { SetText(FOutouTel3, Value, 4); }
void TKanyo::SetNaisen(const String& Value) { SetText(FNaisen, Value, 6); }
void TKanyo::SetTantoCd(const TQvNum& Value) { SetNum(FTantoCd, Value); }
void TKanyo::SetTantoName(const String& Value) { SetText(FTantoName, Value, 16); }

void TKanyo::SetNoukiFLG(TNouki Value) {
  if (FNoukiFLG == Value) return;
  FIsAlt = true;
  FNoukiFLG = Value;
  if (FUchiwakeRendoDiv == lcDone) SetUchiwakeRendoDiv(lcNeedCalc);
  if (FNoufuRendoDiv == lcDone) SetNoufuRendoDiv(lcNeedCalc);
}

void TKanyo::SetTodouhuCD(const TQvNum& Value) { SetNum(FTodouhuCD, Value); }
void TKanyo::SetRendoNow(TRendo Value) { SetEnum(FRendoNow, Value); }
void TKanyo::SetPayWay(const String& Value) { SetText(FPayWay, Value, 14); }
void TKanyo::SetPayDay(const String& Value) { SetText(FPayDay, Value, 14); }
void TKanyo::SetBankName(const String& Value) { SetText(FBankName, Value, 20); }
void TKanyo::SetBankBranch(const String& Value) { SetText(FBankBranch, Value, 20); }
void TKanyo::SetBankAddress1(const String& Value) { SetText(FBankAddress1, Value, 40); }
void TKanyo::SetBankAddress2(const String& Value) { SetText(FBankAddress2, Value, 40); }
void TKanyo::SetIraiDiv(TIraiDiv Value) { SetEnum(FIraiDiv, Value); }
void TKanyo::SetNohinDiv(TNohinDiv Value) { SetEnum(FNohinDiv, Value); }
void TKanyo::SetHokokuDiv(TPrDirectionHyo Value) { SetEnum(FHokokuDiv, Value); }
void TKanyo::SetBoDiv(TPrDirection Value) { SetEnum(FBoDiv, Value); }
void TKanyo::SetRankDiv(TRankDiv Value) { SetEnum(FRankDiv, Value); }
void TKanyo::SetZenshokuDiv(bool Value) { SetFlag(FZenshokuDiv, Value); }
void TKanyo::SetMisaiDspDiv(bool Value) { SetFlag(FMisaiDspDiv, Value); }
void TKanyo::SetNenDspDiv(bool Value) { SetFlag(FNenDspDiv, Value); }
void TKanyo::SetSaveDiv(bool Value) { SetFlag(FSaveDiv, Value); }

const TssDate* TKanyo::SupM(Integer Index) const { return IsSlot(Index) ? &FSupM[Index] : nullptr; }

void TKanyo::SetSupM(Integer Index, const TssDate& Value) {
  if (IsSlot(Index)) SetDate(FSupM[Index], Value);
}

const TssDate* TKanyo::SupDate(Integer Index) const {
  return IsSlot(Index) ? &FSupDate[Index] : nullptr;
}

void TKanyo::SetSupDate(Integer Index, const TssDate& Value) {
  if (IsSlot(Index)) SetDate(FSupDate[Index], Value);
}

void TKanyo::SetSaGoukeiRendoDiv(TListCalcDiv Value) { SetEnum(FSaGoukeiRendoDiv, Value); }
void TKanyo::SetUchiwakeRendoDiv(TListCalcDiv Value) { SetEnum(FUchiwakeRendoDiv, Value); }
void TKanyo::SetHaitoRendodDiv(TListCalcDiv Value) { SetEnum(FHaitoRendodDiv, Value); }
void TKanyo::SetMinashiRendoDiv(TListCalcDiv Value) { SetEnum(FMinashiRendoDiv, Value); }
void TKanyo::SetSoukatsuRendoDiv(TListCalcDiv Value) { SetEnum(FSoukatsuRendoDiv, Value); }
void TKanyo::SetNoufuRendoDiv(TListCalcDiv Value) { SetEnum(FNoufuRendoDiv, Value); }
void TKanyo::SetKeiriDiv(TKeiriDiv Value) { SetEnum(FKeiriDiv, Value); }
void TKanyo::SetMachineDiv(TMachineDiv Value) { SetEnum(FMachineDiv, Value); }
void TKanyo::SetMediaDiv(TMediaDiv Value) { SetEnum(FMediaDiv, Value); }
void TKanyo::SetNenInpDiv(TNenInpDiv Value) { SetEnum(FNenInpDiv, Value); }
void TKanyo::SetPayInpDiv(TPayInpDiv Value) { SetEnum(FPayInpDiv, Value); }
void TKanyo::SetShahoInpDiv(TShahoInpDiv Value) { SetEnum(FShahoInpDiv, Value); }
void TKanyo::SetNoufuZeimushoNo(const String& Value) { SetText(FNoufuZeimushoNo, Value, 8); }
void TKanyo::SetY41DataVer(const String& Value) { SetText(FY41DataVer, Value, 7); }
void TKanyo::SetNextBoDiv(TPrDirection Value) { SetEnum(FNextBoDiv, Value); }
void TKanyo::SetNextTaDiv(TPrDirection Value) { SetEnum(FNextTaDiv, Value); }
void TKanyo::SetReGoukeiRendoDiv(TListCalcDiv Value) { SetEnum(FReGoukeiRendoDiv, Value); }
void TKanyo::SetHoshuRendoDiv(TListCalcDiv Value) { SetEnum(FHoshuRendoDiv, Value); }
void TKanyo::SetFudoSiyoRendoDiv(TListCalcDiv Value) { SetEnum(FFudoSiyoRendoDiv, Value); }
void TKanyo::SetFudoYuzuRendoDiv(TListCalcDiv Value) { SetEnum(FFudoYuzuRendoDiv, Value); }
void TKanyo::SetFudoAsenRendoDiv(TListCalcDiv Value) { SetEnum(FFudoAsenRendoDiv, Value); }
void TKanyo::SetSeiriNo1(const String& Value) { SetText(FSeiriNo1, Value, 10); }
void TKanyo::SetSeiriNo2(const String& Value) { SetText(FSeiriNo2, Value, 13); }

const TQvNum* TKanyo::JyuKyuCnt(Integer Index) const {
  return IsCntIndex(Index) ? &FJyuKyuCnt[Index] : nullptr;
}

void TKanyo::SetJyuKyuCnt(Integer Index, const TQvNum& Value) {
  if (IsCntIndex(Index)) SetNum(FJyuKyuCnt[Index], Value);
}

const TQvNum* TKanyo::TownCnt(Integer Index) const {
  return IsCntIndex(Index) ? &FTownCnt[Index] : nullptr;
}

void TKanyo::SetTownCnt(Integer Index, const TQvNum& Value) {
  if (IsCntIndex(Index)) SetNum(FTownCnt[Index], Value);
}

void TKanyo::SetBioDiv(TBioDiv Value) { SetEnum(FBioDiv, Value); }
void TKanyo::SetBastDiv(TBastDiv Value) { SetEnum(FBastDiv, Value); }

void TKanyo::SetJuminzeiDiv(TJuminzeiDiv Value) {
  if (FJuminzeiDiv == Value) return;
  FIsAlt = true;
  FJuminzeiDiv = Value;
  if (FSoukatsuRendoDiv == lcDone) SetSoukatsuRendoDiv(lcNeedCalc);
}

void TKanyo::SetSaMaxId(const TQvNum& Value) { SetNum(FSaMaxId, Value); }
void TKanyo::SetNozeisha_ID(const String& Value) { SetEText(FNozeisha_ID, Value, 16); }
void TKanyo::SetTeisyutsu_Day_Gengo(const TQvNum& Value) { SetNum(FTeisyutsu_Day_Gengo, Value); }
void TKanyo::SetTeisyutsu_Day_YY(const TQvNum& Value) { SetNum(FTeisyutsu_Day_YY, Value); }
void TKanyo::SetTeisyutsu_Day_MM(const TQvNum& Value) { SetNum(FTeisyutsu_Day_MM, Value); }
void TKanyo::SetTeisyutsu_Day_DD(const TQvNum& Value) { SetNum(FTeisyutsu_Day_DD, Value); }
void TKanyo::SetDaihyo_Zip(const String& Value) { SetText(FDaihyo_Zip, Value, 8); }
void TKanyo::SetDaihyo_Address1(const String& Value) { SetEText(FDaihyo_Address1, Value, 40); }
void TKanyo::SetDaihyo_Address2(const String& Value) { SetEText(FDaihyo_Address2, Value, 40); }
void TKanyo::SetKanpu_NextYearDiv(bool Value) { SetFlag(FKanpu_NextYearDiv, Value); }
void TKanyo::SetDairi_YouDiv(TDairi_YouDiv Value) { SetEnum(FDairi_YouDiv, Value); }

void TKanyo::SetKyuho_AllTeishutuDiv(bool Value) {
  if (Value != Kyuho_AllTeishutuDiv() && FSoukatsuRendoDiv == lcDone) {
    FSoukatsuRendoDiv = lcNeedCalc;
  }
  SetFlag(FKyuho_AllTeishutuDiv, Value);
}

void TKanyo::SetHjnSoshikiDiv(THjnSoshikiDiv Value) {
  if (FHjnSoshikiDiv == Value) return;
  FIsAlt = true;
  SeteTaxShinkokuDiv(etsNeedCalc);
  FHjnSoshikiDiv = Value;
  ApplyHjnSoshikiDiv(Value);
}

// Fits the numbers and the payer display to the kind of organisation: a sole proprietor
// has no corporate number and shows the representative; others have no personal number.
void TKanyo::ApplyHjnSoshikiDiv(THjnSoshikiDiv Value) {
  if (Value == hsdKojin) {
    FHojinNo.clear();
    FPayer_DispDiv = cpdDaihyoName;
    ClearPayerTexts();
    return;
  }
  FKojinNo_GUID.clear();
  FKojinNo_Reason.clear();
  if (Value == hsdInit) {
    if (FPayer_DispDiv == cpdDaihyoName || FPayer_DispDiv == cpdShogoDaihyoName) {
      FPayer_DispDiv = cpdInit;
    }
    return;
  }
  if (FPayer_DispDiv < cpdShogo) FPayer_DispDiv = cpdShogo;
}

void TKanyo::ClearPayerTexts() {
  for (String* text : {&FPayer_Address1, &FPayer_Address2, &FPayer_Name, &FPayer_Tel1,
                       &FPayer_Tel2, &FPayer_Tel3, &FPayer_HojinNo}) {
    text->clear();
  }
}

void TKanyo::SetClientShinkokuDiv(bool Value) { SetFlag(FClientShinkokuDiv, Value); }
void TKanyo::SetUser_ID(const String& Value) { SetText(FUser_ID, Value, 11); }
void TKanyo::SetReGensen_Mediadiv(TMediaDiv Value) { SetEnum(FReGensen_Mediadiv, Value); }
void TKanyo::SetHoshu_Mediadiv(TMediaDiv Value) { SetEnum(FHoshu_Mediadiv, Value); }
void TKanyo::SetFudoSiyo_Mediadiv(TMediaDiv Value) { SetEnum(FFudoSiyo_Mediadiv, Value); }
void TKanyo::SetFudoYuzu_Mediadiv(TMediaDiv Value) { SetEnum(FFudoYuzu_Mediadiv, Value); }
void TKanyo::SetFudoAsen_Mediadiv(TMediaDiv Value) { SetEnum(FFudoAsen_Mediadiv, Value); }
void TKanyo::SetNextYearSofuDiv(TNextYearSofuDiv Value) { SetEEnum(FNextYearSofuDiv, Value); }
void TKanyo::SetOutouKana(const String& Value) { SetEText(FOutouKana, Value, 20); }
void TKanyo::SetAllMediaDiv(TMediaDiv Value) { SetEnum(FAllMediaDiv, Value); }
void TKanyo::SetAllMediaInputDiv(bool Value) { SetFlag(FAllMediaInputDiv, Value); }
void TKanyo::SetReGenMaxId(const TQvNum& Value) { SetNum(FReGenMaxId, Value); }
void TKanyo::SetHoshuMaxId(const TQvNum& Value) { SetNum(FHoshuMaxId, Value); }
void TKanyo::SetSiyoMaxId(const TQvNum& Value) { SetNum(FSiyoMaxId, Value); }
void TKanyo::SetYuzuMaxId(const TQvNum& Value) { SetNum(FYuzuMaxId, Value); }
void TKanyo::SetAsenMaxId(const TQvNum& Value) { SetNum(FAsenMaxId, Value); }
void TKanyo::SetIsChangeSaGensen(TListCalcDiv Value) { SetEnum(FIsChangeSaGensen, Value); }
void TKanyo::SetIsChangeReGensen(TListCalcDiv Value) { SetEnum(FIsChangeReGensen, Value); }
void TKanyo::SetIsChangeHoshu(TListCalcDiv Value) { SetEnum(FIsChangeHoshu, Value); }
void TKanyo::SetIsChangeFudoSiyo(TListCalcDiv Value) { SetEnum(FIsChangeFudoSiyo, Value); }
void TKanyo::SetIsChangeFudoYuzu(TListCalcDiv Value) { SetEnum(FIsChangeFudoYuzu, Value); }
void TKanyo::SetIsChangeFudoAsen(TListCalcDiv Value) { SetEnum(FIsChangeFudoAsen, Value); }
void TKanyo::SetJyutakuMaxId(const TQvNum& Value) { SetNum(FJyutakuMaxId, Value); }
void TKanyo::SetFuyoMaxId(const TQvNum& Value) { SetNum(FFuyoMaxId, Value); }
void TKanyo::SeteTaxShinkokuDiv(TeTaxShinkokuDiv Value) { SetEnum(FeTaxShinkokuDiv, Value); }
void TKanyo::SetIsChangeSaSum(TListCalcDiv Value) { SetEnum(FIsChangeSaSum, Value); }
void TKanyo::SetIsChangeReSum(TListCalcDiv Value) { SetEnum(FIsChangeReSum, Value); }
void TKanyo::SetIsChangeHoshuSum(TListCalcDiv Value) { SetEnum(FIsChangeHoshuSum, Value); }
void TKanyo::SetIsChangeSiyoSum(TListCalcDiv Value) { SetEnum(FIsChangeSiyoSum, Value); }
void TKanyo::SetIsChangeYuzuSum(TListCalcDiv Value) { SetEnum(FIsChangeYuzuSum, Value); }
void TKanyo::SetIsChangeAsenSum(TListCalcDiv Value) { SetEnum(FIsChangeAsenSum, Value); }
void TKanyo::SetIsAllMediaETax(bool Value) { SetFlag(FIsAllMediaETax, Value); }
void TKanyo::SetSiyoBkenMaxId(const TQvNum& Value) { SetNum(FSiyoBkenMaxId, Value); }
void TKanyo::SetHojinNo(const String& Value) { SetEText(FHojinNo, Value, 13); }
void TKanyo::SetKojinNo_GUID(const String& Value) { SetEText(FKojinNo_GUID, Value, 32); }
void TKanyo::SetKojinNo_Reason(const String& Value) { SetText(FKojinNo_Reason, Value, 40); }

void TKanyo::SetPayer_DispDiv(TChoshoPayerDispDiv Value) {
  if (FPayer_DispDiv == Value) return;
  FIsAlt = true;
  FPayer_DispDiv = Value;
  if (Value != cpdDirect) ClearPayerTexts();
}

void TKanyo::SetPayer_Address1(const String& Value) { SetText(FPayer_Address1, Value, 40); }
void TKanyo::SetPayer_Address2(const String& Value) { SetText(FPayer_Address2, Value, 40); }
void TKanyo::SetPayer_Name(const String& Value) { SetText(FPayer_Name, Value, 64); }
void TKanyo::SetPayer_Tel1(const String& Value) { SetText(FPayer_Tel1, Value, 6); }
void TKanyo::SetPayer_Tel2(const String& Value) { SetText(FPayer_Tel2, Value, 4); }
void TKanyo::SetPayer_Tel3(const String& Value) { SetText(FPayer_Tel3, Value, 4); }
void TKanyo::SetPayer_HojinNo(const String& Value) { SetText(FPayer_HojinNo, Value, 13); }
void TKanyo::SetHonten_IkkatuDiv(THonten_IkkatuDiv Value) { SetEEnum(FHonten_IkkatuDiv, Value); }
void TKanyo::SetTokuchoTuuchi_GetWay(TTokuchoTuuchi_GetWay Value) {
  SetEnum(FTokuchoTuuchi_GetWay, Value);
}
void TKanyo::SetTokuchoTuuchi_MailAddr(const String& Value) {
  SetText(FTokuchoTuuchi_MailAddr, Value, 128);
}

// --- Year roll-over ----------------------------------------------------------------------

void TKanyo::ExecNextYear(bool ClrPayData) {
  FLastDate.SetNowDate();
  FMakeYear.SetAsInteger(NextYearOf(FMakeYear));
  FIraiDiv = idInit;
  FNohinDiv = ndInit;
  FHokokuDiv = pdhInit;
  FBoDiv = pdInit;
  FNextBoDiv = pdInit;
  FRankDiv = raInit;
  FNextTaDiv = pdInit;
  FDairi_YouDiv = dydInit;
  FZenshokuDiv = blTrue;
  FSaveDiv = blFalse;
  FKanpu_NextYearDiv = blFalse;
  MoveSlotsToNextYear(ClrPayData);
  ResetMarksForNextYear();
  MigrateMediaKinds();
  for (TListCalcDiv* mark :
       {&FIsChangeSaGensen, &FIsChangeReGensen, &FIsChangeHoshu, &FIsChangeFudoSiyo,
        &FIsChangeFudoYuzu, &FIsChangeFudoAsen, &FIsChangeSaSum, &FIsChangeReSum,
        &FIsChangeHoshuSum, &FIsChangeSiyoSum, &FIsChangeYuzuSum, &FIsChangeAsenSum}) {
    *mark = lcInit;
  }
  FeTaxShinkokuDiv = etsInit;
  FIsAlt = true;
}

void TKanyo::MoveSlotsToNextYear(bool ClrPayData) {
  for (Integer slot = 0; slot < KanyoSupSlotCount; ++slot) {
    const TssDate& month = FSupM[slot];
    const TssDate& date = FSupDate[slot];
    if (ClrPayData || month.IsEmpty()) {
      if (ClrPayData) SetSupM(slot, EmptyDate());
      SetSupDate(slot, EmptyDate());
      continue;
    }
    if (!month.IsGoodYMD()) {
      SetSupM(slot, EmptyDate());
      SetSupDate(slot, EmptyDate());
      continue;
    }
    SetSupM(slot, *NextYearDate(month));
    if (date.IsEmpty()) continue;
    SetSupDate(slot, date.IsGoodYMD() ? *NextYearDate(date) : EmptyDate());
  }
}

void TKanyo::ResetMarksForNextYear() {
  for (TListCalcDiv* mark :
       {&FSaGoukeiRendoDiv, &FUchiwakeRendoDiv, &FHaitoRendodDiv, &FMinashiRendoDiv,
        &FSoukatsuRendoDiv, &FNoufuRendoDiv, &FReGoukeiRendoDiv, &FHoshuRendoDiv,
        &FFudoSiyoRendoDiv, &FFudoYuzuRendoDiv, &FFudoAsenRendoDiv}) {
    *mark = lcInit;
  }
  for (TQvNum* number : {&FJyuKyuCnt[0], &FJyuKyuCnt[1], &FJyuKyuCnt[2], &FTownCnt[0],
                         &FTownCnt[1], &FTownCnt[2], &FTeisyutsu_Day_Gengo,
                         &FTeisyutsu_Day_YY, &FTeisyutsu_Day_MM, &FTeisyutsu_Day_DD}) {
    number->Clear();
  }
}

// The media kinds as the new year's reports know them.
void TKanyo::MigrateMediaKinds() {
  switch (FMakeYear.AsInteger()) {
    case 2004:
      if (FMediaDiv == medEtax) FMediaDiv = medMO;
      return;
    case 2005:
      if (FMediaDiv == medEtax) {
        FMediaDiv = medFD;
      } else if (FMediaDiv == medFD) {
        FMediaDiv = medEtax;
      } else if (FMediaDiv == medMO) {
        FMediaDiv = medOther;
      }
      return;
    case 2011:
      if (FMediaDiv == medShomen) FMediaDiv = medOther;
      return;
    case 2013:
      break;
    default:
      return;
  }
  const std::initializer_list<TMediaDiv*> kinds = {
      &FMediaDiv, &FReGensen_Mediadiv, &FHoshu_Mediadiv, &FFudoSiyo_Mediadiv,
      &FFudoYuzu_Mediadiv, &FFudoAsen_Mediadiv};
  bool etax = false;
  bool other = false;
  for (const TMediaDiv* kind : kinds) {
    if (*kind == medEtax) etax = true;
    if (*kind != medEtax && *kind != medInit) other = true;
  }
  if (!etax || other) return;
  FIsAllMediaETax = blTrue;
  for (TMediaDiv* kind : kinds) *kind = medEtax;
}

void TKanyo::AddMakeYear() {
  FIsAlt = true;
  FLastDate.SetNowDate();
  FMakeYear.SetAsInteger(NextYearOf(FMakeYear));
  for (Integer slot = 0; slot < KanyoSupSlotCount; ++slot) {
    const TssDate& month = FSupM[slot];
    if (month.IsEmpty()) {
      SetSupDate(slot, EmptyDate());
    } else if (month.IsGoodYMD()) {
      SetSupM(slot, *NextYearDate(month));
    } else {
      SetSupM(slot, EmptyDate());
      SetSupDate(slot, EmptyDate());
    }
  }
}

// ---------------------------------------------------------------------------------------
// The client controller

namespace {

constexpr char16_t KanyoTable[] = u"KANYO";

// Cancels a pending change of the query unless it was posted, so that no half-written row
// is posted by the next move of the cursor.
class TPendingChange {
 public:
  explicit TPendingChange(TFDQuery& Query) : FQuery(Query) {}
  ~TPendingChange() {
    if (FQuery.State() == TDataSetState::dsEdit || FQuery.State() == TDataSetState::dsInsert) {
      FQuery.Cancel();
    }
  }
  TPendingChange(const TPendingChange&) = delete;
  TPendingChange& operator=(const TPendingChange&) = delete;

 private:
  TFDQuery& FQuery;
};

// Reads the columns of one group; a column that the table lacks (an older database) gives
// the whole group the values of a new record. Any other error travels on.
void ReadGroup(TFDQuery& Query, TKanyo& Kanyo, Integer Group) {
  const std::vector<TKanyoColumn>& columns = KanyoColumns();
  try {
    for (const TKanyoColumn& column : columns) {
      if (column.Group == Group) column.Read(Kanyo, Query.FieldByName(column.Name), NewKanyo());
    }
  } catch (const EFieldNotFound&) {
    for (const TKanyoColumn& column : columns) {
      if (column.Group == Group) column.Copy(Kanyo, NewKanyo());
    }
  }
}

// Writes every column; the newer columns stop at the first that the table lacks.
void WriteColumns(TFDQuery& Query, const TKanyo& Kanyo) {
  const std::vector<TKanyoColumn>& columns = KanyoColumns();
  auto column = columns.begin();
  for (; column != columns.end() && column->Group == 1; ++column) {
    column->Write(Kanyo, Query.FieldByName(column->Name));
  }
  try {
    for (; column != columns.end(); ++column) column->Write(Kanyo, Query.FieldByName(column->Name));
  } catch (const EFieldNotFound&) {
    // An older database: the row keeps what it has.
  }
}

constexpr Integer LastGroup = 18;

}  // namespace

TY40TableCounter& KanyoChangeCounter() {
  static TY40TableCounter counter;
  return counter;
}

TKanyoDBCtrl::TKanyoDBCtrl()
    : FFBConnect(std::make_unique<ZOZConnectDataModule>()), FqryKanyo(FFBConnect->ADEdit()) {}

TKanyoDBCtrl::~TKanyoDBCtrl() { CloseKanyoQuery(); }

void TKanyoDBCtrl::SetPath(const String& Value) {
  if (Value == FPath) return;
  CloseKanyoQuery();
  FPath = Value;
}

String TKanyoDBCtrl::DatabaseFile() const {
  return FIsTmp ? FPath + u"\\Y40DATA.KFB" : FPath + u"\\Trn\\Y40DATA.KFB";
}

void TKanyoDBCtrl::OpenKanyoQuery() {
  if (FPath.empty()) return;
  if (KanyoChangeCounter().Value() != FNeedRefresh) {
    CloseKanyoQuery();
    FNeedRefresh = KanyoChangeCounter().Value();
  }
  if (FqryKanyo.Active()) return;
  FFBConnect->SetDatabaseFullPath(DatabaseFile());
  FqryKanyo.SQL().SetText(SqlSelectByDbKey(KanyoTable));
  FqryKanyo.Prepare();
  FqryKanyo.Open();
}

void TKanyoDBCtrl::CloseKanyoQuery() {
  if (!FqryKanyo.Active()) return;
  FqryKanyo.Close();
  FqryKanyo.Unprepare();
}

TKanyo* TKanyoDBCtrl::Kanyo() {
  OpenKanyoQuery();
  if (!FqryKanyo.Active() || FqryKanyo.IsEmpty()) {
    FKanyo.reset();
    return nullptr;
  }
  if (!FKanyo) FKanyo = ReadKanyoFields();
  return FKanyo.get();
}

bool TKanyoDBCtrl::IsExist(Integer KCD) {
  OpenKanyoQuery();
  if (!FqryKanyo.Active()) return false;
  return FqryKanyo.Locate(u"CD", TFieldValue(Int64{KCD}), {TLocateOption::loCaseInsensitive});
}

TKanyo* TKanyoDBCtrl::Find(Integer KCD) {
  if (!IsExist(KCD)) return nullptr;
  FKanyo.reset();
  FKanyo = ReadKanyoFields();
  return FKanyo.get();
}

bool TKanyoDBCtrl::LocateCd(TKanyo& Kanyo) {
  const TQvNum& cd = Kanyo.Cd();
  return !cd.IsNull() && IsExist(cd.AsInteger());
}

std::unique_ptr<TKanyo> TKanyoDBCtrl::ReadKanyoFields() {
  OpenKanyoQuery();
  auto kanyo = std::make_unique<TKanyo>();
  for (const TKanyoColumn& column : KanyoColumns()) {
    if (column.Group == 1) column.Read(*kanyo, FqryKanyo.FieldByName(column.Name), NewKanyo());
  }
  for (Integer group = 2; group <= LastGroup; ++group) ReadGroup(FqryKanyo, *kanyo, group);
  kanyo->FIsAlt = false;
  kanyo->FWriteMode = wmUpdate;
  kanyo->FDBPath = FPath + u"\\Trn";
  kanyo->FOrgNenInpDiv = kanyo->FNenInpDiv;
  kanyo->FOrgPayInpDiv = kanyo->FPayInpDiv;
  kanyo->FOrgShahoInpDiv = kanyo->FShahoInpDiv;
  return kanyo;
}

void TKanyoDBCtrl::WriteKanyoFields(TKanyo& Kanyo, bool Update) {
  OpenKanyoQuery();
  if (Update && !Kanyo.IsAlt()) return;
  // An update rewrites the row of the record's own client code, never another client's.
  if (Update && !LocateCd(Kanyo)) return;
  TPendingChange pending(FqryKanyo);
  if (Update) {
    FqryKanyo.Edit();
  } else {
    FqryKanyo.Append();
  }
  Kanyo.FDBPath = FIsTmp ? FPath : FPath + u"\\Trn";
  Kanyo.FOrgNenInpDiv = Kanyo.FNenInpDiv;
  Kanyo.FOrgPayInpDiv = Kanyo.FPayInpDiv;
  Kanyo.FOrgShahoInpDiv = Kanyo.FShahoInpDiv;
  if (Kanyo.GyouShumoku1().empty() && Kanyo.GyouShumoku2().empty() &&
      !Kanyo.GyouShumokuCD().IsNull()) {
    try {
      FillGyouShumokuNames(Kanyo);
    } catch (const EFDDBEngineException&) {
      // The names stay empty; the row is written all the same.
    }
  }
  WriteColumns(FqryKanyo, Kanyo);
  FqryKanyo.Post();
  KanyoChangeCounter().Increment();
}

void TKanyoDBCtrl::FillGyouShumokuNames(TKanyo& Kanyo) {
  if (Kanyo.GyouShumokuCD().IsNull()) return;
  TssDll library(nullptr);
  library.SetDllName(CommonFolder()->SharedFolder() + u"\\ZELGCODE\\KOTAB.DLL");
  if (!library.Load()) return;
  auto* getName = reinterpret_cast<TGetNewNameFromNewCode*>(
      library.GetFuncAddress(String(u"GetNewNameFromNewCode")));
  if (getName == nullptr) return;
  const String name = getName(Format(u"%.4d", Kanyo.GyouShumokuCD().AsInteger()));
  Kanyo.SetGyouShumoku1(WidthCopy(name, 1, 20));
  Kanyo.SetGyouShumoku2(WidthCopy(name, 21, StrWidth(name)));
}

void TKanyoDBCtrl::CacheCopyOf(const TKanyo& Kanyo) {
  if (!FKanyo) FKanyo = std::make_unique<TKanyo>();
  FKanyo->Assign(&Kanyo);
}

void TKanyoDBCtrl::Write(TKanyo* Kanyo) {
  if (Kanyo == nullptr) return;
  if (Kanyo->Cd().IsNull()) throw ECdError(u"コードが設定されていません");
  if (Kanyo->WriteMode() == wmUpdate) {
    WriteKanyoFields(*Kanyo, true);
  } else {
    if (IsExist(Kanyo->Cd().AsInteger())) throw ECdError(u"コードが重複しています");
    WriteKanyoFields(*Kanyo, false);
  }
  CloseKanyoQuery();
  KanyoChangeCounter().Increment();
  Kanyo->FWriteMode = wmUpdate;
  Kanyo->FIsAlt = false;
  Kanyo->FNeedUpDateChosho = false;
  CacheCopyOf(*Kanyo);
}

void TKanyoDBCtrl::Delete(TKanyo* Kanyo) {
  OpenKanyoQuery();
  if (Kanyo == nullptr || !FqryKanyo.Active() || FqryKanyo.IsEmpty()) return;
  // The row of the record's own client code; a record whose code has no row deletes nothing.
  if (!LocateCd(*Kanyo)) return;
  FqryKanyo.Delete();
  CloseKanyoQuery();
  KanyoChangeCounter().Increment();
  FKanyo.reset();
}

// ---------------------------------------------------------------------------------------
// Database helpers on the client record

void ResetKanyoLinkedTotals(TKanyo* Kanyo) {
  if (Kanyo == nullptr) return;
  if (Kanyo->SaGoukeiRendoDiv() == lcDone) Kanyo->SetSaGoukeiRendoDiv(lcNeedCalc);
  if (Kanyo->UchiwakeRendoDiv() == lcDone) Kanyo->SetUchiwakeRendoDiv(lcNeedCalc);
  if (Kanyo->SoukatsuRendoDiv() == lcDone) Kanyo->SetSoukatsuRendoDiv(lcNeedCalc);
  if (Kanyo->NoufuRendoDiv() == lcDone) Kanyo->SetNoufuRendoDiv(lcNeedCalc);
}

void UpdatePayerColumns(ZOZConnectDataModule& Connection, TKanyo* Kanyo, const String& Table) {
  if (Kanyo == nullptr) return;
  std::unique_ptr<TFDQuery> query = Connection.CreateTmpQuery();
  query->SQL().SetText(u"update " + Table +
                       u" set PAYERADDRESS1 = :PAYERADDRESS1, PAYERADDRESS2 = :PAYERADDRESS2,"
                       u" PAYERNAME = :PAYERNAME, PAYERTEL1 = :PAYERTEL1,"
                       u" PAYERTEL2 = :PAYERTEL2, PAYERTEL3 = :PAYERTEL3");
  query->ParamByName(u"PAYERADDRESS1").SetAsString(Kanyo->Address1());
  query->ParamByName(u"PAYERADDRESS2").SetAsString(Kanyo->Address2());
  query->ParamByName(u"PAYERNAME").SetAsString(Kanyo->Kanji());
  query->ParamByName(u"PAYERTEL1").SetAsString(Kanyo->Tel1());
  query->ParamByName(u"PAYERTEL2").SetAsString(Kanyo->Tel2());
  query->ParamByName(u"PAYERTEL3").SetAsString(Kanyo->Tel3());
  query->ExecSQL();
}
