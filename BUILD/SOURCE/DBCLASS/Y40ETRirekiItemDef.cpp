/*
 * Takes the ETRIREKI column names from the record's column table, once.
 */
#include "BUILD/SOURCE/DBCLASS/Y40ETRirekiItemDef.h"

#include "BUILD/SOURCE/DBCLASS/Y40ETRireki.h"

const std::vector<String>& ETRirekiItemDef() {
  static const std::vector<String> items = TETRireki::Columns().Names();
  return items;
}
