// A database of more than one file is refused, naming the other file, and neither file is
// written: a continuation that its header names before the engine opens it (another database
// of the user's, which the engine would overwrite, or a short file, which it would read for
// ever), a shadow at the attach. An attach that does not return is given up after the engine
// call limit.

#include "platform/db/OneFileDatabase.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <semaphore>

#include "platform/db/DatabaseError.h"
#include "platform/db/DatabaseHeader.h"
#include "platform/db/EngineCallLimit.h"
#include "platform/db/FirebirdClient.h"
#include "tests/fixtures/MultiFileDatabase.h"
#include "tests/fixtures/TimeLimit.h"
#include "tests/platform/db/DbTestSupport.h"

namespace {

using namespace std::chrono_literals;
using fixtures::FileContents;
using fixtures::TTimeLimit;
using TFileKind = EFDDatabaseFilesError::TFileKind;

constexpr Integer Cancelled = 335544794;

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
    EXPECT_TRUE(refusal && refusal->FileKind() == TFileKind::fkContinuation &&
                refusal->OtherFile() == Utf8ToString(c.Continuation.string()));
    EXPECT_TRUE(FileContents(Linux(path)) == before) << "the database is unchanged";
    EXPECT_TRUE(FileContents(c.Continuation) == continuationBefore) << "the continuation is unchanged";
    fs::remove(Linux(path));
  }
}

// The engine reads the header's clumplets on each page of the header's chain.
TEST_F(OneFileDatabaseTest, AContinuationOnAFurtherHeaderPageIsFound) {
  const fs::path continuation = FPrefix.DriveC() / "data" / "test.fd2";
  fixtures::AddContinuationFile(FPath, continuation);
  const fs::path file = Linux(FPath);
  AnsiString bytes = FileContents(file);
  const std::size_t pageSize = 8192;
  const std::uint32_t further = static_cast<std::uint32_t>(bytes.size() / pageSize);
  bytes += bytes.substr(0, pageSize);
  bytes[132] = '\0';
  std::memcpy(bytes.data() + 24, &further, sizeof further);
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  EXPECT_EQ(ContinuationFileOf(file), continuation.string());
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

// The engine's attach cannot be cancelled while it runs: the caller stops waiting for it, and
// the engine that it keeps busy, which could neither shut down nor let the process end, ends
// the process at its shutdown.
class AttachLimitTest : public OneFileDatabaseTest {
 protected:
  void SetUp() override {
    OneFileDatabaseTest::SetUp();
    SetEngineCallLimit(1s);
    SetAttachPrelude([released = FReleased](const fs::path&) { released->acquire(); });
  }
  void TearDown() override {
    SetAttachPrelude(nullptr);
    FReleased->release();
    SetEngineCallLimit(60s);
  }

  // The engine's first code of the open's error; none when it opens.
  Integer OpenFailure() {
    const TTimeLimit limit;
    try {
      FConnection.Open();
    } catch (const EFDDBEngineException& e) {
      return e.ErrorCode();
    }
    return 0;
  }

  std::shared_ptr<std::binary_semaphore> FReleased = std::make_shared<std::binary_semaphore>(0);
};

TEST_F(AttachLimitTest, AnAttachThatDoesNotReturnIsGivenUpAfterTheLimit) {
  EXPECT_EQ(OpenFailure(), Cancelled);
  EXPECT_FALSE(FConnection.Connected());
  EXPECT_TRUE(AttachLeftRunning());
}

TEST_F(AttachLimitTest, TheEngineLeftBusyEndsTheProcessFailedAtItsShutdown) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::fprintf(stderr, "open: %d\n", static_cast<int>(OpenFailure()));
        ShutdownEngine();
        std::exit(0);
      },
      ::testing::ExitedWithCode(EXIT_FAILURE), "open: 335544794");
}

}  // namespace
