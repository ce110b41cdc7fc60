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

// The copy is made beside the old folder, which goes only once the copy answered True; a
// failing copy leaves the old folder as it was and answers False.
TEST_F(aaCDMFolderTest, ReplaceFolderPutsACopyInPlaceOfTheOldFolder) {
  Put(u"D:\\Old\\stale.txt");
  Put(u"D:\\Old\\Sub\\stale.txt");
  std::vector<std::pair<String, String>> copies;
  bool copyFails = false;
  const auto copyTree = [&](const String& Src, const String& Dst) {
    copies.emplace_back(Src, Dst);
    EXPECT_EQ(FilesBelow(u"D:\\Old").size(), 2u) << "the old folder stays while the copy is made";
    TssFileControl control(nullptr);
    control.SetAttribute({atReadOnly, atHidden, atSystem, atDirectory});
    control.ssCopyFile(Src + u"\\", Dst + u"\\");
    return !copyFails;
  };
  EXPECT_FALSE(ReplaceFolder(u"C:\\Missing", u"D:\\Old", copyTree));
  EXPECT_TRUE(copies.empty());
  Put(u"C:\\New\\a.txt");
  Put(u"C:\\New\\A\\b.txt");
  copyFails = true;
  EXPECT_FALSE(ReplaceFolder(u"C:\\New", u"D:\\Old", copyTree));
  EXPECT_EQ(FilesBelow(u"D:\\Old"), (std::set<std::string>{"Sub/stale.txt", "stale.txt"}));
  copyFails = false;
  EXPECT_TRUE(ReplaceFolder(u"C:\\New", u"D:\\Old", copyTree));
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_NE(Utf8(copies[1].second), "D:\\Old") << "copied beside, not into, the old folder";
  EXPECT_EQ(FilesBelow(u"D:\\Old"), (std::set<std::string>{"A/b.txt", "a.txt"}));
  for (const char16_t* aside : {u"D:\\Old.000", u"D:\\Old.001"}) EXPECT_FALSE(DirectoryExists(aside));
  EXPECT_TRUE(ReplaceFolder(u"C:\\New", u"D:\\Fresh", copyTree)) << "a missing target is made";
  EXPECT_EQ(FilesBelow(u"D:\\Fresh").size(), 2u);
}

// Folders that killed removals left renamed aside go, in place; the folder itself stays.
TEST_F(aaCDMFolderTest, RemoveAsideFoldersRemovesWhatKilledRemovalsLeft) {
  Put(u"D:\\Trn\\work.txt");
  Put(u"D:\\Trn.000\\left.txt");
  Put(u"D:\\Trn.007\\Sub\\left.txt");
  Put(u"D:\\Trn.old\\other.txt");
  RemoveAsideFolders(u"D:\\Trn");
  EXPECT_FALSE(DirectoryExists(u"D:\\Trn.000"));
  EXPECT_FALSE(DirectoryExists(u"D:\\Trn.007"));
  EXPECT_TRUE(FileExists(u"D:\\Trn\\work.txt"));
  EXPECT_TRUE(FileExists(u"D:\\Trn.old\\other.txt"));
}

}  // namespace
