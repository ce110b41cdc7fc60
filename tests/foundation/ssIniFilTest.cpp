/*
 * Checks the ini file class and the file lock it relies on, through real files, child processes
 * and injected file errors. An ini object reads its lines into a model at first access, changes
 * that model, and writes it back on UpdateFile, Close or Unlock. Locking goes through a side file
 * next to the ini file, and a newly taken lock makes the model be read again. Tests compare the
 * stored text directly, so line order, blanks and line ends matter. Injected faults are counted
 * per operation, so they are armed just before the call they should hit.
 */
#include "foundation/ssIniFil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "platform/rtl/Cp932.h"
#include "platform/win/FileFaults.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/OtherUser.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

using fixtures::TChildProcess;

const String kIni = u"C:\\ini\\test.ini";


// The lock of another process on the ini file's side file.
std::shared_ptr<void> HoldLock(const String& fileName) {
  // The lock lives as long as the returned pointer, so the child process holds it until that
  // pointer goes. Null tells the parent that the lock was not obtained.
  auto lock = std::make_shared<TssFileLock>(fileName, 1, 1);
  return lock->Lock() ? lock : nullptr;
}

class ssIniFilTest : public TPrefixTest {
 protected:
  // Store and Stored go straight to the file on disk, past the class under test. They can
  // therefore play another process changing the file, and they show what was really written.
  void Store(const String& text) const { WriteLinuxFile(IniPath(), StringToAnsi(text)); }
  String Stored() const { return AnsiToString(ReadLinuxFile(IniPath())); }
  fs::path IniPath() const { return OnC("ini/test.ini"); }
  // Quick waits: these tests never sit out the default patience.
  static std::unique_ptr<TssIniFile> Open(const String& name = kIni) {
    return std::make_unique<TssIniFile>(name, false, 3, 1);
  }
  static FileSystemFaults& Faults() { return FileSystemFaults::Instance(); }
};

// The text mixes CR LF, a lone LF and a lone CR, and its last line has no line end. Menu appears
// twice, in different case, with the same key, so that lookups must choose between them.
const String kFixture =
    u"; before any header\r\n"
    u"top = 1\r\n"
    u"\r\n"
    u"[Menu]\r\n"
    u"  Key  =  a value  \r\n"
    u"DQ=\"x\"\n"
    u"SQ='x'\r"
    u"Mixed=\"'x'\"\r\n"
    u"One=\"\r\n"
    u"Empty=\r\n"
    u"; comment\r\n"
    u"text without equals\r\n"
    u"[]\r\n"
    u"=orphan value\r\n"
    u"名前=値\r\n"
    u"\r\n"
    u"[ MENU ]\r\n"
    u"Key=second\r\n"
    u"[Tail]\r\n"
    u"last=end";

TEST_F(ssIniFilTest, AnUnchangedModelRewritesEveryLineTrimmed) {
  Store(kFixture);
  auto ini = Open();
  // The value equals the stored one, so the differences below come from the rewriting alone:
  // blanks around names and values go, each line ends in CR LF, and quotes, comments and blank
  // lines stay.
  ini->WriteString(u"Tail", u"last", u"end");
  ini->UpdateFile();
  EXPECT_EQ(Stored(),
            u"; before any header\r\n"
            u"top=1\r\n"
            u"\r\n"
            u"[Menu]\r\n"
            u"Key=a value\r\n"
            u"DQ=\"x\"\r\n"
            u"SQ='x'\r\n"
            u"Mixed=\"'x'\"\r\n"
            u"One=\"\r\n"
            u"Empty=\r\n"
            u"; comment\r\n"
            u"text without equals\r\n"
            u"[]\r\n"
            u"=orphan value\r\n"
            u"名前=値\r\n"
            u"\r\n"
            u"[MENU]\r\n"
            u"Key=second\r\n"
            u"[Tail]\r\n"
            u"last=end\r\n");
}

TEST_F(ssIniFilTest, ReadsUnquoteAndFindNamesWithoutCase) {
  Store(kFixture);
  auto ini = Open();
  // One matching outer pair of quotes is removed and no more: a double-quoted 'x' keeps its single
  // quotes, and a lone quote mark stays because it has no partner.
  const std::vector<std::tuple<String, String, String>> cases = {
      {u"Menu", u"Key", u"a value"},
      {u"menu", u" KEY ", u"a value"},  // the first section of the name
      {u"Menu", u"DQ", u"x"},
      {u"Menu", u"SQ", u"x"},
      {u"Menu", u"Mixed", u"'x'"},
      {u"Menu", u"One", u"\""},
      {u"Menu", u"Empty", u""},
      {u"Menu", u"名前", u"値"},
      {u"Menu", u"", u"def"},  // comment lines have no name to find
      {u"Menu", u"text without equals", u"def"},
      {u"", u"TOP", u"1"},  // the nameless section of the lines before the first header
      {u"Tail", u"missing", u"def"},
      {u"None", u"Key", u"def"},
  };
  for (const auto& [section, ident, expected] : cases) {
    EXPECT_EQ(ini->ReadString(section, ident, u"def"), expected)
        << StringToUtf8(section) << "." << StringToUtf8(ident);
  }
  TStringList list;
  ini->ReadSections(list);
  EXPECT_EQ(list.Text(), u"Menu\r\nMENU\r\nTail\r\n");
  ini->ReadSection(u"menu", list);
  // The keys come from the first Menu section only, so Key is listed once even though MENU has it
  // too. Each call replaces what the list held before.
  EXPECT_EQ(list.Text(), u"Key\r\nDQ\r\nSQ\r\nMixed\r\nOne\r\nEmpty\r\n名前\r\n");
  ini->ReadSectionValues(u"Menu", list);
  // Unlike ReadString, this keeps the quotes, and it leaves out Empty, which has no value.
  // EntryExists still finds that key while ValueExists does not.
  EXPECT_EQ(list.Text(), u"Key=a value\r\nDQ=\"x\"\r\nSQ='x'\r\nMixed=\"'x'\"\r\nOne=\"\r\n名前=値\r\n");
  EXPECT_TRUE(ini->EntryExists(u"Menu", u"empty"));
  EXPECT_FALSE(ini->ValueExists(u"Menu", u"Empty"));
  EXPECT_TRUE(ini->SectionExists(u" tail "));
  EXPECT_FALSE(ini->SectionExists(u""));
}

TEST_F(ssIniFilTest, OldStyleStripsDoubleQuotesFromSectionValues) {
  Store(u"[s]\r\na=\"x\"\r\nb='y'\r\n");
  // The second argument selects the old style. It strips double quotes but leaves single ones, and
  // it places a bare file name in the Windows folder, where the other style keeps the name as
  // given.
  TssIniFile ini(kIni, true, 3, 1);
  TStringList list;
  ini.ReadSectionValues(u"s", list);
  EXPECT_EQ(list.Text(), u"a=x\r\nb='y'\r\n");
  EXPECT_EQ(TssIniFile(u"old.ini", true, 3, 1).FileName(), u"C:\\windows\\old.ini");
  EXPECT_EQ(TssIniFile(u"old.ini", false, 3, 1).FileName(), u"old.ini");
}

TEST_F(ssIniFilTest, WritesPlaceNewKeysAndSections) {
  Store(u"[A]\r\nx=1\r\n\r\n\r\n[B]\r\ny=2\r\n");
  auto ini = Open();
  // A new key goes after the last key of its section and before the blank lines that part it from
  // the next one, so new=3 follows x. Changing X keeps the stored spelling x, and an unknown
  // section is appended at the end.
  ini->WriteString(u"a", u"new", u"  3  ");
  ini->WriteString(u"A", u"X", u"changed");
  ini->WriteString(u"C", u"z", u"日本");
  ini->WriteString(u"", u"free", u"top");
  ini->WriteString(u"B", u"", u"ignored");
  // No lock was taken here, yet Unlock still writes the pending changes.
  ini->Unlock();
  EXPECT_EQ(Stored(), u"free=top\r\n[A]\r\nx=changed\r\nnew=3\r\n\r\n\r\n[B]\r\ny=2\r\n[C]\r\nz=日本\r\n");
  // A key of the nameless section is found again after the file is read anew.
  EXPECT_EQ(Open()->ReadString(u"", u"free", u""), u"top");
}

TEST_F(ssIniFilTest, LineBreaksInWrittenTextsCannotAddKeysOrSections) {
  Store(u"[Menu]\r\nAppDir=C:\\App\r\n");
  auto ini = Open();
  // In a value, CR and LF each become a blank, so each pair leaves two and the text stays on one
  // line. In a section or key name the same characters raise an error, since a changed name would
  // address another entry.
  ini->WriteString(u"Menu", u"Title", u"client\r\n[Evil]\r\nAppDir=C:\\Evil");
  EXPECT_THROW(ini->WriteString(u"Menu\nX", u"k\r", u"v"), EssIniError);
  ini->Close();
  auto reread = Open();
  EXPECT_EQ(reread->ReadString(u"Menu", u"AppDir", u""), u"C:\\App");
  EXPECT_EQ(reread->ReadString(u"Menu", u"Title", u""), u"client  [Evil]  AppDir=C:\\Evil");
  TStringList sections;
  reread->ReadSections(sections);
  EXPECT_EQ(sections.Text(), u"Menu\r\n");
}

TEST_F(ssIniFilTest, NamesThatWouldReadBackAsSomethingElseAreRefusedAndNothingIsWritten) {
  const String before = u"[Menu]\r\nAppDir=C:\\App\r\n";
  Store(before);
  // Each name would come back as something else. For example, a=b with value v would be read as
  // key a with value b=v, a leading semicolon after trimming makes a comment, and [Other] makes a
  // header.
  const struct {
    const char16_t* Section;
    const char16_t* Ident;
  } refused[] = {
      {u"Menu", u"="},         {u"Menu", u"a=b"},     {u"Menu", u" ;note"}, {u"Menu", u"[Other]"},
      {u"Menu", u"k\r"},       {u"Menu", u"k\nAppDir"}, {u"", u"="},          {u"Me\r\nnu", u"k"},
      {u"Menu\n", u""},
  };
  {
    auto ini = Open();
    for (const auto& c : refused) {
      EXPECT_THROW(ini->WriteString(c.Section, c.Ident, u"v"), EssIniError)
          << StringToUtf8(c.Section) << " / " << StringToUtf8(c.Ident);
    }
    ini->Close();
  }
  EXPECT_EQ(Stored(), before);
  // Such characters elsewhere in a name are plain text.
  auto ini = Open();
  // A semicolon or bracket matters only where it would make the line a comment or a header, and an
  // equals sign in the value is harmless because the line is split at the first one. A header such
  // as [a]b] must be read up to its last bracket.
  ini->WriteString(u"[Menu", u"k;[x", u"a=b");
  ini->WriteString(u"Menu", u"x]", u"1");
  ini->WriteString(u"a]b", u"k", u"2");
  ini->WriteString(u"Menu]", u"k", u"3");
  ini->Close();
  auto reread = Open();
  EXPECT_EQ(reread->ReadString(u"[Menu", u"k;[x", u""), u"a=b");
  EXPECT_EQ(reread->ReadString(u"Menu", u"x]", u""), u"1");
  EXPECT_EQ(reread->ReadString(u"a]b", u"k", u""), u"2");
  EXPECT_EQ(reread->ReadString(u"Menu]", u"k", u""), u"3");
  EXPECT_EQ(reread->ReadString(u"Menu", u"AppDir", u""), u"C:\\App");
}

TEST_F(ssIniFilTest, EraseSectionKeepsItsCommentsInTheSectionBefore) {
  Store(u"[First]\r\n; about first\r\na=1\r\n\r\n[Second]\r\nb=2\r\n; about second\r\n[Third]\r\nc=3\r\n");
  auto ini = Open();
  // The order shows comments moving twice: erasing Second hands its comment to First, and erasing
  // First hands both on to the lines before any header. Keys and blank lines of the erased
  // sections go.
  ini->EraseSection(u"second");
  ini->EraseSection(u"FIRST");
  ini->EraseSection(u"missing");
  ini->DeleteKey(u"Third", u"C");
  ini->Close();
  EXPECT_EQ(Stored(), u"; about first\r\n; about second\r\n[Third]\r\n");

  Store(u"[Only]\r\nk=v\r\n[Next]\r\n");
  auto plain = Open();
  plain->EraseSection(u"Only");
  plain->Close();
  EXPECT_EQ(Stored(), u"[Next]\r\n");
}

TEST_F(ssIniFilTest, AMissingFileReadsEmptyAndIsCreatedByTheFirstWrite) {
  fs::create_directories(OnC("ini"));
  auto ini = Open();
  EXPECT_EQ(ini->ReadString(u"s", u"k", u"def"), u"def");
  // Closing after mere reads must not create the file, because nothing was changed.
  ini->Close();
  EXPECT_FALSE(fs::exists(IniPath()));
  ini->WriteString(u"s", u"k", u"v");
  ini->Close();
  EXPECT_EQ(Stored(), u"[s]\r\nk=v\r\n");
}

TEST_F(ssIniFilTest, LockRereadsTheFileAndUnlockWritesItBack) {
  Store(u"[s]\r\nk=old\r\n");
  auto ini = Open();
  EXPECT_EQ(ini->ReadString(u"s", u"k", u""), u"old");
  // The model still holds the old value at this point. Without the new reading that Lock brings
  // about, Unlock would write k=old over the other change.
  Store(u"[s]\r\nk=other process\r\n");
  ASSERT_TRUE(ini->Lock());
  EXPECT_TRUE(fs::exists(OnC("ini/test._@#")));
  EXPECT_EQ(ini->ReadString(u"s", u"k", u""), u"other process");
  ini->WriteString(u"s", u"mine", u"1");
  // Taking a lock already held reads nothing afresh: the change stays.
  ASSERT_TRUE(ini->Lock());
  EXPECT_EQ(ini->ReadString(u"s", u"mine", u""), u"1");
  ini->Unlock();
  // Unlock writes the ini file and also removes the side file, whose name is the ini name with its
  // extension replaced.
  EXPECT_FALSE(fs::exists(OnC("ini/test._@#")));
  EXPECT_EQ(Stored(), u"[s]\r\nk=other process\r\nmine=1\r\n");
}

TEST_F(ssIniFilTest, TheDestructorReleasesTheLockButWritesNothing) {
  Store(u"[s]\r\nk=v\r\n");
  {
    auto ini = Open();
    ASSERT_TRUE(ini->Lock());
    ini->WriteString(u"s", u"k", u"dropped");
  }
  EXPECT_EQ(Stored(), u"[s]\r\nk=v\r\n");
  // Taking the lock with a separate object proves that the destructor let it go.
  TssFileLock lock(kIni, 1, 1);
  EXPECT_TRUE(lock.Lock());
}

TEST_F(ssIniFilTest, LockTwiceOpensTheSideFileOnce) {
  Store(u"");
  TssFileLock lock(kIni, 1, 1);
  ASSERT_TRUE(lock.Lock());
  Faults().ResetCounts();
  EXPECT_TRUE(lock.Lock());
  // A count of zero shows that the second call answers from the object's own state and performs no
  // file operation.
  EXPECT_EQ(Faults().Count(), 0);
  EXPECT_TRUE(lock.IsLocked());
  lock.UnLock();
  EXPECT_FALSE(lock.IsHeld());
  EXPECT_FALSE(lock.IsLocked());
  // The probe leaves the side file; an unheld side file blocks nobody.
  EXPECT_TRUE(fs::exists(OnC("ini/test._@#")));
  EXPECT_TRUE(lock.Lock());
}

TEST_F(ssIniFilTest, TheLockOfAnotherProcessHoldsThroughTheRetries) {
  Store(u"[s]\r\nk=v\r\n");
  TChildProcess holder([] { return HoldLock(kIni); });
  ASSERT_TRUE(holder.Ready());
  auto ini = Open();
  // IsLocked also reports a lock held by somebody else, whereas IsHeld above speaks of the
  // object's own lock.
  EXPECT_TRUE(ini->IsLocked());
  EXPECT_FALSE(ini->Lock());
  // Every spelling of the file leads to the same side file.
  EXPECT_FALSE(Open(u"c:\\INI\\Test.INI")->Lock());
  TssFileLock other(u"C:\\ini\\other.ini", 1, 1);
  // This form tries the lock of the file named in the call. The object keeps its own file name,
  // but the last text, 2, becomes its retry count.
  EXPECT_FALSE(other.Lock(kIni, u"1", u"2"));
  EXPECT_EQ(other.RetryCount(), 2);
  EXPECT_EQ(other.FileName(), u"C:\\ini\\other.ini");
  holder.End();
  EXPECT_FALSE(ini->IsLocked());
  EXPECT_TRUE(ini->Lock());
}

// In a folder others can write, what they put at the side file's name is never taken: the
// lock is refused as a busy one, at once, and nothing is written through it.
TEST_F(ssIniFilTest, ASideFileOthersCouldHaveMadeIsNotTaken) {
  Store(u"[s]\r\nk=v\r\n");
  const fs::path outside = FPrefix.MakeFolder("outside");
  const fs::path side = OnC("ini/test._@#");
  WriteLinuxFile(outside / "kept", "victim's");
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"a link to another file", [&] { fs::create_symlink(outside / "kept", side); }},
      {"a pipe", [&] { ::mkfifo(side.c_str(), 0666); }},
      {"another user's file",
       [&] {
         WriteLinuxFile(side, "");
         ASSERT_EQ(::chown(side.c_str(), fixtures::kOtherUid, fixtures::kOtherGid), 0);
       }},
  };
  for (const auto& [label, plant] : cases) {
    SCOPED_TRACE(label);
    // This removes the link itself and not its target, so the file outside survives into the next
    // round. In the first round there is nothing to remove, which is no error.
    fs::remove(side);
    plant();
    // Opening a pipe that has no partner can wait without end, so the attempt runs under a time
    // limit. The answer is 0 when the lock is refused and reported as locked; no answer in time
    // fails the comparison.
    const std::optional<int> answer = fixtures::RunBounded(std::chrono::seconds(10), [] {
      TssFileLock lock(kIni, 2, 1);
      return !lock.Lock() && lock.IsLocked() ? 0 : 1;
    });
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(ReadLinuxFile(outside / "kept"), "victim's");
  }
  // A side file of the user's own, left by a crash, is taken, and a new one is the user's.
  fs::remove(side);
  WriteLinuxFile(side, "left over");
  TssFileLock lock(kIni, 1, 1);
  EXPECT_TRUE(lock.Lock());
  // The old content is gone once the lock is taken, so a side file must not be used to keep data.
  EXPECT_EQ(ReadLinuxFile(side), "");
  lock.UnLock();
  EXPECT_TRUE(lock.Lock());
  struct stat status{};
  ASSERT_EQ(::stat(side.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
}

TEST_F(ssIniFilTest, AWriterInAnotherProcessMakesTheFileOccupied) {
  Store(u"[s]\r\nk=v\r\n");
  TChildProcess writer([] {
    // The share mode lets others read but not write. No side file is locked here, so what
    // isOccupied and Lock notice is the open ini file itself.
    return std::shared_ptr<void>(CreateFile(kIni, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING));
  });
  ASSERT_TRUE(writer.Ready());
  TssFileLock lock(kIni, 2, 1);
  EXPECT_TRUE(lock.isOccupied());
  EXPECT_FALSE(lock.Lock());
  try {
    // The constructor itself raises when the file is in use, so callers have to expect the error
    // before their first read.
    Open();
    ADD_FAILURE() << "no error";
  } catch (const EssIniError& error) {
    EXPECT_EQ(error.ErrorCode(), 9000);
    EXPECT_EQ(error.Message(), u"他のプロセスで利用されています");
  }
  writer.End();
  EXPECT_FALSE(lock.isOccupied());
  EXPECT_NO_THROW(Open());
}

TEST_F(ssIniFilTest, AFailedReadLeavesTheModelUnreadAndTheFileWhole) {
  const String original = u"[s]\r\na=1\r\nb=2\r\n";
  Store(original);
  auto ini = Open();
  // The fault is armed after the object exists, and it still hits: the lines are read at the first
  // access and not in the constructor.
  Faults().FailNth(1, ERROR_IO_DEVICE, TFileOperation::foRead);
  try {
    ini->ReadString(u"s", u"a", u"");
    ADD_FAILURE() << "no error";
  } catch (const EssIniError& error) {
    EXPECT_EQ(error.ErrorCode(), 9000);
    EXPECT_EQ(error.Message(), u"設定ファイルの読み込み中に例外発生");
  }
  // The next access reads the file again instead of writing into an empty model.
  ini->WriteString(u"s", u"c", u"3");
  ini->Close();
  EXPECT_EQ(Stored(), u"[s]\r\na=1\r\nb=2\r\nc=3\r\n");

  // Changes made before a lock are never written over a file that could not be read under it.
  ini->WriteString(u"s", u"stale", u"x");
  ASSERT_TRUE(ini->Lock());
  Faults().FailNth(1, ERROR_IO_DEVICE, TFileOperation::foOpen);
  EXPECT_THROW(ini->ReadString(u"s", u"a", u""), EFOpenError);
  ini->Unlock();
  EXPECT_EQ(Stored(), u"[s]\r\na=1\r\nb=2\r\nc=3\r\n");
}

TEST_F(ssIniFilTest, AFailedRewriteKeepsTheModelChangedSoTheWriteCanBeRetried) {
  const String before = u"[s]\r\nk=old\r\n";
  // Turns the kind of exception into a text, so that the table below can name it. Errors while
  // writing or flushing count as write errors, those while creating or renaming as create errors.
  const auto raises = [](const std::function<void()>& update) -> std::string {
    try {
      update();
    } catch (const EWriteError&) {
      return "write";
    } catch (const EFCreateError&) {
      return "create";
    }
    return "none";
  };
  const struct {
    TFileOperation Operation;
    Cardinal Error;
    const char* Raised;
  } cases[] = {
      {TFileOperation::foWrite, ERROR_DISK_FULL, "write"},
      {TFileOperation::foFlush, ERROR_IO_DEVICE, "write"},
      {TFileOperation::foCreate, ERROR_ACCESS_DENIED, "create"},
      {TFileOperation::foRename, ERROR_SHARING_VIOLATION, "create"},
  };
  for (const auto& c : cases) {
    Store(before);
    auto ini = Open();
    ini->WriteString(u"s", u"k", u"new");
    Faults().FailNth(1, c.Error, c.Operation);
    EXPECT_EQ(raises([&] { ini->UpdateFile(); }), c.Raised) << c.Raised;
    Faults().Clear();
    EXPECT_EQ(Stored(), before);
    // No key is written again before this second attempt. It succeeds only because the failed one
    // left the model marked as changed.
    ini->UpdateFile();
    EXPECT_EQ(Stored(), u"[s]\r\nk=new\r\n") << c.Raised;
  }
}

TEST_F(ssIniFilTest, ARewriteFailingAtAnyFileOperationKeepsTheOldFileAndReleasesTheLock) {
  const String before = u"[s]\r\nk=old\r\n";
  const String after = u"[s]\r\nk=new\r\n";
  const auto rewrite = [&] {
    auto ini = Open();
    EXPECT_TRUE(ini->Lock());
    ini->WriteString(u"s", u"k", u"new");
    // Counting starts after the lock and the change, so the count covers just what Unlock does.
    // The loop below arms its fault at the same place, which makes nth mean the same operation.
    Faults().ResetCounts();
    try {
      ini->Unlock();
    } catch (const EStreamError&) {
      return false;
    }
    return true;
  };
  Store(before);
  ASSERT_TRUE(rewrite());
  const int operations = Faults().Count();
  // Guards against a loop that would run hardly at all and pass without testing anything.
  ASSERT_GE(operations, 5);
  for (int nth = 1; nth <= operations; ++nth) {
    Store(before);
    bool written = false;
    {
      auto ini = Open();
      ASSERT_TRUE(ini->Lock());
      ini->WriteString(u"s", u"k", u"new");
      Faults().FailNth(nth, ERROR_DISK_FULL);
      try {
        ini->Unlock();
        // Some operations may fail without an error reaching the caller. The flag records what
        // Unlock claimed, and the file must then match: new text if it returned, old text if it
        // raised.
        written = true;
      } catch (const EStreamError&) {
      }
      // Faults are cleared first, since IsLocked does file operations of its own that could
      // otherwise be hit.
      Faults().Clear();
      EXPECT_FALSE(ini->IsLocked()) << nth;
    }
    EXPECT_EQ(Stored(), written ? after : before) << "failing operation " << nth;
    EXPECT_FALSE(fs::exists(OnC("ini/~test.ini." + std::to_string(::getpid()) + ".tmp"))) << nth;
    for (const auto& entry : fs::directory_iterator(OnC("ini"))) {
      EXPECT_FALSE(entry.path().filename().string().starts_with("~")) << nth << " " << entry.path();
    }
  }
}

}  // namespace
