/*
 * Opens its own X connection, shows one window and returns from construction only once that window
 * is mapped. Without a connection the object stays inert: empty id, never focused, zero keys.
 */
#include "tests/tool/OtherProgramWindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

TOtherProgramWindow::TOtherProgramWindow(const std::string& display) {
  Display* connection = XOpenDisplay(display.c_str());
  FDisplay = connection;
  if (connection == nullptr) return;
  FWindow = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 40, 40, 300, 200, 0, 0,
                                WhitePixel(connection, DefaultScreen(connection)));
  XStoreName(connection, FWindow, "other program");
  // The input hint asks the window manager to give this window the keyboard focus.
  XWMHints* hints = XAllocWMHints();
  hints->flags = InputHint;
  hints->input = True;
  XSetWMHints(connection, FWindow, hints);
  XFree(hints);
  XSelectInput(connection, FWindow, KeyPressMask | StructureNotifyMask);
  XMapRaised(connection, FWindow);
  XEvent event;
  // Takes only structure events off the queue, so key presses stay there for Keys().
  do {
    XWindowEvent(connection, FWindow, StructureNotifyMask, &event);
  } while (event.type != MapNotify);
  FId = std::to_string(FWindow);
}

TOtherProgramWindow::~TOtherProgramWindow() {
  auto* connection = static_cast<Display*>(FDisplay);
  // Closing the connection also destroys the window.
  if (connection != nullptr) XCloseDisplay(connection);
}

bool TOtherProgramWindow::Focused() const {
  auto* connection = static_cast<Display*>(FDisplay);
  if (connection == nullptr) return false;
  Window focus = None;
  int revert = 0;
  XGetInputFocus(connection, &focus, &revert);
  return focus == FWindow;
}

int TOtherProgramWindow::Keys() {
  auto* connection = static_cast<Display*>(FDisplay);
  if (connection == nullptr) return FKeys;
  // The round trip brings in presses the server has already sent; False keeps them queued.
  XSync(connection, False);
  XEvent event;
  while (XCheckTypedWindowEvent(connection, FWindow, KeyPress, &event)) ++FKeys;
  return FKeys;
}
