#include "screen/grids/ssDBGridPaint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/vcl/Canvas.h"
#include "screen/grids/ssDBGrid.h"
#include "tests/screen/grids/DBGridTestSupport.h"
#include "tests/screen/grids/GridTestSupport.h"

namespace {

class TPaintGrid : public TssDBGrid {
  CLASS_INFO(TPaintGrid, TssDBGrid)

 public:
  explicit TPaintGrid(TComponent* AOwner) : TssDBGrid(AOwner) {}
  using TssDBGrid::DrawCellText;
};

// A memory table under a class name smooth scrolling does not know: the grid paints as the
// data-aware grid beneath it.
class TOtherMemTable : public TFDMemTable {
  CLASS_INFO(TOtherMemTable, TFDMemTable)

 public:
  explicit TOtherMemTable(TComponent* AOwner) : TFDMemTable(AOwner) {}
};

using TRuns = std::vector<std::pair<Integer, Integer>>;

// The line-pen grid, 400 x 200 pixels, over a memory table of ID (1, 2, ...) and NAME.
class LinePenPaintTest : public GridFixture<TPaintGrid> {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    Source = NewComponent<TDataSource>(Form);
    UseTable(NewComponent<TFDMemTable>(Form));
  }

  void UseTable(TFDMemTable* ATable) {
    Table = ATable;
    Table->AddField(u"ID", TFieldType::ftInteger);
    Table->AddField(u"NAME", TFieldType::ftWideString, 10);
    Table->Open();
    Source->SetDataSet(Table);
  }

  void Attach(Integer Rows) {
    AppendNamedRecords(*Table, Rows);
    Grid->SetDataSource(Source);
  }

  static std::unique_ptr<TPen> PenOf(Integer Width, TColor Color = clRed) {
    auto pen = std::make_unique<TPen>();
    pen->SetWidth(Width);
    pen->SetColor(Color);
    return pen;
  }

  // Paints the window over a surface first filled with a colour nothing paints, so that
  // pixels the paint leaves alone show.
  void Paint() {
    cairo_t* cr = cairo_create(Form->Surface());
    cairo_set_source_rgb(cr, 1.0, 0.0, 1.0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_mark_dirty(Form->Surface());
    Form->Invalidate();
    Grid->Invalidate();
    Form->PaintWindowNow();
  }

  TColorRef Pixel(Integer X, Integer Y) { return ClientPixel(Form, {X, Y}); }

  // The runs [start, end) of pixels of Color on row Y between Left and Right.
  TRuns RunsOf(TColor Color, Integer Y, Integer Left, Integer Right) {
    TRuns runs;
    for (Integer x = Left; x < Right; ++x) {
      if (Pixel(x, Y) != ColorToRGB(Color)) continue;
      if (!runs.empty() && runs.back().second == x) {
        runs.back().second = x + 1;
      } else {
        runs.push_back({x, x + 1});
      }
    }
    return runs;
  }

  // The rows of Cell that hold pixels other than Background: the first and one past the last.
  std::pair<Integer, Integer> InkRows(const TRect& Cell, TColor Background) {
    Integer first = Cell.Bottom;
    Integer last = Cell.Top;
    for (Integer y = Cell.Top; y < Cell.Bottom; ++y) {
      for (Integer x = Cell.Left; x < Cell.Right; ++x) {
        if (Pixel(x, y) == ColorToRGB(Background)) continue;
        first = std::min(first, y);
        last = std::max(last, y + 1);
      }
    }
    return {first, last};
  }

  // The black pixels of Area relative to its top left.
  std::vector<TPoint> BlackIn(const TRect& Area) {
    std::vector<TPoint> black;
    for (Integer y = Area.Top; y < Area.Bottom; ++y) {
      for (Integer x = Area.Left; x < Area.Right; ++x) {
        if (Pixel(x, y) == ColorToRGB(clBlack)) black.push_back({x - Area.Left, y - Area.Top});
      }
    }
    return black;
  }

  // The black pixels of the grid's indicator image Index.
  std::vector<TPoint> ImagePixels(Integer Index) {
    TCustomImageList* images = Grid->Indicators();
    TBitmap bitmap;
    bitmap.SetSize(images->Width(), images->Height());
    bitmap.Canvas()->Brush()->SetColor(clWhite);
    bitmap.Canvas()->FillRect(Rect(0, 0, images->Width(), images->Height()));
    images->Draw(*bitmap.Canvas(), 0, 0, Index);
    std::vector<TPoint> black;
    for (Integer y = 0; y < images->Height(); ++y) {
      for (Integer x = 0; x < images->Width(); ++x) {
        if (ColorToRGB(bitmap.Canvas()->Pixels(x, y)) == ColorToRGB(clBlack)) black.push_back({x, y});
      }
    }
    return black;
  }

  // The top of grid row ARow and the data rows' height, from the layout.
  Integer RowTop(Integer ARow) { return Grid->CellRect(1, ARow).Top; }
  Integer ColLeft(Integer ACol) { return Grid->CellRect(ACol, 1).Left; }

  TFDMemTable* Table = nullptr;
  TDataSource* Source = nullptr;
};

TEST_F(LinePenPaintTest, ColumnPensStandByTheirWidthAgainstTheGridLine) {
  Grid->SetGridLineWidth(3);
  Attach(3);
  const struct {
    Integer width;
    Integer columnWidth;  // 0: as the pen leaves it
    TRuns red;            // relative to the column's right edge
  } cases[] = {
      {1, 0, {{2, 3}}},   // thinner: to the far side of the grid line
      {2, 0, {{1, 3}}},   // thinner by an odd amount: one pixel further
      {4, 0, {{-1, 2}}},  // wider by an odd amount: one pixel back
      {5, 0, {{-2, 3}}},  // wider: over the cell's edge, ending with the grid line
      {5, 3, {{0, 3}}},   // the column narrower than its pen: the grid line's width
  };
  for (const auto& c : cases) {
    const auto pen = PenOf(c.width);
    Grid->SetColLine(1, pen.get());
    if (c.columnWidth != 0) Grid->SetColWidths(1, c.columnWidth);
    Paint();
    const Integer right = ColLeft(1) + Grid->GetColWidths(1);
    TRuns expected;
    for (const auto& run : c.red) expected.push_back({right + run.first, right + run.second});
    EXPECT_EQ(RunsOf(clRed, RowTop(1) + 4, ColLeft(1), right + 10), expected) << c.width;
  }
  // The column without a pen keeps the grid's line, three pixels right of its cell.
  const Integer right = ColLeft(2) + Grid->GetColWidths(2);
  EXPECT_EQ(RunsOf(clSilver, RowTop(1) + 4, right - 5, right + 5), (TRuns{{right, right + 3}}));
}

TEST_F(LinePenPaintTest, DataLinesAreGreyOnASilverGridAndFixedLinesBlack) {
  Attach(3);
  const struct {
    TColor color;
    TColor line;
  } cases[] = {{clWindow, clSilver}, {clSilver, clGray}};
  for (const auto& c : cases) {
    Grid->SetColor(c.color);
    Paint();
    const Integer right = ColLeft(1) + Grid->GetColWidths(1);
    EXPECT_EQ(Pixel(right, RowTop(1) + 4), ColorToRGB(c.line));
    EXPECT_EQ(Pixel(ColLeft(1) + 20, RowTop(2) - 1), ColorToRGB(c.line));
    // Titles and indicators.
    EXPECT_EQ(Pixel(right, 4), ColorToRGB(clBlack));
    EXPECT_EQ(Pixel(ColLeft(1) - 1, RowTop(1) + 4), ColorToRGB(clBlack));
  }
  // Without row lines a title's text reaches over its column line, which is drawn again.
  Grid->SetOptions(Grid->Options() - TDBGridOptions{dgRowLines});
  Paint();
  EXPECT_EQ(Pixel(ColLeft(1) + Grid->GetColWidths(1), 4), ColorToRGB(clBlack));
}

TEST_F(LinePenPaintTest, ZeroWidthRowPenLeavesNeitherLineNorRaisedEdge) {
  Attach(5);
  const auto pen = PenOf(0);
  Grid->SetRowLine(2, pen.get());
  Paint();
  const Integer mid = ColLeft(1) + 20;
  // Row 1 as every row: its line, the raised edges of its indicator.
  const Integer line1 = RowTop(2) - 1;
  EXPECT_EQ(Pixel(mid, line1), ColorToRGB(clSilver));
  EXPECT_EQ(Pixel(5, line1), ColorToRGB(clBlack));
  EXPECT_EQ(Pixel(5, line1 - 1), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Pixel(5, RowTop(2)), ColorToRGB(clBtnHighlight));
  // Row 2: the cell reaches over the line it does not have; no edge on either side of it.
  const Integer line2 = RowTop(3) - 1;
  EXPECT_EQ(Pixel(mid, line2), ColorToRGB(clWindow));
  EXPECT_NE(Pixel(5, line2), ColorToRGB(clBlack));
  EXPECT_NE(Pixel(5, line2), ColorToRGB(clBtnShadow));
  EXPECT_EQ(Pixel(5, line2 - 1), ColorToRGB(clBtnFace));
  EXPECT_NE(Pixel(5, RowTop(3)), ColorToRGB(clBtnHighlight));
  // The edges beside the indicator's vertical line stay.
  EXPECT_EQ(Pixel(Grid->GetColWidths(0) - 1, RowTop(2) + 4), ColorToRGB(clBtnShadow));
}

TEST_F(LinePenPaintTest, TextsStandAtTheCellBottomInSmoothModeAndAtTheTopWithout) {
  for (const bool smooth : {true, false}) {
    SCOPED_TRACE(smooth);
    if (!smooth) {
      Grid->SetDataSource(nullptr);
      UseTable(NewComponent<TOtherMemTable>(Form));
    }
    Attach(3);
    ASSERT_EQ(Grid->SmoothScroll(), smooth);
    Grid->SetRowHeights(0, 40);
    Grid->SetDefaultRowHeight(40);
    Paint();
    const struct {
      TRect cell;
      TColor background;
    } cells[] = {{Grid->CellRect(2, 0), clBtnFace}, {Grid->CellRect(2, 1), clWindow}};
    for (const auto& c : cells) {
      TRect inner = c.cell;
      InflateRect(inner, -1, -1);
      const auto [first, last] = InkRows(inner, c.background);
      ASSERT_LT(first, last);
      const Integer middle = (c.cell.Top + c.cell.Bottom) / 2;
      if (smooth) {
        EXPECT_GT(first, middle);
        EXPECT_GE(last, c.cell.Bottom - 8);
      } else {
        EXPECT_LT(last, middle);
      }
    }
  }
}

TEST_F(LinePenPaintTest, IndicatorShowsTheGridsOwnImageOfTheRecordsState) {
  Attach(5);
  // The image of grid row ARow, or nothing, relative to where the image stands: one pixel
  // inside the raised edges from the right, vertically centred.
  auto imageAt = [&](Integer ARow) {
    const Integer top = RowTop(ARow);
    const Integer height = Grid->GetRowHeights(ARow);
    const Integer right = Grid->GetColWidths(0) - 1;
    const TRect inner = Rect(1, top + 1, right, top + height - 1);
    const TPoint origin{right - Grid->Indicators()->Width() - 1, (2 * top + height - Grid->Indicators()->Height()) / 2};
    std::vector<TPoint> black = BlackIn(inner);
    for (TPoint& p : black) p = {p.X + inner.Left - origin.X, p.Y + inner.Top - origin.Y};
    return black;
  };
  Table->Next();
  Paint();
  EXPECT_EQ(imageAt(2), ImagePixels(0));
  EXPECT_TRUE(imageAt(1).empty());
  Table->Edit();
  Paint();
  EXPECT_EQ(imageAt(2), ImagePixels(1));
  Table->Cancel();
  Table->Insert();
  Paint();
  EXPECT_EQ(imageAt(Grid->Row()), ImagePixels(2));
  Table->Cancel();

  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
  Table->First();
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Table->Next();
  Table->Next();
  Grid->SelectedRows()->SetCurrentRowSelected(true);
  Paint();
  EXPECT_EQ(imageAt(1), ImagePixels(3));
  EXPECT_TRUE(imageAt(2).empty());
  EXPECT_EQ(imageAt(3), ImagePixels(4));
}

TEST_F(LinePenPaintTest, RowPensFollowTheVirtualRowsAfterScrolling) {
  Attach(60);
  Grid->GotoRecordNumber(40);
  const Integer top = Grid->VirtualTopRow();
  ASSERT_GT(top, Grid->TitleOffset() + 2);
  // A pen on the virtual row shown first, and one on a virtual row scrolled out of view.
  const auto shown = PenOf(1);
  Grid->SetRowLine(top, shown.get());
  const auto hidden = PenOf(1, clBlue);
  Grid->SetRowLine(2, hidden.get());
  Paint();
  const Integer mid = ColLeft(1) + 20;
  EXPECT_EQ(Pixel(mid, RowTop(2) - 1), ColorToRGB(clRed));
  EXPECT_EQ(Pixel(mid, RowTop(3) - 1), ColorToRGB(clSilver));
  EXPECT_TRUE(RunsOf(clBlue, RowTop(3) - 1, 0, Grid->Width()).empty());
  // The indicator follows the record, on the grid row of the link's active record.
  EXPECT_EQ(Grid->Row(), Grid->DataLink()->ActiveRecord() + Grid->TitleOffset());
  EXPECT_FALSE(BlackIn(Rect(1, RowTop(Grid->Row()) + 1, Grid->GetColWidths(0) - 1, RowTop(Grid->Row() + 1) - 2)).empty());
}

TEST_F(LinePenPaintTest, RowBelowTheLinksWindowShowsNoRecord) {
  Attach(60);
  Grid->SetDefaultRowHeight(32);
  Grid->SetHeight(Grid->Height() + 25);
  Grid->GotoRecordNumber(40);
  const Integer below = Grid->TitleOffset() + Grid->DataLink()->RecordCount();
  const TRect cell = Grid->CellRect(2, below - 1);
  ASSERT_LT(cell.Bottom + 4, Grid->ClientHeight()) << "a part of the next row shows";
  Paint();
  const TRect shown = Rect(cell.Left + 1, cell.Bottom + 2, cell.Right - 1, Grid->ClientHeight());
  const auto [first, last] = InkRows(shown, clWindow);
  EXPECT_GE(first, last) << "no text in the row below the window";
}

TEST_F(LinePenPaintTest, RowSelectFramesTheCurrentRowOfTheScrolledView) {
  Attach(60);
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgRowSelect});
  ShowAndFocus();
  Grid->GotoRecordNumber(40);
  ASSERT_GT(Grid->VirtualTopRow(), Grid->TitleOffset());
  Paint();
  // The dotted frame runs down the left edge of the current row's first cell only.
  auto colours = [&](Integer ARow) {
    std::vector<TColorRef> seen;
    for (Integer y = RowTop(ARow); y < RowTop(ARow) + Grid->GetRowHeights(ARow); ++y) {
      if (std::find(seen.begin(), seen.end(), Pixel(ColLeft(1), y)) == seen.end()) seen.push_back(Pixel(ColLeft(1), y));
    }
    return seen.size();
  };
  EXPECT_GT(colours(Grid->Row()), 1u);
  EXPECT_EQ(colours(Grid->Row() - 1), 1u);
}

TEST_F(LinePenPaintTest, ClientAreaBeyondTheCellsTakesTheGridColour) {
  Attach(3);
  Grid->SetColor(clAqua);
  Paint();
  EXPECT_LT(Grid->GridWidth(), Grid->ClientWidth());
  EXPECT_LT(Grid->GridHeight(), Grid->ClientHeight());
  EXPECT_EQ(Pixel(Grid->GridWidth() + 2, 4), ColorToRGB(clAqua));
  EXPECT_EQ(Pixel(Grid->ClientWidth() - 1, Grid->ClientHeight() - 1), ColorToRGB(clAqua));
  EXPECT_EQ(Pixel(4, Grid->GridHeight() + 2), ColorToRGB(clAqua));
}

TEST_F(LinePenPaintTest, TextOnAColourTheDeviceCannotShowGoesThroughTheSharedBitmapTopAligned) {
  Attach(1);
  TBitmap mono;
  mono.SetSize(60, 40);
  mono.SetMonochrome(true);
  TCanvas& canvas = *mono.Canvas();
  canvas.Font()->Assign(Grid->Font());
  canvas.Font()->SetColor(clBlack);
  // The rows of the cell holding black.
  auto blackRows = [&] {
    std::pair<Integer, Integer> rows{40, 0};
    for (Integer y = 0; y < 40; ++y) {
      for (Integer x = 0; x < 60; ++x) {
        if (ColorToRGB(canvas.Pixels(x, y)) != ColorToRGB(clBlack)) continue;
        rows = {std::min(rows.first, y), std::max(rows.second, y + 1)};
      }
    }
    return rows;
  };
  for (const TColor brush : {clWhite, clRed}) {
    canvas.Brush()->SetColor(brush);
    Grid->DrawCellText(canvas, Rect(0, 0, 60, 40), 2, 2, u"Wg", taLeftJustify, false);
    const auto [first, last] = blackRows();
    ASSERT_LT(first, last) << brush;
    if (brush == clWhite) {
      EXPECT_GT(first, 20);
    } else {
      EXPECT_LT(last, 20);
      EXPECT_GE(first, 2);
    }
  }

  // The bitmap lives while some line-pen grid does.
  EXPECT_NE(TssDBGridTextBitmap::Bitmap(), nullptr);
  NewComponent<TssDBGrid>(Form)->Free();
  EXPECT_NE(TssDBGridTextBitmap::Bitmap(), nullptr);
  Grid->SetDataSource(nullptr);
  Grid->Free();
  Grid = nullptr;
  EXPECT_EQ(TssDBGridTextBitmap::Bitmap(), nullptr);
}

}  // namespace
