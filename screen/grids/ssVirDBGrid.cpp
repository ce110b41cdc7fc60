// TssCustomDBGrid: creation, the popup editor, properties, layout and the link's notices.
#include "screen/grids/ssVirDBGrid.h"

#include <algorithm>
#include <cstring>

#include "platform/db/DB.h"
#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Stream.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/ScrollBars.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinApi.h"
#include "screen/grids/ssDBGridImages.h"
#include "screen/grids/ssVirDBGridShared.h"

namespace {

constexpr Integer IndicatorWidth = 11;

// A change in one of these makes SetOptions rebuild the layout; a change in another option, such
// as dgTabs, does not.
const TDBGridOptions LayoutOptions{dgEditing,  dgAlwaysShowEditor, dgTitles,    dgIndicator,
                                   dgColLines, dgRowLines,         dgRowSelect, dgAlwaysShowSelection};

// A lookup field counts as read-only when its key field is read-only or missing.
bool ReadOnlyField(TField* Field) {
  if (Field->FieldKind() != fkLookup) return Field->ReadOnly();
  TField* key = Field->DataSet().FindField(Field->KeyFields());
  return key == nullptr || key->ReadOnly();
}

using G = TssCustomDBGrid;

const TPublishedProperties<TssVirtualDBGrid> registered(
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
  // Under a Korean locale the editor starts always visible. RecordChanged treats that locale
  // separately as well.
  if (KoreanLocale()) options.Include(dgAlwaysShowEditor);
  return options;
}

// ---- TssCustomDBGrid: creation

TssCustomDBGrid::TssCustomDBGrid(TComponent* AOwner) : TssCustomGrid(AOwner) {
  TssCustomGrid::SetDefaultDrawing(false);
  // The widths and heights follow the columns and the font: the form does not store them.
  FSaveCellExtents = false;
  FIndicators = LoadGridIndicators({u"DBGARROWEX", u"DBEDITEX", u"DBINSERTEX", u"DBMULTIDOTEX", u"DBMULTIARROWEX"});
  // The two offsets count the title rows and the indicator column in front of the data. They start
  // at 1 to match the default options, and RebuildLayout works them out anew.
  FTitleOffset = 1;
  FIndicatorOffset = 1;
  FOptions = DefaultDBGridOptions();
  SetScrollBars(ssHorizontal);
  TssCustomGrid::SetOptions({goFixedHorzLine, goFixedVertLine, goHorzLine, goVertLine, goColSizing, goColMoving,
                             goEditing, goTabs});
  // During construction a derived class's override cannot be reached, and the qualified name says
  // so. The columns come before the data link because layout code uses both.
  FColumns = TssCustomDBGrid::CreateColumns();
  SetColCount(2);
  SetRowCount(2);
  FDataLink = std::make_unique<TssGridDataLink>(this);
  SetColor(clWindow);
  SetParentColor(false);
  FTitleFont = std::make_unique<TFont>();
  FTitleFont->Assign(Font());
  // Attached after the first Assign: otherwise that copy would count as a change of the title
  // font, and TitleFontChanged would turn ParentFont off.
  FTitleFont->OnChange = [this](TObject* Sender) { TitleFontChanged(Sender); };
  FBookmarks = std::make_unique<TssBookmarkList>(this);
  CloseEditor();
}

// The destroying flag goes up first because RebuildLayout returns on it. FVisibleColumns holds
// plain pointers into FColumns, so it is emptied before the columns go. Notification tests
// FColumns and FDataLink for null, since notices can still arrive in between.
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
  // A provisional count without the indicator column. While the form was loading RebuildLayout did
  // nothing, so the request below brings the first real layout, which sets the final count.
  if (FColumns->Count() > 0) SetColCount(FColumns->Count());
  RequestLayout();
}

void TssCustomDBGrid::CreateParams(TCreateParams& Params) {
  TssCustomGrid::CreateParams(Params);
  // The base class is told to handle only the horizontal bar; the vertical one shows the place in
  // the dataset and is run by SyncScrollBar and VScroll.
  Params.Style |= WS_VSCROLL;
}

void TssCustomDBGrid::CreateWnd() {
  // With the update lock held, a layout request raised while the window is created is queued
  // instead of rebuilding halfway through.
  BeginUpdate();
  {
    const auto end = ScopeExit([this] { EndUpdate(); });
    TssCustomGrid::CreateWnd();
  }
  // These steps need the window handle and do little or nothing without it, so they are made up
  // for here.
  AdjustRowCount();
  UpdateActive();
  SyncScrollBar();
  FOriginalImeMode = FImeMode;
  FOriginalImeName = FImeName;
}

void TssCustomDBGrid::DefineProperties(TFiler* Filer) {
  TssCustomGrid::DefineProperties(Filer);
  // Columns are stored only when customized and, on an inherited form, only when they differ from
  // the ancestor's. Both sets are written to memory and compared by size, then byte by byte, so
  // any stored property counts.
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
  // Drops a popup form that is being freed, so that ShowPopupEditor does not search a dead one.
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
  // Unbinding a column can raise layout requests; under the lock they wait for the decision made
  // after the loop.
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
  // With a dataset whose controls are enabled, the rebuild happens now.
  if (needLayout && FDataLink->DataSet() && !FDataLink->DataSet()->ControlsDisabled()) {
    EndLayout();
    return;
  }
  // Otherwise the rebuild is queued and the lock released without one. DeferLayout is called
  // directly because RequestLayout does nothing while the layout lock is held.
  DeferLayout();
  CancelLayout();
}

// ---- The popup editor

TssCustomDBGrid* TssCustomDBGrid::NewPopupGrid(TComponent* AOwner) { return NewComponent<TssCustomDBGrid>(AOwner); }

// ShowPopupEditor creates its grid through this method, so the popup of a TssVirtualDBGrid is one
// too.
TssCustomDBGrid* TssVirtualDBGrid::NewPopupGrid(TComponent* AOwner) { return NewComponent<TssVirtualDBGrid>(AOwner); }

// Opens a small window with a grid on the nested dataset of the column's field; a null column or
// any other kind of field is ignored. There is one window for each nested dataset: if one is
// already open it is shown and focused, and X and Y are not used.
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
  // The marker in either coordinate replaces both with the lower right corner of the current cell,
  // in screen coordinates.
  if (X == PopupAtCell || Y == PopupAtCell) {
    const TRect cell = CellRect(Col(), Row());
    const TPoint corner = ClientToScreen({cell.Right, cell.Bottom});
    X = corner.X;
    Y = corner.Y;
  }
  // Ends a pending edit in the nested dataset before a second grid is attached to it.
  if (nested->Active()) nested->CheckBrowseMode();
  auto* form = NewComponent<TForm>(this, CreateNewForm);
  // From here on Notification takes the form off the list when it is freed, and FreePopupForms
  // frees it when the link changes.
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
  // Owned by the popup grid, so it goes when the grid does.
  auto* source = NewComponent<TDataSource>(grid);
  source->SetDataSet(nested);
  grid->SetDataSource(source);
  grid->Columns()->SetState(FColumns->State());
  if (grid->Columns()->Count() > 0) grid->Columns()->Items(0)->SetExpanded(true);
  // As wide as its columns while that is below half the screen, else a quarter of it.
  TGridMetrics info;
  // Measured against a width no real grid reaches, so that the columns are not cut off at the
  // window's edge. Half the maximum leaves room for sums without overflow.
  grid->ComputeDrawInfoFor(info, std::numeric_limits<Integer>::max() / 2, 0);
  const TGridAxisMetrics& cols = info.ColAxis;
  const Integer last = grid->ColCount() - 1;
  // Takes off what follows the last column's own extent. With CellsEnd 301, a step of 101 and an
  // extent of 100, right is 300. On a screen 1920 wide that is used as it is, while 1200 would
  // give 480.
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
    // Taken off the list before Free, because freeing calls Notification, which erases from the
    // same list.
    FPopupForms.pop_back();
    form->Free();
  }
}

// ---- Properties

bool TssCustomDBGrid::ExecuteAction(TBasicAction* Action) { return FDataLink && FDataLink->ExecuteAction(Action); }

bool TssCustomDBGrid::UpdateAction(TBasicAction* Action) { return FDataLink && FDataLink->UpdateAction(Action); }

bool TssCustomDBGrid::ValidFieldIndex(Integer FieldIndex) const { return FDataLink->MappedIndex(FieldIndex) >= 0; }

// Raw columns count the indicator and FVisibleColumns does not. The indicator column, and a column
// number past the visible ones, give null, so callers have to test the result.
TssColumn* TssCustomDBGrid::RawColumn(Integer ACol) const {
  const Integer index = RawToDataColumn(ACol);
  if (index < 0 || index >= static_cast<Integer>(FVisibleColumns.size())) return nullptr;
  return FVisibleColumns[index];
}

Integer TssCustomDBGrid::ColumnToRaw(TssColumn* Column) const {
  const auto it = std::find(FVisibleColumns.begin(), FVisibleColumns.end(), Column);
  // A hidden column has no place in the grid and gives -1.
  return it == FVisibleColumns.end() ? -1 : DataToRawColumn(static_cast<Integer>(it - FVisibleColumns.begin()));
}

TssColumn* TssCustomDBGrid::SelectedColumn() const { return RawColumn(Col()); }

TField* TssCustomDBGrid::SelectedField() const {
  TssColumn* column = SelectedColumn();
  return column ? column->Field() : nullptr;
}

// Moves to the first visible column that shows the field. A null field, or one without a visible
// column, leaves the selection where it is.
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
  // Bookmarks mark records of the old dataset and mean nothing in the next one.
  FBookmarks->Clear();
  FDataLink->SetDataSource(Value);
  // Asks the source to report its end, which Notification answers by setting the data source to
  // null.
  if (Value) Value->FreeNotification(this);
}

void TssCustomDBGrid::SetOptions(TDBGridOptions Value) {
  if (Value == FOptions) return;
  TGridOptions grid;
  if (Value.Contains(dgColLines)) grid = grid + TGridOptions{goFixedVertLine, goVertLine};
  if (Value.Contains(dgRowLines)) grid = grid + TGridOptions{goFixedHorzLine, goHorzLine};
  if (Value.Contains(dgColumnResize)) grid = grid + TGridOptions{goColSizing, goColMoving};
  if (Value.Contains(dgTabs)) grid.Include(goTabs);
  // Has to come before the two editing tests below: row selection takes editing out of Value
  // itself, so neither the base options nor FOptions keep it.
  if (Value.Contains(dgRowSelect)) {
    grid.Include(goRowSelect);
    Value.Exclude(dgAlwaysShowEditor);
    Value.Exclude(dgEditing);
  }
  if (Value.Contains(dgEditing)) grid.Include(goEditing);
  if (Value.Contains(dgAlwaysShowEditor)) grid.Include(goAlwaysShowEditor);
  TssCustomGrid::SetOptions(grid);
  // Compares with the old options, so it must run before FOptions is replaced.
  if (FOptions.Contains(dgMultiSelect) && !Value.Contains(dgMultiSelect)) FBookmarks->Clear();
  // The options that are in one set but not in both. Going from {dgTitles, dgTabs} to {dgTitles,
  // dgRowLines} leaves {dgTabs, dgRowLines}; dgRowLines is a layout option, so the layout is
  // rebuilt.
  const TDBGridOptions changed = (FOptions + Value) - (FOptions * Value);
  FOptions = Value;
  if (!(changed * LayoutOptions).Empty()) RequestLayout();
}

void TssCustomDBGrid::SetTitleFont(const TFont* Value) {
  FTitleFont->Assign(Value);
  if (FOptions.Contains(dgTitles)) RequestLayout();
}

void TssCustomDBGrid::TitleFontChanged(TObject*) {
  // A title font set from outside ends the link to the parent's font. FontChanged raises the flag
  // for its own copy, and while loading the stored ParentFont must not be overwritten.
  if (!FSelfChangingTitleFont && !ComponentState().Contains(csLoading)) SetParentFont(false);
  if (FOptions.Contains(dgTitles)) RequestLayout();
}

void TssCustomDBGrid::FontChanged() {
  TssCustomGrid::FontChanged();
  // The base class can report a font before the constructor has made these two.
  if (!FTitleFont || !FColumns) return;
  if (ParentFont()) {
    TRestoreOnExit<bool> self(FSelfChangingTitleFont, true);
    FTitleFont->Assign(Font());
  }
  // Unlike RequestLayout this rebuilds even while the update lock is held; inside another layout
  // the rebuild is left to the outermost EndLayout.
  BeginLayout();
  EndLayout();
}

// ---- Layout

void TssCustomDBGrid::BeginUpdate() { ++FUpdateLock; }

void TssCustomDBGrid::EndUpdate() {
  if (FUpdateLock > 0) --FUpdateLock;
}

// Holds the update lock as well, one for each level, while the columns' own update is opened by
// the outermost level only. Each call needs one EndLayout or CancelLayout.
void TssCustomDBGrid::BeginLayout() {
  BeginUpdate();
  if (FLayoutLock == 0) FColumns->BeginUpdate();
  ++FLayoutLock;
}

void TssCustomDBGrid::EndLayout() {
  if (FLayoutLock == 0) return;
  // The rebuild runs with the lock still held, so layout requests it raises are swallowed rather
  // than recursing, and the guard releases the lock even when it throws. After two BeginLayout
  // calls the first EndLayout only counts down to 1; the second rebuilds.
  const auto release = ScopeExit([this] { EndLayoutRelease(); });
  if (FLayoutLock == 1) RebuildLayout();
}

void TssCustomDBGrid::EndLayoutRelease() {
  // The columns' update ends while FLayoutLock is still 1, so a request it raises does not start
  // another layout.
  if (FLayoutLock == 1) FColumns->EndUpdate();
  --FLayoutLock;
  EndUpdate();
}

// Gives up one level without rebuilding, for failures and for layouts that were queued instead.
void TssCustomDBGrid::CancelLayout() {
  if (FLayoutLock == 0) return;
  EndLayoutRelease();
}

bool TssCustomDBGrid::AcquireLayoutLock() {
  const bool result = FUpdateLock == 0 && FLayoutLock == 0;
  if (result) BeginLayout();
  return result;
}

// With no lock held the layout is rebuilt at once; with only the update lock held it is posted for
// later.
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
  // Many requests share one message until RebuildLayout clears the flag. The flag takes the result
  // of the post, so a failed post does not block the next try.
  FLayoutQueued = PostMessage(Handle(), CM_DEFERLAYOUT, 0, 0);
}

// The order matters: columns are bound to the mapped fields, the visible columns give the column
// and title row counts, and the title rows have to be known before their heights can be set.
// Column attributes come after the column count they index into.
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
  // Only automatic columns in front of the first stored one go. With automatic, automatic, stored,
  // the count is 2 and columns 1 and 0 are deleted; a list that is all automatic or starts with a
  // stored column stays whole.
  if (automatic == 0 || automatic == FColumns->Count()) return;
  for (Integer i = automatic - 1; i >= 0; --i) FColumns->Delete(i);
}

// Customized columns stay as they are and only drop their field. Default columns are matched to
// the mapped fields, one for each, in field order.
void TssCustomDBGrid::BindColumns() {
  if (FColumns->State() != csDefault) {
    for (Integer i = 0; i < FColumns->Count(); ++i) FColumns->GetColumn(i)->SetField(nullptr);
    return;
  }
  DropUnmappedColumns();
  Integer count = FDataLink->FieldCount();
  // Keeps one blank column in a grid that has no fields to show.
  if (count == 0 && FColumns->Count() == 0) count = 1;
  for (Integer j = 0; j < count; ++j) {
    TField* field = FDataLink->Fields(j);
    TssColumn* column = nullptr;
    if (field) {
      // Places below j are already settled, so the search starts there. For fields A, B, C and
      // columns C, A: A moves to 0, B is added at the end and moved to 1, and C is found at 2.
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
  // Default fields exist only while their dataset is open, so their columns go with them.
  if (!FDataLink->Active() && FDataLink->DefaultFields()) {
    FColumns->Clear();
    return;
  }
  // Backwards, so that a deletion does not shift the columns still to be tested. A column without
  // a field counts as unmapped.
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
  // Leaves at least one column that is not fixed: with the indicator alone there is one column and
  // none is fixed.
  SetFixedCols(std::min(FIndicatorOffset, ColCount() - 1));
  FTitleOffset = 0;
  if (!FOptions.Contains(dgTitles)) return;
  FTitleOffset = 1;
  if (!DataSetShowsObjects()) return;
  // Nested object fields get one title row for each level: a deepest visible column at depth 2
  // makes 3 title rows.
  for (TssColumn* column : FVisibleColumns) FTitleOffset = std::max(FTitleOffset, column->Depth() + 1);
}

void TssCustomDBGrid::SetRowHeightsFromFonts() {
  TCanvas* canvas = Canvas();
  canvas->SetFont(Font());
  // The sample has a tall letter and one that reaches below the line. A text 13 high gives 16,
  // plus the line width when row lines are on.
  Integer height = canvas->TextHeight(u"Wg") + 3;
  if (FOptions.Contains(dgRowLines)) height += GridLineWidth();
  SetDefaultRowHeight(height);
  for (Integer level = 0; level < FTitleOffset; ++level) {
    Integer titleHeight = 0;
    for (TssColumn* shown : FVisibleColumns) {
      // Each title row is as high as its tallest title, taken from the column or from its parent
      // at that level. An expandable one needs at least the height of a scroll bar.
      TssColumn* column = ColumnAtDepth(shown, level);
      if (column == nullptr) continue;
      canvas->SetFont(column->Title()->Font());
      titleHeight = std::max(titleHeight, canvas->TextHeight(u"Wg") + 4);
      if (column->Expandable()) titleHeight = std::max(titleHeight, GetSystemMetrics(SM_CYHSCROLL));
    }
    // A level without any title still gets a height, from the grid's title font.
    if (titleHeight == 0) {
      canvas->SetFont(FTitleFont.get());
      titleHeight = canvas->TextHeight(u"Wg") + 4;
    }
    SetRowHeights(level, titleHeight);
  }
}

void TssCustomDBGrid::MapFields() {
  // Customized columns decide the mapping, one entry each in column order; otherwise the dataset's
  // visible fields do, by full name, so that fields nested in different objects stay apart.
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
    // Tab stops only where the user can type: the column and its field are writable, the field is
    // not calculated, and a lookup's key can be changed.
    SetTabStops(raw, column->Showing() && !column->ReadOnly() && FDataLink->Active() && field &&
                         field->FieldKind() != fkCalculated && !ReadOnlyField(field));
    SetColWidths(raw, column->Width());
  }
  if (FOptions.Contains(dgIndicator)) SetColWidths(0, IndicatorWidth);
}

void TssCustomDBGrid::AdjustRowCount() {
  const Integer oldRowCount = RowCount();
  // There must be more rows than title rows before the title rows are made fixed.
  if (RowCount() <= FTitleOffset) SetRowCount(FTitleOffset + 1);
  SetFixedRows(FTitleOffset);
  if (!FDataLink->Active() || FDataLink->RecordCount() == 0 || !HandleAllocated()) {
    // Without records to show, one blank data row remains.
    SetRowCount(FTitleOffset + 1);
  } else {
    // A passing count, large enough that VisibleRowCount tells how many rows fit the window rather
    // than how many exist now. The link's buffer is set to that, and the real count follows: 7
    // buffered records and 1 title row make 8 rows.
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
  // ActiveRecord counts within the link's buffer: record 0 with one title row is grid row 1. A
  // record beyond the present rows is skipped until AdjustRowCount has caught up.
  const Integer newRow = FDataLink->ActiveRecord() + FTitleOffset;
  if (Row() != newRow && newRow < RowCount()) {
    if (!FOptions.Contains(dgAlwaysShowEditor)) CloseEditor();
    // Keeps the current column out of the indicator.
    SetCurrentCell(std::max(Col(), FixedCols()), newRow, false, false);
    InvalidateEditor();
  }
  TField* field = SelectedField();
  // The row can stay the same while the field's text changes, and then the editor is reloaded too.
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
  // Climbs to the parent at that level. A column that is not as deep as the level is returned
  // itself, so its title serves the lower rows too; null comes only from a chain without parents
  // left.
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
  // Runs after the layout, even when that throws: the editor can only be shown once the columns of
  // the new dataset are in place.
  const auto after = ScopeExit([this, Value] {
    FreePopupForms();
    SyncScrollBar();
    if (Value && FOptions.Contains(dgAlwaysShowEditor)) ShowEditor();
  });
  RequestLayout();
}

void TssCustomDBGrid::RecordsChanged() {
  if (!HandleAllocated()) return;
  // The row count comes first, because UpdateActive ignores an active record that has no row yet.
  AdjustRowCount();
  SyncScrollBar();
  UpdateActive();
  InvalidateEditor();
  Invalidate();
}

void TssCustomDBGrid::ScrollRecords(Integer Distance) {
  if (!HandleAllocated()) return;
  // Kept before UpdateActive moves the current row, so that both the row left and the row entered
  // are repainted.
  const Integer oldRow = Row();
  if (FDataLink->ActiveRecord() >= RowCount() - FTitleOffset) AdjustRowCount();
  SyncScrollBar();
  UpdateActive();
  InvalidateRow(oldRow);
  InvalidateRow(Row());
  // Zero means the active record moved within the buffer: the two rows above are enough and the
  // editor may stay.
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
  // The edit state shows in the indicator, so that one cell is repainted.
  if (FOptions.Contains(dgIndicator)) RepaintCell(0, FSelRow);
}

void TssCustomDBGrid::RecordChanged(TField* Field) {
  if (!HandleAllocated()) return;
  // A null field stands for the whole record.
  if (Field == nullptr) {
    Invalidate();
  } else {
    for (TssColumn* column : FVisibleColumns) {
      if (column->Field() == Field) InvalidateCol(ColumnToRaw(column));
    }
  }
  TField* selected = SelectedField();
  // The editor is reloaded only when its field's text really differs from what it holds. Under a
  // Korean locale this also needs FIsESCKey.
  if ((Field == nullptr || Field == selected) && selected && selected->Text() != FEditText &&
      (!KoreanLocale() || FIsESCKey)) {
    InvalidateEditor();
    if (InplaceEditor()) InplaceEditor()->Deselect();
  }
}

void TssCustomDBGrid::UpdateData() {
  if (TField* field = SelectedField()) field->SetText(FEditText);
}

// Brings the vertical bar in line with the dataset. A sequenced dataset has record numbers and
// gets a true position; any other gets only start, middle and end.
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
    // A scroll bar stops one page short of its maximum, so the page is added: 100 records with 20
    // rows visible give 119, and the last position is 100.
    info.nMax = static_cast<Integer>(dataSet->RecordCount() + info.nPage - 1);
    // In other states, such as inserting, the old position is kept.
    if (dataSet->State() == TDataSetState::dsBrowse || dataSet->State() == TDataSetState::dsEdit) info.nPos = dataSet->RecNo();
  } else {
    info.nMin = 0;
    info.nPage = 0;
    info.nMax = 4;
    // The values 0, 2 and 4 leave 1 and 3 free for a thumb dragged to one side of the middle,
    // which VScroll takes as a page up or down.
    info.nPos = dataSet->Bof() ? 0 : dataSet->Eof() ? 4 : 2;
  }
  // Setting unchanged values would only redraw the bar.
  if (info.nMin == old.nMin && info.nMax == old.nMax && info.nPage == old.nPage && info.nPos == old.nPos) return;
  info.fMask = SIF_ALL;
  SetScrollInfo(Handle(), SB_VERT, info, true);
}

void TssCustomDBGrid::VScroll(Integer Code, Integer Pos) {
  if (!AcquireFocus() || !FDataLink->Active()) return;
  TDataSet* dataSet = FDataLink->DataSet();
  switch (Code) {
    // A line step leaves the visible records at once instead of walking through them: with
    // ActiveRecord 3 it moves by -4, to the record above the first one shown.
    case SB_LINEUP: dataSet->MoveBy(-FDataLink->ActiveRecord() - 1); return;
    // With 10 records buffered and ActiveRecord 3 it moves by 7, to the first record below those
    // shown.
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
      // The position is read from the bar itself, since a scroll message carries only 16 bits of
      // it.
      GetScrollInfo(Handle(), SB_VERT, info);
      // Both ends go through First and Last, so a position at or past the edge is never used as a
      // record number.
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
