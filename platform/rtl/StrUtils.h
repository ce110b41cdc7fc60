#pragma once
// The platform's string routines over String, with its 1-based positions.
// "Text" routines fold ASCII letters only; the "Ansi" ones fold every letter that has a simple
// case mapping in the Basic Multilingual Plane (Latin, Greek, Cyrillic, full-width forms).

#include <set>

#include "platform/rtl/Types.h"

// Characters Index .. Index+Count-1; Index below 1 counts as 1, the end clips.
String Copy(const String& s, Integer index, Integer count);
// Position of the first occurrence of sub at or after offset; 0 when absent or sub is empty.
Integer Pos(const String& sub, const String& s, Integer offset = 1);
// Removes Count characters from Index; nothing when Index lies outside 1 .. Length.
void Delete(String& s, Integer index, Integer count);
// Inserts source before Index; Index below 1 counts as 1, beyond the end appends.
void Insert(const String& source, String& s, Integer index);

// Trims remove characters up to U+0020.
String Trim(const String& s);
String TrimLeft(const String& s);
String TrimRight(const String& s);

String UpperCase(const String& s);
String LowerCase(const String& s);
String AnsiUpperCase(const String& s);
String AnsiLowerCase(const String& s);

// Ordinal comparisons: negative, zero or positive.
Integer CompareStr(const String& a, const String& b);
Integer CompareText(const String& a, const String& b);
Integer AnsiCompareStr(const String& a, const String& b);
Integer AnsiCompareText(const String& a, const String& b);
bool SameStr(const String& a, const String& b);
bool SameText(const String& a, const String& b);
bool AnsiSameText(const String& a, const String& b);

bool StartsStr(const String& prefix, const String& s);
bool StartsText(const String& prefix, const String& s);
bool EndsStr(const String& suffix, const String& s);
bool EndsText(const String& suffix, const String& s);
bool ContainsStr(const String& s, const String& sub);
bool ContainsText(const String& s, const String& sub);

enum class TReplaceFlag { rfReplaceAll, rfIgnoreCase };
using TReplaceFlags = std::set<TReplaceFlag>;
// Replaces the first occurrence, or all with rfReplaceAll; replaced text is not scanned again.
String StringReplace(const String& s, const String& oldPattern, const String& newPattern,
                     const TReplaceFlags& flags);

String StringOfChar(char16_t ch, Integer count);
String DupeString(const String& s, Integer count);

// Encloses s in quote, doubling each quote inside.
String AnsiQuotedStr(const String& s, char16_t quote);
String QuotedStr(const String& s);
// The inverse: when s starts with quote, the quoted text with doubled quotes undone, up to the
// closing quote (text after it is dropped) or up to the end when s ends with quote; otherwise,
// and when the quoted part is empty but more text follows, s unchanged.
String AnsiDequotedStr(const String& s, char16_t quote);

// 1-based position of the last character of s that is one of delimiters; 0 when none.
Integer LastDelimiter(const String& delimiters, const String& s);
bool IsDelimiter(const String& delimiters, const String& s, Integer index);

// Every lone CR, lone LF and LF CR pair becomes CR LF.
String AdjustLineBreaks(const String& s);
