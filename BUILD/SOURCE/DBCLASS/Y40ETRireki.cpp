/*
 * Extends the shared history columns with CAN_DELETE and END_DATE for table ETRIREKI. Assign
 * copies through that column table, and the setters mark the record as altered. The controller
 * receives the names derived from the same table.
 */
#include "BUILD/SOURCE/DBCLASS/Y40ETRireki.h"

#include "BUILD/SOURCE/DBCLASS/Y40ETRirekiItemDef.h"

struct TETRirekiColumns {
  static const TY40ColumnTable<TETRireki>& Table() {
    using C = TY40Columns<TETRireki>;
    using T = TETRireki;
    static const TY40ColumnTable<TETRireki> table = [] {
      // The shared columns must come first and the two own columns after them, because the names
      // are handed out in this order.
      std::vector<TY40Column<T>> columns = TRirekiColumns::Shared<T>();
      columns.push_back(C::Code<&T::FCanDelete, blTrue>(u"CAN_DELETE"));
      columns.push_back(C::Text<&T::FEndDate>(u"END_DATE", 20));
      return TY40ColumnTable<T>(std::move(columns), &T::FReadImage);
    }();
    return table;
  }
};

const TY40ColumnTable<TETRireki>& TETRireki::Columns() { return TETRirekiColumns::Table(); }

TY40TableCounter& ETRirekiTableCounter() {
  static TY40TableCounter counter;
  return counter;
}

void TETRireki::Assign(const TETRireki* Source) {
  if (Source == nullptr || Source == this) return;
  CopyIsAlt(*Source);
  Columns().Copy(*this, *Source);
}

void TETRireki::SetCanDelete(bool Value) {
  // Starts false for this call, so MarkAlt runs only when this assignment reports a change.
  bool changed = false;
  AssignTBoolChanged(FCanDelete, changed, Value);
  if (changed) MarkAlt();
}

void TETRireki::SetEndDate(const String& Value) { SetText(FEndDate, Value); }

TETRirekiDBCtrl::TETRirekiDBCtrl(const String& dbPath)
    : TRirekiDBCtrlOf(dbPath, ETRirekiTableCounter(), u"ETRIREKI", ETRirekiItemDef()) {}
