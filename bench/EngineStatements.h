#pragma once
// Statements on the engine's own interface, for floors that no code of the data-access layer
// may slow down: an attachment with the layer's login, its two kinds of transaction, and
// statements prepared once whose parameters are texts or whole numbers and whose rows stay in
// the engine's message, never decoded. Engine errors raise Firebird::FbException.

#include <firebird/Interface.h>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// A parameter: UTF-8 text or a whole number.
using TEngineValue = std::variant<std::string, std::int64_t>;

class TEngineAttachment {
 public:
  // The database file as the layer attaches it (SYSDBA, UTF8, dialect 3). The process must
  // already have set the engine up through the layer, so that both run in the same mode.
  // forcedWrites, where given, first sets the database's forced writes on or off (kept in the
  // file).
  explicit TEngineAttachment(const std::string& databaseFile, std::optional<bool> forcedWrites = std::nullopt);
  ~TEngineAttachment();
  TEngineAttachment(const TEngineAttachment&) = delete;
  TEngineAttachment& operator=(const TEngineAttachment&) = delete;

  // One consistent view of the database for a group of reads.
  Firebird::ITransaction* StartSnapshot();
  // A write as the layer makes it: read committed, waiting for a locked row.
  Firebird::ITransaction* StartWrite();
  // Commits and releases the transaction.
  void Commit(Firebird::ITransaction* transaction);

  // Whether the database waits for the disk at every page write.
  bool ForcedWrites();

  Firebird::IAttachment* Handle() const { return FAttachment; }
  Firebird::ThrowStatusWrapper& Status() { return FStatus; }

 private:
  Firebird::ITransaction* Start(const std::vector<unsigned char>& tpb);

  Firebird::ThrowStatusWrapper FStatus;
  Firebird::IAttachment* FAttachment = nullptr;
  std::vector<unsigned char> FSnapshotTpb;
  std::vector<unsigned char> FWriteTpb;
};

class TEngineStatement {
 public:
  // Prepares text, whose "?" markers take values in order; a text parameter keeps its value,
  // a whole number may be changed by Set. A single output column of whole numbers is read
  // as one by FirstColumn.
  TEngineStatement(TEngineAttachment& attachment, const std::string& text, const std::vector<TEngineValue>& values);
  ~TEngineStatement();
  TEngineStatement(const TEngineStatement&) = delete;
  TEngineStatement& operator=(const TEngineStatement&) = delete;

  void Set(unsigned index, std::int64_t value);
  // Opens the cursor, fetches its first row into the message and closes it; false when the
  // result is empty.
  bool FetchFirst(Firebird::ITransaction* transaction);
  // The first column of the row fetched last.
  std::int64_t FirstColumn();
  // The first column of every row of the result, in its order.
  std::vector<std::int64_t> FirstColumnOfEachRow(Firebird::ITransaction* transaction);
  void Execute(Firebird::ITransaction* transaction);

 private:
  TEngineAttachment& FAttachment;
  Firebird::IStatement* FStatement = nullptr;
  Firebird::IMessageMetadata* FInput = nullptr;
  Firebird::IMessageMetadata* FOutput = nullptr;
  std::vector<unsigned char> FInputBuffer;
  std::vector<unsigned char> FOutputBuffer;
};
