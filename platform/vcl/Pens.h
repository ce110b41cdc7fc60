#pragma once
// Pen handles, as CreatePen and ExtCreatePen make them: a pen's style word (line style, and
// for a geometric pen its end caps and joins), width and colour. A canvas pen takes one over
// with TPen::SetHandle.

#include "platform/rtl/Types.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Raster.h"

struct TPenObject {
  LOGPEN Pen;
};
using HPEN = TPenObject*;

// A cosmetic pen (a width above 1 gives the platform's round-capped wide pen); nullptr for an
// unknown style.
HPEN CreatePen(Integer style, Integer width, TColorRef color);
// A pen of a full style word. A cosmetic pen is one pixel wide and takes PS_SOLID,
// PS_ALTERNATE and the dashed styles; a geometric pen takes its colour from a solid brush.
// User styles (PS_USERSTYLE with a style array) are drawn solid. nullptr for what the
// platform refuses: an unknown style, a cosmetic pen wider than 1, a brush that is not solid.
HPEN ExtCreatePen(Cardinal style, Cardinal width, const LOGBRUSH& brush, Cardinal styleCount, const Cardinal* styles);
// Frees a pen handle; false for nullptr.
bool DeleteObject(HPEN pen);
// The pen's data; false for nullptr.
bool GetObject(HPEN pen, LOGPEN& data);
