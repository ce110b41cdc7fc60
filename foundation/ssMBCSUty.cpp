/*
 * Handles Japanese text both as UTF-16, measured in display columns and converted between kana
 * forms, and as Shift-JIS bytes, where the kind of a byte depends on the bytes before it. The lead
 * and trail tests all go through the MbcsByteKind scan from the first byte, and MbcsByteCopy uses
 * them to keep characters whole. HanToZen works through paired tables read by LookupInTable. The
 * variant normaliser combines the comma-item routines with ReplaceAllStr, and its group list,
 * filled on construction, is the only state kept.
 */
#include "foundation/ssMBCSUty.h"

#include <algorithm>

#include "foundation/ssItaLst.h"
#include "foundation/ssStrUty.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/StrUtils.h"

namespace {

bool IsZenTrimmed(char16_t ch) { return ch <= u' ' || ch == u'\u3000'; }
bool IsHalfWidthKana(char16_t ch) { return ch >= 0xFF61 && ch <= 0xFF9F; }

// The composed full-width katakana of a half-width kana and its mark; empty when there is none.
String ComposedVoiced(const String& s, std::size_t p) {
  // A kana in the last place has no room for a mark, so it is left to the single-character path.
  if (p + 1 >= s.size()) return {};
  const String pair = s.substr(p, 2);
  if (!IsHalfKanaWithMark(pair)) return {};
  return LookupInTable(pair, HalfWidthVoicedPairs, FullWidthVoiced);
}

String FullWidthOf(char16_t ch) {
  const String one(1, ch);
  // A character outside the printable half-width ranges skips the table and comes back unchanged,
  // as does one the table lacks.
  const String full = IsHalfWidthPrintable(ch) ? LookupInTable(one, HalfWidthChars, FullWidthChars) : String();
  return full.empty() ? one : full;
}

}  // namespace

// Raising index to 1 does not shorten count: index -2 with count 3 still gives characters 1 to 3.
String SafeCopy(const String& s, Integer index, Integer count) {
  if (s.empty() || count <= 0) return {};
  return Copy(s, std::max(index, 1), count);
}

AnsiString MbcsByteCopy(const AnsiString& s, Integer index, Integer count) {
  if (s.empty() || count < 1) return {};
  index = std::max(index, 1);
  const auto length = static_cast<Int64>(s.size());
  Int64 start = index;
  Int64 n = count;
  // With the bytes 82 A0 82 A2, index 2 and count 3, byte 2 is a trail byte, so the copy starts at
  // byte 3 and takes two bytes.
  if (index <= length && IsTrailByteAt(s, index)) {
    start = index + 1;
    n = count - 1;
  }
  const Int64 last = static_cast<Int64>(index) + count - 1;
  // start + n - 1 equals last, so the length test also keeps the cast in range. For the same four
  // bytes with index 1 and count 3, byte 3 is a lead byte and only two bytes remain.
  if (length >= start + n - 1 && IsLeadByteAt(s, static_cast<Integer>(last))) --n;
  if (n < 1 || start > length) return {};
  return s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n));
}

// A character that straddles the first column is left out, and the walk stops at the first
// character that would end beyond the last column; a surrogate half cut off at either end is
// dropped.
String WidthCopy(const String& s, Integer fromColumn, Integer width) {
  const Int64 from = std::max(fromColumn, 1);
  const Int64 lastColumn = from + width - 1;
  String result;
  Int64 used = 0;
  for (const char16_t ch : s) {
    const Integer chWidth = CharWidth(ch);
    if (used + 1 >= from) {
      // With fromColumn 2 and width 3 on three double-width characters, the first begins at column
      // 1 and is skipped, the second fills columns 3 and 4, and the third would end at 6, beyond
      // lastColumn 4.
      if (used + chWidth > lastColumn) break;
      result += ch;
    }
    used += chWidth;
  }
  if (!result.empty() && IsLowSurrogate(result.front())) result.erase(0, 1);
  if (!result.empty() && IsHighSurrogate(result.back())) result.pop_back();
  return result;
}

void SafeDelete(String& s, Integer index, Integer count) {
  if (s.empty() || count <= 0) return;
  Delete(s, std::max(index, 1), count);
}

Integer SafePos(const String& subText, const String& s) { return Pos(subText, s); }

void SafeInsert(const String& source, String& s, Integer index) { Insert(source, s, std::max(index, 1)); }

String TrimRightZen(const String& s) {
  std::size_t end = s.size();
  while (end > 0 && IsZenTrimmed(s[end - 1])) --end;
  return s.substr(0, end);
}

String TrimLeftZen(const String& s) {
  std::size_t start = 0;
  while (start < s.size() && IsZenTrimmed(s[start])) ++start;
  return s.substr(start);
}

String TrimZen(const String& s) { return TrimRightZen(TrimLeftZen(s)); }

String ReplaceAllStr(String& s, const String& oldText, const String& newText) {
  if (!oldText.empty()) s = StringReplace(s, oldText, newText, {TReplaceFlag::rfReplaceAll});
  return s;
}

bool IsAllDoubleByte(const String& s) {
  const AnsiString bytes = StringToAnsi(s);
  // Every earlier character took two bytes, so i stands on the first byte of a character each
  // time.
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    if (!IsLeadByteChar(bytes[i])) return false;
  }
  return true;
}

String LookupInTable(const String& text, std::span<const std::u16string_view> keys,
                     std::span<const std::u16string_view> values) {
  for (std::size_t i = 0; i < keys.size() && i < values.size(); ++i) {
    if (keys[i] == text) return String(values[i]);
  }
  return {};
}

bool IsHalfKanaWithMark(const String& s) {
  return s.size() >= 2 && IsHalfWidthKana(s[0]) && (s[1] == u'\uFF9E' || s[1] == u'\uFF9F');
}

bool IsHalfWidthPrintable(char16_t ch) { return (ch >= 0x20 && ch <= 0x7F) || IsHalfWidthKana(ch); }

// A kana with a mark that has no composed form (ｱﾞ) becomes two full-width characters.
String HanToZen(const String& s) {
  String result;
  for (std::size_t p = 0; p < s.size();) {
    const String composed = ComposedVoiced(s, p);
    // The pair is tried before the single kana, since converting the kana alone would leave its
    // mark as a separate character.
    if (!composed.empty()) {
      result += composed;
      p += 2;
      continue;
    }
    result += FullWidthOf(s[p]);
    ++p;
  }
  return result;
}

String KataToHira(const String& s) {
  String result;
  result.reserve(s.size());
  for (const char16_t ch : s) {
    // Below, the shift of 0x60 turns U+30AC into U+304C; small ka and ke (U+30F5, U+30F6) lie
    // outside the range and stay katakana.
    if (ch == KatakanaVu)
      result += HiraganaVu;
    else if (ch >= u'\u30A1' && ch <= u'\u30F3')
      result += static_cast<char16_t>(ch - 0x60);
    else
      result += ch;
  }
  return result;
}

bool IsLeadByteChar(char b) { return IsCp932LeadByte(static_cast<Byte>(b)); }

Integer MbcsByteKind(const char* text, Integer position) {
  if (text == nullptr || position < 1) return 0;
  Integer kind = 0;
  for (Integer i = 0; i < position; ++i) {
    if (text[i] == '\0') return 0;
    // A trail byte can have a value that is also a lead byte's: in 83 83 the first is kind 1 and
    // the second kind 2, which only the previous kind tells.
    kind = kind == 1 ? 2 : IsLeadByteChar(text[i]) ? 1 : 0;
  }
  return kind;
}

// The string is walked by its size: a NUL inside it is a single-byte character, so that the
// bytes after it keep their kinds; a position beyond its end gives 0, as its terminator does.
Integer MbcsByteKind(const AnsiString& text, Integer position) {
  if (position < 1 || static_cast<std::size_t>(position) > text.size()) return 0;
  Integer kind = 0;
  for (Integer i = 0; i < position; ++i) {
    kind = kind == 1 && text[i] != '\0' ? 2 : IsLeadByteChar(text[i]) ? 1 : 0;
  }
  return kind;
}

bool IsLeadByteAt(const char* text, Integer position) { return MbcsByteKind(text, position) == 1; }
bool IsLeadByteAt(const AnsiString& text, Integer position) { return MbcsByteKind(text, position) == 1; }
bool IsTrailByteAt(const char* text, Integer position) { return MbcsByteKind(text, position) == 2; }
bool IsTrailByteAt(const AnsiString& text, Integer position) { return MbcsByteKind(text, position) == 2; }

// 0x82A0 gives the bytes 82 and A0.
AnsiString WordToDbcsStr(Word code) { return {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}; }

Integer CharWidth(char16_t ch) { return IsHalfWidthChar(ch) ? 1 : 2; }

Integer StrWidth(const String& s) {
  Integer width = 0;
  for (const char16_t ch : s) width += CharWidth(ch);
  return width;
}

Integer CountCommaItems(const String& s) { return static_cast<Integer>(std::count(s.begin(), s.end(), u',')) + 1; }

String GetCommaItem(const String& s, Integer index) {
  std::u16string_view rest = s;
  for (Integer i = 0; i < index; ++i) {
    const std::size_t comma = rest.find(u',');
    // Index 5 on "a,b,c" runs out of commas after two cuts and stays on "c".
    if (comma == std::u16string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return String(rest.substr(0, rest.find(u',')));
}

TssItaiji::TssItaiji() : fItaijiList(std::make_unique<TStringList>()) {
  for (const std::u16string_view group : ItaijiGroups) fItaijiList->Add(String(group));
}

String TssItaiji::ReplaceStr(const String& str) const {
  String result = str;
  for (Integer i = 0; i < fItaijiList->Count(); ++i) {
    const String group = fItaijiList->Strings(i);
    const String representative = GetCommaItem(group, 0);
    const Integer count = CountCommaItems(group);
    // Member 0 is the representative itself, so replacing starts at 1: for the group "a,b,c", both
    // b and c become a.
    for (Integer member = 1; member < count; ++member) {
      ReplaceAllStr(result, GetCommaItem(group, member), representative);
    }
  }
  return result;
}

Integer TssItaiji::Compare(const String& str1, const String& str2) const {
  if (str1.size() != str2.size()) return CompareText(str1, str2);
  return CompareText(ReplaceStr(str1), ReplaceStr(str2));
}
