#pragma once
// Arrays over the platform's pointer list: TssCustomArray of untyped entries, and TssArray of
// objects, which may own them, with its iterator.

#include <functional>
#include <memory>

#include "foundation/ssIterator.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/PointerList.h"

// Negative when item1 orders before item2, zero when equal, positive after. Arrays and lists
// sort and search with it.
using TssObjCompare = std::function<Integer(TObject* item1, TObject* item2)>;

// Index and capacity errors are the pointer list's EListError.
class TssCustomArray : public TObject {
  CLASS_INFO(TssCustomArray, TObject)

 public:
  TssCustomArray() = default;
  TssCustomArray(const TssCustomArray&) = delete;
  TssCustomArray& operator=(const TssCustomArray&) = delete;

  virtual void* GetItem(Integer index) const;
  virtual void SetItem(Integer index, void* item);
  virtual void SetCapacity(Integer value);
  // Grows with empty entries or drops entries at the end.
  virtual void SetCount(Integer value);
  virtual Integer Capacity() const;
  virtual Integer Count() const;
  virtual void Clear();
  virtual void Exchange(Integer index1, Integer index2);
  virtual void Move(Integer curIndex, Integer newIndex);
  // Removes every empty entry, keeping the order of the others.
  virtual void Pack();

  Integer Add(void* item);
  void Insert(Integer index, void* item);
  // The removed entry.
  void* Delete(Integer index);
  // Former index of the first entry equal to item, -1 when none.
  Integer Remove(void* item);
  Integer IndexOf(void* item) const;
  // Grows the capacity when the array is full.
  TssCustomArray* Expand();
  // nullptr when empty.
  void* First() const;
  void* Last() const;
  // The platform's quick sort: equal entries end in no defined order.
  void Sort(const TListSortCompare& compare);

 private:
  TList fArray;
};

class TssArrayIterator;

// An owning array (IsOwner) frees an item when it removes it and every item when cleared,
// shrunk or destroyed; one that does not own them only forgets them.
class TssArray : public TssCustomArray {
  CLASS_INFO(TssArray, TssCustomArray)

 public:
  TssArray() = default;
  ~TssArray() override;

  void SetCount(Integer value) override;
  void Clear() override;

  virtual Integer Add(TObject* item);
  // nullptr when owning (the item is freed), else the item.
  virtual TObject* Delete(Integer index);
  // Former index, -1 when item is not in the array; an owning array frees item when found.
  virtual Integer Remove(TObject* item);
  virtual Integer IndexOf(TObject* item) const;
  // Returns index.
  virtual Integer Insert(Integer index, TObject* item);

  bool IsOwner() const { return fOwner; }
  void SetIsOwner(bool value) { fOwner = value; }

  // The caller owns the iterator.
  std::unique_ptr<TssArrayIterator> CreateIterator();
  TObject* First() const;
  TObject* Last() const;
  // The lowest index whose entry is not empty and for which compare(entry, item) is 0; -1
  // when none.
  Integer Find(TObject* item, const TssObjCompare& compare) const;
  void Sort(const TssObjCompare& compare);

  // Indexed access; writing stores without freeing the item replaced.
  TObject* Items(Integer index) const { return GetObject(index); }
  void SetItems(Integer index, TObject* value) { SetObject(index, value); }

 protected:
  TObject* GetObject(Integer index) const;
  void SetObject(Integer index, TObject* value);

 private:
  void FreeFrom(Integer index);

  bool fOwner = false;
};

// Walks a TssArray by index; the array may change between steps, only the position is kept.
class TssArrayIterator : public TssIterator {
  CLASS_INFO(TssArrayIterator, TssIterator)

 public:
  explicit TssArrayIterator(TssArray& array) : FArray(array) {}

  bool HasNext() override;
  TObject* Next() override;
  bool hasPrev() override;
  TObject* First() override;
  TObject* Prev() override;
  TObject* Last() override;

  // True: Prev walks from the last item down; false: Next walks from the first item up.
  void SetReverse(bool value);

 private:
  TssArray& FArray;
  Integer FIndex = -1;
};
