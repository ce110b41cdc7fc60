/*
 * Checks text helpers for UTF-16 strings and for Shift-JIS byte strings: range-tolerant editing,
 * cuts by byte or by display column, kana and width conversion, comma lists, and folding of
 * variant kanji. Many of the tests walk a table of inputs and expected results, and add the input
 * or a label to the failure message. Positions in text count from 1, while comma items count from
 * 0. The tests share only constants and the Utf8 helper, so they can run in any order.
 */
#include "foundation/ssMBCSUty.h"

#include <gtest/gtest.h>

#include <array>

#include "foundation/ssStrUty.h"

namespace {

// Shift-JIS bytes of ア and イ.
const AnsiString kA = "\x83\x41";
// Both trail bytes are ASCII letters when seen alone (0x41 is A, 0x43 is C), so code that ignores
// the lead byte would cut or match wrongly.
const AnsiString kI = "\x83\x43";

// A failure message is a char stream and cannot take UTF-16 text directly.
std::string Utf8(const String& s) { return StringToUtf8(s); }

TEST(ssMBCSUtyTest, SafeRangeRoutines) {
  EXPECT_EQ(SafeCopy(u"", 1, 3), u"");
  EXPECT_EQ(SafeCopy(u"abc", 2, 0), u"");
  EXPECT_EQ(SafeCopy(u"abc", 2, -1), u"");
  // An index below 1 is moved to 1 with the count kept whole: (-5, 2) gives two characters, not
  // the empty overlap of -5..-4 with the text.
  EXPECT_EQ(SafeCopy(u"abc", -5, 2), u"ab");
  EXPECT_EQ(SafeCopy(u"abc", 2, 99), u"bc");
  EXPECT_EQ(SafeCopy(u"abc", 4, 1), u"");

  // The steps below work on one string in turn, so each expectation depends on the edits before
  // it.
  String s = u"abcdef";
  SafeDelete(s, 0, 2);
  EXPECT_EQ(s, u"cdef");
  SafeDelete(s, 2, -1);
  EXPECT_EQ(s, u"cdef");
  SafeDelete(s, 3, 99);
  EXPECT_EQ(s, u"cd");
  SafeDelete(s, 9, 1);
  EXPECT_EQ(s, u"cd");

  // An insert position before the text means its front, and one past the end appends.
  SafeInsert(u"xy", s, -3);
  EXPECT_EQ(s, u"xycd");
  SafeInsert(u"!", s, 99);
  EXPECT_EQ(s, u"xycd!");

  // The first of the matches at 3 and 5 wins. 0 means not found, and an empty search text also
  // gives 0.
  EXPECT_EQ(SafePos(u"cd", u"abcdcd"), 3);
  EXPECT_EQ(SafePos(u"", u"abc"), 0);
  EXPECT_EQ(SafePos(u"x", u"abc"), 0);
}

TEST(ssMBCSUtyTest, MbcsByteCopyNeverSplitsACharacter) {
  struct Case {
    const char* what;
    AnsiString s;
    Integer index;
    Integer count;
    AnsiString expected;
  };
  // Index and count are bytes. The end is fixed before the start moves: with kA + kI, (2, 3)
  // covers bytes 2 to 4, the trail byte 2 is skipped, and bytes 3 and 4 remain as イ. With (2, 2)
  // the range is a trail and a lead byte, so nothing remains.
  const Case cases[] = {
      {"whole characters", kA + kI, 1, 4, kA + kI},
      {"start on a trail byte and end on a lead byte", kA + kI, 2, 2, ""},
      {"start on a trail byte moves on", kA + kI, 2, 3, kI},
      {"end on a lead byte drops it", kA + kI, 1, 3, kA},
      {"single bytes around", "a" + kA + "b", 1, 2, "a"},
      {"range beyond the end clips", "a" + kA + "b", 2, 10, kA + "b"},
      {"trail byte with a lead byte's value", "\x81\x81", 1, 2, "\x81\x81"},
      {"index below 1", "abc", -2, 2, "ab"},
      {"index beyond the end", "ab", 3, 1, ""},
      {"count 0", "ab", 1, 0, ""},
      {"one byte from a trail byte", kA, 2, 1, ""},
      {"empty text", "", 1, 5, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MbcsByteCopy(c.s, c.index, c.count), c.expected) << c.what;
  }
}

TEST(ssMBCSUtyTest, WidthCopy) {
  struct Case {
    String s;
    Integer from;
    Integer width;
    String expected;
  };
  // Each half of the surrogate pair counts two columns, so the pair fills columns 2 to 5 and b
  // stands in column 6.
  const String withPair = u"a\U00020BB7b";  // widths 1, 2 + 2, 1
  // A character is kept only if all its columns lie in the range. In アBC, ア fills columns 1 and 2,
  // so columns 2 to 3 give just B. A start below 1 counts as 1 with the width unchanged.
  const Case cases[] = {
      {u"アBC", 2, 2, u"B"},
      {u"アBC", 1, 2, u"ア"},
      {u"アBC", 1, 1, u""},
      {u"アBC", 0, 3, u"アB"},
      {u"アBC", 3, 9, u"BC"},
      {u"アBC", 1, 0, u""},
      {u"ABアC", 2, 2, u"B"},
      {withPair, 1, 3, u"a"},
      {withPair, 4, 3, u"b"},
      {withPair, 1, 6, withPair},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WidthCopy(c.s, c.from, c.width), c.expected) << Utf8(c.s) << " " << c.from << " " << c.width;
  }
}

TEST(ssMBCSUtyTest, TrimsRemoveBlanksAndFullWidthSpaces) {
  EXPECT_EQ(TrimZen(u"　 a 　"), u"a");
  // Blanks of both widths go from the ends in any mixture, while the full-width space inside the
  // text stays.
  EXPECT_EQ(TrimZen(u"\t　a　b\r\n　"), u"a　b");
  EXPECT_EQ(TrimLeftZen(u" 　a　"), u"a　");
  EXPECT_EQ(TrimRightZen(u" 　a　 "), u" 　a");
  EXPECT_EQ(TrimZen(u"　 　"), u"");
  // In Shift-JIS the middle dot shares the lead byte 0x81 with the full-width space, yet it must
  // not be trimmed.
  EXPECT_EQ(TrimZen(u"・a"), u"・a");
}

TEST(ssMBCSUtyTest, ReplaceAllStr) {
  struct Case {
    String s;
    String oldText;
    String newText;
    String expected;
  };
  // Replacement runs left to right and never looks at inserted text again: aaa becomes b plus the
  // one a left over, and b to bb ends after one step. An empty search text changes nothing.
  const Case cases[] = {
      {u"aaa", u"aa", u"b", u"ba"},
      {u"abc", u"b", u"bb", u"abbc"},
      {u"a-b-c", u"-", u"", u"abc"},
      {u"abc", u"", u"x", u"abc"},
      {u"ABC", u"b", u"x", u"ABC"},
  };
  for (const Case& c : cases) {
    String s = c.s;
    // The function edits its argument and also returns the result, so both are compared.
    EXPECT_EQ(ReplaceAllStr(s, c.oldText, c.newText), c.expected) << Utf8(c.s);
    EXPECT_EQ(s, c.expected) << Utf8(c.s);
  }
}

TEST(ssMBCSUtyTest, IsAllDoubleByte) {
  EXPECT_TRUE(IsAllDoubleByte(u""));
  EXPECT_TRUE(IsAllDoubleByte(u"アイ漢字　"));
  EXPECT_FALSE(IsAllDoubleByte(u"アa"));
  EXPECT_FALSE(IsAllDoubleByte(u"aア"));
  // Half-width katakana takes a single byte in Shift-JIS.
  EXPECT_FALSE(IsAllDoubleByte(u"ｱ"));
  EXPECT_FALSE(IsAllDoubleByte(u"ア\u301C"));  // no code: "?"
}

TEST(ssMBCSUtyTest, LookupInTable) {
  const std::array<std::u16string_view, 3> keys = {u"a", u"b", u"a"};
  const std::array<std::u16string_view, 3> values = {u"1", u"2", u"3"};
  // The key a occurs twice and the first entry wins. A missing key gives empty text.
  EXPECT_EQ(LookupInTable(u"a", keys, values), u"1");
  EXPECT_EQ(LookupInTable(u"b", keys, values), u"2");
  EXPECT_EQ(LookupInTable(u"A", keys, values), u"");
  EXPECT_EQ(LookupInTable(u"", keys, values), u"");
}

TEST(ssMBCSUtyTest, HalfWidthClassification) {
  // Only the first two characters count, and the first may be any half-width sign, even ｡, which
  // has no voiced form. The mark must be half-width too.
  EXPECT_TRUE(IsHalfKanaWithMark(u"ｶﾞ"));
  EXPECT_TRUE(IsHalfKanaWithMark(u"ﾊﾟx"));
  EXPECT_TRUE(IsHalfKanaWithMark(u"｡ﾞ"));
  EXPECT_FALSE(IsHalfKanaWithMark(u"ｶ"));
  EXPECT_FALSE(IsHalfKanaWithMark(u"カﾞ"));
  EXPECT_FALSE(IsHalfKanaWithMark(u"ｶ゛"));

  EXPECT_FALSE(IsHalfWidthPrintable(0x1F));
  EXPECT_TRUE(IsHalfWidthPrintable(0x20));
  EXPECT_TRUE(IsHalfWidthPrintable(0x7F));
  EXPECT_FALSE(IsHalfWidthPrintable(0x80));
  EXPECT_FALSE(IsHalfWidthPrintable(0xFF60));
  EXPECT_TRUE(IsHalfWidthPrintable(0xFF61));
  EXPECT_TRUE(IsHalfWidthPrintable(0xFF9F));
  EXPECT_FALSE(IsHalfWidthPrintable(0xFFA0));
}

TEST(ssMBCSUtyTest, HanToZen) {
  struct Case {
    String s;
    String expected;
  };
  // A kana and its mark merge where a voiced form exists; otherwise the mark becomes a full-width
  // sign of its own, as in ｱﾞ. Tab and 0x7F pass unchanged, although IsHalfWidthPrintable accepts
  // 0x7F.
  const Case cases[] = {
      {u"ｶﾞｷﾞ", u"ガギ"},
      {u"ﾊﾟﾎﾟｳﾞ", u"パポヴ"},
      {u"ｱﾞ", u"ア゛"},
      {u"ｺﾟ", u"コ゜"},
      {u"\\", u"￥"},
      {u"\"'`", u"”’‘"},
      {u"A b~", u"Ａ　ｂ～"},
      {u"ｶ", u"カ"},
      {u"ｰｯ･", u"ーッ・"},
      {u"\x7F\t", u"\x7F\t"},
      {u"漢字ガ", u"漢字ガ"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HanToZen(c.s), c.expected) << Utf8(c.s);
  }
}

TEST(ssMBCSUtyTest, KataToHira) {
  struct Case {
    String s;
    String expected;
  };
  // ヴ turns into two characters, so the result can be longer than the input. ヵ, ヶ and half-width
  // kana stay as they are.
  const Case cases[] = {
      {u"ヴァ", u"う゛ぁ"},  {u"ヶ", u"ヶ"},         {u"アイウン", u"あいうん"},
      {u"ヵー・", u"ヵー・"}, {u"ｱ", u"ｱ"},          {u"ガパ漢a", u"がぱ漢a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KataToHira(c.s), c.expected) << Utf8(c.s);
  }
}

TEST(ssMBCSUtyTest, MbcsByteKind) {
  // a, ア (lead, trail), ＝ (lead, trail with a lead byte's value), b.
  const AnsiString text = "a\x83\x41\x81\x81" "b";
  // Kind 0 is a single byte or a position outside the text, 1 a lead byte, 2 a trail byte. The two
  // 0x81 bytes at 4 and 5 differ only by what precedes them.
  const Integer expected[] = {0, 0, 1, 2, 1, 2, 0, 0};  // positions 0 .. 7
  for (Integer position = 0; position <= 7; ++position) {
    const Integer kind = expected[position];
    EXPECT_EQ(MbcsByteKind(text, position), kind) << position;
    EXPECT_EQ(MbcsByteKind(text.c_str(), position), kind) << position;
    EXPECT_EQ(IsLeadByteAt(text, position), kind == 1) << position;
    EXPECT_EQ(IsTrailByteAt(text.c_str(), position), kind == 2) << position;
  }
  // A zero byte stops the pointer's scan; in a string it is a single-byte character, after
  // which the bytes keep their kinds.
  const AnsiString withZero("\x83\0\x83\x41", 4);
  const Integer pointerKinds[] = {1, 0, 0, 0};
  const Integer stringKinds[] = {1, 0, 1, 2};
  for (Integer position = 1; position <= 4; ++position) {
    EXPECT_EQ(MbcsByteKind(withZero.c_str(), position), pointerKinds[position - 1]) << position;
    EXPECT_EQ(MbcsByteKind(withZero, position), stringKinds[position - 1]) << position;
  }
  EXPECT_EQ(MbcsByteKind(withZero, 5), 0);
  // A null pointer counts as empty text.
  EXPECT_EQ(MbcsByteKind(nullptr, 1), 0);
}

TEST(ssMBCSUtyTest, LeadBytesAndCodes) {
  // The lead ranges are 0x81 to 0x9F and 0xE0 to 0xFC, tested at their edges.
  EXPECT_FALSE(IsLeadByteChar('\x80'));
  EXPECT_TRUE(IsLeadByteChar('\x81'));
  EXPECT_TRUE(IsLeadByteChar('\x9F'));
  EXPECT_FALSE(IsLeadByteChar('\xA0'));
  EXPECT_TRUE(IsLeadByteChar('\xE0'));
  EXPECT_TRUE(IsLeadByteChar('\xFC'));
  EXPECT_FALSE(IsLeadByteChar('\xFD'));
  EXPECT_EQ(WordToDbcsStr(0x8140), "\x81\x40");
  // The result has two bytes even when the high one is zero, so the expected string needs an
  // explicit length.
  EXPECT_EQ(WordToDbcsStr(0x0041), AnsiString("\0A", 2));
}

TEST(ssMBCSUtyTest, Widths) {
  EXPECT_EQ(CharWidth(u'a'), 1);
  EXPECT_EQ(CharWidth(u'ｱ'), 1);
  EXPECT_EQ(CharWidth(u'ア'), 2);
  EXPECT_EQ(CharWidth(u'\u00A0'), 2);
  EXPECT_EQ(StrWidth(u""), 0);
  // 1 + 2 + 1 + 4 columns, the last for the surrogate pair.
  EXPECT_EQ(StrWidth(u"aアｱ\U00020BB7"), 8);
}

TEST(ssMBCSUtyTest, CommaItems) {
  EXPECT_EQ(CountCommaItems(u""), 1);
  EXPECT_EQ(CountCommaItems(u"a,b,,c"), 4);
  EXPECT_EQ(CountCommaItems(u","), 2);

  struct Case {
    String s;
    Integer index;
    String expected;
  };
  // An index outside the list is clamped to the first or last item; blanks around an item are
  // kept.
  const Case cases[] = {
      {u"a,b", 0, u"a"},        {u"a,b", 1, u"b"},   {u"a,b", 5, u"b"},  {u"a,b", -1, u"a"},
      {u" a , b ", 1, u" b "}, {u"a,,c", 1, u""},   {u"a,,c", 2, u"c"}, {u"", 0, u""},
      {u"a,", 1, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetCommaItem(c.s, c.index), c.expected) << Utf8(c.s) << " " << c.index;
  }
}

}  // namespace

namespace {

TEST(ssMBCSUtyTest, ItaijiReplaceStr) {
  const TssItaiji itaiji;
  struct Case {
    String text;
    String expected;
  };
  // The groups run in order over the result so far, so one character can change twice.
  const Case cases[] = {
      {u"々ヽヾゝゞ〃同", u"仝仝仝仝仝仝仝"},
      {u"がカケヵヶ", u"かかかかか"},
      {u"ッツノ乃之ゐゑ", u"つつのののいえ"},
      {u"國齋齊斉嶋嶌", u"国斎斎斎島島"},
      // 鑛 turns into 鉱 in one group and 鉱 into 砿 in the next.
      {u"砿礦鉱鑛", u"砿砿砿砿"},
      {u"\uFA1E\uF9DC", u"羽隆"},
      {u"", u""},
      {u"abc東京", u"abc東京"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(itaiji.ReplaceStr(c.text), c.expected) << Utf8(c.text);
  }
}

// Texts of equal length are compared after folding variants, and letter case is ignored.
TEST(ssMBCSUtyTest, ItaijiCompare) {
  const TssItaiji itaiji;
  EXPECT_EQ(itaiji.Compare(u"高島", u"髙嶋"), 0);
  EXPECT_EQ(itaiji.Compare(u"abc", u"ABC"), 0);
  EXPECT_LT(itaiji.Compare(u"高島", u"高嶋x"), 0);
  // Different lengths are compared as given: 國 stays above 国.
  EXPECT_GT(itaiji.Compare(u"國", u"国々"), 0);
  EXPECT_NE(itaiji.Compare(u"髙嶋", u"高島町"), 0);
}

}  // namespace
