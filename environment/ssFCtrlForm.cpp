#include "environment/ssFCtrlForm.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "screen/ssLabel.h"

namespace {

constexpr Integer kClientWidth = 325;
constexpr Integer kClientHeight = 108;

}  // namespace

TfmFileControl::TfmFileControl(TComponent* AOwner) : TForm(AOwner, CreateNewForm) {
  SetName(u"fmFileControl");
  SetBorderIcons({});
  SetBorderStyle(bsDialog);
  SetFormStyle(fsStayOnTop);
  SetScaled(false);
  Font()->SetName(u"ＭＳ Ｐゴシック");
  Font()->SetHeight(-15);
  SetClientWidth(kClientWidth);
  SetClientHeight(kClientHeight);
  FlblCaption = new TssLabel(this);
  FlblCaption->SetName(u"lblCaption");
  FlblCaption->SetParent(this);
  FlblCaption->SetAutoSize(false);
  FlblCaption->SetAlignment(taCenter);
  FlblCaption->SetTransparent(true);
  FlblCaption->SetBounds(0, 10, kClientWidth, 15);
  FlblCaption->SetCaption(String());
}

void TfmFileControl::SetCaptionStr(const String& Value) {
  FCaptionStr = Value;
  FlblCaption->SetCaption(Value);
}

void TfmFileControl::SetisCopy(bool Value) { bIsCopy = Value; }
