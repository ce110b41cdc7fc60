/*
 * Keeps the JYUTAKU rows, the housing deduction entries of the salary slips: a record with change
 * tracking, and a controller that reads, writes and deletes rows and carries them into the next
 * year. Reads go through a view joined with slip and department, or through a single-row query for
 * an id outside that view; both fill the record by one column table. Setters mark the record as
 * altered, and Write stores an existing row only if it is marked. Changes that matter to the slip,
 * as well as appended and deleted rows, set the client's flag for a new calculation.
 */
#include "BUILD/SOURCE/DBCLASS/Y40Jyutaku.h"

#include <algorithm>
#include <array>
#include <map>

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

namespace {

constexpr char16_t JyutakuTable[] = u"JYUTAKU";
constexpr char16_t JyutakuKey[] = u"JYUTAKUID";
constexpr char16_t ShinsaiColumn[] = u"HIGASHINIHONDAISHINSAIDIV";
// The group of the earthquake column, which came with a later version.
constexpr Integer ShinsaiGroup = 1;
// Where the table's columns begin in the view, after the slip id, staff number and
// department code.
constexpr Integer ViewFirstColumn = 3;
// The engine takes at most this many items in one IN list.
constexpr std::size_t MaxInListItems = 1500;

// A day as the number yyyymmdd; 0 for an empty date.
Integer DayKey(const TssDate& Date) { return Date.YYYY() * 10000 + Date.MM() * 100 + Date.DD(); }

// Takes a yyyymmdd number apart: 20110310 gives year 2011, month 3 and day 10. The key must be a
// real day, so the 0 of an empty date must not be passed in.
TDateTime DayOfKey(Integer Key) {
  return EncodeDate(static_cast<Word>(Key / 10000), static_cast<Word>(Key / 100 % 100),
                    static_cast<Word>(Key % 100));
}

// The move-in days, by kind, whose deduction has ended by the change of year.
struct TDeleteRange {
  Integer From;
  Integer To;
  TJyuKojoDiv Kind;
};

// Both ends of a range belong to it. The order of the entries has no effect, since they are joined
// by OR. IsDeleteRange and ExecDeleteEndedRanges both use this table, so the test on a record and
// the delete in the database follow the same rule.
constexpr std::array<TDeleteRange, 11> DeleteRanges = {{
    {20010701, 20011231, jkdhonsoku},
    {20020101, 20021231, jkdhonsoku},
    {20070401, 20071231, jkdTokuteizoukaitiku},
    {20030101, 20031231, jkdhonsoku},
    {20080101, 20081231, jkdTokuteizoukaitiku},
    {19990101, 19991231, jkdhonsoku},
    {20040101, 20041231, jkdhonsoku},
    {20090101, 20091231, jkdTokuteizoukaitiku},
    {20000101, 20001231, jkdhonsoku},
    {20050101, 20051231, jkdhonsoku},
    {20100101, 20101231, jkdTokuteizoukaitiku},
}};

// The earthquake rule: a home moved into by this day is an old one, one moved into after it
// and by the last day a new one.
constexpr Integer ShinsaiOldHomeLastDay = 20110310;
// A home moved into after this day counts neither as old nor as new.
constexpr Integer ShinsaiNewHomeLastDay = 20190630;

// What was found among one employee's marked homes. The marks stay only if both flags are set.
struct TShinsaiHomes {
  bool Old = false;
  bool New = false;
};

// The text ends in AND, so another condition must follow it in the statement.
String JoinCondition(const String& LeftTable, const String& LeftColumn, const String& RightTable,
                     const String& RightColumn) {
  return LeftTable + u"." + LeftColumn + u" = " + RightTable + u"." + RightColumn + u" AND ";
}

// The columns end in a comma because JyutakuSortLine follows directly: soInp with jsLineNo sorts
// by MEMID, LINENO and JYUTAKUID. soTeiSecStf adds no columns, which leaves the entry's own order
// alone.
String SortOrderLine(TSortOrder Order) {
  switch (Order) {
    case soTownSecStf:
    case soSecStf:
      return u"BUKACD,STAFFNO,";
    case soTownStf:
    case soStfSec:
      return u"STAFFNO,BUKACD,";
    case soInp:
      return u"MEMID,";
    case soTeiSecStf:
      break;
  }
  return u"";
}

// The id ends every order, so that entries equal in the order's columns keep their places
// each time the view is opened again.
String JyutakuSortLine(TJyutakuSort Sort) {
  switch (Sort) {
    case jsKyojyuDate:
      return u"JYUTAKU.KYOJYUDATE,JYUTAKU.JYUTAKUID";
    case jsJyutakuId:
      return u"JYUTAKU.JYUTAKUID";
    case jsLineNo:
      break;
  }
  return u"JYUTAKU.LINENO,JYUTAKU.JYUTAKUID";
}

// Any error reading the mark gives False, as an unreadable mark counts as none.
TBool ReadShinsaiMark(const TField& Field) {
  TBool mark = blFalse;
  try {
    FieldToTBool(mark, Field, blFalse);
  } catch (const EConvertError&) {
    mark = blFalse;
  }
  return mark;
}

using C = TY40Columns<TJyutaku>;
using T = TJyutaku;

}  // namespace

// The columns of JYUTAKU in table order.
struct TJyutakuColumns {
  // The order here is the order in which columns are read by position. BuildViewSql must list the
  // same columns in the same order from ViewFirstColumn on, so a new column has to be added in
  // both places.
  static const TY40ColumnTable<TJyutaku>& Table() {
    static const TY40ColumnTable<TJyutaku> table({
        C::Int<&T::FJyutakuID>(u"JYUTAKUID"),
        C::Int<&T::FMemId>(u"MEMID"),
        C::Int<&T::FLineNo>(u"LINENO"),
        C::Code<&T::FJyuKojoDiv, jkdInit>(u"JYUKOJODIV"),
        C::Date<&T::FKyojyuDate>(u"KYOJYUDATE"),
        C::Curr<&T::FJyutaku_Zan>(u"JYUTAKU_ZAN"),
        C::Curr<&T::FTokutei_Gak>(u"TOKUTEI_GAK"),
        C::Custom<&T::FHigashinihonDaishinsaiDiv>(
            ShinsaiColumn,
            [](T& r, const TField& f) { r.FHigashinihonDaishinsaiDiv = ReadShinsaiMark(f); },
            [](const T& r, TField& f) { TBoolToField(f, r.FHigashinihonDaishinsaiDiv); },
            ShinsaiGroup),
        C::Code<&T::FTokuteiShutokuDiv, jtsInit>(u"TOKUTEI_SHUTOKUDIV"),
        C::Code<&T::FTokuteiKind, jtkInit>(u"TOKUTEI_KIND"),
    }, &T::FReadImage);
    return table;
  }
};

const TY40ColumnTable<TJyutaku>& JyutakuColumns() { return TJyutakuColumns::Table(); }

TY40TableCounter& JyutakuTableCounter() {
  static TY40TableCounter counter;
  return counter;
}

// ---- TJyutaku

TJyutaku::TJyutaku(TKanyo* Kanyo) : FKanyo(Kanyo) {}

TJyutaku::~TJyutaku() = default;

// Copies the write mode, the altered mark and the client along with the columns, so a copy of an
// altered record is still due for writing. The setters are not used, so the client is not marked.
// Null and the record itself are ignored.
void TJyutaku::Assign(const TJyutaku* Source) {
  if (Source == nullptr || Source == this) return;
  FWriteMode = Source->FWriteMode;
  FIsAlt = Source->FIsAlt;
  FKanyo = Source->FKanyo;
  JyutakuColumns().Copy(*this, *Source);
}

// A record may have no client, and then there is nothing to mark. An equal value leaves the
// client's flag as it is.
void TJyutaku::SlipNeedsCalc(bool Changed) {
  if (Changed && FKanyo != nullptr) FKanyo->SetIsChangeSaGensen(lcNeedCalc);
}

void TJyutaku::SetJyutakuId(const TQvNum& Value) { AssignNumChanged(FJyutakuID, Value, FIsAlt); }

void TJyutaku::SetMemId(const TQvNum& Value) {
  bool changed = false;
  AssignNumChanged2(FMemId, Value, FIsAlt, changed);
  SlipNeedsCalc(changed);
}

// The line number marks only the record as altered; no new slip calculation is asked for. The same
// goes for the id, Tokutei_Gak and the earthquake mark.
void TJyutaku::SetLineNo(const TQvNum& Value) { AssignNumChanged(FLineNo, Value, FIsAlt); }

void TJyutaku::SetJyuKojoDiv(TJyuKojoDiv Value) {
  bool changed = false;
  AssignByteChanged(FJyuKojoDiv, changed, Value);
  // The change is first caught in a local and then joined in with OR, so an equal value cannot
  // wipe out the mark left by an earlier change.
  FIsAlt = FIsAlt || changed;
  SlipNeedsCalc(changed);
}

void TJyutaku::SetKyojyuDate(const TssDate& Value) {
  bool changed = false;
  AssignDateChanged2(FKyojyuDate, Value, FIsAlt, changed);
  SlipNeedsCalc(changed);
}

void TJyutaku::SetJyutaku_Zan(const TQvNum& Value) {
  bool changed = false;
  AssignNumChanged2(FJyutaku_Zan, Value, FIsAlt, changed);
  SlipNeedsCalc(changed);
}

void TJyutaku::SetTokutei_Gak(const TQvNum& Value) {
  AssignNumChanged(FTokutei_Gak, Value, FIsAlt);
}

void TJyutaku::SetHigashinihonDaishinsaiDiv(bool Value) {
  AssignTBoolChanged(FHigashinihonDaishinsaiDiv, FIsAlt, Value);
}

void TJyutaku::SetTokuteiShutokuDiv(TJyuTokuteiShutokuDiv Value) {
  bool changed = false;
  AssignByteChanged(FTokuteiShutokuDiv, changed, Value);
  FIsAlt = FIsAlt || changed;
  SlipNeedsCalc(changed);
}

void TJyutaku::SetTokuteiKind(TJyuTokuteiKind Value) {
  bool changed = false;
  AssignByteChanged(FTokuteiKind, changed, Value);
  FIsAlt = FIsAlt || changed;
  SlipNeedsCalc(changed);
}

// An entry is complete with slip, kind, move-in day and balance. The balance must merely be
// present, so 0 passes; the line number and Tokutei_Gak are not asked for.
bool TJyutaku::TourokuCheck() const {
  return !FMemId.IsNull() && FJyuKojoDiv != jkdInit && !FKyojyuDate.IsEmpty() &&
         !FJyutaku_Zan.IsNull();
}

bool TJyutaku::IsDeleteRange() const {
  // An empty date has the key 0 and falls in no range. 20010815 lies in the first range and
  // answers true for jkdhonsoku, but false for any other kind.
  const Integer day = DayKey(FKyojyuDate);
  return std::any_of(DeleteRanges.begin(), DeleteRanges.end(), [&](const TDeleteRange& range) {
    return range.From <= day && day <= range.To && range.Kind == FJyuKojoDiv;
  });
}

// ---- TJyutakuDBCtrl

TJyutakuDBCtrl::TJyutakuDBCtrl(TKanyo* Kanyo, bool IsOldStyle)
    : TY40DBCtrlBase(Kanyo->DBPath(), JyutakuTableCounter(), JyutakuTable, JyutakuKey,
                     IsOldStyle),
      FKanyo(Kanyo),
      FTargetSecCD(FullRange),
      FTargetStfNo(FullRange) {
  // The client must not be null, as its DBPath has already been read for the base class.
  ReadMaxId();
  const std::unique_ptr<TFDQuery> probe = FBConnect().CreateTmpQuery();
  // The condition 1 = 0 yields no rows but still the list of columns, which is enough to learn
  // whether this table has the earthquake column.
  probe->Open(SqlSelectWhereOrdered(JyutakuTable, JyutakuKey, u"1 = 0"));
  FHasShinsaiColumn = probe->FindField(ShinsaiColumn) != nullptr;
}

TJyutakuDBCtrl::~TJyutakuDBCtrl() = default;

void TJyutakuDBCtrl::SetSortOrder(TSortOrder Value) { SetFilter(FSortOrder, Value); }
void TJyutakuDBCtrl::SetJyutakuSort(TJyutakuSort Value) { SetFilter(FJyutakuSort, Value); }
void TJyutakuDBCtrl::SetTargetSecCD(const TRange& Value) { SetFilter(FTargetSecCD, Value); }
void TJyutakuDBCtrl::SetTargetStfNo(const TRange& Value) { SetFilter(FTargetStfNo, Value); }

String TJyutakuDBCtrl::BuildViewSql() {
  // An older table lacks the earthquake column: NULL keeps the view's positions.
  const String shinsai = FHasShinsaiColumn
                             ? String(u"JYUTAKU.") + ShinsaiColumn + u","
                             : String(u"CAST(NULL AS VARCHAR(1)) ") + ShinsaiColumn + u",";
  // The inner joins leave out entries without a slip and slips without their department. Slip id,
  // staff number and department code take positions 0 to 2; JYUTAKUID stands at 3, the earthquake
  // column at 10 and TOKUTEI_KIND at 12.
  return JoinSqlLines({u" SELECT",
                       u"SAGENSEN.ID SaGensenId,",
                       u"SAGENSEN.STAFFNO,",
                       u"BUKA.BUKACD,",
                       u"JYUTAKU.JYUTAKUID JyutakuId,",
                       u"JYUTAKU.MEMID,",
                       u"JYUTAKU.LINENO,",
                       u"JYUTAKU.JYUKOJODIV,",
                       u"JYUTAKU.KYOJYUDATE,",
                       u"JYUTAKU.JYUTAKU_ZAN,",
                       u"JYUTAKU.TOKUTEI_GAK,",
                       shinsai,
                       u"JYUTAKU.TOKUTEI_SHUTOKUDIV,",
                       u"JYUTAKU.TOKUTEI_KIND",
                       u" FROM",
                       u"JYUTAKU,",
                       u"SAGENSEN,",
                       u"BUKA",
                       u" WHERE",
                       JoinCondition(u"SAGENSEN", u"ID", u"JYUTAKU", u"MEMID"),
                       JoinCondition(u"SAGENSEN", u"SA_BUKACD", u"BUKA", u"BUKACD"),
                       u"SAGENSEN.STAFFNO >=  :StStfNo  and",
                       u"SAGENSEN.STAFFNO <=  :EdStfNo  and",
                       u"BUKA.BUKACD >=  :StSecCd  and",
                       u"BUKA.BUKACD <=  :EdSecCd",
                       u" ORDER BY",
                       SortOrderLine(FSortOrder),
                       JyutakuSortLine(FJyutakuSort)});
}

// Both ends of the staff and department ranges are inclusive. A parameter that the statement does
// not have is passed over.
void TJyutakuDBCtrl::BindViewParams(TFDQuery& View) {
  const TFDParams& params = View.Params();
  const auto bind = [&](const String& Name, Integer Value) {
    if (TFDParam* param = params.FindParam(Name)) param->SetAsInteger(Value);
  };
  bind(u"StStfNo", FTargetStfNo.StRange);
  bind(u"EdStfNo", FTargetStfNo.EdRange);
  bind(u"StSecCd", FTargetSecCD.StRange);
  bind(u"EdSecCd", FTargetSecCD.EdRange);
}

void TJyutakuDBCtrl::ReadRecord(TJyutaku& Jyutaku, TFDQuery& Query, Integer First,
                                bool HasShinsaiColumn) {
  // Without the earthquake column the columns after it stand one place earlier.
  JyutakuColumns().ReadAt(Jyutaku, Query, First, [HasShinsaiColumn](Integer Group) {
    return Group != ShinsaiGroup || HasShinsaiColumn;
  });
  // The field was not read in this case, so it gets a fixed value and keeps nothing from a row
  // read earlier into the same record.
  if (!HasShinsaiColumn) Jyutaku.FHigashinihonDaishinsaiDiv = blFalse;
  // A record fresh from the database counts as unaltered and as existing, so Write leaves it alone
  // until a setter changes it.
  Jyutaku.FIsAlt = false;
  Jyutaku.FWriteMode = wmUpdate;
}

void TJyutakuDBCtrl::ReadViewRecord(TJyutaku& Jyutaku) {
  // The answer is true even for an older table, because the view supplies NULL in place of the
  // missing column.
  ReadRecord(Jyutaku, qryView(), ViewFirstColumn, true);
}

// The former current record is destroyed here, so a pointer from List or IdFind holds only until
// the next successful call of either. The controller owns the record; callers who need it longer
// must Assign it to one of their own.
TJyutaku& TJyutakuDBCtrl::NewCurrentRecord() {
  FJyutaku = std::make_unique<TJyutaku>(FKanyo);
  return *FJyutaku;
}

Integer TJyutakuDBCtrl::Count() { return ViewCount(); }

TJyutaku* TJyutakuDBCtrl::List(Integer Index) {
  // An index that the view cannot be moved to gives null and leaves the current record standing.
  if (!MoveViewTo(Index)) return nullptr;
  TJyutaku& jyutaku = NewCurrentRecord();
  ReadViewRecord(jyutaku);
  return &jyutaku;
}

bool TJyutakuDBCtrl::IsIdExist(Integer JyutakuId) {
  return LocateId(JyutakuId) != TY40RowSource::rsNone;
}

// An id can exist in the table and still be missing from the view, through the ranges or the
// joins. Such a row is read from the edit query, where the columns begin at position 0 and the
// earthquake column may be absent.
TJyutaku* TJyutakuDBCtrl::IdFind(Integer JyutakuId) {
  const TY40RowSource source = LocateId(JyutakuId);
  if (source == TY40RowSource::rsNone) return nullptr;
  TJyutaku& jyutaku = NewCurrentRecord();
  if (source == TY40RowSource::rsView) {
    ReadViewRecord(jyutaku);
  } else {
    ReadRecord(jyutaku, qryEdit(), 0, FHasShinsaiColumn);
  }
  return &jyutaku;
}

void TJyutakuDBCtrl::WriteFields(const TJyutaku& Jyutaku, TFDQuery& Edit) {
  JyutakuColumns().WriteAt(Jyutaku, Edit);
}

void TJyutakuDBCtrl::SaveRecord(const TJyutaku& Jyutaku, bool IsUpdate) {
  SaveEditRow(IsUpdate, [&](TFDQuery& Edit) { WriteFields(Jyutaku, Edit); });
}

Integer TJyutakuDBCtrl::NextId() {
  // The next id is worked out from the table together with the client's JyutakuMaxId, and the new
  // mark is put back into the client.
  return NextIdFromTableAndMark(FKanyo->JyutakuMaxId(), [this](const TQvNum& Mark) {
    FKanyo->SetJyutakuMaxId(Mark);
  });
}

void TJyutakuDBCtrl::AppendRecord(TJyutaku& Jyutaku) {
  bool changed = false;
  // Whatever id the record had is replaced, so an appended entry gets a new number.
  AssignIntChanged(Jyutaku.FJyutakuID, changed, NextId());
  SaveRecord(Jyutaku, false);
  MarkSlipsForCalc();
}

void TJyutakuDBCtrl::UpdateRecord(TJyutaku& Jyutaku) {
  // An id that is gone and a record without changes are both passed by silently. The slips are not
  // marked here, since the setters have already marked the client for the values that matter.
  if (!IsIdExist(Jyutaku.FJyutakuID.AsInteger()) || !Jyutaku.FIsAlt) return;
  SaveRecord(Jyutaku, true);
}

// The write mode picks between update and append. Afterwards the caller's record is an unaltered,
// existing one, so a second Write without changes stores nothing.
void TJyutakuDBCtrl::Write(TJyutaku* Jyutaku) {
  if (Jyutaku == nullptr) return;
  if (Jyutaku->FWriteMode == wmUpdate) {
    UpdateRecord(*Jyutaku);
  } else {
    AppendRecord(*Jyutaku);
  }
  if (IsOldStyle()) CloseQueries();
  Jyutaku->FWriteMode = wmUpdate;
  Jyutaku->FIsAlt = false;
  if (!FJyutaku) FJyutaku = std::make_unique<TJyutaku>(FKanyo);
  // The current record becomes a copy of what was written. If the caller passes the current record
  // itself, Assign returns at once.
  FJyutaku->Assign(Jyutaku);
}

void TJyutakuDBCtrl::Delete(TJyutaku* Jyutaku) {
  if (Jyutaku == nullptr) return;
  // An unknown id ends the call before the slips are marked, so a delete that removes nothing asks
  // for no calculation.
  if (!IsIdExist(Jyutaku->FJyutakuID.AsInteger())) return;
  DeleteEditRow();
  MarkSlipsForCalc();
}

// Puts a deleted entry back as a new row. As it goes through AppendRecord it gets a fresh id, so
// its former id must not be used to find it again.
void TJyutakuDBCtrl::Restore(TJyutaku* Jyutaku) {
  if (Jyutaku == nullptr) return;
  Jyutaku->FIsAlt = true;
  Jyutaku->FWriteMode = wmAppend;
  Write(Jyutaku);
}

void TJyutakuDBCtrl::MarkSlipsForCalc() { FKanyo->SetIsChangeSaGensen(lcNeedCalc); }

void TJyutakuDBCtrl::ExecCounted(const String& Sql) {
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  RunCounted([&] { query->ExecSQL(Sql); });
}

void TJyutakuDBCtrl::DelStf(const TSaGensen* SaGensen) {
  // A slip without an id has no entries to find, and the condition below could not be built from a
  // null.
  if (SaGensen == nullptr || SaGensen->Id().IsNull()) return;
  ExecCounted(JoinSqlLines(
      {u" DELETE FROM JYUTAKU", u"   WHERE MEMID = " + IntToStr(SaGensen->Id().AsInteger())}));
  MarkSlipsForCalc();
}

void TJyutakuDBCtrl::DeleteAll() {
  // Empties the whole table, whatever ranges are set on the view.
  ExecCounted(u" DELETE FROM JYUTAKU");
  MarkSlipsForCalc();
}

// Builds one DELETE with a condition for each entry of DeleteRanges, joined by OR, and numbers the
// parameters by index. Entry 0 uses StartDate0 with 2001-07-01 and EndDate0 with 2001-12-31, both
// days included.
void TJyutakuDBCtrl::ExecDeleteEndedRanges() {
  String sql = JoinSqlLines({u" DELETE FROM JYUTAKU", u" WHERE "});
  for (std::size_t i = 0; i < DeleteRanges.size(); ++i) {
    const String n = IntToStr(static_cast<Integer>(i));
    sql += (i == 0 ? u"\r\n" : u" OR \r\n");
    sql += u" (( KYOJYUDATE BETWEEN :StartDate" + n + u" AND :EndDate" + n +
           u" ) AND ( JYUKOJODIV = '" + TJyuKojoDivToCode(DeleteRanges[i].Kind) + u"')) ";
  }
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  query->SQL().SetText(sql);
  for (std::size_t i = 0; i < DeleteRanges.size(); ++i) {
    const String n = IntToStr(static_cast<Integer>(i));
    query->ParamByName(u"StartDate" + n).SetAsDateTime(DayOfKey(DeleteRanges[i].From));
    query->ParamByName(u"EndDate" + n).SetAsDateTime(DayOfKey(DeleteRanges[i].To));
  }
  query->ExecSQL();
}

// Entries whose deduction has ended go first, then the balances of the rest are emptied for the
// new year, and the earthquake marks come last. In this order a home that was just deleted can no
// longer help an employee to keep the marks.
void TJyutakuDBCtrl::ExecNextYear() {
  // With MakeYear 2010 the jkdShinsai entries are deleted, with 2009 they stay.
  if (FKanyo->MakeYear().AsInteger() > 2009) {
    ExecCounted(JoinSqlLines({u" DELETE FROM JYUTAKU", u" WHERE ",
                              u"JYUKOJODIV = '" + TJyuKojoDivToCode(jkdShinsai) + u"'"}));
  }
  ExecDeleteEndedRanges();
  ExecCounted(JoinSqlLines({u" UPDATE JYUTAKU", u" SET ", u"JYUTAKU_ZAN = NULL"}));
  UpdateHigashinihonDaishinsaiDiv();
}

// Keeps the earthquake marks only for employees who have both an old and a new marked home. Homes
// from 20100401 and 20120501 together keep them; either one alone loses them. The rows come from
// the view, so entries outside its ranges or joins are not looked at.
void TJyutakuDBCtrl::UpdateHigashinihonDaishinsaiDiv() {
  OpenQueries();
  // Each employee's marked homes, taken by themselves: the view's order need not keep an
  // employee's rows together.
  std::map<Integer, TShinsaiHomes> homes;
  TJyutaku row(FKanyo);
  TFDQuery& view = qryView();
  for (view.First(); !view.Eof(); view.Next()) {
    ReadViewRecord(row);
    // Unmarked homes are left out before the map is touched, so an employee without any mark gets
    // no entry and no needless update.
    if (!row.HigashinihonDaishinsaiDiv()) continue;
    TShinsaiHomes& employee = homes[row.MemId().AsInteger()];
    const Integer day = DayKey(row.KyojyuDate());
    // 20110310 is still old, 20110311 is the first new day, and 20190701 is neither. An employee
    // with only such late homes stays in the map with both flags false and loses the marks.
    if (day <= ShinsaiOldHomeLastDay) {
      employee.Old = true;
    } else if (day <= ShinsaiNewHomeLastDay) {
      employee.New = true;
    }
  }
  std::vector<Integer> losers;
  for (const auto& [memId, employee] : homes) {
    if (!(employee.Old && employee.New)) losers.push_back(memId);
  }
  if (!losers.empty()) ClearShinsaiMarks(losers);
}

// Clears the marks on all homes of the given employees in blocks that fit an IN list: 3200 ids run
// as 1500, 1500 and 200. The blocks run within a single RunCounted call.
void TJyutakuDBCtrl::ClearShinsaiMarks(const std::vector<Integer>& MemIds) {
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  RunCounted([&] {
    for (std::size_t start = 0; start < MemIds.size(); start += MaxInListItems) {
      const std::size_t count = std::min(MaxInListItems, MemIds.size() - start);
      String list;
      for (std::size_t i = 0; i < count; ++i) {
        list += (i == 0 ? u":Id" : u", :Id") + IntToStr(static_cast<Integer>(i));
      }
      const String clear = String(ShinsaiColumn) + u" = '" + TBoolToCode(blFalse) + u"' ";
      // The text is set anew for each block, because the last one may be shorter and then has
      // fewer parameters.
      query->SQL().SetText(JoinSqlLines(
          {u" UPDATE JYUTAKU", u" SET ", clear, u" WHERE ", u"MEMID in ( " + list + u" ) "}));
      for (std::size_t i = 0; i < count; ++i) {
        query->ParamByName(u"Id" + IntToStr(static_cast<Integer>(i)))
            .SetAsInteger(MemIds[start + i]);
      }
      query->ExecSQL();
    }
  });
}

// Answers with one code for the whole view: 0 for no finding, 1 for two or more kinds of finding,
// and 2, 3 or 4 for a missing kind, balance or specific amount alone. The kinds are counted, not
// the rows, so ten entries without a balance still give 3. A view without rows gives 0.
String TJyutakuDBCtrl::ExpertCheck() {
  OpenQueries();
  bool noKind = false;
  bool noBalance = false;
  bool noSpecificAmount = false;
  TJyutaku row(FKanyo);
  TFDQuery& view = qryView();
  for (view.First(); !view.Eof(); view.Next()) {
    ReadViewRecord(row);
    if (row.MemId().IsNull() || row.KyojyuDate().IsEmpty()) {
      // An entry without a slip or move-in day counts as all three findings, which makes the
      // answer 1. No later row could change that, so the walk ends.
      noKind = noBalance = noSpecificAmount = true;
      break;
    }
    if (row.JyuKojoDiv() == jkdInit) noKind = true;
    if (row.Jyutaku_Zan().IsNull()) noBalance = true;
    // The specific amount is asked for only with jkdTokuteizoukaitiku; for other kinds it may be
    // null.
    if (row.JyuKojoDiv() == jkdTokuteizoukaitiku && row.Tokutei_Gak().IsNull()) {
      noSpecificAmount = true;
    }
  }
  const int findings = int{noKind} + int{noBalance} + int{noSpecificAmount};
  if (findings >= 2) return u"1";
  if (noKind) return u"2";
  if (noBalance) return u"3";
  if (noSpecificAmount) return u"4";
  return u"0";
}
