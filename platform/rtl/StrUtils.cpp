/*
 * Provides string searching, editing, trimming, comparing and quoting on 1-based positions,
 * converting to the 0-based ones of the underlying string at each access. Case handling goes
 * through two templates, Mapped and CompareFolded, which take the folding function as a parameter;
 * the ASCII folds compute, and the Ansi folds look up tables built from kCaseRanges. Folding
 * replaces one unit by one unit, so lengths and positions survive it, and code such as
 * StringReplace depends on that. Positions out of range are clipped or give an empty, zero or
 * unchanged result instead of an error.
 */
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// Simple case pairs of the Basic Multilingual Plane as ranges of upper-case letters: each code
// first, first + step, ... up to last has the lower-case letter code + delta.
struct CaseRange {
  char16_t first;
  char16_t last;
  // Signed, because a lower-case letter can precede its capital: 0x0178 - 121 is 0x00FF.
  std::int16_t delta;
  // 2 where capitals and small letters alternate, as in 0x0100 and 0x0101; 1 where the capitals
  // are contiguous.
  std::uint8_t step;
};

constexpr CaseRange kCaseRanges[] = {
    {0x0041, 0x005A, 32, 1},   // Basic Latin
    {0x00C0, 0x00D6, 32, 1},   // Latin-1
    {0x00D8, 0x00DE, 32, 1},
    {0x0100, 0x012E, 1, 2},    // Latin Extended-A
    {0x0132, 0x0136, 1, 2},
    {0x0139, 0x0147, 1, 2},
    {0x014A, 0x0176, 1, 2},
    {0x0178, 0x0178, -121, 1}, // Ÿ ÿ
    {0x0179, 0x017D, 1, 2},
    {0x01CD, 0x01DB, 1, 2},    // Latin Extended-B, the regular pairs
    {0x01DE, 0x01EE, 1, 2},
    {0x01F8, 0x021E, 1, 2},
    {0x0222, 0x0232, 1, 2},
    {0x0386, 0x0386, 38, 1},   // Greek
    {0x0388, 0x038A, 37, 1},
    {0x038C, 0x038C, 64, 1},
    {0x038E, 0x038F, 63, 1},
    {0x0391, 0x03A1, 32, 1},
    {0x03A3, 0x03AB, 32, 1},
    {0x03D8, 0x03EE, 1, 2},
    {0x0400, 0x040F, 80, 1},   // Cyrillic
    {0x0410, 0x042F, 32, 1},
    {0x0460, 0x0480, 1, 2},
    {0x048A, 0x04BE, 1, 2},
    {0x04C0, 0x04C0, 15, 1},
    {0x04C1, 0x04CD, 1, 2},
    {0x04D0, 0x052E, 1, 2},
    {0x0531, 0x0556, 48, 1},   // Armenian
    {0x1E00, 0x1E94, 1, 2},    // Latin Extended Additional
    {0x1EA0, 0x1EFE, 1, 2},
    {0x2160, 0x216F, 16, 1},   // Roman numerals
    {0x24B6, 0x24CF, 26, 1},   // circled letters
    {0xFF21, 0xFF3A, 32, 1},   // full-width forms
};

// Direct lookup by code unit, with 65536 entries in each direction, so that folding a character
// costs one array access.
struct CaseTables {
  std::array<char16_t, 0x10000> upper;
  std::array<char16_t, 0x10000> lower;

  CaseTables() {
    // Every unit first maps to itself, so characters without a listed pair, such as ß, final sigma
    // and surrogates, pass through unchanged.
    for (std::size_t c = 0; c < upper.size(); ++c) upper[c] = lower[c] = static_cast<char16_t>(c);
    for (const CaseRange& r : kCaseRanges) {
      for (char32_t c = r.first; c <= r.last; c += r.step) {
        const auto l = static_cast<char16_t>(c + r.delta);
        lower[c] = l;
        upper[l] = static_cast<char16_t>(c);
      }
    }
  }
};

const CaseTables& Cases() {
  // Built on the first Ansi call; the language runs this initialization once even when threads
  // arrive together.
  static const CaseTables tables;
  return tables;
}

char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }
char16_t AsciiLower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }
char16_t AnsiUpper(char16_t c) { return Cases().upper[c]; }
char16_t AnsiLower(char16_t c) { return Cases().lower[c]; }

template <class Fold>
String Mapped(const String& s, Fold fold) {
  String out(s);
  for (char16_t& c : out) c = fold(c);
  return out;
}

template <class Fold>
Integer CompareFolded(const String& a, const String& b, Fold fold) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Units are widened before subtracting, so the sign follows the code order: "ab" against "aC"
    // under AsciiUpper gives 66 - 67 = -1.
    const Integer d = static_cast<Integer>(fold(a[i])) - static_cast<Integer>(fold(b[i]));
    if (d != 0) return d;
  }
  // With an equal common part the shorter string orders first: "ab" against "abc" gives -1.
  return static_cast<Integer>(a.size()) - static_cast<Integer>(b.size());
}

char16_t SameChar(char16_t c) { return c; }

// Control characters such as tab and line breaks count as blank too; the ideographic space U+3000
// does not.
bool IsBlank(char16_t c) { return c <= u' '; }

Integer Length(const String& s) { return static_cast<Integer>(s.size()); }

}  // namespace

String Copy(const String& s, Integer index, Integer count) {
  // Raising the index does not shorten the count: Copy of "abc" from -1 for 2 gives "ab".
  if (index < 1) index = 1;
  if (count <= 0 || index > Length(s)) return String();
  return s.substr(index - 1, count);
}

Integer Pos(const String& sub, const String& s, Integer offset) {
  if (sub.empty() || offset < 1 || offset > Length(s)) return 0;
  // Looking for "a" in "banana" from offset 3 searches from 2, finds 3 and returns 4.
  const std::size_t found = s.find(sub, offset - 1);
  return found == String::npos ? 0 : static_cast<Integer>(found) + 1;
}

void Delete(String& s, Integer index, Integer count) {
  if (index < 1 || index > Length(s) || count <= 0) return;
  s.erase(index - 1, count);
}

void Insert(const String& source, String& s, Integer index) {
  // The upper bound is at least 1 even for an empty s, so the clamp range stays valid.
  const Integer at = std::clamp(index, 1, Length(s) + 1);
  s.insert(at - 1, source);
}

String Trim(const String& s) { return TrimLeft(TrimRight(s)); }

String TrimLeft(const String& s) {
  const auto first = std::find_if_not(s.begin(), s.end(), IsBlank);
  return String(first, s.end());
}

String TrimRight(const String& s) {
  const auto last = std::find_if_not(s.rbegin(), s.rend(), IsBlank);
  // base() of the reverse iterator points just past the last non-blank character; for an all-blank
  // string it is the beginning, giving an empty result.
  return String(s.begin(), last.base());
}

String UpperCase(const String& s) { return Mapped(s, AsciiUpper); }
String LowerCase(const String& s) { return Mapped(s, AsciiLower); }
String AnsiUpperCase(const String& s) { return Mapped(s, AnsiUpper); }
String AnsiLowerCase(const String& s) { return Mapped(s, AnsiLower); }

Integer CompareStr(const String& a, const String& b) { return CompareFolded(a, b, SameChar); }
Integer CompareText(const String& a, const String& b) { return CompareFolded(a, b, AsciiUpper); }
Integer AnsiCompareStr(const String& a, const String& b) { return CompareFolded(a, b, SameChar); }
Integer AnsiCompareText(const String& a, const String& b) { return CompareFolded(a, b, AnsiUpper); }
bool SameStr(const String& a, const String& b) { return a == b; }
// Strings of different length can never be equal under a unit-by-unit fold, so the size test
// spares the scan.
bool SameText(const String& a, const String& b) { return a.size() == b.size() && CompareText(a, b) == 0; }
bool AnsiSameText(const String& a, const String& b) {
  return a.size() == b.size() && AnsiCompareText(a, b) == 0;
}

bool StartsStr(const String& prefix, const String& s) { return s.starts_with(prefix); }
bool StartsText(const String& prefix, const String& s) {
  return prefix.size() <= s.size() && SameText(prefix, s.substr(0, prefix.size()));
}
bool EndsStr(const String& suffix, const String& s) { return s.ends_with(suffix); }
bool EndsText(const String& suffix, const String& s) {
  // The size test must come first, or the subtraction would wrap around and substr would throw.
  return suffix.size() <= s.size() && SameText(suffix, s.substr(s.size() - suffix.size()));
}
// An empty sub is not contained, since Pos returns 0 for it, whereas StartsStr and EndsStr accept
// an empty string.
bool ContainsStr(const String& s, const String& sub) { return Pos(sub, s) > 0; }
bool ContainsText(const String& s, const String& sub) { return Pos(UpperCase(sub), UpperCase(s)) > 0; }

String StringReplace(const String& s, const String& oldPattern, const String& newPattern,
                     const TReplaceFlags& flags) {
  // An empty pattern would match without advancing, and replacing all would never end.
  if (oldPattern.empty()) return s;
  const bool all = flags.contains(TReplaceFlag::rfReplaceAll);
  // Folding keeps every position, so the folded texts locate matches in the original.
  const bool ignoreCase = flags.contains(TReplaceFlag::rfIgnoreCase);
  const String searched = ignoreCase ? AnsiUpperCase(s) : s;
  const String pattern = ignoreCase ? AnsiUpperCase(oldPattern) : oldPattern;
  String out;
  std::size_t from = 0;
  for (std::size_t at = searched.find(pattern); at != String::npos; at = searched.find(pattern, from)) {
    // Unmatched text is copied from s, so its case survives. Replacing x by -- in "aXbx" with both
    // flags searches "AXBX", matches at 1 and 3 and gives "a--b--".
    out.append(s, from, at - from);
    out += newPattern;
    from = at + pattern.size();
    if (!all) break;
  }
  out.append(s, from, String::npos);
  return out;
}

// A negative count would turn into a huge size, hence the guard.
String StringOfChar(char16_t ch, Integer count) { return count > 0 ? String(count, ch) : String(); }

String DupeString(const String& s, Integer count) {
  String out;
  for (Integer i = 0; i < count; ++i) out += s;
  return out;
}

String AnsiQuotedStr(const String& s, char16_t quote) {
  String out(1, quote);
  for (char16_t c : s) {
    out += c;
    if (c == quote) out += c;
  }
  out += quote;
  return out;
}

String QuotedStr(const String& s) { return AnsiQuotedStr(s, u'\''); }

String AnsiDequotedStr(const String& s, char16_t quote) {
  if (s.empty() || s.front() != quote) return s;
  String out;
  std::size_t i = 1;
  // Traced on 'a''b'c with a single quote: the doubled quote adds one, the quote before c stops
  // the loop, and a'b is returned without the c.
  for (; i < s.size(); ++i) {
    if (s[i] != quote) {
      out += s[i];
    } else if (i + 1 < s.size() && s[i + 1] == quote) {
      out += s[++i];
    } else {
      break;
    }
  }
  // As the platform has it: an unclosed quote, or an empty quoted part followed by more text,
  // gives s back unless s also ends with the quote.
  const bool atEnd = i + 1 >= s.size();
  // 'ab and ''x come back unchanged, while '' gives an empty string.
  if ((out.empty() || atEnd) && s.back() != quote) return s;
  return out;
}

Integer LastDelimiter(const String& delimiters, const String& s) {
  // For "a/b/c" with "/" the last match is at 3, so the result is 4.
  const std::size_t at = s.find_last_of(delimiters);
  return at == String::npos ? 0 : static_cast<Integer>(at) + 1;
}

bool IsDelimiter(const String& delimiters, const String& s, Integer index) {
  if (index < 1 || index > Length(s)) return false;
  return delimiters.find(s[index - 1]) != String::npos;
}

String AdjustLineBreaks(const String& s) {
  String out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c != u'\r' && c != u'\n') {
      out += c;
      continue;
    }
    out += u"\r\n";
    // CR LF and LF CR are one break each.
    const char16_t partner = c == u'\r' ? u'\n' : u'\r';
    // Only the opposite character joins the break, so LF LF remains two breaks and CR CR LF also
    // gives two.
    if (i + 1 < s.size() && s[i + 1] == partner) ++i;
  }
  return out;
}
