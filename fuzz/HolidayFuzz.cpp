// The holiday file: a fuzzed "Holiday.ini" read as holidays and as holiday names, and every
// holiday named in each year of a span around its records.

#include "foundation/ssHoliday.h"
#include "fuzz/FuzzFiles.h"
#include "platform/rtl/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const String file = WriteFuzzFile("Holiday.ini", std::string(reinterpret_cast<const char*>(bytes), size));
  TssHoliday holidays;
  try {
    holidays.HolidayTableSet(file);
    const TssHolidayName names(file);
    for (const TssHolidayRec* holiday : holidays.items()) {
      if (holiday == nullptr) InvariantFailed("an empty holiday record");
      for (const Integer year : {1948, 2000, 2024, 2025, 9999}) names.GetHolidayName(*holiday, year);
    }
  } catch (const EConvertError&) {
    // A number of a holiday line that is missing or not numeric.
  }
  return 0;
}
