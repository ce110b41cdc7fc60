/*
 * Lends a control the right canvas for the moment. PaintOn or PaintWindow goes to
 * TPaintCanvas::Paint, which records the given canvas while the control's virtual Paint runs;
 * Canvas() called in there returns it, and at other times a measuring canvas made on first need.
 */
#include "platform/vcl/CanvasControls.h"

#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Graphics.h"

namespace {

// A scratch surface for canvases that only measure.
cairo_surface_t* ScratchSurface() {
  // One pixel is enough because measuring text draws nothing; the surface is shared by the
  // measuring canvases and stays until the program ends.
  static TSurfacePtr surface = CreateImageSurface(1, 1);
  return surface.get();
}

}  // namespace

// ---- TPaintCanvas

TPaintCanvas::TPaintCanvas() = default;

TPaintCanvas::~TPaintCanvas() = default;

TCanvas* TPaintCanvas::Current(const TFont* font) const {
  if (FPainting != nullptr) return FPainting;
  if (!FMeasuring) {
    FMeasuring = std::make_unique<TCanvas>();
    FMeasuring->AdoptHandle(std::make_unique<TDeviceContext>(ScratchSurface()));
  }
  // Assigned on each call, so measurements follow a font changed since the last one.
  FMeasuring->Font()->Assign(font);
  return FMeasuring.get();
}

void TPaintCanvas::Paint(TCanvas& canvas, const TFont* font, TColor color, const std::function<void()>& paint) {
  canvas.Font()->Assign(font);
  canvas.Brush()->SetColor(color);
  FPainting = &canvas;
  const auto measureAgain = ScopeExit([this] { FPainting = nullptr; });
  paint();
}

// ---- TGraphicControl

TGraphicControl::TGraphicControl(TComponent* owner) : TControl(owner) {}

TGraphicControl::~TGraphicControl() = default;

TCanvas* TGraphicControl::Canvas() const { return FCanvas.Current(Font()); }

void TGraphicControl::PaintOn(TCanvas& canvas) {
  FCanvas.Paint(canvas, Font(), Color(), [this] { Paint(); });
}

// ---- TCustomControl

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner) {}

TCustomControl::~TCustomControl() = default;

TCanvas* TCustomControl::Canvas() const { return FCanvas.Current(Font()); }

void TCustomControl::PaintWindow(TCanvas& canvas) {
  FCanvas.Paint(canvas, Font(), Color(), [this] { Paint(); });
}
