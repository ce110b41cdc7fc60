#pragma once
// The on and off switch of the input method, for the input methods that take it from programs:
// fcitx5, through its controller on the user's session bus (the same calls as its own remote
// tool; they act on the input context that has the focus). XMODIFIERS names the input method in
// use; for any other (uim over XIM, which has no such interface) the switch does nothing, and so
// does it without a session bus. A call waits half a second at most.

#include <memory>

class TInputMethodSwitch {
 public:
  TInputMethodSwitch();
  ~TInputMethodSwitch();
  TInputMethodSwitch(const TInputMethodSwitch&) = delete;
  TInputMethodSwitch& operator=(const TInputMethodSwitch&) = delete;

  void SetOpen(bool open);

 private:
  struct TBus;
  std::unique_ptr<TBus> FBus;
};
