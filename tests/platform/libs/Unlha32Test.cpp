#include "platform/libs/Unlha32.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/libs/LhaArchive.h"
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
  ASSERT_EQ(Shell(OnC("out"), "lha t ZELDT.lzh"), 0);
  ASSERT_EQ(Shell(OnC("out"), "mkdir x && cd x && lha xq ../ZELDT.lzh"), 0);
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

TEST_F(Unlha32Test, ClimbingMembersStayInsideTheFolder) {
  WriteLinuxFile(OnC("evil.lzh"), StoredLevel0("..\\..\\escaped.txt", "bad") + StoredLevel0("C:\\abs.txt", "bad") +
                                      StoredLevel0("ok.txt", "good") + std::string(1, '\0'));
  ASSERT_EQ(FCount("C:\\evil.lzh"), 3);
  EXPECT_EQ(Run(u"e -x1m1 -c1 \"C:\\evil.lzh\" \"C:\\in\\x\\\" \"*.*\""), LHA_ERROR_NOT_SAFE_PATH);
  EXPECT_FALSE(fs::exists(OnC("escaped.txt")));
  EXPECT_FALSE(fs::exists(OnC("in/escaped.txt")));
  EXPECT_FALSE(fs::exists(OnC("abs.txt")));
  EXPECT_EQ(ReadLinuxFile(OnC("in/x/ok.txt")), "good");
  ASSERT_EQ(Run(u"e -c1 \"C:\\evil.lzh\" \"C:\\flat\\\" \"*.*\""), 0);
  EXPECT_EQ(ReadLinuxFile(OnC("flat/escaped.txt")), "bad");
  EXPECT_EQ(ReadLinuxFile(OnC("flat/abs.txt")), "bad");
  // Without its folders a name still may not carry a drive, nor be a folder of its own.
  WriteLinuxFile(OnC("drive.lzh"), StoredLevel0("C:drive.txt", "bad") + StoredLevel0("x\\..", "bad") +
                                       StoredLevel0("ok.txt", "good") + std::string(1, '\0'));
  EXPECT_EQ(Run(u"e -c1 \"C:\\drive.lzh\" \"C:\\flat2\\\" \"*.*\""), LHA_ERROR_NOT_SAFE_PATH);
  EXPECT_EQ(ReadLinuxFile(OnC("flat2/ok.txt")), "good");
  EXPECT_EQ(std::distance(fs::directory_iterator(OnC("flat2")), fs::directory_iterator()), 1);
  EXPECT_FALSE(fs::exists(OnC("drive.txt")));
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
