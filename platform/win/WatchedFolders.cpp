#include "platform/win/WatchedFolders.h"

#include <linux/magic.h>
#include <pthread.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstddef>
#include <map>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "platform/rtl/Types.h"
#include "platform/win/PathMap.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
constexpr std::uint32_t kFolderGone = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

std::u32string FoldOf(const std::string& name) { return FoldedCodePoints(Utf8ToString(name)); }

// File systems whose every change, by any process, the kernel reports; a network file system
// does not report what other machines do.
bool ReportsEveryChange(const fs::path& folder) {
  struct statfs info {};
  if (::statfs(folder.c_str(), &info) != 0) return false;
  switch (info.f_type) {
    case EXT4_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
      return true;
    default:
      return false;
  }
}

class TWatchedFolders {
 public:
  TWatchedFolders() {
    // A child made by fork starts afresh: the two processes would share one queue of changes,
    // and each would take some of the other's.
    ::pthread_atfork([] { Instance().FLock.lock(); }, [] { Instance().FLock.unlock(); },
                     [] { Instance().ForkedAway(); });
  }

  static TWatchedFolders& Instance() {
    static TWatchedFolders folders;
    return folders;
  }

  bool Find(const fs::path& folder, const std::u32string& folded, std::optional<std::string>& found) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    const TKey key{info.st_dev, info.st_ino};
    const std::lock_guard<std::mutex> hold(FLock);
    if (!Ready() || !Local(folder, info.st_dev)) return false;
    TakeChanges();
    if (!FWatchOf.contains(key) && !Watch(folder, key)) return false;
    const auto watch = FWatchOf.find(key);
    // The folder went while it was listed.
    if (watch == FWatchOf.end()) return false;
    const TNames& names = FFolders.at(watch->second).Names;
    const auto entry = names.find(folded);
    found = entry == names.end() ? std::nullopt : std::optional(*entry->second.begin());
    return true;
  }

 private:
  using TKey = std::pair<dev_t, ino_t>;
  // Every spelling of each folded name.
  using TNames = std::map<std::u32string, std::set<std::string>>;
  struct TFolder {
    TKey Key;
    TNames Names;
  };

  static constexpr std::size_t kMostFolders = 64;
  static constexpr std::size_t kMostNames = 65536;

  bool Ready() {
    if (FQueue == -1) FQueue = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (FQueue < 0) FQueue = -2;
    return FQueue >= 0;
  }

  bool Local(const fs::path& folder, dev_t device) {
    const auto known = FLocal.find(device);
    if (known != FLocal.end()) return known->second;
    return FLocal[device] = ReportsEveryChange(folder);
  }

  // Watches the folder, then lists it: a change while it is listed is reported after, and the
  // report applied to what the listing found leaves the names as they are.
  bool Watch(const fs::path& folder, const TKey& key) {
    if (FFolders.size() >= kMostFolders || FKept >= kMostNames) ForgetAll();
    const int watch = ::inotify_add_watch(FQueue, folder.c_str(), kChanges);
    if (watch < 0) return false;
    struct stat info {};
    TNames names;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
      std::string name = entry.path().filename().string();
      names[FoldOf(name)].insert(std::move(name));
    }
    // The name may lead to another folder by now.
    if (error || ::stat(folder.c_str(), &info) != 0 || TKey{info.st_dev, info.st_ino} != key) {
      if (!FFolders.contains(watch)) ::inotify_rm_watch(FQueue, watch);
      return false;
    }
    FKept += names.size();
    FFolders[watch] = {key, std::move(names)};
    FWatchOf[key] = watch;
    TakeChanges();
    return true;
  }

  void TakeChanges() {
    alignas(inotify_event) char buffer[16384];
    for (;;) {
      const ssize_t length = ::read(FQueue, buffer, sizeof buffer);
      if (length <= 0) return;
      for (ssize_t at = 0; at < length;) {
        const auto* change = reinterpret_cast<const inotify_event*>(buffer + at);
        Apply(*change);
        at += static_cast<ssize_t>(sizeof(inotify_event) + change->len);
      }
    }
  }

  void Apply(const inotify_event& change) {
    if ((change.mask & IN_Q_OVERFLOW) != 0) return ForgetAll();
    const auto folder = FFolders.find(change.wd);
    if (folder == FFolders.end()) return;
    if ((change.mask & kFolderGone) != 0) return Forget(folder->first, (change.mask & IN_IGNORED) == 0);
    if (change.len == 0) return;
    const std::string name(change.name);
    TNames& names = folder->second.Names;
    const std::u32string folded = FoldOf(name);
    if ((change.mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
      const auto [entry, made] = names.try_emplace(folded);
      entry->second.insert(name);
      if (made) ++FKept;
      return;
    }
    const auto entry = names.find(folded);
    if (entry == names.end() || entry->second.erase(name) == 0 || !entry->second.empty()) return;
    names.erase(entry);
    --FKept;
  }

  void Forget(int watch, bool unwatch) {
    const auto folder = FFolders.find(watch);
    if (folder == FFolders.end()) return;
    FKept -= folder->second.Names.size();
    FWatchOf.erase(folder->second.Key);
    FFolders.erase(folder);
    if (unwatch) ::inotify_rm_watch(FQueue, watch);
  }

  void ForgetAll() {
    for (const auto& [watch, folder] : FFolders) ::inotify_rm_watch(FQueue, watch);
    FFolders.clear();
    FWatchOf.clear();
    FKept = 0;
  }

  // In the child of a fork, which holds the lock: the parent's queue is left alone.
  void ForkedAway() {
    if (FQueue >= 0) ::close(FQueue);
    FQueue = -1;
    FFolders.clear();
    FWatchOf.clear();
    FKept = 0;
    FLock.unlock();
  }

  std::mutex FLock;
  int FQueue = -1;
  std::map<int, TFolder> FFolders;
  std::map<TKey, int> FWatchOf;
  std::map<dev_t, bool> FLocal;
  std::size_t FKept = 0;
};

}  // namespace

bool FindInWatchedFolder(const fs::path& folder, const std::u32string& folded, std::optional<std::string>& found) {
  return TWatchedFolders::Instance().Find(folder, folded, found);
}
