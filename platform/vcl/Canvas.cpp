/*
 * Draws with the canvas's own pen, brush and font on whatever device context is attached. A
 * typical drawing method raises OnChanging, takes Handle(), which raises EInvalidCanvas without a
 * context and otherwise puts the current tools into it, then calls the GDI function and raises
 * OnChange. Moving the pen or reading its position needs a context but no tools, and measuring
 * text raises no change events. A selected font belongs to the canvas, not to the context, so
 * detaching and font changes take it out again.
 */
#include "platform/vcl/Canvas.h"

namespace {

// Indexed by the pen's Mode() in RequireState, so the order must follow the pen mode enum: mode 0
// gives R2_BLACK and mode 4 gives R2_COPYPEN.
constexpr Integer PenModeRop2[] = {
    R2_BLACK,       R2_WHITE,       R2_NOP,         R2_NOT,         R2_COPYPEN,     R2_NOTCOPYPEN,
    R2_MERGEPENNOT, R2_MASKPENNOT,  R2_MERGENOTPEN, R2_MASKNOTPEN,  R2_MERGEPEN,    R2_NOTMERGEPEN,
    R2_MASKPEN,     R2_NOTMASKPEN,  R2_XORPEN,      R2_NOTXORPEN,
};

LOGBRUSH BrushOf(const TBrush& brush) {
  const TColorRef color = ColorToRGB(brush.Color());
  switch (brush.Style()) {
    case bsSolid: return {BS_SOLID, color, 0};
    case bsClear: return {BS_NULL, color, 0};
    // The hatch number is the distance from bsHorizontal, so bsHorizontal gives 0 and the style
    // after it 1; the hatch styles must stay consecutive and in GDI's order.
    default: return {BS_HATCHED, color, static_cast<Integer>(brush.Style()) - bsHorizontal};
  }
}

}  // namespace

TCanvas::TCanvas() : FFont(std::make_unique<TFont>()), FPen(std::make_unique<TPen>()), FBrush(std::make_unique<TBrush>()) {
  // The font's handle is remade after a change: the context must not keep the old one.
  FFont->OnChange = [this](TObject*) {
    // No new font is selected here; the next Handle() does that through RequireState.
    if (FHandle && GetCurrentFont(FHandle) != nullptr) SelectObject(FHandle, nullptr);
  };
}

TCanvas::TCanvas(HDC dc) : TCanvas() { SetHandle(dc); }

TCanvas::~TCanvas() { SetHandle(nullptr); }

HDC TCanvas::Handle() const {
  RequireHandle();
  // Every call writes the tools into the context again, so a method that changes the context
  // itself must do so after its last call to Handle().
  const_cast<TCanvas*>(this)->RequireState();
  return FHandle;
}

void TCanvas::RequireHandle() const {
  if (FHandle == nullptr) throw EInvalidCanvas(u"Canvas does not allow drawing");
}

void TCanvas::SetHandle(HDC dc) {
  if (FHandle && GetCurrentFont(FHandle) == FFont->Handle()) SelectObject(FHandle, nullptr);
  FHandle = dc;
  // AdoptHandle stores its context in FOwnedHandle before calling this, so the two match and it is
  // kept; attaching another context, or nullptr, frees the owned one.
  if (dc != FOwnedHandle.get()) FOwnedHandle.reset();
}

void TCanvas::AdoptHandle(std::unique_ptr<TDeviceContext> dc) {
  // The old context lets go of the font before it is freed.
  SetHandle(nullptr);
  FOwnedHandle = std::move(dc);
  SetHandle(FOwnedHandle.get());
}

void TCanvas::RequireState() {
  if (FHandle == nullptr) return;
  SelectObject(FHandle, FFont->Handle());
  SetTextColor(FHandle, ColorToRGB(FFont->Color()));
  SelectPen(FHandle, FPen->LogPen());
  SetROP2(FHandle, PenModeRop2[FPen->Mode()]);
  SelectBrush(FHandle, BrushOf(*FBrush));
  // The background colour is what text cells and the gaps of hatched brushes are painted with; a
  // clear brush turns that off in the next line.
  SetBkColor(FHandle, ColorToRGB(FBrush->Color()));
  SetBkMode(FHandle, FBrush->Style() == bsClear ? TRANSPARENT : OPAQUE);
}

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

TPoint TCanvas::PenPos() const {
  RequireHandle();
  return FHandle->State().Position;
}

void TCanvas::SetPenPos(TPoint value) { MoveTo(value.X, value.Y); }

void TCanvas::MoveTo(Integer x, Integer y) {
  RequireHandle();
  MoveToEx(FHandle, x, y, nullptr);
}

void TCanvas::LineTo(Integer x, Integer y) {
  // Raised before Handle() is taken, so a pen or brush changed by an OnChanging handler still
  // counts for this call. If Handle() then raises, OnChange is not reached.
  Changing();
  ::LineTo(Handle(), x, y);
  Changed();
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  Changing();
  ::Polyline(Handle(), points.data(), static_cast<Integer>(points.size()));
  Changed();
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  Changing();
  ::Polygon(Handle(), points.data(), static_cast<Integer>(points.size()));
  Changed();
}

void TCanvas::Rectangle(Integer x1, Integer y1, Integer x2, Integer y2) {
  Changing();
  ::Rectangle(Handle(), x1, y1, x2, y2);
  Changed();
}

void TCanvas::Rectangle(const TRect& rect) { Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom); }

void TCanvas::RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3) {
  Changing();
  ::RoundRect(Handle(), x1, y1, x2, y2, x3, y3);
  Changed();
}

void TCanvas::Ellipse(Integer x1, Integer y1, Integer x2, Integer y2) {
  Changing();
  ::Ellipse(Handle(), x1, y1, x2, y2);
  Changed();
}

void TCanvas::Ellipse(const TRect& rect) { Ellipse(rect.Left, rect.Top, rect.Right, rect.Bottom); }

void TCanvas::FillRect(const TRect& rect) {
  Changing();
  // Through the brush and no raster operation of the pen, as FillRect with a brush has it.
  HDC dc = Handle();
  const Integer rop2 = SetROP2(dc, R2_COPYPEN);
  PatBlt(dc, rect.Left, rect.Top, rect.Width(), rect.Height(), PATCOPY);
  SetROP2(dc, rop2);
  Changed();
}

void TCanvas::FrameRect(const TRect& rect) {
  Changing();
  ::FrameRect(Handle(), rect, ColorToRGB(FBrush->Color()));
  Changed();
}

void TCanvas::DrawFocusRect(const TRect& rect) {
  Changing();
  ::DrawFocusRect(Handle(), rect);
  Changed();
}

void TCanvas::TextOut(Integer x, Integer y, const String& text) {
  Changing();
  HDC dc = Handle();
  ::TextOut(dc, x, y, text);
  TSize size;
  GetTextExtentPoint32(dc, text, size);
  // Leaves the pen at the end of the text: text 40 wide drawn at x = 10 puts it at x = 50, with y
  // unchanged.
  MoveToEx(dc, x + size.cx, y, nullptr);
  Changed();
}

void TCanvas::TextRect(const TRect& rect, Integer x, Integer y, const String& text) {
  Changing();
  // ETO_OPAQUE fills with the background colour, which RequireState took from the brush.
  const Cardinal options = ETO_CLIPPED | (FBrush->Style() == bsClear ? 0 : ETO_OPAQUE);
  ExtTextOut(Handle(), x, y, options, &rect, text, nullptr);
  Changed();
}

TSize TCanvas::TextExtent(const String& text) {
  TSize size;
  GetTextExtentPoint32(Handle(), text, size);
  return size;
}

Integer TCanvas::TextWidth(const String& text) { return TextExtent(text).cx; }

Integer TCanvas::TextHeight(const String& text) { return TextExtent(text).cy; }

void TCanvas::Draw(Integer x, Integer y, TGraphic* graphic) {
  if (graphic == nullptr || graphic->Empty()) return;
  Changing();
  graphic->Draw(*this, Bounds(x, y, graphic->Width(), graphic->Height()));
  Changed();
}

void TCanvas::StretchDraw(const TRect& rect, TGraphic* graphic) {
  if (graphic == nullptr || graphic->Empty()) return;
  Changing();
  graphic->Draw(*this, rect);
  Changed();
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect) {
  Changing();
  StretchBlt(Handle(), dest.Left, dest.Top, dest.Width(), dest.Height(), source->Handle(), sourceRect.Left,
             sourceRect.Top, sourceRect.Width(), sourceRect.Height(), FCopyMode);
  Changed();
}

void TCanvas::BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& sourceRect, TColor color) {
  if (bitmap == nullptr || bitmap->Empty()) return;
  Changing();
  TransparentBlt(Handle(), dest.Left, dest.Top, dest.Width(), dest.Height(), bitmap->Canvas()->Handle(),
                 sourceRect.Left, sourceRect.Top, sourceRect.Width(), sourceRect.Height(), ColorToRGB(color));
  Changed();
}

TColor TCanvas::Pixels(Integer x, Integer y) {
  const TColorRef color = GetPixel(Handle(), x, y);
  // 0xFFFFFFFF is GetPixel's answer for a point it can't read, such as one outside the clip
  // region.
  return color == 0xFFFFFFFF ? clNone : static_cast<TColor>(color);
}

void TCanvas::SetPixels(Integer x, Integer y, TColor color) {
  Changing();
  SetPixel(Handle(), x, y, ColorToRGB(color));
  Changed();
}

TRect TCanvas::ClipRect() {
  TRect rect;
  GetClipBox(Handle(), rect);
  return rect;
}
