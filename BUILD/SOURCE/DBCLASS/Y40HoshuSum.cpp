/*
 * Supplies the column layout and the change counter of HOSHUSUM and hands both to the shared
 * summary controller when a THoshuSumDBCtrl is built. Both are function-local statics, made on the
 * first call and returned by reference, so records and controllers work on the same two objects.
 */
#include "BUILD/SOURCE/DBCLASS/Y40HoshuSum.h"

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"

const TY40SumLayout& HoshuSumLayout() {
  static const TY40SumLayout layout{u"HOSHUSUM",
                                    u"HO",
                                    {
                                        {u"HOJININKOJIN", 10, false},
                                        {u"HOJININHOJIN", 10, false},
                                        {u"HOPAY", 10, true},
                                        {u"HOGENSEN", 10, true},
                                        {u"CNT1011", 2, false},
                                        {u"PAY1011", 2, true},
                                        {u"GENSEN1011", 2, true},
                                        {u"HOJININYUYO", 0, false},
                                        {u"HOTAXYUYO", 0, true},
                                    },
                                    9,
                                    120,
                                    {},
                                    &TKanyo::SetIsChangeHoshuSum};
  return layout;
}

TY40TableCounter& HoshuSumTableCounter() {
  static TY40TableCounter counter;
  return counter;
}

THoshuSumDBCtrl::THoshuSumDBCtrl(TKanyo* Kanyo)
    : TY40SumDBCtrlOf<THoshuSum>(HoshuSumLayout(), Kanyo, HoshuSumTableCounter()) {}
