#pragma once
// The totals of the "不動産等の売買又は貸付けのあっせん手数料の支払調書合計表" (real-estate brokerage fees): one row of table
// ASSENSUM per record (TAssenSum) and its controller (TAssenSumDBCtrl), on the summary family of
// Y40SumRecord and Y40SumDBCtrl. A changed text and a delete set the client's IsChangeAsenSum.

#include "BUILD/SOURCE/DBCLASS/Y40SumDBCtrl.h"
#include "BUILD/SOURCE/DBCLASS/Y40SumRecord.h"
#include "datamodel/Y40DBCtrlBase.h"

class TKanyo;

const TY40SumLayout& AssenSumLayout();
// The ASSENSUM change counter: moved by every saved row, delete, re-send delete, roll-over
// statement and changed order of any TAssenSumDBCtrl.
TY40TableCounter& AssenSumTableCounter();

class TAssenSum : public TY40SumRecord {
  CLASS_INFO(TAssenSum, TY40SumRecord)

 public:
  // Kanyo: the client; required; not owned.
  explicit TAssenSum(TKanyo* Kanyo) : TY40SumRecord(AssenSumLayout(), Kanyo) {}

  // Integers; variants 0 to 2.
  Y40_SUM_CELLS(BaJinin, u"BAJININ")
  // Amounts; variants 0 to 2.
  Y40_SUM_CELLS(BaPay, u"BAPAY")
  // Integers; variants 0 to 2.
  Y40_SUM_CELLS(BaJininTei, u"BAJININTEI")
  // Amounts; variants 0 to 2.
  Y40_SUM_CELLS(BaPayTei, u"BAPAYTEI")
  // BASUMMARY: at most 120 bytes, CR LF pairs not counted.
  Y40_SUM_TEXT_AND_KINDS(Ba)
};

class TAssenSumDBCtrl : public TY40SumDBCtrlOf<TAssenSum> {
  CLASS_INFO(TAssenSumDBCtrl, TY40SumDBCtrl)

 public:
  explicit TAssenSumDBCtrl(TKanyo* Kanyo);
};
