#include "tests/fixtures/OtherUser.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/win/Prefix.h"

namespace fs = std::filesystem;

namespace {

// TMPDIR for the test, put back after.
class TTemporaryFolderScope {
 public:
  explicit TTemporaryFolderScope(const fs::path& folder) {
    if (const char* value = std::getenv("TMPDIR")) FKept = value;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TTemporaryFolderScope() {
    if (FKept) ::setenv("TMPDIR", FKept->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }
  TTemporaryFolderScope(const TTemporaryFolderScope&) = delete;
  TTemporaryFolderScope& operator=(const TTemporaryFolderScope&) = delete;

 private:
  std::optional<std::string> FKept;
};

// A file of a test's prefix is let through to the other user only through the folders the test
// made: with TMPDIR below a folder that user cannot pass, that folder keeps its mode and the
// answer says why the test cannot run; below one it can pass, the file is reached.
TEST(OtherUserTest, OnlyTheFoldersTheTestMadeAreOpenedToTheOtherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "a second user needs root";
  for (const fs::perms mode : {fs::perms(0700), fs::perms(0711)}) {
    SCOPED_TRACE(static_cast<int>(mode));
    const fixtures::TFolderForOthers outer("outer", 0755);
    const fs::path above = outer.Path() / "above";
    fs::create_directories(above / "tmp");
    fs::permissions(above, mode);
    std::optional<std::string> why;
    fs::path file;
    {
      const TTemporaryFolderScope scope(above / "tmp");
      const TTemporaryPrefix prefix;
      file = prefix.DriveC() / "file";
      std::ofstream(file) << "test's";
      fs::permissions(file, fs::perms(0644));
      why = fixtures::LetOthersThrough(file);
      const bool reached = fixtures::RunAsOtherUser([&] { return ::open(file.c_str(), O_RDONLY) >= 0 ? 0 : 1; }) == 0;
      EXPECT_EQ(reached, !why.has_value()) << why.value_or("");
    }
    EXPECT_EQ(fs::status(above).permissions(), mode);
    EXPECT_EQ(why.has_value(), mode == fs::perms(0700));
    if (why) {
      EXPECT_NE(why->find((above / "tmp").string()), std::string::npos) << *why;
    }
  }
}

}  // namespace
