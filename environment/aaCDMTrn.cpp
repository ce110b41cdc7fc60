// TaaCDMData: the working folder Trn, when it may go and the inventory that decides it.
#include "environment/aaCDM.h"

#include <algorithm>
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

// Every entry below a working folder but its marker: files and links with their size, time of
// last write and a digest of their bytes (a change of the same size within the file system's
// time resolution, or a copy that keeps times, changes no time), folders by name, and what the
// Windows layer does not show. Two equal lists mean that nothing was added, changed or removed
// in between. False when a file could not be read: its content is unknown.
bool CollectTrnEntries(const String& root, const String& folder, std::vector<String>& entries) {
  const String relative = RelativeBelow(root, folder) + u"\\";
  for (const std::string& unlisted : UnlistedNames(folder)) entries.push_back(relative + Utf8ToString(unlisted));
  for (TssFileSearch search(folder + u"\\*.*", faAnyFile); search.Found(); search.Next()) {
    const TSearchRec& rec = search.Rec();
    if (IsDotsName(rec.Name) || (folder == root && SameText(rec.Name, kMarker))) continue;
    const String path = folder + u"\\" + rec.Name;
    if (IsFolderEntry(rec) && !IsFolderLinkEntry(rec)) {
      entries.push_back(relative + rec.Name + u"\\");
      if (!CollectTrnEntries(root, path, entries)) return false;
      continue;
    }
    const std::optional<UInt64> digest = IsFileOrFolder(path) ? ContentDigest(path) : std::nullopt;
    if (!digest) return false;
    entries.push_back(relative + rec.Name + u"|" + IntToStr(rec.Size) + u"|" +
                      IntToStr(static_cast<Int64>(rec.FindData.LastWriteTime)) + u"|" +
                      IntToHex(static_cast<Int64>(*digest), 16));
  }
  return true;
}

// The sorted entries of a working folder; none when a file of it could not be read.
std::optional<std::vector<String>> TrnEntries(const String& trn) {
  std::vector<String> entries;
  if (!CollectTrnEntries(trn, trn, entries)) return std::nullopt;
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
  const std::optional<std::vector<String>> entries = TrnEntries(trn);
  return entries && (entries->empty() || (FUnpackedTrn && *FUnpackedTrn == *entries));
}

void TaaCDMData::RecordUnpackedTrn() { FUnpackedTrn = TrnEntries(DataDir()); }
