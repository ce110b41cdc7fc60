#pragma once
// The window of another program that the user works in: a plain X client with one shown,
// managed top-level window that takes the keyboard and counts the keys it gets. Xlib stays out
// of the header: its names collide with the screen layer's.

#include <string>

class TOtherProgramWindow {
 public:
  explicit TOtherProgramWindow(const std::string& display);
  ~TOtherProgramWindow();
  TOtherProgramWindow(const TOtherProgramWindow&) = delete;
  TOtherProgramWindow& operator=(const TOtherProgramWindow&) = delete;

  // The window's id as xdotool takes it; empty when there is no window.
  const std::string& Id() const { return FId; }
  // Whether the window holds the keyboard now.
  bool Focused() const;
  // The key presses it has got so far.
  int Keys();

 private:
  void* FDisplay = nullptr;
  unsigned long FWindow = 0;
  std::string FId;
  int FKeys = 0;
};
