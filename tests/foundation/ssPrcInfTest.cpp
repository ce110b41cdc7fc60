#include "foundation/ssPrcInf.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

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
// by another, in a folder made sticky, and a wait for it beyond its limit names the holder.
TEST(DiVadiGuardTest, AnotherUserTakesAndWaitsForTheLockOfTheFirst) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second user needs root";
  const fixtures::TFolderForOthers base("divadi-guard", 0755);
  const fs::path folder = base.Path() / "lock-folder";
  const mode_t umask = ::umask(022);
  std::optional<TDiVadiGuard> first(std::in_place, std::chrono::seconds(1), folder);
  ::umask(umask);
  EXPECT_EQ(fs::status(folder).permissions(), fs::perms(01777));
  EXPECT_EQ(fs::status(folder / "lock").permissions(), fs::perms(0644));
  const auto waited = fixtures::RunAsOtherUser([&] {
    try {
      TDiVadiGuard second(std::chrono::milliseconds(300), folder);
    } catch (const TDiVadiGuard::EBusy& error) {
      return error.Holder.starts_with("process " + std::to_string(::getppid()) + " of user root: ") ? 0 : 1;
    }
    return 2;
  });
  EXPECT_EQ(waited, 0) << "1: the holder not named, 2: the lock taken while held";
  first.reset();
  EXPECT_EQ(fixtures::RunAsOtherUser([&] {
              TDiVadiGuard second(std::chrono::seconds(1), folder);
              return 0;
            }),
            0);
}

// What another user leaves at the lock's names is followed nowhere and changed in nothing: the
// guard of the tests and the demo's turn (hold_divadi_lock) each refuse it, naming it and its
// owner, and the file or folder a link points to keeps its mode and stays absent where absent.
TEST(DiVadiGuardTest, WhatAnotherUserLeavesAtTheLocksNamesIsRefusedAndNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second user needs root";
  const fixtures::TFolderForOthers base("divadi-guard", 0755);
  // Root's: a file of mode 0600, a folder of mode 0700, and a name in it that is not there.
  const fs::path file = base.Path() / "file";
  const fs::path closed = base.Path() / "closed";
  const fs::path absent = closed / "absent";
  const fs::path folder = base.Path() / "lock-folder";
  const fs::path lock = folder / "lock";
  const struct {
    const char* Name;
    std::function<bool()> Plant;  // as the other user, in base made open to all for the moment
    const char* Named;
  } cases[] = {
      {"a link to a file, in a sticky folder of that user's",
       [&] { return ::mkdir(folder.c_str(), 0777) == 0 && ::chmod(folder.c_str(), 01777) == 0 &&
                    ::symlink(file.c_str(), lock.c_str()) == 0; },
       "is a link to "},
      {"a link to a name not there",
       [&] { return ::mkdir(folder.c_str(), 0777) == 0 && ::chmod(folder.c_str(), 01777) == 0 &&
                    ::symlink(absent.c_str(), lock.c_str()) == 0; },
       "is a link to "},
      {"a link as the folder", [&] { return ::symlink(closed.c_str(), folder.c_str()) == 0; }, "is a link to "},
      {"a folder of that user's without the sticky bit",
       [&] { return ::mkdir(folder.c_str(), 0777) == 0 && ::chmod(folder.c_str(), 0777) == 0; },
       "is a folder of user nobody, mode 0777, without the sticky bit"},
  };
  const auto guard = [&] {
    TDiVadiGuard taken(std::chrono::seconds(1), folder);
    return std::string();
  };
  const auto demo = [&] {
    const std::string command = std::string(HOLD_DIVADI_LOCK_PROGRAM) + " " + folder.string() + " /bin/true 2>&1";
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    for (char buffer[256]; std::fgets(buffer, sizeof buffer, pipe) != nullptr;) output += buffer;
    return ::pclose(pipe) == 0 ? std::string() : output;
  };
  for (const auto& c : cases) {
    for (const auto& [side, run] : {std::pair<const char*, std::function<std::string()>>{"the guard", guard},
                                    {"the demo's turn", demo}}) {
      SCOPED_TRACE(std::string(c.Name) + ", " + side);
      fs::remove_all(folder);
      fs::remove_all(closed);
      std::ofstream(file) << "root's";
      fs::permissions(file, fs::perms(0600));
      fs::create_directory(closed);
      fs::permissions(closed, fs::perms(0700));
      fs::permissions(base.Path(), fs::perms(0777));
      ASSERT_EQ(fixtures::RunAsOtherUser([&] { return c.Plant() ? 0 : 1; }), 0);
      fs::permissions(base.Path(), fs::perms(0755));
      std::string refusal;
      try {
        refusal = run();
      } catch (const std::runtime_error& error) {
        refusal = error.what();
      }
      EXPECT_NE(refusal.find(c.Named), std::string::npos) << refusal;
      EXPECT_NE(refusal.find("nobody"), std::string::npos) << refusal;
      EXPECT_EQ(fs::status(file).permissions(), fs::perms(0600));
      EXPECT_EQ(fs::status(closed).permissions(), fs::perms(0700));
      EXPECT_FALSE(fs::exists(absent));
      EXPECT_FALSE(fs::exists(closed / "lock"));
    }
  }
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
