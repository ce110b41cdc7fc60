#pragma once
// The platform's image list, as far as the library's buttons use it: images of one size, each
// kept with its mask (the pixels that stay transparent), drawn transparently or over a
// background colour.
//
// An image added or replaced is cut or padded to the list's size from its top left; padding
// is transparent. A mask colour masks the pixels of exactly that colour; clDefault stands for
// the colour of the image's bottom-left pixel and clNone masks nothing.

#include <memory>
#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Graphics.h"

class TCanvas;

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };

class TCustomImageList : public TComponent {
  CLASS_INFO(TCustomImageList, TComponent)

 public:
  // An empty list of 16 x 16 images.
  explicit TCustomImageList(TComponent* owner);
  // The platform's CreateSize.
  TCustomImageList(TComponent* owner, Integer width, Integer height);
  ~TCustomImageList() override;

  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }
  Integer Count() const { return static_cast<Integer>(FImages.size()); }

  // Appends an image and returns its index. A mask bitmap masks the pixels where it is white;
  // nullptr for the image appends an empty (fully transparent) one.
  Integer Add(const TBitmap* image, const TBitmap* mask);
  Integer AddMasked(const TBitmap* image, TColor maskColor);
  // EListError for an index out of range.
  void ReplaceMasked(Integer index, const TBitmap* image, TColor maskColor);
  void Delete(Integer index);
  void Clear();

  // The background of dsNormal drawing; clNone draws transparently.
  TColor BkColor() const { return FBkColor; }
  void SetBkColor(TColor value) { FBkColor = value; }
  TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TDrawingStyle value) { FDrawingStyle = value; }

  // Draws the image at (x, y) by DrawingStyle and BkColor; an index out of range draws nothing.
  void Draw(TCanvas& canvas, Integer x, Integer y, Integer index) const;
  // ImageList_DrawEx: background clNone draws the unmasked pixels only (ILD_TRANSPARENT);
  // another colour first fills the image's cell with it (ILD_NORMAL).
  void DrawEx(TCanvas& canvas, Integer index, Integer x, Integer y, TColor background) const;

 private:
  struct TIconRelease {
    void operator()(HICON icon) const { DestroyIcon(icon); }
  };
  using TImage = std::unique_ptr<TIconImage, TIconRelease>;

  TImage MakeImage(const TBitmap* image, const TBitmap* mask, TColor maskColor) const;
  void CheckIndex(Integer index) const;

  Integer FWidth = 16;
  Integer FHeight = 16;
  std::vector<TImage> FImages;
  TColor FBkColor = clNone;
  TDrawingStyle FDrawingStyle = dsNormal;
};

class TImageList : public TCustomImageList {
  CLASS_INFO(TImageList, TCustomImageList)

 public:
  explicit TImageList(TComponent* owner) : TCustomImageList(owner) {}
  TImageList(TComponent* owner, Integer width, Integer height) : TCustomImageList(owner, width, height) {}
};
