/*
 * Draws the grid from one set of measurements taken in the constructor: first the lines of the
 * areas, then the cells, then the focus rectangle and the space beyond the cells. Rows are counted
 * in two ways: heights and pens go by virtual row, while records, focus and selection go by grid
 * row, and PaintCells pairs the two as it walks down. The static PaintCell and DrawCellText use no
 * painter state and work from the grid and canvas they are given. Texts on impure colours also
 * need the shared bitmap, which exists only while a TssDBGridTextBitmap object lives.
 */
#include "screen/grids/ssDBGridPaint.h"

#include <algorithm>
#include <memory>

#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Region.h"
#include "screen/grids/ssDBGrid.h"
#include "screen/grids/ssGridPainter.h"

namespace {

// A plain count without locking, so the holders must be created and destroyed on one thread.
Integer SharedUsers = 0;
std::unique_ptr<TBitmap> SharedBitmap;

bool BothLines(TDBGridOptions Options) { return Options.Contains(dgRowLines) && Options.Contains(dgColLines); }

// A monochrome device shows black and white only; every other device every colour.
bool IsPureColor(TCanvas& Canvas, TColor Color) {
  if (!Canvas.Handle()->Monochrome()) return true;
  // System colours are resolved to their actual value before the comparison. On a monochrome
  // device 0x808080 is therefore impure and sends the text through the shared bitmap.
  const TColorRef rgb = ColorToRGB(Color);
  return rgb == 0x000000 || rgb == 0xFFFFFF;
}

}  // namespace

// ---- The shared bitmap

TssDBGridTextBitmap::TssDBGridTextBitmap() {
  // The count is tested before it rises, so only the step from 0 to 1 creates the bitmap; the
  // destructor tests after lowering it, so the step from 1 to 0 frees it.
  if (SharedUsers++ == 0) SharedBitmap = std::make_unique<TBitmap>();
}

TssDBGridTextBitmap::~TssDBGridTextBitmap() {
  if (--SharedUsers == 0) SharedBitmap.reset();
}

TBitmap* TssDBGridTextBitmap::Bitmap() { return SharedBitmap.get(); }

// ---- The grid

TssDBGridPainter::TssDBGridPainter(TssDBGrid& Grid) : FGrid(Grid), FCanvas(*Grid.Canvas()) {
  // The measurements are taken once and not refreshed; after a change of layout or scroll position
  // a new painter is needed.
  FGrid.ComputeVirtualDrawInfo(FInfo);
  FEv = FInfo.ColAxis.LineWidth;
  FEh = FInfo.RowAxis.LineWidth;
}

const TPen* TssDBGridPainter::ColPen(Integer Col) const {
  // This moves the grid's own column information to Col, so a caller cannot rely on the column set
  // there before. PaintLines keeps the returned pens until it draws, so they must stay valid while
  // the information moves on to other columns.
  FGrid.FssGridColInfo->SetCol(Col);
  return FGrid.FssGridColInfo->Line();
}

const TPen* TssDBGridPainter::RowPen(Integer Row) const {
  FGrid.FssGridRowInfo->SetRow(Row);
  return FGrid.FssGridRowInfo->Line();
}

void TssDBGridPainter::Paint() {
  const TGridAxisMetrics& c = FInfo.ColAxis;
  const TGridAxisMetrics& r = FInfo.RowAxis;
  const TDBGridOptions options = FGrid.Options();
  const bool colLines = options.Contains(dgColLines);
  const bool rowLines = options.Contains(dgRowLines);
  const Integer left = FGrid.LeftCol();
  const Integer top = FGrid.FTopRow;
  // On a silver grid silver lines would vanish, so gray takes their place.
  const TColor lineColor = ColorToRGB(FGrid.Color()) == ColorToRGB(clSilver) ? clGray : clSilver;
  const TColor fixed = FGrid.FixedColor();
  FLines.reserve(static_cast<std::size_t>(std::max(c.LastVisible - left, r.LastVisible - top) + 1 + 3));
  const TBounds titleArea{{c.FixedEnd, 0, c.CellsEnd, r.FixedEnd}};
  const bool lined = FEv > 0 || FEh > 0;
  if (lined || colLines || rowLines) {
    // The data area follows the grid's options line by line. The fixed areas below ask for both
    // directions, but PaintLines still drops a direction whose option is off.
    PaintAreaLines(rowLines, colLines, left, top, {{c.FixedEnd, r.FixedEnd, c.CellsEnd, r.CellsEnd}}, lineColor,
                   FGrid.Color());
  }
  if (lined) {
    PaintAreaLines(true, true, 0, 0, {{0, 0, c.FixedEnd, r.FixedEnd}}, clBlack, fixed);
    PaintAreaLines(true, true, left, 0, titleArea, clBlack, fixed);
    PaintAreaLines(true, true, 0, top, {{0, r.FixedEnd, c.FixedEnd, r.CellsEnd}}, clBlack, fixed);
  }
  // Taken before the cells are drawn, since PaintCells and PaintFocus both read it.
  FSelection = FGrid.Selection();
  const Cardinal none = 0;
  FFlags1 = (colLines ? Cardinal{BF_RIGHT} : none) | (rowLines ? Cardinal{BF_BOTTOM} : none);
  FFlags2 = (colLines ? Cardinal{BF_LEFT} : none) | (rowLines ? Cardinal{BF_TOP} : none);
  // The first scrolled column starts this many pixels further left: with a fixed end of 12 and an
  // offset of 20 it starts at -8.
  const Integer offset = FGrid.ColOffset();
  PaintCells(0, 0, 0, 0, c.FixedEnd, r.FixedEnd, fixed, {gdFixed});
  PaintCells(left, 0, c.FixedEnd - offset, 0, c.CellsEnd, r.FixedEnd, fixed, {gdFixed});
  PaintCells(0, top, 0, r.FixedEnd, c.FixedEnd, r.CellsEnd, fixed, {gdFixed});
  PaintCells(left, top, c.FixedEnd - offset, r.FixedEnd, c.CellsEnd, r.CellsEnd, FGrid.Color(), {});
  // The title lines are drawn again because the cell pass may have painted over them.
  if (lined) PaintAreaLines(true, true, left, 0, titleArea, clBlack, fixed);
  PaintFocus();
  FillBeyondCells(FCanvas, FInfo, FGrid.Color());
}

void TssDBGridPainter::PaintFocus() {
  if (!FGrid.Options().Contains(dgRowSelect) || FGrid.Designing() || !FGrid.HasInputFocus()) return;
  // The selection holds grid rows; the draw information walks the virtual rows.
  TGridRect selection = FSelection;
  // With one title row and virtual row 5 at the top the shift is 4, so grid row 1 becomes virtual
  // row 5 and grid row 3 becomes 7. Title rows are the same in both counts and are not shifted.
  const Integer shift = FGrid.FTopRow - FGrid.FTitleOffset;
  if (selection.Top >= FGrid.FTitleOffset) selection.Top += shift;
  if (selection.Bottom >= FGrid.FTitleOffset) selection.Bottom += shift;
  FCanvas.DrawFocusRect(FGrid.GridRectToClientRect(selection, false, FInfo));
}

// ---- Lines

void TssDBGridPainter::PaintAreaLines(bool DoHorz, bool DoVert, Integer Col, Integer Row, const TBounds& Bounds,
                                      TColor OnColor, TColor OffColor) {
  // An area without width or height, such as the titles of a grid that shows none, has no lines.
  if (Bounds.Value[2] <= Bounds.Value[0] || Bounds.Value[3] <= Bounds.Value[1]) return;
  auto vertical = [&] { PaintLines(FInfo.ColAxis, true, Col, Bounds, DoVert, DoVert ? OnColor : OffColor); };
  auto horizontal = [&] { PaintLines(FInfo.RowAxis, false, Row, Bounds, DoHorz, DoHorz ? OnColor : OffColor); };
  PaintBothDirections(DoHorz, vertical, horizontal);
}

void TssDBGridPainter::PaintLines(const TGridAxisMetrics& Axis, bool Vertical, Integer Start, const TBounds& Bounds,
                                  bool On, TColor Color) {
  const Integer g = FGrid.GridLineWidth();
  const Integer e = On ? g : 0;
  const int major = Vertical ? 0 : 1;
  const int minor = 1 - major;
  const bool option = FGrid.Options().Contains(Vertical ? dgColLines : dgRowLines);
  const Integer far = Bounds.Value[major + 2] + e;
  FLines.clear();
  // The walk ends at the last cell as well: hidden cells add nothing to the position.
  Integer pos = Bounds.Value[major] + Axis.ExtentOf(Start) + e / 2;
  for (Integer cell = Start; cell < Axis.CellCount && pos <= far;) {
    const Integer extent = Axis.ExtentOf(cell);
    const TPen* own = Vertical ? ColPen(cell) : RowPen(cell);
    TLine line{pos, own, g};
    if (own != nullptr) {
      const Integer w = own->Width();
      line.Width = w;
      // A cell narrower than its own pen keeps that pen's colour and style but takes the grid's
      // width, at the unshifted position. Otherwise a thinner pen moves forward in the gap and a
      // thicker one back into the cell: in a gap of 1, a pen of 3 moves back 1 and a pen of 4
      // moves back 2.
      if (extent < w) {
        line.Width = g;
      } else if (w < e) {
        line.Pos += (e - w) / 2 + (w > 1 && (e - w) % 2 != 0 ? 1 : 0);
      } else if (w > e) {
        line.Pos -= (w - e) / 2 + (w > 2 && (w - e) % 2 != 0 ? 1 : 0);
      }
    }
    // Hidden cells get no line, and a direction whose option is off leaves the list empty.
    if (extent != 0 && line.Width != 0 && option) FLines.push_back(line);
    if (++cell >= Axis.CellCount) break;
    const Integer next = Axis.ExtentOf(cell);
    pos += next + (next != 0 ? e : 0);
  }
  auto draw = [&](const TLine& line) {
    if (Vertical) {
      FCanvas.MoveTo(line.Pos, Bounds.Value[minor]);
      FCanvas.LineTo(line.Pos, Bounds.Value[minor + 2]);
    } else {
      FCanvas.MoveTo(Bounds.Value[minor], line.Pos);
      FCanvas.LineTo(Bounds.Value[minor + 2], line.Pos);
    }
  };
  // The grid's own lines with one pen, then each own pen over them.
  SetGridLinePen(FCanvas, g, Color);
  for (const TLine& line : FLines) {
    if (line.Own == nullptr) draw(line);
  }
  for (const TLine& line : FLines) {
    if (line.Own == nullptr) continue;
    TPen* pen = FCanvas.Pen();
    pen->SetColor(line.Own->Color());
    pen->SetStyle(line.Own->Style());
    pen->SetMode(line.Own->Mode());
    pen->SetWidth(line.Width);
    draw(line);
    // The canvas has a single pen, so it is set back to the grid's line pen after each own pen,
    // the last included.
    SetGridLinePen(FCanvas, g, Color);
  }
}

// ---- Cells

void TssDBGridPainter::PaintCells(Integer ACol, Integer ARow, Integer StartX, Integer StartY, Integer EndX,
                                  Integer EndY, TColor AreaColor, TGridDrawState IncludeState) {
  const TDBGridOptions options = FGrid.Options();
  const bool focused = FGrid.HasInputFocus();
  const bool designing = FGrid.Designing();
  const Integer titles = FGrid.FTitleOffset;
  // Data rows are numbered from the first one drawn. With one title row and ARow 5, virtual rows
  // 5, 6 and 7 become grid rows 1, 2 and 3.
  Integer counter = titles;
  Integer top = StartY;
  for (Integer row = ARow; top < EndY && row < FGrid.FssGridRowInfo->Count(); ++row) {
    // Title rows are grid rows; the data rows that follow are the link's buffer rows.
    const Integer gridRow = row < titles ? row : counter++;
    const Integer height = FGrid.GetRowHeights(row);
    const TPen* rowPen = options.Contains(dgRowLines) ? RowPen(row) : nullptr;
    Integer left = StartX;
    for (Integer col = ACol; left < EndX && col < FGrid.ColCount(); ++col) {
      const Integer width = FGrid.GetColWidths(col);
      const TRect where = Rect(left, top, left + width, top + height);
      TRect d = where;
      if (rowPen != nullptr && height > 0 && rowPen->Width() != FEv) d.Bottom = where.Bottom + FEv - rowPen->Width();
      const TPen* colPen = options.Contains(dgColLines) ? ColPen(col) : nullptr;
      if (colPen != nullptr && width > 0 && colPen->Width() != FEh) d.Right = where.Right + FEh - colPen->Width();
      // Moved on before the visibility test, so that a skipped cell still takes up its room. From
      // 12, a column 64 wide with a line of 1 leads to 77, and a hidden one leaves 12.
      left = where.Right + (width > 0 ? FEv : 0);
      if (!RectVisible(FCanvas.Handle(), d)) continue;
      // A row below the link's window, shown in part at the bottom, has no record to show.
      if (row >= titles && gridRow - titles >= FGrid.DataLink()->RecordCount() && !IncludeState.Contains(gdFixed)) {
        FCanvas.Brush()->SetColor(AreaColor);
        FCanvas.FillRect(d);
        continue;
      }
      TGridDrawState state = IncludeState;
      if (focused && col == FGrid.Col() && gridRow == FGrid.Row()) state.Include(gdFocused);
      if (CellInGridRect(col, gridRow, FSelection)) state.Include(gdSelected);
      // The cell being edited gets only the editor's background, without its text, because the
      // editor shows the text itself and may cover only part of the cell.
      if (state.Contains(gdFocused) && options.Contains(dgEditing) && FGrid.EditorMode() && !designing) {
        FGrid.FillCellColor(d, FGrid.EditorBackColor());
        continue;
      }
      // In design mode the font and background are set here, with highlight colours for a selected
      // cell that lacks the focus; at run time the cell's painting chooses them.
      if (designing) {
        FCanvas.SetFont(FGrid.Font());
        if (state.Contains(gdSelected) && !state.Contains(gdFocused)) {
          FCanvas.Brush()->SetColor(clHighlight);
          FCanvas.Font()->SetColor(clHighlightText);
        } else {
          FCanvas.Brush()->SetColor(AreaColor);
        }
        FCanvas.FillRect(d);
      }
      FGrid.PaintCell(col, gridRow, d, state);
      if (state.Contains(gdFixed) && (FFlags1 | FFlags2) != 0) {
        TssGridPainter::PaintFixedEdges(FGrid, col, row, d, {FFlags1, FFlags2, FEv, FEh});
      }
    }
    top += height + (height > 0 ? FEh : 0);
  }
}

// ---- One cell

void TssDBGridPainter::PaintCell(TssDBGrid& Grid, Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) {
  TCanvas& canvas = *Grid.Canvas();
  // While the grid is loading, neither columns nor records are consulted.
  if (Grid.ComponentState().Contains(csLoading)) {
    canvas.Brush()->SetColor(Grid.Color());
    canvas.FillRect(ARect);
    return;
  }
  // Negative values mark the titles and the indicator: with two title rows, grid rows 0 and 1 give
  // -2 and -1.
  const Integer row = ARow - Grid.FTitleOffset;
  const Integer col = ACol - Grid.FIndicatorOffset;
  const bool both = BothLines(Grid.Options());
  // Fixed cells leave a pixel for the raised edges that the cell loop draws.
  if (AState.Contains(gdFixed) && both) InflateRect(ARect, -1, -1);
  if (AState.Contains(gdFixed) && col < 0) {
    Grid.DrawIndicator(ARect, row);
    return;
  }
  if (row >= 0) {
    // The qualified name calls this class's version directly, without virtual dispatch.
    Grid.TssVirtualDBGrid::PaintCell(ACol, ARow, ARect, AState);
    return;
  }
  TssColumn* shown = Grid.RawColumn(ACol);
  // ARow serves as the depth here, since a title row's number is its level among the stacked
  // titles. A level without a column is only filled.
  TssColumn* master = shown != nullptr ? Grid.ColumnAtDepth(shown, ARow) : nullptr;
  if (master == nullptr) {
    canvas.Brush()->SetColor(Grid.FixedColor());
    canvas.FillRect(ARect);
    return;
  }
  canvas.SetFont(master->Title()->Font());
  canvas.Brush()->SetColor(master->Title()->Color());
  TRect text = ARect;
  // A fixed cell from 10 gives a text area from 11 with both kinds of line and from 9 otherwise,
  // and the offset of 1 or 2 is counted from there.
  if (!both) InflateRect(text, 1, 1);
  Grid.DrawExpandButton(canvas, text, master);
  const Integer offset = both ? 1 : 2;
  Grid.DrawCellText(canvas, text, offset, offset, master->Title()->Caption(), master->Title()->Alignment(), false);
}

void TssDBGridPainter::DrawCellText(TCanvas& Canvas, const TRect& ARect, Integer DX, Integer DY, const String& Text,
                                    TAlignment Alignment) {
  if (IsPureColor(Canvas, Canvas.Brush()->Color())) {
    Integer left = ARect.Left + DX;
    // Right-aligned text stops 3 pixels short of the edge: with an edge of 100 and text 40 wide it
    // starts at 57. DX counts only for left alignment, and DY is not used in this branch.
    if (Alignment == taRightJustify) left = ARect.Right - Canvas.TextWidth(Text) - 3;
    if (Alignment == taCenter) left = ARect.Left + (ARect.Right - ARect.Left) / 2 - Canvas.TextWidth(Text) / 2;
    Canvas.TextRect(ARect, left, ARect.Bottom - Canvas.TextHeight(Text), Text);
    return;
  }
  TBitmap* bitmap = TssDBGridTextBitmap::Bitmap();
  const Integer width = ARect.Width();
  const Integer height = ARect.Height();
  // The bitmap only grows, so cells of differing sizes do not make it reallocate each time. It may
  // be larger than the cell and hold older text, so filling and copying keep to the cell's own
  // size.
  bitmap->SetSize(std::max(bitmap->Width(), width), std::max(bitmap->Height(), height));
  TCanvas& drawn = *bitmap->Canvas();
  drawn.SetFont(Canvas.Font());
  drawn.Brush()->Assign(Canvas.Brush());
  const TRect whole = Rect(0, 0, width, height);
  drawn.FillRect(whole);
  // Without this, the text would be drawn on boxes of the nearest pure colour instead of the
  // brush's dithered pattern.
  SetBkMode(drawn.Handle(), TRANSPARENT);
  TRect inner = Rect(DX, DY, width - 1, height - 1);
  const Cardinal align = Alignment == taRightJustify ? DT_RIGHT : Alignment == taCenter ? DT_CENTER : DT_LEFT;
  drawn.RequireState();
  ::DrawText(drawn.Handle(), Text, -1, inner, align | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  Canvas.CopyRect(ARect, &drawn, whole);
}
