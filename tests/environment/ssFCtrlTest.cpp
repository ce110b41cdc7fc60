/*
 * Runs the copy, move, delete, recycle and drive checks of TssFileControl on the drives of the
 * test environment, and compares the files left behind with the result, ErrorCode and FileCount.
 * SetUp gives each test a fresh control whose OnError counts into Errors. A test fills the drives,
 * sets the attribute kinds and copy options it needs, then runs an operation. Where a message is
 * expected, a TModalAnswers object must exist before the call to answer it, and FileSystemFaults
 * makes chosen file operations fail.
 */
#include "environment/ssFCtrl.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "environment/ssFCtrlForm.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/MessagePump.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/FileFaults.h"
#include "platform/win/FileUtils.h"
#include "platform/win/WinError.h"
#include "screen/ssAnimat.h"
#include "tests/environment/EnvironmentTest.h"
#include "tests/fixtures/WindowsIdentity.h"

namespace {

using environment_test::EnvironmentTest;
using environment_test::FilesBelow;
using environment_test::TModalAnswers;
using environment_test::Utf8;

// With atDirectory a delete or move goes down into subfolders; without it, only the files directly
// in the folder are taken.
const TssFileType kAllKinds{atReadOnly, atHidden, atSystem, atDirectory};

class ssFCtrlTest : public EnvironmentTest {
 protected:
  void SetUp() override {
    EnvironmentTest::SetUp();
    Control = std::make_unique<TssFileControl>(nullptr);
    Control->OnError = [this](TObject*) { ++Errors; };
  }

  // C:\Src holds a.txt, b.dat and A\B\c.txt; A\B is two levels below.
  static void MakeTree() {
    Put(u"C:\\Src\\a.txt", "a");
    Put(u"C:\\Src\\b.dat", "bb");
    Put(u"C:\\Src\\A\\B\\c.txt", "ccc");
  }

  std::unique_ptr<TssFileControl> Control;
  Integer Errors = 0;
};

TEST_F(ssFCtrlTest, TargetNamesFollowTheDestinationMask) {
  Put(u"C:\\Src\\abc.txt");
  // Each case gives a mask and the name it makes from abc.txt. In ?x.* the ? keeps the a, x
  // replaces the b and the rest of the longer name stays, giving axc.txt. A mask without wildcards
  // is the new name itself, and nothing after the delimiter keeps the old name.
  const std::pair<String, String> cases[] = {
      {u"D:\\T\\?x.*", u"D:\\T\\axc.txt"}, {u"D:\\T\\*.bak", u"D:\\T\\abc.bak"}, {u"D:\\T\\new.log", u"D:\\T\\new.log"},
      {u"D:\\U\\*", u"D:\\U\\abc.txt"},     {u"D:\\V\\", u"D:\\V\\abc.txt"}};
  for (const auto& [mask, target] : cases) {
    EXPECT_TRUE(Control->ssCopyFile(u"C:\\Src\\abc.txt", mask)) << Utf8(mask);
    EXPECT_TRUE(FileExists(target)) << Utf8(mask);
  }
}

TEST_F(ssFCtrlTest, AFolderIsNotCopiedOntoAFileName) {
  MakeTree();
  EXPECT_FALSE(Control->ssCopyFile(u"C:\\Src\\", u"D:\\B"));
  EXPECT_EQ(Control->ErrorCode(), 50u);
  EXPECT_EQ(Errors, 1);
  EXPECT_FALSE(DirectoryExists(u"D:\\B"));
}

// Only a final "\" names a folder: an existing folder named without it is a name to match.
TEST_F(ssFCtrlTest, AFolderNamedWithoutTheFinalDelimiterIsTakenAsAName) {
  MakeTree();
  Put(u"C:\\Src\\A\\top.txt");
  Put(u"D:\\B\\keep.txt");
  for (const TssFileType kinds : {TssFileType{atReadOnly, atHidden, atSystem}, kAllKinds}) {
    Control->SetAttribute(kinds);
    EXPECT_TRUE(Control->ssDeleteFile(u"C:\\Src\\A"));
    EXPECT_EQ(Control->FileCount(), 0);
    EXPECT_EQ(FilesBelow(u"C:\\Src").size(), 4u);
  }
  EXPECT_FALSE(Control->ssCopyFile(u"C:\\Src\\", u"D:\\B"));
  EXPECT_EQ(Control->ErrorCode(), 50u);
  EXPECT_FALSE(Control->ssCopyFile(u"C:\\Src\\a.txt", u"D:\\B"));
  EXPECT_EQ(FilesBelow(u"D:\\B"), (std::set<std::string>{"keep.txt"}));
}

TEST_F(ssFCtrlTest, UpdateModeReplacesOnlyOlderTargets) {
  Put(u"C:\\Src\\a.txt", "new");
  Put(u"D:\\T\\a.txt", "old");
  // The target gets the source's own time, so it is not older and the default mode skips it.
  ASSERT_EQ(FileSetDate(u"D:\\T\\a.txt", FileAge(u"C:\\Src\\a.txt")), 0);
  EXPECT_TRUE(Control->ssCopyFile(u"C:\\Src\\*.*", u"D:\\T\\"));
  EXPECT_EQ(Control->FileCount(), 0);
  EXPECT_EQ(FilesBelow(u"D:\\T").size(), 1u);
  Control->SetCopyMode(cmOverwrite);
  EXPECT_TRUE(Control->ssCopyFile(u"C:\\Src\\*.*", u"D:\\T\\"));
  EXPECT_EQ(Control->FileCount(), 1);
  EXPECT_EQ(FileAge(u"D:\\T\\a.txt"), FileAge(u"C:\\Src\\a.txt"));
}

TEST_F(ssFCtrlTest, AListOfNamesCopiesThoseFilesAndNoOthers) {
  MakeTree();
  // Names match without regard to case, and the target takes the spelling asked for: b.dat arrives
  // as B.DAT. A missing name is skipped without an error.
  EXPECT_TRUE(Control->ssCopyFiles(u"C:\\Src", u"D:\\T", {u"a.txt", u"B.DAT", u"missing.txt"}));
  EXPECT_EQ(FilesBelow(u"D:\\T"), (std::set<std::string>{"B.DAT", "a.txt"}));
  EXPECT_FALSE(Control->ssCopyFiles(u"C:\\Src", u"D:\\U", {u"*.txt"}));
  EXPECT_EQ(Control->ErrorCode(), 50u);
  EXPECT_FALSE(DirectoryExists(u"D:\\U"));
}

TEST_F(ssFCtrlTest, ExistFilesIntoAMissingFolderDoesNothing) {
  MakeTree();
  Control->SetCopyFiles(cfExistFiles);
  EXPECT_TRUE(Control->ssCopyFile(u"C:\\Src\\*.*", u"D:\\Missing\\"));
  EXPECT_FALSE(DirectoryExists(u"D:\\Missing"));
}

TEST_F(ssFCtrlTest, WildcardFolderLevelsCopyEachMatchingFolder) {
  Put(u"C:\\Data\\K1\\Trn\\x.txt");
  Put(u"C:\\Data\\K2\\Trn\\y.txt");
  Put(u"C:\\Data\\K2\\Org\\z.txt");
  // The * in the target takes the folder name that the source's * matched, K1 or K2; K2\Org does
  // not fit the Trn level and stays out.
  EXPECT_TRUE(Control->ssCopyFile(u"C:\\Data\\*\\Trn\\*.*", u"D:\\Save\\*\\Trn\\"));
  EXPECT_EQ(FilesBelow(u"D:\\Save"), (std::set<std::string>{"K1/Trn/x.txt", "K2/Trn/y.txt"}));
}

TEST_F(ssFCtrlTest, RestFilesDeleteMirrorsTheSourceAndDropsEverySubFolder) {
  MakeTree();
  Put(u"D:\\T\\stale.txt");
  Put(u"D:\\T\\Old\\kept-only-with-folders.txt");
  Control->SetCopyFiles(cfRestFilesDelete);
  // The kinds lack atDirectory, so C:\Src\A is not copied, yet D:\T\Old is removed with its file.
  // FileCount gives 2 for the copies and leaves out the removals.
  EXPECT_TRUE(Control->ssCopyFile(u"C:\\Src\\*.*", u"D:\\T\\"));
  EXPECT_EQ(FilesBelow(u"D:\\T"), (std::set<std::string>{"a.txt", "b.dat"}));
  EXPECT_EQ(Control->FileCount(), 2);
}

TEST_F(ssFCtrlTest, MoveTakesTheTreeAndLeavesTheEmptyTop) {
  MakeTree();
  Control->SetAttribute({atReadOnly, atHidden, atSystem, atDirectory});
  EXPECT_TRUE(Control->ssMoveFile(u"C:\\Src\\", u"D:\\Moved"));
  EXPECT_EQ(FilesBelow(u"D:\\Moved"), (std::set<std::string>{"A/B/c.txt", "a.txt", "b.dat"}));
  EXPECT_TRUE(FilesBelow(u"C:\\Src").empty());
  EXPECT_EQ(Control->FileCount(), 3);
}

TEST_F(ssFCtrlTest, DeletingAFolderWithSubFoldersNeedsTheDirectoryKind) {
  MakeTree();
  // A failed delete is not undone: a.txt and b.dat are already gone when the folder itself cannot
  // be removed, because A is still in it. ErrorFile names that folder without the final delimiter.
  EXPECT_FALSE(Control->ssDeleteFile(u"C:\\Src\\"));
  EXPECT_EQ(Control->ErrorCode(), ERROR_DIR_NOT_EMPTY);
  EXPECT_EQ(Utf8(Control->ErrorFile()), "C:\\Src");
  EXPECT_EQ(FilesBelow(u"C:\\Src"), (std::set<std::string>{"A/B/c.txt"}));
  Control->SetAttribute({atReadOnly, atHidden, atSystem, atDirectory});
  EXPECT_TRUE(Control->ssDeleteFile(u"C:\\Src\\"));
  EXPECT_FALSE(DirectoryExists(u"C:\\Src"));
}

TEST_F(ssFCtrlTest, AFailureDeepDownIsReportedAtEveryLevel) {
  MakeTree();
  Control->SetAttribute({atReadOnly, atHidden, atSystem, atDirectory});
  TFaultScope faults;
  // The first delete of a file below C:\Src\A fails: a.txt and b.dat go first.
  Put(u"C:\\Src\\A\\B\\d.txt");
  FileSystemFaults::Instance().FailNth(3, ERROR_ACCESS_DENIED, TFileOperation::foDelete);
  EXPECT_FALSE(Control->ssDeleteFile(u"C:\\Src\\"));
  EXPECT_EQ(Control->ErrorCode(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(Errors, 3) << "the file's level, B and A";
  // Either c.txt or d.txt may come first in B, so only the folder part is compared.
  EXPECT_TRUE(Control->ErrorFile().starts_with(u"C:\\Src\\A\\B\\"));
}

TEST_F(ssFCtrlTest, ProtectedFoldersAreRefusedWithTheMessage) {
  WriteDriveKind(u'E', u"floppy");
  MapDrive(u'E', Suite.Prefix().MakeFolder("floppy"));
  struct Case {
    String Path;
    String Folder;
    Cardinal Code;
  };
  // The roots of C: and D: give 5, the folders below a root give 19. The doubled delimiter in the
  // last path must not hide E:\ZEL.
  const Case cases[] = {
      {u"C:\\*.*", u"C:\\", 5},
      {u"D:\\", u"D:\\", 5},
      {u"C:\\windows\\", u"C:\\windows", 19},
      {u"C:\\windows\\system32\\drivers\\*.*", u"C:\\windows\\system32\\drivers", 19},
      {u"C:\\ZEL\\Bin\\", u"C:\\ZEL\\Bin", 19},
      {u"D:\\ZEL\\Data\\", u"D:\\ZEL\\Data", 19},
      {u"E:\\ZEL\\\\*.*", u"E:\\ZEL", 19},
  };
  for (const Case& c : cases) {
    Put(c.Folder.back() == u'\\' ? c.Folder + u"keep.txt" : c.Folder + u"\\keep.txt");
    TModalAnswers answers({TModalAnswers::Close()});
    Errors = 0;
    EXPECT_FALSE(Control->ssDeleteFile(c.Path)) << Utf8(c.Path);
    EXPECT_EQ(Control->ErrorCode(), c.Code) << Utf8(c.Path);
    EXPECT_EQ(Errors, 1) << Utf8(c.Path);
    ASSERT_EQ(answers.Shown.size(), 1u) << Utf8(c.Path);
    EXPECT_NE(answers.Shown[0].find(c.Folder + u"フォルダの削除に失敗しました。\r\n処理を中止します。"), String::npos)
        << Utf8(answers.Shown[0]);
    EXPECT_TRUE(FileExists(c.Folder.back() == u'\\' ? c.Folder + u"keep.txt" : c.Folder + u"\\keep.txt"));
  }
  // Unlike C: and D:, the root of a floppy may be emptied.
  Put(u"E:\\disk.txt");
  EXPECT_TRUE(Control->ssDeleteFile(u"E:\\*.*"));
  EXPECT_FALSE(FileExists(u"E:\\disk.txt"));
}

TEST_F(ssFCtrlTest, PathsThatLeaveTheDrivesAreRefusedBeforeAnythingIsTouched) {
  const std::filesystem::path outside = Suite.Prefix().MakeFolder("outside");
  std::filesystem::create_directories(outside / "sub");
  { std::ofstream(outside / "sub" / "precious.txt") << "x"; }
  std::filesystem::create_directory_symlink(outside, Suite.Prefix().DriveC() / "Link");
  MakeTree();
  Control->SetAttribute({atReadOnly, atHidden, atSystem, atDirectory});
  const String refused[] = {u"C:\\Link\\sub\\", u"C:\\Link\\sub\\*.*", u"C:\\ZEL\\..\\..\\Src\\",
                            u"C:\\Src\\..\\..\\*.*"};
  for (const String& path : refused) {
    EXPECT_FALSE(Control->ssDeleteFile(path)) << Utf8(path);
    EXPECT_EQ(Control->ErrorCode(), 50u) << Utf8(path);
  }
  EXPECT_FALSE(Control->ssCopyFile(u"C:\\Src\\*.*", u"C:\\Link\\sub\\"));
  EXPECT_FALSE(Control->ssCopyFiles(u"C:\\Src", u"C:\\Link\\sub", {u"a.txt"}));
  EXPECT_FALSE(Control->ssMoveFile(u"C:\\Link\\sub\\*.*", u"D:\\Got\\"));
  EXPECT_TRUE(std::filesystem::exists(outside / "sub" / "precious.txt"));
  EXPECT_EQ(FilesBelow(u"C:\\Src").size(), 3u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside / "sub"), {}), 1);
}

// A control whose probe names are always one name.
class TFixedProbeControl : public TssFileControl {
 public:
  using TssFileControl::TssFileControl;
  String Name = u"PROBE000";

 protected:
  String ProbeName() override { return Name; }
};

TEST_F(ssFCtrlTest, TheWriteProbeNeverDeletesAFileItDidNotMake) {
  TFixedProbeControl control(nullptr);
  EXPECT_EQ(control.DrvStatus(u'D'), 0u);
  EXPECT_TRUE(std::filesystem::is_empty(DriveD)) << "the probe cleans up what it made";
  // Every name drawn is taken by a file of someone else's, which the probe leaves alone.
  Put(u"D:\\PROBE000", "someone's");
  // The result is left open here; what counts is the file. Its content is read back, so emptying
  // or overwriting it would be noticed as well as deleting it.
  control.DrvStatus(u'D');
  std::ifstream kept(DriveD / "PROBE000");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone's");
}

TEST_F(ssFCtrlTest, ANotReadyDriveCanBeRetriedOrCancelled) {
  // F: is mapped to a folder that does not exist yet, which makes the drive not ready.
  const std::filesystem::path medium = DriveD.parent_path() / "medium";
  MapDrive(u'F', medium);
  Put(u"C:\\Src\\a.txt");
  {
    // The folder is made while the message is open and then Retry is pressed, so the repeated
    // check finds the drive ready.
    TModalAnswers answers({TModalAnswers::After([&] { std::filesystem::create_directory(medium); }, dbkRetry)});
    EXPECT_TRUE(Control->ssCopyFile(u"C:\\Src\\a.txt", u"F:\\"));
    ASSERT_EQ(answers.Shown.size(), 1u);
    EXPECT_EQ(Utf8(answers.Shown[0].substr(0, 3)), "確認\n");
    EXPECT_NE(answers.Shown[0].find(u"装置 F: の準備が出来ていません\r確認してください"), String::npos);
  }
  EXPECT_TRUE(FileExists(u"F:\\a.txt"));
  // Taking the folder away makes F: not ready again; Cancel then ends the copy with one error, the
  // only one of the whole test.
  std::filesystem::remove_all(medium);
  TModalAnswers answers({TModalAnswers::Press(dbkCancel)});
  EXPECT_FALSE(Control->ssCopyFile(u"F:\\a.txt", u"D:\\"));
  EXPECT_EQ(Control->ErrorCode(), ERROR_NOT_READY);
  EXPECT_EQ(Errors, 1);
}

TEST_F(ssFCtrlTest, AWriteProtectedDriveIsReadableButNotWritable) {
  TFaultScope faults;
  FileSystemFaults::Instance().FailNth(1, ERROR_WRITE_PROTECT, TFileOperation::foCreate, true);
  // The second argument chooses the check: 0 asks for reading, 1 for writing. The write check gets
  // a lower-case d, and the message names D: all the same.
  EXPECT_TRUE(Control->DrvCheck(u'D', 0));
  TModalAnswers answers({TModalAnswers::Press(dbkCancel)});
  EXPECT_FALSE(Control->DrvCheck(u'd', 1));
  EXPECT_EQ(Control->ErrorCode(), ERROR_WRITE_PROTECT);
  ASSERT_EQ(answers.Shown.size(), 1u);
  EXPECT_NE(answers.Shown[0].find(u"装置 D: に書き込みが出来ません\r書き込み可の状態にしてください"), String::npos);
}

TEST_F(ssFCtrlTest, ACompactDiscIsReadWithoutAWriteProbe) {
  WriteDriveKind(u'D', u"cdrom");
  TFaultScope faults;
  // No operation kind is named, so the fault is not limited to creating files as in the test
  // above. The check must still pass without a message.
  FileSystemFaults::Instance().FailNth(1, ERROR_IO_DEVICE, std::nullopt, true);
  TModalAnswers answers({});
  EXPECT_TRUE(Control->DrvCheck(u'D', 0));
  EXPECT_TRUE(answers.Shown.empty());
}

// Each step of a copy and of a delete fails once in turn. A step that fails reports its error
// (or, in the drive check, asks, and the test answers Retry); running the operation again
// then finishes the work.
TEST_F(ssFCtrlTest, AFaultAtEveryStepIsReportedAndARetryFinishesTheWork) {
  Control->SetAttribute({atReadOnly, atHidden, atSystem, atDirectory});
  // Later rounds copy onto a finished tree; in update mode those files, no older than their
  // sources, would be skipped.
  Control->SetCopyMode(cmOverwrite);
  MakeTree();
  const std::set<std::string> tree{"A/B/c.txt", "a.txt", "b.dat"};
  TFaultScope faults;
  FileSystemFaults& injector = FileSystemFaults::Instance();
  // Runs the operation without a fault and returns how many file operations it took, which is the
  // number of points to fail in turn.
  const auto steps = [&](const std::function<bool()>& operation) {
    injector.ResetCounts();
    EXPECT_TRUE(operation());
    return injector.Count();
  };
  const auto copy = [&] { return Control->ssCopyFile(u"C:\\Src\\", u"D:\\T\\"); };
  const auto remove = [&] { return Control->ssDeleteFile(u"D:\\T\\"); };
  const int copySteps = steps(copy);
  const int deleteSteps = steps(remove);
  ASSERT_GT(copySteps, 6);
  ASSERT_GT(deleteSteps, 6);
  for (int step = 1; step <= copySteps; ++step) {
    TModalAnswers answers({TModalAnswers::Press(dbkRetry), TModalAnswers::Press(dbkRetry)});
    Errors = 0;
    injector.FailNth(step, ERROR_DISK_FULL);
    const bool done = copy();
    // The fault is lifted before the second run. If a drive check met it, Retry may already have
    // dealt with it and done is true, so the error is checked only after a False.
    injector.Clear();
    if (!done) {
      EXPECT_EQ(Control->ErrorCode(), ERROR_DISK_FULL) << step;
      EXPECT_GE(Errors, 1) << step;
      EXPECT_TRUE(copy()) << step;
    }
    EXPECT_EQ(FilesBelow(u"D:\\T"), tree) << step;
  }
  for (int step = 1; step <= deleteSteps; ++step) {
    ASSERT_TRUE(copy());
    TModalAnswers answers({TModalAnswers::Press(dbkRetry), TModalAnswers::Press(dbkRetry)});
    Errors = 0;
    injector.FailNth(step, ERROR_ACCESS_DENIED);
    const bool done = remove();
    injector.Clear();
    if (!done) {
      EXPECT_EQ(Control->ErrorCode(), ERROR_ACCESS_DENIED) << step;
      EXPECT_GE(Errors, 1) << step;
      EXPECT_FALSE(Control->ErrorFile().empty()) << step;
      EXPECT_TRUE(remove()) << step;
    }
    EXPECT_FALSE(DirectoryExists(u"D:\\T")) << step;
  }
  EXPECT_EQ(FilesBelow(u"C:\\Src"), tree);
}

TEST_F(ssFCtrlTest, RecycleDeleteMovesTheTreeAndPurgesOldRuns) {
  MakeTree();
  const String recycle = u"D:\\Base\\Recycle\\";
  // Runs more than 10 days old are purged: the folder dated 11 days back goes, the one dated 10
  // days back stays.
  const String expired = recycle + FormatDateTime(u"yyyymmdd", Date() - 11) + u"0930";
  const String kept = recycle + FormatDateTime(u"yyyymmdd", Date() - 10) + u"0930";
  Put(expired + u"\\old.txt");
  Put(kept + u"\\recent.txt");
  // With cfExistFiles a copy into a missing folder does nothing, so the recycling cannot work
  // under this setting, and the caller's choice must be back in place afterwards.
  Control->SetCopyFiles(cfExistFiles);
  EXPECT_TRUE(Control->ssRecycleDelete(u"C:\\Src\\", u"D:\\Base\\"));
  EXPECT_EQ(Control->CopyFiles(), cfExistFiles);
  EXPECT_FALSE(DirectoryExists(u"C:\\Src"));
  // RecycleRootPath leads to this run's own folder, where the deleted folder keeps its name Src.
  EXPECT_EQ(FilesBelow(Control->RecycleRootPath()), (std::set<std::string>{"Src/A/B/c.txt", "Src/a.txt", "Src/b.dat"}));
  EXPECT_FALSE(DirectoryExists(expired));
  EXPECT_TRUE(DirectoryExists(kept));
}

TEST_F(ssFCtrlTest, TheProgressFormLivesOnlyWhileTheOuterOperationRuns) {
  MakeTree();
  Put(u"D:\\T\\stale.txt");
  Control->SetEnabledDialog(true);
  Control->Dialog()->SetCaption(u"データを複写しています");
  Control->SetCopyFiles(cfRestFilesDelete);
  std::vector<String> seen;
  bool animated = false;
  Control->OnError = nullptr;
  const auto forms = [] {
    Integer count = 0;
    for (Integer i = 0; i < Screen()->FormCount(); ++i) count += dynamic_cast<TfmFileControl*>(Screen()->Forms(i)) ? 1 : 0;
    return count;
  };
  // The hook looks at the form while the copy lets messages through. The variable animated is set
  // anew at each sighting, so the last one decides.
  SetProcessMessagesHook([&] {
    for (Integer i = 0; i < Screen()->FormCount(); ++i) {
      if (auto* form = dynamic_cast<TfmFileControl*>(Screen()->Forms(i)); form && form->Visible()) {
        seen.push_back(form->CaptionStr());
        animated = form->ani()->Active() && form->ani()->CommonAVI() == aviCopyFiles;
      }
    }
  });
  EXPECT_TRUE(Control->ssCopyFile(u"C:\\Src\\*.*", u"D:\\T\\"));
  // The hook refers to locals of this test and must be taken out before they go.
  SetProcessMessagesHook(nullptr);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(Utf8(seen.front()), "データを複写しています");
  EXPECT_TRUE(animated);
  EXPECT_EQ(forms(), 0);
}

TEST_F(ssFCtrlTest, TheProgressFormMakesRoomForItsCaption) {
  TfmFileControl form(nullptr);
  form.SetisCopy(false);
  EXPECT_EQ(form.ani()->CommonAVI(), aviDeleteFile);
  EXPECT_EQ(form.ani()->Left(), (form.ClientWidth() - form.ani()->Width()) / 2);
  form.SetCaptionStr(u"削除しています");
  EXPECT_EQ(form.ani()->Top(), 30);
  // With a caption the animation starts at 30 and 15 stay free below it; without one, 10 stay free
  // above and 10 below. An animation 60 high would make the form 105 and 80 high.
  EXPECT_EQ(form.ClientHeight(), 15 + form.ani()->Height() + 30);
  form.SetCaptionStr(String());
  EXPECT_EQ(form.ani()->Top(), 10);
  EXPECT_EQ(form.ClientHeight(), form.ani()->Height() + 20);
  EXPECT_FALSE(form.ani()->Active());
}

}  // namespace
