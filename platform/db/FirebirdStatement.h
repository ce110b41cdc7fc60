#pragma once
// A prepared statement of the engine: prepared once, run in any transaction of its attachment.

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
               const std::string& sql);
  TFbStatement(const TFbStatement&) = delete;
  TFbStatement& operator=(const TFbStatement&) = delete;

  // The columns of its result (a select, or the RETURNING list of a data change).
  const std::vector<TColumnDesc>& Columns() const { return FColumns; }
  unsigned ParameterCount() const { return FParameterCount; }
  // A select, whose rows come through a cursor.
  bool HasCursor() const { return FHasCursor; }

  // Runs a statement without a cursor and returns the number of rows it changed. A statement
  // with a RETURNING list puts its row into returned.
  Int64 Execute(Firebird::IAttachment* attachment, Firebird::ITransaction* transaction,
                std::span<const TFieldValue> parameters, TRowValues* returned, bool trimFixedText);
  // Runs a select and returns every row.
  std::vector<TRowValues> Fetch(Firebird::IAttachment* attachment,
                                Firebird::ITransaction* transaction,
                                std::span<const TFieldValue> parameters, bool trimFixedText);

 private:
  TRowValues ReadRow(const unsigned char* row, Firebird::IAttachment* attachment,
                     Firebird::ITransaction* transaction, bool trimFixedText) const;

  TFbStatementHandle FHandle;
  TFbMetadata FInput;
  TFbMetadata FOutput;
  std::vector<TColumnDesc> FColumns;
  unsigned FOutputLength = 0;
  unsigned FParameterCount = 0;
  bool FHasCursor = false;
};
