// The repair tool against what goes wrong around it: a tool killed at any write, a second
// tool on the same client, a slip row locked by another program, odd text in the database.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/Cp932.h"
#include "platform/rtl/StringList.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinFile.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/XServer.h"
#include "tests/tool/RepairToolTest.h"

namespace {

using namespace fixtures;
using namespace repair_test;

// The slips of the small client of these tests, in the order of the run: three repairs and an
// empty address.
const std::vector<Integer> SmallClient = {1, 2, 3, 15};

class RepairToolFaultTest : public RepairToolTest {
 protected:
  void InstallSmallClient() {
    Install();
    StartMainApplication();
    Execute(u"delete from SAGENSEN where ID not in (1, 2, 3, 15)");
  }

  // Starts the tool in a child process that stops itself before its write stopAt.
  static pid_t StartChildRun(int stopAt) {
    const std::optional<pid_t> pid = Spawn({"env", std::string("REPAIR_PREFIX=") + std::getenv("WINEPREFIX"),
                                            "REPAIR_STOP_AT=" + std::to_string(stopAt), REPAIR_RUN_CHILD,
                                            "--gtest_filter=RepairRunChild.*"});
    if (!pid) throw std::runtime_error("cannot start the child run");
    return *pid;
  }

  // Whether the child stopped at its write; when it ran to its end instead, its exit code.
  static std::optional<int> WaitForStopOrExit(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, WUNTRACED);
    if (WIFSTOPPED(status)) return std::nullopt;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static void Kill(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }

  // The slips of the table that hold the codes of a repair; every other slip is unchanged.
  static std::set<Integer> RepairedSlips(const std::map<String, TRow>& before) {
    std::set<Integer> repaired;
    for (const auto& [id, row] : Rows(u"SAGENSEN", u"ID")) {
      SCOPED_TRACE(StringToUtf8(id));
      if (row == before.at(id)) continue;
      const auto codes = SampleRepairedCodes().at(StrToInt(id));
      EXPECT_EQ(Column(row, u"SAGENSEN", u"JUSHOTOWNCD"), IntToStr(codes.first));
      EXPECT_EQ(Column(row, u"SAGENSEN", u"KYUHOTOWNCD"), IntToStr(codes.second));
      repaired.insert(StrToInt(id));
    }
    return repaired;
  }

  // The client's two marks of the salary slips' totals: "1" calculated, "2" to be calculated.
  static std::pair<String, String> Marks() {
    const TRow client = Rows(u"KANYO", u"CD").at(u"1");
    return {Column(client, u"KANYO", u"SOUKATSURENDODIV"), Column(client, u"KANYO", u"IS_CHANGE_SAGENSEN")};
  }

  // The employees that the employee log on disk names, in order; it must be the log of a run
  // that handled the first of the small client's slips.
  static std::vector<Integer> LoggedEmployees() {
    const std::optional<AnsiString> log = WindowsFileBytes(SampleEmployeeLog);
    if (!log) return {};
    std::set<Integer> handled;
    for (Integer id : SmallClient) {
      if (*log == StringToAnsi(ExpectedEmployeeLog(handled))) break;
      handled.insert(id);
    }
    EXPECT_EQ(*log, StringToAnsi(ExpectedEmployeeLog(handled))) << "a log of the run's first employees";
    return {handled.begin(), handled.end()};
  }

  static String EmployeeLogFolder() { return ExtractFileDir(SampleEmployeeLog); }
};

const std::pair<String, String> CalculatedMarks = {u"1", u"1"};
const std::pair<String, String> MovedMarks = {u"2", u"2"};

// A stop before every write in turn: the client row, each slip, each log. The kill leaves the
// moved marks with any repaired slip, and the employee log names every repaired slip but the
// last; a run after it finishes the work.
TEST_F(RepairToolFaultTest, AToolKilledAtAnyWriteLeavesMarksAndLogThatMatchItsSlips) {
  for (int stopAt = 1;; ++stopAt) {
    SCOPED_TRACE("killed before write " + std::to_string(stopAt));
    TSuiteInstallation suite;
    InstallSmallClient();
    const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
    const pid_t child = StartChildRun(stopAt);
    const std::optional<int> exitCode = WaitForStopOrExit(child);
    if (exitCode) {
      EXPECT_EQ(*exitCode, 0) << "a run that was not stopped ends well";
      EXPECT_GT(stopAt, 8) << "a write for the client row, each slip and each log";
      EXPECT_EQ(RepairedSlips(slipsBefore), (std::set<Integer>{1, 2, 15}));
      EXPECT_EQ(Marks(), MovedMarks);
      break;
    }
    Kill(child);

    const std::set<Integer> repaired = RepairedSlips(slipsBefore);
    if (!repaired.empty()) {
      EXPECT_EQ(Marks(), MovedMarks) << "repaired slips beside calculated totals";
    }
    const std::pair<String, String> marks = Marks();
    EXPECT_TRUE(marks == CalculatedMarks || marks == MovedMarks);
    const std::vector<Integer> logged = LoggedEmployees();
    const std::set<Integer> loggedSet(logged.begin(), logged.end());
    for (Integer id : repaired) {
      if (id == *repaired.rbegin()) continue;
      EXPECT_TRUE(loggedSet.contains(id)) << "slip " << id << " is not logged";
    }

    const TRun rerun = RunTool();
    EXPECT_EQ(rerun.Summaries.size(), 1u) << "the killed tool does not block the next";
    EXPECT_EQ(RepairedSlips(slipsBefore), (std::set<Integer>{1, 2, 15}));
    EXPECT_EQ(Marks(), MovedMarks);
  }
}

}  // namespace
