/*
 * Implements fonts, pens, brushes and pictures over Cairo image surfaces. A typical setter ignores
 * an equal value, stores a new one and calls Changed, which raises OnChange; a bitmap listens to
 * its canvas and a picture to its graphic, so a change travels outwards to the owner. New bitmap
 * contents are built on a fresh surface, stored together with their size, and then AttachCanvas
 * must point the canvas at them. Pictures load and save as PNG through ReadPng and WritePng,
 * bitmaps flattened to opaque and icons with their alpha. Icon handles carry a Shared flag, which
 * decides whether TIcon borrows or copies them.
 */
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/rtl/FileAccess.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Resources.h"

namespace {

// The device's line style of each pen style, in TPenStyle's order.
constexpr Integer PenStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME, PS_USERSTYLE, PS_ALTERNATE};

// MulDiv's rounding: to nearest, halves away from zero.
Integer MulDiv(Integer number, Integer numerator, Integer denominator) {
  // Zero gives -1 instead of a division error, so a font with PixelsPerInch 0 reads Size 1.
  if (denominator == 0) return -1;
  const Int64 product = static_cast<Int64>(number) * numerator;
  // Half the divisor is added to the magnitude before the truncating division, and the sign is put
  // back last. For -14 * 72 / 96: 1008 + 48 = 1056, / 96 = 11, so the result is -11 where the
  // exact value is -10.5.
  const Int64 half = (denominator < 0 ? -denominator : denominator) / 2;
  const bool negative = (product < 0) != (denominator < 0);
  const Int64 magnitude = ((product < 0 ? -product : product) + half) / (denominator < 0 ? -denominator : denominator);
  return static_cast<Integer>(negative ? -magnitude : magnitude);
}

void Notify(const TNotifyEvent& event, TObject* sender) {
  if (event) event(sender);
}

}  // namespace

// ---- TFont

void TGraphicsObject::Changed() { Notify(OnChange, this); }

TFont::TFont() {
  FData.lfFaceName = u"ＭＳ Ｐゴシック";
  FData.lfHeight = -12;
  FData.lfCharSet = DEFAULT_CHARSET;
}

TFont::~TFont() { DeleteObject(FHandle); }

// The cached handle goes before the listeners run, so one that calls Handle() gets a font of the
// new record. An HFONT fetched earlier is dead after this.
void TFont::Changed() {
  DeleteObject(FHandle);
  FHandle = nullptr;
  TGraphicsObject::Changed();
}

// The setters copy FData, edit the copy and hand it here, so one comparison decides whether the
// handle is dropped and OnChange raised.
void TFont::SetData(const LOGFONT& data) {
  if (data == FData) return;
  FData = data;
  Changed();
}

void TFont::Assign(const TPersistent* source) {
  const auto* font = dynamic_cast<const TFont*>(source);
  if (font == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (font == this) return;
  // Compared before the copy, as afterwards the two would be equal. PixelsPerInch is left out: a
  // difference there alone is copied without an OnChange, just as SetPixelsPerInch raises none.
  const bool same = font->FData == FData && font->FColor == FColor;
  FData = font->FData;
  FColor = font->FColor;
  FPixelsPerInch = font->FPixelsPerInch;
  if (!same) Changed();
}

void TFont::SetName(const String& value) {
  LOGFONT data = FData;
  data.lfFaceName = value;
  SetData(data);
}

void TFont::SetCharset(TFontCharset value) {
  LOGFONT data = FData;
  data.lfCharSet = value;
  SetData(data);
}

void TFont::SetHeight(Integer value) {
  LOGFONT data = FData;
  data.lfHeight = value;
  SetData(data);
}

// A negative height gives a positive size: -12 at 96 pixels per inch is -(-864 / 96) = 9.
Integer TFont::Size() const { return -MulDiv(FData.lfHeight, 72, FPixelsPerInch); }

// Size 10 at 96 pixels per inch is 960 / 72 = 13.33, stored as Height -13, which Size reads back
// as 9.75 rounded to 10.
void TFont::SetSize(Integer value) { SetHeight(-MulDiv(value, FPixelsPerInch, 72)); }

TFontStyles TFont::Style() const {
  TFontStyles style;
  if (FData.lfWeight >= FW_BOLD) style.Include(fsBold);
  if (FData.lfItalic) style.Include(fsItalic);
  if (FData.lfUnderline) style.Include(fsUnderline);
  if (FData.lfStrikeOut) style.Include(fsStrikeOut);
  return style;
}

// Weight is reduced to two values here: a font of weight 600 reads as not bold, and setting its
// style back unchanged turns it into FW_NORMAL (400).
void TFont::SetStyle(TFontStyles value) {
  LOGFONT data = FData;
  data.lfWeight = value.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
  data.lfItalic = value.Contains(fsItalic);
  data.lfUnderline = value.Contains(fsUnderline);
  data.lfStrikeOut = value.Contains(fsStrikeOut);
  SetData(data);
}

void TFont::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  // Skips TFont::Changed on purpose of the cache: colour is no part of the LOGFONT, so the handle
  // stays valid.
  TGraphicsObject::Changed();
}

TFontPitch TFont::Pitch() const {
  // The low two bits hold the pitch and the rest the font family, which SetPitch therefore keeps.
  switch (FData.lfPitchAndFamily & 0x3) {
    case FIXED_PITCH: return fpFixed;
    case VARIABLE_PITCH: return fpVariable;
    default: return fpDefault;
  }
}

void TFont::SetPitch(TFontPitch value) {
  LOGFONT data = FData;
  const Byte pitch = value == fpFixed ? FIXED_PITCH : value == fpVariable ? VARIABLE_PITCH : DEFAULT_PITCH;
  data.lfPitchAndFamily = static_cast<Byte>((data.lfPitchAndFamily & ~0x3) | pitch);
  SetData(data);
}

void TFont::SetOrientation(Integer value) {
  LOGFONT data = FData;
  data.lfOrientation = value;
  // Both angles are set together, in tenths of a degree, so that the characters turn with their
  // base line: 900 is a quarter turn.
  data.lfEscapement = value;
  SetData(data);
}

void TFont::SetQuality(TFontQuality value) {
  LOGFONT data = FData;
  data.lfQuality = static_cast<Byte>(value);
  SetData(data);
}

// Made on first demand, hence the mutable field, and then reused until the record changes.
HFONT TFont::Handle() const {
  if (FHandle == nullptr) FHandle = CreateFontIndirect(FData);
  return FHandle;
}

void TFont::SetHandle(HFONT font) {
  LOGFONT data;
  // A handle that cannot be read leaves the font as it was. The colour is untouched either way.
  if (GetObject(font, data)) SetData(data);
}

// ---- TPen and TBrush

void TPen::Assign(const TPersistent* source) {
  const auto* pen = dynamic_cast<const TPen*>(source);
  if (pen == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  // Returns early for itself; for another pen OnChange is raised even when the values are equal.
  // The fields are copied directly because the setters would clear the extended style.
  if (pen == this) return;
  FExtendedStyle = pen->FExtendedStyle;
  FColor = pen->FColor;
  FWidth = pen->FWidth;
  FStyle = pen->FStyle;
  FMode = pen->FMode;
  Changed();
}

void TPen::SetColor(TColor value) {
  if (value == FColor) return;
  FColor = value;
  Reset();
  Changed();
}

void TPen::SetWidth(Integer value) {
  // A negative width is ignored without an error; 0 is accepted.
  if (value == FWidth || value < 0) return;
  FWidth = value;
  Reset();
  Changed();
}

void TPen::SetStyle(TPenStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  Reset();
  Changed();
}

// Called by the colour, width and style setters before Changed, so that listeners already see the
// plain pen. Zero tells LogPen that there are no bits from a handle to add.
void TPen::Reset() { FExtendedStyle = 0; }

void TPen::SetHandle(HPEN pen) {
  LOGPEN data;
  // An unreadable handle is neither taken over nor freed. The record must be read before
  // DeleteObject, which ends the handle.
  if (!GetObject(pen, data)) return;
  DeleteObject(pen);
  // The position in PenStyles is the TPenStyle value: PS_DOT is found at index 2, which is psDot.
  // The table and the enumeration must therefore keep the same order.
  const auto* style = std::find(std::begin(PenStyles), std::end(PenStyles), PenLineStyle(data));
  FStyle = static_cast<TPenStyle>(style - std::begin(PenStyles));
  FWidth = data.lopnWidth;
  FColor = static_cast<TColor>(data.lopnColor);
  // Keeps what lies outside the line style. PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_DASH is 0x10201;
  // 0x10200 stays here, and LogPen combines it with PS_DASH again.
  FExtendedStyle = data.lopnStyle & ~PS_STYLE_MASK;
  Changed();
}

LOGPEN TPen::LogPen() const {
  const Integer style = PenStyles[FStyle];
  // psUserStyle set by name has no dashes of its own: it draws solid.
  if (FExtendedStyle == 0 && style == PS_USERSTYLE) return {PS_SOLID, FWidth, ColorToRGB(FColor)};
  return {style | FExtendedStyle, FWidth, ColorToRGB(FColor)};
}

template <>
PTypeInfo TypeInfo<TPenStyle>() {
  // A name's place in the list is its value, so the names must follow TPenStyle. The static object
  // keeps the returned pointer valid for later callers.
  static const TTypeInfo info{tkEnumeration, u"TPenStyle",
                              {u"psSolid", u"psDash", u"psDot", u"psDashDot", u"psDashDotDot", u"psClear",
                               u"psInsideFrame", u"psUserStyle", u"psAlternate"}};
  return &info;
}

// The mode is not part of the LOGPEN, so the bits of a taken-over handle stay, unlike in the other
// setters.
void TPen::SetMode(TPenMode value) {
  if (value == FMode) return;
  FMode = value;
  Changed();
}

void TBrush::Assign(const TPersistent* source) {
  const auto* brush = dynamic_cast<const TBrush*>(source);
  if (brush == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (brush == this) return;
  FColor = brush->FColor;
  FStyle = brush->FStyle;
  Changed();
}

void TBrush::SetColor(TColor value) {
  // A hatched brush keeps its hatch under a new colour; just a clear one turns solid.
  const TBrushStyle style = value == clNone ? bsClear : (FStyle == bsClear ? bsSolid : FStyle);
  // The style is compared too: a white brush made clear with SetStyle must become solid on
  // SetColor(clWhite), although its colour is equal.
  if (value == FColor && style == FStyle) return;
  FColor = value;
  FStyle = style;
  Changed();
}

void TBrush::SetStyle(TBrushStyle value) {
  if (value == FStyle) return;
  FStyle = value;
  Changed();
}

// ---- Surfaces

TSurfacePtr CreateImageSurface(Integer width, Integer height) {
  // Negative sizes count as 0. Cairo reports failure through the surface's status and not with a
  // null pointer, so the status is what must be tested.
  TSurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(0, width), std::max(0, height)));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    throw EOutOfResources(u"Out of system resources: cannot make an image of that size");
  }
  return surface;
}

TColorRef SurfacePixel(cairo_surface_t* surface, Integer x, Integer y) {
  if (surface == nullptr) return 0;
  TDeviceContext dc(surface);
  const TColorRef color = GetPixel(&dc, x, y);
  // GetPixel answers 0xFFFFFFFF (CLR_INVALID) for a point outside; no colour of the form
  // 0x00BBGGRR equals it.
  return color == 0xFFFFFFFF ? 0 : color;
}

namespace {

void FillSurface(cairo_surface_t* surface, TColorRef color) {
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
  // SOURCE replaces the old pixels together with their alpha, so the surface ends up opaque
  // whatever it held.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
}

// An opaque ARGB32 copy of any surface (over white where it was transparent).
TSurfacePtr OpaqueCopy(cairo_surface_t* surface, TColorRef background) {
  const Integer width = cairo_image_surface_get_width(surface);
  const Integer height = cairo_image_surface_get_height(surface);
  TSurfacePtr copy = CreateImageSurface(width, height);
  FillSurface(copy.get(), background);
  cairo_t* cr = cairo_create(copy.get());
  cairo_set_source_surface(cr, surface, 0, 0);
  // Cairo's default operator, OVER, blends with the background: half-transparent black over white
  // comes out mid-grey and fully opaque.
  cairo_paint(cr);
  cairo_destroy(cr);
  return copy;
}

// SOURCE carries the alpha over unblended. Painting into a new surface also turns other formats,
// such as the RGB24 that Cairo gives for a PNG without alpha, into ARGB32.
TSurfacePtr ArgbCopy(cairo_surface_t* surface) {
  TSurfacePtr copy = CreateImageSurface(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface));
  cairo_t* cr = cairo_create(copy.get());
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  return copy;
}

// Cairo's PNG reader and writer over the platform's streams.
struct TStreamReader {
  std::vector<unsigned char> Data;
  std::size_t Position = 0;
};

cairo_status_t ReadChunk(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<TStreamReader*>(closure);
  // Cairo needs exactly the length it asks for, so a short rest is an error. Position never passes
  // the size, which keeps the unsigned subtraction from wrapping.
  if (reader->Data.size() - reader->Position < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->Data.data() + reader->Position, length);
  reader->Position += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t WriteChunk(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<TStream*>(closure)->WriteBuffer(data, static_cast<Integer>(length));
  return CAIRO_STATUS_SUCCESS;
}

TSurfacePtr ReadPng(TStream& stream) {
  TStreamReader reader;
  // Takes everything from the current position to the end, so the stream is left at its end and
  // data after the image is consumed as well.
  reader.Data.resize(static_cast<std::size_t>(stream.Size() - stream.Position()));
  if (!reader.Data.empty()) stream.ReadBuffer(reader.Data.data(), static_cast<Integer>(reader.Data.size()));
  static const unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  // The length test comes first so that memcmp stays inside the data; an empty stream fails here
  // too. Testing the signature apart gives a foreign format a different message from a damaged
  // PNG.
  if (reader.Data.size() < sizeof signature || std::memcmp(reader.Data.data(), signature, sizeof signature) != 0) {
    throw EInvalidGraphic(u"Unknown picture file format: not a PNG image");
  }
  TSurfacePtr surface(cairo_image_surface_create_from_png_stream(ReadChunk, &reader));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    throw EInvalidGraphic(u"The PNG image is not valid");
  }
  return surface;
}

void WritePng(cairo_surface_t* surface, TStream& stream) {
  // Finishes pending drawing so that the pixels written are up to date.
  cairo_surface_flush(surface);
  if (cairo_surface_write_to_png_stream(surface, WriteChunk, &stream) != CAIRO_STATUS_SUCCESS) {
    throw EInvalidGraphicOperation(u"The image cannot be written as PNG");
  }
}

}  // namespace

// ---- TGraphic

bool TGraphic::Empty() const { return Width() == 0 || Height() == 0; }

void TGraphic::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  Changed();
}

void TGraphic::Changed() { Notify(OnChange, this); }

void TGraphic::LoadFromFile(const String& fileName) {
  // Other readers may open the file during the load, but writers may not.
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

void TGraphic::SaveToFile(const String& fileName) {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(stream);
}

// ---- TBitmap

TBitmap::TBitmap() : FSurface(CreateImageSurface(0, 0)) {}

// The default constructor runs first because Resize copies from FSurface, which must exist. With
// no canvas yet the pixels are filled white.
TBitmap::TBitmap(Integer width, Integer height) : TBitmap() { Resize(width, height); }

// Defined here, where TCanvas is a complete type, as the unique_ptr needs that to delete it.
TBitmap::~TBitmap() = default;

void TBitmap::Changed() { TGraphic::Changed(); }

TCanvas* TBitmap::Canvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TCanvas>();
    // Drawing on the canvas counts as a change of the bitmap. Capturing this is sound because the
    // bitmap owns the canvas.
    FCanvas->OnChange = [this](TObject*) { Changed(); };
    AttachCanvas();
  }
  return FCanvas.get();
}

// Needed after each replacement of FSurface and after a change of FMonochrome; otherwise the
// canvas keeps a context made for the old state. The TCanvas object itself stays, so pointers from
// Canvas() survive a resize.
void TBitmap::AttachCanvas() {
  if (!FCanvas) return;
  auto dc = std::make_unique<TDeviceContext>(FSurface.get());
  dc->SetMonochrome(FMonochrome);
  FCanvas->AdoptHandle(std::move(dc));
}

// Raises no OnChange; SetSize does that after the call.
void TBitmap::Resize(Integer width, Integer height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == FWidth && height == FHeight) return;
  TSurfacePtr surface = CreateImageSurface(width, height);
  const TColor brush = FCanvas ? FCanvas->Brush()->Color() : clWhite;
  const TColorRef fill = ColorToRGB(brush);
  // A monochrome bitmap holds just black and white, so a brush of another colour than pure white
  // fills with black.
  FillSurface(surface.get(), FMonochrome ? (fill == 0xFFFFFF ? fill : 0) : fill);
  cairo_t* cr = cairo_create(surface.get());
  cairo_set_source_surface(cr, FSurface.get(), 0, 0);
  // Copies the common area: from 100 x 50 to 60 x 80 that is 60 x 50, and the 30 rows below keep
  // the fill.
  cairo_rectangle(cr, 0, 0, std::min(width, FWidth), std::min(height, FHeight));
  cairo_fill(cr);
  cairo_destroy(cr);
  FSurface = std::move(surface);
  FWidth = width;
  FHeight = height;
  AttachCanvas();
}

void TBitmap::SetWidth(Integer value) { SetSize(value, FHeight); }

void TBitmap::SetHeight(Integer value) { SetSize(FWidth, value); }

void TBitmap::SetSize(Integer width, Integer height) {
  if (width == FWidth && height == FHeight) return;
  Resize(width, height);
  Changed();
}

void TBitmap::Assign(const TPersistent* source) {
  if (source == this) return;
  if (source == nullptr) {
    SetSize(0, 0);
    return;
  }
  if (const auto* icon = dynamic_cast<const TIcon*>(source)) {
    AssignIcon(*icon);
    return;
  }
  const auto* bitmap = dynamic_cast<const TBitmap*>(source);
  if (bitmap == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  AssignBitmap(*bitmap);
}

void TBitmap::AssignIcon(const TIcon& icon) {
  // Starts transparent, and SetSurface then lays it over white. An icon without a handle gives a 0
  // x 0 bitmap.
  TSurfacePtr image = CreateImageSurface(icon.Width(), icon.Height());
  if (cairo_surface_t* pixels = IconSurface(icon.Handle())) {
    cairo_t* cr = cairo_create(image.get());
    cairo_set_source_surface(cr, pixels, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  SetSurface(std::move(image));
}

void TBitmap::AssignBitmap(const TBitmap& bitmap) {
  // The pixels are duplicated, so later drawing on one bitmap does not show in the other. The
  // canvas's own brush and font are not copied.
  FSurface = ArgbCopy(bitmap.FSurface.get());
  FWidth = bitmap.FWidth;
  FHeight = bitmap.FHeight;
  FPixelFormat = bitmap.FPixelFormat;
  FMonochrome = bitmap.FMonochrome;
  FHandleType = bitmap.FHandleType;
  FPalette = bitmap.FPalette;
  FTransparentColor = bitmap.FTransparentColor;
  FTransparentMode = bitmap.FTransparentMode;
  TGraphic::SetTransparent(bitmap.Transparent());
  AttachCanvas();
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat value) {
  if (value == FPixelFormat) return;
  FPixelFormat = value;
  if (value == pf1bit) {
    SetMonochrome(true);
    return;
  }
  Changed();
}

void TBitmap::SetMonochrome(bool value) {
  if (value == FMonochrome) return;
  // Makes the canvas when there is none, since its brush and font supply the two colours.
  TCanvas* canvas = Canvas();
  const TColorRef background = ColorToRGB(canvas->Brush()->Color());
  const TColorRef foreground = ColorToRGB(canvas->Font()->Color());
  TDeviceContext dc(FSurface.get());
  for (Integer y = 0; y < FHeight; ++y) {
    for (Integer x = 0; x < FWidth; ++x) {
      const TColorRef pixel = GetPixel(&dc, x, y);
      const bool white = pixel == (value ? background : 0xFFFFFF);
      // With a yellow brush and a blue font, going to monochrome turns yellow white and red black;
      // going back turns white yellow and black blue, so the red is lost.
      SetPixel(&dc, x, y, value ? (white ? 0xFFFFFF : 0) : (white ? background : foreground));
    }
  }
  FMonochrome = value;
  // A colour bitmap can no longer report pf1bit, so the format falls back to pfDevice.
  if (!value && FPixelFormat == pf1bit) FPixelFormat = pfDevice;
  AttachCanvas();
  Changed();
}

TColor TBitmap::TransparentColor() const {
  if (FTransparentMode == tmFixed) return FTransparentColor;
  if (Empty()) return clDefault;
  // Read from the pixels at each call, so drawing over that corner changes the transparent colour.
  return static_cast<TColor>(SurfacePixel(FSurface.get(), 0, FHeight - 1));
}

void TBitmap::SetTransparentColor(TColor value) {
  FTransparentColor = value;
  FTransparentMode = value == clDefault ? tmAuto : tmFixed;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode value) {
  if (value == FTransparentMode) return;
  FTransparentMode = value;
  // The fixed colour is forgotten here: switching back to tmFixed gives clDefault until
  // SetTransparentColor is called.
  if (value == tmAuto) FTransparentColor = clDefault;
  Changed();
}

void TBitmap::LoadFromResourceName(HMODULE instance, const String& resourceName) {
  LoadBitmapResource(instance, resourceName, *this);
}

void TBitmap::Draw(TCanvas& canvas, const TRect& rect) {
  if (Empty()) return;
  HDC source = Canvas()->Handle();
  HDC dest = canvas.Handle();
  // Pixels of the transparent colour are left out. The canvas's CopyMode applies just to the
  // opaque path below.
  if (Transparent()) {
    TransparentBlt(dest, rect.Left, rect.Top, rect.Width(), rect.Height(), source, 0, 0, FWidth, FHeight,
                   ColorToRGB(TransparentColor()));
    return;
  }
  StretchBlt(dest, rect.Left, rect.Top, rect.Width(), rect.Height(), source, 0, 0, FWidth, FHeight, canvas.CopyMode());
}

void TBitmap::SetSurface(TSurfacePtr surface) {
  // The surface passed in is released on return, as the bitmap keeps its own flattened copy. The
  // size fields are read from that copy so that they agree with it.
  FSurface = OpaqueCopy(surface.get(), 0xFFFFFF);
  FWidth = cairo_image_surface_get_width(FSurface.get());
  FHeight = cairo_image_surface_get_height(FSurface.get());
  FMonochrome = false;
  AttachCanvas();
  Changed();
}

// ReadPng throws before SetSurface is entered, so a failed load leaves the old image in place.
void TBitmap::LoadFromStream(TStream& stream) { SetSurface(ReadPng(stream)); }

void TBitmap::SaveToStream(TStream& stream) { WritePng(FSurface.get(), stream); }

// ---- Icons

class TIconImage {
 public:
  TIconImage(TSurfacePtr image, bool shared, std::vector<TSurfacePtr> otherSizes)
      : Image(std::move(image)), Shared(shared), OtherSizes(std::move(otherSizes)) {}

  TSurfacePtr Image;
  // Fixed at creation. When true, DestroyIcon leaves the object alone and TSharedIconRelease is
  // what deletes it.
  bool Shared;
  // Consulted by IconImage alone; an icon's width and height come from Image.
  std::vector<TSurfacePtr> OtherSizes;
};

namespace {

HICON MakeIcon(TSurfacePtr image, bool shared, std::vector<TSurfacePtr> otherSizes = {}) {
  if (!image) return nullptr;
  return new TIconImage(ArgbCopy(image.get()), shared, std::move(otherSizes));
}

bool IsSquareOf(cairo_surface_t* image, Integer size) {
  return cairo_image_surface_get_width(image) == size && cairo_image_surface_get_height(image) == size;
}

}  // namespace

HICON CreateIconFromSurface(TSurfacePtr image) { return MakeIcon(std::move(image), false); }

// Returns true for a shared icon as well, though nothing is freed.
bool DestroyIcon(HICON icon) {
  if (icon == nullptr) return false;
  if (!icon->Shared) delete icon;
  return true;
}

// Deletes without looking at Shared, so the TSharedIcon must outlive the TIcon objects that borrow
// its handle.
void TSharedIconRelease::operator()(HICON icon) const { delete icon; }

TSharedIcon CreateSharedIcon(TSurfacePtr image, std::vector<TSurfacePtr> otherSizes) {
  return TSharedIcon(MakeIcon(std::move(image), true, std::move(otherSizes)));
}

cairo_surface_t* IconSurface(HICON icon) { return icon ? icon->Image.get() : nullptr; }

// Prefers a picture drawn at the size over a scaled one. With a 32 x 32 image and a 16 x 16 in
// OtherSizes, 16 returns the drawn one and 24 scales the 32 by 0.75. The caller owns the result,
// which is a copy in each case.
TSurfacePtr IconImage(HICON icon, Integer size) {
  if (icon == nullptr) return nullptr;
  if (IsSquareOf(icon->Image.get(), size)) return ArgbCopy(icon->Image.get());
  for (const TSurfacePtr& other : icon->OtherSizes) {
    if (IsSquareOf(other.get(), size)) return ArgbCopy(other.get());
  }
  cairo_surface_t* image = icon->Image.get();
  TSurfacePtr scaled = CreateImageSurface(size, size);
  cairo_t* cr = cairo_create(scaled.get());
  // The axes scale separately, so an oblong image is stretched to the square. The scale must
  // precede cairo_set_source_surface, which ties the source to the transformation in force at that
  // moment.
  cairo_scale(cr, static_cast<double>(size) / cairo_image_surface_get_width(image),
              static_cast<double>(size) / cairo_image_surface_get_height(image));
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(scaled.get());
  return scaled;
}

TIcon::~TIcon() { Release(); }

// Leaves the icon empty without raising OnChange; the methods that call it do so once the new
// state is set.
void TIcon::Release() {
  if (FOwnsHandle) DestroyIcon(FHandle);
  FHandle = nullptr;
  FOwnsHandle = false;
}

void TIcon::Assign(const TPersistent* source) {
  // Must come before AssignIcon, whose Release would destroy the very image to be copied.
  if (source == this) return;
  if (source != nullptr && dynamic_cast<const TIcon*>(source) == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  AssignIcon(static_cast<const TIcon*>(source));
}

void TIcon::AssignIcon(const TIcon* source) {
  Release();
  if (source && source->FHandle) {
    const bool shared = source->FHandle->Shared;
    // A shared handle is used by both icons and freed by neither. An unshared one is duplicated,
    // so that each icon can destroy its own.
    FHandle = shared ? source->FHandle : CreateIconFromSurface(ArgbCopy(source->FHandle->Image.get()));
    FOwnsHandle = !shared;
  }
  Changed();
}

Integer TIcon::Width() const { return FHandle ? cairo_image_surface_get_width(FHandle->Image.get()) : 0; }

Integer TIcon::Height() const { return FHandle ? cairo_image_surface_get_height(FHandle->Image.get()) : 0; }

void TIcon::SetHandle(HICON value) {
  if (value == FHandle) return;
  Release();
  FHandle = value;
  // A handle set here stays the caller's, shared or not, and must remain alive while the icon uses
  // it.
  FOwnsHandle = false;
  Changed();
}

void TIcon::Draw(TCanvas& canvas, const TRect& rect) {
  if (FHandle) DrawIconEx(canvas.Handle(), rect.Left, rect.Top, FHandle, rect.Width(), rect.Height());
}

void TIcon::LoadFromStream(TStream& stream) {
  // Read before Release, so a stream that is not a valid PNG leaves the old icon intact.
  HICON icon = CreateIconFromSurface(ReadPng(stream));
  Release();
  FHandle = icon;
  FOwnsHandle = true;
  Changed();
}

void TIcon::SaveToStream(TStream& stream) {
  if (FHandle == nullptr) throw EInvalidGraphicOperation(u"The icon is empty");
  WritePng(FHandle->Image.get(), stream);
}

// ---- TPicture

TPicture::~TPicture() = default;

void TPicture::Changed() { Notify(OnChange, this); }

// The previous graphic is destroyed here, so pointers got earlier from Graphic(), Bitmap() or
// Icon() end with it. The new one's OnChange is taken over by the picture.
void TPicture::Take(std::unique_ptr<TGraphic> graphic) {
  FGraphic = std::move(graphic);
  if (FGraphic) FGraphic->OnChange = [this](TObject*) { Changed(); };
  Changed();
}

// A graphic of the asked kind is returned with its contents. Otherwise an empty one replaces it
// and OnChange is raised, so calling Bitmap() on a picture that holds an icon discards the icon.
template <class Kind>
Kind* TPicture::Ensure() {
  if (auto* existing = dynamic_cast<Kind*>(FGraphic.get())) return existing;
  auto graphic = std::make_unique<Kind>();
  Kind* result = graphic.get();
  Take(std::move(graphic));
  return result;
}

TBitmap* TPicture::Bitmap() { return Ensure<TBitmap>(); }

TIcon* TPicture::Icon() { return Ensure<TIcon>(); }

void TPicture::SetGraphic(const TGraphic* value) {
  if (value == nullptr) {
    Take(nullptr);
    return;
  }
  if (const auto* bitmap = dynamic_cast<const TBitmap*>(value)) {
    // The copy is filled before Take connects its OnChange, so listeners get one notice. It is
    // also complete before the old graphic goes, which lets value be the picture's own graphic.
    auto copy = std::make_unique<TBitmap>();
    copy->Assign(bitmap);
    Take(std::move(copy));
    return;
  }
  if (const auto* icon = dynamic_cast<const TIcon*>(value)) {
    auto copy = std::make_unique<TIcon>();
    copy->Assign(icon);
    Take(std::move(copy));
    return;
  }
  // Thrown before Take, so the picture keeps what it held.
  throw EInvalidGraphic(u"Unsupported picture kind");
}

void TPicture::Assign(const TPersistent* source) {
  if (source == this) return;
  if (const auto* picture = dynamic_cast<const TPicture*>(source)) {
    // An empty source picture passes nullptr here, which empties this one.
    SetGraphic(picture->Graphic());
    return;
  }
  if (source != nullptr && dynamic_cast<const TGraphic*>(source) == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  SetGraphic(static_cast<const TGraphic*>(source));
}

Integer TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }

Integer TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }
