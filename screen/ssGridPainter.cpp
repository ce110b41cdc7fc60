/*
 * Paints a grid row by row, left to right: a cell with a non-empty rectangle is filled with its
 * colour first and then drawn by the grid over that ground.
 */
#include "screen/ssGridPainter.h"

TssGridPainter::TssGridPainter(TssCustomGrid& Grid) : FGrid(Grid), FCanvas(*Grid.Canvas()) {
  FGrid.ComputeDrawInfo(FInfo);
}

void TssGridPainter::Paint() {
  for (Integer row = 0; row < FGrid.RowCount(); ++row) {
    for (Integer col = 0; col < FGrid.ColCount(); ++col) {
      const TRect r = FGrid.CellRect(col, row);
      if (r.IsEmpty()) continue;
      FCanvas.Brush()->SetColor(FGrid.GetCellColor(col, row));
      FCanvas.FillRect(r);
      FGrid.PaintCell(col, row, r, {});
    }
  }
}
