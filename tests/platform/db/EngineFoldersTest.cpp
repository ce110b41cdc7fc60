// The engine's folders: one lock table for every program of a user, whatever its environment,
// in a folder of that user's alone; programs of two users never on one database at once; a
// root of the user's own; an engine instance that cannot share the file kept out.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/EngineFolders.h"
#include "platform/db/FirebirdClient.h"
#include "platform/db/FirebirdStatement.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/win/Descriptor.h"
#include "platform/win/PrivateGroup.h"
#include "tests/fixtures/OtherUser.h"
#include "tests/platform/db/ClassicEngine.h"
#include "tests/platform/db/TestChild.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using fixtures::kOtherGid;
using fixtures::kOtherUid;
using fixtures::TOtherUsersFolder;

constexpr char kHolderVariable[] = "ENGINE_FOLDERS_TEST_HOLDER";
constexpr char kHolderTest[] = "SharedLockTableTest.ProgramsOfOneUserMeetInOneLockTableWhateverTheirEnvironment";
constexpr char kOtherUserVariable[] = "ENGINE_FOLDERS_TEST_OTHER_USER";
constexpr char kOtherUserTest[] = "SharedLockTableTest.ProgramsOfTwoUsersNeverHaveOneDatabaseAtOnce";

void Execute(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction, const std::string& sql) {
  TFbStatement(attachment, transaction, sql).Execute(attachment, transaction, {}, nullptr, false);
}

void ExecuteCommitted(Firebird::IAttachment* attachment, const std::string& sql) {
  TFbTransaction transaction = StartTransaction(attachment, TTransactionKind::tkWrite);
  Execute(attachment, transaction.get(), sql);
  Commit(transaction);
}

Int64 ValueOf(Firebird::IAttachment* attachment, Integer id) {
  TFbTransaction transaction = StartTransaction(attachment, TTransactionKind::tkRead);
  TFbStatement select(attachment, transaction.get(), "select V from T where ID = " + std::to_string(id));
  const Int64 value = ValueAsLargeInt(select.Fetch(attachment, transaction.get(), {}, false).at(0).at(0));
  Commit(transaction);
  return value;
}

// A database of two rows (1, 0) and (2, 0) that any user may write, in a folder of its own.
class TSharedDatabase {
 public:
  TSharedDatabase() {
    FFile = FFolder.Path() / "shared.fdb";
    TFbAttachment attachment = CreateDatabase(FFile, 4096, "SYSDBA", false);
    ExecuteCommitted(attachment.get(), "create table T (ID integer not null primary key, V integer)");
    ExecuteCommitted(attachment.get(), "insert into T values (1, 0)");
    ExecuteCommitted(attachment.get(), "insert into T values (2, 0)");
    Detach(attachment);
    fs::permissions(FFile, fs::perms(0666));
  }
  const fs::path& File() const { return FFile; }

 private:
  TOtherUsersFolder FFolder;
  fs::path FFile;
};

// The holder: another program of the system that takes row 1 in an open transaction and
// commits when told.
void PlayHolder(const test_child::TChildSide& side, const fs::path& file) {
  TFbAttachment attachment = AttachDatabase(file, "SYSDBA", "");
  TFbTransaction transaction = StartTransaction(attachment.get(), TTransactionKind::tkWrite);
  Execute(attachment.get(), transaction.get(), "update T set V = 2 where ID = 1");
  test_child::WriteLine(side.Out, "held");
  ASSERT_EQ(test_child::ReadLine(side.In), "commit");
  Commit(transaction);
  Detach(attachment);
  ShutdownEngine();
  test_child::WriteLine(side.Out, "done");
}

// Variables that the holder gets from the test alone.
bool OwnedByTheTest(const std::string& entry) {
  return entry.starts_with("TMPDIR=") || entry.starts_with("HOME=") || entry.starts_with("XDG_");
}

// Whether the change stopped at a row that another transaction holds.
bool StopsAtAHeldRow(Firebird::IAttachment* attachment, const std::string& sql) {
  try {
    ExecuteCommitted(attachment, sql);
  } catch (const EFDDBEngineException& e) {
    return e.Kind() == TFDCommandExceptionKind::ekRecordLocked;
  }
  return false;
}

// A program of this user with another temporary folder (a missing one, or one where another
// user made the old per-user root first), or another home, sees the row this one holds, and
// this one sees its row; what each wrote stays after both committed.
TEST(SharedLockTableTest, ProgramsOfOneUserMeetInOneLockTableWhateverTheirEnvironment) {
  if (const char* setting = std::getenv(kHolderVariable)) {
    const test_child::TChildSide side = test_child::ChildSide(setting);
    return PlayHolder(side, side.Setting);
  }
  struct TCase {
    const char* Name;
    bool MissingTemporaryFolder;
    bool OtherHome;
  };
  const TCase cases[] = {
      {"another temporary folder", false, false},
      {"a missing temporary folder", true, false},
      {"another home", false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSharedDatabase database;
    const TOtherUsersFolder home;
    const fs::path temporary = c.MissingTemporaryFolder ? home.Path() / "missing" : home.Path() / "tmp";
    if (!c.MissingTemporaryFolder) {
      fs::create_directory(temporary);
      // Taken first by someone else: the name the root once had in the temporary folder.
      const fs::path takenFirst = temporary / ("fdembed-" + std::to_string(getuid()));
      fs::create_directory(takenFirst);
      fs::permissions(takenFirst, fs::perms(0777));
      ASSERT_EQ(chown(takenFirst.c_str(), kOtherUid, kOtherGid), 0);
      fs::permissions(temporary, fs::perms(0777));
      ASSERT_EQ(chown(temporary.c_str(), kOtherUid, kOtherGid), 0);
    }
    const fs::path ownHome = home.Path() / "home";
    fs::create_directory(ownHome);
    const fs::path holderHome = c.OtherHome ? ownHome : fs::path(std::getenv("HOME"));
    test_child::TTestChild holder(kHolderTest, kHolderVariable, database.File().string(),
                                  {{"TMPDIR=" + temporary.string(), "HOME=" + holderHome.string()}, OwnedByTheTest, false, {}, {}});
    ASSERT_EQ(holder.Read(), "held");
    SetLockTimeoutSeconds(1);
    TFbAttachment mine = AttachDatabase(database.File(), "SYSDBA", "");
    ExecuteCommitted(mine.get(), "update T set V = 1 where ID = 2");
    EXPECT_TRUE(StopsAtAHeldRow(mine.get(), "update T set V = 1 where ID = 1"));
    SetLockTimeoutSeconds(10);
    holder.Write("commit");
    EXPECT_EQ(holder.Read(), "done");
    EXPECT_EQ(holder.Wait(), 0);
    EXPECT_EQ(ValueOf(mine.get(), 1), 2) << "the holder's write";
    EXPECT_EQ(ValueOf(mine.get(), 2), 1) << "this program's write beside it";
    Detach(mine);
  }
}

bool RefusedAsInUse(const fs::path& file) {
  try {
    TFbAttachment attachment = AttachDatabase(file, "SYSDBA", "");
    Detach(attachment);
  } catch (const EFDDBEngineException& e) {
    return e.HasCode(isc_already_opened);
  }
  return false;
}

// The other user's side: "hold" plays the holder; "try" attaches once and says whether it was
// refused as a file in use.
void PlayOtherUser(const std::string& value) {
  const test_child::TChildSide side = test_child::ChildSide(value);
  if (side.Setting.starts_with("hold ")) return PlayHolder(side, side.Setting.substr(5));
  test_child::WriteLine(side.Out, RefusedAsInUse(side.Setting.substr(4)) ? "refused" : "attached");
  ShutdownEngine();
}

// Each user's engines keep a lock table of their own, so a program of another user (one who
// never ran the setup: in no group, without a home) never has the file while this one has it:
// whichever comes second is refused as a file in use and writes nothing; once the first is
// gone, the other attaches.
TEST(SharedLockTableTest, ProgramsOfTwoUsersNeverHaveOneDatabaseAtOnce) {
  if (const char* setting = std::getenv(kOtherUserVariable)) return PlayOtherUser(setting);
  const TSharedDatabase database;
  const TOtherUsersFolder home;
  const test_child::TChildStart asOtherUser{{"HOME=" + home.Path().string()}, OwnedByTheTest, true, {}, {}};
  {
    test_child::TTestChild holder(kOtherUserTest, kOtherUserVariable, "hold " + database.File().string(), asOtherUser);
    ASSERT_EQ(holder.Read(), "held");
    EXPECT_TRUE(RefusedAsInUse(database.File()));
    holder.Write("commit");
    EXPECT_EQ(holder.Read(), "done");
    EXPECT_EQ(holder.Wait(), 0);
  }
  TFbAttachment mine = AttachDatabase(database.File(), "SYSDBA", "");
  EXPECT_EQ(ValueOf(mine.get(), 1), 2) << "the other user's write, made alone";
  {
    test_child::TTestChild other(kOtherUserTest, kOtherUserVariable, "try " + database.File().string(), asOtherUser);
    EXPECT_EQ(other.Read(), "refused");
    EXPECT_EQ(other.Wait(), 0);
  }
  Detach(mine);
  test_child::TTestChild other(kOtherUserTest, kOtherUserVariable, "try " + database.File().string(), asOtherUser);
  EXPECT_EQ(other.Read(), "attached");
  EXPECT_EQ(other.Wait(), 0);
}

constexpr char kPlayedUserVariable[] = "ENGINE_FOLDERS_TEST_PLAYED_USER";
constexpr char kPlayedUserTest[] = "SharedLockTableTest.ProgramsOfOneUserWithTemporaryFoldersOfTheirOwnNeverWriteApart";
// An account that only the test's own account files know, with a private group of its own.
constexpr uid_t kPlayedUid = 47312;

// A folder outside the temporary folder, which a program with a temporary folder of its own
// does not see, that everyone may pass through; removed at the end.
class TOutsideFolder {
 public:
  TOutsideFolder() {
    std::string pattern = "/var/tmp/lock-table-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    FPath = pattern;
    fs::permissions(FPath, fs::perms(0755));
  }
  ~TOutsideFolder() {
    std::error_code ignored;
    fs::remove_all(FPath, ignored);
  }
  TOutsideFolder(const TOutsideFolder&) = delete;
  TOutsideFolder& operator=(const TOutsideFolder&) = delete;
  const fs::path& Path() const { return FPath; }

 private:
  fs::path FPath;
};

// The played user's side: "hold" plays the holder; "write" changes row 1 once and says whether
// it was refused as a file in use, stopped at a held row, or written.
void PlayPlayedUser(const std::string& value) {
  const test_child::TChildSide side = test_child::ChildSide(value);
  if (side.Setting.starts_with("hold ")) return PlayHolder(side, side.Setting.substr(5));
  std::string outcome = "written";
  try {
    TFbAttachment attachment = AttachDatabase(side.Setting.substr(6), "SYSDBA", "");
    SetLockTimeoutSeconds(1);
    if (StopsAtAHeldRow(attachment.get(), "update T set V = 5 where ID = 1")) outcome = "held row";
    Detach(attachment);
  } catch (const EFDDBEngineException& e) {
    outcome = e.HasCode(isc_already_opened) ? "refused" : StringToUtf8(e.Message());
  }
  test_child::WriteLine(side.Out, outcome);
  ShutdownEngine();
}

// Two programs of one user, one with a temporary folder of its own (a service's, a sandbox's:
// a mount namespace with a tmpfs on /tmp), the other holding row 1: they meet in one lock
// table where the account's home is the user's, also when the user's private group may write
// it, and the second sees the row held; where the home is not there, each has a table in its
// own /tmp, and the second is refused as the file in use. Either way the holder's write is
// the one kept.
TEST(SharedLockTableTest, ProgramsOfOneUserWithTemporaryFoldersOfTheirOwnNeverWriteApart) {
  if (const char* setting = std::getenv(kPlayedUserVariable)) return PlayPlayedUser(setting);
  if (geteuid() != 0) GTEST_SKIP() << "needs root to play a user of its own";
  if (getpwuid(kPlayedUid) != nullptr || getgrgid(kPlayedUid) != nullptr) GTEST_SKIP() << "the played id is taken";
  struct TCase {
    const char* Name;
    bool Home;
    const char* Outcome;
  };
  const TCase cases[] = {
      {"a home that the user's private group may write", true, "held row"},
      {"no home", false, "refused"},
  };
  const std::string id = std::to_string(kPlayedUid);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TOutsideFolder folder;
    const fs::path home = folder.Path() / "home";
    const fs::path ownFolder = folder.Path() / "own";
    for (const fs::path& made : {home, ownFolder}) {
      fs::create_directory(made);
      ASSERT_EQ(chown(made.c_str(), kPlayedUid, kPlayedUid), 0);
    }
    ASSERT_EQ(chmod(home.c_str(), 0775), 0);
    ASSERT_EQ(chmod(ownFolder.c_str(), 0700), 0);
    const std::string passwd = (folder.Path() / "passwd").string();
    const std::string group = (folder.Path() / "group").string();
    std::ofstream(passwd) << std::ifstream("/etc/passwd").rdbuf() << "locktest:x:" << id << ":" << id
                          << "::" << (c.Home ? home.string() : "/nonexistent") << ":/bin/sh\n";
    std::ofstream(group) << std::ifstream("/etc/group").rdbuf() << "locktest:x:" << id << ":\n";
    const fs::path file = folder.Path() / "shared.fdb";
    {
      TFbAttachment attachment = CreateDatabase(file, 4096, "SYSDBA", false);
      ExecuteCommitted(attachment.get(), "create table T (ID integer not null primary key, V integer)");
      ExecuteCommitted(attachment.get(), "insert into T values (1, 0)");
      Detach(attachment);
    }
    ASSERT_EQ(chown(file.c_str(), kPlayedUid, kPlayedUid), 0);
    const auto asPlayedUser = [&](bool ownTemporary) {
      return test_child::TChildStart{
          {"HOME=" + (c.Home ? home : ownFolder).string()}, OwnedByTheTest, false, {}, [=] {
            const gid_t played = kPlayedUid;
            return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount(passwd.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) == 0 &&
                   mount(group.c_str(), "/etc/group", nullptr, MS_BIND, nullptr) == 0 &&
                   (!ownTemporary || mount("tmpfs", "/tmp", "tmpfs", 0, "mode=1777") == 0) &&
                   setgroups(0, nullptr) == 0 && setresgid(played, played, played) == 0 &&
                   setresuid(kPlayedUid, kPlayedUid, kPlayedUid) == 0;
          }};
    };
    test_child::TTestChild holder(kPlayedUserTest, kPlayedUserVariable, "hold " + file.string(), asPlayedUser(true));
    ASSERT_EQ(holder.Read(), "held");
    {
      test_child::TTestChild writer(kPlayedUserTest, kPlayedUserVariable, "write " + file.string(), asPlayedUser(false));
      EXPECT_EQ(writer.Read(), c.Outcome);
      EXPECT_EQ(writer.Wait(), 0);
    }
    holder.Write("commit");
    EXPECT_EQ(holder.Read(), "done");
    EXPECT_EQ(holder.Wait(), 0);
    TFbAttachment mine = AttachDatabase(file, "SYSDBA", "");
    EXPECT_EQ(ValueOf(mine.get(), 1), 2) << "the holder's write";
    Detach(mine);
    for (const char* name : {"fdembed-lock-", "fdembed-root-"}) {
      for (const fs::directory_entry& entry : fs::directory_iterator("/tmp")) {
        if (entry.path().filename().string().starts_with(name + id)) fs::remove_all(entry.path());
      }
    }
  }
}

// The system's own isql-fb without the layer's settings, so that its engine runs in its
// default (Super) mode, on a database file; or with the variables given.
class TSystemIsql {
 public:
  explicit TSystemIsql(const fs::path& database, const std::vector<std::string>& settings = {}) {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    posix_spawn_file_actions_addclose(&actions, fromChild[0]);
    std::vector<std::string> entries;
    for (char** e = environ; *e != nullptr; ++e) {
      if (!std::string(*e).starts_with("FIREBIRD")) entries.emplace_back(*e);
    }
    entries.insert(entries.end(), settings.begin(), settings.end());
    std::vector<char*> envp;
    for (std::string& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string file = database.string();
    const char* argv[] = {"isql-fb", "-q", "-user", "SYSDBA", file.c_str(), nullptr};
    const int started = posix_spawnp(&FPid, argv[0], &actions, nullptr, const_cast<char**>(argv), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    close(fromChild[1]);
    FInput = toChild[1];
    FOutput = fromChild[0];
    if (started != 0) throw std::runtime_error("cannot start isql-fb");
  }
  ~TSystemIsql() { Finish(); }
  TSystemIsql(const TSystemIsql&) = delete;
  TSystemIsql& operator=(const TSystemIsql&) = delete;

  void Send(const std::string& text) {
    if (write(FInput, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
      throw std::runtime_error("cannot talk to isql-fb");
    }
  }
  // What it printed until the text came, or until its end.
  std::string ReadUntil(const std::string& text) {
    char buffer[256];
    for (ssize_t n; FSaid.find(text) == std::string::npos && (n = read(FOutput, buffer, sizeof buffer)) > 0;) {
      FSaid.append(buffer, static_cast<std::size_t>(n));
    }
    return FSaid;
  }
  // Ends its input and waits for its end: what it printed.
  std::string Finish() {
    if (FPid == 0) return FSaid;
    close(FInput);
    ReadUntil(std::string(1, '\0'));
    close(FOutput);
    waitpid(FPid, nullptr, 0);
    FPid = 0;
    return FSaid;
  }

 private:
  pid_t FPid = 0;
  int FInput = -1;
  int FOutput = -1;
  std::string FSaid;
};

// An engine in the default mode cannot share a file: while this program has it, the system's
// engine is refused and writes nothing; while the system's engine has it, this program's
// attach is refused with the engine's code for it.
TEST(SharedLockTableTest, AnEngineInAnotherModeIsRefusedEitherWay) {
  const TSharedDatabase database;
  {
    TFbAttachment mine = AttachDatabase(database.File(), "SYSDBA", "");
    TSystemIsql isql(database.File());
    isql.Send("update T set V = 9 where ID = 1;\ncommit;\n");
    const std::string said = isql.Finish();
    EXPECT_NE(said.find("incompatible with current"), std::string::npos) << said;
    EXPECT_EQ(ValueOf(mine.get(), 1), 0);
    Detach(mine);
  }
  TSystemIsql isql(database.File());
  isql.Send("set autoddl off;\nupdate T set V = 9 where ID = 1;\nselect 'ROW' || 'HELD' from rdb$database;\n");
  ASSERT_NE(isql.ReadUntil("ROWHELD").find("ROWHELD"), std::string::npos);
  try {
    TFbAttachment mine = AttachDatabase(database.File(), "SYSDBA", "");
    ADD_FAILURE() << "attached beside the system's engine";
  } catch (const EFDDBEngineException& e) {
    EXPECT_TRUE(e.HasCode(isc_already_opened)) << StringToUtf8(e.Message());
  }
  isql.Send("rollback;\nquit;\n");
}

// A program that a process of the system starts while it has a database attached does not
// hold the file (the engine opens it without close-on-exec), so it keeps no attach off it.
TEST(SharedLockTableTest, AProgramStartedBesideAnAttachmentDoesNotHoldTheDatabase) {
  const TSharedDatabase database;
  TFbAttachment first = AttachDatabase(database.File(), "SYSDBA", "");
  std::string program = "sleep", seconds = "60";
  char* argv[] = {program.data(), seconds.data(), nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawnp(&child, program.c_str(), nullptr, nullptr, argv, environ), 0);
  auto reap = ScopeExit([child] {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  });
  TFbAttachment second = AttachDatabase(database.File(), "SYSDBA", "");
  EXPECT_EQ(ValueOf(second.get(), 1), 0);
  Detach(second);
  Detach(first);
}

// Starts the system's engine on the database with the settings given, holding an uncommitted
// update of row 1; false when it did not get so far.
bool HoldsRowOne(TSystemIsql& isql) {
  isql.Send("set autoddl off;\nupdate T set V = 9 where ID = 1;\nselect 'ROW' || 'HELD' from rdb$database;\n");
  return isql.ReadUntil("ROWHELD").find("ROWHELD") != std::string::npos;
}

// An engine that shares the file with a lock table of its own (the system's isql-fb in Classic
// mode) never writes beside this program, whose writes its commit would undo: while it holds a
// row, this program's attach is refused as the file in use; when it comes while this program
// has the file, this program's next commit is refused so, and nothing of it is written.
TEST(SharedLockTableTest, AnEngineOfAnotherLockTableIsRefusedEitherWay) {
  const TSharedDatabase database;
  const TClassicEngineRoot classic;
  {
    TSystemIsql isql(database.File(), classic.Settings());
    ASSERT_TRUE(HoldsRowOne(isql)) << isql.Finish();
    EXPECT_TRUE(RefusedAsInUse(database.File()));
    isql.Send("rollback;\nquit;\n");
  }
  TFbAttachment mine = AttachDatabase(database.File(), "SYSDBA", "");
  ExecuteCommitted(mine.get(), "update T set V = 1 where ID = 2");
  {
    TSystemIsql isql(database.File(), classic.Settings());
    ASSERT_TRUE(HoldsRowOne(isql)) << isql.Finish();
    try {
      ExecuteCommitted(mine.get(), "update T set V = 3 where ID = 2");
      ADD_FAILURE() << "committed beside an engine of another lock table";
    } catch (const EFDDBEngineException& e) {
      EXPECT_TRUE(e.HasCode(isc_already_opened)) << StringToUtf8(e.Message());
    }
    isql.Send("rollback;\nquit;\n");
  }
  EXPECT_EQ(ValueOf(mine.get(), 2), 1) << "the refused commit wrote nothing";
  ExecuteCommitted(mine.get(), "update T set V = 4 where ID = 2");
  EXPECT_EQ(ValueOf(mine.get(), 2), 4) << "once the other engine is gone";
  Detach(mine);
}

// This user's lock folder: below the account's home when that is the user's and nobody else
// may change it (a private group's write and a link of the home's to a folder of the user's
// count as the user's), else in the shared temporary folder under the user's id, or in a
// folder of the user's own beside that name when another user took it first; made 0700, and
// refused with its cause, never taken, when it or the cache folder above it is another's, a
// link to another's or open to others.
TEST(EngineFoldersTest, TheLockFolderIsAFolderOfTheUsersAlone) {
  enum class TPlace { InHome, InTemporary, BesideTheTemporaryName, Refused };
  using Cause = TEngineFolderCause;
  const std::string homeless = "fdembed-lock-" + std::to_string(geteuid());
  const bool privateGroup = IsPrivateGroup(getegid(), geteuid());
  using TChange = std::function<void(const fs::path& home, const fs::path& temporary)>;
  const auto own = [](const fs::path& folder, mode_t mode) {
    fs::create_directory(folder);
    ASSERT_EQ(chown(folder.c_str(), getuid(), getgid()), 0);
    ASSERT_EQ(chmod(folder.c_str(), mode), 0);
  };
  const auto others = [](const fs::path& folder) {
    fs::create_directory(folder);
    ASSERT_EQ(chown(folder.c_str(), kOtherUid, kOtherGid), 0);
  };
  struct TCase {
    const char* Name;
    TChange Change;
    TPlace Place;
    std::optional<Cause> Refusal;
    // The user's group must hold no one else.
    bool NeedsPrivateGroup = false;
  };
  const std::vector<TCase> cases = {
      {"a home of the user's own", [](const fs::path&, const fs::path&) {}, TPlace::InHome, {}},
      {"a home with its cache folder", [&](const fs::path& h, const fs::path&) { own(h / ".cache", 0755); }, TPlace::InHome, {}},
      {"a home that the user's private group may write", [](const fs::path& h, const fs::path&) { chmod(h.c_str(), 0775); },
       TPlace::InHome, {}, true},
      {"a cache folder that the user's private group may write",
       [&](const fs::path& h, const fs::path&) { own(h / ".cache", 0775); }, TPlace::InHome, {}, true},
      {"a cache folder that is a link to a folder of the user's",
       [&](const fs::path& h, const fs::path&) {
         own(h / "elsewhere", 0700);
         fs::create_directory_symlink(h / "elsewhere", h / ".cache");
       },
       TPlace::InHome, {}},
      {"a home that is a link to a folder of the user's",
       [&](const fs::path& h, const fs::path&) {
         fs::rename(h, h.parent_path() / "moved");
         fs::create_directory_symlink(h.parent_path() / "moved", h);
       },
       TPlace::InHome, {}},
      {"a home that others may write", [](const fs::path& h, const fs::path&) { chmod(h.c_str(), 0777); }, TPlace::InTemporary, {}},
      {"a home that a group of others may write",
       [](const fs::path& h, const fs::path&) {
         ASSERT_EQ(chown(h.c_str(), -1, kOtherGid), 0);
         chmod(h.c_str(), 0775);
       },
       TPlace::InTemporary, {}},
      {"a home of another user", [](const fs::path& h, const fs::path&) { ASSERT_EQ(chown(h.c_str(), kOtherUid, -1), 0); },
       TPlace::InTemporary, {}},
      {"no home", [](const fs::path& h, const fs::path&) { fs::remove(h); }, TPlace::InTemporary, {}},
      {"a cache folder that is a link to a folder of another user's",
       [&](const fs::path& h, const fs::path&) {
         others(h / "elsewhere");
         fs::create_directory_symlink(h / "elsewhere", h / ".cache");
       },
       TPlace::Refused, Cause::efLinkToOthers},
      {"a cache folder that others may write", [&](const fs::path& h, const fs::path&) { own(h / ".cache", 0777); },
       TPlace::Refused, Cause::efAnyoneMayWrite},
      {"a cache folder that a group of others may write",
       [&](const fs::path& h, const fs::path&) {
         own(h / ".cache", 0775);
         ASSERT_EQ(chown((h / ".cache").c_str(), -1, kOtherGid), 0);
       },
       TPlace::Refused, Cause::efGroupMayWrite},
      {"a lock folder of another user",
       [&](const fs::path& h, const fs::path&) {
         own(h / ".cache", 0700);
         others(h / ".cache" / "fdembed-lock");
       },
       TPlace::Refused, Cause::efOtherOwner},
      {"a lock folder open to others",
       [&](const fs::path& h, const fs::path&) {
         own(h / ".cache", 0700);
         own(h / ".cache" / "fdembed-lock", 0755);
       },
       TPlace::Refused, Cause::efOthersMayEnter},
      {"a lock folder that is a link",
       [&](const fs::path& h, const fs::path&) {
         own(h / ".cache", 0700);
         own(h / "elsewhere", 0700);
         fs::create_directory_symlink(h / "elsewhere", h / ".cache" / "fdembed-lock");
       },
       TPlace::Refused, Cause::efLink},
      {"no home, and the temporary name taken first by another user",
       [&](const fs::path& h, const fs::path& t) {
         fs::remove(h);
         others(t / homeless);
         others(t / (homeless + ".aaaaaa"));
       },
       TPlace::BesideTheTemporaryName, {}},
      {"no home, and the temporary name a link",
       [&](const fs::path& h, const fs::path& t) {
         fs::remove(h);
         own(t / "elsewhere", 0700);
         fs::create_directory_symlink(t / "elsewhere", t / homeless);
       },
       TPlace::BesideTheTemporaryName, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (c.NeedsPrivateGroup && !privateGroup) continue;
    const TOtherUsersFolder base;
    // A folder of the user's holds the home, as a folder of root's does.
    own(base.Path() / "homes", 0755);
    const fs::path home = base.Path() / "homes" / "home";
    const fs::path temporary = base.Path() / "tmp";
    own(home, 0755);
    own(temporary, 01777);
    c.Change(home, temporary);
    try {
      const fs::path folder = LockFolderFor(home, temporary);
      ASSERT_NE(c.Place, TPlace::Refused) << folder;
      if (c.Place == TPlace::BesideTheTemporaryName) {
        EXPECT_EQ(folder.parent_path(), temporary);
        EXPECT_TRUE(folder.filename().string().starts_with(homeless + ".")) << folder;
        EXPECT_EQ(LockFolderFor(home, temporary), folder) << "the same folder for the next program";
      } else {
        EXPECT_EQ(folder, c.Place == TPlace::InHome ? home / ".cache" / "fdembed-lock" : temporary / homeless);
      }
      struct stat info {};
      ASSERT_EQ(lstat(folder.c_str(), &info), 0);
      EXPECT_TRUE(S_ISDIR(info.st_mode));
      EXPECT_EQ(info.st_mode & 07777, 0700u);
      EXPECT_EQ(info.st_uid, geteuid());
    } catch (const EFDEngineFolderError& e) {
      EXPECT_EQ(c.Place, TPlace::Refused) << StringToUtf8(e.Message());
      EXPECT_EQ(std::optional<Cause>(e.Cause()), c.Refusal) << StringToUtf8(e.Message());
    }
  }
}

// A file of the lock folder held by an engine, shared or alone, as the engine holds its files.
class TEngineHold {
 public:
  // An engine of another test of the user's may be starting beside it: the hold waits for that.
  TEngineHold(const fs::path& file, int operation) : FFd(open(file.c_str(), O_RDWR | O_CLOEXEC)) {
    if (FFd.Get() < 0 || flock(FFd.Get(), operation) != 0) throw std::runtime_error("cannot hold " + file.string());
  }

 private:
  TDescriptor FFd;
};

std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// What engines that were killed left goes before the next engine starts; what a living engine
// holds stays, the trace sessions with the trace's file; and nothing goes while an engine
// takes up or makes a file (it holds the lock of its start).
TEST(EngineFoldersTest, TheLockFolderIsClearedOfWhatKilledEnginesLeft) {
  struct TCase {
    const char* Name;
    bool TraceHeld;
    bool Starting;
    std::set<std::string> Left;
  };
  const std::set<std::string> all = {"fb_init", "fb_lock_held", "fb_lock_left", "fb12_monitor_left", "fb12_trace",
                                     "fb_trace_left", "fb_user_mapping"};
  const std::vector<TCase> cases = {
      {"no engine but one with a database", false, false, {"fb_init", "fb_lock_held"}},
      {"an engine with a trace", true, false, {"fb_init", "fb_lock_held", "fb12_trace", "fb_trace_left"}},
      {"an engine starting", false, true, all},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TOtherUsersFolder base;
    const fs::path folder = base.Path() / "lock";
    fs::create_directory(folder);
    for (const std::string& name : all) std::ofstream(folder / name).put('x');
    const TEngineHold database(folder / "fb_lock_held", LOCK_SH);
    std::optional<TEngineHold> trace;
    if (c.TraceHeld) trace.emplace(folder / "fb12_trace", LOCK_SH);
    std::optional<TEngineHold> starting;
    if (c.Starting) starting.emplace(folder / "fb_init", LOCK_EX);
    RemoveStaleLockFiles(folder);
    EXPECT_EQ(Names(folder), c.Left);
  }
}

// An engine of the user's that hangs while it holds the lock of its start (where the engine
// itself would wait without end) makes an attach fail as in use after a while, not wait; once
// the lock is free the attach works.
TEST(EngineFoldersTest, AnAttachDoesNotWaitForAnEngineThatHoldsItsStart) {
  const TSharedDatabase database;
  {
    // A short wait keeps the hold shorter than the waits of the user's other programs.
    SetEngineStartWait(std::chrono::milliseconds(300));
    const TScopeExit restore([] { SetEngineStartWait(std::chrono::milliseconds(5000)); });
    const TEngineHold hung(EngineLockFolder() / "fb_init", LOCK_EX);
    EXPECT_TRUE(RefusedAsInUse(database.File()));
  }
  TFbAttachment attachment = AttachDatabase(database.File(), "SYSDBA", "");
  EXPECT_EQ(ValueOf(attachment.get(), 1), 0);
  Detach(attachment);
}

constexpr char kVictimVariable[] = "ENGINE_FOLDERS_TEST_VICTIM";
constexpr int kVictimOpens = 40;

// The name the engine gives a database's shared files: the bytes of its device and its inode.
std::string EngineFileId(const fs::path& database) {
  struct stat info {};
  if (stat(database.c_str(), &info) != 0) throw std::runtime_error("cannot stat " + database.string());
  std::string id;
  char hex[3];
  for (const std::uint64_t value : {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)}) {
    for (int i = 0; i < 8; ++i) {
      std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned>((value >> (8 * i)) & 0xff));
      id += hex;
    }
  }
  return id;
}

// Another user that, until it is ended, puts a link to a target at every name in every folder
// given and takes it away again, and keeps a plain file and a folder of its own where it can.
class TLinkToggler {
 public:
  TLinkToggler(const std::vector<fs::path>& folders, const std::vector<std::string>& names,
               const std::vector<fs::path>& targets) {
    for (const fs::path& folder : folders) {
      for (const std::string& name : names) FLinks.push_back((folder / name).string());
    }
    const std::vector<std::string>& links = FLinks;
    for (const fs::path& folder : folders) {
      if (!fs::exists(folder)) FMadeFolders.push_back(folder);
      FPlants.push_back(folder / kPlantName);
    }
    // A group that every user of the tool once had to be in, where the machine still has it.
    std::vector<gid_t> groups;
    if (const group* old = getgrnam("fdembed")) groups.push_back(old->gr_gid);
    FPid = fork();
    if (FPid != 0) return;
    if (!fixtures::BecomeOtherUser(groups)) _exit(2);
    for (const fs::path& folder : folders) {
      mkdir(folder.c_str(), 01777);
      close(open((folder / kPlantName).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666));
    }
    for (std::size_t round = 0;; ++round) {
      for (std::size_t i = 0; i < links.size(); ++i) {
        symlink(targets[(round + i) % targets.size()].c_str(), links[i].c_str());
      }
      for (const std::string& link : links) unlink(link.c_str());
    }
  }
  // Ends it and takes away what it left in the shared folders, which other programs use.
  ~TLinkToggler() {
    kill(FPid, SIGKILL);
    waitpid(FPid, nullptr, 0);
    for (const std::string& link : FLinks) RemoveIfTheOthers(link);
    for (const fs::path& plant : FPlants) RemoveIfTheOthers(plant);
    std::error_code ignored;
    for (const fs::path& folder : FMadeFolders) fs::remove_all(folder, ignored);
  }
  TLinkToggler(const TLinkToggler&) = delete;
  TLinkToggler& operator=(const TLinkToggler&) = delete;

 private:
  static void RemoveIfTheOthers(const fs::path& entry) {
    struct stat info {};
    if (lstat(entry.c_str(), &info) == 0 && info.st_uid == kOtherUid && !S_ISDIR(info.st_mode)) unlink(entry.c_str());
  }

  static constexpr const char* kPlantName = "fdembed-lock-0";
  std::vector<std::string> FLinks;
  std::vector<fs::path> FPlants;
  std::vector<fs::path> FMadeFolders;
  pid_t FPid;
};

// The victim's side: opens the database again and again, each time reading it, and tells how
// many opens worked and were refused as in use; any other error ends it with its text.
void PlayVictim(const std::string& value) {
  const test_child::TChildSide side = test_child::ChildSide(value);
  int opened = 0;
  int refused = 0;
  for (int i = 0; i < kVictimOpens; ++i) {
    try {
      TFbAttachment attachment = AttachDatabase(side.Setting, "SYSDBA", "");
      ValueOf(attachment.get(), 1);
      Detach(attachment);
      ++opened;
    } catch (const EFDDBEngineException& e) {
      if (!e.HasCode(isc_already_opened)) return test_child::WriteLine(side.Out, StringToUtf8(e.Message()));
      ++refused;
    } catch (const std::exception& e) {
      return test_child::WriteLine(side.Out, e.what());
    }
  }
  ShutdownEngine();
  test_child::WriteLine(side.Out, "opened " + std::to_string(opened) + " refused " + std::to_string(refused));
}

// Another user toggles links to files of this user's at every name the engine opens, in the
// engine's folders of this user and in every shared folder where engines keep such files,
// while this user opens a database again and again: every file stays byte for byte, and every
// open works or is refused as in use, none hangs.
TEST(EngineFoldersTest, AnotherUsersLinksAtTheEnginesNamesReachNoFileOfTheUsers) {
  if (const char* setting = std::getenv(kVictimVariable)) return PlayVictim(setting);
  const TSharedDatabase database;
  ASSERT_EQ(chown(database.File().parent_path().c_str(), getuid(), getgid()), 0);
  const TOtherUsersFolder base;
  const fs::path secrets = base.Path() / "secrets";
  fs::create_directory(secrets);
  ASSERT_EQ(chmod(secrets.c_str(), 0700), 0);
  std::vector<fs::path> targets;
  for (int i = 0; i < 4; ++i) {
    targets.push_back(secrets / ("target" + std::to_string(i)));
    std::ofstream(targets.back()) << "the user's own file " << i << "\n";
    fs::permissions(targets.back(), fs::perms(0600));
  }
  const std::string id = EngineFileId(database.File());
  const std::vector<std::string> names = {"fb_init", "fb12_trace", "fb_user_mapping", "fb_lock_" + id,
                                          "fb12_monitor_" + id, "fb_trace_planted", "firebird.conf",
                                          "plugins.conf", "firebird.msg"};
  const std::vector<fs::path> folders = {PrivateLockFolder(), PrivateRootFolder(), "/tmp/firebird",
                                         "/tmp", "/var/tmp", "/dev/shm"};
  {
    const TLinkToggler attacker(folders, names, targets);
    test_child::TTestChild victim("EngineFoldersTest.AnotherUsersLinksAtTheEnginesNamesReachNoFileOfTheUsers",
                                  kVictimVariable, database.File().string());
    const std::string said = victim.Read();
    EXPECT_TRUE(said.starts_with("opened ")) << said;
    EXPECT_EQ(victim.Wait(), 0);
  }
  for (std::size_t i = 0; i < targets.size(); ++i) {
    std::ifstream in(targets[i]);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(text == "the user's own file " + std::to_string(i) + "\n") << targets[i] << " now holds " << text.size() << " bytes";
    struct stat info {};
    ASSERT_EQ(stat(targets[i].c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u) << targets[i];
  }
}

constexpr char kReaderVariable[] = "ENGINE_FOLDERS_TEST_READER";

// A file that the user may only read is refused at the attach with the engine's code for a
// missing right, which the programs tell apart from damage; the other user plays it, since
// root may write any file.
TEST(EngineFoldersTest, AReadOnlyDatabaseIsRefusedForWantOfTheRightToWrite) {
  if (const char* value = std::getenv(kReaderVariable)) {
    const test_child::TChildSide side = test_child::ChildSide(value);
    try {
      TFbAttachment attachment = AttachDatabase(side.Setting, "SYSDBA", "");
      test_child::WriteLine(side.Out, "attached");
    } catch (const EFDDBEngineException& e) {
      test_child::WriteLine(side.Out, e.HasCode(isc_no_priv) ? "no right to write" : StringToUtf8(e.Message()));
    }
    return;
  }
  const TSharedDatabase database;
  fs::permissions(database.File(), fs::perms(0444));
  const TOtherUsersFolder home;
  test_child::TTestChild reader("EngineFoldersTest.AReadOnlyDatabaseIsRefusedForWantOfTheRightToWrite", kReaderVariable,
                                database.File().string(),
                                {{"HOME=" + home.Path().string()}, OwnedByTheTest, true, {}, {}});
  EXPECT_EQ(reader.Read(), "no right to write");
  EXPECT_EQ(reader.Wait(), 0);
}

// The variables of the environment that choose the root, set for a test and put back after.
class TRootEnvironment {
 public:
  TRootEnvironment(const char* runtime, const fs::path& home) {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      FKept.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    if (runtime != nullptr) setenv("XDG_RUNTIME_DIR", runtime, 1);
    setenv("HOME", home.c_str(), 1);
  }
  ~TRootEnvironment() {
    for (const auto& [name, value] : FKept) {
      if (value) setenv(name, value->c_str(), 1);
      else unsetenv(name);
    }
  }
  TRootEnvironment(const TRootEnvironment&) = delete;
  TRootEnvironment& operator=(const TRootEnvironment&) = delete;

 private:
  static constexpr const char* kNames[] = {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"};
  std::vector<std::pair<const char*, std::optional<std::string>>> FKept;
};

// The root lies in the runtime folder only where that is the user's alone, else in the cache
// folder, else, without a home, in the shared temporary folder; a folder there of another
// user's is refused, never taken.
TEST(EngineFoldersTest, TheRootIsAFolderOfTheUsersOwn) {
  struct TCase {
    const char* Name;
    mode_t RuntimeMode;
    uid_t RuntimeOwner;
    bool InRuntime;
  };
  const TCase cases[] = {
      {"a runtime folder of the user's alone", 0700, getuid(), true},
      {"a runtime folder that others may enter", 0755, getuid(), false},
      {"a runtime folder of another user", 0700, kOtherUid, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TOtherUsersFolder base;
    const fs::path runtime = base.Path() / "run";
    const fs::path home = base.Path() / "home";
    fs::create_directories(runtime);
    fs::create_directories(home);
    ASSERT_EQ(chown(home.c_str(), getuid(), getgid()), 0);
    ASSERT_EQ(chmod(runtime.c_str(), c.RuntimeMode), 0);
    ASSERT_EQ(chown(runtime.c_str(), c.RuntimeOwner, -1), 0);
    const TRootEnvironment environment(runtime.c_str(), home);
    const fs::path root = PrivateRootFolder();
    EXPECT_EQ(root, c.InRuntime ? runtime / "fdembed" : home / ".cache" / "fdembed");
    struct stat info {};
    ASSERT_EQ(lstat(root.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());
  }
  const TOtherUsersFolder base;
  const fs::path home = base.Path() / "home";
  fs::create_directories(home / ".cache" / "fdembed");
  ASSERT_EQ(chown(home.c_str(), getuid(), getgid()), 0);
  ASSERT_EQ(chown((home / ".cache" / "fdembed").c_str(), kOtherUid, kOtherGid), 0);
  {
    const TRootEnvironment environment(nullptr, home);
    EXPECT_THROW(PrivateRootFolder(), EFDEngineFolderError) << "made first by another user";
  }
  // An account without a home: the root lies in the shared temporary folder, as its lock table.
  const TRootEnvironment homeless(nullptr, base.Path() / "missing");
  const fs::path root = PrivateRootFolder();
  EXPECT_EQ(root.parent_path(), "/tmp");
  EXPECT_TRUE(root.filename().string().starts_with("fdembed-root-" + std::to_string(geteuid()))) << root;
  struct stat info {};
  ASSERT_EQ(lstat(root.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(info.st_uid, geteuid());
}

}  // namespace
