#pragma once
// The totals of the "報酬、料金、契約金及び賞金の支払調書合計表" (fee payments): one row of table HOSHUSUM per record
// (THoshuSum) and its controller (THoshuSumDBCtrl), on the summary family of Y40SumRecord and
// Y40SumDBCtrl. A changed text and a delete set the client's IsChangeHoshuSum.

#include "BUILD/SOURCE/DBCLASS/Y40SumDBCtrl.h"
#include "BUILD/SOURCE/DBCLASS/Y40SumRecord.h"
#include "datamodel/Y40DBCtrlBase.h"

class TKanyo;

const TY40SumLayout& HoshuSumLayout();
// The HOSHUSUM change counter: moved by every saved row, delete, re-send delete, roll-over
// statement and changed order of any THoshuSumDBCtrl.
TY40TableCounter& HoshuSumTableCounter();

class THoshuSum : public TY40SumRecord {
  CLASS_INFO(THoshuSum, TY40SumRecord)

 public:
  // Kanyo: the client; required; not owned.
  explicit THoshuSum(TKanyo* Kanyo) : TY40SumRecord(HoshuSumLayout(), Kanyo) {}

  // Integers; lines 0 to 9, variants 0 to 2.
  Y40_SUM_GRID(HoJininKojin, u"HOJININKOJIN")
  // Integers; lines 0 to 9, variants 0 to 2.
  Y40_SUM_GRID(HoJininHojin, u"HOJININHOJIN")
  // Amounts; lines 0 to 9, variants 0 to 2.
  Y40_SUM_GRID(HoPay, u"HOPAY")
  // Amounts; lines 0 to 9, variants 0 to 2.
  Y40_SUM_GRID(HoGensen, u"HOGENSEN")
  // Integers; lines 0 to 1, variants 0 to 2.
  Y40_SUM_GRID(Cnt1011, u"CNT1011")
  // Amounts; lines 0 to 1, variants 0 to 2.
  Y40_SUM_GRID(Pay1011, u"PAY1011")
  // Amounts; lines 0 to 1, variants 0 to 2.
  Y40_SUM_GRID(Gensen1011, u"GENSEN1011")
  // Integers; variants 0 to 2.
  Y40_SUM_CELLS(HoJininYuyo, u"HOJININYUYO")
  // Amounts; variants 0 to 2.
  Y40_SUM_CELLS(HoTaxYuyo, u"HOTAXYUYO")
  // HOSUMMARY: at most 120 bytes, CR LF pairs not counted.
  Y40_SUM_TEXT_AND_KINDS(Ho)
};

class THoshuSumDBCtrl : public TY40SumDBCtrlOf<THoshuSum> {
  CLASS_INFO(THoshuSumDBCtrl, TY40SumDBCtrl)

 public:
  explicit THoshuSumDBCtrl(TKanyo* Kanyo);
};
