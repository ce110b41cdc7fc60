#include <gtest/gtest.h>

#include <vector>

#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/ExtCtrls.h"
#include "screen/grids/ssDBGrid.h"
#include "screen/grids/ssVirDBGrid.h"
#include "tests/screen/ZoomTestSupport.h"

namespace {

using zoom_test::ZoomTest;

std::vector<Integer> ColumnWidths(const TssCustomDBGrid* grid) {
  std::vector<Integer> widths;
  for (Integer i = 0; i < grid->Columns()->Count(); ++i) widths.push_back(grid->Columns()->Items(i)->Width());
  return widths;
}

// Both data grids with two columns of their own and a font of their own, beside a panel with
// the same font that shows what the zoom does to a control's own font.
TEST_F(ZoomTest, DataGridsScaleTheirColumnsAndTheirFontAndComeBack) {
  Screen()->SetPixelsPerInch(120);
  const auto restore = ScopeExit([] { Screen()->SetPixelsPerInch(96); });
  auto* panel = NewComponent<TPanel>(Form);
  panel->SetParent(Form);
  panel->Font()->SetHeight(-16);
  std::vector<TssCustomDBGrid*> grids = {NewComponent<TssVirtualDBGrid>(Form), NewComponent<TssDBGrid>(Form)};
  for (TssCustomDBGrid* grid : grids) {
    grid->SetParent(Form);
    grid->Font()->SetHeight(-16);
    grid->Columns()->Add()->SetWidth(50);
    grid->Columns()->Add()->SetWidth(70);
  }
  TssFormResize& engine = MakeEngine();
  engine.ChangeSize(1280, true);
  for (TssCustomDBGrid* grid : grids) {
    EXPECT_EQ(ColumnWidths(grid), (std::vector<Integer>{80, 112})) << StringToUtf8(grid->ClassName());
    EXPECT_EQ(grid->Font()->Height(), panel->Font()->Height()) << StringToUtf8(grid->ClassName());
  }
  engine.ChangeSize(800, true);
  for (TssCustomDBGrid* grid : grids) {
    EXPECT_EQ(ColumnWidths(grid), (std::vector<Integer>{50, 70})) << StringToUtf8(grid->ClassName());
    EXPECT_EQ(grid->Font()->Height(), -16) << StringToUtf8(grid->ClassName());
  }
}

}  // namespace
