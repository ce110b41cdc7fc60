/*
 * Builds, tests and combines rectangles whose Right and Bottom edges lie just outside. The
 * functions share no state and do not sort edges, so swapped edges stay swapped and make a
 * rectangle empty.
 */
#include "platform/vcl/Types.h"

#include <algorithm>
#include <cstdint>

#include "platform/vcl/ClampedSum.h"

TPoint Point(Integer x, Integer y) { return {x, y}; }

TSize Size(Integer cx, Integer cy) { return {cx, cy}; }

TRect Rect(Integer left, Integer top, Integer right, Integer bottom) { return {left, top, right, bottom}; }

TRect Rect(TPoint topLeft, TPoint bottomRight) { return {topLeft.X, topLeft.Y, bottomRight.X, bottomRight.Y}; }

TRect Bounds(Integer left, Integer top, Integer width, Integer height) {
  return {left, top, ClampedSum(left, width), ClampedSum(top, height)};
}

bool PtInRect(const TRect& rect, TPoint point) {
  return point.X >= rect.Left && point.X < rect.Right && point.Y >= rect.Top && point.Y < rect.Bottom;
}

bool IsRectEmpty(const TRect& rect) { return rect.IsEmpty(); }

bool EqualRect(const TRect& a, const TRect& b) { return a == b; }

void SetRect(TRect& rect, Integer left, Integer top, Integer right, Integer bottom) {
  rect = {left, top, right, bottom};
}

void SetRectEmpty(TRect& rect) { rect = {}; }

void InflateRect(TRect& rect, Integer dx, Integer dy) {
  rect.Left -= dx;
  rect.Top -= dy;
  rect.Right += dx;
  rect.Bottom += dy;
}

void OffsetRect(TRect& rect, Integer dx, Integer dy) {
  rect.Left += dx;
  rect.Top += dy;
  rect.Right += dx;
  rect.Bottom += dy;
}

// The result is built in a local first, so dest may be the same object as a or b. Rectangles that
// only touch have no common part: spans 0..10 and 10..20 give Left 10 and Right 10, which is
// empty.
bool IntersectRect(TRect& dest, const TRect& a, const TRect& b) {
  TRect result{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
               std::min(a.Bottom, b.Bottom)};
  if (result.IsEmpty()) {
    dest = {};
    return false;
  }
  dest = result;
  return true;
}

bool UnionRect(TRect& dest, const TRect& a, const TRect& b) {
  if (a.IsEmpty()) {
    dest = b.IsEmpty() ? TRect{} : b;
    return !dest.IsEmpty();
  }
  if (b.IsEmpty()) {
    dest = a;
    return true;
  }
  dest = {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
  return true;
}

// The edges are added in 64 bits, because two large edges can exceed an Integer. Halves round
// toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
TPoint CenterPoint(const TRect& rect) {
  return {static_cast<Integer>((std::int64_t{rect.Left} + rect.Right) / 2),
          static_cast<Integer>((std::int64_t{rect.Top} + rect.Bottom) / 2)};
}
