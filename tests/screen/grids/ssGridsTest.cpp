/*
 * Drives a grid through its public calls, its protected helpers and window messages, and checks
 * the cells, positions, attributes and editor that result. TTestGrid opens the protected helpers
 * and answers the editor's text calls from a map, so typed text can be read back from Texts. The
 * pixel positions follow from the starting layout: five columns of 64 and five rows of 24, each
 * followed by a line of 1, with column 0 and row 0 fixed, so cells start every 65 and 25 pixels.
 * Keyboard tests call ShowAndFocus before they send keys.
 */
#include "screen/grids/ssGrids.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "platform/vcl/Edits.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/ScrollBars.h"
#include "platform/vcl/WinApi.h"
#include "screen/grids/ssInplaceEdit.h"
#include "tests/screen/grids/GridTestSupport.h"

namespace {

// A grid that keeps its cells' texts and records what it paints.
class TTestGrid : public TssCustomGrid {
  CLASS_INFO(TTestGrid, TssCustomGrid)

 public:
  explicit TTestGrid(TComponent* AOwner) : TssCustomGrid(AOwner) {}

  using TssCustomGrid::AdjustLineCount;
  using TssCustomGrid::ComputeDrawInfo;
  using TssCustomGrid::FAnchor;
  using TssCustomGrid::HandleScrollCode;
  using TssCustomGrid::KeyDown;
  using TssCustomGrid::PointToCell;
  using TssCustomGrid::ShiftColumn;
  using TssCustomGrid::ShiftRow;

  // operator[] adds an empty text for a cell that has none, so asking also writes to the map.
  String QueryEditText(Integer ACol, Integer ARow) override { return Texts[{ACol, ARow}]; }
  void StoreEditText(Integer ACol, Integer ARow, const String& Value) override { Texts[{ACol, ARow}] = Value; }
  bool EditorCanModify() override { return CanModify && TssCustomGrid::EditorCanModify(); }

  std::map<std::pair<Integer, Integer>, String> Texts;
  bool CanModify = true;

 protected:
  void PaintCell(Integer, Integer, TRect, TGridDrawState) override {}
};

class GridTest : public GridFixture<TTestGrid> {
 protected:
  // Sends the key to the grid itself even while the in-place editor is open; a test that wants the
  // editor to get it calls PerformKey with the editor.
  void Key(Word key, std::vector<Word> modifiers = {}) { PerformKey(Grid, key, modifiers); }
};

// ---- Model and layout

TEST_F(GridTest, AHiddenColumnTakesNoPixelsAndNoLine) {
  Grid->SetColWidths(2, 0);
  struct Case {
    Integer x;
    Integer col;
  };
  // Columns 0 and 1 end at 65 and 130 (64 + a line of 1); column 3 follows at once.
  const std::vector<Case> cases = {{0, 0}, {64, 0}, {65, 1}, {129, 1}, {130, 3}, {194, 3}, {195, 4}, {260, -1}};
  // Pixel 64 is the line after column 0 and counts as part of it. Column 4 takes 195 to 259, so
  // 260 is past the last column.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    EXPECT_EQ(Grid->MouseCoord(c.x, 10).X, c.col);
  }
  EXPECT_EQ(Grid->CellRect(3, 1).Left, 130);
  // Row 0 lies at y 10, yet a miss in one direction makes both coordinates -1.
  EXPECT_EQ(Grid->MouseCoord(300, 10), (TGridCoord{-1, -1}));
}

TEST_F(GridTest, ExtentWritesOutsideTheGridRaiseAndChangeNothing) {
  EXPECT_EQ(Grid->GetColWidths(Grid->ColCount() + 3), 64);
  EXPECT_EQ(Grid->GetRowHeights(-1), 24);
  EXPECT_THROW(Grid->SetColWidths(Grid->ColCount(), 10), EInvalidGridOperation);
  // A negative index would overwrite the count of the block, or memory before it.
  EXPECT_THROW(Grid->SetColWidths(-1, 10), EInvalidGridOperation);
  EXPECT_THROW(Grid->SetRowHeights(-2, 10), EInvalidGridOperation);
  EXPECT_THROW(Grid->SetTabStops(-1, false), EInvalidGridOperation);
  for (Integer col = 0; col < Grid->ColCount(); ++col) EXPECT_EQ(Grid->GetColWidths(col), 64);
  EXPECT_EQ(Grid->ColCount(), 5);
}

TEST_F(GridTest, OwnLinePensCorrectTheCellRectangle) {
  const TRect plain = Grid->CellRect(1, 1);
  TPen pen;
  pen.SetWidth(3);
  Grid->SetRowLine(1, &pen);
  // The cell rectangle allows for a standard line of 1: a pen of 3 takes 2 more pixels from the
  // cell, and a pen of 0 gives 1 back.
  EXPECT_EQ(Grid->CellRect(1, 1).Bottom, plain.Bottom - 2);
  pen.SetWidth(0);
  Grid->SetColLine(1, &pen);
  EXPECT_EQ(Grid->CellRect(1, 1).Right, plain.Right + 1);
}

TEST_F(GridTest, MovingARowKeepsRowAttributesAndCarriesCellAttributes) {
  Grid->SetRowCount(8);
  Grid->SetRowColor(2, clYellow);
  Grid->SetCellColor(1, 2, clRed);
  Grid->SetRow(2);
  // Row colours belong to the position and stay at 2, while cell colours and the current row
  // travel with the moved row to 5. Column colours below do travel, from 3 to 1.
  Grid->ShiftRow(2, 5);
  EXPECT_EQ(Grid->GetRowColor(2), clYellow);
  EXPECT_EQ(Grid->GetCellColor(1, 5), clRed);
  EXPECT_EQ(Grid->Row(), 5);
  Grid->SetColColor(3, clBlue);
  Grid->ShiftColumn(3, 1);
  EXPECT_EQ(Grid->GetColColor(1), clBlue);
  EXPECT_EQ(Grid->GetColColor(3), Grid->Color());
}

TEST_F(GridTest, InsertingAndDeletingShiftTheWidthsAndAttributesAfterIt) {
  for (Integer col = 0; col < 5; ++col) Grid->SetColWidths(col, 10 + col);
  Grid->SetColColor(3, clRed);
  // Puts two columns before column 2. They get the default width, and the old columns 2 to 4 with
  // their attributes become 4 to 6, which the deletion then undoes.
  Grid->AdjustLineCount(2, 2, false);
  EXPECT_EQ(Grid->ColCount(), 7);
  const std::vector<Integer> widths = {10, 11, 64, 64, 12, 13, 14};
  for (Integer col = 0; col < 7; ++col) EXPECT_EQ(Grid->GetColWidths(col), widths[col]) << col;
  EXPECT_EQ(Grid->GetColColor(5), clRed);
  Grid->AdjustLineCount(2, -2, false);
  EXPECT_EQ(Grid->ColCount(), 5);
  EXPECT_EQ(Grid->GetColWidths(4), 14);
  EXPECT_EQ(Grid->GetColColor(3), clRed);

  Grid->SetRowColor(2, clYellow);
  Grid->AdjustLineCount(1, 1, true);
  EXPECT_EQ(Grid->GetRowColor(3), clYellow);
  EXPECT_EQ(Grid->GetRowColor(2), Grid->Color());
  // There are six rows after the insertion, so only rows 4 and 5 exist from index 4 on and three
  // cannot be deleted there.
  EXPECT_THROW(Grid->AdjustLineCount(4, -3, true), EInvalidGridOperation);
}

TEST_F(GridTest, ACountTheGridCannotTakeLeavesItAsItWas) {
  Grid->SetColWidths(1, 30);
  Grid->SetCellColor(4, 4, clRed);
  // Both counts are refused before anything is stored, so the narrowed column and the last cell's
  // colour survive.
  EXPECT_THROW(Grid->SetColCount(MaxGridExtentCount), EInvalidGridOperation);
  EXPECT_THROW(Grid->SetRowCount(MaxGridExtentCount + 5), EInvalidGridOperation);
  EXPECT_EQ(Grid->ColCount(), 5);
  EXPECT_EQ(Grid->RowCount(), 5);
  EXPECT_EQ(Grid->GetColWidths(1), 30);
  EXPECT_EQ(Grid->GetCellColor(4, 4), clRed);
  Grid->SetColCount(3);
  EXPECT_EQ(Grid->GetCellColor(4, 4), Grid->Color());
  // At least one column remains, and as fixed columns must be fewer than the columns, the one
  // fixed column goes.
  Grid->SetColCount(0);
  EXPECT_EQ(Grid->ColCount(), 1);
  EXPECT_EQ(Grid->FixedCols(), 0);
}

TEST_F(GridTest, FixedCountsStayBelowTheCounts) {
  EXPECT_THROW(Grid->SetFixedCols(5), EInvalidGridOperation);
  EXPECT_THROW(Grid->SetFixedRows(-1), EInvalidGridOperation);
  // The current cell and the first scrolling column both stood at 1, now a fixed column, so both
  // must move on to 2.
  Grid->SetFixedCols(2);
  EXPECT_EQ(Grid->LeftCol(), 2);
  EXPECT_EQ(Grid->Col(), 2);
}

// ---- Scrolling

TEST_F(GridTest, TheOneColumnGridScrollsByPixels) {
  // With a single column there is no next column to scroll to, so the offset counts pixels: a line
  // is the width of one 0, a page the client width, and the end is the column width less the
  // client width.
  Grid->SetColCount(1);
  Grid->SetFixedRows(0);
  Grid->SetColWidths(0, 1000);
  const Integer line = Grid->Canvas()->TextWidth(u"0");
  const Integer range = 1000 - Grid->ClientWidth();
  Grid->Perform(WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(Grid->ColOffset(), line);
  Grid->Perform(WM_HSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(Grid->ColOffset(), line + Grid->ClientWidth());
  Grid->Perform(WM_HSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(Grid->ColOffset(), range);
  Grid->Perform(WM_HSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(Grid->ColOffset(), range);
  Grid->Perform(WM_HSCROLL, SB_TOP, 0);
  EXPECT_EQ(Grid->ColOffset(), 0);
}

TEST_F(GridTest, ScrollCodesMoveTheFirstScrollingColumn) {
  Grid->SetColCount(20);
  Grid->Perform(WM_HSCROLL, SB_BOTTOM, 0);
  const Integer last = Grid->LeftCol();
  // Beside the fixed column's 65 pixels the 335 left hold five whole columns, so the last position
  // shows 15 to 19.
  EXPECT_EQ(last, 20 - 6 + 1);
  Grid->Perform(WM_HSCROLL, SB_TOP, 0);
  EXPECT_EQ(Grid->LeftCol(), 1);
  Grid->Perform(WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(Grid->LeftCol(), 2);
  // The thumb position travels in the high word, on a scale that ends at 127. Without
  // goThumbTracking a tracking message moves nothing; the final position does.
  Grid->Perform(WM_HSCROLL, SB_THUMBTRACK | (127 << 16), 0);
  EXPECT_EQ(Grid->LeftCol(), 2);
  Grid->Perform(WM_HSCROLL, SB_THUMBPOSITION | (127 << 16), 0);
  EXPECT_EQ(Grid->LeftCol(), last);
}

TEST_F(GridTest, ALineScrollsPixelsAndAFarJumpRepaintsInstead) {
  Grid->SetRowCount(40);
  ResetScrollHistory();
  Grid->Perform(WM_VSCROLL, SB_LINEDOWN, 0);
  ASSERT_EQ(ScrollHistory().size(), 1u);
  // One row is 24 pixels and its line, and the scrolled area starts below the fixed row at 25.
  EXPECT_EQ(ScrollHistory()[0].DY, -25);
  EXPECT_EQ(ScrollHistory()[0].Area, Rect(0, 25, 400, 200));
  Grid->Perform(WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(ScrollHistory().size(), 1u);
  // The 175 pixels below the fixed row hold seven rows, 33 to 39.
  EXPECT_EQ(Grid->TopRow(), 40 - 7);
}

TEST_F(GridTest, ScrollRangesFollowWhatFits) {
  Grid->SetScrollBars(ssBoth);
  Integer min = -1;
  Integer max = -1;
  GetScrollRange(Grid->Handle(), SB_VERT, min, max);
  // Five rows take 125 of the 200 pixels, so there is nothing to scroll and the range is empty.
  EXPECT_EQ(max, 0);
  Grid->SetRowCount(30);
  GetScrollRange(Grid->Handle(), SB_VERT, min, max);
  EXPECT_EQ(max, 127);
  EXPECT_TRUE(ScrollBarShown(Grid->Handle(), SB_VERT));
  EXPECT_EQ(Grid->ClientWidth(), 400 - GetWindowMetric(SM_CXVSCROLL));

  Grid->SetColCount(10);
  Grid->Perform(WM_HSCROLL, SB_BOTTOM, 0);
  const Integer before = Grid->LeftCol();
  Grid->SetWidth(600);
  // The wider window has room for more columns, so the first one must move back or blank space
  // would follow column 9.
  EXPECT_LT(Grid->LeftCol(), before);
  TGridMetrics info;
  Grid->ComputeDrawInfo(info);
  EXPECT_EQ(info.ColAxis.LastVisible, 9);
}

TEST_F(GridTest, ABarIsDrawnBesideTheCellsAndAPressOnItScrolls) {
  // A grid whose window is made after its counts has its ranges from the start.
  auto* grid = NewComponent<TTestGrid>(Form);
  grid->SetParent(Form);
  grid->SetBounds(0, 0, 400, 200);
  grid->SetScrollBars(ssVertical);
  grid->SetRowCount(40);
  grid->HandleNeeded();
  ASSERT_TRUE(ScrollBarShown(grid->Handle(), SB_VERT));
  Grid->SetVisible(false);
  const Integer bar = grid->ClientWidth();
  const Integer page = grid->VisibleRowCount() - 1;
  Form->PaintWindowNow();
  EXPECT_EQ(ClientPixel(Form, {bar + 8, 100}), ColorToRGB(clScrollBar)) << "the track below the thumb";
  EXPECT_NE(ClientPixel(Form, {bar + 8, 20}), ColorToRGB(clScrollBar)) << "the thumb below the up arrow";
  struct Case {
    const char* name;
    Integer y;
    Integer clicks;
    Integer top;
  };
  // The cases build on each other from top row 1: a page down gives 1 + page, a line down 2 +
  // page, and two lines up page.
  const Case cases[] = {
      {"the track below the thumb", 150, 1, 1 + page},
      {"the down arrow", 195, 1, 2 + page},
      {"the up arrow, twice quickly", 4, 2, page},
  };
  for (const Case& c : cases) {
    const LPARAM at = MakeLParam(bar + 8, c.y);
    grid->Perform(WM_LBUTTONDOWN, MK_LBUTTON, at);
    grid->Perform(WM_LBUTTONUP, 0, at);
    // Windows reports the second of two quick presses as a double click, and the bar must take it
    // as another step.
    if (c.clicks == 2) grid->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    EXPECT_EQ(grid->TopRow(), c.top) << c.name;
  }
  EXPECT_EQ(grid->Row(), 1) << "the presses never reached the cells";
  Form->PaintWindowNow();
  EXPECT_EQ(ClientPixel(Form, {bar + 8, 20}), ColorToRGB(clScrollBar)) << "the thumb left the top";
}

TEST_F(GridTest, TheDraggedThumbScrollsWhenReleasedOrAsItMovesWithThumbTracking) {
  Grid->SetScrollBars(ssVertical);
  Grid->SetRowCount(40);
  Grid->Perform(WM_VSCROLL, SB_BOTTOM, 0);
  const Integer bottom = Grid->TopRow();
  const HWND handle = Grid->Handle();
  const Integer x = Grid->ClientWidth() + 8;
  for (const bool tracking : {false, true}) {
    Grid->Perform(WM_VSCROLL, SB_TOP, 0);
    Grid->SetOptions(tracking ? Grid->Options() + TGridOptions{goThumbTracking}
                              : Grid->Options() - TGridOptions{goThumbTracking});
    const Integer thumb = ScrollBarThumbStart(handle, SB_VERT, ScrollBarRect(handle, SB_VERT));
    Press({x, thumb + 3});
    Drag({x, Grid->ClientHeight() / 2});
    const Integer halfway = Grid->TopRow();
    EXPECT_EQ(halfway > 1, tracking) << "tracking " << tracking;
    // Far below the bar the thumb stops at its end, so the release lands on the same row as
    // SB_BOTTOM.
    Drag({x, 1000});
    Release({x, 1000});
    EXPECT_EQ(Grid->TopRow(), bottom) << "tracking " << tracking;
    EXPECT_LT(halfway, bottom);
    Drag({x, 10});
    EXPECT_EQ(Grid->TopRow(), bottom) << "the released thumb follows no more";
  }
}

// ---- Keyboard and mouse

TEST_F(GridTest, KeysMoveTheCurrentCell) {
  Grid->SetColCount(8);
  Grid->SetRowCount(8);
  Grid->SetTabStops(3, false);
  Grid->SetOptions(Grid->Options() + TGridOptions{goTabs});
  ShowAndFocus();
  struct Case {
    const char* name;
    Word key;
    std::vector<Word> modifiers;
    TGridCoord from;
    TGridCoord to;
  };
  // The scrolling cells run from 1 to 7 both ways. Tab from column 2 passes 3, which lost its tab
  // stop, and Shift+Tab from the very first cell goes round to the last.
  const std::vector<Case> cases = {
      {"Down", VK_DOWN, {}, {1, 1}, {1, 2}},
      {"Up stops at the fixed row", VK_UP, {}, {1, 1}, {1, 1}},
      {"End", VK_END, {}, {2, 3}, {7, 3}},
      {"Ctrl+End", VK_END, {VK_CONTROL}, {2, 3}, {7, 7}},
      {"Ctrl+Home", VK_HOME, {VK_CONTROL}, {4, 4}, {1, 1}},
      {"Tab skips a column without tab stop", VK_TAB, {}, {2, 1}, {4, 1}},
      {"Tab wraps to the next row", VK_TAB, {}, {7, 1}, {1, 2}},
      {"Shift+Tab from the first column", VK_TAB, {VK_SHIFT}, {1, 2}, {7, 1}},
      {"Shift+Tab from the first row", VK_TAB, {VK_SHIFT}, {1, 1}, {7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid->SetCol(c.from.X);
    Grid->SetRow(c.from.Y);
    Key(c.key, c.modifiers);
    EXPECT_EQ((TGridCoord{Grid->Col(), Grid->Row()}), c.to);
  }
}

TEST_F(GridTest, TabWithoutAnyTabStopEndsAfterOneRound) {
  for (Integer col = 0; col < Grid->ColCount(); ++col) Grid->SetTabStops(col, false);
  Grid->SetOptions(Grid->Options() + TGridOptions{goTabs});
  ShowAndFocus();
  struct Case {
    const char* name;
    TGridCoord from;
    TGridCoord to;
  };
  // With no stop to find, the search ends when it is back at its starting column: from 2 through
  // 3, 4 and 1 to 2 on the next row. Wrapping leads to column 1, so a start at the fixed column 0
  // is never met again and the search must end at column 4.
  const std::vector<Case> cases = {
      {"from a scrolling column: the same column of the next row", {2, 1}, {2, 2}},
      {"from the fixed column: the last column it passed", {0, 1}, {4, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Grid->SetSelection({c.from.X, c.from.Y, c.from.X, c.from.Y});
    Key(VK_TAB);
    EXPECT_EQ((TGridCoord{Grid->Col(), Grid->Row()}), c.to);
  }
}

TEST_F(GridTest, F2OpensTheEditorAndCtrlF2DoesNot) {
  Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
  ShowAndFocus();
  Key(VK_F2, {VK_CONTROL});
  EXPECT_FALSE(Grid->EditorMode());
  Key(VK_F2);
  EXPECT_TRUE(Grid->EditorMode());
}

TEST_F(GridTest, ShiftClickAndDraggingMoveTheCurrentCellAndKeepTheAnchor) {
  ShowAndFocus();
  // Pixel (70, 30) lies in cell (1, 1), (200, 80) in (3, 3) and (140, 55) in (2, 2).
  Press({70, 30});
  Release({70, 30});
  EXPECT_EQ((TGridCoord{Grid->Col(), Grid->Row()}), (TGridCoord{1, 1}));
  Press({200, 80}, MK_LBUTTON | MK_SHIFT);
  Release({200, 80});
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 3, 3}));
  Press({70, 30});
  Drag({140, 55});
  Release({140, 55});
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 2, 2}));
  EXPECT_EQ(Grid->FAnchor, (TGridCoord{1, 1}));
}

TEST_F(GridTest, ARefusedExitKeepsTheCellUntilTheHandlerGoes) {
  ShowAndFocus();
  std::vector<std::pair<Integer, Integer>> asked;
  Grid->OnExitCell = [&](TObject*, Integer col, Integer row, bool& canExit) {
    asked.push_back({col, row});
    canExit = false;
  };
  Key(VK_DOWN);
  Key(VK_RIGHT);
  Press({200, 80});
  Release({200, 80});
  EXPECT_EQ((TGridCoord{Grid->Col(), Grid->Row()}), (TGridCoord{1, 1}));
  EXPECT_EQ(asked.size(), 4u);  // the release asks once more
  Grid->OnExitCell = nullptr;
  Key(VK_DOWN);
  EXPECT_EQ(Grid->Row(), 2);
}

TEST_F(GridTest, LeavingIsRefusedWithoutTheQuestionComingBackWhileItIsAsked) {
  auto* other = NewComponent<TEdit>(Form);
  other->SetParent(Form);
  other->SetBounds(0, 300, 80, 20);
  ShowAndFocus();
  Integer depth = 0;
  Integer deepest = 0;
  Integer calls = 0;
  Grid->OnExitCell = [&](TObject*, Integer, Integer, bool& canExit) {
    ++calls;
    // Counts how deeply the handler is nested; 1 at the end means that the focus change inside it
    // did not ask again.
    deepest = std::max(deepest, ++depth);
    // As a message box would, the handler takes the focus away while it runs.
    other->SetFocus();
    --depth;
    canExit = false;
  };
  other->SetFocus();
  EXPECT_EQ(deepest, 1);
  EXPECT_LE(calls, 2);
  EXPECT_TRUE(Grid->Focused());
  Grid->OnExitCell = nullptr;
  other->SetFocus();
  EXPECT_TRUE(other->Focused());
}

TEST_F(GridTest, TabbingInReportsTheCurrentCellAndClickingInTheClickedOne) {
  auto* other = NewComponent<TEdit>(Form);
  other->SetParent(Form);
  other->SetBounds(0, 300, 80, 20);
  Form->Show();
  other->SetFocus();
  std::vector<std::pair<Integer, Integer>> entered;
  Grid->OnEnterCell = [&](TObject*, Integer col, Integer row) { entered.push_back({col, row}); };
  Grid->SetFocus();
  EXPECT_EQ(entered, (std::vector<std::pair<Integer, Integer>>{{1, 1}}));
  // The grid must lose the focus first, so that the click is what brings it in; only the clicked
  // cell may then be reported, not the old current one as well.
  other->SetFocus();
  entered.clear();
  Press({140, 55});
  Release({140, 55});
  EXPECT_EQ(entered, (std::vector<std::pair<Integer, Integer>>{{2, 2}}));
}

TEST_F(GridTest, AColumnDraggedWiderStopsShortOfTheClient) {
  Grid->SetOptions(Grid->Options() + TGridOptions{goColSizing});
  ShowAndFocus();
  // The line after column 1 lies at 129 (65 + 64); its zone reaches 3 before and 4 after.
  EXPECT_FALSE(Grid->Perform(CM_DESIGNHITTEST, 0, MakeLParam(125, 10)) != 0);
  EXPECT_TRUE(Grid->Perform(CM_DESIGNHITTEST, 0, MakeLParam(126, 10)) != 0);
  EXPECT_TRUE(Grid->Perform(CM_DESIGNHITTEST, 0, MakeLParam(133, 10)) != 0);
  Press({129, 10});
  Drag({1000, 10});
  Release({1000, 10});
  // Column 0 with its line takes 65 pixels, and the last 1 keeps the column's own line visible,
  // where it can be grabbed again.
  EXPECT_EQ(Grid->GetColWidths(1), Grid->ClientWidth() - 65 - 1);
  Press({Grid->CellRect(1, 0).Right, 10});
  Drag({100, 10});
  Release({100, 10});
  EXPECT_EQ(Grid->GetColWidths(1), 100 - 65);
}

TEST_F(GridTest, TheWheelWithoutScrollBarMovesTheRowButNotIntoTheFixedRows) {
  ShowAndFocus();
  const LPARAM at = MakeLParam(50, 50);
  // The wheel step is signed and sits in the high word; going through Word keeps the sign bits of
  // -120 out of the bits above it.
  Grid->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<Word>(-120)) << 16, at);
  EXPECT_EQ(Grid->Row(), 2);
  Grid->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, at);
  Grid->Perform(WM_MOUSEWHEEL, static_cast<WPARAM>(120) << 16, at);
  EXPECT_EQ(Grid->Row(), 1);
}

TEST_F(GridTest, AWheelHandlerThatAnswersHandledTakesTheStep) {
  ShowAndFocus();
  bool take = true;
  Integer downs = 0;
  Integer ups = 0;
  Grid->OnMouseWheelDown = [&](TObject*, TShiftState, TPoint, bool& Handled) {
    ++downs;
    Handled = take;
  };
  Grid->OnMouseWheelUp = [&](TObject*, TShiftState, TPoint, bool& Handled) {
    ++ups;
    Handled = take;
  };
  const LPARAM at = MakeLParam(50, 50);
  const WPARAM down = static_cast<WPARAM>(static_cast<Word>(-120)) << 16;
  const WPARAM up = static_cast<WPARAM>(120) << 16;
  Grid->Perform(WM_MOUSEWHEEL, down, at);
  EXPECT_EQ(Grid->Row(), 1) << "the handler took the step down";
  take = false;
  Grid->Perform(WM_MOUSEWHEEL, down, at);
  EXPECT_EQ(Grid->Row(), 2) << "a handler that leaves it lets the grid step";
  take = true;
  Grid->Perform(WM_MOUSEWHEEL, up, at);
  EXPECT_EQ(Grid->Row(), 2) << "the handler took the step up";
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(ups, 1);
}

// ---- Attributes

TEST_F(GridTest, ColoursAreStoredOnlyWhereTheyDiffer) {
  Grid->SetColColor(2, clYellow);
  // The cell already shows yellow through its column, so nothing is stored for it, and it follows
  // when the column goes back to the grid's colour.
  Grid->SetCellColor(2, 3, clYellow);
  EXPECT_EQ(Grid->GetCellColor(2, 3), clYellow);
  Grid->SetColColor(2, Grid->Color());
  EXPECT_EQ(Grid->GetCellColor(2, 3), Grid->Color());
  Grid->SetColColor(2, clYellow);
  // Row 0 is fixed, and the fixed colour wins over the column's yellow.
  EXPECT_EQ(Grid->GetCellColor(2, 0), clBtnFace);
  Grid->SetFixedColor(clSilver);
  EXPECT_EQ(Grid->GetCellColor(2, 0), clSilver);
  EXPECT_EQ(Grid->GetCellColor(0, 3), clSilver);
}

TEST_F(GridTest, FontProxiesWriteBackAndAFontLikeTheGridsClearsTheEntry) {
  // Changing the returned font is enough to give the column one of its own; no setter call is
  // needed.
  Grid->GetColFontProp(1)->SetColor(clRed);
  EXPECT_TRUE(Grid->IsSetColFont(1));
  EXPECT_EQ(Grid->EffectiveCellFont(1, 2)->Color(), clRed);
  TFont copy;
  copy.Assign(Grid->Font());
  Grid->SetColFont(1, &copy);
  EXPECT_FALSE(Grid->IsSetColFont(1));
  Grid->SetColFont(Grid->ColCount(), &copy);

  Grid->GetColFontProp(1)->SetSize(9);
  Grid->SetCellFont(2, 2, &copy);
  EXPECT_FALSE(Grid->IsSetCellFont(2, 2));
}

TEST_F(GridTest, ReadingACellLineCompletesItWithTheDefaultPens) {
  TssCellLine line(nullptr);
  TPen bottom;
  bottom.SetWidth(2);
  line.SetBottomLine(&bottom);
  Grid->SetCellOuterLine(1, 1, &line);
  EXPECT_TRUE(Grid->IsSetCellLine(1, 1));
  // The getter fills the three sides that were not set from DefLine and keeps the bottom pen of 2.
  TssCellLine* read = Grid->GetCellOuterLine(1, 1);
  ASSERT_NE(read->UpperLine(), nullptr);
  ASSERT_NE(read->RightLine(), nullptr);
  EXPECT_EQ(read->BottomLine()->Width(), 2);
  EXPECT_EQ(read->LeftLine()->Width(), Grid->DefLine()->Width());

  Grid->SetCellOuterLine(Grid->ColCount(), 0, &line);
  EXPECT_FALSE(Grid->IsSetCellLine(0, 0));
  TssCellLine* proxy = Grid->GetCellInnerLine(2, 2);
  proxy->RightLine()->SetColor(clRed);
  EXPECT_TRUE(Grid->IsSetCellLine(2, 2));
}

TEST_F(GridTest, ScalingScalesOwnFontsAndNotTheWidths) {
  TFont font;
  font.SetSize(9);
  font.SetName(u"IPAGothic");
  Grid->SetColFont(1, &font);
  Grid->SetColWidths(1, 50);
  Grid->ScaleBy(3, 2);
  // 9 times 3 / 2 is 13.5, rounded up to 14.
  EXPECT_EQ(Grid->EffectiveColFont(1)->Size(), 14);
  EXPECT_EQ(Grid->GetColWidths(1), 50);
}

// ---- The in-place editor

TEST_F(GridTest, TypingOpensTheEditorAndEnterStoresTheText) {
  Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
  ShowAndFocus();
  Grid->Perform(WM_CHAR, u'a', 0);
  Application()->ProcessMessages();
  TssInplaceEdit* editor = Grid->InplaceEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->Visible());
  EXPECT_EQ(editor->Text(), u"a");
  editor->Perform(WM_CHAR, u'b', 0);
  // The text is stored with every character, before the editor closes. The extra parentheses keep
  // the macro from splitting its argument at the comma inside the braces.
  EXPECT_EQ((Grid->Texts[{1, 1}]), u"ab");
  Key(VK_DOWN);
  EXPECT_EQ(Grid->Row(), 2);
  EXPECT_FALSE(editor->Visible());
  Grid->Perform(WM_CHAR, u'\r', 0);
  EXPECT_TRUE(Grid->EditorMode());
}

TEST_F(GridTest, ACellThatMayNotChangeDropsEveryCharacter) {
  Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
  Grid->Texts.emplace(std::make_pair(1, 1), String(1, u'x'));
  ShowAndFocus();
  Grid->SetEditorMode(true);
  // Withdrawn only after the editor is open, so that the editor itself has to refuse each change.
  Grid->CanModify = false;
  TssInplaceEdit* editor = Grid->InplaceEditor();
  ASSERT_NE(editor, nullptr);
  for (char16_t ch : std::u16string(u"a\u3042\uFF21\uFF71\uF8F4\uFFE5\b")) editor->Perform(WM_CHAR, ch, 0);
  EXPECT_EQ(editor->Text(), u"x");
  // Delete arrives as a key and not as a character, so it needs its own refusal.
  PerformKey(editor, VK_DELETE);
  EXPECT_EQ(editor->Text(), u"x");
}

TEST_F(GridTest, TheEditorIsAStripAlongTheBottomOfTheCell) {
  Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
  Grid->SetRowHeights(1, 20);
  Grid->Font()->SetHeight(-16);
  ShowAndFocus();
  Grid->SetEditorMode(true);
  TssInplaceEdit* editor = Grid->InplaceEditor();
  ASSERT_NE(editor, nullptr);
  const TRect cell = Grid->CellRect(1, 1);
  // For a font 16 pixels high the strip takes the lowest 18 pixels of the cell, 2 in from either
  // side.
  EXPECT_EQ(editor->BoundsRect(), Rect(cell.Left + 2, cell.Bottom - 18, cell.Right - 2, cell.Bottom));
  Grid->SetEditorMode(false);
  EXPECT_FALSE(editor->Visible());
  EXPECT_FALSE(editor->PosEqual(cell));
  // A row of 17 is lower than the strip's 18, so the editor stays hidden even when editor mode is
  // asked for.
  Grid->SetRowHeights(1, 17);
  Grid->SetEditorMode(true);
  EXPECT_FALSE(editor->Visible());
}

TEST_F(GridTest, APressInTheEditorSoonAfterTheGridsIsADoubleClick) {
  Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
  ShowAndFocus();
  Grid->SetEditorMode(true);
  TssInplaceEdit* editor = Grid->InplaceEditor();
  ASSERT_NE(editor, nullptr);
  Integer doubleClicks = 0;
  Grid->OnDblClick = [&](TObject*) { ++doubleClicks; };
  // A time long past makes this press a single click. The next one follows a time of now and
  // counts as the second half of a double click, which sets the time to 0, so the third is single
  // again.
  editor->FClickTime = 1;
  PostMessage(editor->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, 3));
  Application()->ProcessMessages();
  editor->FClickTime = GetTickCount();
  PostMessage(editor->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, 3));
  Application()->ProcessMessages();
  PostMessage(editor->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(3, 3));
  Application()->ProcessMessages();
  EXPECT_EQ(doubleClicks, 1);
  EXPECT_EQ(editor->FClickTime, 0u);
}

}  // namespace
