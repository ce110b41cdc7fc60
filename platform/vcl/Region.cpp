/*
 * Holds sets of pixels as Cairo regions and keeps the clip state of a device context. The clip
 * functions change the state's Clip and HasClip together, then report the kind of the context's
 * effective clip, not of the stored region. Rectangles arrive in logical coordinates and pass
 * through DeviceRegion; regions are taken as device pixels unchanged.
 */
#include "platform/vcl/Region.h"

#include <cairo.h>

#include <algorithm>

#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Raster.h"

// Holds the Cairo reference that one TRegion owns, and keeps Cairo's types out of the header.
struct TRegion::Impl {
  cairo_region_t* Region;
};

namespace {

cairo_rectangle_int_t CairoRect(const TRect& rect) {
  // An inverted rectangle becomes an area of size zero, since Cairo's sizes must not be negative.
  return {rect.Left, rect.Top, std::max(0, rect.Width()), std::max(0, rect.Height())};
}

TRect FromCairoRect(const cairo_rectangle_int_t& rect) {
  return {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

}  // namespace

TRegion::TRegion() : FImpl(new Impl{cairo_region_create()}) {}

TRegion::TRegion(const TRect& rect) : FImpl(new Impl{nullptr}) {
  const cairo_rectangle_int_t area = CairoRect(rect);
  FImpl->Region = cairo_region_create_rectangle(&area);
}

// Copies the Cairo region itself, so changing one TRegion never shows in another.
TRegion::TRegion(const TRegion& other) : FImpl(new Impl{cairo_region_copy(other.FImpl->Region)}) {}

TRegion& TRegion::operator=(const TRegion& other) {
  // Combine with RGN_COPY can arrive here with the region itself.
  if (this == &other) return *this;
  cairo_region_t* copy = cairo_region_copy(other.FImpl->Region);
  cairo_region_destroy(FImpl->Region);
  FImpl->Region = copy;
  return *this;
}

// Defined here because the unique_ptr needs the complete Impl to delete it.
TRegion::~TRegion() { cairo_region_destroy(FImpl->Region); }

bool TRegion::Empty() const { return cairo_region_is_empty(FImpl->Region); }

bool TRegion::Contains(TPoint point) const { return cairo_region_contains_point(FImpl->Region, point.X, point.Y); }

TRect TRegion::Box() const {
  cairo_rectangle_int_t extents;
  cairo_region_get_extents(FImpl->Region, &extents);
  return FromCairoRect(extents);
}

std::vector<TRect> TRegion::Rects() const {
  std::vector<TRect> rects;
  const int count = cairo_region_num_rectangles(FImpl->Region);
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t rect;
    cairo_region_get_rectangle(FImpl->Region, i, &rect);
    rects.push_back(FromCairoRect(rect));
  }
  return rects;
}

// Only RGN_DIFF depends on the order: it takes other away from this region. An unknown mode
// changes nothing.
void TRegion::Combine(const TRegion& other, Integer mode) {
  cairo_region_t* self = FImpl->Region;
  const cairo_region_t* that = other.FImpl->Region;
  switch (mode) {
    case RGN_AND: cairo_region_intersect(self, that); break;
    case RGN_OR: cairo_region_union(self, that); break;
    case RGN_XOR: cairo_region_xor(self, that); break;
    case RGN_DIFF: cairo_region_subtract(self, that); break;
    // The assignment replaces the Cairo region, so self must not be used after it.
    case RGN_COPY: *this = other; break;
    default: break;
  }
}

void TRegion::Offset(Integer dx, Integer dy) { cairo_region_translate(FImpl->Region, dx, dy); }

namespace {

Integer RegionKind(const TRegion& region) {
  if (region.Empty()) return NULLREGION;
  return region.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Corners may come in any order: with the origin at (10, 20), the corners (5, 5) and (0, 0) give
// 10 to 15 across and 20 to 25 down.
TRegion DeviceRegion(HDC dc, Integer left, Integer top, Integer right, Integer bottom) {
  TRegion region(raster::Normalized(left, top, right, bottom));
  region.Offset(dc->Origin().X, dc->Origin().Y);
  return region;
}

}  // namespace

Integer IntersectClipRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom) {
  TDeviceContext::TState& state = dc->State();
  const TRegion area = DeviceRegion(dc, left, top, right, bottom);
  if (!state.HasClip) {
    state.Clip = area;
    state.HasClip = true;
  } else {
    state.Clip.Combine(area, RGN_AND);
  }
  return RegionKind(dc->EffectiveClip());
}

Integer ExcludeClipRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom) {
  TDeviceContext::TState& state = dc->State();
  if (!state.HasClip) {
    // Without a clip there is nothing to subtract from, so the whole bounds become the clip first.
    state.Clip = TRegion(dc->Bounds());
    state.HasClip = true;
  }
  state.Clip.Combine(DeviceRegion(dc, left, top, right, bottom), RGN_DIFF);
  return RegionKind(dc->EffectiveClip());
}

Integer SelectClipRgn(HDC dc, const TRegion* region) { return ExtSelectClipRgn(dc, region, RGN_COPY); }

Integer ExtSelectClipRgn(HDC dc, const TRegion* region, Integer mode) {
  TDeviceContext::TState& state = dc->State();
  if (region == nullptr) {
    // Only RGN_COPY accepts a null region, which removes the clip; other modes fail and leave the
    // state alone.
    if (mode != RGN_COPY) return RGN_ERROR;
    state.HasClip = false;
    state.Clip = TRegion();
    return SIMPLEREGION;
  }
  if (mode == RGN_COPY || !state.HasClip) {
    // With no clip yet, RGN_AND and RGN_OR take the region as it is, while RGN_DIFF and RGN_XOR
    // start from the context's bounds.
    state.Clip = mode == RGN_COPY || mode == RGN_AND || mode == RGN_OR ? *region : TRegion(dc->Bounds());
    if (mode == RGN_DIFF || mode == RGN_XOR) state.Clip.Combine(*region, mode);
    state.HasClip = true;
  } else {
    state.Clip.Combine(*region, mode);
  }
  return RegionKind(dc->EffectiveClip());
}

Integer GetClipRgn(HDC dc, TRegion& region) {
  // The caller's region is left unchanged in this case.
  if (!dc->State().HasClip) return 0;
  region = dc->State().Clip;
  return 1;
}

Integer GetClipBox(HDC dc, TRect& rect) {
  const TRegion clip = dc->EffectiveClip();
  rect = clip.Box();
  OffsetRect(rect, -dc->Origin().X, -dc->Origin().Y);
  return RegionKind(clip);
}

bool RectVisible(HDC dc, const TRect& rect) {
  TRegion area = DeviceRegion(dc, rect.Left, rect.Top, rect.Right, rect.Bottom);
  area.Combine(dc->EffectiveClip(), RGN_AND);
  return !area.Empty();
}
