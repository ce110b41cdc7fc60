#include "platform/rtl/Cp932.h"

#include <array>

namespace {

struct Cp932Record {
  Word from;
  Word to;
};

#include "platform/rtl/cp932/Cp932Tables.inc"

constexpr char16_t kUndecodable = u'\u30FB';
constexpr Word kUnencodable = '?';

// Trail bytes of code page 932: 40-7E and 80-FC.
bool IsTrailByte(Byte b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

// Direct lookups built once from the generated records; every slot that the tables leave
// empty holds the default character of its direction.
struct Lookups {
  std::array<char16_t, 0x100> singleByte;
  std::array<char16_t, 0x10000> doubleByte;
  std::array<Word, 0x10000> wideChar;

  Lookups() {
    singleByte.fill(kUndecodable);
    doubleByte.fill(kUndecodable);
    wideChar.fill(kUnencodable);
    for (const Cp932Record& r : kMultiByteTable) singleByte[r.from] = r.to;
    for (const Cp932Record& r : kDoubleByteTable) doubleByte[r.from] = r.to;
    for (const Cp932Record& r : kWideCharTable) wideChar[r.from] = r.to;
  }
};

const Lookups& Tables() {
  static const Lookups lookups;
  return lookups;
}

}  // namespace

bool IsCp932LeadByte(Byte b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A lead byte takes the next byte with it only when that byte lies in the trail range, and an
// unmapped pair then gives one U+30FB for both bytes. A lead byte followed by anything else, or
// by nothing, gives U+30FB alone, and the following byte is decoded on its own.
String AnsiToString(const AnsiString& bytes) {
  const Lookups& tables = Tables();
  String text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<Byte>(bytes[i]);
    if (!IsCp932LeadByte(b)) {
      text += tables.singleByte[b];
      continue;
    }
    const bool paired = i + 1 < bytes.size() && IsTrailByte(static_cast<Byte>(bytes[i + 1]));
    if (!paired) {
      text += kUndecodable;
      continue;
    }
    text += tables.doubleByte[b << 8 | static_cast<Byte>(bytes[++i])];
  }
  return text;
}

// Each 16-bit unit is looked up on its own, as WideCharToMultiByte does: a surrogate has no
// code, so a paired or unpaired surrogate gives one "?" per unit, two for a supplementary
// character.
AnsiString StringToAnsi(const String& text) {
  const Lookups& tables = Tables();
  AnsiString bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t ch : text) {
    const Word code = tables.wideChar[ch];
    if (code > 0xFF) bytes += static_cast<char>(code >> 8);
    bytes += static_cast<char>(code & 0xFF);
  }
  return bytes;
}
