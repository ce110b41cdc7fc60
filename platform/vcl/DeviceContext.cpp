#include "platform/vcl/DeviceContext.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>

#include "platform/vcl/Graphics.h"

// ---------------------------------------------------------------------------------------
// Regions

struct TRegion::Impl {
  cairo_region_t* Region;
};

namespace {

cairo_rectangle_int_t CairoRect(const TRect& rect) {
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

TRegion::TRegion(const TRegion& other) : FImpl(new Impl{cairo_region_copy(other.FImpl->Region)}) {}

TRegion& TRegion::operator=(const TRegion& other) {
  if (this == &other) return *this;
  cairo_region_t* copy = cairo_region_copy(other.FImpl->Region);
  cairo_region_destroy(FImpl->Region);
  FImpl->Region = copy;
  return *this;
}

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

void TRegion::Combine(const TRegion& other, Integer mode) {
  cairo_region_t* self = FImpl->Region;
  const cairo_region_t* that = other.FImpl->Region;
  switch (mode) {
    case RGN_AND: cairo_region_intersect(self, that); break;
    case RGN_OR: cairo_region_union(self, that); break;
    case RGN_XOR: cairo_region_xor(self, that); break;
    case RGN_DIFF: cairo_region_subtract(self, that); break;
    case RGN_COPY: *this = other; break;
    default: break;
  }
}

void TRegion::Offset(Integer dx, Integer dy) { cairo_region_translate(FImpl->Region, dx, dy); }

// ---------------------------------------------------------------------------------------
// The device context

TDeviceContext::TDeviceContext(cairo_surface_t* target, TPoint origin, const TRect* bounds)
    : FTarget(cairo_surface_reference(target)) {
  const TRect whole{0, 0, cairo_image_surface_get_width(target), cairo_image_surface_get_height(target)};
  if (bounds == nullptr || !IntersectRect(FBounds, whole, *bounds)) FBounds = bounds ? TRect{} : whole;
  FState.Origin = origin;
}

TDeviceContext::~TDeviceContext() { cairo_surface_destroy(FTarget); }

void TDeviceContext::SetOrigin(TPoint origin) { FState.Origin = origin; }

Integer TDeviceContext::Save() {
  FSaved.push_back(FState);
  return static_cast<Integer>(FSaved.size());
}

bool TDeviceContext::Restore(Integer level) {
  const Integer count = static_cast<Integer>(FSaved.size());
  if (level < 0) level = count + 1 + level;
  if (level < 1 || level > count) return false;
  FState = FSaved[level - 1];
  FSaved.resize(level - 1);
  return true;
}

TRegion TDeviceContext::EffectiveClip() const {
  TRegion region(FBounds);
  if (FState.HasClip) region.Combine(FState.Clip, RGN_AND);
  return region;
}

namespace {

// --- pixels -----------------------------------------------------------------------------

TColorRef FromArgb(std::uint32_t pixel) {
  const std::uint32_t alpha = pixel >> 24;
  std::uint32_t r = (pixel >> 16) & 0xFF;
  std::uint32_t g = (pixel >> 8) & 0xFF;
  std::uint32_t b = pixel & 0xFF;
  if (alpha != 0 && alpha != 0xFF) {
    r = std::min<std::uint32_t>(255, r * 255 / alpha);
    g = std::min<std::uint32_t>(255, g * 255 / alpha);
    b = std::min<std::uint32_t>(255, b * 255 / alpha);
  }
  return r | (g << 8) | (b << 16);
}

std::uint32_t ToArgb(TColorRef color) {
  return 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
}

constexpr TColorRef White = 0xFFFFFF;

// The colour a monochrome context keeps of a colour: the nearer of black and white.
TColorRef MonoOf(TColorRef color) {
  const int sum = GetRValue(color) + GetGValue(color) + GetBValue(color);
  return sum >= 3 * 128 ? White : 0;
}

TColorRef DeviceColor(HDC dc, TColorRef color) { return dc->Monochrome() ? MonoOf(color) : color & 0xFFFFFF; }

class TPixelAccess {
 public:
  explicit TPixelAccess(cairo_surface_t* surface) : FSurface(surface) {
    cairo_surface_flush(surface);
    FData = cairo_image_surface_get_data(surface);
    FStride = cairo_image_surface_get_stride(surface);
    FWidth = cairo_image_surface_get_width(surface);
    FHeight = cairo_image_surface_get_height(surface);
  }
  ~TPixelAccess() {
    if (FWritten) cairo_surface_mark_dirty(FSurface);
  }
  TPixelAccess(const TPixelAccess&) = delete;
  TPixelAccess& operator=(const TPixelAccess&) = delete;

  bool Inside(Integer x, Integer y) const { return FData && x >= 0 && y >= 0 && x < FWidth && y < FHeight; }
  std::uint32_t& At(Integer x, Integer y) { return reinterpret_cast<std::uint32_t*>(FData + y * FStride)[x]; }
  TColorRef Get(Integer x, Integer y) { return FromArgb(At(x, y)); }
  void Set(Integer x, Integer y, TColorRef color) {
    At(x, y) = ToArgb(color);
    FWritten = true;
  }

 private:
  cairo_surface_t* FSurface;
  unsigned char* FData = nullptr;
  int FStride = 0;
  Integer FWidth = 0;
  Integer FHeight = 0;
  bool FWritten = false;
};

// The result of a raster operation's truth table over the colour bits: table bit
// (p << 2 | s << 1 | d) for ternary operations, (p << 1 | d) for binary ones.
std::uint32_t Ternary(Byte table, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  std::uint32_t result = 0;
  for (int index = 0; index < 8; ++index) {
    if ((table >> index & 1) == 0) continue;
    result |= ((index & 4) ? p : ~p) & ((index & 2) ? s : ~s) & ((index & 1) ? d : ~d);
  }
  return result & 0xFFFFFF;
}

std::uint32_t Binary(Integer rop2, std::uint32_t p, std::uint32_t d) {
  const Byte table = static_cast<Byte>((rop2 - 1) & 0xF);
  std::uint32_t result = 0;
  for (int index = 0; index < 4; ++index) {
    if ((table >> index & 1) == 0) continue;
    result |= ((index & 2) ? p : ~p) & ((index & 1) ? d : ~d);
  }
  return result & 0xFFFFFF;
}

Byte RopTable(Cardinal rop) { return static_cast<Byte>((rop >> 16) & 0xFF); }
bool UsesPattern(Byte table) { return (table >> 4) != (table & 0xF); }
bool UsesSource(Byte table) { return ((table >> 2) & 0x33) != (table & 0x33); }

// --- brushes ----------------------------------------------------------------------------

// Whether the hatch of a hatched brush covers a device pixel (an 8 x 8 pattern).
bool HatchCovers(Integer hatch, Integer x, Integer y) {
  const Integer u = x & 7;
  const Integer v = y & 7;
  switch (hatch) {
    case HS_HORIZONTAL: return v == 7;
    case HS_VERTICAL: return u == 7;
    case HS_FDIAGONAL: return u == v;
    case HS_BDIAGONAL: return u == 7 - v;
    case HS_CROSS: return u == 7 || v == 7;
    case HS_DIAGCROSS: return u == v || u == 7 - v;
    default: return true;
  }
}

// The pattern colour of the brush at a device pixel; none where a hatched brush leaves the
// background (transparent background mode).
std::optional<TColorRef> PatternAt(HDC dc, Integer x, Integer y) {
  const LOGBRUSH& brush = dc->State().Brush;
  if (brush.lbStyle != BS_HATCHED || HatchCovers(brush.lbHatch, x, y)) return DeviceColor(dc, brush.lbColor);
  if (dc->State().BkMode == OPAQUE) return DeviceColor(dc, dc->State().BkColor);
  return std::nullopt;
}

// --- drawing through Cairo --------------------------------------------------------------

void ClipTo(cairo_t* cr, const TRegion& region) {
  for (const TRect& rect : region.Rects()) cairo_rectangle(cr, rect.Left, rect.Top, rect.Width(), rect.Height());
  cairo_clip(cr);
}

// A Cairo context on the target: clipped to what the context may reach, in logical
// coordinates, without antialiasing.
class TCairoDraw {
 public:
  explicit TCairoDraw(HDC dc, const TRect* logicalClip = nullptr) : FContext(cairo_create(dc->Target())) {
    TRegion region = dc->EffectiveClip();
    if (logicalClip) {
      TRect clip = *logicalClip;
      OffsetRect(clip, dc->Origin().X, dc->Origin().Y);
      region.Combine(TRegion(clip), RGN_AND);
    }
    ClipTo(FContext, region);
    cairo_translate(FContext, dc->Origin().X, dc->Origin().Y);
    cairo_set_antialias(FContext, CAIRO_ANTIALIAS_NONE);
  }
  ~TCairoDraw() {
    cairo_surface_flush(cairo_get_target(FContext));
    cairo_destroy(FContext);
  }
  TCairoDraw(const TCairoDraw&) = delete;
  TCairoDraw& operator=(const TCairoDraw&) = delete;

  cairo_t* operator*() const { return FContext; }

  void SetColor(TColorRef color) const {
    cairo_set_source_rgb(FContext, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
  }

 private:
  cairo_t* FContext;
};

using TPathBuilder = std::function<void(cairo_t*)>;

// The device pixels a path covers, as an A8 mask over the part of box it reaches: the path is
// recorded first, so that only the pixels near it are visited.
struct TCoverage {
  TRect Box;
  cairo_surface_t* Mask = nullptr;
};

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
  const int stride = cairo_image_surface_get_stride(coverage.Mask);
  TPixelAccess pixels(dc->Target());
  for (Integer y = 0; y < box.Height(); ++y) {
    for (Integer x = 0; x < box.Width(); ++x) {
      if (data[y * stride + x] < 128) continue;
      if (pixels.Inside(box.Left + x, box.Top + y)) apply(pixels, box.Left + x, box.Top + y);
    }
  }
  cairo_surface_destroy(coverage.Mask);
}

// Paints a path (which fills or strokes itself) in a solid colour through a binary raster
// operation.
void PaintSolid(HDC dc, TColorRef color, Integer rop2, const TPathBuilder& path) {
  if (rop2 == R2_NOP) return;
  const TColorRef pen = DeviceColor(dc, color);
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

// Paints a path with the selected brush through the binary raster operation.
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
    if (!pattern) return;
    TColorRef result = Binary(rop2, *pattern, pixels.Get(x, y));
    pixels.Set(x, y, mono ? MonoOf(result) : result);
  });
}

void PixelRects(cairo_t* cr, const std::vector<TPoint>& points) {
  for (const TPoint& point : points) cairo_rectangle(cr, point.X, point.Y, 1, 1);
  cairo_fill(cr);
}

// --- pens -------------------------------------------------------------------------------

// On and off runs of the styled one-pixel pens.
std::vector<Integer> PenPattern(Integer style) {
  switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
  }
}

// The pixels of a line from a to b without b, as GDI's one-pixel lines have them.
std::vector<TPoint> LinePixels(TPoint a, TPoint b) {
  std::vector<TPoint> points;
  const Integer dx = std::abs(b.X - a.X);
  const Integer dy = -std::abs(b.Y - a.Y);
  const Integer sx = a.X < b.X ? 1 : -1;
  const Integer sy = a.Y < b.Y ? 1 : -1;
  Integer error = dx + dy;
  TPoint p = a;
  while (p != b) {
    points.push_back(p);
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

bool ThinPen(const LOGPEN& pen) { return pen.lopnWidth <= 1; }

// Draws connected segments with the selected pen; each leaves out its end point.
void StrokeSegments(HDC dc, const std::vector<TPoint>& vertices) {
  const LOGPEN& pen = dc->State().Pen;
  if (pen.lopnStyle == PS_NULL || vertices.size() < 2) return;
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
  std::vector<TPoint> pixels;
  for (std::size_t i = 1; i < vertices.size(); ++i) {
    const std::vector<TPoint> segment = LinePixels(vertices[i - 1], vertices[i]);
    pixels.insert(pixels.end(), segment.begin(), segment.end());
  }
  const std::vector<Integer> pattern = PenPattern(pen.lopnStyle);
  if (pattern.empty()) {
    PaintSolid(dc, pen.lopnColor, dc->State().Rop2, [&](cairo_t* cr) { PixelRects(cr, pixels); });
    return;
  }
  std::vector<TPoint> on;
  std::vector<TPoint> off;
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

// The outline of a rectangle's box in the pen (one pixel: styled; wider: inside the box).
void FrameWithPen(HDC dc, const TRect& box) {
  const LOGPEN& pen = dc->State().Pen;
  if (pen.lopnStyle == PS_NULL || box.IsEmpty()) return;
  if (ThinPen(pen)) {
    const TPoint corners[] = {{box.Left, box.Top}, {box.Right - 1, box.Top}, {box.Right - 1, box.Bottom - 1},
                              {box.Left, box.Bottom - 1}, {box.Left, box.Top}};
    if (box.Width() == 1 || box.Height() == 1) {
      PaintSolid(dc, pen.lopnColor, dc->State().Rop2, [&](cairo_t* cr) { FillRectPath(cr, box); });
      return;
    }
    StrokeSegments(dc, std::vector<TPoint>(std::begin(corners), std::end(corners)));
    return;
  }
  const Integer w = pen.lopnWidth;
  PaintSolid(dc, pen.lopnColor, dc->State().Rop2, [&](cairo_t* cr) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, box.Left, box.Top, box.Width(), box.Height());
    if (box.Width() > 2 * w && box.Height() > 2 * w) {
      cairo_rectangle(cr, box.Left + w, box.Top + w, box.Width() - 2 * w, box.Height() - 2 * w);
    }
    cairo_fill(cr);
  });
}

// The interior that the brush fills inside a shape's box: within the pen, or the box less
// its right and bottom pixel without a pen, as GDI has it.
TRect BrushInterior(HDC dc, const TRect& box) {
  const LOGPEN& pen = dc->State().Pen;
  TRect inner = box;
  if (pen.lopnStyle == PS_NULL) {
    inner.Right -= 1;
    inner.Bottom -= 1;
    return inner;
  }
  const Integer w = std::max(1, pen.lopnWidth);
  InflateRect(inner, -w, -w);
  return inner;
}

void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry) {
  if (rx <= 0 || ry <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, 0, 2 * G_PI);
  cairo_restore(cr);
}

void RoundRectPath(cairo_t* cr, double left, double top, double right, double bottom, double rx, double ry) {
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
    cairo_arc(cr, 0, 0, 1, from, from + G_PI / 2);
    cairo_restore(cr);
  };
  cairo_new_sub_path(cr);
  corner(right - rx, top + ry, -G_PI / 2);
  corner(right - rx, bottom - ry, 0);
  corner(left + rx, bottom - ry, G_PI / 2);
  corner(left + rx, top + ry, G_PI);
  cairo_close_path(cr);
}

// A closed curve in a box: filled with the brush inside, outlined with the pen.
void CurveInBox(HDC dc, const std::function<void(cairo_t*, double inset)>& shape) {
  const LOGPEN& pen = dc->State().Pen;
  const bool hasPen = pen.lopnStyle != PS_NULL;
  const double w = hasPen ? std::max(1, pen.lopnWidth) : 0;
  PaintBrush(dc, [&](cairo_t* cr) {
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

// --- text -------------------------------------------------------------------------------

HFONT CurrentFont(HDC dc) { return dc->State().Font; }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

char32_t CodePointAt(const String& text, std::size_t index) {
  const char16_t c = text[index];
  if (IsHighSurrogate(c) && index + 1 < text.size() && IsLowSurrogate(text[index + 1])) {
    return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[index + 1] - 0xDC00);
  }
  return c;
}

std::size_t Utf8Offset(const String& text, std::size_t index) { return StringToUtf8(text.substr(0, index)).size(); }

// One line of text to draw or measure: the characters, and the access key to underline.
struct TTextLine {
  String Text;
  Integer AccessKey = -1;  // index into Text, -1 for none
};

PangoLayout* MakeLayout(HDC dc, const String& text, Integer accessKey, bool antialias) {
  HFONT font = CurrentFont(dc);
  PangoLayout* layout = pango_layout_new(TextContext(antialias));
  pango_layout_set_font_description(layout, FontDescription(font));
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  const std::string utf8 = StringToUtf8(text);
  pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
  LOGFONT logFont;
  GetObject(font ? font : GetStockFont(DEFAULT_GUI_FONT), logFont);
  PangoAttrList* attributes = pango_attr_list_new();
  if (logFont.lfUnderline) pango_attr_list_insert(attributes, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (logFont.lfStrikeOut) pango_attr_list_insert(attributes, pango_attr_strikethrough_new(TRUE));
  if (accessKey >= 0 && accessKey < static_cast<Integer>(text.size())) {
    PangoAttribute* underline = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    const std::size_t next = accessKey + (IsHighSurrogate(text[accessKey]) ? 2 : 1);
    underline->start_index = static_cast<guint>(Utf8Offset(text, accessKey));
    underline->end_index = static_cast<guint>(Utf8Offset(text, std::min(next, text.size())));
    pango_attr_list_insert(attributes, underline);
  }
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  return layout;
}

Integer TabWidth(HDC dc) { return 8 * std::max(1, FontMetrics(CurrentFont(dc)).tmAveCharWidth); }

// Where each character of a line begins and where the line ends, in pixels from its start,
// with the character extra and, when expanding, tab stops. Characters are those of
// CharacterStarts; the last entry is the line's width.
struct TLineGeometry {
  std::vector<Integer> Starts;     // index of each character in the text
  std::vector<Integer> Positions;  // x of each character, then the width
};

std::vector<Integer> RunPositions(HDC dc, const String& run, const std::vector<Integer>& starts) {
  std::vector<Integer> positions;
  const Integer extra = dc->State().CharacterExtra;
  if (extra != 0) {
    Integer x = 0;
    for (Integer start : starts) {
      positions.push_back(x);
      x += CharacterWidth(CurrentFont(dc), CodePointAt(run, start)) + extra;
    }
    positions.push_back(x);
    return positions;
  }
  PangoLayout* layout = MakeLayout(dc, run, -1, true);
  PangoLayoutLine* line = pango_layout_get_line_readonly(layout, 0);
  for (Integer start : starts) {
    int x = 0;
    pango_layout_line_index_to_x(line, static_cast<int>(Utf8Offset(run, start)), FALSE, &x);
    positions.push_back(PANGO_PIXELS(x));
  }
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  positions.push_back(width);
  g_object_unref(layout);
  return positions;
}

// Splits a line at tabs (when expanding) into runs that are laid out on their own.
template <class Visit>
void ForEachRun(const String& text, bool expandTabs, Visit visit) {
  std::size_t begin = 0;
  while (begin <= text.size()) {
    const std::size_t tab = expandTabs ? text.find(u'\t', begin) : String::npos;
    const std::size_t end = tab == String::npos ? text.size() : tab;
    visit(begin, end, tab != String::npos);
    if (tab == String::npos) return;
    begin = tab + 1;
  }
}

TLineGeometry LineGeometry(HDC dc, const String& text, bool expandTabs) {
  TLineGeometry geometry;
  Integer x = 0;
  ForEachRun(text, expandTabs, [&](std::size_t begin, std::size_t end, bool tabFollows) {
    const String run = text.substr(begin, end - begin);
    const std::vector<Integer> starts = CharacterStarts(run);
    const std::vector<Integer> positions = RunPositions(dc, run, starts);
    for (std::size_t i = 0; i < starts.size(); ++i) {
      geometry.Starts.push_back(static_cast<Integer>(begin) + starts[i]);
      geometry.Positions.push_back(x + positions[i]);
    }
    x += positions.back();
    if (!tabFollows) return;
    geometry.Starts.push_back(static_cast<Integer>(end));
    geometry.Positions.push_back(x);
    const Integer stop = TabWidth(dc);
    x = (x / stop + 1) * stop;
  });
  geometry.Positions.push_back(x);
  return geometry;
}

Integer LineWidth(HDC dc, const String& text, bool expandTabs) { return LineGeometry(dc, text, expandTabs).Positions.back(); }

Integer LineHeight(HDC dc) { return FontMetrics(CurrentFont(dc)).tmHeight; }

void DrawLayoutAt(HDC dc, cairo_t* cr, PangoLayout* layout, Integer x, Integer y) {
  cairo_move_to(cr, x, y + FontMetrics(CurrentFont(dc)).tmAscent);
  pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout, 0));
}

// Draws one run at x (its pixel position); per character when the characters are placed
// one by one (character extra or given advances).
void DrawRun(HDC dc, cairo_t* cr, const String& run, Integer accessKey, Integer x, Integer y,
             const std::vector<Integer>* placed) {
  const bool antialias = FontAntialiased(CurrentFont(dc)) && !dc->Monochrome();
  if (placed == nullptr) {
    PangoLayout* layout = MakeLayout(dc, run, accessKey, antialias);
    DrawLayoutAt(dc, cr, layout, x, y);
    g_object_unref(layout);
    return;
  }
  const std::vector<Integer> starts = CharacterStarts(run);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t next = i + 1 < starts.size() ? starts[i + 1] : run.size();
    const String character = run.substr(starts[i], next - starts[i]);
    PangoLayout* layout = MakeLayout(dc, character, accessKey == starts[i] ? 0 : -1, antialias);
    DrawLayoutAt(dc, cr, layout, x + (*placed)[i], y);
    g_object_unref(layout);
  }
}

void SetTextSource(HDC dc, const TCairoDraw& cr) { cr.SetColor(DeviceColor(dc, dc->State().TextColor)); }

void FillBackground(HDC dc, const TRect& rect, const TRect* clip) {
  if (rect.IsEmpty()) return;
  TCairoDraw cr(dc, clip);
  cr.SetColor(DeviceColor(dc, dc->State().BkColor));
  FillRectPath(*cr, rect);
}

// Draws a line of text at (x, y) with tabs and the character extra; clip in logical units.
void DrawLine(HDC dc, const TTextLine& line, Integer x, Integer y, bool expandTabs, const TRect* clip) {
  const TLineGeometry geometry = LineGeometry(dc, line.Text, expandTabs);
  if (dc->State().BkMode == OPAQUE) {
    FillBackground(dc, Bounds(x, y, geometry.Positions.back(), LineHeight(dc)), clip);
  }
  TCairoDraw cr(dc, clip);
  SetTextSource(dc, cr);
  std::size_t index = 0;
  ForEachRun(line.Text, expandTabs, [&](std::size_t begin, std::size_t end, bool tabFollows) {
    const String run = line.Text.substr(begin, end - begin);
    const std::vector<Integer> starts = CharacterStarts(run);
    if (!starts.empty()) {
      const Integer runX = geometry.Positions[index];
      std::vector<Integer> placed;
      for (std::size_t i = 0; i < starts.size(); ++i) placed.push_back(geometry.Positions[index + i] - runX);
      const Integer key = line.AccessKey - static_cast<Integer>(begin);
      const bool oneByOne = dc->State().CharacterExtra != 0;
      DrawRun(dc, *cr, run, key >= 0 && key < static_cast<Integer>(run.size()) ? key : -1, x + runX, y,
              oneByOne ? &placed : nullptr);
    }
    index += starts.size() + (tabFollows ? 1 : 0);
  });
}

// --- DrawText ---------------------------------------------------------------------------

// Removes the "&" prefixes: "&&" gives "&", "&x" marks x as the access key.
TTextLine StripPrefixes(const String& text, bool underline) {
  TTextLine result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'&' || i + 1 >= text.size()) {
      if (text[i] != u'&') result.Text += text[i];
      continue;
    }
    ++i;
    if (text[i] != u'&' && underline) result.AccessKey = static_cast<Integer>(result.Text.size());
    result.Text += text[i];
  }
  return result;
}

std::vector<TTextLine> SplitLines(const TTextLine& text, bool singleLine) {
  std::vector<TTextLine> lines;
  if (text.Text.empty()) return lines;
  TTextLine current;
  auto flush = [&] {
    lines.push_back(current);
    current = {};
  };
  const String& s = text.Text;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const bool breakChar = s[i] == u'\r' || s[i] == u'\n';
    if (breakChar && singleLine) continue;
    if (!breakChar) {
      if (static_cast<Integer>(i) == text.AccessKey) current.AccessKey = static_cast<Integer>(current.Text.size());
      current.Text += s[i];
      continue;
    }
    if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ++i;
    flush();
  }
  flush();
  return lines;
}

// Full-width (double-byte in the system code page) characters, between which lines may break.
bool IsWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || c >= 0x20000;
}

bool IsBreakSpace(char32_t c) { return c == u' ' || c == u'\t' || c == 0x3000; }

TTextLine SubLine(const TTextLine& line, std::size_t begin, std::size_t end) {
  TTextLine part;
  part.Text = line.Text.substr(begin, end - begin);
  if (line.AccessKey >= static_cast<Integer>(begin) && line.AccessKey < static_cast<Integer>(end)) {
    part.AccessKey = line.AccessKey - static_cast<Integer>(begin);
  }
  return part;
}

// Breaks one line into lines no wider than width: after spaces (which are dropped at the
// break) and around full-width characters; a word wider than the line is cut.
std::vector<TTextLine> WrapLine(HDC dc, const TTextLine& line, Integer width, bool expandTabs) {
  const TLineGeometry geometry = LineGeometry(dc, line.Text, expandTabs);
  const std::vector<Integer>& starts = geometry.Starts;
  const std::vector<Integer>& x = geometry.Positions;
  const std::size_t count = starts.size();
  auto charAt = [&](std::size_t k) { return CodePointAt(line.Text, starts[k]); };
  auto breakBefore = [&](std::size_t k) {
    const char32_t before = charAt(k - 1);
    const char32_t here = charAt(k);
    return IsBreakSpace(before) || IsBreakSpace(here) || IsWide(before) || IsWide(here);
  };
  auto textIndex = [&](std::size_t k) { return k < count ? static_cast<std::size_t>(starts[k]) : line.Text.size(); };
  std::vector<TTextLine> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t fit = start;
    std::size_t lastBreak = start;
    while (fit < count && x[fit + 1] - x[start] <= width) {
      ++fit;
      if (fit < count && breakBefore(fit)) lastBreak = fit;
    }
    std::size_t cut = fit == count ? count : (lastBreak > start ? lastBreak : std::max(fit, start + 1));
    std::size_t end = cut;
    while (end > start && IsBreakSpace(charAt(end - 1)) && cut < count) --end;
    lines.push_back(SubLine(line, textIndex(start), textIndex(end)));
    if (cut >= count) break;
    start = cut;
    while (start < count && IsBreakSpace(charAt(start))) ++start;
    if (start >= count) break;
  }
  return lines;
}

// Shortens a line with "..." so that it fits the width.
TTextLine EndEllipsis(HDC dc, const TTextLine& line, Integer width, bool expandTabs) {
  const TLineGeometry geometry = LineGeometry(dc, line.Text, expandTabs);
  if (geometry.Positions.back() <= width) return line;
  const String dots = u"...";
  const Integer dotsWidth = LineWidth(dc, dots, false);
  std::size_t keep = geometry.Starts.size();
  while (keep > 0 && geometry.Positions[keep] + dotsWidth > width) --keep;
  const std::size_t end = keep < geometry.Starts.size() ? geometry.Starts[keep] : line.Text.size();
  TTextLine shortened = SubLine(line, 0, end);
  shortened.Text += dots;
  return shortened;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// State calls

TColorRef SetTextColor(HDC dc, TColorRef color) { return std::exchange(dc->State().TextColor, color & 0xFFFFFF); }
TColorRef GetTextColor(HDC dc) { return dc->State().TextColor; }
TColorRef SetBkColor(HDC dc, TColorRef color) { return std::exchange(dc->State().BkColor, color & 0xFFFFFF); }
TColorRef GetBkColor(HDC dc) { return dc->State().BkColor; }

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
HFONT SelectObject(HDC dc, HFONT font) { return std::exchange(dc->State().Font, font); }
HFONT GetCurrentFont(HDC dc) { return dc->State().Font; }
void SelectPen(HDC dc, const LOGPEN& pen) { dc->State().Pen = pen; }
void SelectBrush(HDC dc, const LOGBRUSH& brush) { dc->State().Brush = brush; }
Integer SaveDC(HDC dc) { return dc->Save(); }
bool RestoreDC(HDC dc, Integer savedDC) { return dc->Restore(savedDC); }

bool SetViewportOrgEx(HDC dc, Integer x, Integer y, TPoint* old) {
  if (old) *old = dc->Origin();
  dc->SetOrigin({x, y});
  return true;
}

bool GetViewportOrgEx(HDC dc, TPoint* origin) {
  if (origin) *origin = dc->Origin();
  return true;
}

// ---------------------------------------------------------------------------------------
// Clipping

namespace {

Integer RegionKind(const TRegion& region) {
  if (region.Empty()) return NULLREGION;
  return region.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

TRegion DeviceRegion(HDC dc, Integer left, Integer top, Integer right, Integer bottom) {
  TRegion region(Normalized(left, top, right, bottom));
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
    if (mode != RGN_COPY) return RGN_ERROR;
    state.HasClip = false;
    state.Clip = TRegion();
    return SIMPLEREGION;
  }
  if (mode == RGN_COPY || !state.HasClip) {
    state.Clip = mode == RGN_COPY || mode == RGN_AND || mode == RGN_OR ? *region : TRegion(dc->Bounds());
    if (mode == RGN_DIFF || mode == RGN_XOR) state.Clip.Combine(*region, mode);
    state.HasClip = true;
  } else {
    state.Clip.Combine(*region, mode);
  }
  return RegionKind(dc->EffectiveClip());
}

Integer GetClipRgn(HDC dc, TRegion& region) {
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

// ---------------------------------------------------------------------------------------
// Lines and shapes

bool MoveToEx(HDC dc, Integer x, Integer y, TPoint* old) {
  if (old) *old = dc->State().Position;
  dc->State().Position = {x, y};
  return true;
}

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
  PaintBrush(dc, [&](cairo_t* cr) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_move_to(cr, vertices[0].X + 0.5, vertices[0].Y + 0.5);
    for (const TPoint& p : vertices) cairo_line_to(cr, p.X + 0.5, p.Y + 0.5);
    cairo_close_path(cr);
    cairo_fill(cr);
  });
  vertices.push_back(vertices.front());
  StrokeSegments(dc, vertices);
  return true;
}

bool Rectangle(HDC dc, Integer left, Integer top, Integer right, Integer bottom) {
  const TRect box = Normalized(left, top, right, bottom);
  const TRect inner = BrushInterior(dc, box);
  PaintBrush(dc, [&](cairo_t* cr) { FillRectPath(cr, inner); });
  FrameWithPen(dc, box);
  return true;
}

bool RoundRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom, Integer width, Integer height) {
  const TRect box = Normalized(left, top, right, bottom);
  CurveInBox(dc, [&](cairo_t* cr, double inset) {
    RoundRectPath(cr, box.Left + inset, box.Top + inset, box.Right - inset, box.Bottom - inset, width / 2.0 - inset,
                  height / 2.0 - inset);
  });
  return true;
}

bool Ellipse(HDC dc, Integer left, Integer top, Integer right, Integer bottom) {
  const TRect box = Normalized(left, top, right, bottom);
  CurveInBox(dc, [&](cairo_t* cr, double inset) {
    EllipsePath(cr, (box.Left + box.Right) / 2.0, (box.Top + box.Bottom) / 2.0, box.Width() / 2.0 - inset,
                box.Height() / 2.0 - inset);
  });
  return true;
}

bool FillRect(HDC dc, const TRect& rect, TColorRef color) {
  PaintSolid(dc, color, R2_COPYPEN, [&](cairo_t* cr) { FillRectPath(cr, rect); });
  return true;
}

bool FrameRect(HDC dc, const TRect& rect, TColorRef color) {
  if (rect.IsEmpty()) return false;
  PaintSolid(dc, color, R2_COPYPEN, [&](cairo_t* cr) {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, rect.Left, rect.Top, rect.Width(), rect.Height());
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
    if (((x + origin.X + y + origin.Y) & 1) == 0) dots.push_back({x, y});
  };
  for (Integer x = rect.Left; x < rect.Right; ++x) {
    add(x, rect.Top);
    if (rect.Height() > 1) add(x, rect.Bottom - 1);
  }
  for (Integer y = rect.Top + 1; y < rect.Bottom - 1; ++y) {
    add(rect.Left, y);
    if (rect.Width() > 1) add(rect.Right - 1, y);
  }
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
  if (!pixels.Inside(device.X, device.Y)) return 0xFFFFFFFF;
  return pixels.Get(device.X, device.Y);
}

TColorRef SetPixel(HDC dc, Integer x, Integer y, TColorRef color) {
  const TPoint device{x + dc->Origin().X, y + dc->Origin().Y};
  if (!dc->EffectiveClip().Contains(device)) return 0xFFFFFFFF;
  TPixelAccess pixels(dc->Target());
  if (!pixels.Inside(device.X, device.Y)) return 0xFFFFFFFF;
  const TColorRef value = DeviceColor(dc, color);
  pixels.Set(device.X, device.Y, value);
  return value;
}

// ---------------------------------------------------------------------------------------
// Blits

namespace {

// Pixels of a source rectangle, read before the destination changes (they may overlap),
// converted to the destination's kind as GDI converts between monochrome and colour.
class TSourcePixels {
 public:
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

// Runs op over the device pixels of a logical destination rectangle that the clip lets through.
template <class Op>
void ForDestination(HDC dest, const TRect& logical, Op op) {
  TRect area = logical;
  OffsetRect(area, dest->Origin().X, dest->Origin().Y);
  TRegion region = dest->EffectiveClip();
  region.Combine(TRegion(area), RGN_AND);
  TPixelAccess pixels(dest->Target());
  for (const TRect& rect : region.Rects()) {
    for (Integer y = rect.Top; y < rect.Bottom; ++y) {
      for (Integer x = rect.Left; x < rect.Right; ++x) {
        if (pixels.Inside(x, y)) op(pixels, x, y, x - area.Left, y - area.Top);
      }
    }
  }
}

// The pixels a blit's origin and size cover: a negative size runs back from the origin,
// which stays inside (so x + w - 1 with -w mirrors the same pixels).
TRect Spanned(Integer x, Integer y, Integer width, Integer height) {
  const Integer left = width < 0 ? x + width + 1 : x;
  const Integer top = height < 0 ? y + height + 1 : y;
  return Bounds(left, top, std::abs(width), std::abs(height));
}

Integer Scaled(Integer offset, Integer length, Integer sourceLength) {
  return static_cast<Integer>(static_cast<Int64>(offset) * sourceLength / length);
}

}  // namespace

bool PatBlt(HDC dc, Integer x, Integer y, Integer width, Integer height, Cardinal rop) {
  const Byte table = RopTable(rop);
  const bool pattern = UsesPattern(table);
  if (pattern && dc->State().Brush.lbStyle == BS_NULL) return true;
  const bool mono = dc->Monochrome();
  ForDestination(dc, Normalized(x, y, x + width, y + height), [&](TPixelAccess& pixels, Integer px, Integer py, Integer, Integer) {
    std::optional<TColorRef> p = pattern ? PatternAt(dc, px, py) : std::optional<TColorRef>(0);
    if (!p) return;
    const TColorRef result = Ternary(table, *p, 0, pixels.Get(px, py));
    pixels.Set(px, py, mono ? MonoOf(result) : result);
  });
  return true;
}

bool StretchBlt(HDC dest, Integer x, Integer y, Integer width, Integer height, HDC source, Integer sourceX,
                Integer sourceY, Integer sourceWidth, Integer sourceHeight, Cardinal rop) {
  const Byte table = RopTable(rop);
  if (!UsesSource(table)) return PatBlt(dest, x, y, width, height, rop);
  if (source == nullptr || width == 0 || height == 0 || sourceWidth == 0 || sourceHeight == 0) return false;
  const bool mirrorX = (width < 0) != (sourceWidth < 0);
  const bool mirrorY = (height < 0) != (sourceHeight < 0);
  const TRect target = Spanned(x, y, width, height);
  const TRect from = Spanned(sourceX, sourceY, sourceWidth, sourceHeight);
  const TSourcePixels sourcePixels(dest, source, from.Left, from.Top, from.Width(), from.Height());
  const bool pattern = UsesPattern(table);
  const bool mono = dest->Monochrome();
  ForDestination(dest, target, [&](TPixelAccess& pixels, Integer px, Integer py, Integer col, Integer row) {
    Integer sx = Scaled(col, target.Width(), from.Width());
    Integer sy = Scaled(row, target.Height(), from.Height());
    if (mirrorX) sx = from.Width() - 1 - sx;
    if (mirrorY) sy = from.Height() - 1 - sy;
    const std::optional<TColorRef> s = sourcePixels.At(sx, sy);
    if (!s) return;
    std::optional<TColorRef> p = pattern ? PatternAt(dest, px, py) : std::optional<TColorRef>(0);
    if (!p) p = pixels.Get(px, py);
    const TColorRef result = Ternary(table, *p, *s, pixels.Get(px, py));
    pixels.Set(px, py, mono ? MonoOf(result) : result);
  });
  return true;
}

bool BitBlt(HDC dest, Integer x, Integer y, Integer width, Integer height, HDC source, Integer sourceX,
            Integer sourceY, Cardinal rop) {
  return StretchBlt(dest, x, y, width, height, source, sourceX, sourceY, width, height, rop);
}

bool TransparentBlt(HDC dest, Integer x, Integer y, Integer width, Integer height, HDC source, Integer sourceX,
                    Integer sourceY, Integer sourceWidth, Integer sourceHeight, TColorRef transparent) {
  if (source == nullptr || width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0) return false;
  const TSourcePixels sourcePixels(dest, source, sourceX, sourceY, sourceWidth, sourceHeight);
  const TColorRef key = transparent & 0xFFFFFF;
  ForDestination(dest, Bounds(x, y, width, height), [&](TPixelAccess& pixels, Integer px, Integer py, Integer col, Integer row) {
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
  if (width == 0) width = iconWidth;
  if (height == 0) height = iconHeight;
  TCairoDraw cr(dc);
  cairo_translate(*cr, x, y);
  cairo_scale(*cr, static_cast<double>(width) / iconWidth, static_cast<double>(height) / iconHeight);
  cairo_set_source_surface(*cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(*cr), CAIRO_FILTER_NEAREST);
  cairo_paint(*cr);
  return true;
}

bool DrawIcon(HDC dc, Integer x, Integer y, HICON icon) { return DrawIconEx(dc, x, y, icon, 0, 0); }

// ---------------------------------------------------------------------------------------
// Text

bool TextOut(HDC dc, Integer x, Integer y, const String& text) {
  DrawLine(dc, TTextLine{text, -1}, x, y, false, nullptr);
  return true;
}

bool ExtTextOut(HDC dc, Integer x, Integer y, Cardinal options, const TRect* rect, const String& text,
                const Integer* dx) {
  const TRect* clip = rect && (options & ETO_CLIPPED) ? rect : nullptr;
  if (rect && (options & ETO_OPAQUE)) FillBackground(dc, *rect, clip);
  if (dx == nullptr) {
    const Integer mode = dc->State().BkMode;
    if (rect && (options & ETO_OPAQUE)) dc->State().BkMode = TRANSPARENT;
    DrawLine(dc, TTextLine{text, -1}, x, y, false, clip);
    dc->State().BkMode = mode;
    return true;
  }
  const std::vector<Integer> starts = CharacterStarts(text);
  std::vector<Integer> placed;
  Integer offset = 0;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    placed.push_back(offset);
    offset += dx[i];
  }
  if (dc->State().BkMode == OPAQUE && !(rect && (options & ETO_OPAQUE))) {
    FillBackground(dc, Bounds(x, y, offset, LineHeight(dc)), clip);
  }
  TCairoDraw cr(dc, clip);
  SetTextSource(dc, cr);
  DrawRun(dc, *cr, text, -1, x, y, &placed);
  return true;
}

bool GetTextExtentPoint32(HDC dc, const String& text, TSize& size) {
  size = {LineWidth(dc, text, false), LineHeight(dc)};
  return true;
}

bool GetTextMetrics(HDC dc, TEXTMETRIC& metrics) {
  metrics = FontMetrics(CurrentFont(dc));
  return true;
}

Integer DrawText(HDC dc, const String& text, Integer count, TRect& rect, Cardinal format) {
  const String source = count < 0 ? text : text.substr(0, std::min<std::size_t>(count, text.size()));
  const bool singleLine = format & DT_SINGLELINE;
  const bool expandTabs = format & DT_EXPANDTABS;
  const TTextLine stripped = (format & DT_NOPREFIX) ? TTextLine{source, -1}
                                                    : StripPrefixes(source, !(format & DT_HIDEPREFIX));
  std::vector<TTextLine> lines;
  for (const TTextLine& line : SplitLines(stripped, singleLine)) {
    if (!(format & DT_WORDBREAK) || singleLine) {
      lines.push_back(line);
      continue;
    }
    for (TTextLine& part : WrapLine(dc, line, rect.Width(), expandTabs)) lines.push_back(std::move(part));
  }
  if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
    for (TTextLine& line : lines) line = EndEllipsis(dc, line, rect.Width(), expandTabs);
  }
  const Integer lineHeight =
      LineHeight(dc) + ((format & DT_EXTERNALLEADING) ? FontMetrics(CurrentFont(dc)).tmExternalLeading : 0);
  const Integer height = static_cast<Integer>(lines.size()) * lineHeight;
  Integer top = rect.Top;
  if (singleLine && (format & DT_VCENTER)) top = rect.Top + (rect.Height() - height) / 2;
  if (singleLine && (format & DT_BOTTOM)) top = rect.Bottom - height;
  if (format & DT_CALCRECT) {
    Integer widest = 0;
    for (const TTextLine& line : lines) widest = std::max(widest, LineWidth(dc, line.Text, expandTabs));
    rect.Right = rect.Left + widest;
    rect.Bottom = rect.Top + height;
    return height;
  }
  const TRect* clip = (format & DT_NOCLIP) ? nullptr : &rect;
  Integer y = top;
  for (const TTextLine& line : lines) {
    const Integer width = LineWidth(dc, line.Text, expandTabs);
    Integer x = rect.Left;
    if (format & DT_CENTER) x = rect.Left + (rect.Width() - width) / 2;
    if (format & DT_RIGHT) x = rect.Right - width;
    DrawLine(dc, line, x, y, expandTabs, clip);
    y += lineHeight;
  }
  return (format & (DT_VCENTER | DT_BOTTOM)) && singleLine ? top - rect.Top + height : height;
}

// ---------------------------------------------------------------------------------------
// Frames

namespace {

void Line(HDC dc, TColorRef color, Integer x1, Integer y1, Integer x2, Integer y2) {
  FillRect(dc, Normalized(x1, y1, x2, y2), color);
}

// One ring of an edge: top-left in one colour, bottom-right in another.
void EdgeRing(HDC dc, TRect& rect, TColorRef topLeft, TColorRef bottomRight, Cardinal flags) {
  if (flags & BF_TOP) Line(dc, topLeft, rect.Left, rect.Top, rect.Right, rect.Top + 1);
  if (flags & BF_LEFT) Line(dc, topLeft, rect.Left, rect.Top, rect.Left + 1, rect.Bottom);
  if (flags & BF_BOTTOM) Line(dc, bottomRight, rect.Left, rect.Bottom - 1, rect.Right, rect.Bottom);
  if (flags & BF_RIGHT) Line(dc, bottomRight, rect.Right - 1, rect.Top, rect.Right, rect.Bottom);
  if (flags & BF_LEFT) ++rect.Left;
  if (flags & BF_TOP) ++rect.Top;
  if (flags & BF_RIGHT) --rect.Right;
  if (flags & BF_BOTTOM) --rect.Bottom;
}

}  // namespace

bool DrawEdge(HDC dc, TRect& rect, Cardinal edge, Cardinal flags) {
  TRect inner = rect;
  const TColorRef light = GetSysColor(COLOR_3DLIGHT);
  const TColorRef highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  const TColorRef shadow = GetSysColor(COLOR_BTNSHADOW);
  const TColorRef dark = GetSysColor(COLOR_3DDKSHADOW);
  if (edge & BDR_RAISEDOUTER) EdgeRing(dc, inner, light, dark, flags);
  if (edge & BDR_SUNKENOUTER) EdgeRing(dc, inner, shadow, highlight, flags);
  if (edge & BDR_RAISEDINNER) EdgeRing(dc, inner, highlight, shadow, flags);
  if (edge & BDR_SUNKENINNER) EdgeRing(dc, inner, dark, light, flags);
  if (flags & BF_ADJUST) rect = inner;
  return true;
}

bool DrawFrameControl(HDC dc, TRect& rect, Cardinal type, Cardinal state) {
  if (type != DFC_BUTTON || !(state & DFCS_BUTTONPUSH)) return false;
  TRect inner = rect;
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

std::vector<Integer> CharacterStarts(const String& text) {
  std::vector<Integer> starts;
  for (std::size_t i = 0; i < text.size(); ++i) {
    starts.push_back(static_cast<Integer>(i));
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
  }
  return starts;
}
