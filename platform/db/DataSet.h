#pragma once
// The platform's dataset of the Firebird layer, the common part of queries and tables, under
// the platform's dataset model (DB.h): the window's other records are read from the fetched
// rows (or by key), and a bookmark is a row's place in the result (its Serial). Open
// runs the statement in a read-only snapshot transaction of its own, held until Close: the
// result stays as it was at Open whatever is written meanwhile, and it shows the same rows in
// the same order however it is navigated. Rows are fetched on demand, a row set at a time
// (FetchOptions.Mode), and a field is decoded, a blob read, only when it is read.
//
// A dataset fetching on demand whose key fields are named (UpdateOptions.KeyFields; the caller
// promises that they are unique in the result) navigates by key (RowSource.h): RecordCount
// counts with the engine, the rows are read a row set at a time around the record moved to,
// past the rows already read where the order lets the engine seek (a move to a row read
// asks nothing), and Locate on exactly the key fields reads the row by its key. Its rows
// come in the statement's order with the key fields as the tie-breaker, however they are
// read. Where the order cannot seek, First and Next fetch. Any other Locate fetches.
// Appending, inserting or deleting a row fetches the rest first, the row shown staying
// current, found by its exact key; when no row fetched has that key, or two have, it raises
// and changes nothing.
//
// Edit, Append, Insert, Post and Delete change the rows of the table the result comes from
// with UPDATE, INSERT and DELETE statements of their own, which find the row by the table's
// primary key, else by its RDB$DB_KEY when the result has it, else by all its original
// values; record values always travel as parameters. An UPDATE writes only the values that
// differ from the row shown, so that a column another user changed since keeps that change,
// and takes back every column of the table, so that the row shown after Post is the row
// stored.
// Statements are prepared once per connection and text and reused; an update's, once per
// connection and shape (which columns it assigns how), without its text built again.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/db/DB.h"
#include "platform/db/Field.h"
#include "platform/db/FieldValue.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"

class TFDConnection;
class TFbStatement;
class TFbRowSource;
struct TFbKeyPlan;
struct TFbRow;
struct TColumnDesc;

enum class TLocateOption { loCaseInsensitive, loPartialKey };

class TLocateOptions {
 public:
  TLocateOptions() = default;
  TLocateOptions(std::initializer_list<TLocateOption> options);
  bool Contains(TLocateOption option) const;

 private:
  unsigned FBits = 0;
};

// Whether a record's value matches a value looked for. NULL matches NULL only; texts compare
// by the options, other values after converting the wanted one.
bool LocateMatches(const TFieldValue& have, const TFieldValue& wanted, TLocateOptions options);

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
  // The fields, separated by ";", whose values identify one row of the result; empty for
  // none. Taken at the next Open.
  const String& KeyFields() const { return FKeyFields; }
  void SetKeyFields(const String& value) { FKeyFields = value; }
  // Off: an updated row keeps the values it was given instead of being taken back as stored
  // (the update sends no RETURNING list), for a dataset that is opened again before anyone
  // reads its rows once more. Inserted rows are always taken back.
  bool RefreshAfterUpdate() const { return FRefreshAfterUpdate; }
  void SetRefreshAfterUpdate(bool value) { FRefreshAfterUpdate = value; }

 private:
  bool FRequestLive = true;
  bool FRefreshAfterUpdate = true;
  String FKeyFields;
};

// fmOnDemand: rows are fetched a row set at a time, when navigation reaches them. fmAll:
// every row is fetched at Open.
enum class TFDFetchMode { fmOnDemand, fmAll };

// A persistent object, so that its Mode reads by name through the published properties
// ("FetchOptions" of the dataset, "Mode" of the options: "fmOnDemand", "fmAll").
class TFDFetchOptions : public TPersistent {
  CLASS_INFO(TFDFetchOptions, TPersistent)

 public:
  TFDFetchMode Mode() const { return FMode; }
  void SetMode(TFDFetchMode value) { FMode = value; }
  // Rows fetched at a time (50).
  Integer RowsetSize() const { return FRowsetSize; }
  void SetRowsetSize(Integer value) { FRowsetSize = value; }
  // Kept as set: record numbers are always exact.
  bool LiveWindowParanoic() const { return FLiveWindowParanoic; }
  void SetLiveWindowParanoic(bool value) { FLiveWindowParanoic = value; }

 private:
  TFDFetchMode FMode = TFDFetchMode::fmOnDemand;
  Integer FRowsetSize = 50;
  bool FLiveWindowParanoic = false;
};

class TFDDataSet : public TDataSet {
  CLASS_INFO(TFDDataSet, TDataSet)

 public:
  explicit TFDDataSet(TComponent* owner = nullptr);
  ~TFDDataSet() override;

  TFDConnection* Connection() const { return FConnection; }
  // Closes and unprepares the dataset when the connection changes.
  void SetConnection(TFDConnection* connection);

  // Fetch-all datasets and datasets navigating by key know every record's number and the
  // count; a dataset fetching on demand without key fields knows the count only by fetching
  // every row.
  bool IsSequenced() override;
  bool EmptyTextIsNull() const override { return FFormatOptions.StrsEmpty2Null(); }

  // Moves to the first row whose key fields (names separated by ";") hold the values; when
  // none does, the current row stays. NULL matches NULL only.
  bool Locate(const String& keyFields, const std::vector<TFieldValue>& keyValues,
              TLocateOptions options = {});
  bool Locate(const String& keyFields, const TFieldValue& keyValue, TLocateOptions options = {});

  // How the Post of an edit writes a field given a value: where the value is not what the row
  // shows; always, as the caller's change; or, for a value the caller left as it read it, only
  // where the row shown and the table hold NULL, so that what another user wrote since stays.
  enum class TFDWriteRule { wrNotShown, wrChange, wrUnchanged };
  // For the edit under way; EFDException outside an edit.
  void SetWriteRule(const TField& field, TFDWriteRule rule);

  // The dataset's next opens read in the snapshot of other, which must be open then, so that
  // both show the same state of the database; the two hold the snapshot together, until both
  // are closed. Nothing for a snapshot of its own.
  void SetSnapshotOf(const TFDDataSet* other) { FSnapshotOf = other; }

  TFDFormatOptions& FormatOptions() { return FFormatOptions; }
  TFDUpdateOptions& UpdateOptions() { return FUpdateOptions; }
  TFDFetchOptions& FetchOptions() { return FFetchOptions; }
  const TFDFetchOptions* PublishedFetchOptions() const { return &FFetchOptions; }

  // Called by the connection. When it closes, the dataset closes and frees its prepared
  // statement (the statements die with the attachment); when the connection object is
  // destroyed, the dataset also forgets it.
  void ConnectionClosing() noexcept;
  void ConnectionGone() noexcept;

 protected:
  // The statement that Open runs (UTF-8, "?" markers) and the values of its markers.
  virtual std::string OpenSql() = 0;
  virtual std::vector<TFieldValue> OpenParams() { return {}; }

  // A bookmark holding a record's serial, and the serial back (none when it holds no serial).
  static TBookmark SerialBookmark(std::size_t serial);
  static std::optional<std::size_t> BookmarkSerial(const TBookmark& bookmark);

  TFDConnection& CheckConnection() const;
  void PrepareStatement();
  void UnprepareStatement() noexcept;
  bool StatementPrepared() const { return static_cast<bool>(FStatement); }
  TFbStatement& Statement() { return *FStatement; }
  // Gives the statement back to the connection's cache.
  void GiveBackStatement() noexcept;

  void InternalOpen() override;
  void InternalClose() override;
  bool InternalHasRecord() override { return HasRows(); }
  bool InternalFirst() override;
  bool InternalLast() override;
  bool InternalGotoRecNo(Integer recNo) override;
  Integer InternalRecNo() override;
  Integer InternalRecordCount() override;
  Integer InternalCountTo(Integer limit) override;
  Integer InternalMoveBy(Integer distance) override;
  const TFieldValue& CursorValue(Integer fieldNo) override;
  const TFieldValue& RecordValue(Integer recNo, Integer fieldNo) override;
  const TFieldValue& EditValue(Integer fieldNo) override;
  void SetEditValue(Integer fieldNo, TFieldValue value) override;
  bool InternalCanModify() override { return FUpdateOptions.RequestLive(); }
  bool InternalFieldCanModify(Integer fieldNo) override;
  void InternalEdit() override;
  void InternalInsert(bool append) override;
  void InternalPost() override;
  void InternalCancel() override;
  void InternalDelete() override;
  TBookmark InternalBookmark() override;
  bool InternalGotoBookmark(const TBookmark& bookmark) override;
  bool InternalBookmarkValid(const TBookmark& bookmark) override;
  Integer InternalCompareBookmarks(const TBookmark& a, const TBookmark& b) override;
  void FilterChanged() override;
  // Finds the record for Locate and puts the cursor on it; columns are the names' positions
  // in FieldList, exact says that no option and no NULL is involved.
  virtual bool InternalLocate(const std::vector<String>& names,
                              const std::vector<std::size_t>& columns,
                              const std::vector<TFieldValue>& keyValues, TLocateOptions options,
                              bool exact);

 private:
  // Where changes go: the table, its writable columns and how a row is found.
  enum class TRowKey { rkPrimaryKey, rkDbKey, rkAllValues };
  struct TUpdateTarget {
    std::string Table;
    std::vector<bool> Writable;
    // The columns that a change takes back as stored.
    std::vector<bool> Returned;
    std::vector<std::size_t> KeyColumns;
    TRowKey Key = TRowKey::rkAllValues;
    std::optional<std::size_t> DbKeyColumn;
  };

  const std::vector<TColumnDesc>& Columns() const;
  void CreateFields();
  // Where the row of a bookmark is among the fetched rows (fetching on as needed).
  std::optional<std::size_t> FindSerial(std::size_t serial);
  std::size_t CurrentSerial();
  // The current row is read when first needed after Open.
  void Resolve();
  bool HasRows();
  TFbRow* CurrentRow();
  Integer CurrentRecNo();
  // Moves to a record number from 1; whether there is that row. By key unless fetching.
  bool MoveTo(Integer recNo, bool fetching);
  void MoveToFetched(std::size_t index);
  // Keyed navigation ends: the rows are fetched, the current one stays current.
  void EndKeyed();
  bool LocateByKey(const std::vector<TFieldValue>& keyValues);
  bool LocateByFetching(const std::vector<std::size_t>& columns,
                        const std::vector<TFieldValue>& keyValues, TLocateOptions options);
  void StartChange(std::size_t insertAt);
  const TUpdateTarget& UpdateTarget();
  TUpdateTarget MakeUpdateTarget();
  // The condition that finds the row by the target's key, and its parameters for a row.
  std::string WhereRow() const;
  void AppendKeyParameters(std::vector<TFieldValue>& parameters, TFbRow& row);
  // The RETURNING clause of the columns marked, and of the row's RDB$DB_KEY where the result
  // has it; TakeReturned puts what it gave into the row.
  std::string ReturningList(const std::vector<bool>& returned) const;
  // Runs a change statement that must touch exactly one row, taking back the row it returns.
  void RunChange(std::unique_ptr<TFbStatement> statement, const std::vector<TFieldValue>& parameters,
                 std::vector<TFieldValue>* returned);
  void PostInsert();
  void PostUpdate();
  void TakeReturned(TFbRow& row, const std::vector<TFieldValue>& values, const std::vector<bool>& returned) const;

  TFDConnection* FConnection = nullptr;
  const TFDDataSet* FSnapshotOf = nullptr;
  std::unique_ptr<TFbStatement> FStatement;
  std::unique_ptr<TFbRowSource> FSource;
  // What the last source prepared to navigate by key, for the next open of the statement.
  std::unique_ptr<TFbKeyPlan> FKeyPlan;
  TFields FFields;
  // The current row: FRows[FCurrent] of the source, or FKeyedRow when read by key (its
  // record number FKeyedRecNo, 0 while not known).
  std::size_t FCurrent = 0;
  std::unique_ptr<TFbRow> FKeyedRow;
  Integer FKeyedRecNo = 0;
  // Open leaves the first row to be read when it is needed.
  bool FPending = false;
  std::unique_ptr<TFbRow> FBuffer;
  std::vector<bool> FAssigned;
  std::vector<TFDWriteRule> FWriteRules;
  std::size_t FInsertAt = 0;
  // Rows posted by Append and Insert, for their serials.
  std::size_t FInserted = 0;
  std::optional<TUpdateTarget> FTarget;
  // The serial of the prepared statement that FTarget was made for.
  std::uint64_t FTargetStatement = 0;
  // The fields made of the columns at the last open, made alike by the next open of the same
  // columns without working their names out again.
  struct TFieldShapes;
  std::unique_ptr<TFieldShapes> FFieldShapes;
  TFDFormatOptions FFormatOptions;
  TFDUpdateOptions FUpdateOptions;
  TFDFetchOptions FFetchOptions;
};
