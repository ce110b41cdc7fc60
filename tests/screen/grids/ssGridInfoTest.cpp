/*
 * Checks the tables in which a grid keeps its column and cell settings, together with the small
 * helpers for extent blocks and rectangles. An extent block holds its count in slot 0 and the
 * entries from slot 1, and the helpers change the vector in place. The column and cell tables work
 * through a cursor: SetCol, and SetRow for cells, choose the record that the following getters and
 * setters use. Fonts, pens and line sets go in as copies, so the tests change or compare the
 * source afterwards.
 */
#include "screen/grids/ssGridInfo.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(GridExtentsTest, SetExtentCountKeepsEntriesFillsNewOnesAndReleasesAtZero) {
  TExtents extents = {3, 10, 20, 30};
  SetExtentCount(extents, 5, 64);
  EXPECT_EQ(extents, (TExtents{5, 10, 20, 30, 64, 64}));
  SetExtentCount(extents, 2, 64);
  EXPECT_EQ(extents, (TExtents{2, 10, 20}));
  // Zero entries is the empty vector and not {0}; SameExtents further down tells the two forms
  // apart.
  SetExtentCount(extents, 0, 64);
  EXPECT_TRUE(extents.empty());
}

TEST(GridExtentsTest, ResizeErrorsLeaveTheBlockAsItWas) {
  struct Case {
    const char* name;
    Integer index;
    Integer amount;
    const char16_t* message;
  };
  // Each case breaks one limit of a block of 3. The last asks for 3 + (MaxGridExtentCount - 3),
  // which is exactly MaxGridExtentCount and already refused.
  const std::vector<Case> cases = {
      {"index beyond the count", 4, 1, u"グリッドインデックス が範囲を超えています"},
      {"negative index", -1, 1, u"グリッドインデックス が範囲を超えています"},
      {"more deleted than exist", 3, -4, u"削除する行または列が多すぎます"},
      {"too large", 3, MaxGridExtentCount - 3, u"グリッドが大きすぎます"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TExtents extents = {3, 10, 20, 30};
    try {
      ResizeExtents(extents, c.index, c.amount, 64);
      ADD_FAILURE() << "no error";
    } catch (const EInvalidGridOperation& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(extents, (TExtents{3, 10, 20, 30}));
  }
}

TEST(GridExtentsTest, MoveShiftsTheSlotsBetweenAndSameExtentsComparesCounts) {
  TExtents extents = {4, 1, 2, 3, 4};
  // Positions are counted from 1, like the slots. Moving 1 to 3 pulls the entries 2 and 3 one slot
  // down and puts the entry 1 behind them; slot 4 is untouched.
  MoveExtentEntry(extents, 1, 3);
  EXPECT_EQ(extents, (TExtents{4, 2, 3, 1, 4}));
  MoveExtentEntry(extents, 4, 1);
  EXPECT_EQ(extents, (TExtents{4, 4, 2, 3, 1}));
  TExtents none;
  MoveExtentEntry(none, 1, 2);
  EXPECT_TRUE(none.empty());

  EXPECT_TRUE(SameExtents({}, {}));
  EXPECT_FALSE(SameExtents({}, {0}));
  EXPECT_TRUE(SameExtents({2, 5, 6}, {2, 5, 6}));
  EXPECT_FALSE(SameExtents({2, 5, 6}, {2, 5, 7}));
  EXPECT_FALSE(SameExtents({1, 5}, {2, 5, 6}));
}

TEST(GridRectTest, RectXorPartsCoversWhatLiesInExactlyOneRectangle) {
  struct Case {
    const char* name;
    TRect r1, r2;
    std::vector<TRect> parts;
  };
  // The order of the parts counts: left, top, right and bottom strip for the overlap, whose areas
  // 50 + 25 + 50 + 25 equal 100 + 100 less twice the shared 25. Without an overlap the two
  // rectangles themselves fill the first two places.
  const std::vector<Case> cases = {
      {"overlapping",
       Rect(0, 0, 10, 10),
       Rect(5, 5, 15, 15),
       {Rect(0, 0, 5, 10), Rect(5, 0, 10, 5), Rect(10, 5, 15, 15), Rect(5, 10, 10, 15)}},
      {"disjoint", Rect(0, 0, 4, 4), Rect(10, 10, 12, 12), {Rect(0, 0, 4, 4), Rect(10, 10, 12, 12), {}, {}}},
      {"touching", Rect(0, 0, 4, 4), Rect(4, 0, 8, 4), {Rect(0, 0, 4, 4), Rect(4, 0, 8, 4), {}, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRect parts[4];
    RectXorParts(c.r1, c.r2, parts);
    EXPECT_EQ(std::vector<TRect>(std::begin(parts), std::end(parts)), c.parts);
  }
  TRect parts[4];
  RectXorParts(Rect(0, 0, 10, 10), Rect(0, 0, 10, 10), parts);
  for (const TRect& part : parts) EXPECT_TRUE(part.IsEmpty());
  EXPECT_EQ(MakeGridRect({5, 1}, {2, 7}), (TGridRect{2, 1, 5, 7}));
  // The right and bottom of a grid rectangle belong to it, unlike those of a TRect, so column 5
  // and row 7 are inside.
  EXPECT_TRUE(CellInGridRect(5, 7, {2, 1, 5, 7}));
  EXPECT_FALSE(CellInGridRect(6, 7, {2, 1, 5, 7}));
}

TEST(GridColInfoTest, ReadsBeyondTheCountAnswerDefaultsButAlignmentRaises) {
  TssGridColInfo info;
  info.SetCount(3);
  info.SetCol(3);
  EXPECT_EQ(info.Color(), NoGridColor);
  EXPECT_EQ(info.ImeMode(), imDontCare);
  EXPECT_EQ(info.Font(), nullptr);
  // A write past the end is dropped without an error; the last column, read below, still has no
  // colour.
  info.SetColor(clRed);
  EXPECT_THROW(info.Alignment(), EListError);
  info.SetCol(-1);
  EXPECT_THROW(info.Color(), EListError);
  info.SetCol(2);
  EXPECT_EQ(info.Alignment(), taLeftJustify);
  EXPECT_EQ(info.Color(), NoGridColor);
}

TEST(GridColInfoTest, FontsAreCopiesAndMoveCarriesTheRecord) {
  TssGridColInfo info;
  info.SetCount(4);
  TFont font;
  font.SetColor(clRed);
  info.SetCol(1);
  info.SetFont(&font);
  font.SetColor(clBlue);
  ASSERT_NE(info.Font(), nullptr);
  EXPECT_EQ(info.Font()->Color(), clRed);
  info.SetColor(clYellow);
  info.Move(1, 3);
  info.SetCol(3);
  EXPECT_EQ(info.Color(), clYellow);
  EXPECT_NE(info.Font(), nullptr);
  info.SetCol(1);
  EXPECT_EQ(info.Color(), NoGridColor);
  info.SetCol(3);
  info.SetFont(nullptr);
  EXPECT_EQ(info.Font(), nullptr);
  info.SetCount(2);
  EXPECT_EQ(info.Count(), 2);
}

TEST(GridCellInfoTest, ANewTableIsFiveByFiveAndRowsNeedColumns) {
  TComponentPtr<TComponent> grid = MakeComponent<TComponent>(nullptr);
  TssGridCellInfo info(grid.get());
  EXPECT_EQ(info.ColCount(), 5);
  EXPECT_EQ(info.RowCount(), 5);
  info.SetCol(4);
  info.SetRow(4);
  EXPECT_EQ(info.Color(), NoGridColor);
  EXPECT_EQ(info.Font(), nullptr);

  TssGridCellInfo empty(grid.get());
  empty.SetColCount(0);
  // Without columns there is nothing to hang rows on, so the 3 is dropped and not remembered: two
  // columns added later still have no rows.
  empty.SetRowCount(3);
  EXPECT_EQ(empty.RowCount(), 0);
  empty.SetColCount(2);
  EXPECT_EQ(empty.ColCount(), 2);
  EXPECT_EQ(empty.RowCount(), 0);
}

TEST(GridCellInfoTest, MovesCarryCellsAndLineSetsAreComponentsOfTheGrid) {
  TComponentPtr<TComponent> grid = MakeComponent<TComponent>(nullptr);
  TssGridCellInfo info(grid.get());
  info.SetCol(1);
  info.SetRow(2);
  info.SetColor(clRed);
  info.MoveRow(2, 4);
  info.SetRow(4);
  EXPECT_EQ(info.Color(), clRed);
  info.MoveCol(1, 3);
  info.SetCol(3);
  EXPECT_EQ(info.Color(), clRed);

  TssCellLine line(nullptr);
  TPen pen;
  pen.SetWidth(2);
  line.SetBottomLine(&pen);
  info.SetCellOuterLine(&line);
  // The stored copy is a component owned by the grid, so the grid's component count shows when the
  // copy is made and when it is freed.
  EXPECT_EQ(grid->ComponentCount(), 1);
  ASSERT_NE(info.CellOuterLine(), nullptr);
  EXPECT_EQ(info.CellOuterLine()->BottomLine()->Width(), 2);
  EXPECT_TRUE(info.isLineSetting());
  info.SetCellOuterLine(nullptr);
  EXPECT_EQ(grid->ComponentCount(), 0);
  EXPECT_FALSE(info.isLineSetting());

  info.SetCellOuterLine(&line);
  info.SetColCount(0);
  EXPECT_EQ(grid->ComponentCount(), 0);
}

TEST(GridCellInfoTest, AnInnerLineSetDecidesEvenWithoutPens) {
  TComponentPtr<TComponent> grid = MakeComponent<TComponent>(nullptr);
  TssGridCellInfo info(grid.get());
  TssCellLine outer(nullptr);
  TPen pen;
  outer.SetLeftLine(&pen);
  TssCellLine inner(nullptr);
  info.SetCol(1);
  info.SetRow(1);
  info.SetCellOuterLine(&outer);
  info.SetCellInnerLine(&inner);
  // The inner set has no pens and still hides the outer set's left pen from isLineSetting.
  EXPECT_FALSE(info.isLineSetting());
  info.SetCol(5);
  EXPECT_FALSE(info.isLineSetting());
  EXPECT_EQ(info.CellOuterLine(), nullptr);
}

TEST(CellLineTest, AssignCopiesSideBySideAndRefusesOtherSources) {
  TssCellLine source(nullptr);
  TPen pen;
  pen.SetColor(clRed);
  source.SetLeftLine(&pen);
  TssCellLine line(nullptr);
  line.SetUpperLine(&pen);
  line.SetRightLine(&pen);
  // Sides the source lacks are cleared too, which is why the upper and right pens set above must
  // be gone.
  line.Assign(&source);
  EXPECT_EQ(line.UpperLine(), nullptr);
  EXPECT_EQ(line.BottomLine(), nullptr);
  EXPECT_EQ(line.RightLine(), nullptr);
  ASSERT_NE(line.LeftLine(), nullptr);
  EXPECT_EQ(line.LeftLine()->Color(), clRed);
  EXPECT_NE(line.LeftLine(), source.LeftLine());
  EXPECT_THROW(line.Assign(&pen), EConvertError);
  EXPECT_THROW(line.Assign(nullptr), EConvertError);
}

TEST(CellLineTest, AReadSideReportsItsChangesOnce) {
  TssCellLine line(nullptr);
  TPen pen;
  line.SetUpperLine(&pen);
  std::vector<TObject*> senders;
  line.OnChange = [&](TObject* sender) { senders.push_back(sender); };
  // Reading a side twice must not hook it up twice, or the one colour change would reach OnChange
  // two times.
  line.UpperLine();
  line.UpperLine()->SetColor(clRed);
  EXPECT_EQ(senders, std::vector<TObject*>{&line});
  line.OnChange = nullptr;
  line.UpperLine()->SetColor(clBlue);
  EXPECT_EQ(senders.size(), 1u);
}

}  // namespace
