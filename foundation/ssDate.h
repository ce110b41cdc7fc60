#pragma once
// The date of the statutory data model. Year, month and day are held apart and each may be 0
// (not set), so that a year alone, a month and day without a year, or nothing at all can be
// stored, compared, measured and shown, in the Gregorian calendar (西暦) and in the era
// calendar (和暦). Nothing is validated on assignment: an impossible date only fails the Is...
// tests and reads as DateTime 0.
//
// Holidays (IsHoliday, HolidayName) are Sundays, the holidays of the process-wide holiday
// table with the two equinox days of each year, and the holidays that the law derives from
// them: from 1973-04-12 the substitute holiday (振替休日), until 2006 the Monday after a holiday
// that falls on a Sunday and from 2007 the first following day that is no holiday; from 1986
// a day between two holidays (国民の休日), until 2006 unless it is a Sunday or a substitute
// holiday.

#include <array>
#include <memory>
#include <optional>

#include "foundation/ssHoliday.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

// The unit of a date difference. The plus units count a started unit as a whole one, the
// minus units leave it out.
enum TssDiffFormat { dfYMD, dfMD, dfD, dfYMplus, dfYMminus, dfYplus, dfYminus, dfMplus, dfMminus };

struct TssYMD {
  Integer Y = 0;
  Integer M = 0;
  Integer D = 0;
};

class TssDate : public TObject {
  CLASS_INFO(TssDate, TObject)

 public:
  // An empty date: year, month and day 0.
  TssDate();
  ~TssDate() override;
  TssDate(const TssDate&) = delete;
  TssDate& operator=(const TssDate&) = delete;

  static std::unique_ptr<TssDate> CreateFromDate(const TssDate& Date);
  static std::unique_ptr<TssDate> CreateFromDateTime(TDateTime DateTime);
  static std::unique_ptr<TssDate> CreateFromWareki(Integer NengoIndex, Integer YY, Integer MM, Integer DD);
  static std::unique_ptr<TssDate> CreateFromSeireki(Integer YYYY, Integer MM, Integer DD);
  static std::unique_ptr<TssDate> CreateFromSeirekiINT(Integer SeirekiINT);
  static std::unique_ptr<TssDate> CreateToday();

  // The platform's date value when year, month and day form a valid date, else 0. Setting it
  // keeps the date and drops the time of day; a value that is no date empties the date.
  virtual TDateTime DateTime() const;
  virtual void SetDateTime(TDateTime Value);
  // The parts, stored unchanged.
  virtual Integer YYYY() const { return FYYYY; }
  virtual void SetYYYY(Integer Value) { FYYYY = Value; }
  virtual Integer MM() const { return FMM; }
  virtual void SetMM(Integer Value) { FMM = Value; }
  virtual Integer DD() const { return FDD; }
  virtual void SetDD(Integer Value) { FDD = Value; }
  // The era index and era year of the date; of the year (and month) when the date is not
  // complete; 0 before 1867. Setting the era keeps the era year in the new era (a year below
  // 100 counts as an era year waiting for its era); setting the era year moves the year within
  // its era, 29 February becoming 28 in a common year.
  virtual Integer NengoIndex() const;
  virtual void SetNengoIndex(Integer Value);
  virtual Integer YY() const;
  virtual void SetYY(Integer Value);
  // YYYYMMDD; 0 when a part has too many digits. Setting takes a negative value as 0.
  virtual Integer SeirekiINT() const;
  virtual void SetSeirekiINT(Integer Value);
  // The era's long name, initial and short name; "" without an era.
  virtual String NengoString() const;
  virtual String NengoG() const;
  virtual String NengoGG() const;
  // 1 = Sunday .. 7 = Saturday, and its name 日 .. 土; 0 and "" unless IsGoodYMD.
  virtual String Youbi() const;
  virtual Integer YoubiIndex() const;
  // The week of the month counted in sevens, (DD + 6) div 7; 0 unless IsGoodYMD.
  virtual Integer WeekIndex() const;
  virtual bool IsGoodYMD() const;
  // A year after 1866 and a month.
  virtual bool IsGoodYM() const;
  // A month and a day within it (February has 28 days in a date without a year).
  virtual bool IsGoodMD() const;
  // A date without a year is tested in the current year (and is then no Sunday).
  virtual bool IsHoliday() const;
  // The last day of the month.
  virtual bool IsMatubi() const;
  virtual bool IsLeapYear() const;
  // Year, month and day all unset (below 1).
  virtual bool IsEmpty() const;
  // The holiday file's name of the holiday, "振替休日" or "国民の休日"; "" for a plain Sunday,
  // for a day that is no holiday and for a holiday that the file does not name.
  virtual String HolidayName() const;

  // The difference of the years, else of the months, else of the days (this minus Date).
  virtual Integer Compare(const TssDate& Date) const;
  // The distance from StartDate to this date in the unit; negated when this date is earlier;
  // 0, 0, 0 when either date lacks a part that the unit needs. With AddStartDD the start day
  // counts as the first day of the period.
  virtual TssYMD DiffDate(const TssDate& StartDate, TssDiffFormat DiffFormat, bool AddStartDD) const;
  // Move by years, months or days. With AddStartDD the start day counts as the first day of
  // the period (1 April plus one year is 31 March). An empty date stays empty and a date
  // without a year keeps none; a day beyond the month's end becomes its last day. A day
  // without a month moves within 0 .. 31.
  virtual void AddY(Integer addY, bool AddStartDD);
  virtual void AddM(Integer addM, bool AddStartDD);
  virtual void AddD(Integer addD, bool AddStartDD);
  virtual void Assign(const TssDate& Source);
  // FormatEraDate of a complete date; an incomplete one fills the tokens it has and blanks
  // the others (the quotes of the format are removed, no platform formatting takes place).
  virtual String DateString(const String& Format) const;
  // Day := the last day of the month (0 without a month).
  virtual void SetGetumatu();
  virtual void SetNowDate();
  virtual void SetWareki(Integer NengoIndex, Integer YY, Integer MM, Integer DD);
  virtual void SetSeireki(Integer YYYY, Integer MM, Integer DD);
  virtual void Clear();

  // Today's caption in style 0 to 3 ("本日の日付：令和 7年 4月 1日(火)" and shorter forms);
  // "" for another style or an incomplete date.
  String TodayCaption(Integer Style) const;
  // The completed years from this date to Date, this date's day counting as the first day (a
  // year is complete on the day before the anniversary); -1 when Date is earlier or either
  // date is incomplete.
  Integer YearsUntil(const TssDate& Date) const;

  // The WeekIndex-th weekday YoubiIndex (1 = Sunday) of the month; an empty date when the
  // month has no such day or an argument is out of range.
  static std::unique_ptr<TssDate> NthWeekdayOfMonth(Integer Year, Integer Month, Integer WeekIndex,
                                                    Integer YoubiIndex);

 protected:
  // The month's length; 0 without a month; a date without a year has the months of 1998.
  virtual Integer DaysOfMonth(Integer Y, Integer M) const;
  // Moves M by Delta (-11 .. 11) carrying into Y, which stays 0 when it is 0 and never drops
  // below 0.
  virtual void CarryMonth(Integer Delta, Integer& Y, Integer& M) const;
  virtual void ClampDayToMonth();
  virtual void ResolveEra(Integer& EraIndex, Integer& EraYear) const;
  virtual bool CheckHoliday(bool WithSunday, bool WithHoliday, bool WithSubstitute) const;
  // The holidays of the year sorted by MMDD, without their year ranges applied: the holiday
  // table's dated holidays, the two equinoxes and the weekday holidays placed on their days.
  // The equinox and weekday records belong to this date and hold until its next call.
  virtual TssHolidayList GetHolidayList(Integer Year) const;
  virtual void ClearWeekHolidays() const;
  virtual String FormatPartialDate(const String& Format) const;

 private:
  // The holiday of the list that applies on that month and day of the year.
  std::optional<TssHolidayRec> ListedHoliday(Integer Year, Integer MMDD) const;
  bool IsListedHoliday(TDateTime Day) const;
  // For a day that is no listed holiday.
  bool IsSubstituteHoliday(TDateTime Day) const;
  bool IsNationalRestDay(TDateTime Day) const;
  // The day a holiday question is about: this date, in the current year when it has none.
  bool HolidayQuestionDay(TDateTime& Day) const;
  void StepBackDays(Int64 Days);
  void StepForwardDays(Int64 Days);

  static constexpr std::size_t WeekHolidayTblSize = 21;

  Integer FYYYY = 0;
  Integer FMM = 0;
  Integer FDD = 0;
  // The March and September equinox, and the weekday holidays, of the year last asked for.
  mutable std::array<TssHolidayRec, 2> SyunbunTbl{};
  mutable std::array<std::unique_ptr<TssHolidayRec>, WeekHolidayTblSize> WeekHolidayTbl;
  mutable Integer iWeekHolidayTblCount = -1;
};
