/*
 * Passes a dataset's events to the links of a data source and keeps, for each link, a smaller
 * window inside the dataset's window. An event enters at the source's DataEvent, goes through
 * NotifyLinks to the links, and reaches a control through a virtual hook; the source's own handler
 * runs after them. On deUpdateState the source and its links work out their state afresh from the
 * dataset, so attaching, enabling and opening share one path.
 */
#include "platform/db/DataSource.h"

#include <algorithm>

#include "platform/rtl/Exception.h"
#include "platform/rtl/ScopeExit.h"

namespace {

// A leaving source or link shrinks the dataset's window, which reads rows again. An error
// there must not leave a destructor: the window then stays as it was, and the dataset's next
// move meets the error.
template <class Detach>
void DetachQuietly(Detach detach) noexcept {
  try {
    detach();
  } catch (const Exception&) {
  }
}

}  // namespace

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

TDataSource::~TDataSource() {
  DetachQuietly([this] { SetDataSet(nullptr); });
  // The dataset forgot this source before any error of its window.
  FDataSet = nullptr;
  // The links forget this source now: its members are gone before the base's notices.
  const std::vector<TDataLink*> links = FDataLinks;
  // Each call erases its link from FDataLinks, so the loop needs the copy. FDataSet is already
  // null, so RemoveDataLink asks no dataset to resize its window.
  for (TDataLink* link : links) link->SetDataSource(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == FDataSet) return;
  if (FDataSet != nullptr) FDataSet->RemoveDataSource(this);
  FDataSet = dataSet;
  if (FDataSet != nullptr) FDataSet->AddDataSource(this);
  DataEvent(TDataEvent::deUpdateState, 0);
}

void TDataSource::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  DataEvent(TDataEvent::deUpdateState, 0);
}

TDataSetState TDataSource::State() const {
  if (!FEnabled || FDataSet == nullptr) return TDataSetState::dsInactive;
  return FDataSet->State();
}

void TDataSource::DataEvent(TDataEvent event, std::intptr_t info) {
  // A state event passes even while the source is disabled, because this is how the links learn
  // that they must go inactive.
  if (event == TDataEvent::deUpdateState) {
    NotifyLinks(event, info);
    // The state is read after the links have run, since a hook may have changed it. FState is the
    // last state reported: browse to edit calls the handler once, and a second event still in edit
    // calls nothing.
    const TDataSetState state = State();
    if (state == FState) return;
    FState = state;
    if (FOnStateChange) FOnStateChange(this);
    return;
  }
  if (!FEnabled) return;
  NotifyLinks(event, info);
  switch (event) {
    case TDataEvent::deFieldChange:
      if (FOnDataChange) FOnDataChange(this, reinterpret_cast<TField*>(info));
      break;
    case TDataEvent::deRecordChange:
    case TDataEvent::deDataSetChange:
    case TDataEvent::deDataSetScroll:
      if (FOnDataChange) FOnDataChange(this, nullptr);
      break;
    default:
      break;
  }
}

// A hook may detach or destroy links, so the loop walks a copy and looks each pointer up in the
// live list before using it. A link added meanwhile does not get this event.
void TDataSource::NotifyLinks(TDataEvent event, std::intptr_t info) {
  const std::vector<TDataLink*> links = FDataLinks;
  for (TDataLink* link : links) {
    if (std::find(FDataLinks.begin(), FDataLinks.end(), link) == FDataLinks.end()) continue;
    link->DataEvent(event, info);
    // A focus request ends with the link that served it.
    if (event == TDataEvent::deFocusControl && *reinterpret_cast<TField**>(info) == nullptr) return;
  }
}

void TDataSource::AddDataLink(TDataLink* link) {
  FDataLinks.push_back(link);
  if (FDataSet != nullptr) FDataSet->UpdateBufferCount();
}

void TDataSource::RemoveDataLink(TDataLink* link) {
  // The link leaves the list before the window is resized: its BufferCount no longer counts, and
  // if the resize raises an error the source still holds no pointer to a link being destroyed.
  std::erase(FDataLinks, link);
  if (FDataSet != nullptr) FDataSet->UpdateBufferCount();
}

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
  DetachQuietly([this] { SetDataSource(nullptr); });
}

void TDataLink::SetDataSource(TDataSource* source) {
  if (source == FDataSource) return;
  if (FDataSource != nullptr) FDataSource->RemoveDataLink(this);
  FDataSource = source;
  // The link joins the source before UpdateState, so the dataset has been asked for a large enough
  // window by the time the link places its own.
  if (FDataSource != nullptr) FDataSource->AddDataLink(this);
  UpdateState();
}

TDataSet* TDataLink::DataSet() const {
  return FDataSource != nullptr ? FDataSource->DataSet() : nullptr;
}

void TDataLink::SetReadOnly(bool value) {
  if (value == FReadOnly) return;
  FReadOnly = value;
  UpdateState();
}

Integer TDataLink::ActiveRecord() const {
  if (!FActive) return 0;
  // With the link's window starting at 5 and the dataset's current record at 7, the result is 2;
  // SetActiveRecord(2) turns it back into 7.
  return DataSet()->ActiveRecord() - FFirstRecord;
}

void TDataLink::SetActiveRecord(Integer value) {
  if (!FActive) return;
  DataSet()->SetActiveRecord(value + FFirstRecord);
}

void TDataLink::SetBufferCount(Integer value) {
  value = std::max<Integer>(1, value);
  if (value == FBufferCount) return;
  FBufferCount = value;
  // The dataset resizes first, because UpdateRange reads its current record and record count.
  if (DataSet() != nullptr) DataSet()->UpdateBufferCount();
  if (FActive) UpdateRange();
}

Integer TDataLink::RecordCount() const {
  if (!FActive) return 0;
  // With 3 records in the dataset's window and a BufferCount of 5 the result is 3; with 10 records
  // and a first record of 2 it is 5.
  return std::clamp<Integer>(DataSet()->WindowRecordCount() - FFirstRecord, 0, FBufferCount);
}

bool TDataLink::Edit() {
  if (!FReadOnly && FActive && DataSet()->State() == TDataSetState::dsBrowse) DataSet()->Edit();
  // FEditing changes only through UpdateState, so the answer depends on the state event having
  // reached this link. In insert state nothing is called and the answer is already true.
  return FEditing;
}

void TDataLink::UpdateRecord() {
  // While UpdateData runs, DataEvent holds back RecordChanged, so the control's own writes do not
  // make it reload in the middle of its edit.
  TRestoreOnExit<bool> updating(FUpdating, true);
  UpdateData();
}

bool TDataLink::ExecuteAction(TBasicAction* action) {
  if (!action->HandlesTarget(FDataSource)) return false;
  action->ExecuteTarget(FDataSource);
  return true;
}

bool TDataLink::UpdateAction(TBasicAction* action) {
  if (!action->HandlesTarget(FDataSource)) return false;
  action->UpdateTarget(FDataSource);
  return true;
}

void TDataLink::DataEvent(TDataEvent event, std::intptr_t info) {
  if (event == TDataEvent::deUpdateState) {
    UpdateState();
    return;
  }
  // The cases below may use DataSet() without a null check only because the link is active.
  if (!FActive) return;
  switch (event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange:
      if (!FUpdating) RecordChanged(reinterpret_cast<TField*>(info));
      break;
    case TDataEvent::deDataSetChange:
      UpdateRange();
      DataSetChanged();
      break;
    case TDataEvent::deDataSetScroll: {
      const Integer first = FFirstRecord;
      const auto shift = static_cast<Integer>(info);
      // Moving the start back by the shift keeps the link on the same records; UpdateRange then
      // moves it only if the current record fell outside. With BufferCount 5, 10 records, first 2
      // and shift 1, the start becomes 1. Current record 4 leaves it there, distance 0; current
      // record 6 moves it to 2, distance 1.
      FFirstRecord -= shift;
      UpdateRange();
      DataSetScrolled(shift + FFirstRecord - first);
      break;
    }
    case TDataEvent::deLayoutChange:
      UpdateRange();
      LayoutChanged();
      break;
    case TDataEvent::deUpdateRecord:
      UpdateRecord();
      break;
    case TDataEvent::deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case TDataEvent::deFocusControl:
      FocusControl(*reinterpret_cast<TField**>(info));
      break;
    case TDataEvent::deUpdateState:
      break;
  }
}

void TDataLink::UpdateState() {
  TDataSet* dataSet = DataSet();
  const bool active = FDataSource != nullptr && FDataSource->Enabled() && dataSet != nullptr &&
                      dataSet->Active();
  const TDataSetState state = active ? dataSet->State() : TDataSetState::dsInactive;
  // Editing ends before the link goes inactive, and begins after it became active.
  if (!active) SetEditing(false);
  SetActive(active);
  SetEditing(state == TDataSetState::dsEdit || state == TDataSetState::dsInsert);
}

void TDataLink::SetActive(bool value) {
  if (value == FActive) return;
  FActive = value;
  FFirstRecord = 0;
  // The window is placed before ActiveChanged, so the hook can already read ActiveRecord and
  // RecordCount.
  if (FActive) UpdateRange();
  ActiveChanged();
}

void TDataLink::SetEditing(bool value) {
  if (value == FEditing) return;
  FEditing = value;
  EditingChanged();
}

void TDataLink::UpdateRange() {
  TDataSet* dataSet = DataSet();
  const Integer active = dataSet->ActiveRecord();
  if (active < FFirstRecord) FFirstRecord = active;
  // Moves just far enough to make the current record the last one: record 7 with BufferCount 5
  // gives a start of 3.
  if (active >= FFirstRecord + FBufferCount) FFirstRecord = active - FBufferCount + 1;
  // Pulls the window back when records ran out behind it, so that it stays as full as possible:
  // start 5 with 6 records and BufferCount 5 becomes 1. The next line catches a start that a
  // scroll made negative.
  FFirstRecord = std::min(FFirstRecord, std::max<Integer>(0, dataSet->WindowRecordCount() - FBufferCount));
  FFirstRecord = std::max<Integer>(0, FFirstRecord);
}
