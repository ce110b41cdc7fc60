/*
 * Draws in the manner of GDI on a cairo image surface. A TDeviceContext holds the target, a fixed
 * bounds rectangle and one state record (origin, clip, colours, pen, brush, font) that the free
 * functions read and change through the HDC. Shapes are handed to the painting helpers as cairo
 * paths or point lists, while the blits work on the target's pixels within EffectiveClip; edges
 * and buttons are built from the filled rectangles and polygons. Callers give logical coordinates;
 * adding the origin turns them into the target's pixels, in which bounds and clip are kept.
 */
#include "platform/vcl/DeviceContext.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#include "platform/vcl/Graphics.h"

using namespace raster;

// The context keeps its own reference to the surface, which the destructor drops. Bounds are in
// the target's pixels, not moved by the origin, and are cut to the surface; bounds that miss the
// surface leave an empty area, so nothing passes the clip, while a null pointer means the whole
// surface.
TDeviceContext::TDeviceContext(cairo_surface_t* target, TPoint origin, const TRect* bounds)
    : FTarget(cairo_surface_reference(target)) {
  const TRect whole{0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
  if (bounds == nullptr || !IntersectRect(FBounds, whole, *bounds)) FBounds = bounds ? TRect{} : whole;
  FState.Origin = origin;
}

TDeviceContext::~TDeviceContext() { cairo_surface_destroy(FTarget); }

void TDeviceContext::SetOrigin(TPoint origin) { FState.Origin = origin; }

// The returned level counts from 1 and is the number Restore takes to come back to this state.
Integer TDeviceContext::Save() {
  FSaved.push_back(FState);
  return static_cast<Integer>(FSaved.size());
}

// A positive level names a saved state, a negative one counts back from the newest. With three
// states saved, -1 becomes 3 + 1 - 1 = 3, and -3 becomes 1. The chosen state and those saved after
// it are dropped; a level outside 1 to count changes nothing and gives False.
bool TDeviceContext::Restore(Integer level) {
  const Integer count = static_cast<Integer>(FSaved.size());
  if (level < 0) level = count + 1 + level;
  if (level < 1 || level > count) return false;
  FState = FSaved[level - 1];
  FSaved.resize(level - 1);
  return true;
}

// Works on a copy, so callers may combine the result further without changing the context. HasClip
// tells an empty clip, which lets nothing through, from no clip at all, which leaves the bounds.
TRegion TDeviceContext::EffectiveClip() const {
  TRegion region(FBounds);
  if (FState.HasClip) region.Combine(FState.Clip, RGN_AND);
  return region;
}

// ---- State calls

TColorRef SetTextColor(HDC dc, TColorRef color) { return std::exchange(dc->State().TextColor, color & 0xFFFFFF); }
TColorRef GetTextColor(HDC dc) { return dc->State().TextColor; }
// The top byte is masked off because the blits compare this colour for equality with 24-bit pixel
// values.
TColorRef SetBkColor(HDC dc, TColorRef color) { return std::exchange(dc->State().BkColor, color & 0xFFFFFF); }
TColorRef GetBkColor(HDC dc) { return dc->State().BkColor; }

// An unknown mode leaves the state alone and answers 0; otherwise the answer is the mode before,
// for putting it back later.
Integer SetBkMode(HDC dc, Integer mode) {
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(dc->State().BkMode, mode);
}

Integer GetBkMode(HDC dc) { return dc->State().BkMode; }
Integer SetTextCharacterExtra(HDC dc, Integer extra) { return std::exchange(dc->State().CharacterExtra, extra); }
Integer GetTextCharacterExtra(HDC dc) { return dc->State().CharacterExtra; }

Integer SetROP2(HDC dc, Integer rop2) {
  if (rop2 < R2_BLACK || rop2 > R2_WHITE) return 0;
  return std::exchange(dc->State().Rop2, rop2);
}

Integer GetROP2(HDC dc) { return dc->State().Rop2; }
// Hands back the font that was selected, so the caller can select it again when done.
HFONT SelectObject(HDC dc, HFONT font) { return std::exchange(dc->State().Font, font); }
HFONT GetCurrentFont(HDC dc) { return dc->State().Font; }
// Unlike the font, the old pen and brush are not returned; a caller that must bring them back
// wraps its drawing in SaveDC and RestoreDC, as DrawScrollArrow does.
void SelectPen(HDC dc, const LOGPEN& pen) { dc->State().Pen = pen; }
void SelectBrush(HDC dc, const LOGBRUSH& brush) { dc->State().Brush = brush; }
Integer SaveDC(HDC dc) { return dc->Save(); }
bool RestoreDC(HDC dc, Integer savedDC) { return dc->Restore(savedDC); }

// The origin is part of the saved state, so RestoreDC undoes this call too. Clip and bounds stay
// where they are on the target.
bool SetViewportOrgEx(HDC dc, Integer x, Integer y, TPoint* old) {
  if (old) *old = dc->Origin();
  dc->SetOrigin({x, y});
  return true;
}

bool GetViewportOrgEx(HDC dc, TPoint* origin) {
  if (origin) *origin = dc->Origin();
  return true;
}

// ---- Lines and shapes

bool MoveToEx(HDC dc, Integer x, Integer y, TPoint* old) {
  if (old) *old = dc->State().Position;
  dc->State().Position = {x, y};
  return true;
}

// Starts at the current position and leaves it at the end point, so successive calls join up.
// Polyline and Polygon neither read nor move that position.
bool LineTo(HDC dc, Integer x, Integer y) {
  StrokeSegments(dc, {dc->State().Position, {x, y}});
  dc->State().Position = {x, y};
  return true;
}

bool Polyline(HDC dc, const TPoint* points, Integer count) {
  if (points == nullptr || count < 2) return false;
  StrokeSegments(dc, std::vector<TPoint>(points, points + count));
  return true;
}

bool Polygon(HDC dc, const TPoint* points, Integer count) {
  if (points == nullptr || count < 2) return false;
  std::vector<TPoint> vertices(points, points + count);
  // The half-pixel shift runs the path through pixel centres, since cairo's whole coordinates lie
  // on the edges between pixels. Under the even-odd rule, parts that a self-crossing outline
  // encloses twice stay unfilled.
  PaintBrush(dc, [&](cairo_t* cr) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_move_to(cr, vertices[0].X + 0.5, vertices[0].Y + 0.5);
    for (const TPoint& p : vertices) cairo_line_to(cr, p.X + 0.5, p.Y + 0.5);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
  // Repeating the first vertex makes the stroke draw the closing side. It comes after the fill, so
  // the outline lies on top.
  vertices.push_back(vertices.front());
  StrokeSegments(dc, vertices);
  return true;
}

bool Rectangle(HDC dc, Integer left, Integer top, Integer right, Integer bottom) {
  const TRect box = Normalized(left, top, right, bottom);
  // The brush fills only the interior computed for this box, and the frame is drawn last so that
  // it covers the edge of the fill.
  const TRect inner = BrushInterior(dc, box);
  PaintBrush(dc, [&](cairo_t* cr) { FillRectPath(cr, inner); });
  FrameWithPen(dc, box);
  return true;
}

bool RoundRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom, Integer width, Integer height) {
  const TRect box = Normalized(left, top, right, bottom);
  CurveInBox(dc, [&](cairo_t* cr, double inset) {
    // Width and height are those of the corner ellipse, hence the halving to radii. The inset
    // CurveInBox passes in shrinks the box on every side and the radii with it.
    RoundRectPath(cr, box.Left + inset, box.Top + inset, box.Right - inset, box.Bottom - inset, width / 2.0 - inset,
                  height / 2.0 - inset);
  });
  return true;
}

bool Ellipse(HDC dc, Integer left, Integer top, Integer right, Integer bottom) {
  const TRect box = Normalized(left, top, right, bottom);
  CurveInBox(dc, [&](cairo_t* cr, double inset) {
    // A box from (0, 0) to (10, 6) gives the centre (5, 3) and radii of 5 and 3, each less the
    // inset.
    EllipsePath(cr, (box.Left + box.Right) / 2.0, (box.Top + box.Bottom) / 2.0, box.Width() / 2.0 - inset,
                box.Height() / 2.0 - inset);
  });
  return true;
}

// Passes R2_COPYPEN itself, so the raster operation chosen with SetROP2 has no say here; the
// selected brush is not used either.
bool FillRect(HDC dc, const TRect& rect, TColorRef color) {
  PaintSolid(dc, color, R2_COPYPEN, [&](cairo_t* cr) { FillRectPath(cr, rect); });
  return true;
}

bool FrameRect(HDC dc, const TRect& rect, TColorRef color) {
  if (rect.IsEmpty()) return false;
  PaintSolid(dc, color, R2_COPYPEN, [&](cairo_t* cr) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, rect.Left, rect.Top, rect.Width(), rect.Height());
    // The second rectangle cuts a hole under the even-odd rule, which leaves a ring one pixel
    // wide. At a width or height of 2 or less there is no interior, and the whole rectangle is
    // filled.
    if (rect.Width() > 2 && rect.Height() > 2) {
      cairo_rectangle(cr, rect.Left + 1, rect.Top + 1, rect.Width() - 2, rect.Height() - 2);
    }
    cairo_fill(cr);
  });
  return true;
}

bool DrawFocusRect(HDC dc, const TRect& rect) {
  if (rect.IsEmpty()) return false;
  std::vector<TPoint> dots;
  const TPoint origin = dc->Origin();
  auto add = [&](Integer x, Integer y) {
    // The dot pattern is fixed to the target's pixels rather than to the rectangle: with the
    // origin at (1, 0), logical (0, 0) sums to 1 and is skipped, (1, 0) sums to 2 and is drawn.
    if (((x + origin.X + y + origin.Y) & 1) == 0) dots.push_back({x, y});
  };
  for (Integer x = rect.Left; x < rect.Right; ++x) {
    add(x, rect.Top);
    // A rectangle one pixel high has the same top and bottom row, so the test keeps its dots from
    // being listed twice.
    if (rect.Height() > 1) add(x, rect.Bottom - 1);
  }
  // The corners belong to the rows above, so the sides start and end one pixel further in.
  for (Integer y = rect.Top + 1; y < rect.Bottom - 1; ++y) {
    add(rect.Left, y);
    if (rect.Width() > 1) add(rect.Right - 1, y);
  }
  // The dots invert what is beneath them, so a second call with the same rectangle and origin
  // takes the focus mark away again.
  PaintSolid(dc, 0, R2_NOT, [&](cairo_t* cr) { PixelRects(cr, dots); });
  return true;
}

bool InvertRect(HDC dc, const TRect& rect) {
  PaintSolid(dc, 0, R2_NOT, [&](cairo_t* cr) { FillRectPath(cr, rect); });
  return true;
}

TColorRef GetPixel(HDC dc, Integer x, Integer y) {
  const TPoint device{x + dc->Origin().X, y + dc->Origin().Y};
  TPixelAccess pixels(dc->Target());
  // Only the surface's extent matters for reading; pixels outside the clip can still be read. The
  // value 0xFFFFFFFF cannot be a colour, which has 24 bits.
  if (!pixels.Inside(device.X, device.Y)) return 0xFFFFFFFF;
  return pixels.Get(device.X, device.Y);
}

TColorRef SetPixel(HDC dc, Integer x, Integer y, TColorRef color) {
  const TPoint device{x + dc->Origin().X, y + dc->Origin().Y};
  if (!dc->EffectiveClip().Contains(device)) return 0xFFFFFFFF;
  TPixelAccess pixels(dc->Target());
  if (!pixels.Inside(device.X, device.Y)) return 0xFFFFFFFF;
  // The colour written, and returned, is the one DeviceColor gives for this context, which may
  // differ from the one asked for.
  const TColorRef value = DeviceColor(dc, color);
  pixels.Set(device.X, device.Y, value);
  return value;
}

// ---- Blits

namespace {

constexpr TColorRef White = 0xFFFFFF;

// Pixels of a source rectangle, read before the destination changes (they may overlap),
// converted to the destination's kind as GDI converts between monochrome and colour.
class TSourcePixels {
 public:
  // Width and height must be positive: StretchBlt passes the absolute sizes from Spanned, and
  // TransparentBlt refuses others beforehand.
  TSourcePixels(HDC dest, HDC source, Integer x, Integer y, Integer width, Integer height)
      : FWidth(width), FHeight(height) {
    const TPoint origin = source->Origin();
    TPixelAccess pixels(source->Target());
    FPixels.reserve(static_cast<std::size_t>(width) * height);
    for (Integer row = 0; row < height; ++row) {
      for (Integer col = 0; col < width; ++col) {
        const Integer sx = x + col + origin.X;
        const Integer sy = y + row + origin.Y;
        if (!pixels.Inside(sx, sy)) {
          // An empty entry keeps the row-by-row indexing of At intact and tells the blits to leave
          // the destination pixel as it is.
          FPixels.push_back(std::nullopt);
          continue;
        }
        FPixels.push_back(Convert(dest, source, pixels.Get(sx, sy)));
      }
    }
  }

  std::optional<TColorRef> At(Integer col, Integer row) const {
    return FPixels[static_cast<std::size_t>(row) * FWidth + col];
  }
  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }

 private:
  // From monochrome to colour, white takes the destination's background colour and black its text
  // colour. From colour to monochrome, pixels equal to the source's background colour turn white
  // and all others black. Equal kinds pass unchanged.
  static TColorRef Convert(HDC dest, HDC source, TColorRef color) {
    if (source->Monochrome() && !dest->Monochrome()) {
      return color == White ? dest->State().BkColor : dest->State().TextColor;
    }
    if (!source->Monochrome() && dest->Monochrome()) return color == source->State().BkColor ? White : 0;
    return color;
  }

  Integer FWidth;
  Integer FHeight;
  std::vector<std::optional<TColorRef>> FPixels;
};

// Runs op(pixels, rect, area) for each rectangle of the clip region within the logical area
// (area and rectangles in the target's pixels).
template <class Op>
void ForDestinationRects(HDC dest, const TRect& logical, Op op) {
  TRect area = logical;
  OffsetRect(area, dest->Origin().X, dest->Origin().Y);
  TRegion region = dest->EffectiveClip();
  // The region is a copy, so narrowing it to the area does not touch the context's own clip. The
  // area itself goes to op uncut, because offsets into the source must count from its true corner.
  region.Combine(TRegion(area), RGN_AND);
  TPixelAccess pixels(dest->Target());
  for (const TRect& rect : region.Rects()) op(pixels, rect, area);
}

// Runs op over the device pixels of a logical destination rectangle that the clip lets through.
template <class Op>
void ForDestination(HDC dest, const TRect& logical, Op op) {
  ForDestinationRects(dest, logical, [&](TPixelAccess& pixels, const TRect& rect, const TRect& area) {
    for (Integer y = rect.Top; y < rect.Bottom; ++y) {
      for (Integer x = rect.Left; x < rect.Right; ++x) {
        if (pixels.Inside(x, y)) op(pixels, x, y, x - area.Left, y - area.Top);
      }
    }
  });
}

// The pixels a blit's origin and size cover: a negative size runs back from the origin,
// which stays inside (so x + w - 1 with -w mirrors the same pixels).
TRect Spanned(Integer x, Integer y, Integer width, Integer height) {
  // With x = 9 and a width of -10 the left edge is 9 - 10 + 1 = 0, which covers pixels 0 to 9.
  const Integer left = width < 0 ? x + width + 1 : x;
  const Integer top = height < 0 ? y + height + 1 : y;
  return Bounds(left, top, std::abs(width), std::abs(height));
}

Integer Scaled(Integer offset, Integer length, Integer sourceLength) {
  // Multiplies in 64 bits so that large sizes do not overflow, and rounds down: stretching 4
  // source columns over 8 maps offsets 0 to 7 to 0, 0, 1, 1, 2, 2, 3, 3. An offset below length
  // stays below sourceLength; length must not be 0.
  return static_cast<Integer>(static_cast<Int64>(offset) * sourceLength / length);
}

}  // namespace

bool PatBlt(HDC dc, Integer x, Integer y, Integer width, Integer height, Cardinal rop) {
  const Byte table = RopTable(rop);
  const bool pattern = UsesPattern(table);
  // With a null brush an operation that needs a pattern draws nothing and still counts as done.
  // Operations without a pattern go on whatever the brush is.
  if (pattern && dc->State().Brush.lbStyle == BS_NULL) return true;
  const bool mono = dc->Monochrome();
  if (table == RopTable(PATCOPY) && dc->State().Brush.lbStyle == BS_SOLID) {
    // A solid fill, the commonest of all (FillRect): one colour, whole rows at a time.
    const TColorRef color = DeviceColor(dc, dc->State().Brush.lbColor);
    ForDestinationRects(dc, Normalized(x, y, x + width, y + height),
                        [&](TPixelAccess& pixels, const TRect& rect, const TRect&) {
                          pixels.Fill(rect, mono ? MonoOf(color) : color);
                        });
    return true;
  }
  ForDestination(dc, Normalized(x, y, x + width, y + height), [&](TPixelAccess& pixels, Integer px, Integer py, Integer, Integer) {
    std::optional<TColorRef> p = pattern ? PatternAt(dc, px, py) : std::optional<TColorRef>(0);
    // Where the brush has no colour for a pixel, the pixel keeps its value.
    if (!p) return;
    const TColorRef result = Ternary(table, *p, 0, pixels.Get(px, py));
    pixels.Set(px, py, mono ? MonoOf(result) : result);
  });
  return true;
}

bool StretchBlt(HDC dest, Integer x, Integer y, Integer width, Integer height, HDC source, Integer sourceX,
                Integer sourceY, Integer sourceWidth, Integer sourceHeight, Cardinal rop) {
  const Byte table = RopTable(rop);
  // Operations without a source are handed over before the source is checked, so they may pass a
  // null source context.
  if (!UsesSource(table)) return PatBlt(dest, x, y, width, height, rop);
  if (source == nullptr || width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return false;
  // Two negative sizes cancel out; the image is mirrored only when the signs differ.
  const bool mirrorX = (width < 0) != (sourceWidth < 0);
  const bool mirrorY = (height < 0) != (sourceHeight < 0);
  const TRect target = Spanned(x, y, width, height);
  const TRect from = Spanned(sourceX, sourceY, sourceWidth, sourceHeight);
  // The whole source rectangle is copied before the first write, so a blit within one surface does
  // not read pixels it has already changed.
  const TSourcePixels sourcePixels(dest, source, from.Left, from.Top, from.Width(), from.Height());
  const bool pattern = UsesPattern(table);
  const bool mono = dest->Monochrome();
  ForDestination(dest, target, [&](TPixelAccess& pixels, Integer px, Integer py, Integer col, Integer row) {
    Integer sx = Scaled(col, target.Width(), from.Width());
    Integer sy = Scaled(row, target.Height(), from.Height());
    // In a source 4 wide, column 0 becomes 3 and column 3 becomes 0.
    if (mirrorX) sx = from.Width() - 1 - sx;
    if (mirrorY) sy = from.Height() - 1 - sy;
    const std::optional<TColorRef> s = sourcePixels.At(sx, sy);
    if (!s) return;
    std::optional<TColorRef> p = pattern ? PatternAt(dest, px, py) : std::optional<TColorRef>(0);
    // A gap in the brush lets the destination's own colour stand in as the pattern. The pixel is
    // not skipped as in PatBlt, since the source still has to take part.
    if (!p) p = pixels.Get(px, py);
    const TColorRef result = Ternary(table, *p, *s, pixels.Get(px, py));
    pixels.Set(px, py, mono ? MonoOf(result) : result);
  });
  return true;
}

bool BitBlt(HDC dest, Integer x, Integer y, Integer width, Integer height, HDC source, Integer sourceX,
            Integer sourceY, Cardinal rop) {
  // Passing the same size for both sides gives a one-to-one copy, and since the signs then match
  // it is never mirrored.
  return StretchBlt(dest, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

bool TransparentBlt(HDC dest, Integer x, Integer y, Integer width, Integer height, HDC source, Integer sourceX,
                    Integer sourceY, Integer sourceWidth, Integer sourceHeight, TColorRef transparent) {
  // Negative sizes are refused here, whereas StretchBlt mirrors for them.
  if (source == nullptr || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return false;
  const TSourcePixels sourcePixels(dest, source, sourceX, sourceY, sourceWidth, sourceHeight);
  const TColorRef key = transparent & 0xFFFFFF;
  ForDestination(dest, Bounds(x, y, width, height), [&](TPixelAccess& pixels, Integer px, Integer py, Integer col, Integer row) {
    // The key is compared with colours already converted to the destination's kind, so the pixels
    // of a monochrome source are matched by the destination's background or text colour.
    const std::optional<TColorRef> s = sourcePixels.At(Scaled(col, width, sourceWidth), Scaled(row, height, sourceHeight));
    if (s && *s != key) pixels.Set(px, py, DeviceColor(dest, *s));
  });
  return true;
}

bool DrawIconEx(HDC dc, Integer x, Integer y, HICON icon, Integer width, Integer height) {
  cairo_surface_t* image = IconSurface(icon);
  if (image == nullptr) return false;
  const Integer iconWidth = cairo_image_surface_get_width(image);
  const Integer iconHeight = cairo_image_surface_get_height(image);
  if (iconWidth == 0 || iconHeight == 0) return false;
  // A size of 0 means the icon's own size, for each direction separately; DrawIcon relies on this.
  if (width == 0) width = iconWidth;
  if (height == 0) height = iconHeight;
  TCairoDraw cr(dc);
  cairo_translate(*cr, x, y);
  // Translation and scaling come before the source is set, because cairo fixes a source to the
  // coordinates in force at that moment. Nearest filtering then repeats or drops whole pixels
  // instead of blending them.
  cairo_scale(*cr, static_cast<double>(width) / iconWidth, static_cast<double>(height) / iconHeight);
  cairo_set_source_surface(*cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(*cr), CAIRO_FILTER_NEAREST);
  cairo_paint(*cr);
  return true;
}

bool DrawIcon(HDC dc, Integer x, Integer y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0); }

// ---- Frames

namespace {

// Fills the box between the two corners with the right and bottom edges left out, so a caller must
// make one direction span exactly one pixel.
void Line(HDC dc, TColorRef color, Integer x1, Integer y1, Integer x2, Integer y2) {
  FillRect(dc, Normalized(x1, y1, x2, y2), color);
}

// One ring of an edge: top-left in one colour, bottom-right in another.
void EdgeRing(HDC dc, TRect& rect, TColorRef topLeft, TColorRef bottomRight, Cardinal flags) {
  if (flags & BF_TOP) Line(dc, topLeft, rect.Left, rect.Top, rect.Right, rect.Top + 1);
  if (flags & BF_LEFT) Line(dc, topLeft, rect.Left, rect.Top, rect.Left + 1, rect.Bottom);
  // Bottom and right are drawn after top and left, so the shared corners at the top right and
  // bottom left take the bottom-right colour.
  if (flags & BF_BOTTOM) Line(dc, bottomRight, rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom);
  if (flags & BF_RIGHT) Line(dc, bottomRight, rect.Right - 1, rect.Top, rect.Right, rect.Bottom);
  // Only the sides that were drawn move inwards, so the next ring, or the fill, still reaches the
  // open sides.
  if (flags & BF_LEFT) ++rect.Left;
  if (flags & BF_TOP) ++rect.Top;
  if (flags & BF_RIGHT) --rect.Right;
  if (flags & BF_BOTTOM) --rect.Bottom;
}

}  // namespace

// Outer rings go before inner ones, because each EdgeRing shrinks the rectangle the next one uses.
// A raised outer and inner ring on all sides of (0, 0, 10, 10) leaves (2, 2, 8, 8), which
// BF_MIDDLE fills and BF_ADJUST hands back; without BF_ADJUST the caller's rectangle is unchanged.
bool DrawEdge(HDC dc, TRect& rect, Cardinal edge, Cardinal flags) {
  TRect inner = rect;
  if (flags & (BF_MONO | BF_FLAT)) {
    const TColorRef outer = GetSysColor((flags & BF_MONO) ? COLOR_WINDOWFRAME : COLOR_BTNSHADOW);
    const TColorRef face = GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE);
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) EdgeRing(dc, inner, outer, outer, flags);
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) EdgeRing(dc, inner, face, face, flags);
  } else {
    const TColorRef light = GetSysColor(COLOR_3DLIGHT);
    const TColorRef highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const TColorRef shadow = GetSysColor(COLOR_BTNSHADOW);
    const TColorRef dark = GetSysColor(COLOR_3DDKSHADOW);
    if (edge & BDR_RAISEDOUTER) EdgeRing(dc, inner, light, dark, flags);
    if (edge & BDR_SUNKENOUTER) EdgeRing(dc, inner, shadow, highlight, flags);
    if (edge & BDR_RAISEDINNER) EdgeRing(dc, inner, highlight, shadow, flags);
    if (edge & BDR_SUNKENINNER) EdgeRing(dc, inner, dark, light, flags);
  }
  if (flags & BF_MIDDLE) FillRect(dc, inner, GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_BTNFACE));
  if (flags & BF_ADJUST) rect = inner;
  return true;
}

namespace {

// The arrow of a scroll button: a filled triangle centred in rect, pointing the state's way.
void DrawScrollArrow(HDC dc, const TRect& rect, Cardinal state) {
  // A quarter of the shorter side, at least 1. For (0, 0, 12, 12) that is 3 around the centre (6,
  // 6), so the up arrow has its tip at (6, 3) and its base from (3, 6) to (9, 6).
  const Integer size = std::max<Integer>(1, std::min(rect.Width(), rect.Height()) / 4);
  const Integer cx = (rect.Left + rect.Right) / 2;
  const Integer cy = (rect.Top + rect.Bottom) / 2;
  TPoint points[3];
  // The low four bits choose the direction; a value other than up, down or left points right.
  switch (state & 0x000F) {
    case DFCS_SCROLLUP: points[0] = {cx, cy - size}; points[1] = {cx - size, cy}; points[2] = {cx + size, cy}; break;
    case DFCS_SCROLLDOWN: points[0] = {cx, cy + size}; points[1] = {cx - size, cy}; points[2] = {cx + size, cy}; break;
    case DFCS_SCROLLLEFT: points[0] = {cx - size, cy}; points[1] = {cx, cy - size}; points[2] = {cx, cy + size}; break;
    default: points[0] = {cx + size, cy}; points[1] = {cx, cy - size}; points[2] = {cx, cy + size}; break;
  }
  const TColorRef color = GetSysColor((state & DFCS_INACTIVE) ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  LOGPEN pen;
  pen.lopnStyle = PS_SOLID;
  pen.lopnWidth = 1;
  pen.lopnColor = color;
  LOGBRUSH brush;
  brush.lbStyle = BS_SOLID;
  brush.lbColor = color;
  // Polygon draws with the selected pen and brush, so the caller's own are saved around it. Both
  // get the same colour to make outline and fill one shape.
  const Integer saved = SaveDC(dc);
  SelectPen(dc, pen);
  SelectBrush(dc, brush);
  Polygon(dc, points, 3);
  RestoreDC(dc, saved);
}

}  // namespace

// Draws scroll buttons and push buttons; another type or button kind gives False with nothing
// drawn. The caller's rectangle becomes the inner area only with DFCS_ADJUSTRECT.
bool DrawFrameControl(HDC dc, TRect& rect, Cardinal type, Cardinal state) {
  if (type == DFC_SCROLL) {
    TRect inner = rect;
    // Flat wins over pushed here, while push buttons below test pushed and checked first.
    if (state & DFCS_FLAT) {
      FrameRect(dc, inner, GetSysColor(COLOR_BTNSHADOW));
      InflateRect(inner, -1, -1);
    } else {
      DrawEdge(dc, inner, (state & DFCS_PUSHED) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
    }
    FillRect(dc, inner, GetSysColor(COLOR_BTNFACE));
    DrawScrollArrow(dc, inner, state);
    if (state & DFCS_ADJUSTRECT) rect = inner;
    return true;
  }
  if (type != DFC_BUTTON || !(state & DFCS_BUTTONPUSH)) return false;
  TRect inner = rect;
  // Pushed, checked and flat buttons have a frame one pixel wide, so the inner area is moved in by
  // hand; for the raised form DrawEdge does that through BF_ADJUST.
  if (state & (DFCS_PUSHED | DFCS_CHECKED)) {
    FrameRect(dc, inner, GetSysColor(COLOR_BTNSHADOW));
    InflateRect(inner, -1, -1);
  } else if (state & DFCS_FLAT) {
    FrameRect(dc, inner, GetSysColor(COLOR_WINDOWFRAME));
    InflateRect(inner, -1, -1);
  } else {
    DrawEdge(dc, inner, EDGE_RAISED, BF_RECT | BF_ADJUST);
  }
  FillRect(dc, inner, GetSysColor(COLOR_BTNFACE));
  if (state & DFCS_ADJUSTRECT) rect = inner;
  return true;
}
