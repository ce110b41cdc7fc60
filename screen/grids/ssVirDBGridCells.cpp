// TssCustomDBGrid: its in-place editor, editing, the cell and column events and painting.
#include "screen/grids/ssVirDBGrid.h"

#include "platform/db/DB.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/SysLocale.h"
#include "platform/vcl/WinApi.h"
#include "screen/ssIme.h"

namespace {

// The images of the indicator column, in list order.
enum TIndicator { idArrow, idEdit, idInsert, idMultiDot, idMultiArrow };

// The field types whose text the editor cannot give.
bool IsNonTextType(TFieldType Type) {
  // EditorCanModify turns these types away unless the field has an OnSetText handler. A type not
  // listed here counts as text and can be edited.
  switch (Type) {
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftParadoxOle:
    case TFieldType::ftDBaseOle:
    case TFieldType::ftTypedBinary:
    case TFieldType::ftCursor:
    case TFieldType::ftADT:
    case TFieldType::ftArray:
    case TFieldType::ftReference:
    case TFieldType::ftDataSet: return true;
    default: return false;
  }
}

// The raised frame around fixed cells is drawn only when both kinds of lines are on. Painting and
// hit testing both ask here, so their one-pixel insets agree.
bool BothLines(TDBGridOptions Options) { return Options.Contains(dgRowLines) && Options.Contains(dgColLines); }

}  // namespace

// ---- TDBGridInplaceEdit

void TDBGridInplaceEdit::LoadCellContents() {
  // Read-only state and IME mode are set again on each load, so they follow the selected column.
  // Without a column the editor is made writable and its IME mode is left alone.
  TssInplaceEdit::LoadCellContents();
  auto* grid = static_cast<TssCustomDBGrid*>(Grid());
  TssColumn* column = grid->SelectedColumn();
  SetReadOnly(column != nullptr && column->ReadOnly());
  if (column != nullptr && HandleAllocated()) SetWindowImeMode(HandleValue(), column->ImeMode());
}

// ---- Editing

bool TssCustomDBGrid::CanShowInplaceEdit() { return FLayoutLock == 0 && TssCustomGrid::CanShowInplaceEdit(); }

TssInplaceEdit* TssCustomDBGrid::NewInplaceEdit() { return NewComponent<TDBGridInplaceEdit>(this); }

const TFont* TssCustomDBGrid::InplaceEditFont() const {
  const TssColumn* column = SelectedColumn();
  return column != nullptr ? column->Font() : TssCustomGrid::InplaceEditFont();
}

// The row is ignored because a field gives the value of the dataset's current record, so the text
// fits only the active row. FEditText starts out as this text, and StoreEditText replaces it
// later.
String TssCustomDBGrid::QueryEditText(Integer ACol, Integer) {
  String result;
  TssColumn* column = RawColumn(ACol);
  if (FDataLink->Active() && column && column->Field()) result = column->Field()->Text();
  FEditText = result;
  return result;
}

void TssCustomDBGrid::StoreEditText(Integer, Integer, const String& Value) { FEditText = Value; }

Integer TssCustomDBGrid::QueryEditLimit() {
  TField* field = SelectedField();
  if (field && (field->DataType() == TFieldType::ftString || field->DataType() == TFieldType::ftWideString)) {
    return field->Size();
  }
  return 0;
}

String TssCustomDBGrid::QueryEditMask(Integer ACol, Integer) {
  TssColumn* column = RawColumn(ACol);
  return FDataLink->Active() && column && column->Field() ? column->Field()->EditMask() : String();
}

bool TssCustomDBGrid::EditorAcceptsKey(char16_t Key) {
  TField* field = SelectedField();
  return FDataLink->Active() && field && field->IsValidChar(Key);
}

// Not a plain query: when every check passes it puts the dataset into edit state and marks the
// link as modified. Call it only when a change is about to be made.
bool TssCustomDBGrid::EditorCanModify() {
  if (FReadOnly || !FDataLink->Active() || FDataLink->ReadOnly()) return false;
  TssColumn* column = SelectedColumn();
  if (column == nullptr || column->ReadOnly()) return false;
  TField* field = column->Field();
  if (field == nullptr || !field->CanModify()) return false;
  // With an OnSetText handler the field can turn the entered text into a value itself, so even a
  // blob or memo may be edited.
  if (IsNonTextType(field->DataType()) && !field->OnSetText()) return false;
  FDataLink->Edit();
  // Edit may leave the dataset out of edit state, so the result is checked before anything is
  // marked as modified.
  if (!FDataLink->Editing()) return false;
  FDataLink->Modified();
  return true;
}

// ---- Events

void TssCustomDBGrid::CellClick(TssColumn* Column) {
  if (OnCellClick) OnCellClick(Column);
}

void TssCustomDBGrid::TitleClick(TssColumn* Column) {
  if (OnTitleClick) OnTitleClick(Column);
}

void TssCustomDBGrid::ColEnter() {
  // The IME settings are switched first, so an OnColEnter handler already sees those of the new
  // column.
  UpdateIme();
  if (OnColEnter) OnColEnter(this);
}

void TssCustomDBGrid::UpdateIme() {
  if (!SysLocale().FarEast) return;
  // Start from the grid's own settings each time. Otherwise a column that stores no IME setting
  // would keep the one of the column left before it.
  FImeMode = FOriginalImeMode;
  FImeName = FOriginalImeName;
  if (TssColumn* column = SelectedColumn()) {
    if (column->IsImeModeStored()) FImeMode = column->ImeMode();
    if (column->IsImeNameStored()) FImeName = column->ImeName();
  }
  if (HandleAllocated()) SetWindowImeMode(HandleValue(), FImeMode);
}

void TssCustomDBGrid::ColExit() {
  if (OnColExit) OnColExit(this);
}

void TssCustomDBGrid::DrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State) {
  if (OnDrawDataCell) OnDrawDataCell(this, Rect, Field, State);
}

void TssCustomDBGrid::DrawColumnCell(const TRect& Rect, Integer DataCol, TssColumn* Column, TGridDrawState State) {
  if (OnDrawColumnCell) OnDrawColumnCell(this, Rect, DataCol, Column, State);
}

// ---- Painting

void TssCustomDBGrid::DrawCellText(TCanvas& Canvas, const TRect& ARect, Integer DX, Integer DY, const String& Text,
                                   TAlignment Alignment, bool) {
  // DX counts only for left alignment. In a cell from 0 to 100 with DX 2, a text 40 wide starts at
  // 2 on the left, at 100 - 40 - 3 = 57 on the right and at 50 - 20 = 30 when centred. A
  // right-aligned text wider than the cell starts left of it and loses its beginning.
  Integer left = ARect.Left + DX;
  if (Alignment == taRightJustify) left = ARect.Right - Canvas.TextWidth(Text) - 3;
  if (Alignment == taCenter) left = ARect.Left + (ARect.Right - ARect.Left) / 2 - Canvas.TextWidth(Text) / 2;
  Canvas.TextRect(ARect, left, ARect.Top + DY, Text);
}

void TssCustomDBGrid::DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState) {
  if (Field == nullptr) return;
  DrawCellText(*Canvas(), Rect, 2, 2, Field->DisplayText(), Field->Alignment(), false);
}

void TssCustomDBGrid::DefaultDrawColumnCell(const TRect& Rect, Integer, TssColumn* Column, TGridDrawState) {
  // Column must not be null, but it may lack a field, which draws an empty text. The alignment is
  // the column's here, while DefaultDrawDataCell uses the field's.
  TField* field = Column->Field();
  DrawCellText(*Canvas(), Rect, 2, 2, field ? field->DisplayText() : String(), Column->Alignment(), false);
}

bool TssCustomDBGrid::CellIsHighlighted(Integer, Integer, TField*, TGridDrawState State) {
  // CurrentRowSelected looks at the link's active record, so the caller must have made the painted
  // row active first, as PaintCell does.
  if (FOptions.Contains(dgMultiSelect) && FDataLink->Active() && FBookmarks->CurrentRowSelected()) return true;
  // While updates are locked a single selected cell is not highlighted, but a selected row still
  // is.
  return State.Contains(gdSelected) && (FOptions.Contains(dgAlwaysShowSelection) || Focused()) &&
         (FUpdateLock == 0 || FOptions.Contains(dgRowSelect));
}

void TssCustomDBGrid::DrawIndicator(const TRect& ARect, Integer ARow) {
  TCanvas& canvas = *Canvas();
  canvas.Brush()->SetColor(FixedColor());
  canvas.FillRect(ARect);
  if (!FDataLink->Active()) return;
  bool multiSelected = false;
  // ARow counts from the first data row, so it is negative beside the titles, where there is no
  // record to look up.
  if (ARow >= 0) {
    const Integer oldActive = FDataLink->ActiveRecord();
    // The active record must be back in place before the comparison below, which asks whether ARow
    // is the real active row. That is why the lookup has a block of its own.
    const auto restore = ScopeExit([&] { FDataLink->SetActiveRecord(oldActive); });
    FDataLink->SetActiveRecord(ARow);
    multiSelected = FOptions.Contains(dgMultiSelect) && FBookmarks->CurrentRowSelected();
  }
  if (ARow != FDataLink->ActiveRecord() && !multiSelected) return;
  Integer image = idArrow;
  switch (FDataLink->DataSet()->State()) {
    case TDataSetState::dsEdit: image = idEdit; break;
    case TDataSetState::dsInsert: image = idInsert; break;
    case TDataSetState::dsBrowse:
      if (multiSelected) image = ARow == FDataLink->ActiveRecord() ? idMultiArrow : idMultiDot;
      break;
    default: break;
  }
  // PaintCell has already inset a framed cell by one pixel, so the image ends two pixels from the
  // cell's outer edge either way.
  const Integer frame = BothLines(FOptions) ? 1 : 2;
  FIndicators->SetBkColor(FixedColor());
  FIndicators->Draw(canvas, ARect.Right - FIndicators->Width() - frame,
                    (ARect.Top + ARect.Bottom - FIndicators->Height()) / 2, image);
  // Painting also records the grid row of the active record. FTitleOffset is added back because
  // PaintCell took it off.
  if (ARow == FDataLink->ActiveRecord()) FSelRow = ARow + FTitleOffset;
}

// Gives the area of the whole title that the cell belongs to, which may span several columns and
// title rows, and its column in MasterCol. Outside the titles MasterCol stays null and the cell's
// own rectangle comes back.
TRect TssCustomDBGrid::TitleRect(Integer ACol, Integer ARow, const TRect& ACellRect, TssColumn*& MasterCol) {
  MasterCol = nullptr;
  TssColumn* column = RawColumn(ACol);
  if (column == nullptr || ARow < 0 || ARow >= FTitleOffset) return ACellRect;
  MasterCol = ColumnAtDepth(column, ARow);
  const Integer depth = MasterCol->Depth();
  const auto inGroup = [&](Integer raw) {
    TssColumn* shown = RawColumn(raw);
    return shown && ColumnAtDepth(shown, depth) == MasterCol;
  };
  TGridMetrics info;
  ComputeDrawInfo(info);
  const TGridAxisMetrics& cols = info.ColAxis;
  const TGridAxisMetrics& rows = info.RowAxis;
  // A step is a cell's extent plus the line after it, so the difference is the width of that line.
  const auto line = [](const TGridAxisMetrics& axis, Integer cell) { return axis.Step(cell) - axis.ExtentOf(cell); };
  TRect result = ACellRect;
  // Both loops end at the first column outside the group or where RawColumn gives null. For a cell
  // from 100 to 150 with lines of 1, a left neighbour 50 wide moves Left to 49, and a right
  // neighbour 60 wide moves Right to 150 + 1 + 60 = 211.
  for (Integer raw = ACol - 1; inGroup(raw); --raw) result.Left -= cols.Step(raw);
  for (Integer raw = ACol + 1; inGroup(raw); ++raw) result.Right += line(cols, raw - 1) + cols.ExtentOf(raw);
  // A column without children reaches down to the last title row.
  if (MasterCol == column) {
    // With three title rows and a column of depth 0, a call for row 1 adds row 0 above and row 2
    // below, so each of the column's title cells yields the same rectangle.
    for (Integer row = ARow - 1; row >= depth; --row) result.Top -= rows.Step(row);
    for (Integer row = ARow + 1; row < FTitleOffset; ++row) result.Bottom += line(rows, row - 1) + rows.ExtentOf(row);
  }
  return result;
}

// Drawing and hit testing share this rectangle. It is empty when the column cannot expand or the
// title is not wider than the button.
TRect TssCustomDBGrid::ExpandButtonRect(const TRect& ATitleRect, TssColumn* Column) const {
  const Integer width = GetSystemMetrics(SM_CXHSCROLL);
  if (Column == nullptr || !Column->Expandable() || ATitleRect.Width() <= width) return {};
  TRect result = ATitleRect;
  result.Left = result.Right - width;
  return result;
}

void TssCustomDBGrid::DrawExpandButton(TCanvas& Canvas, TRect& ATitleRect, TssColumn* Column) {
  TRect button = ExpandButtonRect(ATitleRect, Column);
  if (button.Width() <= 0) return;
  // An expanded column points left and a collapsed one right; right-to-left alignment swaps the
  // two.
  const bool pointsLeft = Column->Expanded() != UseRightToLeftAlignment();
  DrawFrameControl(Canvas.Handle(), button, DFC_SCROLL, (pointsLeft ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT) | DFCS_FLAT);
  // The title is cut back to the button's left edge so that the caption drawn next stays clear of
  // it.
  ATitleRect.Right = button.Left;
}

bool TssCustomDBGrid::PtInExpandButton(Integer X, Integer Y, TssColumn*& MasterCol) {
  MasterCol = nullptr;
  const TGridCoord cell = MouseCoord(X, Y);
  if (cell.Y < 0 || cell.Y >= FTitleOffset || RawColumn(cell.X) == nullptr) return false;
  TRect title = TitleRect(cell.X, cell.Y, CellRect(cell.X, cell.Y), MasterCol);
  // The same inset as in DrawTitle, so the area tested is the one where the button was drawn.
  // MasterCol may be set even when the result is false.
  if (BothLines(FOptions)) InflateRect(title, -1, -1);
  const TRect button = ExpandButtonRect(title, MasterCol);
  return button.Width() > 0 && PtInRect(button, {X, Y});
}

void TssCustomDBGrid::DrawTitle(Integer ACol, Integer ARow, const TRect& ARect) {
  TssColumn* master = nullptr;
  TRect title = TitleRect(ACol, ARow, ARect, master);
  if (master == nullptr) return;
  TCanvas& canvas = *Canvas();
  HDC dc = canvas.Handle();
  // A title wider than its cell is painted whole by each of its cells, within the title rows
  // right of the fixed columns.
  const Integer saved = SaveDC(dc);
  const auto restore = ScopeExit([&] { RestoreDC(dc, saved); });
  TGridMetrics info;
  ComputeDrawInfo(info);
  // Without this clipping a title that begins in a column scrolled out of view would be painted
  // over the fixed columns.
  IntersectClipRect(dc, info.ColAxis.FixedEnd, 0, ClientWidth(), info.RowAxis.FixedEnd);
  canvas.SetFont(master->Title()->Font());
  canvas.Brush()->SetColor(master->Title()->Color());
  canvas.FillRect(title);
  const bool framed = BothLines(FOptions);
  TRect inner = title;
  if (framed) InflateRect(inner, -1, -1);
  // The button comes before the caption because it narrows the inner rectangle that the caption is
  // aligned in.
  DrawExpandButton(canvas, inner, master);
  const Integer offset = framed ? 1 : 2;
  DrawCellText(canvas, inner, offset, offset, master->Title()->Caption(), master->Title()->Alignment(),
               UseRightToLeftAlignment());
  if (!framed) return;
  DrawEdge(dc, title, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
  DrawEdge(dc, title, BDR_RAISEDINNER, BF_TOPLEFT);
}

void TssCustomDBGrid::PaintCell(Integer ACol, Integer ARow, TRect ARect, TGridDrawState AState) {
  TCanvas& canvas = *Canvas();
  if (ComponentState().Contains(csLoading)) {
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(ARect);
    return;
  }
  if (ARow < FTitleOffset && ACol >= FIndicatorOffset) return DrawTitle(ACol, ARow, ARect);
  // From here on ARow is a record's place in the link's buffer and ACol an index into
  // FVisibleColumns. With one title row and one indicator column, grid cell (3, 4) becomes column
  // 2, record 3.
  ARow -= FTitleOffset;
  ACol -= FIndicatorOffset;
  const bool framed = AState.Contains(gdFixed) && BothLines(FOptions);
  if (framed) InflateRect(ARect, -1, -1);
  // The edges are drawn on leaving, whichever return is taken, so the contents cannot cover them.
  // The lambda holds ARect by reference and widens it back to the full cell first.
  const auto edges = ScopeExit([&] {
    if (!framed) return;
    InflateRect(ARect, 1, 1);
    DrawEdge(canvas.Handle(), ARect, BDR_RAISEDINNER, BF_BOTTOMRIGHT);
    DrawEdge(canvas.Handle(), ARect, BDR_RAISEDINNER, BF_TOPLEFT);
  });
  if (AState.Contains(gdFixed) && ACol < 0) return DrawIndicator(ARect, ARow);
  if (ACol < 0 || ACol >= static_cast<Integer>(FVisibleColumns.size())) return;
  TssColumn* column = FVisibleColumns[ACol];
  if (!column->Showing()) return;
  if (!AState.Contains(gdFixed)) {
    canvas.SetFont(column->Font());
    canvas.Brush()->SetColor(column->Color());
  }
  if (!FDataLink->Active()) {
    canvas.FillRect(ARect);
    return;
  }
  {
    const Integer oldActive = FDataLink->ActiveRecord();
    const auto restore = ScopeExit([&] { FDataLink->SetActiveRecord(oldActive); });
    // Fields give the values of the active record, so the painted row is made active while its
    // cell is drawn. The guard puts the old record back even if a drawing event throws.
    FDataLink->SetActiveRecord(ARow);
    TField* field = column->Field();
    const String value = field ? field->DisplayText() : String();
    if (CellIsHighlighted(ACol, ARow, field, AState)) {
      canvas.Brush()->SetColor(clHighlight);
      canvas.Font()->SetColor(clHighlightText);
    }
    // Set after the highlight so that grey text wins in a disabled grid.
    if (!Enabled()) canvas.Font()->SetColor(clGrayText);
    if (FDefaultDrawing) DrawCellText(canvas, ARect, 2, 2, value, column->Alignment(), false);
    // OnDrawDataCell fires only for default columns, OnDrawColumnCell for default and customized
    // ones alike. Both run after the default text and can paint over it.
    if (FColumns->State() == csDefault) DrawDataCell(ARect, field, AState);
    DrawColumnCell(ARect, ACol, column, AState);
  }
  TCustomForm* form = GetParentForm(this);
  // The focus rectangle goes on top of whatever the events painted. It is left out with row
  // selection, where no single cell has the focus.
  if (FDefaultDrawing && AState.Contains(gdSelected) && (FOptions.Contains(dgAlwaysShowSelection) || Focused()) &&
      !Designing() && !FOptions.Contains(dgRowSelect) && FUpdateLock == 0 && form && form->ActiveControl() == this) {
    canvas.DrawFocusRect(ARect);
  }
}
