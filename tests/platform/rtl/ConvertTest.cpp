/*
 * Pins down the conversions between text and integers, floating-point numbers, currency and
 * Booleans. Most tests run a table of inputs with exact expected results, then cover rejected
 * texts through the Try, Def and throwing variants. Rounding differs by direction: formatting
 * rounds halves away from zero, while parsing currency rounds ties to even.
 */
#include "platform/rtl/Convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/rtl/Exception.h"

TEST(ConvertTest, IntegerTexts) {
  // The minimum is written as a subtraction because 2147483648 does not fit an int before the
  // minus sign is applied.
  EXPECT_EQ(IntToStr(Integer{-2147483647 - 1}), u"-2147483648");
  EXPECT_EQ(IntToStr(Int64{INT64_MIN}), u"-9223372036854775808");
  EXPECT_EQ(UIntToStr(Cardinal{4294967295u}), u"4294967295");
  EXPECT_EQ(IntToHex(Integer{255}, 4), u"00FF");
  // The digit count is a minimum, never a limit: 255 is padded to 00FF, while -1 keeps all eight
  // digits of its 32-bit pattern.
  EXPECT_EQ(IntToHex(Integer{-1}, 2), u"FFFFFFFF");
  EXPECT_EQ(IntToHex(Int64{-2}, 1), u"FFFFFFFFFFFFFFFE");
  EXPECT_EQ(IntToHex(Integer{0}, 0), u"0");
}

TEST(ConvertTest, StrToIntAcceptsThePlatformSyntax) {
  // Hexadecimal texts fill the 32-bit pattern, so $FFFFFFFF gives -1, while decimal texts must lie
  // in the signed range. A sign may precede the hex prefix, as in -$10 for -16.
  struct Case {
    String text;
    Integer expected;
  } cases[] = {
      {u"0", 0},          {u"123", 123},          {u" \t\r\n12", 12},     {u"+7", 7},
      {u"-7", -7},        {u"007", 7},            {u"$1F", 31},           {u"0x1f", 31},
      {u"0X1F", 31},      {u"x1F", 31},           {u"X1f", 31},           {u"-$10", -16},
      {u"$FFFFFFFF", -1}, {u"$80000000", -2147483647 - 1},               {u"2147483647", 2147483647},
      {u"-2147483648", -2147483647 - 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrToInt(c.text), c.expected) << StringToUtf8(c.text);
    // No case expects 99, so falling back to the default would show up as a mismatch.
    EXPECT_EQ(StrToIntDef(c.text, 99), c.expected) << StringToUtf8(c.text);
  }
}

TEST(ConvertTest, StrToIntRejectsMalformedAndOverflowingTexts) {
  // Blanks are accepted in front but not behind, and full-width digits do not count as digits.
  // $100000000 needs 33 bits and so overflows.
  for (const String text : {u"", u" ", u"12 ", u"1a", u"1.0", u"2147483648", u"-2147483649", u"$100000000",
                            u"$", u"0x", u"x", u"-", u"+-1", u"- 1", u"１２", u"$G"}) {
    Integer value = 5;
    EXPECT_FALSE(TryStrToInt(text, value)) << StringToUtf8(text);
    // A failed Try call must leave the caller's variable as it was.
    EXPECT_EQ(value, 5);
    EXPECT_EQ(StrToIntDef(text, -9), -9) << StringToUtf8(text);
    EXPECT_THROW(StrToInt(text), EConvertError) << StringToUtf8(text);
  }
  try {
    StrToInt(u"12 ");
    FAIL();
  } catch (const EConvertError& e) {
    // The message quotes the text unchanged, including its trailing blank.
    EXPECT_EQ(e.Message(), u"'12 ' は整数値ではありません");
  }
}

TEST(ConvertTest, StrToInt64TakesTheFullWidth) {
  EXPECT_EQ(StrToInt64(u"9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64(u"-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(StrToInt64(u"$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_EQ(StrToInt64(u" 4294967296"), 4294967296);
  // One above the maximum overflows; the next text needs 65 bits.
  EXPECT_EQ(StrToInt64Def(u"9223372036854775808", 3), 3);
  EXPECT_EQ(StrToInt64Def(u"$10000000000000000", 3), 3);
  Int64 value = 0;
  EXPECT_FALSE(TryStrToInt64(u"1 ", value));
  EXPECT_THROW(StrToInt64(u"abc"), EConvertError);
}

TEST(ConvertTest, FloatToStrIsGeneralWith15Digits) {
  // Exponent form starts where 15 digits no longer suffice: 999999999999999.5 rounds up to 1E15.
  // On the small side 0.0001 stays plain and 0.00001 becomes 1E-5. Negative zero loses its sign.
  struct Case {
    long double value;
    String expected;
  } cases[] = {
      {0, u"0"},
      {-0.0L, u"0"},
      {1.5L, u"1.5"},
      {-2.25L, u"-2.25"},
      {0.1, u"0.1"},
      {1.0L / 3, u"0.333333333333333"},
      {2.0L / 3, u"0.666666666666667"},
      {1.23456789012345678L, u"1.23456789012346"},
      {123456789012345.0L, u"123456789012345"},
      {1e15L, u"1E15"},
      {999999999999999.5L, u"1E15"},
      {1.5e20L, u"1.5E20"},
      {-1.5e-20L, u"-1.5E-20"},
      {0.0001L, u"0.0001"},
      {0.00001L, u"1E-5"},
      {100, u"100"},
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), c.expected) << static_cast<double>(c.value);
  EXPECT_EQ(FloatToStr(std::nanl("")), u"NAN");
  EXPECT_EQ(FloatToStr(-std::numeric_limits<long double>::infinity()), u"-INF");
}

TEST(ConvertTest, FloatToStrFRoundsHalfAwayFromZero) {
  using enum TFloatFormat;
  // For ffExponent the precision counts mantissa digits and the last number is the minimum of
  // exponent digits: 1234.5 with 4 and 3 gives 1.235E+003. A negative value that rounds to zero
  // drops its sign, so -0.001 gives 0.00. ffGeneral with precision 3 switches to an exponent
  // because 1234.5 has four integer digits.
  struct Case {
    long double value;
    TFloatFormat format;
    Integer precision, digits;
    String expected;
  } cases[] = {
      {2.5L, ffFixed, 18, 0, u"3"},
      {-2.5L, ffFixed, 18, 0, u"-3"},
      {0.125L, ffFixed, 18, 2, u"0.13"},
      {-0.001L, ffFixed, 18, 2, u"0.00"},
      {0.05L, ffFixed, 18, 1, u"0.1"},
      {9.995L, ffFixed, 18, 2, u"10.00"},
      {1234567.891L, ffNumber, 18, 2, u"1,234,567.89"},
      {-123.0L, ffNumber, 18, 0, u"-123"},
      {999.5L, ffNumber, 18, 0, u"1,000"},
      {1234.0L, ffCurrency, 18, 0, u"\u00A51,234"},
      {-1234.5L, ffCurrency, 18, 0, u"-\u00A51,235"},
      {1234.5L, ffExponent, 4, 3, u"1.235E+003"},
      {-0.000123L, ffExponent, 3, 2, u"-1.23E-04"},
      {0, ffExponent, 3, 3, u"0.00E+000"},
      {1234.5L, ffGeneral, 3, 0, u"1.23E3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits), c.expected) << static_cast<double>(c.value);
  }
}

TEST(ConvertTest, StrToFloatAcceptsBlanksSignsAndExponents) {
  // Unlike the integer parser, this one accepts blanks on both sides. Digits may be missing before
  // or after the point, but not on both sides.
  struct Case {
    String text;
    long double expected;
  } cases[] = {
      {u" 1.5 ", 1.5L}, {u"-.5", -0.5L}, {u"1.", 1}, {u"+2", 2}, {u"1e3", 1000}, {u"1.5E-2", 0.015L},
      {u"\t-0\t", 0},   {u"0.1", 0.1L},  {u"00012.50", 12.5L},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToFloat(c.text), c.expected) << StringToUtf8(c.text);
  for (const String text : {u"", u".", u"1e", u"1,5", u"1.5.2", u"e5", u"0x10", u"1 2", u"1e99999", u"- 1"}) {
    long double value = 7;
    EXPECT_FALSE(TryStrToFloat(text, value)) << StringToUtf8(text);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(StrToFloatDef(text, -1), -1) << StringToUtf8(text);
  }
  double narrow = 0;
  EXPECT_TRUE(TryStrToFloat(u"0.25", narrow));
  EXPECT_EQ(narrow, 0.25);
  // The double overload checks its own range: 1e400 lies above the largest double, about 1.8e308.
  EXPECT_FALSE(TryStrToFloat(u"1e400", narrow));
  try {
    StrToFloat(u"x");
    FAIL();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), u"'x' は浮動小数点数値ではありません");
  }
}

TEST(ConvertTest, CurrencyTextsAreExact) {
  // Raw counts ten-thousandths, so 15000 is 1.5 and the 64-bit limits give the largest and
  // smallest amounts.
  EXPECT_EQ(CurrToStr(Currency::FromRaw(15000)), u"1.5");
  EXPECT_EQ(CurrToStr(Currency::FromInteger(3)), u"3");
  EXPECT_EQ(CurrToStr(Currency::FromRaw(-1)), u"-0.0001");
  EXPECT_EQ(CurrToStr(Currency()), u"0");
  EXPECT_EQ(CurrToStr(Currency::MaxValue()), u"922337203685477.5807");
  EXPECT_EQ(CurrToStr(Currency::MinValue()), u"-922337203685477.5808");
  // Raw 1250 is 0.125, a tie that formatting rounds away from zero to 0.13.
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(1250), TFloatFormat::ffFixed, 2), u"0.13");
  EXPECT_EQ(CurrToStrF(Currency::FromRaw(-12345678), TFloatFormat::ffCurrency, 0), u"-\u00A51,235");
}

TEST(ConvertTest, StrToCurrRoundsTiesToEven) {
  // Ties are judged at the fifth decimal: 0.00005 is half a raw unit and goes to 0, 0.00015 is 1.5
  // units and goes to 2, -0.00025 goes to -2. Digits further right still count, so 0.000250001 is
  // past the tie and gives 3.
  struct Case {
    String text;
    Int64 raw;
  } cases[] = {
      {u"1.5", 15000},     {u"1.23456", 12346},     {u"0.00005", 0},   {u"0.00015", 2},
      {u"-0.00025", -2},   {u"0.000250001", 3},     {u"1e3", 10000000}, {u"0e100", 0},
      {u"1e-100", 0},      {u" -7 ", -70000},       {u"922337203685477.5807", INT64_MAX},
      {u"-922337203685477.5808", INT64_MIN},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToCurr(c.text).Raw, c.raw) << StringToUtf8(c.text);
  Currency value;
  // One raw unit above the maximum is refused rather than wrapped or clamped.
  EXPECT_FALSE(TryStrToCurr(u"922337203685477.5808", value));
  EXPECT_FALSE(TryStrToCurr(u"1e20", value));
  EXPECT_THROW(StrToCurr(u"abc"), EConvertError);
}

TEST(ConvertTest, BoolToStr) {
  // True is -1 in numeric form; the second argument selects words instead.
  EXPECT_EQ(BoolToStr(true), u"-1");
  EXPECT_EQ(BoolToStr(false), u"0");
  EXPECT_EQ(BoolToStr(true, true), u"True");
  EXPECT_EQ(BoolToStr(false, true), u"False");
}
