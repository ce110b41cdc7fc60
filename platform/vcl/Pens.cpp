/*
 * Creates pen objects on the heap after checking that style, width and brush fit together, and
 * gives nullptr for combinations it refuses. The caller owns the result and frees it with
 * DeleteObject, unless something else takes it over.
 */
#include "platform/vcl/Pens.h"

namespace {

bool KnownLineStyle(Integer style) { return style >= PS_SOLID && style <= PS_ALTERNATE; }

}  // namespace

HPEN CreatePen(Integer style, Integer width, TColorRef color) {
  if (!KnownLineStyle(style) || style == PS_USERSTYLE || style == PS_ALTERNATE) return nullptr;
  // Widths below 1 become 1, and the mask keeps the low 24 bits of the colour: 0x01FF8040 is
  // stored as 0xFF8040.
  return new TPenObject{{style, width < 1 ? 1 : width, color & 0xFFFFFF}};
}

HPEN ExtCreatePen(Cardinal style, Cardinal width, const LOGBRUSH& brush, Cardinal styleCount, const Cardinal* styles) {
  const Integer word = static_cast<Integer>(style);
  const Integer lineStyle = word & PS_STYLE_MASK;
  if (!KnownLineStyle(lineStyle)) return nullptr;
  if (lineStyle == PS_USERSTYLE && (styleCount == 0 || styles == nullptr)) return nullptr;
  const bool geometric = (word & PS_TYPE_MASK) == PS_GEOMETRIC;
  if (!geometric && (width != 1 || lineStyle == PS_INSIDEFRAME)) return nullptr;
  if (geometric && (brush.lbStyle != BS_SOLID || lineStyle == PS_ALTERNATE)) return nullptr;
  // The whole style word is stored, so its type, cap and join bits survive.
  return new TPenObject{{word, static_cast<Integer>(width), brush.lbColor & 0xFFFFFF}};
}

bool DeleteObject(HPEN pen) {
  if (pen == nullptr) return false;
  delete pen;
  return true;
}

bool GetObject(HPEN pen, LOGPEN& data) {
  if (pen == nullptr) return false;
  data = pen->Pen;
  return true;
}
