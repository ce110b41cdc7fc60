/*
 * Runs the life of the program's windows: it keeps the registry of forms, gives each form a
 * backend window when it is needed, paints it, moves focus within it, and pumps the messages that
 * drive it all. A message taken from the queue by the application is dispatched to a window and
 * reaches the form's WndProc; changes only mark an area or the frame as dirty, and painting turns
 * those marks into drawing. A form adds itself to the screen's list while it is constructed and
 * leaves it in its destructor, and centring, modal disabling, minimising and icon updates work
 * through that list or its active form. Modal boxes run their own loop over the same pump and undo
 * their changes in scope guards. The screen must exist before the application and must outlive it.
 */
#include "platform/vcl/Forms.h"

#include <algorithm>
#include <filesystem>

#include "platform/rtl/MessagePump.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ClampedSum.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Imm.h"
#include "platform/vcl/Input.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/Resources.h"
#include "platform/vcl/Signals.h"
#include "platform/vcl/WinApi.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/win/SystemInfo.h"

namespace {

// The events at the end carry just a name and a type, while the form's own properties are tied to
// a getter and a setter. AutoScroll is bound through TScrollingWinControl, the class that has its
// accessors.
const TPublishedProperties<TCustomForm> registeredForm(
    {PublishedControlProperty(u"Left"), PublishedControlProperty(u"Top"), PublishedControlProperty(u"Width"),
     PublishedControlProperty(u"Height"), PublishedControlProperty(u"Caption"), PublishedControlProperty(u"Color"),
     PublishedControlProperty(u"Font"), PublishedControlProperty(u"ParentFont"), PublishedControlProperty(u"Enabled"),
     PublishedControlProperty(u"Visible"), PublishedControlProperty(u"Constraints"),
     PublishedControlProperty(u"HelpContext"), PublishedControlProperty(u"ShowHint"),
     PublishedControlProperty(u"OnClick"), PublishedControlProperty(u"OnResize"),
     PublishedControlProperty(u"OnKeyDown"), PublishedControlProperty(u"OnKeyPress"),
     PublishedControlProperty(u"OnKeyUp"),
     BoolProperty<TCustomForm>(u"KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview),
     EnumProperty<TCustomForm>(u"Position", u"TPosition",
                               {u"poDesigned", u"poDefault", u"poDefaultPosOnly", u"poDefaultSizeOnly",
                                u"poScreenCenter", u"poDesktopCenter", u"poMainFormCenter", u"poOwnerFormCenter"},
                               &TCustomForm::Position, &TCustomForm::SetPosition),
     EnumProperty<TCustomForm>(u"BorderStyle", u"TFormBorderStyle",
                               {u"bsNone", u"bsSingle", u"bsSizeable", u"bsDialog", u"bsToolWindow", u"bsSizeToolWin"},
                               &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle),
     SetProperty<TCustomForm, TBorderIcon>(u"BorderIcons", u"TBorderIcons", &TCustomForm::BorderIcons,
                                           &TCustomForm::SetBorderIcons, biHelp),
     EnumProperty<TCustomForm>(u"WindowState", u"TWindowState", {u"wsNormal", u"wsMinimized", u"wsMaximized"},
                               &TCustomForm::WindowState, &TCustomForm::SetWindowState),
     EnumProperty<TCustomForm>(u"FormStyle", u"TFormStyle", {u"fsNormal", u"fsMDIChild", u"fsMDIForm", u"fsStayOnTop"},
                               &TCustomForm::FormStyle, &TCustomForm::SetFormStyle),
     IntegerProperty<TCustomForm>(u"PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch),
     BoolProperty<TCustomForm>(u"Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled),
     BoolProperty<TCustomForm>(u"OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder),
     BoolProperty<TScrollingWinControl>(u"AutoScroll", &TScrollingWinControl::AutoScroll,
                                        &TScrollingWinControl::SetAutoScroll),
     EventProperty(u"OnCreate", u"TNotifyEvent"), EventProperty(u"OnDestroy", u"TNotifyEvent"),
     EventProperty(u"OnShow", u"TNotifyEvent"), EventProperty(u"OnHide", u"TNotifyEvent"),
     EventProperty(u"OnActivate", u"TNotifyEvent"), EventProperty(u"OnDeactivate", u"TNotifyEvent"),
     EventProperty(u"OnClose", u"TCloseEvent"), EventProperty(u"OnCloseQuery", u"TCloseQueryEvent"),
     EventProperty(u"OnPaint", u"TNotifyEvent"), EventProperty(u"OnHelp", u"THelpEvent")});

const TPublishedProperties<TFrame> registeredFrame(
    {PublishedControlProperty(u"Left"), PublishedControlProperty(u"Top"), PublishedControlProperty(u"Width"),
     PublishedControlProperty(u"Height"), PublishedControlProperty(u"Align"), PublishedControlProperty(u"Anchors"),
     PublishedControlProperty(u"Color"), PublishedControlProperty(u"ParentColor"), PublishedControlProperty(u"Font"),
     PublishedControlProperty(u"ParentFont"), PublishedControlProperty(u"Enabled"), PublishedControlProperty(u"Visible"),
     PublishedControlProperty(u"TabOrder"), PublishedControlProperty(u"TabStop"), PublishedControlProperty(u"OnResize")});

// The holders outlive the process's exit: destroying the forms then would reach units that
// are already finalized (an exit from anywhere, before the program frees its forms, must not
// crash). ResetApplication and the program's own end free them.
TComponentPtr<TApplication>& ApplicationHolder() {
  static auto* holder = new TComponentPtr<TApplication>;
  return *holder;
}

TComponentPtr<TScreen>& ScreenHolder() {
  static auto* holder = new TComponentPtr<TScreen>;
  return *holder;
}

// The raw pointer is kept apart from the owning holder so that ResetApplication can empty the
// holder and still have Application() return the object while its destructor runs. If it were null
// at that time, a form asking for the application would create a second one.
TApplication*& CurrentApplication() {
  static TApplication* current = nullptr;
  return current;
}

TScreen*& CurrentScreen() {
  static TScreen* current = nullptr;
  return current;
}

String ProgramTitle() {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? String() : Utf8ToString(exe.stem().string());
}

// The icon a form shows: its own, else its owning form's, else the application's.
HICON ShownIcon(const TCustomForm* form) {
  // Climbs the chain of owners until an icon is found. The cast ends the walk at the first owner
  // that is not a form, and also when there is no owner.
  for (; form != nullptr; form = dynamic_cast<const TCustomForm*>(form->Owner())) {
    if (!form->Icon()->Empty()) return form->Icon()->Handle();
  }
  return Application()->Icon()->Handle();
}

}  // namespace

// The headless frame's close box, in window coordinates.
TRect CloseBoxRect(const TCustomForm* form) {
  // With a frame of 3 by 3, a caption of 18 and a form 200 wide, size is 14 and right is 195, so
  // the box starts at x 181, y 5 and is 14 wide and 13 high. PaintFrame draws the box and ends the
  // title text by this same rectangle, so the two stay in step.
  TFrameMetrics frame = form->Frame();
  Integer size = frame.Caption - 4;
  Integer right = form->Width() - frame.FrameX - 2;
  return Bounds(right - size, frame.FrameY + 2, size, size - 1);
}


// The form a modal box is kept above: the active form, else the main form, while shown.
TCustomForm* ModalOwnerOf(const TCustomForm* box) {
  // The active form is tried first. A candidate without a backend window is passed over, since
  // ShowModal needs a window to attach the box to.
  for (TCustomForm* form : {Screen()->ActiveForm(), Application()->MainForm()}) {
    if (form != nullptr && form != box && form->Visible() && form->Window() != nullptr) return form;
  }
  return nullptr;
}

// Gives the border width, border height and caption height, in that order. The two sizeable styles
// take the thicker sizing frame, the two tool styles the small caption, and bsNone has no frame at
// all, so its client area equals its bounds.
TFrameMetrics FrameMetrics(TFormBorderStyle style) {
  switch (style) {
    case bsNone: return {0, 0, 0};
    case bsSingle:
    case bsDialog:
      return {GetWindowMetric(SM_CXDLGFRAME), GetWindowMetric(SM_CYDLGFRAME), GetWindowMetric(SM_CYCAPTION)};
    case bsSizeable: return {GetWindowMetric(SM_CXFRAME), GetWindowMetric(SM_CYFRAME), GetWindowMetric(SM_CYCAPTION)};
    case bsToolWindow:
      return {GetWindowMetric(SM_CXDLGFRAME), GetWindowMetric(SM_CYDLGFRAME), GetWindowMetric(SM_CYSMCAPTION)};
    case bsSizeToolWin:
      return {GetWindowMetric(SM_CXFRAME), GetWindowMetric(SM_CYFRAME), GetWindowMetric(SM_CYSMCAPTION)};
  }
  return {};
}

// ---- TScrollingWinControl

TScrollingWinControl::TScrollingWinControl(TComponent* owner) : TWinControl(owner) {}

// ---- TCustomForm

TCustomForm::TCustomForm(TComponent* owner) : TScrollingWinControl(owner) {
  // The loading state begun here lasts until AfterConstruction, which finishes it with Loaded. The
  // constructor with TCreateNew skips it, for a form that is built in code.
  Init();
  BeginLoading();
}

TCustomForm::TCustomForm(TComponent* owner, TCreateNew) : TScrollingWinControl(owner) {
  Init();
}

void TCustomForm::Init() {
  FIcon = std::make_unique<TIcon>();
  FIcon->OnChange = [](TObject*) { UpdateWindowIcons(); };
  SetVisible(false);
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
  SetColor(clBtnFace);
  SetParentFont(false);
  SetBounds(0, 0, 320, 240);
  // This may create the screen, as Screen() makes it on first use. The form then enters the list,
  // from which its destructor must take it again.
  FPixelsPerInch = Screen()->PixelsPerInch();
  Screen()->AddForm(this);
}

TCustomForm::~TCustomForm() {
  // The child controls go first, while the form is still listed and its window still exists. The
  // active form is reset before RemoveForm, because SetActiveForm sends CM_DEACTIVATE whereas
  // RemoveForm just clears the pointer. Focus is dropped before the handle it refers to is
  // destroyed.
  DestroyControls();
  if (Screen()->ActiveForm() == this) Screen()->SetActiveForm(nullptr);
  Screen()->RemoveForm(this);
  if (HandleAllocated()) DropFocus(HandleValue());
  DestroyHandle();
}

void TCustomForm::AfterConstruction() {
  // Loading is completed, owned components before the form itself, before OnCreate runs, so the
  // handler finds its components loaded.
  if (ComponentState().Contains(csLoading)) {
    LoadedOwned();
    Loaded();
  }
  DoCreate();
}

void TCustomForm::BeforeDestruction() {
  // OnDestroy runs here and not in the destructor, because the derived parts of the object are
  // still whole. The window is then hidden directly, without touching Visible, so OnHide is not
  // fired by this step.
  DoDestroy();
  if (FWindow) FWindow->Hide();
  TScrollingWinControl::BeforeDestruction();
}

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

void TCustomForm::DoDestroy() {
  if (OnDestroy) OnDestroy(this);
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Activate() {
  if (OnActivate) OnActivate(this);
}

void TCustomForm::Deactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomForm::Paint() {
  if (OnPaint) OnPaint(this);
}

// A case that returns here keeps the message from the inherited handler, except where its method
// calls that handler itself, as WMSetText does. WM_PAINT draws at once, while WM_NCPAINT just
// marks the frame for the next painting.
void TCustomForm::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_CLOSE: return WMClose(message);
    case WM_SYSCOMMAND: return WMSysCommand(message);
    case WM_ACTIVATE: return WMActivate(message);
    case WM_SETFOCUS: Screen()->SetActiveForm(this); return;
    case CM_ACTIVATE: return CMActivate(message);
    case CM_DEACTIVATE: return CMDeactivate(message);
    case CM_RELEASE: return CMRelease(message);
    case CM_SHOWINGCHANGED: return CMShowingChanged(message);
    case WM_PAINT: PaintInvalid(); return;
    case WM_SETTEXT: return WMSetText(message);
    case WM_QUERYENDSESSION: message.Result = CloseQuery() ? 1 : 0; return;
    case WM_NCPAINT:
      FFrameDirty = true;
      return;
    default: TScrollingWinControl::WndProc(message);
  }
}

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::WMSysCommand(TMessage& message) {
  // The low four bits of a system command are reserved for the system, so they are masked off
  // before comparing: 0xF063 becomes 0xF060, which is SC_CLOSE.
  switch (message.WParam & 0xFFF0) {
    case SC_CLOSE: Perform(WM_CLOSE); return;
    case SC_MINIMIZE:
      // Minimising the main form minimises the whole application, which hides the windows of the
      // other forms too and leaves each form's own WindowState as it was.
      if (Application()->MainForm() == this) return Application()->Minimize();
      return SetWindowState(wsMinimized);
    case SC_MAXIMIZE: return SetWindowState(wsMaximized);
    case SC_RESTORE:
      if (Application()->Minimized()) Application()->Restore();
      return SetWindowState(wsNormal);
    default: return;
  }
}

void TCustomForm::WMActivate(TMessage& message) { SetActive(message.WParam != WA_INACTIVE); }

void TCustomForm::SetActive(bool active) {
  FActive = active;
  // The caption's colours depend on FActive, so the frame is redrawn on both activation and
  // deactivation.
  FFrameDirty = true;
  if (!active) return;
  // The control that was active before is used again if it can still take the focus, otherwise the
  // first one in tab order. If there is none, the form's own handle gets the focus.
  if (FActiveControl == nullptr || !FActiveControl->CanFocus()) FActiveControl = FindNextControl(nullptr, true, true, false);
  ::SetFocus(FActiveControl != nullptr ? FActiveControl->Handle() : Handle());
}

void TCustomForm::CMActivate(TMessage&) { Activate(); }

void TCustomForm::CMDeactivate(TMessage&) { Deactivate(); }

// The object is gone after this call, so nothing in this method or in WndProc may touch the form
// afterwards.
void TCustomForm::CMRelease(TMessage&) { Free(); }

void TCustomForm::WMSetText(TMessage& message) {
  // The inherited handling comes first because the caption for the window is then read back
  // through GetText.
  TScrollingWinControl::WndProc(message);
  if (FWindow) FWindow->SetCaption(GetText());
  FFrameDirty = true;
}

void TCustomForm::CMShowingChanged(TMessage&) {
  if (Visible()) {
    // Stops a second entry: fsShowing covers a handler of OnShow that sets Visible again,
    // fsVisible a form that is already on show.
    if (FFormState.Contains(fsShowing) || FFormState.Contains(fsVisible)) return;
    {
      // The guard clears fsShowing even when OnShow throws. OnShow runs before the position is
      // applied, so a form resized by its handler is centred by its new size, and both come before
      // ShowWindowNow, so the window does not appear in one place and then jump.
      FFormState.Include(fsShowing);
      const auto shown = ScopeExit([this] { FFormState.Exclude(fsShowing); });
      DoShow();
      if (FPositionPending) ApplyPosition();
      Handle();
      ShowWindowNow(true);
    }
    FFormState.Include(fsVisible);
    // A window disabled by a modal box must not become the active one just because it is shown.
    if (IsWindowEnabled(Handle())) SetActiveWindow(Handle());
    Invalidate();
    return;
  }
  // A form that never got as far as being shown is not hidden either, so OnHide does not run
  // without an OnShow before it.
  if (!FFormState.Contains(fsVisible)) return;
  FFormState.Exclude(fsVisible);
  DoHide();
  ShowWindowNow(false);
  if (GetActiveWindow() != HandleValue()) return;
  // The active window goes away: activate the form shown last, as the window manager would.
  for (Integer i = Screen()->FormCount() - 1; i >= 0; --i) {
    // Forms without a handle and forms with a disabled window are passed over. When no candidate
    // is left, no window is active.
    TCustomForm* form = Screen()->Forms(i);
    if (form != this && form->Visible() && form->HandleAllocated() && IsWindowEnabled(form->HandleValue())) {
      SetActiveWindow(form->HandleValue());
      return;
    }
  }
  SetActiveWindow(0);
}

void TCustomForm::ApplyPosition() {
  // The position is applied once for each SetPosition. Later shows leave the form where it has
  // been moved to in the meantime.
  FPositionPending = false;
  TScreen* screen = Screen();
  Integer x = Left();
  Integer y = Top();
  // Splits the spare room evenly: a form of 320 by 240 on an area of 1024 by 768 at the origin
  // lands at x 352, y 264.
  auto centreOver = [&](const TRect& area) {
    x = area.Left + (area.Width() - Width()) / 2;
    y = area.Top + (area.Height() - Height()) / 2;
  };
  switch (FPosition) {
    case poScreenCenter: centreOver(screen->Monitors(0)->BoundsRect()); break;
    case poDesktopCenter: centreOver(screen->DesktopRect()); break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      // The main form is the reference for both styles, and poOwnerFormCenter replaces it when the
      // owner is itself a form. With no reference, or when the form would be centred over itself,
      // the first monitor is used.
      TCustomForm* reference = Application()->MainForm();
      if (FPosition == poOwnerFormCenter) {
        if (auto* owner = dynamic_cast<TCustomForm*>(Owner())) reference = owner;
      }
      if (reference != nullptr && reference != this) {
        centreOver(reference->BoundsRect());
      } else {
        centreOver(screen->Monitors(0)->BoundsRect());
      }
      break;
    }
    default: return;
  }
  // Keeps the top left corner, and with it the caption, within reach. A form 1200 wide on a
  // desktop of 1024 would get x = -88 and is put at the desktop's left edge instead.
  x = std::max(x, screen->DesktopLeft());
  y = std::max(y, screen->DesktopTop());
  SetBounds(x, y, Width(), Height());
}

void TCustomForm::Show() { SetVisible(true); }

void TCustomForm::Hide() { SetVisible(false); }

// Shows the form, keeps the program's other windows disabled and pumps messages until FModalResult
// is set and the form agrees to close. The calling code stays suspended in this method meanwhile,
// though handlers keep running.
TModalResult TCustomForm::ShowModal() {
  CancelDrag();
  // The form must start hidden, because showing it is part of the modal sequence, and it must be
  // enabled, or the user could never answer it.
  if (Visible() || !Enabled() || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild) {
    throw EInvalidOperation(u"Cannot make a visible window modal");
  }
  // A mouse drag under way in another window would otherwise go on receiving the mouse while that
  // window is disabled.
  if (HWND capture = GetCapture(); capture != 0) SendMessage(capture, WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  Application()->ModalStarted();
  FFormState.Include(fsModal);
  // The active window, the cursor and the modal owner are all read before Show, which changes the
  // active form and window.
  HWND activeWindow = GetActiveWindow();
  TCursor saveCursor = Screen()->Cursor();
  Screen()->SetCursor(crDefault);
  // The count is read after the cursor was reset, as SetCursor itself raises it. If it has the
  // same value at the end, nobody else set a cursor and the saved one comes back. If it went from
  // 5 to 6 during the box, the saved cursor is outdated and the default is used.
  Integer saveCount = Screen()->CursorCount();
  TCustomForm* owner = ModalOwnerOf(this);
  // This form is still hidden here, so it is not among the windows that get disabled. After Show
  // it would be.
  TTaskWindowList windows = DisableTaskWindows(0);
  HandleNeeded();
  FWindow->SetModalOwner(owner != nullptr ? owner->Window() : nullptr);
  // Captures by reference, so it sees the later change to activeWindow. The windows are enabled
  // again before one of them is activated, and IsWindow covers the case that the earlier window
  // was destroyed while the box was up.
  auto restore = [&]() {
    if (FWindow) FWindow->SetModalOwner(nullptr);
    Screen()->SetCursor(Screen()->CursorCount() == saveCount ? saveCursor : crDefault);
    EnableTaskWindows(windows);
    if (activeWindow != 0 && IsWindow(activeWindow)) SetActiveWindow(activeWindow);
    FFormState.Exclude(fsModal);
    Application()->ModalFinished();
  };
  const auto restoreOnExit = ScopeExit(restore);
  Show();
  // Guards run in reverse order: the form is hidden first, and then the other windows are enabled
  // and the earlier one is activated. If Show throws, this guard does not exist yet and just the
  // restoring one runs.
  const auto hideOnExit = ScopeExit([this] { Hide(); });
  Perform(CM_ACTIVATE);
  FModalResult = mrNone;
  do {
    Application()->HandleMessage();
    // When the program is ending the box is cancelled without asking CloseQuery. Otherwise
    // CloseModal may set the result back to mrNone, and then the loop goes on.
    if (Application()->Terminated()) {
      FModalResult = mrCancel;
    } else if (FModalResult != mrNone) {
      CloseModal();
    }
  } while (FModalResult == mrNone);
  const TModalResult result = FModalResult;
  Perform(CM_DEACTIVATE);
  // If activation has already moved to some other window, clearing the variable keeps the
  // restoring guard from taking it away again.
  if (GetActiveWindow() != HandleValue()) activeWindow = 0;
  return result;
}

void TCustomForm::CloseModal() {
  try {
    // Starting from caNone makes a refusal by CloseQuery and a caNone from OnClose come out the
    // same: the result is cleared and the box stays open. Hiding is left to ShowModal's guard, so
    // caHide needs no step here.
    TCloseAction action = caNone;
    if (CloseQuery()) {
      action = caHide;
      DoClose(action);
    }
    if (action == caNone) FModalResult = mrNone;
    // The form is released by a posted message, because ShowModal is still running on this object.
    if (action == caFree) Release();
  } catch (...) {
    // A handler that fails keeps the box open, and the error is reported from here so that it does
    // not break out of the modal loop.
    FModalResult = mrNone;
    Application()->HandleException(this);
  }
}

void TCustomForm::Close() { CloseWith(caHide); }

void TCustomForm::CloseWith(TCloseAction defaultAction) {
  EndComposition();
  // A modal form just records the cancel. The loop in ShowModal then asks CloseQuery and OnClose
  // through CloseModal, so they are not asked twice.
  if (FFormState.Contains(fsModal)) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = defaultAction;
  DoClose(action);
  if (action == caNone) return;
  // For the main form any action but caNone ends the program, whether the handler chose to hide,
  // minimise or free it.
  if (Application()->MainForm() == this) return Application()->Terminate();
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    default: Release(); break;
  }
}

// Closing is allowed unless a handler of OnCloseQuery sets the flag to false.
bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

// Posts the request so that the handler now running on the form, or on one of its controls, can
// return before the object is destroyed. CMRelease frees it when the message is dispatched.
void TCustomForm::Release() { PostMessage(Handle(), CM_RELEASE, 0, 0); }

void TCustomForm::SetFormStateFlag(TFormStateItem item, bool on) {
  if (on) {
    FFormState.Include(item);
  } else {
    FFormState.Exclude(item);
  }
}

void TCustomForm::SetPosition(TPosition value) {
  FPosition = value;
  // Nothing moves yet: the form is placed when it is next shown. Setting the same value again asks
  // for a new placement.
  FPositionPending = true;
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  if (value == FBorderStyle) return;
  // Must be read before FBorderStyle changes, since the client rectangle is computed from the
  // frame of the current style. A borderless form of 300 by 200 that gets a frame of 3 by 3 and a
  // caption of 19 grows to 306 by 225.
  TRect client = ClientRect();
  FBorderStyle = value;
  TFrameMetrics frame = Frame();
  // The client area keeps its size, as the platform keeps the design's client size.
  SetBounds(Left(), Top(), client.Width() + 2 * frame.FrameX, client.Height() + 2 * frame.FrameY + frame.Caption);
  FFrameDirty = true;
  Invalidate();
}

void TCustomForm::SetBorderIcons(TBorderIcons value) {
  FBorderIcons = value;
  FFrameDirty = true;
}

void TCustomForm::SetWindowState(TWindowState value) {
  if (value == FWindowState) return;
  TWindowState old = FWindowState;
  // The bounds are saved just on leaving wsNormal, so going from maximised to minimised does not
  // overwrite them with the work area.
  if (old == wsNormal) FRestoredBounds = BoundsRect();
  // Set before the bounds change, because SetBounds looks at it to choose between SIZE_MAXIMIZED
  // and SIZE_RESTORED.
  FWindowState = value;
  switch (value) {
    case wsMaximized: {
      TRect work = Screen()->WorkAreaRect();
      SetBounds(work.Left, work.Top, work.Width(), work.Height());
      break;
    }
    case wsNormal:
      if (old == wsMaximized) SetBoundsRect(FRestoredBounds);
      break;
    case wsMinimized: break;
  }
  // Minimising hides the window but leaves Visible true, so the form still counts as shown and
  // OnHide does not run.
  if (FWindow && Visible()) {
    if (value == wsMinimized) {
      FWindow->Hide();
    } else if (old == wsMinimized) {
      FWindow->Show();
    }
  }
  WPARAM kind = value == wsMaximized ? SIZE_MAXIMIZED : value == wsMinimized ? SIZE_MINIMIZED : SIZE_RESTORED;
  // Sent even when the bounds stayed the same, as on minimising, where SetBounds is not called and
  // this message is the sole notice of the change.
  Perform(WM_SIZE, kind, MakeLParam(ClientWidth(), ClientHeight()));
}

void TCustomForm::SetFormStyle(TFormStyle value) { FFormStyle = value; }

TCanvas* TCustomForm::Canvas() const { return FCanvas.Current(Font()); }

TFrameMetrics TCustomForm::Frame() const { return FrameMetrics(FBorderStyle); }

// The form's size includes its frame. With FrameX 3 a width of 100 leaves 94 for the client, and a
// width of 4 gives 0 where the plain sum would be negative.
TRect TCustomForm::ClientRect() const {
  TFrameMetrics frame = Frame();
  return Rect(0, 0, std::max(0, Width() - 2 * frame.FrameX), std::max(0, Height() - 2 * frame.FrameY - frame.Caption));
}

// Left and Top place the outer corner of the frame, so the client area begins one border, and
// vertically also one caption, further in.
TPoint TCustomForm::ClientOrigin() const {
  TFrameMetrics frame = Frame();
  return {ClampedSum(Left(), frame.FrameX), ClampedSum(Top(), frame.FrameY + frame.Caption)};
}

// The headless backend has no window manager to draw a frame, so the form paints it into its own
// surface. With other backends the surface holds the client area alone.
bool TCustomForm::DrawsOwnFrame() const { return Backend().Name() == "headless"; }

// Where the client area starts inside the surface: at zero when the surface is the client area
// itself.
TPoint TCustomForm::ClientOffset() const {
  if (!DrawsOwnFrame()) return {};
  TFrameMetrics frame = Frame();
  return {frame.FrameX, frame.FrameY + frame.Caption};
}

TRect TCustomForm::BackendBounds() const {
  if (DrawsOwnFrame()) return BoundsRect();
  TPoint origin = ClientOrigin();
  // A window system does not accept a window without extent, so an empty client area is passed on
  // as at least one pixel each way.
  return Bounds(origin.X, origin.Y, std::max(1, ClientWidth()), std::max(1, ClientHeight()));
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  if (control == FActiveControl) return;
  // While the form is loading, any control is accepted and no focus moves, as the controls may not
  // have their final state yet.
  if (control != nullptr && !ComponentState().Contains(csLoading) && !control->CanFocus()) {
    throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
  }
  FActiveControl = control;
  // On an inactive form the control is just remembered, and SetActive gives it the focus when the
  // form is activated.
  if (FActive && control != nullptr && !ComponentState().Contains(csLoading)) ::SetFocus(control->Handle());
}

bool TCustomForm::SetFocusedControl(TWinControl* control) {
  TWinControl* old = FFocusedControl;
  FFocusedControl = control;
  // Losing the focus, with control null, leaves FActiveControl as it is, so the focus can return
  // to the same control later.
  if (control != nullptr) FActiveControl = control;
  Screen()->SetActiveForm(this);
  Screen()->SetActiveControl(control);
  if (old == control) return true;
  // The fields already hold the new state when CM_EXIT is sent. If its handler moves the focus
  // elsewhere, the check on the next line keeps CM_ENTER from a control that has lost it again.
  // The old control is told just while it still belongs to this form.
  if (old != nullptr && ContainsControl(old)) old->Perform(CM_EXIT);
  if (control != nullptr && FFocusedControl == control) control->Perform(CM_ENTER);
  TMessage message{CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(control), 0};
  Broadcast(message);
  return true;
}

void TCustomForm::FocusControl(TWinControl* control) {
  // Read first because the two cases part here: on an active form SetActiveControl moves the focus
  // by itself, on an inactive one the window has to be activated.
  bool wasActive = FActive;
  SetActiveControl(control);
  if (!wasActive) SetFocus();
}

// Clears references to the control and to anything inside it, so removing a panel also covers the
// edit field on it that has the focus. When the control goes away its handle is dropped from the
// focus, otherwise the focus passes to the form itself.
void TCustomForm::DefocusControl(TWinControl* control, bool removing) {
  bool hadFocus = false;
  if (FFocusedControl != nullptr && control->ContainsControl(FFocusedControl)) {
    hadFocus = true;
    if (removing && FFocusedControl->HandleAllocated()) DropFocus(FFocusedControl->HandleValue());
    FFocusedControl = nullptr;
  }
  if (FActiveControl != nullptr && control->ContainsControl(FActiveControl)) FActiveControl = nullptr;
  if (Screen()->ActiveControl() != nullptr && control->ContainsControl(Screen()->ActiveControl())) {
    Screen()->SetActiveControl(nullptr);
  }
  if (hadFocus && !removing && FActive && HandleAllocated()) ::SetFocus(HandleValue());
}

bool TCustomForm::CanFocus() const { return Visible() && Enabled(); }

void TCustomForm::SetFocus() {
  if (!CanFocus()) throw EInvalidOperation(u"Cannot focus a disabled or invisible window");
  SetActiveWindow(Handle());
}

void TCustomForm::CreateParams(TCreateParams& params) {
  TScrollingWinControl::CreateParams(params);
  params.Style = WS_CLIPCHILDREN;
  if (Visible()) params.Style |= WS_VISIBLE;
  if (!Enabled()) params.Style |= WS_DISABLED;
  if (FBorderStyle != bsNone) params.Style |= WS_CAPTION;
  if (FBorderStyle == bsSizeable || FBorderStyle == bsSizeToolWin) params.Style |= WS_THICKFRAME;
  if (FBorderStyle == bsNone) params.Style |= WS_POPUP;
  // The other icons depend on the system menu. A bsSizeable form with biSystemMenu and biMinimize
  // gets WS_SYSMENU and WS_MINIMIZEBOX, a bsDialog form with the same icons just WS_SYSMENU, and
  // without biSystemMenu there are no boxes.
  if (FBorderIcons.Contains(biSystemMenu) && FBorderStyle != bsNone) {
    params.Style |= WS_SYSMENU;
    bool tool = FBorderStyle == bsDialog || FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin;
    if (FBorderIcons.Contains(biMinimize) && !tool) params.Style |= WS_MINIMIZEBOX;
    if (FBorderIcons.Contains(biMaximize) && !tool) params.Style |= WS_MAXIMIZEBOX;
    if (FBorderIcons.Contains(biHelp)) params.ExStyle |= WS_EX_CONTEXTHELP;
  }
  if (FBorderStyle == bsDialog) params.ExStyle |= WS_EX_DLGMODALFRAME;
  if (FBorderStyle == bsToolWindow || FBorderStyle == bsSizeToolWin) params.ExStyle |= WS_EX_TOOLWINDOW;
  if (FFormStyle == fsStayOnTop) params.ExStyle |= WS_EX_TOPMOST;
  // A form is a top-level window. Its link to an owning form is made in CreateWnd through the
  // window parameters.
  params.WndParent = 0;
}

void TCustomForm::CreateWnd() {
  TWindowParams params;
  params.Bounds = BackendBounds();
  params.Caption = GetText();
  auto* ownerForm = dynamic_cast<TCustomForm*>(Owner());
  params.Kind = (FBorderStyle == bsDialog || ownerForm != nullptr) ? TWindowKind::Dialog : TWindowKind::Normal;
  params.Owner = ownerForm != nullptr ? ownerForm->Window() : nullptr;
  TCreateParams style;
  CreateParams(style);
  // Read back from the style and not from the form's properties, so that a descendant that changes
  // the style in CreateParams also changes the real window.
  params.Sizeable = (style.Style & WS_THICKFRAME) != 0;
  params.MinimizeBox = (style.Style & WS_MINIMIZEBOX) != 0;
  params.MaximizeBox = (style.Style & WS_MAXIMIZEBOX) != 0;
  FWindow = Backend().CreateWindow(params);
  UpdateWindowIcon();
  FFrameDirty = true;
  // A new surface has no contents, so the first painting must cover the whole client area and the
  // frame.
  FInvalid = ClientRect();
  if (Visible() && FWindowState != wsMinimized) FWindow->Show();
}

void TCustomForm::DestroyWnd() { FWindow.reset(); }

void TCustomForm::SetIcon(const TIcon* value) { FIcon->Assign(value); }

// A form's icon may be shown by the forms it owns, the application's by every form.
void TCustomForm::UpdateWindowIcons() {
  for (Integer i = 0; i < Screen()->FormCount(); ++i) Screen()->Forms(i)->UpdateWindowIcon();
}

void TCustomForm::UpdateWindowIcon() {
  // Without a window there is nothing to set. CreateWnd calls this again once the window exists.
  if (!FWindow) return;
  std::vector<TSurfacePtr> images;
  if (HICON icon = ShownIcon(this)) {
    for (const Integer size : IconResourceSizes) images.push_back(IconImage(icon, size));
  }
  FWindow->SetIcon(images);
}

// A form may count as visible while its window stays hidden, because it or the whole application
// is minimised. The window then appears through SetWindowState or Restore. Hiding is done in any
// state.
void TCustomForm::ShowWindowNow(bool visible) {
  if (!FWindow) return;
  if (visible && FWindowState != wsMinimized && !Application()->Minimized()) {
    FWindow->Show();
    Invalidate();
  } else if (!visible) {
    FWindow->Hide();
  }
}

void TCustomForm::UpdateWindowBounds() {
  if (!FWindow || FFromBackend) return;
  FWindow->SetBounds(BackendBounds());
  FFrameDirty = true;
  FInvalid = ClientRect();
}

void TCustomForm::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  // The bounds before and after are compared, not the arguments, since the inherited method
  // decides what they become. The window is updated before the messages go out, and WM_MOVE
  // carries the client origin, not the form's corner.
  TRect before = BoundsRect();
  TScrollingWinControl::SetBounds(left, top, width, height);
  TRect after = BoundsRect();
  if (before == after) return;
  UpdateWindowBounds();
  if (before.Left != after.Left || before.Top != after.Top) {
    TPoint origin = ClientOrigin();
    Perform(WM_MOVE, 0, MakeLParam(origin.X, origin.Y));
  }
  if (before.Width() != after.Width() || before.Height() != after.Height()) {
    WPARAM kind = FWindowState == wsMaximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    Perform(WM_SIZE, kind, MakeLParam(ClientWidth(), ClientHeight()));
  }
}

// Scales by m / d: from 96 to 120 pixels per inch a client width of 300 becomes 375. Equal values
// change nothing, and a zero divisor is ignored.
void TCustomForm::ChangeScale(Integer m, Integer d) {
  if (m == d || d == 0) return;
  // Holds back alignment until children, constraints, size and anchor rules all have their new
  // values, so no child is laid out from a mixture of old and new ones.
  DisableAlign();
  ScaleControls(m, d);
  Integer clientWidth = MulDiv(ClientWidth(), m, d);
  Integer clientHeight = MulDiv(ClientHeight(), m, d);
  TNotifyEvent onChange = Constraints()->OnChange;
  // The handler is taken off so that it does not react to constraints that are half scaled, and is
  // put back before the size is set.
  Constraints()->OnChange = nullptr;
  Constraints()->Scale(m, d);
  Constraints()->OnChange = onChange;
  SetClientWidth(clientWidth);
  SetClientHeight(clientHeight);
  // A font taken from the parent is left alone, as its height is not the form's own.
  if (!ParentFont()) Font()->SetHeight(MulDiv(Font()->Height(), m, d));
  UpdateChildAnchorRules();
  EnableAlign();
}

void TCustomForm::InvalidateArea(const TRect& area) {
  TRect clipped;
  if (!IntersectRect(clipped, area, ClientRect())) return;
  // The invalid area is a single bounding rectangle. Marking a small square in two opposite
  // corners therefore repaints everything between them as well.
  UnionRect(FInvalid, FInvalid, clipped);
}

void TCustomForm::Invalidate() {
  FFrameDirty = true;
  InvalidateArea(ClientRect());
}

void TCustomForm::Update() { PaintInvalid(); }

void TCustomForm::PaintInvalid() {
  if (!FWindow) return;
  cairo_surface_t* surface = FWindow->Surface();
  // PaintFrame fills the entire surface, client area included, so the whole client area has to be
  // painted after it.
  if (FFrameDirty && DrawsOwnFrame()) {
    TDeviceContext frameDc(surface);
    TCanvas frameCanvas(&frameDc);
    PaintFrame(frameCanvas);
    FInvalid = ClientRect();
  }
  // The marks are copied and cleared before the controls draw, so an Invalidate called from a
  // paint handler stays noted for the next painting.
  bool frame = FFrameDirty && DrawsOwnFrame();
  FFrameDirty = false;
  TRect area = FInvalid;
  FInvalid = TRect{};
  if (area.IsEmpty() && !frame) return;
  TPoint offset = ClientOffset();
  // The invalid area is kept in client coordinates, but the surface may begin with the frame, so
  // clipping and presenting need it shifted.
  TRect surfaceArea = area;
  OffsetRect(surfaceArea, offset.X, offset.Y);
  if (!area.IsEmpty()) {
    TDeviceContext dc(surface, offset, &surfaceArea);
    TCanvas canvas(&dc);
    PaintTo(canvas);
  }
  FWindow->Present(frame ? Rect(0, 0, Width(), Height()) : surfaceArea);
}

void TCustomForm::PaintWindowNow() {
  HandleNeeded();
  Invalidate();
  PaintInvalid();
}

cairo_surface_t* TCustomForm::Surface() const { return FWindow ? FWindow->Surface() : nullptr; }

void TCustomForm::PaintWindow(TCanvas& canvas) {
  // The background goes down first, so that what OnPaint draws lies on top of it.
  canvas.Brush()->SetColor(Color());
  canvas.FillRect(ClientRect());
  FCanvas.Paint(canvas, Font(), Color(), [this] { Paint(); });
}

void TCustomForm::PaintFrame(TCanvas& canvas) {
  TRect bounds = Rect(0, 0, Width(), Height());
  canvas.Brush()->SetColor(clBtnFace);
  canvas.FillRect(bounds);
  if (FBorderStyle == bsNone) return;
  TRect edge = bounds;
  DrawEdge(canvas.Handle(), edge, EDGE_RAISED, BF_RECT);
  TFrameMetrics frame = Frame();
  // The bar stops one pixel short of the client area: with FrameY 3 and a caption of 19 it ends at
  // y 21 and the client starts at 22.
  TRect bar = Rect(frame.FrameX, frame.FrameY, Width() - frame.FrameX, frame.FrameY + frame.Caption - 1);
  canvas.Brush()->SetColor(FActive ? clActiveCaption : clInactiveCaption);
  canvas.FillRect(bar);
  canvas.Font()->Assign(Font());
  canvas.Font()->SetStyle({fsBold});
  canvas.Font()->SetColor(FActive ? clCaptionText : clInactiveCaptionText);
  canvas.Brush()->SetStyle(bsClear);
  TRect text = bar;
  text.Left += 3;
  bool closeBox = FBorderIcons.Contains(biSystemMenu);
  if (closeBox) text.Right = CloseBoxRect(this).Left - 2;
  DrawText(canvas.Handle(), GetText(), -1, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  if (!closeBox) return;
  TRect box = CloseBoxRect(this);
  DrawFrameControl(canvas.Handle(), box, DFC_BUTTON, DFCS_BUTTONPUSH);
  TRect cross = CloseBoxRect(this);
  // A box of 14 by 13 leaves a cross of 6 by 7. The second stroke begins and ends one pixel
  // further left because LineTo leaves out its end point, so both strokes cover the same columns.
  InflateRect(cross, -4, -3);
  canvas.Pen()->SetColor(clBtnText);
  canvas.MoveTo(cross.Left, cross.Top);
  canvas.LineTo(cross.Right, cross.Bottom);
  canvas.MoveTo(cross.Right - 1, cross.Top);
  canvas.LineTo(cross.Left - 1, cross.Bottom);
}

void TCustomForm::Notification(TComponent* component, TOperation operation) {
  TScrollingWinControl::Notification(component, operation);
  if (operation != opRemove) return;
  // A component being removed must not stay behind as a dangling focus target.
  if (component == FActiveControl) FActiveControl = nullptr;
  if (component == FFocusedControl) FFocusedControl = nullptr;
}

void TCustomForm::CMDialogKey(TMessage& message) {
  auto key = static_cast<Word>(message.WParam);
  // GetKeyState is negative while a key is held, so this branch is for keys without Alt. Tab moves
  // through the tab stops, backwards with Shift, and Ctrl+Tab is left to the inherited handler.
  if (GetKeyState(VK_MENU) >= 0) {
    if (key == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
      SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
      message.Result = 1;
      return;
    }
    if ((key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN) && FActiveControl != nullptr &&
        FActiveControl->Parent() != nullptr) {
      // Arrow keys move among the neighbours in the same parent and, unlike Tab, do not ask for a
      // tab stop. A Result of 1 tells the sender that the key has been used.
      FActiveControl->Parent()->SelectNext(FActiveControl, key == VK_RIGHT || key == VK_DOWN, false);
      message.Result = 1;
      return;
    }
  }
  TScrollingWinControl::CMDialogKey(message);
}

// ---- TFrame

TFrame::TFrame(TComponent* owner) : TScrollingWinControl(owner) {
  // A frame starts with a form's style and size but does not join the screen's list of forms.
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
  SetBounds(0, 0, 320, 240);
}

// ---- Form routines

TCustomForm* GetParentForm(const TControl* control) {
  // Climbs to the outermost parent. The answer is null when that is not a form, as for a frame
  // that has not been placed yet, and a form without a parent is its own answer.
  if (control == nullptr) return nullptr;
  const TControl* root = control;
  while (root->Parent() != nullptr) root = root->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(root));
}

TCustomForm* ValidParentForm(const TControl* control) {
  TCustomForm* form = GetParentForm(control);
  if (form == nullptr) {
    throw EInvalidOperation(u"Control '" + (control != nullptr ? control->Name() : String()) + u"' has no parent window");
  }
  return form;
}

TTaskWindowList DisableTaskWindows(HWND activeWindow) {
  TTaskWindowList list;
  TScreen* screen = Screen();
  for (Integer i = 0; i < screen->FormCount(); ++i) {
    TCustomForm* form = screen->Forms(i);
    if (!form->HandleAllocated() || form->HandleValue() == activeWindow) continue;
    HWND handle = form->HandleValue();
    // The list holds just the windows this call disabled. With nested boxes the inner one lists
    // the outer box but not the forms already disabled, so ending the inner box does not enable
    // those too early.
    if (IsWindowVisible(handle) && IsWindowEnabled(handle)) {
      EnableWindow(handle, false);
      list.push_back(handle);
    }
  }
  return list;
}

void EnableTaskWindows(const TTaskWindowList& list) {
  for (HWND handle : list) {
    // A form may have been destroyed while the box was open, so its handle is checked before use.
    if (IsWindow(handle)) EnableWindow(handle, true);
  }
}

// ---- TScreen

TScreen::TScreen(TComponent* owner) : TComponent(owner) { RefreshMonitors(); }

TScreen::~TScreen() = default;

// The first monitor counts as the main one. SetMonitors leaves at least one in the list, which
// makes front() valid.
Integer TScreen::Width() const { return FMonitors.front().Width(); }

Integer TScreen::Height() const { return FMonitors.front().Height(); }

TRect TScreen::DesktopRect() const {
  // The union may begin at negative coordinates: a monitor of 800 by 600 to the left of one of
  // 1024 by 768 gives a desktop from -800 to 1024.
  TRect desktop = FMonitors.front().BoundsRect();
  for (const TMonitor& monitor : FMonitors) UnionRect(desktop, desktop, monitor.BoundsRect());
  return desktop;
}

TRect TScreen::WorkAreaRect() const { return FMonitors.front().WorkareaRect(); }

const TMonitor* TScreen::Monitors(Integer index) const {
  if (index < 0 || index >= MonitorCount()) throw EListError(u"Monitor index out of bounds");
  // Points into the vector, so the result must not be kept across SetMonitors, which rebuilds it.
  return &FMonitors[static_cast<size_t>(index)];
}

void TScreen::SetMonitors(const std::vector<TMonitorInfo>& monitors) {
  FMonitors.clear();
  for (const TMonitorInfo& info : monitors) {
    // An empty work area means that none is known, and the full bounds are used. Without any
    // monitor the screen is taken as 1024 by 768.
    TRect work = info.WorkArea.IsEmpty() ? info.Bounds : info.WorkArea;
    FMonitors.emplace_back(static_cast<Integer>(FMonitors.size()), info.Bounds, work);
  }
  if (FMonitors.empty()) FMonitors.emplace_back(0, Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768));
  SetScreenSize(Width(), Height());
}

void TScreen::RefreshMonitors() {
  std::vector<TMonitorInfo> monitors;
  for (const TRect& bounds : Backend().Monitors()) monitors.push_back({bounds, bounds});
  // A backend that lists no monitors gives one of its screen size, whose empty work area is filled
  // in by SetMonitors.
  if (monitors.empty()) {
    TSize size = Backend().ScreenSize();
    monitors.push_back({Rect(0, 0, size.cx, size.cy), TRect{}});
  }
  SetMonitors(monitors);
}

const TMonitor* TScreen::MonitorFromPoint(TPoint point) const {
  for (const TMonitor& monitor : FMonitors) {
    if (PtInRect(monitor.BoundsRect(), point)) return &monitor;
  }
  // A point outside every monitor belongs to the first one, so the result is never null.
  return &FMonitors.front();
}

TCustomForm* TScreen::Forms(Integer index) const {
  if (index < 0 || index >= FormCount()) throw EListError(u"Form index out of bounds");
  return FForms[static_cast<size_t>(index)];
}

void TScreen::SetCursor(TCursor value) {
  // Counts every call, even one with the same cursor. ShowModal compares counts to learn whether
  // someone changed the cursor meanwhile.
  ++FCursorCount;
  FCursor = value;
  ::SetCursor(value);
}

// The list is in order of construction.
void TScreen::AddForm(TCustomForm* form) { FForms.push_back(form); }

void TScreen::RemoveForm(TCustomForm* form) {
  std::erase(FForms, form);
  // The references are cleared silently, without messages or change events, since the form is
  // being destroyed.
  if (FActiveForm == form) FActiveForm = nullptr;
  if (FActiveControl != nullptr && GetParentForm(FActiveControl) == form) FActiveControl = nullptr;
}

void TScreen::SetActiveForm(TCustomForm* form) {
  if (form == FActiveForm) return;
  TCustomForm* old = FActiveForm;
  // Changed before the messages go out, so handlers see the new form as active. If the old form's
  // handler activates yet another one, the check below keeps CM_ACTIVATE from the form that was
  // overtaken.
  FActiveForm = form;
  if (old != nullptr) old->Perform(CM_DEACTIVATE);
  if (form != nullptr && FActiveForm == form) form->Perform(CM_ACTIVATE);
  if (OnActiveFormChange) OnActiveFormChange(this);
}

void TScreen::SetActiveControl(TWinControl* control) {
  if (control == FActiveControl) return;
  FActiveControl = control;
  if (OnActiveControlChange) OnActiveControlChange(this);
}

// ---- TApplication

TApplication::TApplication(TComponent* owner) : TComponent(owner) {
  FTitle = ProgramTitle();
  FWindowStyle = WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX | WS_VISIBLE;
  FHandle = AllocateHandle([this](TMessage& message) { WndProc(message); });
}

TApplication::~TApplication() {
  // The owned components, forms among them, are destroyed while the application's handle and
  // fields are still valid.
  DestroyComponents();
  ReleaseHandle(FHandle);
}

TIcon* TApplication::Icon() {
  if (FIcon) return FIcon.get();
  FIcon = std::make_unique<TIcon>();
  FIcon->SetHandle(LoadIcon(0, u"MAINICON"));
  // Attached after the icon is loaded, so the first use, which can come from a form updating its
  // window icon, does not set off an update of all forms.
  FIcon->OnChange = [](TObject*) { TCustomForm::UpdateWindowIcons(); };
  return FIcon.get();
}

void TApplication::SetIcon(const TIcon* value) { Icon()->Assign(value); }

void TApplication::FormCreated(TCustomForm* form) {
  // The first form reported becomes the main form, later ones do not replace it.
  if (FMainForm == nullptr) FMainForm = form;
}

void TApplication::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == FMainForm) FMainForm = nullptr;
}

void TApplication::Run() {
  // Without a main form the program would have nothing that could end the loop by closing.
  if (FMainForm == nullptr) return;
  if (FShowMainForm) FMainForm->Show();
  while (!FTerminated) {
    try {
      HandleMessage();
    } catch (...) {
      // Catches what ProcessMessage has not dealt with, such as an error from OnIdle. EDisplayLost
      // is thrown on by HandleException and so leaves this loop.
      HandleException(this);
    }
  }
}

void TApplication::Terminate() {
  FTerminated = true;
  // The flag ends the loops at their next check, and the posted message wakes one that is waiting
  // in WaitMessage.
  PostQuitMessage(0);
}

void TApplication::HandleMessage() {
  // Handles one message, or idles when the queue is empty, so the caller can check its own end
  // condition between messages.
  if (!ProcessMessage()) Idle();
}

void TApplication::ProcessMessages() {
  while (ProcessMessage()) {
  }
}

bool TApplication::ProcessMessage() {
  if (TakeTerminationRequest()) Terminate();
  TMsg msg;
  if (!PeekMessage(msg)) return false;
  if (msg.message == WM_QUIT) {
    FTerminated = true;
    return true;
  }
  try {
    DispatchMessage(msg);
  } catch (...) {
    // The control whose window got the message is given as the sender. Catching here lets the loop
    // carry on with the next message.
    HandleException(FindControl(msg.hwnd));
  }
  return true;
}

void TApplication::Idle() {
  // A handler of OnIdle that sets this to false is called again without waiting, for work done in
  // small steps. Otherwise the program sleeps until a message comes.
  bool done = true;
  if (OnIdle) OnIdle(this, done);
  if (done) WaitMessage();
}

void TApplication::HandleException(TObject* sender) {
  // Works just inside a catch block, where the current exception can be thrown again to sort it by
  // type. EAbort ends silently, and a type not listed below passes on to the caller.
  if (!std::current_exception()) return;
  try {
    throw;
  } catch (const EAbort&) {
  } catch (const EDisplayLost&) {
    throw;  // nothing can be shown: it ends the loops and reaches the program's main
  } catch (const Exception& e) {
    if (OnException) return OnException(sender != nullptr ? sender : this, e);
    ShowException(e);
  } catch (const std::exception& e) {
    Exception wrapped(Utf8ToString(e.what()));
    if (OnException) return OnException(sender != nullptr ? sender : this, wrapped);
    ShowException(wrapped);
  }
}

String ExceptionBoxText(const String& Message) {
  // Adds a full stop to a sentence that lacks one: "File not found" gets it, while "Stop!" does
  // not, since the exclamation mark is among the characters with a code no higher than that of the
  // full stop. The Japanese end marks are tested next.
  if (Message.empty() || Message.back() <= u'.') return Message;
  if (String(u"。．！？").find(Message.back()) != String::npos) return Message;
  return Message + u'.';
}

void TApplication::ShowException(const Exception& e) {
  MessageBox(ExceptionBoxText(e.Message()), FTitle, MB_OK | MB_ICONSTOP);
}

Integer TApplication::MessageBox(const String& text, const String& caption, Cardinal flags) {
  return ShowMessageBox(text, caption, flags);
}

bool TApplication::HelpContext(Integer context) {
  FHelpContext = context;
  return false;
}

Integer TApplication::HookMainWindow(TWindowHook hook) {
  // Numbers are not used again, so an old id cannot remove a hook that was added later.
  Integer id = FNextHookId++;
  FHooks.emplace_back(id, std::move(hook));
  return id;
}

void TApplication::UnhookMainWindow(Integer hookId) {
  std::erase_if(FHooks, [hookId](const auto& entry) { return entry.first == hookId; });
}

void TApplication::WndProc(TMessage& message) {
  // Works on a copy, since a hook may add or remove hooks while it runs. A hook removed during
  // this round is still called in it, and one that returns true ends the handling.
  auto hooks = FHooks;
  for (auto& [id, hook] : hooks) {
    if (hook(message)) return;
  }
  if (message.Msg == WM_CLOSE) {
    if (FMainForm != nullptr) FMainForm->Close();
    return;
  }
  if (message.Msg != WM_SYSCOMMAND) return;
  switch (message.WParam & 0xFFF0) {
    case SC_CLOSE:
      if (FMainForm != nullptr) FMainForm->Close();
      return;
    case SC_MINIMIZE: return Minimize();
    case SC_RESTORE: return Restore();
    default: return;
  }
}

void TApplication::Minimize() {
  if (FMinimized) return;
  FMinimized = true;
  TScreen* screen = Screen();
  for (Integer i = 0; i < screen->FormCount(); ++i) {
    // Hides the window and not the form: Visible stays true, which is how Restore knows what to
    // show again.
    if (TBackendWindow* window = screen->Forms(i)->Window()) window->Hide();
  }
  FWindowStyle |= WS_MINIMIZE;
  if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
  if (!FMinimized) return;
  FMinimized = false;
  FWindowStyle &= ~WS_MINIMIZE;
  TScreen* screen = Screen();
  for (Integer i = 0; i < screen->FormCount(); ++i) {
    TCustomForm* form = screen->Forms(i);
    // A form that was minimised by itself, or hidden while the application was minimised, stays
    // off the screen.
    if (form->Visible() && form->Window() != nullptr && form->WindowState() != wsMinimized) {
      form->Window()->Show();
      form->Invalidate();
    }
  }
  if (OnRestore) OnRestore(this);
}

void TApplication::BringToFront() {
  if (TCustomForm* form = Screen()->ActiveForm(); form != nullptr && form->Window() != nullptr) form->Window()->Activate();
}

// ---- The process's application and screen

TScreen* Screen() {
  TScreen*& current = CurrentScreen();
  if (current == nullptr) {
    // The pointer is set when construction is complete, so TScreen's constructor must not call
    // Screen(), or it would start building another one. The same holds for Application() below.
    ScreenHolder() = MakeComponent<TScreen>(nullptr);
    current = ScreenHolder().get();
  }
  return current;
}

TApplication* Application() {
  TApplication*& current = CurrentApplication();
  if (current == nullptr) {
    Screen();
    ApplicationHolder() = MakeComponent<TApplication>(nullptr);
    current = ApplicationHolder().get();
    SetProcessMessagesHook([] { Application()->ProcessMessages(); });
    SetSystemMetricsHook(GetWindowMetric);
  }
  return current;
}

void ResetApplication() {
  // The objects stay reachable while they are destroyed: their forms still ask for them.
  if (CurrentApplication() != nullptr) {
    // The holder gives up the object before it is deleted, while the raw pointer keeps its value
    // until the deletion is done.
    TComponentDeleter{}(ApplicationHolder().release());
    CurrentApplication() = nullptr;
  }
  SetProcessMessagesHook(nullptr);
  SetSystemMetricsHook(nullptr);
  // The screen goes after the application, because the forms destroyed with it still take
  // themselves off the screen's list.
  if (CurrentScreen() != nullptr) {
    TComponentDeleter{}(ScreenHolder().release());
    CurrentScreen() = nullptr;
  }
  // The rest is state of the process that does not belong to either object. It is cleared so that
  // the next call of Application() starts without an old capture, queued messages or a remembered
  // click.
  Mouse()->SetCapture(nullptr);
  ResetMessageQueue();
  ResetWindowState();
  Clipboard()->Clear();
  Backend().ReleaseSelection(TSelection::Primary);
  ResetImeModes();
  ForgetLastClick();
}
