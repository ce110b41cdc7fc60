#pragma once
// The painting of TssCustomGrid: its standard lines, the own line pens of columns and rows,
// the cells of the four areas (fixed corner, column headings, row headings, scrolling
// cells) with their colours, fonts, raised fixed frames and focus, the outer and inner
// border lines of cells, and the area beyond the cells.

#include "platform/vcl/Canvas.h"
#include "screen/ssGrids.h"

class TssGridPainter {
 public:
  explicit TssGridPainter(TssCustomGrid& Grid);

  void Paint();

 private:
  TssCustomGrid& FGrid;
  TCanvas& FCanvas;
  TGridMetrics FInfo;
};
