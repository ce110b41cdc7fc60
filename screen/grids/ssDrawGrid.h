#pragma once
// TssDrawGrid, the grid whose cell contents its owner draws: the grid core's properties
// made public and published, and its overridable operations turned into events.

#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "screen/grids/ssGrids.h"

class TssDrawGrid : public TssCustomGrid {
  CLASS_INFO(TssDrawGrid, TssCustomGrid)

 public:
  explicit TssDrawGrid(TComponent* AOwner) : TssCustomGrid(AOwner) {}

  // Both -1 when the point is outside the cells.
  void MouseToCell(Integer X, Integer Y, Integer& ACol, Integer& ARow) const;

  String QueryEditText(Integer ACol, Integer ARow) override;
  void StoreEditText(Integer ACol, Integer ARow, const String& Value) override;
  String QueryEditMask(Integer ACol, Integer ARow) override;

  TMovedEvent OnColumnMoved;
  TssDrawCellEvent OnDrawCell;
  TGetEditEvent OnGetEditMask;
  TGetEditEvent OnGetEditText;
  TMovedEvent OnRowMoved;
  TSelectCellEvent OnSelectCell;
  TSetEditEvent OnSetEditText;
  TNotifyEvent OnTopLeftChanged;

 protected:
  void PaintCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) override;
  bool AllowCellSelect(Integer ACol, Integer ARow) override;
  void DoColumnMoved(Integer FromIndex, Integer ToIndex) override;
  void DoRowMoved(Integer FromIndex, Integer ToIndex) override;
  void DoTopLeftChanged() override;
  // A row-select drag within the current row does not ask OnSelectCell again.
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
};
