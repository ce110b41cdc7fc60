/*
 * Exercises the window backend without a real display: windows as image buffers, the queue of
 * injected events, focus changes, and the choice between headless and X display. The first three
 * tests each create their own headless backend and talk to it directly. The last one works on the
 * process-wide backend instead, clearing it with SetBackend(nullptr) so that the next Backend()
 * call chooses again from the default and the DISPLAY variable.
 */
#include "platform/vcl/backend/Backend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/rtl/MessagePump.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/backend/HeadlessBackend.h"
#include "tests/fixtures/XServer.h"

namespace {

TWindowParams Window(const TRect& bounds, const String& caption = u"") {
  TWindowParams params;
  params.Bounds = bounds;
  params.Caption = caption;
  return params;
}

TRawEvent Click(TBackendWindow* window, TPoint at) {
  TRawEvent event;
  event.Kind = TRawEventKind::MouseDown;
  event.Window = window;
  event.Button = mbLeftButton;
  event.Position = at;
  return event;
}

TEST(HeadlessBackendTest, AWindowIsABufferOfItsSize) {
  auto backend = CreateHeadlessBackend({800, 600});
  EXPECT_EQ(backend->Name(), "headless");
  EXPECT_EQ(backend->ScreenSize(), (TSize{800, 600}));
  ASSERT_EQ(backend->Monitors().size(), 1u);
  auto window = backend->CreateWindow(Window(Bounds(10, 20, 120, 80), u"表示"));
  ASSERT_EQ(cairo_image_surface_get_width(window->Surface()), 120);
  ASSERT_EQ(cairo_image_surface_get_height(window->Surface()), 80);
  // The last column and row are white too, so the whole buffer starts out painted.
  EXPECT_EQ(SurfacePixel(window->Surface(), 119, 79), RGB(255, 255, 255));
  EXPECT_EQ(window->Caption(), u"表示");
  EXPECT_FALSE(window->Visible());
  window->Show();
  EXPECT_TRUE(window->Visible());

  {
    // The block ends the context's life before SetBounds. A cairo image surface has a fixed size,
    // so resizing needs another surface, and the context would still refer to the old one.
    TDeviceContext dc(window->Surface());
    FillRect(&dc, Rect(0, 0, 5, 5), RGB(255, 0, 0));
  }
  // Grows the width from 120 to 200 and cuts the height from 80 to 60. Pixel (4, 4) lies in the
  // part common to both sizes, (150, 10) in the part that is new.
  window->SetBounds(Bounds(30, 40, 200, 60));
  EXPECT_EQ(window->Bounds(), Bounds(30, 40, 200, 60));
  ASSERT_EQ(cairo_image_surface_get_width(window->Surface()), 200);
  EXPECT_EQ(SurfacePixel(window->Surface(), 4, 4), RGB(255, 0, 0)) << "the pixels that fit are kept";
  EXPECT_EQ(SurfacePixel(window->Surface(), 150, 10), RGB(255, 255, 255));
  const TSurfacePtr shot = window->Capture();
  EXPECT_EQ(SurfacePixel(shot.get(), 4, 4), RGB(255, 0, 0));
}

TEST(HeadlessBackendTest, InjectedEventsComeBackInOrder) {
  auto backend = CreateHeadlessBackend();
  auto first = backend->CreateWindow(Window(Bounds(0, 0, 50, 50)));
  auto second = backend->CreateWindow(Window(Bounds(60, 0, 50, 50)));
  backend->InjectEvent(Click(first.get(), {3, 4}));
  TRawEvent key;
  key.Kind = TRawEventKind::KeyDown;
  key.Window = second.get();
  key.KeySym = 0xff1b;
  backend->InjectEvent(key);
  backend->InjectEvent(Click(second.get(), {5, 6}));
  // Destroying the window while its key press and click are still queued must remove both, since
  // their Window pointers would dangle. One event of three is left.
  second.reset();

  TRawEvent event;
  ASSERT_TRUE(backend->PollEvent(event));
  EXPECT_EQ(event.Kind, TRawEventKind::MouseDown);
  EXPECT_EQ(event.Window, first.get());
  EXPECT_EQ(event.Position, Point(3, 4));
  EXPECT_FALSE(backend->PollEvent(event)) << "a destroyed window's events are dropped";
  EXPECT_FALSE(backend->WaitEvent(event, 1000)) << "nothing to wait for: answers at once";
}

TEST(HeadlessBackendTest, ActivatingMovesTheFocus) {
  auto backend = CreateHeadlessBackend();
  auto first = backend->CreateWindow(Window(Bounds(0, 0, 50, 50)));
  auto second = backend->CreateWindow(Window(Bounds(60, 0, 50, 50)));
  first->Activate();
  second->Activate();
  second->Hide();
  // Three calls give four events: activating the second window first takes the focus from the
  // first one, and hiding the focused window takes it away again.
  const std::pair<TRawEventKind, TBackendWindow*> expected[] = {
      {TRawEventKind::GotFocus, first.get()},
      {TRawEventKind::LostFocus, first.get()},
      {TRawEventKind::GotFocus, second.get()},
      {TRawEventKind::LostFocus, second.get()},
  };
  for (const auto& [kind, window] : expected) {
    TRawEvent event;
    ASSERT_TRUE(backend->PollEvent(event));
    EXPECT_EQ(event.Kind, kind);
    EXPECT_EQ(event.Window, window);
  }
}

// Keeps an unset variable apart from an empty one; both occur as cases below.
void SetDisplayVariable(const std::optional<std::string>& value) {
  if (value) {
    setenv("DISPLAY", value->c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

// The headless backend only when asked for: the test programs ask (their main does). Without
// that, a missing or unusable display is an error naming it, after a wait of two seconds for
// a server that refuses connections for a moment; never a silent headless fallback.
TEST(BackendSelectionTest, HeadlessOnlyWhenAskedForAndNoneInPlaceOfAMissingDisplay) {
  const char* display = std::getenv("DISPLAY");
  // Copies the text, because the pointer from getenv may not survive the setenv calls that follow.
  const std::optional<std::string> saved = display ? std::optional<std::string>(display) : std::nullopt;
  Cardinal waited = 0;
  // Adds up the requested sleeps, so the two-second wait can be checked as a number.
  SetSleepHook([&](Cardinal milliseconds) { waited += milliseconds; });
  // Runs on every way out of the test, a failed check or an exception included. It is declared
  // after waited and saved, so it runs while both still exist, and the hook that refers to waited
  // is removed in time.
  const auto restore = ScopeExit([&] {
    ResetSleepHook();
    SetDisplayVariable(saved);
    SetDefaultBackend(TDefaultBackend::dbHeadless);
    SetBackend(nullptr);
  });
  const std::string nothing = fixtures::DisplayNothingListensOn();

  // With the default still headless, even an unusable DISPLAY has no influence on the choice.
  SetDisplayVariable(nothing);
  SetBackend(nullptr);
  EXPECT_EQ(Backend().Name(), "headless");
  SetBackend(CreateHeadlessBackend({640, 480}));
  EXPECT_EQ(Backend().ScreenSize(), (TSize{640, 480}));

  // From here on a display is required, and each case must end in EBackendError.
  SetDefaultBackend(TDefaultBackend::dbDisplay);
  const struct {
    std::optional<std::string> Display;
    String Message;
    // An unset or empty name fails at once with no sleep; only the name that could be tried costs
    // the 2000 milliseconds.
    Cardinal Waited;
  } cases[] = {
      {std::nullopt, u"No X display: DISPLAY is not set", 0},
      {std::string(), u"No X display: DISPLAY is not set", 0},
      {nothing, u"Cannot open the X display " + Utf8ToString(nothing), 2000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Display.value_or("(unset)"));
    SetDisplayVariable(c.Display);
    // Clears the backend and the counter for each case, so neither a former choice nor former
    // sleeps carry over.
    SetBackend(nullptr);
    waited = 0;
    try {
      Backend();
      ADD_FAILURE() << "a backend without a display";
    } catch (const EBackendError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
    EXPECT_EQ(waited, c.Waited);
  }
}

}  // namespace
