#include "foundation/ssDosUty.h"

#include "foundation/ssMBCSUty.h"

// The first 25 sources are row-2 positions that standard Shift-JIS leaves empty; the last nine
// are mathematical symbols, moved onto their duplicates in row 13. Rows of the two tables match.
constexpr std::array<Word, 35> DbcsMapFrom = {
    0x81AD, 0x81AE, 0x81AF, 0x81B0, 0x81B1, 0x81B2, 0x81B3, 0x81B4, 0x81B5,
    0x81B6, 0x81B7, 0x81D2, 0x81D1, 0x81CF, 0x81D6, 0x81D5, 0x81D0, 0x81D7,
    0x81D8, 0x81C1, 0x81C2, 0x81C7, 0x81C5, 0x81C6, 0x81C4, 0x81E0, 0x81DF,
    0x81E7, 0x81E3, 0x81DB, 0x81DA, 0x81E6, 0x81BF, 0x81BE, 0x0000,
};

constexpr std::array<Word, 34> DbcsMapTo = {
    0x878A, 0x878B, 0x8754, 0x8755, 0x8756, 0x8757, 0x8758, 0x8759, 0x875A,  // ㈱ ㈲ Ⅰ Ⅱ Ⅲ Ⅳ Ⅴ Ⅵ Ⅶ
    0x875B, 0x875C, 0x8760, 0x8764, 0x8765, 0x8767, 0x8768, 0x876A, 0x876C,  // Ⅷ Ⅸ ㌔ ㌧ ㌃ ㍑ ㍗ ㌦ ㌫
    0x876E, 0x8772, 0x8773, 0x8782, 0x8783, 0x8784, 0x878C, 0x8790, 0x8791,  // ㌻ ㎎ ㎏ № ㏍ ℡ ㈹ ≒ ≡
    0x8792, 0x8795, 0x8796, 0x8797, 0x879A, 0x879B, 0x879C,                  // ∫ √ ⊥ ∠ ∵ ∩ ∪
};

namespace {

constexpr Byte kBlank = 0x20;

// The DbcsMapTo code for a double-byte text found in DbcsMapFrom; 0 when it is not there.
Word MappedCode(const AnsiString& pair) {
  for (std::size_t i = 0; DbcsMapFrom[i] != 0; ++i) {
    if (pair == WordToDbcsStr(DbcsMapFrom[i])) return DbcsMapTo[i];
  }
  return 0;
}

}  // namespace

bool PadFixedField(const AnsiString& s, std::span<Byte> field, Integer fillKind) {
  const std::size_t width = field.size();
  const AnsiString fitted = MbcsByteCopy(s, 1, static_cast<Integer>(width));
  for (std::size_t i = 0; i < width; ++i) {
    if (i < fitted.size()) {
      field[i] = static_cast<Byte>(fitted[i]);
    } else if (fillKind == 0) {
      field[i] = kBlank;
    } else if (fillKind == 1) {
      field[i] = 0;
    } else if (i + 1 < width) {
      field[i] = static_cast<Byte>(FullWidthSpaceAnsi[0]);
      field[++i] = static_cast<Byte>(FullWidthSpaceAnsi[1]);
    } else {
      field[i] = kBlank;
    }
  }
  return fitted.size() >= s.size();
}

AnsiString MapDoubleByteChars(const AnsiString& s) {
  AnsiString result;
  result.reserve(s.size());
  for (std::size_t p = 0; p < s.size();) {
    if (!IsLeadByteChar(s[p])) {
      result += s[p++];
      continue;
    }
    // The lead byte and its trail, or the lead byte alone at the end.
    const AnsiString pair = s.substr(p, 2);
    const Word mapped = MappedCode(pair);
    result += mapped != 0 ? WordToDbcsStr(mapped) : pair;
    p += 2;
  }
  return result;
}
