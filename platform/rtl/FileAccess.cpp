/*
 * Opens files through a replaceable opener, or through POSIX calls when none is set, and wraps the
 * descriptor in a TFileHandle that closes it. SetFileOpener changes the one function object that
 * each later OpenFileHandle consults. Opening failures are thrown as EOSError, whereas operations
 * on an open handle report refusal by -1 or false.
 */
#include "platform/rtl/FileAccess.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/rtl/Exception.h"

namespace {

class TPosixFileHandle : public TFileHandle {
 public:
  explicit TPosixFileHandle(int fd) : FFd(fd) {}
  ~TPosixFileHandle() override { ::close(FFd); }
  // A copy would close the same descriptor a second time.
  TPosixFileHandle(const TPosixFileHandle&) = delete;
  TPosixFileHandle& operator=(const TPosixFileHandle&) = delete;

  Integer Read(void* buffer, Integer count) override {
    return static_cast<Integer>(::read(FFd, buffer, static_cast<size_t>(count)));
  }
  Integer Write(const void* buffer, Integer count) override {
    return static_cast<Integer>(::write(FFd, buffer, static_cast<size_t>(count)));
  }
  Int64 Seek(Int64 offset, Word origin) override {
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // Keeps the index inside the three-entry table, whose order follows fsFromBeginning,
    // fsFromCurrent and fsFromEnd.
    if (origin > fsFromEnd) return -1;
    return ::lseek(FFd, offset, kWhence[origin]);
  }
  Int64 Size() override {
    struct stat st;
    if (::fstat(FFd, &st) != 0) return -1;
    return st.st_size;
  }
  bool Truncate(Int64 size) override { return ::ftruncate(FFd, size) == 0; }

 private:
  int FFd;
};

int PosixFlags(Word mode) {
  // Tested first, since fmCreate has no access bits: 0xFF00 & 0x0003 is 0, which would open
  // read-only.
  if (IsCreateMode(mode)) return O_RDWR | O_CREAT | O_TRUNC;
  switch (AccessOfMode(mode)) {
    case fmOpenWrite:
      return O_WRONLY;
    case fmOpenReadWrite:
      return O_RDWR;
    default:
      return O_RDONLY;
  }
}

[[noreturn]] void RaiseErrno(int error) { throw EOSError(Utf8ToString(std::strerror(error)), error); }

// "C:..." and "\\server\share..." mean nothing to POSIX: opened as given, they would become
// oddly named files in the current folder.
bool IsWindowsFormName(const String& fileName) {
  const bool drive = fileName.size() >= 2 && fileName[1] == u':' &&
                     ((fileName[0] >= u'A' && fileName[0] <= u'Z') || (fileName[0] >= u'a' && fileName[0] <= u'z'));
  return drive || fileName.starts_with(u"\\\\");
}

TFileOpener& CurrentOpener() {
  static TFileOpener opener;
  return opener;
}

}  // namespace

void SetFileOpener(TFileOpener opener) { CurrentOpener() = std::move(opener); }

std::unique_ptr<TFileHandle> OpenFileHandle(const String& fileName, Word mode) {
  const TFileOpener& opener = CurrentOpener();
  // An installed opener receives names of Windows form too; the check below guards only the POSIX
  // default.
  if (opener) return opener(fileName, mode);
  if (IsWindowsFormName(fileName)) {
    throw EOSError(u"The Windows machine is not started (StartPlatform) before opening " + fileName, EINVAL);
  }
  return OpenPosixFile(fileName, mode);
}

std::unique_ptr<TFileHandle> OpenPosixFile(const String& fileName, Word mode) {
  // O_CLOEXEC keeps the descriptor out of programs started by exec, and the process's umask
  // narrows 0666.
  const int fd = ::open(StringToUtf8(fileName).c_str(), PosixFlags(mode) | O_CLOEXEC, 0666);
  if (fd < 0) RaiseErrno(errno);
  // Owns fd before the folder check, so the throw there closes it.
  auto handle = std::make_unique<TPosixFileHandle>(fd);
  // A folder opens on POSIX but is no file to stream.
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) RaiseErrno(EISDIR);
  return handle;
}
