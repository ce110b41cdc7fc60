#include "platform/db/RowSource.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "platform/db/Connection.h"
#include "platform/db/DataSet.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FirebirdStatement.h"
#include "platform/db/SqlText.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StrUtils.h"

namespace {

// The most rows the run holds, at the least: a window, and the row sets read around it. A
// large row set holds four of its own, so that a read never drops the rows it read.
constexpr std::size_t kRunRows = 256;
// Rows passed over or read between two whose values are noted, at the least; and the most
// values noted (the step grows with the count).
constexpr Integer kNoteStep = 64;
constexpr Integer kMostNoted = 4096;

// Key values as one text for a message.
String KeyDisplay(std::span<const TFieldValue> key) {
  String text;
  for (const TFieldValue& value : key) {
    if (!text.empty()) text += u", ";
    text += IsNullValue(value) ? String(u"NULL") : ValueAsString(value);
  }
  return text;
}

// Images joined, each preceded by its length, so that no two lists join alike.
void AppendImage(std::string& joined, const std::string& image) {
  joined += std::to_string(image.size());
  joined += ':';
  joined += image;
}

// The caller's promise that the key fields identify a row is broken.
EFDException ESharedKey(std::span<const TFieldValue> key) {
  return EFDException(u"The key fields do not identify one row: more than one row of the "
                      u"result has the key " +
                      KeyDisplay(key));
}

// The bytes of a text: UTF-8 that comes back as it is decoded, else the bytes themselves.
TFieldValue TextAsStored(std::string bytes, unsigned charSet) {
  if (charSet == kCharSetUtf8) {
    String text = Utf8ToString(bytes);
    if (StringToUtf8(text) == bytes) return text;
  }
  return TBytesValue{std::move(bytes)};
}

// A column's value as a seek sends it back to the engine: a text as the bytes the engine gave
// (which need be no UTF-8), an amount beyond the platform's range as its exact decimals.
TFieldValue SeekValue(const TColumnDesc& column, const unsigned char* message) {
  std::int16_t null = 0;
  std::memcpy(&null, message + column.NullOffset, sizeof null);
  if (null != 0) return std::monostate();
  const unsigned char* at = message + column.Offset;
  if (column.Type == SQL_TEXT) {
    return TextAsStored(std::string(reinterpret_cast<const char*>(at), column.Length),
                        column.CharSet);
  }
  if (column.Type == SQL_VARYING) {
    std::uint16_t length = 0;
    std::memcpy(&length, at, sizeof length);
    return TextAsStored(std::string(reinterpret_cast<const char*>(at) + sizeof length, length),
                        column.CharSet);
  }
  TFieldValue value = ReadColumn(column, message, nullptr, nullptr, false);
  if (column.Scale >= 0 || !std::holds_alternative<double>(value) || column.Type != SQL_INT64) {
    return value;
  }
  Int64 raw = 0;
  std::memcpy(&raw, at, sizeof raw);
  return ExactDecimalText(raw, -column.Scale);
}

// Whether a column's name (UTF-8) is the name, compared without regard to case; names of
// ASCII alone compare without being converted.
bool IsColumnNamed(const std::string& alias, const String& name) {
  const auto ascii = [](auto c) { return static_cast<unsigned>(c) < 0x80; };
  if (!std::all_of(alias.begin(), alias.end(), ascii) || !std::all_of(name.begin(), name.end(), ascii)) {
    return AnsiSameText(Utf8ToString(alias), name);
  }
  return std::equal(alias.begin(), alias.end(), name.begin(), name.end(), [](char a, char16_t b) {
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<int>(b));
  });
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
      FColumns(statement.Columns()),
      FTrim(options.TrimFixedText),
      FSnapshot(options.SnapshotOf != nullptr ? options.SnapshotOf->FSnapshot : nullptr),
      FEager(!FSnapshot && connection.ExplicitTransaction() != nullptr),
      FRowsetSize(options.RowsetSize == 0 ? 1 : options.RowsetSize),
      FRunRows(std::max<std::size_t>(kRunRows, 4 * std::size_t{FRowsetSize})) {
  if (!FSnapshot && !FEager) {
    FSnapshot = std::make_shared<TFbTransaction>(
        StartTransaction(FConnection.Attachment(), TTransactionKind::tkSnapshot));
  }
  // Rows fetched at open are read from memory: navigating them by key would ask the engine
  // again for every record.
  if (!FEager && !options.FetchAll && !options.KeyFields.empty() && !UseKeyPlan(options)) {
    PrepareKeyStatements(options);
  }
  GiveKeyPlanBack(FConnection, std::move(options.Plan));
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
  EndReadOn();
  for (std::unique_ptr<TFbStatement>* statement : KeyStatements()) {
    FConnection.GiveStatement(std::move(*statement));
  }
  // The last of the sources that read in the snapshot ends it.
  if (!FSnapshot || FSnapshot.use_count() > 1) return;
  try {
    Commit(*FSnapshot);
  } catch (const Exception&) {
    // A read-only transaction has nothing to lose; the engine ends it with the attachment.
  }
}

Firebird::ITransaction* TFbRowSource::Transaction() const {
  return FSnapshot ? FSnapshot->get() : FConnection.ExplicitTransaction();
}

void TFbRowSource::PrepareKeyStatements(const TFbReadOptions& options) {
  for (const String& name : options.KeyFields) {
    std::size_t found = FColumns.size();
    for (std::size_t i = 0; i < FColumns.size() && found == FColumns.size(); ++i) {
      if (IsColumnNamed(FColumns[i].Alias, name)) found = i;
    }
    // A result without its key (another text on the same query) is fetched.
    if (found == FColumns.size()) return;
    FKeyColumns.push_back(found);
  }
  const std::string& text = FStatement.Sql();
  // A count and a lookup by key need no order: without it the engine neither sorts nor walks
  // an index in order past every row. Every read in order breaks the text's ties by the key.
  const std::optional<TOrderedSelect> split = SplitClosingOrderBy(Utf8ToString(text));
  std::string ordered = text;
  FFrom = " from (" + text + ") q";
  if (split) {
    FFrom = " from (" + StringToUtf8(split->Rows) + ") q";
    FOrder = TKeyOrder::Of(split->Order, FColumns, FKeyColumns);
    ordered = StringToUtf8(split->Rows) + TKeyOrder::TieBroken(split->Order, FColumns, FKeyColumns);
  }
  // A NULL in a key field finds its row too.
  std::string where;
  for (std::size_t column : FKeyColumns) {
    where += (where.empty() ? " where q." : " and q.") + QuoteSqlName(FColumns[column].Alias) +
             " is not distinct from ?";
  }
  const std::string keys = KeyList(FColumns, FKeyColumns, "q.");
  try {
    FCountStatement = FConnection.TakeStatement("select count(*)" + FFrom);
    FRowByKeyStatement = FConnection.TakeStatement("select q.*" + FFrom + where);
    if (FOrder) {
      FCursorStatement = FConnection.TakeStatement("select q.*" + FFrom + FOrder->OrderBy());
    } else {
      // An order that seeks reaches every place from a row known before it.
      const std::string derived = " from (" + ordered + ") q";
      if (split) FCursorStatement = FConnection.TakeStatement(ordered);
      FKeyAtStatement = FConnection.TakeStatement("select " + keys + derived + " rows ? to ?");
      FKeysStatement = FConnection.TakeStatement("select " + keys + derived);
    }
  } catch (const EFDDBEngineException&) {
    // A text that cannot stand as a derived table (two columns of one name) is fetched.
    for (std::unique_ptr<TFbStatement>* statement : KeyStatements()) {
      FConnection.GiveStatement(std::move(*statement));
    }
    FKeyColumns.clear();
    FOrder.reset();
    return;
  }
  FKeyFields = options.KeyFields;
  FKeyed = true;
}

bool TFbRowSource::UseKeyPlan(TFbReadOptions& options) {
  TFbKeyPlan* plan = options.Plan.get();
  const auto stale = [&] {
    if (plan->Statement != FStatement.Serial() || plan->KeyFields != options.KeyFields) return true;
    return std::any_of(plan->Statements.begin(), plan->Statements.end(), [&](const auto& statement) {
      return statement && statement->SchemaGeneration != FConnection.SchemaGeneration();
    });
  };
  if (plan == nullptr) return false;
  if (stale()) {
    // Its statements go back before new ones are looked for.
    GiveKeyPlanBack(FConnection, std::move(options.Plan));
    return false;
  }
  FKeyFields = std::move(plan->KeyFields);
  FKeyColumns = std::move(plan->KeyColumns);
  FOrder = std::move(plan->Order);
  FFrom = std::move(plan->From);
  const std::array<std::unique_ptr<TFbStatement>*, 5> statements = KeyStatements();
  for (std::size_t i = 0; i < statements.size(); ++i) *statements[i] = std::move(plan->Statements[i]);
  options.Plan.reset();
  FKeyed = true;
  return true;
}

std::unique_ptr<TFbKeyPlan> TFbRowSource::TakeKeyPlan() {
  if (!FCountStatement) return nullptr;
  auto plan = std::make_unique<TFbKeyPlan>();
  plan->Statement = FStatement.Serial();
  plan->KeyFields = FKeyFields;
  plan->KeyColumns = FKeyColumns;
  plan->Order = FOrder;
  plan->From = FFrom;
  const std::array<std::unique_ptr<TFbStatement>*, 5> statements = KeyStatements();
  for (std::size_t i = 0; i < statements.size(); ++i) plan->Statements[i] = std::move(*statements[i]);
  return plan;
}

void TFbRowSource::GiveKeyPlanBack(TFDConnection& connection, std::unique_ptr<TFbKeyPlan> plan) noexcept {
  if (!plan) return;
  for (std::unique_ptr<TFbStatement>& statement : plan->Statements) {
    connection.GiveStatement(std::move(statement));
  }
}

std::array<std::unique_ptr<TFbStatement>*, 5> TFbRowSource::KeyStatements() {
  return {&FCountStatement, &FKeyAtStatement, &FRowByKeyStatement, &FKeysStatement,
          &FCursorStatement};
}

template <class Work>
decltype(auto) TFbRowSource::WithStatement(const std::string& sql, Work&& work) {
  std::unique_ptr<TFbStatement> statement = FConnection.TakeStatement(sql);
  const auto giveBack = ScopeExit([&] { FConnection.GiveStatement(std::move(statement)); });
  return work(*statement);
}

void TFbRowSource::OpenCursor() {
  TFbStatement& statement = FCursorStatement ? *FCursorStatement : FStatement;
  FCursor = statement.OpenCursor(FConnection.Attachment(), Transaction(), FParameters,
                                 FStatement.Output());
  FCursorOpened = true;
}

void TFbRowSource::EndKeyed() {
  FKeyed = false;
  EndReadOn();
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
      if (!FetchNext(FConnection.Attachment(), FCursor.get(), buffer.data())) {
        CloseCursor(FCursor);
        break;
      }
      TFbRow fetched = NewRow(buffer.data());
      // Twins of a key fall together where they tie in the order.
      const bool twin = !FKeyColumns.empty() && !FRows.empty() &&
                        SnapshotKey(fetched) == SnapshotKey(FRows.back());
      if (twin) throw ESharedKey(KeyValues(fetched));
      FRows.push_back(std::move(fetched));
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
  if (FRun.size() <= FRunRows) return;
  const auto surplus = static_cast<std::ptrdiff_t>(FRun.size() - FRunRows);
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
  // A record with no run to join is found by its place among the order's columns alone and
  // read by its key: a window of whole rows would have the engine sort every row past it. The
  // row sets before the record are noted, so that reading rows before it starts from a noted
  // one; rows after it are read on from the record itself.
  const Integer first = std::max<Integer>(1, recNo - 2 * rowset + 1);
  const auto [known, values] = KnownBefore(first);
  ReadOrderColumns(known, values, first - known, recNo - known, true);
  const auto found = FNoted.find(recNo);
  if (found == FNoted.end()) return;
  std::optional<TFbRow> row = SnapshotRowByKey(KeyOf(found->second));
  if (!row) return;
  row->Serial = static_cast<std::size_t>(recNo - 1);
  StartRun(recNo);
  std::vector<TFbRow> rows;
  rows.push_back(std::move(*row));
  AddToRun(std::move(rows), false);
}

std::vector<TFbRow> TFbRowSource::ReadRange(Integer first, Integer last) {
  if (!FReadOn || FReadOnNext != first) {
    auto [known, values] = KnownBefore(first);
    if (first - known > 1) {
      values = ReadOrderColumns(known, values, 1, first - known - 1, false);
      if (!values) return {};
    }
    StartReadOn(first, values);
  }
  std::vector<TFbRow> rows;
  std::vector<unsigned char> buffer(FStatement.OutputLength());
  while (FReadOn && FReadOnNext <= last) {
    if (!FetchNext(FConnection.Attachment(), FReadOn.get(), buffer.data())) {
      EndReadOn();
      break;
    }
    TFbRow row = NewRow(buffer.data());
    std::vector<TFieldValue> values = SeekValues(row);
    // The row known before comes first again; a twin of it, or of any row read on, is a
    // key that two rows share.
    if (FReadOnLast && FOrder->Tied(values, *FReadOnLast)) {
      if (!FReadOnKnown) throw ESharedKey(KeyOf(values));
      FReadOnKnown = false;
      continue;
    }
    FReadOnKnown = false;
    ApplyChanged(row);
    row.Serial = static_cast<std::size_t>(FReadOnNext - 1);
    Note(FReadOnNext++, values);
    FReadOnLast = std::move(values);
    rows.push_back(std::move(row));
  }
  return rows;
}

void TFbRowSource::StartReadOn(Integer first,
                               const std::optional<std::vector<TFieldValue>>& after) {
  EndReadOn();
  std::vector<TFieldValue> parameters;
  const std::optional<std::string> sql = SeekSql("q.*", after, 1, std::nullopt, parameters);
  if (!sql) return;
  FReadOnStatement = FConnection.TakeStatement(*sql);
  FReadOn = FReadOnStatement->OpenCursor(FConnection.Attachment(), Transaction(), parameters,
                                         FStatement.Output());
  FReadOnNext = first;
  FReadOnLast = after;
  FReadOnKnown = after.has_value();
}

void TFbRowSource::EndReadOn() {
  if (FReadOn) {
    try {
      CloseCursor(FReadOn);
    } catch (const Exception&) {
      // A cursor read partly has nothing to give back; the transaction ends it.
    }
  }
  FReadOn.reset();
  FConnection.GiveStatement(std::move(FReadOnStatement));
  FReadOnStatement.reset();
  FReadOnLast.reset();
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

std::optional<std::vector<TFieldValue>> TFbRowSource::ReadOrderColumns(
    Integer recNo, const std::optional<std::vector<TFieldValue>>& values, Integer from, Integer to,
    bool noteEach) {
  std::vector<TFieldValue> parameters;
  const std::optional<std::string> sql = SeekSql(FOrder->SelectList(), values, from, to, parameters);
  if (!sql) return std::nullopt;
  return WithStatement(*sql, [&](TFbStatement& statement) {
    TFbResultSet cursor = statement.OpenCursor(FConnection.Attachment(), Transaction(), parameters);
    const std::vector<TColumnDesc>& columns = statement.Columns();
    std::vector<unsigned char> buffer(statement.OutputLength());
    // A read from the row known itself starts with that row.
    bool known = values && from == 1;
    std::optional<std::vector<TFieldValue>> last = known ? values : std::nullopt;
    Integer read = from - 1;
    while (FetchNext(FConnection.Attachment(), cursor.get(), buffer.data())) {
      std::vector<TFieldValue> row;
      for (const TColumnDesc& column : columns) row.push_back(SeekValue(column, buffer.data()));
      if (last && FOrder->Tied(row, *last)) {
        if (!known) throw ESharedKey(KeyOf(row));
        known = false;
        continue;
      }
      known = false;
      ++read;
      if (noteEach) {
        FNoted.insert_or_assign(recNo + read, row);
      } else {
        Note(recNo + read, row);
      }
      last = std::move(row);
    }
    CloseCursor(cursor);
    if (read < to) last.reset();
    return last;
  });
}

void TFbRowSource::Note(Integer recNo, const std::vector<TFieldValue>& values) {
  if (FNoteStep == 0) FNoteStep = std::max(kNoteStep, Count() / kMostNoted + 1);
  if (recNo % FNoteStep == 0) FNoted.insert_or_assign(recNo, values);
}

std::optional<std::string> TFbRowSource::SeekSql(
    const std::string& list, const std::optional<std::vector<TFieldValue>>& after, Integer from,
    std::optional<Integer> to, std::vector<TFieldValue>& parameters) const {
  parameters = FParameters;
  std::string where;
  // A read that starts right after the known row starts at that row itself, so that a twin of
  // it shows.
  const bool inclusive = after && from == 1;
  if (after) {
    const std::string past = FOrder->Past(*after, false, inclusive, parameters);
    if (past.empty()) return std::nullopt;
    where = " where " + past;
  }
  std::string rows;
  if (to) {
    parameters.push_back(static_cast<Int64>(inclusive ? 1 : from));
    parameters.push_back(static_cast<Int64>(*to + (inclusive ? 1 : 0)));
    rows = " rows ? to ?";
  }
  return "select " + list + FFrom + where + FOrder->OrderBy() + rows;
}

void TFbRowSource::ReadByPlace(Integer recNo, Integer count) {
  StartRun(recNo);
  const TFieldValue bounds[] = {static_cast<Int64>(recNo), static_cast<Int64>(recNo) + count - 1};
  std::vector<TRowValues> keys;
  TFbResultSet cursor =
      FKeyAtStatement->OpenCursor(FConnection.Attachment(), Transaction(), WithParameters(bounds));
  std::vector<unsigned char> buffer(FKeyAtStatement->OutputLength());
  while (FetchNext(FConnection.Attachment(), cursor.get(), buffer.data())) {
    // Each key as the engine gave it, to be sent back exactly.
    TRowValues& key = keys.emplace_back();
    for (const TColumnDesc& column : FKeyAtStatement->Columns()) key.push_back(SeekValue(column, buffer.data()));
  }
  CloseCursor(cursor);
  std::vector<TFbRow> rows;
  for (const TRowValues& key : keys) {
    std::optional<TFbRow> row = SnapshotRowByKey(key);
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
  while (FetchNext(FConnection.Attachment(), cursor.get(), buffer.data())) {
    rows.push_back(NewRow(buffer.data()));
    ApplyChanged(rows.back());
  }
  CloseCursor(cursor);
  return rows;
}

std::vector<TFieldValue> TFbRowSource::SeekValues(const TFbRow& row) const {
  std::vector<TFieldValue> values;
  for (const TOrderColumn& c : FOrder->Columns()) {
    values.push_back(SeekValue(FColumns[c.Column], row.Message.data()));
  }
  return values;
}

std::vector<TFieldValue> TFbRowSource::KeyOf(const std::vector<TFieldValue>& values) const {
  std::vector<TFieldValue> key;
  for (std::size_t column : FKeyColumns) {
    const std::vector<TOrderColumn>& order = FOrder->Columns();
    const auto found = std::find_if(order.begin(), order.end(),
                                    [&](const TOrderColumn& c) { return c.Column == column; });
    key.push_back(values[static_cast<std::size_t>(found - order.begin())]);
  }
  return key;
}

std::optional<TFbRow> TFbRowSource::RowByKey(std::span<const TFieldValue> key) {
  // The engine finds a twin wherever it falls in the order.
  std::optional<TFbRow> row = SnapshotRowByKey(key);
  if (row && !HasKey(*row, key)) row.reset();
  // A row whose key the dataset changed answers to its new key, and not to its old one; a key
  // changed to another row's is a key that two rows share.
  for (auto& [image, changed] : FChanged) {
    if (!HasKey(changed, key)) continue;
    if (row && RowImage(*row) != image) throw ESharedKey(key);
    row = changed;
  }
  return row;
}

std::vector<TFieldValue> TFbRowSource::KeyValues(TFbRow& row) {
  std::vector<TFieldValue> key;
  for (std::size_t column : FKeyColumns) key.push_back(Value(row, column));
  return key;
}

bool TFbRowSource::HasKey(TFbRow& row, std::span<const TFieldValue> key) {
  for (std::size_t k = 0; k < FKeyColumns.size(); ++k) {
    const std::size_t column = FKeyColumns[k];
    if (CurrentImage(row, column) != ExactImage(FColumns[column], key[k])) return false;
    // A number that the column rounds (5.5 for an integer) is not its value.
    const TFieldValue& value = Value(row, column);
    const bool text =
        std::holds_alternative<String>(value) || std::holds_alternative<TBytesValue>(value);
    const auto* decimal = std::get_if<String>(&key[k]);
    if (decimal != nullptr && IsExactDecimal(FColumns[column], *decimal)) continue;
    if (!text && !LocateMatches(value, key[k], {})) return false;
  }
  return true;
}

std::optional<TFbRow> TFbRowSource::SnapshotRowByKey(std::span<const TFieldValue> key) {
  if (FLastKeyAnswer && std::equal(key.begin(), key.end(), FLastKeyAnswer->Key.begin(), FLastKeyAnswer->Key.end())) {
    return FLastKeyAnswer->Row;
  }
  std::vector<TFbRow> rows = ReadRows(*FRowByKeyStatement, WithParameters(key));
  if (rows.size() > 1) throw ESharedKey(key);
  std::optional<TFbRow> row;
  if (!rows.empty()) row = std::move(rows[0]);
  FLastKeyAnswer = TKeyAnswer{{key.begin(), key.end()}, row};
  return row;
}

std::string TFbRowSource::CurrentImage(TFbRow& row, std::size_t column) {
  if (row.Message.empty()) return ExactImage(FColumns[column], Value(row, column));
  const bool given =
      column < row.Values.size() && row.Values[column] &&
      *row.Values[column] != ReadColumn(FColumns[column], row.Message.data(),
                                        FConnection.Attachment(), Transaction(), FTrim);
  if (given) return ExactImage(FColumns[column], *row.Values[column]);
  return ExactImage(FColumns[column], row.Message.data());
}

Integer TFbRowSource::RecNoOf(TFbRow& row) {
  if (FOrder) {
    std::vector<TFieldValue> parameters = FParameters;
    const std::string before = FOrder->Past(SeekValues(row), true, false, parameters);
    if (before.empty()) return 1;
    const std::vector<TRowValues> counted =
        WithStatement("select count(*)" + FFrom + " where " + before, [&](TFbStatement& statement) {
          return statement.Fetch(FConnection.Attachment(), Transaction(), parameters, FTrim);
        });
    return ValueAsInteger(counted[0][0]) + 1;
  }
  // The row keeps its place in the snapshot whatever the dataset changed in its key.
  const std::vector<std::string> wanted = SnapshotImages(row);
  TFbResultSet cursor =
      FKeysStatement->OpenCursor(FConnection.Attachment(), Transaction(), FParameters);
  const std::vector<TColumnDesc>& keyColumns = FKeysStatement->Columns();
  std::vector<unsigned char> buffer(FKeysStatement->OutputLength());
  for (Integer recNo = 1; FetchNext(FConnection.Attachment(), cursor.get(), buffer.data()); ++recNo) {
    bool same = true;
    for (std::size_t k = 0; k < keyColumns.size() && same; ++k) {
      same = ExactImage(keyColumns[k], buffer.data()) == wanted[k];
    }
    if (same) {
      CloseCursor(cursor);
      return recNo;
    }
  }
  CloseCursor(cursor);
  return 0;
}

std::optional<std::size_t> TFbRowSource::FetchedIndexOf(const TFbRow& row) {
  const std::string key = SnapshotKey(row);
  std::optional<std::size_t> found;
  for (std::size_t i = 0; i < FRows.size(); ++i) {
    if (SnapshotKey(FRows[i]) != key) continue;
    // Either twin could be the row meant.
    if (found) throw ESharedKey(KeyValues(FRows[i]));
    found = i;
  }
  return found;
}

bool TFbRowSource::AreKeyFields(const std::vector<String>& names) const {
  if (!FKeyed || names.size() != FKeyColumns.size()) return false;
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (!IsColumnNamed(FColumns[FKeyColumns[k]].Alias, names[k])) return false;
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

TFieldValue TFbRowSource::ExactValue(TFbRow& row, std::size_t column) {
  if (row.Message.empty() || CurrentImage(row, column) != SnapshotImage(row, column)) {
    return Value(row, column);
  }
  return SeekValue(FColumns[column], row.Message.data());
}

std::string TFbRowSource::SnapshotImage(const TFbRow& row, std::size_t column) const {
  if (!row.Message.empty()) return ExactImage(FColumns[column], row.Message.data());
  const bool given = column < row.Values.size() && row.Values[column];
  return ExactImage(FColumns[column], given ? *row.Values[column] : TFieldValue());
}

std::vector<std::string> TFbRowSource::SnapshotImages(const TFbRow& row) const {
  std::vector<std::string> images;
  for (std::size_t column : FKeyColumns) images.push_back(SnapshotImage(row, column));
  return images;
}

std::string TFbRowSource::SnapshotKey(const TFbRow& row) const {
  std::string key;
  for (const std::string& image : SnapshotImages(row)) AppendImage(key, image);
  return key;
}

std::string TFbRowSource::RowImage(const TFbRow& row) const {
  std::string image;
  for (std::size_t column = 0; column < FColumns.size(); ++column) {
    AppendImage(image, SnapshotImage(row, column));
  }
  return image;
}

void TFbRowSource::Remember(TFbRow& row) {
  if (FKeyColumns.empty()) return;
  // The row whole as the snapshot holds it: a twin of its key is another row.
  const std::string image = RowImage(row);
  for (std::vector<TFbRow>* rows : {&FRows, &FRun}) {
    for (TFbRow& read : *rows) {
      if (&read != &row && RowImage(read) == image) read = row;
    }
  }
  FChanged.insert_or_assign(image, row);
  // The answer kept was read before the change.
  FLastKeyAnswer.reset();
}

void TFbRowSource::CheckKeyChange(TFbRow& row, TFbRow& shown) {
  bool changed = false;
  for (std::size_t column : FKeyColumns) {
    changed = changed || CurrentImage(row, column) != CurrentImage(shown, column);
  }
  if (!changed) return;
  const std::vector<TFieldValue> key = KeyValues(row);
  if (FKeyed) {
    const std::optional<TFbRow> other = RowByKey(key);
    if (other && RowImage(*other) != RowImage(row)) throw ESharedKey(key);
    return;
  }
  // Fetched, with the rows the dataset added and changed among them.
  for (TFbRow& other : FRows) {
    if (other.Serial != row.Serial && HasKey(other, key)) throw ESharedKey(key);
  }
}

void TFbRowSource::ApplyChanged(TFbRow& row) {
  if (FChanged.empty()) return;
  const auto found = FChanged.find(RowImage(row));
  if (found != FChanged.end()) row = found->second;
}
