#pragma once
// The platform's controls: TControl (bounds, parent, visibility, fonts and colours, mouse,
// messages), TWinControl (a control with a window handle, children, focus, keyboard and the
// alignment engine); the controls that paint on a canvas are in CanvasControls.h.
//
// Geometry. Left, Top, Width and Height are relative to the parent's client area. Only forms
// have windows of the backend; every other control paints into its form's buffer, clipped to
// its own bounds and to those of its parents.
//
// Alignment. A parent places its aligned children when one of them or the parent changes,
// in the order alTop, alBottom, alLeft, alRight, alClient, alCustom, inside the client rect
// (AdjustClientRect). Within one kind the children are ordered first by the platform's rule:
// the control that caused the alignment comes first, then each other child is inserted before
// the first one it beats: alTop by a smaller Top, alBottom by a bottom edge (Top + Height)
// greater or equal, alLeft by a smaller Left, alRight by a right edge greater or equal; ties
// keep the order of Controls. The first of alTop goes to the top edge, the first of alBottom
// to the bottom edge, and so on inwards; alClient fills what is left. Aligned sizes respect
// the constraints. Children with Align alNone keep their anchors: akRight without akLeft
// keeps the distance to the parent's right edge, akLeft with akRight keeps both (the width
// stretches), neither keeps the centre in proportion; the same vertically.
//
// Scaling (ScaleBy(M, D), ChangeScale). Nothing happens when M = D or D = 0. All values go
// through MulDiv(value, M, D), which rounds to nearest with halves away from zero:
//   - a child's Left and Top are scaled, and its right and bottom edges are scaled too, so
//     Width = MulDiv(Left + Width, M, D) - MulDiv(Left, M, D) (neighbours stay adjacent);
//     csFixedWidth / csFixedHeight keep the size;
//   - a control's non-zero constraints are scaled;
//   - the font of a control whose ParentFont is False gets Height = MulDiv(Height, M, D),
//     keeping its sign (a negative height is the em height in pixels);
//   - a windowed control scales its children first, then itself; a form keeps its position
//     and frame and scales its client size (TCustomForm::ChangeScale);
//   - alignment is suspended while scaling and runs once afterwards.

#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/Types.h"

class TFont;
class TCanvas;
class TWinControl;
class TCustomForm;

// Windows' MulDiv: value * numerator / denominator rounded to nearest, halves away from
// zero; -1 when the denominator is 0 or the result overflows.
Integer MulDiv(Integer value, Integer numerator, Integer denominator);

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
using TAlignSet = TSet<TAlign>;
enum TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TDragMode { dmManual, dmAutomatic };
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };

enum TControlStyleItem {
  csAcceptsControls,
  csCaptureMouse,
  csDesignInteractive,
  csClickEvents,
  csFramed,
  csSetCaption,
  csOpaque,
  csDoubleClicks,
  csFixedWidth,
  csFixedHeight,
  csNoDesignVisible,
  csReplicatable,
  csNoStdEvents,
  csDisplayDragImage,
  csReflector,
  csActionClient,
  csMenuEvents,
  csNeedsBorderPaint,
  csParentBackground
};
using TControlStyle = TSet<TControlStyleItem>;

enum TControlStateItem {
  csLButtonDown,
  csClicked,
  csPalette,
  csReadingState,
  csAlignmentNeeded,
  csFocusing,
  csCreating,
  csPaintCopy,
  csCustomPaint,
  csDestroyingHandle,
  csDocking
};
using TControlState = TSet<TControlStateItem>;

using TCursor = Integer;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crSize = crSizeAll;

// Window styles kept with each window handle (GetWindowLong / SetWindowLong).
constexpr Cardinal WS_OVERLAPPED = 0x00000000;
constexpr Cardinal WS_POPUP = 0x80000000;
constexpr Cardinal WS_CHILD = 0x40000000;
constexpr Cardinal WS_MINIMIZE = 0x20000000;
constexpr Cardinal WS_VISIBLE = 0x10000000;
constexpr Cardinal WS_DISABLED = 0x08000000;
constexpr Cardinal WS_CLIPSIBLINGS = 0x04000000;
constexpr Cardinal WS_CLIPCHILDREN = 0x02000000;
constexpr Cardinal WS_MAXIMIZE = 0x01000000;
constexpr Cardinal WS_CAPTION = 0x00C00000;
constexpr Cardinal WS_BORDER = 0x00800000;
constexpr Cardinal WS_DLGFRAME = 0x00400000;
constexpr Cardinal WS_VSCROLL = 0x00200000;
constexpr Cardinal WS_HSCROLL = 0x00100000;
constexpr Cardinal WS_SYSMENU = 0x00080000;
constexpr Cardinal WS_THICKFRAME = 0x00040000;
constexpr Cardinal WS_GROUP = 0x00020000;
constexpr Cardinal WS_TABSTOP = 0x00010000;
constexpr Cardinal WS_MINIMIZEBOX = 0x00020000;
constexpr Cardinal WS_MAXIMIZEBOX = 0x00010000;
constexpr Cardinal WS_EX_DLGMODALFRAME = 0x00000001;
constexpr Cardinal WS_EX_TOPMOST = 0x00000008;
constexpr Cardinal WS_EX_TOOLWINDOW = 0x00000080;
constexpr Cardinal WS_EX_WINDOWEDGE = 0x00000100;
constexpr Cardinal WS_EX_CLIENTEDGE = 0x00000200;
constexpr Cardinal WS_EX_CONTEXTHELP = 0x00000400;
constexpr Cardinal WS_EX_APPWINDOW = 0x00040000;
constexpr Cardinal BS_PUSHBUTTON = 0x00000000;
constexpr Cardinal BS_DEFPUSHBUTTON = 0x00000001;
constexpr Cardinal BS_OWNERDRAW = 0x0000000B;

// The window-creation parameters a control gives (CreateParams).
struct TCreateParams {
  String Caption;
  Cardinal Style = 0;
  Cardinal ExStyle = 0;
  Integer X = 0;
  Integer Y = 0;
  Integer Width = 0;
  Integer Height = 0;
  HWND WndParent = 0;
};

using TKeyEvent = std::function<void(TObject* Sender, Word& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, char16_t& Key)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, Integer X, Integer Y)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, Integer WheelDelta, TPoint MousePos, bool& Handled)>;
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TCanResizeEvent = std::function<void(TObject* Sender, Integer& NewWidth, Integer& NewHeight, bool& Resize)>;

// The shift state of a key message's key flags, and of a mouse message's WParam.
TShiftState KeyDataToShiftState(LPARAM keyData);
TShiftState MouseKeysToShiftState(WPARAM keys);
// The modifier keys held now (from the last input the backend reported).
TShiftState KeyboardStateToShiftState();

class TControl;

// The size limits of a control; 0 is no limit.
class TSizeConstraints : public TPersistent {
  CLASS_INFO(TSizeConstraints, TPersistent)

 public:
  explicit TSizeConstraints(TControl* control) : FControl(control) {}

  void Assign(const TPersistent* source) override;

  Integer MaxHeight() const { return FMaxHeight; }
  void SetMaxHeight(Integer value);
  Integer MaxWidth() const { return FMaxWidth; }
  void SetMaxWidth(Integer value);
  Integer MinHeight() const { return FMinHeight; }
  void SetMinHeight(Integer value);
  Integer MinWidth() const { return FMinWidth; }
  void SetMinWidth(Integer value);
  TControl* Control() const { return FControl; }

  // Width and height brought within the limits.
  void Apply(Integer& width, Integer& height) const;
  void Scale(Integer m, Integer d);

  TNotifyEvent OnChange;

 private:
  void Change();

  TControl* FControl;
  Integer FMaxHeight = 0;
  Integer FMaxWidth = 0;
  Integer FMinHeight = 0;
  Integer FMinWidth = 0;
};

class TControl : public TComponent {
  CLASS_INFO(TControl, TComponent)

 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // ---- Messages.
  // The control's message handler; overrides handle their messages and pass the rest on.
  virtual void WndProc(TMessage& message);
  // What happens to a message nobody handled.
  virtual void DefaultHandler(TMessage& message);
  LRESULT Perform(Cardinal msg, WPARAM wParam = 0, LPARAM lParam = 0);

  // ---- Parent and geometry.
  TWinControl* Parent() const { return FParent; }
  virtual void SetParent(TWinControl* parent);
  bool HasParent() const { return FParent != nullptr; }
  // A control whose text was its name takes the new name as its text too.
  void SetName(const String& name) override;

  Integer Left() const { return FLeft; }
  Integer Top() const { return FTop; }
  Integer Width() const { return FWidth; }
  Integer Height() const { return FHeight; }
  void SetLeft(Integer value);
  void SetTop(Integer value);
  void SetWidth(Integer value);
  void SetHeight(Integer value);
  // Moves and sizes the control; a size change passes CanResize, CanAutoSize and the
  // constraints first (a refused size keeps the old size, the move still happens).
  virtual void SetBounds(Integer left, Integer top, Integer width, Integer height);
  TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
  void SetBoundsRect(const TRect& rect);
  // The client area in the control's own coordinates.
  virtual TRect ClientRect() const;
  Integer ClientWidth() const { return ClientRect().Width(); }
  Integer ClientHeight() const { return ClientRect().Height(); }
  void SetClientWidth(Integer value);
  void SetClientHeight(Integer value);
  // The screen position of the client area's top left.
  virtual TPoint ClientOrigin() const;
  TPoint ClientToScreen(TPoint point) const;
  TPoint ScreenToClient(TPoint point) const;
  // The point in the parent's client coordinates.
  TPoint ClientToParent(TPoint point, const TWinControl* parent = nullptr) const;

  TAlign Align() const { return FAlign; }
  void SetAlign(TAlign value);
  TAnchors Anchors() const { return FAnchors; }
  void SetAnchors(TAnchors value);
  TSizeConstraints* Constraints() const { return FConstraints.get(); }
  void SetConstraints(const TSizeConstraints* value) { FConstraints->Assign(value); }
  bool AutoSize() const { return FAutoSize; }
  virtual void SetAutoSize(bool value);

  // Scaling by M / D, see the rules at the head of this file.
  virtual void ScaleBy(Integer m, Integer d);

  // ---- State.
  bool Visible() const { return FVisible; }
  void SetVisible(bool value);
  void Show();
  void Hide();
  bool Enabled() const { return FEnabled; }
  virtual void SetEnabled(bool value);
  // Visible itself and through all its parents, up to a showing window.
  virtual bool Showing() const;

  // The text of the control (Caption and Text are the same property on the platform). They
  // go through WM_GETTEXT and WM_SETTEXT (LParam: a String* to fill, a const String* to
  // take; WM_GETTEXTLENGTH answers the length), so a control can answer them itself; a
  // changed text is announced with CM_TEXTCHANGED.
  String Caption() const { return GetText(); }
  void SetCaption(const String& value) { SetText(value); }
  String Text() const { return GetText(); }
  void SetText(const String& value);
  String GetText() const;

  TColor Color() const { return FColor; }
  void SetColor(TColor value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool value);
  TFont* Font() const { return FFont.get(); }
  void SetFont(const TFont* value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool value);
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool value);
  bool ParentShowHint() const { return FParentShowHint; }
  void SetParentShowHint(bool value);
  // A hint setting taken from the parent is not stored: reading it back would end the taking.
  bool IsShowHintStored() const { return !FParentShowHint; }
  const String& Hint() const { return FHint; }
  void SetHint(const String& value) { FHint = value; }
  TCursor Cursor() const { return FCursor; }
  void SetCursor(TCursor value);
  Integer HelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer value) { FHelpContext = value; }
  TDragMode DragMode() const { return FDragMode; }
  void SetDragMode(TDragMode value) { FDragMode = value; }
  // The reading direction; a change is sent to the control as CM_BIDIMODECHANGED.
  TBiDiMode BiDiMode() const { return FBiDiMode; }
  void SetBiDiMode(TBiDiMode value);
  bool UseRightToLeftAlignment() const { return FBiDiMode == bdRightToLeft; }

  TControlStyle ControlStyle() const { return FControlStyle; }
  void SetControlStyle(TControlStyle value) { FControlStyle = value; }
  TControlState ControlState() const { return FControlState; }
  void SetControlState(TControlState value) { FControlState = value; }

  // ---- Painting.
  // The palette the control draws with, which the platform realises for it; 0 for none.
  virtual HPALETTE GetPalette() const { return 0; }
  // Marks the control's area for painting at the next paint message.
  virtual void Invalidate();
  // Paints now what is invalid.
  virtual void Update();
  void Repaint();
  void Refresh() { Repaint(); }
  // Puts the control first or last among its siblings (painting order and hit tests).
  void BringToFront();
  void SendToBack();

  // ---- Mouse.
  bool MouseCapture() const;
  void SetMouseCapture(bool value);
  // Dragging is not emulated; these keep the platform's calls meaningful.
  void BeginDrag(bool immediate, Integer threshold = -1);
  void CancelDrag() {}
  bool Dragging() const { return false; }

  // ---- Events.
  TNotifyEvent OnClick;
  TNotifyEvent OnDblClick;
  TMouseEvent OnMouseDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;
  TMouseWheelEvent OnMouseWheel;
  TContextPopupEvent OnContextPopup;
  TNotifyEvent OnResize;
  TCanResizeEvent OnCanResize;

  // Fires OnClick (and what a control does on a click).
  virtual void Click();

 protected:
  virtual void DblClick();
  virtual void MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y);
  virtual void MouseMove(TShiftState shift, Integer x, Integer y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y);
  virtual bool DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos);
  virtual void Resize();
  // Whether a size change to (newWidth, newHeight) may happen; may adjust the values.
  virtual bool CanResize(Integer& newWidth, Integer& newHeight);
  // With AutoSize: the size the control wants; False keeps the given size.
  virtual bool CanAutoSize(Integer& newWidth, Integer& newHeight);
  // Fits the control to its contents when AutoSize is on.
  virtual void AdjustSize();
  virtual void ChangeScale(Integer m, Integer d);
  // Asks the parent to align again because this control's bounds or alignment changed.
  void RequestAlign();
  // Takes the anchor rules from the current bounds and the parent's size.
  void UpdateAnchorRules();
  void Loaded() override;
  // Font and colour changes, from the font's OnChange and the parent.
  virtual void FontChanged();
  void ParentColorChanged();
  // The control's area in its form's client coordinates, clipped by the parents.
  TRect WindowRect() const;

  // The bounds and the parent's client size when the anchor rules were last taken.
  struct TAnchorRules {
    TRect Bounds;
    TSize ParentSize;
  };
  TAnchorRules FAnchorRules;
  // Set while the parent moves the control by alignment or anchors (the rules stay).
  bool FAnchorMove = false;

 private:
  friend class TWinControl;

  void DoSetBounds(Integer left, Integer top, Integer width, Integer height);
  void WMMouse(TMessage& message);
  void ApplyParentFont();
  void AnnounceFontChange();

  TWinControl* FParent = nullptr;
  Integer FLeft = 0;
  Integer FTop = 0;
  Integer FWidth = 0;
  Integer FHeight = 0;
  TAlign FAlign = alNone;
  TAnchors FAnchors{akLeft, akTop};
  std::unique_ptr<TSizeConstraints> FConstraints;
  bool FAutoSize = false;
  bool FVisible = true;
  bool FEnabled = true;
  String FText;
  TColor FColor = clWindow;
  bool FParentColor = true;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  bool FApplyingParentFont = false;
  bool FShowHint = false;
  bool FParentShowHint = true;
  String FHint;
  TCursor FCursor = crDefault;
  Integer FHelpContext = 0;
  TBiDiMode FBiDiMode = bdLeftToRight;
  TDragMode FDragMode = dmManual;
  TControlStyle FControlStyle;
  TControlState FControlState;
};

// A control with a window handle: children, focus, keyboard, tab order and alignment.
class TWinControl : public TControl {
  CLASS_INFO(TWinControl, TControl)

 public:
  explicit TWinControl(TComponent* owner);
  // Destroys its child controls first, whoever owns them, as the platform does.
  ~TWinControl() override;

  void WndProc(TMessage& message) override;

  // ---- Handle.
  // Makes the handle on first use (for a form, its window in the backend).
  HWND Handle();
  HWND HandleValue() const { return FHandle; }
  bool HandleAllocated() const { return FHandle != 0; }
  void HandleNeeded() { Handle(); }
  void RecreateWnd();
  void DestroyHandle();
  // The style bits of the handle (the CreateParams' until SetWindowLong changes them).
  Cardinal WindowStyle() const { return FStyle; }
  Cardinal WindowExStyle() const { return FExStyle; }
  void SetWindowStyle(Cardinal style);
  void SetWindowExStyle(Cardinal exStyle) { FExStyle = exStyle; }

  // ---- Children.
  Integer ControlCount() const { return static_cast<Integer>(FControls.size()); }
  TControl* Controls(Integer index) const;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  bool ContainsControl(const TControl* control) const;
  // The visible child at a client point (graphic controls included), nullptr when none.
  TControl* ControlAtPos(TPoint pos, bool allowDisabled, bool allowWinControls = true) const;
  // The child of that name (case ignored), nullptr when none.
  TControl* FindChildControl(const String& name) const;

  // ---- Alignment.
  void DisableAlign();
  void EnableAlign();
  void Realign();
  bool AlignDisabled() const { return FAlignLevel > 0; }
  Integer BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(Integer value);

  // ---- Focus and tab order.
  // The position among the parent's windowed children in tab order, -1 without parent.
  Integer TabOrder() const;
  void SetTabOrder(Integer value);
  bool TabStop() const { return FTabStop; }
  void SetTabStop(bool value);
  // Windowed descendants in tab order (depth first).
  void GetTabOrderList(std::vector<TWinControl*>& list) const;
  // The next (or previous) control after current in tab order that can take the focus,
  // wrapping around; checkTabStop leaves out controls without TabStop; checkParent keeps to
  // direct children of this control.
  TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop, bool checkParent) const;
  void SelectNext(TWinControl* current, bool goForward, bool checkTabStop);
  // Visible and enabled up through the parents.
  virtual bool CanFocus() const;
  bool Focused() const;
  virtual void SetFocus();

  bool Showing() const override;
  // Without the scroll bars that the window shows (ScrollBars.h).
  TRect ClientRect() const override;
  // Also places the children anew when the client size changed.
  void SetBounds(Integer left, Integer top, Integer width, Integer height) override;

  // ---- Events.
  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;
  TKeyEvent OnKeyDown;
  TKeyPressEvent OnKeyPress;
  TKeyEvent OnKeyUp;

  // Paints the control and its children on a canvas of the window buffer.
  virtual void PaintTo(TCanvas& canvas);

 protected:
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateWnd();
  virtual void DestroyWnd();
  // The area children are aligned in, from the client rect (a panel takes its bevels off).
  virtual void AdjustClientRect(TRect& rect) const;
  virtual void AlignControls(TControl* control, TRect& rect);
  void ChangeScale(Integer m, Integer d) override;
  void ScaleControls(Integer m, Integer d);

  virtual void DoEnter();
  virtual void DoExit();
  virtual void KeyDown(Word& key, TShiftState shift);
  virtual void KeyUp(Word& key, TShiftState shift);
  virtual void KeyPress(char16_t& key);
  // The key through the form's preview and the control's KeyDown; True when it was eaten.
  bool DoKeyDown(TMessage& message);
  bool DoKeyUp(TMessage& message);
  bool DoKeyPress(TMessage& message);
  // The keys the control handles itself rather than the dialog (WM_GETDLGCODE).
  virtual LRESULT DialogCode() const { return 0; }
  // Dialog keys: the form's default and cancel buttons, Tab, arrows.
  virtual void CMDialogKey(TMessage& message);
  virtual void CMDialogChar(TMessage& message);

  // Paints the control's own face: the background in its colour, then Paint-like work.
  virtual void PaintWindow(TCanvas& canvas);
  void PaintControls(TCanvas& canvas);
  void Loaded() override;

  void AlignControl(TControl* control);
  // Destroys the child controls (the destructor does it; a form does it earlier, while it
  // is still whole).
  void DestroyControls();
  // Sends a message to every child until one answers with a Result other than 0.
  void Broadcast(TMessage& message);
  // Takes the anchor rules of every child anew (after scaling).
  void UpdateChildAnchorRules();

 private:
  friend class TControl;

  void DoAlign(TControl* control, TAlign align, TRect& rect);
  void AnchorChildren();
  void HandleKey(TMessage& message);
  void HandleChar(TMessage& message);
  bool ForwardMouseToChild(TMessage& message);

  HWND FHandle = 0;
  Cardinal FStyle = 0;
  Cardinal FExStyle = 0;
  std::vector<TControl*> FControls;  // painting order: later ones on top
  std::vector<TWinControl*> FTabList;
  Integer FAlignLevel = 0;
  bool FAlignPending = false;
  Integer FBorderWidth = 0;
  bool FTabStop = false;
};

// The window control of a handle, nullptr when the handle is no control's.
TWinControl* FindControl(HWND handle);

// The accelerator character of a caption: the character after a single "&", 0 when none.
char16_t GetHotkey(const String& text);
// Whether the character is the caption's accelerator (case ignored).
bool IsAccel(char16_t key, const String& caption);
// The caption without accelerator marks ("&&" gives "&").
String StripHotkey(const String& text);

// The property record of a property that TControl or TWinControl declares, for the class
// table of a class that publishes it (TypInfo.h): "Left", "Top", "Width", "Height", "Align",
// "Anchors", "AutoSize", "Constraints", "Visible", "Enabled", "Caption", "Text", "Color",
// "ParentColor", "Font", "ParentFont", "ShowHint", "ParentShowHint", "Hint", "Cursor",
// "HelpContext", "DragMode", "TabOrder", "TabStop" and the events "OnClick", "OnDblClick",
// "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnResize", "OnEnter", "OnExit", "OnKeyDown",
// "OnKeyPress", "OnKeyUp". EPropertyError for another name.
TPropInfo PublishedControlProperty(const String& name);

// The mouse: position on the screen and the capture.
class TMouse {
 public:
  TPoint CursorPos() const;
  void SetCursorPos(TPoint pos);
  // The control that has the mouse captured, nullptr when none.
  TControl* Capture() const { return FCapture; }
  void SetCapture(TControl* control);
  Integer DragThreshold() const { return FDragThreshold; }
  void SetDragThreshold(Integer value) { FDragThreshold = value; }
  bool MousePresent() const { return true; }
  Integer WheelScrollLines() const { return 3; }

 private:
  TControl* FCapture = nullptr;
  Integer FDragThreshold = 5;
};

TMouse* Mouse();
