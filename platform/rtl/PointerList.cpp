/*
 * Implements the list over a vector while tracking its own capacity in FCapacity, which follows
 * the platform's growth steps rather than the vector's. Operations that add entries raise
 * FCapacity through Grow or SetCapacity first, so Count never exceeds it. Indexes are checked
 * before the vector is touched, and a bad one ends in EListError. The list stores bare pointers
 * and never frees what they point to.
 */
#include "platform/rtl/PointerList.h"

#include <algorithm>
#include <limits>

#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"

namespace {

// The platform's ceiling on list sizes.
constexpr Integer kMaxListSize = std::numeric_limits<Integer>::max() / 16;

// The callers' texts end with an open parenthesis, which is closed here after the value.
[[noreturn]] void RaiseListError(const char16_t* text, Integer value) {
  throw EListError(text + IntToStr(value) + u")");
}

}  // namespace

void ListIndexError(Integer index) { RaiseListError(u"リストのインデックスが範囲を超えています (", index); }

Integer TList::Add(void* item) {
  const Integer index = Count();
  if (index == FCapacity) Grow();
  FItems.push_back(item);
  return index;
}

void TList::Insert(Integer index, void* item) {
  // An index equal to Count is allowed and appends.
  if (index < 0 || index > Count()) ListIndexError(index);
  if (Count() == FCapacity) Grow();
  FItems.insert(FItems.begin() + index, item);
}

void TList::Delete(Integer index) {
  CheckIndex(index);
  FItems.erase(FItems.begin() + index);
}

Integer TList::Remove(void* item) {
  const Integer index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

void* TList::Extract(void* item) {
  const Integer index = IndexOf(item);
  if (index < 0) return nullptr;
  Delete(index);
  return item;
}

Integer TList::IndexOf(void* item) const {
  const auto found = std::find(FItems.begin(), FItems.end(), item);
  if (found == FItems.end()) return -1;
  return static_cast<Integer>(found - FItems.begin());
}

void TList::Exchange(Integer index1, Integer index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(FItems[index1], FItems[index2]);
}

void TList::Move(Integer curIndex, Integer newIndex) {
  // Equal indexes return before any check, even when they lie outside the list.
  if (curIndex == newIndex) return;
  CheckIndex(newIndex);
  void* item = Get(curIndex);
  FItems.erase(FItems.begin() + curIndex);
  // newIndex is the position in the finished list: moving 0 to 2 in A B C gives B C A.
  FItems.insert(FItems.begin() + newIndex, item);
}

TList* TList::Expand() {
  if (Count() == FCapacity) Grow();
  return this;
}

void* TList::First() const { return Get(0); }

// On an empty list this asks for index -1, which Get rejects.
void* TList::Last() const { return Get(Count() - 1); }

void TList::Pack() { std::erase(FItems, nullptr); }

void TList::Sort(const TListSortCompare& compare) {
  if (Count() < 2) return;
  PlatformQuickSort(
      0, Count() - 1, [&](Integer i, Integer j) { return compare(FItems[i], FItems[j]); },
      [&](Integer i, Integer j) { std::swap(FItems[i], FItems[j]); });
}

void TList::Clear() {
  // The entries must go first, because SetCapacity refuses a capacity below Count.
  SetCount(0);
  SetCapacity(0);
}

void TList::SetCount(Integer newCount) {
  if (newCount < 0 || newCount > kMaxListSize) RaiseListError(u"リストの要素数が範囲を超えています (", newCount);
  if (newCount > FCapacity) SetCapacity(newCount);
  FItems.resize(static_cast<std::size_t>(newCount), nullptr);
}

void TList::SetCapacity(Integer newCapacity) {
  if (newCapacity < Count() || newCapacity > kMaxListSize) RaiseListError(u"リストの容量が超えました (", newCapacity);
  FCapacity = newCapacity;
  // The vector may keep more memory than asked for; FCapacity still reports the requested figure.
  if (newCapacity < static_cast<Integer>(FItems.capacity())) {
    FItems.shrink_to_fit();
  } else {
    FItems.reserve(static_cast<std::size_t>(newCapacity));
  }
}

void* TList::Get(Integer index) const {
  CheckIndex(index);
  return FItems[index];
}

void TList::Put(Integer index, void* item) {
  CheckIndex(index);
  FItems[index] = item;
}

// The platform's growth steps: 4 while small, 16 up to 64, then a quarter.
void TList::Grow() {
  // Starting from 0 the capacities run 4, 8, 12, 28, 44, 60, 76, 95.
  Integer delta = 4;
  if (FCapacity > 64) {
    delta = FCapacity / 4;
  } else if (FCapacity > 8) {
    delta = 16;
  }
  SetCapacity(FCapacity + delta);
}

void TList::CheckIndex(Integer index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
}
