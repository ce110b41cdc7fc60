// The main application's process under Wine: Wine's own notepad copied as DiVadi.exe, started
// each way a terminal or a launcher starts a program, and found by the tool's start-up check
// in its own prefix only.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/ssPrcInf.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/Prefix.h"
#include "platform/win/Process.h"
#include "tests/wine/WinePrefix.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool MainApplicationRuns() {
  TssProcessInfo info;
  info.SetExeName(u"DiVadi.exe");
  return info.isAlive();
}

// The process of the prefix named DiVadi.exe, once it runs.
std::optional<Cardinal> WaitForMainApplication() {
  for (auto deadline = std::chrono::steady_clock::now() + 60s; std::chrono::steady_clock::now() < deadline;) {
    for (const auto& entry : ProcessSnapshot()) {
      if (SameText(entry.ExeFile, u"DiVadi.exe")) return entry.ProcessID;
    }
    std::this_thread::sleep_for(100ms);
  }
  return std::nullopt;
}

// Until the process is gone: a killed Wine process can take seconds to end on a loaded
// machine, and one still listed would be taken for the next case's.
void Stop(Cardinal processId, std::optional<pid_t> launcher) {
  ::kill(static_cast<pid_t>(processId), SIGKILL);
  if (launcher) ::waitpid(*launcher, nullptr, 0);
  for (auto deadline = std::chrono::steady_clock::now() + 60s;
       ProcessEntry(processId) && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(50ms);
  }
}

TEST(WineProcessTest, TheMainApplicationIsFoundHoweverWineStartedItAndOnlyInItsOwnPrefix) {
  TWinePrefix prefix;
  const fs::path folder = prefix.DriveC() / "ZEL" / "DiVadi";
  fs::create_directories(folder);
  fs::copy_file(prefix.DriveC() / "windows" / "system32" / "notepad.exe", folder / "DiVadi.exe");
  const std::string linuxPath = (folder / "DiVadi.exe").string();
  const struct {
    std::vector<std::string> Command;
    fs::path Folder;
  } cases[] = {
      {{"wine", "C:\\ZEL\\DiVadi\\DiVadi.exe"}, "/"},
      {{"wine", "start", "/unix", linuxPath}, "/"},
      {{"wine", "c:\\zel\\divadi\\divadi.exe"}, "/"},
      {{"wine", "DiVadi\\DiVadi.exe"}, prefix.DriveC() / "ZEL"},
      {{"wine", linuxPath}, "/"},
      {{"wine", "DiVadi.exe"}, folder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Command.back());
    const std::optional<pid_t> launcher = prefix.Start(c.Command, c.Folder);
    ASSERT_TRUE(launcher);
    const std::optional<Cardinal> processId = WaitForMainApplication();
    ASSERT_TRUE(processId) << "the main application runs";
    EXPECT_TRUE(MainApplicationRuns());
    EXPECT_TRUE(SameText(ProcessImagePath(*processId).value_or(u""), u"C:\\ZEL\\DiVadi\\DiVadi.exe"))
        << StringToUtf8(ProcessImagePath(*processId).value_or(u"(none)"));
    {
      const TTemporaryPrefix other;
      EXPECT_FALSE(MainApplicationRuns()) << "seen from another prefix";
    }
    Stop(*processId, launcher);
    EXPECT_FALSE(MainApplicationRuns());
  }
}

}  // namespace
