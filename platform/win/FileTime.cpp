/*
 * Converts between 100-nanosecond ticks since 1601, POSIX timespec values, calendar fields and
 * packed DOS words. Calendar work goes through a day count: DaysFromCivil and CivilFromDays count
 * from 1970, and kEpochDays shifts that to 1601. The DOS conversions pass through TSystemTime and
 * so take over its range checks. They apply no zone offset, so a UTC time has to go through
 * FileTimeToLocalFileTime before it is packed.
 */
#include "platform/win/FileTime.h"

#include <time.h>

namespace {

constexpr Int64 kTicksPerSecond = 10'000'000;
constexpr Int64 kTicksPerDay = kTicksPerSecond * 86'400;
// Seconds and days from 1601-01-01 to 1970-01-01.
constexpr Int64 kEpochSeconds = 11'644'473'600;
constexpr Int64 kEpochDays = 134'774;

// Rounds down instead of toward zero, for a positive b: FloorDiv(-1, 10) is -1, where -1 / 10 is
// 0. The remainder left over is then never negative, which the casts to unsigned below rely on.
Int64 FloorDiv(Int64 a, Int64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Days since 1970-01-01 of a Gregorian date, and back (the proleptic calendar's arithmetic).
Int64 DaysFromCivil(Int64 year, unsigned month, unsigned day) {
  year -= month <= 2 ? 1 : 0;
  const Int64 era = FloorDiv(year, 400);
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  // Years are counted from March, so the leap day falls at the end and moves no month's start. For
  // 1970-01-01 the year is 1969 and January is month 10, giving (153 * 10 + 2) / 5 + 0 = 306; the
  // result is 584388 + 135080 - 719468 = 0.
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<Int64>(dayOfEra) - 719468;
}

void CivilFromDays(Int64 days, Int64& year, unsigned& month, unsigned& day) {
  days += 719468;
  const Int64 era = FloorDiv(days, 146097);
  const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  // Takes the leap days out before dividing by 365. On the last day of an era, (146096 - 100 + 4 -
  // 1) / 365 is 399; without the final term it would be 400, one year too far.
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  year = static_cast<Int64>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

bool IsLeap(Int64 year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(Int64 year, unsigned month) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// The local time zone's offset from UTC, in ticks, at a UTC instant.
Int64 LocalOffsetAt(TFileTime utc) {
  const time_t seconds = static_cast<time_t>(FloorDiv(utc, kTicksPerSecond) - kEpochSeconds);
  struct tm fields{};
  // When the zone lookup fails the offset is 0, so the time passes through unchanged.
  if (::localtime_r(&seconds, &fields) == nullptr) return 0;
  return static_cast<Int64>(fields.tm_gmtoff) * kTicksPerSecond;
}

}  // namespace

TFileTime FileTimeFromTimespec(const struct timespec& time) {
  return (static_cast<Int64>(time.tv_sec) + kEpochSeconds) * kTicksPerSecond + time.tv_nsec / 100;
}

struct timespec TimespecFromFileTime(TFileTime time) {
  const Int64 seconds = FloorDiv(time, kTicksPerSecond);
  struct timespec result{};
  result.tv_sec = static_cast<time_t>(seconds - kEpochSeconds);
  // The floored seconds keep tv_nsec from going negative before 1601: a time of -1 gives one whole
  // second less and 999'999'900 ns.
  result.tv_nsec = static_cast<long>((time - seconds * kTicksPerSecond) * 100);
  return result;
}

TFileTime CurrentFileTime() {
  struct timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return FileTimeFromTimespec(now);
}

bool FileTimeToLocalFileTime(TFileTime utc, TFileTime& local) {
  local = utc + LocalOffsetAt(utc);
  return true;
}

// One offset lookup is not enough near a clock change. Where +1 becomes +2 at 01:00 UTC, local
// 01:30 that night first finds +2 and guesses 23:30; the offset there is +1, which gives the right
// 00:30 UTC.
bool LocalFileTimeToFileTime(TFileTime local, TFileTime& utc) {
  // The offset belongs to the UTC instant, which is what is sought: refine a first guess once.
  const TFileTime guess = local - LocalOffsetAt(local);
  utc = local - LocalOffsetAt(guess);
  return true;
}

bool FileTimeToSystemTime(TFileTime time, TSystemTime& fields) {
  if (time < 0) return false;
  const Int64 days = time / kTicksPerDay;
  Int64 year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilFromDays(days - kEpochDays, year, month, day);
  // Both range checks come before the first store, so fields keeps its old values on failure.
  if (year > 30827) return false;
  const Int64 ticks = time % kTicksPerDay;
  fields.Year = static_cast<Word>(year);
  fields.Month = static_cast<Word>(month);
  fields.Day = static_cast<Word>(day);
  fields.DayOfWeek = static_cast<Word>((days + 1) % 7);  // 1601-01-01 was a Monday
  fields.Hour = static_cast<Word>(ticks / (kTicksPerSecond * 3600));
  fields.Minute = static_cast<Word>(ticks / (kTicksPerSecond * 60) % 60);
  fields.Second = static_cast<Word>(ticks / kTicksPerSecond % 60);
  fields.Milliseconds = static_cast<Word>(ticks / 10'000 % 1000);
  return true;
}

bool SystemTimeToFileTime(const TSystemTime& fields, TFileTime& time) {
  if (fields.Year < 1601 || fields.Year > 30827 || fields.Month < 1 || fields.Month > 12) return false;
  // The month must already be checked here, because DaysInMonth uses it as an index into its
  // table.
  if (fields.Day < 1 || fields.Day > DaysInMonth(fields.Year, fields.Month)) return false;
  if (fields.Hour > 23 || fields.Minute > 59 || fields.Second > 59 || fields.Milliseconds > 999) return false;
  const Int64 days = DaysFromCivil(fields.Year, fields.Month, fields.Day) + kEpochDays;
  const Int64 seconds = ((days * 24 + fields.Hour) * 60 + fields.Minute) * 60 + fields.Second;
  time = seconds * kTicksPerSecond + static_cast<Int64>(fields.Milliseconds) * 10'000;
  return true;
}

bool FileTimeToDosDateTime(TFileTime local, Word& date, Word& time) {
  TSystemTime fields;
  if (!FileTimeToSystemTime(local, fields) || fields.Year < 1980 || fields.Year > 2107) return false;
  // Seven bits of year reach 1980 + 127 = 2107. 2024-03-15 packs as 44 << 9 | 3 << 5 | 15 = 22639.
  // An odd second loses its last unit below: 31 is stored as 15 and reads back as 30.
  date = static_cast<Word>(((fields.Year - 1980) << 9) | (fields.Month << 5) | fields.Day);
  time = static_cast<Word>((fields.Hour << 11) | (fields.Minute << 5) | (fields.Second / 2));
  return true;
}

bool DosDateTimeToFileTime(Word date, Word time, TFileTime& local) {
  TSystemTime fields;
  fields.Year = static_cast<Word>(1980 + (date >> 9));
  fields.Month = static_cast<Word>((date >> 5) & 0x0F);
  fields.Day = static_cast<Word>(date & 0x1F);
  fields.Hour = static_cast<Word>(time >> 11);
  fields.Minute = static_cast<Word>((time >> 5) & 0x3F);
  fields.Second = static_cast<Word>((time & 0x1F) * 2);
  // The bit fields can hold values no calendar has, such as month 0 or 15, day 0 or second 62;
  // this call rejects them.
  return SystemTimeToFileTime(fields, local);
}
