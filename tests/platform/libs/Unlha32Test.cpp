#include "platform/libs/Unlha32.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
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
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

class Unlha32Test : public TPrefixTest {
 protected:
  void SetUp() override {
    FModule = LoadLibrary(Unlha32Name);
    ASSERT_NE(FModule, 0u);
    FUnlha = GetProcAddressAs<TUnlha>(FModule, "Unlha");
    FCheck = GetProcAddressAs<TUnlhaCheckArchive>(FModule, "UnlhaCheckArchive");
    FCount = GetProcAddressAs<TUnlhaGetFileCount>(FModule, "UnlhaGetFileCount");
  }
  void TearDown() override { FreeLibrary(FModule); }

  int Run(const String& line) { return FUnlha(0, StringToAnsi(line).c_str(), nullptr, 0); }

  // Runs a shell command in folder; its exit status.
  static int Shell(const fs::path& folder, const std::string& command) {
    return std::system(("cd '" + folder.string() + "' && " + command + " >/dev/null 2>&1").c_str());
  }

  HMODULE FModule = 0;
  TUnlha* FUnlha = nullptr;
  TUnlhaCheckArchive* FCheck = nullptr;
  TUnlhaGetFileCount* FCount = nullptr;
};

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
  EXPECT_LT((*members)[0].PackedLength, (*members)[0].Length / 2);
  EXPECT_EQ((*members)[1].Method, "-lh0-");
}

TEST_F(Unlha32Test, ArchivesOfJlhaWithFoldersAndJapaneseNamesAreExtracted) {
  WriteLinuxFile(OnC("j/給与/表ソ.txt"), "japanese");
  WriteLinuxFile(OnC("j/a.txt"), MixedData(20000, 3));
  for (const std::string level : {"0", "1", "2"}) {
    fs::remove_all(OnC("x"));
    fs::remove_all(OnC("flat"));
    fs::remove(OnC("j.lzh"));
    ASSERT_EQ(Shell(OnC("j"), "jlha ay" + level + " ../j.lzh a.txt 給与/表ソ.txt"), 0) << level;
    ASSERT_EQ(Run(u"e -x1m1 -c1 -y -+ -n -jsb \"C:\\j.lzh\" \"C:\\x\\\\\" \"*.*\" -jf0"), 0) << level;
    EXPECT_EQ(ReadLinuxFile(OnC("x/a.txt")), ReadLinuxFile(OnC("j/a.txt"))) << level;
    EXPECT_EQ(ReadLinuxFile(OnC("x/給与/表ソ.txt")), "japanese") << level;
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
  for (const TCase& c : {TCase{u"c0", true, "archived"}, TCase{u"c0", false, "local"}, TCase{u"c1", false, "archived"},
                         TCase{u"jn", true, "local"}}) {
    WriteLinuxFile(OnC("dst/a.txt"), "local");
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
  EXPECT_EQ(FCount("C:\\a.lzh"), 2);
  ASSERT_EQ(Run(u"d -y -+ -n \"C:\\a.lzh\" \"a.txt\""), 0);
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
  FileSystemFaults::Instance().FailNth(1, ERROR_DISK_FULL, TFileOperation::foWrite);
  EXPECT_EQ(Run(u"a -y \"C:\\a.lzh\" \"C:\\src\\b.txt\""), LHA_ERROR_CANNOT_WRITE);
  EXPECT_TRUE(ReadLinuxFile(OnC("a.lzh")) == before);
  for (const auto& entry : fs::directory_iterator(FPrefix.DriveC())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

// A level-0 header naming path, with its data stored.
std::string StoredLevel0(const std::string& path, const std::string& data) {
  TLhaMember member = PackLhaMember(path, std::vector<std::uint8_t>(data.begin(), data.end()), 0x20, 0);
  std::string header;
  header += "-lh0-";
  const auto put32 = [&](std::size_t v) {
    for (int i = 0; i < 4; ++i) header += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put32(data.size());
  put32(data.size());
  put32(0x00210000);
  header += '\x20';
  header += '\0';
  header += static_cast<char>(path.size());
  header += path;
  header += static_cast<char>(member.Crc & 0xFF);
  header += static_cast<char>(member.Crc >> 8);
  unsigned sum = 0;
  for (char c : header) sum += static_cast<unsigned char>(c);
  return std::string(1, static_cast<char>(header.size())) + static_cast<char>(sum & 0xFF) + header + data;
}

TEST_F(Unlha32Test, RootedNamesLandInsideTheFolderAndClimbingOnesAreLeftOut) {
  WriteLinuxFile(OnC("evil.lzh"), StoredLevel0("..\\..\\escaped.txt", "bad") + StoredLevel0("\\sub\\rooted.txt", "r") +
                                      StoredLevel0("/slash.txt", "s") + StoredLevel0("C:drive.txt", "d") +
                                      StoredLevel0("C:\\abs.txt", "a") + StoredLevel0("x\\..\\..\\up.txt", "bad") +
                                      StoredLevel0("ok.txt", "good") + std::string(1, '\0'));
  ASSERT_EQ(FCount("C:\\evil.lzh"), 7);
  EXPECT_EQ(Run(u"e -x1m1 -c1 \"C:\\evil.lzh\" \"C:\\in\\x\\\" \"*.*\""), LHA_ERROR_NOT_SAFE_PATH);
  const std::vector<std::pair<std::string, std::string>> written{
      {"sub/rooted.txt", "r"}, {"slash.txt", "s"}, {"drive.txt", "d"}, {"abs.txt", "a"}, {"ok.txt", "good"}};
  for (const auto& [name, data] : written) EXPECT_EQ(ReadLinuxFile(OnC("in/x/" + name)), data) << name;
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
  WriteLinuxFile(OnC("dots.lzh"), StoredLevel0("x\\..", "bad") + StoredLevel0("ok.txt", "good") + std::string(1, '\0'));
  EXPECT_EQ(Run(u"e -c1 \"C:\\dots.lzh\" \"C:\\flat2\\\" \"*.*\""), LHA_ERROR_NOT_SAFE_PATH);
  EXPECT_EQ(std::distance(fs::directory_iterator(OnC("flat2")), fs::directory_iterator()), 1);
}

// A level-0 folder or link entry as LHA programs for Unix write it.
std::string Level0Entry(const std::string& name) {
  std::string entry = StoredLevel0(name, "");
  entry.replace(2, 5, "-lhd-");
  unsigned sum = 0;
  for (std::size_t i = 2; i < 2u + static_cast<unsigned char>(entry[0]); ++i) sum += static_cast<unsigned char>(entry[i]);
  entry[1] = static_cast<char>(sum & 0xFF);
  return entry;
}

TEST_F(Unlha32Test, LinksAreRefusedAndLevel0FolderEntriesAreRead) {
  WriteLinuxFile(OnC("unix.lzh"), Level0Entry("lnk|/etc") + Level0Entry("empty") + Level0Entry("dir/") +
                                      StoredLevel0("lnk\\in.txt", "in") + StoredLevel0("ok.txt", "good") +
                                      std::string(1, '\0'));
  EXPECT_TRUE(FCheck("C:\\unix.lzh", 2));
  EXPECT_EQ(FCount("C:\\unix.lzh"), 5);
  EXPECT_EQ(Run(u"x -c1 \"C:\\unix.lzh\" \"C:\\out\\\""), LHA_ERROR_LINK_MEMBER);
  EXPECT_TRUE(fs::is_directory(OnC("out/empty")));
  EXPECT_TRUE(fs::is_directory(OnC("out/dir")));
  EXPECT_FALSE(fs::is_symlink(OnC("out/lnk")));
  EXPECT_EQ(ReadLinuxFile(OnC("out/lnk/in.txt")), "in");
  EXPECT_EQ(ReadLinuxFile(OnC("out/ok.txt")), "good");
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
  EXPECT_EQ(FCount("C:\\a.lzh"), 5);
}
TEST_F(Unlha32Test, DamagedArchivesGiveErrorCodes) {
  WriteLinuxFile(OnC("src/a.txt"), MixedData(40000, 6));
  ASSERT_EQ(Run(u"a -y \"C:\\a.lzh\" \"C:\\src\\a.txt\""), 0);
  const std::string good = ReadLinuxFile(OnC("a.lzh"));
  std::string flipped = good;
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
    EXPECT_NE(Run(u"e -c1 \"C:\\bad.lzh\" \"C:\\out\\\" \"*.*\""), 0) << label;
  }
}

// A level-2 header of a stored member whose 64-bit sizes claim more than 4 GiB, while its
// 32-bit fields hold their low halves; the data is what the low halves describe.
std::string StoredBeyond4GiB(const std::string& name, const std::string& data) {
  const std::uint64_t claimed = (std::uint64_t{1} << 32) + data.size();
  const std::uint16_t crc = PackLhaMember(name, std::vector<std::uint8_t>(data.begin(), data.end()), 0x20, 0).Crc;
  std::string out;
  const auto put = [&](std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  put(0, 2);
  out += "-lh0-";
  put(claimed, 4);
  put(claimed, 4);
  put(1450000000, 4);
  out += '\x20';
  out += '\x02';
  put(crc, 2);
  out += 'M';
  put(5, 2);
  out += '\0';
  const std::size_t headerCrcAt = out.size();
  put(0, 2);
  put(3 + name.size(), 2);
  out += '\x01';
  out += name;
  put(3 + 16, 2);
  out += '\x42';
  put(claimed, 8);
  put(claimed, 8);
  put(0, 2);
  out[0] = static_cast<char>(out.size() & 0xFF);
  out[1] = static_cast<char>(out.size() >> 8);
  const std::uint16_t headerCrc = LhaCrc16(reinterpret_cast<const std::uint8_t*>(out.data()), out.size());
  out[headerCrcAt] = static_cast<char>(headerCrc & 0xFF);
  out[headerCrcAt + 1] = static_cast<char>(headerCrc >> 8);
  return out + data;
}

TEST_F(Unlha32Test, AMemberBeyond4GiBIsRefusedNotCutShort) {
  WriteLinuxFile(OnC("big.lzh"), StoredBeyond4GiB("big.bin", "low half") + std::string(1, '\0'));
  EXPECT_FALSE(FCheck("C:\\big.lzh", 1));
  EXPECT_EQ(FCount("C:\\big.lzh"), -1);
  EXPECT_NE(Run(u"e -c1 \"C:\\big.lzh\" \"C:\\out\\\" \"*.*\""), 0);
  EXPECT_FALSE(fs::exists(OnC("out/big.bin")));
  // A file of 4 GiB or more is refused before anything is read (sparse: nothing is written).
  WriteLinuxFile(OnC("src/huge.bin"), "");
  fs::resize_file(OnC("src/huge.bin"), (std::uint64_t{1} << 32) + 1);
  EXPECT_EQ(Run(u"a -y \"C:\\huge.lzh\" \"C:\\src\\huge.bin\""), LHA_ERROR_TOO_LARGE);
  EXPECT_FALSE(fs::exists(OnC("huge.lzh")));
}

// A level-0 header of a stored member that claims 4 GiB - 1 bytes and holds a few.
std::string Liar4GiB() {
  std::string member = StoredLevel0("liar.bin", "short");
  for (int at : {7, 11}) member.replace(at, 4, "\xFF\xFF\xFF\xFF");
  unsigned sum = 0;
  for (std::size_t i = 2; i < 2u + static_cast<unsigned char>(member[0]); ++i) sum += static_cast<unsigned char>(member[i]);
  member[1] = static_cast<char>(sum & 0xFF);
  return member + std::string(1, '\0');
}

// Runs work in a child whose address space may grow by headroom at most; its exit status.
template <class Work>
int InBoundedMemory(std::size_t headroom, Work work) {
  const pid_t child = fork();
  if (child == 0) {
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + headroom;
    const rlimit bound{limit, limit};
    setrlimit(RLIMIT_AS, &bound);
    _exit(work());
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(Unlha32Test, ArchivesThatClaimMuchAreReadInBoundedMemory) {
  WriteLinuxFile(OnC("liar.lzh"), Liar4GiB());
  constexpr std::size_t kBomb = 192 << 20;
  TLhaMember bomb = PackLhaMember("zeros.bin", std::vector<std::uint8_t>(kBomb, 0), 0x20, 1450000000);
  ASSERT_LT(bomb.PackedLength, 4096u);
  ASSERT_TRUE(WriteLhaArchive(u"C:\\bomb.lzh", {bomb}));
  const int status = InBoundedMemory(64 << 20, [&] {
    if (FCheck("C:\\liar.lzh", 2)) return 1;
    if (Run(u"e -c1 \"C:\\liar.lzh\" \"C:\\liar\\\" \"*.*\"") == 0) return 2;
    if (!FCheck("C:\\bomb.lzh", 2)) return 3;
    if (Run(u"x -c1 \"C:\\bomb.lzh\" \"C:\\bomb\\\"") != 0) return 4;
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(fs::exists(OnC("liar/liar.bin")));
  EXPECT_EQ(fs::file_size(OnC("bomb/zeros.bin")), kBomb);
}

TEST(LhaCommandTest, LinesAreTakenApartLiterally) {
  TLhaCommand command;
  ASSERT_TRUE(ParseLhaCommand("e -x1m1 -c1 -y -+ -n -jsb \"C:\\a b\\Z.lzh\" \"C:\\dir\\\\\" \"*.*\" -jf0", command));
  EXPECT_EQ(command.Letter, 'e');
  EXPECT_EQ(command.Switches, (std::set<std::string>{"x1", "m1", "c1", "y", "+", "n", "jsb", "jf0"}));
  EXPECT_EQ(command.Arguments, (std::vector<String>{u"C:\\a b\\Z.lzh", u"C:\\dir\\\\", u"*.*"}));
  EXPECT_FALSE(ParseLhaCommand("a \"C:\\unclosed", command));
  EXPECT_FALSE(ParseLhaCommand("", command));
}

}  // namespace
