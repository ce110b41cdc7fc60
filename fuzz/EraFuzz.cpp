// The era file: fuzzed lines parsed into an era table, which then serves as the process-wide
// table for the era conversions and the era date formatting of fuzzed dates and formats.

#include <cmath>
#include <vector>

#include "foundation/ssDateUty.h"
#include "foundation/ssEraTbl.h"
#include "fuzz/FuzzFiles.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const double day = data.ConsumeFloatingPointInRange<double>(-700000, 3000000);
  const Integer year = data.ConsumeIntegralInRange<Integer>(-10, 10000);
  const String format = FuzzText(data, 32);
  TStringList lines;
  lines.SetText(AnsiToString(data.ConsumeRemainingBytesAsString()));
  std::vector<String> text;
  for (Integer i = 0; i < lines.Count(); ++i) text.push_back(lines.Strings(i));

  TssEraTable* table = GetEraTable();
  table->LoadFromLines(text);
  if (table->Count() < 1 || table->Count() > MaxEraCount) InvariantFailed("an era count out of range");
  for (Integer era = 0; era <= EraCount() + 1; ++era) {
    EraLongName(era);
    EraShortName(era);
    EraInitial(era);
    EraStartDate(era);
  }
  Integer eraIndex = 0, eraYear = 0, month = 0, dayOfMonth = 0;
  if (DateToEra(day, eraIndex, eraYear, month, dayOfMonth) && (eraIndex < 1 || eraIndex > EraCount())) {
    InvariantFailed("a date in an era that the table does not hold");
  }
  String longName;
  YearToEra(year, eraIndex, eraYear, longName);
  Ignoring<EConvertError>([&] { FormatEraDate(format, std::floor(day)); });
  table->LoadDefault();
  return 0;
}
