// The whole repair on a prefix that Wine made, beside the main application running under Wine
// (Wine's own notepad as DiVadi.exe, started by its Linux path): the tool started from a
// terminal, and started by a Windows program of the prefix as the suite's program menu starts
// it (Wine runs the native file with the Unix environment it was given).

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/win/Process.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/SampleInstallation.h"
#include "tests/tool/RepairProgram.h"
#include "tests/wine/WinePrefix.h"

namespace fs = std::filesystem;
using namespace fixtures;
using namespace std::chrono_literals;

namespace {

// The process whose program file is program, once it runs.
std::optional<pid_t> WaitForProgram(const fs::path& program) {
  for (auto deadline = std::chrono::steady_clock::now() + WaitLimit; std::chrono::steady_clock::now() < deadline;) {
    std::error_code error;
    for (const auto& item : fs::directory_iterator("/proc", error)) {
      std::error_code linkError;
      if (fs::read_symlink(item.path() / "exe", linkError) == program) return std::stoi(item.path().filename());
    }
    std::this_thread::sleep_for(50ms);
  }
  return std::nullopt;
}

bool WaitUntilEnded(pid_t pid) {
  for (auto deadline = std::chrono::steady_clock::now() + WaitLimit; std::chrono::steady_clock::now() < deadline;) {
    if (!ProcessEntry(static_cast<Cardinal>(pid))) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

TEST(WineRepairTest, TheRepairEndsAsInTheDemoWhenATerminalOrAWindowsProgramStartsTheTool) {
  PinTestFonts();
  const struct {
    const char* Started;
    bool FromWindows;
  } cases[] = {{"from a terminal", false}, {"by a Windows program", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Started);
    TWinePrefix prefix;
    BuildSampleInstallation(prefix.Root());
    const fs::path mainApp = prefix.DriveC() / "ZEL" / "Zu2015" / "DiVadi.exe";
    fs::copy_file(prefix.DriveC() / "windows" / "system32" / "notepad.exe", mainApp,
                  fs::copy_options::overwrite_existing);
    const fs::path program = prefix.DriveC() / "ZEL" / "QVBugRestore" / "TQVBugRestore.exe";
    fs::copy_file(TQVBUGRESTORE_PROGRAM, program);
    ASSERT_TRUE(prefix.Start({"wine", mainApp.string()}));
    // The user has the main application's window open when he starts the tool. Waiting for its
    // process alone let its window come up after the tool's form and, with no window manager to
    // raise the form, cover the button the click is aimed at.
    ASSERT_TRUE(WaitForWindow(prefix.Display(), "Untitled - Notepad")) << "the main application's window opened";
    ASSERT_TRUE(IsProcessRunning(u"DiVadi.exe")) << "the main application runs";

    std::optional<TChild> terminal;
    if (c.FromWindows) {
      ASSERT_TRUE(prefix.Start({"wine", "cmd", "/c", "C:\\ZEL\\QVBugRestore\\TQVBugRestore.exe"}));
    } else {
      const std::optional<pid_t> pid = prefix.Start({program.string()});
      ASSERT_TRUE(pid);
      terminal.emplace(*pid);
    }
    const std::optional<pid_t> tool = WaitForProgram(program);
    ASSERT_TRUE(tool) << "the tool started";
    const std::optional<std::string> form = WaitForWindow(prefix.Display(), RepairFormCaption);
    ASSERT_TRUE(form) << "the tool's form opened";
    EXPECT_TRUE(ClickRestoreStart(prefix.Display(), *form));
    EXPECT_TRUE(ConfirmSummary(prefix.Display())) << "the summary box opened and was confirmed";
    if (terminal) {
      EXPECT_EQ(terminal->WaitForExit(), std::optional<int>(0));
    }
    EXPECT_TRUE(WaitUntilEnded(*tool));
    EXPECT_EQ(StoredCodes(), ExpectedCodes());
  }
}

}  // namespace
