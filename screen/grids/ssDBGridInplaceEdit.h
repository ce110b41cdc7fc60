#pragma once
// TssDBGridInplaceEdit, the editor of the line-pen grid in smooth mode: the data-aware
// grid's editor shown as a strip along the bottom of the cell as the grid bounds it with its
// line pens (CellBounds), where the cell's text stands; Enter first lays it over the whole
// cell.

#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "screen/grids/ssVirDBGrid.h"

class TssDBGrid;

class TssDBGridInplaceEdit : public TDBGridInplaceEdit {
  CLASS_INFO(TssDBGridInplaceEdit, TDBGridInplaceEdit)

 public:
  explicit TssDBGridInplaceEdit(TComponent* AOwner) : TDBGridInplaceEdit(AOwner) {}

 protected:
  void PlaceOnCell(const TRect& Loc, bool Redraw) override;
  void KeyDown(Word& Key, TShiftState Shift) override;

 private:
  TssDBGrid* DBGrid() const;
  // The grid's current cell as CellBounds gives it.
  TRect CellArea() const;
};
