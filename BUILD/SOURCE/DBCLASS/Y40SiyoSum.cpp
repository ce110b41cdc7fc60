/*
 * Supplies the layout and the change counter with which the shared summary classes work on table
 * SIYOSUM.
 */
#include "BUILD/SOURCE/DBCLASS/Y40SiyoSum.h"

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"

const TY40SumLayout& SiyoSumLayout() {
  // Must outlive each controller, which holds it by reference. Both columns have 2 lines, 0 and 1,
  // and only SIPAY holds amounts.
  static const TY40SumLayout layout{u"SIYOSUM",
                                    u"SI",
                                    {
                                        {u"SIJININ", 2, false},
                                        {u"SIPAY", 2, true},
                                    },
                                    2,
                                    120,
                                    {},
                                    &TKanyo::SetIsChangeSiyoSum};
  return layout;
}

TY40TableCounter& SiyoSumTableCounter() {
  static TY40TableCounter counter;
  return counter;
}

TSiyoSumDBCtrl::TSiyoSumDBCtrl(TKanyo* Kanyo)
    : TY40SumDBCtrlOf<TSiyoSum>(SiyoSumLayout(), Kanyo, SiyoSumTableCounter()) {}
