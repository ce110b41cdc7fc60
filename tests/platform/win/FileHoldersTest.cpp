#include "platform/win/FileHolders.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/win/Descriptor.h"
#include "tests/fixtures/OtherUser.h"
#include "tests/platform/win/FileTestSupport.h"

namespace {

enum class THold { hOpen, hFlock, hPosixLock, hOfdLock };

constexpr off_t kOfdByte = (off_t{1} << 62) + 3;

// A child that holds the file as asked, as this user or as the other one, until it is killed.
class THoldingChild {
 public:
  THoldingChild(const fs::path& file, THold hold, bool otherUser, const fs::path& companion = {}) {
    int ready[2];
    if (::pipe(ready) != 0) throw std::runtime_error("pipe");
    FPid = ::fork();
    if (FPid == 0) {
      ::close(ready[0]);
      if (otherUser && !fixtures::BecomeOtherUser()) ::_exit(2);
      const int fd = ::open(file.c_str(), O_RDWR);
      if (!companion.empty() && ::mmap(nullptr, 4, PROT_READ, MAP_SHARED, ::open(companion.c_str(), O_RDONLY), 0) == MAP_FAILED) {
        ::_exit(1);
      }
      struct flock lock {};
      lock.l_type = F_RDLCK;
      lock.l_whence = SEEK_SET;
      lock.l_start = hold == THold::hOfdLock ? kOfdByte : 0;
      lock.l_len = 1;
      const bool held = fd >= 0 && (hold == THold::hOpen || (hold == THold::hFlock && ::flock(fd, LOCK_SH) == 0) ||
                                    (hold == THold::hPosixLock && ::fcntl(fd, F_SETLK, &lock) == 0) ||
                                    (hold == THold::hOfdLock && ::fcntl(fd, F_OFD_SETLK, &lock) == 0));
      if (!held || ::write(ready[1], "h", 1) != 1) ::_exit(1);
      ::pause();
      ::_exit(0);
    }
    ::close(ready[1]);
    char answer = 0;
    FReady = ::read(ready[0], &answer, 1) == 1;
    ::close(ready[0]);
  }
  ~THoldingChild() {
    ::kill(FPid, SIGKILL);
    ::waitpid(FPid, nullptr, 0);
  }
  THoldingChild(const THoldingChild&) = delete;
  THoldingChild& operator=(const THoldingChild&) = delete;

  pid_t Pid() const { return FPid; }
  bool Ready() const { return FReady; }

 private:
  pid_t FPid = 0;
  bool FReady = false;
};

// Each holder is found with what it holds: its own user, its descriptions of the file and the
// locks they carry, and whether it maps a companion file; this process, which has the
// file open too, and the holders of another file alone are not. Another user's process is
// found too (by its lock, and by its descriptors where this process may read them).
TEST(FileHoldersTest, EveryProcessThatHoldsTheFileIsFoundWithItsLocks) {
  const fixtures::TOtherUsersFolder folder;
  const fs::path file = folder.Path() / "held";
  const fs::path other = folder.Path() / "other";
  WriteLinuxFile(file, "data");
  WriteLinuxFile(other, "data");
  ::chmod(file.c_str(), 0666);
  ::chmod(other.c_str(), 0666);
  struct stat info {};
  struct stat companion {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  ASSERT_EQ(::stat(other.c_str(), &companion), 0);
  struct TCase {
    const char* Name;
    THold Hold;
    bool OtherUser;
    bool ProcessLock;
    std::vector<long long> LockStarts;
    bool Companion = false;
  };
  const TCase cases[] = {
      {"an open alone", THold::hOpen, false, false, {}},
      {"a lock of the whole file", THold::hFlock, false, true, {}},
      {"a byte lock of the process", THold::hPosixLock, false, true, {}},
      {"a byte lock of the description", THold::hOfdLock, false, false, {kOfdByte}},
      {"another user's lock of the whole file", THold::hFlock, true, true, {}},
      {"an open beside the companion mapped", THold::hOpen, false, false, {}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.OtherUser && ::geteuid() != 0) continue;
    const THoldingChild holder(file, c.Hold, c.OtherUser, c.Companion ? other : fs::path());
    const THoldingChild elsewhere(other, THold::hFlock, false);
    ASSERT_TRUE(holder.Ready() && elsewhere.Ready());
    // Opened after the children, which would have inherited it.
    const TDescriptor own(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(own.Get(), LOCK_SH), 0);
    const std::vector<TFileHolder> holders =
        FileHolders({info.st_dev, info.st_ino}, {{companion.st_dev, companion.st_ino}});
    ASSERT_EQ(holders.size(), 1u);
    const TFileHolder& found = holders[0];
    EXPECT_EQ(found.Pid, holder.Pid());
    EXPECT_EQ(found.Owner, c.OtherUser ? fixtures::kOtherUid : ::geteuid());
    EXPECT_EQ(found.HoldsProcessLock, c.ProcessLock);
    EXPECT_EQ(found.MapsCompanion, c.Companion);
    ASSERT_EQ(found.Opens.size(), 1u);
    EXPECT_EQ(found.Opens[0].LockStarts, c.LockStarts);
  }
}

}  // namespace
