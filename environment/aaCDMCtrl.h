#pragma once
// One parsed control file "CLDTCTRL" of a client's storage folder (its five sections as
// name=value lines, and the folder), and an owning list of them.

#include <memory>

#include "foundation/ssArray.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

class TaaCDMCTRLData : public TObject {
  CLASS_INFO(TaaCDMCTRLData, TObject)

 public:
  TaaCDMCTRLData() = default;

  // Empties the five lists and the folder.
  void Clear();

  TStringList CONTROL;
  TStringList SYSTEM0;
  TStringList SYSTEM1;
  TStringList SYSTEM2;
  TStringList COMMON;
  String KakunouDir;
};

class TaaCDMCTRLList : public TssArray {
  CLASS_INFO(TaaCDMCTRLList, TssArray)

 public:
  TaaCDMCTRLList() { SetIsOwner(true); }

  TaaCDMCTRLData* Items(Integer index) const { return static_cast<TaaCDMCTRLData*>(GetObject(index)); }
  void SetItems(Integer index, TaaCDMCTRLData* value) { SetObject(index, value); }
  TaaCDMCTRLData* First() const { return static_cast<TaaCDMCTRLData*>(TssArray::First()); }
  TaaCDMCTRLData* Last() const { return static_cast<TaaCDMCTRLData*>(TssArray::Last()); }
};
