/*
 * Checks the string grid from its storage up to the pixels it paints. The first tests cover cells,
 * objects and the row and column views, which are windows on the same cells and hold no texts of
 * their own. Next come the in-place editor, which passes typed text to the cell and follows texts
 * set from code, and the mouse events over fixed cells. The second fixture sets a known cell size
 * and finds text by scanning the painted form, so a test there must paint before it measures.
 */
#include "screen/grids/ssStringGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinApi.h"
#include "screen/grids/ssInplaceEdit.h"
#include "tests/screen/grids/GridTestSupport.h"

namespace {

// The using-declarations open the move and key handlers to the tests, which call them directly
// instead of playing a drag or sending key messages.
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
    // WM_NCHITTEST carries screen coordinates, while the button and move messages carry client
    // ones, so only this message needs the conversion.
    const TPoint screen = Grid->ClientToScreen(at);
    Grid->Perform(WM_NCHITTEST, 0, MakeLParam(screen.X, screen.Y));
  }

  // The tests only compare the addresses of these two; they give cells something to point at.
  TObject Tag1;
  TObject Tag2;
};

TEST_F(StringGridTest, CellsBeyondTheCountsAreStoredAndReadBack) {
  // The grid has five rows here, so row 100 is stored outside its counts. Storage doesn't follow
  // the counts: shrinking to 5 and growing to 200 later loses nothing.
  Grid->SetCells(3, 100, u"x");
  EXPECT_EQ(Grid->Cells(3, 100), u"x");
  EXPECT_EQ(Grid->Cells(3, 99), u"");
  EXPECT_EQ(Grid->Cells(4, 100), u"");
  Grid->SetRowCount(101);
  EXPECT_EQ(Grid->Cols(3)->Get(100), u"x");
  Grid->SetRowCount(5);
  Grid->SetRowCount(200);
  EXPECT_EQ(Grid->Cells(3, 100), u"x");
}

TEST_F(StringGridTest, AnEmptyTextKeepsTheCellsObject) {
  Grid->SetObjects(1, 1, &Tag1);
  Grid->SetCells(1, 1, u"a");
  // An empty text clears only the text. The object goes when it is set to nullptr itself.
  Grid->SetCells(1, 1, u"");
  EXPECT_EQ(Grid->Objects(1, 1), &Tag1);
  EXPECT_EQ(Grid->Cells(1, 1), u"");
  Grid->SetObjects(1, 1, nullptr);
  EXPECT_EQ(Grid->Objects(1, 1), nullptr);
  EXPECT_EQ(Grid->Objects(2, 4), nullptr);
}

TEST_F(StringGridTest, NegativeIndexesRaiseTheListIndexError) {
  // This gives row 0 its list. Without it Cells(-1, 0) would find no list and answer an empty
  // text, as row 3 does below, instead of raising for the column.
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
  // The grid hands out the same view each time it is asked for a row, so a caller may compare or
  // keep it.
  EXPECT_EQ(row, Grid->Rows(2));
  EXPECT_EQ(row->Count(), 7);
  EXPECT_EQ(Grid->Cols(2)->Count(), 5);
  // A row's view is indexed by column and a column's view by row: position 4 of row 2 is cell (4,
  // 2), and position 3 of column 1 is cell (1, 3).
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
  // Add doesn't append. It fills the first empty cell and answers its position, here 2, and
  // answers -1 once the row is full, leaving the texts as they were.
  EXPECT_EQ(row->Add(u"a"), 2);
  EXPECT_EQ(Grid->Cells(2, 0), u"a");
  for (Integer col = 3; col < 5; ++col) Grid->SetCells(col, 0, u"z");
  EXPECT_EQ(row->Add(u"b"), -1);
  EXPECT_EQ(row->Text(), u"p\r\nq\r\na\r\nz\r\nz\r\n");
}

TEST_F(StringGridTest, InsertingAndDeletingInAViewRaise) {
  TStrings* row = Grid->Rows(0);
  // The plus turns each lambda into a plain function pointer. Two lambdas have different types and
  // couldn't share one list otherwise.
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
  // Row 6 lies outside the five rows. It is filled beforehand to show that assigning seven strings
  // to a column stops at row 4 and leaves this text alone.
  Grid->SetCells(0, 6, u"below");
  // Seven strings meet five cells: "f" and "g" are dropped, not stored beyond the last column, and
  // the object of the second string comes along with its text.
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
  Grid->SetObjects(2, 4, &Tag2);
  // A column's cells are spread over the rows, so clearing it has to reach each row: the text in
  // row 1 and the object in row 4 both go.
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
  // Column 1 goes to place 3, and columns 2 and 3 each step one to the left. Row 2 held x in 1 and
  // y in 3, and now has y in 2 and x in 3.
  Grid->DoColumnMoved(1, 3);
  EXPECT_EQ(moved, (std::vector<Integer>{1, 3}));
  EXPECT_EQ(Grid->Cells(3, 0), u"h");
  EXPECT_EQ(Grid->Rows(2)->Text(), u"\r\n\r\ny\r\nx\r\n\r\n");
  EXPECT_EQ(Grid->Objects(3, 3), &Tag1);
  EXPECT_EQ(Grid->Objects(1, 3), nullptr);
  // Row 2 becomes row 0 and the former rows 0 and 1 step down by one, so the y is found in row 0
  // and the h in row 1.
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
  // Outside an update, a text set from code is shown in the open editor at once, and the editor
  // stays open.
  Grid->SetCells(1, 1, u"new");
  EXPECT_EQ(editor->Text(), u"new");
  EXPECT_TRUE(Grid->EditorMode());
  TStrings* row = Grid->Rows(1);
  // Once a text has been stored inside an update, the editor is closed and hidden rather than
  // refreshed. The text must reach the cell all the same.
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
  // The key moves from (1, 1) to (2, 1) while the editor still holds "a". Neither cell may end up
  // with the other's text when the editor opens again.
  Grid->KeyDown(key, {});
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
  // The mark shows each loading of the editor from the grid. Typed text that came back with a "!"
  // would mean that storing it had reloaded the editor.
  Grid->OnGetEditText = [](TObject*, Integer, Integer, String& value) { value += u"!"; };
  Grid->SetCells(1, 1, u"a");
  Grid->Perform(WM_CHAR, u'b', 0);
  // The first character was sent to the grid, which opens the editor for it. Pending messages are
  // run here, so the character arrives before the next one is sent to the editor directly.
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
  // Asking for the edit text goes through the handler, so the mark appears here and its absence
  // above isn't due to a handler that never ran.
  EXPECT_EQ(Grid->QueryEditText(1, 1), u"bc!");
}

TEST_F(StringGridTest, TheEditorUndoesWhatWasTypedAndKeepsThePastedLineBreaks) {
  Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
  ShowAndFocus();
  Grid->SetCells(1, 1, u"abc");
  Grid->SetEditorMode(true);
  TssInplaceEdit* editor = Grid->InplaceEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_FALSE(editor->CanUndo()) << "the cell's text is the grid's, not a step";
  editor->Perform(WM_CHAR, u'x', 0);
  editor->Perform(WM_CHAR, u'y', 0);
  // Only a difference is asked for, so the test doesn't depend on whether the typed characters
  // replace the old text or join it.
  ASSERT_NE(Grid->Cells(1, 1), u"abc");
  // The control character of Ctrl+Z. One step takes back both typed characters, and the cell
  // follows the editor back to "abc".
  editor->Perform(WM_CHAR, 0x1A, 0);
  EXPECT_EQ(editor->Text(), u"abc");
  EXPECT_EQ(Grid->Cells(1, 1), u"abc");

  // The platform's in-place editor is an edit of several lines.
  editor->SelectAll();
  Clipboard()->SetAsText(u"a\r\nb");
  editor->Perform(WM_CHAR, 0x16, 0);
  EXPECT_EQ(Grid->Cells(1, 1), u"a\r\nb");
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
  EXPECT_EQ(Grid->GetColWidths(1), 64 + 20);
  // The point lies in the fixed corner, away from the line that sizes a column, so this double
  // click tests the held-back events alone.
  HitTest({30, 10});
  Grid->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(30, 10));
  Release({30, 10});
  EXPECT_EQ((std::vector<Integer>{downs, moves, ups, doubles}), (std::vector<Integer>{0, 0, 0, 0}));
  // Holding events back must leave the assigned handler in place, or the counts for the ordinary
  // cell below would stay at 0.
  EXPECT_TRUE(static_cast<bool>(Grid->OnMouseDown));
  const TPoint cell = Center(Grid->CellRect(2, 2));
  HitTest(cell);
  // A double click message raises OnMouseDown as well as OnDblClick, so this one message accounts
  // for two of the four counts.
  Grid->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(cell.X, cell.Y));
  Drag(cell);
  Release(cell);
  EXPECT_EQ((std::vector<Integer>{downs, moves, ups, doubles}), (std::vector<Integer>{1, 1, 1, 1}));
  // With the set emptied, a press over the same fixed cell is reported again and takes the count
  // from 1 to 2.
  Grid->SetDisableFixedCellEvent({});
  HitTest({30, 10});
  Press({30, 10});
  EXPECT_EQ(downs, 2);
}

TEST_F(StringGridTest, NewColumnsPaintedOnTheWayOfTheirCountHaveTheirRecords) {
  Grid->SetRowCount(100);
  ShowAndFocus();
  // The selection spans two columns and two rows, so its anchor and the current cell differ. Top
  // row 50 then puts both out of sight, which makes the later move scroll.
  Grid->SetSelection({1, 1, 2, 2});
  Grid->SetTopRow(50);
  // Moving the anchor back to the current cell scrolls and paints at once, the new columns
  // (whose texts ask for their alignment records) among the rest.
  EXPECT_NO_THROW(Grid->SetColCount(10));
  EXPECT_EQ(Grid->ColCount(), 10);
  EXPECT_EQ(Grid->GetColAlignment(9), taLeftJustify);
}

TEST_F(StringGridTest, DoubleBufferingIsOnlyASetting) {
  EXPECT_FALSE(Grid->DoubleBufferAllDraw());
  // Set by name, as a stored form would do it, which also checks that the property can be found
  // and takes its value as text.
  SetPropValue(Grid, u"DoubleBufferAllDraw", u"True");
  EXPECT_TRUE(Grid->DoubleBufferAllDraw());
  Grid->SetCells(1, 1, u"x");
  // Painting with the setting on must still put the grid's picture on the form.
  Form->PaintWindowNow();
  EXPECT_EQ(ClientPixel(Form, {30, 40}), ColorToRGB(clBtnFace));
}

// The text drawing, measured on the picture: the ink of a text keeps its offset from the
// point the text is written at, so the differences between ink positions are the
// differences between the points the rules give.
class StringGridTextTest : public StringGridTest {
 protected:
  void SetUp() override {
    StringGridTest::SetUp();
    // Cells of 90 by 60 from (0, 0), all within the grid's 400 by 200.
    Grid->SetDefaultColWidth(90);
    Grid->SetDefaultRowHeight(60);
    Grid->SetColCount(4);
    Grid->SetRowCount(3);
  }

  // The bounding box of what differs from the cell's background within rows top..bottom - 1
  // of a cell, its edges left out; empty when nothing does.
  TRect Ink(Integer ACol, Integer ARow, Integer top, Integer bottom) {
    const TRect cell = Grid->CellRect(ACol, ARow);
    // Two pixels in from the corner is free of ink, since text starts three pixels in; the colour
    // there serves as the cell's background.
    const TColorRef background = ClientPixel(Form, {cell.Left + 2, cell.Top + 2});
    // The box starts inside out, with Left at the cell's right edge and Right at its left. The
    // first ink pixel then sets all four sides: in a cell from 100 to 190, ink at x = 103 gives
    // 103 to 104. If none is found, Left stays beyond Right, which is what Empty looks for.
    TRect box{cell.Right, bottom, cell.Left, top};
    for (Integer y = std::max(top, cell.Top + 2); y < std::min(bottom, cell.Bottom - 2); ++y) {
      for (Integer x = cell.Left + 2; x < cell.Right - 2; ++x) {
        if (ClientPixel(Form, {x, y}) == background) continue;
        box = {std::min(box.Left, x), std::min(box.Top, y), std::max(box.Right, x + 1), std::max(box.Bottom, y + 1)};
      }
    }
    return box;
  }
  // This form paints first. The one with rows given reads the picture as it stands, so a test can
  // paint once and then measure several lines of it.
  TRect Ink(Integer ACol, Integer ARow) {
    Form->PaintWindowNow();
    const TRect cell = Grid->CellRect(ACol, ARow);
    return Ink(ACol, ARow, cell.Top, cell.Bottom);
  }
  static bool Empty(const TRect& box) { return box.Left >= box.Right; }

  // One pixel of exactly this colour is enough. ColorToRGB turns a system colour into the value a
  // pixel gives.
  bool Shows(const TRect& box, TColor color) {
    for (Integer y = box.Top; y < box.Bottom; ++y) {
      for (Integer x = box.Left; x < box.Right; ++x) {
        if (ClientPixel(Form, {x, y}) == ColorToRGB(color)) return true;
      }
    }
    return false;
  }

  // Measured as the grid's canvas measures; outside painting every read of the canvas
  // takes the grid's font anew.
  Integer TextWidth(const String& text, const TFont* font = nullptr) { return Measuring(font)->TextWidth(text); }
  Integer TextHeight(const String& text, const TFont* font = nullptr) { return Measuring(font)->TextHeight(text); }
  TCanvas* Measuring(const TFont* font) {
    TCanvas* canvas = Grid->Canvas();
    if (font != nullptr) canvas->SetFont(font);
    return canvas;
  }

  // Where the ink of "I" lies from the point it is written at, from a cell drawn from its top.
  TPoint InkOffset() {
    Grid->SetCells(3, 1, u"I");
    // The setting and the text are put back afterwards, so a test can call this without changing
    // the grid it goes on to measure.
    const bool enabled = Grid->MultiLineEnabled();
    Grid->SetMultiLineEnabled(true);
    const TRect box = Ink(3, 1);
    Grid->SetMultiLineEnabled(enabled);
    Grid->SetCells(3, 1, u"");
    const TRect cell = Grid->CellRect(3, 1);
    // With multi-line drawing on, text is written 3 pixels in from the left and the top. Ink found
    // 4 from the left thus has an offset of 1, which the tests add to the points they expect.
    return {box.Left - (cell.Left + 3), box.Top - (cell.Top + 3)};
  }
};

TEST_F(StringGridTextTest, ASingleLineSitsOnTheBottomInItsColumnsAlignment) {
  const TPoint ink = InkOffset();
  const String text = u"I";
  const Integer width = TextWidth(text);
  for (Integer row : {0, 1}) {
    const TRect cell = Grid->CellRect(2, row);
    Grid->SetCells(2, row, text);
    struct TCase {
      TAlignment Alignment;
      Integer X;
    };
    // The margin is 3 pixels at either side, and centring uses none. For a text 4 wide in a cell
    // of 90, the three points are 3, 83 and 43 from the left edge.
    const TCase cases[] = {{taLeftJustify, cell.Left + 3},
                           {taRightJustify, cell.Right - width - 3},
                           {taCenter, cell.Left + (cell.Right - cell.Left - width) / 2}};
    for (const TCase& c : cases) {
      // The fixed row takes the column's fixed alignment, the others its alignment.
      Grid->SetColAlignment(2, row == 0 ? taLeftJustify : c.Alignment);
      Grid->SetFixedColAlignment(2, row == 0 ? c.Alignment : taLeftJustify);
      const TRect box = Ink(2, row);
      EXPECT_EQ(box.Left, c.X + ink.X) << row << " " << c.Alignment;
      // A single line hangs from the bottom edge with 2 pixels below it: 13 high in a cell of 60,
      // it is written 45 from the top.
      EXPECT_EQ(box.Top, cell.Bottom - TextHeight(text) - 2 + ink.Y) << row << " " << c.Alignment;
    }
  }
}

TEST_F(StringGridTextTest, CellsWithLineBreaksAreDrawnFromTheTopLineUnderLine) {
  const TPoint ink = InkOffset();
  const TRect cell = Grid->CellRect(2, 2);
  // The second line starts where the first one's height ends, with no gap, so this row also
  // divides the two areas searched for ink.
  const Integer second = cell.Top + 3 + TextHeight(u"a");
  struct TCase {
    const char* Name;
    const char16_t* Text;
    bool Enabled;
    Integer Lines;
  };
  // A lone LF breaks the line too; with MultiLineEnabled every cell is drawn from the top.
  for (const TCase& c : {TCase{"LF", u"I\nI", false, 2}, TCase{"CR LF", u"I\r\nI", false, 2},
                         TCase{"enabled", u"I", true, 1}}) {
    Grid->SetCells(2, 2, c.Text);
    Grid->SetMultiLineEnabled(c.Enabled);
    Form->PaintWindowNow();
    const TRect first = Ink(2, 2, cell.Top, second);
    EXPECT_EQ((TPoint{first.Left, first.Top}), (TPoint{cell.Left + 3 + ink.X, cell.Top + 3 + ink.Y})) << c.Name;
    const TRect next = Ink(2, 2, second, cell.Bottom);
    // A single line drawn from the top leaves the area below it empty; there is then no second
    // position to compare.
    EXPECT_EQ(Empty(next), c.Lines == 1) << c.Name;
    if (c.Lines == 1) continue;
    EXPECT_EQ((TPoint{next.Left, next.Top}), (TPoint{first.Left, second + ink.Y})) << c.Name;
  }
}

TEST_F(StringGridTextTest, EachLineTakesItsOwnAlignmentAndFont) {
  const TPoint ink = InkOffset();
  const TRect cell = Grid->CellRect(2, 2);
  TFont big;
  big.Assign(Grid->Font());
  big.SetHeight(-24);
  big.SetColor(clRed);
  // The three lines hold the same letter, so what differs between them comes from their attributes
  // and not from their text.
  Grid->SetCells(2, 2, u"I\r\nI\r\nI");
  Grid->MultiLine(2, 2, 0)->SetFont(&big);
  Grid->MultiLine(2, 2, 1)->SetAlignment(taRightJustify);
  Grid->MultiLine(2, 2, 2)->SetAlignment(taCenter);
  Form->PaintWindowNow();
  // Each line steps down by the height of its own font.
  const Integer y1 = cell.Top + 3 + TextHeight(u"a", &big);
  const Integer y2 = y1 + TextHeight(u"a");
  const TRect first = Ink(2, 2, cell.Top, y1);
  EXPECT_TRUE(Shows(first, clRed));
  const TRect second = Ink(2, 2, y1, y2);
  EXPECT_EQ((TPoint{second.Left, second.Top}), (TPoint{cell.Right - TextWidth(u"I") - 3 + ink.X, y1 + ink.Y}));
  const TRect third = Ink(2, 2, y2, cell.Bottom);
  EXPECT_EQ((TPoint{third.Left, third.Top}),
            (TPoint{cell.Left + (cell.Right - cell.Left - TextWidth(u"I")) / 2 + ink.X, y2 + ink.Y}));
  EXPECT_FALSE(Shows(third, clRed));
}

TEST_F(StringGridTextTest, TextStaysInsideItsCell) {
  // Wider than its cell on one line, and taller than its cell in many: the lines after the
  // cells keep their colour where the text would cross them.
  const TRect wide = Grid->CellRect(1, 2);
  const TRect tall = Grid->CellRect(2, 1);
  Grid->SetCells(1, 2, String(40, u'W'));
  String lines;
  for (int i = 0; i < 12; ++i) lines += u"W\r\n";
  Grid->SetCells(2, 1, lines);
  // Ink paints the form, and the pixels below are read from that picture. Finding ink also shows
  // that the texts were drawn at all, or untouched lines would prove nothing.
  EXPECT_FALSE(Empty(Ink(1, 2)));
  EXPECT_FALSE(Empty(Ink(2, 1)));
  for (Integer y = wide.Top; y < wide.Bottom; ++y) {
    // Right is the first pixel outside the cell, where the line between the columns runs; Bottom
    // is the same for the rows.
    EXPECT_EQ(ClientPixel(Form, {wide.Right, y}), ColorToRGB(clSilver)) << y;
  }
  for (Integer x = tall.Left; x < tall.Right; ++x) {
    EXPECT_EQ(ClientPixel(Form, {x, tall.Bottom}), ColorToRGB(clSilver)) << x;
  }
}

TEST_F(StringGridTextTest, WithoutDefaultDrawingOnlyTheOwnersDrawingRuns) {
  Grid->SetCells(2, 2, u"I");
  Grid->SetCells(3, 2, u"I\r\nI");
  std::vector<Integer> drawn;
  // The handler notes the columns and draws nothing, so ink in these cells could only come from
  // the grid's own drawing. Columns may be noted more than once, as each measuring paints again.
  Grid->OnDrawCell = [&](TObject*, Integer col, Integer row, TRect, TGridDrawState) {
    if (row == 2) drawn.push_back(col);
  };
  Grid->SetDefaultDrawing(false);
  EXPECT_TRUE(Empty(Ink(2, 2)));
  EXPECT_TRUE(Empty(Ink(3, 2)));
  // The multi-line cell has to reach the owner's handler too.
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), 3), drawn.end());
}

}  // namespace
