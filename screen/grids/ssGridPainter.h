#pragma once
// The painting of TssCustomGrid: its standard lines and the own line pens of columns (at
// their right edge) and rows (at their bottom edge), the cells of the four areas (fixed
// corner, column headings, row headings, scrolling cells) with their colours, fonts, raised
// fixed frames and focus, the outer and inner border lines of cells, and the area beyond
// the cells. Only cells whose paint rectangle meets the clip region are painted.

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphics.h"
#include "screen/grids/ssGrids.h"

// The canvas pen of the grid's own lines: solid, and geometric with flat ends and mitred
// joins when wider than one pixel.
void SetGridLinePen(TCanvas& Canvas, Integer Width, TColor Color);

// The client area beyond the last column and below the last row, in Color.
void FillBeyondCells(TCanvas& Canvas, const TGridMetrics& Info, TColor Color);

// An area's lines of both directions: with horizontal lines on, they go last, over the
// vertical ones; otherwise the vertical ones go last.
template <class TVertical, class THorizontal>
void PaintBothDirections(bool DoHorz, TVertical Vertical, THorizontal Horizontal) {
  if (DoHorz) {
    Vertical();
    Horizontal();
    return;
  }
  Horizontal();
  Vertical();
}

class TssGridPainter {
 public:
  explicit TssGridPainter(TssCustomGrid& Grid);

  void Paint();

  // The frame flags of fixed cells (first and second set) and the line widths in effect.
  struct TFixedEdges {
    Cardinal Flags1;
    Cardinal Flags2;
    Integer Ev;
    Integer Eh;
  };
  // The raised inner edges of a fixed cell at D (Row indexes the grid's row store and
  // heights); a side whose line has a zero-width pen (this cell's for right and bottom, the
  // shown one before for left and top) has no edge.
  static void PaintFixedEdges(TssCustomGrid& Grid, Integer Col, Integer Row, const TRect& D,
                              const TFixedEdges& Edges);

 private:
  struct TBounds {
    Integer Value[4];  // left, top, right, bottom
  };
  struct TWidths {
    Integer lw, tw, rw, bw;
  };

  void PaintAreaLines(bool DoHorz, bool DoVert, Integer Col, Integer Row, const TBounds& Bounds, TColor OnColor,
                      TColor OffColor);
  void PaintAxisLines(const TGridAxisMetrics& Axis, Integer Cell, int Major, TColor Color, const TBounds& Bounds);
  void PaintAreaCells(Integer ACol, Integer ARow, Integer StartX, Integer StartY, Integer EndX, Integer EndY,
                      TGridDrawState IncludeState);
  TRect PaintRect(Integer Col, Integer Row, const TRect& Where, Integer StartX, Integer StartY);
  void PaintFixedFrame(Integer Col, Integer Row, const TRect& D);
  void PaintOuterLines(Integer Col, Integer Row, const TRect& Where);
  void PaintEditorOuterLines(Integer Col, Integer Row, const TRect& Where);
  void PaintInnerLines(Integer Col, Integer Row, const TRect& Where);
  TWidths SideWidths(Integer Col, Integer Row, Integer Horizontal, Integer Vertical);
  // The offsets of the outer lines' right and bottom segments (V, K) and how much shorter
  // they are drawn (S, F).
  Integer RightShift(Integer Width) const;
  Integer BottomShift(Integer Width) const;
  Integer RightShorten(const TWidths& w) const;
  Integer BottomShorten(const TWidths& w) const;
  void Segment(const TPen* Side, Integer Width, TPoint From, TPoint To);

  const TPen* ColPen(Integer Col);
  const TPen* RowPen(Integer Row);
  const TPen* OuterSide(Integer Col, Integer Row, int Side);
  const TPen* InnerSide(Integer Col, Integer Row, int Side);
  bool Has(TGridOption Option) const { return FGrid.Options().Contains(Option); }

  TssCustomGrid& FGrid;
  TCanvas& FCanvas;
  TGridMetrics FInfo;
  Integer Ev = 0;  // the vertical lines' width
  Integer Eh = 0;  // the horizontal lines' width
  Cardinal Flags1 = 0;
  Cardinal Flags2 = 0;
};
