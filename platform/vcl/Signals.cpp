#include "platform/vcl/Signals.h"

#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/vcl/backend/Backend.h"

namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set in a signal handler");

// Posted by the handler (sem_post is safe there) for the thread that ends a lingering process.
sem_t arrived;
std::atomic<bool> lingeringEnd{false};

std::recursive_mutex& WritesInHand() {
  static std::recursive_mutex writes;
  return writes;
}

void NoteRequest(int) {
  requested.store(true);
  WakeBackend();
  if (lingeringEnd.load()) sem_post(&arrived);
}

// A process whose loop took the request is on its own way out, which a busy machine may make
// slow: it gets more time before it is ended.
constexpr int WayOutGraces = 6;

void EndAfterGrace(std::chrono::milliseconds Grace, int ExitCode) {
  while (sem_wait(&arrived) != 0 && errno == EINTR) {
  }
  std::this_thread::sleep_for(Grace);
  if (!requested.load()) std::this_thread::sleep_for(Grace * WayOutGraces);
  WritesInHand().lock();
  _exit(ExitCode);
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

bool TerminationRequested() { return requested.load(); }

void EndLingeringProcess(std::chrono::milliseconds Grace, int ExitCode) {
  if (lingeringEnd.load()) return;
  sem_init(&arrived, 0, 0);
  lingeringEnd.store(true);
  // A request that came before this call counts from now.
  if (requested.load()) sem_post(&arrived);
  std::thread(EndAfterGrace, Grace, ExitCode).detach();
}

TUnbrokenWrite::TUnbrokenWrite() { WritesInHand().lock(); }

TUnbrokenWrite::~TUnbrokenWrite() { WritesInHand().unlock(); }
