#pragma once
// The message dialog every message of the system passes through: TssMessageDialog holds a
// title, a message, a system name and an error code, the buttons offered with the default one,
// an icon, a colour and the position options, and shows them in a modal form built in code
// (TfmMDialog). The result is the button the user chose.
//
// The form follows the look of the form that owns it: fonts by the owner's class name, and for
// the system's own forms the zoom of the remembered width, with positions in design units
// relative to the owner.

#include <array>
#include <functional>
#include <memory>

#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "screen/ssButton.h"
#include "screen/ssFmResize.h"
#include "screen/ssImage.h"
#include "screen/ssLabel.h"
#include "screen/ssPanel.h"

enum TssMDialogBtnKind {
  dbkYes,
  dbkOk,
  dbkNo,
  dbkCancel,
  dbkAbort,
  dbkRetry,
  dbkClose,
  dbkIgnore,
  dbkAll,
  dbkHelp,
  dbkReInput,
  dbkContinue
};
using TssMDialogBtnKinds = TSet<TssMDialogBtnKind>;

enum TssMDialogModalResult {
  dmrNone,
  dmrOk,
  dmrCancel,
  dmrAbort,
  dmrRetry,
  dmrIgnore,
  dmrYes,
  dmrNo,
  dmrAll,
  dmrClose,
  dmrReInput,
  dmrContinue
};

enum TssFormBaseKind { fbkZEL, fbkVOLK, fbkSTD, fbkNONE };

// The last chance to move the dialog before it is shown.
using TAdjustPosEvent = std::function<void(Integer& Top, Integer& Left, const Integer Height, const Integer Width)>;

// The dialog form's position options.
class TssMDialogOption : public TPersistent {
  CLASS_INFO(TssMDialogOption, TPersistent)

 public:
  TssMDialogOption() = default;

  // From another TssMDialogOption; other sources are ignored.
  void Assign(const TPersistent* Source) override;

  TPosition Position() const { return FPosition; }
  // Also makes ScreenCenter (Position = poScreenCenter).
  void SetPosition(TPosition Value);
  bool ScreenCenter() const { return FScreenCenter; }
  // True is poScreenCenter, False poDesigned.
  void SetScreenCenter(bool Value);
  // The position used with poDesigned.
  Integer Top() const { return FTop; }
  void SetTop(Integer Value) { FTop = Value; }
  Integer Left() const { return FLeft; }
  void SetLeft(Integer Value) { FLeft = Value; }

  // What the form writer stores: Position unless poDesigned, Top and Left only while
  // ScreenCenter is False.
  bool IsPositionStored() const { return FPosition != poDesigned; }
  bool IsPlaceStored() const { return !FScreenCenter; }

 private:
  TPosition FPosition = poScreenCenter;
  bool FScreenCenter = true;
  Integer FTop = 0;
  Integer FLeft = 0;
};

// The modal form of the dialog, made without a design.
class TfmMDialog : public TForm {
  CLASS_INFO(TfmMDialog, TForm)

 public:
  // The fonts follow the kind of AOwner (of the application's main form without owner).
  explicit TfmMDialog(TComponent* AOwner);
  // Frees the size memory when the dialog made it and no form of the system lives.
  ~TfmMDialog() override;

  TssMDialogBtnKinds Buttons() const { return FButtonKinds; }
  // Makes the buttons of the set (an empty set is [dbkYes]) from left to right in the order
  // of the button table.
  void SetButtons(TssMDialogBtnKinds Value);
  // The button of that kind gets the focus, else the first button in tab order.
  void SetDefaultButton(TssMDialogBtnKind Kind);
  void SetMsg(const String& Value);
  // A sub-message makes the button panel higher by the sub-message's height.
  void SetSubMsg(const String& Value);
  // mtCustom, or a type the system has no icon of, shows none.
  void SetIconType(TMsgDlgType Value);
  // Sizes the form to its contents, applies the zoom and places it.
  void AdjustPos();

  TssFormBaseKind FormKind() const { return FFormKind; }
  TssLabel* MsgLabel() const { return lblMsg; }
  TssLabel* SubMsgLabel() const { return lblSubMsg; }
  TssPanel* ButtonPanel() const { return pnlBtn; }
  // nullptr without icon.
  TssImage* IconImage() const { return imgIcon; }
  // nullptr when the kind has no button.
  TssButton* Button(TssMDialogBtnKind Kind) const { return Fbtn[Kind]; }

 private:
  void CreateDialogButton(TssMDialogBtnKind Kind);
  void FreeButtons();
  void LayoutDialog();
  void ButtonClick(TObject* Sender);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

  TssPanel* pnlBtn = nullptr;
  TssLabel* lblMsg = nullptr;
  TssLabel* lblSubMsg = nullptr;
  TssImage* imgIcon = nullptr;
  std::array<TssButton*, 12> Fbtn{};
  TssMDialogModalResult Fmr = dmrNone;
  TssMDialogBtnKinds FButtonKinds;
  TssFormBaseKind FFormKind = fbkNONE;
  Integer fButtonCount = 0;
  std::unique_ptr<TssFormResize> FfmResize;
  bool FCreateFlg = false;
};

class TssMessageDialog : public TComponent {
  CLASS_INFO(TssMessageDialog, TComponent)

 public:
  // Without owner the search for the dialog's owner form starts at the application.
  explicit TssMessageDialog(TComponent* AOwner);
  ~TssMessageDialog() override;

  // Shows the dialog modally and returns the button chosen (also kept in ModalResult).
  TssMDialogModalResult Execute();
  // The system icon of a dialog type, nullptr for mtCustom.
  static HICON GetIconHandle(TMsgDlgType IconType);

  TssMDialogBtnKind DefaultButton() const { return FDefaultBtn; }
  void SetDefaultButton(TssMDialogBtnKind Value) { FDefaultBtn = Value; }
  TssMDialogBtnKinds Buttons() const { return FButtons; }
  // While loading from a form file the default button is fitted to the set.
  void SetButtons(TssMDialogBtnKinds Value);
  // Empty: the application's title.
  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  const String& Msg() const { return FMsg; }
  void SetMsg(const String& Value) { FMsg = Value; }
  const String& SystemName() const { return FSystemName; }
  void SetSystemName(const String& Value) { FSystemName = Value; }
  // Shown in the sub-message when above 0.
  Integer ErrorCode() const { return FErrorCode; }
  void SetErrorCode(Integer Value) { FErrorCode = Value; }
  TMsgDlgType IconType() const { return FIconType; }
  void SetIconType(TMsgDlgType Value) { FIconType = Value; }
  // Of the form and the button panel.
  TColor Color() const { return FColor; }
  void SetColor(TColor Value) { FColor = Value; }
  TssMDialogOption* PosOption() const { return FPos.get(); }
  void SetPosOption(const TssMDialogOption* Value) { FPos->Assign(Value); }
  Integer HelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer Value) { FHelpContext = Value; }
  // The result of the last Execute.
  TssMDialogModalResult ModalResult() const { return FModalResult; }

  // What the form writer stores of DefaultButton: only a kind in Buttons that is not the set's
  // first (which loading gives anyway, see SetButtons).
  bool IsDefaultButtonStored() const;

  TAdjustPosEvent OnAdjustPos;

 private:
  String SubMessage() const;

  TfmMDialog* fmMDialog = nullptr;
  TssMDialogBtnKind FDefaultBtn = dbkYes;
  TssMDialogBtnKinds FButtons{dbkYes};
  TComponent* FOwner;
  String FTitle;
  String FMsg;
  String FSystemName;
  Integer FErrorCode = 0;
  TMsgDlgType FIconType = mtCustom;
  TColor FColor = clBtnFace;
  std::unique_ptr<TssMDialogOption> FPos;
  Integer FHelpContext = 0;
  TssMDialogModalResult FModalResult = dmrNone;
};
