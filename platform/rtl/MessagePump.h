#pragma once
// The hooks through which waits keep the user interface alive: the message pump that the
// screen layer installs, the millisecond tick count and the thread's sleep. Tests replace the
// tick source and the sleep so that waits take no real time.

#include <functional>

#include "platform/rtl/Types.h"

// The screen layer's "process all pending messages"; an empty hook removes it.
void SetProcessMessagesHook(std::function<void()> hook);
// Runs the hook; without one there is nothing to process. Exceptions of the hook pass through.
void ProcessMessages();

// Milliseconds of the monotonic clock, truncated to 32 bits: the count wraps after 49.7 days,
// so callers take differences of counts, never compare them.
Cardinal GetTickCount();
void SetTickSource(std::function<Cardinal()> source);
void ResetTickSource();

// Suspends the thread for the given time; 0 gives up the rest of its time slice.
void Sleep(Cardinal milliseconds);
void SetSleepHook(std::function<void(Cardinal milliseconds)> sleeper);
void ResetSleepHook();
