/*
 * Checks the draw grid from the outside: its published properties, its options in a form stream,
 * and the events it raises for painting, selecting, editing, moving and scrolling. The test class
 * makes inherited handlers callable, so keys and moves can be given directly, while mouse tests go
 * through the fixture's press, drag and release. Events are recorded in local variables that the
 * handlers capture by reference, and the expectations read them afterwards. Tests of selecting and
 * editing show and focus the grid before they hook their events, so showing it adds nothing to the
 * records.
 */
#include "screen/grids/ssDrawGrid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Filer.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinApi.h"
#include "screen/grids/ssInplaceEdit.h"
#include "tests/screen/grids/GridTestSupport.h"

namespace {

class TTestDrawGrid : public TssDrawGrid {
  CLASS_INFO(TTestDrawGrid, TssDrawGrid)

 public:
  explicit TTestDrawGrid(TComponent* AOwner) : TssDrawGrid(AOwner) {}

  using TssCustomGrid::DoColumnMoved;
  using TssCustomGrid::DoRowMoved;
  using TssCustomGrid::KeyDown;
};

using DrawGridTest = GridFixture<TTestDrawGrid>;

TEST_F(DrawGridTest, PublishesTheGridsPropertiesWithTheirDefaults) {
  struct Case {
    const char16_t* name;
    String value;
  };
  const Case cases[] = {
      {u"ColCount", u"5"},        {u"RowCount", u"5"},           {u"FixedCols", u"1"},
      {u"FixedRows", u"1"},       {u"DefaultColWidth", u"64"},   {u"DefaultRowHeight", u"24"},
      {u"DefaultDrawing", u"True"}, {u"GridLineWidth", u"1"},    {u"ScrollBars", u"ssNone"},
      {u"BorderStyle", u"bsSingle"}, {u"TabStop", u"True"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPropValue(Grid, c.name), c.value);
  // The set is read as an ordinal, so it is compared with the bits of the expected options and not
  // with text as the other properties are.
  EXPECT_EQ(GetOrdProp(Grid, u"Options"), static_cast<Int64>(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine,
                                                                          goHorzLine, goRangeSelect, goCanReverse}
                                                             .Bits()));
  SetPropValue(Grid, u"ColCount", u"8");
  EXPECT_EQ(Grid->ColCount(), 8);
  EXPECT_FALSE(GetPropInfo(Grid, u"VisibleColCount")->IsWritable());
}

// The options go into a form stream by their names, as every named set does, and come back.
TEST_F(DrawGridTest, TheOptionsAreStreamedByTheirNames) {
  // These two options are not among the defaults that the new grid below starts with, so equal
  // options at the end can only have come from the stream.
  Grid->SetOptions(TGridOptions{goEditing, goThumbTracking});
  TMemoryStream stream;
  TWriter(stream).WriteRootComponent(Grid);
  const std::string bytes(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
  EXPECT_NE(bytes.find("goEditing"), std::string::npos);
  EXPECT_NE(bytes.find("goThumbTracking"), std::string::npos);
  auto* other = NewComponent<TTestDrawGrid>(Form);
  stream.SetPosition(0);
  TReader(stream).ReadRootComponent(other);
  EXPECT_EQ(other->Options(), Grid->Options());
}

// A form stream of the older form holds the options' elements as their numbers: the stream
// the grid writes, with each name replaced by its ordinal.
std::vector<Byte> OptionsStreamWithNumbers(TssDrawGrid* grid) {
  TMemoryStream written;
  TWriter(written).WriteRootComponent(grid);
  const std::vector<Byte> bytes(written.Memory(), written.Memory() + written.Size());
  // A property name is stored as a length byte and its letters, here 7 and "Options". The hex
  // escape ends before the O because that is no hex digit; a name starting with A to F would be
  // swallowed into it.
  const std::string key = "\x07Options";
  const auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end()) + key.size();
  EXPECT_EQ(*at, vaSet);
  // Steps over the names one by one: each is a length byte and that many letters, so "goEditing"
  // moves the position on by 1 + 9 = 10. The empty string that closes the set has length 0 and
  // stops the walk.
  auto end = at + 1;
  while (*end != 0) end += 1 + *end;
  TMemoryStream numbers;
  TWriter writer(numbers);
  writer.WriteValue(vaSet);
  // goCanReverse is the upper end of the loop, so an option with a higher ordinal would be left
  // out of the stream.
  for (Integer bit = 0; bit <= goCanReverse; ++bit) {
    if (grid->Options().Contains(static_cast<TGridOption>(bit))) writer.WriteStr(IntToStr(bit));
  }
  // The set has no count; the empty string is what ends it for the reader.
  writer.WriteStr(String());
  // The old bytes are kept up to the value's type byte, which the new value brings itself, and
  // again from just after the old closing zero, since the new value has its own. Keeping either
  // twice would shift all that follows.
  std::vector<Byte> patched(bytes.begin(), at);
  patched.insert(patched.end(), numbers.Memory(), numbers.Memory() + numbers.Size());
  patched.insert(patched.end(), end + 1, bytes.end());
  return patched;
}

TEST_F(DrawGridTest, OptionsStreamedAsNumbersReadBackToTheSameOptions) {
  // From the empty set, where the terminator follows the type byte at once, to sixteen options
  // together, which takes in ordinals of one and of two digits.
  const TGridOptions cases[] = {
      {},
      {goFixedVertLine},
      {goEditing, goThumbTracking},
      {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected, goRowSizing,
       goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect, goAlwaysShowEditor, goThumbTracking,
       goCanReverse},
  };
  for (const TGridOptions& options : cases) {
    SCOPED_TRACE(options.Bits());
    Grid->SetOptions(options);
    const std::vector<Byte> bytes = OptionsStreamWithNumbers(Grid);
    const std::string text(bytes.begin(), bytes.end());
    // Proves the patch took effect. A name left behind could be read the usual way, and the test
    // would pass without trying the numbers.
    for (const String& name : GetPropInfo(Grid, u"Options")->EnumNames) {
      ASSERT_EQ(text.find(StringToUtf8(name)), std::string::npos) << "no option goes by its name";
    }
    TMemoryStream stream;
    stream.Write(bytes.data(), static_cast<Integer>(bytes.size()));
    stream.SetPosition(0);
    auto* other = NewComponent<TTestDrawGrid>(Form);
    // Starts from a set that equals none of the cases, so options that were not read would show.
    // In the empty case it also proves that reading clears what was there.
    other->SetOptions({goRowSizing});
    TReader(stream).ReadRootComponent(other);
    EXPECT_EQ(other->Options(), Grid->Options());
  }
}

TEST_F(DrawGridTest, DrawCellIsAskedForEachShownCellWithItsRectangleAndState) {
  std::map<std::pair<Integer, Integer>, std::pair<TRect, TGridDrawState>> drawn;
  Grid->OnDrawCell = [&](TObject* sender, Integer col, Integer row, TRect rect, TGridDrawState state) {
    EXPECT_EQ(sender, Grid);
    drawn[{col, row}] = {rect, state};
  };
  Form->PaintWindowNow();
  // Five columns by five rows. The size is checked before the lookups below because the map's
  // operator[] would add an entry for a cell that was never drawn.
  EXPECT_EQ(drawn.size(), 25u);
  EXPECT_EQ((drawn[{0, 0}].first), Grid->CellRect(0, 0));
  EXPECT_EQ((drawn[{2, 3}].first), Grid->CellRect(2, 3));
  EXPECT_TRUE((drawn[{0, 2}].second.Contains(gdFixed)));
  EXPECT_TRUE((drawn[{1, 1}].second.Contains(gdSelected)));
  EXPECT_FALSE((drawn[{2, 2}].second.Contains(gdFixed)));
}

TEST_F(DrawGridTest, WithoutDrawCellTheDefaultDrawingLeavesTheCellsEmpty) {
  Form->PaintWindowNow();
  // Backgrounds and lines, and in a cell nothing but its colour.
  EXPECT_EQ(ClientPixel(Form, {64, 40}), ColorToRGB(clBlack));
  // With columns 64 wide and lines of one pixel, column 0 covers x 0 to 63, the line is at 64 and
  // column 2 covers 130 to 193. So 160 lies in an ordinary cell and 30 in a fixed one.
  EXPECT_EQ(ClientPixel(Form, {160, 40}), ColorToRGB(clWindow));
  EXPECT_EQ(ClientPixel(Form, {30, 40}), ColorToRGB(clBtnFace));
  Grid->OnDrawCell = [&](TObject*, Integer col, Integer row, TRect rect, TGridDrawState) {
    if (col != 2 || row != 1) return;
    Grid->Canvas()->Brush()->SetColor(clRed);
    Grid->Canvas()->FillRect(rect);
  };
  Form->PaintWindowNow();
  EXPECT_EQ(ClientPixel(Form, {160, 40}), ColorToRGB(clRed));
}

TEST_F(DrawGridTest, ARefusedCellKeepsTheCurrentCellAndStopsTheArrows) {
  ShowAndFocus();
  std::vector<std::pair<Integer, Integer>> asked;
  Grid->OnSelectCell = [&](TObject*, Integer col, Integer row, bool& canSelect) {
    asked.push_back({col, row});
    canSelect = col != 3;
  };
  // The current cell starts at (1, 1). The first Right asks for column 2 and gets it; the second
  // asks for column 3, is refused and stays.
  Word key = VK_RIGHT;
  Grid->KeyDown(key, {});
  EXPECT_EQ(Grid->Col(), 2);
  // KeyDown takes the key by reference and may change it, so it is loaded again.
  key = VK_RIGHT;
  Grid->KeyDown(key, {});
  EXPECT_EQ(Grid->Col(), 2);
  // The refused press is in another row as well. The row must stay at 1: a refusal keeps the whole
  // cell, not just the column.
  Press(Center(Grid->CellRect(3, 2)));
  Release(Center(Grid->CellRect(3, 2)));
  EXPECT_EQ((TGridCoord{Grid->Col(), Grid->Row()}), (TGridCoord{2, 1}));
  EXPECT_EQ(asked.front(), (std::pair<Integer, Integer>{2, 1}));
  EXPECT_EQ(asked.back(), (std::pair<Integer, Integer>{3, 2}));
}

TEST_F(DrawGridTest, ARowSelectDragWithinTheRowDoesNotAskAgain) {
  Grid->SetOptions(Grid->Options() + TGridOptions{goRowSelect});
  ShowAndFocus();
  Integer asked = 0;
  Grid->OnSelectCell = [&](TObject*, Integer, Integer, bool&) { ++asked; };
  Press(Center(Grid->CellRect(2, 2)));
  // The press may ask by itself, so the count after it is the baseline. Dragging over columns 3
  // and 4 of row 2 must add nothing, and only the step to row 3 asks again.
  const Integer afterPress = asked;
  Drag(Center(Grid->CellRect(3, 2)));
  Drag(Center(Grid->CellRect(4, 2)));
  EXPECT_EQ(asked, afterPress);
  Drag(Center(Grid->CellRect(4, 3)));
  Release(Center(Grid->CellRect(4, 3)));
  EXPECT_GT(asked, afterPress);
  EXPECT_TRUE(static_cast<bool>(Grid->OnSelectCell));
  EXPECT_EQ(Grid->Row(), 3);
}

TEST_F(DrawGridTest, MouseToCellAnswersMinusOneOutsideTheCells) {
  struct Case {
    TPoint at;
    Integer col, row;
  };
  // In the last two cases one coordinate is still over the cells: y 40 is in row 1, and x 100 in
  // column 1. Both answers must be -1 all the same.
  const Case cases[] = {
      {{10, 10}, 0, 0},
      {{100, 40}, 1, 1},
      {{Grid->CellRect(4, 0).Right + 5, 40}, -1, -1},
      {{100, Grid->CellRect(0, 4).Bottom + 5}, -1, -1},
  };
  for (const Case& c : cases) {
    // 7 is no expected answer, so a result that was never written would be noticed.
    Integer col = 7;
    Integer row = 7;
    Grid->MouseToCell(c.at.X, c.at.Y, col, row);
    EXPECT_EQ((std::pair<Integer, Integer>{col, row}), (std::pair<Integer, Integer>{c.col, c.row})) << c.at.X;
  }
}

TEST_F(DrawGridTest, TheEditorAsksForTheTextOnLoadAndStoresEveryChange) {
  Grid->SetOptions(Grid->Options() + TGridOptions{goEditing});
  ShowAndFocus();
  Integer loads = 0;
  std::vector<String> stored;
  Grid->OnGetEditText = [&](TObject*, Integer, Integer, String& value) {
    ++loads;
    value = u"x";
  };
  Grid->OnGetEditMask = [&](TObject*, Integer col, Integer, String& value) { value = col == 1 ? u"999" : u""; };
  Grid->OnSetEditText = [&](TObject*, Integer, Integer, const String& value) { stored.push_back(value); };
  EXPECT_EQ(Grid->QueryEditMask(1, 1), u"999");
  Grid->SetEditorMode(true);
  Application()->ProcessMessages();
  EXPECT_EQ(loads, 1);
  TssInplaceEdit* editor = Grid->InplaceEditor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->Text(), u"x");
  editor->Perform(WM_CHAR, u'y', 0);
  ASSERT_FALSE(stored.empty());
  // What is stored is the editor's whole text, not the typed character alone.
  EXPECT_EQ(stored.back(), editor->Text());
  const std::size_t beforeHide = stored.size();
  // Nothing is typed here, yet the key must store the text once more. Opening the editor again
  // then asks for the text anew, which takes loads from 1 to 2.
  Word key = VK_DOWN;
  Grid->KeyDown(key, {});
  EXPECT_GT(stored.size(), beforeHide);
  Grid->SetEditorMode(true);
  Application()->ProcessMessages();
  EXPECT_EQ(loads, 2);
}

TEST_F(DrawGridTest, MovesAndScrollingRaiseTheirEvents) {
  std::vector<std::pair<Integer, Integer>> columns;
  std::vector<std::pair<Integer, Integer>> rows;
  Integer topLeft = 0;
  Grid->OnColumnMoved = [&](TObject*, Integer from, Integer to) { columns.push_back({from, to}); };
  Grid->OnRowMoved = [&](TObject*, Integer from, Integer to) { rows.push_back({from, to}); };
  Grid->OnTopLeftChanged = [&](TObject*) { ++topLeft; };
  // The colour marks column 1, to show that a column's attributes travel with it to position 3.
  Grid->SetColColor(1, clRed);
  Grid->DoColumnMoved(1, 3);
  Grid->DoRowMoved(2, 1);
  EXPECT_EQ(Grid->GetColColor(3), clRed);
  EXPECT_EQ(columns, (std::vector<std::pair<Integer, Integer>>{{1, 3}}));
  EXPECT_EQ(rows, (std::vector<std::pair<Integer, Integer>>{{2, 1}}));
  // Fifty rows leave room to scroll to row 10. Growing the grid and scrolling it must together
  // raise the event just once.
  Grid->SetRowCount(50);
  Grid->SetTopRow(10);
  EXPECT_EQ(topLeft, 1);
}

}  // namespace
