#include "platform/db/EngineCallLimit.h"

#include <firebird/Interface.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "platform/db/FirebirdClient.h"

namespace {

using TClock = std::chrono::steady_clock;

std::atomic<std::chrono::milliseconds::rep> gLimitMs{60000};

struct TBoundCall {
  Firebird::IAttachment* Attachment;
  TClock::time_point Deadline;
  TClock::duration Limit;
  // The statement was asked to stop; the next deadline ends the attachment.
  bool Raised = false;
};

// The calls in progress, watched by one thread that starts with the first call of the process. A call is cancelled under the lock, so that its bound's end
// waits for the cancel to return and no cancel is made once the bound has ended. The watch
// lasts as long as the process, which may make engine calls up to its very end.
class TWatchdog {
 public:
  explicit TWatchdog(TWatchdog* leftByParent) : FLeftByParent(leftByParent) {
    std::thread([this] { Watch(); }).detach();
  }

  unsigned long long Add(Firebird::IAttachment* attachment) {
    const TClock::duration limit = std::chrono::milliseconds(gLimitMs.load());
    const std::lock_guard lock(FLock);
    const unsigned long long id = ++FLastId;
    const bool wasIdle = FCalls.empty();
    FCalls.emplace(id, TBoundCall{attachment, TClock::now() + limit, limit});
    // A later call's deadline is never earlier than the ones watched: only an idle watch wakes.
    if (wasIdle) FWake.notify_one();
    return id;
  }

  void Remove(unsigned long long id) {
    const std::lock_guard lock(FLock);
    FCalls.erase(id);
  }

 private:
  void Watch() {
    std::unique_lock lock(FLock);
    for (;;) {
      if (FCalls.empty()) {
        FWake.wait(lock);
        continue;
      }
      TClock::time_point earliest = TClock::time_point::max();
      for (const auto& [id, call] : FCalls) earliest = std::min(earliest, call.Deadline);
      if (FWake.wait_until(lock, earliest) != std::cv_status::timeout) continue;
      const TClock::time_point now = TClock::now();
      for (auto at = FCalls.begin(); at != FCalls.end();) {
        TBoundCall& call = at->second;
        if (call.Deadline > now) {
          ++at;
        } else if (!call.Raised) {
          Cancel(call.Attachment, fb_cancel_raise);
          call.Raised = true;
          call.Deadline = now + call.Limit;
          ++at;
        } else {
          Cancel(call.Attachment, fb_cancel_abort);
          at = FCalls.erase(at);
        }
      }
    }
  }

  static void Cancel(Firebird::IAttachment* attachment, int how) {
    TFbStatus status;
    try {
      attachment->cancelOperation(status.Get(), how);
    } catch (const Firebird::FbException&) {
      // The call ended meanwhile, or the engine is going down: nothing is left to cancel.
    }
  }

  std::mutex FLock;
  std::condition_variable FWake;
  std::map<unsigned long long, TBoundCall> FCalls;
  unsigned long long FLastId = 0;
  // The parent's watch, kept only so that it stays reachable.
  TWatchdog* FLeftByParent;
};

TWatchdog* gWatchdog = nullptr;
bool gForked = false;

// A forked child has none of the parent's threads, and the parent's lock and condition may be
// in any state there (a signal would wait for ever for the parent's watcher): the child leaves
// them alone and starts a watch of its own.
TWatchdog& Watchdog() {
  static const int registered = pthread_atfork(nullptr, nullptr, [] { gForked = true; });
  static_cast<void>(registered);
  if (gWatchdog == nullptr || gForked) {
    gWatchdog = new TWatchdog(gWatchdog);
    gForked = false;
  }
  return *gWatchdog;
}

}  // namespace

void SetEngineCallLimit(std::chrono::milliseconds limit) { gLimitMs = limit.count(); }

std::chrono::milliseconds EngineCallLimit() { return std::chrono::milliseconds(gLimitMs.load()); }

TEngineCallBound::TEngineCallBound(Firebird::IAttachment* attachment) : FId(Watchdog().Add(attachment)) {}

TEngineCallBound::~TEngineCallBound() { Watchdog().Remove(FId); }
