#pragma once
// The platform's canvas: pen, brush and font over a device context. A canvas either owns
// its device context (a bitmap's) or is attached to one for a while (a control's paint, an
// owner-draw request) with SetHandle. Before each call the canvas puts its pen, brush and
// font into the context, so GDI calls made on Handle() in between see the canvas's state,
// and the canvas overrides what they changed at its next call.
//
// Text uses the brush as its background: a solid brush paints the text cell, a clear brush
// leaves the background.

#include <memory>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"
#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"

using TCopyMode = Cardinal;
constexpr TCopyMode cmBlackness = BLACKNESS;
constexpr TCopyMode cmDstInvert = DSTINVERT;
constexpr TCopyMode cmMergeCopy = MERGECOPY;
constexpr TCopyMode cmMergePaint = MERGEPAINT;
constexpr TCopyMode cmNotSrcCopy = NOTSRCCOPY;
constexpr TCopyMode cmNotSrcErase = NOTSRCERASE;
constexpr TCopyMode cmPatCopy = PATCOPY;
constexpr TCopyMode cmPatInvert = PATINVERT;
constexpr TCopyMode cmPatPaint = PATPAINT;
constexpr TCopyMode cmSrcAnd = SRCAND;
constexpr TCopyMode cmSrcCopy = SRCCOPY;
constexpr TCopyMode cmSrcErase = SRCERASE;
constexpr TCopyMode cmSrcInvert = SRCINVERT;
constexpr TCopyMode cmSrcPaint = SRCPAINT;
constexpr TCopyMode cmWhiteness = WHITENESS;

RTL_EXCEPTION(EInvalidCanvas, Exception);

class TCanvas : public TObject {
  CLASS_INFO(TCanvas, TObject)

 public:
  TCanvas();
  // Attached to dc (not owned).
  explicit TCanvas(HDC dc);
  ~TCanvas() override;
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // The device context; drawing without one raises EInvalidCanvas.
  HDC Handle() const;
  bool HandleAllocated() const { return FHandle != nullptr; }
  // Attaches to a context the caller keeps (nullptr detaches).
  void SetHandle(HDC dc);
  // Attaches to a context the canvas owns from now on.
  void AdoptHandle(std::unique_ptr<TDeviceContext> dc);

  TPen* Pen() const { return FPen.get(); }
  void SetPen(const TPen* value) { FPen->Assign(value); }
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(const TBrush* value) { FBrush->Assign(value); }
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* value) { FFont->Assign(value); }
  TCopyMode CopyMode() const { return FCopyMode; }
  void SetCopyMode(TCopyMode value) { FCopyMode = value; }
  TPoint PenPos() const;
  void SetPenPos(TPoint value);

  void MoveTo(Integer x, Integer y);
  // From the pen position to (x, y), leaving out (x, y) itself.
  void LineTo(Integer x, Integer y);
  void Polyline(const std::vector<TPoint>& points);
  void Polygon(const std::vector<TPoint>& points);
  // Outlined with the pen, filled with the brush.
  void Rectangle(Integer x1, Integer y1, Integer x2, Integer y2);
  void Rectangle(const TRect& rect);
  void RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3);
  void Ellipse(Integer x1, Integer y1, Integer x2, Integer y2);
  void Ellipse(const TRect& rect);
  // With the brush (a clear brush fills nothing).
  void FillRect(const TRect& rect);
  // A one-pixel frame in the brush colour.
  void FrameRect(const TRect& rect);
  void DrawFocusRect(const TRect& rect);

  void TextOut(Integer x, Integer y, const String& text);
  // The text at (x, y), clipped to rect, which the brush fills first unless it is clear.
  void TextRect(const TRect& rect, Integer x, Integer y, const String& text);
  Integer TextWidth(const String& text);
  Integer TextHeight(const String& text);
  TSize TextExtent(const String& text);

  void Draw(Integer x, Integer y, TGraphic* graphic);
  void StretchDraw(const TRect& rect, TGraphic* graphic);
  // Copies source's rectangle into dest through the copy mode, stretched when sizes differ.
  void CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect);
  // Copies a bitmap's rectangle into dest, leaving out the pixels of color.
  void BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& sourceRect, TColor color);

  TColor Pixels(Integer x, Integer y);
  void SetPixels(Integer x, Integer y, TColor color);

  // The clip box in logical coordinates.
  TRect ClipRect();

  // Puts pen, brush and font into the context (each drawing call does it first).
  void RequireState();

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  void Changing();
  void Changed();

 private:
  void RequireHandle() const;

  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TPen> FPen;
  std::unique_ptr<TBrush> FBrush;
  TCopyMode FCopyMode = cmSrcCopy;
  HDC FHandle = nullptr;
  std::unique_ptr<TDeviceContext> FOwnedHandle;
};
