/*
 * Gives a data grid line pens of varying width and keeps column widths, row heights and the
 * virtual top row in step with them. Sizes are kept twice: the grid's own include the pen's extra
 * pixels, while FssGridColInfo and FDefaultRowHeights hold them without, so that a new pen is
 * added to a clean base. When the data link changes, the offsets and the top row are reset first,
 * then the widths and row pens are taken, and the row count and scroll bar come last. Painting
 * goes to TssDBGridPainter in smooth mode and to the base class otherwise.
 */
#include "screen/ssDBGrid.h"

#include <algorithm>

#include "platform/db/DB.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/TypInfo.h"
#include "screen/ssDBGridImages.h"

namespace {

const TPublishedProperties registered(TssDBGrid::StaticClass(),
                                      {BoolProperty<TssDBGrid>(u"SmoothScroll", &TssDBGrid::SmoothScroll,
                                                               &TssDBGrid::SetSmoothScroll),
                                       BoolProperty<TssDBGrid>(u"ScrollAllRow", &TssDBGrid::ScrollAllRow,
                                                               &TssDBGrid::SetScrollAllRow)});

// The width a pen adds to its line beyond the grid's one pixel.
Integer PenAllowance(Integer PenWidth) { return PenWidth >= 2 ? PenWidth - 1 : 0; }

}  // namespace

TssDBGrid::TssDBGrid(TComponent* AOwner) : TssVirtualDBGrid(AOwner) {
  FIndicators = LoadGridIndicators({u"SSDBGARROW", u"SSDBEDIT", u"SSDBINSERT", u"SSDBMULTIDOT", u"SSDBMULTIARROW"});
}

Integer TssDBGrid::PenWidthOf(Integer ACol) const {
  // This moves the current column of the shared FssGridColInfo, so a caller that reads or writes
  // the store afterwards must stand on the column it means.
  FssGridColInfo->SetCol(ACol);
  const TPen* pen = FssGridColInfo->Line();
  return pen != nullptr ? pen->Width() : 0;
}

void TssDBGrid::WithoutDataChange(const std::function<void()>& Action) {
  TDataSource* source = DataSource();
  if (source == nullptr) {
    Action();
    return;
  }
  TDataChangeEvent saved = source->OnDataChange();
  source->SetOnDataChange(nullptr);
  // The handler returns when the scope ends, even if Action throws. Without a data source there is
  // nothing to detach and Action simply runs.
  const auto restore = ScopeExit([&] { source->SetOnDataChange(std::move(saved)); });
  Action();
}

void TssDBGrid::SetColLine(Integer Index, const TPen* Value) {
  if (Index >= ColCount() || !FSmoothScroll) return;
  TssVirtualDBGrid::SetColLine(Index, Value);
  // The pen is already stored at this point; without column lines or an active link just the width
  // stays as it is.
  if (!Options().Contains(dgColLines) || !DataLink()->Active()) return;
  WithoutDataChange([&] {
    FssGridColInfo->SetCol(Index);
    // The sum starts from the width without a pen, so changing pens does not pile up: a stored 64
    // with a pen of 3 gives 66, and with a pen of 1 gives 64 again.
    SetColWidths(Index, FssGridColInfo->DefaultWidths() + PenAllowance(PenWidthOf(Index)));
  });
}

void TssDBGrid::SetRowLine(Integer Index, const TPen* Value) {
  if (Index >= FssGridRowInfo->Count() || !FSmoothScroll) return;
  TssVirtualDBGrid::SetRowLine(Index, Value);
  // If the widest pen is unchanged, so is the row height, and the row count and scroll bar still
  // hold.
  if (!UpdateMaxRowLine() || !DataLink()->Active()) return;
  AdjustRowCount();
  SyncScrollBar();
}

bool TssDBGrid::UpdateMaxRowLine() {
  if (!FSmoothScroll || !Options().Contains(dgRowLines)) return false;
  // The search starts from zero over all row entries, so that a pen made thinner or removed lowers
  // the maximum as well.
  Integer widest = 0;
  for (Integer i = 0; i < FssGridRowInfo->Count(); ++i) {
    FssGridRowInfo->SetRow(i);
    if (const TPen* pen = FssGridRowInfo->Line()) widest = std::max(widest, pen->Width());
  }
  const bool changed = widest != FMaxRowLine;
  FMaxRowLine = widest;
  // Zero means that no base height has been taken yet. The allowance is added to the base height
  // and not to the current one, so repeated calls give the same result: 17 with a widest pen of 3
  // is 19.
  if (FDefaultRowHeights != 0) SetDefaultRowHeight(FDefaultRowHeights + PenAllowance(FMaxRowLine));
  return changed;
}

void TssDBGrid::UpdateOffsets() {
  // Nested object columns may have given the titles more than one row.
  FTitleOffset = Options().Contains(dgTitles) ? std::max<Integer>(FTitleOffset, 1) : 0;
  FIndicatorOffset = Options().Contains(dgIndicator) ? 1 : 0;
}

TRect TssDBGrid::CellBounds(Integer ACol, Integer ARow) const {
  // Turns a screen row into a virtual row: with one title row and FTopRow at 5, screen row 1 is
  // virtual row 5 and screen row 2 is virtual row 6.
  return CellRectLined(ACol, ARow, ARow + FTopRow - FTitleOffset);
}

void TssDBGrid::SetOptions(TDBGridOptions Value) {
  const Integer oldTitleOffset = FTitleOffset;
  TssVirtualDBGrid::SetOptions(Value);
  UpdateOffsets();
  // The virtual top row follows the title rows until smooth scrolling places it.
  if (FTitleOffset != oldTitleOffset && DataLink()->Active()) FTopRow = FTitleOffset;
}

void TssDBGrid::RequestLayout() {
  TDataSource* source = DataSource();
  // With no open data set, or at design time, there is no scroll position to keep, so the top row
  // goes back to the first row below the titles.
  if (Designing() || source == nullptr || source->DataSet() == nullptr || !source->DataSet()->Active()) {
    UpdateOffsets();
    FTopRow = FTitleOffset;
  }
  TssVirtualDBGrid::RequestLayout();
  // During ActiveLinkChanged this is put off, because that method sets the base row height first
  // and calls UpdateMaxRowLine itself.
  if (!bIsActiveChanged && FSmoothScroll) UpdateMaxRowLine();
}

void TssDBGrid::RebuildLayout() {
  TssVirtualDBGrid::RebuildLayout();
  FDefaultRowHeights = DefaultRowHeight();
}

void TssDBGrid::InitDefaultWidths() {
  const bool automatic = Columns()->State() == csDefault;
  for (Integer i = 0; i < ColCount(); ++i) {
    const Integer width = GetColWidths(i);
    const Integer pen = PenWidthOf(i);
    FssGridColInfo->SetCol(i);
    if (automatic) {
      FssGridColInfo->SetDefaultWidths(width);
      // Automatic columns have widths that do not yet include a pen: 64 is stored as it is, and a
      // pen of 3 makes the grid's width 66.
      if (pen != 0) SetColWidths(i, width + pen - 1);
    } else {
      // Customised columns already include the pen, so it is taken out for the store: 66 with a
      // pen of 3 is kept as 64.
      FssGridColInfo->SetDefaultWidths(pen != 0 ? width - pen + 1 : width);
    }
  }
}

void TssDBGrid::ActiveLinkChanged(bool Value) {
  if (!FSmoothScroll) {
    TssVirtualDBGrid::ActiveLinkChanged(Value);
    AdjustRowCount();
    return;
  }
  {
    bIsActiveChanged = true;
    const auto clear = ScopeExit([this] { bIsActiveChanged = false; });
    TssVirtualDBGrid::ActiveLinkChanged(Value);
  }
  // Text 13 pixels high gives 16, or 17 with row lines. This must be set before UpdateMaxRowLine
  // below, which builds the row height on it.
  FDefaultRowHeights = Canvas()->TextHeight(u"Wg") + 3 + (Options().Contains(dgRowLines) ? 1 : 0);
  UpdateOffsets();
  FTopRow = FTitleOffset;
  if (!Value) return;
  WithoutDataChange([this] { InitDefaultWidths(); });
  UpdateMaxRowLine();
  AdjustRowCount();
  SyncScrollBar();
}

void TssDBGrid::DoColWidthsChanged() {
  if (!FSmoothScroll) {
    TssVirtualDBGrid::DoColWidthsChanged();
    return;
  }
  {
    bIsColWidthsChanged = true;
    const auto clear = ScopeExit([this] { bIsColWidthsChanged = false; });
    TssVirtualDBGrid::DoColWidthsChanged();
  }
  for (Integer i = FIndicatorOffset; i < ColCount(); ++i) {
    const Integer pen = PenWidthOf(i);
    FssGridColInfo->SetCol(i);
    // The new width includes the pen, so the store gets it without: 70 with a pen of 3 becomes 68.
    // The loop begins after the indicator column.
    FssGridColInfo->SetDefaultWidths(GetColWidths(i) + (pen != 0 ? 1 - pen : 0));
  }
}

void TssDBGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  // A single column sized past the edge would otherwise run away with the mouse.
  if (GridState() == gsColSizing && VisibleColCount() <= 1 && X >= ClientWidth()) X = ClientWidth() - 1;
  TssVirtualDBGrid::MouseMove(Shift, X, Y);
}

// ---- Painting

void TssDBGrid::ComputeVirtualDrawInfo(TGridMetrics& DrawInfo) const {
  const Integer width = GridLineWidth();
  ComputeDrawInfoOver(DrawInfo, ClientWidth(), ClientHeight(),
                      {Options().Contains(dgColLines) ? width : 0, LeftCol(), ColCount()},
                      {Options().Contains(dgRowLines) ? width : 0, FTopRow, FssGridRowInfo->Count()});
}

void TssDBGrid::Paint() {
  if (!FSmoothScroll) {
    TssVirtualDBGrid::Paint();
    return;
  }
  TssDBGridPainter(*this).Paint();
}

void TssDBGrid::PaintCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) {
  if (!FSmoothScroll) {
    TssVirtualDBGrid::PaintCell(ACol, ARow, ARect, AState);
    return;
  }
  TssDBGridPainter::PaintCell(*this, ACol, ARow, ARect, AState);
}

void TssDBGrid::DrawCellText(TCanvas& Canvas, const TRect& ARect, Integer DX, Integer DY, const String& Text,
                             TAlignment Alignment, bool ARightToLeft) {
  if (!FSmoothScroll) {
    TssVirtualDBGrid::DrawCellText(Canvas, ARect, DX, DY, Text, Alignment, ARightToLeft);
    return;
  }
  TssDBGridPainter::DrawCellText(Canvas, ARect, DX, DY, Text, Alignment);
}
