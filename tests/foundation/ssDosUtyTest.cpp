/*
 * Checks byte-level handling of code page 932 text, in which a character takes one or two bytes.
 * PadFixedField fits text into a field of fixed width, and MapDoubleByteChars replaces certain
 * double-byte characters through the tables DbcsMapFrom and DbcsMapTo. The shared rule is that a
 * pair is never split or misread: padding drops a character that would be cut, and mapping steps
 * over whole characters.
 */
#include "foundation/ssDosUty.h"

#include <gtest/gtest.h>

#include <vector>

#include "foundation/ssMBCSUty.h"
#include "platform/rtl/Cp932.h"

namespace {

TEST(ssDosUtyTest, PadFixedField) {
  struct Case {
    const char* what;
    AnsiString s;
    std::size_t width;
    Integer fillKind;
    AnsiString expected;
    bool fitted;
  };
  const AnsiString a = "\x83\x41";  // ア
  // Fill kind 0 writes blanks, 1 writes zero bytes and others write full-width spaces. With "ab"
  // in 5 bytes, 3 remain: one full-width space takes 2 and a blank the last. A cut character
  // leaves its byte to the fill, and the result is false.
  const Case cases[] = {
      {"full-width space fill", "ab", 4, 2, "ab\x81\x40", true},
      {"odd last byte is a blank", "ab", 5, 2, "ab\x81\x40 ", true},
      {"any other kind fills like 2", "ab", 4, 7, "ab\x81\x40", true},
      {"blank fill", "ab", 4, 0, "ab  ", true},
      {"zero fill", "ab", 4, 1, AnsiString("ab\0\0", 4), true},
      {"exact fit", "a" + a, 3, 0, "a" + a, true},
      {"cut double-byte character is dropped", "abc" + a, 4, 0, "abc ", false},
      {"cut double-byte character, one byte left for a full-width fill", "abc" + a, 4, 2, "abc ", false},
      {"single bytes cut", "abcdef", 3, 0, "abc", false},
      {"empty text", "", 3, 2, "\x81\x40 ", true},
  };
  for (const Case& c : cases) {
    // Prefilled with a byte that no case expects, so any position left unwritten shows up in the
    // comparison.
    std::vector<Byte> field(c.width, 0xEE);
    EXPECT_EQ(PadFixedField(c.s, field, c.fillKind), c.fitted) << c.what;
    EXPECT_EQ(AnsiString(field.begin(), field.end()), c.expected) << c.what;
  }
  // In a field of no width, empty text still counts as fitting; any other text does not.
  EXPECT_FALSE(PadFixedField("x", std::span<Byte>(), 0));
  EXPECT_TRUE(PadFixedField("", std::span<Byte>(), 0));
}

TEST(ssDosUtyTest, MapDoubleByteChars) {
  struct Case {
    const char* what;
    AnsiString s;
    AnsiString expected;
  };
  // A lead byte without a partner is copied as it is. The literal in the "last pair" row is split
  // because b is a hex digit and would otherwise join the escape before it.
  const Case cases[] = {
      {"empty row-2 position", "\x81\xAD", "\x87\x8A"},
      {"standard symbol onto row 13", "\x81\xE0", "\x87\x90"},
      {"last pair", "a\x81\xBE" "b", "a\x87\x9C" "b"},
      {"unmapped double byte", "\x83\x41", "\x83\x41"},
      {"single bytes", "abc\xB1", "abc\xB1"},
      {"lone lead byte at the end", "a\x81", "a\x81"},
      // 81 81 is one character; the second 81 and the AD after it are not a pair.
      {"trail byte with a lead byte's value", "\x81\x81\xAD", "\x81\x81\xAD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapDoubleByteChars(c.s), c.expected) << c.what;
  }
}

// Every target shows the character that the table names; the first 25 sources are empty in
// code page 932 and the last nine are the same characters as their targets.
TEST(ssDosUtyTest, MapTablesAgainstCodePage932) {
  // Each character is one UTF-16 unit, so shown[i] lines up with table entry i.
  const String shown = u"㈱㈲ⅠⅡⅢⅣⅤⅥⅦⅧⅨ㌔㌧㌃㍑㍗㌦㌫㌻㎎㎏№㏍℡㈹≒≡∫√⊥∠∵∩∪";
  ASSERT_EQ(shown.size(), DbcsMapTo.size());
  // The source table ends in a zero that has no target, so the loop runs over the size of
  // DbcsMapTo.
  EXPECT_EQ(DbcsMapFrom.back(), 0);
  for (std::size_t i = 0; i < DbcsMapTo.size(); ++i) {
    const String target = AnsiToString(WordToDbcsStr(DbcsMapTo[i]));
    EXPECT_EQ(target, String(1, shown[i])) << i;
    const String source = AnsiToString(WordToDbcsStr(DbcsMapFrom[i]));
    // An empty position decodes to U+30FB, which is how the first 25 sources are recognised.
    EXPECT_EQ(source, i < 25 ? String(u"\u30FB") : target) << i;
    EXPECT_EQ(MapDoubleByteChars(WordToDbcsStr(DbcsMapFrom[i])), WordToDbcsStr(DbcsMapTo[i])) << i;
  }
}

TEST(ssDosUtyTest, FullWidthSpace) { EXPECT_EQ(AnsiToString(AnsiString(FullWidthSpaceAnsi)), u"\u3000"); }

}  // namespace
