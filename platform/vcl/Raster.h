#pragma once
// Pens, brushes and raster operations: GDI's constants for them, and the rasteriser that the
// drawing calls (DeviceContext.h, TextLayout.h) share. Shapes are covered without
// antialiasing; a solid colour through R2_COPYPEN goes straight through Cairo, every other
// operation pixel by pixel over the pixels the shape covers, within the context's clip.

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Types.h"

class TDeviceContext;
using HDC = TDeviceContext*;

// lopnStyle carries the whole style word of an extended pen: the line style, and for a
// geometric pen its end caps and joins (what ExtCreatePen takes).
struct LOGPEN {
  Integer lopnStyle = 0;  // PS_SOLID, cosmetic
  Integer lopnWidth = 1;
  TColorRef lopnColor = 0;
};

struct LOGBRUSH {
  Integer lbStyle = 0;  // BS_SOLID
  TColorRef lbColor = 0xFFFFFF;
  Integer lbHatch = 0;  // HS_xxx for BS_HATCHED
};

enum : Integer {
  PS_SOLID = 0,
  PS_DASH = 1,
  PS_DOT = 2,
  PS_DASHDOT = 3,
  PS_DASHDOTDOT = 4,
  PS_NULL = 5,
  PS_INSIDEFRAME = 6,
  PS_USERSTYLE = 7,
  PS_ALTERNATE = 8,
  PS_STYLE_MASK = 0x0000000F,
  PS_ENDCAP_ROUND = 0x00000000,
  PS_ENDCAP_SQUARE = 0x00000100,
  PS_ENDCAP_FLAT = 0x00000200,
  PS_ENDCAP_MASK = 0x00000F00,
  PS_JOIN_ROUND = 0x00000000,
  PS_JOIN_BEVEL = 0x00001000,
  PS_JOIN_MITER = 0x00002000,
  PS_JOIN_MASK = 0x0000F000,
  PS_COSMETIC = 0x00000000,
  PS_GEOMETRIC = 0x00010000,
  PS_TYPE_MASK = 0x000F0000
};
// The line style of a pen's style word (PS_SOLID .. PS_ALTERNATE).
inline Integer PenLineStyle(const LOGPEN& pen) { return pen.lopnStyle & PS_STYLE_MASK; }
enum : Integer { BS_SOLID = 0, BS_NULL = 1, BS_HOLLOW = 1, BS_HATCHED = 2 };
enum : Integer { HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5 };

// Background modes.
enum : Integer { TRANSPARENT = 1, OPAQUE = 2 };

// Binary raster operations (SetROP2).
enum : Integer {
  R2_BLACK = 1,
  R2_NOTMERGEPEN = 2,
  R2_MASKNOTPEN = 3,
  R2_NOTCOPYPEN = 4,
  R2_MASKPENNOT = 5,
  R2_NOT = 6,
  R2_XORPEN = 7,
  R2_NOTMASKPEN = 8,
  R2_MASKPEN = 9,
  R2_NOTXORPEN = 10,
  R2_NOP = 11,
  R2_MERGENOTPEN = 12,
  R2_COPYPEN = 13,
  R2_MERGEPENNOT = 14,
  R2_MERGEPEN = 15,
  R2_WHITE = 16
};

// Ternary raster operations (BitBlt): any of the 256, by the table in bits 16..23.
constexpr Cardinal SRCCOPY = 0x00CC0020;
constexpr Cardinal SRCPAINT = 0x00EE0086;
constexpr Cardinal SRCAND = 0x008800C6;
constexpr Cardinal SRCINVERT = 0x00660046;
constexpr Cardinal SRCERASE = 0x00440328;
constexpr Cardinal NOTSRCCOPY = 0x00330008;
constexpr Cardinal NOTSRCERASE = 0x001100A6;
constexpr Cardinal MERGECOPY = 0x00C000CA;
constexpr Cardinal MERGEPAINT = 0x00BB0226;
constexpr Cardinal PATCOPY = 0x00F00021;
constexpr Cardinal PATPAINT = 0x00FB0A09;
constexpr Cardinal PATINVERT = 0x005A0049;
constexpr Cardinal DSTINVERT = 0x00550009;
constexpr Cardinal BLACKNESS = 0x00000042;
constexpr Cardinal WHITENESS = 0x00FF0062;
constexpr Cardinal DSPDxax = 0x00E20746;

namespace raster {

inline TColorRef FromArgb(std::uint32_t pixel) {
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

inline std::uint32_t ToArgb(TColorRef color) {
  return 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
}

// The colour a monochrome context keeps of a colour: the nearer of black and white.
inline TColorRef MonoOf(TColorRef color) {
  const int sum = GetRValue(color) + GetGValue(color) + GetBValue(color);
  return sum >= 3 * 128 ? 0xFFFFFF : 0;
}

// A colour as the context keeps it (black or white on a monochrome one).
TColorRef DeviceColor(HDC dc, TColorRef color);

// Reads and writes the pixels of an image surface as colours.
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
  // Sets the pixels of rect that lie on the surface.
  void Fill(const TRect& rect, TColorRef color) {
    const Integer left = std::max(rect.Left, 0);
    const Integer right = std::min(rect.Right, FWidth);
    if (!FData || left >= right) return;
    const std::uint32_t pixel = ToArgb(color);
    for (Integer y = std::max(rect.Top, 0); y < std::min(rect.Bottom, FHeight); ++y) {
      std::fill(&At(left, y), &At(left, y) + (right - left), pixel);
      FWritten = true;
    }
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
inline std::uint32_t Ternary(Byte table, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
  std::uint32_t result = 0;
  for (int index = 0; index < 8; ++index) {
    if ((table >> index & 1) == 0) continue;
    result |= ((index & 4) ? p : ~p) & ((index & 2) ? s : ~s) & ((index & 1) ? d : ~d);
  }
  return result & 0xFFFFFF;
}

inline Byte RopTable(Cardinal rop) { return static_cast<Byte>((rop >> 16) & 0xFF); }
inline bool UsesPattern(Byte table) { return (table >> 4) != (table & 0xF); }
inline bool UsesSource(Byte table) { return ((table >> 2) & 0x33) != (table & 0x33); }

// The pattern colour of the brush at a device pixel; none where a hatched brush leaves the
// background (transparent background mode).
std::optional<TColorRef> PatternAt(HDC dc, Integer x, Integer y);

// A Cairo context on the target: clipped to what the context may reach, in logical
// coordinates, without antialiasing.
class TCairoDraw {
 public:
  explicit TCairoDraw(HDC dc, const TRect* logicalClip = nullptr);
  ~TCairoDraw();
  TCairoDraw(const TCairoDraw&) = delete;
  TCairoDraw& operator=(const TCairoDraw&) = delete;

  cairo_t* operator*() const { return FContext; }

  void SetColor(TColorRef color) const {
    cairo_set_source_rgb(FContext, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
  }

 private:
  cairo_t* FContext;
};

// Builds a path on a Cairo context and fills or strokes it.
using TPathBuilder = std::function<void(cairo_t*)>;

// Paints a path (which fills or strokes itself) in a solid colour through a binary raster
// operation.
void PaintSolid(HDC dc, TColorRef color, Integer rop2, const TPathBuilder& path);
// Paints a path with the selected brush through the binary raster operation.
void PaintBrush(HDC dc, const TPathBuilder& path);
// The pixels at the points, filled.
void PixelRects(cairo_t* cr, const std::vector<TPoint>& points);
// Draws connected segments with the selected pen; each leaves out its end point.
void StrokeSegments(HDC dc, const std::vector<TPoint>& vertices);
// The box of two corners given in any order.
TRect Normalized(Integer left, Integer top, Integer right, Integer bottom);
// A rectangle's path, filled (nothing for an empty one).
void FillRectPath(cairo_t* cr, const TRect& rect);
// The outline of a rectangle's box in the pen (one pixel: styled; wider: inside the box).
void FrameWithPen(HDC dc, const TRect& box);
// The interior that the brush fills inside a shape's box: within the pen, or the box less
// its right and bottom pixel without a pen, as GDI has it.
TRect BrushInterior(HDC dc, const TRect& box);
// The paths of an ellipse by its centre and radii and of a rounded rectangle.
void EllipsePath(cairo_t* cr, double cx, double cy, double rx, double ry);
void RoundRectPath(cairo_t* cr, double left, double top, double right, double bottom, double rx, double ry);
// A closed curve in a box: filled with the brush inside, outlined with the pen.
void CurveInBox(HDC dc, const std::function<void(cairo_t*, double inset)>& shape);

}  // namespace raster
