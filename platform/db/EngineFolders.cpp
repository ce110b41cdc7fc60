#include "platform/db/EngineFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Descriptor.h"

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

[[noreturn]] void FolderError(const std::string& text, const fs::path& folder) {
  throw EFDEngineFolderError(Utf8ToString(text), folder);
}

struct TDirCloser {
  void operator()(DIR* dir) const noexcept { closedir(dir); }
};

// A folder (not a link) of this user that nobody else may change.
bool IsClosedOwnFolder(const fs::path& folder) {
  struct stat info {};
  return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// The folder name in parent, made 0700 when missing, taken only as this user's alone.
fs::path TakeLockFolder(const fs::path& parent, const std::string& name) {
  const fs::path folder = parent / name;
  const bool made = mkdir(folder.c_str(), 0700) == 0;
  if (!made && errno != EEXIST) FolderError("Cannot make the engine's lock folder " + folder.string(), folder);
  const TDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  // A umask may have taken rights from the folder just made.
  if (made && fd.Get() >= 0) fchmod(fd.Get(), 0700);
  if (fd.Get() < 0 || fstat(fd.Get(), &info) != 0 || info.st_uid != geteuid() || (info.st_mode & 07777) != 0700) {
    FolderError("The engine's lock folder " + folder.string() + " is not a folder of this user's alone", folder);
  }
  return folder;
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

// Owned by this user and closed to every other, or made so; its parent must be this user's.
fs::path MakePrivateFolder(const fs::path& parent, const char* name) {
  struct stat info {};
  if (lstat(parent.c_str(), &info) != 0) {
    if (errno != ENOENT || mkdir(parent.c_str(), 0700) != 0 || lstat(parent.c_str(), &info) != 0) {
      FolderError("Cannot make the folder " + parent.string(), parent);
    }
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & S_IWOTH) != 0) {
    FolderError("The folder " + parent.string() + " is not a folder of this user's own", parent);
  }
  const fs::path folder = parent / name;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    FolderError("Cannot make the folder " + folder.string(), folder);
  }
  const TDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.Get() < 0 || fstat(fd.Get(), &info) != 0 || info.st_uid != geteuid() ||
      ((info.st_mode & 077) != 0 && fchmod(fd.Get(), 0700) != 0)) {
    FolderError("The folder " + folder.string() + " is not a folder of this user's own", folder);
  }
  return folder;
}

// $XDG_RUNTIME_DIR only as what it promises: an absolute folder of this user's alone.
bool IsPrivateRuntimeFolder(const char* value) {
  if (value == nullptr || value[0] != '/') return false;
  struct stat info {};
  return lstat(value, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         (info.st_mode & 077) == 0;
}

fs::path HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return home;
  const passwd* entry = getpwuid(geteuid());
  if (entry == nullptr || entry->pw_dir == nullptr) FolderError("This user has no home folder", fs::path());
  return entry->pw_dir;
}

fs::path CacheFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') return cache;
  return HomeFolder() / ".cache";
}

}  // namespace

fs::path PrivateRootFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (IsPrivateRuntimeFolder(runtime)) return MakePrivateFolder(runtime, kRootName);
  return MakePrivateFolder(CacheFolder(), kRootName);
}

fs::path PrivateLockFolder() { return LockFolderFor(AccountHome(), "/tmp"); }

fs::path LockFolderFor(const fs::path& home, const fs::path& temporary) {
  if (!home.empty() && IsClosedOwnFolder(home)) {
    const fs::path cache = home / ".cache";
    if (mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST) FolderError("Cannot make the folder " + cache.string(), cache);
    if (!IsClosedOwnFolder(cache)) {
      FolderError("The folder " + cache.string() + " is not a folder of this user's own that only this user may change",
                  cache);
    }
    return TakeLockFolder(cache, kLockName);
  }
  // Sticky: nobody else removes or renames the folder once it is made.
  return TakeLockFolder(temporary, kHomelessLockPrefix + std::to_string(geteuid()));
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
