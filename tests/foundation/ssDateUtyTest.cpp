/*
 * Checks Japanese era dates: formatting with era tokens, era lookup by date and by year, the
 * accessors of the era table, the token search that skips quoted text, month lengths and the
 * replaceable clock. Most tests run a table of inputs and expected results through one function.
 * The era table and the clock outlive a single test, so the fixture resets them when a test ends.
 */
#include "foundation/ssDateUty.h"

#include <gtest/gtest.h>

#include "foundation/ssEraTbl.h"
#include "platform/rtl/DateTime.h"
#include "tests/fixtures/SuiteInstallation.h"

namespace {

using namespace fixtures;

class ssDateUtyTest : public ::testing::Test {
 protected:
  // Members are built before this body and destroyed after the destructor's body, so both
  // FreeEraTable calls run while FSuite exists.
  ssDateUtyTest() { FreeEraTable(); }
  ~ssDateUtyTest() override {
    FreeEraTable();
    // Undoes SetClock even when an expectation has failed, so a fixed time cannot reach the next
    // test.
    ResetClock();
  }

  TSuiteInstallation FSuite;
};

TEST_F(ssDateUtyTest, FormatEraDateReplacesTheEraTokens) {
  // FST writes 元 for year one and the number otherwise: 1989-01-08 gives 元, 2019-04-30 gives 2019
  // - 1988 = 31. LST writes 末 on the last day of the month, so 28 February is 末 in 2015 but 28 in
  // the leap year 2016.
  const String eraDate = u"GGGFSTEE\"年\"ZM\"月\"ZD\"日\"";
  const struct {
    String Format;
    TDateTime Date;
    String Expected;
  } cases[] = {
      {eraDate, EncodeDate(1989, 1, 8), u"平成元年 1月 8日"},
      {eraDate, EncodeDate(1989, 1, 7), u"昭和64年 1月 7日"},
      {eraDate, EncodeDate(2019, 4, 30), u"平成31年 4月30日"},
      {eraDate, EncodeDate(2019, 5, 1), u"令和元年 5月 1日"},
      {u"ze\".\"zm\".\"zd", EncodeDate(2015, 4, 1), u"27. 4. 1"},
      {u"gg g e fste fstze", EncodeDate(1926, 12, 25), u"昭 S 1 元 元"},
      {u"GGEE/FSTZE", EncodeDate(1998, 2, 3), u"平10/10"},
      {u"LSTDD", EncodeDate(2016, 2, 29), u"末"},
      {u"LSTDD", EncodeDate(2015, 2, 28), u"末"},
      {u"LSTDD", EncodeDate(2016, 2, 28), u"28"},
      {u"lstzd/lstd", EncodeDate(2016, 3, 5), u" 5/5"},
      {u"\"GGG\"ggg", EncodeDate(2015, 4, 1), u"GGG平成"},
      {u"yyyy/mm/dd hh:nn:ss", EncodeDateTime(2015, 4, 1, 9, 5, 7, 0), u"2015/04/01 09:05:07"},
      // Before the first era only the zero-blank tokens are replaced.
      {u"zm\"/\"zd", EncodeDate(1868, 9, 7), u" 9/ 7"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatEraDate(c.Format, c.Date), c.Expected) << StringToUtf8(c.Format);
}

TEST_F(ssDateUtyTest, WithoutEraTokensItIsThePlatformsFormatting) {
  const TDateTime stamp = EncodeDateTime(2016, 12, 31, 23, 59, 58, 0);
  // The mm after hh must come out as the minutes, 59 here; reading it as the month would give 12
  // and differ from FormatDateTime.
  for (const String format : {u"yyyymmddhhnnss", u"yyyymmddhhmmss", u"yyyymmddhhnn", u"yyyy/mm/dd hh:nn:ss"}) {
    EXPECT_EQ(FormatEraDate(format, stamp), FormatDateTime(format, stamp)) << StringToUtf8(format);
  }
}

TEST_F(ssDateUtyTest, DateToEraComparesTheWholeValue) {
  // One second before midnight on 2019-04-30 is still era 4, year 31; the next day starts era 5.
  const struct {
    TDateTime Date;
    bool Found;
    Integer Era, EraYear, Month, Day;
  } cases[] = {
      {EncodeDate(1989, 1, 7), true, 3, 64, 1, 7},
      {EncodeDate(1989, 1, 8), true, 4, 1, 1, 8},
      {EncodeDateTime(2019, 4, 30, 23, 59, 59, 0), true, 4, 31, 4, 30},
      {EncodeDate(2019, 5, 1), true, 5, 1, 5, 1},
      {EncodeDate(1868, 9, 7), false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // Seeded with -1 so that the row without an era proves the outputs are set to 0, not left
    // untouched.
    Integer era = -1, eraYear = -1, month = -1, day = -1;
    EXPECT_EQ(DateToEra(c.Date, era, eraYear, month, day), c.Found);
    EXPECT_EQ(era, c.Era);
    EXPECT_EQ(eraYear, c.EraYear);
    EXPECT_EQ(month, c.Month);
    EXPECT_EQ(day, c.Day);
  }
}

TEST_F(ssDateUtyTest, AYearBelongsWhollyToTheEraBegunInIt) {
  // Only the year counts here: 1989 is era 4, year 1, although DateToEra puts 7 January 1989 in
  // era 3, year 64.
  const struct {
    Integer Year;
    Integer Era, EraYear;
    String Name;
  } cases[] = {
      {1989, 4, 1, u"平成"}, {1926, 3, 1, u"昭和"}, {2018, 4, 30, u"平成"},
      {2019, 5, 1, u"令和"}, {1868, 1, 1, u"明治"}, {1867, 0, 0, u""},
  };
  for (const auto& c : cases) {
    Integer era = -1, eraYear = -1;
    String name = u"x";
    EXPECT_EQ(YearToEra(c.Year, era, eraYear, name), c.EraYear) << c.Year;
    EXPECT_EQ(era, c.Era) << c.Year;
    EXPECT_EQ(name, c.Name) << c.Year;
  }
}

TEST_F(ssDateUtyTest, EraAccessorsOutsideTheTable) {
  EXPECT_EQ(EraCount(), 5);
  EXPECT_EQ(EraLongName(5), u"令和");
  EXPECT_EQ(EraInitial(4), u"H");
  EXPECT_EQ(EraShortName(1), u"明");
  // Indexes run from 1 to EraCount(), so 0 and 6 are the nearest values outside; they give empty
  // names and a zero date.
  for (Integer index : {0, 6}) {
    EXPECT_EQ(EraLongName(index), u"");
    EXPECT_EQ(EraShortName(index), u"");
    EXPECT_EQ(EraInitial(index), u"");
    EXPECT_EQ(EraStartDate(index), 0);
  }
}

TEST_F(ssDateUtyTest, FindTokenOutsideQuotes) {
  // Positions count from 1 and 0 means not found. In the first row ZM takes 1 and 2, the quoted 月
  // takes 3 to 5, so ZD is at 6. Single quotes hide text just as double quotes do.
  const struct {
    String Token;
    String Text;
    Integer Expected;
  } cases[] = {
      {u"ZD", u"ZM\"月\"ZD", 6},
      {u"GG", u"\"GG\"'GG'GG", 9},
      {u"E", u"\"E", 0},          // a run left open ends the scan
      {u"ZD", u"ZZD", 0},         // the scan does not back up after a failed candidate
      {u"LSTD", u"LSTZDLSTD", 6},
      {u"EE", u"E", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindTokenOutsideQuotes(c.Token, c.Text), c.Expected) << StringToUtf8(c.Text);
  }
}

TEST_F(ssDateUtyTest, DaysInMonth) {
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  // 1900 divides by 100 but not by 400, so it is no leap year, while 2000 is.
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2016, 12), 31);
  EXPECT_EQ(DaysInMonth(2016, 13), 0);
  EXPECT_EQ(DaysInMonth(2016, 0), 0);
}

TEST_F(ssDateUtyTest, CurrentDateFollowsTheClock) {
  SetClock([] { return EncodeDateTime(2019, 5, 1, 12, 30, 0, 0); });
  EXPECT_EQ(CurrentDate(), EncodeDate(2019, 5, 1));
  EXPECT_EQ(CurrentDateTime(), EncodeDateTime(2019, 5, 1, 12, 30, 0, 0));
}

}  // namespace
