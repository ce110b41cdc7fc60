#pragma once
// The controller of the salary withholding slips (TSaGensen) of one client: table SAGENSEN of
// the client's "Y40DATA.KFB". It lists the slips of its view (each slip joined to its
// department row of BUKA and to the municipality of its report in TOWN, filtered and ordered
// by its properties), finds slips by id or by department and staff number, writes a slip by
// its write mode and deletes a slip with its dependants, housing loans and life insurance.
//
// The columns are addressed by position, so the column order of SAGENSEN is the format. An
// older table lacks the newest groups of columns: reading gives their defaults, writing fails
// with the data-access error.
//
// With IsOldStyle (the repair's controller) every saved or deleted row moves the SAGENSEN
// change counter and a write closes the queries, so that the next access lists the table as
// it is now.

#include <initializer_list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "BUILD/SOURCE/DBCLASS/Y40ConvertCommon.h"
#include "datamodel/Y40DBCommon.h"
#include "datamodel/Y40DBCtrlBase.h"
#include "platform/db/FieldValue.h"
#include "platform/rtl/Types.h"

class TKanyo;
class TSaGensen;
class TStringList;

// The SAGENSEN change counter of the process.
TY40TableCounter& SaGensenTableCounter();

class TSaGensenDBCtrl : public TY40DBCtrlBase {
  CLASS_INFO(TSaGensenDBCtrl, TY40DBCtrlBase)

 public:
  // On Kanyo's DBPath\Y40DATA.KFB (Kanyo is not owned and must outlive the controller);
  // reads the highest id, whose database error passes on.
  TSaGensenDBCtrl(TKanyo* Kanyo, bool IsOldStyle);
  // The same over Database's connection from the start (ShareConnectionOf), so that a caller
  // that works over one connection attaches once. Database must outlive the controller.
  TSaGensenDBCtrl(TKanyo* Kanyo, bool IsOldStyle, ZOZConnectDataModule& Database);
  ~TSaGensenDBCtrl() override;

  // --- Filters and order of the view. A setter that changes a value moves the change
  // counter, so every controller of the table lists anew.

  // soSecStf at first.
  TSortOrder SortOrder() const { return FSortOrder; }
  void SetSortOrder(TSortOrder Value);
  // Leave out the slips whose PrnGensenDiv (NotPrnGensen) or PrnBoDiv (NotPrnBo) is prdPrn.
  bool NotPrnGensen() const { return FNotPrnGensen; }
  void SetNotPrnGensen(bool Value);
  bool NotPrnBo() const { return FNotPrnBo; }
  void SetNotPrnBo(bool Value);
  // Include retired employees (True at first).
  bool IncludeRetire() const { return FIncludeRetire; }
  void SetIncludeRetire(bool Value);
  // Leave out the employees retired before the client's year.
  bool ExcludePreRetire() const { return FExcludePreRetire; }
  void SetExcludePreRetire(bool Value);
  // Only retired employees; the two settings above then do not apply.
  bool OnlyRetire() const { return FOnlyRetire; }
  void SetOnlyRetire(bool Value);
  // The slips marked for deletion (NenTransmitDiv tmdDelete or tmdBuka): left out
  // (dddNotDel, at first), alone (dddOnlyDel) or with the others (dddBoth).
  TDelDataDiv DelDataDiv() const { return FDelDataDiv; }
  void SetDelDataDiv(TDelDataDiv Value);
  // Department codes, staff numbers and report-municipality codes, both ends included; the
  // full integer range at first, which also lists the slips without a report municipality.
  const TRange& TargetSecCD() const { return FTargetSecCD; }
  void SetTargetSecCD(const TRange& Value);
  const TRange& TargetStfNo() const { return FTargetStfNo; }
  void SetTargetStfNo(const TRange& Value);
  const TRange& TargetTownCd() const { return FTargetTownCd; }
  void SetTargetTownCd(const TRange& Value);
  // Retired employees after the others.
  bool IsSortRetire() const { return FIsSortRetire; }
  void SetIsSortRetire(bool Value);
  // The e-filing states to list; empty lists all.
  TSetETaxShinkokuDiv TargetETaxDiv() const { return FTargetETaxDiv; }
  void SetTargetETaxDiv(TSetETaxShinkokuDiv Value);
  // Handed to each record's roll-over into the next year; moves no counter.
  bool IsFromY41() const { return FIsFromY41; }
  void SetIsFromY41(bool Value) { FIsFromY41 = Value; }

  // --- Reading. A record returned belongs to the controller (its current record) and stays
  // valid until the next List, IdFind, NoFind, Write or Delete.

  // The slips of the view, counted once until the change counter moves.
  Integer Count();
  // The slip at i (from 0) of the view; nullptr outside 0 .. Count - 1.
  TSaGensen* List(Integer i);
  // Whether the table holds the id; the view's cursor also stands on it when it lists it.
  bool IsIdExist(Integer Id);
  // The slip of the id, also when the view does not list it; nullptr when the table has no
  // such row.
  TSaGensen* IdFind(Integer Id);
  // Whether the table holds a slip of the department code and staff number.
  bool IsNoExist(Integer SecCd, Integer StfNo);
  // That slip, also when the view does not list it; nullptr when there is none.
  TSaGensen* NoFind(Integer SecCd, Integer StfNo);
  // Whether some slip of the view has the department code. Widens the retirement filters
  // and the three ranges first, for good.
  bool IsBukaCdExist(Integer BukaCd);
  // Whether no slip of the view has the staff number.
  bool CanWrite(Integer StfNo);

  // --- Writing. Nothing for nullptr.

  // wmUpdate: rewrites the row of the record's id when the record IsAlt and the row still
  // exists (EDataInvalid without an id). wmAppend: a new row under the id above the client's
  // mark SaMaxId and the table's highest id (the mark raised with it), or under the record's own id after
  // SetIsChgWMode; the client's linked totals and IsChangeSaGensen then need recalculation.
  // The record is then wmUpdate and not IsAlt, and the current record a copy of it; the
  // record may be the current record itself.
  void Write(TSaGensen* SaGensen);
  // Deletes the row of the record's id (EDataInvalid without an id; nothing when the table
  // has no such row), then the employee's dependants, housing loans and life insurance; the
  // client's staff count is forgotten and its linked totals need recalculation. Payments
  // stay.
  void Delete(TSaGensen* SaGensen);
  // Writes back a slip that was kept aside, marked for e-filing as unchanged.
  void Restore(TSaGensen* gensen);

  // --- The roll-over into the next year.

  // With ClrRetire the employees retired before the previous year go first
  // (DelRet40to41(drPrevYear)); then every slip, the retirement filters and the three ranges
  // widened for good, is rolled over (TSaGensen::ExecNextYear with IsFromY41) and written.
  void ExecNextYear(bool ClrKojo, bool ClrRetire, bool ClrSummary, bool ClrPayData);
  // Retired employees of the window of DelRetDiv (from the client's MakeYear): the
  // untransmitted ones are deleted with their dependants and, outside the server edition,
  // their payments; the transmitted ones are marked tmdDelete. The four statements run in one
  // transaction, so a failure leaves every row as it was.
  void DelRet40to41(TDelRetDiv DelRetDiv);
  // The deduction inputs of every listed slip cleared and written.
  void ClearKojo();

  // --- Employees and bulk operations. Each step of DelStf and ChgBukaCd commits on its own,
  // so the steps before an error stay done.

  // Takes the employee out of the client's list: his payments go; a transmitted slip stays,
  // marked tmdDelete, an untransmitted one is deleted; his dependants, housing loans and life
  // insurance go. Nothing when the table has no row of the record's id.
  void DelStf(TSaGensen* SaGensen);
  // Deletes the rows marked tmdBuka or tmdDelete; the queries stay open and the counter does
  // not move.
  void DeleteDelStf();
  // Moves the employee of value's id to value's department. A transmitted slip leaves a copy
  // under a new id in the old department, marked tmdBuka; the slip itself, and value, become
  // tmdInit, and his payments' transmit marks are cleared. Nothing when the table has no row of
  // the id or the department is the same. When value is the controller's current record it
  // stays valid: it is the current record afterwards, holding the moved slip.
  void ChgBukaCd(TSaGensen* value);
  // Every adjusted slip (NenState) marked transmitted, for the year and the month.
  void SetAllFinTran();
  // Recounts the dependants of every slip and writes it; widens the filters for good.
  void CntFuyoAll();
  // Listed, adjusted, adjusted and transmitted, adjusted but not transmitted, adjusted with
  // BastDiv bsdOk; widens the filters for good.
  void SetStaffCnt(Integer& iToroku, Integer& iCalc, Integer& iTran, Integer& iNotTran,
                   Integer& iBast);
  // NenState off in every row; moves no counter.
  void ClrNenState();
  // One column in every row; no counter moves. jdSp also empties FUTSUCHOSHU_REASON, and the
  // client's IsChangeSaGensen needs recalculation.
  void UpdateAllJuminzeiDiv(TJuminzeiDiv value);
  void UpdateAllBastDiv(TBastDiv value);
  void UpdateAllBioDiv(TBioDiv value);
  // Whether some retired employee's resident tax is collected specially; their ids are added
  // to idList (when given) in ascending order.
  bool IsTaishokuAndTokuchoStaffExist(TStringList* idList);
  // The e-filing marks of every row back to etsInit and fsmInit; moves no counter.
  void ClearETAndFstDiv();

 protected:
  String BuildViewSql() override;
  std::optional<TViewKeysShape> ViewKeysShape() override;

 private:
  // The located row as the new current record; nullptr when the table does not hold it.
  TSaGensen* ReadLocated(TY40RowSource Source);
  void ReadRecord(TSaGensen& SaGensen, TFDQuery& Source, Integer Offset);
  // The department and municipality names of a slip read outside the view.
  void ReadJoinedNames(TSaGensen& SaGensen);
  void SaveRecord(TSaGensen& SaGensen, bool IsUpdate);
  void AppendRecord(TSaGensen& SaGensen);
  void UpdateRecord(TSaGensen& SaGensen);
  Integer NextId();
  void CopyToCurrent(const TSaGensen& SaGensen);
  // After the employee's row is gone or marked: his dependants, housing loans and life
  // insurance, and the client's consequences.
  void DeleteEmployeeRows(TSaGensen& found);
  // Retired employees included and the three ranges open, through the setters.
  void WidenFilters();
  // Runs Statement with the given text parameters through a bulk query.
  void RunBulk(const String& Statement,
               std::initializer_list<std::pair<const char16_t*, String>> Params = {});

  // The view's parameters, collected by BuildViewSql and bound once the view query has
  // taken the text.
  void AddViewParam(const String& Name, TFieldValue Value);
  void BindViewParams(TFDQuery& View) override;
  String RetireConditions();
  String DelDataCondition();
  String RangeConditions();
  std::vector<String> OrderColumns() const;
  String OrderBy() const;

  TKanyo* FKanyo;
  std::unique_ptr<TSaGensen> FSaGensen;
  TSortOrder FSortOrder = soSecStf;
  bool FNotPrnGensen = false;
  bool FNotPrnBo = false;
  bool FIncludeRetire = true;
  bool FExcludePreRetire = false;
  bool FOnlyRetire = false;
  TDelDataDiv FDelDataDiv = dddNotDel;
  TRange FTargetSecCD = FullRange;
  TRange FTargetStfNo = FullRange;
  TRange FTargetTownCd = FullRange;
  bool FIsFromY41 = false;
  bool FIsSortRetire = false;
  TSetETaxShinkokuDiv FTargetETaxDiv;
  std::vector<std::pair<String, TFieldValue>> FViewParams;
};
