/*
 * Lists and describes processes by reading /proc, limited to those that belong to the current
 * prefix. ReadStat, FirstArgument and ProcLink gather the raw facts, ViewOf joins them into one
 * TProcessView, and the naming, path and membership functions work from that view. ProcessSnapshot
 * builds one TPrefixScope and tests each process against it; IsProcessRunning and EnumProcesses
 * are built on that snapshot, while ProcessEntry and ProcessImagePath look at a single id without
 * the membership test. A process may end between two reads, so each read can fail and is answered
 * with an empty result, not an exception.
 */
#include "platform/win/Process.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/rtl/StrUtils.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/Prefix.h"
#include "platform/win/WinError.h"

namespace fs = std::filesystem;

namespace {

// Compared with the file name of the exe link and not with comm, where the 16 characters of
// "wine64-preloader" would be cut to 15.
constexpr std::array<std::string_view, 4> kWineLoaders = {"wine", "wine64", "wine-preloader", "wine64-preloader"};

struct TProcessFacts {
  char State = '?';
  Cardinal ParentProcessID = 0;
  std::string Command;  // comm, at most 15 characters
};

// The whole of a /proc file; none when the process ended or the file cannot be read. Plain
// reads, since a stream throws when the process ends between its open and its read.
std::optional<std::string> ReadProcFile(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string content;
  std::array<char, 4096> buffer;
  ssize_t got = 0;
  // Files in /proc report no useful size, so reading goes on until read returns 0. An interrupted
  // read is repeated; another error ends the loop with got negative, and the partial content is
  // then dropped.
  while ((got = ::read(fd, buffer.data(), buffer.size())) != 0) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    content.append(buffer.data(), static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (got < 0) return std::nullopt;
  return content;
}

// /proc/PID/stat: "pid (comm) state ppid ..."; comm may hold blanks and parentheses.
std::optional<TProcessFacts> ReadStat(const fs::path& folder) {
  const auto stat = ReadProcFile(folder / "stat");
  if (!stat) return std::nullopt;
  const std::size_t open = stat->find('(');
  // The first "(" and the last ")" enclose the name, as only the state and numbers follow it. From
  // "42 (a) b) S 1" the command is "a) b", the state S and the parent 1.
  const std::size_t close = stat->rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  TProcessFacts facts;
  facts.Command = stat->substr(open + 1, close - open - 1);
  std::istringstream rest(stat->substr(close + 1));
  rest >> facts.State >> facts.ParentProcessID;
  if (!rest) return std::nullopt;
  return facts;
}

std::string FirstArgument(const fs::path& folder) {
  // The arguments are separated by null characters. A file that cannot be read and an empty one,
  // as kernel threads have, both give an empty string, which callers treat as no argument.
  const std::string cmdline = ReadProcFile(folder / "cmdline").value_or(std::string());
  return cmdline.substr(0, cmdline.find('\0'));
}

bool IsWindowsPath(const std::string& path) {
  // "bin\a.exe" and "C:/a.exe" count as Windows paths, "/opt/a" and a bare "a.exe" do not.
  return path.find('\\') != std::string::npos || (path.size() >= 2 && path[1] == ':');
}

std::string LastElement(const std::string& path) {
  // Both separators are tried, as a program under Wine may have been started by either kind of
  // path.
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<fs::path> ProcLink(const fs::path& link) {
  std::error_code error;
  fs::path target = fs::read_symlink(link, error);
  if (error) return std::nullopt;
  std::string text = target.string();
  // The kernel adds this suffix when the file behind the link has been removed, as happens when a
  // running program is replaced by an update. Without cutting it off, the image name would no
  // longer match.
  constexpr std::string_view kDeleted = " (deleted)";
  if (text.ends_with(kDeleted)) text.resize(text.size() - kDeleted.size());
  return fs::path(text);
}

bool IsWineLoader(const std::optional<fs::path>& exe) {
  if (!exe) return false;
  const std::string name = exe->filename().string();
  return std::find(kWineLoaders.begin(), kWineLoaders.end(), name) != kWineLoaders.end();
}

// What the snapshot knows of one process.
struct TProcessView {
  fs::path Folder;
  TProcessFacts Facts;
  std::string Argument;  // argv[0]
  std::optional<fs::path> Exe;
  bool UnderWine = false;
};

std::optional<TProcessView> ViewOf(const fs::path& folder) {
  auto facts = ReadStat(folder);
  // Z is a zombie and X a dead process; both still have a folder in /proc but run nothing.
  if (!facts || facts->State == 'Z' || facts->State == 'X') return std::nullopt;
  TProcessView view{folder, std::move(*facts), FirstArgument(folder), ProcLink(folder / "exe")};
  // When the exe link cannot be read, the process counts as not being under Wine, and TPrefixScope
  // then does not take it in.
  view.UnderWine = IsWineLoader(view.Exe);
  return view;
}

String ImageName(const TProcessView& view) {
  // Under Wine the exe link names the loader, so it is passed over and argv[0], or else the
  // command name, gives the image name.
  if (view.UnderWine || IsWindowsPath(view.Argument)) {
    if (!view.Argument.empty()) return Utf8ToString(LastElement(view.Argument));
    return Utf8ToString(view.Facts.Command);
  }
  if (view.Exe) return Utf8ToString(LastElement(view.Exe->string()));
  if (!view.Argument.empty()) return Utf8ToString(LastElement(view.Argument));
  return Utf8ToString(view.Facts.Command);
}

// A Wine program's argv[0] as a Windows path: Wine leaves it as typed, relative to the folder
// it was started in when it is relative.
std::optional<String> WineImagePath(const TProcessView& view) {
  const std::string& argument = view.Argument;
  if (argument.empty()) return std::nullopt;
  const bool windows = IsWindowsPath(argument);
  // A path that starts with a backslash or a drive is returned unchanged, without a look at the
  // process's working folder.
  if (windows && (argument[0] == '\\' || (argument.size() >= 2 && argument[1] == ':'))) {
    return Utf8ToString(argument);
  }
  if (!windows && argument[0] == '/') return LinuxToWindowsPath(fs::path(argument).lexically_normal());
  const auto cwd = ProcLink(view.Folder / "cwd");
  if (!cwd) return std::nullopt;
  // With the working folder at drive_c/App and C: leading to drive_c, "a.exe" gives C:\App\a.exe.
  if (!windows) return LinuxToWindowsPath((*cwd / argument).lexically_normal());
  const auto folder = LinuxToWindowsPath(*cwd);
  if (!folder) return std::nullopt;
  // The join is made in Windows form, because in a Linux path the backslash of "bin\a.exe" would
  // be part of a file name.
  return IncludeTrailingPathDelimiter(*folder) + Utf8ToString(argument);
}

std::optional<std::string> EnvironmentValue(const std::string& environ, std::string_view name) {
  std::size_t start = 0;
  while (start < environ.size()) {
    std::size_t end = environ.find('\0', start);
    if (end == std::string::npos) end = environ.size();
    const std::string_view entry(environ.data() + start, end - start);
    // The "=" right after the name keeps "WINEPREFIX2=x" from matching WINEPREFIX, and the length
    // test keeps that index inside the entry. An empty value is returned as an empty string, not
    // as none.
    if (entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=') {
      return std::string(entry.substr(name.size() + 1));
    }
    start = end + 1;
  }
  return std::nullopt;
}

// The prefix Wine runs a process for: its WINEPREFIX (relative to its working folder when
// relative), else ~/.wine of its HOME or of its owner.
std::optional<fs::path> WinePrefixOf(const TProcessView& view) {
  const auto environ = ReadProcFile(view.Folder / "environ");
  // The environment of another user's process is usually unreadable; its prefix is then unknown
  // and Holds answers false.
  if (!environ) return std::nullopt;
  if (auto prefix = EnvironmentValue(*environ, "WINEPREFIX"); prefix && !prefix->empty()) {
    if ((*prefix)[0] == '/') return fs::path(*prefix);
    const auto cwd = ProcLink(view.Folder / "cwd");
    return cwd ? std::optional<fs::path>(*cwd / *prefix) : std::nullopt;
  }
  if (auto home = EnvironmentValue(*environ, "HOME"); home && !home->empty()) return fs::path(*home) / ".wine";
  struct stat status{};
  // The owner of the /proc folder stands for the user of the process, whose home folder is the
  // last choice.
  if (::stat(view.Folder.c_str(), &status) != 0) return std::nullopt;
  const passwd* owner = ::getpwuid(status.st_uid);
  if (owner == nullptr || owner->pw_dir == nullptr) return std::nullopt;
  return fs::path(owner->pw_dir) / ".wine";
}

bool IsInside(const fs::path& file, const fs::path& folder) {
  // Whole path elements are compared, not text: against /p/a, the file /p/a/x gives "x" and is
  // inside, while /p/ab/x gives "../ab/x" and is not. An empty result means that the two cannot be
  // related.
  const fs::path relative = file.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// The prefix of the snapshot: its folder, and the folders of its drives but for the Linux
// root, in which a native program counts as the prefix's.
class TPrefixScope {
 public:
  TPrefixScope() : FPrefix(PrefixPath()) {
    std::error_code error;
    // The exe links name resolved paths, so the folders must be resolved as well for IsInside to
    // compare like with like.
    FFolders.push_back(fs::weakly_canonical(FPrefix, error));
    for (const char16_t letter : MappedDrives()) {
      // A drive that leads to "/" would make every native program of the machine a member.
      if (const auto root = DriveRoot(letter); root && *root != fs::path("/")) FFolders.push_back(*root);
    }
  }

  bool Holds(const TProcessView& view) const {
    if (view.UnderWine) {
      const auto prefix = WinePrefixOf(view);
      std::error_code error;
      // The folders are compared by identity on disk, so differing spellings or links to the same
      // prefix match. If either is missing, the answer is false.
      return prefix && fs::equivalent(*prefix, FPrefix, error);
    }
    if (!view.Exe) return false;
    return std::any_of(FFolders.begin(), FFolders.end(),
                       [&](const fs::path& folder) { return IsInside(*view.Exe, folder); });
  }

 private:
  fs::path FPrefix;
  std::vector<fs::path> FFolders;
};

std::optional<Cardinal> ProcessIdOf(const std::string& name) {
  // Only the all-digit names in /proc are processes; entries such as "self" or "meminfo" are
  // skipped.
  if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return static_cast<Cardinal>(std::strtoul(name.c_str(), nullptr, 10));
}

fs::path ProcFolder(Cardinal processId) { return fs::path("/proc") / std::to_string(processId); }

}  // namespace

std::vector<TProcessEntry> ProcessSnapshot() {
  std::vector<TProcessEntry> entries;
  const TPrefixScope prefix;
  const Cardinal self = GetCurrentProcessId();
  std::error_code error;
  fs::directory_iterator item("/proc", error);
  // The increment that takes an error code is used because the one in a range-for throws. An error
  // ends the listing with what was gathered so far.
  for (; !error && item != fs::directory_iterator(); item.increment(error)) {
    const auto processId = ProcessIdOf(item->path().filename().string());
    if (!processId) continue;
    const auto view = ViewOf(item->path());
    // The calling process skips the membership test, so it is listed even when its program lies
    // outside the prefix.
    if (!view || (*processId != self && !prefix.Holds(*view))) continue;
    entries.push_back(TProcessEntry{*processId, view->Facts.ParentProcessID, ImageName(*view)});
  }
  return entries;
}

std::optional<TProcessEntry> ProcessEntry(Cardinal processId) {
  const auto view = ViewOf(ProcFolder(processId));
  if (!view) return std::nullopt;
  return TProcessEntry{processId, view->Facts.ParentProcessID, ImageName(*view)};
}

std::optional<String> ProcessImagePath(Cardinal processId) {
  const auto view = ViewOf(ProcFolder(processId));
  if (!view) return std::nullopt;
  // The exe link is no help here, since it would give the path of the loader.
  if (view->UnderWine) return WineImagePath(*view);
  if (IsWindowsPath(view->Argument)) return Utf8ToString(view->Argument);
  if (view->Exe) return LinuxToWindowsPath(*view->Exe);
  return std::nullopt;
}

bool IsProcessRunning(const String& exeName) {
  const Integer slash = LastDelimiter(u"\\/:", exeName);
  // Positions count from 1: in "C:\App\a.exe" the last delimiter is at 7 and the copy starts at 8.
  // Without a delimiter slash is 0 and the whole name is taken; a path ending in one leaves
  // nothing, which matches no process.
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
  // Only whole ids are written: a cb of 10 has room for 2, and bytesReturned is 8. Ids that do not
  // fit are dropped without an error, so a completely filled buffer may mean that there are more.
  const std::size_t count = std::min<std::size_t>(ids.size(), cb / sizeof(Cardinal));
  std::copy_n(ids.begin(), count, processIds);
  bytesReturned = static_cast<Cardinal>(count * sizeof(Cardinal));
  return true;
}

Cardinal GetCurrentProcessId() { return static_cast<Cardinal>(::getpid()); }
