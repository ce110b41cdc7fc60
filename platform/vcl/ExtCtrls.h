#pragma once
// The timer, the panel, the image and the paint box.

#include <memory>

#include "platform/rtl/Types.h"
#include "platform/vcl/CanvasControls.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"

class TPicture;

// Fires OnTimer every Interval milliseconds of the message loop's clock (GetTickCount, which
// tests replace) while Enabled, Interval > 0 and a handler is assigned. A tick is delivered
// when the loop finds nothing else to do; ticks missed while busy are not made up.
class TTimer : public TComponent {
  CLASS_INFO(TTimer, TComponent)

 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool value);
  Cardinal Interval() const { return FInterval; }
  void SetInterval(Cardinal value);
  const TNotifyEvent& OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent handler);

 protected:
  virtual void Timer();

 private:
  void UpdateTimer();

  bool FEnabled = true;
  Cardinal FInterval = 1000;
  TNotifyEvent FOnTimer;
  std::uintptr_t FTimerId = 0;
};

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
using TBevelWidth = Integer;

// The platform's panel: an outer bevel, a border in the panel's colour, an inner bevel, and
// the caption centred on one text line ("W" high) in the middle of the panel, aligned by
// Alignment. Children are aligned inside the bevels and the border.
class TCustomPanel : public TCustomControl {
  CLASS_INFO(TCustomPanel, TCustomControl)

 public:
  explicit TCustomPanel(TComponent* owner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  TBevelCut BevelInner() const { return FBevelInner; }
  void SetBevelInner(TBevelCut value);
  TBevelCut BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TBevelCut value);
  TBevelWidth BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(TBevelWidth value);

 protected:
  void Paint() override;
  void AdjustClientRect(TRect& rect) const override;
  void WndProc(TMessage& message) override;

 private:
  TAlignment FAlignment = taCenter;
  TBevelCut FBevelInner = bvNone;
  TBevelCut FBevelOuter = bvRaised;
  TBevelWidth FBevelWidth = 1;
};

class TPanel : public TCustomPanel {
  CLASS_INFO(TPanel, TCustomPanel)

 public:
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

// Draws a 3-D frame of width pixels inside rect (which shrinks by it): top and left in
// topColor, bottom and right in bottomColor.
void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, Integer width);

// Shows a picture: at its own size from the top left, centred with Center, or stretched
// with Stretch; with AutoSize the control takes the picture's size.
class TImage : public TGraphicControl {
  CLASS_INFO(TImage, TGraphicControl)

 public:
  explicit TImage(TComponent* owner);
  ~TImage() override;

  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(const TPicture* value);
  bool Center() const { return FCenter; }
  void SetCenter(bool value);
  bool Stretch() const { return FStretch; }
  void SetStretch(bool value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);

 protected:
  void Paint() override;
  bool CanAutoSize(Integer& newWidth, Integer& newHeight) override;

 private:
  void PictureChanged();

  std::unique_ptr<TPicture> FPicture;
  bool FCenter = false;
  bool FStretch = false;
  bool FTransparent = false;
};

// A control that only gives its canvas to OnPaint.
class TPaintBox : public TGraphicControl {
  CLASS_INFO(TPaintBox, TGraphicControl)

 public:
  explicit TPaintBox(TComponent* owner);

  TNotifyEvent OnPaint;

 protected:
  void Paint() override;
};
