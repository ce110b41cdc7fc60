#include "platform/win/WinFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/FileFaults.h"
#include "platform/win/PathMap.h"
#include "platform/win/ShareMode.h"
#include "platform/win/WinError.h"

namespace fs = std::filesystem;

namespace {

// The specific rights within the generic ones.
constexpr Cardinal FILE_READ_DATA = 0x0001;
constexpr Cardinal FILE_WRITE_DATA = 0x0002;
constexpr Cardinal FILE_APPEND_DATA = 0x0004;

bool WantsRead(Cardinal access) { return (access & (GENERIC_READ | GENERIC_ALL | FILE_READ_DATA)) != 0; }
bool WantsWrite(Cardinal access) {
  return (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) != 0;
}
bool WantsDelete(Cardinal access) { return (access & (DELETE | GENERIC_ALL)) != 0; }

Cardinal ShareRights(Cardinal access) {
  return (WantsRead(access) ? kShareRead : 0) | (WantsWrite(access) ? kShareWrite : 0) |
         (WantsDelete(access) ? kShareDelete : 0);
}

bool MayCreate(Cardinal disposition) {
  return disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
}

int OpenFlags(Cardinal access) {
  if (WantsWrite(access)) return WantsRead(access) ? O_RDWR : O_WRONLY;
  return O_RDONLY;
}

struct TExisting {
  bool Exists = false;
  bool IsFolder = false;
  Cardinal Attributes = 0;
};

TExisting Inspect(const TMappedPath& mapped) {
  TExisting existing;
  if (!mapped.Exists) return existing;
  TFileInformation info;
  if (!ReadFileInformation(mapped.Path, info)) return existing;
  existing.Exists = true;
  existing.IsFolder = (info.Attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  existing.Attributes = info.Attributes;
  return existing;
}

// Why Windows would refuse this open of an existing entry; 0 when it would not.
Cardinal RefusalForExisting(const TExisting& existing, Cardinal access, Cardinal disposition, Cardinal flags) {
  if (disposition == CREATE_NEW) return ERROR_FILE_EXISTS;
  if (existing.IsFolder) {
    const bool opens = disposition == OPEN_EXISTING || disposition == OPEN_ALWAYS;
    return (flags & FILE_FLAG_BACKUP_SEMANTICS) != 0 && opens ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
  }
  const bool replaces = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  const bool readOnly = (existing.Attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly && (WantsWrite(access) || WantsDelete(access) || replaces)) return ERROR_ACCESS_DENIED;
  // Replacing a hidden or system file must say so in the new attributes, as on Windows.
  const Cardinal guarded = existing.Attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  if (disposition == CREATE_ALWAYS && (flags & guarded) != guarded) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

constexpr Cardinal kNewFileBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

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

TWinFile::~TWinFile() { Close(); }

Integer TWinFile::Read(void* buffer, Integer count) {
  Cardinal done = 0;
  if (count < 0) return static_cast<Integer>(Refuse(ERROR_INVALID_PARAMETER));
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
  if (::ftruncate(FFd, size) != 0) return FailWithErrno(errno);
  return true;
}

bool TWinFile::SetEndOfFile() {
  const Int64 position = Seek(0, FILE_CURRENT);
  return position >= 0 && Truncate(position);
}

bool TWinFile::FlushFileBuffers() {
  if (FFd < 0) return FailWith(ERROR_INVALID_HANDLE);
  if (!EnterFileOperation(TFileOperation::foFlush)) return false;
  if (::fsync(FFd) != 0) return FailWithErrno(errno);
  return true;
}

bool TWinFile::GetInformation(TFileInformation& info) {
  if (FFd < 0) return FailWith(ERROR_INVALID_HANDLE);
  return ReadFileInformation(FFd, info);
}

bool TWinFile::GetFileTime(TFileTime* creation, TFileTime* lastAccess, TFileTime* lastWrite) {
  TFileInformation info;
  if (!GetInformation(info)) return false;
  if (creation) *creation = info.CreationTime;
  if (lastAccess) *lastAccess = info.LastAccessTime;
  if (lastWrite) *lastWrite = info.LastWriteTime;
  return true;
}

bool TWinFile::SetFileTime(const TFileTime*, const TFileTime* lastAccess, const TFileTime* lastWrite) {
  if (FFd < 0) return FailWith(ERROR_INVALID_HANDLE);
  if (!EnterFileOperation(TFileOperation::foAttributes)) return false;
  return WriteFileTimes(FFd, lastAccess, lastWrite);
}

bool TWinFile::Close() {
  if (FFd < 0) return true;
  if (FDeleteOnClose) ::unlink(FPath.c_str());
  FLock.reset();
  const int result = ::close(FFd);
  FFd = -1;
  if (result != 0) return FailWithErrno(errno);
  return true;
}

std::unique_ptr<TWinFile> CreateFile(const String& fileName, Cardinal desiredAccess, Cardinal shareMode,
                                     Cardinal creationDisposition, Cardinal flagsAndAttributes) {
  if (creationDisposition < CREATE_NEW || creationDisposition > TRUNCATE_EXISTING ||
      (creationDisposition == TRUNCATE_EXISTING && !WantsWrite(desiredAccess))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const TMappedPath mapped = MapWindowsPath(fileName);
  if (mapped.Error != ERROR_SUCCESS) {
    SetLastError(mapped.Error);
    return nullptr;
  }
  const TExisting existing = Inspect(mapped);
  const bool create = !existing.Exists;
  if (create && !MayCreate(creationDisposition)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  if (!EnterFileOperation(create ? TFileOperation::foCreate : TFileOperation::foOpen)) return nullptr;
  if (!create) {
    if (const Cardinal refusal = RefusalForExisting(existing, desiredAccess, creationDisposition, flagsAndAttributes)) {
      SetLastError(refusal);
      return nullptr;
    }
  }

  int flags = (existing.IsFolder ? O_RDONLY | O_DIRECTORY : OpenFlags(desiredAccess)) | O_CLOEXEC | O_NOCTTY;
  if (create) flags |= creationDisposition == CREATE_NEW ? O_CREAT | O_EXCL : O_CREAT;
  const int fd = ::open(mapped.Path.c_str(), flags, 0666);
  if (fd < 0) {
    SetLastError(create && errno == EEXIST ? ERROR_FILE_EXISTS : ErrorFromErrno(errno));
    return nullptr;
  }
  std::unique_ptr<TShareLock> lock = TShareLock::Acquire(fd, ShareRights(desiredAccess), shareMode);
  if (!lock) {
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<TWinFile> file(new TWinFile(fd, mapped.Path, desiredAccess, shareMode, std::move(lock),
                                              (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0));
  // Only after the share check may an existing file lose its contents.
  const bool replaces = !create && (creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING);
  if (replaces && ::ftruncate(fd, 0) != 0) {
    SetLastError(ErrorFromErrno(errno));
    return nullptr;
  }
  const bool newAttributes = create || creationDisposition == CREATE_ALWAYS;
  if (newAttributes && ((flagsAndAttributes & kNewFileBits) != 0 || !create)) {
    WriteDosAttributes(mapped.Path, (flagsAndAttributes & kNewFileBits) | FILE_ATTRIBUTE_ARCHIVE);
  }
  const bool reportsExisting = !create && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS);
  SetLastError(reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return file;
}
