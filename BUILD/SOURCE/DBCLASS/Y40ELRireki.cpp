/*
 * Binds the shared history fields to table ELRIREKI. The column table drives both copying and the
 * list of backup names, so the two cannot drift apart.
 */
#include "BUILD/SOURCE/DBCLASS/Y40ELRireki.h"

#include "BUILD/SOURCE/DBCLASS/Y40ELRirekiItemDef.h"

const TY40ColumnTable<TELRireki>& TELRireki::Columns() {
  static const TY40ColumnTable<TELRireki> table(TRirekiColumns::Shared<TELRireki>(), &TELRireki::FReadImage);
  return table;
}

TY40TableCounter& ELRirekiTableCounter() {
  static TY40TableCounter counter;
  return counter;
}

void TELRireki::Assign(const TELRireki* Source) {
  if (Source == nullptr || Source == this) return;
  // IsAlt is copied separately from the columns of the table.
  CopyIsAlt(*Source);
  Columns().Copy(*this, *Source);
}

TELRirekiDBCtrl::TELRirekiDBCtrl(const String& dbPath)
    : TRirekiDBCtrlOf(dbPath, ELRirekiTableCounter(), u"ELRIREKI", ELRirekiItemDef()) {}
