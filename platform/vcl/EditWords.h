#pragma once
// Words of an edit's text as the platform's edit finds them for a double click and for
// Ctrl+Left and Ctrl+Right: a word is a run of characters of one kind. The kinds are blanks
// (space, tab, line breaks, the ideographic space), half-width letters and digits (with "_"
// and the Latin letters), full-width letters and digits, hiragana, katakana, half-width
// katakana, kanji (with 〆 and 〇), half-width symbols and full-width symbols. The marks that
// lengthen or repeat (ー, 々, ゝ, ゞ, ヽ, ヾ) take the kind of the character before them, so
// "ラーメン" and "人々" are one word each. Positions count UTF-16 units; a surrogate pair is one
// character.

#include <utility>

#include "platform/rtl/Types.h"

enum class TCharKind { Blank, Letter, WideLetter, Hiragana, Katakana, HalfKatakana, Kanji, Symbol, WideSymbol };

TCharKind CharKind(char32_t c);
// The word holding the character at index (start, end); (index, index) past the text.
std::pair<Integer, Integer> WordAt(const String& text, Integer index);
// Where Ctrl+Right goes from index: past the word there and the blanks after it.
Integer NextWordStart(const String& text, Integer index);
// Where Ctrl+Left goes from index: back over blanks, then to the start of the word before.
Integer PreviousWordStart(const String& text, Integer index);
