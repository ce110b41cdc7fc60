#pragma once
// TssRect: a persistent rectangle that can repaint a control when an edge changes.

#include "platform/vcl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Types.h"

class TssRect : public TPersistent {
  CLASS_INFO(TssRect, TPersistent)

 public:
  // Bound to the control (repainted on a change while doRefresh), rectangle (0, 0, 0, 0).
  explicit TssRect(TControl* AOwner);
  // Free-standing, the edges set as by SetSize.
  TssRect(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom);
  explicit TssRect(const TRect& ARect);

  // From another TssRect through SetSize; any other source is ignored.
  void Assign(const TPersistent* Source) override;

  Integer Top() const { return Frect.Top; }
  Integer Left() const { return Frect.Left; }
  Integer Bottom() const { return Frect.Bottom; }
  Integer Right() const { return Frect.Right; }
  void SetTop(Integer Value);
  void SetLeft(Integer Value);
  void SetBottom(Integer Value);
  void SetRight(Integer Value);

  bool doRefresh() const { return FdoRefresh; }
  void SetdoRefresh(bool Value) { FdoRefresh = Value; }
  // The four edges without any repaint.
  TRect Rect() const { return Frect; }
  void SetRect(const TRect& Value) { Frect = Value; }
  Integer Width() const { return Frect.Right - Frect.Left; }
  Integer Height() const { return Frect.Bottom - Frect.Top; }
  void SetWidth(Integer Value) { SetRight(Frect.Left + Value); }
  void SetHeight(Integer Value) { SetBottom(Frect.Top + Value); }

  // The edge setters in the order Top, Left, Bottom, Right.
  void SetSize(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom);
  void SetSize(const TRect& ARect);
  // These three never repaint.
  void Shift(Integer ARight, Integer ADown);
  void Grow(Integer AWidth, Integer AHeight);
  void Move(Integer NewLeft, Integer NewTop);

 private:
  void Changed();

  TControl* FOwner = nullptr;
  TRect Frect;
  bool FdoRefresh = false;
};
