// The engine's client against the termination signals: the program's own handlers stay in
// place after the first attachment, so a signal reaches the program and the engine keeps
// working until the program shuts it down itself.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/FirebirdClient.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr char kDatabaseVariable[] = "ENGINE_SIGNAL_TEST_DATABASE";

std::atomic<int> gTerminations{0};
void NoteTermination(int) { ++gTerminations; }

// In a process of its own, so that this attachment is the process' first.
void PlayChild(const char* database) {
  struct sigaction action = {};
  action.sa_handler = NoteTermination;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  TFbAttachment attachment = AttachDatabase(database, "SYSDBA", "");
  raise(SIGTERM);
  // Time for a handler of the engine's to shut it down, had it taken the signal.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(gTerminations, 1);
  TFbTransaction transaction = StartTransaction(attachment.get(), TTransactionKind::tkRead);
  Commit(transaction);
  Detach(attachment);
  ShutdownEngine();
}

int RunChild(const fs::path& database) {
  std::string program = "/proc/self/exe";
  std::string filter = "--gtest_filter=EngineSignalTest.*";
  std::string setting = kDatabaseVariable;
  setting += '=';
  setting += database.string();
  char* argv[] = {program.data(), filter.data(), nullptr};
  std::vector<char*> envp;
  for (char** e = environ; *e != nullptr; ++e) envp.push_back(*e);
  envp.push_back(setting.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(EngineSignalTest, ATerminationAfterTheFirstAttachmentReachesTheProgramAndLeavesTheEngineWorking) {
  if (const char* database = std::getenv(kDatabaseVariable)) return PlayChild(database);
  const fs::path folder = fs::temp_directory_path() / ("engine-signal-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const fs::path database = folder / "signal.fdb";
  TFbAttachment created = CreateDatabase(database, 4096, "SYSDBA", false);
  Detach(created);
  EXPECT_EQ(RunChild(database), 0);
  fs::remove_all(folder);
}

}  // namespace
