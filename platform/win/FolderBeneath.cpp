/*
 * Walks down from a base folder by descriptor: each step opens one name relative to the folder
 * already held and refuses a link. Enter can make a missing folder first and then opens it the
 * same way. Each object owns its descriptor, so a path from EntryPath is of use only while the
 * object lives.
 */
#include "platform/win/FolderBeneath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/FileFaults.h"
#include "platform/win/NewEntryMode.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinError.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// A missing name, a link or a file where a folder was to be is a path not found, as on Windows.
void FailOnTheWay(int error) {
  SetLastError(error == ENOENT || error == ELOOP || error == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(error));
}

// Makes the folder name inside folderFd, as the user's (NewEntryMode.h); false with errno set.
bool MakeFolderAt(int folderFd, const std::string& name) {
  if (!EnterFileOperation(TFileOperation::foMkDir)) {
    // Zero tells Enter that the last error is already set and must not be replaced.
    errno = 0;
    return false;
  }
  // The folder starts private and gets its final mode by fchmod, which the umask does not cut. One
  // that another process made meanwhile counts as success and keeps its mode.
  if (::mkdirat(folderFd, name.c_str(), 0700) != 0) return errno == EEXIST;
  const int made = ::openat(folderFd, name.c_str(), kFolderFlags);
  if (made < 0) return false;
  const bool set = ::fchmod(made, NewFolderMode(IsGroupFolder(folderFd))) == 0;
  // Saved because close may change errno.
  const int error = errno;
  ::close(made);
  errno = error;
  return set;
}

}  // namespace

std::unique_ptr<TFolderBeneath> TFolderBeneath::OpenBase(const fs::path& base) {
  const int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    FailOnTheWay(errno);
    return nullptr;
  }
  return std::unique_ptr<TFolderBeneath>(new TFolderBeneath(fd));
}

TFolderBeneath::~TFolderBeneath() { ::close(FFd); }

std::unique_ptr<TFolderBeneath> TFolderBeneath::Enter(const String& name, bool create) const {
  const std::string spelled = Spelling(name);
  int fd = ::openat(FFd, spelled.c_str(), kFolderFlags);
  if (fd < 0 && errno == ENOENT && create) {
    if (!MakeFolderAt(FFd, spelled)) {
      if (errno == 0) return nullptr;  // the fault injection's error is set
      FailOnTheWay(errno);
      return nullptr;
    }
    // Opened with the same flags, so a link that took the name meanwhile is refused.
    fd = ::openat(FFd, spelled.c_str(), kFolderFlags);
  }
  if (fd < 0) {
    FailOnTheWay(errno);
    return nullptr;
  }
  return std::unique_ptr<TFolderBeneath>(new TFolderBeneath(fd));
}

std::string TFolderBeneath::Spelling(const String& name) const {
  return FindNameInFolder(EntryPath(std::string()), name).value_or(StringToUtf8(name));
}

fs::path TFolderBeneath::EntryPath(const std::string& entry) const {
  // Descriptor 7 and "a.txt" give "/proc/self/fd/7/a.txt", which holds in this process only.
  const fs::path folder = "/proc/self/fd/" + std::to_string(FFd);
  return entry.empty() ? folder : folder / entry;
}
