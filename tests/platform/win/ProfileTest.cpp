/*
 * Tests reading and writing of INI files through the private profile functions and through
 * TIniFile, which works on the same files. Every test starts from one fixture text written in code
 * page 932, with mixed line ends, quotes, blanks and a repeated section. Reads are compared with
 * expected values, while writes are mostly judged by the bytes left on disk or by reading the file
 * again. Two tests cover writes that cannot complete, because another open denies them or because
 * a file operation fails, and require the old content to survive.
 */
#include "platform/win/Profile.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "platform/rtl/Cp932.h"
#include "platform/win/FileFaults.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "tests/platform/win/FileTestSupport.h"

namespace fs = std::filesystem;

namespace {

const String kIni = u"C:\\conf\\menu.ini";

// Code page 932 bytes of a text, as the file holds it.
std::string Bytes(const String& text) { return StringToAnsi(text); }

// The irregularities are deliberate: the Version line ends in a lone line feed, the Path line in a
// lone carriage return, and the last line has no end at all. Menu and menu are one name to a
// look-up, so the second is reachable only once the first is gone.
const String kFixture =
    u"; leading comment\r\n"
    u"top=before any section\r\n"
    u"[Menu]\r\n"
    u"Title = \"勤怠管理\"\r\n"
    u"  Version=  2016年01月版  \n"
    u"Path='C:\\Prog'\r"
    u"Empty=\r\n"
    u"NoEquals\r\n"
    u"\r\n"
    u"[menu]\r\n"
    u"Title=second\r\n"
    u"[Other]\r\n"
    u"N=12abc\r\n"
    u"Neg=-5";

class ProfileTest : public TPrefixTest {
 protected:
  void SetUp() override { WriteLinuxFile(IniPath(), Bytes(kFixture)); }
  fs::path IniPath() const { return OnC("conf/menu.ini"); }
  std::string OnDisk() const { return ReadLinuxFile(IniPath()); }
};

TEST_F(ProfileTest, ReadsKeysWithTheWindowsRules) {
  const std::vector<std::tuple<String, String, String>> cases = {
      {u"Menu", u"Title", u"勤怠管理"},         // double quotes removed
      {u"MENU", u" version ", u"2016年01月版"},  // names without case, trimmed
      {u"Menu", u"Path", u"C:\\Prog"},          // single quotes removed
      {u"Menu", u"Empty", u""},                 // an empty value is no default
      {u"Menu", u"NoEquals", u"def"},           // a line without "=" is no key
      {u"menu", u"title", u"勤怠管理"},         // the first section of a name wins
      {u"Other", u"Missing", u"def"},
      {u"None", u"Title", u"def"},
      {u"", u"top", u"def"},  // lines before the first header belong to no section
  };
  for (const auto& [section, key, expected] : cases) {
    EXPECT_EQ(GetPrivateProfileString(section, key, u"def", kIni), expected)
        << StringToUtf8(section) << "." << StringToUtf8(key);
  }
  // The default is trimmed at its end like a value read from the file.
  EXPECT_EQ(GetPrivateProfileString(u"Menu", u"x", u"def  ", kIni), u"def");
  EXPECT_EQ(GetPrivateProfileString(u"Menu", u"Title", u"def", u"C:\\conf\\missing.ini"), u"def");
}

TEST_F(ProfileTest, IntegersTakeTheLeadingDigits) {
  const std::vector<std::tuple<String, String, Integer>> cases = {
      {u"Other", u"N", 12}, {u"Other", u"Neg", -5}, {u"Menu", u"Empty", 7}, {u"Menu", u"Title", 0}, {u"x", u"y", 7}};
  // The default 7 separates two cases: an empty value counts as missing and gives 7, while a text
  // without leading digits gives 0. 12abc gives 12.
  for (const auto& [section, key, expected] : cases) {
    EXPECT_EQ(GetPrivateProfileInt(section, key, 7, kIni), expected) << StringToUtf8(key);
  }
}

TEST_F(ProfileTest, ListsSectionsKeysAndLines) {
  // The section list keeps both spellings of the repeated name, but the key list comes from the
  // first one only. NoEquals is absent from the keys yet present among the lines of the section,
  // where blanks around "=" are removed and quotes stay.
  EXPECT_EQ(GetPrivateProfileSectionNames(kIni), (std::vector<String>{u"Menu", u"menu", u"Other"}));
  EXPECT_EQ(GetPrivateProfileKeyNames(u"menu", kIni), (std::vector<String>{u"Title", u"Version", u"Path", u"Empty"}));
  EXPECT_EQ(GetPrivateProfileSection(u"Menu", kIni),
            (std::vector<String>{u"Title=\"勤怠管理\"", u"Version=2016年01月版", u"Path='C:\\Prog'", u"Empty=",
                                 u"NoEquals"}));
  EXPECT_TRUE(GetPrivateProfileSectionNames(u"C:\\conf\\missing.ini").empty());
}

TEST_F(ProfileTest, WritesChangeOnlyTheirLines) {
  ASSERT_TRUE(WritePrivateProfileString(u"MENU", u"version", u"2017年", kIni));
  ASSERT_TRUE(WritePrivateProfileString(u"Menu", u"New", u"値", kIni));
  ASSERT_TRUE(WritePrivateProfileString(u"Added", u"k", u"v", kIni));
  // The replaced line keeps the key's spelling from the file, not the caller's, and loses its
  // indent. New goes before the blank line that closes the section, and Added goes to the end,
  // after the unfinished last line gets its line end. The lone line ends have become CR LF as
  // well.
  EXPECT_EQ(OnDisk(), Bytes(u"; leading comment\r\n"
                            u"top=before any section\r\n"
                            u"[Menu]\r\n"
                            u"Title = \"勤怠管理\"\r\n"
                            u"Version=2017年\r\n"
                            u"Path='C:\\Prog'\r\n"
                            u"Empty=\r\n"
                            u"NoEquals\r\n"
                            u"New=値\r\n"
                            u"\r\n"
                            u"[menu]\r\n"
                            u"Title=second\r\n"
                            u"[Other]\r\n"
                            u"N=12abc\r\n"
                            u"Neg=-5\r\n"
                            u"[Added]\r\n"
                            u"k=v\r\n"));

  // A missing value deletes the key and a missing key deletes the whole section. Deleting a key
  // that is not there still succeeds.
  ASSERT_TRUE(WritePrivateProfileString(u"Menu", u"Path", std::nullopt, kIni));
  ASSERT_TRUE(WritePrivateProfileString(u"OTHER", std::nullopt, std::nullopt, kIni));
  ASSERT_TRUE(WritePrivateProfileString(u"Menu", u"Absent", std::nullopt, kIni));
  EXPECT_EQ(GetPrivateProfileKeyNames(u"Menu", kIni), (std::vector<String>{u"Title", u"Version", u"Empty", u"New"}));
  EXPECT_EQ(GetPrivateProfileSectionNames(kIni), (std::vector<String>{u"Menu", u"menu", u"Added"}));
}

TEST_F(ProfileTest, AWriteCreatesTheFileButNotItsFolder) {
  ASSERT_TRUE(WritePrivateProfileString(u"s", u"k", u"v", u"C:\\conf\\new.ini"));
  EXPECT_EQ(ReadLinuxFile(OnC("conf/new.ini")), "[s]\r\nk=v\r\n");
  EXPECT_FALSE(WritePrivateProfileString(u"s", u"k", u"v", u"C:\\nowhere\\new.ini"));
  EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST_F(ProfileTest, LineBreaksInAWrittenValueCannotAddLines) {
  // Each carriage return and each line feed becomes one blank, so a CR LF pair leaves two and
  // [Evil] stays inside the value.
  ASSERT_TRUE(WritePrivateProfileString(u"Other", u"N", u"a\r\n[Evil]\r\nAppDir=x", kIni));
  EXPECT_EQ(GetPrivateProfileString(u"Other", u"N", u"", kIni), u"a  [Evil]  AppDir=x");
  EXPECT_EQ(GetPrivateProfileSectionNames(kIni), (std::vector<String>{u"Menu", u"menu", u"Other"}));
}

TEST_F(ProfileTest, AnOpenThatDeniesWritersStopsAWrite) {
  const std::string before = OnDisk();
  // This open shares reading only, so it blocks writers for as long as the reader lives.
  std::unique_ptr<TWinFile> reader = CreateFile(kIni, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(reader, nullptr);
  EXPECT_FALSE(WritePrivateProfileString(u"Menu", u"Title", u"x", kIni));
  EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
  TIniFile ini(kIni);
  // The class reports the failed write as an exception, where the function returns false and sets
  // the last error.
  EXPECT_THROW(ini.WriteString(u"Menu", u"Title", u"x"), EIniFileException);
  EXPECT_THROW(ini.EraseSection(u"Menu"), EIniFileException);
  // Readers share everything.
  EXPECT_EQ(ini.ReadString(u"Menu", u"Title", u""), u"勤怠管理");
  reader.reset();
  EXPECT_EQ(OnDisk(), before);
}

TEST_F(ProfileTest, AWriteFailingAtAnyFileOperationLeavesTheOldFile) {
  const std::string before = OnDisk();
  FileSystemFaults::Instance().ResetCounts();
  // A first write without faults counts the file operations and records the finished content; the
  // loop then repeats the write and makes each operation fail in turn.
  ASSERT_TRUE(WritePrivateProfileString(u"Menu", u"Title", u"new", kIni));
  const int operations = FileSystemFaults::Instance().Count();
  const std::string after = OnDisk();
  // Guards the loop against passing because hardly any operation was counted.
  ASSERT_GT(operations, 3);
  for (int nth = 1; nth <= operations; ++nth) {
    WriteLinuxFile(IniPath(), before);
    FileSystemFaults::Instance().FailNth(nth, ERROR_DISK_FULL);
    const bool written = WritePrivateProfileString(u"Menu", u"Title", u"new", kIni);
    // The fault is cleared before the checks, so that it cannot strike anything after the write.
    FileSystemFaults::Instance().Clear();
    // A write may succeed in spite of a failed operation, but its answer must match the disk: true
    // with the complete new content, false with the old.
    EXPECT_EQ(OnDisk(), written ? after : before) << "failing operation " << nth;
    // Only the INI file may remain in the folder; a temporary file left behind would make the
    // count 2.
    EXPECT_EQ(std::distance(fs::directory_iterator(OnC("conf")), fs::directory_iterator()), 1) << nth;
  }
}

TEST_F(ProfileTest, TheIniFileClassWorksOnTheProfile) {
  TIniFile ini(kIni);
  TStringList list;
  ini.ReadSections(list);
  EXPECT_EQ(list.Text(), u"Menu\r\nmenu\r\nOther\r\n");
  ini.ReadSectionValues(u"Other", list);
  EXPECT_EQ(list.Text(), u"N=12abc\r\nNeg=-5\r\n");
  ini.WriteInteger(u"Size", u"Width", 1024);
  // A second object reads the value back, with the names in other cases, so the number must have
  // reached the file and not just the first object.
  EXPECT_EQ(TIniFile(kIni).ReadInteger(u"size", u"WIDTH", -1), 1024);
  ini.DeleteKey(u"Size", u"Width");
  EXPECT_FALSE(ini.ValueExists(u"Size", u"Width"));
  EXPECT_TRUE(ini.SectionExists(u"Menu"));
  ini.EraseSection(u"Menu");
  // The second section of the name is now the first.
  EXPECT_EQ(ini.ReadString(u"Menu", u"Title", u""), u"second");
}

}  // namespace
