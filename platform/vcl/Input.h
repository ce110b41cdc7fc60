#pragma once
// The backend's raw input as the layer's messages. Mouse events go to the windowed control
// under the pointer (or the one holding the capture) in its client coordinates, a press
// activating its form and a second press of the same button soon and near enough being a
// double click; a headless frame's close box closes its form. Keys go to the focused control
// as WM_KEYDOWN/WM_KEYUP with their virtual key (WM_SYSKEY... while Alt is down) and the
// characters they give as WM_CHAR; text an input method commits (a key event with no keysym)
// comes as WM_CHAR between WM_IME_STARTCOMPOSITION and WM_IME_ENDCOMPOSITION. Input for a
// disabled form is dropped.

#include "platform/rtl/Types.h"
#include "platform/vcl/Types.h"
#include "platform/vcl/backend/Backend.h"

// Turns a raw event of the backend into messages of the queue (the queue calls it for the
// backend's input; tests may call it too).
void DeliverRawEvent(const TRawEvent& event);
// The virtual key of an X keysym; 0 for keys that have none.
Word VirtualKeyOfKeySym(Cardinal keysym);
// The virtual key of a key press: by its keysym, and for a printable key by the key's keysyms
// without and with Shift (0 when not known), which give the punctuation keys their VK_OEM_ codes
// on the Japanese and the US layout.
Word VirtualKeyOfKey(Cardinal keysym, Cardinal base, Cardinal shifted);
// The next press is no double click (ResetApplication).
void ForgetLastClick();
