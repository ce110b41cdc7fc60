#pragma once
// Number texts, character classification and the half-width to full-width conversion tables.

#include <array>
#include <string_view>

#include "platform/rtl/Types.h"

// Decimal digits of the absolute value, left-padded with "0" to digits characters or cut to
// the rightmost digits characters; "-" in front when value is negative.
String IntToZeroPadStr(Integer value, Integer digits);
String BoolToText(bool value);
// True for the empty text, otherwise whether the text is ASCII digits only.
bool IsNumericStr(const String& s);
// Whether the character takes one display column (its code page 932 form is one byte).
bool IsHalfWidthChar(char16_t ch);

// The printable ASCII characters U+0020..U+007E, then the half-width katakana and punctuation
// U+FF61..U+FF9F, each with its full-width form at the same position.
extern const std::array<std::u16string_view, 158> HalfWidthChars;
extern const std::array<std::u16string_view, 158> FullWidthChars;
// Half-width katakana followed by a voiced or semi-voiced mark, with the composed full-width
// katakana at the same position.
extern const std::array<std::u16string_view, 26> HalfWidthVoicedPairs;
extern const std::array<std::u16string_view, 26> FullWidthVoiced;

// Katakana vu has no single hiragana; it becomes hiragana u followed by the spacing voiced mark.
inline constexpr char16_t KatakanaVu = u'\u30F4';
inline constexpr std::u16string_view HiraganaVu = u"\u3046\u309B";
