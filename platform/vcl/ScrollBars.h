#pragma once
// The standard scroll bars of a window (WS_HSCROLL, WS_VSCROLL), and the scrolling and
// invalidation of a window's area.
//
// Range, page, position, tracking position and the enabled state of each bar are kept per
// window handle, with the system's rules: the page stays within the range (0 to
// Max - Min + 1) and the position within Min to Max - Max(page - 1, 0). A bar is shown while
// its style bit is set and its range is not empty; a shown bar takes SM_CXVSCROLL
// (SM_CYHSCROLL) pixels off the right (bottom) of the client area. A window's bars are
// forgotten when its handle goes (ForgetScrollBars). The control that owns the bars draws them
// (DrawScrollBar) and turns clicks on them into WM_HSCROLL and WM_VSCROLL codes
// (ScrollBarHitCode).
//
// Areas are in the window's client coordinates. Windows are painted from what they hold, so
// ScrollWindowEx invalidates the scrolled area instead of moving pixels; it records each call
// for inspection.

#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Types.h"

class TCanvas;

// Which scroll bars a control shows.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

constexpr Integer SB_HORZ = 0;
constexpr Integer SB_VERT = 1;

// Scroll codes of WM_HSCROLL and WM_VSCROLL (the low word of WParam; the high word is the
// thumb position for SB_THUMBPOSITION and SB_THUMBTRACK).
constexpr Word SB_LINEUP = 0;
constexpr Word SB_LINELEFT = 0;
constexpr Word SB_LINEDOWN = 1;
constexpr Word SB_LINERIGHT = 1;
constexpr Word SB_PAGEUP = 2;
constexpr Word SB_PAGELEFT = 2;
constexpr Word SB_PAGEDOWN = 3;
constexpr Word SB_PAGERIGHT = 3;
constexpr Word SB_THUMBPOSITION = 4;
constexpr Word SB_THUMBTRACK = 5;
constexpr Word SB_TOP = 6;
constexpr Word SB_LEFT = 6;
constexpr Word SB_BOTTOM = 7;
constexpr Word SB_RIGHT = 7;
constexpr Word SB_ENDSCROLL = 8;

constexpr Cardinal SIF_RANGE = 0x0001;
constexpr Cardinal SIF_PAGE = 0x0002;
constexpr Cardinal SIF_POS = 0x0004;
constexpr Cardinal SIF_DISABLENOSCROLL = 0x0008;
constexpr Cardinal SIF_TRACKPOS = 0x0010;
constexpr Cardinal SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

constexpr Cardinal ESB_ENABLE_BOTH = 0;
constexpr Cardinal ESB_DISABLE_BOTH = 3;

struct SCROLLINFO {
  Cardinal cbSize = sizeof(SCROLLINFO);
  Cardinal fMask = 0;
  Integer nMin = 0;
  Integer nMax = 0;
  Cardinal nPage = 0;
  Integer nPos = 0;
  Integer nTrackPos = 0;
};

// Sets the parts fMask names; returns the new position. With redraw a shown bar is painted
// again.
Integer SetScrollInfo(HWND window, Integer bar, const SCROLLINFO& info, bool redraw);
// Fills the parts fMask names; false for a window without that bar's record.
bool GetScrollInfo(HWND window, Integer bar, SCROLLINFO& info);
// False for a handle that is no window or a bar that is neither SB_HORZ nor SB_VERT.
bool SetScrollRange(HWND window, Integer bar, Integer minPos, Integer maxPos, bool redraw);
bool GetScrollRange(HWND window, Integer bar, Integer& minPos, Integer& maxPos);
// Returns the previous position.
Integer SetScrollPos(HWND window, Integer bar, Integer pos, bool redraw);
Integer GetScrollPos(HWND window, Integer bar);
bool ScrollBarShown(HWND window, Integer bar);
bool EnableScrollBar(HWND window, Integer bar, Cardinal arrows);
bool IsScrollBarEnabled(HWND window, Integer bar);
// The tracking position while the thumb is dragged (what SIF_TRACKPOS reads).
void SetScrollTrackPos(HWND window, Integer bar, Integer position);
void ForgetScrollBars(HWND window);

// Draws a bar into rect: arrows at both ends, the thumb in proportion to the page.
void DrawScrollBar(TCanvas& canvas, HWND window, Integer bar, const TRect& rect);
// The scroll code of a click at point within the bar drawn in rect: an arrow gives a line,
// the track before or after the thumb a page; the thumb itself gives SB_ENDSCROLL.
Word ScrollBarHitCode(HWND window, Integer bar, const TRect& rect, TPoint point);
// Where a shown bar lies beside the window's client area (in the coordinates of the window,
// whose client area starts at its top left); empty when the bar is not shown.
TRect ScrollBarRect(HWND window, Integer bar);
// Draws the window's shown bars at their places, and the square between the two.
void DrawScrollBars(TCanvas& canvas, HWND window);
// A press at point on a shown, enabled bar of the window: which bar, and the scroll code the
// press gives; false for a point elsewhere.
bool ScrollBarHit(HWND window, TPoint point, Integer& bar, Word& code);
// Where the thumb of the bar drawn in rect begins along the bar, and the position that puts
// it at start instead (within the range), for dragging the thumb.
Integer ScrollBarThumbStart(HWND window, Integer bar, const TRect& rect);
Integer ScrollBarPositionAt(HWND window, Integer bar, const TRect& rect, Integer start);

// Marks an area of the window (nullptr: all of it) for painting.
bool InvalidateRect(HWND window, const TRect* rect, bool erase);
// Paints what is invalid now.
bool UpdateWindow(HWND window);

constexpr Cardinal SW_INVALIDATE = 0x0002;
constexpr Cardinal SW_ERASE = 0x0004;

struct TScrollRecord {
  HWND Window = 0;
  Integer DX = 0;
  Integer DY = 0;
  TRect Area;
};
// Scrolls the area (nullptr: the client area) by dx, dy, clipped to clip when given.
Integer ScrollWindowEx(HWND window, Integer dx, Integer dy, const TRect* scroll, const TRect* clip, Cardinal flags);
// The scrolls since the last reset, oldest first.
const std::vector<TScrollRecord>& ScrollHistory();
void ResetScrollHistory();
