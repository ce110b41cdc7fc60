#include "BUILD/COMMON/Y40DataBranchCommon.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/SOURCE/DBCLASS/Y40ELRireki.h"
#include "BUILD/SOURCE/DBCLASS/Y40ETRireki.h"
#include "BUILD/SOURCE/DBCLASS/Y40FudoAsen.h"
#include "BUILD/SOURCE/DBCLASS/Y40FudoSiyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40FudoYuzu.h"
#include "BUILD/SOURCE/DBCLASS/Y40Hoshu.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40ReGensen.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensenDBCtrl.h"
#include "BUILD/SOURCE/DBCLASS/Y40SumTables.h"
#include "datamodel/Y40DBCommon.h"
#include "datamodel/Y40MyData.h"
#include "datamodel/Y4xFBConnect.h"
#include "environment/Y40ProgramFolder.h"
#include "environment/Y40SuiteFolder.h"
#include "environment/aaCDMCtrl.h"
#include "environment/aaCDMScan.h"
#include "environment/ssFCtrl.h"
#include "foundation/ssDll.h"
#include "foundation/ssFilePattern.h"
#include "foundation/ssIniFil.h"
#include "foundation/ssStrUty.h"
#include "foundation/ssUtils.h"
#include "foundation/sslha32.h"
#include "platform/libs/NxDtCtrl.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessagePump.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/win/FileOperations.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Find.h"

namespace {

constexpr char16_t ControlFile[] = u"Cldtctrl";
// The walk reports neither hidden nor system files.
constexpr Integer WalkedFileAttr = faReadOnly | faArchive | faNormal | faTemporary;

String ChildPath(const String& Dir, const String& Name) {
  return IncludeTrailingPathDelimiter(Dir) + Name;
}

// Folders whose names begin with "." are never walked, nor links to folders, which may lead
// round to a folder of the walk.
bool IsWalkedFolder(const TSearchRec& Rec) { return !StartsStr(u".", Rec.Name) && !IsFolderLinkEntry(Rec); }

// The names found in Dir by the mask, in the order of the search.
std::vector<String> FindNames(const String& Dir, const String& Mask, Integer Attr, bool Folders) {
  std::vector<String> names;
  TSearchRec rec;
  if (FindFirst(ChildPath(Dir, Mask), Attr, rec) != 0) return names;
  do {
    const bool isFolder = (rec.Attr & faDirectory) != 0;
    if (isFolder == Folders && (!Folders || IsWalkedFolder(rec))) names.push_back(rec.Name);
  } while (FindNext(rec) == 0);
  FindClose(rec);
  return names;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TProcModeItems

TProcModeItems::TProcModeItems() = default;

void TProcModeItems::Assign(const TProcModeItems& Source) {
  ProcessDiv = Source.ProcessDiv;
  IsSansho = Source.IsSansho;
  HasNextData = Source.HasNextData;
  Id.Assign(Source.Id);
  IsDataBranch = Source.IsDataBranch;
  IsTounen = Source.IsTounen;
  ETaxSendStatus = Source.ETaxSendStatus;
  IsReadingCompleted = Source.IsReadingCompleted;
}

// ---------------------------------------------------------------------------------------
// TSearchET

TSearchET::TSearchET() = default;

String TSearchET::Execute(Integer iYear, const String& sPath) {
  FNenbun = iYear;
  const String target = ExcludeTrailingPathDelimiter(sPath);
  if (!DirectoryExists(target)) throw CreateIoError(2);
  WalkFolder(target);
  return FTargetPath;
}

// Files first, then the sub-folders in turn (neither those beginning with "." nor links);
// the walk ends at the first folder found. The window messages run on entering each folder and
// after each control file, so that a long walk keeps the screen alive.
bool TSearchET::WalkFolder(const String& Dir) {
  ProcessMessages();
  const bool hasControlFile = !FindNames(Dir, ControlFile, WalkedFileAttr, false).empty();
  if (hasControlFile && IsYearFolder(Dir)) {
    FTargetPath = Dir;
    return true;
  }
  if (hasControlFile) ProcessMessages();
  for (const String& name : FindNames(Dir, u"*.*", faAnyFile, true)) {
    if (WalkFolder(ChildPath(Dir, name))) return true;
  }
  return false;
}

// Folders whose names end in "0000" hold no year's data.
bool TSearchET::IsYearFolder(const String& Dir) const {
  if (EndsStr(u"0000", Dir)) return false;
  std::unique_ptr<TssIniFile> ini = OpenLockedIni(ControlFile, Dir, 30, 200);
  const String value = ReadIniString(*ini, u"SYSTEM1", u"999902");
  CloseLockedIni(std::move(ini));
  return !value.empty() && StrToInt(value) == FNenbun;
}

namespace {

constexpr char16_t Unit[] = u"BUILD\\COMMON\\Y40DataBranchCommon";
constexpr char16_t ProcModeFile[] = u"ProcMode.Ini";
constexpr char16_t ETaxSystemId[] = u"ETAX40_W";
constexpr char ETaxSystemIdAnsi[] = "ETAX40_W";
constexpr char16_t ETSendFile[] = u"Y40ETSnd.ini";
constexpr char16_t ELSendFile[] = u"Y40ELSnd.ini";
constexpr char16_t HistoryArchive[] = u"ZelDt.lzh";
// The ini files of other programs: a short wait for their lock.
constexpr Integer ForeignIniRetry = 10;
constexpr Integer ForeignIniWait = 10;
constexpr Integer ProcModeItemCount = 8;

// base + tail, or empty for an empty base: a path never starts at the root of whatever drive
// is current.
String Below(const String& base, const String& tail) { return base.empty() ? String() : base + tail; }

// Office, client and personal codes become folder names: digits only.
bool IsCode(const String& s) { return !s.empty() && IsNumericStr(s); }
bool HasClientCodes(const TMyCommonObj& c) { return IsCode(c.JimuCD()) && IsCode(c.KanyoCD()); }
// The codes that the data-control library is asked with: only codes of digits reach it.
bool HasServerCodes(const TMyCommonObj& c) { return HasClientCodes(c) && IsCode(c.KojinCD()); }

// A folder of the client below the statutory system's data folder: root\office+client + tail.
String StatutoryClientFolder(const TMyCommonObj& c, const String& tail) {
  if (!HasClientCodes(c)) return String();
  return Below(GetStatutoryDataRoot(), u"\\" + c.JimuCD() + c.KanyoCD() + tail);
}

// The history's backup folder of an attempt, as the backups record it; anything else (it comes
// with the client's data) names no folder.
bool IsAttemptPath(const String& path) {
  if (!StartsStr(u"\\ET\\", path) && !StartsStr(u"\\EL\\", path)) return false;
  return IsCode(path.substr(4));
}

void ResetProcModeItems(TProcModeItems& items) {
  items.Id.Clear();
  items.ProcessDiv = rpdInit;
  items.IsSansho = false;
  items.HasNextData = false;
  items.IsDataBranch = false;
  items.IsTounen = true;
  items.ETaxSendStatus = essInit;
  items.IsReadingCompleted = false;
}

// The eight items of an entry; none unless every item is a number of digits and the two
// ordinals are in range.
std::optional<std::vector<String>> ParseProcModeEntry(const String& value) {
  TStringList list;
  list.SetCommaText(value);
  if (list.Count() != ProcModeItemCount) return std::nullopt;
  std::vector<String> items;
  std::vector<Integer> numbers;
  for (Integer i = 0; i < list.Count(); ++i) {
    Integer number = 0;
    if (!IsCode(list.Strings(i)) || !TryStrToInt(list.Strings(i), number)) return std::nullopt;
    items.push_back(list.Strings(i));
    numbers.push_back(number);
  }
  if (numbers[1] > rpdResend || numbers[6] > essCompleted) return std::nullopt;
  return items;
}

template <class TCtrl>
std::optional<Integer> NewestHistoryId(const String& trnDir) {
  TCtrl ctrl(trnDir);
  const auto* row = ctrl.NowProc();
  const std::optional<Integer> id = row ? std::optional<Integer>(row->Id().AsInteger()) : std::nullopt;
  ctrl.Close();
  return id;
}

// The sending state of the newest attempt of the history kept in trnDir, from its section of
// the send-status file; essNotXmlConv without the file, and without any attempt in the history.
template <class TCtrl>
TEtaxSendStatus ReadSendStatus(const String& sendPath, const String& fileName, const String& trnDir,
                               const String& errorMessage) {
  if (sendPath.empty() || !FileExists(sendPath + u"\\_Normal\\" + fileName)) return essNotXmlConv;
  const std::optional<Integer> id = trnDir.empty() ? std::nullopt : NewestHistoryId<TCtrl>(trnDir);
  if (!id) return essNotXmlConv;
  std::unique_ptr<TssIniFile> ini =
      OpenLockedIni(fileName, sendPath + u"\\_Normal\\", ForeignIniRetry, ForeignIniWait);
  const String text = ini->ReadString(Format(u"%.2d", *id), u"SendStatus", u"0");
  CloseLockedIni(std::move(ini));
  static constexpr TEtaxSendStatus ByCode[] = {essUnTransmitted, essUnReceived, essReceiveError, essCompleted};
  const Integer code = StrToInt(text);
  if (code < 0 || code > 3) throw Exception(errorMessage);
  return ByCode[code];
}

// The companion's data-control library while it is loaded; unloaded with this object.
class TDataControlLibrary {
 public:
  TDataControlLibrary() : FDll(nullptr) {
    FDll.SetDllName(GetUvrFolderPath() + NxDtCtrlName);
    if (!FDll.Load()) return;
    FCheckDataOnSV = reinterpret_cast<TCheckDataOnSV*>(FDll.GetFuncAddress(AnsiString("CheckDataOnSV")));
    FGetDataPath = reinterpret_cast<TNxGetDataPath*>(FDll.GetFuncAddress(AnsiString("GetDataPath")));
  }
  ~TDataControlLibrary() { FDll.Unload(); }

  TCheckDataOnSV* CheckDataOnSV() const { return FCheckDataOnSV; }
  TNxGetDataPath* GetDataPath() const { return FGetDataPath; }

 private:
  TssDll FDll;
  TCheckDataOnSV* FCheckDataOnSV = nullptr;
  TNxGetDataPath* FGetDataPath = nullptr;
};

// "ProcMode.Ini" in the host program's folder; none while that folder is unknown, rather than
// one in whatever folder is current.
std::unique_ptr<TssIniFile> OpenProcModeIni() {
  const String folder = GetHostExeFolder();
  if (folder.empty()) return nullptr;
  return OpenLockedIni(ProcModeFile, folder, ForeignIniRetry, ForeignIniWait);
}

constexpr char16_t NoHostFolderMessage[] =
    u"ファイル ProcMode.Ini に書き込めません。呼び出し元プログラムのフォルダーが分かりません。";

// The same for a write: one that cannot reach the file is refused, not dropped.
std::unique_ptr<TssIniFile> OpenProcModeIniToWrite() {
  std::unique_ptr<TssIniFile> ini = OpenProcModeIni();
  if (!ini) throw EssIniError(NoHostFolderMessage, ssIniErrorCode);
  return ini;
}

}  // namespace

String GetStatutoryDataRoot() {
  const String cmdLine = GetProgramCmdLine(u"RIVEV");
  if (StartsStr(u"\"", cmdLine)) return String();
  const String folder = ExcludeTrailingPathDelimiter(ExtractFilePath(cmdLine));
  if (folder.size() <= 7) return String();
  return folder.substr(0, folder.size() - 7);
}

// ---------------------------------------------------------------------------------------
// TDataBranch

TDataBranch::TDataBranch(TMyCommonObj* commonObj)
    : FCommonData(commonObj), FTrnDir(Below(commonObj->DataPath(), u"\\Trn")) {}

TDataBranch::~TDataBranch() = default;

bool TDataBranch::ReadProcMode(const String& bunruiCode, const String& nenbun, TProcModeItems* items) {
  Y40Assert(items != nullptr, u"TDataBranch.ReadProcMode Method Error", Unit);
  ResetProcModeItems(*items);
  std::unique_ptr<TssIniFile> ini = OpenProcModeIni();
  if (!ini) return false;
  const bool present = ini->EntryExists(nenbun, bunruiCode);
  const String value = present ? ReadIniString(*ini, nenbun, bunruiCode) : String();
  CloseLockedIni(std::move(ini));
  if (!present) return false;
  const auto entry = ParseProcModeEntry(value);
  if (!entry) return false;
  const std::vector<String>& item = *entry;
  items->Id.SetAsInteger(StrToInt(item[0]));
  items->ProcessDiv = static_cast<TRirekiProcessDiv>(StrToInt(item[1]));
  items->IsSansho = item[2] == u"1";
  items->HasNextData = item[3] == u"1";
  items->IsDataBranch = item[4] == u"1";
  items->IsTounen = item[5] == u"1";
  items->ETaxSendStatus = static_cast<TEtaxSendStatus>(StrToInt(item[6]));
  items->IsSysDisagreement = item[7] == u"1";
  items->IsReadingCompleted = true;
  return true;
}

void TDataBranch::WriteProcMode(const String& bunruiCode, const String& nenbun, const TProcModeItems* items) {
  Y40Assert(items != nullptr, u"TDataBranch.WriteProcMode method Error", Unit);
  TStringList list;
  list.Add(items->Id.IsNull() ? String() : IntToStr(items->Id.AsInteger()));
  list.Add(IntToStr(items->ProcessDiv));
  list.Add(BoolToDigit(items->IsSansho));
  list.Add(BoolToDigit(items->HasNextData));
  list.Add(BoolToDigit(items->IsDataBranch));
  list.Add(BoolToDigit(items->IsTounen));
  list.Add(IntToStr(items->ETaxSendStatus));
  list.Add(BoolToDigit(items->IsSysDisagreement));
  std::unique_ptr<TssIniFile> ini = OpenProcModeIniToWrite();
  WriteIniString(*ini, nenbun, bunruiCode, list.CommaText());
  CloseLockedIni(std::move(ini));
}

void TDataBranch::EntryDelProcMode(const String& bunruiCode, const String& nenbun) {
  std::unique_ptr<TssIniFile> ini = OpenProcModeIniToWrite();
  WriteIniString(*ini, nenbun, bunruiCode, String());
  ini->DeleteKey(nenbun, bunruiCode);
  CloseLockedIni(std::move(ini));
}

TprocessModeDiv TDataBranch::GetNowProcessMode(const String& bunruiCode, const String& nenbun) {
  std::unique_ptr<TssIniFile> ini = OpenProcModeIni();
  if (!ini) return pmdInit;
  const String value = ReadIniString(*ini, nenbun, bunruiCode);
  CloseLockedIni(std::move(ini));
  if (value.empty()) return pmdInit;
  const Integer mode = StrToInt(value);
  // A number beyond the modes is no process mode either.
  if (mode < pmdInit || mode > pmdSansho_Resend) throw EConvertError(Format(u"'%s' is not a process mode", value));
  return static_cast<TprocessModeDiv>(mode);
}

String TDataBranch::GetDataPath(TMyCommonObj* commonObj, const TProcModeItems* procModeItems) {
  Y40Assert(procModeItems != nullptr, u"TDataBranch.GetDataPath method Error", Unit);
  const Integer id = procModeItems->Id.AsInteger();
  const String c = GetClientFolder(commonObj);
  if (c.empty()) return String();
  const String attempt = AttemptPath(c, id);
  return attempt.empty() ? c : c + u"\\Trn" + attempt;
}

String TDataBranch::GetY40DataPath(TMyCommonObj* commonObj, const TProcModeItems* procModeItems) {
  Y40Assert(procModeItems != nullptr, u"TDataBranch.GetY40DataPath method Error", Unit);
  // The working copy of whichever folder GetDataPath names.
  return Below(GetDataPath(commonObj, procModeItems), u"\\Trn");
}

String TDataBranch::AttemptPath(const String& clientFolder, Integer id) {
  TETRirekiDBCtrl ctrl(clientFolder + u"\\Trn");
  const TETRireki* row = ctrl.IdFind(id);
  const String path = row ? row->RirekiPath() : String();
  ctrl.Close();
  return IsAttemptPath(path) ? path : String();
}

TETChkResult TDataBranch::CheckETAX40_W(TMyCommonObj* commonObj) {
  if (commonObj->KaNendo()) return ecrOk;
  const String f = GetClientFolderOfSystem(commonObj, commonObj->SystemID(), false);
  if (f.empty()) return ecrOk;
  const bool h = HasEtaxProgramFolder(f, commonObj->JimuCD(), commonObj->KanyoCD());
  if (h && !GetClientFolderOfSystem(commonObj, ETaxSystemId, true).empty()) return ecrOk;
  if (!commonObj->RQSFlag()) {
    if (!HasUvrModeFile(f)) return ecrOk;
  } else if (IsLanStart()) {
    switch (CheckDataOnServer(commonObj)) {
      case -1:
      case 0:
        return ecrOk;
      case 1:
        if (h) return ecrOk;
        break;
      case 3:
      case 9:
        return ecrNG;
      default:
        return ecrInit;
    }
  }
  return IsPrevHistoryUnreceived(commonObj, f) ? ecrNG : ecrOk;
}

String TDataBranch::GetClientFolder(TMyCommonObj* commonObj) {
  if (commonObj == nullptr) return String();
  if (GetHostSystemKind() == 2) return StatutoryClientFolder(*commonObj, u"\\" + commonObj->Nenbun());
  const TCIManager* manager = commonObj->FCIManager();
  if (manager == nullptr || manager->CDMData() == nullptr) return String();
  return manager->CDMData()->KakunouDir();
}

String TDataBranch::GetClientFolderOfSystem(TMyCommonObj* commonObj, const String& systemId, bool firstHit) {
  if (GetHostSystemKind() == 2) return StatutoryClientFolder(*commonObj, u"\\ETAX\\" + commonObj->Nenbun());
  TaaCDMCTRLList list;
  ScanClientData(list, commonObj->Drive(), commonObj->JimuCD(), commonObj->KanyoCD(), u"00", systemId, true);
  String result;
  for (Integer i = 0; i < list.Count(); ++i) {
    const TaaCDMCTRLData* entry = list.Items(i);
    const String year = StripQuotes(entry->SYSTEM1.Values(u"999902"));
    if (year.empty() || year != commonObj->Nenbun()) continue;
    result = entry->KakunouDir;
    if (firstHit) break;
  }
  return result;
}

void TDataBranch::GetETAX40WDtPath() {
  FETAX40WDtPath = GetClientFolderOfSystem(FCommonData, ETaxSystemId, true);
  if (FETAX40WDtPath.empty()) FETAX40WDtPath = GetETAX40WDtPathFromDll();
}

String TDataBranch::GetETAX40WDtPathFromDll() {
  if (!IsRqsStart() || !IsLanStart()) return String();
  if (!HasServerCodes(*FCommonData)) return String();
  const AnsiString code = StringToAnsi(FCommonData->JimuCD() + FCommonData->KanyoCD());
  const Integer kojin = StrToInt(FCommonData->KojinCD());
  String p;
  Integer r = 0;
  {
    const TDataControlLibrary library;
    if (library.CheckDataOnSV() == nullptr || library.GetDataPath() == nullptr) return String();
    r = library.CheckDataOnSV()(code.c_str(), kojin, ETaxSystemIdAnsi);
    const char* path = library.GetDataPath()(code.c_str(), kojin, ETaxSystemIdAnsi);
    p = path ? AnsiToString(path) : String();
  }
  const String e = Format(u"%s\\%s\\%s", GetRqsClientDataPath(FCommonData), FCommonData->KojinCD(), String(ETaxSystemId));
  if ((r == 1 && p != e) || r == 3 || p.empty()) return String();
  TSearchET search;
  return search.Execute(StrToInt(FCommonData->Nenbun()), p);
}

String TDataBranch::GetRqsClientDataPath(TMyCommonObj* commonObj) {
  if (!commonObj->RQSFlag() || !HasClientCodes(*commonObj)) return String();
  return BuildClientDataPath(commonObj->RQSDtPath().substr(0, 2), StrToInt(commonObj->JimuCD()),
                             StrToInt(commonObj->KanyoCD()), String());
}

String TDataBranch::FindSendPath(Integer kind) {
  if (FETAX40WDtPath.empty() || (kind != 1 && kind != 2)) return String();
  const String file = kind == 1 ? ETSendFile : ELSendFile;
  for (const char16_t* folder : {u"\\Trn", u"\\Org"}) {
    const String sendPath = FETAX40WDtPath + folder;
    if (FileExists(sendPath + u"\\_Normal\\" + file)) return sendPath;
  }
  return String();
}

// The state stays essInit while the file cannot be read.
void TDataBranch::ReadETSendStatus() {
  FETSndStatus = essInit;
  FETSndStatus = ReadSendStatus<TETRirekiDBCtrl>(FETSndPath, ETSendFile, FTrnDir, u"ETaxSendStatusの取得に失敗");
}

void TDataBranch::ReadELSendStatus() {
  FELSndStatus = essInit;
  FELSndStatus = ReadSendStatus<TELRirekiDBCtrl>(FELSndPath, ELSendFile, FTrnDir, u"ELaxSendStatusの取得に失敗");
}

void TDataBranch::ExtractLzhInFolder(const String& dir, const String& archive) {
  const String archivePath = dir + u"\\" + archive;
  if (!FileExists(archivePath)) return;
  TssLHA32 lha(nullptr);
  lha.SetArcFileName(archivePath);
  lha.SetExtractFolder(dir + u"\\");
  lha.SetExtractMode(LhaReplace);
  const Integer code = lha.Extract(u"*.*");
  if (code != 0) throw Exception(u"圧縮ファイルの解凍処理中にエラーが発生しました。\r\nError Code:" + IntToStr(code));
}

bool TDataBranch::HasEtaxProgramFolder(const String& f, const String& jimuCD, const String& kanyoCD) {
  if (!IsCode(jimuCD) || !IsCode(kanyoCD)) return false;
  return DirectoryExists(BuildClientDataPath(f.substr(0, 2), StrToInt(jimuCD), StrToInt(kanyoCD), u"\\00\\ETAX40_W"));
}

bool TDataBranch::HasUvrModeFile(const String& f) {
  if (f.size() <= 4) return false;
  return FileExists(f.substr(0, f.size() - 4) + u"UVRMODT.INI");
}

bool TDataBranch::IsPrevHistoryUnreceived(TMyCommonObj* commonObj, const String& f) {
  // Without the year's program folder there is no folder of our own to work in.
  const String t = Below(GetProgramFolder(StrToInt(commonObj->Nenbun())), u"\\Tmp");
  if (t.empty()) return true;
  const String r = t + u"\\Rireki";
  TssFileControl files(nullptr);
  files.ssDeleteFile(t + u"\\*.*");
  const auto cleanUp = ScopeExit([&] {
    files.ssDeleteFile(r + u"\\*.*");
    files.ssDeleteFile(r + u"\\");
  });
  files.ssCopyFile(f + u"\\Org\\Rireki\\" + HistoryArchive, r + u"\\");
  try {
    ExtractLzhInFolder(r, HistoryArchive);
  } catch (const Exception&) {
    return true;
  }
  if (!FileExists(r + u"\\RIREKI.KFB")) return true;
  TETRirekiDBCtrl ctrl(t);
  const TETRireki* row = ctrl.NowProc();
  const bool unreceived = row != nullptr && !row->XmlDate().empty() && row->Jyushin().empty();
  ctrl.Close();
  return unreceived;
}

Integer TDataBranch::CheckDataOnServer(TMyCommonObj* commonObj) {
  if (!IsRqsStart() || !IsLanStart()) return -1;
  if (!HasServerCodes(*commonObj)) return -1;
  const TDataControlLibrary library;
  if (library.CheckDataOnSV() == nullptr) return -1;
  const AnsiString code = StringToAnsi(commonObj->JimuCD() + commonObj->KanyoCD());
  return library.CheckDataOnSV()(code.c_str(), StrToInt(commonObj->KojinCD()), ETaxSystemIdAnsi);
}

String TDataBranch::BoolToDigit(bool value) { return value ? u"1" : u"0"; }

// ---------------------------------------------------------------------------------------
// Sent-data backups and client-data resets

namespace {

constexpr Byte StatutoryHost = 2;
constexpr char16_t ETCompletionMarker[] = u"\\ETSend\\JPHS0051.xtx";
constexpr char16_t ELCompletionMask[] = u"LJ0*.xml";
// Beside a folder of sent data, the copy of them that is being made.
constexpr char16_t SentStagingSuffix[] = u".part";
constexpr char16_t ClearEtSkDvMessage[] = u"Y40DATA.KFB for the KANYO ClearEtSkDvAndFstMrgDv methods is not found.";

// An archive of the sent data, in a folder relative to the copy of the sent data.
struct TSentArchive {
  const char16_t* Folder;
  const char16_t* Archive;
};

// What the e-Tax and the eLTAX sent data differ in.
struct TSentDataKind {
  const char16_t* IniFile;
  // Below the send folder, before the sending sequence.
  const char16_t* SourceFolder;
  // Below the working folder.
  const char16_t* CopyFolder;
  const char16_t* BrokenMessage;
  bool HasUketukeNo;
  // The file stays locked until the archives are extracted.
  bool HoldsFileWhileCopying;
  // Extracted and then deleted outside the statutory program; the statutory program extracts
  // and deletes its own.
  std::vector<TSentArchive> Extract;
  std::vector<TSentArchive> Delete;
  std::vector<TSentArchive> StatutoryExtract;
  std::vector<TSentArchive> StatutoryDelete;
};

const TSentDataKind& ETSentData() {
  static const TSentDataKind kind{
      ETSendFile, u"\\PHS\\S2\\", u"\\ETSend", u"Send Data File has broken.", true, true,
      {{u"", HistoryArchive}, {u"\\QRP", HistoryArchive}, {u"\\QRP", u"QRP.lzh"}},
      {{u"", HistoryArchive}, {u"\\QRP", HistoryArchive}, {u"\\QRP", u"QRP.lzh"}},
      {{u"\\QRP", u"QRP.lzh"}},
      {{u"\\QRP", u"QRP.lzh"}}};
  return kind;
}

const TSentDataKind& ELSentData() {
  static const TSentDataKind kind{
      ELSendFile, u"\\R0502\\S2\\", u"\\ELSend", u"Send ELData File has broken.", false, false,
      {{u"\\QRP", HistoryArchive}},
      {{u"", HistoryArchive}, {u"\\QRP", HistoryArchive}},
      {},
      {}};
  return kind;
}

// The values of an attempt's section of a send-status file.
struct TSentSection {
  String UketukeDate;
  String JushinDate;
  String UketukeNo;
  String SendSeq;
};

// One name of a folder: the sending sequence comes from the companion program's file and
// must not lead the copy anywhere else (wildcards would widen it to other sequences).
bool IsPlainFolderName(const String& Name) {
  if (Name.empty() || Name == u"." || Name.find(u"..") != String::npos) return false;
  return Name.find_first_of(u"\\/:*?") == String::npos;
}

// The section's values; the kind's message when a key is missing or the sending sequence is
// no plain folder name.
TSentSection ReadSentSection(TssIniFile& Ini, const String& Section, const TSentDataKind& Kind) {
  std::vector<const char16_t*> keys{u"UketukeDate", u"JushinDate", u"SendSeq"};
  if (Kind.HasUketukeNo) keys.push_back(u"UketukeNo");
  for (const char16_t* key : keys) {
    if (!Ini.EntryExists(Section, key)) throw Exception(Kind.BrokenMessage);
  }
  TSentSection values;
  values.UketukeDate = Ini.ReadString(Section, u"UketukeDate", String());
  values.JushinDate = Ini.ReadString(Section, u"JushinDate", String());
  if (Kind.HasUketukeNo) values.UketukeNo = Ini.ReadString(Section, u"UketukeNo", String());
  values.SendSeq = Ini.ReadString(Section, u"SendSeq", String());
  if (!IsPlainFolderName(values.SendSeq)) throw Exception(Kind.BrokenMessage);
  return values;
}

// The attempt's number as its folders and sections name it: two digits, more when needed.
String AttemptNo(const TRirekiBase& Row) { return Format(u"%.2d", Row.Id().AsInteger()); }

// A copy of the newest row of a history table; none when the table is empty. The controller
// is closed before the copy comes back, so that nothing of ours holds a database of the
// working folder while its files are copied.
template <class TCtrl, class TRow>
std::unique_ptr<TRow> NewestRow(const String& TrnDir) {
  TCtrl ctrl(TrnDir);
  std::unique_ptr<TRow> copy;
  if (const TRow* row = ctrl.NowProc()) {
    copy = std::make_unique<TRow>();
    copy->Assign(row);
  }
  ctrl.Close();
  return copy;
}

template <class TCtrl, class TRow>
void UpdateRow(const String& TrnDir, TRow& Row) {
  TCtrl ctrl(TrnDir);
  ctrl.Update(&Row);
  ctrl.Close();
}

// Whether an entry that Pattern (a folder and a mask) finds is a link, or with Tree one
// anywhere below the folders it finds. A copy that would meet one is refused, as a check-in
// refuses it: a link to a file would bring its target's bytes (any file of the user's, chosen
// by whoever made the link) into the client's data, and a link to a folder is never walked.
bool FindsLink(const String& Pattern, bool Tree) {
  const String folder = ExtractFilePath(Pattern);
  for (TssFileSearch search(Pattern, faAnyFile); search.Found(); search.Next()) {
    const TSearchRec& rec = search.Rec();
    if (IsDotsName(rec.Name)) continue;
    if (IsLinkEntry(rec)) return true;
    if (Tree && IsFolderEntry(rec) && FindsLink(folder + rec.Name + u"\\*.*", true)) return true;
  }
  return false;
}

// Copies what Mask finds in Folder (all of it when empty; with Tree the folders it finds whole)
// into the folder Target, unless it meets a link; False when refused or failed.
bool CopyWithoutLinks(TssFileControl& Control, const String& Folder, const String& Mask, const String& Target,
                      bool Tree) {
  return !FindsLink(Folder + u"\\" + (Mask.empty() ? String(u"*.*") : Mask), Tree) &&
         Control.ssCopyFile(Folder + u"\\" + Mask, Target + u"\\");
}

// Copies the files of Source\ into Target\ when Source exists; False when the copy failed.
bool CopyFolderFiles(TssFileControl& Control, const String& Source, const String& Target) {
  return !DirectoryExists(Source) || CopyWithoutLinks(Control, Source, u"*.*", Target, false);
}

void DeleteTreeOf(const String& Folder) {
  TssFileControl control(nullptr);
  control.SetAttribute({atDirectory});
  control.ssDeleteFile(Folder + u"\\");
}

// Makes a copy of sent data whole in a folder beside Target (fill), then gives it Target's
// place (place), so that a copy cut short (a full disk, a killed program, an error out of the
// message pump) leaves nothing torn under Target's names. False when either step failed;
// what was staged is gone again.
template <class Fill, class Place>
bool CopyThroughStaging(const String& Target, Fill fill, Place place) {
  const String staged = Target + SentStagingSuffix;
  if (DirectoryExists(staged)) DeleteTreeOf(staged);
  const bool copied = fill(staged) && place(staged);
  if (DirectoryExists(staged)) DeleteTreeOf(staged);
  return copied;
}

// Copies the files of Source\ and Source\QRP\ into Target\ and Target\QRP\. The copy is made
// whole beside Target; where no Target stands (after every completed backup) it takes the name
// by one rename, so that a backup in between never takes a torn folder for the sent data.
// Over a Target that an earlier copy left, each staged file takes its name by a rename: a torn
// file under the name would be skipped by a copy in update mode and kept as sent.
bool CopySentFiles(const String& Source, const String& Target) {
  TssFileControl control(nullptr);
  const auto fill = [&](const String& staged) {
    return CopyWithoutLinks(control, Source, String(), staged, false) &&
           CopyWithoutLinks(control, Source + u"\\QRP", String(), staged + u"\\QRP", false);
  };
  const auto place = [&](const String& staged) {
    if (!DirectoryExists(Target)) return RenameFile(staged, Target);
    // Every staged file is the sent one, whatever lies under its name from before.
    control.SetCopyMode(cmOverwrite);
    control.SetAttribute({atReadOnly, atHidden, atSystem, atDirectory});
    return control.ssMoveFile(staged + u"\\", Target + u"\\");
  };
  return CopyThroughStaging(Target, fill, place);
}

// Copies the sent data of the attempt's section into the working folder and writes the
// receipt data into the newest history row: False when there is no row or the file has no
// section of it.
template <class TCtrl, class TRow>
bool CopySentData(const TSentDataKind& Kind, const String& SndPath, const String& TrnDir,
                  const std::function<void(const String&, const String&)>& Extract) {
  std::unique_ptr<TRow> row = NewestRow<TCtrl, TRow>(TrnDir);
  if (!row) return false;
  std::unique_ptr<TssIniFile> ini = OpenLockedIni(Kind.IniFile, SndPath + u"\\_Normal\\", ForeignIniRetry, ForeignIniWait);
  auto close = ScopeExit([&] { CloseLockedIni(std::move(ini)); });
  const String section = AttemptNo(*row);
  if (!ini->SectionExists(section)) return false;
  const TSentSection values = ReadSentSection(*ini, section, Kind);
  if (!Kind.HoldsFileWhileCopying) CloseLockedIni(std::move(ini));

  const String source = SndPath + Kind.SourceFolder + values.SendSeq;
  const String target = TrnDir + Kind.CopyFolder;
  // Sent data copied in part are no receipt: the history keeps none, and the next backup
  // copies them anew.
  if (!CopySentFiles(source, target)) return false;
  TssFileControl control(nullptr);
  const bool statutory = GetHostSystemKind() == StatutoryHost;
  for (const TSentArchive& archive : statutory ? Kind.StatutoryExtract : Kind.Extract) {
    Extract(target + archive.Folder, archive.Archive);
  }
  for (const TSentArchive& archive : statutory ? Kind.StatutoryDelete : Kind.Delete) {
    control.ssDeleteFile(target + archive.Folder + u"\\" + archive.Archive);
  }
  CloseLockedIni(std::move(ini));

  row->SetUketsuke(values.UketukeDate);
  row->SetJyushin(values.JushinDate);
  if (Kind.HasUketukeNo) row->SetUketsukeNo(values.UketukeNo);
  row->SetProcessState(rpsSendETax);
  UpdateRow<TCtrl, TRow>(TrnDir, *row);
  return true;
}

// Moves the tree of Source into Target, which the backup does not hold yet. The tree takes
// Target's name by one rename once it is whole, so that the completion marker never stands in
// a backup that lacks the rest; Source is deleted only then, so that a failed copy (a full
// disk) never loses the sent data. False when the copy failed.
bool MoveSentTree(const String& Source, const String& Target) {
  if (!DirectoryExists(Source)) return true;
  TssFileControl control(nullptr);
  control.SetAttribute({atDirectory});
  const auto fill = [&](const String& staged) { return CopyWithoutLinks(control, Source, String(), staged, true); };
  // The copy is on the disk before it takes its name, and its name before the source goes.
  const auto place = [&](const String& staged) {
    return FlushVolumeBuffers(staged) && RenameFile(staged, Target) && FlushFolderEntries(ExtractFileDir(Target));
  };
  if (!CopyThroughStaging(Target, fill, place)) return false;
  control.ssDeleteFile(Source + u"\\");
  return true;
}

// Whether every file below Folder lies at the same place below Copy.
bool CopyHoldsEveryFile(const String& Folder, const String& Copy) {
  bool whole = true;
  const std::function<void(const String&)> visit = [&](const String& relative) {
    for (TssFileSearch search(Folder + relative + u"\\*.*", faAnyFile); whole && search.Found(); search.Next()) {
      const TSearchRec& rec = search.Rec();
      if (rec.Name == u"." || rec.Name == u"..") continue;
      // A link is no sent file, and a link to a folder is never walked.
      if (IsLinkEntry(rec)) continue;
      const String below = relative + u"\\" + rec.Name;
      if ((rec.Attr & faDirectory) != 0) {
        visit(below);
      } else {
        whole = FileExists(Copy + below);
      }
    }
  };
  visit(String());
  return whole;
}

// What follows the move of the sent data into a backup, which a cut may have left undone: the
// sent folder left in the working folder goes when the backup holds all of it, and the history
// row names the backup.
template <class TCtrl, class TRow>
void CompleteBackUp(const String& TrnDir, TRow& Row, const String& Sent, const String& BackedUp, const String& Path) {
  // The copy found whole may still lie in the system's cache only (its run was killed).
  if (DirectoryExists(Sent) && CopyHoldsEveryFile(Sent, BackedUp) && FlushVolumeBuffers(BackedUp)) DeleteTreeOf(Sent);
  if (!Row.RirekiPath().empty()) return;
  Row.SetRirekiPath(Path);
  UpdateRow<TCtrl, TRow>(TrnDir, Row);
}

// Each attempt whose backup holds its completion marker but that names no backup, a backup cut
// after its sent data took their place, is finished: what the cut left of its sent data in the
// working folder goes, before the next attempt's sent data come there and into its backup.
void CompleteCutETBackUps(const String& TrnDir) {
  std::vector<std::unique_ptr<TETRireki>> rows;
  TETRirekiDBCtrl ctrl(TrnDir);
  for (Integer i = 0; i < ctrl.Count(); ++i) {
    const TETRireki* row = ctrl.GetItems(i);
    if (row == nullptr || !row->RirekiPath().empty()) continue;
    rows.push_back(std::make_unique<TETRireki>());
    rows.back()->Assign(row);
  }
  ctrl.Close();
  for (const std::unique_ptr<TETRireki>& row : rows) {
    const String no = AttemptNo(*row);
    const String backUp = TrnDir + u"\\ET\\" + no + u"\\Trn";
    if (!FileExists(backUp + ETCompletionMarker)) continue;
    CompleteBackUp<TETRirekiDBCtrl, TETRireki>(TrnDir, *row, TrnDir + u"\\ETSend", backUp + u"\\ETSend",
                                               u"\\ET\\" + no);
  }
}

// The client record of the client folder's database, which must exist; none when the
// database holds no client row, and then there is nothing to reset.
TKanyo* ClientOf(TKanyoDBCtrl& Ctrl, const String& ClientDir, const char16_t* Message) {
  Y40Assert(FileExists(ClientDir + u"\\Trn\\Y40DATA.KFB"), Message, Unit);
  Ctrl.SetPath(ClientDir);
  return Ctrl.Kanyo();
}

template <class TCtrl>
void ClearRecordTable(TKanyo* Kanyo) {
  TCtrl ctrl(Kanyo);
  ctrl.ClearETAndFstDiv();
}

// Only the first row of a summary table: the rows of re-send kinds behind it keep theirs.
template <class TCtrl>
void ClearFirstSummaryRow(TKanyo* Kanyo) {
  TCtrl ctrl(Kanyo);
  auto* record = ctrl.List(0);
  if (record == nullptr) return;
  record->SetETaxShinkokuDiv(etsInit);
  ctrl.Write(record);
}

}  // namespace

// A completed sending whose backup holds its marker needs no copy, but what that backup may
// have left undone is done (CompleteETBackUp, CompleteELBackUp).
void TDataBranch::MakeBackUpForAll() {
  MakeBackUpForET();
  MakeELBackUp();
}

void TDataBranch::MakeBackUpForET() {
  GetETAX40WDtPath();
  CompleteCutETBackUps(FTrnDir);
  if (PrepareETBackUp()) {
    FIsBacUp = BackUpETWork();
  } else if (FETSndStatus == essCompleted) {
    CompleteETBackUp();
  }
}

void TDataBranch::MakeBackUpForEL() {
  GetETAX40WDtPath();
  MakeELBackUp();
}

void TDataBranch::MakeELBackUp() {
  if (PrepareELBackUp()) {
    BackUpELWork();
  } else if (FELSndStatus == essCompleted) {
    CompleteELBackUp();
  }
}

void TDataBranch::MakeBackUpForShomen() {
  CompleteCutETBackUps(FTrnDir);
  BackUpETWork();
}

bool TDataBranch::PrepareETBackUp() {
  FETSndPath = FindSendPath(1);
  ReadETSendStatus();
  // NeedETSentCopy answers False unless the sending is completed.
  return NeedETSentCopy() && CopyETSentData();
}

bool TDataBranch::PrepareELBackUp() {
  FELSndPath = FindSendPath(2);
  ReadELSendStatus();
  return NeedELSentCopy() && CopyELSentData();
}

bool TDataBranch::NeedETSentCopy() {
  if (FETSndStatus != essCompleted) return false;
  const auto row = NewestRow<TETRirekiDBCtrl, TETRireki>(FTrnDir);
  if (!row) return false;
  return !FileExists(FTrnDir + u"\\ET\\" + AttemptNo(*row) + u"\\Trn" + ETCompletionMarker);
}

bool TDataBranch::NeedELSentCopy() {
  if (FELSndStatus != essCompleted) return false;
  const auto row = NewestRow<TELRirekiDBCtrl, TELRireki>(FTrnDir);
  if (!row) return false;
  const String sent = FTrnDir + u"\\EL\\" + AttemptNo(*row) + u"\\Trn\\ELSend";
  return !DirectoryExists(sent) || !HasELXmlFile(sent);
}

bool TDataBranch::CopyETSentData() {
  return CopySentData<TETRirekiDBCtrl, TETRireki>(ETSentData(), FETSndPath, FTrnDir, ExtractLzhInFolder);
}

bool TDataBranch::CopyELSentData() {
  return CopySentData<TELRirekiDBCtrl, TELRireki>(ELSentData(), FELSndPath, FTrnDir, ExtractLzhInFolder);
}

bool TDataBranch::BackUpETWork() {
  const auto row = NewestRow<TETRirekiDBCtrl, TETRireki>(FTrnDir);
  if (!row) return false;
  const String no = AttemptNo(*row);
  const String backUp = FTrnDir + u"\\ET\\" + no + u"\\Trn";
  if (DirectoryExists(backUp)) {
    if (FileExists(backUp + ETCompletionMarker)) {
      CompleteETBackUp();
      return true;
    }
    // The backup is made anew from the working folder: sent data that it took from there (a
    // sending without the marker file) go back first, never lost with it.
    const String sent = FTrnDir + u"\\ETSend";
    if (DirectoryExists(backUp + u"\\ETSend") && !DirectoryExists(sent) &&
        (!RenameFile(backUp + u"\\ETSend", sent) || !FlushFolderEntries(FTrnDir))) {
      return false;
    }
    DeleteTreeOf(backUp);
  }
  // The town table comes from the year's program; without its folder no backup is begun,
  // rather than one that reads a table from the drive's root.
  const String townDir = Below(GetProgramFolder(StrToInt(FCommonData->Nenbun())), u"\\DB");
  if (townDir.empty()) return false;
  TssFileControl control(nullptr);
  // A backup without the working files or the sent data is not whole: the sent data stay in
  // the working folder, the history names no backup, and the next backup does it anew.
  if (!CopyWithoutLinks(control, FTrnDir, u"*.*", backUp, false)) return false;
  if (FileExists(backUp + u"\\ssAbort.ini")) control.ssDeleteFile(backUp + u"\\ssAbort.ini");
  CopyTownTable(townDir, backUp, 0);
  // The same for the sub-folders; the sent data, with the completion marker, come last, so
  // that a backup that holds the marker holds the rest too.
  for (const char16_t* folder : {u"\\FirstSnd", u"\\FirstSnd\\Calc", u"\\Zen", u"\\_NORMAL"}) {
    if (!CopyFolderFiles(control, FTrnDir + folder, backUp + folder)) return false;
  }
  if (DirectoryExists(FTrnDir + u"\\TEMPU_KSH")) {
    control.SetAttribute({atDirectory});
    if (!CopyWithoutLinks(control, FTrnDir + u"\\TEMPU_KSH", String(), backUp + u"\\TEMPU_KSH", true)) return false;
  }
  if (!MoveSentTree(FTrnDir + u"\\ETSend", backUp + u"\\ETSend")) return false;
  row->SetRirekiPath(u"\\ET\\" + no);
  UpdateRow<TETRirekiDBCtrl, TETRireki>(FTrnDir, *row);
  return true;
}

bool TDataBranch::BackUpELWork() {
  const auto row = NewestRow<TELRirekiDBCtrl, TELRireki>(FTrnDir);
  if (!row) return false;
  const String no = AttemptNo(*row);
  const String backUp = FTrnDir + u"\\EL\\" + no + u"\\Trn";
  // The marker is looked for in the backup itself, where it never lies.
  if (DirectoryExists(backUp)) {
    if (HasELXmlFile(backUp)) return true;
    DeleteTreeOf(backUp);
  }
  TssFileControl control(nullptr);
  // Sent data left behind belong to this attempt still: its number must not move on.
  if (!CopyFolderFiles(control, FTrnDir + u"\\_NORMAL", backUp + u"\\_NORMAL")) return false;
  if (!MoveSentTree(FTrnDir + u"\\ELSend", backUp + u"\\ELSend")) return false;
  row->SetRirekiPath(u"\\EL\\" + no);
  TELRirekiDBCtrl ctrl(FTrnDir);
  ctrl.Update(row.get());
  ctrl.Insert();
  ctrl.Close();
  AllowETRowDelete();
  return true;
}

void TDataBranch::CompleteETBackUp() {
  const auto row = NewestRow<TETRirekiDBCtrl, TETRireki>(FTrnDir);
  if (!row) return;
  const String no = AttemptNo(*row);
  const String backUp = FTrnDir + u"\\ET\\" + no + u"\\Trn";
  if (!FileExists(backUp + ETCompletionMarker)) return;
  CompleteBackUp<TETRirekiDBCtrl, TETRireki>(FTrnDir, *row, FTrnDir + u"\\ETSend", backUp + u"\\ETSend", u"\\ET\\" + no);
}

// The newest row is still the attempt whose backup holds the marker: the next attempt was never
// opened.
void TDataBranch::CompleteELBackUp() {
  const auto row = NewestRow<TELRirekiDBCtrl, TELRireki>(FTrnDir);
  if (!row) return;
  const String no = AttemptNo(*row);
  const String sent = FTrnDir + u"\\EL\\" + no + u"\\Trn\\ELSend";
  if (!DirectoryExists(sent) || !HasELXmlFile(sent)) return;
  CompleteBackUp<TELRirekiDBCtrl, TELRireki>(FTrnDir, *row, FTrnDir + u"\\ELSend", sent, u"\\EL\\" + no);
  TELRirekiDBCtrl ctrl(FTrnDir);
  ctrl.Insert();
  ctrl.Close();
  AllowETRowDelete();
}

void TDataBranch::AllowETRowDelete() {
  const auto row = NewestRow<TETRirekiDBCtrl, TETRireki>(FTrnDir);
  if (!row || row->ProcessState() != rpsNowProc) return;
  row->SetCanDelete(true);
  UpdateRow<TETRirekiDBCtrl, TETRireki>(FTrnDir, *row);
}

bool TDataBranch::HasELXmlFile(const String& folder) {
  FDirWalk = std::make_unique<TssDirWalk>(nullptr);
  auto release = ScopeExit([&] { FDirWalk.reset(); });
  FDirWalk->SetRecursive(false);
  FDirWalk->SetisDoProcessMessages(false);
  FDirWalk->SetTargetDirectory(folder);
  FDirWalk->SetTargetFile(ELCompletionMask);
  FDirWalk->OnFoundFile = [this](TssDirectory* dir, const TSearchRec& rec) { StopDirWalk(dir, rec); };
  FDirWalk->Execute();
  return FDirWalk->StopFlag();
}

void TDataBranch::StopDirWalk(TssDirectory*, const TSearchRec&) { FDirWalk->Stop(); }

void TDataBranch::BackUpJukenbo() {
  const auto row = NewestRow<TETRirekiDBCtrl, TETRireki>(FTrnDir);
  if (!row) return;
  CopyJukenboTable(FTrnDir, FTrnDir + u"\\ET\\" + AttemptNo(*row) + u"\\Trn");
}

void TDataBranch::CopyJukenboTable(const String& srcDir, const String& dstDir) {
  ZOZConnectDataModule source;
  ZOZConnectDataModule target;
  source.SetDatabaseFullPath(srcDir + u"\\Y40DATA.KFB");
  target.SetDatabaseFullPath(dstDir + u"\\Y40DATA.KFB");
  CopyNamedTable(source, target, u"JUKENBO");
}

void TDataBranch::MakeZenFolder(const String& trnDir, const String& exeDir) {
  TssFileControl control(nullptr);
  if (DirectoryExists(trnDir + u"\\Zen")) control.ssDeleteFile(trnDir + u"\\Zen\\*.*");
  control.SetCopyMode(cmOverwrite);
  CopyWithoutLinks(control, trnDir, u"Y40DATA.KFB", trnDir + u"\\Zen", false);
  CopyTownTable(exeDir + u"\\DB", trnDir + u"\\Zen", 0);
}

void TDataBranch::DeleteNormal(const String& trnDir) {
  if (!DirectoryExists(trnDir + u"\\_NORMAL")) return;
  TssFileControl control(nullptr);
  control.ssDeleteFile(trnDir + u"\\_NORMAL\\");
}

void TDataBranch::MakeY40NDtMv(const String& trnDir) {
  std::unique_ptr<TssIniFile> ini = OpenLockedIni(u"Y40NDtMv.ini", trnDir, 30, 200);
  WriteIniString(*ini, u"DataMove_Log", u"CheckIn_DateTime", FormatDateTime(u"yyyymmddhhnnss", Now()));
  CloseLockedIni(std::move(ini));
}

void TDataBranch::DeleteY40NDtMv(const String& trnDir) {
  const String marker = trnDir + u"\\Y40NDtMv.ini";
  if (!FileExists(marker)) return;
  TssFileControl control(nullptr);
  control.ssDeleteFile(marker);
}

void TDataBranch::ClearIsChangeXX(const String& trnDir) {
  TKanyoDBCtrl ctrl;
  TKanyo* kanyo = ClientOf(ctrl, trnDir, u"Y40DATA.KFB for the KANYO ClearIsChangeXX methods is not found.");
  if (kanyo == nullptr) return;
  kanyo->ResetChangeMarks();
  ctrl.Write(kanyo);
}

void TDataBranch::ClearEtSkDvAndFstMrgDv(const String& trnDir) {
  TKanyoDBCtrl ctrl;
  TKanyo* kanyo = ClientOf(ctrl, trnDir, ClearEtSkDvMessage);
  if (kanyo == nullptr) return;
  {
    TSaGensenDBCtrl saGensen(kanyo, true);
    saGensen.ClearETAndFstDiv();
  }
  ClearRecordTable<TReGensenDBCtrl>(kanyo);
  ClearRecordTable<THoshuDBCtrl>(kanyo);
  ClearRecordTable<TFudoSiyoDBCtrl>(kanyo);
  ClearRecordTable<TFudoYuzuDBCtrl>(kanyo);
  ClearRecordTable<TFudoAsenDBCtrl>(kanyo);
  ForEachSummaryTable([&](auto table) { ClearFirstSummaryRow<typename decltype(table)::type::Ctrl>(kanyo); });
}

void TDataBranch::DeleteReSendRecord(const String& trnDir) {
  TKanyoDBCtrl ctrl;
  // The message names ClearEtSkDvAndFstMrgDv, as the statutory system has always shown it.
  TKanyo* kanyo = ClientOf(ctrl, trnDir, ClearEtSkDvMessage);
  if (kanyo == nullptr) return;
  ForEachSummaryTable([&](auto table) {
    typename decltype(table)::type::Ctrl summary(kanyo);
    summary.DeleteReSendRecord();
  });
}
