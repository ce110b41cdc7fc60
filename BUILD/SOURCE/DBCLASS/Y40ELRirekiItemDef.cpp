/*
 * Takes the ELRIREKI column names from the record's column table, once.
 */
#include "BUILD/SOURCE/DBCLASS/Y40ELRirekiItemDef.h"

#include "BUILD/SOURCE/DBCLASS/Y40ELRireki.h"

const std::vector<String>& ELRirekiItemDef() {
  static const std::vector<String> items = TELRireki::Columns().Names();
  return items;
}
