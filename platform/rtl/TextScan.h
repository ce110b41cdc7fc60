#pragma once
// The steps the platform's text parsers share, over a view of the text at a 0-based position.

#include <cstddef>
#include <string_view>

#include "platform/rtl/Types.h"

// The text as the parsers read it, a zero-terminated text: a U+0000 ends it.
std::u16string_view UpToNul(const String& text);
// The quoted item at text[p], which is the quote: up to the closing quote, a doubled quote
// standing for one; an unclosed quote runs to the end. p ends after the closing quote.
String ExtractQuoted(std::u16string_view text, std::size_t& p, char16_t quote);
