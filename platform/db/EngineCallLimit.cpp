#include "platform/db/EngineCallLimit.h"

#include <firebird/Interface.h>
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/db/DatabaseError.h"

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
  explicit TWatchdog(TWatchdog* leftByParent) : FLeftByParent(leftByParent) {
    std::thread([this] { Watch(); }).detach();
  }

  unsigned long long Add(Firebird::IAttachment* attachment) {
    const TClock::duration limit = std::chrono::milliseconds(gLimitMs.load());
    const std::lock_guard lock(FLock);
    const unsigned long long id = ++FLastId;
    FCalls.emplace(id, TBoundCall{attachment, TClock::now() + limit, limit});
    return id;
  }

  // A new limit may end calls sooner than the watch would next look.
  void LimitChanged() {
    const std::lock_guard lock(FLock);
    FWake.notify_one();
  }

  void Remove(unsigned long long id) {
    const std::lock_guard lock(FLock);
    FCalls.erase(id);
  }

 private:
  // The watch looks again at the earliest deadline, and at the latest one limit from now: a call
  // made meanwhile has a later deadline, so that no call needs to wake it (a wake for every call,
  // every fetch of a row among them, would cost two switches of thread each).
  void Watch() {
    std::unique_lock lock(FLock);
    for (;;) {
      TClock::time_point until = TClock::now() + std::chrono::milliseconds(gLimitMs.load());
      for (const auto& [id, call] : FCalls) until = std::min(until, call.Deadline);
      if (FWake.wait_until(lock, until) != std::cv_status::timeout) continue;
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

// What an attach in its own thread leaves for its caller, or finds the caller gone.
struct TAttachOutcome {
  std::mutex Lock;
  std::condition_variable Done;
  bool Finished = false;
  bool Abandoned = false;
  TFbAttachment Attachment;
  std::exception_ptr Error;
};

std::atomic<int> gAttachesLeftRunning{0};

TWatchdog* gWatchdog = nullptr;
bool gForked = false;

// A forked child has none of the parent's threads, and the parent's lock and condition may be
// in any state there (held, or awaited by a watcher the child does not have): the child leaves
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

void SetEngineCallLimit(std::chrono::milliseconds limit) {
  gLimitMs = limit.count();
  Watchdog().LimitChanged();
}

TEngineCallBound::TEngineCallBound(Firebird::IAttachment* attachment) : FId(Watchdog().Add(attachment)) {}

TEngineCallBound::~TEngineCallBound() { Watchdog().Remove(FId); }

TFbAttachment AttachWithinLimit(std::function<TFbAttachment()> attach) {
  const auto outcome = std::make_shared<TAttachOutcome>();
  std::thread([outcome, attach = std::move(attach)] {
    TFbAttachment made;
    std::exception_ptr error;
    try {
      made = attach();
    } catch (...) {
      error = std::current_exception();
    }
    std::unique_lock lock(outcome->Lock);
    if (outcome->Abandoned) {
      lock.unlock();
      made.reset();
      --gAttachesLeftRunning;
      return;
    }
    outcome->Attachment = std::move(made);
    outcome->Error = error;
    outcome->Finished = true;
    outcome->Done.notify_one();
  }).detach();
  std::unique_lock lock(outcome->Lock);
  if (!outcome->Done.wait_for(lock, std::chrono::milliseconds(gLimitMs.load()), [&] { return outcome->Finished; })) {
    outcome->Abandoned = true;
    ++gAttachesLeftRunning;
    throw EFDDBEngineException(u"The attach did not return within the limit and was given up",
                               static_cast<Integer>(isc_cancelled), -901, {static_cast<Integer>(isc_cancelled)});
  }
  if (outcome->Error) std::rethrow_exception(outcome->Error);
  return std::move(outcome->Attachment);
}

bool AttachLeftRunning() { return gAttachesLeftRunning.load() > 0; }
