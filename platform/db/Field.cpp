/*
 * Reads and writes one column of a dataset's current record without keeping the value in the
 * field. Reads fetch it through Current by FFieldNo and convert it with the ValueAs functions.
 * Typed writes meet in SetValue, where ToFieldType brings the value to the form of the field's
 * type before the dataset stores it. The field lists hold plain pointers and answer a name by a
 * walk or by an index of positions, so a change of order must drop that index.
 */
#include "platform/db/Field.h"

#include <algorithm>

#include "platform/db/DB.h"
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

// ftGraphic and the other special binary types are not among these, so ToFieldType passes their
// values on as they are.
bool IsByteType(TFieldType type) {
  return type == TFieldType::ftBytes || type == TFieldType::ftVarBytes ||
         type == TFieldType::ftBlob;
}

// A type other than ftDate and ftTime gets date and time, which includes a text field that is
// given a date.
String DateAsString(TFieldType type, TDateTime value) {
  if (type == TFieldType::ftDate) return DateToStr(value);
  if (type == TFieldType::ftTime) return TimeToStr(value);
  return DateTimeToStr(value);
}

bool IsNumberType(TFieldType type) {
  return IsIntegerType(type) || type == TFieldType::ftSingle || type == TFieldType::ftFloat ||
         type == TFieldType::ftCurrency || type == TFieldType::ftBCD ||
         type == TFieldType::ftFMTBcd;
}

bool IsObjectType(TFieldType type) {
  return type == TFieldType::ftADT || type == TFieldType::ftArray ||
         type == TFieldType::ftReference || type == TFieldType::ftDataSet;
}

// Characters shown by default for a field of a type that has no size in characters.
Integer TypeDisplayWidth(TFieldType type) {
  // Widths hold the longest usual text: "False" is 5, "-32768" is 6, "-2147483648" is 11, a 64-bit
  // minimum with its sign is 20, and a date, a space and a time are 10 + 1 + 8 = 19.
  switch (type) {
    case TFieldType::ftBoolean:
      return 5;
    case TFieldType::ftSmallint:
      return 6;
    case TFieldType::ftInteger:
      return 11;
    case TFieldType::ftLargeint:
      return 20;
    case TFieldType::ftDate:
      return 10;
    case TFieldType::ftTime:
      return 8;
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
      return 19;
    default:
      return 10;
  }
}

// Bytes pass unchanged; another value becomes its text in UTF-8, so the integer 12 gives the two
// bytes 0x31 0x32.
TBytesValue ToBytes(const TFieldValue& value) {
  if (const auto* bytes = std::get_if<TBytesValue>(&value)) return *bytes;
  return TBytesValue{StringToUtf8(ValueAsString(value))};
}

}  // namespace

bool IsTextFieldType(TFieldType type) {
  return type == TFieldType::ftFixedWideChar || type == TFieldType::ftWideString ||
         type == TFieldType::ftWideMemo || type == TFieldType::ftString ||
         type == TFieldType::ftMemo || type == TFieldType::ftFmtMemo;
}

// The field enters no list here and FFieldNo stays 0; Index and the reads depend on both being set
// afterwards. The dataset is held by reference and must outlive the field.
TField::TField(TDataSet& dataSet, String fieldName, TFieldType dataType, Integer size,
               String origin, TObjectField* parent)
    : TComponent(nullptr),
      FDataSet(dataSet),
      FFieldName(std::move(fieldName)),
      FDataType(dataType),
      FSize(size),
      FOrigin(std::move(origin)),
      FParentField(parent) {}

TField::~TField() = default;

// Climbs to the outermost parent by recursion. An array's element is named by its present position
// instead of its own name, so moving it changes its full name.
String TField::FullName() const {
  if (FParentField == nullptr) return FFieldName;
  if (FParentField->DataType() == TFieldType::ftArray) {
    return FParentField->FullName() + u"[" + IntToStr(Index()) + u"]";
  }
  return FParentField->FullName() + u"." + FFieldName;
}

TFields& TField::Siblings() const {
  return FParentField != nullptr ? FParentField->FFields : FDataSet.FFields;
}

Integer TField::Index() const { return Siblings().IndexOf(this); }

// A position out of range goes to the nearest end: among five fields 99 becomes 4 and -1 becomes
// 0. The field must already be in its list, since Move takes the position found here without a
// check.
void TField::SetIndex(Integer value) {
  TFields& siblings = Siblings();
  const Integer from = siblings.IndexOf(this);
  const Integer to = std::clamp<Integer>(value, 0, siblings.Count() - 1);
  if (from == to) return;
  siblings.Move(from, to);
  FDataSet.FieldMoved();
}

// A width set by the caller wins; 0 means none is set. FSize counts characters or bytes just for
// texts and byte strings (decimals for ftBCD), so other types go by type. A byte string takes two
// characters a byte: size 8 gives 16.
Integer TField::DisplayWidth() const {
  if (FSettings.DisplayWidth > 0) return FSettings.DisplayWidth;
  if (IsTextFieldType(FDataType) && FSize > 0) return FSize;
  if ((FDataType == TFieldType::ftBytes || FDataType == TFieldType::ftVarBytes) && FSize > 0) {
    return FSize * 2;
  }
  return TypeDisplayWidth(FDataType);
}

// The setting is optional, so that a left alignment chosen for a number differs from no choice at
// all.
TAlignment TField::Alignment() const {
  if (FSettings.Alignment) return *FSettings.Alignment;
  return IsNumberType(FDataType) ? taRightJustify : taLeftJustify;
}

void TField::SetVisible(bool value) {
  if (value == FSettings.Visible) return;
  FSettings.Visible = value;
  FDataSet.FieldsLayoutChanged();
}

String TField::DisplayText() const { return AsString(); }

// A handler replaces the write: nothing is stored unless it does so itself. It should use
// SetAsString or another setter, because calling SetText again would come back to the handler.
void TField::SetText(const String& value) {
  if (FSettings.OnSetText) {
    FSettings.OnSetText(this, value);
    return;
  }
  SetAsString(value);
}

// The setters do not ask this themselves; they hand the value to the dataset either way.
bool TField::CanModify() const {
  return !FSettings.ReadOnly && FSettings.Kind == fkData && !IsObjectType(FDataType) &&
         FDataSet.CanModifyField(*this);
}

// Judges a character alone, not its place: "1-2" passes one character at a time, and the
// conversion on writing judges the whole text. Integers are tested first because IsNumberType
// includes them.
bool TField::IsValidChar(char16_t ch) const {
  const bool digit = ch >= u'0' && ch <= u'9';
  const bool sign = ch == u'+' || ch == u'-';
  if (IsIntegerType(FDataType)) return digit || sign;
  if (IsNumberType(FDataType)) {
    return digit || sign || ch == u'.' || ch == u'e' || ch == u'E';
  }
  return true;
}

void TField::FocusControl() { FDataSet.FocusField(this); }

// Looks up by FFieldNo and not by Index, so a moved field still reads its own column. The result
// is a reference into the dataset; Value hands out a copy.
const TFieldValue& TField::Current() const { return FDataSet.FieldValue(FFieldNo); }

bool TField::IsNull() const { return IsNullValue(Current()); }

TFieldValue TField::Value() const { return Current(); }

// Dates are handled here because ValueAsString sees just the value, not the field's type, and
// would add a time to an ftDate field.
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

// Converts in a fixed order: NULL stays NULL, then empty text is settled, then the type decides.
// Settling empty text first matters: ValueAsBoolean would turn it into False where the field
// should become NULL.
TFieldValue TField::ToFieldType(const TFieldValue& value) const {
  if (IsNullValue(value)) return value;
  const auto* text = std::get_if<String>(&value);
  if (text != nullptr && text->empty()) {
    const bool keepEmpty = IsTextFieldType(FDataType) && !FDataSet.EmptyTextIsNull();
    return keepEmpty ? value : TFieldValue();
  }
  if (IsTextFieldType(FDataType)) {
    if (const auto* date = std::get_if<TDateTimeValue>(&value)) {
      return DateAsString(FDataType, date->Value);
    }
    return ValueAsString(value);
  }
  // The three integer types share one form, Int64. Fractions round half to even, so 2.5 is stored
  // as 2 and 3.5 as 4.
  if (IsIntegerType(FDataType)) return ValueAsLargeInt(value);
  if (IsDateType(FDataType)) return TDateTimeValue{ValueAsDateTime(value)};
  if (IsByteType(FDataType)) return ToBytes(value);
  // ftBCD has at most four decimals and goes to Currency; ftFMTBcd may have more and is held as a
  // double, with a double's precision. Types not named here keep the value as given.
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

// Skips the conversion, so a text field becomes NULL too, whatever EmptyTextIsNull says.
void TField::Clear() { FDataSet.SetFieldValue(*this, TFieldValue()); }

void TField::SetValue(const TFieldValue& value) { FDataSet.SetFieldValue(*this, ToFieldType(value)); }

void TField::SetAsString(const String& value) { SetValue(value); }

// The value type has a single integer alternative, Int64; the cast picks it.
void TField::SetAsInteger(Integer value) { SetValue(static_cast<Int64>(value)); }

void TField::SetAsLargeInt(Int64 value) { SetValue(value); }

void TField::SetAsFloat(double value) { SetValue(value); }

void TField::SetAsCurrency(Currency value) { SetValue(value); }

// TDateTime is a plain double, so the wrapper is what tells a date from a float.
void TField::SetAsDateTime(TDateTime value) { SetValue(TDateTimeValue{value}); }

void TField::SetAsBoolean(bool value) { SetValue(value); }

String FieldNotFoundMessage(const String& fieldName, const TFields& fields) {
  const String tables = fields.Tables();
  return u"Field '" + fieldName + u"' not found" + (tables.empty() ? String() : u" in " + tables);
}

TField& TFields::operator[](Integer index) const { return At(index, String()); }

// The table names are gathered just for the failure. Index 7 of five fields of BUKA, expected as
// NAME, reads "Field NAME (index 7) is out of range (5 fields of BUKA)".
TField& TFields::At(Integer index, const String& expectedName) const {
  if (index >= 0 && index < Count()) return *FItems[static_cast<std::size_t>(index)];
  const String field = expectedName.empty() ? u"Field index " + IntToStr(index)
                                            : u"Field " + expectedName + u" (index " + IntToStr(index) + u")";
  const String tables = Tables();
  throw EFieldNotFound(field + u" is out of range (" + IntToStr(Count()) + u" fields" +
                       (tables.empty() ? String() : u" of " + tables) + u")");
}

String TFields::Tables() const {
  std::vector<String> tables;
  for (const TField* field : FItems) {
    // Without a point in the origin, find gives npos and the whole origin counts as the table; an
    // empty origin gives nothing and is skipped.
    const String table = field->Origin().substr(0, field->Origin().find(u'.'));
    if (!table.empty() && std::find(tables.begin(), tables.end(), table) == tables.end()) tables.push_back(table);
  }
  String text;
  for (const String& table : tables) text += (text.empty() ? u"" : u", ") + table;
  return text;
}

// The first 16 lookups by name walk the list and the 17th makes the index. Full names are not in
// the index, so they are walked for and do not count. Though const, a lookup may write FWalks and
// the index, so two threads must not search one list at once.
TField* TFields::FindField(const String& fieldName, bool byFullName) const {
  // A few names are found faster by a walk than by making the index: a dataset opened again
  // for a single row is asked for its key and a handful of columns.
  if (byFullName || !FIndexed || (!FIndexMade && ++FWalks <= kWalksBeforeIndex)) {
    // Not one call on a conditional, which would copy every name it compares.
    for (TField* field : FItems) {
      if (byFullName ? AnsiSameText(field->FullName(), fieldName) : AnsiSameText(field->FieldName(), fieldName)) {
        return field;
      }
    }
    return nullptr;
  }
  MakeIndex();
  const auto found = FByName.find(AnsiUpperCase(fieldName));
  return found == FByName.end() ? nullptr : FItems[static_cast<std::size_t>(found->second)];
}

// The first field of a name is the one found by it.
void TFields::MakeIndex() const {
  if (FIndexMade) return;
  FByName.clear();
  FByName.reserve(FItems.size());
  for (std::size_t i = 0; i < FItems.size(); ++i) {
    // emplace leaves an entry that is already there: with ID at positions 0 and 3 the index keeps
    // 0, the same field that a walk finds.
    FByName.emplace(AnsiUpperCase(FItems[i]->FieldName()), static_cast<Integer>(i));
  }
  FIndexMade = true;
}

TField& TFields::FieldByName(const String& fieldName) const {
  TField* field = FindField(fieldName);
  if (field == nullptr) throw EFieldNotFound(FieldNotFoundMessage(fieldName, *this));
  return *field;
}

Integer TFields::IndexOf(const TField* field) const {
  const auto found = std::find(FItems.begin(), FItems.end(), field);
  return found == FItems.end() ? -1 : static_cast<Integer>(found - FItems.begin());
}

void TFields::Add(TField* field) {
  // Count is the new field's position just because this runs before push_back. Appending shifts no
  // other field, so a made index can be kept.
  if (FIndexMade) FByName.emplace(AnsiUpperCase(field->FieldName()), Count());
  FItems.push_back(field);
}

// The target counts after the removal: moving 0 to 2 in A, B, C, D gives B, C, A, D. Positions in
// between shift, so the index is dropped; FWalks stays, so a list that had an index makes it anew
// at the next lookup by name.
void TFields::Move(Integer from, Integer to) {
  TField* field = FItems[static_cast<std::size_t>(from)];
  FItems.erase(FItems.begin() + from);
  FItems.insert(FItems.begin() + to, field);
  FIndexMade = false;
}

// Drops the pointers without deleting the fields. With FWalks back at 0, a refilled list starts
// with walks again.
void TFields::Clear() {
  FByName.clear();
  FIndexMade = false;
  FWalks = 0;
  FItems.clear();
}

TADTField::TADTField(TDataSet& dataSet, String fieldName, TObjectField* parent)
    : TObjectField(dataSet, std::move(fieldName), TFieldType::ftADT, 0, {}, parent) {}

TArrayField::TArrayField(TDataSet& dataSet, String fieldName, TObjectField* parent)
    : TObjectField(dataSet, std::move(fieldName), TFieldType::ftArray, 0, {}, parent) {}

TDataSetField::TDataSetField(TDataSet& dataSet, String fieldName, std::unique_ptr<TDataSet> nested,
                             TObjectField* parent)
    : TObjectField(dataSet, std::move(fieldName), TFieldType::ftDataSet, 0, {}, parent),
      FNested(std::move(nested)) {}

// Defined here because the header just declares TDataSet, and the unique_ptr needs the complete
// type to delete it.
TDataSetField::~TDataSetField() = default;
