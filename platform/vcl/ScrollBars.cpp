/*
 * Keeps one record per window handle and bar in a shared map, and derives from it what is shown,
 * drawn and hit. The position and range setters end in SetScrollInfo, which limits the values and
 * asks the parent form to repaint the bar. Drawing, hit testing and thumb dragging share Geometry
 * and Thumb, so they agree on pixels. ScrollBarRect is empty for a hidden bar, which callers use
 * as their test. ForgetScrollBars must run when a handle goes, or a later window with the same
 * handle would inherit its records.
 */
#include "platform/vcl/ScrollBars.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/WinApi.h"

namespace {

struct TBarState {
  SCROLLINFO Info;
  bool Enabled = true;
};

// Indexing this map creates a default record (enabled, range 0 to 0); the readers use find, so a
// query adds nothing.
std::map<std::pair<HWND, Integer>, TBarState>& Bars() {
  static std::map<std::pair<HWND, Integer>, TBarState> bars;
  return bars;
}

bool IsBarOfWindow(HWND window, Integer bar) {
  return (bar == SB_HORZ || bar == SB_VERT) && IsWindowHandle(window);
}

std::vector<TScrollRecord>& History() {
  static std::vector<TScrollRecord> history;
  return history;
}

// The highest position that still leaves a full page in view: range 0 to 99 with page 10 gives 99
// - 9 = 90. Pages 0 and 1 both give nMax.
Integer MaxPosition(const SCROLLINFO& info) {
  return info.nMax - std::max(static_cast<Integer>(info.nPage) - 1, 0);
}

struct TBarGeometry {
  bool Vertical;
  Integer Along;   // the start of the bar along its length
  Integer Length;  // its length
  Integer Arrow;   // the size of each arrow
};

// Arrows are as long as the bar is thick, but take at most half the length each: a bar 16 by 100
// has arrows of 16, one 16 by 20 has arrows of 10 and no track.
TBarGeometry Geometry(Integer bar, const TRect& rect) {
  const bool vertical = bar == SB_VERT;
  const Integer length = vertical ? rect.Height() : rect.Width();
  const Integer thickness = vertical ? rect.Width() : rect.Height();
  return {vertical, vertical ? rect.Top : rect.Left, length, std::min(thickness, length / 2)};
}

// The thumb's start and end along the bar, between the arrows.
std::pair<Integer, Integer> Thumb(const SCROLLINFO& info, const TBarGeometry& g) {
  const Integer trackStart = g.Along + g.Arrow;
  const Integer trackLength = g.Length - 2 * g.Arrow;
  const Integer span = std::max(info.nMax - info.nMin + 1, 1);
  const Integer page = std::max(static_cast<Integer>(info.nPage), 1);
  // With a track of 68 pixels, range 0 to 99 and page 10, the share is 6 pixels, raised to 8. The
  // inner min keeps the lower bound from passing the upper on a track shorter than 8, which
  // std::clamp does not allow.
  const Integer length = std::clamp(trackLength * page / span, std::min(8, trackLength), trackLength);
  // At least 1, since a page that covers the whole range leaves no room and would divide by zero
  // below.
  const Integer room = std::max(MaxPosition(info) - info.nMin, 1);
  // The position is spread over the track the thumb leaves free: from 16, with 60 pixels free and
  // room 90, position 45 starts at 16 + 60 * 45 / 90 = 46, and position 90 at 76, where the thumb
  // ends against the second arrow.
  const Integer start = trackStart + (trackLength - length) * (info.nPos - info.nMin) / room;
  return {start, start + length};
}

// Marks an area of a control (in its own coordinates) for painting in its form.
void InvalidateInForm(const TWinControl& control, TRect area) {
  TCustomForm* form = GetParentForm(&control);
  if (form == nullptr || form == &control || !control.Visible()) return;
  const TPoint origin = form->ScreenToClient(control.ClientToScreen({0, 0}));
  OffsetRect(area, origin.X, origin.Y);
  form->InvalidateArea(area);
}

}  // namespace

Integer SetScrollInfo(HWND window, Integer bar, const SCROLLINFO& info, bool redraw) {
  SCROLLINFO& kept = Bars()[{window, bar}].Info;
  // The order matters: the page is limited by the range, and the position by both, so a new range
  // alone also corrects the kept page and position. Shrinking 0 to 99 (page 10, position 90) to 0
  // to 49 moves the position to 40.
  if ((info.fMask & SIF_RANGE) != 0) {
    kept.nMin = info.nMin;
    // A reversed range collapses to the single value nMin, which keeps the bounds of the clamp
    // below in order.
    kept.nMax = std::max(info.nMax, info.nMin);
  }
  if ((info.fMask & SIF_PAGE) != 0) kept.nPage = info.nPage;
  kept.nPage = std::min(kept.nPage, static_cast<Cardinal>(kept.nMax - kept.nMin + 1));
  if ((info.fMask & SIF_POS) != 0) kept.nPos = info.nPos;
  kept.nPos = std::clamp(kept.nPos, kept.nMin, std::max(MaxPosition(kept), kept.nMin));
  // A bar lies outside the client area, to which InvalidateRect keeps.
  const TRect area = ScrollBarRect(window, bar);
  // A non-empty area means ScrollBarShown found the control, so the pointer needs no test.
  if (redraw && !area.IsEmpty()) InvalidateInForm(*ControlOfHandle(window), area);
  return kept.nPos;
}

// Fields the mask leaves out, and the whole of info when there is no record, stay as the caller
// set them.
bool GetScrollInfo(HWND window, Integer bar, SCROLLINFO& info) {
  const auto it = Bars().find({window, bar});
  if (it == Bars().end()) return false;
  const SCROLLINFO& kept = it->second.Info;
  if ((info.fMask & SIF_RANGE) != 0) {
    info.nMin = kept.nMin;
    info.nMax = kept.nMax;
  }
  if ((info.fMask & SIF_PAGE) != 0) info.nPage = kept.nPage;
  if ((info.fMask & SIF_POS) != 0) info.nPos = kept.nPos;
  if ((info.fMask & SIF_TRACKPOS) != 0) info.nTrackPos = kept.nTrackPos;
  return true;
}

bool SetScrollRange(HWND window, Integer bar, Integer minPos, Integer maxPos, bool redraw) {
  if (!IsBarOfWindow(window, bar)) return false;
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  info.nMin = minPos;
  info.nMax = maxPos;
  SetScrollInfo(window, bar, info, redraw);
  return true;
}

bool GetScrollRange(HWND window, Integer bar, Integer& minPos, Integer& maxPos) {
  if (!IsBarOfWindow(window, bar)) return false;
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  if (!GetScrollInfo(window, bar, info)) info.nMin = info.nMax = 0;
  minPos = info.nMin;
  maxPos = info.nMax;
  return true;
}

Integer SetScrollPos(HWND window, Integer bar, Integer pos, bool redraw) {
  if (!IsBarOfWindow(window, bar)) return 0;
  const Integer old = GetScrollPos(window, bar);
  SCROLLINFO info;
  info.fMask = SIF_POS;
  info.nPos = pos;
  SetScrollInfo(window, bar, info, redraw);
  return old;
}

Integer GetScrollPos(HWND window, Integer bar) {
  SCROLLINFO info;
  info.fMask = SIF_POS;
  return GetScrollInfo(window, bar, info) ? info.nPos : 0;
}

bool ScrollBarShown(HWND window, Integer bar) {
  TWinControl* control = ControlOfHandle(window);
  if (control == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return false;
  const Cardinal style = bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
  if ((control->WindowStyle() & style) == 0) return false;
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  // The page plays no part: a bar whose page covers its whole range is still shown.
  return GetScrollInfo(window, bar, info) && info.nMin != info.nMax;
}

bool EnableScrollBar(HWND window, Integer bar, Cardinal arrows) {
  Bars()[{window, bar}].Enabled = arrows != ESB_DISABLE_BOTH;
  return true;
}

bool IsScrollBarEnabled(HWND window, Integer bar) {
  const auto it = Bars().find({window, bar});
  return it == Bars().end() || it->second.Enabled;
}

void SetScrollTrackPos(HWND window, Integer bar, Integer position) { Bars()[{window, bar}].Info.nTrackPos = position; }

void ForgetScrollBars(HWND window) {
  std::erase_if(Bars(), [window](const auto& entry) { return entry.first.first == window; });
}

void DrawScrollBar(TCanvas& canvas, HWND window, Integer bar, const TRect& rect) {
  canvas.Brush()->SetColor(clScrollBar);
  canvas.FillRect(rect);
  const TBarGeometry g = Geometry(bar, rect);
  const auto part = [&](Integer from, Integer to) {
    return g.Vertical ? Rect(rect.Left, from, rect.Right, to) : Rect(from, rect.Top, to, rect.Bottom);
  };
  canvas.Brush()->SetColor(clBtnFace);
  canvas.Pen()->SetColor(clBtnShadow);
  canvas.Rectangle(part(g.Along, g.Along + g.Arrow));
  canvas.Rectangle(part(g.Along + g.Length - g.Arrow, g.Along + g.Length));
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  // A disabled bar, or one without a record, keeps its arrows but gets no thumb.
  if (!IsScrollBarEnabled(window, bar) || !GetScrollInfo(window, bar, info)) return;
  const auto [start, end] = Thumb(info, g);
  canvas.Rectangle(part(start, end));
}

Word ScrollBarHitCode(HWND window, Integer bar, const TRect& rect, TPoint point) {
  const TBarGeometry g = Geometry(bar, rect);
  const Integer at = g.Vertical ? point.Y : point.X;
  if (at < g.Along + g.Arrow) return SB_LINEUP;
  if (at >= g.Along + g.Length - g.Arrow) return SB_LINEDOWN;
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  if (!GetScrollInfo(window, bar, info)) return SB_ENDSCROLL;
  const auto [start, end] = Thumb(info, g);
  // The thumb's end is exclusive: for a thumb from 46 to 54, 45 pages up, 46 to 53 hit the thumb
  // and 54 pages down.
  if (at < start) return SB_PAGEUP;
  if (at >= end) return SB_PAGEDOWN;
  return SB_ENDSCROLL;
}

TRect ScrollBarRect(HWND window, Integer bar) {
  const TWinControl* control = ControlOfHandle(window);
  if (control == nullptr || !ScrollBarShown(window, bar)) return {};
  const TRect client = control->ClientRect();
  if (bar == SB_VERT) return Rect(client.Right, 0, client.Right + GetWindowMetric(SM_CXVSCROLL), client.Bottom);
  return Rect(0, client.Bottom, client.Right, client.Bottom + GetWindowMetric(SM_CYHSCROLL));
}

void DrawScrollBars(TCanvas& canvas, HWND window) {
  for (const Integer bar : {SB_HORZ, SB_VERT}) {
    const TRect rect = ScrollBarRect(window, bar);
    if (!rect.IsEmpty()) DrawScrollBar(canvas, window, bar, rect);
  }
  const TRect horizontal = ScrollBarRect(window, SB_HORZ);
  const TRect vertical = ScrollBarRect(window, SB_VERT);
  if (horizontal.IsEmpty() || vertical.IsEmpty()) return;
  // The square where the two bars meet.
  canvas.Brush()->SetColor(clBtnFace);
  canvas.FillRect(Rect(vertical.Left, horizontal.Top, vertical.Right, horizontal.Bottom));
}

bool ScrollBarHit(HWND window, TPoint point, Integer& bar, Word& code) {
  for (const Integer each : {SB_HORZ, SB_VERT}) {
    const TRect rect = ScrollBarRect(window, each);
    if (!PtInRect(rect, point) || !IsScrollBarEnabled(window, each)) continue;
    bar = each;
    code = ScrollBarHitCode(window, each, rect, point);
    return true;
  }
  return false;
}

Integer ScrollBarThumbStart(HWND window, Integer bar, const TRect& rect) {
  const TBarGeometry g = Geometry(bar, rect);
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  if (!GetScrollInfo(window, bar, info)) return g.Along + g.Arrow;
  return Thumb(info, g).first;
}

Integer ScrollBarPositionAt(HWND window, Integer bar, const TRect& rect, Integer start) {
  const TBarGeometry g = Geometry(bar, rect);
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  if (!GetScrollInfo(window, bar, info)) return 0;
  const auto [first, end] = Thumb(info, g);
  const Integer free = g.Length - 2 * g.Arrow - (end - first);
  const Integer last = std::max(MaxPosition(info), info.nMin);
  // A thumb that fills the track cannot move, and the division below needs free above 0.
  if (free <= 0) return info.nMin;
  const Integer offset = std::clamp(start - g.Along - g.Arrow, 0, free);
  // The inverse of Thumb, where adding half of free rounds to the nearest position. With 60 pixels
  // free and positions 0 to 90, start 46 behind an arrow of 16 is offset 30, giving (2700 + 30) /
  // 60 = 45, the position Thumb draws there.
  return info.nMin + (offset * (last - info.nMin) + free / 2) / free;
}

bool InvalidateRect(HWND handle, const TRect* rect, bool) {
  TWinControl* control = ControlOfHandle(handle);
  if (control == nullptr) return false;
  if (rect == nullptr) {
    control->Invalidate();
    return true;
  }
  TRect area;
  if (IntersectRect(area, *rect, control->ClientRect())) InvalidateInForm(*control, area);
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
  // The record holds the area after clipping to clip but before InvalidateRect limits it to the
  // client area.
  History().push_back({handle, dx, dy, area});
  InvalidateRect(handle, &area, true);
  return 1;
}

const std::vector<TScrollRecord>& ScrollHistory() { return History(); }

void ResetScrollHistory() { History().clear(); }
