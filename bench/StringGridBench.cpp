// The string grid on a headless screen: a grid of 1,000 rows and 50 columns with a text in
// every cell, its 800 x 600 client area painted into the window's image buffer, and the grid
// scrolled down by a page (Page Down, the repaint included) from its top to its bottom.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/rtl/Convert.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/WinApi.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/vcl/backend/HeadlessBackend.h"
#include "screen/grids/ssStringGrid.h"
#include "tests/fixtures/FixtureFiles.h"

namespace {

constexpr Integer Rows = 1000;
constexpr Integer Cols = 50;

// A shown form holding the filled grid, whose client area (less its scroll bars) is 800 x 600.
class TGridScreen {
 public:
  TGridScreen() {
    fixtures::PinTestFonts();
    SetBackend(CreateHeadlessBackend({1280, 1024}));
    FForm = NewComponent<TForm>(Application(), CreateNewForm);
    FForm->SetBounds(0, 0, 900, 720);
    FGrid = NewComponent<TssStringGrid>(FForm);
    FGrid->SetParent(FForm);
    FGrid->SetBounds(0, 0, 800 + GetWindowMetric(SM_CXVSCROLL), 600 + GetWindowMetric(SM_CYHSCROLL));
    FGrid->Font()->SetName(u"ＭＳ ゴシック");
    FGrid->SetColCount(Cols);
    FGrid->SetRowCount(Rows);
    for (Integer row = 0; row < Rows; ++row) {
      for (Integer col = 0; col < Cols; ++col) FGrid->SetCells(col, row, u"市" + IntToStr(row) + u"-" + IntToStr(col));
    }
    FForm->Show();
    FForm->PaintWindowNow();
  }
  ~TGridScreen() {
    ResetApplication();
    SetBackend(nullptr);
  }
  TGridScreen(const TGridScreen&) = delete;
  TGridScreen& operator=(const TGridScreen&) = delete;

  TssStringGrid& Grid() { return *FGrid; }
  TForm& Form() { return *FForm; }

 private:
  TForm* FForm = nullptr;
  TssStringGrid* FGrid = nullptr;
};

void BM_PaintVisibleArea(benchmark::State& state) {
  TGridScreen screen;
  for (auto _ : state) {
    screen.Grid().Invalidate();
    screen.Form().Update();
  }
}
BENCHMARK(BM_PaintVisibleArea)->Unit(benchmark::kMillisecond);

void BM_ScrollOnePage(benchmark::State& state) {
  TGridScreen screen;
  TssStringGrid& grid = screen.Grid();
  for (auto _ : state) {
    if (grid.Row() == Rows - 1) {
      state.PauseTiming();
      grid.SetTopRow(grid.FixedRows());
      grid.SetRow(grid.FixedRows());
      screen.Form().Update();
      state.ResumeTiming();
    }
    grid.Perform(WM_KEYDOWN, VK_NEXT, 0);
    screen.Form().Update();
  }
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond);

}  // namespace
