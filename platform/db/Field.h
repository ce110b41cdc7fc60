#pragma once
// The platform's fields: one TField per column of a dataset, reading and writing the
// dataset's current record (the window's active record, or the record being changed) with the
// platform's conversions; the object fields (ADT, array, nested dataset) with their child
// fields; and TFields, a list of fields by position and by name.

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/db/FieldValue.h"
#include "platform/db/MethodEvent.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"

// The platform's field types, as the Firebird driver maps the engine's types: SMALLINT,
// INTEGER and BIGINT to ftSmallint, ftInteger and ftLargeint; NUMERIC and DECIMAL with up to
// four decimals to ftBCD, with more to ftFMTBcd; FLOAT to ftSingle, DOUBLE PRECISION to
// ftFloat; DATE, TIME, TIMESTAMP to ftDate, ftTime, ftTimeStamp; CHAR and VARCHAR to
// ftFixedWideChar and ftWideString (ftBytes and ftVarBytes in character set OCTETS, as
// RDB$DB_KEY); text blobs to ftWideMemo, other blobs to ftBlob; BOOLEAN to ftBoolean.
// ftCurrency and ftDateTime are the types parameters take from AsCurrency and AsDateTime.
// ftString, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor,
// ftADT, ftArray, ftReference and ftDataSet are the platform's other types, given by the
// in-memory table.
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
  ftBlob,
  ftString,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary,
  ftCursor,
  ftADT,
  ftArray,
  ftReference,
  ftDataSet
};

bool IsTextFieldType(TFieldType type);

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };

class TDataSet;
class TField;
class TObjectField;

using TFieldSetTextEvent = TMethodEvent<TField*, const String&>;

// A list of fields, not owning them; found by name through an index unless made without one.
// The index is made when a name is first looked up, so that a list filled and dropped at every
// open of a dataset costs no index that nobody asks.
class TFields {
 public:
  explicit TFields(bool byName = true) : FIndexed(byName) {}
  TFields(const TFields&) = delete;
  TFields& operator=(const TFields&) = delete;

  Integer Count() const { return static_cast<Integer>(FItems.size()); }
  // A position outside 0 .. Count - 1 raises EFieldNotFound: like a missing name, it is a
  // column that this dataset does not have. The messages name the fields' tables.
  TField& operator[](Integer index) const;
  // The same for a field that the caller expects under a name, which the message names too.
  TField& At(Integer index, const String& expectedName) const;
  // Names are compared without regard to case; by FullName when byFullName.
  TField* FindField(const String& fieldName, bool byFullName = false) const;
  // EFieldNotFound when there is no such field.
  TField& FieldByName(const String& fieldName) const;
  // The tables that the fields' origins name, in the fields' order ("BUKA, SAGENSEN"); empty
  // when no field has an origin.
  String Tables() const;
  Integer IndexOf(const TField* field) const;

  void Add(TField* field);
  void Move(Integer from, Integer to);
  void Clear();

 private:
  void MakeIndex() const;

  bool FIndexed;
  std::vector<TField*> FItems;
  static constexpr Integer kWalksBeforeIndex = 16;

  mutable std::unordered_map<String, Integer> FByName;
  mutable bool FIndexMade = false;
  // Lookups by name answered by a walk since the fields last changed.
  mutable Integer FWalks = 0;
};

// The message of a name that the fields lack: "Field 'X' not found in SAGENSEN".
String FieldNotFoundMessage(const String& fieldName, const TFields& fields);

class TField : public TComponent {
  CLASS_INFO(TField, TComponent)

 public:
  // origin: "TABLE.COLUMN" for a column of a table, empty for an expression. A child of an
  // object field names it as parent.
  TField(TDataSet& dataSet, String fieldName, TFieldType dataType, Integer size,
         String origin = {}, TObjectField* parent = nullptr);
  ~TField() override;

  const String& FieldName() const { return FFieldName; }
  // The name with the parent's: "ADDRESS.CITY"; an array's element is "PHONES[0]".
  String FullName() const;
  // DisplayLabel, or the field name when it has none.
  String DisplayName() const {
    return FSettings.DisplayLabel.empty() ? FFieldName : FSettings.DisplayLabel;
  }
  const String& DisplayLabel() const { return FSettings.DisplayLabel; }
  void SetDisplayLabel(const String& value) { FSettings.DisplayLabel = value; }
  TFieldType DataType() const { return FDataType; }
  TFieldKind FieldKind() const { return FSettings.Kind; }
  void SetFieldKind(TFieldKind value) { FSettings.Kind = value; }
  // Characters for texts, bytes for byte strings, decimals for ftBCD and ftFMTBcd, elements
  // of an array, else 0.
  Integer Size() const { return FSize; }
  // Position among its dataset's (or parent's) fields from 0; writing it moves the field
  // there, the others keeping their order. FieldNo counts from 1 over the dataset's flat
  // field list and never changes.
  Integer Index() const;
  void SetIndex(Integer value);
  Integer FieldNo() const { return FFieldNo; }
  const String& Origin() const { return FOrigin; }
  TDataSet& DataSet() const { return FDataSet; }
  TObjectField* ParentField() const { return FParentField; }

  // Display: DisplayWidth in characters (by default the size of a text, else by type);
  // numbers are right-justified, everything else left.
  Integer DisplayWidth() const;
  void SetDisplayWidth(Integer value) { FSettings.DisplayWidth = value; }
  TAlignment Alignment() const;
  void SetAlignment(TAlignment value) { FSettings.Alignment = value; }
  bool Visible() const { return FSettings.Visible; }
  void SetVisible(bool value);
  const String& EditMask() const { return FSettings.EditMask; }
  void SetEditMask(const String& value) { FSettings.EditMask = value; }
  // The text shown: the value as text, "(ADT)", "(Array)" or "(DataSet)" for object fields.
  virtual String DisplayText() const;
  // The text edited; writing it goes to OnSetText when assigned, else to AsString.
  String Text() const { return AsString(); }
  void SetText(const String& value);
  const TFieldSetTextEvent& OnSetText() const { return FSettings.OnSetText; }
  void SetOnSetText(TFieldSetTextEvent event) { FSettings.OnSetText = std::move(event); }
  // A lookup field's key fields in its dataset (";" between names).
  const String& KeyFields() const { return FSettings.KeyFields; }
  void SetKeyFields(const String& value) { FSettings.KeyFields = value; }

  bool ReadOnly() const { return FSettings.ReadOnly; }
  void SetReadOnly(bool value) { FSettings.ReadOnly = value; }
  // Not read-only, a data field, and its dataset can be changed.
  bool CanModify() const;
  // Whether the field takes the character as typed: digits and signs for integers, also the
  // decimal point and exponent for other numbers; any character for the other types.
  bool IsValidChar(char16_t ch) const;
  // Asks the dataset's controls to put the focus on this field's control.
  void FocusControl();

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
  // text NULL, and a text field NULL only with the dataset's EmptyTextIsNull.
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
  friend class TDataSet;

  const TFieldValue& Current() const;
  TFieldValue ToFieldType(const TFieldValue& value) const;
  TFields& Siblings() const;

  TDataSet& FDataSet;
  Integer FFieldNo = 0;
  String FFieldName;
  TFieldType FDataType;
  Integer FSize;
  String FOrigin;
  TObjectField* FParentField;
  // What a caller may change after the dataset made the field; a new field has the defaults.
  struct TSettings {
    TFieldKind Kind = fkData;
    String DisplayLabel;
    Integer DisplayWidth = 0;
    std::optional<TAlignment> Alignment;
    bool Visible = true;
    bool ReadOnly = false;
    String EditMask;
    String KeyFields;
    TFieldSetTextEvent OnSetText;
  };
  TSettings FSettings;
};

// A field made of child fields (FieldList of the dataset holds them after it).
class TObjectField : public TField {
  CLASS_INFO(TObjectField, TField)

 public:
  using TField::TField;
  TFields& Fields() { return FFields; }
  const TFields& Fields() const { return FFields; }
  Integer FieldCount() const { return FFields.Count(); }

 private:
  friend class TDataSet;
  friend class TField;
  TFields FFields;
};

// An abstract data type: named children.
class TADTField : public TObjectField {
  CLASS_INFO(TADTField, TObjectField)

 public:
  TADTField(TDataSet& dataSet, String fieldName, TObjectField* parent = nullptr);
  String DisplayText() const override { return u"(ADT)"; }
};

// An array: its elements are its children.
class TArrayField : public TObjectField {
  CLASS_INFO(TArrayField, TObjectField)

 public:
  TArrayField(TDataSet& dataSet, String fieldName, TObjectField* parent = nullptr);
  String DisplayText() const override { return u"(Array)"; }
};

// A field whose value is a dataset of its own; the field owns it.
class TDataSetField : public TObjectField {
  CLASS_INFO(TDataSetField, TObjectField)

 public:
  TDataSetField(TDataSet& dataSet, String fieldName, std::unique_ptr<TDataSet> nested,
                TObjectField* parent = nullptr);
  ~TDataSetField() override;
  TDataSet* NestedDataSet() const { return FNested.get(); }
  String DisplayText() const override { return u"(DataSet)"; }

 private:
  std::unique_ptr<TDataSet> FNested;
};
