/*
 * Maps PAYDATA rows to payment records and back, and builds the filtered, joined view from which a
 * controller lists them. One column table drives the reading, the writing, the copying and the
 * view's select list, so its order has to match the database table. A lookup positions a query on
 * a row, ReadCurrent turns that row into the controller's single current record, and Write sends a
 * record back as an update or an append according to its write mode. Changed filters move a
 * counter that the controllers share. The bulk methods work on the table directly and leave the
 * current record as it was.
 */
#include "BUILD/SOURCE/DBCLASS/Y40PayData.h"

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

namespace {

constexpr char16_t PayDataTable[] = u"PAYDATA";
constexpr char16_t PayDataKey[] = u"PAYDATAID";
// Where the PAYDATA columns begin in the view: after SAGENSEN.ID, STAFFNO and BUKA.BUKACD.
constexpr Integer ViewOffset = 3;

using C = TY40Columns<TPayData>;
using T = TPayData;

// Guards each use of the client pointer in this file that needs its path or its year, so a null
// client is reported by the assertion before it is dereferenced.
TKanyo& CheckedKanyo(TKanyo* Kanyo) {
  Y40Assert(Kanyo != nullptr, u"Y40PayData");
  return *Kanyo;
}

// Runs while the base class is being constructed, before FKanyo is set, and therefore takes the
// client as an argument. With a DBPath of D:\Data the old database is looked for in D:\Data\Zen.
String PayDataPath(TKanyo* Kanyo, bool IsOldDB) {
  const String& path = CheckedKanyo(Kanyo).DBPath();
  return IsOldDB ? path + u"\\Zen" : path;
}

// Two bounds equal when both are missing or both hold the same day.
bool SameBound(const TssDate* A, const TssDate* B) {
  // When at least one bound is missing, comparing the pointers gives the answer: two nullptrs are
  // equal, a nullptr and a date are not. Past this line both can be dereferenced.
  if (A == nullptr || B == nullptr) return A == B;
  return A->Compare(*B) == 0;
}

}  // namespace

// The columns of PAYDATA in table order.
struct TPayDataColumns {
  static const TY40ColumnTable<TPayData>& Table() {
    // Built once, on first use, and shared by all records. Columns are matched by position, so an
    // entry that is added, removed or moved here must correspond to the same change in PAYDATA;
    // otherwise each later column would be read into and written from the wrong member.
    static const TY40ColumnTable<TPayData> table({
        C::Int<&T::FId>(u"PAYDATAID"),
        C::Int<&T::FMemId>(u"MEMID"),
        C::Code<&T::FSalaryDiv, bdSalary>(u"SALARYDIV"),
        C::Code<&T::FKeiriDiv, kidInit>(u"KEIRIDIV"),
        C::Date<&T::FSupDate>(u"SUPDATE"),
        C::Date<&T::FSupM>(u"SUPM"),
        C::Int<&T::FFuyoCnt>(u"FUYOCNT"),
        C::Curr<&T::FPayTotal>(u"PAYTOTAL"),
        C::Curr<&T::FTaxSup>(u"TAXSUP"),
        C::Curr<&T::FNoTax>(u"NOTAX"),
        C::Curr<&T::FKenpo>(u"KENPO"),
        C::Curr<&T::FKousei>(u"KOUSEI"),
        C::Curr<&T::FKoyouho>(u"KOYOUHO"),
        C::Curr<&T::FShakaihoSum>(u"SHAKAIHOSUM"),
        C::Curr<&T::FGensen>(u"GENSEN"),
        C::Curr<&T::FJumin>(u"JUMIN"),
        C::Curr<&T::FOtherKojo>(u"OTHERKOJO"),
        C::Text<&T::FZengetuCopy>(u"ZENGETUCOPY", PayDataZengetuCopyBytes),
        C::Code<&T::FTransmitDiv, tmdInit>(u"TRANSMITDIV"),
    }, &T::FReadImage);
    return table;
  }

  // The row at Offset of the query's fields into the record.
  static void Read(TPayData& PayData, TFDQuery& Query, Integer Offset) {
    Table().ReadAt(PayData, Query, Offset);
    // Has to follow the reading of the columns: the record now equals its row, so it counts as
    // unchanged, and wmUpdate makes a later Write rewrite this row instead of adding another.
    PayData.FIsAlt = false;
    PayData.FWriteMode = wmUpdate;
  }
};

const TY40ColumnTable<TPayData>& PayDataColumns() { return TPayDataColumns::Table(); }

// ---- TPayData

TPayData::TPayData(TKanyo* Kanyo) : FKanyo(Kanyo) {}

TPayData::~TPayData() = default;

void TPayData::Assign(const TPayData* Source) {
  if (Source == nullptr || Source == this) return;
  FWriteMode = Source->FWriteMode;
  FIsAlt = Source->FIsAlt;
  FKanyo = Source->FKanyo;
  // Copies through the column table, so a stored member that has no entry there would not be
  // carried over. The three members above are no columns and are copied by hand.
  PayDataColumns().Copy(*this, *Source);
}

bool TPayData::TourokuCheck() const {
  return !FMemId.IsNull() && !FSupDate.IsEmpty() && !FSupM.IsEmpty();
}

void TPayData::AssignNum(TQvNum& Field, const TQvNum& Value) {
  AssignNumChanged(Field, Value, FIsAlt);
}

void TPayData::SetId(const TQvNum& Value) { AssignNum(FId, Value); }
void TPayData::SetMemId(const TQvNum& Value) { AssignNum(FMemId, Value); }
void TPayData::SetSalaryDiv(TBonusDiv Value) { AssignByteChanged(FSalaryDiv, FIsAlt, Value); }
void TPayData::SetKeiriDiv(TBoKeiriDiv Value) { AssignByteChanged(FKeiriDiv, FIsAlt, Value); }
void TPayData::SetSupDate(const TssDate& Value) { AssignDateChanged(FSupDate, Value, FIsAlt); }

void TPayData::SetSupM(const TssDate& Value) {
  // An empty month stays empty: forcing year and day into it would leave a date without a
  // month, which would be stored as the platform's zero date.
  if (Value.IsEmpty()) {
    ClearDateChanged(FSupM, FIsAlt);
    return;
  }
  // Read before anything is assigned, so that a client without a MakeYear raises the error while
  // the record is still unchanged.
  const Integer year = CheckedKanyo(FKanyo).MakeYear().AsInteger();
  AssignDateChanged(FSupM, Value, FIsAlt);
  // The month is kept while year and day are forced: with a MakeYear of 2024, a given 2023-05-20
  // is stored as 2024-05-01. GetExtractPayDay relies on this, as it looks for months by equality
  // with the first day.
  FSupM.SetYYYY(year);
  FSupM.SetDD(1);
}

void TPayData::SetFuyoCnt(const TQvNum& Value) { AssignNum(FFuyoCnt, Value); }
void TPayData::SetPayTotal(const TQvNum& Value) { AssignNum(FPayTotal, Value); }
void TPayData::SetTaxSup(const TQvNum& Value) { AssignNum(FTaxSup, Value); }
void TPayData::SetNoTax(const TQvNum& Value) { AssignNum(FNoTax, Value); }
void TPayData::SetKenpo(const TQvNum& Value) { AssignNum(FKenpo, Value); }
void TPayData::SetKousei(const TQvNum& Value) { AssignNum(FKousei, Value); }
void TPayData::SetKoyouho(const TQvNum& Value) { AssignNum(FKoyouho, Value); }
void TPayData::SetShakaihoSum(const TQvNum& Value) { AssignNum(FShakaihoSum, Value); }
void TPayData::SetGensen(const TQvNum& Value) { AssignNum(FGensen, Value); }
void TPayData::SetJumin(const TQvNum& Value) { AssignNum(FJumin, Value); }
void TPayData::SetOtherKojo(const TQvNum& Value) { AssignNum(FOtherKojo, Value); }

void TPayData::SetZengetuCopy(const String& Value) {
  AssignTextChanged(FZengetuCopy, FIsAlt, Value, PayDataZengetuCopyBytes);
}

void TPayData::SetTransmitDiv(TTransmitDiv Value) {
  AssignByteChanged(FTransmitDiv, FIsAlt, Value);
}

// ---- TPayDataDBCtrl

TY40TableCounter& PayDataTableCounter() {
  // A single counter for the whole process, handed to the base class by every controller of this
  // table. A filter changed on one controller therefore moves the counter that the others see too.
  static TY40TableCounter counter;
  return counter;
}

TPayDataDBCtrl::TPayDataDBCtrl(TKanyo* Kanyo, bool IsOldStyle, bool IsOldDB)
    : TY40DBCtrlBase(PayDataPath(Kanyo, IsOldDB), PayDataTableCounter(), PayDataTable, PayDataKey,
                     IsOldStyle),
      FKanyo(Kanyo),
      FTargetSecCD(FullRange),
      FTargetStfNo(FullRange) {
  // Touches the database during construction, so a file or table that cannot be read fails here
  // and not at the first List or Write.
  ReadMaxId();
}

TPayDataDBCtrl::~TPayDataDBCtrl() = default;

// ---- Filters and order

void TPayDataDBCtrl::SetSortOrder(TSortOrder Value) { SetFilter(FSortOrder, Value); }
void TPayDataDBCtrl::SetDelDataDiv(TDelDataDiv Value) { SetFilter(FDelDataDiv, Value); }
void TPayDataDBCtrl::SetTargetSys(TSBonusDiv Value) { SetFilter(FTargetSys, Value); }
void TPayDataDBCtrl::SetTargetSecCD(const TRange& Value) { SetFilter(FTargetSecCD, Value); }
void TPayDataDBCtrl::SetTargetStfNo(const TRange& Value) { SetFilter(FTargetStfNo, Value); }

TYMRange TPayDataDBCtrl::TargetYMRange() const {
  return TYMRange{FTargetYMSt.get(), FTargetYMEd.get()};
}

TYMRange TPayDataDBCtrl::TargetPayDate() const {
  return TYMRange{FTargetPaySt.get(), FTargetPayEd.get()};
}

void TPayDataDBCtrl::SetFilterDate(std::unique_ptr<TssDate>& Field, const TssDate* Value,
                                   bool& Changed) {
  // An empty date is treated as no bound, so replacing nullptr by an empty date is no change and
  // does not move the counter.
  const TssDate* bound = (Value == nullptr || Value->IsEmpty()) ? nullptr : Value;
  if (SameBound(Field.get(), bound)) return;
  // The controller keeps its own copy, so the caller may free or alter its date afterwards. The
  // previous copy is destroyed here, which ends the life of a pointer obtained earlier from
  // TargetYMRange or TargetPayDate.
  Field = bound == nullptr ? nullptr : TssDate::CreateFromDate(*bound);
  Changed = true;
}

void TPayDataDBCtrl::SetTargetYMRange(const TYMRange& Value) {
  // Both bounds report into one flag, which is only ever set, so changing start and end together
  // moves the counter once. TargetPayDate is handled the same way.
  bool changed = false;
  SetFilterDate(FTargetYMSt, Value.StRange, changed);
  SetFilterDate(FTargetYMEd, Value.EdRange, changed);
  if (changed) IncrementCounter();
}

void TPayDataDBCtrl::SetTargetPayDate(const TYMRange& Value) {
  bool changed = false;
  SetFilterDate(FTargetPaySt, Value.StRange, changed);
  SetFilterDate(FTargetPayEd, Value.EdRange, changed);
  if (changed) IncrementCounter();
}

// ---- The view

String TPayDataDBCtrl::BuildViewSql() {
  String text = JoinSqlLines({u" select", u"SAGENSEN.ID SaGensenId,", u"SAGENSEN.STAFFNO,",
                              u"BUKA.BUKACD,", u"PAYDATA.PAYDATAID PayDataId,"});
  const TY40ColumnTable<TPayData>& columns = PayDataColumns();
  // Starts at 1 because the id, column 0 of the table, is already selected above under its alias.
  // The remaining columns follow in table order, which lets ReadCurrent read a view row with the
  // same column table, shifted by ViewOffset.
  for (Integer i = 1; i < columns.Count(); ++i) {
    text += u"\r\nPAYDATA." + columns[i].Name;
    if (i + 1 < columns.Count()) text += u",";
  }
  text += u"\r\n" +
          JoinSqlLines({u" from", u"PAYDATA,", u"SAGENSEN,", u"BUKA", u" where",
                        u"SAGENSEN.ID = ", u"PAYDATA.MEMID and ", u"SAGENSEN.SA_BUKACD = ",
                        u"BUKA.BUKACD and "});
  // Each optional condition ends with "and". That is valid because the staff number and department
  // conditions, which are always present, come after them. A new optional condition belongs in
  // this block and needs the same ending.
  if (FDelDataDiv == dddNotDel) text += u"\r\nTRANSMITDIV <> :DelData and";
  if (FDelDataDiv == dddOnlyDel) text += u"\r\nTRANSMITDIV =  :DelData and";
  const bool salary = FTargetSys.Contains(bdSalary);
  const bool bonus = FTargetSys.Contains(bdBonus);
  // An empty set excludes both kinds, so no salary or bonus payment is listed. With one kind in
  // the set only that kind is asked for, and with both no condition is added at all.
  if (!salary && !bonus) {
    text += u"\r\nPAYDATA.SALARYDIV <> :Salary and\r\nPAYDATA.SALARYDIV <> :Bonus  and";
  } else if (!bonus) {
    text += u"\r\nPAYDATA.SALARYDIV = :Salary and";
  } else if (!salary) {
    text += u"\r\nPAYDATA.SALARYDIV = :Bonus  and";
  }
  if (FTargetPaySt) text += u"\r\nPAYDATA.SUPDATE >=  :StPayDate and";
  if (FTargetPayEd) text += u"\r\nPAYDATA.SUPDATE <=  :EdPayDate and";
  if (FTargetYMSt) text += u"\r\nPAYDATA.SUPM >=  :StYMRange and";
  if (FTargetYMEd) text += u"\r\nPAYDATA.SUPM <=  :EdYMRange and";
  text += u"\r\n" +
          JoinSqlLines({u"SAGENSEN.STAFFNO >=  :StStfNo  and",
                        u"SAGENSEN.STAFFNO <=  :EdStfNo  and", u"BUKA.BUKACD >=  :StSecCd  and",
                        u"BUKA.BUKACD <=  :EdSecCd", u" order by"});
  // Adds only the leading order columns, each text ending in a comma because the common columns
  // always follow. The orders without a text of their own sort by those common columns alone.
  switch (FSortOrder) {
    case soTownSecStf:
    case soSecStf:
      text += u"\r\nBUKACD,STAFFNO,";
      break;
    case soStfSec:
      text += u"\r\nSTAFFNO,BUKACD,";
      break;
    case soInp:
      text += u"\r\nMEMID,";
      break;
    case soTownStf:
    case soTeiSecStf:
      break;
  }
  // The id last, so that payments equal in every order column keep their places each
  // time the view is opened again.
  return text + u"\r\n" +
         JoinSqlLines({u"PAYDATA.SALARYDIV,", u"PAYDATA.SUPM,", u"PAYDATA.SUPDATE,",
                       u"PAYDATA.PAYDATAID"});
}

void TPayDataDBCtrl::BindViewParams(TFDQuery& Query) {
  const TFDParams& params = Query.Params();
  // The view's text contains only the parameters of the active filters, so each helper looks the
  // name up and passes over one that is absent. With both payment kinds selected, for example,
  // neither :Salary nor :Bonus exists. A parameter added to BuildViewSql must be bound here under
  // the same name.
  const auto bindText = [&](const String& Name, const String& Value) {
    if (TFDParam* param = params.FindParam(Name)) param->SetAsString(Value);
  };
  const auto bindInteger = [&](const String& Name, Integer Value) {
    if (TFDParam* param = params.FindParam(Name)) param->SetAsInteger(Value);
  };
  const auto bindDate = [&](const String& Name, const std::unique_ptr<TssDate>& Date) {
    TFDParam* param = params.FindParam(Name);
    if (param != nullptr && Date) param->SetAsDateTime(Date->DateTime());
  };
  bindText(u"DelData", TTransmitDivToCode(tmdDelete));
  bindText(u"Salary", TBonusDivToCode(bdSalary));
  bindText(u"Bonus", TBonusDivToCode(bdBonus));
  bindDate(u"StPayDate", FTargetPaySt);
  bindDate(u"EdPayDate", FTargetPayEd);
  bindDate(u"StYMRange", FTargetYMSt);
  bindDate(u"EdYMRange", FTargetYMEd);
  bindInteger(u"StStfNo", FTargetStfNo.StRange);
  bindInteger(u"EdStfNo", FTargetStfNo.EdRange);
  bindInteger(u"StSecCd", FTargetSecCD.StRange);
  bindInteger(u"EdSecCd", FTargetSecCD.EdRange);
}

Integer TPayDataDBCtrl::Count() { return ViewCount(); }

TPayData* TPayDataDBCtrl::List(Integer i) {
  if (!MoveViewTo(i)) return nullptr;
  return ReadCurrent(TY40RowSource::rsView);
}

bool TPayDataDBCtrl::IsIdExist(Integer Id) { return LocateId(Id) != TY40RowSource::rsNone; }

TPayData* TPayDataDBCtrl::IdFind(Integer Id) {
  // The row may be found in the view or, when the filters hide it, through the edit query. The
  // source has to be passed on because the two have different field layouts.
  const TY40RowSource source = LocateId(Id);
  if (source == TY40RowSource::rsNone) return nullptr;
  return ReadCurrent(source);
}

TPayData* TPayDataDBCtrl::ReadCurrent(TY40RowSource Source) {
  // The new record is filled completely before it replaces the old one, so an error while reading
  // leaves the current record in place. On success the old record is destroyed, and pointers
  // returned earlier by List or IdFind become invalid.
  auto record = std::make_unique<TPayData>(FKanyo);
  if (Source == TY40RowSource::rsView) {
    TPayDataColumns::Read(*record, qryView(), ViewOffset);
  } else {
    TPayDataColumns::Read(*record, qryEdit(), 0);
  }
  FPayData = std::move(record);
  return FPayData.get();
}

// ---- Writing

void TPayDataDBCtrl::SaveRecord(const TPayData& PayData, bool IsUpdate) {
  SaveEditRow(IsUpdate, [&](TFDQuery& Edit) {
    PayDataColumns().WriteAt(PayData, Edit);
  });
}

void TPayDataDBCtrl::AppendRecord(TPayData& PayData) {
  // The id is taken from the table at the moment of writing and overwrites whatever id the record
  // had, which is how Restore comes to write under a new one.
  TQvNum id;
  id.SetAsInteger(NextIdFromTable());
  PayData.SetId(id);
  SaveRecord(PayData, false);
}

void TPayDataDBCtrl::UpdateRecord(TPayData& PayData) {
  // The lookup is more than a test: it also places the edit query on the row that SaveRecord then
  // rewrites, so it must stay ahead of the save.
  if (!IsIdExist(PayData.Id().AsInteger()) || !PayData.IsAlt()) return;
  SaveRecord(PayData, true);
}

void TPayDataDBCtrl::StoreCurrent(const TPayData& PayData) {
  if (!FPayData) FPayData = std::make_unique<TPayData>(FKanyo);
  // When the record being written is the controller's own, Assign recognises the same object and
  // does nothing.
  FPayData->Assign(&PayData);
}

void TPayDataDBCtrl::Write(TPayData* PayData) {
  if (PayData == nullptr) return;
  if (PayData->WriteMode() == wmUpdate) {
    UpdateRecord(*PayData);
  } else {
    AppendRecord(*PayData);
  }
  if (IsOldStyle()) CloseQueries();
  // Set only after the save, so an error that leaves the method keeps the record's mode and change
  // mark, and the write can be tried again. After an append, the next Write of the same record
  // updates the new row.
  PayData->FWriteMode = wmUpdate;
  PayData->FIsAlt = false;
  StoreCurrent(*PayData);
}

void TPayDataDBCtrl::Delete(TPayData* PayData) {
  if (PayData == nullptr) return;
  // Finds the row and places the edit query on it for DeleteEditRow. The argument may be the
  // controller's own record, which this call destroys, so PayData must not be used below this
  // line.
  if (IdFind(PayData->Id().AsInteger()) == nullptr) return;
  DeleteEditRow();
}

void TPayDataDBCtrl::DelPay(TPayData* PayData) {
  if (PayData == nullptr) return;
  // The record may be this controller's own, which IdFind replaces.
  const TPayData* found = IdFind(PayData->Id().AsInteger());
  if (found == nullptr) return;
  // Never transmitted, so the row itself can go; the edit query already stands on it from IdFind.
  if (found->TransmitDiv() == tmdInit) {
    DeleteEditRow();
    return;
  }
  TPayData marked(FKanyo);
  // The copy also takes over wmUpdate from the record just read, so Write rewrites the row. For a
  // payment already marked tmdDelete the setter changes nothing, IsAlt stays false and no row is
  // written.
  marked.Assign(found);
  marked.SetTransmitDiv(tmdDelete);
  Write(&marked);
}

void TPayDataDBCtrl::Restore(TPayData* PayData) {
  if (PayData == nullptr) return;
  PayData->FIsAlt = true;
  PayData->FWriteMode = wmAppend;
  Write(PayData);
}

// ---- Bulk statements

void TPayDataDBCtrl::DelStf(TSaGensen* SaGensen) {
  // An employee without an id has no payments to address, and the check keeps the null from being
  // converted to an integer further down.
  if (SaGensen == nullptr || SaGensen->Id().IsNull()) return;
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  RunCounted([&] {
    query->ExecSQL(JoinSqlLines(
        {u" Delete from PAYDATA", u"   Where MEMID = " + IntToStr(SaGensen->Id().AsInteger())}));
  });
}

void TPayDataDBCtrl::DelStfAll() {
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  RunCounted([&] {
    query->Open(
        JoinSqlLines({u" Select PAYDATAID,TRANSMITDIV", u"   from PAYDATA",
                      u" Order By PAYDATAID"}));
    const String deleted = TTransmitDivToCode(tmdDelete);
    while (!query->Eof()) {
      TField& transmitDiv = query->FieldByName(u"TRANSMITDIV");
      if (ReadTTransmitDivCode(transmitDiv, tmdInit) == tmdInit) {
        // Deleting moves the query on to the following row by itself. A Next here would skip that
        // row, whereas the edited rows below need one.
        query->Delete();
        continue;
      }
      query->Edit();
      transmitDiv.SetAsString(deleted);
      query->Post();
      query->Next();
    }
  });
}

void TPayDataDBCtrl::ClrTrnDiv(TSaGensen* SaGensen) {
  if (SaGensen == nullptr || SaGensen->Id().IsNull()) return;
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  RunCounted([&] {
    // Payments marked tmdDelete are left out so that their pending deletion is not undone by the
    // reset.
    query->SQL().SetText(JoinSqlLines({u" Update PAYDATA", u" Set", u"TRANSMITDIV =  :Init",
                                       u" Where MEMID =  :Id   and ", u"TRANSMITDIV <> :Del"}));
    query->ParamByName(u"Init").SetAsString(TTransmitDivToCode(tmdInit));
    query->ParamByName(u"Id").SetAsInteger(SaGensen->Id().AsInteger());
    query->ParamByName(u"Del").SetAsString(TTransmitDivToCode(tmdDelete));
    query->ExecSQL();
  });
}

void TPayDataDBCtrl::ExecNextYear(bool Clr) {
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  if (Clr) {
    RunCounted([&] { query->ExecSQL(SqlDeleteAll(PayDataTable)); });
    return;
  }
  RunCounted([&] {
    // The removal has to come before the reset of TRANSMITDIV: the update below covers every row,
    // and afterwards the rows to be removed could no longer be told from the rest.
    query->ExecSQL(JoinSqlLines({u" Delete from PAYDATA", u" Where", u"TRANSMITDIV = '9'"}));
    query->SQL().SetText(JoinSqlLines({u" Update PAYDATA", u" Set", u"TRANSMITDIV = :Init"}));
    query->ParamByName(u"Init").SetAsString(TTransmitDivToCode(tmdInit));
    query->ExecSQL();
    query->ExecSQL(JoinSqlLines(
        {u" Update PAYDATA", u" Set", u"ZENGETUCOPY = '" + String(PayDataZengetuCopyInit) + u"'"}));
    AddSupM();
  });
}

void TPayDataDBCtrl::AddSupM() {
  CloseQueries();
  // Both columns move together, so a payment of May 2024 paid on 2024-05-25 becomes one of May
  // 2025 paid on 2025-05-25.
  ShiftDateColumnOneYear(FBConnect(), PayDataTable, u"SUPM", PayDataKey);
  ShiftDateColumnOneYear(FBConnect(), PayDataTable, u"SUPDATE", PayDataKey);
  IncrementCounter();
}

void TPayDataDBCtrl::SetAllFinTran() {
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  // A query of its own for the employees, because the other one is given new statements while this
  // list is still being read.
  const std::unique_ptr<TFDQuery> staff = FBConnect().CreateTmpQuery();
  RunCounted([&] {
    // Comes first because the updates below set every payment of an employee without looking at
    // its present mark, and would otherwise turn the rows meant for removal into transmitted ones.
    query->ExecSQL(JoinSqlLines({u" Delete from PAYDATA", u" Where", u"TRANSMITDIV = '9'"}));
    staff->Open(JoinSqlLines(
        {u" Select ID", u" from   SAGENSEN", u" Where", u"   (NENSTATE = '1' )", u" Order By ID"}));
    for (; !staff->Eof(); staff->Next()) {
      query->SQL().SetText(
          JoinSqlLines({u" Update PAYDATA", u" Set", u"TRANSMITDIV = :Tran", u" where",
                        u"MEMID = " + IntToStr(staff->FieldByName(u"ID").AsInteger())}));
      query->ParamByName(u"Tran").SetAsString(TTransmitDivToCode(tmdFinTran));
      query->ExecSQL();
    }
  });
}

TssDate& TPayDataDBCtrl::GetExtractPayDay(Integer value, TBonusDiv SaDiv) {
  // Cleared first, so a month outside 1 to 12 returns an empty date and not the result of the
  // previous call.
  FPayDate.Clear();
  if (value < 1 || value > 12) return FPayDate;
  const Integer year = CheckedKanyo(FKanyo).MakeYear().AsInteger();
  TFDQuery& query = qryIsExist();
  query.Close();
  query.SQL().SetText(
      JoinSqlLines({u" select", u"   Max(PAYDATA.SUPDATE)", u" as MAXID from", u"PAYDATA",
                    u" where", u"PAYDATA.TRANSMITDIV <> :DelData", u" and",
                    u"PAYDATA.SUPM =  :PayM", u" and", u"PAYDATA.SALARYDIV =  :SaOrBo"}));
  query.ParamByName(u"DelData").SetAsString(TTransmitDivToCode(tmdDelete));
  // Asks for the exact first day of the month, the form in which SetSupM stores it: with a
  // MakeYear of 2024 and a value of 7, SUPM must equal 2024-07-01.
  query.ParamByName(u"PayM").SetAsDateTime(
      EncodeDate(static_cast<Word>(year), static_cast<Word>(value), 1));
  query.ParamByName(u"SaOrBo").SetAsString(TBonusDivToCode(SaDiv));
  query.Open();
  // An aggregate without grouping returns one row even when no payment matches, and its MAXID is
  // then null, so IsEmpty alone does not tell that there was no payment.
  if (!query.IsEmpty()) FieldToDate(FPayDate, query.FieldByName(u"MAXID"));
  return FPayDate;
}
