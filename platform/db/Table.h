#pragma once
// The platform's table: every row of one table (TableName), with the dataset's navigation and
// editing.

#include "platform/db/DataSet.h"

class TFDTable : public TFDDataSet {
  CLASS_INFO(TFDTable, TFDDataSet)

 public:
  using TFDDataSet::TFDDataSet;

  const String& TableName() const { return FTableName; }
  // A plain table name (letters, digits, "_" and "$"; EFDException otherwise). A new name
  // closes and unprepares the table.
  void SetTableName(const String& tableName);

 protected:
  std::string OpenSql() override;

 private:
  String FTableName;
};
