/*
 * Keeps object pointers in a singly linked chain, optionally sorted and optionally owned, with a
 * cursor inside the list and separate iterators over it. The chain starts at a root cell without
 * an item and ends at a marker cell shared by all lists, so walks compare with the marker instead
 * of testing for null. Adding, deleting and moving go through LinkAfter and UnlinkAfter, which
 * keep the count and the last cell right; Exchange relinks the cells itself. A step past the end
 * lands on the marker, whose item is null.
 */
#include "foundation/ssList.h"

#include <utility>

#include "platform/rtl/ScopeExit.h"

// TssListCell

TssListCell::TssListCell(TObject* item) : FNextCell(EndMarker()), FItem(item) {}

// Links to itself, so a step from the marker stays on it. The other constructor would not do here:
// it calls EndMarker, which would re-enter the marker's own initialisation.
TssListCell::TssListCell() : FNextCell(this), FItem(nullptr) {}

// Created on first use and never freed, so a list destroyed late in the program can still compare
// with it.
TssListCell* TssListCell::EndMarker() {
  static TssListCell* const marker = new TssListCell();
  return marker;
}

TssListCell* TssListCell::GetNext() { return FNextCell; }

void TssListCell::SetNext(TssListCell* value) { FNextCell = value; }

TssListCell* TssListCell::GetPrev() { return EndMarker(); }

void TssListCell::SetPrev(TssListCell*) {}

// TssSListCell

TssListCell* TssSListCell::GetPrev() { throw Exception(u"TssSList.GetPrev not implementation"); }

void TssSListCell::SetPrev(TssListCell*) { throw Exception(u"TssSList.SetPrev not implementation"); }

// TssCustomList

TssCustomList::TssCustomList(std::unique_ptr<TssListCell> rootCell, TssObjCompare compare)
    : FCompare(std::move(compare)),
      FSorted(static_cast<bool>(FCompare)),
      FLastCell(rootCell.get()),
      FRootCell(std::move(rootCell)),
      FCurrCell(TssListCell::EndMarker()) {}

// Not through Clear: the descendant's Delete is gone by now.
TssCustomList::~TssCustomList() {
  // The successor is read before its cell is freed. The root is not part of this walk; its smart
  // pointer frees it.
  TssListCell* cell = FRootCell->GetNext();
  while (cell != TssListCell::EndMarker()) {
    TssListCell* next = cell->GetNext();
    if (FIsOwner) delete cell->Item();
    delete cell;
    cell = next;
  }
}

TObject* TssCustomList::GetItem(Integer index) const { return CellAt(index)->Item(); }

void TssCustomList::SetIsOwner(bool value) { FIsOwner = value; }

// Compares addresses, not contents, and stops at the first match. Without a match the index is -1,
// which Remove and IndexOf rely on.
TssListCell* TssCustomList::FindCell(TObject* item, Integer& index) const {
  index = 0;
  for (TssListCell* cell = FRootCell->GetNext(); cell != TssListCell::EndMarker(); cell = cell->GetNext()) {
    if (cell->Item() == item) return cell;
    ++index;
  }
  index = -1;
  return TssListCell::EndMarker();
}

void TssCustomList::Clear() {
  while (FRootCell->GetNext() != TssListCell::EndMarker()) Delete(0);
  FLastCell = FRootCell.get();
  FCount = 0;
}

TObject* TssCustomList::Extract(TObject* item) {
  // The item leaves the list without being freed.
  const TRestoreOnExit<bool> notOwner(FIsOwner, false);
  // While FIsOwner is false, TssList's Delete hands the item back instead of freeing it.
  return Remove(item);
}

Integer TssCustomList::IndexOf(TObject* item) const {
  Integer index;
  FindCell(item, index);
  return index;
}

TObject* TssCustomList::First() {
  FCurrCell = FRootCell->GetNext();
  return FCurrCell->Item();
}

// On an empty list the last cell is the root, so the result is null.
TObject* TssCustomList::Last() {
  FCurrCell = FLastCell;
  return FCurrCell->Item();
}

TObject* TssCustomList::Next() {
  FCurrCell = FCurrCell->GetNext();
  return FCurrCell->Item();
}

TObject* TssCustomList::Prev() {
  FCurrCell = FCurrCell->GetPrev();
  return FCurrCell->Item();
}

void TssCustomList::Add(TObject*) { AbstractError(); }

TObject* TssCustomList::Delete(Integer) { AbstractError(); }

void TssCustomList::Exchange(Integer, Integer) { AbstractError(); }

void TssCustomList::Insert(Integer, TObject*) { AbstractError(); }

void TssCustomList::Move(Integer, Integer) { AbstractError(); }

// With an owning TssList the item is freed and the result is null, just as when the item was not
// found.
TObject* TssCustomList::Remove(TObject* item) {
  Integer index;
  FindCell(item, index);
  if (index < 0) return nullptr;
  return Delete(index);
}

std::unique_ptr<TssListIterator> TssCustomList::CreateIterator() {
  return std::make_unique<TssListIterator>(FRootCell.get(), FLastCell);
}

// Position -1 is the root, so CellAt(index - 1) gives the cell to link behind even for the first
// item. Below -1, or from FCount up, the result is the marker.
TssListCell* TssCustomList::CellAt(Integer index) const {
  if (index < -1 || index >= FCount) return TssListCell::EndMarker();
  TssListCell* cell = FRootCell.get();
  for (Integer i = -1; i < index; ++i) cell = cell->GetNext();
  return cell;
}

// TssList

TssList::TssList() : TssCustomList(std::make_unique<TssSListCell>(nullptr)) {}

TssList::TssList(TssObjCompare compare) : TssCustomList(std::make_unique<TssSListCell>(nullptr), std::move(compare)) {}

// The cells have no backward link, so the predecessor is searched from the root. From the marker
// this finds the last cell; from the first item the cursor moves to the root and the result is
// null, after which Next gives the first item again.
TObject* TssList::Prev() {
  for (TssListCell* cell = FRootCell.get(); cell != TssListCell::EndMarker(); cell = cell->GetNext()) {
    if (cell->GetNext() == FCurrCell) {
      FCurrCell = cell;
      return cell->Item();
    }
  }
  FCurrCell = FRootCell.get();
  return nullptr;
}

void TssList::Add(TObject* item) {
  if (FSorted) {
    Insert(SortedPosition(item), item);
    return;
  }
  LinkAfter(FLastCell, new TssSListCell(item));
}

TObject* TssList::Delete(Integer index) {
  TssListCell* previous = CellAt(index - 1);
  // Holds for a negative index and for one from FCount up, since the marker's successor is the
  // marker itself; the list then stays unchanged.
  if (previous->GetNext() == TssListCell::EndMarker()) return nullptr;
  std::unique_ptr<TssListCell> cell(UnlinkAfter(previous));
  // A cursor on the cell falls back to its predecessor, so that a later step never reaches a
  // freed cell.
  if (cell.get() == FCurrCell) FCurrCell = previous;
  TObject* item = cell->Item();
  if (!FIsOwner) return item;
  delete item;
  return nullptr;
}

void TssList::Exchange(Integer index1, Integer index2) {
  if (index1 > index2) std::swap(index1, index2);
  TssListCell* previous1 = CellAt(index1 - 1);
  TssListCell* previous2 = CellAt(index2 - 1);
  TssListCell* cell1 = previous1->GetNext();
  TssListCell* cell2 = previous2->GetNext();
  if (index1 == index2 || cell1 == TssListCell::EndMarker() || cell2 == TssListCell::EndMarker()) return;
  if (cell1->GetNext() == cell2) {
    // Neighbours: cell2 steps in front of cell1.
    previous1->SetNext(cell2);
    cell1->SetNext(cell2->GetNext());
    cell2->SetNext(cell1);
  } else {
    // Saved because cell1's link is overwritten below. For A B C D, Exchange(0, 2) links the root
    // to C, B to A, A to D and C to B: C B A D.
    TssListCell* after1 = cell1->GetNext();
    previous1->SetNext(cell2);
    previous2->SetNext(cell1);
    cell1->SetNext(cell2->GetNext());
    cell2->SetNext(after1);
  }
  // After the swap of the indexes cell2 is the later one, so only it can have been the last cell.
  if (FLastCell == cell2) FLastCell = cell1;
}

void TssList::Insert(Integer index, TObject* item) {
  TssListCell* previous = CellAt(index - 1);
  // An index equal to FCount still passes and appends, as its predecessor is the last cell.
  if (previous == TssListCell::EndMarker()) return;
  LinkAfter(previous, new TssSListCell(item));
}

void TssList::Move(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex || CellAt(curIndex) == TssListCell::EndMarker() ||
      CellAt(newIndex) == TssListCell::EndMarker()) {
    return;
  }
  // For A B C D, Move(0, 2) leaves B C D and links A behind position 1, which is C: B C A D.
  TssListCell* cell = UnlinkAfter(CellAt(curIndex - 1));
  // Positions now count the list without the cell, so newIndex - 1 is the cell it follows.
  LinkAfter(CellAt(newIndex - 1), cell);
}

// The number of leading items that do not order after item.
Integer TssList::SortedPosition(TObject* item) const {
  Integer position = 0;
  for (TssListCell* cell = FRootCell->GetNext(); cell != TssListCell::EndMarker(); cell = cell->GetNext()) {
    // Stopping only at a greater item places a new one behind its equals: with 1, 3, 3, 5 a new 3
    // gets position 3.
    if (FCompare(cell->Item(), item) > 0) break;
    ++position;
  }
  return position;
}

void TssList::LinkAfter(TssListCell* previous, TssListCell* cell) {
  // The new cell takes over the successor first; once previous is relinked, the rest of the chain
  // could no longer be reached.
  cell->SetNext(previous->GetNext());
  previous->SetNext(cell);
  if (previous == FLastCell) FLastCell = cell;
  ++FCount;
}

TssListCell* TssList::UnlinkAfter(TssListCell* previous) {
  TssListCell* cell = previous->GetNext();
  previous->SetNext(cell->GetNext());
  cell->SetNext(TssListCell::EndMarker());
  if (cell == FLastCell) FLastCell = previous;
  --FCount;
  return cell;
}

// TssListIterator

TssListIterator::TssListIterator(TssListCell* rootCell, TssListCell* lastCell)
    : FRootCell(rootCell), FCurrCell(rootCell), FLastCell(lastCell) {}

bool TssListIterator::HasNext() { return FCurrCell->GetNext() != TssListCell::EndMarker(); }

TObject* TssListIterator::Next() {
  FCurrCell = FCurrCell->GetNext();
  return FCurrCell->Item();
}

// The cells of a TssList raise an Exception in GetPrev, so over such a list hasPrev and Prev raise
// too.
bool TssListIterator::hasPrev() { return FCurrCell->GetPrev() != TssListCell::EndMarker(); }

TObject* TssListIterator::First() {
  FCurrCell = FRootCell->GetNext();
  return FCurrCell->Item();
}

TObject* TssListIterator::Prev() {
  FCurrCell = FCurrCell->GetPrev();
  return FCurrCell->Item();
}

// Goes to the cell that was last when the iterator was created; items appended since then are not
// taken into account.
TObject* TssListIterator::Last() {
  FCurrCell = FLastCell;
  return FCurrCell->Item();
}
