/*
 * Hands the window and mode straight to the platform's SetImeMode.
 */
#include "screen/ssIme.h"

void SetWindowImeMode(HWND Wnd, TImeMode Mode) { SetImeMode(Wnd, Mode); }
