/*
 * Builds the progress form in code and adapts its layout to the two settings an operation makes:
 * the caption and the choice between the copy and delete clips. Showing and hiding share one
 * handler, which sets the animation from the form's visibility, so callers need not start or stop
 * it.
 */
#include "environment/ssFCtrlForm.h"

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "screen/ssAnimat.h"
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
  // The layout below is in fixed pixels, so the form must not be rescaled for the screen's
  // resolution.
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
  Fani = new TssAnimate(this);
  Fani->SetName(u"ani");
  Fani->SetParent(this);
  Fani->SetBounds(11, 35, 304, 60);
  Fani->SetStopFrame(24);
  Fani->SetCommonAVI(aviCopyFiles);
  OnShow = [this](TObject* Sender) { FormShowHide(Sender); };
  OnHide = [this](TObject* Sender) { FormShowHide(Sender); };
}

void TfmFileControl::FormShowHide(TObject*) { Fani->SetActive(Visible()); }

void TfmFileControl::SetCaptionStr(const String& Value) {
  FCaptionStr = Value;
  FlblCaption->SetCaption(Value);
  if (Value.empty()) {
    Fani->SetTop(10);
    // Leaves 10 pixels above and below the animation: a height of 60 gives a client height of 80.
    // With a caption, 15 + 60 + 30 gives 105.
    SetClientHeight(Fani->Height() + 20);
    return;
  }
  Fani->SetTop(FlblCaption->Top() + 20);
  SetClientHeight(FlblCaption->Height() + Fani->Height() + 30);
}

void TfmFileControl::SetisCopy(bool Value) {
  bIsCopy = Value;
  Fani->SetCommonAVI(Value ? aviCopyFiles : aviDeleteFile);
  Fani->SetLeft((ClientWidth() - Fani->Width()) / 2);
}
