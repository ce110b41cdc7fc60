#pragma once
// The totals of the "給与所得の源泉徴収票合計表" (salary withholding slips): one row of table SASUM per record
// (TSaSum) and its controller (TSaSumDBCtrl), on the summary family of Y40SumRecord and
// Y40SumDBCtrl. A changed text and a delete set the client's IsChangeSaSum.

#include "BUILD/SOURCE/DBCLASS/Y40SumDBCtrl.h"
#include "BUILD/SOURCE/DBCLASS/Y40SumRecord.h"
#include "datamodel/Y40DBCtrlBase.h"

class TKanyo;

const TY40SumLayout& SaSumLayout();
// The SASUM change counter: moved by every saved row, delete, re-send delete, roll-over
// statement and changed order of any TSaSumDBCtrl.
TY40TableCounter& SaSumTableCounter();

class TSaSum : public TY40SumRecord {
  CLASS_INFO(TSaSum, TY40SumRecord)

 public:
  // Kanyo: the client; required; not owned.
  explicit TSaSum(TKanyo* Kanyo) : TY40SumRecord(SaSumLayout(), Kanyo) {}

  // Integers; lines 0 to 2, variants 0 to 2.
  Y40_SUM_GRID(SaJinin, u"SAJININ")
  // Integers; lines 0 to 2, variants 0 to 2.
  Y40_SUM_GRID(SaNoneGensen, u"SANONEGENSEN")
  // Amounts; lines 0 to 2, variants 0 to 2.
  Y40_SUM_GRID(SaPay, u"SAPAY")
  // Amounts; lines 0 to 2, variants 0 to 2.
  Y40_SUM_GRID(SaGensen, u"SAGENSEN")
  // Integers; variants 0 to 2.
  Y40_SUM_CELLS(SaJininYuyo, u"SAJININYUYO")
  // Amounts; variants 0 to 2.
  Y40_SUM_CELLS(SaTaxYuyo, u"SATAXYUYO")
  // SASUMMARY: at most 180 bytes, CR LF pairs not counted.
  Y40_SUM_TEXT_AND_KINDS(Sa)
};

class TSaSumDBCtrl : public TY40SumDBCtrlOf<TSaSum> {
  CLASS_INFO(TSaSumDBCtrl, TY40SumDBCtrl)

 public:
  explicit TSaSumDBCtrl(TKanyo* Kanyo);
};
