#pragma once
// Finding files by a mask, as the system's find-first and find-next calls do: the folder part
// of the pattern is mapped like any path, the name part is matched with Windows' wildcard
// rules (MatchesWindowsMask) without regard to case, and "." and ".." are listed in every
// folder but a drive or share root. On top of it, the platform's FindFirst / FindNext /
// FindClose with their search record and attribute filter.

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"
#include "platform/win/FileTime.h"

// One entry found.
struct TWin32FindData {
  Cardinal FileAttributes = 0;
  TFileTime CreationTime = 0;
  TFileTime LastAccessTime = 0;
  TFileTime LastWriteTime = 0;
  UInt64 FileSize = 0;
  String FileName;
};

// An open search: the entries found when it began, handed out in turn.
class TFindHandle {
 public:
  explicit TFindHandle(std::vector<TWin32FindData> entries) : FEntries(std::move(entries)) {}
  // The next entry; false with ERROR_NO_MORE_FILES at the end.
  bool Next(TWin32FindData& data);

 private:
  std::vector<TWin32FindData> FEntries;
  std::size_t FNext = 0;
};

// The first entry matching pattern ("C:\dir\*.txt"; a name without wildcards finds just that
// entry). Null with the last error ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND
// when the folder is missing. The handle is closed by destroying it (the system's FindClose).
std::unique_ptr<TFindHandle> FindFirstFile(const String& pattern, TWin32FindData& data);
// The next entry; false with ERROR_NO_MORE_FILES at the end.
bool FindNextFile(TFindHandle& handle, TWin32FindData& data);

// The entries of a folder that no search shows, as their Linux names: names that are not UTF-8
// or that no Windows name can be ("a:b.txt", "back\\slash.txt"). None for a missing folder.
std::vector<std::string> UnlistedNames(const String& folder);

// The platform's attribute bits of the search.
constexpr Integer faReadOnly = 0x01;
constexpr Integer faHidden = 0x02;
constexpr Integer faSysFile = 0x04;
constexpr Integer faVolumeID = 0x08;
constexpr Integer faDirectory = 0x10;
constexpr Integer faArchive = 0x20;
constexpr Integer faNormal = 0x80;
constexpr Integer faTemporary = 0x100;
constexpr Integer faSymLink = 0x400;
constexpr Integer faAnyFile = 0x1FF;

// The platform's search record. Entries with hidden, system or folder bits are skipped unless
// the search asked for those bits (ExcludeAttr holds the bits to skip).
struct TSearchRec {
  Integer Time = 0;  // last write, as a packed local DOS date-time
  Int64 Size = 0;
  Integer Attr = 0;
  String Name;
  Integer ExcludeAttr = 0;
  TWin32FindData FindData;
  std::shared_ptr<TFindHandle> FindHandle;

  // The last-write time as a local date-time value.
  TDateTime TimeStamp() const;
};

// 0 on success, else the Windows error code (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ...).
Integer FindFirst(const String& path, Integer attr, TSearchRec& f);
// 0, or ERROR_NO_MORE_FILES at the end.
Integer FindNext(TSearchRec& f);
void FindClose(TSearchRec& f);
