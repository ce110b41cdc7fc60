#pragma once
// The platform's graphics objects: font, pen and brush of a canvas, and the pictures
// (bitmap, icon, picture). Pixels live in Cairo image surfaces (ARGB32, always opaque for
// bitmaps; icons keep their alpha).
//
// A new bitmap is white. Colour to monochrome (SetMonochrome(true)) follows GDI: pixels of the
// canvas's brush colour become white, all others black; monochrome to colour makes white the
// brush colour and black the font colour. The automatic transparent colour is the colour of
// the bottom-left pixel.

#include <cairo.h>

#include <memory>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Fonts.h"
#include "platform/vcl/Pens.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/Types.h"
#include "platform/win/Library.h"

class TCanvas;
class TIcon;

enum TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
using TFontStyles = TSet<TFontStyle>;
enum TFontPitch { fpDefault, fpVariable, fpFixed };
enum TFontQuality {
  fqDefault,
  fqDraft,
  fqProof,
  fqNonAntialiased,
  fqAntialiased,
  fqClearType,
  fqClearTypeNatural
};

// The base of font, pen and brush: a change raises OnChange.
class TGraphicsObject : public TPersistent {
  CLASS_INFO(TGraphicsObject, TPersistent)

 public:
  TNotifyEvent OnChange;

 protected:
  virtual void Changed();
};

// A font of a canvas or control. Size is in points at PixelsPerInch (96 unless set):
// Size = -Height * 72 / PixelsPerInch and Height = -Size * PixelsPerInch / 72, each rounded
// as MulDiv does (to nearest, halves away from zero).
class TFont : public TGraphicsObject {
  CLASS_INFO(TFont, TGraphicsObject)

 public:
  // "ＭＳ Ｐゴシック", Height -12 (9 pt), DEFAULT_CHARSET, clWindowText, no style.
  TFont();
  ~TFont() override;

  // From another font; other sources raise EConvertError.
  void Assign(const TPersistent* source) override;

  const String& Name() const { return FData.lfFaceName; }
  void SetName(const String& value);
  TFontCharset Charset() const { return FData.lfCharSet; }
  void SetCharset(TFontCharset value);
  Integer Height() const { return FData.lfHeight; }
  void SetHeight(Integer value);
  Integer Size() const;
  void SetSize(Integer value);
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  // Keeps Height; Size reads anew.
  void SetPixelsPerInch(Integer value) { FPixelsPerInch = value; }
  TFontStyles Style() const;
  void SetStyle(TFontStyles value);
  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  TFontPitch Pitch() const;
  void SetPitch(TFontPitch value);
  Integer Orientation() const { return FData.lfOrientation; }
  void SetOrientation(Integer value);
  TFontQuality Quality() const { return static_cast<TFontQuality>(FData.lfQuality); }
  void SetQuality(TFontQuality value);

  // The logical record (colour aside) and a handle of it, owned by the font and remade
  // after each change.
  const LOGFONT& LogFont() const { return FData; }
  HFONT Handle() const;
  // Takes the record of a handle; the handle stays the caller's.
  void SetHandle(HFONT font);

 protected:
  void Changed() override;

 private:
  void SetData(const LOGFONT& data);

  LOGFONT FData;
  TColor FColor = clWindowText;
  Integer FPixelsPerInch = 96;
  mutable HFONT FHandle = nullptr;
};

enum TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame, psUserStyle, psAlternate };
// The value names of the pen styles ("psSolid" ..), for streaming them by name.
template <>
PTypeInfo TypeInfo<TPenStyle>();
// The binary raster operations of the pen, in the platform's order (R2_BLACK .. R2_WHITE
// apart from the order, see SetROP2).
enum TPenMode {
  pmBlack,
  pmWhite,
  pmNop,
  pmNot,
  pmCopy,
  pmNotCopy,
  pmMergePenNot,
  pmMaskPenNot,
  pmMergeNotPen,
  pmMaskNotPen,
  pmMerge,
  pmNotMerge,
  pmMask,
  pmNotMask,
  pmXor,
  pmNotXor
};

class TPen : public TGraphicsObject {
  CLASS_INFO(TPen, TGraphicsObject)

 public:
  TPen() = default;

  void Assign(const TPersistent* source) override;

  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer value);
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle value);
  TPenMode Mode() const { return FMode; }
  void SetMode(TPenMode value);

  // Takes over a pen handle (the handle is the pen's from now on, and freed by it): its
  // colour, width and style, and for a geometric pen its end caps and joins, which stay until
  // the colour, width or style changes. psUserStyle and psAlternate come only from handles.
  void SetHandle(HPEN pen);
  // What the pen selects into a device context.
  LOGPEN LogPen() const;

 private:
  void Reset();

  Integer FExtendedStyle = 0;  // type, end-cap and join bits of a handle taken over
  TColor FColor = clBlack;
  Integer FWidth = 1;
  TPenStyle FStyle = psSolid;
  TPenMode FMode = pmCopy;
};

enum TBrushStyle { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TBrush : public TGraphicsObject {
  CLASS_INFO(TBrush, TGraphicsObject)

 public:
  TBrush() = default;

  void Assign(const TPersistent* source) override;

  TColor Color() const { return FColor; }
  // As on the platform, clNone makes the brush clear and any other colour makes a clear
  // brush solid again.
  void SetColor(TColor value);
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle value);

 private:
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
};

// Releases a Cairo surface reference.
struct TSurfaceRelease {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using TSurfacePtr = std::unique_ptr<cairo_surface_t, TSurfaceRelease>;

// A new ARGB32 image surface; throws EOutOfResources when Cairo cannot make it.
TSurfacePtr CreateImageSurface(Integer width, Integer height);
// The colour of one pixel of an ARGB32 surface (alpha ignored); black outside.
TColorRef SurfacePixel(cairo_surface_t* surface, Integer x, Integer y);

// Raised when Cairo or Pango run out of memory or cannot make a surface.
RTL_EXCEPTION(EOutOfResources, Exception);
RTL_EXCEPTION(EInvalidGraphic, Exception);
RTL_EXCEPTION(EInvalidGraphicOperation, Exception);

// The base of the pictures a canvas can draw.
class TGraphic : public TPersistent {
  CLASS_INFO(TGraphic, TPersistent)

 public:
  TGraphic() = default;

  virtual Integer Width() const = 0;
  virtual Integer Height() const = 0;
  virtual void SetWidth(Integer value) = 0;
  virtual void SetHeight(Integer value) = 0;
  virtual bool Empty() const;
  bool Transparent() const { return FTransparent; }
  virtual void SetTransparent(bool value);

  // Draws the picture stretched into rect of the canvas (the canvas calls this).
  virtual void Draw(TCanvas& canvas, const TRect& rect) = 0;

  // PNG files, named as the run-time library's file streams take names (Windows paths
  // where platform/win is linked).
  void LoadFromFile(const String& fileName);
  void SaveToFile(const String& fileName);
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SaveToStream(TStream& stream) = 0;

  TNotifyEvent OnChange;

 protected:
  virtual void Changed();

 private:
  bool FTransparent = false;
};

enum TPixelFormat { pfDevice, pf1bit, pf4bit, pf8bit, pf15bit, pf16bit, pf24bit, pf32bit, pfCustom };
enum TTransparentMode { tmAuto, tmFixed };
enum TBitmapHandleType { bmDIB, bmDDB };

class TBitmap : public TGraphic {
  CLASS_INFO(TBitmap, TGraphic)

 public:
  TBitmap();
  TBitmap(Integer width, Integer height);
  ~TBitmap() override;

  // A copy of another bitmap's pixels and settings (nullptr empties), or an icon drawn over
  // white; other sources raise EConvertError.
  void Assign(const TPersistent* source) override;

  Integer Width() const override { return FWidth; }
  Integer Height() const override { return FHeight; }
  void SetWidth(Integer value) override;
  void SetHeight(Integer value) override;
  // Keeps the pixels of the old size that still fit; new pixels are the brush colour.
  void SetSize(Integer width, Integer height);
  bool Empty() const override { return FWidth == 0 || FHeight == 0; }

  // Created on first use; draws on the bitmap's surface.
  TCanvas* Canvas();
  // The image surface (0 x 0 while the bitmap is empty); a resize replaces it.
  cairo_surface_t* Surface() const { return FSurface.get(); }

  TPixelFormat PixelFormat() const { return FPixelFormat; }
  // Kept for the caller; pixels stay 32-bit (pf1bit also makes the bitmap monochrome).
  void SetPixelFormat(TPixelFormat value);
  bool Monochrome() const { return FMonochrome; }
  void SetMonochrome(bool value);
  TBitmapHandleType HandleType() const { return FHandleType; }
  void SetHandleType(TBitmapHandleType value) { FHandleType = value; }
  HPALETTE Palette() const { return FPalette; }
  void SetPalette(HPALETTE value) { FPalette = value; }
  // Device handles are not scarce here: both keep the image.
  void Dormant() {}
  void FreeImage() {}

  // tmAuto: the bottom-left pixel (clDefault while empty); tmFixed: the colour set.
  TColor TransparentColor() const;
  // Makes the mode tmFixed; clDefault makes it tmAuto.
  void SetTransparentColor(TColor value);
  TTransparentMode TransparentMode() const { return FTransparentMode; }
  void SetTransparentMode(TTransparentMode value);

  // A bitmap resource of a module (see Resources.h); EResNotFound when it has none.
  void LoadFromResourceName(HMODULE instance, const String& resourceName);

  void Draw(TCanvas& canvas, const TRect& rect) override;
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;
  // Takes over a surface (converted to ARGB32 and made opaque); the old image goes.
  void SetSurface(TSurfacePtr surface);

 protected:
  void Changed() override;

 private:
  void AssignBitmap(const TBitmap& bitmap);
  void AssignIcon(const TIcon& icon);
  void Resize(Integer width, Integer height);
  void AttachCanvas();

  Integer FWidth = 0;
  Integer FHeight = 0;
  TSurfacePtr FSurface;
  std::unique_ptr<TCanvas> FCanvas;
  TPixelFormat FPixelFormat = pfDevice;
  bool FMonochrome = false;
  TBitmapHandleType FHandleType = bmDIB;
  HPALETTE FPalette = 0;
  TColor FTransparentColor = clDefault;
  TTransparentMode FTransparentMode = tmAuto;
};

// An icon image: the shared handle that LoadIcon gives (never freed by its users) or one that
// CreateIconFromSurface makes (freed with DestroyIcon).
class TIconImage;
using HICON = TIconImage*;

HICON CreateIconFromSurface(TSurfacePtr image);
// A shared handle is never freed by DestroyIcon.
bool DestroyIcon(HICON icon);

// The maker's hold on a shared handle, which frees it at the end.
struct TSharedIconRelease {
  void operator()(HICON icon) const;
};
using TSharedIcon = std::unique_ptr<TIconImage, TSharedIconRelease>;
// otherSizes: the same picture drawn at further sizes, as an icon resource holds them.
TSharedIcon CreateSharedIcon(TSurfacePtr image, std::vector<TSurfacePtr> otherSizes = {});
// The icon's pixels (ARGB32 with alpha); nullptr for nullptr.
cairo_surface_t* IconSurface(HICON icon);
// The icon's picture at size x size: its own image of that size, else its image scaled; nullptr
// for nullptr.
TSurfacePtr IconImage(HICON icon, Integer size);

class TIcon : public TGraphic {
  CLASS_INFO(TIcon, TGraphic)

 public:
  TIcon() = default;
  ~TIcon() override;

  // Another icon's image (a shared handle is shared, an owned one copied).
  void Assign(const TPersistent* source) override;

  Integer Width() const override;
  Integer Height() const override;
  // An icon's size comes from its image.
  void SetWidth(Integer) override {}
  void SetHeight(Integer) override {}
  bool Empty() const override { return FHandle == nullptr; }

  HICON Handle() const { return FHandle; }
  // Shows the handle's image; the icon does not take ownership of a shared handle.
  void SetHandle(HICON value);

  // Drawn with its alpha over what is there.
  void Draw(TCanvas& canvas, const TRect& rect) override;
  // PNG with alpha.
  void LoadFromStream(TStream& stream) override;
  void SaveToStream(TStream& stream) override;

 private:
  void AssignIcon(const TIcon* source);
  void Release();

  HICON FHandle = nullptr;
  bool FOwnsHandle = false;
};

// Holds one picture of any kind: a bitmap or an icon.
class TPicture : public TPersistent {
  CLASS_INFO(TPicture, TPersistent)

 public:
  TPicture() = default;
  ~TPicture() override;

  // From a picture or a graphic (a copy); nullptr empties.
  void Assign(const TPersistent* source) override;

  // nullptr while empty.
  TGraphic* Graphic() const { return FGraphic.get(); }
  // A copy of a bitmap or icon; nullptr empties.
  void SetGraphic(const TGraphic* value);
  // These make the picture hold a graphic of that kind (an empty one) when it holds another.
  TBitmap* Bitmap();
  TIcon* Icon();
  Integer Width() const;
  Integer Height() const;

  TNotifyEvent OnChange;

 private:
  template <class Kind>
  Kind* Ensure();
  void Take(std::unique_ptr<TGraphic> graphic);
  void Changed();

  std::unique_ptr<TGraphic> FGraphic;
};
