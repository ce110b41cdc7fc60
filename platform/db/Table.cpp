/*
 * Checks a table's name and builds the select that reads it whole.
 */
#include "platform/db/Table.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/SqlText.h"

void TFDTable::SetTableName(const String& tableName) {
  if (tableName == FTableName) return;
  if (!tableName.empty() && !IsPlainSqlName(tableName)) {
    throw EFDException(u"[" + tableName + u"] is not a table name");
  }
  // Reached only once the name has passed, so a refused one leaves the table as it was.
  Close();
  UnprepareStatement();
  FTableName = tableName;
}

std::string TFDTable::OpenSql() {
  if (FTableName.empty()) throw EFDException(u"The table has no TableName");
  return "select * from " + StringToUtf8(FTableName);
}
