/*
 * Splits a text into list items at commas and control characters, leaving blanks inside items. One
 * cursor is handed from helper to helper, each advancing it past what it consumed.
 */
#include "foundation/ssStrLst.h"

#include <string_view>

#include "platform/rtl/TextScan.h"

namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kComma = u',';

bool IsControl(char16_t c) { return c >= 0x0001 && c <= 0x001F; }

void SkipControls(std::u16string_view text, std::size_t& p) {
  while (p < text.size() && IsControl(text[p])) ++p;
}

// An unquoted item runs up to a control character, a comma or the end.
String PlainItem(std::u16string_view text, std::size_t& p) {
  const std::size_t start = p;
  while (p < text.size() && text[p] > 0x001F && text[p] != kComma) ++p;
  return String(text.substr(start, p - start));
}

}  // namespace

void TssStringList::SetSpaceDivCommaText(const String& text) {
  // PlainItem stops at a NUL but SkipControls does not skip one, so the loop would stand still
  // there; the cut prevents that.
  const std::u16string_view view = UpToNul(text);
  Updating([&] {
    Clear();
    std::size_t p = 0;
    SkipControls(view, p);
    // "a b,,c" gives "a b", an empty item and "c".
    while (p < view.size()) {
      Add(view[p] == kQuote ? ExtractQuoted(view, p, kQuote) : PlainItem(view, p));
      SkipControls(view, p);
      if (p < view.size() && view[p] == kComma) {
        ++p;
        SkipControls(view, p);
      }
    }
  });
}
