#include "platform/db/Field.h"

#include "platform/db/DataSet.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/StrUtils.h"

namespace {

bool IsIntegerType(TFieldType type) {
  return type == TFieldType::ftSmallint || type == TFieldType::ftInteger ||
         type == TFieldType::ftLargeint;
}

bool IsDateType(TFieldType type) {
  return type == TFieldType::ftDate || type == TFieldType::ftTime ||
         type == TFieldType::ftDateTime || type == TFieldType::ftTimeStamp;
}

bool IsByteType(TFieldType type) {
  return type == TFieldType::ftBytes || type == TFieldType::ftVarBytes ||
         type == TFieldType::ftBlob;
}

String DateAsString(TFieldType type, TDateTime value) {
  if (type == TFieldType::ftDate) return DateToStr(value);
  if (type == TFieldType::ftTime) return TimeToStr(value);
  return DateTimeToStr(value);
}

TBytesValue ToBytes(const TFieldValue& value) {
  if (const auto* bytes = std::get_if<TBytesValue>(&value)) return *bytes;
  return TBytesValue{StringToUtf8(ValueAsString(value))};
}

}  // namespace

bool IsTextFieldType(TFieldType type) {
  return type == TFieldType::ftFixedWideChar || type == TFieldType::ftWideString ||
         type == TFieldType::ftWideMemo;
}

TField::TField(TFDDataSet& dataSet, Integer index, String fieldName, TFieldType dataType,
               Integer size, String origin)
    : FDataSet(dataSet),
      FIndex(index),
      FFieldName(std::move(fieldName)),
      FDataType(dataType),
      FSize(size),
      FOrigin(std::move(origin)) {}

const TFieldValue& TField::Current() const { return FDataSet.FieldValueOf(FIndex); }

bool TField::IsNull() const { return IsNullValue(Current()); }

TFieldValue TField::Value() const { return Current(); }

String TField::AsString() const {
  const TFieldValue& value = Current();
  if (const auto* date = std::get_if<TDateTimeValue>(&value)) {
    return DateAsString(FDataType, date->Value);
  }
  return ValueAsString(value);
}

Integer TField::AsInteger() const { return ValueAsInteger(Current()); }

Int64 TField::AsLargeInt() const { return ValueAsLargeInt(Current()); }

double TField::AsFloat() const { return static_cast<double>(ValueAsFloat(Current())); }

Currency TField::AsCurrency() const { return ValueAsCurrency(Current()); }

TDateTime TField::AsDateTime() const { return ValueAsDateTime(Current()); }

bool TField::AsBoolean() const { return ValueAsBoolean(Current()); }

TFieldValue TField::ToFieldType(const TFieldValue& value) const {
  if (IsNullValue(value)) return value;
  const auto* text = std::get_if<String>(&value);
  if (text != nullptr && text->empty()) {
    const bool keepEmpty = IsTextFieldType(FDataType) && !FDataSet.FormatOptions().StrsEmpty2Null();
    return keepEmpty ? value : TFieldValue();
  }
  if (IsTextFieldType(FDataType)) {
    if (const auto* date = std::get_if<TDateTimeValue>(&value)) {
      return DateAsString(FDataType, date->Value);
    }
    return ValueAsString(value);
  }
  if (IsIntegerType(FDataType)) return ValueAsLargeInt(value);
  if (IsDateType(FDataType)) return TDateTimeValue{ValueAsDateTime(value)};
  if (IsByteType(FDataType)) return ToBytes(value);
  switch (FDataType) {
    case TFieldType::ftBoolean:
      return ValueAsBoolean(value);
    case TFieldType::ftSingle:
    case TFieldType::ftFloat:
    case TFieldType::ftFMTBcd:
      return static_cast<double>(ValueAsFloat(value));
    case TFieldType::ftBCD:
    case TFieldType::ftCurrency:
      return ValueAsCurrency(value);
    default:
      return value;
  }
}

void TField::Clear() { FDataSet.SetFieldValueOf(FIndex, TFieldValue()); }

void TField::SetValue(const TFieldValue& value) {
  FDataSet.SetFieldValueOf(FIndex, ToFieldType(value));
}

void TField::SetAsString(const String& value) { SetValue(value); }

void TField::SetAsInteger(Integer value) { SetValue(static_cast<Int64>(value)); }

void TField::SetAsLargeInt(Int64 value) { SetValue(value); }

void TField::SetAsFloat(double value) { SetValue(value); }

void TField::SetAsCurrency(Currency value) { SetValue(value); }

void TField::SetAsDateTime(TDateTime value) { SetValue(TDateTimeValue{value}); }

void TField::SetAsBoolean(bool value) { SetValue(value); }

TField& TFields::operator[](Integer index) const {
  if (index < 0 || index >= Count()) {
    throw EFieldNotFound(u"Field index " + IntToStr(index) + u" is out of range (" +
                         IntToStr(Count()) + u" fields)");
  }
  return *FItems[static_cast<std::size_t>(index)];
}

TField* TFields::FindField(const String& fieldName) const {
  const auto found = FByName.find(AnsiUpperCase(fieldName));
  return found == FByName.end() ? nullptr : FItems[static_cast<std::size_t>(found->second)].get();
}

TField& TFields::FieldByName(const String& fieldName) const {
  TField* field = FindField(fieldName);
  if (field == nullptr) throw EFieldNotFound(u"Field '" + fieldName + u"' not found");
  return *field;
}

void TFields::Add(std::unique_ptr<TField> field) {
  FByName.emplace(AnsiUpperCase(field->FieldName()), Count());
  FItems.push_back(std::move(field));
}

void TFields::Clear() {
  FByName.clear();
  FItems.clear();
}
