#pragma once
// The painting of TssDBGrid in smooth mode: the virtual rows drawn from the grid's top virtual
// row on, each column and row line with the column's or virtual row's own pen, the cells of
// the four areas (fixed corner, titles, indicators, data) with the raised edges of fixed
// cells, texts standing at the bottom of their cells, and the grid's own indicator images.
// Texts on a colour the device cannot show purely are drawn on one bitmap shared by all
// TssDBGrid objects and copied.

#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Graphics.h"
#include "screen/grids/ssGrids.h"

class TssDBGrid;

class TssDBGridPainter {
 public:
  explicit TssDBGridPainter(TssDBGrid& Grid);

  void Paint();

  // One cell's contents; ARow is the grid row (title rows, then the link's buffer rows).
  static void PaintCell(TssDBGrid& Grid, Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState);
  // The text at the cell's bottom; on a colour that is not pure, top-aligned with DY through
  // the shared bitmap.
  static void DrawCellText(TCanvas& Canvas, const TRect& ARect, Integer DX, Integer DY, const String& Text,
                           TAlignment Alignment);

 private:
  struct TBounds {
    Integer Value[4];  // left, top, right, bottom
  };
  // A line of one axis: where it lies, its own pen (nullptr for the grid's) and the width.
  struct TLine {
    Integer Pos;
    const TPen* Own;
    Integer Width;
  };

  void PaintAreaLines(bool DoHorz, bool DoVert, Integer Col, Integer Row, const TBounds& Bounds, TColor OnColor,
                      TColor OffColor);
  void PaintLines(const TGridAxisMetrics& Axis, bool Vertical, Integer Start, const TBounds& Bounds, bool On,
                  TColor Color);
  void PaintCells(Integer ACol, Integer ARow, Integer StartX, Integer StartY, Integer EndX, Integer EndY,
                  TColor AreaColor, TGridDrawState IncludeState);
  void PaintFocus();
  const TPen* ColPen(Integer Col) const;
  const TPen* RowPen(Integer Row) const;

  TssDBGrid& FGrid;
  TCanvas& FCanvas;
  TGridMetrics FInfo;
  Integer FEv = 0;  // the vertical lines' width in effect
  Integer FEh = 0;  // the horizontal lines' width in effect
  // The sides of a fixed cell's raised edges, as BF_ flags by the grid's column and row
  // lines: FFlags1 the right and bottom sides, FFlags2 the left and top.
  Cardinal FFlags1 = 0;
  Cardinal FFlags2 = 0;
  TGridRect FSelection;
  // The lines of one axis of one area, reserved once for the paint.
  std::vector<TLine> FLines;
};

// The bitmap for texts on colours that are not pure, held while a TssDBGrid lives: created
// with the first holder, freed with the last.
class TssDBGridTextBitmap {
 public:
  TssDBGridTextBitmap();
  ~TssDBGridTextBitmap();
  TssDBGridTextBitmap(const TssDBGridTextBitmap&) = delete;
  TssDBGridTextBitmap& operator=(const TssDBGridTextBitmap&) = delete;

  // nullptr while no grid lives.
  static TBitmap* Bitmap();
};
