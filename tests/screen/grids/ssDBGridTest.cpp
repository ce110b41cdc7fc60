/*
 * Checks a data grid over a small memory table: how line pens change column widths and row
 * heights, how the title and indicator offsets follow the options, and what is published. Each
 * test starts with the table and source joined but the grid not yet on them, so it can change
 * fonts or swap the dataset before it calls Attach. Pen tests measure a size after attaching and
 * expect a difference from it, which keeps them free of the absolute layout numbers.
 */
#include "screen/grids/ssDBGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "platform/db/DataSource.h"
#include "platform/db/MemTable.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/TypInfo.h"
#include "tests/screen/grids/DBGridTestSupport.h"
#include "tests/screen/grids/GridTestSupport.h"

namespace {

// Fails its column-width handling on demand.
class TFailingGrid : public TssDBGrid {
  CLASS_INFO(TFailingGrid, TssDBGrid)

 public:
  explicit TFailingGrid(TComponent* AOwner) : TssDBGrid(AOwner) {}
  bool FailWidths = false;

 protected:
  // The throw comes before the inherited handling, so a failing call leaves that handling undone.
  // With the flag off, as it starts, the grid behaves as its base does.
  void DoColWidthsChanged() override {
    if (FailWidths) throw std::runtime_error("widths");
    TssDBGrid::DoColWidthsChanged();
  }
};

// A memory table under a class name of its own: smooth scrolling stays off over it.
class TOwnMemTable : public TFDMemTable {
  CLASS_INFO(TOwnMemTable, TFDMemTable)

 public:
  using TFDMemTable::TFDMemTable;
};

// The grid over a memory table of three columns and five records.
class ssDBGridTest : public GridFixture<TFailingGrid> {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    Table = NewTable<TFDMemTable>();
    Source = NewComponent<TDataSource>(Form);
    Source->SetDataSet(Table);
  }

  template <class TTable>
  TTable* NewTable() {
    auto* table = NewComponent<TTable>(Form);
    table->AddField(u"ID", TFieldType::ftInteger);
    table->AddField(u"NAME", TFieldType::ftWideString, 10);
    table->AddField(u"NOTE", TFieldType::ftWideString, 10);
    table->Open();
    AppendNamedRecords(*table, 5);
    return table;
  }

  void Attach() { Grid->SetDataSource(Source); }

  static std::unique_ptr<TPen> PenOf(Integer Width) {
    auto pen = std::make_unique<TPen>();
    pen->SetWidth(Width);
    pen->SetColor(clRed);
    return pen;
  }

  TFDMemTable* Table = nullptr;
  TDataSource* Source = nullptr;
};

TEST_F(ssDBGridTest, AnsweredColumnPenSetsThePenAndWidensTheColumn) {
  Attach();
  const Integer width = Grid->GetColWidths(2);
  const Integer neighbour = Grid->GetColWidths(1);
  // The pen the getter answers is live: editing it lays the column out at once. A pen 3 wide adds
  // 3 - 1 = 2 to column 2, and column 1 must not move.
  Grid->GetColLineProp(2)->SetWidth(3);
  EXPECT_EQ(Grid->GetColLineProp(2)->Width(), 3);
  EXPECT_EQ(Grid->GetColWidths(2), width + 2);
  EXPECT_EQ(Grid->GetColWidths(1), neighbour);

  // The canvas pen takes the column's own pen away and gives back the width.
  Grid->SetColLine(2, Grid->Canvas()->Pen());
  EXPECT_EQ(Grid->GetColLineProp(2)->Width(), Grid->Canvas()->Pen()->Width());
  EXPECT_EQ(Grid->GetColLineProp(2)->Color(), Grid->Canvas()->Pen()->Color());
  EXPECT_EQ(Grid->GetColWidths(2), width);
}

TEST_F(ssDBGridTest, ColumnSizedByTheUserKeepsItsPenAllowance) {
  Attach();
  const auto pen = PenOf(3);
  Grid->SetColLine(2, pen.get());
  // The 90 is the whole width, pen allowance included. If the second SetColLine added the
  // allowance of 2 afresh, the column would end at 92.
  Grid->SetColWidths(2, 90);
  // Setting the same pen again leaves the width the user gave.
  Grid->SetColLine(2, pen.get());
  EXPECT_EQ(Grid->GetColWidths(2), 90);
}

TEST_F(ssDBGridTest, RowPenRaisesTheRowHeightByItsWidthBeyondOne) {
  Attach();
  const Integer height = Grid->DefaultRowHeight();
  // The widths go up and then down on one row, so a raise added to the previous height instead of
  // the base would fail: after the 4, the 2 must give base + 1.
  const struct {
    Integer width;
    Integer raise;
  } cases[] = {{1, 0}, {4, 3}, {2, 1}};
  for (const auto& c : cases) {
    const auto pen = PenOf(c.width);
    Grid->SetRowLine(2, pen.get());
    EXPECT_EQ(Grid->DefaultRowHeight(), height + c.raise) << c.width;
    EXPECT_EQ(Grid->MaxRowLine(), c.width);
  }
  // The widest of several pens counts; removing it goes back to the next.
  const auto wide = PenOf(5);
  // Row 2 still has the pen of width 2 from the last pass. Row 1 with width 5 raises the height by
  // 4, and once its pen is gone the 2 leaves a raise of 1.
  Grid->SetRowLine(1, wide.get());
  EXPECT_EQ(Grid->DefaultRowHeight(), height + 4);
  Grid->SetRowLine(1, Grid->Canvas()->Pen());
  EXPECT_EQ(Grid->DefaultRowHeight(), height + 1);
}

TEST_F(ssDBGridTest, DataRowsTakeTheirHeightFromTheGridsFontWhateverTheTitleFont) {
  // Set before attaching, so the layout made on attaching would already show rows measured with
  // the title font.
  Grid->TitleFont()->SetHeight(-24);
  Attach();
  ASSERT_TRUE(Grid->SmoothScroll());
  TCanvas* canvas = Grid->Canvas();
  canvas->SetFont(Grid->Font());
  const Integer height = canvas->TextHeight(u"Wg") + 3 + Grid->GridLineWidth();
  EXPECT_EQ(Grid->DefaultRowHeight(), height);
  // The paint's canvas keeps the fonts a layout measures with: a dataset reopened while a
  // cell is drawn lays out there.
  bool reopened = false;
  Grid->OnDrawColumnCell = [this, &reopened](TObject*, const TRect&, Integer, TssColumn*, TGridDrawState) {
    if (reopened) return;
    reopened = true;
    Table->Close();
    Table->Open();
    throw EAbort(u"reopened");
  };
  EXPECT_THROW(Form->PaintWindowNow(), EAbort);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(Grid->DefaultRowHeight(), height);
}

TEST_F(ssDBGridTest, LinePensAreIgnoredWithoutSmoothScrolling) {
  // The dataset is swapped before Attach, so the grid is first bound to the table that keeps
  // smooth scrolling off.
  Source->SetDataSet(NewTable<TOwnMemTable>());
  Attach();
  ASSERT_FALSE(Grid->SmoothScroll());
  const Integer width = Grid->GetColWidths(2);
  const Integer height = Grid->DefaultRowHeight();
  const auto pen = PenOf(4);
  Grid->SetColLine(2, pen.get());
  Grid->SetRowLine(2, pen.get());
  EXPECT_EQ(Grid->GetColLineProp(2)->Width(), Grid->Canvas()->Pen()->Width());
  EXPECT_EQ(Grid->GetRowLineProp(2)->Width(), Grid->Canvas()->Pen()->Width());
  EXPECT_EQ(Grid->GetColWidths(2), width);
  EXPECT_EQ(Grid->DefaultRowHeight(), height);
}

TEST_F(ssDBGridTest, OffsetsFollowTitlesAndIndicator) {
  // Both options are taken out of the base, so each case holds just the ones it names. The
  // detached pass runs first because nothing here undoes Attach.
  const TDBGridOptions base = DefaultDBGridOptions() - TDBGridOptions{dgTitles, dgIndicator};
  const struct {
    TDBGridOptions extra;
    Integer title;
    Integer indicator;
  } cases[] = {{{dgTitles, dgIndicator}, 1, 1}, {{dgTitles}, 1, 0}, {{dgIndicator}, 0, 1}, {{}, 0, 0}};
  for (bool attached : {false, true}) {
    if (attached) Attach();
    for (const auto& c : cases) {
      Grid->SetOptions(base + c.extra);
      EXPECT_EQ(Grid->TitleOffset(), c.title) << attached;
      EXPECT_EQ(Grid->IndicatorOffset(), c.indicator) << attached;
    }
  }
}

TEST_F(ssDBGridTest, DataChangeEventComesBackWhenAColumnPenFails) {
  Attach();
  Integer changes = 0;
  Source->SetOnDataChange(TDataChangeEvent::Of([&](TObject*, TField*) { ++changes; }));
  Grid->FailWidths = true;
  const auto pen = PenOf(3);
  // The exception leaves from the middle of SetColLine, through the overridden width handling. The
  // flag is cleared afterwards so that moving to the next record can show whether the source's
  // event still arrives.
  EXPECT_THROW(Grid->SetColLine(2, pen.get()), std::runtime_error);
  Grid->FailWidths = false;
  Table->Next();
  EXPECT_GT(changes, 0);
}

TEST_F(ssDBGridTest, SmoothScrollingIsPublished) {
  EXPECT_EQ(GetPropValue(Grid, u"SmoothScroll"), u"True");
  EXPECT_EQ(GetPropValue(Grid, u"ScrollAllRow"), u"False");
}

}  // namespace
