/*
 * Converts between UTC file times and local date-time values through calendar fields, with the
 * shift between UTC and local time made on the file-time side.
 */
#include "foundation/ssFileTimeUty.h"

TDateTime FileTimeToLocalDateTime(TFileTime FileTime) {
  TFileTime local = 0;
  TSystemTime fields;
  // The shift comes before the split, so the fields are already local.
  FileTimeToLocalFileTime(FileTime, local);
  FileTimeToSystemTime(local, fields);
  TDateTime result = 0;
  TryEncodeDateTime(fields.Year, fields.Month, fields.Day, fields.Hour, fields.Minute, fields.Second,
                    fields.Milliseconds, result);
  return result;
}

bool LocalDateTimeToFileTime(TFileTime& FileTime, TDateTime DateTime) {
  TSystemTime fields;
  DecodeDateTime(DateTime, fields.Year, fields.Month, fields.Day, fields.Hour, fields.Minute, fields.Second,
                 fields.Milliseconds);
  TFileTime local = 0;
  SystemTimeToFileTime(fields, local);
  return LocalFileTimeToFileTime(local, FileTime);
}
