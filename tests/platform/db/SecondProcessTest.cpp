// A second process holds the database open while the first reads and writes it: the engine
// runs in SuperClassic mode in both. The second process is this test program again, started
// with a variable that makes the same test play the second part.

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
#include "tests/platform/db/TestChild.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

constexpr const char* kSecondVariable = "DB_TEST_SECOND_PROCESS";
constexpr const char* kTestPrefix = "SecondProcessTest.";

Int64 RowCount(TFDConnection& connection) {
  return ValueAsLargeInt(SelectValue(connection, u"select count(*) from T"));
}

void Insert(TFDConnection& connection, Integer id, const String& who) {
  auto insert = NewQuery(connection, u"insert into T values (:ID, :WHO)");
  insert->ParamByName(u"ID").SetAsInteger(id);
  insert->ParamByName(u"WHO").SetAsString(who);
  insert->ExecSQL();
}

// The second process's end of the pipes, on the first's database. It works in the first's
// prefix: its own holds a database of the same name.
struct TSecondSide {
  int In = -1;
  int Out = -1;
  String Database;
};

TSecondSide SecondSide(const std::string& value) {
  const test_child::TChildSide side = test_child::ChildSide(value);
  const std::size_t comma = side.Setting.find(',');
  if (comma == std::string::npos) throw std::runtime_error("bad setting of the second process");
  setenv("WINEPREFIX", side.Setting.substr(0, comma).c_str(), 1);
  return {side.In, side.Out, Utf8ToString(side.Setting.substr(comma + 1))};
}

// The second process: attach, tell the count, wait, then read the first's row and add its own.
void PlaySecond(const std::string& setting) {
  const TSecondSide side = SecondSide(setting);
  const int in = side.In;
  const int out = side.Out;
  TFDConnection connection;
  PointConnection(connection, side.Database);
  test_child::WriteLine(out, "ready " + std::to_string(RowCount(connection)));
  ASSERT_EQ(test_child::ReadLine(in), "go");
  const Int64 seen = RowCount(connection);
  Insert(connection, 3, u"二番目");
  test_child::WriteLine(out, "done " + std::to_string(seen));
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
  test_child::WriteLine(side.Out, "ready");
  for (Integer round = 1; round <= kRewriteRounds; ++round) {
    update->ParamByName(u"M").SetAsString(MemoOf(round, 0));
    update->ExecSQL();
  }
  test_child::WriteLine(side.Out, "done");
}

// The second process changes rows each time the first asks: an insert, a delete, an update
// that moves a row in the order.
void PlayWriter(const std::string& setting) {
  const TSecondSide side = SecondSide(setting);
  TFDConnection connection;
  PointConnection(connection, side.Database);
  test_child::WriteLine(side.Out, "ready");
  const char16_t* const changes[] = {u"insert into T values (0, 'zero')",
                                     u"delete from T where ID = 2",
                                     u"update T set ID = 99, WHO = 'moved' where ID = 1"};
  for (const char16_t* change : changes) {
    if (test_child::ReadLine(side.In) != "next") return;
    connection.ExecSQL(change);
    test_child::WriteLine(side.Out, "written");
  }
}

// The test of that name as the second process, on the first's prefix and database.
class TChild : public test_child::TTestChild {
 public:
  TChild(const char* testName, const fs::path& prefix, const String& database)
      : TTestChild(std::string(kTestPrefix) + testName, kSecondVariable,
                   prefix.string() + "," + StringToUtf8(database)) {}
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
