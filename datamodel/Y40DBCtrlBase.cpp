#include "datamodel/Y40DBCtrlBase.h"

#include <algorithm>

#include "datamodel/Y40DBCommon.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StringList.h"
#include "platform/win/FileUtils.h"

void TY40TableCounter::Increment() {
  IncrementChecked(FValue);
  NoteChange();
}

TY40DBCtrlBase::TY40DBCtrlBase(const String& DBPath, TY40TableCounter& Counter,
                               const String& Table, const String& KeyColumn, bool IsOldStyle,
                               const String& FileName)
    : FFBConnect(std::make_unique<ZOZConnectDataModule>()),
      FqryEdit(FFBConnect->ADEdit()),
      FqryView(FFBConnect->ADView()),
      FqryIsExist(FFBConnect->ADIsExist()),
      FPath(DBPath),
      FIsOldStyle(IsOldStyle),
      FCounter(Counter),
      FTable(Table),
      FKeyColumn(KeyColumn) {
  FFBConnect->SetDatabaseFullPath(IncludeTrailingPathDelimiter(FPath) + FileName);
  // The key is unique in the edit query and in the view: both navigate by it.
  for (TFDQuery* query : {&FqryEdit, &FqryView}) query->UpdateOptions().SetKeyFields(KeyColumn);
  // Each write reopens an old-style controller's queries before its rows are read again: the
  // row as stored need not come back with the update.
  FqryEdit.UpdateOptions().SetRefreshAfterUpdate(!IsOldStyle);
}

TY40DBCtrlBase::~TY40DBCtrlBase() {
  try {
    CloseQueries();
  } catch (...) {
    // Closing only releases statements; the module's end releases the rest.
  }
}

Integer TY40DBCtrlBase::HighestKeyOf(TFDQuery& Query) {
  Query.Close();
  Query.SQL().SetText(SqlSelectMax(FTable, FKeyColumn));
  try {
    Query.Prepare();
    Query.Open();
    TField& field = Query.FieldByName(u"MAXID");
    const Integer result = field.IsNull() ? 0 : field.AsInteger();
    Query.Close();
    Query.Unprepare();
    return result;
  } catch (...) {
    Query.Close();
    Query.Unprepare();
    throw;
  }
}

void TY40DBCtrlBase::ReadMaxId(bool OnEditQuery) {
  FMaxId = 0;
  FMaxId = HighestKeyOf(OnEditQuery ? FqryEdit : FqryView);
}

void TY40DBCtrlBase::ShareConnectionOf(ZOZConnectDataModule& Owner) {
  CloseQueries();
  FFBConnect->ShareConnectionOf(Owner);
}

void TY40DBCtrlBase::BindViewParams(TFDQuery&) {}

std::optional<TY40DBCtrlBase::TViewKeysShape> TY40DBCtrlBase::ViewKeysShape() { return std::nullopt; }

bool TY40DBCtrlBase::IsRefreshNeeded() const { return FNeedRefresh != FCounter.Value(); }

// The queries stay prepared: the next open reads in a snapshot of its own all the same, and
// finds its statements and fields without working them out again.
void TY40DBCtrlBase::CloseQueries() {
  FKeysBesideView = false;
  for (TFDQuery* query : {&FqryEdit, &FqryView, &FqryIsExist}) query->Close();
}

namespace {

// A query already given the text keeps its prepared statement; its parameters are bound anew.
void SetQueryText(TFDQuery& Query, const String& Text) {
  TStringList lines;
  lines.SetText(Text);
  if (Query.SQL().Text() != lines.Text()) Query.SQL().SetText(Text);
}

}  // namespace

void TY40DBCtrlBase::OpenQueries() {
  if (IsRefreshNeeded()) {
    CloseQueries();
    FCount.Clear();
    FNeedRefresh = FCounter.Value();
  }
  const bool editOpened = !FqryEdit.Active();
  if (editOpened) {
    SetQueryText(FqryEdit, SqlSelectOrdered(FTable, FKeyColumn));
    FqryEdit.Prepare();
    FqryEdit.Open();
  }
  if (!FqryView.Active()) {
    SetQueryText(FqryView, BuildViewSql());
    BindViewParams(FqryView);
    FqryView.Prepare();
    // Opened together, the two read in one snapshot: the view shows the rows the edit finds,
    // and the engine starts and ends one read transaction, not two.
    FqryView.SetSnapshotOf(editOpened ? &FqryEdit : nullptr);
    const auto ownSnapshotNext = ScopeExit([this] { FqryView.SetSnapshotOf(nullptr); });
    FqryView.Open();
  }
}

Integer TY40DBCtrlBase::ViewCount() {
  OpenQueries();
  if (FCount.IsNull()) FCount.SetAsInteger(CountView());
  return FCount.AsInteger();
}

Integer TY40DBCtrlBase::CountView() {
  const std::optional<TViewKeysShape> shape = ViewKeysShape();
  if (!shape) return CountRecords(FqryView);
  ReadViewKeys(*shape);
  return static_cast<Integer>(FViewKeys.size());
}

// The keys come from a statement of their own over the view's text, ordered as the view is.
void TY40DBCtrlBase::ReadViewKeys(const TViewKeysShape& Shape) {
  FKeysChanges.reset();
  FViewKeys.clear();
  String order;
  for (const String& column : Shape.OrderColumns) order += (order.empty() ? u" order by q." : u", q.") + column;
  const std::unique_ptr<TFDQuery> query = FFBConnect->CreateTmpQuery();
  query->SQL().SetText(u"select q." + FKeyColumn + u" from (" + BuildViewSql() + u") q" + order);
  BindViewParams(*query);
  // In the view's own snapshot: the keys are those of the rows the view shows.
  query->SetSnapshotOf(&FqryView);
  query->Open();
  for (; !query->Eof(); query->Next()) FViewKeys.push_back(query->Fields(0).Value());
  FKeysChanges = FCounter.Changes();
  FKeysBesideView = true;
}

bool TY40DBCtrlBase::HasViewKeys() const { return FKeysChanges == FCounter.Changes(); }

void TY40DBCtrlBase::NoteUncountedChange() { FCounter.NoteChange(); }

std::vector<TField*> TY40DBCtrlBase::ViewColumnFields() {
  std::vector<TField*> fields;
  if (const std::optional<TViewKeysShape> shape = ViewKeysShape()) {
    for (const String& column : shape->Columns) fields.push_back(&FqryEdit.FieldByName(column));
  }
  return fields;
}

namespace {

std::vector<TFieldValue> ValuesOf(const std::vector<TField*>& Fields) {
  std::vector<TFieldValue> values;
  values.reserve(Fields.size());
  for (TField* field : Fields) values.push_back(field->Value());
  return values;
}

}  // namespace

// The move itself tells whether the view has the row: counting the view again after every
// refresh would cost a pass over it for each row read. A view opened again after the keys
// were taken is read by key, since a move by place would sort it to find the place.
bool TY40DBCtrlBase::MoveViewTo(Integer Index) {
  if (Index < 0) return false;
  OpenQueries();
  if (HasViewKeys() && !FKeysBesideView) {
    if (Index >= static_cast<Integer>(FViewKeys.size())) return false;
    return FqryView.Locate(FKeyColumn, FViewKeys[static_cast<std::size_t>(Index)]);
  }
  if (!FCount.IsNull() && Index >= FCount.AsInteger()) return false;
  GotoRecNo(FqryView, Index + 1);
  return FqryView.RecNo() == Index + 1;
}

TY40RowSource TY40DBCtrlBase::LocateId(Integer Id) {
  return LocateKeys(FKeyColumn, {static_cast<Int64>(Id)});
}

TY40RowSource TY40DBCtrlBase::LocateKeys(const String& KeyFields, const std::vector<TFieldValue>& KeyValues) {
  OpenQueries();
  const bool inEdit = FqryEdit.Locate(KeyFields, KeyValues);
  const bool inView = FqryView.Locate(KeyFields, KeyValues);
  if (!inEdit) return TY40RowSource::rsNone;
  return inView ? TY40RowSource::rsView : TY40RowSource::rsEdit;
}

void TY40DBCtrlBase::IncrementCounter() { FCounter.Increment(); }

void TY40DBCtrlBase::CountOwnChange() {
  if (FIsOldStyle) {
    FCounter.Increment();
  } else {
    FCounter.NoteChange();
  }
}

void TY40DBCtrlBase::BeginSave(bool IsUpdate) {
  OpenQueries();
  if (IsUpdate) {
    FqryEdit.Edit();
  } else {
    FqryEdit.Append();
  }
}

void TY40DBCtrlBase::EndSave() {
  FqryEdit.Post();
  CountOwnChange();
}

void TY40DBCtrlBase::SaveEditRow(bool IsUpdate,
                                 const std::function<void(TFDQuery&)>& WriteColumns) {
  BeginSave(IsUpdate);
  try {
    const bool keyed = IsUpdate && HasViewKeys();
    const std::vector<TField*> viewFields = keyed ? ViewColumnFields() : std::vector<TField*>();
    const std::vector<TFieldValue> before = ValuesOf(viewFields);
    WriteColumns(FqryEdit);
    const bool keepsKeys = keyed && ValuesOf(viewFields) == before;
    EndSave();
    if (keepsKeys) FKeysChanges = FCounter.Changes();
  } catch (...) {
    const TFieldValue key = IsUpdate ? FqryEdit.FieldByName(FKeyColumn).Value() : TFieldValue();
    FqryEdit.Cancel();
    // A row deleted since the edit query's snapshot is written as nothing, without an error.
    if (IsUpdate && !TableHasKey(key)) return;
    throw;
  }
}

bool TY40DBCtrlBase::TableHasKey(const TFieldValue& Key) {
  const std::unique_ptr<TFDQuery> query = FFBConnect->CreateTmpQuery();
  query->SQL().SetText(u"select count(*) from " + FTable + u" where " + FKeyColumn + u" = :KEY");
  query->ParamByName(u"KEY").SetValue(Key);
  query->Open();
  return query->Fields(0).AsInteger() > 0;
}

void TY40DBCtrlBase::DeleteEditRow() {
  FqryEdit.Delete();
  CountOwnChange();
}

Integer TY40DBCtrlBase::NextIdFromMark(const TQvNum& Mark) {
  if (!Mark.IsNull() && Mark.AsInteger() > FMaxId) FMaxId = Mark.AsInteger();
  IncrementChecked(FMaxId);
  return FMaxId;
}

Integer TY40DBCtrlBase::NextIdFromMark(const TQvNum& Mark,
                                       const std::function<void(const TQvNum&)>& StoreMark) {
  const Integer id = NextIdFromMark(Mark);
  TQvNum mark;
  mark.SetAsInteger(id);
  StoreMark(mark);
  return id;
}

Integer TY40DBCtrlBase::TableMaxId() {
  const std::unique_ptr<TFDQuery> query = FFBConnect->CreateTmpQuery();
  return HighestKeyOf(*query);
}

Integer TY40DBCtrlBase::NextIdFromTable() {
  FMaxId = std::max(FMaxId, TableMaxId());
  IncrementChecked(FMaxId);
  return FMaxId;
}

Integer TY40DBCtrlBase::NextIdFromTableAndMark(
    const TQvNum& Mark, const std::function<void(const TQvNum&)>& StoreMark) {
  FMaxId = std::max(FMaxId, TableMaxId());
  return NextIdFromMark(Mark, StoreMark);
}

std::unique_ptr<TFDQuery> TY40DBCtrlBase::CreateBulkQuery() {
  CloseQueries();
  NoteUncountedChange();
  return FFBConnect->CreateTmpQuery();
}

void TY40DBCtrlBase::RunCounted(const std::function<void()>& Statements) {
  const auto counted = ScopeExit([this] { CountOwnChange(); });
  Statements();
}
