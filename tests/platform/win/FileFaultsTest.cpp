/*
 * Arms faults in the one FileSystemFaults instance and checks that real file calls fail, or run a
 * callback, at the chosen call. Arming starts a fresh count, so the ordinals and the counts read
 * back cover just the calls made afterwards. The results are then checked from the Linux side,
 * which shows what a failed call left on disk.
 */
#include "platform/win/FileFaults.h"

#include <gtest/gtest.h>

#include "platform/win/FileOperations.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

class FileFaultsTest : public TPrefixTest {
 protected:
  FileSystemFaults& Faults() { return FileSystemFaults::Instance(); }
};

TEST_F(FileFaultsTest, TheNthCallOfOneKindFails) {
  std::unique_ptr<TWinFile> file = CreateFile(u"C:\\f.txt", GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(file, nullptr);
  Faults().FailNth(2, ERROR_DISK_FULL, TFileOperation::foWrite);
  // The writes are numbers 1, 2 and 3 and only number 2 fails, so the file ends as "ac". The flush
  // is left out of the write count of 3 but is part of the total of 4.
  EXPECT_EQ(file->Write("a", 1), 1);
  EXPECT_TRUE(file->FlushFileBuffers());  // another kind, not counted
  EXPECT_EQ(file->Write("b", 1), -1);
  EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
  EXPECT_EQ(file->Write("c", 1), 1);
  EXPECT_EQ(Faults().Count(TFileOperation::foWrite), 3);
  EXPECT_EQ(Faults().Count(), 4);
  file.reset();
  EXPECT_EQ(ReadLinuxFile(OnC("f.txt")), "ac");
}

TEST_F(FileFaultsTest, APersistentFaultKeepsFailing) {
  // With no kind given, calls of different kinds meet the same fault; the last argument keeps it
  // armed after its first hit until Clear.
  Faults().FailNth(1, ERROR_ACCESS_DENIED, std::nullopt, true);
  EXPECT_FALSE(CreateDirectory(u"C:\\a"));
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  EXPECT_EQ(CreateFile(u"C:\\f.txt", GENERIC_WRITE, 0, CREATE_NEW), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
  Faults().Clear();
  EXPECT_TRUE(CreateDirectory(u"C:\\a"));
}

// An interruption runs at its very call, before that call touches the file, which then goes on.
TEST_F(FileFaultsTest, AnInterruptionRunsAtItsCallBeforeTheCallActs) {
  std::unique_ptr<TWinFile> file = CreateFile(u"C:\\f.txt", GENERIC_WRITE, 0, CREATE_NEW);
  ASSERT_NE(file, nullptr);
  std::string seen;
  Faults().InterruptNth(2, [&] { seen = ReadLinuxFile(OnC("f.txt")); }, TFileOperation::foWrite);
  EXPECT_EQ(file->Write("a", 1), 1);
  EXPECT_TRUE(file->FlushFileBuffers());
  EXPECT_EQ(file->Write("b", 1), 1);
  EXPECT_EQ(seen, "a");
  file.reset();
  EXPECT_EQ(ReadLinuxFile(OnC("f.txt")), "ab");
}

// Every step of a copy can fail; none may leave a partial copy or hurt the source.
TEST_F(FileFaultsTest, ACopyFailingAtAnyStepLeavesNoPartialTarget) {
  WriteLinuxFile(OnC("src.bin"), std::string(200'000, 'x'));
  Faults().ResetCounts();
  ASSERT_TRUE(CopyFile(u"C:\\src.bin", u"C:\\probe.bin", false));
  const int calls = Faults().Count();
  ASSERT_GT(calls, 4);
  for (int nth = 1; nth <= calls; ++nth) {
    // A failed round leaves no dst.bin, so the next attempt starts as the probe did and the count
    // taken from the probe stays valid as the loop's bound.
    Faults().FailNth(nth, ERROR_IO_DEVICE);
    EXPECT_FALSE(CopyFile(u"C:\\src.bin", u"C:\\dst.bin", false)) << nth;
    EXPECT_EQ(GetLastError(), ERROR_IO_DEVICE) << nth;
    EXPECT_FALSE(fs::exists(OnC("dst.bin"))) << nth;
  }
  Faults().Clear();
  EXPECT_EQ(fs::file_size(OnC("src.bin")), 200'000u);
}

TEST_F(FileFaultsTest, RenamesAndDeletesAreGuardedToo) {
  WriteLinuxFile(OnC("f.txt"), "x");
  Faults().FailNth(1, ERROR_ACCESS_DENIED, TFileOperation::foRename);
  EXPECT_FALSE(MoveFile(u"C:\\f.txt", u"C:\\g.txt"));
  Faults().FailNth(1, ERROR_ACCESS_DENIED, TFileOperation::foDelete);
  EXPECT_FALSE(DeleteFile(u"C:\\f.txt"));
  EXPECT_TRUE(fs::exists(OnC("f.txt")));
}

}  // namespace
