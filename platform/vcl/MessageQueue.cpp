/*
 * Keeps one process-wide queue of window handles, posted messages and timers, and feeds a message
 * loop from it. PeekMessage picks the next message and DispatchMessage hands it to a control's
 * Perform, to a handle's procedure or to a timer's callback. Paint and timer messages are never
 * stored: they are made up from the state of forms and timers at the moment of asking. Handlers
 * may call back into the queue, so procedures are copied out of it before they run.
 */
#include "platform/vcl/MessageQueue.h"

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

#include "platform/rtl/MessagePump.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/backend/Backend.h"

namespace {

// Control decides the route: when it is set, messages go to its Perform, otherwise to Proc.
struct TWindowEntry {
  TWinControl* Control = nullptr;
  TWindowProc Proc;
};

// Window 0 marks a callback timer, which uses Proc; a window's timer leaves Proc empty and is
// delivered as WM_TIMER.
struct TTimerEntry {
  HWND Window = 0;
  std::uintptr_t Id = 0;
  Cardinal Interval = 0;
  Cardinal Due = 0;
  std::function<void()> Proc;
};

// Waiting without timers in the headless backend: nothing can come, so the loop only idles.
constexpr Cardinal IdleWait = 10;

struct TQueue {
  std::map<HWND, TWindowEntry> Windows;
  HWND NextHandle = 0x100;
  std::deque<TMsg> Posted;
  std::vector<TTimerEntry> Timers;
  std::uintptr_t NextProcTimer = 1;
};

TQueue& Queue() {
  static TQueue queue;
  return queue;
}

// The signed difference keeps the comparison right when the tick count wraps: with now 0xFFFFFFFE
// and Due 5 it is -7, so the timer is not due yet. This holds while the two are less than 2^31 ms
// apart.
bool IsDue(const TTimerEntry& timer, Cardinal now) { return static_cast<std::int32_t>(now - timer.Due) >= 0; }

// Timers are taken in order of creation, so that equal deadlines keep their order.
TTimerEntry* DueTimer(Cardinal now) {
  TTimerEntry* best = nullptr;
  for (TTimerEntry& timer : Queue().Timers) {
    if (!IsDue(timer, now)) continue;
    // The strict comparison leaves the earlier entry in place on a tie.
    if (best == nullptr || static_cast<std::int32_t>(timer.Due - best->Due) < 0) best = &timer;
  }
  return best;
}

TCustomForm* FormNeedingPaint() {
  TScreen* screen = Screen();
  for (Integer i = 0; i < screen->FormCount(); ++i) {
    TCustomForm* form = screen->Forms(i);
    if (form->HandleAllocated() && form->Showing() && form->NeedsPaint()) return form;
  }
  return nullptr;
}

// True means an event was taken from the backend, not that a message was posted; callers therefore
// check Posted again.
bool PollInput() {
  TRawEvent event;
  if (!Backend().PollEvent(event)) return false;
  DeliverRawEvent(event);
  return true;
}

// Milliseconds until the next timer is due, -1 without timers.
Integer NextTimeout() {
  Cardinal now = GetTickCount();
  Integer timeout = -1;
  for (const TTimerEntry& timer : Queue().Timers) {
    // An overdue timer counts as 0, which keeps negative values free to mean that there are no
    // timers.
    Integer left = std::max(0, static_cast<Integer>(static_cast<std::int32_t>(timer.Due - now)));
    if (timeout < 0 || left < timeout) timeout = left;
  }
  return timeout;
}

}  // namespace

HWND AllocateControlHandle(TWinControl* control) {
  HWND handle = Queue().NextHandle++;
  Queue().Windows[handle] = TWindowEntry{control, nullptr};
  return handle;
}

HWND AllocateHandle(TWindowProc proc) {
  HWND handle = Queue().NextHandle++;
  Queue().Windows[handle] = TWindowEntry{nullptr, std::move(proc)};
  return handle;
}

void ReleaseHandle(HWND handle) {
  TQueue& queue = Queue();
  queue.Windows.erase(handle);
  std::erase_if(queue.Posted, [handle](const TMsg& msg) { return msg.hwnd == handle; });
  // Callback timers all have Window 0 and belong to no handle, so releasing handle 0 must not
  // sweep them away.
  std::erase_if(queue.Timers, [handle](const TTimerEntry& timer) { return timer.Window == handle && timer.Window != 0; });
}

TWinControl* ControlOfHandle(HWND handle) {
  auto found = Queue().Windows.find(handle);
  return found == Queue().Windows.end() ? nullptr : found->second.Control;
}

bool IsWindowHandle(HWND handle) { return Queue().Windows.count(handle) != 0; }

bool PostMessage(HWND handle, Cardinal msg, WPARAM wParam, LPARAM lParam) {
  // Handle 0 is accepted as a message to no window; dispatching one gives 0, because handles start
  // at 0x100.
  if (handle != 0 && !IsWindowHandle(handle)) return false;
  Queue().Posted.push_back(TMsg{handle, msg, wParam, lParam, GetTickCount()});
  return true;
}

LRESULT SendMessage(HWND handle, Cardinal msg, WPARAM wParam, LPARAM lParam) {
  auto found = Queue().Windows.find(handle);
  if (found == Queue().Windows.end()) return 0;
  if (found->second.Control != nullptr) return found->second.Control->Perform(msg, wParam, lParam);
  // The handler may release its own handle, which erases the map entry, so a copy is called to
  // keep the function alive until it returns.
  TWindowProc proc = found->second.Proc;
  TMessage message{msg, wParam, lParam, 0};
  proc(message);
  return message.Result;
}

void PostQuitMessage(Integer exitCode) {
  Queue().Posted.push_back(TMsg{0, WM_QUIT, static_cast<WPARAM>(exitCode), 0, GetTickCount()});
}

bool PeekMessage(TMsg& msg, bool remove) {
  TQueue& queue = Queue();
  // An event can be dropped without posting anything, so polling goes on until a message appears
  // or the backend has no more events.
  while (queue.Posted.empty() && PollInput()) {
  }
  if (!queue.Posted.empty()) {
    msg = queue.Posted.front();
    if (remove) queue.Posted.pop_front();
    return true;
  }
  if (TCustomForm* form = FormNeedingPaint()) {
    // The remove flag has no effect here: the same request comes back on each call until the form
    // no longer needs painting, and timers wait behind it.
    msg = TMsg{form->Handle(), WM_PAINT, 0, 0, GetTickCount()};
    return true;
  }
  Cardinal now = GetTickCount();
  TTimerEntry* timer = DueTimer(now);
  if (timer == nullptr) return false;
  msg = TMsg{timer->Window, WM_TIMER, timer->Id, 0, now};
  // The next deadline counts from now rather than from the missed one, so a late timer does not
  // fire in a burst: an interval of 100 due at 1000 but taken at 1250 is next due at 1350.
  if (remove) timer->Due = now + timer->Interval;
  return true;
}

namespace {

Cardinal& CurrentMessageTime() {
  static Cardinal time = 0;
  return time;
}

}  // namespace

Cardinal GetMessageTime() { return CurrentMessageTime(); }

LRESULT DispatchMessage(const TMsg& msg) {
  if (msg.message == WM_QUIT) return 0;
  CurrentMessageTime() = msg.time;
  if (msg.message == WM_TIMER && msg.hwnd == 0) {
    auto& timers = Queue().Timers;
    auto found = std::find_if(timers.begin(), timers.end(),
                              [&msg](const TTimerEntry& t) { return t.Window == 0 && t.Id == msg.wParam; });
    if (found == timers.end()) return 0;
    std::function<void()> proc = found->Proc;  // the handler may kill its own timer
    proc();
    return 0;
  }
  return SendMessage(msg.hwnd, msg.message, msg.wParam, msg.lParam);
}

bool MessagePending() {
  if (!Queue().Posted.empty()) return true;
  while (Queue().Posted.empty() && PollInput()) {
  }
  return !Queue().Posted.empty();
}

void WaitMessage() {
  if (MessagePending() || FormNeedingPaint() != nullptr) return;
  Integer timeout = NextTimeout();
  if (timeout == 0) return;
  TRawEvent event;
  bool headless = Backend().Name() == "headless";
  if (Backend().WaitEvent(event, headless ? 0 : timeout)) {
    DeliverRawEvent(event);
    return;
  }
  if (headless) Sleep(timeout < 0 ? IdleWait : static_cast<Cardinal>(timeout));
}

std::uintptr_t SetTimer(HWND handle, std::uintptr_t id, Cardinal elapse) {
  if (handle == 0 || !IsWindowHandle(handle)) return 0;
  // Setting an existing id again replaces that timer and restarts its interval, so a window has at
  // most one timer per id.
  KillTimer(handle, id);
  Queue().Timers.push_back(TTimerEntry{handle, id, elapse, GetTickCount() + elapse, nullptr});
  return id;
}

bool KillTimer(HWND handle, std::uintptr_t id) {
  return std::erase_if(Queue().Timers, [&](const TTimerEntry& t) { return t.Window == handle && t.Id == id; }) > 0;
}

std::uintptr_t SetTimerProc(Cardinal elapse, std::function<void()> proc) {
  std::uintptr_t id = Queue().NextProcTimer++;
  Queue().Timers.push_back(TTimerEntry{0, id, elapse, GetTickCount() + elapse, std::move(proc)});
  return id;
}

bool KillTimerProc(std::uintptr_t id) { return KillTimer(0, id); }

// Window handles and both counters survive, so existing windows stay valid and an old callback
// timer id cannot match a newer timer.
void ResetMessageQueue() {
  TQueue& queue = Queue();
  queue.Posted.clear();
  queue.Timers.clear();
}
