#pragma once
// The platform's Currency: a signed 64-bit count of ten-thousandths (four fixed decimals).
// Integer arithmetic on it is checked: a result beyond 64 bits raises EIntOverflow instead of
// wrapping, and a float that does not fit raises EOverflow.

#include <compare>

#include "platform/rtl/Types.h"

struct Currency {
  // The amount times 10000.
  Int64 Raw = 0;

  static constexpr int Decimals = 4;
  static constexpr Int64 Scale = 10000;

  constexpr Currency() = default;

  static constexpr Currency FromRaw(Int64 raw) {
    Currency c;
    c.Raw = raw;
    return c;
  }
  static constexpr Currency FromInteger(Integer value) { return FromRaw(static_cast<Int64>(value) * Scale); }
  // value × 10000 rounded to the nearest raw unit, ties to even; EOverflow beyond the range,
  // EInvalidOp for NaN.
  static Currency FromFloat(long double value);
  // The same for a value already in ten-thousandths (the result of arithmetic on raw values).
  static Currency FromRawFloat(long double raw);
  // The largest and smallest amounts.
  static constexpr Currency MaxValue() { return FromRaw(INT64_MAX); }
  static constexpr Currency MinValue() { return FromRaw(INT64_MIN); }

  long double ToLongDouble() const { return static_cast<long double>(Raw) / Scale; }
  double ToDouble() const { return static_cast<double>(ToLongDouble()); }

  friend constexpr bool operator==(Currency a, Currency b) = default;
  friend constexpr std::strong_ordering operator<=>(Currency a, Currency b) = default;

  Currency& operator+=(Currency other);
  Currency& operator-=(Currency other);
};

Currency operator+(Currency a, Currency b);
Currency operator-(Currency a, Currency b);
Currency operator-(Currency a);
