/*
 * Tests TssFileOperation, which copies, synchronises and deletes files named by Windows paths with
 * wildcards, and its static queries for access rights. Sources mostly lie on C: and targets on D:,
 * a separate folder, and results are read back from the Linux side. Copy mode, sync mode,
 * attribute filter and recursion are settings of one component and last until they are changed, so
 * the order of the setters within a test matters. A failed request returns false and leaves its
 * reason in ErrorCode.
 */
#include "foundation/ssFileOpe.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/win/FileAttributes.h"
#include "platform/win/FileOperations.h"
#include "platform/win/Prefix.h"
#include "platform/win/WinError.h"
#include "tests/fixtures/WindowsIdentity.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

class ssFileOpeTest : public TPrefixTest {
 protected:
  void SetUp() override {
    FDriveD = FPrefix.MakeFolder("drive_d");
    MapDrive(u'D', FDriveD);
  }

  fs::path OnD(const std::string& relative) const { return FDriveD / relative; }

  // Gives paths relative to the folder, subfolders included. A missing folder yields an empty set,
  // just like an empty one. The iterator lists a link to a folder but does not enter it.
  static std::set<std::string> Tree(const fs::path& folder) {
    std::set<std::string> names;
    if (!fs::exists(folder)) return names;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
      names.insert(fs::relative(it->path(), folder).string());
    }
    return names;
  }

  fs::path FDriveD;
  // GoogleTest builds a new fixture for each test, so every test starts with a component in its
  // default settings.
  TComponentPtr<TssFileOperation> FOperation = MakeComponent<TssFileOperation>(nullptr);
};

// Recursion and the attribute filter are linked: SetRecursive adds atDirectory to the filter and
// takes it out again.
TEST_F(ssFileOpeTest, StartsWithTheDefaults) {
  EXPECT_EQ(FOperation->CopyMode(), cmUpdate);
  EXPECT_EQ(FOperation->SyncMode(), smAllFiles);
  EXPECT_EQ(FOperation->Attribute(), (TssFileAttributes{atReadOnly, atHidden, atSystem}));
  FOperation->SetRecursive(true);
  EXPECT_TRUE(FOperation->Attribute().Contains(atDirectory));
  FOperation->SetRecursive(false);
  EXPECT_FALSE(FOperation->Attribute().Contains(atDirectory));
}

TEST_F(ssFileOpeTest, MasksRenameTheCopies) {
  WriteLinuxFile(OnC("R/abcd.txt"), "x");
  // In a target mask, ? keeps the source's character at that place and * keeps the rest. For X?Z.*
  // and abcd.txt, X replaces a, b stays, Z replaces c and d stays, giving XbZd.txt. A mask that
  // ends in a dot drops the extension.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"*.BAK", "abcd.BAK"}, {"X?Z.*", "XbZd.txt"}, {"NEW.TXT", "NEW.TXT"}, {"*.", "abcd"}, {"a*", "abcd.txt"},
  };
  for (const auto& [mask, expected] : cases) {
    // Clears the last result, since Tree must find only the copy made with the current mask.
    fs::remove_all(OnD("R"));
    ASSERT_TRUE(FOperation->CopyFile(u"C:\\R\\abcd.txt", u"D:\\R\\" + Utf8ToString(mask))) << mask;
    EXPECT_EQ(Tree(OnD("R")), std::set<std::string>{expected}) << mask;
  }
}

// The pattern matches without regard to case, so two.txt is copied as well, and the new extension
// is written as in the mask. OnStartFile receives the full source path.
TEST_F(ssFileOpeTest, CopiesEveryMatchingFileUnderItsNewExtension) {
  for (const char* name : {"A/one.TXT", "A/two.txt", "A/three.doc"}) WriteLinuxFile(OnC(name), name);
  std::vector<String> started;
  FOperation->OnStartFile = [&](const String& file) { started.push_back(file); };
  ASSERT_TRUE(FOperation->CopyFile(u"C:\\A\\*.TXT", u"D:\\B\\*.BAK"));
  EXPECT_EQ(Tree(OnD("B")), (std::set<std::string>{"one.BAK", "two.BAK"}));
  EXPECT_EQ(ReadLinuxFile(OnD("B/two.BAK")), "A/two.txt");
  EXPECT_EQ(FOperation->FileCount(), 2);
  EXPECT_EQ(started, (std::vector<String>{u"C:\\A\\one.TXT", u"C:\\A\\two.txt"}));
}

TEST_F(ssFileOpeTest, BadRequestsAndUnreadyDrivesFail) {
  WriteLinuxFile(OnC("A/x.txt"), "x");
  // The folder no-floppy is never created, so A: is a drive without a medium.
  MapDrive(u'A', FPrefix.MakeFolder("x") / "no-floppy");
  WriteDriveKind(u'A', u"floppy");
  int errors = 0;
  FOperation->OnError = [&](TObject*) { ++errors; };
  // 50 is ERROR_NOT_SUPPORTED, given for a whole folder copied to a file name and for an empty
  // source. 21 is ERROR_NOT_READY.
  const std::vector<std::pair<std::pair<String, String>, Cardinal>> cases{
      {{u"C:\\A\\", u"D:\\B.TXT"}, 50},
      {{u"", u"D:\\B\\"}, 50},
      {{u"A:\\x.txt", u"D:\\B\\"}, 21},
  };
  for (const auto& [paths, code] : cases) {
    EXPECT_FALSE(FOperation->CopyFile(paths.first, paths.second));
    EXPECT_EQ(FOperation->ErrorCode(), code) << StringToUtf8(paths.first);
  }
  // One event per failed copy. The count is checked before the failing delete below, which could
  // raise it further.
  EXPECT_EQ(errors, 3);
  EXPECT_FALSE(FOperation->DeleteFile(u""));
  EXPECT_EQ(FOperation->ErrorCode(), 50u);
}

TEST_F(ssFileOpeTest, UpdateLeavesNewerTargetsAlone) {
  WriteLinuxFile(OnC("A/x.txt"), "old");
  WriteLinuxFile(OnD("B/x.txt"), "new");
  // File times count 100-nanosecond steps from 1601, and this value falls in the year 2000, so the
  // source is older than the target just written.
  const TFileTime older = 0x01C0000000000000LL;
  WriteFileTimes(OnC("A/x.txt"), nullptr, &older);
  ASSERT_TRUE(FOperation->CopyFile(u"C:\\A\\*.*", u"D:\\B\\"));
  EXPECT_EQ(ReadLinuxFile(OnD("B/x.txt")), "new");
  // Skipping a newer target is no failure: the copy returns true and just counts no file.
  EXPECT_EQ(FOperation->FileCount(), 0);
  FOperation->SetCopyMode(cmOverwrite);
  // In overwrite mode neither the newer time nor the read-only attribute may protect the target.
  ASSERT_TRUE(SetFileAttributes(u"D:\\B\\x.txt", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(FOperation->CopyFile(u"C:\\A\\*.*", u"D:\\B\\"));
  EXPECT_EQ(ReadLinuxFile(OnD("B/x.txt")), "old");
}

TEST_F(ssFileOpeTest, SyncModesChooseTheFiles) {
  struct TCase {
    TssSyncMode Mode;
    std::set<std::string> Expected;
  };
  // The target begins with a.txt, extra.txt and sub. smExistFiles renews a.txt but does not bring
  // b.txt, smNotExistFiles brings b.txt but keeps the old a.txt, and smRestFilesDelete copies both
  // and removes what the source lacks.
  for (const TCase& c : {TCase{smAllFiles, {"a.txt", "b.txt", "extra.txt", "sub", "sub/s.txt"}},
                         TCase{smExistFiles, {"a.txt", "extra.txt", "sub", "sub/s.txt"}},
                         TCase{smNotExistFiles, {"a.txt", "b.txt", "extra.txt", "sub", "sub/s.txt"}},
                         TCase{smRestFilesDelete, {"a.txt", "b.txt"}}}) {
    // Both trees are rebuilt for each mode, because the round before has changed the target.
    fs::remove_all(OnC("A"));
    fs::remove_all(OnD("B"));
    WriteLinuxFile(OnC("A/a.txt"), "new a");
    WriteLinuxFile(OnC("A/b.txt"), "new b");
    WriteLinuxFile(OnD("B/a.txt"), "old a");
    WriteLinuxFile(OnD("B/extra.txt"), "extra");
    WriteLinuxFile(OnD("B/sub/s.txt"), "s");
    // Overwriting takes file times out of the result, so the sync mode alone decides.
    FOperation->SetCopyMode(cmOverwrite);
    FOperation->SetSyncMode(c.Mode);
    ASSERT_TRUE(FOperation->CopyFile(u"C:\\A\\*.*", u"D:\\B\\")) << c.Mode;
    EXPECT_EQ(Tree(OnD("B")), c.Expected) << c.Mode;
    EXPECT_EQ(ReadLinuxFile(OnD("B/a.txt")), c.Mode == smNotExistFiles ? "old a" : "new a") << c.Mode;
  }
}

// sub exists on both sides, so it stays and loses only old.txt, while gone has no counterpart and
// is deleted with its contents.
TEST_F(ssFileOpeTest, RecursiveSynchronisationKeepsTheCopiedFolders) {
  WriteLinuxFile(OnC("A/sub/s.txt"), "s");
  WriteLinuxFile(OnD("B/sub/old.txt"), "old");
  WriteLinuxFile(OnD("B/gone/g.txt"), "g");
  FOperation->SetRecursive(true);
  FOperation->SetSyncMode(smRestFilesDelete);
  ASSERT_TRUE(FOperation->CopyFile(u"C:\\A\\*.*", u"D:\\B\\"));
  EXPECT_EQ(Tree(OnD("B")), (std::set<std::string>{"sub", "sub/s.txt"}));
}

TEST_F(ssFileOpeTest, WildcardFoldersCopyAndDeleteEachMatch) {
  for (const char* name : {"A/x/SUB/1.TXT", "A/y/SUB/2.TXT", "A/y/OTHER/3.TXT", "A/x/LOG/a.log", "A/y/LOG/b.log",
                           "A/y/LOG/keep/k.log", "A/LOG/top.log"}) {
    WriteLinuxFile(OnC(name), name);
  }
  // The * in the target folder takes the name that the source's * matched, so A\x\SUB goes to
  // X\x\SUB and A\y\SUB to X\y\SUB.
  ASSERT_TRUE(FOperation->CopyFile(u"C:\\A\\*\\SUB\\*.TXT", u"D:\\X\\*\\SUB\\"));
  EXPECT_EQ(Tree(OnD("X")), (std::set<std::string>{"x", "x/SUB", "x/SUB/1.TXT", "y", "y/SUB", "y/SUB/2.TXT"}));
  // With no wildcard among the source folders, the target's * takes the name of the folder that
  // holds the files, here SUB.
  ASSERT_TRUE(FOperation->CopyFile(u"C:\\A\\y\\SUB\\*.TXT", u"D:\\Y\\*\\"));
  EXPECT_EQ(Tree(OnD("Y")), (std::set<std::string>{"SUB", "SUB/2.TXT"}));

  // A * between backslashes stands for exactly one folder: A\x\LOG matches, but A\LOG does not.
  ASSERT_TRUE(FOperation->DeleteFile(u"C:\\A\\*\\LOG\\*.*"));
  EXPECT_FALSE(fs::exists(OnC("A/x/LOG/a.log")));
  EXPECT_FALSE(fs::exists(OnC("A/y/LOG/b.log")));
  EXPECT_TRUE(fs::exists(OnC("A/y/LOG/keep/k.log")));  // not recursive
  EXPECT_TRUE(fs::exists(OnC("A/LOG/top.log")));
  EXPECT_TRUE(fs::exists(OnC("A/x/SUB/1.TXT")));
}

TEST_F(ssFileOpeTest, DeletingHonoursTheReadOnlyFilter) {
  WriteLinuxFile(OnC("A/ro.txt"), "r");
  WriteLinuxFile(OnC("A/rw.txt"), "w");
  ASSERT_TRUE(SetFileAttributes(u"C:\\A\\ro.txt", FILE_ATTRIBUTE_READONLY));
  // This is the Windows function and not the component's method. It refuses read-only files, which
  // the component deletes when its filter allows them.
  EXPECT_FALSE(DeleteFile(u"C:\\A\\ro.txt"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Without atReadOnly the filter passes over ro.txt. That is not an error, so the call succeeds
  // with code 0.
  FOperation->SetAttribute({atHidden, atSystem});
  ASSERT_TRUE(FOperation->DeleteFile(u"C:\\A\\*.*"));
  EXPECT_EQ(Tree(OnC("A")), std::set<std::string>{"ro.txt"});
  EXPECT_EQ(FOperation->ErrorCode(), 0u);
  // atDirectory lets a path that ends in a backslash remove the folder itself, and atReadOnly
  // includes ro.txt.
  FOperation->SetAttribute({atReadOnly, atDirectory});
  ASSERT_TRUE(FOperation->DeleteFile(u"C:\\A\\"));
  EXPECT_FALSE(fs::exists(OnC("A")));

  WriteLinuxFile(OnD("keep.txt"), "k");
  WriteLinuxFile(OnD("x.tmp"), "t");
  // A drive's root may not be deleted as a folder in any of these spellings, even though the
  // filter still holds atDirectory. A mask in the root, as below, remains allowed.
  for (const String root : {u"D:\\", u"D:", u"d:\\.\\"}) {
    EXPECT_FALSE(FOperation->DeleteFile(root)) << StringToUtf8(root);
    EXPECT_EQ(FOperation->ErrorCode(), ERROR_ACCESS_DENIED);
  }
  ASSERT_TRUE(FOperation->DeleteFile(u"D:\\*.tmp"));
  EXPECT_EQ(Tree(OnD("")), std::set<std::string>{"keep.txt"});
}

// The target differs from the source folder only in case, so both name one file. The copy has to
// be refused before the target is opened for writing, which would empty the source.
TEST_F(ssFileOpeTest, ACopyOntoItselfFailsAndKeepsTheFile) {
  WriteLinuxFile(OnC("A/x.txt"), "whole");
  FOperation->SetCopyMode(cmOverwrite);
  EXPECT_FALSE(FOperation->CopyFile(u"C:\\A\\x.txt", u"C:\\a\\"));
  EXPECT_EQ(FOperation->ErrorCode(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(FOperation->ErrorFile(), u"C:\\A\\x.txt");
  EXPECT_EQ(ReadLinuxFile(OnC("A/x.txt")), "whole");
}

TEST_F(ssFileOpeTest, LinksToFoldersAreNeverFollowed) {
  WriteLinuxFile(OnC("outside/secret.txt"), "keep");
  WriteLinuxFile(OnC("A/a.txt"), "a");
  fs::create_directory_symlink(OnC("outside"), OnC("A/link"));
  FOperation->SetRecursive(true);
  ASSERT_TRUE(FOperation->CopyFile(u"C:\\A\\*.*", u"D:\\B\\"));
  // The link is left out altogether: neither the link nor the contents of its folder arrive in the
  // target.
  EXPECT_EQ(Tree(OnD("B")), std::set<std::string>{"a.txt"});

  fs::create_directory_symlink(OnC("outside"), OnD("B/stale"));
  FOperation->SetSyncMode(smRestFilesDelete);
  ASSERT_TRUE(FOperation->CopyFile(u"C:\\A\\*.*", u"D:\\B\\"));
  // symlink_status looks at the link itself, so this shows that the link is gone and not just that
  // its target cannot be reached.
  EXPECT_FALSE(fs::exists(fs::symlink_status(OnD("B/stale"))));

  // A still contains the link to outside. Deleting has to remove the link without entering it, or
  // secret.txt would be lost.
  ASSERT_TRUE(FOperation->DeleteFile(u"C:\\A\\"));
  EXPECT_FALSE(fs::exists(OnC("A")));
  EXPECT_EQ(ReadLinuxFile(OnC("outside/secret.txt")), "keep");
}

TEST_F(ssFileOpeTest, RightsComeFromTheRealAccess) {
  WriteLinuxFile(OnC("A/rw.txt"), "x");
  WriteLinuxFile(OnC("A/ro.txt"), "x");
  ASSERT_TRUE(SetFileAttributes(u"C:\\A\\ro.txt", FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(TssFileOperation::GetFileSecurity(u"C:\\A\\rw.txt"), (TssAccessAuthority{auRead, auWrite, auDelete}));
  EXPECT_EQ(TssFileOperation::GetFileSecurity(u"C:\\A\\ro.txt"), (TssAccessAuthority{auRead, auDelete}));
  EXPECT_EQ(TssFileOperation::GetFileSecurity(u"C:\\A"), (TssAccessAuthority{auRead, auWrite, auDelete}));
  EXPECT_TRUE(TssFileOperation::GetFileSecurity(u"C:\\missing").Empty());
  EXPECT_TRUE(TssFileOperation::IsIncludeSecurity(u"C:\\A\\rw.txt", {auRead, auWrite}));
  EXPECT_FALSE(TssFileOperation::IsIncludeSecurity(u"C:\\A\\ro.txt", {auWrite}));

  MapDrive(u'F', FPrefix.MakeFolder("stick"));
  WriteDriveKind(u'F', u"floppy");
  WriteLinuxFile(FPrefix.MakeFolder("stick") / "f.txt", "x");
  // In these tests a drive of kind floppy carries FAT, which stores no access rights, so all four
  // are reported, including auExecute, which the files on C: do not get.
  EXPECT_EQ(TssFileOperation::GetFileSecurity(u"F:\\f.txt"), (TssAccessAuthority{auRead, auWrite, auExecute, auDelete}));

  EXPECT_TRUE(TssFileOperation::SetflNormalSD(u"C:\\A\\rw.txt"));
  EXPECT_FALSE(TssFileOperation::SetflNormalSD(u""));
}

}  // namespace
