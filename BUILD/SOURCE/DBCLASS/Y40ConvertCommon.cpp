/*
 * Clears numbers and dates owned by the caller and returns the same object, ready to pass on to a
 * setter.
 */
#include "BUILD/SOURCE/DBCLASS/Y40ConvertCommon.h"

namespace {

constexpr SmallInt NullSmallInt = -32767;

}  // namespace

TssDate& ClearedDate(TssDate& Date) {
  Date.Clear();
  return Date;
}

TQvNum& ClearedNum(TQvNum& Num) {
  Num.Clear();
  return Num;
}

TQvNum& SmallIntToNum(SmallInt Value, TQvNum& Num) {
  Num.Clear();
  if (Value != NullSmallInt) Num.SetAsInteger(Value);
  return Num;
}
