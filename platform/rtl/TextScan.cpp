/*
 * Cuts text at its first NUL and pulls quoted items out of a view, advancing the caller's
 * position.
 */
#include "platform/rtl/TextScan.h"

std::u16string_view UpToNul(const String& text) {
  // The result points into text, so text must outlive it.
  const std::u16string_view view(text);
  return view.substr(0, view.find(u'\0'));
}

String ExtractQuoted(std::u16string_view text, std::size_t& p, char16_t quote) {
  String item;
  for (++p; p < text.size(); ++p) {
    if (text[p] != quote) {
      item += text[p];
      continue;
    }
    if (p + 1 < text.size() && text[p + 1] == quote) {
      item += quote;
      ++p;
      continue;
    }
    ++p;
    break;
  }
  return item;
}
