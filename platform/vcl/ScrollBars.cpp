#include "platform/vcl/ScrollBars.h"

#include <algorithm>
#include <map>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/WinApi.h"

namespace {

struct TBar {
  Integer Min = 0;
  Integer Max = 0;
  Integer Pos = 0;
};

struct TWindowBars {
  TBar Bars[2];
};

std::map<HWND, TWindowBars>& AllBars() {
  static std::map<HWND, TWindowBars> bars;
  return bars;
}

std::vector<TScrollRecord>& History() {
  static std::vector<TScrollRecord> history;
  return history;
}

TBar* FindBar(HWND handle, Integer bar) {
  if (bar != SB_HORZ && bar != SB_VERT) return nullptr;
  if (!IsWindowHandle(handle)) return nullptr;
  return &AllBars()[handle].Bars[bar];
}

void Clamp(TBar& bar) { bar.Pos = std::clamp(bar.Pos, std::min(bar.Min, bar.Max), std::max(bar.Min, bar.Max)); }

}  // namespace

bool SetScrollRange(HWND handle, Integer bar, Integer minPos, Integer maxPos, bool) {
  TBar* found = FindBar(handle, bar);
  if (found == nullptr) return false;
  found->Min = minPos;
  found->Max = maxPos;
  Clamp(*found);
  return true;
}

bool GetScrollRange(HWND handle, Integer bar, Integer& minPos, Integer& maxPos) {
  TBar* found = FindBar(handle, bar);
  if (found == nullptr) return false;
  minPos = found->Min;
  maxPos = found->Max;
  return true;
}

Integer SetScrollPos(HWND handle, Integer bar, Integer pos, bool) {
  TBar* found = FindBar(handle, bar);
  if (found == nullptr) return 0;
  const Integer old = found->Pos;
  found->Pos = pos;
  Clamp(*found);
  return old;
}

Integer GetScrollPos(HWND handle, Integer bar) {
  TBar* found = FindBar(handle, bar);
  return found != nullptr ? found->Pos : 0;
}

bool ScrollBarShown(HWND handle, Integer bar) {
  TWinControl* control = ControlOfHandle(handle);
  if (control == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return false;
  const Cardinal style = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
  if ((control->WindowStyle() & style) == 0) return false;
  auto found = AllBars().find(handle);
  return found != AllBars().end() && found->second.Bars[bar].Min != found->second.Bars[bar].Max;
}

void DropScrollBars(HWND handle) { AllBars().erase(handle); }

bool InvalidateRect(HWND handle, const TRect* rect, bool) {
  TWinControl* control = ControlOfHandle(handle);
  if (control == nullptr) return false;
  if (rect == nullptr) {
    control->Invalidate();
    return true;
  }
  TCustomForm* form = GetParentForm(control);
  if (form == nullptr || form == control || !control->Visible()) return true;
  TRect area;
  if (!IntersectRect(area, *rect, control->ClientRect())) return true;
  const TPoint origin = form->ScreenToClient(control->ClientToScreen({0, 0}));
  OffsetRect(area, origin.X, origin.Y);
  form->InvalidateArea(area);
  return true;
}

bool UpdateWindow(HWND handle) {
  TWinControl* control = ControlOfHandle(handle);
  if (control == nullptr) return false;
  control->Update();
  return true;
}

Integer ScrollWindowEx(HWND handle, Integer dx, Integer dy, const TRect* scroll, const TRect* clip, Cardinal) {
  TWinControl* control = ControlOfHandle(handle);
  if (control == nullptr) return 0;
  TRect area = scroll != nullptr ? *scroll : control->ClientRect();
  if (clip != nullptr) IntersectRect(area, area, *clip);
  History().push_back({handle, dx, dy, area});
  InvalidateRect(handle, &area, true);
  return 1;
}

const std::vector<TScrollRecord>& ScrollHistory() { return History(); }

void ResetScrollHistory() { History().clear(); }
