#pragma once
// Device contexts and the GDI calls over them. A device context draws on an ARGB32 image
// surface (a window's buffer or a bitmap's pixels) through Cairo and Pango. It carries GDI's
// drawing state: the selected font, pen and brush, text and background colours, background
// mode, character extra, binary raster operation, current position, logical origin and the
// clip region.
//
// Pixel rules, as GDI: shapes are drawn without antialiasing; a rectangle of (l, t, r, b)
// covers pixels l..r-1 by t..b-1; a line leaves out its end point; pen styles other than
// solid and clear apply to one-pixel pens only. Text is laid out by one routine for drawing
// and for measuring, so what is measured is what is drawn.

#include <cairo.h>

#include <memory>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Fonts.h"
#include "platform/vcl/Types.h"

class TIconImage;
using HICON = TIconImage*;

class TDeviceContext;
using HDC = TDeviceContext*;

struct LOGPEN {
  Integer lopnStyle = 0;  // PS_SOLID
  Integer lopnWidth = 1;
  TColorRef lopnColor = 0;
};

struct LOGBRUSH {
  Integer lbStyle = 0;  // BS_SOLID
  TColorRef lbColor = 0xFFFFFF;
  Integer lbHatch = 0;  // HS_xxx for BS_HATCHED
};

enum : Integer { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5, PS_INSIDEFRAME = 6 };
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

// DrawText formats.
constexpr Cardinal DT_TOP = 0x00000000;
constexpr Cardinal DT_LEFT = 0x00000000;
constexpr Cardinal DT_CENTER = 0x00000001;
constexpr Cardinal DT_RIGHT = 0x00000002;
constexpr Cardinal DT_VCENTER = 0x00000004;
constexpr Cardinal DT_BOTTOM = 0x00000008;
constexpr Cardinal DT_WORDBREAK = 0x00000010;
constexpr Cardinal DT_SINGLELINE = 0x00000020;
constexpr Cardinal DT_EXPANDTABS = 0x00000040;
constexpr Cardinal DT_TABSTOP = 0x00000080;
constexpr Cardinal DT_NOCLIP = 0x00000100;
constexpr Cardinal DT_EXTERNALLEADING = 0x00000200;
constexpr Cardinal DT_CALCRECT = 0x00000400;
constexpr Cardinal DT_NOPREFIX = 0x00000800;
constexpr Cardinal DT_INTERNAL = 0x00001000;
constexpr Cardinal DT_EDITCONTROL = 0x00002000;
constexpr Cardinal DT_PATH_ELLIPSIS = 0x00004000;
constexpr Cardinal DT_END_ELLIPSIS = 0x00008000;
constexpr Cardinal DT_MODIFYSTRING = 0x00010000;
constexpr Cardinal DT_RTLREADING = 0x00020000;
constexpr Cardinal DT_WORD_ELLIPSIS = 0x00040000;
constexpr Cardinal DT_NOFULLWIDTHCHARBREAK = 0x00080000;
constexpr Cardinal DT_HIDEPREFIX = 0x00100000;
constexpr Cardinal DT_PREFIXONLY = 0x00200000;

// ExtTextOut options.
constexpr Cardinal ETO_OPAQUE = 0x0002;
constexpr Cardinal ETO_CLIPPED = 0x0004;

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

// Frame-control kinds and states (DrawFrameControl with DFC_BUTTON).
enum : Cardinal { DFC_BUTTON = 4 };
enum : Cardinal {
  DFCS_BUTTONPUSH = 0x0010,
  DFCS_ADJUSTRECT = 0x2000,
  DFCS_INACTIVE = 0x0100,
  DFCS_PUSHED = 0x0200,
  DFCS_CHECKED = 0x0400,
  DFCS_FLAT = 0x4000
};

// DrawEdge edges and borders.
enum : Cardinal {
  BDR_RAISEDOUTER = 0x0001,
  BDR_SUNKENOUTER = 0x0002,
  BDR_RAISEDINNER = 0x0004,
  BDR_SUNKENINNER = 0x0008,
  EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
  EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
  EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
  EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER
};
enum : Cardinal { BF_LEFT = 1, BF_TOP = 2, BF_RIGHT = 4, BF_BOTTOM = 8, BF_RECT = 15, BF_ADJUST = 0x2000 };

class TDeviceContext {
 public:
  // Draws on target (an ARGB32 image surface, referenced while the context lives). origin is
  // where logical (0, 0) lies on the surface; bounds, in surface pixels, limits all drawing
  // (the whole surface without it).
  explicit TDeviceContext(cairo_surface_t* target, TPoint origin = {}, const TRect* bounds = nullptr);
  ~TDeviceContext();
  TDeviceContext(const TDeviceContext&) = delete;
  TDeviceContext& operator=(const TDeviceContext&) = delete;

  cairo_surface_t* Target() const { return FTarget; }
  TPoint Origin() const { return FState.Origin; }
  void SetOrigin(TPoint origin);
  // The limit of drawing in surface pixels (the constructor's bounds).
  TRect Bounds() const { return FBounds; }
  // A monochrome context (a monochrome bitmap's) holds black and white only; blits from and
  // to it convert as GDI does.
  bool Monochrome() const { return FMonochrome; }
  void SetMonochrome(bool value) { FMonochrome = value; }

  // The drawing state; GDI's calls below read and change it.
  struct TState {
    TPoint Origin;
    HFONT Font = nullptr;  // nullptr: the stock GUI font
    LOGPEN Pen;
    LOGBRUSH Brush;
    TColorRef TextColor = 0x000000;
    TColorRef BkColor = 0xFFFFFF;
    Integer BkMode = OPAQUE;
    Integer CharacterExtra = 0;
    Integer Rop2 = R2_COPYPEN;
    TPoint Position;
    bool HasClip = false;
    TRegion Clip;  // device coordinates, meaningful when HasClip
  };
  TState& State() { return FState; }
  const TState& State() const { return FState; }

  Integer Save();
  // Back to a saved level: a positive one, or -1 for the last.
  bool Restore(Integer level);

  // The pixels that drawing may reach, in device (surface) coordinates.
  TRegion EffectiveClip() const;

 private:
  cairo_surface_t* FTarget;
  TRect FBounds;
  bool FMonochrome = false;
  TState FState;
  std::vector<TState> FSaved;
};

TColorRef SetTextColor(HDC dc, TColorRef color);
TColorRef GetTextColor(HDC dc);
TColorRef SetBkColor(HDC dc, TColorRef color);
TColorRef GetBkColor(HDC dc);
Integer SetBkMode(HDC dc, Integer mode);
Integer GetBkMode(HDC dc);
// Extra pixels after every character of text drawn and measured (a surrogate pair is one).
Integer SetTextCharacterExtra(HDC dc, Integer extra);
Integer GetTextCharacterExtra(HDC dc);
Integer SetROP2(HDC dc, Integer rop2);
Integer GetROP2(HDC dc);
// Selects a font and gives the one before (nullptr stands for the stock GUI font).
HFONT SelectObject(HDC dc, HFONT font);
HFONT GetCurrentFont(HDC dc);
void SelectPen(HDC dc, const LOGPEN& pen);
void SelectBrush(HDC dc, const LOGBRUSH& brush);
Integer SaveDC(HDC dc);
bool RestoreDC(HDC dc, Integer savedDC);
bool SetViewportOrgEx(HDC dc, Integer x, Integer y, TPoint* old);
bool GetViewportOrgEx(HDC dc, TPoint* origin);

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

bool MoveToEx(HDC dc, Integer x, Integer y, TPoint* old);
bool LineTo(HDC dc, Integer x, Integer y);
bool Polyline(HDC dc, const TPoint* points, Integer count);
bool Polygon(HDC dc, const TPoint* points, Integer count);
bool Rectangle(HDC dc, Integer left, Integer top, Integer right, Integer bottom);
bool RoundRect(HDC dc, Integer left, Integer top, Integer right, Integer bottom, Integer width, Integer height);
bool Ellipse(HDC dc, Integer left, Integer top, Integer right, Integer bottom);
// Fills with a solid colour, through no raster operation.
bool FillRect(HDC dc, const TRect& rect, TColorRef color);
// A one-pixel frame in a solid colour.
bool FrameRect(HDC dc, const TRect& rect, TColorRef color);
// Inverts every other pixel of the rectangle's edge; drawing it twice restores the pixels.
bool DrawFocusRect(HDC dc, const TRect& rect);
bool InvertRect(HDC dc, const TRect& rect);
TColorRef GetPixel(HDC dc, Integer x, Integer y);
TColorRef SetPixel(HDC dc, Integer x, Integer y, TColorRef color);

// The pattern is the selected brush.
bool PatBlt(HDC dc, Integer x, Integer y, Integer width, Integer height, Cardinal rop);
bool BitBlt(HDC dest, Integer x, Integer y, Integer width, Integer height, HDC source, Integer sourceX,
            Integer sourceY, Cardinal rop);
// Nearest-pixel scaling; negative sizes mirror.
bool StretchBlt(HDC dest, Integer x, Integer y, Integer width, Integer height, HDC source, Integer sourceX,
                Integer sourceY, Integer sourceWidth, Integer sourceHeight, Cardinal rop);
// Copies source pixels except those of the transparent colour.
bool TransparentBlt(HDC dest, Integer x, Integer y, Integer width, Integer height, HDC source, Integer sourceX,
                    Integer sourceY, Integer sourceWidth, Integer sourceHeight, TColorRef transparent);
// Draws an icon with its alpha; width or height 0 takes the icon's own.
bool DrawIconEx(HDC dc, Integer x, Integer y, HICON icon, Integer width, Integer height);
bool DrawIcon(HDC dc, Integer x, Integer y, HICON icon);

// Text at (x, y), the top left of its cell, with the background of the background mode.
bool TextOut(HDC dc, Integer x, Integer y, const String& text);
// rect (when given) is clipped to with ETO_CLIPPED and filled with the background colour with
// ETO_OPAQUE; dx, when given, holds the advance of each character (a surrogate pair is one).
bool ExtTextOut(HDC dc, Integer x, Integer y, Cardinal options, const TRect* rect, const String& text,
                const Integer* dx);
bool GetTextExtentPoint32(HDC dc, const String& text, TSize& size);
bool GetTextMetrics(HDC dc, TEXTMETRIC& metrics);
// Windows' DrawText: count -1 takes the whole text. Lines break at CR LF, LF and a lone CR;
// DT_WORDBREAK breaks at spaces and between full-width characters, a word longer than the
// line is cut; DT_SINGLELINE draws one line; "&" marks the next character as the access
// key (underlined, "&&" gives "&") unless DT_NOPREFIX; DT_EXPANDTABS expands tabs to 8
// average character widths; DT_END_ELLIPSIS shortens each line with "..." to fit;
// DT_VCENTER and DT_BOTTOM need DT_SINGLELINE. With DT_CALCRECT nothing is drawn: rect
// becomes the text's extent from its top left (Right grows or shrinks to the widest line
// for several lines; for a single line also). Returns the text's height (for DT_VCENTER
// and DT_BOTTOM, the offset of its bottom from the rectangle's top), 0 on failure.
Integer DrawText(HDC dc, const String& text, Integer count, TRect& rect, Cardinal format);

// A push button's face (DFC_BUTTON, DFCS_BUTTONPUSH and states), as the system draws it.
bool DrawFrameControl(HDC dc, TRect& rect, Cardinal type, Cardinal state);
bool DrawEdge(HDC dc, TRect& rect, Cardinal edge, Cardinal flags);

// The characters of text as drawn one by one: positions (0-based) where each begins, a
// surrogate pair kept together.
std::vector<Integer> CharacterStarts(const String& text);
