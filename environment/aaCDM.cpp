#include "environment/aaCDM.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <typeinfo>

#include "environment/aaCDMDRV.h"
#include "environment/aaCDMFolder.h"
#include "environment/aaCDMRepair.h"
#include "environment/ssFCtrl.h"
#include "foundation/ssAce.h"
#include "foundation/ssComFolder.h"
#include "foundation/ssDateUty.h"
#include "foundation/ssDir.h"
#include "foundation/ssDrive.h"
#include "foundation/ssIniFil.h"
#include "foundation/ssOSVer.h"
#include "foundation/ssStream.h"
#include "foundation/ssUtils.h"
#include "foundation/sslha32.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessagePump.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "platform/vcl/Forms.h"
#include "platform/win/WinError.h"
#include "screen/ssCombo.h"
#include "screen/ssMsgDlg.h"

namespace {

const String kCtrlName = u"\\CLDTCTRL";
const String kMarker = u"ssAbort.ini";
const String kArchive = u"ZELDT.lzh";
const String kNormal = u"_Normal";
const String kLockSideExt = u"._@#";
const String kTimeFormat = u"yyyy/mm/dd hh:nn:ss";
const String kSystem0Keys[] = {u"01", u"02", u"03", u"04", u"05"};

Int64 RoundUp512(Int64 size) { return (size + 511) / 512 * 512; }

Int64 FileSizeOf(const String& path) {
  TSearchRec rec;
  const Integer found = FindFirst(path, faAnyFile, rec);
  const Int64 size = found == 0 ? rec.Size : 0;
  FindClose(rec);
  return size;
}

// The size of every file below a folder, each rounded up to 512 bytes.
Int64 PackedFolderSize(const String& folder) {
  Int64 size = 0;
  TssDirWalk walk(nullptr);
  walk.SetTargetDirectory(folder);
  walk.SetisDoProcessMessages(false);
  walk.SetAttribute({dwaSysFile, dwaHidden});
  walk.OnFoundFile = [&](TssDirectory*, const TSearchRec& rec) { size += RoundUp512(rec.Size); };
  walk.Execute();
  return size;
}

// Free bytes as whole megabytes with thousands separators ("#,##0").
String GroupedMegabytes(Int64 bytes) {
  const String digits = IntToStr(bytes / 1048576);
  String grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += u',';
    grouped += digits[i];
  }
  return grouped;
}

// The files of Src itself, but for the side file of a held control-file lock, which no
// other process can read and which belongs to the lock, not to the data.
bool CopyTopFiles(TssFileControl& control, const String& Src, const String& Dst) {
  std::vector<String> names;
  for (TssFileSearch search(Src + u"\\*.*", faReadOnly | faHidden | faSysFile); search.Found(); search.Next()) {
    if (!IsFolderEntry(search.Rec()) && !EndsText(kLockSideExt, search.Rec().Name)) names.push_back(search.Rec().Name);
  }
  for (const String& name : names) {
    if (!control.ssCopyFile(Src + u"\\" + name, Dst + u"\\" + name)) return false;
  }
  return true;
}

// The class name of an exception, as the platform's ClassName gives it.
String ClassNameOf(const std::exception& error) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status),
                                              std::free);
  return Utf8ToString(status == 0 && name ? name.get() : typeid(error).name());
}

bool HasAnyEntry(const String& folder) {
  for (TssFileSearch search(folder + u"\\*.*", faAnyFile); search.Found(); search.Next()) {
    if (!IsDotsName(search.Rec().Name)) return true;
  }
  return false;
}

// The folder below root that path names, from its "\" on; empty for root itself.
String RelativeBelow(const String& root, const String& path) {
  return path.size() > root.size() ? path.substr(root.size()) : String();
}

String CodesPath(const String& Drive, const TKakunouCodes& c) {
  return GetClientDataRoot(Drive) + u"\\" + c.JimsyoCD + c.KanyoCD + u"\\" + c.KojinCD + u"\\" + c.SystemID + u"\\" +
         c.SeqNo;
}

void ReadSection(TssIniFile& ini, const String& section, TStringList& list) {
  list.Clear();
  ini.ReadSectionValues(section, list);
}

}  // namespace

TaaCDMData::TaaCDMData() { Initialize(); }

TaaCDMData::TaaCDMData(const String& ADrive, const String& AJimsyoCD, const String& AKanyoCD, const String& AKojinCD,
                       const String& ASystemID, const String& ASeqNo) {
  Initialize();
  SetAllCodes(ADrive, AJimsyoCD, AKanyoCD, AKojinCD, ASystemID, ASeqNo);
}

TaaCDMData::TaaCDMData(const String& AKakunouDir) {
  Initialize();
  SetKakunouDir(AKakunouDir);
}

TaaCDMData::~TaaCDMData() = default;

void TaaCDMData::Initialize() {
  FCTRLData = std::make_unique<TaaCDMCTRLData>();
  const TssOSVer version;
  NT_OS = version.isWinNT();
  AboveWinXP = version.isAboveWinXP();
}

// --- codes and folders ------------------------------------------------------------------

bool TaaCDMData::SetsCode(String& Field, const String& Value) {
  if (FMyLocked) return false;
  Field = Value;
  return true;
}

void TaaCDMData::SetDrive(const String& Value) { SetsCode(FDrive, Value); }
void TaaCDMData::SetJimsyoCD(const String& Value) { SetsCode(FJimsyoCD, Value); }
void TaaCDMData::SetKanyoCD(const String& Value) { SetsCode(FKanyoCD, Value); }
void TaaCDMData::SetKojinCD(const String& Value) { SetsCode(FKojinCD, Value); }
void TaaCDMData::SetSystemID(const String& Value) { SetsCode(FSystemID, Value); }
void TaaCDMData::SetSeqNo(const String& Value) { SetsCode(FSeqNo, Value); }

void TaaCDMData::SetAllCodes(const String& ADrive, const String& AJimsyoCD, const String& AKanyoCD,
                             const String& AKojinCD, const String& ASystemID, const String& ASeqNo) {
  SetDrive(ADrive);
  SetJimsyoCD(AJimsyoCD);
  SetKanyoCD(AKanyoCD);
  SetKojinCD(AKojinCD);
  SetSystemID(ASystemID);
  SetSeqNo(ASeqNo);
}

void TaaCDMData::ClearAllCodes() { SetAllCodes({}, {}, {}, {}, {}, {}); }

String TaaCDMData::KakunouDir() const {
  return GetClientDataRoot(FDrive) + u"\\" + FJimsyoCD + FKanyoCD + u"\\" + FKojinCD + u"\\" + FSystemID + u"\\" + FSeqNo;
}

void TaaCDMData::SetKakunouDir(const String& Value) {
  TKakunouCodes codes;
  ParseKakunouDir(Value, codes);
  SetAllCodes(UpperCase(Value.substr(0, 2)), UpperCase(codes.JimsyoCD), UpperCase(codes.KanyoCD),
              UpperCase(codes.KojinCD), UpperCase(codes.SystemID), UpperCase(codes.SeqNo));
}

bool TaaCDMData::IsGoodCodes() {
  return !FDrive.empty() && !FJimsyoCD.empty() && !FKanyoCD.empty() && !FKojinCD.empty() && !FSystemID.empty() &&
         !FSeqNo.empty();
}

void TaaCDMData::CheckCodes(Integer Base) {
  const String* codes[] = {&FDrive, &FJimsyoCD, &FKanyoCD, &FKojinCD, &FSystemID, &FSeqNo};
  for (Integer i = 0; i < 6; ++i) {
    if (codes[i]->empty()) throw ECDMError(Base + i + 1);
  }
}

bool TaaCDMData::ForceDirectoriesWithAce(const String& Path) {
  const String root = CommonFolder()->GetCompanyRootFolder();
  const String rootTail = root.size() > 2 && root[1] == u':' ? root.substr(2) + u"\\" : String();
  if (AboveWinXP && !rootTail.empty() && ContainsText(Path, rootTail)) {
    const String own = CompanyRootOnDrive(Path.substr(0, 2));
    if (!DirectoryExists(own) && ForceDirectories(own)) AddAceToFolder(own);
  }
  return ForceDirectories(Path);
}

// --- the control file -------------------------------------------------------------------

// Runs work on the control file of Folder: through the held lock's object when it is that
// file, else through one of its own. Any failure is the control-file error.
template <typename Work>
auto TaaCDMData::WithControlFile(const String& Folder, Work work) {
  try {
    const String path = Folder + kCtrlName;
    if (CTRLIni && SameFileName(ExpandFileName(path), ExpandFileName(KakunouDir() + kCtrlName))) return work(*CTRLIni);
    TssIniFile ini(path);
    const auto closing = ScopeExit([&] { ini.Close(); });
    return work(ini);
  } catch (const ECDMError&) {
    throw;
  } catch (const std::exception&) {
    throw ECDMError(cdmIniError);
  }
}

void TaaCDMData::ReadCtrlFile(const String& Folder) {
  WithControlFile(Folder, [&](TssIniFile& ini) {
    ReadSection(ini, u"CONTROL", FCTRLData->CONTROL);
    ReadSection(ini, u"SYSTEM0", FCTRLData->SYSTEM0);
    ReadSection(ini, u"SYSTEM1", FCTRLData->SYSTEM1);
    ReadSection(ini, u"SYSTEM2", FCTRLData->SYSTEM2);
    ReadSection(ini, u"COMMON", FCTRLData->COMMON);
    return 0;
  });
  FCTRLData->KakunouDir = Folder;
}

void TaaCDMData::WriteCtrlFile(const String& Folder, const TaaCDMCTRLData& Data) {
  TKakunouCodes codes;
  ParseKakunouDir(Folder, codes);
  const String parsed[] = {codes.JimsyoCD, codes.KanyoCD, codes.KojinCD, codes.SystemID, codes.SeqNo};
  WithControlFile(Folder, [&](TssIniFile& ini) {
    for (Integer i = 0; i < Data.CONTROL.Count(); ++i) {
      const String key = Data.CONTROL.Names(i);
      ini.WriteString(u"CONTROL", key, SameText(key, u"RUN") ? FormatDateTime(kTimeFormat, Now()) : Data.CONTROL.ValueFromIndex(i));
    }
    if (!FInDllProc) {
      ini.WriteString(u"CONTROL", u"DATASIZE", IntToStr(FZelDTSize));
      ini.WriteString(u"CONTROL", u"OPMODE", String());
    }
    if (FNonReWriteInI) return 0;
    for (Integer i = 0; i < Data.SYSTEM0.Count(); ++i) {
      const String key = Data.SYSTEM0.Names(i);
      String value = Data.SYSTEM0.ValueFromIndex(i);
      for (Integer k = 0; k < 5; ++k) {
        if (key == kSystem0Keys[k]) value = parsed[k];
      }
      ini.WriteString(u"SYSTEM0", key, value);
    }
    const std::pair<const TStringList*, const char16_t*> rest[] = {
        {&Data.SYSTEM1, u"SYSTEM1"}, {&Data.SYSTEM2, u"SYSTEM2"}, {&Data.COMMON, u"COMMON"}};
    for (const auto& [list, section] : rest) {
      for (Integer i = 0; i < list->Count(); ++i) ini.WriteString(section, list->Names(i), list->ValueFromIndex(i));
    }
    return 0;
  });
}

void TaaCDMData::WriteCtrlSystem0(const String& Folder) {
  TKakunouCodes codes;
  ParseKakunouDir(Folder, codes);
  const String parsed[] = {codes.JimsyoCD, codes.KanyoCD, codes.KojinCD, codes.SystemID, codes.SeqNo};
  WithControlFile(Folder, [&](TssIniFile& ini) {
    for (Integer k = 0; k < 5; ++k) ini.WriteString(u"SYSTEM0", kSystem0Keys[k], parsed[k]);
    return 0;
  });
}

void TaaCDMData::FlashCldtcntrl() { WriteCtrlFile(KakunouDir(), *FCTRLData); }

bool TaaCDMData::IsGoodCTRL(const String& CTRLPath) {
  TKakunouCodes c;
  WithControlFile(CTRLPath, [&](TssIniFile& ini) {
    c.JimsyoCD = ini.ReadString(u"SYSTEM0", u"01", String());
    c.KanyoCD = ini.ReadString(u"SYSTEM0", u"02", String());
    c.KojinCD = ini.ReadString(u"SYSTEM0", u"03", String());
    c.SystemID = ini.ReadString(u"SYSTEM0", u"04", String());
    c.SeqNo = ini.ReadString(u"SYSTEM0", u"05", String());
    return 0;
  });
  return SameText(CodesPath(CTRLPath.substr(0, 2), c), CTRLPath);
}

// --- the lock ---------------------------------------------------------------------------

bool TaaCDMData::Lock() {
  if (FInDllProc) return FDllLock = true;
  const String path = KakunouDir() + kCtrlName;
  if (!FileExists(path)) return FMyLocked = false;
  try {
    if (!CTRLIni && IsGoodCodes()) CTRLIni = std::make_unique<TssIniFile>(path);
    // Incomplete codes name no control file to lock.
    FMyLocked = CTRLIni && CTRLIni->Lock();
  } catch (const std::exception&) {
    throw ECDMError(cdmIniError);
  }
  return FMyLocked;
}

bool TaaCDMData::UnLock() {
  if (FInDllProc) {
    FDllLock = false;
    return true;
  }
  try {
    if (CTRLIni && FileExists(KakunouDir() + kCtrlName)) CTRLIni->Unlock();
  } catch (const std::exception&) {
    CTRLIni.reset();
    throw ECDMError(cdmIniError);
  }
  CTRLIni.reset();
  bool result = true;
  const String trn = DataDir();
  if (DirectoryExists(trn)) {
    if (!NT_OS || FDoDelDirWhenNT) {
      RemoveFolder(trn);
    } else {
      result = ClearDir(trn, false);
    }
  }
  FMyLocked = !result;
  FCTRLData->Clear();
  return result;
}

bool TaaCDMData::IsLocked() {
  if (FInDllProc) return FDllLock;
  const String path = KakunouDir() + kCtrlName;
  if (!FileExists(path)) return false;
  try {
    if (CTRLIni) return CTRLIni->IsLocked();
    TssIniFile ini(path);
    return ini.IsLocked();
  } catch (const std::exception&) {
    throw ECDMError(cdmIniError);
  }
}

void TaaCDMData::WaitWhileLocked(Integer Code) {
  Integer tries = 0;
  const Cardinal start = GetTickCount();
  const Cardinal limit = static_cast<Cardinal>(FRetryCount) * static_cast<Cardinal>(FWaitingTime);
  while (IsLocked()) {
    if (++tries > FRetryCount || GetTickCount() - start > limit) throw ECDMError(Code);
    WaitWithMessages(FWaitingTime);
  }
}

// --- library procedures -----------------------------------------------------------------

Integer TaaCDMData::DllProcEnter() {
  ProcessMessages();
  FInDllProc = true;
  CheckCodes(1000);
  FCTRLData->Clear();
  if (!IsGoodCTRL(KakunouDir())) WriteCtrlSystem0(KakunouDir());
  WaitWhileLocked(1200);
  Lock();
  ReadCtrlFile(KakunouDir());
  WriteCDMStartDataDir();
  return 0;
}

Integer TaaCDMData::DllProcExit() {
  ProcessMessages();
  if (!FDllLock) throw ECDMError(2000);
  CheckCodes(2000);
  if (!DirectoryExists(DataDir())) throw ECDMError(2010);
  if (!DirectoryExists(KakunouDir() + u"\\Org")) throw ECDMError(2011);
  WriteCtrlFile(KakunouDir(), *FCTRLData);
  if (!UnLock()) throw ECDMError(2033);
  FInDllProc = false;
  return 0;
}

// --- files beside the data --------------------------------------------------------------

void TaaCDMData::WriteCDMStartDataDir() {
  TssIniFile ini(CommonFolder()->GetDataFolder() + u"\\CDMStart.ini");
  ini.WriteString(u"CONTROL", u"DATADIR", DataDir());
  ini.Close();
}

void TaaCDMData::WriteMarker(const String& Folder) {
  TssIniFile ini(Folder + u"\\" + kMarker);
  ini.WriteDateTime(u"CheckOut", u"OPStrat", Now());
  ini.Close();
}

void TaaCDMData::LogCDMError(const String& Process, const std::exception& Error, Cardinal LastError) {
  const String folder = CommonFolder()->GetDataFolder() + u"\\ErrorLog";
  ForceDirectories(folder);
  const String file = folder + u"\\CDMError.ini";
  TssTextStream log(file, FileExists(file) ? static_cast<Word>(fmOpenReadWrite | fmShareDenyWrite)
                                           : static_cast<Word>(fmCreate | fmShareDenyWrite));
  log.Seek(0, soFromEnd);
  log.PutLine(u"[" + FormatDateTime(kTimeFormat, Now()) + u"]");
  log.PutLine(u"Process=" + Process);
  const auto* cdm = dynamic_cast<const ECDMError*>(&Error);
  const auto* base = dynamic_cast<const Exception*>(&Error);
  log.PutLine(u"Exception=" + ClassNameOf(Error));
  log.PutLine(u"Path=" + KakunouDir());
  if (cdm != nullptr) {
    log.PutLine(Format(u"Code=%d", {cdm->ErrorCode}));
    log.PutLine(Format(u"ValueOfGetLastError=%d", {static_cast<Integer>(cdm->ValueOfGetLastError)}));
  } else {
    log.PutLine(Format(u"ValueOfGetLastError=%d", {static_cast<Integer>(LastError)}));
  }
  log.PutLine(u"Message=" + (base != nullptr ? base->Message() : Utf8ToString(Error.what())));
  log.Close();
}

void TaaCDMData::RunLogged(const String& Process, const std::function<void()>& Work) {
  if (FInDllProc) throw ECDMError(9999);
  try {
    Work();
  } catch (const std::exception& error) {
    const Cardinal lastError = GetLastError();
    try {
      LogCDMError(Process, error, lastError);
    } catch (const std::exception&) {
    }
    throw;
  }
}

// --- check-out --------------------------------------------------------------------------

Integer TaaCDMData::CheckOut() {
  Integer result = 0;
  RunLogged(u"CheckOut", [&] { result = DoCheckOut(); });
  return result;
}

Integer TaaCDMData::DoCheckOut() {
  ProcessMessages();
  CheckCodes(1000);
  FCTRLData->Clear();
  const String folder = KakunouDir();
  if (!IsGoodCTRL(folder)) WriteCtrlSystem0(folder);
  RemoveFolder(folder + u"\\WrkIn");
  RemoveFolder(folder + u"\\WrkOut");
  const bool keep = CheckUnfinishedCheckOut(folder, FSystemID) == 2;
  WaitWhileLocked(1200);
  // A lock that cannot be taken belongs to another holder, whose work must not be overwritten.
  if (!Lock()) throw ECDMError(1200);
  if (!keep) Unpack();
  WriteMarker(DataDir());
  ReadCtrlFile(folder);
  WriteCDMStartDataDir();
  if (!IsGoodCheckOutFiles(folder)) {
    DeleteFile(DataDir() + u"\\" + kMarker);
    throw ECDMError(1206);
  }
  return keep ? 1 : 0;
}

void TaaCDMData::RemoveTrn() {
  if (!NT_OS || FDoDelDirWhenNT) {
    RemoveFolder(DataDir());
  } else {
    ClearDir(DataDir(), false);
  }
}

void TaaCDMData::Unpack() {
  const String org = KakunouDir() + u"\\Org";
  const String work = MakeWorkFolder(FDrive, u"wko");
  const String marker = DataDir() + u"\\" + kMarker;
  if (FileExists(marker) && !DeleteFile(marker)) throw ECDMError(1201);
  RemoveTrn();
  if (DirectoryExists(org)) {
    TssDirWalk folders(nullptr);
    folders.SetTargetDirectory(org);
    folders.SetisDoProcessMessages(false);
    folders.OnEnterDirectory = [&](TssDirectory* dir) { ForceDirectories(work + RelativeBelow(org, dir->DirName())); };
    folders.Execute();
    TssDirWalk archives(nullptr);
    archives.SetTargetDirectory(org);
    archives.SetTargetFile(kArchive);
    archives.SetisDoProcessMessages(false);
    archives.SetAttribute({dwaSysFile, dwaHidden});
    archives.OnFoundFile = [&](TssDirectory* dir, const TSearchRec& rec) {
      TssLHA32 lha(nullptr);
      lha.SetArcFileName(dir->DirName() + u"\\" + rec.Name);
      lha.SetExtractFolder(IncludeTrailingPathDelimiter(work + RelativeBelow(org, dir->DirName())));
      lha.SetExtractMode(LhaReplace);
      const Integer code = lha.Extract(u"*.*");
      if (code == 0) return;
      RemoveFolder(work);
      throw ECDMError(code, u"圧縮ファイルの解凍処理中にエラーが発生しました。");
    };
    archives.Execute();
  }
  if (DirectoryExists(org + u"\\" + kNormal)) {
    RemoveFolder(work + u"\\" + kNormal);
    CopyFolderTree(org + u"\\" + kNormal, work + u"\\" + kNormal);
  }
  bool copied = false;
  try {
    copied = CopyFolderTree(work, DataDir());
  } catch (const ECDMError&) {
  }
  if (!copied) {
    RemoveTrn();
    throw ECDMError(1207);
  }
  RemoveFolder(work);
}

// --- check-in ---------------------------------------------------------------------------

Integer TaaCDMData::CheckIn() {
  RunLogged(u"CheckIn", [&] { DoCheckIn(); });
  return 0;
}

void TaaCDMData::DoCheckIn() {
  ProcessMessages();
  const String folder = KakunouDir();
  const String org = folder + u"\\Org";
  if (!DirectoryExists(org)) ForceDirectoriesWithAce(org);
  if (!FMyLocked) throw ECDMError(2000);
  CheckCodes(2000);
  if (!DirectoryExists(DataDir())) throw ECDMError(2010);
  if (!DirectoryExists(org)) throw ECDMError(2011);
  const String trnMarker = DataDir() + u"\\" + kMarker;
  if (!FDelayAbortFile) DeleteFile(trnMarker);
  // The packed size is that of this check-in alone.
  FZelDTSize = 0;
  const String work = MakeWorkFolder(FDrive, u"wki");
  PackTree(DataDir(), work);
  if (!ClearDir(org, NT_OS && FDoDelDirWhenNT)) throw ECDMError(2035);
  WriteMarker(org);
  bool copied = false;
  try {
    copied = CopyFolderTree(work, org);
  } catch (const ECDMError&) {
  }
  if (!copied) throw ECDMError(2036);
  DeleteFile(org + u"\\" + kMarker);
  if (FDelayAbortFile) DeleteFile(trnMarker);
  RemoveFolder(work);
  RemoveFolder(DataDir() + u"\\" + kNormal);
  RemoveTrn();
  WriteCtrlFile(folder, *FCTRLData);
  if (!UnLock()) throw ECDMError(2033);
  TaaCDMFileExists left;
  if (left.OnlyFileChk(DataDir())) {
    DeleteFile(trnMarker);
    throw ECDMError(2031);
  }
}

void TaaCDMData::PackTree(const String& Trn, const String& Work) {
  ProcessMessages();
  if (HasAnyEntry(Trn)) {
    const String normal = Trn + u"\\" + kNormal;
    if (DirectoryExists(normal)) {
      CopyFolderTree(normal, Work + u"\\" + kNormal);
      FZelDTSize += PackedFolderSize(normal);
    }
    CompressFolder(Trn, Work, Work);
  }
  PackSubFolders(Trn, Trn, Work);
}

void TaaCDMData::PackSubFolders(const String& Trn, const String& Folder, const String& Work) {
  TssFileSearch search(Folder + u"\\*.*", faDirectory | faHidden | faSysFile | faReadOnly);
  std::vector<String> subFolders;
  for (; search.Found(); search.Next()) {
    const TSearchRec& rec = search.Rec();
    if (!IsFolderEntry(rec) || IsDotsName(rec.Name)) continue;
    if (Folder == Trn && SameText(rec.Name, kNormal)) continue;
    subFolders.push_back(Folder + u"\\" + rec.Name);
  }
  if (!search.Ended()) {
    throw ECDMError(static_cast<Integer>(GetLastError()), u"￥Ｔｒｎフォルダの検索中にエラーが発生しました。");
  }
  for (const String& sub : subFolders) {
    const String target = Work + RelativeBelow(Trn, sub);
    ForceDirectories(target);
    if (HasAnyEntry(sub)) CompressFolder(sub, target, Work);
    PackSubFolders(Trn, sub, Work);
  }
}

void TaaCDMData::CompressFolder(const String& Source, const String& Target, const String& Work) {
  if (!ForceDirectories(Target)) throw ECDMError(2020);
  const String archive = Target + u"\\" + kArchive;
  TssLHA32 lha(nullptr);
  lha.SetArcFileName(archive);
  lha.SetCompressMode(LhaReplace);
  lha.SetFullLzhCheck(FFullLzhCheck);
  Integer code = lha.Compress(Source + u"\\*.*");
  if (code != 0) {
    RemoveFolder(Work);
    throw ECDMError(code, u"データファイルの圧縮処理中にエラーが発生しました。");
  }
  // The check-out marker never goes into the top archive.
  if (FDelayAbortFile && SameText(Target, Work) && FileExists(Source + u"\\" + kMarker)) {
    code = lha.Delete(kMarker);
    if (code != 0) throw ECDMError(code, u"データファイルからssAbort.iniの削除処理中にエラーが発生しました。");
  }
  FZelDTSize += RoundUp512(FileSizeOf(archive));
}

// --- copying and emptying folders -------------------------------------------------------

bool TaaCDMData::CopyFolderTree(const String& Src, const String& Dst) {
  if (!DirectoryExists(Src)) return false;
  if (!DirectoryExists(Dst)) ForceDirectoriesWithAce(Dst);
  TssFileControl control(nullptr);
  if (!CopyTopFiles(control, Src, Dst)) {
    if (FInAssignDataProc) return false;
    throw ECDMError(2037);
  }
  TssDirWalk walk(nullptr);
  walk.SetTargetDirectory(Src);
  walk.SetisDoProcessMessages(false);
  walk.SetAttribute({dwaSysFile, dwaHidden});
  walk.OnFoundFile = [&](TssDirectory* dir, const TSearchRec& rec) {
    const String relative = RelativeBelow(Src, dir->DirName());
    if (relative.empty() || FileExists(Dst + relative + u"\\" + rec.Name)) return;
    ForceDirectories(Dst + relative);
    if (!control.ssCopyFile(dir->DirName() + u"\\*.*", Dst + relative + u"\\*.*")) throw ECDMError(2034);
  };
  walk.Execute();
  return true;
}

bool TaaCDMData::ClearDir(const String& Path, bool ForceDeleteSubfolder) {
  if (FInDllProc) throw ECDMError(9999);
  TaaCDMDeleteFiles files;
  const bool result = files.OnlyFilesDelete(Path);
  if (result && (FDoDelSubDirWhenNT || ForceDeleteSubfolder)) {
    TssFileControl control(nullptr);
    control.SetAttribute({atReadOnly, atHidden, atSystem, atDirectory});
    control.ssDeleteFile(IncludeTrailingPathDelimiter(Path) + u"*.*");
  }
  return result;
}

bool TaaCDMData::IsGoodCheckOutFiles(const String& AKakunouDir) {
  const String org = AKakunouDir + u"\\Org";
  const String trn = AKakunouDir + u"\\Trn";
  if (!DirectoryExists(org)) return true;
  bool good = true;
  try {
    TssDirWalk walk(nullptr);
    walk.SetTargetDirectory(org);
    walk.SetTargetFile(kArchive);
    walk.SetisDoProcessMessages(false);
    walk.SetAttribute({dwaSysFile, dwaHidden});
    walk.OnFoundFile = [&](TssDirectory* dir, const TSearchRec&) {
      // The Trn counterpart lies at the same place below Trn as the folder below Org.
      const String counterpart = trn + RelativeBelow(org, dir->DirName());
      bool unpacked = false;
      for (TssFileSearch search(counterpart + u"\\*.*", faAnyFile & ~faDirectory); search.Found(); search.Next()) {
        if (!IsFolderEntry(search.Rec()) && !SameText(search.Rec().Name, kMarker)) unpacked = true;
      }
      if (unpacked) return;
      good = false;
      walk.Stop();
    };
    try {
      walk.Execute();
    } catch (const EInOutError&) {
    }
  } catch (const std::exception&) {
    return false;
  }
  return good;
}

// --- the other data operations ----------------------------------------------------------

Integer TaaCDMData::AppendDialog(char16_t Drive, const String& Text) {
  TssMessageDialog dialog(Application()->MainForm());
  dialog.SetTitle(u"確認");
  dialog.SetMsg(u"装置 " + UpperCase(String(1, Drive)) + u": " + Text + u"\r別のメディアをセットしてください。");
  dialog.SetButtons({dbkCancel, dbkRetry});
  dialog.SetDefaultButton(dbkRetry);
  dialog.SetIconType(mtWarning);
  return dialog.Execute() == dmrCancel ? 2 : 4;
}

Integer TaaCDMData::SelectAppendDrive(const TStringList& Candidates) {
  TCustomForm* main = Application()->MainForm();
  auto form = MakeComponent<TfmaaCDMDrv>(main);
  form->SetMsgLabel1(u"指定された関与先データを当パソコンに作成します。");
  form->SetMsgLabel2(u"作成するドライブを指定してください。");
  form->ssCmbBoxDRV->Clear();
  for (Integer i = 0; i < Candidates.Count(); ++i) form->ssCmbBoxDRV->Items()->Add(Candidates.Strings(i));
  form->ssCmbBoxDRV->SetItemIndex(0);
  form->SetLargeCaption(FLargeCaption);
  form->ShowModal(main ? main->Top() : 0, main ? main->Left() : 0);
  CmbBoxDrv_idx = form->ssCmbBoxDRV->ItemIndex();
  return CmbBoxDrv_idx;
}

// The drive check, the free space and a free sequence number, without dialogs.
bool TaaCDMData::TakeAppendDrive(const String& Drive) {
  TssFileControl control(nullptr);
  if (!control.DrvCheck(Drive[0], 2)) return false;
  TssDrive drive(nullptr);
  drive.SetDriveLetter(Drive[0]);
  if (drive.FreeSpace() < static_cast<Int64>(FFreeSize) * 1024) return false;
  const String seq =
      FindFreeSeqNo(GetClientDataRoot(Drive) + u"\\" + FJimsyoCD + FKanyoCD + u"\\" + FKojinCD + u"\\" + FSystemID);
  if (seq.empty()) return false;
  FSeqNo = seq;
  FDrive = Drive;
  return true;
}

bool TaaCDMData::Append(const String& ADrive, Integer AFreeSize) {
  if (FInDllProc) throw ECDMError(9999);
  FDrive.clear();
  FSeqNo.clear();
  FFreeSize = AFreeSize;
  const String* codes[] = {&FJimsyoCD, &FKanyoCD, &FKojinCD, &FSystemID};
  for (Integer i = 0; i < 4; ++i) {
    if (codes[i]->empty()) throw ECDMError(3002 + i);
  }
  const String folderName = u"\\" + FJimsyoCD + FKanyoCD;
  if (!ADrive.empty() && !SameText(ADrive, u"HD")) {
    TssFileControl control(nullptr);
    while (FDrive.empty() && control.DrvCheck(ADrive[0], 2)) {
      TssDrive drive(nullptr);
      drive.SetDriveLetter(ADrive[0]);
      if (drive.FreeSpace() < static_cast<Int64>(AFreeSize) * 1024) {
        if (AppendDialog(ADrive[0], u"には空き領域がありません") == 2) break;
        continue;
      }
      const String seq = FindFreeSeqNo(GetClientDataRoot(ADrive) + folderName + u"\\" + FKojinCD + u"\\" + FSystemID);
      if (!seq.empty()) {
        FSeqNo = seq;
        FDrive = ADrive;
      } else if (AppendDialog(ADrive[0], u"には空きのシーケンシャル番号がありません") == 2) {
        break;
      }
    }
  } else {
    TStringList candidates;
    std::vector<String> letters;
    bool found = false;
    TssDriveWalk walk(nullptr);
    walk.SetOnFoundDrive([&](TssDrive* drive) {
      const String letter = drive->DriveString();
      if (DirectoryExists(GetClientDataRoot(letter) + folderName)) {
        found = true;
        TakeAppendDrive(letter);
        walk.Stop();
        return;
      }
      letters.push_back(letter);
      candidates.Add(u" " + letter.substr(0, 1) + u" ﾄﾞﾗｲﾌﾞ (空き:" +
                     GroupedMegabytes(drive->FreeSpace()) + u"MB)");
    });
    try {
      walk.Execute();
      if (!found && !letters.empty()) {
        const Integer chosen = letters.size() == 1 ? 0 : SelectAppendDrive(candidates);
        if (chosen >= 0 && chosen < static_cast<Integer>(letters.size())) TakeAppendDrive(letters[chosen]);
      }
    } catch (const std::exception&) {
      FDrive.clear();
    }
  }
  if (FDrive.empty()) throw ECDMError(3101);
  CreateStorageFolder();
  return true;
}

void TaaCDMData::CreateStorageFolder() {
  const String folder = KakunouDir();
  ForceDirectoriesWithAce(folder + u"\\Org");
  if (!DirectoryExists(folder + u"\\Org")) throw ECDMError(3201);
  RemoveFolder(DataDir());
  ForceDirectories(DataDir());
  if (!DirectoryExists(DataDir())) throw ECDMError(3202);
  TKakunouCodes codes;
  ParseKakunouDir(folder, codes);
  const String parsed[] = {codes.JimsyoCD, codes.KanyoCD, codes.KojinCD, codes.SystemID, codes.SeqNo};
  WithControlFile(folder, [&](TssIniFile& ini) {
    ini.WriteString(u"CONTROL", u"RUN", FormatDateTime(kTimeFormat, Now()));
    ini.WriteString(u"CONTROL", u"DATASIZE", u"0");
    for (Integer k = 0; k < 5; ++k) ini.WriteString(u"SYSTEM0", kSystem0Keys[k], parsed[k]);
    return 0;
  });
}

bool TaaCDMData::AssignData(TaaCDMData* ACDMData) {
  if (FInDllProc) throw ECDMError(9999);
  FInAssignDataProc = true;
  const auto leave = ScopeExit([this] { FInAssignDataProc = false; });
  if (ACDMData == nullptr) return false;
  if (!ACDMData->IsGoodCodes()) throw ECDMError(4001);
  if (!IsGoodCodes()) throw ECDMError(4002);
  ACDMData->SetRetryCount(FRetryCount);
  ACDMData->SetWaitingTime(FWaitingTime);
  ACDMData->WaitWhileLocked(4003);
  WaitWhileLocked(4004);
  if (!ACDMData->Lock()) throw ECDMError(4005);
  if (!Lock()) {
    ACDMData->UnLock();
    throw ECDMError(4006);
  }
  const String folder = KakunouDir();
  if (DirectoryExists(folder)) {
    if (!UnLock()) {
      ACDMData->UnLock();
      throw ECDMError(4009);
    }
    RemoveFolder(folder);
  }
  bool copied = false;
  try {
    copied = CopyFolderTree(ACDMData->KakunouDir(), folder);
  } catch (const ECDMError&) {
  }
  if (!copied) {
    RemoveFolder(folder);
    ACDMData->UnLock();
    throw ECDMError(4007);
  }
  // The copy's packed size is the source's.
  WithControlFile(folder, [&](TssIniFile& ini) {
    FZelDTSize = StrToInt64Def(ini.ReadString(u"CONTROL", u"DATASIZE", u"0"), 0);
    return 0;
  });
  WriteCtrlFile(folder, *ACDMData->CTRLData());
  WriteCtrlSystem0(folder);
  ACDMData->UnLock();
  UnLock();
  return true;
}

bool TaaCDMData::Delete() {
  if (FInDllProc) throw ECDMError(9999);
  CheckCodes(5000);
  const String folder = KakunouDir();
  if (!DirectoryExists(folder)) throw ECDMError(5007);
  if (IsLocked()) throw ECDMError(5100);
  if (!Lock()) throw ECDMError(5101);
  const String wrkIn = folder + u"\\WrkIn";
  if (DirectoryExists(wrkIn)) {
    RemoveFolder(wrkIn);
  } else if (FileExists(wrkIn) && !DeleteFile(wrkIn)) {
    throw ECDMError(5009);
  }
  RemoveFolder(folder + u"\\WrkOut");
  RemoveFolder(folder + u"\\Org");
  if (!UnLock()) throw ECDMError(5102);
  RemoveFolder(folder);
  const auto hasSubFolder = [](const String& path) {
    for (TssFileSearch search(path + u"\\*.*", faDirectory | faHidden | faSysFile); search.Found(); search.Next()) {
      if (IsFolderEntry(search.Rec()) && !IsDotsName(search.Rec().Name)) return true;
    }
    return false;
  };
  TssFileControl control(nullptr);
  const String system = ExtractFileDir(folder);
  const String person = ExtractFileDir(system);
  const String client = ExtractFileDir(person);
  if (hasSubFolder(system) || !control.ssDeleteFile(system + u"\\")) return true;
  if (hasSubFolder(person) || !control.ssDeleteFile(person + u"\\")) return true;
  if (hasSubFolder(client)) return true;
  DeleteFile(client + u"\\CDBUpDt");
  control.ssDeleteFile(client + u"\\");
  return true;
}

bool TaaCDMData::Rename(const String& AJimsyoCD, const String& AKanyoCD, const String& AKojinCD,
                        const String& ASystemID) {
  if (FInDllProc) throw ECDMError(9999);
  if (IsLocked()) throw ECDMError(6100);
  CheckCodes(6000);
  const String source = KakunouDir();
  if (!DirectoryExists(source)) throw ECDMError(6007);
  const auto either = [](const String& given, const String& current) { return given.empty() ? current : given; };
  const String base = GetClientDataRoot(FDrive) + u"\\" + either(AJimsyoCD, FJimsyoCD) + either(AKanyoCD, FKanyoCD) +
                      u"\\" + either(AKojinCD, FKojinCD) + u"\\" + either(ASystemID, FSystemID);
  String seq;
  if (FSeqNo != u"0000") {
    seq = FindFreeSeqNo(base);
    if (seq.empty()) throw ECDMError(6008, u"変更先のフォルダ内に、空きシーケンスＮｏがありません。");
  } else {
    TaaCDMFileExists files;
    if (files.OnlyFileChk(base + u"\\0000")) {
      throw ECDMError(6008, u"変更先のフォルダ内（ｼｰｹﾝｽ0000内）に、既にデータが存在します。");
    }
    seq = u"0000";
  }
  const String target = base + u"\\" + seq;
  if (!Lock()) throw ECDMError(6009);
  bool copied = false;
  try {
    copied = CopyFolderTree(source, target);
  } catch (const ECDMError&) {
  }
  if (!copied) {
    RemoveFolder(target);
    throw ECDMError(6010);
  }
  if (!UnLock()) throw ECDMError(6011);
  Delete();
  WriteCtrlSystem0(target);
  if (!AJimsyoCD.empty()) SetJimsyoCD(AJimsyoCD);
  if (!AKanyoCD.empty()) SetKanyoCD(AKanyoCD);
  if (!AKojinCD.empty()) SetKojinCD(AKojinCD);
  if (!ASystemID.empty()) SetSystemID(ASystemID);
  // The object names the moved data.
  SetSeqNo(seq);
  return true;
}
