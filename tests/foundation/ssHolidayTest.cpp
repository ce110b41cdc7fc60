/*
 * Checks the holiday table, the search for its ini file and the lookup of holiday names. The tests
 * write an ini file into a suite installation made for each test, then build a table or name list
 * from it and compare records. A shared table behind GetHolidayTable outlives single calls, so the
 * fixture frees it around each test. The file must be in place before a table is built, since the
 * constructor does the reading.
 */
#include "foundation/ssHoliday.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

#include "foundation/ssComFolder.h"
#include "platform/libs/Zel3Fldr.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Exception.h"
#include "platform/win/Library.h"
#include "platform/win/Registry.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/SuiteInstallation.h"

namespace {

using namespace fixtures;

const String DataIni = String(DataFolder) + u"\\Holiday.ini";

std::vector<Integer> SortKeys(const TssHoliday& table) {
  std::vector<Integer> keys;
  for (const TssHolidayRec* rec : table.items()) keys.push_back(rec->MMDD);
  return keys;
}

// The count drops only on records whose key matches, because the comparison comes first in the
// condition. With two records at 503, nth 2 gives the second in table order; too few matches give
// null.
const TssHolidayRec* Find(const TssHoliday& table, Integer MMDD, Integer nth = 1) {
  for (const TssHolidayRec* rec : table.items()) {
    if (rec->MMDD == MMDD && --nth == 0) return rec;
  }
  return nullptr;
}

class ssHolidayTest : public ::testing::Test {
 protected:
  // FSuite is already built when this body runs and still exists when the destructor body runs.
  // The shared table is thus dropped while the installation is there, and no test sees records
  // built from another test's file.
  ssHolidayTest() { FreeHolidayTable(); }
  ~ssHolidayTest() override { FreeHolidayTable(); }

  // An ini file in code page 932 with CR LF, from lines.
  static void WriteIni(const String& fileName, const std::vector<String>& lines) {
    String text;
    for (const String& line : lines) text += line + u"\r\n";
    TSuiteInstallation::WriteFile(fileName, StringToAnsi(text));
  }

  // The setting key of the suite (the common folders' key, spelt as the holiday table spells it).
  static std::unique_ptr<TRegistry> SettingKey() {
    // The caller gets a new key object that, used as a temporary, is gone at the end of its
    // statement. The written value is therefore read back through a key opened separately. Opening
    // with true creates the key if it is absent.
    auto registry = std::make_unique<TRegistry>(KEY_ALL_ACCESS);
    registry->SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry->OpenKey(u"\\Software\\ZEL\\Common\\FernCast", true)) throw std::runtime_error("no key");
    return registry;
  }

  TSuiteInstallation FSuite;
};

TEST_F(ssHolidayTest, WithoutAFileTheBuiltInHolidaysInMonthDayOrder) {
  TssHoliday table;
  EXPECT_EQ(SortKeys(table),
            (std::vector<Integer>{101, 115, 211, 429, 503, 504, 505, 720, 915, 1010, 1103, 1123, 1223}));
  const TssHolidayRec* day = Find(table, 720);
  ASSERT_NE(day, nullptr);
  EXPECT_EQ(day->StartYear, 1990);
  EXPECT_EQ(day->EndYear, 2999);
  EXPECT_EQ(day->HolidayKind, hkNormal);
}

TEST_F(ssHolidayTest, TheFileAddsReRangesAndSorts) {
  // Lines whose key starts with an exclamation mark have no effect: 6/1 is absent below and 11/3
  // keeps its start year 1948. A HOLIDAYDELETE line changes the years of a record and removes
  // none, so 1/15 stays with end year 1999. The line for 6/6 matches no record and adds none.
  WriteIni(DataIni, {u"[HOLIDAYADD]", u"1=8/11:2016-2999", u"2=5/3:2000-2000", u"!3=6/1:2000-2000",
                     u"[HOLIDAYDELETE]", u"1=1/15:1948-1999", u"2=5/3:1949-2999", u"3=6/6:2000-2000",
                     u"!4=11/3:1950-1950", u"[WEEKHOLIDAYADD]", u"1=1,2*2:2000-9999", u"!2=7,3*2:2003-9999",
                     u"[SYUNBUNNOTCALC]", u"1=3/21:2000-2000", u"!2=9/22:2000-2000"});
  TssHoliday table;
  // The 13 built-in records, two added days, one week holiday and one equinox make 17. The last
  // two sort ahead of the dated days because their keys are -39 and 0, which is why they are read
  // by position below.
  EXPECT_EQ(SortKeys(table), (std::vector<Integer>{-39, 0, 101, 115, 211, 429, 503, 503, 504, 505, 720, 811, 915,
                                                   1010, 1103, 1123, 1223}));
  const TssHolidayRec* equinox = table.items()[0];
  EXPECT_EQ(equinox->HolidayKind, hkSyunbun);
  EXPECT_EQ(equinox->MM, 3);
  EXPECT_EQ(equinox->DD, 21);
  const TssHolidayRec* week = table.items()[1];
  EXPECT_EQ(week->HolidayKind, hkWeekHoliday);
  EXPECT_EQ(week->DD, 0);
  EXPECT_EQ(week->WeekIndex, 2);
  EXPECT_EQ(week->YoubiIndex, 2);
  EXPECT_EQ(Find(table, 115)->EndYear, 1999);
  EXPECT_EQ(Find(table, 1103)->StartYear, 1948);
  // Only the first record of a day is re-ranged: the built-in one, not the addition.
  EXPECT_EQ(Find(table, 503, 1)->StartYear, 1949);
  EXPECT_EQ(Find(table, 503, 2)->StartYear, 2000);
}

TEST_F(ssHolidayTest, TheTableNeverHoldsMoreThanFiftyRecords) {
  std::vector<String> lines = {u"[HOLIDAYADD]"};
  // Days run from 1 to 28 and then repeat: 1 gives 6/2, 28 gives 6/1 and 29 gives 6/2 again. With
  // the 13 built-in records that would be 53, three above the limit, and the surplus is dropped
  // without an error.
  for (Integer i = 1; i <= 40; ++i) lines.push_back(IntToStr(i) + u"=6/" + IntToStr(i % 28 + 1) + u":2000-2000");
  WriteIni(DataIni, lines);
  TssHoliday table;
  EXPECT_EQ(table.Count(), HolidayTableSize);
}

TEST_F(ssHolidayTest, AMalformedNumberRaisesAndTheTableIsBuiltAtTheNextUse) {
  // Each text breaks the form month/day:start-end in one place, such as a letter for the day or a
  // missing end year. A failed build must leave no shared table behind, or the next round would
  // get that table and not raise.
  for (const String value : {u"1/x:2000-2000", u"1/1:2000", u"1/1-2000", u"11:2000-2000", u"1/1:2000-"}) {
    WriteIni(DataIni, {u"[HOLIDAYADD]", u"1=" + value});
    EXPECT_THROW(GetHolidayTable(), EConvertError) << StringToUtf8(value);
  }
  WriteIni(DataIni, {u"[WEEKHOLIDAYADD]", u"1=1,2:2000-2999"});
  EXPECT_THROW(GetHolidayTable(), EConvertError);
  WriteIni(DataIni, {u"[HOLIDAYADD]", u"1=1/2:2000-2999"});
  // The 13 built-in records plus 1/2 make 14, which shows that nothing of the failed builds was
  // kept.
  EXPECT_EQ(GetHolidayTable()->Count(), 14);
  EXPECT_EQ(&GetHolidayItems(), &GetHolidayTable()->items());
}

TEST_F(ssHolidayTest, TheHolidayFileIsFoundThroughTheRegistryElseInTheDataFolder) {
  EXPECT_EQ(HolidayIniFileName(), DataIni);
  // A value ending in a backslash is taken as a folder and gets Holiday.ini appended; one ending
  // in a file name is used as it stands.
  SettingKey()->WriteString(u"HolidayINI", u"D:\\Calendar\\");
  EXPECT_EQ(HolidayIniFileName(), u"D:\\Calendar\\Holiday.ini");
  SettingKey()->WriteString(u"HolidayINI", u"D:\\Calendar\\Days.ini");
  EXPECT_EQ(HolidayIniFileName(), u"D:\\Calendar\\Days.ini");
  // A value of another type counts as no value.
  SettingKey()->WriteInteger(u"HolidayINI", 1);
  EXPECT_EQ(HolidayIniFileName(), DataIni);
}

TEST_F(ssHolidayTest, WithoutADataFolderThereIsNoHolidayFile) {
  // The module is made absent before the common folder is freed, so that the next lookup has to do
  // without it. The table then falls back on its 13 built-in days, while the name list has no such
  // fallback.
  SetModuleAbsent(Zel3FldrName, true);
  FreeCommonFolder();
  EXPECT_EQ(HolidayIniFileName(), u"");
  EXPECT_EQ(TssHoliday().Count(), 13);
  EXPECT_TRUE(TssHolidayName().Items().empty());
}

TEST_F(ssHolidayTest, HolidayNamesLastMatchWins) {
  WriteIni(DataIni, {u"[HOLIDAYNAME]", u"1/1=元日", u"4/29=天皇誕生日", u"1,2*2=成人の日", u"SYUNBUN=春分の日",
                     u"SYUBUN=秋分の日", u"10/10:1966-1999=体育の日", u"ABC=どれでもない", u"!5/3=憲法記念日",
                     u"[HOLIDAYNAMEEX]", u"4/29:1989-2006=みどりの日"});
  TssHolidayName names;
  // Nine lines give eight items. The case for 503 below shows that the line marked with an
  // exclamation mark names nothing.
  EXPECT_EQ(names.Items().size(), 8u);

  const auto normal = [](Integer MMDD) {
    TssHolidayRec rec;
    rec.MM = MMDD / 100;
    rec.DD = MMDD % 100;
    rec.MMDD = MMDD;
    return rec;
  };
  TssHolidayRec week;
  week.MM = 1;
  week.DD = 12;
  week.MMDD = 112;
  week.WeekIndex = 2;
  week.YoubiIndex = 2;
  week.HolidayKind = hkWeekHoliday;
  // Both equinoxes share one kind, so the month decides: 9 selects the SYUBUN line and not the
  // SYUNBUN one.
  TssHolidayRec september;
  september.MM = 9;
  september.HolidayKind = hkSyunbun;
  TssHolidayRec otherWeek = week;
  otherWeek.WeekIndex = 3;

  // A name without years fits year 0 as well as 9999. In 1989 both lines for 4/29 fit and the
  // later one wins, while 1988 lies before its range. 10/10 ends in 1999 and so has no name in
  // 2000, and a week holiday must agree in its week too.
  const struct {
    TssHolidayRec Rec;
    Integer Year;
    String Name;
  } cases[] = {
      {normal(101), 0, u"元日"},          {normal(101), 9999, u"元日"},
      {normal(429), 1988, u"天皇誕生日"}, {normal(429), 1989, u"みどりの日"},
      {week, 2015, u"成人の日"},          {otherWeek, 2015, u""},
      {september, 2015, u"秋分の日"},     {normal(1010), 2000, u""},
      {normal(503), 2015, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(names.GetHolidayName(c.Rec, c.Year), c.Name) << c.Rec.MMDD << " " << c.Year;
}

TEST_F(ssHolidayTest, TheShippedHolidayFileFitsTheTable) {
  std::filesystem::copy_file(fixtures::FixtureFile("Holiday.ini"),
                             FSuite.Prefix().DriveC() / "ZEL" / "Data" / "Holiday.ini");
  TssHoliday table;
  // The sum is 34, below the limit of fifty, so no record of the file is cut off.
  EXPECT_EQ(table.Count(), 13 + 15 + 6);
  EXPECT_GT(TssHolidayName().Items().size(), 30u);
}

}  // namespace
