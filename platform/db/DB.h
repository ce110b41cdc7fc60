#pragma once
// The platform's abstract dataset, the model that data-aware controls rely on. A dataset
// class (the Firebird dataset, the in-memory table) gives a cursor over its records; this
// class keeps the record window, the state, the events and the links on top of it.
//
// Our rules of the model:
// - Records are numbered from 1 in the dataset's order, after its filter.
// - The window holds up to BufferCount records around the current one (BufferCount is the
//   largest of the attached links' buffer counts, 1 without links). ActiveRecord is the
//   current record's place in the window, within 0 .. RecordCount - 1 of the window.
// - MoveBy (Next, Prior) moves the current record inside the window without moving the
//   window; a move past the window's end shifts the window so that the current record is its
//   last, a move past its start so that it is its first. The links hear DataSetScrolled with
//   the number of records the window shifted (0 for a move inside it).
// - First puts the window at the first record, Last at the last (the current record ends
//   the window). A jump to a record (RecNo, GotoBookmark, Locate) inside the window only moves
//   ActiveRecord (DataSetScrolled(0)); a jump outside it centres the window on the record
//   and the links hear DataSetChanged. Resync rebuilds the window, keeping the current
//   record's place in it where the records allow, and sends DataSetChanged.
// - Setting ActiveRecord (a link does it to read another record of its window) switches the
//   record that the fields read from; it moves no window, sends nothing and fires no scroll
//   event. That record is then the current one: the next move starts from it.
// - Events around changes, in this order:
//     Edit:    state dsEdit (EditingChanged), RecordChanged(nullptr).
//     Insert:  BeforeScroll; the new record takes the current place in the window, the
//              records after it move down; state dsInsert (EditingChanged); DataSetChanged;
//              AfterScroll.
//     Append:  BeforeScroll; the window moves to the end, the new record after the last
//              (Eof is true while it is pending); state dsInsert (EditingChanged);
//              DataSetChanged; AfterScroll.
//     Post:    UpdateData of every link (UpdateRecord); the record is written; state dsBrowse
//              (EditingChanged); the window is rebuilt with the written record current, in the
//              same place; DataSetChanged.
//     Cancel:  state dsBrowse (EditingChanged); the window is rebuilt (a cancelled new record
//              leaves the record that was at its place, or the last one, current);
//              DataSetChanged.
//     Delete:  BeforeScroll; the record is deleted; the window is rebuilt, the next record
//              (the last one when the deleted record was the last) current; DataSetChanged;
//              AfterScroll.
//   Moves: BeforeScroll, the move, DataSetScrolled or DataSetChanged, AfterScroll; nothing at
//   all for a move that cannot start (Next at Eof, Prior at Bof).
// - DisableControls holds every event to the links (they are counted, not lost: a link's
//   state is told again), EnableControls at the last level tells a change of activity
//   (ActiveChanged) or of state (EditingChanged) that happened meanwhile, then sends one
//   DataSetChanged while the dataset is open. The scroll events still fire.
// - Moving first ends a pending change: CheckBrowseMode posts a modified record and cancels an
//   untouched one. Closing drops it.
// - Growing or shrinking a link's BufferCount rebuilds the window at once, without events:
//   the link that asked reads its new window.
// - Bookmarks are byte strings of the dataset class; they stay valid while their record is
//   in the dataset, whatever is inserted or deleted meanwhile.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/db/Field.h"
#include "platform/db/MethodEvent.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"

enum class TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsBlockRead,
  dsInternalCalc,
  dsOpening
};

// What a dataset tells its data sources and links.
enum class TDataEvent {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  deFocusControl
};

using TBookmark = std::vector<std::uint8_t>;

class TDataSet;
class TDataSource;
class TDataLink;

using TDataSetNotifyEvent = TMethodEvent<TDataSet*>;
using TFilterRecordEvent = TMethodEvent<TDataSet*, bool&>;

class TDataSet : public TComponent {
  CLASS_INFO(TDataSet, TComponent)

 public:
  explicit TDataSet(TComponent* owner = nullptr);
  ~TDataSet() override;

  bool Active() const { return FState != TDataSetState::dsInactive; }
  void SetActive(bool active);
  // Nothing when already open.
  void Open();
  // Ends a pending change first (CheckBrowseMode would post it: Close drops it).
  void Close();
  TDataSetState State() const { return FState; }

  // Only forward moves (never for these datasets).
  virtual bool IsUnidirectional() const { return false; }
  // RecNo and RecordCount are exact and cheap: the dataset knows every record's number.
  virtual bool IsSequenced() { return true; }
  // The fields were made from the records' structure at Open (not by code).
  bool DefaultFields() const { return FDefaultFields; }
  // Object fields are shown as trees (their children under them) rather than flat.
  bool ObjectView() const { return FObjectView; }
  void SetObjectView(bool value) { FObjectView = value; }
  // Open, and the dataset class accepts changes.
  bool CanModify();
  // A field was set since Edit, Insert or Append.
  bool Modified() const { return FModified; }
  bool IsEmpty();

  // ---- Moving.
  bool Bof();
  bool Eof();
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves as far as there are records; answers the distance moved (negative backwards).
  Integer MoveBy(Integer distance);
  // The current record's number from 1; 0 on an empty or closed dataset; -1 would mean not
  // known (no dataset of this layer answers it). Writing a number outside the records moves
  // nothing.
  Integer RecNo();
  void SetRecNo(Integer recNo);
  // Every record, after the filter; 0 on a closed dataset.
  Integer RecordCount();

  // ---- Changing.
  // Edit on an empty dataset appends. A Post that fails leaves the change pending until
  // Cancel.
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  // Posts a modified record, cancels an untouched one; nothing in browse state.
  void CheckBrowseMode();
  // The links write their pending edits into the fields (UpdateData).
  void UpdateRecord();

  // ---- Bookmarks.
  // The current record's bookmark; empty on an empty or closed dataset and for a record
  // being inserted. During a change another row of the window (ActiveRecord) answers its own
  // bookmark while the cursor stays on the changed record.
  TBookmark Bookmark();
  void SetBookmark(const TBookmark& bookmark) { GotoBookmark(bookmark); }
  // Raises EDatabaseError when the record is not in the dataset any more.
  void GotoBookmark(const TBookmark& bookmark);
  bool BookmarkValid(const TBookmark& bookmark);
  // Negative, 0 or positive as a's record comes before, is or comes after b's; an empty
  // bookmark comes first.
  Integer CompareBookmarks(const TBookmark& a, const TBookmark& b);
  // Nothing while a change is pending.
  void Resync();
  // Makes the dataset class's cursor follow the current record (after ActiveRecord moved).
  void UpdateCursorPos();

  // ---- Controls.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }

  const TDataSetNotifyEvent& BeforeScroll() const { return FBeforeScroll; }
  void SetBeforeScroll(TDataSetNotifyEvent event) { FBeforeScroll = std::move(event); }
  const TDataSetNotifyEvent& AfterScroll() const { return FAfterScroll; }
  void SetAfterScroll(TDataSetNotifyEvent event) { FAfterScroll = std::move(event); }

  // ---- Filter. A filter handler is asked for each record while Filtered is on; filter
  // texts are kept but not evaluated: turning Filtered on with a text raises EDatabaseError.
  bool Filtered() const { return FFiltered; }
  void SetFiltered(bool value);
  const String& Filter() const { return FFilter; }
  void SetFilter(const String& value);
  const TFilterRecordEvent& OnFilterRecord() const { return FOnFilterRecord; }
  void SetOnFilterRecord(TFilterRecordEvent event);

  // ---- Fields. Fields are the top-level fields; FieldList every field, object fields'
  // children after their parent. Default fields exist while the dataset is open: Fields
  // raises EFDException on a closed dataset with default fields.
  TFields& Fields();
  TField& Fields(Integer index) { return Fields()[index]; }
  Integer FieldCount() const { return FFields.Count(); }
  const TFields& FieldList() const { return FFieldList; }
  // By name among the fields, then by full name among all of them; nullptr when none.
  TField* FindField(const String& fieldName) const;
  // EFieldNotFound (an EDatabaseError) when there is no such field.
  TField& FieldByName(const String& fieldName) const;

  // ---- For the data-aware machinery.
  // The record window (see the rules above).
  Integer BufferCount() const { return FBufferCount; }
  Integer WindowRecordCount();
  Integer ActiveRecord() const { return FActiveRecord; }
  void SetActiveRecord(Integer index);
  // A field asks its controls to take the focus (FocusControl of the links).
  void FocusField(TField* field);
  // A field's value changed in the edit buffer (RecordChanged(field) of the links).
  void FieldChanged(TField* field);
  // The fields' layout changed (LayoutChanged of the links).
  void FieldsLayoutChanged();
  // Whether an empty text written into a text field becomes NULL.
  virtual bool EmptyTextIsNull() const { return false; }

 protected:
  // ---- What a dataset class gives: a cursor over its records.
  // Opening makes the default fields (AddField) when the class has no fields of its own.
  // A class's destructor closes the dataset itself: the base cannot reach InternalClose.
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  // Whether the cursor stands on a record.
  virtual bool InternalHasRecord() = 0;
  // Each move answers whether there is such a record; the cursor stays where it was if not.
  virtual bool InternalFirst() = 0;
  virtual bool InternalLast() = 0;
  virtual bool InternalGotoRecNo(Integer recNo) = 0;
  // The cursor record's number from 1 (only while it stands on one).
  virtual Integer InternalRecNo() = 0;
  virtual Integer InternalRecordCount() = 0;
  // min(the number of records, limit); fetches no further than needed.
  virtual Integer InternalCountTo(Integer limit) = 0;
  // Moves by distance records, as far as there are; answers the distance moved.
  virtual Integer InternalMoveBy(Integer distance);
  // A field's value in the cursor's record, in another record (by number), and in the
  // record being changed. fieldNo counts from 1 over FieldList.
  virtual const TFieldValue& CursorValue(Integer fieldNo) = 0;
  virtual const TFieldValue& RecordValue(Integer recNo, Integer fieldNo) = 0;
  virtual const TFieldValue& EditValue(Integer fieldNo) = 0;
  // Writes into the record being changed; raises when the field cannot take it.
  virtual void SetEditValue(Integer fieldNo, TFieldValue value) = 0;
  virtual bool InternalCanModify() { return true; }
  // Whether the record's field can be written (a computed column cannot).
  virtual bool InternalFieldCanModify(Integer /*fieldNo*/) { return true; }
  // Begins a change of the cursor's record, or a new record before it (append: after the
  // last, the cursor going to the last record); posts it (the cursor then stands on the written record); drops it; deletes the
  // cursor's record (the cursor then stands on the next one, or the last).
  virtual void InternalEdit() = 0;
  virtual void InternalInsert(bool append) = 0;
  virtual void InternalPost() = 0;
  virtual void InternalCancel() = 0;
  virtual void InternalDelete() = 0;
  virtual TBookmark InternalBookmark() = 0;
  // Whether the bookmark's record is there; the cursor moves to it when it is.
  virtual bool InternalGotoBookmark(const TBookmark& bookmark) = 0;
  virtual bool InternalBookmarkValid(const TBookmark& bookmark) = 0;
  virtual Integer InternalCompareBookmarks(const TBookmark& a, const TBookmark& b) = 0;
  // The filter's settings changed (an open dataset has been told to show its records anew).
  virtual void FilterChanged() {}
  // Asks the filter whether the cursor's record shows (true without a filter).
  bool RecordAccepted();

  // Fields: a field made by the dataset class goes into FieldList (and Fields when it has
  // no parent); DestroyFields drops them all.
  TField& AddField(std::unique_ptr<TField> field);
  void DestroyFields();
  // The default fields that the last Close set aside, in the order they were made, for the
  // class to add again at Open (AddFieldsAgain) when the records keep their structure: a
  // dataset opened again for every record would make and free them each time. Empty when
  // Close destroyed them.
  std::vector<std::unique_ptr<TField>> TakeFieldsAside();
  // The fields set aside, added again in their order with the settings of new fields.
  void AddFieldsAgain(std::vector<std::unique_ptr<TField>> fields);
  void SetDefaultFields(bool value) { FDefaultFields = value; }
  // A jump made by the class itself (Locate), between the scroll events: the window
  // follows the cursor.
  void CursorJumped();
  void DoBeforeScroll();
  void DoAfterScroll();

 private:
  friend class TField;
  friend class TDataSource;
  friend class TDataLink;

  const TFieldValue& FieldValue(Integer fieldNo);
  // A field's Index changed: FieldList follows the new order.
  void FieldMoved();
  // Close's end for default fields.
  void SetFieldsAside();
  void SetFieldValue(TField& field, TFieldValue value);
  void CheckActive() const;
  void CheckFilterText() const;
  void BeginInsert(bool append);
  void SetEnds(bool bof, bool eof);
  void DataEvent(TDataEvent event, std::intptr_t info = 0);
  void SetState(TDataSetState state);
  // Window bookkeeping.
  // An empty window, no pending change (Open and Close).
  void ClearWindow();
  void RebuildWindow(Integer place);
  void WindowAfterJump();
  Integer RecNoOfBuffer(Integer index) const;
  // Bookmark of a row of the window other than the changed record's.
  TBookmark ChangeWindowBookmark();
  void PlaceWindow(Integer recNo, Integer place);
  void PlaceInsertWindow(Integer place);
  Integer ShiftWindow(Integer moved);
  void UpdateBufferCount();
  void AddDataSource(TDataSource* source);
  void RemoveDataSource(TDataSource* source);
  bool CanModifyField(const TField& field);
  void RefreshAfterFilter();

  TDataSetState FState = TDataSetState::dsInactive;
  bool FBof = true;
  bool FEof = true;
  // Open leaves Eof to be found out when first asked (the first record is read lazily).
  bool FEofPending = false;
  bool FModified = false;
  bool FDefaultFields = true;
  bool FObjectView = true;
  bool FFiltered = false;
  String FFilter;
  TFilterRecordEvent FOnFilterRecord;
  TDataSetNotifyEvent FBeforeScroll;
  TDataSetNotifyEvent FAfterScroll;
  std::vector<std::unique_ptr<TField>> FOwnedFields;
  std::vector<std::unique_ptr<TField>> FFieldsAside;
  TFields FFields;
  TFields FFieldList;
  std::vector<TDataSource*> FDataSources;
  // The window: FFirstRecNo is the record number of its first buffer, 0 while not needed
  // (a window of one record is the cursor alone); FCursorBuffer is where the class's cursor
  // stands; FNewBuffer the place of a record being inserted, -1 when none.
  Integer FBufferCount = 1;
  Integer FRecordCount = 0;
  Integer FActiveRecord = 0;
  Integer FCursorBuffer = 0;
  Integer FFirstRecNo = 0;
  Integer FNewBuffer = -1;
  bool FAppending = false;
  // DisableControls: its depth, and what the links last heard.
  Integer FDisableCount = 0;
  bool FDisabledActive = false;
  TDataSetState FDisabledState = TDataSetState::dsInactive;
};
