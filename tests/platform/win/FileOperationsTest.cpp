/*
 * Runs the Windows-style file operations against a prefix folder and compares their results and
 * error codes with what lies on the Linux disk. Tests prepare files with the Linux helpers, call
 * through Windows paths that often differ in letter case, and read the outcome back from both
 * sides. The later tests use the shared FileSystemFaults instance to break an operation at a
 * chosen step, and a power-cut disk to see what a flush really made lasting. A fault that is armed
 * must be cleared before calls that are meant to succeed.
 */
#include "platform/win/FileOperations.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/win/FileAttributes.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "platform/win/WinPath.h"
#include "tests/fixtures/PowerCutDisk.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

class FileOperationsTest : public TPrefixTest {
 protected:
  // The source is dated 400 days back, so a copy that merely got the current time would not pass
  // for one that kept the source's time.
  void SetUp() override {
    WriteLinuxFile(OnC("src/Data.bin"), "payload");
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
    fs::last_write_time(OnC("src/Data.bin"), old);
  }
};

TEST_F(FileOperationsTest, CopyKeepsDataTimeAndAttributes) {
  ASSERT_TRUE(SetFileAttributes(u"C:\\src\\data.bin", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(CreateDirectory(u"C:\\Dst"));
  // The last argument set to true means that the copy fails if the target exists.
  ASSERT_TRUE(CopyFile(u"C:\\SRC\\DATA.BIN", u"C:\\dst\\Copy.bin", true));
  EXPECT_EQ(ReadLinuxFile(OnC("Dst/Copy.bin")), "payload");
  EXPECT_EQ(fs::last_write_time(OnC("Dst/Copy.bin")), fs::last_write_time(OnC("src/Data.bin")));
  EXPECT_NE(GetFileAttributes(u"C:\\dst\\copy.bin") & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(FileOperationsTest, CopyRefusesWhatWindowsRefuses) {
  WriteLinuxFile(OnC("dst/taken.bin"), "old");
  // The same target is refused for two reasons in turn: first because it exists and overwriting is
  // not allowed, then, with overwriting allowed, because it is read-only.
  EXPECT_FALSE(CopyFile(u"C:\\src\\data.bin", u"C:\\dst\\taken.bin", true));
  EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
  ASSERT_TRUE(SetFileAttributes(u"C:\\dst\\taken.bin", FILE_ATTRIBUTE_READONLY));
  EXPECT_FALSE(CopyFile(u"C:\\src\\data.bin", u"C:\\dst\\taken.bin", false));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // Both names lead to one file, differing only in case. The copy must notice this before it opens
  // the target for writing, or it would empty its own source; the payload is checked for that.
  EXPECT_FALSE(CopyFile(u"C:\\src\\data.bin", u"C:\\SRC\\data.BIN", false));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(ReadLinuxFile(OnC("src/Data.bin")), "payload");
  EXPECT_FALSE(CopyFile(u"C:\\src\\none.bin", u"C:\\dst\\x.bin", false));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(CopyFile(u"C:\\src", u"C:\\dst\\x.bin", false));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileOperationsTest, MoveRenamesAcrossFoldersAndChangesCase) {
  fs::create_directories(OnC("dst"));
  ASSERT_TRUE(MoveFile(u"C:\\src\\data.bin", u"C:\\DST\\moved.bin"));
  EXPECT_EQ(ReadLinuxFile(OnC("dst/moved.bin")), "payload");
  EXPECT_FALSE(fs::exists(OnC("src/Data.bin")));
  // The new name already resolves to the file being moved, so a rename that changes only the case
  // must not be refused as an existing target.
  ASSERT_TRUE(MoveFile(u"C:\\dst\\moved.bin", u"C:\\dst\\MOVED.BIN"));
  EXPECT_TRUE(fs::exists(OnC("dst/MOVED.BIN")));
  EXPECT_FALSE(fs::exists(OnC("dst/moved.bin")));
  WriteLinuxFile(OnC("dst/other.bin"), "other");
  EXPECT_FALSE(MoveFile(u"C:\\dst\\other.bin", u"C:\\dst\\moved.bin"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // The replaced file's spelling stays: the call names moved.bin, yet the contents arrive under
  // MOVED.BIN.
  ASSERT_TRUE(MoveFileEx(u"C:\\dst\\other.bin", u"C:\\dst\\moved.bin", MOVEFILE_REPLACE_EXISTING));
  EXPECT_EQ(ReadLinuxFile(OnC("dst/MOVED.BIN")), "other");
  ASSERT_TRUE(MoveFile(u"C:\\dst", u"C:\\src\\inner"));
  EXPECT_TRUE(fs::exists(OnC("src/inner/MOVED.BIN")));
}

TEST_F(FileOperationsTest, MoveReachesAnotherDrive) {
  MapDrive(u'D', FPrefix.MakeFolder("d"));
  ASSERT_TRUE(MoveFile(u"C:\\src\\data.bin", u"D:\\data.bin"));
  EXPECT_FALSE(fs::exists(OnC("src/Data.bin")));
  // On Windows the attributes of a missing file come back with all bits set, the directory bit
  // among them, so a zero here also shows that the file has arrived.
  EXPECT_EQ(GetFileAttributes(u"D:\\DATA.BIN") & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(FileOperationsTest, FoldersAreMadeAndRemovedWithWindowsErrors) {
  EXPECT_FALSE(CreateDirectory(u"C:\\src"));
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
  // A missing parent gives a path error, unlike the existing folder above, which gives
  // ERROR_ALREADY_EXISTS.
  EXPECT_FALSE(CreateDirectory(u"C:\\none\\new"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(RemoveDirectory(u"C:\\src"));
  EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
  EXPECT_FALSE(RemoveDirectory(u"C:\\src\\data.bin"));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  ASSERT_TRUE(CreateDirectory(u"C:\\Empty"));
  // The current folder counts as in use, so its removal is a sharing violation until the current
  // folder moves elsewhere.
  ASSERT_TRUE(SetCurrentDirectory(u"C:\\empty"));
  EXPECT_FALSE(RemoveDirectory(u"C:\\EMPTY"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  ASSERT_TRUE(SetCurrentDirectory(u"C:\\"));
  EXPECT_TRUE(RemoveDirectory(u"C:\\empty"));
  EXPECT_FALSE(fs::exists(OnC("Empty")));
}

TEST_F(FileOperationsTest, DeleteTreeRemovesAFolderButNeverADriveRoot) {
  WriteLinuxFile(OnC("src/deep/er/x.txt"), "x");
  // A read-only file deep in the tree must not stop the deletion.
  ASSERT_TRUE(SetFileAttributes(u"C:\\src\\deep\\er\\x.txt", FILE_ATTRIBUTE_READONLY));
  const fs::path outside = FPrefix.MakeFolder("outside");
  WriteLinuxFile(outside / "keep.txt", "keep");
  // The link has to be removed as a link. Following it would delete keep.txt, which lies outside
  // the tree.
  fs::create_directory_symlink(outside, OnC("src/link"));
  EXPECT_FALSE(DeleteTree(u"C:\\"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  // The root of a network share is refused just as the root of a drive is.
  MapUncShare(u"srv", u"share", FPrefix.MakeFolder("share"));
  EXPECT_FALSE(DeleteTree(u"\\\\srv\\share"));
  ASSERT_TRUE(DeleteTree(u"C:\\SRC"));
  EXPECT_FALSE(fs::exists(OnC("src")));
  EXPECT_TRUE(fs::exists(outside / "keep.txt"));
}

// Lists the names as Linux stores them, so leftover temporaries and changes of spelling show up.
// Sorting is needed because a directory iterator gives no fixed order.
std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FileOperationsTest, ReplacingContentsKeepsTheHiddenAndSystemBitsAndThePermissions) {
  ASSERT_TRUE(SetFileAttributes(u"C:\\src\\data.bin", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  fs::permissions(OnC("src/Data.bin"), fs::perms::owner_read | fs::perms::owner_write);
  // The bytes are written as they are: the carriage return and line feed must come back unchanged.
  ASSERT_EQ(ReplaceFileContents(u"C:\\SRC\\DATA.BIN", "new\r\nbytes"), ERROR_SUCCESS);
  EXPECT_EQ(ReadLinuxFile(OnC("src/Data.bin")), "new\r\nbytes");
  EXPECT_EQ(GetFileAttributes(u"C:\\src\\data.bin") & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM),
            FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  EXPECT_EQ(fs::status(OnC("src/Data.bin")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // A new file takes the name as given; empty contents are contents too.
  ASSERT_EQ(ReplaceFileContents(u"C:\\src\\New.txt", ""), ERROR_SUCCESS);
  EXPECT_EQ(NamesIn(OnC("src")), (std::vector<std::string>{"Data.bin", "New.txt"}));
  EXPECT_EQ(fs::file_size(OnC("src/New.txt")), 0u);
}

TEST_F(FileOperationsTest, ReplacingContentsFailingAtAnyStepLeavesTheOldFileAndNoTemporary) {
  ASSERT_TRUE(SetFileAttributes(u"C:\\src\\data.bin", FILE_ATTRIBUTE_HIDDEN));
  // One successful run counts the guarded calls, which sets how many rounds the loop below needs.
  // If the replace gains or loses a step, the check for 6 fails first and the expectations for the
  // last step need another look.
  FileSystemFaults::Instance().ResetCounts();
  ASSERT_EQ(ReplaceFileContents(u"C:\\src\\data.bin", "second"), ERROR_SUCCESS);
  const int steps = FileSystemFaults::Instance().Count();
  // Create, attributes, write, flush, rename and the folder's sync.
  ASSERT_EQ(steps, 6);
  for (int nth = 1; nth <= steps; ++nth) {
    WriteLinuxFile(OnC("src/Data.bin"), "first");
    FileSystemFaults::Instance().FailNth(nth, ERROR_DISK_FULL);
    const Cardinal error = ReplaceFileContents(u"C:\\src\\data.bin", "second");
    FileSystemFaults::Instance().Clear();
    // Steps 1 to 5 come no later than the rename, so their failure is reported and the old
    // contents remain. At step 6, the folder's sync, the new file is already in place: the call
    // reports success and "second" is read back.
    EXPECT_EQ(error, nth == steps ? ERROR_SUCCESS : ERROR_DISK_FULL) << nth;
    EXPECT_EQ(ReadLinuxFile(OnC("src/Data.bin")), error == ERROR_SUCCESS ? "second" : "first") << nth;
    EXPECT_EQ(NamesIn(OnC("src")), std::vector<std::string>{"Data.bin"}) << nth;
  }
}

// What each flush answered for is on the disk when the power goes right after: a durable copy,
// a file moved from another drive, a file written through a handle of its own, and a tree of
// plain copies by one flush of the volume. A failing flush fails its call.
TEST_F(FileOperationsTest, WhatAFlushAnsweredForIsOnTheDiskAfterAPowerCut) {
  const fs::path drive = FPrefix.MakeFolder("d");
  fixtures::TPowerCutDisk disk(drive, FPrefix.MakeFolder("cut"));
  if (!disk.Unavailable().empty()) GTEST_SKIP() << "no disk to cut the power of: " << disk.Unavailable();
  MapDrive(u'D', drive);
  ASSERT_TRUE(CreateDirectory(u"D:\\tree"));
  // The folder is made before this point, so the files created below have to reach the disk
  // through the flushes and durable calls under test.
  disk.MakeDurable();
  for (const char16_t* name : {u"D:\\tree\\a.bin", u"D:\\tree\\b.bin"}) ASSERT_TRUE(CopyFile(u"C:\\src\\data.bin", name, true));
  // Only a.bin is named, but the whole volume is flushed, so b.bin must survive the cut as well.
  ASSERT_TRUE(FlushVolumeBuffers(u"D:\\tree\\a.bin"));
  ASSERT_TRUE(CopyFileDurably(u"C:\\src\\data.bin", u"D:\\durable.bin", true));
  WriteLinuxFile(OnC("src/Moved.bin"), "moved");
  // No flush follows this move. Since the source on the other drive is removed, the move itself
  // must make the target lasting first, or a power cut could lose both.
  ASSERT_TRUE(MoveFile(u"C:\\src\\moved.bin", u"D:\\moved.bin"));
  {
    std::unique_ptr<TWinFile> log = CreateFile(u"D:\\log.txt", GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_TRUE(log);
    Cardinal put = 0;
    ASSERT_TRUE(log->WriteFile("line", 4, put));
  }
  // The handle that wrote the line is closed by now; the flush goes by name and must still cover
  // data written through another handle.
  ASSERT_TRUE(FlushFileBuffersOf(u"D:\\log.txt"));
  const fs::path cut = disk.Cut();
  for (const char* name : {"durable.bin", "tree/a.bin", "tree/b.bin"}) EXPECT_EQ(ReadLinuxFile(cut / name), "payload") << name;
  EXPECT_EQ(ReadLinuxFile(cut / "log.txt"), "line");
  EXPECT_EQ(ReadLinuxFile(cut / "moved.bin"), "moved") << "a move to another drive loses its source";

  for (const auto& flush : std::vector<std::function<bool()>>{
           [] { return CopyFileDurably(u"C:\\src\\data.bin", u"D:\\again.bin", false); },
           [] { return FlushFileBuffersOf(u"D:\\log.txt"); }, [] { return FlushVolumeBuffers(u"D:\\tree"); },
           [] { return FlushFolderEntries(u"D:\\tree\\gone"); }}) {
    // Limiting the fault to flushes lets the other steps of each call succeed, so the error can
    // only come from the flush. That includes the last call, whose name does not exist in the
    // folder.
    FileSystemFaults::Instance().FailNth(1, ERROR_IO_DEVICE, TFileOperation::foFlush);
    EXPECT_FALSE(flush());
    EXPECT_EQ(GetLastError(), ERROR_IO_DEVICE);
    FileSystemFaults::Instance().Clear();
  }
}

// A replace killed between making its temporary and renaming it leaves the temporary; the
// next replace of the same file removes it, but not those of processes that still run or of
// other files.
TEST_F(FileOperationsTest, ReplacingContentsRemovesTheTemporariesOfEndedProcesses) {
  // The child exits at once and is then waited for, which gives a process number that no longer
  // belongs to a process. Without the wait it would linger as a zombie and could still look alive.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ::waitpid(ended, nullptr, 0);
  const std::string dead = std::to_string(ended);
  // The parent of the test process serves as the owner that still runs.
  const std::string living = std::to_string(::getppid());
  // The first two names carry the ended process's number for Data.bin and must go, whatever their
  // last number is. The other three stay: one owner is alive, one name belongs to Other.bin, and
  // the x makes the last owner part something other than a plain number.
  for (const std::string& name : {"~Data.bin." + dead + "-0.tmp", "~Data.bin." + dead + "-17.tmp",
                                  "~Data.bin." + living + "-0.tmp", "~Other.bin." + dead + "-0.tmp",
                                  "~Data.bin.x" + dead + "-0.tmp"}) {
    WriteLinuxFile(OnC("src/" + name), "left");
  }
  ASSERT_EQ(ReplaceFileContents(u"C:\\src\\data.bin", "second"), ERROR_SUCCESS);
  EXPECT_EQ(NamesIn(OnC("src")), (std::vector<std::string>{"Data.bin", "~Data.bin." + living + "-0.tmp",
                                                            "~Data.bin.x" + dead + "-0.tmp",
                                                            "~Other.bin." + dead + "-0.tmp"}));
}

TEST_F(FileOperationsTest, ReplacingContentsRefusesWhatWindowsRefuses) {
  WriteLinuxFile(OnC("src/locked.bin"), "locked");
  WriteLinuxFile(OnC("src/ro.bin"), "ro");
  ASSERT_TRUE(SetFileAttributes(u"C:\\src\\ro.bin", FILE_ATTRIBUTE_READONLY));
  // The holder shares reading and writing but not deletion. Replacing the file puts another in its
  // place, which needs that share, so the call is refused even though a plain write would be
  // allowed.
  const std::unique_ptr<TWinFile> holder =
      CreateFile(u"C:\\src\\locked.bin", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
  ASSERT_NE(holder, nullptr);
  const struct {
    const char16_t* Name;
    Cardinal Error;
  } cases[] = {
      {u"C:\\src", ERROR_ACCESS_DENIED},
      {u"C:\\", ERROR_ACCESS_DENIED},
      {u"C:\\src\\ro.bin", ERROR_ACCESS_DENIED},
      {u"C:\\src\\locked.bin", ERROR_SHARING_VIOLATION},
      {u"C:\\none\\x.bin", ERROR_PATH_NOT_FOUND},
      {u"Q:\\x.bin", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    // The error is the return value itself here, not something to fetch with GetLastError.
    EXPECT_EQ(ReplaceFileContents(c.Name, "x"), c.Error) << StringToUtf8(c.Name);
  }
  EXPECT_EQ(ReadLinuxFile(OnC("src/locked.bin")), "locked");
  EXPECT_EQ(ReadLinuxFile(OnC("src/ro.bin")), "ro");
  // The refused calls must not leave temporaries behind either.
  EXPECT_EQ(NamesIn(OnC("src")), (std::vector<std::string>{"Data.bin", "locked.bin", "ro.bin"}));
}

TEST_F(FileOperationsTest, SetCurrentDirectoryNeedsAFolder) {
  EXPECT_FALSE(SetCurrentDirectory(u"C:\\missing"));
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(SetCurrentDirectory(u"C:\\src\\data.bin"));
  EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
  // The trailing backslash is accepted but dropped from the folder that is reported back; the
  // relative name below then resolves against it.
  ASSERT_TRUE(SetCurrentDirectory(u"C:\\src\\"));
  EXPECT_EQ(GetCurrentDirectory(), u"C:\\src");
  EXPECT_NE(CreateFile(u"data.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), nullptr);
}

}  // namespace
