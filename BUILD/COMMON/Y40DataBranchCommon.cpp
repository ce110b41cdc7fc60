#include "BUILD/COMMON/Y40DataBranchCommon.h"

#include <memory>
#include <optional>
#include <vector>

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/SOURCE/DBCLASS/Y40ELRireki.h"
#include "BUILD/SOURCE/DBCLASS/Y40ETRireki.h"
#include "datamodel/Y40MyData.h"
#include "environment/Y40ProgramFolder.h"
#include "environment/Y40SuiteFolder.h"
#include "environment/aaCDMCtrl.h"
#include "environment/aaCDMScan.h"
#include "environment/ssFCtrl.h"
#include "foundation/ssDll.h"
#include "foundation/ssStrUty.h"
#include "foundation/ssUtils.h"
#include "foundation/sslha32.h"
#include "platform/libs/NxDtCtrl.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessagePump.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Find.h"

namespace {

constexpr char16_t ControlFile[] = u"Cldtctrl";
// The walk reports neither hidden nor system files.
constexpr Integer WalkedFileAttr = faReadOnly | faArchive | faNormal | faTemporary;

String ChildPath(const String& Dir, const String& Name) {
  return IncludeTrailingPathDelimiter(Dir) + Name;
}

// The names found in Dir by the mask, in the order of the search.
std::vector<String> FindNames(const String& Dir, const String& Mask, Integer Attr, bool Folders) {
  std::vector<String> names;
  TSearchRec rec;
  if (FindFirst(ChildPath(Dir, Mask), Attr, rec) != 0) return names;
  do {
    const bool isFolder = (rec.Attr & faDirectory) != 0;
    if (isFolder == Folders && !(Folders && StartsStr(u".", rec.Name))) names.push_back(rec.Name);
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

// Files first, then the sub-folders in turn (those beginning with "." are never walked);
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

// The eight numbers of an entry; none unless every item is digits and in range.
std::optional<std::vector<Integer>> ParseProcModeEntry(const String& value) {
  TStringList list;
  list.SetCommaText(value);
  if (list.Count() != ProcModeItemCount) return std::nullopt;
  std::vector<Integer> numbers;
  for (Integer i = 0; i < list.Count(); ++i) {
    Integer number = 0;
    if (!IsCode(list.Strings(i)) || !TryStrToInt(list.Strings(i), number)) return std::nullopt;
    numbers.push_back(number);
  }
  if (numbers[1] > rpdResend || numbers[6] > essCompleted) return std::nullopt;
  return numbers;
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
  const auto numbers = ParseProcModeEntry(value);
  if (!numbers) return false;
  const std::vector<Integer>& n = *numbers;
  items->Id.SetAsInteger(n[0]);
  items->ProcessDiv = static_cast<TRirekiProcessDiv>(n[1]);
  items->IsSansho = n[2] == 1;
  items->HasNextData = n[3] == 1;
  items->IsDataBranch = n[4] == 1;
  items->IsTounen = n[5] == 1;
  items->ETaxSendStatus = static_cast<TEtaxSendStatus>(n[6]);
  items->IsSysDisagreement = n[7] == 1;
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
  std::unique_ptr<TssIniFile> ini = OpenProcModeIni();
  if (!ini) return;
  WriteIniString(*ini, nenbun, bunruiCode, list.CommaText());
  CloseLockedIni(std::move(ini));
}

void TDataBranch::EntryDelProcMode(const String& bunruiCode, const String& nenbun) {
  std::unique_ptr<TssIniFile> ini = OpenProcModeIni();
  if (!ini) return;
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
  const Integer id = procModeItems->Id.AsInteger();
  const String c = GetClientFolder(commonObj);
  if (c.empty()) return String();
  const String attempt = AttemptPath(c, id);
  return attempt.empty() ? c + u"\\Trn" : c + u"\\Trn" + attempt + u"\\Trn";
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
  if (GetHostSystemKind() == 2) {
    if (!HasClientCodes(*commonObj)) return String();
    return Below(GetStatutoryDataRoot(),
                 u"\\" + commonObj->JimuCD() + commonObj->KanyoCD() + u"\\" + commonObj->Nenbun());
  }
  const TCIManager* manager = commonObj->FCIManager();
  if (manager == nullptr || manager->CDMData() == nullptr) return String();
  return manager->CDMData()->KakunouDir();
}

String TDataBranch::GetClientFolderOfSystem(TMyCommonObj* commonObj, const String& systemId, bool firstHit) {
  if (GetHostSystemKind() == 2) {
    if (!HasClientCodes(*commonObj)) return String();
    return Below(GetStatutoryDataRoot(),
                 u"\\" + commonObj->JimuCD() + commonObj->KanyoCD() + u"\\ETAX\\" + commonObj->Nenbun());
  }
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
  if (!HasClientCodes(*FCommonData) || !IsCode(FCommonData->KojinCD())) return String();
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
  const TDataControlLibrary library;
  if (library.CheckDataOnSV() == nullptr) return -1;
  const AnsiString code = StringToAnsi(commonObj->JimuCD() + commonObj->KanyoCD());
  return library.CheckDataOnSV()(code.c_str(), StrToInt(commonObj->KojinCD()), ETaxSystemIdAnsi);
}

String TDataBranch::BoolToDigit(bool value) { return value ? u"1" : u"0"; }
