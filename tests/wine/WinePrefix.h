#pragma once
// A copy of the prefix that Wine's wineboot made for this test run (the test wine_prefix, by
// tests/fixtures/make-wine-prefix), current for the layer while the object lives, and Wine's
// programs run in it on an X server of the test's own with Wine's debug output off.
//
// The copy's files are hard links to the made prefix, so a copy costs next to nothing, but for
// the hives: Wine's server writes a hive that has more than one link in place, so copies
// sharing one would write into each other's (and the made prefix's) while another test reads
// its own. Each copy has hives of its own, which Wine and the layer replace by renaming a new
// file over them; the tests only add other files, so the made prefix stays as Wine made it.
// The copy lies beside the made prefix, on the same file system.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/WinPath.h"
#include "tests/fixtures/XServer.h"
#include "tests/platform/win/FileTestSupport.h"

class TWinePrefix {
 public:
  TWinePrefix() {
    const std::filesystem::path made = WINE_PREFIX_TEMPLATE;
    if (!std::filesystem::exists(made / "system.reg")) {
      throw std::runtime_error("no Wine prefix at " + made.string() + ": the test wine_prefix makes it");
    }
    std::string pattern = (made.parent_path() / "copy-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder for the prefix");
    FBase = pattern;
    FRoot = FBase / "prefix";
    if (!Wait(Spawn({"cp", "-a", "--link", made.string(), FRoot.string()}))) {
      throw std::runtime_error("cannot copy the Wine prefix");
    }
    for (const char* hive : {"system.reg", "user.reg", "userdef.reg"}) {
      if (!Wait(Spawn({"cp", "-a", "--remove-destination", (made / hive).string(), (FRoot / hive).string()}))) {
        throw std::runtime_error(std::string("cannot copy the Wine prefix's ") + hive);
      }
    }
    FEnvironment.Set("WINEPREFIX", FRoot.string());
    ResetCurrentFolders();
  }

  // Ends every Wine process of the copy; the previous prefix becomes current again.
  ~TWinePrefix() {
    Run({"wineserver", "-k"});
    Run({"wineserver", "-w"});
    ResetCurrentFolders();
    std::error_code error;
    std::filesystem::remove_all(FBase, error);
  }
  TWinePrefix(const TWinePrefix&) = delete;
  TWinePrefix& operator=(const TWinePrefix&) = delete;

  const std::filesystem::path& Root() const { return FRoot; }
  std::filesystem::path DriveC() const { return FRoot / "drive_c"; }
  const std::string& Display() const { return FServer.Display(); }

  // Starts a program with Wine's environment for this prefix, in folder, its standard error
  // written to errors; its process id.
  std::optional<pid_t> Start(const std::vector<std::string>& command, const std::filesystem::path& folder = "/",
                             const std::string& errors = "/dev/null") const {
    std::vector<std::string> line{"env", "-C", folder.string(), "WINEPREFIX=" + FRoot.string(), "WINEDEBUG=-all",
                                  "WINEDLLOVERRIDES=mscoree,mshtml=", "DISPLAY=" + Display()};
    line.insert(line.end(), command.begin(), command.end());
    return Spawn(line, errors);
  }

  // Runs a program as Start does and waits for it; whether it ended with exit code 0.
  bool Run(const std::vector<std::string>& command, const std::filesystem::path& folder = "/") const {
    return Wait(Start(command, folder));
  }

  // The standard output of a program run as Start does.
  std::string Output(const std::vector<std::string>& command) const {
    const std::filesystem::path file = FBase / "output.txt";
    std::vector<std::string> line{"sh", "-c", "\"$@\" >" + file.string(), "sh"};
    line.insert(line.end(), command.begin(), command.end());
    Run(line);
    std::string text;
    if (FILE* in = std::fopen(file.c_str(), "rb")) {
      char buffer[4096];
      for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, got);
      std::fclose(in);
    }
    return text;
  }

  // Waits until Wine's server of the prefix has written its hives and ended.
  void WaitForServer() const { Run({"wineserver", "-w"}); }

 private:
  static bool Wait(const std::optional<pid_t>& pid) {
    if (!pid) return false;
    int status = 0;
    if (::waitpid(*pid, &status, 0) != *pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  static std::optional<pid_t> Spawn(const std::vector<std::string>& command, const std::string& output = "/dev/null") {
    return fixtures::Spawn(command, output);
  }

  fixtures::TXServer FServer;
  std::filesystem::path FBase;
  std::filesystem::path FRoot;
  TEnvironmentOverride FEnvironment;
};
