// TssCustomGrid: property writers, attributes and the in-place editor.
#include "screen/grids/ssGrids.h"

#include "platform/vcl/Canvas.h"
#include "platform/vcl/Imm.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/WinApi.h"
#include "screen/grids/ssGridsShared.h"
#include "screen/grids/ssInplaceEdit.h"
#include "screen/ssIme.h"
#include "screen/ssUIConfig.h"

namespace {

// Writes the grid's properties, resolves the colour, font and line in force for a column, row or
// cell, and runs the in-place editor. Own attributes sit behind three shared cursors,
// FssGridColInfo, FssGridRowInfo and FssGridCellInfo: a method first selects a column or row on
// them, then reads or writes there. An absent colour, font or pen means that the item inherits.
// Editing runs from OpenEditor through SyncInplaceEdit, which ties the editor to the current cell,
// to FlushEditorText, which hands the text to StoreEditText.
const char16_t* const FixedColsTooMany = u"固定列の数は列数より小さくなければなりません";
const char16_t* const FixedRowsTooMany = u"固定行の数は行数より小さくなければなりません";

// The font setters recognise by this a font that equals the inherited one. They then store null,
// so the item keeps following its source when that font changes later.
bool SameFont(const TFont& a, const TFont& b) {
  return a.Style() == b.Style() && a.Charset() == b.Charset() && a.Color() == b.Color() && a.Height() == b.Height() &&
         a.Pitch() == b.Pitch() && a.Name() == b.Name();
}

bool SamePen(const TPen& a, const TPen& b) {
  return a.Style() == b.Style() && a.Width() == b.Width() && a.Color() == b.Color() && a.Mode() == b.Mode();
}

}  // namespace

// ---- Property writers

void TssCustomGrid::SetFixedCols(Integer Value) {
  if (Value == FFixedCols) return;
  if (Value < 0) RaiseGridError(IndexOutOfRange);
  // At least one scrolling column must remain: with 5 columns, 4 is the largest value allowed.
  // MoveToKeyTarget relies on this when it clamps to FColCount - 1.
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
  // Headings of a coloured column carry the fixed colour as their own (see SetColColor), so they
  // would not follow a new FFixedColor by themselves. The loop knows them by the old colour, which
  // is why FFixedColor is replaced only afterwards.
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
  // There is no test for an unchanged value: setting the same default again still discards the
  // widths of single columns.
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
  // Row selection wins over a permanent editor, since CanShowInplaceEdit refuses while goRowSelect
  // is set. Value is a copy, so the caller's set stays as it was.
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
  // Loading a cell selects all its text; without this the next typed character would replace it.
  // The editor is null if it could not be shown yet.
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

// Asks the cell, then its column, then its row, and only then falls back on the fixed or the grid
// colour. With column 3 red and row 5 blue, cell (3,5) is red unless it has its own colour.
// SetCellColor repeats this order, so the two must change together.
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
  // A colour equal to the default is stored as NoGridColor, so the column follows later changes of
  // the grid or fixed colour instead of keeping the old one.
  FssGridColInfo->SetColor(Value == (fixed ? FFixedColor : Color()) ? NoGridColor : Value);
  if (!fixed && !Designing()) {
    // The headings of the column keep the fixed colour.
    for (Integer row = 0; row < FFixedRows; ++row) {
      FssGridCellInfo->SetCol(Index);
      FssGridCellInfo->SetRow(row);
      FssGridRowInfo->SetRow(row);
      // GetCellColor asks the column before the fixed colour, so a heading without its own colour
      // would take the column's. With one fixed row and column 3 set to red, cell (3,0) receives
      // FFixedColor while cell (3,1) shows red.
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
  // Keeps the row's colour out of the fixed columns in the same way. A cell in a coloured column
  // needs no help, because the column outranks the row.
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
  // This becomes the colour the cell would show without one of its own. Setting exactly that
  // colour clears the cell: red in a red column makes it inherit again.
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
  // Assigning to a VCL font or pen reports a change. With the handler attached, merely reading the
  // property would run the setter and repaint the grid.
  proxy.OnChange = nullptr;
  proxy.Assign(value);
  proxy.OnChange = std::move(handler);
  return &proxy;
}

}  // namespace

// All columns share the proxy FColFont, so a later call reloads the object an earlier caller may
// still hold. A change to it reaches SetColFont through the handler, which takes the column from
// the cursor at that moment; change the font before anything selects another column. In design
// mode the font in force is returned itself, without a proxy.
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
  // The comparison is with the font the cell would inherit, not simply the grid's: in a bold
  // column a plain font must be stored even if it equals the grid's.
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

// A line belongs to the row above it or the column left of it, so missing upper and left sides
// come from the neighbour before. Cell (2,3) takes its upper side from row 2, bottom from row 3,
// left from column 1 and right from column 2. Row 0 and column 0 use their own line.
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
  // The cell's stored object is handed out itself, with missing sides filled in place. The handler
  // is off meanwhile, so that the filling does not count as a change.
  if (line != nullptr) {
    if (Designing()) return line;
    line->OnChange = nullptr;
    FillDefaultSides(line, ACol, ARow);
    line->OnChange = handler;
    return line;
  }
  TssCellLine*& proxy = Outer ? FCellOuterLine : FCellInnerLine;
  // A cell without lines gets a temporary object, one for outer and one for inner lines. The
  // previous one is freed here, so a pointer from an earlier call must not be kept. In design mode
  // the result is null.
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
  // DoTopLeftChanged reads this flag to decide on a full repaint. Working it out can visit the
  // whole grid, as the search stops early only at a cell with lines.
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

// No cell is refused; the call matters because it gives the window the input mode of the target
// column, except in design mode, while loading or before the window exists.
bool TssCustomGrid::AllowCellSelect(Integer ACol, Integer) {
  if (Designing() || ComponentState().Contains(csLoading)) return true;
  if (HandleAllocated()) SetWindowImeMode(HandleValue(), GetColImeMode(ACol));
  return true;
}

void TssCustomGrid::ChangeScale(Integer M, Integer D) {
  TCustomControl::ChangeScale(M, D);
  // Only fonts set on single rows, columns and cells are scaled here. ScaleFont skips null, so
  // items that inherit simply follow the grid's font.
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
  // MulDiv rounds to the nearest whole number: with M 120 and D 96, size 9 becomes 11 (from
  // 11.25).
  if (Font != nullptr) Font->SetSize(MulDiv(Font->Size(), M, D));
}

// ---- The in-place editor

bool TssCustomGrid::EditorCanModify() { return FCanEditModify; }

String TssCustomGrid::QueryEditText(Integer, Integer) { return String(); }

void TssCustomGrid::StoreEditText(Integer, Integer, const String&) {}

String TssCustomGrid::QueryEditMask(Integer, Integer) { return String(); }

Integer TssCustomGrid::QueryEditLimit() { return 0; }

bool TssCustomGrid::CanShowInplaceEdit() {
  // FEditorMode must be set before this is asked. Focus is needed only without goAlwaysShowEditor.
  return FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect) && FEditorMode && !Designing() &&
         HandleAllocated() && (FOptions.Contains(goAlwaysShowEditor) || HasInputFocus());
}

TssInplaceEdit* TssCustomGrid::NewInplaceEdit() { return NewComponent<TssInplaceEdit>(this); }

const TFont* TssCustomGrid::InplaceEditFont() const { return EffectiveCellFont(Col(), Row()); }

void TssCustomGrid::OpenEditor() {
  // The mode stays on even if the editor cannot be shown now, for want of focus for instance; the
  // next SyncInplaceEdit, such as that in WMSetFocus, brings it up.
  FEditorMode = true;
  SyncInplaceEdit();
}

void TssCustomGrid::CloseEditor() {
  FEditorMode = false;
  HideInplaceEdit();
}

void TssCustomGrid::OpenEditorWithChar(char16_t Ch) {
  OpenEditor();
  // Posted, so the character arrives after the current message is done. A freshly loaded cell has
  // all its text selected, and the character then replaces it.
  if (FssInplaceEdit != nullptr) PostMessage(FssInplaceEdit->Handle(), WM_CHAR, Ch, 0);
}

void TssCustomGrid::ResetEditorCell() {
  // With no cell on record, HideInplaceEdit has nowhere to store the text: it is dropped, and
  // SyncInplaceEdit loads the current cell afresh.
  FInplaceCol = -1;
  FInplaceRow = -1;
  SyncInplaceEdit();
}

void TssCustomGrid::FlushEditorText() {
  // The text goes to the cell the editor was loaded for. After a move from (2,1) to (2,2) the
  // current cell is already (2,2), while FInplaceCol and FInplaceRow still name (2,1).
  if (FssInplaceEdit == nullptr || FInplaceCol == -1 || FInplaceRow == -1) return;
  StoreEditText(FInplaceCol, FInplaceRow, FssInplaceEdit->Text());
}

void TssCustomGrid::HideInplaceEdit() {
  if (FssInplaceEdit == nullptr) return;
  // Must come before the fields are cleared, or the text would be lost. A second call then stores
  // nothing.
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
    // A MaxLength of -1 marks a cell that must not be edited; EditorCanModify passes this on.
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
  // Storing and loading call other methods, which may change mode, options or focus, so the
  // conditions are asked again before the editor is shown.
  if (!CanShowInplaceEdit()) return;
  DressInplaceEdit();
  FssInplaceEdit->Move(CellRect(Col(), Row()));
}

void TssCustomGrid::DressInplaceEdit() {
  const TColor back = EditorBackColor();
  FssInplaceEdit->SetColor(back);
  FssInplaceEdit->SetFont(InplaceEditFont());
  FillCellColor(CellRect(Col(), Row()), back);
}

// The active colour is for an editor that takes input and whose form has the editor or this grid
// as active control. Otherwise the editor blends in with its cell.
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
    // Comes first, because DressInplaceEdit paints straight on the canvas and a repaint after it
    // would cover that.
    if (FisCellLineSetting) Repaint();
    DressInplaceEdit();
    FssInplaceEdit->UpdateLoc(CellRect(Col(), Row()));
    return;
  }
  if (FisCellLineSetting) Repaint();
  // The current cell moved on the screen, and with it the place of a composition.
  SyncInputMethod();
}
