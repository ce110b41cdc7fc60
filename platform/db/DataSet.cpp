#include "platform/db/DataSet.h"

#include <algorithm>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FirebirdStatement.h"
#include "platform/db/RowSource.h"
#include "platform/db/SqlText.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/ScopeExit.h"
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
  Close();
  GiveBackStatement();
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
  TFbReadOptions options;
  options.TrimFixedText = FFormatOptions.StrsTrim();
  options.FetchAll = FFetchOptions.Mode() == TFDFetchMode::fmAll;
  options.RowsetSize = static_cast<unsigned>(std::max<Integer>(1, FFetchOptions.RowsetSize()));
  options.KeyFields = SplitKeyFields(FUpdateOptions.KeyFields());
  FSource = std::make_unique<TFbRowSource>(connection, *FStatement, OpenParams(), options);
  CreateFields();
  FState = TDataSetState::dsBrowse;
  FCurrent = 0;
  FKeyedRow.reset();
  FKeyedRecNo = 0;
  FBof = true;
  FPending = FSource->Keyed();
  FEof = !FPending && FSource->Rows().empty();
}

void TFDDataSet::Close() {
  FState = TDataSetState::dsInactive;
  FFields.Clear();
  FBuffer.reset();
  FKeyedRow.reset();
  FSource.reset();
  FAssigned.clear();
  FTarget.reset();
  FCurrent = 0;
  FKeyedRecNo = 0;
  FPending = false;
  FBof = true;
  FEof = true;
}

void TFDDataSet::First() {
  CheckBrowseMode();
  FPending = false;
  const bool any = MoveTo(1, true);
  FBof = true;
  FEof = !any;
}

void TFDDataSet::Last() {
  CheckBrowseMode();
  FPending = false;
  if (!FSource->Keyed()) FSource->FetchAll();
  const Integer last = FSource->Keyed() ? FSource->Count()
                                        : static_cast<Integer>(FSource->Rows().size());
  if (last > 0) MoveTo(last, false);
  FBof = last == 0;
  FEof = true;
}

void TFDDataSet::Next() {
  CheckBrowseMode();
  Resolve();
  if (CurrentRow() == nullptr || !MoveTo(CurrentRecNo() + 1, true)) FEof = true;
}

void TFDDataSet::Prior() {
  CheckBrowseMode();
  Resolve();
  if (CurrentRow() == nullptr || !MoveTo(CurrentRecNo() - 1, false)) FBof = true;
}

bool TFDDataSet::Bof() {
  if (Active()) Resolve();
  return FBof;
}

bool TFDDataSet::Eof() {
  if (Active()) Resolve();
  return FEof;
}

Integer TFDDataSet::RecNo() {
  if (!Active() || !HasRows()) return 0;
  return CurrentRecNo();
}

void TFDDataSet::SetRecNo(Integer recNo) {
  CheckBrowseMode();
  MoveTo(recNo, false);
}

Integer TFDDataSet::RecordCount() {
  if (!Active()) return 0;
  if (FSource->Keyed()) return FSource->Count();
  FSource->FetchAll();
  return static_cast<Integer>(FSource->Rows().size());
}

bool TFDDataSet::IsEmpty() {
  if (FState == TDataSetState::dsInsert) return false;
  return !Active() || !HasRows();
}

bool TFDDataSet::Locate(const String& keyFields, const std::vector<TFieldValue>& keyValues,
                        TLocateOptions options) {
  CheckBrowseMode();
  const std::vector<String> names = SplitKeyFields(keyFields);
  std::vector<std::size_t> columns;
  for (const String& name : names) {
    columns.push_back(static_cast<std::size_t>(FieldByName(name).Index()));
  }
  if (columns.empty() || columns.size() != keyValues.size()) {
    throw EFDException(u"Locate needs one value for each of the key fields '" + keyFields + u"'");
  }
  const bool exact = !options.Contains(TLocateOption::loCaseInsensitive) &&
                     !options.Contains(TLocateOption::loPartialKey) &&
                     std::none_of(keyValues.begin(), keyValues.end(), IsNullValue);
  if (exact && FSource->AreKeyFields(names)) return LocateByKey(keyValues);
  return LocateByFetching(columns, keyValues, options);
}

bool TFDDataSet::Locate(const String& keyFields, const TFieldValue& keyValue,
                        TLocateOptions options) {
  return Locate(keyFields, std::vector<TFieldValue>{keyValue}, options);
}

bool TFDDataSet::LocateByKey(const std::vector<TFieldValue>& keyValues) {
  std::optional<TFbRow> row;
  try {
    row = FSource->RowByKey(keyValues);
  } catch (const EConvertError&) {
    // A value that the key cannot hold matches no row.
    return false;
  }
  if (!row) return false;
  FKeyedRow = std::make_unique<TFbRow>(std::move(*row));
  FKeyedRecNo = 0;
  FPending = false;
  FBof = false;
  FEof = false;
  return true;
}

bool TFDDataSet::LocateByFetching(const std::vector<std::size_t>& columns,
                                  const std::vector<TFieldValue>& keyValues,
                                  TLocateOptions options) {
  for (std::size_t row = 0; FSource->FetchTo(row + 1); ++row) {
    bool found = true;
    for (std::size_t k = 0; k < columns.size() && found; ++k) {
      found = Matches(FSource->Value(FSource->Rows()[row], columns[k]), keyValues[k], options);
    }
    if (found) {
      MoveToFetched(row);
      return true;
    }
  }
  return false;
}

TFields& TFDDataSet::Fields() {
  CheckActive();
  return FFields;
}

void TFDDataSet::Edit() {
  CheckActive();
  if (FState != TDataSetState::dsBrowse) return;
  if (!HasRows()) {
    Append();
    return;
  }
  UpdateTarget();
  FBuffer = std::make_unique<TFbRow>(*CurrentRow());
  FAssigned.assign(Columns().size(), false);
  FState = TDataSetState::dsEdit;
}

void TFDDataSet::Append() {
  CheckBrowseMode();
  EndKeyed();
  FSource->FetchAll();
  StartChange(TDataSetState::dsInsert, FSource->Rows().size());
}

void TFDDataSet::Insert() {
  CheckBrowseMode();
  EndKeyed();
  StartChange(TDataSetState::dsInsert, FSource->Rows().empty() ? 0 : FCurrent);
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
  FBuffer.reset();
  FAssigned.clear();
}

void TFDDataSet::Cancel() {
  if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert) return;
  FState = TDataSetState::dsBrowse;
  FBuffer.reset();
  FAssigned.clear();
}

void TFDDataSet::Delete() {
  CheckActive();
  if (FState == TDataSetState::dsInsert) {
    Cancel();
    return;
  }
  Cancel();
  EndKeyed();
  if (!HasRows()) throw EFDException(u"Cannot delete from an empty dataset");
  const TUpdateTarget& target = UpdateTarget();
  std::vector<TFieldValue> parameters;
  std::vector<TFbRow>& rows = FSource->Rows();
  const std::string sql =
      "DELETE FROM " + QuoteSqlName(target.Table) + WhereRow(parameters, rows[FCurrent]);
  RunChange(sql, parameters, nullptr);
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(FCurrent));
  // The next row takes the place of the deleted one; after the last, the one before it.
  if (!FSource->FetchTo(FCurrent + 1) && FCurrent > 0) --FCurrent;
  FBof = FSource->Rows().empty();
  FEof = FSource->Rows().empty();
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
  FStatement = CheckConnection().TakeStatement(OpenSql());
}

void TFDDataSet::UnprepareStatement() noexcept {
  Close();
  GiveBackStatement();
}

void TFDDataSet::GiveBackStatement() noexcept {
  if (FConnection != nullptr) FConnection->GiveStatement(std::move(FStatement));
  FStatement.reset();
}

const std::vector<TColumnDesc>& TFDDataSet::Columns() const { return FSource->Columns(); }

const TFieldValue& TFDDataSet::FieldValueOf(Integer index) {
  const auto column = static_cast<std::size_t>(index);
  if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert) {
    return FSource->Value(*FBuffer, column);
  }
  Resolve();
  TFbRow* row = CurrentRow();
  if (row == nullptr) return kNull;
  return FSource->Value(*row, column);
}

void TFDDataSet::SetFieldValueOf(Integer index, TFieldValue value) {
  if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert) {
    throw EFDException(u"The dataset is not in edit or insert mode");
  }
  const auto column = static_cast<std::size_t>(index);
  if (!FTarget->Writable[column]) {
    throw EFDException(u"Field '" + FFields[index].FieldName() + u"' cannot be modified");
  }
  if (FBuffer->Values.size() < Columns().size()) FBuffer->Values.resize(Columns().size());
  FBuffer->Values[column] = std::move(value);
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
  const std::vector<TColumnDesc>& columns = Columns();
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const TColumnDesc& column = columns[i];
    const TFieldType type = FieldTypeOf(column);
    const std::string& alias = column.Alias.empty() ? column.Field : column.Alias;
    const String origin =
        column.Relation.empty() ? String() : Utf8ToString(column.Relation + "." + column.Field);
    FFields.Add(std::make_unique<TField>(*this, static_cast<Integer>(i),
                                         UniqueFieldName(Utf8ToString(alias), FFields), type,
                                         FieldSizeOf(column, type), origin));
  }
}

void TFDDataSet::Resolve() {
  if (!FPending) return;
  FPending = false;
  std::optional<TFbRow> row = FSource->RowAt(1);
  if (!row) {
    FEof = true;
    return;
  }
  FKeyedRow = std::make_unique<TFbRow>(std::move(*row));
  FKeyedRecNo = 1;
}

bool TFDDataSet::HasRows() {
  Resolve();
  return CurrentRow() != nullptr;
}

TFbRow* TFDDataSet::CurrentRow() {
  if (FKeyedRow) return FKeyedRow.get();
  std::vector<TFbRow>& rows = FSource->Rows();
  return FCurrent < rows.size() ? &rows[FCurrent] : nullptr;
}

Integer TFDDataSet::CurrentRecNo() {
  if (!FKeyedRow) return static_cast<Integer>(FCurrent) + 1;
  if (FKeyedRecNo == 0) FKeyedRecNo = FSource->RecNoOf(*FKeyedRow);
  return FKeyedRecNo;
}

bool TFDDataSet::MoveTo(Integer recNo, bool fetching) {
  if (recNo < 1) return false;
  const auto index = static_cast<std::size_t>(recNo - 1);
  const bool fetch = fetching || !FSource->Keyed();
  if (index < FSource->Rows().size() || (fetch && FSource->FetchTo(index + 1))) {
    MoveToFetched(index);
    return true;
  }
  if (!FSource->Keyed()) return false;
  std::optional<TFbRow> row = FSource->RowAt(recNo);
  if (!row) return false;
  FKeyedRow = std::make_unique<TFbRow>(std::move(*row));
  FKeyedRecNo = recNo;
  FPending = false;
  FBof = false;
  FEof = false;
  return true;
}

void TFDDataSet::MoveToFetched(std::size_t index) {
  FKeyedRow.reset();
  FKeyedRecNo = 0;
  FCurrent = index;
  FPending = false;
  FBof = false;
  FEof = false;
}

void TFDDataSet::EndKeyed() {
  if (!FSource->Keyed()) return;
  Resolve();
  const Integer recNo = CurrentRow() != nullptr ? CurrentRecNo() : 0;
  FSource->EndKeyed();
  FSource->FetchAll();
  FKeyedRow.reset();
  FKeyedRecNo = 0;
  FCurrent = recNo > 0 ? static_cast<std::size_t>(recNo - 1) : 0;
}

void TFDDataSet::StartChange(TDataSetState state, std::size_t insertAt) {
  UpdateTarget();
  FBuffer = std::make_unique<TFbRow>();
  FBuffer->Values.assign(Columns().size(), TFieldValue());
  FAssigned.assign(Columns().size(), false);
  FInsertAt = insertAt;
  FState = state;
}

const TFDDataSet::TUpdateTarget& TFDDataSet::UpdateTarget() {
  if (!FTarget) FTarget = MakeUpdateTarget();
  return *FTarget;
}

TFDDataSet::TUpdateTarget TFDDataSet::MakeUpdateTarget() {
  if (!FUpdateOptions.RequestLive()) throw EFDException(u"The dataset is read-only");
  const std::vector<TColumnDesc>& columns = Columns();
  std::set<std::string> relations;
  for (const TColumnDesc& column : columns) {
    if (!column.Relation.empty()) relations.insert(column.Relation);
  }
  if (relations.size() != 1) {
    throw EFDException(u"The dataset cannot be changed: its rows do not come from one table");
  }
  TUpdateTarget target;
  target.Table = *relations.begin();
  const TTableInfo& info = CheckConnection().TableInfo(target.Table);
  target.Writable.assign(columns.size(), false);
  std::set<std::string> taken;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const TColumnDesc& column = columns[i];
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
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (target.Writable[i] && columns[i].Field == keyColumn) target.KeyColumns.push_back(i);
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
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (target.Writable[i] && columns[i].Type != SQL_BLOB) target.KeyColumns.push_back(i);
  }
  if (target.KeyColumns.empty()) {
    throw EFDException(u"The dataset cannot be changed: no column identifies its rows");
  }
  return target;
}

std::string TFDDataSet::WhereRow(std::vector<TFieldValue>& parameters, TFbRow& row) {
  const std::vector<TColumnDesc>& columns = Columns();
  std::string where;
  for (std::size_t column : FTarget->KeyColumns) {
    if (!where.empty()) where += " AND ";
    switch (FTarget->Key) {
      case TRowKey::rkDbKey:
        where += "RDB$DB_KEY = ?";
        break;
      case TRowKey::rkPrimaryKey:
        where += QuoteSqlName(columns[column].Field) + " = ?";
        break;
      case TRowKey::rkAllValues:
        where += QuoteSqlName(columns[column].Field) + " IS NOT DISTINCT FROM ?";
        break;
    }
    parameters.push_back(FSource->Value(row, column));
  }
  // Rows found by their values alone may have twins; only one of them is changed.
  if (FTarget->Key == TRowKey::rkAllValues) where += " ROWS 1";
  return " WHERE " + where;
}

std::string TFDDataSet::ReturningList() const {
  const std::vector<TColumnDesc>& columns = Columns();
  std::string list;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (FTarget->Writable[i]) AppendListItem(list, QuoteSqlName(columns[i].Field));
  }
  if (FTarget->DbKeyColumn) AppendListItem(list, "RDB$DB_KEY");
  return list.empty() ? list : " RETURNING " + list;
}

void TFDDataSet::RunChange(const std::string& sql, const std::vector<TFieldValue>& parameters,
                           std::vector<TFieldValue>* returned) {
  const bool trim = FFormatOptions.StrsTrim();
  TFDConnection& connection = CheckConnection();
  connection.RunInTransaction(
      TTransactionKind::tkWrite,
      [&](Firebird::IAttachment* attachment, Firebird::ITransaction* transaction) {
        std::unique_ptr<TFbStatement> statement = connection.TakeStatement(sql);
        const auto giveBack = ScopeExit([&] { connection.GiveStatement(std::move(statement)); });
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
  const std::vector<TColumnDesc>& columns = Columns();
  std::string names;
  std::string markers;
  std::vector<TFieldValue> parameters;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!FAssigned[i]) continue;
    AppendListItem(names, QuoteSqlName(columns[i].Field));
    AppendListItem(markers, "?");
    parameters.push_back(FSource->Value(*FBuffer, i));
  }
  const std::string values =
      names.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + markers + ")";
  std::vector<TFieldValue> returned;
  RunChange("INSERT INTO " + QuoteSqlName(target.Table) + values + ReturningList(), parameters,
            &returned);
  TFbRow row = *FBuffer;
  TakeReturned(row, returned);
  std::vector<TFbRow>& rows = FSource->Rows();
  const std::size_t at = std::min(FInsertAt, rows.size());
  rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), std::move(row));
  MoveToFetched(at);
}

void TFDDataSet::PostUpdate() {
  const TUpdateTarget& target = UpdateTarget();
  const std::vector<TColumnDesc>& columns = Columns();
  std::string assignments;
  std::vector<TFieldValue> parameters;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (!FAssigned[i]) continue;
    AppendListItem(assignments, QuoteSqlName(columns[i].Field) + " = ?");
    parameters.push_back(FSource->Value(*FBuffer, i));
  }
  if (assignments.empty()) return;
  TFbRow& row = *CurrentRow();
  const std::string sql = "UPDATE " + QuoteSqlName(target.Table) + " SET " + assignments +
                          WhereRow(parameters, row) + ReturningList();
  std::vector<TFieldValue> returned;
  RunChange(sql, parameters, &returned);
  row = *FBuffer;
  TakeReturned(row, returned);
  FSource->Remember(row);
}

void TFDDataSet::TakeReturned(TFbRow& row, const std::vector<TFieldValue>& returned) const {
  const std::size_t count = Columns().size();
  if (row.Values.size() < count) row.Values.resize(count);
  std::size_t next = 0;
  for (std::size_t i = 0; i < count && next < returned.size(); ++i) {
    if (FTarget->Writable[i]) row.Values[i] = returned[next++];
  }
  if (FTarget->DbKeyColumn && next < returned.size()) row.Values[*FTarget->DbKeyColumn] = returned[next];
}
