/*
 * Checks the archive component in two ways. Some tests register a recording library under the real
 * one's name, to compare exact command lines and to choose what the archive checks answer. The
 * others pack and unpack real files on the test's drive C. In both cases LoadLha32 binds whatever
 * is registered at that moment, so a change of library counts only after another load. The fixture
 * puts the real library back after each test.
 */
#include "foundation/sslha32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/libs/Unlha32.h"
#include "platform/rtl/Cp932.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Library.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

// The component with its protected name lookup opened up.
class TNamedLHA32 : public TssLHA32 {
 public:
  using TssLHA32::GetFileName;
  using TssLHA32::TssLHA32;
};

// A stand-in library that records the command lines it is given.
struct TRecorder {
  // Command lines in the order they were given, without the other arguments of the call.
  std::vector<std::string> Commands;
  bool ArchivePasses = true;
  // Answers only the check made with mode 2; ArchivePasses answers every other mode.
  bool FullCheckPasses = true;
  bool MemberPresent = false;
};

// The library's entries are plain functions with no object to carry data, so the recorder has to
// be reachable from anywhere. It outlives a single test, which is why UseRecorder resets it.
TRecorder& Recorder() {
  static TRecorder recorder;
  return recorder;
}

int RecordUnlha(std::uintptr_t, const char* line, char*, Cardinal) {
  Recorder().Commands.push_back(line);
  return 0;
}
bool RecordCheck(const char*, int mode) { return mode == 2 ? Recorder().FullCheckPasses : Recorder().ArchivePasses; }
int RecordCount(const char*) { return 7; }
bool RecordCursor(bool) { return true; }
HARC RecordOpen(std::uintptr_t, const char*, Cardinal) { return 1; }
int RecordClose(HARC) { return 0; }
// Zero means a member was found and -1 none. RecordFindNext gives -1 every time, so a search sees
// at most one member.
int RecordFindFirst(HARC, const char*, INDIVIDUALINFO*) { return Recorder().MemberPresent ? 0 : -1; }
int RecordFindNext(HARC, INDIVIDUALINFO*) { return -1; }
int RecordName(HARC, char*, int) { return 0; }
Cardinal RecordSize(HARC) { return 1234; }
Word RecordVersion() { return 291; }

void RegisterRecorder() {
  RegisterBuiltinModule(TBuiltinModule{
      Unlha32Name,
      true,
      {BuiltinEntry<TUnlha>("Unlha", RecordUnlha), BuiltinEntry<TUnlhaCheckArchive>("UnlhaCheckArchive", RecordCheck),
       BuiltinEntry<TUnlhaGetFileCount>("UnlhaGetFileCount", RecordCount),
       BuiltinEntry<TUnlhaSetCursorMode>("UnlhaSetCursorMode", RecordCursor),
       BuiltinEntry<TUnlhaOpenArchive>("UnlhaOpenArchive", RecordOpen),
       BuiltinEntry<TUnlhaCloseArchive>("UnlhaCloseArchive", RecordClose),
       BuiltinEntry<TUnlhaFindFirst>("UnlhaFindFirst", RecordFindFirst),
       BuiltinEntry<TUnlhaFindNext>("UnlhaFindNext", RecordFindNext),
       BuiltinEntry<TUnlhaGetArcFileName>("UnlhaGetArcFileName", RecordName),
       BuiltinEntry<TUnlhaGetArcFileSize>("UnlhaGetArcFileSize", RecordSize),
       BuiltinEntry<TUnlhaGetVersion>("UnlhaGetVersion", RecordVersion)}});
}

class sslha32Test : public TPrefixTest {
 protected:
  void SetUp() override { LoadLha32(); }
  void TearDown() override {
    ResetAbsentModules();
    // Registration comes before the load, or the load would bind the recorder again. Absent
    // modules and entries are reset first, because a missing entry makes LoadLha32 throw.
    RegisterUnlha32();
    LoadLha32();
  }

  // Binds the recording library; an archive file exists for the checks.
  void UseRecorder() {
    Recorder() = TRecorder();
    RegisterRecorder();
    LoadLha32();
    // The file has to exist: a missing archive is not checked at all, and the answers set in the
    // recorder would go unused.
    WriteLinuxFile(OnC("a.lzh"), "archive");
  }

  TComponentPtr<TNamedLHA32> Lha(const String& archive = u"C:\\a.lzh") {
    auto lha = MakeComponent<TNamedLHA32>(nullptr);
    lha->SetArcFileName(archive);
    // Given without a closing backslash; the component adds it, as the expected command lines
    // show.
    lha->SetExtractFolder(u"C:\\out");
    return lha;
  }
};

TEST_F(sslha32Test, CommandLinesFollowTheSwitchesOfTheComponent) {
  UseRecorder();
  struct TCase {
    bool AddDirectory;
    bool BackGround;
    const char* Extract;
    const char* Compress;
  };
  // AddDirectory adds -x1m1 and -jf0 when extracting and -d1 when compressing. BackGroundMode
  // leaves out -jsb. The delete command is the same in all four cases.
  const TCase cases[] = {
      {false, false, "e -c1 -y -+ -n -jsb \"C:\\a.lzh\" \"C:\\out\\\" \"*.*\"",
       "a -y -+ -n -jsb \"C:\\a.lzh\" \"C:\\src\\*.*\""},
      {false, true, "e -c1 -y -+ -n \"C:\\a.lzh\" \"C:\\out\\\" \"*.*\"", "a -y -+ -n \"C:\\a.lzh\" \"C:\\src\\*.*\""},
      {true, false, "e -x1m1 -c1 -y -+ -n -jsb \"C:\\a.lzh\" \"C:\\out\\\" \"*.*\" -jf0",
       "a -y -+ -n -d1 -jsb \"C:\\a.lzh\" \"C:\\src\\*.*\""},
      {true, true, "e -x1m1 -c1 -y -+ -n \"C:\\a.lzh\" \"C:\\out\\\" \"*.*\" -jf0",
       "a -y -+ -n -d1 \"C:\\a.lzh\" \"C:\\src\\*.*\""},
  };
  for (const TCase& c : cases) {
    Recorder().Commands.clear();
    auto lha = Lha();
    lha->SetAddDirectory(c.AddDirectory);
    lha->SetBackGroundMode(c.BackGround);
    lha->SetExtractMode(LhaReplace);
    lha->SetCompressMode(LhaReplace);
    EXPECT_EQ(lha->Extract(u"*.*"), 0);
    EXPECT_EQ(lha->Compress(u"C:\\src\\*.*"), 0);
    EXPECT_EQ(lha->Delete(u"ssAbort.ini"), 0);
    EXPECT_EQ(Recorder().Commands,
              (std::vector<std::string>{c.Extract, c.Compress, "d -y -+ -n \"C:\\a.lzh\" \"ssAbort.ini\""}));
  }
  // Five characters reach just past the switch that the mode selects, so "e -c0" and "e -jn" can
  // be compared without repeating the rest of the line.
  const std::vector<std::pair<TLhaActionMode, std::string>> modes{{LhaUpdate, "e -c0"}, {LhaNew, "e -jn"}};
  for (const auto& [mode, head] : modes) {
    Recorder().Commands.clear();
    auto lha = Lha();
    lha->SetExtractMode(mode);
    lha->Extract(u"*.*");
    ASSERT_EQ(Recorder().Commands.size(), 1u);
    EXPECT_EQ(Recorder().Commands[0].substr(0, 5), head);
  }
  Recorder().Commands.clear();
  // No mode is set here, and the command is "u" where LhaReplace gives "a".
  Lha()->Compress(u"C:\\src\\x.txt");
  EXPECT_EQ(Recorder().Commands, std::vector<std::string>{"u -y -+ -n -jsb \"C:\\a.lzh\" \"C:\\src\\x.txt\""});
}

TEST_F(sslha32Test, ArchivesFailingTheCheckAreNeverTouched) {
  UseRecorder();
  Recorder().ArchivePasses = false;
  auto lha = Lha();
  EXPECT_EQ(lha->Delete(u"ssAbort.ini"), -1);
  EXPECT_EQ(lha->Extract(u"*.*"), -1);
  EXPECT_EQ(lha->Compress(u"C:\\src\\*.*"), -1);
  // The recorder would answer 7 files and a size of 1234, so -1 shows that the check comes before
  // the question.
  EXPECT_EQ(lha->FileCount(), -1);
  EXPECT_EQ(lha->ArcFileSize(), -1);
  EXPECT_TRUE(Recorder().Commands.empty());
  // A missing archive is created by the command.
  auto fresh = Lha(u"C:\\new.lzh");
  fresh->SetCompressMode(LhaReplace);
  EXPECT_EQ(fresh->Compress(u"C:\\src\\a.txt"), 0);
  EXPECT_EQ(Recorder().Commands, std::vector<std::string>{"a -y -+ -n -jsb \"C:\\new.lzh\" \"C:\\src\\a.txt\""});
}

TEST_F(sslha32Test, NewModeSkipsAMemberTheArchiveHolds) {
  UseRecorder();
  Recorder().MemberPresent = true;
  auto lha = Lha();
  lha->SetCompressMode(LhaNew);
  // A skipped member counts as success: the result is 0 although no command was given.
  EXPECT_EQ(lha->Compress(u"C:\\src\\a.txt"), 0);
  EXPECT_TRUE(Recorder().Commands.empty());
}

TEST_F(sslha32Test, AFailedFullCheckAfterAddingGivesMinusTwo) {
  UseRecorder();
  Recorder().FullCheckPasses = false;
  auto lha = Lha();
  EXPECT_EQ(lha->Compress(u"C:\\src\\a.txt"), 0);
  lha->SetFullLzhCheck(true);
  // Only the full check is set to fail. The ordinary check before the command passes, so the file
  // is added first and -2 reports the state of the archive afterwards.
  EXPECT_EQ(lha->Compress(u"C:\\src\\a.txt"), -2);
  // The library's 291 means hundredths, hence 2.91.
  EXPECT_EQ(lha->Version(), 2.91);
}

TEST_F(sslha32Test, QuotesAndAnEmptyExtractFolderAreRefused) {
  UseRecorder();
  auto lha = Lha();
  // Names stand between quotes in the command line. A quote inside one would end it early, and the
  // -x after it would be read as a switch.
  EXPECT_EQ(lha->Compress(u"C:\\src\\a\" -x \"b.txt"), -1);
  EXPECT_EQ(lha->Delete(u"a\".txt"), -1);
  EXPECT_EQ(lha->Extract(u"\"*.*"), -1);
  lha->SetExtractFolder(u"");
  EXPECT_EQ(lha->Extract(u"*.*"), -1);
  EXPECT_TRUE(Recorder().Commands.empty());
}

TEST_F(sslha32Test, PacksAndUnpacksAClientFolder) {
  WriteLinuxFile(OnC("src/ssAbort.ini"), "[Abort]\r\n");
  WriteLinuxFile(OnC("src/給与.FDB"), std::string(50000, 'z'));
  auto lha = Lha(u"C:\\ZELDT.lzh");
  lha->SetCompressMode(LhaReplace);
  ASSERT_EQ(lha->Compress(u"C:\\src\\*.*"), 0);
  EXPECT_EQ(lha->FileCount(), 2);
  EXPECT_GT(lha->ArcFileSize(), 0);
  EXPECT_EQ(lha->GetFileName(1), u"給与.FDB");
  // Two members have the indexes 0 and 1, so 2 is past the end and throws.
  EXPECT_THROW(lha->GetFileName(2), Exception);
  EXPECT_EQ(lha->FileNames(), (std::vector<String>{u"ssAbort.ini", u"給与.FDB"}));
  ASSERT_EQ(lha->Delete(u"ssAbort.ini"), 0);
  // Deleting moves the later members down by one, so a list of names read before the delete must
  // not be used again.
  EXPECT_EQ(lha->GetFileName(0), u"給与.FDB");
  lha->SetExtractMode(LhaReplace);
  ASSERT_EQ(lha->Extract(u"*.*"), 0);
  EXPECT_EQ(ReadLinuxFile(OnC("out/給与.FDB")), std::string(50000, 'z'));
  EXPECT_FALSE(fs::exists(OnC("out/ssAbort.ini")));

  EXPECT_EQ(Lha(u"C:\\missing.lzh")->FileCount(), -1);
  EXPECT_TRUE(Lha(u"C:\\missing.lzh")->FileNames().empty());
  WriteLinuxFile(OnC("other/b.txt"), "b");
  auto other = Lha(u"C:\\other.lzh");
  ASSERT_EQ(other->Compress(u"C:\\other\\b.txt"), 0);
  lha->SetArcFileName(u"C:\\other.lzh");
  // Changing the archive's name also has to drop the names of the former archive.
  EXPECT_EQ(lha->GetFileName(0), u"b.txt");
}

TEST_F(sslha32Test, NewModeWithAMaskAddsOnlyTheMissingMembers) {
  WriteLinuxFile(OnC("src/a.txt"), "first");
  auto lha = Lha();
  ASSERT_EQ(lha->Compress(u"C:\\src\\a.txt"), 0);
  // The content on disk now differs from the packed one, so the extracted text tells whether the
  // member was replaced.
  WriteLinuxFile(OnC("src/a.txt"), "changed");
  WriteLinuxFile(OnC("src/b.txt"), "b");
  lha->SetCompressMode(LhaNew);
  ASSERT_EQ(lha->Compress(u"C:\\src\\*.txt"), 0);
  EXPECT_EQ(lha->FileCount(), 2);
  lha->SetExtractMode(LhaReplace);
  ASSERT_EQ(lha->Extract(u"*.*"), 0);
  EXPECT_EQ(ReadLinuxFile(OnC("out/a.txt")), "first");
  EXPECT_EQ(ReadLinuxFile(OnC("out/b.txt")), "b");
  // With AddDirectory the sub-folders' missing files are added too, under their folders.
  WriteLinuxFile(OnC("src/sub/c.txt"), "c");
  WriteLinuxFile(OnC("src/sub/deep/d.txt"), "d");
  lha->SetAddDirectory(true);
  ASSERT_EQ(lha->Compress(u"C:\\src\\*.txt"), 0);
  EXPECT_EQ(lha->FileCount(), 4);
  ASSERT_EQ(lha->Extract(u"*.*"), 0);
  EXPECT_EQ(ReadLinuxFile(OnC("out/sub/c.txt")), "c");
  EXPECT_EQ(ReadLinuxFile(OnC("out/sub/deep/d.txt")), "d");
  EXPECT_EQ(ReadLinuxFile(OnC("out/a.txt")), "first");
}

// A mask without a folder is one of the current folder: only its files are added. Sub-folders
// are walked without following folder links, so that a link back up ends the walk.
TEST_F(sslha32Test, NewModeWithAMaskOfTheCurrentFolderAddsOnlyItsFiles) {
  WriteLinuxFile(OnC("src/a.txt"), "a");
  WriteLinuxFile(OnC("src/other.dat"), "other");
  WriteLinuxFile(OnC("src/sub/c.txt"), "c");
  fs::create_directory_symlink(OnC("src"), OnC("src/sub/loop"));
  WriteLinuxFile(OnC("first.txt"), "first");
  auto lha = Lha();
  // Makes the archive beforehand, so that new mode has an existing one to add to; first.txt is
  // member 0.
  ASSERT_EQ(lha->Compress(u"C:\\first.txt"), 0);
  ASSERT_TRUE(SetCurrentDir(u"C:\\src"));
  lha->SetCompressMode(LhaNew);
  ASSERT_EQ(lha->Compress(u"*.txt"), 0);
  // first.txt and a.txt: other.dat does not fit the mask, and sub is not entered without
  // AddDirectory.
  ASSERT_EQ(lha->FileCount(), 2);
  EXPECT_EQ(lha->GetFileName(1), u"a.txt");
  lha->SetAddDirectory(true);
  ASSERT_EQ(lha->Compress(u"*.txt"), 0);
  // Only sub\c.txt is new. Following the link would find the same files again under sub\loop and
  // raise the count.
  ASSERT_EQ(lha->FileCount(), 3);
  EXPECT_EQ(lha->GetFileName(2), u"sub\\c.txt");
}

TEST_F(sslha32Test, AMissingLibraryOrEntryIsReported) {
  SetModuleAbsent(Unlha32Name, true);
  // A missing library does not make the load throw. The error comes from the first method that
  // needs the library, while Version gives 0 and the cursor mode stays as it was.
  LoadLha32();
  auto lha = Lha();
  EXPECT_THROW(lha->Extract(u"*.*"), ELhaLoadErr);
  EXPECT_THROW(lha->FileCount(), ELhaLoadErr);
  EXPECT_THROW(lha->GetFileName(0), ELhaLoadErr);
  EXPECT_EQ(lha->Version(), 0);
  lha->SetCursorMode(false);
  EXPECT_TRUE(lha->CursorMode());

  // The library has to be present again, or the load would never get as far as looking for its
  // entries.
  ResetAbsentModules();
  SetEntryAbsent(Unlha32Name, "UnlhaFindNext", true);
  try {
    LoadLha32();
    ADD_FAILURE() << "no error";
  } catch (const ELhaAddressErr& error) {
    EXPECT_EQ(error.Message(), u"UnlhaFindNext");
  }
  // A library refused at its binding is not left half bound.
  auto afterRefusal = Lha();
  EXPECT_THROW(afterRefusal->FileCount(), ELhaLoadErr);
  EXPECT_THROW(afterRefusal->GetFileName(0), ELhaLoadErr);
  EXPECT_EQ(afterRefusal->Version(), 0);
}

}  // namespace
