#pragma once
// The thread's message queue and its window handles.
//
// Posted messages are handled first in, first out. When none is posted, the input of the
// backend is turned into messages (mouse to the control under the pointer or the one that
// has the capture, keys to the focused control); then paint requests of forms with invalid
// areas; then timers that are due, one at a time. Sent messages go straight to the window's
// handler. Input for a disabled top-level window is dropped.
//
// Time is GetTickCount of the run-time layer, which tests replace; waiting goes through the
// backend, and for the headless backend through the run-time layer's Sleep (also
// replaceable), for the time until the next timer is due.

#include <cstdint>
#include <functional>

#include "platform/rtl/Types.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Types.h"

class TWinControl;

struct TMsg {
  HWND hwnd = 0;
  Cardinal message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  Cardinal time = 0;
};

using TWindowProc = std::function<void(TMessage& message)>;

// Gives a control a handle (its messages go to its WndProc) or a plain handler a handle (the
// application window). A released handle is never given again.
HWND AllocateControlHandle(TWinControl* control);
HWND AllocateHandle(TWindowProc proc);
// Forgets a handle and drops the messages posted to it.
void ReleaseHandle(HWND handle);
// The control of a handle, nullptr for others.
TWinControl* ControlOfHandle(HWND handle);
bool IsWindowHandle(HWND handle);

bool PostMessage(HWND handle, Cardinal msg, WPARAM wParam, LPARAM lParam);
// Handles the message now; 0 for a handle that is no window.
LRESULT SendMessage(HWND handle, Cardinal msg, WPARAM wParam, LPARAM lParam);
// Posts WM_QUIT (to no window).
void PostQuitMessage(Integer exitCode);

// The next message by the order above; False when there is none.
bool PeekMessage(TMsg& msg, bool remove = true);
// Hands a message to its window; WM_QUIT and messages of vanished windows give 0.
LRESULT DispatchMessage(const TMsg& msg);
// The time of the message being dispatched, from when it was posted or its input arrived.
Cardinal GetMessageTime();
// Waits until input may have come or the next timer is due.
void WaitMessage();
// Whether a posted message or backend input is waiting.
bool MessagePending();

// Timers: WM_TIMER (WParam = id) to a window, or a handler called in the message loop.
std::uintptr_t SetTimer(HWND handle, std::uintptr_t id, Cardinal elapse);
bool KillTimer(HWND handle, std::uintptr_t id);
std::uintptr_t SetTimerProc(Cardinal elapse, std::function<void()> proc);
bool KillTimerProc(std::uintptr_t id);

// Empties the queue and removes every timer (ResetApplication uses it).
void ResetMessageQueue();
