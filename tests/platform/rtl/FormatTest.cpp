/*
 * Checks a Delphi-style Format function, where each directive has the form %index:-width.precision
 * followed by a type letter. Arguments arrive as a list of variant records that remember their
 * type, and a directive accepts only matching types. A mismatch, a missing argument, a malformed
 * directive or an oversized width or precision raises EConvertError.
 */
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"

// Precision is the minimum number of digits and does not count the sign, so -7 with %.5d gives
// -00007. The argument's type sets the width of hexadecimal output: -1 as a 32-bit integer gives
// eight F digits, as Int64 sixteen.
TEST(FormatTest, IntegerDirectives) {
  struct Case {
    String fmt;
    TVarRec arg;
    String expected;
  } cases[] = {
      {u"%d", 7, u"7"},
      {u"%.5d", 7, u"00007"},
      {u"%.5d", -7, u"-00007"},
      {u"%4.4d", 12, u"0012"},
      {u"%4.4d", 123456, u"123456"},
      {u"%2.2d", 5, u"05"},
      {u"%2.0d", 7, u" 7"},
      {u"%2.0d", 12, u"12"},
      {u"%.0d", 0, u"0"},
      {u"%5d", -3, u"   -3"},
      {u"%-5d|", 3, u"3    |"},
      {u"%.10d", Int64{1234567890123}, u"1234567890123"},
      {u"%.3d", Int64{-5}, u"-005"},
      {u"%d", UInt64{18446744073709551615u}, u"18446744073709551615"},
      {u"%u", -1, u"4294967295"},
      {u"%u", Cardinal{4000000000u}, u"4000000000"},
      {u"%x", 255, u"FF"},
      {u"%X", -1, u"FFFFFFFF"},
      {u"%.4x", 10, u"000A"},
      {u"%x", Int64{-1}, u"FFFFFFFFFFFFFFFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.fmt, {c.arg}), c.expected) << StringToUtf8(c.fmt);
}

TEST(FormatTest, TextDirectives) {
  const String text = u"漢字abc";
  const AnsiString sjis = "\x82\xa0\x83\x41";  // "あア" in code page 932
  EXPECT_EQ(Format(u"[%s]", text), u"[漢字abc]");
  // Precision counts characters, not bytes, and cuts the text before the width pads it: %2.1s of
  // xyz takes x and then adds one blank.
  EXPECT_EQ(Format(u"[%.3s]", text), u"[漢字a]");
  EXPECT_EQ(Format(u"[%6s]", u"ab"), u"[    ab]");
  EXPECT_EQ(Format(u"[%-6s]", u"ab"), u"[ab    ]");
  EXPECT_EQ(Format(u"[%2.1s]", u"xyz"), u"[ x]");
  // Narrow strings and characters are decoded from code page 932 before insertion.
  EXPECT_EQ(Format(u"%s", sjis), u"あア");
  EXPECT_EQ(Format(u"%s", "\x82\xa0"), u"あ");
  EXPECT_EQ(Format(u"%s%s", u'字', 'A'), u"字A");
  EXPECT_EQ(Format(u"'%s' %s", String(u"cmd"), u"/p"), u"'cmd' /p");
  EXPECT_EQ(Format(u"100%% %s", u"x"), u"100% x");
  EXPECT_EQ(Format(u"no directives", {}), u"no directives");
}

// Ties round away from zero here, so 0.25 with one decimal gives 0.3 and -2.5 with none gives -3.
// Currency arguments follow the same rule: raw 1250 is 0.125 and prints as 0.13. For %e the
// precision counts significant digits, so %.3e shows two decimals.
TEST(FormatTest, FloatAndCurrencyDirectives) {
  struct Case {
    String fmt;
    TVarRec arg;
    String expected;
  } cases[] = {
      {u"%f", 2.5, u"2.50"},
      {u"%.1f", 0.25, u"0.3"},
      {u"%.0f", -2.5, u"-3"},
      {u"%8.3f", 3.14159, u"   3.142"},
      {u"%n", 1234567.5, u"1,234,567.50"},
      {u"%m", 1234.0, u"\u00A51,234"},
      {u"%.2m", 1234.5, u"\u00A51,234.50"},
      {u"%e", 1234.5, u"1.23450000000000E+003"},
      {u"%.3e", -0.000123, u"-1.23E-004"},
      {u"%g", 1.5e20, u"1.5E20"},
      {u"%g", 0.5, u"0.5"},
      {u"%.3g", 2.0 / 3, u"0.667"},
      {u"%f", Currency::FromRaw(12345), u"1.23"},
      {u"%.2f", Currency::FromRaw(1250), u"0.13"},
      {u"%m", Currency::FromRaw(-12345000), u"-\u00A51,235"},
      {u"%n", Currency::FromRaw(12345678), u"1,234.57"},
      {u"%g", Currency::FromRaw(15000), u"1.5"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.fmt, {c.arg}), c.expected) << StringToUtf8(c.fmt);
}

TEST(FormatTest, IndexAndStarTakeArguments) {
  // An explicit index also moves the position for later directives: after %0:s the plain %s takes
  // argument 1, which is b.
  EXPECT_EQ(Format(u"%1:s %0:s %s", u"a", u"b"), u"b a b");
  EXPECT_EQ(Format(u"%*d", 5, 42), u"   42");
  EXPECT_EQ(Format(u"%.*d", 5, 42), u"00042");
  // Each star takes the next argument before the value itself: 6 is the width, 3 the precision and
  // 7 the number.
  EXPECT_EQ(Format(u"%-*.*d|", 6, 3, 7), u"007   |");
  EXPECT_EQ(Format(u"%0:-4s|%0:4s", u"x"), u"x   |   x");
  EXPECT_EQ(Format(u"%s\\%.5d%.3d%s", u"C:\\ZelDt", 123, 45, u"A"), u"C:\\ZelDt\\00123045A");
}

// The limit itself is still accepted and only one more is refused. IntToHex follows the same
// bound.
TEST(FormatTest, WidthPrecisionAndDigitsUpToTheLimitAreServed) {
  EXPECT_EQ(Format(u"%*d", MaxFormatLength, 7).size(), std::size_t(MaxFormatLength));
  EXPECT_EQ(Format(u"%.*x", MaxFormatLength, 255).size(), std::size_t(MaxFormatLength));
  EXPECT_EQ(IntToHex(Integer{255}, MaxFormatLength).size(), std::size_t(MaxFormatLength));
  EXPECT_THROW(IntToHex(Integer{1}, MaxFormatLength + 1), EConvertError);
  EXPECT_THROW(IntToHex(Int64{1}, 1000000000), EConvertError);
}

TEST(FormatTest, PointerIsHexOfPointerWidth) {
  int x = 0;
  const String text = Format(u"%p", &x);
  // Two digits per byte with leading zeros, so 16 digits where pointers have 8 bytes.
  EXPECT_EQ(text.size(), sizeof(void*) * 2);
  EXPECT_EQ(text.find_first_not_of(u"0123456789ABCDEF"), String::npos);
  EXPECT_EQ(Format(u"%p", nullptr), String(sizeof(void*) * 2, u'0'));
}

TEST(FormatTest, MismatchesAndMissingArgumentsRaise) {
  TObject object;
  // The calls are wrapped in functions so that each one runs inside its own EXPECT_THROW and a
  // failure reports its index.
  const std::function<String()> cases[] = {
      [] { return Format(u"%d", u"x"); },
      [] { return Format(u"%d", Currency::FromInteger(1)); },
      [] { return Format(u"%d", 1.5); },
      [] { return Format(u"%d", true); },
      [] { return Format(u"%s", 1); },
      [] { return Format(u"%s", false); },
      [&] { return Format(u"%s", &object); },
      [] { return Format(u"%f", 1); },
      [] { return Format(u"%p", 1); },
      [] { return Format(u"%d", {}); },
      [] { return Format(u"%d %d", 1); },
      [] { return Format(u"%z", 1); },
      [] { return Format(u"%", 1); },
      [] { return Format(u"%5", 1); },
      [] { return Format(u"%*d", u"x", 1); },
      [] { return Format(u"%2:d", 1, 2); },
      // Widths and precisions beyond the one limit, never gigabytes of blanks or zeros.
      [] { return Format(u"%999999999d", 1); },
      [] { return Format(u"%2147483647d", 1); },
      [] { return Format(u"%*d", 2147483647, 5); },
      [] { return Format(u"%.*d", MaxFormatLength + 1, 5); },
      [] { return Format(u"%.1048577s", u"x"); },
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_THROW(cases[i](), EConvertError) << i;
  try {
    Format(u"a%dz", u"x");
    FAIL();
  } catch (const EConvertError& e) {
    // The message quotes the whole format string, not only the failing directive.
    EXPECT_EQ(e.Message(), u"書式 'a%dz' が無効、または引数と互換性がありません");
  }
}
