/*
 * Builds the SQL view of SAGENSEN from the filter properties, turns its rows into TSaGensen
 * records, and writes, deletes and bulk-edits rows. BuildViewSql turns the stored filters into
 * text and collects their parameters in FViewParams, which BindViewParams then hands to the query.
 * Lookups use the base class's two queries: a view row carries the joined names, while an edit row
 * has them fetched by separate selects. The record read becomes FSaGensen, the one current record,
 * so a later lookup replaces what an earlier one returned. Write saves single records and depends
 * on a lookup having put the edit query on the right row; the bulk statements change the table
 * without going through records.
 */
#include "BUILD/SOURCE/DBCLASS/Y40SaGensenDBCtrl.h"

#include <vector>

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/SOURCE/DBCLASS/Y40Fuyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40Jyutaku.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40LifeIns.h"
#include "BUILD/SOURCE/DBCLASS/Y40PayData.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"

namespace {

// The view lists BUKA's two columns before those of SAGENSEN.
constexpr Integer ViewOffset = 2;

}  // namespace

// A function-local static: it is created on the first call, and every controller that passes it to
// the base class shares the same object.
TY40TableCounter& SaGensenTableCounter() {
  static TY40TableCounter counter;
  return counter;
}

// ---- The row of SAGENSEN by position, through the record's column table.

namespace {

// Index into the result of PresentGroups. ReadColumns reports on this group, so that ReadRecord
// knows whether it must derive the sort mark itself.
constexpr Integer SortRetireDivGroup = 2;

// The groups that a table of TableColumns columns, read from the query's field Offset on,
// holds: an older version's table lacks the later ones. TableColumns: the columns of the table
// itself, so that the joined columns behind an older table's last column are never taken for
// slip columns.
std::vector<bool> PresentGroups(TFDQuery& Source, Integer Offset, Integer TableColumns) {
  // Group 0 is taken as present without a check; the groups from 1 to NewestGroup are tested one
  // by one. The vector has last + 1 entries so that a group number can index it directly.
  const TY40ColumnTable<TSaGensen>& columns = SaGensenColumns();
  const Integer last = columns.NewestGroup();
  std::vector<bool> present(last + 1);
  present[0] = true;
  for (Integer g = 1; g <= last; ++g) {
    present[g] = columns.IsGroupPresentAt(g, Source, Offset, TableColumns);
  }
  return present;
}

// A group that is missing leaves the record the values of a new record. False when the table
// lacks the stored sort mark.
bool ReadColumns(TSaGensen& SaGensen, TFDQuery& Source, Integer Offset, Integer TableColumns) {
  // The presence flags are worked out once per row read, before ReadAt asks for them group by
  // group.
  const std::vector<bool> present = PresentGroups(Source, Offset, TableColumns);
  SaGensenColumns().ReadAt(SaGensen, Source, Offset, [&](Integer Group) { return present[Group]; });
  return present[SortRetireDivGroup];
}

// The edit query's row is the table's: an older table takes the groups it has.
void WriteColumns(const TSaGensen& SaGensen, TFDQuery& Target) {
  // The edit query selects no joined columns, so the offset is 0 and its field count is the
  // table's own column count.
  const std::vector<bool> present = PresentGroups(Target, 0, Target.FieldCount());
  SaGensenColumns().WriteAt(SaGensen, Target, [&](Integer Group) { return present[Group]; });
}

}  // namespace

// ---- Creation.

TSaGensenDBCtrl::TSaGensenDBCtrl(TKanyo* Kanyo, bool IsOldStyle)
    : TY40DBCtrlBase(Kanyo->DBPath(), SaGensenTableCounter(), u"SAGENSEN", u"ID", IsOldStyle), FKanyo(Kanyo) {
  ReadMaxId();
}

TSaGensenDBCtrl::TSaGensenDBCtrl(TKanyo* Kanyo, bool IsOldStyle, ZOZConnectDataModule& Database)
    : TY40DBCtrlBase(Kanyo->DBPath(), SaGensenTableCounter(), u"SAGENSEN", u"ID", IsOldStyle), FKanyo(Kanyo) {
  // The connection must be shared before ReadMaxId, which is the first database access; in the
  // other order the id would be read over a connection of the controller's own.
  ShareConnectionOf(Database);
  ReadMaxId();
}

// Defined here, where TSaGensen is a complete type: the header only declares it, and the
// unique_ptr member needs the full type to delete the record.
TSaGensenDBCtrl::~TSaGensenDBCtrl() = default;

// ---- Filters and order.

void TSaGensenDBCtrl::SetSortOrder(TSortOrder Value) { SetFilter(FSortOrder, Value); }
// The setters do no more than pass the value to SetFilter; the SQL takes it up when BuildViewSql
// next runs.
void TSaGensenDBCtrl::SetNotPrnGensen(bool Value) { SetFilter(FNotPrnGensen, Value); }
void TSaGensenDBCtrl::SetNotPrnBo(bool Value) { SetFilter(FNotPrnBo, Value); }
void TSaGensenDBCtrl::SetIncludeRetire(bool Value) { SetFilter(FIncludeRetire, Value); }
void TSaGensenDBCtrl::SetExcludePreRetire(bool Value) { SetFilter(FExcludePreRetire, Value); }
void TSaGensenDBCtrl::SetOnlyRetire(bool Value) { SetFilter(FOnlyRetire, Value); }
void TSaGensenDBCtrl::SetDelDataDiv(TDelDataDiv Value) { SetFilter(FDelDataDiv, Value); }
void TSaGensenDBCtrl::SetTargetSecCD(const TRange& Value) { SetFilter(FTargetSecCD, Value); }
void TSaGensenDBCtrl::SetTargetStfNo(const TRange& Value) { SetFilter(FTargetStfNo, Value); }
void TSaGensenDBCtrl::SetTargetTownCd(const TRange& Value) { SetFilter(FTargetTownCd, Value); }
void TSaGensenDBCtrl::SetIsSortRetire(bool Value) { SetFilter(FIsSortRetire, Value); }
void TSaGensenDBCtrl::SetTargetETaxDiv(TSetETaxShinkokuDiv Value) {
  SetFilter(FTargetETaxDiv, Value);
}

// ---- The view.

void TSaGensenDBCtrl::AddViewParam(const String& Name, TFieldValue Value) {
  FViewParams.emplace_back(Name, std::move(Value));
}

// Moves the list out before binding, so FViewParams is empty afterwards and a second call without
// a new BuildViewSql binds nothing. The names must match those in the SQL text, which is why text
// and parameter are added side by side.
void TSaGensenDBCtrl::BindViewParams(TFDQuery& View) {
  const auto params = std::move(FViewParams);
  FViewParams.clear();
  for (const auto& [name, value] : params) View.ParamByName(name).SetValue(value);
}

// Gives conditions that each end in "and", or an empty text. The caller can therefore join them
// without separators, provided that something without a trailing "and" follows. With FOnlyRetire
// the early return leaves the other two retirement filters unread.
String TSaGensenDBCtrl::RetireConditions() {
  if (FOnlyRetire) {
    AddViewParam(u"RetireNormal", TRetireDivToCode(rtNormal));
    AddViewParam(u"RetireDie", TRetireDivToCode(rtDie));
    return u" ( RETIREDIV = :RetireNormal or RETIREDIV = :RetireDie ) and";
  }
  String text;
  // Both conditions below name :RetireInit, so it is added once if either applies, and not at all
  // when neither does, since the text would then lack the parameter.
  if (FExcludePreRetire || !FIncludeRetire) AddViewParam(u"RetireInit", TRetireDivToCode(rtInit));
  if (FExcludePreRetire) {
    // With a MakeYear of 2024 the limit is 31 December 2023: an employee who retired that day is
    // left out, one who retired on 1 January 2024 stays.
    const Integer previousYear = FKanyo->MakeYear().AsInteger() - 1;
    AddViewParam(u"PrevYearEnd",
                 TDateTimeValue{EncodeDate(static_cast<Word>(previousYear), 12, 31)});
    text += u" (( RETIREDIV is Null or RETIREDIV = :RetireInit) or"
            u" ( RETIREDAY is not Null and RETIREDAY > :PrevYearEnd)) and";
  }
  // When FExcludePreRetire is set as well, both conditions apply and this narrower one decides:
  // the retired employees of the current year go too.
  if (!FIncludeRetire) text += u" ( RETIREDIV is Null or RETIREDIV = :RetireInit) and";
  return text;
}

// Follows the same trailing "and" convention as RetireConditions. With dddBoth it gives neither
// text nor parameters.
String TSaGensenDBCtrl::DelDataCondition() {
  if (FDelDataDiv == dddBoth) return u"";
  AddViewParam(u"TransDelete", TTransmitDivToCode(tmdDelete));
  AddViewParam(u"TransBuka", TTransmitDivToCode(tmdBuka));
  if (FDelDataDiv == dddNotDel) {
    // The two inequalities need "and": joined by "or", a slip with one mark would pass through the
    // test for the other.
    return u" NENTRANSMITDIV <> :TransDelete and NENTRANSMITDIV <> :TransBuka and";
  }
  return u" ( NENTRANSMITDIV = :TransDelete or NENTRANSMITDIV = :TransBuka ) and";
}

// The one condition that is present in every view and has no trailing "and", so it closes the
// chain begun by the parts before it. A staff range of 100 to 199 gives "STAFFNO >= (100) and
// STAFFNO <= (199)"; the parentheses keep the minus sign of a negative bound apart from the
// operator.
String TSaGensenDBCtrl::RangeConditions() {
  const auto bounds = [](const String& Column, const TRange& Range) {
    return Column + u" >= (" + IntToStr(Range.StRange) + u") and " + Column + u" <= (" +
           IntToStr(Range.EdRange) + u")";
  };
  // The full range also lists the slips without a report municipality.
  const String townNull = FTargetTownCd == FullRange ? u"KYUHOTOWNCD is Null or " : u"";
  // The parentheses around the municipality part are needed because "and" binds more tightly than
  // "or": without them a Null code would admit a slip whatever the other filters say.
  return u" " + bounds(u"STAFFNO", FTargetStfNo) + u" and " + bounds(u"SA_BUKACD", FTargetSecCD) +
         u" and ( " + townNull + bounds(u"KYUHOTOWNCD", FTargetTownCd) + u" )";
}

// The id last, so that slips equal in every order column keep their places each time the view
// is opened again.
std::vector<String> TSaGensenDBCtrl::OrderColumns() const {
  // Used both for the SQL order and for ViewKeysShape, so the two cannot drift apart when a sort
  // order is changed here.
  std::vector<String> columns;
  // Put first so that it outranks the chosen order: the retired employees form a block of their
  // own, sorted within it like the others.
  if (FIsSortRetire) columns.push_back(u"SORTRETIREDIV");
  switch (FSortOrder) {
    case soTownSecStf:
      columns.insert(columns.end(), {u"KYUHOTOWNCD", u"JUSHOTOWNCD", u"BUKACD", u"STAFFNO"});
      break;
    case soTownStf:
      columns.insert(columns.end(), {u"KYUHOTOWNCD", u"JUSHOTOWNCD", u"STAFFNO"});
      break;
    case soTeiSecStf:
      columns.insert(columns.end(), {u"TEISHUTUDIV", u"BUKACD", u"STAFFNO"});
      break;
    case soSecStf:
      columns.insert(columns.end(), {u"BUKACD", u"STAFFNO"});
      break;
    case soStfSec:
      columns.insert(columns.end(), {u"STAFFNO", u"BUKACD"});
      break;
    // Adds no column, so the slips come in ascending id.
    case soInp:
      break;
  }
  columns.push_back(u"ID");
  return columns;
}

// The default order, soSecStf without the retirement sort, gives " order by BUKACD, STAFFNO, ID".
String TSaGensenDBCtrl::OrderBy() const {
  String text;
  for (const String& column : OrderColumns()) text += (text.empty() ? u" order by " : u", ") + column;
  return text;
}

// The department of the view's order is BUKA's, joined by SA_BUKACD; the full municipality
// range admits every report code, so KYUHOTOWNCD counts only when it is narrowed or ordered by.
std::optional<TY40DBCtrlBase::TViewKeysShape> TSaGensenDBCtrl::ViewKeysShape() {
  // States which columns the order uses and which SAGENSEN columns the view depends on. The id,
  // department and staff number are there from the start because the join and the ranges use them
  // in every view. The conditions below mirror those of BuildViewSql, so a filter added there
  // needs its column here too.
  TViewKeysShape shape{OrderColumns(), {u"ID", u"SA_BUKACD", u"STAFFNO"}};
  const auto dependsOn = [&](bool Condition, std::initializer_list<const char16_t*> Columns) {
    if (Condition) shape.Columns.insert(shape.Columns.end(), Columns.begin(), Columns.end());
  };
  const bool byTown = FSortOrder == soTownSecStf || FSortOrder == soTownStf;
  dependsOn(FNotPrnGensen, {u"PRNGENSENDIV"});
  dependsOn(FNotPrnBo, {u"PRNBODIV"});
  // Holds exactly when RetireConditions gives some text. Both columns are named in all of these
  // cases, although RETIREDAY is compared for FExcludePreRetire alone.
  dependsOn(FOnlyRetire || FExcludePreRetire || !FIncludeRetire, {u"RETIREDIV", u"RETIREDAY"});
  dependsOn(FDelDataDiv != dddBoth, {u"NENTRANSMITDIV"});
  dependsOn(byTown || FTargetTownCd != FullRange, {u"KYUHOTOWNCD"});
  dependsOn(byTown, {u"JUSHOTOWNCD"});
  dependsOn(FSortOrder == soTeiSecStf, {u"TEISHUTUDIV"});
  dependsOn(FIsSortRetire, {u"SORTRETIREDIV"});
  // Asks the same clause builder as BuildViewSql, so a set that yields no condition adds no
  // dependency either.
  dependsOn(!BuildCodeInClause(u"ETAXSHINKOKUDIV", FTargetETaxDiv).empty(), {u"ETAXSHINKOKUDIV"});
  return shape;
}

String TSaGensenDBCtrl::BuildViewSql() {
  // Drops parameters left by an earlier build that was never bound; the new text might not contain
  // their names.
  FViewParams.clear();
  // BUKA is an inner join, so a slip whose department code has no row there is not listed, while
  // the outer join to TOWN keeps a slip without a matching municipality. BUKA must stay first in
  // the select, as ViewOffset and the department name rely on its position.
  String text =
      u"select * from BUKA, SAGENSEN left outer join TOWN on SAGENSEN.KYUHOTOWNCD = TOWN.TOWNCD"
      u" where SAGENSEN.SA_BUKACD = BUKA.BUKACD and";
  if (FNotPrnGensen) {
    AddViewParam(u"PrnGensen", TPrnDivToCode(prdPrn));
    text += u" PRNGENSENDIV <> :PrnGensen and";
  }
  if (FNotPrnBo) {
    AddViewParam(u"PrnBo", TPrnDivToCode(prdPrn));
    text += u" PRNBODIV <> :PrnBo and";
  }
  // The order in which the three calls run is not fixed by the language; that does no harm,
  // because the parameters are bound by name.
  text += RetireConditions() + DelDataCondition() + RangeConditions();
  // A set of states none of which takes part gives no condition.
  const String eTaxStates = BuildCodeInClause(u"ETAXSHINKOKUDIV", FTargetETaxDiv);
  if (!eTaxStates.empty()) text += u" and" + eTaxStates;
  return text + OrderBy();
}

// ---- Reading.

Integer TSaGensenDBCtrl::Count() { return ViewCount(); }

// The new record is filled before it replaces the current one, so an exception while reading
// leaves the old record in place. On success the pointer returned by the previous call is no
// longer valid.
TSaGensen* TSaGensenDBCtrl::List(Integer i) {
  if (!MoveViewTo(i)) return nullptr;
  auto record = std::make_unique<TSaGensen>(FKanyo);
  ReadRecord(*record, qryView(), ViewOffset);
  FSaGensen = std::move(record);
  return FSaGensen.get();
}

// Turns the result of LocateId or LocateKeys into a record. The source tells which query stands on
// the row: the view's row has the joined columns, the edit row starts at field 0 and needs
// ReadJoinedNames. When nothing was located, the current record is left as it was.
TSaGensen* TSaGensenDBCtrl::ReadLocated(TY40RowSource Source) {
  if (Source == TY40RowSource::rsNone) return nullptr;
  auto record = std::make_unique<TSaGensen>(FKanyo);
  if (Source == TY40RowSource::rsView) {
    ReadRecord(*record, qryView(), ViewOffset);
  } else {
    ReadRecord(*record, qryEdit(), 0);
    ReadJoinedNames(*record);
  }
  FSaGensen = std::move(record);
  return FSaGensen.get();
}

bool TSaGensenDBCtrl::IsIdExist(Integer Id) { return LocateId(Id) != TY40RowSource::rsNone; }

TSaGensen* TSaGensenDBCtrl::IdFind(Integer Id) { return ReadLocated(LocateId(Id)); }

bool TSaGensenDBCtrl::IsNoExist(Integer SecCd, Integer StfNo) {
  return LocateKeys(u"SA_BUKACD;STAFFNO", {static_cast<Int64>(SecCd), static_cast<Int64>(StfNo)}) !=
         TY40RowSource::rsNone;
}

TSaGensen* TSaGensenDBCtrl::NoFind(Integer SecCd, Integer StfNo) {
  return ReadLocated(
      LocateKeys(u"SA_BUKACD;STAFFNO", {static_cast<Int64>(SecCd), static_cast<Int64>(StfNo)}));
}

// The print, deletion-mark and e-filing filters keep their values, so the view can still leave
// slips out after this.
void TSaGensenDBCtrl::WidenFilters() {
  SetIncludeRetire(true);
  SetExcludePreRetire(false);
  SetOnlyRetire(false);
  SetTargetSecCD(FullRange);
  SetTargetStfNo(FullRange);
  SetTargetTownCd(FullRange);
}

bool TSaGensenDBCtrl::IsBukaCdExist(Integer BukaCd) {
  WidenFilters();
  OpenQueries();
  if (!qryView().Locate(u"BUKACD", static_cast<Int64>(BukaCd))) return false;
  // Moves the edit query to the same slip, so that both cursors agree.
  qryEdit().Locate(u"ID", qryView().FieldByName(u"ID").Value());
  return true;
}

// The edit query is placed on the staff number whatever the answer, and its own result is not
// used; the view alone decides, so a slip hidden by the filters does not count.
bool TSaGensenDBCtrl::CanWrite(Integer StfNo) {
  OpenQueries();
  qryEdit().Locate(u"STAFFNO", static_cast<Int64>(StfNo));
  return !qryView().Locate(u"STAFFNO", static_cast<Int64>(StfNo));
}

// The queries must be open even when Source is the view, because the edit query's field count
// tells where the table's own columns end.
void TSaGensenDBCtrl::ReadRecord(TSaGensen& SaGensen, TFDQuery& Source, Integer Offset) {
  OpenQueries();
  // Without the stored sort mark it is derived from the retirement state: rtNormal and rtDie give
  // srtTaishoku, anything else srtZaishoku.
  if (!ReadColumns(SaGensen, Source, Offset, qryEdit().FieldCount())) {
    const bool retired = SaGensen.FRetireDiv == rtNormal || SaGensen.FRetireDiv == rtDie;
    SaGensen.FSortRetireDiv = retired ? srtTaishoku : srtZaishoku;
  }
  // The offset also tells that Source is the joined view. Fields(1) is then BUKA's second column,
  // since BUKA's columns come first.
  if (Offset == ViewOffset) {
    SaGensen.FBukaName = Source.Fields(1).AsWideString();
    SaGensen.FTownName = Source.FieldByName(u"TOWNNAME").AsWideString();
  }
  // A record just read counts as unchanged, so writing it back does nothing until it is marked
  // altered.
  SaGensen.FWriteMode = wmUpdate;
  SaGensen.FIsAlt = false;
}

// Clears both names first, so a Null code or a code without a row leaves an empty name. A
// temporary query is used so that the cursors of the view and the edit query do not move.
void TSaGensenDBCtrl::ReadJoinedNames(TSaGensen& SaGensen) {
  const std::unique_ptr<TFDQuery> query = FBConnect().CreateTmpQuery();
  SaGensen.FBukaName.clear();
  SaGensen.FTownName.clear();
  if (!SaGensen.FBukaCd.IsNull()) {
    query->SQL().SetText(u"select * from BUKA where BUKACD = :BukaCd");
    query->ParamByName(u"BukaCd").SetAsInteger(SaGensen.FBukaCd.AsInteger());
    query->Open();
    if (!query->IsEmpty()) SaGensen.FBukaName = query->Fields(1).AsWideString();
    query->Close();
  }
  // The stored code itself, the marker included, as the view joins it.
  const TQvNum& townCd = SaGensen.FKyuhoTownCd;
  if (!townCd.IsNull()) {
    query->SQL().SetText(u"select TOWNNAME from TOWN where TOWNCD = :TownCd");
    query->ParamByName(u"TownCd").SetAsInteger(townCd.AsInteger());
    query->Open();
    if (!query->IsEmpty()) SaGensen.FTownName = query->Fields(0).AsWideString();
    query->Close();
  }
}

// ---- Writing.

void TSaGensenDBCtrl::SaveRecord(TSaGensen& SaGensen, bool IsUpdate) {
  // The date is set in the record before its columns are written, so the row and the caller's
  // record hold the same one.
  SaveEditRow(IsUpdate, [&](TFDQuery& Edit) {
    SaGensen.FLastUpDate.SetDateTime(Date());
    WriteColumns(SaGensen, Edit);
  });
}

Integer TSaGensenDBCtrl::NextId() {
  // The callback stores the raised mark with the client. As the mark counts besides the table, the
  // id of a deleted last slip is not given out again.
  return NextIdFromTableAndMark(FKanyo->SaMaxId(), [this](const TQvNum& Mark) {
    FKanyo->SetSaMaxId(Mark);
  });
}

void TSaGensenDBCtrl::AppendRecord(TSaGensen& SaGensen) {
  // With FIsChgWMode the record brings its own id, and the client's mark is left alone.
  if (!SaGensen.FIsChgWMode) {
    TQvNum id;
    id.SetAsInteger(NextId());
    SaGensen.SetId(id);
  }
  SaveRecord(SaGensen, false);
  FKanyo->SetStaffCnt(-1);
}

void TSaGensenDBCtrl::UpdateRecord(TSaGensen& SaGensen) {
  // The id check comes first for its side effect: it puts the edit query on the row that
  // SaveRecord then rewrites.
  if (!IsIdExist(SaGensen.Id().AsInteger()) || !SaGensen.IsAlt()) return;
  SaveRecord(SaGensen, true);
}

// Assigns into the existing object instead of replacing it, so pointers to the current record
// survive a Write, though their contents change. If Write was given the current record itself,
// this is a self-assignment.
void TSaGensenDBCtrl::CopyToCurrent(const TSaGensen& SaGensen) {
  if (!FSaGensen) FSaGensen = std::make_unique<TSaGensen>(FKanyo);
  FSaGensen->Assign(&SaGensen);
}

void TSaGensenDBCtrl::Write(TSaGensen* SaGensen) {
  if (SaGensen == nullptr) return;
  // An update leaves the client's linked totals as they are; the append branch alone asks for
  // their recalculation.
  if (SaGensen->WriteMode() == wmUpdate) {
    UpdateRecord(*SaGensen);
  } else {
    AppendRecord(*SaGensen);
    ResetKanyoLinkedTotals(FKanyo);
    FKanyo->SetIsChangeSaGensen(lcNeedCalc);
  }
  if (IsOldStyle()) CloseQueries();
  // Reached only if nothing threw, so after a failed write the record keeps its mode and its
  // altered mark.
  SaGensen->FWriteMode = wmUpdate;
  SaGensen->FIsAlt = false;
  CopyToCurrent(*SaGensen);
}

void TSaGensenDBCtrl::Delete(TSaGensen* SaGensen) {
  if (SaGensen == nullptr) return;
  // Read before IdFind replaces the current record, which SaGensen may be.
  const Integer id = SaGensen->Id().AsInteger();
  // IdFind also places the edit query on the row, which DeleteEditRow depends on. From here on
  // found must be used, as SaGensen may already be gone.
  TSaGensen* found = IdFind(id);
  if (found == nullptr) return;
  DeleteEditRow();
  DeleteEmployeeRows(*found);
}

// Takes the record as read from the table. It stays usable after the row is deleted, because the
// current record is an object in memory.
void TSaGensenDBCtrl::DeleteEmployeeRows(TSaGensen& found) {
  found.FuyoDBCtrl().DeleteAll(false);
  TJyutakuDBCtrl(FKanyo, true).DelStf(&found);
  TLifeInsDBCtrl(FKanyo, true).DelStf(&found);
  FKanyo->SetStaffCnt(-1);
  ResetKanyoLinkedTotals(FKanyo);
  FKanyo->SetIsChangeSaGensen(lcNeedCalc);
}

void TSaGensenDBCtrl::Restore(TSaGensen* gensen) {
  if (gensen == nullptr) return;
  // Write skips an update that is not marked altered, so the mark is forced here.
  gensen->FIsAlt = true;
  gensen->FeTaxShinkokuDiv = etsSame;
  gensen->FFirstSendMargeDiv = fsmNoAction;
  Write(gensen);
}

// ---- The roll-over into the next year.

void TSaGensenDBCtrl::ExecNextYear(bool ClrKojo, bool ClrRetire, bool ClrSummary,
                                   bool ClrPayData) {
  CloseQueries();
  if (ClrRetire) {
    DelRet40to41(drPrevYear);
    CountOwnChange();
  }
  WidenFilters();
  // The count is taken once before the loop, while List fetches each slip by its place in the
  // view.
  const Integer count = Count();
  for (Integer i = 0; i < count; ++i) {
    TSaGensen* record = List(i);
    if (record == nullptr) continue;
    record->ExecNextYear(ClrKojo, ClrSummary, ClrPayData, FIsFromY41);
    // Here record is the current record, and it remains valid through the write.
    Write(record);
  }
  CountOwnChange();
}

// Removes or marks retired employees by day of retirement. For a MakeYear of 2024, drThisYear
// covers days after 31 December 2022 and before 1 January 2024, that is the whole of 2023;
// drPrevYear covers those before 1 January 2023. drAll sets no window, so a slip without a
// retirement day is included as well.
void TSaGensenDBCtrl::DelRet40to41(TDelRetDiv DelRetDiv) {
  if (DelRetDiv == drNone) return;
  String window;
  TDateTime before = 0;
  TDateTime after = 0;
  if (DelRetDiv != drAll) {
    const Integer year = FKanyo->MakeYear().AsInteger();
    if (DelRetDiv == drThisYear) {
      window = u" and (SAGENSEN.RETIREDAY < :Before) and (SAGENSEN.RETIREDAY > :After)";
      before = EncodeDate(static_cast<Word>(year), 1, 1);
      after = EncodeDate(static_cast<Word>(year - 2), 12, 31);
    } else {
      window = u" and (SAGENSEN.RETIREDAY < :Before)";
      before = EncodeDate(static_cast<Word>(year - 1), 1, 1);
    }
  }
  const String retired =
      u"((SAGENSEN.RETIREDIV = '1') or (SAGENSEN.RETIREDIV = '2'))" + window;
  const String untransmitted = u" (select SAGENSEN.ID from SAGENSEN where"
                               u" (SAGENSEN.NENTRANSMITDIV = '0') and " + retired + u")";
  std::vector<String> statements;
  if (IsNotServerEditionExe()) {
    // Payments and dependants go before the slips, because their ids come from a select on
    // SAGENSEN; once the slips were gone, that select would find nothing.
    statements.push_back(u"delete from PAYDATA where PAYDATA.MEMID in" + untransmitted);
  }
  statements.push_back(u"delete from FUYO where FUYO.MEMID in" + untransmitted);
  statements.push_back(u"delete from SAGENSEN where (SAGENSEN.NENTRANSMITDIV = '0') and " +
                       retired);
  // Must come last: run before the deletes, it would change the '0' marks they look for, and the
  // untransmitted slips would stay.
  statements.push_back(u"update SAGENSEN set NENTRANSMITDIV = '9' where"
                       u" (SAGENSEN.NENTRANSMITDIV <> '8') and " + retired);

  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  TFDConnection& connection = FBConnect().ADCommonConnection();
  connection.StartTransaction();
  try {
    for (const String& statement : statements) {
      query->SQL().SetText(statement);
      // A parameter is set only if the window text contains it: :Before in both limited windows,
      // :After for drThisYear alone.
      if (DelRetDiv != drAll) query->ParamByName(u"Before").SetAsDateTime(before);
      if (DelRetDiv == drThisYear) query->ParamByName(u"After").SetAsDateTime(after);
      query->ExecSQL();
    }
    connection.Commit();
  } catch (...) {
    // The exception passes on after the rollback, so the counter and the client's totals below are
    // touched only when the deletion took effect.
    connection.Rollback();
    throw;
  }
  CountOwnChange();
  ResetKanyoLinkedTotals(FKanyo);
  FKanyo->SetIsChangeSaGensen(lcNeedCalc);
}

// Widens no filter, so slips outside the current view keep their deductions. The clearing is done
// on a copy, and Write then carries the result into the current record.
void TSaGensenDBCtrl::ClearKojo() {
  CloseQueries();
  const Integer count = Count();
  for (Integer i = 0; i < count; ++i) {
    const TSaGensen* record = List(i);
    if (record == nullptr) continue;
    TSaGensen copy(FKanyo);
    copy.Assign(record);
    copy.ClearKojo();
    Write(&copy);
  }
}

// ---- Employees and bulk operations.

namespace {

// Two Null codes are equal and a Null differs from any number: Null and 5 give false, 5 and 5
// true. Testing for Null first keeps AsInteger away from an empty value.
bool SameCode(const TQvNum& a, const TQvNum& b) {
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull();
  return a.AsInteger() == b.AsInteger();
}

}  // namespace

// Binds the values as text and runs the statement once. It moves no counter and resets no totals;
// a caller that needs this does it afterwards.
void TSaGensenDBCtrl::RunBulk(const String& Statement,
                              std::initializer_list<std::pair<const char16_t*, String>> Params) {
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  query->SQL().SetText(Statement);
  for (const auto& [name, value] : Params) query->ParamByName(name).SetAsString(value);
  query->ExecSQL();
}

void TSaGensenDBCtrl::DelStf(TSaGensen* SaGensen) {
  if (SaGensen == nullptr) return;
  const Integer id = SaGensen->Id().AsInteger();
  TSaGensen* found = IdFind(id);
  if (found == nullptr) return;
  // Payments are removed here because DeleteEmployeeRows, shared with Delete, does not touch them.
  TPayDataDBCtrl(FKanyo, true, false).DelStf(found);
  if (found->NenTransmitDiv() != tmdInit) {
    TSaGensen marked(FKanyo);
    marked.Assign(found);
    marked.SetNenTransmitDiv(tmdDelete);
    // Write assigns into the current record, so found stays valid for the last step and then holds
    // the marked slip.
    Write(&marked);
    CountOwnChange();
  } else {
    DeleteEditRow();
  }
  DeleteEmployeeRows(*found);
}

// Removes slip rows alone, by one statement for both marks; dependants and payments are not
// touched.
void TSaGensenDBCtrl::DeleteDelStf() {
  NoteUncountedChange();
  const std::unique_ptr<TFDQuery> query = FBConnect().CreateTmpQuery();
  query->SQL().SetText(
      u"delete from SAGENSEN where (NENTRANSMITDIV = :Buka) or (NENTRANSMITDIV = :Del)");
  query->ParamByName(u"Buka").SetAsString(TTransmitDivToCode(tmdBuka));
  query->ParamByName(u"Del").SetAsString(TTransmitDivToCode(tmdDelete));
  query->ExecSQL();
}

void TSaGensenDBCtrl::ChgBukaCd(TSaGensen* value) {
  if (value == nullptr) return;
  // The lookups below replace the current record, which value may be: it is held aside and
  // made the current record again, so that the caller's record stays valid.
  std::unique_ptr<TSaGensen> keepValue;
  if (value == FSaGensen.get()) keepValue = std::move(FSaGensen);
  // Covers the early returns and exceptions: on each way out the record held aside becomes the
  // current one again.
  const auto giveBack = ScopeExit([&] {
    if (keepValue) FSaGensen = std::move(keepValue);
  });
  // The id and the new department are copied before the lookup. The slip found still has the
  // department stored in the table, and the comparison needs both.
  const Integer id = value->Id().AsInteger();
  const TQvNum newBukaCd = value->BukaCd();
  const TSaGensen* found = IdFind(id);
  if (found == nullptr || SameCode(found->BukaCd(), newBukaCd)) return;
  if (found->NenTransmitDiv() != tmdInit) {
    TSaGensen moved(FKanyo);
    moved.Assign(found);
    // No id, append mode and FIsChgWMode off together make AppendRecord give the copy a new id.
    // Its department is still the old one, as it was copied from the table's row.
    moved.SetId(TQvNum());
    moved.FWriteMode = wmAppend;
    moved.FIsChgWMode = false;
    moved.SetNenTransmitDiv(tmdBuka);
    Write(&moved);
  }
  // Looked up again because writing the copy has overwritten the current record, to which found
  // points, with the copy's id and mark.
  found = IdFind(id);
  if (found == nullptr) return;
  TSaGensen copy(FKanyo);
  copy.Assign(found);
  copy.SetBukaCd(newBukaCd);
  copy.SetNenTransmitDiv(tmdInit);
  value->SetNenTransmitDiv(tmdInit);
  Write(&copy);
  TPayDataDBCtrl(FKanyo, true, false).ClrTrnDiv(&copy);
  // Done before CopyToCurrent so that the caller's object itself receives the moved slip; the
  // guard above then finds nothing left to give back.
  if (keepValue) FSaGensen = std::move(keepValue);
  CopyToCurrent(copy);
}

void TSaGensenDBCtrl::SetAllFinTran() {
  RunBulk(u"update SAGENSEN set NENTRANSMITDIV = :NenTran, MONTRANSMITDIV = :MonTran"
          u" where (NENSTATE = '1')",
          {{u"NenTran", TTransmitDivToCode(tmdFinTran)},
           {u"MonTran", TTransmitDivToCode(tmdFinTran)}});
  CountOwnChange();
}

// The recount changes the current record in place, and Write saves it if it is marked altered.
void TSaGensenDBCtrl::CntFuyoAll() {
  WidenFilters();
  const Integer count = Count();
  for (Integer i = 0; i < count; ++i) {
    TSaGensen* record = List(i);
    if (record == nullptr) continue;
    record->CntFuyo(false);
    Write(record);
  }
}

void TSaGensenDBCtrl::SetStaffCnt(Integer& iToroku, Integer& iCalc, Integer& iTran,
                                  Integer& iNotTran, Integer& iBast) {
  iToroku = 0;
  iCalc = 0;
  iTran = 0;
  iNotTran = 0;
  iBast = 0;
  WidenFilters();
  // Each count stays below Count, so none can overflow.
  const Integer count = Count();
  for (Integer i = 0; i < count; ++i) {
    const TSaGensen* record = List(i);
    if (record == nullptr) continue;
    ++iToroku;
    // A slip that is not adjusted counts in iToroku and nowhere else.
    if (!record->NenState()) continue;
    ++iCalc;
    if (record->NenTransmitDiv() == tmdFinTran) ++iTran;
    if (record->BastDiv() == bsdOk) ++iBast;
  }
  // Keeps iCalc equal to iTran plus iNotTran: with 10 slips listed, 7 adjusted and 4 of these
  // transmitted, iNotTran is 3. iBast is counted independently of transmission.
  iNotTran = iCalc - iTran;
}

void TSaGensenDBCtrl::ClrNenState() { RunBulk(u"update SAGENSEN set NENSTATE = '0'"); }

void TSaGensenDBCtrl::UpdateAllJuminzeiDiv(TJuminzeiDiv value) {
  // The reason is emptied in the same statement, so no row can end up with jdSp and an old reason
  // if the update fails.
  RunBulk(value == jdSp
              ? u"update SAGENSEN set JUMINZEIDIV = :Juminzei, FUTSUCHOSHU_REASON = null"
              : u"update SAGENSEN set JUMINZEIDIV = :Juminzei",
          {{u"Juminzei", TJuminzeiDivToCode(value)}});
  FKanyo->SetIsChangeSaGensen(lcNeedCalc);
}

void TSaGensenDBCtrl::UpdateAllBastDiv(TBastDiv value) {
  RunBulk(u"update SAGENSEN set BASTDIV = :Bast", {{u"Bast", TBastDivToCode(value)}});
}

void TSaGensenDBCtrl::UpdateAllBioDiv(TBioDiv value) {
  RunBulk(u"update SAGENSEN set BIODIV = :Bio", {{u"Bio", TBioDivToCode(value)}});
}

// Queries the table directly, so the view's filters have no influence on the answer.
bool TSaGensenDBCtrl::IsTaishokuAndTokuchoStaffExist(TStringList* idList) {
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  query->SQL().SetText(
      u"select * from SAGENSEN where (RETIREDAY is not null)"
      u" and ((RETIREDIV = :Normal) or (RETIREDIV = :Die)) and (JUMINZEIDIV = :Sp) order by ID");
  query->ParamByName(u"Normal").SetAsString(TRetireDivToCode(rtNormal));
  query->ParamByName(u"Die").SetAsString(TRetireDivToCode(rtDie));
  query->ParamByName(u"Sp").SetAsString(TJuminzeiDivToCode(jdSp));
  query->Open();
  // Taken before the loop moves the query to its end. The ids are appended, so entries already in
  // idList stay.
  const bool exists = !query->IsEmpty();
  if (idList != nullptr) {
    for (; !query->Eof(); query->Next()) idList->Add(query->Fields(0).AsString());
  }
  query->Close();
  return exists;
}

void TSaGensenDBCtrl::ClearETAndFstDiv() {
  RunBulk(u"update SAGENSEN set ETAXSHINKOKUDIV = :ETDiv, FIRSTSENDMARGEDIV = :FstDiv",
          {{u"ETDiv", TeTaxShinkokuDivToCode(etsInit)},
           {u"FstDiv", TFirstSendMargeDivToCode(fsmInit)}});
}
