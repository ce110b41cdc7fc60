/*
 * Pins down the string helpers and the tables that convert between half-width and full-width
 * characters. The tables are parallel: the same index in HalfWidthChars and FullWidthChars, or in
 * HalfWidthVoicedPairs and FullWidthVoiced, names the same character, so an entry moved in one
 * table alone breaks the conversion. The width test is also compared with code page 932 over all
 * 65536 UTF-16 units.
 */
#include "foundation/ssStrUty.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/rtl/Cp932.h"

namespace {

TEST(ssStrUtyTest, IntToZeroPadStr) {
  struct Case {
    Integer value;
    Integer digits;
    String expected;
  };
  const Integer minInt = std::numeric_limits<Integer>::min();
  // The digit count is exact: short numbers are padded and long ones lose their leading digits,
  // with the sign outside the count. For the smallest Integer, -2147483648, three digits keep 648
  // and give -648, and twelve put two zeros before its ten digits. Zero digits leave only the sign
  // of -5.
  const Case cases[] = {
      {7, 5, u"00007"},         {123456, 5, u"23456"},   {-12, 5, u"-00012"},
      {-5, 0, u"-"},            {0, 3, u"000"},          {42, 2, u"42"},
      {42, -1, u""},            {minInt, 3, u"-648"},    {minInt, 12, u"-002147483648"},
      {std::numeric_limits<Integer>::max(), 10, u"2147483647"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IntToZeroPadStr(c.value, c.digits), c.expected) << c.value << " " << c.digits;
  }
}

TEST(ssStrUtyTest, BoolToText) {
  EXPECT_EQ(BoolToText(true), u"True");
  EXPECT_EQ(BoolToText(false), u"False");
}

TEST(ssStrUtyTest, IsNumericStrAcceptsAsciiDigitsOnly) {
  struct Case {
    String text;
    bool expected;
  };
  // The empty string passes, so a caller that needs a number has to test for emptiness itself.
  const Case cases[] = {
      {u"", true},     {u"0", true},     {u"0123456789", true}, {u"12a", false},
      {u" 12", false}, {u"12 ", false},  {u"12\n", false},      {u"\n12", false},
      {u"-1", false},  {u"１２", false}, {u"1.5", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsNumericStr(c.text), c.expected) << StringToUtf8(c.text);
  }
}

TEST(ssStrUtyTest, IsHalfWidthCharBoundaries) {
  struct Case {
    char16_t ch;
    bool expected;
  };
  // Values on both sides of a limit are paired, such as 0xFF60 and 0xFF61, or 0xFF9F and 0xFFA0.
  const Case cases[] = {
      {0x0000, true},  {0x0080, true},  {0x0081, false}, {0x00A0, false}, {0x00A1, true},
      {0x00A5, true},  {0x00A7, false}, {0x00BF, false}, {0x00C0, true},  {0x00D7, false},
      {0x00F7, false}, {0x00FF, true},  {0x0100, false}, {0x3042, false}, {0xF8EF, false},
      {0xF8F0, true},  {0xF8F3, true},  {0xF8F4, false}, {0xFF60, false}, {0xFF61, true},
      {0xFF9F, true},  {0xFFA0, false}, {0xFFE5, false}, {0xD800, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsHalfWidthChar(c.ch), c.expected) << std::hex << int(c.ch);
  }
}

// The half-width set is exactly the characters that code page 932 writes as one byte, best
// fit included, which is what makes display width equal byte length.
TEST(ssStrUtyTest, HalfWidthMeansOneByteInCodePage932) {
  for (int code = 0; code < 0x10000; ++code) {
    const String ch(1, static_cast<char16_t>(code));
    const AnsiString bytes = StringToAnsi(ch);
    // A character that the code page lacks is converted to a single '?', so that byte counts as a
    // real result only for the question mark itself.
    const bool oneByte = bytes.size() == 1 && (bytes != "?" || code == '?');
    ASSERT_EQ(IsHalfWidthChar(ch[0]), oneByte) << std::hex << code;
  }
}

TEST(ssStrUtyTest, HalfWidthTablesInCodeOrder) {
  for (std::size_t i = 0; i < HalfWidthChars.size(); ++i) {
    // Indexes 0 to 94 hold U+0020 to U+007E, and index 95 starts at U+FF61. For example, U+FF71
    // lies at 95 + 16 = 111.
    const char16_t expected = i < 95 ? char16_t(0x20 + i) : char16_t(0xFF61 + i - 95);
    ASSERT_EQ(HalfWidthChars[i], String(1, expected)) << i;
    ASSERT_EQ(FullWidthChars[i].size(), 1u) << i;
  }
}

TEST(ssStrUtyTest, FullWidthCharsSpecialAndRegularPositions) {
  struct Case {
    char16_t half;
    std::u16string_view full;
  };
  const Case cases[] = {
      // The six that differ from the compatibility forms.
      {u'"', u"”"}, {u'\'', u"’"}, {u'\\', u"￥"}, {u'`', u"‘"}, {u'ﾞ', u"゛"}, {u'ﾟ', u"゜"},
      // Regular ones.
      {u' ', u"　"}, {u'!', u"！"}, {u'0', u"０"}, {u'A', u"Ａ"}, {u'z', u"ｚ"}, {u'~', u"～"},
      {u'｡', u"。"}, {u'･', u"・"}, {u'ｦ', u"ヲ"}, {u'ｧ', u"ァ"}, {u'ｯ', u"ッ"}, {u'ｰ', u"ー"},
      {u'ｱ', u"ア"}, {u'ﾝ', u"ン"},
  };
  for (const Case& c : cases) {
    // The inverse of the table order: 'A' is 0x41 - 0x20 = 33, and U+FF9E is 61 + 95 = 156.
    const auto i = c.half < 0x7F ? c.half - 0x20 : c.half - 0xFF61 + 95;
    EXPECT_EQ(FullWidthChars[i], c.full) << std::hex << int(c.half);
  }
  // ASCII other than the four quotes and the backslash is code + U+FEE0.
  for (char16_t ch = u'!'; ch <= u'~'; ++ch) {
    if (ch == u'"' || ch == u'\'' || ch == u'\\' || ch == u'`') continue;
    EXPECT_EQ(FullWidthChars[ch - 0x20], String(1, char16_t(ch + 0xFEE0))) << char(ch);
  }
}

// Each composed kana is its plain full-width kana plus one (voiced) or two (semi-voiced),
// except ヴ, whose base ウ lies elsewhere.
TEST(ssStrUtyTest, VoicedTablesCompose) {
  for (std::size_t i = 0; i < HalfWidthVoicedPairs.size(); ++i) {
    const std::u16string_view pair = HalfWidthVoicedPairs[i];
    ASSERT_EQ(pair.size(), 2u) << i;
    ASSERT_EQ(FullWidthVoiced[i].size(), 1u) << i;
    // Indexes 20 to 24 are the semi-voiced pairs; the others carry the voiced mark.
    const bool semiVoiced = i >= 20 && i < 25;
    EXPECT_EQ(pair[1], semiVoiced ? u'ﾟ' : u'ﾞ') << i;
    if (pair[0] == u'ｳ') continue;
    const char16_t base = FullWidthChars[pair[0] - 0xFF61 + 95][0];
    // For example, ハ is U+30CF, so バ is U+30D0 and パ is U+30D1.
    EXPECT_EQ(FullWidthVoiced[i][0], base + (semiVoiced ? 2 : 1)) << i;
  }
  EXPECT_EQ(HalfWidthVoicedPairs[25], u"ｳﾞ");
  EXPECT_EQ(FullWidthVoiced[25], u"ヴ");
  EXPECT_EQ(KatakanaVu, u'ヴ');
  // The hiragana form takes two characters, a base and a separate mark, so it is a string where
  // the katakana form is one character.
  EXPECT_EQ(HiraganaVu, u"う゛");
}

}  // namespace
