#pragma once
// The clipboard: text only, the backend's (on X11 the CLIPBOARD selection, which every program
// shares; headless, held in the process). The text last selected in an edit is the primary
// selection (X's PRIMARY), which a middle click pastes.

#include "platform/rtl/Types.h"

constexpr Word CF_TEXT = 1;
constexpr Word CF_UNICODETEXT = 13;

class TClipboard {
 public:
  // Text is offered as CF_UNICODETEXT and CF_TEXT while a program holds the clipboard; the
  // holder is not asked for its text, so the answer never waits for it.
  bool HasFormat(Word format) const;
  // Empty when the clipboard holds no text.
  String AsText() const;
  void SetAsText(const String& text);
  void Clear();
  // Kept for the platform's calls; nothing is locked.
  void Open() {}
  void Close() {}
};

TClipboard* Clipboard();

// The primary selection: its text (empty for none), and the text selected now.
String PrimarySelectionText();
void SetPrimarySelectionText(const String& text);
