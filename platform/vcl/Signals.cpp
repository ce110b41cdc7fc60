#include "platform/vcl/Signals.h"

#include <semaphore.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <mutex>
#include <thread>

#include "platform/vcl/backend/Backend.h"

namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the flag is set in a signal handler");

// Posted by the handler (sem_post is safe there) for the thread that ends a lingering process.
sem_t arrived;
std::atomic<bool> lingeringEnd{false};

std::recursive_timed_mutex& WritesInHand() {
  static std::recursive_timed_mutex writes;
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

// The end comes at the latest a second grace after the first: a write in hand that has not
// returned by then, or a way out that has not, is a call into a library that never returns.
void EndAfterGrace(std::chrono::milliseconds Grace, int ExitCode, void (*WayOut)()) {
  while (sem_wait(&arrived) != 0 && errno == EINTR) {
  }
  std::this_thread::sleep_for(Grace);
  if (!requested.load()) std::this_thread::sleep_for(Grace * WayOutGraces);
  const auto deadline = std::chrono::steady_clock::now() + Grace;
  const bool writing = !WritesInHand().try_lock();
  if (WayOut != nullptr) {
    std::packaged_task<void()> wayOut(WayOut);
    std::future<void> done = wayOut.get_future();
    std::thread(std::move(wayOut)).detach();
    done.wait_until(deadline);
  }
  if (writing) static_cast<void>(WritesInHand().try_lock_until(deadline));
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
  // The terminal that started the program was closed: its end is asked for as by SIGTERM,
  // unless the program was started to outlive the terminal (nohup).
  struct sigaction hangUp = {};
  sigaction(SIGHUP, nullptr, &hangUp);
  if (hangUp.sa_handler != SIG_IGN) sigaction(SIGHUP, &action, nullptr);
}

bool TakeTerminationRequest() { return requested.exchange(false); }

bool TerminationRequested() { return requested.load(); }

void EndLingeringProcess(std::chrono::milliseconds Grace, int ExitCode, void (*WayOut)()) {
  if (lingeringEnd.load()) return;
  sem_init(&arrived, 0, 0);
  lingeringEnd.store(true);
  // A request that came before this call counts from now.
  if (requested.load()) sem_post(&arrived);
  std::thread(EndAfterGrace, Grace, ExitCode, WayOut).detach();
}

TUnbrokenWrite::TUnbrokenWrite() { WritesInHand().lock(); }

TUnbrokenWrite::~TUnbrokenWrite() { WritesInHand().unlock(); }
