#include "platform/db/DatabaseFileGuard.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/db/DatabaseError.h"
#include "platform/win/FileHolders.h"
#include "platform/win/ShareMode.h"

namespace fs = std::filesystem;

namespace {

// The share modes' bytes (ShareMode.cpp) start here; the guard's bytes lie above them: one
// for every user id, then one for every lock table.
constexpr off_t kLayerRangeBase = off_t{1} << 62;
constexpr off_t kUserRangeBase = kLayerRangeBase + (off_t{1} << 32);
constexpr off_t kUserRangeLength = off_t{1} << 32;
constexpr off_t kTableRangeBase = kLayerRangeBase + (off_t{1} << 34);
constexpr off_t kTableRangeLength = off_t{1} << 40;

struct flock ByteRange(short type, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return lock;
}

// Whether an open of another description holds a byte of the range (ours never block the probe).
bool HeldByOthers(int fd, off_t start, off_t length) {
  if (length <= 0) return false;
  struct flock lock = ByteRange(F_WRLCK, start, length);
  return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// Takes the byte at offset of a range and tells whether another description holds any other
// byte of it. A file system without such locks guards nothing: the attach goes on as the
// engine allows.
bool OtherOfRangeHeld(int fd, off_t base, off_t length, off_t offset) {
  struct flock own = ByteRange(F_RDLCK, base + offset, 1);
  if (::fcntl(fd, F_OFD_SETLK, &own) != 0) return false;
  return HeldByOthers(fd, base, offset) || HeldByOthers(fd, base + offset + 1, length - offset - 1);
}

// The lock table's byte, from the identity of its folder.
long long TableMark(const fs::path& lockFolder) {
  struct stat info {};
  if (::stat(lockFolder.c_str(), &info) != 0) return 0;
  auto mixed = static_cast<unsigned long long>(info.st_ino) * 0x9E3779B97F4A7C15ull ^
               static_cast<unsigned long long>(info.st_dev) * 0xC2B2AE3D27D4EB4Full;
  mixed ^= mixed >> 29;
  return static_cast<long long>(mixed & static_cast<unsigned long long>(kTableRangeLength - 1));
}

// How often a holder without the marks is looked at, and how long apart.
constexpr int kLooksAtAHolder = 5;
constexpr std::chrono::milliseconds kMarkingTime{20};

[[noreturn]] void RaiseInUse(const fs::path& file, const std::string& cause) {
  const std::string text = "The database file " + file.string() + " is in use: " + cause;
  throw EFDDBEngineException(Utf8ToString(text), isc_already_opened, -902, {isc_already_opened});
}

// A program on the lock table of mark: a process of this user that holds the table's byte, or
// an engine that maps a file of the table (the companions), or a program of this system that
// holds the layer's share modes on the file and no lock of an engine nor another table's byte.
bool IsProgramOnTable(const TFileHolder& holder, long long mark) {
  if (holder.Owner != ::geteuid()) return false;
  if (holder.MapsCompanion) return true;
  bool sharesModes = false;
  for (const TFileOpen& open : holder.Opens) {
    for (const long long start : open.LockStarts) {
      if (start == kTableRangeBase + mark) return true;
      if (start >= kTableRangeBase && start < kTableRangeBase + kTableRangeLength) return false;
      if (start >= kLayerRangeBase) sharesModes = true;
    }
  }
  return sharesModes && !holder.HoldsProcessLock;
}

// The files of the lock folder, which every engine on that table maps.
std::vector<TFileId> TableFiles(const fs::path& lockFolder) {
  std::vector<TFileId> files;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(lockFolder, error)) {
    struct stat info {};
    if (::lstat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode)) files.push_back({info.st_dev, info.st_ino});
  }
  return files;
}

std::string HolderText(const TFileHolder& holder) {
  if (holder.Pid == 0) return "a process of another namespace holds a lock on it";
  const std::string process = "process " + std::to_string(holder.Pid) + " (" + holder.Name + ")";
  if (holder.Owner != ::geteuid()) return process + " of user " + std::to_string(holder.Owner) + " has it open";
  return process + " has it open, and is no program of this system on this user's lock table";
}

// One watch of the kernel for the opens of every guarded file of the process; the watch of a
// file that several guards guard is one. A file that the kernel cannot watch (no watch left,
// a file system without them) is looked at before every commit.
class TOpenWatch {
 public:
  // The watch of the file behind fd; -1 when it has none.
  int Add(int fd) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const int watch = FInotify < 0 ? -1 : ::inotify_add_watch(FInotify, self.c_str(), IN_OPEN);
    if (watch < 0) {
      ++FUnwatched;
    } else {
      ++FUses[watch];
    }
    return watch;
  }
  void Remove(int watch) {
    if (watch < 0) {
      --FUnwatched;
      return;
    }
    const auto found = FUses.find(watch);
    if (found == FUses.end() || --found->second > 0) return;
    FUses.erase(found);
    ::inotify_rm_watch(FInotify, watch);
  }
  // Whether the kernel reported an open since the last call, or a file has no watch.
  bool OpenedSince() {
    bool opened = FUnwatched > 0;
    if (FInotify < 0) return opened;
    alignas(inotify_event) char buffer[4096];
    while (::read(FInotify, buffer, sizeof buffer) > 0) opened = true;
    return opened;
  }

 private:
  int FInotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  int FUnwatched = 0;
  std::map<int, int> FUses;
};

std::mutex gGuardsMutex;
std::map<const Firebird::IAttachment*, std::unique_ptr<TDatabaseFileGuard>>& Guards() {
  static auto* const guards = new std::map<const Firebird::IAttachment*, std::unique_ptr<TDatabaseFileGuard>>;
  return *guards;
}

std::mutex gWatchMutex;
TOpenWatch& OpenWatch() {
  static auto* const watch = new TOpenWatch;
  return *watch;
}
// Set while a look found a holder: every later check looks again until none is found.
bool gLookAgain = false;

}  // namespace

TDatabaseFileGuard::TDatabaseFileGuard(const fs::path& file, const fs::path& lockFolder, int fd, long long tableMark)
    : FFile(file), FLockFolder(lockFolder), FFd(fd), FTableMark(tableMark) {}

TDatabaseFileGuard::~TDatabaseFileGuard() {
  if (!FWatched) return;
  const std::lock_guard<std::mutex> held(gWatchMutex);
  OpenWatch().Remove(FWatch);
}

std::unique_ptr<TDatabaseFileGuard> TDatabaseFileGuard::Take(const fs::path& file, const fs::path& lockFolder) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) ::close(fd);
    return std::unique_ptr<TDatabaseFileGuard>(new TDatabaseFileGuard(file, lockFolder, -1, 0));
  }
  std::unique_ptr<TDatabaseFileGuard> guard(new TDatabaseFileGuard(file, lockFolder, fd, TableMark(lockFolder)));
  // The marks first: a program of this system that looks at the holders meanwhile knows this one.
  const bool otherUser = OtherOfRangeHeld(fd, kUserRangeBase, kUserRangeLength, static_cast<off_t>(::geteuid()));
  const bool otherTable = OtherOfRangeHeld(fd, kTableRangeBase, kTableRangeLength, guard->FTableMark);
  guard->FShare = TShareLock::Acquire(fd, kShareRead | kShareWrite, kShareRead | kShareWrite);
  if (!guard->FShare) RaiseInUse(file, "another program holds it open without sharing it");
  if (otherUser) RaiseInUse(file, "a program of another user has it open");
  if (otherTable) RaiseInUse(file, "a program of this user with another lock table has it open");
  {
    const std::lock_guard<std::mutex> held(gWatchMutex);
    guard->FWatch = OpenWatch().Add(fd);
    guard->FWatched = true;
  }
  // Watched first, then looked at: a holder that comes later is reported by the watch.
  guard->RefuseOtherHolders();
  return guard;
}

// A program of the system opens the file a moment before it takes its marks: a holder is
// refused only when it is still there without them after a while.
void TDatabaseFileGuard::RefuseOtherHolders() const {
  struct stat info {};
  if (FFd.Get() < 0 || ::fstat(FFd.Get(), &info) != 0) return;
  std::optional<TFileHolder> other;
  for (int look = 0; look < kLooksAtAHolder; ++look) {
    if (look > 0) std::this_thread::sleep_for(kMarkingTime);
    other.reset();
    for (const TFileHolder& holder : FileHolders({info.st_dev, info.st_ino}, TableFiles(FLockFolder))) {
      if (!IsProgramOnTable(holder, FTableMark)) other = holder;
    }
    if (!other) return;
  }
  RaiseInUse(FFile, HolderText(*other));
}

void TDatabaseFileGuard::KeepFromChildren() const {
  struct stat own{};
  if (::fstat(FFd.Get(), &own) != 0) return;
  for (const int fd : OwnDescriptorsOf({own.st_dev, own.st_ino})) {
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags >= 0 && (flags & FD_CLOEXEC) == 0) ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

void KeepDatabaseFileGuard(const Firebird::IAttachment* attachment, std::unique_ptr<TDatabaseFileGuard> guard) {
  if (guard) guard->KeepFromChildren();
  const std::lock_guard<std::mutex> held(gGuardsMutex);
  Guards()[attachment] = std::move(guard);
}

void ReleaseDatabaseFileGuard(const Firebird::IAttachment* attachment) {
  std::unique_ptr<TDatabaseFileGuard> released;
  const std::lock_guard<std::mutex> held(gGuardsMutex);
  const auto found = Guards().find(attachment);
  if (found == Guards().end()) return;
  released = std::move(found->second);
  Guards().erase(found);
}

void CheckDatabaseFileHolders() {
  {
    const std::lock_guard<std::mutex> held(gWatchMutex);
    if (!OpenWatch().OpenedSince() && !gLookAgain) return;
    gLookAgain = true;
  }
  const std::lock_guard<std::mutex> held(gGuardsMutex);
  for (const auto& [attachment, guard] : Guards()) {
    if (guard) guard->RefuseOtherHolders();
  }
  const std::lock_guard<std::mutex> watchHeld(gWatchMutex);
  gLookAgain = false;
}
