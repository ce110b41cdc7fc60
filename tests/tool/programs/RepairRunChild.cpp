// One run of the repair tool in a process of its own, for the tests that kill the tool: it
// works on the sample installation of the prefix named by REPAIR_PREFIX, plays the user, and
// stops itself (SIGSTOP) before the write of the run numbered REPAIR_STOP_AT (from 1), so that
// the parent kills it exactly there. Without a stop the run ends and the test passes when the
// tool's exit code is 0.

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdlib>

#include "platform/win/Library.h"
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

}  // namespace
