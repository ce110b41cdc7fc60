/*
 * Wraps the pointer list in an untyped array, puts an object array with optional ownership on top,
 * and adds an iterator that walks by index. The untyped layer only moves pointers; freeing is done
 * in TssArray, which consults fOwner at the moment of each removal. The iterator keeps a reference
 * to its array and reads the count anew at each step, so the array must outlive it.
 */
#include "foundation/ssArray.h"

// TssCustomArray

void* TssCustomArray::GetItem(Integer index) const { return fArray.Get(index); }

void TssCustomArray::SetItem(Integer index, void* item) { fArray.Put(index, item); }

void TssCustomArray::SetCapacity(Integer value) { fArray.SetCapacity(value); }

void TssCustomArray::SetCount(Integer value) { fArray.SetCount(value); }

Integer TssCustomArray::Capacity() const { return fArray.Capacity(); }

Integer TssCustomArray::Count() const { return fArray.Count(); }

void TssCustomArray::Clear() { fArray.Clear(); }

void TssCustomArray::Exchange(Integer index1, Integer index2) { fArray.Exchange(index1, index2); }

void TssCustomArray::Move(Integer curIndex, Integer newIndex) { fArray.Move(curIndex, newIndex); }

void TssCustomArray::Pack() { fArray.Pack(); }

Integer TssCustomArray::Add(void* item) { return fArray.Add(item); }

void TssCustomArray::Insert(Integer index, void* item) { fArray.Insert(index, item); }

void* TssCustomArray::Delete(Integer index) {
  // Fetched first because the slot is gone after the deletion; a bad index raises here, before
  // anything changes.
  void* item = fArray.Get(index);
  fArray.Delete(index);
  return item;
}

Integer TssCustomArray::Remove(void* item) { return fArray.Remove(item); }

Integer TssCustomArray::IndexOf(void* item) const { return fArray.IndexOf(item); }

TssCustomArray* TssCustomArray::Expand() {
  fArray.Expand();
  return this;
}

void* TssCustomArray::First() const { return Count() == 0 ? nullptr : GetItem(0); }

void* TssCustomArray::Last() const { return Count() == 0 ? nullptr : GetItem(Count() - 1); }

void TssCustomArray::Sort(const TListSortCompare& compare) { fArray.Sort(compare); }

// TssArray

TssArray::~TssArray() { TssArray::Clear(); }

void TssArray::SetCount(Integer value) {
  // Items beyond the new end are freed while the list still holds their pointers. A negative value
  // frees nothing and is left to the list.
  if (fOwner && value >= 0 && value < Count()) FreeFrom(value);
  TssCustomArray::SetCount(value);
}

void TssArray::Clear() {
  if (fOwner) FreeFrom(0);
  TssCustomArray::Clear();
}

Integer TssArray::Add(TObject* item) { return TssCustomArray::Add(item); }

TObject* TssArray::Delete(Integer index) {
  // The item has left the array before it is deleted, so its destructor no longer finds it there.
  auto* item = static_cast<TObject*>(TssCustomArray::Delete(index));
  if (!fOwner) return item;
  delete item;
  return nullptr;
}

Integer TssArray::Remove(TObject* item) {
  const Integer index = TssCustomArray::Remove(item);
  // An item that was not found is not freed, even by an owning array, and stays with the caller.
  if (index >= 0 && fOwner) delete item;
  return index;
}

Integer TssArray::IndexOf(TObject* item) const { return TssCustomArray::IndexOf(item); }

Integer TssArray::Insert(Integer index, TObject* item) {
  TssCustomArray::Insert(index, item);
  return index;
}

std::unique_ptr<TssArrayIterator> TssArray::CreateIterator() { return std::make_unique<TssArrayIterator>(*this); }

TObject* TssArray::First() const { return static_cast<TObject*>(TssCustomArray::First()); }

TObject* TssArray::Last() const { return static_cast<TObject*>(TssCustomArray::Last()); }

Integer TssArray::Find(TObject* item, const TssObjCompare& compare) const {
  for (Integer i = 0; i < Count(); ++i) {
    TObject* entry = GetObject(i);
    if (entry != nullptr && compare(entry, item) == 0) return i;
  }
  return -1;
}

void TssArray::Sort(const TssObjCompare& compare) {
  // Empty entries are not filtered out here as they are in Find, so with such slots present
  // compare must accept nullptr.
  TssCustomArray::Sort(
      [&](void* item1, void* item2) { return compare(static_cast<TObject*>(item1), static_cast<TObject*>(item2)); });
}

TObject* TssArray::GetObject(Integer index) const { return static_cast<TObject*>(GetItem(index)); }

void TssArray::SetObject(Integer index, TObject* value) { SetItem(index, value); }

// Each entry is emptied as its item goes, so that a destructor that looks at the array never
// meets a freed item.
void TssArray::FreeFrom(Integer index) {
  // Count is read on every pass, so the loop still ends in time if a destructor shrinks the array.
  for (Integer i = index; i < Count(); ++i) {
    TObject* item = GetObject(i);
    SetObject(i, nullptr);
    delete item;
  }
}

// TssArrayIterator

bool TssArrayIterator::HasNext() { return FIndex < FArray.Count() - 1; }

TObject* TssArrayIterator::Next() {
  // FIndex is the position last returned. With 3 items Next gives 0, 1, 2 and then nullptr,
  // leaving FIndex at 2, so a following Prev returns item 1.
  if (!HasNext()) return nullptr;
  return FArray.Items(++FIndex);
}

bool TssArrayIterator::hasPrev() { return FIndex > 0; }

TObject* TssArrayIterator::First() {
  // On an empty array the position stays as it was.
  if (FArray.Count() == 0) return nullptr;
  FIndex = 0;
  return FArray.Items(FIndex);
}

TObject* TssArrayIterator::Prev() {
  if (!hasPrev()) return nullptr;
  return FArray.Items(--FIndex);
}

TObject* TssArrayIterator::Last() {
  if (FArray.Count() == 0) return nullptr;
  FIndex = FArray.Count() - 1;
  return FArray.Items(FIndex);
}

// The start lies just outside the array, so the first step returns an end item: with 3 items,
// reverse sets 3 and Prev yields 2, 1, 0. On an empty array both directions end at once.
void TssArrayIterator::SetReverse(bool value) { FIndex = value ? FArray.Count() : -1; }
