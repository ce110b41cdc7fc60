#pragma once
// The summary tables of the family, in the one list that the client's change marks, the data
// branch's resets and the family's tests take them from: a further table is one row of
// TY40SumTables, and a table of the summary script without its row fails the column-table test.

#include <type_traits>

#include "BUILD/SOURCE/DBCLASS/Y40AssenSum.h"
#include "BUILD/SOURCE/DBCLASS/Y40HoshuSum.h"
#include "BUILD/SOURCE/DBCLASS/Y40ReSum.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaSum.h"
#include "BUILD/SOURCE/DBCLASS/Y40SiyoSum.h"
#include "BUILD/SOURCE/DBCLASS/Y40SumRecord.h"
#include "BUILD/SOURCE/DBCLASS/Y40YuzuSum.h"

// One summary table: its record class, its controller and its layout.
template <class TRecord, class TCtrl, const TY40SumLayout& (*TableLayout)()>
struct TY40SumTable {
  using Record = TRecord;
  using Ctrl = TCtrl;
  static const TY40SumLayout& Layout() { return TableLayout(); }
};

template <class... TTables>
struct TY40SumTableList {
  // Visit(std::type_identity<TTable>{}) for each table, in the list's order.
  template <class TVisit>
  static void ForEach(TVisit Visit) {
    (Visit(std::type_identity<TTables>{}), ...);
  }
};

// In the order the resets visit them.
using TY40SumTables = TY40SumTableList<TY40SumTable<TSaSum, TSaSumDBCtrl, SaSumLayout>,
                                       TY40SumTable<TReSum, TReSumDBCtrl, ReSumLayout>,
                                       TY40SumTable<THoshuSum, THoshuSumDBCtrl, HoshuSumLayout>,
                                       TY40SumTable<TSiyoSum, TSiyoSumDBCtrl, SiyoSumLayout>,
                                       TY40SumTable<TYuzuSum, TYuzuSumDBCtrl, YuzuSumLayout>,
                                       TY40SumTable<TAssenSum, TAssenSumDBCtrl, AssenSumLayout>>;

template <class TVisit>
void ForEachSummaryTable(TVisit Visit) {
  TY40SumTables::ForEach(Visit);
}
