/*
 * Gives Win32 file semantics to POSIX descriptors. CreateFile and CreateLockFile map a Windows
 * name to a Linux path, CreateLinuxFile takes a path as it is, and all three end in
 * TWinFile::Open. Open inspects the name, applies the refusals Windows would make, opens a
 * descriptor, checks what it really got and takes the share lock before it changes an existing
 * file's contents or attributes. The resulting object owns descriptor and lock until Close, and
 * reads, writes and truncations are checked against the access given at opening. Failures
 * generally leave their reason in the last error.
 */
#include "platform/win/WinFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <utility>

#include "platform/win/FileFaults.h"
#include "platform/win/LockFile.h"
#include "platform/win/NewEntryMode.h"
#include "platform/win/PathMap.h"
#include "platform/win/ShareMode.h"
#include "platform/win/WinError.h"

namespace fs = std::filesystem;

namespace {

// The specific rights within the generic ones.
constexpr Cardinal FILE_READ_DATA = 0x0001;
constexpr Cardinal FILE_WRITE_DATA = 0x0002;
constexpr Cardinal FILE_APPEND_DATA = 0x0004;

// One matching bit is enough, whether the caller gave generic rights or specific ones; the three
// tests here also decide the open flags, the share rights and the later checks.
bool WantsRead(Cardinal access) { return (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) != 0; }
bool WantsWrite(Cardinal access) {
  return (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0;
}
bool WantsDelete(Cardinal access) { return (access & (DELETE | GENERIC_ALL)) != 0; }

// Turns the requested access into the rights this open uses, in the share flags' terms:
// GENERIC_READ | GENERIC_WRITE becomes kShareRead | kShareWrite. Open hands these to the share
// lock beside the mode it grants to others.
Cardinal ShareRights(Cardinal access) {
  return (WantsRead(access) ? kShareRead : 0) | (WantsWrite(access) ? kShareWrite : 0) |
         (WantsDelete(access) ? kShareDelete : 0);
}

// OPEN_EXISTING and TRUNCATE_EXISTING are left out, so for them a missing name ends in
// ERROR_FILE_NOT_FOUND.
bool MayCreate(Cardinal disposition) {
  return disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
}

// Access without read or write, such as DELETE alone, still needs a descriptor and gets a
// read-only one; ReadFile then refuses by the access, not by the descriptor.
int OpenFlags(Cardinal access) {
  if (WantsWrite(access)) return WantsRead(access) ? O_RDWR : O_WRONLY;
  return O_RDONLY;
}

struct TExisting {
  bool Exists = false;
  bool IsFolder = false;
  bool IsOther = false;  // a FIFO, device or socket, or for a write a link
  Cardinal Attributes = 0;
};

// What lies at the name now. A write never goes through a link (nor an open that asks so), so
// for it the link itself is what lies there; a link that leads nowhere is no file for anyone.
TExisting Inspect(const fs::path& path, bool noLink) {
  TExisting existing;
  struct stat status{};
  // Whatever makes lstat fail, the name counts as missing; Open then tries to create it or reports
  // ERROR_FILE_NOT_FOUND.
  if (::lstat(path.c_str(), &status) != 0) return existing;
  existing.Exists = true;
  // When the link may be followed, stat overwrites status, so the checks below describe the target
  // and not the link.
  if (S_ISLNK(status.st_mode) && (noLink || ::stat(path.c_str(), &status) != 0)) {
    existing.IsOther = true;
    return existing;
  }
  existing.IsFolder = S_ISDIR(status.st_mode);
  existing.IsOther = !existing.IsFolder && !S_ISREG(status.st_mode);
  TFileInformation info;
  if (ReadFileInformation(path, info)) existing.Attributes = info.Attributes;
  return existing;
}

// Why Windows would refuse this open of an existing entry; 0 when it would not.
Cardinal RefusalForExisting(const TExisting& existing, Cardinal access, Cardinal disposition, Cardinal flags) {
  // Comes first, so CREATE_NEW reports ERROR_FILE_EXISTS for a folder or a link too.
  if (disposition == CREATE_NEW) return ERROR_FILE_EXISTS;
  // No file of a program's: a pipe or a device behind a file's name, or a link to be written
  // through, which others may have planted there.
  if (existing.IsOther) return ERROR_ACCESS_DENIED;
  // A folder opens only with FILE_FLAG_BACKUP_SEMANTICS and a disposition that neither creates nor
  // empties, as on Windows.
  if (existing.IsFolder) {
    const bool opens = disposition == OPEN_EXISTING || disposition == OPEN_ALWAYS;
    return (flags & FILE_FLAG_BACKUP_SEMANTICS) != 0 && opens ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  }
  const bool replaces = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  const bool readOnly = (existing.Attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly && (WantsWrite(access) || WantsDelete(access) || replaces)) return ERROR_ACCESS_DENIED;
  // Replacing a hidden or system file must say so in the new attributes, as on Windows.
  const Cardinal guarded = existing.Attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  // With an existing file both hidden and system, new attributes naming just hidden are refused,
  // since both bits must be present. A file with neither bit passes.
  if (disposition == CREATE_ALWAYS && (flags & guarded) != guarded) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

// The part of flagsAndAttributes stored on a file; the mask keeps the FILE_FLAG_ bits out, and
// Open adds the archive bit itself.
constexpr Cardinal kNewFileBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// Whether what the descriptor opened may serve: a folder only where one was asked for, else a
// regular file; a lock file only when it is the user's own with no other name.
Cardinal RefusalForOpened(int fd, bool folder, bool lockFile) {
  // Inspect looked at the name, which may have led elsewhere by the time of the open; fstat on the
  // descriptor judges what was really opened.
  struct stat status{};
  if (::fstat(fd, &status) != 0) return ErrorFromErrno(errno);
  if (S_ISDIR(status.st_mode) != folder) return ERROR_ACCESS_DENIED;
  if (!folder && !S_ISREG(status.st_mode)) return ERROR_ACCESS_DENIED;
  if (lockFile && !IsOwnLockFile(fd)) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

// A new file's permissions, set on it whatever the umask.
bool SetNewFileMode(int fd, const fs::path& path, bool lockFile) {
  // The file was created with mode 0600 and gets its final mode here, so others cannot open it in
  // between. For an ordinary file that mode depends on whether the parent is a group folder.
  const mode_t mode = lockFile ? kLockFileMode : NewFileMode(IsGroupFolder(path.parent_path()));
  return ::fchmod(fd, mode) == 0;
}

// The -1 of the stream-style calls, with the last error set.
Int64 Refuse(Cardinal code) {
  SetLastError(code);
  return -1;
}

}  // namespace

TWinFile::TWinFile(int fd, fs::path path, Cardinal access, Cardinal share, std::unique_ptr<TShareLock> lock,
                   bool deleteOnClose)
    : FFd(fd), FPath(std::move(path)), FAccess(access), FShare(share), FLock(std::move(lock)),
      FDeleteOnClose(deleteOnClose) {}

// The result of Close is lost here; a caller that must know whether closing succeeded calls Close
// itself.
TWinFile::~TWinFile() { Close(); }

Integer TWinFile::Read(void* buffer, Integer count) {
  Cardinal done = 0;
  // Checked before the cast, which would turn -1 into a request for 4294967295 bytes.
  if (count < 0) return static_cast<Integer>(Refuse(ERROR_INVALID_PARAMETER));
  // A failure after some bytes were read gives -1 and hides how many; ReadFile reports that in
  // done.
  return ReadFile(buffer, static_cast<Cardinal>(count), done) ? static_cast<Integer>(done) : -1;
}

Integer TWinFile::Write(const void* buffer, Integer count) {
  Cardinal done = 0;
  if (count < 0) return static_cast<Integer>(Refuse(ERROR_INVALID_PARAMETER));
  return WriteFile(buffer, static_cast<Cardinal>(count), done) ? static_cast<Integer>(done) : -1;
}

bool TWinFile::ReadFile(void* buffer, Cardinal count, Cardinal& done) {
  done = 0;
  if (FFd < 0) return FailWith(ERROR_INVALID_HANDLE);
  if (!WantsRead(FAccess)) return FailWith(ERROR_ACCESS_DENIED);
  if (!EnterFileOperation(TFileOperation::foRead)) return false;
  auto* bytes = static_cast<char*>(buffer);
  // A single read may return less than asked, so it is repeated until count is reached or the file
  // ends. With 40 bytes left, a request for 100 succeeds with done at 40. A signal that interrupts
  // the call just repeats it.
  while (done < count) {
    const ssize_t got = ::read(FFd, bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return FailWithErrno(errno);
    if (got == 0) break;
    done += static_cast<Cardinal>(got);
  }
  return true;
}

bool TWinFile::WriteFile(const void* buffer, Cardinal count, Cardinal& done) {
  done = 0;
  if (FFd < 0) return FailWith(ERROR_INVALID_HANDLE);
  if (!WantsWrite(FAccess)) return FailWith(ERROR_ACCESS_DENIED);
  if (!EnterFileOperation(TFileOperation::foWrite)) return false;
  const auto* bytes = static_cast<const char*>(buffer);
  // Short writes continue where they stopped. On an error, done holds the bytes that were written
  // before it.
  while (done < count) {
    const ssize_t put = ::write(FFd, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return FailWithErrno(errno);
    done += static_cast<Cardinal>(put);
  }
  return true;
}

Int64 TWinFile::Seek(Int64 offset, Word origin) {
  if (FFd < 0) return Refuse(ERROR_INVALID_HANDLE);
  Int64 base = 0;
  switch (origin) {
    case FILE_BEGIN:
      break;
    case FILE_CURRENT:
      base = ::lseek(FFd, 0, SEEK_CUR);
      break;
    case FILE_END:
      base = Size();
      break;
    default:
      return Refuse(ERROR_INVALID_PARAMETER);
  }
  if (base < 0) return -1;
  // In a 100-byte file, -30 from FILE_END leads to 70; -130 would lead to -30 and is refused
  // before the position moves. A target beyond the end is allowed, and the file grows only when
  // something is written there.
  const Int64 target = base + offset;
  if (target < 0) return Refuse(ERROR_NEGATIVE_SEEK);
  const off_t position = ::lseek(FFd, target, SEEK_SET);
  if (position < 0) return Refuse(ErrorFromErrno(errno));
  return position;
}

Int64 TWinFile::Size() {
  if (FFd < 0) return Refuse(ERROR_INVALID_HANDLE);
  struct stat status{};
  if (::fstat(FFd, &status) != 0) return Refuse(ErrorFromErrno(errno));
  return status.st_size;
}

bool TWinFile::Truncate(Int64 size) {
  if (FFd < 0) return FailWith(ERROR_INVALID_HANDLE);
  if (!WantsWrite(FAccess)) return FailWith(ERROR_ACCESS_DENIED);
  if (size < 0) return FailWith(ERROR_NEGATIVE_SEEK);
  if (!EnterFileOperation(TFileOperation::foTruncate)) return false;
  // The file position stays where it was; a larger size extends the file with zero bytes.
  if (::ftruncate(FFd, size) != 0) return FailWithErrno(errno);
  return true;
}

bool TWinFile::SetEndOfFile() {
  // A seek of 0 from the current position just reads the position, which then becomes the file's
  // size.
  const Int64 position = Seek(0, FILE_CURRENT);
  return position >= 0 && Truncate(position);
}

bool TWinFile::FlushFileBuffers() {
  if (FFd < 0) return FailWith(ERROR_INVALID_HANDLE);
  if (!EnterFileOperation(TFileOperation::foFlush)) return false;
  if (::fsync(FFd) != 0) return FailWithErrno(errno);
  return true;
}

bool TWinFile::BeginFlush() {
  // An earlier flush is finished first, so that its error is reported and not lost under the new
  // one.
  if (!EndFlush()) return false;
  if (FFd < 0) return FailWith(ERROR_INVALID_HANDLE);
  if (!EnterFileOperation(TFileOperation::foFlush)) return false;
  // The kernel starts writing the file's pages and returns; EndFlush's sync then waits only
  // for what is left.
  if (::sync_file_range(FFd, 0, 0, SYNC_FILE_RANGE_WRITE) != 0) return FailWithErrno(errno);
  FFlushBegun = true;
  return true;
}

// Does nothing unless BeginFlush succeeded before. The full fsync is still needed, because
// sync_file_range writes no metadata and promises no durability. Call it before Close: Close does
// not finish a begun flush, and afterwards fsync gets descriptor -1 and fails with
// ERROR_INVALID_HANDLE.
bool TWinFile::EndFlush() {
  if (!FFlushBegun) return true;
  // Cleared before the sync, so one begun flush reports its error once.
  FFlushBegun = false;
  return ::fsync(FFd) == 0 || FailWithErrno(errno);
}

bool TWinFile::GetInformation(TFileInformation& info) {
  if (FFd < 0) return FailWith(ERROR_INVALID_HANDLE);
  return ReadFileInformation(FFd, info);
}

bool TWinFile::GetFileTime(TFileTime* creation, TFileTime* lastAccess, TFileTime* lastWrite) {
  TFileInformation info;
  if (!GetInformation(info)) return false;
  // Null pointers mark times the caller does not want.
  if (creation) *creation = info.CreationTime;
  if (lastAccess) *lastAccess = info.LastAccessTime;
  if (lastWrite) *lastWrite = info.LastWriteTime;
  return true;
}

// The creation time is accepted for the sake of the call's form and not used.
bool TWinFile::SetFileTime(const TFileTime*, const TFileTime* lastAccess, const TFileTime* lastWrite) {
  if (FFd < 0) return FailWith(ERROR_INVALID_HANDLE);
  if (!EnterFileOperation(TFileOperation::foAttributes)) return false;
  return WriteFileTimes(FFd, lastAccess, lastWrite);
}

bool TWinFile::SetAttributes(Cardinal attributes) {
  if (FFd < 0) return FailWith(ERROR_INVALID_HANDLE);
  if (!EnterFileOperation(TFileOperation::foAttributes)) return false;
  return WriteDosAttributes(FFd, attributes);
}

// Whether the name still leads to the open file, and not to what replaced it meanwhile.
bool TWinFile::NameLeadsHere() const {
  // Device and inode together identify a file. lstat does not follow a link, so a link put at the
  // name does not match, even one that leads to this file.
  struct stat opened{};
  struct stat named{};
  return ::fstat(FFd, &opened) == 0 && ::lstat(FPath.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

bool TWinFile::Close() {
  if (FFd < 0) return true;
  // Done while the descriptor is still open: the open file keeps its inode number from being
  // reused, so the comparison holds.
  if (FDeleteOnClose && NameLeadsHere()) ::unlink(FPath.c_str());
  FLock.reset();
  const int result = ::close(FFd);
  // Set even when close reports an error, so a second Close, or the destructor's, does nothing
  // instead of closing a number that may by then belong to another file.
  FFd = -1;
  if (result != 0) return FailWithErrno(errno);
  return true;
}

namespace {

int OpenDescriptor(const fs::path& path, const TExisting& existing, Cardinal access, bool noLink) {
  // Never through a link when writing (or asked so), and never waiting on a pipe's other end.
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  // Linux does not open a directory for writing, so a folder gets a read-only descriptor whatever
  // access was asked; O_DIRECTORY makes the open fail if something else took its place.
  if (existing.IsFolder) {
    flags |= O_RDONLY | O_DIRECTORY;
  } else {
    flags |= OpenFlags(access) | (noLink ? O_NOFOLLOW : 0);
  }
  // A new name is made afresh; a file made there meanwhile by someone else is not taken.
  if (!existing.Exists) flags |= O_CREAT | O_EXCL;
  // The mode matters only when O_CREAT is set; SetNewFileMode replaces it afterwards.
  return ::open(path.c_str(), flags, 0600);
}

}  // namespace

std::unique_ptr<TWinFile> TWinFile::Open(const fs::path& path, Cardinal desiredAccess, Cardinal shareMode,
                                         Cardinal creationDisposition, Cardinal flagsAndAttributes, bool lockFile) {
  // The dispositions run from CREATE_NEW (1) to TRUNCATE_EXISTING (5), so two comparisons cover
  // the range. Truncating needs write access, as on Windows.
  if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING ||
      (creationDisposition == TRUNCATE_EXISTING && !WantsWrite(desiredAccess))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool noLink = WantsWrite(desiredAccess) || WantsDelete(desiredAccess) || lockFile ||
                      (flagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT) != 0;
  TExisting existing;
  int fd = -1;
  // A name that appears or goes between the look and the open is looked at again.
  for (int attempt = 0; fd < 0; ++attempt) {
    existing = Inspect(path, noLink);
    const bool create = !existing.Exists;
    if (create && !MayCreate(creationDisposition)) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    // Asked on the first pass only, so looking again after a race does not count as another
    // operation.
    if (attempt == 0 && !EnterFileOperation(create ? TFileOperation::foCreate : TFileOperation::foOpen)) {
      return nullptr;
    }
    if (!create) {
      if (const Cardinal refusal =
              RefusalForExisting(existing, desiredAccess, creationDisposition, flagsAndAttributes)) {
        SetLastError(refusal);
        return nullptr;
      }
    }
    fd = OpenDescriptor(path, existing, desiredAccess, noLink);
    if (fd >= 0) break;
    // Either someone made the name after it was seen missing, or it went after it was seen there.
    const bool raced = (create && errno == EEXIST) || (!create && errno == ENOENT);
    // Up to three repeats, four tries in all. For CREATE_NEW a lost race is already the answer,
    // ERROR_FILE_EXISTS, and is not retried.
    if (raced && attempt < 3 && !(create && creationDisposition == CREATE_NEW)) continue;
    if (create && errno == EEXIST) {
      SetLastError(ERROR_FILE_EXISTS);
    } else {
      // ELOOP comes from O_NOFOLLOW meeting a link, ENXIO from a pipe without a reader or a
      // socket. Both give the same refusal as Inspect's IsOther; the errno table would give other
      // codes.
      SetLastError(errno == ELOOP || errno == ENXIO ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno));
    }
    return nullptr;
  }
  const bool create = !existing.Exists;
  // Until a TWinFile takes the descriptor over, each failure has to close it by hand. The error is
  // worked out before this runs, so close cannot change the errno it comes from.
  const auto refuse = [&](Cardinal error) -> std::unique_ptr<TWinFile> {
    ::close(fd);
    SetLastError(error);
    return nullptr;
  };
  if (const Cardinal refusal = RefusalForOpened(fd, existing.IsFolder, lockFile)) return refuse(refusal);
  if (create && !SetNewFileMode(fd, path, lockFile)) return refuse(ErrorFromErrno(errno));
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Taken before the file is emptied or given attributes, so an open that conflicts with another
  // leaves an existing file as it was. On failure the last error is what Acquire left.
  std::unique_ptr<TShareLock> lock = TShareLock::Acquire(fd, ShareRights(desiredAccess), shareMode);
  if (!lock) {
    ::close(fd);
    return nullptr;
  }
  // From here the object owns the descriptor and the lock, so an early return releases both
  // through the destructor.
  std::unique_ptr<TWinFile> file(new TWinFile(fd, path, desiredAccess, shareMode, std::move(lock),
                                              (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0));
  // Only after the share check may an existing file lose its contents.
  const bool replaces = !create && (creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING);
  // O_TRUNC at the open would have emptied the file before the share check.
  if (replaces && ::ftruncate(fd, 0) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return nullptr;
  }
  const bool newAttributes = create || creationDisposition == CREATE_ALWAYS;
  // A new file gets attributes written only if some were asked for. A replaced one is written in
  // each case, so that its old bits do not survive: CREATE_ALWAYS with just the hidden bit leaves
  // hidden and archive.
  if (newAttributes && ((flagsAndAttributes & kNewFileBits) != 0 || !create)) {
    WriteDosAttributes(fd, (flagsAndAttributes & kNewFileBits) | FILE_ATTRIBUTE_ARCHIVE);
  }
  // The open succeeded, yet the last error tells the caller that the file was there before, as
  // CreateFile does on Windows; other successful opens set ERROR_SUCCESS.
  const bool reportsExisting = !create && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS);
  SetLastError(reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return file;
}

namespace {

// Shared by both calls that take Windows names: a name that cannot be mapped fails here with the
// mapping's error, and open is not called.
std::unique_ptr<TWinFile> OpenMapped(const String& fileName, const std::function<std::unique_ptr<TWinFile>(const fs::path&)>& open) {
  const TMappedPath mapped = MapWindowsPath(fileName);
  if (mapped.Error != ERROR_SUCCESS) {
    SetLastError(mapped.Error);
    return nullptr;
  }
  return open(mapped.Path);
}

}  // namespace

std::unique_ptr<TWinFile> CreateFile(const String& fileName, Cardinal desiredAccess, Cardinal shareMode,
                                     Cardinal creationDisposition, Cardinal flagsAndAttributes) {
  return OpenMapped(fileName, [&](const fs::path& path) {
    return TWinFile::Open(path, desiredAccess, shareMode, creationDisposition, flagsAndAttributes, false);
  });
}

std::unique_ptr<TWinFile> CreateLockFile(const String& fileName, Cardinal desiredAccess, Cardinal shareMode,
                                         Cardinal flagsAndAttributes) {
  return OpenMapped(fileName, [&](const fs::path& path) {
    // OPEN_ALWAYS makes the file if it is missing. The final true refuses links, demands that
    // IsOwnLockFile accepts the file and gives a new one kLockFileMode.
    return TWinFile::Open(path, desiredAccess, shareMode, OPEN_ALWAYS, flagsAndAttributes, true);
  });
}

// For callers that already hold a Linux path: no mapping takes place, while the refusals and share
// checks are the same as for CreateFile.
std::unique_ptr<TWinFile> CreateLinuxFile(const fs::path& path, Cardinal desiredAccess, Cardinal shareMode,
                                          Cardinal creationDisposition, Cardinal flagsAndAttributes) {
  return TWinFile::Open(path, desiredAccess, shareMode, creationDisposition, flagsAndAttributes, false);
}
