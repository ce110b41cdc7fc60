#include "platform/vcl/Signals.h"

#include <signal.h>

#include <atomic>

#include "platform/vcl/backend/Backend.h"

namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set in a signal handler");

void NoteRequest(int) {
  requested.store(true);
  WakeBackend();
}

}  // namespace

void TerminateOnSignals() {
  WakeDescriptor();  // the pipe exists before a handler may write to it
  struct sigaction action = {};
  action.sa_handler = NoteRequest;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool TakeTerminationRequest() { return requested.exchange(false); }
