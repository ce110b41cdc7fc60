/*
 * Opens its own X connection, grabs the keyboard through the root window and keeps it until
 * destruction; without a connection it holds nothing.
 */
#include "tests/platform/vcl/KeyboardGrab.h"

#include <X11/Xlib.h>

TKeyboardGrab::TKeyboardGrab(const std::string& display) {
  Display* connection = XOpenDisplay(display.c_str());
  FDisplay = connection;
  if (connection == nullptr) return;
  FHeld = XGrabKeyboard(connection, DefaultRootWindow(connection), False, GrabModeAsync, GrabModeAsync, CurrentTime) ==
          GrabSuccess;
  XSync(connection, False);
}

TKeyboardGrab::~TKeyboardGrab() {
  auto* connection = static_cast<Display*>(FDisplay);
  if (connection == nullptr) return;
  // Only a grab that succeeded is given back.
  if (FHeld) XUngrabKeyboard(connection, CurrentTime);
  XSync(connection, False);
  XCloseDisplay(connection);
}
