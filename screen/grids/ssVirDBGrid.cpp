#include "screen/grids/ssVirDBGrid.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/db/DB.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/DeviceContext.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/ScrollBars.h"
#include "platform/vcl/SysLocale.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinApi.h"
#include "screen/grids/ssDBGridImages.h"
#include "screen/ssIme.h"

namespace {

constexpr Integer IndicatorWidth = 11;
constexpr Cardinal WM_IME_STARTCOMPOSITION = 0x010D;

// The images of the indicator column, in list order.
enum TIndicator { idArrow, idEdit, idInsert, idMultiDot, idMultiArrow };

const TDBGridOptions LayoutOptions{dgEditing,  dgAlwaysShowEditor, dgTitles,    dgIndicator,
                                   dgColLines, dgRowLines,         dgRowSelect, dgAlwaysShowSelection};

bool BothLines(TDBGridOptions Options) { return Options.Contains(dgRowLines) && Options.Contains(dgColLines); }

// The field types whose text the editor cannot give.
bool IsNonTextType(TFieldType Type) {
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

// A lookup field counts as read-only when its key field is read-only or missing.
bool ReadOnlyField(TField* Field) {
  if (Field->FieldKind() != fkLookup) return Field->ReadOnly();
  TField* key = Field->DataSet().FindField(Field->KeyFields());
  return key == nullptr || key->ReadOnly();
}

bool KoreanLocale() { return SysLocale().PriLangID == LANG_KOREAN; }

using G = TssCustomDBGrid;

const TPublishedProperties registered(
    TssVirtualDBGrid::StaticClass(),
    {PublishedControlProperty(u"Align"), PublishedControlProperty(u"Anchors"),
     EnumProperty<TControl>(u"BiDiMode", u"TBiDiMode",
                            {u"bdLeftToRight", u"bdRightToLeft", u"bdRightToLeftNoAlign", u"bdRightToLeftReadingOnly"},
                            &TControl::BiDiMode, &TControl::SetBiDiMode),
     EnumProperty<TssCustomGrid>(u"BorderStyle", u"TBorderStyle", {u"bsNone", u"bsSingle"}, &TssCustomGrid::BorderStyle,
                                 &TssCustomGrid::SetBorderStyle),
     PublishedControlProperty(u"Color"), PublishedControlProperty(u"Constraints"),
     ObjectProperty<G, TDataSource>(u"DataSource", u"TDataSource", &G::DataSource, &G::SetDataSource),
     BoolProperty<G>(u"DefaultDrawing", &G::DefaultDrawing, &G::SetDefaultDrawing),
     PublishedControlProperty(u"DragMode"), PublishedControlProperty(u"Enabled"),
     IntegerProperty<TssCustomGrid>(u"FixedColor", &TssCustomGrid::FixedColor, &TssCustomGrid::SetFixedColor),
     PublishedControlProperty(u"Font"),
     EnumProperty<G>(u"ImeMode", u"TImeMode", ImeModeNames(), &G::ImeMode, &G::SetImeMode),
     StringProperty<G>(u"ImeName", &G::ImeName, &G::SetImeName),
     SetProperty<G, TDBGridOption>(u"Options", u"TDBGridOptions", &G::Options, &G::SetOptions, dgMultiSelect,
                                   {u"dgEditing", u"dgAlwaysShowEditor", u"dgTitles", u"dgIndicator",
                                    u"dgColumnResize", u"dgColLines", u"dgRowLines", u"dgTabs", u"dgRowSelect",
                                    u"dgAlwaysShowSelection", u"dgConfirmDelete", u"dgCancelOnExit",
                                    u"dgMultiSelect"}),
     PublishedControlProperty(u"ParentColor"), PublishedControlProperty(u"ParentFont"),
     PublishedControlProperty(u"ParentShowHint"), BoolProperty<G>(u"ReadOnly", &G::ReadOnly, &G::SetReadOnly),
     PublishedControlProperty(u"ShowHint"), PublishedControlProperty(u"TabOrder"), PublishedControlProperty(u"TabStop"),
     ObjectProperty<G, TFont>(u"TitleFont", u"TFont", &G::TitleFont, &G::SetTitleFont),
     PublishedControlProperty(u"Visible"), EventProperty(u"OnCellClick", u"TDBGridClickEvent"),
     EventProperty(u"OnColEnter", u"TNotifyEvent"), EventProperty(u"OnColExit", u"TNotifyEvent"),
     EventProperty(u"OnColumnMoved", u"TMovedEvent"), EventProperty(u"OnDrawDataCell", u"TDrawDataCellEvent"),
     EventProperty(u"OnDrawColumnCell", u"TDrawColumnCellEvent"), PublishedControlProperty(u"OnDblClick"),
     EventProperty(u"OnEditButtonClick", u"TNotifyEvent"), PublishedControlProperty(u"OnEnter"),
     PublishedControlProperty(u"OnExit"), PublishedControlProperty(u"OnKeyDown"),
     PublishedControlProperty(u"OnKeyPress"), PublishedControlProperty(u"OnKeyUp"),
     PublishedControlProperty(u"OnMouseDown"), PublishedControlProperty(u"OnMouseMove"),
     PublishedControlProperty(u"OnMouseUp"), EventProperty(u"OnTitleClick", u"TDBGridClickEvent")});

}  // namespace

TDBGridOptions DefaultDBGridOptions() {
  TDBGridOptions options{dgEditing,  dgTitles, dgIndicator,     dgColumnResize, dgColLines,
                         dgRowLines, dgTabs,   dgConfirmDelete, dgCancelOnExit};
  if (KoreanLocale()) options.Include(dgAlwaysShowEditor);
  return options;
}

// ---- TDBGridInplaceEdit

void TDBGridInplaceEdit::LoadCellContents() {
  TssInplaceEdit::LoadCellContents();
  auto* grid = static_cast<TssCustomDBGrid*>(Grid());
  TssColumn* column = grid->SelectedColumn();
  SetReadOnly(column != nullptr && column->ReadOnly());
}

// ---- TssCustomDBGrid: creation

TssCustomDBGrid::TssCustomDBGrid(TComponent* AOwner) : TssCustomGrid(AOwner) {
  TssCustomGrid::SetDefaultDrawing(false);
  // The widths and heights follow the columns and the font: the form does not store them.
  FSaveCellExtents = false;
  FIndicators = LoadGridIndicators({u"DBGARROWEX", u"DBEDITEX", u"DBINSERTEX", u"DBMULTIDOTEX", u"DBMULTIARROWEX"});
  FTitleOffset = 1;
  FIndicatorOffset = 1;
  FOptions = DefaultDBGridOptions();
  SetScrollBars(ssHorizontal);
  TssCustomGrid::SetOptions({goFixedHorzLine, goFixedVertLine, goHorzLine, goVertLine, goColSizing, goColMoving,
                             goEditing, goTabs});
  FColumns = TssCustomDBGrid::CreateColumns();
  SetColCount(2);
  SetRowCount(2);
  FDataLink = std::make_unique<TssGridDataLink>(this);
  SetColor(clWindow);
  SetParentColor(false);
  FTitleFont = std::make_unique<TFont>();
  FTitleFont->Assign(Font());
  FTitleFont->OnChange = [this](TObject* Sender) { TitleFontChanged(Sender); };
  FBookmarks = std::make_unique<TssBookmarkList>(this);
  CloseEditor();
}

TssCustomDBGrid::~TssCustomDBGrid() {
  SetComponentStateFlag(csDestroying, true);
  FVisibleColumns.clear();
  FColumns.reset();
  FDataLink.reset();
  FIndicators.reset();
  FTitleFont.reset();
  FBookmarks.reset();
}

std::unique_ptr<TssDBGridColumns> TssCustomDBGrid::CreateColumns() {
  return std::make_unique<TssDBGridColumns>(
      this, [](TssDBGridColumns* columns) { return std::make_unique<TssColumn>(columns); });
}

void TssCustomDBGrid::Loaded() {
  TssCustomGrid::Loaded();
  if (FColumns->Count() > 0) SetColCount(FColumns->Count());
  RequestLayout();
}

void TssCustomDBGrid::CreateParams(TCreateParams& Params) {
  TssCustomGrid::CreateParams(Params);
  Params.Style |= WS_VSCROLL;
}

void TssCustomDBGrid::CreateWnd() {
  BeginUpdate();
  {
    const auto end = ScopeExit([this] { EndUpdate(); });
    TssCustomGrid::CreateWnd();
  }
  AdjustRowCount();
  UpdateActive();
  SyncScrollBar();
  FOriginalImeMode = FImeMode;
  FOriginalImeName = FImeName;
}

void TssCustomDBGrid::DefineProperties(TFiler* Filer) {
  TssCustomGrid::DefineProperties(Filer);
  bool store = FColumns->State() == csCustomized;
  if (store) {
    if (auto* ancestor = dynamic_cast<TssCustomDBGrid*>(Filer->Ancestor())) {
      TMemoryStream mine;
      TMemoryStream theirs;
      TWriter mineWriter(mine);
      TWriter theirsWriter(theirs);
      FColumns->WriteColumns(mineWriter);
      ancestor->FColumns->WriteColumns(theirsWriter);
      store = mine.Size() != theirs.Size() || std::memcmp(mine.Memory(), theirs.Memory(), mine.Size()) != 0;
    }
  }
  Filer->DefineProperty(
      u"Columns", [this](TReader& reader) { FColumns->ReadColumns(reader); },
      [this](TWriter& writer) { FColumns->WriteColumns(writer); }, store);
}

void TssCustomDBGrid::Notification(TComponent* AComponent, TOperation Operation) {
  TssCustomGrid::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  std::erase(FPopupForms, AComponent);
  if (!FColumns) return;
  if (dynamic_cast<TPopupMenu*>(AComponent)) {
    for (Integer i = 0; i < FColumns->Count(); ++i) {
      if (FColumns->GetColumn(i)->PopupMenu() == AComponent) FColumns->GetColumn(i)->SetPopupMenu(nullptr);
    }
    return;
  }
  if (!FDataLink) return;
  if (AComponent == DataSource()) {
    SetDataSource(nullptr);
    return;
  }
  auto* field = dynamic_cast<TField*>(AComponent);
  if (field == nullptr) return;
  bool needLayout = false;
  BeginLayout();
  try {
    for (Integer i = 0; i < FColumns->Count(); ++i) {
      TssColumn* column = FColumns->GetColumn(i);
      if (column->FField != field) continue;
      column->SetField(nullptr);
      needLayout = true;
    }
  } catch (...) {
    CancelLayout();
    throw;
  }
  if (needLayout && FDataLink->DataSet() && !FDataLink->DataSet()->ControlsDisabled()) {
    EndLayout();
    return;
  }
  DeferLayout();
  CancelLayout();
}

// ---- The popup editor

TssCustomDBGrid* TssCustomDBGrid::NewPopupGrid(TComponent* AOwner) { return NewComponent<TssCustomDBGrid>(AOwner); }

TssCustomDBGrid* TssVirtualDBGrid::NewPopupGrid(TComponent* AOwner) { return NewComponent<TssVirtualDBGrid>(AOwner); }

void TssCustomDBGrid::ShowPopupEditor(TssColumn* Column, Integer X, Integer Y) {
  auto* field = dynamic_cast<TDataSetField*>(Column ? Column->Field() : nullptr);
  TDataSet* nested = field ? field->NestedDataSet() : nullptr;
  if (nested == nullptr) return;
  for (TCustomForm* form : FPopupForms) {
    for (Integer i = 0; i < form->ComponentCount(); ++i) {
      auto* grid = dynamic_cast<TssCustomDBGrid*>(form->Components(i));
      if (grid == nullptr || grid->DataLink()->DataSet() != nested) continue;
      form->Show();
      grid->SetFocus();
      return;
    }
  }
  if (X == PopupAtCell || Y == PopupAtCell) {
    const TRect cell = CellRect(Col(), Row());
    const TPoint corner = ClientToScreen({cell.Right, cell.Bottom});
    X = corner.X;
    Y = corner.Y;
  }
  if (nested->Active()) nested->CheckBrowseMode();
  auto* form = NewComponent<TForm>(this, CreateNewForm);
  FPopupForms.push_back(form);
  form->SetBorderStyle(bsToolWindow);
  form->SetBiDiMode(BiDiMode());
  TssCustomDBGrid* grid = NewPopupGrid(form);
  grid->SetParent(form);
  grid->SetAlign(alClient);
  grid->SetColor(Color());
  grid->SetCursor(Cursor());
  grid->SetEnabled(Enabled());
  grid->SetFixedColor(FixedColor());
  grid->SetFont(Font());
  grid->SetHelpContext(HelpContext());
  grid->SetImeMode(FImeMode);
  grid->SetImeName(FImeName);
  grid->SetOptions(FOptions);
  grid->SetTitleFont(FTitleFont.get());
  auto* source = NewComponent<TDataSource>(grid);
  source->SetDataSet(nested);
  grid->SetDataSource(source);
  grid->Columns()->SetState(FColumns->State());
  if (grid->Columns()->Count() > 0) grid->Columns()->Items(0)->SetExpanded(true);
  // As wide as its columns while that is below half the screen, else a quarter of it.
  TGridMetrics info;
  grid->ComputeDrawInfoFor(info, std::numeric_limits<Integer>::max() / 2, 0);
  const TGridAxisMetrics& cols = info.ColAxis;
  const Integer last = grid->ColCount() - 1;
  const Integer right = cols.CellsEnd - (cols.Step(last) - cols.ExtentOf(last));
  const Integer screenWidth = Screen()->Width();
  const Integer width = right < screenWidth / 2 ? right : screenWidth / 4;
  form->SetLeft(X);
  form->SetTop(Y);
  form->SetClientWidth(width);
  form->SetClientHeight(Screen()->Height() / 4);
  form->Show();
  grid->SetFocus();
}

void TssCustomDBGrid::FreePopupForms() {
  while (!FPopupForms.empty()) {
    TCustomForm* form = FPopupForms.back();
    FPopupForms.pop_back();
    form->Free();
  }
}

// ---- Properties

bool TssCustomDBGrid::ExecuteAction(TBasicAction* Action) { return FDataLink && FDataLink->ExecuteAction(Action); }

bool TssCustomDBGrid::UpdateAction(TBasicAction* Action) { return FDataLink && FDataLink->UpdateAction(Action); }

bool TssCustomDBGrid::ValidFieldIndex(Integer FieldIndex) const { return FDataLink->MappedIndex(FieldIndex) >= 0; }

TssColumn* TssCustomDBGrid::RawColumn(Integer ACol) const {
  const Integer index = RawToDataColumn(ACol);
  if (index < 0 || index >= static_cast<Integer>(FVisibleColumns.size())) return nullptr;
  return FVisibleColumns[index];
}

Integer TssCustomDBGrid::ColumnToRaw(TssColumn* Column) const {
  const auto it = std::find(FVisibleColumns.begin(), FVisibleColumns.end(), Column);
  return it == FVisibleColumns.end() ? -1 : DataToRawColumn(static_cast<Integer>(it - FVisibleColumns.begin()));
}

TssColumn* TssCustomDBGrid::SelectedColumn() const { return RawColumn(Col()); }

TField* TssCustomDBGrid::SelectedField() const {
  TssColumn* column = SelectedColumn();
  return column ? column->Field() : nullptr;
}

void TssCustomDBGrid::SetSelectedField(TField* Value) {
  if (Value == nullptr) return;
  for (size_t i = 0; i < FVisibleColumns.size(); ++i) {
    if (FVisibleColumns[i]->Field() != Value) continue;
    MoveCol(DataToRawColumn(static_cast<Integer>(i)), 0);
    return;
  }
}

TDataSource* TssCustomDBGrid::DataSource() const { return FDataLink->DataSource(); }

void TssCustomDBGrid::SetDataSource(TDataSource* Value) {
  if (Value == FDataLink->DataSource()) return;
  FBookmarks->Clear();
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

void TssCustomDBGrid::SetOptions(TDBGridOptions Value) {
  if (Value == FOptions) return;
  TGridOptions grid;
  if (Value.Contains(dgColLines)) grid = grid + TGridOptions{goFixedVertLine, goVertLine};
  if (Value.Contains(dgRowLines)) grid = grid + TGridOptions{goFixedHorzLine, goHorzLine};
  if (Value.Contains(dgColumnResize)) grid = grid + TGridOptions{goColSizing, goColMoving};
  if (Value.Contains(dgTabs)) grid.Include(goTabs);
  if (Value.Contains(dgRowSelect)) {
    grid.Include(goRowSelect);
    Value.Exclude(dgAlwaysShowEditor);
    Value.Exclude(dgEditing);
  }
  if (Value.Contains(dgEditing)) grid.Include(goEditing);
  if (Value.Contains(dgAlwaysShowEditor)) grid.Include(goAlwaysShowEditor);
  TssCustomGrid::SetOptions(grid);
  if (FOptions.Contains(dgMultiSelect) && !Value.Contains(dgMultiSelect)) FBookmarks->Clear();
  const TDBGridOptions changed = (FOptions + Value) - (FOptions * Value);
  FOptions = Value;
  if (!(changed * LayoutOptions).Empty()) RequestLayout();
}

void TssCustomDBGrid::SetTitleFont(const TFont* Value) {
  FTitleFont->Assign(Value);
  if (FOptions.Contains(dgTitles)) RequestLayout();
}

void TssCustomDBGrid::TitleFontChanged(TObject*) {
  if (!FSelfChangingTitleFont && !ComponentState().Contains(csLoading)) SetParentFont(false);
  if (FOptions.Contains(dgTitles)) RequestLayout();
}

void TssCustomDBGrid::FontChanged() {
  TssCustomGrid::FontChanged();
  if (!FTitleFont || !FColumns) return;
  if (ParentFont()) {
    TRestoreOnExit<bool> self(FSelfChangingTitleFont, true);
    FTitleFont->Assign(Font());
  }
  BeginLayout();
  EndLayout();
}

// ---- Layout

void TssCustomDBGrid::BeginUpdate() { ++FUpdateLock; }

void TssCustomDBGrid::EndUpdate() {
  if (FUpdateLock > 0) --FUpdateLock;
}

void TssCustomDBGrid::BeginLayout() {
  BeginUpdate();
  if (FLayoutLock == 0) FColumns->BeginUpdate();
  ++FLayoutLock;
}

void TssCustomDBGrid::EndLayout() {
  if (FLayoutLock == 0) return;
  const auto release = ScopeExit([this] { EndLayoutRelease(); });
  if (FLayoutLock == 1) RebuildLayout();
}

void TssCustomDBGrid::EndLayoutRelease() {
  if (FLayoutLock == 1) FColumns->EndUpdate();
  --FLayoutLock;
  EndUpdate();
}

void TssCustomDBGrid::CancelLayout() {
  if (FLayoutLock == 0) return;
  EndLayoutRelease();
}

bool TssCustomDBGrid::AcquireLayoutLock() {
  const bool result = FUpdateLock == 0 && FLayoutLock == 0;
  if (result) BeginLayout();
  return result;
}

void TssCustomDBGrid::RequestLayout() {
  if (AcquireLayoutLock()) {
    EndLayout();
    return;
  }
  // Inside a layout the rebuild at its end serves the request.
  if (FLayoutLock == 0) DeferLayout();
}

void TssCustomDBGrid::DeferLayout() {
  if (!HandleAllocated() || FLayoutQueued) return;
  FLayoutQueued = PostMessage(Handle(), CM_DEFERLAYOUT, 0, 0);
}

void TssCustomDBGrid::RebuildLayout() {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  FLayoutQueued = false;
  DropAutomaticBeforeStored();
  FIndicatorOffset = FOptions.Contains(dgIndicator) ? 1 : 0;
  FDataLink->ClearMapping();
  if (FDataLink->Active()) MapFields();
  BindColumns();
  RebuildVisibleColumns();
  AdjustRowCount();
  SetRowHeightsFromFonts();
  // The rows counted above were measured with the old heights.
  AdjustRowCount();
  ApplyColumnAttributes();
  UpdateActive();
  Invalidate();
}

void TssCustomDBGrid::DropAutomaticBeforeStored() {
  Integer automatic = 0;
  while (automatic < FColumns->Count() && !FColumns->GetColumn(automatic)->IsStored()) ++automatic;
  if (automatic == 0 || automatic == FColumns->Count()) return;
  for (Integer i = automatic - 1; i >= 0; --i) FColumns->Delete(i);
}

void TssCustomDBGrid::BindColumns() {
  if (FColumns->State() != csDefault) {
    for (Integer i = 0; i < FColumns->Count(); ++i) FColumns->GetColumn(i)->SetField(nullptr);
    return;
  }
  DropUnmappedColumns();
  Integer count = FDataLink->FieldCount();
  if (count == 0 && FColumns->Count() == 0) count = 1;
  for (Integer j = 0; j < count; ++j) {
    TField* field = FDataLink->Fields(j);
    TssColumn* column = nullptr;
    if (field) {
      for (Integer k = j; k < FColumns->Count() && column == nullptr; ++k) {
        if (FColumns->GetColumn(k)->FField == field) column = FColumns->GetColumn(k);
      }
    }
    if (column == nullptr) {
      column = FColumns->AddAutomatic(FColumns->Count());
      if (field) column->SetField(field);
    }
    column->SetIndex(j);
  }
}

void TssCustomDBGrid::DropUnmappedColumns() {
  if (!FDataLink->Active() && FDataLink->DefaultFields()) {
    FColumns->Clear();
    return;
  }
  for (Integer j = FColumns->Count() - 1; j >= 0; --j) {
    TField* field = FColumns->GetColumn(j)->Field();
    bool mapped = false;
    for (Integer k = 0; field && k < FDataLink->FieldCount(); ++k) mapped = mapped || FDataLink->Fields(k) == field;
    if (!mapped) FColumns->Delete(j);
  }
}

void TssCustomDBGrid::RebuildVisibleColumns() {
  FVisibleColumns.clear();
  for (Integer i = 0; i < FColumns->Count(); ++i) {
    if (FColumns->GetColumn(i)->Showing()) FVisibleColumns.push_back(FColumns->GetColumn(i));
  }
  SetColCount(static_cast<Integer>(FVisibleColumns.size()) + FIndicatorOffset);
  SetFixedCols(std::min(FIndicatorOffset, ColCount() - 1));
  FTitleOffset = 0;
  if (!FOptions.Contains(dgTitles)) return;
  FTitleOffset = 1;
  if (!DataSetShowsObjects()) return;
  for (TssColumn* column : FVisibleColumns) FTitleOffset = std::max(FTitleOffset, column->Depth() + 1);
}

void TssCustomDBGrid::SetRowHeightsFromFonts() {
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  Integer height = canvas->TextHeight(u"Wg") + 3;
  if (FOptions.Contains(dgRowLines)) height += GridLineWidth();
  SetDefaultRowHeight(height);
  for (Integer level = 0; level < FTitleOffset; ++level) {
    Integer titleHeight = 0;
    for (TssColumn* shown : FVisibleColumns) {
      TssColumn* column = ColumnAtDepth(shown, level);
      if (column == nullptr) continue;
      canvas->SetFont(column->Title()->Font());
      titleHeight = std::max(titleHeight, canvas->TextHeight(u"Wg") + 4);
      if (column->Expandable()) titleHeight = std::max(titleHeight, GetSystemMetrics(SM_CYHSCROLL));
    }
    if (titleHeight == 0) {
      canvas->SetFont(FTitleFont.get());
      titleHeight = canvas->TextHeight(u"Wg") + 4;
    }
    SetRowHeights(level, titleHeight);
  }
}

void TssCustomDBGrid::MapFields() {
  if (FColumns->State() == csCustomized) {
    FDataLink->SetSparseMap(true);
    for (Integer i = 0; i < FColumns->Count(); ++i) FDataLink->AddMapping(FColumns->GetColumn(i)->FieldName());
    return;
  }
  FDataLink->SetSparseMap(false);
  TDataSet* dataSet = FDataLink->DataSet();
  const TFields& fields = dataSet->FieldList();
  for (Integer i = 0; i < fields.Count(); ++i) {
    if (fields[i].Visible()) FDataLink->AddMapping(fields[i].FullName());
  }
}

void TssCustomDBGrid::ApplyColumnAttributes() {
  for (size_t i = 0; i < FVisibleColumns.size(); ++i) {
    TssColumn* column = FVisibleColumns[i];
    TField* field = column->Field();
    const Integer raw = DataToRawColumn(static_cast<Integer>(i));
    SetTabStops(raw, column->Showing() && !column->ReadOnly() && FDataLink->Active() && field &&
                         field->FieldKind() != fkCalculated && !ReadOnlyField(field));
    SetColWidths(raw, column->Width());
  }
  if (FOptions.Contains(dgIndicator)) SetColWidths(0, IndicatorWidth);
}

void TssCustomDBGrid::AdjustRowCount() {
  const Integer oldRowCount = RowCount();
  if (RowCount() <= FTitleOffset) SetRowCount(FTitleOffset + 1);
  SetFixedRows(FTitleOffset);
  if (!FDataLink->Active() || FDataLink->RecordCount() == 0 || !HandleAllocated()) {
    SetRowCount(FTitleOffset + 1);
  } else {
    SetRowCount(1000);
    FDataLink->SetBufferCount(VisibleRowCount());
    SetRowCount(FDataLink->RecordCount() + FTitleOffset);
    if (FOptions.Contains(dgRowSelect)) SetTopRow(FixedRows());
    UpdateActive();
  }
  if (oldRowCount != RowCount()) Invalidate();
}

void TssCustomDBGrid::UpdateActive() {
  if (!FDataLink->Active() || !HandleAllocated() || ComponentState().Contains(csLoading)) return;
  const Integer newRow = FDataLink->ActiveRecord() + FTitleOffset;
  if (Row() != newRow && newRow < RowCount()) {
    if (!FOptions.Contains(dgAlwaysShowEditor)) CloseEditor();
    SetCurrentCell(std::max(Col(), FixedCols()), newRow, false, false);
    InvalidateEditor();
  }
  TField* field = SelectedField();
  if (field && field->Text() != FEditText) InvalidateEditor();
}

void TssCustomDBGrid::InvalidateEditor() { ResetEditorCell(); }

void TssCustomDBGrid::ColumnChanged(TssColumn* Column) {
  const Integer raw = ColumnToRaw(Column);
  if (raw < 0) return;
  InvalidateCol(raw);
  SetColWidths(raw, Column->Width());
}

TssColumn* TssCustomDBGrid::ColumnAtDepth(TssColumn* Col, Integer ADepth) {
  TssColumn* result = Col;
  while (result && result->Depth() > ADepth) result = result->ParentColumn();
  return result;
}

void TssCustomDBGrid::InvalidateCol(Integer ACol) {
  if (!HandleAllocated()) return;
  RepaintGridRect({ACol, 0, ACol, RowCount() - 1});
}

void TssCustomDBGrid::InvalidateRow(Integer ARow) {
  if (!HandleAllocated()) return;
  RepaintGridRect({0, ARow, ColCount() - 1, ARow});
}

// ---- The link's notices

void TssCustomDBGrid::ActiveLinkChanged(bool Value) {
  if (!Value) CloseEditor();
  FBookmarks->LinkActive(Value);
  const auto after = ScopeExit([this, Value] {
    FreePopupForms();
    SyncScrollBar();
    if (Value && FOptions.Contains(dgAlwaysShowEditor)) ShowEditor();
  });
  RequestLayout();
}

void TssCustomDBGrid::RecordsChanged() {
  if (!HandleAllocated()) return;
  AdjustRowCount();
  SyncScrollBar();
  UpdateActive();
  InvalidateEditor();
  Invalidate();
}

void TssCustomDBGrid::ScrollRecords(Integer Distance) {
  if (!HandleAllocated()) return;
  const Integer oldRow = Row();
  if (FDataLink->ActiveRecord() >= RowCount() - FTitleOffset) AdjustRowCount();
  SyncScrollBar();
  UpdateActive();
  InvalidateRow(oldRow);
  InvalidateRow(Row());
  if (Distance == 0) return;
  CloseEditor();
  const auto reshow = ScopeExit([this] {
    if (FOptions.Contains(dgAlwaysShowEditor)) ShowEditor();
  });
  // The data rows are painted anew rather than moved: the result is the same picture.
  if (FOptions.Contains(dgIndicator)) InvalidateRow(FSelRow);
  RepaintGridRect({0, FTitleOffset, ColCount() - 1, RowCount() - 1});
}

void TssCustomDBGrid::EditingChanged() {
  if (FOptions.Contains(dgIndicator)) RepaintCell(0, FSelRow);
}

void TssCustomDBGrid::RecordChanged(TField* Field) {
  if (!HandleAllocated()) return;
  if (Field == nullptr) {
    Invalidate();
  } else {
    for (TssColumn* column : FVisibleColumns) {
      if (column->Field() == Field) InvalidateCol(ColumnToRaw(column));
    }
  }
  TField* selected = SelectedField();
  if ((Field == nullptr || Field == selected) && selected && selected->Text() != FEditText &&
      (!KoreanLocale() || FIsESCKey)) {
    InvalidateEditor();
    if (InplaceEditor()) InplaceEditor()->Deselect();
  }
}

void TssCustomDBGrid::UpdateData() {
  if (TField* field = SelectedField()) field->SetText(FEditText);
}

void TssCustomDBGrid::SyncScrollBar() {
  if (!FDataLink->Active() || !HandleAllocated()) return;
  TDataSet* dataSet = FDataLink->DataSet();
  SCROLLINFO old;
  old.fMask = SIF_ALL;
  GetScrollInfo(Handle(), SB_VERT, old);
  SCROLLINFO info = old;
  if (dataSet->IsSequenced()) {
    info.nMin = 1;
    info.nPage = static_cast<Cardinal>(VisibleRowCount());
    info.nMax = static_cast<Integer>(dataSet->RecordCount() + info.nPage - 1);
    if (dataSet->State() == TDataSetState::dsBrowse || dataSet->State() == TDataSetState::dsEdit) info.nPos = dataSet->RecNo();
  } else {
    info.nMin = 0;
    info.nPage = 0;
    info.nMax = 4;
    info.nPos = dataSet->Bof() ? 0 : dataSet->Eof() ? 4 : 2;
  }
  if (info.nMin == old.nMin && info.nMax == old.nMax && info.nPage == old.nPage && info.nPos == old.nPos) return;
  info.fMask = SIF_ALL;
  SetScrollInfo(Handle(), SB_VERT, info, true);
}

void TssCustomDBGrid::VScroll(Integer Code, Integer Pos) {
  if (!AcquireFocus() || !FDataLink->Active()) return;
  TDataSet* dataSet = FDataLink->DataSet();
  switch (Code) {
    case SB_LINEUP: dataSet->MoveBy(-FDataLink->ActiveRecord() - 1); return;
    case SB_LINEDOWN: dataSet->MoveBy(FDataLink->RecordCount() - FDataLink->ActiveRecord()); return;
    case SB_PAGEUP: dataSet->MoveBy(-VisibleRowCount()); return;
    case SB_PAGEDOWN: dataSet->MoveBy(VisibleRowCount()); return;
    case SB_THUMBPOSITION: {
      if (!dataSet->IsSequenced()) {
        switch (Pos) {
          case 0: dataSet->First(); return;
          case 1: dataSet->MoveBy(-VisibleRowCount()); return;
          case 3: dataSet->MoveBy(VisibleRowCount()); return;
          case 4: dataSet->Last(); return;
          default: return;
        }
      }
      SCROLLINFO info;
      info.fMask = SIF_ALL;
      GetScrollInfo(Handle(), SB_VERT, info);
      if (info.nTrackPos <= 1) {
        dataSet->First();
      } else if (info.nTrackPos < dataSet->RecordCount()) {
        dataSet->SetRecNo(info.nTrackPos);
      } else {
        dataSet->Last();
      }
      return;
    }
    case SB_TOP: dataSet->First(); return;
    case SB_BOTTOM: dataSet->Last(); return;
    default: return;
  }
}

// ---- Window messages

void TssCustomDBGrid::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_DEFERLAYOUT:
      if (!FLayoutQueued) return;
      FLayoutQueued = false;
      RequestLayout();
      return;
    case WM_VSCROLL: return VScroll(LoWord(Message.WParam), HiWord(Message.WParam));
    case CM_BIDIMODECHANGED:
      for (TCustomForm* form : FPopupForms) form->SetBiDiMode(BiDiMode());
      break;
    case CM_DESIGNHITTEST: {
      TssCustomGrid::WndProc(Message);
      if (Message.Result != 0 && DesignerTakesMouse()) {
        Message.Result = 0;
        return;
      }
      TssColumn* master = nullptr;
      if (Message.Result == 0 && FColumns->State() == csCustomized && FDataLink->Active() &&
          PtInExpandButton(LoSmallInt(Message.LParam), HiSmallInt(Message.LParam), master)) {
        Message.Result = 1;
      }
      return;
    }
    case WM_SETCURSOR:
      if (!Designing() || !DesignerTakesMouse()) break;
      ::SetCursor(crArrow);
      Message.Result = 1;
      return;
    case WM_KILLFOCUS:
      if (SysLocale().FarEast) {
        FImeMode = imDontCare;
        FImeName = SystemDefaultIme();
      }
      break;
    case WM_IME_STARTCOMPOSITION:
      ShowEditor();
      break;
    case WM_RBUTTONUP: {
      const TGridCoord cell = MouseCoord(LoSmallInt(Message.LParam), HiSmallInt(Message.LParam));
      TssColumn* column = cell.Y >= FTitleOffset ? RawColumn(cell.X) : nullptr;
      TPopupMenu* menu = column ? column->PopupMenu() : nullptr;
      if (menu == nullptr) break;
      SetMouseCapture(false);
      const TPoint at = ClientToScreen({LoSmallInt(Message.LParam), HiSmallInt(Message.LParam)});
      menu->Popup(at.X, at.Y);
      Message.Result = 1;
      return;
    }
    default: break;
  }
  TssCustomGrid::WndProc(Message);
}

void TssCustomDBGrid::Resize() {
  TssCustomGrid::Resize();
  if (FUpdateLock == 0) AdjustRowCount();
  if (FTitleOffset > 0) RepaintGridRect({0, 0, ColCount() - 1, FTitleOffset - 1});
}

void TssCustomDBGrid::DoTopLeftChanged() {
  TssCustomGrid::DoTopLeftChanged();
  if (FTitleOffset > 0) RepaintGridRect({0, 0, ColCount() - 1, FTitleOffset - 1});
}

bool TssCustomDBGrid::AllowCellSelect(Integer, Integer) { return true; }

bool TssCustomDBGrid::DesignerTakesMouse() const {
  return FColumns->State() == csDefault && (FDataLink->DefaultFields() || !FDataLink->Active());
}

bool TssCustomDBGrid::DataSetShowsObjects() const {
  TDataSet* dataSet = FDataLink->DataSet();
  return dataSet && dataSet->ObjectView();
}

void TssCustomDBGrid::DetectSizingState(Integer X, Integer Y, TGridMetrics& DrawInfo) {
  TssCustomGrid::DetectSizingState(X, Y, DrawInfo);
  if (FGridState != gsColSizing || !DataSetShowsObjects()) return;
  const Integer row = MouseCoord(X, Y).Y;
  if (row < 0 || row >= FTitleOffset) return;
  // The column sized is the one whose right edge lies nearest; above its depth the title
  // belongs to its parent, so no sizing there.
  const TGridAxisMetrics& cols = DrawInfo.ColAxis;
  Integer sized = -1;
  Integer distance = 0;
  Integer left = cols.FixedEnd;
  for (Integer raw = cols.FirstScrolled; raw < cols.CellCount && left <= cols.CellsEnd; ++raw) {
    const Integer right = left + cols.ExtentOf(raw);
    left += cols.Step(raw);
    if (cols.ExtentOf(raw) <= 0 || (sized >= 0 && std::abs(right - X) >= distance)) continue;
    sized = raw;
    distance = std::abs(right - X);
  }
  TssColumn* column = RawColumn(sized);
  if (column && column->Depth() > row) FGridState = gsNormal;
}

void TssCustomDBGrid::DoEnter() {
  TssCustomGrid::DoEnter();
  UpdateIme();
}

void TssCustomDBGrid::DoExit() {
  try {
    if (FDataLink->Active()) {
      TDataSet* dataSet = FDataLink->DataSet();
      if (FOptions.Contains(dgCancelOnExit) && dataSet->State() == TDataSetState::dsInsert && !dataSet->Modified() &&
          !FDataLink->IsModified()) {
        dataSet->Cancel();
      } else {
        FDataLink->UpdateData();
      }
    }
  } catch (...) {
    SetFocus();
    throw;
  }
  TssCustomGrid::DoExit();
}

bool TssCustomDBGrid::AcquireFocus() {
  if (!FAcquireFocus || !CanFocus() || Designing()) return true;
  SetFocus();
  return Focused() || (InplaceEditor() && InplaceEditor()->Focused());
}

void TssCustomDBGrid::ShowEditor() { OpenEditor(); }

// ---- Columns and moving

void TssCustomDBGrid::MoveCol(Integer RawCol, Integer Direction) {
  FDataLink->UpdateData();
  RawCol = std::max(std::min(RawCol, ColCount() - 1), FIndicatorOffset);
  if (Direction != 0) {
    while (RawCol < ColCount() && RawCol >= FIndicatorOffset && GetColWidths(RawCol) <= 0) RawCol += Direction;
    if (RawCol >= ColCount() || RawCol < FIndicatorOffset) return;
  }
  const Integer oldCol = Col();
  if (RawCol == oldCol) return;
  if (!FInColExit) {
    {
      TRestoreOnExit<bool> guard(FInColExit, true);
      ColExit();
    }
    if (Col() != oldCol) return;
  }
  if (!FOptions.Contains(dgAlwaysShowEditor)) CloseEditor();
  SetCol(RawCol);
  ColEnter();
}

void TssCustomDBGrid::DoColumnMoved(Integer FromIndex, Integer ToIndex) {
  TssColumn* column = FDragCol ? FDragCol : RawColumn(FromIndex);
  FDragCol = nullptr;
  TssColumn* target = RawColumn(ToIndex);
  if (column && target) column->SetIndex(GroupMoveTarget(column, target));
  // The grid moved one column's extents; the columns' own order and widths decide.
  BeginLayout();
  EndLayout();
  if (OnColumnMoved) OnColumnMoved(this, RawToDataColumn(FromIndex), RawToDataColumn(ToIndex));
}

Integer TssCustomDBGrid::GroupMoveTarget(TssColumn* Column, TssColumn* Target) {
  const Integer depth = Column->Depth();
  TssColumn* parent = Column->ParentColumn();
  // The target position is taken among the columns of the same parent: Column's siblings.
  const auto sibling = [&](Integer index) {
    TssColumn* other = FColumns->GetColumn(index);
    return other->Depth() == depth && other->ParentColumn() == parent;
  };
  const auto groupEnd = [&](Integer index) {
    TssColumn* head = FColumns->GetColumn(index);
    Integer last = index;
    while (last + 1 < FColumns->Count() && ColumnAtDepth(FColumns->GetColumn(last + 1), depth) == head) ++last;
    return last;
  };
  Target = ColumnAtDepth(Target, depth);
  const Integer from = Column->Index();
  Integer to = Target->Index();
  if (!(Target->Depth() == depth && Target->ParentColumn() == parent)) {
    // Outside the parent: the first or last sibling on the way there.
    to = from;
    const Integer step = Target->Index() < from ? -1 : 1;
    for (Integer i = from + step; i >= 0 && i < FColumns->Count(); i += step) {
      if (sibling(i)) to = i;
      if (i == Target->Index()) break;
      if (FColumns->GetColumn(i)->Depth() < depth) break;
    }
  }
  // Moving right, the group goes after the target's whole group.
  return to > from ? groupEnd(to) : to;
}

void TssCustomDBGrid::DoColWidthsChanged() {
  TssCustomGrid::DoColWidthsChanged();
  if (!FDataLink->Active() && FColumns->State() != csCustomized) return;
  // Not while a layout applies the columns' widths itself.
  if (!AcquireLayoutLock()) return;
  const auto end = ScopeExit([this] { EndLayout(); });
  for (size_t i = 0; i < FVisibleColumns.size(); ++i) {
    FVisibleColumns[i]->SetWidth(GetColWidths(DataToRawColumn(static_cast<Integer>(i))));
  }
}

// ---- Editing

bool TssCustomDBGrid::CanShowInplaceEdit() { return FLayoutLock == 0 && TssCustomGrid::CanShowInplaceEdit(); }

TssInplaceEdit* TssCustomDBGrid::NewInplaceEdit() { return NewComponent<TDBGridInplaceEdit>(this); }

const TFont* TssCustomDBGrid::InplaceEditFont() const {
  const TssColumn* column = SelectedColumn();
  return column != nullptr ? column->Font() : TssCustomGrid::InplaceEditFont();
}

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

bool TssCustomDBGrid::EditorCanModify() {
  if (FReadOnly || !FDataLink->Active() || FDataLink->ReadOnly()) return false;
  TssColumn* column = SelectedColumn();
  if (column == nullptr || column->ReadOnly()) return false;
  TField* field = column->Field();
  if (field == nullptr || !field->CanModify()) return false;
  if (IsNonTextType(field->DataType()) && !field->OnSetText()) return false;
  FDataLink->Edit();
  if (!FDataLink->Editing()) return false;
  FDataLink->Modified();
  return true;
}

// ---- Keys

void TssCustomDBGrid::ClearSelection() {
  if (!FOptions.Contains(dgMultiSelect)) return;
  FBookmarks->Clear();
  FSelecting = false;
}

void TssCustomDBGrid::MoveRowsTo(Integer Distance, bool Select, bool Extend) {
  bool addAfter = false;
  BeginUpdate();
  const auto end = ScopeExit([this] { EndUpdate(); });
  if (FOptions.Contains(dgMultiSelect) && FDataLink->Active()) {
    if (Select && Extend) {
      if (!FSelecting) {
        FSelectionAnchor = FDataLink->DataSet()->Bookmark();
        FBookmarks->SetCurrentRowSelected(true);
        FSelecting = true;
        addAfter = true;
      } else {
        addAfter = FDataLink->DataSet()->CompareBookmarks(FDataLink->DataSet()->Bookmark(), FSelectionAnchor) != -Distance;
        if (!addAfter) FBookmarks->SetCurrentRowSelected(false);
      }
    } else {
      ClearSelection();
    }
  }
  FDataLink->DataSet()->MoveBy(Distance);
  if (addAfter) FBookmarks->SetCurrentRowSelected(true);
}

void TssCustomDBGrid::DeleteRecords() {
  TDataSet* dataSet = FDataLink->DataSet();
  if (FReadOnly || dataSet->IsEmpty() || !dataSet->CanModify()) return;
  if (FOptions.Contains(dgConfirmDelete)) {
    const String text = FBookmarks->Count() > 1 ? u"選択されたレコードをすべて削除してよいですか？" : u"レコードを削除しますか？";
    if (ShowMessageBox(text, u"確認", MB_OKCANCEL | MB_ICONQUESTION) == IDCANCEL) return;
  }
  if (FBookmarks->Count() > 0) {
    FBookmarks->Delete();
    return;
  }
  dataSet->Delete();
}

void TssCustomDBGrid::NextRow(bool Select, bool Extend) {
  TDataSet* dataSet = FDataLink->DataSet();
  if (dataSet->State() == TDataSetState::dsInsert && !dataSet->Modified() && !FDataLink->IsModified()) {
    if (dataSet->Eof()) return;
    dataSet->Cancel();
  } else {
    MoveRowsTo(1, Select, Extend);
  }
  if (dataSet->Eof() && dataSet->CanModify() && !FReadOnly && FOptions.Contains(dgEditing)) dataSet->Append();
}

void TssCustomDBGrid::PriorRow(bool Select, bool Extend) {
  TDataSet* dataSet = FDataLink->DataSet();
  if (dataSet->State() == TDataSetState::dsInsert && !dataSet->Modified() && dataSet->Eof() &&
      !FDataLink->IsModified()) {
    dataSet->Cancel();
    return;
  }
  MoveRowsTo(-1, Select, Extend);
}

void TssCustomDBGrid::TabToNextStop(bool Forward) {
  Integer col = Col();
  const Integer original = col;
  BeginUpdate();
  const auto end = ScopeExit([this] { EndUpdate(); });
  for (;;) {
    col += Forward ? 1 : -1;
    if (col >= ColCount()) {
      NextRow(false, false);
      col = FIndicatorOffset;
    } else if (col < FIndicatorOffset) {
      PriorRow(false, false);
      col = ColCount() - 1;
    }
    if (col == original) return;
    if (GetTabStops(col)) {
      MoveCol(col, 0);
      return;
    }
  }
}

void TssCustomDBGrid::KeyDown(Word& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  if (!FDataLink->Active() || !GridAcceptsKey(Key, Shift)) return;
  if (Shift.Contains(ssCtrl)) return CtrlKeyDown(Key);
  TDataSet* dataSet = FDataLink->DataSet();
  const bool extend = Shift.Contains(ssShift);
  const bool singleColumn = ColCount() == FIndicatorOffset + 1 || FOptions.Contains(dgRowSelect);
  switch (Key) {
    case VK_UP: return PriorRow(true, extend);
    case VK_DOWN: return NextRow(true, extend);
    case VK_LEFT:
      if (FOptions.Contains(dgRowSelect)) return PriorRow(false, extend);
      return MoveCol(Col() - 1, -1);
    case VK_RIGHT:
      if (FOptions.Contains(dgRowSelect)) return NextRow(false, extend);
      return MoveCol(Col() + 1, 1);
    case VK_HOME:
      if (!singleColumn) return MoveCol(FIndicatorOffset, 1);
      ClearSelection();
      return dataSet->First();
    case VK_END:
      if (!singleColumn) return MoveCol(ColCount() - 1, -1);
      ClearSelection();
      return dataSet->Last();
    case VK_NEXT:
      ClearSelection();
      dataSet->MoveBy(VisibleRowCount());
      return;
    case VK_PRIOR:
      ClearSelection();
      dataSet->MoveBy(-VisibleRowCount());
      return;
    case VK_INSERT:
      if (!dataSet->CanModify() || FReadOnly || !FOptions.Contains(dgEditing)) return;
      ClearSelection();
      dataSet->Insert();
      return;
    case VK_TAB:
      if (!Shift.Contains(ssAlt)) TabToNextStop(!Shift.Contains(ssShift));
      return;
    case VK_ESCAPE:
      if (KoreanLocale()) FIsESCKey = true;
      FDataLink->Reset();
      ClearSelection();
      if (!FOptions.Contains(dgAlwaysShowEditor)) CloseEditor();
      return;
    case VK_F2: SetEditorMode(true); return;
    default: return;
  }
}

void TssCustomDBGrid::CtrlKeyDown(Word Key) {
  TDataSet* dataSet = FDataLink->DataSet();
  if (Key == VK_UP || Key == VK_PRIOR || Key == VK_DOWN || Key == VK_NEXT || Key == VK_HOME || Key == VK_END) {
    ClearSelection();
  }
  switch (Key) {
    case VK_UP:
    case VK_PRIOR: dataSet->MoveBy(-FDataLink->ActiveRecord()); return;
    case VK_DOWN:
    case VK_NEXT: dataSet->MoveBy(FDataLink->BufferCount() - FDataLink->ActiveRecord() - 1); return;
    case VK_LEFT: MoveCol(FIndicatorOffset, 1); return;
    case VK_RIGHT: MoveCol(ColCount() - 1, -1); return;
    case VK_HOME: dataSet->First(); return;
    case VK_END: dataSet->Last(); return;
    case VK_DELETE: DeleteRecords(); return;
    default: return;
  }
}

void TssCustomDBGrid::KeyPress(char16_t& Key) {
  FIsESCKey = false;
  if (!FOptions.Contains(dgAlwaysShowEditor) && Key == u'\r') FDataLink->UpdateData();
  TssCustomGrid::KeyPress(Key);
}

// ---- Mouse

bool TssCustomDBGrid::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  if (!FDataLink->Active()) return TssCustomGrid::DoMouseWheelDown(Shift, MousePos);
  if (AcquireFocus()) FDataLink->DataSet()->MoveBy(1);
  return true;
}

bool TssCustomDBGrid::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (!FDataLink->Active()) return TssCustomGrid::DoMouseWheelUp(Shift, MousePos);
  if (AcquireFocus()) FDataLink->DataSet()->MoveBy(-1);
  return true;
}

void TssCustomDBGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (!AcquireFocus()) return;
  if (Shift.Contains(ssDouble) && Button == mbLeft) {
    DblClick();
    return;
  }
  if (IsSizingAt(X, Y)) {
    FDataLink->UpdateData();
    TssCustomGrid::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (TssColumn* master = nullptr; Button == mbLeft && PtInExpandButton(X, Y, master)) {
    FDataLink->UpdateData();
    master->SetExpanded(!master->Expanded());
    return;
  }
  const TGridCoord cell = MouseCoord(X, Y);
  // A title drag moves the group of the title's own column at that title row's depth.
  FDragCol = nullptr;
  if (cell.Y >= 0 && cell.Y < FTitleOffset && RawColumn(cell.X) && DataSetShowsObjects()) {
    FDragCol = ColumnAtDepth(RawColumn(cell.X), cell.Y);
  }
  if ((cell.X < 0 && cell.Y < 0) ||
      (cell.Y < FTitleOffset && (Designing() || FOptions.Contains(dgColumnResize)))) {
    FDataLink->UpdateData();
    TssCustomGrid::MouseDown(Button, Shift, X, Y);
    return;
  }
  if (!FDataLink->Active()) return;
  BeginUpdate();
  const auto end = ScopeExit([this] { EndUpdate(); });
  FDataLink->UpdateData();
  CloseEditor();
  const Integer oldCol = Col();
  const Integer oldRow = Row();
  if (cell.Y >= FTitleOffset && cell.Y != Row()) FDataLink->DataSet()->MoveBy(cell.Y - Row());
  if (cell.X >= FIndicatorOffset) MoveCol(cell.X, 0);
  if (FOptions.Contains(dgMultiSelect)) {
    FSelecting = false;
    if (Shift.Contains(ssCtrl)) {
      FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
    } else {
      FBookmarks->Clear();
      FBookmarks->SetCurrentRowSelected(true);
    }
  }
  const bool moved = cell.X != oldCol || cell.Y != oldRow;
  if (Button != mbLeft || (moved && !FOptions.Contains(dgAlwaysShowEditor))) {
    InvalidateEditor();
    return;
  }
  ShowEditor();
}

void TssCustomDBGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  const TGridState state = GridState();
  const bool inEditor =
      InplaceEditor() && InplaceEditor()->Visible() && PtInRect(InplaceEditor()->BoundsRect(), TPoint{X, Y});
  {
    const auto dropped = ScopeExit([this] { FDragCol = nullptr; });
    TssCustomGrid::MouseUp(Button, Shift, X, Y);
  }
  if (state == gsColSizing || state == gsRowSizing || Button != mbLeft || inEditor) return;
  const TGridCoord cell = MouseCoord(X, Y);
  TssColumn* column = RawColumn(cell.X);
  if (column == nullptr || cell.Y < 0) return;
  if (cell.Y < FTitleOffset) {
    TitleClick(column);
  } else {
    CellClick(column);
  }
}

// ---- Events

void TssCustomDBGrid::CellClick(TssColumn* Column) {
  if (OnCellClick) OnCellClick(Column);
}

void TssCustomDBGrid::TitleClick(TssColumn* Column) {
  if (OnTitleClick) OnTitleClick(Column);
}

void TssCustomDBGrid::ColEnter() {
  UpdateIme();
  if (OnColEnter) OnColEnter(this);
}

void TssCustomDBGrid::UpdateIme() {
  if (!SysLocale().FarEast) return;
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
  TField* field = Column->Field();
  DrawCellText(*Canvas(), Rect, 2, 2, field ? field->DisplayText() : String(), Column->Alignment(), false);
}

bool TssCustomDBGrid::CellIsHighlighted(Integer, Integer, TField*, TGridDrawState State) {
  if (FOptions.Contains(dgMultiSelect) && FDataLink->Active() && FBookmarks->CurrentRowSelected()) return true;
  return State.Contains(gdSelected) && (FOptions.Contains(dgAlwaysShowSelection) || Focused()) &&
         (FUpdateLock == 0 || FOptions.Contains(dgRowSelect));
}

void TssCustomDBGrid::DrawIndicator(const TRect& ARect, Integer ARow) {
  TCanvas& canvas = *Canvas();
  canvas.Brush()->SetColor(FixedColor());
  canvas.FillRect(ARect);
  if (!FDataLink->Active()) return;
  bool multiSelected = false;
  if (ARow >= 0) {
    const Integer oldActive = FDataLink->ActiveRecord();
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
  const Integer frame = BothLines(FOptions) ? 1 : 2;
  FIndicators->SetBkColor(FixedColor());
  FIndicators->Draw(canvas, ARect.Right - FIndicators->Width() - frame,
                    (ARect.Top + ARect.Bottom - FIndicators->Height()) / 2, image);
  if (ARow == FDataLink->ActiveRecord()) FSelRow = ARow + FTitleOffset;
}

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
  const auto line = [](const TGridAxisMetrics& axis, Integer cell) { return axis.Step(cell) - axis.ExtentOf(cell); };
  TRect result = ACellRect;
  for (Integer raw = ACol - 1; inGroup(raw); --raw) result.Left -= cols.Step(raw);
  for (Integer raw = ACol + 1; inGroup(raw); ++raw) result.Right += line(cols, raw - 1) + cols.ExtentOf(raw);
  // A column without children reaches down to the last title row.
  if (MasterCol == column) {
    for (Integer row = ARow - 1; row >= depth; --row) result.Top -= rows.Step(row);
    for (Integer row = ARow + 1; row < FTitleOffset; ++row) result.Bottom += line(rows, row - 1) + rows.ExtentOf(row);
  }
  return result;
}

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
  const bool pointsLeft = Column->Expanded() != UseRightToLeftAlignment();
  DrawFrameControl(Canvas.Handle(), button, DFC_SCROLL, (pointsLeft ? DFCS_SCROLLLEFT : DFCS_SCROLLRIGHT) | DFCS_FLAT);
  ATitleRect.Right = button.Left;
}

bool TssCustomDBGrid::PtInExpandButton(Integer X, Integer Y, TssColumn*& MasterCol) {
  MasterCol = nullptr;
  const TGridCoord cell = MouseCoord(X, Y);
  if (cell.Y < 0 || cell.Y >= FTitleOffset || RawColumn(cell.X) == nullptr) return false;
  TRect title = TitleRect(cell.X, cell.Y, CellRect(cell.X, cell.Y), MasterCol);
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
  IntersectClipRect(dc, info.ColAxis.FixedEnd, 0, ClientWidth(), info.RowAxis.FixedEnd);
  canvas.SetFont(master->Title()->Font());
  canvas.Brush()->SetColor(master->Title()->Color());
  canvas.FillRect(title);
  const bool framed = BothLines(FOptions);
  TRect inner = title;
  if (framed) InflateRect(inner, -1, -1);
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
  ARow -= FTitleOffset;
  ACol -= FIndicatorOffset;
  const bool framed = AState.Contains(gdFixed) && BothLines(FOptions);
  if (framed) InflateRect(ARect, -1, -1);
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
    FDataLink->SetActiveRecord(ARow);
    TField* field = column->Field();
    const String value = field ? field->DisplayText() : String();
    if (CellIsHighlighted(ACol, ARow, field, AState)) {
      canvas.Brush()->SetColor(clHighlight);
      canvas.Font()->SetColor(clHighlightText);
    }
    if (!Enabled()) canvas.Font()->SetColor(clGrayText);
    if (FDefaultDrawing) DrawCellText(canvas, ARect, 2, 2, value, column->Alignment(), false);
    if (FColumns->State() == csDefault) DrawDataCell(ARect, field, AState);
    DrawColumnCell(ARect, ACol, column, AState);
  }
  TCustomForm* form = GetParentForm(this);
  if (FDefaultDrawing && AState.Contains(gdSelected) && (FOptions.Contains(dgAlwaysShowSelection) || Focused()) &&
      !Designing() && !FOptions.Contains(dgRowSelect) && FUpdateLock == 0 && form && form->ActiveControl() == this) {
    canvas.DrawFocusRect(ARect);
  }
}
