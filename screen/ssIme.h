#pragma once
// The input-method mode of a window, for the grid's in-place editor.

#include "platform/vcl/Imm.h"
#include "platform/vcl/Messages.h"

void SetWindowImeMode(HWND Wnd, TImeMode Mode);
