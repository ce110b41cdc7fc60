/*
 * Searches and fills a sorted object array by halving, and walks it with a callback. BSearch and
 * AddEx run the same halving loop, so both need the order that the given compare function defines.
 * ForEach keeps its progress in FLastIndex.
 */
#include "BUILD/SOURCE/DBCLASS/Y40ArrayEx.h"

#include "platform/rtl/Exception.h"

namespace {

void RequireCompare(const TssObjCompare& CompFunc) {
  if (!CompFunc) throw Exception(u"比較関数がない");
}

}  // namespace

Integer TY40ArrayEx::BSearch(TObject* Key, const TssObjCompare& CompFunc) const {
  RequireCompare(CompFunc);
  if (Count() == 0) return -1;
  Integer lo = 0;
  Integer hi = Count() - 1;
  for (;;) {
    const Integer mid = lo + (hi - lo) / 2;
    const Integer c = CompFunc(Key, Items(mid));
    if (c == 0) return mid;
    if (lo == hi) return -1;
    if (c < 0) {
      // Rounding down makes mid equal lo when two items remain; stopping here keeps hi from
      // falling below lo.
      if (lo == mid) return -1;
      hi = mid - 1;
    } else {
      if (hi == mid) return -1;
      lo = mid + 1;
    }
  }
}

Integer TY40ArrayEx::AddEx(TObject* AItem, const TssObjCompare& CompFunc, bool Duplicate) {
  RequireCompare(CompFunc);
  if (Count() == 0) return Add(AItem);
  Integer lo = 0;
  Integer hi = Count() - 1;
  for (;;) {
    const Integer mid = lo + (hi - lo) / 2;
    const Integer c = CompFunc(AItem, Items(mid));
    if (c == 0) return Duplicate ? Insert(mid, AItem) : mid;
    // With 10, 20, 30 and a new 25, mid 1 moves lo to 2; there 25 is below 30, so it goes in at
    // index 2.
    if (lo == hi) return Insert(c < 0 ? lo : lo + 1, AItem);
    if (c < 0) {
      if (lo == mid) return Insert(lo, AItem);
      hi = mid - 1;
    } else {
      if (hi == mid) return Insert(hi + 1, AItem);
      lo = mid + 1;
    }
  }
}

TForEachState TY40ArrayEx::ForEach(const TForEachEvent& Callback, void* Data, bool GoForward) {
  if (!Callback) throw Exception(u"コールバック関数がない");
  FLastIndex = -1;
  TForEachState result = fesNoData;
  const Integer count = Count();
  for (Integer step = 0; step < count; ++step) {
    const Integer i = GoForward ? step : count - 1 - step;
    bool stop = false;
    Callback(Items(i), i, Data, stop);
    // Set after the callback returns, so during a call LastIndex still names the previous item,
    // and a callback that throws leaves it there.
    FLastIndex = i;
    if (stop) return fesStop;
    result = fesComplete;
  }
  return result;
}
