/*
 * Lists a mapped Linux folder the way a Windows search would. The pattern is split into folder and
 * mask, the folder is mapped and read in full, and the sorted entries go into a handle that only
 * hands them out, so files made or removed later do not change a running search. The search-record
 * calls sit on the handle-based ones and add the attribute filter and the derived fields.
 * FindFirst has to succeed before FindNext, since it sets both the handle and the bits to skip.
 */
#include "platform/win/Find.h"

#include <algorithm>
#include <system_error>
#include <vector>

#include "platform/win/FileAttributes.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinError.h"
#include "platform/win/WinPath.h"

namespace fs = std::filesystem;

bool TFindHandle::Next(TWin32FindData& data) {
  // The position stays at the end once reached, so further calls keep failing and leave data as it
  // was.
  if (FNext >= FEntries.size()) return FailWith(ERROR_NO_MORE_FILES);
  data = FEntries[FNext++];
  return true;
}

namespace {

struct TPatternParts {
  String Folder;  // the folder text, possibly empty (the current folder) or "C:"
  String Mask;
};

// Cuts after the last delimiter, which stays with the folder: "C:\a\*.txt" gives "C:\a\" and
// "*.txt". Without a delimiter the drive colon is the cut, so "C:*.txt" gives "C:" and "*.txt".
TPatternParts SplitPattern(const String& pattern) {
  std::size_t split = pattern.find_last_of(u"\\/");
  if (split == String::npos && pattern.size() >= 2 && pattern[1] == u':') split = 1;
  if (split == String::npos) return {String(), pattern};
  return {pattern.substr(0, split + 1), pattern.substr(split + 1)};
}

TWin32FindData EntryData(const fs::path& path, const String& name) {
  TWin32FindData data;
  TFileInformation info;
  // When the read fails the entry is still returned, with its name and the zero defaults for
  // attributes, times and size.
  if (ReadFileInformation(path, info)) {
    data.FileAttributes = info.Attributes;
    data.CreationTime = info.CreationTime;
    data.LastAccessTime = info.LastAccessTime;
    data.LastWriteTime = info.LastWriteTime;
    data.FileSize = info.Size;
  }
  data.FileName = name;
  return data;
}

// A Linux name that a Windows program can hold and give back unchanged.
std::optional<String> WindowsName(const std::string& linuxName) {
  String name = Utf8ToString(linuxName);
  // The round trip catches bytes that the conversion does not preserve.
  if (!IsValidFileName(name) || StringToUtf8(name) != linuxName) return std::nullopt;
  return name;
}

// When one name is a prefix of the other the shorter goes first: "ab" before "ABC". Names that
// differ only in case count as equal, and std::sort leaves their order open.
bool FoldedLess(const TWin32FindData& a, const TWin32FindData& b) {
  const String& x = a.FileName;
  const String& y = b.FileName;
  const std::size_t common = std::min(x.size(), y.size());
  for (std::size_t i = 0; i < common; ++i) {
    const char32_t fx = FoldFileNameChar(x[i]);
    const char32_t fy = FoldFileNameChar(y[i]);
    if (fx != fy) return fx < fy;
  }
  return x.size() < y.size();
}

// The entries of a folder matching mask, "." and ".." first (but in a root), then by name
// without regard to case, as an NTFS folder lists them.
std::vector<TWin32FindData> MatchingEntries(const TMappedPath& folder, const String& mask) {
  std::vector<TWin32FindData> entries;
  std::error_code error;
  // A folder that cannot be opened gives an end iterator here, not an exception.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.Path, error)) {
    const std::optional<String> name = WindowsName(entry.path().filename().string());
    if (name && MatchesWindowsMask(*name, mask)) entries.push_back(EntryData(entry.path(), *name));
  }
  std::sort(entries.begin(), entries.end(), FoldedLess);
  if (folder.IsRoot) return entries;
  // Added after the sort, since a name such as "!a" would otherwise come before ".".
  std::vector<TWin32FindData> dots;
  if (MatchesWindowsMask(u".", mask)) dots.push_back(EntryData(folder.Path, u"."));
  if (MatchesWindowsMask(u"..", mask)) dots.push_back(EntryData(folder.Path.parent_path(), u".."));
  entries.insert(entries.begin(), dots.begin(), dots.end());
  return entries;
}

// Maps the whole pattern instead of reading the folder, and takes the name from the mapped path,
// not from the caller's text.
std::vector<TWin32FindData> SingleEntry(const String& pattern) {
  const TMappedPath mapped = MapWindowsPath(pattern);
  if (mapped.Error != ERROR_SUCCESS || !mapped.Exists || mapped.IsRoot) return {};
  const std::optional<String> name = WindowsName(mapped.Path.filename().string());
  if (!name) return {};
  return {EntryData(mapped.Path, *name)};
}

Integer PackedTime(TFileTime utc) {
  TFileTime local = 0;
  Word date = 0;
  Word time = 0;
  if (!FileTimeToLocalFileTime(utc, local) || !FileTimeToDosDateTime(local, date, time)) return -1;
  // The date fills the high word: 1 January 2024 is 0x5821 and 12:00 is 0x6000, together
  // 0x58216000.
  return static_cast<Integer>((static_cast<Cardinal>(date) << 16) | time);
}

void FillSearchRec(TSearchRec& f) {
  f.Time = PackedTime(f.FindData.LastWriteTime);
  f.Size = static_cast<Int64>(f.FindData.FileSize);
  f.Attr = static_cast<Integer>(f.FindData.FileAttributes);
  f.Name = f.FindData.FileName;
}

// Skips entries with excluded bits; 0 when one is found, else the error.
Integer FindMatchingFile(TSearchRec& f) {
  // Tests the entry already in FindData before fetching another, so the caller must have put one
  // there.
  while ((f.FindData.FileAttributes & static_cast<Cardinal>(f.ExcludeAttr)) != 0) {
    if (!FindNextFile(*f.FindHandle, f.FindData)) return static_cast<Integer>(GetLastError());
  }
  FillSearchRec(f);
  return 0;
}

}  // namespace

std::unique_ptr<TFindHandle> FindFirstFile(const String& pattern, TWin32FindData& data) {
  const TPatternParts parts = SplitPattern(pattern);
  // A pattern that ends in a delimiter, such as "C:\dir\", names no entry to look for.
  if (parts.Mask.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  const TMappedPath folder = MapWindowsPath(parts.Folder.empty() ? String(u".") : parts.Folder);
  std::error_code error;
  if (folder.Error != ERROR_SUCCESS || !folder.Exists || !fs::is_directory(folder.Path, error)) {
    // A missing folder is a path not found, to tell it from a missing entry; other mapping errors
    // pass through.
    SetLastError(folder.Error == ERROR_SUCCESS || folder.Error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND
                                                                                     : folder.Error);
    return nullptr;
  }
  std::vector<TWin32FindData> entries =
      HasWildcards(parts.Mask) ? MatchingEntries(folder, parts.Mask) : SingleEntry(pattern);
  auto handle = std::make_unique<TFindHandle>(std::move(entries));
  if (!handle->Next(data)) {
    // Replaces the ERROR_NO_MORE_FILES that Next has set, as an empty first result means no match.
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return handle;
}

bool FindNextFile(TFindHandle& handle, TWin32FindData& data) { return handle.Next(data); }

std::vector<std::string> UnlistedNames(const String& folder) {
  std::vector<std::string> names;
  const TMappedPath mapped = MapWindowsPath(folder);
  if (mapped.Error != ERROR_SUCCESS || !mapped.Exists) return names;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(mapped.Path, error)) {
    const std::string name = entry.path().filename().string();
    if (!WindowsName(name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TDateTime TSearchRec::TimeStamp() const {
  TFileTime local = 0;
  FileTimeToLocalFileTime(FindData.LastWriteTime, local);
  return LocalFileTimeToDateTime(local);
}

Integer FindFirst(const String& path, Integer attr, TSearchRec& f) {
  // Only these four bits can exclude an entry. With attr 0x10 (faDirectory) the result is 0x0E:
  // folders and plain files pass, hidden, system and volume entries are skipped.
  f.ExcludeAttr = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
  std::unique_ptr<TFindHandle> handle = FindFirstFile(path, f.FindData);
  if (!handle) return static_cast<Integer>(GetLastError());
  f.FindHandle = std::move(handle);
  const Integer result = FindMatchingFile(f);
  // After a failure the record holds no handle, so FindNext then returns ERROR_INVALID_HANDLE.
  if (result != 0) FindClose(f);
  return result;
}

Integer FindNext(TSearchRec& f) {
  if (!f.FindHandle) return static_cast<Integer>(ERROR_INVALID_HANDLE);
  if (!FindNextFile(*f.FindHandle, f.FindData)) return static_cast<Integer>(GetLastError());
  return FindMatchingFile(f);
}

// Drops this record's reference only; a copy of the record shares the handle and its position in
// the list.
void FindClose(TSearchRec& f) { f.FindHandle.reset(); }
