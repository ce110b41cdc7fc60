/*
 * Describes table ASSENSUM to the shared summary classes: its columns, text limit and the client
 * setter to call on a change. Records and controllers work from this one layout, so a column is
 * changed here and not in the controller.
 */
#include "BUILD/SOURCE/DBCLASS/Y40AssenSum.h"

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"

const TY40SumLayout& AssenSumLayout() {
  static const TY40SumLayout layout{u"ASSENSUM",
                                    u"BA",
                                    {
                                        {u"BAJININ", 0, false},
                                        {u"BAPAY", 0, true},
                                        {u"BAJININTEI", 0, false},
                                        {u"BAPAYTEI", 0, true},
                                    },
                                    4,
                                    120,
                                    {},
                                    &TKanyo::SetIsChangeAsenSum};
  return layout;
}

TY40TableCounter& AssenSumTableCounter() {
  // One counter for the whole process, so every controller moves the same count.
  static TY40TableCounter counter;
  return counter;
}

TAssenSumDBCtrl::TAssenSumDBCtrl(TKanyo* Kanyo)
    : TY40SumDBCtrlOf<TAssenSum>(AssenSumLayout(), Kanyo, AssenSumTableCounter()) {}
