/*
 * Checks that the form's resize engine scales a string grid's column widths and row heights and
 * restores them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "screen/grids/ssStringGrid.h"
#include "tests/screen/ZoomTestSupport.h"

namespace {

using zoom_test::ZoomTest;

TEST_F(ZoomTest, AStringGridsColumnsAndRowsScaleAndComeBack) {
  auto* grid = NewComponent<TssStringGrid>(Form);
  grid->SetParent(Form);
  grid->SetColCount(2);
  grid->SetRowCount(2);
  grid->SetColWidths(1, 33);
  TssFormResize& engine = MakeEngine();
  engine.ChangeSize(1280, true);
  // 1280 / 800 is 1.6: 64 gives 102.4 and 33 gives 52.8, both cut to whole pixels; the way back
  // must still end at 64 and 33.
  EXPECT_EQ((std::vector<Integer>{grid->GetColWidths(0), grid->GetColWidths(1)}), (std::vector<Integer>{102, 52}));
  EXPECT_EQ(grid->GetRowHeights(1), 38);
  engine.ChangeSize(800, true);
  EXPECT_EQ((std::vector<Integer>{grid->GetColWidths(0), grid->GetColWidths(1)}), (std::vector<Integer>{64, 33}));
  EXPECT_EQ(grid->GetRowHeights(1), 24);
}

}  // namespace
