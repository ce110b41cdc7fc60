/*
 * Draws on a small white bitmap through TCanvas and the GDI-style functions beneath it, then reads
 * single pixels back to pin down which ones changed. Canvas() and Dc() lead to the same drawing
 * target, so tests mix pen, brush and font settings with direct calls on the device context.
 * Changed() and Row() turn the pixels into a box or a string that can be compared. Expected text
 * sizes rest on the font the fixture selects, and pens, brushes and modes stay in force until a
 * test changes them.
 */
#include "platform/vcl/Canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

constexpr TColorRef White = RGB(255, 255, 255);
constexpr TColorRef Black = RGB(0, 0, 0);

// A white bitmap to draw on, with pixel reading and the box of what is no longer white.
class CanvasTest : public ::testing::Test {
 protected:
  CanvasTest() : FBitmap(40, 30) {
    Canvas().Font()->SetName(u"ＭＳ ゴシック");
    Canvas().Font()->SetHeight(-12);
    Canvas().Font()->SetColor(clBlack);
  }

  TCanvas& Canvas() { return *FBitmap.Canvas(); }
  HDC Dc() { return Canvas().Handle(); }
  TColorRef At(Integer x, Integer y) { return SurfacePixel(FBitmap.Surface(), x, y); }
  // Leaves the canvas brush solid in the given colour. Tests that need another brush must set it
  // after this call.
  void Fill(TColor color) {
    Canvas().Brush()->SetColor(color);
    Canvas().FillRect(Rect(0, 0, FBitmap.Width(), FBitmap.Height()));
  }
  // The smallest rectangle holding every pixel that is not the background.
  TRect Changed(TColorRef background = White) {
    // Starts inside out, with left and top at the far edges and right and bottom at 0, so the
    // first differing pixel sets all four sides. A lone pixel at (3, 4) gives (3, 4, 5 - 1, 5),
    // right and bottom being exclusive. With no such pixel the box stays empty and becomes a zero
    // rectangle.
    TRect box{FBitmap.Width(), FBitmap.Height(), 0, 0};
    for (Integer y = 0; y < FBitmap.Height(); ++y) {
      for (Integer x = 0; x < FBitmap.Width(); ++x) {
        if (At(x, y) == background) continue;
        box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
      }
    }
    return box.IsEmpty() ? TRect{} : box;
  }
  // Covers the columns from up to but not including to. A '#' stands for any colour but white, so
  // a coloured gap counts as drawn.
  std::string Row(Integer y, Integer from, Integer to) {
    std::string row;
    for (Integer x = from; x < to; ++x) row += At(x, y) == White ? '.' : '#';
    return row;
  }

  TBitmap FBitmap;
};

TEST_F(CanvasTest, FillRectCoversLeftTopButNotRightBottom) {
  Canvas().Brush()->SetColor(clRed);
  Canvas().FillRect(Rect(2, 3, 6, 8));
  EXPECT_EQ(Changed(), Rect(2, 3, 6, 8));
  EXPECT_EQ(At(2, 3), RGB(255, 0, 0));
  Canvas().Brush()->SetStyle(bsClear);
  Canvas().Brush()->SetColor(clBlue);
  EXPECT_EQ(Canvas().Brush()->Style(), bsSolid) << "a colour makes a clear brush solid";
  Canvas().Brush()->SetStyle(bsClear);
  // A clear brush paints nothing, so the box of changed pixels is still that of the first
  // rectangle.
  Canvas().FillRect(Rect(10, 10, 20, 20));
  EXPECT_EQ(Changed(), Rect(2, 3, 6, 8));
}

TEST_F(CanvasTest, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
  Canvas().Pen()->SetColor(clBlack);
  Canvas().Brush()->SetColor(clYellow);
  // The outline runs through columns 1 to 5 and rows 1 to 4, so (5, 4) is its last corner and (3,
  // 2) lies inside.
  Canvas().Rectangle(1, 1, 6, 5);
  EXPECT_EQ(Changed(), Rect(1, 1, 6, 5));
  EXPECT_EQ(At(1, 1), Black);
  EXPECT_EQ(At(5, 4), Black);
  EXPECT_EQ(At(3, 2), RGB(255, 255, 0));
  // Without a pen the filled area loses its right column and bottom row.
  Canvas().Pen()->SetStyle(psClear);
  // The fill now ends at column 13 and row 12, one short of what the outline would have covered.
  Canvas().Rectangle(10, 10, 15, 14);
  EXPECT_EQ(At(13, 12), RGB(255, 255, 0));
  EXPECT_EQ(At(14, 12), White);
  EXPECT_EQ(At(12, 13), White);
}

TEST_F(CanvasTest, LinesLeaveOutTheirEndPoint) {
  Canvas().MoveTo(2, 2);
  Canvas().LineTo(8, 2);
  EXPECT_EQ(Row(2, 0, 10), "..######..");
  EXPECT_EQ(Canvas().PenPos(), Point(8, 2));
  Canvas().MoveTo(0, 5);
  Canvas().LineTo(4, 9);
  EXPECT_EQ(At(3, 8), Black);
  EXPECT_EQ(At(4, 9), White);
  // The middle vertex (5, 12) is drawn as the start of the second segment, which gives six pixels
  // in row 12. Just the very last point is left out.
  Canvas().Polyline({{0, 12}, {5, 12}, {5, 15}});
  EXPECT_EQ(Row(12, 0, 7), "######.");
  EXPECT_EQ(At(5, 14), Black);
  EXPECT_EQ(At(5, 15), White);
  // A shallow line steps down a row at a time, each of its pixels once.
  Canvas().MoveTo(0, 20);
  // The line falls by 0.2 a pixel. Offsets 0 to 0.4 round to row 20 (x 0 to 2), 0.6 to 1.4 to row
  // 21 (x 3 to 7), and 1.6 and 1.8 to row 22 (x 8 and 9).
  Canvas().LineTo(10, 22);
  EXPECT_EQ(Row(20, 0, 11), "###........");
  EXPECT_EQ(Row(21, 0, 11), "...#####...");
  EXPECT_EQ(Row(22, 0, 11), "........##.");
}

TEST_F(CanvasTest, DottedPenAndOpaqueGaps) {
  Canvas().Pen()->SetStyle(psDot);
  Canvas().Brush()->SetStyle(bsClear);
  Canvas().MoveTo(0, 1);
  Canvas().LineTo(12, 1);
  EXPECT_EQ(Row(1, 0, 12), "###...###...");
  // Setting a colour also makes the clear brush solid, which turns the background opaque. Column 4
  // lies in the first gap, columns 3 to 5.
  Canvas().Brush()->SetColor(clRed);
  Canvas().MoveTo(0, 3);
  Canvas().LineTo(6, 3);
  EXPECT_EQ(At(4, 3), RGB(255, 0, 0)) << "an opaque background paints the gaps";
}

TEST_F(CanvasTest, PenModesCombineWithTheDestination) {
  Fill(clYellow);
  Canvas().Pen()->SetMode(pmXor);
  Canvas().Pen()->SetColor(clBlue);
  Canvas().MoveTo(0, 0);
  Canvas().LineTo(10, 0);
  // Yellow FFFF00 xor blue 0000FF is white, and a second xor with the same blue gives yellow
  // again.
  EXPECT_EQ(At(3, 0), RGB(255, 255, 255));
  Canvas().MoveTo(0, 0);
  Canvas().LineTo(10, 0);
  EXPECT_EQ(At(3, 0), RGB(255, 255, 0)) << "xor twice restores";
  Canvas().Pen()->SetMode(pmNot);
  Canvas().Brush()->SetStyle(bsClear);
  Canvas().Rectangle(0, 2, 4, 6);
  // Inverting yellow gives blue on the border; the clear brush leaves (1, 3) inside as it was.
  EXPECT_EQ(At(0, 2), RGB(0, 0, 255));
  EXPECT_EQ(At(1, 3), RGB(255, 255, 0));
}

TEST_F(CanvasTest, FrameAndFocusRectangles) {
  Canvas().Brush()->SetColor(clGreen);
  // The frame is one pixel wide and takes the brush, not the pen, so (2, 2) inside stays white.
  Canvas().FrameRect(Rect(1, 1, 5, 5));
  EXPECT_EQ(Changed(), Rect(1, 1, 5, 5));
  EXPECT_EQ(At(2, 2), White);
  EXPECT_EQ(At(4, 3), RGB(0, 128, 0));
  // The focus rectangle inverts every second pixel of its border, which is why the same call
  // undoes it.
  Canvas().DrawFocusRect(Rect(10, 10, 20, 16));
  EXPECT_EQ(Row(10, 10, 16), "#.#.#.");
  Canvas().DrawFocusRect(Rect(10, 10, 20, 16));
  EXPECT_EQ(Changed(), Rect(1, 1, 5, 5)) << "drawn twice, the focus rectangle is gone";
}

TEST_F(CanvasTest, EllipseStaysInsideItsBox) {
  Canvas().Brush()->SetColor(clRed);
  Canvas().Ellipse(4, 4, 24, 18);
  // The curve touches all four sides of its box but not the corner (4, 4).
  EXPECT_EQ(Changed(), Rect(4, 4, 24, 18));
  EXPECT_EQ(At(14, 11), RGB(255, 0, 0));
  EXPECT_EQ(At(4, 4), White);
}

TEST_F(CanvasTest, RasterOperationsCombineSourceAndDestination) {
  struct TCase {
    const char* Name;
    Cardinal Rop;
    std::function<TColorRef(TColorRef s, TColorRef d)> Expected;
  };
  // The red bytes F0 and 3C hold all four pairings of source and destination bits, so operations
  // that differ in one pairing give different results. SRCERASE, for instance, makes F0 & ~3C =
  // C0.
  const TColorRef source = RGB(0xF0, 0x0F, 0x55);
  const TColorRef dest = RGB(0x3C, 0xC3, 0xFF);
  // A complement also sets the bits above the three colour bytes, hence the mask with 0xFFFFFF.
  const TCase cases[] = {
      {"SRCCOPY", SRCCOPY, [](TColorRef s, TColorRef) { return s; }},
      {"SRCAND", SRCAND, [](TColorRef s, TColorRef d) { return s & d; }},
      {"SRCPAINT", SRCPAINT, [](TColorRef s, TColorRef d) { return s | d; }},
      {"SRCINVERT", SRCINVERT, [](TColorRef s, TColorRef d) { return s ^ d; }},
      {"SRCERASE", SRCERASE, [](TColorRef s, TColorRef d) { return s & (~d & 0xFFFFFF); }},
      {"NOTSRCCOPY", NOTSRCCOPY, [](TColorRef s, TColorRef) { return ~s & 0xFFFFFF; }},
      {"DSTINVERT", DSTINVERT, [](TColorRef, TColorRef d) { return ~d & 0xFFFFFF; }},
      {"BLACKNESS", BLACKNESS, [](TColorRef, TColorRef) { return TColorRef{0}; }},
      {"WHITENESS", WHITENESS, [](TColorRef, TColorRef) { return White; }},
  };
  TBitmap from(4, 4);
  from.Canvas()->Brush()->SetColor(static_cast<TColor>(source));
  from.Canvas()->FillRect(Rect(0, 0, 4, 4));
  for (const TCase& c : cases) {
    // Each case needs a fresh destination, as the one before has overwritten it. The copy reaches
    // (1, 1) to (2, 2), and (3, 3) shows that it stops there.
    Fill(static_cast<TColor>(dest));
    Canvas().SetCopyMode(c.Rop);
    Canvas().CopyRect(Rect(1, 1, 3, 3), from.Canvas(), Rect(0, 0, 2, 2));
    EXPECT_EQ(At(1, 1), c.Expected(source, dest)) << c.Name;
    EXPECT_EQ(At(2, 2), c.Expected(source, dest)) << c.Name;
    EXPECT_EQ(At(3, 3), dest) << c.Name;
  }
}

TEST_F(CanvasTest, MonochromeSourcesTakeTheTextAndBackgroundColours) {
  TBitmap mask(2, 1);
  // The mask holds one black and one white pixel. Copied to a colour target, black becomes the
  // text colour and white the background colour.
  mask.Canvas()->SetPixels(0, 0, clBlack);
  mask.SetMonochrome(true);
  Fill(clWhite);
  HDC dc = Dc();
  SetTextColor(dc, RGB(255, 0, 0));
  SetBkColor(dc, RGB(0, 0, 255));
  BitBlt(dc, 0, 0, 2, 1, mask.Canvas()->Handle(), 0, 0, SRCCOPY);
  EXPECT_EQ(At(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(At(1, 0), RGB(0, 0, 255));

  // DSPDxax paints the brush where the mask is white and keeps the rest.
  Fill(clYellow);
  dc = Dc();
  SelectBrush(dc, LOGBRUSH{BS_SOLID, RGB(0, 128, 0), 0});
  // Black and white expand the mask to all zero and all one bits. The operation computes D ^ (S &
  // (P ^ D)), so zero bits give back the destination and one bits give the brush.
  SetTextColor(dc, Black);
  SetBkColor(dc, White);
  BitBlt(dc, 0, 0, 2, 1, mask.Canvas()->Handle(), 0, 0, DSPDxax);
  EXPECT_EQ(At(0, 0), RGB(255, 255, 0));
  EXPECT_EQ(At(1, 0), RGB(0, 128, 0));
}

TEST_F(CanvasTest, StretchAndMirror) {
  TBitmap from(2, 1);
  from.Canvas()->SetPixels(0, 0, clRed);
  from.Canvas()->SetPixels(1, 0, clBlue);
  // Each source pixel becomes a 2 x 2 block with no blending: columns 0 and 1 are red, 2 and 3
  // blue.
  Canvas().StretchDraw(Rect(0, 0, 4, 2), &from);
  EXPECT_EQ(At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(At(2, 0), RGB(0, 0, 255));
  // A negative source width reads leftwards from column 1, so column 10 takes blue and column 11
  // takes red.
  StretchBlt(Dc(), 10, 0, 2, 1, from.Canvas()->Handle(), 1, 0, -2, 1, SRCCOPY);
  EXPECT_EQ(At(10, 0), RGB(0, 0, 255));
  EXPECT_EQ(At(11, 0), RGB(255, 0, 0));
}

TEST_F(CanvasTest, ClipRegionsLimitDrawing) {
  HDC dc = Dc();
  const Integer saved = SaveDC(dc);
  EXPECT_EQ(IntersectClipRect(dc, 5, 5, 15, 15), SIMPLEREGION);
  // Cutting a hole out makes the region complex, yet ClipRect still reports the outer box. The
  // fill then shows the hole at (8, 8).
  EXPECT_EQ(ExcludeClipRect(dc, 8, 8, 10, 10), COMPLEXREGION);
  EXPECT_EQ(Canvas().ClipRect(), Rect(5, 5, 15, 15));
  FillRect(dc, Rect(0, 0, 40, 30), RGB(255, 0, 0));
  EXPECT_EQ(Changed(), Rect(5, 5, 15, 15));
  EXPECT_EQ(At(8, 8), White);
  EXPECT_EQ(At(7, 8), RGB(255, 0, 0));
  ASSERT_TRUE(RestoreDC(dc, saved));
  EXPECT_EQ(Canvas().ClipRect(), Rect(0, 0, 40, 30));
  TRegion region(Rect(30, 0, 32, 2));
  SelectClipRgn(dc, &region);
  Canvas().Brush()->SetColor(clRed);
  Canvas().TextOut(0, 0, u"ＷＷＷＷ");
  // The earlier red fill is still on the bitmap, so this box joins (5, 5, 15, 15) with the region
  // (30, 0, 32, 2).
  EXPECT_EQ(Changed(), Rect(5, 0, 32, 15));
  EXPECT_EQ(At(31, 1), RGB(255, 0, 0)) << "the text's opaque cell, within the region";
  EXPECT_EQ(At(29, 1), White) << "outside the region";
  SelectClipRgn(dc, nullptr);
}

TEST(DeviceContextTest, OriginAndBoundsPlaceAChildsDrawing) {
  TBitmap window(30, 20);
  const TRect child = Bounds(10, 5, 8, 6);
  // The origin moves logical (0, 0) to surface (10, 5), and the bounds cut drawing to columns 10
  // to 17 and rows 5 to 10. The oversized fill that follows must therefore not reach column 9 or
  // 18.
  TDeviceContext dc(window.Surface(), child.TopLeft(), &child);
  FillRect(&dc, Rect(-5, -5, 100, 100), RGB(0, 0, 255));
  EXPECT_EQ(SurfacePixel(window.Surface(), 10, 5), RGB(0, 0, 255));
  EXPECT_EQ(SurfacePixel(window.Surface(), 17, 10), RGB(0, 0, 255));
  EXPECT_EQ(SurfacePixel(window.Surface(), 18, 10), RGB(255, 255, 255));
  EXPECT_EQ(SurfacePixel(window.Surface(), 9, 5), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(&dc, 0, 0), RGB(0, 0, 255));
  TCanvas canvas(&dc);
  EXPECT_EQ(canvas.ClipRect(), Rect(0, 0, 8, 6));
  // A canvas with no device context behind it throws instead of returning an empty handle.
  EXPECT_THROW(TCanvas().Handle(), EInvalidCanvas);
}

TEST_F(CanvasTest, TextIsDrawnWhereItIsMeasured) {
  const TSize size = Canvas().TextExtent(u"Aあ");
  EXPECT_EQ(size, (TSize{18, 13}));
  // Without a background the changed pixels are those of the letters alone, which have to lie
  // within the measured 6 + 12 by 13 cell.
  Canvas().Brush()->SetStyle(bsClear);
  Canvas().TextOut(3, 4, u"Aあ");
  const TRect ink = Changed();
  EXPECT_GE(ink.Left, 3);
  EXPECT_GE(ink.Top, 4);
  EXPECT_LE(ink.Right, 3 + size.cx);
  EXPECT_LE(ink.Bottom, 4 + size.cy);
  EXPECT_GT(ink.Right, 3 + 12) << "the full-width character follows the half-width one";
  // TextOut moves the pen to the right end of the text, at its top.
  EXPECT_EQ(Canvas().PenPos(), Point(3 + size.cx, 4));
}

TEST_F(CanvasTest, OpaqueTextFillsItsCellWithTheBrush) {
  Canvas().Brush()->SetColor(clYellow);
  Canvas().TextOut(2, 2, u"i");
  // The opaque background fills the whole 6 x 13 cell, however thin the letter is.
  EXPECT_EQ(Changed(RGB(255, 255, 255)), Bounds(2, 2, 6, 13));
  // Three letters need 18 pixels and the rectangle has 4, so column 24 must stay white.
  Canvas().TextRect(Rect(20, 2, 24, 10), 20, 2, u"WWW");
  EXPECT_EQ(At(23, 2), RGB(255, 255, 0));
  EXPECT_EQ(At(24, 2), RGB(255, 255, 255)) << "clipped to the rectangle";
}

TEST_F(CanvasTest, DrawTextMeasuresLinesAndWords) {
  struct TCase {
    const char* Name;
    const char16_t* Text;
    Integer Width;
    Cardinal Format;
    TSize Expected;
  };
  // Heights are multiples of 13 and widths of 6. The text with four lines gives 52, and "aaa bbb"
  // takes 42 of 45 pixels and leaves "cc" for a second line. "&File && Edit" shows 11 characters,
  // 66 pixels, and the tab moves "b" to column 8, so the width is 48 + 6 = 54.
  const TCase cases[] = {
      {"one line", u"ABC", 100, DT_SINGLELINE, {18, 13}},
      {"CR LF, LF and a lone CR", u"a\r\nbb\nccc\rd", 100, 0, {18, 52}},
      {"single line ignores breaks", u"a\r\nb", 100, DT_SINGLELINE, {12, 13}},
      {"full-width characters break anywhere", u"あいうえお", 30, DT_WORDBREAK, {24, 39}},
      {"words break at spaces", u"aaa bbb cc", 45, DT_WORDBREAK, {42, 26}},
      {"a long word is cut", u"abcdefgh", 30, DT_WORDBREAK, {30, 26}},
      {"no break without the flag", u"aaa bbb", 20, 0, {42, 13}},
      {"prefix", u"&File && Edit", 200, 0, {66, 13}},
      {"no prefix", u"&F", 200, DT_NOPREFIX, {12, 13}},
      {"tabs expand to eight characters", u"a\tb", 200, DT_EXPANDTABS, {54, 13}},
      {"empty", u"", 200, 0, {0, 0}},
      {"ellipsis", u"abcdefghij", 40, DT_SINGLELINE | DT_END_ELLIPSIS, {36, 13}},
  };
  for (const TCase& c : cases) {
    TRect rect = Rect(5, 5, 5 + c.Width, 25);
    // With DT_CALCRECT the right and bottom sides are replaced by the measured size, and left and
    // top stay. The length -1 means that the text ends at its null character.
    const Integer height = DrawText(Dc(), c.Text, -1, rect, c.Format | DT_CALCRECT);
    EXPECT_EQ(height, c.Expected.cy) << c.Name;
    EXPECT_EQ(rect, Rect(5, 5, 5 + c.Expected.cx, 5 + c.Expected.cy)) << c.Name;
  }
  EXPECT_EQ(Changed(), TRect{}) << "measuring draws nothing";
}

TEST_F(CanvasTest, DrawTextAlignsInItsRectangle) {
  struct TCase {
    const char* Name;
    Cardinal Format;
    Integer Left;
    Integer Top;
  };
  // "WW" is 12 pixels wide and 13 high in the 36 x 25 rectangle at (2, 3).
  const TCase cases[] = {
      {"left top", DT_LEFT | DT_SINGLELINE, 2, 3},
      {"centre", DT_CENTER | DT_SINGLELINE, 14, 3},
      {"right", DT_RIGHT | DT_SINGLELINE, 26, 3},
      {"vertical centre", DT_SINGLELINE | DT_VCENTER, 2, 9},
      {"bottom", DT_SINGLELINE | DT_BOTTOM, 2, 15},
  };
  for (const TCase& c : cases) {
    Fill(clWhite);
    // The yellow cell behind the text makes Changed() return the full 12 x 13 box, not just the
    // ink. It has to follow Fill, which sets the brush to white.
    Canvas().Brush()->SetColor(clYellow);
    TRect rect = Rect(2, 3, 38, 28);
    DrawText(Dc(), u"WW", -1, rect, c.Format);
    EXPECT_EQ(Changed(), Bounds(c.Left, c.Top, 12, 13)) << c.Name;
  }
}

TEST_F(CanvasTest, CharacterExtraCountsASurrogatePairOnce) {
  // The middle character takes two UTF-16 units, 1 and 2, so "b" starts at unit 3.
  EXPECT_EQ(CharacterStarts(u"a\U00020BB7b"), (std::vector<Integer>{0, 1, 3}));
  HDC dc = Dc();
  TSize plain;
  GetTextExtentPoint32(dc, u"\U00020BB7", plain);
  SetTextCharacterExtra(dc, 3);
  TSize spaced;
  GetTextExtentPoint32(dc, u"\U00020BB7", spaced);
  EXPECT_EQ(spaced.cx, plain.cx + 3);
  GetTextExtentPoint32(dc, u"AB", spaced);
  // The extra follows each character, the last one too: 6 + 3 + 6 + 3.
  EXPECT_EQ(spaced.cx, 18);
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 0, 0, u"AB");
  EXPECT_LE(Changed().Right, 18);
  EXPECT_GT(Changed().Right, 9 + 1) << "the second letter moved right by the extra";
}

// The geometric pen that grid lines wider than one pixel use: flat caps, mitred joins.
void UseGeometricPen(TCanvas& canvas, Integer width, TColor color, Cardinal cap = PS_ENDCAP_FLAT) {
  // A geometric pen gets its colour from a brush, which holds a plain RGB value; ColorToRGB
  // converts the TColor first.
  const LOGBRUSH brush{BS_SOLID, ColorToRGB(color), 0};
  canvas.Pen()->SetHandle(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | cap | PS_JOIN_MITER, width, brush, 0, nullptr));
}

TEST_F(CanvasTest, GeometricFlatPensCoverWholeBandsWithoutTheEndPoint) {
  struct TCase {
    Integer Width;
    TRect Covered;  // of a vertical line from (10, 2) to (10, 12)
  };
  // The band starts at 10 - width / 2 in whole numbers and is width pixels wide: width 3 starts at
  // 9 and ends before 12. Flat caps keep rows 2 to 11.
  const TCase cases[] = {{1, Rect(10, 2, 11, 12)}, {2, Rect(9, 2, 11, 12)}, {3, Rect(9, 2, 12, 12)}, {4, Rect(8, 2, 12, 12)}};
  for (const TCase& c : cases) {
    Fill(clWhite);
    UseGeometricPen(Canvas(), c.Width, clBlack);
    Canvas().MoveTo(10, 2);
    Canvas().LineTo(10, 12);
    EXPECT_EQ(Changed(), c.Covered) << "width " << c.Width;
  }
  Fill(clWhite);
  UseGeometricPen(Canvas(), 3, clBlack);
  Canvas().MoveTo(20, 5);
  Canvas().LineTo(4, 5);
  EXPECT_EQ(Changed(), Rect(4, 4, 20, 7)) << "drawn right to left: the same band, its far end left out";
  Fill(clWhite);
  UseGeometricPen(Canvas(), 2, clBlack, PS_ENDCAP_SQUARE);
  Canvas().MoveTo(5, 5);
  Canvas().LineTo(15, 5);
  EXPECT_EQ(Changed(), Rect(4, 4, 16, 6)) << "square caps reach half the width beyond both ends";
}

TEST_F(CanvasTest, MitredCornerOfAGeometricPolylineIsFilled) {
  UseGeometricPen(Canvas(), 3, clBlack);
  Canvas().Polyline({{2, 10}, {12, 10}, {12, 2}});
  // The two bands alone are columns 2 to 11 by rows 9 to 11 and columns 11 to 13 by rows 2 to 9.
  // The mitre has to fill the square at columns 12 and 13, rows 10 and 11.
  EXPECT_EQ(Changed(), Rect(2, 2, 14, 12));
  EXPECT_EQ(At(13, 11), Black) << "the corner square";
  EXPECT_EQ(At(13, 2), Black);
}

TEST_F(CanvasTest, PenHandleLastsUntilThePenChanges) {
  UseGeometricPen(Canvas(), 3, clRed);
  EXPECT_EQ(Canvas().Pen()->Width(), 3);
  EXPECT_EQ(Canvas().Pen()->Color(), clRed);
  EXPECT_EQ(Canvas().Pen()->Style(), psSolid);
  TPen saved;
  saved.Assign(Canvas().Pen());
  EXPECT_EQ(saved.LogPen().lopnStyle, PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER) << "a copy keeps the handle's kind";
  // Changing the colour replaces the geometric handle with an ordinary pen that keeps the width of
  // 3. Its caps reach past both ends, unlike the flat ones.
  Canvas().Pen()->SetColor(clBlack);
  Canvas().MoveTo(10, 10);
  Canvas().LineTo(20, 10);
  EXPECT_EQ(At(20, 10), Black) << "a plain wide pen again: its round cap covers the end point";
  EXPECT_EQ(At(9, 10), Black);
}

TEST_F(CanvasTest, ExtCreatePenRefusesWhatThePlatformRefuses) {
  const LOGBRUSH solid{BS_SOLID, 0, 0};
  const LOGBRUSH hatched{BS_HATCHED, 0, HS_CROSS};
  // In order, the refused pens are a cosmetic one wider than a pixel, a geometric one with a
  // hatched brush, a user style with no dash lengths, and a style number that has no name.
  EXPECT_EQ(ExtCreatePen(PS_COSMETIC | PS_SOLID, 2, solid, 0, nullptr), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 2, hatched, 0, nullptr), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 2, solid, 0, nullptr), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | 12, 2, solid, 0, nullptr), nullptr);
  HPEN pen = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, solid, 0, nullptr);
  ASSERT_NE(pen, nullptr);
  LOGPEN data;
  ASSERT_TRUE(GetObject(pen, data));
  EXPECT_EQ(data.lopnStyle, PS_ALTERNATE);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_EQ(CreatePen(PS_ALTERNATE, 1, 0), nullptr) << "only ExtCreatePen makes the alternate pen";
}

TEST_F(CanvasTest, AlternatePenSetsEveryOtherPixel) {
  // The line starts with a set pixel, so columns 0, 2, 4, 6 and 8 are drawn. The clear brush
  // leaves those between untouched.
  Canvas().Pen()->SetHandle(ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, LOGBRUSH{BS_SOLID, 0, 0}, 0, nullptr));
  EXPECT_EQ(Canvas().Pen()->Style(), psAlternate);
  Canvas().Brush()->SetStyle(bsClear);
  Canvas().MoveTo(0, 1);
  Canvas().LineTo(9, 1);
  EXPECT_EQ(Row(1, 0, 10), "#.#.#.#.#.");
}

TEST_F(CanvasTest, PenStylesByName) {
  EXPECT_EQ(GetEnumName(TypeInfo<TPenStyle>(), psDashDot), u"psDashDot");
  EXPECT_EQ(GetEnumName(TypeInfo<TPenStyle>(), psAlternate), u"psAlternate");
  // A number that has no name gives an empty string and an unknown name gives -1, while the letter
  // case of a name doesn't matter.
  EXPECT_EQ(GetEnumName(TypeInfo<TPenStyle>(), 9), u"");
  EXPECT_EQ(GetEnumValue(TypeInfo<TPenStyle>(), u"PSCLEAR"), psClear);
  EXPECT_EQ(GetEnumValue(TypeInfo<TPenStyle>(), u"psNone"), -1);
}

TEST_F(CanvasTest, RaisedInnerEdgeOnChosenSides) {
  Fill(clBlack);
  const TColorRef highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
  const TColorRef shadow = GetSysColor(COLOR_BTNSHADOW);
  TRect rect = Rect(2, 2, 12, 10);
  // The right side is column 11 and the bottom side row 9. The black ground tells sides that were
  // left out from those drawn in a system colour.
  DrawEdge(Dc(), rect, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM);
  EXPECT_EQ(At(11, 2), shadow);
  EXPECT_EQ(At(2, 9), shadow);
  EXPECT_EQ(At(11, 9), shadow);
  EXPECT_EQ(At(2, 2), Black) << "no top or left side";
  EXPECT_EQ(rect, Rect(2, 2, 12, 10)) << "without BF_ADJUST the rectangle stays";
  DrawEdge(Dc(), rect, BDR_RAISEDINNER, BF_LEFT | BF_TOP | BF_ADJUST);
  EXPECT_EQ(At(2, 2), highlight);
  EXPECT_EQ(At(2, 8), highlight);
  EXPECT_EQ(At(10, 2), highlight);
  // BF_ADJUST moves in just the sides that were drawn: left and top go from 2 to 3, right and
  // bottom stay.
  EXPECT_EQ(rect, Rect(3, 3, 12, 10));
}

TEST_F(CanvasTest, EdgeVariantsFlatMonoAndMiddle) {
  struct TCase {
    const char* Name;
    Cardinal Flags;
    TColorRef Outer;
    TColorRef Inner;
    TColorRef Middle;
  };
  const TCase cases[] = {
      {"raised", BF_RECT | BF_MIDDLE, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNFACE)},
      {"flat", BF_RECT | BF_MIDDLE | BF_FLAT, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE)},
      {"mono", BF_RECT | BF_MIDDLE | BF_MONO, GetSysColor(COLOR_WINDOWFRAME), GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_WINDOW)},
  };
  for (const TCase& c : cases) {
    Fill(clBlack);
    TRect rect = Rect(0, 0, 10, 10);
    // EDGE_RAISED draws two nested one-pixel lines, so (0, 0) reads the outer one, (1, 1) the
    // inner one, and (5, 5) the middle that BF_MIDDLE fills.
    DrawEdge(Dc(), rect, EDGE_RAISED, c.Flags);
    EXPECT_EQ(At(0, 0), c.Outer) << c.Name;
    EXPECT_EQ(At(1, 1), c.Inner) << c.Name;
    EXPECT_EQ(At(5, 5), c.Middle) << c.Name;
  }
}

TEST_F(CanvasTest, RectVisibleAgainstTheClipRegion) {
  HDC dc = Dc();
  EXPECT_TRUE(RectVisible(dc, Rect(30, 20, 50, 40))) << "the surface is the limit without a clip";
  EXPECT_FALSE(RectVisible(dc, Rect(40, 0, 50, 10)));
  IntersectClipRect(dc, 5, 5, 10, 10);
  // The clip ends before 10, so a rectangle from 9 shares one pixel with it and one from 10 shares
  // none.
  EXPECT_TRUE(RectVisible(dc, Rect(9, 9, 20, 20)));
  EXPECT_FALSE(RectVisible(dc, Rect(10, 0, 20, 20)));
  EXPECT_FALSE(RectVisible(dc, Rect(6, 6, 6, 8))) << "an empty rectangle shows nothing";
}

}  // namespace
