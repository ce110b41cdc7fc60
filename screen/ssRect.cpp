/*
 * Keeps four edges and, when bound to a control, repaints it as they change. The edge setters
 * store first and then go through Changed, which decides whether to repaint; Shift, Grow and Move
 * write the edges directly and bypass it.
 */
#include "screen/ssRect.h"

#include "platform/vcl/TypInfo.h"

namespace {

const TPublishedProperties<TssRect> registered(
    {IntegerProperty<TssRect>(u"Top", &TssRect::Top, &TssRect::SetTop),
     IntegerProperty<TssRect>(u"Left", &TssRect::Left, &TssRect::SetLeft),
     IntegerProperty<TssRect>(u"Bottom", &TssRect::Bottom, &TssRect::SetBottom),
     IntegerProperty<TssRect>(u"Right", &TssRect::Right, &TssRect::SetRight)});

}  // namespace

TssRect::TssRect(TControl* AOwner) : FOwner(AOwner) {}

TssRect::TssRect(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom) { SetSize(ALeft, ATop, ARight, ABottom); }

TssRect::TssRect(const TRect& ARect) { SetSize(ARect); }

// Takes over the edges only; the owner and the doRefresh switch of this object stay as they are.
void TssRect::Assign(const TPersistent* Source) {
  const auto* source = dynamic_cast<const TssRect*>(Source);
  if (source != nullptr) SetSize(source->Rect());
}

void TssRect::Changed() {
  // The null test comes first because free-standing rectangles have no owner to ask for its state.
  if (FOwner == nullptr || FOwner->ComponentState().Contains(csLoading) || !FdoRefresh) return;
  FOwner->Repaint();
}

void TssRect::SetTop(Integer Value) {
  Frect.Top = Value;
  Changed();
}

void TssRect::SetLeft(Integer Value) {
  Frect.Left = Value;
  Changed();
}

void TssRect::SetBottom(Integer Value) {
  Frect.Bottom = Value;
  Changed();
}

void TssRect::SetRight(Integer Value) {
  Frect.Right = Value;
  Changed();
}

// With refresh on, this repaints the owner up to four times, and the earlier repaints see a mix of
// old and new edges.
void TssRect::SetSize(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom) {
  SetTop(ATop);
  SetLeft(ALeft);
  SetBottom(ABottom);
  SetRight(ARight);
}

void TssRect::SetSize(const TRect& ARect) { SetSize(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom); }

void TssRect::Shift(Integer ARight, Integer ADown) {
  Frect = ::Rect(Frect.Left + ARight, Frect.Top + ADown, Frect.Right + ARight, Frect.Bottom + ADown);
}

void TssRect::Grow(Integer AWidth, Integer AHeight) {
  Frect.Right += AWidth;
  Frect.Bottom += AHeight;
}

// Moves by the difference, so the size is kept: from Left 10, Top 20, Move(15, 18) becomes
// Shift(5, -2).
void TssRect::Move(Integer NewLeft, Integer NewTop) { Shift(NewLeft - Frect.Left, NewTop - Frect.Top); }
