// Only a regular file of the user's own, or of the group of the shared folder it lies in, is
// opened as a database: a link in its place, or another user's file, fails as a file that does
// not open.

#include "platform/db/DatabaseFileCheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/DatabaseError.h"
#include "tests/platform/db/DbTestSupport.h"

namespace {

constexpr Integer OpenFailed = 335544734;
constexpr uid_t OtherUser = 65534;
constexpr gid_t OtherGroup = 65534;

class DatabaseFileCheckTest : public TDatabaseTest {
 protected:
  fs::path File() const { return FPrefix.DriveC() / "data" / "test.fdb"; }

  // The engine's first codes when the connection fails to open; none when it opens.
  std::vector<Integer> OpenFailure(const String& path) {
    TFDConnection connection;
    PointConnection(connection, path);
    try {
      connection.Open();
    } catch (const EFDDBEngineException& e) {
      return e.Codes();
    }
    return {};
  }
};

TEST_F(DatabaseFileCheckTest, ALinkInTheDatabasesPlaceDoesNotOpen) {
  fs::create_symlink(File(), FPrefix.DriveC() / "data" / "link.fdb");
  const std::vector<Integer> codes = OpenFailure(u"C:\\data\\link.fdb");
  EXPECT_NE(std::find(codes.begin(), codes.end(), OpenFailed), codes.end());
  EXPECT_TRUE(OpenFailure(FPath).empty());
}

TEST_F(DatabaseFileCheckTest, AnotherUsersFileOpensOnlyAsAFileOfTheSharedFoldersGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
  ASSERT_EQ(chown(File().c_str(), OtherUser, OtherGroup), 0);
  const std::vector<Integer> codes = OpenFailure(FPath);
  EXPECT_NE(std::find(codes.begin(), codes.end(), OpenFailed), codes.end());
  // In a folder of that group with the set-group-id bit, as an office share is set up.
  const fs::path folder = File().parent_path();
  ASSERT_EQ(chown(folder.c_str(), geteuid(), OtherGroup), 0);
  ASSERT_EQ(chmod(folder.c_str(), 02770), 0);
  EXPECT_TRUE(OpenFailure(FPath).empty());
}

}  // namespace
