/*
 * Takes paths apart into folder and mask, renames names by a mask, and searches folders by
 * attribute kinds. For a synchronising copy, CollectTargetNames runs a search and passes every
 * accepted name through ApplyMask into a linked list. DeleteRestOfFolder later walks the target
 * folder and asks ListHolds which entries belong to that list. TssFileSearch holds the state of
 * the current search, and its Ended tells a finished search from a failed one.
 */
#include "foundation/ssFilePattern.h"

#include "platform/rtl/ScopeExit.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinError.h"
#include "platform/win/WinPath.h"

namespace {

// One part of a name overlaid by a mask part, position by position: "*" keeps the rest of the
// name, "?" the name's character, any other character replaces it or is appended.
String Overlay(const String& name, const String& mask) {
  // A mask part without wildcards replaces the name part whole, so the tail kept at the end
  // concerns only masks with "?".
  if (!HasWildcards(mask)) return mask;
  String result;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    // The first "*" ends the overlay and the mask after it is ignored: "hello" under "a*z" gives
    // "a" + "ello" = "aello".
    if (mask[i] == u'*') return result + (i < name.size() ? name.substr(i) : String());
    if (mask[i] != u'?') {
      result += mask[i];
    } else if (i < name.size()) {
      result += name[i];
    }
  }
  // A mask shorter than the name leaves the rest of the name standing: "abcd" under "?x" gives
  // "ax" + "cd" = "axcd". A "?" beyond the end of the name adds nothing.
  return mask.size() < name.size() ? result + name.substr(mask.size()) : result;
}

// Base and extension (with its ".") of a name.
std::pair<String, String> SplitExtension(const String& name) {
  // Only the last "." separates the extension: "a.tar.gz" splits into "a.tar" and ".gz".
  const std::size_t dot = name.rfind(u'.');
  if (dot == String::npos) return {name, String()};
  return {name.substr(0, dot), name.substr(dot)};
}

}  // namespace

bool IsDotsName(const String& name) { return name == u"." || name == u".."; }

bool IsFolderEntry(const TSearchRec& rec) { return (rec.Attr & faDirectory) != 0; }

bool IsLinkEntry(const TSearchRec& rec) {
  return (static_cast<Cardinal>(rec.Attr) & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool IsFolderLinkEntry(const TSearchRec& rec) { return IsFolderEntry(rec) && IsLinkEntry(rec); }

bool HasDriveLetter(const String& path) { return path.size() >= 2 && path[1] == u':'; }

bool NamesFolder(const String& path, TssFolderRule rule) {
  // Tested first, so the disk is asked only for a path with a name part under frExistingFolder.
  if (ExtractFileName(path).empty()) return true;
  return rule == TssFolderRule::frExistingFolder && DirectoryExists(path);
}

String FolderPartOf(const String& path) {
  const std::size_t last = path.rfind(u'\\');
  return last == String::npos ? String() : path.substr(0, last + 1);
}

std::vector<String> FolderComponents(const String& folder) {
  std::vector<String> parts;
  std::size_t start = 0;
  for (std::size_t at = folder.find(u'\\'); at != String::npos; at = folder.find(u'\\', start)) {
    parts.push_back(folder.substr(start, at - start));
    start = at + 1;
  }
  // A last component without a closing "\" still counts. For "C:\A\" start equals the size here,
  // so no empty part is added.
  if (start < folder.size()) parts.push_back(folder.substr(start));
  return parts;
}

String JoinComponents(const std::vector<String>& parts) {
  String folder;
  for (const String& part : parts) folder += part + u"\\";
  return folder;
}

Integer WildcardLevels(const String& folder) {
  Integer levels = 0;
  for (const String& part : FolderComponents(folder)) levels += HasWildcards(part) ? 1 : 0;
  return levels;
}

TWildcardSplit SplitAtFirstWildcardFolder(const String& folder) {
  std::size_t start = 0;
  for (std::size_t at = folder.find(u'\\'); at != String::npos; at = folder.find(u'\\', start)) {
    const String part = folder.substr(start, at - start);
    // "C:\D\*\S\" gives the head "C:\D\", the wildcard "*" and the tail "\S\". Only components
    // closed by a "\" are looked at.
    if (HasWildcards(part)) return {folder.substr(0, start), part, folder.substr(at)};
    start = at + 1;
  }
  // Three empty strings mean that no folder level has a wildcard.
  return {};
}

String ApplyMask(const String& name, const String& mask) {
  const auto [nameBase, nameExt] = SplitExtension(name);
  const auto [maskBase, maskExt] = SplitExtension(mask);
  const String base = Overlay(nameBase, maskBase);
  // A mask without "." drops the extension of the name. "report.txt" under "*.B?" keeps the base,
  // and "txt" under "B?" becomes "Bx" + "t", giving "report.Bxt".
  const String ext = maskExt.empty() ? String()
                                     : u"." + Overlay(nameExt.empty() ? String() : nameExt.substr(1), maskExt.substr(1));
  // A mask ending in "." yields an empty extension, and the lone dot is left off.
  return ext == u"." ? base : base + ext;
}

Integer SearchAttributeOf(TssFileAttributes kinds) {
  Integer attr = 0;
  if (kinds.Contains(atReadOnly)) attr |= faReadOnly;
  if (kinds.Contains(atHidden)) attr |= faHidden;
  if (kinds.Contains(atSystem)) attr |= faSysFile;
  if (kinds.Contains(atDirectory)) attr |= faDirectory;
  return attr;
}

bool PassesReadOnly(const TSearchRec& rec, TssFileAttributes kinds) {
  return (rec.Attr & faReadOnly) == 0 || kinds.Contains(atReadOnly);
}

bool CollectTargetNames(const String& SF, const String& SM, const String& DM, TssFileAttributes kinds,
                        std::unique_ptr<TssCopyFileList_>& List) {
  TssFileSearch search(SF + SM, SearchAttributeOf(kinds));
  for (; search.Found(); search.Next()) {
    const TSearchRec& rec = search.Rec();
    if (!PassesReadOnly(rec, kinds)) continue;
    if (IsFolderEntry(rec) && (!HasWildcards(SM) || IsDotsName(rec.Name))) continue;
    auto cell = std::make_unique<TssCopyFileList_>();
    cell->FileName = ApplyMask(rec.Name, DM);
    // Each cell goes in front and takes over the cells before it, so the list runs in reverse
    // search order; ListHolds does not depend on the order.
    cell->Next = std::move(List);
    List = std::move(cell);
  }
  // The loop stops at any non-zero result, so only Ended can tell a complete list from one cut
  // short by an error.
  return search.Ended();
}

bool ListHolds(const TssCopyFileList_* list, const String& name) {
  for (; list != nullptr; list = list->Next.get()) {
    if (SameFileName(list->FileName, name)) return true;
  }
  return false;
}

bool DeleteRestOfFolder(const String& DF, const TssCopyFileList_* List, bool KeepListedFolders,
                        TssFileAttributes& Kinds, Integer& Count, const std::function<bool(const String&)>& Delete) {
  const TssFileAttributes savedKinds = Kinds;
  const Integer savedCount = Count;
  // Kinds and Count are the caller's own variables, changed during the deletes; the guard puts
  // them back on every way out, early returns included.
  const auto restore = ScopeExit([&] {
    Kinds = savedKinds;
    Count = savedCount;
  });
  // Must be set before the search starts, because the search flags are derived from it.
  Kinds = {atReadOnly, atHidden, atSystem, atDirectory};
  for (TssFileSearch search(DF + u"*.*", SearchAttributeOf(Kinds)); search.Found(); search.Next()) {
    const TSearchRec& rec = search.Rec();
    if (IsDotsName(rec.Name)) continue;
    const bool listed = ListHolds(List, rec.Name);
    if (!IsFolderEntry(rec)) {
      if (!listed && !Delete(DF + rec.Name)) return false;
      continue;
    }
    if (KeepListedFolders && listed) continue;
    if (!Delete(DF + rec.Name + u"\\")) return false;
  }
  return true;
}

TssSplitPath::TssSplitPath(const String& path, TssFolderRule rule) {
  if (NamesFolder(path, rule)) {
    Folder = IncludeTrailingPathDelimiter(path);
  } else {
    Folder = FolderPartOf(path);
    Name = path.substr(Folder.size());
  }
  Mask = Name.empty() ? String(u"*.*") : Name;
  // "*" becomes "*.*" and "AB*" becomes "AB*.*", while "AB" stays as it is. Name keeps the text as
  // given.
  if (HasWildcards(Mask) && Mask.find(u'.') == String::npos) Mask += u".*";
}

bool TssFileSearch::Ended() const {
  return FResult == static_cast<Integer>(ERROR_NO_MORE_FILES) || FResult == static_cast<Integer>(ERROR_FILE_NOT_FOUND);
}
