/*
 * Turns floats into raw ten-thousandths with half-even rounding and does checked integer
 * arithmetic on them, with the binary operators and negation going through += and -= so that they
 * share the checks.
 */
#include "platform/rtl/Currency.h"

#include <cmath>

#include "platform/rtl/Exception.h"

namespace {

// 2^63 is exact in long double; raw values lie in [-2^63, 2^63).
constexpr long double kRawLimit = 9223372036854775808.0L;

long double RoundHalfEven(long double x) {
  const long double lower = std::floor(x);
  const long double diff = x - lower;
  if (diff < 0.5L) return lower;
  if (diff > 0.5L) return lower + 1;
  // On a tie the even neighbour wins: 2.5 gives 2, 3.5 gives 4, and -2.5, whose lower is -3, gives
  // -2.
  return std::fmod(lower, 2.0L) == 0 ? lower : lower + 1;
}

Int64 CheckedAdd(Int64 a, Int64 b) {
  Int64 result;
  if (__builtin_add_overflow(a, b, &result)) throw EIntOverflow(u"整数オーバーフロー");
  return result;
}

Int64 CheckedSub(Int64 a, Int64 b) {
  Int64 result;
  if (__builtin_sub_overflow(a, b, &result)) throw EIntOverflow(u"整数オーバーフロー");
  return result;
}

}  // namespace

Currency Currency::FromFloat(long double value) { return FromRawFloat(value * Scale); }

Currency Currency::FromRawFloat(long double raw) {
  if (std::isnan(raw)) throw EInvalidOp(u"浮動小数点数の不正な操作");
  const long double rounded = RoundHalfEven(raw);
  // An infinity survives the rounding and is refused here, before the cast, which is undefined
  // outside the range.
  if (rounded >= kRawLimit || rounded < -kRawLimit) throw EOverflow(u"浮動小数点数オーバーフロー");
  return FromRaw(static_cast<Int64>(rounded));
}

Currency& Currency::operator+=(Currency other) {
  // An overflow throws before Raw is assigned, so the amount keeps its old value.
  Raw = CheckedAdd(Raw, other.Raw);
  return *this;
}

Currency& Currency::operator-=(Currency other) {
  Raw = CheckedSub(Raw, other.Raw);
  return *this;
}

Currency operator+(Currency a, Currency b) { return a += b; }

Currency operator-(Currency a, Currency b) { return a -= b; }

// Negating MinValue() raises EIntOverflow, since +2^63 does not fit.
Currency operator-(Currency a) { return Currency() - a; }
