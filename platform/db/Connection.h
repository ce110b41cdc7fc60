#pragma once
// The platform's connection: one attachment to one database file, made on demand with the
// parameters of its list ("DriverID=FB", "Database=" the file's full Windows path,
// "User_Name", "Password", "CharacterSet=UTF8"). Each statement of its datasets commits on its
// own, in a short transaction of its own; between StartTransaction and Commit or Rollback
// they all run in one explicit transaction instead.

#include <initializer_list>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/db/FirebirdClient.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

class TFDDataSet;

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

  bool Connected() const { return static_cast<bool>(FAttachment); }
  void SetConnected(bool connected);
  // Attaches with the parameters: the driver must be FB and the character set UTF8 (or none);
  // the database path is mapped to its Linux file through the Windows machine. The engine's
  // error reaches the caller as EFDDBEngineException.
  void Open();
  // Closes every dataset of the connection, rolls back an open transaction and detaches.
  void Close();

  void StartTransaction();
  void Commit();
  void Rollback();
  bool InTransaction() const { return static_cast<bool>(FTransaction); }

  // Runs one statement without parameters; the number of rows it changed.
  Integer ExecSQL(const String& sql);

  // The names of the database's tables (catalog and schema are not used; pattern is a LIKE
  // pattern, empty for all), sorted. Full names are quoted where the engine needs quotes.
  void GetTableNames(const String& catalogName, const String& schemaName, const String& pattern,
                     TStrings& list,
                     std::initializer_list<TFDPhysObjectScope> scopes = {TFDPhysObjectScope::osMy},
                     std::initializer_list<TFDPhysTableKind> kinds = {TFDPhysTableKind::tkSynonym,
                                                                      TFDPhysTableKind::tkTable,
                                                                      TFDPhysTableKind::tkView},
                     bool fullName = true);

  // For the layer's datasets.
  //
  // The attachment, made on demand.
  Firebird::IAttachment* Attachment();
  // Runs work(attachment, transaction) in the explicit transaction, or else in a short one of
  // its own that commits when work returns and rolls back when it throws.
  template <class Work>
  auto RunInTransaction(TTransactionKind kind, Work&& work);
  // The columns and key of a table, read once per attachment.
  const TTableInfo& TableInfo(const std::string& table);
  // A dataset on this connection is closed with it and told when it ends.
  void RegisterDataSet(TFDDataSet* dataSet);
  void UnregisterDataSet(TFDDataSet* dataSet);

 private:
  void ParamsChanged() noexcept;
  void CloseDataSets() noexcept;

  TStringList FParams;
  TFbAttachment FAttachment;
  TFbTransaction FTransaction;
  std::map<std::string, TTableInfo> FTableInfos;
  std::vector<TFDDataSet*> FDataSets;
};

template <class Work>
auto TFDConnection::RunInTransaction(TTransactionKind kind, Work&& work) {
  Firebird::IAttachment* attachment = Attachment();
  if (FTransaction) return work(attachment, FTransaction.get());
  TFbTransaction transaction = ::StartTransaction(attachment, kind);
  if constexpr (std::is_void_v<decltype(work(attachment, transaction.get()))>) {
    work(attachment, transaction.get());
    ::Commit(transaction);
  } else {
    auto result = work(attachment, transaction.get());
    ::Commit(transaction);
    return result;
  }
}
