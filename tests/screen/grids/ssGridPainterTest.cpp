#include "screen/grids/ssGridPainter.h"

#include <gtest/gtest.h>

#include "tests/screen/ScreenTestSupport.h"

namespace {

class TPaintedGrid : public TssCustomGrid {
  CLASS_INFO(TPaintedGrid, TssCustomGrid)

 public:
  explicit TPaintedGrid(TComponent* AOwner) : TssCustomGrid(AOwner) {}

 protected:
  void PaintCell(Integer, Integer, TRect, TGridDrawState) override {}
};

// The grid fills the form's client area from its top left, so grid and form pixels agree.
class GridPaintTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    Form = NewForm(Bounds(10, 10, 500, 300));
    Grid = NewComponent<TPaintedGrid>(Form);
    Grid->SetParent(Form);
    Grid->SetScrollBars(ssNone);
    Grid->SetBounds(0, 0, 400, 200);
  }

  TColorRef At(Integer x, Integer y) {
    Form->PaintWindowNow();
    return ClientPixel(Form, {x, y});
  }

  TForm* Form = nullptr;
  TPaintedGrid* Grid = nullptr;
};

TEST_F(GridPaintTest, StandardLinesLieAfterEachCellInTheirAreasColours) {
  // Columns: 0..63, line 64, 65..128, line 129; rows: 0..23, line 24, 25..48, line 49.
  EXPECT_EQ(At(129, 40), ColorToRGB(clSilver));
  EXPECT_EQ(At(100, 49), ColorToRGB(clSilver));
  EXPECT_EQ(At(160, 40), ColorToRGB(clWindow));
  // The current cell, selected without the focus, takes the highlight.
  EXPECT_EQ(At(100, 40), ColorToRGB(clHighlight));
  EXPECT_EQ(At(64, 40), ColorToRGB(clBlack));
  EXPECT_EQ(At(129, 24), ColorToRGB(clBlack));
  EXPECT_EQ(At(30, 40), ColorToRGB(clBtnFace));
  // Beyond the last column the grid's colour.
  EXPECT_EQ(At(390, 40), ColorToRGB(clWindow));
}

TEST_F(GridPaintTest, AWideRowPenSitsHigherAndTheRowsCellsLoseItsWidth) {
  TPen pen;
  pen.SetWidth(3);
  pen.SetColor(clRed);
  Grid->SetRowLine(1, &pen);
  EXPECT_EQ(At(160, 47), ColorToRGB(clRed));
  EXPECT_EQ(At(160, 49), ColorToRGB(clRed));
  EXPECT_EQ(At(160, 46), ColorToRGB(clWindow));
  EXPECT_EQ(At(160, 50), ColorToRGB(clWindow));
}

TEST_F(GridPaintTest, WithoutStandardLinesAColumnPenStillShows) {
  Grid->SetGridLineWidth(0);
  TPen pen;
  pen.SetWidth(2);
  pen.SetColor(clRed);
  Grid->SetColLine(2, &pen);
  // Column 2 spans 128..191 without lines; its pen ends where its right edge is.
  EXPECT_EQ(At(190, 40), ColorToRGB(clRed));
  EXPECT_EQ(At(128, 40), ColorToRGB(clWindow));
  EXPECT_EQ(At(187, 40), ColorToRGB(clWindow));
}

TEST_F(GridPaintTest, AZeroWidthColumnPenHidesTheLineAndTheCellCoversIt) {
  TPen pen;
  pen.SetWidth(0);
  Grid->SetColLine(1, &pen);
  Grid->SetCellColor(1, 2, clYellow);
  EXPECT_EQ(At(129, 60), ColorToRGB(clYellow));
}

TEST_F(GridPaintTest, SelectedCellsTakeTheHighlightOnlyWithCanReverse) {
  Grid->SetSelection({1, 1, 2, 2});
  Grid->SetCellColor(1, 1, clYellow);
  EXPECT_EQ(At(80, 30), ColorToRGB(clHighlight));
  Grid->SetOptions(Grid->Options() - TGridOptions{goCanReverse});
  EXPECT_EQ(At(80, 30), ColorToRGB(clYellow));
}

TEST_F(GridPaintTest, CellBorderLinesAreDrawnOnTheCellsEdges) {
  TssCellLine line(nullptr);
  TPen pen;
  pen.SetColor(clRed);
  line.SetBottomLine(&pen);
  line.SetRightLine(&pen);
  Grid->SetCellOuterLine(2, 2, &line);
  // Cell (2, 2) spans 130..193 by 50..73; its lines lie on the standard lines after it.
  EXPECT_EQ(At(160, 74), ColorToRGB(clRed));
  EXPECT_EQ(At(194, 60), ColorToRGB(clRed));
  EXPECT_EQ(At(160, 49), ColorToRGB(clSilver));
}

}  // namespace
