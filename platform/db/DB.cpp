/*
 * Keeps a window of record rows, the dataset state and the Bof and Eof flags on top of a record
 * cursor that a derived class supplies through the Internal methods. The row that fields read from
 * (FActiveRecord) may differ from the row the cursor stands on (FCursorBuffer); UpdateCursorPos
 * brings them together before a step that works on the cursor. A move ends a pending change, moves
 * the cursor, sets the ends, places the window and then tells the data sources through DataEvent.
 * The window is settled before that event, so a listener reading it sees the new position.
 */
#include "platform/db/DB.h"

#include <algorithm>
#include <typeinfo>
#include <utility>

#include "platform/db/DataSource.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/ScopeExit.h"

namespace {

// FieldValue returns a reference, so its answer for no record needs storage that outlives the
// call.
const TFieldValue kNull;

bool IsEditState(TDataSetState state) {
  return state == TDataSetState::dsEdit || state == TDataSetState::dsInsert;
}

// Depth first, each parent directly before its children; AddField numbers the fields in this
// order.
void AppendTree(TFields& list, const TFields& fields) {
  for (Integer i = 0; i < fields.Count(); ++i) {
    list.Add(&fields[i]);
    if (auto* object = dynamic_cast<TObjectField*>(&fields[i])) AppendTree(list, object->Fields());
  }
}

}  // namespace

TDataSet::TDataSet(TComponent* owner) : TComponent(owner), FFieldList(false) {}

// The loop relies on each SetDataSet(nullptr) taking its source out of FDataSources. Losing a
// source can resize the window, which calls the class's virtual methods while the dataset is
// active, so the derived destructor must have closed it by now.
TDataSet::~TDataSet() {
  while (!FDataSources.empty()) FDataSources.back()->SetDataSet(nullptr);
}

void TDataSet::SetActive(bool active) {
  if (active) {
    Open();
  } else {
    Close();
  }
}

// The state leaves dsInactive before InternalOpen because Fields and FindField refuse default
// fields while Active() is false. When InternalOpen throws, the dataset is inactive again and the
// default fields made so far are freed.
void TDataSet::Open() {
  if (Active()) return;
  // Opening: the class makes its fields and may look them up already.
  FState = TDataSetState::dsOpening;
  try {
    InternalOpen();
  } catch (...) {
    FState = TDataSetState::dsInactive;
    if (FDefaultFields) DestroyFields();
    throw;
  }
  FBof = true;
  FEof = false;
  FEofPending = true;
  ClearWindow();
  // Set directly, not through SetState, so that the sources hear of the open dataset after its
  // window is in place.
  FState = TDataSetState::dsBrowse;
  RebuildWindow(0);
  DataEvent(TDataEvent::deUpdateState);
}

// A pending change is dropped with InternalCancel alone, as the window is cleared anyway. The
// sources hear of the closing while the default fields still exist; SetFieldsAside may free them
// right after.
void TDataSet::Close() {
  if (!Active()) return;
  if (IsEditState(FState)) InternalCancel();
  InternalClose();
  FState = TDataSetState::dsInactive;
  SetEnds(true, true);
  ClearWindow();
  DataEvent(TDataEvent::deUpdateState);
  if (FDefaultFields) SetFieldsAside();
}

void TDataSet::ClearWindow() {
  FModified = false;
  FActiveRecord = 0;
  FCursorBuffer = 0;
  FFirstRecNo = 0;
  FRecordCount = 0;
  FNewBuffer = -1;
}

bool TDataSet::CanModify() { return Active() && InternalCanModify(); }

bool TDataSet::IsEmpty() {
  // A record being inserted counts, even when nothing is stored yet.
  if (FState == TDataSetState::dsInsert) return false;
  return !Active() || !InternalHasRecord();
}

bool TDataSet::Bof() { return FBof; }

bool TDataSet::Eof() {
  if (FEofPending) {
    FEofPending = false;
    FEof = !InternalHasRecord();
  }
  return FEof;
}

void TDataSet::First() {
  CheckBrowseMode();
  DoBeforeScroll();
  const bool any = InternalFirst();
  // On an empty dataset InternalFirst answers false and both ends are true.
  SetEnds(true, !any);
  RebuildWindow(0);
  DataEvent(TDataEvent::deDataSetChange);
  DoAfterScroll();
}

void TDataSet::Last() {
  CheckBrowseMode();
  DoBeforeScroll();
  const bool any = InternalLast();
  SetEnds(!any, true);
  // Asks for the bottom row; with fewer records than rows PlaceWindow starts at record 1 and the
  // last record sits higher.
  RebuildWindow(FBufferCount - 1);
  DataEvent(TDataEvent::deDataSetChange);
  DoAfterScroll();
}

// An end flag is set when the move falls short, not on reaching the last record. On record 8 of
// 10, MoveBy(5) moves 2, sets Eof and returns 2, while MoveBy(2) reaches the same record with Eof
// still false. A move of 0 records past an end still fires both scroll events but sends no data
// event.
Integer TDataSet::MoveBy(Integer distance) {
  CheckBrowseMode();
  if (distance == 0 || (distance > 0 && Eof()) || (distance < 0 && FBof)) return 0;
  UpdateCursorPos();
  DoBeforeScroll();
  const Integer moved = InternalHasRecord() ? InternalMoveBy(distance) : 0;
  if (moved != distance) {
    (distance > 0 ? FEof : FBof) = true;
  }
  if (moved != 0) {
    (distance > 0 ? FBof : FEof) = false;
    DataEvent(TDataEvent::deDataSetScroll, ShiftWindow(moved));
  }
  DoAfterScroll();
  return moved;
}

// Forwards, the target is cut to the records there are: from 8 by 5 with 10 records,
// InternalCountTo(13) gives 10 and the answer is 2. Backwards it stops at record 1 and needs no
// count.
Integer TDataSet::InternalMoveBy(Integer distance) {
  const Integer from = InternalRecNo();
  const Integer target = std::max<Integer>(1, from + distance);
  const Integer reached = distance > 0 ? InternalCountTo(target) : target;
  if (reached == from || !InternalGotoRecNo(reached)) return 0;
  return reached - from;
}

Integer TDataSet::RecNo() {
  if (!Active()) return 0;
  // The number comes from the window here, without moving the cursor; for the row being inserted
  // it is 0.
  if (FActiveRecord != FCursorBuffer && FFirstRecNo > 0) return RecNoOfBuffer(FActiveRecord);
  if (!InternalHasRecord()) return 0;
  return InternalRecNo();
}

void TDataSet::SetRecNo(Integer recNo) {
  CheckBrowseMode();
  DoBeforeScroll();
  if (InternalGotoRecNo(recNo)) CursorJumped();
  DoAfterScroll();
}

Integer TDataSet::RecordCount() { return Active() ? InternalRecordCount() : 0; }

void TDataSet::Edit() {
  CheckActive();
  if (IsEditState(FState)) return;
  if (!InternalHasRecord()) {
    Append();
    return;
  }
  if (!InternalCanModify()) throw EFDException(u"The dataset is read-only");
  // Must come before SetState: in an edit state UpdateCursorPos does nothing, and InternalEdit
  // would change the cursor's record instead of the active one.
  UpdateCursorPos();
  InternalEdit();
  FModified = false;
  SetState(TDataSetState::dsEdit);
  DataEvent(TDataEvent::deRecordChange, 0);
}

void TDataSet::Insert() { BeginInsert(false); }

void TDataSet::Append() { BeginInsert(true); }

void TDataSet::BeginInsert(bool append) {
  CheckBrowseMode();
  if (!InternalCanModify()) throw EFDException(u"The dataset is read-only");
  // An insert goes before the active record, so the cursor has to stand there. An append takes the
  // cursor to the last record by itself.
  if (!append) UpdateCursorPos();
  DoBeforeScroll();
  InternalInsert(append);
  // PlaceInsertWindow reads this just below, and Cancel reads it later.
  FAppending = append;
  FModified = false;
  // An appended record stands past the last one: Eof, as the platform's datasets answer.
  SetEnds(false, append);
  PlaceInsertWindow(append ? FBufferCount - 1 : FActiveRecord);
  SetState(TDataSetState::dsInsert);
  DataEvent(TDataEvent::deDataSetChange);
  DoAfterScroll();
}

// The links' edits are collected before InternalPost. If either step throws, the state, FNewBuffer
// and FModified are not reset, so the change can be corrected and posted again or cancelled.
void TDataSet::Post() {
  CheckActive();
  if (!IsEditState(FState)) throw EFDException(u"The dataset is not in edit or insert mode");
  UpdateRecord();
  const bool inserted = FState == TDataSetState::dsInsert;
  const Integer place = FActiveRecord;
  InternalPost();
  FNewBuffer = -1;
  FModified = false;
  // Append had set Eof for the pending record; once written it is an ordinary current record. An
  // edit leaves both flags as they were.
  if (inserted) {
    FBof = false;
    FEof = false;
  }
  FActiveRecord = place;
  RebuildWindow(place);
  SetState(TDataSetState::dsBrowse);
  DataEvent(TDataEvent::deDataSetChange);
}

// Only a cancelled insert rebuilds the window, because an edit added no row.
void TDataSet::Cancel() {
  if (!IsEditState(FState)) return;
  const bool inserting = FState == TDataSetState::dsInsert;
  const Integer place = FActiveRecord;
  InternalCancel();
  FNewBuffer = -1;
  FModified = false;
  if (inserting) {
    // The last stored record is one row above the appended one. On an empty dataset this gives -1,
    // which RebuildWindow turns into 0.
    FActiveRecord = FAppending ? place - 1 : place;
    RebuildWindow(FActiveRecord);
  }
  SetState(TDataSetState::dsBrowse);
  DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::Delete() {
  CheckActive();
  if (FState == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  // Drops a pending edit without posting it; does nothing in browse state.
  Cancel();
  if (!InternalHasRecord()) throw EFDException(u"Cannot delete from an empty dataset");
  if (!InternalCanModify()) throw EFDException(u"The dataset is read-only");
  UpdateCursorPos();
  const Integer place = FActiveRecord;
  DoBeforeScroll();
  InternalDelete();
  SetEnds(!InternalHasRecord(), !InternalHasRecord());
  RebuildWindow(place);
  DataEvent(TDataEvent::deDataSetChange);
  DoAfterScroll();
}

void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(TDataEvent::deCheckBrowseMode);
  if (!IsEditState(FState)) return;
  // The links write their edits first, since such a write can set FModified and so turn a cancel
  // into a post.
  UpdateRecord();
  if (FModified) {
    Post();
  } else {
    Cancel();
  }
}

void TDataSet::UpdateRecord() {
  if (!IsEditState(FState)) throw EFDException(u"The dataset is not in edit or insert mode");
  DataEvent(TDataEvent::deUpdateRecord);
}

TBookmark TDataSet::Bookmark() {
  if (!Active()) return {};
  if (FState == TDataSetState::dsInsert && FActiveRecord == FNewBuffer) return {};
  // UpdateCursorPos does nothing during a change, so another row needs the visit that
  // ChangeWindowBookmark makes.
  if (IsEditState(FState) && FActiveRecord != FCursorBuffer) return ChangeWindowBookmark();
  UpdateCursorPos();
  if (!InternalHasRecord()) return {};
  return InternalBookmark();
}

TBookmark TDataSet::ChangeWindowBookmark() {
  // The change belongs to the cursor's record: the cursor visits the row and comes back.
  const Integer cursor = InternalRecNo();
  const Integer recNo = RecNoOfBuffer(FActiveRecord);
  if (recNo <= 0 || !InternalGotoRecNo(recNo)) return {};
  // Runs after the returned bookmark has been built, and also when InternalBookmark throws.
  const auto back = ScopeExit([this, cursor] { InternalGotoRecNo(cursor); });
  return InternalBookmark();
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  CheckBrowseMode();
  DoBeforeScroll();
  if (bookmark.empty() || !InternalGotoBookmark(bookmark)) {
    throw EDatabaseError(u"Record not found: the bookmark's record is not in the dataset");
  }
  SetEnds(false, false);
  WindowAfterJump();
  DoAfterScroll();
}

bool TDataSet::BookmarkValid(const TBookmark& bookmark) {
  return Active() && !bookmark.empty() && InternalBookmarkValid(bookmark);
}

Integer TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) {
  // With an empty a and a filled b this gives 0 - 1 = -1; two empty bookmarks compare equal.
  if (a.empty() || b.empty()) return static_cast<Integer>(!a.empty()) - static_cast<Integer>(!b.empty());
  return InternalCompareBookmarks(a, b);
}

void TDataSet::Resync() {
  CheckActive();
  if (IsEditState(FState)) return;
  UpdateCursorPos();
  RebuildWindow(FActiveRecord);
  DataEvent(TDataEvent::deDataSetChange);
}

// During a change the cursor must stay on the changed record, so nothing moves. FCursorBuffer
// follows only when the cursor really got there; otherwise the two rows stay apart.
void TDataSet::UpdateCursorPos() {
  if (!Active() || FActiveRecord == FCursorBuffer || IsEditState(FState)) return;
  const Integer recNo = RecNoOfBuffer(FActiveRecord);
  if (recNo > 0 && InternalGotoRecNo(recNo)) FCursorBuffer = FActiveRecord;
}

void TDataSet::DisableControls() {
  // Only the outermost call records what the links last heard.
  if (FDisableCount++ > 0) return;
  FDisabledActive = Active();
  FDisabledState = FState;
}

void TDataSet::EnableControls() {
  // An unmatched call is ignored and cannot take the depth below 0. The count reaches 0 before the
  // events below, or DataEvent would drop them.
  if (FDisableCount == 0 || --FDisableCount > 0) return;
  if (FDisabledActive != Active() || FDisabledState != FState) DataEvent(TDataEvent::deUpdateState);
  if (Active()) DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::SetFiltered(bool value) {
  if (value == FFiltered) return;
  // Set before the check, which reads the new value; a text that cannot be evaluated then raises
  // and the old value comes back.
  FFiltered = value;
  try {
    CheckFilterText();
    RefreshAfterFilter();
  } catch (...) {
    FFiltered = !value;
    throw;
  }
}

void TDataSet::SetFilter(const String& value) {
  const String old = FFilter;
  FFilter = value;
  try {
    CheckFilterText();
    if (FFiltered) RefreshAfterFilter();
  } catch (...) {
    FFilter = old;
    throw;
  }
}

void TDataSet::SetOnFilterRecord(TFilterRecordEvent event) {
  FOnFilterRecord = std::move(event);
  if (FFiltered) RefreshAfterFilter();
}

// Shows the records anew from the first accepted one. The scroll events do not fire for this move.
void TDataSet::RefreshAfterFilter() {
  if (!Active()) return;
  CheckBrowseMode();
  FilterChanged();
  const bool any = InternalFirst();
  SetEnds(true, !any);
  RebuildWindow(0);
  DataEvent(TDataEvent::deDataSetChange);
}

void TDataSet::CheckFilterText() const {
  if (FFiltered && !FFilter.empty()) {
    throw EDatabaseError(u"Filter texts are not evaluated: filter the records with OnFilterRecord");
  }
}

// In state dsFilter FieldValue reads the cursor's record, so the handler sees the candidate and
// not the window's active row. The former state returns even when the handler throws, and a record
// passes unless the handler sets accept to false.
bool TDataSet::RecordAccepted() {
  if (!FFiltered || !FOnFilterRecord) return true;
  const TDataSetState state = FState;
  FState = TDataSetState::dsFilter;
  auto restore = ScopeExit([&] { FState = state; });
  bool accept = true;
  FOnFilterRecord(this, accept);
  return accept;
}

TFields& TDataSet::Fields() {
  if (!Active() && FDefaultFields) {
    throw EFDException(u"Cannot perform this operation on a closed dataset");
  }
  return FFields;
}

TField* TDataSet::FindField(const String& fieldName) const {
  if (!Active() && FDefaultFields) {
    throw EFDException(u"Cannot perform this operation on a closed dataset");
  }
  TField* field = FFields.FindField(fieldName);
  return field != nullptr ? field : FFieldList.FindField(fieldName, true);
}

TField& TDataSet::FieldByName(const String& fieldName) const {
  TField* field = FindField(fieldName);
  if (field == nullptr) throw EFieldNotFound(FieldNotFoundMessage(fieldName, FFields));
  return *field;
}

Integer TDataSet::WindowRecordCount() {
  // A window of one row does not keep FRecordCount up to date, as RebuildWindow returns early for
  // it, so the count is worked out here.
  if (FBufferCount > 1) return FRecordCount;
  if (FState == TDataSetState::dsInsert) return 1;
  return Active() && InternalHasRecord() ? 1 : 0;
}

// An index outside the window is ignored. The cursor stays behind until UpdateCursorPos.
void TDataSet::SetActiveRecord(Integer index) {
  if (index < 0 || index >= WindowRecordCount()) return;
  FActiveRecord = index;
}

void TDataSet::FocusField(TField* field) {
  TField* wanted = field;
  // Passes the address of a local pointer, unlike FieldChanged, which passes the field itself. It
  // is valid only during the event.
  DataEvent(TDataEvent::deFocusControl, reinterpret_cast<std::intptr_t>(&wanted));
}

void TDataSet::FieldChanged(TField* field) {
  DataEvent(TDataEvent::deFieldChange, reinterpret_cast<std::intptr_t>(field));
}

void TDataSet::FieldsLayoutChanged() { DataEvent(TDataEvent::deLayoutChange); }

// Takes ownership. An object field must be added before its children, because a top-level field
// enters FFieldList alone.
TField& TDataSet::AddField(std::unique_ptr<TField> field) {
  TField& added = *field;
  FOwnedFields.push_back(std::move(field));
  TObjectField* parent = added.ParentField();
  if (parent == nullptr) {
    FFields.Add(&added);
    FFieldList.Add(&added);
    added.FFieldNo = FFieldList.Count();
    return added;
  }
  // A child lands in the middle of the list, so all numbers are given anew: with A and B as 1 and
  // 2, a child C of A gives A 1, C 2, B 3.
  parent->FFields.Add(&added);
  FFieldList.Clear();
  AppendTree(FFieldList, FFields);
  // Values are kept in FieldList order: fields are only added before there are records.
  for (Integer i = 0; i < FFieldList.Count(); ++i) FFieldList[i].FFieldNo = i + 1;
  return added;
}

// Only the order of FFieldList changes. FFieldNo stays, because the records' values are found by
// it.
void TDataSet::FieldMoved() {
  FFieldList.Clear();
  AppendTree(FFieldList, FFields);
  DataEvent(TDataEvent::deLayoutChange);
}

// The lists hold plain pointers to the owned fields, so they are emptied first.
void TDataSet::DestroyFields() {
  FFields.Clear();
  FFieldList.Clear();
  FOwnedFields.clear();
  FFieldsAside.clear();
}

// Fields that a data source shows, or whose end a component is to hear of, are destroyed, so
// that it hears that they are gone; object fields, whose children hang below them, too.
void TDataSet::SetFieldsAside() {
  const bool plain = std::all_of(FOwnedFields.begin(), FOwnedFields.end(), [](const std::unique_ptr<TField>& field) {
    const TField& f = *field;
    // A field of exactly the class TField cannot be an object field; the cheap comparison spares
    // it the dynamic_cast.
    const bool objectField = typeid(f) != typeid(TField) && dynamic_cast<const TObjectField*>(&f) != nullptr;
    return f.ParentField() == nullptr && !objectField && !f.HasFreeNotifications();
  });
  if (!FDataSources.empty() || !plain) return DestroyFields();
  FFields.Clear();
  FFieldList.Clear();
  FFieldsAside = std::move(FOwnedFields);
  FOwnedFields.clear();
}

std::vector<std::unique_ptr<TField>> TDataSet::TakeFieldsAside() { return std::exchange(FFieldsAside, {}); }

// Expects empty field lists, as SetFieldsAside leaves them; the fields then get the numbers 1, 2,
// 3 and so on in their old order.
void TDataSet::AddFieldsAgain(std::vector<std::unique_ptr<TField>> fields) {
  FOwnedFields.reserve(FOwnedFields.size() + fields.size());
  for (std::unique_ptr<TField>& field : fields) {
    field->FSettings = TField::TSettings();
    field->SetTag(0);
    AddField(std::move(field));
  }
}

void TDataSet::CursorJumped() {
  SetEnds(false, false);
  WindowAfterJump();
}

void TDataSet::SetEnds(bool bof, bool eof) {
  FBof = bof;
  FEof = eof;
  // Otherwise the next Eof() would overwrite the flag just set.
  FEofPending = false;
}

void TDataSet::DoBeforeScroll() {
  if (FBeforeScroll) FBeforeScroll(this);
}

void TDataSet::DoAfterScroll() {
  if (FAfterScroll) FAfterScroll(this);
}

// The order of the tests matters: filtering reads the cursor whatever the window shows, and the
// changed record reads its edit buffer before the stored value is considered. Other rows are read
// by record number, leaving the cursor where it is.
const TFieldValue& TDataSet::FieldValue(Integer fieldNo) {
  if (FState == TDataSetState::dsFilter) return CursorValue(fieldNo);
  if (FState == TDataSetState::dsInsert && FActiveRecord == FNewBuffer) return EditValue(fieldNo);
  if (FState == TDataSetState::dsEdit && FActiveRecord == FCursorBuffer) return EditValue(fieldNo);
  if (!Active()) return kNull;
  if (FActiveRecord == FCursorBuffer) return CursorValue(fieldNo);
  const Integer recNo = RecNoOfBuffer(FActiveRecord);
  return recNo > 0 ? RecordValue(recNo, fieldNo) : kNull;
}

void TDataSet::SetFieldValue(TField& field, TFieldValue value) {
  if (!IsEditState(FState)) throw EFDException(u"The dataset is not in edit or insert mode");
  if (field.ReadOnly() || field.FieldKind() != fkData) {
    throw EFDException(u"Field '" + field.FieldName() + u"' cannot be modified");
  }
  // May raise; the record is then not marked as modified and no link is told.
  SetEditValue(field.FieldNo(), std::move(value));
  FModified = true;
  FieldChanged(&field);
}

bool TDataSet::CanModifyField(const TField& field) {
  return CanModify() && InternalFieldCanModify(field.FieldNo());
}

void TDataSet::CheckActive() const {
  if (!Active()) throw EFDException(u"Cannot perform this operation on a closed dataset");
}

// While controls are disabled the event is dropped, requests such as deUpdateRecord included. The
// copy keeps the loop valid when a listener attaches or detaches a source.
void TDataSet::DataEvent(TDataEvent event, std::intptr_t info) {
  if (ControlsDisabled()) return;
  const std::vector<TDataSource*> sources = FDataSources;
  for (TDataSource* source : sources) source->DataEvent(event, info);
}

void TDataSet::SetState(TDataSetState state) {
  if (state == FState) return;
  FState = state;
  DataEvent(TDataEvent::deUpdateState);
}

void TDataSet::RebuildWindow(Integer place) {
  // A single row is the cursor itself, so no record is fetched or counted here.
  if (FBufferCount == 1) {
    FActiveRecord = 0;
    FCursorBuffer = 0;
    FFirstRecNo = 0;
    return;
  }
  if (!Active() || !InternalHasRecord()) {
    FFirstRecNo = 1;
    FRecordCount = 0;
    FActiveRecord = 0;
    FCursorBuffer = 0;
    return;
  }
  PlaceWindow(InternalRecNo(), std::clamp<Integer>(place, 0, FBufferCount - 1));
}

void TDataSet::PlaceWindow(Integer recNo, Integer place) {
  Integer first = std::max<Integer>(1, recNo - place);
  const Integer last = InternalCountTo(first + FBufferCount - 1);
  // Near the end the window slides back to stay full. With 5 rows, 10 records, record 9 and place
  // 1, first is 8 and only 3 rows fill, so first becomes 6 and record 9 is in row 3.
  if (last - first + 1 < FBufferCount) first = std::max<Integer>(1, last - FBufferCount + 1);
  FFirstRecNo = first;
  FRecordCount = last - first + 1;
  FActiveRecord = recNo - first;
  FCursorBuffer = FActiveRecord;
}

void TDataSet::PlaceInsertWindow(Integer place) {
  if (FBufferCount == 1 || !InternalHasRecord()) {
    FFirstRecNo = 1;
    FRecordCount = 1;
    FNewBuffer = 0;
    FActiveRecord = 0;
    // A row outside the window, so that the new record is never taken for the cursor's.
    FCursorBuffer = FAppending ? -1 : 1;
    return;
  }
  const Integer recNo = InternalRecNo();
  if (FAppending) {
    // Leaves the bottom row for the new record. With 10 records and 4 rows the window is 8, 9, 10,
    // new: FNewBuffer is 3 and the cursor's row 2.
    FFirstRecNo = std::max<Integer>(1, recNo - FBufferCount + 2);
    FRecordCount = recNo - FFirstRecNo + 2;
    FNewBuffer = FRecordCount - 1;
    FCursorBuffer = FNewBuffer - 1;
  } else {
    // Inserting before record 6 of 10 with 4 rows and place 1 shows 5, new, 6, 7: two records fit
    // after the new one and the cursor's row is 2. With place 3 the new record is the bottom row
    // and the cursor's row is 4, just outside the window.
    FFirstRecNo = std::max<Integer>(1, recNo - std::clamp<Integer>(place, 0, FBufferCount - 1));
    FNewBuffer = recNo - FFirstRecNo;
    const Integer after = InternalCountTo(FFirstRecNo + FBufferCount - 2) - recNo + 1;
    FRecordCount = std::min<Integer>(FBufferCount, FNewBuffer + 1 + after);
    FCursorBuffer = FNewBuffer + 1;
  }
  FActiveRecord = FNewBuffer;
}

// Answers how far the window's first record moved. With 5 rows from record 1 and the bottom row
// active, a move by 1 goes to record 6, the window starts at 2 and the answer is 1.
Integer TDataSet::ShiftWindow(Integer moved) {
  if (FBufferCount == 1) return moved;
  const Integer active = FActiveRecord + moved;
  if (active >= 0 && active < FRecordCount) {
    FActiveRecord = active;
    FCursorBuffer = active;
    return 0;
  }
  const Integer oldFirst = FFirstRecNo;
  PlaceWindow(FFirstRecNo + active, active < 0 ? 0 : FBufferCount - 1);
  return FFirstRecNo - oldFirst;
}

void TDataSet::WindowAfterJump() {
  if (FBufferCount > 1) {
    const Integer recNo = InternalRecNo();
    if (recNo >= FFirstRecNo && recNo < FFirstRecNo + FRecordCount) {
      FActiveRecord = recNo - FFirstRecNo;
      FCursorBuffer = FActiveRecord;
      DataEvent(TDataEvent::deDataSetScroll, 0);
      return;
    }
    PlaceWindow(recNo, (FBufferCount - 1) / 2);
  }
  DataEvent(TDataEvent::deDataSetChange);
}

// The new row has no number, and the rows below it are one place further down: in 5, new, 6, 7 row
// 2 is 5 + 2 - 1 = 6.
Integer TDataSet::RecNoOfBuffer(Integer index) const {
  if (FNewBuffer < 0 || index < FNewBuffer) return FFirstRecNo + index;
  if (index == FNewBuffer) return 0;
  return FFirstRecNo + index - 1;
}

void TDataSet::UpdateBufferCount() {
  Integer count = 1;
  for (const TDataSource* source : FDataSources) {
    for (const TDataLink* link : source->DataLinks()) count = std::max(count, link->BufferCount());
  }
  if (count == FBufferCount) return;
  // The window is rebuilt around the cursor's record, so the cursor first goes to the active one,
  // while the old window can still tell its number.
  if (Active() && !IsEditState(FState)) UpdateCursorPos();
  const Integer place = FActiveRecord;
  const Integer previous = FBufferCount;
  FBufferCount = count;
  if (!Active()) return;
  // A window that cannot be read again stays as it was, whole.
  try {
    if (FState == TDataSetState::dsInsert) {
      PlaceInsertWindow(place);
    } else {
      RebuildWindow(place);
    }
  } catch (...) {
    FBufferCount = previous;
    throw;
  }
  for (TDataSource* source : FDataSources) {
    for (TDataLink* link : source->DataLinks()) link->UpdateRange();
  }
}

void TDataSet::AddDataSource(TDataSource* source) {
  FDataSources.push_back(source);
  UpdateBufferCount();
}

void TDataSet::RemoveDataSource(TDataSource* source) {
  std::erase(FDataSources, source);
  UpdateBufferCount();
}
