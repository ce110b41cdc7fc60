#pragma once
// Another X client that takes the clipboard and never answers a request for it, as a program
// that hangs or is stopped while it holds the clipboard. Xlib stays out of the header: its names
// collide with the screen layer's.

#include <string>

class TSilentClipboardOwner {
 public:
  explicit TSilentClipboardOwner(const std::string& display);
  ~TSilentClipboardOwner();
  TSilentClipboardOwner(const TSilentClipboardOwner&) = delete;
  TSilentClipboardOwner& operator=(const TSilentClipboardOwner&) = delete;

  // Whether it owns the clipboard.
  bool Owns() const { return FOwns; }
  // How many requests for the clipboard's contents it has been sent so far, none answered.
  int Requests();

 private:
  void* FDisplay = nullptr;
  bool FOwns = false;
  int FRequests = 0;
};
