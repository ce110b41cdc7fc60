#pragma once
// The controller of a statement table of one payee per row (REGENSEN, HOSHU) on the client's
// "Y40DATA.KFB": its view lists the rows of the e-filing states asked for (every row when none
// is asked for, or when none of those asked for can be stored) in id order, or by submission,
// date of the last save and id; it counts the view once until the table's change counter
// moves, which every saved and deleted row and every changed order or filter does. A row that
// the filter hides counts as absent. A table's own controller (TY40SlipDBCtrlOf) deals in its
// own record class.
//
// New ids are one above the largest of the highest id this controller knows, the client's id
// mark of the table and the table's highest id at the moment of the append; the mark takes
// the new id.

#include <memory>

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/SOURCE/DBCLASS/Y40SlipRecord.h"
#include "datamodel/Y40DBCommon.h"
#include "datamodel/Y40DBCtrlBase.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"

class TKanyo;

class TY40SlipDBCtrl : public TY40DBCtrlBase {
  CLASS_INFO(TY40SlipDBCtrl, TY40DBCtrlBase)

 public:
  ~TY40SlipDBCtrl() override;

  // doId by default; doNone lists as doId.
  TDispOrder SortOrder() const { return FDispOrder; }
  void SetSortOrder(TDispOrder Value);
  // Empty by default: every row.
  TSetETaxShinkokuDiv TargetETaxDiv() const { return FTargetETaxDiv; }
  void SetTargetETaxDiv(TSetETaxShinkokuDiv Value);
  // True by default: a save dates the record today.
  bool LastUpDateIsNow() const { return FLastUpDateIsNow; }
  void SetLastUpDateIsNow(bool Value) { FLastUpDateIsNow = Value; }

  Integer Count();
  // Whether the view shows the id; the edit query then stands on its row.
  bool IsIdExist(Integer Id);

 protected:
  // On Kanyo's DBPath\Y40DATA.KFB; reads the highest id, and a failure to read it travels on
  // with the highest id 0.
  TY40SlipDBCtrl(TKanyo* Kanyo, TY40TableCounter& Counter, const String& Table);

  String BuildViewSql() override;

  // The client's payer block into every row; the counter does not move.
  void CopyPayerBlock();
  // Both e-filing kinds of every row back to their initial codes; the counter does not move.
  void ClearETaxKinds();
  // Deletes the rows of Table whose Column holds Id (bound as the parameter named as the
  // column); the counter moves when it succeeds.
  void DeleteWhereId(const String& Table, const String& Column, Integer Id);
  // Deletes with Condition (its "%s" the column) instead.
  void DeleteWhereId(const String& Table, const String& Condition, const String& Column,
                     Integer Id);

  TKanyo* Kanyo() const { return FKanyo; }

 private:
  TKanyo* FKanyo;
  TDispOrder FDispOrder = doId;
  bool FLastUpDateIsNow = true;
  TSetETaxShinkokuDiv FTargetETaxDiv;
};

// A table's controller in its record class TRecord (a TY40SlipRecord<TRecord> made from the
// client alone, with IdMark and StoreIdMark naming the client's id mark of the table).
template <class TRecord>
class TY40SlipDBCtrlOf : public TY40SlipDBCtrl {
 public:
  // The record at position i of the view, read into the controller's current record (valid
  // until the next List, IdFind or Write); nullptr outside the view.
  TRecord* List(Integer i) {
    if (!MoveViewTo(i)) return nullptr;
    return ReadCurrent();
  }
  // The record of the id, when the view shows it; nullptr otherwise.
  TRecord* IdFind(Integer Id) {
    if (!IsIdExist(Id)) return nullptr;
    return ReadCurrent();
  }
  // By the record's WriteMode: an update rewrites the row of its id when the record IsAlt
  // (nothing when the view does not show it); an append gives it a new id, adds it and marks
  // the client. The record then stands for its row and not IsAlt, and its copy becomes the
  // current record. Nothing for nullptr.
  void Write(TRecord* Record) {
    if (Record == nullptr) return;
    if (Record->FWriteMode == wmUpdate) {
      if (!Record->FId.IsNull() && IsIdExist(Record->FId.AsInteger())) SaveRecord(*Record, true);
    } else {
      Record->FId.SetAsInteger(NextIdFromTableAndMark(
          TRecord::IdMark(*Kanyo()), [this](const TQvNum& Mark) { TRecord::StoreIdMark(*Kanyo(), Mark); }));
      SaveRecord(*Record, false);
      TRecord::MarkTotals(Kanyo());
      TRecord::MarkChanged(Kanyo());
    }
    CloseQueries();
    Record->FWriteMode = wmUpdate;
    Record->FIsAlt = false;
    if (!FCurrent) FCurrent = std::make_unique<TRecord>(Kanyo());
    FCurrent->Assign(Record);
  }
  // Writes a record back that was kept aside, marked as unchanged for e-filing.
  void Restore(TRecord* Record) {
    if (Record == nullptr) return;
    Record->FIsAlt = true;
    Record->FeTaxShinkokuDiv = etsSame;
    Record->FFirstSendMargeDiv = fsmNoAction;
    Write(Record);
  }
  void UpDateFromKanyo() {
    CopyPayerBlock();
    TRecord::MarkTotals(Kanyo());
    TRecord::MarkChanged(Kanyo());
  }
  void ClearETAndFstDiv() { ClearETaxKinds(); }

 protected:
  TY40SlipDBCtrlOf(TKanyo* Kanyo, TY40TableCounter& Counter, const String& Table)
      : TY40SlipDBCtrl(Kanyo, Counter, Table) {}

  // A new current record read from the view's row.
  TRecord* ReadCurrent() {
    auto record = std::make_unique<TRecord>(Kanyo());
    TRecord::Columns().ReadByName(*record, qryView());
    record->FIsAlt = false;
    record->FWriteMode = wmUpdate;
    FCurrent = std::move(record);
    return FCurrent.get();
  }

 private:
  void SaveRecord(TRecord& Record, bool IsUpdate) {
    OpenQueries();
    if (IsUpdate && !Record.FIsAlt) return;
    SaveEditRow(IsUpdate, [&](TFDQuery& Edit) {
      if (LastUpDateIsNow()) Record.FLastUpDate.SetDateTime(Date());
      TRecord::Columns().WriteByName(Record, Edit);
    });
  }

  std::unique_ptr<TRecord> FCurrent;
};
