#pragma once
// The standard controls the system derives from: the label (a graphic control that draws its
// caption) and the push button. Their faces are drawn by this layer on the form's buffer.

#include <cstdint>

#include "platform/rtl/Types.h"
#include "platform/vcl/CanvasControls.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Forms.h"

enum TTextLayout { tlTop, tlCenter, tlBottom };

// The platform's label. Its caption is drawn with DrawText (word breaks with WordWrap, "&"
// marking the accelerator unless ShowAccelChar is False); with AutoSize it takes the size of
// its text, keeping its Left (a right-aligned label keeps its right edge instead). A disabled
// label draws its text embossed (highlight at +1,+1, then shadow). With a FocusControl, its
// accelerator focuses that control.
class TCustomLabel : public TGraphicControl {
  CLASS_INFO(TCustomLabel, TGraphicControl)

 public:
  explicit TCustomLabel(TComponent* owner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment value);
  TTextLayout Layout() const { return FLayout; }
  void SetLayout(TTextLayout value);
  bool WordWrap() const { return FWordWrap; }
  virtual void SetWordWrap(bool value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool value);
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* value);

  void SetAutoSize(bool value) override;

 protected:
  // The text the label draws (the caption; a descendant may answer otherwise).
  virtual String GetLabelText() const;
  // DrawText of the label's text with the label's font and the given flags; with
  // DT_CALCRECT measures only (an empty text, or a lone "&" shown as such, is measured as
  // that text plus a space).
  virtual void DoDrawText(TRect& rect, Cardinal flags);
  void Paint() override;
  void AdjustBounds();
  void Loaded() override;
  void WndProc(TMessage& message) override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TAlignment FAlignment = taLeftJustify;
  TTextLayout FLayout = tlTop;
  bool FWordWrap = false;
  bool FTransparent = false;
  bool FShowAccelChar = true;
  TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
  CLASS_INFO(TLabel, TCustomLabel)

 public:
  explicit TLabel(TComponent* owner) : TCustomLabel(owner) {}
};

class TButtonControl : public TWinControl {
  CLASS_INFO(TButtonControl, TWinControl)

 public:
  explicit TButtonControl(TComponent* owner);
};

// The push button. A click hands ModalResult to the parent form (ending its modal loop when
// not mrNone) and fires OnClick. Enter clicks the focused button, or the Default button when
// the focus is on a control that is no button; Escape clicks the Cancel button; the
// accelerator of the caption clicks it; Space clicks the focused button on release.
class TCustomButton : public TButtonControl {
  CLASS_INFO(TCustomButton, TButtonControl)

 public:
  explicit TCustomButton(TComponent* owner);

  bool Default() const { return FDefault; }
  void SetDefault(bool value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool value) { FCancel = value; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult value) { FModalResult = value; }
  // Whether the button acts as the form's default button now (focused, or Default while no
  // other button has the focus).
  bool IsActiveDefault() const { return FActive; }

  void Click() override;

 protected:
  // The platform's default-button notification: the button is or stops being the button
  // Enter would press; redraws it.
  virtual void SetButtonStyle(bool isDefault);
  // The owner-draw request (CN_DRAWITEM) with the pressed and focus states; the default
  // draws the system's push button face and centred caption.
  virtual void DrawButton(TCanvas& canvas, bool pressed, bool focused);
  void PaintWindow(TCanvas& canvas) override;
  void WndProc(TMessage& message) override;
  void CMDialogKey(TMessage& message) override;
  void CMDialogChar(TMessage& message) override;
  void CreateParams(TCreateParams& params) override;
  void KeyDown(Word& key, TShiftState shift) override;
  void KeyUp(Word& key, TShiftState shift) override;
  bool Pressed() const { return FPressed; }

 private:
  void UpdateActive(const TWinControl* focused);
  void SetPressed(bool pressed);

  bool FDefault = false;
  bool FCancel = false;
  bool FActive = false;
  bool FPressed = false;
  bool FSpaceDown = false;
  TModalResult FModalResult = mrNone;
};

class TButton : public TCustomButton {
  CLASS_INFO(TButton, TCustomButton)

 public:
  explicit TButton(TComponent* owner) : TCustomButton(owner) {}
};

// The draw-item record of an owner-draw request (CN_DRAWITEM's LParam points to one).
struct TDrawItemStruct {
  Cardinal CtlType = 0;
  Cardinal CtlID = 0;
  Cardinal itemID = 0;
  Cardinal itemAction = 0;
  Cardinal itemState = 0;
  HWND hwndItem = 0;
  HDC hDC = nullptr;
  TCanvas* Canvas = nullptr;  // a canvas attached to hDC, for the handler's convenience
  TRect rcItem;
};
// CN_MEASUREITEM's LParam: the owner-drawn control answers its item's size.
struct TMeasureItemStruct {
  Cardinal CtlType = 0;
  Cardinal CtlID = 0;
  Cardinal itemID = 0;
  Cardinal itemWidth = 0;
  Cardinal itemHeight = 0;
  std::uintptr_t itemData = 0;
};
constexpr Cardinal ODS_SELECTED = 0x0001;
constexpr Cardinal ODS_GRAYED = 0x0002;
constexpr Cardinal ODS_DISABLED = 0x0004;
constexpr Cardinal ODS_CHECKED = 0x0008;
constexpr Cardinal ODS_FOCUS = 0x0010;
constexpr Cardinal ODS_DEFAULT = 0x0020;
constexpr Cardinal ODS_COMBOBOXEDIT = 0x1000;
constexpr Cardinal ODT_BUTTON = 4;
constexpr Cardinal ODA_DRAWENTIRE = 1;
