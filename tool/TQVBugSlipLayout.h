#pragma once
// The slip table as the repair reads and writes it: by place. A client's SAGENSEN whose columns
// stand elsewhere (in another order, one missing, one more in between) would take each value
// into the wrong column, so the run checks every place by name before its first write.

#include <vector>

#include "datamodel/Y4xFBConnect.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"

RTL_EXCEPTION(ESlipLayoutError, Exception);

// The first column that Names, SAGENSEN's columns in table order, does not hold at its place,
// as a sentence for the user; empty when every column is at its place. The repair writes every
// column of the newest version, so a table of an earlier one lacks columns; columns after the
// last are never read or written.
String SlipLayoutFault(const std::vector<String>& Names);

// ESlipLayoutError naming the database file, the table and the column when SAGENSEN of the
// module's database does not hold the slip columns at their places.
void CheckSlipTableLayout(ZOZConnectDataModule& Database);
