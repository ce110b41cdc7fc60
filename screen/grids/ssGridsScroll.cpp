// TssCustomGrid: scrolling, the current cell and the selection.
#include "screen/grids/ssGrids.h"

#include <algorithm>
#include <cstdlib>

#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Imm.h"
#include "platform/vcl/WinApi.h"
#include "screen/grids/ssGridsShared.h"

namespace {

// Keeps the grid's visible origin, its current cell and its selection in step with the scroll bars
// and the pixels on screen. FTopLeft is the first scrolled cell, and changing it ends in
// AfterTopLeftMove, which sets the scroll bar positions and then shifts or repaints the client
// area. FCurrent and FAnchor are opposite corners of the selection; SetCurrentCell moves them with
// the exit and enter events, while SetSelection writes them directly. A grid with one column is
// the exception: its horizontal position is FColOffset, in pixels. Pending paint has to be flushed
// before the origin changes, because scrolling reuses what is already drawn.
constexpr Integer ScrollBarRange = 127;

}  // namespace

// ---- Scrolling

void TssCustomGrid::SetLeftCol(Integer Value) {
  if (Value != FTopLeft.X) SetTopLeftCell(Value, FTopLeft.Y);
}

void TssCustomGrid::SetTopRow(Integer Value) {
  if (Value != FTopLeft.Y) SetTopLeftCell(FTopLeft.X, Value);
}

void TssCustomGrid::SetTopLeftCell(Integer ALeft, Integer ATop) {
  if (ALeft == FTopLeft.X && ATop == FTopLeft.Y) return;
  // Paints outstanding areas while the old origin still holds; afterwards they would be drawn with
  // new cell positions and then shifted along with the rest.
  if (HandleAllocated()) Update();
  const TGridCoord old = FTopLeft;
  FTopLeft = {ALeft, ATop};
  AfterTopLeftMove(old);
}

void TssCustomGrid::AfterTopLeftMove(TGridCoord OldTopLeft) {
  RecalcScrollPos();
  TGridMetrics info;
  ComputeDrawInfo(info);
  // Sums the steps of the cells between the two origins and returns how far the content moves.
  // Going from column 2 to 4 over steps of 50 and 60 gives -110, so the content moves left; going
  // back gives 110.
  auto distance = [](const TGridAxisMetrics& axis, Integer from, Integer to) {
    Integer sum = 0;
    for (Integer i = std::min(from, to); i < std::max(from, to); ++i) sum += axis.Step(i);
    return to > from ? -sum : sum;
  };
  const Integer dx = distance(info.ColAxis, OldTopLeft.X, FTopLeft.X);
  const Integer dy = distance(info.RowAxis, OldTopLeft.Y, FTopLeft.Y);
  // A move longer than the visible scrolled extent leaves no drawn pixels worth keeping, so
  // everything is repainted instead.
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
  // The uncovered strip is always invalidated, but its background is erased only when default
  // drawing is off.
  const Cardinal flags = SW_INVALIDATE | (FDefaultDrawing ? 0 : SW_ERASE);
  const TGridAxisMetrics& c = info.ColAxis;
  const TGridAxisMetrics& r = info.RowAxis;
  auto scroll = [&](TRect area, Integer dx, Integer dy) { ScrollWindowEx(Handle(), dx, dy, &area, &area, flags); };
  // On a diagonal move the fixed rows follow only DX, the fixed columns only DY, and the body
  // both. The corner where the fixed parts meet stays still. Each area is also its own clip, so
  // pixels can't spill into a neighbour.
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

// Treats each axis separately: a cell before the origin becomes the new first cell, while one past
// the last visible cell takes the origin MaxTopLeftFor gives for it. An axis on which the cell is
// already visible keeps its position.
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
      // Moves back at least one cell, even when the computed origin equals the present one, so
      // paging can't get stuck.
      next = first - std::max(1, first - (horz ? back.X : back.Y));
      break;
    }
    // The last visible cell becomes the first: with 5 first and 14 last, the next origin is 14. If
    // one cell fills the view, the step is still 1.
    case SB_PAGEDOWN: next = first + std::max(1, axis.LastVisible - first); break;
    case SB_THUMBTRACK:
      // Without goThumbTracking the drag leaves next equal to first, and the grid moves only when
      // the thumb is released.
      if (!FOptions.Contains(goThumbTracking)) break;
      [[fallthrough]];
    // Maps the bar's 0 to 127 onto the origins. With min 1 and max 101, Pos 64 gives 50 after
    // rounding, plus 1, so 51; RecalcScrollPos turns 51 back into 64.
    case SB_THUMBPOSITION: next = MulDiv(Pos, max - min, ScrollBarRange) + min; break;
    case SB_TOP: next = min; break;
    case SB_BOTTOM: next = max; break;
    default: break;
  }
  // When all cells fit, max can fall below min; raising the upper bound keeps the clamp valid and
  // holds the origin at min.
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
  // The part of the column that doesn't fit: a width of 500 in a space of 300 gives offsets from 0
  // to 200, and a column that fits gives only 0.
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
    // Pos is taken as it is, because RecalcScrollRanges gives the one-column bar a range in
    // pixels.
    case SB_THUMBPOSITION: offset = Pos; break;
    // The left and right ends, as the codes mean on every other grid.
    case SB_TOP: offset = 0; break;
    case SB_BOTTOM: offset = range; break;
    default: break;
  }
  offset = std::clamp(offset, 0, range);
  if (offset == FColOffset) return;
  // Old minus new, so a growing offset gives a negative shift and the content moves left.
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
  // Writes the position only when it differs, which spares needless redrawing of the bar.
  auto setPos = [this](Integer bar, Integer pos) {
    if (GetScrollPos(Handle(), bar) != pos) SetScrollPos(Handle(), bar, pos, true);
  };
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) {
    if (FColCount == 1) {
      TGridMetrics info;
      ComputeDrawInfo(info);
      const Integer space = ClientWidth() - info.ColAxis.FixedEnd;
      const Integer width = GetColWidths(0);
      // After the view widens or the column narrows, blank space could show at the right. With
      // width 500, offset 200 and space 350, only 300 pixels remain, so the offset goes back to
      // 150. PixelScroll then calls this method again, and the test fails the second time. A
      // negative target is clamped to 0 there.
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
  // Adds back the room taken by visible bars, so the first calculation doesn't depend on which
  // bars happen to be shown.
  if (ScrollBarShown(Handle(), SB_HORZ)) h += GetWindowMetric(SM_CYHSCROLL);
  if (ScrollBarShown(Handle(), SB_VERT)) w += GetWindowMetric(SM_CXVSCROLL);
  const TGridCoord old = FTopLeft;
  const TScrollStyle bars = FScrollBars;
  // Changing a range can show or hide a bar and resize the client area, which may lead back here.
  // With ssNone, both this method and RecalcScrollPos return at once. The scope guard restores the
  // style even if something throws.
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
  // The horizontal bar may just have appeared or gone, so the vertical range needs the height as
  // it is now.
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
  // The vertical bar can change the width in turn, so the horizontal range is worked out again
  // with the real value.
  if (ClientWidth() != w) {
    w = ClientWidth();
    horizontal();
  }
  // Restored ahead of the guard because RecalcScrollPos does nothing while the style is ssNone.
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
  // A nested request leaves FIsCanExit as it stands, and its caller acts on that value.
  if (FInExitCell) return;
  FInExitCell = true;
  auto done = ScopeExit([this] { FInExitCell = false; });
  FIsCanExit = true;
  OnExitCell(this, ACol, ARow, FIsCanExit);
}

void TssCustomGrid::DoEnterCell(Integer ACol, Integer ARow) {
  if (OnEnterCell) OnEnterCell(this, ACol, ARow);
  // Cleared after the handler, so a move made inside it still sees both flags. While
  // bFirstGridEnter is set, SetCurrentCell skips the exit question.
  bFirstMouseDown = false;
  bFirstGridEnter = false;
}

// Asks to leave the old cell first, then checks the range, then asks AllowCellSelect; a refusal at
// either question leaves the current cell alone. With row selection, moving within the same row
// raises neither the exit nor the enter event.
void TssCustomGrid::SetCurrentCell(Integer ACol, Integer ARow, bool MoveAnchor, bool Show) {
  const bool sameRowSelect = FOptions.Contains(goRowSelect) && ARow == FCurrent.Y;
  if (!sameRowSelect && !(TGridCoord{ACol, ARow} == FCurrent) && !bFirstGridEnter) {
    DoExitCell(FCurrent.X, FCurrent.Y);
    if (!FIsCanExit) return;
  }
  if (ACol < 0 || ARow < 0 || ACol >= FColCount || ARow >= FRowCount) RaiseGridError(IndexOutOfRange);
  // Read after the exit handler has run, so a move made by that handler is taken into account.
  const TGridCoord oldCurrent = FCurrent;
  if (AllowCellSelect(ACol, ARow)) {
    const TGridRect oldSelection = Selection();
    FCurrent = {ACol, ARow};
    if (!FOptions.Contains(goAlwaysShowEditor)) CloseEditor();
    if (MoveAnchor || !FOptions.Contains(goRangeSelect)) {
      FAnchor = FCurrent;
      // Row selection stretches from the first unfixed column to the last. With one fixed column
      // out of five and row 3, FAnchor becomes (4, 3) and FCurrent (1, 3).
      if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
    }
    if (FOptions.Contains(goRowSelect)) FCurrent.X = FFixedCols;
    // Passing LeftCol for a row selection keeps the grid from scrolling sideways.
    if (Show) ScrollCellIntoView({FOptions.Contains(goRowSelect) ? LeftCol() : FCurrent.X, FCurrent.Y});
    // Comes after the scroll so that old and new selections are both converted to pixels under the
    // new origin.
    RepaintSelectionChange(oldSelection);
    RepaintCell(oldCurrent.X, oldCurrent.Y);
    RepaintCell(FCurrent.X, FCurrent.Y);
    // The input method's composition opens at the current cell while no editor holds a caret.
    if (!(oldCurrent == FCurrent)) SyncInputMethod();
  }
  if (FOptions.Contains(goRowSelect) && oldCurrent.Y == FCurrent.Y) return;
  if (!(oldCurrent == FCurrent)) DoEnterCell(FCurrent.X, FCurrent.Y);
}

void TssCustomGrid::SetAnchorCell(TGridCoord Coord) {
  // Without range selection, or with editing on, the anchor can't part from the current cell, so
  // both move together. Otherwise FCurrent stays and only FAnchor moves.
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

// The editor is synchronised and Click is raised even when SetCurrentCell declined the move; an
// index out of range raises an error before either.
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

// Moves the selection without exit or enter events and without AllowCellSelect. Under row
// selection the anchor takes the right column and the current cell the left, the same arrangement
// SetCurrentCell makes.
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
  // Invalidated under the old origin; if a scroll follows, SetTopLeftCell paints these areas
  // before shifting them.
  RepaintSelectionChange(oldSelection);
  const TGridRect r = MakeGridRect({Value.Left, Value.Top}, {Value.Right, Value.Bottom});
  TGridMetrics info;
  ComputeDrawInfo(info);
  const TGridCoord max = MaxTopLeftFor({FColCount - 1, FRowCount - 1}, info);
  if (r.Left < LeftCol() || r.Right > info.ColAxis.LastVisible) {
    // Keeps the origin between the fixed columns and the last useful one: with one fixed column
    // and max.X 20, a left of 0 gives 1 and a left of 30 gives 20.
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

// Expects FCurrent and FAnchor to hold the new selection already, so callers must save the old one
// before changing them.
void TssCustomGrid::RepaintSelectionChange(const TGridRect& OldSelection) {
  if (!HandleAllocated()) return;
  TRect parts[4];
  RectXorParts(GridRectToClientRect(OldSelection, true), GridRectToClientRect(Selection(), true), parts);
  for (const TRect& part : parts) InvalidateRect(Handle(), &part, false);
}
