#pragma once
// The rows of one open select, as a dataset reads them. Everything comes from one read-only
// snapshot transaction held from open to close (the connection's explicit transaction when
// it has one), so that counts, positions and rows agree with each other whatever other
// programs write meanwhile, and a blob is read within the transaction that fetched its row.
//
// A fetched row stays the engine's message; a column is decoded when it is read. Rows come
// on demand, a row set at a time, or all at once.
//
// With key fields named (unique in the result: the caller promises it) and rows not all
// fetched at open, the source navigates by key: the count is "select count(*)" over the text,
// and the rows are read a row set at a time around the record asked for. Every read in order,
// the cursor that fetches too, takes the query's closing ORDER BY with the key fields that it
// leaves out as its tie-breaker, so that rows fall the same way whichever read finds them.
// Where the order is made of columns of the result that compare as they sort (KeyOrder.h),
// rows are read by seeking past a known row's values in the order, and their record numbers
// count on from the known row's: so a page costs the same at any depth, and paging on reads on
// through the cursor of the page before. The rows known are those read and, for every so many
// record numbers read past, that row's values of the order's columns; rows before them are
// reached by reading on from an earlier one (the engine walks an index forwards only), and a
// record beyond them by reading the order's columns alone by place from the last one known,
// then the record by its key. Where the order cannot seek, each row is found by asking the
// engine for its key alone at its place and then reading it by its key. A row is known by
// its key values exactly as the engine holds them (a double to its last bit, a time to its
// ten-thousandth), never by their text. A key that two rows share raises where a read meets
// its second row, where a lookup by key finds both, and where the rows fetched hold both.
// Nothing else of the result is sorted or
// handed over, and everything is read in the snapshot: rows that others insert or delete after
// open are not seen.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/FieldValue.h"
#include "platform/db/FirebirdClient.h"
#include "platform/db/FirebirdMessage.h"
#include "platform/db/KeyOrder.h"

class TFDConnection;
class TFbStatement;

// One row: the engine's message, and the values decoded from it or assigned to it. Serial
// names the row for as long as the result is open: its place in the result's order from 0 for
// a row of the result, from kNewRowSerial for a row the dataset added, kUnknownSerial for a
// row read by its key alone.
struct TFbRow {
  static constexpr std::size_t kNewRowSerial = std::size_t{1} << 62;
  static constexpr std::size_t kUnknownSerial = SIZE_MAX;
  std::vector<unsigned char> Message;
  std::vector<std::optional<TFieldValue>> Values;
  std::size_t Serial = kUnknownSerial;
};

// What a source navigating by key prepared for its statement: its statements, and the texts
// and columns they were made of. Handed from a source closed to the next one opened on the
// same prepared statement with the same key fields, so that a query opened again after every
// write neither works them out nor looks them up again; each open still reads in a snapshot
// of its own.
struct TFbKeyPlan {
  std::uint64_t Statement = 0;
  std::vector<String> KeyFields;
  std::vector<std::size_t> KeyColumns;
  std::optional<TKeyOrder> Order;
  std::string From;
  std::array<std::unique_ptr<TFbStatement>, 5> Statements;
};

struct TFbReadOptions {
  bool TrimFixedText = true;
  bool FetchAll = false;
  unsigned RowsetSize = 50;
  // Names of the key fields; empty for none.
  std::vector<String> KeyFields;
  // Another source whose snapshot the rows are read in; the two hold it together, so that it
  // lasts until both are closed.
  const class TFbRowSource* SnapshotOf = nullptr;
  // The plan of a source closed before on the same statement; taken when it still holds.
  std::unique_ptr<TFbKeyPlan> Plan;
};

class TFbRowSource {
 public:
  // Starts the transaction and opens the statement's cursor unless the source navigates by
  // key; statement stays the caller's and must outlive the source.
  TFbRowSource(TFDConnection& connection, TFbStatement& statement,
               std::vector<TFieldValue> parameters, TFbReadOptions options);
  // Closes the cursor, ends the transaction and puts the key statements back, but for those
  // TakeKeyPlan took.
  ~TFbRowSource();
  TFbRowSource(const TFbRowSource&) = delete;
  TFbRowSource& operator=(const TFbRowSource&) = delete;

  const std::vector<TColumnDesc>& Columns() const { return FColumns; }
  // The transaction that the rows are read in.
  Firebird::ITransaction* Transaction() const;

  // The rows fetched so far, in the result's order; the dataset inserts and removes its own.
  std::vector<TFbRow>& Rows() { return FRows; }
  // Fetches until at least count rows are there or the result ends; whether they are.
  bool FetchTo(std::size_t count);
  void FetchAll() { FetchTo(SIZE_MAX); }
  bool AllFetched() const { return !FCursor && FCursorOpened; }

  bool Keyed() const { return FKeyed; }
  // By key, seeking in the order: reading the next rows by key costs no more than fetching.
  bool Seeks() const { return FKeyed && FOrder.has_value(); }
  // The source fetches from now on: the dataset changes its rows in memory.
  void EndKeyed();
  // By key: the number of rows of the result.
  Integer Count();
  // By key: the row at a record number from 1, nullptr when there is none; it stays until
  // the next call.
  TFbRow* RowAt(Integer recNo);
  // By key: the row whose key fields hold exactly the values (as the engine compares them),
  // asked of the engine so that a twin anywhere in the result shows; EFDException when two
  // rows do.
  std::optional<TFbRow> RowByKey(std::span<const TFieldValue> key);
  // By key: the record number of a row of the result, from 1, found by its key as the
  // snapshot holds it (an edited key keeps its row's place); 0 when it is not in it (a
  // seeking source counts the rows before it and takes it to be in it).
  Integer RecNoOf(TFbRow& row);
  // Where a row, known by its exact key, is among the rows fetched; EFDException when two
  // rows fetched have that key.
  std::optional<std::size_t> FetchedIndexOf(const TFbRow& row);
  // The key statements and what they were made of, for the next source on the statement;
  // nothing when the source prepared none.
  std::unique_ptr<TFbKeyPlan> TakeKeyPlan();
  // Gives a plan's statements back to the connection's cache.
  static void GiveKeyPlanBack(TFDConnection& connection, std::unique_ptr<TFbKeyPlan> plan) noexcept;
  // Whether the names are exactly the key fields.
  bool AreKeyFields(const std::vector<String>& names) const;

  // The value of a column of a row, decoded on first use.
  const TFieldValue& Value(TFbRow& row, std::size_t column);
  // The same to be sent back to the engine: as the engine gave it (an amount beyond the
  // platform's range as its exact decimals) unless the dataset gave the column another value.
  TFieldValue ExactValue(TFbRow& row, std::size_t column);
  // A row changed by the dataset: reading it again by key gives it as changed.
  void Remember(TFbRow& row);
  // EFDException when the key fields of a row the dataset changes, changed from the row shown,
  // hold another row's key.
  void CheckKeyChange(TFbRow& row, TFbRow& shown);

 private:
  void PrepareKeyStatements(const TFbReadOptions& options);
  // Takes the plan when it was made for this statement, these key fields and this schema.
  bool UseKeyPlan(TFbReadOptions& options);
  void OpenCursor();
  TFbRow NewRow(const unsigned char* message) const;
  // The rows read around the record asked for (the run).
  bool InRun(Integer recNo) const;
  void StartRun(Integer recNo);
  void AddToRun(std::vector<TFbRow> rows, bool before);
  void Seek(Integer recNo);
  // The rows from first to last (record numbers from 1), read on from the nearest row known
  // before them: through the cursor left open by the read before when it ended just before
  // first, so that an order that the engine sorts is sorted once for paging on.
  std::vector<TFbRow> ReadRange(Integer first, Integer last);
  void StartReadOn(Integer first, const std::optional<std::vector<TFieldValue>>& after);
  void EndReadOn();
  // The last row known before a record number: its number and its values of the order's
  // columns; 0 and nothing for the result's start.
  std::pair<Integer, std::optional<std::vector<TFieldValue>>> KnownBefore(Integer recNo);
  // The order's columns alone of the rows from place from to place to (from 1) after a known
  // row, at record number recNo with values (the result's start for 0 and nothing): each
  // noted, or only those Note keeps. The last one's values; nothing when the result ends first.
  std::optional<std::vector<TFieldValue>> ReadOrderColumns(
      Integer recNo, const std::optional<std::vector<TFieldValue>>& values, Integer from,
      Integer to, bool noteEach);
  // Notes a row's values of the order's columns when its record number is one of those kept.
  void Note(Integer recNo, const std::vector<TFieldValue>& values);
  // Rows from a record number on, each found by its place, as the new run.
  void ReadByPlace(Integer recNo, Integer count);
  std::vector<TFbRow> ReadRows(TFbStatement& statement, std::span<const TFieldValue> parameters);
  // A statement of the connection's cache, given back when work is done.
  template <class Work>
  decltype(auto) WithStatement(const std::string& sql, Work&& work);
  // The row's values of the order's columns as the snapshot holds them (its message).
  std::vector<TFieldValue> SeekValues(const TFbRow& row) const;
  // The key fields' values among values of the order's columns.
  std::vector<TFieldValue> KeyOf(const std::vector<TFieldValue>& values) const;
  // The select of list for the rows at places from to to (from 1; to none: all) in the order
  // after a known row (from the result's start after none), its parameters put into
  // parameters; nothing when no row can come after it. A read from place 1 starts at the known
  // row itself, so that a twin of it shows.
  std::optional<std::string> SeekSql(const std::string& list,
                                     const std::optional<std::vector<TFieldValue>>& after,
                                     Integer from, std::optional<Integer> to,
                                     std::vector<TFieldValue>& parameters) const;
  // The exact image of a column of the row as the snapshot holds it, whatever the dataset
  // changed in it since; of its key values; of its key as one text; and of every column as one
  // text, which tells a row from a twin of its key.
  std::string SnapshotImage(const TFbRow& row, std::size_t column) const;
  std::vector<std::string> SnapshotImages(const TFbRow& row) const;
  std::string SnapshotKey(const TFbRow& row) const;
  std::string RowImage(const TFbRow& row) const;
  // The exact image of a column of the row as it is now: the snapshot's bytes unless the
  // dataset gave it another value.
  std::string CurrentImage(TFbRow& row, std::size_t column);
  std::vector<TFieldValue> KeyValues(TFbRow& row);
  // Whether the row's key fields hold exactly the values now.
  bool HasKey(TFbRow& row, std::span<const TFieldValue> key);
  // The row whose key fields held the values at open.
  std::optional<TFbRow> SnapshotRowByKey(std::span<const TFieldValue> key);
  void ApplyChanged(TFbRow& row);
  std::vector<TFieldValue> WithParameters(std::span<const TFieldValue> extra) const;
  std::array<std::unique_ptr<TFbStatement>*, 5> KeyStatements();

  TFDConnection& FConnection;
  TFbStatement& FStatement;
  std::vector<TFieldValue> FParameters;
  // The statement's, which outlives the source.
  const std::vector<TColumnDesc>& FColumns;
  bool FTrim;
  // Its own or shared with the sources read in it; none in the connection's transaction.
  std::shared_ptr<TFbTransaction> FSnapshot;
  bool FEager;
  unsigned FRowsetSize;
  std::size_t FRunRows;
  TFbResultSet FCursor;
  bool FCursorOpened = false;
  std::vector<TFbRow> FRows;
  std::size_t FFetched = 0;
  bool FKeyed = false;
  std::vector<std::size_t> FKeyColumns;
  std::vector<String> FKeyFields;
  std::unique_ptr<TFbStatement> FCountStatement;
  std::unique_ptr<TFbStatement> FKeyAtStatement;
  std::unique_ptr<TFbStatement> FRowByKeyStatement;
  std::unique_ptr<TFbStatement> FKeysStatement;
  // The rows in the order, as every read of the result has them.
  std::unique_ptr<TFbStatement> FCursorStatement;
  std::optional<TKeyOrder> FOrder;
  // " from (<the text without its order>) q".
  std::string FFrom;
  std::vector<TFbRow> FRun;
  Integer FRunFirst = 1;
  // Values of the order's columns of every FNoteStep-th row read or passed over.
  std::map<Integer, std::vector<TFieldValue>> FNoted;
  Integer FNoteStep = 0;
  // The cursor that reads on in the order, the record number of its next row and the values
  // of the last row it gave (to start with, the row known before it, which it gives first).
  std::unique_ptr<TFbStatement> FReadOnStatement;
  TFbResultSet FReadOn;
  Integer FReadOnNext = 0;
  std::optional<std::vector<TFieldValue>> FReadOnLast;
  bool FReadOnKnown = false;
  std::optional<Integer> FCount;
  // The rows the dataset changed, by their images.
  std::map<std::string, TFbRow> FChanged;
  // The last key asked of the snapshot and its answer, which the snapshot cannot change: a
  // caller that finds one row again (a lookup, then a check before a write) asks once. A change
  // by the dataset drops it.
  struct TKeyAnswer {
    std::vector<TFieldValue> Key;
    std::optional<TFbRow> Row;
  };
  std::optional<TKeyAnswer> FLastKeyAnswer;
};
