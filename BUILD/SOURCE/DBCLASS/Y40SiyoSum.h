#pragma once
// The totals of the "不動産の使用料等の支払調書合計表" (real-estate usage fees): one row of table SIYOSUM per
// record (TSiyoSum) and its controller (TSiyoSumDBCtrl), on the summary family of Y40SumRecord and
// Y40SumDBCtrl. A changed text and a delete set the client's IsChangeSiyoSum.

#include "BUILD/SOURCE/DBCLASS/Y40SumDBCtrl.h"
#include "BUILD/SOURCE/DBCLASS/Y40SumRecord.h"
#include "datamodel/Y40DBCtrlBase.h"

class TKanyo;

const TY40SumLayout& SiyoSumLayout();
// The SIYOSUM change counter: moved by every saved row, delete, re-send delete, roll-over
// statement and changed order of any TSiyoSumDBCtrl.
TY40TableCounter& SiyoSumTableCounter();

class TSiyoSum : public TY40SumRecord {
  CLASS_INFO(TSiyoSum, TY40SumRecord)

 public:
  // Kanyo: the client; required; not owned.
  explicit TSiyoSum(TKanyo* Kanyo) : TY40SumRecord(SiyoSumLayout(), Kanyo) {}

  // Integers; lines 0 to 1, variants 0 to 2.
  Y40_SUM_GRID(SiJinin, u"SIJININ")
  // Amounts; lines 0 to 1, variants 0 to 2.
  Y40_SUM_GRID(SiPay, u"SIPAY")
  // SISUMMARY: at most 120 bytes, CR LF pairs not counted.
  Y40_SUM_TEXT_AND_KINDS(Si)
};

class TSiyoSumDBCtrl : public TY40SumDBCtrlOf<TSiyoSum> {
  CLASS_INFO(TSiyoSumDBCtrl, TY40SumDBCtrl)

 public:
  explicit TSiyoSumDBCtrl(TKanyo* Kanyo);
};
