// One run of the repair tool in a process of its own, for the tests that kill the tool: it
// works on the sample installation of the prefix named by REPAIR_PREFIX, plays the user, and
// stops itself (SIGSTOP) before the write of the run numbered REPAIR_STOP_AT (from 1), so that
// the parent kills it exactly there. Without a stop the run ends and the test passes when the
// tool's exit code is 0.

#include <gtest/gtest.h>

#include <signal.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "platform/db/Connection.h"
#include "platform/db/FirebirdClient.h"
#include "platform/vcl/Signals.h"
#include "platform/win/Library.h"
#include "platform/win/PathMap.h"
#include "tests/fixtures/SampleInstallation.h"
#include "tests/screen/ScreenTestSupport.h"
#include "tests/tool/RepairUser.h"
#include "tool/TQVBugMain.h"
#include "tool/TQVBugRestoreMain.h"

namespace {

using namespace repair_test;

class RepairRunChild : public ScreenTest {};

TEST_F(RepairRunChild, RunsTheToolUntilTheNamedWrite) {
  const char* prefix = std::getenv("REPAIR_PREFIX");
  const char* stopAt = std::getenv("REPAIR_STOP_AT");
  ASSERT_TRUE(prefix != nullptr && stopAt != nullptr);
  ASSERT_EQ(setenv("WINEPREFIX", prefix, 1), 0);
  SetProgramFileName(String(fixtures::SampleToolFile));
  const int stopBefore = std::atoi(stopAt);
  int writes = 0;
  TfmRestoreMain::BeforeWrite = [&] {
    if (++writes == stopBefore) raise(SIGSTOP);
  };
  TRun run;
  TUser user(run, [](TCustomForm* form, const TControl* control) {
    Click(form, CenterPoint(ClientBounds(control)));
  });
  EXPECT_EQ(RunRepairTool(), 0);
}

// With REPAIR_HANG_ATTACH set, the attach of the client's database raises SIGTERM and never
// returns; the child is set up as the program's main sets the program up, so that it ends as
// the program would.
TEST_F(RepairRunChild, EndsAsTheProgramWhenTheAttachHangs) {
  const char* prefix = std::getenv("REPAIR_PREFIX");
  if (prefix == nullptr || std::getenv("REPAIR_HANG_ATTACH") == nullptr) GTEST_SKIP() << "a child of the fault tests";
  ASSERT_EQ(setenv("WINEPREFIX", prefix, 1), 0);
  SetProgramFileName(String(fixtures::SampleToolFile));
  const std::filesystem::path client =
      MapWindowsPath(fixtures::YearDatabasePath(fixtures::ClientDataPath)).Path;
  SetAttachPrelude([client](const std::filesystem::path& file) {
    if (file != client) return;
    // To the process: the attach's thread keeps the signal blocked.
    kill(getpid(), SIGTERM);
    for (;;) pause();
  });
  TerminateOnSignals();
  EndLingeringProcess(std::chrono::milliseconds(500), recStopped, ShutdownEngine);
  TRun run;
  TUser user(run, [](TCustomForm* form, const TControl* control) {
    Click(form, CenterPoint(ClientBounds(control)));
  });
  RunRepairTool();
  ADD_FAILURE() << "the run returned";
}

}  // namespace
