#include "platform/win/FileOperations.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/ScopeExit.h"
#include "platform/win/Descriptor.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/FileFaults.h"
#include "platform/win/FileUtils.h"
#include "platform/win/NewEntryMode.h"
#include "platform/win/PathMap.h"
#include "platform/win/Process.h"
#include "platform/win/ShareMode.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinPath.h"

namespace fs = std::filesystem;

namespace {

constexpr Cardinal kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

enum class TEntryKind { Missing, File, Folder, LinkToFolder, OtherLink };

TEntryKind KindOf(const fs::path& path) {
  struct stat status{};
  if (::lstat(path.c_str(), &status) != 0) return TEntryKind::Missing;
  if (S_ISDIR(status.st_mode)) return TEntryKind::Folder;
  if (!S_ISLNK(status.st_mode)) return TEntryKind::File;
  struct stat target{};
  return ::stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode) ? TEntryKind::LinkToFolder
                                                                        : TEntryKind::OtherLink;
}

bool SameEntry(const fs::path& a, const fs::path& b) {
  struct stat first{};
  struct stat second{};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

// Holds the right to delete an entry for as long as it lives; fails while an open of the
// entry does not share deleting.
std::unique_ptr<TShareLock> ClaimDelete(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    SetLastError(ErrorFromErrno(errno));
    return nullptr;
  }
  std::unique_ptr<TShareLock> lock = TShareLock::Acquire(fd, kShareDelete, kShareAll);
  ::close(fd);
  return lock;
}

// The kind of the entry name in the folder folderFd, the entry itself, never what a link leads to.
TEntryKind KindAt(int folderFd, const char* name) {
  struct stat status{};
  if (::fstatat(folderFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) return TEntryKind::Missing;
  if (S_ISDIR(status.st_mode)) return TEntryKind::Folder;
  if (!S_ISLNK(status.st_mode)) return TEntryKind::File;
  struct stat target{};
  return ::fstatat(folderFd, name, &target, 0) == 0 && S_ISDIR(target.st_mode) ? TEntryKind::LinkToFolder
                                                                              : TEntryKind::OtherLink;
}

// Clears the read-only bit of an open entry that has it.
bool ClearReadOnly(int fd) {
  TFileInformation info;
  if (!ReadFileInformation(fd, info)) return false;
  if ((info.Attributes & FILE_ATTRIBUTE_READONLY) == 0) return true;
  return WriteDosAttributes(fd, info.Attributes & ~FILE_ATTRIBUTE_READONLY);
}

// Deletes the file (or link) name of folderFd as DeleteFile does; clearReadOnly first drops
// the bit.
bool DeleteFileAt(int folderFd, const char* name, bool clearReadOnly) {
  const TEntryKind kind = KindAt(folderFd, name);
  if (kind == TEntryKind::Folder || kind == TEntryKind::LinkToFolder) return FailWith(ERROR_ACCESS_DENIED);
  const int mode = kind == TEntryKind::File ? O_RDONLY | O_NONBLOCK | O_NOCTTY : O_PATH;
  TDescriptor entry(::openat(folderFd, name, mode | O_NOFOLLOW | O_CLOEXEC));
  if (entry.Get() < 0) return FailWithErrno(errno);
  if (kind == TEntryKind::File && IsReadOnly(entry.Get())) {
    if (!clearReadOnly) return FailWith(ERROR_ACCESS_DENIED);
    if (!ClearReadOnly(entry.Get())) return false;
  }
  const std::unique_ptr<TShareLock> claim = TShareLock::Acquire(entry.Get(), kShareDelete, kShareAll);
  if (!claim) return false;
  if (!EnterFileOperation(TFileOperation::foDelete)) return false;
  if (::unlinkat(folderFd, name, 0) != 0) return FailWithErrno(errno);
  return true;
}

// A link to a folder goes as a link; what it points to stays.
bool RemoveLinkAt(int folderFd, const char* name) {
  if (!EnterFileOperation(TFileOperation::foRmDir)) return false;
  if (::unlinkat(folderFd, name, 0) != 0) return FailWithErrno(errno);
  return true;
}

bool RemoveFolderAt(int folderFd, const char* name) {
  if (!EnterFileOperation(TFileOperation::foRmDir)) return false;
  if (::unlinkat(folderFd, name, AT_REMOVEDIR) != 0) return FailWithErrno(errno);
  return true;
}

bool DeleteTreeAt(int folderFd, const char* name);

bool DeleteEntryAt(int folderFd, const char* name) {
  switch (KindAt(folderFd, name)) {
    case TEntryKind::Folder:
      return DeleteTreeAt(folderFd, name);
    case TEntryKind::LinkToFolder:
      return RemoveLinkAt(folderFd, name);
    default:
      return DeleteFileAt(folderFd, name, true);
  }
}

// The names in the open folder, but "." and "..".
bool ListFolder(int folderFd, std::vector<std::string>& names) {
  const int listed = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return FailWithErrno(errno);
  DIR* folder = ::fdopendir(listed);
  if (folder == nullptr) {
    ::close(listed);
    return FailWithErrno(errno);
  }
  while (const dirent* entry = ::readdir(folder)) {
    const std::string entryName = entry->d_name;
    if (entryName != "." && entryName != "..") names.push_back(entryName);
  }
  ::closedir(folder);
  return true;
}

// Removes the folder name of folderFd with all it holds. Each folder is entered by descriptor
// and never through a link, so that a folder swapped for a link meanwhile leads nowhere else.
bool DeleteTreeAt(int folderFd, const char* name) {
  TDescriptor folder(::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.Get() < 0) return FailWithErrno(errno);
  std::vector<std::string> names;
  if (!ListFolder(folder.Get(), names)) return false;
  for (const std::string& entry : names) {
    if (!DeleteEntryAt(folder.Get(), entry.c_str())) return false;
  }
  if (!ClearReadOnly(folder.Get())) return false;
  return RemoveFolderAt(folderFd, name);
}

// The folder that holds path, opened, and the name of path in it.
TDescriptor OpenParent(const fs::path& path) {
  return TDescriptor(::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// The entry at path or, when it is missing, its nearest folder that exists, opened for a flush.
TDescriptor OpenNearestExisting(fs::path path) {
  while (path.has_relative_path() && ::access(path.c_str(), F_OK) != 0) path = path.parent_path();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) FailWithErrno(errno);
  return TDescriptor(fd);
}

// The same for a Windows path, whose missing folders may not map at all.
TDescriptor OpenNearestExisting(const String& path) {
  for (String at = path;;) {
    const TMappedPath mapped = MapWindowsPath(at);
    if (mapped.Error == ERROR_SUCCESS && mapped.Exists) return OpenNearestExisting(mapped.Path);
    const String parent = ExtractFileDir(at);
    if (parent.empty() || parent == at) {
      FailWith(mapped.Error == ERROR_SUCCESS ? ERROR_PATH_NOT_FOUND : mapped.Error);
      return TDescriptor();
    }
    at = parent;
  }
}

// Announces a flush and syncs the open entry, or with wholeVolume its whole file system.
bool FlushOpen(const TDescriptor& fd, bool wholeVolume) {
  if (fd.Get() < 0) return false;
  if (!EnterFileOperation(TFileOperation::foFlush)) return false;
  return (wholeVolume ? ::syncfs(fd.Get()) : ::fsync(fd.Get())) == 0 || FailWithErrno(errno);
}

// The target of a rename: a case-only rename of the same entry takes the new spelling.
fs::path RenameTarget(const TMappedPath& source, const TMappedPath& target) {
  if (!target.Exists || !SameEntry(source.Path, target.Path)) return target.Path;
  TPathParts parts;
  SplitFullPath(target.FullPath, parts);
  return target.Path.parent_path() / StringToUtf8(parts.Components.back());
}

bool CopyContents(TWinFile& source, TWinFile& target) {
  std::vector<char> buffer(1 << 16);
  for (;;) {
    Cardinal got = 0;
    if (!source.ReadFile(buffer.data(), static_cast<Cardinal>(buffer.size()), got)) return false;
    if (got == 0) return true;
    Cardinal put = 0;
    if (!target.WriteFile(buffer.data(), got, put)) return false;
  }
}

// The times exactly as the source has them, beyond what a file time can hold.
bool CopyTimes(TWinFile& source, TWinFile& target) {
  if (!EnterFileOperation(TFileOperation::foAttributes)) return false;
  struct stat status{};
  if (::fstat(source.Descriptor(), &status) != 0) return FailWithErrno(errno);
  const struct timespec times[2] = {status.st_atim, status.st_mtim};
  if (::futimens(target.Descriptor(), times) != 0) return FailWithErrno(errno);
  return true;
}

// The copy is on the disk before its source goes.
bool MoveByCopy(const String& existingFileName, const String& newFileName, bool replace) {
  return CopyFileDurably(existingFileName, newFileName, !replace) && DeleteFile(existingFileName);
}

Cardinal ErrnoError() { return ErrorFromErrno(errno); }

// Announces a step; ERROR_SUCCESS to go on, else the error it fails with.
Cardinal Announce(TFileOperation operation) {
  return EnterFileOperation(operation) ? ERROR_SUCCESS : GetLastError();
}

// The process id in a temporary's name "~name.pid-n.tmp" beside file; 0 for any other name.
pid_t TemporaryOwner(const std::string& entry, const std::string& stem) {
  if (!entry.starts_with(stem) || !entry.ends_with(".tmp")) return 0;
  const std::string rest = entry.substr(stem.size(), entry.size() - stem.size() - 4);
  const std::size_t dash = rest.find('-');
  const auto digits = [](const std::string& text) {
    return !text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string::npos;
  };
  if (dash == std::string::npos || !digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) return 0;
  return static_cast<pid_t>(std::stol(rest.substr(0, dash)));
}

// The temporaries beside file of replaces whose process no longer runs (it was killed between
// making the temporary and renaming it); a process that still runs may yet rename its own.
void RemoveDeadTemporaries(const fs::path& file) {
  const std::string stem = "~" + file.filename().string() + ".";
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path(), error)) {
    const pid_t owner = TemporaryOwner(entry.path().filename().string(), stem);
    if (owner <= 0 || owner == ::getpid()) continue;
    if (!ProcessEntry(static_cast<Cardinal>(owner))) ::unlink(entry.path().c_str());
  }
}

// A new file of a name no other file has, "~name.pid-n.tmp" beside file; -1 with error set.
int CreateTemporaryBeside(const fs::path& file, fs::path& temp, Cardinal& error) {
  static unsigned counter = 0;
  if ((error = Announce(TFileOperation::foCreate)) != ERROR_SUCCESS) return -1;
  const std::string stem = "~" + file.filename().string() + "." + std::to_string(::getpid()) + "-";
  for (int tries = 0; tries < 100; ++tries) {
    temp = file.parent_path() / (stem + std::to_string(counter++) + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  error = ErrnoError();
  return -1;
}

Cardinal WriteAll(int fd, std::string_view contents) {
  std::size_t done = 0;
  do {
    if (const Cardinal error = Announce(TFileOperation::foWrite)) return error;
    const ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErrnoError();
    done += static_cast<std::size_t>(n);
  } while (done < contents.size());
  return ERROR_SUCCESS;
}

// The temporary's permissions and hidden and system bits are those of the file it replaces; a
// new file's are those of a new file (NewEntryMode.h).
Cardinal CarryOver(int fd, const fs::path& file) {
  struct stat old{};
  const bool exists = ::stat(file.c_str(), &old) == 0;
  const mode_t mode = exists ? old.st_mode & 07777 : NewFileMode(IsGroupFolder(file.parent_path()));
  if (::fchmod(fd, mode) != 0) return ErrnoError();
  const Cardinal kept = exists ? ReadDosAttributes(file) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) : 0;
  if (kept == 0) return ERROR_SUCCESS;
  if (const Cardinal error = Announce(TFileOperation::foAttributes)) return error;
  return WriteDosAttributes(fd, kept | FILE_ATTRIBUTE_ARCHIVE) ? ERROR_SUCCESS : GetLastError();
}

Cardinal Flush(int fd) {
  if (const Cardinal error = Announce(TFileOperation::foFlush)) return error;
  return ::fsync(fd) == 0 ? ERROR_SUCCESS : ErrnoError();
}

// Once the rename is done the new contents are in place: a failing sync of the folder only
// leaves their survival of a power cut unsure, and is no failure of the replace.
void SyncFolder(const fs::path& folder) {
  if (Announce(TFileOperation::foFlush) != ERROR_SUCCESS) return;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Windows refuses to replace a folder, a read-only file, or a file opened without sharing
// deleting; the claim on the file is held until it has been replaced.
Cardinal ClaimReplace(const TMappedPath& target, std::unique_ptr<TShareLock>& claim) {
  if (!target.Exists) return ERROR_SUCCESS;
  const TEntryKind kind = KindOf(target.Path);
  if (kind == TEntryKind::Folder || kind == TEntryKind::LinkToFolder || IsReadOnly(target.Path)) {
    return ERROR_ACCESS_DENIED;
  }
  claim = ClaimDelete(target.Path);
  return claim ? ERROR_SUCCESS : GetLastError();
}

// The copy of CopyFile; with durably, its bytes are flushed before it is closed.
bool CopyFileData(const String& existingFileName, const String& newFileName, bool failIfExists, bool durably) {
  if (!EnterFileOperation(TFileOperation::foCopy)) return false;
  std::unique_ptr<TWinFile> source =
      CreateFile(existingFileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING);
  if (!source) return false;
  TFileInformation info;
  if (!source->GetInformation(info)) return false;
  // The target is mapped once: the file compared with the source is the one opened.
  const TMappedPath target = MapWindowsPath(newFileName);
  if (target.Error != ERROR_SUCCESS) return FailWith(target.Error);
  if (target.Exists && SameEntry(source->LinuxPath(), target.Path)) return FailWith(ERROR_SHARING_VIOLATION);
  const Cardinal guarded = info.Attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  std::unique_ptr<TWinFile> copy =
      CreateLinuxFile(target.Path, GENERIC_WRITE, 0, failIfExists ? CREATE_NEW : CREATE_ALWAYS, guarded);
  if (!copy) return false;
  const bool copied = CopyContents(*source, *copy) && CopyTimes(*source, *copy) &&
                      WriteDosAttributes(copy->Descriptor(), info.Attributes) &&
                      (!durably || copy->FlushFileBuffers()) && copy->Close();
  if (!copied) {
    const Cardinal error = GetLastError();
    copy->Close();
    ::unlink(copy->LinuxPath().c_str());
    return FailWith(error);
  }
  return true;
}

}  // namespace

bool DeleteFile(const String& fileName) {
  const std::optional<TMappedPath> mapped = ExistingNonRoot(fileName);
  if (!mapped) return false;
  const TDescriptor parent = OpenParent(mapped->Path);
  if (parent.Get() < 0) return FailWithErrno(errno);
  return DeleteFileAt(parent.Get(), mapped->Path.filename().string().c_str(), false);
}

bool CopyFile(const String& existingFileName, const String& newFileName, bool failIfExists) {
  return CopyFileData(existingFileName, newFileName, failIfExists, false);
}

bool CopyFileDurably(const String& existingFileName, const String& newFileName, bool failIfExists) {
  if (!CopyFileData(existingFileName, newFileName, failIfExists, true)) return false;
  return FlushOpen(OpenNearestExisting(MapWindowsPath(newFileName).Path.parent_path()), false);
}

bool FlushVolumeBuffers(const String& path) { return FlushOpen(OpenNearestExisting(path), true); }

bool FlushFileBuffersOf(const String& fileName) {
  const TMappedPath mapped = MapWindowsPath(fileName);
  if (mapped.Error != ERROR_SUCCESS) return FailWith(mapped.Error);
  if (!mapped.Exists) return FailWith(ERROR_FILE_NOT_FOUND);
  return FlushOpen(OpenNearestExisting(mapped.Path), false);
}

bool FlushFolderEntries(const String& folder) { return FlushOpen(OpenNearestExisting(folder), false); }

bool MoveFileEx(const String& existingFileName, const String& newFileName, Cardinal flags) {
  const std::optional<TMappedPath> source = ExistingNonRoot(existingFileName);
  if (!source) return false;
  const TMappedPath target = MapWindowsPath(newFileName);
  if (target.Error != ERROR_SUCCESS) return FailWith(target.Error);
  if (target.IsRoot) return FailWith(ERROR_ACCESS_DENIED);
  const bool replace = (flags & MOVEFILE_REPLACE_EXISTING) != 0;
  const bool sameEntry = target.Exists && SameEntry(source->Path, target.Path);
  if (target.Exists && !sameEntry) {
    if (!replace) return FailWith(ERROR_ALREADY_EXISTS);
    if (KindOf(target.Path) == TEntryKind::Folder || KindOf(source->Path) == TEntryKind::Folder ||
        IsReadOnly(target.Path)) {
      return FailWith(ERROR_ACCESS_DENIED);
    }
  }
  const std::unique_ptr<TShareLock> claim = ClaimDelete(source->Path);
  if (!claim) return false;
  const std::unique_ptr<TShareLock> targetClaim = target.Exists && !sameEntry ? ClaimDelete(target.Path) : nullptr;
  if (target.Exists && !sameEntry && !targetClaim) return false;
  if (!EnterFileOperation(TFileOperation::foRename)) return false;
  const fs::path destination = RenameTarget(*source, target);
  const unsigned renameFlags = target.Exists && !sameEntry ? 0 : RENAME_NOREPLACE;
  if (::renameat2(AT_FDCWD, source->Path.c_str(), AT_FDCWD, destination.c_str(), renameFlags) == 0) return true;
  if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) != 0 && KindOf(source->Path) == TEntryKind::File) {
    return MoveByCopy(existingFileName, newFileName, replace);
  }
  return FailWithErrno(errno);
}

bool MoveFile(const String& existingFileName, const String& newFileName) {
  return MoveFileEx(existingFileName, newFileName, MOVEFILE_COPY_ALLOWED);
}

Cardinal ReplaceFileContents(const String& fileName, std::string_view contents, TFileInformation* written) {
  const TMappedPath target = MapWindowsPath(fileName);
  if (target.Error != ERROR_SUCCESS) return target.Error;
  if (target.IsRoot) return ERROR_ACCESS_DENIED;
  std::unique_ptr<TShareLock> claim;
  if (const Cardinal error = ClaimReplace(target, claim)) return error;
  return ReplaceLinuxFileContents(target.Path, contents, written);
}

Cardinal ReplaceLinuxFileContents(const fs::path& file, std::string_view contents, TFileInformation* written) {
  RemoveDeadTemporaries(file);
  fs::path temp;
  Cardinal error = ERROR_SUCCESS;
  int fd = CreateTemporaryBeside(file, temp, error);
  if (fd < 0) return error;
  auto cleanUp = ScopeExit([&] {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
  });
  if ((error = CarryOver(fd, file)) != ERROR_SUCCESS) return error;
  if ((error = WriteAll(fd, contents)) != ERROR_SUCCESS) return error;
  if ((error = Flush(fd)) != ERROR_SUCCESS) return error;
  if (written != nullptr && !ReadFileInformation(fd, *written)) return GetLastError();
  if (::close(std::exchange(fd, -1)) != 0) return ErrnoError();
  if ((error = Announce(TFileOperation::foRename)) != ERROR_SUCCESS) return error;
  if (::rename(temp.c_str(), file.c_str()) != 0) return ErrnoError();
  cleanUp.Release();
  SyncFolder(file.parent_path());
  return ERROR_SUCCESS;
}

Cardinal ReplaceLinuxFile(const fs::path& source, const fs::path& target, bool replaceReadOnly) {
  const std::unique_ptr<TShareLock> claim = ClaimDelete(source);
  if (!claim) return GetLastError();
  std::unique_ptr<TShareLock> targetClaim;
  const TEntryKind kind = KindOf(target);
  if (kind == TEntryKind::Folder || kind == TEntryKind::LinkToFolder) return ERROR_ACCESS_DENIED;
  if (kind == TEntryKind::File) {
    TDescriptor entry(::open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (entry.Get() < 0) return ErrnoError();
    if (IsReadOnly(entry.Get()) && (!replaceReadOnly || !ClearReadOnly(entry.Get()))) {
      return replaceReadOnly ? GetLastError() : ERROR_ACCESS_DENIED;
    }
    targetClaim = TShareLock::Acquire(entry.Get(), kShareDelete, kShareAll);
    if (!targetClaim) return GetLastError();
  }
  if (const Cardinal error = Announce(TFileOperation::foRename)) return error;
  if (::rename(source.c_str(), target.c_str()) != 0) return ErrnoError();
  return ERROR_SUCCESS;
}

bool CreateDirectory(const String& pathName) {
  const TMappedPath mapped = MapWindowsPath(pathName);
  if (mapped.Error != ERROR_SUCCESS) return FailWith(mapped.Error);
  if (mapped.Exists) return FailWith(ERROR_ALREADY_EXISTS);
  if (!EnterFileOperation(TFileOperation::foMkDir)) return false;
  if (::mkdir(mapped.Path.c_str(), 0700) != 0) return FailWithErrno(errno);
  const int fd = ::open(mapped.Path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return FailWithErrno(errno);
  const bool set = ::fchmod(fd, NewFolderMode(IsGroupFolder(mapped.Path.parent_path()))) == 0;
  const int error = errno;
  ::close(fd);
  return set || FailWithErrno(error);
}

bool RemoveDirectory(const String& pathName) {
  const std::optional<TMappedPath> mapped = ExistingNonRoot(pathName);
  if (!mapped) return false;
  const TDescriptor parent = OpenParent(mapped->Path);
  if (parent.Get() < 0) return FailWithErrno(errno);
  const std::string entry = mapped->Path.filename().string();
  const char* name = entry.c_str();
  switch (KindAt(parent.Get(), name)) {
    case TEntryKind::LinkToFolder:
      return RemoveLinkAt(parent.Get(), name);
    case TEntryKind::Folder:
      break;
    default:
      return FailWith(ERROR_DIRECTORY);
  }
  if (IsReadOnly(mapped->Path)) return FailWith(ERROR_ACCESS_DENIED);
  // A process's current folder cannot be removed on Windows.
  if (SameFileName(mapped->FullPath, CurrentFolder())) return FailWith(ERROR_SHARING_VIOLATION);
  return RemoveFolderAt(parent.Get(), name);
}

bool DeleteTree(const String& pathName) {
  const std::optional<TMappedPath> mapped = ExistingNonRoot(pathName);
  if (!mapped) return false;
  const TDescriptor parent = OpenParent(mapped->Path);
  if (parent.Get() < 0) return FailWithErrno(errno);
  const std::string entry = mapped->Path.filename().string();
  const char* name = entry.c_str();
  if (KindAt(parent.Get(), name) != TEntryKind::Folder) return FailWith(ERROR_DIRECTORY);
  return DeleteTreeAt(parent.Get(), name);
}

String GetCurrentDirectory() { return CurrentFolder(); }

bool SetCurrentDirectory(const String& pathName) {
  const TMappedPath mapped = MapWindowsPath(pathName);
  if (mapped.Error != ERROR_SUCCESS) return FailWith(mapped.Error);
  if (!mapped.Exists) return FailWith(ERROR_FILE_NOT_FOUND);
  std::error_code error;
  if (!fs::is_directory(mapped.Path, error)) return FailWith(ERROR_DIRECTORY);
  SetCurrentFolder(mapped.FullPath);
  return true;
}
