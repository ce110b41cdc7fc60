#pragma once
// One test of this program run again in a process of its own, as the second side of a test:
// the two talk in lines through two pipes. The child finds the ends of its pipes, and what
// else the parent gives it, in one variable of its environment ("in,out,setting"), and the
// test's body plays the second side when that variable is set.

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/fixtures/OtherUser.h"

extern char** environ;

namespace test_child {

// A guard against a child that hangs, not a measure of speed.
inline constexpr int kWaitMilliseconds = 60000;

// A line without its end; empty when nothing came in time or the other side ended.
inline std::string ReadLine(int fd) {
  std::string line;
  char ch = 0;
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, kWaitMilliseconds) != 1 || read(fd, &ch, 1) != 1 || ch == '\n') break;
    line += ch;
  }
  return line;
}

inline void WriteLine(int fd, const std::string& line) {
  const std::string text = line + "\n";
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("cannot write to the other side");
  }
}

// The child's side of the variable: its pipe ends and the parent's setting.
struct TChildSide {
  int In = -1;
  int Out = -1;
  std::string Setting;
};

inline TChildSide ChildSide(const std::string& value) {
  const std::size_t first = value.find(',');
  const std::size_t second = value.find(',', first + 1);
  if (first == std::string::npos || second == std::string::npos) throw std::runtime_error("bad setting of the child");
  return {std::stoi(value.substr(0, first)), std::stoi(value.substr(first + 1, second - first - 1)),
          value.substr(second + 1)};
}

// How the child starts: variables given (and those of this process left out), and whether it
// runs as the other user in the groups given.
struct TChildStart {
  std::vector<std::string> Environment;
  std::function<bool(const std::string&)> LeaveOut;
  bool OtherUser = false;
  std::vector<gid_t> Groups;
  // Run in the child before it drops to the other user and starts the test (system calls
  // alone); false ends the child.
  std::function<bool()> InChild;
};

class TTestChild {
 public:
  // Runs the test of that full name ("Suite.Test") in a new process of this program, with
  // variable set to its pipes and setting; its standard output goes nowhere.
  TTestChild(const std::string& testName, const char* variable, const std::string& setting,
             const TChildStart& start = {}) {
    if (pipe(FToChild) != 0 || pipe(FFromChild) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
      if (!start.LeaveOut || !start.LeaveOut(*e)) entries.emplace_back(*e);
    }
    entries.insert(entries.end(), start.Environment.begin(), start.Environment.end());
    entries.push_back(std::string(variable) + "=" + std::to_string(FToChild[0]) + "," +
                      std::to_string(FFromChild[1]) + "," + setting);
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // The other user runs a copy where it can reach it.
    if (start.OtherUser) FProgramForOthers.emplace();
    std::string program =
        FProgramForOthers ? FProgramForOthers->Path().string() : std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + testName;
    char* argv[] = {program.data(), filter.data(), nullptr};
    FPid = fork();
    if (FPid == 0) {
      const int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, STDOUT_FILENO);
      if (start.InChild && !start.InChild()) _exit(125);
      if (start.OtherUser && !fixtures::BecomeOtherUser(start.Groups)) _exit(126);
      execve(program.c_str(), argv, envp.data());
      _exit(127);
    }
    close(FToChild[0]);
    close(FFromChild[1]);
    if (FPid < 0) throw std::runtime_error("fork");
  }
  ~TTestChild() {
    close(FToChild[1]);
    close(FFromChild[0]);
    if (FPid > 0) waitpid(FPid, nullptr, 0);
  }
  TTestChild(const TTestChild&) = delete;
  TTestChild& operator=(const TTestChild&) = delete;

  std::string Read() { return ReadLine(FFromChild[0]); }
  // Whether the child has written a line that is not read yet.
  bool Ready(pollfd& ready) {
    ready.fd = FFromChild[0];
    return poll(&ready, 1, 0) == 1;
  }
  void Write(const std::string& line) { WriteLine(FToChild[1], line); }
  // The child's exit code once it ended; -1 when a signal ended it.
  int Wait() {
    int status = 0;
    waitpid(FPid, &status, 0);
    FPid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  std::optional<fixtures::TProgramForOthers> FProgramForOthers;
  int FToChild[2] = {-1, -1};
  int FFromChild[2] = {-1, -1};
  pid_t FPid = 0;
};

}  // namespace test_child
