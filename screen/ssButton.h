#pragma once
// TssButton, the system's push button: the bitmap button with a kind of its own that adds two
// exit kinds, one that ends the program and one that goes back to the main form.

#include "platform/rtl/Types.h"
#include "screen/ssBtnD3.h"

// The first eleven correspond one to one, in this order, to TBitBtnKind.
enum TssBitBtnKind {
  bkCustom,
  bkOK,
  bkCancel,
  bkHelp,
  bkYes,
  bkNo,
  bkClose,
  bkAbort,
  bkRetry,
  bkIgnore,
  bkAll,
  bkAllExit,
  bkExitToMain
};

class TssButton : public TssOrgBitButton {
  CLASS_INFO(TssButton, TssOrgBitButton)

 public:
  explicit TssButton(TComponent* AOwner);

  TssBitBtnKind Kind() const { return FKind; }
  // The first eleven kinds drive the base button's kind; the exit kinds make it a close
  // button without glyph and with their own caption.
  void SetKind(TssBitBtnKind Value);

  // On a form, bkExitToMain closes every form of the application but the main form, and
  // bkAllExit closes the main form too (without OnClick or a modal result); every other kind
  // clicks as the base button.
  void Click() override;

 private:
  TssBitBtnKind FKind = bkCustom;
};
