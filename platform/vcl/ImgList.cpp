/*
 * Turns bitmaps into cells of one fixed size, keeps them as icons, and draws them on a canvas.
 * Adding and replacing both go through MakeImage, which settles for each pixel whether it is
 * opaque or fully transparent. Drawing therefore needs no mask of its own: it fills the background
 * if there is one and lays the icon over it.
 */
#include "platform/vcl/ImgList.h"

#include <algorithm>
#include <cstdint>

#include "platform/rtl/Exception.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/DeviceContext.h"

namespace {

std::uint32_t* Row(cairo_surface_t* surface, Integer y) {
  unsigned char* data = cairo_image_surface_get_data(surface);
  // The stride counts bytes, so it is applied before the cast to 32-bit pixels.
  return reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(surface));
}

// $00BBGGRR of an opaque ARGB32 pixel.
TColorRef PixelColor(std::uint32_t pixel) {
  // Red and blue change places: 0xFF112233 becomes 0x00332211, without its alpha.
  return RGB(static_cast<Byte>(pixel >> 16), static_cast<Byte>(pixel >> 8), static_cast<Byte>(pixel));
}

}  // namespace

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

TCustomImageList::TCustomImageList(TComponent* owner, Integer width, Integer height)
    : TComponent(owner), FWidth(std::max(0, width)), FHeight(std::max(0, height)) {}

TCustomImageList::~TCustomImageList() = default;

TCustomImageList::TImage TCustomImageList::MakeImage(const TBitmap* image, const TBitmap* mask,
                                                     TColor maskColor) const {
  TSurfacePtr cell = CreateImageSurface(FWidth, FHeight);
  if (image == nullptr || image->Empty()) return TImage(CreateIconFromSurface(std::move(cell)));
  cairo_surface_t* source = image->Surface();
  cairo_surface_flush(source);
  cairo_surface_flush(cell.get());
  const Integer width = std::min(FWidth, image->Width());
  const Integer height = std::min(FHeight, image->Height());
  bool masking = maskColor != clNone;
  // The corner is that of the whole image, even when the cell cuts it off: a 20-pixel-high image
  // in a 16-pixel cell takes its key from row 19.
  TColorRef key = maskColor == clDefault ? SurfacePixel(source, 0, image->Height() - 1) : ColorToRGB(maskColor);
  for (Integer y = 0; y < height; ++y) {
    const std::uint32_t* from = Row(source, y);
    std::uint32_t* to = Row(cell.get(), y);
    for (Integer x = 0; x < width; ++x) {
      bool masked = masking && PixelColor(from[x]) == key;
      // A mask bitmap overrules the colour test.
      if (mask != nullptr) masked = SurfacePixel(mask->Surface(), x, y) == 0xFFFFFF;
      to[x] = masked ? 0 : (from[x] | 0xFF000000u);
    }
  }
  // Cairo must be told of pixels written past its drawing calls, just as it was flushed before
  // they were touched.
  cairo_surface_mark_dirty(cell.get());
  return TImage(CreateIconFromSurface(std::move(cell)));
}

Integer TCustomImageList::Add(const TBitmap* image, const TBitmap* mask) {
  FImages.push_back(MakeImage(image, mask, clNone));
  return Count() - 1;
}

Integer TCustomImageList::AddMasked(const TBitmap* image, TColor maskColor) {
  FImages.push_back(MakeImage(image, nullptr, maskColor));
  return Count() - 1;
}

void TCustomImageList::CheckIndex(Integer index) const {
  if (index < 0 || index >= Count()) throw EListError(u"Image list index out of bounds");
}

void TCustomImageList::ReplaceMasked(Integer index, const TBitmap* image, TColor maskColor) {
  CheckIndex(index);
  FImages[static_cast<std::size_t>(index)] = MakeImage(image, nullptr, maskColor);
}

void TCustomImageList::Delete(Integer index) {
  CheckIndex(index);
  // The images behind it move down, so their indexes drop by one.
  FImages.erase(FImages.begin() + index);
}

void TCustomImageList::Clear() { FImages.clear(); }

void TCustomImageList::Draw(TCanvas& canvas, Integer x, Integer y, Integer index) const {
  // Only dsTransparent ignores FBkColor; the other styles draw alike.
  DrawEx(canvas, index, x, y, FDrawingStyle == dsTransparent ? clNone : FBkColor);
}

void TCustomImageList::DrawEx(TCanvas& canvas, Integer index, Integer x, Integer y, TColor background) const {
  if (index < 0 || index >= Count()) return;
  HDC dc = canvas.Handle();
  if (background != clNone) FillRect(dc, Bounds(x, y, FWidth, FHeight), ColorToRGB(background));
  DrawIconEx(dc, x, y, FImages[static_cast<std::size_t>(index)].get(), 0, 0);
}
