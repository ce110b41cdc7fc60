#pragma once
// The municipality search as the application environment asks it: one object per query, on the
// table as the file holds it now (read once per state of the file, MunicipalityTableOf).

#include <memory>

#include "foundation/ssMunicipalityCode.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

class TMunicipalitySearchMain : public TObject {
  CLASS_INFO(TMunicipalitySearchMain, TObject)

 public:
  // The table of fileName; the empty name takes "MuniCode.csv" of the suite's data folder.
  explicit TMunicipalitySearchMain(const String& fileName = String());
  ~TMunicipalitySearchMain() override;

  // One line "ccccc,<prefecture and full municipality name>" per municipality that the address
  // names, in code order (14101,神奈川県横浜市鶴見区); empty when none is found.
  std::unique_ptr<TStringList> SearchMunicipalityCode(const String& address);
  // False after a search that found nothing, or that found only the prefecture's lowest-code
  // entry because the address names none of the prefecture's municipalities: such a line gives
  // the prefecture, not the municipality.
  bool LastSearchMatched() const;
  // The prefecture and full name of the code; empty when the code is unknown.
  String SearchMunicipalityNameByCode(Integer code) const;
  // The code of the city (or Tokyo's ward area) that the code's ward belongs to; 0 when the code
  // is unknown or has no parent.
  Integer SearchOrdinanceDesignatedCityByCode(Integer code) const;
  // Whether the code is a ward of a government-designated city.
  bool IsOrdinanceDesignatedCity(Integer code) const;
  // Whether the code is a government-designated city's own, which lies wholly in its wards.
  bool IsOrdinanceDesignatedParentCity(Integer code) const;
  // EssMunicipalityTableError naming the table when it does not read as the whole national
  // table (TssMunicipalityTable::Defect).
  void CheckTable() const;

 private:
  std::unique_ptr<TssMunicipalityCode> FMuniCode;
};
