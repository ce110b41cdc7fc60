#pragma once
// The controller of a summary table (TY40SumLayout): its view lists every row in id order (or
// by date of the last write, then id), it writes and deletes rows, finds the row of a
// total-calculation kind, removes the re-send rows and rolls the table over into the next
// year. A table's own controller (TY40SumDBCtrlOf) deals in its own record class.
//
// New ids are one above the larger of the highest id this controller knows and the table's
// highest id at the moment of the append, so that two controllers of one table never issue
// the same id; a deleted top id is issued again.

#include <memory>

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/SOURCE/DBCLASS/Y40SumRecord.h"
#include "datamodel/Y40DBCommon.h"
#include "datamodel/Y40DBCtrlBase.h"
#include "platform/rtl/Types.h"

class TKanyo;

class TY40SumDBCtrl : public TY40DBCtrlBase {
  CLASS_INFO(TY40SumDBCtrl, TY40DBCtrlBase)

 public:
  ~TY40SumDBCtrl() override;

  TDispOrder SortOrder() const { return FDispOrder; }
  // A different order moves the table's change counter.
  void SetSortOrder(TDispOrder Value);

  Integer Count();
  // Whether the table holds the row; the edit query and the view then stand on it.
  bool IsIdExist(Integer Id);
  // Removes every row of the re-send kinds ("1" to "4"); the rows of other codes stay.
  void DeleteReSendRecord();
  // Into the next year: the re-send rows go in every case; then ntDel removes every row and
  // ntMoji empties the last row of the view (its text stays, its kinds go back to their
  // defaults) and dates every row today.
  void ExecNextYear(TNextType NextType);

 protected:
  // The database is Kanyo's DBPath\Y40DATA.KFB; the highest id is read at once, and a failure
  // to read it travels on.
  TY40SumDBCtrl(const TY40SumLayout& Layout, TKanyo* Kanyo, TY40TableCounter& Counter);

  // A new record of the table's own class on the controller's client.
  virtual std::unique_ptr<TY40SumRecord> NewRecord() = 0;

  // The i-th row of the view (from 0) read into a new controller record; nullptr outside.
  // The record stays the controller's until the next List, IdFind or CalcDivFind.
  TY40SumRecord* ListRecord(Integer i);
  // The row of that id; nullptr when the table has none.
  TY40SumRecord* FindRecord(Integer Id);
  // The first row of the view of that kind; nullptr when there is none.
  TY40SumRecord* FindCalcDiv(TGoukeiCalcDiv CalcDiv);
  // By the record's WriteMode: an update rewrites its row when the record IsAlt (nothing when
  // the row is gone); an append gives it a new id and adds it. The record then becomes
  // wmUpdate and not IsAlt, and a copy of it the controller's record. The record may be the
  // controller's own.
  void WriteRecord(TY40SumRecord* Record);
  // Removes the record's row (nothing for nullptr or a record without an id) and marks the
  // client, whether a row went or not.
  void DeleteRecord(TY40SumRecord* Record);

  String BuildViewSql() override;

 private:
  TY40SumRecord* ReadCurrent(TY40RowSource Source);
  void SaveRecord(TY40SumRecord& Record, bool IsUpdate);

  const TY40SumLayout& FLayout;
  TKanyo* FKanyo;
  std::unique_ptr<TY40SumRecord> FCurrent;
  TDispOrder FDispOrder = doId;
};

// A table's controller in its own record class TRecord, which derives from TY40SumRecord and
// is made from the client alone.
template <class TRecord>
class TY40SumDBCtrlOf : public TY40SumDBCtrl {
 public:
  TRecord* List(Integer i) { return static_cast<TRecord*>(ListRecord(i)); }
  TRecord* IdFind(Integer Id) { return static_cast<TRecord*>(FindRecord(Id)); }
  TRecord* CalcDivFind(TGoukeiCalcDiv CalcDiv) {
    return static_cast<TRecord*>(FindCalcDiv(CalcDiv));
  }
  void Write(TRecord* Record) { WriteRecord(Record); }
  void Delete(TRecord* Record) { DeleteRecord(Record); }

 protected:
  TY40SumDBCtrlOf(const TY40SumLayout& Layout, TKanyo* Kanyo, TY40TableCounter& Counter)
      : TY40SumDBCtrl(Layout, Kanyo, Counter), FKanyo(Kanyo) {}

  std::unique_ptr<TY40SumRecord> NewRecord() override { return std::make_unique<TRecord>(FKanyo); }

 private:
  TKanyo* FKanyo;
};
