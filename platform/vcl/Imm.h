#pragma once
// The input-method mode of a window. No input method is bridged: the layer keeps the mode
// each window was given, which is all the system asks of it.

#include "platform/vcl/Messages.h"

enum TImeMode {
  imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese, imSHanguel, imHanguel
};

// Puts the window's input method into the mode; imDontCare leaves it as it is.
void SetImeMode(HWND window, TImeMode mode);
// The mode the window's input method is in: imDontCare until one was set.
TImeMode GetImeMode(HWND window);
// Forgets every window's mode (ResetApplication).
void ResetImeModes();
