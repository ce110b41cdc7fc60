// The repair tool against what goes wrong around it: a tool killed at any write, a second
// tool on the same client, a slip row locked by another program, odd text in the database,
// failing writes and full disks, and unusual places of the machine's root and of its files.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <semaphore>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/EngineCallLimit.h"
#include "platform/db/EngineFolders.h"
#include "platform/db/FirebirdClient.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Signals.h"
#include "platform/win/FileFaults.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinError.h"
#include "tests/fixtures/MultiFileDatabase.h"
#include "tests/fixtures/OtherUser.h"
#include "tests/fixtures/TimeLimit.h"
#include "tests/fixtures/XServer.h"
#include "tests/platform/db/ClassicEngine.h"
#include "tests/platform/db/TestChild.h"
#include "tests/tool/RepairProgram.h"
#include "tests/tool/RepairToolTest.h"
#include "tool/TQVBugClientLock.h"
#include "tool/TQVBugDatabaseError.h"

namespace {

using namespace fixtures;
using namespace repair_test;

// The slips of the small client of these tests, in the order of the run: three repairs and an
// empty address.
const std::vector<Integer> SmallClient = {1, 2, 3, 15};
constexpr Integer SmallClientEmptyAddress = 3;
// Another database of the user's, beside the client's folders.
constexpr char16_t OtherDatabase[] = u"C:\\ZEL\\Other.fdb";

class RepairToolFaultTest : public RepairToolTest {
 protected:
  void InstallSmallClient() {
    Install();
    StartMainApplication();
    Execute(u"delete from SAGENSEN where ID not in (1, 2, 3, 15)");
  }

  // The tool in a child process that stops itself before its write stopAt, killed (SIGKILL)
  // by Kill or at the latest by the destructor. While it is stopped, the engine's locks that it
  // holds block every other attachment of the database, so the parent reads the database only
  // after the kill.
  class TChildRun {
   public:
    explicit TChildRun(int stopAt) {
      const std::optional<pid_t> pid = Spawn({"env", std::string("REPAIR_PREFIX=") + std::getenv("WINEPREFIX"),
                                              "REPAIR_STOP_AT=" + std::to_string(stopAt), REPAIR_RUN_CHILD,
                                              "--gtest_filter=RepairRunChild.*"});
      if (!pid) throw std::runtime_error("cannot start the child run");
      FPid = *pid;
    }
    ~TChildRun() { Kill(); }
    TChildRun(const TChildRun&) = delete;
    TChildRun& operator=(const TChildRun&) = delete;

    // None when the child stopped at its write; when it ran to its end instead, its exit code.
    std::optional<int> WaitForStopOrExit() {
      int status = 0;
      waitpid(FPid, &status, WUNTRACED);
      if (WIFSTOPPED(status)) return std::nullopt;
      FPid = 0;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void Kill() {
      if (FPid == 0) return;
      kill(FPid, SIGKILL);
      waitpid(FPid, nullptr, 0);
      FPid = 0;
    }

   private:
    pid_t FPid = 0;
  };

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
    const std::optional<std::string> log = WindowsFileText(SampleEmployeeLog);
    if (!log) return {};
    std::set<Integer> handled;
    for (Integer id : SmallClient) {
      if (*log == StringToUtf8(ExpectedEmployeeLog(handled))) break;
      handled.insert(id);
    }
    EXPECT_TRUE(SameEmployeeLog(log, ExpectedEmployeeLog(handled))) << "a log of the run's first employees";
    return {handled.begin(), handled.end()};
  }

  // The small client's slips that the employee log on disk names as repaired.
  static std::set<Integer> LoggedAsRepaired() {
    const std::optional<AnsiString> log = WindowsFileBytes(SampleEmployeeLog);
    std::set<Integer> named;
    if (!log) return named;
    const String text = AnsiToString(*log);
    const std::size_t header = ExpectedEmployeeLog({}).size();
    for (Integer id : SmallClient) {
      const String line = ExpectedEmployeeLog({id}).substr(header);
      if (line.find(u"正常終了") != String::npos && text.find(line) != String::npos) named.insert(id);
    }
    return named;
  }

  // Every slip that holds its repair is named by the employee log.
  static void ExpectEveryRepairLogged(const std::set<Integer>& repaired) {
    const std::set<Integer> logged = LoggedAsRepaired();
    for (Integer id : repaired) EXPECT_TRUE(logged.contains(id)) << "slip " << id << " is not logged";
  }

  // The slips and the client row, to compare before and after a run.
  using TDatabaseRows = std::pair<std::map<String, TRow>, std::map<String, TRow>>;
  static TDatabaseRows DatabaseRows() { return {Rows(u"SAGENSEN", u"ID"), Rows(u"KANYO", u"CD")}; }

  // A run that an error stopped before it wrote to the database: its form left open, no
  // summary, exit code 1.
  static void ExpectStoppedBeforeAnyWrite(const TRun& run, const TDatabaseRows& before) {
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Summaries.empty());
    EXPECT_TRUE(run.LeftOpen);
    EXPECT_EQ(DatabaseRows(), before);
  }

  // What the run shows when it stops at the employee log.
  static String EmployeeLogError(const String& failure) {
    return u"ファイル " + String(SampleEmployeeLog) + failure;
  }

  static String EmployeeLogFolder() { return ExtractFileDir(SampleEmployeeLog); }
};

const std::pair<String, String> CalculatedMarks = {u"1", u"1"};
const std::pair<String, String> MovedMarks = {u"2", u"2"};

// A stop before every write in turn: the client row, each slip, each log, the log's mark. The
// kill leaves the moved marks with any repaired slip, and the employee log names every
// repaired slip; besides them only its last line may name a slip whose write the kill cut off.
// A run after it finishes the work and writes below the killed run's lines, so that the log
// still names every repaired slip.
TEST_F(RepairToolFaultTest, AToolKilledAtAnyWriteLeavesMarksAndLogThatMatchItsSlips) {
  for (int stopAt = 1;; ++stopAt) {
    SCOPED_TRACE("killed before write " + std::to_string(stopAt));
    TSuiteInstallation suite;
    InstallSmallClient();
    const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
    TChildRun child(stopAt);
    const std::optional<int> exitCode = child.WaitForStopOrExit();
    if (exitCode) {
      EXPECT_EQ(*exitCode, 0) << "a run that was not stopped ends well";
      EXPECT_GT(stopAt, 8) << "a write for the client row, each slip and each log";
      EXPECT_EQ(RepairedSlips(slipsBefore), (std::set<Integer>{1, 2, 15}));
      EXPECT_EQ(Marks(), MovedMarks);
      break;
    }
    child.Kill();

    const std::set<Integer> repaired = RepairedSlips(slipsBefore);
    if (!repaired.empty()) {
      EXPECT_EQ(Marks(), MovedMarks) << "repaired slips beside calculated totals";
    }
    const std::pair<String, String> marks = Marks();
    EXPECT_TRUE(marks == CalculatedMarks || marks == MovedMarks);
    const std::vector<Integer> logged = LoggedEmployees();
    const std::set<Integer> loggedSet(logged.begin(), logged.end());
    for (Integer id : repaired) EXPECT_TRUE(loggedSet.contains(id)) << "slip " << id << " is not logged";
    for (Integer id : logged) {
      if (id == SmallClientEmptyAddress || repaired.contains(id)) continue;
      EXPECT_EQ(id, logged.back()) << "slip " << id << " is logged as repaired but unchanged";
    }

    const TRun rerun = RunTool();
    EXPECT_EQ(rerun.Summaries.size(), 1u) << "the killed tool does not block the next";
    EXPECT_EQ(RepairedSlips(slipsBefore), (std::set<Integer>{1, 2, 15}));
    EXPECT_EQ(Marks(), MovedMarks);
    ExpectEveryRepairLogged({1, 2, 15});
  }
}

TEST_F(RepairToolFaultTest, ASecondToolOnTheClientIsRefusedBeforeItTouchesAnything) {
  InstallSmallClient();
  const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
  const auto clientBefore = Rows(u"KANYO", u"CD");
  // The first tool has read the client and waits at its first write.
  TChildRun first(1);
  ASSERT_FALSE(first.WaitForStopOrExit());

  const TRun second = RunTool();
  first.Kill();
  EXPECT_EQ(second.ExitCode, recClientBusy);
  EXPECT_FALSE(second.FormSeen);
  ASSERT_EQ(second.Summaries.size(), 1u);
  EXPECT_EQ(second.Summaries[0].Msg,
            u"この関与先のデータは、別の復旧ツールが処理中です。\r\n\r\nその処理が終わってから、もう一度起動してください。");
  EXPECT_EQ(second.Summaries[0].Buttons, std::vector<String>{u"OK"});
  // The first had written nothing yet, so all is as it was.
  EXPECT_EQ(Rows(u"SAGENSEN", u"ID"), slipsBefore);
  EXPECT_EQ(Rows(u"KANYO", u"CD"), clientBefore);
  EXPECT_FALSE(FileExists(SampleEmployeeLog));
  EXPECT_FALSE(FileExists(SampleRunLog));

  const TRun third = RunTool();
  EXPECT_TRUE(third.FormSeen) << "the kernel gave up the killed tool's lock";
  EXPECT_EQ(RepairedSlips(slipsBefore), (std::set<Integer>{1, 2, 15}));
}

// Another program's transaction, in isql, that holds an update of one slip row uncommitted
// until the object ends and rolls it back.
// Who holds a slip: a program of this user with the layer's settings; one of another user with
// the layer's settings as that user's program gets them (a root of its own, the machine's lock
// folder); the system's own engine in its default mode, which cannot share the file.
// the system's own engine in Classic mode with a lock table of its own, which shares the file.
enum class THolder { ThisUser, SystemEngine, ClassicEngine };

// isql-fb holding an update of one slip in an open transaction, committed at its end unless
// it is told to roll it back.
class TRowLockHolder {
 public:
  TRowLockHolder(const std::filesystem::path& database, Integer id, THolder who = THolder::ThisUser) {
    int input[2];
    int output[2];
    if (pipe(input) != 0 || pipe(output) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> environment = HolderEnvironment(who);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = "/usr/bin/isql-fb";
    std::string quiet = "-q", user = "-user", sysdba = "SYSDBA", file = database.string();
    char* argv[] = {program.data(), quiet.data(), user.data(), sysdba.data(), file.data(), nullptr};
    FPid = fork();
    if (FPid == 0) {
      dup2(input[0], STDIN_FILENO);
      dup2(output[1], STDOUT_FILENO);
      dup2(output[1], STDERR_FILENO);
      close(input[1]);
      close(output[0]);
      execve(program.c_str(), argv, envp.data());
      _exit(127);
    }
    close(input[0]);
    close(output[1]);
    FInput = input[1];
    FOutput = output[0];
    if (FPid < 0) throw std::runtime_error("cannot start isql-fb");
    Send("set autoddl off;\nupdate SAGENSEN set KANJI = KANJI where ID = " + std::to_string(id) +
         ";\nselect 'ROW' || 'HELD' from rdb$database;\n");
    std::string said;
    char buffer[256];
    for (ssize_t n; said.find("ROWHELD") == std::string::npos && (n = read(FOutput, buffer, sizeof buffer)) > 0;) {
      said.append(buffer, static_cast<std::size_t>(n));
    }
    if (said.find("ROWHELD") == std::string::npos) throw std::runtime_error("isql-fb did not take the row: " + said);
  }
  ~TRowLockHolder() {
    Send(FEnd);
    close(FInput);
    close(FOutput);
    waitpid(FPid, nullptr, 0);
  }
  TRowLockHolder(const TRowLockHolder&) = delete;
  TRowLockHolder& operator=(const TRowLockHolder&) = delete;

  void RollBackAtEnd() { FEnd = "rollback;\nquit;\n"; }

 private:
  void Send(const std::string& text) const {
    if (write(FInput, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      throw std::runtime_error("cannot talk to isql-fb");
    }
  }

  // This process's variables, which name the layer's root and lock folder since its engine
  // started; the system's engine gets none of the layer's.
  std::vector<std::string> HolderEnvironment(THolder who) {
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (who != THolder::ThisUser && (entry.starts_with("FIREBIRD") || entry.starts_with("HOME="))) continue;
      environment.push_back(entry);
    }
    if (who != THolder::ClassicEngine) return environment;
    FClassic.emplace();
    environment.insert(environment.end(), FClassic->Settings().begin(), FClassic->Settings().end());
    return environment;
  }

  std::optional<TClassicEngineRoot> FClassic;
  std::string FEnd = "commit;\nquit;\n";
  pid_t FPid = 0;
  int FInput = -1;
  int FOutput = -1;
};

// The run stops at the locked row as at any error, whichever user's program holds it: nothing
// is written for that row, and the client row and both logs are written for what was done;
// with nothing done, no log names the locked slip. The repairs stay after the holder commits.
TEST_F(RepairToolFaultTest, ARowLockedByAnotherProgramStopsTheRunAfterSavingWhatWasDone) {
  struct TCase {
    const char* Name;
    String Keep;
    std::set<Integer> Repaired;
    std::set<Integer> Logged;
    THolder Holder = THolder::ThisUser;
  };
  const std::vector<TCase> cases = {
      {"after two repairs", u"1, 2, 3, 15, 16", {1, 2}, {1, 2, 3}},
      {"after a failure only", u"3, 15, 16", {}, {3}},
      {"at the first slip", u"15, 16", {}, {}},
  };
  SetLockTimeoutSeconds(1);
  const auto waitAsUsual = ScopeExit([] { SetLockTimeoutSeconds(10); });
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSuiteInstallation suite;
    Install();
    StartMainApplication();
    Execute(u"delete from SAGENSEN where ID not in (" + c.Keep + u")");
    const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
    const String from = StampNow();
    TRun run;
    {
      const TRowLockHolder holder(MapWindowsPath(YearDatabasePath(ClientDataPath)).Path, 15, c.Holder);
      run = RunTool();
    }
    const String to = StampNow();

    ASSERT_EQ(run.Boxes.size(), 1u) << "the default handler shows the error";
    EXPECT_NE(run.Boxes[0].find(u" の行を、別のプログラムが変更しています。"), String::npos) << StringToUtf8(run.Boxes[0]);
    EXPECT_TRUE(run.Summaries.empty());
    EXPECT_TRUE(run.LeftOpen);
    EXPECT_EQ(RepairedSlips(slipsBefore), c.Repaired);
    if (!c.Repaired.empty()) {
      EXPECT_EQ(Marks(), MovedMarks);
    }
    if (c.Logged.empty()) {
      EXPECT_FALSE(FileExists(SampleEmployeeLog));
      continue;
    }
    EXPECT_TRUE(SameEmployeeLog(WindowsFileText(SampleEmployeeLog), ExpectedEmployeeLog(c.Logged)));
    const std::optional<AnsiString> runLog = WindowsFileBytes(SampleRunLog);
    ASSERT_TRUE(runLog);
    ExpectRunLog(*runLog, 1, from, to);
  }
}

// The lines of a file of the prefix; 0 when it is not there.
std::size_t LineCount(const String& windowsPath) {
  const std::optional<AnsiString> bytes = WindowsFileBytes(windowsPath);
  return bytes ? static_cast<std::size_t>(std::count(bytes->begin(), bytes->end(), '\n')) : 0;
}

// An engine outside the system that opens the database during the run (the system's engine in
// Classic mode, with a lock table of its own, holding the slip after) stops the run before the
// next slip is written, as a held row stops it: the slips written stay, each logged, the
// unfinished mark stays, and the box says the database is in use. The run is kept at slip 15
// by a row that a program of this user's lock table holds until the other engine has come.
TEST_F(RepairToolFaultTest, AnEngineThatOpensTheDatabaseDuringTheRunStopsItBeforeTheNextSlip) {
  SetLockTimeoutSeconds(60);
  const auto waitAsUsual = ScopeExit([] { SetLockTimeoutSeconds(10); });
  Install();
  StartMainApplication();
  Execute(u"delete from SAGENSEN where ID not in (1, 2, 3, 15, 16)");
  const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
  const std::filesystem::path database = MapWindowsPath(YearDatabasePath(ClientDataPath)).Path;
  auto rowHolder = std::make_unique<TRowLockHolder>(database, 15);
  rowHolder->RollBackAtEnd();
  std::unique_ptr<TRowLockHolder> otherEngine;
  // Once slip 15's line is logged, the run waits for its row: the other engine comes, and the
  // row is let go.
  std::thread comer([&] {
    for (int i = 0; i < 600 && LineCount(SampleEmployeeLog) < 5; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    otherEngine = std::make_unique<TRowLockHolder>(database, 16, THolder::ClassicEngine);
    rowHolder.reset();
  });
  const TRun run = RunTool();
  comer.join();
  otherEngine.reset();

  ASSERT_EQ(run.Boxes.size(), 1u) << BoxTexts(run);
  EXPECT_NE(run.Boxes[0].find(u" を、別のプログラムが使用しています。"), String::npos) << StringToUtf8(run.Boxes[0]);
  EXPECT_TRUE(run.Summaries.empty());
  EXPECT_EQ(RepairedSlips(slipsBefore), (std::set<Integer>{1, 2}));
  EXPECT_TRUE(SameEmployeeLog(WindowsFileText(SampleEmployeeLog), ExpectedEmployeeLog({1, 2, 3})));
  EXPECT_TRUE(FileExists(String(SampleEmployeeLog) + u".unfinished"));
}

// A cache folder that the engine's lock table cannot use is named in the box with the cause the
// file system gives: another user's, a link to another user's folder, or writable by others.
TEST(RepairToolEngineFolderTest, TheBoxNamesTheFolderAndWhyItCannotBeUsed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give folders to another user";
  using TMake = std::function<void(const std::filesystem::path& base, const std::filesystem::path& cache)>;
  const auto mode = [](const std::filesystem::path& folder, mode_t bits, gid_t group) {
    std::filesystem::create_directory(folder);
    ASSERT_EQ(chown(folder.c_str(), geteuid(), group), 0);
    ASSERT_EQ(chmod(folder.c_str(), bits), 0);
  };
  struct TCase {
    const char* Name;
    TMake Make;
    String Cause;
  };
  const std::vector<TCase> cases = {
      {"another user's",
       [](const std::filesystem::path&, const std::filesystem::path& cache) {
         std::filesystem::create_directory(cache);
         ASSERT_EQ(chown(cache.c_str(), kOtherUid, kOtherGid), 0);
       },
       u"フォルダーが、別のユーザーのものです。"},
      {"a link to another user's folder",
       [](const std::filesystem::path& base, const std::filesystem::path& cache) {
         std::filesystem::create_directory(base / "elsewhere");
         ASSERT_EQ(chown((base / "elsewhere").c_str(), kOtherUid, kOtherGid), 0);
         std::filesystem::create_directory_symlink(base / "elsewhere", cache);
       },
       u"フォルダーが、別のユーザーのフォルダーか、ほかの利用者が変更できるフォルダーへのリンクです。"},
      {"writable by a group of others", [&](const std::filesystem::path&, const std::filesystem::path& cache) {
         mode(cache, 0775, kOtherGid);
       },
       u"グループのほかの利用者も、フォルダーに書き込めます。"},
      {"writable by everyone", [&](const std::filesystem::path&, const std::filesystem::path& cache) {
         mode(cache, 0777, getegid());
       },
       u"すべての利用者が、フォルダーに書き込めます。"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TOtherUsersFolder base;
    const std::filesystem::path home = base.Path() / "homes" / "home";
    std::filesystem::create_directories(home);
    for (const std::filesystem::path& folder : {home.parent_path(), home}) mode(folder, 0755, getegid());
    c.Make(home, home / ".cache");
    try {
      LockFolderFor(home, base.Path());
      ADD_FAILURE() << "the folder was taken";
    } catch (const EFDEngineFolderError& e) {
      EXPECT_EQ(StringToUtf8(EngineFolderMessage(e)),
                StringToUtf8(u"データベースを開けません。データベースエンジンのフォルダー " +
                             Utf8ToString((home / ".cache").string()) + u" を使えません。" + c.Cause +
                             u"このコンピューターの管理者に、フォルダーの持ち主と設定を確かめてもらってください。"));
    }
  }
}

constexpr char kOtherUsersProgramVariable[] = "REPAIR_FAULT_TEST_OTHER_USERS_PROGRAM";

// The other user's program of the next test, run as a child of its own (outside the fixture,
// whose lock the test holds): it has the database open until told to end.
TEST(RepairToolOtherUsersProgram, HoldsTheDatabaseOpenUntilTold) {
  const char* setting = std::getenv(kOtherUsersProgramVariable);
  if (setting == nullptr) GTEST_SKIP() << "the second side of AnotherUsersProgramOnTheDatabaseKeepsTheRunOffIt";
  const test_child::TChildSide side = test_child::ChildSide(setting);
  TFbAttachment attachment = AttachDatabase(side.Setting, "SYSDBA", "");
  test_child::WriteLine(side.Out, "attached");
  test_child::ReadLine(side.In);
  Detach(attachment);
  ShutdownEngine();
}

// Another user's program of the system (one who never ran the setup) with the client's database
// open: each user's engines keep a lock table of their own, so the run is refused at its open as
// a database in use, with the tool's message, and writes nothing.
TEST_F(RepairToolFaultTest, AnotherUsersProgramOnTheDatabaseKeepsTheRunOffIt) {
  InstallSmallClient();
  const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
  const std::filesystem::path database = MapWindowsPath(YearDatabasePath(ClientDataPath)).Path;
  if (const auto why = LetOthersThrough(database)) GTEST_SKIP() << *why;
  std::filesystem::permissions(database, std::filesystem::perms(0666));
  const TOtherUsersFolder home;
  const auto ownedByTheTest = [](const std::string& entry) {
    return entry.starts_with("FIREBIRD") || entry.starts_with("HOME=") || entry.starts_with("TMPDIR=") ||
           entry.starts_with("XDG_");
  };
  TRun run;
  {
    test_child::TTestChild other("RepairToolOtherUsersProgram.HoldsTheDatabaseOpenUntilTold",
                                 kOtherUsersProgramVariable, database.string(),
                                 {{"HOME=" + home.Path().string()}, ownedByTheTest, true, {}, {}});
    ASSERT_EQ(other.Read(), "attached");
    run = RunTool();
    other.Write("end");
    EXPECT_EQ(other.Wait(), 0);
  }
  ASSERT_EQ(run.Boxes.size(), 1u) << BoxTexts(run);
  EXPECT_NE(run.Boxes[0].find(u" を、別のプログラムが使用しています。"), String::npos) << StringToUtf8(run.Boxes[0]);
  EXPECT_TRUE(run.Summaries.empty());
  EXPECT_TRUE(RepairedSlips(slipsBefore).empty());
  EXPECT_FALSE(FileExists(SampleEmployeeLog));
}

// Text in the database that the log's code page cannot hold, or that is no UTF-8 at all,
// goes through the records to the log; a line break in a name leaves one employee one line.
TEST_F(RepairToolFaultTest, OddTextInTheDatabaseReachesTheRecordsAndTheLogWithOneLineAnEmployee) {
  Install();
  StartMainApplication();
  Execute(u"delete from SAGENSEN where ID not in (1, 2, 15, 16, 17)");
  Execute(u"update SAGENSEN set KANJI = '山田' || ascii_char(13) || ascii_char(10) || '太郎' where ID = 1");
  Execute(u"update SAGENSEN set KANJI = '佐藤' || ascii_char(10) || '花子' where ID = 2");
  Execute(u"update SAGENSEN set KANJI = '井上😀三子' where ID = 15");
  // Bytes that are no UTF-8, as a database of another character set leaves them: Shift-JIS
  // "木村四郎" as a name, and bytes of no code page as an address. The engine takes them only
  // into a column without character set, which then becomes a UTF-8 column again (as wide in
  // characters as the old one was in bytes, since a column never narrows).
  const auto setRawBytes = [](const String& column, const String& type, Integer id, const String& bytes) {
    // The controllers read the columns by their places, which the column keeps.
    const Integer place = SelectInteger(YearDatabasePath(ClientDataPath),
                                        u"select RDB$FIELD_POSITION + 1 from RDB$RELATION_FIELDS where "
                                        u"RDB$RELATION_NAME = 'SAGENSEN' and RDB$FIELD_NAME = '" + column + u"'");
    Execute(u"alter table SAGENSEN add RAW_TEXT " + type + u" character set NONE");
    Execute(u"update SAGENSEN set RAW_TEXT = " + column);
    Execute(u"update SAGENSEN set RAW_TEXT = x'" + bytes + u"' where ID = " + IntToStr(id));
    Execute(u"alter table SAGENSEN drop " + column);
    Execute(u"alter table SAGENSEN alter RAW_TEXT to " + column);
    Execute(u"alter table SAGENSEN alter " + column + u" position " + IntToStr(place));
    Execute(u"alter table SAGENSEN alter " + column + u" type " + type + u" character set UTF8");
  };
  setRawBytes(u"KANJI", u"varchar(256)", 16, u"96D891BA8E6C9859");
  setRawBytes(u"ADDRESS1", u"varchar(160)", 17, u"C0AFFF80");
  Execute(u"update SAGENSEN set ADDRESS2 = '' where ID = 17");
  const auto slipsBefore = Rows(u"SAGENSEN", u"ID");

  const TRun run = RunTool();
  ASSERT_TRUE(run.Boxes.empty()) << BoxTexts(run);
  ASSERT_EQ(run.Summaries.size(), 1u);
  EXPECT_EQ(RepairedSlips(slipsBefore), (std::set<Integer>{1, 2, 15, 16}));
  const String undecodable = Utf8ToString("\x96\xD8\x91\xBA\x8E\x6C\x98\x59");
  const String expected = String(u"部課,社員番号,氏名,住所地コード,給報提出先コード,処理結果\r\n") +
                          u"001,000001,\"山田  太郎\",13101,13101,正常終了\r\n" +
                          u"001,000002,\"佐藤 花子\",14101,14100,正常終了\r\n" +
                          u"002,000001,井上😀三子,27127,27100,正常終了\r\n" + u"002,000012," + undecodable +
                          u",11201,11201,正常終了\r\n" + u"005,000003,林五郎,,,住所不正\r\n";
  // What the code page cannot hold reads back as question marks.
  EXPECT_EQ(WindowsFileText(SampleEmployeeLog), StringToUtf8(AnsiToString(StringToAnsi(expected))));
}

// The names in a folder.
std::set<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

std::filesystem::path LinuxPath(const String& windowsPath) { return MapWindowsPath(windowsPath).Path; }

// A case that needs a mount this process may not make.
struct TNoRightToMount {};

// The database as whoever made it can hand it over: backed up with the engine's gbak, the
// system flag of one trigger set in the backup (the value of its attribute 8, four bytes after
// the trigger's name) and restored in its place, which the engine takes as it finds it.
void RestoreWithTriggerFlag(const String& database, const std::string& trigger, char flag) {
  const std::filesystem::path file = LinuxPath(database);
  const std::filesystem::path backup = file.string() + ".fbk";
  const auto gbak = [](const std::string& arguments) {
    if (std::system(("gbak -user SYSDBA " + arguments + " >/dev/null 2>&1").c_str()) != 0) {
      throw std::runtime_error("gbak " + arguments + " failed");
    }
  };
  gbak("-b '" + file.string() + "' '" + backup.string() + "'");
  std::string bytes;
  {
    std::ifstream in(backup, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::size_t name = bytes.find(trigger);
  const std::size_t attribute = bytes.find(std::string("\x08\x04\0\0\0\0", 6), name);
  if (name == std::string::npos || attribute == std::string::npos) throw std::runtime_error("no flag of " + trigger);
  bytes[attribute + 2] = flag;
  std::ofstream(backup, std::ios::binary | std::ios::trunc) << bytes;
  gbak("-rep '" + backup.string() + "' '" + file.string() + "'");
  std::filesystem::remove(backup);
}

// Logs of earlier runs: a run log with a history of two runs, and an employee log.
void WriteEarlierLogs() {
  TSuiteInstallation::WriteFile(SampleRunLog, StringToAnsi(u"事務所コード,関与先コード,関与先名,処理日時\r\n"
                                                           u"12345,001,x,20150101090000\r\n"
                                                           u"12345,001,x,20150102090000\r\n"));
  TSuiteInstallation::WriteFile(SampleEmployeeLog, StringToAnsi(ExpectedEmployeeLog({3})));
}

// Every write of a file failing as on a full disk: the run stops at the employee log's first
// line, before any slip or the client row is written, naming the file and the cause; both logs
// keep their earlier contents and no temporary file stays beside them.
TEST_F(RepairToolFaultTest, FailingWritesChangeNoSlipAndLeaveBothEarlierLogsWhole) {
  InstallSmallClient();
  WriteEarlierLogs();
  const TDatabaseRows before = DatabaseRows();
  const std::optional<std::string> runLog = WindowsFileText(SampleRunLog);
  const std::optional<std::string> employeeLog = WindowsFileText(SampleEmployeeLog);
  const std::filesystem::path runLogFolder = LinuxPath(SampleRunLog).parent_path();
  const std::filesystem::path employeeLogFolder = LinuxPath(SampleEmployeeLog).parent_path();
  const std::set<std::string> runLogFolderBefore = FolderEntries(runLogFolder);
  const std::set<std::string> employeeLogFolderBefore = FolderEntries(employeeLogFolder);

  TRun run;
  {
    const TFaultScope faults;
    FileSystemFaults::Instance().FailNth(1, ERROR_DISK_FULL, TFileOperation::foWrite, true);
    run = RunTool();
  }
  ExpectStoppedBeforeAnyWrite(run, before);
  EXPECT_EQ(run.Boxes, std::vector<String>{EmployeeLogError(u" に書き込めません。ディスクの空き領域が不足しています。")});
  EXPECT_EQ(WindowsFileText(SampleRunLog), runLog);
  EXPECT_EQ(WindowsFileText(SampleEmployeeLog), employeeLog);
  EXPECT_EQ(FolderEntries(runLogFolder), runLogFolderBefore);
  EXPECT_EQ(FolderEntries(employeeLogFolder), employeeLogFolderBefore);
}

// A folder where the employee log belongs: the run stops before any slip or the client row is
// written, naming the file and the cause.
TEST_F(RepairToolFaultTest, AnEmployeeLogThatCannotBeCreatedLeavesEverySlipAsItWas) {
  InstallSmallClient();
  std::filesystem::create_directory(LinuxPath(SampleEmployeeLog));
  const TDatabaseRows before = DatabaseRows();

  const TRun run = RunTool();
  ExpectStoppedBeforeAnyWrite(run, before);
  EXPECT_EQ(run.Boxes, std::vector<String>{EmployeeLogError(u" を作成できません。アクセスが拒否されました。")});
  EXPECT_FALSE(FileExists(SampleRunLog));
}

// The employee log swapped for another file between its replace and the next line (by someone
// who can write the folder): that file receives nothing, and the run stops naming the log.
TEST_F(RepairToolFaultTest, AnEmployeeLogSwappedAfterItWasPutInPlaceReceivesNoLine) {
  InstallSmallClient();
  const std::filesystem::path log = LinuxPath(SampleEmployeeLog);
  const std::filesystem::path planted = log.parent_path() / "planted";
  const std::filesystem::path kept = log.parent_path().parent_path() / "planted";
  bool swapped = false;
  TfmRestoreMain::BeforeWrite = [&] {
    if (swapped || !std::filesystem::exists(log)) return;
    std::ofstream(planted, std::ios::binary) << "someone else's\r\n";
    std::filesystem::create_hard_link(planted, kept);
    std::filesystem::rename(planted, log);
    swapped = true;
  };
  const TRun run = RunTool();
  TfmRestoreMain::BeforeWrite = nullptr;
  ASSERT_TRUE(swapped);
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(run.Boxes, std::vector<String>{EmployeeLogError(u" に書き込めません。アクセスが拒否されました。")});
  std::ifstream in(kept, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "someone else's\r\n");
}

// The disk full from each write of the run on in turn: the run stops at the first write that
// fails, naming its file and the cause, and every slip it repaired is named by the log.
TEST_F(RepairToolFaultTest, AWriteThatFailsMidRunLeavesEveryRepairedSlipLogged) {
  for (int failAt = 1;; ++failAt) {
    SCOPED_TRACE("writes fail from write " + std::to_string(failAt));
    ASSERT_LT(failAt, 30) << "a run makes a few writes";
    TSuiteInstallation suite;
    InstallSmallClient();
    const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
    TRun run;
    {
      const TFaultScope faults;
      FileSystemFaults::Instance().FailNth(failAt, ERROR_DISK_FULL, TFileOperation::foWrite, true);
      run = RunTool();
    }
    const std::set<Integer> repaired = RepairedSlips(slipsBefore);
    ExpectEveryRepairLogged(repaired);
    if (run.Boxes.empty()) {
      EXPECT_EQ(repaired, (std::set<Integer>{1, 2, 15})) << "a run that no fault reached";
      break;
    }
    EXPECT_EQ(run.ExitCode, 1);
    ASSERT_EQ(run.Boxes.size(), 1u);
    EXPECT_EQ(run.Boxes[0].substr(0, 4), u"ファイル") << StringToUtf8(run.Boxes[0]);
    EXPECT_NE(run.Boxes[0].find(u" に書き込めません。ディスクの空き領域が不足しています。"), String::npos)
        << StringToUtf8(run.Boxes[0]);
  }
}

// The database's disk full at any write of the run, and the logs' disk with it: the run
// stops, and the employee log names exactly the slips that hold their repair, even when the
// line of the slip that failed was already on the disk.
TEST_F(RepairToolFaultTest, ADiskThatTheDatabaseFillsLeavesNoLineOfAnUnwrittenSlip) {
  for (int failAt = 1;; ++failAt) {
    SCOPED_TRACE("everything fails from write " + std::to_string(failAt));
    ASSERT_LT(failAt, 30) << "a run makes a few writes";
    TSuiteInstallation suite;
    InstallSmallClient();
    const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
    int writes = 0;
    {
      const TFaultScope faults;
      TfmRestoreMain::BeforeWrite = [&writes, failAt] {
        if (++writes < failAt) return;
        FileSystemFaults::Instance().FailNth(1, ERROR_DISK_FULL, TFileOperation::foWrite, true);
        throw Exception(u"No space left on device");
      };
      RunTool();
      TfmRestoreMain::BeforeWrite = nullptr;
    }
    EXPECT_EQ(LoggedAsRepaired(), RepairedSlips(slipsBefore));
    if (writes < failAt) break;
  }
}

// A termination signal during the run, or the hang-up of a closed terminal: the slip in hand
// is finished, then the run stops with its logs saved as after an error (the unfinished mark
// kept, so the next run keeps the log), no summary, and the exit code of a stopped run.
TEST_F(RepairToolFaultTest, ATerminationSignalStopsTheRunAfterTheSlipInHand) {
  for (const int stop : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(stop));
    TSuiteInstallation suite;
    std::array<struct sigaction, 3> before = {};
    constexpr std::array<int, 3> handled = {SIGTERM, SIGINT, SIGHUP};
    for (std::size_t i = 0; i < handled.size(); ++i) sigaction(handled[i], nullptr, &before[i]);
    auto restore = ScopeExit([&before, &handled] {
      for (std::size_t i = 0; i < handled.size(); ++i) sigaction(handled[i], &before[i], nullptr);
      TakeTerminationRequest();
    });
    // A test program started under nohup would keep SIGHUP ignored, as the tool does.
    signal(SIGHUP, SIG_DFL);
    TerminateOnSignals();
    // A run stopped by its own check may leave the request untaken: it is not the next one's.
    TakeTerminationRequest();
    InstallSmallClient();
    const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
    // The first write is the line of the first employee.
    TfmRestoreMain::BeforeWrite = [stop] {
      if (!TerminationRequested()) raise(stop);
    };
    const String from = StampNow();
    const TRun run = RunTool();
    TfmRestoreMain::BeforeWrite = nullptr;

    EXPECT_EQ(run.ExitCode, recStopped);
    EXPECT_TRUE(run.Boxes.empty()) << BoxTexts(run);
    EXPECT_TRUE(run.Summaries.empty());
    EXPECT_EQ(RepairedSlips(slipsBefore), (std::set<Integer>{1}));
    EXPECT_EQ(LoggedEmployees(), (std::vector<Integer>{1}));
    EXPECT_EQ(Marks(), MovedMarks);
    EXPECT_TRUE(FileExists(String(ClientDataPath) + u"\\trn\\QBugLog1.unfinished"));
    ExpectRunLog(WindowsFileBytes(SampleRunLog).value_or(""), 1, from, StampNow());
  }
}

// The employee log kept from an unfinished run stays byte for byte, whatever it holds (a NUL
// inside, a lone lead byte, no line break at its end), in the log of every write of this run:
// this run's lines follow it, each on a line of its own.
TEST_F(RepairToolFaultTest, AKeptEmployeeLogKeepsEveryByte) {
  InstallSmallClient();
  const AnsiString kept = StringToAnsi(ExpectedEmployeeLog({1})) + std::string("x\0y\r\n", 5) + "\x81";
  TSuiteInstallation::WriteFile(SampleEmployeeLog, kept);
  TSuiteInstallation::WriteFile(String(SampleEmployeeLog) + u".unfinished", "");
  std::vector<AnsiString> written;
  TfmRestoreMain::BeforeWrite = [&written] { written.push_back(WindowsFileBytes(SampleEmployeeLog).value_or("")); };
  const TRun run = RunTool();
  TfmRestoreMain::BeforeWrite = nullptr;
  written.push_back(WindowsFileBytes(SampleEmployeeLog).value_or(""));

  EXPECT_EQ(run.ExitCode, 0) << BoxTexts(run);
  for (const AnsiString& log : written) ASSERT_EQ(log.substr(0, kept.size()), kept);
  const std::size_t header = ExpectedEmployeeLog({}).size();
  const String lines = ExpectedEmployeeLog(std::set<Integer>(SmallClient.begin(), SmallClient.end())).substr(header);
  EXPECT_EQ(StringToUtf8(AnsiToString(written.back().substr(kept.size()))), StringToUtf8(u"\r\n" + lines));
}

// A folder where the one-tool-per-client lock belongs: the tool refuses to start, naming the
// file and the cause, before it reads or writes anything of the client.
TEST_F(RepairToolFaultTest, AClientLockThatCannotBeCreatedRefusesTheTool) {
  InstallSmallClient();
  const String lockFile = TRepairClientLock::FileName(SampleOfficeCode, SampleClientCode);
  std::filesystem::create_directories(LinuxPath(lockFile));
  const TDatabaseRows before = DatabaseRows();

  const TRun run = RunTool();
  EXPECT_EQ(run.ExitCode, recClientBusy);
  EXPECT_FALSE(run.FormSeen);
  ASSERT_EQ(run.Summaries.size(), 1u);
  EXPECT_EQ(run.Summaries[0].Msg, u"ファイル " + lockFile + u" を作成できません。アクセスが拒否されました。");
  EXPECT_EQ(run.Summaries[0].Buttons, std::vector<String>{u"OK"});
  EXPECT_EQ(DatabaseRows(), before);
  EXPECT_FALSE(FileExists(SampleEmployeeLog));
  EXPECT_FALSE(FileExists(SampleRunLog));
}

// Where the header page keeps the version of the on-disk structure, and ODS 11's (the flag of
// the engine's own versions set), little-endian.
constexpr std::streamoff OdsVersionOffset = 18;
constexpr char OlderOdsVersion[] = {0x0b, static_cast<char>(0x80)};

// A client database that cannot be used stops the run with the failure in the user's words,
// naming the database as the main application names it, before any write. Without a client
// row the record is empty, and so is the folder of the database its slips are looked for in.
TEST_F(RepairToolFaultTest, ADatabaseThatFailsIsNamedInTheUsersWords) {
  const String database = YearDatabasePath(ClientDataPath);
  const String named = u"データベース " + database;
  struct TCase {
    const char* Name;
    // What stands in the way; what it returns is kept during the run.
    std::function<std::shared_ptr<void>()> Damage;
    String Message;
  };
  const std::vector<TCase> cases = {
      {"no database",
       [&] {
         std::filesystem::remove(LinuxPath(database));
         return nullptr;
       },
       named + u" を開けません。ファイルが見つからないか、開くことが許されていません。"},
      {"a text file",
       [&] {
         TSuiteInstallation::WriteFile(database, "no database\r\n");
         return nullptr;
       },
       named + u" を読み取れません。ファイルが壊れているか、途中で切れています。"},
      {"the slip table dropped",
       [] {
         Execute(u"drop table SAGENSEN");
         return nullptr;
       },
       named + u" に、復旧に必要な表 SAGENSEN がありません。"},
      {"the client table dropped",
       [] {
         Execute(u"drop table KANYO");
         return nullptr;
       },
       named + u" に、復旧に必要な表 KANYO がありません。"},
      {"the department table dropped",
       [] {
         Execute(u"drop table BUKA");
         return nullptr;
       },
       named + u" に、復旧に必要な表 BUKA がありません。"},
      // Only a regular file of the user's is opened as the database: a link in its place, which
      // another member of a shared folder could plant, would have the repair write its target.
      {"a link to another database of the user's",
       [&] {
         std::filesystem::rename(LinuxPath(database), LinuxPath(OtherDatabase));
         std::filesystem::create_symlink(LinuxPath(OtherDatabase), LinuxPath(database));
         return nullptr;
       },
       named + u" を開けません。ファイルが見つからないか、開くことが許されていません。"},
      {"another user's file",
       [&] {
         if (chown(LinuxPath(database).c_str(), 65534, 65534) != 0) throw std::runtime_error("chown");
         return nullptr;
       },
       named +
           u" は、別のアカウント nobody のファイルのため開けません。このコンピューターの管理者に、ファイルの持ち主をこのアカウントに変えてもらってから、もう一度起動してください。"},
      // The header's version of the on-disk structure, as the older engine writes it.
      {"an older engine's database",
       [&] {
         std::fstream file(LinuxPath(database), std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(OdsVersionOffset);
         file.write(OlderOdsVersion, sizeof OlderOdsVersion);
         if (!file.flush()) throw std::runtime_error("the header");
         return nullptr;
       },
       named +
           u" は、以前のデータベースエンジンの形式のため開けません。以前のエンジンの gbak でバックアップを取り、このコンピューターの gbak で復元してから、もう一度起動してください。"},
      {"shut down by its administrator",
       [&] {
         const std::string command = "gfix -user SYSDBA -shut full -force 0 '" + LinuxPath(database).string() + "'";
         if (std::system(command.c_str()) != 0) throw std::runtime_error(command);
         return nullptr;
       },
       named +
           u" は、管理者によって使用停止（シャットダウン）にされています。データベースの管理者に使用停止を解除してもらってから、もう一度起動してください。"},
      {"its folder on a read-only mount",
       [&] {
         const std::string folder = LinuxPath(database).parent_path().string();
         const std::string mount = "mount --bind '" + folder + "' '" + folder +
                                   "' 2>/dev/null && mount -o remount,bind,ro '" + folder + "' '" + folder + "'";
         if (std::system(mount.c_str()) != 0) throw TNoRightToMount();
         return std::shared_ptr<void>(static_cast<void*>(nullptr), [folder](void*) {
           static_cast<void>(std::system(("umount '" + folder + "'").c_str()));
         });
       },
       named +
           u" に書き込めません。ファイルのあるディスクが、読み取り専用で接続されています。書き込めるように接続し直してから、もう一度起動してください。"},
      {"held by the system's engine in its own mode",
       [&] { return std::make_shared<TRowLockHolder>(LinuxPath(database), 1, THolder::SystemEngine); },
       named +
           u" を、別のプログラムが使用しています。そのプログラム（データベースのバックアップなど）を終了してから、もう一度起動してください。"},
      {"no DATAPATH in the interface ini",
       [] {
         sample_detail::WriteInterfaceIni(u"2015", u"");
         return nullptr;
       },
       u"関与先のデータフォルダーが分かりません。C:\\ZEL\\Zu2015\\TViVizev.ini の DATAPATH "
       u"が空です。ＱＶ法定調書作成システムで関与先のデータを開き直してから、もう一度起動してください。"},
      // Without a client row the record is empty, and so is the folder its database lies in.
      {"no client row",
       [] {
         Execute(u"delete from KANYO");
         return nullptr;
       },
       u"データベース \\Y40DATA.KFB を開けません。ファイルが見つからないか、開くことが許されていません。"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSuiteInstallation suite;
    InstallSmallClient();
    std::shared_ptr<void> kept;
    try {
      kept = c.Damage();
    } catch (const TNoRightToMount&) {
      std::cout << c.Name << ": skipped, no right to mount a file system\n";
      continue;
    }

    const TRun run = RunTool();
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Summaries.empty());
    EXPECT_EQ(StringToUtf8(run.Boxes.empty() ? String() : run.Boxes[0]), StringToUtf8(c.Message));
    EXPECT_FALSE(FileExists(SampleEmployeeLog));
  }
}

// A client database with code or expressions of its own is refused before the run reads a
// slip, naming the object, whatever system flag the file gives it: a trigger that would write
// another database writes nothing, one that loops at every attach does not run, and a view, a
// computed column or a check, which may keep the engine busy for hours, is never evaluated.
TEST_F(RepairToolFaultTest, ADatabaseWithCodeOfItsOwnIsRefusedBeforeAnyWrite) {
  struct TCase {
    const char* Name;
    std::vector<String> Statements;
    String Object;
    // The trigger's system flag as the database's maker set it; 0 leaves it as made.
    char Flag = 0;
    std::string Trigger = "SAGENSEN_AU";
  };
  const String writesOther =
      u"create trigger SAGENSEN_AU for SAGENSEN after update as begin execute statement "
      u"'update OTHER set V = 1' on external '" +
      Utf8ToString(LinuxPath(OtherDatabase).string()) + u"' as user 'SYSDBA'; end";
  const String crossJoin =
      u"select count(*) from RDB$TYPES a cross join RDB$TYPES b cross join RDB$TYPES c cross join RDB$TYPES d";
  const std::vector<TCase> cases = {
      {"a trigger writing another database", {writesOther}, u"トリガー SAGENSEN_AU"},
      {"the same trigger with the engine's system flag", {writesOther}, u"トリガー SAGENSEN_AU", 1},
      {"the same trigger with the flag of a check's trigger", {writesOther}, u"トリガー SAGENSEN_AU", 3},
      {"a trigger with the engine's flag on a table named like a system table",
       {u"create table RDB$OWN (V integer)", u"create trigger RDB$OWN_AI for RDB$OWN after insert as begin end"},
       u"トリガー RDB$OWN_AI", 1, "RDB$OWN_AI"},
      {"a trigger looping at every attach",
       {u"create trigger LOOP_AT_ATTACH on connect as begin while (1 = 1) do begin end end"},
       u"トリガー LOOP_AT_ATTACH"},
      {"a procedure", {u"create procedure NOTHING as begin end"}, u"ストアドプロシージャ NOTHING"},
      {"a function", {u"create function ONE returns integer as begin return 1; end"}, u"関数 ONE"},
      {"a package", {u"create package NOTHING_MORE as begin end"}, u"パッケージ NOTHING_MORE"},
      {"a costly view in the municipalities' place",
       {u"drop table TOWN", u"create view TOWN (TOWNCD, TOWNNAME) as select a.RDB$TYPE, a.RDB$TYPE_NAME from "
                            u"RDB$TYPES a cross join RDB$TYPES b cross join RDB$TYPES c cross join RDB$TYPES d"},
       u"ビュー TOWN"},
      {"a computed column of the client table", {u"alter table KANYO add CD_TWICE computed by (CD * 2)"},
       u"計算列 KANYO.CD_TWICE"},
      {"a costly check of the slips",
       {u"alter table SAGENSEN add constraint C_COSTLY check ((" + crossJoin + u") >= 0)"}, u"チェック制約 C_COSTLY"},
      {"a check of a department column's domain",
       {u"create domain D_CHECKED as integer check (value > 0)", u"alter table BUKA add CHECKED D_CHECKED"},
       u"チェック制約 D_CHECKED"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSuiteInstallation suite;
    InstallSmallClient();
    CreateDatabaseFile(OtherDatabase, 4096, false);
    ExecSql(OtherDatabase, u"create table OTHER (V integer)");
    ExecSql(OtherDatabase, u"insert into OTHER values (0)");
    for (const String& statement : c.Statements) Execute(statement);
    if (c.Flag != 0) {
      RestoreWithTriggerFlag(YearDatabasePath(ClientDataPath), c.Trigger, c.Flag);
      ASSERT_EQ(SelectInteger(YearDatabasePath(ClientDataPath),
                              u"select RDB$SYSTEM_FLAG from RDB$TRIGGERS where RDB$TRIGGER_NAME = '" +
                                  Utf8ToString(c.Trigger) + u"'"),
                c.Flag);
    }
    const TDatabaseRows before = DatabaseRows();

    const TRun run = RunTool();
    ExpectStoppedBeforeAnyWrite(run, before);
    EXPECT_EQ(StringToUtf8(run.Boxes.empty() ? String() : run.Boxes[0]),
              StringToUtf8(u"データベース " + YearDatabasePath(ClientDataPath) + u" には、" + c.Object +
                           u" があります。関与先のデータベースにないはずの処理が含まれているため、復旧処理を行いません。"));
    EXPECT_EQ(SelectInteger(OtherDatabase, u"select V from OTHER"), 0);
    EXPECT_FALSE(FileExists(SampleEmployeeLog));
  }
}

// A client database of more than one file is refused before any write, naming the other file
// as the user finds it: a continuation that the header names (another client's database of the
// user's, which the repair would overwrite, or a short file, which the engine would read for
// ever) or a shadow. The engine made each file; the test put another one in the place of a
// continuation, and neither file changes. A shadow is seen only once the engine has attached,
// which keeps the database's header and its shadow up: the database's maker made that file
// (one that is no shadow of the database the engine leaves alone).
TEST_F(RepairToolFaultTest, ADatabaseOfMoreThanOneFileIsRefusedNamingTheOtherFile) {
  const String database = YearDatabasePath(ClientDataPath);
  const String otherClient = u"C:\\ZEL\\Data\\Zu2015\\0001\\00002";
  const String continues = u"データベース " + database + u" は、別のファイル ";
  const String notTheSystems = u"当システムのデータベースではないため、復旧処理を行いません。";
  struct TCase {
    const char* Name;
    String Other;
    // Puts the other file in place of the one the engine made; none keeps the engine's.
    std::function<void()> Replace;
    String Message;
  };
  const std::vector<TCase> cases = {
      {"a continuation that is another client's database", YearDatabasePath(otherClient),
       [&] { CreateYearDatabase(otherClient); },
       continues + YearDatabasePath(otherClient) + u" に続いています。" + notTheSystems},
      {"a continuation that is a short file", u"C:\\ZEL\\GPL-3",
       [] { TSuiteInstallation::WriteFile(u"C:\\ZEL\\GPL-3", "GNU GENERAL PUBLIC LICENSE\n"); },
       continues + u"C:\\ZEL\\GPL-3 に続いています。" + notTheSystems},
      {"a shadow", u"C:\\ZEL\\Y40DATA.SHD", nullptr,
       u"データベース " + database + u" には、シャドウファイル C:\\ZEL\\Y40DATA.SHD があります。" + notTheSystems},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSuiteInstallation suite;
    InstallSmallClient();
    const std::filesystem::path other = LinuxPath(c.Other);
    std::filesystem::create_directories(other.parent_path());
    if (c.Replace) {
      AddContinuationFile(database, other);
      std::filesystem::remove(other);
      c.Replace();
    } else {
      AddShadow(database, other);
    }
    const AnsiString before = FileContents(LinuxPath(database));
    const AnsiString otherBefore = FileContents(other);

    const TRun run = [] {
      const TTimeLimit limit;
      return RunTool();
    }();
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Summaries.empty());
    EXPECT_EQ(StringToUtf8(run.Boxes.empty() ? String() : run.Boxes[0]), StringToUtf8(c.Message));
    if (c.Replace) {
      EXPECT_TRUE(FileContents(LinuxPath(database)) == before) << "the client's database is unchanged";
      EXPECT_TRUE(FileContents(other) == otherBefore) << "the other file is unchanged";
    }
    EXPECT_FALSE(FileExists(SampleEmployeeLog));
  }
}

// An attach that does not return within the engine call limit stops the run with the tool's
// message of a database that takes too long, before any write.
TEST_F(RepairToolFaultTest, AnAttachThatDoesNotReturnStopsTheRunAfterTheLimit) {
  InstallSmallClient();
  const std::filesystem::path client = LinuxPath(YearDatabasePath(ClientDataPath));
  const auto released = std::make_shared<std::binary_semaphore>(0);
  SetEngineCallLimit(std::chrono::seconds(1));
  SetAttachPrelude([client, released](const std::filesystem::path& file) {
    if (file == client) released->acquire();
  });
  auto restore = ScopeExit([released] {
    SetAttachPrelude(nullptr);
    released->release();
    SetEngineCallLimit(std::chrono::seconds(60));
  });

  const TRun run = [] {
    const TTimeLimit limit;
    return RunTool();
  }();
  EXPECT_EQ(run.ExitCode, 1);
  EXPECT_EQ(StringToUtf8(run.Boxes.empty() ? String() : run.Boxes[0]),
            StringToUtf8(u"データベース " + YearDatabasePath(ClientDataPath) +
                         u" の処理が、時間内に終わらないため中止しました。関与先のデータベースにないはずの処理が含まれているか、データベースが壊れています。"));
  EXPECT_FALSE(FileExists(SampleEmployeeLog));
}

// A termination signal while the attach of the client's database hangs ends the tool as a
// stopped run, after the grace, as the program's own main sets it up (RepairRunChild).
TEST_F(RepairToolFaultTest, ATerminationSignalWhileTheAttachHangsEndsTheTool) {
  InstallSmallClient();
  const std::optional<pid_t> pid =
      Spawn({"env", std::string("REPAIR_PREFIX=") + std::getenv("WINEPREFIX"), "REPAIR_HANG_ATTACH=1",
             REPAIR_RUN_CHILD, "--gtest_filter=RepairRunChild.EndsAsTheProgramWhenTheAttachHangs"});
  ASSERT_TRUE(pid);
  TChild tool(*pid);
  EXPECT_EQ(tool.WaitForExit(), std::optional<int>(recStopped));
  EXPECT_FALSE(FileExists(SampleEmployeeLog));
}

// A municipality table that does not read as the whole national table stops the run, naming
// the table, before any write. One that lacks a designated city's wards still reads whole: an
// address in one of them names the city alone, which is no municipality, and its slip is
// logged as such and left as it was.
TEST_F(RepairToolFaultTest, ADamagedMunicipalityTableNeverGivesAWrongCode) {
  const String table = String(DataFolder) + u"\\MuniCode.csv";
  const String national = AnsiToString(FixtureBytes("MuniCode.csv"));
  const auto without = [&national](const String& from, const String& to) {
    return StringToAnsi(national.substr(0, national.find(u"\n" + from) + 1) +
                        national.substr(national.find(u"\n" + to) + 1));
  };
  std::mt19937 random(36);
  std::string noise(64 * 1024, '\0');
  for (char& byte : noise) byte = static_cast<char>(random());
  struct TCase {
    const char* Name;
    std::string Bytes;
    // Slip 2's address when not the sample's (横浜市鶴見区).
    String Address;
    // The run goes on and logs slip 2 as this; otherwise it stops before any write.
    std::optional<String> Outcome;
  };
  const std::vector<TCase> cases = {
      {"random bytes", noise, u"", std::nullopt},
      {"saved as UTF-8 without a byte-order mark", StringToUtf8(national), u"", std::nullopt},
      {"cut short after a designated city's own line", StringToAnsi(national.substr(0, national.find(u"14101,"))),
       u"", std::nullopt},
      {"its heading alone", StringToAnsi(national.substr(0, national.find(u"\n") + 1)), u"", std::nullopt},
      {"a designated city's own line removed, its wards after another city's",
       without(u"14130,", u"14131,"), u"神奈川県川崎市幸区堀川町", std::nullopt},
      {"some of a designated city's wards removed", without(u"14103,", u"14130,"), u"神奈川県横浜市中区山下町",
       u"住所不正"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSuiteInstallation suite;
    InstallSmallClient();
    if (!c.Address.empty()) Execute(u"update SAGENSEN set ADDRESS1 = '" + c.Address + u"' where ID = 2");
    TSuiteInstallation::WriteFile(table, c.Bytes);
    const TDatabaseRows before = DatabaseRows();

    const TRun run = RunTool();
    if (c.Outcome) {
      EXPECT_EQ(run.ExitCode, 0) << BoxTexts(run);
      EXPECT_EQ(Rows(u"SAGENSEN", u"ID").at(u"2"), before.first.at(u"2"));
      const std::optional<std::string> log = WindowsFileText(SampleEmployeeLog);
      ASSERT_TRUE(log);
      EXPECT_NE(log->find(StringToUtf8(u"001,000002,佐藤　花子,,," + *c.Outcome + u"\r\n")), std::string::npos)
          << *log;
      continue;
    }
    ExpectStoppedBeforeAnyWrite(run, before);
    ASSERT_EQ(run.Boxes.size(), 1u);
    const String named = u"市町村コード表 " + table + u" を使えません。";
    EXPECT_EQ(run.Boxes[0].substr(0, named.size()), named) << StringToUtf8(run.Boxes[0]);
    EXPECT_FALSE(FileExists(SampleEmployeeLog));
    EXPECT_FALSE(FileExists(SampleRunLog));
  }
}

// A table replaced during the run by one that does not read whole is refused before its next
// use: the slips repaired before keep their codes and their lines, and no later slip is
// written.
TEST_F(RepairToolFaultTest, ATableReplacedDuringTheRunIsCheckedBeforeItIsUsed) {
  InstallSmallClient();
  const String national = AnsiToString(FixtureBytes("MuniCode.csv"));
  const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
  TfmRestoreMain::BeforeWrite = [&national] {
    TSuiteInstallation::WriteFile(String(DataFolder) + u"\\MuniCode.csv",
                                  StringToAnsi(national.substr(0, national.find(u"14101,"))));
  };
  const TRun run = RunTool();
  TfmRestoreMain::BeforeWrite = nullptr;
  EXPECT_EQ(run.ExitCode, 1);
  ASSERT_EQ(run.Boxes.size(), 1u);
  EXPECT_EQ(run.Boxes[0].substr(0, 7), u"市町村コード表") << StringToUtf8(run.Boxes[0]);
  EXPECT_EQ(RepairedSlips(slipsBefore), std::set<Integer>{1});
  ExpectEveryRepairLogged({1});
}

// A client's slip table whose columns are not at the places the run reads and writes them (nor
// at those of an earlier version's layout), or a client table without a column of the newest
// version's layout or of an earlier one, stops the run before the first slip and before the client's marks, naming the
// database, the table and the column.
TEST_F(RepairToolFaultTest, ATableLaidOutOtherwiseStopsTheRunBeforeAnyWrite) {
  const auto named = [](const String& table) {
    return u"データベース " + YearDatabasePath(ClientDataPath) + u" の表 " + table +
           u" は、復旧ツールが読み書きする形と異なります。";
  };
  struct TCase {
    const char* Name;
    std::vector<String> Statements;
    String Fault;
  };
  const std::vector<TCase> cases = {
      {"two code columns swapped", {u"alter table SAGENSEN alter column KYUHOTOWNCD position 16"},
       named(u"SAGENSEN") + u"16 列目は JUSHOTOWNCD のはずですが、KYUHOTOWNCD です。"},
      {"a column missing", {u"alter table SAGENSEN drop ADDRESS2"}, named(u"SAGENSEN") + u"列 ADDRESS2 がありません。"},
      {"a column shifted",
       {u"alter table SAGENSEN add EXTRA varchar(10)", u"alter table SAGENSEN alter column EXTRA position 15"},
       named(u"SAGENSEN") + u"15 列目は ADDRESS2 のはずですが、EXTRA です。"},
      // An older version's table ends with a whole group and holds none of the later columns.
      {"a group cut short", {u"alter table SAGENSEN drop HIKYOJYUFUYOCNT", u"alter table SAGENSEN drop KOJINNO_REASON"},
       named(u"SAGENSEN") + u"列 KOJINNO_REASON がありません。"},
      {"a later column kept",
       {u"alter table SAGENSEN drop KOJINNO_GUID", u"alter table SAGENSEN drop KOJINNO_REASON"},
       named(u"SAGENSEN") + u"列 KOJINNO_GUID がありません。"},
      // Read by name as an older table's, the client row would be written without its marks.
      {"a later client column missing", {u"alter table KANYO drop SAMAXID"}, named(u"KANYO") + u"列 SAMAXID がありません。"},
      {"a client mark missing", {u"alter table KANYO drop IS_CHANGE_SAGENSEN"},
       named(u"KANYO") + u"列 IS_CHANGE_SAGENSEN がありません。"},
      {"a first client column missing", {u"alter table KANYO drop ADDRESSKANA"},
       named(u"KANYO") + u"列 ADDRESSKANA がありません。"},
      {"the newest client group cut short", {u"alter table KANYO drop TOKUCHOTUUCHI_MAILADDR"},
       named(u"KANYO") + u"列 TOKUCHOTUUCHI_MAILADDR がありません。"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSuiteInstallation suite;
    InstallSmallClient();
    for (const String& statement : c.Statements) Execute(statement);
    const TDatabaseRows before = DatabaseRows();

    const TRun run = RunTool();
    ExpectStoppedBeforeAnyWrite(run, before);
    EXPECT_EQ(StringToUtf8(run.Boxes.empty() ? String() : run.Boxes[0]), StringToUtf8(c.Fault));
    EXPECT_FALSE(FileExists(SampleEmployeeLog));
    EXPECT_FALSE(FileExists(String(ClientDataPath) + u"\\trn\\QBugLog1.unfinished"));
  }
}

// A small file system of its own over a folder of the prefix, holding what the folder held,
// filled to its last byte; unmounted at the end. Mounting needs the right to mount.
class TFullDisk {
 public:
  explicit TFullDisk(const std::filesystem::path& folder) : FFolder(folder) {
    const std::filesystem::path saved = folder.parent_path() / (folder.filename().string() + ".saved");
    std::filesystem::rename(folder, saved);
    std::filesystem::create_directory(folder);
    FMounted = std::system(("mount -t tmpfs -o size=4m tmpfs '" + folder.string() + "' 2>/dev/null").c_str()) == 0;
    if (FMounted) {
      std::filesystem::copy(saved, folder, std::filesystem::copy_options::recursive);
      Fill();
    } else {
      std::filesystem::remove(folder);
      std::filesystem::rename(saved, folder);
    }
    std::filesystem::remove_all(saved);
  }
  ~TFullDisk() {
    if (FMounted) std::system(("umount -l '" + FFolder.string() + "'").c_str());
  }
  TFullDisk(const TFullDisk&) = delete;
  TFullDisk& operator=(const TFullDisk&) = delete;

  bool Mounted() const { return FMounted; }

 private:
  void Fill() const {
    const int fd = open((FFolder / "filler").c_str(), O_WRONLY | O_CREAT, 0644);
    const std::string block(65536, 'x');
    for (std::size_t size = block.size(); size > 0; size /= 2) {
      while (write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
      }
    }
    close(fd);
  }

  std::filesystem::path FFolder;
  bool FMounted = false;
};

// The disk of the client's database (and employee log) or of the run log full during the run:
// the database stays sound, each slip is repaired whole or not at all with the marks set, and
// the logs on that disk keep their earlier contents with no temporary file left.
TEST_F(RepairToolFaultTest, AFullDiskUnderTheDatabaseOrTheLogsLeavesThemSound) {
  struct TCase {
    const char* Name;
    String Folder;
  };
  const std::vector<TCase> cases = {
      {"the database's folder", ExtractFileDir(YearDatabasePath(ClientDataPath))},
      {"the program folder", ExtractFileDir(SampleRunLog)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSuiteInstallation suite;
    InstallSmallClient();
    WriteEarlierLogs();
    // Each repaired slip makes the database grow, so the engine meets the full disk itself.
    Execute(u"create table FILLER (TEXT varchar(8000))");
    Execute(
        u"create trigger T_FILLER for SAGENSEN after update as begin "
        u"insert into FILLER values (rpad('', 8000, uuid_to_char(gen_uuid()))); end");
    const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
    const std::optional<std::string> runLog = WindowsFileText(SampleRunLog);
    const std::optional<std::string> employeeLog = WindowsFileText(SampleEmployeeLog);
    const std::filesystem::path folder = LinuxPath(c.Folder);
    TRun run;
    {
      const TFullDisk disk(folder);
      if (!disk.Mounted()) GTEST_SKIP() << "no right to mount a file system";
      const std::set<std::string> before = FolderEntries(folder);
      run = RunTool();
      EXPECT_EQ(run.Boxes.size(), 1u) << "the error is shown";
      const std::set<Integer> repaired = RepairedSlips(slipsBefore);
      if (!repaired.empty()) {
        EXPECT_EQ(Marks(), MovedMarks);
      }
      ExpectEveryRepairLogged(repaired);
      // A page that the engine took for a write it could not make stays an orphan: a warning,
      // no error.
      const auto [exitCode, output] = ValidateDatabase();
      EXPECT_EQ(exitCode, 0) << output;
      EXPECT_EQ(output.find("errors\t"), std::string::npos) << output;
      if (c.Folder == ExtractFileDir(SampleRunLog)) {
        EXPECT_EQ(WindowsFileText(SampleRunLog), runLog);
      } else {
        EXPECT_EQ(WindowsFileText(SampleEmployeeLog), employeeLog);
      }
      EXPECT_EQ(FolderEntries(folder), before);
    }
  }
}

// The machine's root where a Windows program under such a prefix would have it: a folder name
// with blanks, a path that climbs with "..".
TEST_F(RepairToolFaultTest, APrefixWithBlanksOrClimbingNamesHoldsAWholeRun) {
  struct TCase {
    const char* Name;
    std::string Path;  // under a fresh folder; "made" exists, "the prefix" is created
  };
  const std::vector<TCase> cases = {
      {"blanks", "made/the prefix"},
      {"..", "made/../made/./the prefix"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSuiteInstallation suite;
    const std::filesystem::path base = suite.Prefix().MakeFolder("with blanks here");
    std::filesystem::create_directories(base / "made");
    BuildSampleInstallation(base / c.Path);
    StartMainApplication();
    Execute(u"delete from SAGENSEN where ID not in (1, 2, 3, 15)");
    const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
    const TRun run = RunTool();
    EXPECT_TRUE(run.Boxes.empty()) << BoxTexts(run);
    EXPECT_EQ(run.Summaries.size(), 1u);
    EXPECT_EQ(RepairedSlips(slipsBefore), (std::set<Integer>{1, 2, 15}));
    EXPECT_TRUE(SameEmployeeLog(WindowsFileText(SampleEmployeeLog), ExpectedEmployeeLog({1, 2, 3, 15})));
    EXPECT_TRUE(std::filesystem::exists(base / "made/the prefix/drive_c/ZEL/Zu2015/QBugLogKny"));
  }
}

// A link inside drive C: that leads out of the prefix: the client's data folder kept on
// another disk is worked on through it; a log file that is such a link is replaced as a file of
// the drive, and the file outside stays as it was.
TEST_F(RepairToolFaultTest, LinksOutOfThePrefixAreFollowedForFoldersAndNeverWrittenThroughForLogs) {
  InstallSmallClient();
  const std::filesystem::path outside = FSuite.Prefix().MakeFolder("outside");
  const std::filesystem::path dataFolder = LinuxPath(ClientDataPath);
  std::filesystem::rename(dataFolder, outside / "client");
  std::filesystem::create_directory_symlink(outside / "client", dataFolder);
  const AnsiString history = StringToAnsi(u"事務所コード,関与先コード,関与先名,処理日時\r\n12345,001,x,20150101090000\r\n");
  std::ofstream(outside / "history", std::ios::binary) << history;
  const std::filesystem::path runLog = LinuxPath(SampleRunLog);
  std::filesystem::create_symlink(outside / "history", runLog);
  const auto slipsBefore = Rows(u"SAGENSEN", u"ID");

  const TRun run = RunTool();
  EXPECT_TRUE(run.Boxes.empty()) << BoxTexts(run);
  EXPECT_EQ(RepairedSlips(slipsBefore), (std::set<Integer>{1, 2, 15}));
  EXPECT_TRUE(std::filesystem::is_regular_file(outside / "client/Trn/QBugLog1"));
  EXPECT_EQ(FileContents(outside / "history"), history);
  EXPECT_FALSE(std::filesystem::is_symlink(runLog));
  TStringList lines;
  lines.SetText(AnsiToString(*WindowsFileBytes(SampleRunLog)));
  EXPECT_EQ(lines.Count(), 3) << "the history read through the link, and this run";
}

}  // namespace
