/*
 * Covers the table of Japanese eras: the five built-in ones, the text lines that can replace them,
 * and the table shared by the whole process. LoadFromLines is tried on separate tables, while
 * GetEraTable reads ctrlDate2.ZEL from the program or data folder and keeps the result until
 * FreeEraTable. A new TssEraTable copies the shared table, so the fixture frees that one before
 * and after each test.
 */
#include "foundation/ssEraTbl.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Exception.h"
#include "platform/win/FileOperations.h"
#include "platform/win/Library.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "tests/fixtures/SuiteInstallation.h"

namespace {

using namespace fixtures;

constexpr char16_t ProgramFolder[] = u"C:\\App";

// Eras are numbered from 1 to Count. The names are stored as ANSI text and are converted for
// comparison with the UTF-16 literals.
std::vector<String> LongNames(const TssEraTable& table) {
  std::vector<String> names;
  for (Integer i = 1; i <= table.Count(); ++i) names.push_back(AnsiToString(table.Table()[i].LongName));
  return names;
}

// A line holds a number, the long name, the start date, the initial and the short name. Four such
// lines are the fewest that take effect.
const std::vector<String> ShowaToHeisei = {u"1,明治,1868.09.08,M,明", u"2,大正,1912.07.30,T,大",
                                           u"3,昭和,1926.12.25,S,昭", u"4,平成,1989.01.08,H,平"};
const std::vector<String> BuiltInNames = {u"明治", u"大正", u"昭和", u"平成", u"令和"};

class ssEraTblTest : public ::testing::Test {
 protected:
  // Needed before the test as well, because a shared table left by earlier code would be copied
  // into the tables built here.
  ssEraTblTest() { FreeEraTable(); }
  ~ssEraTblTest() override { FreeEraTable(); }

  static void WriteEraFile(const String& folder, const std::vector<String>& lines) {
    String text;
    for (const String& line : lines) text += line + u"\r\n";
    TSuiteInstallation::WriteFile(folder + u"\\ctrlDate2.ZEL", StringToAnsi(text));
  }

  TSuiteInstallation FSuite;
};

TEST_F(ssEraTblTest, BuiltInErasEndWithReiwa) {
  TssEraTable table;
  ASSERT_EQ(LongNames(table), BuiltInNames);
  const TEra& meiji = table.Table()[1];
  EXPECT_EQ(meiji.start, EncodeDate(1868, 9, 8));
  const TEra& reiwa = table.Table()[5];
  EXPECT_EQ(reiwa.start, EncodeDate(2019, 5, 1));
  EXPECT_EQ(AnsiToString(reiwa.Initial), u"R");
  EXPECT_EQ(AnsiToString(reiwa.ShortName), u"令");
}

TEST_F(ssEraTblTest, EraLinesReplaceTheBuiltInErasFromFourOn) {
  const std::vector<String> elevenNames = {u"甲子", u"乙丑", u"丙寅", u"丁卯", u"戊辰", u"己巳",
                                           u"庚午", u"辛未", u"壬申", u"癸酉", u"甲戌"};
  std::vector<String> eleven;
  // Builds lines such as 9,甲子,2100.01.01,X,元. All carry the number 9 and still come out in line
  // order, so the number does not decide an era's place.
  for (Integer i = 0; i < 11; ++i) eleven.push_back(u"9," + elevenNames[i] + u"," + IntToStr(2100 + i) + u".01.01,X,元");
  std::vector<String> withNewEra = ShowaToHeisei;
  withNewEra.insert(withNewEra.end(), {u"5,令和,2019.05.01,R,令", u"6,新元,2050.01.01,N,新"});
  std::vector<String> listEnd = ShowaToHeisei;
  // XXXX stands in the fifth line, so four eras count and the built-in 令和 stays. The sixth line is
  // not reached, which is why 新元 is missing from the result.
  listEnd.insert(listEnd.end(), {u"5,XXXX,2019.05.01,R,令", u"6,新元,2050.01.01,N,新"});
  std::vector<String> shortLine = ShowaToHeisei;
  // 5 characters up to the second comma, 10 for the date and 2 for the comma and S make 17. The
  // list ends there with two eras, too few to replace anything.
  shortLine[2] = u"3,昭和,1926.12.25,S";

  const struct {
    const char* Case;
    std::vector<String> Lines;
    std::vector<String> Names;
  } cases[] = {
      {"three lines", {ShowaToHeisei[0], ShowaToHeisei[1], ShowaToHeisei[2]}, BuiltInNames},
      {"first line a comment", {u";1,明治,1868.09.08,M,明", ShowaToHeisei[1], ShowaToHeisei[2], ShowaToHeisei[3]},
       BuiltInNames},
      // An older file keeps the newest built-in era.
      {"four lines", ShowaToHeisei, BuiltInNames},
      {"a sixth era", withNewEra, {u"明治", u"大正", u"昭和", u"平成", u"令和", u"新元"}},
      {"XXXX ends the list", listEnd, BuiltInNames},
      {"a line of 17 characters ends the list", shortLine, BuiltInNames},
      {"more than ten lines", eleven, {elevenNames.begin(), elevenNames.begin() + 10}},
  };
  for (const auto& c : cases) {
    // Each case needs a new table, since a load changes only what its lines supply and would
    // otherwise build on the case before.
    TssEraTable table;
    table.LoadFromLines(c.Lines);
    EXPECT_EQ(LongNames(table), c.Names) << c.Case;
  }
}

TEST_F(ssEraTblTest, ALineWithABadDateChangesOnlyTheLongName) {
  TssEraTable table;
  // Month 13 spoils the second line's date. Its initial X must then be ignored as well, leaving
  // the built-in start and T next to the new long name.
  table.LoadFromLines({ShowaToHeisei[0], u"2,大昭,1912.13.30,X,昭", ShowaToHeisei[2], u"4,平成,1989.01.08,H,"});
  const TEra& taisho = table.Table()[2];
  EXPECT_EQ(AnsiToString(taisho.LongName), u"大昭");
  EXPECT_EQ(taisho.start, EncodeDate(1912, 7, 30));
  EXPECT_EQ(AnsiToString(taisho.Initial), u"T");
  // A line of 18 characters has no short name.
  EXPECT_EQ(table.Table()[4].ShortName, "");
}

// The two files carry different names, so the first era shows which one was read.
TEST_F(ssEraTblTest, TheProgramFolderFileGoesBeforeTheDataFolderFile) {
  WriteEraFile(DataFolder, {u"1,子丑,1868.09.08,M,明", u"2,寅卯,1912.07.30,T,大", u"3,辰巳,1926.12.25,S,昭",
                            u"4,午未,1989.01.08,H,平"});
  WriteEraFile(ProgramFolder, {u"1,甲乙,1868.09.08,M,明", u"2,丙丁,1912.07.30,T,大", u"3,戊己,1926.12.25,S,昭",
                               u"4,庚辛,1989.01.08,H,平"});
  SetProgramFileName(String(ProgramFolder) + u"\\Prog.exe");
  EXPECT_EQ(EraFileName(), String(ProgramFolder) + u"\\ctrlDate2.ZEL");
  EXPECT_EQ(AnsiToString(GetEraTable()->Table()[1].LongName), u"甲乙");

  ASSERT_TRUE(DeleteFile(String(ProgramFolder) + u"\\ctrlDate2.ZEL"));
  // The loaded table stays in memory, so deleting the file has no effect until the table is freed.
  FreeEraTable();
  EXPECT_EQ(AnsiToString(GetEraTable()->Table()[1].LongName), u"子丑");
  // The file's four eras and the built-in 令和.
  EXPECT_EQ(GetEraTable()->Count(), 5);
}

TEST_F(ssEraTblTest, AnUnreadableEraFileRaisesAndIsTriedAgain) {
  WriteEraFile(DataFolder, ShowaToHeisei);
  {
    // A share mode of 0 keeps others from opening the file until holder is destroyed at the end of
    // the block.
    auto holder = CreateFile(String(DataFolder) + u"\\ctrlDate2.ZEL", GENERIC_READ, 0, OPEN_EXISTING);
    ASSERT_TRUE(holder);
    try {
      GetEraTable();
      FAIL() << "no error";
    } catch (const EInOutError& e) {
      EXPECT_EQ(e.ErrorCode(), static_cast<Integer>(ERROR_SHARING_VIOLATION));
    }
  }
  // The failed load must not leave a table behind, or this call would return it instead of reading
  // the file again.
  EXPECT_EQ(GetEraTable()->Count(), 5);
}

TEST_F(ssEraTblTest, ANewTableCopiesTheProcessWideTable) {
  // Shortens the shared table to 4, because a copy and a newly built table would both count 5
  // otherwise.
  GetEraTable()->SetCount(4);
  TssEraTable copy;
  EXPECT_EQ(copy.Count(), 4);
}

}  // namespace
