/*
 * Binds the shared summary record and controller code to table YUZUSUM through one layout and one
 * change counter.
 */
#include "BUILD/SOURCE/DBCLASS/Y40YuzuSum.h"

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"

const TY40SumLayout& YuzuSumLayout() {
  // Static because SumColumns and Assign know a layout by its address. Its four unlined items make
  // 12 cells, and all four stand before the text column.
  static const TY40SumLayout layout{u"YUZUSUM",
                                    u"YU",
                                    {
                                        {u"YUJININ", 0, false},
                                        {u"YUPAY", 0, true},
                                        {u"YUJININTEI", 0, false},
                                        {u"YUPAYTEI", 0, true},
                                    },
                                    4,
                                    120,
                                    {},
                                    &TKanyo::SetIsChangeYuzuSum};
  return layout;
}

TY40TableCounter& YuzuSumTableCounter() {
  // One counter for all controllers of this table, whichever client they serve.
  static TY40TableCounter counter;
  return counter;
}

TYuzuSumDBCtrl::TYuzuSumDBCtrl(TKanyo* Kanyo)
    : TY40SumDBCtrlOf<TYuzuSum>(YuzuSumLayout(), Kanyo, YuzuSumTableCounter()) {}
