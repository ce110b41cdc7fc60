#include "platform/vcl/backend/X11InputMethod.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "platform/rtl/CharacterType.h"

namespace {

// The kana keysyms 0x4A1 to 0x4DF, as Unicode (a kana layout types them without an input method).
constexpr char16_t KanaOfKeySym[] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ', u'ョ', u'ッ', u'ー',
    u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ', u'サ', u'シ', u'ス', u'セ', u'ソ', u'タ',
    u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ', u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ', u'マ', u'ミ',
    u'ム', u'メ', u'モ', u'ヤ', u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ', u'ン', u'゛', u'゜'};

String CodePointText(char32_t code) {
  if (code < 0x10000) return String(1, static_cast<char16_t>(code));
  const char32_t v = code - 0x10000;
  return String{static_cast<char16_t>(0xD800 + (v >> 10)), static_cast<char16_t>(0xDC00 + (v & 0x3FF))};
}

// The text of a keysym when no input method makes it: Latin-1, kana and the Unicode keysyms.
String KeySymText(KeySym keysym) {
  if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
    return String(1, static_cast<char16_t>(keysym));
  }
  if (keysym >= 0x4A1 && keysym <= 0x4DF) return String(1, KanaOfKeySym[keysym - 0x4A1]);
  if ((keysym & 0xFF000000) == 0x01000000) return CodePointText(static_cast<char32_t>(keysym & 0x00FFFFFF));
  return {};
}

// What a key gives while Control is held: the control character of a letter and of [ \ ] ^ _,
// nothing for any other key, so that no control key types its letter.
String ControlText(KeySym keysym) {
  if (keysym >= 'a' && keysym <= 'z') return String(1, static_cast<char16_t>(keysym - 'a' + 1));
  if (keysym >= 'A' && keysym <= 'Z') return String(1, static_cast<char16_t>(keysym - 'A' + 1));
  if (keysym >= '[' && keysym <= '_') return String(1, static_cast<char16_t>(keysym - '@'));
  return {};
}

// The input method that XMODIFIERS names ("@im=NAME"); empty for none.
std::string NamedInputMethod() {
  const char* modifiers = std::getenv("XMODIFIERS");
  if (modifiers == nullptr) return {};
  const char* name = std::strstr(modifiers, "@im=");
  if (name == nullptr) return {};
  std::string result(name + 4);
  return result.substr(0, result.find('@'));
}

// What marks the confirming key: its subwindow, which no key of the server has (the program's
// windows have no children), and which an input method gives back with the key.
constexpr Window ConfirmMark = 0x1F00C0DE;

}  // namespace

void TX11InputMethod::PrepareLocale() {
  UseUtf8CharacterType();
  XSetLocaleModifiers("");
}

TX11InputMethod::TX11InputMethod(Display* display) : FDisplay(display) { Open(); }

TX11InputMethod::~TX11InputMethod() {
  if (FWatching) {
    XUnregisterIMInstantiateCallback(FDisplay, nullptr, nullptr, nullptr, &Instantiated,
                                     reinterpret_cast<XPointer>(this));
  }
  // A server's contexts go with the connection: asking a server that has just ended to destroy
  // them would wait for ever.
  if (FServed) FMethod = nullptr;
  Close();
}

void TX11InputMethod::Open() {
  const std::string name = NamedInputMethod();
  const bool named = !name.empty() && name != "none";
  FServed = named && NamedServerRuns();
  FMethod = XOpenIM(FDisplay, nullptr, nullptr, nullptr);
  // Without its server Xlib gives its own input method (compose keys only): the named one is
  // taken when it starts.
  if (FMethod == nullptr || (named && !FServed)) Watch();
  if (FMethod == nullptr) return;
  XIMCallback destroyed{reinterpret_cast<XPointer>(this), &Destroyed};
  XSetIMValues(FMethod, XNDestroyCallback, &destroyed, nullptr);
  XIMStyles* styles = nullptr;
  FStyle = 0;
  if (XGetIMValues(FMethod, XNQueryInputStyle, &styles, nullptr) == nullptr && styles != nullptr) {
    // Over-the-spot first, then the input method's own window, then none at all.
    for (XIMStyle wanted : {XIMPreeditPosition | XIMStatusNothing, XIMPreeditNothing | XIMStatusNothing,
                            XIMPreeditNone | XIMStatusNone}) {
      for (unsigned short i = 0; i < styles->count_styles && FStyle == 0; ++i) {
        if (styles->supported_styles[i] == wanted) FStyle = wanted;
      }
    }
    XFree(styles);
  }
  if (FStyle & XIMPreeditPosition) {
    char** missing = nullptr;
    int count = 0;
    char* fallback = nullptr;
    FFontSet = XCreateFontSet(FDisplay, "-*-*-medium-r-normal--16-*-*-*-*-*-*-*,-*-*-*-*-*--16-*,*", &missing, &count,
                              &fallback);
    if (missing != nullptr) XFreeStringList(missing);
  }
  for (auto& [window, context] : FWindows) CreateContext(window, context);
}

void TX11InputMethod::Close() {
  // A server that has gone, or is busy, may never answer: what it held is let go without asking.
  if (!Idle()) FMethod = nullptr;
  for (auto& [window, context] : FWindows) {
    if (context.Context != nullptr && FMethod != nullptr) XDestroyIC(context.Context);
    context.Context = nullptr;
    context.ContextFocused = false;
  }
  if (FMethod != nullptr) XCloseIM(FMethod);
  FMethod = nullptr;
  FConfirming = false;
  if (FFontSet != nullptr) XFreeFontSet(FDisplay, FFontSet);
  FFontSet = nullptr;
}

void TX11InputMethod::Watch() {
  if (FWatching) return;
  FWatching = XRegisterIMInstantiateCallback(FDisplay, nullptr, nullptr, nullptr, &Instantiated,
                                             reinterpret_cast<XPointer>(this));
}

bool TX11InputMethod::Answers() const { return !FServed || NamedServerRuns(); }

bool TX11InputMethod::NamedServerRuns() const {
  const std::string name = NamedInputMethod();
  const Atom servers = XInternAtom(FDisplay, "XIM_SERVERS", True);
  const Atom wanted = XInternAtom(FDisplay, ("@server=" + name).c_str(), True);
  if (servers == None || wanted == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool listed = false;
  if (XGetWindowProperty(FDisplay, DefaultRootWindow(FDisplay), servers, 0, 1024, False, XA_ATOM, &type, &format,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count; ++i) listed = listed || atoms[i] == wanted;
  }
  XFree(data);
  return listed && XGetSelectionOwner(FDisplay, wanted) != None;
}

void TX11InputMethod::Instantiated(Display*, XPointer self, XPointer) {
  auto* method = reinterpret_cast<TX11InputMethod*>(self);
  XUnregisterIMInstantiateCallback(method->FDisplay, nullptr, nullptr, nullptr, &Instantiated, self);
  method->FWatching = false;
  method->Close();
  method->Open();
}

void TX11InputMethod::Destroyed(XIM, XPointer self, XPointer) {
  // The server went away: Xlib has let go of the input method and its contexts.
  auto* method = reinterpret_cast<TX11InputMethod*>(self);
  method->FMethod = nullptr;
  method->FConfirming = false;
  for (auto& [window, context] : method->FWindows) {
    context.Context = nullptr;
    context.ContextFocused = false;
  }
  if (method->FFontSet != nullptr) XFreeFontSet(method->FDisplay, method->FFontSet);
  method->FFontSet = nullptr;
  method->Watch();
}

void TX11InputMethod::AddWindow(Window window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(FDisplay, window, &attributes);
  TContext& context = FWindows[window];
  context.EventMask = attributes.your_event_mask;
  EnsureContext(window, context);
}

void TX11InputMethod::EnsureContext(Window window, TContext& context) {
  // Creating one waits for the input method's answer: while it is busy, once it has answered.
  if (context.Context == nullptr && FMethod != nullptr && Idle()) CreateContext(window, context);
}

void TX11InputMethod::RemoveWindow(Window window) {
  auto found = FWindows.find(window);
  if (found == FWindows.end()) return;
  // A server's context is left to the server, which drops it with the connection (asking one that
  // has just ended would wait for ever); Xlib's own input method is asked.
  if (found->second.Context != nullptr && !FServed) XDestroyIC(found->second.Context);
  FWindows.erase(found);
}

void TX11InputMethod::CreateContext(Window window, TContext& context) {
  if (FStyle == 0) return;
  XPoint spot{0, 0};
  XVaNestedList preedit = nullptr;
  if (FStyle & XIMPreeditPosition) {
    preedit = FFontSet != nullptr ? XVaCreateNestedList(0, XNSpotLocation, &spot, XNFontSet, FFontSet, nullptr)
                                  : XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
  }
  context.Context = preedit != nullptr ? XCreateIC(FMethod, XNInputStyle, FStyle, XNClientWindow, window,
                                                   XNFocusWindow, window, XNPreeditAttributes, preedit, nullptr)
                                       : XCreateIC(FMethod, XNInputStyle, FStyle, XNClientWindow, window,
                                                   XNFocusWindow, window, nullptr);
  if (preedit != nullptr) XFree(preedit);
  context.ContextFocused = false;
  if (context.Context == nullptr) return;
  long filtered = 0;
  XGetICValues(context.Context, XNFilterEvents, &filtered, nullptr);
  XSelectInput(FDisplay, window, context.EventMask | filtered);
  // A fresh context starts unfocused: the next call gives it the window's state.
  XUnsetICFocus(context.Context);
  UpdateFocus(context);
  PlaceSpot(context);
}

void TX11InputMethod::UpdateFocus(TContext& context) {
  const bool wanted = context.Focused && context.Input.Enabled;
  if (context.Context == nullptr || wanted == context.ContextFocused) return;
  context.ContextFocused = wanted;
  if (wanted) {
    XSetICFocus(context.Context);
  } else {
    XUnsetICFocus(context.Context);
  }
  XFlush(FDisplay);
}

void TX11InputMethod::PlaceSpot(TContext& context) {
  if (context.Context == nullptr || (FStyle & XIMPreeditPosition) == 0 || !context.Input.Enabled) return;
  // Setting a value waits for the input method's answer, which one still busy with the
  // confirming key may hold back until the program has taken its own: placed once it answered.
  context.SpotStale = Busy();
  if (context.SpotStale) return;
  // The spot is where the composition's first character stands on its base line.
  const Integer height = context.Input.CaretHeight;
  XPoint spot{static_cast<short>(context.Input.Caret.X),
              static_cast<short>(context.Input.Caret.Y + height - height / 5)};
  XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
  XSetICValues(context.Context, XNPreeditAttributes, preedit, nullptr);
  XFree(preedit);
  XFlush(FDisplay);
}

void TX11InputMethod::SetFocus(Window window, bool focused) {
  auto found = FWindows.find(window);
  if (found == FWindows.end()) return;
  found->second.Focused = focused;
  EnsureContext(window, found->second);
  UpdateFocus(found->second);
}

void TX11InputMethod::SetTextInput(Window window, const TTextInput& input) {
  auto found = FWindows.find(window);
  if (found == FWindows.end() || found->second.Input == input) return;
  found->second.Input = input;
  EnsureContext(window, found->second);
  UpdateFocus(found->second);
  PlaceSpot(found->second);
}

bool TX11InputMethod::Filter(XEvent& event) {
  if (event.type == KeyPress && event.xkey.subwindow == ConfirmMark) {
    // The confirming key came back: nothing was composed. Xlib still hears of it, and the
    // program never does, however late it comes.
    XFilterEvent(&event, None);
    Answered();
    return true;
  }
  if (event.type == KeyPress || event.type == KeyRelease) {
    auto found = FWindows.find(event.xkey.window);
    // Xlib hands committed text on as a press of no key; any other press begins new input.
    if (found != FWindows.end() && event.type == KeyPress && event.xkey.keycode != 0) {
      found->second.Ended = false;
      found->second.Typed = found->second.Typed || found->second.ContextFocused;
      FKeyTime = event.xkey.time;
    }
    // Keys of a control that takes no text go past the input method.
    if (found != FWindows.end() && !found->second.ContextFocused) return false;
  }
  return XFilterEvent(&event, None);
}

bool TX11InputMethod::Confirm(Window window) {
  auto found = FWindows.find(window);
  if (found == FWindows.end() || !found->second.ContextFocused || !found->second.Typed || !Idle()) return false;
  XEvent press{};
  press.xkey.type = KeyPress;
  press.xkey.display = FDisplay;
  press.xkey.window = window;
  press.xkey.root = DefaultRootWindow(FDisplay);
  press.xkey.subwindow = ConfirmMark;
  press.xkey.time = FKeyTime;
  press.xkey.same_screen = True;
  press.xkey.keycode = XKeysymToKeycode(FDisplay, XK_Return);
  if (press.xkey.keycode == 0 || !XFilterEvent(&press, None)) return false;
  FConfirming = true;
  FConfirmBound = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  FCompleting = true;
  FConfirmWindow = window;
  XFlush(FDisplay);
  return true;
}

String TX11InputMethod::EndComposition(Window window) {
  // An answer that has not come by now comes too late.
  FCompleting = false;
  String text = std::exchange(FCompletion, String());
  auto found = FWindows.find(window);
  if (found == FWindows.end() || found->second.Context == nullptr || !Answers()) return text;
  // With no key since the last end there is nothing to end.
  if (!std::exchange(found->second.Typed, false)) return text;
  found->second.Ended = true;
  // An input method still busy with the key may wait on the program before it answers a reset.
  if (!Idle()) return text;
  char* given = Xutf8ResetIC(found->second.Context);
  if (given == nullptr) return text;
  text += Utf8ToString(given);
  XFree(given);
  return text;
}

bool TX11InputMethod::Busy() const {
  // One that has not answered within the bound is taken never to answer it.
  return FConfirming && std::chrono::steady_clock::now() < FConfirmBound;
}

void TX11InputMethod::Answered() {
  FConfirming = false;
  for (auto& [window, context] : FWindows) {
    EnsureContext(window, context);
    if (context.SpotStale) PlaceSpot(context);
  }
}

String TX11InputMethod::LookupKey(XKeyEvent& event, KeySym& keysym, bool& ended) {
  keysym = NoSymbol;
  ended = false;
  auto found = FWindows.find(event.window);
  String text;
  if (found != FWindows.end() && found->second.ContextFocused) {
    std::string buffer(64, '\0');
    Status status = 0;
    int length = Xutf8LookupString(found->second.Context, &event, buffer.data(), static_cast<int>(buffer.size()),
                                   &keysym, &status);
    if (status == XBufferOverflow) {
      buffer.resize(static_cast<std::size_t>(length));
      length = Xutf8LookupString(found->second.Context, &event, buffer.data(), static_cast<int>(buffer.size()),
                                 &keysym, &status);
    }
    // Text the input method commits comes with no key of its own.
    if (status == XLookupChars && length > 0) {
      const String committed = Utf8ToString(std::string_view(buffer.data(), length));
      // The answer to the confirming key: the composition's text, which ending it returns.
      if (Busy() && event.window == FConfirmWindow) {
        // Once the composition has ended without it, it is an ended composition's text.
        if (FCompleting) FCompletion += committed;
        ended = true;
        const bool late = !std::exchange(FCompleting, false);
        Answered();
        return late ? committed : String();
      }
      ended = found->second.Ended;
      return committed;
    }
    if (status == XLookupBoth) text = Utf8ToString(std::string_view(buffer.data(), length));
    if (status != XLookupBoth && status != XLookupKeySym) keysym = NoSymbol;
  }
  if (keysym == NoSymbol) {
    char buffer[32];
    XLookupString(&event, buffer, sizeof buffer, &keysym, nullptr);
  }
  // Xlib's own input method gives no text for the Unicode keysyms.
  if (text.empty()) text = KeySymText(keysym);
  if (event.state & ControlMask) return ControlText(keysym);
  // Keys such as Return, Escape and BackSpace give their characters from their virtual key.
  if (!text.empty() && (text[0] < 0x20 || text[0] == 0x7F)) return {};
  return text;
}
