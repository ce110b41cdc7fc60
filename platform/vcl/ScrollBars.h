#pragma once
// The standard scroll bars of a window (WS_HSCROLL, WS_VSCROLL) and the scrolling and
// invalidation of a window's area.
//
// A bar is shown while its style bit is set and its range is not empty; a shown bar takes
// SM_CXVSCROLL (SM_CYHSCROLL) pixels off the right (bottom) of the client area. Positions
// are kept within the range. The bars are not drawn as widgets: the owning control paints
// what it wants there; scroll messages come from the program or the test.
//
// Areas are in the window's client coordinates. Windows are painted from what they hold, so
// ScrollWindowEx invalidates the scrolled area instead of moving pixels; it records the last
// call for inspection.

#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Types.h"

// Which bars a control has.
enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

constexpr Integer SB_HORZ = 0;
constexpr Integer SB_VERT = 1;

// The scroll codes of WM_HSCROLL and WM_VSCROLL (low word of WParam; the high word is the
// thumb position for SB_THUMBPOSITION and SB_THUMBTRACK).
constexpr Integer SB_LINEUP = 0;
constexpr Integer SB_LINEDOWN = 1;
constexpr Integer SB_PAGEUP = 2;
constexpr Integer SB_PAGEDOWN = 3;
constexpr Integer SB_THUMBPOSITION = 4;
constexpr Integer SB_THUMBTRACK = 5;
constexpr Integer SB_TOP = 6;
constexpr Integer SB_BOTTOM = 7;
constexpr Integer SB_ENDSCROLL = 8;

bool SetScrollRange(HWND handle, Integer bar, Integer minPos, Integer maxPos, bool redraw);
bool GetScrollRange(HWND handle, Integer bar, Integer& minPos, Integer& maxPos);
// Returns the previous position.
Integer SetScrollPos(HWND handle, Integer bar, Integer pos, bool redraw);
Integer GetScrollPos(HWND handle, Integer bar);
bool ScrollBarShown(HWND handle, Integer bar);
// Forgets the bars of a window that goes away.
void DropScrollBars(HWND handle);

// Marks an area of the window (nullptr: all of it) for painting.
bool InvalidateRect(HWND handle, const TRect* rect, bool erase);
// Paints what is invalid now.
bool UpdateWindow(HWND handle);

constexpr Cardinal SW_INVALIDATE = 0x0002;
constexpr Cardinal SW_ERASE = 0x0004;

struct TScrollRecord {
  HWND Window = 0;
  Integer DX = 0;
  Integer DY = 0;
  TRect Area;
};
// Scrolls the area (nullptr: the client area) by dx, dy, clipped to clip when given.
Integer ScrollWindowEx(HWND handle, Integer dx, Integer dy, const TRect* scroll, const TRect* clip, Cardinal flags);
// The scrolls since the last reset, oldest first.
const std::vector<TScrollRecord>& ScrollHistory();
void ResetScrollHistory();
