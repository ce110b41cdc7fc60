#pragma once
// Range-safe string routines, display widths, half-width to full-width and katakana to hiragana
// conversion, Shift-JIS byte handling, comma-separated items and the variant-character normaliser.
// Positions are 1-based; a display column is 1 for a half-width character and 2 otherwise.

#include <memory>
#include <span>
#include <string_view>

#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

// Empty when s is empty or count <= 0; index below 1 counts as 1; the end clips.
String SafeCopy(const String& s, Integer index, Integer count);
// Byte copy that never splits a double-byte character: a start on a trail byte moves one byte
// on, and a range that ends on a lead byte loses that byte.
AnsiString MbcsByteCopy(const AnsiString& s, Integer index, Integer count);
// The characters that lie wholly in the display columns fromColumn .. fromColumn + width - 1.
String WidthCopy(const String& s, Integer fromColumn, Integer width);
void SafeDelete(String& s, Integer index, Integer count);
// Position of subText in s from character 1; 0 when absent or subText is empty.
Integer SafePos(const String& subText, const String& s);
void SafeInsert(const String& source, String& s, Integer index);

// Trims of characters up to U+0020 and of the full-width space U+3000, in any mix.
String TrimRightZen(const String& s);
String TrimLeftZen(const String& s);
String TrimZen(const String& s);

// Replaces every occurrence of oldText left to right; s receives the result, which is also
// returned. An empty oldText replaces nothing.
String ReplaceAllStr(String& s, const String& oldText, const String& newText);
// Whether every character of s is double-byte in code page 932; true for the empty text.
bool IsAllDoubleByte(const String& s);
// The values entry beside the first keys entry equal to text; empty when none matches.
String LookupInTable(const String& text, std::span<const std::u16string_view> keys,
                     std::span<const std::u16string_view> values);

// At least two characters: a half-width katakana followed by a voiced or semi-voiced mark.
bool IsHalfKanaWithMark(const String& s);
bool IsHalfWidthPrintable(char16_t ch);
// Half-width ASCII and katakana to their full-width forms, a kana and its mark composed.
String HanToZen(const String& s);
// Full-width katakana to hiragana; vu becomes two characters.
String KataToHira(const String& s);

// Byte kinds of Shift-JIS text: 0 single-byte character, 1 lead byte, 2 trail byte.
// The kind is found by scanning from the first byte; in the pointer form a zero byte on the
// way, or at the position, gives 0, as does a position below 1. The string form walks the
// string by its size: a zero byte in it is a single-byte character (never a trail byte).
bool IsLeadByteChar(char b);
Integer MbcsByteKind(const char* text, Integer position);
Integer MbcsByteKind(const AnsiString& text, Integer position);
bool IsLeadByteAt(const char* text, Integer position);
bool IsLeadByteAt(const AnsiString& text, Integer position);
bool IsTrailByteAt(const char* text, Integer position);
bool IsTrailByteAt(const AnsiString& text, Integer position);
// The two bytes of a double-byte code: high byte, then low byte.
AnsiString WordToDbcsStr(Word code);

Integer CharWidth(char16_t ch);
Integer StrWidth(const String& s);

// Commas + 1; the empty text has one (empty) item.
Integer CountCommaItems(const String& s);
// Item index (0-based), untrimmed; an index at or beyond the count gives the last item, a
// negative index the first.
String GetCommaItem(const String& s, Integer index);

// Maps the variants of a character (old and new kanji forms, compatibility ideographs, kana of
// the same reading, iteration marks) to one representative, so that names can be compared.
class TssItaiji : public TObject {
  CLASS_INFO(TssItaiji, TObject)

 public:
  // Fills the list with the variant groups, in table order.
  TssItaiji();

  // Every later member of each group, group after group, becomes the group's first member; a
  // group may thus rewrite what an earlier group produced.
  String ReplaceStr(const String& str) const;
  // CompareText of the replaced texts when both have the same length, of the texts as given
  // otherwise: replacing keeps the length, so texts of different length never compare equal.
  Integer Compare(const String& str1, const String& str2) const;

 private:
  std::unique_ptr<TStringList> fItaijiList;
};
