#include "platform/db/RowSource.h"

#include <climits>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FirebirdStatement.h"
#include "platform/db/SqlText.h"
#include "platform/rtl/StrUtils.h"

namespace {

// Separates the key values in the text that identifies a changed row.
constexpr char kKeySeparator = '\x1f';

std::string KeyList(const std::vector<TColumnDesc>& columns,
                    const std::vector<std::size_t>& keyColumns, const std::string& prefix) {
  std::string list;
  for (std::size_t column : keyColumns) {
    if (!list.empty()) list += ", ";
    list += prefix + QuoteSqlName(columns[column].Alias);
  }
  return list;
}

}  // namespace

TFbRowSource::TFbRowSource(TFDConnection& connection, TFbStatement& statement,
                           std::vector<TFieldValue> parameters, TFbReadOptions options)
    : FConnection(connection),
      FStatement(statement),
      FParameters(std::move(parameters)),
      FTrim(options.TrimFixedText),
      FEager(connection.ExplicitTransaction() != nullptr),
      FRowsetSize(options.RowsetSize == 0 ? 1 : options.RowsetSize) {
  if (!FEager) {
    FTransaction = StartTransaction(FConnection.Attachment(), TTransactionKind::tkSnapshot);
  }
  FColumns = FStatement.Columns();
  // Rows fetched at open are read from memory: navigating them by key would ask the engine
  // again for every record.
  if (!FEager && !options.FetchAll && !options.KeyFields.empty()) PrepareKeyStatements(options);
  if (FKeyed) return;
  OpenCursor();
  if (options.FetchAll || FEager) {
    FetchAll();
  } else {
    FetchTo(1);
  }
}

TFbRowSource::~TFbRowSource() {
  FCursor.reset();
  for (std::unique_ptr<TFbStatement>* statement :
       {&FCountStatement, &FKeyAtStatement, &FRowByKeyStatement, &FKeysStatement}) {
    FConnection.GiveStatement(std::move(*statement));
  }
  if (!FTransaction) return;
  try {
    Commit(FTransaction);
  } catch (const Exception&) {
    // A read-only transaction has nothing to lose; the engine ends it with the attachment.
  }
}

Firebird::ITransaction* TFbRowSource::Transaction() const {
  return FTransaction ? FTransaction.get() : FConnection.ExplicitTransaction();
}

void TFbRowSource::PrepareKeyStatements(const TFbReadOptions& options) {
  for (const String& name : options.KeyFields) {
    std::size_t found = FColumns.size();
    for (std::size_t i = 0; i < FColumns.size() && found == FColumns.size(); ++i) {
      if (AnsiSameText(Utf8ToString(FColumns[i].Alias), name)) found = i;
    }
    // A result without its key (another text on the same query) is fetched.
    if (found == FColumns.size()) return;
    FKeyColumns.push_back(found);
  }
  const std::string& text = FStatement.Sql();
  const std::string derived = " from (" + text + ") q";
  // A count and a lookup by key need no order: without it the engine neither sorts nor walks
  // an index in order past every row.
  const std::string unordered =
      " from (" + StringToUtf8(WithoutClosingOrderBy(Utf8ToString(text))) + ") q";
  std::string where;
  for (std::size_t column : FKeyColumns) {
    where += (where.empty() ? " where q." : " and q.") + QuoteSqlName(FColumns[column].Alias) +
             " = ?";
  }
  const std::string keys = KeyList(FColumns, FKeyColumns, "q.");
  try {
    FCountStatement = FConnection.TakeStatement("select count(*)" + unordered);
    FKeyAtStatement = FConnection.TakeStatement("select " + keys + derived + " rows ? to ?");
    FRowByKeyStatement = FConnection.TakeStatement("select q.*" + unordered + where);
    FKeysStatement = FConnection.TakeStatement("select " + keys + derived);
  } catch (const EFDDBEngineException&) {
    // A text that cannot stand as a derived table (two columns of one name) is fetched.
    FKeyColumns.clear();
    return;
  }
  FKeyed = true;
}

void TFbRowSource::OpenCursor() {
  FCursor = FStatement.OpenCursor(FConnection.Attachment(), Transaction(), FParameters);
  FCursorOpened = true;
}

void TFbRowSource::EndKeyed() { FKeyed = false; }

TFbRow TFbRowSource::NewRow(const unsigned char* message) const {
  TFbRow row;
  row.Message.assign(message, message + FStatement.OutputLength());
  return row;
}

bool TFbRowSource::FetchTo(std::size_t count) {
  if (FRows.size() >= count) return true;
  if (!FCursorOpened) OpenCursor();
  std::vector<unsigned char> buffer(FStatement.OutputLength());
  while (FCursor && FRows.size() < count) {
    // A row set at a time.
    for (unsigned i = 0; i < FRowsetSize; ++i) {
      if (!FetchNext(FCursor.get(), buffer.data())) {
        CloseCursor(FCursor);
        break;
      }
      FRows.push_back(NewRow(buffer.data()));
      TFbRow& row = FRows.back();
      row.Serial = FFetched++;
      if (FEager) {
        for (std::size_t column = 0; column < FColumns.size(); ++column) Value(row, column);
      }
      ApplyChanged(row);
    }
  }
  return FRows.size() >= count;
}

std::vector<TFieldValue> TFbRowSource::WithParameters(std::span<const TFieldValue> extra) const {
  std::vector<TFieldValue> all = FParameters;
  all.insert(all.end(), extra.begin(), extra.end());
  return all;
}

Integer TFbRowSource::Count() {
  if (!FCount) {
    const std::vector<TRowValues> rows =
        FCountStatement->Fetch(FConnection.Attachment(), Transaction(), FParameters, FTrim);
    FCount = rows.empty() ? 0 : ValueAsInteger(rows[0][0]);
  }
  return *FCount;
}

std::optional<TFbRow> TFbRowSource::RowAt(Integer recNo) {
  std::vector<TFbRow> rows = RowsFrom(recNo, 1);
  if (rows.empty()) return std::nullopt;
  return std::move(rows[0]);
}

std::vector<TFbRow> TFbRowSource::RowsFrom(Integer recNo, Integer count) {
  std::vector<TFbRow> rows;
  if (recNo < 1 || count < 1) return rows;
  const TFieldValue bounds[] = {static_cast<Int64>(recNo), static_cast<Int64>(recNo) + count - 1};
  const std::vector<TRowValues> keys = FKeyAtStatement->Fetch(
      FConnection.Attachment(), Transaction(), WithParameters(bounds), FTrim);
  for (const TRowValues& key : keys) {
    std::optional<TFbRow> row = RowByKey(key);
    if (!row) break;
    row->Serial = static_cast<std::size_t>(recNo - 1) + rows.size();
    rows.push_back(std::move(*row));
  }
  return rows;
}

std::optional<TFbRow> TFbRowSource::RowByKey(std::span<const TFieldValue> key) {
  const std::vector<TFieldValue> parameters = WithParameters(key);
  TFbResultSet cursor = FRowByKeyStatement->OpenCursor(FConnection.Attachment(), Transaction(),
                                                       parameters, FStatement.Output());
  std::vector<unsigned char> buffer(FStatement.OutputLength());
  if (!FetchNext(cursor.get(), buffer.data())) {
    CloseCursor(cursor);
    return std::nullopt;
  }
  TFbRow row = NewRow(buffer.data());
  if (FetchNext(cursor.get(), buffer.data())) {
    CloseCursor(cursor);
    throw EFDException(u"The key fields do not identify one row: more than one row of the "
                       u"result has the key " +
                       Utf8ToString(KeyText(row)));
  }
  CloseCursor(cursor);
  ApplyChanged(row);
  return row;
}

Integer TFbRowSource::RecNoOf(TFbRow& row) {
  std::vector<TFieldValue> wanted;
  for (std::size_t column : FKeyColumns) wanted.push_back(Value(row, column));
  TFbResultSet cursor =
      FKeysStatement->OpenCursor(FConnection.Attachment(), Transaction(), FParameters);
  const std::vector<TColumnDesc>& keyColumns = FKeysStatement->Columns();
  std::vector<unsigned char> buffer(FKeysStatement->OutputLength());
  for (Integer recNo = 1; FetchNext(cursor.get(), buffer.data()); ++recNo) {
    bool same = true;
    for (std::size_t k = 0; k < keyColumns.size() && same; ++k) {
      same = ReadColumn(keyColumns[k], buffer.data(), FConnection.Attachment(), Transaction(),
                        FTrim) == wanted[k];
    }
    if (same) {
      CloseCursor(cursor);
      return recNo;
    }
  }
  CloseCursor(cursor);
  return 0;
}

bool TFbRowSource::AreKeyFields(const std::vector<String>& names) const {
  if (!FKeyed || names.size() != FKeyColumns.size()) return false;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (!AnsiSameText(names[k], Utf8ToString(FColumns[FKeyColumns[k]].Alias))) return false;
  }
  return true;
}

const TFieldValue& TFbRowSource::Value(TFbRow& row, std::size_t column) {
  if (row.Values.size() < FColumns.size()) row.Values.resize(FColumns.size());
  std::optional<TFieldValue>& value = row.Values[column];
  if (!value) {
    value = ReadColumn(FColumns[column], row.Message.data(), FConnection.Attachment(),
                       Transaction(), FTrim);
  }
  return *value;
}

std::string TFbRowSource::KeyText(TFbRow& row) {
  std::string text;
  for (std::size_t column : FKeyColumns) {
    text += StringToUtf8(ValueAsString(Value(row, column)));
    text += kKeySeparator;
  }
  return text;
}

void TFbRowSource::Remember(TFbRow& row) {
  if (FKeyColumns.empty()) return;
  const std::string key = KeyText(row);
  for (TFbRow& fetched : FRows) {
    if (&fetched != &row && KeyText(fetched) == key) fetched = row;
  }
  FChanged.insert_or_assign(key, row);
}

void TFbRowSource::ApplyChanged(TFbRow& row) {
  if (FChanged.empty()) return;
  const auto found = FChanged.find(KeyText(row));
  if (found != FChanged.end()) row = found->second;
}
