/*
 * Names, parses, replaces and clears the folders that hold client data. Removal and replacement
 * rest on renaming inside one parent folder: RemoveFolder first tries to move a tree to a numbered
 * name, and ReplaceFolder has a copy built under such a name and lets SwapInFolder exchange it for
 * the old folder. The slow delete comes last, in DeleteTreeWithin, which gives up after a time
 * limit, so numbered remains can outlive a call until RemoveAsideFolders collects them.
 */
#include "environment/aaCDMFolder.h"

#include <algorithm>
#include <set>

#include "environment/aaCDMError.h"
#include "environment/ssFCtrl.h"
#include "foundation/ssComFolder.h"
#include "foundation/ssDir.h"
#include "foundation/ssFilePattern.h"
#include "foundation/ssOSVer.h"
#include "foundation/ssUtils.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/MessagePump.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/TempFileName.h"

namespace {

// Milliseconds in spite of the name: added to GetTickCount, it lets one removal start new attempts
// for five seconds.
constexpr Cardinal kRemoveSeconds = 5000;
constexpr Integer kRemovePause = 50;

String Part(const String& Path, std::size_t& At, std::size_t Length) {
  // At moves by the full Length even when fewer characters are left and may end beyond the path;
  // substr would raise there, so this test comes first.
  if (At >= Path.size()) return String();
  const String part = Path.substr(At, Length);
  At += Length;
  return part;
}

// From At: office 5, client 3, a separator, then the rest after the given skip.
void ParseFrom(const String& Path, std::size_t At, std::size_t SkipAfterClient, TKakunouCodes& Codes) {
  // For C:\ZELDT\12345678\00\MDR4000W\0001 with At 9 and a skip of 1 this gives 12345, 678, 00,
  // MDR4000W and 0001. Only the system runs to the next backslash; the other codes have fixed
  // widths.
  Codes.JimsyoCD = Part(Path, At, 5);
  Codes.KanyoCD = Part(Path, At, 3);
  At += SkipAfterClient;
  Codes.KojinCD = Part(Path, At, 2);
  ++At;
  const std::size_t end = At < Path.size() ? Path.find(u'\\', At) : String::npos;
  Codes.SystemID = At < Path.size() ? Path.substr(At, end == String::npos ? String::npos : end - At) : String();
  At = end == String::npos ? Path.size() : end + 1;
  Codes.SeqNo = Part(Path, At, 4);
}

bool Complete(const TKakunouCodes& Codes) {
  return !Codes.JimsyoCD.empty() && !Codes.KanyoCD.empty() && !Codes.KojinCD.empty() && !Codes.SystemID.empty() &&
         !Codes.SeqNo.empty();
}

String ReplaceDrive(const String& Drive) {
  String root = CommonFolder()->GetCompanyRootFolder();
  if (root.size() >= 2 && root[1] == u':' && !Drive.empty()) root[0] = Drive[0];
  return root;
}

bool DeleteTreeWithin(const String& Folder, Cardinal Deadline) {
  TssFileControl control(nullptr);
  control.SetAttribute({atReadOnly, atHidden, atSystem, atDirectory});
  while (DirectoryExists(Folder)) {
    // The unsigned difference stays right when the tick count wraps to zero: 10 ms before the
    // deadline it is 0xFFFFFFF6, not below 0x80000000, and from the deadline on it counts up from
    // 0.
    if (GetTickCount() - Deadline < 0x80000000u) return false;
    if (!control.ssDeleteFile(IncludeTrailingPathDelimiter(Folder))) WaitWithMessages(kRemovePause);
    ProcessMessages();
  }
  return true;
}

// The numbers of the names Folder.000 to Folder.999 that the parent folder lists, by one
// listing instead of a look-up of each name.
std::set<Integer> AsideNumbers(const String& Folder) {
  std::set<Integer> numbers;
  const String base = ExtractFileName(Folder);
  for (TssFileSearch search(Folder + u".*", faAnyFile); search.Found(); search.Next()) {
    const String& name = search.Rec().Name;
    if (name.size() < 4 || name[name.size() - 4] != u'.') continue;
    const String digits = name.substr(name.size() - 3);
    if (!std::all_of(digits.begin(), digits.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; })) continue;
    const Integer n = StrToInt(digits);
    // The pattern also lets through names such as 0001.bak.007, whose digits give 7; comparing
    // with the rebuilt 0001.007 drops them.
    if (SameFileName(name, base + Format(u".%.3d", {n}))) numbers.insert(n);
  }
  return numbers;
}

}  // namespace

String AsideFolderName(const String& Folder) {
  for (Integer n = 0; n <= 999; ++n) {
    const String aside = Folder + Format(u".%.3d", {n});
    if (!DirectoryExists(aside)) return aside;
  }
  return String();
}

// The ending fails the digit test of AsideNumbers, which keeps RemoveAsideFolders away from this
// folder.
String SetAsideFolderName(const String& Folder) { return Folder + u".old"; }

String GetClientDataRoot(const String& Drive) { return ReplaceDrive(Drive) + u"\\ZelDt"; }

String CompanyRootOnDrive(const String& Drive) { return ReplaceDrive(Drive); }

bool ParseKakunouDir(const String& Path, TKakunouCodes& Codes) {
  Codes = {};
  // Upper case serves only the search; the codes are cut from Path as written. True does not
  // promise that all five are filled.
  const String upper = UpperCase(Path);
  const std::size_t first = upper.find(u"ZELDT");
  if (first == String::npos) {
    const std::size_t rqs = upper.find(u"RQS");
    if (rqs == String::npos) return false;
    ParseFrom(Path, rqs + 4, String(u"\\WINDT\\").size(), Codes);
    return true;
  }
  ParseFrom(Path, first + 6, 1, Codes);
  // A first match inside a longer folder name gives way to the last folder named ZELDT.
  const bool wholeFolder = first > 0 && upper[first - 1] == u'\\' && first + 5 < upper.size() && upper[first + 5] == u'\\';
  const std::size_t last = upper.rfind(u"\\ZELDT\\");
  // In D:\OLDZELDT\ZELDT\12345678\00\MDR4000W\0001 the first match, at 6, follows a D and is no
  // whole folder; the last one is found at 11, so its codes are read from 18. If those are
  // incomplete, the first reading stands.
  if ((Complete(Codes) && wholeFolder) || last == String::npos) return true;
  TKakunouCodes fromLast;
  ParseFrom(Path, last + 7, 1, fromLast);
  if (Complete(fromLast)) Codes = fromLast;
  return true;
}

String FindFreeSeqNo(const String& Folder) {
  // An existing folder without files counts as free, so the number returned may belong to a folder
  // that is already there.
  for (Integer number = 1; number <= 9999; ++number) {
    const String seq = Format(u"%.4d", {number});
    const String path = Folder + u"\\" + seq;
    TaaCDMFileExists exists;
    if (DirectoryExists(SetAsideFolderName(path))) continue;
    if (!DirectoryExists(path) || !exists.OnlyFileChk(path)) return seq;
  }
  return String();
}

void RemoveFolder(const String& Folder) {
  if (!DirectoryExists(Folder)) return;
  String target = Folder;
  const TssOSVer version;
  if (version.isAboveWinVista()) {
    const String aside = AsideFolderName(Folder);
    if (!aside.empty()) {
      // When the rename is refused, as when a program holds a file inside, the folders stay and
      // only files are deleted, up to the first failure.
      if (!RenameFile(Folder, aside)) {
        TaaCDMDeleteFiles files;
        files.OnlyFilesDelete(Folder);
        return;
      }
      target = aside;
    }
  }
  DeleteTreeWithin(target, GetTickCount() + kRemoveSeconds);
}

void RemoveAsideFolders(const String& Folder) {
  for (Integer n : AsideNumbers(Folder)) {
    const String aside = Folder + Format(u".%.3d", {n});
    if (DirectoryExists(aside)) DeleteTreeWithin(aside, GetTickCount() + kRemoveSeconds);
  }
}

// Dst goes aside before Made takes its name, and the old tree is deleted only after that second
// rename succeeded, so until then renaming back can undo the step. After False, Made is left for
// the caller to remove, as ReplaceFolder does.
bool SwapInFolder(const String& Made, const String& Dst) {
  if (!DirectoryExists(Made)) {
    RemoveFolder(Dst);
    return true;
  }
  String old;
  if (DirectoryExists(Dst)) {
    old = AsideFolderName(Dst);
    if (old.empty() || !RenameFile(Dst, old)) return false;
  }
  if (!RenameFile(Made, Dst)) {
    if (!old.empty()) RenameFile(old, Dst);
    return false;
  }
  if (!old.empty()) DeleteTreeWithin(old, GetTickCount() + kRemoveSeconds);
  return true;
}

bool ReplaceFolder(const String& Src, const String& Dst, const std::function<bool(const String&, const String&)>& CopyTree) {
  if (!DirectoryExists(Src)) return false;
  const String copy = AsideFolderName(Dst);
  if (copy.empty()) return false;
  // With the endings 000 and 001 free, the copy is made as Dst.000, then Dst becomes Dst.001 and
  // Dst.000 becomes Dst. If CopyTree answers True without making the folder, SwapInFolder only
  // removes Dst.
  if (!CopyTree(Src, copy) || !SwapInFolder(copy, Dst)) {
    RemoveFolder(copy);
    return false;
  }
  return true;
}

void WalkFolderTree(const String& Folder, const std::function<void(const String& Folder)>& OnFolder,
                    const std::function<void(const String& Folder, const TSearchRec& Rec)>& OnFile) {
  // Subfolders are gathered here and entered after this folder's listing has ended. A link to a
  // parent folder would make the recursion endless, hence the test for links below.
  std::vector<String> folders;
  for (TssFileSearch search(Folder + u"\\*.*", faAnyFile); search.Found(); search.Next()) {
    const TSearchRec& rec = search.Rec();
    if (IsDotsName(rec.Name) || IsFolderLinkEntry(rec)) continue;
    if (IsFolderEntry(rec)) {
      folders.push_back(Folder + u"\\" + rec.Name);
    } else if (OnFile) {
      OnFile(Folder, rec);
    }
  }
  for (const String& folder : folders) {
    if (OnFolder) OnFolder(folder);
    WalkFolderTree(folder, OnFolder, OnFile);
  }
}

String WorkFolderBase(const String& Drive) { return CompanyRootOnDrive(Drive) + u"\\CDMTemp"; }

String MakeWorkFolder(const String& Drive, const String& Prefix) {
  if (Prefix.size() > 3) throw ECDMError(cdmWorkPrefixTooLong);
  const String base = WorkFolderBase(Drive);
  if (!ForceDirectories(base)) throw ECDMError(cdmWorkBaseNotMade);
  String name;
  // The 0 makes Windows pick a unique name and create an empty file under it; that file must go
  // before CreateDir can use the name.
  if (GetTempFileName(base, Prefix, 0, name) == 0) throw ECDMError(cdmWorkNameNotTaken);
  if (!DeleteFile(name)) throw ECDMError(cdmWorkNameNotFreed);
  if (!CreateDir(name)) throw ECDMError(cdmWorkFolderNotMade);
  return name;
}

bool TaaCDMFileExists::OnlyFileChk(const String& DirPath) {
  FFile_Exists = false;
  if (!DirectoryExists(DirPath)) return false;
  TssDirWalk walk(nullptr);
  walk.SetTargetDirectory(DirPath);
  walk.SetisDoProcessMessages(false);
  walk.SetAttribute({dwaSysFile, dwaHidden});
  walk.OnFoundFile = [&](TssDirectory*, const TSearchRec&) {
    FFile_Exists = true;
    walk.Stop();
  };
  try {
    walk.Execute();
  } catch (const EInOutError&) {
  }
  return FFile_Exists;
}

bool TaaCDMDeleteFiles::OnlyFilesDelete(const String& DirPath) {
  FisGoodDone = true;
  if (!DirectoryExists(DirPath)) return true;
  TssFileControl control(nullptr);
  if (!control.ssDeleteFile(IncludeTrailingPathDelimiter(DirPath) + u"*.*")) {
    FisGoodDone = false;
    return false;
  }
  std::vector<String> folders;
  for (TssFileSearch search(IncludeTrailingPathDelimiter(DirPath) + u"*.*", faDirectory | faHidden | faSysFile);
       search.Found(); search.Next()) {
    if (IsFolderEntry(search.Rec()) && !IsDotsName(search.Rec().Name)) folders.push_back(search.Rec().Name);
  }
  for (const String& folder : folders) {
    // An object of its own for each subfolder keeps the flags apart. A failure is passed up
    // through all levels, and files deleted before it stay deleted.
    TaaCDMDeleteFiles sub;
    if (!sub.OnlyFilesDelete(IncludeTrailingPathDelimiter(DirPath) + folder)) {
      FisGoodDone = false;
      return false;
    }
  }
  return true;
}
