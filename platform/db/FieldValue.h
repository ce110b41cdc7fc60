#pragma once
// A value of a field or a parameter: NULL or one typed value, and the platform's conversions
// between the kinds. A NULL reads as 0, False, the empty text or the zero date; a value that
// cannot be converted raises EConvertError.

#include <string>
#include <variant>

#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"

// A date, a time or a date-time, kept apart from plain numbers.
struct TDateTimeValue {
  TDateTime Value = 0;
  friend bool operator==(const TDateTimeValue&, const TDateTimeValue&) = default;
};

// Raw bytes: row keys (RDB$DB_KEY) and binary columns.
struct TBytesValue {
  std::string Bytes;
  friend bool operator==(const TBytesValue&, const TBytesValue&) = default;
};

using TFieldValue = std::variant<std::monostate, bool, Int64, double, Currency, TDateTimeValue,
                                 String, TBytesValue>;

inline bool IsNullValue(const TFieldValue& value) {
  return std::holds_alternative<std::monostate>(value);
}

// Numbers in the platform's text forms (IntToStr, FloatToStr, CurrToStr), dates by
// DateTimeToStr, Booleans as "True" / "False", bytes one character each.
String ValueAsString(const TFieldValue& value);
// Texts by StrToInt64; fractions are rounded to the nearest integer, ties to even.
Int64 ValueAsLargeInt(const TFieldValue& value);
// As ValueAsLargeInt; a value outside 32 bits raises EConvertError.
Integer ValueAsInteger(const TFieldValue& value);
long double ValueAsFloat(const TFieldValue& value);
Currency ValueAsCurrency(const TFieldValue& value);
// Texts by StrToDateTime; numbers are taken as day counts.
TDateTime ValueAsDateTime(const TFieldValue& value);
// Texts beginning with T, Y or 1 are True, with F, N or 0 False; the empty text is False.
bool ValueAsBoolean(const TFieldValue& value);
