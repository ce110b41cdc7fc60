#pragma once
// The platform's statement parameters: TFDParam, one named ":Name" marker of a statement's
// text with its typed value (NULL until set, and again after Clear), and TFDParams, a
// statement's list of them.

#include <memory>
#include <vector>

#include "platform/db/Field.h"
#include "platform/db/FieldValue.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

class TFDParam : public TObject {
  CLASS_INFO(TFDParam, TObject)

 public:
  explicit TFDParam(String name) : FName(std::move(name)) {}

  const String& Name() const { return FName; }
  // The type of the value last set; ftUnknown until then. Clear keeps it.
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType dataType) { FDataType = dataType; }

  bool IsNull() const { return IsNullValue(FValue); }
  void Clear() { FValue = TFieldValue(); }
  const TFieldValue& Value() const { return FValue; }
  void SetValue(const TFieldValue& value) { FValue = value; }

  String AsString() const { return ValueAsString(FValue); }
  void SetAsString(const String& value) { Set(TFieldType::ftWideString, value); }
  String AsWideString() const { return AsString(); }
  void SetAsWideString(const String& value) { SetAsString(value); }
  Integer AsInteger() const { return ValueAsInteger(FValue); }
  void SetAsInteger(Integer value) { Set(TFieldType::ftInteger, static_cast<Int64>(value)); }
  Int64 AsLargeInt() const { return ValueAsLargeInt(FValue); }
  void SetAsLargeInt(Int64 value) { Set(TFieldType::ftLargeint, value); }
  double AsFloat() const { return static_cast<double>(ValueAsFloat(FValue)); }
  void SetAsFloat(double value) { Set(TFieldType::ftFloat, value); }
  Currency AsCurrency() const { return ValueAsCurrency(FValue); }
  void SetAsCurrency(Currency value) { Set(TFieldType::ftCurrency, value); }
  TDateTime AsDateTime() const { return ValueAsDateTime(FValue); }
  void SetAsDateTime(TDateTime value) { Set(TFieldType::ftDateTime, TDateTimeValue{value}); }
  void SetAsDate(TDateTime value);
  bool AsBoolean() const { return ValueAsBoolean(FValue); }
  void SetAsBoolean(bool value) { Set(TFieldType::ftBoolean, value); }

 private:
  void Set(TFieldType dataType, TFieldValue value);

  String FName;
  TFieldType FDataType = TFieldType::ftUnknown;
  TFieldValue FValue;
};

class TFDParams {
 public:
  TFDParams() = default;
  TFDParams(const TFDParams&) = delete;
  TFDParams& operator=(const TFDParams&) = delete;

  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  TFDParam& operator[](Integer index) const;
  // Names are compared without regard to case.
  TFDParam* FindParam(const String& name) const;
  // EFDException when the statement has no such parameter.
  TFDParam& ParamByName(const String& name) const;

  TFDParam& Add(const String& name);
  void Clear() { FItems.clear(); }

 private:
  std::vector<std::unique_ptr<TFDParam>> FItems;
};
