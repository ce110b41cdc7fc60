#pragma once
// The client database's tables as the repair reads and writes them. The slip table is read and
// written by place: a SAGENSEN whose columns stand elsewhere (in another order, one missing, one
// more in between) would take each value into the wrong column. The client row is read and
// written by name, and its writing stops at the first column that the table lacks: a KANYO
// without a column of its version's layout would be written without the later columns, its
// recalculation marks among them. So the run checks the tables before its first write. Each
// table may have the layout of an earlier version (every group of columns up to one, and no
// later column), which the controllers read and write as it stands.

#include <vector>

#include "datamodel/Y4xFBConnect.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"

RTL_EXCEPTION(ETableLayoutError, Exception);

// The first column that Names, SAGENSEN's columns in table order, does not hold at its place,
// as a sentence for the user; empty when every column is at its place. The places are those of
// the newest version, or of an earlier one (every group of columns up to one) when the table
// ends there and holds no later column: the slip controller reads and writes such a table as
// it stands. Columns after the newest version's last are never read or written.
String SlipLayoutFault(const std::vector<String>& Names);

// The first column that Names, KANYO's columns, lacks of the newest version's layout or of an
// earlier one, as a sentence for the user; empty when none is missing. Order and further
// columns do not matter.
String ClientLayoutFault(const std::vector<String>& Names);

// ETableLayoutError naming the database file and the table when one of the tables that the
// repair uses (SAGENSEN, KANYO, BUKA) is missing, or SAGENSEN or KANYO is laid out otherwise,
// and the column.
void CheckTableLayouts(ZOZConnectDataModule& Database);
