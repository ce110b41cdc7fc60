/*
 * Checks a folder object, TssDirectory, and a folder walk, TssDirWalk, against a small tree on
 * drive C. The walk makes each folder it enters the current one, reports its files, goes down into
 * the subfolders and then reports the exit. Most walk tests record these callbacks as strings in
 * order and compare the whole list, so a missing, extra or misplaced event fails. The others check
 * error codes, stopping, and that the current folder is put back after an exception.
 */
#include "foundation/ssDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/FileUtils.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

class ssDirTest : public TPrefixTest {
 protected:
  // C:\T with a.txt, hidden h.txt, a ".svn" folder, S1\b.txt and S1\S2\c.txt.
  void SetUp() override {
    WriteLinuxFile(OnC("T/a.txt"), "a");
    WriteLinuxFile(OnC("T/h.txt"), "h");
    // A default walk must leave this file out; it appears only once dwaHidden is set.
    ASSERT_TRUE(SetFileAttributes(u"C:\\T\\h.txt", FILE_ATTRIBUTE_HIDDEN));
    WriteLinuxFile(OnC("T/.svn/x.txt"), "x");
    WriteLinuxFile(OnC("T/S1/b.txt"), "b");
    WriteLinuxFile(OnC("T/S1/S2/c.txt"), "c");
  }

  // The events of a walk, each as "kind name", with the current folder checked on the way.
  std::vector<std::string> Events(TssDirWalk& walk) {
    std::vector<std::string> events;
    const auto name = [](TssDirectory* dir) { return StringToUtf8(ExtractFileName(dir->DirName())); };
    walk.OnEnterDirectory = [&](TssDirectory* dir) {
      EXPECT_EQ(GetCurrentDir(), dir->DirName());
      events.push_back("enter " + name(dir));
    };
    // Unlike the other handlers, this one does not check the current folder, so the tests promise
    // nothing about it at exit.
    walk.OnExitDirectory = [&](TssDirectory* dir) { events.push_back("exit " + name(dir)); };
    walk.OnFoundDir = [&](TssDirectory* dir) {
      EXPECT_EQ(GetCurrentDir(), dir->DirName());
      events.push_back("dir " + name(dir));
    };
    walk.OnFoundFile = [&](TssDirectory* dir, const TSearchRec& rec) {
      EXPECT_EQ(GetCurrentDir(), dir->DirName());
      events.push_back("file " + StringToUtf8(rec.Name));
    };
    walk.Execute();
    return events;
  }

  static TComponentPtr<TssDirWalk> Walk(const String& target) {
    auto walk = MakeComponent<TssDirWalk>(nullptr);
    walk->SetTargetDirectory(target);
    return walk;
  }

  // Gives 0 when nothing is raised, so a test that expects a code also fails on silent success.
  // Exceptions of other types pass through to the test.
  static Integer IoCode(const std::function<void()>& action) {
    try {
      action();
    } catch (const EInOutError& error) {
      return error.ErrorCode();
    }
    return 0;
  }
};

TEST_F(ssDirTest, FolderNamesAreFullPathsWithoutTheirFinalDelimiter) {
  struct TCase {
    const char16_t* Given;
    const char16_t* DirName;
    const char16_t* Parent;
    const char16_t* Root;
  };
  auto dir = MakeComponent<TssDirectory>(nullptr);
  // A root keeps its final backslash and has an empty parent; other names lose theirs. The third
  // row also folds the \S2\.. step away and raises the drive letter, giving C:\T\S1.
  for (const TCase& c : {TCase{u"C:\\", u"C:\\", u"", u"C:\\"}, TCase{u"C:\\T\\", u"C:\\T", u"C:\\", u"C:\\"},
                         TCase{u"c:\\T\\S1\\S2\\..\\", u"C:\\T\\S1", u"C:\\T", u"C:\\"}, TCase{u"C:", u"C:\\", u"", u"C:\\"}}) {
    dir->SetDirName(c.Given);
    EXPECT_EQ(dir->DirName(), c.DirName) << StringToUtf8(c.Given);
    EXPECT_EQ(dir->ParentName(), c.Parent) << StringToUtf8(c.Given);
    EXPECT_EQ(dir->RootName(), c.Root) << StringToUtf8(c.Given);
    EXPECT_EQ(dir->IsRoot(), String(c.Parent).empty());
    EXPECT_TRUE(dir->IsExist());
  }
  dir->SetDirName(u"C:\\none");
  EXPECT_FALSE(dir->IsExist());
  // Attribute() is signed, so the failure value is cast back to unsigned before the comparison.
  EXPECT_EQ(static_cast<Cardinal>(dir->Attribute()), INVALID_FILE_ATTRIBUTES);
  // A path that names an existing file is refused, while the missing folder above was accepted.
  // The refusal also clears the name: DirName() is empty afterwards, not C:\none.
  EXPECT_EQ(IoCode([&] { dir->SetDirName(u"C:\\T\\a.txt"); }), 80);
  EXPECT_EQ(dir->DirName(), u"");
}

TEST_F(ssDirTest, FolderAttributesKeepTheFolderBit) {
  auto dir = MakeComponent<TssDirectory>(nullptr);
  dir->SetDirName(u"C:\\T\\S1");
  // Both calls return the resulting attributes, so removing the hidden bit must give this value
  // with just that bit cleared.
  const Integer hidden = dir->AttributePlus(static_cast<Integer>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(dir->Attribute() & static_cast<Integer>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY),
            static_cast<Integer>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_EQ(dir->AttributeMinus(static_cast<Integer>(FILE_ATTRIBUTE_HIDDEN)),
            hidden & ~static_cast<Integer>(FILE_ATTRIBUTE_HIDDEN));
  EXPECT_EQ(dir->Attribute() & static_cast<Integer>(FILE_ATTRIBUTE_HIDDEN), 0);
}

TEST_F(ssDirTest, ARecursiveWalkEntersEveryFolderButDotFolders) {
  auto walk = Walk(u"C:\\T\\");
  // Files come before subfolders at each level. With recursion on, S1 and S2 raise enter and exit
  // but no OnFoundDir.
  EXPECT_EQ(Events(*walk), (std::vector<std::string>{"enter T", "file a.txt", "enter S1", "file b.txt", "enter S2",
                                                     "file c.txt", "exit S2", "exit S1", "exit T"}));
  // The level is back at -1, the value outside any folder; the target itself is level 0.
  EXPECT_EQ(walk->Level(), -1);
  EXPECT_EQ(GetCurrentDir(), u"C:\\");
}

TEST_F(ssDirTest, WithoutRecursionSubFoldersAreReportedNotEntered) {
  auto walk = Walk(u"C:\\T");
  walk->SetRecursive(false);
  walk->SetAttribute({dwaHidden});
  // S1 now arrives through OnFoundDir, after the files. The .svn folder stays unreported even with
  // hidden entries included.
  EXPECT_EQ(Events(*walk), (std::vector<std::string>{"enter T", "file a.txt", "file h.txt", "dir S1", "exit T"}));
}

TEST_F(ssDirTest, MaxLevelBoundsTheDepth) {
  // The target is level 0, S1 is 1 and S2 is 2. A limit of -1 therefore visits nothing, 0 stays in
  // T and 1 stops before S2. Folders beyond the limit raise no event at all.
  const std::vector<std::pair<Integer, std::vector<std::string>>> cases{
      {-1, {}},
      {0, {"enter T", "exit T"}},
      {1, {"enter T", "enter S1", "exit S1", "exit T"}},
  };
  for (const auto& [level, expected] : cases) {
    auto walk = Walk(u"C:\\T");
    walk->SetMaxLevel(level);
    // Matches no file, so only the folder events are left; the mask does not keep folders from
    // being entered.
    walk->SetTargetFile(u"none.*");
    EXPECT_EQ(Events(*walk), expected) << level;
  }
}

TEST_F(ssDirTest, StopOnTheFirstFileEndsTheWalkAtOnce) {
  auto walk = Walk(u"C:\\T");
  std::vector<std::string> events;
  walk->OnFoundFile = [&](TssDirectory*, const TSearchRec& rec) {
    events.push_back(StringToUtf8(rec.Name));
    walk->Stop();
  };
  walk->OnExitDirectory = [&](TssDirectory*) { events.push_back("exit"); };
  walk->Execute();
  // Stop() cuts off the exit event of the open folder too, so a handler cannot count on enter and
  // exit being paired. The flag stays set after Execute returns.
  EXPECT_EQ(events, std::vector<std::string>{"a.txt"});
  EXPECT_TRUE(walk->StopFlag());
}

TEST_F(ssDirTest, BadTargetsAndMasksRaiseTheirCodes) {
  // IoCode covers both the building of the walk and Execute, so the code may come from either
  // step.
  EXPECT_EQ(IoCode([&] { Walk(u"C:\\missing")->Execute(); }), 2);
  EXPECT_EQ(IoCode([&] { Walk(u"C:\\T\\a.txt")->Execute(); }), 80);
  auto walk = Walk(u"C:\\T");
  // A subfolder mask must be a bare name pattern: a backslash or a colon is refused, while
  // wildcards such as S? are kept as given.
  EXPECT_EQ(IoCode([&] { walk->SetSubDirMask(u"S1\\*"); }), 123);
  EXPECT_EQ(IoCode([&] { walk->SetSubDirMask(u"C:*"); }), 123);
  walk->SetSubDirMask(u"S?");
  EXPECT_EQ(walk->SubDirMask(), u"S?");
}

TEST_F(ssDirTest, AHandlerThatRaisesLeavesTheCurrentFolderAsItWas) {
  // Starts in a folder that is neither the target nor the drive's root, so that only a real
  // restore passes the last check.
  ASSERT_TRUE(SetCurrentDir(u"C:\\T\\S1"));
  auto walk = Walk(u"C:\\T");
  walk->OnFoundFile = [](TssDirectory*, const TSearchRec&) { throw Exception(u"handler"); };
  EXPECT_THROW(walk->Execute(), Exception);
  EXPECT_EQ(GetCurrentDir(), u"C:\\T\\S1");
}

TEST_F(ssDirTest, LinksToFoldersAreReportedButNeverEntered) {
  WriteLinuxFile(OnC("outside/secret.txt"), "s");
  // Links arrive through OnFoundFile, as "file away". Entering this one would add secret.txt to
  // the events, and entering the one below would lead back to T without end.
  fs::create_directory_symlink(OnC("outside"), OnC("T/S1/away"));
  fs::create_directory_symlink(FPrefix.DriveC(), OnC("T/S1/S2/up"));  // the drive inside itself
  auto walk = Walk(u"C:\\T");
  EXPECT_EQ(Events(*walk), (std::vector<std::string>{"enter T", "file a.txt", "enter S1", "file away", "file b.txt",
                                                     "enter S2", "file c.txt", "file up", "exit S2", "exit S1",
                                                     "exit T"}));
}

}  // namespace
