/*
 * Lets a data grid scroll over one virtual row per record while its data link holds only a window
 * of them. Two numbers describe the view, the virtual top row and the current record's number,
 * tied by one rule: number = active record + top row + 1 - title offset. Dataset events arrive
 * through ActiveLinkChanged, RecordsChanged and ScrollRecords, which between them keep the row
 * entries, both numbers and the scroll bar in step. Scroll bar, wheel and paging requests move the
 * dataset. Column and row pens widen the cells, and the bare sizes are kept apart so the widening
 * can be undone.
 */
#include "screen/grids/ssDBGrid.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/ssUtils.h"
#include "platform/db/DB.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/ScrollBars.h"
#include "platform/vcl/TypInfo.h"
#include "screen/grids/ssDBGridImages.h"
#include "screen/grids/ssDBGridInplaceEdit.h"

namespace {

const TPublishedProperties<TssDBGrid> registered(
    {BoolProperty<TssDBGrid>(u"SmoothScroll", &TssDBGrid::SmoothScroll,
                             &TssDBGrid::SetSmoothScroll),
     BoolProperty<TssDBGrid>(u"ScrollAllRow", &TssDBGrid::ScrollAllRow,
                             &TssDBGrid::SetScrollAllRow),
     EventProperty(u"OnContextPopup", u"TContextPopupEvent"),
     EventProperty(u"OnMouseWheel", u"TMouseWheelEvent"),
     EventProperty(u"OnMouseWheelDown", u"TMouseWheelUpDownEvent"),
     EventProperty(u"OnMouseWheelUp", u"TMouseWheelUpDownEvent")});

// The width a pen adds to its line beyond the grid's one pixel.
Integer PenAllowance(Integer PenWidth) { return PenWidth >= 2 ? PenWidth - 1 : 0; }

}  // namespace

// Works through published property information, so no dataset class has to be known here. A
// dataset without an object-valued FetchOptions, or whose options have no Mode, counts as not
// fetching everything.
bool FetchesAllRecords(const TDataSet* DataSet) {
  const TPropInfo* info = GetPropInfo(DataSet, u"FetchOptions");
  if (info == nullptr || info->Kind != tkClass) return false;
  const TObject* options = GetObjectProp(DataSet, u"FetchOptions");
  if (GetPropInfo(options, u"Mode") == nullptr) return false;
  return GetPropValue(options, u"Mode") == u"fmAll";
}

TssDBGrid::TssDBGrid(TComponent* AOwner) : TssVirtualDBGrid(AOwner) {
  FIndicators = LoadGridIndicators({u"SSDBGARROW", u"SSDBEDIT", u"SSDBINSERT", u"SSDBMULTIDOT", u"SSDBMULTIARROW"});
}

// Leaves the column store positioned on ACol, although the method is const. A column without a pen
// of its own answers 0.
Integer TssDBGrid::PenWidthOf(Integer ACol) const {
  FssGridColInfo->SetCol(ACol);
  const TPen* pen = FssGridColInfo->Line();
  return pen != nullptr ? pen->Width() : 0;
}

// The handler goes back on scope exit, so it returns even when Action throws. Without a data
// source there is nothing to detach and Action simply runs.
void TssDBGrid::WithoutDataChange(const std::function<void()>& Action) {
  TDataSource* source = DataSource();
  if (source == nullptr) {
    Action();
    return;
  }
  TDataChangeEvent saved = source->OnDataChange();
  source->SetOnDataChange(nullptr);
  const auto restore = ScopeExit([&] { source->SetOnDataChange(std::move(saved)); });
  Action();
}

void TssDBGrid::SetColLine(Integer Index, const TPen* Value) {
  if (Index >= ColCount() || !FSmoothScroll) return;
  // The base stores the pen first, because PenWidthOf below reads it back from the column store.
  TssVirtualDBGrid::SetColLine(Index, Value);
  if (!Options().Contains(dgColLines) || !DataLink()->Active()) return;
  WithoutDataChange([&] {
    FssGridColInfo->SetCol(Index);
    // Always computed from the bare width, so replacing a pen does not add to the previous one:
    // bare 64 with a pen of 3 gives 66, and a pen of 1 then gives 64 again.
    SetColWidths(Index, FssGridColInfo->DefaultWidths() + PenAllowance(PenWidthOf(Index)));
  });
}

void TssDBGrid::SetRowLine(Integer Index, const TPen* Value) {
  if (Index >= FssGridRowInfo->Count() || !FSmoothScroll) return;
  TssVirtualDBGrid::SetRowLine(Index, Value);
  // The row height follows the widest pen only, so a pen that leaves the maximum as it was needs
  // no new row count, scroll range or top row.
  if (!UpdateMaxRowLine() || !DataLink()->Active()) return;
  AdjustRowCount();
  SyncScrollBar();
  TopRowFromRecordNumber();
}

// Scans every row entry, so the cost grows with the number of records. The search starts from 0
// each time, which lets the rows shrink again when the widest pen is removed. When smooth mode or
// dgRowLines is off, the old maximum stays untouched.
bool TssDBGrid::UpdateMaxRowLine() {
  if (!FSmoothScroll || !Options().Contains(dgRowLines)) return false;
  Integer widest = 0;
  for (Integer i = 0; i < FssGridRowInfo->Count(); ++i) {
    FssGridRowInfo->SetRow(i);
    if (const TPen* pen = FssGridRowInfo->Line()) widest = std::max(widest, pen->Width());
  }
  const bool changed = widest != FMaxRowLine;
  FMaxRowLine = widest;
  // FDefaultRowHeights is 0 until a layout has measured it. After that the height is rebuilt from
  // that base: 20 with a widest pen of 4 gives 23.
  if (FDefaultRowHeights != 0) SetDefaultRowHeight(FDefaultRowHeights + PenAllowance(FMaxRowLine));
  return changed;
}

void TssDBGrid::UpdateOffsets() {
  // Nested object columns may have given the titles more than one row.
  FTitleOffset = Options().Contains(dgTitles) ? std::max<Integer>(FTitleOffset, 1) : 0;
  FIndicatorOffset = Options().Contains(dgIndicator) ? 1 : 0;
}

// ARow is a grid row and is turned into a virtual row to find its pen. With a title offset of 1
// and a top row of 11, grid row 1 maps to virtual row 11, which is record 11.
TRect TssDBGrid::CellBounds(Integer ACol, Integer ARow) const {
  return CellRectLined(ACol, ARow, ARow + FTopRow - FTitleOffset);
}

void TssDBGrid::SetOptions(TDBGridOptions Value) {
  const Integer oldTitleOffset = FTitleOffset;
  TssVirtualDBGrid::SetOptions(Value);
  UpdateOffsets();
  // Showing or hiding the titles shifts every record's virtual row, so the top row has to be
  // derived again from the record number.
  if (FTitleOffset != oldTitleOffset && DataLink()->Active()) TopRowFromRecordNumber();
}

void TssDBGrid::RequestLayout() {
  if (Designing() || OpenDataSet() == nullptr) {
    UpdateOffsets();
    FTopRow = FTitleOffset;
  }
  TssVirtualDBGrid::RequestLayout();
  // ActiveLinkChanged sets the flag around its base call because the row entries and the base
  // height are not ready then; it calls UpdateMaxRowLine itself once they are.
  if (!bIsActiveChanged && FSmoothScroll) UpdateMaxRowLine();
}

void TssDBGrid::RebuildLayout() {
  TssVirtualDBGrid::RebuildLayout();
  // The height read here is the base to which UpdateMaxRowLine later adds the pen allowance.
  FDefaultRowHeights = DefaultRowHeight();
}

// Splits each column's width into bare width and pen. Automatic columns arrive without the pen: 64
// with a pen of 3 is kept as 64 and the column set to 66. Customized columns arrive with it: 66 is
// kept as 64 and the column left alone.
void TssDBGrid::InitDefaultWidths() {
  const bool automatic = Columns()->State() == csDefault;
  for (Integer i = 0; i < ColCount(); ++i) {
    const Integer width = GetColWidths(i);
    const Integer pen = PenWidthOf(i);
    FssGridColInfo->SetCol(i);
    if (automatic) {
      FssGridColInfo->SetDefaultWidths(width);
      if (pen != 0) SetColWidths(i, width + pen - 1);
    } else {
      FssGridColInfo->SetDefaultWidths(pen != 0 ? width - pen + 1 : width);
    }
  }
}

void TssDBGrid::ActiveLinkChanged(bool Value) {
  // Comes first because it can switch smooth mode on or off, and everything below depends on the
  // outcome.
  if (TDataSet* dataSet = OpenDataSet()) CheckSmoothScroll(dataSet);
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
  // Inside a paint the canvas keeps the last font the layout measured with, a title's.
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  // Text height plus 3 pixels, and one more for the row line: text 13 high gives 17 with
  // dgRowLines and 16 without. No pen allowance is included.
  FDefaultRowHeights = canvas->TextHeight(u"Wg") + 3 + (Options().Contains(dgRowLines) ? 1 : 0);
  UpdateOffsets();
  FRecordNumber = 1;
  FTopRow = FTitleOffset;
  TDataSet* dataSet = OpenDataSet();
  if (!Value || dataSet == nullptr) return;
  // At the first record the number 1 set above already holds, and a sequenced dataset answers its
  // own number on request, so both need only the count. Anywhere else the number has to be found
  // as well.
  if (dataSet->Bof() || dataSet->IsSequenced()) {
    SetRowEntriesFromCount(dataSet);
  } else {
    SyncRecordNumber();
  }
  WithoutDataChange([this] { InitDefaultWidths(); });
  RecordFilterState(dataSet);
  // The row entries must be in place by now, since the pen scan, the row count and the scroll
  // range all read them. The top row comes last because it depends on the active record within the
  // link's window.
  UpdateMaxRowLine();
  AdjustRowCount();
  SyncScrollBar();
  TopRowFromRecordNumber();
}

void TssDBGrid::DoColWidthsChanged() {
  if (!FSmoothScroll) {
    TssVirtualDBGrid::DoColWidthsChanged();
    return;
  }
  {
    // While this flag is set, RecordsChanged leaves the work to the base, so a width change does
    // not recount the records.
    bIsColWidthsChanged = true;
    const auto clear = ScopeExit([this] { bIsColWidthsChanged = false; });
    TssVirtualDBGrid::DoColWidthsChanged();
  }
  for (Integer i = FIndicatorOffset; i < ColCount(); ++i) {
    const Integer pen = PenWidthOf(i);
    FssGridColInfo->SetCol(i);
    // Takes off what SetColLine adds: a width of 66 with a pen of 3 is kept as 64, so the user's
    // new width survives a later change of pen.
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
  DrawScrollBars(*Canvas(), Handle());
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

// ---- Smooth scrolling

TDataSet* TssDBGrid::OpenDataSet() const {
  TDataSource* source = DataSource();
  TDataSet* dataSet = source != nullptr ? source->DataSet() : nullptr;
  return dataSet != nullptr && dataSet->Active() ? dataSet : nullptr;
}

void TssDBGrid::SetSmoothScroll(bool Value) {
  TDataSet* dataSet = OpenDataSet();
  // At run time the mode is fixed once a dataset is open, because the row entries and the top row
  // were built for it.
  if (!Designing()) {
    if (dataSet == nullptr) FSmoothScroll = Value;
    return;
  }
  if (Value == FSmoothScroll) return;
  FSmoothScroll = Value;
  if (dataSet == nullptr) return;
  // The check may override the value just set, in either direction. Closing and opening then takes
  // the dataset through activation again under the mode that results.
  CheckSmoothScroll(dataSet);
  dataSet->Close();
  dataSet->Open();
}

// Only a sequenced dataset can switch the mode on here, and the later tests can only switch it
// off, so a refusal has the last word. Class names are compared exactly: a class derived from
// TFDQuery loses the mode although it inherits from TFDDataSet.
void TssDBGrid::CheckSmoothScroll(TDataSet* DataSet) {
  if (DataSet->IsSequenced()) FSmoothScroll = true;
  // A designer may hold datasets of other families: those keep the mode there.
  if (!Designing() || InheritsFromName(DataSet, u"TFDDataSet")) {
    const String name = DataSet->ClassName();
    const bool fetchChecked = name == u"TFDTable" || name == u"TFDQuery";
    if (!fetchChecked && name != u"TFDMemTable") FSmoothScroll = false;
    if (fetchChecked && !FetchesAllRecords(DataSet)) FSmoothScroll = false;
  }
  if (DataSet->RecNo() == -1) FSmoothScroll = false;
}

// Can switch smooth mode off in the middle of a caller's work. Callers must return on nullptr;
// whatever runs after them then falls back, as SyncScrollBar does by calling the base.
TDataSet* TssDBGrid::NumberedDataSet() {
  TDataSet* dataSet = OpenDataSet();
  if (dataSet == nullptr) return nullptr;
  if (InheritsFromName(dataSet, u"TFDDataSet") && dataSet->RecNo() != -1) return dataSet;
  FSmoothScroll = false;
  return nullptr;
}

bool TssDBGrid::KeepsVirtualRows() const { return FSmoothScroll && DataLink() != nullptr && DataLink()->Active(); }

// Answers the larger count, so that a grid of 10 rows over 1001 virtual rows keeps 1001 entries.
Integer TssDBGrid::RowEntriesFor(Integer ARowCount) const {
  return KeepsVirtualRows() ? std::max(ARowCount, FssGridRowInfo->Count()) : ARowCount;
}

void TssDBGrid::SetRowEntries(Integer Count) { FssGridRowInfo->SetCount(std::max(Count, RowCount())); }

// A record count of -1 means unknown; FetchRecordCount then sets the entries itself. Otherwise 100
// records under one title row give 101 entries.
void TssDBGrid::SetRowEntriesFromCount(TDataSet* DataSet) {
  if (DataSet->RecordCount() == -1) {
    FetchRecordCount(0);
  } else {
    SetRowEntries(DataSet->RecordCount() + FTitleOffset);
  }
}

void TssDBGrid::GrowRowEntries(TDataSet* DataSet) {
  Integer entries = FssGridRowInfo->Count();
  if (DataSet->RecordCount() != -1) entries = std::max(entries, DataSet->RecordCount() + FTitleOffset);
  SetRowEntries(entries);
}

void TssDBGrid::AdjustRowCount() {
  // The base sizes the grid rows to the link's window; the virtual rows stay.
  const Integer entries = FssGridRowInfo->Count();
  TssVirtualDBGrid::AdjustRowCount();
  if (KeepsVirtualRows()) SetRowEntries(entries);
}

Integer TssDBGrid::CurrentRecordNumber() {
  TDataSet* dataSet = NumberedDataSet();
  if (dataSet == nullptr) return -1;
  // A sequenced dataset is asked directly, with 1 as the least answer. For the others the number
  // the grid has kept itself is used, so every move has to update FRecordNumber.
  return dataSet->IsSequenced() ? std::max<Integer>(dataSet->RecNo(), 1) : FRecordNumber;
}

void TssDBGrid::FetchRecordCount(Integer Mode) {
  TDataSet* dataSet = NumberedDataSet();
  if (dataSet == nullptr) return;
  // The notice that enabling the controls sends is this grid's own doing: taken as a change
  // of the records it would count them again, without end.
  const TRestoreOnExit<bool> setting(bIsSetRecordNumber, true);
  dataSet->DisableControls();
  const auto enable = ScopeExit([dataSet] { dataSet->EnableControls(); });
  const TBookmark place = dataSet->Bookmark();
  // The guards unwind in reverse order: the bookmark is restored while the controls are still
  // disabled, then they are enabled, and only then is the flag reset. Declared in another order,
  // the notice from EnableControls would reach the full path of RecordsChanged.
  const auto back = ScopeExit([dataSet, &place] {
    if (!place.empty()) dataSet->GotoBookmark(place);
  });
  // Must be read before First and Last move the cursor away.
  if (Mode != 0) FRecordNumber = dataSet->RecNo();
  if (Mode == 1) return;
  dataSet->First();
  dataSet->Last();
  SetRowEntries(dataSet->RecordCount() + FTitleOffset);
}

// Picks the cheapest way to both number and count. A sequenced dataset gives its number directly,
// a known count needs only the number, and an unknown count costs a run through all the records.
void TssDBGrid::SyncRecordNumber() {
  TDataSet* dataSet = NumberedDataSet();
  if (dataSet == nullptr) return;
  if (dataSet->IsSequenced()) {
    FRecordNumber = dataSet->RecNo();
    SetRowEntriesFromCount(dataSet);
  } else if (dataSet->RecordCount() == -1) {
    FetchRecordCount(2);
  } else {
    FetchRecordCount(1);
    SetRowEntries(dataSet->RecordCount() + FTitleOffset);
  }
}

// Example with a title offset of 1: record 25 at active record 4 gives 25 - 4 - 0 = 21, and
// virtual row 21 is record 21, four rows above. A number of -1 leaves the top row as it was.
void TssDBGrid::TopRowFromRecordNumber() {
  const Integer number = CurrentRecordNumber();
  if (number < 0) return;
  FTopRow = number - DataLink()->ActiveRecord() - (1 - FTitleOffset);
}

Integer TssDBGrid::MaxVirtualTopRow() const {
  TGridMetrics info;
  ComputeDrawInfo(info);
  TGridAxisMetrics& rows = info.RowAxis;
  rows.CellCount = FssGridRowInfo->Count();
  // Grid row heights exist only for the rows on screen, so every virtual row below the titles is
  // taken at the default height. The change goes through a reference into info, which
  // MaxTopLeftFor then reads.
  rows.ExtentOf = [this](Integer i) { return i < FTitleOffset ? GetRowHeights(i) : DefaultRowHeight(); };
  return MaxTopLeftFor({0, rows.CellCount - 1}, info).Y;
}

void TssDBGrid::RecordFilterState(TDataSet* DataSet) {
  bFiltered = DataSet->Filtered();
  sFilter = DataSet->Filter();
  FilterRecord = DataSet->OnFilterRecord();
}

bool TssDBGrid::FilterStateUnchanged(TDataSet* DataSet) const {
  return bFiltered == DataSet->Filtered() && sFilter == DataSet->Filter() && FilterRecord == DataSet->OnFilterRecord();
}

// Handles the start, the end and a pending insert by shortcuts and searches for the record number
// only in the remaining case. During the grid's own moves, a width change, or without a window or
// open dataset, only the base reacts.
void TssDBGrid::RecordsChanged() {
  TDataSet* dataSet = OpenDataSet();
  if (!FSmoothScroll || bIsSetRecordNumber || bIsColWidthsChanged || !HandleAllocated() || dataSet == nullptr) {
    TssVirtualDBGrid::RecordsChanged();
    return;
  }
  AdjustRowCount();
  ResetEditorCell();
  // A changed filter can leave the dataset at its first record with a different count, so that
  // case skips the shortcut and takes the full path below, which also records the new filter
  // state.
  if (dataSet->Bof() && FilterStateUnchanged(dataSet)) {
    FRecordNumber = 1;
    FTopRow = FTitleOffset;
    GrowRowEntries(dataSet);
    SyncScrollBar();
    Invalidate();
    return;
  }
  // A pending append stands at the end too, but takes the insert's step.
  const bool inserting = dataSet->State() == TDataSetState::dsInsert;
  if (dataSet->Eof() && !inserting) {
    // Set, not grown: an append cancelled at the end gives its row back.
    if (dataSet->RecordCount() != -1) SetRowEntries(dataSet->RecordCount() + FTitleOffset);
    FTopRow = MaxVirtualTopRow();
    // The top-row rule turned round: top row 91, active record 9 and a title offset of 1 give
    // record 100.
    FRecordNumber = DataLink()->ActiveRecord() + FTopRow + (1 - FTitleOffset);
    SyncScrollBar();
    Invalidate();
    return;
  }
  if (inserting) {
    SetRowEntries(FssGridRowInfo->Count() + 1);
    return;
  }
  SyncRecordNumber();
  TopRowFromRecordNumber();
  SyncScrollBar();
  Invalidate();
  RecordFilterState(dataSet);
}

// Distance is how far the link's window has moved over the records, and the top row follows it. At
// either end the top row is set outright, which removes any drift the added distances have built
// up.
void TssDBGrid::ScrollRecords(Integer Distance) {
  if (!FSmoothScroll) {
    TssVirtualDBGrid::ScrollRecords(Distance);
    return;
  }
  TDataSet* dataSet = DataLink()->DataSet();
  if (dataSet == nullptr) return;
  if (dataSet->Bof()) {
    FTopRow = FTitleOffset;
  } else if (dataSet->Eof()) {
    FTopRow = MaxVirtualTopRow();
  } else {
    FTopRow += Distance;
  }
  FRecordNumber = DataLink()->ActiveRecord() + FTopRow + (1 - FTitleOffset);
  if (Distance != 0 && HandleAllocated()) {
    // The rows below the last whole row may show part of a record that has moved.
    TGridMetrics info;
    ComputeDrawInfo(info);
    const TRect strip{info.ColAxis.FixedEnd, info.RowAxis.LastVisibleEnd - 1, info.ColAxis.CellsEnd, ClientHeight()};
    InvalidateRect(Handle(), &strip, false);
  }
  TssVirtualDBGrid::ScrollRecords(Distance);
}

void TssDBGrid::SyncScrollBar() {
  if (!FSmoothScroll) {
    TssVirtualDBGrid::SyncScrollBar();
    return;
  }
  TDataSet* dataSet = OpenDataSet();
  if (!DataLink()->Active() || !HandleAllocated() || dataSet == nullptr) return;
  SCROLLINFO old;
  old.fMask = SIF_ALL;
  GetScrollInfo(Handle(), SB_VERT, old);
  SCROLLINFO info = old;
  info.nMin = 1;
  info.nPage = static_cast<Cardinal>(VisibleRowCount());
  // Windows lets the thumb reach nMax - nPage + 1. With 100 records, one title row and 10 visible
  // rows, nMax is 101 + 10 - 1 - 1 = 109, so the last position is 100: thumb positions are record
  // numbers.
  info.nMax = FssGridRowInfo->Count() + VisibleRowCount() - FTitleOffset - 1;
  const TDataSetState state = dataSet->State();
  // In other states, such as a pending insert, the thumb keeps its old position.
  if (state == TDataSetState::dsBrowse || state == TDataSetState::dsEdit) {
    info.nPos = dataSet->Eof() ? dataSet->RecordCount() : dataSet->Bof() ? 1 : CurrentRecordNumber();
  }
  if (info.nMin == old.nMin && info.nMax == old.nMax && info.nPage == old.nPage && info.nPos == old.nPos) return;
  info.fMask = SIF_ALL;
  SetScrollInfo(Handle(), SB_VERT, info, true);
}

void TssDBGrid::WndProc(TMessage& Message) {
  if (Message.Msg == WM_VSCROLL && FSmoothScroll && ScrollBarRequest(LoWord(Message.WParam))) return;
  TssVirtualDBGrid::WndProc(Message);
}

// True means the message is used up, and that includes the cases where focus was refused or the
// link is inactive. Line and page requests are taken only with ScrollAllRow; a released thumb is
// taken either way.
bool TssDBGrid::ScrollBarRequest(Integer Code) {
  // The other requests move as in the plain grid.
  const bool byRows = FScrollAllRow && (Code == SB_LINEUP || Code == SB_LINEDOWN || Code == SB_PAGEUP ||
                                        Code == SB_PAGEDOWN);
  if (!byRows && Code != SB_THUMBPOSITION) return false;
  if (!AcquireFocus() || !DataLink()->Active()) return true;
  TDataSet* dataSet = DataLink()->DataSet();
  switch (Code) {
    case SB_LINEUP: dataSet->MoveBy(-1); break;
    case SB_LINEDOWN: dataSet->MoveBy(1); break;
    case SB_PAGEUP: PageRecords(false); break;
    case SB_PAGEDOWN: PageRecords(true); break;
    default: ThumbReleased(dataSet); break;
  }
  return true;
}

void TssDBGrid::ThumbReleased(TDataSet* DataSet) {
  // The 32-bit tracking position: the message's 16 bits would not reach every record.
  SCROLLINFO info;
  info.fMask = SIF_TRACKPOS;
  GetScrollInfo(Handle(), SB_VERT, info);
  if (info.nTrackPos <= 1) {
    DataSet->First();
  } else if (info.nTrackPos < DataSet->RecordCount()) {
    GotoRecordNumber(info.nTrackPos);
    // For a sequenced dataset GotoRecordNumber sets only the record number, so the top row has to
    // be derived here. For the others this repeats the value it already set.
    TopRowFromRecordNumber();
  } else {
    DataSet->Last();
  }
}

void TssDBGrid::GotoRecordNumber(Integer Number) {
  TDataSet* dataSet = NumberedDataSet();
  if (dataSet == nullptr) return;
  if (dataSet->IsSequenced()) {
    dataSet->SetRecNo(Number);
    return;
  }
  const Integer old = FRecordNumber;
  const Integer oldActive = DataLink()->ActiveRecord();
  FRecordNumber = Number;
  // Only the last move is the user's: the handlers hear that one alone, and hear it again
  // whatever fails on the way.
  const TDataSetNotifyEvent beforeScroll = dataSet->BeforeScroll();
  const TDataSetNotifyEvent afterScroll = dataSet->AfterScroll();
  bool restored = false;
  // Runs at most once. The branches call it just before their last move, and the scope guard
  // covers a failure before that point.
  const std::function<void()> restore = [&] {
    if (restored) return;
    restored = true;
    dataSet->SetBeforeScroll(beforeScroll);
    dataSet->SetAfterScroll(afterScroll);
  };
  {
    const TRestoreOnExit<bool> setting(bIsSetRecordNumber, true);
    dataSet->DisableControls();
    const auto enable = ScopeExit([dataSet] { dataSet->EnableControls(); });
    const auto handlers = ScopeExit(restore);
    dataSet->SetBeforeScroll(nullptr);
    dataSet->SetAfterScroll(nullptr);
    const Integer last = VisibleRowCount() - 1;
    const Integer half = last / 2;
    const Integer total = FssGridRowInfo->Count() - FTitleOffset;
    if (total / 2 >= Number) {
      // Starts from whichever is nearest: the first record, the last one or the old place. With 11
      // visible rows (last 10, half 5), 200 records and a start at 120, record 50 is reached from
      // the first: 54 forward to 55 on the bottom row, then 5 back, which leaves 50 on the middle
      // row.
      if (std::abs(Number - old) > Number - 1 || Number <= half + 1) {
        dataSet->First();
        if (Number - 1 < half) {
          restore();
          dataSet->MoveBy(Number - 1);
        } else {
          dataSet->MoveBy(last + (Number - 1) - half);
          restore();
          dataSet->MoveBy(-(last - half));
        }
      } else {
        MoveNearRecord(dataSet, Number, old, oldActive, restore);
      }
    } else if (std::abs(Number - old) > total - Number || Number >= total - (last - half)) {
      // The mirror of the case above: for record 150 of 200 from a start at 60, 55 back to 145 on
      // the top row, then 5 forward. Within the last few records a single move back is enough,
      // since the cursor cannot stand in the middle there.
      dataSet->Last();
      if (last - half > total - Number) {
        restore();
        dataSet->MoveBy(Number - total);
      } else {
        dataSet->MoveBy(-(total - Number + half));
        restore();
        dataSet->MoveBy(half);
      }
    } else {
      MoveNearRecord(dataSet, Number, old, oldActive, restore);
    }
  }
  FTopRow = FRecordNumber - DataLink()->ActiveRecord() - (1 - FTitleOffset);
}

// The moves are relative, so Old must be the dataset's true position or the cursor lands off by
// the difference. With 11 visible rows and record 40 on row 2, record 60 goes 25 down and 5 back,
// record 41 goes 4 up and 5 down, and record 43 is reached directly, since it already lies on
// middle row 5.
void TssDBGrid::MoveNearRecord(TDataSet* DataSet, Integer Number, Integer Old, Integer OldActive,
                               const std::function<void()>& Restore) {
  const Integer last = VisibleRowCount() - 1;
  const Integer half = last / 2;
  const Integer distance = Number - Old;
  // Over the far side then back by the rest, so that the cursor ends near the middle row.
  const auto viaBelow = [&] {
    DataSet->MoveBy(distance + (last - half));
    Restore();
    DataSet->MoveBy(-(last - half));
  };
  const auto viaAbove = [&] {
    DataSet->MoveBy(distance - half);
    Restore();
    DataSet->MoveBy(half);
  };
  const auto direct = [&] {
    Restore();
    DataSet->MoveBy(distance);
  };
  if (Old < Number) {
    if (OldActive >= half || distance > half - OldActive) return viaBelow();
    if (distance < half - OldActive) return viaAbove();
    return direct();
  }
  if (Old > Number) {
    if (OldActive <= half || Old - Number > OldActive - half) return viaAbove();
    if (OldActive - half > Old - Number) return viaBelow();
    return direct();
  }
  Restore();
}

void TssDBGrid::PageRecords(bool Down) {
  TDataSet* dataSet = OpenDataSet();
  if (dataSet == nullptr) return;
  BeginUpdate();
  const auto end = ScopeExit([this] { EndUpdate(); });
  const Integer active = DataLink()->ActiveRecord();
  const Integer visible = VisibleRowCount();
  // First pushes the cursor to the far edge so that the window itself moves. With 10 visible rows
  // and the cursor on row 3, down moves 15 records and the view shifts by 9; up moves 12 back,
  // also a shift of 9. SetActiveRecord then returns the cursor to row 3.
  dataSet->MoveBy(Down ? 2 * visible - active - 2 : 1 - active - visible);
  // At either end the cursor stays on the first or last record instead of returning to its old
  // row.
  if (dataSet->Bof() || dataSet->Eof()) return;
  DataLink()->SetActiveRecord(active);
  FRecordNumber = active + FTopRow + (1 - FTitleOffset);
  SetCurrentCell(std::max(Col(), FixedCols()), active + FTitleOffset, false, false);
  SyncScrollBar();
  Invalidate();
}

void TssDBGrid::KeyDown(Word& Key, TShiftState Shift) {
  if (!FScrollAllRow || (Key != VK_PRIOR && Key != VK_NEXT) || Shift.Contains(ssCtrl)) {
    TssVirtualDBGrid::KeyDown(Key, Shift);
    return;
  }
  // Calls TWinControl directly, passing over the grid classes between, whose own paging would
  // otherwise move the cursor as well.
  TWinControl::KeyDown(Key, Shift);
  // The handler may have taken the key away.
  if (Key != VK_PRIOR && Key != VK_NEXT) return;
  if (!DataLink()->Active() || !GridAcceptsKey(Key, Shift)) return;
  ClearSelection();
  PageRecords(Key == VK_NEXT);
}

bool TssDBGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool handled = true;
  if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
  // The grid scrolls whatever the handler answered.
  if (OpenDataSet() != nullptr) Perform(WM_VSCROLL, SB_LINEDOWN, 0);
  return handled;
}

bool TssDBGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool handled = true;
  if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
  if (OpenDataSet() != nullptr) Perform(WM_VSCROLL, SB_LINEUP, 0);
  return handled;
}

TssCustomDBGrid* TssDBGrid::NewPopupGrid(TComponent* AOwner) { return NewComponent<TssDBGrid>(AOwner); }

TssInplaceEdit* TssDBGrid::NewInplaceEdit() {
  if (!FSmoothScroll) return TssVirtualDBGrid::NewInplaceEdit();
  return NewComponent<TssDBGridInplaceEdit>(this);
}
