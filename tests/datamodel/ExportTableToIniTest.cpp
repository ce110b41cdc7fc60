// The ini-file backup of a table.

#include "datamodel/Y40DBCommon.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <vector>

#include "foundation/ssCrypt.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Exception.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

// Exports rows of a small table, BAK, to an ini file in a Windows folder and compares that file
// with text the tests build themselves. SetUp creates the table and the folder; a test then
// inserts rows, calls ExportTableToIni and reads the result back as bytes or as lines. The
// expected values are encoded with TssStrCrypt, so the tests pin down the layout of the file, not
// the scrambling itself.
constexpr char16_t kDir[] = u"C:\\ZEL\\Backup";

class ExportTableToIniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FModule.SetDatabaseFullPath(FDatabase.Path());
    Exec(u"create table BAK (K INTEGER NOT NULL PRIMARY KEY, A VARCHAR(20), B INTEGER)");
    ASSERT_TRUE(ForceDirectories(kDir));
  }

  void Exec(const String& sql) { FModule.ADCommonConnection().ExecSQL(sql); }

  static String IniPath(const String& table) { return String(kDir) + u"\\" + table + u".ini"; }

  // A file that is not there reads as "<missing>", so a comparison fails with a readable text.
  static AnsiString FileBytes(const String& path) { return fixtures::WindowsFileBytes(path).value_or("<missing>"); }

  static String Scrambled(const String& text) { return TssStrCrypt().Encode(text); }

  // Declared before the module, so the module that connects to it is destroyed first.
  fixtures::TTestDatabase FDatabase;
  ZOZConnectDataModule FModule;
};

TEST_F(ExportTableToIniTest, AnEmptyTableWritesNoFile) {
  ExportTableToIni(FModule, kDir, u"BAK", u"K", {u"A", u"B"});
  EXPECT_FALSE(FileExists(IniPath(u"BAK")));
}

TEST_F(ExportTableToIniTest, RowsBecomeNumberedSectionsOfScrambledValues) {
  // Key 2 goes in before key 1, so [BAK_001] holds 'abc' only if the export sorts by K.
  Exec(u"insert into BAK values (2, '源泉徴収', NULL)");
  Exec(u"insert into BAK values (1, 'abc', 42)");
  {
    // If the export wrote over the start of this file instead of replacing it, left-over x bytes
    // would break the comparison. The block closes the stream before the export opens the same
    // path.
    std::ofstream earlier(ExistingLinuxPath(kDir).value() / "BAK.ini", std::ios::binary);
    earlier << std::string(1000, 'x');
  }
  // The columns in the order given, the rows in key order.
  ExportTableToIni(FModule, kDir, u"BAK", u"K", {u"B", u"A"});
  // The NULL in B is expected as the scrambled empty text, while RecCount is written plainly.
  const String expected = u"[BAK_001]\r\n"
                          u"B=" + Scrambled(u"42") + u"\r\n"
                          u"A=" + Scrambled(u"abc") + u"\r\n"
                          u"[BAK_002]\r\n"
                          u"B=" + Scrambled(u"") + u"\r\n"
                          u"A=" + Scrambled(u"源泉徴収") + u"\r\n"
                          u"[BAK]\r\n"
                          u"RecCount=2\r\n";
  EXPECT_EQ(FileBytes(IniPath(u"BAK")), StringToAnsi(expected));
}

TEST_F(ExportTableToIniTest, AThousandRowsGetFourDigitSectionNumbers) {
  Exec(u"execute block as declare i integer = 1; begin "
       u"while (i <= 1000) do begin insert into BAK (K) values (:i); i = i + 1; end end");
  ExportTableToIni(FModule, kDir, u"BAK", u"K", {u"K"});
  TStringList lines;
  lines.LoadFromFile(IniPath(u"BAK"));
  // Each row takes a section line and one value line, and [BAK] with RecCount closes the file:
  // 2002 lines.
  ASSERT_EQ(lines.Count(), 2 * 1000 + 2);
  EXPECT_EQ(lines.Strings(0), u"[BAK_001]");
  EXPECT_EQ(lines.Strings(2 * 998), u"[BAK_999]");
  EXPECT_EQ(lines.Strings(2 * 999), u"[BAK_1000]");
  EXPECT_EQ(lines.Strings(2 * 999 + 1), u"K=" + Scrambled(u"1000"));
  EXPECT_EQ(lines.Strings(2000), u"[BAK]");
  EXPECT_EQ(lines.Strings(2001), u"RecCount=1000");
}

TEST_F(ExportTableToIniTest, AFileThatCannotBeWrittenRaisesTheFileError) {
  // An empty table writes no file, so a row is needed to make the export try to create one.
  Exec(u"insert into BAK values (1, 'abc', 42)");
  // A folder that does not exist, and a folder standing where the file belongs.
  ASSERT_TRUE(ForceDirectories(IniPath(u"BAK")));
  for (const String& dir : {String(kDir) + u"\\Missing", String(kDir)}) {
    EXPECT_THROW(ExportTableToIni(FModule, dir, u"BAK", u"K", {u"A"}), EFCreateError)
        << StringToUtf8(dir);
  }
}

}  // namespace
