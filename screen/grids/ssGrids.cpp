// TssCustomGrid: creation, the extent arrays, the metrics, counts, insertion and moves.
#include "screen/grids/ssGrids.h"

#include <algorithm>

#include "platform/vcl/Canvas.h"
#include "screen/grids/ssGridFiler.h"
#include "screen/grids/ssGridsShared.h"
#include "screen/grids/ssInplaceEdit.h"

namespace {

Integer ReadExtent(const TExtents& extents, Integer index, Integer count, Integer fallback) {
  // Entry 0 of an extent array holds the count, so item Index sits at Index + 1. An empty array
  // means that each item has the fallback value, and an index outside the count gives the fallback
  // too instead of raising an error.
  if (extents.empty() || index < 0 || index >= count) return fallback;
  return extents[index + 1];
}

// Inserts (Amount > 0) or removes entries at item Index, shifting those after it.
void ShiftExtents(TExtents& extents, Integer index, Integer amount, Integer fallback) {
  // An empty array already stands for default values throughout, so there is nothing to shift.
  if (extents.empty()) return;
  if (amount > 0) {
    extents.insert(extents.begin() + index + 1, amount, fallback);
  } else {
    // Amount is negative here, so subtracting it moves the end forward: Index 2 and Amount -2
    // erase entries 3 and 4, which are items 2 and 3.
    extents.erase(extents.begin() + index + 1, extents.begin() + index + 1 - amount);
  }
  // Keeps the count in entry 0 in step with the items. At 0 the array returns to its empty form,
  // which reads as all defaults.
  extents[0] += amount;
  if (extents[0] == 0) extents.clear();
}

// A position that follows a column or row moved from FromIndex to ToIndex.
void FollowMove(Integer& value, Integer fromIndex, Integer toIndex) {
  // After a move from 1 to 4, position 1 becomes 4 and positions 2 to 4 drop by one; after a move
  // from 4 to 1, positions 1 to 3 rise by one. Positions outside the two indexes stay.
  if (value == fromIndex) {
    value = toIndex;
    return;
  }
  if (value < std::min(fromIndex, toIndex) || value > std::max(fromIndex, toIndex)) return;
  value += toIndex < fromIndex ? 1 : -1;
}

}  // namespace

// A hidden column or row takes no line either, so it adds nothing to a position: an extent of 64
// with a line of 1 gives 65, an extent of 0 gives 0. Painting and hit testing both count on this.
Integer TGridAxisMetrics::Step(Integer cell) const {
  const Integer extent = ExtentOf(cell);
  return extent > 0 ? extent + LineWidth : 0;
}

// ---- Creation

TssCustomGrid::TssCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle(TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks});
  FColCount = 5;
  FRowCount = 5;
  FFixedCols = 1;
  FFixedRows = 1;
  FOptions = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goCanReverse};
  DesignOptionsBoost = {goRowSizing, goColSizing};
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
  SetBounds(Left(), Top(), FColCount * FDefaultColWidth, FRowCount * FDefaultRowHeight);
  // Derives the top left, current and anchor cells from the fixed counts and options, so it has to
  // follow them. Here the three become column 1, row 1.
  ResetCoordinates();
  FssGridColInfo = std::make_unique<TssGridColInfo>();
  // The stores need an entry for each column, row and cell that is looked up, so they are sized
  // from the same counts as the grid.
  FssGridColInfo->SetCount(FColCount);
  FssGridRowInfo = std::make_unique<TssGridRowInfo>();
  FssGridRowInfo->SetCount(FRowCount);
  FssGridCellInfo = std::make_unique<TssGridCellInfo>(this);
  FssGridCellInfo->SetColCount(FColCount);
  FssGridCellInfo->SetRowCount(FRowCount);
  FColFont = std::make_unique<TFont>();
  FRowFont = std::make_unique<TFont>();
  FCellFont = std::make_unique<TFont>();
  FColLine = std::make_unique<TPen>();
  FRowLine = std::make_unique<TPen>();
}

// The column and row stores are emptied and the cell store, which was given this grid, is
// destroyed while the grid's other members still exist.
TssCustomGrid::~TssCustomGrid() {
  if (FCellOuterLine != nullptr) FCellOuterLine->Free();
  if (FCellInnerLine != nullptr) FCellInnerLine->Free();
  FssGridColInfo->SetCount(0);
  FssGridRowInfo->SetCount(0);
  FssGridCellInfo.reset();
  if (FssInplaceEdit != nullptr) FssInplaceEdit->Free();
}

// The flag is worked out after the inherited call, when the properties have been read from the
// stream.
void TssCustomGrid::Loaded() {
  TCustomControl::Loaded();
  FisCellLineSetting = IsCellLineSetting();
}

void TssCustomGrid::DefineProperties(TFiler* Filer) {
  TCustomControl::DefineProperties(Filer);
  TssGridFiler(*this).DefineProperties(Filer);
}

void TssCustomGrid::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_TABSTOP;
  // ssBoth has to satisfy both tests, so that each bar gets its window style.
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

// This is the live canvas pen, so its attributes are whatever the last drawing left in it.
TPen* TssCustomGrid::DefLine() const { return Canvas()->Pen(); }

// ---- Extent arrays

Integer TssCustomGrid::GetColWidths(Integer Index) const {
  // Reading never fails: an index out of range gives the default width, whereas SetColWidths
  // raises an error for it.
  return ReadExtent(FColWidths, Index, FColCount, FDefaultColWidth);
}

// The array is created on the first change, with the default width in each entry, and only then
// can a single entry differ. An unchanged value returns early, without a repaint or a
// notification.
void TssCustomGrid::SetColWidths(Integer Index, Integer Value) {
  if (FColWidths.empty()) SetExtentCount(FColWidths, FColCount, FDefaultColWidth);
  if (Index < 0 || Index >= FColCount) RaiseGridError(IndexOutOfRange);
  if (Value == FColWidths[Index + 1]) return;
  RepaintGrid();
  FColWidths[Index + 1] = Value;
  DoColWidthsChanged();
}

Integer TssCustomGrid::GetRowHeights(Integer Index) const {
  return ReadExtent(FRowHeights, Index, FRowCount, FDefaultRowHeight);
}

// Works like SetColWidths: the first change creates the array, an index out of range raises an
// error, and the notification follows once the new height is stored.
void TssCustomGrid::SetRowHeights(Integer Index, Integer Value) {
  if (FRowHeights.empty()) SetExtentCount(FRowHeights, FRowCount, FDefaultRowHeight);
  if (Index < 0 || Index >= FRowCount) RaiseGridError(IndexOutOfRange);
  if (Value == FRowHeights[Index + 1]) return;
  RepaintGrid();
  FRowHeights[Index + 1] = Value;
  DoRowHeightsChanged();
}

// Tab stops share the extent array form, with 1 for on and 0 for off. Without an array each column
// is a tab stop.
bool TssCustomGrid::GetTabStops(Integer Index) const { return ReadExtent(FTabStops, Index, FColCount, 1) != 0; }

// Tab stops do not affect the layout, so no repaint or scroll update follows.
void TssCustomGrid::SetTabStops(Integer Index, bool Value) {
  if (FTabStops.empty()) SetExtentCount(FTabStops, FColCount, 1);
  if (Index < 0 || Index >= FColCount) RaiseGridError(IndexOutOfRange);
  FTabStops[Index + 1] = Value ? 1 : 0;
}

// ---- Metrics

TGridAxisSpace TssCustomGrid::OwnAxisSpace(bool Cols) const {
  // One line width holds for the whole axis. If either the fixed or the general option is on, both
  // the fixed and the scrolled cells reserve the space of a line.
  const bool lines = Cols ? (FOptions.Contains(goFixedVertLine) || FOptions.Contains(goVertLine))
                          : (FOptions.Contains(goFixedHorzLine) || FOptions.Contains(goHorzLine));
  return {lines ? FGridLineWidth : 0, Cols ? FTopLeft.X : FTopLeft.Y, Cols ? FColCount : FRowCount};
}

// Fills the part of the metrics that does not depend on the client size. The two functions capture
// this grid and read it when they are called, so the metrics must not outlive it and see later
// changes of widths, heights and pens.
void TssCustomGrid::FillAxis(TGridAxisMetrics& Axis, bool Cols, const TGridAxisSpace& Space) const {
  Axis.LineWidth = Space.LineWidth;
  Axis.FixedCount = Cols ? FFixedCols : FFixedRows;
  Axis.FirstScrolled = Space.FirstScrolled;
  Axis.CellCount = Space.CellCount;
  if (Cols) {
    Axis.ExtentOf = [this](Integer i) { return GetColWidths(i); };
    // Gives the width of the column's own pen, or the grid's line width without one. The call
    // moves the current column of the store, even though the method is const.
    Axis.OwnLineOf = [this](Integer i) {
      FssGridColInfo->SetCol(i);
      const TPen* pen = FssGridColInfo->Line();
      return pen != nullptr ? pen->Width() : FGridLineWidth;
    };
  } else {
    Axis.ExtentOf = [this](Integer i) { return GetRowHeights(i); };
    Axis.OwnLineOf = [this](Integer i) {
      FssGridRowInfo->SetRow(i);
      const TPen* pen = FssGridRowInfo->Line();
      return pen != nullptr ? pen->Width() : FGridLineWidth;
    };
  }
  Axis.FixedEnd = 0;
  // A single fixed column 64 wide with a line of 1 gives a FixedEnd of 65. Step needs the line
  // width and the extent function, so both are set above.
  for (Integer i = 0; i < Axis.FixedCount; ++i) Axis.FixedEnd += Axis.Step(i);
}

// Adds up the scrolled cells until the client extent is used up. With FixedEnd 65, a size of 200
// and steps of 65, cells 1 and 2 end at 130 and 195. Cell 3 would end at 260, so CellsEnd becomes
// 200 while LastVisible stays 2 and LastVisibleEnd 195.
void TssCustomGrid::WalkAxis(TGridAxisMetrics& Axis, Integer Size) const {
  Axis.ClientExtent = Size;
  Axis.CellsEnd = Axis.FixedEnd;
  Axis.LastVisibleEnd = Axis.FixedEnd;
  // The first scrolled cell counts as visible even if it does not fit, so LastVisible is not below
  // FirstScrolled.
  Axis.LastVisible = Axis.FirstScrolled;
  for (Integer i = Axis.FirstScrolled; i < Axis.CellCount; ++i) {
    Axis.CellsEnd += Axis.Step(i);
    // The cell's own line is left out of the test, so a cell counts as visible when just its line
    // is cut off.
    if (Axis.ClientExtent < Axis.CellsEnd - Axis.OwnLineOf(i)) {
      Axis.CellsEnd = Axis.ClientExtent;
      return;
    }
    Axis.LastVisible = i;
    Axis.LastVisibleEnd = Axis.CellsEnd;
    // Reached when only the line is cut off: with a size of 194 and a cell ending at 195, the cell
    // is the last visible one and CellsEnd is cut to 194.
    if (Axis.ClientExtent < Axis.CellsEnd) {
      Axis.CellsEnd = Axis.ClientExtent;
      return;
    }
  }
}

// Sets the fixed part alone. ClientExtent, CellsEnd and the last visible cell are not filled in,
// so callers must not read them.
void TssCustomGrid::ComputeFixedInfo(TGridMetrics& DrawInfo) const {
  FillAxis(DrawInfo.ColAxis, true, OwnAxisSpace(true));
  FillAxis(DrawInfo.RowAxis, false, OwnAxisSpace(false));
}

// Takes line width, first scrolled cell and cell count from the caller, so a layout can be
// measured that differs from the grid's own. Each axis is filled before it is walked, because the
// walk starts from FixedEnd and uses Step.
void TssCustomGrid::ComputeDrawInfoOver(TGridMetrics& DrawInfo, Integer UseWidth, Integer UseHeight,
                                        const TGridAxisSpace& Cols, const TGridAxisSpace& Rows) const {
  FillAxis(DrawInfo.ColAxis, true, Cols);
  FillAxis(DrawInfo.RowAxis, false, Rows);
  WalkAxis(DrawInfo.ColAxis, UseWidth);
  WalkAxis(DrawInfo.RowAxis, UseHeight);
}

void TssCustomGrid::ComputeDrawInfoFor(TGridMetrics& DrawInfo, Integer UseWidth, Integer UseHeight) const {
  ComputeDrawInfoOver(DrawInfo, UseWidth, UseHeight, OwnAxisSpace(true), OwnAxisSpace(false));
}

void TssCustomGrid::ComputeDrawInfo(TGridMetrics& DrawInfo) const {
  ComputeDrawInfoFor(DrawInfo, ClientWidth(), ClientHeight());
}

// The result is cut at the client width when the columns reach beyond it.
Integer TssCustomGrid::GridWidth() const {
  TGridMetrics info;
  ComputeDrawInfo(info);
  return info.ColAxis.CellsEnd;
}

Integer TssCustomGrid::GridHeight() const {
  TGridMetrics info;
  ComputeDrawInfo(info);
  return info.RowAxis.CellsEnd;
}

// Counts the scrolled columns that fit in full, without the fixed ones. With LeftCol 1 and
// LastVisible 2 the result is 2.
Integer TssCustomGrid::VisibleColCount() const {
  TGridMetrics info;
  ComputeDrawInfo(info);
  return info.ColAxis.LastVisible - LeftCol() + 1;
}

Integer TssCustomGrid::VisibleRowCount() const {
  TGridMetrics info;
  ComputeDrawInfo(info);
  return info.RowAxis.LastVisible - TopRow() + 1;
}

// Each axis is searched on its own, from cell 0 for a position in the fixed part and from the
// first scrolled cell otherwise. A step includes the line, so a point on a line belongs to the
// cell before it: with a FixedEnd of 65, position 64 is cell 0 and 65 is the first scrolled cell.
// Beyond the last cell the result is -1.
TGridCoord TssCustomGrid::PointToCell(Integer X, Integer Y, const TGridMetrics& DrawInfo) const {
  auto axisCell = [](const TGridAxisMetrics& axis, Integer n) {
    Integer first = axis.FirstScrolled;
    Integer pos = axis.FixedEnd;
    if (n < axis.FixedEnd) {
      first = 0;
      pos = 0;
    }
    for (Integer i = first; i < axis.CellCount; ++i) {
      pos += axis.Step(i);
      if (n < pos) return i;
    }
    return -1;
  };
  return {axisCell(DrawInfo.ColAxis, X), axisCell(DrawInfo.RowAxis, Y)};
}

TGridCoord TssCustomGrid::MouseCoord(Integer X, Integer Y) const {
  TGridMetrics info;
  ComputeDrawInfo(info);
  TGridCoord result = PointToCell(X, Y, info);
  // A miss on one axis makes the whole coordinate a miss, so callers may test either part.
  if (result.X < 0 || result.Y < 0) return {-1, -1};
  return result;
}

// Finds the earliest cell that can come first while Start still fits in full, by walking back from
// Start. With a client of 200, a line of 1, FixedEnd 65 and steps of 65, Start 9 takes the
// position from 201 to 136 and 71; the next step gives 6, which is below 65, so the result is 8. A
// fixed Start, or one that does not fit, is returned as it is.
Integer TssCustomGrid::MaxFirstFor(const TGridAxisMetrics& Axis, Integer Start) const {
  if (Start < Axis.FixedCount) return Start;
  // The line after Start may be cut off, as in WalkAxis, so its width is added to the space.
  Integer line = Axis.ClientExtent + Axis.OwnLineOf(Start);
  Integer result = Start;
  for (Integer i = Start; i >= Axis.FixedCount; --i) {
    line -= Axis.Step(i) == 0 ? 0 : Axis.Step(i);
    if (line < Axis.FixedEnd) break;
    result = i;
  }
  return result;
}

TGridCoord TssCustomGrid::MaxTopLeftFor(TGridCoord Coord, const TGridMetrics& DrawInfo) const {
  return {MaxFirstFor(DrawInfo.ColAxis, Coord.X), MaxFirstFor(DrawInfo.RowAxis, Coord.Y)};
}

// Asks for the last cell of the grid, so the result is the furthest useful scroll position.
TGridCoord TssCustomGrid::MaxTopLeft() const {
  TGridMetrics info;
  ComputeDrawInfo(info);
  return MaxTopLeftFor({FColCount - 1, FRowCount - 1}, info);
}

// The position of a cell on its axis; X is -1 when it lies beyond the client extent.
TPoint TssCustomGrid::CellPosition(const TGridAxisMetrics& Axis, Integer Cell) const {
  // A cell that is scrolled out before FirstScrolled never enters the loop and would get FixedEnd.
  // GridRectToClientRect therefore moves its lower bound to FirstScrolled before it asks.
  Integer first = Axis.FirstScrolled;
  Integer pos = Axis.FixedEnd;
  if (Cell < Axis.FixedCount) {
    first = 0;
    pos = 0;
  }
  for (Integer i = first; i < Cell; ++i) {
    pos += Axis.Step(i);
    if (pos > Axis.ClientExtent) return {-1, 0};
  }
  return {pos, 0};
}

TRect TssCustomGrid::GridRectToClientRect(TGridRect GridRect, bool IncludeLine) const {
  TGridMetrics info;
  ComputeDrawInfo(info);
  return GridRectToClientRect(GridRect, IncludeLine, info);
}

TRect TssCustomGrid::GridRectToClientRect(TGridRect GridRect, bool IncludeLine, const TGridMetrics& info) const {
  if (GridRect.Right < GridRect.Left || GridRect.Bottom < GridRect.Top) return {};
  // One cell past the last visible one is let through, since it may be partly in view.
  if (GridRect.Left > info.ColAxis.LastVisible + 1 || GridRect.Top > info.RowAxis.LastVisible + 1) return {};
  auto axisRange = [&](const TGridAxisMetrics& axis, Integer min, Integer max, Integer& screenMin,
                       Integer& screenMax) {
    // A range that starts among the scrolled out cells is cut to begin at the first scrolled one.
    // If it ends there as well, nothing of it is in view and the result is empty.
    if (axis.FixedCount <= min && min < axis.FirstScrolled) {
      if (max < axis.FirstScrolled) return false;
      min = axis.FirstScrolled;
    }
    // The range is cut to the last visible cell and then extended by one if that next cell begins
    // within the client. With LastVisible 2 of 5 cells and a client of 200, cell 3 begins at 195
    // and is taken in.
    if (max > axis.LastVisible) {
      max = axis.LastVisible;
      if (max < axis.CellCount - 1) {
        ++max;
        if (CellPosition(axis, max).X < 0) --max;
      }
    }
    const Integer minPos = CellPosition(axis, min).X;
    if (minPos < 0) {
      screenMin = 0;
      return false;
    }
    screenMin = minPos;
    const Integer maxPos = CellPosition(axis, max).X;
    // Without a usable position for the last cell, the extent of the first one decides the end.
    screenMax = maxPos <= 0 ? screenMin + axis.ExtentOf(min) : maxPos + axis.ExtentOf(max);
    // The line is added after the cut, so with IncludeLine the end can lie one line width beyond
    // the client.
    screenMax = std::min(screenMax, axis.ClientExtent);
    if (IncludeLine) screenMax += axis.LineWidth;
    return true;
  };
  TRect result;
  if (!axisRange(info.ColAxis, GridRect.Left, GridRect.Right, result.Left, result.Right)) return {};
  if (!axisRange(info.RowAxis, GridRect.Top, GridRect.Bottom, result.Top, result.Bottom)) return {};
  return result;
}

TRect TssCustomGrid::CellRect(Integer ACol, Integer ARow) const { return CellRectLined(ACol, ARow, ARow); }

// The height is that of ARow, while the own line at the bottom is looked up for LineRow, which
// lets the two rows differ. CellRect passes the same row for both.
TRect TssCustomGrid::CellRectLined(Integer ACol, Integer ARow, Integer LineRow) const {
  TRect r = GridRectToClientRect({ACol, ARow, ACol, ARow}, false);
  if (r.IsEmpty() && r == TRect{}) return r;
  const Integer g = FGridLineWidth;
  FssGridColInfo->SetCol(ACol);
  if (const TPen* pen = FssGridColInfo->Line()) {
    const Integer w = pen->Width();
    // A pen wider than the grid's line takes its surplus from the cell, as in PaintAxisLines: with
    // g 1 and w 3 the right edge moves in by 2. A thinner pen gives space back.
    if (w < g || r.Width() == GetColWidths(ACol)) {
      r.Right += g - w;
    } else {
      // The client's edge has cut the rectangle here, so the right edge is worked out from the
      // full column width instead of the cut one.
      r.Right = r.Left + GetColWidths(ACol) + g - w;
    }
  }
  FssGridRowInfo->SetRow(LineRow);
  if (const TPen* pen = FssGridRowInfo->Line()) {
    const Integer w = pen->Width();
    if (w >= g) {
      r.Bottom = r.Height() == GetRowHeights(ARow) ? r.Bottom + g - w : r.Top + GetRowHeights(ARow) + g - w;
    } else {
      r.Bottom -= g - w;
    }
  }
  return r;
}

// ---- Counts, insertion, moves

void TssCustomGrid::ResetCoordinates() {
  FTopLeft = {FFixedCols, FFixedRows};
  FCurrent = FTopLeft;
  FAnchor = FCurrent;
  // With row selection the anchor goes to the last column, so the selection spans the row.
  if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
}

// The change is a function of the two counts because it runs a second time, with the old counts,
// when the first run throws. The old metrics are taken before anything changes, and only with a
// window, to tell later how much has to be redrawn.
void TssCustomGrid::ResizeGrid(Integer NewColCount, Integer NewRowCount) {
  TGridMetrics oldInfo;
  const bool hadHandle = HandleAllocated();
  if (hadHandle) ComputeDrawInfo(oldInfo);
  const Integer oldColCount = FColCount;
  const Integer oldRowCount = FRowCount;
  auto apply = [&](Integer cols, Integer rows) {
    FColCount = cols;
    FRowCount = rows;
    if (FFixedCols > cols) FFixedCols = cols - 1;
    if (FFixedRows > rows) FFixedRows = rows - 1;
    if (!FColWidths.empty()) SetExtentCount(FColWidths, FColCount, FDefaultColWidth);
    if (!FTabStops.empty()) SetExtentCount(FTabStops, FColCount, 1);
    if (!FRowHeights.empty()) SetExtentCount(FRowHeights, FRowCount, FDefaultRowHeight);
    // A current cell beyond the new counts moves to the last column or row, and the anchor follows
    // it. The extent arrays already have their new size when SetCurrentCell runs.
    TGridCoord target = FCurrent;
    if (target.X >= FColCount) target.X = FColCount - 1;
    if (target.Y >= FRowCount) target.Y = FRowCount - 1;
    if (!(target == FCurrent)) SetCurrentCell(target.X, target.Y, true, true);
    if (!(FAnchor == target)) SetAnchorCell(target);
    // Without a window, in a virtual view or after a scroll the old metrics say nothing useful, so
    // the whole grid is repainted. Otherwise two strips are enough.
    if (VirtualView || !hadHandle || oldInfo.ColAxis.FirstScrolled != LeftCol() ||
        oldInfo.RowAxis.FirstScrolled != TopRow()) {
      RepaintGrid();
    } else {
      TGridMetrics info;
      ComputeDrawInfo(info);
      // The strip begins at the smaller of the old and new last visible columns and runs to the
      // control's edge, so it covers added as well as removed columns. If the last visible column
      // goes from 4 to 2, it begins at 2. The row strip works the same way.
      TRect cols = GridRectToClientRect(
          {std::min(oldInfo.ColAxis.LastVisible, info.ColAxis.LastVisible), 0, info.ColAxis.LastVisible + 1, FRowCount},
          true);
      cols.Right = Width();
      cols.Bottom = Height();
      InvalidateRect(Handle(), &cols, false);
      TRect rows = GridRectToClientRect(
          {0, std::min(oldInfo.RowAxis.LastVisible, info.RowAxis.LastVisible), FColCount, info.RowAxis.LastVisible + 1},
          true);
      rows.Right = Width();
      rows.Bottom = Height();
      InvalidateRect(Handle(), &rows, false);
    }
    RecalcScrollRanges();
    DoSizeChanged(oldColCount, oldRowCount);
  };
  try {
    apply(NewColCount, NewRowCount);
  } catch (...) {
    apply(oldColCount, oldRowCount);
    RepaintGrid();
    throw;
  }
}

void TssCustomGrid::ChangeCount(Integer NewColCount, Integer NewRowCount) {
  // Validated before anything is resized, so a count the arrays refuse changes nothing.
  if (NewColCount >= MaxGridExtentCount || NewRowCount >= MaxGridExtentCount) RaiseGridError(GridTooLarge);
  // While properties are being read, the number of cells is limited too. The product is formed in
  // 64 bits, so it cannot overflow Integer before the comparison.
  if (ComponentState().Contains(csReading) &&
      static_cast<Int64>(NewColCount) * NewRowCount > MaxStreamedGridCells) {
    throw EReadError(u"Invalid property value");
  }
  const Integer oldCols = FColCount;
  const Integer oldRows = FRowCount;
  const Integer oldFixedCols = FFixedCols;
  const Integer oldFixedRows = FFixedRows;
  // At least one column and one row stay scrollable: going from 5 columns to 1 with one fixed
  // column leaves none fixed. The old fixed counts are kept above, as ResizeGrid does not know
  // them.
  if (FFixedCols >= NewColCount) FFixedCols = NewColCount - 1;
  if (FFixedRows >= NewRowCount) FFixedRows = NewRowCount - 1;
  // While the grid resizes, the stores cover the old and the new counts, so that whatever it
  // paints on the way has its entries.
  SizeStores(std::max(oldCols, NewColCount), std::max(oldRows, NewRowCount));
  try {
    ResizeGrid(NewColCount, NewRowCount);
  } catch (...) {
    // The stores go back to the old size only after the counts are restored, since their size is
    // taken from the counts.
    FFixedCols = oldFixedCols;
    FFixedRows = oldFixedRows;
    FColCount = oldCols;
    FRowCount = oldRows;
    SizeStores(FColCount, FRowCount);
    throw;
  }
  // The resize is done, so the stores drop the entries that only the old counts needed.
  SizeStores(FColCount, FRowCount);
}

// The row store is sized by RowEntriesFor and not by the row count itself, while the cell store
// takes the count directly.
void TssCustomGrid::SizeStores(Integer Cols, Integer Rows) {
  FssGridCellInfo->SetColCount(Cols);
  FssGridCellInfo->SetRowCount(Rows);
  FssGridColInfo->SetCount(Cols);
  FssGridRowInfo->SetCount(RowEntriesFor(Rows));
}

// Values below 1 become 1, so the grid keeps at least one column. An unchanged count returns
// before any store is touched.
void TssCustomGrid::SetColCount(Integer Value) {
  if (Value < 1) Value = 1;
  if (Value == FColCount) return;
  ChangeCount(Value, FRowCount);
  if (!FOptions.Contains(goRowSelect)) return;
  // ResizeGrid sets the anchor to the current cell when they differ, so with row selection it is
  // put back on the new last column.
  FAnchor.X = FColCount - 1;
  RepaintGrid();
}

void TssCustomGrid::SetRowCount(Integer Value) {
  if (Value < 1) Value = 1;
  if (Value == FRowCount) return;
  ChangeCount(FColCount, Value);
}

// Positions before Index stay. Deleting two at Index 2 takes position 3, which is itself deleted,
// to 2, and position 5 to 3; inserting two there takes position 2 to 4.
void TssCustomGrid::MoveCurrentAfterAdjust(Integer Index, Integer Amount, Integer& Current) const {
  if (Current < Index) return;
  if (Amount < 0 && Current < Index - Amount) {
    Current = Index;
    return;
  }
  Current += Amount;
}

// Inserts or deletes columns or rows at Index, with a negative Amount for deletion. The checks
// come before the first change, so a refused call leaves the grid as it was.
void TssCustomGrid::AdjustLineCount(Integer Index, Integer Amount, bool Rows) {
  if (Amount == 0) return;
  const Integer oldCols = FColCount;
  const Integer oldRows = FRowCount;
  const Integer count = Rows ? FRowCount : FColCount;
  // An Index equal to the count is allowed and appends.
  if (Index < 0 || Index > count) RaiseGridError(IndexOutOfRange);
  // The deleted range must end within the grid: of 5 rows, two can go from Index 3 but not from
  // Index 4. The next check keeps at least one row or column.
  if (count + Amount < Index || (Amount < 0 && Index - Amount > count)) RaiseGridError(TooManyDeleted);
  if (count + Amount < 1) RaiseGridError(TooManyDeleted);
  const TGridCoord oldCurrent = FCurrent;
  // The entries and attributes after Index move with their columns or rows.
  if (Rows) {
    ShiftExtents(FRowHeights, Index, Amount, FDefaultRowHeight);
    FRowCount += Amount;
    if (Amount > 0) {
      // The stores grow first, and then each new entry moves from the end to Index. Adding two
      // rows to 5 at Index 1 makes 7, and entry 6 is moved to 1 twice, which pushes the old rows
      // from 1 on back by two.
      FssGridRowInfo->SetCount(FRowCount);
      FssGridCellInfo->SetRowCount(FRowCount);
      for (Integer i = 0; i < Amount; ++i) {
        FssGridRowInfo->Move(FRowCount - 1, Index);
        FssGridCellInfo->MoveRow(FRowCount - 1, Index);
      }
    } else {
      // Deletion works the other way round: each entry to be deleted moves from Index to the end,
      // the next one slides into its place, and then the stores are cut. Cutting first would lose
      // the last rows' attributes instead.
      for (Integer i = 0; i < -Amount; ++i) {
        FssGridRowInfo->Move(Index, oldRows - 1);
        FssGridCellInfo->MoveRow(Index, oldRows - 1);
      }
      FssGridRowInfo->SetCount(FRowCount);
      FssGridCellInfo->SetRowCount(FRowCount);
    }
    MoveCurrentAfterAdjust(Index, Amount, FCurrent.Y);
    MoveCurrentAfterAdjust(Index, Amount, FAnchor.Y);
  } else {
    ShiftExtents(FColWidths, Index, Amount, FDefaultColWidth);
    ShiftExtents(FTabStops, Index, Amount, 1);
    FColCount += Amount;
    if (Amount > 0) {
      FssGridColInfo->SetCount(FColCount);
      FssGridCellInfo->SetColCount(FColCount);
      for (Integer i = 0; i < Amount; ++i) {
        FssGridColInfo->Move(FColCount - 1, Index);
        FssGridCellInfo->MoveCol(FColCount - 1, Index);
      }
    } else {
      for (Integer i = 0; i < -Amount; ++i) {
        FssGridColInfo->Move(Index, oldCols - 1);
        FssGridCellInfo->MoveCol(Index, oldCols - 1);
      }
      FssGridColInfo->SetCount(FColCount);
      FssGridCellInfo->SetColCount(FColCount);
    }
    MoveCurrentAfterAdjust(Index, Amount, FCurrent.X);
    MoveCurrentAfterAdjust(Index, Amount, FAnchor.X);
  }
  // Deleting at the end can leave a position equal to the new count. With 5 rows, deleting rows 3
  // and 4 takes a current row of 4 to 3, and the clamp takes it to 2.
  FCurrent.X = std::clamp(FCurrent.X, 0, FColCount - 1);
  FCurrent.Y = std::clamp(FCurrent.Y, 0, FRowCount - 1);
  FAnchor.X = std::clamp(FAnchor.X, 0, FColCount - 1);
  FAnchor.Y = std::clamp(FAnchor.Y, 0, FRowCount - 1);
  if (HandleAllocated()) {
    TGridMetrics info;
    ComputeDrawInfo(info);
    // Inserted lines have the default extent, so the picture is moved by that much for each one.
    // The repaint below then redraws the grid with the actual extents.
    const Integer shift = Amount * (Rows ? FDefaultRowHeight : FDefaultColWidth);
    TRect area = Rows ? TRect{0, info.RowAxis.FixedEnd, info.ColAxis.ClientExtent, info.RowAxis.ClientExtent}
                      : TRect{info.ColAxis.FixedEnd, 0, info.ColAxis.ClientExtent, info.RowAxis.ClientExtent};
    ScrollWindowEx(Handle(), Rows ? 0 : shift, Rows ? shift : 0, &area, &area, SW_INVALIDATE);
    RepaintGrid();
    Update();
  }
  DoSizeChanged(oldCols, oldRows);
  if (!(oldCurrent == FCurrent)) SetCurrentCell(FCurrent.X, FCurrent.Y, true, true);
}

void TssCustomGrid::ShiftColumn(Integer FromIndex, Integer ToIndex) {
  if (FromIndex == ToIndex) return;
  // An empty width array stands for equal default widths, so a move changes nothing in it and no
  // width change has to be reported.
  const bool widths = !FColWidths.empty();
  if (widths) {
    // The indexes are one higher because entry 0 holds the count.
    MoveExtentEntry(FColWidths, FromIndex + 1, ToIndex + 1);
    MoveExtentEntry(FTabStops, FromIndex + 1, ToIndex + 1);
  }
  // The current cell, the anchor and the editor's column stay with their column's contents and not
  // with their old index.
  FollowMove(FCurrent.X, FromIndex, ToIndex);
  FollowMove(FAnchor.X, FromIndex, ToIndex);
  FollowMove(FInplaceCol, FromIndex, ToIndex);
  if (HandleAllocated()) {
    // The columns between the two indexes shift as well, so the area spans them all, from row 0 to
    // past the last visible row.
    TRect area = GridRectToClientRect(
        {std::min(FromIndex, ToIndex), 0, std::max(FromIndex, ToIndex), VisibleRowCount() + TopRow()}, true);
    InvalidateRect(Handle(), &area, false);
  }
  // The attribute stores move before the editor is synchronised, so it finds its column's
  // attributes at the new index.
  DoColumnMoved(FromIndex, ToIndex);
  if (widths) DoColWidthsChanged();
  SyncInplaceEdit();
}

// The current row, the anchor and the editor's row follow the move, as in ShiftColumn, but no area
// is invalidated here.
void TssCustomGrid::ShiftRow(Integer FromIndex, Integer ToIndex) {
  const bool heights = !FRowHeights.empty();
  if (heights) MoveExtentEntry(FRowHeights, FromIndex + 1, ToIndex + 1);
  FollowMove(FCurrent.Y, FromIndex, ToIndex);
  FollowMove(FAnchor.Y, FromIndex, ToIndex);
  FollowMove(FInplaceRow, FromIndex, ToIndex);
  DoRowMoved(FromIndex, ToIndex);
  if (heights) DoRowHeightsChanged();
  SyncInplaceEdit();
}

// Own column pens and cell attributes are kept by index, so both stores have to make the same move
// as the column.
void TssCustomGrid::DoColumnMoved(Integer FromIndex, Integer ToIndex) {
  FssGridColInfo->Move(FromIndex, ToIndex);
  FssGridCellInfo->MoveCol(FromIndex, ToIndex);
}

void TssCustomGrid::DoRowMoved(Integer FromIndex, Integer ToIndex) { FssGridCellInfo->MoveRow(FromIndex, ToIndex); }

// Does nothing at this level. ResizeGrid and AdjustLineCount call it with the old counts when the
// new ones are already in place.
void TssCustomGrid::DoSizeChanged(Integer, Integer) {}

// Other widths change how many columns fit and where the current cell lies, so the scroll ranges
// and the editor are brought up to date.
void TssCustomGrid::DoColWidthsChanged() {
  RecalcScrollRanges();
  SyncInplaceEdit();
}

// Heights affect the vertical range and the editor's place in the same way.
void TssCustomGrid::DoRowHeightsChanged() {
  RecalcScrollRanges();
  SyncInplaceEdit();
}
