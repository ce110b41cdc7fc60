#include "platform/vcl/Clipbrd.h"

bool TClipboard::HasFormat(Word format) const {
  return FHasText && (format == CF_UNICODETEXT || format == CF_TEXT);
}

void TClipboard::SetAsText(const String& text) {
  FText = text;
  FHasText = true;
}

void TClipboard::Clear() {
  FText.clear();
  FHasText = false;
}

TClipboard* Clipboard() {
  static TClipboard clipboard;
  return &clipboard;
}
