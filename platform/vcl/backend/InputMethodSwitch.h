#pragma once
// The on and off switch of the input method, for the input methods that take it from programs,
// each through its own interface; XMODIFIERS names the input method in use.
// - fcitx5: its controller on the user's session bus (the same calls as its own remote tool;
//   they act on the input context that has the focus).
// - ibus: the daemon's own bus (IBUS_ADDRESS, else the address file the daemon writes for the
//   display, which the switch is given by name). ibus switches one engine for every program:
//   on is an input method's engine, off a keyboard layout's ("xkb:..."). Each is the one last
//   left, else the first of its kind in the user's engine list (the daemon's configuration,
//   general/preload-engines).
// For any other input method (uim over XIM, which has no such interface) the switch does
// nothing, and so does it when the input method cannot be reached. A call waits half a second
// at most.

#include <memory>
#include <string>

class TInputMethodSwitch {
 public:
  explicit TInputMethodSwitch(std::string display);
  ~TInputMethodSwitch();
  TInputMethodSwitch(const TInputMethodSwitch&) = delete;
  TInputMethodSwitch& operator=(const TInputMethodSwitch&) = delete;

  void SetOpen(bool open);

 private:
  struct TBus;
  std::unique_ptr<TBus> FBus;
};
