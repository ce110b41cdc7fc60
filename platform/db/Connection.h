#pragma once
// The platform's connection: one attachment to one database file, made on demand with the
// parameters of its list ("DriverID=FB", "Database=" the file's full Windows path,
// "User_Name", "Password", "CharacterSet=UTF8"; the layer's own "ForcedWrites=True" or
// "False" makes the attach set the database header's forced writes, which outlast the
// attachment, and left out keeps the header as it is). Each statement of its datasets commits on its
// own, in a short transaction of its own; between StartTransaction and Commit or Rollback
// they all run in one explicit transaction instead.

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

namespace Firebird {
class IAttachment;
class ITransaction;
}  // namespace Firebird

class TFDDataSet;
class TFbStatement;
enum class TTransactionKind;

enum class TFDPhysObjectScope { osMy, osOther, osSystem };
enum class TFDPhysTableKind { tkSynonym, tkTable, tkView, tkTempTable, tkLocalTable };

// What the layer's datasets need to know of a table to change its rows.
struct TTableInfo {
  // The stored columns (not the computed ones), in the table's order.
  std::vector<std::string> Columns;
  // The primary key's columns in key order; empty when the table has none.
  std::vector<std::string> PrimaryKey;
};

class TFDConnection : public TObject {
  CLASS_INFO(TFDConnection, TObject)

 public:
  TFDConnection();
  // Rolls back an open transaction and detaches; errors are dropped.
  ~TFDConnection() override;
  TFDConnection(const TFDConnection&) = delete;
  TFDConnection& operator=(const TFDConnection&) = delete;

  // Changing the parameters of a connected connection closes it (an open transaction rolls
  // back): the next use attaches with the new ones.
  TStringList& Params() { return FParams; }

  bool Connected() const;
  void SetConnected(bool connected);
  // Attaches with the parameters: the driver must be FB and the character set UTF8 (or none);
  // the database path is mapped to its Linux file through the Windows machine, which must be a
  // regular file of the user's (DatabaseFileCheck.h) and a database of one file, with neither
  // a continuation nor a shadow (OneFileDatabase.h). The engine's error reaches the caller as
  // EFDDBEngineException.
  void Open();
  // Closes every dataset of the connection, rolls back an open transaction and detaches.
  void Close();
  // Whether the database writes each page through to the disk; attaches when not connected.
  bool ForcedWrites();

  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const { return ExplicitTransaction() != nullptr; }

  // Runs one statement without parameters; the number of rows it changed.
  Integer ExecSQL(const String& sql);

  // Called before each statement that may change rows is sent (a dataset's Post and Delete,
  // ExecSQL): what must reach the disk before any change reaches the database is waited for
  // there. What it raises stops the statement. Empty for nothing.
  void SetBeforeChange(std::function<void()> beforeChange) { FBeforeChange = std::move(beforeChange); }

  // The names of the database's tables (catalog and schema are not used; pattern is a LIKE
  // pattern, empty for all), sorted. Full names are quoted where the engine needs quotes.
  void GetTableNames(const String& catalogName, const String& schemaName, const String& pattern,
                     TStrings& list,
                     std::initializer_list<TFDPhysObjectScope> scopes = {TFDPhysObjectScope::osMy},
                     std::initializer_list<TFDPhysTableKind> kinds = {TFDPhysTableKind::tkSynonym,
                                                                      TFDPhysTableKind::tkTable,
                                                                      TFDPhysTableKind::tkView},
                     bool fullName = true);

 private:
  friend class TFDDataSet;
  friend class TFDQuery;
  friend class TFDDataMove;
  friend class TFbRowSource;

  using TEngineWork = std::function<void(Firebird::IAttachment*, Firebird::ITransaction*)>;

  // The attachment, made on demand.
  Firebird::IAttachment* Attachment();
  // The explicit transaction; nullptr when there is none.
  Firebird::ITransaction* ExplicitTransaction() const;
  // Runs work(attachment, transaction) in the explicit transaction, or else in a short one of
  // its own that commits when work returns and rolls back when it throws.
  void RunInTransaction(TTransactionKind kind, const TEngineWork& work);
  void ChangeComing() const {
    if (FBeforeChange) FBeforeChange();
  }
  // The columns and key of a table, read once per attachment.
  const TTableInfo& TableInfo(const std::string& table);
  // Statements are cached by their text: a statement put aside by its dataset is taken again
  // instead of a new prepare; closing the connection frees them. TakeStatement gives one of
  // the cache, else prepares it anew; GiveStatement puts it back.
  std::unique_ptr<TFbStatement> TakeStatement(const std::string& sql);
  void GiveStatement(std::unique_ptr<TFbStatement> statement) noexcept;
  // The same for a statement known by a shape, a key that decides its text, so that a text
  // sent again and again is neither built nor looked up once its shape was seen: sql makes
  // the text on the shape's first use. The statement goes back to the same cache, under its
  // shape.
  std::unique_ptr<TFbStatement> TakeShapedStatement(const std::string& shape,
                                                    const std::function<std::string()>& sql);
  // The count of schema changes on this attachment: a statement prepared at another count
  // may be stale.
  std::size_t SchemaGeneration() const;
  // After a statement ran: one that changed the schema makes every cached statement stale.
  void StatementRan(const TFbStatement& statement) noexcept;
  // A dataset on this connection is closed with it and told when it ends.
  void RegisterDataSet(TFDDataSet* dataSet);
  void UnregisterDataSet(TFDDataSet* dataSet);

  void ParamsChanged() noexcept;
  void CloseDataSets() noexcept;
  void DropEngine() noexcept;

  struct TEngine;
  TStringList FParams;
  std::unique_ptr<TEngine> FEngine;
  std::map<std::string, TTableInfo> FTableInfos;
  std::vector<TFDDataSet*> FDataSets;
  std::function<void()> FBeforeChange;
};

// Detaches what is still attached and shuts the database engine down in the calling thread, so
// that the process ends with nothing of the engine running; nothing when the engine was never
// used. The program's last step: no attachment can be made afterwards. The engine's client
// would take SIGINT and SIGTERM over at the first attachment, for a thread of its own that
// unloads the engine while the program leaves; the layer keeps the program's own handlers
// instead. An attach that the engine call limit gave up on and that still runs keeps the
// engine from its shutdown and the process from its end for ever: the process then ends here
// at once, failed (EXIT_FAILURE), its output flushed.
void ShutdownEngine();
