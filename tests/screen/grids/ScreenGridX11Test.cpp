// The string grid on a form in a real window: a click through X picks a cell, typed keys
// open the editor and Enter stores the text, and the wheel, Page Down, a click on the scroll
// bar's track and a drag of its thumb scroll the rows; the grid's texts and screenshots of
// the window (kept as PNGs beside the test program) show the result. With the events over
// fixed cells held back, a click on the heading row reaches no handler and one on a cell does.

#include <gtest/gtest.h>

#include <cairo.h>

#include <string>
#include <vector>

#include "platform/rtl/Convert.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ScrollBars.h"
#include "platform/vcl/WinApi.h"
#include "platform/vcl/backend/Backend.h"
#include "screen/grids/ssInplaceEdit.h"
#include "screen/grids/ssStringGrid.h"
#include "tests/fixtures/X11FormTest.h"
#include "tests/fixtures/XServer.h"

namespace {

using fixtures::RunOnDisplay;

constexpr Integer Rows = 60;

// Every scrolling row has a colour of its own, so that a screenshot tells which row it shows.
TColorRef RowColour(Integer row) { return RGB(255, static_cast<Byte>(250 - 3 * row), static_cast<Byte>(40 + 3 * row)); }

class ScreenGridX11Test : public fixtures::TX11FormTest {
 protected:
  void SetUp() override {
    TX11FormTest::SetUp();
    if (IsSkipped()) return;
    Application()->CreateForm(Form);
    Form->SetBounds(100, 80, 460, 340);
    Form->SetCaption(u"文字列グリッド");
    Grid = NewComponent<TssStringGrid>(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(10, 10, 420, 280);
    Grid->Font()->SetName(u"ＭＳ ゴシック");
    Grid->Font()->SetHeight(-14);
    Grid->SetColCount(8);
    Grid->SetRowCount(Rows);
    Grid->SetDefaultColWidth(80);
    Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
    for (Integer row = 1; row < Rows; ++row) Grid->SetRowColor(row, static_cast<TColor>(RowColour(row)));
  }

  // A grid point in the screenshot's coordinates.
  TPoint ShotPoint(TPoint grid) const {
    const TPoint screen = Grid->ClientToScreen(grid);
    const TRect window = Form->Window()->Bounds();
    return {screen.X - window.Left, screen.Y - window.Top};
  }

  // Pixels of a grid rectangle that are much darker than the colour around them: text.
  Integer DarkPixels(cairo_surface_t* shot, const TRect& area) const {
    Integer dark = 0;
    for (Integer y = area.Top; y < area.Bottom; ++y) {
      for (Integer x = area.Left; x < area.Right; ++x) {
        const TPoint at = ShotPoint({x, y});
        const TColorRef pixel = SurfacePixel(shot, at.X, at.Y);
        if (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 200) ++dark;
      }
    }
    return dark;
  }

  // The colour that the screenshot shows a few pixels inside a cell's top-left corner.
  TColorRef CellGround(cairo_surface_t* shot, Integer col, Integer row) const {
    const TRect cell = Grid->CellRect(col, row);
    const TPoint at = ShotPoint({cell.Left + 3, cell.Top + 3});
    return SurfacePixel(shot, at.X, at.Y);
  }

  // Where the screenshot shows the scroll bar's thumb begin: the first pixel below the up
  // arrow, down the bar's middle, that is not the track's colour.
  Integer ThumbTop(cairo_surface_t* shot) const {
    const Integer x = Grid->ClientWidth() + GetWindowMetric(SM_CXVSCROLL) / 2;
    for (Integer y = GetWindowMetric(SM_CXVSCROLL) + 1; y < Grid->ClientHeight(); ++y) {
      const TPoint at = ShotPoint({x, y});
      if (SurfacePixel(shot, at.X, at.Y) != ColorToRGB(clScrollBar)) return y;
    }
    return -1;
  }

  TForm* Form = nullptr;
  TssStringGrid* Grid = nullptr;
};

TEST_F(ScreenGridX11Test, AClickTypedKeysAndEnterStoreATextAndTheWheelPageDownAndTheBarScroll) {
  Form->Show();
  Pause(300);
  ASSERT_NE(Form->Window(), nullptr);

  // A click picks the cell, the keys open the editor on it with what they type, Enter stores
  // the text, closes the editor and the cell shows it; a second Enter opens it again on the
  // stored text.
  const TRect target = Grid->CellRect(2, 3);
  ASSERT_TRUE(ClickAt(Grid->ClientToScreen({target.Left + 20, target.Top + 8})));
  ASSERT_TRUE(RunUntil([this] { return Grid->Col() == 2 && Grid->Row() == 3 && Grid->Focused(); }))
      << "the click made (2, 3) the current cell";
  ASSERT_TRUE(Xdotool({"type", "--delay", "40", "Tokyo 13"}));
  ASSERT_TRUE(RunUntil([this] { return Grid->InplaceEditor() && Grid->InplaceEditor()->Text() == u"Tokyo 13"; }))
      << "the typed keys reached the editor";
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  ASSERT_TRUE(RunUntil([this] { return !Grid->EditorMode(); })) << "Enter closed the editor";
  EXPECT_EQ(Grid->Cells(2, 3), u"Tokyo 13");
  EXPECT_EQ(Grid->Cells(2, 2), u"");
  Pause(200);
  {
    TSurfacePtr shot = Screenshot(*Form, "ScreenGridX11Test-stored.png");
    EXPECT_GT(DarkPixels(shot.get(), Grid->CellRect(2, 3)), 40) << "the grid draws the stored text in its cell";
  }
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  ASSERT_TRUE(RunUntil([this] { return Grid->EditorMode() && Grid->InplaceEditor()->Visible(); }))
      << "Enter opened the editor again";
  EXPECT_EQ(Grid->InplaceEditor()->Text(), u"Tokyo 13");
  // End takes the selection off, so that the text shows dark on the cell's colour.
  ASSERT_TRUE(Xdotool({"key", "End"}));
  Pause(200);
  {
    TSurfacePtr shot = Screenshot(*Form, "ScreenGridX11Test-edited.png");
    EXPECT_GT(DarkPixels(shot.get(), Grid->CellRect(2, 3)), 40) << "the screenshot shows the text in its cell";
    EXPECT_EQ(DarkPixels(shot.get(), Grid->CellRect(2, 4)), 0) << "and none in the cell below it";
    EXPECT_EQ(CellGround(shot.get(), 3, 3), RowColour(3));
    EXPECT_EQ(ThumbTop(shot.get()), GetWindowMetric(SM_CXVSCROLL) + 1) << "the thumb at the top";
  }

  // The wheel scrolls one row down, Page Down moves the current row and the top row by a page,
  // a click on the bar's track below the thumb scrolls by a page.
  const TPoint middle = Grid->ClientToScreen({Grid->ClientWidth() / 2, Grid->ClientHeight() / 2});
  ASSERT_TRUE(ClickAt(middle, "5"));
  ASSERT_TRUE(RunUntil([this] { return Grid->TopRow() == 2; })) << "the wheel scrolled one row";
  // A page is the rows shown less the last one, which may show only in part.
  const Integer page = Grid->VisibleRowCount() - 1;
  ASSERT_TRUE(Xdotool({"key", "Next"}));
  EXPECT_TRUE(RunUntil([this, page] { return Grid->TopRow() == 2 + page && Grid->Row() == 3 + page; }))
      << "Page Down moved the top row and the current row by a page";
  const Integer afterKey = Grid->TopRow();
  Pause(200);
  const Integer thumb = ThumbTop(Form->Window()->Capture().get());
  EXPECT_GT(thumb, GetWindowMetric(SM_CXVSCROLL) + 20) << "the thumb followed the wheel and Page Down";
  const TPoint track = Grid->ClientToScreen({Grid->ClientWidth() + GetWindowMetric(SM_CXVSCROLL) / 2,
                                             Grid->ClientHeight() - GetWindowMetric(SM_CYVSCROLL) - 4});
  ASSERT_TRUE(ClickAt(track));
  EXPECT_TRUE(RunUntil([this, afterKey, page] { return Grid->TopRow() == afterKey + page; }))
      << "the click on the track scrolled a page";
  Pause(200);
  TSurfacePtr shot = Screenshot(*Form, "ScreenGridX11Test-scrolled.png");
  const Integer first = Grid->TopRow();
  EXPECT_EQ(CellGround(shot.get(), 1, first), RowColour(first)) << "the first scrolled row is row " << first;
  EXPECT_EQ(CellGround(shot.get(), 4, first + 1), RowColour(first + 1));
  EXPECT_GT(ThumbTop(shot.get()), thumb + 20) << "the scroll bar's thumb went on down with the click's page";

  // The thumb dragged up to the top and let go there brings back the first rows.
  const Integer across = Grid->ClientWidth() + GetWindowMetric(SM_CXVSCROLL) / 2;
  const TPoint from = Grid->ClientToScreen({across, ThumbTop(shot.get()) + 2});
  const TPoint to = Grid->ClientToScreen({across, 0});
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(from.X), std::to_string(from.Y), "mousedown", "1", "mousemove",
                       std::to_string(to.X), std::to_string(to.Y), "mouseup", "1"}));
  EXPECT_TRUE(RunUntil([this] { return Grid->TopRow() == 1; })) << "the thumb's drag scrolled to the top";
  Pause(200);
  TSurfacePtr top = Screenshot(*Form, "ScreenGridX11Test-dragged.png");
  EXPECT_EQ(CellGround(top.get(), 1, 1), RowColour(1));
  EXPECT_EQ(ThumbTop(top.get()), GetWindowMetric(SM_CXVSCROLL) + 1);
  EXPECT_EQ(Grid->Cells(2, 3), u"Tokyo 13");
}

TEST_F(ScreenGridX11Test, AClickOverAFixedCellIsHeldBackAndOneOverAScrollingCellReachesTheEvent) {
  Grid->SetDisableFixedCellEvent({dfeMouse});
  std::vector<TPoint> presses;
  Grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer X, Integer Y) { presses.push_back({X, Y}); };
  Form->Show();
  Pause(300);
  ASSERT_NE(Form->Window(), nullptr);

  const TRect heading = Grid->CellRect(2, 0);
  ASSERT_TRUE(ClickAt(Grid->ClientToScreen({heading.Left + 20, heading.Top + 8})));
  const TRect cell = Grid->CellRect(3, 4);
  ASSERT_TRUE(ClickAt(Grid->ClientToScreen({cell.Left + 20, cell.Top + 8})));
  ASSERT_TRUE(RunUntil([this] { return Grid->Col() == 3 && Grid->Row() == 4; }))
      << "the click on (3, 4) made it the current cell";
  Pause(200);
  ASSERT_EQ(presses.size(), 1u) << "only the click over the scrolling cell reached OnMouseDown";
  EXPECT_EQ(presses[0].X, cell.Left + 20);
  EXPECT_EQ(presses[0].Y, cell.Top + 8);
  TSurfacePtr shot = Screenshot(*Form, "ScreenGridX11Test-fixed-cell-event.png");
  EXPECT_EQ(CellGround(shot.get(), 4, 4), RowColour(4)) << "the window shows the rows' own colours";
}

}  // namespace
