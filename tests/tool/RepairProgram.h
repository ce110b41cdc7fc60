#pragma once
// The repair tool's program run as a child process on an X server: its windows found by their
// captions, its start button clicked through X, and the repaired database read afterwards.

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Convert.h"
#include "tests/fixtures/SampleInstallation.h"
#include "tests/fixtures/TestDatabase.h"
#include "tests/fixtures/XServer.h"

namespace fixtures {

using TCodes = std::pair<String, String>;

// Guards against a run that hangs; not a measure of speed.
inline constexpr auto WaitLimit = std::chrono::seconds(30);

// Whether done() came to hold within the limit.
inline bool WaitUntil(const std::function<bool()>& done) {
  for (auto deadline = std::chrono::steady_clock::now() + WaitLimit; std::chrono::steady_clock::now() < deadline;) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

inline std::optional<std::string> WaitForWindow(const std::string& display, const std::string& caption) {
  std::optional<std::string> id;
  WaitUntil([&] { return (id = FindWindow(display, caption)).has_value(); });
  return id;
}

// A child process that is killed when the test leaves before it ended.
class TChild {
 public:
  explicit TChild(pid_t pid) : FPid(pid) {}
  ~TChild() {
    if (FPid == 0) return;
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
  }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  pid_t Pid() const { return FPid; }

  // The exit code, or none when the process has not ended in time.
  std::optional<int> WaitForExit() {
    int status = 0;
    for (auto deadline = std::chrono::steady_clock::now() + WaitLimit; std::chrono::steady_clock::now() < deadline;) {
      if (waitpid(FPid, &status, WNOHANG) == FPid) {
        FPid = 0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
  }

 private:
  pid_t FPid;
};

// Residence and report codes of every slip by id, as the database holds them.
inline std::map<Integer, TCodes> StoredCodes() {
  TFDConnection connection;
  PointConnection(connection, YearDatabasePath(ClientDataPath));
  TFDQuery query;
  query.SetConnection(&connection);
  query.SQL().SetText(u"select ID, JUSHOTOWNCD, KYUHOTOWNCD from SAGENSEN");
  query.Open();
  std::map<Integer, TCodes> codes;
  for (; !query.Eof(); query.Next()) {
    codes[query.FieldByName(u"ID").AsInteger()] = {FieldText(query.FieldByName(u"JUSHOTOWNCD")),
                                                   FieldText(query.FieldByName(u"KYUHOTOWNCD"))};
  }
  return codes;
}

// The sample's codes with the repaired slips' new ones: a ward reports to its city.
inline std::map<Integer, TCodes> ExpectedCodes() {
  std::map<Integer, TCodes> codes;
  for (const TSampleEmployee& e : SampleEmployees()) {
    codes[e.Id] = {IntegerOrNull(e.JushoTownCd), IntegerOrNull(e.KyuhoTownCd)};
  }
  for (const auto& [id, repaired] : SampleRepairedCodes()) {
    codes[id] = {IntToStr(repaired.first), IntToStr(repaired.second)};
  }
  return codes;
}

// The caption of the tool's form.
inline constexpr char RepairFormCaption[] = "市町村コード　復旧ツール";

// Clicks the middle of "復旧開始" (113, 88; 193 x 97) in the form's client area, which is the
// whole window.
inline bool ClickRestoreStart(const std::string& display, const std::string& form) {
  return RunOnDisplay(display, {"xdotool", "mousemove", "--window", form, "209", "136", "click", "1"});
}

// Confirms the summary box of a finished run with its default button.
inline bool ConfirmSummary(const std::string& display) {
  const std::optional<std::string> summary = WaitForWindow(display, "復旧処理");
  return summary && RunOnDisplay(display, {"xdotool", "windowfocus", "--sync", *summary, "key", "Return"});
}

}  // namespace fixtures
