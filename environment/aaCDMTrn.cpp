// TaaCDMData: the working folder Trn, when it may go and the inventory that decides it.
#include "environment/aaCDM.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>
#include <vector>

#include "environment/aaCDMFolder.h"
#include "environment/aaCDMInUse.h"
#include "environment/aaCDMShared.h"
#include "foundation/ssFilePattern.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Find.h"
#include "platform/win/PathMap.h"

namespace {

// Whether anything below folder lies below the Windows layer.
bool HoldsUnlistedEntries(const String& folder) {
  bool found = !UnlistedNames(folder).empty();
  WalkFolderTree(folder, [&](const String& sub) { found = found || !UnlistedNames(sub).empty(); }, nullptr);
  return found;
}

// A digest of a file's bytes (64-bit FNV-1a); none when it cannot be read.
std::optional<UInt64> ContentDigest(const String& path) {
  try {
    TFileStream file(path, fmOpenRead | fmShareDenyNone);
    UInt64 digest = 14695981039346656037ULL;
    std::vector<Byte> buffer(65536);
    for (Integer got; (got = file.Read(buffer.data(), static_cast<Integer>(buffer.size()))) > 0;) {
      for (Integer i = 0; i < got; ++i) digest = (digest ^ buffer[static_cast<std::size_t>(i)]) * 1099511628211ULL;
    }
    return digest;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// When the entry was last changed in any way (its bytes, times, attributes or name), in
// nanoseconds of the file system's clock, which no program can set back; none when it is no
// file. A link counts as no file: what it leads to is not the working data's.
std::optional<Int64> FileChangeTime(const std::filesystem::path& path) {
  struct stat status{};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return static_cast<Int64>(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
}

// Every entry below a working folder but its marker: files with their size, time of last write
// and time of last change, folders by name, and what the Windows layer does not show. A change
// moves a file's change time past since, where the clock has ticked on, so that only a file
// changed at since or later is told by a digest of its bytes too (a change in the same tick
// keeps the time). Two equal lists taken with one since mean that nothing was added, changed or
// removed in between. False when a file could not be read: its content is unknown.
bool CollectTrnEntries(const String& root, const String& folder, Int64 since, std::vector<String>& entries) {
  const String relative = RelativeBelow(root, folder) + u"\\";
  for (const std::string& unlisted : UnlistedNames(folder)) entries.push_back(relative + Utf8ToString(unlisted));
  const std::optional<std::filesystem::path> linuxFolder = ExistingLinuxPath(folder);
  if (!linuxFolder) return false;
  for (TssFileSearch search(folder + u"\\*.*", faAnyFile); search.Found(); search.Next()) {
    const TSearchRec& rec = search.Rec();
    if (IsDotsName(rec.Name) || (folder == root && SameText(rec.Name, kMarker))) continue;
    const String path = folder + u"\\" + rec.Name;
    if (IsFolderEntry(rec) && !IsFolderLinkEntry(rec)) {
      entries.push_back(relative + rec.Name + u"\\");
      if (!CollectTrnEntries(root, path, since, entries)) return false;
      continue;
    }
    // A listed name is the entry's Linux name as it is.
    const std::optional<Int64> changed = FileChangeTime(*linuxFolder / StringToUtf8(rec.Name));
    if (!changed) return false;
    String entry = relative + rec.Name + u"|" + IntToStr(rec.Size) + u"|" +
                   IntToStr(static_cast<Int64>(rec.FindData.LastWriteTime)) + u"|" + IntToStr(*changed);
    if (*changed >= since) {
      const std::optional<UInt64> digest = ContentDigest(path);
      if (!digest) return false;
      entry += u"|" + IntToHex(static_cast<Int64>(*digest), 16);
    }
    entries.push_back(entry);
  }
  return true;
}

// The sorted entries of a working folder; none when a file of it could not be read.
std::optional<std::vector<String>> TrnEntries(const String& trn, Int64 since) {
  std::vector<String> entries;
  if (!CollectTrnEntries(trn, trn, since, entries)) return std::nullopt;
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace

// The one place where Trn goes, and only under this object's lock: after a check-in stored it,
// when the user discarded it for the stored data, or when it holds nothing that is not stored.
// Anything else leaves Trn with its marker, as a crash does, so that the next check-out asks
// about it. What lies below the Windows layer cannot be deleted through it: a Trn that holds
// any is only emptied, so that it stays where the next check-in names it, and never goes aside
// with the folder. False when Trn was to go and still holds a file.
bool TaaCDMData::RemoveTrn(TTrnRemoval Why) {
  const String trn = DataDir();
  if (!FMyLocked || !DirectoryExists(trn)) return true;
  if (Why == TTrnRemoval::IfStored && !TrnHoldsOnlyStoredData()) return true;
  // Nor while a program has a file of it open (a database attached): none attaches while it goes.
  const std::unique_ptr<TFolderFilesHold> unwritten = HoldAgainstWriters(trn);
  if (!unwritten) return false;
  FUnpackedTrn.reset();
  if (Why == TTrnRemoval::Stored) RemoveFolder(trn + u"\\" + kNormal);
  if ((NT_OS && !FDoDelDirWhenNT) || HoldsUnlistedEntries(trn)) return ClearDir(trn, false);
  RemoveFolder(trn);
  TaaCDMFileExists left;
  return !left.OnlyFileChk(trn);
}

// Trn holds nothing that is not stored: it holds no marker (a check-in deletes it only once Org
// holds the data; a check-out writes it only after unpacking), nothing but its marker, or just
// what this object's check-out unpacked. Never while Org's marker stands: Org is torn, and Trn
// holds the only whole data.
bool TaaCDMData::TrnHoldsOnlyStoredData() {
  const String trn = DataDir();
  if (FileExists(KakunouDir() + u"\\Org\\" + kMarker)) return false;
  if (!FileExists(trn + u"\\" + kMarker)) return true;
  // Without a record, only an empty Trn holds nothing: no byte of it needs reading.
  const Int64 since = FUnpackedTrn ? FUnpackedTrn->Since : std::numeric_limits<Int64>::max();
  const std::optional<std::vector<String>> entries = TrnEntries(trn, since);
  return entries && (entries->empty() || (FUnpackedTrn && FUnpackedTrn->Entries == *entries));
}

// The marker is written after every file of Trn: a file changed after it has a later time.
void TaaCDMData::RecordUnpackedTrn() {
  FUnpackedTrn.reset();
  const std::optional<std::filesystem::path> marker = ExistingLinuxPath(DataDir() + u"\\" + kMarker);
  const std::optional<Int64> since = marker ? FileChangeTime(*marker) : std::nullopt;
  if (!since) return;
  std::optional<std::vector<String>> entries = TrnEntries(DataDir(), *since);
  if (entries) FUnpackedTrn = TTrnInventory{*since, std::move(*entries)};
}
