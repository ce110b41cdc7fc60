/*
 * Implements the combo box from three controls: the box, an edit part inside it and a list window
 * that is created on first opening and parented to the form. The focus stays on the box, which
 * handles the list keys itself and passes the rest to the edit part. User actions first update the
 * state (FItemIndex, FDropped, the edit text), then Notify sends the box a CN_COMMAND, and
 * CNCommand turns that into events. FDropped is true only while FList exists, so code that has
 * tested it uses the list without a null check.
 */
#include "platform/vcl/ComboBox.h"

#include <algorithm>

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/EditMenu.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinApi.h"

namespace {

// Pixels kept free between the outer edge and the drop button.
constexpr Integer kFrame = 2;

// GetKeyState sets the top bit while the key is held, which makes the result negative.
bool Down(Integer virtualKey) { return GetKeyState(virtualKey) < 0; }

// The code sits in the high word, where CNCommand reads it back with HiWord.
WPARAM CommandWParam(Word code) { return static_cast<WPARAM>(code) << 16; }

// The halves are read as signed: with the mouse captured, a point may lie left of or above the
// window, and 0xFFFF must then mean -1.
TPoint PointOf(const TMessage& message) { return {LoSmallInt(message.LParam), HiSmallInt(message.LParam)}; }

// A one-pixel bevel: the top and left edges in one colour, the bottom and right in the other.
void Bevel(TCanvas& canvas, const TRect& rect, TColor topLeft, TColor bottomRight) {
  // LineTo leaves out its end point, hence the uneven ends. For a rectangle 0,0,10,10 the second
  // colour runs from (9,0) down to (9,8), then from (9,9) back to (0,9), so it also takes the top
  // right and bottom left corners.
  canvas.Pen()->SetColor(topLeft);
  canvas.MoveTo(rect.Left, rect.Bottom - 1);
  canvas.LineTo(rect.Left, rect.Top);
  canvas.LineTo(rect.Right, rect.Top);
  canvas.Pen()->SetColor(bottomRight);
  canvas.MoveTo(rect.Right - 1, rect.Top);
  canvas.LineTo(rect.Right - 1, rect.Bottom - 1);
  canvas.LineTo(rect.Left - 1, rect.Bottom - 1);
}

// Nothing refers to this object; constructing it during static initialisation is what publishes
// the properties.
const TPublishedProperties<TComboBox> registered(
    {PublishedControlProperty(u"Anchors"),
     BoolProperty<TCustomComboBox>(u"AutoComplete", &TCustomComboBox::AutoComplete, &TCustomComboBox::SetAutoComplete),
     PublishedControlProperty(u"Color"), PublishedControlProperty(u"Constraints"), PublishedControlProperty(u"DragMode"),
     IntegerProperty<TCustomComboBox>(u"DropDownCount", &TCustomComboBox::DropDownCount,
                                      &TCustomComboBox::SetDropDownCount),
     PublishedControlProperty(u"Enabled"), PublishedControlProperty(u"Font"),
     IntegerProperty<TCustomComboBox>(u"ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight),
     IntegerProperty<TCustomComboBox>(u"MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength),
     PublishedControlProperty(u"ParentColor"), PublishedControlProperty(u"ParentFont"),
     PublishedControlProperty(u"ParentShowHint"), PublishedControlProperty(u"ShowHint"),
     EnumProperty<TCustomComboBox>(u"Style", u"TComboBoxStyle",
                                   {u"csDropDown", u"csSimple", u"csDropDownList", u"csOwnerDrawFixed",
                                    u"csOwnerDrawVariable"},
                                   &TCustomComboBox::Style, &TCustomComboBox::SetStyle),
     PublishedControlProperty(u"TabOrder"), PublishedControlProperty(u"TabStop"), PublishedControlProperty(u"Visible"),
     EventProperty(u"OnChange", u"TNotifyEvent"), PublishedControlProperty(u"OnClick"),
     EventProperty(u"OnCloseUp", u"TNotifyEvent"), EventProperty(u"OnContextPopup", u"TContextPopupEvent"),
     PublishedControlProperty(u"OnDblClick"), EventProperty(u"OnDrawItem", u"TDrawItemEvent"),
     EventProperty(u"OnDropDown", u"TNotifyEvent"), PublishedControlProperty(u"OnEnter"),
     PublishedControlProperty(u"OnExit"), PublishedControlProperty(u"OnKeyDown"),
     PublishedControlProperty(u"OnKeyPress"), PublishedControlProperty(u"OnKeyUp"),
     EventProperty(u"OnSelect", u"TNotifyEvent")});

}  // namespace

// ---- TComboBoxEdit

TComboBoxEdit::TComboBoxEdit(TCustomComboBox* combo) : TCustomEdit(combo), FCombo(combo) {
  // The box is the tab stop; a second one here would make Tab halt twice in one control.
  SetTabStop(false);
  SetParent(combo);
}

// Messages pass through the box's EditWndProc, which hands them back to DefaultEditProc. That one
// calls the inherited WndProc directly, since calling this one again would loop.
void TComboBoxEdit::WndProc(TMessage& message) { FCombo->EditWndProc(message); }

void TComboBoxEdit::DefaultEditProc(TMessage& message) {
  switch (message.Msg) {
    case WM_LBUTTONDOWN:
      // The box takes the focus before the edit handles the click, because gaining it selects all
      // the text; the click can then still place the caret.
      if (FCombo->CanFocus() && !FCombo->Focused()) FCombo->SetFocus();
      break;
    default: break;
  }
  TCustomEdit::WndProc(message);
}

// The edit part does not hold the focus itself, so the caret follows the box's.
bool TComboBoxEdit::ShowsCaret() const { return FCombo->Focused(); }

TColor TComboBoxEdit::BackgroundColor() {
  auto dc = reinterpret_cast<WPARAM>(Canvas()->Handle());
  // Asks the box for the background as Windows asks a parent, but the answer is read as a TBrush
  // pointer, not a GDI handle. Zero means the edit's own colour.
  auto* brush = reinterpret_cast<TBrush*>(FCombo->Perform(WM_CTLCOLOREDIT, dc, static_cast<LPARAM>(Handle())));
  return brush != nullptr ? brush->Color() : Color();
}

void TComboBoxEdit::Change() {
  TCustomEdit::Change();
  // Text that the box puts in through SetEditText is not reported, so OnChange is not raised for
  // it as if the user had typed.
  if (!FSetByCombo) FCombo->Notify(CBN_EDITCHANGE);
}

// ---- TCustomComboBox

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), FItems(std::make_unique<TStringList>()) {
  SetBounds(Left(), Top(), 145, 21);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  SetControlStyle({csDoubleClicks, csFixedHeight});
  FEdit = new TComboBoxEdit(this);
  PlaceEditPart();
}

TCustomComboBox::~TCustomComboBox() {
  // The list is owned by the box and goes with it, so the mouse must not keep a pointer to it.
  if (FList != nullptr && Mouse()->Capture() == FList) Mouse()->SetCapture(nullptr);
}

void TCustomComboBox::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == FList) {
    // FDropped must fall together with the pointer, as CloseList and MoveSelection use FList
    // whenever it is set.
    FList = nullptr;
    FDropped = false;
  }
  if (component == FEdit) FEdit = nullptr;
}

Integer TCustomComboBox::GetItemIndex() const { return FItemIndex; }

void TCustomComboBox::SetItemIndex(Integer value) {
  // Goes through CB_SETCURSEL, which sends no CBN_SELCHANGE: setting the index in code raises
  // neither OnClick nor OnSelect.
  if (GetItemIndex() != value) Perform(CB_SETCURSEL, static_cast<WPARAM>(value));
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
  if (value == FStyle) return;
  String text = HasEditPart() ? FEdit->Text() : String();
  FStyle = value;
  // A new edit part gets the length limit that FMaxLength kept while there was none, and the text
  // of the chosen item.
  if (HasEditPart() && FEdit == nullptr) {
    FEdit = new TComboBoxEdit(this);
    FEdit->SetMaxLength(FMaxLength);
    PlaceEditPart();
    SetEditText(FItemIndex >= 0 ? FItems->Strings(FItemIndex) : text);
  } else if (!HasEditPart() && FEdit != nullptr) {
    delete FEdit;
    FEdit = nullptr;
  }
  RecreateKeepingFocus();
  Invalidate();
}

void TCustomComboBox::SetItemHeight(Integer value) {
  if (value <= 0 || value == FItemHeight) return;
  FItemHeight = value;
  Invalidate();
}

void TCustomComboBox::SetDropDownCount(Integer value) {
  // The property keeps the value as given, while the message stores at least 1: a count of 0 still
  // shows one row.
  FDropDownCount = value;
  Perform(CB_SETMINVISIBLE, static_cast<WPARAM>(value));
}

void TCustomComboBox::SetDroppedDown(bool value) { Perform(CB_SHOWDROPDOWN, value ? 1 : 0); }

void TCustomComboBox::SetMaxLength(Integer value) {
  // Kept here as well as in the edit part, which may not exist in the current style.
  FMaxLength = std::max<Integer>(value, 0);
  Perform(CB_LIMITTEXT, static_cast<WPARAM>(FMaxLength));
}

HWND TCustomComboBox::EditHandle() const { return FEdit != nullptr ? FEdit->Handle() : 0; }

TCanvas* TCustomComboBox::Canvas() const { return FCanvas.Current(Font()); }

TRect TCustomComboBox::DroppedRect() const {
  const TCustomForm* form = GetParentForm(this);
  if (form == nullptr) return TRect{};
  // In the form's client coordinates, because the form is the list's parent.
  TPoint origin = form->ScreenToClient(ClientToScreen({0, 0}));
  Integer rows = std::max<Integer>(1, std::min(Count(), VisibleRows()));
  // The 2 is the list's one-pixel frame above and below. With rows of 16 and 8 visible, 20 items
  // give 130 pixels, 3 items 50, and an empty list one blank row, 18.
  return Bounds(origin.X, origin.Y + Height(), DroppedWidth(), rows * FItemHeight + 2);
}

Integer TCustomComboBox::VisibleRows() const { return std::max<Integer>(1, FMinVisible); }

Integer TCustomComboBox::SelStart() const { return FEdit != nullptr ? FEdit->SelStart() : 0; }

void TCustomComboBox::SetSelStart(Integer value) {
  if (FEdit != nullptr) FEdit->SetSelStart(value);
}

Integer TCustomComboBox::SelLength() const { return FEdit != nullptr ? FEdit->SelLength() : 0; }

void TCustomComboBox::SetSelLength(Integer value) {
  if (FEdit != nullptr) FEdit->SetSelLength(value);
}

String TCustomComboBox::SelText() const { return FEdit != nullptr ? FEdit->SelText() : String(); }

void TCustomComboBox::SelectAll() {
  if (FEdit != nullptr) FEdit->SelectAll();
}

void TCustomComboBox::Clear() {
  FItems->Clear();
  FItemIndex = -1;
  SetEditText(String());
  Invalidate();
}

// Perform returns after the event handlers have run, so callers bring the box's state up to date
// first and must expect a handler to have changed it.
void TCustomComboBox::Notify(Word code) { Perform(CN_COMMAND, CommandWParam(code), static_cast<LPARAM>(Handle())); }

void TCustomComboBox::SetEditText(const String& text) {
  if (FEdit == nullptr) return;
  // The flag stands just around SetText, so that TComboBoxEdit::Change stays silent for this text
  // and reports the user's next edit.
  FEdit->FSetByCombo = true;
  FEdit->SetText(text);
  FEdit->FSetByCombo = false;
  FEdit->SelectAll();
}

void TCustomComboBox::SelectCurrent(Integer index) {
  // Takes a valid index or -1, which empties the edit text. It does not notify; callers that act
  // for the user do so themselves.
  FItemIndex = index;
  SetEditText(index >= 0 ? FItems->Strings(index) : String());
  Invalidate();
}

void TCustomComboBox::PlaceEditPart() {
  if (FEdit == nullptr) return;
  // Leaves the button strip free: a box 145 wide with a 17-pixel button gives an edit of 126,
  // ending where PaintWindow starts the button. A very narrow box gives 0, not a negative width.
  FEdit->SetBounds(0, 0, std::max<Integer>(0, Width() - GetWindowMetric(SM_CXVSCROLL) - kFrame), Height());
}

void TCustomComboBox::RecreateKeepingFocus() {
  // Read before the window is rebuilt, since destroying the old window loses the focus.
  bool focused = Focused();
  RecreateWnd();
  if (focused) ::SetFocus(Handle());
}

void TCustomComboBox::Resize() {
  PlaceEditPart();
  TWinControl::Resize();
}

void TCustomComboBox::CreateWnd() {
  TWinControl::CreateWnd();
  PlaceEditPart();
}

// Claims arrows and characters for the box, so that the form does not use them to move between
// controls.
LRESULT TCustomComboBox::DialogCode() const { return DLGC_WANTARROWS | DLGC_WANTCHARS; }

// ---- The system's side

void TCustomComboBox::SystemMessage(TMessage& message) {
  switch (message.Msg) {
    case CB_GETCOUNT: message.Result = Count(); return;
    case CB_GETCURSEL: message.Result = FItemIndex; return;
    case CB_SETCURSEL: {
      // The index travels as an unsigned WPARAM, so it is cast back to signed for -1 to survive.
      // An index outside the list clears the selection and returns CB_ERR, as -1 does.
      auto index = static_cast<Integer>(static_cast<LPARAM>(message.WParam));
      bool valid = index >= 0 && index < Count();
      SelectCurrent(valid ? index : -1);
      // An open list scrolls to the new item, but its highlight stays where it was.
      if (FDropped && valid) FList->ShowItem(index);
      message.Result = valid ? index : CB_ERR;
      return;
    }
    case CB_SHOWDROPDOWN:
      if (message.WParam != 0) {
        OpenList();
      } else {
        CloseList(false);
      }
      message.Result = 1;
      return;
    case CB_GETDROPPEDSTATE: message.Result = FDropped ? 1 : 0; return;
    case CB_SETDROPPEDWIDTH:
      FDroppedWidth = static_cast<Integer>(message.WParam);
      // Answers with the width in effect, as CB_GETDROPPEDWIDTH does, not with the raw parameter.
      message.Result = DroppedWidth();
      return;
    case CB_GETDROPPEDWIDTH: message.Result = DroppedWidth(); return;
    case CB_SETMINVISIBLE:
      FMinVisible = std::max<Integer>(1, static_cast<Integer>(message.WParam));
      message.Result = 1;
      return;
    case CB_GETMINVISIBLE: message.Result = FMinVisible; return;
    case CB_LIMITTEXT:
      if (FEdit != nullptr) FEdit->SetMaxLength(static_cast<Integer>(message.WParam));
      message.Result = 1;
      return;
    default: TWinControl::WndProc(message);
  }
}

void TCustomComboBox::WndProc(TMessage& message) {
  // The edit part's open menu takes the keys the box is given.
  if (EditMenuKey(message)) return;
  switch (message.Msg) {
    case CN_COMMAND: return CNCommand(message);
    case WM_GETTEXT: return WMGetText(message);
    case WM_GETTEXTLENGTH: message.Result = static_cast<LRESULT>(GetText().size()); return;
    case WM_SETTEXT: return WMSetText(message);
    case CM_RECREATEWND: RecreateKeepingFocus(); return;
    case CM_WANTSPECIALKEY: return CMWantSpecialKey(message);
    case WM_SETFOCUS: return WMSetFocus(message);
    case WM_KILLFOCUS: return WMKillFocus(message);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return WMKeyDown(message);
    case WM_CHAR: return WMChar(message);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: return WMLButtonDown(message);
    case WM_MOUSEWHEEL: return WMMouseWheel(message);
    default: SystemMessage(message);
  }
}

void TCustomComboBox::WMGetText(TMessage& message) {
  // LParam points to a String, not to a character buffer as in Windows, so there is no length
  // limit to respect. Without an edit part the text is the chosen item's, or empty.
  String text = HasEditPart() ? FEdit->Text() : FItemIndex >= 0 ? FItems->Strings(FItemIndex) : String();
  *reinterpret_cast<String*>(message.LParam) = text;
  message.Result = static_cast<LRESULT>(text.size());
}

void TCustomComboBox::WMSetText(TMessage& message) {
  const String& text = *reinterpret_cast<const String*>(message.LParam);
  message.Result = 1;
  // Setting the same text again sends no CM_TEXTCHANGED.
  if (text == GetText()) return;
  if (HasEditPart()) {
    // FItemIndex is left alone here, even if the text equals an item.
    SetEditText(text);
  } else {
    // Without an edit part the text can only choose an item; one that is not in the list clears
    // the selection.
    SelectCurrent(FItems->IndexOf(text));
  }
  Perform(CM_TEXTCHANGED);
}

void TCustomComboBox::CMWantSpecialKey(TMessage& message) {
  // While the list is open, Enter and Esc belong to it and must not press the form's default or
  // cancel button.
  message.Result = FDropped && (message.WParam == VK_RETURN || message.WParam == VK_ESCAPE) ? 1 : 0;
}

void TCustomComboBox::WMSetFocus(TMessage& message) {
  TWinControl::WndProc(message);
  SelectAll();
  Notify(CBN_SETFOCUS);
}

void TCustomComboBox::WMKillFocus(TMessage& message) {
  TWinControl::WndProc(message);
  if (FEdit != nullptr) FEdit->Invalidate();
  if (FEdit != nullptr) CloseEditMenu(FEdit);
  // Losing the focus closes an open list without choosing the highlighted row.
  CloseList(false);
  Notify(CBN_KILLFOCUS);
}

void TCustomComboBox::WMKeyDown(TMessage& message) {
  TWinControl::WndProc(message);
  // The inherited handling comes first, so a key handler that sets the key to zero stops both the
  // list keys and the edit part.
  if (message.WParam == 0 || message.Result != 0) return;
  if (SystemKey(static_cast<Word>(message.WParam))) return;
  if (FEdit != nullptr) FEdit->Perform(message.Msg, message.WParam, message.LParam);
}

void TCustomComboBox::WMChar(TMessage& message) {
  TWinControl::WndProc(message);
  if (message.WParam != 0) SystemChar(static_cast<char16_t>(message.WParam));
}

void TCustomComboBox::WMLButtonDown(TMessage& message) {
  TWinControl::WndProc(message);
  if (CanFocus() && !Focused()) SetFocus();
  if (FDropped) {
    CloseList(false);
  } else {
    OpenList();
  }
}

void TCustomComboBox::WMMouseWheel(TMessage& message) {
  TWinControl::WndProc(message);
  if (message.Result != 0 || !Focused()) return;
  // The high word is the signed wheel turn. One message moves one item whatever its size, and
  // upwards means towards the first; MoveSelection clips at both ends.
  MoveSelection(FItemIndex + (static_cast<std::int16_t>(HiWord(message.WParam)) > 0 ? -1 : 1));
  message.Result = 1;
}

void TCustomComboBox::EditWndProc(TMessage& message) {
  // Messages that arrive while the edit part's constructor is still running find FEdit unset and
  // are dropped.
  if (FEdit != nullptr) FEdit->DefaultEditProc(message);
}

// Returns true when the box has used the key; otherwise WMKeyDown gives it to the edit part.
bool TCustomComboBox::SystemKey(Word key) {
  bool alt = Down(VK_MENU);
  if (key == VK_F4 || (alt && (key == VK_DOWN || key == VK_UP))) {
    if (FDropped) {
      CloseList(true);
    } else {
      OpenList();
    }
    return true;
  }
  if (FDropped && key == VK_RETURN) {
    // Takes the highlighted row, which the mouse may have moved away from FItemIndex. With none
    // highlighted, -1, the list just closes.
    ChooseFromList(FList->HotIndex());
    return true;
  }
  if (FDropped && key == VK_ESCAPE) {
    CloseList(false);
    return true;
  }
  // One row less than a full view, so that a known row stays visible: 8 rows move by 7. The outer
  // limit keeps the step at 1 for a single row.
  Integer page = std::max<Integer>(1, std::min(Count(), VisibleRows()) - 1);
  switch (key) {
    // With nothing selected, FItemIndex is -1, and both Up and Down choose the first item.
    case VK_UP: MoveSelection(std::max<Integer>(FItemIndex - 1, 0)); return true;
    case VK_DOWN: MoveSelection(FItemIndex + 1); return true;
    default: break;
  }
  // With the list closed, Home, End and the page keys go to the edit part if there is one. Up and
  // Down above change the item in either case.
  if (HasEditPart() && !FDropped) return false;
  switch (key) {
    case VK_HOME: MoveSelection(0); return true;
    case VK_END: MoveSelection(Count() - 1); return true;
    case VK_PRIOR: MoveSelection(std::max<Integer>(FItemIndex - page, 0)); return true;
    case VK_NEXT: MoveSelection(FItemIndex + page); return true;
    default: return false;
  }
}

void TCustomComboBox::SystemChar(char16_t ch) {
  // Enter, Esc and Tab also arrive as characters and must not be typed into the text.
  if (FEdit == nullptr || ch == u'\r' || ch == 0x1B || ch == u'\t') return;
  // 0x16 is the character that Ctrl+V produces.
  if (ch == 0x16) {
    FEdit->Perform(WM_PASTE);
    return;
  }
  FEdit->Perform(WM_CHAR, ch);
}

void TCustomComboBox::MoveSelection(Integer to) {
  if (Count() == 0) return;
  to = std::clamp<Integer>(to, 0, Count() - 1);
  // No notice at the ends of the list: Down on the last item is clipped back to it and raises no
  // event.
  if (to == FItemIndex) return;
  SelectCurrent(to);
  if (FDropped) {
    FList->ShowItem(to);
    FList->SetHotIndex(to);
  }
  Notify(CBN_SELCHANGE);
}

void TCustomComboBox::OpenList() {
  TCustomForm* form = GetParentForm(this);
  if (FDropped || form == nullptr) return;
  // Sent before the list is measured, so that OnDropDown can fill the items and DroppedRect counts
  // them.
  Notify(CBN_DROPDOWN);
  if (FList == nullptr) FList = new TComboListWindow(this, this);
  FList->SetParent(form);
  FList->SetBoundsRect(DroppedRect());
  FList->BringToFront();
  FList->Show();
  // Needs the bounds set above, as ShowItem works out the visible rows from the list's height.
  FList->ShowItem(FItemIndex);
  FList->SetHotIndex(FItemIndex);
  FDropped = true;
  FSelectedOnDrop = FItemIndex;
  // Brings clicks outside the list to it as well, which is how its WndProc knows when to close.
  Mouse()->SetCapture(FList);
}

void TCustomComboBox::CloseList(bool chosen) {
  if (!FDropped) return;
  // Cleared before the capture is released and the notices go out, so that a nested call returns
  // at once and CBN_CLOSEUP is not sent twice.
  FDropped = false;
  if (Mouse()->Capture() == FList) Mouse()->SetCapture(nullptr);
  FList->Hide();
  Notify(chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
  Notify(CBN_CLOSEUP);
}

void TCustomComboBox::ChooseFromList(Integer index) {
  if (index >= 0 && index != FItemIndex) {
    SelectCurrent(index);
    // The selection events run while the list is still open; CBN_CLOSEUP follows from CloseList.
    // Choosing the current item again skips them and just closes.
    Notify(CBN_SELCHANGE);
  }
  CloseList(true);
}

// ---- The platform's side

void TCustomComboBox::CNCommand(TMessage& message) {
  switch (HiWord(message.WParam)) {
    case CBN_SELCHANGE:
      // The text is in place before OnClick runs, and OnClick comes before OnSelect.
      if (FItemIndex >= 0) SetEditText(FItems->Strings(FItemIndex));
      Click();
      Select();
      return;
    case CBN_EDITCHANGE: return Change();
    case CBN_DROPDOWN: return DropDown();
    case CBN_CLOSEUP: return CloseUp();
    // The focus and CBN_SELEND codes end here without an event.
    default: return;
  }
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::Select() {
  if (OnSelect) {
    OnSelect(this);
  } else {
    // A selection raises OnChange only when OnSelect is not set; typing raises OnChange directly.
    Change();
  }
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::CloseUp() {
  if (OnCloseUp) OnCloseUp(this);
}

void TCustomComboBox::DrawItem(Integer index, const TRect& rect, TOwnerDrawState state) {
  // A handler replaces the default drawing entirely, background included; PaintItem has already
  // set the brush and font colours.
  if (OnDrawItem) return OnDrawItem(this, index, rect, state);
  TCanvas* canvas = Canvas();
  canvas->FillRect(rect);
  if (index >= 0 && index < Count()) canvas->TextOut(rect.Left + 2, rect.Top, FItems->Strings(index));
}

void TCustomComboBox::PaintItem(TCanvas& canvas, Integer index, const TRect& rect, TOwnerDrawState state) {
  bool selected = state.Contains(odSelected);
  canvas.Brush()->SetColor(selected ? clHighlight : Color());
  canvas.Font()->SetColor(selected ? clHighlightText : Enabled() ? Font()->Color() : clGrayText);
  bool ownerDraw = FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable;
  // Owner drawing is skipped for index -1, so a handler is not asked to paint an empty box.
  if (ownerDraw && index >= 0) return DrawItem(index, rect, state);
  canvas.FillRect(rect);
  if (index >= 0 && index < Count()) {
    canvas.Brush()->SetStyle(bsClear);
    // Centres the text: a row of 16 with text 13 high starts 1 pixel down. Text taller than the
    // row starts at its top.
    canvas.TextOut(rect.Left + 2, rect.Top + std::max<Integer>(0, (rect.Height() - canvas.TextHeight(u"Ag")) / 2),
                   FItems->Strings(index));
  }
}

void TCustomComboBox::PaintWindow(TCanvas& canvas) {
  FCanvas.Paint(canvas, Font(), Color(), [this] {
    TCanvas& c = *Canvas();
    TRect client = ClientRect();
    c.Brush()->SetColor(Color());
    c.FillRect(client);
    Integer buttonWidth = GetWindowMetric(SM_CXVSCROLL);
    // For a client area of 145 by 21 and a 17-pixel metric this is 126,2 to 143,19.
    TRect button{client.Right - kFrame - buttonWidth, client.Top + kFrame, client.Right - kFrame, client.Bottom - kFrame};
    if (!HasEditPart()) {
      TRect face{client.Left + kFrame + 1, client.Top + kFrame + 1, button.Left - 1, client.Bottom - kFrame - 1};
      TOwnerDrawState state{odComboBoxEdit};
      // While the list is open the highlight is shown there, not in the box.
      if (Focused() && !FDropped) state.Include(odSelected).Include(odFocused);
      PaintItem(c, FItemIndex, face, state);
      if (state.Contains(odFocused)) c.DrawFocusRect(face);
    }
    // PaintItem may leave the brush clear, and the button face needs a filled one.
    c.Brush()->SetStyle(bsSolid);
    c.Brush()->SetColor(clBtnFace);
    c.FillRect(button);
    Bevel(c, button, clBtnHighlight, clBtnShadow);
    Integer cx = (button.Left + button.Right) / 2;
    Integer cy = (button.Top + button.Bottom) / 2;
    c.Pen()->SetColor(Enabled() ? clBtnText : clGrayText);
    c.Brush()->SetColor(Enabled() ? clBtnText : clGrayText);
    // The arrow: for the button above, cx is 134 and cy is 10, giving (131,9), (137,9) and the tip
    // (134,12).
    c.Polygon({{cx - 3, cy - 1}, {cx + 3, cy - 1}, {cx, cy + 2}});
    Bevel(c, client, clBtnShadow, clBtnHighlight);
  });
}

// ---- TComboListWindow

TComboListWindow::TComboListWindow(TComponent* owner, TCustomComboBox* combo) : TCustomControl(owner), FCombo(combo) {
  // Stays hidden until OpenList has given it a parent and bounds.
  SetVisible(false);
  SetTabStop(false);
  SetControlStyle({csOpaque});
}

void TComboListWindow::ShowItem(Integer index) {
  Integer rows = std::max<Integer>(1, (Height() - 2) / std::max<Integer>(1, FCombo->ItemHeight()));
  Integer count = FCombo->Items()->Count();
  if (index < 0) index = 0;
  if (index < FTopIndex) FTopIndex = index;
  // Scrolls no further than needed: with 8 rows from 0, item 10 makes 3 the top, so it is the last
  // row shown. The clamp below then avoids blank rows at the end; 20 items allow a top of at most
  // 12.
  if (index >= FTopIndex + rows) FTopIndex = index - rows + 1;
  FTopIndex = std::clamp<Integer>(FTopIndex, 0, std::max<Integer>(0, count - rows));
  Invalidate();
}

void TComboListWindow::SetHotIndex(Integer index) {
  if (index == FHotIndex) return;
  FHotIndex = index;
  Invalidate();
}

Integer TComboListWindow::ItemAt(TPoint point) const {
  if (!PtInRect(ClientRect(), point)) return -1;
  // Takes off the one-pixel frame: with rows of 16, y = 33 is the third visible row. Space below
  // the last item gives -1.
  Integer index = FTopIndex + std::max<Integer>(0, point.Y - 1) / std::max<Integer>(1, FCombo->ItemHeight());
  return index < FCombo->Items()->Count() ? index : -1;
}

void TComboListWindow::Paint() {
  TCanvas& canvas = *Canvas();
  TRect client = ClientRect();
  canvas.Brush()->SetColor(FCombo->Color());
  canvas.FillRect(client);
  Integer height = FCombo->ItemHeight();
  Integer count = FCombo->Items()->Count();
  // Painting goes through the box's FCanvas because DrawItem draws on the box's Canvas, which must
  // lead to this window for the rows.
  FCombo->FCanvas.Paint(canvas, FCombo->Font(), FCombo->Color(), [&] {
    for (Integer i = FTopIndex; i < count; ++i) {
      TRect item{1, 1 + (i - FTopIndex) * height, client.Right - 1, 1 + (i - FTopIndex + 1) * height};
      // A row that is partly visible is still drawn; the frame drawn last covers its overlap.
      if (item.Top >= client.Bottom - 1) break;
      TOwnerDrawState state;
      if (i == FHotIndex) state.Include(odSelected).Include(odFocused);
      FCombo->PaintItem(*FCombo->Canvas(), i, item, state);
    }
  });
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(clWindowFrame);
  canvas.FrameRect(client);
}

void TComboListWindow::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_MOUSEMOVE:
      // Off the items, the last highlight stays.
      if (Integer index = ItemAt(PointOf(message)); index >= 0) SetHotIndex(index);
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A press inside does nothing yet, since the choice is made on release.
      if (!PtInRect(ClientRect(), PointOf(message))) FCombo->CloseList(false);
      return;
    case WM_LBUTTONUP:
      // A release off the items leaves the list open, as after the click that opened it; pressing
      // the button, dragging to a row and releasing chooses that row.
      if (Integer index = ItemAt(PointOf(message)); index >= 0) FCombo->ChooseFromList(index);
      return;
    case WM_MOUSEWHEEL: {
      Integer step = static_cast<std::int16_t>(HiWord(message.WParam)) > 0 ? -1 : 1;
      Integer rows = std::max<Integer>(1, (Height() - 2) / std::max<Integer>(1, FCombo->ItemHeight()));
      // Scrolls the view alone; highlight and selection stay on their items.
      FTopIndex = std::clamp<Integer>(FTopIndex + step, 0, std::max<Integer>(0, FCombo->Items()->Count() - rows));
      Invalidate();
      message.Result = 1;
      return;
    }
    case WM_CANCELMODE: FCombo->CloseList(false); return;
    default: TCustomControl::WndProc(message);
  }
}
