// A database of more than one file is refused, naming the other file, and neither file is
// written: a continuation that its header names before the engine opens it (another database
// of the user's, which the engine would overwrite, or a short file, which it would read for
// ever), a shadow at the attach. An attach that does not return is given up after the engine
// call limit.

#include "platform/db/OneFileDatabase.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <semaphore>

#include "platform/db/DatabaseError.h"
#include "platform/db/EngineCallLimit.h"
#include "platform/db/FirebirdClient.h"
#include "platform/rtl/ScopeExit.h"
#include "tests/fixtures/MultiFileDatabase.h"
#include "tests/platform/db/DbTestSupport.h"

namespace {

using namespace std::chrono_literals;
using fixtures::FileContents;
using TFileKind = EFDDatabaseFilesError::TFileKind;

constexpr Integer Cancelled = 335544794;

// A guard against a test that never ends (an engine reading a short file for ever), not a
// measure of speed: the process is ended.
class TTimeLimit {
 public:
  TTimeLimit() { alarm(60); }
  ~TTimeLimit() { alarm(0); }
  TTimeLimit(const TTimeLimit&) = delete;
  TTimeLimit& operator=(const TTimeLimit&) = delete;
};

class OneFileDatabaseTest : public TDatabaseTest {
 protected:
  String Schema() const override { return u"CREATE TABLE T (ID INTEGER, V VARCHAR(200));"; }

  fs::path Linux(const String& path) const { return MapWindowsPath(path).Path; }

  // Opens the database and writes more pages than its one file has, as a repair of a large
  // client would; the refusal it meets, or none.
  std::optional<EFDDatabaseFilesError> WriteThrough(const String& path) {
    const TTimeLimit limit;
    TFDConnection connection;
    PointConnection(connection, path);
    try {
      connection.Open();
      connection.ExecSQL(
          u"insert into T (ID, V) select first 20000 a.RDB$TYPE, rpad('x', 200, 'x')"
          u" from RDB$TYPES a cross join RDB$TYPES b");
    } catch (const EFDDatabaseFilesError& e) {
      return e;
    }
    return std::nullopt;
  }
};

// The engine made each continuation, then the test put another file in its place.
TEST_F(OneFileDatabaseTest, AContinuationIsRefusedBeforeTheEngineOpensItAndNeitherFileIsWritten) {
  const String other = MakeDatabase(u"other.fdb", u"CREATE TABLE V (ID INTEGER); INSERT INTO V VALUES (1);");
  const fs::path shortFile = FPrefix.DriveC() / "data" / "short.txt";
  const struct {
    const char* Name;
    fs::path Continuation;
  } cases[] = {
      {"another database of the user's", Linux(other)},
      {"a short file", shortFile},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const String path = MakeDatabase(u"client.fdb", Schema());
    const fs::path aside = FPrefix.Root() / "aside";
    if (fs::exists(c.Continuation)) fs::rename(c.Continuation, aside);
    fixtures::AddContinuationFile(path, c.Continuation);
    fs::remove(c.Continuation);
    if (fs::exists(aside)) {
      fs::rename(aside, c.Continuation);
    } else {
      std::ofstream(c.Continuation) << "GNU GENERAL PUBLIC LICENSE\n";
    }
    const AnsiString before = FileContents(Linux(path));
    const AnsiString continuationBefore = FileContents(c.Continuation);

    const std::optional<EFDDatabaseFilesError> refusal = WriteThrough(path);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->FileKind(), TFileKind::fkContinuation);
    EXPECT_EQ(refusal->OtherFile(), Utf8ToString(c.Continuation.string()));
    EXPECT_EQ(FileContents(Linux(path)), before);
    EXPECT_EQ(FileContents(c.Continuation), continuationBefore);
    fs::remove(Linux(path));
  }
}

// Only the database's RDB$FILES lists its shadows; it is read before anything is written.
TEST_F(OneFileDatabaseTest, AShadowIsRefusedAtTheAttach) {
  const fs::path shadow = FPrefix.DriveC() / "data" / "test.shd";
  fixtures::AddShadow(FPath, shadow);
  const std::optional<EFDDatabaseFilesError> refusal = WriteThrough(FPath);
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->FileKind(), TFileKind::fkShadow);
  EXPECT_EQ(refusal->OtherFile(), Utf8ToString(shadow.string()));
  EXPECT_FALSE(FConnection.Connected());
}

// The engine's attach cannot be cancelled while it runs: the caller stops waiting for it.
TEST_F(OneFileDatabaseTest, AnAttachThatDoesNotReturnIsGivenUpAfterTheLimit) {
  std::binary_semaphore released(0);
  SetEngineCallLimit(1s);
  SetAttachPrelude([&released] { released.acquire(); });
  auto restore = ScopeExit([&released] {
    SetAttachPrelude(nullptr);
    released.release();
    SetEngineCallLimit(60s);
  });
  const TTimeLimit limit;
  try {
    FConnection.Open();
    ADD_FAILURE() << "the attach returned";
  } catch (const EFDDBEngineException& e) {
    EXPECT_EQ(e.ErrorCode(), Cancelled);
  }
  EXPECT_FALSE(FConnection.Connected());
}

}  // namespace
