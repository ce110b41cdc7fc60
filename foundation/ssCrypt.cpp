/*
 * Scrambles bytes into text over a 64-character alphabet and turns such text back. Encoding
 * applies the key, regroups the bits, appends a check character and reorders the result; decoding
 * runs those steps backwards and raises before returning anything when the text does not fit. The
 * wide-string overloads only convert around the two byte versions. fStr is working storage for
 * Reorder and is emptied again within each call.
 */
#include "foundation/ssCrypt.h"

#include <array>
#include <string_view>
#include <utility>

#include "platform/rtl/Cp932.h"
#include "platform/rtl/Exception.h"

namespace {

constexpr Byte kDefaultKey = 0xA7;

constexpr std::string_view kAlphabet =
    "gPBsqxGE4aft15v2Tdo-HlZhcwXumMDLVN3zQFJ_jnRiy9OU0ASWk6Y8CK7rbpeI";
// Six bits index 0 to 63, so a shorter alphabet would be read past its end.
static_assert(kAlphabet.size() == 64);

constexpr char16_t kTamperedText[] =
    u"復号できません。データが書き換えられている可能性があります。";

// The six-bit value of each character code, -1 outside the alphabet.
constexpr std::array<int, 256> kInverse = [] {
  std::array<int, 256> inverse{};
  inverse.fill(-1);
  for (std::size_t value = 0; value < kAlphabet.size(); ++value) {
    inverse[static_cast<unsigned char>(kAlphabet[value])] = static_cast<int>(value);
  }
  return inverse;
}();

// The round trip through kInverse finds duplicates: a repeated character keeps its last value, so
// its first position no longer matches.
constexpr bool IsPrintableOneToOne() {
  for (std::size_t value = 0; value < kAlphabet.size(); ++value) {
    const auto code = static_cast<unsigned char>(kAlphabet[value]);
    if (code <= 0x20 || code >= 0x7F) return false;
    if (kInverse[code] != static_cast<int>(value)) return false;
  }
  return true;
}
static_assert(IsPrintableOneToOne(), "the alphabet maps 64 values onto 64 printable characters");

[[noreturn]] void RaiseTampered() { throw Exception(kTamperedText); }

// Applying the same key twice restores the bytes, so Encode and Decode share this.
AnsiString Keyed(const AnsiString& bytes, Byte key) {
  AnsiString result = bytes;
  for (char& b : result) b = static_cast<char>(static_cast<Byte>(b) ^ key);
  return result;
}

// Three bytes give four values, high bits first; a last group of one or two bytes gives two
// or three values, the remaining bits left-aligned.
AnsiString ToAlphabetText(const AnsiString& bytes) {
  AnsiString text;
  text.reserve((bytes.size() * 4 + 2) / 3 + 1);
  unsigned buffer = 0;
  int bits = 0;
  for (const char b : bytes) {
    buffer = (buffer << 8) | static_cast<Byte>(b);
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      text += kAlphabet[(buffer >> bits) & 0x3F];
    }
    // Drops the bits already written; at most four remain, so the buffer never outgrows 12 bits.
    buffer &= (1u << bits) - 1;
  }
  // A single byte 0xFF gives 63, then its last two bits shifted left by four: 48.
  if (bits > 0) text += kAlphabet[(buffer << (6 - bits)) & 0x3F];
  return text;
}

// Bits left over after the last character form one more byte when they are not all zero,
// left-aligned as the encoder aligns them.
AnsiString FromAlphabetText(std::string_view text) {
  AnsiString bytes;
  bytes.reserve(text.size() * 3 / 4 + 1);
  unsigned buffer = 0;
  int bits = 0;
  for (const char c : text) {
    const int value = kInverse[static_cast<unsigned char>(c)];
    if (value < 0) RaiseTampered();
    buffer = (buffer << 6) | static_cast<unsigned>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      bytes += static_cast<char>((buffer >> bits) & 0xFF);
    }
    buffer &= (1u << bits) - 1;
  }
  // Encoder output leaves zeros here: 63 and 48 give back 0xFF and four zero bits, so no extra
  // byte appears.
  if (bits > 0 && buffer != 0) bytes += static_cast<char>((buffer << (8 - bits)) & 0xFF);
  return bytes;
}

char CheckCharOf(std::string_view text) {
  unsigned sum = 0;
  for (const char c : text) sum += static_cast<unsigned char>(c);
  return kAlphabet[(sum % 256) & 0x3F];
}

// "A" becomes 0x41, 0x00. The order is fixed by the shifts, not by the machine, and Utf16Units
// relies on it.
AnsiString Utf16Bytes(const String& text) {
  AnsiString bytes;
  bytes.reserve(text.size() * 2);
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

String Utf16Units(const AnsiString& bytes) {
  String text;
  text.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto low = static_cast<Byte>(bytes[i]);
    const auto high = static_cast<Byte>(bytes[i + 1]);
    text += static_cast<char16_t>(low | (high << 8));
  }
  return text;
}

}  // namespace

TssStrCrypt::TssStrCrypt() : fKey(kDefaultKey) {}

AnsiString TssStrCrypt::Encode(const AnsiString& src) {
  fStr = ToAlphabetText(Keyed(src, fKey));
  // The check character is added before reordering, so it moves too. Empty input still yields one
  // character, "g", which Decode accepts as an empty result.
  fStr += CheckCharOf(fStr);
  Reorder();
  return std::exchange(fStr, AnsiString());
}

String TssStrCrypt::Encode(const String& src) { return AnsiToString(Encode(StringToAnsi(src))); }

String TssStrCrypt::EncodeNoConvert(const String& src) {
  return AnsiToString(Encode(Utf16Bytes(src)));
}

AnsiString TssStrCrypt::Decode(const AnsiString& src) {
  fStr = src;
  // Must come first: only after it is the check character last again.
  Reorder();
  const AnsiString text = std::exchange(fStr, AnsiString());
  // An empty text has no check character to pass.
  if (text.empty()) RaiseTampered();
  const std::string_view values = std::string_view(text).substr(0, text.size() - 1);
  if (CheckCharOf(values) != text.back()) RaiseTampered();
  return Keyed(FromAlphabetText(values), fKey);
}

String TssStrCrypt::Decode(const String& src) { return AnsiToString(Decode(StringToAnsi(src))); }

String TssStrCrypt::DecodeNoConvert(const String& src) {
  return Utf16Units(Decode(StringToAnsi(src)));
}

void TssStrCrypt::Reorder() {
  const std::size_t n = fStr.size();
  // Six characters swap 0 with 5 and 2 with 3, while 1 and 4 stay. The pairs never overlap, so a
  // second run restores the text.
  for (std::size_t i = 0; i < n / 2; i += 2) std::swap(fStr[i], fStr[n - 1 - i]);
}
