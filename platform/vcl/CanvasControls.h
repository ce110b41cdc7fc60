#pragma once
// The controls that paint themselves on a canvas: TGraphicControl, which has no window of its
// own (its parent paints it into the window's buffer), and TCustomControl, a windowed
// control. Both, and the form, hand out their canvas through TPaintCanvas.

#include <functional>
#include <memory>

#include "platform/rtl/Types.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Controls.h"

class TCanvas;
class TFont;

// The canvas of a control that paints: while it paints, the canvas of its area of the window
// buffer; otherwise a canvas that only measures, on a scratch surface. Either carries the
// control's font.
class TPaintCanvas {
 public:
  TPaintCanvas();
  ~TPaintCanvas();
  TPaintCanvas(const TPaintCanvas&) = delete;
  TPaintCanvas& operator=(const TPaintCanvas&) = delete;

  TCanvas* Current(const TFont* font) const;
  // Runs paint with canvas (given font and brush colour) as the current canvas, which is
  // the measuring one again when paint ends, also by an exception.
  void Paint(TCanvas& canvas, const TFont* font, TColor color, const std::function<void()>& paint);

 private:
  TCanvas* FPainting = nullptr;
  mutable std::unique_ptr<TCanvas> FMeasuring;
};

// A control that paints on a canvas and has no window of its own.
class TGraphicControl : public TControl {
  CLASS_INFO(TGraphicControl, TControl)

 public:
  explicit TGraphicControl(TComponent* owner);
  ~TGraphicControl() override;

  // The canvas while the control paints (attached to its area of the window buffer); a
  // measuring canvas on a scratch surface otherwise.
  TCanvas* Canvas() const;

  // Paints the control onto its canvas (the parent calls it inside its own painting).
  void PaintOn(TCanvas& canvas);

 protected:
  virtual void Paint() {}

 private:
  TPaintCanvas FCanvas;
};

// A windowed control that paints on its own canvas.
class TCustomControl : public TWinControl {
  CLASS_INFO(TCustomControl, TWinControl)

 public:
  explicit TCustomControl(TComponent* owner);
  ~TCustomControl() override;

  TCanvas* Canvas() const;

 protected:
  virtual void Paint() {}
  void PaintWindow(TCanvas& canvas) override;

 private:
  TPaintCanvas FCanvas;
};
