#pragma once
// The X selections CLIPBOARD and PRIMARY of a display: text the program offers is served from a
// window of its own (as TARGETS, UTF8_STRING, STRING, COMPOUND_TEXT and TEXT) until another
// program takes the selection over, and the text of whichever program owns a selection is read
// on demand, waiting a second at most for its answer: an owner that lets one request go
// unanswered is asked nothing more, and while the program waits, the display's other events are
// handed to the pump it was given. Line ends are LF on X and CR LF in the program. This header
// stays clear of Xlib's: its macros collide with the layer's names.

#include <deque>
#include <functional>
#include <map>
#include <optional>

#include "platform/rtl/Types.h"
#include "platform/vcl/backend/Backend.h"

struct _XDisplay;
union _XEvent;

class TX11Selections {
 public:
  // pump takes the display's next event and handles it, this object's Handle first.
  TX11Selections(_XDisplay* display, std::function<void()> pump);
  ~TX11Selections();
  TX11Selections(const TX11Selections&) = delete;
  TX11Selections& operator=(const TX11Selections&) = delete;

  void Set(TSelection selection, const String& text);
  std::optional<String> Get(TSelection selection);
  // Whether this program or another owns the selection; nobody is asked for its text.
  bool Held(TSelection selection) const;
  void Release(TSelection selection);
  // Answers the requests of other programs and notes a selection taken over; true when the
  // event was one of the selections'.
  bool Handle(const _XEvent& event);

 private:
  unsigned long SelectionAtom(TSelection selection) const;
  // The text for one target; answered false when the owner let the time pass.
  std::optional<String> Convert(unsigned long selection, unsigned long target, bool& answered);
  bool WaitFor(int type, _XEvent& event);
  bool TakeArrived(int type, _XEvent& event);
  void Answer(const _XEvent& request);

  _XDisplay* FDisplay;
  std::function<void()> FPump;
  unsigned long FWindow;
  std::map<TSelection, String> FOwned;
  // Answers and notices for the window that reached Handle while the program waited.
  std::deque<_XEvent> FArrived;
};
