#pragma once
// The national holidays of the Japanese calendar: 13 fixed-date holidays built in, and what
// the holiday file "Holiday.ini" adds to them. The process-wide table is read once; a date
// turns it into the holidays of a year (ssDate). Holiday names come from the same file, read
// afresh by each TssHolidayName.
//
// Holiday file sections (a key beginning with "!" is skipped in every section):
//   [HOLIDAYADD]      any key = M/D:YYYY-YYYY     a further fixed-date holiday
//   [HOLIDAYDELETE]   any key = M/D:YYYY-YYYY     the first record on M/D gets these years
//   [WEEKHOLIDAYADD]  any key = M,W*Y:YYYY-YYYY   the W-th weekday Y (1 = Sunday) of month M
//   [SYUNBUNNOTCALC]  any key = M/D:YYYY-YYYY     the equinox of month M (3 or 9) falls on D
//   [HOLIDAYNAME], [HOLIDAYNAMEEX]  M/D[:YYYY-YYYY], M,W*Y[:YYYY-YYYY], SYUNBUN (March) or
//                     SYUBUN (September) = name
// A number that is missing or not numeric raises EConvertError.

#include <array>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

enum TssHolidayKind { hkNormal, hkWeekHoliday, hkSyunbun };

struct TssHolidayRec {
  Integer StartYear = 0;
  Integer EndYear = 0;
  Integer MM = 0;
  Integer DD = 0;          // 0 for a weekday holiday
  Integer MMDD = 0;        // the sort key: MM * 100 + DD; 0 for a weekday holiday in the table
  Integer WeekIndex = 0;   // which occurrence in the month, for a weekday holiday
  Integer YoubiIndex = 0;  // 1 = Sunday .. 7 = Saturday, for a weekday holiday
  TssHolidayKind HolidayKind = hkNormal;
};

// The sort key of a fixed equinox day of the holiday file.
inline constexpr Integer SyunbunNotCalcMMDD = -39;
inline constexpr Integer HolidayTableSize = 50;

// References sorted by MMDD; the records belong to the table or the date that made them.
using TssHolidayList = std::vector<TssHolidayRec*>;

class TssHoliday : public TObject {
  CLASS_INFO(TssHoliday, TObject)

 public:
  // The built-in holidays, then HolidayTableSet of HolidayIniFileName().
  TssHoliday();
  TssHoliday(const TssHoliday&) = delete;
  TssHoliday& operator=(const TssHoliday&) = delete;

  // Adds the file's entries to the records held and rebuilds items. A missing file (or no
  // name) reads as empty sections; entries beyond the table's 50 records are ignored.
  virtual void HolidayTableSet(const String& FileName);

  // Fixed equinox records (MMDD -39) first, then weekday holidays (0), then dated holidays.
  const TssHolidayList& items() const { return fItems; }
  Integer Count() const { return static_cast<Integer>(fItems.size()); }

 private:
  void LoadDefaultHolidays();
  // Stores the record in the next free slot; ignored when the table is full.
  void AddRecord(const TssHolidayRec& Rec);
  void ReRange(const TssHolidayRec& Rec);
  void RebuildItems();

  TssHolidayList fItems;
  Integer fCount = 0;
  std::array<TssHolidayRec, HolidayTableSize> fTable{};
  Integer fDefaultHolidayCount = 0;
};

struct TssHolidayNameEntry {
  Integer MMDD = 0;        // for hkNormal
  Integer MM = 0;
  Integer WeekIndex = 0;   // for hkWeekHoliday
  Integer YoubiIndex = 0;  // for hkWeekHoliday
  TssHolidayKind HolidayKind = hkNormal;
  Integer StartYear = 0;
  Integer EndYear = 9999;
  String Name;
};

class TssHolidayName : public TObject {
  CLASS_INFO(TssHolidayName, TObject)

 public:
  // The names of HolidayIniFileName().
  TssHolidayName();
  // The names of [HOLIDAYNAME], then [HOLIDAYNAMEEX], of the file, one entry per line in file
  // order; a key that names no holiday gives an entry that never matches.
  explicit TssHolidayName(const String& FileName);

  // The name of the last entry that matches the record in that year: same kind, the year in
  // its range, and the same MMDD (fixed dates), the same month, occurrence and weekday
  // (weekday holidays) or the same month (equinoxes); "" when none does.
  virtual String GetHolidayName(const TssHolidayRec& HolidayRec, Integer Year) const;

  const std::vector<TssHolidayNameEntry>& Items() const { return FItems; }

 private:
  std::vector<TssHolidayNameEntry> FItems;
};

// The holiday file: the value "HolidayINI" of HKLM\Software\ZEL\Common\FernCast (a file, or a
// folder ending in "\" that holds "Holiday.ini"), read only; else "Holiday.ini" in the common
// data folder; "" when there is no data folder either.
String HolidayIniFileName();

// The process-wide holiday table, built at the first call. When building fails, the error
// travels and the next call tries again.
TssHoliday* GetHolidayTable();
const TssHolidayList& GetHolidayItems();
// Frees the process-wide table, so that the next call builds it afresh.
void FreeHolidayTable();
