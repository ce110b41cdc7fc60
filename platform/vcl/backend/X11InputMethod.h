#pragma once
// The input method of a display over XIM, as every X program has one. It is opened with the
// display (XMODIFIERS names it) and again when the input method named there starts later or
// starts anew. Each window that takes part has an input context: over-the-spot where the input
// method offers it (the input method shows the composition at the focused control's caret),
// else the input method's own placement. A context has the focus while its window has the
// keyboard focus and the focused control takes text; a control that takes none has no input
// method, and its keys go past it. Every event passes the input method first (Filter); a key
// press gives the text the input method commits, or the key's own text. The process's
// character type locale comes from the environment, made UTF-8 where the environment's is not.
// A composition is ended as Windows completes it: once a key went to the input method since the
// last end, a confirming key (Return) is given to the input method, which commits what it
// composes or gives the key back when it composes nothing (the key is then dropped); then the
// context is reset (unless no key went to it, or it has not answered yet), and what an input
// method gives back on the reset is the composition's too. What it commits for an ended composition
// afterwards, before the next key, is marked ended; so is a late answer to the confirming key.
// Until that key is answered the input method is asked nothing that waits for its answer (Xlib
// waits without a bound, and the input method may hold its answers back until the program has
// taken its own): no reset, no second confirming key, no spot placed and no context created
// until it answers, for five seconds at most; what waited is done once it answered.

#include <X11/Xlib.h>

#include <chrono>
#include <map>
#include <string>

#include "platform/rtl/Types.h"
#include "platform/vcl/backend/Backend.h"

class TX11InputMethod {
 public:
  // Sets the locale: call before the display is opened.
  static void PrepareLocale();

  explicit TX11InputMethod(Display* display);
  ~TX11InputMethod();
  TX11InputMethod(const TX11InputMethod&) = delete;
  TX11InputMethod& operator=(const TX11InputMethod&) = delete;

  void AddWindow(Window window);
  void RemoveWindow(Window window);
  // True when the input method took the event (the program must not handle it).
  bool Filter(XEvent& event);
  // The window got or lost the keyboard focus.
  void SetFocus(Window window, bool focused);
  void SetTextInput(Window window, const TTextInput& input);
  // The text a key press gives, with its keysym (NoSymbol for text the input method commits);
  // ended tells whether committed text is that of a composition ended before.
  String LookupKey(XKeyEvent& event, KeySym& keysym, bool& ended);
  // Gives the window's input method the confirming key; false when it needs none (no key went
  // to it since the last end) or cannot take one.
  bool Confirm(Window window);
  // Whether the input method has yet to answer the confirming key.
  bool Confirming() const { return FConfirming; }
  // Ends the composition of the window's context: the text the input method completed it with.
  String EndComposition(Window window);

 private:
  struct TContext {
    XIC Context = nullptr;
    bool Focused = false;
    bool ContextFocused = false;
    bool Ended = false;  // ended, and no key typed since
    bool Typed = false;  // a key went to the input method since the last end
    bool SpotStale = false;  // the spot moved while the input method was busy
    TTextInput Input;
    long EventMask = 0;
  };

  void Open();
  void Close();
  void Watch();
  bool NamedServerRuns() const;
  // Whether requests to the input method may wait for its answer: its server still runs.
  bool Answers() const;
  // Whether it is busy with the confirming key: not answered, for five seconds at most.
  bool Busy() const;
  // Whether it may be asked and waited for now: it answers and is not busy with the confirming
  // key (it may then hold its answers back until the program has taken its own).
  bool Idle() const { return Answers() && !Busy(); }
  // The confirming key is answered: what waited for it is done.
  void Answered();
  void CreateContext(Window window, TContext& context);
  // Creates the window's context where it has none and the input method is idle.
  void EnsureContext(Window window, TContext& context);
  void UpdateFocus(TContext& context);
  void PlaceSpot(TContext& context);
  static void Instantiated(Display* display, XPointer self, XPointer);
  static void Destroyed(XIM, XPointer self, XPointer);

  Display* FDisplay;
  XIM FMethod = nullptr;
  XIMStyle FStyle = 0;
  XFontSet FFontSet = nullptr;
  bool FWatching = false;
  bool FServed = false;  // the input method is a server's, not Xlib's own
  std::map<Window, TContext> FWindows;
  bool FConfirming = false;  // the confirming key is not answered yet
  bool FCompleting = false;  // its answer is the completion of the composition being ended
  std::chrono::steady_clock::time_point FConfirmBound;  // when it is taken never to answer
  Window FConfirmWindow = 0;
  Time FKeyTime = CurrentTime;  // the last key's, which the confirming key takes
  String FCompletion;    // what the input method committed for it
};
