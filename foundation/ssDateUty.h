#pragma once
// Dates and years in era terms, over the process-wide era table, and the era date formatting
// that every time stamp and every era date of the system goes through.

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"

Integer EraCount();
// The era's names; "" for an index outside 1 .. EraCount.
String EraLongName(Integer EraIndex);
String EraShortName(Integer EraIndex);
String EraInitial(Integer EraIndex);
// The era's first day; 0 for an index outside 1 .. EraCount.
TDateTime EraStartDate(Integer EraIndex);

// The era of the date-time (the latest era begun on or before it, time of day included), its
// era year, month and day; False with all four 0 before the first era.
bool DateToEra(TDateTime DateTime, Integer& EraIndex, Integer& EraYear, Integer& Month, Integer& Day);
// The era of a year, a year in which an era begins belonging wholly to the new era (1989 is
// 平成 1); the result is the era year. Before the first era's year: 0, with the outputs 0, 0, "".
Integer YearToEra(Integer Year, Integer& EraIndex, Integer& EraYear, String& EraLongName);

// Gregorian month lengths; 0 for a month outside 1 .. 12.
Integer DaysInMonth(Integer Year, Integer Month);

// Today without time of day, and now; the system's time stamps take the time from these.
TDateTime CurrentDate();
TDateTime CurrentDateTime();

// The 1-based position of the first occurrence of Token in Text outside quoted runs, or 0.
// A double or single quote opens a run up to the next quote of its kind (a run left open ends
// the scan with 0). A candidate that fails part-way resumes the scan after the character at
// which it failed. Callers pass Text upper-cased, so that tokens match in either case.
Integer FindTokenOutsideQuotes(const String& Token, const String& Text);

// The platform's date-time formatting with the era tokens on top (either case):
//   GGG, GG, G       the era's long name, short name, initial
//   FSTEE, FSTZE, FSTE  era year 1 as 元, else as EE, ZE, E
//   EE, ZE, E        the era year: two digits, two wide with a leading blank, plain
//   LSTDD, LSTZD, LSTD  末 on the last day of the month, else the day as dd, ZD, d
//   ZM, ZD           month and day two wide, a leading zero shown as a blank
// Outside every era only ZE, ZM and ZD are replaced; the rest is the platform's formatting.
String FormatEraDate(const String& Format, TDateTime DateTime);
