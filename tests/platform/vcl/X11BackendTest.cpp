/*
 * Runs the X11 backend against an X server started by the test and checks it from the outside.
 * Input comes from xdotool or from messages sent over a second Xlib connection, and it is seen
 * again as raw events read through WaitFor. What the backend tells window managers is read back as
 * window properties over that second connection. The two connections are not ordered against each
 * other, so a test makes a round trip on the one that wrote, by Capture or XSync, before it relies
 * on the other.
 */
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
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/Messages.h"
#include "tests/fixtures/XServer.h"

namespace {

using fixtures::RunOnDisplay;
using fixtures::TXServer;

using namespace std::chrono_literals;

class X11BackendTest : public ::testing::Test {
 protected:
  // When no server came up, GTEST_SKIP returns from SetUp with FBackend still null; the test body
  // is then not run, so nothing uses it.
  void SetUp() override {
    if (FServer.Display().empty()) GTEST_SKIP() << "Xvfb could not start, so there is no display to test on";
    FBackend = CreateX11Backend(FServer.Display());
  }

  // Reads events until one satisfies the test, for at most five seconds.
  std::optional<TRawEvent> WaitFor(const std::function<bool(const TRawEvent&)>& wanted) {
    // The steady clock keeps the limit right even when the system time is changed during a run.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    TRawEvent event;
    while (std::chrono::steady_clock::now() < deadline) {
      // The wait is cut into short turns so that the deadline is looked at again when no event
      // comes. An event that does not match is dropped, so a test has to ask for events in the
      // order in which they arrive.
      if (FBackend->WaitEvent(event, 100) && wanted(event)) return event;
    }
    return std::nullopt;
  }

  // Draws a red rectangle from (10, 10) to (60, 40) before the window is shown and leaves the rest
  // untouched, which gives the tests known pixels to look for. It returns after the first Exposed
  // event; a missing one marks the test as failed but still returns the window. Events read before
  // the exposure are gone for the caller.
  std::unique_ptr<TBackendWindow> ShownWindow(const TRect& bounds, const String& caption) {
    TWindowParams params;
    params.Bounds = bounds;
    params.Caption = caption;
    auto window = FBackend->CreateWindow(params);
    {
      // The inner block ends the device context before Show, so the drawing is finished by then.
      TDeviceContext dc(window->Surface());
      FillRect(&dc, Rect(10, 10, 60, 40), RGB(255, 0, 0));
    }
    window->Show();
    EXPECT_TRUE(WaitFor([](const TRawEvent& e) { return e.Kind == TRawEventKind::Exposed; }));
    return window;
  }

  // Declared before FBackend on purpose: members are destroyed in reverse order, so the backend
  // goes while its server is still running.
  TXServer FServer;
  std::unique_ptr<TBackend> FBackend;
};

// The top-level window with this WM_NAME, 0 for none.
::Window NamedWindow(Display* display, const std::string& wanted) {
  ::Window root = 0, parent = 0;
  ::Window* children = nullptr;
  unsigned int count = 0;
  // Gives the root's direct children only. A window already put into a frame is no longer among
  // them and would not be found.
  XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count);
  ::Window found = 0;
  for (unsigned int i = 0; i < count; ++i) {
    char* name = nullptr;
    // XFetchName reads a WM_NAME of type STRING only, so the windows looked up this way have plain
    // ASCII captions. Windows without a name are passed over.
    if (XFetchName(display, children[i], &name) && name) {
      // The search does not stop at a match: with two windows of the same name, the later one in
      // stacking order, the upper one, is returned.
      if (std::string(name) == wanted) found = children[i];
      XFree(name);
    }
  }
  XFree(children);
  return found;
}

// The 32-bit items of a window's property (empty when it has none).
std::vector<long> Property(Display* display, ::Window window, const char* name) {
  Atom type = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<long> values;
  // Reads at most 64 items; a longer property is cut there. A property that does not exist still
  // returns Success but with format 0, so the test for 32 is what leaves the result empty.
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 64, False, AnyPropertyType, &type,
                         &format, &items, &after, &data) == Success && format == 32) {
    // Xlib hands out 32-bit items as an array of C longs, which are 8 bytes wide on 64-bit Linux.
    // Reading them as 32-bit integers would give wrong values there.
    const auto* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + items);
  }
  // Freed outside the condition, because data of another format is allocated too although it is
  // not used.
  if (data != nullptr) XFree(data);
  return values;
}

// Once the display is lost the window's calls return: an icon whose values outrun Xlib's
// output buffer, which a lost connection no longer empties, is not waited on for ever (the
// alarm ends a child that waits).
TEST(X11BackendLostTest, AnIconSetAfterTheDisplayWasLostReturns) {
  // The statement runs in a child process, so a hang or an exit forced by Xlib does not take the
  // test program with it. Exit code 0 is reached only when SetIcon returns; code 2 means that the
  // server did not start, and the alarm ends the child by a signal, so both fail the test. The
  // four images hold 256 + 1024 + 2304 + 16384 = 19968 pixels. std::_Exit skips the destructors,
  // so the window and the backend are not taken down over the lost connection.
  EXPECT_EXIT(
      {
        std::optional<TXServer> server(std::in_place);
        if (server->Display().empty()) std::_Exit(2);
        const std::unique_ptr<TBackend> backend = CreateX11Backend(server->Display());
        TWindowParams params;
        params.Bounds = Rect(0, 0, 100, 100);
        params.Caption = u"icon";
        const std::unique_ptr<TBackendWindow> window = backend->CreateWindow(params);
        server.reset();
        std::vector<TSurfacePtr> images;
        for (const Integer size : {16, 32, 48, 128}) images.push_back(CreateImageSurface(size, size));
        alarm(20);
        window->SetIcon(images);
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(X11BackendTest, ShowsTheBufferAndDeliversAClick) {
  EXPECT_EQ(FBackend->Name(), "x11");
  EXPECT_EQ(FBackend->ScreenSize(), (TSize{1024, 768}));
  auto window = ShownWindow(Bounds(100, 80, 160, 90), u"表示テスト");
  const TSurfacePtr shot = window->Capture();
  // (20, 20) lies inside the red rectangle drawn by ShownWindow. (100, 70) lies outside it, so
  // white is what the buffer holds where nothing was drawn.
  EXPECT_EQ(SurfacePixel(shot.get(), 20, 20), RGB(255, 0, 0));
  EXPECT_EQ(SurfacePixel(shot.get(), 100, 70), RGB(255, 255, 255));

  // Drawing after the window is shown reaches the screen on Present.
  {
    TDeviceContext dc(window->Surface());
    FillRect(&dc, Rect(100, 50, 120, 60), RGB(0, 0, 255));
  }
  window->Present(Rect(100, 50, 120, 60));
  EXPECT_EQ(SurfacePixel(window->Capture().get(), 110, 55), RGB(0, 0, 255));

  // The pointer goes to (130, 100) on the screen. The window starts at (100, 80), so the event
  // must give (130 - 100, 100 - 80) = (30, 20) as its place in the window.
  ASSERT_TRUE(RunOnDisplay(FServer.Display(), {"xdotool", "mousemove", "130", "100", "click", "1"}));
  const auto down = WaitFor([](const TRawEvent& e) { return e.Kind == TRawEventKind::MouseDown; });
  ASSERT_TRUE(down);
  EXPECT_EQ(down->Window, window.get());
  EXPECT_EQ(down->Button, mbLeftButton);
  EXPECT_EQ(down->Position, Point(30, 20));
  EXPECT_EQ(down->ScreenPosition, Point(130, 100));
  const auto up = WaitFor([](const TRawEvent& e) { return e.Kind == TRawEventKind::MouseUp; });
  ASSERT_TRUE(up);
  // X reports the state from just before an event, so a release still carries the bit of the
  // button being released.
  EXPECT_NE(up->Modifiers & kmButton1, 0u) << "the button was held before it was released";
}

TEST_F(X11BackendTest, KeysGiveTheirKeySymAndText) {
  auto window = ShownWindow(Bounds(0, 0, 100, 50), u"keys");
  window->Activate();
  // xdotool's keys go to the focused window, so they may be sent only after the focus has arrived.
  ASSERT_TRUE(WaitFor([](const TRawEvent& e) { return e.Kind == TRawEventKind::GotFocus; }));
  ASSERT_TRUE(RunOnDisplay(FServer.Display(), {"xdotool", "key", "shift+a", "Escape"}));
  // Shift is pressed first and gives a KeyDown of its own without text; asking for text skips it
  // and finds the letter.
  const auto letter = WaitFor([](const TRawEvent& e) { return e.Kind == TRawEventKind::KeyDown && !e.Text.empty(); });
  ASSERT_TRUE(letter);
  // The KeySym is the one with Shift applied, XK_A and not XK_a.
  EXPECT_EQ(letter->KeySym, static_cast<Cardinal>(XK_A));
  EXPECT_EQ(letter->Text, u"A");
  EXPECT_NE(letter->Modifiers & kmShift, 0u);
  const auto escape = WaitFor([](const TRawEvent& e) { return e.Kind == TRawEventKind::KeyDown && e.KeySym == XK_Escape; });
  ASSERT_TRUE(escape);
  // X's own key lookup gives Escape the character 0x1B; the backend is expected to leave the text
  // empty.
  EXPECT_EQ(escape->Text, u"");
}

TEST_F(X11BackendTest, WindowManagersCloseRequestArrives) {
  auto window = ShownWindow(Bounds(200, 200, 80, 40), u"close-me");
  // What a window manager sends when the user closes the window.
  Display* other = XOpenDisplay(FServer.Display().c_str());
  ASSERT_NE(other, nullptr);
  const ::Window target = NamedWindow(other, "close-me");
  ASSERT_NE(target, 0u);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = target;
  message.xclient.message_type = XInternAtom(other, "WM_PROTOCOLS", False);
  message.xclient.format = 32;
  // The protocol's atom goes in the first item and a timestamp in the second, as the WM_PROTOCOLS
  // convention lays down.
  message.xclient.data.l[0] = static_cast<long>(XInternAtom(other, "WM_DELETE_WINDOW", False));
  message.xclient.data.l[1] = CurrentTime;
  // With NoEventMask the server sends the event to the client that created the window, whatever
  // events that client has selected.
  XSendEvent(other, target, False, NoEventMask, &message);
  // Closing the connection also sends the requests still in Xlib's buffer, so the message needs no
  // flush of its own.
  XCloseDisplay(other);
  const auto close = WaitFor([](const TRawEvent& e) { return e.Kind == TRawEventKind::CloseRequest; });
  ASSERT_TRUE(close);
  EXPECT_EQ(close->Window, window.get());
  EXPECT_TRUE(window->Visible()) << "closing is the screen layer's decision";
}

// A window's caption as window managers read it: _NET_WM_NAME as UTF-8, and WM_NAME decoded
// by its type, with that type's name.
struct TWindowNames {
  // Stays empty when the property is missing or is not of type UTF8_STRING, so a wrong type shows
  // up as a wrong name.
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
    // IsViewable leaves out the unmapped windows; without this test the count of windows expected
    // by the caller would not hold.
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable) continue;
    TWindowNames window;
    XTextProperty property{};
    if (XGetTextProperty(display, children[i], &property, netWmName) && property.encoding == utf8String) {
      // The length is taken from nitems, which counts bytes for text, and not from a terminator.
      window.NetWmName.assign(reinterpret_cast<char*>(property.value), property.nitems);
    }
    XFree(property.value);
    // Cleared so that the free at the end does not meet the pointer just freed if the next read
    // leaves the structure as it was.
    property = {};
    if (XGetWMName(display, children[i], &property)) {
      char* type = XGetAtomName(display, property.encoding);
      window.WmNameType = type;
      XFree(type);
      char** list = nullptr;
      int items = 0;
      // A positive result is the number of characters that could not be converted. Asking for
      // Success leaves WmName empty in that case instead of taking a damaged name.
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
  // Every letter of the first caption is in Latin-1, which the type STRING can hold. The second
  // has characters outside it and therefore needs COMPOUND_TEXT.
  const struct {
    String Caption;
    std::string Utf8;
    std::string WmNameType;
  } cases[] = {
      {u"Größe", "Größe", "STRING"},
      {u"市町村コード　復旧ツール", "市町村コード　復旧ツール", "COMPOUND_TEXT"},
  };
  // The window is shown with an empty caption, so both names come from changes made while it is on
  // the screen.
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

// What a manager reads of a fixed box and its owner: the size it must keep, that the client
// (not the frame) goes where asked, no resize or maximise, the dialog type, the process, the
// window group, and the modal state only while the box is modal.
TEST_F(X11BackendTest, AFixedModalBoxTellsTheManagerWhatItIs) {
  auto form = ShownWindow(Bounds(100, 100, 300, 200), u"form");
  TWindowParams params;
  params.Bounds = Bounds(150, 150, 180, 90);
  params.Caption = u"box";
  params.Kind = TWindowKind::Dialog;
  params.Sizeable = false;
  params.MinimizeBox = false;
  params.MaximizeBox = false;
  auto box = FBackend->CreateWindow(params);
  box->SetModalOwner(form.get());
  box->Capture();  // a round trip: the server has the properties now
  Display* other = XOpenDisplay(FServer.Display().c_str());
  ASSERT_NE(other, nullptr);
  const ::Window formWindow = NamedWindow(other, "form");
  const ::Window boxWindow = NamedWindow(other, "box");
  ASSERT_NE(boxWindow, 0u);

  XSizeHints size{};
  long supplied = 0;
  ASSERT_TRUE(XGetWMNormalHints(other, boxWindow, &size, &supplied));
  EXPECT_TRUE(size.flags & PWinGravity);
  EXPECT_EQ(size.win_gravity, StaticGravity);
  ASSERT_TRUE((size.flags & PMinSize) && (size.flags & PMaxSize));
  // The smallest and the largest size are both the 180 by 90 of the bounds, which leaves a manager
  // no other size to give.
  EXPECT_EQ(std::make_pair(size.min_width, size.min_height), std::make_pair(180, 90));
  EXPECT_EQ(std::make_pair(size.max_width, size.max_height), std::make_pair(180, 90));
  XGetWMNormalHints(other, formWindow, &size, &supplied);
  EXPECT_FALSE(size.flags & PMaxSize) << "a sizeable window has no maximum";

  const std::vector<long> motif = Property(other, boxWindow, "_MOTIF_WM_HINTS");
  ASSERT_EQ(motif.size(), 5u);
  constexpr long resize = 2, minimize = 8, maximize = 16, close = 32;
  // The second item holds the allowed functions. The mask picks four of its bits, 2 + 8 + 16 + 32
  // = 58, and of these just the 32 for closing may be set; bits outside the mask are not checked.
  EXPECT_EQ(motif[1] & (resize | minimize | maximize | close), close);
  EXPECT_EQ(Property(other, boxWindow, "_NET_WM_WINDOW_TYPE"),
            std::vector<long>{static_cast<long>(XInternAtom(other, "_NET_WM_WINDOW_TYPE_DIALOG", False))});
  EXPECT_EQ(Property(other, formWindow, "_NET_WM_WINDOW_TYPE"),
            std::vector<long>{static_cast<long>(XInternAtom(other, "_NET_WM_WINDOW_TYPE_NORMAL", False))});

  XClassHint classHint{};
  ASSERT_TRUE(XGetClassHint(other, boxWindow, &classHint));
  // The class is the instance name with a capital first letter.
  EXPECT_STREQ(classHint.res_name, "vcl_tests");
  EXPECT_STREQ(classHint.res_class, "Vcl_tests");
  XFree(classHint.res_name);
  XFree(classHint.res_class);
  EXPECT_EQ(Property(other, boxWindow, "_NET_WM_PID"), std::vector<long>{getpid()});
  // A process number means something only together with the machine it runs on, so the host name
  // must be there too. Its presence is checked, not its text.
  XTextProperty machine{};
  EXPECT_TRUE(XGetWMClientMachine(other, boxWindow, &machine));
  XFree(machine.value);
  XWMHints* boxHints = XGetWMHints(other, boxWindow);
  XWMHints* formHints = XGetWMHints(other, formWindow);
  ASSERT_TRUE(boxHints && formHints);
  EXPECT_TRUE((boxHints->flags & InputHint) && boxHints->input);
  ASSERT_TRUE((boxHints->flags & WindowGroupHint) && (formHints->flags & WindowGroupHint));
  // The same group leader on both windows marks them as belonging to one program.
  EXPECT_EQ(boxHints->window_group, formHints->window_group);
  XFree(boxHints);
  XFree(formHints);

  const long modal = static_cast<long>(XInternAtom(other, "_NET_WM_STATE_MODAL", False));
  ::Window owner = 0;
  EXPECT_TRUE(XGetTransientForHint(other, boxWindow, &owner));
  EXPECT_EQ(owner, formWindow);
  // Compares the whole list, so any state besides the modal one would fail as well.
  EXPECT_EQ(Property(other, boxWindow, "_NET_WM_STATE"), std::vector<long>{modal});
  box->SetModalOwner(nullptr);
  // Another round trip, this time so that the removal of the owner has reached the server before
  // it is read over the other connection.
  box->Capture();
  EXPECT_FALSE(XGetTransientForHint(other, boxWindow, &owner)) << "the box was made without an owner";
  EXPECT_TRUE(Property(other, boxWindow, "_NET_WM_STATE").empty());
  XCloseDisplay(other);
}

// Under a manager's frame the server reports the window's place in the frame: the backend
// still gives its place on the screen. The test's own window stands in for the frame.
TEST_F(X11BackendTest, AConfigureUnderAFrameGivesThePlaceOnTheScreen) {
  auto window = ShownWindow(Bounds(0, 0, 120, 80), u"framed");
  Display* other = XOpenDisplay(FServer.Display().c_str());
  ASSERT_NE(other, nullptr);
  const ::Window frame = XCreateSimpleWindow(other, DefaultRootWindow(other), 200, 100, 400, 300, 0, 0, 0);
  XMapWindow(other, frame);
  // The lookup by name is done before the window moves, while it is still a child of the root.
  // Afterwards it sits at (5, 30) inside the frame.
  XReparentWindow(other, NamedWindow(other, "framed"), frame, 5, 30);
  // The server must have moved the window before the backend's next request. Without the sync
  // SetBounds could arrive first and be taken relative to the root.
  XSync(other, False);
  // The server takes this position relative to the frame at (200, 100), so on the screen the
  // window lands at (405, 230).
  window->SetBounds(Bounds(205, 130, 150, 90));
  // The new width of 150 tells the wanted event from earlier ones, which still have the width 120.
  const auto configured = WaitFor([](const TRawEvent& e) {
    return e.Kind == TRawEventKind::Configure && e.Area.Width() == 150;
  });
  // The server destroys the frame with its connection, so this may come only after the wait.
  XCloseDisplay(other);
  ASSERT_TRUE(configured);
  EXPECT_EQ(configured->Area, Bounds(205 + 200, 130 + 100, 150, 90)) << "the frame's place added to the window's";
}

// A manager asks whether the program still answers: the answer goes to the root window.
TEST_F(X11BackendTest, AManagersPingIsAnswered) {
  auto window = ShownWindow(Bounds(10, 10, 80, 40), u"pinged");
  Display* other = XOpenDisplay(FServer.Display().c_str());
  ASSERT_NE(other, nullptr);
  const ::Window root = DefaultRootWindow(other);
  // The answer is sent to the root window; without this selection it would not be delivered to
  // this connection.
  XSelectInput(other, root, SubstructureNotifyMask);
  const ::Window target = NamedWindow(other, "pinged");
  const Atom protocols = XInternAtom(other, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(other, "_NET_WM_PING", False);
  XEvent message{};
  message.xclient.type = ClientMessage;
  message.xclient.window = target;
  message.xclient.message_type = protocols;
  message.xclient.format = 32;
  message.xclient.data.l[0] = static_cast<long>(ping);
  // Stands where the timestamp goes. The answer has to bring it back unchanged, which ties it to
  // this ping.
  message.xclient.data.l[1] = 4711;
  message.xclient.data.l[2] = static_cast<long>(target);
  XSendEvent(other, target, False, NoEventMask, &message);
  // The message must leave Xlib's buffer before the backend starts to wait for it.
  XFlush(other);
  bool answered = false;
  for (auto deadline = std::chrono::steady_clock::now() + 5s; !answered && std::chrono::steady_clock::now() < deadline;) {
    TRawEvent ignored;
    // The backend handles the ping while it waits for events, so it has to be given turns here;
    // what it returns does not matter.
    FBackend->WaitEvent(ignored, 50);
    // XNextEvent blocks on an empty queue, so it is called only while something is pending. The
    // selection on the root also brings notices about other windows, which the test below sorts
    // out.
    while (XPending(other) > 0) {
      XEvent reply;
      XNextEvent(other, &reply);
      answered = answered || (reply.type == ClientMessage && reply.xclient.window == root &&
                              static_cast<Atom>(reply.xclient.data.l[0]) == ping && reply.xclient.data.l[1] == 4711);
    }
  }
  XCloseDisplay(other);
  EXPECT_TRUE(answered);
}

}  // namespace

// On a Japanese keyboard: Control gives the control character and not the letter, the
// punctuation keys their VK_OEM_ codes (the ろ and the ¥ key apart, though both give a
// backslash), the ひらがな/カタカナ and 英数 keys their codes, and a kana layout its kana with the
// code of the key it is on.
TEST_F(X11BackendTest, JapaneseKeyboardKeysGiveTheirCodesAndText) {
  struct TCase {
    const char* Variant;
    const char* Key;
    String Text;
    Word VirtualKey;
  };
  // The control characters are the letter's code less 0x40: C is 0x43 and gives 0x03, V is 0x56
  // and gives 0x16. Control with 1 has no such character, so its text is empty. An exclamation
  // mark keeps the code of the key it shares with 1, and the large and small kana ア and ァ share
  // the code of the 3 key in the same way.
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
      {"kana", "kana_A", u"ア", '3'},
      {"kana", "kana_a", u"ァ", '3'},
      {"kana", "kana_CHI", u"チ", 'A'},
      {"kana", "kana_RE", u"レ", VK_OEM_PLUS},
      {"kana", "prolongedsound", u"ー", VK_OEM_5},
      {"kana", "kana_RO", u"ロ", VK_OEM_102},
  };
  auto window = ShownWindow(Bounds(0, 0, 100, 50), u"keys");
  window->Activate();
  ASSERT_TRUE(WaitFor([](const TRawEvent& e) { return e.Kind == TRawEventKind::GotFocus; }));
  // Matches no variant in the table, so the first case loads the Japanese layout even though its
  // own variant is empty.
  std::string variant = "none";
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Key);
    if (variant != c.Variant) {
      variant = c.Variant;
      ASSERT_TRUE(RunOnDisplay(FServer.Display(), {"setxkbmap", "-model", "jp106", "-layout", "jp", "-variant", variant}));
    }
    ASSERT_TRUE(RunOnDisplay(FServer.Display(), {"xdotool", "key", c.Key}));
    // xdotool presses Shift or Control as keys of their own; these come first and are skipped.
    const auto down = WaitFor([](const TRawEvent& e) { return e.Kind == TRawEventKind::KeyDown && !IsModifierKey(e.KeySym); });
    ASSERT_TRUE(down);
    EXPECT_EQ(down->Text, c.Text);
    // Keys 97 and 132 give the same text, a backslash, but with Shift they give _ and |. The
    // shifted symbol passed here can therefore tell them apart.
    EXPECT_EQ(VirtualKeyOfKey(down->KeySym, down->BaseKeySym, down->ShiftKeySym), c.VirtualKey);
  }
}
