#pragma once
// The totals of the "不動産等の譲受けの対価の支払調書合計表" (real-estate purchase prices): one row of table YUZUSUM
// per record (TYuzuSum) and its controller (TYuzuSumDBCtrl), on the summary family of Y40SumRecord
// and Y40SumDBCtrl. A changed text and a delete set the client's IsChangeYuzuSum.

#include "BUILD/SOURCE/DBCLASS/Y40SumDBCtrl.h"
#include "BUILD/SOURCE/DBCLASS/Y40SumRecord.h"
#include "datamodel/Y40DBCtrlBase.h"

class TKanyo;

const TY40SumLayout& YuzuSumLayout();
// The YUZUSUM change counter: moved by every saved row, delete, re-send delete, roll-over
// statement and changed order of any TYuzuSumDBCtrl.
TY40TableCounter& YuzuSumTableCounter();

class TYuzuSum : public TY40SumRecord {
  CLASS_INFO(TYuzuSum, TY40SumRecord)

 public:
  // Kanyo: the client; required; not owned.
  explicit TYuzuSum(TKanyo* Kanyo) : TY40SumRecord(YuzuSumLayout(), Kanyo) {}

  // Integers; variants 0 to 2.
  Y40_SUM_CELLS(YuJinin, u"YUJININ")
  // Amounts; variants 0 to 2.
  Y40_SUM_CELLS(YuPay, u"YUPAY")
  // Integers; variants 0 to 2.
  Y40_SUM_CELLS(YuJininTei, u"YUJININTEI")
  // Amounts; variants 0 to 2.
  Y40_SUM_CELLS(YuPayTei, u"YUPAYTEI")
  // YUSUMMARY: at most 120 bytes, CR LF pairs not counted.
  Y40_SUM_TEXT_AND_KINDS(Yu)
};

class TYuzuSumDBCtrl : public TY40SumDBCtrlOf<TYuzuSum> {
  CLASS_INFO(TYuzuSumDBCtrl, TY40SumDBCtrl)

 public:
  explicit TYuzuSumDBCtrl(TKanyo* Kanyo);
};
