#pragma once
// TssDlgFmBase, the base of dialogs: marks itself as a dialog for the zoom engine (published
// "IdfDlgBase", True from DoCreate on), places itself and applies the zoom on creation.

#include "platform/rtl/Types.h"
#include "platform/vcl/Forms.h"
#include "screen/SSFORMBASE.h"

class TssDlgFmBase : public TssFormFmBase {
  CLASS_INFO(TssDlgFmBase, TssFormFmBase)

 public:
  explicit TssDlgFmBase(TComponent* AOwner) : TssFormFmBase(AOwner) {}
  TssDlgFmBase(TComponent* AOwner, TCreateNew tag) : TssFormFmBase(AOwner, tag) {}

  bool IdfDlgBase() const { return fIdfDlgBase; }
  void SetIdfDlgBase(bool Value) { fIdfDlgBase = Value; }

 protected:
  void DoCreate() override;

 private:
  bool fIdfDlgBase = false;
};
