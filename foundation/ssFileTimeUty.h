#pragma once
// Conversions between the operating system's file times (UTC ticks of 100 ns since 1601) and
// the platform's local date-time values, through the calendar fields.

#include "platform/rtl/DateTime.h"
#include "platform/win/FileTime.h"

// The file time in local time as a date-time value (to the millisecond).
TDateTime FileTimeToLocalDateTime(TFileTime FileTime);
// The local date-time as a file time; the result is that of the last conversion (local to UTC).
bool LocalDateTimeToFileTime(TFileTime& FileTime, TDateTime DateTime);
