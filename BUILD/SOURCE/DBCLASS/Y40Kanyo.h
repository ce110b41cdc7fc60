#pragma once
// The client (関与先) of one year: the single row of table KANYO in the client's year database
// "Y40DATA.KFB" (TKanyo), and its controller (TKanyoDBCtrl), which reads the row by column
// name into a cached record and writes a record back by its write mode.
//
// Every setter of a stored property changes the record only when the value differs, and then
// sets IsAlt. Some setters move further marks as they do so: the texts that the e-filing data
// carry set eTaxShinkokuDiv to etsNeedCalc, the texts that the reports print also set
// NeedUpDateChosho, and a few codes move the linked-total marks (see the setters). Numbers
// and dates are copied into the record's own objects; callers keep their own.

#include <array>
#include <memory>
#include <vector>

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/COMMON/Y40DataBranchCommon.h"
#include "datamodel/Y40Columns.h"
#include "datamodel/Y40DBCommon.h"
#include "datamodel/Y40DBCtrlBase.h"
#include "datamodel/Y4xFBConnect.h"
#include "foundation/QvNum.h"
#include "foundation/Y40ClassBase.h"
#include "foundation/ssDate.h"
#include "platform/rtl/Types.h"

class TMyCommonObj;

// The client context that a host application may make application-wide; this program never
// does. Not owned.
TMyCommonObj* ApplicationCommonObj();
void SetApplicationCommonObj(TMyCommonObj* Value);

// The answer of the check whether the yearly input form may change.
enum TChgErrCd : Byte { ccOk, ccOver5, ccBoth, ccTwice };

// Number of payment slots (SupM, SupDate) and of the recipient and municipality counts
// (JyuKyuCnt, TownCnt: as entered, as calculated, as revised).
inline constexpr Integer KanyoSupSlotCount = 29;
inline constexpr Integer KanyoCntCount = 3;

class TKanyo : public TY40ClassBase {
  CLASS_INFO(TKanyo, TY40ClassBase)
  friend class TKanyoDBCtrl;
  friend struct TKanyoColumns;

 public:
  TKanyo();
  TKanyo(const TKanyo&) = delete;
  TKanyo& operator=(const TKanyo&) = delete;
  ~TKanyo() override;

  // Every member by value, no setter running; not NeedUpDateChosho. Nothing for nullptr.
  void Assign(const TKanyo* Source);

  // Moves the record into the next year; with ClrPayData the payment slots are emptied.
  void ExecNextYear(bool ClrPayData);
  // Every change mark, of the records' tables and of the summary tables, and the e-filing
  // mark back to their initial values: the year's roll-over and the data branch's reset.
  void ResetChangeMarks();
  // The lighter move into the next year: the year and the payment months only.
  void AddMakeYear();

  // ---- The yearly input form

  // Whether the payments allow NenInpDiv to become NewInpDiv: only a change from nidBo to
  // nidDaicho asks the year database (DBPath\Y40DATA.KFB), every other answer is ccOk.
  TChgErrCd CanChgInpDiv(TNenInpDiv NewInpDiv) const;
  // The client record of the previous year, read from the database in kanyo's DBPath\Zen (a
  // new record when that database has no client row), with that folder as its DBPath. The
  // record belongs to kanyo and lives as long as kanyo. EAssertionFailed for nullptr.
  static TKanyo* GetZenKanyo(TKanyo* kanyo);
  // The previous year's client row takes the three input forms of Trnkanyo; when one of
  // them changed it is written, which converts the previous year's data. A change away from
  // nidTotal also leaves the note "ZenInp.ini" in the previous year's folder. The record read
  // for it is freed in every case. EAssertionFailed for nullptr.
  static void WriteZenKanyoNenInpDiv(TKanyo* Trnkanyo);

  // ---- Bookkeeping

  TWriteMode WriteMode() const { return FWriteMode; }
  bool IsAlt() const { return FIsAlt; }
  // A printed text of the reports (address, name, telephone) was given another value.
  bool NeedUpDateChosho() const { return FNeedUpDateChosho; }

  // Program folder of the client's year; found on first read when not set.
  String ExePath();
  void SetExePath(const String& Value) { FExePath = Value; }
  // Folder of the year database (the client's "\Trn" folder, or a previous year's "\Zen").
  const String& DBPath() const { return FDBPath; }
  void SetDBPath(const String& Value) { FDBPath = Value; }
  // The host system's program folder; found on first read.
  String StartPath();
  // The client-data folder: DBPath without its last 4 characters.
  String CldtPath();
  // Office code, office name, and office code text + "/" + client code, all read together
  // from the office information on the first read of any of them.
  const TQvNum& JimuCd();
  const String& JimuName();
  const String& BunruiCd();
  // Installed version of the year's program, as display text and as a compact code.
  String SysVerStr();
  String SysVer();
  // Number of employees, counted afresh in the year database at every read. A negative value
  // forgets the count, and the count never touches IsAlt.
  Integer StaffCnt();
  void SetStaffCnt(Integer Value);
  bool IsStaffCntKnown() const { return !FStaffCnt.IsNull(); }
  // Client code, year and the year's data version are set.
  bool TourokuCheck();
  // Folder of the filing-history database: the "\Trn" folder of the client's storage folder of
  // the year; found once, empty (and looked for again) while DBPath's drive, the codes or the
  // year are missing. The assertion on the server edition.
  const String& RirekiDbPath();
  TprocessModeDiv ProcMode() const { return FProcMode; }
  void SetProcMode(TprocessModeDiv Value) { FProcMode = Value; }
  // The process-mode items of the year, owned by the record: read from the process-mode file
  // until a read succeeds (not while the codes or the year are missing). The assertion on the
  // server edition.
  TProcModeItems& ProcModeItems();
  // False for a first filing, the stored flag for a later one; the assertion while the
  // items name neither.
  bool IsMsgOf251Displayed();
  void SetIsMsgOf251Displayed(bool Value) { FIsMsgOf251Displayed = Value; }
  // Linked with a product of the system family (RendoNow rdQv2, or rdQv2AO .. rdVantorKojin).
  bool IsRendoQvSeries() const;
  // Folder name that receives the results of the linkage with another product.
  String QvRendoFolder() const;
  bool IsAdvance() const { return FIsAdvance; }
  void SetIsAdvance(bool Value) { FIsAdvance = Value; }
  TGoukeiMakeDiv GoukeiMakeDiv() const { return FGoukeiMakeDiv; }
  void SetGoukeiMakeDiv(TGoukeiMakeDiv Value) { FGoukeiMakeDiv = Value; }

  // ---- Stored properties, in the order of their KANYO columns

  // 0 .. 999. Every code path that needs the client code reads it here: the client code of
  // the application-wide client context, once one is set, replaces the record's own.
  const TQvNum& Cd();
  void SetCd(const TQvNum& Value);
  const String& DataVer() const { return FDataVer; }
  void SetDataVer(const String& Value);
  const TssDate& LastDate() const { return FLastDate; }
  void SetLastDate(const TssDate& Value);
  const TQvNum& MakeYear() const { return FMakeYear; }
  void SetMakeYear(const TQvNum& Value);
  const String& Zip() const { return FZip; }
  void SetZip(const String& Value);
  const String& AddressKana() const { return FAddressKana; }
  void SetAddressKana(const String& Value);
  const String& Address1() const { return FAddress1; }
  void SetAddress1(const String& Value);
  const String& Address2() const { return FAddress2; }
  void SetAddress2(const String& Value);
  const String& Kana() const { return FKana; }
  void SetKana(const String& Value);
  const String& Kanji() const { return FKanji; }
  void SetKanji(const String& Value);
  const String& DaihyoKana() const { return FDaihyoKana; }
  void SetDaihyoKana(const String& Value);
  const String& DaihyoKanji() const { return FDaihyoKanji; }
  void SetDaihyoKanji(const String& Value);
  const String& DaihyoYakushoku() const { return FDaihyoYakushoku; }
  void SetDaihyoYakushoku(const String& Value);
  const String& ZeimushoName() const { return FZeimushoName; }
  void SetZeimushoName(const String& Value);
  const String& ZeimushoNo() const { return FZeimushoNo; }
  void SetZeimushoNo(const String& Value);
  const String& SeiriNo() const { return FSeiriNo; }
  void SetSeiriNo(const String& Value);
  // 0 .. 9999.
  const TQvNum& GyouShumokuCD() const { return FGyouShumokuCD; }
  void SetGyouShumokuCD(const TQvNum& Value);
  const String& GyouShumoku1() const { return FGyouShumoku1; }
  void SetGyouShumoku1(const String& Value);
  const String& GyouShumoku2() const { return FGyouShumoku2; }
  void SetGyouShumoku2(const String& Value);
  const String& Tel1() const { return FTel1; }
  void SetTel1(const String& Value);
  const String& Tel2() const { return FTel2; }
  void SetTel2(const String& Value);
  const String& Tel3() const { return FTel3; }
  void SetTel3(const String& Value);
  const String& KeiriSekinin() const { return FKeiriSekinin; }
  void SetKeiriSekinin(const String& Value);
  const String& OutouKakari() const { return FOutouKakari; }
  void SetOutouKakari(const String& Value);
  const String& OutouSha() const { return FOutouSha; }
  void SetOutouSha(const String& Value);
  const String& OutouTel1() const { return FOutouTel1; }
  void SetOutouTel1(const String& Value);
  const String& OutouTel2() const { return FOutouTel2; }
  void SetOutouTel2(const String& Value);
  const String& OutouTel3() const { return FOutouTel3; }
  void SetOutouTel3(const String& Value);
  const String& Naisen() const { return FNaisen; }
  void SetNaisen(const String& Value);
  const TQvNum& TantoCd() const { return FTantoCd; }
  void SetTantoCd(const TQvNum& Value);
  const String& TantoName() const { return FTantoName; }
  void SetTantoName(const String& Value);
  // A change moves UchiwakeRendoDiv and NoufuRendoDiv from lcDone to lcNeedCalc.
  TNouki NoukiFLG() const { return FNoukiFLG; }
  void SetNoukiFLG(TNouki Value);
  // 0 .. 99.
  const TQvNum& TodouhuCD() const { return FTodouhuCD; }
  void SetTodouhuCD(const TQvNum& Value);
  TRendo RendoNow() const { return FRendoNow; }
  void SetRendoNow(TRendo Value);
  const String& PayWay() const { return FPayWay; }
  void SetPayWay(const String& Value);
  const String& PayDay() const { return FPayDay; }
  void SetPayDay(const String& Value);
  const String& BankName() const { return FBankName; }
  void SetBankName(const String& Value);
  const String& BankBranch() const { return FBankBranch; }
  void SetBankBranch(const String& Value);
  const String& BankAddress1() const { return FBankAddress1; }
  void SetBankAddress1(const String& Value);
  const String& BankAddress2() const { return FBankAddress2; }
  void SetBankAddress2(const String& Value);
  TIraiDiv IraiDiv() const { return FIraiDiv; }
  void SetIraiDiv(TIraiDiv Value);
  TNohinDiv NohinDiv() const { return FNohinDiv; }
  void SetNohinDiv(TNohinDiv Value);
  TPrDirectionHyo HokokuDiv() const { return FHokokuDiv; }
  void SetHokokuDiv(TPrDirectionHyo Value);
  TPrDirection BoDiv() const { return FBoDiv; }
  void SetBoDiv(TPrDirection Value);
  TRankDiv RankDiv() const { return FRankDiv; }
  void SetRankDiv(TRankDiv Value);
  bool ZenshokuDiv() const { return TBoolToBoolean(FZenshokuDiv); }
  void SetZenshokuDiv(bool Value);
  bool MisaiDspDiv() const { return TBoolToBoolean(FMisaiDspDiv); }
  void SetMisaiDspDiv(bool Value);
  bool NenDspDiv() const { return TBoolToBoolean(FNenDspDiv); }
  void SetNenDspDiv(bool Value);
  bool SaveDiv() const { return TBoolToBoolean(FSaveDiv); }
  void SetSaveDiv(bool Value);
  // Payment month (a date on the first of the month) and payment date of slot 0 .. 28;
  // another index reads nullptr and writes nothing.
  const TssDate* SupM(Integer Index) const;
  void SetSupM(Integer Index, const TssDate& Value);
  const TssDate* SupDate(Integer Index) const;
  void SetSupDate(Integer Index, const TssDate& Value);
  TListCalcDiv SaGoukeiRendoDiv() const { return FSaGoukeiRendoDiv; }
  void SetSaGoukeiRendoDiv(TListCalcDiv Value);
  TListCalcDiv UchiwakeRendoDiv() const { return FUchiwakeRendoDiv; }
  void SetUchiwakeRendoDiv(TListCalcDiv Value);
  TListCalcDiv HaitoRendodDiv() const { return FHaitoRendodDiv; }
  void SetHaitoRendodDiv(TListCalcDiv Value);
  TListCalcDiv MinashiRendoDiv() const { return FMinashiRendoDiv; }
  void SetMinashiRendoDiv(TListCalcDiv Value);
  TListCalcDiv SoukatsuRendoDiv() const { return FSoukatsuRendoDiv; }
  void SetSoukatsuRendoDiv(TListCalcDiv Value);
  TListCalcDiv NoufuRendoDiv() const { return FNoufuRendoDiv; }
  void SetNoufuRendoDiv(TListCalcDiv Value);
  TKeiriDiv KeiriDiv() const { return FKeiriDiv; }
  void SetKeiriDiv(TKeiriDiv Value);
  TMachineDiv MachineDiv() const { return FMachineDiv; }
  void SetMachineDiv(TMachineDiv Value);
  TMediaDiv MediaDiv() const { return FMediaDiv; }
  void SetMediaDiv(TMediaDiv Value);
  TNenInpDiv NenInpDiv() const { return FNenInpDiv; }
  void SetNenInpDiv(TNenInpDiv Value);
  TPayInpDiv PayInpDiv() const { return FPayInpDiv; }
  void SetPayInpDiv(TPayInpDiv Value);
  TShahoInpDiv ShahoInpDiv() const { return FShahoInpDiv; }
  void SetShahoInpDiv(TShahoInpDiv Value);
  const String& NoufuZeimushoNo() const { return FNoufuZeimushoNo; }
  void SetNoufuZeimushoNo(const String& Value);
  const String& Y41DataVer() const { return FY41DataVer; }
  void SetY41DataVer(const String& Value);
  TPrDirection NextBoDiv() const { return FNextBoDiv; }
  void SetNextBoDiv(TPrDirection Value);
  TPrDirection NextTaDiv() const { return FNextTaDiv; }
  void SetNextTaDiv(TPrDirection Value);
  TListCalcDiv ReGoukeiRendoDiv() const { return FReGoukeiRendoDiv; }
  void SetReGoukeiRendoDiv(TListCalcDiv Value);
  TListCalcDiv HoshuRendoDiv() const { return FHoshuRendoDiv; }
  void SetHoshuRendoDiv(TListCalcDiv Value);
  TListCalcDiv FudoSiyoRendoDiv() const { return FFudoSiyoRendoDiv; }
  void SetFudoSiyoRendoDiv(TListCalcDiv Value);
  TListCalcDiv FudoYuzuRendoDiv() const { return FFudoYuzuRendoDiv; }
  void SetFudoYuzuRendoDiv(TListCalcDiv Value);
  TListCalcDiv FudoAsenRendoDiv() const { return FFudoAsenRendoDiv; }
  void SetFudoAsenRendoDiv(TListCalcDiv Value);
  const String& SeiriNo1() const { return FSeiriNo1; }
  void SetSeiriNo1(const String& Value);
  const String& SeiriNo2() const { return FSeiriNo2; }
  void SetSeiriNo2(const String& Value);
  // Index 0 as entered, 1 as calculated, 2 as revised; another index reads nullptr and
  // writes nothing.
  const TQvNum* JyuKyuCnt(Integer Index) const;
  void SetJyuKyuCnt(Integer Index, const TQvNum& Value);
  const TQvNum* TownCnt(Integer Index) const;
  void SetTownCnt(Integer Index, const TQvNum& Value);
  TBioDiv BioDiv() const { return FBioDiv; }
  void SetBioDiv(TBioDiv Value);
  TBastDiv BastDiv() const { return FBastDiv; }
  void SetBastDiv(TBastDiv Value);
  // A change moves SoukatsuRendoDiv from lcDone to lcNeedCalc.
  TJuminzeiDiv JuminzeiDiv() const { return FJuminzeiDiv; }
  void SetJuminzeiDiv(TJuminzeiDiv Value);
  // Id high-water mark of the salary slips (SAMAXID).
  const TQvNum& SaMaxId() const { return FSaMaxId; }
  void SetSaMaxId(const TQvNum& Value);
  const String& Nozeisha_ID() const { return FNozeisha_ID; }
  void SetNozeisha_ID(const String& Value);
  const TQvNum& Teisyutsu_Day_Gengo() const { return FTeisyutsu_Day_Gengo; }
  void SetTeisyutsu_Day_Gengo(const TQvNum& Value);
  const TQvNum& Teisyutsu_Day_YY() const { return FTeisyutsu_Day_YY; }
  void SetTeisyutsu_Day_YY(const TQvNum& Value);
  const TQvNum& Teisyutsu_Day_MM() const { return FTeisyutsu_Day_MM; }
  void SetTeisyutsu_Day_MM(const TQvNum& Value);
  const TQvNum& Teisyutsu_Day_DD() const { return FTeisyutsu_Day_DD; }
  void SetTeisyutsu_Day_DD(const TQvNum& Value);
  const String& Daihyo_Zip() const { return FDaihyo_Zip; }
  void SetDaihyo_Zip(const String& Value);
  const String& Daihyo_Address1() const { return FDaihyo_Address1; }
  void SetDaihyo_Address1(const String& Value);
  const String& Daihyo_Address2() const { return FDaihyo_Address2; }
  void SetDaihyo_Address2(const String& Value);
  bool Kanpu_NextYearDiv() const { return TBoolToBoolean(FKanpu_NextYearDiv); }
  void SetKanpu_NextYearDiv(bool Value);
  TDairi_YouDiv Dairi_YouDiv() const { return FDairi_YouDiv; }
  void SetDairi_YouDiv(TDairi_YouDiv Value);
  // A change while SoukatsuRendoDiv is lcDone moves it to lcNeedCalc.
  bool Kyuho_AllTeishutuDiv() const { return TBoolToBoolean(FKyuho_AllTeishutuDiv); }
  void SetKyuho_AllTeishutuDiv(bool Value);
  // The kind of organisation; a change also fits the payer display and the personal and
  // corporate numbers to the new kind.
  THjnSoshikiDiv HjnSoshikiDiv() const { return FHjnSoshikiDiv; }
  void SetHjnSoshikiDiv(THjnSoshikiDiv Value);
  bool ClientShinkokuDiv() const { return TBoolToBoolean(FClientShinkokuDiv); }
  void SetClientShinkokuDiv(bool Value);
  const String& User_ID() const { return FUser_ID; }
  void SetUser_ID(const String& Value);
  TMediaDiv ReGensen_Mediadiv() const { return FReGensen_Mediadiv; }
  void SetReGensen_Mediadiv(TMediaDiv Value);
  TMediaDiv Hoshu_Mediadiv() const { return FHoshu_Mediadiv; }
  void SetHoshu_Mediadiv(TMediaDiv Value);
  TMediaDiv FudoSiyo_Mediadiv() const { return FFudoSiyo_Mediadiv; }
  void SetFudoSiyo_Mediadiv(TMediaDiv Value);
  TMediaDiv FudoYuzu_Mediadiv() const { return FFudoYuzu_Mediadiv; }
  void SetFudoYuzu_Mediadiv(TMediaDiv Value);
  TMediaDiv FudoAsen_Mediadiv() const { return FFudoAsen_Mediadiv; }
  void SetFudoAsen_Mediadiv(TMediaDiv Value);
  TNextYearSofuDiv NextYearSofuDiv() const { return FNextYearSofuDiv; }
  void SetNextYearSofuDiv(TNextYearSofuDiv Value);
  const String& OutouKana() const { return FOutouKana; }
  void SetOutouKana(const String& Value);
  TMediaDiv AllMediaDiv() const { return FAllMediaDiv; }
  void SetAllMediaDiv(TMediaDiv Value);
  bool AllMediaInputDiv() const { return TBoolToBoolean(FAllMediaInputDiv); }
  void SetAllMediaInputDiv(bool Value);
  // Id high-water marks of the retirement-income, fee and real-estate records.
  const TQvNum& ReGenMaxId() const { return FReGenMaxId; }
  void SetReGenMaxId(const TQvNum& Value);
  const TQvNum& HoshuMaxId() const { return FHoshuMaxId; }
  void SetHoshuMaxId(const TQvNum& Value);
  const TQvNum& SiyoMaxId() const { return FSiyoMaxId; }
  void SetSiyoMaxId(const TQvNum& Value);
  const TQvNum& YuzuMaxId() const { return FYuzuMaxId; }
  void SetYuzuMaxId(const TQvNum& Value);
  const TQvNum& AsenMaxId() const { return FAsenMaxId; }
  void SetAsenMaxId(const TQvNum& Value);
  // Change marks of the record tables.
  TListCalcDiv IsChangeSaGensen() const { return FIsChangeSaGensen; }
  void SetIsChangeSaGensen(TListCalcDiv Value);
  TListCalcDiv IsChangeReGensen() const { return FIsChangeReGensen; }
  void SetIsChangeReGensen(TListCalcDiv Value);
  TListCalcDiv IsChangeHoshu() const { return FIsChangeHoshu; }
  void SetIsChangeHoshu(TListCalcDiv Value);
  TListCalcDiv IsChangeFudoSiyo() const { return FIsChangeFudoSiyo; }
  void SetIsChangeFudoSiyo(TListCalcDiv Value);
  TListCalcDiv IsChangeFudoYuzu() const { return FIsChangeFudoYuzu; }
  void SetIsChangeFudoYuzu(TListCalcDiv Value);
  TListCalcDiv IsChangeFudoAsen() const { return FIsChangeFudoAsen; }
  void SetIsChangeFudoAsen(TListCalcDiv Value);
  // Id high-water marks of the housing loans and the dependants.
  const TQvNum& JyutakuMaxId() const { return FJyutakuMaxId; }
  void SetJyutakuMaxId(const TQvNum& Value);
  const TQvNum& FuyoMaxId() const { return FFuyoMaxId; }
  void SetFuyoMaxId(const TQvNum& Value);
  TeTaxShinkokuDiv eTaxShinkokuDiv() const { return FeTaxShinkokuDiv; }
  void SeteTaxShinkokuDiv(TeTaxShinkokuDiv Value);
  // Change marks of the summary tables.
  TListCalcDiv IsChangeSaSum() const { return FIsChangeSaSum; }
  void SetIsChangeSaSum(TListCalcDiv Value);
  TListCalcDiv IsChangeReSum() const { return FIsChangeReSum; }
  void SetIsChangeReSum(TListCalcDiv Value);
  TListCalcDiv IsChangeHoshuSum() const { return FIsChangeHoshuSum; }
  void SetIsChangeHoshuSum(TListCalcDiv Value);
  TListCalcDiv IsChangeSiyoSum() const { return FIsChangeSiyoSum; }
  void SetIsChangeSiyoSum(TListCalcDiv Value);
  TListCalcDiv IsChangeYuzuSum() const { return FIsChangeYuzuSum; }
  void SetIsChangeYuzuSum(TListCalcDiv Value);
  TListCalcDiv IsChangeAsenSum() const { return FIsChangeAsenSum; }
  void SetIsChangeAsenSum(TListCalcDiv Value);
  bool IsAllMediaETax() const { return TBoolToBoolean(FIsAllMediaETax); }
  void SetIsAllMediaETax(bool Value);
  const TQvNum& SiyoBkenMaxId() const { return FSiyoBkenMaxId; }
  void SetSiyoBkenMaxId(const TQvNum& Value);
  const String& HojinNo() const { return FHojinNo; }
  void SetHojinNo(const String& Value);
  const String& KojinNo_GUID() const { return FKojinNo_GUID; }
  void SetKojinNo_GUID(const String& Value);
  const String& KojinNo_Reason() const { return FKojinNo_Reason; }
  void SetKojinNo_Reason(const String& Value);
  // Any new value but cpdDirect empties the seven payer texts.
  TChoshoPayerDispDiv Payer_DispDiv() const { return FPayer_DispDiv; }
  void SetPayer_DispDiv(TChoshoPayerDispDiv Value);
  const String& Payer_Address1() const { return FPayer_Address1; }
  void SetPayer_Address1(const String& Value);
  const String& Payer_Address2() const { return FPayer_Address2; }
  void SetPayer_Address2(const String& Value);
  const String& Payer_Name() const { return FPayer_Name; }
  void SetPayer_Name(const String& Value);
  const String& Payer_Tel1() const { return FPayer_Tel1; }
  void SetPayer_Tel1(const String& Value);
  const String& Payer_Tel2() const { return FPayer_Tel2; }
  void SetPayer_Tel2(const String& Value);
  const String& Payer_Tel3() const { return FPayer_Tel3; }
  void SetPayer_Tel3(const String& Value);
  const String& Payer_HojinNo() const { return FPayer_HojinNo; }
  void SetPayer_HojinNo(const String& Value);
  THonten_IkkatuDiv Honten_IkkatuDiv() const { return FHonten_IkkatuDiv; }
  void SetHonten_IkkatuDiv(THonten_IkkatuDiv Value);
  TTokuchoTuuchi_GetWay TokuchoTuuchi_GetWay() const { return FTokuchoTuuchi_GetWay; }
  void SetTokuchoTuuchi_GetWay(TTokuchoTuuchi_GetWay Value);
  const String& TokuchoTuuchi_MailAddr() const { return FTokuchoTuuchi_MailAddr; }
  void SetTokuchoTuuchi_MailAddr(const String& Value);

 private:
  // The setter families. A text takes its width and its marks from its member's column.
  void SetText(String& Field, const String& Value);
  void SetNum(TQvNum& Field, const TQvNum& Value);
  void SetDate(TssDate& Field, const TssDate& Value);
  void SetFlag(TBool& Field, bool Value);
  template <class E>
  void SetEnum(E& Field, E Value);
  template <class E>
  void SetEEnum(E& Field, E Value);

  void ClearPayerTexts();
  void ApplyHjnSoshikiDiv(THjnSoshikiDiv Value);
  void MoveSlotsToNextYear(bool ClrPayData);
  void MigrateMediaKinds();
  void ResetMarksForNextYear();
  void SetRanges();
  // A new record of the previous year of kanyo, owned by the caller.
  static std::unique_ptr<TKanyo> ReadZenKanyo(const TKanyo& kanyo);

  TWriteMode FWriteMode = wmAppend;
  bool FIsAlt = false;
  // What the record read from its row, by which its write tells its own changes.
  TY40ReadImage FReadImage;
  bool FNeedUpDateChosho = false;
  String FExePath;
  String FDBPath;
  String FStartPath;
  String FCldtPath;
  TQvNum FJimuCd;
  String FJimuName;
  String FBunruiCd;
  TQvNum FStaffCnt;
  String FRirekiDbPath;
  TprocessModeDiv FProcMode = pmdInit;
  std::unique_ptr<TProcModeItems> FProcModeItems;
  bool FIsMsgOf251Displayed = false;
  bool FIsAdvance = false;
  TGoukeiMakeDiv FGoukeiMakeDiv = gmdInit;
  // The input forms as last read or written (for the conversion of a changed form).
  TNenInpDiv FOrgNenInpDiv = nidBo;
  TPayInpDiv FOrgPayInpDiv = pdTotal;
  TShahoInpDiv FOrgShahoInpDiv = shdTotal;
  // The application-wide client code that can stand in for Cd.
  TQvNum FCommonKanyoCd;
  // The previous-year records that GetZenKanyo gave out for this record.
  std::vector<std::unique_ptr<TKanyo>> FZenKanyo;

  TQvNum FCd;
  String FDataVer;
  TssDate FLastDate;
  TQvNum FMakeYear;
  String FZip;
  String FAddressKana;
  String FAddress1;
  String FAddress2;
  String FKana;
  String FKanji;
  String FDaihyoKana;
  String FDaihyoKanji;
  String FDaihyoYakushoku;
  String FZeimushoName;
  String FZeimushoNo;
  String FSeiriNo;
  TQvNum FGyouShumokuCD;
  String FGyouShumoku1;
  String FGyouShumoku2;
  String FTel1;
  String FTel2;
  String FTel3;
  String FKeiriSekinin;
  String FOutouKakari;
  String FOutouSha;
  String FOutouTel1;
  String FOutouTel2;
  String FOutouTel3;
  String FNaisen;
  TQvNum FTantoCd;
  String FTantoName;
  TNouki FNoukiFLG = nkInit;
  TQvNum FTodouhuCD;
  TRendo FRendoNow = rdAlone;
  String FPayWay;
  String FPayDay;
  String FBankName;
  String FBankBranch;
  String FBankAddress1;
  String FBankAddress2;
  TIraiDiv FIraiDiv = idInit;
  TNohinDiv FNohinDiv = ndInit;
  TPrDirectionHyo FHokokuDiv = pdhInit;
  TPrDirection FBoDiv = pdInit;
  TRankDiv FRankDiv = raInit;
  TBool FZenshokuDiv = blTrue;
  TBool FMisaiDspDiv = blFalse;
  TBool FNenDspDiv = blFalse;
  TBool FSaveDiv = blFalse;
  std::array<TssDate, KanyoSupSlotCount> FSupM;
  std::array<TssDate, KanyoSupSlotCount> FSupDate;
  TListCalcDiv FSaGoukeiRendoDiv = lcInit;
  TListCalcDiv FUchiwakeRendoDiv = lcInit;
  TListCalcDiv FHaitoRendodDiv = lcInit;
  TListCalcDiv FMinashiRendoDiv = lcInit;
  TListCalcDiv FSoukatsuRendoDiv = lcInit;
  TListCalcDiv FNoufuRendoDiv = lcInit;
  TKeiriDiv FKeiriDiv = kedInit;
  TMachineDiv FMachineDiv = mdInit;
  TMediaDiv FMediaDiv = medInit;
  TNenInpDiv FNenInpDiv = nidBo;
  TPayInpDiv FPayInpDiv = pdTotal;
  TShahoInpDiv FShahoInpDiv = shdTotal;
  String FNoufuZeimushoNo;
  String FY41DataVer;
  TPrDirection FNextBoDiv = pdInit;
  TPrDirection FNextTaDiv = pdInit;
  TListCalcDiv FReGoukeiRendoDiv = lcInit;
  TListCalcDiv FHoshuRendoDiv = lcInit;
  TListCalcDiv FFudoSiyoRendoDiv = lcInit;
  TListCalcDiv FFudoYuzuRendoDiv = lcInit;
  TListCalcDiv FFudoAsenRendoDiv = lcInit;
  String FSeiriNo1;
  String FSeiriNo2;
  std::array<TQvNum, KanyoCntCount> FJyuKyuCnt;
  std::array<TQvNum, KanyoCntCount> FTownCnt;
  TBioDiv FBioDiv = bdNotPrn;
  TBastDiv FBastDiv = bsdOk;
  TJuminzeiDiv FJuminzeiDiv = jdSp;
  TQvNum FSaMaxId;
  String FNozeisha_ID;
  TQvNum FTeisyutsu_Day_Gengo;
  TQvNum FTeisyutsu_Day_YY;
  TQvNum FTeisyutsu_Day_MM;
  TQvNum FTeisyutsu_Day_DD;
  String FDaihyo_Zip;
  String FDaihyo_Address1;
  String FDaihyo_Address2;
  TBool FKanpu_NextYearDiv = blFalse;
  TDairi_YouDiv FDairi_YouDiv = dydInit;
  TBool FKyuho_AllTeishutuDiv = blTrue;
  THjnSoshikiDiv FHjnSoshikiDiv = hsdInit;
  TBool FClientShinkokuDiv = blTrue;
  String FUser_ID;
  TMediaDiv FReGensen_Mediadiv = medInit;
  TMediaDiv FHoshu_Mediadiv = medInit;
  TMediaDiv FFudoSiyo_Mediadiv = medInit;
  TMediaDiv FFudoYuzu_Mediadiv = medInit;
  TMediaDiv FFudoAsen_Mediadiv = medInit;
  TNextYearSofuDiv FNextYearSofuDiv = nsdInit;
  String FOutouKana;
  TMediaDiv FAllMediaDiv = medInit;
  TBool FAllMediaInputDiv = blFalse;
  TQvNum FReGenMaxId;
  TQvNum FHoshuMaxId;
  TQvNum FSiyoMaxId;
  TQvNum FYuzuMaxId;
  TQvNum FAsenMaxId;
  TListCalcDiv FIsChangeSaGensen = lcInit;
  TListCalcDiv FIsChangeReGensen = lcInit;
  TListCalcDiv FIsChangeHoshu = lcInit;
  TListCalcDiv FIsChangeFudoSiyo = lcInit;
  TListCalcDiv FIsChangeFudoYuzu = lcInit;
  TListCalcDiv FIsChangeFudoAsen = lcInit;
  TQvNum FJyutakuMaxId;
  TQvNum FFuyoMaxId;
  TeTaxShinkokuDiv FeTaxShinkokuDiv = etsInit;
  TListCalcDiv FIsChangeSaSum = lcInit;
  TListCalcDiv FIsChangeReSum = lcInit;
  TListCalcDiv FIsChangeHoshuSum = lcInit;
  TListCalcDiv FIsChangeSiyoSum = lcInit;
  TListCalcDiv FIsChangeYuzuSum = lcInit;
  TListCalcDiv FIsChangeAsenSum = lcInit;
  TBool FIsAllMediaETax = blFalse;
  TQvNum FSiyoBkenMaxId;
  String FHojinNo;
  String FKojinNo_GUID;
  String FKojinNo_Reason;
  TChoshoPayerDispDiv FPayer_DispDiv = cpdInit;
  String FPayer_Address1;
  String FPayer_Address2;
  String FPayer_Name;
  String FPayer_Tel1;
  String FPayer_Tel2;
  String FPayer_Tel3;
  String FPayer_HojinNo;
  THonten_IkkatuDiv FHonten_IkkatuDiv = hidInit;
  TTokuchoTuuchi_GetWay FTokuchoTuuchi_GetWay = ttgShomem;
  String FTokuchoTuuchi_MailAddr;
};

// The columns of KANYO in table order, each with its member of TKanyo.
const TY40ColumnTable<TKanyo>& KanyoColumns();

// The KANYO change counter: moved by every write and delete of a client controller; a
// controller that finds it moved reopens its query before its next use.
TY40TableCounter& KanyoChangeCounter();

// The entry "GetNewNameFromNewCode" of the industry-code library "KOTAB.DLL": the industry
// name of a four-digit code text.
using TGetNewNameFromNewCode = String(const String& Code);

class TKanyoDBCtrl : public TY40ClassBase {
  CLASS_INFO(TKanyoDBCtrl, TY40ClassBase)

 public:
  TKanyoDBCtrl();
  TKanyoDBCtrl(const TKanyoDBCtrl&) = delete;
  TKanyoDBCtrl& operator=(const TKanyoDBCtrl&) = delete;
  ~TKanyoDBCtrl() override;

  // The client-data folder; its database is Path\Trn\Y40DATA.KFB, or Path\Y40DATA.KFB with
  // IsTmp. A new folder closes the query; the cached record stays.
  const String& Path() const { return FPath; }
  void SetPath(const String& Value);
  // The database lies directly in Path (a previous year's "\Zen" folder). Set before use.
  void SetIsTmp(bool Value) { FIsTmp = Value; }

  // The client record of the database, read once and cached; nullptr when the table has no
  // row or Path is empty. Owned by the controller: callers copy it with Assign.
  TKanyo* Kanyo();
  // The client record of code KCD, read anew into the cache; nullptr when there is none (the
  // cache then stays as it was).
  TKanyo* Find(Integer KCD);
  bool IsExist(Integer KCD);
  // Writes the record by its WriteMode: an update rewrites the row of the record's client
  // code only when the record IsAlt, after the client's data were converted to its changed
  // input forms (ConvertForInpDivChange, which may raise before the row is posted); an append
  // adds a row as given. ECdError "コードが設定されていません" without a client code,
  // "コードが重複しています" when appending a code that exists.
  void Write(TKanyo* Kanyo);
  // Deletes the row of the record's client code; nothing without a code or without its row.
  void Delete(TKanyo* Kanyo);

  // The query runs on Owner's connection from now on, and so inside Owner's transaction; the
  // path still names the database. Owner must outlive the controller.
  void ShareConnectionOf(ZOZConnectDataModule& Owner);

 private:
  void OpenKanyoQuery();
  void CloseKanyoQuery();
  String DatabaseFile() const;
  // A new record read from the current row.
  std::unique_ptr<TKanyo> ReadKanyoFields();
  void WriteKanyoFields(TKanyo& Kanyo, bool Update);
  // Puts the query on the row of the record's client code; False when there is none.
  bool LocateCd(TKanyo& Kanyo);
  void FillGyouShumokuNames(TKanyo& Kanyo);
  void CacheCopyOf(const TKanyo& Kanyo);

  std::unique_ptr<ZOZConnectDataModule> FFBConnect;
  TFDQuery& FqryKanyo;
  Integer FNeedRefresh = 0;
  std::unique_ptr<TKanyo> FKanyo;
  String FPath;
  bool FIsTmp = false;
};

// The four salary linked totals of the client (SaGoukeiRendoDiv, UchiwakeRendoDiv,
// SoukatsuRendoDiv, NoufuRendoDiv) that are lcDone become lcNeedCalc through their setters.
// Nothing for nullptr.
void ResetKanyoLinkedTotals(TKanyo* Kanyo);
// Every row of Table gets the client's address, name and telephone as its payer columns
// (PAYERADDRESS1, PAYERADDRESS2, PAYERNAME, PAYERTEL1 .. PAYERTEL3), bound as parameters.
// Table is the calling controller's own constant. Nothing for nullptr.
void UpdatePayerColumns(ZOZConnectDataModule& Connection, TKanyo* Kanyo, const String& Table);
