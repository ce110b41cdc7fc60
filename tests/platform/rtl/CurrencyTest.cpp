/*
 * Checks a fixed-point currency type that stores a 64-bit count of ten-thousandths in Raw. Values
 * enter from integers, floats or raw counts, and most checks look at Raw directly, so that a
 * rounding error cannot hide behind a conversion back.
 */
#include "platform/rtl/Currency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/Exception.h"

TEST(CurrencyTest, HoldsTenThousandths) {
  EXPECT_EQ(Currency::FromInteger(3).Raw, 30000);
  EXPECT_EQ(Currency::FromInteger(-2147483647 - 1).Raw, -21474836480000);
  EXPECT_EQ(Currency::FromRaw(15000).ToLongDouble(), 1.5L);
  EXPECT_EQ(Currency::FromRaw(-25).ToDouble(), -0.0025);
}

TEST(CurrencyTest, RoundsToTheNearestRawUnitTiesToEven) {
  struct Case {
    long double raw;
    Int64 expected;
  } cases[] = {
      {0.5L, 0}, {1.5L, 2}, {2.5L, 2}, {-1.5L, -2}, {-2.5L, -2}, {2.4999L, 2}, {2.5001L, 3}, {-0.7L, -1},
      {9223372036854775807.0L, INT64_MAX}, {-9223372036854775808.0L, INT64_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(Currency::FromRawFloat(c.raw).Raw, c.expected) << static_cast<double>(c.raw);
  EXPECT_EQ(Currency::FromFloat(1.5L).Raw, 15000);
  EXPECT_EQ(Currency::FromFloat(-2.7L).Raw, -27000);
  EXPECT_EQ(Currency::FromFloat(0.000051L).Raw, 1);
  EXPECT_EQ(Currency::FromFloat(0.000049L).Raw, 0);
}

TEST(CurrencyTest, FloatOutOfRangeRaises) {
  // 2^63 is one past the largest Int64. Infinity counts as overflow too, while NaN raises
  // EInvalidOp.
  EXPECT_THROW(Currency::FromRawFloat(9223372036854775808.0L), EOverflow);
  EXPECT_THROW(Currency::FromFloat(-1e20L), EOverflow);
  EXPECT_THROW(Currency::FromFloat(std::numeric_limits<long double>::infinity()), EOverflow);
  EXPECT_THROW(Currency::FromFloat(std::nanl("")), EInvalidOp);
}

TEST(CurrencyTest, ArithmeticIsCheckedNotWrapped) {
  EXPECT_EQ((Currency::FromRaw(15000) + Currency::FromInteger(2)).Raw, 35000);
  EXPECT_EQ((Currency::FromRaw(15000) - Currency::FromInteger(2)).Raw, -5000);
  EXPECT_EQ((-Currency::FromRaw(7)).Raw, -7);
  EXPECT_THROW(Currency::MaxValue() + Currency::FromRaw(1), EIntOverflow);
  EXPECT_THROW(Currency::MinValue() - Currency::FromRaw(1), EIntOverflow);
  // The negative range reaches one further than the positive, so the minimum has no negation.
  EXPECT_THROW(-Currency::MinValue(), EIntOverflow);
  Currency c = Currency::FromInteger(1);
  c += Currency::FromRaw(1);
  c -= Currency::FromRaw(2);
  EXPECT_EQ(c.Raw, 9999);
}

TEST(CurrencyTest, ComparesByRawValue) {
  EXPECT_LT(Currency::FromRaw(-1), Currency());
  EXPECT_EQ(Currency::FromInteger(1), Currency::FromRaw(10000));
  EXPECT_NE(Currency::FromInteger(1), Currency::FromRaw(10001));
  EXPECT_GE(Currency::FromInteger(2), Currency::FromRaw(20000));
}
