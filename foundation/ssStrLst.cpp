#include "foundation/ssStrLst.h"

#include <string_view>

namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kComma = u',';

// The text reads as the platform's zero-terminated text: a U+0000 ends it.
std::u16string_view UpToNul(const String& text) {
  const std::u16string_view view(text);
  return view.substr(0, view.find(u'\0'));
}

bool IsControl(char16_t c) { return c >= 0x0001 && c <= 0x001F; }

void SkipControls(std::u16string_view text, std::size_t& p) {
  while (p < text.size() && IsControl(text[p])) ++p;
}

// The quoted item at text[p]: up to the closing quote, a doubled quote standing for one; the
// end of the text ends an unclosed quote. p ends after the closing quote.
String QuotedItem(std::u16string_view text, std::size_t& p) {
  String item;
  for (++p; p < text.size(); ++p) {
    if (text[p] != kQuote) {
      item += text[p];
      continue;
    }
    if (p + 1 < text.size() && text[p + 1] == kQuote) {
      item += kQuote;
      ++p;
      continue;
    }
    ++p;
    break;
  }
  return item;
}

// An unquoted item runs up to a control character, a comma or the end.
String PlainItem(std::u16string_view text, std::size_t& p) {
  const std::size_t start = p;
  while (p < text.size() && text[p] > 0x001F && text[p] != kComma) ++p;
  return String(text.substr(start, p - start));
}

}  // namespace

void TssStringList::SetSpaceDivCommaText(const String& text) {
  const std::u16string_view view = UpToNul(text);
  Updating([&] {
    Clear();
    std::size_t p = 0;
    SkipControls(view, p);
    while (p < view.size()) {
      Add(view[p] == kQuote ? QuotedItem(view, p) : PlainItem(view, p));
      SkipControls(view, p);
      if (p < view.size() && view[p] == kComma) {
        ++p;
        SkipControls(view, p);
      }
    }
  });
}
