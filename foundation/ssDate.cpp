/*
 * Holds a date as separate year, month and day numbers, where 0 means a part is absent, and does
 * era, difference, formatting and holiday work on it. Complete dates go through TDateTime;
 * incomplete ones take their own paths, with a common year standing in where a month length is
 * needed. Differences are taken on ordered copies and narrow down to DiffYMD. Holiday questions
 * build a sorted list for one year and derive substitute and in-between days from it. That list
 * points into tables kept in the object, so it is good only until the next one is built.
 */
#include "foundation/ssDate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "foundation/ssDateUty.h"
#include "foundation/ssStrUty.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace {

// By YoubiIndex, 1 = Sunday.
constexpr const char16_t* kYoubiNames[] = {u"", u"日", u"月", u"火", u"水", u"木", u"金", u"土"};

// TodayCaption takes its Style as an index into this table and checks it against the table's size.
constexpr const char16_t* kTodayCaptionFormats[] = {
    u"\"本日の日付：\"gggZE\"年\"ZM\"月\"ZD\"日(\"aaa\")\"",
    u"gggZE\"年\"ZM\"月\"ZD\"日(\"aaa\")\"",
    u"\"本日：\"gggZE\"年\"ZM\"月\"ZD\"日(\"aaa\")\"",
    u"\"本日の日付：\"gggZE\"年\"ZM\"月\"ZD\"日\"",
};

constexpr char16_t kSubstituteHolidayName[] = u"振替休日";
constexpr char16_t kNationalRestDayName[] = u"国民の休日";

// The law's dates: substitute holidays from 1973-04-12, the days between two holidays from
// 1986 (in force since 1985-12-27), both in today's form from 2007.
TDateTime SubstituteRuleStart() {
  static const TDateTime start = EncodeDate(1973, 4, 12);
  return start;
}
// The holiday law is in force from 1948-07-20: an equinox before that is a plain day.
constexpr Integer kHolidayLawStart = 19480720;
constexpr Integer kRestDayRuleYear = 1986;
constexpr Integer kCurrentRulesYear = 2007;

constexpr Integer kSunday = 1;
// A date without a year counts the months of this common year.
constexpr Integer kYearlessYear = 1998;

// The equinox day Trunc(Base + 0.242194 * (Year - 1980)) - Trunc((Year - LeapBase) / 4). The
// standard constants hold from 1980 to 2099 and stand for every year outside 1900 .. 1979.
struct TEquinoxFormula {
  long double Vernal;
  long double Autumnal;
  Integer LeapBase;
};
// Integer division rounds toward zero. With 1983 as base, (Year - 1983) / 4 equals the
// rounded-down (Year - 1980) / 4 for 1900 to 1979: 1979 gives -1, not 0.
constexpr TEquinoxFormula kEarlyEquinoxes{20.8357L, 23.2588L, 1983};
constexpr TEquinoxFormula kStandardEquinoxes{20.8431L, 23.2488L, 1980};

Integer EquinoxDay(Integer Year, Integer Month) {
  const TEquinoxFormula& formula = Year >= 1900 && Year <= 1979 ? kEarlyEquinoxes : kStandardEquinoxes;
  const long double base = Month == 3 ? formula.Vernal : formula.Autumnal;
  const long double d = Year - 1980;
  // March 2024: 20.8431 + 0.242194 * 44 is 31.49, cut to 31, less 44 / 4 = 11, gives the 20th.
  return static_cast<Integer>(std::trunc(base + 0.242194L * d)) - (Year - formula.LeapBase) / 4;
}

bool HasYear(const TssDate& d) { return d.YYYY() > 0; }
bool HasMonth(const TssDate& d) { return d.MM() > 0; }
bool HasDay(const TssDate& d) { return d.DD() > 0; }

// Whether both dates carry the parts that the unit measures.
bool CarriesPartsFor(TssDiffFormat unit, const TssDate& a, const TssDate& b) {
  // These three compare presence, not value: true when both dates have the part or both lack it.
  // One date with a year and one without cannot be measured against each other.
  const bool sameYear = HasYear(a) == HasYear(b);
  const bool sameMonth = HasMonth(a) == HasMonth(b);
  const bool sameDay = HasDay(a) == HasDay(b);
  switch (unit) {
    case dfYMD:
      return a.IsGoodYMD() && b.IsGoodYMD();
    case dfMD:
      return a.IsGoodMD() && b.IsGoodMD() && sameYear;
    case dfD:
      return HasDay(a) && HasDay(b) && sameMonth && sameYear;
    case dfYMplus:
    case dfYMminus:
      return a.IsGoodYM() && b.IsGoodYM() && sameDay;
    case dfYplus:
    case dfYminus:
      return HasYear(a) && HasYear(b) && sameMonth && sameDay;
    case dfMplus:
    case dfMminus:
      return HasMonth(a) && HasMonth(b) && sameYear && sameDay;
  }
  return false;
}

// January borrows from December of the year before.
Integer LengthOfMonthBefore(const TssDate& d) {
  return d.MM() == 1 ? DaysInMonth(d.YYYY() - 1, 12) : DaysInMonth(d.YYYY(), d.MM() - 1);
}

// The end of a period that starts on S's day, placed in W's month.
void AdjustPeriodEnd(TssDate& W, bool AddStartDD) {
  // The borrowed day may not exist in this month: day 31 in February becomes the month's last day.
  if (!W.IsGoodYMD()) {
    W.SetGetumatu();
  } else if (AddStartDD) {
    // When the start day counts, a period from the 10th ends on the 9th, but one from the 1st
    // fills its month and ends on the last day.
    if (W.DD() == 1) {
      W.SetGetumatu();
    } else {
      W.AddD(-1, false);
    }
  }
}

Integer RestDays(const TssDate& W, const TssDate& E) {
  // A month-end W lies in the month before E even if E's day is larger. For January 1 to March 30,
  // 2023 with the start day counted, W is February 28 and the rest is 30 + 28 - 28 = 30 days, not
  // 2.
  if (E.DD() < W.DD() || W.IsMatubi()) return E.DD() + LengthOfMonthBefore(E) - W.DD();
  return E.DD() - W.DD();
}

// Both dates complete, S not later than E.
TssYMD DiffYMD(const TssDate& S, const TssDate& E, bool AddStartDD) {
  TssDate W;
  W.Assign(E);
  // W is the latest end of whole months that is not past E. It is first tried in E's month and, if
  // too late, moved one month back.
  W.SetDD(S.DD());
  AdjustPeriodEnd(W, AddStartDD);
  if (W.Compare(E) > 0) {
    W.AddM(-1, false);
    // The day must be set again: the first adjustment or the shorter month may have changed it.
    W.SetDD(S.DD());
    AdjustPeriodEnd(W, AddStartDD);
  }
  Integer wYear = W.YYYY();
  Integer months = W.MM() - S.MM();
  // A month earlier in the year than the start month borrows twelve from the year.
  if (W.MM() < S.MM()) {
    months += 12;
    --wYear;
  }
  TssYMD r;
  r.Y = wYear - S.YYYY();
  if (!AddStartDD) {
    r.D = W.IsMatubi() && E.IsMatubi() ? 0 : RestDays(W, E);
    r.M = months;
    return r;
  }
  r.D = W.Compare(E) == 0 ? 0 : RestDays(W, E);
  // A start on the 1st with W at a month end covers W's month as well, which the subtraction of
  // month numbers misses.
  r.M = (S.DD() == 1 && W.IsMatubi() ? 1 : 0) + months;
  // 2023-04-01 to 2024-03-31 gives 11 + 1 months, so 1 year. A single day, 2023-04-01 to itself,
  // comes here as -1 year and 12 months and leaves as 1 day.
  if (r.M == 12) {
    ++r.Y;
    r.M = 0;
  }
  return r;
}

void SetBothYears(TssDate& S, TssDate& E, Integer year) {
  S.SetYYYY(year);
  E.SetYYYY(year);
}

TssYMD DiffMD(TssDate& S, TssDate& E, bool AddStartDD) {
  // The caller has checked that both dates lack a year if one does, so both get the same one and
  // their order is kept.
  if (!HasYear(S)) SetBothYears(S, E, kYearlessYear);
  const TssYMD r = E.DiffDate(S, dfYMD, AddStartDD);
  // Years fold into months: 1 year, 2 months and 5 days give 14 months and 5 days.
  return TssYMD{0, r.Y * 12 + r.M, r.D};
}

TssYMD DiffD(TssDate& S, TssDate& E, bool AddStartDD) {
  const Integer startDay = AddStartDD ? 1 : 0;
  if (!HasMonth(S) && !HasYear(S)) return TssYMD{0, 0, std::abs(E.DD() - S.DD()) + startDay};
  if (HasYear(S)) return TssYMD{0, 0, static_cast<Integer>(std::trunc(E.DateTime() - S.DateTime())) + startDay};
  // A month without a year: the rest days, then every whole month by its length.
  const TssYMD r = E.DiffDate(S, dfMD, AddStartDD);
  Integer days = r.D;
  for (Integer i = 0; i < r.M; ++i) {
    // January 15 to March 20 without a year is 2 months and 5 days: 5 + 31 + 28 = 64. The month
    // end is set anew each round because AddM only shortens a day, never lengthens it.
    S.SetGetumatu();
    days += S.DD();
    S.AddM(1, false);
  }
  return TssYMD{0, 0, days};
}

TssYMD DiffYM(TssDate& S, TssDate& E, bool plus, bool AddStartDD) {
  // Both days are absent together, so filling in the 1st on both sides leaves only the months to
  // differ.
  if (!HasDay(S)) {
    S.SetDD(1);
    E.SetDD(1);
  }
  const TssYMD r = E.DiffDate(S, dfYMD, AddStartDD);
  // r.M is at most 11, so a started month never carries into the years.
  return TssYMD{r.Y, r.M + (plus && r.D > 0 ? 1 : 0), 0};
}

TssYMD DiffY(TssDate& S, TssDate& E, bool plus, bool AddStartDD) {
  if (!HasMonth(S)) {
    S.SetMM(1);
    E.SetMM(1);
  }
  if (!HasDay(S)) {
    S.SetDD(1);
    E.SetDD(1);
  }
  const TssYMD r = E.DiffDate(S, dfYMD, AddStartDD);
  // 1 year and 5 days count as 2 with plus and as 1 without.
  return TssYMD{r.Y + (plus && (r.M > 0 || r.D > 0) ? 1 : 0), 0, 0};
}

TssYMD DiffM(TssDate& S, TssDate& E, bool plus, bool AddStartDD) {
  if (!HasYear(S)) SetBothYears(S, E, kYearlessYear);
  if (!HasDay(S)) {
    S.SetDD(1);
    E.SetDD(1);
  }
  // Asking for months and days, not for the full form, has the years already turned into months.
  const TssYMD r = E.DiffDate(S, dfMD, AddStartDD);
  return TssYMD{0, r.M + (plus && r.D > 0 ? 1 : 0), 0};
}

// S must not be later than E. The helpers may change both, filling in missing parts, so they must
// be the caller's own copies. Each coarser unit calls DiffDate again with a finer one, down to
// DiffYMD, which ends the chain.
TssYMD DiffOrdered(TssDate& S, TssDate& E, TssDiffFormat unit, bool AddStartDD) {
  switch (unit) {
    case dfYMD:
      return DiffYMD(S, E, AddStartDD);
    case dfMD:
      return DiffMD(S, E, AddStartDD);
    case dfD:
      return DiffD(S, E, AddStartDD);
    case dfYMplus:
    case dfYMminus:
      return DiffYM(S, E, unit == dfYMplus, AddStartDD);
    case dfYplus:
    case dfYminus:
      return DiffY(S, E, unit == dfYplus, AddStartDD);
    case dfMplus:
    case dfMminus:
      return DiffM(S, E, unit == dfMplus, AddStartDD);
  }
  return TssYMD{};
}

// ---- Partial dates ---------------------------------------------------------------------

// What the tokens of an incomplete date are made of.
struct TPartialParts {
  String LongName;
  String ShortName;
  String Initial;
  Integer EraYear;
  Integer YYYY;
  Integer MM;
  Integer DD;
  bool LastDay;
};

// 元 and 末 go between two double quotes on each side; the quote removal leaves them bare.
constexpr char16_t kFirstYearText[] = u"\"\"元\"\"";
constexpr char16_t kLastDayText[] = u"\"\"末\"\"";

// The quotes shield the name from later tokens: an initial M left bare would be replaced as the
// month. Quotes within the name are removed, as they would end the run early.
String QuotedName(const String& name, const String& missing) {
  const String text = name.empty() ? missing : StringReplace(name, u"\"", u"", {TReplaceFlag::rfReplaceAll});
  return u"\"" + text + u"\"";
}
String TwoDigits(Integer value) { return IntToZeroPadStr(value, 2); }
// 5 gives " 5", padded with a blank where TwoDigits pads with a zero.
String TwoWide(Integer value) { return Format(u"%2.0d", value); }
String Blanks(Integer count) { return StringOfChar(u' ', count); }

// The first year of an era has its own word; below 1 the era year is unknown and leaves blanks to
// keep the columns.
String EraYearText(const TPartialParts& p, Integer blanks, String (*text)(Integer)) {
  if (p.EraYear == 1) return kFirstYearText;
  return p.EraYear < 1 ? Blanks(blanks) : text(p.EraYear);
}
String PartText(Integer value, Integer blanks, String (*text)(Integer)) {
  return value < 1 ? Blanks(blanks) : text(value);
}
String DayText(const TPartialParts& p, Integer blanks, String (*text)(Integer)) {
  if (p.DD < 1) return Blanks(blanks);
  return p.LastDay ? String(kLastDayText) : text(p.DD);
}
String Plain(Integer value) { return IntToStr(value); }

struct TPartialToken {
  const char16_t* Token;
  String (*Text)(const TPartialParts& p);
};

// Order is vital: a token must stand before every shorter one it contains, such as GGG before GG,
// LSTDD before DD and ZM before M. Otherwise the short one would eat part of the long one.
const TPartialToken kPartialTokens[] = {
    {u"GGG", [](const TPartialParts& p) { return QuotedName(p.LongName, u"　　"); }},
    {u"GG", [](const TPartialParts& p) { return QuotedName(p.ShortName, u"　"); }},
    {u"G", [](const TPartialParts& p) { return QuotedName(p.Initial, u" "); }},
    {u"FSTEE", [](const TPartialParts& p) { return EraYearText(p, 2, TwoDigits); }},
    {u"FSTZE", [](const TPartialParts& p) { return EraYearText(p, 2, TwoWide); }},
    {u"FSTE", [](const TPartialParts& p) { return EraYearText(p, 1, Plain); }},
    {u"EE", [](const TPartialParts& p) { return PartText(p.EraYear, 2, TwoDigits); }},
    {u"ZE", [](const TPartialParts& p) { return PartText(p.EraYear, 2, TwoWide); }},
    {u"E", [](const TPartialParts& p) { return PartText(p.EraYear, 1, Plain); }},
    {u"YYYY", [](const TPartialParts& p) { return p.YYYY < 1 ? Blanks(4) : IntToZeroPadStr(p.YYYY, 4); }},
    {u"YY", [](const TPartialParts& p) { return p.YYYY < 1 ? Blanks(2) : TwoDigits(p.YYYY % 100); }},
    {u"MM", [](const TPartialParts& p) { return PartText(p.MM, 2, TwoDigits); }},
    {u"ZM", [](const TPartialParts& p) { return PartText(p.MM, 2, TwoWide); }},
    {u"M", [](const TPartialParts& p) { return PartText(p.MM, 1, Plain); }},
    {u"LSTDD", [](const TPartialParts& p) { return DayText(p, 2, TwoDigits); }},
    {u"LSTZD", [](const TPartialParts& p) { return DayText(p, 2, TwoWide); }},
    {u"LSTD", [](const TPartialParts& p) { return DayText(p, 1, Plain); }},
    {u"DD", [](const TPartialParts& p) { return PartText(p.DD, 2, TwoDigits); }},
    {u"ZD", [](const TPartialParts& p) { return PartText(p.DD, 2, TwoWide); }},
    {u"D", [](const TPartialParts& p) { return PartText(p.DD, 1, Plain); }},
};

// Quoted runs lose their quotes; a run left open runs to the end.
String RemoveQuotes(const String& text) {
  String result;
  std::size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    if (c != u'"' && c != u'\'') {
      result += c;
      ++i;
      continue;
    }
    // The run ends at the same kind of quote that opened it, so "it's" in double quotes keeps its
    // apostrophe. Two quotes in a row give nothing.
    const std::size_t close = text.find(c, i + 1);
    result += text.substr(i + 1, close == String::npos ? String::npos : close - i - 1);
    i = close == String::npos ? text.size() : close + 1;
  }
  return result;
}

}  // namespace

// ---- Construction ----------------------------------------------------------------------

TssDate::TssDate() = default;

TssDate::~TssDate() { ClearWeekHolidays(); }

std::unique_ptr<TssDate> TssDate::CreateFromDate(const TssDate& Date) {
  auto date = std::make_unique<TssDate>();
  date->Assign(Date);
  return date;
}

std::unique_ptr<TssDate> TssDate::CreateFromDateTime(TDateTime DateTime) {
  auto date = std::make_unique<TssDate>();
  date->SetDateTime(DateTime);
  return date;
}

std::unique_ptr<TssDate> TssDate::CreateFromWareki(Integer NengoIndex, Integer YY, Integer MM, Integer DD) {
  auto date = std::make_unique<TssDate>();
  date->SetWareki(NengoIndex, YY, MM, DD);
  return date;
}

std::unique_ptr<TssDate> TssDate::CreateFromSeireki(Integer YYYY, Integer MM, Integer DD) {
  auto date = std::make_unique<TssDate>();
  date->SetSeireki(YYYY, MM, DD);
  return date;
}

std::unique_ptr<TssDate> TssDate::CreateFromSeirekiINT(Integer SeirekiINT) {
  auto date = std::make_unique<TssDate>();
  date->SetSeirekiINT(SeirekiINT);
  return date;
}

std::unique_ptr<TssDate> TssDate::CreateToday() {
  auto date = std::make_unique<TssDate>();
  date->SetNowDate();
  return date;
}

// ---- Properties ------------------------------------------------------------------------

TDateTime TssDate::DateTime() const {
  // Incomplete or impossible dates give 0, which is also the value of 1899-12-30. Use IsGoodYMD to
  // tell them apart.
  if (FYYYY < 1 || FYYYY > 9999 || FMM < 1 || FMM > 12 || FDD < 1 || FDD > DaysInMonth(FYYYY, FMM)) return 0;
  return EncodeDate(static_cast<Word>(FYYYY), static_cast<Word>(FMM), static_cast<Word>(FDD));
}

void TssDate::SetDateTime(TDateTime Value) {
  Word year, month, day;
  DecodeDate(Value, year, month, day);
  FYYYY = year;
  FMM = month;
  FDD = day;
}

Integer TssDate::NengoIndex() const {
  Integer eraIndex, eraYear;
  ResolveEra(eraIndex, eraYear);
  return eraIndex;
}

void TssDate::SetNengoIndex(Integer Value) {
  // An unknown era clears the year but leaves month and day alone.
  if (Value < 1 || Value > EraCount()) {
    FYYYY = 0;
    return;
  }
  const Integer startYear = YearOf(EraStartDate(Value));
  if (FYYYY >= 100) {
    Integer eraIndex, eraYear;
    String eraName;
    YearToEra(FYYYY, eraIndex, eraYear, eraName);
    // From 100 up the year is a calendar year and its era year moves to the new era: 2010 is
    // Heisei 22, so choosing Reiwa gives 2019 + 22 - 1 = 2040.
    if (Value != eraIndex) FYYYY = startYear + eraYear - 1;
    return;
  }
  // Below 100 the number is an era year still waiting for its era: 5 with Reiwa gives 2023. No
  // year at all gives the era's first.
  FYYYY = FYYYY > 0 ? startYear + FYYYY - 1 : startYear;
}

Integer TssDate::YY() const {
  Integer eraIndex, eraYear;
  ResolveEra(eraIndex, eraYear);
  return eraYear;
}

void TssDate::SetYY(Integer Value) {
  // Without an era the number is stored as it is; a later SetNengoIndex can turn it into a
  // calendar year.
  if (FYYYY <= 1866) {
    FYYYY = Value;
    return;
  }
  // In an era's first year the date may read the era year of the era before (2019-04-01 is
  // Heisei 31): writing back what it reads changes nothing.
  if (Value == YY()) return;
  Integer eraIndex, eraYear;
  String eraName;
  YearToEra(FYYYY, eraIndex, eraYear, eraName);
  if (Value == eraYear) return;
  FYYYY += Value - eraYear;
  // Moving February 29 into a common year would leave an impossible date.
  if (FMM == 2 && FDD == 29 && DaysInMonth(FYYYY, 2) != 29) FDD = 28;
}

Integer TssDate::SeirekiINT() const {
  // A part too large for its digits would spill into the next one, so the result is 0. Absent
  // parts stay as zeros: April 1 without a year is 401.
  if (FYYYY >= 10000 || FMM >= 100 || FDD >= 100) return 0;
  return static_cast<Integer>(Int64{FYYYY} * 10000 + Int64{FMM} * 100 + FDD);
}

// 20190401 splits into 2019, 4 and 1. Negative input clears the date, and parts are not checked,
// so 20190000 is a year alone.
void TssDate::SetSeirekiINT(Integer Value) {
  const Integer value = std::max(Value, 0);
  FYYYY = value / 10000;
  FMM = value % 10000 / 100;
  FDD = value % 100;
}

String TssDate::NengoString() const { return EraLongName(NengoIndex()); }

String TssDate::NengoG() const { return EraInitial(NengoIndex()); }

String TssDate::NengoGG() const { return EraShortName(NengoIndex()); }

String TssDate::Youbi() const { return kYoubiNames[YoubiIndex()]; }

Integer TssDate::YoubiIndex() const { return IsGoodYMD() ? DayOfWeek(DateTime()) : 0; }

// Days 1 to 7 give 1, 8 to 14 give 2 and 29 gives 5: which occurrence of its weekday the day is,
// as NthWeekdayOfMonth counts.
Integer TssDate::WeekIndex() const { return IsGoodYMD() ? (FDD + 6) / 7 : 0; }

// The second test admits the one real date whose value is 0.
bool TssDate::IsGoodYMD() const { return DateTime() != 0 || (FYYYY == 1899 && FMM == 12 && FDD == 30); }

bool TssDate::IsGoodYM() const { return FYYYY > 1866 && FMM >= 1 && FMM <= 12; }

// Without a year February has 28 days, so February 29 is not good here.
bool TssDate::IsGoodMD() const { return FMM >= 1 && FMM <= 12 && FDD >= 1 && FDD <= DaysOfMonth(FYYYY, FMM); }

bool TssDate::IsHoliday() const { return CheckHoliday(true, true, true); }

// Without a month the length is 0, and the first test keeps an absent day from matching it.
bool TssDate::IsMatubi() const { return FDD != 0 && FDD == DaysOfMonth(FYYYY, FMM); }

bool TssDate::IsLeapYear() const { return FYYYY != 0 && DaysInMonth(FYYYY, 2) == 29; }

bool TssDate::IsEmpty() const { return FYYYY < 1 && FMM < 1 && FDD < 1; }

// ---- Methods ---------------------------------------------------------------------------

Integer TssDate::Compare(const TssDate& Date) const {
  // The result is the gap in the first part that differs, so only its sign and zero are comparable
  // between calls.
  if (YYYY() != Date.YYYY()) return YYYY() - Date.YYYY();
  if (MM() != Date.MM()) return MM() - Date.MM();
  return DD() - Date.DD();
}

TssYMD TssDate::DiffDate(const TssDate& StartDate, TssDiffFormat DiffFormat, bool AddStartDD) const {
  // Zeros therefore mean either equal dates or dates that cannot be compared in this unit.
  if (!CarriesPartsFor(DiffFormat, *this, StartDate)) return TssYMD{};
  const bool earlier = Compare(StartDate) < 0;
  TssDate S, E;
  S.Assign(earlier ? *this : StartDate);
  E.Assign(earlier ? StartDate : *this);
  TssYMD r = DiffOrdered(S, E, DiffFormat, AddStartDD);
  // The parts are worked out on the ordered pair and share one sign afterwards.
  if (earlier) r = TssYMD{-r.Y, -r.M, -r.D};
  return r;
}

void TssDate::AddY(Integer addY, bool AddStartDD) {
  if (addY == 0 || IsEmpty()) return;
  if (FYYYY > 0) FYYYY += addY;
  // With the start day counted, one year from 2023-04-01 ends on 2024-03-31. Clamping comes last:
  // 2024-02-29 becomes 2025-02-29, fails the test here and is cut to the 28th; cut earlier, it
  // would end on the 27th.
  if (AddStartDD && IsGoodYMD()) AddD(addY < 0 ? 1 : -1, false);
  ClampDayToMonth();
}

void TssDate::AddM(Integer addM, bool AddStartDD) {
  if (addM == 0 || IsEmpty()) return;
  // Quotient and remainder share addM's sign: -14 is one year and two months back, which keeps the
  // change within what CarryMonth can wrap.
  if (FYYYY > 0) FYYYY += addM / 12;
  CarryMonth(addM % 12, FYYYY, FMM);
  if (AddStartDD && IsGoodMD()) AddD(addM < 0 ? 1 : -1, false);
  ClampDayToMonth();
}

void TssDate::AddD(Integer addD, bool AddStartDD) {
  if (IsEmpty()) return;
  // The wider type keeps the negation below from overflowing for the smallest Integer.
  const Int64 days = addD;
  // A day without a month has no calendar to roll through, so it stays between 0 and 31.
  if (FMM < 1) {
    Int64 day = FDD + days;
    if (AddStartDD) day += days < 0 ? 1 : -1;
    FDD = static_cast<Integer>(std::clamp<Int64>(day, 0, 31));
    return;
  }
  if (days == 0) return;
  if (days < 0) {
    // Counting the start day takes one step off: -1 stays on the same day.
    StepBackDays(AddStartDD ? -(days + 1) : -days);
  } else {
    StepForwardDays(AddStartDD ? days - 1 : days);
  }
}

void TssDate::StepBackDays(Int64 Days) {
  // March 3, 2023 back by 5: three days reach February 28, the other two give the 26th.
  while (Days >= FDD) {
    Days -= FDD;
    CarryMonth(-1, FYYYY, FMM);
    FDD = DaysOfMonth(FYYYY, FMM);
  }
  if (Days > 0) FDD -= static_cast<Integer>(Days);
}

void TssDate::StepForwardDays(Int64 Days) {
  Int64 room = DaysOfMonth(FYYYY, FMM) - FDD;
  while (room < Days) {
    // The extra 1 is the step onto the 1st. February 26, 2023 plus 5: three days reach March 1,
    // two more give the 3rd.
    Days -= room + 1;
    CarryMonth(1, FYYYY, FMM);
    FDD = 1;
    room = DaysOfMonth(FYYYY, FMM) - 1;
  }
  if (Days > 0) FDD += static_cast<Integer>(Days);
}

void TssDate::Assign(const TssDate& Source) {
  // Only the three parts are copied; the holiday tables stay with each object, so their records
  // are never owned twice.
  SetYYYY(Source.YYYY());
  SetMM(Source.MM());
  SetDD(Source.DD());
}

String TssDate::DateString(const String& Format) const {
  return IsGoodYMD() ? FormatEraDate(Format, DateTime()) : FormatPartialDate(Format);
}

void TssDate::SetGetumatu() { SetDD(DaysOfMonth(FYYYY, FMM)); }

void TssDate::SetNowDate() { SetDateTime(CurrentDate()); }

void TssDate::SetWareki(Integer NengoIndex, Integer YY, Integer MM, Integer DD) {
  // The era goes first: it gives a calendar year from which SetYY can count. The other way round,
  // the era year would be stored as a plain number.
  SetNengoIndex(NengoIndex);
  SetYY(YY);
  SetMM(MM);
  SetDD(DD);
}

void TssDate::SetSeireki(Integer YYYY, Integer MM, Integer DD) {
  SetYYYY(YYYY);
  SetMM(MM);
  SetDD(DD);
}

void TssDate::Clear() {
  FYYYY = 0;
  FMM = 0;
  FDD = 0;
}

String TssDate::TodayCaption(Integer Style) const {
  if (!IsGoodYMD() || Style < 0 || Style >= static_cast<Integer>(std::size(kTodayCaptionFormats))) return String();
  return FormatEraDate(kTodayCaptionFormats[Style], DateTime());
}

Integer TssDate::YearsUntil(const TssDate& Date) const {
  try {
    const TssYMD r = Date.DiffDate(*this, dfYMD, true);
    // Both end days count, so 2000-04-01 to 2001-03-31 is 1. Less than a year gives 0; -1 is left
    // for an earlier date and for incomplete ones.
    if (r.Y > 0 || r.M >= 1 || r.D >= 1) return r.Y;
  } catch (const std::exception&) {
    // Any failure means no answer.
  }
  return -1;
}

std::unique_ptr<TssDate> TssDate::NthWeekdayOfMonth(Integer Year, Integer Month, Integer WeekIndex,
                                                     Integer YoubiIndex) {
  auto result = std::make_unique<TssDate>();
  if (YoubiIndex < 1 || YoubiIndex > 7 || WeekIndex < 1 || WeekIndex > 5) return result;
  TssDate first;
  first.SetSeireki(Year, Month, 1);
  if (!first.IsGoodYMD()) return result;
  TDateTime day = first.DateTime();
  for (Integer step = 0; step < 7 && DayOfWeek(day) != YoubiIndex; ++step) day += 1;
  // January 2024 starts on a Monday, so its second Monday is 1 + 7, the 8th.
  day += (WeekIndex - 1) * 7;
  // A fifth weekday may fall into the next month; the result then stays empty.
  if (MonthOf(day) == Month) result->SetDateTime(day);
  return result;
}

// ---- Calendar arithmetic ---------------------------------------------------------------

Integer TssDate::DaysOfMonth(Integer Y, Integer M) const {
  if (M <= 0) return 0;
  return DaysInMonth(Y <= 0 ? kYearlessYear : Y, M);
}

void TssDate::CarryMonth(Integer Delta, Integer& Y, Integer& M) const {
  // Wraps once at most, so Delta must lie between -12 and 12 for a month in range. An absent year
  // stays absent, and going back from year 1 leaves none.
  M += Delta;
  if (M > 12) {
    if (Y > 0) ++Y;
    M -= 12;
  } else if (M < 1) {
    Y = std::max(Y - 1, 0);
    M += 12;
  }
}

void TssDate::ClampDayToMonth() {
  const Integer length = DaysOfMonth(FYYYY, FMM);
  // Called after year or month has changed: January 31, 2024 plus one month arrives as February 31
  // and leaves as the 29th.
  if (FDD != 0 && FDD > length) FDD = length;
}

void TssDate::ResolveEra(Integer& EraIndex, Integer& EraYear) const {
  EraIndex = EraYear = 0;
  if (FYYYY <= 1866) return;
  if (IsGoodYMD()) {
    Integer month, day;
    DateToEra(DateTime(), EraIndex, EraYear, month, day);
    return;
  }
  String eraName;
  YearToEra(FYYYY, EraIndex, EraYear, eraName);
  // The months of an era's first year before its start month belong to the era before.
  if (IsGoodYM() && EraYear == 1 && FMM < MonthOf(EraStartDate(EraIndex))) {
    YearToEra(FYYYY - 1, EraIndex, EraYear, eraName);
    ++EraYear;
  }
}

String TssDate::FormatPartialDate(const String& Format) const {
  Integer eraIndex, eraYear;
  ResolveEra(eraIndex, eraYear);
  const Integer length = DaysOfMonth(FYYYY, FMM);
  const TPartialParts parts{EraLongName(eraIndex), EraShortName(eraIndex), EraInitial(eraIndex), eraYear,
                            FYYYY, FMM, FDD, length != 0 && FDD == length};
  String work = Format;
  for (const TPartialToken& token : kPartialTokens) {
    const String text = token.Text(parts);
    const auto size = static_cast<Integer>(std::char_traits<char16_t>::length(token.Token));
    // The search runs on an upper-case copy, so the format's own text keeps its case. It starts
    // over after each replacement because positions shift, and it ends because the inserted texts
    // hold no bare token.
    for (Integer p = FindTokenOutsideQuotes(token.Token, UpperCase(work)); p > 0;
         p = FindTokenOutsideQuotes(token.Token, UpperCase(work))) {
      Delete(work, p, size);
      Insert(text, work, p);
    }
  }
  // The quotes go only now: until every token is done they protect literal text and era names.
  return RemoveQuotes(work);
}

// ---- Holidays --------------------------------------------------------------------------

TssHolidayList TssDate::GetHolidayList(Integer Year) const {
  // Merges three kinds of entries: fixed days, the two equinoxes, and days given by week and
  // weekday, which have DD 0 in the table. Year limits are not applied to the fixed and weekday
  // entries here; ListedHoliday does that.
  const TssHolidayList& items = GetHolidayItems();
  TssHolidayList list;
  for (TssHolidayRec* rec : items) {
    if (rec->DD == 0 || rec->MMDD == SyunbunNotCalcMMDD) continue;
    rec->HolidayKind = hkNormal;
    list.push_back(rec);
  }

  // Slot 0 is March and slot 1 September. A DD still 0 after the loop means the table gives no day
  // for this year and it has to be calculated.
  SyunbunTbl = {};
  for (const TssHolidayRec* rec : items) {
    if (rec->MMDD != SyunbunNotCalcMMDD || rec->StartYear > Year || rec->EndYear < Year) continue;
    if (rec->MM != 3 && rec->MM != 9) continue;
    TssHolidayRec& equinox = SyunbunTbl[rec->MM == 3 ? 0 : 1];
    equinox.DD = rec->DD;
    equinox.StartYear = rec->StartYear;
    equinox.EndYear = rec->EndYear;
  }
  for (Integer month : {3, 9}) {
    TssHolidayRec& equinox = SyunbunTbl[month == 3 ? 0 : 1];
    if (equinox.DD == 0) {
      equinox.DD = EquinoxDay(Year, month);
      // Listed all the same, with a year range that no walk takes.
      const bool beforeLaw = Year * 10000 + month * 100 + equinox.DD < kHolidayLawStart;
      // March 21, 1948 precedes the law and gets the range 1949 to 1948, which is empty; September
      // 23 of that year gets 1948 to 1948.
      equinox.StartYear = beforeLaw ? Year + 1 : Year;
      equinox.EndYear = Year;
    }
    equinox.MM = month;
    equinox.MMDD = month * 100 + equinox.DD;
    equinox.HolidayKind = hkSyunbun;
    list.push_back(&equinox);
  }

  // Frees the records of the previous list, so pointers from an earlier call on this object must
  // no longer be used.
  ClearWeekHolidays();
  for (const TssHolidayRec* rec : items) {
    if (rec->DD != 0 || rec->MMDD == SyunbunNotCalcMMDD) continue;
    // The counter holds the index of the last used slot, -1 when empty, so the table is full when
    // the next index equals its size.
    if (iWeekHolidayTblCount + 1 == static_cast<Integer>(WeekHolidayTblSize)) break;
    const auto day = NthWeekdayOfMonth(Year, rec->MM, rec->WeekIndex, rec->YoubiIndex);
    auto made = std::make_unique<TssHolidayRec>(*rec);
    // If the month has no such weekday, month and day are 0; the entry sorts to the front and
    // matches no real date.
    made->MM = day->MM();
    made->DD = day->DD();
    made->MMDD = day->MM() * 100 + day->DD();
    made->HolidayKind = hkWeekHoliday;
    // The list takes the raw address before ownership moves to the table; the record itself stays
    // where it is.
    list.push_back(made.get());
    WeekHolidayTbl[static_cast<std::size_t>(++iWeekHolidayTblCount)] = std::move(made);
  }

  std::stable_sort(list.begin(), list.end(),
                   [](const TssHolidayRec* a, const TssHolidayRec* b) { return a->MMDD < b->MMDD; });
  return list;
}

void TssDate::ClearWeekHolidays() const {
  for (Integer i = 0; i <= iWeekHolidayTblCount; ++i) WeekHolidayTbl[static_cast<std::size_t>(i)].reset();
  iWeekHolidayTblCount = -1;
}

std::optional<TssHolidayRec> TssDate::ListedHoliday(Integer Year, Integer MMDD) const {
  const TssHolidayList list = GetHolidayList(Year);
  // Walking from the end, the search can stop at the first valid entry before the wanted day,
  // which holds only because the list is sorted. The record is returned as a copy and so outlives
  // the next list.
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    const TssHolidayRec& rec = **it;
    if (rec.StartYear > Year || rec.EndYear < Year) continue;
    if (rec.MMDD == MMDD) return rec;
    if (rec.MMDD < MMDD) break;
  }
  return std::nullopt;
}

bool TssDate::IsListedHoliday(TDateTime Day) const {
  Word year, month, day;
  DecodeDate(Day, year, month, day);
  return year != 0 && ListedHoliday(year, month * 100 + day).has_value();
}

bool TssDate::IsSubstituteHoliday(TDateTime Day) const {
  if (Day < SubstituteRuleStart()) return false;
  // Under the older rule only the Monday after a Sunday holiday qualifies.
  if (YearOf(Day) < kCurrentRulesYear) return DayOfWeek(Day - 1) == kSunday && IsListedHoliday(Day - 1);
  // Since 2007 the day off moves past a run of holidays: from 2009-05-06 the walk passes May 5 and
  // 4 and reaches Sunday, May 3. Day itself is not tested, so callers look it up in the list
  // first.
  for (TDateTime before = Day - 1; IsListedHoliday(before); before -= 1) {
    if (DayOfWeek(before) == kSunday) return true;
  }
  return false;
}

bool TssDate::IsNationalRestDay(TDateTime Day) const {
  if (YearOf(Day) < kRestDayRuleYear) return false;
  // Before 2007 a Sunday or a substitute holiday between two holidays keeps its own standing.
  if (YearOf(Day) < kCurrentRulesYear && (DayOfWeek(Day) == kSunday || IsSubstituteHoliday(Day))) return false;
  // 2009-09-22 qualifies, lying between the third Monday, the 21st, and the equinox on the 23rd.
  return IsListedHoliday(Day - 1) && IsListedHoliday(Day + 1);
}

bool TssDate::HolidayQuestionDay(TDateTime& Day) const {
  TssDate D;
  D.Assign(*this);
  // Only the copy gets the current year, so the same month and day can be answered differently
  // from year to year.
  if (D.YYYY() < 1) D.SetYYYY(YearOf(CurrentDate()));
  if (!D.IsGoodYMD()) return false;
  Day = D.DateTime();
  return true;
}

bool TssDate::CheckHoliday(bool WithSunday, bool WithHoliday, bool WithSubstitute) const {
  TDateTime day;
  if (!HolidayQuestionDay(day)) return false;
  if (WithSunday && YoubiIndex() == kSunday) return true;
  if (!WithHoliday && !WithSubstitute) return false;
  // A listed day counts when either of the two flags is set; the flags differ only for the derived
  // days below.
  if (IsListedHoliday(day)) return true;
  return (WithHoliday && IsNationalRestDay(day)) || (WithSubstitute && IsSubstituteHoliday(day));
}

String TssDate::HolidayName() const {
  TDateTime day;
  if (!IsHoliday() || !HolidayQuestionDay(day)) return String();
  const Integer year = YearOf(day);
  // The order of the tests sets the name: a listed day first, then substitute, then rest day. An
  // ordinary Sunday passes IsHoliday but meets none of them and gets "".
  if (const auto rec = ListedHoliday(year, MonthOf(day) * 100 + DayOf(day))) {
    return TssHolidayName().GetHolidayName(*rec, year);
  }
  if (IsSubstituteHoliday(day)) return kSubstituteHolidayName;
  if (IsNationalRestDay(day)) return kNationalRestDayName;
  return String();
}
