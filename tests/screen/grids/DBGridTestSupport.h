#pragma once
// The records the data-aware grid tests show.

#include "platform/db/DB.h"
#include "platform/db/Field.h"
#include "platform/rtl/Convert.h"

// Appends Rows records to an open data set with fields ID and NAME: ID 1, 2, ... and NAME
// "name1", "name2", ...; the data set is left on its first record.
inline void AppendNamedRecords(TDataSet& Table, Integer Rows) {
  for (Integer i = 1; i <= Rows; ++i) {
    Table.Append();
    Table.FieldByName(u"ID").SetAsInteger(i);
    Table.FieldByName(u"NAME").SetAsString(u"name" + IntToStr(i));
    Table.Post();
  }
  Table.First();
}
