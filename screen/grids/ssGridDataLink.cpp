/*
 * Links a grid to its dataset and keeps the list of selected records. The link passes dataset
 * events to the grid, maps grid columns to field indexes, and uses FModified to track an edit the
 * grid has yet to write. The bookmark list stays sorted in the dataset's bookmark order, because
 * Find searches it by halves and supplies the place for insertions. Find remembers its last
 * answer, so every change to the list must discard that answer.
 */
#include "screen/grids/ssGridDataLink.h"

#include <algorithm>

#include "platform/db/DB.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Field.h"
#include "platform/rtl/PointerList.h"
#include "platform/rtl/ScopeExit.h"
#include "screen/grids/ssVirDBGrid.h"

// ---- TssGridDataLink

TssGridDataLink::TssGridDataLink(TssCustomDBGrid* AGrid) : FGrid(AGrid) { SetVisualControl(true); }

TssGridDataLink::~TssGridDataLink() = default;

bool TssGridDataLink::AddMapping(const String& FieldName) {
  if (FFieldCount >= MaxMapSize) throw EInvalidGridOperation(u"グリッドの 256 カラム数の限界を超えました");
  // A sparse map accepts an unknown name and records it as -1; otherwise FieldByName raises an
  // exception.
  TField* field = FSparseMap ? DataSet()->FindField(FieldName) : &DataSet()->FieldByName(FieldName);
  // The vector's size is the room available and FFieldCount the part in use. The room goes from 0
  // to 8, then doubles to 16 and 32, up to MaxMapSize.
  if (FFieldCount == static_cast<Integer>(FFieldMap.size())) {
    Integer size = static_cast<Integer>(FFieldMap.size());
    size = size == 0 ? 8 : size + size;
    if (size < FFieldCount) size = FFieldCount + 1;
    FFieldMap.resize(std::min(size, MaxMapSize));
  }
  if (field) {
    // The position in the field list is stored, not the field, so the mapping must be rebuilt when
    // that list changes.
    FFieldMap[FFieldCount] = DataSet()->FieldList().IndexOf(field);
    field->FreeNotification(FGrid);
  } else {
    FFieldMap[FFieldCount] = -1;
  }
  ++FFieldCount;
  return true;
}

void TssGridDataLink::ClearMapping() {
  FFieldMap.clear();
  FFieldCount = 0;
}

void TssGridDataLink::Reset() {
  // A pending edit in the grid is dropped first by showing the record again, which also clears
  // FModified. Only a reset without one cancels the dataset's own edit.
  if (FModified) {
    RecordChanged(nullptr);
    return;
  }
  DataSet()->Cancel();
}

Integer TssGridDataLink::MappedIndex(Integer I) const { return I >= 0 && I < FFieldCount ? FFieldMap[I] : -1; }

TField* TssGridDataLink::Fields(Integer I) const {
  const Integer index = MappedIndex(I);
  return index < 0 ? nullptr : &DataSet()->FieldList()[index];
}

bool TssGridDataLink::DefaultFields() const {
  const bool result = DataSet() == nullptr || DataSet()->DefaultFields();
  if (!result || !FSparseMap) return result;
  // In a sparse map, a single column without a field means that the fields are not the default
  // ones.
  return std::none_of(FFieldMap.begin(), FFieldMap.begin() + FFieldCount, [](Integer index) { return index < 0; });
}

bool TssGridDataLink::IsAggregateRow(Integer) { return false; }

void TssGridDataLink::ActiveChanged() {
  // Checked before the grid is told, so it never becomes active on a dataset that cannot move
  // backwards.
  if (Active() && DataSet() && DataSet()->IsUnidirectional()) {
    throw EDatabaseError(u"指定の操作は単方向データセットでは許されません");
  }
  FGrid->ActiveLinkChanged(Active());
  FModified = false;
}

void TssGridDataLink::DataSetChanged() { FGrid->RecordsChanged(); }

void TssGridDataLink::DataSetScrolled(Integer Distance) { FGrid->ScrollRecords(Distance); }

void TssGridDataLink::EditingChanged() { FGrid->EditingChanged(); }

void TssGridDataLink::FocusControl(TField*& Field) {
  if (Field == nullptr) return;
  FGrid->SetSelectedField(Field);
  if (FGrid->SelectedField() != Field || !FGrid->AcquireFocus()) return;
  // Clearing the reference tells the caller that the request has been met. It stays set when the
  // grid does not take the field or the focus.
  Field = nullptr;
  FGrid->ShowEditor();
}

void TssGridDataLink::LayoutChanged() {
  {
    // The flag is up only during the grid's request and is restored before the inherited call.
    TRestoreOnExit<bool> fromDataset(FGrid->FLayoutFromDataset, true);
    FGrid->RequestLayout();
  }
  TDataLink::LayoutChanged();
}

void TssGridDataLink::RecordChanged(TField* Field) {
  // A change to another data field first saves the pending edit, which the refresh would otherwise
  // lose. FInUpdateData stops the save from starting again when writing the field reports a
  // change.
  if (FModified && Field && Field->FieldKind() == fkData && Field != FGrid->SelectedField() && !FInUpdateData) {
    UpdateData();
  }
  FGrid->RecordChanged(Field);
  FModified = false;
}

void TssGridDataLink::UpdateData() {
  TRestoreOnExit<bool> inUpdate(FInUpdateData, true);
  if (FModified) FGrid->UpdateData();
  // Not reached when the grid's update throws, so the edit still counts as pending.
  FModified = false;
}

// ---- TssBookmarkList

TssBookmarkList::TssBookmarkList(TssCustomDBGrid* AGrid) : FGrid(AGrid) {}

TssBookmarkList::~TssBookmarkList() = default;

void TssBookmarkList::Clear() {
  if (FList.empty()) return;
  FList.clear();
  FCacheIndex = -1;
  FGrid->Invalidate();
}

TBookmark TssBookmarkList::CurrentRow() const {
  // The bookmark is read only while the link is active.
  if (!FLinkActive) throw EInvalidGridOperation(u"データセットは閉じているため, この操作は実行できません");
  return FGrid->DataLink()->DataSet()->Bookmark();
}

Integer TssBookmarkList::Compare(const TBookmark& Item1, const TBookmark& Item2) const {
  return FGrid->DataLink()->DataSet()->CompareBookmarks(Item1, Item2);
}

bool TssBookmarkList::CurrentRowSelected() {
  Integer index = 0;
  return Find(CurrentRow(), index);
}

void TssBookmarkList::SetCurrentRowSelected(bool Value) {
  const TBookmark current = CurrentRow();
  Integer index = 0;
  // An empty bookmark is ignored, and so is a record already in the wanted state. On a miss, index
  // holds the place that keeps the list sorted.
  if (current.empty() || Find(current, index) == Value) return;
  if (Value) {
    InsertItem(index, current);
  } else {
    DeleteItem(index);
  }
  FGrid->InvalidateRow(FGrid->Row());
}

void TssBookmarkList::Delete() {
  TDataSet* dataSet = FGrid->DataLink()->DataSet();
  dataSet->DisableControls();
  const auto enable = ScopeExit([dataSet] { dataSet->EnableControls(); });
  // Going from last to first keeps the remaining indexes valid. An entry leaves the list only
  // after its record is deleted, so a failure keeps it and those before it.
  for (Integer i = Count() - 1; i >= 0; --i) {
    dataSet->SetBookmark(FList[i]);
    dataSet->Delete();
    DeleteItem(i);
  }
}

bool TssBookmarkList::Find(const TBookmark& Item, Integer& Index) {
  // A negative index means that nothing is remembered; misses are remembered too, with their
  // insertion place.
  if (FCacheIndex >= 0 && Item == FCache) {
    Index = FCacheIndex;
    return FCacheFind;
  }
  bool found = false;
  Integer low = 0;
  Integer high = Count() - 1;
  while (low <= high) {
    const Integer middle = (low + high) / 2;
    const Integer c = Compare(FList[middle], Item);
    if (c < 0) {
      low = middle + 1;
      continue;
    }
    high = middle - 1;
    // A match sets low above high and so ends the loop with low on the match. On a miss low is the
    // insertion place: looking for D in A, C, E goes past C, stops before E and gives 2.
    if (c == 0) {
      found = true;
      low = middle;
    }
  }
  Index = low;
  FCache = Item;
  FCacheIndex = low;
  FCacheFind = found;
  return found;
}

Integer TssBookmarkList::IndexOf(const TBookmark& Item) {
  Integer index = -1;
  return Find(Item, index) ? index : -1;
}

bool TssBookmarkList::Refresh() {
  TDataSet* dataSet = FGrid->DataLink()->DataSet();
  bool removed = false;
  // Runs on every way out, exceptions included, since checking bookmarks may move the dataset's
  // cursor.
  const auto resync = ScopeExit([&] {
    dataSet->UpdateCursorPos();
    if (removed) FGrid->Invalidate();
  });
  dataSet->CheckBrowseMode();
  for (Integer i = Count() - 1; i >= 0; --i) {
    if (dataSet->BookmarkValid(FList[i])) continue;
    removed = true;
    DeleteItem(i);
  }
  return removed;
}

void TssBookmarkList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= Count()) ListIndexError(Index);
}

const TBookmark& TssBookmarkList::GetItem(Integer Index) const {
  CheckIndex(Index);
  return FList[Index];
}

void TssBookmarkList::InsertItem(Integer Index, const TBookmark& Item) {
  // An index equal to the count is allowed and appends the item.
  if (Index < 0 || Index > Count()) ListIndexError(Index);
  FList.insert(FList.begin() + Index, Item);
  FCacheIndex = -1;
}

void TssBookmarkList::DeleteItem(Integer Index) {
  CheckIndex(Index);
  FList.erase(FList.begin() + Index);
  FCacheIndex = -1;
}

void TssBookmarkList::LinkActive(bool Value) {
  // Bookmarks from before the change must not survive it, whether the link opens or closes.
  Clear();
  FLinkActive = Value;
}
