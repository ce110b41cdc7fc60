// A second process holds the database open while the first reads and writes it: the engine
// runs in SuperClassic mode in both. The second process is this test program again, started
// with a variable that makes the same test play the second part.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rtl/Convert.h"
#include "platform/win/PathMap.h"
#include "tests/platform/db/DbTestSupport.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

constexpr const char* kSecondVariable = "DB_TEST_SECOND_PROCESS";
constexpr const char* kTestPrefix = "SecondProcessTest.";
// A guard against a child that hangs, not a measure of speed.
constexpr int kWaitMilliseconds = 60000;

std::string ReadLine(int fd) {
  std::string line;
  char ch = 0;
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, kWaitMilliseconds) != 1 || read(fd, &ch, 1) != 1 || ch == '\n') break;
    line += ch;
  }
  return line;
}

void WriteLine(int fd, const std::string& line) {
  const std::string text = line + "\n";
  ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

Int64 RowCount(TFDConnection& connection) {
  return ValueAsLargeInt(SelectValue(connection, u"select count(*) from T"));
}

void Insert(TFDConnection& connection, Integer id, const String& who) {
  auto insert = NewQuery(connection, u"insert into T values (:ID, :WHO)");
  insert->ParamByName(u"ID").SetAsInteger(id);
  insert->ParamByName(u"WHO").SetAsString(who);
  insert->ExecSQL();
}

std::vector<std::string> SplitSetting(const std::string& setting) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t comma; (comma = setting.find(',', start)) != std::string::npos;
       start = comma + 1) {
    parts.push_back(setting.substr(start, comma - start));
  }
  parts.push_back(setting.substr(start));
  return parts;
}

// The second process's end of the pipes, on the first's database. It works in the first's
// prefix: its own holds a database of the same name.
struct TSecondSide {
  int In = -1;
  int Out = -1;
  String Database;
};

TSecondSide SecondSide(const std::string& setting) {
  const std::vector<std::string> parts = SplitSetting(setting);
  if (parts.size() != 4u) throw std::runtime_error("bad setting of the second process");
  setenv("WINEPREFIX", parts[2].c_str(), 1);
  return {std::stoi(parts[0]), std::stoi(parts[1]), Utf8ToString(parts[3])};
}

// The second process: attach, tell the count, wait, then read the first's row and add its own.
void PlaySecond(const std::string& setting) {
  const TSecondSide side = SecondSide(setting);
  const int in = side.In;
  const int out = side.Out;
  TFDConnection connection;
  PointConnection(connection, side.Database);
  WriteLine(out, "ready " + std::to_string(RowCount(connection)));
  ASSERT_EQ(ReadLine(in), "go");
  const Int64 seen = RowCount(connection);
  Insert(connection, 3, u"二番目");
  WriteLine(out, "done " + std::to_string(seen));
}

constexpr const char* kBlobTable =
    "CREATE TABLE B (ID INTEGER NOT NULL PRIMARY KEY, SORTKEY INTEGER, MEMO BLOB SUB_TYPE TEXT)";
constexpr Integer kBlobRows = 200;
constexpr Integer kRewriteRounds = 60;

String MemoOf(Integer round, Integer id) {
  return u"round " + IntToStr(round) + u" row " + IntToStr(id) + String(200, u'x');
}

// The second process rewrites every blob again and again, each round committed on its own.
void PlayBlobRewriter(const std::string& setting) {
  const TSecondSide side = SecondSide(setting);
  TFDConnection connection;
  PointConnection(connection, side.Database);
  auto update = NewQuery(connection, u"update B set MEMO = :M || ID");
  WriteLine(side.Out, "ready");
  for (Integer round = 1; round <= kRewriteRounds; ++round) {
    update->ParamByName(u"M").SetAsString(MemoOf(round, 0));
    update->ExecSQL();
  }
  WriteLine(side.Out, "done");
}

// The second process changes rows each time the first asks: an insert, a delete, an update
// that moves a row in the order.
void PlayWriter(const std::string& setting) {
  const TSecondSide side = SecondSide(setting);
  TFDConnection connection;
  PointConnection(connection, side.Database);
  WriteLine(side.Out, "ready");
  const char16_t* const changes[] = {u"insert into T values (0, 'zero')",
                                     u"delete from T where ID = 2",
                                     u"update T set ID = 99, WHO = 'moved' where ID = 1"};
  for (const char16_t* change : changes) {
    if (ReadLine(side.In) != "next") return;
    connection.ExecSQL(change);
    WriteLine(side.Out, "written");
  }
}

class TChild {
 public:
  // Runs the test of that name in a new process of this program, as the second.
  TChild(const char* testName, const fs::path& prefix, const String& database) {
    if (pipe(FToChild) != 0 || pipe(FFromChild) != 0) throw std::runtime_error("pipe");
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
    std::string second = kSecondVariable;
    second.append("=").append(std::to_string(FToChild[0])).append(",").append(std::to_string(FFromChild[1]));
    second.append(",").append(prefix.string()).append(",").append(StringToUtf8(database));
    environment.push_back(std::move(second));
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=";
    filter.append(kTestPrefix).append(testName);
    char* argv[] = {program.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    const int failed = posix_spawn(&FPid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(FToChild[0]);
    close(FFromChild[1]);
    if (failed != 0) throw std::runtime_error("posix_spawn");
  }
  ~TChild() {
    close(FToChild[1]);
    close(FFromChild[0]);
    if (FPid > 0) waitpid(FPid, nullptr, 0);
  }
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  std::string Read() { return ReadLine(FFromChild[0]); }
  // Whether the child has written a line that is not read yet.
  bool Ready(pollfd& ready) {
    ready.fd = FFromChild[0];
    return poll(&ready, 1, 0) == 1;
  }
  void Write(const std::string& line) { WriteLine(FToChild[1], line); }
  int Wait() {
    int status = 0;
    waitpid(FPid, &status, 0);
    FPid = 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  int FToChild[2] = {-1, -1};
  int FFromChild[2] = {-1, -1};
  pid_t FPid = 0;
};

// The engine's own check of the file, in a process of its own.
int ValidateDatabase(const fs::path& file) {
  std::string program = "gfix";
  std::string v = "-v", full = "-full", user = "-user", sysdba = "SYSDBA", path = file.string();
  char* argv[] = {program.data(), v.data(),    full.data(), user.data(),
                  sysdba.data(),  path.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SecondProcessTest : public TDatabaseTest {
 protected:
  String Schema() const override {
    return u"CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, WHO VARCHAR(10));";
  }
};

TEST_F(SecondProcessTest, HoldsTheDatabaseOpenBesideTheFirst) {
  if (const char* setting = std::getenv(kSecondVariable)) {
    PlaySecond(setting);
    return;
  }
  Insert(FConnection, 1, u"一番目");
  TChild child("HoldsTheDatabaseOpenBesideTheFirst", FPrefix.Root(), FPath);
  ASSERT_EQ(child.Read(), "ready 1");
  Insert(FConnection, 2, u"一番目");
  EXPECT_EQ(RowCount(FConnection), 2);
  child.Write("go");
  EXPECT_EQ(child.Read(), "done 2") << "the second saw the first's write";
  EXPECT_EQ(child.Wait(), 0);
  EXPECT_EQ(ValueAsString(SelectValue(FConnection, u"select WHO from T where ID = 3")), u"二番目");
  FConnection.Close();
  EXPECT_EQ(ValidateDatabase(MapWindowsPath(FPath).Path), 0);
}

// An open query keeps its count and positions while another process inserts, deletes and
// updates rows between its accesses; reopened, it shows the table as it is.
TEST_F(SecondProcessTest, PositionsStayUntilTheQueryReopens) {
  if (const char* setting = std::getenv(kSecondVariable)) {
    PlayWriter(setting);
    return;
  }
  for (bool keyed : {true, false}) {
    SCOPED_TRACE(keyed);
    FConnection.ExecSQL(u"delete from T");
    for (Integer id = 1; id <= 5; ++id) Insert(FConnection, id, u"w" + IntToStr(id));
    TChild child("PositionsStayUntilTheQueryReopens", FPrefix.Root(), FPath);
    ASSERT_EQ(child.Read(), "ready");
    auto query = Query(u"select * from T order by ID");
    if (keyed) query->UpdateOptions().SetKeyFields(u"ID");
    query->FetchOptions().SetRowsetSize(1);
    query->Open();
    EXPECT_EQ(query->RecordCount(), 5);
    for (Integer recNo : {2, 1, 4}) {
      child.Write("next");
      ASSERT_EQ(child.Read(), "written");
      query->SetRecNo(recNo);
      EXPECT_EQ(query->FieldByName(u"ID").AsInteger(), recNo);
      EXPECT_EQ(query->FieldByName(u"WHO").AsString(), u"w" + IntToStr(recNo));
      EXPECT_EQ(query->RecNo(), recNo);
      EXPECT_EQ(query->RecordCount(), 5);
    }
    query->Close();
    query->Open();
    std::vector<Integer> ids;
    for (; !query->Eof(); query->Next()) ids.push_back(query->FieldByName(u"ID").AsInteger());
    EXPECT_EQ(ids, (std::vector<Integer>{0, 3, 4, 5, 99}));
    EXPECT_EQ(child.Wait(), 0);
  }
}

// A reader whose rows another process rewrites meanwhile still reads every blob of them: the
// blob of a row is read within the transaction that fetched the row, which keeps the row's
// version, and its blob, alive.
TEST_F(SecondProcessTest, ReadsBlobsOfRowsThatTheSecondRewrites) {
  if (const char* setting = std::getenv(kSecondVariable)) {
    PlayBlobRewriter(setting);
    return;
  }
  FConnection.ExecSQL(Utf8ToString(kBlobTable));
  auto insert = Query(u"insert into B values (:ID, :K, :M)");
  for (Integer id = 1; id <= kBlobRows; ++id) {
    insert->ParamByName(u"ID").SetAsInteger(id);
    insert->ParamByName(u"K").SetAsInteger(-id);
    insert->ParamByName(u"M").SetAsString(MemoOf(0, id));
    insert->ExecSQL();
  }
  TChild child("ReadsBlobsOfRowsThatTheSecondRewrites", FPrefix.Root(), FPath);
  ASSERT_EQ(child.Read(), "ready");
  auto reader = Query(u"select * from B order by SORTKEY");
  Integer reads = 0;
  for (bool childDone = false; !childDone || reads < 3; ++reads) {
    reader->Open();
    for (; !reader->Eof(); reader->Next()) {
      ASSERT_TRUE(reader->FieldByName(u"MEMO").AsString().starts_with(u"round "));
    }
    reader->Close();
    pollfd ready{-1, POLLIN, 0};
    childDone = childDone || child.Ready(ready);
  }
  EXPECT_EQ(child.Read(), "done");
  EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
