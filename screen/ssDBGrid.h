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

#include <functional>

#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/Graphics.h"
#include "screen/ssDBGridPaint.h"
#include "screen/ssVirDBGrid.h"

class TssDBGrid : public TssVirtualDBGrid {
  CLASS_INFO(TssDBGrid, TssVirtualDBGrid)

 public:
  explicit TssDBGrid(TComponent* AOwner);

  bool SmoothScroll() const { return FSmoothScroll; }
  void SetSmoothScroll(bool Value) { FSmoothScroll = Value; }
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
  void RebuildLayout() override;
  void DoColWidthsChanged() override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;

  // Answers whether the widest row pen changed; the default row height follows it.
  bool UpdateMaxRowLine();
  void UpdateOffsets();

 private:
  Integer PenWidthOf(Integer ACol) const;
  // Sets every column's width without its pen, widening default columns by their pens.
  void InitDefaultWidths();
  // Runs Action with the data source's data-change event detached.
  void WithoutDataChange(const std::function<void()>& Action);

  Integer FTopRow = 0;
  Integer FDefaultRowHeights = 0;
  Integer FMaxRowLine = 0;
  bool bIsActiveChanged = false;
  bool bIsColWidthsChanged = false;
  bool FSmoothScroll = true;
  bool FScrollAllRow = false;
  TssDBGridTextBitmap FTextBitmap;
};
