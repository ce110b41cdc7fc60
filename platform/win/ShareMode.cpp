#include "platform/win/ShareMode.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/win/WinError.h"

namespace {

constexpr Cardinal kAllRights = kShareRead | kShareWrite | kShareDelete;
constexpr Cardinal kRights[] = {kShareRead, kShareWrite, kShareDelete};

// Far beyond any data a file of ours holds or a byte-range lock of the data would cover.
constexpr off_t kRangeBase = off_t{1} << 62;

int RightIndex(Cardinal right) { return right == kShareRead ? 0 : right == kShareWrite ? 1 : 2; }
off_t HoldRange(Cardinal right) { return kRangeBase + RightIndex(right); }
off_t DenyRange(Cardinal right) { return kRangeBase + 3 + RightIndex(right); }

struct flock RangeLock(short type, off_t start) {
  struct flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = 1;
  return lock;
}

bool TakeShared(int fd, off_t start) {
  struct flock lock = RangeLock(F_RDLCK, start);
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether another open description holds the range (our own locks never block our probe).
bool HeldByOthers(int fd, off_t start) {
  struct flock lock = RangeLock(F_WRLCK, start);
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

bool Conflicts(int fd, Cardinal access, Cardinal denied) {
  for (Cardinal right : kRights) {
    if ((access & right) != 0 && HeldByOthers(fd, DenyRange(right))) return true;
    if ((denied & right) != 0 && HeldByOthers(fd, HoldRange(right))) return true;
  }
  return false;
}

bool Record(int fd, Cardinal access, Cardinal denied) {
  for (Cardinal right : kRights) {
    if ((access & right) != 0 && !TakeShared(fd, HoldRange(right))) return false;
    if ((denied & right) != 0 && !TakeShared(fd, DenyRange(right))) return false;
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
