#pragma once
// The housing-loan deduction entries (住宅借入金等特別控除) of the employees: one row of table
// JYUTAKU per home for which an employee claims the deduction (TJyutaku), and the controller
// of the table (TJyutakuDBCtrl), which lists the entries joined with their employee and
// department, writes and deletes them, issues new ids under the client's mark MAXID_JYUTAKU,
// grades their completeness, and at the change of year deletes the entries whose deduction
// has ended and clears the balances.
//
// Columns are addressed by position: the table's column order is part of the format. An
// older table without the earthquake column HIGASHINIHONDAISHINSAIDIV reads the mark as
// False; writing to such a table fails with the data-access error.

#include <memory>
#include <vector>

#include "datamodel/Y40Columns.h"
#include "datamodel/Y40DBCommon.h"
#include "datamodel/Y40DBCtrlBase.h"
#include "foundation/QvNum.h"
#include "foundation/Y40ClassBase.h"
#include "foundation/ssDate.h"
#include "platform/db/Query.h"
#include "platform/rtl/Types.h"

class TKanyo;
class TSaGensen;

// The order of an employee's entries in the controller's view.
enum TJyutakuSort : Byte { jsLineNo, jsKyojyuDate, jsJyutakuId };

class TJyutaku;

// The columns of JYUTAKU in table order, each with its member of TJyutaku.
const TY40ColumnTable<TJyutaku>& JyutakuColumns();

class TJyutaku : public TY40ClassBase {
  CLASS_INFO(TJyutaku, TY40ClassBase)
  friend class TJyutakuDBCtrl;
  friend struct TJyutakuColumns;

 public:
  // Kanyo: the client the entry belongs to; not owned.
  explicit TJyutaku(TKanyo* Kanyo);
  TJyutaku(const TJyutaku&) = delete;
  TJyutaku& operator=(const TJyutaku&) = delete;
  ~TJyutaku() override;

  // Every field by value, WriteMode, IsAlt and the client included. Nothing for nullptr.
  void Assign(const TJyutaku* Source);

  TWriteMode WriteMode() const { return FWriteMode; }
  bool IsAlt() const { return FIsAlt; }

  // Setters store a value that differs and then set IsAlt; those marked "slip" also set the
  // client's IsChangeSaGensen to lcNeedCalc, since the slip's deduction depends on them.
  const TQvNum& JyutakuId() const { return FJyutakuID; }
  void SetJyutakuId(const TQvNum& Value);
  // The employee's slip id. Slip.
  const TQvNum& MemId() const { return FMemId; }
  void SetMemId(const TQvNum& Value);
  // The order within the employee.
  const TQvNum& LineNo() const { return FLineNo; }
  void SetLineNo(const TQvNum& Value);
  // Slip.
  TJyuKojoDiv JyuKojoDiv() const { return FJyuKojoDiv; }
  void SetJyuKojoDiv(TJyuKojoDiv Value);
  // The day the employee moved in. Slip.
  const TssDate& KyojyuDate() const { return FKyojyuDate; }
  void SetKyojyuDate(const TssDate& Value);
  // The loan balance at the end of the year. Slip.
  const TQvNum& Jyutaku_Zan() const { return FJyutaku_Zan; }
  void SetJyutaku_Zan(const TQvNum& Value);
  // The specific amount that entries of specific renovation need.
  const TQvNum& Tokutei_Gak() const { return FTokutei_Gak; }
  void SetTokutei_Gak(const TQvNum& Value);
  // The special rule for the Great East Japan Earthquake.
  bool HigashinihonDaishinsaiDiv() const { return TBoolToBoolean(FHigashinihonDaishinsaiDiv); }
  void SetHigashinihonDaishinsaiDiv(bool Value);
  // Slip.
  TJyuTokuteiShutokuDiv TokuteiShutokuDiv() const { return FTokuteiShutokuDiv; }
  void SetTokuteiShutokuDiv(TJyuTokuteiShutokuDiv Value);
  // Slip.
  TJyuTokuteiKind TokuteiKind() const { return FTokuteiKind; }
  void SetTokuteiKind(TJyuTokuteiKind Value);

  // Employee, kind, move-in day and balance are given.
  bool TourokuCheck() const;
  // The deduction has ended: the move-in day lies in one of the deletion ranges (ends
  // included) and the kind is that range's kind.
  bool IsDeleteRange() const;

 private:
  void SlipNeedsCalc(bool Changed);

  TWriteMode FWriteMode = wmAppend;
  bool FIsAlt = false;
  // What the record read from its row, by which its write tells its own changes.
  TY40ReadImage FReadImage;
  TKanyo* FKanyo;
  TQvNum FJyutakuID;
  TQvNum FMemId;
  TQvNum FLineNo;
  TJyuKojoDiv FJyuKojoDiv = jkdInit;
  TssDate FKyojyuDate;
  TQvNum FJyutaku_Zan;
  TQvNum FTokutei_Gak;
  TBool FHigashinihonDaishinsaiDiv = blFalse;
  TJyuTokuteiShutokuDiv FTokuteiShutokuDiv = jtsInit;
  TJyuTokuteiKind FTokuteiKind = jtkInit;
};

// The JYUTAKU change counter.
TY40TableCounter& JyutakuTableCounter();

class TJyutakuDBCtrl : public TY40DBCtrlBase {
  CLASS_INFO(TJyutakuDBCtrl, TY40DBCtrlBase)

 public:
  // Kanyo (not nullptr, not owned) gives the database folder DBPath and the id mark. The
  // database error of reading the highest id passes on.
  TJyutakuDBCtrl(TKanyo* Kanyo, bool IsOldStyle);
  ~TJyutakuDBCtrl() override;

  // Filters and orders: a different value is stored and moves the change counter.
  TSortOrder SortOrder() const { return FSortOrder; }
  void SetSortOrder(TSortOrder Value);
  TJyutakuSort JyutakuSort() const { return FJyutakuSort; }
  void SetJyutakuSort(TJyutakuSort Value);
  // Department codes and staff numbers, both ends included; open at first.
  const TRange& TargetSecCD() const { return FTargetSecCD; }
  void SetTargetSecCD(const TRange& Value);
  const TRange& TargetStfNo() const { return FTargetStfNo; }
  void SetTargetStfNo(const TRange& Value);
  bool IsAddReadOldDB() const { return FIsAddReadOldDB; }
  void SetIsAddReadOldDB(bool Value) { FIsAddReadOldDB = Value; }

  // The entries of the view: those whose employee has a slip and a department row, within
  // the filters.
  Integer Count();
  // The entry at Index of the view (from 0), or nullptr outside it. The record belongs to
  // the controller and stays valid until the next List, IdFind or Write.
  TJyutaku* List(Integer Index);
  bool IsIdExist(Integer JyutakuId);
  // The entry of the id, also when the view does not show it; nullptr when the table has no
  // such row. Owned as with List.
  TJyutaku* IdFind(Integer JyutakuId);

  // By the record's write mode: an update rewrites its row when the record IsAlt (nothing
  // when the row is gone); an append takes the id above the client's mark and the table's
  // highest id and marks the client's slips for recalculation. The record is then wmUpdate and not IsAlt, and the current record a copy.
  void Write(TJyutaku* Jyutaku);
  void Delete(TJyutaku* Jyutaku);
  // Re-inserts an entry that was kept aside, under a new id.
  void Restore(TJyutaku* Jyutaku);
  // Deletes the employee's entries.
  void DelStf(const TSaGensen* SaGensen);
  void DeleteAll();
  // The change of year: the entries of ended deductions go, the balances are cleared and the
  // earthquake marks are checked.
  void ExecNextYear();
  // The earthquake mark stays only with an employee who has both an old home (moved in by
  // 2011-03-10) and a new one (from 2011-03-11 to 2019-06-30) under it; every other marked
  // employee's entries lose it.
  void UpdateHigashinihonDaishinsaiDiv();
  // The completeness of the view's entries: "0" complete, "2" a kind missing, "3" a balance
  // missing, "4" a specific amount missing, "1" for two or more of these or an entry without
  // employee or move-in day.
  String ExpertCheck();

 protected:
  String BuildViewSql() override;

 private:
  void BindViewParams(TFDQuery& View) override;
  void ReadRecord(TJyutaku& Jyutaku, TFDQuery& Query, Integer First, bool HasShinsaiColumn);
  void ReadViewRecord(TJyutaku& Jyutaku);
  TJyutaku& NewCurrentRecord();
  void SaveRecord(const TJyutaku& Jyutaku, bool IsUpdate);
  void WriteFields(const TJyutaku& Jyutaku, TFDQuery& Edit);
  void AppendRecord(TJyutaku& Jyutaku);
  void UpdateRecord(TJyutaku& Jyutaku);
  Integer NextId();
  // Runs one statement on a temporary query; the counter moves with IsOldStyle, also when it
  // fails.
  void ExecCounted(const String& Sql);
  void ExecDeleteEndedRanges();
  void ClearShinsaiMarks(const std::vector<Integer>& MemIds);
  void MarkSlipsForCalc();

  TKanyo* FKanyo;
  std::unique_ptr<TJyutaku> FJyutaku;
  TSortOrder FSortOrder = soSecStf;
  TJyutakuSort FJyutakuSort = jsLineNo;
  TRange FTargetSecCD;
  TRange FTargetStfNo;
  bool FIsAddReadOldDB = false;
  // The table has the earthquake column (an older one lacks it).
  bool FHasShinsaiColumn = true;
};
