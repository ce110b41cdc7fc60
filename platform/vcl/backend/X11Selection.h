#pragma once
// The X selections CLIPBOARD and PRIMARY of a display: text the program offers is served from a
// window of its own (as TARGETS, UTF8_STRING, STRING, COMPOUND_TEXT and TEXT) until another
// program takes the selection over, and the text of whichever program owns a selection is read
// on demand, waiting a second at most for its answer. Line ends are LF on X and CR LF in the
// program. This header stays clear of Xlib's: its macros collide with the layer's names.

#include <map>
#include <optional>

#include "platform/rtl/Types.h"
#include "platform/vcl/backend/Backend.h"

struct _XDisplay;
union _XEvent;

class TX11Selections {
 public:
  explicit TX11Selections(_XDisplay* display);
  ~TX11Selections();
  TX11Selections(const TX11Selections&) = delete;
  TX11Selections& operator=(const TX11Selections&) = delete;

  void Set(TSelection selection, const String& text);
  std::optional<String> Get(TSelection selection);
  void Release(TSelection selection);
  // Answers the requests of other programs and notes a selection taken over; true when the
  // event was one of the selections'.
  bool Handle(const _XEvent& event);

 private:
  unsigned long SelectionAtom(TSelection selection) const;
  std::optional<String> Convert(unsigned long selection, unsigned long target);
  bool WaitFor(int type, _XEvent& event);
  void Answer(const _XEvent& request);

  _XDisplay* FDisplay;
  unsigned long FWindow;
  std::map<TSelection, String> FOwned;
};
