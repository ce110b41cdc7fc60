/*
 * Builds the table of holiday rules from the built-in list and the holiday file, and looks up
 * holiday names in the same file. Text lines are cut at their separators into records, which
 * TssHoliday stores in a fixed array; a sorted list of pointers into that array is what callers
 * see. TssHolidayName keeps its own entries and matches them against such a record and a year. One
 * shared table is made on demand and lives until FreeHolidayTable.
 */
#include "foundation/ssHoliday.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

#include "foundation/ssComFolder.h"
#include "foundation/ssRegistry.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Profile.h"

namespace {

// The built-in holidays (month/day:first year-last year), in table order.
constexpr const char16_t* kDefaultHolidays[] = {
    u"1/1:1948-2999",  u"1/15:1948-2999",  u"2/11:1966-2999", u"4/29:1948-2999", u"5/3:1948-2999",
    u"5/4:1990-2999",  u"5/5:1948-2999",   u"7/20:1990-2999", u"9/15:1966-2999", u"10/10:1966-2999",
    u"11/3:1948-2999", u"11/23:1948-2999", u"12/23:1989-2999",
};

constexpr char16_t kHolidaySettingsKey[] = u"\\Software\\ZEL\\Common\\FernCast";
constexpr char16_t kHolidayIniValue[] = u"HolidayINI";
constexpr char16_t kHolidayIniTitle[] = u"Holiday.ini";

// Null until GetHolidayTable is called and again after FreeHolidayTable. Pointers and lists
// obtained from the table become invalid when it is freed.
std::unique_ptr<TssHoliday> gHolidayTable;

// Parts of a line around 1-based separator positions, a position of 0 being a missing
// separator; a missing part is "", which the conversion refuses.
String Before(const String& s, Integer pos) { return pos == 0 ? String() : Copy(s, 1, pos - 1); }
String After(const String& s, Integer pos) { return pos == 0 ? String() : Copy(s, pos + 1, INT_MAX); }
String Between(const String& s, Integer after, Integer before) {
  // The test also catches a closing separator that is missing (0) or stands before the opening
  // one.
  return after == 0 || before <= after ? String() : Copy(s, after + 1, before - after - 1);
}

// M/D:YYYY-YYYY
TssHolidayRec ParseDateRange(const String& value) {
  // For "5/4:1990-2999" the separators stand at 2, 4 and 9, which gives month 5, day 4, years 1990
  // to 2999 and MMDD 504.
  const Integer slash = Pos(u"/", value);
  const Integer colon = Pos(u":", value);
  const Integer dash = Pos(u"-", value);
  TssHolidayRec rec;
  rec.MM = StrToInt(Before(value, slash));
  rec.DD = StrToInt(Between(value, slash, colon));
  rec.StartYear = StrToInt(Between(value, colon, dash));
  rec.EndYear = StrToInt(After(value, dash));
  rec.MMDD = rec.MM * 100 + rec.DD;
  return rec;
}

// M,W*Y:YYYY-YYYY
TssHolidayRec ParseWeekRange(const String& value) {
  // "1,2*2:2000-2999" is the second Monday of January from 2000 on. DD and MMDD stay 0, which
  // sorts the record before the dated holidays.
  const Integer comma = Pos(u",", value);
  const Integer star = Pos(u"*", value);
  const Integer colon = Pos(u":", value);
  const Integer dash = Pos(u"-", value);
  TssHolidayRec rec;
  rec.MM = StrToInt(Before(value, comma));
  rec.WeekIndex = StrToInt(Between(value, comma, star));
  rec.YoubiIndex = StrToInt(Between(value, star, colon));
  rec.StartYear = StrToInt(Between(value, colon, dash));
  rec.EndYear = StrToInt(After(value, dash));
  rec.HolidayKind = hkWeekHoliday;
  return rec;
}

// The key and value lines of a section in file order, without the keys beginning with "!".
std::vector<std::pair<String, String>> SectionEntries(TIniFile& ini, const String& section) {
  TStringList lines;
  ini.ReadSectionValues(section, lines);
  // Pairs in a vector keep the order of the lines, on which the lookup of names relies: there the
  // last match wins.
  std::vector<std::pair<String, String>> entries;
  for (Integer i = 0; i < lines.Count(); ++i) {
    const String key = lines.Names(i);
    if (!StartsStr(u"!", key)) entries.emplace_back(key, lines.ValueFromIndex(i));
  }
  return entries;
}

void ParseNameKey(const String& key, TssHolidayNameEntry& entry) {
  // The separators decide the kind, "/" before "*". Any other key but the two equinox words leaves
  // hkNormal with MMDD 0, which no real date equals.
  if (const Integer slash = Pos(u"/", key)) {
    entry.MM = StrToInt(Before(key, slash));
    entry.MMDD = entry.MM * 100 + StrToInt(After(key, slash));
    entry.HolidayKind = hkNormal;
  } else if (const Integer star = Pos(u"*", key)) {
    const Integer comma = Pos(u",", key);
    entry.MM = StrToInt(Before(key, comma));
    entry.WeekIndex = StrToInt(Between(key, comma, star));
    entry.YoubiIndex = StrToInt(After(key, star));
    entry.HolidayKind = hkWeekHoliday;
  } else if (SameText(key, u"SYUNBUN")) {
    // Both equinoxes share the kind hkSyunbun, so the month alone tells them apart.
    entry.MM = 3;
    entry.HolidayKind = hkSyunbun;
  } else if (SameText(key, u"SYUBUN")) {
    entry.MM = 9;
    entry.HolidayKind = hkSyunbun;
  }
}

// key[:YYYY-YYYY] = name
TssHolidayNameEntry ParseNameLine(const String& key, const String& name) {
  TssHolidayNameEntry entry;
  entry.Name = name;
  const Integer colon = Pos(u":", key);
  // Without a year range the entry keeps its defaults, 0 to 9999. With "7/20:1990-2002" the years
  // are cut off first and ParseNameKey sees only "7/20", giving MMDD 720.
  if (colon > 0) {
    const String years = After(key, colon);
    const Integer dash = Pos(u"-", years);
    entry.StartYear = StrToInt(Before(years, dash));
    entry.EndYear = StrToInt(After(years, dash));
  }
  ParseNameKey(colon > 0 ? Before(key, colon) : key, entry);
  return entry;
}

bool NameMatches(const TssHolidayNameEntry& entry, const TssHolidayRec& rec, Integer year) {
  // Both end years belong to the range.
  if (entry.HolidayKind != rec.HolidayKind || entry.StartYear > year || entry.EndYear < year) return false;
  switch (entry.HolidayKind) {
    case hkNormal:
      return entry.MMDD == rec.MMDD;
    case hkWeekHoliday:
      return entry.MM == rec.MM && entry.WeekIndex == rec.WeekIndex && entry.YoubiIndex == rec.YoubiIndex;
    case hkSyunbun:
      // The day cannot be compared, since a fixed equinox record carries the marker -39 as its
      // MMDD.
      return entry.MM == rec.MM;
  }
  return false;
}

String RegisteredHolidayIni() {
  try {
    TssRegistry registry(KEY_READ);
    if (!registry.OpenKey(kHolidaySettingsKey, false)) return String();
    return registry.ReadString(kHolidayIniValue);
  } catch (const Exception&) {
    // An Exception raised by the registry counts as no entry, so HolidayIniFileName goes on to the
    // common data folder.
    return String();
  }
}

}  // namespace

TssHoliday::TssHoliday() {
  // The built-in records must be there first, because the file's [HOLIDAYDELETE] lines change
  // records already held.
  LoadDefaultHolidays();
  HolidayTableSet(HolidayIniFileName());
}

void TssHoliday::LoadDefaultHolidays() {
  fTable = {};
  fCount = 0;
  for (const char16_t* entry : kDefaultHolidays) AddRecord(ParseDateRange(entry));
  fDefaultHolidayCount = fCount;
  RebuildItems();
}

void TssHoliday::HolidayTableSet(const String& FileName) {
  if (FileName.empty()) {
    RebuildItems();
    return;
  }
  TIniFile ini(FileName);
  for (const auto& [key, value] : SectionEntries(ini, u"HOLIDAYADD")) AddRecord(ParseDateRange(value));
  // Runs after the additions, so it can also reach dates the same file has just added. No record
  // is removed: "9/15:1966-2002" makes the built-in 9/15 holiday end with 2002.
  for (const auto& [key, value] : SectionEntries(ini, u"HOLIDAYDELETE")) ReRange(ParseDateRange(value));
  for (const auto& [key, value] : SectionEntries(ini, u"WEEKHOLIDAYADD")) AddRecord(ParseWeekRange(value));
  for (const auto& [key, value] : SectionEntries(ini, u"SYUNBUNNOTCALC")) {
    TssHolidayRec rec = ParseDateRange(value);
    // The marker replaces the month-day key only; MM and DD still hold the fixed day.
    rec.MMDD = SyunbunNotCalcMMDD;
    rec.HolidayKind = hkSyunbun;
    AddRecord(rec);
  }
  RebuildItems();
}

void TssHoliday::AddRecord(const TssHolidayRec& Rec) {
  if (fCount < HolidayTableSize) fTable[static_cast<std::size_t>(fCount++)] = Rec;
}

void TssHoliday::ReRange(const TssHolidayRec& Rec) {
  for (Integer i = 0; i < fCount; ++i) {
    TssHolidayRec& held = fTable[static_cast<std::size_t>(i)];
    // Only the first record on the date changes, and a date that no record has is passed over.
    if (held.MM == Rec.MM && held.DD == Rec.DD) {
      held.StartYear = Rec.StartYear;
      held.EndYear = Rec.EndYear;
      return;
    }
  }
}

void TssHoliday::RebuildItems() {
  fItems.clear();
  // The pointers lead into this object's own array, so a copied object would point into the table
  // of another; copying is therefore deleted.
  for (Integer i = 0; i < fCount; ++i) fItems.push_back(&fTable[static_cast<std::size_t>(i)]);
  // The stable sort keeps table order among equal keys, as for the weekday holidays, which all
  // have 0.
  std::stable_sort(fItems.begin(), fItems.end(),
                   [](const TssHolidayRec* a, const TssHolidayRec* b) { return a->MMDD < b->MMDD; });
}

TssHolidayName::TssHolidayName() : TssHolidayName(HolidayIniFileName()) {}

TssHolidayName::TssHolidayName(const String& FileName) {
  if (FileName.empty()) return;
  TIniFile ini(FileName);
  // The second section is read last, so its names take precedence over those of the first.
  for (const char16_t* section : {u"HOLIDAYNAME", u"HOLIDAYNAMEEX"}) {
    for (const auto& [key, name] : SectionEntries(ini, section)) FItems.push_back(ParseNameLine(key, name));
  }
}

String TssHolidayName::GetHolidayName(const TssHolidayRec& HolidayRec, Integer Year) const {
  String name;
  for (const TssHolidayNameEntry& entry : FItems) {
    // No break here: a later matching entry replaces an earlier one.
    if (NameMatches(entry, HolidayRec, Year)) name = entry.Name;
  }
  return name;
}

String HolidayIniFileName() {
  const String registered = RegisteredHolidayIni();
  if (!registered.empty()) return EndsStr(u"\\", registered) ? registered + kHolidayIniTitle : registered;
  const String dataFolder = CommonFolder()->DataFolder();
  return dataFolder.empty() ? String() : IncludeTrailingPathDelimiter(dataFolder) + kHolidayIniTitle;
}

TssHoliday* GetHolidayTable() {
  if (!gHolidayTable) gHolidayTable = std::make_unique<TssHoliday>();
  return gHolidayTable.get();
}

// Builds the table if there is none yet, so errors in the holiday file can surface here too.
const TssHolidayList& GetHolidayItems() { return GetHolidayTable()->items(); }

void FreeHolidayTable() { gHolidayTable.reset(); }
