#pragma once
// The X11 backend: each window is an Xlib window showing its buffer (copied on Present and
// on Expose), its caption in _NET_WM_NAME (UTF-8) and in WM_NAME (Latin-1, or compound text).
// X input becomes raw events: buttons 4 and 5 are the wheel, keys pass the input method first
// (X11InputMethod.h) and give their keysym and text or the text it commits, WM_DELETE_WINDOW is
// a close request, _NET_WM_PING is answered. The selections are X's CLIPBOARD and PRIMARY
// (X11Selection.h); the input method's switch is its own (InputMethodSwitch.h). Popup windows
// are override-redirect and take no text; dialogs and modal boxes are transient for their owner,
// a modal box carries _NET_WM_STATE_MODAL. Every window tells the manager what it is: its size
// hints keep the window itself where asked (static gravity; a fixed window's minimum and maximum
// are its size), its frame's buttons (Motif hints) and type, the program's class, machine and
// process, one window group, and its icon (_NET_WM_ICON, and for the older managers the 32-pixel
// image as WM_HINTS' pixmap and mask). A ConfigureNotify under a manager's frame is taken on the root.
// No window takes the keyboard from another program: each carries _NET_WM_USER_TIME, the time
// of the last key or button pressed in the program (0 when shown while another program has the
// keyboard and this one has had it or been used, so that the manager does not give it the
// keyboard; the program's start before either, as a launcher's time), a modal box so shown
// claims its modal state only once it has the keyboard, the program's own activation takes the
// keyboard from another program only for a key or button pressed in the program after it lost
// the keyboard, and a window left without the keyboard asks for the user's attention (the
// urgency of WM_HINTS) until it gets it. Another program's shown window is found by its caption.
// The monitors are RandR's, the primary first. When the connection is lost, PollEvent and
// WaitEvent raise EDisplayLost.

#include <memory>
#include <string>

#include "platform/vcl/backend/Backend.h"

// The backend on a display ("" takes DISPLAY); EBackendError naming the display when it cannot
// be opened, after trying again for two seconds (a server refuses clients while it resets). A
// server that refuses this user (no cookie, another user's session) is named as refusing, with
// its reason and what to do, at once.
std::unique_ptr<TBackend> CreateX11Backend(const std::string& display = "");
