#pragma once
// TssDBGrid, the data-aware grid the forms use: TssVirtualDBGrid with a pen of its own for
// the line after any column (ColLine) and after any row (RowLine), the rows growing to the
// widest row pen, and smooth scrolling over one virtual row per record.
//
// One value lives in one place: the line pens and their proxies, the column and row
// information stores and the column offset are TssCustomGrid's, the title and indicator
// offsets and the indicator images TssCustomDBGrid's; this grid adds only what is its own.
//
// While smooth mode is off the line pens can be neither set nor painted.
//
// Smooth mode keeps a virtual row space of one row per record behind the few grid rows of
// the link's window: virtual row v below the title offset is a title row, any other shows
// record v - title offset + 1. The row store holds one entry per virtual row (never fewer
// than the grid's rows); VirtualTopRow is the virtual row shown in the first data row. The
// mode stays on only for the data-access family's table, memory table and query classes
// (by exact class name), and for tables and queries only while they fetch every record.

#include <functional>

#include "platform/db/DB.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "screen/grids/ssDBGridPaint.h"
#include "screen/grids/ssVirDBGrid.h"

// Whether the dataset's published "FetchOptions" have the "Mode" "fmAll" (false without them).
bool FetchesAllRecords(const TDataSet* DataSet);

class TssDBGrid : public TssVirtualDBGrid {
  CLASS_INFO(TssDBGrid, TssVirtualDBGrid)

 public:
  explicit TssDBGrid(TComponent* AOwner);

  bool SmoothScroll() const { return FSmoothScroll; }
  // At run time ignored while an open dataset is attached; at design time an open dataset
  // is checked again and reopened.
  void SetSmoothScroll(bool Value);
  bool ScrollAllRow() const { return FScrollAllRow; }
  void SetScrollAllRow(bool Value) { FScrollAllRow = Value; }

  // Nothing beyond the columns or while smooth mode is off; widens the column by the pen.
  void SetColLine(Integer Index, const TPen* Value) override;
  // Index is a virtual row; nothing beyond the row entries or while smooth mode is off.
  void SetRowLine(Integer Index, const TPen* Value) override;
  void SetOptions(TDBGridOptions Value) override;
  void RequestLayout() override;

  // The cell's screen rectangle adjusted by its column's pen and its virtual row's pen.
  TRect CellBounds(Integer ACol, Integer ARow) const;
  // The row height before the row-pen allowance, and the widest row pen in use.
  Integer DefaultRowHeights() const { return FDefaultRowHeights; }
  Integer MaxRowLine() const { return FMaxRowLine; }

  // The virtual row shown in the first data row, the current record's number as the grid
  // keeps it, and the number of virtual rows.
  Integer VirtualTopRow() const { return FTopRow; }
  Integer RecordNumber() const { return FRecordNumber; }
  Integer VirtualRowCount() const { return FssGridRowInfo->Count(); }

  // -1 without an open dataset, or (smooth mode going off) when the dataset cannot number
  // its records.
  Integer CurrentRecordNumber();
  // Shows record Number with the cursor near the grid's middle row; the dataset's scroll
  // handlers hear only the last move.
  void GotoRecordNumber(Integer Number);
  // Moves the view by a page less one row, the cursor keeping its screen row.
  void PageRecords(bool Down);

  void WndProc(TMessage& Message) override;

 protected:
  friend class TssDBGridPainter;

  // Smooth mode paints the virtual rows (ssDBGridPaint); otherwise the base grid paints.
  void Paint() override;
  void PaintCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) override;
  void DrawCellText(TCanvas& Canvas, const TRect& ARect, Integer DX, Integer DY, const String& Text,
                    TAlignment Alignment, bool ARightToLeft) override;
  // The draw information over the virtual rows from FTopRow, with the line widths of
  // dgColLines and dgRowLines.
  void ComputeVirtualDrawInfo(TGridMetrics& DrawInfo) const;

  void ActiveLinkChanged(bool Value) override;
  void RecordsChanged() override;
  void ScrollRecords(Integer Distance) override;
  void SyncScrollBar() override;
  void AdjustRowCount() override;
  void RebuildLayout() override;
  void DoColWidthsChanged() override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
  TssInplaceEdit* NewInplaceEdit() override;
  TssCustomDBGrid* NewPopupGrid(TComponent* AOwner) override;
  Integer RowEntriesFor(Integer ARowCount) const override;

  // Mode 0: every record fetched and the row entries set from the count; 1: the record
  // number taken; 2: both. The dataset's place is kept.
  void FetchRecordCount(Integer Mode);
  void SyncRecordNumber();

  // Answers whether the widest row pen changed; the default row height follows it.
  bool UpdateMaxRowLine();
  void UpdateOffsets();

  Integer FTopRow = 0;
  Integer FRecordNumber = 1;

 private:
  Integer PenWidthOf(Integer ACol) const;
  // Sets every column's width without its pen, widening default columns by their pens.
  void InitDefaultWidths();
  // Runs Action with the data source's data-change event detached.
  void WithoutDataChange(const std::function<void()>& Action);
  TDataSet* OpenDataSet() const;
  // The open dataset when it descends from the data-access family and knows its record
  // numbers; nullptr otherwise, and smooth mode goes off when an open one does not.
  TDataSet* NumberedDataSet();
  void CheckSmoothScroll(TDataSet* DataSet);
  // Row entries = Count, at least the grid's row count.
  void SetRowEntries(Integer Count);
  // Row entries = record count + title offset, fetching every record when the count is unknown.
  void SetRowEntriesFromCount(TDataSet* DataSet);
  // The top-row rule: the top record's number - 1 + the title offset.
  void TopRowFromRecordNumber();
  // The largest top row at which the last virtual rows still fill the client area.
  Integer MaxVirtualTopRow() const;
  void RecordFilterState(TDataSet* DataSet);
  bool FilterStateUnchanged(TDataSet* DataSet) const;
  // Answers whether smooth mode moved for the scroll request itself.
  bool ScrollBarRequest(Integer Code);
  void ThumbReleased(TDataSet* DataSet);
  // GotoRecordNumber's move from Old (at OldActive in the window) to a record not far away.
  void MoveNearRecord(TDataSet* DataSet, Integer Number, Integer Old, Integer OldActive,
                      const std::function<void()>& Restore);
  // Smooth mode with an active link: the row store holds the virtual rows.
  bool KeepsVirtualRows() const;
  // Grows the row entries to the record count (when known) + title offset.
  void GrowRowEntries(TDataSet* DataSet);

  Integer FDefaultRowHeights = 0;
  Integer FMaxRowLine = 0;
  bool bIsActiveChanged = false;
  bool bIsColWidthsChanged = false;
  bool bIsSetRecordNumber = false;
  bool bFiltered = false;
  String sFilter;
  TFilterRecordEvent FilterRecord;
  bool FSmoothScroll = true;
  bool FScrollAllRow = false;
  TssDBGridTextBitmap FTextBitmap;
};
