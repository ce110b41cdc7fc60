/*
 * Ties the shared summary record and controller to table SASUM by supplying the column layout and
 * the change counter that the constructor hands to the base.
 */
#include "BUILD/SOURCE/DBCLASS/Y40SaSum.h"

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"

const TY40SumLayout& SaSumLayout() {
  static const TY40SumLayout layout{u"SASUM",
                                    u"SA",
                                    {
                                        {u"SAJININ", 3, false},
                                        {u"SANONEGENSEN", 3, false},
                                        {u"SAPAY", 3, true},
                                        {u"SAGENSEN", 3, true},
                                        {u"SAJININYUYO", 0, false},
                                        {u"SATAXYUYO", 0, true},
                                    },
                                    4,
                                    180,
                                    {{u"SAGENSEN_REV2", u"SAGENSENREV_2"}},
                                    &TKanyo::SetIsChangeSaSum};
  return layout;
}

TY40TableCounter& SaSumTableCounter() {
  // One counter for all controllers of the table, however many are made.
  static TY40TableCounter counter;
  return counter;
}

TSaSumDBCtrl::TSaSumDBCtrl(TKanyo* Kanyo)
    : TY40SumDBCtrlOf<TSaSum>(SaSumLayout(), Kanyo, SaSumTableCounter()) {}
