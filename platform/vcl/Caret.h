#pragma once
// The system caret: one per thread, owned by the window that created it, with a size, a
// position in the owner's client coordinates and a hide count (shown while it is 0). It is
// kept as state for the owner to draw and for tests to read; the input method shows its
// composition there.

#include "platform/rtl/Types.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Types.h"

struct TCaretState {
  HWND Owner = 0;  // 0: no caret
  Integer Width = 0;
  Integer Height = 0;
  TPoint Position;
  Integer HideCount = 1;

  bool Visible() const { return Owner != 0 && HideCount == 0; }
};

// Replaces any caret by a hidden one of the window.
bool CreateCaret(HWND window, Integer width, Integer height);
bool DestroyCaret();
bool SetCaretPos(Integer x, Integer y);
bool GetCaretPos(TPoint& point);
// Only for the owner's window (0 stands for the owner).
bool ShowCaret(HWND window);
bool HideCaret(HWND window);
const TCaretState& CaretState();
