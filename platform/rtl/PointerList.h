#pragma once
// The platform's growable array of untyped pointers, and the quick sort that its lists share.

#include <functional>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

// Negative when item1 orders before item2, zero when equal, positive after.
using TListSortCompare = std::function<Integer(void* item1, void* item2)>;

// The platform's quick sort of the positions l .. r: middle pivot, Hoare partition, recursion
// on the left part and a loop on the right. Kept exactly as the platform has it, because the
// sort is unstable and callers see where equal items end up. compare(i, p) compares the items
// at two positions; exchange(i, j) swaps them.
template <class Compare, class Exchange>
void PlatformQuickSort(Integer l, Integer r, Compare&& compare, Exchange&& exchange) {
  Integer i;
  do {
    i = l;
    Integer j = r;
    Integer p = (l + r) >> 1;
    do {
      while (compare(i, p) < 0) ++i;
      while (compare(j, p) > 0) --j;
      if (i <= j) {
        if (i != j) exchange(i, j);
        // The pivot travels with the exchange.
        if (p == i) {
          p = j;
        } else if (p == j) {
          p = i;
        }
        ++i;
        --j;
      }
    } while (i <= j);
    if (l < j) PlatformQuickSort(l, j, compare, exchange);
    l = i;
  } while (i < r);
}

// The list-index error (EListError) of an index outside a list.
[[noreturn]] void ListIndexError(Integer index);

class TList : public TObject {
  CLASS_INFO(TList, TObject)

 public:
  TList() = default;
  TList(const TList&) = delete;
  TList& operator=(const TList&) = delete;

  Integer Add(void* item);
  void Insert(Integer index, void* item);
  void Delete(Integer index);
  // Index of the removed entry, -1 when item is not in the list.
  Integer Remove(void* item);
  // Removes item and returns it; nullptr when it is not in the list.
  void* Extract(void* item);
  Integer IndexOf(void* item) const;
  void Exchange(Integer index1, Integer index2);
  void Move(Integer curIndex, Integer newIndex);
  // Grows the capacity when the list is full.
  TList* Expand();
  // The first and last entries; the list-index error when empty.
  void* First() const;
  void* Last() const;
  // Removes every nullptr entry, keeping the order of the others.
  void Pack();
  void Sort(const TListSortCompare& compare);
  virtual void Clear();

  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // Grows with nullptr entries or drops entries at the end.
  void SetCount(Integer newCount);
  Integer Capacity() const { return FCapacity; }
  void SetCapacity(Integer newCapacity);

  void* Get(Integer index) const;
  void Put(Integer index, void* item);
  void* Items(Integer index) const { return Get(index); }

 private:
  void Grow();
  void CheckIndex(Integer index) const;

  std::vector<void*> FItems;
  Integer FCapacity = 0;
};
