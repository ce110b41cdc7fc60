#pragma once
// A bound on each engine call that runs the database's statements. Firebird 3 has no
// statement timeout, and a statement may keep the engine busy for hours (a view or a check
// over a cross join of the system tables); one that has not returned within the limit is
// cancelled from a watchdog thread through the engine's own cancel, and fails with the
// engine's error isc_cancelled. The engine puts that cancel off while its own triggers run
// (a check constraint's among them): a call that has not returned within the limit once more
// has its attachment ended (fb_cancel_abort), and fails with isc_att_shutdown.
//
// An attach has no attachment yet that a cancel could reach (and the engine cannot stop one that
// reads a short continuation file for ever): it runs in a thread of its own, which the caller
// waits for as long as the limit.

#include <chrono>
#include <functional>

#include "platform/db/FirebirdClient.h"

// How long one call may run before it is cancelled (60 s); a test sets less.
void SetEngineCallLimit(std::chrono::milliseconds limit);

// While it lives, the engine call on attachment is cancelled once the limit has passed since it
// was made, and its attachment ended after twice the limit; neither is done once it has ended.
class TEngineCallBound {
 public:
  explicit TEngineCallBound(Firebird::IAttachment* attachment);
  ~TEngineCallBound();
  TEngineCallBound(const TEngineCallBound&) = delete;
  TEngineCallBound& operator=(const TEngineCallBound&) = delete;

 private:
  unsigned long long FId;
};

// Runs attach in a thread of its own and returns what it returns or raises. One that has not
// returned within the limit is left to go on alone, keeping what it holds (an attachment that
// it makes at last is detached there), and the caller gets the engine's error isc_cancelled.
TFbAttachment AttachWithinLimit(std::function<TFbAttachment()> attach);
// Whether an attach that the limit gave up on is still running in the engine.
bool AttachLeftRunning();
