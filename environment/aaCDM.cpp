// TaaCDMData: the codes, the control file, the lock, check-out, check-in and the other data operations.
#include "environment/aaCDM.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <typeinfo>
#include <vector>

#include "environment/aaCDMDRV.h"
#include "environment/aaCDMFolder.h"
#include "environment/aaCDMInUse.h"
#include "environment/aaCDMRepair.h"
#include "environment/aaCDMShared.h"
#include "environment/ssFCtrl.h"
#include "foundation/ssAce.h"
#include "foundation/ssComFolder.h"
#include "foundation/ssDateUty.h"
#include "foundation/ssDir.h"
#include "foundation/ssDrive.h"
#include "foundation/ssFilePattern.h"
#include "foundation/ssIniFil.h"
#include "foundation/ssOSVer.h"
#include "foundation/ssStream.h"
#include "foundation/ssUtils.h"
#include "foundation/sslha32.h"
#include "platform/libs/LhaArchive.h"
#include "platform/libs/LhaCommand.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessagePump.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/FileOperations.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/Volume.h"
#include "platform/win/WinError.h"
#include "platform/win/WinPath.h"
#include "screen/ssCombo.h"
#include "screen/ssMsgDlg.h"

namespace {

const String kCtrlName = u"\\CLDTCTRL";
// The side file of the control file's lock, beside the control file.
const String kCtrlLockSide = u"CLDTCTRL._@#";
const String kArchive = u"ZELDT.lzh";
// The archives, one per folder of Org, of the members that the last check-out could not write
// (names the file system refuses, links): the next check-in carries them into its archives.
const String kKept = u"\\Kept";
// The folders of a storage folder that a removal may have renamed aside (Folder.000 ...).
const String kAsideFolders[] = {u"\\Trn", u"\\Org", kKept, u"\\WrkIn", u"\\WrkOut"};
// The longest full path that Windows programs take.
constexpr std::size_t kMaxPath = 259;
const String kLockSideExt = u"._@#";
const String kTimeFormat = u"yyyy/mm/dd hh:nn:ss";
const String kSystem0Keys[] = {u"01", u"02", u"03", u"04", u"05"};
// The guard of a work folder "<folder>" is the lock of "<folder>.lck", held on the side file
// "<folder>._@#" beside the folder; CDMTemp itself is guarded the same way by "CDMTemp.lck".
const String kGuardExt = u".lck";
const String kWorkBaseGuard = u"\\CDMTemp.lck";
// The most names an error about unstorable names lists.
constexpr std::size_t kListedNames = 5;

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
  WalkFolderTree(folder, nullptr, [&](const String&, const TSearchRec& rec) { size += RoundUp512(rec.Size); });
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

// The files of Src itself, but for the side file of a held control-file lock beside its control
// file, which no other process can read and which belongs to the lock, not to the data (a
// working file of that form is data, and is copied). The drives and folders are checked once
// for the pass, as one wildcard copy would check them, and not again for every file.
bool CopyTopFiles(TssFileControl& control, const String& Src, const String& Dst) {
  std::vector<String> names;
  const bool ctrlBeside = FileExists(Src + kCtrlName);
  for (TssFileSearch search(Src + u"\\*.*", faReadOnly | faHidden | faSysFile); search.Found(); search.Next()) {
    const String& name = search.Rec().Name;
    if (!IsFolderEntry(search.Rec()) && !(ctrlBeside && SameText(name, kCtrlLockSide))) names.push_back(name);
  }
  return names.empty() || control.ssCopyFiles(Src, Dst, names);
}

// Whether an archive member can carry the name as it is and an extraction write it back: the
// name is one that Windows takes, and it has a code-page-932 form that reads back as the same
// name.
bool IsStorableName(const String& name) { return IsValidFileName(name) && AnsiToString(StringToAnsi(name)) == name; }

// The paths (relative to root) of the files and folders below folder that cannot be stored:
// names the Windows layer does not show (no search finds them, so nothing would store them),
// names that an open takes for another of the folder (they differ only in case or in trailing
// dots and blanks: both would be stored as one), entries that are neither files nor folders,
// links (neither the link nor what it leads to is packed: a link to a file would store its
// target's bytes, a file of the user's that whoever made the link chose), and in the archived
// folders names without a stored form and paths too long for Windows. The inside of such a
// folder is not searched. "_Normal" directly below root is copied file by file, not archived:
// what only an archive cannot carry does not count there.
void CollectUnstorableNames(const String& root, const String& folder, bool archived, std::vector<String>& names) {
  const String relative = RelativeBelow(root, folder);
  const String prefix = relative.empty() ? String() : relative.substr(1) + u"\\";
  for (const std::string& unlisted : UnlistedNames(folder)) names.push_back(prefix + Utf8ToString(unlisted));
  // The first name of each name as an open takes it, and whether it is listed.
  std::map<std::u32string, std::pair<String, bool>> firsts;
  std::vector<std::pair<String, bool>> subFolders;
  for (TssFileSearch search(folder + u"\\*.*", faAnyFile); search.Found(); search.Next()) {
    const TSearchRec& rec = search.Rec();
    if (IsDotsName(rec.Name)) continue;
    auto [first, fresh] = firsts.try_emplace(OpenedNameKey(rec.Name), rec.Name, false);
    if (!fresh) {
      if (!first->second.second) names.push_back(prefix + first->second.first);
      first->second.second = true;
      names.push_back(prefix + rec.Name);
      continue;
    }
    const String path = folder + u"\\" + rec.Name;
    const bool inArchive = archived && !(IsFolderEntry(rec) && folder == root && SameText(rec.Name, kNormal));
    if (IsLinkEntry(rec) || !IsFileOrFolder(path) ||
        (inArchive && (!IsStorableName(rec.Name) || path.size() > kMaxPath))) {
      names.push_back(prefix + rec.Name);
    } else if (IsFolderEntry(rec)) {
      subFolders.emplace_back(path, inArchive);
    }
  }
  for (const auto& [sub, inArchive] : subFolders) CollectUnstorableNames(root, sub, inArchive, names);
}

// Whether a working folder holds any file but its marker.
bool HoldsWorkData(const String& trn) {
  bool found = false;
  WalkFolderTree(trn, nullptr, [&](const String& folder, const TSearchRec& rec) {
    found = found || folder != trn || !SameText(rec.Name, kMarker);
  });
  return found;
}

// The members that are no folder entries: the files, and the links when asked.
std::size_t CountMembers(const std::vector<TLhaMember>& members, bool withLinks) {
  return std::count_if(members.begin(), members.end(),
                       [&](const TLhaMember& m) { return !m.IsFolder() && (withLinks || !m.Link); });
}

// CountMembers of an archive; 0 for a missing or unreadable archive.
std::size_t MemberCount(const String& archive, bool withLinks) {
  if (!FileExists(archive)) return 0;
  const auto members = ReadLhaMembers(archive);
  return members ? CountMembers(*members, withLinks) : 0;
}

// The members of an archive that unpack to files (not folder entries, not links).
std::size_t FileMemberCount(const String& archive) { return MemberCount(archive, false); }

// Whether Org holds stored data that a check-in would not carry over: any file but its marker,
// an archive only when it has members beyond those kept aside beside Org, which every check-in
// carries (earlier check-ins of a Trn that held only its marker left empty archives, and a
// check-out that could write none of an archive's members kept them all). An unreadable
// archive counts.
bool HoldsStoredData(const String& org) {
  const String kept = ExtractFileDir(org) + kKept;
  bool found = false;
  WalkFolderTree(org, nullptr, [&](const String& folder, const TSearchRec& rec) {
    if (found || (folder == org && SameText(rec.Name, kMarker))) return;
    if (SameText(rec.Name, kArchive)) {
      const auto members = ReadLhaMembers(folder + u"\\" + rec.Name);
      const String keptArchive = kept + RelativeBelow(org, folder) + u"\\" + kArchive;
      if (members && CountMembers(*members, true) <= MemberCount(keptArchive, true)) return;
    }
    found = true;
  });
  return found;
}

// Writes the members of archive with those names (files and links) into the archive kept, as
// they are packed.
bool KeepMembersAside(const String& archive, const String& kept, const std::vector<String>& names) {
  const auto members = ReadLhaMembers(archive);
  if (!members) return false;
  std::vector<const TLhaMember*> chosen;
  for (const TLhaMember& member : *members) {
    const bool named = std::find(names.begin(), names.end(), AnsiToString(member.Name)) != names.end();
    if (named && !member.IsFolder()) chosen.push_back(&member);
  }
  if (chosen.empty()) return true;
  if (!ForceDirectories(ExtractFileDir(kept))) return false;
  TLhaArchiveWriter writer(kept);
  if (!writer.IsOpen()) return false;
  for (const TLhaMember* member : chosen) {
    if (!writer.Copy(archive, *member)) return false;
  }
  return writer.Commit();
}

// Adds the members of the archive kept to the archive target (made when missing), as they are
// packed; a member of target of the very same name (a file of the working data) stays instead.
// One whose name differs only in case is added: it is the twin that the check-out could not
// write beside the file of the working data.
bool AddKeptMembers(const String& kept, const String& target) {
  const auto keptMembers = ReadLhaMembers(kept);
  if (!keptMembers) return false;
  std::vector<TLhaMember> present;
  if (FileExists(target)) {
    auto members = ReadLhaMembers(target);
    if (!members) return false;
    present = std::move(*members);
  }
  TLhaArchiveWriter writer(target);
  if (!writer.IsOpen()) return false;
  for (const TLhaMember& member : present) {
    if (!writer.Copy(target, member)) return false;
  }
  for (const TLhaMember& member : *keptMembers) {
    const auto same = [&](const TLhaMember& other) { return other.Name == member.Name; };
    if (std::none_of(present.begin(), present.end(), same) && !writer.Copy(kept, member)) return false;
  }
  return writer.Commit();
}

// The members of an archive, as the check-out reads them before the archiver does; none when
// they cannot be read: the archiver then tells why (a failing allocation among the reasons).
std::vector<TLhaMember> ListedMembers(const String& archive) {
  try {
    return ReadLhaMembers(archive).value_or(std::vector<TLhaMember>{});
  } catch (const std::exception&) {
    return {};
  }
}

// The sizes that the archives of Org list for their members, added up.
UInt64 ListedUnpackedSize(const String& org) {
  UInt64 size = 0;
  WalkFolderTree(org, nullptr, [&](const String& folder, const TSearchRec& rec) {
    if (!SameText(rec.Name, kArchive)) return;
    for (const TLhaMember& member : ListedMembers(folder + u"\\" + rec.Name)) size += member.Length;
  });
  return size;
}

// An archive whose members, as listed, would not fit on the drive of the work folder is not
// unpacked: a check-out fails there as a full drive would fail its extraction, before anything
// is written (an archive from elsewhere may list a few kilobytes of packed data as far more than
// the drive holds, and would fill it for every program on it before it failed).
void CheckRoomToUnpack(const String& Org, const String& Work) {
  UInt64 free = 0;
  if (!GetDiskFreeSpaceEx(Work, &free, nullptr, nullptr) || ListedUnpackedSize(Org) <= free) return;
  SetLastError(ERROR_DISK_FULL);
  throw ECDMError(LHA_ERROR_CANNOT_WRITE, u"圧縮ファイルの解凍処理中にエラーが発生しました。");
}

// Whether the archiver's code of the extraction just made tells only of members that cannot be
// written where they belong (their names or kinds are refused; the last error it left tells
// why); the archive itself is readable and the other members can be. A write that failed
// otherwise (a full disk, denied access) fails the check-out.
bool IsMemberFailure(Integer code) { return IsLhaMemberRefusal(code, GetLastError()); }

// The members that land where an earlier member of the archive does (a name that an open takes
// for the earlier one's: the same without regard to case and to trailing dots and blanks): an
// extraction would write them over it.
std::vector<bool> LaterTwins(const std::vector<String>& names) {
  std::set<std::u32string> seen;
  std::vector<bool> twins;
  for (const String& name : names) twins.push_back(!seen.insert(OpenedNameKey(ExtractFileName(name))).second);
  return twins;
}

// Whether folder holds an entry of exactly that spelling.
bool HoldsExactName(const String& folder, const String& name) {
  for (TssFileSearch search(folder + u"\\" + name, faAnyFile); search.Found(); search.Next()) {
    if (search.Rec().Name == name) return true;
  }
  return false;
}

// The working files (relative to trn) spelled exactly as a member kept aside for their folder:
// the kept one is the twin of what the check-out wrote (or an entry it could not write), and
// the work gave the written twin the kept one's spelling. Stored beside it, one of the two
// would be taken for the other at every later check-out; left out, the kept one would be lost.
void CollectKeptNameClashes(const String& kept, const String& trn, std::vector<String>& names) {
  if (!DirectoryExists(kept)) return;
  WalkFolderTree(kept, nullptr, [&](const String& dir, const TSearchRec& rec) {
    if (!SameText(rec.Name, kArchive)) return;
    const String relative = RelativeBelow(kept, dir);
    const String prefix = relative.empty() ? String() : relative.substr(1) + u"\\";
    for (const TLhaMember& member : ReadLhaMembers(dir + u"\\" + rec.Name).value_or(std::vector<TLhaMember>{})) {
      const String name = AnsiToString(member.Name);
      if (!member.IsFolder() && HoldsExactName(trn + relative, name)) names.push_back(prefix + name);
    }
  });
}

// Nothing when names is empty; else cdmUnstorableName, naming the first of them.
void RefuseUnstorableNames(const std::vector<String>& names) {
  if (names.empty()) return;
  String listed;
  for (std::size_t i = 0; i < names.size() && i < kListedNames; ++i) listed += (i == 0 ? u"" : u"、") + names[i];
  if (names.size() > kListedNames) listed += u"、…";
  throw ECDMError(cdmUnstorableName, CDMErrorText(cdmUnstorableName) + u"（" + listed + u"）");
}

// The entries below folder (relative to root) that a copy through the Windows layer would
// leave behind or hang on: names it does not show, and entries that are neither files nor
// folders.
void CollectUncopiedEntries(const String& root, const String& folder, std::vector<String>& names) {
  const String relative = RelativeBelow(root, folder);
  const String prefix = relative.empty() ? String() : relative.substr(1) + u"\\";
  for (const std::string& unlisted : UnlistedNames(folder)) names.push_back(prefix + Utf8ToString(unlisted));
  for (TssFileSearch search(folder + u"\\*.*", faAnyFile); search.Found(); search.Next()) {
    const TSearchRec& rec = search.Rec();
    if (IsDotsName(rec.Name) || IsFolderLinkEntry(rec)) continue;
    const String path = folder + u"\\" + rec.Name;
    if (!IsFileOrFolder(path)) {
      names.push_back(prefix + rec.Name);
    } else if (IsFolderEntry(rec)) {
      CollectUncopiedEntries(root, path, names);
    }
  }
}

// Work folders of check-ins ("wki") and check-outs ("wko") in CDMTemp, and their guards.
bool IsWorkFolderName(const String& name) { return StartsText(u"wki", name) || StartsText(u"wko", name); }

// The work folder an entry of CDMTemp belongs to: its name up to ".tmp" (a folder being
// removed is renamed "<name>.000" first; its guard's side file is "<name>._@#").
String WorkFolderOwner(const String& name) {
  const std::size_t at = UpperCase(name).find(u".TMP");
  return at == String::npos ? name : name.substr(0, at + 4);
}

// Removes the work folders of CDMTemp whose guard no process holds: their process ended (was
// killed) before it could remove them. Runs under CDMTemp's own lock, under which a folder
// is made and its guard taken, so that a folder without a held guard is never a new one.
void RemoveStaleWorkFolders(const String& base) {
  struct TLeft {
    std::vector<String> Folders;
    std::vector<String> Files;
  };
  std::map<String, TLeft> owners;
  for (TssFileSearch search(base + u"\\*.*", faAnyFile); search.Found(); search.Next()) {
    const TSearchRec& rec = search.Rec();
    if (IsDotsName(rec.Name) || !IsWorkFolderName(rec.Name)) continue;
    TLeft& left = owners[WorkFolderOwner(rec.Name)];
    if (IsFolderEntry(rec)) {
      left.Folders.push_back(base + u"\\" + rec.Name);
    } else if (!EndsText(kLockSideExt, rec.Name)) {
      // The temporary file of a folder that was never made.
      left.Files.push_back(base + u"\\" + rec.Name);
    }
  }
  for (const auto& [owner, left] : owners) {
    TssFileLock guard(base + u"\\" + owner + kGuardExt, 1, 0);
    if (!guard.Lock()) continue;
    // By descriptor: CDMTemp may be a shared folder, where a folder swapped for a link must
    // not lead the removal out of it.
    for (const String& folder : left.Folders) DeleteTree(folder);
    for (const String& file : left.Files) DeleteFile(file);
    guard.UnLock();
  }
}

// Removes, under CDMTemp's lock, the work folders that killed processes left on the drive.
// Without that lock (held elsewhere for long) nothing is cleaned. Errors are ignored.
void CleanWorkFolders(const String& Drive) {
  try {
    const String base = WorkFolderBase(Drive);
    if (!DirectoryExists(base)) return;
    TssFileLock making(base + kWorkBaseGuard);
    if (making.Lock()) RemoveStaleWorkFolders(base);
  } catch (...) {
  }
}

// A work folder of this process (MakeWorkFolder), guarded while it lives and removed when it
// goes, also when an error ends the operation; folders that killed processes left are
// removed before a new one is made.
class TWorkFolder {
 public:
  TWorkFolder(const String& Drive, const String& Prefix) {
    const String base = WorkFolderBase(Drive);
    TssFileLock making(base + kWorkBaseGuard);
    // Without CDMTemp's lock (held elsewhere for long) nothing is cleaned, and the new folder
    // is made all the same.
    if (ForceDirectories(base) && making.Lock()) RemoveStaleWorkFolders(base);
    FPath = MakeWorkFolder(Drive, Prefix);
    FGuard = std::make_unique<TssFileLock>(FPath + kGuardExt, 1, 0);
    if (!FGuard->Lock()) {
      RemoveFolder(FPath);
      FPath.clear();
      throw ECDMError(cdmWorkFolderNotMade);
    }
  }
  ~TWorkFolder() {
    try {
      Remove();
    } catch (...) {
    }
  }
  TWorkFolder(const TWorkFolder&) = delete;
  TWorkFolder& operator=(const TWorkFolder&) = delete;

  const String& Path() const { return FPath; }
  // Errors of the removal are ignored, as every other removal of the work folder ignores them.
  void Remove() {
    if (FPath.empty()) return;
    RemoveFolder(FPath);
    FGuard->UnLock();
    FPath.clear();
  }

 private:
  String FPath;
  std::unique_ptr<TssFileLock> FGuard;
};

// Whether the lock of the control file of a folder set aside is free: then no AssignData is at
// work on it, and nothing is left to wait for.
bool IsSetAsideFree(const String& aside) {
  TssFileLock lock(aside + kCtrlName, 1, 0);
  if (!lock.Lock()) return false;
  lock.UnLock();
  return true;
}

// Puts back a storage folder that AssignData set aside and was cut before its copy took the
// folder's name: the target as it was, as a failure of AssignData leaves it.
void PutBackSetAsideFolder(const String& folder) {
  const String aside = SetAsideFolderName(folder);
  if (DirectoryExists(folder) || !DirectoryExists(aside) || !IsSetAsideFree(aside)) return;
  if (RenameFile(aside, folder)) FlushFolderEntries(ExtractFileDir(folder));
}

// Removes, under the storage folder's lock, what an AssignData or a Rename cut short left beside
// it: a copy being made (Folder.000 ...), and the folder set aside once the copy had taken the
// place (with what a cut removal of it left).
void RemoveLeftBeside(const String& folder) {
  RemoveAsideFolders(folder);
  const String aside = SetAsideFolderName(folder);
  if (!DirectoryExists(aside) || !IsSetAsideFree(aside)) return;
  RemoveAsideFolders(aside);
  RemoveFolder(aside);
}

// The class name of an exception, as the platform's ClassName gives it.
String ClassNameOf(const std::exception& error) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status),
                                              std::free);
  return Utf8ToString(status == 0 && name ? name.get() : typeid(error).name());
}

// The message of an exception: the platform's Message, else what().
String MessageOf(const std::exception& error) {
  const auto* base = dynamic_cast<const Exception*>(&error);
  return base != nullptr ? base->Message() : Utf8ToString(error.what());
}

// The class name and the message of an exception, for the text of the error that replaces it.
String DescribeError(const std::exception& error) { return u"（" + ClassNameOf(error) + u"：" + MessageOf(error) + u"）"; }

bool HasAnyEntry(const String& folder) {
  for (TssFileSearch search(folder + u"\\*.*", faAnyFile); search.Found(); search.Next()) {
    if (!IsDotsName(search.Rec().Name)) return true;
  }
  return false;
}

// Whether the folder itself holds a file other than the check-out marker.
bool HasDataFiles(const String& folder) {
  for (TssFileSearch search(folder + u"\\*.*", faReadOnly | faHidden | faSysFile); search.Found(); search.Next()) {
    if (!IsFolderEntry(search.Rec()) && !SameText(search.Rec().Name, kMarker)) return true;
  }
  return false;
}

String CodesPath(const String& Drive, const TKakunouCodes& c) {
  return GetClientDataRoot(Drive) + u"\\" + c.JimsyoCD + c.KanyoCD + u"\\" + c.KojinCD + u"\\" + c.SystemID + u"\\" +
         c.SeqNo;
}

void ReadSection(TssIniFile& ini, const String& section, TStringList& list) {
  list.Clear();
  ini.ReadSectionValues(section, list);
}

// A key as read can hold a NUL (a damaged file), which the ini engine writes as a blank, so that
// a write would add a line of another key: such a key keeps the line the file holds.
void WriteKey(TssIniFile& ini, const String& section, const String& key, const String& value) {
  if (key.find(u'\0') == String::npos) ini.WriteString(section, key, value);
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
  // The lock of a library procedure is the flag alone; it holds the codes all the same.
  if (FMyLocked || FDllLock) return false;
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

// Runs work on the control file of Folder through an object of its own, which reads the file
// as it is now and writes what work changed when work ends without an error. The lock's
// object (CTRLIni) only holds the lock: it never carries a model of the file, so that neither
// the control data of another folder nor a model older than the client information manager's
// direct writes can reach the file. Any failure is the control-file error.
template <typename Work>
auto TaaCDMData::WithControlFile(const String& Folder, Work work) {
  try {
    TssIniFile ini(Folder + kCtrlName);
    auto result = work(ini);
    ini.Close();
    return result;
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

void TaaCDMData::WriteCtrlFile(const String& Folder, const TaaCDMCTRLData& Data) { WriteCtrlFile(Folder, Folder, Data); }

void TaaCDMData::WriteCtrlFile(const String& Folder, const String& Named, const TaaCDMCTRLData& Data) {
  TKakunouCodes codes;
  ParseKakunouDir(Named, codes);
  const String parsed[] = {codes.JimsyoCD, codes.KanyoCD, codes.KojinCD, codes.SystemID, codes.SeqNo};
  WithControlFile(Folder, [&](TssIniFile& ini) {
    for (Integer i = 0; i < Data.CONTROL.Count(); ++i) {
      const String key = Data.CONTROL.Names(i);
      WriteKey(ini, u"CONTROL", key, SameText(key, u"RUN") ? FormatDateTime(kTimeFormat, Now()) : Data.CONTROL.ValueFromIndex(i));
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
      WriteKey(ini, u"SYSTEM0", key, value);
    }
    const std::pair<const TStringList*, const char16_t*> rest[] = {
        {&Data.SYSTEM1, u"SYSTEM1"}, {&Data.SYSTEM2, u"SYSTEM2"}, {&Data.COMMON, u"COMMON"}};
    for (const auto& [list, section] : rest) {
      for (Integer i = 0; i < list->Count(); ++i) WriteKey(ini, section, list->Names(i), list->ValueFromIndex(i));
    }
    return 0;
  });
}

void TaaCDMData::WriteCtrlSystem0(const String& Folder) { WriteCtrlSystem0(Folder, Folder); }

void TaaCDMData::WriteCtrlSystem0(const String& Folder, const String& Named) {
  TKakunouCodes codes;
  ParseKakunouDir(Named, codes);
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

// The lock's object belongs to the control file it was made for: a lock already held on this
// folder's file is kept, and a refused lock leaves no object behind, so that a later Lock
// under other codes locks the folder of those codes.
bool TaaCDMData::Lock() {
  if (FInDllProc) return FDllLock = true;
  const String path = KakunouDir() + kCtrlName;
  if (FMyLocked && CTRLIni && SameFileName(CTRLIni->FileName(), path)) return true;
  CTRLIni.reset();
  FMyLocked = false;
  FUnpackedTrn.reset();
  // Incomplete codes name no control file to lock.
  if (!IsGoodCodes() || !FileExists(path)) return false;
  try {
    auto ini = std::make_unique<TssIniFile>(path);
    if (!ini->Lock()) return false;
    CTRLIni = std::move(ini);
  } catch (const std::exception&) {
    throw ECDMError(cdmIniError);
  }
  return FMyLocked = true;
}

// Trn goes (when it may) before the lock does, so that no other holder's new Trn is removed.
// The lock is released also when the removal fails: the object counts as locked exactly while
// it holds the lock, so that nothing is checked in without it.
bool TaaCDMData::UnLock() {
  if (FInDllProc) {
    FDllLock = false;
    return true;
  }
  const bool result = RemoveTrn(TTrnRemoval::IfStored);
  ReleaseLock();
  return result;
}

void TaaCDMData::ReleaseLock() {
  FMyLocked = false;
  FUnpackedTrn.reset();
  try {
    if (CTRLIni && FileExists(CTRLIni->FileName())) CTRLIni->Unlock();
  } catch (const std::exception&) {
    CTRLIni.reset();
    throw ECDMError(cdmIniError);
  }
  CTRLIni.reset();
  FCTRLData->Clear();
}

bool TaaCDMData::IsLocked() {
  if (FInDllProc) return FDllLock;
  const String path = KakunouDir() + kCtrlName;
  if (!FileExists(path)) return false;
  try {
    if (CTRLIni && SameFileName(CTRLIni->FileName(), path)) return CTRLIni->IsLocked();
    TssIniFile ini(path);
    return ini.IsLocked();
  } catch (const std::exception&) {
    throw ECDMError(cdmIniError);
  }
}

// Waits, with this object's RetryCount and WaitingTime, while Target (this object or another)
// is locked by another holder.
void TaaCDMData::WaitWhileLocked(TaaCDMData& Target, Integer Code) {
  Integer tries = 0;
  const Cardinal start = GetTickCount();
  const Cardinal limit = static_cast<Cardinal>(FRetryCount) * static_cast<Cardinal>(FWaitingTime);
  while (Target.IsLocked()) {
    if (++tries > FRetryCount || GetTickCount() - start > limit) throw ECDMError(Code);
    WaitWithMessages(FWaitingTime);
  }
}

// --- library procedures -----------------------------------------------------------------

Integer TaaCDMData::DllProcEnter() {
  ProcessMessages();
  FInDllProc = true;
  CheckCodes(cdmCheckOutCodes);
  FCTRLData->Clear();
  if (!IsGoodCTRL(KakunouDir())) WriteCtrlSystem0(KakunouDir());
  WaitWhileLocked(*this, cdmLockedElsewhere);
  Lock();
  ReadCtrlFile(KakunouDir());
  WriteCDMStartDataDir();
  return 0;
}

Integer TaaCDMData::DllProcExit() {
  ProcessMessages();
  if (!FDllLock) throw ECDMError(cdmNotCheckedOut);
  CheckCodes(cdmCheckInCodes);
  if (!DirectoryExists(DataDir())) throw ECDMError(cdmNoDataDir);
  if (!DirectoryExists(KakunouDir() + u"\\Org")) throw ECDMError(cdmNoOrg);
  WriteCtrlFile(KakunouDir(), *FCTRLData);
  if (!UnLock()) throw ECDMError(cdmUnlockFailed);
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
  log.PutLine(u"Exception=" + ClassNameOf(Error));
  log.PutLine(u"Path=" + KakunouDir());
  if (cdm != nullptr) {
    log.PutLine(Format(u"Code=%d", {cdm->ErrorCode}));
    log.PutLine(Format(u"ValueOfGetLastError=%d", {static_cast<Integer>(cdm->ValueOfGetLastError)}));
  } else {
    log.PutLine(Format(u"ValueOfGetLastError=%d", {static_cast<Integer>(LastError)}));
  }
  log.PutLine(u"Message=" + MessageOf(Error));
  log.Close();
  FlushFileBuffersOf(file);
  FlushFolderEntries(folder);
}

// Every error that leaves a check-out or a check-in is an ECDMError (other errors, such as a
// failing allocation of the archiver or a failing write of a marker, become one with the
// operation's own code and their class and message in the text); it is logged and raised.
void TaaCDMData::RunLogged(const String& Process, Integer FailureCode, const std::function<void()>& Work) {
  if (FInDllProc) throw ECDMError(cdmInDllProc);
  try {
    try {
      Work();
    } catch (const ECDMError&) {
      throw;
    } catch (const std::exception& error) {
      throw ECDMError(FailureCode, CDMErrorText(FailureCode) + DescribeError(error));
    } catch (...) {
      throw ECDMError(FailureCode);
    }
  } catch (const ECDMError& error) {
    const Cardinal lastError = GetLastError();
    try {
      LogCDMError(Process, error, lastError);
    } catch (...) {
    }
    throw;
  }
}

// --- check-out --------------------------------------------------------------------------

Integer TaaCDMData::CheckOut() {
  Integer result = 0;
  RunLogged(u"CheckOut", cdmCheckOutFailed, [&] { result = DoCheckOut(); });
  return result;
}

Integer TaaCDMData::DoCheckOut() {
  ProcessMessages();
  CheckCodes(cdmCheckOutCodes);
  FCTRLData->Clear();
  const String folder = KakunouDir();
  PutBackSetAsideFolder(folder);
  if (!IsGoodCTRL(folder)) WriteCtrlSystem0(folder);
  RemoveFolder(folder + u"\\WrkIn");
  RemoveFolder(folder + u"\\WrkOut");
  // Work folders that interrupted check-ins and check-outs left go, also when nothing is
  // unpacked now.
  CleanWorkFolders(FDrive);
  WaitWhileLocked(*this, cdmLockedElsewhere);
  // A lock that cannot be taken belongs to another holder, whose work must not be overwritten.
  if (!Lock()) throw ECDMError(cdmLockedElsewhere);
  // Only under the lock do the markers tell of a break: while another holds it, they are that
  // holder's work in progress, and by the time the lock is free its check-in has changed them.
  for (const String& aside : kAsideFolders) RemoveAsideFolders(folder + aside);
  RemoveLeftBeside(folder);
  if (FileExists(folder + u"\\Org\\" + kMarker) && !FileExists(DataDir() + u"\\" + kMarker)) {
    throw ECDMError(cdmOrgUnfinished);
  }
  FUnpackedTrn.reset();
  const bool keep = CheckUnfinishedCheckOut(folder, FSystemID) == 2;
  // Kept working data have their marker already: nothing after the choice touches them, so that
  // a failure from here on leaves them as a crash would.
  if (!keep) {
    Unpack();
    WriteMarker(DataDir());
    RecordUnpackedTrn();
  }
  ReadCtrlFile(folder);
  WriteCDMStartDataDir();
  // Kept working data are the data of the work, whatever the stored data hold (the work may
  // have emptied a folder that Org has an archive of); they keep their marker until a
  // check-in has stored them. Only unpacked data are judged against Org.
  if (!keep && !IsGoodCheckOutFiles(folder)) {
    DeleteFile(DataDir() + u"\\" + kMarker);
    throw ECDMError(cdmNothingUnpacked);
  }
  return keep ? 1 : 0;
}

// Extracts the archive into Folder in one pass, whatever its names: a member that cannot be
// written (the file system refuses its name, a link) is left out and the others arrive. The
// names left out, found by one listing of the folder afterwards, are added to Skipped; so is a
// member that an open takes for an earlier one (twins), which is not written over it. Other
// codes of the archiver are returned.
Integer TaaCDMData::ExtractArchive(const String& Archive, const String& Folder, std::vector<String>& Skipped) {
  const std::vector<TLhaMember> members = ListedMembers(Archive);
  std::vector<String> names;
  for (const TLhaMember& member : members) names.push_back(AnsiToString(member.Name));
  const std::vector<bool> twins = LaterTwins(names);
  const bool twinned = std::find(twins.begin(), twins.end(), true) != twins.end();
  TssLHA32 lha(nullptr);
  lha.SetArcFileName(Archive);
  lha.SetExtractFolder(IncludeTrailingPathDelimiter(Folder));
  // The folder is new: only twins meet a file there, and the first of them stays.
  lha.SetExtractMode(twinned ? LhaNew : LhaReplace);
  const Integer code = lha.Extract(u"*.*");
  if (code == 0 && !twinned) return 0;
  if (code != 0 && !IsMemberFailure(code)) return code;
  std::set<std::u32string> written;
  for (TssFileSearch search(Folder + u"\\*.*", faAnyFile); search.Found(); search.Next()) {
    if (!IsFolderEntry(search.Rec())) written.insert(OpenedNameKey(search.Rec().Name));
  }
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (members[i].IsFolder()) continue;
    if (twins[i] || !written.contains(OpenedNameKey(ExtractFileName(names[i])))) Skipped.push_back(names[i]);
  }
  return 0;
}

void TaaCDMData::Unpack() {
  const String org = KakunouDir() + u"\\Org";
  // No stored data: the check-out fails before the working data are touched.
  if (!DirectoryExists(org)) throw ECDMError(cdmCheckOutNoOrg);
  TWorkFolder work(FDrive, u"wko");
  const String w = work.Path();
  CheckRoomToUnpack(org, w);
  WalkFolderTree(org, [&](const String& dir) { ForceDirectories(w + RelativeBelow(org, dir)); }, nullptr);
  struct TSkipped {
    String Archive;
    String Relative;
    std::vector<String> Names;
  };
  std::vector<TSkipped> skippedMembers;
  WalkFolderTree(org, nullptr, [&](const String& dir, const TSearchRec& rec) {
    if (!SameText(rec.Name, kArchive)) return;
    const String archive = dir + u"\\" + rec.Name;
    std::vector<String> skipped;
    const Integer code = ExtractArchive(archive, w + RelativeBelow(org, dir), skipped);
    // The library answers -1 when it cannot open the archive at all.
    if (code < 0) throw ECDMError(cdmArchiveNotOpened);
    if (code != 0) throw ECDMError(code, u"圧縮ファイルの解凍処理中にエラーが発生しました。");
    if (skipped.empty()) return;
    LogSkippedMembers(archive, skipped);
    skippedMembers.push_back({archive, RelativeBelow(org, dir), std::move(skipped)});
  });
  if (DirectoryExists(org + u"\\" + kNormal)) {
    RemoveFolder(w + u"\\" + kNormal);
    CopyFolderTree(org + u"\\" + kNormal, w + u"\\" + kNormal);
  }
  // The members that cannot be written are kept aside, packed as they are, for the next
  // check-in. They follow from Org alone: they are made beside the members kept for the working
  // data, and take their place only once those data are gone (a folder left beside goes with
  // the next check-out).
  const String kept = KakunouDir() + kKept;
  const String newKept = AsideFolderName(kept);
  if (newKept.empty()) throw ECDMError(cdmCheckOutCopyFailed);
  const auto dropNewKept = ScopeExit([&] { RemoveFolder(newKept); });
  for (const TSkipped& skipped : skippedMembers) {
    if (!KeepMembersAside(skipped.Archive, newKept + skipped.Relative + u"\\" + kArchive, skipped.Names)) {
      throw ECDMError(cdmCheckOutCopyFailed);
    }
  }
  // Only with the stored data unpacked whole do the working data go: a failing unpack leaves
  // Trn and its marker as they were.
  const String marker = DataDir() + u"\\" + kMarker;
  const bool discarding = FileExists(marker);
  {
    // Working data that a program has open (its database attached) stay whole, marked, as
    // while another holder has them; none attaches while they go.
    const std::unique_ptr<TFolderFilesHold> unwritten = HoldAgainstWriters(DataDir());
    if (!unwritten) throw ECDMError(cdmLockedElsewhere);
    if (discarding && !DeleteFile(marker)) throw ECDMError(cdmTrnMarkerNotDeleted);
    // A copy over what is left of the working data would mix the two.
    if (!RemoveTrn(discarding ? TTrnRemoval::Discarded : TTrnRemoval::IfStored)) throw ECDMError(cdmTrnMarkerNotDeleted);
  }
  if (!SwapInFolder(newKept, kept)) throw ECDMError(cdmCheckOutCopyFailed);
  // The working copies, and Kept beside them on the same volume, are on the disk before the
  // marker vouches for them.
  bool copied = false;
  try {
    copied = CopyFolderTreeDurably(w, DataDir());
  } catch (const ECDMError&) {
  }
  if (!copied) {
    RemoveTrn(TTrnRemoval::IfStored);
    throw ECDMError(cdmCheckOutCopyFailed);
  }
  work.Remove();
}

// A member that the check-out could not write is recorded in the error log, with the
// archiver's code and the names; the check-out goes on with the others, and the member is kept
// aside for the next check-in.
void TaaCDMData::LogSkippedMembers(const String& Archive, const std::vector<String>& Names) {
  String names;
  for (const String& name : Names) names += (names.empty() ? u"" : u"、") + name;
  const ECDMError skipped(LHA_ERROR_CANNOT_WRITE,
                          u"圧縮ファイルの解凍処理中にエラーが発生しました。" + Archive + u"：" + names);
  try {
    LogCDMError(u"CheckOut", skipped, skipped.ValueOfGetLastError);
  } catch (...) {
  }
}

// --- check-in ---------------------------------------------------------------------------

Integer TaaCDMData::CheckIn() {
  RunLogged(u"CheckIn", cdmCheckInFailed, [&] { DoCheckIn(); });
  return 0;
}

// Trn is checked in only when every name in it can be stored as it is; otherwise nothing
// changes and the names are reported.
void TaaCDMData::CheckStorableNames() {
  std::vector<String> names;
  CollectUnstorableNames(DataDir(), DataDir(), true, names);
  CollectKeptNameClashes(KakunouDir() + kKept, DataDir(), names);
  RefuseUnstorableNames(names);
}

// The working data stay whole, with their marker, until Org holds the new data whole: Org is
// replaced under its own marker, written before the first file of Org goes, so that a
// check-out after a failure or a crash at any moment either finds the old Org whole (and
// may offer it) or keeps the working data without asking.
void TaaCDMData::DoCheckIn() {
  ProcessMessages();
  const String folder = KakunouDir();
  const String org = folder + u"\\Org";
  if (!DirectoryExists(org)) ForceDirectoriesWithAce(org);
  if (!FMyLocked) throw ECDMError(cdmNotCheckedOut);
  CheckCodes(cdmCheckInCodes);
  if (!DirectoryExists(DataDir())) throw ECDMError(cdmNoDataDir);
  if (!DirectoryExists(org)) throw ECDMError(cdmNoOrg);
  CheckStorableNames();
  // A working folder without any data file never replaces stored data (it is what another
  // user's finished check-in leaves, not work).
  if (!HoldsWorkData(DataDir()) && HoldsStoredData(org)) throw ECDMError(cdmNoDataToStore);
  const String trnMarker = DataDir() + u"\\" + kMarker;
  const String orgMarker = org + u"\\" + kMarker;
  // No program attaches a database of the working data while they are stored and go; while one
  // has one attached, nothing is packed.
  const std::unique_ptr<TFolderFilesHold> unwritten = HoldAgainstWriters(DataDir());
  if (!unwritten) throw ECDMError(cdmLockedElsewhere);
  // A database that a power cut tore never replaces the stored one.
  if (HoldsStoredData(org)) {
    const String broken = FindBrokenDatabase(DataDir());
    if (!broken.empty()) throw ECDMError(cdmBrokenDatabase, CDMErrorText(cdmBrokenDatabase) + u"：" + broken);
  }
  // The packed size is that of this check-in alone.
  FZelDTSize = 0;
  TWorkFolder work(FDrive, u"wki");
  PackTree(DataDir(), work.Path());
  CarryKeptMembers(folder + kKept, work.Path());
  // The packed data are whole in the work folder: Org's marker goes in before the first file
  // of Org goes out, and stays through the emptying and the copy.
  WriteMarker(org);
  if (!ClearOrg(org, NT_OS && FDoDelDirWhenNT)) throw ECDMError(cdmOrgNotCleared);
  // Org's new data are on the disk before its marker goes, and its marker's removal before Trn's.
  bool copied = false;
  try {
    copied = CopyFolderTreeDurably(work.Path(), org);
  } catch (const ECDMError&) {
  }
  if (!copied) throw ECDMError(cdmOrgCopyFailed);
  // The control data go in while both copies are whole and marked, so that a failing control
  // file leaves a check-in that a repeat completes.
  WriteCtrlFile(folder, *FCTRLData);
  // A marker left in Org would make a later check-out keep its working data without asking.
  if (!DeleteFile(orgMarker) || !FlushFolderEntries(org)) throw ECDMError(cdmOrgNotCleared);
  // Org holds the data: the working copy loses its marker first, then goes. The members kept
  // aside are in Org again; a check-out makes them anew.
  if (FileExists(trnMarker) && !DeleteFile(trnMarker)) throw ECDMError(cdmTrnNotRemoved);
  RemoveFolder(folder + kKept);
  work.Remove();
  RemoveTrn(TTrnRemoval::Stored);
  // The removals last before the check-in answers.
  FlushFolderEntries(folder);
  if (!UnLock()) throw ECDMError(cdmUnlockFailed);
  TaaCDMFileExists left;
  if (left.OnlyFileChk(DataDir())) {
    DeleteFile(trnMarker);
    throw ECDMError(cdmTrnNotRemoved);
  }
}

// Empties Org but for its marker: every file (read-only, hidden and system ones too) and,
// with the flag or DoDelSubDirWhenNT, every sub-folder; without them the sub-folders stay,
// emptied of their files (ClearDir's rules). The first failing deletion of a file answers
// False.
bool TaaCDMData::ClearOrg(const String& Org, bool ForceDeleteSubfolder) {
  std::vector<String> files;
  std::vector<String> subFolders;
  for (TssFileSearch search(Org + u"\\*.*", faAnyFile); search.Found(); search.Next()) {
    const TSearchRec& rec = search.Rec();
    if (IsDotsName(rec.Name)) continue;
    if (IsFolderEntry(rec)) {
      subFolders.push_back(Org + u"\\" + rec.Name);
    } else if (!SameText(rec.Name, kMarker)) {
      files.push_back(Org + u"\\" + rec.Name);
    }
  }
  TssFileControl control(nullptr);
  control.SetEnableDrvCheck(false);
  for (const String& file : files) {
    if (!control.ssDeleteFile(file)) return false;
  }
  for (const String& sub : subFolders) {
    TaaCDMDeleteFiles inside;
    if (!inside.OnlyFilesDelete(sub)) return false;
  }
  if (FDoDelSubDirWhenNT || ForceDeleteSubfolder) {
    control.SetAttribute({atReadOnly, atHidden, atSystem, atDirectory});
    for (const String& sub : subFolders) control.ssDeleteFile(sub + u"\\");
  }
  return true;
}

void TaaCDMData::PackTree(const String& Trn, const String& Work) {
  ProcessMessages();
  if (HasAnyEntry(Trn)) {
    const String normal = Trn + u"\\" + kNormal;
    if (DirectoryExists(normal)) {
      CopyFolderTree(normal, Work + u"\\" + kNormal);
      FZelDTSize += PackedFolderSize(normal);
    }
    // A top folder without files of its own but the marker gets no archive, as no other
    // folder without files does: an archive left empty by dropping the marker would fail
    // every later check-out (nothing unpacked where Org has an archive).
    if (HasDataFiles(Trn)) CompressFolder(Trn, Work, Work);
  }
  PackSubFolders(Trn, Trn, Work);
}

void TaaCDMData::PackSubFolders(const String& Trn, const String& Folder, const String& Work) {
  TssFileSearch search(Folder + u"\\*.*", faDirectory | faHidden | faSysFile | faReadOnly);
  std::vector<String> subFolders;
  for (; search.Found(); search.Next()) {
    const TSearchRec& rec = search.Rec();
    if (!IsFolderEntry(rec) || IsDotsName(rec.Name) || IsFolderLinkEntry(rec)) continue;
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

// The work folder goes with its owner (TWorkFolder) when an error ends the check-in.
void TaaCDMData::CompressFolder(const String& Source, const String& Target, const String& Work) {
  if (!ForceDirectories(Target)) throw ECDMError(cdmPackFolderNotMade);
  const String archive = Target + u"\\" + kArchive;
  TssLHA32 lha(nullptr);
  lha.SetArcFileName(archive);
  lha.SetCompressMode(LhaReplace);
  lha.SetFullLzhCheck(FFullLzhCheck);
  Integer code = lha.Compress(Source + u"\\*.*");
  if (code != 0) throw ECDMError(code, u"データファイルの圧縮処理中にエラーが発生しました。");
  // The check-out marker never goes into the top archive: it stays in Trn until the data are
  // stored, whatever DelayAbortFile says.
  if (SameText(Target, Work) && FileExists(Source + u"\\" + kMarker)) {
    code = lha.Delete(kMarker);
    // The library answers -1 when it cannot open the archive at all.
    if (code < 0) throw ECDMError(cdmMarkerNotDropped);
    if (code != 0) throw ECDMError(code, u"データファイルからssAbort.iniの削除処理中にエラーが発生しました。");
  }
  FZelDTSize += RoundUp512(FileSizeOf(archive));
}

// The members that the check-out could not write go into the new archives of their folders,
// counted in the packed size.
void TaaCDMData::CarryKeptMembers(const String& Kept, const String& Work) {
  std::vector<String> folders;
  const auto found = [&](const String& dir, const TSearchRec& rec) {
    if (SameText(rec.Name, kArchive)) folders.push_back(RelativeBelow(Kept, dir));
  };
  if (DirectoryExists(Kept)) WalkFolderTree(Kept, nullptr, found);
  for (const String& relative : folders) {
    const String target = Work + relative + u"\\" + kArchive;
    if (!ForceDirectories(Work + relative)) throw ECDMError(cdmPackFolderNotMade);
    const Int64 before = FileExists(target) ? RoundUp512(FileSizeOf(target)) : 0;
    if (!AddKeptMembers(Kept + relative + u"\\" + kArchive, target)) {
      throw ECDMError(cdmCheckInFailed, u"データファイルの圧縮処理中にエラーが発生しました。");
    }
    FZelDTSize += RoundUp512(FileSizeOf(target)) - before;
  }
}

// --- copying and emptying folders -------------------------------------------------------

bool TaaCDMData::CopyFolderTree(const String& Src, const String& Dst) {
  if (!DirectoryExists(Src)) return false;
  if (!DirectoryExists(Dst)) ForceDirectoriesWithAce(Dst);
  TssFileControl control(nullptr);
  if (!CopyTopFiles(control, Src, Dst)) {
    if (FInAssignDataProc) return false;
    throw ECDMError(cdmTopFilesCopyFailed);
  }
  // Every folder is made, also one without files, so that an empty folder of the working data
  // survives a check-in and a check-out; and every folder that packing made is copied, also
  // one whose name begins with ".".
  const auto made = [&](const String& dir) { ForceDirectories(Dst + RelativeBelow(Src, dir)); };
  const auto found = [&](const String& dir, const TSearchRec& rec) {
    const String relative = RelativeBelow(Src, dir);
    if (relative.empty() || FileExists(Dst + relative + u"\\" + rec.Name)) return;
    ForceDirectories(Dst + relative);
    if (!control.ssCopyFile(dir + u"\\*.*", Dst + relative + u"\\*.*")) throw ECDMError(cdmSubFolderCopyFailed);
  };
  WalkFolderTree(Src, made, found);
  return true;
}

// Through one flush of the volume rather than one per file.
bool TaaCDMData::CopyFolderTreeDurably(const String& Src, const String& Dst) {
  return CopyFolderTree(Src, Dst) && FlushVolumeBuffers(Dst);
}

bool TaaCDMData::ClearDir(const String& Path, bool ForceDeleteSubfolder) {
  if (FInDllProc) throw ECDMError(cdmInDllProc);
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
  const String kept = AKakunouDir + kKept;
  bool good = true;
  try {
    WalkFolderTree(org, nullptr, [&](const String& dir, const TSearchRec& rec) {
      if (!good || !SameText(rec.Name, kArchive)) return;
      const String relative = RelativeBelow(org, dir);
      // An archive without members (as earlier check-ins of a Trn holding only its marker
      // made) unpacks nothing, rightly; nor does one of folder entries and links only, or one
      // whose files were all kept aside.
      const std::size_t count = FileMemberCount(dir + u"\\" + rec.Name);
      if (count <= FileMemberCount(kept + relative + u"\\" + kArchive)) return;
      // The Trn counterpart lies at the same place below Trn as the folder below Org.
      good = HasDataFiles(trn + relative);
    });
  } catch (const EInOutError&) {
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
  if (FInDllProc) throw ECDMError(cdmInDllProc);
  // The codes of a locked object stay those of the folder it locked: no drive or sequence
  // number of a new folder can be taken, so no new folder is made.
  if (FMyLocked) throw ECDMError(cdmAppendFailed);
  FToDrvList.Clear();
  FDrive.clear();
  FSeqNo.clear();
  FFreeSize = AFreeSize;
  const String* codes[] = {&FJimsyoCD, &FKanyoCD, &FKojinCD, &FSystemID};
  for (Integer i = 0; i < 4; ++i) {
    if (codes[i]->empty()) throw ECDMError(cdmAppendCodes + 2 + i);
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
      FToDrvList.Add(u" " + letter.substr(0, 1) + u" ﾄﾞﾗｲﾌﾞ (空き:" +
                     GroupedMegabytes(drive->FreeSpace()) + u"MB)");
    });
    try {
      walk.Execute();
      if (!found && !letters.empty()) {
        const Integer chosen = letters.size() == 1 ? 0 : SelectAppendDrive(FToDrvList);
        if (chosen >= 0 && chosen < static_cast<Integer>(letters.size())) TakeAppendDrive(letters[chosen]);
      }
    } catch (const std::exception&) {
      FDrive.clear();
    }
  }
  if (FDrive.empty()) throw ECDMError(cdmAppendFailed);
  CreateStorageFolder();
  return true;
}

void TaaCDMData::CreateStorageFolder() {
  const String folder = KakunouDir();
  ForceDirectoriesWithAce(folder + u"\\Org");
  if (!DirectoryExists(folder + u"\\Org")) throw ECDMError(cdmOrgNotCreated);
  // The folder of a free sequence number holds no file: Trn is only made.
  ForceDirectories(DataDir());
  if (!DirectoryExists(DataDir())) throw ECDMError(cdmTrnNotCreated);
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

// The copy is made beside the target folder and takes its place only once it is whole, its
// control file written, with both locks held: a failure leaves the target as it was. The target
// folder that goes is renamed aside first, so that nothing of it is removed where another
// holder could reach it; a target whose Trn holds work that no check-in stored is refused.
bool TaaCDMData::AssignData(TaaCDMData* ACDMData) {
  if (FInDllProc) throw ECDMError(cdmInDllProc);
  FInAssignDataProc = true;
  const auto leave = ScopeExit([this] { FInAssignDataProc = false; });
  if (ACDMData == nullptr) return false;
  if (!ACDMData->IsGoodCodes()) throw ECDMError(cdmAssignSourceCodes);
  if (!IsGoodCodes()) throw ECDMError(cdmAssignTargetCodes);
  const String folder = KakunouDir();
  // Onto its own folder the copy would replace the data by themselves: its lock is the source's.
  if (SameFileName(ACDMData->KakunouDir(), folder)) throw ECDMError(cdmAssignTargetNotLocked);
  PutBackSetAsideFolder(folder);
  PutBackSetAsideFolder(ACDMData->KakunouDir());
  std::vector<String> uncopied;
  CollectUncopiedEntries(ACDMData->KakunouDir(), ACDMData->KakunouDir(), uncopied);
  RefuseUnstorableNames(uncopied);
  WaitWhileLocked(*ACDMData, cdmAssignSourceLocked);
  WaitWhileLocked(*this, cdmAssignTargetLocked);
  if (!ACDMData->Lock()) throw ECDMError(cdmAssignSourceNotLocked);
  if (!Lock()) {
    ACDMData->UnLock();
    throw ECDMError(cdmAssignTargetNotLocked);
  }
  const auto fail = [&](Integer code) {
    ACDMData->UnLock();
    UnLock();
    throw ECDMError(code);
  };
  if (FileExists(DataDir() + u"\\" + kMarker)) fail(cdmAssignTargetNotRemoved);
  // The target's working data go with its folder: not while a program has them open.
  const std::unique_ptr<TFolderFilesHold> unwritten = HoldAgainstWriters(DataDir());
  if (!unwritten) fail(cdmAssignTargetLocked);
  // The folder is set aside under a name of its own, by which a cut between the two renames is
  // put right.
  RemoveLeftBeside(folder);
  const String old = SetAsideFolderName(folder);
  const String copy = AsideFolderName(folder);
  if (copy.empty() || DirectoryExists(old)) fail(cdmAssignCopyFailed);
  bool copied = false;
  try {
    copied = CopyFolderTreeDurably(ACDMData->KakunouDir(), copy);
    // The copy's packed size is the source's.
    if (copied) {
      WithControlFile(copy, [&](TssIniFile& ini) {
        FZelDTSize = StrToInt64Def(ini.ReadString(u"CONTROL", u"DATASIZE", u"0"), 0);
        return 0;
      });
      WriteCtrlFile(copy, folder, *ACDMData->CTRLData());
      WriteCtrlSystem0(copy, folder);
    }
  } catch (const ECDMError&) {
    copied = false;
  }
  if (!copied || !RenameFile(folder, old)) {
    RemoveFolder(copy);
    fail(cdmAssignCopyFailed);
  }
  if (!RenameFile(copy, folder)) {
    RenameFile(old, folder);
    RemoveFolder(copy);
    fail(cdmAssignCopyFailed);
  }
  // This object's lock lies in the old folder, which goes once it is released, and only once the
  // swap lasts: else it stays aside.
  ReleaseLock();
  if (FlushFolderEntries(ExtractFileDir(folder))) RemoveFolder(old);
  ACDMData->UnLock();
  return true;
}

bool TaaCDMData::Delete() {
  if (FInDllProc) throw ECDMError(cdmInDllProc);
  CheckCodes(cdmDeleteCodes);
  const String folder = KakunouDir();
  if (!DirectoryExists(folder)) throw ECDMError(cdmDeleteNoFolder);
  if (IsLocked()) throw ECDMError(cdmDeleteLocked);
  const std::unique_ptr<TFolderFilesHold> unwritten = HoldAgainstWriters(DataDir());
  if (!unwritten) throw ECDMError(cdmDeleteLocked);
  if (!Lock()) throw ECDMError(cdmDeleteNotLocked);
  const String wrkIn = folder + u"\\WrkIn";
  if (DirectoryExists(wrkIn)) {
    RemoveFolder(wrkIn);
  } else if (FileExists(wrkIn) && !DeleteFile(wrkIn)) {
    throw ECDMError(cdmDeleteWrkInNotDeleted);
  }
  RemoveFolder(folder + u"\\WrkOut");
  RemoveFolder(folder + u"\\Org");
  // The working data go while the lock is held: once it is released another holder may check
  // out what is left.
  RemoveFolder(DataDir());
  if (!UnLock()) throw ECDMError(cdmDeleteUnlockFailed);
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
  if (FInDllProc) throw ECDMError(cdmInDllProc);
  if (IsLocked()) throw ECDMError(cdmRenameLocked);
  CheckCodes(cdmRenameCodes);
  const String source = KakunouDir();
  PutBackSetAsideFolder(source);
  if (!DirectoryExists(source)) throw ECDMError(cdmRenameNoFolder);
  const auto either = [](const String& given, const String& current) { return given.empty() ? current : given; };
  const String base = GetClientDataRoot(FDrive) + u"\\" + either(AJimsyoCD, FJimsyoCD) + either(AKanyoCD, FKanyoCD) +
                      u"\\" + either(AKojinCD, FKojinCD) + u"\\" + either(ASystemID, FSystemID);
  String seq;
  if (FSeqNo != u"0000") {
    seq = FindFreeSeqNo(base);
    if (seq.empty()) throw ECDMError(cdmRenameNoSequence, u"変更先のフォルダ内に、空きシーケンスＮｏがありません。");
  } else {
    TaaCDMFileExists files;
    if (files.OnlyFileChk(base + u"\\0000")) {
      throw ECDMError(cdmRenameNoSequence, u"変更先のフォルダ内（ｼｰｹﾝｽ0000内）に、既にデータが存在します。");
    }
    seq = u"0000";
  }
  const String target = base + u"\\" + seq;
  // A source without Org holds no stored data: what a deletion cut off left (a rename's, whose
  // data stand under the new codes) is no client, and goes now.
  if (!DirectoryExists(source + u"\\Org")) {
    // The refusal stands whether the leftover goes or not.
    try {
      Delete();
    } catch (const ECDMError&) {
    }
    throw ECDMError(cdmRenameNoFolder);
  }
  std::vector<String> uncopied;
  CollectUncopiedEntries(source, source, uncopied);
  RefuseUnstorableNames(uncopied);
  // The source's working data are copied and then go: not while a program has them open.
  const std::unique_ptr<TFolderFilesHold> unwritten = HoldAgainstWriters(DataDir());
  if (!unwritten) throw ECDMError(cdmRenameLocked);
  if (!Lock()) throw ECDMError(cdmRenameNotLocked);
  RemoveLeftBeside(source);
  // The copy is made under a name that no scan takes for a client (copies that earlier renames
  // left unfinished go first) and gets the target's by one rename once it is whole.
  bool copied = false;
  try {
    RemoveAsideFolders(target);
    const String staged = AsideFolderName(target);
    copied = !staged.empty() && CopyFolderTreeDurably(source, staged);
    if (copied) WriteCtrlSystem0(staged, target);
    if (copied && !RenameFile(staged, target)) copied = false;
    if (!copied) RemoveFolder(staged);
  } catch (const ECDMError&) {
    copied = false;
  }
  if (!copied) throw ECDMError(cdmRenameCopyFailed);
  // The copy's number lasts before the source goes.
  if (!FlushFolderEntries(base)) {
    UnLock();
    throw ECDMError(cdmRenameCopyFailed);
  }
  if (!UnLock()) throw ECDMError(cdmRenameUnlockFailed);
  Delete();
  // The source's removal lasts, in the nearest folder left.
  FlushFolderEntries(source);
  if (!AJimsyoCD.empty()) SetJimsyoCD(AJimsyoCD);
  if (!AKanyoCD.empty()) SetKanyoCD(AKanyoCD);
  if (!AKojinCD.empty()) SetKojinCD(AKojinCD);
  if (!ASystemID.empty()) SetSystemID(ASystemID);
  // The object names the moved data.
  SetSeqNo(seq);
  return true;
}
