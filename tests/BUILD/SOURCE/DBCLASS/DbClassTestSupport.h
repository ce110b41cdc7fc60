#pragma once
// Values for the records' setters in the tests of the record classes: numbers as the records
// hold them and dates of the Western calendar.

#include <memory>

#include "foundation/QvNum.h"
#include "foundation/ssDate.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Types.h"

namespace dbclass_test {

inline TQvNum Int(Integer value) {
  TQvNum num;
  num.SetAsInteger(value);
  return num;
}

// An amount given in ten-thousandths, the currency's own unit.
inline TQvNum CurrRaw(Int64 raw) {
  TQvNum num;
  num.SetAsCurrency(Currency::FromRaw(raw));
  return num;
}

// An amount of whole yen.
inline TQvNum Yen(Integer yen) {
  TQvNum num;
  num.SetAsCurrency(Currency::FromInteger(yen));
  return num;
}

inline std::unique_ptr<TssDate> Ymd(Integer y, Integer m, Integer d) {
  return TssDate::CreateFromSeireki(y, m, d);
}

}  // namespace dbclass_test
