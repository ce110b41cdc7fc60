/*
 * Draws and runs the label and the push button, and registers their published properties by name.
 * Label setters store a value, resize the label when its measured text depends on that value, and
 * redraw; measuring and painting both go through DoDrawText, so they see the same text and font.
 * The button turns mouse, key and focus messages into its pressed and active states, which its
 * painting reads. Enter, Escape, the accelerator and Space all end in Click, which sets the form's
 * modal result before the inherited click handling.
 */
#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/WinApi.h"

namespace {

// Indexed by TAlignment, so the order is left, right, centre, the same as in AlignmentNames.
const Cardinal AlignmentFlags[] = {DT_LEFT, DT_RIGHT, DT_CENTER};

const std::vector<String> AlignmentNames = {u"taLeftJustify", u"taRightJustify", u"taCenter"};

// AlignmentNames must stay defined above this object: namespace-scope objects of one file are
// initialised in the order they are written, and the list reads it while being built.
const TPublishedProperties<TLabel> registeredLabel(
    {PublishedControlProperty(u"Left"), PublishedControlProperty(u"Top"), PublishedControlProperty(u"Width"),
     PublishedControlProperty(u"Height"), PublishedControlProperty(u"Align"), PublishedControlProperty(u"Anchors"),
     PublishedControlProperty(u"AutoSize"), PublishedControlProperty(u"Caption"), PublishedControlProperty(u"Color"),
     PublishedControlProperty(u"Constraints"), PublishedControlProperty(u"Enabled"), PublishedControlProperty(u"Font"),
     PublishedControlProperty(u"ParentColor"), PublishedControlProperty(u"ParentFont"),
     PublishedControlProperty(u"ParentShowHint"), PublishedControlProperty(u"ShowHint"),
     PublishedControlProperty(u"Hint"), PublishedControlProperty(u"Visible"), PublishedControlProperty(u"DragMode"),
     PublishedControlProperty(u"OnClick"), PublishedControlProperty(u"OnDblClick"),
     PublishedControlProperty(u"OnMouseDown"), PublishedControlProperty(u"OnMouseMove"),
     PublishedControlProperty(u"OnMouseUp"),
     EnumProperty<TCustomLabel>(u"Alignment", u"TAlignment", AlignmentNames, &TCustomLabel::Alignment,
                                &TCustomLabel::SetAlignment),
     EnumProperty<TCustomLabel>(u"Layout", u"TTextLayout", {u"tlTop", u"tlCenter", u"tlBottom"}, &TCustomLabel::Layout,
                                &TCustomLabel::SetLayout),
     BoolProperty<TCustomLabel>(u"WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap),
     BoolProperty<TCustomLabel>(u"Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent),
     BoolProperty<TCustomLabel>(u"ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar),
     ObjectProperty<TCustomLabel, TWinControl>(u"FocusControl", u"TWinControl", &TCustomLabel::FocusControl,
                                               &TCustomLabel::SetFocusControl)});

const TPublishedProperties<TButton> registeredButton(
    {PublishedControlProperty(u"Left"), PublishedControlProperty(u"Top"), PublishedControlProperty(u"Width"),
     PublishedControlProperty(u"Height"), PublishedControlProperty(u"Align"), PublishedControlProperty(u"Anchors"),
     PublishedControlProperty(u"Caption"), PublishedControlProperty(u"Constraints"),
     PublishedControlProperty(u"Enabled"), PublishedControlProperty(u"Font"), PublishedControlProperty(u"ParentFont"),
     PublishedControlProperty(u"ParentShowHint"), PublishedControlProperty(u"ShowHint"),
     PublishedControlProperty(u"Hint"), PublishedControlProperty(u"TabOrder"), PublishedControlProperty(u"TabStop"),
     PublishedControlProperty(u"Visible"), PublishedControlProperty(u"HelpContext"),
     PublishedControlProperty(u"OnClick"), PublishedControlProperty(u"OnEnter"), PublishedControlProperty(u"OnExit"),
     PublishedControlProperty(u"OnKeyDown"), PublishedControlProperty(u"OnKeyPress"),
     PublishedControlProperty(u"OnKeyUp"), PublishedControlProperty(u"OnMouseDown"),
     PublishedControlProperty(u"OnMouseMove"), PublishedControlProperty(u"OnMouseUp"),
     BoolProperty<TCustomButton>(u"Default", &TCustomButton::Default, &TCustomButton::SetDefault),
     BoolProperty<TCustomButton>(u"Cancel", &TCustomButton::Cancel, &TCustomButton::SetCancel),
     IntegerProperty<TCustomButton>(u"ModalResult", &TCustomButton::ModalResult, &TCustomButton::SetModalResult)});

// Draws text with DrawText on a canvas, after the canvas has put its font into the context.
void CanvasDrawText(TCanvas& canvas, const String& text, TRect& rect, Cardinal flags) {
  canvas.RequireState();
  DrawText(canvas.Handle(), text, -1, rect, flags);
}

}  // namespace

// ---- TCustomLabel

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque, csReplicatable});
  SetBounds(0, 0, 65, 17);
  TGraphicControl::SetAutoSize(true);
}

String TCustomLabel::GetLabelText() const { return Caption(); }

void TCustomLabel::DoDrawText(TRect& rect, Cardinal flags) {
  String text = GetLabelText();
  // DrawText finds no lines in an empty text and would measure a height of 0. The added space
  // gives one line; after a lone "&" it becomes the marked character, so "& " is measured as one
  // space.
  if ((flags & DT_CALCRECT) != 0 && (text.empty() || (FShowAccelChar && text == u"&"))) text += u" ";
  if (!FShowAccelChar) flags |= DT_NOPREFIX;
  TCanvas& canvas = *Canvas();
  canvas.Font()->Assign(Font());
  // Measuring takes this branch even when the label is disabled, so the embossing offset does not
  // enter the size.
  if (Enabled() || (flags & DT_CALCRECT) != 0) {
    CanvasDrawText(canvas, text, rect, flags);
    return;
  }
  // The rectangle moves by one and back again, so the caller's rect ends unchanged. The highlight
  // goes first because the shadow text must lie over it. The Assign at the next call replaces the
  // changed font colour.
  OffsetRect(rect, 1, 1);
  canvas.Font()->SetColor(clBtnHighlight);
  CanvasDrawText(canvas, text, rect, flags);
  OffsetRect(rect, -1, -1);
  canvas.Font()->SetColor(clBtnShadow);
  CanvasDrawText(canvas, text, rect, flags);
}

void TCustomLabel::Paint() {
  TCanvas& canvas = *Canvas();
  TRect rect = ClientRect();
  if (!FTransparent) {
    canvas.Brush()->SetColor(Color());
    canvas.Brush()->SetStyle(bsSolid);
    canvas.FillRect(rect);
  }
  canvas.Brush()->SetStyle(bsClear);
  Cardinal flags = DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) | AlignmentFlags[FAlignment];
  // DrawText centres or bottom-aligns only with DT_SINGLELINE, so the label measures on a copy and
  // shifts the rectangle itself. With Height 40 and text 13 high the offset is 27 for tlBottom and
  // 27 / 2 = 13 for tlCenter; text taller than the label gives a negative offset.
  if (FLayout != tlTop) {
    TRect calc = rect;
    DoDrawText(calc, flags | DT_CALCRECT);
    Integer offset = FLayout == tlBottom ? Height() - calc.Bottom : (Height() - calc.Bottom) / 2;
    OffsetRect(rect, 0, offset);
  }
  DoDrawText(rect, flags);
}

void TCustomLabel::AdjustBounds() {
  // While a form is being read, the properties the size depends on are still arriving; Loaded
  // measures afterwards.
  if (ComponentState().Contains(csReading) || ComponentState().Contains(csLoading) || !AutoSize()) return;
  TRect rect = ClientRect();
  DoDrawText(rect, DT_EXPANDTABS | DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : 0));
  Integer x = Left();
  // Keeps the right edge: Left 100, Width 65 and a text 40 wide give x = 125, and 125 + 40 is
  // again 165.
  if (FAlignment == taRightJustify) x += Width() - rect.Right;
  SetBounds(x, Top(), rect.Right, rect.Bottom);
}

void TCustomLabel::SetAutoSize(bool value) {
  // The base call comes first, because AdjustBounds asks AutoSize().
  TGraphicControl::SetAutoSize(value);
  AdjustBounds();
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout value) {
  if (value == FLayout) return;
  FLayout = value;
  Invalidate();
}

void TCustomLabel::SetWordWrap(bool value) {
  if (value == FWordWrap) return;
  FWordWrap = value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value) {
  if (value == FShowAccelChar) return;
  FShowAccelChar = value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* value) {
  // The old control is released before the new one is registered, so setting the same control
  // again leaves it registered.
  if (FFocusControl != nullptr) FFocusControl->RemoveFreeNotification(this);
  FFocusControl = value;
  if (value != nullptr) value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  if (operation == opRemove && component == FFocusControl) FFocusControl = nullptr;
}

void TCustomLabel::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      Invalidate();
      AdjustBounds();
      return;
    case CM_DIALOGCHAR:
      // A disabled label, or one that shows "&" as text, has no accelerator. Result stays
      // untouched when nothing matches; 1 reports the character as used.
      if (FFocusControl != nullptr && Enabled() && FShowAccelChar &&
          IsAccel(static_cast<char16_t>(message.WParam), GetLabelText()) && FFocusControl->CanFocus()) {
        FFocusControl->SetFocus();
        message.Result = 1;
      }
      return;
    default: TGraphicControl::WndProc(message);
  }
}

// ---- TButtonControl

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {}

// ---- TCustomButton

TCustomButton::TCustomButton(TComponent* owner) : TButtonControl(owner) {
  SetControlStyle({csSetCaption, csDoubleClicks, csCaptureMouse, csClickEvents});
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
  SetColor(clBtnFace);
}

void TCustomButton::Click() {
  // The modal result is set before the inherited Click, so an OnClick handler can still change it
  // on the form; mrNone is handed over as well.
  if (TCustomForm* form = GetParentForm(this)) form->SetModalResult(FModalResult);
  TButtonControl::Click();
}

void TCustomButton::SetDefault(bool value) {
  FDefault = value;
  TCustomForm* form = GetParentForm(this);
  UpdateActive(form != nullptr ? form->ActiveControl() : nullptr);
}

void TCustomButton::UpdateActive(const TWinControl* focused) {
  // While a TCustomButton has the focus, only that one is active; otherwise FDefault decides. With
  // OK as Default and the focus in an edit box, OK is active; moving the focus to a Cancel button
  // makes Cancel active and OK inactive.
  bool active = dynamic_cast<const TCustomButton*>(focused) != nullptr ? focused == this : FDefault;
  if (active == FActive) return;
  FActive = active;
  SetButtonStyle(active);
}

void TCustomButton::SetButtonStyle(bool isDefault) {
  // The low four bits hold the button kind, and BS_OWNERDRAW is one of its values: writing a
  // push-button kind over it would end the owner drawing. The other style bits are kept.
  Cardinal style = WindowStyle() & ~Cardinal{0xF};
  if ((WindowStyle() & 0xF) != BS_OWNERDRAW) SetWindowStyle(style | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON));
  Invalidate();
}

void TCustomButton::CreateParams(TCreateParams& params) {
  TButtonControl::CreateParams(params);
  params.Style |= FActive ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
}

void TCustomButton::SetPressed(bool pressed) {
  if (pressed == FPressed) return;
  FPressed = pressed;
  Invalidate();
}

void TCustomButton::WndProc(TMessage& message) {
  switch (message.Msg) {
    case CM_FOCUSCHANGED: UpdateActive(reinterpret_cast<const TWinControl*>(message.LParam)); return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (CanFocus() && !Focused()) SetFocus();
      SetPressed(true);
      break;
    case WM_LBUTTONUP: SetPressed(false); break;
    case WM_MOUSEMOVE:
      if (MouseCapture()) {
        // The halves are read as signed numbers: left of or above the button, 0xFFFF must mean -1,
        // not 65535. Dragging out releases the face and dragging back presses it again.
        TPoint p{LoSmallInt(message.LParam), HiSmallInt(message.LParam)};
        SetPressed(PtInRect(ClientRect(), p));
      }
      break;
    case WM_KILLFOCUS:
      // Losing the focus cancels a Space press, so the later key release does not click.
      FSpaceDown = false;
      SetPressed(false);
      break;
    default: break;
  }
  TButtonControl::WndProc(message);
}

void TCustomButton::CMDialogKey(TMessage& message) {
  auto key = static_cast<Word>(message.WParam);
  bool pressed = (key == VK_RETURN && FActive) || (key == VK_ESCAPE && FCancel);
  // Only the bare keys count: with Shift, Ctrl or Alt held the key goes on to the inherited
  // handling, as it does when the button cannot take the focus.
  if (pressed && KeyDataToShiftState(message.LParam).Empty() && CanFocus()) {
    Click();
    message.Result = 1;
    return;
  }
  TButtonControl::CMDialogKey(message);
}

void TCustomButton::CMDialogChar(TMessage& message) {
  if (IsAccel(static_cast<char16_t>(message.WParam), Caption()) && CanFocus()) {
    Click();
    message.Result = 1;
    return;
  }
  TButtonControl::CMDialogChar(message);
}

void TCustomButton::KeyDown(Word& key, TShiftState shift) {
  TButtonControl::KeyDown(key, shift);
  // The inherited call runs first and gets key by reference, so a handler that clears it keeps the
  // button from reacting.
  if (key != VK_SPACE) return;
  FSpaceDown = true;
  SetPressed(true);
}

void TCustomButton::KeyUp(Word& key, TShiftState shift) {
  TButtonControl::KeyUp(key, shift);
  // Space must have gone down on this button with the focus kept since; a release alone does not
  // click.
  if (key != VK_SPACE || !FSpaceDown) return;
  FSpaceDown = false;
  SetPressed(false);
  Click();
}

void TCustomButton::PaintWindow(TCanvas& canvas) {
  canvas.Font()->Assign(Font());
  if ((WindowStyle() & 0xF) != BS_OWNERDRAW) return DrawButton(canvas, FPressed, Focused());
  TDrawItemStruct item;
  item.CtlType = ODT_BUTTON;
  item.itemAction = ODA_DRAWENTIRE;
  item.itemState = (FPressed ? ODS_SELECTED : 0) | (Focused() ? ODS_FOCUS : 0) | (Enabled() ? 0 : ODS_DISABLED);
  item.hwndItem = Handle();
  item.hDC = canvas.Handle();
  item.Canvas = &canvas;
  item.rcItem = ClientRect();
  Perform(CN_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
}

void TCustomButton::DrawButton(TCanvas& canvas, bool pressed, bool focused) {
  TRect rect = ClientRect();
  if (FActive || focused) {
    canvas.Brush()->SetColor(clWindowFrame);
    canvas.FrameRect(rect);
    InflateRect(rect, -1, -1);
  }
  if (pressed) {
    canvas.Brush()->SetColor(clBtnShadow);
    canvas.FrameRect(rect);
    InflateRect(rect, -1, -1);
    canvas.Brush()->SetColor(clBtnFace);
    canvas.FillRect(rect);
  } else {
    Cardinal state = Enabled() ? Cardinal{DFCS_BUTTONPUSH} : Cardinal{DFCS_BUTTONPUSH | DFCS_INACTIVE};
    DrawFrameControl(canvas.Handle(), rect, DFC_BUTTON, state);
  }
  TRect text = ClientRect();
  // The caption moves with the pressed face; when disabled as well, the highlight lands at +2,+2
  // and the shadow at +1,+1.
  if (pressed) OffsetRect(text, 1, 1);
  canvas.Brush()->SetStyle(bsClear);
  // DT_VCENTER works in DrawText only together with DT_SINGLELINE.
  Cardinal flags = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
  if (Enabled()) {
    CanvasDrawText(canvas, Caption(), text, flags);
  } else {
    OffsetRect(text, 1, 1);
    canvas.Font()->SetColor(clBtnHighlight);
    CanvasDrawText(canvas, Caption(), text, flags);
    OffsetRect(text, -1, -1);
    canvas.Font()->SetColor(clBtnShadow);
    CanvasDrawText(canvas, Caption(), text, flags);
  }
  if (focused) {
    TRect focus = ClientRect();
    InflateRect(focus, -4, -4);
    canvas.DrawFocusRect(focus);
  }
}
