/*
 * Tests a date whose year, month or day may be missing, its conversion to and from Japanese eras,
 * its arithmetic and formatting, and its holiday rules. Zero stands for a missing part, and many
 * tables here pair complete dates with incomplete ones to fix what each operation does with the
 * gap. Holidays come from built-in rules that a Holiday.ini in the data folder can change, so a
 * test writes that file before it asks. The last part builds an independent table of official
 * holidays and compares it with the date's answers for each day from 1948 through 2030.
 */
#include "foundation/ssDate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/ssEraTbl.h"
#include "foundation/ssHoliday.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateTime.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/SuiteInstallation.h"

namespace {

using namespace fixtures;

// An impossible date such as 2015-4-100 does not raise here, so tests can ask how the other
// methods answer for it.
std::unique_ptr<TssDate> Ymd(Integer y, Integer m, Integer d) { return TssDate::CreateFromSeireki(y, m, d); }

// Parts are not padded and a missing one prints as 0, so April without a year or day reads 0-4-0.
std::string Text(const TssDate& date) {
  return std::to_string(date.YYYY()) + "-" + std::to_string(date.MM()) + "-" + std::to_string(date.DD());
}

std::string Text(Integer y, Integer m, Integer d) { return Text(*Ymd(y, m, d)); }

// Reaches the holiday list of a year.
class TListedDate : public TssDate {
 public:
  using TssDate::CheckHoliday;
  using TssDate::GetHolidayList;

  // Keys are month * 100 + day, so 321 is 21 March. They keep the order of the year's list, and a
  // key of 0 marks an entry that has no day in that year.
  std::vector<Integer> KeysOfKind(Integer Year, TssHolidayKind kind) const {
    std::vector<Integer> keys;
    for (const TssHolidayRec* rec : GetHolidayList(Year)) {
      if (rec->HolidayKind == kind) keys.push_back(rec->MMDD);
    }
    return keys;
  }
};

class ssDateTest : public ::testing::Test {
 protected:
  // The era and holiday tables outlive a date object, so they are dropped before and after each
  // test; otherwise one test could see holidays from another's Holiday.ini. FSuite is built before
  // this body runs and destroyed after the destructor's body, so the installation exists at both
  // moments.
  ssDateTest() {
    FreeEraTable();
    FreeHolidayTable();
  }
  ~ssDateTest() override {
    FreeEraTable();
    FreeHolidayTable();
    ResetClock();
  }

  static void WriteHolidayIni(const std::vector<String>& lines) {
    String text;
    for (const String& line : lines) text += line + u"\r\n";
    // The file is stored in the ANSI code page, not in Unicode, because its holiday names are
    // Japanese text in that encoding.
    TSuiteInstallation::WriteFile(String(DataFolder) + u"\\Holiday.ini", StringToAnsi(text));
  }

  void InstallShippedHolidayFile() {
    // copy_file throws if the target exists, so this cannot follow WriteHolidayIni in the same
    // test.
    std::filesystem::copy_file(fixtures::FixtureFile("Holiday.ini"),
                               FSuite.Prefix().DriveC() / "ZEL" / "Data" / "Holiday.ini");
  }

  TSuiteInstallation FSuite;
};

// ---- The date and its era ---------------------------------------------------------------

TEST_F(ssDateTest, EraDatesBecomeGregorianDates) {
  // The year is the era's first year plus YY minus 1: era 4 starts in 1989, so YY 27 gives 2015.
  // Nothing checks that the day lies inside the era, which is why 3/64 and 4/1 both give 1989-1-7.
  const struct {
    Integer Era, YY, MM, DD;
    std::string Expected;
  } cases[] = {
      {4, 27, 4, 1, "2015-4-1"},   {3, 64, 1, 7, "1989-1-7"}, {4, 1, 1, 7, "1989-1-7"},
      {4, 31, 4, 30, "2019-4-30"}, {5, 1, 5, 1, "2019-5-1"},  {1, 1, 1, 1, "1868-1-1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Text(*TssDate::CreateFromWareki(c.Era, c.YY, c.MM, c.DD)), c.Expected);
}

TEST_F(ssDateTest, TheEraOfCompleteAndIncompleteDates) {
  // When the day is missing, a month in which the era changes counts for the new era: January 1989
  // is already 平成 1 and December 1926 already 昭和 1, while November 1926 is still 大正. Dates before
  // the first era give index 0, year 0 and empty names.
  const struct {
    Integer Y, M, D;
    Integer Era, YY;
    String Name, Initial, Short;
  } cases[] = {
      {2019, 4, 30, 4, 31, u"平成", u"H", u"平"}, {2019, 5, 1, 5, 1, u"令和", u"R", u"令"},
      {1989, 1, 0, 4, 1, u"平成", u"H", u"平"},   {1926, 11, 0, 2, 15, u"大正", u"T", u"大"},
      {1926, 12, 0, 3, 1, u"昭和", u"S", u"昭"},  {2015, 0, 0, 4, 27, u"平成", u"H", u"平"},
      {1868, 9, 7, 0, 0, u"", u"", u""},          {1866, 5, 5, 0, 0, u"", u"", u""},
  };
  for (const auto& c : cases) {
    const auto date = Ymd(c.Y, c.M, c.D);
    EXPECT_EQ(date->NengoIndex(), c.Era) << Text(*date);
    EXPECT_EQ(date->YY(), c.YY) << Text(*date);
    EXPECT_EQ(date->NengoString(), c.Name) << Text(*date);
    EXPECT_EQ(date->NengoG(), c.Initial) << Text(*date);
    EXPECT_EQ(date->NengoGG(), c.Short) << Text(*date);
  }
}

TEST_F(ssDateTest, SettingTheEraKeepsTheEraYear) {
  auto date = Ymd(2015, 4, 1);
  // The era year 27 is kept and only the era changes, so the year becomes 1925 + 27 = 1952.
  date->SetNengoIndex(3);
  EXPECT_EQ(Text(*date), "1952-4-1");
  date->SetYYYY(27);  // an era year waiting for its era
  date->SetNengoIndex(4);
  EXPECT_EQ(date->YYYY(), 2015);
  // An index without an era clears the year instead of leaving the old one.
  date->SetNengoIndex(6);
  EXPECT_EQ(date->YYYY(), 0);
}

TEST_F(ssDateTest, SettingTheEraYearMovesTheYear) {
  auto leapDay = Ymd(2016, 2, 29);
  // The era year goes from 28 to 27, and since 2015 has no 29 February the day is cut back to the
  // 28th. A day that exists in the new year is not touched.
  leapDay->SetYY(27);
  EXPECT_EQ(Text(*leapDay), "2015-2-28");
  auto monthEnd = Ymd(2015, 3, 31);
  monthEnd->SetYY(28);
  EXPECT_EQ(Text(*monthEnd), "2016-3-31");
  auto early = Ymd(1800, 1, 1);
  // The year 1800 has no era to count from, so the number is stored as the year itself, to be
  // completed by a later SetNengoIndex.
  early->SetYY(5);
  EXPECT_EQ(early->YYYY(), 5);
  // Writing back the era year a date reads leaves it as it is, also in a year where the era
  // changes.
  for (const auto& [y, m, d] : {std::tuple{2019, 4, 1}, {2019, 5, 1}, {1989, 1, 7}, {1989, 1, 8}, {2015, 6, 30}}) {
    auto date = Ymd(y, m, d);
    date->SetYY(date->YY());
    EXPECT_EQ(Text(*date), Text(y, m, d));
  }
}

TEST_F(ssDateTest, SeirekiINT) {
  EXPECT_EQ(Text(*TssDate::CreateFromSeirekiINT(2015 * 10000 + 4 * 100 + 1)), "2015-4-1");
  EXPECT_TRUE(TssDate::CreateFromSeirekiINT(-5)->IsEmpty());
  EXPECT_EQ(Ymd(2015, 4, 1)->SeirekiINT(), 20150401);
  // Adding the parts blindly would give 20150500, which looks like a date, so an impossible day
  // yields 0 instead.
  EXPECT_EQ(Ymd(2015, 4, 100)->SeirekiINT(), 0);
}

TEST_F(ssDateTest, DateTimeOfValidAndImpossibleDates) {
  EXPECT_EQ(Ymd(2015, 4, 1)->DateTime(), EncodeDate(2015, 4, 1));
  EXPECT_EQ(Ymd(2015, 2, 29)->DateTime(), 0);
  EXPECT_FALSE(Ymd(2015, 2, 29)->IsGoodYMD());
  // This date is day 0 of TDateTime, the same value DateTime returns for an impossible date. A
  // result of 0 therefore does not prove a date bad; IsGoodYMD does.
  EXPECT_TRUE(Ymd(1899, 12, 30)->IsGoodYMD());
  // The time of day is cut off, not rounded, so 23:00 stays on the same day.
  EXPECT_EQ(Text(*TssDate::CreateFromDateTime(EncodeDateTime(2015, 4, 1, 23, 0, 0, 0))), "2015-4-1");
  auto date = Ymd(2015, 4, 1);
  date->SetDateTime(std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(date->IsEmpty());
  EXPECT_EQ(Text(*TssDate::CreateFromDate(*Ymd(2015, 4, 1))), "2015-4-1");
}

TEST_F(ssDateTest, PartialDateTests) {
  // Without a year February has 28 days: 2/28 is then a month end and 2/29 is not a good month and
  // day. The earliest year accepted by IsGoodYM is 1867, but IsGoodMD does not look at the year. A
  // leap year needs only the year, and a date is empty only when all three parts are 0.
  const struct {
    Integer Y, M, D;
    bool GoodYM, GoodMD, Matubi, Leap, Empty;
  } cases[] = {
      {0, 2, 2, false, true, false, false, false},   {0, 2, 29, false, false, false, false, false},
      {0, 2, 28, false, true, true, false, false},   {2016, 2, 29, true, true, true, true, false},
      {1867, 1, 0, true, false, false, false, false}, {1866, 1, 1, false, true, false, false, false},
      {2000, 0, 0, false, false, false, true, false}, {0, 0, 0, false, false, false, false, true},
      {0, 13, 1, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    const auto date = Ymd(c.Y, c.M, c.D);
    EXPECT_EQ(date->IsGoodYM(), c.GoodYM) << Text(*date);
    EXPECT_EQ(date->IsGoodMD(), c.GoodMD) << Text(*date);
    EXPECT_EQ(date->IsMatubi(), c.Matubi) << Text(*date);
    EXPECT_EQ(date->IsLeapYear(), c.Leap) << Text(*date);
    EXPECT_EQ(date->IsEmpty(), c.Empty) << Text(*date);
  }
}

TEST_F(ssDateTest, WeekdayAndWeekOfTheMonth) {
  // Weeks are blocks of seven days from the 1st, whatever the weekday: days 1 to 7 are week 1 and
  // the 8th opens week 2. This is the count that the weekday holidays use.
  EXPECT_EQ(Ymd(2015, 4, 7)->WeekIndex(), 1);
  EXPECT_EQ(Ymd(2015, 4, 8)->WeekIndex(), 2);
  EXPECT_EQ(Ymd(2015, 4, 1)->Youbi(), u"水");
  // Weekdays are numbered from 1 for Sunday; a date without a year has none.
  EXPECT_EQ(Ymd(2015, 4, 5)->YoubiIndex(), 1);
  EXPECT_EQ(Ymd(0, 4, 8)->WeekIndex(), 0);
  EXPECT_EQ(Ymd(0, 4, 8)->Youbi(), u"");
}

TEST_F(ssDateTest, CompareGivesTheFirstDifferingPart) {
  const auto date = Ymd(2015, 4, 1);
  // Only the first part that differs counts: the months give 4 - 3 = 1 and the days are ignored.
  // The sign is good for ordering, but the size is not a number of days.
  EXPECT_EQ(date->Compare(*Ymd(2015, 3, 31)), 1);
  EXPECT_EQ(date->Compare(*Ymd(2014, 12, 31)), 1);
  EXPECT_EQ(date->Compare(*Ymd(2015, 4, 1)), 0);
  EXPECT_EQ(date->Compare(*Ymd(2015, 4, 21)), -20);
}

TEST_F(ssDateTest, AddingYearsMonthsAndDays) {
  enum TUnit { Years, Months, Days };
  // With AddStartDD the start day is itself counted, so the result lies one day nearer the start:
  // 4/1 plus one month is 5/1, less a day 4/30, and 4/30 minus one month is 3/30, plus a day 3/31.
  // A day too large for its month is cut to the month's last. Without a month, days stop at 31
  // above and 0 below; without a year, December runs on into January.
  const struct {
    Integer Y, M, D;
    TUnit Unit;
    Integer Count;
    bool AddStartDD;
    std::string Expected;
  } cases[] = {
      {2015, 1, 31, Months, 1, false, "2015-2-28"},  {2015, 3, 15, Months, -13, false, "2014-2-15"},
      {2015, 5, 10, Months, 24, false, "2017-5-10"}, {2015, 4, 1, Months, 1, true, "2015-4-30"},
      {2015, 4, 30, Months, -1, true, "2015-3-31"},  {2015, 4, 1, Years, 1, true, "2016-3-31"},
      {2016, 2, 29, Years, 1, false, "2017-2-28"},   {2015, 4, 1, Years, -1, true, "2014-4-2"},
      {2015, 3, 1, Days, -1, false, "2015-2-28"},    {2015, 12, 31, Days, 1, false, "2016-1-1"},
      {2015, 1, 1, Days, 365, false, "2016-1-1"},    {2016, 12, 31, Days, -366, false, "2015-12-31"},
      {2015, 4, 1, Days, 10, true, "2015-4-10"},     {2015, 4, 10, Days, -10, true, "2015-4-1"},
      {0, 0, 29, Days, 5, false, "0-0-31"},          {0, 0, 29, Days, -40, false, "0-0-0"},
      {0, 0, 10, Days, 0, true, "0-0-9"},            {0, 12, 31, Days, 1, false, "0-1-1"},
      {0, 4, 1, Years, 1, false, "0-4-1"},           {2015, 4, 1, Days, 0, false, "2015-4-1"},
  };
  for (const auto& c : cases) {
    auto date = Ymd(c.Y, c.M, c.D);
    switch (c.Unit) {
      case Years: date->AddY(c.Count, c.AddStartDD); break;
      case Months: date->AddM(c.Count, c.AddStartDD); break;
      case Days: date->AddD(c.Count, c.AddStartDD); break;
    }
    EXPECT_EQ(Text(*date), c.Expected) << Text(c.Y, c.M, c.D) << " by " << c.Count << " unit " << c.Unit;
  }
}

TEST_F(ssDateTest, AnEmptyDateStaysEmpty) {
  // The inclusive forms shift the result by a day, so they are tried too: that shift must not turn
  // a missing day into a real one.
  TssDate date;
  date.AddY(1, false);
  date.AddY(-1, true);
  date.AddM(3, false);
  date.AddD(1, false);
  date.AddD(-1, true);
  EXPECT_TRUE(date.IsEmpty());
}

TEST_F(ssDateTest, DateStringOfCompleteAndIncompleteDates) {
  // A missing part prints as blanks of its width, so columns stay aligned. Text in either kind of
  // quotes is copied as it stands, and codes work in lower case too. FSTE prints 元 for year 1, and
  // the LST forms print 末 on the last day of a month. The YY code gives the last two digits of the
  // Gregorian year, 16 for 2016, and not the era year that the method YY returns.
  const struct {
    Integer Y, M, D;
    String Format, Expected;
  } cases[] = {
      {2015, 0, 0, u"GGGEE\"年\"MM\"月\"", u"平成27年  月"},
      {2015, 4, 0, u"GGGEE\"年\"MM\"月\"", u"平成27年04月"},
      {2015, 4, 1, u"GGGEE\"年\"MM\"月\"", u"平成27年04月"},
      {1989, 0, 0, u"gg fste/e", u"平 元/1"},
      {0, 2, 28, u"GGGFSTE\"年\"ZM\"月\"LSTD\"日\"", u"　　 年 2月末日"},
      {2016, 2, 0, u"G'.'YYYY/YY/M/LSTDD/D", u"H.2016/16/2/  / "},
      {0, 0, 0, u"GGG/GG/G/EE/ZE/YYYY/MM/ZM/DD/ZD", u"　　/　/ /  /  /    /  /  /  /  "},
      {0, 11, 5, u"ZM-ZD-LSTZD 'ZD'", u"11- 5- 5 ZD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Ymd(c.Y, c.M, c.D)->DateString(c.Format), c.Expected) << StringToUtf8(c.Format);
  }
}

TEST_F(ssDateTest, TodayCaption) {
  const auto date = Ymd(2015, 4, 1);
  EXPECT_EQ(date->TodayCaption(0), u"本日の日付：平成27年 4月 1日(水)");
  EXPECT_EQ(date->TodayCaption(1), u"平成27年 4月 1日(水)");
  EXPECT_EQ(date->TodayCaption(2), u"本日：平成27年 4月 1日(水)");
  EXPECT_EQ(date->TodayCaption(3), u"本日の日付：平成27年 4月 1日");
  // An unknown style gives an empty text, and so does a date with a missing part.
  EXPECT_EQ(date->TodayCaption(4), u"");
  EXPECT_EQ(Ymd(2015, 4, 0)->TodayCaption(1), u"");
  EXPECT_EQ(Ymd(2019, 5, 1)->TodayCaption(1), u"令和 1年 5月 1日(水)");
}

TEST_F(ssDateTest, TodayAndMonthEnd) {
  // The fixed clock stays in force until the fixture's destructor resets it.
  SetClock([] { return EncodeDateTime(2020, 2, 29, 15, 0, 0, 0); });
  EXPECT_EQ(Text(*TssDate::CreateToday()), "2020-2-29");
  auto date = Ymd(2015, 2, 3);
  date->SetGetumatu();
  EXPECT_EQ(date->DD(), 28);
  date->Clear();
  // An empty date has no month to take the end of, so the day stays 0.
  date->SetGetumatu();
  EXPECT_EQ(date->DD(), 0);
}

// ---- Differences ----------------------------------------------------------------------

TEST_F(ssDateTest, DiffDateInEachUnit) {
  // In the dfYMD unit whole years and months are stepped off first and the remaining days counted:
  // from 2000-4-15, two years and nine months reach 2003-1-15, and 26 more days reach 2003-2-10. A
  // step may land on a shortened month, so 2000-1-31 to 2000-2-29 is one full month. The plus
  // units round a started year or month up and the minus units drop it: 13 months and a day is 14
  // or 13. AddStartDD counts the start day as well, turning 7 days into 8.
  const struct {
    Integer SY, SM, SD, EY, EM, ED;
    TssDiffFormat Unit;
    bool AddStartDD;
    Integer Y, M, D;
  } cases[] = {
      {2000, 4, 1, 2001, 3, 31, dfYMD, true, 1, 0, 0},
      {2000, 4, 1, 2000, 6, 15, dfYMD, true, 0, 2, 15},
      {2000, 1, 31, 2000, 3, 1, dfYMD, false, 0, 1, 1},
      {2000, 1, 31, 2000, 2, 29, dfYMD, false, 0, 1, 0},
      {2000, 4, 15, 2003, 2, 10, dfYMD, false, 2, 9, 26},
      {2000, 4, 1, 2001, 4, 2, dfYplus, false, 2, 0, 0},
      {2000, 4, 1, 2001, 4, 2, dfYminus, false, 1, 0, 0},
      {2000, 0, 0, 2003, 0, 0, dfYplus, false, 3, 0, 0},
      {2000, 4, 1, 2000, 6, 15, dfYMplus, false, 0, 3, 0},
      {2000, 4, 1, 2000, 6, 15, dfYMminus, false, 0, 2, 0},
      {2000, 4, 0, 2001, 6, 0, dfYMplus, false, 1, 2, 0},
      {2000, 4, 10, 2001, 5, 11, dfMplus, false, 0, 14, 0},
      {2000, 4, 10, 2001, 5, 11, dfMminus, false, 0, 13, 0},
      {0, 1, 15, 0, 3, 10, dfMD, false, 0, 1, 23},
      {0, 0, 3, 0, 0, 10, dfD, false, 0, 0, 7},
      {0, 0, 3, 0, 0, 10, dfD, true, 0, 0, 8},
      {0, 1, 15, 0, 3, 10, dfD, false, 0, 0, 54},
      {0, 1, 31, 0, 3, 1, dfD, false, 0, 0, 32},
      {2015, 1, 1, 2015, 12, 31, dfD, true, 0, 0, 365},
      // Dates that lack a part of the unit.
      {2000, 4, 0, 2001, 5, 1, dfYMD, false, 0, 0, 0},
      {2000, 1, 15, 0, 3, 10, dfMD, false, 0, 0, 0},
      {2000, 4, 0, 2001, 5, 1, dfYMplus, false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const auto start = Ymd(c.SY, c.SM, c.SD);
    const auto end = Ymd(c.EY, c.EM, c.ED);
    const std::string what = Text(*start) + " to " + Text(*end) + " unit " + std::to_string(c.Unit);
    const TssYMD forward = end->DiffDate(*start, c.Unit, c.AddStartDD);
    EXPECT_EQ(std::vector<Integer>({forward.Y, forward.M, forward.D}), std::vector<Integer>({c.Y, c.M, c.D})) << what;
    // Swapping the two dates must give the same figures with the sign of each part turned,
    // including with AddStartDD.
    const TssYMD backward = start->DiffDate(*end, c.Unit, c.AddStartDD);
    EXPECT_EQ(std::vector<Integer>({backward.Y, backward.M, backward.D}), std::vector<Integer>({-c.Y, -c.M, -c.D}))
        << what;
    EXPECT_EQ(Text(*start), Text(c.SY, c.SM, c.SD)) << "the start date is left alone";
  }
}

TEST_F(ssDateTest, YearsUntilCountsCompletedYears) {
  // A year is complete on the day before its anniversary, so someone born on 2000-4-2 reaches 15
  // on 2015-4-1. An end before the start and a start without a day both give -1, so callers cannot
  // tell these two apart from the result.
  const struct {
    Integer SY, SM, SD, EY, EM, ED;
    Integer Years;
  } cases[] = {
      {2000, 4, 2, 2015, 4, 1, 15}, {2000, 4, 2, 2015, 3, 31, 14}, {2000, 4, 2, 2000, 4, 2, 0},
      {2000, 4, 2, 2000, 4, 1, -1}, {1950, 1, 1, 2019, 12, 31, 70}, {1950, 1, 1, 2019, 12, 30, 69},
      {1950, 1, 0, 2019, 12, 31, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Ymd(c.SY, c.SM, c.SD)->YearsUntil(*Ymd(c.EY, c.EM, c.ED)), c.Years)
        << Text(c.SY, c.SM, c.SD) << " to " << Text(c.EY, c.EM, c.ED);
  }
}

// ---- Holidays -------------------------------------------------------------------------

TEST_F(ssDateTest, EquinoxDaysByTheFormulaOfTheirPeriod) {
  // Both equinoxes share one kind, spring first. No Holiday.ini is written here, so the days come
  // from the formula alone. The list holds 21 March 1948 too, although that day does not count as
  // a holiday.
  const struct {
    Integer Year;
    std::vector<Integer> Keys;
  } cases[] = {
      {2015, {321, 923}}, {2016, {320, 922}}, {1979, {321, 924}}, {1978, {321, 923}},
      {1960, {320, 923}}, {2012, {320, 922}}, {1948, {321, 923}},
  };
  const TListedDate date;
  for (const auto& c : cases) EXPECT_EQ(date.KeysOfKind(c.Year, hkSyunbun), c.Keys) << c.Year;
}

TEST_F(ssDateTest, AFixedEquinoxOfTheFileReplacesTheFormula) {
  // An entry reads month/day:first year-last year. It replaces the computed day rather than adding
  // one, so 20 March 2000 is an ordinary day, while the autumn day and other years keep the
  // formula.
  WriteHolidayIni({u"[SYUNBUNNOTCALC]", u"1=3/21:2000-2000"});
  const TListedDate date;
  EXPECT_EQ(date.KeysOfKind(2000, hkSyunbun), (std::vector<Integer>{321, 923}));
  EXPECT_EQ(date.KeysOfKind(2001, hkSyunbun), (std::vector<Integer>{320, 923}));
  EXPECT_TRUE(Ymd(2000, 3, 21)->IsHoliday());
  EXPECT_FALSE(Ymd(2000, 3, 20)->IsHoliday());
}

TEST_F(ssDateTest, EquinoxesBeforeTheHolidayLawAreNoHolidays) {
  const struct {
    Integer Y, M, D;
    bool Holiday;
  } cases[] = {
      {1948, 3, 21, false},  // a Sunday, before the law took effect on 20 July 1948
      {1948, 9, 23, true},  {1949, 3, 21, true}, {1947, 9, 24, false},
  };
  for (const auto& c : cases) {
    TListedDate date;
    date.SetDateTime(EncodeDate(c.Y, c.M, c.D));
    // Called with these arguments, CheckHoliday does not count a plain Sunday, so the answer shows
    // the equinox rule by itself. IsHoliday would hide it for 21 March 1948.
    EXPECT_EQ(date.CheckHoliday(false, true, true), c.Holiday) << Text(c.Y, c.M, c.D);
  }
  EXPECT_TRUE(Ymd(1948, 3, 21)->IsHoliday());  // as every Sunday
}

TEST_F(ssDateTest, SubstituteHolidaysAndDaysBetweenHolidays) {
  // The names 振替休日 and 国民の休日 come from the rules themselves and need no file. A day can be a
  // holiday without a name, so an empty HolidayName does not mean a working day.
  const struct {
    Integer Y, M, D;
    bool Holiday;
    String Name;
  } cases[] = {
      {2014, 11, 24, true, u"振替休日"},
      {2015, 5, 6, true, u"振替休日"},   // the first day after 3 to 5 May that is no holiday
      {2008, 5, 6, true, u"振替休日"},
      {1997, 5, 6, false, u""},          // until 2006 only the Monday after the Sunday
      {1973, 4, 30, true, u"振替休日"},
      {1973, 2, 12, false, u""},         // before the rule
      {1988, 5, 4, true, u"国民の休日"},
      {1985, 5, 4, false, u""},          // before the rule
      {1986, 5, 4, true, u""},           // a Sunday, not a day between holidays until 2006
      {2015, 4, 5, true, u""},           // a plain Sunday
      {2015, 4, 1, false, u""},
      {2015, 1, 1, true, u""},           // the built-in holidays have no names
  };
  for (const auto& c : cases) {
    const auto date = Ymd(c.Y, c.M, c.D);
    EXPECT_EQ(date->IsHoliday(), c.Holiday) << Text(*date);
    EXPECT_EQ(date->HolidayName(), c.Name) << Text(*date);
  }
}

TEST_F(ssDateTest, ADateWithoutAYearIsAskedInTheCurrentYear) {
  // The year is taken from the clock: 23 November is a Sunday in 2014, which makes the 24th a
  // substitute holiday, and a Monday in 2015, which does not.
  SetClock([] { return EncodeDate(2014, 6, 1); });
  EXPECT_TRUE(Ymd(0, 11, 24)->IsHoliday());
  EXPECT_EQ(Ymd(0, 11, 24)->HolidayName(), u"振替休日");
  EXPECT_FALSE(Ymd(0, 4, 6)->IsHoliday());  // a Sunday in 2014, but the date has no weekday
  SetClock([] { return EncodeDate(2015, 6, 1); });
  EXPECT_FALSE(Ymd(0, 11, 24)->IsHoliday());
  EXPECT_FALSE(Ymd(0, 0, 0)->IsHoliday());
}

TEST_F(ssDateTest, WeekdayHolidaysFallOnTheirDays) {
  // A weekday entry reads month,week*weekday:years, so 1,2*2 is the second Monday of January. The
  // range of the HOLIDAYDELETE entry gives the years in which the built-in day still counts: 15
  // January is a holiday in 1999 and not in 2015.
  WriteHolidayIni({u"[HOLIDAYDELETE]", u"1=1/15:1948-1999", u"[WEEKHOLIDAYADD]", u"1=1,2*2:2000-9999",
                   u"2=2,5*2:2000-9999", u"[HOLIDAYNAME]", u"1,2*2=成人の日"});
  const struct {
    Integer Y, M, D;
    bool Holiday;
  } cases[] = {
      {2015, 1, 12, true}, {2015, 1, 15, false}, {1999, 1, 15, true}, {1999, 1, 11, false},
      {2016, 2, 29, true},  // February 2016 has a fifth Monday, February 2015 has none
      {2015, 2, 23, false},
  };
  for (const auto& c : cases) EXPECT_EQ(Ymd(c.Y, c.M, c.D)->IsHoliday(), c.Holiday) << Text(c.Y, c.M, c.D);
  EXPECT_EQ(Ymd(2015, 1, 12)->HolidayName(), u"成人の日");
  // February 2015 has no fifth Monday, so its entry gets key 0. It comes first although it was
  // written second, because the list is in key order.
  EXPECT_EQ(TListedDate().KeysOfKind(2015, hkWeekHoliday), (std::vector<Integer>{0, 112}));
}

TEST_F(ssDateTest, ADateMakesAtMost21WeekdayHolidays) {
  std::vector<String> lines = {u"[WEEKHOLIDAYADD]"};
  // The months repeat after twelve entries, so keys occur twice and are still counted one by one.
  // Entries beyond the limit are dropped without an error.
  for (Integer i = 1; i <= 25; ++i) lines.push_back(IntToStr(i) + u"=" + IntToStr(i % 12 + 1) + u",1*2:2000-9999");
  WriteHolidayIni(lines);
  EXPECT_EQ(TListedDate().KeysOfKind(2015, hkWeekHoliday).size(), 21u);
}

TEST_F(ssDateTest, NthWeekdayOfMonth) {
  // 1 January 2015 is a Thursday, so its first Monday is the 5th and its second the 12th. A
  // weekday that does not occur that often and an argument out of range both give an empty date.
  const struct {
    Integer Year, Month, WeekIndex, YoubiIndex;
    std::string Expected;
  } cases[] = {
      {2015, 1, 2, 2, "2015-1-12"}, {2016, 2, 5, 2, "2016-2-29"}, {2015, 2, 5, 2, "0-0-0"}, {2015, 3, 1, 1, "2015-3-1"},
      {2015, 1, 1, 0, "0-0-0"},     {2015, 1, 6, 2, "0-0-0"},     {2015, 13, 1, 2, "0-0-0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Text(*TssDate::NthWeekdayOfMonth(c.Year, c.Month, c.WeekIndex, c.YoubiIndex)), c.Expected)
        << c.Year << "-" << c.Month << " " << c.WeekIndex << "*" << c.YoubiIndex;
  }
}

// The official holidays, 1948 to 2030, written from 国民の祝日に関する法律 (昭和23年法律第178号,
// in force from 1948-07-20) as amended in 1966, 1973, 1985, 1989, 1995, 1998, 2001, 2005, 2014
// and 2017, from the acts that made single days holidays (1959, 1989, 1990, 1993, 2018) and
// from the acts on the Tokyo Olympic Games that moved three holidays in 2020 and 2021; checked
// against the Cabinet Office's list of holidays (https://www8.cao.go.jp/chosei/shukujitsu/
// gaiyou.html, syukujitsu.csv) for 1955 to 2027.

// A holiday on a fixed day, or (Day 0) on the Monday-th Monday of the month.
struct TLawHoliday {
  // Both years are included, and 9999 leaves the end open.
  Integer Month, Day, Monday, FirstYear, LastYear;
  const char16_t* Name;
};
// A holiday that moved or changed its name has one row for each period, with ranges that must not
// overlap. The gaps in 2020 and 2021 are intended: those years are filled from SingleHolidays.
constexpr TLawHoliday LawHolidays[] = {
    {1, 1, 0, 1949, 9999, u"元日"},         {1, 15, 0, 1949, 1999, u"成人の日"},
    {1, 0, 2, 2000, 9999, u"成人の日"},     {2, 11, 0, 1967, 9999, u"建国記念の日"},
    {2, 23, 0, 2020, 9999, u"天皇誕生日"},  {4, 29, 0, 1949, 1988, u"天皇誕生日"},
    {4, 29, 0, 1989, 2006, u"みどりの日"},  {4, 29, 0, 2007, 9999, u"昭和の日"},
    {5, 3, 0, 1949, 9999, u"憲法記念日"},   {5, 4, 0, 2007, 9999, u"みどりの日"},
    {5, 5, 0, 1949, 9999, u"こどもの日"},   {7, 20, 0, 1996, 2002, u"海の日"},
    {7, 0, 3, 2003, 2019, u"海の日"},       {7, 0, 3, 2022, 9999, u"海の日"},
    {8, 11, 0, 2016, 2019, u"山の日"},      {8, 11, 0, 2022, 9999, u"山の日"},
    {9, 15, 0, 1966, 2002, u"敬老の日"},    {9, 0, 3, 2003, 9999, u"敬老の日"},
    {10, 10, 0, 1966, 1999, u"体育の日"},   {10, 0, 2, 2000, 2019, u"体育の日"},
    {10, 0, 2, 2022, 9999, u"スポーツの日"}, {11, 3, 0, 1948, 9999, u"文化の日"},
    {11, 23, 0, 1948, 9999, u"勤労感謝の日"}, {12, 23, 0, 1989, 2018, u"天皇誕生日"},
};

struct TSingleHoliday {
  Integer Year, Month, Day;
  const char16_t* Name;
};
constexpr TSingleHoliday SingleHolidays[] = {
    {1959, 4, 10, u"皇太子明仁親王の結婚の儀"}, {1989, 2, 24, u"昭和天皇の大喪の礼"},
    {1990, 11, 12, u"即位礼正殿の儀"},          {1993, 6, 9, u"皇太子徳仁親王の結婚の儀"},
    {2019, 5, 1, u"天皇の即位の日"},            {2019, 10, 22, u"即位礼正殿の儀"},
    {2020, 7, 23, u"海の日"},                   {2020, 7, 24, u"スポーツの日"},
    {2020, 8, 10, u"山の日"},                   {2021, 7, 22, u"海の日"},
    {2021, 7, 23, u"スポーツの日"},             {2021, 8, 8, u"山の日"},
};

// 春分日 and 秋分日 (春分の日 from 1949, 秋分の日 from 1948) as the National Astronomical
// Observatory announces them in the official gazette; 2028 to 2030 its computed days.
constexpr char VernalEquinoxDays[] =
    "21 21 21 21 21 21 21 21 21 21 "  // 1948
    "21 21 20 21 21 21 20 21 21 21 "  // 1958
    "20 21 21 21 20 21 21 21 20 21 "  // 1968
    "21 21 20 21 21 21 20 21 21 21 "  // 1978
    "20 21 21 21 20 20 21 21 20 20 "  // 1988
    "21 21 20 20 21 21 20 20 21 21 "  // 1998
    "20 20 21 21 20 20 21 21 20 20 "  // 2008
    "21 21 20 20 21 21 20 20 20 21 "  // 2018
    "20 20 20 ";                      // 2028
// Like the spring table, this is read by position, three characters a year from FirstWalkYear:
// 2016 starts at (2016 - 1948) * 3 = 204 and reads 22. A left-out year would shift those after it.
constexpr char AutumnalEquinoxDays[] =
    "23 23 23 24 23 23 23 24 23 23 "  // 1948
    "23 24 23 23 23 24 23 23 23 24 "  // 1958
    "23 23 23 24 23 23 23 24 23 23 "  // 1968
    "23 24 23 23 23 23 23 23 23 23 "  // 1978
    "23 23 23 23 23 23 23 23 23 23 "  // 1988
    "23 23 23 23 23 23 23 23 23 23 "  // 1998
    "23 23 23 23 22 23 23 23 22 23 "  // 2008
    "23 23 22 23 23 23 22 23 23 23 "  // 2018
    "22 23 23 ";                      // 2028

// 振替休日 (article 3, paragraph 2) and the days between two holidays (paragraph 3), by year.
constexpr const char* SubstituteHolidays[] = {
    "1973:0430,0924",      "1974:0506,0916,1104", "1975:1124",           "1976:1011",
    "1978:0102,0116",      "1979:0212,0430",      "1980:1124",           "1981:0504",
    "1982:0322,1011",      "1984:0102,0116,0430,0924", "1985:0506,0916,1104", "1986:1124",
    "1987:0504",           "1988:0321",           "1989:0102,0116",      "1990:0212,0430,0924,1224",
    "1991:0506,0916,1104", "1992:0504",           "1993:1011",           "1995:0102,0116",
    "1996:0212,0506,0916,1104", "1997:0721,1124", "1998:0504",           "1999:0322,1011",
    "2001:0212,0430,0924,1224", "2002:0506,0916,1104", "2003:1124",      "2005:0321",
    "2006:0102",           "2007:0212,0430,0924,1224", "2008:0506,1124", "2009:0506",
    "2010:0322",           "2012:0102,0430,1224", "2013:0506,1104",      "2014:0506,1124",
    "2015:0506",           "2016:0321",           "2017:0102",           "2018:0212,0430,0924,1224",
    "2019:0506,0812,1104", "2020:0224,0506",      "2021:0809",           "2023:0102",
    "2024:0212,0506,0812,0923,1104", "2025:0224,0506,1124", "2026:0506", "2027:0322",
    "2029:0212,0430,0924", "2030:0506,0812,1104",
};
// Each line is a four-digit year, a colon and four-digit month-days parted by single commas.
// AddDaysOfYears cuts by position, so spaces or shorter numbers would break it.
constexpr const char* NationalRestDays[] = {
    "1988:0504", "1989:0504", "1990:0504", "1991:0504", "1993:0504", "1994:0504", "1995:0504",
    "1996:0504", "1999:0504", "2000:0504", "2001:0504", "2002:0504", "2004:0504", "2005:0504",
    "2006:0504", "2009:0922", "2015:0922", "2019:0430,0502", "2026:0922",
};

constexpr Integer FirstWalkYear = 1948;
// Raising this needs more entries in both equinox strings first, since they are indexed without a
// bounds check, and new lines in the two tables above.
constexpr Integer LastWalkYear = 2030;

Integer MondayOf(Integer year, Integer month, Integer nth) {
  const Integer firstWeekday = DayOfWeek(EncodeDate(static_cast<Word>(year), static_cast<Word>(month), 1));
  // DayOfWeek gives 1 for Sunday and 2 for Monday. January 2015 starts on a Thursday, 5, so (2 - 5
  // + 7) % 7 = 4 puts the first Monday on the 5th and the second on the 12th. Adding 7 keeps the
  // remainder from going negative. The month's length is not checked, which is fine for the second
  // and third Mondays used here.
  return 1 + (2 - firstWeekday + 7) % 7 + 7 * (nth - 1);
}

// yyyymmdd -> name
using THolidayTable = std::map<Integer, String>;

template <std::size_t N>
void AddDaysOfYears(THolidayTable& table, const char* const (&lines)[N], const String& name) {
  for (const std::string line : lines) {
    const Integer year = std::stoi(line.substr(0, 4));
    // Position 5 is just past the colon, and each step of 5 covers four digits and a comma:
    // "2019:0430,0502" gives 20190430 and 20190502.
    for (std::size_t at = 5; at < line.size(); at += 5) table[year * 10000 + std::stoi(line.substr(at, 4))] = name;
  }
}

// Puts the parts together under one key per day. A later assignment replaces an earlier name, so
// the order of the steps would decide if two tables held the same day.
THolidayTable OfficialHolidays() {
  THolidayTable table;
  for (Integer year = FirstWalkYear; year <= LastWalkYear; ++year) {
    for (const TLawHoliday& holiday : LawHolidays) {
      if (year < holiday.FirstYear || year > holiday.LastYear) continue;
      const Integer day = holiday.Day != 0 ? holiday.Day : MondayOf(year, holiday.Month, holiday.Monday);
      table[year * 10000 + holiday.Month * 100 + day] = holiday.Name;
    }
    const std::size_t column = static_cast<std::size_t>(year - FirstWalkYear) * 3;
    // The law took effect in July 1948, so that year has only an autumn equinox. atoi stops at the
    // blank after the two digits.
    if (year >= 1949) table[year * 10000 + 300 + std::atoi(VernalEquinoxDays + column)] = u"春分の日";
    table[year * 10000 + 900 + std::atoi(AutumnalEquinoxDays + column)] = u"秋分の日";
  }
  for (const TSingleHoliday& holiday : SingleHolidays) {
    table[holiday.Year * 10000 + holiday.Month * 100 + holiday.Day] = holiday.Name;
  }
  AddDaysOfYears(table, SubstituteHolidays, u"振替休日");
  AddDaysOfYears(table, NationalRestDays, u"国民の休日");
  return table;
}

// The shipped file must be in place before the first question, as it supplies the names and
// changes that the built-in rules lack.
TEST_F(ssDateTest, EveryDayFrom1948Through2030FollowsTheLaw) {
  InstallShippedHolidayFile();
  const THolidayTable official = OfficialHolidays();
  std::vector<std::string> wrong;
  TssDate date;
  // TDateTime counts whole days, so adding 1 moves to the next date across months and leap days.
  for (TDateTime day = EncodeDate(FirstWalkYear, 1, 1); day <= EncodeDate(LastWalkYear, 12, 31); day += 1) {
    date.SetDateTime(day);
    const auto found = official.find(date.SeirekiINT());
    const String name = found == official.end() ? String() : found->second;
    // A Sunday outside the table is still expected to be a holiday, but with an empty name.
    const bool holiday = found != official.end() || date.YoubiIndex() == 1;
    if (date.IsHoliday() != holiday || date.HolidayName() != name) {
      wrong.push_back(Text(date) + " " + StringToUtf8(date.HolidayName()) + " instead of " + StringToUtf8(name));
    }
  }
  std::string report;
  // Differences are gathered and only the first 20 printed, since one wrong rule can affect many
  // years and would flood the log.
  for (std::size_t i = 0; i < wrong.size() && i < 20; ++i) report += wrong[i] + "\n";
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " days differ:\n" << report;
}

}  // namespace
