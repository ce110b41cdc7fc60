/*
 * Keeps a data grid's columns and their titles, each value either assigned or taken at reading
 * time from the grid or the bound field. One set of flags in the column records which values are
 * assigned, the title's included, and decides what is copied and streamed. A column binds to its
 * field lazily by name. Automatic columns reset when their field changes, while stored ones keep
 * their settings. Changes travel through the collection's Update to the grid, as one column's
 * change or a new layout. The collection also builds columns from a dataset's fields, moves blocks
 * and reads and writes itself as a component stream.
 */
#include "screen/grids/ssDBGridColumns.h"

#include <algorithm>

#include "foundation/ssSysInf.h"
#include "platform/db/DB.h"
#include "platform/db/Field.h"
#include "platform/rtl/FileAccess.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/vcl/Canvas.h"
#include "platform/vcl/Fonts.h"
#include "platform/vcl/TypInfo.h"
#include "screen/grids/ssVirDBGrid.h"

namespace {

const std::vector<String> kAlignmentNames = {u"taLeftJustify", u"taRightJustify", u"taCenter"};

const TPublishedProperties<TColumnTitle> registeredTitle(
    {StoredWhen(EnumProperty<TColumnTitle>(u"Alignment", u"TAlignment", kAlignmentNames, &TColumnTitle::Alignment,
                                           &TColumnTitle::SetAlignment),
                &TColumnTitle::IsAlignmentStored),
     StoredWhen(StringProperty<TColumnTitle>(u"Caption", &TColumnTitle::Caption, &TColumnTitle::SetCaption),
                &TColumnTitle::IsCaptionStored),
     StoredWhen(IntegerProperty<TColumnTitle>(u"Color", &TColumnTitle::Color, &TColumnTitle::SetColor),
                &TColumnTitle::IsColorStored),
     StoredWhen(ObjectProperty<TColumnTitle, TFont>(u"Font", u"TFont", &TColumnTitle::Font, &TColumnTitle::SetFont),
                &TColumnTitle::IsFontStored)});

// Apart from PopupMenu and Title, each property is written only when its Is...Stored method
// agrees, so values that merely follow the grid or the field stay out of the stream and keep
// following after loading.
const TPublishedProperties<TssColumn> registeredColumn(
    {StoredWhen(EnumProperty<TssColumn>(u"Alignment", u"TAlignment", kAlignmentNames, &TssColumn::Alignment,
                                        &TssColumn::SetAlignment),
                &TssColumn::IsAlignmentStored),
     StoredWhen(EnumProperty<TssColumn>(u"ButtonStyle", u"TColumnButtonStyle", {u"cbsAuto", u"cbsEllipsis", u"cbsNone"},
                                        &TssColumn::ButtonStyle, &TssColumn::SetButtonStyle),
                &TssColumn::IsButtonStyleStored),
     StoredWhen(IntegerProperty<TssColumn>(u"Color", &TssColumn::Color, &TssColumn::SetColor), &TssColumn::IsColorStored),
     StoredWhen(IntegerProperty<TssColumn>(u"DropDownRows", &TssColumn::DropDownRows, &TssColumn::SetDropDownRows),
                &TssColumn::IsDropDownRowsStored),
     StoredWhen(BoolProperty<TssColumn>(u"Expanded", &TssColumn::Expanded, &TssColumn::SetExpanded),
                &TssColumn::IsExpandedStored),
     StoredWhen(StringProperty<TssColumn>(u"FieldName", &TssColumn::FieldName, &TssColumn::SetFieldName),
                &TssColumn::IsFieldNameStored),
     StoredWhen(ObjectProperty<TssColumn, TFont>(u"Font", u"TFont", &TssColumn::Font, &TssColumn::SetFont),
                &TssColumn::IsFontStored),
     StoredWhen(EnumProperty<TssColumn>(u"ImeMode", u"TImeMode", ImeModeNames(), &TssColumn::ImeMode,
                                        &TssColumn::SetImeMode),
                &TssColumn::IsImeModeStored),
     StoredWhen(StringProperty<TssColumn>(u"ImeName", &TssColumn::ImeName, &TssColumn::SetImeName),
                &TssColumn::IsImeNameStored),
     ObjectProperty<TssColumn, TPopupMenu>(u"PopupMenu", u"TPopupMenu", &TssColumn::PopupMenu, &TssColumn::SetPopupMenu),
     StoredWhen(BoolProperty<TssColumn>(u"ReadOnly", &TssColumn::ReadOnly, &TssColumn::SetReadOnly),
                &TssColumn::IsReadOnlyStored),
     ObjectProperty<TssColumn, TColumnTitle>(u"Title", u"TColumnTitle", &TssColumn::Title, &TssColumn::SetTitle),
     StoredWhen(IntegerProperty<TssColumn>(u"Width", &TssColumn::Width, &TssColumn::SetWidth), &TssColumn::IsWidthStored),
     StoredWhen(BoolProperty<TssColumn>(u"Visible", &TssColumn::Visible, &TssColumn::SetVisible),
                &TssColumn::IsVisibleStored)});

// With the handler attached, copying a default would run FontChanged and mark the font as
// assigned, and it would stop following its source. From may be Font itself, as happens for a
// column without a grid.
void CopyFontQuietly(TFont& Font, const TFont* From) {
  TNotifyEvent saved = std::move(Font.OnChange);
  const auto restore = ScopeExit([&] { Font.OnChange = std::move(saved); });
  Font.Assign(From);
}

// Only these two types can be expanded in the grid; other fields that contain fields do not count.
bool IsObjectType(TFieldType Type) { return Type == TFieldType::ftADT || Type == TFieldType::ftArray; }

[[noreturn]] void RefuseStream() { throw EReadError(u"Invalid stream format"); }

void CheckText(const String& Text) {
  if (static_cast<Integer>(Text.size()) > MaxStreamText) RefuseStream();
}

}  // namespace

String SystemDefaultIme() { return TssSystemInfo().DefaultIme(); }

const std::vector<String>& ImeModeNames() {
  static const std::vector<String> names = {u"imDisable", u"imClose",  u"imOpen",  u"imDontCare",
                                            u"imSAlpha",  u"imAlpha",  u"imHira",  u"imSKata",
                                            u"imKata",    u"imChinese", u"imSHanguel", u"imHanguel"};
  return names;
}

// ---- TColumnTitle

TColumnTitle::TColumnTitle(TssColumn* Column) : FColumn(Column), FFont(std::make_unique<TFont>()) {
  // Assigned before the handler is attached, so this first copy does not count as a font of the
  // title's own. Without a grid the source is the column's font, which must therefore exist before
  // the title is made.
  FFont->Assign(DefaultFont());
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
}

TColumnTitle::~TColumnTitle() = default;

bool TColumnTitle::Assigned(TColumnValue Value) const { return FColumn->FAssignedValues.Contains(Value); }

// Copies only what the other title has assigned and leaves this one's other values alone.
// TssColumn::Assign resets the title beforehand, so there the result matches the source.
void TColumnTitle::Assign(const TPersistent* Source) {
  const auto* other = dynamic_cast<const TColumnTitle*>(Source);
  if (other == nullptr) return TPersistent::Assign(Source);
  if (other->Assigned(cvTitleAlignment)) SetAlignment(other->Alignment());
  if (other->Assigned(cvTitleColor)) SetColor(other->Color());
  if (other->Assigned(cvTitleCaption)) SetCaption(other->Caption());
  if (other->Assigned(cvTitleFont)) SetFont(other->Font());
}

// The default is looked up at each call and not stored, so an unassigned title follows a later
// change of its source at once. The caption and the colour work the same way.
TAlignment TColumnTitle::Alignment() const { return Assigned(cvTitleAlignment) ? FAlignment : DefaultAlignment(); }

void TColumnTitle::SetAlignment(TAlignment Value) { FColumn->SetAssigned(FAlignment, Value, cvTitleAlignment); }

String TColumnTitle::Caption() const { return Assigned(cvTitleCaption) ? FCaption : DefaultCaption(); }

void TColumnTitle::SetCaption(const String& Value) { FColumn->SetAssigned(FCaption, Value, cvTitleCaption); }

TColor TColumnTitle::Color() const { return Assigned(cvTitleColor) ? FColor : DefaultColor(); }

void TColumnTitle::SetColor(TColor Value) { FColumn->SetAssigned(FColor, Value, cvTitleColor); }

TFont* TColumnTitle::Font() const {
  RefreshDefaultFont();
  return FFont.get();
}

// The flag is set indirectly: Assign changes the font, and its handler FontChanged then includes
// cvTitleFont.
void TColumnTitle::SetFont(const TFont* Value) { FFont->Assign(Value); }

void TColumnTitle::FontChanged(TObject*) {
  FColumn->FAssignedValues.Include(cvTitleFont);
  FColumn->ColumnChanged(true);
}

// Const because Font() refreshes the copy on every read. Once the title has a font of its own,
// nothing is copied.
void TColumnTitle::RefreshDefaultFont() const {
  if (Assigned(cvTitleFont)) return;
  CopyFontQuietly(*FFont, DefaultFont());
}

TColor TColumnTitle::DefaultColor() const {
  TssCustomDBGrid* grid = FColumn->Grid();
  return grid ? grid->FixedColor() : clBtnFace;
}

const TFont* TColumnTitle::DefaultFont() const {
  TssCustomDBGrid* grid = FColumn->Grid();
  return grid ? grid->TitleFont() : FColumn->FFont.get();
}

String TColumnTitle::DefaultCaption() const {
  TField* field = FColumn->Field();
  return field ? field->DisplayName() : FColumn->FieldName();
}

void TColumnTitle::RestoreDefaults() {
  // Read before the flags are cleared, since ColumnChanged needs to know whether a font of its own
  // was dropped.
  const bool fontAssigned = Assigned(cvTitleFont);
  for (TColumnValue value : {cvTitleAlignment, cvTitleColor, cvTitleCaption, cvTitleFont}) {
    FColumn->FAssignedValues.Exclude(value);
  }
  FCaption.clear();
  RefreshDefaultFont();
  FColumn->ColumnChanged(fontAssigned);
}

bool TColumnTitle::IsAlignmentStored() const { return Assigned(cvTitleAlignment); }
bool TColumnTitle::IsCaptionStored() const { return Assigned(cvTitleCaption); }
bool TColumnTitle::IsColorStored() const { return Assigned(cvTitleColor); }
bool TColumnTitle::IsFontStored() const { return Assigned(cvTitleFont); }

// ---- TssColumn

TssColumn::TssColumn(TCollection* Collection) : TCollectionItem(Collection), FFont(std::make_unique<TFont>()) {
  FFont->Assign(DefaultFont());
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
  FImeName = SystemDefaultIme();
}

// The grid stays registered for the removal of fields it showed: several columns may show
// one field, and a notice about a field no column shows any more changes nothing.
TssColumn::~TssColumn() = default;

void TssColumn::CreateTitle() { FTitle = CreateColumnTitle(); }

std::unique_ptr<TColumnTitle> TssColumn::CreateColumnTitle() { return std::make_unique<TColumnTitle>(this); }

// Null when the column stands alone, sits in another kind of collection, or its collection has no
// grid. The default getters each have an answer for that case.
TssCustomDBGrid* TssColumn::Grid() const {
  auto* columns = dynamic_cast<TssDBGridColumns*>(Collection());
  return columns ? columns->Grid() : nullptr;
}

void TssColumn::Assign(const TPersistent* Source) {
  const auto* other = dynamic_cast<const TssColumn*>(Source);
  if (other == nullptr) return TCollectionItem::Assign(Source);
  auto* source = const_cast<TssColumn*>(other);
  // Groups the many setters below into one update, closed on scope exit even if one of them
  // throws.
  if (Collection()) Collection()->BeginUpdate();
  const auto end = ScopeExit([this] {
    if (Collection()) Collection()->EndUpdate();
  });
  RestoreDefaults();
  // Must come before the values: on an automatic column a change of field calls RestoreDefaults,
  // which would wipe whatever had been set already.
  SetFieldName(source->FieldName());
  const TColumnValues given = source->AssignedValues();
  if (given.Contains(cvColor)) SetColor(source->Color());
  if (given.Contains(cvWidth)) SetWidth(source->Width());
  if (given.Contains(cvFont)) SetFont(source->Font());
  if (given.Contains(cvImeMode)) SetImeMode(source->ImeMode());
  if (given.Contains(cvImeName)) SetImeName(source->ImeName());
  if (given.Contains(cvAlignment)) SetAlignment(source->Alignment());
  if (given.Contains(cvReadOnly)) SetReadOnly(source->ReadOnly());
  FTitle->Assign(source->Title());
  SetDropDownRows(source->DropDownRows());
  SetButtonStyle(source->ButtonStyle());
  if (source->StoredPickList()) {
    SetPickList(source->PickList());
  } else {
    FPickList.reset();
  }
  SetPopupMenu(source->PopupMenu());
  SetVisible(source->Visible());
  // Takes the raw flag, because Expanded() answers false while the source is not bound to an
  // object field.
  SetExpanded(source->FExpanded);
}

bool TssColumn::Expandable() const {
  TField* field = Field();
  return field && IsObjectType(field->DataType());
}

// A bound field is returned without another lookup, so SetField(nullptr) has to be called when the
// field goes away. An unbound column with a name tries again on each read, provided the dataset is
// open or has persistent fields.
TField* TssColumn::Field() const {
  TssCustomDBGrid* grid = Grid();
  if (FField || FFieldName.empty() || grid == nullptr) return FField;
  TDataSet* dataSet = grid->DataLink()->DataSet();
  // Binding is part of reading, as the platform's columns do it.
  if (dataSet && (dataSet->Active() || !dataSet->DefaultFields())) {
    const_cast<TssColumn*>(this)->SetField(dataSet->FindField(FFieldName));
  }
  return FField;
}

void TssColumn::SetField(TField* Value) {
  if (FField == Value) return;
  TssCustomDBGrid* grid = Grid();
  // A field already being destroyed is treated as none, so no pointer to it is kept.
  if (Value && Value->ComponentState().Contains(csDestroying)) Value = nullptr;
  FField = Value;
  if (Value) {
    // The grid, not the column, asks to be told when the field is freed, since a column is no
    // component.
    if (grid) Value->FreeNotification(grid);
    FFieldName = Value->FullName();
  }
  // An automatic column exists only for its field, so it loses its name and settings with it. A
  // stored column keeps its name, which lets Field() bind it again when the dataset is next
  // opened.
  if (!FStored) {
    if (Value == nullptr) FFieldName.clear();
    RestoreDefaults();
  }
  Changed(false);
}

void TssColumn::SetFieldName(const String& Value) {
  TField* field = nullptr;
  TssCustomDBGrid* grid = Grid();
  if (grid && grid->DataLink()->DataSet() && !grid->ComponentState().Contains(csLoading) && !Value.empty()) {
    field = grid->DataLink()->DataSet()->FindField(Value);
  }
  // Set before SetField, which returns early when the field is unchanged and would leave the old
  // name. If a field is found, its full name replaces this value. While the grid is loading there
  // is no lookup, and Field() binds later.
  FFieldName = Value;
  SetField(field);
  Changed(false);
}

// Searches backwards only, relying on a parent standing before its children, the order
// RebuildColumns creates. A child moved in front of its parent finds none and counts as top level.
TssColumn* TssColumn::ParentColumn() const {
  TField* field = Field();
  if (field == nullptr || field->ParentField() == nullptr || Collection() == nullptr) return nullptr;
  for (Integer i = Index() - 1; i >= 0; --i) {
    auto* column = static_cast<TssColumn*>(Collection()->GetItem(i));
    if (column->Field() == field->ParentField()) return column;
  }
  return nullptr;
}

// The recursion ends because each parent has a smaller index than its child.
Integer TssColumn::Depth() const {
  TssColumn* parent = ParentColumn();
  return parent ? parent->Depth() + 1 : 0;
}

bool TssColumn::Expanded() const { return FExpanded && Expandable(); }

// An expanded column gives its place to its children, so it does not show itself. A child needs
// all its ancestors expanded, but their Visible setting is not looked at.
bool TssColumn::Showing() const {
  if (!FVisible || Expanded()) return false;
  for (TssColumn* parent = ParentColumn(); parent; parent = parent->ParentColumn()) {
    if (!parent->Expanded()) return false;
  }
  return true;
}

void TssColumn::SetExpanded(bool Value) {
  if (Value == FExpanded) return;
  TssCustomDBGrid* grid = Grid();
  TssColumn* selected = grid ? grid->SelectedColumn() : nullptr;
  // Taken before the change, because only a selection that showed until now has to move. After
  // opening it moves forward to the children, after closing back towards the parent.
  const bool wasShowing = selected && selected->Showing();
  FExpanded = Value;
  Changed(true);
  if (!wasShowing) return;
  selected = grid->SelectedColumn();
  if (selected && !selected->Showing()) grid->MoveCol(grid->RawToDataColumn(grid->Col()), FExpanded ? 1 : -1);
}

TAlignment TssColumn::Alignment() const { return FAssignedValues.Contains(cvAlignment) ? FAlignment : DefaultAlignment(); }

void TssColumn::SetAlignment(TAlignment Value) { SetAssigned(FAlignment, Value, cvAlignment); }

void TssColumn::SetButtonStyle(TColumnButtonStyle Value) {
  if (Value == FButtonStyle) return;
  FButtonStyle = Value;
  Changed(false);
}

TColor TssColumn::Color() const { return IsColorStored() ? FColor : DefaultColor(); }

void TssColumn::SetColor(TColor Value) { SetAssigned(FColor, Value, cvColor); }

TFont* TssColumn::Font() const {
  RefreshDefaultFont();
  return FFont.get();
}

void TssColumn::SetFont(const TFont* Value) { FFont->Assign(Value); }

void TssColumn::FontChanged(TObject*) {
  FAssignedValues.Include(cvFont);
  // Without a grid the title's default font is the column's, so it has to be copied again. FTitle
  // is null until CreateTitle has run.
  if (FTitle) FTitle->RefreshDefaultFont();
  Changed(false);
}

void TssColumn::RefreshDefaultFont() const {
  if (IsFontStored()) return;
  CopyFontQuietly(*FFont, DefaultFont());
}

TImeMode TssColumn::ImeMode() const { return IsImeModeStored() ? FImeMode : DefaultImeMode(); }

void TssColumn::SetImeMode(TImeMode Value) { SetAssigned(FImeMode, Value, cvImeMode); }

String TssColumn::ImeName() const { return IsImeNameStored() ? FImeName : DefaultImeName(); }

void TssColumn::SetImeName(const String& Value) { SetAssigned(FImeName, Value, cvImeName); }

// Reading creates an empty list, so the result is never null. Code that only wants to know whether
// there are entries should ask StoredPickList.
TStrings* TssColumn::PickList() const {
  if (!FPickList) FPickList = std::make_unique<TStringList>();
  return FPickList.get();
}

void TssColumn::SetPickList(const TStrings* Value) {
  if (Value == nullptr) {
    FPickList.reset();
    return;
  }
  PickList()->Assign(*Value);
}

void TssColumn::SetPopupMenu(TPopupMenu* Value) {
  TssCustomDBGrid* grid = Grid();
  FPopupMenu = Value;
  if (Value && grid) Value->FreeNotification(grid);
}

bool TssColumn::ReadOnly() const { return IsReadOnlyStored() ? FReadonly : DefaultReadOnly(); }

void TssColumn::SetReadOnly(bool Value) { SetAssigned(FReadonly, Value, cvReadOnly); }

Integer TssColumn::Width() const { return IsWidthStored() ? FWidth : DefaultWidth(); }

// A stored column simply takes the width. An automatic one first passes it to the field as a
// number of characters and keeps it as its own only when the grid is not laying out from the
// dataset or a width is already assigned.
void TssColumn::SetWidth(Integer Value) {
  bool going = FStored;
  if (!going) {
    TssCustomDBGrid* grid = Grid();
    if (grid) {
      if (grid->HandleAllocated() && Field() && grid->FUpdateFields) {
        const TEXTMETRIC metrics = FontMetrics(Font()->Handle());
        if (metrics.tmAveCharWidth > 0) {
          // Half an average character is added so that the division rounds to the nearest: a width
          // of 64 with characters 6 wide and no overhang gives (64 + 3 - 3) / 6 = 10.
          FField->SetDisplayWidth((Value + metrics.tmAveCharWidth / 2 - metrics.tmOverhang - 3) /
                                  metrics.tmAveCharWidth);
        }
      }
      going = !grid->FLayoutFromDataset || IsWidthStored();
    } else {
      going = true;
    }
  }
  if (!going) return;
  // A width equal to the default does not mark an unassigned column, which goes on following its
  // field. Once assigned, any value except -1 is taken, the default included.
  if ((IsWidthStored() || Value != DefaultWidth()) && Value != -1) {
    FWidth = Value;
    FAssignedValues.Include(cvWidth);
  }
  Changed(false);
}

void TssColumn::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  Changed(true);
}

void TssColumn::SetIndex(Integer Value) {
  auto* columns = static_cast<TssDBGridColumns*>(Collection());
  TssCustomDBGrid* grid = Grid();
  const Integer oldIndex = Index();
  if (columns == nullptr || oldIndex < 0) return;
  if (FStored) {
    // Children stand right behind their parent, so the column and the run of its direct children
    // move as one block: column 3 with two children gives last = 6 and moves 3 to 5.
    Integer last = oldIndex + 1;
    while (last < columns->Count() && columns->GetColumn(last)->ParentColumn() == this) ++last;
    if (grid) grid->BeginLayout();
    const auto end = ScopeExit([grid] {
      if (grid) grid->EndLayout();
    });
    columns->MoveBlock(oldIndex, last - 1, Value);
    return;
  }
  // Automatic columns follow the dataset's field order, so the field itself has to move too. The
  // target is looked up at this column's own depth, because a nested field's index counts only
  // among its siblings.
  if (grid && grid->DataLink()->Active() && Value >= 0 && Value < columns->Count() && grid->AcquireLayoutLock()) {
    const auto end = ScopeExit([grid] { grid->EndLayout(); });
    TssColumn* target = grid->ColumnAtDepth(columns->GetColumn(Value), Depth());
    TField* targetField = target ? target->Field() : nullptr;
    // Field() has just bound FField, so it may be used directly.
    if (targetField && Field()) FField->SetIndex(targetField->Index());
  }
  TCollectionItem::SetIndex(Value);
}

TAlignment TssColumn::DefaultAlignment() const {
  TField* field = Field();
  return field ? field->Alignment() : taLeftJustify;
}

TColor TssColumn::DefaultColor() const {
  TssCustomDBGrid* grid = Grid();
  return grid ? grid->Color() : clWindow;
}

const TFont* TssColumn::DefaultFont() const {
  TssCustomDBGrid* grid = Grid();
  return grid ? grid->Font() : FFont.get();
}

TImeMode TssColumn::DefaultImeMode() const {
  TssCustomDBGrid* grid = Grid();
  return grid ? grid->ImeMode() : FImeMode;
}

String TssColumn::DefaultImeName() const {
  TssCustomDBGrid* grid = Grid();
  return grid ? grid->ImeName() : FImeName;
}

bool TssColumn::DefaultReadOnly() const {
  TssCustomDBGrid* grid = Grid();
  TField* field = Field();
  // Either one is enough: a writable field in a read-only grid is still read only.
  return (grid && grid->ReadOnly()) || (field && field->ReadOnly());
}

// Example without overhang: 12 characters of 7 pixels give 12 * 7 + 4 = 88, and a caption 100
// pixels wide raises that to 104. The canvas is left with the last font measured, the title's when
// dgTitles is on, so callers that draw or measure next must set their own.
Integer TssColumn::DefaultWidth() const {
  TssCustomDBGrid* grid = Grid();
  if (grid == nullptr) return 64;
  TField* field = Field();
  if (field == nullptr) return grid->DefaultColWidth();
  TCanvas* canvas = grid->Canvas();
  canvas->SetFont(Font());
  const TEXTMETRIC metrics = FontMetrics(canvas->Font()->Handle());
  Integer result =
      field->DisplayWidth() * (canvas->TextWidth(u"0") - metrics.tmOverhang) + metrics.tmOverhang + 4;
  if (grid->Options().Contains(dgTitles)) {
    canvas->SetFont(FTitle->Font());
    result = std::max(result, canvas->TextWidth(FTitle->Caption()) + 4);
  }
  return result;
}

void TssColumn::RestoreDefaults() {
  // Read first, since the flags are cleared below. The title must already exist when this runs.
  const bool fontAssigned = IsFontStored();
  FTitle->RestoreDefaults();
  FAssignedValues = TColumnValues();
  RefreshDefaultFont();
  FPickList.reset();
  FButtonStyle = cbsAuto;
  Changed(fontAssigned);
}

void TssColumn::DefineProperties(TFiler* Filer) {
  Filer->DefineProperty(
      u"PickList",
      [this](TReader& reader) {
        reader.ReadListBegin();
        TStrings* list = PickList();
        list->Clear();
        while (!reader.EndOfList()) {
          // Checked before the item is read, so a stream with too many entries stops at the limit
          // instead of filling memory. Each text is checked for length as well.
          if (list->Count() >= MaxStreamColumns) RefuseStream();
          const String item = reader.ReadString();
          CheckText(item);
          list->Add(item);
        }
        reader.ReadListEnd();
      },
      [this](TWriter& writer) {
        writer.WriteListBegin();
        // Uses FPickList without a null test: the writer is called only when the StoredPickList()
        // value passed below is true.
        for (Integer i = 0; i < FPickList->Count(); ++i) writer.WriteString(FPickList->Strings(i));
        writer.WriteListEnd();
      },
      StoredPickList());
}

// ---- TssDBGridColumns

TssDBGridColumns::TssDBGridColumns(TssCustomDBGrid* Grid, TssColumnClass ColumnClass)
    : TOwnedCollection(Grid,
                       [this](TCollection*) -> std::unique_ptr<TCollectionItem> {
                         // Reads FColumnClass when it runs, not when it is created. The base is
                         // constructed before that member, so no column may be added until this
                         // constructor has finished.
                         std::unique_ptr<TssColumn> column = FColumnClass(this);
                         column->CreateTitle();
                         return column;
                       }),
      FGrid(Grid),
      FColumnClass(std::move(ColumnClass)) {}

TssColumn* TssDBGridColumns::GetColumn(Integer Index) const { return static_cast<TssColumn*>(GetItem(Index)); }

void TssDBGridColumns::SetColumn(Integer Index, const TssColumn* Value) { GetColumn(Index)->Assign(Value); }

TssColumn* TssDBGridColumns::Add() { return static_cast<TssColumn*>(TCollection::Add()); }

TssColumn* TssDBGridColumns::AddAutomatic(Integer Index) {
  // Holds the notice back until FStored is cleared. Otherwise the grid would hear of the new
  // column while State() could still report customized columns.
  BeginUpdate();
  const auto end = ScopeExit([this] { EndUpdate(); });
  auto* column = static_cast<TssColumn*>(Insert(Index));
  column->FStored = false;
  return column;
}

// Only the first column is examined, so stored and automatic columns should not be mixed. An empty
// collection counts as default.
TDBGridColumnsState TssDBGridColumns::State() const {
  return Count() > 0 && GetColumn(0)->IsStored() ? csCustomized : csDefault;
}

void TssDBGridColumns::SetState(TDBGridColumnsState Value) {
  if (Value == csDefault) {
    Clear();
    return;
  }
  RebuildColumns();
}

void TssDBGridColumns::RebuildColumns() {
  TDataSet* dataSet = FGrid ? FGrid->DataLink()->DataSet() : nullptr;
  if (dataSet == nullptr) {
    Clear();
    return;
  }
  FGrid->BeginLayout();
  const auto end = ScopeExit([this] { FGrid->EndLayout(); });
  Clear();
  // Adds each object field's children directly after it, at every depth, which is the order
  // ParentColumn depends on.
  const std::function<void(const TFields&)> addFields = [&](const TFields& fields) {
    for (Integer i = 0; i < fields.Count(); ++i) {
      TField& field = fields[i];
      Add()->SetFieldName(field.FullName());
      if (auto* object = dynamic_cast<TObjectField*>(&field)) addFields(object->Fields());
    }
  };
  addFields(dataSet->Fields());
}

void TssDBGridColumns::RestoreDefaults() {
  BeginUpdate();
  const auto end = ScopeExit([this] { EndUpdate(); });
  for (Integer i = 0; i < Count(); ++i) GetColumn(i)->RestoreDefaults();
}

// Value is where the block's last column ends when moving forward and where its first column
// starts when moving back. A Value inside the block changes nothing.
void TssDBGridColumns::MoveBlock(Integer First, Integer Last, Integer Value) {
  Value = std::clamp(Value, 0, Count() - 1);
  if (Value >= First && Value <= Last) return;
  const Integer size = Last - First + 1;
  if (Value > Last) {
    // Each move takes the front column out and the next one slides into First. From A B C D E,
    // moving 0 to 1 to position 3 gives B C D A E and then C D A B E.
    for (Integer i = 0; i < size; ++i) MoveItem(GetItem(First), Value);
    return;
  }
  // Going back, the columns not yet moved keep their indexes, so both source and target advance:
  // from A B C D E, moving 2 to 3 to position 0 gives C A B D E and then C D A B E.
  for (Integer i = 0; i < size; ++i) MoveItem(GetItem(First + i), Value + i);
}

void TssDBGridColumns::Update(TCollectionItem* Item) {
  if (FGrid == nullptr || FGrid->ComponentState().Contains(csLoading)) return;
  // A null item stands for the whole collection, as after an insertion or the end of a batch, and
  // calls for a complete layout.
  if (Item == nullptr) {
    FGrid->RequestLayout();
    return;
  }
  FGrid->ColumnChanged(static_cast<TssColumn*>(Item));
}

void TssDBGridColumns::Deleting(TCollectionItem* Item) {
  if (FGrid != nullptr) FGrid->ColumnDeleted(static_cast<TssColumn*>(Item));
}

// Writes the collection marker, one property list per column and a closing end mark. ReadColumns
// expects exactly this sequence, so the two must be changed together.
void TssDBGridColumns::WriteColumns(TWriter& Writer) const {
  Writer.WriteValue(vaCollection);
  for (Integer i = 0; i < Count(); ++i) {
    Writer.WriteListBegin();
    Writer.WriteProperties(GetColumn(i));
    Writer.WriteListEnd();
  }
  Writer.WriteListEnd();
}

void TssDBGridColumns::ReadColumns(TReader& Reader) {
  if (Reader.ReadValue() != vaCollection) RefuseStream();
  BeginUpdate();
  const auto end = ScopeExit([this] { EndUpdate(); });
  // The old columns go before anything is read, so a refused stream leaves a partial collection.
  // LoadFromStream avoids that by reading into a separate one.
  Clear();
  while (!Reader.EndOfList()) {
    if (Count() >= MaxStreamColumns) RefuseStream();
    Reader.ReadListBegin();
    TssColumn* column = Add();
    while (!Reader.EndOfList()) Reader.ReadProperty(column);
    Reader.ReadListEnd();
    // The raw fields are checked, not the getters, which would answer with the grid's or the
    // field's defaults instead of what was read.
    CheckText(column->FFieldName);
    CheckText(column->FImeName);
    CheckText(column->Title()->FCaption);
    CheckText(column->FFont->Name());
    CheckText(column->Title()->FFont->Name());
  }
  Reader.ReadListEnd();
}

void TssDBGridColumns::SaveToStream(TStream& S) {
  // Only a component can be the root of a stream, so a wrapper carries the columns as its one
  // defined property.
  TColumnsWrapper wrapper(nullptr);
  wrapper.SetColumns(this);
  TWriter writer(S);
  writer.WriteRootComponent(&wrapper);
}

void TssDBGridColumns::SaveToFile(const String& FileName) {
  TFileStream stream(FileName, fmCreate);
  SaveToStream(stream);
}

void TssDBGridColumns::LoadFromStream(TStream& S) {
  std::unique_ptr<TssDBGridColumns> loaded =
      FGrid ? FGrid->CreateColumns() : std::make_unique<TssDBGridColumns>(nullptr, FColumnClass);
  TColumnsWrapper wrapper(nullptr);
  wrapper.SetColumns(loaded.get());
  // Read by hand rather than as a root component, so that the stream can make nothing but
  // the wrapper's columns: any other class, or any child component, is refused.
  TReader reader(S);
  reader.ReadSignature();
  if (reader.ReadStr() != u"TColumnsWrapper") RefuseStream();
  CheckText(reader.ReadStr());
  while (!reader.EndOfList()) reader.ReadProperty(&wrapper);
  // Closes the property list. The child list that follows must be empty, which the next check
  // enforces before its end mark is read.
  reader.ReadListEnd();
  if (!reader.EndOfList()) RefuseStream();
  reader.ReadListEnd();
  // Reached only after the whole stream has been read, so a refused one leaves the present columns
  // as they were.
  Assign(loaded.get());
}

void TssDBGridColumns::LoadFromFile(const String& FileName) {
  // Other programs may still read the file while it is loaded, but not write to it.
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(stream);
}

// ---- TColumnsWrapper

void TColumnsWrapper::DefineProperties(TFiler* Filer) {
  // The last argument keeps the writer from being called without columns. The property name is
  // part of the stream format, so changing it would make saved columns unreadable.
  Filer->DefineProperty(
      u"Columns", [this](TReader& reader) { FColumns->ReadColumns(reader); },
      [this](TWriter& writer) { FColumns->WriteColumns(writer); }, FColumns != nullptr);
}
