#include "platform/win/ShareMode.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/win/WinError.h"

namespace {

constexpr Cardinal kAllRights = kShareRead | kShareWrite | kShareDelete;

// Far beyond any data a file of ours holds or a byte-range lock of the data would cover: the
// hold of read, write and delete, then their denials, one byte each.
constexpr off_t kRangeBase = off_t{1} << 62;
constexpr int kReservedBytes = 6;

// The reserved bytes as bits: a right's own bit places its hold, three places up its denial.
Cardinal HoldBits(Cardinal rights) { return rights & kAllRights; }
Cardinal DenyBits(Cardinal rights) { return (rights & kAllRights) << 3; }

// The runs of adjacent reserved bytes among bits, as locks of type: one call of fcntl covers
// each run instead of each byte.
std::vector<struct flock> RunLocks(Cardinal bits, short type) {
  std::vector<struct flock> locks;
  for (int first = 0; first < kReservedBytes; ++first) {
    if ((bits & (1u << first)) == 0) continue;
    int end = first + 1;
    while (end < kReservedBytes && (bits & (1u << end)) != 0) ++end;
    struct flock lock{};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kRangeBase + first;
    lock.l_len = end - first;
    locks.push_back(lock);
    first = end;
  }
  return locks;
}

// Whether another open description holds a right that this open denies, or denies one that it
// wants: an exclusive probe, which our own locks never block.
bool Conflicts(int fd, Cardinal access, Cardinal denied) {
  for (struct flock& lock : RunLocks(DenyBits(access) | HoldBits(denied), F_WRLCK)) {
    if (::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK) return true;
  }
  return false;
}

// Shared locks on the holds of the rights wanted and on the denials of the rights not shared.
bool Record(int fd, Cardinal access, Cardinal denied) {
  for (struct flock& lock : RunLocks(HoldBits(access) | DenyBits(denied), F_RDLCK)) {
    if (::fcntl(fd, F_OFD_SETLK, &lock) != 0) return false;
  }
  return true;
}

}  // namespace

std::unique_ptr<TShareLock> TShareLock::Acquire(int fileFd, Cardinal access, Cardinal share) {
  access &= kAllRights;
  const Cardinal denied = ~share & kAllRights;
  // An open that neither reads, writes nor deletes takes part in no sharing, as on Windows.
  if (access == 0) return std::unique_ptr<TShareLock>(new TShareLock(-1));
  // A description of our own, readable whatever the open's mode, carries the locks.
  const std::string self = "/proc/self/fd/" + std::to_string(fileFd);
  const int fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::unique_ptr<TShareLock>(new TShareLock(-1));
  std::unique_ptr<TShareLock> lock(new TShareLock(fd));
  // A file system without such locks records nothing: the open goes on unguarded.
  if (!Record(fd, access, denied)) return std::unique_ptr<TShareLock>(new TShareLock(-1));
  // Recorded first, tested afterwards: of two opens racing, at least one sees the other.
  if (Conflicts(fd, access, denied)) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return nullptr;
  }
  return lock;
}

TShareLock::~TShareLock() {
  if (FFd >= 0) ::close(FFd);
}
