#include "environment/aaCDMFolder.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "environment/ssFCtrl.h"
#include "platform/win/FileFaults.h"
#include "platform/win/FileUtils.h"
#include "platform/win/WinError.h"
#include "tests/environment/EnvironmentTest.h"

namespace {

using environment_test::EnvironmentTest;
using environment_test::FilesBelow;
using environment_test::TModalAnswers;
using environment_test::Utf8;

class aaCDMFolderTest : public EnvironmentTest {};

// A write-protected drive is met with the drive dialog; once the medium is writable again the
// user's Retry lets the delete go on.
TEST_F(aaCDMFolderTest, RemovingAndEmptyingFoldersCheckTheDriveFirst) {
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"RemoveFolder", [] { RemoveFolder(u"D:\\Work"); }},
      {"OnlyFilesDelete", [] { EXPECT_TRUE(TaaCDMDeleteFiles().OnlyFilesDelete(u"D:\\Work")); }},
  };
  for (const auto& [name, remove] : cases) {
    Put(u"D:\\Work\\top.txt");
    Put(u"D:\\Work\\Sub\\inner.txt");
    TFaultScope faults;
    FileSystemFaults::Instance().FailNth(1, ERROR_WRITE_PROTECT, TFileOperation::foCreate, true);
    TModalAnswers answers({TModalAnswers::After([] { FileSystemFaults::Instance().Clear(); }, dbkRetry)});
    remove();
    ASSERT_EQ(answers.Shown.size(), 1u) << name;
    EXPECT_NE(answers.Shown[0].find(u"装置 D: に書き込みが出来ません"), String::npos) << name;
    EXPECT_TRUE(FilesBelow(u"D:\\Work").empty()) << name;
  }
  EXPECT_FALSE(DirectoryExists(u"D:\\Work.000"));
}

TEST_F(aaCDMFolderTest, ReplaceFolderPutsACopyInPlaceOfTheOldFolder) {
  Put(u"D:\\Old\\stale.txt");
  Put(u"D:\\Old\\Sub\\stale.txt");
  std::vector<std::pair<String, String>> copies;
  const auto copyTree = [&](const String& Src, const String& Dst) {
    copies.emplace_back(Src, Dst);
    EXPECT_FALSE(DirectoryExists(Dst)) << "the old folder goes before the copy";
    TssFileControl control(nullptr);
    control.SetAttribute({atReadOnly, atHidden, atSystem, atDirectory});
    control.ssCopyFile(Src + u"\\", Dst + u"\\");
  };
  EXPECT_FALSE(ReplaceFolder(u"C:\\Missing", u"D:\\Old", copyTree));
  EXPECT_TRUE(copies.empty());
  EXPECT_EQ(FilesBelow(u"D:\\Old").size(), 2u);
  Put(u"C:\\New\\a.txt");
  Put(u"C:\\New\\A\\b.txt");
  EXPECT_TRUE(ReplaceFolder(u"C:\\New", u"D:\\Old", copyTree));
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(Utf8(copies[0].first + u"|" + copies[0].second), "C:\\New|D:\\Old");
  EXPECT_EQ(FilesBelow(u"D:\\Old"), (std::set<std::string>{"A/b.txt", "a.txt"}));
  EXPECT_FALSE(DirectoryExists(u"D:\\Old.000"));
}

}  // namespace
