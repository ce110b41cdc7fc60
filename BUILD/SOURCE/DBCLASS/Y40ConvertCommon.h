#pragma once
// Small conversions shared by the salary-slip family and the client record: cleared values
// handed to setters, and the kinds of deletion of retired employees at the change of year.

#include "foundation/QvNum.h"
#include "foundation/ssDate.h"
#include "platform/rtl/Types.h"

enum TDelRetDiv : Byte { drNone, drAll, drThisYear, drPrevYear };

// Clears the date and returns it.
TssDate& ClearedDate(TssDate& Date);
// Clears the number and returns it.
TQvNum& ClearedNum(TQvNum& Num);
// The number cleared and, unless Value is -32767 (the null marker of a 16-bit count), set to
// Value.
TQvNum& SmallIntToNum(SmallInt Value, TQvNum& Num);
