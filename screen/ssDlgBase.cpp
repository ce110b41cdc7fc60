#include "screen/ssDlgBase.h"

#include "platform/vcl/TypInfo.h"

namespace {

const TPublishedProperties registered(TssDlgFmBase::StaticClass(),
                                      {BoolProperty<TssDlgFmBase>(u"IdfDlgBase", &TssDlgFmBase::IdfDlgBase,
                                                                  &TssDlgFmBase::SetIdfDlgBase)});

}  // namespace

void TssDlgFmBase::DoCreate() {
  fIdfDlgBase = true;
  TssFormFmBase::DoCreate();
  PlaceOnCreate();
  ChangeSize(FormSizeMem()->Width());
}
