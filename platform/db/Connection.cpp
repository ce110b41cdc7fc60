/*
 * Holds one Firebird attachment, opened when first needed, and runs SQL, catalogue queries and
 * dataset statements over it. Work goes through RunInTransaction, which joins the explicit
 * transaction if one is active and otherwise wraps the work in one of its own. Prepared statements
 * are lent out of a cache and given back; a schema generation, raised by each DDL statement
 * reported to StatementRan, keeps outdated ones from returning. Datasets register themselves so
 * that they can be told before the attachment goes. Teardown runs in a fixed order: datasets,
 * statements, transaction, attachment.
 */
#include "platform/db/Connection.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "platform/db/DataSet.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/DatabaseFileCheck.h"
#include "platform/db/DriverLink.h"
#include "platform/db/FirebirdClient.h"
#include "platform/db/FirebirdStatement.h"
#include "platform/db/OneFileDatabase.h"
#include "platform/db/SqlText.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/PathMap.h"

namespace {

// The parameter is the table name as the catalogue stores it. Computed columns are left out; the
// rest come in field position order.
constexpr const char* kColumnsSql =
    "select rf.RDB$FIELD_NAME from RDB$RELATION_FIELDS rf"
    " join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
    " where rf.RDB$RELATION_NAME = ? and f.RDB$COMPUTED_BLR is null"
    " order by rf.RDB$FIELD_POSITION";

// Columns come in the order of the key's index segments, which may differ from their order in the
// table. A table without a primary key gives no rows.
constexpr const char* kPrimaryKeySql =
    "select s.RDB$FIELD_NAME from RDB$RELATION_CONSTRAINTS c"
    " join RDB$INDEX_SEGMENTS s on s.RDB$INDEX_NAME = c.RDB$INDEX_NAME"
    " where c.RDB$RELATION_NAME = ? and c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'"
    " order by s.RDB$FIELD_POSITION";

// Name, system flag, relation type (1 a view, 4 and 5 temporary tables), owned by the user.
constexpr const char* kTablesSql =
    "select trim(RDB$RELATION_NAME), coalesce(RDB$SYSTEM_FLAG, 0), coalesce(RDB$RELATION_TYPE, 0),"
    " trim(RDB$OWNER_NAME) = CURRENT_USER from RDB$RELATIONS";
// Added only for a non-empty pattern, since the query then has one parameter to bind. The leading
// blank separates it from the text before it.
constexpr const char* kTablesLikeSql = " where trim(RDB$RELATION_NAME) like ?";
constexpr const char* kTablesOrder = " order by 1";

// Runs a query with the table name as its only parameter and returns the first column of each row,
// in the query's order.
std::vector<std::string> ReadNames(Firebird::IAttachment* attachment,
                                   Firebird::ITransaction* transaction, const char* sql,
                                   const std::string& table) {
  TFbStatement statement(attachment, transaction, sql);
  const TFieldValue parameter = Utf8ToString(table);
  std::vector<std::string> names;
  for (const TRowValues& row : statement.Fetch(attachment, transaction, {&parameter, 1}, true)) {
    names.push_back(StringToUtf8(ValueAsString(row[0])));
  }
  return names;
}

// The engine keeps plain names in upper case; any other name needs its quotes.
bool NeedsQuotes(const String& name) { return !IsPlainSqlName(name) || name != UpperCase(name); }

// Only types 1, 4 and 5 are told apart; any other value, including the 0 that the query puts in
// place of null, counts as a plain table.
TFDPhysTableKind TableKindOf(Int64 relationType) {
  if (relationType == 1) return TFDPhysTableKind::tkView;
  if (relationType == 4 || relationType == 5) return TFDPhysTableKind::tkTempTable;
  return TFDPhysTableKind::tkTable;
}

template <class T>
bool Contains(std::initializer_list<T> list, T item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

// The engine's side of the connection. Members end in reverse order: statements before the
// transaction, both before the attachment.
struct TFDConnection::TEngine {
  TFbAttachment Attachment;
  TFbTransaction Transaction;
  // By text, or by shape under a key no text has.
  std::unordered_multimap<std::string, std::unique_ptr<TFbStatement>> Statements;
  // Counts DDL statements. A statement carries the count at which it was prepared, and
  // GiveStatement compares the two.
  std::size_t SchemaGeneration = 0;
};

// The engine object exists from the start, so Connected can look at its attachment before anything
// is opened.
TFDConnection::TFDConnection() : FEngine(std::make_unique<TEngine>()) {
  FParams.OnChange = [this](TObject*) { ParamsChanged(); };
}

TFDConnection::~TFDConnection() {
  // The datasets' statements go before the attachment they belong to.
  for (TFDDataSet* dataSet : FDataSets) dataSet->ConnectionGone();
  DropEngine();
}

bool TFDConnection::Connected() const { return static_cast<bool>(FEngine->Attachment); }

// A transaction that RunInTransaction starts for itself is a local there and does not show here.
Firebird::ITransaction* TFDConnection::ExplicitTransaction() const {
  return FEngine->Transaction.get();
}

// Releases everything without Detach, for the paths that must not throw. Statements go first
// because they belong to the attachment.
void TFDConnection::DropEngine() noexcept {
  FEngine->Statements.clear();
  FEngine->Transaction.reset();
  FEngine->Attachment.reset();
}

void TFDConnection::SetConnected(bool connected) {
  if (connected) {
    Open();
  } else {
    Close();
  }
}

// Does nothing when already connected. Parameters and the database file are checked before
// attaching, so a refusal there leaves no attachment behind.
void TFDConnection::Open() {
  if (Connected()) return;
  const String driver = FParams.Values(u"DriverID");
  if (!SameText(driver, u"FB")) throw EFDException(u"Driver [" + driver + u"] is not supported");
  const String charSet = FParams.Values(u"CharacterSet");
  // An empty character set is accepted; a named one must be UTF8, because text crosses to the
  // engine as UTF-8.
  if (!charSet.empty() && !SameText(charSet, u"UTF8")) {
    throw EFDException(u"Character set [" + charSet + u"] is not supported: the layer uses UTF8");
  }
  ResolveVendorLibrary();
  const String database = FParams.Values(u"Database");
  if (database.empty()) throw EFDException(u"The connection names no database");
  const TMappedPath mapped = MapWindowsPath(database);
  if (mapped.Path.empty())
    throw EFDException(u"The database path [" + database + u"] names no file");
  CheckDatabaseFile(mapped.Path);
  CheckNoContinuationFile(mapped.Path);
  String user = FParams.Values(u"User_Name");
  if (user.empty()) user = u"SYSDBA";
  const String forcedWrites = FParams.Values(u"ForcedWrites");
  // Three cases: an empty parameter leaves this unset, "True" in any letter case gives true, and
  // any other text, such as "Yes", gives false.
  std::optional<bool> setForcedWrites;
  if (!forcedWrites.empty()) setForcedWrites = SameText(forcedWrites, u"True");
  FEngine->Attachment = AttachDatabase(mapped.Path, StringToUtf8(user), StringToUtf8(FParams.Values(u"Password")),
                                       setForcedWrites);
  // This check needs a live attachment. If it fails, the attachment is dropped again, so Connected
  // does not report a database that was refused.
  try {
    CheckNoFurtherFiles(FEngine->Attachment.get(), mapped.Path);
  } catch (...) {
    DropEngine();
    throw;
  }
}

bool TFDConnection::ForcedWrites() { return ForcedWritesOf(Attachment()); }

void TFDConnection::Close() {
  if (!Connected()) return;
  CloseDataSets();
  FTableInfos.clear();
  FEngine->Statements.clear();
  FEngine->Transaction.reset();
  Detach(FEngine->Attachment);
}

// A changed parameter ends the open connection, because the attachment was made with the old
// values. The next call that needs it opens it anew with the current ones.
void TFDConnection::ParamsChanged() noexcept {
  if (!Connected()) return;
  CloseDataSets();
  FTableInfos.clear();
  DropEngine();
}

// The loop walks the live list, so ConnectionClosing must not register or unregister a dataset.
void TFDConnection::CloseDataSets() noexcept {
  for (TFDDataSet* dataSet : FDataSets) dataSet->ConnectionClosing();
}

// Opens the connection if needed. Until it ends, this transaction carries all work passed to
// RunInTransaction, whatever kind that work asks for.
void TFDConnection::StartTransaction() {
  if (InTransaction()) throw EFDException(u"A transaction is already active");
  FEngine->Transaction = ::StartTransaction(Attachment(), TTransactionKind::tkWrite);
}

void TFDConnection::Commit() {
  if (!InTransaction()) throw EFDException(u"There is no active transaction to commit");
  ::Commit(FEngine->Transaction);
}

void TFDConnection::Rollback() { ::Rollback(FEngine->Transaction); }

// Prepares the text afresh, without the cache, and runs it without parameters. Outside an explicit
// transaction the change is committed before this returns.
Integer TFDConnection::ExecSQL(const String& sql) {
  const std::string text = StringToUtf8(sql);
  Integer changed = 0;
  ChangeComing();
  RunInTransaction(TTransactionKind::tkWrite, [&](Firebird::IAttachment* attachment,
                                                  Firebird::ITransaction* transaction) {
    TFbStatement statement(attachment, transaction, text);
    changed = static_cast<Integer>(statement.Execute(attachment, transaction, {}, nullptr, true));
    // Reached only if Execute did not throw, so a failed DDL statement leaves the cache and the
    // generation alone.
    StatementRan(statement);
  });
  return changed;
}

// The first two arguments are ignored. The rows are fetched before the list is touched, so a
// failing query leaves its old contents. A table must match both a scope and a kind; an empty set
// of either gives an empty list.
void TFDConnection::GetTableNames(const String&, const String&, const String& pattern,
                                  TStrings& list, std::initializer_list<TFDPhysObjectScope> scopes,
                                  std::initializer_list<TFDPhysTableKind> kinds, bool fullName) {
  const std::string sql =
      std::string(kTablesSql) + (pattern.empty() ? "" : kTablesLikeSql) + kTablesOrder;
  std::vector<TFieldValue> parameters;
  if (!pattern.empty()) parameters.push_back(pattern);
  std::vector<TRowValues> rows;
  RunInTransaction(TTransactionKind::tkRead,
                   [&](Firebird::IAttachment* attachment, Firebird::ITransaction* transaction) {
                     TFbStatement statement(attachment, transaction, sql);
                     rows = statement.Fetch(attachment, transaction, parameters, true);
                   });
  list.BeginUpdate();
  list.Clear();
  for (const TRowValues& row : rows) {
    // The system flag is tested before the owner: a system table owned by the current user is
    // osSystem, not osMy.
    const TFDPhysObjectScope scope = ValueAsLargeInt(row[1]) != 0 ? TFDPhysObjectScope::osSystem
                                     : ValueAsBoolean(row[3])     ? TFDPhysObjectScope::osMy
                                                                  : TFDPhysObjectScope::osOther;
    if (!Contains(scopes, scope) || !Contains(kinds, TableKindOf(ValueAsLargeInt(row[2]))))
      continue;
    const String name = ValueAsString(row[0]);
    // With fullName, ORDERS stays as it is, while Orders becomes "Orders" in double quotes,
    // because the engine would read it unquoted as ORDERS.
    list.Add(fullName && NeedsQuotes(name) ? AnsiQuotedStr(name, u'"') : name);
  }
  list.EndUpdate();
}

Firebird::IAttachment* TFDConnection::Attachment() {
  Open();
  return FEngine->Attachment.get();
}

// The kind matters only when no explicit transaction is active. If the work throws, the commit is
// skipped; an explicit transaction stays open for its owner to end.
void TFDConnection::RunInTransaction(TTransactionKind kind, const TEngineWork& work) {
  Firebird::IAttachment* attachment = Attachment();
  if (FEngine->Transaction) {
    work(attachment, FEngine->Transaction.get());
    return;
  }
  TFbTransaction transaction = ::StartTransaction(attachment, kind);
  work(attachment, transaction.get());
  ::Commit(transaction);
}

namespace {

using TStatementCache = std::unordered_multimap<std::string, std::unique_ptr<TFbStatement>>;

// Takes the statement out of the cache, so two users never hold the same one. It is moved out
// before the erase, which would otherwise destroy it.
std::unique_ptr<TFbStatement> TakeCached(TStatementCache& cache, const std::string& key) {
  const auto found = cache.find(key);
  if (found == cache.end()) return nullptr;
  std::unique_ptr<TFbStatement> statement = std::move(found->second);
  cache.erase(found);
  return statement;
}

// A byte that starts no UTF-8 text, so that a shape's key never meets a statement's text.
std::string ShapeKey(const std::string& shape) { return '\xff' + shape; }

}  // namespace

// Looks up by shape first, so the SQL text is built only on a miss. The statement then carries the
// shape's key, and GiveStatement files it under that instead of its text.
std::unique_ptr<TFbStatement> TFDConnection::TakeShapedStatement(
    const std::string& shape, const std::function<std::string()>& sql) {
  std::string key = ShapeKey(shape);
  if (std::unique_ptr<TFbStatement> statement = TakeCached(FEngine->Statements, key)) {
    return statement;
  }
  std::unique_ptr<TFbStatement> statement = TakeStatement(sql());
  statement->Shape = std::move(key);
  return statement;
}

// A miss prepares the statement in a read transaction, which may end before the caller runs it;
// the caller passes a transaction again on execution.
std::unique_ptr<TFbStatement> TFDConnection::TakeStatement(const std::string& sql) {
  if (std::unique_ptr<TFbStatement> statement = TakeCached(FEngine->Statements, sql)) {
    return statement;
  }
  std::unique_ptr<TFbStatement> statement;
  RunInTransaction(TTransactionKind::tkRead,
                   [&](Firebird::IAttachment* attachment, Firebird::ITransaction* transaction) {
                     statement = std::make_unique<TFbStatement>(attachment, transaction, sql);
                   });
  statement->SchemaGeneration = FEngine->SchemaGeneration;
  return statement;
}

std::size_t TFDConnection::SchemaGeneration() const { return FEngine->SchemaGeneration; }

// Clearing the cache reaches only the statements lying in it. Those lent out at that moment are
// caught by the raised generation when they come back.
void TFDConnection::StatementRan(const TFbStatement& statement) noexcept {
  if (!statement.IsDdl()) return;
  ++FEngine->SchemaGeneration;
  FEngine->Statements.clear();
}

// Takes ownership in every case; a statement that is not cached is destroyed here. One prepared at
// generation 3 and returned after a DDL statement raised the count to 4 is dropped.
void TFDConnection::GiveStatement(std::unique_ptr<TFbStatement> statement) noexcept {
  if (!statement || !Connected()) return;
  if (statement->SchemaGeneration != FEngine->SchemaGeneration) return;
  // The key is copied before the statement is moved into the cache.
  std::string key = statement->Shape.empty() ? statement->Sql() : statement->Shape;
  FEngine->Statements.emplace(std::move(key), std::move(statement));
}

// Reads the catalogue once per table name and keeps the answer. Close and ParamsChanged empty the
// map, so the returned reference must not be held beyond them.
const TTableInfo& TFDConnection::TableInfo(const std::string& table) {
  const auto found = FTableInfos.find(table);
  if (found != FTableInfos.end()) return found->second;
  TTableInfo info;
  RunInTransaction(TTransactionKind::tkRead,
                   [&](Firebird::IAttachment* attachment, Firebird::ITransaction* transaction) {
                     info = TTableInfo{ReadNames(attachment, transaction, kColumnsSql, table),
                                       ReadNames(attachment, transaction, kPrimaryKeySql, table)};
                   });
  return FTableInfos.emplace(table, std::move(info)).first->second;
}

void TFDConnection::RegisterDataSet(TFDDataSet* dataSet) { FDataSets.push_back(dataSet); }

// A dataset that is not registered is ignored, and one registered twice is removed entirely.
void TFDConnection::UnregisterDataSet(TFDDataSet* dataSet) {
  FDataSets.erase(std::remove(FDataSets.begin(), FDataSets.end(), dataSet), FDataSets.end());
}

void ShutdownEngine() { ShutdownEmbeddedEngine(); }
