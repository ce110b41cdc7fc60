#pragma once
// Forms, the screen and the application.
//
// A form is a top-level window of the backend. Its Left, Top, Width and Height are the outer
// frame on the screen; the frame and caption take the sizes of the border style (see
// FrameMetrics). Headless, the form's buffer holds the whole window and the layer draws the
// frame and caption itself; under X11 the window manager draws them and the backend window
// is the client area.
//
// Position rules, applied when the form is first shown (CM_SHOWINGCHANGED) and never again
// unless Position is set anew; "div" truncates toward zero:
//   poScreenCenter    X = (Screen.Width - Width) div 2, Y = (Screen.Height - Height) div 2
//   poDesktopCenter   the same over the desktop (all monitors) from its top left
//   poMainFormCenter  over the application's main form: X = main.Left + (main.Width - Width)
//                     div 2, likewise Y; the screen centre without a main form (or for the
//                     main form itself)
//   poOwnerFormCenter the same over the owner when the owner is a form, else as
//                     poMainFormCenter
//   poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly: Left and Top stay.
// The centred position is then clamped at the top left of the desktop (never below the
// desktop's Left and Top), as the platform does.
//
// Modal loop (ShowModal): raises EInvalidOperation "Cannot make a visible window modal" for
// a visible, disabled or modal form; cancels the mouse capture, disables the other
// top-level windows, shows and activates the form and handles messages until ModalResult is
// not 0 (the application's termination gives mrCancel). Then the close check: CloseQuery,
// then DoClose with caHide; caNone (or a refused CloseQuery) sets ModalResult back to 0 and
// the loop goes on; caFree releases the form. Finally the form is hidden, the windows
// enabled again, the cursor and the active window restored, and ModalResult returned.
//
// Close: a modal form gets ModalResult mrCancel. Otherwise CloseQuery, then DoClose with
// caHide; the main form's close terminates the application (any action but caNone);
// caHide hides, caMinimize minimizes, caFree releases (posted CM_RELEASE, so the form is
// destroyed outside its own handlers).

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/CanvasControls.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Types.h"

class TBackendWindow;
class TCanvas;
class TIcon;
struct TRawEvent;

enum TFormStyle { fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
using TBorderStyle = TFormBorderStyle;
enum TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition {
  poDesigned,
  poDefault,
  poDefaultPosOnly,
  poDefaultSizeOnly,
  poScreenCenter,
  poDesktopCenter,
  poMainFormCenter,
  poOwnerFormCenter
};
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateItem>;

using TModalResult = Integer;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = 1;
constexpr TModalResult mrCancel = 2;
constexpr TModalResult mrAbort = 3;
constexpr TModalResult mrRetry = 4;
constexpr TModalResult mrIgnore = 5;
constexpr TModalResult mrYes = 6;
constexpr TModalResult mrNo = 7;
constexpr TModalResult mrClose = 8;
constexpr TModalResult mrHelp = 9;
constexpr TModalResult mrTryAgain = 10;
constexpr TModalResult mrContinue = 11;
constexpr TModalResult mrAll = 12;
constexpr TModalResult mrNoToAll = 13;
constexpr TModalResult mrYesToAll = 14;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;
using THelpEvent = std::function<bool(Word Command, Integer Data, bool& CallHelp)>;
using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
// Answers True when it handled the message (the application window's hooks).
using TWindowHook = std::function<bool(TMessage& Message)>;

// The frame sizes of a border style, in pixels: the frame on each side and the caption bar.
struct TFrameMetrics {
  Integer FrameX = 0;
  Integer FrameY = 0;
  Integer Caption = 0;
};
TFrameMetrics FrameMetrics(TFormBorderStyle style);

class TScrollingWinControl : public TWinControl {
  CLASS_INFO(TScrollingWinControl, TWinControl)

 public:
  explicit TScrollingWinControl(TComponent* owner);

  // Scroll bars are not shown; the setting is kept for the code that saves and restores it.
  bool AutoScroll() const { return FAutoScroll; }
  void SetAutoScroll(bool value) { FAutoScroll = value; }

 private:
  bool FAutoScroll = true;
};

// Tag of the constructor that makes a form without a design (the platform's CreateNew).
struct TCreateNew {};
inline constexpr TCreateNew CreateNewForm{};

class TCustomForm : public TScrollingWinControl {
  CLASS_INFO(TCustomForm, TScrollingWinControl)

 public:
  // A form with a design: the derived constructor builds its controls while the form is
  // loading; AfterConstruction ends the loading (Loaded of every component, then of the
  // form) and then runs DoCreate (OnCreate).
  explicit TCustomForm(TComponent* owner);
  // A form without a design; AfterConstruction runs DoCreate.
  TCustomForm(TComponent* owner, TCreateNew);
  ~TCustomForm() override;

  void AfterConstruction() override;
  // Runs DoDestroy (OnDestroy) and hides the form.
  void BeforeDestruction() override;
  void WndProc(TMessage& message) override;

  // ---- Showing and closing.
  void Show();
  void Hide();
  virtual TModalResult ShowModal();
  void Close();
  // Asks OnCloseQuery; True when the form may close.
  virtual bool CloseQuery();
  // Destroys the form once the messages now queued are handled.
  void Release();
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult value) { FModalResult = value; }
  TFormState FormState() const { return FFormState; }
  void SetFormStateFlag(TFormStateItem item, bool on);
  // Active: the form is the active window.
  bool Active() const { return FActive; }

  // ---- Appearance.
  TPosition Position() const { return FPosition; }
  void SetPosition(TPosition value);
  TFormBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TFormBorderStyle value);
  TBorderIcons BorderIcons() const { return FBorderIcons; }
  void SetBorderIcons(TBorderIcons value);
  TWindowState WindowState() const { return FWindowState; }
  void SetWindowState(TWindowState value);
  TFormStyle FormStyle() const { return FFormStyle; }
  void SetFormStyle(TFormStyle value);
  bool KeyPreview() const { return FKeyPreview; }
  void SetKeyPreview(bool value) { FKeyPreview = value; }
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer value) { FPixelsPerInch = value; }
  bool Scaled() const { return FScaled; }
  void SetScaled(bool value) { FScaled = value; }
  bool OldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool value) { FOldCreateOrder = value; }
  TCanvas* Canvas() const;
  TRect ClientRect() const override;
  TPoint ClientOrigin() const override;
  // The frame of the current border style and the offset of the client area in the window.
  TFrameMetrics Frame() const;
  // The form's own icon. While it is empty the window shows its owning form's, else the
  // application's.
  TIcon* Icon() const { return FIcon.get(); }
  void SetIcon(const TIcon* value);

  // ---- Focus.
  TWinControl* ActiveControl() const { return FActiveControl; }
  void SetActiveControl(TWinControl* control);
  // Moves the focus to control (or to the form itself for nullptr) as the platform does:
  // CM_EXIT and OnExit on the old one, CM_ENTER and OnEnter on the new one.
  bool SetFocusedControl(TWinControl* control);
  void FocusControl(TWinControl* control);
  void DefocusControl(TWinControl* control, bool removing);
  bool CanFocus() const override;
  void SetFocus() override;

  // ---- The backend window (made with the handle).
  TBackendWindow* Window() const { return FWindow.get(); }
  // The form's buffer, nullptr while it has no window.
  cairo_surface_t* Surface() const;
  // Adds an area (client coordinates) to what the next paint draws.
  void InvalidateArea(const TRect& area);
  bool NeedsPaint() const { return !FInvalid.IsEmpty() || (FFrameDirty && FWindow != nullptr); }
  // Whether the layer draws the frame and caption into the buffer (headless) or the window
  // manager does (X11).
  bool DrawsOwnFrame() const;
  // Paints what is invalid into the buffer and shows it.
  void PaintInvalid();
  // Paints the whole window into its buffer now (tests read the buffer afterwards).
  void PaintWindowNow();

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TCloseEvent OnClose;
  TCloseQueryEvent OnCloseQuery;
  TNotifyEvent OnPaint;
  THelpEvent OnHelp;

  void Invalidate() override;
  void Update() override;
  // Also moves the backend window and sends WM_MOVE and WM_SIZE.
  void SetBounds(Integer left, Integer top, Integer width, Integer height) override;

 protected:
  virtual void DoCreate();
  virtual void DoDestroy();
  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);
  virtual void Activate();
  virtual void Deactivate();
  virtual void Paint();
  // The modal loop's close check.
  void CloseModal();
  // Close with DoClose starting from defaultAction rather than caHide.
  void CloseWith(TCloseAction defaultAction);

  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void ChangeScale(Integer m, Integer d) override;
  void PaintWindow(TCanvas& canvas) override;
  void Notification(TComponent* component, TOperation operation) override;
  void CMDialogKey(TMessage& message) override;

  // Places the form by its position rule when it becomes visible.
  virtual void ApplyPosition();
  void CMShowingChanged(TMessage& message);

 private:
  friend class TApplication;
  friend class TScreen;
  friend void DeliverRawEvent(const TRawEvent& event);

  void WMClose(TMessage& message);
  void WMSysCommand(TMessage& message);
  void WMActivate(TMessage& message);
  void CMActivate(TMessage& message);
  void CMDeactivate(TMessage& message);
  void CMRelease(TMessage& message);
  void WMSetText(TMessage& message);
  void DispatchRawInput(TMessage& message);
  void UpdateWindowBounds();
  void ShowWindowNow(bool visible);
  void PaintFrame(TCanvas& canvas);
  void Init();
  void SetActive(bool active);
  // Hands the icon the form shows to its window; to every form's window.
  void UpdateWindowIcon();
  static void UpdateWindowIcons();
  TRect BackendBounds() const;
  TPoint ClientOffset() const;

  TPosition FPosition = poDesigned;
  bool FPositionPending = true;
  TFormBorderStyle FBorderStyle = bsSizeable;
  TBorderIcons FBorderIcons{biSystemMenu, biMinimize, biMaximize};
  TWindowState FWindowState = wsNormal;
  TRect FRestoredBounds;
  TFormStyle FFormStyle = fsNormal;
  TFormState FFormState;
  TModalResult FModalResult = mrNone;
  bool FKeyPreview = false;
  Integer FPixelsPerInch = 96;
  bool FScaled = true;
  bool FOldCreateOrder = false;
  bool FActive = false;
  TWinControl* FActiveControl = nullptr;
  TWinControl* FFocusedControl = nullptr;
  std::unique_ptr<TIcon> FIcon;
  std::unique_ptr<TBackendWindow> FWindow;
  TPaintCanvas FCanvas;
  TRect FInvalid;
  bool FFrameDirty = true;
  bool FFromBackend = false;
};

class TForm : public TCustomForm {
  CLASS_INFO(TForm, TCustomForm)

 public:
  explicit TForm(TComponent* owner) : TCustomForm(owner) {}
  TForm(TComponent* owner, TCreateNew tag) : TCustomForm(owner, tag) {}
};

// A container of controls designed on its own and placed on forms.
class TFrame : public TScrollingWinControl {
  CLASS_INFO(TFrame, TScrollingWinControl)

 public:
  explicit TFrame(TComponent* owner);
};

// The form that holds a control: its top-level parent when that is a form.
TCustomForm* GetParentForm(const TControl* control);
// The same, raising EInvalidOperation "Control 'Name' has no parent window" when there is no form.
TCustomForm* ValidParentForm(const TControl* control);

// One monitor: its bounds and its work area (the part not covered by panels).
class TMonitor {
 public:
  TMonitor(Integer number, const TRect& bounds, const TRect& workArea)
      : FNumber(number), FBounds(bounds), FWorkArea(workArea) {}

  Integer MonitorNum() const { return FNumber; }
  std::uintptr_t Handle() const { return static_cast<std::uintptr_t>(FNumber + 1); }
  Integer Left() const { return FBounds.Left; }
  Integer Top() const { return FBounds.Top; }
  Integer Width() const { return FBounds.Width(); }
  Integer Height() const { return FBounds.Height(); }
  TRect BoundsRect() const { return FBounds; }
  TRect WorkareaRect() const { return FWorkArea; }
  bool Primary() const { return FNumber == 0; }

 private:
  Integer FNumber;
  TRect FBounds;
  TRect FWorkArea;
};

struct TMonitorInfo {
  TRect Bounds;
  TRect WorkArea;  // empty: the bounds
};

class TScreen : public TComponent {
  CLASS_INFO(TScreen, TComponent)

 public:
  explicit TScreen(TComponent* owner);
  ~TScreen() override;

  // The primary monitor's size.
  Integer Width() const;
  Integer Height() const;
  Integer PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(Integer value) { FPixelsPerInch = value; }
  TRect DesktopRect() const;
  Integer DesktopLeft() const { return DesktopRect().Left; }
  Integer DesktopTop() const { return DesktopRect().Top; }
  Integer DesktopWidth() const { return DesktopRect().Width(); }
  Integer DesktopHeight() const { return DesktopRect().Height(); }
  // The primary monitor's work area.
  TRect WorkAreaRect() const;

  // At least one; the first is the primary. From the backend unless a test set them.
  Integer MonitorCount() const { return static_cast<Integer>(FMonitors.size()); }
  const TMonitor* Monitors(Integer index) const;
  void SetMonitors(const std::vector<TMonitorInfo>& monitors);
  // Takes the monitors from the backend again.
  void RefreshMonitors();
  const TMonitor* MonitorFromPoint(TPoint point) const;

  // Forms in order of creation.
  Integer FormCount() const { return static_cast<Integer>(FForms.size()); }
  TCustomForm* Forms(Integer index) const;
  Integer CustomFormCount() const { return FormCount(); }
  TCustomForm* CustomForms(Integer index) const { return Forms(index); }
  TCustomForm* ActiveForm() const { return FActiveForm; }
  TCustomForm* ActiveCustomForm() const { return FActiveForm; }
  TWinControl* ActiveControl() const { return FActiveControl; }

  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor value);
  // How often Cursor was set; the modal loops compare it to tell whether a handler changed
  // the cursor meanwhile.
  Integer CursorCount() const { return FCursorCount; }
  // The cursor handle of a cursor number (the number itself: cursors are the backend's).
  TCursor Cursors(TCursor index) const { return index; }

  TNotifyEvent OnActiveFormChange;
  TNotifyEvent OnActiveControlChange;

 private:
  friend class TCustomForm;
  friend class TApplication;

  void AddForm(TCustomForm* form);
  void RemoveForm(TCustomForm* form);
  void SetActiveForm(TCustomForm* form);
  void SetActiveControl(TWinControl* control);

  std::vector<TMonitor> FMonitors;
  std::vector<TCustomForm*> FForms;
  TCustomForm* FActiveForm = nullptr;
  TWinControl* FActiveControl = nullptr;
  TCursor FCursor = crDefault;
  Integer FCursorCount = 0;
  Integer FPixelsPerInch = 96;
};

// An exception's message as the default handler shows it: a period added after a last
// character above the period, unless that is a full-width sentence end (。．！？), which would
// read as a stray period.
String ExceptionBoxText(const String& Message);

class TApplication : public TComponent {
  CLASS_INFO(TApplication, TComponent)

 public:
  explicit TApplication(TComponent* owner);
  ~TApplication() override;

  void Initialize() {}
  // Makes a form owned by the application; the first form made becomes the main form.
  // reference is set before the form's AfterConstruction runs, so OnCreate can use it.
  template <class T>
  void CreateForm(T*& reference) {
    TComponentPtr<T> form(new T(this));
    reference = form.get();
    auto forget = ScopeExit([&reference] { reference = nullptr; });
    form->AfterConstruction();
    forget.Release();
    FormCreated(form.release());
  }
  // Shows the main form (unless ShowMainForm is False) and handles messages until the
  // application terminates; exceptions of handlers go to HandleException.
  void Run();
  void Terminate();
  bool Terminated() const { return FTerminated; }
  // Handles one message, or idles and waits for one. A termination signal (Signals.h)
  // terminates the application first.
  void HandleMessage();
  // Handles every message now pending.
  void ProcessMessages();
  // OnException when assigned, else ShowException (EAbort is silent); EDisplayLost is
  // thrown on, for no message can be shown without a display.
  void HandleException(TObject* sender);
  // The message in a plain message box with the title, as ExceptionBoxText gives it.
  void ShowException(const Exception& e);
  // A plain message box (MB_xxx flags); returns the button's ID (IDOK...).
  Integer MessageBox(const String& text, const String& caption, Cardinal flags);

  const String& Title() const { return FTitle; }
  void SetTitle(const String& value) { FTitle = value; }
  TCustomForm* MainForm() const { return FMainForm; }
  // The main form is normally the first form made; tests and special programs may set it.
  void SetMainForm(TCustomForm* form) { FMainForm = form; }
  bool ShowMainForm() const { return FShowMainForm; }
  void SetShowMainForm(bool value) { FShowMainForm = value; }
  bool MainFormOnTaskBar() const { return FMainFormOnTaskBar; }
  void SetMainFormOnTaskBar(bool value) { FMainFormOnTaskBar = value; }
  Integer HelpContextValue() const { return FHelpContext; }
  // Shows help for a context: there is no help system here; answers False.
  bool HelpContext(Integer context);
  const String& HelpFile() const { return FHelpFile; }
  void SetHelpFile(const String& value) { FHelpFile = value; }
  bool Active() const { return FActive; }
  // The program's icon: its resource "MAINICON" (Resources.h) until another is set. Every form
  // without an icon of its own shows it.
  TIcon* Icon();
  void SetIcon(const TIcon* value);

  // The application window: a window without a backend window that holds the style bits
  // and the system menu of the program's taskbar entry; its messages go through the hooks.
  HWND Handle() const { return FHandle; }
  // Installs a hook on the application window; returns an id for UnhookMainWindow.
  Integer HookMainWindow(TWindowHook hook);
  void UnhookMainWindow(Integer hookId);

  // Minimizing hides the windows of every form (the forms stay Visible); restoring shows the
  // visible ones again and raises OnRestore.
  void Minimize();
  void Restore();
  void RestoreTopMosts() {}
  void BringToFront();
  bool Minimized() const { return FMinimized; }

  // Counts of the modal loops running.
  Integer ModalLevel() const { return FModalLevel; }
  void ModalStarted() { ++FModalLevel; }
  void ModalFinished() { --FModalLevel; }

  TExceptionEvent OnException;
  TIdleEvent OnIdle;
  TNotifyEvent OnRestore;
  TNotifyEvent OnMinimize;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;

  // The application window's message handler: hooks first, then the default.
  void WndProc(TMessage& message);
  // The style bits of the application window (GetWindowLong on Handle()).
  Cardinal WindowStyle() const { return FWindowStyle; }
  void SetWindowStyle(Cardinal style) { FWindowStyle = style; }

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  friend class TCustomForm;

  void FormCreated(TCustomForm* form);
  bool ProcessMessage();
  void Idle();

  String FTitle;
  std::unique_ptr<TIcon> FIcon;
  TCustomForm* FMainForm = nullptr;
  bool FShowMainForm = true;
  bool FMainFormOnTaskBar = false;
  bool FTerminated = false;
  bool FMinimized = false;
  bool FActive = true;
  Integer FHelpContext = 0;
  String FHelpFile;
  HWND FHandle = 0;
  Cardinal FWindowStyle = 0;
  Integer FModalLevel = 0;
  Integer FNextHookId = 1;
  std::vector<std::pair<Integer, TWindowHook>> FHooks;
};

// The close box that the layer draws in a headless frame, in window coordinates.
TRect CloseBoxRect(const TCustomForm* form);

// The process's application and screen, made on first use; the process's exit leaves them
// (and their forms) alone.
TApplication* Application();
TScreen* Screen();
// Destroys the application (with its forms) and the screen, and empties the message queue,
// the timers and the clipboard; the next use makes new ones. Tests start from here.
void ResetApplication();


// The top-level windows disabled for a modal loop, to be enabled again.
using TTaskWindowList = std::vector<HWND>;
// Disables every visible, enabled top-level window but activeWindow.
TTaskWindowList DisableTaskWindows(HWND activeWindow);
void EnableTaskWindows(const TTaskWindowList& list);
