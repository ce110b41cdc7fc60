#pragma once
// The rows of one open select, as a dataset reads them. Everything comes from one read-only
// snapshot transaction held from open to close (the connection's explicit transaction when
// it has one), so that counts, positions and rows agree with each other whatever other
// programs write meanwhile, and a blob is read within the transaction that fetched its row.
//
// A fetched row stays the engine's message; a column is decoded when it is read. Rows come
// on demand, a row set at a time, or all at once.
//
// With key fields named (unique in the result, in an order without ties: the caller promises
// both, since each record number is found by a sort of its own) and rows not all fetched at
// open, the source navigates by key: the count is "select count(*)" over the text, the row at a record
// number is found by asking the engine for that row's key alone and then reading the row by
// its key; nothing else of the result is sorted or handed over.

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/db/FieldValue.h"
#include "platform/db/FirebirdClient.h"
#include "platform/db/FirebirdMessage.h"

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

struct TFbReadOptions {
  bool TrimFixedText = true;
  bool FetchAll = false;
  unsigned RowsetSize = 50;
  // Names of the key fields; empty for none.
  std::vector<String> KeyFields;
};

class TFbRowSource {
 public:
  // Starts the transaction and opens the statement's cursor unless the source navigates by
  // key; statement stays the caller's and must outlive the source.
  TFbRowSource(TFDConnection& connection, TFbStatement& statement,
               std::vector<TFieldValue> parameters, TFbReadOptions options);
  // Closes the cursor, ends the transaction and puts the key statements back.
  ~TFbRowSource();
  TFbRowSource(const TFbRowSource&) = delete;
  TFbRowSource& operator=(const TFbRowSource&) = delete;

  const std::vector<TColumnDesc>& Columns() const { return FColumns; }

  // The rows fetched so far, in the result's order; the dataset inserts and removes its own.
  std::vector<TFbRow>& Rows() { return FRows; }
  // Fetches until at least count rows are there or the result ends; whether they are.
  bool FetchTo(std::size_t count);
  void FetchAll() { FetchTo(SIZE_MAX); }
  bool AllFetched() const { return !FCursor && FCursorOpened; }

  bool Keyed() const { return FKeyed; }
  // The source fetches from now on: the dataset changes its rows in memory.
  void EndKeyed();
  // By key: the number of rows of the result.
  Integer Count();
  // By key: the row at a record number from 1, if there is one.
  std::optional<TFbRow> RowAt(Integer recNo);
  // By key: the rows from a record number (from 1) on, at most count of them, with one
  // look-up of their keys.
  std::vector<TFbRow> RowsFrom(Integer recNo, Integer count);
  // By key: the row whose key fields hold the values; EFDException when two rows do.
  std::optional<TFbRow> RowByKey(std::span<const TFieldValue> key);
  // By key: the record number of a row of the result, from 1; 0 when it is not in it.
  Integer RecNoOf(TFbRow& row);
  // Whether the names are exactly the key fields.
  bool AreKeyFields(const std::vector<String>& names) const;

  // The value of a column of a row, decoded on first use.
  const TFieldValue& Value(TFbRow& row, std::size_t column);
  // A row changed by the dataset: reading it again by key gives it as changed.
  void Remember(TFbRow& row);

 private:
  Firebird::ITransaction* Transaction() const;
  void PrepareKeyStatements(const TFbReadOptions& options);
  void OpenCursor();
  TFbRow NewRow(const unsigned char* message) const;
  std::string KeyText(TFbRow& row);
  void ApplyChanged(TFbRow& row);
  std::vector<TFieldValue> WithParameters(std::span<const TFieldValue> extra) const;

  TFDConnection& FConnection;
  TFbStatement& FStatement;
  std::vector<TFieldValue> FParameters;
  std::vector<TColumnDesc> FColumns;
  bool FTrim;
  bool FEager;
  unsigned FRowsetSize;
  TFbTransaction FTransaction;
  TFbResultSet FCursor;
  bool FCursorOpened = false;
  std::vector<TFbRow> FRows;
  std::size_t FFetched = 0;
  bool FKeyed = false;
  std::vector<std::size_t> FKeyColumns;
  std::unique_ptr<TFbStatement> FCountStatement;
  std::unique_ptr<TFbStatement> FKeyAtStatement;
  std::unique_ptr<TFbStatement> FRowByKeyStatement;
  std::unique_ptr<TFbStatement> FKeysStatement;
  std::optional<Integer> FCount;
  std::map<std::string, TFbRow> FChanged;
};
