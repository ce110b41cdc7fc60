#include "foundation/ssPrcInf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/rtl/StrUtils.h"
#include "tests/fixtures/DiVadiGuard.h"
#include "tests/fixtures/OtherUser.h"
#include "tests/fixtures/WindowsIdentity.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

class ssPrcInfTest : public TPrefixTest {
 protected:
  static bool IsAlive(const String& exeName) {
    TssProcessInfo info;
    info.SetExeName(exeName);
    return info.isAlive();
  }

  // The process list holds the prefix's own programs: the stand-in lies on drive C.
  fs::path Folder() const { return FPrefix.DriveC() / "bin"; }
};

TEST_F(ssPrcInfTest, FindsTheMainApplicationWhileItRuns) {
  const TDiVadiGuard guard;
  TStandInProcess process(Folder(), "DiVadi.exe");
  EXPECT_TRUE(IsAlive(u"DiVadi.exe"));
  // The folder is dropped and letter case does not matter.
  EXPECT_TRUE(IsAlive(u"C:\\ZEL\\Zu2015\\DIVADI.EXE"));
  process.Stop();
  EXPECT_FALSE(IsAlive(u"DiVadi.exe"));
}

// The lock of the stand-in made by one user (with a umask that takes the others' write) is taken
// and removed by another, and a wait for it beyond its limit names the holder.
TEST(DiVadiGuardTest, AnotherUserTakesRemovesAndWaitsForTheLockOfTheFirst) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second user needs root";
  const fs::path folder = fs::temp_directory_path() / ("divadi-guard-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  const mode_t umask = ::umask(022);
  std::optional<TDiVadiGuard> first(std::in_place, std::chrono::seconds(1), folder);
  ::umask(umask);
  const auto waited = fixtures::RunAsOtherUser([&] {
    try {
      TDiVadiGuard second(std::chrono::milliseconds(300), folder);
    } catch (const std::runtime_error& error) {
      const std::string what = error.what();
      return what.find("held by process " + std::to_string(::getppid()) + " of user root: ") != std::string::npos ? 0
                                                                                                               : 1;
    }
    return 2;
  });
  EXPECT_EQ(waited, 0) << "1: the holder not named, 2: the lock taken while held";
  first.reset();
  EXPECT_EQ(fixtures::RunAsOtherUser([&] {
              { TDiVadiGuard second(std::chrono::seconds(1), folder); }
              return ::unlink((folder / "lock").c_str()) == 0 ? 0 : 1;
            }),
            0);
  EXPECT_FALSE(fs::exists(folder / "lock"));
  fs::remove_all(folder);
}

TEST_F(ssPrcInfTest, EmptyOrUnknownNamesAreNotAlive) {
  EXPECT_FALSE(IsAlive(u""));
  EXPECT_FALSE(IsAlive(u"C:\\ZEL\\"));
  EXPECT_FALSE(IsAlive(u"NoSuchProgram" + Utf8ToString(std::to_string(::getpid())) + u".exe"));
}

TEST_F(ssPrcInfTest, NT4EnumeratesTheProcessModules) {
  const TWindowsIdentityScope identity(WindowsIdentity(VER_PLATFORM_WIN32_NT, 4, 0, 1381));
  const std::string name = "Nt4Probe" + std::to_string(::getpid()) + ".exe";
  // The module file name is a Windows path: the program lies on a drive.
  TStandInProcess process(FPrefix.DriveC() / "bin", name);
  EXPECT_TRUE(IsAlive(u"c:\\" + UpperCase(Utf8ToString(name))));
  process.Stop();
  EXPECT_FALSE(IsAlive(Utf8ToString(name)));
}

}  // namespace
