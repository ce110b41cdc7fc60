/*
 * Carries the shared behaviour of controls: messages, bounds, layout, inherited font and colour,
 * focus, keys and painting. A message enters through Perform or WndProc; a windowed control first
 * offers mouse messages to its children without windows, handles keys and focus itself and leaves
 * the rest to TControl. A change of bounds runs SetBounds, then DoSetBounds, then the parent's
 * AlignControl, which places its children through their SetBounds while FAlignLevel holds back
 * nested rounds. FAnchorMove marks such placements by the parent, so that the anchor base in
 * FAnchorRules stays as recorded. Invalidate reports an area to the root form, and PaintTo later
 * paints from parent to child in list order.
 */
#include "platform/vcl/Controls.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>

#include "platform/vcl/Canvas.h"
#include "platform/vcl/CanvasControls.h"
#include "platform/vcl/ClampedSum.h"
#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/ScrollBars.h"
#include "platform/vcl/WinApi.h"
#include "platform/vcl/backend/Backend.h"

namespace {

// The form at the root of a control's parents, nullptr when the root is no form.
TCustomForm* RootForm(const TControl* control) {
  // A control without a parent is its own root, so a form passed in comes back as itself;
  // Invalidate tests for that case.
  const TControl* root = control;
  while (root->Parent() != nullptr) root = root->Parent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(root));
}

// The keys that HandleKey offers to the form when the control does not want them itself. A key
// outside this list ends with the control's own key events.
bool IsDialogKey(Word key) {
  switch (key) {
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_CANCEL: return true;
    default: return false;
  }
}

bool IsArrowKey(Word key) { return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN; }

// A range test, which relies on the system numbering the mouse messages in one block from
// WM_MOUSEMOVE to WM_MOUSEWHEEL.
bool IsMouseMessage(Cardinal msg) { return msg >= WM_MOUSEMOVE && msg <= WM_MOUSEWHEEL; }

// Both halves are read as signed 16-bit numbers, because a captured mouse can be left of or above
// the control: a low word of 0xFFFB gives X = -5.
TPoint MessagePoint(const TMessage& message) { return {LoSmallInt(message.LParam), HiSmallInt(message.LParam)}; }

const TPublishedProperties<TFont> registeredFont(
    {IntegerProperty<TFont>(u"CharSet", &TFont::Charset, &TFont::SetCharset),
     IntegerProperty<TFont>(u"Color", &TFont::Color, &TFont::SetColor),
     IntegerProperty<TFont>(u"Height", &TFont::Height, &TFont::SetHeight),
     StringProperty<TFont>(u"Name", &TFont::Name, &TFont::SetName),
     EnumProperty<TFont>(u"Pitch", u"TFontPitch", {u"fpDefault", u"fpVariable", u"fpFixed"}, &TFont::Pitch,
                         &TFont::SetPitch),
     IntegerProperty<TFont>(u"Size", &TFont::Size, &TFont::SetSize),
     SetProperty<TFont, TFontStyle>(u"Style", u"TFontStyles", &TFont::Style, &TFont::SetStyle, fsStrikeOut)});

const TPublishedProperties<TSizeConstraints> registeredConstraints(
    {IntegerProperty<TSizeConstraints>(u"MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight),
     IntegerProperty<TSizeConstraints>(u"MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth),
     IntegerProperty<TSizeConstraints>(u"MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight),
     IntegerProperty<TSizeConstraints>(u"MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth)});

// TabOrder and TabStop use accessors of TWinControl, so these two entries suit windowed controls,
// while the other accessors belong to TControl. The event entries carry a name and a type but no
// accessor.
std::vector<TPropInfo> ControlPropertyTable() {
  using C = TControl;
  using W = TWinControl;
  return {
      IntegerProperty<C>(u"Left", &C::Left, &C::SetLeft),
      IntegerProperty<C>(u"Top", &C::Top, &C::SetTop),
      IntegerProperty<C>(u"Width", &C::Width, &C::SetWidth),
      IntegerProperty<C>(u"Height", &C::Height, &C::SetHeight),
      EnumProperty<C>(u"Align", u"TAlign", {u"alNone", u"alTop", u"alBottom", u"alLeft", u"alRight", u"alClient", u"alCustom"},
                      &C::Align, &C::SetAlign),
      SetProperty<C, TAnchorKind>(u"Anchors", u"TAnchors", &C::Anchors, &C::SetAnchors, akBottom),
      BoolProperty<C>(u"AutoSize", &C::AutoSize, &C::SetAutoSize),
      ObjectProperty<C, TSizeConstraints>(u"Constraints", u"TSizeConstraints", &C::Constraints, &C::SetConstraints),
      BoolProperty<C>(u"Visible", &C::Visible, &C::SetVisible),
      BoolProperty<C>(u"Enabled", &C::Enabled, &C::SetEnabled),
      StringProperty<C>(u"Caption", &C::Caption, &C::SetCaption),
      StringProperty<C>(u"Text", &C::Text, &C::SetText),
      IntegerProperty<C>(u"Color", &C::Color, &C::SetColor),
      BoolProperty<C>(u"ParentColor", &C::ParentColor, &C::SetParentColor),
      ObjectProperty<C, TFont>(u"Font", u"TFont", &C::Font, &C::SetFont),
      BoolProperty<C>(u"ParentFont", &C::ParentFont, &C::SetParentFont),
      StoredWhen(BoolProperty<C>(u"ShowHint", &C::ShowHint, &C::SetShowHint), &C::IsShowHintStored),
      BoolProperty<C>(u"ParentShowHint", &C::ParentShowHint, &C::SetParentShowHint),
      StringProperty<C>(u"Hint", &C::Hint, &C::SetHint),
      IntegerProperty<C>(u"Cursor", &C::Cursor, &C::SetCursor),
      IntegerProperty<C>(u"HelpContext", &C::HelpContext, &C::SetHelpContext),
      EnumProperty<C>(u"DragMode", u"TDragMode", {u"dmManual", u"dmAutomatic"}, &C::DragMode, &C::SetDragMode),
      IntegerProperty<W>(u"TabOrder", &W::TabOrder, &W::SetTabOrder),
      BoolProperty<W>(u"TabStop", &W::TabStop, &W::SetTabStop),
      EventProperty(u"OnClick", u"TNotifyEvent"),
      EventProperty(u"OnDblClick", u"TNotifyEvent"),
      EventProperty(u"OnMouseDown", u"TMouseEvent"),
      EventProperty(u"OnMouseMove", u"TMouseMoveEvent"),
      EventProperty(u"OnMouseUp", u"TMouseEvent"),
      EventProperty(u"OnResize", u"TNotifyEvent"),
      EventProperty(u"OnEnter", u"TNotifyEvent"),
      EventProperty(u"OnExit", u"TNotifyEvent"),
      EventProperty(u"OnKeyDown", u"TKeyEvent"),
      EventProperty(u"OnKeyPress", u"TKeyPressEvent"),
      EventProperty(u"OnKeyUp", u"TKeyEvent"),
  };
}

}  // namespace

TPropInfo PublishedControlProperty(const String& name) {
  // Built at the first call, so a lookup made during the static initialisation of another unit
  // still finds a complete table.
  static const std::vector<TPropInfo> table = ControlPropertyTable();
  for (const TPropInfo& info : table) {
    if (info.Name == name) return info;
  }
  // An unknown name raises an exception instead of giving an empty entry, so a caller need not
  // test the result.
  throw EPropertyError(u"Property " + name + u" is no control property");
}

// Multiplies in 64 bits and rounds halves away from zero by adding half the denominator to the
// magnitude. For 7 * 3 / 2 the magnitude is (21 + 1) / 2 = 11, and for -7 the result is -11. A
// zero denominator or a result outside Integer gives -1, which a caller cannot tell from a real
// -1.
Integer MulDiv(Integer value, Integer numerator, Integer denominator) {
  if (denominator == 0) return -1;
  Int64 product = static_cast<Int64>(value) * numerator;
  // The sign is set aside and put back at the end, since adding half the denominator to a negative
  // product would round it the other way.
  bool negative = (product < 0) != (denominator < 0);
  Int64 magnitude = (std::llabs(product) + std::llabs(static_cast<Int64>(denominator)) / 2) /
                    std::llabs(static_cast<Int64>(denominator));
  Int64 result = negative ? -magnitude : magnitude;
  if (result > std::numeric_limits<Integer>::max() || result < std::numeric_limits<Integer>::min()) return -1;
  return static_cast<Integer>(result);
}

// Shift and Ctrl come from the key state, where a negative value means the key is down. Alt comes
// from the key message's own data.
TShiftState KeyDataToShiftState(LPARAM keyData) {
  TShiftState shift;
  if (GetKeyState(VK_SHIFT) < 0) shift.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) shift.Include(ssCtrl);
  if ((keyData & KF_ALTDOWN_LPARAM) != 0) shift.Include(ssAlt);
  return shift;
}

TShiftState MouseKeysToShiftState(WPARAM keys) {
  TShiftState shift;
  if (keys & MK_SHIFT) shift.Include(ssShift);
  if (keys & MK_CONTROL) shift.Include(ssCtrl);
  if (keys & MK_LBUTTON) shift.Include(ssLeft);
  if (keys & MK_RBUTTON) shift.Include(ssRight);
  if (keys & MK_MBUTTON) shift.Include(ssMiddle);
  // The key flags of a mouse message have no bit for Alt, so the key state is asked.
  if (GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
  return shift;
}

// For callers with no message at hand: keys and mouse buttons alike come from the key state.
TShiftState KeyboardStateToShiftState() {
  TShiftState shift;
  if (GetKeyState(VK_SHIFT) < 0) shift.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) shift.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) shift.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) shift.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) shift.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) shift.Include(ssMiddle);
  return shift;
}

// ---- TSizeConstraints

void TSizeConstraints::Assign(const TPersistent* source) {
  auto* other = dynamic_cast<const TSizeConstraints*>(source);
  // A source of another type is left to TPersistent::Assign. The fields below are copied directly
  // and not through the setters, which would adjust one limit to another and announce each step;
  // here Change runs once.
  if (other == nullptr) return TPersistent::Assign(source);
  FMaxHeight = other->FMaxHeight;
  FMaxWidth = other->FMaxWidth;
  FMinHeight = other->FMinHeight;
  FMinWidth = other->FMinWidth;
  Change();
}

// A limit of 0 means no limit. A maximum below the minimum pulls the minimum down with it, so the
// limit set last wins: with a minimum of 50, a maximum of 30 makes both 30.
void TSizeConstraints::SetMaxHeight(Integer value) {
  if (value == FMaxHeight) return;
  FMaxHeight = value;
  if (value > 0 && value < FMinHeight) FMinHeight = value;
  Change();
}

void TSizeConstraints::SetMaxWidth(Integer value) {
  if (value == FMaxWidth) return;
  FMaxWidth = value;
  if (value > 0 && value < FMinWidth) FMinWidth = value;
  Change();
}

// The counterpart of SetMaxHeight: a minimum of 80 over a maximum of 60 raises the maximum to 80,
// while a maximum of 0 stays unlimited.
void TSizeConstraints::SetMinHeight(Integer value) {
  if (value == FMinHeight) return;
  FMinHeight = value;
  if (FMaxHeight > 0 && value > FMaxHeight) FMaxHeight = value;
  Change();
}

void TSizeConstraints::SetMinWidth(Integer value) {
  if (value == FMinWidth) return;
  FMinWidth = value;
  if (FMaxWidth > 0 && value > FMaxWidth) FMaxWidth = value;
  Change();
}

// Fits each axis on its own and skips limits that are not positive. With a minimum of 40 and a
// maximum of 100, a width of 130 becomes 100 and a width of 20 becomes 40.
void TSizeConstraints::Apply(Integer& width, Integer& height) const {
  if (FMaxWidth > 0 && width > FMaxWidth) {
    width = FMaxWidth;
  } else if (FMinWidth > 0 && width < FMinWidth) {
    width = FMinWidth;
  }
  if (FMaxHeight > 0 && height > FMaxHeight) {
    height = FMaxHeight;
  } else if (FMinHeight > 0 && height < FMinHeight) {
    height = FMinHeight;
  }
}

void TSizeConstraints::Scale(Integer m, Integer d) {
  // A value of 0 has to stay 0, since it stands for no limit. The fields are written directly, so
  // that the four new limits are announced together.
  auto scale = [m, d](Integer value) { return value > 0 ? MulDiv(value, m, d) : value; };
  FMaxHeight = scale(FMaxHeight);
  FMaxWidth = scale(FMaxWidth);
  FMinHeight = scale(FMinHeight);
  FMinWidth = scale(FMinWidth);
  Change();
}

void TSizeConstraints::Change() {
  if (OnChange) OnChange(this);
}

// ---- TControl

TControl::TControl(TComponent* owner)
    : TComponent(owner),
      FConstraints(std::make_unique<TSizeConstraints>(this)),
      FFont(std::make_unique<TFont>()),
      FControlStyle{csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks} {
  FFont->OnChange = [this](TObject*) { FontChanged(); };
  // New limits apply at once: setting the current bounds again sends them through the constraints.
  // TSizeConstraints::Change ends here.
  FConstraints->OnChange = [this](TObject*) { SetBounds(FLeft, FTop, FWidth, FHeight); };
}

TControl::~TControl() {
  // The mouse holds a plain pointer to the capturing control, which would dangle after this object
  // is gone.
  if (Mouse()->Capture() == this) Mouse()->SetCapture(nullptr);
  if (FParent != nullptr) FParent->RemoveControl(this);
}

// Runs the message at once through the virtual WndProc and returns its Result, which starts as 0.
// Pointers passed in the parameters therefore need to live only until the call returns.
LRESULT TControl::Perform(Cardinal msg, WPARAM wParam, LPARAM lParam) {
  TMessage message{msg, wParam, lParam, 0};
  WndProc(message);
  return message.Result;
}

void TControl::WndProc(TMessage& message) {
  if (IsMouseMessage(message.Msg)) return WMMouse(message);
  switch (message.Msg) {
    case WM_SETTEXT: {
      // LParam carries the address of a String, not of a character buffer; WM_GETTEXT uses it the
      // same way for its answer.
      const String& text = *reinterpret_cast<const String*>(message.LParam);
      if (text != FText) {
        FText = text;
        Perform(CM_TEXTCHANGED);
      }
      message.Result = 1;
      return;
    }
    case WM_GETTEXT:
      *reinterpret_cast<String*>(message.LParam) = FText;
      message.Result = static_cast<LRESULT>(FText.size());
      return;
    case WM_GETTEXTLENGTH: message.Result = static_cast<LRESULT>(FText.size()); return;
    case WM_CANCELMODE:
      if (MouseCapture()) SetMouseCapture(false);
      // Clearing csClicked keeps a button release that still arrives from counting as a click.
      FControlState.Exclude(csLButtonDown).Exclude(csClicked);
      return;
    case CM_PARENTFONTCHANGED: ApplyParentFont(); return;
    case CM_PARENTCOLORCHANGED: ParentColorChanged(); return;
    // These changes need no more than a repaint here. A derived class that reacts further does so
    // in its own WndProc.
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
    case CM_COLORCHANGED:
    case CM_ENABLEDCHANGED:
      Invalidate();
      return;
    case WM_CONTEXTMENU: {
      bool handled = false;
      if (OnContextPopup) OnContextPopup(this, MessagePoint(message), handled);
      message.Result = handled ? 1 : 0;
      return;
    }
    default: DefaultHandler(message);
  }
}

void TControl::DefaultHandler(TMessage&) {}

void TControl::WMMouse(TMessage& message) {
  TShiftState shift = MouseKeysToShiftState(message.WParam);
  TPoint p = MessagePoint(message);
  Cardinal msg = message.Msg;
  bool doubleClick = msg == WM_LBUTTONDBLCLK || msg == WM_RBUTTONDBLCLK || msg == WM_MBUTTONDBLCLK;
  // The system numbers each DBLCLK two above its DOWN, for example 0x203 and 0x201 for the left
  // button.
  if (doubleClick && !FControlStyle.Contains(csDoubleClicks)) msg -= 2;  // the DBLCLK becomes a DOWN
  switch (msg) {
    case WM_LBUTTONDOWN:
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
      // csClicked is remembered until the button comes up; the release makes a Click only when it
      // finds this mark.
      if (FControlStyle.Contains(csClickEvents)) FControlState.Include(csClicked);
      FControlState.Include(csLButtonDown);
      return MouseDown(mbLeft, shift, p.X, p.Y);
    // A double click does not set csClicked, so the release after it raises no further Click.
    // DblClick runs before MouseDown, which gets ssDouble in its shift state.
    case WM_LBUTTONDBLCLK:
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
      if (FControlStyle.Contains(csClickEvents)) DblClick();
      return MouseDown(mbLeft, shift + TShiftState{ssDouble}, p.X, p.Y);
    case WM_LBUTTONUP: {
      if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
      // The mark is read and cleared before Click runs, because a Click handler may handle further
      // messages and must not meet the same mark again. A release outside the client area makes no
      // click, but MouseUp follows in both cases.
      bool clicked = FControlState.Contains(csClicked);
      FControlState.Exclude(csClicked);
      if (clicked && PtInRect(ClientRect(), p)) Click();
      FControlState.Exclude(csLButtonDown);
      return MouseUp(mbLeft, shift, p.X, p.Y);
    }
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: return MouseDown(mbRight, shift, p.X, p.Y);
    case WM_RBUTTONUP: return MouseUp(mbRight, shift, p.X, p.Y);
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: return MouseDown(mbMiddle, shift, p.X, p.Y);
    case WM_MBUTTONUP: return MouseUp(mbMiddle, shift, p.X, p.Y);
    case WM_MOUSEMOVE: return MouseMove(shift, p.X, p.Y);
    case WM_MOUSEWHEEL: {
      // The wheel's turn is signed: a high word of 0xFF88 is -120.
      auto delta = static_cast<std::int16_t>(HiWord(message.WParam));
      if (DoMouseWheel(MouseKeysToShiftState(LoWord(message.WParam)), delta, p)) {
        message.Result = 1;
      } else if (FParent != nullptr) {
        message.Result = FParent->Perform(WM_MOUSEWHEEL, message.WParam, message.LParam);
      }
      return;
    }
    default: return;
  }
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == FParent) return;
  if (parent == this) throw EInvalidOperation(u"A control cannot have itself as its parent");
  // RemoveControl also takes the focus away and clears FParent, so the control never stands in the
  // lists of two parents.
  if (FParent != nullptr) FParent->RemoveControl(this);
  if (parent != nullptr) {
    parent->InsertControl(this);
    UpdateAnchorRules();
  }
}

void TControl::SetLeft(Integer value) { SetBounds(value, FTop, FWidth, FHeight); }
void TControl::SetTop(Integer value) { SetBounds(FLeft, value, FWidth, FHeight); }
void TControl::SetWidth(Integer value) { SetBounds(FLeft, FTop, value, FHeight); }
void TControl::SetHeight(Integer value) { SetBounds(FLeft, FTop, FWidth, value); }
void TControl::SetBoundsRect(const TRect& rect) { SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height()); }

// Settles the size in a fixed order: automatic size, constraints, then CanResize, whose answer is
// used as it comes. With a maximum width of 100 and a current width of 100, a request for 130
// becomes 100; if nothing else differs, the call ends without a repaint or a new layout. While
// loading, automatic size and CanResize are skipped but the constraints still apply.
void TControl::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  bool loading = ComponentState().Contains(csLoading);
  Integer w = width;
  Integer h = height;
  // CanAutoSize works on copies, so a refusal leaves the requested size as it was.
  if (FAutoSize && !loading && CanAutoSize(w, h)) {
    width = w;
    height = h;
  }
  FConstraints->Apply(width, height);
  w = width;
  h = height;
  if (!loading && (width != FWidth || height != FHeight)) {
    if (CanResize(w, h)) {
      width = w;
      height = h;
    } else {
      // A refused size keeps the old width and height, but a new position still takes effect.
      width = FWidth;
      height = FHeight;
    }
  }
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  DoSetBounds(left, top, width, height);
}

void TControl::DoSetBounds(Integer left, Integer top, Integer width, Integer height) {
  bool resized = width != FWidth || height != FHeight;
  // Invalidate uses the current bounds, so it is called once for the place the control leaves and
  // again for the one it takes.
  Invalidate();
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  Invalidate();
  // A move made by the parent must not become the new anchor base, or the next layout would start
  // from its own result. Other moves do set a new base.
  if (!FAnchorMove) UpdateAnchorRules();
  // During a layout of the parent this only marks a pending request, since the parent's
  // FAlignLevel is above 0 then.
  RequestAlign();
  if (resized && !ComponentState().Contains(csLoading)) Resize();
}

TRect TControl::ClientRect() const { return Rect(0, 0, FWidth, FHeight); }

// Adds the part of the width that is not client area: with a width of 200 and a client width of
// 183, a request for 100 sets the width to 117.
void TControl::SetClientWidth(Integer value) { SetWidth(value + FWidth - ClientWidth()); }
void TControl::SetClientHeight(Integer value) { SetHeight(value + FHeight - ClientHeight()); }

// Adds up the positions along the parents as far as the root. ClampedSum is used because positions
// at the ends of the Integer range would overflow a plain addition.
TPoint TControl::ClientOrigin() const {
  if (FParent == nullptr) return {FLeft, FTop};
  TPoint origin = FParent->ClientOrigin();
  return {ClampedSum(origin.X, FLeft), ClampedSum(origin.Y, FTop)};
}

TPoint TControl::ClientToScreen(TPoint point) const {
  TPoint origin = ClientOrigin();
  return {ClampedSum(point.X, origin.X), ClampedSum(point.Y, origin.Y)};
}

TPoint TControl::ScreenToClient(TPoint point) const {
  TPoint origin = ClientOrigin();
  return {ClampedDifference(point.X, origin.X), ClampedDifference(point.Y, origin.Y)};
}

// Adds the position of each control on the way up to the given parent. With nullptr it takes one
// step, which gives the coordinates of the direct parent. If the given control is no ancestor, the
// walk ends at the root.
TPoint TControl::ClientToParent(TPoint point, const TWinControl* parent) const {
  for (const TControl* control = this; control != parent && control->FParent != nullptr; control = control->FParent) {
    point.X += control->FLeft;
    point.Y += control->FTop;
    if (parent == nullptr) break;
  }
  return point;
}

void TControl::SetAlign(TAlign value) {
  if (value == FAlign) return;
  FAlign = value;
  // An aligned control is placed by DoAlign and passed over by AnchorChildren, so its anchors
  // return to left and top. Going back to alNone does not bring the earlier anchors back.
  if (value != alNone && value != alCustom) FAnchors = TAnchors{akLeft, akTop};
  RequestAlign();
}

void TControl::SetAnchors(TAnchors value) {
  if (value == FAnchors) return;
  FAnchors = value;
  UpdateAnchorRules();
}

// Records the bounds together with the parent's client size at that moment. AnchorChildren
// measures a later change of the parent's size against this pair, so the two have to be taken
// together.
void TControl::UpdateAnchorRules() {
  FAnchorRules.Bounds = BoundsRect();
  if (FParent != nullptr) {
    TRect client = FParent->ClientRect();
    FAnchorRules.ParentSize = {client.Width(), client.Height()};
  }
}

void TControl::SetAutoSize(bool value) {
  if (value == FAutoSize) return;
  FAutoSize = value;
  if (value) AdjustSize();
}

bool TControl::CanAutoSize(Integer&, Integer&) { return true; }

void TControl::AdjustSize() {
  if (ComponentState().Contains(csLoading)) return;
  // Setting the same bounds again is enough, because SetBounds asks CanAutoSize for the size
  // first.
  SetBounds(FLeft, FTop, FWidth, FHeight);
}

bool TControl::CanResize(Integer& newWidth, Integer& newHeight) {
  bool resize = true;
  if (OnCanResize) OnCanResize(this, newWidth, newHeight, resize);
  return resize;
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::ScaleBy(Integer m, Integer d) {
  if (m == d || d == 0) return;
  ChangeScale(m, d);
}

// Scales the edges and takes the size from their difference, so that neighbours still touch. At
// 3/2, Left 5 and Width 5 give x = 8 and a right edge of 15, so the width is 7; a neighbour at 10
// also moves to 15. Scaling the width alone would give 8 and an overlap of one pixel.
void TControl::ChangeScale(Integer m, Integer d) {
  if (m == d || d == 0) return;
  Integer x = MulDiv(FLeft, m, d);
  Integer y = MulDiv(FTop, m, d);
  Integer w = FControlStyle.Contains(csFixedWidth) ? FWidth
                                                   : ClampedDifference(MulDiv(ClampedSum(FLeft, FWidth), m, d), x);
  Integer h = FControlStyle.Contains(csFixedHeight) ? FHeight
                                                    : ClampedDifference(MulDiv(ClampedSum(FTop, FHeight), m, d), y);
  // The handler is taken off while the limits are scaled, because it would apply the new limits to
  // the old bounds before SetBounds below sets the new ones.
  FConstraints->OnChange = nullptr;
  FConstraints->Scale(m, d);
  FConstraints->OnChange = [this](TObject*) { SetBounds(FLeft, FTop, FWidth, FHeight); };
  SetBounds(x, y, w, h);
  // A font taken from the parent is scaled with the parent's. Scaling it here too would run
  // FontChanged and end ParentFont.
  if (!FParentFont) FFont->SetHeight(MulDiv(FFont->Height(), m, d));
}

void TControl::SetVisible(bool value) {
  if (value == FVisible) return;
  // Invalidate does nothing for a hidden control, so this call covers hiding, and the one after
  // the change covers showing.
  Invalidate();
  FVisible = value;
  Perform(CM_VISIBLECHANGED, value ? 1 : 0);
  Invalidate();
  // DoAlign leaves out hidden controls, so the siblings have to be laid out again.
  RequestAlign();
}

void TControl::Show() { SetVisible(true); }
void TControl::Hide() { SetVisible(false); }

void TControl::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  Perform(CM_ENABLEDCHANGED);
}

// A plain control without a parent never counts as showing; TWinControl overrides this, so that a
// root window can.
bool TControl::Showing() const { return FVisible && FParent != nullptr && FParent->Showing(); }

void TControl::SetText(const String& value) {
  // Compares with the answer to WM_GETTEXT and not with FText, since a derived class may keep its
  // text elsewhere, as the combo box does in its edit part.
  if (value == GetText()) return;
  Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(&value));
}

String TControl::GetText() const {
  String text;
  const_cast<TControl*>(this)->Perform(WM_GETTEXT, 0, reinterpret_cast<LPARAM>(&text));
  return text;
}

void TControl::SetColor(TColor value) {
  if (value != FColor) {
    FColor = value;
    Perform(CM_COLORCHANGED);
    if (auto* self = dynamic_cast<TWinControl*>(this)) {
      TMessage message{CM_PARENTCOLORCHANGED, 0, 0, 0};
      // The children that follow the parent's colour take it in ParentColorChanged, and their own
      // SetColor tells the next level.
      for (Integer i = 0; i < self->ControlCount(); ++i) self->Controls(i)->WndProc(message);
    }
  }
  FParentColor = false;
}

void TControl::SetParentColor(bool value) {
  if (value == FParentColor) return;
  FParentColor = value;
  if (value) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (!FParentColor || FParent == nullptr) return;
  SetColor(FParent->Color());
  // SetColor has just cleared the flag, as it does for a colour set directly; it is put back so
  // that the control goes on following its parent.
  FParentColor = true;
}

void TControl::SetFont(const TFont* value) {
  if (value != nullptr) FFont->Assign(value);
}

void TControl::SetBiDiMode(TBiDiMode value) {
  if (value == FBiDiMode) return;
  FBiDiMode = value;
  Perform(CM_BIDIMODECHANGED);
}

void TControl::SetParentFont(bool value) {
  if (value == FParentFont) return;
  FParentFont = value;
  if (value) ApplyParentFont();
}

void TControl::ApplyParentFont() {
  if (!FParentFont || FParent == nullptr) return;
  // Assigning can change the font in several steps, and each would reach FontChanged, which clears
  // FParentFont. The flag mutes those calls, and the change is announced once afterwards.
  FApplyingParentFont = true;
  FFont->Assign(FParent->Font());
  FApplyingParentFont = false;
  AnnounceFontChange();
}

void TControl::FontChanged() {
  if (FApplyingParentFont) return;  // ApplyParentFont announces the change once the font is whole
  // A change that does not come from ApplyParentFont gives the control a font of its own.
  FParentFont = false;
  AnnounceFontChange();
}

void TControl::AnnounceFontChange() {
  Perform(CM_FONTCHANGED);
  if (auto* self = dynamic_cast<TWinControl*>(this)) {
    // Each child decides by its own ParentFont whether to take the font; one that does announces
    // it to its own children in turn.
    for (Integer i = 0; i < self->ControlCount(); ++i) self->Controls(i)->Perform(CM_PARENTFONTCHANGED);
  }
  if (FAutoSize) AdjustSize();
}

void TControl::SetShowHint(bool value) {
  FShowHint = value;
  FParentShowHint = false;
}

void TControl::SetParentShowHint(bool value) {
  FParentShowHint = value;
  if (value && FParent != nullptr) FShowHint = FParent->ShowHint();
}

void TControl::SetCursor(TCursor value) {
  if (value == FCursor) return;
  FCursor = value;
  Perform(CM_CURSORCHANGED);
}

// Gives the part of the control that its parents leave uncovered by their edges, in the root's
// client coordinates. Each step moves the rectangle into the parent's coordinates and clips it
// there: a child at Left 80 with a width of 50, in a panel 100 wide, keeps 80 to 100.
TRect TControl::WindowRect() const {
  TRect rect = Rect(0, 0, FWidth, FHeight);
  const TControl* control = this;
  while (control->FParent != nullptr) {
    OffsetRect(rect, control->FLeft, control->FTop);
    const TWinControl* parent = control->FParent;
    TRect parentArea = Rect(0, 0, parent->FWidth, parent->FHeight);
    // For the root the client area is the limit, so that its scroll bars are left out.
    if (parent->FParent == nullptr) parentArea = parent->ClientRect();
    IntersectRect(rect, rect, parentArea);
    control = parent;
  }
  return rect;
}

// Marks the visible part for a later repaint by the root form. Nothing happens when the control is
// hidden, has no form at its root or is that form itself.
void TControl::Invalidate() {
  if (!FVisible) return;
  TCustomForm* form = RootForm(this);
  if (form == nullptr || form == this) return;
  TRect area = WindowRect();
  if (!area.IsEmpty()) form->InvalidateArea(area);
}

void TControl::Update() {
  if (TCustomForm* form = RootForm(this)) form->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

void TControl::BringToFront() {
  if (FParent == nullptr) return;
  // The list order is the stacking order: PaintControls paints from the front of the list, so the
  // last control lies on top, and ControlAtPos searches from the end.
  auto& list = FParent->FControls;
  std::erase(list, this);
  list.push_back(this);
  Invalidate();
}

void TControl::SendToBack() {
  if (FParent == nullptr) return;
  auto& list = FParent->FControls;
  std::erase(list, this);
  list.insert(list.begin(), this);
  Invalidate();
}

bool TControl::MouseCapture() const { return Mouse()->Capture() == this; }

void TControl::SetMouseCapture(bool value) {
  // Releasing does nothing when another control holds the capture, so a control cannot end a
  // capture it does not have.
  if (value == MouseCapture()) return;
  Mouse()->SetCapture(value ? this : nullptr);
}

void TControl::BeginDrag(bool, Integer) {}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, Integer x, Integer y) {
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

bool TControl::DoMouseWheel(TShiftState shift, Integer wheelDelta, TPoint mousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
  return handled;
}

void TControl::RequestAlign() {
  if (FParent != nullptr) FParent->AlignControl(this);
}

// Catches up on what was held back during loading: the anchor base is taken from the loaded
// bounds, the parent's font and colour are fetched, and the automatic size is worked out.
void TControl::Loaded() {
  TComponent::Loaded();
  UpdateAnchorRules();
  if (FParentFont) ApplyParentFont();
  if (FParentColor) ParentColorChanged();
  if (FAutoSize) AdjustSize();
}

void TControl::SetName(const String& name) {
  // The text follows the name as long as the two are equal, which means that no other text was
  // given. This has to be decided before SetName changes the name. During loading the text is left
  // alone.
  bool changeText = FControlStyle.Contains(csSetCaption) && !ComponentState().Contains(csLoading) &&
                    Name() == GetText() && (Owner() == nullptr || !Owner()->ComponentState().Contains(csLoading));
  TComponent::SetName(name);
  if (changeText) SetText(name);
}

// ---- TWinControl

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // The children go first, while this object is still a complete windowed control that
  // RemoveControl can work on.
  DestroyControls();
  DestroyHandle();
  // Leaves the parent while still a windowed control, so that the form and the screen let go
  // of the focus they hold on it (TControl's destructor no longer knows what it was).
  if (Parent() != nullptr) Parent()->RemoveControl(this);
}

void TWinControl::DestroyControls() {
  // The list is read anew each time, because freeing a child may change it. The child leaves the
  // list before it is freed, so its destructor finds no parent to leave.
  while (!FControls.empty()) {
    TControl* child = FControls.back();
    RemoveControl(child);
    child->Free();
  }
}

// The window is made at the first request. FHandle is set before CreateParams and CreateWnd run,
// so that a call of Handle from either gets the new handle instead of starting over.
HWND TWinControl::Handle() {
  if (FHandle != 0) return FHandle;
  FHandle = AllocateControlHandle(this);
  TCreateParams params;
  CreateParams(params);
  FStyle = params.Style;
  FExStyle = params.ExStyle;
  CreateWnd();
  return FHandle;
}

void TWinControl::CreateParams(TCreateParams& params) {
  params.Caption = GetText();
  params.Style = WS_CHILD | WS_CLIPSIBLINGS;
  if (FTabStop) params.Style |= WS_TABSTOP;
  if (Visible()) params.Style |= WS_VISIBLE;
  if (!Enabled()) params.Style |= WS_DISABLED;
  params.X = Left();
  params.Y = Top();
  params.Width = Width();
  params.Height = Height();
  // Asking for the parent's handle creates the parent's window first when it has none yet.
  if (Parent() != nullptr) params.WndParent = Parent()->Handle();
}

TRect TWinControl::ClientRect() const {
  TRect rect = TControl::ClientRect();
  if (FHandle == 0) return rect;
  // Scroll bars belong to the handle, so a control without one has its full area. The lower bound
  // of 0 keeps a control narrower than the bar from getting a negative width.
  if (ScrollBarShown(FHandle, SB_VERT)) rect.Right = std::max(0, rect.Right - GetWindowMetric(SM_CXVSCROLL));
  if (ScrollBarShown(FHandle, SB_HORZ)) rect.Bottom = std::max(0, rect.Bottom - GetWindowMetric(SM_CYHSCROLL));
  return rect;
}

void TWinControl::CreateWnd() {}

void TWinControl::DestroyWnd() {}

void TWinControl::DestroyHandle() {
  if (FHandle == 0) return;
  // DestroyWnd runs while the handle still works, so that an override can read what it needs from
  // the window. The focus and the scroll bars are let go before the handle is released.
  DestroyWnd();
  if (::GetFocus() == FHandle) ::SetFocus(0);
  ForgetScrollBars(FHandle);
  ReleaseHandle(FHandle);
  FHandle = 0;
}

// Makes a new window with the present settings. DestroyHandle drops the focus and nothing here
// gives it back, so a caller that wants to keep it has to restore it. Without a window nothing is
// done, since the next call of Handle reads the settings anyway.
void TWinControl::RecreateWnd() {
  if (FHandle == 0) return;
  DestroyHandle();
  Handle();
}

void TWinControl::SetWindowStyle(Cardinal style) {
  FStyle = style;
}

TControl* TWinControl::Controls(Integer index) const {
  if (index < 0 || index >= ControlCount()) throw EListError(u"Control index out of bounds");
  return FControls[static_cast<size_t>(index)];
}

void TWinControl::InsertControl(TControl* control) {
  FControls.push_back(control);
  // The parent has to be set first, because ApplyParentFont, ParentColorChanged and Invalidate
  // read it.
  control->FParent = this;
  if (auto* win = dynamic_cast<TWinControl*>(control)) FTabList.push_back(win);
  if (control->FParentFont) control->ApplyParentFont();
  if (control->FParentColor) control->ParentColorChanged();
  if (control->FParentShowHint) control->FShowHint = ShowHint();
  control->Invalidate();
  Realign();
}

void TWinControl::RemoveControl(TControl* control) {
  auto found = std::find(FControls.begin(), FControls.end(), control);
  if (found == FControls.end()) return;
  if (auto* win = dynamic_cast<TWinControl*>(control)) {
    // The form lets go of the focus while the control is still in the lists and linked to its
    // parent.
    if (TCustomForm* form = RootForm(this)) form->DefocusControl(win, true);
  }
  // This has to come before FParent is cleared, since Invalidate finds the form and the area
  // through the parents.
  control->Invalidate();
  FControls.erase(found);
  std::erase(FTabList, control);
  control->FParent = nullptr;
  Realign();
}

bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c != nullptr; c = c->Parent()) {
    if (c == this) return true;
  }
  return false;
}

TControl* TWinControl::ControlAtPos(TPoint pos, bool allowDisabled, bool allowWinControls) const {
  // Runs from the last control to the first, so the topmost one at the point is found. One that is
  // skipped lets the search go on to those beneath it.
  for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
    TControl* control = *it;
    if (!control->Visible() || (!allowDisabled && !control->Enabled())) continue;
    if (!allowWinControls && dynamic_cast<TWinControl*>(control) != nullptr) continue;
    if (PtInRect(control->BoundsRect(), pos)) return control;
  }
  return nullptr;
}

// Looks at the direct children alone and ignores the case of the letters a to z. A child without a
// name never matches.
TControl* TWinControl::FindChildControl(const String& name) const {
  for (TControl* control : FControls) {
    String a = control->Name();
    String b = name;
    std::transform(a.begin(), a.end(), a.begin(), [](char16_t c) { return (c >= u'a' && c <= u'z') ? c - 32 : c; });
    std::transform(b.begin(), b.end(), b.begin(), [](char16_t c) { return (c >= u'a' && c <= u'z') ? c - 32 : c; });
    if (!a.empty() && a == b) return control;
  }
  return nullptr;
}

void TWinControl::DisableAlign() { ++FAlignLevel; }

void TWinControl::EnableAlign() {
  if (FAlignLevel > 0) --FAlignLevel;
  // Calls of DisableAlign nest: the layout runs when the last one is undone, and then only if a
  // request came in meanwhile.
  if (FAlignLevel == 0 && FAlignPending) Realign();
}

void TWinControl::Realign() { AlignControl(nullptr); }

void TWinControl::SetBorderWidth(Integer value) {
  if (value == FBorderWidth) return;
  FBorderWidth = value;
  Invalidate();
  Realign();
}

void TWinControl::AlignControl(TControl* control) {
  if (FAlignLevel > 0 || ComponentState().Contains(csDestroying)) {
    FAlignPending = true;
    return;
  }
  FAlignPending = false;
  TRect rect = ClientRect();
  AdjustClientRect(rect);
  // Placing a child calls back here through RequestAlign. The raised level turns those calls into
  // a pending mark instead of an endless recursion.
  DisableAlign();
  AlignControls(control, rect);
  AnchorChildren();
  // EnableAlign is not used here, because the placements of this very round have set the pending
  // mark and it would start another round. The mark is dropped instead.
  --FAlignLevel;
  FAlignPending = false;
}

void TWinControl::AdjustClientRect(TRect& rect) const { InflateRect(rect, -FBorderWidth, -FBorderWidth); }

void TWinControl::AlignControls(TControl* control, TRect& rect) {
  // The order decides who gets the corners: top and bottom strips take the full width, left and
  // right share the height between them, and alClient gets what remains of rect.
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) DoAlign(control, align, rect);
}

namespace {

// The platform's order of two controls of one alignment: whether c1 goes before c2.
bool InsertBefore(const TControl* c1, const TControl* c2, TAlign align) {
  // Compares the edges on the side of the alignment. On a tie, top and left put the newcomer
  // behind the one already listed, while bottom and right put it before.
  switch (align) {
    case alTop: return c1->Top() < c2->Top();
    case alBottom: return c1->Top() + c1->Height() >= c2->Top() + c2->Height();
    case alLeft: return c1->Left() < c2->Left();
    case alRight: return c1->Left() + c1->Width() >= c2->Left() + c2->Width();
    default: return false;
  }
}

}  // namespace

void TWinControl::DoAlign(TControl* control, TAlign align, TRect& rect) {
  std::vector<TControl*> list;
  // The control that asked for the layout enters the list first, and its siblings are then sorted
  // in around it by position.
  if (control != nullptr && control->Visible() && control->Align() == align) list.push_back(control);
  for (TControl* child : FControls) {
    if (child == control || child->Align() != align || !child->Visible()) continue;
    size_t j = 0;
    while (j < list.size() && !InsertBefore(child, list[j], align)) ++j;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(j), child);
  }
  for (TControl* child : list) {
    // Keeps DoSetBounds from taking this placement as a new anchor base.
    child->FAnchorMove = true;
    switch (align) {
      case alTop:
        child->SetBounds(rect.Left, rect.Top, rect.Width(), child->Height());
        // The child's height is read again after SetBounds, since constraints or automatic size
        // may have changed it. A child that ends up 30 high in an area starting at 0 leaves the
        // next one to start at 30.
        rect.Top += child->Height();
        break;
      case alBottom:
        child->SetBounds(rect.Left, rect.Bottom - child->Height(), rect.Width(), child->Height());
        rect.Bottom -= child->Height();
        break;
      case alLeft:
        child->SetBounds(rect.Left, rect.Top, child->Width(), rect.Height());
        rect.Left += child->Width();
        break;
      case alRight:
        child->SetBounds(rect.Right - child->Width(), rect.Top, child->Width(), rect.Height());
        rect.Right -= child->Width();
        break;
      // The area is not reduced here, so several alClient children all cover the same rectangle.
      case alClient: child->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height()); break;
      default: break;
    }
    child->FAnchorMove = false;
  }
}

void TWinControl::AnchorChildren() {
  TRect client = ClientRect();
  TSize size{client.Width(), client.Height()};
  for (TControl* child : FControls) {
    if (child->Align() != alNone) continue;
    const TControl::TAnchorRules& rules = child->FAnchorRules;
    if (rules.ParentSize == size) continue;
    // Rules taken before the parent had a size, or while it loads, are taken anew.
    if (ComponentState().Contains(csLoading) || rules.ParentSize == TSize{}) {
      child->UpdateAnchorRules();
      continue;
    }
    TAnchors anchors = child->Anchors();
    Integer dx = size.cx - rules.ParentSize.cx;
    Integer dy = size.cy - rules.ParentSize.cy;
    // The calculation starts from the recorded bounds, not the present ones, so that rounding is
    // not carried from one resize to the next.
    TRect b = rules.Bounds;
    Integer left = b.Left;
    Integer width = b.Width();
    if (anchors.Contains(akRight)) {
      if (anchors.Contains(akLeft)) {
        // With both sides anchored the width takes up the change: a parent going from 200 to 260
        // turns a width of 100 into 160. With the right side alone, the same change moves a left
        // edge of 90 to 150.
        width += dx;
      } else {
        left += dx;
      }
    } else if (!anchors.Contains(akLeft)) {
      // Without either side the centre keeps its proportion. For a left edge of 50, a width of 100
      // and a parent going from 200 to 260, the centre moves from 100 to 130 and the left edge to
      // 80.
      left = MulDiv(b.Left + b.Width() / 2, size.cx, rules.ParentSize.cx) - width / 2;
    }
    Integer top = b.Top;
    Integer height = b.Height();
    if (anchors.Contains(akBottom)) {
      if (anchors.Contains(akTop)) {
        height += dy;
      } else {
        top += dy;
      }
    } else if (!anchors.Contains(akTop)) {
      top = MulDiv(b.Top + b.Height() / 2, size.cy, rules.ParentSize.cy) - height / 2;
    }
    child->FAnchorMove = true;
    child->SetBounds(left, top, width, height);
    child->FAnchorMove = false;
  }
}

void TWinControl::SetBounds(Integer left, Integer top, Integer width, Integer height) {
  TRect before = ClientRect();
  TControl::SetBounds(left, top, width, height);
  TRect after = ClientRect();
  // The children are laid out again when the client size changed; a plain move leaves their
  // positions in the parent as they are.
  if (before.Width() != after.Width() || before.Height() != after.Height()) Realign();
}

void TWinControl::ChangeScale(Integer m, Integer d) {
  if (m == d || d == 0) return;
  // The layout is held back until the children and the control itself are scaled, as either step
  // alone would start one with mixed sizes.
  DisableAlign();
  ScaleControls(m, d);
  TControl::ChangeScale(m, d);
  // The anchor bases are taken again against the new client size. Otherwise the layout started by
  // EnableAlign would stretch children that are already scaled.
  UpdateChildAnchorRules();
  EnableAlign();
}

void TWinControl::UpdateChildAnchorRules() {
  for (TControl* child : FControls) child->UpdateAnchorRules();
}

void TWinControl::ScaleControls(Integer m, Integer d) {
  // Works on a copy, because scaling runs resize handlers that may add or remove controls.
  std::vector<TControl*> children = FControls;
  for (TControl* child : children) {
    child->FAnchorMove = true;
    child->ChangeScale(m, d);
    child->FAnchorMove = false;
  }
}

Integer TWinControl::TabOrder() const {
  if (Parent() == nullptr) return -1;
  const auto& list = Parent()->FTabList;
  auto found = std::find(list.begin(), list.end(), this);
  return found == list.end() ? -1 : static_cast<Integer>(found - list.begin());
}

void TWinControl::SetTabOrder(Integer value) {
  if (Parent() == nullptr) return;
  auto& list = Parent()->FTabList;
  Integer current = TabOrder();
  if (current < 0) return;
  Integer count = static_cast<Integer>(list.size());
  // A value outside the list means the last place.
  if (value < 0 || value >= count) value = count - 1;
  if (value == current) return;
  list.erase(list.begin() + current);
  // The place counts in the list without the control: moving A to 2 in A B C D first leaves B C D
  // and then gives B C A D.
  list.insert(list.begin() + value, this);
}

void TWinControl::SetTabStop(bool value) {
  FTabStop = value;
  if (value) {
    FStyle |= WS_TABSTOP;
  } else {
    FStyle &= ~WS_TABSTOP;
  }
}

// Lists each child directly before its own descendants, so the tab order goes into a container
// before it moves on to the next sibling.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
  for (TWinControl* child : FTabList) {
    list.push_back(child);
    child->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop,
                                          bool checkParent) const {
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  Integer count = static_cast<Integer>(list.size());
  auto found = std::find(list.begin(), list.end(), current);
  // When current is not in the list, the start is chosen so that the first step lands on the end
  // wanted: with 4 controls, going forward starts at 3 and tries 0, going back starts at 0 and
  // tries 3.
  Integer start = found == list.end() ? (goForward ? count - 1 : 0) : static_cast<Integer>(found - list.begin());
  Integer i = start;
  // The test comes after the step, so the start itself is tried last. A sole suitable control is
  // therefore returned even when it is the current one.
  do {
    i = goForward ? (i + 1) % count : (i + count - 1) % count;
    TWinControl* candidate = list[static_cast<size_t>(i)];
    if (candidate->CanFocus() && (!checkTabStop || candidate->TabStop()) &&
        (!checkParent || candidate->Parent() == this)) {
      return candidate;
    }
  } while (i != start);
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop) {
  // When tab stops are ignored, the search is limited to the direct children, so the focus stays
  // within the group.
  TWinControl* next = FindNextControl(current, goForward, checkTabStop, !checkTabStop);
  if (next != nullptr) next->SetFocus();
}

bool TWinControl::CanFocus() const {
  TCustomForm* form = GetParentForm(this);
  if (form == nullptr) return false;
  // A hidden or disabled parent on the way up rules out the focus as well. The form itself is not
  // tested, since the walk stops on reaching it.
  for (const TControl* control = this; control != form; control = control->Parent()) {
    if (control == nullptr || !control->Visible() || !control->Enabled()) return false;
  }
  return true;
}

bool TWinControl::Focused() const { return FHandle != 0 && ::GetFocus() == FHandle; }

void TWinControl::SetFocus() {
  if (TCustomForm* form = GetParentForm(this); form != nullptr && form != this) {
    // The form makes the change, so that it can keep track of its focused control. A form, or a
    // control outside one, takes the system focus directly.
    form->FocusControl(this);
    return;
  }
  ::SetFocus(Handle());
}

bool TWinControl::Showing() const {
  if (Parent() == nullptr) return Visible();
  return Visible() && Parent()->Showing();
}

void TWinControl::WndProc(TMessage& message) {
  // Children without a window have no messages of their own, so their parent passes mouse messages
  // on before looking at them itself.
  if (IsMouseMessage(message.Msg) && ForwardMouseToChild(message)) return;
  switch (message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return HandleKey(message);
    case WM_KEYUP:
    case WM_SYSKEYUP: DoKeyUp(message); return;
    case WM_CHAR:
    case WM_SYSCHAR: return HandleChar(message);
    case WM_GETDLGCODE: message.Result = DialogCode(); return;
    case WM_SETFOCUS:
      if (TCustomForm* form = GetParentForm(this); form != nullptr && form != this) form->SetFocusedControl(this);
      Invalidate();
      return;
    case WM_KILLFOCUS: Invalidate(); return;
    case CM_ENTER: DoEnter(); return;
    case CM_EXIT: DoExit(); return;
    case CM_DIALOGKEY: return CMDialogKey(message);
    case CM_DIALOGCHAR: return CMDialogChar(message);
    case CM_FOCUSCHANGED: Broadcast(message); message.Result = 0; return;
    case CM_ENABLEDCHANGED:
      if (Enabled()) {
        FStyle &= ~WS_DISABLED;
      } else {
        // FStyle is kept in step with the property. A control that gets disabled gives up the
        // focus, as does one that gets hidden below.
        FStyle |= WS_DISABLED;
        if (TCustomForm* form = GetParentForm(this); form != nullptr && form != this) form->DefocusControl(this, false);
      }
      Invalidate();
      return;
    case CM_VISIBLECHANGED:
      if (Visible()) {
        FStyle |= WS_VISIBLE;
      } else {
        FStyle &= ~WS_VISIBLE;
        if (TCustomForm* form = GetParentForm(this); form != nullptr && form != this) form->DefocusControl(this, false);
      }
      Perform(CM_SHOWINGCHANGED);
      return;
    default: TControl::WndProc(message);
  }
}

bool TWinControl::ForwardMouseToChild(TMessage& message) {
  TControl* capture = Mouse()->Capture();
  TControl* target = nullptr;
  if (capture != nullptr) {
    // During a capture the point is not tested, so a captured child also gets moves and releases
    // outside its bounds. When the capture lies elsewhere, no child is chosen.
    if (capture != this && capture->Parent() == this && dynamic_cast<TWinControl*>(capture) == nullptr) target = capture;
  } else {
    target = ControlAtPos(MessagePoint(message), false, false);
  }
  if (target == nullptr) return false;
  TPoint p = MessagePoint(message);
  // The point is turned into the child's coordinates: (50, 20) for a child at (40, 10) becomes
  // (10, 10).
  LPARAM lParam = message.Msg == WM_MOUSEWHEEL ? message.LParam : MakeLParam(p.X - target->Left(), p.Y - target->Top());
  message.Result = target->Perform(message.Msg, message.WParam, lParam);
  return true;
}

void TWinControl::HandleKey(TMessage& message) {
  // The key events come first, and a handler that sets the key to 0 ends the matter here.
  if (DoKeyDown(message)) return;
  auto key = static_cast<Word>(message.WParam);
  if (!IsDialogKey(key)) return;
  LRESULT code = DialogCode();
  // CM_WANTSPECIALKEY is sent when the dialog code has not already claimed the key. A key that is
  // wanted stays with the control and never reaches the form as CM_DIALOGKEY.
  bool wanted = (code & DLGC_WANTALLKEYS) != 0 || (key == VK_TAB && (code & DLGC_WANTTAB) != 0) ||
                (IsArrowKey(key) && (code & DLGC_WANTARROWS) != 0) || Perform(CM_WANTSPECIALKEY, key) != 0;
  if (wanted) return;
  TCustomForm* form = GetParentForm(this);
  if (form != nullptr && form->Perform(CM_DIALOGKEY, key, message.LParam) != 0) message.Result = 1;
}

void TWinControl::HandleChar(TMessage& message) {
  if (message.Msg == WM_CHAR && DoKeyPress(message)) return;
  auto ch = static_cast<char16_t>(message.WParam);
  if (ch < 0x20) return;
  // A control that takes characters keeps them from being tried as accelerators. WM_SYSCHAR passes
  // by both this test and the key press event, so Alt with a letter still reaches the form.
  if (message.Msg == WM_CHAR && (DialogCode() & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) != 0) return;
  TCustomForm* form = GetParentForm(this);
  if (form != nullptr && form->Perform(CM_DIALOGCHAR, ch, message.LParam) != 0) message.Result = 1;
}

bool TWinControl::DoKeyDown(TMessage& message) {
  auto key = static_cast<Word>(message.WParam);
  TShiftState shift = KeyDataToShiftState(message.LParam);
  TCustomForm* form = GetParentForm(this);
  // A form with KeyPreview sees the key before the control does, and a key it sets to 0 is not
  // passed on.
  if (form != nullptr && form != this && form->KeyPreview()) {
    static_cast<TWinControl*>(form)->KeyDown(key, shift);
    if (key == 0) return true;
  }
  KeyDown(key, shift);
  // A handler may replace the key; writing it back makes the later steps work with the new one.
  message.WParam = key;
  return key == 0;
}

bool TWinControl::DoKeyUp(TMessage& message) {
  auto key = static_cast<Word>(message.WParam);
  TShiftState shift = KeyDataToShiftState(message.LParam);
  TCustomForm* form = GetParentForm(this);
  if (form != nullptr && form != this && form->KeyPreview()) {
    static_cast<TWinControl*>(form)->KeyUp(key, shift);
    if (key == 0) return true;
  }
  KeyUp(key, shift);
  message.WParam = key;
  return key == 0;
}

bool TWinControl::DoKeyPress(TMessage& message) {
  auto ch = static_cast<char16_t>(message.WParam);
  TCustomForm* form = GetParentForm(this);
  if (form != nullptr && form != this && form->KeyPreview()) {
    static_cast<TWinControl*>(form)->KeyPress(ch);
    if (ch == 0) return true;
  }
  KeyPress(ch);
  message.WParam = ch;
  return ch == 0;
}

void TWinControl::KeyDown(Word& key, TShiftState shift) {
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyUp(Word& key, TShiftState shift) {
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::KeyPress(char16_t& key) {
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::CMDialogKey(TMessage& message) { Broadcast(message); }

void TWinControl::CMDialogChar(TMessage& message) { Broadcast(message); }

void TWinControl::Broadcast(TMessage& message) {
  // The loop runs over a copy, so that its position stays valid when a reaction changes FControls.
  // The first child that sets a Result ends the round, and since the message is shared, the sender
  // sees that answer.
  std::vector<TControl*> children = FControls;
  for (TControl* child : children) {
    child->WndProc(message);
    if (message.Result != 0) return;
  }
}

void TWinControl::PaintTo(TCanvas& canvas) {
  // The control paints itself before its children, which would otherwise be covered.
  PaintWindow(canvas);
  PaintControls(canvas);
}

void TWinControl::PaintWindow(TCanvas& canvas) {
  canvas.Brush()->SetColor(Color());
  canvas.FillRect(Rect(0, 0, Width(), Height()));
}

void TWinControl::PaintControls(TCanvas& canvas) {
  HDC dc = canvas.Handle();
  TPoint origin = dc->Origin();
  TRect limit = dc->Bounds();
  for (TControl* child : std::vector<TControl*>(FControls)) {
    if (!child->Visible()) continue;
    TRect area = Bounds(origin.X + child->Left(), origin.Y + child->Top(), child->Width(), child->Height());
    // The limit is the area this control may paint in, so a child never paints past its parent's
    // edge, and one that lies wholly outside is skipped.
    if (!IntersectRect(area, area, limit)) continue;
    // The origin is the child's real corner even where that part is clipped. With a parent origin
    // of 100, a child at Left -10 paints from 90, but its area begins at the parent's limit.
    TDeviceContext childDc(dc->Target(), {origin.X + child->Left(), origin.Y + child->Top()}, &area);
    TCanvas childCanvas(&childDc);
    if (auto* win = dynamic_cast<TWinControl*>(child)) {
      win->PaintTo(childCanvas);
    } else if (auto* graphic = dynamic_cast<TGraphicControl*>(child)) {
      graphic->PaintOn(childCanvas);
    }
  }
}

void TWinControl::Loaded() {
  TControl::Loaded();
  Realign();
}

// ---- Free routines

TWinControl* FindControl(HWND handle) { return ControlOfHandle(handle); }

// Finds the character after the first single ampersand. A doubled one stands for the character
// itself and is stepped over: "Save && &Exit" gives E. Without a hotkey the answer is 0.
char16_t GetHotkey(const String& text) {
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != u'&') continue;
    if (text[i + 1] != u'&') return text[i + 1];
    ++i;
  }
  return 0;
}

bool IsAccel(char16_t key, const String& caption) {
  char16_t hotkey = GetHotkey(caption);
  auto upper = [](char16_t c) -> char16_t { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; };
  // A caption without a hotkey matches no key, not even 0. The case of the letters a to z is
  // ignored, and other characters have to be equal.
  return hotkey != 0 && upper(hotkey) == upper(key);
}

String StripHotkey(const String& text) {
  String result;
  for (size_t i = 0; i < text.size(); ++i) {
    // Steps over the ampersand and copies whatever follows, so "&File" gives "File" and "A && B"
    // gives "A & B". One at the very end is dropped.
    if (text[i] == u'&' && i + 1 < text.size()) ++i;
    else if (text[i] == u'&') continue;
    result += text[i];
  }
  return result;
}

// ---- TMouse

TPoint TMouse::CursorPos() const { return Backend().CursorPos(); }

void TMouse::SetCursorPos(TPoint pos) { Backend().SetCursorPos(pos); }

// Keeps a pointer without owning it and sends no message to the control that held the capture
// before. A control clears the pointer in its destructor.
void TMouse::SetCapture(TControl* control) { FCapture = control; }

// One object serves the whole program and is made at the first call.
TMouse* Mouse() {
  static TMouse mouse;
  return &mouse;
}
