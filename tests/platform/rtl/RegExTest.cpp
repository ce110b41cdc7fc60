/*
 * Checks the regular expression wrapper, both as a reusable object and through its static calls. A
 * table runs patterns under different options; further tests look at positions, groups, failed
 * matches and pattern errors. Positions are one-based and zero means no match, which the callers
 * must tell apart from a real position.
 */
#include "platform/rtl/RegEx.h"

#include <gtest/gtest.h>

using enum TRegExOption;

TEST(RegExTest, IsMatchWithOptions) {
  // Pairs of rows differ in one option to isolate its effect: by default $ also matches before a
  // final line feed, so "123\n" passes until roDollarEndOnly is set. Full-width digits lie outside
  // [0-9].
  struct {
    const char16_t* Pattern;
    TRegExOptions Options;
    const char16_t* Input;
    bool Expected;
  } const cases[] = {
      {u"^[0-9]+$", {}, u"12345", true},
      {u"^[0-9]+$", {}, u"12a45", false},
      {u"^[0-9]+$", {}, u"", false},
      {u"^[0-9]+$", {}, u"123\n", true},
      {u"^[0-9]+$", {roDollarEndOnly}, u"123\n", false},
      {u"^[0-9]+$", {}, u"１２３", false},
      {u"abc", {}, u"xABCx", false},
      {u"abc", {roIgnoreCase}, u"xABCx", true},
      {u"^b", {}, u"a\nb", false},
      {u"^b", {roMultiLine}, u"a\nb", true},
      {u"a.b", {}, u"a\nb", false},
      {u"a.b", {roSingleLine}, u"a\nb", true},
      {u"a b  # comment", {roExtended}, u"ab", true},
      {u"a b", {}, u"ab", false},
      {u"^.$", {}, u"日", true},
      {u"^.$", {}, u"\U00020BB7", true},  // one character, two units
      {u"^[ぁ-ん]+$", {}, u"ひらがな", true},
      {u"^a.b$", {}, u"a\xD800" u"b", true},  // a lone surrogate counts as one character
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TRegEx::IsMatch(c.Input, c.Pattern, c.Options), c.Expected)
        << StringToUtf8(c.Pattern) << " on " << StringToUtf8(c.Input);
  }
}

TEST(RegExTest, MatchGivesOneBasedPositionsAndGroups) {
  // In ab12-345c the match starts at position 3 and covers six units, and the last group starts at
  // 6. The optional middle group takes no part, yet keeps its place in the list with index 0, so
  // the numbers of later groups do not shift. Entry 0 is the whole match, hence four entries for
  // three groups.
  TRegEx re(u"(\\d+)-(x)?(\\d+)");
  TMatch m = re.Match(u"ab12-345c");
  ASSERT_TRUE(m.Success());
  EXPECT_EQ(m.Index(), 3);
  EXPECT_EQ(m.Length(), 6);
  EXPECT_EQ(m.Value(), u"12-345");
  ASSERT_EQ(m.Groups().size(), 4u);
  EXPECT_EQ(m.Groups()[1].Value(), u"12");
  EXPECT_EQ(m.Groups()[1].Index(), 3);
  EXPECT_FALSE(m.Groups()[2].Success());
  EXPECT_EQ(m.Groups()[2].Index(), 0);
  EXPECT_EQ(m.Groups()[3].Value(), u"345");
  EXPECT_EQ(m.Groups()[3].Index(), 6);
  EXPECT_TRUE(re.IsMatch(u"1-2"));

  // Positions count 16-bit units; a lone surrogate is reported as it stands in the input.
  EXPECT_EQ(TRegEx::Match(u"\U00020BB7b", u"b").Index(), 3);
  TMatch lone = TRegEx::Match(u"x\xDC00", u"x(.)");
  EXPECT_EQ(lone.Groups()[1].Value(), u"\xDC00");
}

TEST(RegExTest, NoMatchIsAnEmptyFailure) {
  TMatch m = TRegEx::Match(u"abc", u"\\d");
  EXPECT_FALSE(m.Success());
  EXPECT_EQ(m.Index(), 0);
  EXPECT_EQ(m.Length(), 0);
  EXPECT_EQ(m.Value(), u"");
  // Even a failed match has entry 0, so reading the whole-match group needs no check of the size.
  EXPECT_EQ(m.Groups().size(), 1u);
}

TEST(RegExTest, BadPatternRaisesWithPcreMessage) {
  try {
    TRegEx re(u"ab(c");
    FAIL();
  } catch (const ERegularExpressionError& e) {
    EXPECT_NE(StringToUtf8(e.Message()).find("missing closing parenthesis"), std::string::npos)
        << e.what();
    // The message also carries the offset of the error: the pattern has four characters and the
    // parenthesis is missed at its end.
    EXPECT_NE(StringToUtf8(e.Message()).find("4"), std::string::npos) << e.what();
  }
  EXPECT_THROW(TRegEx::IsMatch(u"a", u"[a"), Exception);
}
