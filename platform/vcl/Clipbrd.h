#pragma once
// The clipboard: text only, held in the process (the X11 selection is not served).

#include "platform/rtl/Types.h"

constexpr Word CF_TEXT = 1;
constexpr Word CF_UNICODETEXT = 13;

class TClipboard {
 public:
  // Text is offered as CF_UNICODETEXT and CF_TEXT while there is some.
  bool HasFormat(Word format) const;
  String AsText() const { return FText; }
  void SetAsText(const String& text);
  void Clear();
  // Kept for the platform's calls; nothing is locked.
  void Open() {}
  void Close() {}

 private:
  String FText;
  bool FHasText = false;
};

TClipboard* Clipboard();
