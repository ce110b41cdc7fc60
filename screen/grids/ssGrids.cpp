#include "screen/grids/ssGrids.h"

#include <algorithm>
#include <cstdlib>

#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/WinApi.h"
#include "screen/grids/ssGridFiler.h"
#include "screen/grids/ssGridPainter.h"
#include "screen/ssIme.h"
#include "screen/grids/ssInplaceEdit.h"
#include "screen/ssUIConfig.h"

namespace {

const char16_t* const IndexOutOfRange = u"グリッドインデックス が範囲を超えています";
const char16_t* const TooManyDeleted = u"削除する行または列が多すぎます";
const char16_t* const GridTooLarge = u"グリッドが大きすぎます";
const char16_t* const FixedColsTooMany = u"固定列の数は列数より小さくなければなりません";
const char16_t* const FixedRowsTooMany = u"固定行の数は行数より小さくなければなりません";

constexpr std::uintptr_t ScrollTimer = 1;
constexpr Cardinal ScrollTimerInterval = 60;
constexpr Integer ScrollBarRange = 127;

// A point's place along a scroll bar.
Integer AlongBar(Integer Bar, TPoint At) { return Bar == SB_VERT ? At.Y : At.X; }

// The point a mouse or hit-test message packs into its LParam.
TPoint PointOf(LPARAM LParam) {
  const auto packed = static_cast<std::uintptr_t>(LParam);
  return {LoSmallInt(packed), HiSmallInt(packed)};
}

bool SameFont(const TFont& a, const TFont& b) {
  return a.Style() == b.Style() && a.Charset() == b.Charset() && a.Color() == b.Color() && a.Height() == b.Height() &&
         a.Pitch() == b.Pitch() && a.Name() == b.Name();
}

bool SamePen(const TPen& a, const TPen& b) {
  return a.Style() == b.Style() && a.Width() == b.Width() && a.Color() == b.Color() && a.Mode() == b.Mode();
}

Integer ReadExtent(const TExtents& extents, Integer index, Integer count, Integer fallback) {
  if (extents.empty() || index < 0 || index >= count) return fallback;
  return extents[index + 1];
}

// Inserts (Amount > 0) or removes entries at item Index, shifting those after it.
void ShiftExtents(TExtents& extents, Integer index, Integer amount, Integer fallback) {
  if (extents.empty()) return;
  if (amount > 0) {
    extents.insert(extents.begin() + index + 1, amount, fallback);
  } else {
    extents.erase(extents.begin() + index + 1, extents.begin() + index + 1 - amount);
  }
  extents[0] += amount;
  if (extents[0] == 0) extents.clear();
}

// A position that follows a column or row moved from FromIndex to ToIndex.
void FollowMove(Integer& value, Integer fromIndex, Integer toIndex) {
  if (value == fromIndex) {
    value = toIndex;
    return;
  }
  if (value < std::min(fromIndex, toIndex) || value > std::max(fromIndex, toIndex)) return;
  value += toIndex < fromIndex ? 1 : -1;
}

}  // namespace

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
  ResetCoordinates();
  FssGridColInfo = std::make_unique<TssGridColInfo>();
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

TssCustomGrid::~TssCustomGrid() {
  if (FCellOuterLine != nullptr) FCellOuterLine->Free();
  if (FCellInnerLine != nullptr) FCellInnerLine->Free();
  FssGridColInfo->SetCount(0);
  FssGridRowInfo->SetCount(0);
  FssGridCellInfo.reset();
  if (FssInplaceEdit != nullptr) FssInplaceEdit->Free();
}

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
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

TPen* TssCustomGrid::DefLine() const { return Canvas()->Pen(); }

// ---- Extent arrays

Integer TssCustomGrid::GetColWidths(Integer Index) const {
  return ReadExtent(FColWidths, Index, FColCount, FDefaultColWidth);
}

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

void TssCustomGrid::SetRowHeights(Integer Index, Integer Value) {
  if (FRowHeights.empty()) SetExtentCount(FRowHeights, FRowCount, FDefaultRowHeight);
  if (Index < 0 || Index >= FRowCount) RaiseGridError(IndexOutOfRange);
  if (Value == FRowHeights[Index + 1]) return;
  RepaintGrid();
  FRowHeights[Index + 1] = Value;
  DoRowHeightsChanged();
}

bool TssCustomGrid::GetTabStops(Integer Index) const { return ReadExtent(FTabStops, Index, FColCount, 1) != 0; }

void TssCustomGrid::SetTabStops(Integer Index, bool Value) {
  if (FTabStops.empty()) SetExtentCount(FTabStops, FColCount, 1);
  if (Index < 0 || Index >= FColCount) RaiseGridError(IndexOutOfRange);
  FTabStops[Index + 1] = Value ? 1 : 0;
}

// ---- Metrics

TGridAxisSpace TssCustomGrid::OwnAxisSpace(bool Cols) const {
  const bool lines = Cols ? (FOptions.Contains(goFixedVertLine) || FOptions.Contains(goVertLine))
                          : (FOptions.Contains(goFixedHorzLine) || FOptions.Contains(goHorzLine));
  return {lines ? FGridLineWidth : 0, Cols ? FTopLeft.X : FTopLeft.Y, Cols ? FColCount : FRowCount};
}

void TssCustomGrid::FillAxis(TGridAxisMetrics& Axis, bool Cols, const TGridAxisSpace& Space) const {
  Axis.LineWidth = Space.LineWidth;
  Axis.FixedCount = Cols ? FFixedCols : FFixedRows;
  Axis.FirstScrolled = Space.FirstScrolled;
  Axis.CellCount = Space.CellCount;
  if (Cols) {
    Axis.ExtentOf = [this](Integer i) { return GetColWidths(i); };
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
  for (Integer i = 0; i < Axis.FixedCount; ++i) Axis.FixedEnd += Axis.Step(i);
}

void TssCustomGrid::WalkAxis(TGridAxisMetrics& Axis, Integer Size) const {
  Axis.ClientExtent = Size;
  Axis.CellsEnd = Axis.FixedEnd;
  Axis.LastVisibleEnd = Axis.FixedEnd;
  Axis.LastVisible = Axis.FirstScrolled;
  for (Integer i = Axis.FirstScrolled; i < Axis.CellCount; ++i) {
    Axis.CellsEnd += Axis.Step(i);
    if (Axis.ClientExtent < Axis.CellsEnd - Axis.OwnLineOf(i)) {
      Axis.CellsEnd = Axis.ClientExtent;
      return;
    }
    Axis.LastVisible = i;
    Axis.LastVisibleEnd = Axis.CellsEnd;
    if (Axis.ClientExtent < Axis.CellsEnd) {
      Axis.CellsEnd = Axis.ClientExtent;
      return;
    }
  }
}

void TssCustomGrid::ComputeFixedInfo(TGridMetrics& DrawInfo) const {
  FillAxis(DrawInfo.ColAxis, true, OwnAxisSpace(true));
  FillAxis(DrawInfo.RowAxis, false, OwnAxisSpace(false));
}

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
  if (result.X < 0 || result.Y < 0) return {-1, -1};
  return result;
}

Integer TssCustomGrid::MaxFirstFor(const TGridAxisMetrics& Axis, Integer Start) const {
  if (Start < Axis.FixedCount) return Start;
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

TGridCoord TssCustomGrid::MaxTopLeft() const {
  TGridMetrics info;
  ComputeDrawInfo(info);
  return MaxTopLeftFor({FColCount - 1, FRowCount - 1}, info);
}

// The position of a cell on its axis; X is -1 when it lies beyond the client extent.
TPoint TssCustomGrid::CellPosition(const TGridAxisMetrics& Axis, Integer Cell) const {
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
  if (GridRect.Left > info.ColAxis.LastVisible + 1 || GridRect.Top > info.RowAxis.LastVisible + 1) return {};
  auto axisRange = [&](const TGridAxisMetrics& axis, Integer min, Integer max, Integer& screenMin,
                       Integer& screenMax) {
    if (axis.FixedCount <= min && min < axis.FirstScrolled) {
      if (max < axis.FirstScrolled) return false;
      min = axis.FirstScrolled;
    }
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
    screenMax = maxPos <= 0 ? screenMin + axis.ExtentOf(min) : maxPos + axis.ExtentOf(max);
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

TRect TssCustomGrid::CellRectLined(Integer ACol, Integer ARow, Integer LineRow) const {
  TRect r = GridRectToClientRect({ACol, ARow, ACol, ARow}, false);
  if (r.IsEmpty() && r == TRect{}) return r;
  const Integer g = FGridLineWidth;
  FssGridColInfo->SetCol(ACol);
  if (const TPen* pen = FssGridColInfo->Line()) {
    const Integer w = pen->Width();
    if (w < g || r.Width() == GetColWidths(ACol)) {
      r.Right += g - w;
    } else {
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
  if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
}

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
    TGridCoord target = FCurrent;
    if (target.X >= FColCount) target.X = FColCount - 1;
    if (target.Y >= FRowCount) target.Y = FRowCount - 1;
    if (!(target == FCurrent)) SetCurrentCell(target.X, target.Y, true, true);
    if (!(FAnchor == target)) SetAnchorCell(target);
    if (VirtualView || !hadHandle || oldInfo.ColAxis.FirstScrolled != LeftCol() ||
        oldInfo.RowAxis.FirstScrolled != TopRow()) {
      RepaintGrid();
    } else {
      TGridMetrics info;
      ComputeDrawInfo(info);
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
  const Integer oldCols = FColCount;
  const Integer oldRows = FRowCount;
  const Integer oldFixedCols = FFixedCols;
  const Integer oldFixedRows = FFixedRows;
  if (FFixedCols >= NewColCount) FFixedCols = NewColCount - 1;
  if (FFixedRows >= NewRowCount) FFixedRows = NewRowCount - 1;
  try {
    ResizeGrid(NewColCount, NewRowCount);
  } catch (...) {
    FFixedCols = oldFixedCols;
    FFixedRows = oldFixedRows;
    FColCount = oldCols;
    FRowCount = oldRows;
    throw;
  }
  FssGridCellInfo->SetColCount(FColCount);
  FssGridCellInfo->SetRowCount(FRowCount);
  FssGridColInfo->SetCount(FColCount);
  FssGridRowInfo->SetCount(RowEntriesFor(FRowCount));
}

void TssCustomGrid::SetColCount(Integer Value) {
  if (Value < 1) Value = 1;
  if (Value == FColCount) return;
  ChangeCount(Value, FRowCount);
  if (!FOptions.Contains(goRowSelect)) return;
  FAnchor.X = FColCount - 1;
  RepaintGrid();
}

void TssCustomGrid::SetRowCount(Integer Value) {
  if (Value < 1) Value = 1;
  if (Value == FRowCount) return;
  ChangeCount(FColCount, Value);
}

void TssCustomGrid::MoveCurrentAfterAdjust(Integer Index, Integer Amount, Integer& Current) const {
  if (Current < Index) return;
  if (Amount < 0 && Current < Index - Amount) {
    Current = Index;
    return;
  }
  Current += Amount;
}

void TssCustomGrid::AdjustLineCount(Integer Index, Integer Amount, bool Rows) {
  if (Amount == 0) return;
  const Integer oldCols = FColCount;
  const Integer oldRows = FRowCount;
  const Integer count = Rows ? FRowCount : FColCount;
  if (Index < 0 || Index > count) RaiseGridError(IndexOutOfRange);
  if (count + Amount < Index || (Amount < 0 && Index - Amount > count)) RaiseGridError(TooManyDeleted);
  if (count + Amount < 1) RaiseGridError(TooManyDeleted);
  const TGridCoord oldCurrent = FCurrent;
  // The entries and attributes after Index move with their columns or rows.
  if (Rows) {
    ShiftExtents(FRowHeights, Index, Amount, FDefaultRowHeight);
    FRowCount += Amount;
    if (Amount > 0) {
      FssGridRowInfo->SetCount(FRowCount);
      FssGridCellInfo->SetRowCount(FRowCount);
      for (Integer i = 0; i < Amount; ++i) {
        FssGridRowInfo->Move(FRowCount - 1, Index);
        FssGridCellInfo->MoveRow(FRowCount - 1, Index);
      }
    } else {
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
  FCurrent.X = std::clamp(FCurrent.X, 0, FColCount - 1);
  FCurrent.Y = std::clamp(FCurrent.Y, 0, FRowCount - 1);
  FAnchor.X = std::clamp(FAnchor.X, 0, FColCount - 1);
  FAnchor.Y = std::clamp(FAnchor.Y, 0, FRowCount - 1);
  if (HandleAllocated()) {
    TGridMetrics info;
    ComputeDrawInfo(info);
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
  const bool widths = !FColWidths.empty();
  if (widths) {
    MoveExtentEntry(FColWidths, FromIndex + 1, ToIndex + 1);
    MoveExtentEntry(FTabStops, FromIndex + 1, ToIndex + 1);
  }
  FollowMove(FCurrent.X, FromIndex, ToIndex);
  FollowMove(FAnchor.X, FromIndex, ToIndex);
  FollowMove(FInplaceCol, FromIndex, ToIndex);
  if (HandleAllocated()) {
    TRect area = GridRectToClientRect(
        {std::min(FromIndex, ToIndex), 0, std::max(FromIndex, ToIndex), VisibleRowCount() + TopRow()}, true);
    InvalidateRect(Handle(), &area, false);
  }
  DoColumnMoved(FromIndex, ToIndex);
  if (widths) DoColWidthsChanged();
  SyncInplaceEdit();
}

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

void TssCustomGrid::DoColumnMoved(Integer FromIndex, Integer ToIndex) {
  FssGridColInfo->Move(FromIndex, ToIndex);
  FssGridCellInfo->MoveCol(FromIndex, ToIndex);
}

void TssCustomGrid::DoRowMoved(Integer FromIndex, Integer ToIndex) { FssGridCellInfo->MoveRow(FromIndex, ToIndex); }

void TssCustomGrid::DoSizeChanged(Integer, Integer) {}

void TssCustomGrid::DoColWidthsChanged() {
  RecalcScrollRanges();
  SyncInplaceEdit();
}

void TssCustomGrid::DoRowHeightsChanged() {
  RecalcScrollRanges();
  SyncInplaceEdit();
}

// ---- Scrolling

void TssCustomGrid::SetLeftCol(Integer Value) {
  if (Value != FTopLeft.X) SetTopLeftCell(Value, FTopLeft.Y);
}

void TssCustomGrid::SetTopRow(Integer Value) {
  if (Value != FTopLeft.Y) SetTopLeftCell(FTopLeft.X, Value);
}

void TssCustomGrid::SetTopLeftCell(Integer ALeft, Integer ATop) {
  if (ALeft == FTopLeft.X && ATop == FTopLeft.Y) return;
  if (HandleAllocated()) Update();
  const TGridCoord old = FTopLeft;
  FTopLeft = {ALeft, ATop};
  AfterTopLeftMove(old);
}

void TssCustomGrid::AfterTopLeftMove(TGridCoord OldTopLeft) {
  RecalcScrollPos();
  TGridMetrics info;
  ComputeDrawInfo(info);
  auto distance = [](const TGridAxisMetrics& axis, Integer from, Integer to) {
    Integer sum = 0;
    for (Integer i = std::min(from, to); i < std::max(from, to); ++i) sum += axis.Step(i);
    return to > from ? -sum : sum;
  };
  const Integer dx = distance(info.ColAxis, OldTopLeft.X, FTopLeft.X);
  const Integer dy = distance(info.RowAxis, OldTopLeft.Y, FTopLeft.Y);
  if (std::abs(dx) > info.ColAxis.CellsEnd - info.ColAxis.FixedEnd ||
      std::abs(dy) > info.RowAxis.CellsEnd - info.RowAxis.FixedEnd) {
    RepaintGrid();
  } else {
    ScrollClientArea(dx, dy);
  }
  DoTopLeftChanged();
}

void TssCustomGrid::ScrollClientArea(Integer DX, Integer DY) {
  if (!HandleAllocated() || (DX == 0 && DY == 0)) return;
  TGridMetrics info;
  ComputeDrawInfo(info);
  const Cardinal flags = SW_INVALIDATE | (FDefaultDrawing ? 0 : SW_ERASE);
  const TGridAxisMetrics& c = info.ColAxis;
  const TGridAxisMetrics& r = info.RowAxis;
  auto scroll = [&](TRect area, Integer dx, Integer dy) { ScrollWindowEx(Handle(), dx, dy, &area, &area, flags); };
  if (DX != 0 && DY != 0) {
    scroll({c.FixedEnd, 0, c.ClientExtent, r.FixedEnd}, DX, 0);
    scroll({0, r.FixedEnd, c.FixedEnd, r.ClientExtent}, 0, DY);
    scroll({c.FixedEnd, r.FixedEnd, c.ClientExtent, r.ClientExtent}, DX, DY);
    return;
  }
  if (DY != 0) {
    scroll({0, r.FixedEnd, c.ClientExtent, r.ClientExtent}, 0, DY);
    if (FOptions.Contains(goRowSelect) && FOptions.Contains(goRangeSelect)) RepaintGridRect(Selection());
    return;
  }
  scroll({c.FixedEnd, 0, c.ClientExtent, r.ClientExtent}, DX, 0);
  if (FOptions.Contains(goRowSelect)) RepaintGridRect(Selection());
}

void TssCustomGrid::ScrollCellIntoView(TGridCoord Coord) {
  if (!HandleAllocated()) return;
  TGridMetrics info;
  ComputeDrawInfo(info);
  const bool colOut = Coord.X < LeftCol() || Coord.X > info.ColAxis.LastVisible;
  const bool rowOut = Coord.Y < TopRow() || Coord.Y > info.RowAxis.LastVisible;
  if (!colOut && !rowOut) return;
  const TGridCoord max = MaxTopLeftFor(Coord, info);
  Update();
  const TGridCoord old = FTopLeft;
  if (Coord.X < LeftCol()) {
    FTopLeft.X = Coord.X;
  } else if (Coord.X > info.ColAxis.LastVisible) {
    FTopLeft.X = max.X;
  }
  if (Coord.Y < TopRow()) {
    FTopLeft.Y = Coord.Y;
  } else if (Coord.Y > info.RowAxis.LastVisible) {
    FTopLeft.Y = max.Y;
  }
  if (!(old == FTopLeft)) AfterTopLeftMove(old);
}

void TssCustomGrid::HandleScrollCode(Integer ScrollBar, Integer Code, Integer Pos) {
  if (Showing() && CanFocus() && TabStop() && !Designing() && !Focused()) SetFocus();
  if (ScrollBar == SB_HORZ && FColCount == 1) return PixelScroll(Code, Pos);
  TGridMetrics info;
  ComputeDrawInfo(info);
  const TGridCoord maxTopLeft = MaxTopLeftFor({FColCount - 1, FRowCount - 1}, info);
  const bool horz = ScrollBar == SB_HORZ;
  const TGridAxisMetrics& axis = horz ? info.ColAxis : info.RowAxis;
  const Integer first = horz ? FTopLeft.X : FTopLeft.Y;
  const Integer min = horz ? FFixedCols : FFixedRows;
  const Integer max = horz ? maxTopLeft.X : maxTopLeft.Y;
  Integer next = first;
  switch (Code) {
    case SB_LINEUP: next = first - 1; break;
    case SB_LINEDOWN: next = first + 1; break;
    case SB_PAGEUP: {
      const TGridCoord back = MaxTopLeftFor(FTopLeft, info);
      next = first - std::max(1, first - (horz ? back.X : back.Y));
      break;
    }
    case SB_PAGEDOWN: next = first + std::max(1, axis.LastVisible - first); break;
    case SB_THUMBTRACK:
      if (!FOptions.Contains(goThumbTracking)) break;
      [[fallthrough]];
    case SB_THUMBPOSITION: next = MulDiv(Pos, max - min, ScrollBarRange) + min; break;
    case SB_TOP: next = min; break;
    case SB_BOTTOM: next = max; break;
    default: break;
  }
  next = std::clamp(next, min, std::max(min, max));
  if (next == first) return;
  if (horz) {
    SetTopLeftCell(next, FTopLeft.Y);
  } else {
    SetTopLeftCell(FTopLeft.X, next);
  }
}

// The one-column grid scrolls its column by pixels.
void TssCustomGrid::PixelScroll(Integer Code, Integer Pos) {
  TGridMetrics info;
  ComputeDrawInfo(info);
  const Integer space = ClientWidth() - info.ColAxis.FixedEnd;
  const Integer range = std::max(0, GetColWidths(FTopLeft.X) - space);
  Integer offset = FColOffset;
  switch (Code) {
    case SB_LINEUP: offset -= Canvas()->TextWidth(u"0"); break;
    case SB_LINEDOWN: offset += Canvas()->TextWidth(u"0"); break;
    case SB_PAGEUP: offset -= space; break;
    case SB_PAGEDOWN: offset += space; break;
    case SB_THUMBTRACK:
      if (!FOptions.Contains(goThumbTracking)) break;
      [[fallthrough]];
    case SB_THUMBPOSITION: offset = Pos; break;
    // The left and right ends, as the codes mean on every other grid.
    case SB_TOP: offset = 0; break;
    case SB_BOTTOM: offset = range; break;
    default: break;
  }
  offset = std::clamp(offset, 0, range);
  if (offset == FColOffset) return;
  const Integer delta = FColOffset - offset;
  FColOffset = offset;
  ScrollClientArea(delta, 0);
  TRect fixedRows = {0, 0, ClientWidth(), info.RowAxis.FixedEnd};
  InvalidateRect(Handle(), &fixedRows, false);
  Update();
  RecalcScrollPos();
}

void TssCustomGrid::RecalcScrollPos() {
  if (!HandleAllocated() || FScrollBars == ssNone) return;
  const TGridCoord max = MaxTopLeft();
  auto setPos = [this](Integer bar, Integer pos) {
    if (GetScrollPos(Handle(), bar) != pos) SetScrollPos(Handle(), bar, pos, true);
  };
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
    if (FColCount == 1) {
      TGridMetrics info;
      ComputeDrawInfo(info);
      const Integer space = ClientWidth() - info.ColAxis.FixedEnd;
      const Integer width = GetColWidths(0);
      if (FColOffset > 0 && width - FColOffset < space) {
        HandleScrollCode(SB_HORZ, SB_THUMBPOSITION, width - space);
      } else {
        setPos(SB_HORZ, FColOffset);
      }
    } else {
      setPos(SB_HORZ, MulDiv(LeftCol() - FFixedCols, ScrollBarRange, max.X - FFixedCols));
    }
  }
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) {
    setPos(SB_VERT, MulDiv(TopRow() - FFixedRows, ScrollBarRange, max.Y - FFixedRows));
  }
}

void TssCustomGrid::RecalcScrollRanges() {
  if (FScrollBars == ssNone || !HandleAllocated()) return;
  Integer w = ClientWidth();
  Integer h = ClientHeight();
  if (ScrollBarShown(Handle(), SB_HORZ)) h += GetWindowMetric(SM_CYHSCROLL);
  if (ScrollBarShown(Handle(), SB_VERT)) w += GetWindowMetric(SM_CXVSCROLL);
  const TGridCoord old = FTopLeft;
  const TScrollStyle bars = FScrollBars;
  FScrollBars = ssNone;
  auto restore = ScopeExit([&] { FScrollBars = bars; });
  bool updated = false;
  auto horizontal = [&] {
    if (bars != ssHorizontal && bars != ssBoth) return;
    if (FColCount == 1) {
      SetScrollRange(Handle(), SB_HORZ, 0, std::max(GetColWidths(0) - ClientWidth(), 0), true);
      return;
    }
    TGridMetrics info;
    ComputeDrawInfoFor(info, w, h);
    const TGridCoord max = MaxTopLeftFor({FColCount - 1, FRowCount - 1}, info);
    SetScrollRange(Handle(), SB_HORZ, 0, FFixedCols < max.X ? ScrollBarRange : 0, true);
    if (max.X >= LeftCol()) return;
    if (!updated) Update();
    updated = true;
    SetLeftCol(max.X);
  };
  horizontal();
  h = ClientHeight();
  if (bars == ssVertical || bars == ssBoth) {
    TGridMetrics info;
    ComputeDrawInfoFor(info, w, h);
    const TGridCoord max = MaxTopLeftFor({FColCount - 1, FRowCount - 1}, info);
    SetScrollRange(Handle(), SB_VERT, 0, FFixedRows < max.Y ? ScrollBarRange : 0, true);
    if (max.Y < TopRow()) {
      if (!updated) Update();
      updated = true;
      SetTopRow(max.Y);
    }
  }
  if (ClientWidth() != w) {
    w = ClientWidth();
    horizontal();
  }
  FScrollBars = bars;
  RecalcScrollPos();
  if (!(old == FTopLeft)) AfterTopLeftMove(old);
}

// ---- Current cell and selection

TGridRect TssCustomGrid::Selection() const { return MakeGridRect(FCurrent, FAnchor); }

void TssCustomGrid::DoExitCell(Integer ACol, Integer ARow) {
  // Without a handler the cell can always be left; a handler that moves the focus away
  // cannot ask again while it runs.
  if (!OnExitCell) {
    FIsCanExit = true;
    return;
  }
  if (FInExitCell) return;
  FInExitCell = true;
  auto done = ScopeExit([this] { FInExitCell = false; });
  FIsCanExit = true;
  OnExitCell(this, ACol, ARow, FIsCanExit);
}

void TssCustomGrid::DoEnterCell(Integer ACol, Integer ARow) {
  if (OnEnterCell) OnEnterCell(this, ACol, ARow);
  bFirstMouseDown = false;
  bFirstGridEnter = false;
}

void TssCustomGrid::SetCurrentCell(Integer ACol, Integer ARow, bool MoveAnchor, bool Show) {
  const bool sameRowSelect = FOptions.Contains(goRowSelect) && ARow == FCurrent.Y;
  if (!sameRowSelect && !(TGridCoord{ACol, ARow} == FCurrent) && !bFirstGridEnter) {
    DoExitCell(FCurrent.X, FCurrent.Y);
    if (!FIsCanExit) return;
  }
  if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) RaiseGridError(IndexOutOfRange);
  const TGridCoord oldCurrent = FCurrent;
  if (AllowCellSelect(ACol, ARow)) {
    const TGridRect oldSelection = Selection();
    FCurrent = {ACol, ARow};
    if (!FOptions.Contains(goAlwaysShowEditor)) CloseEditor();
    if (MoveAnchor || !FOptions.Contains(goRangeSelect)) {
      FAnchor = FCurrent;
      if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
    }
    if (FOptions.Contains(goRowSelect)) FCurrent.X = FFixedCols;
    if (Show) ScrollCellIntoView({FOptions.Contains(goRowSelect) ? LeftCol() : FCurrent.X, FCurrent.Y});
    RepaintSelectionChange(oldSelection);
    RepaintCell(oldCurrent.X, oldCurrent.Y);
    RepaintCell(FCurrent.X, FCurrent.Y);
  }
  if (FOptions.Contains(goRowSelect) && oldCurrent.Y == FCurrent.Y) return;
  if (!(oldCurrent == FCurrent)) DoEnterCell(FCurrent.X, FCurrent.Y);
}

void TssCustomGrid::SetAnchorCell(TGridCoord Coord) {
  if (!FOptions.Contains(goRangeSelect) || FOptions.Contains(goEditing)) {
    SetCurrentCell(Coord.X, Coord.Y, true, true);
    return;
  }
  const TGridRect oldSelection = Selection();
  FAnchor = Coord;
  if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
  ScrollCellIntoView(Coord);
  RepaintSelectionChange(oldSelection);
}

void TssCustomGrid::FocusToCell(Integer ACol, Integer ARow, bool MoveAnchor) {
  SetCurrentCell(ACol, ARow, MoveAnchor, true);
  SyncInplaceEdit();
  if (!FOptions.Contains(goVertLine) && !FOptions.Contains(goHorzLine) && FisCellLineSetting) Repaint();
  Click();
}

void TssCustomGrid::SetCol(Integer Value) {
  if (Value != FCurrent.X) FocusToCell(Value, FCurrent.Y, true);
}

void TssCustomGrid::SetRow(Integer Value) {
  if (Value != FCurrent.Y) FocusToCell(FCurrent.X, Value, true);
}

void TssCustomGrid::SetSelection(const TGridRect& Value) {
  const TGridRect oldSelection = Selection();
  if (FOptions.Contains(goRowSelect)) {
    FAnchor.X = std::max(Value.Left, Value.Right);
    FCurrent.X = std::min(Value.Left, Value.Right);
  } else {
    FAnchor.X = Value.Left;
    FCurrent.X = Value.Right;
  }
  FAnchor.Y = Value.Top;
  FCurrent.Y = Value.Bottom;
  RepaintSelectionChange(oldSelection);
  const TGridRect r = MakeGridRect({Value.Left, Value.Top}, {Value.Right, Value.Bottom});
  TGridMetrics info;
  ComputeDrawInfo(info);
  const TGridCoord max = MaxTopLeftFor({FColCount - 1, FRowCount - 1}, info);
  if (r.Left < LeftCol() || r.Right > info.ColAxis.LastVisible) {
    SetLeftCol(std::min(std::max(r.Left, FFixedCols), max.X));
  }
  if (r.Top < TopRow() || r.Bottom > info.RowAxis.LastVisible) {
    SetTopRow(std::min(std::max(r.Top, FFixedRows), max.Y));
  }
}

void TssCustomGrid::RepaintGridRect(const TGridRect& GridRect) {
  if (!HandleAllocated()) return;
  TRect area = GridRectToClientRect(GridRect, true);
  InvalidateRect(Handle(), &area, false);
}

void TssCustomGrid::RepaintCell(Integer ACol, Integer ARow) { RepaintGridRect({ACol, ARow, ACol, ARow}); }

void TssCustomGrid::RepaintGrid() { Invalidate(); }

void TssCustomGrid::RepaintSelectionChange(const TGridRect& OldSelection) {
  if (!HandleAllocated()) return;
  TRect parts[4];
  RectXorParts(GridRectToClientRect(OldSelection, true), GridRectToClientRect(Selection(), true), parts);
  for (const TRect& part : parts) InvalidateRect(Handle(), &part, false);
}

// ---- Keyboard

void TssCustomGrid::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (!GridAcceptsKey(Key, Shift)) Key = 0;
  TGridMetrics info;
  ComputeDrawInfo(info);
  TGridCoord cur = FCurrent;
  TGridCoord topLeft = FTopLeft;
  const Integer pageWidth = std::max(1, info.ColAxis.LastVisible - LeftCol());
  const Integer pageHeight = std::max(1, info.RowAxis.LastVisible - TopRow());
  const bool ctrl = Shift.Contains(ssCtrl);
  const bool rowSelect = FOptions.Contains(goRowSelect);
  bool tabbed = false;
  switch (Key) {
    case VK_UP: ctrl ? --topLeft.Y : --cur.Y; break;
    case VK_DOWN: ctrl ? ++topLeft.Y : ++cur.Y; break;
    case VK_LEFT:
      if (ctrl) {
        if (!rowSelect) {
          cur.X -= pageWidth;
          topLeft.X -= pageWidth;
        }
      } else {
        rowSelect ? --cur.Y : --cur.X;
      }
      break;
    case VK_RIGHT:
      if (ctrl) {
        if (!rowSelect) {
          cur.X += pageWidth;
          topLeft.X += pageWidth;
        }
      } else {
        rowSelect ? ++cur.Y : ++cur.X;
      }
      break;
    case VK_PRIOR:
      if (ctrl) {
        cur.Y = TopRow();
      } else {
        cur.Y -= pageHeight;
        topLeft.Y -= pageHeight;
      }
      break;
    case VK_NEXT:
      if (ctrl) {
        cur.Y = info.RowAxis.LastVisible;
      } else {
        cur.Y += pageHeight;
        topLeft.Y += pageHeight;
      }
      break;
    case VK_HOME:
      if (ctrl) {
        cur = {FFixedCols, FFixedRows};
      } else {
        rowSelect ? cur.Y = FFixedRows : cur.X = FFixedCols;
      }
      break;
    case VK_END:
      if (ctrl) {
        cur = {FColCount - 1, FRowCount - 1};
      } else {
        rowSelect ? cur.Y = FRowCount - 1 : cur.X = FColCount - 1;
      }
      break;
    case VK_TAB:
      if (ctrl || Shift.Contains(ssAlt)) break;
      tabbed = true;
      do {
        if (Shift.Contains(ssShift)) {
          if (--cur.X < FFixedCols) {
            cur.X = FColCount - 1;
            if (--cur.Y < FFixedRows) cur.Y = FRowCount - 1;
          }
        } else {
          if (++cur.X >= FColCount) {
            cur.X = FFixedCols;
            if (++cur.Y >= FRowCount) cur.Y = FFixedRows;
          }
        }
      } while (!GetTabStops(cur.X) && cur.X != FCurrent.X);
      break;
    case VK_F2: SetEditorMode(true); break;
    default: break;
  }
  const TGridCoord max = MaxTopLeftFor({FColCount - 1, FRowCount - 1}, info);
  topLeft.X = std::clamp(topLeft.X, FFixedCols, std::max(FFixedCols, max.X));
  topLeft.Y = std::clamp(topLeft.Y, FFixedRows, std::max(FFixedRows, max.Y));
  if (!(topLeft == FTopLeft)) SetTopLeftCell(topLeft.X, topLeft.Y);
  cur.X = std::clamp(cur.X, FFixedCols, FColCount - 1);
  cur.Y = std::clamp(cur.Y, FFixedRows, FRowCount - 1);
  if (!(cur == FCurrent)) FocusToCell(cur.X, cur.Y, !Shift.Contains(ssShift) || tabbed);
}

void TssCustomGrid::KeyPress(char16_t& Key) {
  TCustomControl::KeyPress(Key);
  if (FOptions.Contains(goAlwaysShowEditor) || Key != u'\r') return;
  if (FOptions.Contains(goEditing) && FEditorMode) {
    CloseEditor();
  } else {
    OpenEditor();
  }
  Key = 0;
}

bool TssCustomGrid::EditorAcceptsKey(char16_t) { return true; }

bool TssCustomGrid::GridAcceptsKey(Word, TShiftState) { return true; }

LRESULT TssCustomGrid::DialogCode() const {
  LRESULT code = DLGC_WANTARROWS;
  if (FOptions.Contains(goRowSelect)) return code;
  if (FOptions.Contains(goTabs)) code |= DLGC_WANTTAB;
  if (FOptions.Contains(goEditing)) code |= DLGC_WANTCHARS;
  return code;
}

// ---- Focus

bool TssCustomGrid::HasInputFocus() const {
  if (const TCustomForm* form = GetParentForm(this); form != nullptr) {
    return form->ActiveControl() == this;
  }
  HWND focus = ::GetFocus();
  for (HWND wnd = focus; wnd != 0; wnd = ::GetParent(wnd)) {
    if (HandleAllocated() && wnd == HandleValue()) return true;
  }
  return false;
}

void TssCustomGrid::DoEnter() {
  if (!FIsCanExit) return;
  TCustomControl::DoEnter();
  if (HandleAllocated()) SetWindowImeMode(HandleValue(), GetColImeMode(Col()));
  if (!bFirstMouseDown) DoEnterCell(Col(), Row());
  if (FOptions.Contains(goAlwaysShowEditor)) SetEditorMode(true);
}

void TssCustomGrid::DoExit() {
  if (FRefocusing) return;
  DoExitCell(Col(), Row());
  if (!FIsCanExit) {
    // The exit is refused: the focus comes back, and this exit is not reported.
    FRefocusing = true;
    auto done = ScopeExit([this] { FRefocusing = false; });
    if (CanFocus()) SetFocus();
    return;
  }
  bFirstGridEnter = true;
  bFirstMouseDown = false;
  TCustomControl::DoExit();
  if (FOptions.Contains(goEditing)) CloseEditor();
}

// ---- Mouse

void TssCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  HideInplaceEdit();
  if (!Designing() && CanFocus()) {
    SetFocus();
    if (!HasInputFocus()) {
      SetMouseCapture(false);
      return;
    }
  }
  bool moveLine = false;
  if (Button == mbLeft && Shift.Contains(ssDouble)) {
    DblClick();
  } else if (Button == mbLeft) {
    TGridMetrics info;
    ComputeDrawInfo(info);
    DetectSizingState(X, Y, info);
    if (FGridState != gsNormal) {
      DrawSizingLine(info);
      return;
    }
    const TGridCoord hit = PointToCell(X, Y, info);
    const bool fixedCol = hit.X >= 0 && hit.X < FFixedCols;
    const bool fixedRow = hit.Y >= 0 && hit.Y < FFixedRows;
    if (fixedCol || fixedRow) {
      if (FOptions.Contains(goRowMoving) && fixedCol && hit.X >= 0 && hit.Y >= FFixedRows) {
        FGridState = gsRowMoving;
        FMoveIndex = FMovePos = hit.Y;
      } else if (FOptions.Contains(goColMoving) && fixedRow && hit.Y >= 0 && hit.X >= FFixedCols) {
        FGridState = gsColMoving;
        FMoveIndex = FMovePos = hit.X;
      }
      if (FGridState != gsNormal) {
        Update();
        DrawMoveLine();
        moveLine = true;
        SetTimer(Handle(), ScrollTimer, ScrollTimerInterval);
      }
    } else if (hit.X >= 0 && hit.Y >= 0) {
      if (FOptions.Contains(goEditing)) {
        if (hit == FCurrent) {
          OpenEditor();
        } else {
          SetCurrentCell(hit.X, hit.Y, true, true);
          SyncInplaceEdit();
        }
        Click();
      } else {
        FGridState = gsSelecting;
        SetTimer(Handle(), ScrollTimer, ScrollTimerInterval);
        SetCurrentCell(hit.X, hit.Y, !Shift.Contains(ssShift), true);
      }
    }
    if (bFirstGridEnter) DoEnterCell(Col(), Row());
    if (FOptions.Contains(goAlwaysShowEditor)) OpenEditor();
  }
  try {
    TCustomControl::MouseDown(Button, Shift, X, Y);
  } catch (...) {
    // The drag ends with the failure instead of being left half-done; the failure goes on.
    if (moveLine) DrawMoveLine();
    if (FGridState == gsRowMoving || FGridState == gsColMoving || FGridState == gsSelecting) {
      KillTimer(Handle(), ScrollTimer);
    }
    FGridState = gsNormal;
    throw;
  }
}

void TssCustomGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TGridMetrics info;
  ComputeDrawInfo(info);
  switch (FGridState) {
    case gsRowSizing:
    case gsColSizing:
      DrawSizingLine(info);
      FSizingPos = (FGridState == gsRowSizing ? Y : X) + FSizingOfs;
      DrawSizingLine(info);
      break;
    case gsSelecting:
    case gsRowMoving:
    case gsColMoving: {
      const TGridCoord hit = PointToCell(X, Y, info);
      if (hit.X < FFixedCols || hit.Y < FFixedRows || hit.X > info.ColAxis.LastVisible + 1 ||
          hit.Y > info.RowAxis.LastVisible + 1) {
        break;
      }
      if (FGridState == gsSelecting) {
        if (!(hit == FCurrent)) SetCurrentCell(hit.X, hit.Y, false, true);
      } else if (FGridState == gsRowMoving) {
        TrackMoveTarget(Y, hit.Y, info.RowAxis);
      } else {
        TrackMoveTarget(X, hit.X, info.ColAxis);
      }
      break;
    }
    default: break;
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TssCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  auto normal = ScopeExit([this] { FGridState = gsNormal; });
  TGridMetrics info;
  ComputeDrawInfo(info);
  switch (FGridState) {
    case gsSelecting:
      MouseMove(Shift, X, Y);
      KillTimer(Handle(), ScrollTimer);
      SyncInplaceEdit();
      Click();
      break;
    case gsRowSizing:
    case gsColSizing: {
      DrawSizingLine(info);
      const bool cols = FGridState == gsColSizing;
      const TGridAxisMetrics& axis = cols ? info.ColAxis : info.RowAxis;
      Integer start = axis.FixedEnd;
      for (Integer i = axis.FirstScrolled; i < FSizingIndex; ++i) start += axis.Step(i);
      Integer size = FSizingPos - start;
      if (size <= 1) break;
      Integer fixedSize = 0;
      for (Integer i = 0; i < axis.FixedCount; ++i) fixedSize += axis.ExtentOf(i) + 1;
      const Integer client = cols ? ClientWidth() : ClientHeight();
      if (size >= client - fixedSize) size = client - fixedSize - 1;
      if (cols) {
        SetColWidths(FSizingIndex, size);
      } else {
        SetRowHeights(FSizingIndex, size);
      }
      MarkDesignerModified();
      break;
    }
    case gsRowMoving:
    case gsColMoving:
      DrawMoveLine();
      KillTimer(Handle(), ScrollTimer);
      if (FMovePos != FMoveIndex) {
        if (FGridState == gsColMoving) {
          ShiftColumn(FMoveIndex, FMovePos);
        } else {
          ShiftRow(FMoveIndex, FMovePos);
        }
        MarkDesignerModified();
      }
      SyncInplaceEdit();
      break;
    default: SyncInplaceEdit(); break;
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

bool TssCustomGrid::SizingOnAxis(const TGridAxisMetrics& Axis, Integer Pos) {
  const Integer back = Axis.LineWidth > 6 ? 0 : (7 - Axis.LineWidth) / 2;
  const Integer range = std::max(Axis.LineWidth, 7);
  Integer line = Axis.FixedEnd;
  for (Integer i = Axis.FirstScrolled; i < Axis.CellCount; ++i) {
    line += Axis.ExtentOf(i);
    if (line > Axis.CellsEnd) return false;
    if (line - back <= Pos && Pos <= line - back + range) {
      FSizingPos = line;
      FSizingOfs = line - Pos;
      FSizingIndex = i;
      return true;
    }
    if (Axis.ExtentOf(i) > 0) line += Axis.LineWidth;
  }
  if (Axis.CellsEnd == Axis.ClientExtent && Axis.ClientExtent - back <= Pos && Pos <= Axis.ClientExtent) {
    FSizingPos = Axis.ClientExtent;
    FSizingOfs = Axis.ClientExtent - Pos;
    FSizingIndex = Axis.LastVisible == Axis.CellCount - 1 ? Axis.LastVisible : Axis.LastVisible + 1;
    return true;
  }
  return false;
}

void TssCustomGrid::DetectSizingState(Integer X, Integer Y, TGridMetrics& DrawInfo) {
  FGridState = gsNormal;
  FSizingIndex = -1;
  TGridOptions options = FOptions;
  if (Designing()) options = options + DesignOptionsBoost;
  if (!options.Contains(goColSizing) && !options.Contains(goRowSizing)) return;
  DrawInfo.ColAxis.ClientExtent = ClientWidth();
  DrawInfo.RowAxis.ClientExtent = ClientHeight();
  if (X > DrawInfo.ColAxis.FixedEnd && options.Contains(goColSizing)) {
    if (Y < DrawInfo.RowAxis.FixedEnd && SizingOnAxis(DrawInfo.ColAxis, X)) FGridState = gsColSizing;
    return;
  }
  if (Y > DrawInfo.RowAxis.FixedEnd && options.Contains(goRowSizing)) {
    if (X < DrawInfo.ColAxis.FixedEnd && SizingOnAxis(DrawInfo.RowAxis, Y)) FGridState = gsRowSizing;
  }
}

bool TssCustomGrid::IsSizingAt(Integer X, Integer Y) {
  if (FGridState != gsNormal) return true;
  TGridMetrics info;
  ComputeDrawInfo(info);
  DetectSizingState(X, Y, info);
  const bool sizing = FGridState != gsNormal;
  FGridState = gsNormal;
  return sizing;
}

void TssCustomGrid::DrawSizingLine(const TGridMetrics& DrawInfo) {
  TCanvas* canvas = Canvas();
  TPen saved;
  saved.Assign(canvas->Pen());
  canvas->Pen()->SetStyle(psDot);
  canvas->Pen()->SetMode(pmXor);
  canvas->Pen()->SetWidth(1);
  if (FGridState == gsRowSizing) {
    canvas->MoveTo(0, FSizingPos);
    canvas->LineTo(DrawInfo.ColAxis.CellsEnd, FSizingPos);
  } else {
    canvas->MoveTo(FSizingPos, 0);
    canvas->LineTo(FSizingPos, DrawInfo.RowAxis.CellsEnd);
  }
  canvas->SetPen(&saved);
}

void TssCustomGrid::DrawMoveLine() {
  TCanvas* canvas = Canvas();
  TPen saved;
  saved.Assign(canvas->Pen());
  canvas->Pen()->SetStyle(psDot);
  canvas->Pen()->SetMode(pmXor);
  canvas->Pen()->SetWidth(5);
  if (FGridState == gsRowMoving) {
    const TRect r = CellRect(0, FMovePos);
    const Integer y = FMoveIndex < FMovePos ? r.Bottom : r.Top;
    canvas->MoveTo(0, y);
    canvas->LineTo(ClientWidth(), y);
  } else {
    const TRect r = CellRect(FMovePos, 0);
    const Integer x = FMoveIndex < FMovePos ? r.Right : r.Left;
    canvas->MoveTo(x, 0);
    canvas->LineTo(x, ClientHeight());
  }
  canvas->SetPen(&saved);
}

void TssCustomGrid::TrackMoveTarget(Integer Mouse, Integer CellHit, TGridAxisMetrics& Axis) {
  if (CellHit == FMovePos) return;
  if (FMovePos == Axis.FixedCount && Mouse < Axis.FixedEnd) return;
  if (FMovePos == Axis.CellCount - 1 && Mouse > Axis.CellsEnd) return;
  DrawMoveLine();
  Integer target = CellHit;
  const bool rows = FGridState == gsRowMoving;
  if (Mouse < Axis.FixedEnd) {
    if (FMovePos > Axis.FixedCount) {
      HandleScrollCode(rows ? SB_VERT : SB_HORZ, SB_LINEUP, 0);
      Update();
      TGridMetrics info;
      ComputeDrawInfo(info);
      Axis = rows ? info.RowAxis : info.ColAxis;
    }
    target = Axis.FirstScrolled;
  } else if (Mouse >= Axis.LastVisibleEnd) {
    if (FMovePos == Axis.LastVisible && FMovePos < Axis.CellCount - 1) {
      HandleScrollCode(rows ? SB_VERT : SB_HORZ, SB_LINEDOWN, 0);
      Update();
      TGridMetrics info;
      ComputeDrawInfo(info);
      Axis = rows ? info.RowAxis : info.ColAxis;
    }
    target = Axis.LastVisible;
  } else if (CellHit < 0) {
    target = FMovePos;
  }
  FMovePos = target;
  DrawMoveLine();
}

void TssCustomGrid::TimerTick() {
  if (FGridState != gsSelecting && FGridState != gsRowMoving && FGridState != gsColMoving) return;
  TPoint point;
  GetCursorPos(point);
  point = ScreenToClient(point);
  TGridMetrics info;
  ComputeDrawInfo(info);
  if (FGridState == gsSelecting) {
    TGridScrollDirections directions;
    if (point.X < info.ColAxis.FixedEnd) directions.Include(sdLeft);
    if (point.X > info.ColAxis.LastVisibleEnd) directions.Include(sdRight);
    if (point.Y < info.RowAxis.FixedEnd) directions.Include(sdUp);
    if (point.Y > info.RowAxis.LastVisibleEnd) directions.Include(sdDown);
    if (!directions.Empty()) AutoScrollStep(directions);
    return;
  }
  const TGridCoord hit = PointToCell(point.X, point.Y, info);
  if (FGridState == gsRowMoving) {
    TrackMoveTarget(point.Y, hit.Y, info.RowAxis);
  } else {
    TrackMoveTarget(point.X, hit.X, info.ColAxis);
  }
}

void TssCustomGrid::AutoScrollStep(TGridScrollDirections Direction) {
  const bool moveCurrent = FOptions.Contains(goRangeSelect) && !FOptions.Contains(goEditing);
  TGridCoord cell = moveCurrent ? FCurrent : FAnchor;
  const TGridCoord before = cell;
  if (Direction.Contains(sdLeft) && cell.X > FFixedCols) --cell.X;
  if (Direction.Contains(sdRight) && cell.X < FColCount - 1) ++cell.X;
  if (Direction.Contains(sdUp) && cell.Y > FFixedRows) --cell.Y;
  if (Direction.Contains(sdDown) && cell.Y < FRowCount - 1) ++cell.Y;
  if (cell == before) return;
  if (moveCurrent) {
    SetCurrentCell(cell.X, cell.Y, false, true);
  } else {
    SetAnchorCell(cell);
  }
}

bool TssCustomGrid::DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) {
  if (TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  return WheelDelta < 0 ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
}

bool TssCustomGrid::DoMouseWheelDown(TShiftState, TPoint) {
  if (HandleAllocated() && (WindowStyle() & WS_VSCROLL) != 0) {
    HandleScrollCode(SB_VERT, SB_LINEDOWN, GetScrollPos(Handle(), SB_VERT));
  } else if (Row() < FRowCount - 1) {
    SetRow(Row() + 1);
  }
  return true;
}

bool TssCustomGrid::DoMouseWheelUp(TShiftState, TPoint) {
  if (HandleAllocated() && (WindowStyle() & WS_VSCROLL) != 0) {
    HandleScrollCode(SB_VERT, SB_LINEUP, GetScrollPos(Handle(), SB_VERT));
  } else if (Row() > FFixedRows) {
    SetRow(Row() - 1);
  }
  return true;
}

// ---- Property writers

void TssCustomGrid::SetFixedCols(Integer Value) {
  if (Value == FFixedCols) return;
  if (Value < 0) RaiseGridError(IndexOutOfRange);
  if (Value >= FColCount) RaiseGridError(FixedColsTooMany);
  FFixedCols = Value;
  ResetCoordinates();
  RepaintGrid();
}

void TssCustomGrid::SetFixedRows(Integer Value) {
  if (Value == FFixedRows) return;
  if (Value < 0) RaiseGridError(IndexOutOfRange);
  if (Value >= FRowCount) RaiseGridError(FixedRowsTooMany);
  FFixedRows = Value;
  ResetCoordinates();
  RepaintGrid();
}

void TssCustomGrid::SetFixedColor(TColor Value) {
  if (Value == FFixedColor) return;
  for (Integer col = 0; col < FColCount; ++col) {
    for (Integer row = 0; row < FRowCount; ++row) {
      if (col >= FFixedCols && row >= FFixedRows) continue;
      FssGridCellInfo->SetCol(col);
      FssGridCellInfo->SetRow(row);
      if (FssGridCellInfo->Color() == FFixedColor) FssGridCellInfo->SetColor(Value);
    }
  }
  FFixedColor = Value;
  RepaintGrid();
}

void TssCustomGrid::SetDefaultColWidth(Integer Value) {
  FColWidths.clear();
  FDefaultColWidth = Value;
  DoColWidthsChanged();
  RepaintGrid();
}

void TssCustomGrid::SetDefaultRowHeight(Integer Value) {
  FRowHeights.clear();
  FDefaultRowHeight = Value;
  DoRowHeightsChanged();
  RepaintGrid();
}

void TssCustomGrid::SetGridLineWidth(Integer Value) {
  if (Value == FGridLineWidth) return;
  FGridLineWidth = Value;
  RepaintGrid();
}

void TssCustomGrid::SetOptions(TGridOptions Value) {
  if (Value == FOptions) return;
  if (Value.Contains(goRowSelect)) Value.Exclude(goAlwaysShowEditor);
  FOptions = Value;
  if (!FEditorMode) {
    if (FOptions.Contains(goAlwaysShowEditor)) {
      OpenEditor();
    } else {
      CloseEditor();
    }
  }
  if (FOptions.Contains(goRowSelect)) SetCurrentCell(Col(), Row(), true, false);
  RepaintGrid();
}

void TssCustomGrid::SetScrollBars(TScrollStyle Value) {
  if (Value == FScrollBars) return;
  FScrollBars = Value;
  RecreateWnd();
  RecalcScrollRanges();
}

void TssCustomGrid::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  RecreateWnd();
}

void TssCustomGrid::SetDefaultDrawing(bool Value) {
  if (Value == FDefaultDrawing) return;
  FDefaultDrawing = Value;
  RepaintGrid();
}

void TssCustomGrid::SetEditorMode(bool Value) {
  if (!Value) return CloseEditor();
  OpenEditor();
  if (FssInplaceEdit != nullptr) FssInplaceEdit->Deselect();
}

// ---- Attributes

TAlignment TssCustomGrid::GetColAlignment(Integer Index) const {
  FssGridColInfo->SetCol(Index);
  return FssGridColInfo->Alignment();
}

void TssCustomGrid::SetColAlignment(Integer Index, TAlignment Value) {
  FssGridColInfo->SetCol(Index);
  FssGridColInfo->SetAlignment(Value);
}

TAlignment TssCustomGrid::GetFixedColAlignment(Integer Index) const {
  FssGridColInfo->SetCol(Index);
  return FssGridColInfo->FixedAlignment();
}

void TssCustomGrid::SetFixedColAlignment(Integer Index, TAlignment Value) {
  FssGridColInfo->SetCol(Index);
  FssGridColInfo->SetFixedAlignment(Value);
}

TImeMode TssCustomGrid::GetColImeMode(Integer Index) const {
  FssGridColInfo->SetCol(Index);
  return FssGridColInfo->ImeMode();
}

void TssCustomGrid::SetColImeMode(Integer Index, TImeMode Value) {
  FssGridColInfo->SetCol(Index);
  FssGridColInfo->SetImeMode(Value);
}

TColor TssCustomGrid::GetColColor(Integer Index) const {
  FssGridColInfo->SetCol(Index);
  const TColor own = FssGridColInfo->Color();
  if (own != NoGridColor) return own;
  return Index < FFixedCols ? FFixedColor : Color();
}

TColor TssCustomGrid::GetRowColor(Integer Index) const {
  FssGridRowInfo->SetRow(Index);
  const TColor own = FssGridRowInfo->Color();
  if (own != NoGridColor) return own;
  return Index < FFixedRows ? FFixedColor : Color();
}

TColor TssCustomGrid::GetCellColor(Integer ACol, Integer ARow) const {
  FssGridCellInfo->SetCol(ACol);
  FssGridCellInfo->SetRow(ARow);
  if (const TColor own = FssGridCellInfo->Color(); own != NoGridColor) return own;
  FssGridColInfo->SetCol(ACol);
  if (const TColor col = FssGridColInfo->Color(); col != NoGridColor) return col;
  FssGridRowInfo->SetRow(ARow);
  if (const TColor row = FssGridRowInfo->Color(); row != NoGridColor) return row;
  return ACol < FFixedCols || ARow < FFixedRows ? FFixedColor : Color();
}

void TssCustomGrid::SetColColor(Integer Index, TColor Value) {
  const bool fixed = Index < FFixedCols;
  FssGridColInfo->SetCol(Index);
  FssGridColInfo->SetColor(Value == (fixed ? FFixedColor : Color()) ? NoGridColor : Value);
  if (!fixed && !Designing()) {
    // The headings of the column keep the fixed colour.
    for (Integer row = 0; row < FFixedRows; ++row) {
      FssGridCellInfo->SetCol(Index);
      FssGridCellInfo->SetRow(row);
      FssGridRowInfo->SetRow(row);
      if (FssGridCellInfo->Color() == NoGridColor && FssGridRowInfo->Color() == NoGridColor) {
        FssGridCellInfo->SetColor(FFixedColor);
      }
    }
  }
  RepaintGrid();
}

void TssCustomGrid::SetRowColor(Integer Index, TColor Value) {
  const bool fixed = Index < FFixedRows;
  FssGridRowInfo->SetRow(Index);
  FssGridRowInfo->SetColor(Value == (fixed ? FFixedColor : Color()) ? NoGridColor : Value);
  if (!fixed && !Designing()) {
    for (Integer col = 0; col < FFixedCols; ++col) {
      FssGridCellInfo->SetCol(col);
      FssGridCellInfo->SetRow(Index);
      FssGridColInfo->SetCol(col);
      if (FssGridCellInfo->Color() == NoGridColor && FssGridColInfo->Color() == NoGridColor) {
        FssGridCellInfo->SetColor(FFixedColor);
      }
    }
  }
  RepaintGrid();
}

void TssCustomGrid::SetCellColor(Integer ACol, Integer ARow, TColor Value) {
  FssGridColInfo->SetCol(ACol);
  FssGridRowInfo->SetRow(ARow);
  TColor inherited = ACol < FFixedCols || ARow < FFixedRows ? FFixedColor : Color();
  if (FssGridColInfo->Color() != NoGridColor) {
    inherited = FssGridColInfo->Color();
  } else if (FssGridRowInfo->Color() != NoGridColor) {
    inherited = FssGridRowInfo->Color();
  }
  FssGridCellInfo->SetCol(ACol);
  FssGridCellInfo->SetRow(ARow);
  FssGridCellInfo->SetColor(Value == inherited ? NoGridColor : Value);
  RepaintGrid();
}

const TFont* TssCustomGrid::EffectiveColFont(Integer ACol) const {
  FssGridColInfo->SetCol(ACol);
  const TFont* own = FssGridColInfo->Font();
  return own != nullptr ? own : Font();
}

const TFont* TssCustomGrid::EffectiveRowFont(Integer ARow) const {
  FssGridRowInfo->SetRow(ARow);
  const TFont* own = FssGridRowInfo->Font();
  return own != nullptr ? own : Font();
}

const TFont* TssCustomGrid::EffectiveCellFont(Integer ACol, Integer ARow) const {
  FssGridCellInfo->SetCol(ACol);
  FssGridCellInfo->SetRow(ARow);
  if (const TFont* own = FssGridCellInfo->Font()) return own;
  FssGridColInfo->SetCol(ACol);
  if (const TFont* col = FssGridColInfo->Font()) return col;
  FssGridRowInfo->SetRow(ARow);
  if (const TFont* row = FssGridRowInfo->Font()) return row;
  return Font();
}

const TPen* TssCustomGrid::EffectiveColLine(Integer ACol) const {
  FssGridColInfo->SetCol(ACol);
  const TPen* own = FssGridColInfo->Line();
  return own != nullptr ? own : DefLine();
}

const TPen* TssCustomGrid::EffectiveRowLine(Integer ARow) const {
  FssGridRowInfo->SetRow(ARow);
  const TPen* own = FssGridRowInfo->Line();
  return own != nullptr ? own : DefLine();
}

namespace {

// The proxy takes the value with its change handler detached.
template <class T>
T* LoadProxy(T& proxy, const T* value, TNotifyEvent handler) {
  proxy.OnChange = nullptr;
  proxy.Assign(value);
  proxy.OnChange = std::move(handler);
  return &proxy;
}

}  // namespace

TFont* TssCustomGrid::GetColFontProp(Integer Index) {
  const TFont* font = EffectiveColFont(Index);
  if (Designing()) return const_cast<TFont*>(font);
  return LoadProxy(*FColFont, font, [this](TObject*) { SetColFont(FssGridColInfo->Col(), FColFont.get()); });
}

TFont* TssCustomGrid::GetRowFontProp(Integer Index) {
  const TFont* font = EffectiveRowFont(Index);
  if (Designing()) return const_cast<TFont*>(font);
  return LoadProxy(*FRowFont, font, [this](TObject*) { SetRowFont(FssGridRowInfo->Row(), FRowFont.get()); });
}

TFont* TssCustomGrid::GetCellFontProp(Integer ACol, Integer ARow) {
  const TFont* font = EffectiveCellFont(ACol, ARow);
  FssGridCellInfo->SetCol(ACol);
  FssGridCellInfo->SetRow(ARow);
  if (Designing()) return const_cast<TFont*>(font);
  return LoadProxy(*FCellFont, font, [this](TObject*) {
    SetCellFont(FssGridCellInfo->Col(), FssGridCellInfo->Row(), FCellFont.get());
  });
}

TPen* TssCustomGrid::GetColLineProp(Integer Index) {
  const TPen* pen = EffectiveColLine(Index);
  if (Designing()) return const_cast<TPen*>(pen);
  return LoadProxy(*FColLine, pen, [this](TObject*) { SetColLine(FssGridColInfo->Col(), FColLine.get()); });
}

TPen* TssCustomGrid::GetRowLineProp(Integer Index) {
  const TPen* pen = EffectiveRowLine(Index);
  if (Designing()) return const_cast<TPen*>(pen);
  return LoadProxy(*FRowLine, pen, [this](TObject*) { SetRowLine(FssGridRowInfo->Row(), FRowLine.get()); });
}

void TssCustomGrid::SetColFont(Integer Index, const TFont* Value) {
  if (Index >= FColCount) return;
  FssGridColInfo->SetCol(Index);
  FssGridColInfo->SetFont(Value != nullptr && SameFont(*Value, *Font()) ? nullptr : Value);
  RepaintGrid();
}

void TssCustomGrid::SetRowFont(Integer Index, const TFont* Value) {
  if (Index >= FRowCount) return;
  FssGridRowInfo->SetRow(Index);
  FssGridRowInfo->SetFont(Value != nullptr && SameFont(*Value, *Font()) ? nullptr : Value);
  RepaintGrid();
}

void TssCustomGrid::SetCellFont(Integer ACol, Integer ARow, const TFont* Value) {
  FssGridColInfo->SetCol(ACol);
  FssGridRowInfo->SetRow(ARow);
  const TFont* inherited = Font();
  if (FssGridColInfo->Font() != nullptr) {
    inherited = FssGridColInfo->Font();
  } else if (FssGridRowInfo->Font() != nullptr) {
    inherited = FssGridRowInfo->Font();
  }
  FssGridCellInfo->SetCol(ACol);
  FssGridCellInfo->SetRow(ARow);
  FssGridCellInfo->SetFont(Value != nullptr && SameFont(*Value, *inherited) ? nullptr : Value);
  RepaintGrid();
}

void TssCustomGrid::SetColLine(Integer Index, const TPen* Value) {
  if (Index >= FColCount) return;
  FssGridColInfo->SetCol(Index);
  FssGridColInfo->SetLine(Value != nullptr && SamePen(*Value, *DefLine()) ? nullptr : Value);
  RepaintGrid();
}

void TssCustomGrid::SetRowLine(Integer Index, const TPen* Value) {
  // The row store may stand for more rows than the grid has (RowEntriesFor).
  if (Index >= FssGridRowInfo->Count()) return;
  FssGridRowInfo->SetRow(Index);
  FssGridRowInfo->SetLine(Value != nullptr && SamePen(*Value, *DefLine()) ? nullptr : Value);
  RepaintGrid();
}

void TssCustomGrid::FillDefaultSides(TssCellLine* Line, Integer ACol, Integer ARow) {
  if (Line->UpperLine() == nullptr) Line->SetUpperLine(EffectiveRowLine(ARow > 0 ? ARow - 1 : 0));
  if (Line->BottomLine() == nullptr) Line->SetBottomLine(EffectiveRowLine(ARow));
  if (Line->LeftLine() == nullptr) Line->SetLeftLine(EffectiveColLine(ACol > 0 ? ACol - 1 : 0));
  if (Line->RightLine() == nullptr) Line->SetRightLine(EffectiveColLine(ACol));
}

TssCellLine* TssCustomGrid::CellLineProxy(Integer ACol, Integer ARow, bool Outer) {
  FssGridCellInfo->SetCol(ACol);
  FssGridCellInfo->SetRow(ARow);
  TssCellLine* line = Outer ? FssGridCellInfo->CellOuterLine() : FssGridCellInfo->CellInnerLine();
  TNotifyEvent handler = [this, Outer](TObject* Sender) {
    Outer ? CellOuterLineChange(Sender) : CellInnerLineChange(Sender);
  };
  if (line != nullptr) {
    if (Designing()) return line;
    line->OnChange = nullptr;
    FillDefaultSides(line, ACol, ARow);
    line->OnChange = handler;
    return line;
  }
  TssCellLine*& proxy = Outer ? FCellOuterLine : FCellInnerLine;
  if (proxy != nullptr) proxy->Free();
  proxy = nullptr;
  if (Designing()) return nullptr;
  proxy = NewComponent<TssCellLine>(this);
  FillDefaultSides(proxy, ACol, ARow);
  proxy->OnChange = handler;
  return proxy;
}

TssCellLine* TssCustomGrid::GetCellOuterLine(Integer ACol, Integer ARow) { return CellLineProxy(ACol, ARow, true); }

TssCellLine* TssCustomGrid::GetCellInnerLine(Integer ACol, Integer ARow) { return CellLineProxy(ACol, ARow, false); }

void TssCustomGrid::SetCellOuterLine(Integer ACol, Integer ARow, const TssCellLine* Value) {
  if (ACol >= FColCount || ARow >= FRowCount) return;
  if (Value != nullptr && Value->isLineSetting()) {
    FssGridCellInfo->SetCol(ACol);
    FssGridCellInfo->SetRow(ARow);
    FssGridCellInfo->SetCellOuterLine(Value);
    RepaintGrid();
  }
  FisCellLineSetting = IsCellLineSetting();
}

void TssCustomGrid::SetCellInnerLine(Integer ACol, Integer ARow, const TssCellLine* Value) {
  if (ACol >= FColCount || ARow >= FRowCount) return;
  if (Value != nullptr && Value->isLineSetting()) {
    FssGridCellInfo->SetCol(ACol);
    FssGridCellInfo->SetRow(ARow);
    FssGridCellInfo->SetCellInnerLine(Value);
    RepaintGrid();
  }
  FisCellLineSetting = IsCellLineSetting();
}

void TssCustomGrid::CellOuterLineChange(TObject* Sender) {
  SetCellOuterLine(FssGridCellInfo->Col(), FssGridCellInfo->Row(), dynamic_cast<TssCellLine*>(Sender));
}

void TssCustomGrid::CellInnerLineChange(TObject* Sender) {
  SetCellInnerLine(FssGridCellInfo->Col(), FssGridCellInfo->Row(), dynamic_cast<TssCellLine*>(Sender));
}

bool TssCustomGrid::IsSetColFont(Integer iCol) const {
  FssGridColInfo->SetCol(iCol);
  return FssGridColInfo->Font() != nullptr;
}

bool TssCustomGrid::IsSetRowFont(Integer iRow) const {
  FssGridRowInfo->SetRow(iRow);
  return FssGridRowInfo->Font() != nullptr;
}

bool TssCustomGrid::IsSetCellFont(Integer iCol, Integer iRow) const {
  FssGridCellInfo->SetCol(iCol);
  FssGridCellInfo->SetRow(iRow);
  return FssGridCellInfo->Font() != nullptr;
}

bool TssCustomGrid::IsSetCellLine(Integer iCol, Integer iRow) const {
  FssGridCellInfo->SetCol(iCol);
  FssGridCellInfo->SetRow(iRow);
  return FssGridCellInfo->isLineSetting();
}

bool TssCustomGrid::IsCellLineSetting() {
  for (Integer row = 0; row < FRowCount; ++row) {
    for (Integer col = 0; col < FColCount; ++col) {
      if (IsSetCellLine(col, row)) return true;
    }
  }
  return false;
}

bool TssCustomGrid::AllowCellSelect(Integer ACol, Integer) {
  if (Designing() || ComponentState().Contains(csLoading)) return true;
  if (HandleAllocated()) SetWindowImeMode(HandleValue(), GetColImeMode(ACol));
  return true;
}

void TssCustomGrid::ChangeScale(Integer M, Integer D) {
  TCustomControl::ChangeScale(M, D);
  for (Integer row = 0; row < FRowCount; ++row) {
    FssGridRowInfo->SetRow(row);
    ScaleFont(FssGridRowInfo->Font(), M, D);
  }
  for (Integer col = 0; col < FColCount; ++col) {
    FssGridColInfo->SetCol(col);
    ScaleFont(FssGridColInfo->Font(), M, D);
    for (Integer row = 0; row < FRowCount; ++row) {
      FssGridCellInfo->SetCol(col);
      FssGridCellInfo->SetRow(row);
      ScaleFont(FssGridCellInfo->Font(), M, D);
    }
  }
}

void TssCustomGrid::ScaleFont(TFont* Font, Integer M, Integer D) {
  if (Font != nullptr) Font->SetSize(MulDiv(Font->Size(), M, D));
}

// ---- The in-place editor

bool TssCustomGrid::EditorCanModify() { return FCanEditModify; }

String TssCustomGrid::QueryEditText(Integer, Integer) { return String(); }

void TssCustomGrid::StoreEditText(Integer, Integer, const String&) {}

String TssCustomGrid::QueryEditMask(Integer, Integer) { return String(); }

Integer TssCustomGrid::QueryEditLimit() { return 0; }

bool TssCustomGrid::CanShowInplaceEdit() {
  return FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect) && FEditorMode && !Designing() &&
         HandleAllocated() && (FOptions.Contains(goAlwaysShowEditor) || HasInputFocus());
}

TssInplaceEdit* TssCustomGrid::NewInplaceEdit() { return NewComponent<TssInplaceEdit>(this); }

void TssCustomGrid::OpenEditor() {
  FEditorMode = true;
  SyncInplaceEdit();
}

void TssCustomGrid::CloseEditor() {
  FEditorMode = false;
  HideInplaceEdit();
}

void TssCustomGrid::OpenEditorWithChar(char16_t Ch) {
  OpenEditor();
  if (FssInplaceEdit != nullptr) PostMessage(FssInplaceEdit->Handle(), WM_CHAR, Ch, 0);
}

void TssCustomGrid::ResetEditorCell() {
  FInplaceCol = -1;
  FInplaceRow = -1;
  SyncInplaceEdit();
}

void TssCustomGrid::FlushEditorText() {
  if (FssInplaceEdit == nullptr || FInplaceCol == -1 || FInplaceRow == -1) return;
  StoreEditText(FInplaceCol, FInplaceRow, FssInplaceEdit->Text());
}

void TssCustomGrid::HideInplaceEdit() {
  if (FssInplaceEdit == nullptr) return;
  FlushEditorText();
  FInplaceCol = -1;
  FInplaceRow = -1;
  FssInplaceEdit->Hide(CellRect(Col(), Row()));
}

void TssCustomGrid::SyncInplaceEdit() {
  if (!CanShowInplaceEdit()) return;
  auto load = [this] {
    // The editor takes its cell only once loaded: the text emptied for loading is no edit.
    FssInplaceEdit->LoadCellContents();
    FInplaceCol = Col();
    FInplaceRow = Row();
    FCanEditModify = FssInplaceEdit->MaxLength() != -1;
    FssInplaceEdit->SelectAll();
  };
  if (FssInplaceEdit == nullptr) {
    FssInplaceEdit = NewInplaceEdit();
    FssInplaceEdit->AttachGrid(this);
    FssInplaceEdit->SetParent(this);
    load();
  } else if (FInplaceCol != Col() || FInplaceRow != Row()) {
    HideInplaceEdit();
    load();
  }
  if (!CanShowInplaceEdit()) return;
  const TColor back = EditorBackColor();
  FssInplaceEdit->SetColor(back);
  FssInplaceEdit->SetFont(EffectiveCellFont(Col(), Row()));
  FillCellColor(CellRect(Col(), Row()), back);
  FssInplaceEdit->Move(CellRect(Col(), Row()));
}

TColor TssCustomGrid::EditorBackColor() {
  if (FssInplaceEdit != nullptr && !FssInplaceEdit->ReadOnly()) {
    const TCustomForm* form = GetParentForm(FssInplaceEdit);
    const TWinControl* active = form != nullptr ? form->ActiveControl() : nullptr;
    if (active != nullptr && (active == FssInplaceEdit || active == this)) {
      return TssUIConfig::GetInstance()->ActiveEditBackColor();
    }
  }
  return GetCellColor(Col(), Row());
}

void TssCustomGrid::FillCellColor(const TRect& Rect, TColor Color) {
  TCanvas* canvas = Canvas();
  const TColor before = canvas->Brush()->Color();
  canvas->Brush()->SetColor(Color);
  canvas->FillRect(Rect);
  canvas->Brush()->SetColor(before);
}

void TssCustomGrid::DoTopLeftChanged() {
  if (FEditorMode && FssInplaceEdit != nullptr) {
    if (FisCellLineSetting) Repaint();
    const TColor back = EditorBackColor();
    FssInplaceEdit->SetColor(back);
    FssInplaceEdit->SetFont(EffectiveCellFont(Col(), Row()));
    FillCellColor(CellRect(Col(), Row()), back);
    FssInplaceEdit->UpdateLoc(CellRect(Col(), Row()));
    return;
  }
  if (FisCellLineSetting) Repaint();
}

// ---- Messages

void TssCustomGrid::WndProc(TMessage& Message) {
  const HWND editor = FssInplaceEdit != nullptr && FssInplaceEdit->HandleAllocated() ? FssInplaceEdit->HandleValue() : 0;
  switch (Message.Msg) {
    case WM_CHAR: {
      const auto ch = static_cast<char16_t>(Message.WParam);
      if (FOptions.Contains(goEditing) && (ch == 8 || (ch >= 32 && ch <= 255))) return OpenEditorWithChar(ch);
      break;
    }
    case WM_COMMAND:
      if (editor != 0 && HiWord(Message.WParam) == EN_CHANGE && static_cast<HWND>(Message.LParam) == editor) {
        FlushEditorText();
      }
      return;
    case WM_KILLFOCUS:
      TCustomControl::WndProc(Message);
      RepaintGridRect(Selection());
      if (FssInplaceEdit != nullptr && Message.WParam != editor) HideInplaceEdit();
      return;
    case WM_SETFOCUS:
      TCustomControl::WndProc(Message);
      if (editor != 0 && Message.WParam == editor) return;
      RepaintGridRect(Selection());
      SyncInplaceEdit();
      return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A press on a scroll bar scrolls, as the platform's own bars do; the grid never sees it.
      Integer bar = SB_VERT;
      Word code = SB_ENDSCROLL;
      const TPoint at = PointOf(Message.LParam);
      if (ScrollBarHit(Handle(), at, bar, code)) return PressScrollBar(bar, code, at);
      if (Message.Msg == WM_LBUTTONDBLCLK) break;
      if (bFirstGridEnter) bFirstMouseDown = true;
      TCustomControl::WndProc(Message);
      if (FssInplaceEdit != nullptr) FssInplaceEdit->FClickTime = GetMessageTime();
      return;
    }
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
      if (FThumbBar < 0) break;
      return DragThumb(Message.Msg == WM_LBUTTONUP, PointOf(Message.LParam));
    case WM_HSCROLL:
    case WM_VSCROLL: {
      const Integer bar = Message.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT;
      const Word code = LoWord(Message.WParam);
      Integer pos = HiWord(Message.WParam);
      // The thumb's position in full: the message's 16 bits would not reach every row.
      if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
        SCROLLINFO info;
        info.fMask = SIF_TRACKPOS;
        if (GetScrollInfo(Handle(), bar, info)) pos = info.nTrackPos;
      }
      return HandleScrollCode(bar, code, pos);
    }
    case WM_TIMER:
      if (Message.WParam == ScrollTimer) TimerTick();
      return;
    case WM_SETCURSOR: {
      if (LoWord(static_cast<std::uintptr_t>(Message.LParam)) == HTCLIENT) {
        TGridState state = FGridState;
        if (state == gsNormal) {
          TGridMetrics info;
          ComputeDrawInfo(info);
          DetectSizingState(FHitTest.X, FHitTest.Y, info);
          state = FGridState;
          FGridState = gsNormal;
        }
        if (state == gsRowSizing || state == gsColSizing) {
          ::SetCursor(state == gsRowSizing ? crVSplit : crHSplit);
          Message.Result = 1;
          return;
        }
      }
      break;
    }
    case WM_NCHITTEST:
      TCustomControl::WndProc(Message);
      FHitTest = ScreenToClient(PointOf(Message.LParam));
      if (Message.Result == 0) Message.Result = HTCLIENT;
      return;
    case CM_DESIGNHITTEST: {
      const TPoint at = PointOf(Message.LParam);
      Message.Result = IsSizingAt(at.X, at.Y);
      return;
    }
    case CM_CANCELMODE:
      if (FssInplaceEdit != nullptr) FssInplaceEdit->WndProc(Message);
      break;
    case CM_FONTCHANGED:
      if (FssInplaceEdit != nullptr) FssInplaceEdit->SetFont(Font());
      break;
    case CM_CTL3DCHANGED:
      TCustomControl::WndProc(Message);
      RecreateWnd();
      return;
    case CM_WANTSPECIALKEY:
      TCustomControl::WndProc(Message);
      if (FOptions.Contains(goEditing) && Message.WParam == VK_RETURN) Message.Result = 1;
      return;
    default: break;
  }
  TCustomControl::WndProc(Message);
}

// The bar's requests go through the window's messages, so that the data-aware grids, which
// scroll their datasets on WM_VSCROLL, hear them too.
void TssCustomGrid::SendScrollCode(Integer Bar, Word Code, Integer Pos) {
  Perform(Bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, static_cast<WPARAM>(Code | ((Pos & 0xFFFF) << 16)), 0);
}

void TssCustomGrid::PressScrollBar(Integer Bar, Word Code, TPoint At) {
  if (Code != SB_ENDSCROLL) return SendScrollCode(Bar, Code, GetScrollPos(Handle(), Bar));
  // On the thumb: it follows the mouse until the button is released.
  FThumbBar = Bar;
  FThumbGrab = AlongBar(Bar, At) - ScrollBarThumbStart(Handle(), Bar, ScrollBarRect(Handle(), Bar));
  SetMouseCapture(true);
}

void TssCustomGrid::DragThumb(bool Released, TPoint At) {
  const Integer bar = FThumbBar;
  const Integer pos =
      ScrollBarPositionAt(Handle(), bar, ScrollBarRect(Handle(), bar), AlongBar(bar, At) - FThumbGrab);
  SetScrollTrackPos(Handle(), bar, pos);
  if (!Released) return SendScrollCode(bar, SB_THUMBTRACK, pos);
  FThumbBar = -1;
  SetMouseCapture(false);
  SendScrollCode(bar, SB_THUMBPOSITION, pos);
}

void TssCustomGrid::Resize() {
  TCustomControl::Resize();
  RecalcScrollRanges();
}

void TssCustomGrid::CreateWnd() {
  TCustomControl::CreateWnd();
  RecalcScrollRanges();
}

void TssCustomGrid::Paint() {
  TssGridPainter(*this).Paint();
  DrawScrollBars(*Canvas(), Handle());
}
