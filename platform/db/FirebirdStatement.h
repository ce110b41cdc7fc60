#pragma once
// A prepared statement of the engine: prepared once, run in any transaction of its attachment.
// Each run and each fetch is bounded by the engine call limit (EngineCallLimit.h).
// When the engine reports it obsolete (the schema changed since it was prepared), it is
// prepared once more and run again.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/db/FieldValue.h"
#include "platform/db/FirebirdClient.h"
#include "platform/db/FirebirdMessage.h"

using TRowValues = std::vector<TFieldValue>;

class TFbStatement {
 public:
  // Prepares sql (UTF-8, "?" for the parameters) in dialect 3.
  TFbStatement(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
               std::string sql);
  TFbStatement(const TFbStatement&) = delete;
  TFbStatement& operator=(const TFbStatement&) = delete;

  const std::string& Sql() const { return FSql; }
  // The columns of its result (a select, or the RETURNING list of a data change).
  const std::vector<TColumnDesc>& Columns() const { return FColumns; }
  Firebird::IMessageMetadata* Output() const { return FOutput.get(); }
  unsigned OutputLength() const { return FOutputLength; }
  unsigned ParameterCount() const { return FParameterCount; }
  // A select, whose rows come through a cursor.
  bool HasCursor() const { return FHasCursor; }
  // A statement that changes the schema.
  bool IsDdl() const { return FIsDdl; }
  // The connection's count of schema changes when it was prepared.
  std::size_t SchemaGeneration = 0;
  // The key of its shape in the connection's cache; empty where its text is the key.
  std::string Shape;
  // Another number for every prepare in the process, a prepare again after a schema change
  // too: what a caller derived from the columns holds while the number is the same.
  std::uint64_t Serial() const { return FSerial; }

  // Runs a statement without a cursor and returns the number of rows it changed. A statement
  // with a RETURNING list puts its row into returned.
  Int64 Execute(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                std::span<const TFieldValue> parameters, TRowValues* returned, bool trimFixedText);
  // Opens a cursor on a select. Its rows come in the layout of output, or of the statement's
  // own result when output is null.
  TFbResultSet OpenCursor(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                          std::span<const TFieldValue> parameters,
                          Firebird::IMessageMetadata* output = nullptr);
  // Runs a select and returns every row, decoded.
  std::vector<TRowValues> Fetch(Firebird::IAttachment* attachment,
                                Firebird::ITransaction* transaction,
                                std::span<const TFieldValue> parameters, bool trimFixedText);
  // A row of its result in its own layout (a cursor opened without output), decoded.
  TRowValues ReadRow(const unsigned char* row, Firebird::IAttachment* attachment,
                     Firebird::ITransaction* transaction, bool trimFixedText) const;

 private:
  void Prepare(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction);
  // Runs work once more after a new prepare when the engine finds the statement obsolete.
  template <class Work>
  decltype(auto) Retrying(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                          Work&& work);

  std::string FSql;
  TFbStatementHandle FHandle;
  TFbMetadata FInput;
  TInputLayout FInputLayout;
  TFbMetadata FOutput;
  std::vector<TColumnDesc> FColumns;
  unsigned FOutputLength = 0;
  unsigned FParameterCount = 0;
  bool FHasCursor = false;
  std::uint64_t FSerial = 0;
  bool FIsDdl = false;
};

// Statements the engine has prepared in this process so far: the statement cache is seen to
// work by it.
std::size_t FbPrepareCount();

// The next row of a cursor of attachment into buffer; false at the end.
bool FetchNext(Firebird::IAttachment* attachment, Firebird::IResultSet* cursor, unsigned char* buffer);
// Closes a cursor, raising the engine's error; the handle is gone afterwards either way.
void CloseCursor(TFbResultSet& cursor);
