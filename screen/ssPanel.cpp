/*
 * Paints a panel from the outside in: each bevel or border step narrows one shared rectangle, and
 * the face and caption use what is left. A change of the accelerator switch only invalidates, so
 * the new caption look appears with the next paint.
 */
#include "screen/ssPanel.h"

#include "platform/vcl/Canvas.h"
#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/TypInfo.h"

namespace {

// Indexed by Alignment(), so the order must stay left, right, centre.
const Cardinal Alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};

const TPublishedProperties<TssPanel> registered(
    {BoolProperty<TssPanel>(u"ShowAccelChar", &TssPanel::ShowAccelChar, &TssPanel::SetShowAccelChar),
     EventProperty(u"OnPaint", u"TNotifyEvent")});

}  // namespace

TssPanel::TssPanel(TComponent* AOwner) : TPanel(AOwner) {}

void TssPanel::SetShowAccelChar(bool Value) {
  if (Value == FShowAccelChar) return;
  FShowAccelChar = Value;
  Invalidate();
}

void TssPanel::Paint() {
  TCanvas& canvas = *Canvas();
  TRect rect = ClientRect();
  auto bevel = [&](TBevelCut cut) {
    const bool lowered = cut == bvLowered;
    Frame3D(canvas, rect, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow,
            BevelWidth());
  };
  if (BevelOuter() != bvNone) bevel(BevelOuter());
  Frame3D(canvas, rect, Color(), Color(), BorderWidth());
  if (BevelInner() != bvNone) bevel(BevelInner());
  canvas.Brush()->SetColor(Color());
  canvas.Brush()->SetStyle(bsSolid);
  canvas.FillRect(rect);
  canvas.Brush()->SetStyle(bsClear);
  canvas.SetFont(Font());
  const Integer height = canvas.TextHeight(u"W");
  // Centred by hand because DT_VCENTER acts only on single-line text: edges 2 and 42 with height
  // 12 give top 16 and bottom 28.
  rect.Top = (rect.Top + rect.Bottom - height) / 2;
  rect.Bottom = rect.Top + height;
  Cardinal flags = Alignments[Alignment()] | DT_EXPANDTABS | DT_VCENTER;
  if (!FShowAccelChar) flags |= DT_NOPREFIX;
  DrawText(canvas.Handle(), Caption(), -1, rect, flags);
  if (OnPaint) OnPaint(this);
}
