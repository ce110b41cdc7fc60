/*
 * Reads, writes, deletes and rolls over the rows of a summary table described by its layout. Reads
 * go through the view or the edit query into one current record owned by the controller, and each
 * read replaces it. Writes save through the edit row, close the queries and then copy the written
 * record into the current one. The roll-over builds on these steps: it removes the re-send rows
 * first, then works on what remains.
 */
#include "BUILD/SOURCE/DBCLASS/Y40SumDBCtrl.h"

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "platform/rtl/DateTime.h"

namespace {

String SumDBPath(TKanyo* Kanyo) {
  Y40Assert(Kanyo != nullptr, u"Y40SumDBCtrl");
  return Kanyo->DBPath();
}

}  // namespace

// The summary controllers count every change of theirs, as the old-style controllers do.
TY40SumDBCtrl::TY40SumDBCtrl(const TY40SumLayout& Layout, TKanyo* Kanyo, TY40TableCounter& Counter)
    : TY40DBCtrlBase(SumDBPath(Kanyo), Counter, Layout.Table, u"ID", true),
      FLayout(Layout),
      FKanyo(Kanyo) {
  ReadMaxId();
}

TY40SumDBCtrl::~TY40SumDBCtrl() = default;

void TY40SumDBCtrl::SetSortOrder(TDispOrder Value) { SetFilter(FDispOrder, Value); }

String TY40SumDBCtrl::BuildViewSql() {
  const String order = FDispOrder == doLastUpdate ? u"LASTUPDATE,ID" : u"ID";
  return JoinSqlLines({u" Select * from " + FLayout.Table, u" Order by " + order});
}

Integer TY40SumDBCtrl::Count() { return ViewCount(); }

// Either source will do here, the view or the edit query; ReadCurrent must then be told which one
// holds the row.
bool TY40SumDBCtrl::IsIdExist(Integer Id) { return LocateId(Id) != TY40RowSource::rsNone; }

TY40SumRecord* TY40SumDBCtrl::ReadCurrent(TY40RowSource Source) {
  std::unique_ptr<TY40SumRecord> record = NewRecord();
  TFDQuery& query = Source == TY40RowSource::rsView ? qryView() : qryEdit();
  SumColumns(FLayout).ReadGroupByName(*record, query, 0);
  record->FIsAlt = false;
  record->FWriteMode = wmUpdate;
  // Frees the previous current record, so pointers from earlier reads end here. A failed read
  // throws before this and leaves the old record in place.
  FCurrent = std::move(record);
  return FCurrent.get();
}

TY40SumRecord* TY40SumDBCtrl::ListRecord(Integer i) {
  if (!MoveViewTo(i)) return nullptr;
  return ReadCurrent(TY40RowSource::rsView);
}

TY40SumRecord* TY40SumDBCtrl::FindRecord(Integer Id) {
  const TY40RowSource source = LocateId(Id);
  if (source == TY40RowSource::rsNone) return nullptr;
  return ReadCurrent(source);
}

TY40SumRecord* TY40SumDBCtrl::FindCalcDiv(TGoukeiCalcDiv CalcDiv) {
  for (Integer i = 0; i < Count(); ++i) {
    if (ListRecord(i)->GoukeiCalcDiv() == CalcDiv) return ListRecord(i);
  }
  return nullptr;
}

void TY40SumDBCtrl::SaveRecord(TY40SumRecord& Record, bool IsUpdate) {
  if (IsUpdate && !Record.IsAlt()) return;
  SaveEditRow(IsUpdate, [&](TFDQuery& Edit) {
    // The date is set in the record itself, so the caller's record carries it too; an update
    // without changes returns earlier and keeps its old date.
    Record.FLastUpDate.SetDateTime(Date());
    for (const TY40Column<TY40SumRecord>& column : SumColumns(FLayout).Columns()) {
      column.Write(Record, Edit.FieldByName(column.Name));
    }
  });
}

void TY40SumDBCtrl::WriteRecord(TY40SumRecord* Record) {
  if (Record == nullptr) return;
  if (Record->WriteMode() == wmUpdate) {
    // When the row is gone nothing is saved, yet the record still ends up as unchanged and is
    // copied below.
    if (!Record->Id().IsNull() && IsIdExist(Record->Id().AsInteger())) SaveRecord(*Record, true);
  } else {
    TQvNum id;
    id.SetAsInteger(NextIdFromTable());
    Record->SetId(id);
    SaveRecord(*Record, false);
  }
  CloseQueries();
  Record->FWriteMode = wmUpdate;
  Record->FIsAlt = false;
  // FCurrent is created only when missing and never replaced here, because Record may be that very
  // object.
  if (!FCurrent) FCurrent = NewRecord();
  FCurrent->Assign(Record);
}

void TY40SumDBCtrl::DeleteRecord(TY40SumRecord* Record) {
  if (Record == nullptr || Record->Id().IsNull()) return;
  const Integer id = Record->Id().AsInteger();
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  // The client is marked only after the statement succeeds; an exception leaves the mark alone.
  RunCounted([&] {
    query->SQL().SetText(SqlDeleteWhere(FLayout.Table, u" ID = :ID"));
    query->ParamByName(u"ID").SetAsInteger(id);
    query->ExecSQL();
  });
  (FKanyo->*FLayout.Mark)(lcNeedCalc);
}

void TY40SumDBCtrl::DeleteReSendRecord() {
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  const auto quoted = [](TGoukeiCalcDiv Kind) { return u"'" + StorageCodeOf(Kind) + u"'"; };
  RunCounted([&] {
    // The prefix completes the column name: with SA it reads SAGOUKEICALCDIV.
    query->ExecSQL(JoinSqlLines(
        {u" Delete from " + FLayout.Table, u" Where ", FLayout.Prefix + u"GOUKEICALCDIV in ( ",
         quoted(gcdReSendShinki) + u" , ", quoted(gcdReSendTuika) + u" , ",
         quoted(gcdReSendTeisei) + u" , ", quoted(gcdReSendMukou), u" ) "}));
  });
}

void TY40SumDBCtrl::ExecNextYear(TNextType NextType) {
  DeleteReSendRecord();
  if (NextType == ntNone) return;
  if (NextType == ntDel) {
    const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
    RunCounted([&] { query->ExecSQL(SqlDeleteAll(FLayout.Table)); });
    return;
  }
  // Counted after the re-send rows are gone, so the last row is one that stays. With 3 rows left,
  // position 2 is taken, by whichever sort order is set.
  const Integer count = Count();
  if (count < 1) return;
  const TY40SumRecord* last = ListRecord(count - 1);
  // A fresh record takes over only id, date and text, so writing it resets the row's other columns
  // to their defaults. IsAlt must be true, or SaveRecord would skip the update.
  std::unique_ptr<TY40SumRecord> emptied = NewRecord();
  emptied->FId.Assign(last->FId);
  emptied->FLastUpDate.Assign(last->FLastUpDate);
  emptied->FWriteMode = wmUpdate;
  emptied->FIsAlt = true;
  emptied->SetSummary(last->Summary());
  WriteRecord(emptied.get());
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  RunCounted([&] {
    query->SQL().SetText(
        JoinSqlLines({u" UpDate " + FLayout.Table, u" Set ", u"LASTUPDATE = :SvDate"}));
    TFDParam& date = query->ParamByName(u"SvDate");
    // The write above has dated the record today, and that date goes to all rows. An empty date is
    // bound as a null, with its type set first because a null value carries none.
    if (emptied->LastUpDate().IsEmpty()) {
      date.SetDataType(TFieldType::ftDate);
      date.Clear();
    } else {
      date.SetAsDate(emptied->LastUpDate().DateTime());
    }
    query->ExecSQL();
  });
}
