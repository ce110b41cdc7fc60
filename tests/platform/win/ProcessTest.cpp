#include "platform/win/Process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/rtl/StrUtils.h"
#include "platform/win/FileUtils.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

class ProcessTest : public TPrefixTest {
 protected:
  void TearDown() override { Stop(); }

  // Starts a copy of sleep under FName and waits until it runs under that name.
  void StartDiVadi() {
    const fs::path program = FPrefix.MakeFolder("bin") / StringToUtf8(FName);
    fs::copy_file("/bin/sleep", program);
    FChild = ::fork();
    ASSERT_GE(FChild, 0);
    if (FChild == 0) {
      ::execl(program.c_str(), program.c_str(), "30", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 500 && !ProcessEntryNamed(FName); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  void Stop() {
    if (FChild <= 0) return;
    ::kill(FChild, SIGKILL);
    ::waitpid(FChild, nullptr, 0);
    FChild = 0;
  }

  std::optional<TProcessEntry> ProcessEntryNamed(const String& name) const {
    const auto entry = ProcessEntry(static_cast<Cardinal>(FChild));
    if (entry && entry->ExeFile == name) return entry;
    return std::nullopt;
  }

  pid_t FChild = 0;
  // Test programs run in parallel, so each names its stand-in after itself.
  const String FName = u"DiVadi" + Utf8ToString(std::to_string(::getpid())) + u".exe";
};

TEST_F(ProcessTest, FindsItsOwnProcessByItsImageName) {
  const String own = Utf8ToString(fs::read_symlink("/proc/self/exe").filename().string());
  bool listed = false;
  for (const auto& entry : ProcessSnapshot()) {
    if (entry.ProcessID == GetCurrentProcessId()) {
      listed = true;
      EXPECT_EQ(entry.ExeFile, own);
      EXPECT_EQ(entry.ParentProcessID, static_cast<Cardinal>(::getppid()));
    }
  }
  EXPECT_TRUE(listed);
  EXPECT_TRUE(IsProcessRunning(own));
}

TEST_F(ProcessTest, AStartedProgramIsFoundWithoutRegardToCaseUntilItEnds) {
  StartDiVadi();
  const auto entry = ProcessEntryNamed(FName);
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->ParentProcessID, GetCurrentProcessId());
  EXPECT_TRUE(IsProcessRunning(LowerCase(FName)));
  EXPECT_TRUE(IsProcessRunning(u"C:\\ZEL\\" + UpperCase(FName)));
  EXPECT_FALSE(IsProcessRunning(ChangeFileExt(FName, u"")));
  EXPECT_FALSE(IsProcessRunning(u""));
  Stop();
  EXPECT_FALSE(IsProcessRunning(LowerCase(FName)));
}

TEST_F(ProcessTest, AnEndedProgramNotYetReapedIsNoLongerListed) {
  StartDiVadi();
  ASSERT_TRUE(ProcessEntryNamed(FName));
  ::kill(FChild, SIGKILL);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(FChild), &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(IsProcessRunning(FName));
}

// A program run by Wine carries its Windows path as argv[0].
TEST_F(ProcessTest, TheImageNameOfAWindowsProgramComesFromItsWindowsPath) {
  const std::string windowsPath = "C:\\Program Files (x86)\\ZEL\\" + StringToUtf8(FName);
  FChild = ::fork();
  ASSERT_GE(FChild, 0);
  if (FChild == 0) {
    ::execl("/bin/sleep", windowsPath.c_str(), "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  for (int i = 0; i < 500 && !ProcessEntryNamed(FName); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(IsProcessRunning(UpperCase(FName)));
  EXPECT_EQ(ProcessImagePath(static_cast<Cardinal>(FChild)), u"C:\\Program Files (x86)\\ZEL\\" + FName);
}

}  // namespace
