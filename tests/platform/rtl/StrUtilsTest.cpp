/*
 * Checks the string routines: cutting and searching, case folding and comparison, replacement,
 * quoting and line breaks. Positions are one-based and 0 reports that nothing was found. Tables
 * carry the edge cases, above all indexes and counts outside the text, where the routines differ
 * in whether they clamp or do nothing. The folding tests separate routines that know ASCII letters
 * from the Ansi ones, which also handle accented, Greek, Cyrillic and full-width letters.
 */
#include "platform/rtl/StrUtils.h"

#include <gtest/gtest.h>

// An index below 1 is raised to 1 without shortening the count, so (-5, 2) still gives two
// characters. A count past the end stops there: (4, 10) gives "de".
TEST(StrUtilsTest, CopyClampsIndexAndCount) {
  struct Case {
    Integer index, count;
    String expected;
  } cases[] = {
      {1, 3, u"abc"}, {0, 2, u"ab"}, {-5, 2, u"ab"}, {4, 10, u"de"}, {6, 1, u""}, {2, 0, u""}, {2, -1, u""},
  };
  for (const Case& c : cases) EXPECT_EQ(Copy(u"abcde", c.index, c.count), c.expected) << c.index << "," << c.count;
}

TEST(StrUtilsTest, PosIsOneBasedAndEmptySubIsAbsent) {
  EXPECT_EQ(Pos(u"b", u"abcb"), 2);
  // The third argument moves the start of the search, but the result still counts from the start
  // of the text.
  EXPECT_EQ(Pos(u"b", u"abcb", 3), 4);
  EXPECT_EQ(Pos(u"z", u"abc"), 0);
  EXPECT_EQ(Pos(u"", u"abc"), 0);
  EXPECT_EQ(Pos(u"b", u"abc", 9), 0);
}

TEST(StrUtilsTest, DeleteAndInsertOutsideTheText) {
  // Unlike Copy, Delete does not clamp a low index: (0, 2) leaves the text unchanged. An overlong
  // count is cut, so (4, 99) removes "de".
  struct Case {
    Integer index, count;
    String expected;
  } deletes[] = {{2, 2, u"ade"}, {4, 99, u"abc"}, {0, 2, u"abcde"}, {6, 1, u"abcde"}, {1, -1, u"abcde"}};
  for (const Case& c : deletes) {
    String s = u"abcde";
    Delete(s, c.index, c.count);
    EXPECT_EQ(s, c.expected) << c.index << "," << c.count;
  }
  // Insert does clamp at both ends: -3 puts the text in front and 50 appends it.
  struct InsertCase {
    Integer index;
    String expected;
  } inserts[] = {{1, u"XYabc"}, {-3, u"XYabc"}, {3, u"abXYc"}, {4, u"abcXY"}, {50, u"abcXY"}};
  for (const InsertCase& c : inserts) {
    String s = u"abc";
    Insert(u"XY", s, c.index);
    EXPECT_EQ(s, c.expected) << c.index;
  }
}

TEST(StrUtilsTest, TrimsControlCharactersButNotFullWidthSpace) {
  EXPECT_EQ(Trim(u"\t \r\na b\x01 "), u"a b");
  EXPECT_EQ(TrimLeft(u"  a "), u"a ");
  EXPECT_EQ(TrimRight(u"  a "), u"  a");
  // The ideographic space U+3000 is content to Trim, unlike the ASCII space and the control
  // characters above.
  EXPECT_EQ(Trim(u"\u3000a\u3000"), u"\u3000a\u3000");
  EXPECT_EQ(Trim(u"   "), u"");
}

TEST(StrUtilsTest, TextRoutinesFoldAsciiOnly) {
  EXPECT_EQ(UpperCase(u"abzäａ"), u"ABZäａ");
  EXPECT_EQ(LowerCase(u"ABZÄＡ"), u"abzÄＡ");
  EXPECT_TRUE(SameText(u"Hello", u"hELLO"));
  EXPECT_FALSE(SameText(u"ä", u"Ä"));
  // Upper-case folding puts "_" after the letters.
  EXPECT_GT(CompareText(u"a_", u"AB"), 0);
  EXPECT_LT(CompareText(u"ab", u"ABC"), 0);
  // CompareStr goes by code value, where lower-case a (0x61) comes after upper-case B (0x42).
  EXPECT_GT(CompareStr(u"a", u"B"), 0);
}

TEST(StrUtilsTest, AnsiRoutinesFoldLettersOfTheBasicPlane) {
  // The two strings correspond letter by letter, so one pair serves both directions. A letter that
  // folds one way but not back would not fit here.
  const String lower = u"abcàéþāőÿšαωάёжюａｚⅰ";
  const String upper = u"ABCÀÉÞĀŐŸŠΑΩΆЁЖЮＡＺⅠ";
  EXPECT_EQ(AnsiUpperCase(lower), upper);
  EXPECT_EQ(AnsiLowerCase(upper), lower);
  // No special casing: these stay as they are.
  EXPECT_EQ(AnsiUpperCase(u"ßı×÷あ漢"), u"ßı×÷あ漢");
  EXPECT_EQ(AnsiLowerCase(u"İ×"), u"İ×");
  EXPECT_TRUE(AnsiSameText(u"Straße ÄÖÜ", u"STRAßE äöü"));
  EXPECT_EQ(AnsiCompareText(u"ｂ", u"Ｂ"), 0);
  EXPECT_LT(AnsiCompareText(u"ａ", u"Ｂ"), 0);
  EXPECT_NE(AnsiCompareStr(u"ａ", u"Ａ"), 0);
}

TEST(StrUtilsTest, StartsEndsContains) {
  EXPECT_TRUE(StartsStr(u"ab", u"abc"));
  EXPECT_FALSE(StartsStr(u"AB", u"abc"));
  EXPECT_TRUE(StartsText(u"AB", u"abc"));
  // A prefix longer than the text is simply no match.
  EXPECT_FALSE(StartsText(u"abcd", u"abc"));
  EXPECT_TRUE(EndsStr(u"bc", u"abc"));
  EXPECT_TRUE(EndsText(u"BC", u"abc"));
  EXPECT_FALSE(EndsText(u"zabc", u"abc"));
  EXPECT_TRUE(ContainsStr(u"abc", u"b"));
  EXPECT_FALSE(ContainsStr(u"abc", u"B"));
  EXPECT_TRUE(ContainsText(u"abc", u"B"));
  // An empty search text is not contained in anything, in line with Pos returning 0 for it.
  EXPECT_FALSE(ContainsStr(u"abc", u""));
}

TEST(StrUtilsTest, StringReplace) {
  using enum TReplaceFlag;
  // Matches are taken left to right without overlap, so "aaaa" with "aa" to "a" gives "aa". An
  // empty old pattern leaves the text alone. Ignoring case affects the search, while text that is
  // not matched keeps its case.
  struct Case {
    String s, oldPattern, newPattern;
    TReplaceFlags flags;
    String expected;
  } cases[] = {
      {u"aXbXc", u"X", u"--", {}, u"a--bXc"},
      {u"aXbXc", u"X", u"--", {rfReplaceAll}, u"a--b--c"},
      {u"aXbxc", u"x", u"-", {rfReplaceAll}, u"aXb-c"},
      {u"aXbxc", u"x", u"-", {rfReplaceAll, rfIgnoreCase}, u"a-b-c"},
      {u"ＡＢａｂ", u"ａ", u"*", {rfReplaceAll, rfIgnoreCase}, u"*Ｂ*ｂ"},
      // Replaced text is not scanned again.
      {u"aaa", u"a", u"aa", {rfReplaceAll}, u"aaaaaa"},
      {u"aaaa", u"aa", u"a", {rfReplaceAll}, u"aa"},
      {u"abc", u"", u"x", {rfReplaceAll}, u"abc"},
      {u"abc", u"abc", u"", {}, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StringReplace(c.s, c.oldPattern, c.newPattern, c.flags), c.expected) << StringToUtf8(c.s);
  }
}

TEST(StrUtilsTest, RepeatsAndDelimiters) {
  EXPECT_EQ(StringOfChar(u'あ', 3), u"あああ");
  EXPECT_EQ(StringOfChar(u'x', -1), u"");
  EXPECT_EQ(DupeString(u"ab", 3), u"ababab");
  EXPECT_EQ(DupeString(u"ab", 0), u"");
  // The first argument is a set of characters, not a substring: the last dot, at 9, wins over the
  // backslash at 7.
  EXPECT_EQ(LastDelimiter(u"\\.", u"C:\\a.b\\c.txt"), 9);
  EXPECT_EQ(LastDelimiter(u"/", u"abc"), 0);
  EXPECT_TRUE(IsDelimiter(u",;", u"a;b", 2));
  EXPECT_FALSE(IsDelimiter(u",;", u"a;b", 1));
  // Index 4 lies past the three characters and gives false instead of an error.
  EXPECT_FALSE(IsDelimiter(u",;", u"a;b", 4));
}

TEST(StrUtilsTest, QuotingRoundTrips) {
  EXPECT_EQ(QuotedStr(u"it's"), u"'it''s'");
  EXPECT_EQ(AnsiQuotedStr(u"a\"b", u'"'), u"\"a\"\"b\"");
  // The samples include texts made of quotes or ending in one, where doubled and closing quotes
  // meet.
  for (const String s : {u"", u"plain", u"it's", u"''", u"a'"}) {
    EXPECT_EQ(AnsiDequotedStr(QuotedStr(s), u'\''), s) << StringToUtf8(s);
  }
}

TEST(StrUtilsTest, AnsiDequotedStrEdges) {
  struct Case {
    String s, expected;
  } cases[] = {
      {u"abc", u"abc"},        // not quoted
      {u"'ab'cd", u"ab"},      // text after the closing quote dropped
      {u"'abc", u"'abc"},      // never closed
      {u"'ab''", u"ab'"},      // ends with the quote: taken to the end
      {u"''x", u"''x"},        // empty quoted part before more text
      {u"'", u""},
      {u"", u""},
  };
  // A doubled quote stands for one quote and does not close the text, so in 'ab'' the end is
  // reached without a closing quote and the result is ab'.
  for (const Case& c : cases) EXPECT_EQ(AnsiDequotedStr(c.s, u'\''), c.expected) << StringToUtf8(c.s);
}

TEST(StrUtilsTest, AdjustLineBreaksMakesCrLf) {
  // A line feed followed by a carriage return counts as one break, as does the usual pair; two
  // line feeds are two breaks and keep the empty line.
  EXPECT_EQ(AdjustLineBreaks(u"a\rb\nc\r\nd\n\re\n\nf"), u"a\r\nb\r\nc\r\nd\r\ne\r\n\r\nf");
}
