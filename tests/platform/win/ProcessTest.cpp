#include "platform/win/Process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/rtl/StrUtils.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Prefix.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

class ProcessTest : public TPrefixTest {
 protected:
  void TearDown() override { Stop(); }

  // Starts program (sleep, or a copy of it) with argv[0], working folder and environment
  // given, and waits until it runs under the name asked for.
  void Start(const fs::path& program, const std::string& argument, const fs::path& folder,
             const std::vector<std::string>& environment) {
    FChild = ::fork();
    ASSERT_GE(FChild, 0);
    if (FChild == 0) {
      std::vector<char*> envp;
      for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
      envp.push_back(nullptr);
      if (::chdir(folder.c_str()) != 0) ::_exit(126);
      char seconds[] = "30";
      char* argv[] = {const_cast<char*>(argument.c_str()), seconds, nullptr};
      ::execve(program.c_str(), argv, envp.data());
      ::_exit(127);
    }
    for (int i = 0; i < 500 && FirstArgument() != argument; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // A copy of sleep under FName in folder, started by its path.
  void StartDiVadi(const fs::path& folder) {
    fs::create_directories(folder);
    const fs::path program = folder / StringToUtf8(FName);
    fs::copy_file("/bin/sleep", program, fs::copy_options::overwrite_existing);
    Start(program, program.string(), folder, {});
  }

  std::string FirstArgument() const {
    const std::string cmdline = ReadLinuxFile(fs::path("/proc") / std::to_string(FChild) / "cmdline");
    return cmdline.substr(0, cmdline.find('\0'));
  }

  void Stop() {
    if (FChild <= 0) return;
    ::kill(FChild, SIGKILL);
    ::waitpid(FChild, nullptr, 0);
    FChild = 0;
  }

  bool Listed() const {
    for (const auto& entry : ProcessSnapshot()) {
      if (entry.ProcessID == static_cast<Cardinal>(FChild)) return true;
    }
    return false;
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
  StartDiVadi(OnC("ZEL"));
  const auto entry = ProcessEntry(static_cast<Cardinal>(FChild));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->ExeFile, FName);
  EXPECT_EQ(entry->ParentProcessID, GetCurrentProcessId());
  EXPECT_TRUE(IsProcessRunning(LowerCase(FName)));
  EXPECT_TRUE(IsProcessRunning(u"C:\\ZEL\\" + UpperCase(FName)));
  EXPECT_EQ(ProcessImagePath(static_cast<Cardinal>(FChild)), u"C:\\ZEL\\" + FName);
  EXPECT_FALSE(IsProcessRunning(ChangeFileExt(FName, u"")));
  EXPECT_FALSE(IsProcessRunning(u""));
  Stop();
  EXPECT_FALSE(IsProcessRunning(LowerCase(FName)));
}

TEST_F(ProcessTest, AnEndedProgramNotYetReapedIsNoLongerListed) {
  StartDiVadi(OnC("ZEL"));
  ASSERT_TRUE(IsProcessRunning(FName));
  ::kill(FChild, SIGKILL);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(FChild), &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(IsProcessRunning(FName));
}

// A native program belongs to the prefix whose folder or drive holds it; Z: is the whole
// machine and holds nothing of its own.
TEST_F(ProcessTest, ANativeProgramIsListedWhenItLiesInThePrefixOrOnOneOfItsDrives) {
  const fs::path driveD = FPrefix.MakeFolder("d");
  MapDrive(u'D', driveD);
  // As Wine maps it; the project itself maps no drive to the root.
  fs::create_directory_symlink("/", DosDevicesPath() / "z:");
  const struct {
    fs::path Folder;
    bool Listed;
  } cases[] = {
      {OnC("ZEL/Zu2015"), true},
      {FPrefix.Root() / "bin", true},
      {driveD / "ZEL", true},
      {FPrefix.MakeFolder("outside"), false},
  };
  for (const auto& c : cases) {
    StartDiVadi(c.Folder);
    EXPECT_EQ(Listed(), c.Listed) << c.Folder;
    EXPECT_EQ(IsProcessRunning(FName), c.Listed) << c.Folder;
    EXPECT_TRUE(ProcessEntry(static_cast<Cardinal>(FChild))) << c.Folder;
    Stop();
  }
}

// Wine's loader runs a Windows program with argv[0] as it was asked to start it, and runs it
// for the prefix of its WINEPREFIX, else ~/.wine. A copy of sleep under the loader's name
// stands in for it here.
TEST_F(ProcessTest, AProgramUnderWineIsFoundHoweverItWasStartedAndOnlyInItsOwnPrefix) {
  const fs::path loader = FPrefix.MakeFolder("wine") / "wine64";
  fs::copy_file("/bin/sleep", loader);
  const fs::path folder = OnC("ZEL/DiVadi");
  fs::create_directories(folder);
  const std::string program = (folder / StringToUtf8(FName)).string();
  const String windowsPath = u"C:\\ZEL\\DiVadi\\" + FName;
  const std::string ownPrefix = "WINEPREFIX=" + FPrefix.Root().string();
  const fs::path home = FPrefix.MakeFolder("home");
  fs::create_directory_symlink(FPrefix.Root(), home / ".wine");
  const fs::path otherPrefix = FPrefix.MakeFolder("other");
  const std::string name = StringToUtf8(FName);
  const struct {
    std::string Argument;
    fs::path Folder;
    std::string Environment;
    std::optional<String> ImagePath;  // none: not listed
  } cases[] = {
      {StringToUtf8(windowsPath), "/", ownPrefix, windowsPath},
      {StringToUtf8(LowerCase(windowsPath)), "/", ownPrefix, LowerCase(windowsPath)},
      {"DiVadi\\" + name, OnC("ZEL"), ownPrefix, windowsPath},
      {program, "/", ownPrefix, windowsPath},
      {name, folder, ownPrefix, windowsPath},
      {"./DiVadi/" + name, OnC("ZEL"), ownPrefix, windowsPath},
      {StringToUtf8(windowsPath), "/", "HOME=" + home.string(), windowsPath},
      {StringToUtf8(windowsPath), "/", "WINEPREFIX=" + otherPrefix.string(), std::nullopt},
      {program, "/", "HOME=" + otherPrefix.string(), std::nullopt},
  };
  for (const auto& c : cases) {
    Start(loader, c.Argument, c.Folder, {c.Environment});
    EXPECT_EQ(Listed(), c.ImagePath.has_value()) << c.Argument << " " << c.Environment;
    EXPECT_EQ(IsProcessRunning(UpperCase(FName)), c.ImagePath.has_value()) << c.Argument << " " << c.Environment;
    if (c.ImagePath) {
      EXPECT_EQ(ProcessImagePath(static_cast<Cardinal>(FChild)), c.ImagePath) << c.Argument;
    }
    Stop();
  }
}

// Processes end while a snapshot reads them; such a process is skipped, never an error.
TEST_F(ProcessTest, SnapshotsWhileProcessesComeAndGoNeverFail) {
  std::atomic<bool> done = false;
  std::thread churn([&] {
    while (!done) {
      const pid_t child = ::fork();
      if (child == 0) ::_exit(0);
      if (child > 0) ::waitpid(child, nullptr, 0);
    }
  });
  for (int i = 0; i < 40; ++i) EXPECT_NO_THROW(ProcessSnapshot());
  done = true;
  churn.join();
}

}  // namespace
