/*
 * Stores pointers, and on top of them strings with objects, at widely scattered positions without
 * paying for the gaps. An index splits into a section number, looked up in a map, and a slot
 * within that section. The array tracks its highest filled index, from which the list above
 * derives its count on a store, while inserting and deleting move items one position at a time.
 * Only the string list owns what it stores: it must free a record itself before or after the
 * layers below let go of the pointer.
 */
#include "screen/grids/ssSparseLists.h"

#include <limits>

#include "platform/rtl/Convert.h"

namespace {

// By quantum: the mask of an index within its section, and the shift to its section.
constexpr Word SPAIndexMask[] = {15, 255};
// Each mask is 2 to the power of its shift, less 1, and the two must stay so. Index 300 falls into
// section 18, slot 12 with SPASmall (18 * 16 + 12) and into section 1, slot 44 with SPALarge.
constexpr Word SPASecShift[] = {4, 8};

[[noreturn]] void ListIndexError(Integer index) {
  throw EListError(u"リストのインデックスが範囲を超えています (" + IntToStr(index) + u")");
}

Cardinal SectionOf(Integer index, Word shift) { return static_cast<Cardinal>(index) >> shift; }

}  // namespace

// ---- TSparsePointerArray

TSparsePointerArray::TSparsePointerArray(TSPAQuantum quantum)
    : indexMask(SPAIndexMask[quantum]), secShift(SPASecShift[quantum]), FSectionSize(SPAIndexMask[quantum] + 1) {}

void* TSparsePointerArray::GetAt(Integer index) const {
  // No item has a negative index; the cache's empty mark is one.
  if (index < 0) return nullptr;
  // Misses are cached too. Since even a const read writes the cache, reads from several threads
  // need a lock.
  if (index == cachedIndex) return cachedPointer;
  const auto found = secDir.find(SectionOf(index, secShift));
  void* item = found != secDir.end() ? found->second[index & indexMask] : nullptr;
  cachedIndex = index;
  cachedPointer = item;
  return item;
}

void** TSparsePointerArray::MakeSlot(Integer index) {
  if (index < 0) ListIndexError(index);
  std::unique_ptr<void*[]>& slots = secDir[SectionOf(index, secShift)];
  // The array form of make_unique zeroes the slots, so a new section reads as empty.
  if (!slots) slots = std::make_unique<void*[]>(FSectionSize);
  if (index > FHighBound) FHighBound = index;
  // The caller is about to write through the returned slot, which would leave a cached value for
  // this index stale. For the same reason the slot should be written at once and not kept.
  cachedIndex = -1;
  return &slots[index & indexMask];
}

void TSparsePointerArray::PutAt(Integer index, void* item) {
  if (index < 0) ListIndexError(index);
  if (item == nullptr && GetAt(index) == nullptr) return;
  *MakeSlot(index) = item;
  if (item == nullptr) ResetHighBound();
}

Integer TSparsePointerArray::ForAll(const TSPAApply& applyFunction) const {
  for (const auto& [section, slots] : secDir) {
    for (Word slot = 0; slot < FSectionSize; ++slot) {
      if (slots[slot] == nullptr) continue;
      // Undoes the split: section 18, slot 12 of the small quantum gives 288 + 12 = 300.
      const Integer index = static_cast<Integer>(section << secShift) + slot;
      if (const Integer answer = applyFunction(index, slots[slot]); answer != 0) return answer;
    }
  }
  return 0;
}

// Walks the stored items from the lowest, so clearing an item costs a pass over the sections. With
// items at 3 and 40, clearing 40 gives 3, and clearing 3 as well gives -1.
void TSparsePointerArray::ResetHighBound() {
  Integer highest = -1;
  ForAll([&](Integer index, void*) {
    if (index > FHighBound) return 1;
    highest = index;
    return 0;
  });
  FHighBound = highest;
}

Integer TSparsePointerArray::SectionCount() const { return static_cast<Integer>(secDir.size()); }

// ---- TSparseList

TSparseList::TSparseList(TSPAQuantum quantum)
    : FList(std::make_unique<TSparsePointerArray>(quantum)), FQuantum(quantum) {}

void TSparseList::Clear() {
  FList = std::make_unique<TSparsePointerArray>(FQuantum);
  FCount = 0;
}

void* TSparseList::Get(Integer index) const {
  if (index < 0) RaiseIndexError(index);
  return FList->GetAt(index);
}

void TSparseList::Put(Integer index, void* item) {
  if (index < 0) RaiseIndexError(index);
  FList->PutAt(index, item);
  // The count follows the highest item, so storing none at the last position shortens the list,
  // also past empty positions that an Insert had counted.
  FCount = FList->HighBound() + 1;
}

void TSparseList::Insert(Integer index, void* item) {
  // The count must stay an Integer after the insert.
  if (index < 0 || index == std::numeric_limits<Integer>::max() || FCount == std::numeric_limits<Integer>::max()) {
    RaiseIndexError(index);
  }
  // Runs downwards so that each item is copied before its place is overwritten. With a count of 3,
  // Insert(1) moves 2 to 3 and 1 to 2; Insert(5) moves nothing and makes the count 6.
  for (Integer i = FCount; i > index; --i) FList->PutAt(i, FList->GetAt(i - 1));
  FList->PutAt(index, item);
  if (index > FCount) FCount = index;
  ++FCount;
}

void TSparseList::Delete(Integer index) {
  if (index < 0 || index >= FCount) return;
  // The last step reads position FCount, which is empty, and so clears the old last position.
  for (Integer i = index; i < FCount; ++i) FList->PutAt(i, FList->GetAt(i + 1));
  FList->PutAt(FCount, nullptr);
  --FCount;
}

// Put resets the count, so swapping the last item with an empty position can shorten the list.
void TSparseList::Exchange(Integer index1, Integer index2) {
  void* item = Get(index1);
  Put(index1, Get(index2));
  Put(index2, item);
}

void TSparseList::Move(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex) return;
  void* item = Get(curIndex);
  // newIndex counts in the list without the item: moving 0 to 2 in A, B, C gives B, C, A.
  Delete(curIndex);
  Insert(newIndex, item);
}

void TSparseList::RaiseIndexError(Integer index) const { ListIndexError(index); }

// ---- TStringSparseList

TStringSparseList::TStringSparseList(TSPAQuantum quantum) : FList(std::make_unique<TSparseList>(quantum)) {}

TStringSparseList::~TStringSparseList() {
  // FList does not free the records, so they go here; OnChange is raised one last time.
  if (FList) Clear();
}

String TStringSparseList::Get(Integer index) const {
  const TStrItem* item = Record(index);
  return item ? item->FString : String();
}

TObject* TStringSparseList::GetObject(Integer index) const {
  const TStrItem* item = Record(index);
  return item ? item->FObject : nullptr;
}

void TStringSparseList::Put(Integer index, const String& s) {
  TStrItem* old = Record(index);
  TObject* object = old ? old->FObject : nullptr;
  if (s.empty() && object == nullptr) {
    FList->Put(index, nullptr);
  } else {
    // Held by the unique_ptr until the list has taken it, so an exception in Put does not leak the
    // record. The object of the old record is carried over.
    auto item = std::make_unique<TStrItem>(TStrItem{object, s});
    FList->Put(index, item.get());
    item.release();
  }
  // Freed once the new record is in place.
  delete old;
  NotifyChange();
}

void TStringSparseList::PutObject(Integer index, TObject* object) {
  // Setting none on an existing record keeps the record, even if its string is empty.
  if (TStrItem* item = Record(index)) {
    item->FObject = object;
  } else if (object != nullptr) {
    auto created = std::make_unique<TStrItem>(TStrItem{object, String()});
    FList->Put(index, created.get());
    created.release();
  }
  NotifyChange();
}

void TStringSparseList::Insert(Integer index, const String& s) {
  auto item = std::make_unique<TStrItem>(TStrItem{nullptr, s});
  FList->Insert(index, item.get());
  item.release();
  NotifyChange();
}

void TStringSparseList::Delete(Integer index) {
  // Freed first, because the list's Delete overwrites the pointer. Beyond Count there is no record
  // and nothing is freed.
  delete Record(index);
  FList->Delete(index);
  NotifyChange();
}

void TStringSparseList::Exchange(Integer index1, Integer index2) { FList->Exchange(index1, index2); }

void TStringSparseList::Clear() {
  FList->ForAll([](Integer, void* item) {
    delete static_cast<TStrItem*>(item);
    return 0;
  });
  FList->Clear();
  NotifyChange();
}

void TStringSparseList::DefineProperties(TFiler* filer) {
  filer->DefineProperty(
      u"List", [this](TReader& reader) { ReadData(reader); }, [this](TWriter& writer) { WriteData(writer); }, true);
}

void TStringSparseList::WriteData(TWriter& writer) const {
  Integer count = 0;
  // The count comes before the records in the stream, hence a walk of its own. "a" at 0 and "b" at
  // 5 are written as 2, 0, "a", 5, "b"; objects are not written.
  FList->ForAll([&count](Integer, void*) {
    ++count;
    return 0;
  });
  writer.WriteInteger(count);
  FList->ForAll([&writer](Integer index, void* item) {
    writer.WriteInteger(index);
    writer.WriteString(static_cast<const TStrItem*>(item)->FString);
    return 0;
  });
}

void TStringSparseList::ReadData(TReader& reader) {
  const Integer count = reader.ReadInteger();
  for (Integer i = 0; i < count; ++i) {
    const Integer index = reader.ReadInteger();
    // Ascending indexes put each string at or past the end, so nothing read earlier is shifted.
    // Strings already in the list are not cleared and move up.
    InsertObject(index, reader.ReadString(), nullptr);
  }
}

void TStringSparseList::NotifyChange() {
  if (OnChange) OnChange(this);
}

void TStringSparseList::RaisePutObjectError() const {
  throw EStringSparseListError(u"未定義の項目に対する PutObject です");
}
