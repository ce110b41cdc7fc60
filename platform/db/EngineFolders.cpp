#include "platform/db/EngineFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/Descriptor.h"

namespace fs = std::filesystem;

namespace {

constexpr mode_t kSharedLockMode = S_ISGID | S_ISVTX | S_IRWXU | S_IRWXG;
constexpr const char* kRootName = "fdembed";

[[noreturn]] void FolderError(const std::string& text, const fs::path& folder) {
  throw EFDEngineFolderError(Utf8ToString(text), folder);
}

// Appended, not added: GCC 12 at -O2 takes an added temporary for a short one (-Warray-bounds).
std::string SetupHint() {
  std::string hint = " (the machine's setup makes it: root's, group ";
  return hint.append(kSharedLockGroup).append(", mode 3770)");
}

bool InGroup(gid_t group) {
  if (geteuid() == 0 || getegid() == group) return true;
  const int count = getgroups(0, nullptr);
  std::vector<gid_t> groups(static_cast<std::size_t>(std::max(count, 0)));
  if (count > 0 && getgroups(count, groups.data()) != count) return false;
  for (gid_t member : groups) {
    if (member == group) return true;
  }
  return false;
}

struct TDirCloser {
  void operator()(DIR* dir) const noexcept { closedir(dir); }
};

// The first entry that is not a plain file with one name, or none. Entries are looked at
// through the folder's descriptor, so a folder swapped meanwhile is not the one read.
std::optional<std::string> StrangeLockEntry(int folderFd, const fs::path& folder) {
  const int readFd = dup(folderFd);
  const std::unique_ptr<DIR, TDirCloser> dir(readFd < 0 ? nullptr : fdopendir(readFd));
  if (!dir) {
    if (readFd >= 0) close(readFd);
    FolderError("Cannot read the engine's lock folder " + folder.string(), folder);
  }
  // The copy shares the descriptor's place in the folder, which an earlier look moved on.
  rewinddir(dir.get());
  while (const dirent* entry = readdir(dir.get())) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info {};
    if (fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || info.st_nlink != 1) return name;
  }
  return std::nullopt;
}

// The engine makes each of its files under a passing name and links it into place, so a file
// may have two names for a moment: only what stays strange is refused.
void CheckLockEntries(int folderFd, const fs::path& folder) {
  constexpr int kLooks = 20;
  for (int look = 1;; ++look) {
    const std::optional<std::string> strange = StrangeLockEntry(folderFd, folder);
    if (!strange) return;
    if (look == kLooks) {
      FolderError("The engine's lock folder " + folder.string() + " holds " + *strange +
                      ", which is not a plain file of the engine",
                  folder);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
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

void CheckSharedLockFolder(const fs::path& folder) {
  const group* lockGroup = getgrnam(kSharedLockGroup);
  if (lockGroup == nullptr) {
    std::string text = "The group ";
    FolderError(text.append(kSharedLockGroup).append(" of the engine's lock folder does not exist").append(SetupHint()),
                folder);
  }
  const gid_t groupId = lockGroup->gr_gid;
  if (!InGroup(groupId)) {
    FolderError("This user may not use the engine's lock folder " + folder.string() + ": only root and the group " +
                    kSharedLockGroup + " may",
                folder);
  }
  const TDescriptor fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  if (fd.Get() < 0 || fstat(fd.Get(), &info) != 0) {
    FolderError("The engine's lock folder " + folder.string() + " is missing or not a folder" + SetupHint(),
                folder);
  }
  if (info.st_uid != 0 || info.st_gid != groupId || (info.st_mode & 07777) != kSharedLockMode) {
    FolderError("The engine's lock folder " + folder.string() + " is not made as it must be" + SetupHint(),
                folder);
  }
  CheckLockEntries(fd.Get(), folder);
}

fs::path PrivateRootFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (IsPrivateRuntimeFolder(runtime)) return MakePrivateFolder(runtime, kRootName);
  return MakePrivateFolder(CacheFolder(), kRootName);
}
