/*
 * Simulates a screen in memory, with one event queue, a cursor, a focused window and a map of
 * selection texts, all held by the backend. Windows keep a reference to it and call back when
 * activated, hidden or destroyed, so it must outlive them. Injected events and the focus events of
 * those calls share the queue, and PollEvent hands them out in the order they were added.
 */
#include "platform/vcl/backend/HeadlessBackend.h"

#include <algorithm>
#include <deque>
#include <map>
#include <vector>

namespace {

class THeadlessBackend;

class THeadlessWindow : public TBufferedWindow {
 public:
  THeadlessWindow(THeadlessBackend& backend, const TWindowParams& params) : TBufferedWindow(params), FBackend(backend) {}
  ~THeadlessWindow() override;

  void Show() override { SetVisible(true); }
  void Hide() override;
  void Present(const TRect&) override {}
  void Activate() override;
  TSurfacePtr Capture() const override;

 private:
  THeadlessBackend& FBackend;
};

class THeadlessBackend : public TBackend {
 public:
  explicit THeadlessBackend(TSize screen) : FScreen(screen) {}

  std::string Name() const override { return "headless"; }

  std::unique_ptr<TBackendWindow> CreateWindow(const TWindowParams& params) override {
    return std::make_unique<THeadlessWindow>(*this, params);
  }

  bool PollEvent(TRawEvent& event) override {
    if (FQueue.empty()) return false;
    event = FQueue.front();
    FQueue.pop_front();
    return true;
  }

  bool WaitEvent(TRawEvent& event, Integer) override { return PollEvent(event); }

  void InjectEvent(const TRawEvent& event) override {
    FQueue.push_back(event);
    // The cursor moves when the event is queued, not when it is polled, so CursorPos can run ahead
    // of the events read so far. Wheel and key events leave it alone.
    if (event.Kind == TRawEventKind::MouseMove || event.Kind == TRawEventKind::MouseDown ||
        event.Kind == TRawEventKind::MouseUp) {
      FCursor = event.ScreenPosition;
    }
  }

  TSize ScreenSize() const override { return FScreen; }
  std::vector<TRect> Monitors() const override { return {Bounds(0, 0, FScreen.cx, FScreen.cy)}; }
  TPoint CursorPos() const override { return FCursor; }
  void SetCursorPos(TPoint point) override { FCursor = point; }
  void SetCapture(TBackendWindow*) override {}

  // Empty text still makes an entry, so the selection counts as held until ReleaseSelection erases
  // it.
  void SetSelectionText(TSelection selection, const String& text) override { FSelections[selection] = text; }
  bool SelectionText(TSelection selection, String& text) override {
    auto found = FSelections.find(selection);
    if (found == FSelections.end()) return false;
    text = found->second;
    return true;
  }
  bool SelectionHeld(TSelection selection) override { return FSelections.contains(selection); }
  void ReleaseSelection(TSelection selection) override { FSelections.erase(selection); }

  void Focus(TBackendWindow* window) {
    // Activating the focused window again queues nothing.
    if (window == FFocused) return;
    if (FFocused) Queue(TRawEventKind::LostFocus, FFocused);
    FFocused = window;
    if (window) Queue(TRawEventKind::GotFocus, window);
  }

  void Blur(TBackendWindow* window) {
    // Hiding a window that lacks the focus changes nothing; hiding the focused one leaves no
    // window focused.
    if (window == FFocused) Focus(nullptr);
  }

  void Forget(TBackendWindow* window) {
    // Queued events hold plain window pointers, which would dangle once the window is destroyed.
    // For the same reason the focus is cleared directly, without queuing a LostFocus that would
    // name the dying window.
    std::erase_if(FQueue, [window](const TRawEvent& event) { return event.Window == window; });
    if (FFocused == window) FFocused = nullptr;
  }

 private:
  void Queue(TRawEventKind kind, TBackendWindow* window) {
    TRawEvent event;
    event.Kind = kind;
    event.Window = window;
    FQueue.push_back(event);
  }

  TSize FScreen;
  TPoint FCursor;
  std::deque<TRawEvent> FQueue;
  TBackendWindow* FFocused = nullptr;
  std::map<TSelection, String> FSelections;
};

THeadlessWindow::~THeadlessWindow() { FBackend.Forget(this); }

void THeadlessWindow::Hide() {
  SetVisible(false);
  FBackend.Blur(this);
}

void THeadlessWindow::Activate() { FBackend.Focus(this); }

// Copies the pixels into a new surface, so later drawing or resizing does not alter a capture
// already taken.
TSurfacePtr THeadlessWindow::Capture() const {
  cairo_surface_t* buffer = Surface();
  TSurfacePtr copy = CreateImageSurface(cairo_image_surface_get_width(buffer), cairo_image_surface_get_height(buffer));
  cairo_t* cr = cairo_create(copy.get());
  cairo_set_source_surface(cr, buffer, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return copy;
}

}  // namespace

std::unique_ptr<TBackend> CreateHeadlessBackend(TSize screen) { return std::make_unique<THeadlessBackend>(screen); }
