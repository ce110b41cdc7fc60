/*
 * Converts between calendar fields, day-count doubles and text. Encoding checks the fields,
 * computes a day number and joins it with the fraction of the day in ComposeDateTime; decoding
 * goes the other way through DateTimeToTimeStamp, which rounds to the millisecond before it
 * splits. Formatting walks a pattern with TDateTimeFormatter, which decodes the value when a token
 * first needs it. Parsing reads numbers and separators with TDateTimeScanner and hands the fields
 * to the Try encoders. Now reads a replaceable process-wide clock, on which two-digit years and
 * dates without a year also depend.
 */
#include "platform/rtl/DateTime.h"

#include <cmath>
#include <ctime>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/rtl/Exception.h"

const std::array<std::array<Word, 13>, 2> MonthDays{{
    {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
    {0, 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
}};

namespace {

// Day numbers count from 0001-01-01 = 1, as the platform's time stamps do.
constexpr Int64 FirstDayNumber = 1;
constexpr Int64 LastDayNumber = 3652059;  // 9999-12-31
// Beyond this many days a value is no date at all; it keeps the millisecond count in range.
constexpr double DayLimit = 1.0e9;

struct TTimeStamp {
  Int64 Date;   // day number, 0 or below (or beyond 9999) for no date
  Integer Time;  // milliseconds since midnight
  // False for NaN, infinities and values beyond DayLimit; Date and Time are then 0.
  bool Valid;
};

// Ties go to the even neighbour, as the platform's rounding does.
double RoundHalfEven(double x) {
  // Adding one half and flooring sends a tie upward; the step back applies when that lands on an
  // odd number. So 2.5 becomes 3 and then 2, while 3.5 stays at 4.
  double r = std::floor(x + 0.5);
  if (r - x == 0.5 && std::fmod(r, 2.0) != 0.0) r -= 1.0;
  return r;
}

// The whole value is rounded to milliseconds first, then split: the day part truncates
// towards zero and the time of day counts forward from that day's midnight.
TTimeStamp DateTimeToTimeStamp(TDateTime value) {
  // This must precede the cast: NaN and infinities have no integer value, while 1e9 days are
  // 8.64e16 milliseconds, well inside Int64.
  if (!std::isfinite(value) || std::fabs(value) > DayLimit) return {0, 0, false};
  auto msecs = static_cast<Int64>(RoundHalfEven(value * MSecsPerDay));
  // For -1.25 the count is -108000000: the quotient is -1 and the remainder of the magnitude is
  // 21600000, which is 06:00. For -0.25 the day is 0, so it decodes exactly like 0.25.
  Int64 days = msecs / MSecsPerDay;
  auto time = static_cast<Integer>((msecs < 0 ? -msecs : msecs) % MSecsPerDay);
  return {DateDelta + days, time, true};
}

bool HasDate(const TTimeStamp& stamp) {
  return stamp.Valid && stamp.Date >= FirstDayNumber && stamp.Date <= LastDayNumber;
}

// A day's value with a fraction of the day, the fraction counted forward also before day 0.
TDateTime ComposeDateTime(TDateTime day, TDateTime fraction) {
  // Day -1 with fraction 0.25 is -1.25; adding would give -0.75, which decodes as 18:00 on day 0.
  // The fraction passed in must not be negative.
  return day >= 0 ? day + fraction : day - fraction;
}

// Expects a day number from FirstDayNumber to LastDayNumber. Peels off blocks of 400, 100, 4 and 1
// years from a zero-based day count, then walks the rest through the month table.
void DecodeDayNumber(Int64 dayNumber, Word& year, Word& month, Word& day) {
  constexpr Int64 D1 = 365;
  constexpr Int64 D4 = D1 * 4 + 1;
  constexpr Int64 D100 = D4 * 25 - 1;
  constexpr Int64 D400 = D100 * 4 + 1;
  Int64 t = dayNumber - 1;
  Int64 y = 1;
  y += (t / D400) * 400;
  t %= D400;
  Int64 i = t / D100;
  t %= D100;
  // The fourth century of a 400-year block is one day longer than D100, so its last day divides
  // into a fifth. For 2000-12-31, t is 146096 and gives i = 4, t = 0; stepping back leaves i = 3,
  // t = 36524.
  if (i == 4) {
    --i;
    t += D100;
  }
  y += i * 100;
  y += (t / D4) * 4;
  t %= D4;
  i = t / D1;
  t %= D1;
  // The same correction for December 31 of a leap year. 2000-12-31 gets here from t = 1460 with i
  // = 4, t = 0, and goes back to i = 3, t = 365, the 366th day.
  if (i == 4) {
    --i;
    t += D1;
  }
  y += i;
  year = static_cast<Word>(y);
  const auto& table = MonthDays[IsLeapYear(year)];
  Word m = 1;
  // t is now the zero-based day of the year and smaller than the year's length, so the loop stops
  // at December at the latest.
  while (t >= table[m]) {
    t -= table[m];
    ++m;
  }
  month = m;
  day = static_cast<Word>(t + 1);
}

// An empty function means the system clock. Being a function-local static, it exists from its
// first use, even during static initialization.
std::function<TDateTime()>& Clock() {
  static std::function<TDateTime()> clock;
  return clock;
}

TDateTime SystemNow() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  // A leap second shows as the last second of its minute.
  Word sec = static_cast<Word>(local.tm_sec > 59 ? 59 : local.tm_sec);
  // tm counts years from 1900 and months from 0. The nanoseconds are cut, not rounded, so the
  // milliseconds cannot reach 1000 and be refused.
  return EncodeDateTime(static_cast<Word>(local.tm_year + 1900),
                        static_cast<Word>(local.tm_mon + 1), static_cast<Word>(local.tm_mday),
                        static_cast<Word>(local.tm_hour), static_cast<Word>(local.tm_min), sec,
                        static_cast<Word>(ts.tv_nsec / 1000000));
}

}  // namespace

bool IsLeapYear(Word year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

Word DaysInAMonth(Word year, Word month) {
  if (month < 1 || month > 12) return 0;
  return MonthDays[IsLeapYear(year)][month];
}

bool TryEncodeDate(Word year, Word month, Word day, TDateTime& date) {
  // The month needs no test of its own: DaysInAMonth gives 0 for a bad one, and every day from 1
  // up exceeds that.
  if (year < 1 || year > 9999 || day < 1 || day > DaysInAMonth(year, month)) return false;
  const auto& table = MonthDays[IsLeapYear(year)];
  Int64 dayOfYear = day;
  for (Word m = 1; m < month; ++m) dayOfYear += table[m];
  Int64 y = year - 1;
  // Days of the y complete years before this one, leap days included, plus the day of the year.
  // For 1899-12-30 that is 692770 + 474 - 18 + 4 + 364 = 693594, so the result is 0.
  date = static_cast<TDateTime>(y * 365 + y / 4 - y / 100 + y / 400 + dayOfYear - DateDelta);
  return true;
}

TDateTime EncodeDate(Word year, Word month, Word day) {
  TDateTime date;
  if (!TryEncodeDate(year, month, day, date)) {
    throw EConvertError(u"日付のエンコードに無効な引数があります");
  }
  return date;
}

bool TryEncodeTime(Word hour, Word min, Word sec, Word msec, TDateTime& time) {
  if (hour >= HoursPerDay || min >= MinsPerHour || sec >= SecsPerMin || msec >= MSecsPerSec) {
    return false;
  }
  // At most 86399999, so the fraction stays below 1 and cannot spill into the next day.
  Integer msecs = ((hour * MinsPerHour + min) * SecsPerMin + sec) * MSecsPerSec + msec;
  time = static_cast<TDateTime>(msecs) / MSecsPerDay;
  return true;
}

TDateTime EncodeTime(Word hour, Word min, Word sec, Word msec) {
  TDateTime time;
  if (!TryEncodeTime(hour, min, sec, msec, time)) {
    throw EConvertError(u"時刻のエンコードに無効な引数があります");
  }
  return time;
}

bool TryEncodeDateTime(Word year, Word month, Word day, Word hour, Word min, Word sec, Word msec,
                       TDateTime& value) {
  TDateTime date;
  TDateTime time;
  // Both parts go to locals first, so value is untouched when either is refused.
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, min, sec, msec, time)) {
    return false;
  }
  value = ComposeDateTime(date, time);
  return true;
}

TDateTime EncodeDateTime(Word year, Word month, Word day, Word hour, Word min, Word sec,
                         Word msec) {
  return ComposeDateTime(EncodeDate(year, month, day), EncodeTime(hour, min, sec, msec));
}

void DecodeDate(TDateTime value, Word& year, Word& month, Word& day) {
  TTimeStamp stamp = DateTimeToTimeStamp(value);
  if (!HasDate(stamp)) {
    year = month = day = 0;
    return;
  }
  DecodeDayNumber(stamp.Date, year, month, day);
}

void DecodeTime(TDateTime value, Word& hour, Word& min, Word& sec, Word& msec) {
  // No HasDate test here: a value outside the calendar but within DayLimit still has a time of
  // day.
  Integer time = DateTimeToTimeStamp(value).Time;
  Integer minutes = time / (SecsPerMin * MSecsPerSec);
  Integer rest = time % (SecsPerMin * MSecsPerSec);
  hour = static_cast<Word>(minutes / MinsPerHour);
  min = static_cast<Word>(minutes % MinsPerHour);
  sec = static_cast<Word>(rest / MSecsPerSec);
  msec = static_cast<Word>(rest % MSecsPerSec);
}

void DecodeDateTime(TDateTime value, Word& year, Word& month, Word& day, Word& hour, Word& min,
                    Word& sec, Word& msec) {
  // Both calls round the value in the same way, so a time that rounds up to midnight comes out as
  // 0:00 together with the next day's date.
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, min, sec, msec);
}

// The remainder by 7 is 1 for Monday and 0 for Sunday, hence the added 1. Day 693594, 1899-12-30,
// leaves 6 and gives 7, Saturday.
Word DayOfWeek(TDateTime value) {
  TTimeStamp stamp = DateTimeToTimeStamp(value);
  if (!HasDate(stamp)) return 0;
  // Day number 1, 0001-01-01, was a Monday.
  return static_cast<Word>(stamp.Date % 7 + 1);
}

Word YearOf(TDateTime value) {
  Word y, m, d;
  DecodeDate(value, y, m, d);
  return y;
}

Word MonthOf(TDateTime value) {
  Word y, m, d;
  DecodeDate(value, y, m, d);
  return m;
}

Word DayOf(TDateTime value) {
  Word y, m, d;
  DecodeDate(value, y, m, d);
  return d;
}

// Cuts towards zero, so -1.25 gives -1. Unlike DecodeDate, it does not round to the millisecond
// first.
TDateTime DateOf(TDateTime value) { return std::trunc(value); }

// Carries the sign of the value, -0.25 for -1.25, which is why IncMonth and IncDay take its
// magnitude before composing.
TDateTime TimeOf(TDateTime value) { return value - std::trunc(value); }

TDateTime IncMonth(TDateTime value, Integer numberOfMonths) {
  Word year, month, day;
  DecodeDate(value, year, month, day);
  // Months counted from January of year 0, in 64 bits so that a large step cannot overflow.
  // 2015-01 is 24180; one month less is 24179, which divides back into year 2014, month 12.
  Int64 months = Int64{year} * 12 + (month - 1) + numberOfMonths;
  // Outside the calendar the encoding below raises.
  auto newYear = static_cast<Word>(months >= 12 && months < 12 * 10000 ? months / 12 : 0);
  auto newMonth = static_cast<Word>(months >= 0 ? months % 12 + 1 : 1);
  Word lastDay = DaysInAMonth(newYear, newMonth);
  // A value without a date arrives with day 0, which EncodeDate refuses whatever the new month is.
  TDateTime date = EncodeDate(newYear, newMonth, day > lastDay ? lastDay : day);
  return ComposeDateTime(date, std::fabs(TimeOf(value)));
}

TDateTime IncDay(TDateTime value, Integer numberOfDays) {
  // Day and time are taken apart so that a step across day 0 keeps the time: -1.25 plus 2 is day 1
  // with 0.25, so 1.25 at 06:00. Plain addition would give 0.75, which is 18:00.
  return ComposeDateTime(DateOf(value) + numberOfDays, std::fabs(TimeOf(value)));
}

TDateTime Now() { return Clock() ? Clock()() : SystemNow(); }

// Date and Time each read the clock, so a pair of calls can fall on both sides of midnight. Split
// one Now value where the two must match.
TDateTime Date() { return DateOf(Now()); }

TDateTime Time() { return TimeOf(Now()); }

void SetClock(std::function<TDateTime()> clock) { Clock() = std::move(clock); }

void ResetClock() { Clock() = nullptr; }

// ---- Formatting -------------------------------------------------------------------------

namespace {

// These four formats run as nested passes, where a further nested token such as c, t or ddddd
// would print nothing, so they must be spelled out in plain fields.
constexpr char16_t ShortDateFormat[] = u"yyyy/mm/dd";
constexpr char16_t LongDateFormat[] = u"yyyy'年'm'月'd'日'";
constexpr char16_t ShortTimeFormat[] = u"h:nn";
constexpr char16_t LongTimeFormat[] = u"h:nn:ss";
constexpr char16_t DateSeparator = u'/';
constexpr char16_t TimeSeparator = u':';
// Written by the ampm token and read by ScanAmPm, so formatted markers can be parsed again.
constexpr char16_t TimeAMString[] = u"午前";
constexpr char16_t TimePMString[] = u"午後";

// Indexed by DayOfWeek, 1 = Sunday.
constexpr const char16_t* ShortDayNames[] = {u"", u"日", u"月", u"火", u"水", u"木", u"金", u"土"};
// Entry 0 is empty here and in the short names because DayOfWeek gives 0 for a value without a
// date.
constexpr const char16_t* LongDayNames[] = {u"",       u"日曜日", u"月曜日", u"火曜日",
                                            u"水曜日", u"木曜日", u"金曜日", u"土曜日"};
// Indexed by month number; the empty entry 0 serves values that decode to month 0.
constexpr const char16_t* MonthNames[] = {u"",    u"1月", u"2月",  u"3月",  u"4月",  u"5月", u"6月",
                                          u"7月", u"8月", u"9月", u"10月", u"11月", u"12月"};

// The locale's era calendar, newest last.
struct TLocaleEra {
  Word Year, Month, Day;
  const char16_t* Name;
};
constexpr TLocaleEra LocaleEras[] = {
    {1868, 1, 1, u"明治"},  {1912, 7, 30, u"大正"}, {1926, 12, 25, u"昭和"},
    {1989, 1, 8, u"平成"}, {2019, 5, 1, u"令和"},
};

const TLocaleEra* FindLocaleEra(Word year, Word month, Word day) {
  const TLocaleEra* found = nullptr;
  // The list runs from oldest to newest, so the last match is the era in force: 1989-01-07 still
  // belongs to 昭和, 1989-01-08 to 平成. A date before the first entry, or one decoded as zeros, gives
  // null.
  for (const TLocaleEra& era : LocaleEras) {
    if (std::make_tuple(year, month, day) >= std::make_tuple(era.Year, era.Month, era.Day)) {
      found = &era;
    }
  }
  return found;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? c - 32 : c; }

// Whether the text at pos starts with word, ASCII letters in either case.
bool StartsWithText(const String& text, std::size_t pos, std::u16string_view word) {
  // The subtraction is unsigned, so pos must not exceed the text's size; pos equal to the size is
  // fine.
  if (text.size() - pos < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (AsciiUpper(text[pos + i]) != AsciiUpper(word[i])) return false;
  }
  return true;
}

// Pads with zeros but never cuts: 7 with two digits gives "07", 12 with one digit stays "12".
String Digits(Integer number, Integer leastDigits) {
  String digits;
  std::string ascii = std::to_string(number);
  for (auto i = static_cast<Integer>(ascii.size()); i < leastDigits; ++i) digits += u'0';
  for (char c : ascii) digits += static_cast<char16_t>(c);
  return digits;
}

// One pass over a format; the nested formats of c, ddddd, t and the like get a pass of their
// own, and nesting stops at the second level.
class TDateTimeFormatter {
 public:
  // Holds a reference to the result; nested formatters append to the same string.
  TDateTimeFormatter(TDateTime value, String& result, int level)
      : FValue(value), FResult(result), FLevel(level) {}

  void Run(const String& format) {
    // Level 0 is the caller's format and level 1 a locale format. Stopping here bounds the
    // recursion even if a locale format were to name itself.
    if (FLevel >= 2) return;
    FFormat = &format;
    FPos = 0;
    while (FPos < format.size()) Step();
  }

 private:
  TDateTime FValue;
  String& FResult;
  int FLevel;
  // Points at the string given to Run, often a temporary, so it is valid just while Run is active.
  const String* FFormat = nullptr;
  std::size_t FPos = 0;
  // The unit that began the current token, in its original case.
  char16_t FStarter = 0;
  // Last ASCII letter token in upper case, with minutes stored as N. Separators, digits and quoted
  // text leave it alone; a surrogate pair resets it.
  char16_t FLastToken = u' ';
  Integer FCount = 0;
  bool FDateDecoded = false;
  bool FTimeDecoded = false;
  // Once set, stays on for later hour tokens of this pass. A nested pass starts with its own flag
  // off.
  bool FUse12HourClock = false;
  // Zero until GetDate has run, and still zero afterwards for a value outside the calendar.
  Word FYear = 0, FMonth = 0, FDay = 0;
  Word FHour = 0, FMin = 0, FSec = 0, FMSec = 0;

  const String& Fmt() const { return *FFormat; }

  void Nested(const String& format) { TDateTimeFormatter(FValue, FResult, FLevel + 1).Run(format); }

  // Counts the starter and its repeats, which are consumed.
  void GetCount() {
    // Step has already consumed the starter, hence the added 1. Repeats must match its case, so
    // "yY" counts as two tokens.
    std::size_t start = FPos;
    while (FPos < Fmt().size() && Fmt()[FPos] == FStarter) ++FPos;
    FCount = static_cast<Integer>(FPos - start) + 1;
  }

  void GetDate() {
    if (FDateDecoded) return;
    DecodeDate(FValue, FYear, FMonth, FDay);
    FDateDecoded = true;
  }

  void GetTime() {
    if (FTimeDecoded) return;
    DecodeTime(FValue, FHour, FMin, FSec, FMSec);
    FTimeDecoded = true;
  }

  void Append(std::u16string_view text) { FResult.append(text); }

  void Step() {
    FStarter = Fmt()[FPos];
    // A surrogate pair is copied whole, so its halves are never looked at as tokens. A high
    // surrogate at the very end falls through and is copied as a single unit.
    if (IsHighSurrogate(FStarter) && FPos + 1 < Fmt().size()) {
      Append(std::u16string_view(Fmt()).substr(FPos, 2));
      FPos += 2;
      FLastToken = u' ';
      return;
    }
    // Handlers rely on FPos standing just past the starter.
    ++FPos;
    char16_t token = AsciiUpper(FStarter);
    if (IsAsciiLetter(token)) {
      // In "h:mm" the colon leaves FLastToken at H, so mm means minutes. It is then stored as N,
      // so another m after it means the month again.
      if (token == u'M' && FLastToken == u'H') token = u'N';
      FLastToken = token;
    }
    Token(token);
  }

  void Token(char16_t token) {
    switch (token) {
      case u'Y': return Year();
      case u'G': return EraName();
      case u'E': return EraYear();
      case u'M': return Month();
      case u'D': return Day();
      case u'H': return Hour();
      case u'N': return TimeField(FMin);
      case u'S': return TimeField(FSec);
      case u'Z': return MilliSeconds();
      case u'T': return TimeFormat();
      case u'A': return AmPmOrDayName();
      case u'C': return ShortDateAndTime();
      case u'/': return Append(std::u16string_view(&DateSeparator, 1));
      case u':': return Append(std::u16string_view(&TimeSeparator, 1));
      case u'\'':
      case u'"': return Quoted();
      // Appends the starter, not the upper-cased token, so letters without a meaning keep their
      // case.
      default: return Append(std::u16string_view(&FStarter, 1));
    }
  }

  void Year() {
    GetCount();
    GetDate();
    // One or two letters give two digits, 2015 as "15"; three or more give "2015".
    Append(FCount <= 2 ? Digits(FYear % 100, 2) : Digits(FYear, 4));
  }

  void EraName() {
    GetCount();
    GetDate();
    const TLocaleEra* era = FindLocaleEra(FYear, FMonth, FDay);
    if (era == nullptr) return;
    std::u16string_view name(era->Name);
    Append(FCount == 1 ? name.substr(0, 1) : name);
  }

  void EraYear() {
    GetCount();
    GetDate();
    const TLocaleEra* era = FindLocaleEra(FYear, FMonth, FDay);
    if (era == nullptr) return;
    // The era's first calendar year counts as 1, however late in it the era began: 1989-01-07 is
    // 1989 - 1926 + 1 = 64, the next day is 1.
    Append(Digits(FYear - era->Year + 1, FCount == 1 ? 1 : 2));
  }

  void Month() {
    GetCount();
    GetDate();
    if (FCount <= 2) return Append(Digits(FMonth, FCount));
    Append(MonthNames[FMonth]);
  }

  void Day() {
    GetCount();
    // Five letters switch to the short date and six or more to the long one. The name cases need
    // no GetDate, since DayOfWeek decodes the value itself.
    switch (FCount) {
      case 1:
      case 2:
        GetDate();
        return Append(Digits(FDay, FCount));
      case 3: return Append(ShortDayNames[DayOfWeek(FValue)]);
      case 4: return Append(LongDayNames[DayOfWeek(FValue)]);
      case 5: return Nested(ShortDateFormat);
      default: return Nested(LongDateFormat);
    }
  }

  // The 12-hour clock applies when an am/pm marker follows before the next hour token.
  bool AmPmFollows() const {
    // Either quote toggles the quoted state, and an hour letter ends the search even inside
    // quotes, as the platform's look-ahead does.
    bool betweenQuotes = false;
    for (std::size_t p = FPos; p < Fmt().size(); ++p) {
      char16_t c = Fmt()[p];
      if (c == u'H' || c == u'h') return false;
      if (c == u'\'' || c == u'"') betweenQuotes = !betweenQuotes;
      // The first unquoted "a" settles the question: if it starts a day name such as aaa, an am/pm
      // marker further on is not seen from here.
      if ((c == u'A' || c == u'a') && !betweenQuotes) {
        return StartsWithText(Fmt(), p, u"AM/PM") || StartsWithText(Fmt(), p, u"A/P") ||
               StartsWithText(Fmt(), p, u"AMPM");
      }
    }
    return false;
  }

  void Hour() {
    GetCount();
    GetTime();
    // The flag is raised, never cleared, because a marker placed before the hour has already set
    // it in AmPmOrDayName.
    if (AmPmFollows()) FUse12HourClock = true;
    Word h = FHour;
    if (FUse12HourClock) {
      // Midnight shows as 12 and 13 as 1, while noon stays 12.
      if (h == 0) h = 12;
      else if (h > 12) h -= 12;
    }
    Append(Digits(h, FCount > 2 ? 2 : FCount));
  }

  // Takes the field by reference because the argument is bound before GetTime fills it; a copy
  // would still hold 0 if this is the first time token.
  void TimeField(const Word& field) {
    GetCount();
    GetTime();
    Append(Digits(field, FCount > 2 ? 2 : FCount));
  }

  void MilliSeconds() {
    GetCount();
    GetTime();
    // One or two letters print without padding, three or more with three digits: 7 gives "7" or
    // "007".
    Append(Digits(FMSec, FCount < 3 ? 1 : 3));
  }

  void TimeFormat() {
    GetCount();
    Nested(FCount == 1 ? ShortTimeFormat : LongTimeFormat);
  }

  void AmPmOrDayName() {
    GetTime();
    // Step has consumed the first letter, so the match starts one unit back and each branch skips
    // its word's length less one.
    std::size_t start = FPos - 1;
    std::u16string_view at = std::u16string_view(Fmt()).substr(start);
    if (StartsWithText(Fmt(), start, u"AM/PM")) {
      // The marker is copied from the format itself, which keeps its case: from "am/pm" offset 3
      // gives "pm".
      Append(at.substr(FHour >= 12 ? 3 : 0, 2));
      FPos += 4;
      FUse12HourClock = true;
    } else if (StartsWithText(Fmt(), start, u"A/P")) {
      Append(at.substr(FHour >= 12 ? 2 : 0, 1));
      FPos += 2;
      FUse12HourClock = true;
    } else if (StartsWithText(Fmt(), start, u"AMPM")) {
      Append(FHour < 12 ? TimeAMString : TimePMString);
      FPos += 3;
      FUse12HourClock = true;
    } else if (StartsWithText(Fmt(), start, u"AAAA")) {
      Append(LongDayNames[DayOfWeek(FValue)]);
      FPos += 3;
    } else if (StartsWithText(Fmt(), start, u"AAA")) {
      Append(ShortDayNames[DayOfWeek(FValue)]);
      FPos += 2;
    } else {
      Append(std::u16string_view(&FStarter, 1));
    }
  }

  void ShortDateAndTime() {
    GetCount();
    Nested(ShortDateFormat);
    GetTime();
    // The fields are tested after rounding to the millisecond, so a time that prints as 0:00:00
    // with 0 milliseconds is left out.
    if (FHour == 0 && FMin == 0 && FSec == 0 && FMSec == 0) return;
    Append(u" ");
    Nested(LongTimeFormat);
  }

  // Text up to the closing quote of the same kind, or to the end.
  void Quoted() {
    // The other kind of quote is ordinary text here, so "'" can be written between double quotes.
    std::size_t close = Fmt().find(FStarter, FPos);
    if (close == String::npos) close = Fmt().size();
    Append(std::u16string_view(Fmt()).substr(FPos, close - FPos));
    FPos = close < Fmt().size() ? close + 1 : close;
  }
};

}  // namespace

String FormatDateTime(const String& format, TDateTime value) {
  String result;
  TDateTimeFormatter(value, result, 0).Run(format.empty() ? String(u"c") : format);
  return result;
}

String DateToStr(TDateTime value) { return FormatDateTime(u"ddddd", value); }

String TimeToStr(TDateTime value) { return FormatDateTime(u"tt", value); }

String DateTimeToStr(TDateTime value) { return FormatDateTime(u"c", value); }

// ---- Parsing ----------------------------------------------------------------------------

namespace {

constexpr Integer TwoDigitYearCenturyWindow = 50;

// Reads one text from left to right. The scan methods stop where their grammar ends, so the caller
// checks AtEnd to refuse trailing text. The text is held by reference and must outlive the
// scanner.
class TDateTimeScanner {
 public:
  explicit TDateTimeScanner(const String& text) : FText(text) {}

  bool AtEnd() const { return FPos >= FText.size(); }

  bool ScanDate(TDateTime& date) {
    Word n1, n2, n3;
    Integer len1, len2, len3;
    if (!ScanNumber(n1, len1) || !ScanChar(DateSeparator) || !ScanNumber(n2, len2)) return false;
    Word year, month, day;
    if (ScanChar(DateSeparator)) {
      if (!ScanNumber(n3, len3)) return false;
      // The number of digits decides, not the value: "15" is expanded to a full year, while "0015"
      // stays year 15.
      year = len1 <= 2 ? ExpandTwoDigitYear(n1) : n1;
      month = n2;
      day = n3;
    } else {
      year = YearOf(Now());
      month = n1;
      day = n2;
    }
    // One separator after the last number is accepted, and blanks are consumed so that a time may
    // follow or AtEnd holds.
    ScanChar(DateSeparator);
    ScanBlanks();
    return TryEncodeDate(year, month, day, date);
  }

  bool ScanTime(TDateTime& time) {
    Integer baseHour = ScanAmPm();
    if (baseHour >= 0) ScanBlanks();
    Word hour;
    Word min = 0, sec = 0, msec = 0;
    Integer length;
    if (!ScanNumber(hour, length)) return false;
    if (ScanChar(TimeSeparator)) {
      if (!ScanNumber(min, length)) return false;
      if (ScanChar(TimeSeparator)) {
        if (!ScanNumber(sec, length)) return false;
        // The digits are a count of milliseconds, not a decimal fraction: ".5" is 5 ms.
        if (ScanChar(u'.') && !ScanNumber(msec, length)) return false;
      }
    }
    // A trailing marker is looked for when none came first; with one on both sides the second
    // stays unread and AtEnd fails.
    if (baseHour < 0) baseHour = ScanAmPm();
    if (baseHour >= 0) {
      // With a marker the hour must be 1 to 12. Twelve becomes 0 before the base is added, so 12
      // AM is 0, 12 PM is 12 and 3 PM is 15.
      if (hour == 0 || hour > 12) return false;
      if (hour == 12) hour = 0;
      hour = static_cast<Word>(hour + baseHour);
    }
    ScanBlanks();
    return TryEncodeTime(hour, min, sec, msec, time);
  }

 private:
  const String& FText;
  std::size_t FPos = 0;

  void ScanBlanks() {
    while (FPos < FText.size() && FText[FPos] == u' ') ++FPos;
  }

  bool ScanChar(char16_t c) {
    // Skipped blanks stay skipped even when the character does not match.
    ScanBlanks();
    if (AtEnd() || FText[FPos] != c) return false;
    ++FPos;
    return true;
  }

  bool ScanString(std::u16string_view word) {
    ScanBlanks();
    if (!StartsWithText(FText, FPos, word)) return false;
    FPos += word.size();
    return true;
  }

  // 0 for a morning marker, 12 for an afternoon one, -1 for none.
  Integer ScanAmPm() {
    if (ScanString(TimeAMString) || ScanString(u"AM")) return 0;
    if (ScanString(TimePMString) || ScanString(u"PM")) return 12;
    return -1;
  }

  // Digits; the number stops growing after four of them, as the platform's scanner does.
  bool ScanNumber(Word& number, Integer& length) {
    ScanBlanks();
    std::size_t start = FPos;
    Word n = 0;
    // Below 1000 one more digit gives at most 9999, so Word cannot overflow. "20150" stops at 2015
    // and leaves the 0 unread. Leading zeros do not use up the limit but do count towards length.
    while (!AtEnd() && FText[FPos] >= u'0' && FText[FPos] <= u'9' && n < 1000) {
      n = static_cast<Word>(n * 10 + (FText[FPos] - u'0'));
      ++FPos;
    }
    if (FPos == start) return false;
    number = n;
    length = static_cast<Integer>(FPos - start);
    return true;
  }

  static Word ExpandTwoDigitYear(Word year) {
    // With a current year of 2024 the base is 1974: 74 becomes 1974, while 73 gives 1973, lies
    // below the base and moves to 2073.
    Integer centuryBase = YearOf(Now()) - TwoDigitYearCenturyWindow;
    Integer y = year + centuryBase / 100 * 100;
    if (y < centuryBase) y += 100;
    return static_cast<Word>(y);
  }
};

[[noreturn]] void RaiseConvertError(const String& s, const char16_t* what) {
  throw EConvertError(u"'" + s + u"' は正しい" + what + u"ではありません");
}

}  // namespace

bool TryStrToDate(const String& s, TDateTime& value) {
  TDateTimeScanner scanner(s);
  // value counts just when the result is true: trailing text is noticed after ScanDate has stored
  // the date.
  return scanner.ScanDate(value) && scanner.AtEnd();
}

bool TryStrToTime(const String& s, TDateTime& value) {
  TDateTimeScanner scanner(s);
  return scanner.ScanTime(value) && scanner.AtEnd();
}

bool TryStrToDateTime(const String& s, TDateTime& value) {
  TDateTimeScanner scanner(s);
  TDateTime date;
  TDateTime time = 0;
  // Text that is no date is read again from its start as a time alone, so "12:30" fails at the
  // missing "/" and then succeeds.
  if (!scanner.ScanDate(date)) return TryStrToTime(s, value);
  // After a date comes either the end of the text, leaving time at midnight, or a time that must
  // use up the rest.
  if (!scanner.AtEnd() && !(scanner.ScanTime(time) && scanner.AtEnd())) return false;
  value = ComposeDateTime(date, time);
  return true;
}

TDateTime StrToDate(const String& s) {
  TDateTime value;
  if (!TryStrToDate(s, value)) RaiseConvertError(s, u"日付");
  return value;
}

TDateTime StrToTime(const String& s) {
  TDateTime value;
  if (!TryStrToTime(s, value)) RaiseConvertError(s, u"時刻");
  return value;
}

TDateTime StrToDateTime(const String& s) {
  TDateTime value;
  if (!TryStrToDateTime(s, value)) RaiseConvertError(s, u"日付と時刻");
  return value;
}
