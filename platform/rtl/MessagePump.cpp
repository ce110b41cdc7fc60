/*
 * Routes message processing, the tick count and sleeping through three replaceable callbacks, and
 * falls back to the system clock and sleep when no tick source or sleeper is installed. The
 * setters write the same unlocked slots that the calls read, so install callbacks while no other
 * thread uses them.
 */
#include "platform/rtl/MessagePump.h"

#include <sched.h>

#include <cerrno>
#include <ctime>
#include <utility>

namespace {

// The local static is built on first use, so a setter called during static initialization of
// another unit finds it constructed.
std::function<void()>& MessagesHook() {
  static std::function<void()> hook;
  return hook;
}

std::function<Cardinal()>& TickSource() {
  static std::function<Cardinal()> source;
  return source;
}

std::function<void(Cardinal)>& SleepHook() {
  static std::function<void(Cardinal)> sleeper;
  return sleeper;
}

Cardinal MonotonicTicks() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  auto msecs = static_cast<UInt64>(ts.tv_sec) * 1000 + static_cast<UInt64>(ts.tv_nsec) / 1000000;
  // The cast keeps the low 32 bits: 4294967301 ms gives 5.
  return static_cast<Cardinal>(msecs);
}

void SystemSleep(Cardinal milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  // 1500 ms becomes 1 s and 500000000 ns; nanosleep refuses a nanosecond part of a full second.
  timespec request{static_cast<time_t>(milliseconds / 1000),
                   static_cast<long>(milliseconds % 1000) * 1000000L};
  timespec remaining{};
  // A signal cuts the sleep short; sleep on for what is left.
  while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
}

}  // namespace

void SetProcessMessagesHook(std::function<void()> hook) { MessagesHook() = std::move(hook); }

void ProcessMessages() {
  if (MessagesHook()) MessagesHook()();
}

Cardinal GetTickCount() { return TickSource() ? TickSource()() : MonotonicTicks(); }

void SetTickSource(std::function<Cardinal()> source) { TickSource() = std::move(source); }

void ResetTickSource() { TickSource() = nullptr; }

void Sleep(Cardinal milliseconds) {
  if (SleepHook()) return SleepHook()(milliseconds);
  SystemSleep(milliseconds);
}

void SetSleepHook(std::function<void(Cardinal milliseconds)> sleeper) {
  SleepHook() = std::move(sleeper);
}

void ResetSleepHook() { SleepHook() = nullptr; }
