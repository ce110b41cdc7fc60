// Only a regular file of the user's own, or of the group of the shared folder it lies in, is
// opened as a database: a link in its place, or another user's file, fails as a file that does
// not open; the refusal of another user's file names its owner.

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

  // The engine's first codes when the connection fails to open; none when it opens; owner,
  // when given, gets the owner that the refusal names.
  std::vector<Integer> OpenFailure(const String& path, String* owner = nullptr) {
    TFDConnection connection;
    PointConnection(connection, path);
    try {
      connection.Open();
    } catch (const EFDDBEngineException& e) {
      const auto* owned = dynamic_cast<const EFDDatabaseOwnerError*>(&e);
      if (owner != nullptr && owned != nullptr) *owner = owned->Owner();
      return e.Codes();
    }
    return {};
  }
};

TEST_F(DatabaseFileCheckTest, ALinkInTheDatabasesPlaceDoesNotOpen) {
  fs::create_symlink(File(), FPrefix.DriveC() / "data" / "link.fdb");
  String owner;
  const std::vector<Integer> codes = OpenFailure(u"C:\\data\\link.fdb", &owner);
  EXPECT_NE(std::find(codes.begin(), codes.end(), OpenFailed), codes.end());
  EXPECT_EQ(owner, u"") << "a link is no file of an owner";
  EXPECT_TRUE(OpenFailure(FPath).empty());
}

TEST_F(DatabaseFileCheckTest, AnotherUsersFileOpensOnlyAsAFileOfTheSharedFoldersGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
  ASSERT_EQ(chown(File().c_str(), OtherUser, OtherGroup), 0);
  String owner;
  const std::vector<Integer> codes = OpenFailure(FPath, &owner);
  EXPECT_NE(std::find(codes.begin(), codes.end(), OpenFailed), codes.end());
  EXPECT_EQ(owner, u"nobody");
  // In a folder of that group with the set-group-id bit, as an office share is set up.
  const fs::path folder = File().parent_path();
  ASSERT_EQ(chown(folder.c_str(), geteuid(), OtherGroup), 0);
  ASSERT_EQ(chmod(folder.c_str(), 02770), 0);
  EXPECT_TRUE(OpenFailure(FPath).empty());
}

}  // namespace
