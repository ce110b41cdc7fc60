#pragma once
// The platform's dataset of the Firebird layer, the common part of queries and tables. Open
// runs the statement, fetches every row and commits: the result stays navigable in memory,
// and no transaction stays open behind it. Edit, Append, Insert, Post and Delete change the
// rows of the table the result comes from with UPDATE, INSERT and DELETE statements of their
// own, which find the row by the table's primary key, else by its RDB$DB_KEY when the result
// has it, else by all its original values; record values always travel as parameters.

#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/db/Field.h"
#include "platform/db/FieldValue.h"
#include "platform/db/FirebirdStatement.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"

class TFDConnection;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum class TLocateOption { loCaseInsensitive, loPartialKey };

class TLocateOptions {
 public:
  TLocateOptions() = default;
  TLocateOptions(std::initializer_list<TLocateOption> options);
  bool Contains(TLocateOption option) const;

 private:
  unsigned FBits = 0;
};

enum class TFDFormatValue { fvSE2Null, fvStrsTrim };

class TFDFormatOptions {
 public:
  // Which options the dataset sets for itself; kept as set (the layer has no connection-wide
  // defaults that differ).
  const std::set<TFDFormatValue>& AssignedValues() const { return FAssignedValues; }
  void SetAssignedValues(std::set<TFDFormatValue> values) { FAssignedValues = std::move(values); }
  // An empty text written into a text field becomes NULL (off: it stays an empty text).
  bool StrsEmpty2Null() const { return FStrsEmpty2Null; }
  void SetStrsEmpty2Null(bool value) { FStrsEmpty2Null = value; }
  // Trailing blanks of fixed-length (CHAR) texts are dropped when read (on).
  bool StrsTrim() const { return FStrsTrim; }
  void SetStrsTrim(bool value) { FStrsTrim = value; }

 private:
  std::set<TFDFormatValue> FAssignedValues;
  bool FStrsEmpty2Null = false;
  bool FStrsTrim = true;
};

class TFDUpdateOptions {
 public:
  // Off: the dataset cannot be changed.
  bool RequestLive() const { return FRequestLive; }
  void SetRequestLive(bool value) { FRequestLive = value; }

 private:
  bool FRequestLive = true;
};

class TFDFetchOptions {
 public:
  // Kept as set: every row is in memory anyway, so record numbers are always exact.
  bool LiveWindowParanoic() const { return FLiveWindowParanoic; }
  void SetLiveWindowParanoic(bool value) { FLiveWindowParanoic = value; }

 private:
  bool FLiveWindowParanoic = false;
};

class TFDDataSet : public TObject {
  CLASS_INFO(TFDDataSet, TObject)

 public:
  TFDDataSet();
  ~TFDDataSet() override;
  TFDDataSet(const TFDDataSet&) = delete;
  TFDDataSet& operator=(const TFDDataSet&) = delete;

  TFDConnection* Connection() const { return FConnection; }
  // Closes and unprepares the dataset when the connection changes.
  void SetConnection(TFDConnection* connection);

  bool Active() const { return FState != TDataSetState::dsInactive; }
  void SetActive(bool active);
  // Nothing when already open. Connects on demand; the engine's errors reach the caller.
  void Open();
  // Drops the rows and a pending change.
  void Close();
  TDataSetState State() const { return FState; }

  // Moving posts a pending change first.
  void First();
  void Last();
  void Next();
  void Prior();
  bool Bof() const { return FBof; }
  bool Eof() const { return FEof; }
  // The current row from 1; 0 on an empty or closed dataset. A number outside the rows moves
  // nothing.
  Integer RecNo() const;
  void SetRecNo(Integer recNo);
  Integer RecordCount() const { return static_cast<Integer>(FRows.size()); }
  bool IsEmpty() const { return FRows.empty() && FState != TDataSetState::dsInsert; }
  // Moves to the first row whose key fields (names separated by ";") hold the values; when
  // none does, the current row stays. NULL matches NULL only.
  bool Locate(const String& keyFields, const std::vector<TFieldValue>& keyValues,
              TLocateOptions options = {});
  bool Locate(const String& keyFields, const TFieldValue& keyValue, TLocateOptions options = {});

  // Fields exist while the dataset is open; on a closed one these raise EFDException.
  TFields& Fields();
  TField& Fields(Integer index) { return Fields()[index]; }
  Integer FieldCount() const { return FFields.Count(); }
  TField* FindField(const String& fieldName) { return Fields().FindField(fieldName); }
  TField& FieldByName(const String& fieldName) { return Fields().FieldByName(fieldName); }

  // Edit on an empty dataset appends. Insert puts the new row before the current one, Append
  // after the last. Post raises when the table's row cannot be found any more; the change
  // then stays pending until Cancel.
  void Edit();
  void Append();
  void Insert();
  void Post();
  void Cancel();
  void Delete();

  TFDFormatOptions& FormatOptions() { return FFormatOptions; }
  TFDUpdateOptions& UpdateOptions() { return FUpdateOptions; }
  TFDFetchOptions& FetchOptions() { return FFetchOptions; }

  // For the connection: it closes (the statements go with it), or it ends.
  void ConnectionClosing() noexcept;
  void ConnectionGone() noexcept;

 protected:
  // The statement that Open runs (UTF-8, "?" markers) and the values of its markers.
  virtual std::string OpenSql() = 0;
  virtual std::vector<TFieldValue> OpenParams() { return {}; }

  TFDConnection& CheckConnection() const;
  void PrepareStatement();
  void UnprepareStatement() noexcept;
  bool StatementPrepared() const { return static_cast<bool>(FStatement); }
  TFbStatement& Statement() { return *FStatement; }

 private:
  friend class TField;

  // Where changes go: the table, its writable columns and how a row is found.
  enum class TRowKey { rkPrimaryKey, rkDbKey, rkAllValues };
  struct TUpdateTarget {
    std::string Table;
    std::vector<bool> Writable;
    std::vector<std::size_t> KeyColumns;
    TRowKey Key = TRowKey::rkAllValues;
    std::optional<std::size_t> DbKeyColumn;
  };

  const TFieldValue& FieldValueOf(Integer index) const;
  void SetFieldValueOf(Integer index, TFieldValue value);

  void CheckActive() const;
  void CheckBrowseMode();
  void CreateFields();
  void StartChange(TDataSetState state, std::size_t insertAt);
  const TUpdateTarget& UpdateTarget();
  TUpdateTarget MakeUpdateTarget();
  std::string WhereRow(std::vector<TFieldValue>& parameters, const TRowValues& row) const;
  std::string ReturningList() const;
  // Runs a change statement that must touch exactly one row, taking back the row it returns.
  void RunChange(const std::string& sql, const std::vector<TFieldValue>& parameters,
                 TRowValues* returned);
  void PostInsert();
  void PostUpdate();
  void TakeReturned(TRowValues& row, const TRowValues& returned) const;
  void SetCurrent(std::size_t index);

  TFDConnection* FConnection = nullptr;
  TDataSetState FState = TDataSetState::dsInactive;
  std::unique_ptr<TFbStatement> FStatement;
  std::map<std::string, std::unique_ptr<TFbStatement>> FChangeStatements;
  std::vector<TColumnDesc> FColumns;
  std::vector<TRowValues> FRows;
  TFields FFields;
  std::size_t FCurrent = 0;
  bool FBof = true;
  bool FEof = true;
  TRowValues FBuffer;
  std::vector<bool> FAssigned;
  std::size_t FInsertAt = 0;
  std::optional<TUpdateTarget> FTarget;
  TFDFormatOptions FFormatOptions;
  TFDUpdateOptions FUpdateOptions;
  TFDFetchOptions FFetchOptions;
};
