/*
 * Takes the clipboard for an unmapped window on its own X connection, and counts the requests sent
 * there without answering them; closing the connection gives up the ownership.
 */
#include "tests/platform/vcl/SilentClipboardOwner.h"

#include <X11/Xlib.h>

TSilentClipboardOwner::TSilentClipboardOwner(const std::string& display) {
  Display* connection = XOpenDisplay(display.c_str());
  FDisplay = connection;
  if (connection == nullptr) return;
  const Window window = XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 1, 1, 0, 0, 0);
  const Atom clipboard = XInternAtom(connection, "CLIPBOARD", False);
  XSetSelectionOwner(connection, clipboard, window, CurrentTime);
  // Taking a selection reports no result, so the server is asked who owns it.
  FOwns = XGetSelectionOwner(connection, clipboard) == window;
  XSync(connection, False);
}

TSilentClipboardOwner::~TSilentClipboardOwner() {
  auto* connection = static_cast<Display*>(FDisplay);
  if (connection != nullptr) XCloseDisplay(connection);
}

int TSilentClipboardOwner::Requests() {
  auto* connection = static_cast<Display*>(FDisplay);
  if (connection == nullptr) return FRequests;
  // The sync brings requests already sent into the local queue; the loop then removes them without
  // blocking, so each is counted once.
  XSync(connection, False);
  XEvent event;
  while (XCheckTypedEvent(connection, SelectionRequest, &event)) ++FRequests;
  return FRequests;
}
