/*
 * Moves the editor window after the inherited placement to a strip at the bottom of the current
 * cell, and on Enter over the whole cell before the inherited key handling.
 */
#include "screen/grids/ssDBGridInplaceEdit.h"

#include <cstdlib>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/WinApi.h"
#include "screen/grids/ssDBGrid.h"

TssDBGrid* TssDBGridInplaceEdit::DBGrid() const { return dynamic_cast<TssDBGrid*>(Grid()); }

TRect TssDBGridInplaceEdit::CellArea() const {
  TssDBGrid* grid = DBGrid();
  return grid->CellBounds(grid->Col(), grid->Row());
}

void TssDBGridInplaceEdit::PlaceOnCell(const TRect& Loc, bool Redraw) {
  TDBGridInplaceEdit::PlaceOnCell(Loc, Redraw);
  if (DBGrid() == nullptr || !Visible()) return;
  const TRect r = CellArea();
  // A font height may be negative, so its size is taken: -13 with a cell bottom of 40 gives a
  // strip from 25 to 40.
  const Integer h = std::abs(Font()->Height());
  SetWindowPos(Handle(), HWND_TOP, r.Left, r.Bottom - h - 2, r.Right - r.Left - 1, h + 2,
               SWP_SHOWWINDOW | SWP_NOREDRAW);
  AdjustTextRect();
}

void TssDBGridInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_RETURN && DBGrid() != nullptr && HandleAllocated()) {
    const TRect r = CellArea();
    SetWindowPos(Handle(), HWND_TOP, r.Left, r.Top, r.Width(), r.Height(), SWP_NOREDRAW);
  }
  TDBGridInplaceEdit::KeyDown(Key, Shift);
}
