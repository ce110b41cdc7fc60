#pragma once
// What a top-level window needs of the machine: a window with an image buffer (an ARGB32
// Cairo image surface of the window's size) that the screen layer draws into, showing parts
// of that buffer, geometry and caption, and the raw input of the windows.
//
// Two backends (HeadlessBackend.h, X11Backend.h): headless, where windows exist only as
// buffers and input comes only from InjectEvent (for the tests and the programs that ask for
// it), and X11, which shows the same buffers in Xlib windows and turns X events into raw events. Window coordinates are screen pixels of
// the window's own area (what the window manager adds around it is not counted); mouse
// positions are relative to the window. (Names avoid Xlib's macros: Expose, FocusIn...)

#include <cairo.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Types.h"

RTL_EXCEPTION(EBackendError, Exception);
// The display went away under the program (its server ended or the connection broke). Nothing
// can be shown any more: the backend raises it from every later wait or poll for events.
RTL_EXCEPTION(EDisplayLost, EBackendError);

enum class TWindowKind {
  Normal,  // a form with the window manager's frame
  Dialog,  // a form kept above its owner
  Popup,   // a list or menu: no frame, not managed, shown where asked
};

struct TWindowParams {
  TRect Bounds;
  String Caption;
  TWindowKind Kind = TWindowKind::Normal;
  class TBackendWindow* Owner = nullptr;
  // What the user may do with the frame: resize the window, minimise or maximise it.
  bool Sizeable = true;
  bool MinimizeBox = true;
  bool MaximizeBox = true;
};

enum class TRawEventKind {
  MouseDown,
  MouseUp,
  MouseMove,
  MouseWheel,
  KeyDown,
  KeyUp,
  Exposed,       // a part of the window must be shown again (the backend has already
                 // shown it from the buffer)
  CloseRequest,  // the user asked the window manager to close the window
  GotFocus,
  LostFocus,
  Configure,     // the window manager moved or resized the window: Area holds its bounds
};

// Mouse buttons, as X numbers them.
enum : Integer { mbLeftButton = 1, mbMiddleButton = 2, mbRightButton = 3 };

// Modifier and button state bits of events, as X has them.
enum : Cardinal {
  kmShift = 0x0001,
  kmCapsLock = 0x0002,
  kmControl = 0x0004,
  kmAlt = 0x0008,
  kmButton1 = 0x0100,
  kmButton2 = 0x0200,
  kmButton3 = 0x0400,
};

struct TRawEvent {
  TRawEventKind Kind = TRawEventKind::MouseMove;
  class TBackendWindow* Window = nullptr;
  TPoint Position;        // mouse events: in the window
  TPoint ScreenPosition;  // mouse events: on the screen
  Integer Button = 0;     // MouseDown and MouseUp: mbLeftButton...
  Integer WheelDelta = 0; // MouseWheel: +120 a notch away from the user, -120 towards
  Cardinal Modifiers = 0; // kmShift... before the event (GotFocus: held as the focus came)
  Cardinal KeySym = 0;    // KeyDown and KeyUp: the X keysym (XK_Escape, XK_a...); 0 for text
                          // that an input method commits
  Cardinal BaseKeySym = 0;   // the key's keysyms without modifiers and with Shift alone (0:
  Cardinal ShiftKeySym = 0;  // not known), which name a punctuation key whatever is held
  String Text;            // KeyDown: the text the key gives (a control character while Control
                          // is held: Ctrl+C gives U+0003), empty for none
  bool Ended = false;     // KeyDown with text an input method commits: the text of a
                          // composition ended before (EndComposition)
  TRect Area;             // Exposed: the area; Configure: the window's new bounds
  Cardinal Time = 0;      // milliseconds, for telling double clicks
};

// What the input method needs of a window's focused control: whether it takes typed text (a
// control that does not has no input method), and where its caret is, in window coordinates,
// so that the composition shows there.
struct TTextInput {
  bool Enabled = false;
  TPoint Caret;
  Integer CaretHeight = 0;

  bool operator==(const TTextInput&) const = default;
};

// The selections that hold copied text: the clipboard, and the text last selected (X's PRIMARY).
enum class TSelection { Clipboard, Primary };

class TBackendWindow {
 public:
  virtual ~TBackendWindow() = default;

  // The buffer; a resize replaces it (its pixels that still fit are kept), so ask again
  // after each SetBounds.
  virtual cairo_surface_t* Surface() const = 0;
  virtual TRect Bounds() const = 0;
  virtual void SetBounds(const TRect& bounds) = 0;
  virtual bool Visible() const = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual const String& Caption() const = 0;
  virtual void SetCaption(const String& caption) = 0;
  // Shows an area of the buffer (window coordinates) now.
  virtual void Present(const TRect& area) = 0;
  // Asks for the keyboard focus and raises the window.
  virtual void Activate() = 0;
  // What the screen shows of the window now (the buffer itself for the headless backend).
  virtual TSurfacePtr Capture() const = 0;
  // The text input of the window's focused control; a backend without input methods ignores it.
  virtual void SetTextInput(const TTextInput&) {}
  // Ends the composition in progress in the window: the text the input method completes it
  // with, if it gives it back at once; text it commits for it later comes as Ended.
  virtual String EndComposition() { return {}; }
  // Makes the window, while hidden, a modal box kept above owner when next shown; nullptr
  // makes it an ordinary window of its creation's owner again.
  virtual void SetModalOwner(TBackendWindow* owner) = 0;
  // The icon the desktop shows for the window: one picture at several sizes (square, ARGB32
  // with alpha), none for the desktop's own; a backend without a desktop ignores it.
  virtual void SetIcon(const std::vector<TSurfacePtr>&) {}
};

class TBackend {
 public:
  virtual ~TBackend() = default;

  // "headless" or "x11".
  virtual std::string Name() const = 0;
  virtual std::unique_ptr<TBackendWindow> CreateWindow(const TWindowParams& params) = 0;

  // The next event without waiting; false when there is none.
  virtual bool PollEvent(TRawEvent& event) = 0;
  // Waits up to timeout milliseconds (-1: until an event comes) for an event. The headless
  // backend has nothing to wait for: it answers at once.
  virtual bool WaitEvent(TRawEvent& event, Integer timeout) = 0;
  // Queues an event as if it came from the machine (after those already queued).
  virtual void InjectEvent(const TRawEvent& event) = 0;

  // The screen (the primary monitor's size) and the monitors (at least one; the first is the
  // primary).
  virtual TSize ScreenSize() const = 0;
  virtual std::vector<TRect> Monitors() const = 0;
  virtual TPoint CursorPos() const = 0;
  virtual void SetCursorPos(TPoint point) = 0;
  // All mouse input goes to window until released (nullptr releases).
  virtual void SetCapture(TBackendWindow* window) = 0;

  // Offers text on a selection (the X11 backend serves it to every program while it runs).
  virtual void SetSelectionText(TSelection selection, const String& text) = 0;
  // The text of a selection, the program's own or another's; false when none holds text.
  virtual bool SelectionText(TSelection selection, String& text) = 0;
  // The client area on the screen of a shown top-level window of another program with exactly
  // this caption; none when there is none (a backend without other programs has none).
  virtual std::optional<TRect> OtherProgramWindow(const String&) const { return std::nullopt; }
  // Whether a program (this one or another) holds the selection, without asking it for its text.
  virtual bool SelectionHeld(TSelection selection) = 0;
  // Gives the selection up when the program holds it.
  virtual void ReleaseSelection(TSelection selection) = 0;
  // Switches the input method of the focused window on (open) or off, where the input method
  // takes that from programs; a backend that cannot do so ignores it.
  virtual void SetInputMethodOpen(bool) {}
};

// A window whose buffer the backend keeps: geometry, caption and the buffer's resizing.
// New pixels of a buffer are white.
class TBufferedWindow : public TBackendWindow {
 public:
  explicit TBufferedWindow(const TWindowParams& params);

  cairo_surface_t* Surface() const override { return FSurface.get(); }
  TRect Bounds() const override { return FBounds; }
  void SetBounds(const TRect& bounds) override;
  bool Visible() const override { return FVisible; }
  const String& Caption() const override { return FCaption; }
  void SetCaption(const String& caption) override { FCaption = caption; }
  void SetModalOwner(TBackendWindow* owner) override;
  TWindowKind Kind() const { return FKind; }
  // The window it is kept above: the modal owner while it has one, else the creation's.
  TBackendWindow* Owner() const { return FModalOwner != nullptr ? FModalOwner : FOwner; }
  bool Modal() const { return FModalOwner != nullptr; }

 protected:
  void SetVisible(bool value) { FVisible = value; }

 private:
  TSurfacePtr FSurface;
  TRect FBounds;
  String FCaption;
  TWindowKind FKind;
  TBackendWindow* FOwner;
  TBackendWindow* FModalOwner = nullptr;
  bool FVisible = false;
};

// What Backend() makes when none is installed: X11 on the display that DISPLAY names, or
// headless. A program without a display must not run on unseen: headless serves only where a
// test or a program asks for it.
enum class TDefaultBackend { dbDisplay, dbHeadless };
void SetDefaultBackend(TDefaultBackend kind);

// The process's backend: made on first use as SetDefaultBackend chose (the display unless
// told otherwise), or the one a test installed. EBackendError naming the display when DISPLAY
// is unset or its display cannot be opened.
TBackend& Backend();
// Installs a backend (nullptr: the default is made again on next use). Windows of the old
// backend must be gone.
void SetBackend(std::unique_ptr<TBackend> backend);

// A descriptor that becomes readable when WakeBackend is called; a backend that waits on
// descriptors waits on it too, and a wait it ends gives no event.
int WakeDescriptor();
// Ends the backend's current or next wait for events; safe in a signal handler.
void WakeBackend();
// Empties the wake descriptor (the waiting backend does so when it wakes).
void ClearBackendWake();
