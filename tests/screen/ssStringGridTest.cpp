/*
 * Tests one cell store through its separate ways in: by cell, by row or column view, and by the
 * in-place editor. Much of the checking writes one way and reads back another, so a cache or index
 * that drifts from the store shows up. The fixture supplies the grid and its form. Tests of the
 * editor or the mouse call ShowAndFocus first, and a hit test goes ahead of a press because the
 * grid is told the pointer's place separately from the click.
 */
#include "screen/ssStringGrid.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/WinApi.h"
#include "screen/ssInplaceEdit.h"
#include "tests/screen/GridTestSupport.h"

namespace {

// Makes the inherited move and key handlers public, so a test can call them directly without
// acting out a drag or sending a key message.
class TTestStringGrid : public TssStringGrid {
  CLASS_INFO(TTestStringGrid, TssStringGrid)

 public:
  explicit TTestStringGrid(TComponent* AOwner) : TssStringGrid(AOwner) {}

  using TssCustomGrid::DoColumnMoved;
  using TssCustomGrid::DoRowMoved;
  using TssCustomGrid::KeyDown;
};

class StringGridTest : public GridFixture<TTestStringGrid> {
 protected:
  // Where the window says the pointer is, before the press or move it sends.
  void HitTest(TPoint at) {
    // WM_NCHITTEST carries screen coordinates, while the tests think in client ones, so the point
    // is converted before it is packed.
    const TPoint screen = Grid->ClientToScreen(at);
    Grid->Perform(WM_NCHITTEST, 0, MakeLParam(screen.X, screen.Y));
  }

  // Only the addresses of the tags matter: the tests compare pointers to tell which object a cell
  // holds.
  TObject Tag1;
  TObject Tag2;
};

TEST_F(StringGridTest, CellsBeyondTheCountsAreStoredAndReadBack) {
  // The column comes first and the row second, so this is column 3, row 100, far below the grid's
  // 5 rows.
  Grid->SetCells(3, 100, u"x");
  EXPECT_EQ(Grid->Cells(3, 100), u"x");
  EXPECT_EQ(Grid->Cells(3, 99), u"");
  EXPECT_EQ(Grid->Cells(4, 100), u"");
  // With 101 rows, row 100 is the last one and comes within reach of the column view.
  Grid->SetRowCount(101);
  EXPECT_EQ(Grid->Cols(3)->Get(100), u"x");
  // Shrinking the grid hides row 100 but must not discard it, so the text is there again after
  // growing.
  Grid->SetRowCount(5);
  Grid->SetRowCount(200);
  EXPECT_EQ(Grid->Cells(3, 100), u"x");
}

TEST_F(StringGridTest, AnEmptyTextKeepsTheCellsObject) {
  Grid->SetObjects(1, 1, &Tag1);
  Grid->SetCells(1, 1, u"a");
  // Text and object are separate halves of a cell: dropping the whole entry on an empty text would
  // lose Tag1.
  Grid->SetCells(1, 1, u"");
  EXPECT_EQ(Grid->Objects(1, 1), &Tag1);
  EXPECT_EQ(Grid->Cells(1, 1), u"");
  Grid->SetObjects(1, 1, nullptr);
  EXPECT_EQ(Grid->Objects(1, 1), nullptr);
  EXPECT_EQ(Grid->Objects(2, 4), nullptr);
}

TEST_F(StringGridTest, NegativeIndexesRaiseTheListIndexError) {
  // This write also gives row 0 its list. Cells(-1, 0) therefore gets as far as the column check
  // and raises, while the same column in the untouched row 3 does not.
  Grid->SetCells(0, 0, u"kept");
  EXPECT_THROW(Grid->SetCells(-1, 0, u"x"), EListError);
  EXPECT_THROW(Grid->SetCells(0, -1, u"x"), EListError);
  EXPECT_THROW(Grid->Cells(0, -1), EListError);
  EXPECT_THROW(Grid->Cells(-1, 0), EListError);
  EXPECT_THROW(Grid->Objects(0, -1), EListError);
  EXPECT_THROW(Grid->Rows(-1), EListError);
  EXPECT_THROW(Grid->Cols(-1), EListError);
  // A row without a list answers before the column is looked at.
  EXPECT_EQ(Grid->Cells(-1, 3), u"");
  EXPECT_EQ(Grid->Cells(0, 0), u"kept");
}

TEST_F(StringGridTest, RowAndColumnViewsCountAndAddressTheCells) {
  Grid->SetColCount(7);
  TStrings* row = Grid->Rows(2);
  // Asking twice gives the same view object, so a caller may hold the pointer.
  EXPECT_EQ(row, Grid->Rows(2));
  EXPECT_EQ(row->Count(), 7);
  // A column view counts rows, so it stays at 5 although there are now 7 columns.
  EXPECT_EQ(Grid->Cols(2)->Count(), 5);
  // The index into a view is the other coordinate: 4 in the view of row 2 is cell (4, 2), and 3 in
  // the view of column 1 is cell (1, 3).
  row->Put(4, u"r");
  Grid->Cols(1)->Put(3, u"c");
  Grid->Cols(1)->PutObject(3, &Tag1);
  EXPECT_EQ(Grid->Cells(4, 2), u"r");
  EXPECT_EQ(Grid->Cells(1, 3), u"c");
  EXPECT_EQ(Grid->Rows(3)->GetObject(1), &Tag1);
  EXPECT_EQ(Grid->Rows(3)->Get(1), u"c");
}

TEST_F(StringGridTest, AddFillsTheFirstEmptyCell) {
  TStrings* row = Grid->Rows(0);
  Grid->SetCells(0, 0, u"p");
  Grid->SetCells(1, 0, u"q");
  // Columns 0 and 1 are taken, so the text lands in column 2, and that index is the result.
  EXPECT_EQ(row->Add(u"a"), 2);
  EXPECT_EQ(Grid->Cells(2, 0), u"a");
  for (Integer col = 3; col < 5; ++col) Grid->SetCells(col, 0, u"z");
  // With all five columns filled there is no room: the result is -1, and the text below shows no
  // b.
  EXPECT_EQ(row->Add(u"b"), -1);
  EXPECT_EQ(row->Text(), u"p\r\nq\r\na\r\nz\r\nz\r\n");
}

TEST_F(StringGridTest, InsertingAndDeletingInAViewRaise) {
  TStrings* row = Grid->Rows(0);
  // The unary plus turns each lambda into a plain function pointer. Two lambdas have different
  // types, and the braced list needs a single one.
  for (auto change : {+[](TStrings* s) { s->Insert(0, u"a"); }, +[](TStrings* s) { s->Delete(0); }}) {
    try {
      change(row);
      ADD_FAILURE();
    } catch (const EInvalidGridOperation& e) {
      EXPECT_EQ(e.Message(), u"グリッドの行を追加/削除することはできません");
    }
  }
}

TEST_F(StringGridTest, AssignFillsOnlyTheCellsTheViewHas) {
  TStringList source;
  for (const char16_t* s : {u"a", u"b", u"c", u"d", u"e", u"f", u"g"}) source.Add(s);
  source.PutObject(1, &Tag1);
  // Row 6 lies outside the 5 rows. The source's seventh string, g, would overwrite it if the
  // column assignment ran on past the view.
  Grid->SetCells(0, 6, u"below");
  Grid->SetRows(1, source);
  EXPECT_EQ(Grid->Rows(1)->Text(), u"a\r\nb\r\nc\r\nd\r\ne\r\n");
  EXPECT_EQ(Grid->Objects(1, 1), &Tag1);
  EXPECT_EQ(Grid->Cells(5, 1), u"");
  Grid->SetCols(0, source);
  EXPECT_EQ(Grid->Cells(0, 4), u"e");
  EXPECT_EQ(Grid->Cells(0, 6), u"below");
}

TEST_F(StringGridTest, ClearEmptiesTheViewsCellsAndObjects) {
  Grid->SetCells(1, 2, u"a");
  Grid->SetObjects(3, 2, &Tag1);
  Grid->SetCells(4, 2, u"b");
  Grid->SetCells(2, 1, u"other");
  Grid->Rows(2)->Clear();
  for (Integer col = 0; col < 5; ++col) {
    EXPECT_EQ(Grid->Cells(col, 2), u"");
    EXPECT_EQ(Grid->Objects(col, 2), nullptr);
  }
  // Column 2 now holds a text without an object at row 1 and an object without a text at row 4;
  // clearing has to reach both.
  Grid->SetObjects(2, 4, &Tag2);
  Grid->Cols(2)->Clear();
  EXPECT_EQ(Grid->Cells(2, 1), u"");
  EXPECT_EQ(Grid->Objects(2, 4), nullptr);
}

TEST_F(StringGridTest, MovingAColumnOrARowCarriesItsTextsAndObjects) {
  Grid->SetCells(1, 0, u"h");
  Grid->SetCells(1, 2, u"x");
  Grid->SetObjects(1, 3, &Tag1);
  Grid->SetCells(3, 2, u"y");
  std::vector<Integer> moved;
  Grid->OnColumnMoved = [&](TObject*, Integer from, Integer to) { moved = {from, to}; };
  // Columns 2 and 3 each step left to fill the gap. Row 2 goes from (empty, x, empty, y, empty) to
  // (empty, empty, y, x, empty).
  Grid->DoColumnMoved(1, 3);
  EXPECT_EQ(moved, (std::vector<Integer>{1, 3}));
  EXPECT_EQ(Grid->Cells(3, 0), u"h");
  EXPECT_EQ(Grid->Rows(2)->Text(), u"\r\n\r\ny\r\nx\r\n\r\n");
  EXPECT_EQ(Grid->Objects(3, 3), &Tag1);
  EXPECT_EQ(Grid->Objects(1, 3), nullptr);
  // Row 2 goes to the top and pushes rows 0 and 1 down, so y arrives at (2, 0) and h, formerly in
  // row 0, is found in row 1.
  Grid->DoRowMoved(2, 0);
  EXPECT_EQ(Grid->Cells(2, 0), u"y");
  EXPECT_EQ(Grid->Cells(3, 1), u"h");
}

TEST_F(StringGridTest, TheEditorShowsTextsSetFromCodeAndClosesInsideAnUpdate) {
  Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
  ShowAndFocus();
  Grid->SetCells(1, 1, u"old");
  Grid->SetEditorMode(true);
  TssInplaceEdit* editor = Grid->InplaceEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Text(), u"old");
  // Writing the cell that is being edited refreshes the open editor and leaves it open.
  Grid->SetCells(1, 1, u"new");
  EXPECT_EQ(editor->Text(), u"new");
  EXPECT_TRUE(Grid->EditorMode());
  TStrings* row = Grid->Rows(1);
  // Within an update the same write closes the editor instead of refreshing it; the text is stored
  // either way.
  row->BeginUpdate();
  Grid->SetCells(1, 1, u"inside");
  EXPECT_FALSE(Grid->EditorMode());
  EXPECT_FALSE(editor->Visible());
  row->EndUpdate();
  EXPECT_EQ(Grid->Cells(1, 1), u"inside");
}

TEST_F(StringGridTest, TheEditorMovedToAnotherCellKeepsThatCellsText) {
  Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
  ShowAndFocus();
  Grid->SetCells(1, 1, u"a");
  Grid->SetCells(2, 1, u"b");
  Grid->SetEditorMode(true);
  Word key = VK_RIGHT;
  Grid->KeyDown(key, {});
  // The editor must load b from the new cell. If it still carried the old cell's text, a could be
  // written over b.
  Grid->SetEditorMode(true);
  EXPECT_EQ(Grid->InplaceEditor()->Text(), u"b");
  EXPECT_EQ(Grid->Cells(2, 1), u"b");
  EXPECT_EQ(Grid->Cells(1, 1), u"a");
}

TEST_F(StringGridTest, TypedTextIsStoredWithoutReloadingTheEditor) {
  Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
  ShowAndFocus();
  std::vector<String> stored;
  Grid->OnSetEditText = [&](TObject*, Integer, Integer, const String& value) { stored.push_back(value); };
  // The appended mark betrays a reload: had the editor fetched its text again after a keystroke,
  // it would show an exclamation mark.
  Grid->OnGetEditText = [](TObject*, Integer, Integer, String& value) { value += u"!"; };
  Grid->SetCells(1, 1, u"a");
  // Typing on the grid opens the editor with the character in place of a, not after it. Queued
  // messages are then run before the editor is used.
  Grid->Perform(WM_CHAR, u'b', 0);
  Application()->ProcessMessages();
  TssInplaceEdit* editor = Grid->InplaceEditor();
  ASSERT_NE(editor, nullptr);
  editor->Perform(WM_CHAR, u'c', 0);
  EXPECT_EQ(editor->Text(), u"bc");
  EXPECT_EQ(Grid->Cells(1, 1), u"bc");
  EXPECT_EQ(stored.back(), u"bc");
  Word key = VK_DOWN;
  Grid->KeyDown(key, {});
  EXPECT_EQ(Grid->Cells(1, 1), u"bc");
  // QueryEditText goes through OnGetEditText and so gains the mark, while the stored cell remains
  // bc.
  EXPECT_EQ(Grid->QueryEditText(1, 1), u"bc!");
}

TEST_F(StringGridTest, EventsOverFixedCellsAreHeldBackWhileTheGridStillSizes) {
  Grid->SetOptions(Grid->Options() + TGridOptions{goColSizing});
  Grid->SetDisableFixedCellEvent({dfeDblClick, dfeMouse});
  ShowAndFocus();
  Integer downs = 0;
  Integer moves = 0;
  Integer ups = 0;
  Integer doubles = 0;
  Grid->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { ++downs; };
  Grid->OnMouseMove = [&](TObject*, TShiftState, Integer, Integer) { ++moves; };
  Grid->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { ++ups; };
  Grid->OnDblClick = [&](TObject*) { ++doubles; };
  // The line after column 1 in the fixed row: sizing it works, the events stay away.
  const Integer line = Grid->CellRect(1, 0).Right;
  HitTest({line, 10});
  Press({line, 10});
  Drag({line + 20, 10});
  Release({line + 20, 10});
  // The 20 pixel drag widens the column from 64 to 84, which proves the grid handled the mouse
  // itself although no handler was called.
  EXPECT_EQ(Grid->GetColWidths(1), 64 + 20);
  HitTest({30, 10});
  Grid->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(30, 10));
  Release({30, 10});
  EXPECT_EQ((std::vector<Integer>{downs, moves, ups, doubles}), (std::vector<Integer>{0, 0, 0, 0}));
  // The handler is still assigned after being held back, so suppression must not leave it cleared.
  EXPECT_TRUE(static_cast<bool>(Grid->OnMouseDown));
  const TPoint cell = Center(Grid->CellRect(2, 2));
  HitTest(cell);
  Grid->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(cell.X, cell.Y));
  Drag(cell);
  Release(cell);
  // Over an ordinary cell the double-click message counts as a press too, so each counter rises by
  // exactly one.
  EXPECT_EQ((std::vector<Integer>{downs, moves, ups, doubles}), (std::vector<Integer>{1, 1, 1, 1}));
  Grid->SetDisableFixedCellEvent({});
  HitTest({30, 10});
  Press({30, 10});
  EXPECT_EQ(downs, 2);
}

TEST_F(StringGridTest, DoubleBufferingIsOnlyASetting) {
  EXPECT_FALSE(Grid->DoubleBufferAllDraw());
  // Sets the property by name and from text, so the name and the conversion to a Boolean are
  // covered along with the setter.
  SetPropValue(Grid, u"DoubleBufferAllDraw", u"True");
  EXPECT_TRUE(Grid->DoubleBufferAllDraw());
  Grid->SetCells(1, 1, u"x");
  Form->PaintWindowNow();
  EXPECT_EQ(ClientPixel(Form, {30, 40}), ColorToRGB(clBtnFace));
}

}  // namespace
