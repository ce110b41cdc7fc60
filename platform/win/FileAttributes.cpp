/*
 * Translates between Linux file metadata and Windows attributes, times and sizes. The DOS bits are
 * kept as text in an extended attribute, and read-only is mirrored in the write bits of files as
 * well. Reading combines statx with that attribute in ReadFileInformation, on which the smaller
 * queries rest. Writing goes through WriteAttributes, which serves paths and descriptors alike by
 * taking the system calls as functions. The functions that take a Windows name resolve it first
 * and then use the ones for Linux paths.
 */
#include "platform/win/FileAttributes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/win/FileFaults.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinError.h"

namespace fs = std::filesystem;

namespace {

// The "user." namespace is the one open to ordinary programs, subject to the file's permissions.
constexpr const char* kDosAttributeName = "user.DOSATTRIB";
// The bits the extended attribute keeps; folder and link bits come from the entry itself.
constexpr Cardinal kStoredBits =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// The text "0x" and hexadecimal digits (Wine's and Samba's form; anything after is ignored).
std::optional<Cardinal> ParseDosAttribute(const char* text, ssize_t length) {
  // The shortest valid form is "0x" and one digit. Anything else counts as nothing stored, and the
  // defaults in AttributesOf apply.
  if (length < 3 || text[0] != '0' || (text[1] != 'x' && text[1] != 'X')) return std::nullopt;
  // The stored value need not end in a null character, so it is copied into a string for strtoul.
  // "0x23" gives read-only, hidden and archive; of "0x30" only archive, 0x20, passes the mask.
  const std::string digits(text + 2, static_cast<std::size_t>(length - 2));
  return static_cast<Cardinal>(std::strtoul(digits.c_str(), nullptr, 16)) & kStoredBits;
}

template <typename Getter>
std::optional<Cardinal> StoredAttributes(Getter getter) {
  char value[64];
  const ssize_t length = getter(value, sizeof value);
  // A missing attribute, a file system without them and a value longer than the buffer all end
  // here, as nothing stored.
  if (length < 0) return std::nullopt;
  return ParseDosAttribute(value, length);
}

// Without stored bits a file gets archive and a folder nothing, so a plain file of mode 0444 ends
// up as archive and read-only, 0x21.
Cardinal AttributesOf(const struct statx& status, std::optional<Cardinal> stored, bool isLink) {
  const bool folder = S_ISDIR(status.stx_mode);
  Cardinal attributes = stored.value_or(folder ? 0 : FILE_ATTRIBUTE_ARCHIVE);
  // Either source makes a file read-only: the stored bit or a missing owner write bit. A folder's
  // write bits concern adding entries and are not consulted.
  if (!folder && (status.stx_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  if (folder) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (isLink) attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
  // FILE_ATTRIBUTE_NORMAL is valid only on its own, so it stands in when no other bit is set.
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

TFileTime FileTimeOf(const struct statx_timestamp& stamp) {
  struct timespec time{};
  time.tv_sec = static_cast<time_t>(stamp.tv_sec);
  time.tv_nsec = static_cast<long>(stamp.tv_nsec);
  return FileTimeFromTimespec(time);
}

void FillInformation(const struct statx& status, Cardinal attributes, TFileInformation& info) {
  info.Attributes = attributes;
  info.LastWriteTime = FileTimeOf(status.stx_mtime);
  info.LastAccessTime = FileTimeOf(status.stx_atime);
  // Not every file system records a creation time. The returned mask tells whether it was filled
  // in; if not, the last write time serves.
  info.CreationTime = (status.stx_mask & STATX_BTIME) != 0 ? FileTimeOf(status.stx_btime) : info.LastWriteTime;
  info.Size = S_ISDIR(status.stx_mode) ? 0 : status.stx_size;
  info.FileIndex = status.stx_ino;
  // Folds the device numbers into one: device 8:1 gives 0x800001. Together with FileIndex it tells
  // whether two names lead to the same entry.
  info.VolumeSerialNumber = (status.stx_dev_major << 20) ^ status.stx_dev_minor;
  info.NumberOfLinks = status.stx_nlink;
}

// The creation time is not among the basic fields and has to be asked for separately.
constexpr unsigned kStatxMask = STATX_BASIC_STATS | STATX_BTIME;

// Read-only mirrored in the write bits of a file, through the entry's own stat and chmod.
template <typename Stat, typename Chmod>
bool WriteModeForReadOnly(Stat statEntry, Chmod chmodEntry, bool readOnly) {
  struct stat status{};
  if (statEntry(status) != 0) return FailWithErrno(errno);
  // Without write bits a folder would accept no new entries, so its mode stays and only the stored
  // bit records read-only.
  if (S_ISDIR(status.st_mode)) return true;
  // Setting takes all three write bits away, clearing gives back only the owner's: 0664 becomes
  // 0444 and then 0644.
  const mode_t mode = readOnly ? status.st_mode & ~(S_IWUSR | S_IWGRP | S_IWOTH) : status.st_mode | S_IWUSR;
  // An unchanged mode skips chmod, which would fail for anyone but the owner. The mask removes the
  // file type bits.
  if (mode != status.st_mode && chmodEntry(mode & 07777) != 0) return FailWithErrno(errno);
  return true;
}

template <typename Stat, typename Chmod, typename SetValue>
bool WriteAttributes(Stat statEntry, Chmod chmodEntry, SetValue setValue, Cardinal attributes) {
  const Cardinal stored = attributes & kStoredBits;
  const bool readOnly = (stored & FILE_ATTRIBUTE_READONLY) != 0;
  // Extended attributes need write permission: the write bits come back first, and go last.
  if (!readOnly && !WriteModeForReadOnly(statEntry, chmodEntry, false)) return false;
  // The stored bits come to 0x27 at most, so the text always fits. The length passed on leaves out
  // the terminating null.
  char value[16];
  const int length = std::snprintf(value, sizeof value, "0x%x", stored);
  if (setValue(value, static_cast<std::size_t>(length)) != 0) {
    // Without user extended attributes only read-only survives, in the write bits.
    if (errno != ENOTSUP) return FailWithErrno(errno);
  }
  return !readOnly || WriteModeForReadOnly(statEntry, chmodEntry, true);
}

}  // namespace

bool ReadFileInformation(const fs::path& path, TFileInformation& info) {
  // The entry itself first: of any entry but a link, that is all there is to stat.
  struct statx status{};
  if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_STATX_SYNC_AS_STAT, kStatxMask, &status) != 0) {
    return FailWithErrno(errno);
  }
  const bool link = S_ISLNK(status.stx_mode);
  if (link) {
    struct statx target{};
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, kStatxMask, &target) != 0) {
      // A link whose target is gone is still an entry: only the link itself is there.
      FillInformation(status, FILE_ATTRIBUTE_REPARSE_POINT, info);
      return true;
    }
    // From here on size, times and index are the target's, and getxattr follows the link too. Only
    // the reparse point bit still tells of the link.
    status = target;
  }
  const std::optional<Cardinal> stored =
      StoredAttributes([&](char* value, std::size_t size) { return ::getxattr(path.c_str(), kDosAttributeName, value, size); });
  FillInformation(status, AttributesOf(status, stored, link), info);
  return true;
}

bool ReadFileInformation(int fd, TFileInformation& info) {
  struct statx status{};
  // With AT_EMPTY_PATH the empty name means the descriptor itself.
  if (::statx(fd, "", AT_EMPTY_PATH | AT_STATX_SYNC_AS_STAT, kStatxMask, &status) != 0) return FailWithErrno(errno);
  const std::optional<Cardinal> stored =
      StoredAttributes([&](char* value, std::size_t size) { return ::fgetxattr(fd, kDosAttributeName, value, size); });
  FillInformation(status, AttributesOf(status, stored, false), info);
  return true;
}

Cardinal ReadDosAttributes(const fs::path& path) {
  TFileInformation info;
  return ReadFileInformation(path, info) ? info.Attributes : INVALID_FILE_ATTRIBUTES;
}

// stat, chmod and setxattr all follow links, so writing through a link changes its target.
bool WriteDosAttributes(const fs::path& path, Cardinal attributes) {
  return WriteAttributes([&](struct stat& status) { return ::stat(path.c_str(), &status); },
                         [&](mode_t mode) { return ::chmod(path.c_str(), mode); },
                         [&](const char* value, std::size_t size) {
                           return ::setxattr(path.c_str(), kDosAttributeName, value, size, 0);
                         },
                         attributes);
}

bool WriteDosAttributes(int fd, Cardinal attributes) {
  return WriteAttributes([&](struct stat& status) { return ::fstat(fd, &status); },
                         [&](mode_t mode) { return ::fchmod(fd, mode); },
                         [&](const char* value, std::size_t size) {
                           return ::fsetxattr(fd, kDosAttributeName, value, size, 0);
                         },
                         attributes);
}

bool IsReadOnly(const fs::path& path) {
  const Cardinal attributes = ReadDosAttributes(path);
  // INVALID_FILE_ATTRIBUTES has all bits set; without the first test an entry that cannot be read
  // would pass for read-only.
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool IsReadOnly(int fd) {
  TFileInformation info;
  return ReadFileInformation(fd, info) && (info.Attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

// A null pointer leaves that time as it is, through UTIME_OMIT. The system call expects the access
// time first and the write time second.
bool WriteFileTimes(const fs::path& path, const TFileTime* lastAccess, const TFileTime* lastWrite) {
  struct timespec times[2];
  times[0] = lastAccess ? TimespecFromFileTime(*lastAccess) : timespec{0, UTIME_OMIT};
  times[1] = lastWrite ? TimespecFromFileTime(*lastWrite) : timespec{0, UTIME_OMIT};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return FailWithErrno(errno);
  return true;
}

bool WriteFileTimes(int fd, const TFileTime* lastAccess, const TFileTime* lastWrite) {
  struct timespec times[2];
  times[0] = lastAccess ? TimespecFromFileTime(*lastAccess) : timespec{0, UTIME_OMIT};
  times[1] = lastWrite ? TimespecFromFileTime(*lastWrite) : timespec{0, UTIME_OMIT};
  if (::futimens(fd, times) != 0) return FailWithErrno(errno);
  return true;
}

Cardinal GetFileAttributes(const String& fileName) {
  const std::optional<fs::path> path = ExistingLinuxPath(fileName);
  if (!path) return INVALID_FILE_ATTRIBUTES;
  return ReadDosAttributes(*path);
}

bool SetFileAttributes(const String& fileName, Cardinal attributes) {
  const std::optional<fs::path> path = ExistingLinuxPath(fileName);
  if (!path) return false;
  // Comes after the path is resolved and before anything is written, so a refusal leaves the entry
  // untouched.
  if (!EnterFileOperation(TFileOperation::foAttributes)) return false;
  return WriteDosAttributes(*path, attributes);
}

// info is filled only on success; after a failure it holds what it held before.
bool GetFileInformation(const String& fileName, TFileInformation& info) {
  const std::optional<fs::path> path = ExistingLinuxPath(fileName);
  return path && ReadFileInformation(*path, info);
}
