#pragma once
// A singly linked list of objects, which may own them, with its iterator. Every list ends in
// one end-marker cell shared by the whole process: it holds no item and its next cell is
// itself, so walking past the end stays there and yields no item.

#include <memory>

#include "foundation/ssArray.h"
#include "foundation/ssIterator.h"
#include "platform/rtl/Object.h"

class TssListCell : public TObject {
  CLASS_INFO(TssListCell, TObject)

 public:
  // Holds item; the next cell is the end marker.
  explicit TssListCell(TObject* item);
  TssListCell(const TssListCell&) = delete;
  TssListCell& operator=(const TssListCell&) = delete;

  // The shared end marker. Never freed, so that lists in any static state outlive it safely.
  static TssListCell* EndMarker();

  TObject* Item() const { return FItem; }
  TssListCell* Next() { return GetNext(); }
  TssListCell* Prev() { return GetPrev(); }

  virtual TssListCell* GetNext();
  virtual void SetNext(TssListCell* value);
  // A plain cell knows no predecessor: the end marker.
  virtual TssListCell* GetPrev();
  // Does nothing.
  virtual void SetPrev(TssListCell* value);

 private:
  TssListCell();

  TssListCell* FNextCell;
  TObject* FItem;
};

// The cells of TssList: asking for a predecessor raises the base exception.
class TssSListCell : public TssListCell {
  CLASS_INFO(TssSListCell, TssListCell)

 public:
  explicit TssSListCell(TObject* item) : TssListCell(item) {}

  TssListCell* GetPrev() override;
  void SetPrev(TssListCell* value) override;
};

class TssListIterator;

// Positions are 0-based after the head cell, which holds no item and stands before the first.
// No operation raises for a bad position: it gives none or does nothing.
class TssCustomList : public TObject {
  CLASS_INFO(TssCustomList, TObject)

 public:
  TssCustomList(const TssCustomList&) = delete;
  TssCustomList& operator=(const TssCustomList&) = delete;
  // Frees the cells, and the items when owning.
  ~TssCustomList() override;

  Integer Count() const { return FCount; }
  bool IsOwner() const { return FIsOwner; }
  bool OwnsObjects() const { return FIsOwner; }
  void SetOwnsObjects(bool value) { SetIsOwner(value); }

  // Position -1 is the head cell (none); positions outside the list give none.
  virtual TObject* GetItem(Integer index) const;
  virtual void SetIsOwner(bool value);
  // The first cell holding item (by identity) and its position; the end marker and -1 when none.
  virtual TssListCell* FindCell(TObject* item, Integer& index) const;
  virtual void Clear();
  // Unlinks item and returns it, never freeing it.
  virtual TObject* Extract(TObject* item);
  virtual Integer IndexOf(TObject* item) const;

  // The list's cursor; each returns the item of the new cursor cell (none on the head cell or
  // the end marker).
  virtual TObject* First();
  virtual TObject* Last();
  virtual TObject* Next();
  virtual TObject* Prev();

  // Abstract: EAbstractError unless overridden.
  virtual void Add(TObject* item);
  virtual TObject* Delete(Integer index);
  virtual void Exchange(Integer index1, Integer index2);
  virtual void Insert(Integer index, TObject* item);
  virtual void Move(Integer curIndex, Integer newIndex);

  // Removes item: the item when not owning, none when owning (it was freed) or not found.
  virtual TObject* Remove(TObject* item);

  // The caller owns the iterator; it sees the list's last cell as it is now.
  std::unique_ptr<TssListIterator> CreateIterator();

  TObject* Items(Integer index) const { return GetItem(index); }

 protected:
  // The head cell is the descendant's kind of cell; a compare makes the list sorted.
  explicit TssCustomList(std::unique_ptr<TssListCell> rootCell, TssObjCompare compare = nullptr);

  // The cell at index; the head cell for -1, the end marker outside the list.
  TssListCell* CellAt(Integer index) const;

  bool FIsOwner = false;
  TssObjCompare FCompare;
  bool FSorted;
  TssListCell* FLastCell;
  std::unique_ptr<TssListCell> FRootCell;
  Integer FCount = 0;
  TssListCell* FCurrCell;
};

class TssList : public TssCustomList {
  CLASS_INFO(TssList, TssCustomList)

 public:
  TssList();
  // Sorted: Add puts an item after every item that does not order after it.
  explicit TssList(TssObjCompare compare);

  // The cell before the cursor; from the end marker the last cell. From the head cell, or a
  // cell no longer in the list, none, and the cursor rests on the head cell.
  TObject* Prev() override;
  void Add(TObject* item) override;
  // The item when not owning; none when owning (the item is freed) or out of range.
  TObject* Delete(Integer index) override;
  void Exchange(Integer index1, Integer index2) override;
  // Index 0 .. Count; anything else does nothing.
  void Insert(Integer index, TObject* item) override;
  void Move(Integer curIndex, Integer newIndex) override;

 private:
  Integer SortedPosition(TObject* item) const;
  void LinkAfter(TssListCell* previous, TssListCell* cell);
  TssListCell* UnlinkAfter(TssListCell* previous);
};

// Walks forward from the head cell. Going back asks the cell for its predecessor, which the
// cells of TssList refuse.
class TssListIterator : public TssIterator {
  CLASS_INFO(TssListIterator, TssIterator)

 public:
  TssListIterator(TssListCell* rootCell, TssListCell* lastCell);

  bool HasNext() override;
  TObject* Next() override;
  bool hasPrev() override;
  TObject* First() override;
  TObject* Prev() override;
  TObject* Last() override;

 private:
  TssListCell* FRootCell;
  TssListCell* FCurrCell;
  TssListCell* FLastCell;
};
