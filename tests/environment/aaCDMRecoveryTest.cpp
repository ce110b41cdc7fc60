// The client data manager against interruptions: a session killed during its work, two users
// on one client, a check-in killed or failing at its file operations, names that an archive
// cannot carry or the Windows layer cannot show, members that cannot be written, an archiver
// that runs out of memory, and the folders that interrupted runs leave in CDMTemp and beside
// Trn and Org. After each, the next check-out must give the working data or the stored data
// whole, never a mix, and never report a failure as success.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "environment/aaCDM.h"
#include "environment/aaCDMFolder.h"
#include "environment/aaCDMScan.h"
#include "foundation/ssIniFil.h"
#include "platform/libs/LhaArchive.h"
#include "platform/libs/LhaCommand.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/FileFaults.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/Volume.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "tests/environment/CDMClient.h"
#include "tests/environment/CDMContents.h"
#include "tests/environment/EnvironmentTest.h"
#include "tests/fixtures/FailingAllocation.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

// While not 0, every allocation of at least this many bytes fails (set in child processes only).
std::atomic<std::size_t> FailAllocationsFrom{0};

}  // namespace

// The program's allocations fail as FailAllocationsFrom arms them.
bool AllocationFails(std::size_t size) {
  const std::size_t from = FailAllocationsFrom.load(std::memory_order_relaxed);
  return from != 0 && size >= from;
}

namespace {

namespace fs = std::filesystem;
using environment_test::Contents;
using environment_test::CopyTree;
using environment_test::EnvironmentTest;
using environment_test::FilesBelow;
using environment_test::LinuxBytes;
using environment_test::LinuxOf;
using environment_test::NewClient;
using environment_test::ReadText;
using environment_test::TContents;
using environment_test::TextMember;
using environment_test::TModalAnswers;
using environment_test::Utf8;

// Every entry below a folder (links not followed), in path order.
std::set<fs::path> LinuxEntries(const fs::path& root) {
  std::set<fs::path> entries;
  for (const auto& entry : fs::recursive_directory_iterator(root)) entries.insert(entry.path());
  return entries;
}

// In a forked child: the process stops (SIGSTOP) at its first file operation of that kind, so
// that the parent acts in the middle of the child's work.
void StopAtTheFirst(TFileOperation operation) {
  FileSystemFaults::Instance().InterruptNth(1, [] { ::raise(SIGSTOP); }, operation);
}

// The names of contents, for messages.
std::string Names(const TContents& contents) {
  std::string names;
  for (const auto& [name, bytes] : contents) names += name + "(" + std::to_string(bytes.size()) + ") ";
  return names;
}

// The entries of CDMTemp that belong to work folders (the folders, their guards and folders
// renamed aside for removal).
std::vector<std::string> WorkEntries(const String& base) {
  std::vector<std::string> entries;
  const fs::path root = LinuxOf(base);
  if (!fs::exists(root)) return entries;
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.starts_with("wki") || lower.starts_with("wko")) entries.push_back(name);
  }
  return entries;
}

// The folders of a storage folder that removals renamed aside ("Trn.000", "Org.001" ...).
std::vector<std::string> AsideFolders(const String& folder) {
  std::vector<std::string> asides;
  const fs::path root = LinuxOf(folder);
  if (!fs::exists(root)) return asides;
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && name.size() > 4 && name[name.size() - 4] == '.') asides.push_back(name);
  }
  return asides;
}

// Runs work in a child process that kills itself (SIGKILL) at the count-th file operation it
// announces (of one kind, or of any kind), before that operation; the count starts when setUp
// is done. Whether the kill came before work ended. The child exits with 0 when work ended, 1
// when it raised.
bool KilledAt(const std::function<void()>& setUp, const std::function<void()>& work, std::optional<TFileOperation> kind,
              int count) {
  const pid_t child = ::fork();
  if (child == 0) {
    FileSystemFaults& faults = FileSystemFaults::Instance();
    faults.Clear();
    setUp();
    faults.InterruptNth(count, [] { ::raise(SIGKILL); }, kind);
    try {
      work();
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

const char* KindName(TFileOperation kind) {
  static const char* const names[] = {"create", "open",   "read",   "write",      "flush", "truncate",
                                      "rename", "delete", "mkdir",  "rmdir",      "attributes", "copy"};
  return names[static_cast<int>(kind)];
}
constexpr int kKinds = static_cast<int>(TFileOperation::foCopy) + 1;

// The session of a child process that checks in.
TaaCDMData* Session = nullptr;

class aaCDMRecoveryTest : public EnvironmentTest {
 protected:
  void SetUp() override {
    EnvironmentTest::SetUp();
    Snapshots = Suite.Prefix().MakeFolder("snapshots");
  }

  // The storage folder and CDMTemp of drive D:, saved and put back under a name.
  void Save(const std::string& name) {
    CopyTree(LinuxOf(Folder), Snapshots / name / "storage");
    CopyTree(LinuxOf(WorkBase()), Snapshots / name / "temp");
  }
  void Restore(const std::string& name) {
    CopyTree(Snapshots / name / "storage", LinuxOf(Folder));
    CopyTree(Snapshots / name / "temp", LinuxOf(WorkBase()));
  }
  static String WorkBase() { return u"D:\\ZEL\\CDMTemp"; }

  // A client of drive D: in Folder whose stored data are these files, checked in; a rename's
  // copy of it under the client code 680 lies at the folder answered.
  String StoreRenamedClient(const std::vector<std::pair<String, std::string>>& files) {
    auto data = NewClient(u"D:");
    Folder = data->KakunouDir();
    EXPECT_EQ(data->CheckOut(), 0);
    for (const auto& [name, text] : files) Put(data->DataDir() + name, text);
    EXPECT_EQ(data->CheckIn(), 0);
    return TaaCDMData(u"D:", u"12345", u"680", u"00", u"MDR4000W", u"0001").KakunouDir();
  }

  // A check-out after an interruption, with each answer to the recovery question (the same
  // state before each): with はい the working data, with いいえ the stored data or, when the
  // check-in had stored them, the working data; never anything else, and no work folder of
  // an interrupted run stays in CDMTemp.
  void ExpectRecoveredWhole(const TContents& stored, const TContents& work, bool storedTheWork) {
    Save("interrupted");
    for (const TssMDialogBtnKind answer : {dbkYes, dbkNo}) {
      SCOPED_TRACE(answer == dbkYes ? "answer はい" : "answer いいえ");
      Restore("interrupted");
      TModalAnswers answers({TModalAnswers::Press(answer)});
      TaaCDMData next(Folder);
      next.SetRetryCount(3);
      next.SetWaitingTime(10);
      try {
        next.CheckOut();
      } catch (const ECDMError& e) {
        ADD_FAILURE() << "the recovery failed: " << Utf8(e.Message());
        continue;
      }
      const TContents got = Contents(next.DataDir());
      if (answer == dbkYes || storedTheWork) {
        EXPECT_TRUE(got == work) << "got " << Names(got);
      } else {
        EXPECT_TRUE(got == work || got == stored) << "a mix: " << Names(got);
      }
      if (storedTheWork) {
        EXPECT_TRUE(answers.Shown.empty()) << "a check-in that succeeded left a question";
      }
      ExpectSoundDatabases(next.DataDir());
      EXPECT_TRUE(WorkEntries(WorkBase()).empty()) << WorkEntries(WorkBase()).front();
      EXPECT_TRUE(AsideFolders(Folder).empty()) << AsideFolders(Folder).front();
    }
  }

  // gfix -v -full on the databases of the working data; contents already found sound are not
  // checked again (the same bytes give the same answer).
  void ExpectSoundDatabases(const String& trn) {
    for (const String& database : {trn + u"\\Y40DATA.KFB", trn + u"\\Rireki\\RIREKI.KFB"}) ExpectSoundDatabase(database);
  }
  // The engine's check writes to the file it checks (its header): the bytes are taken before.
  void ExpectSoundDatabase(const String& database) {
    const std::optional<fs::path> file = ExistingLinuxPath(database);
    if (!file) return;
    const std::string bytes = LinuxBytes(*file);
    if (SoundDatabases.contains(bytes)) return;
    const auto [exitCode, output] = fixtures::ValidateDatabaseFile(database);
    EXPECT_EQ(exitCode, 0) << Utf8(database) << ": " << output;
    EXPECT_EQ(output.find("rror"), std::string::npos) << Utf8(database) << ": " << output;
    if (exitCode == 0) SoundDatabases.insert(bytes);
  }

  // A client whose stored data a session checked out (answered 0) and changed: the stored
  // data are given, the object holds the lock, and Work() gives what its Trn holds.
  std::unique_ptr<TaaCDMData> WorkingSession(TContents& stored) {
    auto data = NewClient(u"D:");
    Folder = data->KakunouDir();
    EXPECT_EQ(data->CheckOut(), 0);
    Put(data->DataDir() + u"\\Y40DATA.KFB", "stored");
    Put(data->DataDir() + u"\\Sub\\a.txt", "a");
    stored = Contents(data->DataDir());
    EXPECT_EQ(data->CheckIn(), 0);
    EXPECT_EQ(data->CheckOut(), 0);
    Put(data->DataDir() + u"\\Y40DATA.KFB", "work");
    Put(data->DataDir() + u"\\b.txt", "b");
    return data;
  }

  // The next check-out asks about the work left in Trn, and はい gives it.
  void ExpectTheWorkAskedFor(const TContents& work) {
    EXPECT_TRUE(FileExists(Folder + u"\\Trn\\ssAbort.ini")) << "the work lost its marker";
    TModalAnswers answers({TModalAnswers::Press(dbkYes)});
    TaaCDMData next(Folder);
    next.SetRetryCount(3);
    next.SetWaitingTime(10);
    EXPECT_EQ(next.CheckOut(), 1);
    EXPECT_EQ(answers.Shown.size(), 1u) << "the next check-out did not ask";
    EXPECT_EQ(Contents(next.DataDir()), work) << Names(Contents(next.DataDir()));
  }

  fs::path Snapshots;
  String Folder;
  std::set<std::string> SoundDatabases;
};

// --- a session killed during its work ----------------------------------------------------

// One killed session per row, each answer: はい gives exactly the data at the break, いいえ
// exactly the stored data, and the data chosen are what the next check-in stores.
TEST_F(aaCDMRecoveryTest, AKilledSessionIsRecoveredWithEitherAnswer) {
  struct Row {
    const char* Name;
    std::function<void(const String& trn)> Change;
  };
  const Row rows[] = {
      {"the database changed", [](const String& trn) { Put(trn + u"\\Y40DATA.KFB", "database at the break"); }},
      {"a file added", [](const String& trn) { Put(trn + u"\\A\\B\\added.txt", "added"); }},
      {"the only file of an archived folder deleted", [](const String& trn) { DeleteFile(trn + u"\\Rireki\\hist.bin"); }},
      {"a whole folder emptied",
       [](const String& trn) {
         DeleteFile(trn + u"\\A\\B\\deep.txt");
         DeleteFile(trn + u"\\A\\B\\deeper.txt");
       }},
  };
  for (const Row& row : rows) {
    for (const TssMDialogBtnKind answer : {dbkYes, dbkNo}) {
      SCOPED_TRACE(std::string(row.Name) + (answer == dbkYes ? ", はい" : ", いいえ"));
      auto data = NewClient(u"D:");
      Folder = data->KakunouDir();
      ASSERT_EQ(data->CheckOut(), 0);
      Put(data->DataDir() + u"\\Y40DATA.KFB", "database stored");
      Put(data->DataDir() + u"\\A\\B\\deep.txt", "deep");
      Put(data->DataDir() + u"\\A\\B\\deeper.txt", "deeper");
      Put(data->DataDir() + u"\\Rireki\\hist.bin", "history");
      Put(data->DataDir() + u"\\_Normal\\plain.dat", "plain");
      const TContents stored = Contents(data->DataDir());
      ASSERT_EQ(data->CheckIn(), 0);
      data.reset();
      const bool killed = KilledAt(
          [] {},
          [&] {
            TaaCDMData session(Folder);
            if (session.CheckOut() != 0) ::_exit(2);
            row.Change(session.DataDir());
            ::kill(::getpid(), SIGKILL);
          },
          std::nullopt, 1 << 30);
      ASSERT_TRUE(killed);
      const TContents work = Contents(Folder + u"\\Trn");
      ASSERT_NE(work, stored);
      TModalAnswers answers({TModalAnswers::Press(answer)});
      TaaCDMData next(Folder);
      next.SetRetryCount(3);
      next.SetWaitingTime(10);
      Integer result = -1;
      try {
        result = next.CheckOut();
      } catch (const ECDMError& e) {
        ADD_FAILURE() << Utf8(e.Message());
        EXPECT_TRUE(FileExists(next.DataDir() + u"\\ssAbort.ini")) << "a failed recovery keeps the marker";
        continue;
      }
      EXPECT_EQ(answers.Shown.size(), 1u);
      EXPECT_EQ(result, answer == dbkYes ? 1 : 0);
      const TContents expected = answer == dbkYes ? work : stored;
      EXPECT_EQ(Contents(next.DataDir()), expected) << Names(Contents(next.DataDir()));
      ASSERT_EQ(next.CheckIn(), 0);
      TModalAnswers none({});
      TaaCDMData again(Folder);
      EXPECT_EQ(again.CheckOut(), 0);
      EXPECT_TRUE(none.Shown.empty());
      EXPECT_EQ(Contents(again.DataDir()), expected) << Names(Contents(again.DataDir()));
      again.UnLock();
      ASSERT_TRUE(again.Delete());
    }
  }
}

// --- two users on one client -----------------------------------------------------------

// User P's check-out starts while user H holds the client, and H checks in while P waits (or,
// had P been asked about a break, before P's answer): P never takes H's emptied working folder
// for a break to keep, never asks, and unpacks what H stored; P's check-in stores it again.
// With Trn removed (the default) and with Trn only emptied (as the client information manager
// has it).
TEST_F(aaCDMRecoveryTest, TwoUsersOnOneClientLoseNothing) {
  for (const bool removeTrn : {true, false}) {
    SCOPED_TRACE(removeTrn ? "DoDelDirWhenNT on" : "DoDelDirWhenNT off");
    auto holder = NewClient(u"D:");
    Folder = holder->KakunouDir();
    holder->SetDoDelDirWhenNT(removeTrn);
    ASSERT_EQ(holder->CheckOut(), 0);
    Put(holder->DataDir() + u"\\Y40DATA.KFB", "stored");
    Put(holder->DataDir() + u"\\Sub\\a.txt", "a");
    ASSERT_EQ(holder->CheckIn(), 0);
    ASSERT_EQ(holder->CheckOut(), 0);
    Put(holder->DataDir() + u"\\Y40DATA.KFB", "the holder's work");
    const TContents work = Contents(holder->DataDir());
    bool checkedIn = false;
    const auto holderChecksIn = [&] {
      if (std::exchange(checkedIn, true)) return;
      EXPECT_EQ(holder->CheckIn(), 0);
    };
    TModalAnswers answers({TModalAnswers::After(holderChecksIn, dbkYes)});
    std::uintptr_t timer = 0;
    timer = SetTimerProc(30, [&] {
      KillTimerProc(timer);
      holderChecksIn();
    });
    TaaCDMData other(Folder);
    other.SetDoDelDirWhenNT(removeTrn);
    other.SetRetryCount(100);
    other.SetWaitingTime(10);
    Integer result = -1;
    try {
      result = other.CheckOut();
    } catch (const ECDMError& e) {
      ADD_FAILURE() << Utf8(e.Message());
    }
    KillTimerProc(timer);
    EXPECT_TRUE(checkedIn);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(answers.Shown.empty()) << "asked about another user's work";
    EXPECT_EQ(Contents(other.DataDir()), work);
    EXPECT_EQ(other.CheckIn(), 0);
    TaaCDMData next(Folder);
    ASSERT_EQ(next.CheckOut(), 0);
    EXPECT_EQ(Contents(next.DataDir()), work);
    next.UnLock();
    holder.reset();
    ASSERT_TRUE(next.Delete());
  }
}

// A check-in whose working folder holds no data file at all (what another user's finished
// check-in leaves, with Trn only emptied) never replaces stored data: it refuses with its code
// and changes nothing. Over an Org without data it goes through, as before.
TEST_F(aaCDMRecoveryTest, AnEmptiedWorkingFolderNeverReplacesStoredData) {
  auto data = NewClient(u"D:");
  Folder = data->KakunouDir();
  data->SetDoDelDirWhenNT(false);
  ASSERT_EQ(data->CheckOut(), 0);
  Put(data->DataDir() + u"\\Sub\\a.txt", "a");
  ASSERT_EQ(data->CheckIn(), 0);
  ASSERT_EQ(data->CheckOut(), 0);
  ASSERT_TRUE(DeleteFile(data->DataDir() + u"\\Sub\\a.txt"));
  const std::string stored = LinuxBytes(LinuxOf(Folder + u"\\Org\\Sub\\ZELDT.lzh"));
  try {
    data->CheckIn();
    FAIL() << "an empty working folder replaced the stored data";
  } catch (const ECDMError& e) {
    EXPECT_EQ(e.ErrorCode, cdmNoDataToStore);
  }
  EXPECT_EQ(LinuxBytes(LinuxOf(Folder + u"\\Org\\Sub\\ZELDT.lzh")), stored);
  EXPECT_FALSE(FileExists(Folder + u"\\Org\\ssAbort.ini"));
  EXPECT_TRUE(FileExists(data->DataDir() + u"\\ssAbort.ini"));
  EXPECT_TRUE(data->IsLocked());
}

// A database of the working data that a power cut left so that no engine opens it (nothing of
// it on the disk, zeros where its head was, the engine's header over a file cut short of its
// pages) never replaces the stored data: the check-in refuses naming it and changes nothing.
TEST_F(aaCDMRecoveryTest, ADatabaseThatACutLeftUnreadableNeverReplacesStoredData) {
  std::string header(8192, '\0');
  header[0] = 1;
  header[17] = 0x20;
  header[18] = 0x0C;
  header[19] = static_cast<char>(0x80);
  const struct {
    const char* Name;
    std::string Bytes;
  } cases[] = {
      {"empty", ""},
      {"zeros at its head", std::string(4096, '\0') + "pages"},
      {"cut short of its pages", header + "half a page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto data = NewClient(u"D:");
    Folder = data->KakunouDir();
    ASSERT_EQ(data->CheckOut(), 0);
    Put(data->DataDir() + u"\\Y40DATA.KFB", header);
    ASSERT_EQ(data->CheckIn(), 0);
    ASSERT_EQ(data->CheckOut(), 0);
    Put(data->DataDir() + u"\\Y40DATA.KFB", c.Bytes);
    const std::string stored = LinuxBytes(LinuxOf(Folder + u"\\Org\\ZELDT.lzh"));
    try {
      data->CheckIn();
      ADD_FAILURE() << "a broken database replaced the stored one";
    } catch (const ECDMError& e) {
      EXPECT_EQ(e.ErrorCode, cdmBrokenDatabase);
      EXPECT_NE(e.Message().find(u"Y40DATA.KFB"), String::npos);
    }
    EXPECT_EQ(LinuxBytes(LinuxOf(Folder + u"\\Org\\ZELDT.lzh")), stored);
    EXPECT_FALSE(FileExists(Folder + u"\\Org\\ssAbort.ini"));
    EXPECT_TRUE(FileExists(data->DataDir() + u"\\ssAbort.ini"));
    EXPECT_TRUE(data->IsLocked());
    data->UnLock();
    data.reset();
    TaaCDMData remover(Folder);
    ASSERT_TRUE(remover.Delete());
  }
}

// --- a failed check-in -------------------------------------------------------------------

// A check-in that fails while it replaces Org leaves Org torn under its marker: UnLock then
// keeps the working folder with its marker, and the next check-out keeps it without asking;
// a check-out that finds Org's marker without the working folder's refuses instead of
// unpacking the torn Org.
TEST_F(aaCDMRecoveryTest, AfterACheckInThatFailedInOrgTheWorkIsKept) {
  auto data = NewClient(u"D:");
  Folder = data->KakunouDir();
  ASSERT_EQ(data->CheckOut(), 0);
  Put(data->DataDir() + u"\\Y40DATA.KFB", "stored");
  ASSERT_EQ(data->CheckIn(), 0);
  ASSERT_EQ(data->CheckOut(), 0);
  Put(data->DataDir() + u"\\Y40DATA.KFB", "work");
  Put(data->DataDir() + u"\\Sub\\b.txt", "b");
  const TContents work = Contents(data->DataDir());
  {
    TFaultScope faults;
    FileSystemFaults::Instance().FailNth(1, ERROR_DISK_FULL, TFileOperation::foCopy, true);
    EXPECT_THROW(data->CheckIn(), ECDMError);
  }
  ASSERT_TRUE(FileExists(Folder + u"\\Org\\ssAbort.ini"));
  EXPECT_TRUE(data->UnLock());
  EXPECT_EQ(Contents(Folder + u"\\Trn"), work);
  EXPECT_TRUE(FileExists(Folder + u"\\Trn\\ssAbort.ini"));
  Save("torn");

  TModalAnswers none({});
  TaaCDMData next(Folder);
  EXPECT_EQ(next.CheckOut(), 1);
  EXPECT_TRUE(none.Shown.empty());
  EXPECT_EQ(Contents(next.DataDir()), work);
  EXPECT_EQ(next.CheckIn(), 0);
  TaaCDMData after(Folder);
  EXPECT_EQ(after.CheckOut(), 0);
  EXPECT_EQ(Contents(after.DataDir()), work);
  after.UnLock();

  Restore("torn");
  ASSERT_TRUE(DeleteFile(Folder + u"\\Trn\\ssAbort.ini"));
  const TContents left = Contents(Folder + u"\\Trn");
  TaaCDMData refused(Folder);
  try {
    refused.CheckOut();
    FAIL() << "unpacked a torn Org";
  } catch (const ECDMError& e) {
    EXPECT_EQ(e.ErrorCode, cdmOrgUnfinished);
  }
  EXPECT_EQ(Contents(Folder + u"\\Trn"), left);
  EXPECT_TRUE(FileExists(Folder + u"\\Org\\ssAbort.ini"));
}

// --- UnLock and the working folder -------------------------------------------------------

// UnLock removes Trn when it holds just what the check-out unpacked; any change since (a file
// changed, added or deleted, a folder made) is work that is stored nowhere: Trn keeps it with
// its marker, and the next check-out asks about it.
TEST_F(aaCDMRecoveryTest, UnLockRemovesTrnOnlyWhenItHoldsNothingThatIsNotStored) {
  struct Row {
    const char* Name;
    std::function<void(const String& trn)> Change;
  };
  const Row rows[] = {
      {"unchanged", nullptr},
      {"a file changed", [](const String& trn) { Put(trn + u"\\Sub\\a.txt", "A"); }},
      {"a file added", [](const String& trn) { Put(trn + u"\\c.txt", "c"); }},
      {"a file deleted", [](const String& trn) { DeleteFile(trn + u"\\Sub\\a.txt"); }},
      {"a folder made", [](const String& trn) { ForceDirectories(trn + u"\\Empty"); }},
      // A change in the same second on a file system of whole seconds, or a copy that keeps times.
      {"a file changed to the same size, its time put back",
       [](const String& trn) {
         const fs::path file = LinuxOf(trn + u"\\Sub\\a.txt");
         const auto time = fs::last_write_time(file);
         std::ofstream(file, std::ios::binary | std::ios::trunc) << "A";
         fs::last_write_time(file, time);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TContents stored;
    auto data = WorkingSession(stored);
    ASSERT_EQ(data->CheckIn(), 0);
    ASSERT_EQ(data->CheckOut(), 0);
    if (row.Change) row.Change(data->DataDir());
    const TContents work = Contents(data->DataDir());
    EXPECT_TRUE(data->UnLock());
    if (row.Change) {
      ExpectTheWorkAskedFor(work);
    } else {
      EXPECT_FALSE(DirectoryExists(Folder + u"\\Trn"));
    }
    data.reset();
    TaaCDMData cleanup(Folder);
    ASSERT_TRUE(cleanup.Delete());
  }
}

// A check-out that failed after keeping the work (or before it could judge it: a full disk
// refuses the lock) leaves Trn with its marker to the UnLock that follows, which keeps it: the
// next check-out asks again, and はい gives the work.
TEST_F(aaCDMRecoveryTest, AFailedRecoveryCheckOutLeavesTheWorkToTheNextOne) {
  struct Row {
    const char* Name;
    std::function<void()> Fail;
    std::function<void()> Mend;
  };
  const String start = u"C:\\ZEL\\Data\\CDMStart.ini";
  const Row rows[] = {
      {"a full disk", [] { FileSystemFaults::Instance().FailNth(1, ERROR_DISK_FULL, TFileOperation::foWrite, true); },
       [] { FileSystemFaults::Instance().Clear(); }},
      {"CDMStart.ini read-only after the choice", [&] { SetFileAttributes(start, FILE_ATTRIBUTE_READONLY); },
       [&] { SetFileAttributes(start, FILE_ATTRIBUTE_NORMAL); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TContents stored;
    auto session = WorkingSession(stored);
    const TContents work = Contents(session->DataDir());
    session.reset();
    TaaCDMData data(Folder);
    data.SetRetryCount(3);
    data.SetWaitingTime(10);
    {
      TFaultScope faults;
      TModalAnswers answers({TModalAnswers::Press(dbkYes)});
      row.Fail();
      EXPECT_THROW(data.CheckOut(), ECDMError);
      row.Mend();
    }
    EXPECT_TRUE(data.UnLock());
    EXPECT_EQ(Contents(Folder + u"\\Trn"), work);
    ExpectTheWorkAskedFor(work);
    ASSERT_TRUE(TaaCDMData(Folder).Delete());
  }
}

// A check-in refused before Org changed (a name that cannot be stored, a Trn without a data
// file over stored data, a failing write while packing) leaves the work to the UnLock that
// follows, which keeps it with its marker for the next check-out.
TEST_F(aaCDMRecoveryTest, UnLockAfterARefusedCheckInKeepsTheWork) {
  struct Row {
    const char* Name;
    std::function<void(const String& trn)> Change;
    bool FailingWrite;
  };
  const Row rows[] = {
      {"a name that cannot be stored", [](const String& trn) { Put(trn + u"\\한국.txt", "korean"); }, false},
      {"no data file",
       [](const String& trn) {
         for (const char16_t* name : {u"\\Y40DATA.KFB", u"\\b.txt", u"\\Sub\\a.txt"}) DeleteFile(trn + name);
       },
       false},
      {"a failing write while packing", nullptr, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.Name);
    TContents stored;
    auto data = WorkingSession(stored);
    if (row.Change) row.Change(data->DataDir());
    const TContents work = Contents(data->DataDir());
    {
      TFaultScope faults;
      TModalAnswers dialogs({});
      if (row.FailingWrite) FileSystemFaults::Instance().FailNth(1, ERROR_DISK_FULL, TFileOperation::foWrite);
      EXPECT_THROW(data->CheckIn(), ECDMError);
    }
    EXPECT_FALSE(FileExists(Folder + u"\\Org\\ssAbort.ini"));
    EXPECT_TRUE(data->UnLock());
    EXPECT_EQ(Contents(Folder + u"\\Trn"), work);
    ExpectTheWorkAskedFor(work);
    data.reset();
    ASSERT_TRUE(TaaCDMData(Folder).Delete());
  }
}

// An UnLock of an object without the lock removes nothing, so that it never takes files from
// a check-out that takes the lock meanwhile. The UnLock runs in a child process that stops
// itself (SIGSTOP) once it has deleted a file of a crashed session's Trn (Trn only emptied, as
// the client information manager has it); the test process then checks out, discarding the
// crashed session's work, and writes files of the same names; the child goes on. The holder's
// files stay, and its check-in stores all of them.
TEST_F(aaCDMRecoveryTest, AnUnLockWithoutTheLockNeverTouchesAnotherHoldersTrn) {
  TContents stored;
  auto session = WorkingSession(stored);
  const auto name = [](int i) { return u"\\f" + IntToStr(i) + u".txt"; };
  for (int i = 0; i < 40; ++i) Put(session->DataDir() + name(i), "crashed");
  session.reset();
  const pid_t child = ::fork();
  if (child == 0) {
    TaaCDMData other(Folder);
    other.SetDoDelDirWhenNT(false);
    StopAtTheFirst(TFileOperation::foDelete);
    try {
      other.UnLock();
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, WUNTRACED);
  TaaCDMData holder(Folder);
  holder.SetDoDelDirWhenNT(false);
  {
    TModalAnswers answers({TModalAnswers::Press(dbkNo)});
    holder.CheckOut();
  }
  for (int i = 0; i < 40; ++i) Put(holder.DataDir() + name(i), "the holder's");
  Put(holder.DataDir() + u"\\Y40DATA.KFB", "the holder's database");
  const TContents held = Contents(holder.DataDir());
  if (WIFSTOPPED(status)) {
    ::kill(child, SIGCONT);
    ::waitpid(child, &status, 0);
  }
  EXPECT_EQ(Contents(holder.DataDir()), held) << "another object's UnLock removed the holder's files";
  EXPECT_TRUE(FileExists(holder.DataDir() + u"\\ssAbort.ini"));
  ASSERT_EQ(holder.CheckIn(), 0);
  TaaCDMData next(Folder);
  ASSERT_EQ(next.CheckOut(), 0);
  EXPECT_EQ(Contents(next.DataDir()), held);
}

// A check-in whose working folder cannot be emptied after the data are stored (a file held open
// without delete sharing, Trn only emptied) fails with 2033 and releases the lock: the object no
// longer counts as locked, and a repeated check-in refuses (2000) instead of storing what is
// left of Trn. Org holds the data whole.
TEST_F(aaCDMRecoveryTest, AfterAFailedUnlockTheObjectNoLongerCountsAsLocked) {
  TContents stored;
  auto data = WorkingSession(stored);
  data->SetDoDelDirWhenNT(false);
  const TContents work = Contents(data->DataDir());
  {
    std::unique_ptr<TWinFile> held =
        CreateFile(data->DataDir() + u"\\b.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
    ASSERT_NE(held, nullptr);
    try {
      data->CheckIn();
      FAIL() << "removed a file held open";
    } catch (const ECDMError& e) {
      EXPECT_EQ(e.ErrorCode, cdmUnlockFailed);
    }
    EXPECT_FALSE(TaaCDMData(Folder).IsLocked()) << "the lock was kept";
    try {
      data->CheckIn();
      FAIL() << "checked in without the lock";
    } catch (const ECDMError& e) {
      EXPECT_EQ(e.ErrorCode, cdmNotCheckedOut);
    }
  }
  TModalAnswers none({});
  TaaCDMData next(Folder);
  ASSERT_EQ(next.CheckOut(), 0);
  EXPECT_TRUE(none.Shown.empty());
  EXPECT_EQ(Contents(next.DataDir()), work);
}

// A control file that cannot be written once Org holds the new data leaves both copies whole
// and marked and the object locked: the same check-in again completes the work.
TEST_F(aaCDMRecoveryTest, ACheckInThatFailedAtTheControlFileIsCompletedByARepeat) {
  auto data = NewClient(u"D:");
  Folder = data->KakunouDir();
  ASSERT_EQ(data->CheckOut(), 0);
  Put(data->DataDir() + u"\\Y40DATA.KFB", "work");
  const TContents work = Contents(data->DataDir());
  const String control = Folder + u"\\CLDTCTRL";
  ASSERT_TRUE(SetFileAttributes(control, FILE_ATTRIBUTE_READONLY));
  try {
    data->CheckIn();
    FAIL() << "wrote a read-only control file";
  } catch (const ECDMError& e) {
    EXPECT_EQ(e.ErrorCode, cdmIniError);
  }
  EXPECT_TRUE(FileExists(Folder + u"\\Org\\ssAbort.ini"));
  EXPECT_EQ(Contents(data->DataDir()), work);
  EXPECT_TRUE(data->IsLocked());
  ASSERT_TRUE(SetFileAttributes(control, FILE_ATTRIBUTE_NORMAL));
  ASSERT_EQ(data->CheckIn(), 0);
  TssIniFile ini(control);
  EXPECT_GT(StrToInt64Def(ini.ReadString(u"CONTROL", u"DATASIZE", u""), 0), 0);
  TModalAnswers none({});
  TaaCDMData next(Folder);
  EXPECT_EQ(next.CheckOut(), 0);
  EXPECT_TRUE(none.Shown.empty());
  EXPECT_EQ(Contents(next.DataDir()), work);
}

// Folders that killed removals left renamed aside beside Trn and Org (and beside the members
// kept aside) go with the next check-out, which holds the lock.
TEST_F(aaCDMRecoveryTest, TheNextCheckOutRemovesFoldersThatKilledRemovalsLeft) {
  auto data = NewClient(u"D:");
  Folder = data->KakunouDir();
  for (const char16_t* left : {u"\\Trn.000\\Y40DATA.KFB", u"\\Trn.001\\Sub\\a.txt", u"\\Org.000\\ZELDT.lzh",
                               u"\\Kept.000\\ZELDT.lzh"}) {
    Put(Folder + left, "left by a killed removal");
  }
  ASSERT_EQ(data->CheckOut(), 0);
  EXPECT_TRUE(AsideFolders(Folder).empty()) << AsideFolders(Folder).front();
}

// --- a check-in interrupted at its file operations ---------------------------------------

// The stored data A: the year database, files at the top, in A\B and in _Normal, and the
// filing-history database alone in Rireki. The work B: another database, a changed and an
// added file, Rireki emptied (the folder Org holds an archive of), a changed _Normal file.
class aaCDMInterruptedCheckInTest : public aaCDMRecoveryTest {
 protected:
  void SetUp() override {
    aaCDMRecoveryTest::SetUp();
    fixtures::CreateFixtureDatabase(u"C:\\Fixtures\\YEAR.KFB", "Y40DATA.sql");
    fixtures::CreateFixtureDatabase(u"C:\\Fixtures\\RIREKI.KFB", "RIREKI.sql");
    fixtures::CreateFixtureDatabase(u"C:\\Fixtures\\OTHER.KFB", "GridTable.sql");
    auto data = NewClient(u"D:");
    Folder = data->KakunouDir();
    ASSERT_EQ(data->CheckOut(), 0);
    const String trn = data->DataDir();
    const auto put = [&](const String& relative, const fs::path& from) {
      fs::create_directories(LinuxOf(trn) / fs::path(StringToUtf8(relative)).parent_path());
      fs::copy_file(from, LinuxOf(trn) / StringToUtf8(relative), fs::copy_options::overwrite_existing);
    };
    put(u"Y40DATA.KFB", LinuxOf(u"C:\\Fixtures\\YEAR.KFB"));
    put(u"Rireki/RIREKI.KFB", LinuxOf(u"C:\\Fixtures\\RIREKI.KFB"));
    Put(trn + u"\\QBugLog1", "log A");
    Put(trn + u"\\A\\B\\deep.txt", "deep A");
    Put(trn + u"\\_Normal\\plain.dat", "plain A");
    Stored = Contents(trn);
    ASSERT_EQ(data->CheckIn(), 0);
    ASSERT_EQ(data->CheckOut(), 0);
    ASSERT_EQ(Contents(trn), Stored);
    put(u"Y40DATA.KFB", LinuxOf(u"C:\\Fixtures\\OTHER.KFB"));
    ASSERT_TRUE(DeleteFile(trn + u"\\Rireki\\RIREKI.KFB"));
    Put(trn + u"\\QBugLog1", "log B, longer");
    Put(trn + u"\\A\\B\\added.txt", "added B");
    Put(trn + u"\\_Normal\\plain.dat", "plain B");
    Work = Contents(trn);
    // The session's object ends without a check-in: its lock goes, Trn and its marker stay.
    data.reset();
    for (const char16_t* fixture : {u"C:\\Fixtures\\YEAR.KFB", u"C:\\Fixtures\\RIREKI.KFB", u"C:\\Fixtures\\OTHER.KFB"}) {
      ExpectSoundDatabase(fixture);
    }
    Save("ready");
  }

  // The session that checks in: the same object state as after a check-out.
  void OpenSession(TaaCDMData& session) {
    ASSERT_TRUE(session.Lock());
    session.ReadCtrlFile(Folder);
  }

  // The operations of an uninterrupted check-in, by kind.
  std::array<int, kKinds> CountOperations() {
    Restore("ready");
    std::array<int, kKinds> counts{};
    TaaCDMData session(Folder);
    OpenSession(session);
    TFaultScope faults;
    FileSystemFaults::Instance().ResetCounts();
    EXPECT_EQ(session.CheckIn(), 0);
    for (int k = 0; k < kKinds; ++k) counts[k] = FileSystemFaults::Instance().Count(static_cast<TFileOperation>(k));
    return counts;
  }

  // CDM_FULL_SWEEP=1 interrupts every operation of the check-in in turn (minutes); by default
  // the first, a middle and the last operation of each kind, and for the kills every eighth
  // of the whole run.
  static bool FullSweep() { return std::getenv("CDM_FULL_SWEEP") != nullptr; }

  // The first, a middle and the last operation of each kind.
  static std::vector<std::pair<TFileOperation, int>> Samples(const std::array<int, kKinds>& counts) {
    std::vector<std::pair<TFileOperation, int>> samples;
    for (int k = 0; k < kKinds; ++k) {
      std::set<int> points;
      if (counts[k] == 0) continue;
      for (const int n : {1, (counts[k] + 1) / 2, counts[k]}) points.insert(n);
      for (const int n : points) samples.emplace_back(static_cast<TFileOperation>(k), n);
    }
    return samples;
  }

  TContents Stored;
  TContents Work;
};

TEST_F(aaCDMInterruptedCheckInTest, AKillAtAnyFileOperationLeavesTheOldOrTheNewDataWhole) {
  const std::array<int, kKinds> counts = CountOperations();
  int total = 0;
  for (const int count : counts) total += count;
  ASSERT_GT(total, 20);
  std::vector<std::pair<std::optional<TFileOperation>, int>> points;
  for (const auto& [kind, n] : Samples(counts)) points.emplace_back(kind, n);
  for (int n = 1; n <= total; n += FullSweep() ? 1 : std::max(1, total / 8)) points.emplace_back(std::nullopt, n);
  int kills = 0;
  const auto tally = ScopeExit([&] {
    std::cout << "[ SWEEP    ] " << points.size() << " points of " << total << " operations: killed " << kills
              << ", finished first " << points.size() - kills << std::endl;
  });
  for (const auto& [kind, n] : points) {
    SCOPED_TRACE(std::string("killed at ") + (kind ? KindName(*kind) : "operation") + " " + std::to_string(n));
    Restore("ready");
    const bool killed = KilledAt(
        [&] {
          TaaCDMData* session = new TaaCDMData(Folder);
          if (!session->Lock()) ::_exit(3);
          session->ReadCtrlFile(Folder);
          Session = session;
        },
        [&] { Session->CheckIn(); }, kind, n);
    kills += killed ? 1 : 0;
    ExpectRecoveredWhole(Stored, Work, !killed);
    if (HasFatalFailure()) return;
  }
}

// A check-out killed at its file operations leaves the stored data as they were and no work
// folder for good: the next check-out gives them whole with either answer.
TEST_F(aaCDMInterruptedCheckInTest, AKilledCheckOutLeavesTheStoredDataAndNoWorkFolder) {
  Restore("ready");
  {
    TaaCDMData session(Folder);
    OpenSession(session);
    ASSERT_EQ(session.CheckIn(), 0);
  }
  Save("stored");
  std::array<int, kKinds> counts{};
  {
    TaaCDMData session(Folder);
    TFaultScope faults;
    FileSystemFaults::Instance().ResetCounts();
    ASSERT_EQ(session.CheckOut(), 0);
    for (int k = 0; k < kKinds; ++k) counts[k] = FileSystemFaults::Instance().Count(static_cast<TFileOperation>(k));
  }
  // The middle operation of each kind: check-outs never touch Org, and were found sound; what
  // is checked here is mainly the work folder.
  for (int k = 0; k < kKinds; ++k) {
    if (counts[k] == 0) continue;
    const TFileOperation kind = static_cast<TFileOperation>(k);
    const int n = (counts[k] + 1) / 2;
    SCOPED_TRACE(std::string("check-out killed at ") + KindName(kind) + " " + std::to_string(n));
    Restore("stored");
    KilledAt([] {}, [&] { TaaCDMData(Folder).CheckOut(); }, kind, n);
    ExpectRecoveredWhole(Work, Work, false);
    if (HasFatalFailure()) return;
  }
}

TEST_F(aaCDMInterruptedCheckInTest, AFailureAtAnyFileOperationIsReportedAndLeavesTheDataWhole) {
  const std::array<int, kKinds> counts = CountOperations();
  std::vector<std::pair<std::optional<TFileOperation>, int>> points;
  for (const auto& [kind, n] : Samples(counts)) points.emplace_back(kind, n);
  int total = 0;
  for (const int count : counts) total += count;
  if (FullSweep()) {
    for (int n = 1; n <= total; ++n) points.emplace_back(std::nullopt, n);
  }
  std::map<std::string, int> outcomes;
  const auto tally = ScopeExit([&] {
    std::cout << "[ SWEEP    ] " << points.size() << " points of " << total << " operations:";
    for (const auto& [outcome, times] : outcomes) std::cout << " " << outcome << " x" << times;
    std::cout << std::endl;
  });
  for (const auto& [kind, n] : points) {
    SCOPED_TRACE(std::string("failing ") + (kind ? KindName(*kind) : "operation") + " " + std::to_string(n));
    Restore("ready");
    bool checkedIn = false;
    {
      TaaCDMData session(Folder);
      OpenSession(session);
      // A failing drive probe asks whether to retry; the question is closed.
      TModalAnswers dialogs({});
      TFaultScope faults;
      FileSystemFaults::Instance().FailNth(n, ERROR_DISK_FULL, kind);
      try {
        checkedIn = session.CheckIn() == 0;
        ++outcomes["success"];
      } catch (const ECDMError& e) {
        ++outcomes[std::to_string(e.ErrorCode)];
      } catch (const std::exception& e) {
        ADD_FAILURE() << "not an ECDMError: " << e.what();
      }
    }
    ExpectRecoveredWhole(Stored, Work, checkedIn);
    if (HasFatalFailure()) return;
  }
}

// --- names that an archive cannot carry --------------------------------------------------

// A working file or folder whose name has no code-page-932 form (or holds a character no
// Windows name has) would be stored under another name ("?" for what has no form), and one
// that the Windows layer does not show (a Linux name with ":" or "\", or of Shift-JIS bytes)
// or whose path is too long for Windows would not be stored at all, nor would two names that
// differ only in case or a link to a folder: the check-in refuses with its code, names them and
// changes nothing; without those names it goes through.
TEST_F(aaCDMRecoveryTest, ACheckInRefusesNamesThatTheArchiveCannotCarry) {
  auto data = NewClient(u"D:");
  Folder = data->KakunouDir();
  ASSERT_EQ(data->CheckOut(), 0);
  const String trn = data->DataDir();
  Put(trn + u"\\keep.txt", "keep");
  ASSERT_EQ(data->CheckIn(), 0);
  const std::string storedArchive = LinuxBytes(LinuxOf(Folder + u"\\Org\\ZELDT.lzh"));
  ASSERT_EQ(data->CheckOut(), 0);
  Put(trn + u"\\keep.txt", "keep, changed");
  Put(trn + u"\\한국.txt", "korean");
  Put(trn + u"\\emoji😀.txt", "emoji");
  Put(trn + u"\\ü-umlaut.txt", "umlaut");
  Put(trn + u"\\Sub\\폴더\\inner.txt", "inner");
  Put(trn + u"\\_Normal\\자료.dat", "copied file by file, not archived");
  // The check-in refuses with the names listed and changes nothing; its message.
  const auto expectRefused = [&](const std::vector<std::string>& listed) {
    const TContents before = Contents(trn);
    std::string message;
    try {
      data->CheckIn();
      ADD_FAILURE() << "checked in what would be stored otherwise or not at all";
    } catch (const ECDMError& e) {
      EXPECT_EQ(e.ErrorCode, cdmUnstorableName);
      message = Utf8(e.Message());
      for (const std::string& name : listed) EXPECT_NE(message.find(name), std::string::npos) << name << " in " << message;
    }
    EXPECT_EQ(Contents(trn), before);
    EXPECT_TRUE(FileExists(trn + u"\\ssAbort.ini"));
    EXPECT_EQ(LinuxBytes(LinuxOf(Folder + u"\\Org\\ZELDT.lzh")), storedArchive);
    EXPECT_TRUE(data->IsLocked()) << "still checked out";
    return message;
  };
  const std::string message = expectRefused({"한국.txt", "emoji😀.txt", "ü-umlaut.txt", "Sub\\폴더"});
  EXPECT_EQ(message.find("자료"), std::string::npos) << message;
  EXPECT_FALSE(FileExists(Folder + u"\\Org\\ssAbort.ini"));
  EXPECT_TRUE(WorkEntries(WorkBase()).empty());
  const std::string log = ReadText(u"C:\\ZEL\\Data\\ErrorLog\\CDMError.ini");
  EXPECT_NE(log.find("Process=CheckIn\r\nException=ECDMError\r\nPath=" + Utf8(Folder) + "\r\nCode=2012\r\n"), std::string::npos)
      << log;

  for (const char16_t* name : {u"\\한국.txt", u"\\emoji😀.txt", u"\\ü-umlaut.txt", u"\\Sub\\폴더\\inner.txt"}) {
    ASSERT_TRUE(DeleteFile(trn + name));
  }
  ASSERT_TRUE(RemoveDir(trn + u"\\Sub\\폴더"));

  const std::string sjis = std::string("sjis-") + "\x95\x5c" + ".txt";
  const std::string longName = std::string(240, 'x') + ".txt";
  const std::vector<std::string> unseen = {"a:b.txt", "back\\slash.txt", sjis, "Sub/c:d.txt", "Long/" + longName};
  for (const std::string& name : unseen) {
    fs::create_directories((LinuxOf(trn) / name).parent_path());
    std::ofstream(LinuxOf(trn) / name) << "unseen";
  }
  expectRefused({"a:b.txt", "back\\slash.txt", "sjis-", "Sub\\c:d.txt", "Long\\" + longName});
  for (const std::string& name : unseen) fs::remove(LinuxOf(trn) / name);

  // Names that differ only in case would be stored as one, a link to a folder would not be
  // stored at all, and one to a file would store its target, a file that whoever made the link
  // chose: refused alike, with either setting of DoDelDirWhenNT.
  const fs::path outside = LinuxOf(u"D:\\Outside");
  fs::create_directories(outside);
  std::ofstream(outside / "linked.txt") << "linked";
  struct TRefused {
    const char* Label;
    std::vector<std::string> Files;
    std::vector<std::string> FolderLinks;
    std::vector<std::string> Listed;
    std::vector<std::string> Pipes = {};
    std::vector<std::string> FileLinks = {};
  };
  const TRefused refused[] = {
      {"case twins", {"Data.txt", "data.txt", "Twin/a.txt", "twin/b.txt"}, {}, {"Data.txt", "data.txt", "Twin", "twin"}},
      {"twins by trailing dots and blanks",
       {"same.txt", "same.txt.", "Sub/blank.txt", "Sub/blank.txt "},
       {},
       {"same.txt", "same.txt.", "Sub\\blank.txt", "Sub\\blank.txt "}},
      {"folder links", {}, {"Linked", "_Normal/NLinked", "Sub/Deep"}, {"Linked", "_Normal\\NLinked", "Sub\\Deep"}},
      // An open of a named pipe would wait for a writer for ever, with the lock held.
      {"named pipes", {}, {}, {"pipe", "Sub\\inner pipe", "_Normal\\npipe"}, {"pipe", "Sub/inner pipe", "_Normal/npipe"}},
      {"file links",
       {},
       {},
       {"leak.txt", "Sub\\leak.txt", "_Normal\\nleak.txt"},
       {},
       {"leak.txt", "Sub/leak.txt", "_Normal/nleak.txt"}},
  };
  for (const TRefused& c : refused) {
    for (const bool delDir : {true, false}) {
      SCOPED_TRACE(std::string(c.Label) + (delDir ? ", DoDelDirWhenNT on" : ", DoDelDirWhenNT off"));
      const std::set<fs::path> before = LinuxEntries(LinuxOf(trn));
      for (const std::string& file : c.Files) {
        fs::create_directories((LinuxOf(trn) / file).parent_path());
        std::ofstream(LinuxOf(trn) / file) << file;
      }
      for (const std::string& link : c.FolderLinks) fs::create_directory_symlink(outside, LinuxOf(trn) / link);
      for (const std::string& link : c.FileLinks) {
        fs::create_directories((LinuxOf(trn) / link).parent_path());
        fs::create_symlink(outside / "linked.txt", LinuxOf(trn) / link);
      }
      for (const std::string& pipe : c.Pipes) {
        fs::create_directories((LinuxOf(trn) / pipe).parent_path());
        ASSERT_EQ(::mkfifo((LinuxOf(trn) / pipe).c_str(), 0644), 0);
      }
      data->SetDoDelDirWhenNT(delDir);
      expectRefused(c.Listed);
      const std::set<fs::path> after = LinuxEntries(LinuxOf(trn));
      for (auto entry = after.rbegin(); entry != after.rend(); ++entry) {
        if (!before.contains(*entry)) fs::remove(*entry);
      }
    }
  }
  EXPECT_EQ(ReadText(u"D:\\Outside\\linked.txt"), "linked");

  // Names like the side file of the control file's lock are data like any other, at the top,
  // in _Normal and below; the check-in after the refusals, with DoDelDirWhenNT off, stores
  // everything and unlocks.
  for (const char16_t* name : {u"\\x._@#", u"\\_Normal\\y._@#", u"\\Sub\\z._@#"}) Put(trn + name, "side");
  const TContents storable = Contents(trn);
  ASSERT_EQ(data->CheckIn(), 0);
  TaaCDMData again(Folder);
  ASSERT_EQ(again.CheckOut(), 0);
  EXPECT_EQ(Contents(again.DataDir()), storable);
}

// A level-0 link entry "name|target", as LHA programs for Unix write it, then the end.
std::string Level0Link(const std::string& name, const std::string& target) {
  std::string header = "-lhd-" + std::string(8, '\0') + std::string("\x00\x00\x21\x00", 4) + "\x20" + std::string(1, '\0');
  const std::string path = name + "|" + target;
  header += static_cast<char>(path.size());
  header += path;
  header += std::string(2, '\0');
  unsigned sum = 0;
  for (char c : header) sum += static_cast<unsigned char>(c);
  return std::string(1, static_cast<char>(header.size())) + static_cast<char>(sum & 0xFF) + header;
}

// The names (a link's with its target), lengths and CRCs of an archive's members.
std::set<std::string> MemberFacts(const String& archive) {
  std::set<std::string> facts;
  for (const TLhaMember& m : ReadLhaMembers(archive).value_or(std::vector<TLhaMember>{})) {
    const std::string name = m.Link ? m.Name + "|" + m.LinkTarget : m.Name;
    facts.insert(name + "/" + std::to_string(m.Length) + "/" + std::to_string(m.Crc));
  }
  return facts;
}

// An archive that holds a member the file system refuses (here "??.txt", as earlier check-ins
// stored names without a code-page-932 form), a link, or a member named as an earlier one but
// for case (written, it would replace the earlier one) no longer stops the check-out: every
// other member, before and after it, is unpacked, and the member left out is recorded in the
// error log and kept aside, so that the check-ins after it store it again: a round trip loses
// nothing. A folder whose archive holds nothing but such members checks out too.
TEST_F(aaCDMRecoveryTest, AMemberThatCannotBeWrittenDoesNotStopTheOthersAndIsKept) {
  auto data = NewClient(u"D:");
  Folder = data->KakunouDir();
  ASSERT_TRUE(WriteLhaArchive(Folder + u"\\Org\\ZELDT.lzh",
                              {TextMember("before.txt", "before"), TextMember("??.txt", "lost name"), TextMember("after.txt", "after")}));
  ASSERT_TRUE(ForceDirectories(Folder + u"\\Org\\Sub"));
  ASSERT_TRUE(WriteLhaArchive(Folder + u"\\Org\\Sub\\ZELDT.lzh", {TextMember("a|b.txt", "bar"), TextMember("inner.txt", "inner")}));
  ASSERT_TRUE(ForceDirectories(Folder + u"\\Org\\Only"));
  ASSERT_TRUE(WriteLhaArchive(Folder + u"\\Org\\Only\\ZELDT.lzh", {TextMember("c<d>.txt", "only refused names")}));
  Put(Folder + u"\\Org\\Links\\ZELDT.lzh", Level0Link("lnk", "/etc") + std::string(1, '\0'));
  ASSERT_TRUE(ForceDirectories(Folder + u"\\Org\\Twins"));
  ASSERT_TRUE(WriteLhaArchive(Folder + u"\\Org\\Twins\\ZELDT.lzh", {TextMember("DUP.TXT", "upper case"), TextMember("dup.txt", "lower")}));
  // Twins by the trailing dots and blanks that an open drops.
  ASSERT_TRUE(ForceDirectories(Folder + u"\\Org\\Dots"));
  ASSERT_TRUE(WriteLhaArchive(Folder + u"\\Org\\Dots\\ZELDT.lzh",
                              {TextMember("same.txt", "plain name"), TextMember("same.txt.", "trailing dot twin"),
                               TextMember("blank.txt", "plain blank"), TextMember("blank.txt ", "trailing blank twin"),
                               TextMember("w?.txt", "refused beside twins")}));
  const std::map<String, std::set<std::string>> stored = {
      {u"\\Org\\Twins\\ZELDT.lzh", MemberFacts(Folder + u"\\Org\\Twins\\ZELDT.lzh")},
      {u"\\Org\\Dots\\ZELDT.lzh", MemberFacts(Folder + u"\\Org\\Dots\\ZELDT.lzh")},
      {u"\\Org\\ZELDT.lzh", MemberFacts(Folder + u"\\Org\\ZELDT.lzh")},
      {u"\\Org\\Sub\\ZELDT.lzh", MemberFacts(Folder + u"\\Org\\Sub\\ZELDT.lzh")},
      {u"\\Org\\Only\\ZELDT.lzh", MemberFacts(Folder + u"\\Org\\Only\\ZELDT.lzh")},
      {u"\\Org\\Links\\ZELDT.lzh", MemberFacts(Folder + u"\\Org\\Links\\ZELDT.lzh")}};
  const TContents unpacked = {{"after.txt", "after"},         {"before.txt", "before"},
                               {"Sub/inner.txt", "inner"},      {"Twins/DUP.TXT", "upper case"},
                               {"Dots/same.txt", "plain name"}, {"Dots/blank.txt", "plain blank"}};
  TModalAnswers none({});
  ASSERT_EQ(data->CheckOut(), 0);
  EXPECT_TRUE(none.Shown.empty());
  EXPECT_EQ(Contents(data->DataDir()), unpacked);
  const std::string log = ReadText(u"C:\\ZEL\\Data\\ErrorLog\\CDMError.ini");
  EXPECT_NE(log.find("Process=CheckOut\r\nException=ECDMError\r\nPath=" + Utf8(Folder) + "\r\nCode=32787\r\n"),
            std::string::npos);
  EXPECT_NE(log.find(StringToAnsi(Folder + u"\\Org\\ZELDT.lzh：??.txt")), std::string::npos);
  EXPECT_NE(log.find("a|b.txt"), std::string::npos) << log;
  EXPECT_NE(log.find("lnk"), std::string::npos) << log;
  // Two round trips: each check-in stores what the check-out gave and what it kept aside.
  for (int trip = 1; trip <= 2; ++trip) {
    SCOPED_TRACE("round trip " + std::to_string(trip));
    Put(data->DataDir() + u"\\after.txt", "after " + std::to_string(trip));
    ASSERT_EQ(data->CheckIn(), 0);
    for (const auto& [archive, facts] : stored) {
      const std::set<std::string> now = MemberFacts(Folder + archive);
      for (const std::string& fact : facts) {
        if (fact.starts_with("after.txt")) continue;
        EXPECT_TRUE(now.contains(fact)) << fact << " gone from " << Utf8(archive);
      }
    }
    TaaCDMData again(Folder);
    ASSERT_EQ(again.CheckOut(), 0);
    TContents expected = unpacked;
    expected["after.txt"] = "after " + std::to_string(trip);
    EXPECT_EQ(Contents(again.DataDir()), expected);
    again.UnLock();
    ASSERT_EQ(data->CheckOut(), 0);
  }
}

// An archive of many members with one name that cannot be written is extracted in one pass:
// that member is left out, recorded in the error log and kept aside, and every other member is
// written once, as in the check-out of the same archive with good names (counted by the renames
// that put the members' data in their places).
TEST_F(aaCDMRecoveryTest, OneRefusedNameAmongManyMembersIsLeftOutInOnePass) {
  constexpr int kMembers = 2000;
  const std::string refused = "bad<1000>.txt";
  auto data = NewClient(u"D:");
  Folder = data->KakunouDir();
  data.reset();
  const auto checkOut = [&](const std::string& odd) {
    std::vector<TLhaMember> members;
    for (int i = 0; i < kMembers; ++i) {
      members.push_back(TextMember(i == kMembers / 2 ? odd : "m" + std::to_string(i) + ".txt", std::to_string(i)));
    }
    EXPECT_TRUE(WriteLhaArchive(Folder + u"\\Org\\ZELDT.lzh", members));
    TaaCDMData session(Folder);
    TFaultScope faults;
    FileSystemFaults::Instance().ResetCounts();
    EXPECT_EQ(session.CheckOut(), 0);
    const int renames = FileSystemFaults::Instance().Count(TFileOperation::foRename);
    EXPECT_EQ(Contents(session.DataDir()).size(), static_cast<std::size_t>(odd == refused ? kMembers - 1 : kMembers));
    session.UnLock();
    return renames;
  };
  const int good = checkOut("m1000.txt");
  const int bad = checkOut(refused);
  // The member kept aside takes two renames of its own: its archive's and its folder's.
  EXPECT_LE(bad, good + 2) << "members extracted more than once";
  const std::string log = ReadText(u"C:\\ZEL\\Data\\ErrorLog\\CDMError.ini");
  EXPECT_NE(log.find(StringToAnsi(Folder + u"\\Org\\ZELDT.lzh：") + refused), std::string::npos);
  std::set<std::string> kept;
  for (const TLhaMember& m : ReadLhaMembers(Folder + u"\\Kept\\ZELDT.lzh").value_or(std::vector<TLhaMember>{})) {
    kept.insert(m.Name);
  }
  EXPECT_EQ(kept, std::set<std::string>{refused});
}

// An archive that lists more data than the drive holds (a bomb: a few kilobytes packed, the
// length in its header far larger) is not unpacked: the check-out fails as a full drive fails
// its extraction, before any member is written, and the stored data and the working folder stay
// as they were.
TEST_F(aaCDMRecoveryTest, AnArchiveListingMoreThanTheDriveHoldsIsRefusedBeforeItIsUnpacked) {
  auto data = NewClient(u"D:");
  Folder = data->KakunouDir();
  UInt64 free = 0;
  ASSERT_TRUE(GetDiskFreeSpaceEx(Folder, &free, nullptr, nullptr));
  TLhaMember bomb = PackLhaMember("bomb.dat", std::vector<std::uint8_t>(1 << 20, 0), 0x20, 1450000000);
  bomb.Length = free + (UInt64{1} << 40);
  const String archive = Folder + u"\\Org\\ZELDT.lzh";
  ASSERT_TRUE(WriteLhaArchive(archive, {TextMember("a.txt", "a"), bomb}));
  const std::string stored = ReadText(archive);
  Put(data->DataDir() + u"\\left.txt", "left");
  data.reset();
  TaaCDMData session(Folder);
  try {
    session.CheckOut();
    ADD_FAILURE() << "checked out";
  } catch (const ECDMError& e) {
    EXPECT_EQ(e.ErrorCode, LHA_ERROR_CANNOT_WRITE) << Utf8(e.Message());
    EXPECT_EQ(e.ValueOfGetLastError, static_cast<Cardinal>(ERROR_DISK_FULL));
  }
  EXPECT_EQ(ReadText(archive), stored);
  EXPECT_EQ(Contents(session.DataDir()), (TContents{{"left.txt", "left"}}));
  EXPECT_TRUE(WorkEntries(WorkBase()).empty()) << WorkEntries(WorkBase()).front();
}

// The work respells the twin that the check-out wrote as the one it kept aside (a program that
// deletes a file and writes it anew in its own spelling): stored beside each other, one would
// be taken for the other; so the check-in refuses, naming it, and the stored twins stay.
TEST_F(aaCDMRecoveryTest, AWrittenTwinRespelledAsTheKeptOneIsRefused) {
  auto data = NewClient(u"D:");
  Folder = data->KakunouDir();
  const String archive = Folder + u"\\Org\\ZELDT.lzh";
  ASSERT_TRUE(WriteLhaArchive(archive, {TextMember("DUP.TXT", "upper"), TextMember("dup.txt", "lower")}));
  const std::set<std::string> stored = MemberFacts(archive);
  ASSERT_EQ(data->CheckOut(), 0);
  const fs::path trn = LinuxOf(data->DataDir());
  fs::rename(trn / "DUP.TXT", trn / "dup.txt");
  try {
    data->CheckIn();
    ADD_FAILURE() << "checked in";
  } catch (const ECDMError& e) {
    EXPECT_EQ(e.ErrorCode, cdmUnstorableName);
    EXPECT_NE(Utf8(e.Message()).find("dup.txt"), std::string::npos) << Utf8(e.Message());
  }
  EXPECT_EQ(MemberFacts(archive), stored);
  // Spelt back, it checks in with its twin.
  fs::rename(trn / "dup.txt", trn / "DUP.TXT");
  ASSERT_EQ(data->CheckIn(), 0);
  EXPECT_EQ(MemberFacts(archive), stored);
}

// A rename killed while it copies leaves nothing under the new codes that a check-out or a scan
// takes for a client, and the source whole; the next rename leaves one whole copy there.
TEST_F(aaCDMRecoveryTest, ARenameKilledWhileItCopiesLeavesNoClientUnderTheNewCodes) {
  const String moved = StoreRenamedClient(
      {{u"\\Y40DATA.KFB", "database"}, {u"\\A\\B\\deep.txt", "deep"}, {u"\\_Normal\\plain.dat", "plain"}});
  const TContents stored = Contents(Folder + u"\\Org");
  const auto rename = [&] {
    TaaCDMData source(Folder);
    return source.Rename(String(), u"680", String(), String());
  };
  for (const int copies : {2, 4}) {
    SCOPED_TRACE("killed at copy " + std::to_string(copies));
    ASSERT_TRUE(KilledAt([] {}, [&] { rename(); }, TFileOperation::foCopy, copies));
    EXPECT_FALSE(DirectoryExists(moved)) << "a partial client under the new codes";
    TaaCDMCTRLList clients;
    EXPECT_FALSE(ScanClientData(clients, u"D:", u"12345", u"680", String(), String(), false));
    EXPECT_EQ(Contents(Folder + u"\\Org"), stored);
  }
  EXPECT_TRUE(rename());
  EXPECT_EQ(Contents(moved + u"\\Org"), stored);
  EXPECT_EQ(FilesBelow(u"D:\\ZEL\\ZelDt\\12345680\\00\\MDR4000W").size(), FilesBelow(moved).size())
      << "a copy left beside the client";
}

// A rename killed while it deletes its source, once the copy stands under the new codes, leaves
// that copy whole; what is left of the source without its Org goes at the retry, which is
// refused since nothing is left to rename.
TEST_F(aaCDMRecoveryTest, WhatARenameKilledInItsDeletionLeftGoesAtTheRetry) {
  const String moved = StoreRenamedClient({{u"\\Y40DATA.KFB", "database"}, {u"\\Sub\\deep.txt", "deep"}});
  const TContents stored = Contents(Folder + u"\\Org");
  Save("stored");
  const auto rename = [&] {
    TaaCDMData source(Folder);
    return source.Rename(String(), u"680", String(), String());
  };
  int removals = 0;
  {
    TFaultScope faults;
    FileSystemFaults::Instance().ResetCounts();
    ASSERT_TRUE(rename());
    removals = FileSystemFaults::Instance().Count(TFileOperation::foRmDir);
  }
  ASSERT_GT(removals, 2);
  int leftovers = 0;
  for (int n = 1; n <= removals; ++n) {
    SCOPED_TRACE("killed at folder removal " + std::to_string(n) + " of " + std::to_string(removals));
    std::filesystem::remove_all(LinuxOf(u"D:\\ZEL\\ZelDt\\12345680"));
    Restore("stored");
    if (!KilledAt([] {}, [&] { rename(); }, TFileOperation::foRmDir, n)) continue;
    if (!DirectoryExists(moved)) continue;
    EXPECT_EQ(Contents(moved + u"\\Org"), stored);
    if (!DirectoryExists(Folder) || DirectoryExists(Folder + u"\\Org")) continue;
    ++leftovers;
    try {
      rename();
      ADD_FAILURE() << "renamed again";
    } catch (const ECDMError& e) {
      EXPECT_EQ(e.ErrorCode, cdmRenameNoFolder);
    }
    EXPECT_FALSE(DirectoryExists(Folder)) << ::testing::PrintToString(FilesBelow(Folder));
    EXPECT_EQ(Contents(moved + u"\\Org"), stored);
  }
  EXPECT_GT(leftovers, 0) << "no kill left the source without its Org";
}

// An AssignData killed at any of its renames, between its two renames too, is put right by the
// next check-out, AssignData or Rename of its target: the target's data stand under its name
// again (its own, or the source's once the copy had taken the place; its own when the kill left
// no folder there), and nothing that the AssignData made or set aside stays beside it.
TEST_F(aaCDMRecoveryTest, AnAssignDataKilledAtEachRenameIsPutRightByTheNextOperation) {
  const auto store = [](const String& drive, const std::string& text) {
    auto data = NewClient(drive);
    EXPECT_EQ(data->CheckOut(), 0);
    Put(data->DataDir() + u"\\data.txt", text);
    EXPECT_EQ(data->CheckIn(), 0);
    return data->KakunouDir();
  };
  const String source = store(u"C:", "source");
  Folder = store(u"D:", "target");
  const TContents own = {{"data.txt", "target"}};
  const TContents assigned = {{"data.txt", "source"}};
  const String moved = TaaCDMData(u"D:", u"12345", u"680", u"00", u"MDR4000W", u"0001").KakunouDir();
  const fs::path system = LinuxOf(ExtractFileDir(Folder));
  const fs::path snapshot = Suite.Prefix().MakeFolder("assigned") / "system";
  CopyTree(system, snapshot);
  const auto assign = [&] {
    TaaCDMData from(source);
    TaaCDMData to(Folder);
    return to.AssignData(&from);
  };
  int renames = 0;
  {
    TFaultScope faults;
    FileSystemFaults::Instance().ResetCounts();
    ASSERT_TRUE(assign());
    renames = FileSystemFaults::Instance().Count(TFileOperation::foRename);
  }
  // What stands beside the storage folder's name in its parent, the folder itself included.
  const auto beside = [](const String& folder) {
    std::set<std::string> names;
    const fs::path parent = LinuxOf(ExtractFileDir(folder));
    if (!fs::exists(parent)) return names;
    for (const auto& entry : fs::directory_iterator(parent)) names.insert(entry.path().filename().string());
    return names;
  };
  // The next operation, and the folder that then holds the target's data.
  const std::pair<const char*, std::function<String()>> nexts[] = {
      {"check-out", [&] { return Folder; }},
      {"AssignData", [&] { return assign() ? Folder : String(); }},
      {"Rename", [&] { return TaaCDMData(Folder).Rename(String(), u"680", String(), String()) ? moved : String(); }}};
  int folderless = 0;
  for (int n = 1; n <= renames; ++n) {
    for (const auto& [what, next] : nexts) {
      SCOPED_TRACE(std::string("killed at rename ") + std::to_string(n) + " of " + std::to_string(renames) +
                   ", then " + what);
      fs::remove_all(LinuxOf(ExtractFileDir(moved)));
      CopyTree(snapshot, system);
      ASSERT_TRUE(KilledAt([] {}, [&] { assign(); }, TFileOperation::foRename, n));
      const bool noFolder = !DirectoryExists(Folder);
      folderless += noFolder ? 1 : 0;
      String result;
      try {
        result = next();
      } catch (const ECDMError& e) {
        ADD_FAILURE() << "refused: " << Utf8(e.Message());
        continue;
      }
      ASSERT_FALSE(result.empty());
      TaaCDMData data(result);
      ASSERT_EQ(data.CheckOut(), 0);
      const TContents got = Contents(data.DataDir());
      if (std::string(what) == "AssignData") {
        EXPECT_EQ(got, assigned);
      } else if (noFolder) {
        EXPECT_EQ(got, own) << "not the target's own data";
      } else {
        EXPECT_TRUE(got == own || got == assigned) << Names(got);
      }
      data.UnLock();
      EXPECT_EQ(beside(result), std::set<std::string>{"0001"});
    }
  }
  EXPECT_GT(folderless, 0) << "no kill fell between the two renames";
}

// Stored data of nothing but members that the check-out cannot write are carried over by every
// check-in: a working folder without files is no reason to refuse it.
TEST_F(aaCDMRecoveryTest, AClientOfOnlyUnwritableMembersChecksInAgain) {
  auto data = NewClient(u"D:");
  Folder = data->KakunouDir();
  const String archive = Folder + u"\\Org\\ZELDT.lzh";
  ASSERT_TRUE(WriteLhaArchive(archive, {TextMember("c<d>.txt", "only refused names")}));
  const std::set<std::string> stored = MemberFacts(archive);
  for (int trip = 1; trip <= 2; ++trip) {
    SCOPED_TRACE("round trip " + std::to_string(trip));
    ASSERT_EQ(data->CheckOut(), 0);
    EXPECT_EQ(Contents(data->DataDir()), TContents{});
    ASSERT_EQ(data->CheckIn(), 0);
    EXPECT_EQ(MemberFacts(archive), stored);
  }
}

// A write that fails for want of space, of access or of a sound device is no member that the
// file system refuses. With each write, and each creation of a file, of a check-out failing in
// turn, the check-out either gives all the stored data, or fails, with the archiver's code when
// a member could not be written, and leaves Org as it was, nothing kept aside, no work folder,
// and in Trn nothing or all the stored data; never less with success.
TEST_F(aaCDMRecoveryTest, ACheckOutThatCannotWriteAFileFailsInsteadOfLeavingItOut) {
  auto data = NewClient(u"D:");
  Folder = data->KakunouDir();
  ASSERT_EQ(data->CheckOut(), 0);
  std::string database(300000, '\0');
  for (std::size_t i = 0; i < database.size(); ++i) database[i] = static_cast<char>(i * 7919 % 251);
  Put(data->DataDir() + u"\\Y40DATA.KFB", database);
  Put(data->DataDir() + u"\\small.txt", "small");
  Put(data->DataDir() + u"\\Sub\\inner.txt", "inner");
  const TContents stored = Contents(data->DataDir());
  ASSERT_EQ(data->CheckIn(), 0);
  data.reset();
  const TContents org = Contents(Folder + u"\\Org");
  Save("stored");
  std::set<Integer> codes;
  for (const auto& [kind, error] : {std::pair{TFileOperation::foWrite, ERROR_DISK_FULL},
                                    std::pair{TFileOperation::foCreate, ERROR_ACCESS_DENIED}}) {
    Restore("stored");
    int count = 0;
    {
      TaaCDMData session(Folder);
      TFaultScope faults;
      FileSystemFaults::Instance().ResetCounts();
      ASSERT_EQ(session.CheckOut(), 0);
      count = FileSystemFaults::Instance().Count(kind);
    }
    for (int n = 1; n <= count; ++n) {
      SCOPED_TRACE(std::string("failing ") + KindName(kind) + " " + std::to_string(n));
      Restore("stored");
      TaaCDMData session(Folder);
      bool failed = false;
      {
        TModalAnswers dialogs({});
        TFaultScope faults;
        FileSystemFaults::Instance().FailNth(n, error, kind);
        try {
          EXPECT_EQ(session.CheckOut(), 0);
        } catch (const ECDMError& e) {
          failed = true;
          codes.insert(e.ErrorCode);
        }
      }
      const TContents got = Contents(session.DataDir());
      if (failed) {
        EXPECT_TRUE(got.empty() || got == stored) << "a failed check-out left " << Names(got);
      } else {
        EXPECT_EQ(got, stored) << "a check-out answered 0 with " << Names(got);
      }
      EXPECT_EQ(Contents(Folder + u"\\Org"), org);
      EXPECT_FALSE(DirectoryExists(Folder + u"\\Kept"));
      EXPECT_TRUE(WorkEntries(WorkBase()).empty()) << WorkEntries(WorkBase()).front();
    }
  }
  EXPECT_TRUE(codes.contains(LHA_ERROR_CANNOT_WRITE)) << "no member's write failed";
}

// A check-out on a disk with room for the small files but not for the database (a child process
// may write no file beyond 1 MiB) fails with the archiver's code and the system's, instead of
// keeping the database aside and answering 0 without it: it leaves Trn, Org and CDMTemp as they
// were and nothing kept aside, and the next check-out with room gives the stored data whole.
TEST_F(aaCDMRecoveryTest, ACheckOutWithoutRoomForTheDatabaseFails) {
  auto data = NewClient(u"D:");
  Folder = data->KakunouDir();
  ASSERT_EQ(data->CheckOut(), 0);
  std::string database;
  while (database.size() < (3 << 20)) database += "page " + std::to_string(database.size() % 977) + ";";
  Put(data->DataDir() + u"\\Y40DATA.KFB", database);
  Put(data->DataDir() + u"\\small.txt", "small");
  const TContents stored = Contents(data->DataDir());
  ASSERT_EQ(data->CheckIn(), 0);
  data.reset();
  const TContents org = Contents(Folder + u"\\Org");
  ASSERT_LT(LinuxBytes(LinuxOf(Folder + u"\\Org\\ZELDT.lzh")).size(), 1u << 20);
  const pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit room{1 << 20, 1 << 20};
    ::setrlimit(RLIMIT_FSIZE, &room);
    TaaCDMData session(Folder);
    try {
      session.CheckOut();
      ::_exit(2);
    } catch (const ECDMError& e) {
      ::_exit(e.ErrorCode == LHA_ERROR_CANNOT_WRITE && e.ValueOfGetLastError == ERROR_DISK_FULL ? 0 : 3);
    } catch (...) {
      ::_exit(1);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not an ECDMError, 2: checked out, 3: another code or system error";
  EXPECT_EQ(Contents(Folder + u"\\Trn"), TContents{});
  EXPECT_EQ(Contents(Folder + u"\\Org"), org);
  EXPECT_FALSE(DirectoryExists(Folder + u"\\Kept"));
  EXPECT_TRUE(WorkEntries(WorkBase()).empty()) << WorkEntries(WorkBase()).front();
  TaaCDMData next(Folder);
  ASSERT_EQ(next.CheckOut(), 0);
  EXPECT_EQ(Contents(next.DataDir()), stored);
}

// A check-out that discards a crashed session's work and fails at any of its renames (then the
// program ends) keeps the members that no check-out can write: either the work stays with the
// members kept for it, or the stored data replace it with the members kept anew. The check-in
// after the next check-out stores the members again.
TEST_F(aaCDMRecoveryTest, AFailingDiscardKeepsTheMembersKeptAside) {
  auto data = NewClient(u"D:");
  Folder = data->KakunouDir();
  ASSERT_TRUE(WriteLhaArchive(Folder + u"\\Org\\ZELDT.lzh", {TextMember("before.txt", "before"), TextMember("??.txt", "lost name")}));
  ASSERT_TRUE(ForceDirectories(Folder + u"\\Org\\Sub"));
  ASSERT_TRUE(WriteLhaArchive(Folder + u"\\Org\\Sub\\ZELDT.lzh", {TextMember("a|b.txt", "bar"), TextMember("inner.txt", "inner")}));
  ASSERT_EQ(data->CheckOut(), 0);
  Put(data->DataDir() + u"\\before.txt", "work");
  data.reset();
  Save("crashed");
  int renames = 0;
  {
    TaaCDMData discard(Folder);
    TModalAnswers answers({TModalAnswers::Press(dbkNo)});
    TFaultScope faults;
    FileSystemFaults::Instance().ResetCounts();
    ASSERT_EQ(discard.CheckOut(), 0);
    renames = FileSystemFaults::Instance().Count(TFileOperation::foRename);
    discard.UnLock();
  }
  ASSERT_GT(renames, 2);
  for (int n = 1; n <= renames; ++n) {
    SCOPED_TRACE("rename " + std::to_string(n) + " of " + std::to_string(renames) + " failing");
    Restore("crashed");
    {
      TaaCDMData discard(Folder);
      TModalAnswers answers({TModalAnswers::Press(dbkNo)});
      TFaultScope faults;
      FileSystemFaults::Instance().FailNth(n, ERROR_DISK_FULL, TFileOperation::foRename);
      try {
        discard.CheckOut();
      } catch (const ECDMError&) {
      }
    }
    TModalAnswers answers({TModalAnswers::Press(dbkYes)});
    TaaCDMData next(Folder);
    ASSERT_NO_THROW(next.CheckOut());
    ASSERT_EQ(next.CheckIn(), 0);
    for (const auto& [archive, name] : {std::pair(u"\\Org\\ZELDT.lzh", "??.txt"), std::pair(u"\\Org\\Sub\\ZELDT.lzh", "a|b.txt")}) {
      const std::set<std::string> facts = MemberFacts(Folder + archive);
      EXPECT_TRUE(std::any_of(facts.begin(), facts.end(), [&](const std::string& f) { return f.starts_with(name); }))
          << name << " gone from " << Utf8(archive);
    }
  }
}

// What the Windows layer does not show cannot be deleted through it: a check-out that discards
// the work empties the working folder and leaves such files in it, where the next check-in
// names them, instead of moving them aside into a folder that nothing reads.
TEST_F(aaCDMRecoveryTest, WhatTheWindowsLayerCannotShowNeverGoesAside) {
  auto data = NewClient(u"D:");
  Folder = data->KakunouDir();
  ASSERT_EQ(data->CheckOut(), 0);
  Put(data->DataDir() + u"\\stored.txt", "stored");
  ASSERT_EQ(data->CheckIn(), 0);
  ASSERT_EQ(data->CheckOut(), 0);
  Put(data->DataDir() + u"\\seen.txt", "seen");
  std::ofstream(LinuxOf(data->DataDir()) / "a:b.txt") << "unseen";
  data.reset();
  TModalAnswers answers({TModalAnswers::Press(dbkNo)});
  TaaCDMData next(Folder);
  EXPECT_EQ(next.CheckOut(), 0);
  EXPECT_TRUE(AsideFolders(Folder).empty()) << AsideFolders(Folder).front();
  EXPECT_EQ(Contents(Folder + u"\\Trn"), (TContents{{"a:b.txt", "unseen"}, {"stored.txt", "stored"}}));
}

// --- an archiver that runs out of memory -------------------------------------------------

// A check-out whose archiver cannot allocate its read buffer (every allocation of 64 KiB or
// more fails in the child process that checks out; the archiver's check of the archive then
// answers as for an archive it cannot open) raises only ECDMError with the manager's code for
// it, logs it, and leaves no work folder behind and Trn as it was.
TEST_F(aaCDMRecoveryTest, AFailingAllocationOfTheArchiverIsAnECDMError) {
  auto data = NewClient(u"D:");
  Folder = data->KakunouDir();
  std::vector<std::uint8_t> bytes(200000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7919 % 251);
  ASSERT_TRUE(WriteLhaArchive(Folder + u"\\Org\\ZELDT.lzh", {PackLhaMember("Y40DATA.KFB", bytes, 0x20, 1450000000)}));
  Put(data->DataDir() + u"\\left.txt", "left");
  data.reset();
  const pid_t child = ::fork();
  if (child == 0) {
    TaaCDMData session(Folder);
    FailAllocationsFrom = 1 << 16;
    try {
      session.CheckOut();
      FailAllocationsFrom = 0;
      ::_exit(2);
    } catch (const ECDMError& e) {
      FailAllocationsFrom = 0;
      ::_exit(e.ErrorCode == cdmArchiveNotOpened ? 0 : e.ErrorCode == cdmCheckOutFailed ? 3 : 4);
    } catch (...) {
      ::_exit(1);
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0)
      << "1: another exception, 2: checked out, 3: the allocation failed outside the archiver, 4: another code";
  const std::string log = ReadText(u"C:\\ZEL\\Data\\ErrorLog\\CDMError.ini");
  EXPECT_NE(log.find("Process=CheckOut\r\nException=ECDMError\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Code=1208\r\n"), std::string::npos) << log;
  EXPECT_TRUE(WorkEntries(WorkBase()).empty()) << WorkEntries(WorkBase()).front();
  EXPECT_EQ(ReadText(Folder + u"\\Trn\\left.txt"), "left") << "a failing unpack leaves Trn";
}

// --- work folders in CDMTemp -------------------------------------------------------------

// The work folder of a check-in that is still running in another process stays; once that
// process is killed, the next check-out removes it.
TEST_F(aaCDMRecoveryTest, OnlyTheWorkFoldersOfEndedProcessesAreRemoved) {
  auto other = NewClient(u"D:");
  const String otherFolder = other->KakunouDir();
  ASSERT_EQ(other->CheckOut(), 0);
  Put(other->DataDir() + u"\\Y40DATA.KFB", std::string(1 << 20, 'x'));
  other.reset();
  auto data = std::make_unique<TaaCDMData>();
  data->SetAllCodes(String(), u"12345", u"679", u"00", u"MDR4000W", String());
  ASSERT_TRUE(data->Append(u"D:", 0));
  Folder = data->KakunouDir();
  // A child stops itself (SIGSTOP) in the middle of the other client's check-in.
  const pid_t child = ::fork();
  if (child == 0) {
    TaaCDMData session(otherFolder);
    if (!session.Lock()) ::_exit(3);
    StopAtTheFirst(TFileOperation::foWrite);
    session.CheckIn();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(child, &status, WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(status));
  std::vector<std::string> running = WorkEntries(WorkBase());
  std::sort(running.begin(), running.end());
  ASSERT_FALSE(running.empty());
  ASSERT_EQ(data->CheckOut(), 0);
  Put(data->DataDir() + u"\\work.txt", "work");
  std::vector<std::string> after = WorkEntries(WorkBase());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, running) << "a living process's work folder was removed";
  ASSERT_EQ(data->CheckIn(), 0);
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  ASSERT_EQ(data->CheckOut(), 0);
  EXPECT_TRUE(WorkEntries(WorkBase()).empty()) << WorkEntries(WorkBase()).front();
}

}  // namespace
