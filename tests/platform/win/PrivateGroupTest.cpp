#include "platform/win/PrivateGroup.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/fixtures/OtherUser.h"
#include "tests/platform/win/FileTestSupport.h"

namespace {

constexpr gid_t kGroup = 47311;

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// IsPrivateGroup(kGroup, root) in a child that sees the account files given in place of the
// system's; -1 when the child could not put them in place.
int PrivateInFiles(const fs::path& folder, const std::string& groups, const std::string& accounts) {
  WriteLinuxFile(folder / "group", ReadLinuxFile("/etc/group") + groups);
  WriteLinuxFile(folder / "passwd", ReadLinuxFile("/etc/passwd") + accounts);
  const pid_t child = ::fork();
  if (child == 0) {
    const bool placed = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                        ::mount((folder / "group").c_str(), "/etc/group", nullptr, MS_BIND, nullptr) == 0 &&
                        ::mount((folder / "passwd").c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) == 0;
    ::_exit(!placed ? 2 : IsPrivateGroup(kGroup, 0) ? 1 : 0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) == 2) return -1;
  return WEXITSTATUS(status);
}

// A group whose entry or whose member's account is longer than a first buffer holds is read
// whole: another user in it is found. A group that cannot be looked up may hold anyone.
TEST(PrivateGroupTest, LongEntriesAreReadWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to put account files in place";
  const fs::path folder = fs::temp_directory_path() / ("private-group-" + std::to_string(::getpid()));
  const std::string other = std::to_string(fixtures::kOtherUid);
  const std::string group = std::to_string(kGroup);
  struct TCase {
    const char* Name;
    std::string Groups;
    std::string Accounts;
    int Private;
  } cases[] = {
      {"a group of root alone", "privtest:x:" + group + ":root\n", "", 1},
      {"a group without an entry", "", "", 0},
      {"many members", "privtest:x:" + group + ":root" + Repeated(",nobody", 3000) + "\n", "", 0},
      {"a long account whose own group it is", "privtest:x:" + group + ":\n",
       "longtest:x:" + other + ":" + group + ":" + std::string(20000, 'g') + ":/nonexistent:/usr/sbin/nologin\n", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(PrivateInFiles(folder, c.Groups, c.Accounts), c.Private);
  }
  fs::remove_all(folder);
}

}  // namespace
