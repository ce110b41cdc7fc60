// A statement that does not return within the engine call limit is cancelled with the engine's
// own error, and the connection goes on; one that the engine's cancel does not stop (a check
// constraint runs as the engine's own trigger) ends its attachment after the limit once more.
// A termination signal ends a process whose write in hand is such a statement, through the
// engine's shutdown.

#include "platform/db/EngineCallLimit.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdio>

#include "platform/db/DatabaseError.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/Signals.h"
#include "tests/platform/db/DbTestSupport.h"

namespace {

using namespace std::chrono_literals;

constexpr Integer Cancelled = 335544794;
constexpr Integer AttachmentEnded = 335544856;

// Billions of rows: the engine would count them for hours.
constexpr char16_t CrossJoin[] =
    u"select count(*) from RDB$TYPES a cross join RDB$TYPES b cross join RDB$TYPES c cross join RDB$TYPES d";

class EngineCallLimitTest : public TDatabaseTest {
 protected:
  String Schema() const override {
    return String(u"CREATE TABLE T (ID INTEGER, V INTEGER);"
                  u"INSERT INTO T VALUES (1, 0);"
                  u"CREATE VIEW COSTLY (N) AS ") +
           CrossJoin + u";"
                       u"CREATE TABLE CHECKED (ID INTEGER, V INTEGER);"
                       u"INSERT INTO CHECKED (ID, V) VALUES (1, 0);"
                       u"ALTER TABLE CHECKED ADD CONSTRAINT C_COSTLY CHECK ((" +
           CrossJoin + u") >= 0);";
  }

  void SetUp() override {
    TDatabaseTest::SetUp();
    SetEngineCallLimit(1s);
  }
  void TearDown() override { SetEngineCallLimit(60s); }

  // The engine's first code of the error that the statement ends with; none when it ends well.
  Integer FailureOf(const String& sql, bool select) {
    auto query = Query(sql);
    try {
      if (select) {
        query->Open();
      } else {
        query->ExecSQL();
      }
    } catch (const EFDDBEngineException& e) {
      return e.ErrorCode();
    }
    return 0;
  }
};

TEST_F(EngineCallLimitTest, ACostlyViewIsCancelledAndTheConnectionGoesOn) {
  EXPECT_EQ(FailureOf(u"select N from COSTLY", true), Cancelled);
  Query(u"update T set V = V + 1")->ExecSQL();
  EXPECT_EQ(ValueAsLargeInt(SelectValue(FConnection, u"select V from T")), 1);
}

TEST_F(EngineCallLimitTest, ACostlyCheckEndsItsAttachmentAndChangesNothing) {
  EXPECT_EQ(FailureOf(u"update CHECKED set V = 1 where ID = 1", false), AttachmentEnded);
  EXPECT_EQ(fixtures::SelectInteger(FPath, u"select V from CHECKED"), 0);
}

// The child is a process of its own (the engine's threads do not survive a fork).
TEST_F(EngineCallLimitTest, ATerminationEndsAProcessWhoseWriteInHandNeverReturns) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SetEngineCallLimit(600s);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EXIT(
      {
        TerminateOnSignals();
        EndLingeringProcess(500ms, 7, ShutdownEngine);
        {
          const TUnbrokenWrite write;
          raise(SIGTERM);
          try {
            Query(u"update CHECKED set V = 1 where ID = 1")->ExecSQL();
          } catch (const EFDDBEngineException& e) {
            std::fprintf(stderr, "cancelled: %s\n", StringToUtf8(e.Message()).c_str());
          }
        }
        for (;;) pause();
      },
      ::testing::ExitedWithCode(7), "cancelled");
  // The grace, the engine's shutdown and a second grace at the most; the update alone takes hours.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 30s);
}

}  // namespace
