#include "platform/win/Process.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/rtl/StrUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinError.h"

namespace fs = std::filesystem;

namespace {

struct TProcessFacts {
  char State = '?';
  Cardinal ParentProcessID = 0;
  std::string Command;  // comm, at most 15 characters
};

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// /proc/PID/stat: "pid (comm) state ppid ..."; comm may hold blanks and parentheses.
std::optional<TProcessFacts> ReadStat(const fs::path& folder) {
  const std::string stat = ReadFile(folder / "stat");
  const std::size_t open = stat.find('(');
  const std::size_t close = stat.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  TProcessFacts facts;
  facts.Command = stat.substr(open + 1, close - open - 1);
  std::istringstream rest(stat.substr(close + 1));
  rest >> facts.State >> facts.ParentProcessID;
  if (!rest) return std::nullopt;
  return facts;
}

std::string FirstArgument(const fs::path& folder) {
  const std::string cmdline = ReadFile(folder / "cmdline");
  return cmdline.substr(0, cmdline.find('\0'));
}

bool IsWindowsPath(const std::string& path) {
  return path.find('\\') != std::string::npos || (path.size() >= 2 && path[1] == ':');
}

String LastElement(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return Utf8ToString(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::optional<fs::path> ExecutablePath(const fs::path& folder) {
  std::error_code error;
  fs::path exe = fs::read_symlink(folder / "exe", error);
  if (error) return std::nullopt;
  std::string text = exe.string();
  constexpr std::string_view kDeleted = " (deleted)";
  if (text.ends_with(kDeleted)) text.resize(text.size() - kDeleted.size());
  return fs::path(text);
}

String ImageName(const fs::path& folder, const TProcessFacts& facts) {
  const std::string argument = FirstArgument(folder);
  if (IsWindowsPath(argument)) return LastElement(argument);
  if (const auto exe = ExecutablePath(folder)) return LastElement(exe->string());
  if (!argument.empty()) return LastElement(argument);
  return Utf8ToString(facts.Command);
}

std::optional<Cardinal> ProcessIdOf(const std::string& name) {
  if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return static_cast<Cardinal>(std::strtoul(name.c_str(), nullptr, 10));
}

std::optional<TProcessEntry> EntryOf(const fs::path& folder, Cardinal processId) {
  const auto facts = ReadStat(folder);
  if (!facts || facts->State == 'Z' || facts->State == 'X') return std::nullopt;
  return TProcessEntry{processId, facts->ParentProcessID, ImageName(folder, *facts)};
}

}  // namespace

std::vector<TProcessEntry> ProcessSnapshot() {
  std::vector<TProcessEntry> entries;
  std::error_code error;
  for (const auto& item : fs::directory_iterator("/proc", error)) {
    const auto processId = ProcessIdOf(item.path().filename().string());
    if (!processId) continue;
    if (auto entry = EntryOf(item.path(), *processId)) entries.push_back(std::move(*entry));
  }
  return entries;
}

std::optional<TProcessEntry> ProcessEntry(Cardinal processId) {
  return EntryOf(fs::path("/proc") / std::to_string(processId), processId);
}

std::optional<String> ProcessImagePath(Cardinal processId) {
  const fs::path folder = fs::path("/proc") / std::to_string(processId);
  if (!ProcessEntry(processId)) return std::nullopt;
  const std::string argument = FirstArgument(folder);
  if (IsWindowsPath(argument)) return Utf8ToString(argument);
  if (const auto exe = ExecutablePath(folder)) return LinuxToWindowsPath(*exe);
  return std::nullopt;
}

bool IsProcessRunning(const String& exeName) {
  const Integer slash = LastDelimiter(u"\\/:", exeName);
  const String name = Copy(exeName, slash + 1, static_cast<Integer>(exeName.size()));
  if (name.empty()) return false;
  for (const auto& entry : ProcessSnapshot()) {
    if (SameText(entry.ExeFile, name)) return true;
  }
  return false;
}

bool EnumProcesses(Cardinal* processIds, Cardinal cb, Cardinal& bytesReturned) {
  bytesReturned = 0;
  if (processIds == nullptr) return FailWith(ERROR_INVALID_PARAMETER);
  std::vector<Cardinal> ids{0};
  for (const auto& entry : ProcessSnapshot()) ids.push_back(entry.ProcessID);
  const std::size_t count = std::min<std::size_t>(ids.size(), cb / sizeof(Cardinal));
  std::copy_n(ids.begin(), count, processIds);
  bytesReturned = static_cast<Cardinal>(count * sizeof(Cardinal));
  return true;
}

Cardinal GetCurrentProcessId() { return static_cast<Cardinal>(::getpid()); }
