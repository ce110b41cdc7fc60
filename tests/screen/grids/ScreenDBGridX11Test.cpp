// The data-aware grids on a form in a real window over a Firebird table of 1,000 rows: Page
// Down and the wheel scroll them, a click picks a name further down, typed keys and Enter put
// a text into it and moving off the row writes it to the table; a query of its own finds the
// text in that row, and screenshots (kept as PNGs beside the test program) show it. The
// line-pen grid scrolls smoothly as well by a drag of its proportional scroll bar's thumb,
// stands its texts at the cells' bottom and draws its column and row pens.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/rtl/Convert.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/WinApi.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/win/Prefix.h"
#include "screen/grids/ssDBGrid.h"
#include "screen/grids/ssInplaceEdit.h"
#include "screen/grids/ssVirDBGrid.h"
#include "tests/fixtures/TestDatabase.h"
#include "tests/fixtures/X11FormTest.h"
#include "tests/fixtures/XServer.h"

namespace {

using fixtures::RunOnDisplay;

class ScreenDBGridX11Test : public fixtures::TX11FormTest {
 protected:
  void SetUp() override {
    TX11FormTest::SetUp();
    if (IsSkipped()) return;
    fixtures::CreateFixtureDatabase(Database, "GridTable.sql");
    fixtures::PointConnection(Connection, Database);
    Application()->CreateForm(Form);
    Form->SetBounds(100, 80, 460, 340);
    Form->SetCaption(u"データグリッド");
    Query = NewComponent<TFDQuery>(Form);
    Query->SetConnection(&Connection);
    Query->FetchOptions().SetMode(TFDFetchMode::fmAll);
    Query->UpdateOptions().SetKeyFields(u"ID");
    Query->SQL().SetText(u"select ID, NAME from T order by ID");
    Query->Open();
    Source = NewComponent<TDataSource>(Form);
    Source->SetDataSet(Query);
    Grid = NewGrid();
    Grid->SetParent(Form);
    Grid->SetBounds(10, 10, 420, 280);
    Grid->Font()->SetName(u"ＭＳ ゴシック");
    Grid->Font()->SetHeight(-14);
    Grid->SetDataSource(Source);
  }

  void TearDown() override {
    if (Query) Query->Close();
    TX11FormTest::TearDown();
  }

  virtual TssVirtualDBGrid* NewGrid() { return NewComponent<TssVirtualDBGrid>(Form); }

  // The screenshot's pixel at a point of the grid's client area.
  TColorRef Pixel(cairo_surface_t* shot, Integer x, Integer y) const {
    const TRect window = Form->Window()->Bounds();
    const TPoint screen = Grid->ClientToScreen({x, y});
    return SurfacePixel(shot, screen.X - window.Left, screen.Y - window.Top);
  }

  // The text's ink in a grid cell of a screenshot: of the pixels inside the cell's lines and
  // focus frame, those that differ from the ground at the cell's top right.
  struct TInk {
    Integer Top = -1;
    Integer Bottom = -1;
    Integer Right = -1;
  };
  TInk InkOf(cairo_surface_t* shot, const TRect& cell) const {
    const TColorRef ground = Pixel(shot, cell.Right - 4, cell.Top + 4);
    TInk ink;
    for (Integer y = cell.Top + 3; y < cell.Bottom - 3; ++y) {
      for (Integer x = cell.Left + 3; x < cell.Right - 3; ++x) {
        if (Pixel(shot, x, y) == ground) continue;
        if (ink.Top < 0) ink.Top = y;
        ink.Bottom = y + 1;
        ink.Right = std::max(ink.Right, x + 1);
      }
    }
    return ink;
  }

  bool ClickName(Integer row) const {
    const TRect cell = Grid->CellRect(NameCol, row);
    return ClickAt(Grid->ClientToScreen({cell.Left + 20, cell.Top + 8}));
  }

  // Types the text into the current name, Enter takes it into the record, Down posts it.
  void TypeAndPost(const String& text) {
    const Integer id = Id();
    ASSERT_TRUE(Xdotool({"type", "--delay", "40", StringToUtf8(text)}));
    ASSERT_TRUE(RunUntil([&] { return Grid->InplaceEditor() && Grid->InplaceEditor()->Text() == text; }))
        << "the typed keys reached the editor";
    ASSERT_TRUE(Xdotool({"key", "Return"}));
    ASSERT_TRUE(RunUntil([&] { return Query->FieldByName(u"NAME").AsString() == text; }))
        << "Enter took the text into the record";
    ASSERT_TRUE(Xdotool({"key", "Down"}));
    ASSERT_TRUE(RunUntil([&] { return Id() == id + 1 && Query->State() == TDataSetState::dsBrowse; }))
        << "Down moved off the row and posted it";
  }

  // The table holds the text in the row and the rows around it unchanged.
  void ExpectWritten(Integer id, const String& text) {
    EXPECT_EQ(Name(id), text);
    EXPECT_EQ(Name(id - 1), u"name" + IntToStr(id - 1));
    EXPECT_EQ(Name(id + 1), u"name" + IntToStr(id + 1));
  }

  Integer Id() { return Query->FieldByName(u"ID").AsInteger(); }
  String Name(Integer id) {
    return fixtures::SelectText(Database, u"select NAME from T where ID = " + IntToStr(id)).value_or(u"none");
  }

  TTemporaryPrefix Prefix;
  const String Database = u"C:\\data\\gridx.fdb";
  TFDConnection Connection;
  TForm* Form = nullptr;
  TFDQuery* Query = nullptr;
  TDataSource* Source = nullptr;
  TssVirtualDBGrid* Grid = nullptr;
  static constexpr Integer NameCol = 2;  // after the indicator and the key
  static constexpr Integer TotalCol = 3;
};

TEST_F(ScreenDBGridX11Test, PageDownAndTheWheelScrollAndATypedNameIsWrittenToTheRowShown) {
  Form->Show();
  Pause(300);
  ASSERT_NE(Form->Window(), nullptr);
  ASSERT_EQ(Grid->ColCount(), 3);

  // A click on the first row's name focuses the grid there; Page Down and the wheel move on.
  ASSERT_TRUE(ClickName(1));
  ASSERT_TRUE(RunUntil([this] { return Grid->Focused() && Grid->Col() == NameCol && Id() == 1; }));
  const Integer visible = Grid->VisibleRowCount();
  ASSERT_TRUE(Xdotool({"key", "Next"}));
  ASSERT_TRUE(RunUntil([this, visible] { return Id() == 1 + visible; })) << "Page Down moved a page";
  const TPoint middle = Grid->ClientToScreen({Grid->ClientWidth() / 2, Grid->ClientHeight() / 2});
  ASSERT_TRUE(ClickAt(middle, "5"));
  ASSERT_TRUE(RunUntil([this, visible] { return Id() == 2 + visible; })) << "the wheel moved one row";

  // A click on the name three rows above the current one picks the record that row shows.
  const Integer row = Grid->Row() - 3;
  const Integer shown = Id() - 3;
  const TRect target = Grid->CellRect(NameCol, row);
  ASSERT_TRUE(ClickName(row));
  ASSERT_TRUE(RunUntil([this, row] { return Grid->Row() == row; }));
  ASSERT_EQ(Id(), shown);
  EXPECT_EQ(Query->FieldByName(u"NAME").AsString(), u"name" + IntToStr(shown));
  Pause(200);
  const Integer oldInk = InkOf(Screenshot(*Form, "ScreenDBGridX11Test-before.png").get(), target).Right;
  ASSERT_GT(oldInk, target.Left) << "the cell shows its name";

  ASSERT_NO_FATAL_FAILURE(TypeAndPost(u"Kyoto Nakagyo 26"));
  Pause(300);
  const Integer newInk = InkOf(Screenshot(*Form, "ScreenDBGridX11Test-posted.png").get(), target).Right;
  EXPECT_GT(newInk, oldInk + 30) << "the screenshot shows the longer text in the row's name cell";
  ExpectWritten(shown, u"Kyoto Nakagyo 26");
}

// The query with the read-only TOTAL as well: the editor opened on it drops what is typed;
// moved to the name it writes the typed text into the row.
TEST_F(ScreenDBGridX11Test, TheEditorOnAReadOnlyColumnDropsTypingAndTheNameNextToItTakesIt) {
  Query->Close();
  Query->SQL().SetText(u"select ID, NAME, TOTAL from T order by ID");
  Query->Open();
  // The total is computed by the table: the program marks it read-only.
  Query->FieldByName(u"TOTAL").SetReadOnly(true);
  Form->Show();
  Pause(300);
  ASSERT_EQ(Grid->ColCount(), 4);

  const TRect total = Grid->CellRect(TotalCol, 2);
  ASSERT_TRUE(ClickAt(Grid->ClientToScreen({total.Left + 10, total.Top + 8})));
  ASSERT_TRUE(RunUntil([this] { return Grid->Focused() && Grid->Col() == TotalCol && Id() == 2; }));
  ASSERT_TRUE(Xdotool({"key", "F2"}));
  ASSERT_TRUE(RunUntil([this] { return Grid->InplaceEditor() && Grid->InplaceEditor()->Visible(); }));
  ASSERT_TRUE(Xdotool({"type", "--delay", "40", "77"}));
  Pause(300);
  EXPECT_EQ(Grid->InplaceEditor()->Text(), u"20") << "the read-only editor kept the total";
  EXPECT_EQ(Query->State(), TDataSetState::dsBrowse) << "typing on the total edited nothing";
  Screenshot(*Form, "ScreenDBGridX11Test-readonly.png");

  ASSERT_TRUE(ClickName(2));
  ASSERT_TRUE(RunUntil([this] { return Grid->Col() == NameCol && Id() == 2; }));
  ASSERT_NO_FATAL_FAILURE(TypeAndPost(u"Osaka Kita 27"));
  Pause(300);
  Screenshot(*Form, "ScreenDBGridX11Test-readonly-then-name.png");
  ExpectWritten(2, u"Osaka Kita 27");
}

// The line-pen grid over the same query, fetching every record, so smooth: a red pen of 3
// pixels after the key's column and a blue one of 2 after the second record's virtual row.
class ScreenLinePenGridX11Test : public ScreenDBGridX11Test {
 protected:
  void SetUp() override {
    ScreenDBGridX11Test::SetUp();
    if (IsSkipped()) return;
    ColPen->SetColor(clRed);
    ColPen->SetWidth(3);
    RowPen->SetColor(clBlue);
    RowPen->SetWidth(2);
    LinePenGrid()->SetColLine(1, ColPen.get());
    LinePenGrid()->SetRowLine(PenRow, RowPen.get());
  }

  TssVirtualDBGrid* NewGrid() override { return NewComponent<TssDBGrid>(Form); }
  TssDBGrid* LinePenGrid() const { return static_cast<TssDBGrid*>(Grid); }

  // The virtual row that grid row ARow shows.
  Integer VirtualRowOf(Integer ARow) const { return LinePenGrid()->VirtualTopRow() + ARow - Grid->TitleOffset(); }
  // The first data row shows the virtual row of its record.
  bool TopRowFollowsTheRecord() {
    return VirtualRowOf(Grid->Row()) == Id() - 1 + Grid->TitleOffset();
  }

  // The scroll bar's thumb in a screenshot, from its first row to one past its last: the
  // pixels down the bar's middle, between the arrows, that are not the track's colour.
  std::pair<Integer, Integer> ThumbSpan(cairo_surface_t* shot) const {
    const Integer x = Grid->ClientWidth() + GetWindowMetric(SM_CXVSCROLL) / 2;
    Integer top = -1;
    Integer bottom = -1;
    for (Integer y = GetWindowMetric(SM_CYVSCROLL); y < Grid->ClientHeight() - GetWindowMetric(SM_CYVSCROLL); ++y) {
      if (Pixel(shot, x, y) == ColorToRGB(clScrollBar)) continue;
      if (top < 0) top = y;
      bottom = y + 1;
    }
    return {top, bottom};
  }

  // The runs [start, end) of pixels of a colour between two points of a line of the grid.
  using TRuns = std::vector<std::pair<Integer, Integer>>;
  TRuns RunsOf(cairo_surface_t* shot, TColor color, TPoint from, TPoint to) const {
    TRuns runs;
    const bool across = from.Y == to.Y;
    for (Integer at = across ? from.X : from.Y; at < (across ? to.X : to.Y); ++at) {
      const TColorRef pixel = across ? Pixel(shot, at, from.Y) : Pixel(shot, from.X, at);
      if (pixel != ColorToRGB(color)) continue;
      if (!runs.empty() && runs.back().second == at) {
        runs.back().second = at + 1;
      } else {
        runs.push_back({at, at + 1});
      }
    }
    return runs;
  }

  static constexpr Integer PenRow = 2;
  std::unique_ptr<TPen> ColPen = std::make_unique<TPen>();
  std::unique_ptr<TPen> RowPen = std::make_unique<TPen>();
};

TEST_F(ScreenLinePenGridX11Test, ScrollsSmoothlyByKeysWheelAndThumbAndDrawsTextsAndPensInPlace) {
  Form->Show();
  Pause(300);
  ASSERT_NE(Form->Window(), nullptr);
  ASSERT_TRUE(LinePenGrid()->SmoothScroll());
  ASSERT_EQ(LinePenGrid()->VirtualRowCount(), 1000 + Grid->TitleOffset());
  // Rows tall enough to tell a cell's lower part from its upper; the grid counts the rows it
  // shows again when it is resized.
  Grid->SetDefaultRowHeight(32);
  Grid->SetHeight(Grid->Height() + 10);
  ASSERT_TRUE(ClickName(1));
  ASSERT_TRUE(RunUntil([this] { return Grid->Focused() && Grid->Col() == NameCol && Id() == 1; }));

  // The column pen covers the grid line after the key's column and the two pixels before it;
  // the row pen the grid line after its row and the pixel below.
  Pause(200);
  {
    TSurfacePtr shot = Screenshot(*Form, "ScreenLinePenGridX11Test-first.png");
    const TRect key = Grid->CellRect(1, 2);
    const Integer right = key.Left + Grid->GetColWidths(1);
    const Integer y = key.Top + 10;
    EXPECT_EQ(RunsOf(shot.get(), clRed, {right - 8, y}, {right + 8, y}), (TRuns{{right - 2, right + 1}}));
    const Integer x = Grid->CellRect(NameCol, 1).Left + 40;
    const Integer penBottom = Grid->CellRect(NameCol, PenRow).Bottom;
    EXPECT_EQ(RunsOf(shot.get(), clBlue, {x, 0}, {x, penBottom + 40}), (TRuns{{penBottom, penBottom + 2}}));
    const auto [thumbTop, thumbBottom] = ThumbSpan(shot.get());
    EXPECT_EQ(thumbTop, GetWindowMetric(SM_CYVSCROLL)) << "the thumb at the top of the bar";
  }

  const Integer visible = Grid->VisibleRowCount();
  ASSERT_TRUE(Xdotool({"key", "Next"}));
  ASSERT_TRUE(RunUntil([this, visible] { return Id() == 1 + visible; })) << "Page Down moved a page";
  EXPECT_TRUE(TopRowFollowsTheRecord()) << LinePenGrid()->VirtualTopRow();
  const TPoint middle = Grid->ClientToScreen({Grid->ClientWidth() / 2, Grid->ClientHeight() / 2});
  ASSERT_TRUE(ClickAt(middle, "5"));
  ASSERT_TRUE(RunUntil([this, visible] { return Id() == 2 + visible; })) << "the wheel moved one record " << Id() << " " << visible;
  EXPECT_TRUE(TopRowFollowsTheRecord()) << LinePenGrid()->VirtualTopRow();

  // The thumb dropped two thirds of its way down the bar goes to the record two thirds of
  // the way through the table, and the view follows it.
  Pause(200);
  const auto [thumbTop, thumbBottom] = ThumbSpan(Screenshot(*Form, "ScreenLinePenGridX11Test-paged.png").get());
  ASSERT_GT(thumbBottom, thumbTop);
  const Integer trackTop = GetWindowMetric(SM_CYVSCROLL);
  const Integer travel = Grid->ClientHeight() - 2 * trackTop - (thumbBottom - thumbTop);
  const Integer across = Grid->ClientWidth() + GetWindowMetric(SM_CXVSCROLL) / 2;
  const Integer grip = (thumbTop + thumbBottom) / 2;
  const TPoint from = Grid->ClientToScreen({across, grip});
  const TPoint to = Grid->ClientToScreen({across, grip + trackTop + travel * 2 / 3 - thumbTop});
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(from.X), std::to_string(from.Y), "mousedown", "1", "mousemove",
                       std::to_string(to.X), std::to_string(to.Y), "mouseup", "1"}));
  ASSERT_TRUE(RunUntil([this] { return std::abs(Id() - 667) <= 12; })) << "the thumb's drop went to record " << Id();
  Pause(200);
  EXPECT_TRUE(TopRowFollowsTheRecord()) << LinePenGrid()->VirtualTopRow();
  EXPECT_NEAR(Grid->Row(), Grid->TitleOffset() + visible / 2, 1) << "the record stands near the middle row";

  const Integer row = Grid->Row() - 2;
  const Integer shown = Id() - 2;
  ASSERT_TRUE(ClickName(row));
  ASSERT_TRUE(RunUntil([this, row] { return Grid->Row() == row; }));
  ASSERT_EQ(Id(), shown);
  ASSERT_NO_FATAL_FAILURE(TypeAndPost(u"Kyoto Nakagyo 26"));
  ExpectWritten(shown, u"Kyoto Nakagyo 26");

  Pause(300);
  TSurfacePtr shot = Screenshot(*Form, "ScreenLinePenGridX11Test-posted.png");
  const TRect cell = Grid->CellRect(NameCol, row);
  const TInk ink = InkOf(shot.get(), cell);
  EXPECT_GT(ink.Right, cell.Left + 100) << "the cell shows the posted text";
  EXPECT_GT(ink.Top, (cell.Top + cell.Bottom) / 2) << "no ink in the cell's upper part";
  EXPECT_GE(ink.Bottom, cell.Bottom - 8) << "the text stands at the cell's bottom";
}

}  // namespace
