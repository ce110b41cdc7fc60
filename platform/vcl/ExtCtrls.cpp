/*
 * Provides a timer driven by the message loop, a bevelled panel, a picture control and a control
 * that leaves its painting to an event, and publishes their properties by name. The setters of
 * plain values return at once when nothing changes; otherwise they store the field and then
 * restart the timer or have the control laid out and repainted. The panel counts its bevels both
 * when it places its children and when it paints, so the two must agree. The image owns its
 * TPicture and hears of changes through that picture's OnChange, which leads to resizing and
 * repainting.
 */
#include "platform/vcl/ExtCtrls.h"

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/MessageQueue.h"

namespace {

// Indexed by TAlignment, so the order has to stay that of the enumeration: left, right, centre.
const Cardinal AlignmentFlags[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
// A name's place is its TBevelCut ordinal. The vector must stand before registeredPanel, because
// the objects of one source file are constructed in order and the panel's table reads it while
// being constructed.
const std::vector<String> BevelNames = {u"bvNone", u"bvLowered", u"bvRaised", u"bvSpace"};

// Constructing this object at program start does the registering; no code refers to it afterwards.
const TPublishedProperties<TTimer> registeredTimer(
    {BoolProperty<TTimer>(u"Enabled", &TTimer::Enabled, &TTimer::SetEnabled),
     IntegerProperty<TTimer>(u"Interval", &TTimer::Interval, &TTimer::SetInterval),
     EventProperty(u"OnTimer", u"TNotifyEvent")});

const TPublishedProperties<TPanel> registeredPanel(
    {PublishedControlProperty(u"Left"), PublishedControlProperty(u"Top"), PublishedControlProperty(u"Width"),
     PublishedControlProperty(u"Height"), PublishedControlProperty(u"Align"), PublishedControlProperty(u"Anchors"),
     PublishedControlProperty(u"Caption"), PublishedControlProperty(u"Color"), PublishedControlProperty(u"Constraints"),
     PublishedControlProperty(u"Enabled"), PublishedControlProperty(u"Font"), PublishedControlProperty(u"ParentColor"),
     PublishedControlProperty(u"ParentFont"), PublishedControlProperty(u"ParentShowHint"),
     PublishedControlProperty(u"ShowHint"), PublishedControlProperty(u"Hint"), PublishedControlProperty(u"TabOrder"),
     PublishedControlProperty(u"TabStop"), PublishedControlProperty(u"Visible"), PublishedControlProperty(u"OnClick"),
     PublishedControlProperty(u"OnDblClick"), PublishedControlProperty(u"OnMouseDown"),
     PublishedControlProperty(u"OnMouseMove"), PublishedControlProperty(u"OnMouseUp"),
     PublishedControlProperty(u"OnResize"),
     EnumProperty<TCustomPanel>(u"Alignment", u"TAlignment", {u"taLeftJustify", u"taRightJustify", u"taCenter"},
                                &TCustomPanel::Alignment, &TCustomPanel::SetAlignment),
     EnumProperty<TCustomPanel>(u"BevelInner", u"TBevelCut", BevelNames, &TCustomPanel::BevelInner,
                                &TCustomPanel::SetBevelInner),
     EnumProperty<TCustomPanel>(u"BevelOuter", u"TBevelCut", BevelNames, &TCustomPanel::BevelOuter,
                                &TCustomPanel::SetBevelOuter),
     IntegerProperty<TCustomPanel>(u"BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth),
     IntegerProperty<TWinControl>(u"BorderWidth", &TWinControl::BorderWidth, &TWinControl::SetBorderWidth)});

const TPublishedProperties<TImage> registeredImage(
    {PublishedControlProperty(u"Left"), PublishedControlProperty(u"Top"), PublishedControlProperty(u"Width"),
     PublishedControlProperty(u"Height"), PublishedControlProperty(u"Align"), PublishedControlProperty(u"Anchors"),
     PublishedControlProperty(u"AutoSize"), PublishedControlProperty(u"Constraints"),
     PublishedControlProperty(u"Enabled"), PublishedControlProperty(u"ParentShowHint"),
     PublishedControlProperty(u"ShowHint"), PublishedControlProperty(u"Hint"), PublishedControlProperty(u"Visible"),
     PublishedControlProperty(u"OnClick"), PublishedControlProperty(u"OnDblClick"),
     PublishedControlProperty(u"OnMouseDown"), PublishedControlProperty(u"OnMouseMove"),
     PublishedControlProperty(u"OnMouseUp"),
     ObjectProperty<TImage, TPicture>(u"Picture", u"TPicture", &TImage::Picture, &TImage::SetPicture),
     BoolProperty<TImage>(u"Center", &TImage::Center, &TImage::SetCenter),
     BoolProperty<TImage>(u"Stretch", &TImage::Stretch, &TImage::SetStretch),
     BoolProperty<TImage>(u"Transparent", &TImage::Transparent, &TImage::SetTransparent)});

const TPublishedProperties<TPaintBox> registeredPaintBox(
    {PublishedControlProperty(u"Left"), PublishedControlProperty(u"Top"), PublishedControlProperty(u"Width"),
     PublishedControlProperty(u"Height"), PublishedControlProperty(u"Align"), PublishedControlProperty(u"Anchors"),
     PublishedControlProperty(u"Color"), PublishedControlProperty(u"Constraints"), PublishedControlProperty(u"Enabled"),
     PublishedControlProperty(u"Font"), PublishedControlProperty(u"ParentColor"),
     PublishedControlProperty(u"ParentFont"), PublishedControlProperty(u"Visible"), PublishedControlProperty(u"OnClick"),
     PublishedControlProperty(u"OnMouseDown"), PublishedControlProperty(u"OnMouseMove"),
     PublishedControlProperty(u"OnMouseUp"), EventProperty(u"OnPaint", u"TNotifyEvent")});

}  // namespace

// ---- TTimer

TTimer::TTimer(TComponent* owner) : TComponent(owner) {}

// The running timer's callback holds this object's pointer, so it has to be stopped before the
// object goes.
TTimer::~TTimer() {
  if (FTimerId != 0) KillTimerProc(FTimerId);
}

void TTimer::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal value) {
  if (value == FInterval) return;
  FInterval = value;
  UpdateTimer();
}

// Handlers are not compared, so assigning one restarts the interval even if it is the same. An
// empty handler stops the timer.
void TTimer::SetOnTimer(TNotifyEvent handler) {
  FOnTimer = std::move(handler);
  UpdateTimer();
}

// Stops what runs and starts anew when all three conditions hold, so at most one timer exists and
// FTimerId is 0 when none does. The wait begins again: changing Interval from 1000 to 200 after
// 900 ms gives the next tick 200 ms after the change, not 100 ms.
void TTimer::UpdateTimer() {
  if (FTimerId != 0) KillTimerProc(FTimerId);
  FTimerId = 0;
  if (FEnabled && FInterval > 0 && FOnTimer) FTimerId = SetTimerProc(FInterval, [this] { Timer(); });
}

void TTimer::Timer() {
  // The handler may replace itself or free the timer's owner: call a copy.
  TNotifyEvent handler = FOnTimer;
  if (handler) handler(this);
}

// ---- TCustomPanel

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
  // Replaces the inherited style set instead of adding to it, unlike the image and the paint box
  // below. csOpaque fits because Paint covers the whole client area.
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                   csReplicatable});
  SetBounds(0, 0, 185, 41);
  SetColor(clBtnFace);
}

void TCustomPanel::SetAlignment(TAlignment value) {
  if (value == FAlignment) return;
  FAlignment = value;
  // The alignment moves the caption alone, so no Realign is needed as it is for the bevels.
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut value) {
  if (value == FBevelInner) return;
  FBevelInner = value;
  // AdjustClientRect depends on whether there is a bevel, so aligned children have to be placed
  // again; a repaint alone would leave them over the new bevel or short of the old one's place.
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut value) {
  if (value == FBevelOuter) return;
  FBevelOuter = value;
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelWidth(TBevelWidth value) {
  if (value == FBevelWidth) return;
  FBevelWidth = value;
  Realign();
  Invalidate();
}

// Takes the bevels off what the base class leaves. With BevelWidth 2 and both bevels present,
// every side moves in by 4; with the default single outer bevel of width 1, by 1.
void TCustomPanel::AdjustClientRect(TRect& rect) const {
  TCustomControl::AdjustClientRect(rect);
  Integer bevel = (FBevelOuter != bvNone ? FBevelWidth : 0) + (FBevelInner != bvNone ? FBevelWidth : 0);
  InflateRect(rect, -bevel, -bevel);
}

// Works from the outside in: each Frame3D call shrinks rect, so the next frame and then the face
// fill what is left. The order of the calls is therefore the order of the rings.
void TCustomPanel::Paint() {
  TCanvas& canvas = *Canvas();
  TRect rect = ClientRect();
  auto bevel = [&](TBevelCut cut) {
    // Light and shadow swap for bvLowered alone; bvRaised and bvSpace are drawn alike.
    bool lowered = cut == bvLowered;
    Frame3D(canvas, rect, lowered ? clBtnShadow : clBtnHighlight, lowered ? clBtnHighlight : clBtnShadow, FBevelWidth);
  };
  if (FBevelOuter != bvNone) bevel(FBevelOuter);
  Frame3D(canvas, rect, Color(), Color(), BorderWidth());
  if (FBevelInner != bvNone) bevel(FBevelInner);
  canvas.Brush()->SetColor(Color());
  canvas.Brush()->SetStyle(bsSolid);
  canvas.FillRect(rect);
  // A clear brush lets the caption stand on the face just painted, without a background of its
  // own.
  canvas.Brush()->SetStyle(bsClear);
  canvas.Font()->Assign(Font());
  Integer height = canvas.TextHeight(u"W");
  // Centres one text line in what the frames left: with rect from 1 to 40 and a height of 13, Top
  // becomes (1 + 40 - 13) / 2 = 14 and Bottom 27.
  rect.Top = (rect.Top + rect.Bottom - height) / 2;
  rect.Bottom = rect.Top + height;
  canvas.RequireState();
  DrawText(canvas.Handle(), Caption(), -1, rect, DT_EXPANDTABS | DT_VCENTER | AlignmentFlags[FAlignment]);
}

void TCustomPanel::WndProc(TMessage& message) {
  // The caption is part of what Paint draws, so a new text needs a repaint.
  if (message.Msg == CM_TEXTCHANGED) Invalidate();
  TCustomControl::WndProc(message);
}

void Frame3D(TCanvas& canvas, TRect& rect, TColor topColor, TColor bottomColor, Integer width) {
  canvas.Pen()->SetWidth(1);
  // The right and bottom edges of a rectangle lie just outside it, so they are pulled in to name
  // the last pixels while drawing and put back at the end. A rect of 0, 0, 10, 10 with width 1 is
  // drawn along 0 and 9 and comes back as 1, 1, 9, 9.
  --rect.Bottom;
  --rect.Right;
  for (; width > 0; --width) {
    canvas.Pen()->SetColor(topColor);
    canvas.Polyline({{rect.Left, rect.Bottom}, {rect.Left, rect.Top}, {rect.Right, rect.Top}});
    canvas.Pen()->SetColor(bottomColor);
    // A polyline leaves out its end point, as in GDI, so the line runs to Left - 1 to cover the
    // bottom left corner, which thus takes bottomColor.
    canvas.Polyline({{rect.Right, rect.Top}, {rect.Right, rect.Bottom}, {rect.Left - 1, rect.Bottom}});
    InflateRect(rect, -1, -1);
  }
  ++rect.Bottom;
  ++rect.Right;
}

// ---- TImage

TImage::TImage(TComponent* owner) : TGraphicControl(owner), FPicture(std::make_unique<TPicture>()) {
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  SetBounds(0, 0, 105, 105);
  // A change made inside the picture, not just through SetPicture, reaches the control this way.
  FPicture->OnChange = [this](TObject*) { PictureChanged(); };
}

// Defined here, where TPicture is a complete type, because unique_ptr needs that to delete it and
// the header only declares the class.
TImage::~TImage() = default;

// The contents are copied into the control's own picture; the caller keeps value.
void TImage::SetPicture(const TPicture* value) { FPicture->Assign(value); }

void TImage::SetCenter(bool value) {
  if (value == FCenter) return;
  FCenter = value;
  Invalidate();
}

void TImage::SetStretch(bool value) {
  if (value == FStretch) return;
  FStretch = value;
  Invalidate();
}

void TImage::SetTransparent(bool value) {
  if (value == FTransparent) return;
  FTransparent = value;
  if (TGraphic* graphic = FPicture->Graphic()) graphic->SetTransparent(value);
  Invalidate();
}

void TImage::PictureChanged() {
  // A newly loaded graphic has not been told of the control's setting. With Transparent off, the
  // graphic's own setting is left alone.
  if (TGraphic* graphic = FPicture->Graphic(); graphic != nullptr && FTransparent) graphic->SetTransparent(true);
  // The bounds passed are the present ones; the call is made so that CanAutoSize can put in the
  // picture's size.
  if (AutoSize() && FPicture->Width() > 0 && FPicture->Height() > 0) SetBounds(Left(), Top(), Width(), Height());
  Invalidate();
}

bool TImage::CanAutoSize(Integer& newWidth, Integer& newHeight) {
  // With no picture size to take, the proposed size stands, so an empty image does not collapse to
  // nothing.
  if (FPicture->Width() <= 0 || FPicture->Height() <= 0) return true;
  // An aligned control takes from the picture only the dimension its alignment leaves free: a
  // left-aligned one its width, a top-aligned one its height, a client-aligned one neither.
  if (Align() == alNone || Align() == alLeft || Align() == alRight) newWidth = FPicture->Width();
  if (Align() == alNone || Align() == alTop || Align() == alBottom) newHeight = FPicture->Height();
  return true;
}

void TImage::Paint() {
  TGraphic* graphic = FPicture->Graphic();
  if (graphic == nullptr || graphic->Empty()) return;
  TRect dest;
  if (FStretch) {
    dest = ClientRect();
  } else {
    // Stretch wins over Center. A picture wider than the control gets a negative x: (100 - 140) /
    // 2 = -20, so both sides are cut equally.
    Integer x = FCenter ? (Width() - graphic->Width()) / 2 : 0;
    Integer y = FCenter ? (Height() - graphic->Height()) / 2 : 0;
    dest = Bounds(x, y, graphic->Width(), graphic->Height());
  }
  Canvas()->StretchDraw(dest, graphic);
}

// ---- TPaintBox

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) {
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  SetBounds(0, 0, 105, 105);
}

void TPaintBox::Paint() {
  if (OnPaint) OnPaint(this);
}
