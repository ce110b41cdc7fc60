/*
 * Creates a lock file exclusively or, when the name is taken, opens what is there and checks the
 * descriptor itself, so a later swap of the name cannot change what was checked.
 */
#include "platform/win/LockFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/NewEntryMode.h"

bool IsOwnLockFile(int fd) {
  struct stat status{};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
         status.st_nlink == 1;
}

int OpenLockFile(const std::filesystem::path& path) {
  constexpr int kFlags = O_RDWR | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK;
  // A file that appears or goes between the two opens is tried again.
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(path.c_str(), kFlags | O_CREAT | O_EXCL, kLockFileMode);
    if (fd >= 0) {
      // The umask can clear bits of the mode passed to open, so it is set again here.
      if (::fchmod(fd, kLockFileMode) == 0) return fd;
      const int error = errno;
      ::close(fd);
      errno = error;
      return -1;
    }
    if (errno != EEXIST) return -1;
    fd = ::open(path.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT) continue;
    if (fd < 0) {
      // A link gives ELOOP and a socket ENXIO; callers see both as refused.
      if (errno == ELOOP || errno == ENXIO) errno = EACCES;
      return -1;
    }
    if (IsOwnLockFile(fd)) return fd;
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  errno = EACCES;
  return -1;
}
