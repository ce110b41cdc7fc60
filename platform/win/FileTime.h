#pragma once
// File times as Windows counts them: 100-nanosecond ticks since 1601-01-01, in UTC for the
// file system and in local time after FileTimeToLocalFileTime. Local time is the process's
// time zone, taken at the instant converted.

#include <ctime>

#include "platform/rtl/Types.h"

using TFileTime = Int64;

// Calendar fields of a file time, the system's SYSTEMTIME (DayOfWeek 0 = Sunday).
struct TSystemTime {
  Word Year = 0;
  Word Month = 0;
  Word DayOfWeek = 0;
  Word Day = 0;
  Word Hour = 0;
  Word Minute = 0;
  Word Second = 0;
  Word Milliseconds = 0;
};

TFileTime FileTimeFromTimespec(const struct timespec& time);
struct timespec TimespecFromFileTime(TFileTime time);
TFileTime CurrentFileTime();

bool FileTimeToLocalFileTime(TFileTime utc, TFileTime& local);
bool LocalFileTimeToFileTime(TFileTime local, TFileTime& utc);
// False for a time outside the years 1601 .. 30827.
bool FileTimeToSystemTime(TFileTime time, TSystemTime& fields);
// False for fields that name no valid date and time (DayOfWeek is ignored).
bool SystemTimeToFileTime(const TSystemTime& fields, TFileTime& time);

// The packed DOS date-time (date in the high word, time in the low word, two-second steps),
// for times from 1980 to 2107, of a local file time.
bool FileTimeToDosDateTime(TFileTime local, Word& date, Word& time);
bool DosDateTimeToFileTime(Word date, Word time, TFileTime& local);
