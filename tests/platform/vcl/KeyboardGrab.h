#pragma once
// Another X client holding the keyboard, as a window manager does while it runs an Alt shortcut
// (Alt+Tab): keys pressed and released meanwhile go to it, not to the program's windows. Xlib
// stays out of the header: its names collide with the screen layer's.

#include <string>

class TKeyboardGrab {
 public:
  explicit TKeyboardGrab(const std::string& display);
  ~TKeyboardGrab();
  TKeyboardGrab(const TKeyboardGrab&) = delete;
  TKeyboardGrab& operator=(const TKeyboardGrab&) = delete;

  // Whether it holds the keyboard.
  bool Held() const { return FHeld; }

 private:
  void* FDisplay = nullptr;
  bool FHeld = false;
};
