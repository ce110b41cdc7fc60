// The repair tool's program in a real window: started as a child process on the sample
// installation under an X server of the test's own, "復旧開始" clicked and the summary confirmed
// through X itself, the program's exit code and the repaired database checked afterwards; and
// the program started without a usable display.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Convert.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "tests/fixtures/DiVadiGuard.h"
#include "tests/fixtures/SampleInstallation.h"
#include "tests/fixtures/TestDatabase.h"
#include "tests/fixtures/XServer.h"
#include "tests/platform/vcl/VclTestSupport.h"
#include "tests/tool/RepairProgram.h"
#include "tool/TQVBugClientLock.h"
#include "tool/TQVBugMain.h"

namespace {

using namespace fixtures;
using namespace std::chrono_literals;

// The program installed in the sample installation, as the demo installs it.
class RepairToolProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PinTestFonts();
    AddSampleInstallation();
    // The program finds its own folder through the drives, so it is installed inside C:.
    FProgram = FSuite.Prefix().DriveC() / "ZEL" / "QVBugRestore" / "TQVBugRestore.exe";
    std::filesystem::copy_file(TQVBUGRESTORE_PROGRAM, FProgram);
  }

  const TDiVadiGuard FGuard;
  TSuiteInstallation FSuite;
  std::filesystem::path FProgram;
};

class RepairToolWindowTest : public RepairToolProgramTest {
 protected:
  void SetUp() override {
    if (FServer.Display().empty()) GTEST_SKIP() << "Xvfb could not start, so there is no display to test on";
    RepairToolProgramTest::SetUp();
  }

  // The program started on the display, its repair started by a click once its form shows;
  // nothing (the program killed) when it did not start or its form did not open.
  std::unique_ptr<TChild> StartRepair() {
    const std::optional<pid_t> pid = Spawn({"env", "DISPLAY=" + FServer.Display(), FProgram.string()});
    if (!pid) return nullptr;
    auto tool = std::make_unique<TChild>(*pid);
    const std::optional<std::string> form = WaitForWindow(FServer.Display(), RepairFormCaption);
    if (!form) return nullptr;
    EXPECT_TRUE(ClickRestoreStart(FServer.Display(), *form));
    return tool;
  }

  TXServer FServer;
};

// Without a usable display the program says so, naming the display, and ends at once, before
// it takes its client: it neither runs on unseen nor keeps the client from the next start.
TEST_F(RepairToolProgramTest, WithoutAUsableDisplayTheProgramSaysSoAndEndsBeforeTakingItsClient) {
  TStandInProcess mainApp(FSuite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe");
  const std::string nothing = DisplayNothingListensOn();
  const struct {
    std::vector<std::string> Environment;
    std::string Message;
  } cases[] = {
      {{"-u", "DISPLAY"}, "No X display: DISPLAY is not set"},
      {{"DISPLAY=" + nothing}, "Cannot open the X display " + nothing},
  };
  const std::filesystem::path errors = FSuite.Prefix().Root() / "errors.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    std::vector<std::string> command{"env"};
    command.insert(command.end(), c.Environment.begin(), c.Environment.end());
    command.push_back(FProgram.string());
    const std::optional<pid_t> pid = Spawn(command, errors.string());
    ASSERT_TRUE(pid);
    TChild tool(*pid);
    EXPECT_EQ(tool.WaitForExit(), std::optional<int>(1));
    std::ifstream written(errors);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), c.Message + "\n");
    EXPECT_FALSE(FileExists(TRepairClientLock::FileName(SampleOfficeCode, SampleClientCode)));
  }
}

TEST_F(RepairToolWindowTest, AClickThroughXRunsTheRepairAndTheConfirmedSummaryEndsTheProgram) {
  TStandInProcess mainApp(FSuite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe");
  const std::string& display = FServer.Display();
  const std::unique_ptr<TChild> tool = StartRepair();
  ASSERT_TRUE(tool) << "the program started and its form opened";
  EXPECT_TRUE(ConfirmSummary(display)) << "the summary box opened and was confirmed";

  EXPECT_EQ(tool->WaitForExit(), std::optional<int>(0));
  EXPECT_EQ(StoredCodes(), ExpectedCodes());
}

// A termination signal once the run has used the database (its employee log cannot be made,
// so the run stops and the error's box is shown) ends the program through its own way out,
// every time: with the exit code of a failed run, never a crash. The engine's own handling of
// the signal raced with that way out, so the test gives a race a few chances.
TEST_F(RepairToolWindowTest, ATerminationSignalAfterTheDatabaseWasUsedEndsTheProgramCleanly) {
  TStandInProcess mainApp(FSuite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe");
  std::filesystem::create_directory(MapWindowsPath(String(SampleEmployeeLog)).Path);
  const std::string& display = FServer.Display();
  for (int attempt = 1; attempt <= 4; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    const std::unique_ptr<TChild> tool = StartRepair();
    ASSERT_TRUE(tool) << "the program started and its form opened";
    ASSERT_TRUE(WaitForWindow(display, "TQVBugRestore")) << "the error's box opened";
    kill(tool->Pid(), SIGTERM);
    EXPECT_EQ(tool->WaitForExit(), std::optional<int>(1));
  }
}

// The main thread of the process sits in an open that has not returned.
bool WaitsInOpen(pid_t pid) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  std::string number;
  return syscall >> number && number == std::to_string(SYS_openat);
}

// A termination signal while the run waits where the signal cannot reach the message loop (a
// municipality table that is a FIFO nobody writes, which blocks its open) still ends the
// program, with the exit code of a stopped run, before the first slip is written.
TEST_F(RepairToolWindowTest, ATerminationSignalEndsTheProgramEvenWhileItWaitsInAnOpen) {
  TStandInProcess mainApp(FSuite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe");
  const std::filesystem::path table = FSuite.Prefix().DriveC() / "ZEL" / "Data" / "MuniCode.csv";
  std::filesystem::remove(table);
  ASSERT_EQ(mkfifo(table.c_str(), 0600), 0);
  const std::map<Integer, TCodes> before = StoredCodes();
  const std::unique_ptr<TChild> tool = StartRepair();
  ASSERT_TRUE(tool) << "the program started and its form opened";
  bool waiting = false;
  for (auto deadline = std::chrono::steady_clock::now() + WaitLimit;
       !waiting && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(200ms);
    waiting = WaitsInOpen(tool->Pid()) && (std::this_thread::sleep_for(200ms), WaitsInOpen(tool->Pid()));
  }
  ASSERT_TRUE(waiting) << "the run waits in the table's open";
  kill(tool->Pid(), SIGTERM);
  EXPECT_EQ(tool->WaitForExit(), std::optional<int>(recStopped));
  EXPECT_EQ(StoredCodes(), before);
}

}  // namespace
