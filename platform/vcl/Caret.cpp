/*
 * Keeps the caret as one shared record that these functions read and change. Creating, destroying
 * or actually moving it calls SyncInputMethod, so the input method can follow; showing and hiding
 * just count.
 */
#include "platform/vcl/Caret.h"

#include "platform/vcl/Imm.h"

namespace {

TCaretState& Caret() {
  static TCaretState caret;
  return caret;
}

bool IsOwner(HWND window) { return Caret().Owner != 0 && (window == 0 || window == Caret().Owner); }

}  // namespace

bool CreateCaret(HWND window, Integer width, Integer height) {
  // The hide count starts at 1, so one ShowCaret makes it visible; after a further HideCaret it
  // takes two.
  Caret() = TCaretState{window, width, height, {0, 0}, 1};
  SyncInputMethod();
  return window != 0;
}

bool DestroyCaret() {
  if (Caret().Owner == 0) return false;
  Caret() = TCaretState{};
  SyncInputMethod();
  return true;
}

bool SetCaretPos(Integer x, Integer y) {
  if (Caret().Owner == 0) return false;
  if (Caret().Position == TPoint{x, y}) return true;
  Caret().Position = {x, y};
  SyncInputMethod();
  return true;
}

bool GetCaretPos(TPoint& point) {
  point = Caret().Position;
  return true;
}

bool ShowCaret(HWND window) {
  if (!IsOwner(window) || Caret().HideCount == 0) return false;
  --Caret().HideCount;
  return true;
}

bool HideCaret(HWND window) {
  if (!IsOwner(window)) return false;
  ++Caret().HideCount;
  return true;
}

const TCaretState& CaretState() { return Caret(); }
