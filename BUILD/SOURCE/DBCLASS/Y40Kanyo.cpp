/*
 * Holds the client record TKanyo of table KANYO, one list that ties its fields to the table's
 * columns, and the controller TKanyoDBCtrl that reads, writes and deletes the row. The setters
 * pass through a few shared helpers that store a differing value and mark the record as altered;
 * some also mark the e-filing data, the printed reports or dependent totals for renewal. Reading
 * fills a record column group by column group, so that databases with fewer columns still open,
 * and remembers the input forms it found. Writing compares those forms with the present ones,
 * converts the client's data and posts the row in one transaction. A change counter shared by the
 * controllers makes each of them reopen its query after a write or delete elsewhere. The year
 * roll-over methods change the record in memory, and the caller has to write it afterwards.
 */
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "BUILD/SOURCE/DBCLASS/Y40InpDivChange.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensenDBCtrl.h"
#include "BUILD/SOURCE/DBCLASS/Y40SumTables.h"
#include "datamodel/Y40MyData.h"
#include "environment/Y40ProgramFolder.h"
#include "environment/Y40SuiteFolder.h"
#include "environment/aaCDMCtrl.h"
#include "environment/aaCDMScan.h"
#include "environment/aaZelSys.h"
#include "foundation/ssComFolder.h"
#include "foundation/ssDll.h"
#include "foundation/ssMBCSUty.h"
#include "foundation/ssStrUty.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Field.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Format.h"
#include "platform/win/FileUtils.h"

// ---- The columns of KANYO in table order. Group 1 is in every KANYO table; the later groups came
// with later versions of the database and may be missing in older ones.

namespace {

// How a text's setter marks the record beyond IsAlt: not at all, as a text of the e-filing
// data (eTaxShinkokuDiv := etsNeedCalc), or as a text the reports print (NeedUpDateChosho too).
enum TKanyoFamily : Byte { kfPlain, kfETax, kfReport };

using C = TY40Columns<TKanyo>;
using T = TKanyo;

}  // namespace

// This one list serves reading, copying and writing, and gives the text setters their byte limit
// and family. A stored field that is missing here is neither loaded, saved nor copied by Assign,
// and a text field without an entry makes SetText fail its assertion.
struct TKanyoColumns {
  static const TY40ColumnTable<TKanyo>& Table() {
    // Built at the first call and shared by the records from then on. FReadImage is passed as a
    // pointer to member, so the image itself lies in the single record and not in this shared
    // table.
    static const TY40ColumnTable<TKanyo> table(Build(), &TKanyo::FReadImage);
    return table;
  }

 private:
  // SUPM1, SUPDATE1, SUPM2, ... in slot order.
  template <int... Slot>
  static void AddSlots(std::vector<C::TColumn>& c, std::integer_sequence<int, Slot...>) {
    (c.insert(c.end(), {C::Date<&T::FSupM, Slot>(u"SUPM" + IntToStr(Slot + 1), 1),
                        C::Date<&T::FSupDate, Slot>(u"SUPDATE" + IntToStr(Slot + 1), 1)}),
     ...);
  }

  // A text entry gives name, byte limit, group and, where it is not plain, family: ADDRESS1 with
  // 40, 1, kfReport holds up to 40 bytes, is in group 1 and asks for new reports when it changes.
  // The groups rise from 1 to 18 down the list. WriteColumns depends on that order, because it
  // stops at the first newer column the table lacks; a new column therefore belongs at the end
  // under a new group.
  static std::vector<C::TColumn> Build() {
    std::vector<C::TColumn> c = {
        C::Int<&T::FCd>(u"CD", 1),
        C::Text<&T::FDataVer>(u"DATAVER", 7, 1),
        C::Date<&T::FLastDate>(u"LASTDATE", 1),
        C::Int<&T::FMakeYear>(u"MAKEYEAR", 1),
        C::Text<&T::FZip>(u"ZIP", 8, 1),
        C::Text<&T::FAddressKana>(u"ADDRESSKANA", 40, 1),
        C::Text<&T::FAddress1>(u"ADDRESS1", 40, 1, kfReport),
        C::Text<&T::FAddress2>(u"ADDRESS2", 40, 1, kfReport),
        C::Text<&T::FKana>(u"KANA", 64, 1, kfETax),
        C::Text<&T::FKanji>(u"KANJI", 64, 1, kfReport),
        C::Text<&T::FDaihyoKana>(u"DAIHYOKANA", 24, 1, kfETax),
        C::Text<&T::FDaihyoKanji>(u"DAIHYOKANJI", 24, 1, kfETax),
        C::Text<&T::FDaihyoYakushoku>(u"DAIHYOYAKUSHOKU", 20, 1),
        C::Text<&T::FZeimushoName>(u"ZEIMUSHONAME", 20, 1, kfETax),
        C::Text<&T::FZeimushoNo>(u"ZEIMUSHONO", 5, 1, kfETax),
        C::Text<&T::FSeiriNo>(u"SEIRINO", 16, 1, kfETax),
        C::Int<&T::FGyouShumokuCD>(u"GYOUSHUCD", 1),
        C::Text<&T::FGyouShumoku1>(u"GYOUSHUMOKU1", 30, 1, kfETax),
        C::Text<&T::FGyouShumoku2>(u"GYOUSHUMOKU2", 30, 1, kfETax),
        C::Text<&T::FTel1>(u"TEL1", 6, 1, kfReport),
        C::Text<&T::FTel2>(u"TEL2", 4, 1, kfReport),
        C::Text<&T::FTel3>(u"TEL3", 4, 1, kfReport),
        C::Text<&T::FKeiriSekinin>(u"KEIRISEKININ", 24, 1),
        C::Text<&T::FOutouKakari>(u"OUTOUKAKARI", 20, 1),
        C::Text<&T::FOutouSha>(u"OUTOUSHA", 20, 1, kfETax),
        C::Text<&T::FOutouTel1>(u"OUTOUTEL1", 6, 1),
        C::Text<&T::FOutouTel2>(u"OUTOUTEL2", 4, 1),
        C::Text<&T::FOutouTel3>(u"OUTOUTEL3", 4, 1),
        C::Text<&T::FNaisen>(u"NAISEN", 6, 1),
        C::Int<&T::FTantoCd>(u"TANTOCD", 1),
        C::Text<&T::FTantoName>(u"TANTONAME", 16, 1),
        C::Code<&T::FNoukiFLG, nkInit>(u"NOUKIFLG", 1),
        C::Int<&T::FTodouhuCD>(u"TODOUHUCD", 1),
        C::Code<&T::FRendoNow, rdAlone>(u"RENDONOWDIV", 1),
        C::Text<&T::FPayWay>(u"PAYWAY", 14, 1),
        C::Text<&T::FPayDay>(u"PAYDAY", 14, 1),
        C::Text<&T::FBankName>(u"BANKNAME", 20, 1),
        C::Text<&T::FBankBranch>(u"BANKBRANCH", 20, 1),
        C::Text<&T::FBankAddress1>(u"BANKADDRESS1", 40, 1),
        C::Text<&T::FBankAddress2>(u"BANKADDRESS2", 40, 1),
        C::Code<&T::FIraiDiv, idInit>(u"IRAIDIV", 1),
        C::Code<&T::FNohinDiv, ndInit>(u"NOHINDIV", 1),
        C::Code<&T::FHokokuDiv, pdhInit>(u"HOKOKUDIV", 1),
        C::Code<&T::FBoDiv, pdInit>(u"BODIV", 1),
        C::Code<&T::FRankDiv, raInit>(u"RANKDIV", 1),
        C::Flag<&T::FZenshokuDiv, blTrue>(u"ZENSHOKUDIV", 1),
        C::Flag<&T::FMisaiDspDiv, blFalse>(u"MISAIDSPDIV", 1),
        C::Flag<&T::FNenDspDiv, blFalse>(u"NENDSPDIV", 1),
        C::Flag<&T::FSaveDiv, blFalse>(u"SAVEDIV", 1),
    };
    // The slot number is a template argument, so the pairs are expanded from an integer sequence
    // and not in a run-time loop. Slot 0 gives SUPM1 and SUPDATE1. The call stands between two
    // inserts because the slot columns lie between SAVEDIV and SAGOUKEIRENDODIV in the table.
    AddSlots(c, std::make_integer_sequence<int, KanyoSupSlotCount>());
    c.insert(c.end(), {
        C::Code<&T::FSaGoukeiRendoDiv, lcInit>(u"SAGOUKEIRENDODIV", 1),
        C::Code<&T::FUchiwakeRendoDiv, lcInit>(u"UCHIWAKERENDODIV", 1),
        C::Code<&T::FHaitoRendodDiv, lcInit>(u"HAITORENDODIV", 1),
        C::Code<&T::FMinashiRendoDiv, lcInit>(u"MINASHIRENDODIV", 1),
        C::Code<&T::FSoukatsuRendoDiv, lcInit>(u"SOUKATSURENDODIV", 1),
        C::Code<&T::FNoufuRendoDiv, lcInit>(u"NOUFURENDODIV", 1),
        C::Code<&T::FKeiriDiv, kedInit>(u"KEIRISHORIDIV", 1),
        C::Code<&T::FMachineDiv, mdInit>(u"DENSANKIDIV", 1),
        C::Code<&T::FMediaDiv, medInit>(u"MEDIADIV", 1),
        C::Code<&T::FNenInpDiv, nidBo>(u"NENINPDIV", 1),
        C::Code<&T::FPayInpDiv, pdTotal>(u"PAYINPDIV", 1),
        C::Code<&T::FShahoInpDiv, shdTotal>(u"SHAHOINPDIV", 1),
        C::Text<&T::FNoufuZeimushoNo>(u"NOUFUZEIMUSHONO", 8, 2),
        C::Text<&T::FY41DataVer>(u"Y41DATAVER", 7, 2),
        C::Code<&T::FNextBoDiv, pdInit>(u"NEXTBODIV", 3),
        C::Code<&T::FNextTaDiv, pdInit>(u"NEXTTADIV", 3),
        C::Code<&T::FReGoukeiRendoDiv, lcInit>(u"REGOUKEIRENDODIV", 3),
        C::Code<&T::FHoshuRendoDiv, lcInit>(u"HOSHURENDODIV", 3),
        C::Code<&T::FFudoSiyoRendoDiv, lcInit>(u"FUDOSIYORENDODIV", 3),
        C::Code<&T::FFudoYuzuRendoDiv, lcInit>(u"FUDOYUZURENDODIV", 3),
        C::Code<&T::FFudoAsenRendoDiv, lcInit>(u"FUDOASENRENDODIV", 3),
        C::Text<&T::FSeiriNo1>(u"SEIRINO1", 10, 4),
        C::Text<&T::FSeiriNo2>(u"SEIRINO2", 13, 4),
    });
    // Three columns share one array field here, and the index selects the element: JYUKYUCNT is
    // element 0, JYUKYUCNT_CALC element 1 and JYUKYUCNT_REV element 2. The TOWNCNT columns follow
    // the same pattern, so the order of the elements is tied to the column names.
    c.insert(c.end(), {
        C::Int<&T::FJyuKyuCnt, 0>(u"JYUKYUCNT", 5),
        C::Int<&T::FJyuKyuCnt, 1>(u"JYUKYUCNT_CALC", 5),
        C::Int<&T::FJyuKyuCnt, 2>(u"JYUKYUCNT_REV", 5),
        C::Int<&T::FTownCnt, 0>(u"TOWNCNT", 5),
        C::Int<&T::FTownCnt, 1>(u"TOWNCNT_CALC", 5),
        C::Int<&T::FTownCnt, 2>(u"TOWNCNT_REV", 5),
    });
    c.insert(c.end(), {
        C::Code<&T::FBioDiv, bdNotPrn>(u"BIODIV", 5),
        C::Code<&T::FBastDiv, bsdOk>(u"BASTDIV", 5),
        C::Code<&T::FJuminzeiDiv, jdSp>(u"JUMINZEIDIV", 5),
        C::Int<&T::FSaMaxId>(u"SAMAXID", 6),
        C::Text<&T::FNozeisha_ID>(u"NOZEISHA_ID", 16, 7, kfETax),
        C::Int<&T::FTeisyutsu_Day_Gengo>(u"TEISYUTSU_DAY_GENGO", 7),
        C::Int<&T::FTeisyutsu_Day_YY>(u"TEISYUTSU_DAY_YY", 7),
        C::Int<&T::FTeisyutsu_Day_MM>(u"TEISYUTSU_DAY_MM", 7),
        C::Int<&T::FTeisyutsu_Day_DD>(u"TEISYUTSU_DAY_DD", 7),
        C::Text<&T::FDaihyo_Zip>(u"DAIHYO_ZIP", 8, 8),
        C::Text<&T::FDaihyo_Address1>(u"DAIHYO_ADDRESS1", 40, 8, kfETax),
        C::Text<&T::FDaihyo_Address2>(u"DAIHYO_ADDRESS2", 40, 8, kfETax),
        C::Flag<&T::FKanpu_NextYearDiv, blFalse>(u"KANPU_NEXTYEARDIV", 8),
        C::Code<&T::FDairi_YouDiv, dydInit>(u"DAIRI_YOUDIV", 9),
        C::Flag<&T::FKyuho_AllTeishutuDiv, blTrue>(u"KYUHO_ALLTEISHUTUDIV", 10),
        C::Code<&T::FHjnSoshikiDiv, hsdInit>(u"HJNSOSHIKIDIV", 11),
        C::Flag<&T::FClientShinkokuDiv, blTrue>(u"CLIENTSHINKOKUDIV", 11),
        C::Text<&T::FUser_ID>(u"USER_ID", 11, 12),
        C::Code<&T::FReGensen_Mediadiv, medInit>(u"REGENSENMEDIADIV", 13),
        C::Code<&T::FHoshu_Mediadiv, medInit>(u"HOSHUMEDIADIV", 13),
        C::Code<&T::FFudoSiyo_Mediadiv, medInit>(u"FUDOSIYOMEDIADIV", 13),
        C::Code<&T::FFudoYuzu_Mediadiv, medInit>(u"FUDOYUZUMEDIADIV", 13),
        C::Code<&T::FFudoAsen_Mediadiv, medInit>(u"FUDOASENMEDIADIV", 13),
        C::Code<&T::FNextYearSofuDiv, nsdInit>(u"NEXTYEARSOFUDIV", 13),
        C::Text<&T::FOutouKana>(u"OUTOUKANA", 20, 13, kfETax),
        C::Code<&T::FAllMediaDiv, medInit>(u"ALLMEDIADIV", 13),
        C::Flag<&T::FAllMediaInputDiv, blFalse>(u"ALLMEDIAINPUTDIV", 13),
        C::Int<&T::FReGenMaxId>(u"MAXID_REGEN", 14),
        C::Int<&T::FHoshuMaxId>(u"MAXID_HOSHU", 14),
        C::Int<&T::FSiyoMaxId>(u"MAXID_SIYO", 14),
        C::Int<&T::FYuzuMaxId>(u"MAXID_YUZU", 14),
        C::Int<&T::FAsenMaxId>(u"MAXID_ASEN", 14),
        C::Code<&T::FIsChangeSaGensen, lcInit>(u"IS_CHANGE_SAGENSEN", 15),
        C::Code<&T::FIsChangeReGensen, lcInit>(u"IS_CHANGE_REGENSEN", 15),
        C::Code<&T::FIsChangeHoshu, lcInit>(u"IS_CHANGE_HOSHU", 15),
        C::Code<&T::FIsChangeFudoSiyo, lcInit>(u"IS_CHANGE_FODOSIYO", 15),
        C::Code<&T::FIsChangeFudoYuzu, lcInit>(u"IS_CHANGE_FODOYUZU", 15),
        C::Code<&T::FIsChangeFudoAsen, lcInit>(u"IS_CHANGE_FODOASEN", 15),
        C::Int<&T::FJyutakuMaxId>(u"MAXID_JYUTAKU", 15),
        C::Int<&T::FFuyoMaxId>(u"MAXID_FUYO", 15),
        C::Code<&T::FeTaxShinkokuDiv, etsInit>(u"ETAXSHINKOKUDIV", 15),
        C::Code<&T::FIsChangeSaSum, lcInit>(u"IS_CHANGE_SASUM", 15),
        C::Code<&T::FIsChangeReSum, lcInit>(u"IS_CHANGE_RESUM", 15),
        C::Code<&T::FIsChangeHoshuSum, lcInit>(u"IS_CHANGE_HOSHUSUM", 15),
        C::Code<&T::FIsChangeSiyoSum, lcInit>(u"IS_CHANGE_SIYOSUM", 15),
        C::Code<&T::FIsChangeYuzuSum, lcInit>(u"IS_CHANGE_YUZUSUM", 15),
        C::Code<&T::FIsChangeAsenSum, lcInit>(u"IS_CHANGE_ASSENSUM", 15),
        C::Flag<&T::FIsAllMediaETax, blFalse>(u"IS_ALLMEDIA_ETAX", 16),
        C::Int<&T::FSiyoBkenMaxId>(u"MAXID_SIYOBKEN", 17),
        C::Text<&T::FHojinNo>(u"HOJINNO", 13, 18, kfETax),
        C::Text<&T::FKojinNo_GUID>(u"KOJINNO_GUID", 32, 18, kfETax),
        C::Text<&T::FKojinNo_Reason>(u"KOJINNO_REASON", 40, 18),
        C::Code<&T::FPayer_DispDiv, cpdInit>(u"PAYER_DISPDIV", 18),
        C::Text<&T::FPayer_Address1>(u"PAYER_ADDRESS1", 40, 18),
        C::Text<&T::FPayer_Address2>(u"PAYER_ADDRESS2", 40, 18),
        C::Text<&T::FPayer_Name>(u"PAYER_NAME", 64, 18),
        C::Text<&T::FPayer_Tel1>(u"PAYER_TEL1", 6, 18),
        C::Text<&T::FPayer_Tel2>(u"PAYER_TEL2", 4, 18),
        C::Text<&T::FPayer_Tel3>(u"PAYER_TEL3", 4, 18),
        C::Text<&T::FPayer_HojinNo>(u"PAYER_HOJINNO", 13, 18),
        C::Code<&T::FHonten_IkkatuDiv, hidInit>(u"HONTEN_IKKATUDIV", 18),
        C::Code<&T::FTokuchoTuuchi_GetWay, ttgShomem>(u"TOKUCHOTUUCHI_GETWAY", 18),
        C::Text<&T::FTokuchoTuuchi_MailAddr>(u"TOKUCHOTUUCHI_MAILADDR", 128, 18),
    });
    return c;
  }
};

const TY40ColumnTable<TKanyo>& KanyoColumns() { return TKanyoColumns::Table(); }

namespace {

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

// The indexed getters answer nullptr and the indexed setters do nothing when this check or
// IsCntIndex fails, so a caller has to test the pointer before using it.
bool IsSlot(Integer Index) { return Index >= 0 && Index < KanyoSupSlotCount; }
bool IsCntIndex(Integer Index) { return Index >= 0 && Index < KanyoCntCount; }

// A copy of Date moved one year on.
std::unique_ptr<TssDate> NextYearDate(const TssDate& Date) {
  // Works on a copy because the setters compare the new value with the stored one. Moving the
  // field itself first would make both equal, and the change would go unmarked.
  auto moved = TssDate::CreateFromDate(Date);
  moved->AddY(1, false);
  return moved;
}

const TssDate& EmptyDate() {
  static const TssDate date;
  return date;
}

}  // namespace

// ---- TKanyo

TKanyo::TKanyo() : FProcModeItems(std::make_unique<TProcModeItems>()) { SetRanges(); }

TKanyo::~TKanyo() = default;

// The upper limits agree with the zero-padded widths used for keys elsewhere in this code: a
// client code up to 999 fits "%.3d" in the folder and process-mode keys, and a business code up to
// 9999 fits "%.4d" in the name lookup. Widening a range means widening those formats too.
void TKanyo::SetRanges() {
  FCd.SetMin(Currency::FromInteger(0));
  FCd.SetMax(Currency::FromInteger(999));
  FGyouShumokuCD.SetMin(Currency::FromInteger(0));
  FGyouShumokuCD.SetMax(Currency::FromInteger(9999));
  FTodouhuCD.SetMin(Currency::FromInteger(0));
  FTodouhuCD.SetMax(Currency::FromInteger(99));
}

// The stored columns are copied through the column table; the fields outside it are listed by
// hand, so a new field without a column has to be added here. The records held in FZenKanyo and
// the code in FCommonKanyoCd are not taken over. A null source or the record itself changes
// nothing, which CacheCopyOf relies on.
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
  KanyoColumns().Copy(*this, *Source);
  FOrgNenInpDiv = Source->FOrgNenInpDiv;
  FOrgPayInpDiv = Source->FOrgPayInpDiv;
  FOrgShahoInpDiv = Source->FOrgShahoInpDiv;
  FProcMode = Source->FProcMode;
  // Copies the contents into the object this record already owns, so a reference handed out
  // earlier by ProcModeItems stays valid.
  FProcModeItems->Assign(*Source->FProcModeItems);
  FIsMsgOf251Displayed = Source->FIsMsgOf251Displayed;
  FIsAdvance = Source->FIsAdvance;
  FGoukeiMakeDiv = Source->FGoukeiMakeDiv;
}

// ---- Setter families

void TKanyo::SetText(String& Field, const String& Value) {
  // The column is found by the address of the field, so Field must be a member of this very record
  // and not a copy of its text. The column then supplies the byte limit and the family, which is
  // why the many text setters pass nothing but field and value.
  const TY40Column<TKanyo>* column = KanyoColumns().ColumnOf(*this, &Field);
  Y40Assert(column != nullptr, u"Y40Kanyo");
  // Marked before the length check, so a rejected text still asks for new reports.
  if (column->Family == kfReport && Value != Field) FNeedUpDateChosho = true;
  // Plain texts end here. Report texts go on with the e-filing texts below, so a changed ADDRESS1
  // sets NeedUpDateChosho, IsAlt and the e-filing mark, while a changed ZIP sets IsAlt alone.
  if (column->Family == kfPlain) {
    AssignTextChanged(Field, FIsAlt, Value, column->Bytes);
    return;
  }
  // A separate flag is needed because FIsAlt may already be true from an earlier setter and so
  // cannot tell whether this call changed the text.
  bool changed = false;
  AssignTextChanged2(Field, FIsAlt, changed, Value, column->Bytes);
  if (changed) SeteTaxShinkokuDiv(etsNeedCalc);
}

void TKanyo::SetNum(TQvNum& Field, const TQvNum& Value) { AssignNumChanged(Field, Value, FIsAlt); }

void TKanyo::SetDate(TssDate& Field, const TssDate& Value) {
  AssignDateChanged(Field, Value, FIsAlt);
}

void TKanyo::SetFlag(TBool& Field, bool Value) { AssignTBoolChanged(Field, FIsAlt, Value); }

// An equal value returns before FIsAlt is touched, so setting what is already stored does not
// cause a write. The calculation marks use this path too, which makes a changed mark alone enough
// to get the row rewritten.
template <class E>
void TKanyo::SetEnum(E& Field, E Value) {
  if (Field == Value) return;
  FIsAlt = true;
  Field = Value;
}

// The variant for choices that enter the e-filing data: besides IsAlt it sets the e-filing mark to
// etsNeedCalc. It serves NextYearSofuDiv and Honten_IkkatuDiv; a choice moved from SetEnum to this
// helper starts to invalidate the e-filing data.
template <class E>
void TKanyo::SetEEnum(E& Field, E Value) {
  if (Field == Value) return;
  FIsAlt = true;
  SeteTaxShinkokuDiv(etsNeedCalc);
  Field = Value;
}

// ---- Bookkeeping

String TKanyo::ExePath() {
  if (!FExePath.empty()) return FExePath;
  Integer year = FMakeYear.AsInteger();
  // On host kind 2 a record with FIsAdvance set uses the program folder of the year before: make
  // year 2020 gives the folder of 2019. The result is kept in FExePath, so the year and the flag
  // have to be set before the first call.
  if (GetHostSystemKind() == 2 && FIsAdvance) --year;
  FExePath = GetProgramFolder(year);
  return FExePath;
}

String TKanyo::StartPath() {
  if (FStartPath.empty()) FStartPath = GetHostExeDir();
  return FStartPath;
}

String TKanyo::CldtPath() {
  // Cuts the last four characters, the length of "\Trn" and also of "\Zen": "D:\Data\Trn" gives
  // "D:\Data". A path shorter than four characters gives an empty text. While FDBPath is filled
  // the value is worked out again at each call, so it follows a changed path.
  if (!FDBPath.empty()) FCldtPath = FDBPath.substr(0, FDBPath.size() < 4 ? 0 : FDBPath.size() - 4);
  return FCldtPath;
}

String TKanyo::SysVerStr() { return GetInstalledVersion(FMakeYear.AsInteger()); }

String TKanyo::SysVer() { return GetInstalledVersionCode(FMakeYear.AsInteger()); }

// ---- The readers that reach into the office information, the employees, the client data
// and the process mode.

namespace {

constexpr char16_t KanyoUnit[] = u"BUILD\\SOURCE\\DBCLASS\\Y40Kanyo";
constexpr char16_t NotOnServerEdition[] = u"Y41では使用できません。";

TMyCommonObj*& ApplicationCommonObjRef() {
  // Null until SetApplicationCommonObj is called, and not owned here. The function returns a
  // reference to the pointer, so the getter and the setter below share this one variable.
  static TMyCommonObj* commonObj = nullptr;
  return commonObj;
}

// The "\\Trn" folder of the client's storage folder of the year; empty when there is none.
String FindRirekiDbPath(const String& Drive, const String& Office, const String& Client, const String& Year) {
  // On host kind 2 the path is built directly: office 00012, client 034 and year 2020 give
  // root\00012034\2020\Trn. The year folder is tested for existence, not its Trn folder, so a
  // result does not promise that Trn is there.
  if (GetHostSystemKind() == 2) {
    const String root = GetStatutoryDataRoot();
    if (root.empty()) return String();
    const String folder = root + u"\\" + Office + Client + u"\\" + Year;
    return DirectoryExists(folder) ? folder + u"\\Trn" : String();
  }
  TaaCDMCTRLList list;
  ScanClientData(list, Drive, Office, Client, u"00", u"MDR5000W", true);
  String path;
  // The loop has no early exit, so when several entries match the year the last one decides the
  // path. With no match the path stays empty.
  for (Integer i = 0; i < list.Count(); ++i) {
    const TaaCDMCTRLData* entry = list.Items(i);
    if (StripQuotes(entry->SYSTEM1.Values(u"999902")) != Year || entry->SYSTEM0.Values(u"05") == u"0000") continue;
    path = entry->KakunouDir + u"\\Trn";
  }
  return path;
}

}  // namespace

TMyCommonObj* ApplicationCommonObj() { return ApplicationCommonObjRef(); }

void SetApplicationCommonObj(TMyCommonObj* Value) { ApplicationCommonObjRef() = Value; }

// This getter can change the record. Once the application's common object has supplied a client
// code, that code is copied into FCd at each call, and IsAlt is set when it differs: a stored 5
// with a common code of 12 becomes 12. The common code is fetched once and then kept, so a later
// SetCd is overruled at the next read through here.
const TQvNum& TKanyo::Cd() {
  if (FCommonKanyoCd.IsNull() && ApplicationCommonObj() != nullptr) {
    FCommonKanyoCd.SetAsInteger(StrToInt(ApplicationCommonObj()->KanyoCD()));
  }
  if (!FCommonKanyoCd.IsNull()) SetNum(FCd, FCommonKanyoCd);
  return FCd;
}

// One lookup fills three fields: office code, office name and the classification text. JimuName
// and BunruiCd call this method for that side effect and discard its result. The classification
// also needs the client code: client 34 adds "/034" to the office code text, while a null client
// code leaves it empty.
const TQvNum& TKanyo::JimuCd() {
  if (!FJimuCd.IsNull()) return FJimuCd;
  const TaaZelSys zelSys(nullptr);
  FJimuCd.SetAsInteger(zelSys.JimsyoCode());
  FJimuName = zelSys.JimsyoName();
  if (!Cd().IsNull()) FBunruiCd = zelSys.JimsyoCodeStr() + u"/" + IntToZeroPadStr(Cd().AsInteger(), 3);
  return FJimuCd;
}

const String& TKanyo::JimuName() {
  if (FJimuName.empty()) JimuCd();
  return FJimuName;
}

const String& TKanyo::BunruiCd() {
  if (FBunruiCd.empty()) JimuCd();
  return FBunruiCd;
}

Integer TKanyo::StaffCnt() {
  // Counts through a new controller at each call instead of returning the stored FStaffCnt, which
  // is just overwritten with the result. A caller in a loop should keep the number, since the
  // count reaches the database.
  TSaGensenDBCtrl ctrl(this, true);
  const Integer count = ctrl.Count();
  FStaffCnt.SetAsInteger(count);
  return count;
}

const String& TKanyo::RirekiDbPath() {
  // A path already found is returned before the edition check. An empty result is not remembered
  // as an answer, so the search runs again at the next call, for example once the database path or
  // the year has been set.
  if (!FRirekiDbPath.empty()) return FRirekiDbPath;
  Y40Assert(IsNotServerEditionExe(), NotOnServerEdition, KanyoUnit);
  const String drive = ExtractFileDrive(FDBPath);
  if (drive.empty() || JimuCd().IsNull() || Cd().IsNull() || FMakeYear.IsNull()) return FRirekiDbPath;
  FRirekiDbPath = FindRirekiDbPath(drive, Format(u"%.5d", JimuCd().AsInteger()), Format(u"%.3d", Cd().AsInteger()),
                                   IntToStr(FMakeYear.AsInteger()));
  return FRirekiDbPath;
}

TProcModeItems& TKanyo::ProcModeItems() {
  Y40Assert(IsNotServerEditionExe(), NotOnServerEdition, KanyoUnit);
  // The items are read until IsReadingCompleted is set, and later calls return the same object
  // without reading. The returned reference belongs to the record; it is also returned, unread,
  // when a code or the year is still null, so callers have to reckon with items that hold no data.
  if (FProcModeItems->IsReadingCompleted) return *FProcModeItems;
  // Without the codes and the year there is no key to read.
  if (Cd().IsNull() || FMakeYear.IsNull() || JimuCd().IsNull()) return *FProcModeItems;
  // The key is office code and client code without a separator, padded to five and three digits:
  // office 12 and client 34 give "00012034".
  TDataBranch::ReadProcMode(Format(u"%.5d", JimuCd().AsInteger()) + Format(u"%.3d", Cd().AsInteger()),
                            IntToStr(FMakeYear.AsInteger()), FProcModeItems.get());
  return *FProcModeItems;
}

// The stored flag counts only for the process kind rpdResend; for the others the answer is false
// whatever the flag says. The process kind must have been read by then, or the assertion fails.
bool TKanyo::IsMsgOf251Displayed() {
  const TRirekiProcessDiv div = ProcModeItems().ProcessDiv;
  Y40Assert(div != rpdInit, u"ProcModeItems.ProcessDivが設定されていません。", KanyoUnit);
  return div == rpdResend && FIsMsgOf251Displayed;
}

void TKanyo::SetStaffCnt(Integer Value) {
  // A negative count stands for "unknown" and empties the number, whereas 0 is stored as a real
  // count.
  if (Value < 0) {
    FStaffCnt.Clear();
    return;
  }
  FStaffCnt.SetAsInteger(Value);
}

// Registered means that client code, year and the data version of the running edition are present:
// FDataVer normally, FY41DataVer on the server edition. The method is not const because Cd may
// take over the application's code.
bool TKanyo::TourokuCheck() {
  if (Cd().IsNull() || FMakeYear.IsNull()) return false;
  return IsNotServerEditionExe() ? !FDataVer.empty() : !FY41DataVer.empty();
}

bool TKanyo::IsRendoQvSeries() const {
  // The range test depends on the order of the enumerators. A new TRendo value placed between
  // rdQv2AO and rdVantorKojin would count as part of the series, and one placed after them would
  // not.
  return FRendoNow == rdQv2 || (FRendoNow >= rdQv2AO && FRendoNow <= rdVantorKojin);
}

String TKanyo::QvRendoFolder() const {
  // The host kind is tested first and overrides the stored link kind. In the switch the default
  // serves rdQv2 and also the values that link to nothing, such as rdAlone, so a returned folder
  // name does not show that a link is set.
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

// ---- Stored properties

void TKanyo::SetCd(const TQvNum& Value) { SetNum(FCd, Value); }
void TKanyo::SetDataVer(const String& Value) { SetText(FDataVer, Value); }
void TKanyo::SetLastDate(const TssDate& Value) { SetDate(FLastDate, Value); }
void TKanyo::SetMakeYear(const TQvNum& Value) { SetNum(FMakeYear, Value); }
void TKanyo::SetZip(const String& Value) { SetText(FZip, Value); }
void TKanyo::SetAddressKana(const String& Value) { SetText(FAddressKana, Value); }
void TKanyo::SetAddress1(const String& Value) { SetText(FAddress1, Value); }
void TKanyo::SetAddress2(const String& Value) { SetText(FAddress2, Value); }
void TKanyo::SetKana(const String& Value) { SetText(FKana, Value); }
void TKanyo::SetKanji(const String& Value) { SetText(FKanji, Value); }
void TKanyo::SetDaihyoKana(const String& Value) { SetText(FDaihyoKana, Value); }
void TKanyo::SetDaihyoKanji(const String& Value) { SetText(FDaihyoKanji, Value); }
void TKanyo::SetDaihyoYakushoku(const String& Value) { SetText(FDaihyoYakushoku, Value); }
void TKanyo::SetZeimushoName(const String& Value) { SetText(FZeimushoName, Value); }
void TKanyo::SetZeimushoNo(const String& Value) { SetText(FZeimushoNo, Value); }
void TKanyo::SetSeiriNo(const String& Value) { SetText(FSeiriNo, Value); }
void TKanyo::SetGyouShumokuCD(const TQvNum& Value) { SetNum(FGyouShumokuCD, Value); }
void TKanyo::SetGyouShumoku1(const String& Value) { SetText(FGyouShumoku1, Value); }
void TKanyo::SetGyouShumoku2(const String& Value) { SetText(FGyouShumoku2, Value); }
void TKanyo::SetTel1(const String& Value) { SetText(FTel1, Value); }
void TKanyo::SetTel2(const String& Value) { SetText(FTel2, Value); }
void TKanyo::SetTel3(const String& Value) { SetText(FTel3, Value); }
void TKanyo::SetKeiriSekinin(const String& Value) { SetText(FKeiriSekinin, Value); }
void TKanyo::SetOutouKakari(const String& Value) { SetText(FOutouKakari, Value); }
void TKanyo::SetOutouSha(const String& Value) { SetText(FOutouSha, Value); }
void TKanyo::SetOutouTel1(const String& Value) { SetText(FOutouTel1, Value); }
void TKanyo::SetOutouTel2(const String& Value) { SetText(FOutouTel2, Value); }
void TKanyo::SetOutouTel3(const String& Value) { SetText(FOutouTel3, Value); }
void TKanyo::SetNaisen(const String& Value) { SetText(FNaisen, Value); }
void TKanyo::SetTantoCd(const TQvNum& Value) { SetNum(FTantoCd, Value); }
void TKanyo::SetTantoName(const String& Value) { SetText(FTantoName, Value); }

// A new value makes two finished totals out of date. Only a mark at lcDone is moved to lcNeedCalc;
// one at lcInit stays, because a total that was not made yet has nothing to renew. SetJuminzeiDiv
// and ResetKanyoLinkedTotals follow the same rule.
void TKanyo::SetNoukiFLG(TNouki Value) {
  if (FNoukiFLG == Value) return;
  FIsAlt = true;
  FNoukiFLG = Value;
  if (FUchiwakeRendoDiv == lcDone) SetUchiwakeRendoDiv(lcNeedCalc);
  if (FNoufuRendoDiv == lcDone) SetNoufuRendoDiv(lcNeedCalc);
}

void TKanyo::SetTodouhuCD(const TQvNum& Value) { SetNum(FTodouhuCD, Value); }
void TKanyo::SetRendoNow(TRendo Value) { SetEnum(FRendoNow, Value); }
void TKanyo::SetPayWay(const String& Value) { SetText(FPayWay, Value); }
void TKanyo::SetPayDay(const String& Value) { SetText(FPayDay, Value); }
void TKanyo::SetBankName(const String& Value) { SetText(FBankName, Value); }
void TKanyo::SetBankBranch(const String& Value) { SetText(FBankBranch, Value); }
void TKanyo::SetBankAddress1(const String& Value) { SetText(FBankAddress1, Value); }
void TKanyo::SetBankAddress2(const String& Value) { SetText(FBankAddress2, Value); }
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
void TKanyo::SetNoufuZeimushoNo(const String& Value) { SetText(FNoufuZeimushoNo, Value); }
void TKanyo::SetY41DataVer(const String& Value) { SetText(FY41DataVer, Value); }
void TKanyo::SetNextBoDiv(TPrDirection Value) { SetEnum(FNextBoDiv, Value); }
void TKanyo::SetNextTaDiv(TPrDirection Value) { SetEnum(FNextTaDiv, Value); }
void TKanyo::SetReGoukeiRendoDiv(TListCalcDiv Value) { SetEnum(FReGoukeiRendoDiv, Value); }
void TKanyo::SetHoshuRendoDiv(TListCalcDiv Value) { SetEnum(FHoshuRendoDiv, Value); }
void TKanyo::SetFudoSiyoRendoDiv(TListCalcDiv Value) { SetEnum(FFudoSiyoRendoDiv, Value); }
void TKanyo::SetFudoYuzuRendoDiv(TListCalcDiv Value) { SetEnum(FFudoYuzuRendoDiv, Value); }
void TKanyo::SetFudoAsenRendoDiv(TListCalcDiv Value) { SetEnum(FFudoAsenRendoDiv, Value); }
void TKanyo::SetSeiriNo1(const String& Value) { SetText(FSeiriNo1, Value); }
void TKanyo::SetSeiriNo2(const String& Value) { SetText(FSeiriNo2, Value); }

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
void TKanyo::SetNozeisha_ID(const String& Value) { SetText(FNozeisha_ID, Value); }
void TKanyo::SetTeisyutsu_Day_Gengo(const TQvNum& Value) { SetNum(FTeisyutsu_Day_Gengo, Value); }
void TKanyo::SetTeisyutsu_Day_YY(const TQvNum& Value) { SetNum(FTeisyutsu_Day_YY, Value); }
void TKanyo::SetTeisyutsu_Day_MM(const TQvNum& Value) { SetNum(FTeisyutsu_Day_MM, Value); }
void TKanyo::SetTeisyutsu_Day_DD(const TQvNum& Value) { SetNum(FTeisyutsu_Day_DD, Value); }
void TKanyo::SetDaihyo_Zip(const String& Value) { SetText(FDaihyo_Zip, Value); }
void TKanyo::SetDaihyo_Address1(const String& Value) { SetText(FDaihyo_Address1, Value); }
void TKanyo::SetDaihyo_Address2(const String& Value) { SetText(FDaihyo_Address2, Value); }
void TKanyo::SetKanpu_NextYearDiv(bool Value) { SetFlag(FKanpu_NextYearDiv, Value); }
void TKanyo::SetDairi_YouDiv(TDairi_YouDiv Value) { SetEnum(FDairi_YouDiv, Value); }

void TKanyo::SetKyuho_AllTeishutuDiv(bool Value) {
  // The comparison has to come before SetFlag, which would make both values equal. The mark is
  // written directly without touching IsAlt, and that is enough because SetFlag sets IsAlt for the
  // same difference right after.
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
  // Runs after IsAlt and the e-filing mark are set, since ApplyHjnSoshikiDiv writes its fields
  // directly and marks nothing itself. With an unchanged kind the method has already returned, so
  // numbers entered in the meantime are not cleared again.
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
  // Going back to the undecided kind withdraws only the two displays that name the representative;
  // another choice of display is kept.
  if (Value == hsdInit) {
    if (FPayer_DispDiv == cpdDaihyoName || FPayer_DispDiv == cpdShogoDaihyoName) {
      FPayer_DispDiv = cpdInit;
    }
    return;
  }
  // Relies on the enumerator order of TChoshoPayerDispDiv: values before cpdShogo are raised to
  // it, and cpdShogo and later ones stay as chosen. Reordering the enum would change which choices
  // survive a change of the organisation kind.
  if (FPayer_DispDiv < cpdShogo) FPayer_DispDiv = cpdShogo;
}

// Empties the texts directly and leaves IsAlt alone, so the caller has to mark the record, as
// SetPayer_DispDiv and SetHjnSoshikiDiv do before they get here.
void TKanyo::ClearPayerTexts() {
  for (String* text : {&FPayer_Address1, &FPayer_Address2, &FPayer_Name, &FPayer_Tel1,
                       &FPayer_Tel2, &FPayer_Tel3, &FPayer_HojinNo}) {
    text->clear();
  }
}

void TKanyo::SetClientShinkokuDiv(bool Value) { SetFlag(FClientShinkokuDiv, Value); }
void TKanyo::SetUser_ID(const String& Value) { SetText(FUser_ID, Value); }
void TKanyo::SetReGensen_Mediadiv(TMediaDiv Value) { SetEnum(FReGensen_Mediadiv, Value); }
void TKanyo::SetHoshu_Mediadiv(TMediaDiv Value) { SetEnum(FHoshu_Mediadiv, Value); }
void TKanyo::SetFudoSiyo_Mediadiv(TMediaDiv Value) { SetEnum(FFudoSiyo_Mediadiv, Value); }
void TKanyo::SetFudoYuzu_Mediadiv(TMediaDiv Value) { SetEnum(FFudoYuzu_Mediadiv, Value); }
void TKanyo::SetFudoAsen_Mediadiv(TMediaDiv Value) { SetEnum(FFudoAsen_Mediadiv, Value); }
void TKanyo::SetNextYearSofuDiv(TNextYearSofuDiv Value) { SetEEnum(FNextYearSofuDiv, Value); }
void TKanyo::SetOutouKana(const String& Value) { SetText(FOutouKana, Value); }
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
void TKanyo::SetHojinNo(const String& Value) { SetText(FHojinNo, Value); }
void TKanyo::SetKojinNo_GUID(const String& Value) { SetText(FKojinNo_GUID, Value); }
void TKanyo::SetKojinNo_Reason(const String& Value) { SetText(FKojinNo_Reason, Value); }

void TKanyo::SetPayer_DispDiv(TChoshoPayerDispDiv Value) {
  if (FPayer_DispDiv == Value) return;
  FIsAlt = true;
  FPayer_DispDiv = Value;
  // The separate payer texts have a meaning only while the display is cpdDirect. Leaving that
  // choice discards them, and returning to it does not bring them back; changing to cpdDirect
  // keeps whatever the texts hold.
  if (Value != cpdDirect) ClearPayerTexts();
}

void TKanyo::SetPayer_Address1(const String& Value) { SetText(FPayer_Address1, Value); }
void TKanyo::SetPayer_Address2(const String& Value) { SetText(FPayer_Address2, Value); }
void TKanyo::SetPayer_Name(const String& Value) { SetText(FPayer_Name, Value); }
void TKanyo::SetPayer_Tel1(const String& Value) { SetText(FPayer_Tel1, Value); }
void TKanyo::SetPayer_Tel2(const String& Value) { SetText(FPayer_Tel2, Value); }
void TKanyo::SetPayer_Tel3(const String& Value) { SetText(FPayer_Tel3, Value); }
void TKanyo::SetPayer_HojinNo(const String& Value) { SetText(FPayer_HojinNo, Value); }
void TKanyo::SetHonten_IkkatuDiv(THonten_IkkatuDiv Value) { SetEEnum(FHonten_IkkatuDiv, Value); }
void TKanyo::SetTokuchoTuuchi_GetWay(TTokuchoTuuchi_GetWay Value) {
  SetEnum(FTokuchoTuuchi_GetWay, Value);
}
void TKanyo::SetTokuchoTuuchi_MailAddr(const String& Value) {
  SetText(FTokuchoTuuchi_MailAddr, Value);
}

// ---- Year roll-over

void TKanyo::ExecNextYear(bool ClrPayData) {
  FLastDate.SetNowDate();
  // The year moves before the steps further down, because MigrateMediaKinds chooses its rules by
  // the new year. Moving this line below that call would apply the rules of the wrong year.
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
  ResetChangeMarks();
  // Most values above are assigned directly and not through setters, so the record is marked here
  // as a whole. Without this an update would be skipped by WriteKanyoFields.
  FIsAlt = true;
}

void TKanyo::ResetChangeMarks() {
  // Goes through the setters by member pointer, so one list covers the six marks. A new kind of
  // slip with its own change mark has to be added to it.
  for (auto setter : {&TKanyo::SetIsChangeSaGensen, &TKanyo::SetIsChangeReGensen, &TKanyo::SetIsChangeHoshu,
                      &TKanyo::SetIsChangeFudoSiyo, &TKanyo::SetIsChangeFudoYuzu, &TKanyo::SetIsChangeFudoAsen}) {
    (this->*setter)(lcInit);
  }
  SeteTaxShinkokuDiv(etsInit);
  // The marks of the summary tables are not listed: each table's layout names the setter of its
  // mark in TKanyo, and this resets them through it. A table that joins ForEachSummaryTable is
  // covered without a change here.
  ForEachSummaryTable([this](auto table) { (this->*decltype(table)::type::Layout().Mark)(lcInit); });
}

// Moves the slots on by a year. With ClrPayData month and date are both emptied. Otherwise an
// empty month empties its date, an invalid month empties both, and a valid month moves: 2020-07-10
// becomes 2021-07-10. Its date moves likewise if valid, stays if empty and is emptied if invalid.
// A date therefore does not survive without its month.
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
    // The moved date is a temporary that lives until the end of this statement, long enough for
    // the setter to compare and store it. Keeping a reference to it beyond the call would leave
    // the reference dangling.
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
  // These numbers are emptied and not set to 0, so the new year starts with counts and a
  // submission day that are not yet entered.
  for (TQvNum* number : {&FJyuKyuCnt[0], &FJyuKyuCnt[1], &FJyuKyuCnt[2], &FTownCnt[0],
                         &FTownCnt[1], &FTownCnt[2], &FTeisyutsu_Day_Gengo,
                         &FTeisyutsu_Day_YY, &FTeisyutsu_Day_MM, &FTeisyutsu_Day_DD}) {
    number->Clear();
  }
}

// The media kinds as the new year's reports know them.
void TKanyo::MigrateMediaKinds() {
  // FMakeYear already holds the new year here. Just four years have a rule; for the others the
  // media kinds carry over unchanged.
  switch (FMakeYear.AsInteger()) {
    case 2004:
      if (FMediaDiv == medEtax) FMediaDiv = medMO;
      return;
    case 2005:
      // The branches form one chain because two kinds change places: medEtax becomes medFD and
      // medFD becomes medEtax. As separate tests the second would turn a value just changed to
      // medFD straight back to medEtax.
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
  // Looks at six media kinds together. An unset kind (medInit) counts neither for nor against.
  for (const TMediaDiv* kind : kinds) {
    if (*kind == medEtax) etax = true;
    if (*kind != medEtax && *kind != medInit) other = true;
  }
  // Goes on when at least one kind is medEtax and none is set to something else. One medEtax with
  // five medInit makes all six medEtax and sets the common flag; one medEtax with one medFD leaves
  // everything as it was.
  if (!etax || other) return;
  FIsAllMediaETax = blTrue;
  for (TMediaDiv* kind : kinds) *kind = medEtax;
}

// A smaller step than ExecNextYear: year, last date and the pay months move, while the marks,
// counts, print directions and media kinds stay.
void TKanyo::AddMakeYear() {
  FIsAlt = true;
  FLastDate.SetNowDate();
  FMakeYear.SetAsInteger(NextYearOf(FMakeYear));
  for (Integer slot = 0; slot < KanyoSupSlotCount; ++slot) {
    const TssDate& month = FSupM[slot];
    if (month.IsEmpty()) {
      SetSupDate(slot, EmptyDate());
    } else if (month.IsGoodYMD()) {
      // Moves the month alone; unlike MoveSlotsToNextYear, the slot's SupDate keeps its value when
      // the month is valid.
      SetSupM(slot, *NextYearDate(month));
    } else {
      SetSupM(slot, EmptyDate());
      SetSupDate(slot, EmptyDate());
    }
  }
}

// ---- The yearly input form

TChgErrCd TKanyo::CanChgInpDiv(TNenInpDiv NewInpDiv) const {
  // Only the change from nidBo to nidDaicho depends on the payments already entered and is checked
  // against them. Every other change is accepted without reading data.
  if (FNenInpDiv != nidBo || NewInpDiv != nidDaicho) return ccOk;
  return CheckPaymentsForDaicho(*this);
}

std::unique_ptr<TKanyo> TKanyo::ReadZenKanyo(const TKanyo& kanyo) {
  // The copy lies below the record's own database folder: "D:\Data\Trn" gives "D:\Data\Trn\Zen".
  // SetIsTmp then makes the controller open Y40DATA.KFB directly in that folder instead of looking
  // for another Trn below it.
  const String zenPath = kanyo.FDBPath + u"\\Zen";
  auto zen = std::make_unique<TKanyo>();
  TKanyoDBCtrl ctrl;
  ctrl.SetPath(zenPath);
  ctrl.SetIsTmp(true);
  // The controller owns the record it returns and dies at the end of this function, hence the
  // copy. Without a row the controller returns nullptr, Assign does nothing and the caller
  // receives a new record.
  zen->Assign(ctrl.Kanyo());
  // Put right after the copy because ReadKanyoFields appends "\Trn" to the path of each record it
  // reads, which does not fit this folder.
  zen->FDBPath = zenPath;
  return zen;
}

TKanyo* TKanyo::GetZenKanyo(TKanyo* kanyo) {
  Y40Assert(kanyo != nullptr, u"Y40Kanyo");
  // The client record owns the record just read, and the caller gets a plain pointer that lives as
  // long as kanyo does. Each call reads afresh and adds another one, so pointers from earlier
  // calls remain valid and keep their earlier values.
  kanyo->FZenKanyo.push_back(ReadZenKanyo(*kanyo));
  return kanyo->FZenKanyo.back().get();
}

void TKanyo::WriteZenKanyoNenInpDiv(TKanyo* Trnkanyo) {
  Y40Assert(Trnkanyo != nullptr, u"Y40Kanyo");
  const std::unique_ptr<TKanyo> zen = ReadZenKanyo(*Trnkanyo);
  zen->SetNenInpDiv(Trnkanyo->FNenInpDiv);
  zen->SetPayInpDiv(Trnkanyo->FPayInpDiv);
  zen->SetShahoInpDiv(Trnkanyo->FShahoInpDiv);
  // The three setters mark the record only where the forms differ, so equal forms end here without
  // a write.
  if (!zen->FIsAlt) return;
  // FOrgNenInpDiv still holds the form found in the database. The comparison has to be made before
  // Write, which sets it to the new form. The change is noted only when the data leaves nidTotal.
  if (zen->FOrgNenInpDiv == nidTotal && zen->FOrgNenInpDiv != zen->FNenInpDiv) {
    MarkZenInpChanged(zen->FDBPath);
  }
  TKanyoDBCtrl ctrl;
  ctrl.SetPath(zen->FDBPath);
  ctrl.SetIsTmp(true);
  ctrl.Write(zen.get());
}

// ---- The client controller

namespace {

constexpr char16_t KanyoTable[] = u"KANYO";

// Cancels a pending change of the query unless it was posted, so that no half-written row
// is posted by the next move of the cursor.
class TPendingChange {
 public:
  explicit TPendingChange(TFDQuery& Query) : FQuery(Query) {}
  ~TPendingChange() {
    // After a successful Post the query is in neither state, so the destructor does nothing; it
    // acts when an exception leaves the function between Edit or Append and Post.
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
  // The exception may come after some columns of the group were read. The whole group is then
  // overwritten from a new record, so that it does not end up half from the table and half from
  // defaults.
  try {
    KanyoColumns().ReadGroupByName(Kanyo, Query, Group);
  } catch (const EFieldNotFound&) {
    KanyoColumns().CopyGroup(Kanyo, NewKanyo(), Group);
  }
}

// Writes every column; the newer columns stop at the first that the table lacks.
void WriteColumns(TFDQuery& Query, const TKanyo& Kanyo) {
  const TY40ColumnTable<TKanyo>& columns = KanyoColumns();
  for (const TY40Column<TKanyo>& column : columns.Columns()) {
    TField* field = Query.FindField(column.Name);
    // The return, not a skip, ends the writing: in a table without group 18, MAXID_SIYOBKEN is the
    // last column written, and values from HOJINNO on stay in memory only. A missing column that
    // is not guarded goes on to FieldByName, which raises the error.
    if (field == nullptr && columns.IsGuarded(column)) return;
    column.Write(Kanyo, field != nullptr ? *field : Query.FieldByName(column.Name));
  }
}


}  // namespace

TY40TableCounter& KanyoChangeCounter() {
  // One counter for the whole program: a controller keeps the value it last saw in FNeedRefresh
  // and compares it in OpenKanyoQuery, so a write through one controller is noticed by the others
  // without a link between them.
  static TY40TableCounter counter;
  return counter;
}

// The query belongs to the connection module, so FFBConnect has to be built before FqryKanyo is
// bound. C++ initialises members in the order of their declaration and not of this list, so the
// declarations must keep that order.
TKanyoDBCtrl::TKanyoDBCtrl()
    : FFBConnect(std::make_unique<ZOZConnectDataModule>()), FqryKanyo(FFBConnect->ADEdit()) {}

TKanyoDBCtrl::~TKanyoDBCtrl() { CloseKanyoQuery(); }

void TKanyoDBCtrl::SetPath(const String& Value) {
  if (Value == FPath) return;
  // Closing makes the next OpenKanyoQuery take the file of the new path; an open query would go on
  // reading the old one.
  CloseKanyoQuery();
  FPath = Value;
}

String TKanyoDBCtrl::DatabaseFile() const {
  return FIsTmp ? FPath + u"\\Y40DATA.KFB" : FPath + u"\\Trn\\Y40DATA.KFB";
}

void TKanyoDBCtrl::OpenKanyoQuery() {
  // Without a path the query stays closed and no error is raised, which is why the callers test
  // Active afterwards.
  if (FPath.empty()) return;
  // Another controller may have written since the query was opened. Closing it forces a fresh
  // read, and the counter is remembered so that the next call leaves the query and its cursor
  // alone.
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

void TKanyoDBCtrl::ShareConnectionOf(ZOZConnectDataModule& Owner) {
  CloseKanyoQuery();
  FFBConnect->ShareConnectionOf(Owner);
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
  // Repeated calls return the same object, owned by the controller, so a caller's changes to it
  // persist between calls. Find, Delete and an empty table destroy it, and pointers obtained
  // earlier are then no longer valid.
  if (!FKanyo) FKanyo = ReadKanyoFields();
  return FKanyo.get();
}

bool TKanyoDBCtrl::IsExist(Integer KCD) {
  OpenKanyoQuery();
  if (!FqryKanyo.Active()) return false;
  // A hit also moves the cursor to the row. Find, the update and Delete depend on this and work on
  // the current row right after the call, so nothing that moves the cursor may come between.
  return FqryKanyo.Locate(u"CD", TFieldValue(Int64{KCD}), {TLocateOption::loCaseInsensitive});
}

TKanyo* TKanyoDBCtrl::Find(Integer KCD) {
  if (!IsExist(KCD)) return nullptr;
  FKanyo.reset();
  FKanyo = ReadKanyoFields();
  return FKanyo.get();
}

bool TKanyoDBCtrl::LocateCd(TKanyo& Kanyo) {
  // Uses Cd and not the field, so a client code supplied by the application decides which row is
  // found. A null code finds nothing.
  const TQvNum& cd = Kanyo.Cd();
  return !cd.IsNull() && IsExist(cd.AsInteger());
}

std::unique_ptr<TKanyo> TKanyoDBCtrl::ReadKanyoFields() {
  OpenKanyoQuery();
  auto kanyo = std::make_unique<TKanyo>();
  // Group 1 is read without the fallback of ReadGroup: a table that lacks one of these columns is
  // not a usable KANYO table, and the error reaches the caller. The row read is the one under the
  // cursor, which stays put while the query is open and the counter unchanged.
  KanyoColumns().ReadGroupByName(*kanyo, FqryKanyo, 1);
  for (Integer group = 2; group <= KanyoColumns().NewestGroup(); ++group) ReadGroup(FqryKanyo, *kanyo, group);
  kanyo->FIsAlt = false;
  kanyo->FWriteMode = wmUpdate;
  kanyo->FDBPath = FPath + u"\\Trn";
  // Remembers the forms in which the client's data is stored now. WriteKanyoFields compares them
  // with the current ones to decide what to convert.
  kanyo->FOrgNenInpDiv = kanyo->FNenInpDiv;
  kanyo->FOrgPayInpDiv = kanyo->FPayInpDiv;
  kanyo->FOrgShahoInpDiv = kanyo->FShahoInpDiv;
  return kanyo;
}

void TKanyoDBCtrl::WriteKanyoFields(TKanyo& Kanyo, bool Update) {
  OpenKanyoQuery();
  // Leaves before Edit when nothing was altered, so an unchanged record causes neither a
  // transaction nor a conversion.
  if (Update && !Kanyo.IsAlt()) return;
  // An update rewrites the row of the record's own client code, never another client's.
  if (Update && !LocateCd(Kanyo)) return;
  // Declared before the transaction on purpose: C++ destroys locals in reverse order, so on an
  // exception the transaction scope ends first and the pending row is cancelled after it.
  TPendingChange pending(FqryKanyo);
  if (Update) {
    FqryKanyo.Edit();
  } else {
    FqryKanyo.Append();
  }
  Kanyo.FDBPath = FIsTmp ? FPath : FPath + u"\\Trn";
  // The conversion of the data and the row with its new forms are one change: a failure
  // leaves both as they were, and the record keeps its earlier forms to convert again.
  TTransactionScope transaction(FFBConnect->ADCommonConnection());
  // Only a row that exists holds data in its earlier forms; a new row is stored as given.
  if (Update) {
    ConvertForInpDivChange(Kanyo, *FFBConnect, Kanyo.FOrgNenInpDiv, Kanyo.FNenInpDiv,
                           Kanyo.FOrgShahoInpDiv, Kanyo.FShahoInpDiv);
  }
  // Looks the names up only when both are empty and a code exists, so names typed by the user are
  // kept. This stands before WriteColumns so that the names found go into the same row.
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
  transaction.Commit();
  // Updated after the commit and not before. If the write fails, the old forms are still here, and
  // the next attempt converts the data from the right starting point.
  Kanyo.FOrgNenInpDiv = Kanyo.FNenInpDiv;
  Kanyo.FOrgPayInpDiv = Kanyo.FPayInpDiv;
  Kanyo.FOrgShahoInpDiv = Kanyo.FShahoInpDiv;
  KanyoChangeCounter().Increment();
}

void TKanyoDBCtrl::FillGyouShumokuNames(TKanyo& Kanyo) {
  if (Kanyo.GyouShumokuCD().IsNull()) return;
  TssDll library(nullptr);
  library.SetDllName(CommonFolder()->SharedFolder() + u"\\ZELGCODE\\KOTAB.DLL");
  // A missing library or function is no error: the names simply stay empty and the client can
  // still be saved.
  if (!library.Load()) return;
  auto* getName = reinterpret_cast<TGetNewNameFromNewCode*>(
      library.GetFuncAddress(String(u"GetNewNameFromNewCode")));
  if (getName == nullptr) return;
  const String name = getName(Format(u"%.4d", Kanyo.GyouShumokuCD().AsInteger()));
  // The name is split by display width, not by characters, since full-width characters take two
  // columns. A name of width 34 puts columns 1 to 20 in the first field and 21 to 34 in the
  // second. The full width passed as length is more than the rest needs and just means "to the
  // end".
  Kanyo.SetGyouShumoku1(WidthCopy(name, 1, 20));
  Kanyo.SetGyouShumoku2(WidthCopy(name, 21, StrWidth(name)));
}

void TKanyoDBCtrl::CacheCopyOf(const TKanyo& Kanyo) {
  if (!FKanyo) FKanyo = std::make_unique<TKanyo>();
  // Stores a copy, so later changes to the caller's record do not reach the controller's. When the
  // caller writes the very record it got from Kanyo, source and target are the same object and
  // Assign returns at once.
  FKanyo->Assign(&Kanyo);
}

void TKanyoDBCtrl::Write(TKanyo* Kanyo) {
  if (Kanyo == nullptr) return;
  if (Kanyo->Cd().IsNull()) throw ECdError(u"コードが設定されていません");
  if (Kanyo->WriteMode() == wmUpdate) {
    WriteKanyoFields(*Kanyo, true);
  } else {
    // An append is refused when the code already has a row. Because of this check a copied record
    // needs a new code before it is written, or it ends in ECdError.
    if (IsExist(Kanyo->Cd().AsInteger())) throw ECdError(u"コードが重複しています");
    WriteKanyoFields(*Kanyo, false);
  }
  CloseKanyoQuery();
  KanyoChangeCounter().Increment();
  // Reached only when nothing was thrown. After a failure the record keeps its write mode and its
  // marks, so the same call can be repeated. The copy for the controller is taken last and so
  // carries the settled state.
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
  // LocateCd has just placed the cursor, so this removes the row of the record's own code and not
  // whichever row was current.
  FqryKanyo.Delete();
  CloseKanyoQuery();
  KanyoChangeCounter().Increment();
  // Destroys the controller's record. If the caller passed the pointer it got from Kanyo or Find,
  // that pointer must not be used after this call.
  FKanyo.reset();
}

// ---- Database helpers on the client record

void ResetKanyoLinkedTotals(TKanyo* Kanyo) {
  if (Kanyo == nullptr) return;
  // Touches finished totals only, so totals not yet made keep lcInit. The marks change in memory,
  // and the caller still has to write the record for them to last.
  if (Kanyo->SaGoukeiRendoDiv() == lcDone) Kanyo->SetSaGoukeiRendoDiv(lcNeedCalc);
  if (Kanyo->UchiwakeRendoDiv() == lcDone) Kanyo->SetUchiwakeRendoDiv(lcNeedCalc);
  if (Kanyo->SoukatsuRendoDiv() == lcDone) Kanyo->SetSoukatsuRendoDiv(lcNeedCalc);
  if (Kanyo->NoufuRendoDiv() == lcDone) Kanyo->SetNoufuRendoDiv(lcNeedCalc);
}

void UpdatePayerColumns(ZOZConnectDataModule& Connection, TKanyo* Kanyo, const String& Table) {
  if (Kanyo == nullptr) return;
  std::unique_ptr<TFDQuery> query = Connection.CreateTmpQuery();
  // The statement has no condition, so it rewrites the payer in all rows of the table. A table
  // name cannot be a parameter in SQL and is joined into the text; Table therefore has to be a
  // fixed name from the program and have these six columns.
  query->SQL().SetText(u"update " + Table +
                       u" set PAYERADDRESS1 = :PAYERADDRESS1, PAYERADDRESS2 = :PAYERADDRESS2,"
                       u" PAYERNAME = :PAYERNAME, PAYERTEL1 = :PAYERTEL1,"
                       u" PAYERTEL2 = :PAYERTEL2, PAYERTEL3 = :PAYERTEL3");
  // The values are the client's own address, name and telephone, not the separate Payer_ texts of
  // the record.
  query->ParamByName(u"PAYERADDRESS1").SetAsString(Kanyo->Address1());
  query->ParamByName(u"PAYERADDRESS2").SetAsString(Kanyo->Address2());
  query->ParamByName(u"PAYERNAME").SetAsString(Kanyo->Kanji());
  query->ParamByName(u"PAYERTEL1").SetAsString(Kanyo->Tel1());
  query->ParamByName(u"PAYERTEL2").SetAsString(Kanyo->Tel2());
  query->ParamByName(u"PAYERTEL3").SetAsString(Kanyo->Tel3());
  query->ExecSQL();
}
