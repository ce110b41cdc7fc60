#include "platform/db/EngineFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/win/Descriptor.h"
#include "platform/win/PrivateGroup.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kRootName = "fdembed";
constexpr const char* kLockName = "fdembed-lock";
constexpr const char* kHomelessLockPrefix = "fdembed-lock-";
// The engine's lock of its start: held while it makes or takes up a shared file.
constexpr const char* kInitFile = "fb_init";
// The trace's shared file, and the files of the trace sessions it lists.
constexpr const char* kTraceFile = "fb12_trace";
constexpr const char* kTraceSessionPrefix = "fb_trace_";

constexpr const char* kHomelessRootPrefix = "fdembed-root-";

struct TCauseText {
  TEngineFolderCause Cause;
  const char* Text;
};
constexpr TCauseText kCauseTexts[] = {
    {TEngineFolderCause::efCannotMake, "cannot be made"},
    {TEngineFolderCause::efNotAFolder, "is not a folder"},
    {TEngineFolderCause::efOtherOwner, "is another user's"},
    {TEngineFolderCause::efLink, "is a link"},
    {TEngineFolderCause::efLinkToOthers, "is a link to a folder of another user's or one that others may change"},
    {TEngineFolderCause::efGroupMayWrite, "may be written by a group that holds other users"},
    {TEngineFolderCause::efAnyoneMayWrite, "may be written by anyone"},
    {TEngineFolderCause::efOthersMayEnter, "may be entered by other users"},
};

[[noreturn]] void FolderError(const fs::path& folder, TEngineFolderCause cause) {
  std::string text = "The engine's folder " + folder.string() + " cannot be used: it ";
  for (const TCauseText& entry : kCauseTexts) {
    if (entry.Cause == cause) text += entry.Text;
  }
  throw EFDEngineFolderError(Utf8ToString(text), folder, cause);
}

struct TDirCloser {
  void operator()(DIR* dir) const noexcept { closedir(dir); }
};

// Why a folder of this user's (not a link) may be changed by someone else; none when it may not.
std::optional<TEngineFolderCause> WriteFault(const struct stat& info) {
  if (!S_ISDIR(info.st_mode)) return TEngineFolderCause::efNotAFolder;
  if (info.st_uid != geteuid()) return TEngineFolderCause::efOtherOwner;
  if ((info.st_mode & S_IWOTH) != 0) return TEngineFolderCause::efAnyoneMayWrite;
  if ((info.st_mode & S_IWGRP) != 0 && !IsPrivateGroup(info.st_gid, info.st_uid)) {
    return TEngineFolderCause::efGroupMayWrite;
  }
  return std::nullopt;
}

// A folder that holds a link, and that nobody but the user and root may change: only the
// link's owner may replace it.
bool HoldsLinksSafely(const fs::path& folder, const struct stat& link) {
  struct stat info {};
  if (link.st_uid != geteuid() && link.st_uid != 0) return false;
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
  if (info.st_uid != geteuid() && info.st_uid != 0) return false;
  if ((info.st_mode & S_ISVTX) != 0) return true;
  if ((info.st_mode & S_IWOTH) != 0) return false;
  return (info.st_mode & S_IWGRP) == 0 || (info.st_uid == geteuid() && IsPrivateGroup(info.st_gid, info.st_uid));
}

// Why folder is not a folder of this user's that nobody else may change, where a link of the
// user's (or root's) in a folder nobody else may change counts as the folder it names; none
// when it is.
std::optional<TEngineFolderCause> ClosedFolderFault(const fs::path& folder) {
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0) return TEngineFolderCause::efCannotMake;
  if (!S_ISLNK(info.st_mode)) return WriteFault(info);
  if (!HoldsLinksSafely(folder.parent_path(), info)) return TEngineFolderCause::efLinkToOthers;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return TEngineFolderCause::efNotAFolder;
  const std::optional<TEngineFolderCause> fault = WriteFault(info);
  if (fault == TEngineFolderCause::efOtherOwner) return TEngineFolderCause::efLinkToOthers;
  return fault;
}

// Why the folder just opened (without following a link) is not this user's alone; none when
// it is. openError is the open's error when it failed.
std::optional<TEngineFolderCause> AloneFault(int fd, bool made, int openError) {
  struct stat info {};
  if (fd < 0) return openError == ELOOP || openError == ENOTDIR ? TEngineFolderCause::efLink : TEngineFolderCause::efCannotMake;
  // A umask may have taken rights from the folder just made.
  if (made) fchmod(fd, 0700);
  if (fstat(fd, &info) != 0) return TEngineFolderCause::efCannotMake;
  if (info.st_uid != geteuid()) return TEngineFolderCause::efOtherOwner;
  if ((info.st_mode & 07777) != 0700) return TEngineFolderCause::efOthersMayEnter;
  return std::nullopt;
}

// The folder, made 0700 when missing; why it is not this user's alone when it is not.
std::optional<TEngineFolderCause> TakeFault(const fs::path& folder) {
  const bool made = mkdir(folder.c_str(), 0700) == 0;
  if (!made && errno != EEXIST) return TEngineFolderCause::efCannotMake;
  struct stat link {};
  // Opened without following, a link is not taken; lstat tells a link from a plain file.
  const TDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  const int openError = errno;
  if (fd.Get() < 0 && lstat(folder.c_str(), &link) == 0 && !S_ISLNK(link.st_mode)) {
    return TEngineFolderCause::efNotAFolder;
  }
  return AloneFault(fd.Get(), made, openError);
}

// The folder name in parent, made 0700 when missing, taken only as this user's alone.
fs::path TakeLockFolder(const fs::path& parent, const std::string& name) {
  const fs::path folder = parent / name;
  if (const std::optional<TEngineFolderCause> fault = TakeFault(folder)) FolderError(folder, *fault);
  return folder;
}

// This user's own folder for name in the shared temporary folder: name itself when it is one
// or can be made, else the first of the user's own folders name.XXXXXX, made when there is
// none. Another user who takes the name first takes nothing from this user, and the sticky
// folder keeps anyone else from removing or renaming the user's once it is there.
fs::path TemporaryFolder(const fs::path& temporary, const std::string& name) {
  const fs::path first = temporary / name;
  if (!TakeFault(first)) return first;
  std::vector<std::string> names;
  if (const std::unique_ptr<DIR, TDirCloser> dir(opendir(temporary.c_str())); dir) {
    const std::string prefix = name + ".";
    while (const dirent* entry = readdir(dir.get())) {
      if (std::string_view(entry->d_name).starts_with(prefix)) names.emplace_back(entry->d_name);
    }
  }
  std::sort(names.begin(), names.end());
  for (const std::string& other : names) {
    const TDescriptor fd(open((temporary / other).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!AloneFault(fd.Get(), false, errno)) return temporary / other;
  }
  std::string pattern = (temporary / (name + ".XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) FolderError(first, TEngineFolderCause::efCannotMake);
  return pattern;
}

// The home the account names; empty when it names none.
fs::path AccountHome() {
  const passwd* entry = getpwuid(geteuid());
  if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/') return fs::path();
  return entry->pw_dir;
}

bool HoldsNoEngine(int folderFd, const char* name) {
  const TDescriptor file(openat(folderFd, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  return file.Get() >= 0 && flock(file.Get(), LOCK_EX | LOCK_NB) == 0;
}

std::vector<std::string> PlainFiles(int folderFd) {
  std::vector<std::string> names;
  const int readFd = dup(folderFd);
  const std::unique_ptr<DIR, TDirCloser> dir(readFd < 0 ? nullptr : fdopendir(readFd));
  if (!dir) {
    if (readFd >= 0) close(readFd);
    return names;
  }
  while (const dirent* entry = readdir(dir.get())) {
    struct stat info {};
    if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      names.emplace_back(entry->d_name);
    }
  }
  return names;
}

// Owned by this user and closed to every other, or made so; its parent must be a folder of
// the user's that nobody else may change, made when missing.
fs::path MakePrivateFolder(const fs::path& parent, const char* name) {
  struct stat info {};
  if (lstat(parent.c_str(), &info) != 0 && (errno != ENOENT || mkdir(parent.c_str(), 0700) != 0)) {
    FolderError(parent, TEngineFolderCause::efCannotMake);
  }
  if (const std::optional<TEngineFolderCause> fault = ClosedFolderFault(parent)) FolderError(parent, *fault);
  const fs::path folder = parent / name;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) FolderError(folder, TEngineFolderCause::efCannotMake);
  const TDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.Get() < 0) FolderError(folder, TEngineFolderCause::efLink);
  if (fstat(fd.Get(), &info) != 0 || info.st_uid != geteuid()) FolderError(folder, TEngineFolderCause::efOtherOwner);
  if ((info.st_mode & 077) != 0 && fchmod(fd.Get(), 0700) != 0) FolderError(folder, TEngineFolderCause::efOthersMayEnter);
  return folder;
}

// $XDG_RUNTIME_DIR only as what it promises: an absolute folder of this user's alone.
bool IsPrivateRuntimeFolder(const char* value) {
  if (value == nullptr || value[0] != '/') return false;
  struct stat info {};
  return lstat(value, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 077) == 0;
}

// $HOME, else the account's home; empty when neither names one.
fs::path HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  return AccountHome();
}

// The cache folder; none when it would lie in a home that is not there.
std::optional<fs::path> CacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return fs::path(cache);
  const fs::path home = HomeFolder();
  struct stat info {};
  if (home.empty() || (lstat(home.c_str(), &info) != 0 && errno == ENOENT)) return std::nullopt;
  return home / ".cache";
}

}  // namespace

fs::path PrivateRootFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (IsPrivateRuntimeFolder(runtime)) return MakePrivateFolder(runtime, kRootName);
  if (const std::optional<fs::path> cache = CacheFolder()) return MakePrivateFolder(*cache, kRootName);
  return TemporaryFolder("/tmp", kHomelessRootPrefix + std::to_string(geteuid()));
}

fs::path PrivateLockFolder() { return LockFolderFor(AccountHome(), "/tmp"); }

fs::path LockFolderFor(const fs::path& home, const fs::path& temporary) {
  struct stat info {};
  if (!home.empty() && lstat(home.c_str(), &info) == 0 && !ClosedFolderFault(home)) {
    const fs::path cache = home / ".cache";
    if (mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) FolderError(cache, TEngineFolderCause::efCannotMake);
    if (const std::optional<TEngineFolderCause> fault = ClosedFolderFault(cache)) FolderError(cache, *fault);
    return TakeLockFolder(cache, kLockName);
  }
  return TemporaryFolder(temporary, kHomelessLockPrefix + std::to_string(geteuid()));
}

void RemoveStaleLockFiles(const fs::path& folder) {
  const TDescriptor folderFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folderFd.Get() < 0) return;
  const TDescriptor init(openat(folderFd.Get(), kInitFile, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (init.Get() < 0 || flock(init.Get(), LOCK_EX | LOCK_NB) != 0) return;
  bool traceFree = true;
  std::vector<std::string> sessions;
  for (const std::string& name : PlainFiles(folderFd.Get())) {
    if (name == kInitFile) continue;
    if (name.starts_with(kTraceSessionPrefix)) {
      sessions.push_back(name);
      continue;
    }
    const bool free = HoldsNoEngine(folderFd.Get(), name.c_str());
    if (free) unlinkat(folderFd.Get(), name.c_str(), 0);
    if (name == kTraceFile) traceFree = free;
  }
  // A session's file belongs to an engine that holds the trace's shared file.
  if (!traceFree) return;
  for (const std::string& name : sessions) unlinkat(folderFd.Get(), name.c_str(), 0);
}

bool EngineStartComesFree(const fs::path& folder, std::chrono::milliseconds limit) {
  const TDescriptor init(open((folder / kInitFile).c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (init.Get() < 0) return true;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (flock(init.Get(), LOCK_EX | LOCK_NB) != 0) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  flock(init.Get(), LOCK_UN);
  return true;
}
