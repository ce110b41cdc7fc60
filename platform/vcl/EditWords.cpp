/*
 * Splits UTF-16 text into runs of one character kind, for selecting a word and for moving a caret
 * word by word. CharKind sorts a single code point; Kinds applies it to a whole text and gives
 * back one entry per unit, which the three position functions scan. Nothing is kept between calls,
 * so a scan classifies the full text again.
 */
#include "platform/vcl/EditWords.h"

#include <vector>

namespace {

bool IsJoiner(char32_t c) { return c == 0x30FC || c == 0x3005 || (c >= 0x309D && c <= 0x309E) || (c >= 0x30FD && c <= 0x30FE); }

// The kind of each UTF-16 unit of text, the joiners resolved.
std::vector<TCharKind> Kinds(const String& text) {
  std::vector<TCharKind> kinds(text.size(), TCharKind::Blank);
  // A joiner with nothing before it counts as katakana. Later ones copy the kind just stored, so a
  // row of them stays with the character that began it.
  TCharKind previous = TCharKind::Katakana;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    const bool pair = IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
    // D840 DC0B gives 0x10000 + (0x40 << 10) + 0x0B = 0x2000B, a kanji. Both units get that kind,
    // so no run ends inside a pair.
    if (pair) c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
    const TCharKind kind = IsJoiner(c) ? previous : CharKind(c);
    kinds[i] = kind;
    if (pair) kinds[++i] = kind;
    previous = kind;
  }
  return kinds;
}

}  // namespace

TCharKind CharKind(char32_t c) {
  if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == 0x3000) return TCharKind::Blank;
  if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_') return TCharKind::Letter;
  if (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) return TCharKind::Letter;
  if ((c >= 0xFF10 && c <= 0xFF19) || (c >= 0xFF21 && c <= 0xFF3A) || (c >= 0xFF41 && c <= 0xFF5A)) return TCharKind::WideLetter;
  if (c >= 0x3041 && c <= 0x309F) return TCharKind::Hiragana;
  if ((c >= 0x30A1 && c <= 0x30FF && c != 0x30FB) || (c >= 0x31F0 && c <= 0x31FF)) return TCharKind::Katakana;
  if (c >= 0xFF66 && c <= 0xFF9F) return TCharKind::HalfKatakana;
  if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF) || c >= 0x20000 ||
      c == 0x3006 || c == 0x3007) {
    return TCharKind::Kanji;
  }
  if (c < 0x100 || (c >= 0xFF61 && c <= 0xFF65)) return TCharKind::Symbol;
  return TCharKind::WideSymbol;
}

// Blanks form a run here too: in "ab  cd" index 1 gives (0, 2) and index 3 gives (2, 4).
std::pair<Integer, Integer> WordAt(const String& text, Integer index) {
  const auto size = static_cast<Integer>(text.size());
  if (index < 0 || index >= size) return {index, index};
  const std::vector<TCharKind> kinds = Kinds(text);
  const TCharKind kind = kinds[index];
  Integer start = index;
  while (start > 0 && kinds[start - 1] == kind) --start;
  Integer end = index;
  while (end < size && kinds[end] == kind) ++end;
  return {start, end};
}

// The index must not be negative. From 0 in "ab  cd" the result is 4.
Integer NextWordStart(const String& text, Integer index) {
  const auto size = static_cast<Integer>(text.size());
  if (index >= size) return size;
  const std::vector<TCharKind> kinds = Kinds(text);
  const TCharKind kind = kinds[index];
  while (index < size && kind != TCharKind::Blank && kinds[index] == kind) ++index;
  while (index < size && kinds[index] == TCharKind::Blank) ++index;
  return index;
}

Integer PreviousWordStart(const String& text, Integer index) {
  if (index <= 0) return 0;
  const std::vector<TCharKind> kinds = Kinds(text);
  while (index > 0 && kinds[index - 1] == TCharKind::Blank) --index;
  if (index == 0) return 0;
  const TCharKind kind = kinds[index - 1];
  while (index > 0 && kinds[index - 1] == kind) --index;
  return index;
}
