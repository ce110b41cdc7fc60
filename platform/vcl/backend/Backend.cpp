/*
 * Keeps the process's single backend in a lazily filled slot, gives backends a window base class
 * that owns its image buffer, and runs a pipe that wakes a waiting backend. Backend() consults the
 * default kind only while the slot is empty, so SetDefaultBackend does not affect a backend
 * already in place. The wake pipe is separate from the slot, so its descriptors stay the same when
 * the backend is replaced.
 */
#include "platform/vcl/backend/Backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/vcl/Fonts.h"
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

TDefaultBackend& DefaultKind() {
  static TDefaultBackend kind = TDefaultBackend::dbDisplay;
  return kind;
}

std::unique_ptr<TBackend> DefaultBackend() {
  if (DefaultKind() == TDefaultBackend::dbHeadless) return CreateHeadlessBackend();
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') throw EBackendError(u"No X display: DISPLAY is not set");
  std::unique_ptr<TBackend> backend = CreateX11Backend(display);
  WarnWithoutJapaneseFace();
  return backend;
}

// The read and write ends of the wake pipe; made on first use, never closed.
struct TWakePipe {
  int Read = -1;
  int Write = -1;
};

const TWakePipe& WakePipe() {
  static const TWakePipe pipe = [] {
    int ends[2] = {-1, -1};
    // Non-blocking ends let a write to a full pipe fail at once and let the draining loop stop. If
    // creation fails, both ends stay -1 for good, and waking and clearing do nothing.
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return TWakePipe{};
    return TWakePipe{ends[0], ends[1]};
  }();
  return pipe;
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

void TBufferedWindow::SetModalOwner(TBackendWindow* owner) { FModalOwner = owner; }

void TBufferedWindow::SetBounds(const TRect& bounds) {
  // A pure move keeps the buffer, so a pointer from Surface() stays valid.
  const bool resized = bounds.Width() != FBounds.Width() || bounds.Height() != FBounds.Height();
  FBounds = bounds;
  if (!resized) return;
  TSurfacePtr surface = CreateImageSurface(std::max(1, bounds.Width()), std::max(1, bounds.Height()));
  // White goes down before the old pixels: growing from 100 to 150 wide leaves columns 100 to 149
  // white.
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

void SetDefaultBackend(TDefaultBackend kind) { DefaultKind() = kind; }

int WakeDescriptor() { return WakePipe().Read; }

void WakeBackend() {
  const int end = WakePipe().Write;
  if (end < 0) return;
  const char byte = 0;
  // A full pipe already wakes the wait: the failed write is of no concern.
  [[maybe_unused]] const ssize_t written = write(end, &byte, 1);
}

void ClearBackendWake() {
  const int end = WakePipe().Read;
  if (end < 0) return;
  char bytes[64];
  // Several wakes collapse into one, because this reads until the pipe is empty.
  while (read(end, bytes, sizeof bytes) > 0) {
  }
}
