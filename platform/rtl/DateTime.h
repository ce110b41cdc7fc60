#pragma once
// The platform's date and time: a TDateTime is the number of days since 1899-12-30 plus the
// fraction of the day. Before that day the value is negative and the fraction still counts
// forward from midnight: -1.25 is 1899-12-29 06:00. Calendar dates are Gregorian, years 1 to
// 9999. Texts follow the Japanese locale's settings, fixed here: short date "yyyy/mm/dd", long
// date "yyyy'年'm'月'd'日'", long time "h:nn:ss", short time "h:nn", "/" and ":" separators.

#include <array>
#include <functional>

#include "platform/rtl/Types.h"

using TDateTime = double;

inline constexpr Integer HoursPerDay = 24;
inline constexpr Integer MinsPerHour = 60;
inline constexpr Integer SecsPerMin = 60;
inline constexpr Integer MSecsPerSec = 1000;
inline constexpr Integer MinsPerDay = HoursPerDay * MinsPerHour;
inline constexpr Integer SecsPerDay = MinsPerDay * SecsPerMin;
inline constexpr Integer MSecsPerDay = SecsPerDay * MSecsPerSec;
// Days from 0001-01-01 to 1899-12-30.
inline constexpr Integer DateDelta = 693594;

// Month lengths, MonthDays[IsLeapYear(year)][month] with months 1 to 12 (entry 0 is 0).
extern const std::array<std::array<Word, 13>, 2> MonthDays;

bool IsLeapYear(Word year);
// 0 for a month outside 1 .. 12.
Word DaysInAMonth(Word year, Word month);

// Errors raise EConvertError "日付のエンコードに無効な引数があります" and
// "時刻のエンコードに無効な引数があります".
TDateTime EncodeDate(Word year, Word month, Word day);
bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date);
TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec);
bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time);
TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word min, Word sec,
                         Word msec);
bool TryEncodeDateTime(Word year, Word month, Word day, Word hour, Word min, Word sec, Word msec,
                       TDateTime& value);

// The value is rounded to the millisecond before it is split, so 23:59:59.9999 decodes as the
// next day's midnight. A value outside 0001-01-01 .. 9999-12-31 decodes as year, month and day
// 0; a value that is not finite also as time 0.
void DecodeDate(TDateTime value, Word& year, Word& month, Word& day);
void DecodeTime(TDateTime value, Word& hour, Word& min, Word& sec, Word& msec);
void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& min,
                    Word& sec, Word& msec);

// 1 = Sunday .. 7 = Saturday; 0 for a value that decodes to no date.
Word DayOfWeek(TDateTime value);
Word YearOf(TDateTime value);
Word MonthOf(TDateTime value);
Word DayOf(TDateTime value);
// The day part (midnight of the value's day) and the fraction of the day.
TDateTime DateOf(TDateTime value);
TDateTime TimeOf(TDateTime value);

// Moves by whole months keeping the time of day; a day beyond the new month's end becomes its
// last day (2015-01-31 plus one month is 2015-02-28).
TDateTime IncMonth(TDateTime value, Integer numberOfMonths = 1);
// Moves by whole days keeping the time of day, also across 1899-12-30.
TDateTime IncDay(TDateTime value, Integer numberOfDays = 1);

// The local date and time of the process's time zone, or of the clock a test has set.
TDateTime Now();
TDateTime Date();
TDateTime Time();
void SetClock(std::function<TDateTime()> clock);
void ResetClock();

// The platform's format tokens, letters in either case:
//   y yy (two digits), yyy yyyy (four digits); m mm, mmm mmmm ("1月"); d dd, ddd ("日"),
//   dddd ("日曜日"), ddddd (short date), dddddd (long date); aaa, aaaa (as ddd, dddd);
//   g gg (era name, first character or whole), e ee (era year) of the locale's era calendar;
//   h hh, n nn, s ss, z zzz; am/pm, a/p (12-hour clock; the text in the format's case), ampm
//   ("午前", "午後"); t (short time), tt (long time); c (short date, then a blank and the long
//   time unless the time is midnight); "/" and ":" the separators; text between ' or " as is.
// m or mm right after an h or hh token (only non-letters between) means minutes. An empty
// format means "c".
String FormatDateTime(const String& format, TDateTime value);
String DateToStr(TDateTime value);
String TimeToStr(TDateTime value);
String DateTimeToStr(TDateTime value);

// Dates: year, month, day separated by "/", blanks allowed around the numbers; month and day
// alone take the current year; a year of one or two digits falls in the 100 years that end 49
// years after the current year. Times: hour, optional ":" minutes and ":" seconds and "."
// milliseconds, an optional "午前"/"午後"/"AM"/"PM" before or after. A date-time is a date,
// optionally followed by a time, or a time alone. Errors raise EConvertError
// "'text' は正しい日付ではありません" (時刻, 日付と時刻 alike).
TDateTime StrToDate(const String& s);
bool TryStrToDate(const String& s, TDateTime& value);
TDateTime StrToTime(const String& s);
bool TryStrToTime(const String& s, TDateTime& value);
TDateTime StrToDateTime(const String& s);
bool TryStrToDateTime(const String& s, TDateTime& value);
