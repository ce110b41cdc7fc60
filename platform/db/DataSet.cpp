#include "platform/db/DataSet.h"

#include <algorithm>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SqlText.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/StrUtils.h"

namespace {

const TFieldValue kNull;

TFieldType FieldTypeOf(const TColumnDesc& column) {
  const bool octets = column.CharSet == kCharSetOctets;
  switch (column.Type) {
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      if (column.Scale < -4) return TFieldType::ftFMTBcd;
      if (column.Scale < 0) return TFieldType::ftBCD;
      if (column.Type == SQL_SHORT) return TFieldType::ftSmallint;
      return column.Type == SQL_LONG ? TFieldType::ftInteger : TFieldType::ftLargeint;
    case SQL_FLOAT:
      return TFieldType::ftSingle;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return TFieldType::ftFloat;
    case SQL_TYPE_DATE:
      return TFieldType::ftDate;
    case SQL_TYPE_TIME:
      return TFieldType::ftTime;
    case SQL_TIMESTAMP:
      return TFieldType::ftTimeStamp;
    case SQL_TEXT:
      return octets ? TFieldType::ftBytes : TFieldType::ftFixedWideChar;
    case SQL_VARYING:
      return octets ? TFieldType::ftVarBytes : TFieldType::ftWideString;
    case SQL_BLOB:
      return column.SubType == isc_blob_text ? TFieldType::ftWideMemo : TFieldType::ftBlob;
    case SQL_BOOLEAN:
      return TFieldType::ftBoolean;
    default:
      return TFieldType::ftUnknown;
  }
}

Integer FieldSizeOf(const TColumnDesc& column, TFieldType type) {
  const auto length = static_cast<Integer>(column.Length);
  switch (type) {
    case TFieldType::ftFixedWideChar:
    case TFieldType::ftWideString:
      return column.CharSet == kCharSetUtf8 ? length / 4 : length;
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
      return length;
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
      return -column.Scale;
    default:
      return 0;
  }
}

String UniqueFieldName(const String& wanted, const TFields& fields) {
  if (fields.FindField(wanted) == nullptr) return wanted;
  for (Integer n = 1;; ++n) {
    const String candidate = wanted + u"_" + IntToStr(n);
    if (fields.FindField(candidate) == nullptr) return candidate;
  }
}

void AppendListItem(std::string& list, const std::string& item) {
  if (!list.empty()) list += ", ";
  list += item;
}

std::vector<String> SplitKeyFields(const String& keyFields) {
  std::vector<String> names;
  std::size_t start = 0;
  while (start <= keyFields.size()) {
    const std::size_t end = std::min(keyFields.find(u';', start), keyFields.size());
    const String name = Trim(keyFields.substr(start, end - start));
    if (!name.empty()) names.push_back(name);
    start = end + 1;
  }
  return names;
}

bool TextMatches(const String& have, const String& wanted, const TLocateOptions& options) {
  const bool caseInsensitive = options.Contains(TLocateOption::loCaseInsensitive);
  const String& compared =
      options.Contains(TLocateOption::loPartialKey) && wanted.size() <= have.size()
          ? have.substr(0, wanted.size())
          : have;
  return caseInsensitive ? AnsiSameText(compared, wanted) : compared == wanted;
}

bool IsExactNumber(const TFieldValue& value) {
  return std::holds_alternative<Int64>(value) || std::holds_alternative<Currency>(value);
}

bool SameNumber(const TFieldValue& have, const TFieldValue& wanted) {
  if (std::holds_alternative<Int64>(have) && std::holds_alternative<Int64>(wanted)) {
    return std::get<Int64>(have) == std::get<Int64>(wanted);
  }
  if (IsExactNumber(have) && (IsExactNumber(wanted) || std::holds_alternative<String>(wanted))) {
    try {
      return ValueAsCurrency(have) == ValueAsCurrency(wanted);
    } catch (const EConvertError&) {
      // Beyond the range of amounts: compared as floats below.
    }
  }
  return ValueAsFloat(have) == ValueAsFloat(wanted);
}

bool SameValue(const TFieldValue& have, const TFieldValue& wanted) {
  if (const auto* b = std::get_if<bool>(&have)) return *b == ValueAsBoolean(wanted);
  if (const auto* d = std::get_if<TDateTimeValue>(&have))
    return d->Value == ValueAsDateTime(wanted);
  if (const auto* bytes = std::get_if<TBytesValue>(&have)) {
    if (const auto* other = std::get_if<TBytesValue>(&wanted)) return bytes->Bytes == other->Bytes;
    return bytes->Bytes == StringToUtf8(ValueAsString(wanted));
  }
  return SameNumber(have, wanted);
}

bool Matches(const TFieldValue& have, const TFieldValue& wanted, const TLocateOptions& options) {
  if (IsNullValue(have) || IsNullValue(wanted)) return IsNullValue(have) && IsNullValue(wanted);
  if (const auto* text = std::get_if<String>(&have)) {
    return TextMatches(*text, ValueAsString(wanted), options);
  }
  try {
    return SameValue(have, wanted);
  } catch (const EConvertError&) {
    return false;
  } catch (const EMathError&) {
    return false;
  }
}

}  // namespace

TLocateOptions::TLocateOptions(std::initializer_list<TLocateOption> options) {
  for (TLocateOption option : options) FBits |= 1u << static_cast<unsigned>(option);
}

bool TLocateOptions::Contains(TLocateOption option) const {
  return (FBits & (1u << static_cast<unsigned>(option))) != 0;
}

TFDDataSet::TFDDataSet() = default;

TFDDataSet::~TFDDataSet() {
  if (FConnection != nullptr) FConnection->UnregisterDataSet(this);
}

void TFDDataSet::SetConnection(TFDConnection* connection) {
  if (connection == FConnection) return;
  Close();
  UnprepareStatement();
  if (FConnection != nullptr) FConnection->UnregisterDataSet(this);
  FConnection = connection;
  if (FConnection != nullptr) FConnection->RegisterDataSet(this);
}

void TFDDataSet::SetActive(bool active) {
  if (active) {
    Open();
  } else {
    Close();
  }
}

void TFDDataSet::Open() {
  if (Active()) return;
  TFDConnection& connection = CheckConnection();
  PrepareStatement();
  if (!FStatement->HasCursor()) {
    throw EFDException(u"The statement returns no rows: it is run with ExecSQL, not opened");
  }
  const std::vector<TFieldValue> parameters = OpenParams();
  const bool trim = FFormatOptions.StrsTrim();
  FRows = connection.RunInTransaction(
      TTransactionKind::tkRead,
      [&](Firebird::IAttachment* attachment, Firebird::ITransaction* transaction) {
        return FStatement->Fetch(attachment, transaction, parameters, trim);
      });
  FColumns = FStatement->Columns();
  CreateFields();
  FState = TDataSetState::dsBrowse;
  FCurrent = 0;
  FBof = true;
  FEof = FRows.empty();
}

void TFDDataSet::Close() {
  FState = TDataSetState::dsInactive;
  FFields.Clear();
  FRows.clear();
  FColumns.clear();
  FBuffer.clear();
  FAssigned.clear();
  FTarget.reset();
  FChangeStatements.clear();
  FCurrent = 0;
  FBof = true;
  FEof = true;
}

void TFDDataSet::First() {
  CheckBrowseMode();
  FCurrent = 0;
  FBof = true;
  FEof = FRows.empty();
}

void TFDDataSet::Last() {
  CheckBrowseMode();
  FCurrent = FRows.empty() ? 0 : FRows.size() - 1;
  FBof = FRows.empty();
  FEof = true;
}

void TFDDataSet::Next() {
  CheckBrowseMode();
  if (FCurrent + 1 < FRows.size()) {
    SetCurrent(FCurrent + 1);
  } else {
    FEof = true;
  }
}

void TFDDataSet::Prior() {
  CheckBrowseMode();
  if (FCurrent > 0 && !FRows.empty()) {
    SetCurrent(FCurrent - 1);
  } else {
    FBof = true;
  }
}

Integer TFDDataSet::RecNo() const {
  if (!Active() || FRows.empty()) return 0;
  return static_cast<Integer>(FCurrent) + 1;
}

void TFDDataSet::SetRecNo(Integer recNo) {
  CheckBrowseMode();
  if (recNo < 1 || recNo > RecordCount()) return;
  SetCurrent(static_cast<std::size_t>(recNo - 1));
}

bool TFDDataSet::Locate(const String& keyFields, const std::vector<TFieldValue>& keyValues,
                        TLocateOptions options) {
  CheckBrowseMode();
  std::vector<std::size_t> columns;
  for (const String& name : SplitKeyFields(keyFields)) {
    columns.push_back(static_cast<std::size_t>(FieldByName(name).Index()));
  }
  if (columns.empty() || columns.size() != keyValues.size()) {
    throw EFDException(u"Locate needs one value for each of the key fields '" + keyFields + u"'");
  }
  for (std::size_t row = 0; row < FRows.size(); ++row) {
    bool found = true;
    for (std::size_t k = 0; k < columns.size() && found; ++k) {
      found = Matches(FRows[row][columns[k]], keyValues[k], options);
    }
    if (found) {
      SetCurrent(row);
      return true;
    }
  }
  return false;
}

bool TFDDataSet::Locate(const String& keyFields, const TFieldValue& keyValue,
                        TLocateOptions options) {
  return Locate(keyFields, std::vector<TFieldValue>{keyValue}, options);
}

TFields& TFDDataSet::Fields() {
  CheckActive();
  return FFields;
}

void TFDDataSet::Edit() {
  CheckActive();
  if (FState != TDataSetState::dsBrowse) return;
  if (FRows.empty()) {
    Append();
    return;
  }
  UpdateTarget();
  FBuffer = FRows[FCurrent];
  FAssigned.assign(FColumns.size(), false);
  FState = TDataSetState::dsEdit;
}

void TFDDataSet::Append() {
  CheckBrowseMode();
  StartChange(TDataSetState::dsInsert, FRows.size());
}

void TFDDataSet::Insert() {
  CheckBrowseMode();
  StartChange(TDataSetState::dsInsert, FRows.empty() ? 0 : FCurrent);
}

void TFDDataSet::Post() {
  CheckActive();
  if (FState == TDataSetState::dsInsert) {
    PostInsert();
  } else if (FState == TDataSetState::dsEdit) {
    PostUpdate();
  } else {
    throw EFDException(u"The dataset is not in edit or insert mode");
  }
  FState = TDataSetState::dsBrowse;
  FBuffer.clear();
  FAssigned.clear();
}

void TFDDataSet::Cancel() {
  if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert) return;
  FState = TDataSetState::dsBrowse;
  FBuffer.clear();
  FAssigned.clear();
}

void TFDDataSet::Delete() {
  CheckActive();
  if (FState == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  Cancel();
  if (FRows.empty()) throw EFDException(u"Cannot delete from an empty dataset");
  const TUpdateTarget& target = UpdateTarget();
  std::vector<TFieldValue> parameters;
  const std::string sql =
      "DELETE FROM " + QuoteSqlName(target.Table) + WhereRow(parameters, FRows[FCurrent]);
  RunChange(sql, parameters, nullptr);
  FRows.erase(FRows.begin() + static_cast<std::ptrdiff_t>(FCurrent));
  if (FCurrent >= FRows.size() && FCurrent > 0) --FCurrent;
  FBof = FRows.empty();
  FEof = FRows.empty();
}

void TFDDataSet::ConnectionClosing() noexcept {
  Close();
  UnprepareStatement();
}

void TFDDataSet::ConnectionGone() noexcept {
  ConnectionClosing();
  FConnection = nullptr;
}

TFDConnection& TFDDataSet::CheckConnection() const {
  if (FConnection == nullptr) throw EFDException(u"The dataset has no connection");
  return *FConnection;
}

void TFDDataSet::PrepareStatement() {
  if (FStatement) return;
  TFDConnection& connection = CheckConnection();
  const std::string sql = OpenSql();
  FStatement = connection.RunInTransaction(
      TTransactionKind::tkRead,
      [&](Firebird::IAttachment* attachment, Firebird::ITransaction* transaction) {
        return std::make_unique<TFbStatement>(attachment, transaction, sql);
      });
}

void TFDDataSet::UnprepareStatement() noexcept {
  FChangeStatements.clear();
  FStatement.reset();
}

const TFieldValue& TFDDataSet::FieldValueOf(Integer index) const {
  const auto column = static_cast<std::size_t>(index);
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) return FBuffer[column];
  if (FRows.empty()) return kNull;
  return FRows[FCurrent][column];
}

void TFDDataSet::SetFieldValueOf(Integer index, TFieldValue value) {
  if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert) {
    throw EFDException(u"The dataset is not in edit or insert mode");
  }
  const auto column = static_cast<std::size_t>(index);
  if (!FTarget->Writable[column]) {
    throw EFDException(u"Field '" + FFields[index].FieldName() + u"' cannot be modified");
  }
  FBuffer[column] = std::move(value);
  FAssigned[column] = true;
}

void TFDDataSet::CheckActive() const {
  if (!Active()) throw EFDException(u"Cannot perform this operation on a closed dataset");
}

void TFDDataSet::CheckBrowseMode() {
  CheckActive();
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) Post();
}

void TFDDataSet::CreateFields() {
  FFields.Clear();
  for (std::size_t i = 0; i < FColumns.size(); ++i) {
    const TColumnDesc& column = FColumns[i];
    const TFieldType type = FieldTypeOf(column);
    const std::string& alias = column.Alias.empty() ? column.Field : column.Alias;
    const String origin =
        column.Relation.empty() ? String() : Utf8ToString(column.Relation + "." + column.Field);
    FFields.Add(std::make_unique<TField>(*this, static_cast<Integer>(i),
                                         UniqueFieldName(Utf8ToString(alias), FFields), type,
                                         FieldSizeOf(column, type), origin));
  }
}

void TFDDataSet::StartChange(TDataSetState state, std::size_t insertAt) {
  UpdateTarget();
  FBuffer.assign(FColumns.size(), TFieldValue());
  FAssigned.assign(FColumns.size(), false);
  FInsertAt = insertAt;
  FState = state;
}

const TFDDataSet::TUpdateTarget& TFDDataSet::UpdateTarget() {
  if (!FTarget) FTarget = MakeUpdateTarget();
  return *FTarget;
}

TFDDataSet::TUpdateTarget TFDDataSet::MakeUpdateTarget() {
  if (!FUpdateOptions.RequestLive()) throw EFDException(u"The dataset is read-only");
  std::set<std::string> relations;
  for (const TColumnDesc& column : FColumns) {
    if (!column.Relation.empty()) relations.insert(column.Relation);
  }
  if (relations.size() != 1) {
    throw EFDException(u"The dataset cannot be changed: its rows do not come from one table");
  }
  TUpdateTarget target;
  target.Table = *relations.begin();
  const TTableInfo& info = CheckConnection().TableInfo(target.Table);
  target.Writable.assign(FColumns.size(), false);
  std::set<std::string> taken;
  for (std::size_t i = 0; i < FColumns.size(); ++i) {
    const TColumnDesc& column = FColumns[i];
    if (column.Relation != target.Table) continue;
    const bool stored =
        std::find(info.Columns.begin(), info.Columns.end(), column.Field) != info.Columns.end();
    if (stored && taken.insert(column.Field).second) {
      target.Writable[i] = true;
    } else if (!stored && column.Field == "DB_KEY" && column.CharSet == kCharSetOctets &&
               !target.DbKeyColumn) {
      target.DbKeyColumn = i;
    }
  }
  for (const std::string& keyColumn : info.PrimaryKey) {
    for (std::size_t i = 0; i < FColumns.size(); ++i) {
      if (target.Writable[i] && FColumns[i].Field == keyColumn) target.KeyColumns.push_back(i);
    }
  }
  if (!info.PrimaryKey.empty() && target.KeyColumns.size() == info.PrimaryKey.size()) {
    target.Key = TRowKey::rkPrimaryKey;
    return target;
  }
  target.KeyColumns.clear();
  if (target.DbKeyColumn) {
    target.Key = TRowKey::rkDbKey;
    target.KeyColumns.push_back(*target.DbKeyColumn);
    return target;
  }
  target.Key = TRowKey::rkAllValues;
  for (std::size_t i = 0; i < FColumns.size(); ++i) {
    if (target.Writable[i] && FColumns[i].Type != SQL_BLOB) target.KeyColumns.push_back(i);
  }
  if (target.KeyColumns.empty()) {
    throw EFDException(u"The dataset cannot be changed: no column identifies its rows");
  }
  return target;
}

std::string TFDDataSet::WhereRow(std::vector<TFieldValue>& parameters,
                                 const TRowValues& row) const {
  std::string where;
  for (std::size_t column : FTarget->KeyColumns) {
    if (!where.empty()) where += " AND ";
    switch (FTarget->Key) {
      case TRowKey::rkDbKey:
        where += "RDB$DB_KEY = ?";
        break;
      case TRowKey::rkPrimaryKey:
        where += QuoteSqlName(FColumns[column].Field) + " = ?";
        break;
      case TRowKey::rkAllValues:
        where += QuoteSqlName(FColumns[column].Field) + " IS NOT DISTINCT FROM ?";
        break;
    }
    parameters.push_back(row[column]);
  }
  // Rows found by their values alone may have twins; only one of them is changed.
  if (FTarget->Key == TRowKey::rkAllValues) where += " ROWS 1";
  return " WHERE " + where;
}

std::string TFDDataSet::ReturningList() const {
  std::string list;
  for (std::size_t i = 0; i < FColumns.size(); ++i) {
    if (FTarget->Writable[i]) AppendListItem(list, QuoteSqlName(FColumns[i].Field));
  }
  if (FTarget->DbKeyColumn) AppendListItem(list, "RDB$DB_KEY");
  return list.empty() ? list : " RETURNING " + list;
}

void TFDDataSet::RunChange(const std::string& sql, const std::vector<TFieldValue>& parameters,
                           TRowValues* returned) {
  const bool trim = FFormatOptions.StrsTrim();
  CheckConnection().RunInTransaction(
      TTransactionKind::tkWrite,
      [&](Firebird::IAttachment* attachment, Firebird::ITransaction* transaction) {
        std::unique_ptr<TFbStatement>& statement = FChangeStatements[sql];
        if (!statement) statement = std::make_unique<TFbStatement>(attachment, transaction, sql);
        const Int64 changed =
            statement->Execute(attachment, transaction, parameters, returned, trim);
        if (changed != 1) {
          throw EFDException(u"The change reached " + IntToStr(changed) + u" rows of table " +
                             Utf8ToString(FTarget->Table) +
                             u" instead of one: the row was changed or deleted meanwhile");
        }
      });
}

void TFDDataSet::PostInsert() {
  const TUpdateTarget& target = UpdateTarget();
  std::string names;
  std::string markers;
  std::vector<TFieldValue> parameters;
  for (std::size_t i = 0; i < FColumns.size(); ++i) {
    if (!FAssigned[i]) continue;
    AppendListItem(names, QuoteSqlName(FColumns[i].Field));
    AppendListItem(markers, "?");
    parameters.push_back(FBuffer[i]);
  }
  const std::string values =
      names.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + markers + ")";
  TRowValues returned;
  RunChange("INSERT INTO " + QuoteSqlName(target.Table) + values + ReturningList(), parameters,
            &returned);
  TRowValues row = FBuffer;
  TakeReturned(row, returned);
  const std::size_t at = std::min(FInsertAt, FRows.size());
  FRows.insert(FRows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
  SetCurrent(at);
}

void TFDDataSet::PostUpdate() {
  const TUpdateTarget& target = UpdateTarget();
  std::string assignments;
  std::vector<TFieldValue> parameters;
  for (std::size_t i = 0; i < FColumns.size(); ++i) {
    if (!FAssigned[i]) continue;
    AppendListItem(assignments, QuoteSqlName(FColumns[i].Field) + " = ?");
    parameters.push_back(FBuffer[i]);
  }
  if (assignments.empty()) return;
  TRowValues& row = FRows[FCurrent];
  const std::string sql = "UPDATE " + QuoteSqlName(target.Table) + " SET " + assignments +
                          WhereRow(parameters, row) + ReturningList();
  TRowValues returned;
  RunChange(sql, parameters, &returned);
  row = FBuffer;
  TakeReturned(row, returned);
}

void TFDDataSet::TakeReturned(TRowValues& row, const TRowValues& returned) const {
  std::size_t next = 0;
  for (std::size_t i = 0; i < FColumns.size() && next < returned.size(); ++i) {
    if (FTarget->Writable[i]) row[i] = returned[next++];
  }
  if (FTarget->DbKeyColumn && next < returned.size()) row[*FTarget->DbKeyColumn] = returned[next];
}

void TFDDataSet::SetCurrent(std::size_t index) {
  FCurrent = index;
  FBof = false;
  FEof = false;
}
