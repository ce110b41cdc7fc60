#include "platform/db/RowSource.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FirebirdStatement.h"
#include "platform/db/SqlText.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StrUtils.h"

namespace {

// Separates the key values in the text that identifies a changed row.
constexpr char kKeySeparator = '\x1f';

// The most rows the run holds: a window, and the row sets read around it.
constexpr std::size_t kRunRows = 256;
// Rows passed over or read between two whose values are noted, at the least; and the most
// values noted (the step grows with the count).
constexpr Integer kNoteStep = 64;
constexpr Integer kMostNoted = 4096;

// The caller's promise that the key fields identify a row is broken.
EFDException ESharedKey(const std::string& key) {
  return EFDException(u"The key fields do not identify one row: more than one row of the "
                      u"result has the key " +
                      Utf8ToString(key));
}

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
  const std::optional<TOrderedSelect> split = SplitClosingOrderBy(Utf8ToString(text));
  FFrom = split ? " from (" + StringToUtf8(split->Rows) + ") q" : derived;
  if (split) FOrder = TKeyOrder::Of(split->Order, FColumns, FKeyColumns);
  std::string where;
  for (std::size_t column : FKeyColumns) {
    where += (where.empty() ? " where q." : " and q.") + QuoteSqlName(FColumns[column].Alias) +
             " = ?";
  }
  const std::string keys = KeyList(FColumns, FKeyColumns, "q.");
  try {
    FCountStatement = FConnection.TakeStatement("select count(*)" + FFrom);
    FRowByKeyStatement = FConnection.TakeStatement("select q.*" + FFrom + where);
    // An order that seeks reaches every place from a row known before it.
    if (!FOrder) {
      FKeyAtStatement = FConnection.TakeStatement("select " + keys + derived + " rows ? to ?");
      FKeysStatement = FConnection.TakeStatement("select " + keys + derived);
    }
  } catch (const EFDDBEngineException&) {
    // A text that cannot stand as a derived table (two columns of one name) is fetched.
    FKeyColumns.clear();
    FOrder.reset();
    return;
  }
  FKeyed = true;
}

template <class Work>
decltype(auto) TFbRowSource::WithStatement(const std::string& sql, Work&& work) {
  std::unique_ptr<TFbStatement> statement = FConnection.TakeStatement(sql);
  const auto giveBack = ScopeExit([&] { FConnection.GiveStatement(std::move(statement)); });
  return work(*statement);
}

void TFbRowSource::OpenCursor() {
  FCursor = FStatement.OpenCursor(FConnection.Attachment(), Transaction(), FParameters);
  FCursorOpened = true;
}

void TFbRowSource::EndKeyed() {
  FKeyed = false;
  FRun.clear();
  FNoted.clear();
}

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

TFbRow* TFbRowSource::RowAt(Integer recNo) {
  if (recNo < 1) return nullptr;
  if (!InRun(recNo)) {
    if (FOrder) {
      Seek(recNo);
    } else {
      ReadByPlace(recNo, static_cast<Integer>(FRowsetSize));
    }
  }
  return InRun(recNo) ? &FRun[static_cast<std::size_t>(recNo - FRunFirst)] : nullptr;
}

bool TFbRowSource::InRun(Integer recNo) const {
  return recNo >= FRunFirst && recNo < FRunFirst + static_cast<Integer>(FRun.size());
}

void TFbRowSource::StartRun(Integer recNo) {
  FRun.clear();
  FRunFirst = recNo;
}

void TFbRowSource::AddToRun(std::vector<TFbRow> rows, bool before) {
  const auto added = static_cast<Integer>(rows.size());
  const auto at = before ? FRun.begin() : FRun.end();
  FRun.insert(at, std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
  if (before) FRunFirst -= added;
  // The rows farthest from those just read go.
  if (FRun.size() <= kRunRows) return;
  const auto surplus = static_cast<std::ptrdiff_t>(FRun.size() - kRunRows);
  if (before) {
    FRun.erase(FRun.end() - surplus, FRun.end());
    return;
  }
  FRun.erase(FRun.begin(), FRun.begin() + surplus);
  FRunFirst += static_cast<Integer>(surplus);
}

void TFbRowSource::Seek(Integer recNo) {
  const auto rowset = static_cast<Integer>(FRowsetSize);
  // Rows this near to the run join it; farther ones start a run of their own.
  const Integer reach = 2 * rowset;
  const Integer runEnd = FRunFirst + static_cast<Integer>(FRun.size());
  if (!FRun.empty() && recNo >= runEnd && recNo - runEnd < reach) {
    AddToRun(ReadRange(runEnd, recNo + rowset - 1), false);
    return;
  }
  if (!FRun.empty() && recNo < FRunFirst && FRunFirst - recNo <= reach) {
    const Integer first = std::max<Integer>(1, recNo - rowset + 1);
    AddToRun(ReadRange(first, FRunFirst - 1), true);
    return;
  }
  if (recNo > Count()) return;
  // A window around the record fits.
  const Integer first = std::max<Integer>(1, recNo - rowset + 1);
  std::vector<TFbRow> rows = ReadRange(first, recNo + rowset - 1);
  StartRun(first);
  AddToRun(std::move(rows), false);
}

std::vector<TFbRow> TFbRowSource::ReadRange(Integer first, Integer last) {
  auto [known, values] = KnownBefore(first);
  if (first - known > 1) {
    values = PassOver(known, values, first - known - 1);
    if (!values) return {};
  }
  std::vector<TFieldValue> parameters;
  const std::optional<std::string> sql = SeekSql("q.*", values, last - first + 1, parameters);
  if (!sql) return {};
  std::vector<TFbRow> rows = WithStatement(
      *sql, [&](TFbStatement& statement) { return ReadRows(statement, parameters); });
  CheckNoTies(rows);
  Integer recNo = first;
  for (TFbRow& row : rows) {
    row.Serial = static_cast<std::size_t>(recNo - 1);
    Note(recNo++, SeekValues(row));
  }
  return rows;
}

std::pair<Integer, std::optional<std::vector<TFieldValue>>> TFbRowSource::KnownBefore(
    Integer recNo) {
  std::pair<Integer, std::optional<std::vector<TFieldValue>>> known{0, std::nullopt};
  const auto noted = FNoted.lower_bound(recNo);
  if (noted != FNoted.begin()) known = {std::prev(noted)->first, std::prev(noted)->second};
  const Integer runLast =
      std::min<Integer>(recNo - 1, FRunFirst + static_cast<Integer>(FRun.size()) - 1);
  if (!FRun.empty() && runLast >= FRunFirst && runLast > known.first) {
    known = {runLast, SeekValues(FRun[static_cast<std::size_t>(runLast - FRunFirst)])};
  }
  return known;
}

std::optional<std::vector<TFieldValue>> TFbRowSource::PassOver(
    Integer recNo, const std::optional<std::vector<TFieldValue>>& values, Integer count) {
  std::vector<TFieldValue> parameters;
  const std::optional<std::string> sql = SeekSql(FOrder->SelectList(), values, count, parameters);
  if (!sql) return std::nullopt;
  return WithStatement(*sql, [&](TFbStatement& statement) {
    TFbResultSet cursor = statement.OpenCursor(FConnection.Attachment(), Transaction(), parameters);
    std::vector<unsigned char> buffer(statement.OutputLength());
    std::optional<std::vector<TFieldValue>> last;
    Integer passed = 0;
    while (FetchNext(cursor.get(), buffer.data())) {
      TRowValues row =
          statement.ReadRow(buffer.data(), FConnection.Attachment(), Transaction(), FTrim);
      Note(recNo + ++passed, row);
      last = std::move(row);
    }
    CloseCursor(cursor);
    if (passed < count) last.reset();
    return last;
  });
}

void TFbRowSource::Note(Integer recNo, const std::vector<TFieldValue>& values) {
  if (FNoteStep == 0) FNoteStep = std::max(kNoteStep, Count() / kMostNoted + 1);
  if (recNo % FNoteStep == 0) FNoted.insert_or_assign(recNo, values);
}

std::optional<std::string> TFbRowSource::SeekSql(
    const std::string& list, const std::optional<std::vector<TFieldValue>>& after, Integer count,
    std::vector<TFieldValue>& parameters) const {
  parameters = FParameters;
  std::string where;
  if (after) {
    const std::string past = FOrder->Past(*after, false, parameters);
    if (past.empty()) return std::nullopt;
    where = " where " + past;
  }
  parameters.push_back(static_cast<Int64>(count));
  return "select " + list + FFrom + where + FOrder->OrderBy() + " rows ?";
}

void TFbRowSource::ReadByPlace(Integer recNo, Integer count) {
  StartRun(recNo);
  const TFieldValue bounds[] = {static_cast<Int64>(recNo), static_cast<Int64>(recNo) + count - 1};
  const std::vector<TRowValues> keys = FKeyAtStatement->Fetch(
      FConnection.Attachment(), Transaction(), WithParameters(bounds), FTrim);
  std::vector<TFbRow> rows;
  for (const TRowValues& key : keys) {
    std::optional<TFbRow> row = RowByKey(key);
    if (!row) break;
    row->Serial = static_cast<std::size_t>(recNo - 1) + rows.size();
    rows.push_back(std::move(*row));
  }
  AddToRun(std::move(rows), false);
}

std::vector<TFbRow> TFbRowSource::ReadRows(TFbStatement& statement,
                                           std::span<const TFieldValue> parameters) {
  TFbResultSet cursor = statement.OpenCursor(FConnection.Attachment(), Transaction(), parameters,
                                             FStatement.Output());
  std::vector<unsigned char> buffer(FStatement.OutputLength());
  std::vector<TFbRow> rows;
  while (FetchNext(cursor.get(), buffer.data())) {
    rows.push_back(NewRow(buffer.data()));
    ApplyChanged(rows.back());
  }
  CloseCursor(cursor);
  return rows;
}

void TFbRowSource::CheckNoTies(std::vector<TFbRow>& rows) {
  for (std::size_t i = 1; i < rows.size(); ++i) {
    if (SeekValues(rows[i]) == SeekValues(rows[i - 1])) throw ESharedKey(KeyText(rows[i]));
  }
}

std::vector<TFieldValue> TFbRowSource::SeekValues(const TFbRow& row) const {
  std::vector<TFieldValue> values;
  for (const TOrderColumn& c : FOrder->Columns()) {
    values.push_back(ReadColumn(FColumns[c.Column], row.Message.data(), FConnection.Attachment(),
                                Transaction(), FTrim));
  }
  return values;
}

std::optional<TFbRow> TFbRowSource::RowByKey(std::span<const TFieldValue> key) {
  std::vector<TFbRow> rows = ReadRows(*FRowByKeyStatement, WithParameters(key));
  if (rows.empty()) return std::nullopt;
  if (rows.size() > 1) throw ESharedKey(KeyText(rows[0]));
  return std::move(rows[0]);
}

Integer TFbRowSource::RecNoOf(TFbRow& row) {
  if (FOrder) {
    std::vector<TFieldValue> parameters = FParameters;
    const std::string before = FOrder->Past(SeekValues(row), true, parameters);
    if (before.empty()) return 1;
    const std::vector<TRowValues> counted =
        WithStatement("select count(*)" + FFrom + " where " + before, [&](TFbStatement& statement) {
          return statement.Fetch(FConnection.Attachment(), Transaction(), parameters, FTrim);
        });
    return ValueAsInteger(counted[0][0]) + 1;
  }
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
  for (std::vector<TFbRow>* rows : {&FRows, &FRun}) {
    for (TFbRow& read : *rows) {
      if (&read != &row && KeyText(read) == key) read = row;
    }
  }
  FChanged.insert_or_assign(key, row);
}

void TFbRowSource::ApplyChanged(TFbRow& row) {
  if (FChanged.empty()) return;
  const auto found = FChanged.find(KeyText(row));
  if (found != FChanged.end()) row = found->second;
}
