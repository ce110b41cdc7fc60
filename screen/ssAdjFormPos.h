#pragma once
// Whether a form lies on the monitors, and its centring on a chosen monitor when it does not.

#include "platform/rtl/Types.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Types.h"

// Both edges included: Left <= X <= Left + Width and Top <= Y <= Top + Height.
bool PointOnMonitor(Integer X, Integer Y, const TMonitor& Monitor);
// Each corner of R on some monitor (the corners may lie on different monitors).
bool RectOnMonitors(const TRect& R);
// Maximized, or the 150 x 150 box at the top-left or at the top-right corner on the monitors.
bool FormCornersVisible(const TCustomForm* Form);
// Centres Form on the monitor of RefForm's top-left (else top-right) corner, else on monitor
// 0, when FormCornersVisible fails; a form larger than the monitor keeps to its top-left edge.
void AdjustFormPos(TCustomForm* Form, const TCustomForm* RefForm);
