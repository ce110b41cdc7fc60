#include "platform/rtl/FloatingPoint.h"

#include <cfenv>
#include <cmath>
#include <cstdint>

#include "platform/rtl/Exception.h"

namespace {

// x87 control word: every exception masked (bits 0-5, bit 6 reserved as set), 64-bit mantissa
// (precision control 11), round to nearest (rounding control 00).
constexpr std::uint16_t kX87ControlWord = 0x037F;
// SSE control and status: every exception masked (bits 7-12), round to nearest, no flush to zero.
constexpr std::uint32_t kMxcsr = 0x1F80;

// 2^31 and 2^63 are exact in long double.
constexpr long double kInt32Limit = 2147483648.0L;
constexpr long double kInt64Limit = 9223372036854775808.0L;

[[noreturn]] void RaiseInvalidOp() { throw EInvalidOp(u"浮動小数点数の不正な操作"); }

}  // namespace

void InitFloatingPoint() {
  std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__x86_64__) || defined(__i386__)
  const std::uint16_t control = kX87ControlWord;
  asm volatile("fldcw %0" : : "m"(control));
  std::uint32_t mxcsr = kMxcsr;
  asm volatile("ldmxcsr %0" : : "m"(mxcsr));
#else
  std::fesetround(FE_TONEAREST);
#endif
}

long double CheckedDivide(long double a, long double b) {
  if (std::isnan(a) || std::isnan(b)) RaiseInvalidOp();
  if (b == 0) {
    if (a == 0) RaiseInvalidOp();
    throw EZeroDivide(u"0 による浮動小数点数除算");
  }
  const long double quotient = a / b;
  if (std::isnan(quotient)) RaiseInvalidOp();
  if (std::isinf(quotient) && std::isfinite(a)) throw EOverflow(u"浮動小数点数オーバーフロー");
  return quotient;
}

Int64 TruncToInt64(long double value) {
  const long double whole = std::trunc(value);
  if (std::isnan(whole) || whole >= kInt64Limit || whole < -kInt64Limit) RaiseInvalidOp();
  return static_cast<Int64>(whole);
}

Integer TruncToInteger(long double value) {
  const Int64 whole = TruncToInt64(value);
  if (whole >= static_cast<Int64>(kInt32Limit) || whole < -static_cast<Int64>(kInt32Limit)) {
    throw ERangeError(u"範囲チェックエラー");
  }
  return static_cast<Integer>(whole);
}
