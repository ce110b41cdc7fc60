#include "platform/vcl/backend/X11Backend.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/Messages.h"
#include "tests/fixtures/XServer.h"

namespace {

using fixtures::RunOnDisplay;
using fixtures::TXServer;

using namespace std::chrono_literals;

class X11BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FServer.Display().empty()) GTEST_SKIP() << "Xvfb could not start, so there is no display to test on";
    FBackend = CreateX11Backend(FServer.Display());
  }

  // Reads events until one satisfies the test, for at most five seconds.
  std::optional<TRawEvent> WaitFor(const std::function<bool(const TRawEvent&)>& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    TRawEvent event;
    while (std::chrono::steady_clock::now() < deadline) {
      if (FBackend->WaitEvent(event, 100) && wanted(event)) return event;
    }
    return std::nullopt;
  }

  std::unique_ptr<TBackendWindow> ShownWindow(const TRect& bounds, const String& caption) {
    TWindowParams params;
    params.Bounds = bounds;
    params.Caption = caption;
    auto window = FBackend->CreateWindow(params);
    {
      TDeviceContext dc(window->Surface());
      FillRect(&dc, Rect(10, 10, 60, 40), RGB(255, 0, 0));
    }
    window->Show();
    EXPECT_TRUE(WaitFor([](const TRawEvent& e) { return e.Kind == TRawEventKind::Exposed; }));
    return window;
  }

  TXServer FServer;
  std::unique_ptr<TBackend> FBackend;
};

TEST_F(X11BackendTest, ShowsTheBufferAndDeliversAClick) {
  EXPECT_EQ(FBackend->Name(), "x11");
  EXPECT_EQ(FBackend->ScreenSize(), (TSize{1024, 768}));
  auto window = ShownWindow(Bounds(100, 80, 160, 90), u"表示テスト");
  const TSurfacePtr shot = window->Capture();
  EXPECT_EQ(SurfacePixel(shot.get(), 20, 20), RGB(255, 0, 0));
  EXPECT_EQ(SurfacePixel(shot.get(), 100, 70), RGB(255, 255, 255));

  // Drawing after the window is shown reaches the screen on Present.
  {
    TDeviceContext dc(window->Surface());
    FillRect(&dc, Rect(100, 50, 120, 60), RGB(0, 0, 255));
  }
  window->Present(Rect(100, 50, 120, 60));
  EXPECT_EQ(SurfacePixel(window->Capture().get(), 110, 55), RGB(0, 0, 255));

  ASSERT_TRUE(RunOnDisplay(FServer.Display(), {"xdotool", "mousemove", "130", "100", "click", "1"}));
  const auto down = WaitFor([](const TRawEvent& e) { return e.Kind == TRawEventKind::MouseDown; });
  ASSERT_TRUE(down);
  EXPECT_EQ(down->Window, window.get());
  EXPECT_EQ(down->Button, mbLeftButton);
  EXPECT_EQ(down->Position, Point(30, 20));
  EXPECT_EQ(down->ScreenPosition, Point(130, 100));
  const auto up = WaitFor([](const TRawEvent& e) { return e.Kind == TRawEventKind::MouseUp; });
  ASSERT_TRUE(up);
  EXPECT_NE(up->Modifiers & kmButton1, 0u) << "the button was held before it was released";
}

TEST_F(X11BackendTest, KeysGiveTheirKeySymAndText) {
  auto window = ShownWindow(Bounds(0, 0, 100, 50), u"keys");
  window->Activate();
  ASSERT_TRUE(WaitFor([](const TRawEvent& e) { return e.Kind == TRawEventKind::GotFocus; }));
  ASSERT_TRUE(RunOnDisplay(FServer.Display(), {"xdotool", "key", "shift+a", "Escape"}));
  const auto letter = WaitFor([](const TRawEvent& e) { return e.Kind == TRawEventKind::KeyDown && !e.Text.empty(); });
  ASSERT_TRUE(letter);
  EXPECT_EQ(letter->KeySym, static_cast<Cardinal>(XK_A));
  EXPECT_EQ(letter->Text, u"A");
  EXPECT_NE(letter->Modifiers & kmShift, 0u);
  const auto escape = WaitFor([](const TRawEvent& e) { return e.Kind == TRawEventKind::KeyDown && e.KeySym == XK_Escape; });
  ASSERT_TRUE(escape);
  EXPECT_EQ(escape->Text, u"");
}

TEST_F(X11BackendTest, WindowManagersCloseRequestArrives) {
  auto window = ShownWindow(Bounds(200, 200, 80, 40), u"close-me");
  // What a window manager sends when the user closes the window.
  Display* other = XOpenDisplay(FServer.Display().c_str());
  ASSERT_NE(other, nullptr);
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  XQueryTree(other, DefaultRootWindow(other), &root, &parent, &children, &count);
  ::Window target = 0;
  for (unsigned int i = 0; i < count; ++i) {
    char* name = nullptr;
    if (XFetchName(other, children[i], &name) && name) {
      if (std::string(name) == "close-me") target = children[i];
      XFree(name);
    }
  }
  XFree(children);
  ASSERT_NE(target, 0u);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = target;
  message.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  XSendEvent(other, target, False, NoEventMask, &message);
  XCloseDisplay(other);
  const auto close = WaitFor([](const TRawEvent& e) { return e.Kind == TRawEventKind::CloseRequest; });
  ASSERT_TRUE(close);
  EXPECT_EQ(close->Window, window.get());
  EXPECT_TRUE(window->Visible()) << "closing is the screen layer's decision";
}

// A window's caption as window managers read it: _NET_WM_NAME as UTF-8, and WM_NAME decoded
// by its type, with that type's name.
struct TWindowNames {
  std::string NetWmName;
  std::string WmName;
  std::string WmNameType;
};

// Of the shown top-level windows (a program keeps unmapped ones too, for its selections).
std::vector<TWindowNames> TopLevelNames(Display* display) {
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  std::vector<TWindowNames> names;
  const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
  for (unsigned int i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    TWindowNames window;
    XTextProperty property{};
    if (XGetTextProperty(display, children[i], &property, netWmName) && property.encoding == utf8String) {
      window.NetWmName.assign(reinterpret_cast<char*>(property.value), property.nitems);
    }
    XFree(property.value);
    property = {};
    if (XGetWMName(display, children[i], &property)) {
      char* type = XGetAtomName(display, property.encoding);
      window.WmNameType = type;
      XFree(type);
      char** list = nullptr;
      int items = 0;
      if (Xutf8TextPropertyToTextList(display, &property, &list, &items) == Success && items == 1) {
        window.WmName = list[0];
      }
      XFreeStringList(list);
    }
    XFree(property.value);
    names.push_back(window);
  }
  XFree(children);
  return names;
}

TEST_F(X11BackendTest, ACaptionReadsRightFromBothNameProperties) {
  const struct {
    String Caption;
    std::string Utf8;
    std::string WmNameType;
  } cases[] = {
      {u"Größe", "Größe", "STRING"},
      {u"市町村コード　復旧ツール", "市町村コード　復旧ツール", "COMPOUND_TEXT"},
  };
  auto window = ShownWindow(Bounds(10, 10, 120, 40), u"");
  Display* other = XOpenDisplay(FServer.Display().c_str());
  ASSERT_NE(other, nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Utf8);
    window->SetCaption(c.Caption);
    // A round trip of the backend's own connection: the server has the names now.
    window->Capture();
    const std::vector<TWindowNames> names = TopLevelNames(other);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].NetWmName, c.Utf8);
    EXPECT_EQ(names[0].WmName, c.Utf8);
    EXPECT_EQ(names[0].WmNameType, c.WmNameType);
  }
  XCloseDisplay(other);
}

}  // namespace

// On a Japanese keyboard: Control gives the control character and not the letter, the
// punctuation keys their VK_OEM_ codes (the ろ and the ¥ key apart, though both give a
// backslash), the ひらがな/カタカナ and 英数 keys their codes, and a kana layout its kana.
TEST_F(X11BackendTest, JapaneseKeyboardKeysGiveTheirCodesAndText) {
  struct TCase {
    const char* Variant;
    const char* Key;
    String Text;
    Word VirtualKey;
  };
  const TCase cases[] = {
      {"", "ctrl+c", u"\x03", 'C'},
      {"", "ctrl+v", u"\x16", 'V'},
      {"", "ctrl+1", u"", '1'},
      {"", "exclam", u"!", '1'},
      {"", "colon", u":", VK_OEM_1},
      {"", "plus", u"+", VK_OEM_PLUS},
      {"", "at", u"@", VK_OEM_3},
      {"", "asciicircum", u"^", VK_OEM_7},
      // The ろ and the ¥ key by their key codes.
      {"", "97", u"\\", VK_OEM_102},
      {"", "shift+97", u"_", VK_OEM_102},
      {"", "132", u"\\", VK_OEM_5},
      {"", "shift+132", u"|", VK_OEM_5},
      {"", "Hiragana_Katakana", u"", VK_DBE_HIRAGANA},
      {"", "Eisu_toggle", u"", VK_DBE_ALPHANUMERIC},
      {"kana", "kana_A", u"ア", 0},
      {"kana", "prolongedsound", u"ー", 0},
  };
  auto window = ShownWindow(Bounds(0, 0, 100, 50), u"keys");
  window->Activate();
  ASSERT_TRUE(WaitFor([](const TRawEvent& e) { return e.Kind == TRawEventKind::GotFocus; }));
  std::string variant = "none";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    if (variant != c.Variant) {
      variant = c.Variant;
      ASSERT_TRUE(RunOnDisplay(FServer.Display(), {"setxkbmap", "-model", "jp106", "-layout", "jp", "-variant", variant}));
    }
    ASSERT_TRUE(RunOnDisplay(FServer.Display(), {"xdotool", "key", c.Key}));
    const auto down = WaitFor([](const TRawEvent& e) { return e.Kind == TRawEventKind::KeyDown && !IsModifierKey(e.KeySym); });
    ASSERT_TRUE(down);
    EXPECT_EQ(down->Text, c.Text);
    EXPECT_EQ(VirtualKeyOfKey(down->KeySym, down->BaseKeySym, down->ShiftKeySym), c.VirtualKey);
  }
}
