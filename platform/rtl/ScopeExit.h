#pragma once
// Clean-ups that run when a scope ends, however it ends: the "finally" of the platform's code.
//
//   auto restore = ScopeExit([&] { Canvas->Handle = 0; });
//   TRestoreOnExit<bool> busy(FBusy, true);   // FBusy is true until the scope ends
//
// As with the platform's finally, an error of the clean-up itself passes on when the scope
// ends normally. While another error unwinds the scope, that first error is the one that
// goes on and the clean-up's own error is dropped (C++ cannot carry two).

#include <exception>
#include <utility>

// Runs fn at the end of a scope that began while `unwinding` errors were in flight.
template <typename Fn>
void RunCleanUp(Fn& fn, int unwinding) {
  if (std::uncaught_exceptions() == unwinding) {
    fn();
    return;
  }
  try {
    fn();
  } catch (...) {
  }
}

template <typename Fn>
class [[nodiscard]] TScopeExit {
 public:
  explicit TScopeExit(Fn fn) : FFn(std::move(fn)) {}
  ~TScopeExit() noexcept(false) {
    if (FArmed) RunCleanUp(FFn, FUnwinding);
  }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

  // The clean-up is no longer needed (the work it undoes was kept).
  void Release() { FArmed = false; }

 private:
  Fn FFn;
  int FUnwinding = std::uncaught_exceptions();
  bool FArmed = true;
};

template <typename Fn>
[[nodiscard]] TScopeExit<Fn> ScopeExit(Fn fn) {
  return TScopeExit<Fn>(std::move(fn));
}

// Gives a variable a temporary value and puts the old one back at the end of the scope.
template <typename T>
class [[nodiscard]] TRestoreOnExit {
 public:
  TRestoreOnExit(T& target, T temporary) : FTarget(target), FSaved(std::exchange(target, std::move(temporary))) {}
  ~TRestoreOnExit() { FTarget = std::move(FSaved); }
  TRestoreOnExit(const TRestoreOnExit&) = delete;
  TRestoreOnExit& operator=(const TRestoreOnExit&) = delete;

 private:
  T& FTarget;
  T FSaved;
};
