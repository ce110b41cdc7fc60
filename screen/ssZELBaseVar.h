#pragma once
// The design width of the zoomed base forms and the width they are zoomed to. Only base forms
// of that family change BaseZoomWidth; none of them is part of this system, so it stays 0.

#include "platform/rtl/Types.h"

extern Integer BaseDesignWidth;
extern Integer BaseZoomWidth;
