#include "platform/vcl/backend/X11Backend.h"

#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <cairo-xlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include "platform/rtl/MessagePump.h"
#include "platform/vcl/backend/InputMethodSwitch.h"
#include "platform/vcl/backend/X11InputMethod.h"
#include "platform/vcl/backend/X11Selection.h"
#include "platform/win/SystemInfo.h"

namespace {

class TX11Backend;

class TX11Window : public TBufferedWindow {
 public:
  TX11Window(TX11Backend& backend, const TWindowParams& params);
  ~TX11Window() override;

  void SetBounds(const TRect& bounds) override;
  void Show() override;
  void Hide() override;
  void SetCaption(const String& caption) override;
  void Present(const TRect& area) override;
  void Activate() override;
  TSurfacePtr Capture() const override;
  void SetTextInput(const TTextInput& input) override;
  String EndComposition() override;
  void SetModalOwner(TBackendWindow* owner) override;
  void SetIcon(const std::vector<TSurfacePtr>& images) override;

  ::Window Handle() const { return FWindow; }
  // The window manager placed or sized the window.
  void Configured(const TRect& bounds) { TBufferedWindow::SetBounds(bounds); }
  // Asks the user's attention (WM_HINTS' urgency) while shown without the keyboard.
  void SetUrgent(bool urgent);
  // The window got the keyboard: it no longer asks for attention, and a modal box now says so.
  void GotFocus();

 private:
  void SetSizeHints();
  void SetOwnerHints();
  void SetFrameHints(const TWindowParams& params);
  void SetWindowHints();
  void SetIconPixmap(std::vector<std::uint32_t> pixels, int width, int height);
  void FreeIconPixmap();

  TX11Backend& FBackend;
  Display* FDisplay;
  ::Window FWindow;
  bool FSizeable;
  // The icon as the older managers take it, in WM_HINTS; 0 while there is none.
  Pixmap FIconPixmap = 0;
  Pixmap FIconMask = 0;
  bool FUrgent = false;
  // A modal box shown without the keyboard says it is modal only once it has the keyboard: some
  // managers give a modal box the keyboard whatever its user time says.
  bool FModalDeferred = false;
};

class TX11Backend : public TBackend {
 public:
  explicit TX11Backend(Display* display)
      : FDisplay(display),
        FInputMethod(std::make_unique<TX11InputMethod>(display)),
        // While the program waits for another's selection, the display's other events go their
        // usual way.
        FSelections(std::make_unique<TX11Selections>(display, [this] { Translate(); })),
        FSwitch(DisplayString(display)) {
    FDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    FPing = XInternAtom(display, "_NET_WM_PING", False);
    FProtocols = XInternAtom(display, "WM_PROTOCOLS", False);
    FNetWmName = XInternAtom(display, "_NET_WM_NAME", False);
    FUtf8String = XInternAtom(display, "UTF8_STRING", False);
    FLeader = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    SetProcessProperties(FLeader);
    XSetIOErrorExitHandler(display, DisplayLost, this);
    FStartTime = ServerTime();
    SetUserTime(FLeader, FStartTime);
  }
  ~TX11Backend() override {
    FSelections.reset();
    FInputMethod.reset();
    XDestroyWindow(FDisplay, FLeader);
    XCloseDisplay(FDisplay);
  }

  std::string Name() const override { return "x11"; }

  std::unique_ptr<TBackendWindow> CreateWindow(const TWindowParams& params) override {
    auto window = std::make_unique<TX11Window>(*this, params);
    FWindows[window->Handle()] = window.get();
    return window;
  }

  bool PollEvent(TRawEvent& event) override {
    while (FQueue.empty() && !FLost && XPending(FDisplay) > 0) Translate();
    if (FLost) throw EDisplayLost(u"The connection to the X display " + FName + u" was lost");
    return Take(event);
  }

  bool WaitEvent(TRawEvent& event, Integer timeout) override {
    if (PollEvent(event)) return true;
    pollfd descriptors[] = {{ConnectionNumber(FDisplay), POLLIN, 0}, {WakeDescriptor(), POLLIN, 0}};
    const nfds_t count = descriptors[1].fd < 0 ? 1 : 2;
    if (poll(descriptors, count, timeout) <= 0) return false;
    if (count == 2 && (descriptors[1].revents & POLLIN)) {
      ClearBackendWake();
      return false;
    }
    return PollEvent(event);
  }

  void InjectEvent(const TRawEvent& event) override { FQueue.push_back(event); }

  TSize ScreenSize() const override {
    const TRect primary = Monitors().front();
    return {primary.Width(), primary.Height()};
  }

  std::vector<TRect> Monitors() const override;

  TPoint CursorPos() const override {
    ::Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(FDisplay, DefaultRootWindow(FDisplay), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return {rootX, rootY};
  }

  void SetCursorPos(TPoint point) override {
    XWarpPointer(FDisplay, 0, DefaultRootWindow(FDisplay), 0, 0, 0, 0, point.X, point.Y);
    XFlush(FDisplay);
  }

  void SetCapture(TBackendWindow* window) override {
    if (window == nullptr) {
      XUngrabPointer(FDisplay, CurrentTime);
    } else {
      XGrabPointer(FDisplay, static_cast<TX11Window*>(window)->Handle(), False,
                   ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync, GrabModeAsync, 0, 0,
                   CurrentTime);
    }
    XFlush(FDisplay);
  }

  void SetSelectionText(TSelection selection, const String& text) override {
    FSelections->Set(selection, text);
    XFlush(FDisplay);
  }
  bool SelectionText(TSelection selection, String& text) override {
    std::optional<String> found = FSelections->Get(selection);
    if (found) text = *found;
    return found.has_value();
  }
  std::optional<TRect> OtherProgramWindow(const String& caption) const override;
  bool SelectionHeld(TSelection selection) override { return FSelections->Held(selection); }
  void ReleaseSelection(TSelection selection) override { FSelections->Release(selection); }

  void SetInputMethodOpen(bool open) override {
    // The input method hears of the focused context before it is switched.
    XSync(FDisplay, False);
    FSwitch.SetOpen(open);
  }

  Display* XDisplay() const { return FDisplay; }
  TX11InputMethod& InputMethod() { return *FInputMethod; }
  // Ends the composition of the window's input context: the text it was completed with.
  String EndComposition(::Window window);
  // The connection to the display is gone.
  bool Lost() const { return FLost; }
  Atom DeleteWindowAtom() const { return FDeleteWindow; }
  Atom PingAtom() const { return FPing; }
  ::Window Leader() const { return FLeader; }
  Atom Intern(const char* name) const { return XInternAtom(FDisplay, name, False); }
  // The program's name, class, machine and process id, as ICCCM and EWMH have them.
  void SetProcessProperties(::Window window) const;
  Atom NetWmName() const { return FNetWmName; }
  Atom Utf8String() const { return FUtf8String; }
  // The _NET_WM_USER_TIME of a window mapped now: the time of the last key or button pressed in
  // the program (its start before any) while it has the keyboard; 0 ("do not focus") while another program has it
  // and this one has had it or been used; before either, the program's start, as a launcher
  // gives it.
  Time UserTimeForMap() const;
  void SetUserTime(::Window window, Time time) const;
  // Whether a window of another program holds the keyboard.
  bool OthersHaveFocus() const;
  // Whether the program may give one of its windows the keyboard: it has it, or the user
  // pressed a key or button in the program after it lost the keyboard (the events so far are
  // taken first, so that a loss not yet seen counts).
  bool MayTakeFocus();

  void Forget(TX11Window* window) {
    FWindows.erase(window->Handle());
    std::erase_if(FQueue, [window](const TRawEvent& event) { return event.Window == window; });
  }

 private:
  bool Take(TRawEvent& event) {
    if (FQueue.empty()) return false;
    event = FQueue.front();
    FQueue.pop_front();
    return true;
  }

  TX11Window* Find(::Window handle) const {
    auto found = FWindows.find(handle);
    return found == FWindows.end() ? nullptr : found->second;
  }

  // Xlib's exit after a lost connection: the backend notes it, and Xlib's later calls on the
  // display do nothing.
  static void DisplayLost(Display*, void* backend) { static_cast<TX11Backend*>(backend)->FLost = true; }

  void Translate();
  // The server's time now, from a change of the leader's property.
  Time ServerTime() const;
  // A key or button pressed in one of the program's windows.
  void NoteInput(Time time, TX11Window* window);
  void TranslateButton(const XButtonEvent& x, TX11Window* window);
  void TranslateKey(XKeyEvent& x, TX11Window* window);
  void TranslateConfigure(const XConfigureEvent& x, TX11Window* window);
  void TranslateClientMessage(XClientMessageEvent& x, TX11Window* window);

  Display* FDisplay;
  String FName = Utf8ToString(DisplayString(FDisplay));
  bool FLost = false;
  Atom FDeleteWindow;
  Atom FPing;
  Atom FProtocols;
  Atom FNetWmName;
  Atom FUtf8String;
  // The unmapped window that leads the program's window group.
  ::Window FLeader;
  Time FStartTime = 0;
  Time FLastInput = 0;
  // The last input's time when a window of the program last lost the keyboard.
  Time FInputAtFocusOut = 0;
  bool FHadFocus = false;
  std::map<::Window, TX11Window*> FWindows;
  std::deque<TRawEvent> FQueue;
  std::unique_ptr<TX11InputMethod> FInputMethod;
  std::unique_ptr<TX11Selections> FSelections;
  TInputMethodSwitch FSwitch;
};

TRawEvent EventFor(TRawEventKind kind, TX11Window* window) {
  TRawEvent event;
  event.Kind = kind;
  event.Window = window;
  return event;
}

// Two seconds in all for a display whose server does not accept connections yet.
constexpr Integer OpenRetries = 20;
constexpr Cardinal OpenRetryWait = 100;

// A request on a window that is gone or unmapped must not end the process, as Xlib's own
// handler would; the call simply has no effect.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// A lost connection is reported by the backend's EDisplayLost, not by Xlib's own message.
int QuietIOError(Display*) { return 0; }

// A connection to the display, or the reason the server gave for refusing it (empty when no
// server answered).
struct TDisplayOpening {
  Display* Connection = nullptr;
  std::string Refusal;
};

// The server's reason for a refusal comes only as a line that Xlib's connection library writes
// on the standard error itself: the line is taken from there, so that it is said once, with
// what to do.
TDisplayOpening OpenDisplay(const char* name) {
  TDisplayOpening opening;
  const int capture = memfd_create("x-display-refusal", MFD_CLOEXEC);
  const int saved = capture < 0 ? -1 : dup(STDERR_FILENO);
  if (saved < 0 || dup2(capture, STDERR_FILENO) < 0) {
    if (saved >= 0) close(saved);
    if (capture >= 0) close(capture);
    opening.Connection = XOpenDisplay(name);
    return opening;
  }
  opening.Connection = XOpenDisplay(name);
  dup2(saved, STDERR_FILENO);
  close(saved);
  char buffer[512];
  const ssize_t length = pread(capture, buffer, sizeof buffer, 0);
  close(capture);
  if (opening.Connection != nullptr || length <= 0) return opening;
  opening.Refusal.assign(buffer, static_cast<size_t>(length));
  while (!opening.Refusal.empty() && std::isspace(static_cast<unsigned char>(opening.Refusal.back()))) {
    opening.Refusal.pop_back();
  }
  if (const size_t end = opening.Refusal.find('\n'); end != std::string::npos) opening.Refusal.resize(end);
  return opening;
}

// Whether the screen's pixels are the buffer's (24-bit, red high, blue low), so that the
// buffer's words go to the server as they are.
bool IsBufferVisual(Display* display) {
  const int screen = DefaultScreen(display);
  const Visual* visual = DefaultVisual(display, screen);
  return DefaultDepth(display, screen) == 24 && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 &&
         visual->blue_mask == 0xFF;
}

// The size of the icon in WM_HINTS, which the older managers show.
constexpr int LegacyIconSize = 32;

// An image's pixels as 0xAARRGGBB with the colour not multiplied by the alpha, as the desktop
// takes icons.
std::vector<std::uint32_t> StraightArgb(cairo_surface_t* image) {
  cairo_surface_flush(image);
  const int width = cairo_image_surface_get_width(image);
  const int height = cairo_image_surface_get_height(image);
  const unsigned char* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<size_t>(width * height));
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t pixel = row[x];
      const std::uint32_t alpha = pixel >> 24;
      if (alpha == 0) {
        pixels.push_back(0);
        continue;
      }
      const auto straight = [&](int shift) {
        return std::min<std::uint32_t>(255, ((pixel >> shift) & 0xFF) * 255 / alpha) << shift;
      };
      pixels.push_back((alpha << 24) | straight(16) | straight(8) | straight(0));
    }
  }
  return pixels;
}

void TX11Backend::TranslateButton(const XButtonEvent& x, TX11Window* window) {
  if (x.type == ButtonPress) NoteInput(x.time, window);
  if (x.button == Button4 || x.button == Button5) {
    if (x.type != ButtonPress) return;
    TRawEvent event = EventFor(TRawEventKind::MouseWheel, window);
    event.WheelDelta = x.button == Button4 ? 120 : -120;
    event.Position = {x.x, x.y};
    event.ScreenPosition = {x.x_root, x.y_root};
    event.Modifiers = x.state;
    event.Time = static_cast<Cardinal>(x.time);
    FQueue.push_back(event);
    return;
  }
  TRawEvent event = EventFor(x.type == ButtonPress ? TRawEventKind::MouseDown : TRawEventKind::MouseUp, window);
  event.Button = static_cast<Integer>(x.button);
  event.Position = {x.x, x.y};
  event.ScreenPosition = {x.x_root, x.y_root};
  event.Modifiers = x.state;
  event.Time = static_cast<Cardinal>(x.time);
  FQueue.push_back(event);
}

void TX11Backend::TranslateKey(XKeyEvent& x, TX11Window* window) {
  KeySym keysym = NoSymbol;
  TRawEvent event = EventFor(x.type == KeyPress ? TRawEventKind::KeyDown : TRawEventKind::KeyUp, window);
  if (x.type == KeyPress) {
    NoteInput(x.time, window);
    event.Text = FInputMethod->LookupKey(x, keysym, event.Ended);
  } else {
    char buffer[32];
    XLookupString(&x, buffer, sizeof buffer, &keysym, nullptr);
  }
  event.KeySym = static_cast<Cardinal>(keysym);
  if (keysym != NoSymbol) {
    event.BaseKeySym = static_cast<Cardinal>(XLookupKeysym(&x, 0));
    event.ShiftKeySym = static_cast<Cardinal>(XLookupKeysym(&x, 1));
  }
  event.Modifiers = x.state;
  event.Time = static_cast<Cardinal>(x.time);
  FQueue.push_back(event);
}

void TX11Backend::Translate() {
  XEvent x;
  XNextEvent(FDisplay, &x);
  if (FInputMethod->Filter(x) || FSelections->Handle(x)) return;
  // A keyboard changed under the program (setxkbmap, or xdotool typing a character the
  // keyboard lacks) gives its new keysyms from now on.
  if (x.type == MappingNotify) return static_cast<void>(XRefreshKeyboardMapping(&x.xmapping));
  TX11Window* window = Find(x.xany.window);
  if (window == nullptr) return;
  switch (x.type) {
    case Expose: {
      const TRect area = Bounds(x.xexpose.x, x.xexpose.y, x.xexpose.width, x.xexpose.height);
      window->Present(area);
      TRawEvent event = EventFor(TRawEventKind::Exposed, window);
      event.Area = area;
      FQueue.push_back(event);
      break;
    }
    case ButtonPress:
    case ButtonRelease: TranslateButton(x.xbutton, window); break;
    case MotionNotify: {
      TRawEvent event = EventFor(TRawEventKind::MouseMove, window);
      event.Position = {x.xmotion.x, x.xmotion.y};
      event.ScreenPosition = {x.xmotion.x_root, x.xmotion.y_root};
      event.Modifiers = x.xmotion.state;
      event.Time = static_cast<Cardinal>(x.xmotion.time);
      FQueue.push_back(event);
      break;
    }
    case KeyPress:
    case KeyRelease: TranslateKey(x.xkey, window); break;
    case FocusIn: {
      FHadFocus = true;
      window->GotFocus();
      FInputMethod->SetFocus(window->Handle(), true);
      TRawEvent event = EventFor(TRawEventKind::GotFocus, window);
      // The keys held now: those pressed or released while another client had the keyboard
      // came to that client.
      ::Window root = 0, child = 0;
      int rootX = 0, rootY = 0, x = 0, y = 0;
      unsigned int mask = 0;
      if (XQueryPointer(FDisplay, window->Handle(), &root, &child, &rootX, &rootY, &x, &y, &mask)) {
        event.Modifiers = mask;
      }
      FQueue.push_back(event);
      break;
    }
    case FocusOut:
      FInputAtFocusOut = FLastInput;
      FInputMethod->SetFocus(window->Handle(), false);
      FQueue.push_back(EventFor(TRawEventKind::LostFocus, window));
      break;
    case ConfigureNotify: TranslateConfigure(x.xconfigure, window); break;
    case ClientMessage: TranslateClientMessage(x.xclient, window); break;
    default: break;
  }
}

// The managed windows (EWMH's client list) or, without a manager, the root's children.
std::vector<::Window> TopLevelWindows(Display* display) {
  const ::Window root = DefaultRootWindow(display);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<::Window> windows;
  if (XGetWindowProperty(display, root, XInternAtom(display, "_NET_CLIENT_LIST", False), 0, 0x10000, False, XA_WINDOW,
                         &type, &format, &count, &after, &data) == Success && data != nullptr && format == 32) {
    const auto* listed = reinterpret_cast<const unsigned long*>(data);
    windows.assign(listed, listed + count);
  }
  if (data != nullptr) XFree(data);
  if (!windows.empty()) return windows;
  ::Window parent = 0, rootReturn = 0;
  ::Window* children = nullptr;
  unsigned int childCount = 0;
  if (XQueryTree(display, root, &rootReturn, &parent, &children, &childCount) != 0 && children != nullptr) {
    windows.assign(children, children + childCount);
  }
  if (children != nullptr) XFree(children);
  return windows;
}

std::optional<TRect> TX11Backend::OtherProgramWindow(const String& caption) const {
  const std::string name = StringToUtf8(caption);
  for (const ::Window window : TopLevelWindows(FDisplay)) {
    XWindowAttributes attributes{};
    if (Find(window) != nullptr || XGetWindowAttributes(FDisplay, window, &attributes) == 0 ||
        attributes.map_state != IsViewable) {
      continue;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool named = XGetWindowProperty(FDisplay, window, FNetWmName, 0, 1024, False, FUtf8String, &type, &format,
                                          &count, &after, &data) == Success &&
                       data != nullptr && std::string(reinterpret_cast<char*>(data), count) == name;
    if (data != nullptr) XFree(data);
    if (!named) continue;
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(FDisplay, window, DefaultRootWindow(FDisplay), 0, 0, &x, &y, &child);
    return Bounds(x, y, attributes.width, attributes.height);
  }
  return std::nullopt;
}

Time TX11Backend::ServerTime() const {
  XSelectInput(FDisplay, FLeader, PropertyChangeMask);
  const Atom property = Intern("_NET_WM_USER_TIME");
  XChangeProperty(FDisplay, FLeader, property, XA_CARDINAL, 32, PropModeAppend, nullptr, 0);
  XEvent x;
  XWindowEvent(FDisplay, FLeader, PropertyChangeMask, &x);
  XSelectInput(FDisplay, FLeader, NoEventMask);
  return x.xproperty.time;
}

void TX11Backend::SetUserTime(::Window window, Time time) const {
  const long value = static_cast<long>(time);
  XChangeProperty(FDisplay, window, Intern("_NET_WM_USER_TIME"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
}

void TX11Backend::NoteInput(Time time, TX11Window* window) {
  FLastInput = time;
  SetUserTime(window->Handle(), time);
  SetUserTime(FLeader, time);
}

bool TX11Backend::OthersHaveFocus() const {
  ::Window focus = None;
  int revert = 0;
  XGetInputFocus(FDisplay, &focus, &revert);
  return focus != None && focus != PointerRoot && focus != DefaultRootWindow(FDisplay) && Find(focus) == nullptr;
}

bool TX11Backend::MayTakeFocus() {
  XSync(FDisplay, False);
  while (XPending(FDisplay) > 0 && !FLost) Translate();
  return !OthersHaveFocus() || FLastInput != FInputAtFocusOut;
}

Time TX11Backend::UserTimeForMap() const {
  if (!OthersHaveFocus()) return FLastInput != 0 ? FLastInput : FStartTime;
  return FHadFocus || FLastInput != 0 ? 0 : FStartTime;
}

void TX11Backend::TranslateConfigure(const XConfigureEvent& x, TX11Window* window) {
  TPoint origin{x.x, x.y};
  // A real event under a manager's frame is relative to the frame; a synthetic one is on the
  // root already.
  if (!x.send_event) {
    ::Window child = 0;
    XTranslateCoordinates(FDisplay, x.window, DefaultRootWindow(FDisplay), 0, 0, &origin.X, &origin.Y, &child);
  }
  const TRect bounds = Bounds(origin.X, origin.Y, x.width, x.height);
  if (bounds == window->Bounds()) return;
  window->Configured(bounds);
  TRawEvent event = EventFor(TRawEventKind::Configure, window);
  event.Area = bounds;
  FQueue.push_back(event);
}

void TX11Backend::TranslateClientMessage(XClientMessageEvent& x, TX11Window* window) {
  if (x.message_type != FProtocols) return;
  const auto protocol = static_cast<Atom>(x.data.l[0]);
  if (protocol == FDeleteWindow) {
    FQueue.push_back(EventFor(TRawEventKind::CloseRequest, window));
    return;
  }
  if (protocol != FPing) return;
  // The manager asks whether the program still answers: the event goes back to the root.
  const ::Window root = DefaultRootWindow(FDisplay);
  x.window = root;
  XSendEvent(FDisplay, root, False, SubstructureNotifyMask | SubstructureRedirectMask, reinterpret_cast<XEvent*>(&x));
  XFlush(FDisplay);
}

std::vector<TRect> TX11Backend::Monitors() const {
  const ::Window root = DefaultRootWindow(FDisplay);
  std::vector<TRect> monitors;
  int eventBase = 0;
  int errorBase = 0;
  int count = 0;
  XRRMonitorInfo* info =
      XRRQueryExtension(FDisplay, &eventBase, &errorBase) ? XRRGetMonitors(FDisplay, root, True, &count) : nullptr;
  for (int i = 0; i < count; ++i) {
    const TRect bounds = Bounds(info[i].x, info[i].y, info[i].width, info[i].height);
    if (info[i].primary) {
      monitors.insert(monitors.begin(), bounds);
    } else {
      monitors.push_back(bounds);
    }
  }
  if (info != nullptr) XRRFreeMonitors(info);
  if (!monitors.empty()) return monitors;
  const int screen = DefaultScreen(FDisplay);
  return {Bounds(0, 0, DisplayWidth(FDisplay, screen), DisplayHeight(FDisplay, screen))};
}

void TX11Backend::SetProcessProperties(::Window window) const {
  // The program's name without its extension ("TQVBugRestore.exe" is "TQVBugRestore").
  std::string name = program_invocation_short_name;
  if (const size_t dot = name.rfind('.'); dot != std::string::npos && dot > 0) name.erase(dot);
  std::string className = name;
  if (!className.empty()) className[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(className[0])));
  XClassHint classHint{name.data(), className.data()};
  XSetClassHint(FDisplay, window, &classHint);
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  char* hosts[] = {host};
  XTextProperty machine{};
  if (XStringListToTextProperty(hosts, 1, &machine) != 0) {
    XSetWMClientMachine(FDisplay, window, &machine);
    XFree(machine.value);
  }
  const long pid = getpid();
  XChangeProperty(FDisplay, window, Intern("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
}

TX11Window::TX11Window(TX11Backend& backend, const TWindowParams& params)
    : TBufferedWindow(params), FBackend(backend), FDisplay(backend.XDisplay()), FSizeable(params.Sizeable) {
  const int screen = DefaultScreen(FDisplay);
  XSetWindowAttributes attributes{};
  attributes.background_pixel = WhitePixel(FDisplay, screen);
  attributes.override_redirect = params.Kind == TWindowKind::Popup;
  attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                          PointerMotionMask | StructureNotifyMask | FocusChangeMask;
  const TRect bounds = Bounds();
  FWindow = XCreateWindow(FDisplay, RootWindow(FDisplay, screen), bounds.Left, bounds.Top,
                          static_cast<unsigned>(std::max(1, bounds.Width())),
                          static_cast<unsigned>(std::max(1, bounds.Height())), 0, CopyFromParent, InputOutput,
                          CopyFromParent, CWBackPixel | CWOverrideRedirect | CWEventMask, &attributes);
  Atom protocols[] = {backend.DeleteWindowAtom(), backend.PingAtom()};
  XSetWMProtocols(FDisplay, FWindow, protocols, 2);
  backend.SetProcessProperties(FWindow);
  SetWindowHints();
  if (params.Kind != TWindowKind::Popup) SetFrameHints(params);
  SetOwnerHints();
  SetSizeHints();
  SetCaption(params.Caption);
  // Lists and menus take no text.
  if (params.Kind != TWindowKind::Popup) backend.InputMethod().AddWindow(FWindow);
}

// Input, state and group, as ICCCM asks of every window, and the icon pixmap when there is one.
void TX11Window::SetWindowHints() {
  XWMHints* hints = XAllocWMHints();
  hints->flags = InputHint | StateHint | WindowGroupHint;
  if (FUrgent) hints->flags |= XUrgencyHint;
  hints->input = True;
  hints->initial_state = NormalState;
  hints->window_group = FBackend.Leader();
  if (FIconPixmap != 0) {
    hints->flags |= IconPixmapHint | IconMaskHint;
    hints->icon_pixmap = FIconPixmap;
    hints->icon_mask = FIconMask;
  }
  XSetWMHints(FDisplay, FWindow, hints);
  XFree(hints);
}

// The manager's frame as the border icons have it (the Motif hints), and the window's type.
void TX11Window::SetFrameHints(const TWindowParams& params) {
  enum : long { FuncResize = 2, FuncMove = 4, FuncMinimize = 8, FuncMaximize = 16, FuncClose = 32 };
  enum : long { DecorBorder = 2, DecorResize = 4, DecorTitle = 8, DecorMenu = 16, DecorMinimize = 32, DecorMaximize = 64 };
  long functions = FuncMove | FuncClose;
  long decorations = DecorBorder | DecorTitle | DecorMenu;
  if (params.Sizeable) {
    functions |= FuncResize;
    decorations |= DecorResize;
  }
  if (params.MinimizeBox) {
    functions |= FuncMinimize;
    decorations |= DecorMinimize;
  }
  if (params.MaximizeBox) {
    functions |= FuncMaximize;
    decorations |= DecorMaximize;
  }
  const long motif[] = {1 | 2, functions, decorations, 0, 0};  // flags: functions, decorations
  const Atom motifHints = FBackend.Intern("_MOTIF_WM_HINTS");
  XChangeProperty(FDisplay, FWindow, motifHints, motifHints, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(motif), 5);
  const Atom type = FBackend.Intern(Kind() == TWindowKind::Dialog ? "_NET_WM_WINDOW_TYPE_DIALOG"
                                                                  : "_NET_WM_WINDOW_TYPE_NORMAL");
  XChangeProperty(FDisplay, FWindow, FBackend.Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&type), 1);
}

void TX11Window::SetOwnerHints() {
  auto* owner = static_cast<TX11Window*>(Modal() || Kind() == TWindowKind::Dialog ? Owner() : nullptr);
  if (owner != nullptr) {
    XSetTransientForHint(FDisplay, FWindow, owner->Handle());
  } else {
    XDeleteProperty(FDisplay, FWindow, XA_WM_TRANSIENT_FOR);
  }
  const Atom state = FBackend.Intern("_NET_WM_STATE");
  if (Modal() && !FModalDeferred) {
    const Atom modal = FBackend.Intern("_NET_WM_STATE_MODAL");
    XChangeProperty(FDisplay, FWindow, state, XA_ATOM, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(&modal),
                    1);
  } else {
    XDeleteProperty(FDisplay, FWindow, state);
  }
}

void TX11Window::SetModalOwner(TBackendWindow* owner) {
  TBufferedWindow::SetModalOwner(owner);
  SetOwnerHints();
  XFlush(FDisplay);
}

TX11Window::~TX11Window() {
  FBackend.InputMethod().RemoveWindow(FWindow);
  FBackend.Forget(this);
  XDestroyWindow(FDisplay, FWindow);
  FreeIconPixmap();
  XFlush(FDisplay);
}

// _NET_WM_ICON: each image as its width, its height and its pixels, row by row.
void TX11Window::SetIcon(const std::vector<TSurfacePtr>& images) {
  std::vector<long> icon;
  FreeIconPixmap();
  for (const TSurfacePtr& image : images) {
    const int width = cairo_image_surface_get_width(image.get());
    const int height = cairo_image_surface_get_height(image.get());
    const std::vector<std::uint32_t> pixels = StraightArgb(image.get());
    icon.push_back(width);
    icon.push_back(height);
    icon.insert(icon.end(), pixels.begin(), pixels.end());
    if (width == LegacyIconSize && FIconPixmap == 0) SetIconPixmap(pixels, width, height);
  }
  const Atom netWmIcon = FBackend.Intern("_NET_WM_ICON");
  XDeleteProperty(FDisplay, FWindow, netWmIcon);
  // In parts, each into an emptied output buffer: once the connection is lost Xlib no longer
  // empties it, and a value list longer than the room left would wait for room for ever.
  constexpr size_t Part = 1024;
  for (size_t at = 0; at < icon.size() && !FBackend.Lost(); at += Part) {
    XFlush(FDisplay);
    if (FBackend.Lost()) break;
    XChangeProperty(FDisplay, FWindow, netWmIcon, XA_CARDINAL, 32, PropModeAppend,
                    reinterpret_cast<const unsigned char*>(icon.data() + at),
                    static_cast<int>(std::min(Part, icon.size() - at)));
  }
  SetWindowHints();
  XFlush(FDisplay);
}

// The picture in the screen's depth and its shape as a mask of the pixels at least half opaque;
// none on a screen whose pixels are not the buffer's.
void TX11Window::SetIconPixmap(std::vector<std::uint32_t> pixels, int width, int height) {
  if (!IsBufferVisual(FDisplay)) return;
  const int screen = DefaultScreen(FDisplay);
  const int maskStride = (width + 7) / 8;
  std::vector<char> mask(static_cast<size_t>(maskStride * height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if ((pixels[static_cast<size_t>(y * width + x)] >> 24) < 0x80) continue;
      mask[static_cast<size_t>(y * maskStride + x / 8)] |= static_cast<char>(1 << (x % 8));
    }
  }
  const ::Window root = RootWindow(FDisplay, screen);
  XImage* picture = XCreateImage(FDisplay, DefaultVisual(FDisplay, screen), 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(pixels.data()), static_cast<unsigned>(width),
                                 static_cast<unsigned>(height), 32, width * 4);
  if (picture == nullptr) return;
  picture->byte_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
  FIconPixmap = XCreatePixmap(FDisplay, root, static_cast<unsigned>(width), static_cast<unsigned>(height), 24);
  XPutImage(FDisplay, FIconPixmap, DefaultGC(FDisplay, screen), picture, 0, 0, 0, 0, static_cast<unsigned>(width),
            static_cast<unsigned>(height));
  picture->data = nullptr;  // the pixels stay the vector's
  XDestroyImage(picture);
  FIconMask = XCreateBitmapFromData(FDisplay, root, mask.data(), static_cast<unsigned>(width),
                                    static_cast<unsigned>(height));
}

void TX11Window::FreeIconPixmap() {
  if (FIconPixmap != 0) XFreePixmap(FDisplay, FIconPixmap);
  if (FIconMask != 0) XFreePixmap(FDisplay, FIconMask);
  FIconPixmap = FIconMask = 0;
}

void TX11Window::SetSizeHints() {
  XSizeHints* hints = XAllocSizeHints();
  const TRect bounds = Bounds();
  // Static gravity: the manager puts the window itself, not its frame, where asked.
  hints->flags = USPosition | USSize | PPosition | PSize | PWinGravity;
  hints->x = bounds.Left;
  hints->y = bounds.Top;
  hints->width = bounds.Width();
  hints->height = bounds.Height();
  hints->win_gravity = StaticGravity;
  if (!FSizeable) {
    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = hints->max_width = bounds.Width();
    hints->min_height = hints->max_height = bounds.Height();
  }
  XSetWMNormalHints(FDisplay, FWindow, hints);
  XFree(hints);
}

void TX11Window::SetBounds(const TRect& bounds) {
  TBufferedWindow::SetBounds(bounds);
  SetSizeHints();
  XMoveResizeWindow(FDisplay, FWindow, bounds.Left, bounds.Top, static_cast<unsigned>(std::max(1, bounds.Width())),
                    static_cast<unsigned>(std::max(1, bounds.Height())));
  XFlush(FDisplay);
}

void TX11Window::Show() {
  SetVisible(true);
  if (Kind() != TWindowKind::Popup) {
    // A window shown while the user works in another program waits there for the user.
    const Time time = FBackend.UserTimeForMap();
    FBackend.SetUserTime(FWindow, time);
    // Some managers take the group's time for each window of the group: the group's is 0 too,
    // until the next input.
    if (time == 0) FBackend.SetUserTime(FBackend.Leader(), 0);
    FUrgent = time == 0;
    FModalDeferred = time == 0 && Modal();
    SetWindowHints();
    SetOwnerHints();
  }
  XMapRaised(FDisplay, FWindow);
  XFlush(FDisplay);
}

void TX11Window::GotFocus() {
  SetUrgent(false);
  if (!FModalDeferred) return;
  FModalDeferred = false;
  // A mapped window's state changes through the manager (EWMH: add, the state, a program's
  // request).
  XEvent x{};
  x.xclient.type = ClientMessage;
  x.xclient.window = FWindow;
  x.xclient.message_type = FBackend.Intern("_NET_WM_STATE");
  x.xclient.format = 32;
  x.xclient.data.l[0] = 1;
  x.xclient.data.l[1] = static_cast<long>(FBackend.Intern("_NET_WM_STATE_MODAL"));
  x.xclient.data.l[3] = 1;
  XSendEvent(FDisplay, DefaultRootWindow(FDisplay), False, SubstructureNotifyMask | SubstructureRedirectMask, &x);
  XFlush(FDisplay);
}

void TX11Window::SetUrgent(bool urgent) {
  if (urgent == FUrgent) return;
  FUrgent = urgent;
  SetWindowHints();
  XFlush(FDisplay);
}

void TX11Window::Hide() {
  SetVisible(false);
  XUnmapWindow(FDisplay, FWindow);
  XFlush(FDisplay);
}

void TX11Window::SetCaption(const String& caption) {
  TBufferedWindow::SetCaption(caption);
  const std::string utf8 = StringToUtf8(caption);
  XChangeProperty(FDisplay, FWindow, FBackend.NetWmName(), FBackend.Utf8String(), 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  // WM_NAME as the older managers read it: STRING (Latin-1) when the caption fits it, else
  // COMPOUND_TEXT.
  char* list[] = {const_cast<char*>(utf8.c_str())};
  XTextProperty name{};
  if (Xutf8TextListToTextProperty(FDisplay, list, 1, XStdICCTextStyle, &name) >= Success) {
    XSetWMName(FDisplay, FWindow, &name);
    XFree(name.value);
  }
  XFlush(FDisplay);
}

void TX11Window::Present(const TRect& area) {
  if (!Visible() || FBackend.Lost()) return;
  cairo_surface_t* buffer = Surface();
  const int width = cairo_image_surface_get_width(buffer);
  const int height = cairo_image_surface_get_height(buffer);
  const int screen = DefaultScreen(FDisplay);
  Visual* visual = DefaultVisual(FDisplay, screen);
  TRect shown;
  if (!IntersectRect(shown, area, ::Bounds(0, 0, width, height))) return;
  if (IsBufferVisual(FDisplay)) {
    // The buffer's pixels are the visual's: they go as they are, through plain Xlib, whose calls
    // do nothing once the connection is lost (Cairo's own Xlib drawing would hang then).
    cairo_surface_flush(buffer);
    XImage* image = XCreateImage(FDisplay, visual, 24, ZPixmap, 0,
                                 reinterpret_cast<char*>(cairo_image_surface_get_data(buffer)),
                                 static_cast<unsigned>(width), static_cast<unsigned>(height), 32,
                                 cairo_image_surface_get_stride(buffer));
    if (image == nullptr) return;
    image->byte_order = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst;
    XPutImage(FDisplay, FWindow, DefaultGC(FDisplay, screen), image, shown.Left, shown.Top, shown.Left, shown.Top,
              static_cast<unsigned>(shown.Width()), static_cast<unsigned>(shown.Height()));
    image->data = nullptr;  // the buffer stays Cairo's
    XDestroyImage(image);
    XFlush(FDisplay);
    return;
  }
  cairo_surface_t* target = cairo_xlib_surface_create(FDisplay, FWindow, visual, width, height);
  cairo_t* cr = cairo_create(target);
  cairo_rectangle(cr, shown.Left, shown.Top, shown.Width(), shown.Height());
  cairo_clip(cr);
  cairo_set_source_surface(cr, buffer, 0, 0);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(target);
  cairo_surface_destroy(target);
  XFlush(FDisplay);
}

void TX11Window::SetTextInput(const TTextInput& input) { FBackend.InputMethod().SetTextInput(FWindow, input); }

String TX11Window::EndComposition() { return FBackend.EndComposition(FWindow); }

String TX11Backend::EndComposition(::Window window) {
  if (FInputMethod->Confirm(window)) {
    // The input method answers with the text it completes, or gives the key back; the events
    // before the answer go their usual way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (FInputMethod->Confirming() && !FLost && std::chrono::steady_clock::now() < deadline) {
      if (XPending(FDisplay) > 0) {
        Translate();
        continue;
      }
      pollfd descriptor{ConnectionNumber(FDisplay), POLLIN, 0};
      poll(&descriptor, 1, 10);
    }
  }
  return FInputMethod->EndComposition(window);
}

void TX11Window::Activate() {
  // While the user works in another program the window waits, asking for attention.
  if (!FBackend.MayTakeFocus()) return SetUrgent(true);
  XRaiseWindow(FDisplay, FWindow);
  XSetInputFocus(FDisplay, FWindow, RevertToParent, CurrentTime);
  XFlush(FDisplay);
}

TSurfacePtr TX11Window::Capture() const {
  const TRect bounds = Bounds();
  const int width = std::max(1, bounds.Width());
  const int height = std::max(1, bounds.Height());
  TSurfacePtr copy = CreateImageSurface(width, height);
  XImage* image = XGetImage(FDisplay, FWindow, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (image == nullptr) return copy;
  cairo_surface_flush(copy.get());
  unsigned char* data = cairo_image_surface_get_data(copy.get());
  const int stride = cairo_image_surface_get_stride(copy.get());
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      const auto channel = [&](unsigned long mask) {
        if (mask == 0) return 0u;
        int shift = 0;
        while (((mask >> shift) & 1) == 0) ++shift;
        const unsigned long max = mask >> shift;
        return static_cast<unsigned>(((pixel & mask) >> shift) * 255 / max);
      };
      row[x] = 0xFF000000u | (channel(image->red_mask) << 16) | (channel(image->green_mask) << 8) |
               channel(image->blue_mask);
    }
  }
  XDestroyImage(image);
  cairo_surface_mark_dirty(copy.get());
  return copy;
}

}  // namespace

std::unique_ptr<TBackend> CreateX11Backend(const std::string& display) {
  TX11InputMethod::PrepareLocale();
  XSetErrorHandler(IgnoreXError);
  XSetIOErrorHandler(QuietIOError);
  const char* name = display.empty() ? nullptr : display.c_str();
  const char* given = name != nullptr ? name : std::getenv("DISPLAY");
  const String shown = Utf8ToString(given != nullptr ? given : "(DISPLAY)");
  TDisplayOpening opening = OpenDisplay(name);
  // A server refuses connections for a moment while it resets after its last client left; a
  // refusal of this user stays one.
  for (Integer retry = 0; opening.Connection == nullptr && opening.Refusal.empty() && retry < OpenRetries; ++retry) {
    Sleep(OpenRetryWait);
    opening = OpenDisplay(name);
  }
  if (opening.Connection != nullptr) return std::make_unique<TX11Backend>(opening.Connection);
  if (opening.Refusal.empty()) throw EBackendError(u"Cannot open the X display " + shown);
  const String user = GetUserName();
  throw EBackendError(u"The X display " + shown + u" refused the connection of the user " + user + u" (" +
                      Utf8ToString(opening.Refusal) + u"). In that display's session, allow the user with \"xhost " +
                      u"+SI:localuser:" + user + u"\", or give the user the session's cookie (XAUTHORITY)");
}
