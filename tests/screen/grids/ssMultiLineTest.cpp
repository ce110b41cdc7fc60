/*
 * Checks how a grid cell holding several lines is split, written back and given attributes line by
 * line. The fixture supplies a grid, and a test sets a cell's text, then reaches its lines through
 * MultiItems or a single line's alignment and font through MultiLine. The text in the cell is the
 * one source: lists handed out for it write back into it, and a line without attributes of its own
 * answers with the defaults. The tests ask the grid anew for nearly every reading, so they see
 * what was stored and not what an earlier pointer held.
 */
#include "screen/grids/ssMultiLine.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"
#include "screen/grids/ssStringGrid.h"
#include "tests/screen/grids/GridTestSupport.h"

namespace {

// The using-declaration makes DoColumnMoved callable from the tests, so a column can be moved
// without dragging it by mouse.
class TMovingStringGrid : public TssStringGrid {
  CLASS_INFO(TMovingStringGrid, TssStringGrid)

 public:
  explicit TMovingStringGrid(TComponent* AOwner) : TssStringGrid(AOwner) {}

  using TssCustomGrid::DoColumnMoved;
};

class MultiLineTest : public GridFixture<TMovingStringGrid> {
 protected:
  // The texts are copied out of the handed-out list, so a comparison doesn't depend on what that
  // list holds after the next call.
  std::vector<String> Lines(Integer ACol, Integer ARow) {
    const TStringList* items = Grid->MultiItems(ACol, ARow);
    std::vector<String> lines;
    for (Integer i = 0; i < items->Count(); ++i) lines.push_back(items->Get(i));
    return lines;
  }
};

// A break ends a line and starts no new one, so a final break adds nothing, while two breaks in a
// row keep the empty line between them. An empty text has no lines at all, not one empty line.
TEST_F(MultiLineTest, ACellsTextSplitsIntoItsLines) {
  struct TCase {
    const char* Name;
    String Text;
    std::vector<String> Lines;
  };
  const TCase cases[] = {
      {"two lines", u"a\r\nb", {u"a", u"b"}},
      {"a final break", u"a\r\nb\r\n", {u"a", u"b"}},
      {"an empty line", u"a\r\n\r\nb", {u"a", u"", u"b"}},
      {"empty", u"", {}},
      {"lone LF and CR", u"a\nb\rc", {u"a", u"b", u"c"}},
  };
  for (const TCase& c : cases) {
    Grid->SetCells(1, 1, c.Text);
    EXPECT_EQ(Lines(1, 1), c.Lines) << c.Name;
  }
}

TEST_F(MultiLineTest, ACellIsMultiLineByALineBreakOfAnyKindOrByTheGridsSetting) {
  struct TCase {
    String Text;
    bool Broken;
  };
  for (const TCase& c : {TCase{u"abc", false}, TCase{u"", false}, TCase{u"a\nb", true}, TCase{u"a\rb", true},
                         TCase{u"a\r\n", true}}) {
    Grid->SetCells(2, 1, c.Text);
    // The previous round leaves the setting on. It has to be off here, or each text would count as
    // multi-line whatever it holds.
    Grid->SetMultiLineEnabled(false);
    EXPECT_EQ(Grid->IsMultiLineCell(2, 1), c.Broken) << c.Text.size();
    Grid->SetMultiLineEnabled(true);
    EXPECT_TRUE(Grid->IsMultiLineCell(2, 1));
  }
}

TEST_F(MultiLineTest, ChangedLinesAreWrittenBackEachEndedByALineBreak) {
  TStringList lines;
  lines.Add(u"x");
  lines.Add(u"y");
  // The written text ends in a break, yet reads back as two lines, so writing and reading again
  // adds no empty line.
  Grid->SetMultiItems(1, 1, lines);
  EXPECT_EQ(Grid->Cells(1, 1), u"x\r\ny\r\n");
  EXPECT_EQ(Lines(1, 1), (std::vector<String>{u"x", u"y"}));
  // The list from MultiItems is live: adding to it or clearing it rewrites the cell's text at
  // once, with no call to SetMultiItems.
  Grid->MultiItems(1, 1)->Add(u"z");
  EXPECT_EQ(Grid->Cells(1, 1), u"x\r\ny\r\nz\r\n");
  Grid->MultiItems(1, 1)->Clear();
  EXPECT_EQ(Grid->Cells(1, 1), u"");
  // Another cell's lines, handed out in the attribute object's own list, copy over.
  Grid->SetCells(2, 2, u"p\r\nq");
  // The source has no final break and the copy gets one, since the lines are written anew and not
  // the raw text. Reading the target's lines before the source is copied must not overwrite the
  // source.
  Grid->SetMultiItems(1, 1, *Grid->MultiItems(2, 2));
  EXPECT_EQ(Grid->Cells(1, 1), u"p\r\nq\r\n");
  // Lines from a sorted list keep no order of their own for the cells read later.
  lines.SetSorted(true);
  Grid->SetMultiItems(1, 1, lines);
  Grid->SetCells(2, 2, u"b\r\na");
  EXPECT_EQ(Lines(2, 2), (std::vector<String>{u"b", u"a"}));
}

TEST_F(MultiLineTest, ALineWithoutAttributesReadsTheDefaults) {
  Grid->SetCells(1, 1, u"a\r\nb");
  Grid->MultiLine(1, 1, 1)->SetAlignment(taRightJustify);
  TssMultiLineAttribute* line = Grid->MultiLine(1, 1, 1);
  EXPECT_EQ(line->Alignment(), taRightJustify);
  EXPECT_FALSE(line->DefaultAlignment());
  line = Grid->MultiLine(1, 1, 0);
  EXPECT_EQ(line->Alignment(), taLeftJustify);
  EXPECT_TRUE(line->DefaultAlignment());
  EXPECT_TRUE(line->DefaultFont());
  // Back to the column's alignment, the line keeps the alignment it was given.
  Grid->MultiLine(1, 1, 1)->SetDefaultAlignment(true);
  EXPECT_TRUE(Grid->MultiLine(1, 1, 1)->DefaultAlignment());
  EXPECT_EQ(Grid->MultiLine(1, 1, 1)->Alignment(), taRightJustify);
}

TEST_F(MultiLineTest, ChangingTheHandedOutFontGivesTheLineAFontOfItsOwn) {
  TFont cellFont;
  cellFont.Assign(Grid->Font());
  cellFont.SetColor(clBlue);
  // The cell's font is blue to tell it from the grid's own: a line that falls back must show the
  // cell's font.
  Grid->SetCellFont(1, 1, &cellFont);
  Grid->MultiLine(1, 1, 0)->Font()->SetColor(clRed);
  EXPECT_FALSE(Grid->MultiLine(1, 1, 0)->DefaultFont());
  EXPECT_EQ(Grid->MultiLine(1, 1, 0)->Font()->Color(), clRed);
  // Reading another line's font changes nothing: it is the cell's.
  EXPECT_EQ(Grid->MultiLine(1, 1, 1)->Font()->Color(), clBlue);
  EXPECT_TRUE(Grid->MultiLine(1, 1, 1)->DefaultFont());
  EXPECT_EQ(Grid->MultiLine(1, 1, 0)->Font()->Color(), clRed);
  // Giving up its own font brings the line back to the cell's blue, unlike the alignment, whose
  // old value stays readable. The last check shows that the red never reached the cell's font
  // itself.
  Grid->MultiLine(1, 1, 0)->SetDefaultFont(true);
  EXPECT_TRUE(Grid->MultiLine(1, 1, 0)->DefaultFont());
  EXPECT_EQ(Grid->MultiLine(1, 1, 0)->Font()->Color(), clBlue);
  EXPECT_EQ(Grid->EffectiveCellFont(1, 1)->Color(), clBlue);
}

TEST_F(MultiLineTest, LineAttributesMoveWithTheirColumn) {
  Grid->SetCells(1, 2, u"a\r\nb");
  Grid->MultiLine(1, 2, 1)->SetAlignment(taCenter);
  Grid->DoColumnMoved(1, 3);
  EXPECT_EQ(Grid->Cells(3, 2), u"a\r\nb");
  EXPECT_EQ(Grid->MultiLine(3, 2, 1)->Alignment(), taCenter);
  EXPECT_TRUE(Grid->MultiLine(1, 2, 1)->DefaultAlignment());
}

// In a grid of five columns and five rows, index 5 is the first one outside. The error may come
// from MultiLine or from the member called on its result; both reading and writing an attribute
// have to raise it.
TEST_F(MultiLineTest, ACellOutsideTheGridHasNoLineAttributes) {
  EXPECT_THROW(Grid->MultiLine(5, 1, 0)->Alignment(), EListError);
  EXPECT_THROW(Grid->MultiLine(1, 5, 0)->SetAlignment(taCenter), EListError);
  EXPECT_THROW(Grid->MultiLine(-1, 1, 0)->DefaultFont(), EListError);
}

}  // namespace
