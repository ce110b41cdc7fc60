/*
 * Offers text to other X clients and fetches theirs, using one window that is never mapped. Set
 * records the text in FOwned, and Handle then passes the requests that reach the window to Answer.
 * Get goes the other way: Convert asks the owner, and WaitFor runs the pump, whose calls to Handle
 * queue the answers in FArrived for TakeArrived to pick up. The pump therefore has to offer its
 * events to Handle, which is re-entered while Get is still on the stack.
 */
#include "platform/vcl/backend/X11Selection.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Limits one call of WaitFor, not a whole transfer: each further wait in Convert starts a new
// second.
constexpr auto AnswerWait = std::chrono::seconds(1);

::Atom Intern(Display* display, const char* name) { return XInternAtom(display, name, False); }

// Drops a CR only when an LF follows it: "a\r\nb" becomes "a\nb", while a lone CR stays.
std::string ToX(const String& text) {
  std::string utf8 = StringToUtf8(text);
  std::string lf;
  lf.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] == '\r' && i + 1 < utf8.size() && utf8[i + 1] == '\n') continue;
    lf += utf8[i];
  }
  return lf;
}

// Puts a CR before each LF that lacks one. The test looks at the source text, so "a\nb\r\n"
// becomes "a\r\nb\r\n" and an existing pair is not doubled.
String FromX(const std::string& utf8) {
  String text = Utf8ToString(utf8);
  String crlf;
  crlf.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) crlf += u'\r';
    crlf += text[i];
  }
  return crlf;
}

// The text as a property of one of the ICCCM's encodings (STRING, COMPOUND_TEXT, TEXT).
bool EncodedText(Display* display, const std::string& utf8, XICCEncodingStyle style, XTextProperty& property) {
  char* list[] = {const_cast<char*>(utf8.c_str())};
  // A negative result is an error; a positive one counts characters the encoding could not hold.
  // Such a text is still accepted, with substitutes in it.
  return Xutf8TextListToTextProperty(display, list, 1, style, &property) >= Success;
}

}  // namespace

TX11Selections::TX11Selections(Display* display, std::function<void()> pump)
    : FDisplay(display),
      FPump(std::move(pump)),
      FWindow(XCreateSimpleWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, 0, 0)) {
  // Only property changes need a mask. The selection events reach the window without being
  // selected.
  XSelectInput(display, FWindow, PropertyChangeMask);
}

// The server resets a selection to no owner when its owner window goes, so nothing has to be
// released first. The display must still be open here.
TX11Selections::~TX11Selections() { XDestroyWindow(FDisplay, FWindow); }

unsigned long TX11Selections::SelectionAtom(TSelection selection) const {
  return selection == TSelection::Primary ? XA_PRIMARY : Intern(FDisplay, "CLIPBOARD");
}

// XSetSelectionOwner reports no refusal, so the owner is read back, and the text is stored only
// when the claim held.
void TX11Selections::Set(TSelection selection, const String& text) {
  XSetSelectionOwner(FDisplay, SelectionAtom(selection), FWindow, CurrentTime);
  if (XGetSelectionOwner(FDisplay, SelectionAtom(selection)) != FWindow) return;
  FOwned[selection] = text;
}

void TX11Selections::Release(TSelection selection) {
  if (FOwned.erase(selection) == 0) return;
  // Another program may have taken the selection while its notice is still on the way; giving it
  // up blindly would take it from that program.
  if (XGetSelectionOwner(FDisplay, SelectionAtom(selection)) == FWindow) {
    XSetSelectionOwner(FDisplay, SelectionAtom(selection), None, CurrentTime);
  }
  XFlush(FDisplay);
}

// Own text comes straight from memory, without a round trip. Otherwise the targets are tried from
// the one that keeps the most characters down: a refusal leads to the next target, silence ends
// the search.
std::optional<String> TX11Selections::Get(TSelection selection) {
  if (auto own = FOwned.find(selection); own != FOwned.end()) return own->second;
  if (XGetSelectionOwner(FDisplay, SelectionAtom(selection)) == None) return std::nullopt;
  for (const char* target : {"UTF8_STRING", "COMPOUND_TEXT", "STRING"}) {
    bool answered = false;
    if (std::optional<String> text = Convert(SelectionAtom(selection), Intern(FDisplay, target), answered)) return text;
    if (!answered) return std::nullopt;
  }
  return std::nullopt;
}

bool TX11Selections::Held(TSelection selection) const {
  return FOwned.contains(selection) || XGetSelectionOwner(FDisplay, SelectionAtom(selection)) != None;
}

// Looks first among the events Handle has set aside, oldest first, then in Xlib's own queue for
// the window. It never blocks, and the event it returns is removed from where it was.
bool TX11Selections::TakeArrived(int type, XEvent& event) {
  const auto found = std::find_if(FArrived.begin(), FArrived.end(), [type](const XEvent& e) { return e.type == type; });
  if (found == FArrived.end()) return XCheckTypedWindowEvent(FDisplay, FWindow, type, &event);
  event = *found;
  FArrived.erase(found);
  return true;
}

bool TX11Selections::WaitFor(int type, XEvent& event) {
  // Fixed once, so that a steady stream of other events cannot prolong the wait.
  const auto deadline = std::chrono::steady_clock::now() + AnswerWait;
  for (;;) {
    if (TakeArrived(type, event)) return true;
    // Less than a whole millisecond left is cut to 0 and counts as expired. That also keeps a
    // negative timeout, which means waiting forever, away from poll.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // The windows repaint, the manager's pings are answered and the requests for what the
    // program itself offers are answered meanwhile.
    if (XPending(FDisplay) > 0) {
      FPump();
      continue;
    }
    // Xlib's queue is empty at this point. Sleeping with events already read into it would be
    // wrong, since they no longer make the socket readable.
    pollfd connection{ConnectionNumber(FDisplay), POLLIN, 0};
    // The result is not needed: after data, a timeout or a signal alike, the loop checks the queue
    // and the deadline again.
    poll(&connection, 1, static_cast<int>(left.count()));
  }
}

std::optional<String> TX11Selections::Convert(unsigned long selection, unsigned long target, bool& answered) {
  const ::Atom property = Intern(FDisplay, "VCL_SELECTION");
  // An answer that came too late for an earlier request, or its property value, must not be taken
  // for the answer to this one.
  FArrived.clear();
  XDeleteProperty(FDisplay, FWindow, property);
  XConvertSelection(FDisplay, selection, target, property, FWindow, CurrentTime);
  XFlush(FDisplay);
  XEvent answer;
  answered = WaitFor(SelectionNotify, answer);
  // A property of None is the owner's refusal of this target. answered stays true then, which lets
  // Get try the next one.
  if (!answered || answer.xselection.property == None) return std::nullopt;
  ::Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // The length is counted in 32-bit units, so up to 64 MiB are read at once. True deletes the
  // property when it has been read to its end.
  if (XGetWindowProperty(FDisplay, FWindow, property, 0, 0x1000000, True, AnyPropertyType, &type, &format, &count,
                         &after, &data) != Success) {
    return std::nullopt;
  }
  std::string bytes;
  if (data != nullptr) bytes.assign(reinterpret_cast<char*>(data), count);
  XFree(data);
  if (type == Intern(FDisplay, "INCR")) {
    // A large text comes in parts, each a new value of the property, ended by an empty one.
    bytes.clear();
    for (;;) {
      XEvent change;
      // Reading with deletion raises PropertyNotify as well, with another state; those notices and
      // the ones for other properties are passed over.
      do {
        if (!WaitFor(PropertyNotify, change)) return std::nullopt;
      } while (change.xproperty.atom != property || change.xproperty.state != PropertyNewValue);
      data = nullptr;
      if (XGetWindowProperty(FDisplay, FWindow, property, 0, 0x1000000, True, AnyPropertyType, &type, &format,
                             &count, &after, &data) != Success) {
        return std::nullopt;
      }
      if (data != nullptr) bytes.append(reinterpret_cast<char*>(data), count);
      XFree(data);
      if (count == 0) break;
    }
  }
  // count numbers items, not bytes, so only 8-bit data was copied whole above. A property that was
  // missing has format 0 and ends here too.
  if (format != 8) return std::nullopt;
  if (type == Intern(FDisplay, "UTF8_STRING")) return FromX(bytes);
  // Borrows the buffer of bytes, which must outlive the conversion.
  XTextProperty encoded{reinterpret_cast<unsigned char*>(bytes.data()), type, 8, bytes.size()};
  char** list = nullptr;
  int parts = 0;
  if (Xutf8TextPropertyToTextList(FDisplay, &encoded, &list, &parts) < Success || list == nullptr) return std::nullopt;
  std::string utf8;
  // Strings separated by a null character come back as several parts and are joined with nothing
  // between them.
  for (int i = 0; i < parts; ++i) utf8 += list[i];
  XFreeStringList(list);
  return FromX(utf8);
}

void TX11Selections::Answer(const XEvent& event) {
  const XSelectionRequestEvent& request = event.xselectionrequest;
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.display = FDisplay;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  // The reply starts as a refusal and turns into a success only where a property has been written.
  // It is sent in either case, so the requestor is not left waiting.
  reply.xselection.property = None;
  // Clients older than the ICCCM name no property: the target serves as one.
  const ::Atom property = request.property == None ? request.target : request.property;
  const auto own = std::find_if(FOwned.begin(), FOwned.end(),
                                [&](const auto& owned) { return SelectionAtom(owned.first) == request.selection; });
  if (own != FOwned.end()) {
    const std::string utf8 = ToX(own->second);
    // The limits are in units of 4 bytes, and the extended one is 0 when the server lacks it. 64
    // bytes are left for the request's own fields: 65535 units give 262076 bytes. A text that
    // reaches the limit is refused.
    const auto largest = static_cast<std::size_t>(XExtendedMaxRequestSize(FDisplay) > 0
                                                      ? XExtendedMaxRequestSize(FDisplay)
                                                      : XMaxRequestSize(FDisplay)) * 4 - 64;
    const ::Atom utf8String = Intern(FDisplay, "UTF8_STRING");
    if (request.target == Intern(FDisplay, "TARGETS")) {
      // Xlib expects 32-bit items as an array of long, whatever the size of long, and Atom has
      // that size.
      const ::Atom targets[] = {Intern(FDisplay, "TARGETS"), utf8String, XA_STRING, Intern(FDisplay, "COMPOUND_TEXT"),
                                Intern(FDisplay, "TEXT")};
      XChangeProperty(FDisplay, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(targets), std::size(targets));
      reply.xselection.property = property;
    } else if (request.target == utf8String && utf8.size() < largest) {
      XChangeProperty(FDisplay, request.requestor, property, utf8String, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
      reply.xselection.property = property;
    } else if (request.target == XA_STRING || request.target == Intern(FDisplay, "COMPOUND_TEXT") ||
               request.target == Intern(FDisplay, "TEXT")) {
      // TEXT leaves the encoding to the owner: STRING if the text fits it, else COMPOUND_TEXT. The
      // property is therefore typed with encoded.encoding rather than with the target.
      const XICCEncodingStyle style = request.target == XA_STRING ? XStringStyle
                                      : request.target == Intern(FDisplay, "TEXT") ? XStdICCTextStyle
                                                                                  : XCompoundTextStyle;
      XTextProperty encoded{};
      if (EncodedText(FDisplay, utf8, style, encoded) && encoded.nitems < largest) {
        XChangeProperty(FDisplay, request.requestor, property, encoded.encoding, encoded.format, PropModeReplace,
                        encoded.value, static_cast<int>(encoded.nitems));
        reply.xselection.property = property;
      }
      if (encoded.value != nullptr) XFree(encoded.value);
    }
  }
  XSendEvent(FDisplay, request.requestor, False, NoEventMask, &reply);
  XFlush(FDisplay);
}

// The common window field coincides with the owner in a SelectionRequest and with the requestor in
// a SelectionNotify, so one comparison covers them all.
bool TX11Selections::Handle(const XEvent& event) {
  if (event.xany.window != FWindow) return false;
  if (event.type == SelectionRequest) Answer(event);
  // Kept for a WaitFor further up the stack; Convert empties the queue before each request.
  if (event.type == SelectionNotify || event.type == PropertyNotify) FArrived.push_back(event);
  if (event.type == SelectionClear) {
    // With the text dropped, Get asks the new owner instead of returning what was offered here.
    std::erase_if(FOwned, [&](const auto& owned) { return SelectionAtom(owned.first) == event.xselectionclear.selection; });
  }
  return true;
}
