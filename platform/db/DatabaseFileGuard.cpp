#include "platform/db/DatabaseFileGuard.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/db/DatabaseError.h"
#include "platform/win/ShareMode.h"

namespace fs = std::filesystem;

namespace {

// Above the share modes' ranges (ShareMode.cpp), one byte for every user id.
constexpr off_t kUserRangeBase = (off_t{1} << 62) + (off_t{1} << 32);
constexpr off_t kUserRangeLength = off_t{1} << 32;

struct flock UserRange(short type, off_t start, off_t length) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kUserRangeBase + start;
  lock.l_len = length;
  return lock;
}

// Whether an open of another description holds a byte of the range (ours never block the probe).
bool HeldByOthers(int fd, off_t start, off_t length) {
  if (length <= 0) return false;
  struct flock lock = UserRange(F_WRLCK, start, length);
  return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

// A file system without such locks guards nothing: the attach goes on as the engine allows.
bool OtherUserAttached(int fd) {
  const auto user = static_cast<off_t>(geteuid());
  struct flock own = UserRange(F_RDLCK, user, 1);
  if (::fcntl(fd, F_OFD_SETLK, &own) != 0) return false;
  return HeldByOthers(fd, 0, user) || HeldByOthers(fd, user + 1, kUserRangeLength - user - 1);
}

[[noreturn]] void RaiseInUse(const fs::path& file, const char* cause) {
  const std::string text = "The database file " + file.string() + " is in use: " + cause;
  throw EFDDBEngineException(Utf8ToString(text), isc_already_opened, -902, {isc_already_opened});
}

std::mutex gGuardsMutex;
std::map<const Firebird::IAttachment*, std::unique_ptr<TDatabaseFileGuard>>& Guards() {
  static auto* const guards = new std::map<const Firebird::IAttachment*, std::unique_ptr<TDatabaseFileGuard>>;
  return *guards;
}

}  // namespace

TDatabaseFileGuard::TDatabaseFileGuard(int fd, std::unique_ptr<TShareLock> share)
    : FFd(fd), FShare(std::move(share)) {}

TDatabaseFileGuard::~TDatabaseFileGuard() = default;

std::unique_ptr<TDatabaseFileGuard> TDatabaseFileGuard::Take(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) ::close(fd);
    return std::unique_ptr<TDatabaseFileGuard>(new TDatabaseFileGuard(-1, nullptr));
  }
  std::unique_ptr<TDatabaseFileGuard> guard(new TDatabaseFileGuard(fd, nullptr));
  guard->FShare = TShareLock::Acquire(fd, kShareRead | kShareWrite, kShareRead | kShareWrite);
  if (!guard->FShare) RaiseInUse(file, "another program holds it open without sharing it");
  if (OtherUserAttached(fd)) RaiseInUse(file, "a program of another user has it open");
  return guard;
}

void KeepDatabaseFileGuard(const Firebird::IAttachment* attachment, std::unique_ptr<TDatabaseFileGuard> guard) {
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
