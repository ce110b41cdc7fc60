/*
 * Turns typed digits into a list selection and sits between the system combo box's notifications
 * and the events of TComboBox. KeyDown gathers digits until a timer tick selects the item and
 * sends CBN_SELCHANGE to CNCommand. There FirstStage settles whether the list's selection or the
 * typed number in FSelectNo holds, before the notification's own handler runs. FPreIdx and
 * FSvItemIndex keep indexes to go back to, and two counters limit Change and Click in the editable
 * style. The rest handles list width, pointer, text width and painting.
 */
#include "screen/ssCombo.h"

#include <cmath>

#include "foundation/ssMBCSUty.h"
#include "foundation/ssOSVer.h"
#include "foundation/ssUtils.h"
#include "platform/rtl/Convert.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinApi.h"
#include "screen/ssUIConfig.h"
#include "screen/ssXPTheme.h"
#include "screen/ssZELBaseVar.h"

namespace {

constexpr Cardinal NumberInterval = 180;
constexpr Cardinal PointerInterval = 160;

bool IsDigitKey(Word Key) { return (Key >= '0' && Key <= '9') || (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD9); }

// Call it only after IsDigitKey. The numeric pad codes lie above '9', so one comparison tells the
// two ranges apart.
Integer DigitOfKey(Word Key) { return Key >= VK_NUMPAD0 ? Key - VK_NUMPAD0 : Key - '0'; }

bool IsFunctionKey(Word Key) { return Key >= VK_F1 && Key <= VK_F12; }

// The keys after which the list's own selection stands while the list is open.
bool KeepsListSelection(Word Key) {
  switch (Key) {
    case VK_RETURN:
    case VK_DOWN:
    case VK_UP:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LBUTTON:
    case VK_ESCAPE: return true;
    default: return IsFunctionKey(Key);
  }
}

// Values below 10, zero included, count as one digit; 120 is divided twice and gives 3.
Integer DecimalDigits(Integer Value) {
  Integer digits = 1;
  for (; Value >= 10; Value /= 10) ++digits;
  return digits;
}

// Style and ItemHeight are the platform combo box's, whose setters this class overrides.
const TPublishedProperties<TssComboBox> registered(
    {StringProperty<TssComboBox>(u"Text", &TssComboBox::Text, &TssComboBox::SetText),
     BoolProperty<TssComboBox>(u"ReadOnly", &TssComboBox::ReadOnly, &TssComboBox::SetReadOnly),
     IntegerProperty<TssComboBox>(u"DropDownWidth", &TssComboBox::DropDownWidth, &TssComboBox::SetDropDownWidth),
     BoolProperty<TssComboBox>(u"DefaultDropDown", &TssComboBox::DefaultDropDown, &TssComboBox::SetDefaultDropDown),
     BoolProperty<TssComboBox>(u"NumberSelect", &TssComboBox::NumberSelect, &TssComboBox::SetNumberSelect),
     BoolProperty<TssComboBox>(u"NumberStart0", &TssComboBox::NumberStart0, &TssComboBox::SetNumberStart0),
     BoolProperty<TssComboBox>(u"NumberVisible", &TssComboBox::NumberVisible, &TssComboBox::SetNumberVisible),
     IntegerProperty<TssComboBox>(u"MaxLenMoji", &TssComboBox::MaxLenMoji, &TssComboBox::SetMaxLenMoji)});

}  // namespace

TssComboBox::TssComboBox(TComponent* AOwner) : TComboBox(AOwner), FOwner(AOwner) {
  if (Designing()) return;
  TssOSVer version;
  FisAboveME = version.isWinME() || version.isWin2000() || version.isAboveWinXP();
}

TssComboBox::~TssComboBox() = default;

// ---- Selection and text

Integer TssComboBox::GetItemIndex() const {
  // The system list is asked each time, so the result is -1 (CB_ERR) when nothing is selected.
  return static_cast<Integer>(const_cast<TssComboBox*>(this)->Perform(CB_GETCURSEL));
}

void TssComboBox::SetItemIndex(Integer Value) {
  if (ComponentState().Contains(csLoading)) TComboBox::SetItemIndex(Value);
  if (SelectIndex(Value)) Change();
}

bool TssComboBox::SelectIndex(Integer Index) {
  if (Index == GetItemIndex()) {
    // With no item selected the edit part can still hold typed text; CB_SETCURSEL with -1 clears
    // it. The result stays false, so SetItemIndex raises no Change for this.
    if (Index == -1 && !Text().empty()) Perform(CB_SETCURSEL, static_cast<WPARAM>(-1));
    return false;
  }
  // FSelectNo follows the selection as the number shown to the user: index 4 is kept as 4 when
  // numbering starts at 0, otherwise as 5.
  FSelectNo = ShownNumber(Index);
  Perform(CB_SETCURSEL, static_cast<WPARAM>(Index));
  // A number beyond the last item leaves nothing selected, and read-only keeps that.
  FPreIdx = GetItemIndex();
  return true;
}

void TssComboBox::SetText(const String& Value) {
  if (Value == Text()) return;
  // The index a read-only box returns to; -1 when the text is not among the items.
  FPreIdx = Items()->IndexOf(Value);
  TComboBox::SetText(Value);
  // A fresh count lets the Change below through in the editable style, however many came before.
  if (!Designing()) FOnChgEvtCnt = 0;
  Change();
}

void TssComboBox::Clear() {
  TComboBox::Clear();
  Change();
}

void TssComboBox::SetReadOnly(bool Value) {
  if (Value != FReadOnly) {
    FReadOnly = Value;
    if (EditPart() != nullptr) EditPart()->Perform(EM_SETREADONLY, Value ? 1 : 0);
  }
  // Done even when the value is unchanged, so setting ReadOnly again takes the present text as the
  // one to keep.
  FPreIdx = Items()->IndexOf(Text());
}

void TssComboBox::SetDropDownWidth(Integer Value) {
  if (Value == FDropDownWidth) return;
  FDropDownWidth = Value;
  // While loading, the width is only stored; DropDown applies it whenever the list opens.
  if (!ComponentState().Contains(csLoading)) ApplyDropDownWidth();
}

void TssComboBox::ApplyDropDownWidth() {
  if (Designing()) return;
  Perform(CB_SETDROPPEDWIDTH, static_cast<WPARAM>(FDropDownWidth != 0 ? FDropDownWidth : Width()));
}

void TssComboBox::SetNumberStart0(bool Value) {
  FNumberStart0 = Value;
  if (StateEmpty()) Perform(CM_RECREATEWND);
}

void TssComboBox::SetNumberVisible(bool Value) {
  FNumberVisible = Value;
  FEditNumberVisible = Value;
  Invalidate();
  if (StateEmpty()) Perform(CM_RECREATEWND);
}

void TssComboBox::SetItemHeight(Integer Value) {
  // Zero and negative heights are ignored, which also covers a scaled height of 0 from
  // SetNumberSelect.
  if (Value > 0) TComboBox::SetItemHeight(Value);
}

void TssComboBox::SetDropDownCount(Integer Value) {
  TComboBox::SetDropDownCount(Value);
  if (HandleAllocated()) SetMinVisible();
}

void TssComboBox::SetMinVisible() {
  TssOSVer version;
  if (version.isAboveWinXP() && !TssXPTheme::IsAppThemed() && TssXPTheme::IsThemeActive()) {
    Perform(CB_SETMINVISIBLE, static_cast<WPARAM>(DropDownCount()));
  }
}

// The minimum visible count belongs to the window, so it has to be sent again each time the window
// is created.
void TssComboBox::CreateWnd() {
  TComboBox::CreateWnd();
  SetMinVisible();
}

void TssComboBox::Loaded() {
  TComboBox::Loaded();
  if (HandleAllocated() && GetStyle() == csDropDownList) FSvItemIndex = GetItemIndex();
  if (FNumberSelect && !Designing()) FSelectNo = ShownNumber(GetItemIndex());
  // The unscaled height, read once loading is complete; SetNumberSelect scales from it, so
  // repeated switching does not add up.
  FOrgItemHeight = ItemHeight();
}

// ---- Style and number selection

TComboBoxStyle TssComboBox::GetStyle() const { return TComboBox::Style(); }

void TssComboBox::SetStyle(TComboBoxStyle Value) {
  // Number selection needs owner drawing, so any other style asked for is overridden.
  // SetNumberSelect therefore changes FNumberSelect before it calls this method.
  if (FNumberSelect) return TComboBox::SetStyle(csOwnerDrawFixed);
  TComboBox::SetStyle(Value);
  if (Value == csDropDown) {
    FClear_csDropDown = false;
    FOnChgEvtCnt = 0;
    FOnClkEvtCnt = 0;
  } else if (Value == csDropDownList) {
    FSvItemIndex = GetItemIndex();
  }
}

void TssComboBox::SetNumberSelect(bool Value) {
  if (Value == FNumberSelect) return;
  FNumberSelect = Value;
  if (Designing()) return TComboBox::SetStyle(Value ? csOwnerDrawFixed : FOrgStyle);
  if (Value) {
    if (StateEmpty()) {
      // The index is read before the style changes and the window is rebuilt, and is selected
      // again afterwards. SetItemIndex raises Change only if the selection was lost on the way.
      Integer index = GetItemIndex();
      SetStyle(csOwnerDrawFixed);
      if (FOwner != nullptr && InheritsFromName(FOwner, u"TfmZelBase00")) {
        // Rounds the zoomed height to the nearest pixel: a height of 15 at a zoom of 1.5 gives
        // 22.5, plus 0.5 is 23.
        SetItemHeight(static_cast<Integer>(
            std::trunc(static_cast<double>(BaseZoomWidth) * FOrgItemHeight / BaseDesignWidth + 0.5)));
        Perform(CM_RECREATEWND);
      }
      SetItemIndex(index);
    }
    // Created even while the component is loading, because KeyDown and NumberKey use the timer
    // without a null test whenever number selection is on outside design mode.
    if (FTimer == nullptr) {
      FTimer = std::make_unique<TTimer>(nullptr);
      FTimer->SetInterval(NumberInterval);
      FTimer->SetEnabled(false);
      FTimer->SetOnTimer([this](TObject* Sender) { NumberTimerTick(Sender); });
    }
    FFirstEvent = true;
    FItemIndex_Ok = true;
    return;
  }
  if (StateEmpty()) {
    Integer index = GetItemIndex();
    SetStyle(FOrgStyle);
    Perform(CM_RECREATEWND);
    SetItemIndex(index);
  }
  FTimer.reset();
}

// Adds one digit to the number being typed and restarts the timer, so the interval counts from the
// last key. With 12 items, 1 and 2 give 12, and a following 5 gives 125; after that further digits
// leave it at 125, which also keeps the number from overflowing.
void TssComboBox::NumberKey(Word& Key) {
  FTimer->SetEnabled(false);
  Integer digit = DigitOfKey(Key);
  if (FFirstEvent) {
    FSelectNo = digit;
    FFirstEvent = false;
  } else if (FSelectNo <= Items()->Count()) {
    // Past the item count no longer number can name an item, so the number stops growing.
    FSelectNo = FSelectNo * 10 + digit;
  }
  FTimerSetNo = FSelectNo;
  FTimer->SetEnabled(true);
  // The key is used up, so it does not act on the list as well.
  Key = 0;
}

void TssComboBox::NumberTimerTick(TObject*) {
  FTimer->SetEnabled(false);
  FItemIndex_Ok = false;
  Integer index = FTimerSetNo;
  if (!FNumberStart0) {
    // When numbering starts at 1, a typed 0 names no item: the selection stays and the next digit
    // begins a new number.
    if (FTimerSetNo == 0) {
      FFirstEvent = true;
      return;
    }
    index = FTimerSetNo - 1;
  }
  FNotDoOnClick = false;
  FNotDoOnChange = false;
  SelectIndex(index);
  // CB_SETCURSEL sends no notification of its own, so CBN_SELCHANGE is delivered here to make the
  // choice run through CNCommand like one made by hand.
  Perform(CN_COMMAND, static_cast<WPARAM>(CBN_SELCHANGE) << 16, static_cast<LPARAM>(Handle()));
  FFirstEvent = true;
}

// Selects the item that FSelectNo names: 3 means index 3 when numbering starts at 0, otherwise
// index 2. ShownNumber yields -1 or 0 for an empty selection, and neither leads to an index here.
void TssComboBox::ApplyTypedNumber() {
  Integer index = -1;
  if (FNumberStart0 && FSelectNo >= 0) index = FSelectNo;
  if (!FNumberStart0 && FSelectNo > 0) index = FSelectNo - 1;
  if (index < 0) return;
  // If the timer is still running, no tick has announced this number yet, so Click and Change are
  // raised here.
  if (FTimer != nullptr && FTimer->Enabled()) {
    FNotDoOnChange = true;
    SelectIndex(index);
    FNotDoOnChange = false;
    Click();
    Change();
    return;
  }
  SelectIndex(index);
}

// ---- Notifications

void TssComboBox::FirstStage(Word Code) {
  if (!FNumberSelect || FReadOnly) return;
  if (Code == CBN_SETFOCUS) {
    FFirstEvent = true;
    return;
  }
  // CNSelEndCancel clears FItemIndex_Ok itself; the typed number is left for the notification that
  // follows.
  if (Code == CBN_SELENDCANCEL) return;
  if (!FisAboveME && Code != CBN_SELCHANGE && Code != CBN_KILLFOCUS) return;
  // While the flag is set the list's selection counts and FSelectNo is updated from it. Otherwise
  // FSelectNo is selected once and the flag is set again.
  if (FItemIndex_Ok) {
    FSelectNo = ShownNumber(GetItemIndex());
    return;
  }
  FItemIndex_Ok = true;
  ApplyTypedNumber();
}

void TssComboBox::PassCommand(TMessage& Message) { TComboBox::CNCommand(Message); }

void TssComboBox::CNCommand(TMessage& Message) {
  const Word code = HiWord(Message.WParam);
  // Runs before the dispatch, so the handlers and the events they raise see the settled selection.
  FirstStage(code);
  // Taken once: the events that the handlers run may change the style.
  const bool editStyle = IsEditStyle();
  switch (code) {
    case CBN_SELCHANGE: return CNSelChange(Message, editStyle);
    case CBN_KILLFOCUS: return CNKillFocus(Message, editStyle);
    case CBN_DROPDOWN: return CNDropDown(Message);
    case CBN_CLOSEUP:
    case CBN_SELENDOK: return CNCloseUp(Message, code == CBN_SELENDOK, editStyle);
    case CBN_SELENDCANCEL: return CNSelEndCancel(Message, editStyle);
    default:
      PassCommand(Message);
      if (editStyle) FOnChgEvtCnt = FOnClkEvtCnt = 0;
      return;
  }
}

void TssComboBox::CNSelChange(TMessage& Message, bool EditStyle) {
  if (FReadOnly) {
    // The notification is not passed on, so a read-only box raises no event for the attempt.
    Perform(CB_SETCURSEL, static_cast<WPARAM>(FPreIdx));
    return;
  }
  if (EditStyle) {
    // Starting at 1 leaves room for a single event after a cancelled empty list. In the other
    // branch a count that has reached 2 stays, and further events remain blocked until another
    // notification resets it.
    if (FClear_csDropDown) {
      FClear_csDropDown = false;
      FOnChgEvtCnt = 1;
      FOnClkEvtCnt = 1;
    } else {
      if (FOnChgEvtCnt < 2) FOnChgEvtCnt = 0;
      if (FOnClkEvtCnt < 2) FOnClkEvtCnt = 0;
    }
  }
  bool holdClick = FNumberSelect && FNotDoOnClick;
  // OnClick is taken out while the base handles the notification and put back afterwards, so the
  // change event still runs but the click does not.
  if (holdClick) FSV_OnClick = std::move(OnClick);
  PassCommand(Message);
  if (holdClick) {
    OnClick = std::move(FSV_OnClick);
    FSV_OnClick = nullptr;
    FNotDoOnClick = false;
  }
}

void TssComboBox::CNKillFocus(TMessage& Message, bool EditStyle) {
  PassCommand(Message);
  // After the focus is lost, the next mouse click again counts as the first one, which
  // WMLButtonDown answers by opening the list.
  FFirstClick = true;
  FNotDoOnClick = false;
  FNotDoOnChange = false;
  FItemIndex_Ok = true;
  if (EditStyle) FOnChgEvtCnt = FOnClkEvtCnt = 0;
}

void TssComboBox::CNDropDown(TMessage& Message) {
  if (FNumberSelect) {
    FNotDoOnClick = false;
    FNotDoOnChange = false;
    FItemIndex_Ok = true;
  }
  PassCommand(Message);
}

void TssComboBox::CNCloseUp(TMessage& Message, bool Chosen, bool EditStyle) {
  // The list was cancelled with no text and no selection, so anything it selected meanwhile is
  // removed. On the older systems the flag stays set for CNSelChange to use up.
  if (EditStyle && FClear_csDropDown) {
    Perform(CB_SETCURSEL, static_cast<WPARAM>(-1));
    if (FisAboveME) FClear_csDropDown = false;
  }
  if (GetStyle() == csDropDownList) {
    if (Chosen) {
      FSvItemIndex = GetItemIndex();
    } else if (AutoComplete() && !FReadOnly && FSvItemIndex != GetItemIndex()) {
      // Restored before the notification is passed on, so a close-up handler already sees the kept
      // index. After CBN_SELENDOK the two indexes agree and nothing is undone.
      SelectIndex(FSvItemIndex);
    }
  }
  PassCommand(Message);
}

void TssComboBox::CNSelEndCancel(TMessage& Message, bool EditStyle) {
  PassCommand(Message);
  if (FNumberSelect) {
    // The next notification that FirstStage acts on will select FSelectNo again instead of the
    // list's own selection.
    FItemIndex_Ok = false;
    if (!FisAboveME) FNotDoOnClick = true;
  } else if (EditStyle && Text().empty() && GetItemIndex() == -1 && DroppedDown()) {
    FOnChgEvtCnt = FOnClkEvtCnt = 0;
    FClear_csDropDown = true;
  }
}

void TssComboBox::Change() {
  bool list = GetStyle() == csDropDownList;
  // Stored before the event and again after it, because a handler may select another item.
  if (list) FSvItemIndex = GetItemIndex();
  if (GetStyle() != csDropDown) {
    if (!FisAboveME && FNumberSelect && FNotDoOnChange) {
      FNotDoOnChange = false;
    } else {
      TComboBox::Change();
    }
  } else if (FOnChgEvtCnt++ < 2) {
    TComboBox::Change();
  }
  if (list) FSvItemIndex = GetItemIndex();
}

void TssComboBox::Click() {
  // The counter moves only in the editable style, since the first test cuts the expression short
  // in the others.
  if (GetStyle() != csDropDown || FOnClkEvtCnt++ < 2) TComboBox::Click();
}

void TssComboBox::DropDown() {
  ApplyDropDownWidth();
  TComboBox::DropDown();
}

// ---- Keys

void TssComboBox::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_DOWN && !DroppedDown() && !Shift.Contains(ssAlt)) {
    // A Down key that follows a wheel turn over the closed list does not open it; the flag is used
    // up and the key goes on to the base.
    if (FMouseWheel) {
      FMouseWheel = false;
    } else {
      MovePointerOffList();
      ApplyDropDownWidth();
      Repaint();
      Perform(CB_SHOWDROPDOWN, 1);
      Key = 0;
      return;
    }
  }
  if (FNumberSelect && !Designing()) {
    if (IsDigitKey(Key)) return NumberKey(Key);
    // With the list open, a key outside KeepsListSelection lets the typed number win at the next
    // notification.
    FItemIndex_Ok = !DroppedDown() || KeepsListSelection(Key);
    // Enter and the function keys finish a number at once instead of waiting for the tick, so
    // whatever they trigger finds the item already selected.
    if (FItemIndex_Ok && (Key == VK_RETURN || IsFunctionKey(Key)) && FTimer->Enabled()) {
      FTimer->SetEnabled(false);
      if (FNumberStart0) {
        SetItemIndex(FTimerSetNo);
      } else if (FTimerSetNo != 0) {
        SetItemIndex(FTimerSetNo - 1);
      }
      FFirstEvent = true;
    }
  }
  if (!FisAboveME && Key == VK_ESCAPE && DroppedDown()) {
    // On the older systems the close-up is delivered from here, and the base never sees this
    // Escape.
    Perform(CN_COMMAND, static_cast<WPARAM>(CBN_CLOSEUP) << 16, static_cast<LPARAM>(Handle()));
    return;
  }
  TComboBox::KeyDown(Key, Shift);
}

void TssComboBox::KeyPress(char16_t& Key) {
  // KeyDown has already counted the digit; its character arrives separately and must not reach the
  // base, which could search the list with it.
  if (FNumberSelect && !Designing() && Key >= u'0' && Key <= u'9') {
    Key = 0;
    return;
  }
  if (FMaxLenMoji > 0 && IsEditStyle() && Key == u'\r' && !DroppedDown()) {
    Key = 0;
    return;
  }
  // Control characters such as Backspace pass unmeasured.
  if (FMaxLenMoji > 0 && Key >= 0x20) {
    String text = Text();
    bool fits;
    // The second half of a surrogate pair was paid for with the first, so it only has to stand
    // right behind it. If the first half was refused, it is not in the text and the second is
    // refused too.
    if (IsLowSurrogate(Key)) {
      Integer start = SelStart();
      fits = start > 0 && start <= static_cast<Integer>(text.size()) && IsHighSurrogate(text[start - 1]);
    } else {
      // The selection will be replaced, so its width is free: 8 columns with 2 selected and a
      // character of 2 gives 8. A high surrogate is charged 2 more for the whole pair.
      Integer width = StrWidth(text) - StrWidth(SelText()) + CharWidth(Key) + (IsHighSurrogate(Key) ? 2 : 0);
      fits = width <= FMaxLenMoji;
    }
    if (!fits) {
      Key = 0;
      return;
    }
  }
  TComboBox::KeyPress(Key);
}

void TssComboBox::KeyUp(Word& Key, TShiftState Shift) {
  TComboBox::KeyUp(Key, Shift);
  if (Key == VK_ESCAPE && GetStyle() == csDropDownList) FSvItemIndex = GetItemIndex();
}

// ---- Entry, exit and the mouse

void TssComboBox::DoEnter() {
  if (!Designing() && !FReadOnly && (GetStyle() == csDropDown || GetStyle() == csSimple)) FBackColorChanging = true;
  TComboBox::DoEnter();
  if (!FDefaultDropDown && !DroppedDown()) return;
  MovePointerOffList();
  if (DroppedDown()) return;
  // Waiting messages are handled before the list opens, so other handlers can run in the middle of
  // this method.
  Application()->ProcessMessages();
  Perform(CB_SHOWDROPDOWN, 1);
}

void TssComboBox::DoExit() {
  if (FBackColorChanging) {
    // Cleared before the repaint, so WndProc no longer supplies the active colour when the edit
    // part asks for it.
    FBackColorChanging = false;
    TssOSVer version;
    if (!version.isAboveWinXP() || !TssXPTheme::IsAppThemed()) {
      if (EditPart() != nullptr) EditPart()->Repaint();
    }
  }
  TComboBox::DoExit();
  FEditNumberVisible = FNumberVisible;
  Repaint();
  RestorePointer();
  // Keeps a tick from selecting an item after the control has been left.
  if (FNumberSelect && FTimer != nullptr) FTimer->SetEnabled(false);
}

void TssComboBox::WMLButtonDown(TMessage& Message) {
  TCustomForm* form = GetParentForm(this);
  Integer x = LoSmallInt(Message.LParam);
  // Only the part left of the arrow button starts a drag; a click on the arrow still opens the
  // list.
  if (DragMode() == dmAutomatic && GetStyle() == csDropDownList && x < Width() - GetWindowMetric(SM_CXHSCROLL)) {
    SetFocus();
    BeginDrag(false);
  } else if (FFirstClick) {
    Message.Result = 0;
    SetFocus();
    // SetFocus may not succeed, for instance when another control keeps the focus, so the list
    // opens only if this one became active.
    if (form != nullptr && form->ActiveControl() == this) {
      ApplyDropDownWidth();
      Repaint();
      Perform(CB_SHOWDROPDOWN, 1);
    }
  } else {
    TComboBox::WndProc(Message);
  }
  bool active = form != nullptr && form->ActiveControl() == this;
  // Without the focus the capture is given back, and FFirstClick stays set so that the next click
  // tries again.
  if (MouseCapture() && !active) SetMouseCapture(false);
  if (active) FFirstClick = false;
}

// Works in screen coordinates. A control at (100, 200), 150 wide with a DropDownWidth of 300,
// gives a band from 100 to 400 and a parking point of (96, 204).
void TssComboBox::UpdateListBand() {
  TPoint topLeft = ClientToScreen({0, 0});
  FToMousePoint = {topLeft.X - 4, topLeft.Y + 4};
  FCombLst_TRect = Bounds(topLeft.X, topLeft.Y, Width(), Height());
  if (FDropDownWidth != 0) FCombLst_TRect.Right = FCombLst_TRect.Left + FDropDownWidth;
}

void TssComboBox::MovePointerOffList() {
  FNowMousePoint = Mouse()->CursorPos();
  UpdateListBand();
  const TPoint& p = FNowMousePoint;
  // The band has no lower end, so a pointer anywhere below the control within its width, plus 2
  // pixels each side, counts as over the list.
  bool inBand = p.X >= FCombLst_TRect.Left - 2 && p.X <= FCombLst_TRect.Right + 2 &&
                p.Y > FCombLst_TRect.Top + Height() + 1;
  if (!inBand) return;
  Mouse()->SetCursorPos({0, 0});
  if (FTimerMouse == nullptr) {
    FTimerMouse = std::make_unique<TTimer>(nullptr);
    FTimerMouse->SetInterval(PointerInterval);
    FTimerMouse->SetOnTimer([this](TObject* Sender) { PointerTimerTick(Sender); });
  }
  FTimerMouse->SetEnabled(true);
}

void TssComboBox::PointerTimerTick(TObject*) {
  FTimerMouse->SetEnabled(false);
  // Measured again because the control may have moved since. A saved position still over the list
  // is replaced by the point beside the control; otherwise the pointer returns to where it was.
  UpdateListBand();
  const TPoint& p = FNowMousePoint;
  bool outside = p.X < FCombLst_TRect.Left - 2 || p.X > FCombLst_TRect.Right + 2 ||
                 p.Y <= FCombLst_TRect.Top + Height() + 1;
  Mouse()->SetCursorPos(outside ? FNowMousePoint : FToMousePoint);
}

void TssComboBox::RestorePointer() {
  // Runs the pending tick early, so leaving the control does not strand the pointer in the screen
  // corner.
  if (FTimerMouse != nullptr && FTimerMouse->Enabled()) PointerTimerTick(this);
}

// ---- Messages

void TssComboBox::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: return WMLButtonDown(Message);
    case WM_MOUSEWHEEL:
      if (!DroppedDown()) FMouseWheel = true;
      break;
    default: break;
  }
  TComboBox::WndProc(Message);
  // The base answers first; its result is replaced only for the edit part's colour request while
  // the control is active.
  if (Message.Msg != WM_CTLCOLOREDIT || !FBackColorChanging) return;
  TColor color = TssUIConfig::GetInstance()->ActiveEditBackColor();
  if (FActiveBackColorBrush == nullptr) {
    FActiveBackColorBrush = std::make_unique<TBrush>();
    FActiveBackColorBrush->SetColor(Color());
  }
  FActiveBackColorBrush->SetColor(color);
  if (auto dc = reinterpret_cast<HDC>(Message.WParam); dc != nullptr) SetBkColor(dc, ColorToRGB(color));
  // The result points at the brush after this method returns, so the brush is a member and not a
  // local.
  Message.Result = reinterpret_cast<LRESULT>(FActiveBackColorBrush.get());
}

void TssComboBox::EditWndProc(TMessage& Message) {
  if (Message.Msg == WM_PASTE && FMaxLenMoji > 0) return WMPaste(Message);
  TComboBox::EditWndProc(Message);
}

void TssComboBox::WMPaste(TMessage& Message) {
  String pasted = EditPart()->TextToPaste();
  if (pasted.empty()) return TComboBox::EditWndProc(Message);
  // What remains once the selection is replaced. With a limit of 10, 8 columns of text and 3
  // selected, 5 remain, so a paste of 9 columns is cut to its first 5.
  Integer rest = StrWidth(Text()) - StrWidth(SelText());
  if (StrWidth(pasted) + rest <= FMaxLenMoji) return TComboBox::EditWndProc(Message);
  if (rest >= FMaxLenMoji) return;
  String part = WidthCopy(pasted, 1, FMaxLenMoji - rest);
  // Replacing with an empty string would delete the selection, so nothing is sent then.
  if (!part.empty()) EditPart()->Perform(EM_REPLACESEL, 1, reinterpret_cast<LPARAM>(&part));
}

// ---- Painting

void TssComboBox::DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) {
  if (!FNumberSelect) return TComboBox::DrawItem(Index, Rect, State);
  if (OnDrawItem) return OnDrawItem(this, Index, Rect, State);
  TCanvas* canvas = Canvas();
  // The background is filled before the index test, so an empty edit part is erased too.
  canvas->FillRect(Rect);
  if (Index < 0 || Index >= Items()->Count()) return;
  String item = Items()->Strings(Index);
  if (State.Contains(odComboBoxEdit) && !FEditNumberVisible) return canvas->TextOut(Rect.Left + 2, Rect.Top, item);
  Integer count = Items()->Count();
  // The widest number sets the column: 10 items need one digit when counted from 0, but two when
  // counted from 1, where item 5 is drawn with one leading space.
  Integer largest = FNumberStart0 ? count - 1 : count;
  String number = IntToStr(ShownNumber(Index));
  Integer pad = DecimalDigits(largest) - static_cast<Integer>(number.size());
  canvas->TextOut(Rect.Left + 2, Rect.Top, String(std::max<Integer>(0, pad), u' ') + number + u" " + item);
}
