// The engine's folders: one lock table for every program of the machine, whoever runs it and
// whatever its temporary folder, checked as the setup makes it; a root of the user's own; an
// engine instance that cannot share the file kept out.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/EngineFolders.h"
#include "platform/db/FirebirdClient.h"
#include "platform/db/FirebirdStatement.h"
#include "tests/fixtures/OtherUser.h"
#include "tests/platform/db/TestChild.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using fixtures::kOtherGid;
using fixtures::kOtherUid;
using fixtures::TOtherUsersFolder;

constexpr char kHolderVariable[] = "ENGINE_FOLDERS_TEST_HOLDER";
constexpr char kHolderTest[] = "SharedLockTableTest.ProgramsOfEveryUserAndTemporaryFolderMeetInOneLockTable";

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
void PlayHolder(const std::string& value) {
  const test_child::TChildSide side = test_child::ChildSide(value);
  TFbAttachment attachment = AttachDatabase(side.Setting, "SYSDBA", "");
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

// A program of another user, or of this user with another temporary folder (a missing one, or
// one where another user made the old per-user root first), sees the row this one holds, and
// this one sees its row; what each wrote stays after both committed.
TEST(SharedLockTableTest, ProgramsOfEveryUserAndTemporaryFolderMeetInOneLockTable) {
  if (const char* setting = std::getenv(kHolderVariable)) return PlayHolder(setting);
  struct TCase {
    const char* Name;
    bool OtherUser;
    bool MissingTemporaryFolder;
  };
  const TCase cases[] = {
      {"another user", true, false},
      {"another temporary folder", false, false},
      {"a missing temporary folder", false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSharedDatabase database;
    const TOtherUsersFolder home;
    const fs::path temporary = c.MissingTemporaryFolder ? home.Path() / "missing" : home.Path() / "tmp";
    if (!c.MissingTemporaryFolder) {
      fs::create_directory(temporary);
      // Taken first by someone else: the name the root once had in the temporary folder.
      const fs::path takenFirst = temporary / ("fdembed-" + std::to_string(c.OtherUser ? kOtherUid : getuid()));
      fs::create_directory(takenFirst);
      fs::permissions(takenFirst, fs::perms(0777));
      ASSERT_EQ(chown(takenFirst.c_str(), c.OtherUser ? 0 : kOtherUid, c.OtherUser ? 0 : kOtherGid), 0);
      fs::permissions(temporary, fs::perms(0777));
      ASSERT_EQ(chown(temporary.c_str(), kOtherUid, kOtherGid), 0);
    }
    const fs::path ownHome = c.OtherUser ? home.Path() : fs::path(std::getenv("HOME"));
    test_child::TTestChild holder(kHolderTest, kHolderVariable, database.File().string(),
                                  {{"TMPDIR=" + temporary.string(), "HOME=" + ownHome.string()},
                                   OwnedByTheTest,
                                   c.OtherUser,
                                   {fixtures::GroupId(kSharedLockGroup)}});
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

// The system's own isql-fb without the layer's settings, so that its engine runs in its
// default (Super) mode, on a database file.
class TSystemIsql {
 public:
  explicit TSystemIsql(const fs::path& database) {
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

// The lock folder is taken only as the setup makes it, with nothing in it but the engine's
// plain files, and only by root and the group's members.
TEST(EngineFoldersTest, TheLockFolderIsTakenOnlyAsTheSetupMakesIt) {
  const gid_t lockGroup = fixtures::GroupId(kSharedLockGroup);
  struct TCase {
    const char* Name;
    std::function<void(const fs::path&)> Change;
    bool Taken;
  };
  const std::vector<TCase> cases = {
      {"as made", [](const fs::path&) {}, true},
      {"holding the engine's files", [](const fs::path& f) { std::ofstream(f / "fb_init").put('x'); }, true},
      {"missing", [](const fs::path& f) { fs::remove(f); }, false},
      {"a link to such a folder",
       [](const fs::path& f) {
         fs::rename(f, f.string() + ".real");
         fs::create_directory_symlink(f.string() + ".real", f);
       },
       false},
      {"open to others", [](const fs::path& f) { chmod(f.c_str(), 03777); }, false},
      {"without the sticky bit", [](const fs::path& f) { chmod(f.c_str(), 02770); }, false},
      {"of another group", [](const fs::path& f) { ASSERT_EQ(chown(f.c_str(), 0, 0), 0); }, false},
      {"of another owner", [](const fs::path& f) { ASSERT_EQ(chown(f.c_str(), kOtherUid, -1), 0); }, false},
      {"holding a link", [](const fs::path& f) { fs::create_symlink("/etc/passwd", f / "fb_init"); }, false},
      {"holding a FIFO", [](const fs::path& f) { ASSERT_EQ(mkfifo((f / "fb_init").c_str(), 0660), 0); }, false},
      {"holding a second name of a file",
       [](const fs::path& f) {
         std::ofstream(f / "elsewhere").put('x');
         fs::create_hard_link(f / "elsewhere", f / "fb_init");
       },
       false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TOtherUsersFolder base;
    const fs::path folder = base.Path() / "lock";
    fs::create_directory(folder);
    ASSERT_EQ(chown(folder.c_str(), 0, lockGroup), 0);
    ASSERT_EQ(chmod(folder.c_str(), 03770), 0);
    c.Change(folder);
    try {
      CheckSharedLockFolder(folder);
      EXPECT_TRUE(c.Taken);
    } catch (const EFDEngineFolderError& e) {
      EXPECT_FALSE(c.Taken) << StringToUtf8(e.Message());
      EXPECT_EQ(e.Folder(), folder);
    }
  }
}

// Whether CheckSharedLockFolder takes the machine's folder in a process of the other user with
// those groups; only system calls run between fork and exit.
bool TakenByOtherUser(const std::vector<gid_t>& groups) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (!fixtures::BecomeOtherUser(groups)) _exit(2);
    try {
      CheckSharedLockFolder(kSharedLockFolder);
    } catch (const EFDEngineFolderError&) {
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(EngineFoldersTest, OnlyTheGroupsMembersUseTheMachinesLockFolder) {
  EXPECT_NO_THROW(CheckSharedLockFolder(kSharedLockFolder)) << "made by the setup";
  EXPECT_TRUE(TakenByOtherUser({fixtures::GroupId(kSharedLockGroup)}));
  EXPECT_FALSE(TakenByOtherUser({}));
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
                                {{"HOME=" + home.Path().string()}, OwnedByTheTest, true, {fixtures::GroupId(kSharedLockGroup)}});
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
// folder; a folder there of another user's is refused, never taken.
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
  const TRootEnvironment environment(nullptr, home);
  EXPECT_THROW(PrivateRootFolder(), EFDEngineFolderError) << "made first by another user";
}

}  // namespace
