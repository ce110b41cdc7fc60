#include "platform/vcl/backend/Backend.h"

#include <cstdlib>

#include "platform/vcl/backend/HeadlessBackend.h"
#include "platform/vcl/backend/X11Backend.h"

namespace {

void FillWhite(cairo_surface_t* surface) {
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
}

std::unique_ptr<TBackend>& Current() {
  static std::unique_ptr<TBackend> backend;
  return backend;
}

std::unique_ptr<TBackend> DefaultBackend() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') return CreateHeadlessBackend();
  try {
    return CreateX11Backend(display);
  } catch (const EBackendError&) {
    return CreateHeadlessBackend();
  }
}

}  // namespace

TBufferedWindow::TBufferedWindow(const TWindowParams& params)
    : FSurface(CreateImageSurface(std::max(1, params.Bounds.Width()), std::max(1, params.Bounds.Height()))),
      FBounds(params.Bounds),
      FCaption(params.Caption),
      FKind(params.Kind),
      FOwner(params.Owner) {
  FillWhite(FSurface.get());
}

void TBufferedWindow::SetBounds(const TRect& bounds) {
  const bool resized = bounds.Width() != FBounds.Width() || bounds.Height() != FBounds.Height();
  FBounds = bounds;
  if (!resized) return;
  TSurfacePtr surface = CreateImageSurface(std::max(1, bounds.Width()), std::max(1, bounds.Height()));
  FillWhite(surface.get());
  cairo_t* cr = cairo_create(surface.get());
  cairo_set_source_surface(cr, FSurface.get(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  FSurface = std::move(surface);
}

TBackend& Backend() {
  if (!Current()) Current() = DefaultBackend();
  return *Current();
}

void SetBackend(std::unique_ptr<TBackend> backend) { Current() = std::move(backend); }
