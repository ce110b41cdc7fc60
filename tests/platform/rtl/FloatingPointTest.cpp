/*
 * Checks the processor's floating-point setup and the helpers that raise exceptions in place of
 * hardware traps. Initialisation masks the traps, so bad operations quietly yield infinity or NaN,
 * and the checked division and truncation functions have to detect those cases themselves.
 */
#include "platform/rtl/FloatingPoint.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "platform/rtl/Exception.h"

TEST(FloatingPointTest, InitGivesExtendedPrecisionNearestAndMaskedExceptions) {
  InitFloatingPoint();
  std::uint16_t control = 0;
  asm volatile("fnstcw %0" : "=m"(control));
  // The mask keeps the six exception masks, the precision bits and the rounding bits. 0x033F means
  // all masked, 64-bit mantissa, round to nearest.
  EXPECT_EQ(control & 0x0F3F, 0x033F);
  std::uint32_t mxcsr = 0;
  asm volatile("stmxcsr %0" : "=m"(mxcsr));
  // The low six bits are sticky status flags left by earlier operations, so they are excluded.
  EXPECT_EQ(mxcsr & 0xFFC0, 0x1F80);
  // Masked: a division by zero gives infinity instead of a trap.
  volatile long double zero = 0;
  // volatile keeps the compiler from working out the divisions at build time.
  volatile double dzero = 0;
  EXPECT_TRUE(std::isinf(1.0L / zero));
  EXPECT_TRUE(std::isinf(1.0 / dzero));
  volatile long double one = 1;
  EXPECT_NE(one + LDBL_EPSILON, one);
}

TEST(FloatingPointTest, CheckedDivide) {
  EXPECT_EQ(CheckedDivide(6, 4), 1.5L);
  EXPECT_EQ(CheckedDivide(-0.0L, 2), 0);
  EXPECT_THROW(CheckedDivide(1, 0), EZeroDivide);
  EXPECT_THROW(CheckedDivide(-3, -0.0L), EZeroDivide);
  // Zero by zero is invalid, not a zero divide.
  EXPECT_THROW(CheckedDivide(0, 0), EInvalidOp);
  EXPECT_THROW(CheckedDivide(std::nanl(""), 1), EInvalidOp);
  EXPECT_THROW(CheckedDivide(INFINITY, INFINITY), EInvalidOp);
  EXPECT_THROW(CheckedDivide(LDBL_MAX, 0.5L), EOverflow);
}

TEST(FloatingPointTest, TruncationChecksTheRange) {
  struct Case {
    long double value;
    Integer expected;
  } cases[] = {
      {-2.7L, -2}, {2.9999L, 2}, {-0.5L, 0}, {2147483647.9L, 2147483647}, {-2147483648.9L, -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(TruncToInteger(c.value), c.expected) << static_cast<double>(c.value);
  EXPECT_THROW(TruncToInteger(2147483648.0L), ERangeError);
  EXPECT_THROW(TruncToInteger(-2147483649.0L), ERangeError);
  // Values that fit Int64 but not Integer raise ERangeError; those beyond Int64 raise EInvalidOp.
  EXPECT_THROW(TruncToInteger(1e30L), EInvalidOp);
  EXPECT_THROW(TruncToInteger(std::nanl("")), EInvalidOp);
  EXPECT_EQ(TruncToInt64(-9223372036854775808.0L), INT64_MIN);
  EXPECT_EQ(TruncToInt64(9223372036854775807.5L), INT64_MAX);
  EXPECT_THROW(TruncToInt64(9223372036854775808.0L), EInvalidOp);
  EXPECT_THROW(TruncToInt64(INFINITY), EInvalidOp);
}
