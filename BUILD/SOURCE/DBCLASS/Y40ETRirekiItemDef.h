#pragma once
// The column names of ETRIREKI in table order (11 names): the columns of the table's text
// backup.

#include <vector>

#include "platform/rtl/Types.h"

const std::vector<String>& ETRirekiItemDef();
