/*
 * Passes clipboard and primary-selection calls straight to the backend, naming which of the two
 * selections is meant; no text is kept here, so a later read asks the backend again.
 */
#include "platform/vcl/Clipbrd.h"

#include "platform/vcl/backend/Backend.h"

bool TClipboard::HasFormat(Word format) const {
  return (format == CF_UNICODETEXT || format == CF_TEXT) && Backend().SelectionHeld(TSelection::Clipboard);
}

String TClipboard::AsText() const {
  String text;
  Backend().SelectionText(TSelection::Clipboard, text);
  return text;
}

void TClipboard::SetAsText(const String& text) { Backend().SetSelectionText(TSelection::Clipboard, text); }

void TClipboard::Clear() { Backend().ReleaseSelection(TSelection::Clipboard); }

TClipboard* Clipboard() {
  // Built on the first call and shared from then on; callers must not delete it.
  static TClipboard clipboard;
  return &clipboard;
}

String PrimarySelectionText() {
  String text;
  Backend().SelectionText(TSelection::Primary, text);
  return text;
}

void SetPrimarySelectionText(const String& text) { Backend().SetSelectionText(TSelection::Primary, text); }
