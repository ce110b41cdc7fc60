/*
 * Keeps the items in a vector of owning pointers, so an item's position is its place in that
 * vector and is searched for when asked. Insert, Delete and MoveItem change the vector first and
 * then report through Changed, which reaches the virtual Update while FUpdateCount is zero. Clear
 * and Assign raise the counter around their many steps, so an unnested call ends in one notice.
 */
#include "platform/vcl/Collections.h"

#include <algorithm>

#include "platform/rtl/PointerList.h"
#include "platform/rtl/ScopeExit.h"

// ---- TCollectionItem

Integer TCollectionItem::Index() const {
  if (FCollection == nullptr) return -1;
  const auto& items = FCollection->FItems;
  const auto it = std::find_if(items.begin(), items.end(), [this](const auto& item) { return item.get() == this; });
  return it == items.end() ? -1 : static_cast<Integer>(it - items.begin());
}

void TCollectionItem::SetIndex(Integer value) {
  if (FCollection != nullptr) FCollection->MoveItem(this, value);
}

void TCollectionItem::Free() {
  const Integer index = Index();
  // An item that is in no list has no owner to erase it, so it deletes itself.
  if (index < 0) {
    delete this;
    return;
  }
  FCollection->Delete(index);
}

void TCollectionItem::Changed(bool AllItems) {
  if (FCollection == nullptr || FCollection->FUpdateCount != 0) return;
  FCollection->Update(AllItems ? nullptr : this);
}

// ---- TCollection

TCollection::~TCollection() {
  // Holds back Update should an item's destructor call Changed; the items go last to first,
  // without a Deleting notice.
  FUpdateCount = 1;
  while (!FItems.empty()) FItems.pop_back();
}

void TCollection::CheckIndex(Integer index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
}

TCollectionItem* TCollection::GetItem(Integer index) const {
  CheckIndex(index);
  return FItems[index].get();
}

TCollectionItem* TCollection::Add() { return Insert(Count()); }

TCollectionItem* TCollection::Insert(Integer index) {
  std::unique_ptr<TCollectionItem> item = FItemFactory(this);
  item->FCollection = this;
  // Numbers keep rising and are not reused after a Delete or Clear, so an old ID does not find a
  // newer item.
  item->FID = FNextID++;
  TCollectionItem* added = item.get();
  FItems.insert(FItems.begin() + std::clamp(index, 0, Count()), std::move(item));
  Added(added);
  Changed();
  return added;
}

void TCollection::Delete(Integer index) {
  CheckIndex(index);
  Deleting(FItems[index].get());
  std::unique_ptr<TCollectionItem> item = std::move(FItems[index]);
  FItems.erase(FItems.begin() + index);
  // Destroyed after the erase, so the dying item's Index is already -1.
  item.reset();
  Changed();
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  BeginUpdate();
  while (!FItems.empty()) Delete(Count() - 1);
  EndUpdate();
}

TCollectionItem* TCollection::FindItemID(Integer id) const {
  for (const auto& item : FItems) {
    if (item->FID == id) return item.get();
  }
  return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::MoveItem(TCollectionItem* item, Integer newIndex) {
  const Integer current = item->Index();
  if (current < 0) return;
  newIndex = std::clamp(newIndex, 0, Count() - 1);
  if (newIndex == current) return;
  std::unique_ptr<TCollectionItem> moving = std::move(FItems[current]);
  // The target counts positions after the removal: moving A to 2 in A,B,C,D gives B,C,A,D.
  FItems.erase(FItems.begin() + current);
  FItems.insert(FItems.begin() + newIndex, std::move(moving));
  item->Changed(true);
}

void TCollection::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TCollection*>(source);
  if (other == nullptr) return TPersistent::Assign(source);
  BeginUpdate();
  // Runs even if an item's Assign throws, so the counter cannot stay raised.
  const auto end = ScopeExit([this] { EndUpdate(); });
  Clear();
  for (const auto& item : other->FItems) Add()->Assign(item.get());
}
