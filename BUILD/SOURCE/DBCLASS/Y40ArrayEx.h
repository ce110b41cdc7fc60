#pragma once
// An object array kept in the order of a compare function: binary search, insertion at the
// sorted position and a visiting loop that a callback may stop. The array is sorted only in so
// far as every insertion went through AddEx with the same compare function.

#include <functional>

#include "foundation/ssArray.h"
#include "platform/rtl/Types.h"

// One step of ForEach; setting Stop ends the loop after this item.
using TForEachEvent = std::function<void(TObject* TargetItem, Integer TargetIndex, void* Data, bool& Stop)>;

enum TForEachState { fesComplete, fesStop, fesNoData };

class TY40ArrayEx : public TssArray {
  CLASS_INFO(TY40ArrayEx, TssArray)

 public:
  TY40ArrayEx() = default;

  // Index of the item that the last ForEach step visited; -1 before any visit.
  Integer LastIndex() const { return FLastIndex; }

  // Index of an item equal to Key, -1 when none. Among equal items the one the halving meets
  // first. Raises "比較関数がない" without a compare function.
  Integer BSearch(TObject* Key, const TssObjCompare& CompFunc) const;
  // Inserts AItem at its sorted position, before an equal item met, and returns its index.
  // Without Duplicate an equal item present is not doubled: its index is returned and AItem is
  // not taken. Raises "比較関数がない" without a compare function.
  Integer AddEx(TObject* AItem, const TssObjCompare& CompFunc, bool Duplicate);
  // Visits the items in index order, or in reverse; the count is taken once, so a callback that
  // removes items meets the array's index error. Raises "コールバック関数がない" without a
  // callback.
  TForEachState ForEach(const TForEachEvent& Callback, void* Data, bool GoForward);

 private:
  Integer FLastIndex = -1;
};
