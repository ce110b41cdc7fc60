#include "platform/db/EngineCallLimit.h"

#include <firebird/Interface.h>
#include <unistd.h>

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

// The calls in progress, watched by one thread that starts with the first call of the process
// (a forked child starts its own). A call is cancelled under the lock, so that its bound's end
// waits for the cancel to return and no cancel is made once the bound has ended. The watch
// lasts as long as the process, which may make engine calls up to its very end.
class TWatchdog {
 public:
  unsigned long long Add(Firebird::IAttachment* attachment) {
    const TClock::duration limit = std::chrono::milliseconds(gLimitMs.load());
    const std::lock_guard lock(FLock);
    if (FWatcher != getpid()) {
      std::thread([this] { Watch(); }).detach();
      FWatcher = getpid();
    }
    const unsigned long long id = ++FLastId;
    const TClock::time_point deadline = TClock::now() + limit;
    FCalls.emplace(id, TBoundCall{attachment, deadline, limit});
    // The watch wakes only when it would sleep past this deadline: a wake for every call (every
    // fetch of a row) would cost two switches of thread each.
    if (deadline < FWaitingUntil) FWake.notify_one();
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
      FWaitingUntil = TClock::time_point::max();
      for (const auto& [id, call] : FCalls) FWaitingUntil = std::min(FWaitingUntil, call.Deadline);
      if (FCalls.empty()) {
        FWake.wait(lock);
        continue;
      }
      if (FWake.wait_until(lock, FWaitingUntil) != std::cv_status::timeout) continue;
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
  // The deadline the watch sleeps until; the largest while it waits for a call.
  TClock::time_point FWaitingUntil = TClock::time_point::max();
  pid_t FWatcher = 0;
};

TWatchdog& Watchdog() {
  static TWatchdog* const watchdog = new TWatchdog;
  return *watchdog;
}

}  // namespace

void SetEngineCallLimit(std::chrono::milliseconds limit) { gLimitMs = limit.count(); }

TEngineCallBound::TEngineCallBound(Firebird::IAttachment* attachment) : FId(Watchdog().Add(attachment)) {}

TEngineCallBound::~TEngineCallBound() { Watchdog().Remove(FId); }
