#pragma once
// The totals of the "退職所得の源泉徴収票合計表" (retirement-income slips): one row of table RESUM per record
// (TReSum) and its controller (TReSumDBCtrl), on the summary family of Y40SumRecord and
// Y40SumDBCtrl. A changed text and a delete set the client's IsChangeReSum.

#include "BUILD/SOURCE/DBCLASS/Y40SumDBCtrl.h"
#include "BUILD/SOURCE/DBCLASS/Y40SumRecord.h"
#include "datamodel/Y40DBCtrlBase.h"

class TKanyo;

const TY40SumLayout& ReSumLayout();
// The RESUM change counter: moved by every saved row, delete, re-send delete, roll-over
// statement and changed order of any TReSumDBCtrl.
TY40TableCounter& ReSumTableCounter();

class TReSum : public TY40SumRecord {
  CLASS_INFO(TReSum, TY40SumRecord)

 public:
  // Kanyo: the client; required; not owned.
  explicit TReSum(TKanyo* Kanyo) : TY40SumRecord(ReSumLayout(), Kanyo) {}

  // Integers; lines 0 to 1, variants 0 to 2.
  Y40_SUM_GRID(ReJinin, u"REJININ")
  // Amounts; lines 0 to 1, variants 0 to 2.
  Y40_SUM_GRID(RePay, u"REPAY")
  // Amounts; lines 0 to 1, variants 0 to 2.
  Y40_SUM_GRID(ReGensen, u"REGENSEN")
  // RESUMMARY: at most 120 bytes, CR LF pairs not counted.
  Y40_SUM_TEXT_AND_KINDS(Re)
};

class TReSumDBCtrl : public TY40SumDBCtrlOf<TReSum> {
  CLASS_INFO(TReSumDBCtrl, TY40SumDBCtrl)

 public:
  explicit TReSumDBCtrl(TKanyo* Kanyo);
};
