#pragma once
// TssComboBox, the combo box of the library's forms: items listed with their numbers and
// selected by typing a number (digits less than 180 ms apart form one number), a read-only
// mode that keeps the selection, a drop-down width of its own, dropping the list down on
// entry, on the first click and on the Down key (the mouse pointer parked beside the control
// while the list opens), a maximum text width in display columns for typing and pasting, the
// active-edit colour in the edit part, and at most two change and click events between resets
// in the editable style.
//
// A typed number stops growing once it exceeds the item count, and a number beyond the last
// item selects nothing, as the system list does with an index outside its items.

#include <memory>

#include "platform/rtl/Types.h"
#include "platform/vcl/ComboBox.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "screen/ssFmResize.h"

class TssComboBox : public TComboBox, public IssZoomComboBox {
  CLASS_INFO(TssComboBox, TComboBox)

 public:
  explicit TssComboBox(TComponent* AOwner);
  ~TssComboBox() override;

  Integer GetItemIndex() const override;
  void SetItemIndex(Integer Value) override;
  virtual TComboBoxStyle GetStyle() const;
  void SetStyle(TComboBoxStyle Value) override;
  void SetItemHeight(Integer Value) override;
  void SetDropDownCount(Integer Value) override;
  String Text() const { return GetText(); }
  void SetText(const String& Value);
  void Clear() override;

  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  Integer DropDownWidth() const { return FDropDownWidth; }
  void SetDropDownWidth(Integer Value);
  bool DefaultDropDown() const { return FDefaultDropDown; }
  void SetDefaultDropDown(bool Value) { FDefaultDropDown = Value; }
  bool NumberSelect() const { return FNumberSelect; }
  void SetNumberSelect(bool Value);
  bool NumberStart0() const { return FNumberStart0; }
  void SetNumberStart0(bool Value);
  bool NumberVisible() const { return FNumberVisible; }
  void SetNumberVisible(bool Value);
  Integer MaxLenMoji() const { return FMaxLenMoji; }
  void SetMaxLenMoji(Integer Value) { FMaxLenMoji = Value; }

  // Sets the system list's width to DropDownWidth (the control's width when 0).
  void ApplyDropDownWidth();

  // What the form-zoom engine reads and writes.
  Integer ZoomDropDownWidth() const override { return DropDownWidth(); }
  void SetZoomDropDownWidth(Integer width) override { SetDropDownWidth(width); }
  bool ZoomHasNumberSelect() const override { return true; }
  bool ZoomNumberSelect() const override { return NumberSelect(); }
  void SetZoomNumberSelect(bool value) override { SetNumberSelect(value); }
  void ZoomSetDropDownList() override { SetStyle(csDropDownList); }
  Integer ZoomItemHeight() const override { return ItemHeight(); }
  void SetZoomItemHeight(Integer height) override { SetItemHeight(height); }

 protected:
  void Loaded() override;
  void WndProc(TMessage& Message) override;
  void CreateWnd() override;
  void EditWndProc(TMessage& Message) override;
  void DrawItem(Integer Index, const TRect& Rect, TOwnerDrawState State) override;
  void CNCommand(TMessage& Message) override;
  void DropDown() override;
  void DoEnter() override;
  void DoExit() override;
  void Change() override;
  void Click() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(char16_t& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;

  // Selects Index unless it is the present selection; True when it selected.
  bool SelectIndex(Integer Index);
  void NumberTimerTick(TObject* Sender);
  void PointerTimerTick(TObject* Sender);
  void MovePointerOffList();

  // Windows ME, 2000, XP or later; the older systems' branches run without it.
  bool FisAboveME = false;

 private:
  bool IsEditStyle() const { return GetStyle() == csDropDown; }
  bool StateEmpty() const { return ComponentState().Empty(); }
  bool Designing() const { return ComponentState().Contains(csDesigning); }
  Integer ShownNumber(Integer Index) const { return FNumberStart0 ? Index : Index + 1; }
  void PassCommand(TMessage& Message);
  void FirstStage(Word Code);
  // One handler per notification of CNCommand; each passes it on to TComboBox where the
  // control's own handling applies. EditStyle is the style CNCommand took.
  // A read-only box takes the change back; the click event is held back once after a list
  // of numbered items was closed without a choice.
  void CNSelChange(TMessage& Message, bool EditStyle);
  void CNKillFocus(TMessage& Message, bool EditStyle);
  void CNDropDown(TMessage& Message);
  // CBN_CLOSEUP, and CBN_SELENDOK (Chosen): a drop-down list keeps the index chosen, and with
  // AutoComplete a list closed otherwise gives back the index it kept.
  void CNCloseUp(TMessage& Message, bool Chosen, bool EditStyle);
  void CNSelEndCancel(TMessage& Message, bool EditStyle);
  void ApplyTypedNumber();
  void WMLButtonDown(TMessage& Message);
  void WMPaste(TMessage& Message);
  void RestorePointer();
  void UpdateListBand();
  void NumberKey(Word& Key);
  void SetMinVisible();

  Integer FMaxLenMoji = 0;
  TComponent* FOwner = nullptr;
  std::unique_ptr<TTimer> FTimer;
  std::unique_ptr<TTimer> FTimerMouse;
  TPoint FNowMousePoint;
  TPoint FToMousePoint;
  Integer FPreIdx = -1;
  bool FReadOnly = false;
  Integer FDropDownWidth = 0;
  bool FNumberSelect = false;
  bool FNumberStart0 = true;
  bool FNumberVisible = false;
  bool FDefaultDropDown = false;
  TComboBoxStyle FOrgStyle = csDropDownList;
  Integer FOrgItemHeight = 0;
  Integer FSelectNo = 0;
  Integer FTimerSetNo = 0;
  bool FItemIndex_Ok = true;
  bool FFirstEvent = true;
  bool FFirstClick = true;
  TRect FCombLst_TRect;
  bool FEditNumberVisible = false;
  bool FClear_csDropDown = false;
  Integer FOnChgEvtCnt = 0;
  Integer FOnClkEvtCnt = 0;
  TNotifyEvent FSV_OnClick;
  bool FNotDoOnClick = false;
  bool FNotDoOnChange = false;
  bool FMouseWheel = false;
  Integer FSvItemIndex = -1;
  bool FBackColorChanging = false;
  std::unique_ptr<TBrush> FActiveBackColorBrush;
};
