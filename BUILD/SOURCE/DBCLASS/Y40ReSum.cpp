/*
 * Describes table RESUM to the shared summary classes and hands its controller the layout and the
 * change counter. Both are function statics, so all records and controllers use the same
 * instances.
 */
#include "BUILD/SOURCE/DBCLASS/Y40ReSum.h"

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"

// The grid names here are the ones TReSum gives its Y40_SUM_GRID accessors; rename them together.
const TY40SumLayout& ReSumLayout() {
  static const TY40SumLayout layout{u"RESUM",
                                    u"RE",
                                    {
                                        {u"REJININ", 2, false},
                                        {u"REPAY", 2, true},
                                        {u"REGENSEN", 2, true},
                                    },
                                    3,
                                    120,
                                    {},
                                    &TKanyo::SetIsChangeReSum};
  return layout;
}

TY40TableCounter& ReSumTableCounter() {
  static TY40TableCounter counter;
  return counter;
}

TReSumDBCtrl::TReSumDBCtrl(TKanyo* Kanyo)
    : TY40SumDBCtrlOf<TReSum>(ReSumLayout(), Kanyo, ReSumTableCounter()) {}
