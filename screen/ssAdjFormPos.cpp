/*
 * Tests a form's position against the monitors' bounds and moves the form only when that test
 * fails. AdjustFormPos asks FormCornersVisible first, then lets TargetMonitor pick a monitor and
 * centres the form there with its size unchanged. The tests build on each other: a corner box
 * becomes a rectangle, the rectangle four points, and each point is looked up over the monitors.
 */
#include "screen/ssAdjFormPos.h"

#include <algorithm>
#include <limits>

namespace {

constexpr Integer CornerBox = 150;

const TMonitor* TargetMonitor(const TCustomForm* Form, const TCustomForm* RefForm) {
  TScreen* screen = Screen();
  if (RefForm != nullptr && RefForm != Form) {
    const TPoint corners[] = {{RefForm->Left(), RefForm->Top()}, {RefForm->Left() + RefForm->Width(), RefForm->Top()}};
    for (const TPoint& corner : corners) {
      for (Integer i = 0; i < screen->MonitorCount(); ++i) {
        if (PointOnMonitor(corner.X, corner.Y, *screen->Monitors(i))) return screen->Monitors(i);
      }
    }
  }
  return screen->Monitors(0);
}

// Whether the corner box at left, top lies on the monitors; one that reaches beyond the
// Integer range lies on none.
bool CornerBoxOnMonitors(Int64 left, Int64 top) {
  constexpr Int64 lowest = std::numeric_limits<Integer>::min();
  // Bounds adds CornerBox to the origin, so the origin must stay 150 below the Integer maximum or
  // the sum would overflow.
  constexpr Int64 highest = std::numeric_limits<Integer>::max() - CornerBox;
  if (left < lowest || left > highest || top < lowest || top > highest) return false;
  return RectOnMonitors(Bounds(static_cast<Integer>(left), static_cast<Integer>(top), CornerBox, CornerBox));
}

}  // namespace

bool PointOnMonitor(Integer X, Integer Y, const TMonitor& Monitor) {
  return Monitor.Left() <= X && X <= Monitor.Left() + Monitor.Width() && Monitor.Top() <= Y &&
         Y <= Monitor.Top() + Monitor.Height();
}

bool RectOnMonitors(const TRect& R) {
  TScreen* screen = Screen();
  auto onSome = [screen](Integer x, Integer y) {
    for (Integer i = 0; i < screen->MonitorCount(); ++i) {
      if (PointOnMonitor(x, y, *screen->Monitors(i))) return true;
    }
    return false;
  };
  return onSome(R.Left, R.Top) && onSome(R.Right, R.Top) && onSome(R.Left, R.Bottom) && onSome(R.Right, R.Bottom);
}

bool FormCornersVisible(const TCustomForm* Form) {
  if (Form->WindowState() == wsMaximized) return true;
  // Widened before the addition, since Left plus Width may exceed Integer. Left 1000 and Width 800
  // give 1800, so the second box starts at 1650.
  const Int64 right = static_cast<Int64>(Form->Left()) + Form->Width();
  return CornerBoxOnMonitors(Form->Left(), Form->Top()) || CornerBoxOnMonitors(right - CornerBox, Form->Top());
}

void AdjustFormPos(TCustomForm* Form, const TCustomForm* RefForm) {
  if (FormCornersVisible(Form)) return;
  const TMonitor* monitor = TargetMonitor(Form, RefForm);
  // On a monitor with top 0 and height 1080, a form 600 high lands at 240; one 1200 high would
  // land at -60 and is raised to 0, which keeps its top edge in view.
  const Integer top = std::max(monitor->Top() + (monitor->Height() - Form->Height()) / 2, monitor->Top());
  const Integer left = std::max(monitor->Left() + (monitor->Width() - Form->Width()) / 2, monitor->Left());
  Form->SetBounds(left, top, Form->Width(), Form->Height());
}
