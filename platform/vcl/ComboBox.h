#pragma once
// The platform's combo box over the layer's own stand-in of the system combo box.
//
// The stand-in. Styles csDropDown and csSimple have an edit part (a child edit, which shows its
// caret while the combo box has the focus; the combo box keeps the focus and hands the edit
// part the keys it does not use itself; csSimple has no list of its own on the screen and
// drops one down as csDropDown does). csDropDownList and the owner-draw styles show the
// selected item in a face that DrawItem paints (with odComboBoxEdit). The list drops down as a
// child of the form, under the control (clipped by the form), DropDownCount items high and
// DroppedWidth wide, and holds the mouse capture while it is open.
//
// The system's side answers CB_GETCOUNT, CB_GETCURSEL, CB_SETCURSEL (an index outside the
// items selects nothing and answers CB_ERR; the text becomes the item's, or empty),
// CB_SHOWDROPDOWN, CB_GETDROPPEDSTATE, CB_SETDROPPEDWIDTH / CB_GETDROPPEDWIDTH,
// CB_SETMINVISIBLE / CB_GETMINVISIBLE and CB_LIMITTEXT; the edit part answers EM_SETREADONLY,
// EM_REPLACESEL (LParam: a const String*), WM_PASTE, and asks its combo box WM_CTLCOLOREDIT
// (WParam: the edit's HDC, LParam: the edit's handle) for a brush, answered as a TBrush* or 0.
//
// Notifications come as CN_COMMAND to the control, in this fixed order:
//   focus             CBN_SETFOCUS; on losing it (a dropped list closes first) CBN_KILLFOCUS
//   list dropped      CBN_DROPDOWN, then the list shows
//   item chosen       (click in the list, Enter)  CBN_SELCHANGE when it changed, CBN_SELENDOK,
//                     CBN_CLOSEUP
//   list cancelled    (Esc, a press outside, focus loss)  CBN_SELENDCANCEL, CBN_CLOSEUP
//   arrow keys        with the list closed: CBN_SELCHANGE; with it open only the highlight
//                     moves (CBN_SELCHANGE each time, as the system does)
//   typing            in the edit part: CBN_EDITCHANGE
// Keys: Up and Down (and Home, End, Page Up, Page Down in the list styles) move the selection;
// F4 and Alt+Down or Alt+Up open and close the list; with the list open Enter chooses and Esc
// cancels; Ctrl+V and Shift+Insert paste through WM_PASTE to the edit part. A left-button press
// on the control opens the list, or closes it when it is open.

#include <functional>
#include <memory>

#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/CanvasControls.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Edits.h"

class TCanvas;
class TCustomComboBox;
class TComboListWindow;

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

enum TOwnerDrawStateItem {
  odSelected,
  odGrayed,
  odDisabled,
  odChecked,
  odFocused,
  odDefault,
  odHotLight,
  odInactive,
  odNoAccel,
  odNoFocusRect,
  odReserved1,
  odReserved2,
  odComboBoxEdit
};
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;
using TDrawItemEvent = std::function<void(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State)>;

// The edit part: its messages go through the combo box's EditWndProc first.
class TComboBoxEdit : public TCustomEdit {
  CLASS_INFO(TComboBoxEdit, TCustomEdit)

 public:
  explicit TComboBoxEdit(TCustomComboBox* combo);

  // The edit's own handling of a message (the end of EditWndProc).
  void DefaultEditProc(TMessage& message);

 protected:
  void WndProc(TMessage& message) override;
  bool ShowsCaret() const override;
  TColor BackgroundColor() override;
  // The combo box takes the focus instead.
  bool CanFocus() const override { return false; }
  // Typing announces CBN_EDITCHANGE; a text the combo box sets does not.
  void Change() override;

 private:
  friend class TCustomComboBox;

  TCustomComboBox* FCombo;
  bool FSetByCombo = false;
};

class TCustomComboBox : public TWinControl {
  CLASS_INFO(TCustomComboBox, TWinControl)

 public:
  explicit TCustomComboBox(TComponent* owner);
  ~TCustomComboBox() override;

  TStrings* Items() const { return FItems.get(); }
  // CB_GETCURSEL and CB_SETCURSEL (only when it differs).
  virtual Integer GetItemIndex() const;
  virtual void SetItemIndex(Integer value);
  Integer ItemIndex() const { return GetItemIndex(); }
  TComboBoxStyle Style() const { return FStyle; }
  // A change of style recreates the window (the edit part comes or goes).
  virtual void SetStyle(TComboBoxStyle value);
  Integer ItemHeight() const { return FItemHeight; }
  virtual void SetItemHeight(Integer value);
  Integer DropDownCount() const { return FDropDownCount; }
  virtual void SetDropDownCount(Integer value);
  bool DroppedDown() const { return FDropped; }
  void SetDroppedDown(bool value);
  bool AutoComplete() const { return FAutoComplete; }
  void SetAutoComplete(bool value) { FAutoComplete = value; }
  Integer MaxLength() const { return FMaxLength; }
  void SetMaxLength(Integer value);
  // The list's width in pixels (the control's width until CB_SETDROPPEDWIDTH).
  Integer DroppedWidth() const { return FDroppedWidth > 0 ? FDroppedWidth : Width(); }
  // The edit part, nullptr in the list styles.
  TComboBoxEdit* EditPart() const { return FEdit; }
  HWND EditHandle() const;
  // The item canvas (the face's or the list's while either paints).
  TCanvas* Canvas() const;
  // The list's place in the form's client area while it is open.
  TRect DroppedRect() const;

  Integer SelStart() const;
  void SetSelStart(Integer value);
  Integer SelLength() const;
  void SetSelLength(Integer value);
  String SelText() const;
  void SelectAll();

  // Empties the items and the text.
  virtual void Clear();

  TNotifyEvent OnChange;
  TNotifyEvent OnSelect;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TDrawItemEvent OnDrawItem;

 protected:
  friend class TComboBoxEdit;
  friend class TComboListWindow;

  void WndProc(TMessage& message) override;
  void CreateWnd() override;
  // The edit part's messages: the platform hands keys and characters to the control's key
  // events first, then to the edit.
  virtual void EditWndProc(TMessage& message);
  // CN_COMMAND: the platform's reaction to the system's notifications.
  virtual void CNCommand(TMessage& message);
  virtual void Change();
  virtual void Select();
  virtual void DropDown();
  virtual void CloseUp();
  virtual void DrawItem(Integer index, const TRect& rect, TOwnerDrawState state);
  void PaintWindow(TCanvas& canvas) override;
  LRESULT DialogCode() const override;
  void Resize() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  bool HasEditPart() const { return FStyle == csDropDown || FStyle == csSimple; }
  Integer Count() const { return FItems->Count(); }
  void Notify(Word code);
  // The system combo box's own messages (CB_...); any other goes to TWinControl.
  void SystemMessage(TMessage& message);
  // One handler per message of WndProc; a handler gives the message to TWinControl first
  // where the control's own handling applies too.
  // The text is the edit part's, or the selected item's without one.
  void WMGetText(TMessage& message);
  // Without an edit part a text selects the item it names (none when no item does).
  void WMSetText(TMessage& message);
  // Enter and Esc stay with the box while its list is open.
  void CMWantSpecialKey(TMessage& message);
  void WMSetFocus(TMessage& message);
  void WMKillFocus(TMessage& message);
  // WM_KEYDOWN and WM_SYSKEYDOWN: a key that the control's key events leave is the system
  // box's (SystemKey) or else the edit part's.
  void WMKeyDown(TMessage& message);
  void WMChar(TMessage& message);
  // WM_LBUTTONDOWN and WM_LBUTTONDBLCLK: a press takes the focus and opens or closes the list.
  void WMLButtonDown(TMessage& message);
  // The wheel moves the selection while the box has the focus.
  void WMMouseWheel(TMessage& message);
  void SelectCurrent(Integer index);
  bool SystemKey(Word key);
  void SystemChar(char16_t ch);
  void OpenList();
  void CloseList(bool chosen);
  void MoveSelection(Integer to);
  void ChooseFromList(Integer index);
  void SetEditText(const String& text);
  Integer VisibleRows() const;
  void PaintItem(TCanvas& canvas, Integer index, const TRect& rect, TOwnerDrawState state);
  void PlaceEditPart();
  // A new window, which keeps the focus when the old one had it.
  void RecreateKeepingFocus();

  std::unique_ptr<TStringList> FItems;
  TComboBoxStyle FStyle = csDropDown;
  Integer FItemIndex = -1;
  Integer FItemHeight = 16;
  Integer FDropDownCount = 8;
  Integer FMinVisible = 30;
  Integer FDroppedWidth = 0;
  Integer FMaxLength = 0;
  bool FDropped = false;
  bool FAutoComplete = true;
  Integer FSelectedOnDrop = -1;
  TComboBoxEdit* FEdit = nullptr;
  TComboListWindow* FList = nullptr;
  TPaintCanvas FCanvas;
};

class TComboBox : public TCustomComboBox {
  CLASS_INFO(TComboBox, TCustomComboBox)

 public:
  explicit TComboBox(TComponent* owner) : TCustomComboBox(owner) {}
};

// The dropped list of a combo box: a child of the combo box's form, above its siblings.
class TComboListWindow : public TCustomControl {
  CLASS_INFO(TComboListWindow, TCustomControl)

 public:
  TComboListWindow(TComponent* owner, TCustomComboBox* combo);

  // The first item shown.
  Integer TopIndex() const { return FTopIndex; }
  void ShowItem(Integer index);
  // The item the pointer is over (the highlighted one), -1 when none.
  Integer HotIndex() const { return FHotIndex; }
  void SetHotIndex(Integer index);
  // The item under a point of the list, -1 when none.
  Integer ItemAt(TPoint point) const;

 protected:
  void Paint() override;
  void WndProc(TMessage& message) override;

 private:
  TCustomComboBox* FCombo;
  Integer FTopIndex = 0;
  Integer FHotIndex = -1;
};
