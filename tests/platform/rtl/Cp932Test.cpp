/*
 * Checks the code page 932 codec in both directions, first against hand-picked mappings and then
 * against Microsoft's complete best-fit table. The table tests share one parsed copy, loaded on
 * first use and held in three maps: single bytes, double bytes, and characters to codes. Decoding
 * is compared with the first two maps and encoding with the third, because several codes can
 * decode to one character while that character encodes to a single preferred code.
 */
#include "platform/rtl/Cp932.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/fixtures/FixtureFiles.h"

namespace {

// Mappings are not symmetric, so a landmark names the directions it holds in. 0xFA4A decodes to
// U+2160, but U+2160 encodes to 0x8754, which makes the first pair DecodeOnly.
enum class Way { Both, DecodeOnly, EncodeOnly };

struct Landmark {
  const char* what;
  AnsiString bytes;
  String text;
  Way way;
};

// The row with zero bytes passes explicit lengths, because a plain literal would end at its first
// zero. For malformed input the second byte decides how much is consumed: 0x85 0x41 has a valid
// trail byte and becomes one U+30FB, while 0x81 0x20 becomes U+30FB followed by the space.
const Landmark kLandmarks[] = {
    {"backslash stays a backslash", "\x5C", u"\u005C", Way::Both},
    {"tilde", "\x7E", u"\u007E", Way::Both},
    {"wave dash is the full-width tilde", "\x81\x60", u"\uFF5E", Way::Both},
    {"U+301C has no code", "?", u"\u301C", Way::EncodeOnly},
    {"0x80", "\x80", u"\u0080", Way::Both},
    {"0xA0", "\xA0", u"\uF8F0", Way::Both},
    {"0xFD..0xFF", "\xFD\xFE\xFF", u"\uF8F1\uF8F2\uF8F3", Way::Both},
    {"half-width katakana", "\xB1\xDF", u"\uFF71\uFF9F", Way::Both},
    {"kanji", "\x93\xFA\x96\x7B", u"日本", Way::Both},
    {"user-defined area", "\xF0\x40", u"\uE000", Way::Both},
    {"NEC Roman numeral one is preferred", "\x87\x54", u"\u2160", Way::Both},
    {"IBM Roman numeral one decodes", "\xFA\x4A", u"\u2160", Way::DecodeOnly},
    {"IBM small Roman numeral one is preferred", "\xFA\x40", u"\u2170", Way::Both},
    {"NEC-selected small Roman numeral one decodes", "\xEE\xEF", u"\u2170", Way::DecodeOnly},
    {"full-width not sign", "\x81\xCA", u"\uFFE2", Way::Both},
    {"IBM not sign decodes", "\xFA\x54", u"\uFFE2", Way::DecodeOnly},
    {"not sign best fit", "\x81\xCA", u"\u00AC", Way::EncodeOnly},
    {"because: standard row preferred", "\x81\xE6", u"\u2235", Way::Both},
    {"because: NEC row 13 decodes", "\x87\x9A", u"\u2235", Way::DecodeOnly},
    {"approximately equal: standard row preferred", "\x81\xE0", u"\u2252", Way::Both},
    {"approximately equal: NEC row 13 decodes", "\x87\x90", u"\u2252", Way::DecodeOnly},
    {"e acute best fit", "e", u"\u00E9", Way::EncodeOnly},
    {"yen sign best fit", "\x5C", u"\u00A5", Way::EncodeOnly},
    {"micro sign best fit", "\x83\xCA", u"\u00B5", Way::EncodeOnly},
    {"hiragana vu best fit", "\x83\x94", u"\u3094", Way::EncodeOnly},
    {"unmapped pair in the trail range takes both bytes", "\x85\x41", u"\u30FB", Way::DecodeOnly},
    {"lead byte before a non-trail byte takes one byte", "\x81\x20", u"\u30FB ", Way::DecodeOnly},
    {"lead byte before 0x7F takes one byte", "\x81\x7F", u"\u30FB\u007F", Way::DecodeOnly},
    {"lead byte at the end", "a\x81", u"a\u30FB", Way::DecodeOnly},
    {"a lead byte can be a trail byte", "\x81\x81\x40", u"\uFF1D@", Way::DecodeOnly},
    {"supplementary character gives one ? per unit", "a??b", u"a\U00020BB7b", Way::EncodeOnly},
    {"unpaired surrogates", "??", String{char16_t(0xDC00), char16_t(0xD800)}, Way::EncodeOnly},
    {"zero bytes pass through", std::string("\0a\0", 3), String(u"\0a\0", 3), Way::Both},
};

TEST(Cp932Test, Landmarks) {
  for (const Landmark& c : kLandmarks) {
    SCOPED_TRACE(c.what);
    if (c.way != Way::EncodeOnly) {
      EXPECT_EQ(AnsiToString(c.bytes), c.text);
    }
    if (c.way != Way::DecodeOnly) {
      EXPECT_EQ(StringToAnsi(c.text), c.bytes);
    }
  }
}

TEST(Cp932Test, LeadBytes) {
  for (int b = 0; b < 0x100; ++b) {
    const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
    EXPECT_EQ(IsCp932LeadByte(static_cast<Byte>(b)), lead) << std::hex << b;
  }
}

// Microsoft's table, read here on its own so that the codec is checked against the file itself
// rather than against the generated arrays.
struct BestFit {
  std::map<int, char16_t> multiByte;
  std::map<int, char16_t> doubleByte;
  std::map<char16_t, int> wideChar;
};

// Walks the file line by line: a table header sets the row count and the destination map, and the
// rows that follow go there until the count runs out. Throws if the file cannot be opened, so a
// wrong path fails the tests instead of yielding an empty table.
BestFit ReadBestFit() {
  const auto path =
      fixtures::FixtureFolder().parent_path().parent_path() / "platform/rtl/cp932/bestfit932.txt";
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path.string());

  BestFit table;
  std::map<int, char16_t>* single = nullptr;
  int lead = 0;
  int remaining = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line.substr(0, line.find(';')));
    std::string tag;
    int count = 0;
    if (!(fields >> tag)) continue;
    if (tag == "MBTABLE" || tag == "DBCSTABLE" || tag == "WCTABLE") {
      fields >> count;
      remaining = count;
      single = tag == "MBTABLE" ? &table.multiByte : nullptr;
      // The lead byte is counted, not read from the header, so the tables must come in ascending
      // order without gaps: 0x81 up to 0x9F, then a jump to 0xE0.
      if (tag == "DBCSTABLE") lead = lead == 0 ? 0x81 : lead == 0x9F ? 0xE0 : lead + 1;
      // A negative lead sends the rows to wideChar below, where keys are characters and values are
      // codes.
      if (tag == "WCTABLE") lead = -1;
      continue;
    }
    std::string value;
    // Lines outside a counted table, and tags without a value, are passed over without using up
    // the count.
    if (remaining == 0 || !(fields >> value)) continue;
    --remaining;
    const int from = std::stoi(tag, nullptr, 16);
    const int to = std::stoi(value, nullptr, 16);
    // For lead 0x81 and row 0x60 the key is 0x81 << 8 | 0x60 = 0x8160.
    if (single != nullptr)
      (*single)[from] = static_cast<char16_t>(to);
    else if (lead > 0)
      table.doubleByte[lead << 8 | from] = static_cast<char16_t>(to);
    else
      table.wideChar[static_cast<char16_t>(from)] = to;
  }
  return table;
}

// Codes up to 0xFF become one byte, larger ones two with the lead byte first: 0x8160 gives 81 60.
AnsiString CodeBytes(int code) {
  if (code > 0xFF) return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return AnsiString(1, static_cast<char>(code));
}

const BestFit& Table() {
  static const BestFit table = ReadBestFit();
  return table;
}

// Guards the loops over these maps, which would pass without checking anything if a map were
// empty. 196 is the 256 byte values less the 60 lead bytes.
TEST(Cp932TableTest, TableIsComplete) {
  const BestFit& table = Table();
  EXPECT_EQ(table.multiByte.size(), 196u);
  EXPECT_EQ(table.wideChar.size(), 9486u);
  EXPECT_EQ(table.doubleByte.size(), 9609u);
}

TEST(Cp932TableTest, EverySingleByteDecodesByTheTable) {
  const BestFit& table = Table();
  for (const auto& [byte, ch] : table.multiByte) {
    EXPECT_FALSE(IsCp932LeadByte(static_cast<Byte>(byte))) << std::hex << byte;
    EXPECT_EQ(AnsiToString(CodeBytes(byte)), String(1, ch)) << std::hex << byte;
  }
}

// Every pair with a trail byte in range decodes by the table or to U+30FB; encoding the result
// gives the table's preferred code, which is the same code unless the character has another.
TEST(Cp932TableTest, EveryDoubleByteCodeDecodesAndEncodesByTheTable) {
  const BestFit& table = Table();
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsCp932LeadByte(static_cast<Byte>(lead))) continue;
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const int code = lead << 8 | trail;
      const String text = AnsiToString(CodeBytes(code));
      const auto mapped = table.doubleByte.find(code);
      const char16_t expected = mapped == table.doubleByte.end() ? u'\u30FB' : mapped->second;
      ASSERT_EQ(text, String(1, expected)) << std::hex << code;
      // Unmapped pairs share this replacement character, so its encoding says nothing about the
      // pair it came from.
      if (expected == u'\u30FB') continue;
      const auto preferred = table.wideChar.find(expected);
      ASSERT_NE(preferred, table.wideChar.end()) << std::hex << code;
      EXPECT_EQ(StringToAnsi(text), CodeBytes(preferred->second)) << std::hex << code;
    }
  }
}

TEST(Cp932TableTest, EveryBmpCharacterEncodesByTheTableOrAsQuestionMark) {
  const BestFit& table = Table();
  // The counter is an int because a char16_t would wrap before reaching 0x10000. Surrogate values
  // are included as lone units.
  for (int ch = 0; ch < 0x10000; ++ch) {
    const auto mapped = table.wideChar.find(static_cast<char16_t>(ch));
    const AnsiString expected = mapped == table.wideChar.end() ? "?" : CodeBytes(mapped->second);
    ASSERT_EQ(StringToAnsi(String(1, static_cast<char16_t>(ch))), expected) << std::hex << ch;
  }
}

}  // namespace
