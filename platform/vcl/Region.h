#pragma once
// Regions (sets of pixels made of rectangles, over Cairo's regions) and the clip region of a
// device context: clip rectangles are given in logical coordinates, regions in device
// coordinates, as GDI has them.

#include <memory>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/Types.h"

class TDeviceContext;
using HDC = TDeviceContext*;

// Region results.
enum : Integer { RGN_ERROR = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
enum : Integer { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };

// A region: a set of pixels made of rectangles (device coordinates where a DC holds it).
class TRegion {
 public:
  TRegion();
  explicit TRegion(const TRect& rect);
  TRegion(const TRegion& other);
  TRegion& operator=(const TRegion& other);
  ~TRegion();

  bool Empty() const;
  bool Contains(TPoint point) const;
  TRect Box() const;
  std::vector<TRect> Rects() const;
  // Combines in place with a RGN_xxx mode.
  void Combine(const TRegion& other, Integer mode);
  void Offset(Integer dx, Integer dy);

 private:
  struct Impl;
  std::unique_ptr<Impl> FImpl;
};

// Clipping; rectangles in logical coordinates, regions in device coordinates as GDI has it.
Integer IntersectClipRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom);
Integer ExcludeClipRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom);
// nullptr removes the clip region.
Integer SelectClipRgn(HDC dc, const TRegion* region);
Integer ExtSelectClipRgn(HDC dc, const TRegion* region, Integer mode);
// 1 and the region when there is one, 0 when there is none.
Integer GetClipRgn(HDC dc, TRegion& region);
// The clip box in logical coordinates.
Integer GetClipBox(HDC dc, TRect& rect);
// Whether any pixel of a rectangle (logical coordinates) lies in the clip region.
bool RectVisible(HDC dc, const TRect& rect);
