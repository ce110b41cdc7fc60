// The national table and the address search: a fuzzed table (or, for half the inputs, the
// real one) searched for a fuzzed address in both designated-city modes and through the
// facade. Every result is an entry of the table, in code order.

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "foundation/MunicipalitySearchMain.h"
#include "foundation/ssMunicipalityCode.h"
#include "fuzz/FuzzFiles.h"
#include "platform/rtl/Convert.h"

namespace {

const std::string& NationalTable() {
  static const std::string bytes = [] {
    std::ifstream in(FUZZ_FIXTURES "/MuniCode.csv", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

void CheckResult(const TssMunicipalityCode& table, const TssMunicipalityList& found) {
  for (Integer i = 0; i < found.Count(); ++i) {
    const TssMunicipalityData* entry = found.GetObject(i);
    if (i > 0 && found.GetObject(i - 1)->MunicipalityCode() > entry->MunicipalityCode()) {
      InvariantFailed("a search result out of code order");
    }
    if (table.FindByCode(entry->MunicipalityCode()) == nullptr) InvariantFailed("a search result not in the table");
    entry->DispNameLong();
    entry->DispNameShort();
    entry->CheckDigit();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  const bool national = data.ConsumeBool();
  const String address = FuzzText(data, 64);
  const String file = WriteFuzzFile("MuniCode.csv", national ? NationalTable() : data.ConsumeRemainingBytesAsString());

  TssMunicipalityCode table(file);
  CheckResult(table, *table.Search(address));
  table.SetGetGovernmentDesignatedParent(true);
  CheckResult(table, *table.Search(address));

  TMunicipalitySearchMain search(file);
  const std::unique_ptr<TStringList> lines = search.SearchMunicipalityCode(address);
  for (Integer i = 0; i < lines->Count(); ++i) {
    const Integer code = StrToIntDef(lines->Strings(i).substr(0, 5), -1);
    if (search.SearchMunicipalityNameByCode(code).empty() && table.FindByCode(code) != nullptr) {
      InvariantFailed("a found code without its name");
    }
    search.IsOrdinanceDesignatedCity(code);
    search.SearchOrdinanceDesignatedCityByCode(code);
  }
  return 0;
}
