#pragma once
// The column names of ELRIREKI in table order (9 names): the columns of the table's text
// backup.

#include <vector>

#include "platform/rtl/Types.h"

const std::vector<String>& ELRirekiItemDef();
