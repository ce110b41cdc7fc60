/*
 * Drives the archiver as a program would, through command lines and entries looked up in the
 * loaded library, inside a drive C that the base fixture lays out in a Linux folder. Archives come
 * from the archiver itself, from jlha or from crafted bytes, and results are checked in the files
 * on disk, in the members read back and with lhasa, so the tests need both tools installed.
 * Failures are forced by file faults, by a counter that makes one chosen allocation fail, and by a
 * forked child with little address space. That counter is shared by the whole program and is armed
 * only around the work under test.
 */
#include "platform/libs/Unlha32.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "platform/libs/LhaArchive.h"
#include "platform/libs/LhaCodec.h"
#include "platform/libs/LhaCommand.h"
#include "platform/rtl/Cp932.h"
#include "platform/win/FileAttributes.h"
#include "platform/win/FileFaults.h"
#include "platform/win/Library.h"
#include "platform/win/WinError.h"
#include "tests/fixtures/FailingAllocation.h"
#include "tests/platform/libs/LhaCrafted.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

// The allocations of the test program (of one size, or of any) are counted while armed, and
// the nth then fails.
namespace {

struct TAllocationFaults {
  bool Armed = false;
  std::size_t Size = 0;  // 0: any size
  // Matching allocations since arming. It runs on past FailAt, so the total is known after a
  // failure too.
  long Count = 0;
  long FailAt = 0;  // 0: none fails
};

// One state for the allocation check and for the helpers that arm it. As a static local it is
// there for whichever allocation asks first.
TAllocationFaults& AllocationFaults() {
  static TAllocationFaults faults;
  return faults;
}

}  // namespace

// Defined outside the unnamed namespaces, so that it has external linkage and code outside this
// source can call it.
bool AllocationFails(std::size_t size) {
  TAllocationFaults& faults = AllocationFaults();
  // The order matters: the count goes up only when armed and when the size matches. Equality fails
  // exactly one allocation: with FailAt 2 the second fails and the third succeeds. FailAt 0 is
  // never met, as the count is at least 1 once it is compared.
  return faults.Armed && (faults.Size == 0 || size == faults.Size) && ++faults.Count == faults.FailAt;
}

namespace {

using lha_test::Crafted;
using lha_test::CraftedHeader;
using lha_test::kEndMark;
using lha_test::Level0Entry;
using lha_test::StoredLevel0;

class Unlha32Test : public TPrefixTest {
 protected:
  // Loads the library anew for each test. The assertion ends the setup when loading fails, so that
  // no entry is looked up in module 0.
  void SetUp() override {
    FModule = LoadLibrary(Unlha32Name);
    ASSERT_NE(FModule, 0u);
    FUnlha = GetProcAddressAs<TUnlha>(FModule, "Unlha");
    FCheck = GetProcAddressAs<TUnlhaCheckArchive>(FModule, "UnlhaCheckArchive");
    FCount = GetProcAddressAs<TUnlhaGetFileCount>(FModule, "UnlhaGetFileCount");
  }
  void TearDown() override { FreeLibrary(FModule); }

  // The entry takes the line in code page 932, so Japanese names are converted here. No window and
  // no output buffer are passed: the return code is all that a test gets. The converted text is a
  // temporary that lives until the call returns.
  int Run(const String& line) { return FUnlha(0, StringToAnsi(line).c_str(), nullptr, 0); }

  // Runs a shell command in folder; its exit status.
  static int Shell(const fs::path& folder, const std::string& command) {
    // std::system gives a wait status, so callers compare it with 0 alone: an exit code of 1 comes
    // back as 256. The quotes keep blanks in the folder's path, which must hold no single quote
    // itself.
    return std::system(("cd '" + folder.string() + "' && " + command + " >/dev/null 2>&1").c_str());
  }

  HMODULE FModule = 0;
  TUnlha* FUnlha = nullptr;
  TUnlhaCheckArchive* FCheck = nullptr;
  TUnlhaGetFileCount* FCount = nullptr;
};

// Data that packs in part: about one step in four adds a random byte, the others a word from the
// list. The same seed gives the same bytes on each run, because mt19937's sequence is fixed by the
// standard and plain remainders are used instead of a library's distributions.
std::string MixedData(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string data;
  const std::string words[] = {"INSERT INTO ", "市区町村", "0123456789", "\r\n", "SALARY", "\0\0\0\0"};
  while (data.size() < size) {
    if (random() % 4 == 0) {
      data += static_cast<char>(random());
    } else {
      data += words[random() % 6];
    }
  }
  // The last word may run past the size, so the end is cut to the exact length, if need be within
  // a character.
  data.resize(size);
  return data;
}

TEST_F(Unlha32Test, ArchivesWeWriteAreReadByteForByteByLhasa) {
  const std::vector<std::pair<std::string, std::string>> files{
      {"empty.txt", ""},
      {"small.ini", "[Section]\r\nKey=Value\r\n"},
      {"random.bin", MixedData(70000, 1)},
      {"big.fdb", MixedData(300000, 2) + std::string(100000, 'x')},
      {"表ソ.txt", "0x5C trail bytes"},
  };
  for (const auto& [name, data] : files) WriteLinuxFile(OnC("src/" + name), data);
  fs::create_directories(OnC("out"));
  ASSERT_EQ(Run(u"a -y -+ -n -jsb \"C:\\out\\ZELDT.lzh\" \"C:\\src\\*.*\""), 0);
  // Mode 2 decodes the members and compares their CRCs; mode 1, used further down for a huge
  // member, passes without decoding.
  EXPECT_TRUE(FCheck("C:\\out\\ZELDT.lzh", 2));
  EXPECT_EQ(FCount("C:\\out\\ZELDT.lzh"), 5);
  ASSERT_EQ(Shell(OnC("out"), "lhasa t ZELDT.lzh"), 0);
  ASSERT_EQ(Shell(OnC("out"), "mkdir x && cd x && lhasa xq ../ZELDT.lzh"), 0);
  for (const auto& [name, data] : files) {
    if (name == "表ソ.txt") continue;  // lhasa writes names as it finds them: code page 932 bytes
    EXPECT_EQ(ReadLinuxFile(OnC("out/x/" + name)), data) << name;
  }
  const auto members = ReadLhaMembers(u"C:\\out\\ZELDT.lzh");
  ASSERT_TRUE(members);
  // Found in name order: big.fdb, empty.txt, random.bin, small.ini, 表ソ.txt.
  EXPECT_EQ(AnsiToString((*members)[4].Name), u"表ソ.txt");
  EXPECT_EQ((*members)[0].Method, "-lh5-");
  // big.fdb has 400000 bytes, of which 100000 are one repeated letter, so it must pack below
  // 200000. The empty file after it has nothing to pack and is stored.
  EXPECT_LT((*members)[0].PackedLength, (*members)[0].Length / 2);
  EXPECT_EQ((*members)[1].Method, "-lh0-");
}

TEST_F(Unlha32Test, ArchivesOfJlhaWithFoldersAndJapaneseNamesAreExtracted) {
  WriteLinuxFile(OnC("j/給与/表ソ.txt"), "japanese");
  WriteLinuxFile(OnC("j/a.txt"), MixedData(20000, 3));
  // The digit becomes part of jlha's command and picks the header level, as the three levels keep
  // folders and names in different places.
  for (const std::string level : {"0", "1", "2"}) {
    // What the last level left has to go: old files would satisfy the checks even if nothing were
    // extracted, and jlha would add to the old archive.
    fs::remove_all(OnC("x"));
    fs::remove_all(OnC("flat"));
    fs::remove(OnC("j.lzh"));
    ASSERT_EQ(Shell(OnC("j"), "jlha ay" + level + " ../j.lzh a.txt 給与/表ソ.txt"), 0) << level;
    ASSERT_EQ(Run(u"e -x1m1 -c1 -y -+ -n -jsb \"C:\\j.lzh\" \"C:\\x\\\\\" \"*.*\" -jf0"), 0) << level;
    EXPECT_EQ(ReadLinuxFile(OnC("x/a.txt")), ReadLinuxFile(OnC("j/a.txt"))) << level;
    EXPECT_EQ(ReadLinuxFile(OnC("x/給与/表ソ.txt")), "japanese") << level;
    // Here one backslash stands before the closing quote, in the run above two. Neither may escape
    // the quote, or the rest of the line would be taken as part of the folder's name. Without -x1
    // the member's folder is dropped.
    ASSERT_EQ(Run(u"e -c1 -y -+ -n -jsb \"C:\\j.lzh\" \"C:\\flat\\\" \"*.txt\""), 0) << level;
    EXPECT_EQ(ReadLinuxFile(OnC("flat/表ソ.txt")), "japanese") << level;
  }
}

TEST_F(Unlha32Test, ExtractModesDecideWhichFilesAreWritten) {
  WriteLinuxFile(OnC("src/a.txt"), "archived");
  ASSERT_EQ(Run(u"a -y \"C:\\a.lzh\" \"C:\\src\\a.txt\""), 0);
  struct TCase {
    const char16_t* Switch;
    bool Older;
    const char* Expected;
  };
  // c0 overwrites only a file older than the member, c1 overwrites a newer one as well, and jn
  // leaves an existing file alone even when it is older.
  for (const TCase& c : {TCase{u"c0", true, "archived"}, TCase{u"c0", false, "local"}, TCase{u"c1", false, "archived"},
                         TCase{u"jn", true, "local"}}) {
    WriteLinuxFile(OnC("dst/a.txt"), "local");
    // Read as Windows file times, the values fall in 1972 and 2057, to either side of the packed
    // file, which was written just now.
    const TFileTime when = c.Older ? 0x01A0000000000000LL : 0x0200000000000000LL;
    WriteFileTimes(OnC("dst/a.txt"), nullptr, &when);
    ASSERT_EQ(Run(String(u"e -") + c.Switch + u" -y \"C:\\a.lzh\" \"C:\\dst\\\" \"*.*\""), 0);
    EXPECT_EQ(ReadLinuxFile(OnC("dst/a.txt")), c.Expected) << StringToUtf8(c.Switch);
  }
}

TEST_F(Unlha32Test, UpdateReplaceAndDeleteKeepTheOtherMembers) {
  WriteLinuxFile(OnC("src/a.txt"), "one");
  WriteLinuxFile(OnC("src/b.txt"), "two");
  ASSERT_EQ(Run(u"a -y \"C:\\a.lzh\" \"C:\\src\\*.*\""), 0);
  WriteLinuxFile(OnC("src/B.TXT"), "three");
  fs::remove(OnC("src/b.txt"));
  ASSERT_EQ(Run(u"a -y \"C:\\a.lzh\" \"C:\\src\\B.TXT\""), 0);
  // Names match without regard to case: B.TXT takes the place of b.txt, so there are still two
  // members, not three.
  EXPECT_EQ(FCount("C:\\a.lzh"), 2);
  ASSERT_EQ(Run(u"d -y -+ -n \"C:\\a.lzh\" \"a.txt\""), 0);
  // Deleting a name that no member has is a success and changes nothing; the one member left is
  // B.TXT.
  EXPECT_EQ(Run(u"d -y -+ -n \"C:\\a.lzh\" \"missing.ini\""), 0);
  EXPECT_EQ(FCount("C:\\a.lzh"), 1);
  ASSERT_EQ(Run(u"e -c1 \"C:\\a.lzh\" \"C:\\out\\\" \"*.*\""), 0);
  EXPECT_EQ(ReadLinuxFile(OnC("out/B.TXT")), "three");
}

TEST_F(Unlha32Test, AFailedWriteLeavesTheArchiveWhole) {
  WriteLinuxFile(OnC("src/a.txt"), MixedData(50000, 4));
  ASSERT_EQ(Run(u"a -y \"C:\\a.lzh\" \"C:\\src\\a.txt\""), 0);
  const std::string before = ReadLinuxFile(OnC("a.lzh"));
  WriteLinuxFile(OnC("src/b.txt"), MixedData(50000, 5));
  // Only the first write fails, and the fault is set after the files are laid out, so that it
  // strikes the archiver.
  FileSystemFaults::Instance().FailNth(1, ERROR_DISK_FULL, TFileOperation::foWrite);
  EXPECT_EQ(Run(u"a -y \"C:\\a.lzh\" \"C:\\src\\b.txt\""), LHA_ERROR_CANNOT_WRITE);
  // Compared outside the macro, so that a failure does not print both archives, some tens of
  // thousands of bytes each.
  EXPECT_TRUE(ReadLinuxFile(OnC("a.lzh")) == before);
  // The new archive is written under a temporary name, which must be gone after the failure too.
  for (const auto& entry : fs::directory_iterator(FPrefix.DriveC())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

TEST_F(Unlha32Test, RootedNamesLandInsideTheFolderAndClimbingOnesAreLeftOut) {
  WriteLinuxFile(OnC("evil.lzh"), StoredLevel0("..\\..\\escaped.txt", "bad") + StoredLevel0("\\sub\\rooted.txt", "r") +
                                      StoredLevel0("/slash.txt", "s") + StoredLevel0("C:drive.txt", "d") +
                                      StoredLevel0("C:\\abs.txt", "a") + StoredLevel0("x\\..\\..\\up.txt", "bad") +
                                      StoredLevel0("ok.txt", "good") + kEndMark);
  ASSERT_EQ(FCount("C:\\evil.lzh"), 7);
  EXPECT_EQ(Run(u"e -x1m1 -c1 \"C:\\evil.lzh\" \"C:\\in\\x\\\" \"*.*\""), LHA_ERROR_NOT_SAFE_PATH);
  const std::vector<std::pair<std::string, std::string>> written{
      {"sub/rooted.txt", "r"}, {"slash.txt", "s"}, {"drive.txt", "d"}, {"abs.txt", "a"}, {"ok.txt", "good"}};
  for (const auto& [name, data] : written) EXPECT_EQ(ReadLinuxFile(OnC("in/x/" + name)), data) << name;
  // Seven entries lie below C:\in: the folders x and sub and the five files. An eighth would be
  // something that climbed out of x.
  EXPECT_EQ(std::distance(fs::recursive_directory_iterator(OnC("in")), fs::recursive_directory_iterator()), 7);
  for (const auto& entry : fs::recursive_directory_iterator(FPrefix.DriveC())) {
    EXPECT_NE(entry.path().filename(), "escaped.txt");
    EXPECT_NE(entry.path().filename(), "up.txt");
  }
  // Without folders only a name part that is no folder of its own is refused.
  EXPECT_EQ(Run(u"e -c1 \"C:\\evil.lzh\" \"C:\\flat\\\" \"*.*\""), 0);
  for (const char* name : {"escaped.txt", "rooted.txt", "slash.txt", "drive.txt", "abs.txt", "up.txt", "ok.txt"}) {
    EXPECT_TRUE(fs::exists(OnC(std::string("flat/") + name))) << name;
  }
  // The last part of "x\.." is "..", so dropping the folders does not help: the member is refused,
  // and ok.txt is the one entry of the folder.
  WriteLinuxFile(OnC("dots.lzh"), StoredLevel0("x\\..", "bad") + StoredLevel0("ok.txt", "good") + kEndMark);
  EXPECT_EQ(Run(u"e -c1 \"C:\\dots.lzh\" \"C:\\flat2\\\" \"*.*\""), LHA_ERROR_NOT_SAFE_PATH);
  EXPECT_EQ(std::distance(fs::directory_iterator(OnC("flat2")), fs::directory_iterator()), 1);
}

TEST_F(Unlha32Test, LinksAreRefusedButKeptAndLevel0FolderEntriesAreRead) {
  WriteLinuxFile(OnC("unix.lzh"), Level0Entry("lnk|/etc") + Level0Entry("empty") + Level0Entry("dir/") +
                                      StoredLevel0("lnk\\in.txt", "in") + StoredLevel0("ok.txt", "good") +
                                      kEndMark);
  EXPECT_TRUE(FCheck("C:\\unix.lzh", 2));
  EXPECT_EQ(FCount("C:\\unix.lzh"), 5);
  // The link gives the error code, but the members after it are still extracted.
  EXPECT_EQ(Run(u"x -c1 \"C:\\unix.lzh\" \"C:\\out\\\""), LHA_ERROR_LINK_MEMBER);
  EXPECT_TRUE(fs::is_directory(OnC("out/empty")));
  EXPECT_TRUE(fs::is_directory(OnC("out/dir")));
  EXPECT_FALSE(fs::is_symlink(OnC("out/lnk")));
  // As the link was not made, lnk is an ordinary folder here, and the member that names it stays
  // below out.
  EXPECT_EQ(ReadLinuxFile(OnC("out/lnk/in.txt")), "in");
  EXPECT_EQ(ReadLinuxFile(OnC("out/ok.txt")), "good");
  // An archive written again keeps the link with its target, as a link that a reader for Unix
  // makes again.
  ASSERT_EQ(Run(u"d \"C:\\unix.lzh\" ok.txt"), 0);
  const auto members = ReadLhaMembers(u"C:\\unix.lzh");
  // Five entries less ok.txt leave four, with the link still in front. The assertion guards the
  // calls of front() below.
  ASSERT_TRUE(members && members->size() == 4);
  EXPECT_TRUE(members->front().Link);
  EXPECT_EQ(members->front().Name, "lnk");
  EXPECT_EQ(members->front().LinkTarget, "/etc");
  fs::create_directories(OnC("unix"));
  ASSERT_EQ(Shell(OnC("unix"), "lhasa xq ../unix.lzh lnk"), 0);
  EXPECT_EQ(fs::read_symlink(OnC("unix/lnk")), "/etc");
}

// A link among the files to pack would store its target's bytes, a file of the user's that
// whoever made the link chose: the pack fails and writes no archive.
TEST_F(Unlha32Test, AFileLinkIsNotPacked) {
  WriteLinuxFile(OnC("src/a.txt"), "own");
  WriteLinuxFile(OnC("private/secret.txt"), "the user's secret");
  fs::create_symlink(OnC("private/secret.txt"), OnC("src/leak.txt"));
  EXPECT_EQ(Run(u"a -y \"C:\\a.lzh\" \"C:\\src\\*.*\""), LHA_ERROR_FILE_OPEN);
  EXPECT_FALSE(fs::exists(OnC("a.lzh")));
}

TEST_F(Unlha32Test, EmptyFoldersSurviveAPackAndAnExtract) {
  WriteLinuxFile(OnC("src/a.txt"), "a");
  WriteLinuxFile(OnC("src/full/b.txt"), "b");
  fs::create_directories(OnC("src/empty/deeper"));
  ASSERT_EQ(Run(u"a -y -d1 \"C:\\a.lzh\" \"C:\\src\\*.*\""), 0);
  ASSERT_EQ(Shell(FPrefix.DriveC(), "lhasa t a.lzh"), 0);
  ASSERT_EQ(Run(u"e -x1m1 -c1 \"C:\\a.lzh\" \"C:\\out\\\" \"*.*\""), 0);
  EXPECT_TRUE(fs::is_directory(OnC("out/empty/deeper")));
  EXPECT_EQ(ReadLinuxFile(OnC("out/full/b.txt")), "b");
  ASSERT_EQ(Run(u"u -y -d1 \"C:\\a.lzh\" \"C:\\src\\*.*\""), 0);
  // The tree has two files and three folders, five entries in all. Updating from the same tree
  // replaces them and adds none a second time.
  EXPECT_EQ(FCount("C:\\a.lzh"), 5);
}
TEST_F(Unlha32Test, DamagedArchivesGiveErrorCodes) {
  WriteLinuxFile(OnC("src/a.txt"), MixedData(40000, 6));
  ASSERT_EQ(Run(u"a -y \"C:\\a.lzh\" \"C:\\src\\a.txt\""), 0);
  const std::string good = ReadLinuxFile(OnC("a.lzh"));
  std::string flipped = good;
  // The exclusive or with 0x55 changes four bits whatever the byte was. The header is short, so
  // the middle of the archive lies in the packed data and the damage has to show in decoding or in
  // the CRC.
  flipped[flipped.size() / 2] ^= 0x55;
  const std::vector<std::pair<const char*, std::string>> cases{
      {"truncated", good.substr(0, good.size() / 2)},
      {"data flipped", flipped},
      {"not an archive", "plain text, no archive"},
      {"empty", ""},
  };
  for (const auto& [label, bytes] : cases) {
    WriteLinuxFile(OnC("bad.lzh"), bytes);
    EXPECT_FALSE(FCheck("C:\\bad.lzh", 2)) << label;
    // Only a code other than 0 is asked for, since the kinds of damage may be answered by
    // different codes.
    EXPECT_NE(Run(u"e -c1 \"C:\\bad.lzh\" \"C:\\out\\\" \"*.*\""), 0) << label;
  }
}

// The first refusal's code is answered; every other member is extracted.
TEST_F(Unlha32Test, MembersTheFileSystemRefusesAreLeftOutAndTheOthersExtracted) {
  const std::string refused[] = {"...\\", ".. \\x.txt", "*?|<>\".txt", "tab\there.txt"};
  std::string archive = StoredLevel0("first.txt", "1");
  for (const std::string& name : refused) archive += StoredLevel0(name, "refused");
  // This name has 304 bytes, more than the 255 that a Linux file name may have. A level-0 header
  // keeps the length of the name in one byte, so the member takes a level-2 header.
  archive += Crafted({.Name = std::string(300, 'n') + ".txt", .Data = "refused"});
  WriteLinuxFile(OnC("names.lzh"), archive + StoredLevel0("last.txt", "2") + kEndMark);
  const lha_test::TFiles harmless{{"first.txt", "1"}, {"last.txt", "2"}};
  fs::remove_all(OnC("out"));
  // The first refusal now is "...\" as a path, which the file system turns down. In the flat run
  // below, the same member has no name part left and gives the other code.
  const int code = Run(u"x -c1 \"C:\\names.lzh\" \"C:\\out\\\"");
  EXPECT_EQ(code, LHA_ERROR_CANNOT_WRITE);
  EXPECT_TRUE(IsLhaMemberRefusal(code, GetLastError())) << GetLastError();
  EXPECT_EQ(lha_test::FilesBelow(OnC("out")), harmless);
  // Without folders the name part ".. \x.txt" gives is harmless, and "...\" has none.
  fs::remove_all(OnC("out"));
  EXPECT_EQ(Run(u"e -c1 \"C:\\names.lzh\" \"C:\\out\\\" \"*.*\""), LHA_ERROR_NOT_SAFE_PATH);
  // The flat run gives one file more than the run with folders: x.txt, whose folder part was what
  // had been refused.
  lha_test::TFiles flat = harmless;
  flat["x.txt"] = "refused";
  EXPECT_EQ(lha_test::FilesBelow(OnC("out")), flat);
}

// A write that fails for another reason than the name ends the extraction: its members are no
// members that the file system refuses.
TEST_F(Unlha32Test, AWriteThatFailsOtherwiseEndsTheExtraction) {
  WriteLinuxFile(OnC("src/a.txt"), MixedData(50000, 7));
  WriteLinuxFile(OnC("src/b.txt"), "b");
  ASSERT_EQ(Run(u"a -y \"C:\\a.lzh\" \"C:\\src\\*.*\""), 0);
  // Full disks, device errors and denied access are met at different stages: creating, writing,
  // and renaming to the final name.
  const std::vector<std::pair<TFileOperation, Cardinal>> faults{{TFileOperation::foWrite, ERROR_DISK_FULL},
                                                                {TFileOperation::foWrite, ERROR_IO_DEVICE},
                                                                {TFileOperation::foCreate, ERROR_DISK_FULL},
                                                                {TFileOperation::foCreate, ERROR_ACCESS_DENIED},
                                                                {TFileOperation::foRename, ERROR_ACCESS_DENIED}};
  for (const auto& [kind, error] : faults) {
    SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + "/" + std::to_string(error));
    fs::remove_all(OnC("out"));
    fs::create_directories(OnC("out"));
    TFaultScope scope;
    FileSystemFaults::Instance().FailNth(1, error, kind);
    const int code = Run(u"e -c1 \"C:\\a.lzh\" \"C:\\out\\\" \"*.*\"");
    // Read straight after the run, before the calls made by the checks can change it.
    const Cardinal cause = GetLastError();
    EXPECT_EQ(code, LHA_ERROR_CANNOT_WRITE);
    EXPECT_EQ(cause, error);
    EXPECT_FALSE(IsLhaMemberRefusal(code, cause));
    // An empty map means more than that a.txt is missing: b.txt was not tried after the failure,
    // and no temporary stayed, since every regular file would be listed.
    EXPECT_EQ(lha_test::FilesBelow(OnC("out")), lha_test::TFiles{});
  }
}

TEST_F(Unlha32Test, AnExtractionRemovesTheTemporariesThatEndedExtractionsLeft) {
  const pid_t child = fork();
  // _exit leaves at once, without running the exit handlers or flushing the buffers that the child
  // has copied from the test program.
  if (child == 0) _exit(0);
  // The child must be collected, as an ended process that nobody waited for still holds its
  // process ID. After this the number belongs to no running process.
  waitpid(child, nullptr, 0);
  const std::string ended = std::to_string(child);
  const std::string running = std::to_string(getpid());
  WriteLinuxFile(OnC("src/a.txt"), "a");
  WriteLinuxFile(OnC("src/sub/b.txt"), "b");
  ASSERT_EQ(Run(u"a -y -d1 \"C:\\a.lzh\" \"C:\\src\\*.*\""), 0);
  // Only the temporaries of its own members go: files of other names that look like them stay.
  const std::vector<std::pair<std::string, bool>> files{
      {"out/a.txt." + ended + ".tmp", false},   {"out/sub/B.TXT." + ended + ".tmp", false},
      {"out/x.lzh." + ended + ".tmp", true},    {"out/c.txt." + running + ".tmp", true},
      {"out/notes." + ended + ".txt", true},    {"out/report.tmp", true},
      {"out/a." + ended + "x.tmp", true},       {"out/scan.20240101.tmp", true},
      {"out/backup.1999.tmp", true},            {"out/Y40DATA.KFB.4000000.tmp", true},
      {"out/sub/a.txt." + ended + ".tmp", true}};
  for (const auto& [name, kept] : files) WriteLinuxFile(OnC(name), "left");
  ASSERT_EQ(Run(u"x -c1 \"C:\\a.lzh\" \"C:\\out\\\""), 0);
  for (const auto& [name, kept] : files) EXPECT_EQ(fs::exists(OnC(name)), kept) << name;
  EXPECT_EQ(ReadLinuxFile(OnC("out/sub/b.txt")), "b");
}

// Links that others made in the destination lead no member out of it: a folder that is a
// link, a file name that is a link, and a link at the name earlier versions gave the temporary.
TEST_F(Unlha32Test, AnExtractionWritesNothingThroughLinksInItsDestination) {
  WriteLinuxFile(OnC("src/f.txt"), "member data");
  WriteLinuxFile(OnC("src/sub/f.txt"), "member data");
  ASSERT_EQ(Run(u"a -y -d1 \"C:\\a.lzh\" \"C:\\src\\*.*\""), 0);
  // Beside drive C rather than on it, so that whatever turns up there came through a link.
  const fs::path outside = FPrefix.MakeFolder("outside");
  WriteLinuxFile(outside / "kept", "victim's");
  fs::create_directories(OnC("out"));
  fs::create_directory_symlink(outside, OnC("out/sub"));
  fs::create_symlink(outside / "kept", OnC("out/f.txt"));
  // Carries the ID of this very process, the one that extracts, so the link does not count as left
  // by an ended process.
  fs::create_symlink(outside / "kept", OnC("out/f.txt." + std::to_string(getpid()) + ".tmp"));
  // sub exists but is a link, so it is not accepted as the folder for sub/f.txt; that file would
  // otherwise land in outside.
  EXPECT_EQ(Run(u"x -c1 \"C:\\a.lzh\" \"C:\\out\\\""), LHA_ERROR_MAKEDIRECTORY);
  EXPECT_EQ(lha_test::FilesBelow(outside), (lha_test::TFiles{{"kept", "victim's"}}));
  // The link itself was replaced by a plain file with the member's data; the file it led to kept
  // its own bytes, as checked above.
  EXPECT_FALSE(fs::is_symlink(OnC("out/f.txt")));
  EXPECT_EQ(ReadLinuxFile(OnC("out/f.txt")), "member data");
}

// A stored member of 4 GiB + 8 bytes, its data a hole of the file but for the last 8 bytes,
// then a small member; of level 2 or 3.
constexpr std::uint64_t kBeyond4GiB = (std::uint64_t{1} << 32) + 8;

// Writes the header, skips the zeros and puts the tail behind them, so that the file claims over 4
// GiB but takes up little of the disk where holes are supported.
void WriteSparseArchive(const fs::path& file, int level) {
  const std::string tail = "the tail";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  // The CRC is worked out from the tail alone and still fits the whole data: this CRC starts at 0,
  // and zero bytes leave it at 0.
  out << CraftedHeader({.Name = "big.bin", .Data = tail, .Level = level, .Length = kBeyond4GiB, .PackedLength = kBeyond4GiB});
  // Moves on by the length less the 8 bytes of the tail, exactly 4 GiB. The skipped range reads as
  // zeros.
  out.seekp(static_cast<std::streamoff>(kBeyond4GiB - tail.size()), std::ios::cur);
  out << tail << Crafted({.Name = "after.txt", .Data = "after", .Level = level}) << kEndMark;
}

TEST_F(Unlha32Test, AMemberBeyond4GiBIsReadByItsFullLength) {
  for (const int level : {2, 3}) {
    WriteSparseArchive(OnC("big.lzh"), level);
    // The base header can hold only the low half of the size, which is 8. A reader that went by it
    // would look for the next header 8 bytes on, meet a zero there, take it for the end mark and
    // count one member.
    EXPECT_EQ(FCount("C:\\big.lzh"), 2) << level;
    EXPECT_TRUE(FCheck("C:\\big.lzh", 1)) << level;
    const auto members = ReadLhaMembers(u"C:\\big.lzh");
    ASSERT_TRUE(members) << level;
    EXPECT_EQ((*members)[0].Length, kBeyond4GiB) << level;
    EXPECT_EQ(Run(u"e -c1 \"C:\\big.lzh\" \"C:\\out\\\" \"after.txt\""), 0) << level;
    EXPECT_EQ(ReadLinuxFile(OnC("out/after.txt")), "after") << level;
    fs::remove_all(OnC("out"));
  }
  // The data matches its CRC only when the 4 GiB of zeros and the tail are decoded, which takes
  // a minute.
  if (std::getenv("LHA_FULL_SIZE") != nullptr) {
    EXPECT_TRUE(FCheck("C:\\big.lzh", 2));
  }
  // An archive written again carries such a member with its full sizes.
  WriteLinuxFile(OnC("claims.lzh"), Crafted({.Name = "claims.bin", .Data = "8 bytes!", .Length = kBeyond4GiB,
                                             .Method = "-lh5-"}) +
                                        StoredLevel0("ok.txt", "ok") + kEndMark);
  // The kept member claims 4 GiB + 8 bytes, but its 8 packed bytes are no such data. Deleting
  // another member must therefore copy it as it stands, without decoding it.
  ASSERT_EQ(Run(u"d -y \"C:\\claims.lzh\" \"ok.txt\""), 0);
  const auto kept = ReadLhaMembers(u"C:\\claims.lzh");
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->size(), 1u);
  EXPECT_EQ((*kept)[0].Length, kBeyond4GiB);
  EXPECT_EQ((*kept)[0].PackedLength, 8u);
  // A file of 4 GiB or more is refused before anything is read (sparse: nothing is written).
  WriteLinuxFile(OnC("src/huge.bin"), "");
  // Only the length of the file is set, to 4 GiB + 1 byte.
  fs::resize_file(OnC("src/huge.bin"), (std::uint64_t{1} << 32) + 1);
  EXPECT_EQ(Run(u"a -y \"C:\\huge.lzh\" \"C:\\src\\huge.bin\""), LHA_ERROR_TOO_LARGE);
  EXPECT_FALSE(fs::exists(OnC("huge.lzh")));
}

// Each case extracted with folders and without into C:\in\x: the files there are the harmless
// ones, and no file of the drive outside the folder (a bait in C:\ and in C:\in) is new or changed.
TEST_F(Unlha32Test, NothingLandsOutsideTheFolderAndTheHarmlessMembersArrive) {
  WriteLinuxFile(OnC("bait.txt"), "bait");
  WriteLinuxFile(OnC("in/bait.txt"), "bait");
  for (const lha_test::TPathCase& c : lha_test::PathCases()) {
    WriteLinuxFile(OnC("a.lzh"), c.Archive());
    // Taken anew for each case, after the archive is written: a.lzh itself lies outside the
    // folder, and its bytes differ from case to case.
    const lha_test::TFiles outside = lha_test::FilesBelow(FPrefix.DriveC(), OnC("in/x"));
    const std::pair<String, std::pair<int, lha_test::TFiles>> runs[] = {
        {u"x -c1 \"C:\\a.lzh\" \"C:\\in\\x\\\"", {c.FoldersCode, c.Folders}},
        {u"e -c1 \"C:\\a.lzh\" \"C:\\in\\x\\\" \"*.*\"", {c.FlatCode, c.Flat}}};
    for (const auto& [command, expected] : runs) {
      // Both runs extract into the same folder, so the files of the first must not count for the
      // second.
      fs::remove_all(OnC("in/x"));
      EXPECT_EQ(Run(command), expected.first) << c.Label << ": " << StringToUtf8(command);
      lha_test::TFiles inside = expected.second;
      // ok.txt is the last member of each archive, so it shows that a refusal before it did not
      // end the extraction.
      inside["ok.txt"] = "ok";
      EXPECT_EQ(lha_test::FilesBelow(OnC("in/x")), inside) << c.Label << ": " << StringToUtf8(command);
      EXPECT_EQ(lha_test::FilesBelow(FPrefix.DriveC(), OnC("in/x")), outside) << c.Label << ": " << StringToUtf8(command);
    }
  }
}

// Runs work with the allocations of the size (0: any) counted and the nth (from 1; 0: none)
// failing; whether an exception left it, and how many such allocations it made.
template <class Work>
std::pair<bool, long> WithFailingAllocation(std::size_t size, long nth, Work&& work) {
  TAllocationFaults& faults = AllocationFaults();
  // Arms the counter from zero. The work must not arm it itself, as there is only this one state.
  faults = TAllocationFaults{true, size, 0, nth};
  bool thrown = false;
  try {
    work();
  } catch (...) {
    thrown = true;
  }
  // The count is taken before the reset, which happens after an exception too, so the checks that
  // follow allocate undisturbed.
  const long count = faults.Count;
  faults = TAllocationFaults();
  return {thrown, count};
}

// Fails each allocation of the size that work makes in turn; no exception may leave it.
template <class Work>
void FailEachAllocation(const char* label, std::size_t size, Work&& work) {
  // A first run with no failure finds how many allocations there are: with three, the work runs
  // four times in all. It must therefore bear being repeated. A count of 0 would test nothing, so
  // it is an error.
  const long count = WithFailingAllocation(size, 0, work).second;
  ASSERT_GT(count, 0) << label;
  for (long nth = 1; nth <= count; ++nth) {
    EXPECT_FALSE(WithFailingAllocation(size, nth, work).first) << label << ": allocation " << nth << " of " << count;
  }
}

// The archive is read in blocks of 64 KiB, the first allocated in liblhasa's read callback; each
// such allocation failing in turn, and each allocation of the find entries, is answered as a
// failure: no exception leaves an entry, none crosses liblhasa.
TEST_F(Unlha32Test, AFailedAllocationInAnEntryIsAnsweredAsAFailure) {
  WriteLinuxFile(OnC("src/a.txt"), MixedData(20000, 7));
  WriteLinuxFile(OnC("src/sub/b.txt"), "b");
  ASSERT_EQ(Run(u"a -y -d1 \"C:\\a.lzh\" \"C:\\src\\*.*\""), 0);
  auto* open = GetProcAddressAs<TUnlhaOpenArchive>(FModule, "UnlhaOpenArchive");
  // The line is captured by value, since it is a parameter of the outer call, which has returned
  // by the time the inner function runs.
  const auto unlha = [&](const char* line) { return [&, line] { FUnlha(0, line, nullptr, 0); }; };
  // These leave the archive fit for the next round: add puts a.txt in place of itself, and delete
  // names no member. Their answers are not looked at, only whether an exception gets out.
  const std::vector<std::pair<const char*, std::function<void()>>> readers{
      {"check", [&] { FCheck("C:\\a.lzh", 2); }},
      {"count", [&] { FCount("C:\\a.lzh"); }},
      {"extract", unlha("x -c1 \"C:\\a.lzh\" \"C:\\out\\\"")},
      {"add", unlha("a -y \"C:\\a.lzh\" \"C:\\src\\a.txt\"")},
      {"delete", unlha("d -y \"C:\\a.lzh\" \"missing.txt\"")},
      {"open", [&] { GetProcAddressAs<TUnlhaCloseArchive>(FModule, "UnlhaCloseArchive")(open(0, "C:\\a.lzh", 2)); }},
  };
  for (const auto& [label, entry] : readers) FailEachAllocation(label, 1 << 16, entry);

  // Opened before the counting, so that only the search itself meets the failures and one handle
  // serves every round.
  const HARC archive = open(0, "C:\\a.lzh", 2);
  ASSERT_NE(archive, 0u);
  auto* first = GetProcAddressAs<TUnlhaFindFirst>(FModule, "UnlhaFindFirst");
  auto* next = GetProcAddressAs<TUnlhaFindNext>(FModule, "UnlhaFindNext");
  auto* name = GetProcAddressAs<TUnlhaGetArcFileName>(FModule, "UnlhaGetArcFileName");
  INDIVIDUALINFO info;
  char buffer[64];
  FailEachAllocation("find", 0, [&] {
    // Ends on any answer but 0, so a search broken off by a failed allocation stops just like one
    // that has found everything.
    for (int found = first(archive, "*.txt", &info); found == 0; found = next(archive, &info)) {
    }
    name(archive, buffer, sizeof buffer);
  });
}

// A level-0 header of a stored member that claims 4 GiB - 1 bytes and holds a few.
std::string Liar4GiB() {
  std::string member = StoredLevel0("liar.bin", "short");
  // The header starts with its size and checksum, one byte each, and the method's five characters.
  // So the packed size stands at 7 and the full size at 11, four bytes each.
  for (int at : {7, 11}) member.replace(at, 4, "\xFF\xFF\xFF\xFF");
  unsigned sum = 0;
  // Sums the header again, or the altered sizes would be turned down for their checksum before
  // anyone acted on them. The name has 8 bytes, so the size byte is 30 and bytes 2 to 31 are added
  // up.
  for (std::size_t i = 2; i < 2u + static_cast<unsigned char>(member[0]); ++i) sum += static_cast<unsigned char>(member[i]);
  member[1] = static_cast<char>(sum & 0xFF);
  return member + kEndMark;
}

// Runs work in a child whose address space may grow by headroom at most; its exit status.
template <class Work>
int InBoundedMemory(std::size_t headroom, Work work) {
  const pid_t child = fork();
  if (child == 0) {
    // The first number in statm is the size of the whole address space in pages. The limit counts
    // that space, not the memory in use, so the headroom goes on top of what the fork already has.
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    const rlimit bound{limit, limit};
    setrlimit(RLIMIT_AS, &bound);
    // The limit ends with the child and does not touch later tests. The answer of work becomes the
    // exit code, so it must lie between 0 and 255.
    _exit(work());
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A death by signal is told apart as a shell does it: signal 9 gives 137.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(Unlha32Test, ArchivesThatClaimMuchAreReadInBoundedMemory) {
  WriteLinuxFile(OnC("liar.lzh"), Liar4GiB());
  // 192 MiB, three times the headroom of 64 MiB below: extraction succeeds only if the member is
  // never held whole in memory.
  constexpr std::size_t kBomb = 192 << 20;
  TLhaMember bomb = PackLhaMember("zeros.bin", std::vector<std::uint8_t>(kBomb, 0), 0x20, 1450000000);
  ASSERT_LT(bomb.PackedLength, 4096u);
  ASSERT_TRUE(WriteLhaArchive(u"C:\\bomb.lzh", {bomb}));
  // Checks made in the child would not reach this process, so each step has its own exit code: 3,
  // for instance, means that the check of bomb.lzh failed.
  const int status = InBoundedMemory(64 << 20, [&] {
    if (FCheck("C:\\liar.lzh", 2)) return 1;
    if (Run(u"e -c1 \"C:\\liar.lzh\" \"C:\\liar\\\" \"*.*\"") == 0) return 2;
    if (!FCheck("C:\\bomb.lzh", 2)) return 3;
    if (Run(u"x -c1 \"C:\\bomb.lzh\" \"C:\\bomb\\\"") != 0) return 4;
    return 0;
  });
  EXPECT_EQ(status, 0);
  // The child worked on the same disk, so its files can be checked here: no trace of the member
  // that broke off, and the other at its full size.
  EXPECT_FALSE(fs::exists(OnC("liar/liar.bin")));
  EXPECT_EQ(fs::file_size(OnC("bomb/zeros.bin")), kBomb);
}

TEST(LhaCommandTest, LinesAreTakenApartLiterally) {
  TLhaCommand command;
  ASSERT_TRUE(ParseLhaCommand("e -x1m1 -c1 -y -+ -n -jsb \"C:\\a b\\Z.lzh\" \"C:\\dir\\\\\" \"*.*\" -jf0", command));
  EXPECT_EQ(command.Letter, 'e');
  // "-x1m1" is split into two switches, while "jsb" and "jf0" stay whole. A set is compared, so
  // the order of the switches does not matter.
  EXPECT_EQ(command.Switches, (std::set<std::string>{"x1", "m1", "c1", "y", "+", "n", "jsb", "jf0"}));
  // The two backslashes at the end of the folder are kept as they stand, and none of them escapes
  // the quote.
  EXPECT_EQ(command.Arguments, (std::vector<String>{u"C:\\a b\\Z.lzh", u"C:\\dir\\\\", u"*.*"}));
  EXPECT_FALSE(ParseLhaCommand("a \"C:\\unclosed", command));
  EXPECT_FALSE(ParseLhaCommand("", command));
}

}  // namespace
