/*
 * Looks up Japanese eras in the table from GetEraTable() and formats date-times with era tokens
 * that the platform formatter does not know. FormatEraDate first resolves the era with DateToEra,
 * then puts the era and last-day texts into the format as quoted literals, and finally lets
 * FormatZeroBlanks pass the rest to FormatDateTime. The quotes keep an inserted text from being
 * read as a token or pattern by the steps after it, so the order of these steps matters.
 */
#include "foundation/ssDateUty.h"

#include <climits>

#include "foundation/ssEraTbl.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace {

constexpr char16_t kFirstYearText[] = u"元";
constexpr char16_t kLastDayText[] = u"末";

// What the era tokens of one date-time are made of.
struct TEraDateParts {
  Integer EraIndex = 0;
  Integer EraYear = 0;
  Integer Year = 0;
  Integer Month = 0;
  Integer Day = 0;
};

// Eras are numbered from 1; any other index gives null, which the public lookups turn into an
// empty string or 0.
const TEra* EraAt(Integer EraIndex) {
  const TssEraTable& table = *GetEraTable();
  if (EraIndex < 1 || EraIndex > table.Count()) return nullptr;
  return &table.Table()[EraIndex];
}

Integer StartYearOf(const TEra& era) { return YearOf(era.start); }

// 7 becomes "07" here and " 7" in TwoWide.
String TwoDigits(Integer value) { return Format(u"%2.2d", value); }
String TwoWide(Integer value) { return Format(u"%2.0d", value); }
String FirstYearOr(Integer eraYear, const String& text) { return eraYear == 1 ? String(kFirstYearText) : text; }
bool IsLastDay(const TEraDateParts& p) { return p.Day == DaysInMonth(p.Year, p.Month); }
String LastDayOr(const TEraDateParts& p, const String& text) { return IsLastDay(p) ? String(kLastDayText) : text; }

struct TEraToken {
  const char16_t* Token;
  String (*Text)(const TEraDateParts& p);
};

// Longer tokens before the shorter ones that they contain.
const TEraToken kEraTokens[] = {
    {u"GGG", [](const TEraDateParts& p) { return EraLongName(p.EraIndex); }},
    {u"GG", [](const TEraDateParts& p) { return EraShortName(p.EraIndex); }},
    {u"G", [](const TEraDateParts& p) { return EraInitial(p.EraIndex); }},
    {u"FSTEE", [](const TEraDateParts& p) { return FirstYearOr(p.EraYear, TwoDigits(p.EraYear)); }},
    {u"FSTZE", [](const TEraDateParts& p) { return FirstYearOr(p.EraYear, TwoWide(p.EraYear)); }},
    {u"FSTE", [](const TEraDateParts& p) { return FirstYearOr(p.EraYear, IntToStr(p.EraYear)); }},
    {u"EE", [](const TEraDateParts& p) { return TwoDigits(p.EraYear); }},
    {u"ZE", [](const TEraDateParts& p) { return TwoWide(p.EraYear); }},
    {u"E", [](const TEraDateParts& p) { return IntToStr(p.EraYear); }},
};

// These must be replaced before FormatZeroBlanks runs, which would otherwise take the ZD inside
// LSTZD.
const TEraToken kLastDayTokens[] = {
    {u"LSTDD", [](const TEraDateParts& p) { return LastDayOr(p, TwoDigits(p.Day)); }},
    {u"LSTZD", [](const TEraDateParts& p) { return LastDayOr(p, TwoWide(p.Day)); }},
    {u"LSTD", [](const TEraDateParts& p) { return LastDayOr(p, IntToStr(p.Day)); }},
};

// Each token, and the platform pattern whose leading zero it shows as a blank.
struct TZeroBlankToken {
  const char16_t* Token;
  const char16_t* Pattern;
};
// ZE is left for this table only when DateToEra found no era; otherwise kEraTokens has already
// replaced it. Each token must stay two characters long, because FormatZeroBlanks steps over it
// with p + 2.
const TZeroBlankToken kZeroBlankTokens[] = {{u"ZE", u"EE"}, {u"ZM", u"MM"}, {u"ZD", u"DD"}};

// Replaces every occurrence of the token outside quotes by the text in double quotes, which
// later searches skip. A quote inside the text (an odd era file) is dropped so that the
// quoting holds.
void ReplaceToken(String& work, const String& token, const String& text) {
  const String quoted = u"\"" + StringReplace(text, u"\"", u"", {TReplaceFlag::rfReplaceAll}) + u"\"";
  // The search runs on an upper-case copy, so tokens match in either case while the other
  // characters of the work text keep theirs. With initial "R" and era year 7, "GE.M" turns into
  // "R"E.M and then "R""7".M, quotes included.
  for (Integer p = FindTokenOutsideQuotes(token, UpperCase(work)); p > 0;
       p = FindTokenOutsideQuotes(token, UpperCase(work))) {
    Delete(work, p, static_cast<Integer>(token.size()));
    Insert(quoted, work, p);
  }
}

template <std::size_t N>
void ReplaceTokens(String& work, const TEraToken (&tokens)[N], const TEraDateParts& parts) {
  for (const TEraToken& token : tokens) ReplaceToken(work, token.Token, token.Text(parts));
}

// The first zero-blank token of the work text: its position, or 0.
Integer FindZeroBlankToken(const String& work, const TZeroBlankToken*& found) {
  const String upper = UpperCase(work);
  Integer first = 0;
  for (const TZeroBlankToken& token : kZeroBlankTokens) {
    const Integer p = FindTokenOutsideQuotes(token.Token, upper);
    // The earliest token wins whatever its place in the table, so the text in front of it holds no
    // further zero-blank token.
    if (p > 0 && (first == 0 || p < first)) {
      first = p;
      found = &token;
    }
  }
  return first;
}

String FormatZeroBlanks(String work, TDateTime dateTime) {
  String result;
  const TZeroBlankToken* token = nullptr;
  // Formats piece by piece: for 1 April 2025, "YYYY-ZM" gives "2025-" from the text before the
  // token, then "04" changed to " 4". A month such as "10" stays as it is.
  for (Integer p = FindZeroBlankToken(work, token); p > 0; p = FindZeroBlankToken(work, token)) {
    if (p > 1) result += FormatDateTime(Copy(work, 1, p - 1), dateTime);
    String text = FormatDateTime(token->Pattern, dateTime);
    if (StartsStr(u"0", text)) text[0] = u' ';
    result += text;
    work = Copy(work, p + 2, INT_MAX);
  }
  if (!work.empty()) result += FormatDateTime(work, dateTime);
  return result;
}

}  // namespace

Integer EraCount() { return GetEraTable()->Count(); }

String EraLongName(Integer EraIndex) {
  const TEra* era = EraAt(EraIndex);
  return era ? AnsiToString(era->LongName) : String();
}

String EraShortName(Integer EraIndex) {
  const TEra* era = EraAt(EraIndex);
  return era ? AnsiToString(era->ShortName) : String();
}

String EraInitial(Integer EraIndex) {
  const TEra* era = EraAt(EraIndex);
  return era ? AnsiToString(era->Initial) : String();
}

TDateTime EraStartDate(Integer EraIndex) {
  const TEra* era = EraAt(EraIndex);
  return era ? era->start : 0;
}

// All results are 0 when the date lies before every era. The last table entry that has started by
// DateTime is taken.
bool DateToEra(TDateTime DateTime, Integer& EraIndex, Integer& EraYear, Integer& Month, Integer& Day) {
  EraIndex = EraYear = Month = Day = 0;
  const TssEraTable& table = *GetEraTable();
  Integer found = 0;
  for (Integer i = 1; i <= table.Count(); ++i) {
    if (table.Table()[i].start <= DateTime) found = i;
  }
  if (found == 0) return false;
  Word year, month, day;
  DecodeDate(DateTime, year, month, day);
  EraIndex = found;
  // The calendar year in which an era starts is its year 1: with a start in 2019, 2025 gives 2025
  // - 2019 + 1 = 7.
  EraYear = year - StartYearOf(table.Table()[found]) + 1;
  Month = month;
  Day = day;
  return true;
}

Integer YearToEra(Integer Year, Integer& EraIndex, Integer& EraYear, String& EraLongName) {
  EraIndex = EraYear = 0;
  EraLongName.clear();
  const TssEraTable& table = *GetEraTable();
  Integer found = 0;
  // Stops at the first era that starts in a later year, so the table must be in ascending order. A
  // year in which the era changes counts wholly as the new era: with a start on 1 May 2019, 2019
  // gives year 1 here, while DateToEra still puts 30 April in the era before.
  for (Integer i = 1; i <= table.Count() && StartYearOf(table.Table()[i]) <= Year; ++i) found = i;
  if (found == 0) return 0;
  const TEra& era = table.Table()[found];
  EraIndex = found;
  EraYear = Year - StartYearOf(era) + 1;
  // The parameter hides the function EraLongName, so the name is converted directly from the table
  // entry.
  EraLongName = AnsiToString(era.LongName);
  return EraYear;
}

Integer DaysInMonth(Integer Year, Integer Month) {
  static constexpr Integer Lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (Month < 1 || Month > 12) return 0;
  // 2000 is a leap year and 1900 is not. Year 0 also passes as leap, so a caller without a year
  // must pass a common year to get 28 days for February.
  const bool leap = Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0);
  return Month == 2 && leap ? 29 : Lengths[Month - 1];
}

TDateTime CurrentDate() { return Date(); }

TDateTime CurrentDateTime() { return Now(); }

// Returns a position counted from 1, as Copy, Insert and Delete expect, or 0 when there is no
// match. The comparison is case-sensitive, so callers pass upper-case text.
Integer FindTokenOutsideQuotes(const String& Token, const String& Text) {
  if (Token.empty()) return 0;
  std::size_t i = 0;
  while (i < Text.size()) {
    const char16_t c = Text[i];
    if (c == u'"' || c == u'\'') {
      const std::size_t close = Text.find(c, i + 1);
      // A quote that is never closed makes the whole rest of the text quoted.
      if (close == String::npos) return 0;
      i = close + 1;
      continue;
    }
    if (c != Token[0]) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    std::size_t matched = 0;
    while (matched < Token.size() && i < Text.size() && Text[i] == Token[matched]) {
      ++i;
      ++matched;
    }
    if (matched == Token.size()) return static_cast<Integer>(start + 1);
    ++i;  // past the character at which the comparison failed
  }
  return 0;
}

String FormatEraDate(const String& Format, TDateTime DateTime) {
  String work = Format;
  TEraDateParts parts;
  if (DateToEra(DateTime, parts.EraIndex, parts.EraYear, parts.Month, parts.Day)) {
    // DateToEra does not return the calendar year, but IsLastDay needs it to tell the length of
    // February.
    parts.Year = YearOf(DateTime);
    ReplaceTokens(work, kEraTokens, parts);
    ReplaceTokens(work, kLastDayTokens, parts);
  }
  return FormatZeroBlanks(work, DateTime);
}
