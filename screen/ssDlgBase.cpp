/*
 * Orders the creation of a dialog: the flag is set before the base step, placing follows, and
 * sizing comes last.
 */
#include "screen/ssDlgBase.h"

#include "platform/vcl/TypInfo.h"

namespace {

const TPublishedProperties<TssDlgFmBase> registered(
    {BoolProperty<TssDlgFmBase>(u"IdfDlgBase", &TssDlgFmBase::IdfDlgBase,
                                &TssDlgFmBase::SetIdfDlgBase)});

}  // namespace

void TssDlgFmBase::DoCreate() {
  fIdfDlgBase = true;
  TssFormFmBase::DoCreate();
  PlaceOnCreate();
  ChangeSize(FormSizeMem()->Width());
}
