/*
 * Stores typed parameter values and finds them by place or name; the lookups by index and by
 * ParamByName raise EFDException on a miss, while FindParam returns null.
 */
#include "platform/db/Param.h"

#include "platform/db/DatabaseError.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/StrUtils.h"

// Drops the time of day: 18:00 on a day is stored as that day alone.
void TFDParam::SetAsDate(TDateTime value) {
  Set(TFieldType::ftDate, TDateTimeValue{DateOf(value)});
}

void TFDParam::Set(TFieldType dataType, TFieldValue value) {
  FDataType = dataType;
  FValue = std::move(value);
}

TFDParam& TFDParams::operator[](Integer index) const {
  if (index < 0 || index >= Count()) {
    throw EFDException(u"Parameter index " + IntToStr(index) + u" is out of range");
  }
  return *FItems[static_cast<std::size_t>(index)];
}

TFDParam* TFDParams::FindParam(const String& name) const {
  for (const auto& param : FItems) {
    if (AnsiSameText(param->Name(), name)) return param.get();
  }
  return nullptr;
}

TFDParam& TFDParams::ParamByName(const String& name) const {
  TFDParam* param = FindParam(name);
  if (param == nullptr) throw EFDException(u"Parameter '" + name + u"' not found");
  return *param;
}

// Does not look for a duplicate name, of which FindParam would return the first. The reference
// survives later additions, since the list holds pointers.
TFDParam& TFDParams::Add(const String& name) {
  FItems.push_back(std::make_unique<TFDParam>(name));
  return *FItems.back();
}
