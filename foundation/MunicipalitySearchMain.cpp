/*
 * Answers municipality queries through one TssMunicipalityCode object that lives as long as this
 * one. The address search turns the entries found into text lines, while the code queries look up
 * a single entry and turn a missing one into an empty string, 0 or False. LastSearchMatched speaks
 * of the latest search, so it must be asked on the same object after SearchMunicipalityCode.
 */
#include "foundation/MunicipalitySearchMain.h"

#include "foundation/ssStrUty.h"

TMunicipalitySearchMain::TMunicipalitySearchMain(const String& fileName)
    : FMuniCode(std::make_unique<TssMunicipalityCode>(fileName)) {}

TMunicipalitySearchMain::~TMunicipalitySearchMain() = default;

std::unique_ptr<TStringList> TMunicipalitySearchMain::SearchMunicipalityCode(const String& address) {
  auto lines = std::make_unique<TStringList>();
  const TssMunicipalityList* found = FMuniCode->Search(address);
  for (Integer i = 0; i < found->Count(); ++i) {
    const TssMunicipalityData* entry = found->GetObject(i);
    // Padding keeps the code at five digits, so 1101 is written as 01101.
    lines->Add(IntToZeroPadStr(entry->MunicipalityCode(), 5) + u"," + entry->DispNameLong());
  }
  return lines;
}

bool TMunicipalitySearchMain::LastSearchMatched() const { return FMuniCode->LastSearchMatched(); }

String TMunicipalitySearchMain::SearchMunicipalityNameByCode(Integer code) const {
  const TssMunicipalityData* entry = FMuniCode->FindByCode(code);
  return entry != nullptr ? entry->DispNameLong() : String();
}

Integer TMunicipalitySearchMain::SearchOrdinanceDesignatedCityByCode(Integer code) const {
  const TssMunicipalityData* entry = FMuniCode->FindByCode(code);
  // An unknown code and a code without a parent both end as 0; a caller that must tell them apart
  // has to look up the name as well.
  if (entry == nullptr || entry->GovDesignateParent() == nullptr) return 0;
  return entry->GovDesignateParent()->MunicipalityCode();
}

bool TMunicipalitySearchMain::IsOrdinanceDesignatedCity(Integer code) const {
  const TssMunicipalityData* entry = FMuniCode->FindByCode(code);
  return entry != nullptr && entry->GovDesignateKbn() == TssGovDesignateKbn::gdkGovDesignated;
}

bool TMunicipalitySearchMain::IsOrdinanceDesignatedParentCity(Integer code) const {
  const TssMunicipalityData* entry = FMuniCode->FindByCode(code);
  return entry != nullptr && entry->GovDesignateKbn() == TssGovDesignateKbn::gdkGovDesignatedParent;
}

void TMunicipalitySearchMain::CheckTable() const { FMuniCode->CheckWholeTable(); }
