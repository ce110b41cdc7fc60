#pragma once
// Device contexts and the GDI calls over them. A device context draws on an ARGB32 image
// surface (a window's buffer or a bitmap's pixels) through Cairo and Pango. It carries GDI's
// drawing state: the selected font, pen and brush, text and background colours, background
// mode, character extra, binary raster operation, current position, logical origin and the
// clip region.
//
// Pixel rules, as GDI: shapes are drawn without antialiasing; a rectangle of (l, t, r, b)
// covers pixels l..r-1 by t..b-1; a line leaves out its end point; pen styles other than
// solid and clear apply to one-pixel pens only. The calls come in four units: this one (the
// context, its state, shapes, pixels, blits and frames), Region.h (regions and clipping),
// Raster.h (pens, brushes, raster operations) and TextLayout.h (text).

#include <cairo.h>

#include <memory>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Fonts.h"
#include "platform/vcl/Raster.h"
#include "platform/vcl/Region.h"
#include "platform/vcl/TextLayout.h"
#include "platform/vcl/Types.h"

class TIconImage;
using HICON = TIconImage*;

// Frame-control kinds and states (DrawFrameControl with DFC_BUTTON or DFC_SCROLL).
enum : Cardinal { DFC_SCROLL = 3, DFC_BUTTON = 4 };
enum : Cardinal {
  DFCS_SCROLLUP = 0x0000,
  DFCS_SCROLLDOWN = 0x0001,
  DFCS_SCROLLLEFT = 0x0002,
  DFCS_SCROLLRIGHT = 0x0003,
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
// BF_MIDDLE fills what the edge leaves (button face; window colour with BF_MONO); BF_FLAT
// draws the outer ring in the shadow colour and the inner one in the face colour, BF_MONO
// the outer ring in the window frame colour and the inner one in the window colour.
enum : Cardinal {
  BF_LEFT = 1,
  BF_TOP = 2,
  BF_RIGHT = 4,
  BF_BOTTOM = 8,
  BF_TOPLEFT = BF_TOP | BF_LEFT,
  BF_TOPRIGHT = BF_TOP | BF_RIGHT,
  BF_BOTTOMLEFT = BF_BOTTOM | BF_LEFT,
  BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT,
  BF_RECT = 15,
  BF_MIDDLE = 0x0800,
  BF_ADJUST = 0x2000,
  BF_FLAT = 0x4000,
  BF_MONO = 0x8000
};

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

// A push button's face (DFC_BUTTON, DFCS_BUTTONPUSH and states), or a scroll-bar arrow
// button (DFC_SCROLL with the arrow's direction and states), as the system draws them.
bool DrawFrameControl(HDC dc, TRect& rect, Cardinal type, Cardinal state);
bool DrawEdge(HDC dc, TRect& rect, Cardinal edge, Cardinal flags);
