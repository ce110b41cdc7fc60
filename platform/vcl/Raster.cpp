/*
 * Paints shapes with a device context's pen and brush onto its Cairo target, through binary raster
 * operations. The stroke, frame and curve functions wrap their geometry in a path builder and pass
 * it to PaintSolid or PaintBrush. A solid colour under R2_COPYPEN runs the builder straight on a
 * clipped TCairoDraw; other operations turn the path into a mask and combine colours pixel by
 * pixel. Builders work in logical coordinates, because the origin is applied before they run,
 * while masks, clips and hatch patterns are in device pixels.
 */
#include "platform/vcl/Raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <utility>

#include "platform/vcl/DeviceContext.h"

namespace raster {

namespace {

// The R2_ constants start at 1, so rop2 - 1 is the truth table itself, with bit (p << 1 | d)
// telling whether that combination gives a 1. R2_XORPEN is 7, so the table is 6 (binary 0110):
// indexes 1 and 2 are set, which gives (~p & d) | (p & ~d).
std::uint32_t Binary(Integer rop2, std::uint32_t p, std::uint32_t d) {
  const Byte table = static_cast<Byte>((rop2 - 1) & 0xF);
  std::uint32_t result = 0;
  for (int index = 0; index < 4; ++index) {
    if ((table >> index & 1) == 0) continue;
    result |= ((index & 2) ? p : ~p) & ((index & 1) ? d : ~d);
  }
  // The complements set the top byte as well; the mask brings the result back to a 24-bit colour.
  return result & 0xFFFFFF;
}

// Whether the hatch of a hatched brush covers a device pixel (an 8 x 8 pattern).
bool HatchCovers(Integer hatch, Integer x, Integer y) {
  // The pattern is anchored to device pixels and not to the shape, so the hatches of neighbouring
  // shapes meet. Masking with 7 also keeps negative coordinates in range: -1 becomes 7.
  const Integer u = x & 7;
  const Integer v = y & 7;
  switch (hatch) {
    case HS_HORIZONTAL: return v == 7;
    case HS_VERTICAL: return u == 7;
    case HS_FDIAGONAL: return u == v;
    case HS_BDIAGONAL: return u == 7 - v;
    case HS_CROSS: return u == 7 || v == 7;
    case HS_DIAGCROSS: return u == v || u == 7 - v;
    // An unknown hatch covers every pixel, so the brush then paints as a solid one.
    default: return true;
  }
}

// The rectangles form one path, so the clip is their union; an empty region leaves an empty path,
// which clips everything away. The context's matrix must map device coordinates when this is
// called, since the region is in device pixels.
void ClipTo(cairo_t* cr, const TRegion& region) {
  for (const TRect& rect : region.Rects()) cairo_rectangle(cr, rect.Left, rect.Top, rect.Width(), rect.Height());
  cairo_clip(cr);
}

// The device pixels a path covers, as an A8 mask over the part of box it reaches: the path is
// recorded first, so that only the pixels near it are visited.
struct TCoverage {
  // In device pixels; the mask's pixel (0, 0) is the box's top left corner.
  TRect Box;
  // Stays null when the path reaches nothing inside the clip. Otherwise the receiver of the struct
  // has to destroy it, as ForCoverage does.
  cairo_surface_t* Mask = nullptr;
};

// Plays the path twice: into an unbounded recording to learn its extent, then from the recording
// into a mask no larger than the extent and the clip box have in common. The builder itself runs
// only once.
TCoverage Cover(HDC dc, const TPathBuilder& path, const TRegion& clip) {
  cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_ALPHA, nullptr);
  cairo_t* cr = cairo_create(recording);
  cairo_translate(cr, dc->Origin().X, dc->Origin().Y);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  path(cr);
  cairo_destroy(cr);
  double x = 0, y = 0, width = 0, height = 0;
  cairo_recording_surface_ink_extents(recording, &x, &y, &width, &height);
  // Rounds outwards so that partly touched pixels stay in: ink from 2.3 with a width of 4.2 gives
  // 2 to 7.
  const TRect ink{static_cast<Integer>(std::floor(x)), static_cast<Integer>(std::floor(y)),
                  static_cast<Integer>(std::ceil(x + width)), static_cast<Integer>(std::ceil(y + height))};
  TCoverage coverage;
  if (!IntersectRect(coverage.Box, clip.Box(), ink)) {
    cairo_surface_destroy(recording);
    return coverage;
  }
  coverage.Mask = cairo_image_surface_create(CAIRO_FORMAT_A8, coverage.Box.Width(), coverage.Box.Height());
  cr = cairo_create(coverage.Mask);
  cairo_translate(cr, -coverage.Box.Left, -coverage.Box.Top);
  // Clipping to the region and not just to its box keeps the holes of a complex clip at zero in
  // the mask.
  ClipTo(cr, clip);
  cairo_set_source_surface(cr, recording, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(recording);
  cairo_surface_flush(coverage.Mask);
  return coverage;
}

// Applies a per-pixel operation wherever the path covers the target (within the clip).
void ForCoverage(HDC dc, const TPathBuilder& path, const std::function<void(TPixelAccess&, Integer, Integer)>& apply) {
  const TCoverage coverage = Cover(dc, path, dc->EffectiveClip());
  if (coverage.Mask == nullptr) return;
  const TRect& box = coverage.Box;
  const unsigned char* data = cairo_image_surface_get_data(coverage.Mask);
  // Rows of an image surface may be padded, so they are stepped by the stride and not by the box's
  // width.
  const int stride = cairo_image_surface_get_stride(coverage.Mask);
  TPixelAccess pixels(dc->Target());
  for (Integer y = 0; y < box.Height(); ++y) {
    for (Integer x = 0; x < box.Width(); ++x) {
      // A mask pixel counts from half coverage upwards.
      if (data[y * stride + x] < 128) continue;
      if (pixels.Inside(box.Left + x, box.Top + y)) apply(pixels, box.Left + x, box.Top + y);
    }
  }
  cairo_surface_destroy(coverage.Mask);
}

// On and off runs of the styled one-pixel pens.
std::vector<Integer> PenPattern(Integer style) {
  // Runs alternate on and off, starting with on. Each list has an even length, so the parity of
  // the run index still tells on from off after the pattern wraps round. An empty list stands for
  // a solid line.
  switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE: return {1, 1};
    default: return {};
  }
}

// The pixels of a line from a to b without b, as GDI's one-pixel lines have them.
std::vector<TPoint> LinePixels(TPoint a, TPoint b) {
  // Bresenham's algorithm with a single error term for all directions. From (0,0) to (3,1) the
  // error starts at 3 - 1 = 2 and the pixels are (0,0), (1,0) and (2,1). Equal end points give no
  // pixels.
  std::vector<TPoint> points;
  const Integer dx = std::abs(b.X - a.X);
  const Integer dy = -std::abs(b.Y - a.Y);
  const Integer sx = a.X < b.X ? 1 : -1;
  const Integer sy = a.Y < b.Y ? 1 : -1;
  Integer error = dx + dy;
  TPoint p = a;
  while (p != b) {
    points.push_back(p);
    // Both tests use the error from before the step, so x and y can move together in a diagonal
    // step.
    const Integer twice = 2 * error;
    if (twice >= dy) {
      error += dy;
      p.X += sx;
    }
    if (twice <= dx) {
      error += dx;
      p.Y += sy;
    }
  }
  return points;
}

// Widths of 0 and 1 both count as one pixel, but a geometric pen is never thin, even at width 1.
bool ThinPen(const LOGPEN& pen) { return pen.lopnWidth <= 1 && (pen.lopnStyle & PS_TYPE_MASK) != PS_GEOMETRIC; }

// A geometric pen with flat or square caps: its lines are bands of whole pixels.
bool SquarePen(const LOGPEN& pen) {
  return (pen.lopnStyle & PS_TYPE_MASK) == PS_GEOMETRIC && (pen.lopnStyle & PS_ENDCAP_MASK) != PS_ENDCAP_ROUND;
}

// The pixels across a band of width w centred on pixel p: an even width reaches one pixel
// further up or left, as GDI places it.
std::pair<Integer, Integer> Across(Integer p, Integer w) { return {p - w / 2, p - w / 2 + w}; }

// The box of an axis-aligned segment of a flat- or square-capped pen: along it from the lower
// end to the higher one, the higher left out, square caps half the width longer.
TRect BandOf(TPoint a, TPoint b, Integer w, bool square) {
  // The two cap lengths add up to w also when w is odd. For a square-capped pen of width 3 from
  // (2,5) to (6,5), cap is 1 and capEnd is 2, so the band runs from 1 to 8 across and from 4 to 7
  // down, right and bottom excluded.
  const Integer cap = square ? w / 2 : 0;
  const Integer capEnd = square ? w - w / 2 : 0;
  if (a.Y == b.Y) {
    const auto [top, bottom] = Across(a.Y, w);
    return {std::min(a.X, b.X) - cap, top, std::max(a.X, b.X) + capEnd, bottom};
  }
  const auto [left, right] = Across(a.X, w);
  return {left, std::min(a.Y, b.Y) - cap, right, std::max(a.Y, b.Y) + capEnd};
}


}  // namespace

TColorRef DeviceColor(HDC dc, TColorRef color) { return dc->Monochrome() ? MonoOf(color) : color & 0xFFFFFF; }

// Any style other than BS_HATCHED yields the brush colour everywhere, BS_NULL included, so a
// caller has to deal with the null brush first, as PaintBrush does.
std::optional<TColorRef> PatternAt(HDC dc, Integer x, Integer y) {
  const LOGBRUSH& brush = dc->State().Brush;
  if (brush.lbStyle != BS_HATCHED || HatchCovers(brush.lbHatch, x, y)) return DeviceColor(dc, brush.lbColor);
  if (dc->State().BkMode == OPAQUE) return DeviceColor(dc, dc->State().BkColor);
  return std::nullopt;
}

TCairoDraw::TCairoDraw(HDC dc, const TRect* logicalClip) : FContext(cairo_create(dc->Target())) {
  TRegion region = dc->EffectiveClip();
  if (logicalClip) {
    TRect clip = *logicalClip;
    // The optional clip comes in logical coordinates and is moved by the origin, because
    // EffectiveClip is in device pixels.
    OffsetRect(clip, dc->Origin().X, dc->Origin().Y);
    region.Combine(TRegion(clip), RGN_AND);
  }
  // Has to come before the translation: the region's rectangles are device pixels and would
  // otherwise be shifted by the origin a second time.
  ClipTo(FContext, region);
  cairo_translate(FContext, dc->Origin().X, dc->Origin().Y);
  cairo_set_antialias(FContext, CAIRO_ANTIALIAS_NONE);
}

TCairoDraw::~TCairoDraw() {
  // Completes pending drawing so that the pixels can be read directly afterwards. The target
  // belongs to the context, so it is fetched before the context is destroyed.
  cairo_surface_flush(cairo_get_target(FContext));
  cairo_destroy(FContext);
}

void PaintSolid(HDC dc, TColorRef color, Integer rop2, const TPathBuilder& path) {
  if (rop2 == R2_NOP) return;
  const TColorRef pen = DeviceColor(dc, color);
  // The result does not depend on what is already there, so Cairo can paint it without reading
  // pixels back.
  if (rop2 == R2_COPYPEN) {
    TCairoDraw cr(dc);
    cr.SetColor(pen);
    path(*cr);
    return;
  }
  const bool mono = dc->Monochrome();
  ForCoverage(dc, path, [&](TPixelAccess& pixels, Integer x, Integer y) {
    TColorRef result = Binary(rop2, pen, pixels.Get(x, y));
    pixels.Set(x, y, mono ? MonoOf(result) : result);
  });
}

// A hatched brush goes pixel by pixel even under R2_COPYPEN, since its colour depends on the
// position. Solid brushes are left to PaintSolid and its direct route.
void PaintBrush(HDC dc, const TPathBuilder& path) {
  const LOGBRUSH& brush = dc->State().Brush;
  if (brush.lbStyle == BS_NULL) return;
  if (brush.lbStyle == BS_SOLID) {
    PaintSolid(dc, brush.lbColor, dc->State().Rop2, path);
    return;
  }
  const Integer rop2 = dc->State().Rop2;
  const bool mono = dc->Monochrome();
  ForCoverage(dc, path, [&](TPixelAccess& pixels, Integer x, Integer y) {
    const std::optional<TColorRef> pattern = PatternAt(dc, x, y);
    // The gaps of a hatch in transparent mode stay untouched, whatever the raster operation.
    if (!pattern) return;
    TColorRef result = Binary(rop2, *pattern, pixels.Get(x, y));
    pixels.Set(x, y, mono ? MonoOf(result) : result);
  });
}

void PixelRects(cairo_t* cr, const std::vector<TPoint>& points) {
  // A run of pixels that step along one row or one column is one rectangle: a line's pixels
  // come in such runs, and a rectangle per pixel made a grid's lines slow.
  std::size_t i = 0;
  // The points (0,0), (1,0), (2,0), (3,1) become a 3 x 1 rectangle and a single pixel. A run ends
  // as soon as the step changes.
  while (i < points.size()) {
    const TPoint first = points[i];
    TPoint last = first;
    std::size_t next = i + 1;
    if (next < points.size()) {
      const TPoint step{points[next].X - first.X, points[next].Y - first.Y};
      // True only for a step of one pixel along a row or a column; a diagonal step or a repeated
      // point leaves the first pixel as a rectangle of its own.
      if (std::abs(step.X) + std::abs(step.Y) == 1) {
        while (next < points.size() && points[next].X - last.X == step.X && points[next].Y - last.Y == step.Y) {
          last = points[next++];
        }
      }
    }
    // Runs may go left or up, so the corner is the smaller of the two ends.
    cairo_rectangle(cr, std::min(first.X, last.X), std::min(first.Y, last.Y), std::abs(last.X - first.X) + 1,
                    std::abs(last.Y - first.Y) + 1);
    i = next;
  }
  cairo_fill(cr);
}

namespace {

// Lines of a geometric pen with flat or square caps. Axis-aligned segments cover whole pixel
// bands and the pen's square at each inner vertex (the mitre of a right angle); slanted
// segments go through Cairo with the pen's caps.
void StrokeSquareCapped(HDC dc, const LOGPEN& pen, const std::vector<TPoint>& vertices) {
  const Integer w = std::max(1, pen.lopnWidth);
  const bool square = (pen.lopnStyle & PS_ENDCAP_MASK) == PS_ENDCAP_SQUARE;
  // All bands, joints and slanted strokes go through one PaintSolid call, so a pixel where they
  // overlap is combined just once. Separate calls under R2_XORPEN would undo each other there.
  PaintSolid(dc, pen.lopnColor, dc->State().Rop2, [&](cairo_t* cr) {
    for (std::size_t i = 1; i < vertices.size(); ++i) {
      const TPoint a = vertices[i - 1];
      const TPoint b = vertices[i];
      if (a == b || (a.X != b.X && a.Y != b.Y)) continue;
      const TRect band = BandOf(a, b, w, square);
      cairo_rectangle(cr, band.Left, band.Top, band.Width(), band.Height());
      // The last vertex has no joint; its end is shaped by the cap in BandOf.
      if (i + 1 == vertices.size()) continue;
      const auto [left, right] = Across(b.X, w);
      const auto [top, bottom] = Across(b.Y, w);
      cairo_rectangle(cr, left, top, right - left, bottom - top);
    }
    // Filling also clears the path, so the bands are not stroked again below.
    cairo_fill(cr);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, square ? CAIRO_LINE_CAP_SQUARE : CAIRO_LINE_CAP_BUTT);
    for (std::size_t i = 1; i < vertices.size(); ++i) {
      const TPoint a = vertices[i - 1];
      const TPoint b = vertices[i];
      if (a.X == b.X || a.Y == b.Y) continue;
      // Integer points name pixels; the added half puts the line through their centres.
      cairo_move_to(cr, a.X + 0.5, a.Y + 0.5);
      cairo_line_to(cr, b.X + 0.5, b.Y + 0.5);
      cairo_stroke(cr);
    }
  });
}

}  // namespace

// Takes one of three routes by pen: bands for flat and square caps, one round-joined Cairo stroke
// for other wide pens, and explicit pixel lists for thin pens, which allow exact dash runs.
void StrokeSegments(HDC dc, const std::vector<TPoint>& vertices) {
  const LOGPEN& pen = dc->State().Pen;
  if (PenLineStyle(pen) == PS_NULL || vertices.size() < 2) return;
  if (SquarePen(pen)) {
    StrokeSquareCapped(dc, pen, vertices);
    return;
  }
  if (!ThinPen(pen)) {
    PaintSolid(dc, pen.lopnColor, dc->State().Rop2, [&](cairo_t* cr) {
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
      cairo_set_line_width(cr, pen.lopnWidth);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      cairo_move_to(cr, vertices[0].X + 0.5, vertices[0].Y + 0.5);
      for (std::size_t i = 1; i < vertices.size(); ++i) cairo_line_to(cr, vertices[i].X + 0.5, vertices[i].Y + 0.5);
      cairo_stroke(cr);
    });
    return;
  }
  // Each segment omits its end pixel and the next one starts with it, so a corner appears once and
  // takes up one step of the dash pattern.
  std::vector<TPoint> pixels;
  for (std::size_t i = 1; i < vertices.size(); ++i) {
    const std::vector<TPoint> segment = LinePixels(vertices[i - 1], vertices[i]);
    pixels.insert(pixels.end(), segment.begin(), segment.end());
  }
  const std::vector<Integer> pattern = PenPattern(PenLineStyle(pen));
  if (pattern.empty()) {
    PaintSolid(dc, pen.lopnColor, dc->State().Rop2, [&](cairo_t* cr) { PixelRects(cr, pixels); });
    return;
  }
  std::vector<TPoint> on;
  std::vector<TPoint> off;
  // The run index and the pixels left in it carry on across vertices, so dashes do not restart at
  // corners. With PS_DOT, pixels 0 to 2 are on, 3 to 5 off, and 6 is on again.
  std::size_t run = 0;
  Integer left = pattern[0];
  for (const TPoint& point : pixels) {
    (run % 2 == 0 ? on : off).push_back(point);
    if (--left > 0) continue;
    run = (run + 1) % pattern.size();
    left = pattern[run];
  }
  PaintSolid(dc, pen.lopnColor, dc->State().Rop2, [&](cairo_t* cr) { PixelRects(cr, on); });
  // The gaps of a styled line take the background colour in opaque mode, as in GDI.
  if (dc->State().BkMode == OPAQUE) {
    PaintSolid(dc, dc->State().BkColor, dc->State().Rop2, [&](cairo_t* cr) { PixelRects(cr, off); });
  }
}

TRect Normalized(Integer left, Integer top, Integer right, Integer bottom) {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
}

void FillRectPath(cairo_t* cr, const TRect& rect) {
  if (rect.IsEmpty()) return;
  cairo_rectangle(cr, rect.Left, rect.Top, rect.Width(), rect.Height());
  cairo_fill(cr);
}

void FrameWithPen(HDC dc, const TRect& box) {
  const LOGPEN& pen = dc->State().Pen;
  if (PenLineStyle(pen) == PS_NULL || box.IsEmpty()) return;
  if (ThinPen(pen)) {
    // Right and bottom lie outside the box, so the corners sit one pixel further in. The first
    // corner is repeated to close the outline: a 4 x 3 box gives 3 + 2 + 3 + 2 = 10 pixels.
    const TPoint corners[] = {{box.Left, box.Top}, {box.Right - 1, box.Top}, {box.Right - 1, box.Bottom - 1},
                              {box.Left, box.Bottom - 1}, {box.Left, box.Top}};
    // In a box one pixel wide or high the walk out and back would pass over the same pixels, so
    // the box is filled instead, without the line style.
    if (box.Width() == 1 || box.Height() == 1) {
      PaintSolid(dc, pen.lopnColor, dc->State().Rop2, [&](cairo_t* cr) { FillRectPath(cr, box); });
      return;
    }
    StrokeSegments(dc, std::vector<TPoint>(std::begin(corners), std::end(corners)));
    return;
  }
  const Integer w = pen.lopnWidth;
  PaintSolid(dc, pen.lopnColor, dc->State().Rop2, [&](cairo_t* cr) {
    // Both rectangles run the same way round, so the inner one becomes a hole only under the
    // even-odd rule.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, box.Left, box.Top, box.Width(), box.Height());
    // A box 10 wide with a pen of 3 keeps a hole of 4; at 6 or less there is no room for one and
    // the pen fills the whole box.
    if (box.Width() > 2 * w && box.Height() > 2 * w) {
      cairo_rectangle(cr, box.Left + w, box.Top + w, box.Width() - 2 * w, box.Height() - 2 * w);
    }
    cairo_fill(cr);
  });
}

TRect BrushInterior(HDC dc, const TRect& box) {
  const LOGPEN& pen = dc->State().Pen;
  TRect inner = box;
  if (PenLineStyle(pen) == PS_NULL) {
    inner.Right -= 1;
    inner.Bottom -= 1;
    return inner;
  }
  // A width of 0 still draws one pixel, so at least one pixel is taken off each side. A pen of 3
  // turns the span 0 to 20 into 3 to 17.
  const Integer w = std::max(1, pen.lopnWidth);
  InflateRect(inner, -w, -w);
  return inner;
}

void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
  // A zero scale has no inverse and would put the Cairo context into an error state.
  if (rx <= 0 || ry <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
  // Drops the scaling but keeps the path, so a later stroke has the same width all round.
  cairo_restore(cr);
}

void RoundRectPath(cairo_t* cr, double left, double top, double right, double bottom, double rx, double ry) {
  // Radii are capped at half the side so that opposite corners cannot overlap: a width of 10
  // reduces an rx of 8 to 5.
  rx = std::min(rx, (right - left) / 2);
  ry = std::min(ry, (bottom - top) / 2);
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    return;
  }
  auto corner = [&](double cx, double cy, double from) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_arc(cr, 0, 0, 1, from, from + std::numbers::pi / 2);
    cairo_restore(cr);
  };
  // Keeps the first arc from being joined to an earlier current point. The straight sides need no
  // calls, because cairo_arc draws a line from the end of the previous corner.
  cairo_new_sub_path(cr);
  // Angles grow clockwise as y points down, so -pi/2 is the top, and the corners follow from top
  // right round to top left.
  corner(right - rx, top + ry, -std::numbers::pi / 2);
  corner(right - rx, bottom - ry, 0);
  corner(left + rx, bottom - ry, std::numbers::pi / 2);
  corner(left + rx, top + ry, std::numbers::pi);
  cairo_close_path(cr);
}

// Calls shape twice with different insets, so it must only build the path and leave filling and
// stroking to this function.
void CurveInBox(HDC dc, const std::function<void(cairo_t*, double inset)>& shape) {
  const LOGPEN& pen = dc->State().Pen;
  const bool hasPen = PenLineStyle(pen) != PS_NULL;
  const double w = hasPen ? std::max(1, pen.lopnWidth) : 0;
  PaintBrush(dc, [&](cairo_t* cr) {
    // The fill starts where the pen's inner edge ends: with a pen of 4 it is inset by 4, while the
    // outline is inset by 2 and covers 0 to 4.
    shape(cr, hasPen ? w : 0.5);
    cairo_fill(cr);
  });
  if (!hasPen) return;
  PaintSolid(dc, pen.lopnColor, dc->State().Rop2, [&](cairo_t* cr) {
    cairo_set_line_width(cr, w);
    shape(cr, w / 2);
    cairo_stroke(cr);
  });
}

}  // namespace raster
