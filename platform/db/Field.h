#pragma once
// The platform's fields: one TField per column of an open dataset, reading and writing the
// dataset's current record with the platform's conversions, and TFields, the dataset's list
// of them by position and by name.

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/db/FieldValue.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

// The platform's field types, as the Firebird driver maps the engine's types: SMALLINT,
// INTEGER and BIGINT to ftSmallint, ftInteger and ftLargeint; NUMERIC and DECIMAL with up to
// four decimals to ftBCD, with more to ftFMTBcd; FLOAT to ftSingle, DOUBLE PRECISION to
// ftFloat; DATE, TIME, TIMESTAMP to ftDate, ftTime, ftTimeStamp; CHAR and VARCHAR to
// ftFixedWideChar and ftWideString (ftBytes and ftVarBytes in character set OCTETS, as
// RDB$DB_KEY); text blobs to ftWideMemo, other blobs to ftBlob; BOOLEAN to ftBoolean.
// ftCurrency and ftDateTime are the types parameters take from AsCurrency and AsDateTime.
enum class TFieldType {
  ftUnknown,
  ftBoolean,
  ftSmallint,
  ftInteger,
  ftLargeint,
  ftSingle,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftFMTBcd,
  ftDate,
  ftTime,
  ftDateTime,
  ftTimeStamp,
  ftFixedWideChar,
  ftWideString,
  ftWideMemo,
  ftBytes,
  ftVarBytes,
  ftBlob
};

bool IsTextFieldType(TFieldType type);

class TFDDataSet;

class TField : public TObject {
  CLASS_INFO(TField, TObject)

 public:
  TField(TFDDataSet& dataSet, Integer index, String fieldName, TFieldType dataType, Integer size,
         String origin);

  const String& FieldName() const { return FFieldName; }
  TFieldType DataType() const { return FDataType; }
  // Characters for texts, bytes for byte strings, decimals for ftBCD and ftFMTBcd, else 0.
  Integer Size() const { return FSize; }
  // Position in the dataset, from 0; FieldNo counts from 1.
  Integer Index() const { return FIndex; }
  Integer FieldNo() const { return FIndex + 1; }
  // "TABLE.COLUMN" for a column of a table, empty for an expression.
  const String& Origin() const { return FOrigin; }
  TFDDataSet& DataSet() const { return FDataSet; }

  // Reading gives the current record's value (nothing on an empty dataset: NULL).
  bool IsNull() const;
  TFieldValue Value() const;
  String AsString() const;
  String AsWideString() const { return AsString(); }
  Integer AsInteger() const;
  Int64 AsLargeInt() const;
  double AsFloat() const;
  Currency AsCurrency() const;
  TDateTime AsDateTime() const;
  bool AsBoolean() const;

  // Writing needs the dataset in edit or insert state. The value is converted to the field's
  // type first (EConvertError when it cannot be); the empty text makes a field that is not a
  // text NULL, and a text field NULL only with the dataset's StrsEmpty2Null.
  void Clear();
  void SetValue(const TFieldValue& value);
  void SetAsString(const String& value);
  void SetAsWideString(const String& value) { SetAsString(value); }
  void SetAsInteger(Integer value);
  void SetAsLargeInt(Int64 value);
  void SetAsFloat(double value);
  void SetAsCurrency(Currency value);
  void SetAsDateTime(TDateTime value);
  void SetAsBoolean(bool value);

 private:
  const TFieldValue& Current() const;
  TFieldValue ToFieldType(const TFieldValue& value) const;

  TFDDataSet& FDataSet;
  Integer FIndex;
  String FFieldName;
  TFieldType FDataType;
  Integer FSize;
  String FOrigin;
};

class TFields {
 public:
  TFields() = default;
  TFields(const TFields&) = delete;
  TFields& operator=(const TFields&) = delete;

  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // A position outside 0 .. Count - 1 raises EFieldNotFound: like a missing name, it is a
  // column that this dataset does not have.
  TField& operator[](Integer index) const;
  // Names are compared without regard to case.
  TField* FindField(const String& fieldName) const;
  // EFieldNotFound when there is no such field.
  TField& FieldByName(const String& fieldName) const;

  void Add(std::unique_ptr<TField> field);
  void Clear();

 private:
  std::vector<std::unique_ptr<TField>> FItems;
  std::unordered_map<String, Integer> FByName;
};
