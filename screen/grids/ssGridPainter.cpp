/*
 * Paints a grid in one pass: first the lines of the four areas, then their cells, then the focus
 * frame of a selected row and the space beyond the cells. The constructor measures the grid once,
 * and the later steps work from that snapshot of line widths and area ends. Own pens and border
 * lines come from the grid's column, row and cell stores, which are read through a current
 * position that has to be set before each lookup. Paint sets the frame flags before it walks the
 * cells, whose fixed frames need them.
 */
#include "screen/grids/ssGridPainter.h"

#include <algorithm>
#include <cstdlib>

#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Pens.h"
#include "platform/vcl/Region.h"

namespace {

enum TSide { UpperSide, BottomSide, LeftSide, RightSide };

// A cell without border lines has a null line object and gives null here, so callers need to test
// just the pen. A side value other than the first three falls through to the right line.
const TPen* SideOf(TssCellLine* line, int side) {
  if (line == nullptr) return nullptr;
  switch (side) {
    case UpperSide: return line->UpperLine();
    case BottomSide: return line->BottomLine();
    case LeftSide: return line->LeftLine();
    default: return line->RightLine();
  }
}

}  // namespace

void SetGridLinePen(TCanvas& Canvas, Integer Width, TColor Color) {
  TPen* pen = Canvas.Pen();
  pen->SetStyle(psSolid);
  pen->SetMode(pmCopy);
  pen->SetWidth(Width);
  pen->SetColor(Color);
  // A width of 0 or 1 stays with the plain pen set above; only wider lines need control over their
  // ends and corners.
  if (Width <= 1) return;
  LOGBRUSH brush;
  // LOGBRUSH takes an RGB value, so a system colour such as clWindow is resolved first.
  brush.lbColor = ColorToRGB(Color);
  pen->SetHandle(ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, static_cast<Cardinal>(Width),
                              brush, 0, nullptr));
}

// The right strip stops where the rows end and the lower strip spans the full width, so the two do
// not overlap. With cells ending at 300 by 200 in a client of 400 by 250 they are (300,0,400,200)
// and (0,200,400,250). Cells that reach the client's edge leave no strip on that side.
void FillBeyondCells(TCanvas& Canvas, const TGridMetrics& Info, TColor Color) {
  const TGridAxisMetrics& c = Info.ColAxis;
  const TGridAxisMetrics& r = Info.RowAxis;
  Canvas.Brush()->SetColor(Color);
  if (c.CellsEnd < c.ClientExtent) Canvas.FillRect(Rect(c.CellsEnd, 0, c.ClientExtent, r.CellsEnd));
  if (r.CellsEnd < r.ClientExtent) Canvas.FillRect(Rect(0, r.CellsEnd, c.ClientExtent, r.ClientExtent));
}

// Ev and Eh are 0 when no line option of their direction is on, because OwnAxisSpace then reports
// no line width. The metrics are not computed again later, so a painter fits one state of the grid
// and must be made anew after a change.
TssGridPainter::TssGridPainter(TssCustomGrid& Grid) : FGrid(Grid), FCanvas(*Grid.Canvas()) {
  FGrid.ComputeDrawInfo(FInfo);
  Ev = FInfo.ColAxis.LineWidth;
  Eh = FInfo.RowAxis.LineWidth;
}

// Null means that the column has no pen of its own. The lookup leaves the column store standing at
// Col, so code that reads the store afterwards has to set its column again.
const TPen* TssGridPainter::ColPen(Integer Col) {
  FGrid.FssGridColInfo->SetCol(Col);
  return FGrid.FssGridColInfo->Line();
}

const TPen* TssGridPainter::RowPen(Integer Row) {
  FGrid.FssGridRowInfo->SetRow(Row);
  return FGrid.FssGridRowInfo->Line();
}

// A cell outside the grid gives null, which lets callers ask for the neighbour past the last
// column or row without a check of their own.
const TPen* TssGridPainter::OuterSide(Integer Col, Integer Row, int Side) {
  if (Col < 0 || Row < 0 || Col >= FGrid.ColCount() || Row >= FGrid.RowCount()) return nullptr;
  FGrid.FssGridCellInfo->SetCol(Col);
  FGrid.FssGridCellInfo->SetRow(Row);
  return SideOf(FGrid.FssGridCellInfo->CellOuterLine(), Side);
}

const TPen* TssGridPainter::InnerSide(Integer Col, Integer Row, int Side) {
  FGrid.FssGridCellInfo->SetCol(Col);
  FGrid.FssGridCellInfo->SetRow(Row);
  return SideOf(FGrid.FssGridCellInfo->CellInnerLine(), Side);
}

void TssGridPainter::Paint() {
  const TGridAxisMetrics& c = FInfo.ColAxis;
  const TGridAxisMetrics& r = FInfo.RowAxis;
  const bool fixedHorz = Has(goFixedHorzLine);
  const bool fixedVert = Has(goFixedVertLine);
  if (Ev > 0 || Eh > 0) {
    // Silver lines would vanish on a silver grid, so gray replaces them there. Both colours are
    // resolved before the comparison, since a system colour can stand for silver too.
    const TColor lineColor = ColorToRGB(FGrid.Color()) == ColorToRGB(clSilver) ? clGray : clSilver;
    const TColor fixed = FGrid.FixedColor();
    // Each area starts its walk at its own first column and row: 0 for the fixed part of an axis,
    // LeftCol or TopRow for the scrolled part. With a fixed line option off, the lines of the
    // fixed areas take the fixed colour and blend into the headings.
    PaintAreaLines(fixedHorz, fixedVert, 0, 0, {{0, 0, c.FixedEnd, r.FixedEnd}}, clBlack, fixed);
    PaintAreaLines(fixedHorz, fixedVert, FGrid.LeftCol(), 0, {{c.FixedEnd, 0, c.CellsEnd, r.FixedEnd}}, clBlack, fixed);
    PaintAreaLines(fixedHorz, fixedVert, 0, FGrid.TopRow(), {{0, r.FixedEnd, c.FixedEnd, r.CellsEnd}}, clBlack, fixed);
    PaintAreaLines(Has(goHorzLine), Has(goVertLine), FGrid.LeftCol(), FGrid.TopRow(),
                   {{c.FixedEnd, r.FixedEnd, c.CellsEnd, r.CellsEnd}}, lineColor, FGrid.Color());
  } else if (Has(goVertLine) || Has(goHorzLine)) {
    // Both line widths are 0 here although a line option is on. The base pen then has width 0 and
    // draws nothing, so the walk yields lines just for columns and rows whose own pen has a width.
    const TColor lineColor = ColorToRGB(FGrid.Color()) == ColorToRGB(clSilver) ? clGray : clSilver;
    PaintAreaLines(Has(goHorzLine), Has(goVertLine), FGrid.LeftCol(), FGrid.TopRow(),
                   {{c.FixedEnd, r.FixedEnd, c.CellsEnd, r.CellsEnd}}, lineColor, FGrid.Color());
  }
  const Cardinal none = 0;
  // PaintAreaCells reads these flags for fixed cells, so they are set before the first area. With
  // only goFixedVertLine on, Flags1 is BF_RIGHT and Flags2 is BF_LEFT.
  Flags1 = (fixedVert ? Cardinal{BF_RIGHT} : none) | (fixedHorz ? Cardinal{BF_BOTTOM} : none);
  Flags2 = (fixedVert ? Cardinal{BF_LEFT} : none) | (fixedHorz ? Cardinal{BF_TOP} : none);
  // The two areas with scrolled columns start this many pixels left of the fixed end, while their
  // right limit stays at CellsEnd. The areas of fixed columns are not shifted.
  const Integer offset = FGrid.ColOffset();
  PaintAreaCells(0, 0, 0, 0, c.FixedEnd, r.FixedEnd, {gdFixed});
  PaintAreaCells(FGrid.LeftCol(), 0, c.FixedEnd - offset, 0, c.CellsEnd, r.FixedEnd, {gdFixed});
  PaintAreaCells(0, FGrid.TopRow(), 0, r.FixedEnd, c.FixedEnd, r.CellsEnd, {gdFixed});
  PaintAreaCells(FGrid.LeftCol(), FGrid.TopRow(), c.FixedEnd - offset, r.FixedEnd, c.CellsEnd, r.CellsEnd, {});
  // With goRowSelect on, PaintAreaCells draws no focus frame around the single cell; one frame
  // around the whole selection replaces it, drawn once the cells are done so that they cannot
  // cover it.
  if (!FGrid.Designing() && Has(goRowSelect) && FGrid.DefaultDrawing() && FGrid.HasInputFocus()) {
    FCanvas.DrawFocusRect(FGrid.GridRectToClientRect(FGrid.Selection(), false));
  }
  FillBeyondCells(FCanvas, FInfo, FGrid.Color());
}

// An area without width or height is skipped, as the corner and the column headings are when there
// are no fixed rows and the row axis has a FixedEnd of 0. A direction whose option is off is still
// walked, but in OffColor.
void TssGridPainter::PaintAreaLines(bool DoHorz, bool DoVert, Integer Col, Integer Row, const TBounds& Bounds,
                                    TColor OnColor, TColor OffColor) {
  if (Bounds.Value[2] <= Bounds.Value[0] || Bounds.Value[3] <= Bounds.Value[1]) return;
  auto vertical = [&] { PaintAxisLines(FInfo.ColAxis, Col, 0, DoVert ? OnColor : OffColor, Bounds); };
  auto horizontal = [&] { PaintAxisLines(FInfo.RowAxis, Row, 1, DoHorz ? OnColor : OffColor, Bounds); };
  PaintBothDirections(DoHorz, vertical, horizontal);
}

// Draws the lines of one direction by walking the columns (Major 0) or rows (Major 1). Bounds is
// indexed by direction: Value[Major] and Value[Major + 2] limit the walk, and the minor pair gives
// the ends of each line. With a start of 65, a line width of 1 and columns 64 wide, the lines
// stand at 129, 194 and so on.
void TssGridPainter::PaintAxisLines(const TGridAxisMetrics& Axis, Integer Cell, int Major, TColor Color,
                                    const TBounds& Bounds) {
  const Integer width = FGrid.GridLineWidth();
  auto basePen = [&] { SetGridLinePen(FCanvas, width, Color); };
  const int minor = 1 - Major;
  const Integer e = Axis.LineWidth;
  const Integer start = Bounds.Value[Major] + e / 2;
  Integer line = start + Axis.ExtentOf(Cell);
  const Integer endMajor = Bounds.Value[Major + 2] + e;
  const bool vertical = Major == 0;
  // Vertical lines lie in a fixed area when they start at the top of a grid with fixed rows,
  // horizontal ones when they start at the left of a grid with fixed columns. Own pens apply there
  // only if the fixed line option is on.
  const bool fixedArea = vertical ? (FGrid.FixedRows() > 0 && Bounds.Value[1] == 0)
                                  : (FGrid.FixedCols() > 0 && Bounds.Value[0] == 0);
  const bool ownPens = !fixedArea || Has(vertical ? goFixedVertLine : goFixedHorzLine);
  for (Integer cell = Cell; cell <= Axis.LastVisible && cell < Axis.CellCount;) {
    // The own pen of the cell before has changed the canvas pen, so each cell starts from the base
    // pen again.
    basePen();
    Integer pos = line;
    const Integer extent = Axis.ExtentOf(cell);
    const TPen* own = ownPens ? (vertical ? ColPen(cell) : RowPen(cell)) : nullptr;
    if (own != nullptr) {
      TPen* pen = FCanvas.Pen();
      pen->SetColor(own->Color());
      pen->SetStyle(own->Style());
      pen->SetWidth(own->Width());
      pen->SetMode(own->Mode());
      const Integer w = own->Width();
      // A column or row smaller than its own pen keeps the pen's colour and style but falls back
      // to the grid's line width.
      if (extent < w) {
        pen->SetWidth(width);
      } else if (w < e) {
        // A thinner pen moves to the far side of the space kept for the line. With e 5 and w 3 it
        // goes 1 pixel on and covers the last three of the five pixels.
        pos = line + (e - w) / 2 + (w > 1 && (e - w) % 2 != 0 ? 1 : 0);
      } else if (w > e) {
        // A wider pen takes its surplus from the cell in front of it, not from the next one. With
        // e 1 and w 3 it moves back 1 pixel and covers the line's pixel and the two before it.
        pos = line - (w - e) / 2 - (w > 2 && (w - e) % 2 != 0 ? 1 : 0);
      }
    }
    FCanvas.Brush()->SetColor(Color);
    // A pen of width 0 and a hidden column or row have no line. The general line option decides
    // for the fixed areas as well.
    if (FCanvas.Pen()->Width() != 0 && extent != 0 && Has(vertical ? goVertLine : goHorzLine)) {
      if (vertical) {
        FCanvas.MoveTo(pos, Bounds.Value[minor]);
        FCanvas.LineTo(pos, Bounds.Value[minor + 2]);
      } else {
        FCanvas.MoveTo(Bounds.Value[minor], pos);
        FCanvas.LineTo(Bounds.Value[minor + 2], pos);
      }
    }
    ++cell;
    if (cell >= Axis.CellCount) break;
    const Integer next = Axis.ExtentOf(cell);
    // The line is still at the start when the cells so far were hidden, so no line width has to be
    // stepped over yet. Later hidden cells leave the position alone, which keeps them from adding
    // a second line.
    if (line == start) {
      line += next;
    } else if (next != 0) {
      line += next + e;
    }
    if (line > endMajor) break;
  }
  basePen();
}

// Gives the rectangle that a cell fills, which is Where fitted to the own pens and outer lines at
// its right and bottom edges. The fill must not cover a line wider than normal, and must close the
// space of a line of width 0. A hidden column or row keeps its edge as it is.
TRect TssGridPainter::PaintRect(Integer Col, Integer Row, const TRect& Where, Integer StartX, Integer StartY) {
  TRect d = Where;
  if (Where.Height() > 0) {
    const TPen* rowPen = RowPen(Row);
    if (FGrid.FixedCols() > 0 && StartX == 0) {
      // In the fixed columns only the row's own pen counts. With Ev 1 and a pen 3 wide the bottom
      // moves up by 2.
      if (rowPen != nullptr && Has(goFixedHorzLine) && Ev != 0) d.Bottom = Where.Bottom + Ev - rowPen->Width();
    } else {
      const TPen* outer = OuterSide(Col, Row, BottomSide);
      if ((rowPen != nullptr || outer != nullptr) && Has(goHorzLine)) {
        // The wider of the row's pen and the cell's bottom outer line decides. With Ev 1, a width
        // of 3 moves the bottom up by 2, a width of 1 leaves it, and a width of 0 moves it down by
        // 1 over the unused line.
        Integer j = outer != nullptr ? outer->Width() : 0;
        if (rowPen != nullptr) j = std::max(j, rowPen->Width());
        if (j != 0 && j != Ev) {
          d.Bottom = Where.Bottom - std::abs(j - Ev);
        } else if (j == 0) {
          d.Bottom = Where.Bottom + Ev;
        }
      }
    }
  }
  if (Where.Width() > 0) {
    const TPen* colPen = ColPen(Col);
    if (FGrid.FixedRows() > 0 && StartY == 0) {
      if (colPen != nullptr && Has(goFixedVertLine) && Eh != 0) d.Right = Where.Right + Eh - colPen->Width();
    } else {
      const TPen* outer = OuterSide(Col, Row, RightSide);
      if ((colPen != nullptr || outer != nullptr) && Has(goVertLine)) {
        // The right edge follows the same three cases as the bottom edge, with the column's pen
        // and the right outer line.
        Integer j = outer != nullptr ? outer->Width() : 0;
        if (colPen != nullptr) j = std::max(j, colPen->Width());
        if (j != 0 && j != Eh) {
          d.Right = Where.Right - std::abs(j - Eh);
        } else if (j == 0) {
          d.Right = Where.Right + Eh;
        }
      }
    }
  }
  return d;
}

// Walks an area row by row until its end or the last cell is reached. Positions advance by the
// extent plus a line, and a hidden column or row adds neither, which matches Step in the metrics.
void TssGridPainter::PaintAreaCells(Integer ACol, Integer ARow, Integer StartX, Integer StartY, Integer EndX,
                                    Integer EndY, TGridDrawState IncludeState) {
  const bool focused = FGrid.HasInputFocus();
  const TGridRect selection = FGrid.Selection();
  const bool drawing = FGrid.DefaultDrawing() || FGrid.Designing();
  Integer top = StartY;
  for (Integer row = ARow; top < EndY && row < FGrid.RowCount(); ++row) {
    const Integer height = FGrid.GetRowHeights(row);
    Integer left = StartX;
    for (Integer col = ACol; left < EndX && col < FGrid.ColCount(); ++col) {
      const Integer width = FGrid.GetColWidths(col);
      const TRect where = Rect(left, top, left + width, top + height);
      const TRect d = PaintRect(col, row, where, StartX, StartY);
      // Advances before the clip test, so a skipped cell still moves the next one to its place.
      left = where.Right + (width > 0 ? Ev : 0);
      if (!RectVisible(FCanvas.Handle(), d)) continue;
      TGridDrawState state = IncludeState;
      const bool current = col == FGrid.Col() && row == FGrid.Row();
      if (focused && current) state.Include(gdFocused);
      if (CellInGridRect(col, row, selection)) state.Include(gdSelected);
      // The cell under the open editor gets no fill or content, just the lines at its right and
      // bottom edges.
      if (state.Contains(gdFocused) && Has(goEditing) && FGrid.EditorMode() && !FGrid.Designing()) {
        if (FGrid.DefaultDrawing()) PaintEditorOuterLines(col, row, where);
        continue;
      }
      if (drawing) {
        FCanvas.SetFont(FGrid.EffectiveCellFont(col, row));
        // The focused cell of a selection keeps its normal colours unless goDrawFocusSelected or
        // goRowSelect is on, which sets it apart from the highlighted rest.
        if (state.Contains(gdSelected) && Has(goCanReverse) &&
            (!state.Contains(gdFocused) || Has(goDrawFocusSelected) || Has(goRowSelect))) {
          FCanvas.Brush()->SetColor(clHighlight);
          FCanvas.Font()->SetColor(clHighlightText);
        } else {
          FCanvas.Brush()->SetColor(FGrid.GetCellColor(col, row));
        }
        FCanvas.FillRect(d);
      }
      FGrid.PaintCell(col, row, d, state);
      if (FGrid.DefaultDrawing() && state.Contains(gdFixed) && (Flags1 | Flags2) != 0) PaintFixedFrame(col, row, d);
      if (FGrid.DefaultDrawing() && !FGrid.Designing() && state.Contains(gdFocused) &&
          !(Has(goEditing) && Has(goAlwaysShowEditor)) && !Has(goRowSelect)) {
        FCanvas.DrawFocusRect(d);
      }
      if (!drawing) continue;
      TPen saved;
      // Segment replaces the canvas pen, so the pen is kept here and put back after the outer and
      // after the inner lines. Both come after the fill, which would otherwise paint over them.
      saved.Assign(FCanvas.Pen());
      PaintOuterLines(col, row, where);
      FCanvas.SetPen(&saved);
      PaintInnerLines(col, row, where);
      FCanvas.SetPen(&saved);
    }
    top += height + (height > 0 ? Eh : 0);
  }
}

void TssGridPainter::PaintFixedFrame(Integer Col, Integer Row, const TRect& D) {
  PaintFixedEdges(FGrid, Col, Row, D, {Flags1, Flags2, Ev, Eh});
}

void TssGridPainter::PaintFixedEdges(TssCustomGrid& Grid, Integer Col, Integer Row, const TRect& D,
                                     const TFixedEdges& Edges) {
  TRect t = D;
  // Where the frame has no right edge, the rectangle grows over the space of the vertical line;
  // failing that, the same is done for a missing bottom edge.
  if ((Edges.Flags1 & BF_RIGHT) == 0) {
    t.Right += Edges.Ev;
  } else if ((Edges.Flags1 & BF_BOTTOM) == 0) {
    t.Bottom += Edges.Eh;
  }
  auto zeroWidth = [](const TPen* pen) { return pen != nullptr && pen->Width() == 0; };
  auto colZero = [&](Integer col) {
    Grid.FssGridColInfo->SetCol(col);
    return zeroWidth(Grid.FssGridColInfo->Line());
  };
  auto rowZero = [&](Integer row) {
    Grid.FssGridRowInfo->SetRow(row);
    return zeroWidth(Grid.FssGridRowInfo->Line());
  };
  // Collects the sides to leave out. The right and bottom sides depend on this cell's own column
  // and row, the left and top ones on the nearest shown neighbour: hidden columns and rows are
  // passed over, and the search ends at the first one with an extent.
  Cardinal drop = 0;
  if (colZero(Col)) drop |= BF_RIGHT;
  for (Integer left = Col - 1; left >= 0; --left) {
    if (Grid.GetColWidths(left) == 0) continue;
    if (colZero(left)) drop |= BF_LEFT;
    break;
  }
  if (rowZero(Row)) drop |= BF_BOTTOM;
  for (Integer up = Row - 1; up >= 0; --up) {
    if (Grid.GetRowHeights(up) == 0) continue;
    if (rowZero(up)) drop |= BF_TOP;
    break;
  }
  HDC dc = Grid.Canvas()->Handle();
  TRect first = t;
  DrawEdge(dc, first, BDR_RAISEDINNER, Edges.Flags1 & ~drop);
  TRect second = t;
  DrawEdge(dc, second, BDR_RAISEDINNER, Edges.Flags2 & ~drop);
}

// Starts from the default widths and replaces them where a column or row has its own pen. Own
// lines sit at right and bottom edges, so the left and top widths come from the column and row
// before; the first column and row keep the defaults there.
TssGridPainter::TWidths TssGridPainter::SideWidths(Integer Col, Integer Row, Integer Horizontal, Integer Vertical) {
  TWidths w{Vertical, Horizontal, Vertical, Horizontal};
  if (Row > 0) {
    if (const TPen* pen = RowPen(Row - 1)) w.tw = pen->Width();
  }
  if (const TPen* pen = RowPen(Row)) w.bw = pen->Width();
  if (Col > 0) {
    if (const TPen* pen = ColPen(Col - 1)) w.lw = pen->Width();
  }
  if (const TPen* pen = ColPen(Col)) w.rw = pen->Width();
  return w;
}

// The result is added to the cell's right edge. With Eh 1, a width of 1 gives 0 and a width of 3
// gives -1, which keeps the wider line's surplus inside the cell. With Eh 3, a width of 1 gives 1.
Integer TssGridPainter::RightShift(Integer Width) const {
  return std::min(Eh - Width + 1, Eh == 1 ? 0 : 1);
}

// The result is subtracted from the bottom edge, so a negative value lies below it. With Ev 1,
// widths 1 and 3 give 0 and 1; with Ev 3 they give -2 and -1.
Integer TssGridPainter::BottomShift(Integer Width) const {
  if (Ev == 1) return std::max(Width - 2, 0);
  return Width == 1 ? 1 - Ev : Width - Ev - 1;
}

// Ends the right line early when it is wider than the bottom line it meets: widths 3 and 1 give 1,
// equal widths give 0.
Integer TssGridPainter::RightShorten(const TWidths& w) const {
  return w.bw >= w.rw ? 0 : w.rw - w.bw - (w.rw > 1 ? 1 : 0);
}

// A negative result lengthens the bottom line instead. With Ev 1, a bottom width of 3 and a right
// width of 1 give 2, and the reverse gives -1.
Integer TssGridPainter::BottomShorten(const TWidths& w) const {
  if (Ev == 1) return std::max(w.bw - w.rw, -1);
  return w.rw < w.bw ? w.rw - w.bw + 1 : Ev - w.bw - 1;
}

// Takes colour and style from Side but the width from the caller, since an outer line is as wide
// as the column or row line it replaces. The canvas pen stays changed, and PaintAreaCells restores
// it.
void TssGridPainter::Segment(const TPen* Side, Integer Width, TPoint From, TPoint To) {
  TPen pen;
  pen.Assign(Side);
  pen.SetWidth(Width);
  FCanvas.SetPen(&pen);
  FCanvas.MoveTo(From.X, From.Y);
  FCanvas.LineTo(To.X, To.Y);
}

// For an edge shared by two cells, the line of the left or upper cell wins over that of the right
// or lower one. Both cells keep to this order, so the edge looks the same whichever of them is
// repainted.
void TssGridPainter::PaintOuterLines(Integer Col, Integer Row, const TRect& Where) {
  const bool vert = Has(goVertLine);
  const bool horz = Has(goHorzLine);
  const TWidths w = SideWidths(Col, Row, horz ? Ev : 1, vert ? Eh : 1);
  const Integer L = Where.Left;
  const Integer T = Where.Top;
  const Integer R = Where.Right;
  const Integer B = Where.Bottom;
  // U is how far the upper line runs past the right edge to meet the corner. With vertical lines
  // on, a top width of 3 and a right width of 1 give 1.
  const Integer U = vert ? (w.rw < w.tw ? w.tw - w.rw - 1 : (Ev == 1 ? 0 : Ev - w.tw)) : 1;
  const bool lastCol = Col == FGrid.ColCount() - 1;
  const bool lastRow = Row == FGrid.RowCount() - 1;

  const TPen* left = Col > 0 ? OuterSide(Col - 1, Row, RightSide) : nullptr;
  if (left == nullptr) left = OuterSide(Col, Row, LeftSide);
  if (left != nullptr) {
    // Centres the pen on the line's space left of the cell: a width of 1 goes to L - 1, and a
    // width of 3 to L - 2, where it covers L - 3 to L - 1.
    const Integer n = (w.lw == 1 || (Col > 0 && !vert)) ? 1 : w.lw - 1;
    Segment(left, w.lw, {L - n, T}, {L - n, B});
  }
  const TPen* upper = Row > 0 ? OuterSide(Col, Row - 1, BottomSide) : nullptr;
  if (upper == nullptr) upper = OuterSide(Col, Row, UpperSide);
  if (upper != nullptr) {
    const Integer p = !horz ? 0 : (w.tw - 1 == 0 ? 1 : w.tw - 1);
    const Integer h = vert ? w.lw - w.tw + 1 : 0;
    Integer right = R + U;
    // With vertical lines on this ends where U does. With them off, the line of the first row
    // stops at R instead of R + 1, unless the top line is wider than the right one.
    if (Row == 0) {
      Integer t = vert && Ev != 1 ? Ev - w.tw : 0;
      if (w.rw < w.tw) t = w.tw - w.rw - 1;
      right = R + t;
    }
    Segment(upper, w.tw, {L - h, T - p}, {right, T - p});
  }
  const TPen* ownRight = OuterSide(Col, Row, RightSide);
  const TPen* rightPen = ownRight;
  if (rightPen == nullptr && Col >= FGrid.FixedCols() && !lastCol) rightPen = OuterSide(Col + 1, Row, LeftSide);
  if (rightPen != nullptr) {
    // Without vertical lines there is no space between the cells, so an own line goes just inside
    // this cell and the neighbour's line goes inside the neighbour.
    const Integer v = vert ? RightShift(w.rw) : (ownRight != nullptr ? -1 : 1);
    Segment(rightPen, w.rw, {R + v, T}, {R + v, B - RightShorten(w)});
  }
  const TPen* ownBottom = OuterSide(Col, Row, BottomSide);
  const TPen* bottomPen = ownBottom;
  if (bottomPen == nullptr && Row >= FGrid.FixedRows() && !lastRow) bottomPen = OuterSide(Col, Row + 1, UpperSide);
  if (bottomPen != nullptr) {
    const Integer p = horz ? BottomShift(w.bw) : -1;
    const Integer f = vert ? BottomShorten(w) : (ownBottom != nullptr ? 0 : -1);
    Segment(bottomPen, w.bw, {L + w.bw - w.lw - 1, B - p}, {R - f, B - p});
  }
}

// Draws just the right and bottom edges, with the same precedence and offsets as PaintOuterLines.
// At the last column or row the neighbour lookup gives null and nothing is drawn.
void TssGridPainter::PaintEditorOuterLines(Integer Col, Integer Row, const TRect& Where) {
  const TWidths w = SideWidths(Col, Row, Ev, Eh);
  if (const TPen* own = OuterSide(Col, Row, RightSide)) {
    Segment(own, w.rw, {Where.Right + RightShift(w.rw), Where.Top}, {Where.Right + RightShift(w.rw), Where.Bottom - RightShorten(w)});
  } else if (const TPen* next = OuterSide(Col + 1, Row, LeftSide)) {
    const Integer x = Where.Right + (Has(goVertLine) ? RightShift(w.rw) : -1);
    Segment(next, w.rw, {x, Where.Top}, {x, Where.Bottom - RightShorten(w)});
  }
  const Integer from = Where.Left + w.bw - w.lw - 1;
  if (const TPen* own = OuterSide(Col, Row, BottomSide)) {
    Segment(own, w.bw, {from, Where.Bottom - BottomShift(w.bw)}, {Where.Right - BottomShorten(w), Where.Bottom - BottomShift(w.bw)});
  } else if (const TPen* next = OuterSide(Col, Row + 1, UpperSide)) {
    const Integer y = Where.Bottom - (Has(goHorzLine) ? BottomShift(w.bw) : 0);
    Segment(next, w.bw, {from, y}, {Where.Right - BottomShorten(w), y});
  }
}

// Draws the inner frame with the lines' own widths. The four coordinates are settled before the
// first line is drawn, because each line ends at positions that the neighbouring sides determine.
void TssGridPainter::PaintInnerLines(Integer Col, Integer Row, const TRect& Where) {
  FGrid.FssGridCellInfo->SetCol(Col);
  FGrid.FssGridCellInfo->SetRow(Row);
  TssCellLine* inner = FGrid.FssGridCellInfo->CellInnerLine();
  if (inner == nullptr) return;
  const TPen* rowPen = RowPen(Row);
  const TPen* colPen = ColPen(Col);
  const Integer bo = Has(goHorzLine) && rowPen != nullptr ? std::abs(rowPen->Width() - Ev) : 0;
  const Integer ro = colPen != nullptr ? colPen->Width() - Eh + 1 : 0;
  const TPen* left = inner->LeftLine();
  const TPen* upper = inner->UpperLine();
  const TPen* right = inner->RightLine();
  const TPen* bottom = inner->BottomLine();
  Integer l = Where.Left;
  Integer t = Where.Top;
  Integer r = Where.Right;
  Integer b = Where.Bottom;
  // A line of width 3 is centred 2 pixels in, so that it does not reach out of the cell.
  if (left != nullptr && left->Width() != 1) l += left->Width() - 1;
  if (upper != nullptr) {
    if (!Has(goHorzLine)) {
      t += upper->Width();
    } else if (upper->Width() != 1) {
      t += upper->Width() - 1;
    }
  }
  if (right != nullptr) {
    if (Has(goVertLine)) {
      r -= ro + 1;
      if (right->Width() != 1) r += 1 - right->Width();
    } else {
      r -= 2;
    }
  }
  if (bottom != nullptr) {
    b -= bo;
    b += bottom->Width() == 1 ? -1 : 1 - bottom->Width();
  }
  if (left != nullptr) Segment(left, left->Width(), {l, t}, {l, b});
  if (upper != nullptr) Segment(upper, upper->Width(), {l, t}, {r, t});
  // LineTo leaves out its end point, so the extra pixel lets the right line fill the corner with
  // the bottom line.
  if (right != nullptr) Segment(right, right->Width(), {r, t}, {r, b + 1});
  if (bottom != nullptr) Segment(bottom, bottom->Width(), {l, b}, {r, b});
}
