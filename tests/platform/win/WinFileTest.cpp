/*
 * Checks that files opened through CreateFile on a Linux file system keep the rules of Windows:
 * creation dispositions, access rights, share modes, deletion on close and last-error codes. Share
 * modes are tried within one process and against child processes made by HoldFile, which keep a
 * file open until ended or killed. Further tests cover what Linux adds, namely symbolic links,
 * pipes, permission bits and owners. An open lasts as long as its TWinFile object, so the point
 * where a pointer is reset or a temporary dies is part of many tests.
 */
#include "platform/win/WinFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <memory>

#include "platform/win/FileOperations.h"
#include "platform/win/WinError.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/OtherUser.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

class WinFileTest : public TPrefixTest {
 protected:
  // The sizes and offsets in the tests below count on these 5 bytes.
  void SetUp() override { WriteLinuxFile(OnC("dir/file.txt"), "hello"); }
};

struct TDispositionCase {
  const char16_t* Name;
  Cardinal Disposition;
  Cardinal Error;      // of a failing open, or the last error after a successful one
  bool Opens;
  Int64 SizeAfter;     // -1 when not checked
};

TEST_F(WinFileTest, DispositionsBehaveAsOnWindows) {
  // The rows share one folder and depend on their order. The file keeps its 5 bytes until
  // TRUNCATE_EXISTING empties it, and new.txt must stay missing until its CREATE_NEW row makes it.
  const TDispositionCase cases[] = {
      {u"C:\\dir\\FILE.TXT", OPEN_EXISTING, ERROR_SUCCESS, true, 5},
      {u"C:\\dir\\file.txt", OPEN_ALWAYS, ERROR_ALREADY_EXISTS, true, 5},
      {u"C:\\dir\\file.txt", CREATE_NEW, ERROR_FILE_EXISTS, false, 5},
      {u"C:\\dir\\file.txt", TRUNCATE_EXISTING, ERROR_SUCCESS, true, 0},
      {u"C:\\dir\\file.txt", CREATE_ALWAYS, ERROR_ALREADY_EXISTS, true, 0},
      {u"C:\\dir\\new.txt", OPEN_EXISTING, ERROR_FILE_NOT_FOUND, false, -1},
      {u"C:\\dir\\new.txt", TRUNCATE_EXISTING, ERROR_FILE_NOT_FOUND, false, -1},
      {u"C:\\dir\\new.txt", CREATE_NEW, ERROR_SUCCESS, true, 0},
      {u"C:\\dir\\new2.txt", OPEN_ALWAYS, ERROR_SUCCESS, true, 0},
      {u"C:\\nodir\\new.txt", CREATE_ALWAYS, ERROR_PATH_NOT_FOUND, false, -1},
      {u"C:\\dir", OPEN_EXISTING, ERROR_ACCESS_DENIED, false, -1},
  };
  for (const TDispositionCase& c : cases) {
    // The file is closed at the end of each pass. With share mode 0 it would otherwise make the
    // next open of the same name fail.
    std::unique_ptr<TWinFile> file = CreateFile(c.Name, GENERIC_READ | GENERIC_WRITE, 0, c.Disposition);
    EXPECT_EQ(file != nullptr, c.Opens) << StringToUtf8(c.Name) << " " << c.Disposition;
    // The code matters after a success too: OPEN_ALWAYS and CREATE_ALWAYS open an existing file
    // and still report ERROR_ALREADY_EXISTS.
    EXPECT_EQ(GetLastError(), c.Error) << StringToUtf8(c.Name) << " " << c.Disposition;
    if (file && c.SizeAfter >= 0) {
      EXPECT_EQ(file->Size(), c.SizeAfter);
    }
  }
  EXPECT_TRUE(fs::exists(OnC("dir/new.txt")));
  // Folders need the backup flag; the last row of the table is refused without it.
  EXPECT_NE(CreateFile(u"C:\\dir", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS), nullptr);
}

TEST_F(WinFileTest, ReadsWritesSeeksAndCutsTheFile) {
  std::unique_ptr<TWinFile> file = CreateFile(u"C:\\dir\\file.txt", GENERIC_READ | GENERIC_WRITE, 0, OPEN_EXISTING);
  ASSERT_NE(file, nullptr);
  // Seek returns the new position. From 5, writing 6 bytes makes the file 11 long, and 5 back from
  // that end is 6, where "world" starts.
  EXPECT_EQ(file->Seek(0, FILE_END), 5);
  EXPECT_EQ(file->Write(" world", 6), 6);
  EXPECT_EQ(file->Seek(-5, FILE_END), 6);
  // The zeroed rest of the buffer ends the string after the 5 bytes read.
  char buffer[16] = {};
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, "world");
  // A seek before the start reports -1 and its own error code.
  EXPECT_EQ(file->Seek(-1, FILE_BEGIN), -1);
  EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);
  EXPECT_EQ(file->Seek(5, FILE_BEGIN), 5);
  // The file is cut at the current position, so the seek to 5 must come first; it leaves "hello".
  EXPECT_TRUE(file->SetEndOfFile());
  EXPECT_TRUE(file->FlushFileBuffers());
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(ReadLinuxFile(OnC("dir/file.txt")), "hello");
}

TEST_F(WinFileTest, AccessMustBeAskedFor) {
  std::unique_ptr<TWinFile> reader = CreateFile(u"C:\\dir\\file.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(reader, nullptr);
  // A refused write returns -1, which keeps it apart from a write of 0 bytes.
  EXPECT_EQ(reader->Write("x", 1), -1);
  EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// Two opens of one file, in this order; Conflicts tells whether the second must be refused.
struct TShareCase {
  Cardinal FirstAccess;
  Cardinal FirstShare;
  Cardinal SecondAccess;
  Cardinal SecondShare;
  bool Conflicts;
};

constexpr Cardinal R = GENERIC_READ;
constexpr Cardinal W = GENERIC_WRITE;
constexpr Cardinal SR = FILE_SHARE_READ;
constexpr Cardinal SW = FILE_SHARE_WRITE;
constexpr Cardinal SD = FILE_SHARE_DELETE;

TEST_F(WinFileTest, ShareModesDecideWhichOpensMayMeet) {
  // Two opens may meet only if each one's share mode permits the other's access, so the check runs
  // both ways. Reading with SR refuses a later writer, and a writer already there refuses a reader
  // that shares only SR. An open for DELETE needs SD from the other side. Reading attributes is
  // not read, write or delete access, so even share mode 0 on both sides does not conflict.
  const TShareCase cases[] = {
      {R, SR, R, SR, false},          {R, SR, W, SR | SW, true},       {W, SR | SW, R, SR, true},
      {W, SR | SW, W, SR | SW, false}, {R, 0, R, SR | SW, true},        {R | W, SR, W, SR | SW, true},
      {R | W, SR | SW, R, SR | SW, false}, {DELETE, SR | SW | SD, R, SR | SW, true},
      {FILE_READ_ATTRIBUTES, 0, R | W, 0, false},
  };
  for (const TShareCase& c : cases) {
    // Both files are closed at the end of the pass, so no case meets the opens of an earlier one.
    std::unique_ptr<TWinFile> first = CreateFile(u"C:\\dir\\file.txt", c.FirstAccess, c.FirstShare, OPEN_EXISTING);
    ASSERT_NE(first, nullptr);
    std::unique_ptr<TWinFile> second = CreateFile(u"C:\\dir\\file.txt", c.SecondAccess, c.SecondShare, OPEN_EXISTING);
    EXPECT_EQ(second == nullptr, c.Conflicts) << std::hex << c.FirstAccess << "/" << c.FirstShare << " then "
                                             << c.SecondAccess << "/" << c.SecondShare;
    if (!second) {
      EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
  }
}

TEST_F(WinFileTest, AConflictingCreateLeavesTheContentsAlone) {
  std::unique_ptr<TWinFile> holder = CreateFile(u"C:\\dir\\file.txt", GENERIC_WRITE, 0, CREATE_ALWAYS);
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->Write("kept", 4), 4);
  // CREATE_ALWAYS empties a file, so the share check has to come before the truncation; otherwise
  // "kept" would be lost although the open fails.
  EXPECT_EQ(CreateFile(u"C:\\dir\\file.txt", GENERIC_WRITE, 0, CREATE_ALWAYS), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(ReadLinuxFile(OnC("dir/file.txt")), "kept");
  // Deletion is refused too while the holder does not share it, and works once the holder is gone.
  EXPECT_FALSE(DeleteFile(u"C:\\dir\\file.txt"));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  holder.reset();
  EXPECT_TRUE(DeleteFile(u"C:\\dir\\file.txt"));
}

TEST_F(WinFileTest, DeleteOnCloseRemovesTheFile) {
  std::unique_ptr<TWinFile> file =
      CreateFile(u"C:\\dir\\temp.tmp", GENERIC_WRITE | DELETE, 0, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE);
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(fs::exists(OnC("dir/temp.tmp")));
  // Destroying the object closes the file, and that close removes it.
  file.reset();
  EXPECT_FALSE(fs::exists(OnC("dir/temp.tmp")));
}

// A child process that opens a file and holds it until told to end (or killed); Ready when the
// open succeeded.
fixtures::TChildProcess HoldFile(const String& name, Cardinal access, Cardinal share) {
  // The name, access and share mode are captured by value, since the function runs in the child
  // after HoldFile's arguments may be gone. The returned pointer keeps the file open there; a
  // failed open gives a null one.
  return fixtures::TChildProcess([=]() -> std::shared_ptr<void> {
    return CreateFile(name, access, share, OPEN_EXISTING);
  });
}

TEST_F(WinFileTest, ShareModesHoldAcrossProcesses) {
  // The spelling differs from the opens below, as the share modes must belong to the file and not
  // to the text of its name.
  fixtures::TChildProcess writer = HoldFile(u"C:\\DIR\\FILE.TXT", GENERIC_WRITE, FILE_SHARE_READ);
  ASSERT_TRUE(writer.Ready());
  // The occupancy test of the ini engine: reading while denying writers.
  EXPECT_EQ(CreateFile(u"C:\\dir\\file.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  // This reader also shares writing, so it can live beside the writer, which itself shares
  // reading.
  EXPECT_NE(CreateFile(u"C:\\dir\\file.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING), nullptr);
  writer.End();
  EXPECT_NE(CreateFile(u"C:\\dir\\file.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), nullptr);
}

TEST_F(WinFileTest, ADeadProcessHoldsNothing) {
  std::unique_ptr<TWinFile> mine = CreateFile(u"C:\\dir\\file.txt", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(mine, nullptr);
  fixtures::TChildProcess refused = HoldFile(u"C:\\dir\\file.txt", GENERIC_WRITE, FILE_SHARE_READ);
  EXPECT_FALSE(refused.Ready());
  // A forked child shares the descriptions it inherited, as an inherited handle does.
  refused.End();
  // The child had to end first: it was started while this file was open and shared that open. Only
  // when both are gone can the next child open the file with share mode 0.
  mine.reset();
  fixtures::TChildProcess holder = HoldFile(u"C:\\dir\\file.txt", GENERIC_READ | GENERIC_WRITE, 0);
  ASSERT_TRUE(holder.Ready());
  EXPECT_EQ(CreateFile(u"C:\\dir\\file.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING), nullptr);
  // A killed process gets no chance to tidy up. The exclusive open that follows shows that no
  // trace of its hold is left.
  holder.Kill();
  EXPECT_NE(CreateFile(u"C:\\dir\\file.txt", GENERIC_READ, 0, OPEN_EXISTING), nullptr);
}

mode_t ModeOf(const fs::path& path) {
  struct stat status{};
  // lstat looks at a link itself and not at its target. The mask keeps the setuid, setgid and
  // sticky bits along with the permissions. A missing path gives 0, which none of the expected
  // modes equals.
  return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Someone who can write the folder may have put a link or a pipe at the name: a write goes to
// neither, and no open waits for a pipe's other end.
TEST_F(WinFileTest, AWriteNeverGoesThroughALinkAndNoOpenWaitsOnAPipe) {
  const fs::path outside = FPrefix.MakeFolder("outside");
  WriteLinuxFile(outside / "kept", "victim's");
  struct TCase {
    const char* Planted;
    Cardinal Access;
    Cardinal Disposition;
  };
  // Most rows ask for writing. The dangling link is also refused for reading, since OPEN_ALWAYS
  // could create the file it points to.
  const TCase cases[] = {
      {"link", GENERIC_WRITE, CREATE_ALWAYS},     {"link", GENERIC_WRITE, OPEN_ALWAYS},
      {"link", GENERIC_WRITE, TRUNCATE_EXISTING}, {"dangling", GENERIC_WRITE, CREATE_ALWAYS},
      {"dangling", GENERIC_READ, OPEN_ALWAYS},    {"pipe", GENERIC_WRITE, CREATE_ALWAYS},
      {"pipe", GENERIC_READ, OPEN_EXISTING},      {"pipe", GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS},
  };
  const fs::path name = OnC("dir/lock._@#");
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Planted) + " " + std::to_string(c.Disposition));
    // Removing a link takes away the link only, so the target stays for the next pass.
    fs::remove(name);
    if (std::string(c.Planted) == "link") fs::create_symlink(outside / "kept", name);
    if (std::string(c.Planted) == "dangling") fs::create_symlink(outside / "made", name);
    if (std::string(c.Planted) == "pipe") ::mkfifo(name.c_str(), 0666);
    // Opening a pipe can block until its other end is opened. The time limit turns such a wait
    // into a failed check instead of a test run that hangs. The answer 0 means refused with
    // ERROR_ACCESS_DENIED, and 1 covers the other outcomes.
    const std::optional<int> answer = fixtures::RunBounded(std::chrono::seconds(5), [&] {
      const bool opened = CreateFile(u"C:\\dir\\lock._@#", c.Access, 0, c.Disposition) != nullptr;
      return !opened && GetLastError() == ERROR_ACCESS_DENIED ? 0 : 1;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(ReadLinuxFile(outside / "kept"), "victim's");
    // Creating through the dangling link would have made this file.
    EXPECT_FALSE(fs::exists(outside / "made"));
  }
  // Reading through a link is as before.
  fs::remove(name);
  fs::create_symlink(outside / "kept", name);
  EXPECT_NE(CreateFile(u"C:\\dir\\lock._@#", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), nullptr);
}

// As a profile on Windows keeps other users out, whatever the umask; a group's folder lets
// its group read.
TEST_F(WinFileTest, NewFilesAndFoldersAreTheUsersAlone) {
  // With no umask, the restricted modes checked below can only come from the code under test.
  const mode_t umask = ::umask(0);
  ASSERT_NE(CreateFile(u"C:\\dir\\new.txt", GENERIC_WRITE, 0, CREATE_NEW), nullptr);
  ASSERT_TRUE(CreateDirectory(u"C:\\dir\\sub"));
  ASSERT_EQ(ReplaceFileContents(u"C:\\dir\\replaced.txt", "text"), ERROR_SUCCESS);
  // 0644 differs from the 0600 of a new file, so the check can tell a kept mode from a fresh one.
  fs::permissions(OnC("dir/file.txt"), fs::perms(0644));
  ASSERT_EQ(ReplaceFileContents(u"C:\\dir\\file.txt", "text"), ERROR_SUCCESS);
  ::chmod(OnC("dir").c_str(), 02770);
  // The folder now has the setgid bit and group rights, so a new file gets 0640 instead of 0600,
  // and a new folder 02750 instead of 0700.
  ASSERT_NE(CreateFile(u"C:\\dir\\shared.txt", GENERIC_WRITE, 0, CREATE_NEW), nullptr);
  ASSERT_TRUE(CreateDirectory(u"C:\\dir\\group"));
  ::umask(umask);
  EXPECT_EQ(ModeOf(OnC("dir/new.txt")), 0600u);
  EXPECT_EQ(ModeOf(OnC("dir/sub")), 0700u);
  EXPECT_EQ(ModeOf(OnC("dir/replaced.txt")), 0600u);
  EXPECT_EQ(ModeOf(OnC("dir/file.txt")), 0644u);  // a replace keeps the file's own
  EXPECT_EQ(ModeOf(OnC("dir/shared.txt")), 0640u);
  EXPECT_EQ(ModeOf(OnC("dir/group")), 02750u);
}

// A lock file that someone else could have lent (another user's, a second name of a file) is
// not taken; a new one is the user's alone.
TEST_F(WinFileTest, ALockFileIsTakenOnlyWhenItIsTheUsersOwn) {
  ASSERT_NE(CreateLockFile(u"C:\\dir\\new.lck", GENERIC_WRITE, 0), nullptr);
  EXPECT_EQ(ModeOf(OnC("dir/new.lck")), 0600u);
  // The temporary above has already released the lock, so this shows that the user's own existing
  // file is taken again.
  EXPECT_NE(CreateLockFile(u"C:\\dir\\new.lck", GENERIC_WRITE, 0), nullptr);
  WriteLinuxFile(OnC("dir/others.lck"), "");
  // Giving a file to another user needs the right to do so, normally that of root.
  ASSERT_EQ(::chown(OnC("dir/others.lck").c_str(), fixtures::kOtherUid, fixtures::kOtherGid), 0);
  // The second name raises the link count of file.txt to 2, which is what disqualifies twin.lck.
  fs::create_hard_link(OnC("dir/file.txt"), OnC("dir/twin.lck"));
  for (const char16_t* name : {u"C:\\dir\\others.lck", u"C:\\dir\\twin.lck"}) {
    EXPECT_EQ(CreateLockFile(name, GENERIC_WRITE, 0), nullptr) << StringToUtf8(name);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED) << StringToUtf8(name);
  }
  EXPECT_EQ(ReadLinuxFile(OnC("dir/file.txt")), "hello");
}

}  // namespace
