/*
 * Checks date and time values stored as a floating-point day count from 1899-12-30, with the time
 * of day in the fraction. The tests cover encoding and decoding, calendar arithmetic, formatting,
 * and parsing of Japanese-style texts. Below zero the whole part still names the day and the
 * fraction's size still counts forward from midnight, so plain addition is wrong there and many
 * cases sit around day zero. The fixture replaces the global clock before a test and restores it
 * afterwards, since parsing fills in missing years from it.
 */
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/rtl/Exception.h"

namespace {

// Pins the clock so that the current year and the two-digit-year window are known.
class DateTimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetClock([] { return EncodeDateTime(2025, 6, 15, 12, 30, 0, 0); });
  }
  // Runs even when the test body has failed, so a pinned clock does not leak into later tests.
  void TearDown() override { ResetClock(); }
};

// Value is the day number at midnight. DayOfWeek runs from 1 for Sunday to 7 for Saturday, so
// Saturday 1899-12-30 is day 0 with weekday 7.
struct TCalendarCase {
  Word Year, Month, Day;
  TDateTime Value;
  Word DayOfWeek;
};

// The rows sit on the edges: both ends of the supported years, the days around zero, and the
// century rule. 1900-02-28 is 60 and 1900-03-01 is 61, as 1900 has no leap day, while 2000-02-29
// exists.
const TCalendarCase CalendarCases[] = {
    {1899, 12, 30, 0, 7},      {1899, 12, 29, -1, 6},     {1900, 1, 1, 2, 2},
    {1900, 2, 28, 60, 4},      {1900, 3, 1, 61, 5},       {2000, 2, 29, 36585, 3},
    {2000, 3, 1, 36586, 4},    {2016, 2, 29, 42429, 2},   {2015, 4, 1, 42095, 4},
    {1868, 9, 8, -11435, 3},   {1, 1, 1, -693593, 2},     {9999, 12, 31, 2958465, 6},
};

}  // namespace

TEST_F(DateTimeTest, EncodeAndDecodeRoundTripAcrossTheCalendarEdges) {
  for (const TCalendarCase& c : CalendarCases) {
    SCOPED_TRACE(c.Value);
    EXPECT_DOUBLE_EQ(EncodeDate(c.Year, c.Month, c.Day), c.Value);
    Word y, m, d;
    DecodeDate(c.Value, y, m, d);
    EXPECT_EQ(y, c.Year);
    EXPECT_EQ(m, c.Month);
    EXPECT_EQ(d, c.Day);
    // A time of day never moves the date, before 1899-12-30 as after it.
    TDateTime evening = EncodeDateTime(c.Year, c.Month, c.Day, 18, 0, 0, 0);
    // For 1899-12-29 the evening value is -1.75. Its day comes from truncating to -1; rounding
    // down to -2 would name the day before.
    EXPECT_EQ(DayOfWeek(evening), c.DayOfWeek);
    EXPECT_EQ(DayOf(evening), c.Day);
    EXPECT_EQ(MonthOf(evening), c.Month);
    EXPECT_EQ(YearOf(evening), c.Year);
  }
}

// -1.25 is day -1 plus a quarter day, hence 1899-12-29 06:00. -0.5 has a whole part of zero and so
// means noon on 1899-12-30, the same moment as 0.5.
TEST_F(DateTimeTest, NegativeValuesCountTheTimeForwardFromTheirDay) {
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);
  Word y, m, d, h, n, s, ms;
  DecodeDateTime(-1.25, y, m, d, h, n, s, ms);
  EXPECT_EQ((std::array<Word, 7>{y, m, d, h, n, s, ms}),
            (std::array<Word, 7>{1899, 12, 29, 6, 0, 0, 0}));
  DecodeDateTime(-0.5, y, m, d, h, n, s, ms);
  EXPECT_EQ((std::array<Word, 4>{y, m, d, h}), (std::array<Word, 4>{1899, 12, 30, 12}));
  EXPECT_DOUBLE_EQ(DateOf(-1.25), -1);
  // Only the size of the time part is checked; its sign is left open.
  EXPECT_DOUBLE_EQ(std::fabs(TimeOf(-1.25)), 0.25);
}

TEST_F(DateTimeTest, DecodeTimeRoundsToTheMillisecond) {
  Word h, n, s, ms;
  DecodeTime(EncodeTime(13, 45, 30, 250), h, n, s, ms);
  EXPECT_EQ((std::array<Word, 4>{h, n, s, ms}), (std::array<Word, 4>{13, 45, 30, 250}));
  // 23:59:59.9996 rounds up into the next day's midnight.
  TDateTime almostMidnight = EncodeDate(2015, 12, 31) + 86399999.6 / MSecsPerDay;
  // Rounding to whole milliseconds turns 86399999.6 into 86400000, a full day. The carry has to
  // reach the date as well, so the year becomes 2016 along with the time becoming zero.
  DecodeTime(almostMidnight, h, n, s, ms);
  EXPECT_EQ((std::array<Word, 4>{h, n, s, ms}), (std::array<Word, 4>{0, 0, 0, 0}));
  EXPECT_EQ(YearOf(almostMidnight), 2016);
}

TEST_F(DateTimeTest, InvalidFieldsAreRefused) {
  const Word badDates[][3] = {{0, 1, 1},    {10000, 1, 1}, {2015, 0, 1},  {2015, 13, 1},
                              {2015, 2, 29}, {1900, 2, 29}, {2015, 4, 31}, {2015, 1, 0}};
  for (const auto& b : badDates) {
    // The marker 99 shows that a refused encode leaves the output untouched.
    TDateTime value = 99;
    EXPECT_FALSE(TryEncodeDate(b[0], b[1], b[2], value));
    EXPECT_DOUBLE_EQ(value, 99);
    try {
      EncodeDate(b[0], b[1], b[2]);
      // Reached only if EncodeDate returned without throwing.
      ADD_FAILURE() << b[0] << "-" << b[1] << "-" << b[2];
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"日付のエンコードに無効な引数があります");
    }
  }
  const Word badTimes[][4] = {{24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}};
  for (const auto& b : badTimes) {
    TDateTime value;
    EXPECT_FALSE(TryEncodeTime(b[0], b[1], b[2], b[3], value));
    try {
      EncodeTime(b[0], b[1], b[2], b[3]);
      ADD_FAILURE() << b[0] << ":" << b[1] << ":" << b[2] << "." << b[3];
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"時刻のエンコードに無効な引数があります");
    }
  }
}

// The first two values lie one day outside 0001-01-01 and 9999-12-31. Huge values and NaN cannot
// be converted to an integer with a defined result, so the range has to be tested on the
// floating-point value. The fields start at 1 to prove that zeros are really written.
TEST_F(DateTimeTest, ValuesOutsideTheCalendarDecodeAsNoDate) {
  for (TDateTime v : {-693594.0, 2958466.0, 1e300, double(NAN), double(INFINITY)}) {
    Word y = 1, m = 1, d = 1;
    DecodeDate(v, y, m, d);
    EXPECT_EQ((std::array<Word, 3>{y, m, d}), (std::array<Word, 3>{0, 0, 0})) << v;
    EXPECT_EQ(DayOfWeek(v), 0);
  }
}

TEST_F(DateTimeTest, LeapYearsAndMonthLengths) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_TRUE(IsLeapYear(2016));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_FALSE(IsLeapYear(2015));
  EXPECT_EQ(DaysInAMonth(2000, 2), 29);
  EXPECT_EQ(DaysInAMonth(1900, 2), 28);
  EXPECT_EQ(DaysInAMonth(2015, 4), 30);
  EXPECT_EQ(DaysInAMonth(2015, 13), 0);
  // The first index is the leap-year flag, the second the month counted from 1.
  EXPECT_EQ(MonthDays[true][2], 29);
}

// A day missing from the target month becomes that month's last day. Across day zero the date and
// the time must be moved separately: -1.25 plus one month is 1900-01-29 06:00, or 30.25, whereas
// adding December's 31 days to -1.25 would give 29.75.
TEST_F(DateTimeTest, IncMonthClipsTheDayAndKeepsTheTime) {
  struct {
    TDateTime From;
    Integer Months;
    TDateTime To;
  } const cases[] = {
      {EncodeDate(2015, 1, 31), 1, EncodeDate(2015, 2, 28)},
      {EncodeDate(2016, 1, 31), 1, EncodeDate(2016, 2, 29)},
      {EncodeDate(2015, 3, 15), -13, EncodeDate(2014, 2, 15)},
      {EncodeDate(2015, 12, 15), 1, EncodeDate(2016, 1, 15)},
      {EncodeDate(2015, 1, 15), -1, EncodeDate(2014, 12, 15)},
      {EncodeDate(2015, 5, 31), 24, EncodeDate(2017, 5, 31)},
      {EncodeDateTime(2015, 1, 31, 10, 30, 0, 0), 1, EncodeDateTime(2015, 2, 28, 10, 30, 0, 0)},
      {-1.25, 1, EncodeDateTime(1900, 1, 29, 6, 0, 0, 0)},
      {EncodeDateTime(1900, 1, 29, 6, 0, 0, 0), -1, -1.25},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(IncMonth(c.From, c.Months), c.To) << c.From << " " << c.Months;
  }
  EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
  EXPECT_THROW(IncMonth(EncodeDate(1, 1, 1), -1), EConvertError);
}

// -0.25 is 06:00 on day 0, so one day later is 1.25. Plain addition would give 0.75, which is
// 18:00 on the wrong day.
TEST_F(DateTimeTest, IncDayKeepsTheTimeAcrossDayZero) {
  EXPECT_DOUBLE_EQ(IncDay(EncodeDate(2015, 12, 31)), EncodeDate(2016, 1, 1));
  EXPECT_DOUBLE_EQ(IncDay(-1.25), 0.25);
  EXPECT_DOUBLE_EQ(IncDay(0.25, -1), -1.25);
  EXPECT_DOUBLE_EQ(IncDay(-0.25, 1), 1.25);
  EXPECT_DOUBLE_EQ(IncDay(1.75, -3), -2.75);
}

TEST_F(DateTimeTest, ClockCanBeSetAndReset) {
  EXPECT_DOUBLE_EQ(Now(), EncodeDateTime(2025, 6, 15, 12, 30, 0, 0));
  EXPECT_DOUBLE_EQ(Date(), EncodeDate(2025, 6, 15));
  EXPECT_EQ(FormatDateTime(u"hh:nn:ss.zzz", Time()), u"12:30:00.000");
  ResetClock();
  // TearDown resets the clock a second time after this test, so ResetClock must bear being called
  // twice.
  EXPECT_NE(Now(), EncodeDateTime(2025, 6, 15, 12, 30, 0, 0));
  EXPECT_GE(YearOf(Now()), 2024);
}

// The meaning of mm depends on what came before: in yyyymmddhhmmss the first is the month and the
// second, after hh, the minutes. A day token in between breaks the link, so "hh d mm" ends in the
// month. An am/pm marker switches the hour to twelve-hour form even though it comes later, but in
// the row with quoted text before the marker the hour stays 23. Era years count from 1, so 2015 is
// 平成27, and a date before the first known era gives empty text.
TEST_F(DateTimeTest, FormatDateTimeTokens) {
  const TDateTime morning = EncodeDateTime(2015, 4, 1, 9, 5, 7, 45);  // a Wednesday
  const TDateTime night = EncodeDateTime(2015, 12, 31, 23, 59, 58, 123);
  // Midnight makes the "c" format leave out the time, and shows hour 0 as 12 on the twelve-hour
  // clock.
  const TDateTime midnight = EncodeDate(2015, 4, 1);
  struct {
    const char16_t* Format;
    TDateTime Value;
    const char16_t* Expected;
  } const cases[] = {
      {u"yyyymmddhhnnss", morning, u"20150401090507"},
      {u"yyyymmddhhmmss", morning, u"20150401090507"},
      {u"yyyy/mm/dd hh:nn:ss", morning, u"2015/04/01 09:05:07"},
      {u"yyyymmddhhnn", morning, u"201504010905"},
      {u"YY/M/D H:N:S", morning, u"15/4/1 9:5:7"},
      {u"y yyy", morning, u"15 2015"},
      {u"mmm mmmm", night, u"12月 12月"},
      {u"ddd dddd aaa aaaa", morning, u"水 水曜日 水 水曜日"},
      {u"ddddd", morning, u"2015/04/01"},
      {u"dddddd", morning, u"2015年4月1日"},
      {u"c", morning, u"2015/04/01 9:05:07"},
      {u"c", midnight, u"2015/04/01"},
      {u"", night, u"2015/12/31 23:59:58"},
      {u"t|tt", morning, u"9:05|9:05:07"},
      {u"z|zz|zzz", morning, u"45|45|045"},
      // Minutes follow an hour token across non-letters, quoted text included.
      {u"hh:mm", morning, u"09:05"},
      {u"hh'時'mm'分'", morning, u"09時05分"},
      {u"mm/dd", morning, u"04/01"},
      {u"hh d mm", morning, u"09 1 04"},
      {u"h:nn am/pm", night, u"11:59 pm"},
      {u"h:nn AM/PM", morning, u"9:05 AM"},
      {u"h a/p", night, u"11 p"},
      {u"h ampm", night, u"11 午後"},
      {u"ampm h", morning, u"午前 9"},
      {u"hh am/pm", midnight, u"12 am"},
      {u"hh'h' am/pm", night, u"23h pm"},
      {u"'yyyy'\"mm\"dd", morning, u"yyyymm01"},
      {u"yyyy'open", morning, u"2015open"},
      {u"gggee", morning, u"平成27"},
      {u"ge", morning, u"平27"},
      {u"gge", EncodeDate(2019, 5, 1), u"令和1"},
      {u"ee", EncodeDate(2019, 4, 30), u"31"},
      {u"ggge", EncodeDate(1867, 12, 31), u""},
      {u"x-yyyy-b", morning, u"x-2015-b"},
      {u"\U00020BB7yyyy", morning, u"\U00020BB72015"},
      {u"yyyy/mm/dd hh:nn", -1.25, u"1899/12/29 06:00"},
  };
  for (const auto& c : cases) {
    // Both sides are compared as UTF-8 so that a failure prints readable text.
    EXPECT_EQ(StringToUtf8(FormatDateTime(c.Format, c.Value)), StringToUtf8(c.Expected))
        << StringToUtf8(c.Format);
  }
}

TEST_F(DateTimeTest, DateAndTimeTexts) {
  TDateTime v = EncodeDateTime(2015, 4, 1, 9, 5, 7, 0);
  EXPECT_EQ(DateToStr(v), u"2015/04/01");
  EXPECT_EQ(TimeToStr(v), u"9:05:07");
  EXPECT_EQ(DateTimeToStr(v), u"2015/04/01 9:05:07");
  // Exact equality is possible because the value has no milliseconds, which the text would drop.
  EXPECT_EQ(StrToDateTime(DateTimeToStr(v)), v);
}

// The number of digits matters: 0815 is the year 815, while 15 goes through the two-digit window.
// With the clock in 2025 the window opens fifty years earlier, so 74 becomes 2074 and 75 becomes
// 1975. A text without a year takes the clock's year.
TEST_F(DateTimeTest, StrToDateReadsYearMonthDay) {
  struct {
    const char16_t* Text;
    TDateTime Expected;
  } const cases[] = {
      {u"2015/04/01", EncodeDate(2015, 4, 1)},
      {u" 2015 / 4 / 1 ", EncodeDate(2015, 4, 1)},
      {u"2015/4/1/", EncodeDate(2015, 4, 1)},
      {u"0815/4/1", EncodeDate(815, 4, 1)},
      // Two-digit years fall in 1975 .. 2074 while the clock says 2025.
      {u"15/4/1", EncodeDate(2015, 4, 1)},
      {u"74/1/1", EncodeDate(2074, 1, 1)},
      {u"75/1/1", EncodeDate(1975, 1, 1)},
      {u"4/1", EncodeDate(2025, 4, 1)},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(StrToDate(c.Text), c.Expected) << StringToUtf8(c.Text);
  }
  // The whole text must be consumed, so a valid date followed by a letter or a time is refused.
  for (const char16_t* bad : {u"", u"2015/02/29", u"2015-04-01", u"2015/04/01x", u"20150401",
                              u"2015/", u"2015/04/01 9:00"}) {
    TDateTime value;
    EXPECT_FALSE(TryStrToDate(bad, value)) << StringToUtf8(bad);
  }
  try {
    StrToDate(u"2015-04-01");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'2015-04-01' は正しい日付ではありません");
  }
}

// The half-day marker may stand before or after the time. Hour 12 in the morning means 0, so 12:30
// AM is 00:30. With a marker the hour must lie in 1 to 12, which refuses 13:00 PM and 0:10 AM.
TEST_F(DateTimeTest, StrToTimeReadsHoursMinutesSeconds) {
  struct {
    const char16_t* Text;
    TDateTime Expected;
  } const cases[] = {
      {u"9:05", EncodeTime(9, 5, 0, 0)},
      {u"09:05:07", EncodeTime(9, 5, 7, 0)},
      {u"17", EncodeTime(17, 0, 0, 0)},
      {u"午後3:00", EncodeTime(15, 0, 0, 0)},
      {u"3:00 pm", EncodeTime(15, 0, 0, 0)},
      {u"12:30 AM", EncodeTime(0, 30, 0, 0)},
      {u"午前12:30", EncodeTime(0, 30, 0, 0)},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(StrToTime(c.Text), c.Expected) << StringToUtf8(c.Text);
  }
  for (const char16_t* bad : {u"", u"24:00", u"9:60", u"13:00 PM", u"0:10 AM", u"9:", u"9:05x"}) {
    TDateTime value;
    EXPECT_FALSE(TryStrToTime(bad, value)) << StringToUtf8(bad);
  }
  EXPECT_THROW(StrToTime(u"25:00"), EConvertError);
}

TEST_F(DateTimeTest, StrToDateTimeTakesADateWithATimeOrATimeAlone) {
  EXPECT_DOUBLE_EQ(StrToDateTime(u"2015/04/01 09:05:07"), EncodeDateTime(2015, 4, 1, 9, 5, 7, 0));
  EXPECT_DOUBLE_EQ(StrToDateTime(u"2015/04/01"), EncodeDate(2015, 4, 1));
  EXPECT_DOUBLE_EQ(StrToDateTime(u"9:05"), EncodeTime(9, 5, 0, 0));
  // The time is joined away from zero: day -1 and 0.25 make -1.25, not -0.75.
  EXPECT_DOUBLE_EQ(StrToDateTime(u"1899/12/29 6:00"), -1.25);
  // A bad time part fails the whole text; it does not fall back to the date alone.
  for (const char16_t* bad : {u"2015/04/01 x", u"2015/04/01 25:00", u"x"}) {
    TDateTime value;
    EXPECT_FALSE(TryStrToDateTime(bad, value)) << StringToUtf8(bad);
  }
  EXPECT_THROW(StrToDateTime(u"2015/13/01 9:00"), EConvertError);
}
