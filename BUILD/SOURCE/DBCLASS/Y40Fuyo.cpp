/*
 * Keeps the dependants in table FUYO, one TFuyo to a row, and judges each by kind and age on one
 * of two judge days. TFuyoDBCtrl finds, writes, deletes and counts the rows of one TSaGensen
 * owner, or of the whole table when it has none. Setters note real changes and pass them on to the
 * client or the owner, whose results then count as out of date. The controller holds a single
 * current TFuyo: List and IdFind replace it, so a pointer from either lasts only until the next
 * such call, and the counting methods go through List too.
 */
#include "BUILD/SOURCE/DBCLASS/Y40Fuyo.h"

#include <exception>

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"
#include "datamodel/Y4xFBConnect.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Exception.h"
#include "platform/win/FileUtils.h"

namespace {

constexpr char16_t FuyoTable[] = u"FUYO";
constexpr char16_t FuyoKey[] = u"FUYOID";

TY40TableCounter FuyoCounter;

// Null is allowed and means no owner; an object of any other class throws instead of being taken
// for none.
TSaGensen* AsSaGensen(TObject* Owner) {
  if (Owner == nullptr) return nullptr;
  auto* typed = dynamic_cast<TSaGensen*>(Owner);
  if (typed == nullptr) throw EInvalidCast(u"無効なクラス型キャストです");
  return typed;
}

// The kind decides first, then the age. An fdOtherFuyo with adSp gives frTokutei and one with
// adOld gives frOld. For fdDecHaigu only adOld and adDead matter, so adCommon and adChild both
// give frHaigu. Every other kind, fdNoDecHaigu among them, gives frOther at any age.
TFuyoResult ResultOf(TFuyoDiv FuyoDiv, TAgeDiv AgeDiv) {
  switch (FuyoDiv) {
    case fdAscendant:
    case fdOtherFuyo:
      switch (AgeDiv) {
        case adChild: return frChild;
        case adSp: return frTokutei;
        case adOld: return frOld;
        case adCommon: return frCommon;
        case adDead: return frOther;
        case adChild_Local: return frChild_Local;
      }
      // Reached only by an age value that none of the cases names.
      return frOther;
    case fdDecHaigu:
      if (AgeDiv == adOld) return frOldHaigu;
      return AgeDiv == adDead ? frOther : frHaigu;
    default:
      return frOther;
  }
}

bool IsSpouse(TFuyoDiv Div) { return Div == fdDecHaigu || Div == fdNoDecHaigu; }

// Wider than the test in DokyoOldCnt, which takes ddStfOrHaigu alone.
bool LivesWithFamily(TDokyoDiv Div) { return Div == ddStfOrHaigu || Div == ddSameSeikei; }

using C = TY40Columns<TFuyo>;
using T = TFuyo;

}  // namespace

// The columns of FUYO in table order; LINENO (group 1) came with a later version.
struct TFuyoColumns {
  static const TY40ColumnTable<TFuyo>& Table() {
    // Rows are read and written by position, so the order here must be that of the table. LINENO
    // stands at position 10 counted from 0; in a table without it, KOJINNO_GUID moves from 11 to
    // 10 and the three columns after it move likewise.
    static const TY40ColumnTable<TFuyo> table({
        C::Int<&T::FId>(u"FUYOID"),
        C::Int<&T::FMemId>(u"MEMID"),
        C::Text<&T::FName>(u"FUYONAME", 20),
        C::Text<&T::FRelation>(u"RELATION", 6),
        C::Code<&T::FKoyomiBirthDay, kmWareki>(u"KOYOMIBIRTHDAY"),
        C::Date<&T::FBirthDay>(u"BIRTHDAY"),
        C::Date<&T::FDieDay>(u"FUYODIEDAY"),
        C::Code<&T::FFuyoDiv, fdInit>(u"FUYODIV"),
        C::Code<&T::FDokyoDiv, ddInit>(u"DOKYODIV"),
        C::Code<&T::FHandicapDiv, hcdInit>(u"HANDICAPDIV"),
        C::Int<&T::FLineNo>(u"LINENO", 1),
        C::Text<&T::FKojinNo_GUID>(u"KOJINNO_GUID", 32),
        C::Text<&T::FKojinNo_Reason>(u"KOJINNO_REASON", 40),
        C::Text<&T::FKana>(u"KANA", 20),
        C::Code<&T::FHikyojyuDiv, hkdInit>(u"HIKYOJYUDIV"),
    }, &T::FReadImage);
    return table;
  }
};

const TY40ColumnTable<TFuyo>& FuyoColumns() { return TFuyoColumns::Table(); }

TY40TableCounter& FuyoTableCounter() { return FuyoCounter; }

// ---- TFuyo

TFuyo::TFuyo(TKanyo* Kanyo, TObject* SaGensen)
    : FKanyo(Kanyo), FSaGensen(AsSaGensen(SaGensen)), FAgeClc(std::make_unique<TAgeClc>(Kanyo)) {
  // The owner's retire day counts as a day of death only when the reason is rtDie. Otherwise
  // FStfDeathDay stays as constructed, and Classify passes it on in that state.
  if (FSaGensen != nullptr && FSaGensen->RetireDiv() == rtDie) {
    FStfDeathDay.Assign(FSaGensen->RetireDay());
  }
}

TFuyo::~TFuyo() = default;

// Takes over the write mode, the change flag and the owner as well as the columns, FUYOID
// included, so the copy stands for the same row. The age calculator is copied by content, because
// each TFuyo owns its own.
void TFuyo::Assign(const TFuyo* Source) {
  if (Source == nullptr || Source == this) return;
  FWriteMode = Source->FWriteMode;
  FIsAlt = Source->FIsAlt;
  FKanyo = Source->FKanyo;
  FSaGensen = Source->FSaGensen;
  FStfDeathDay.Assign(Source->FStfDeathDay);
  FuyoColumns().Copy(*this, *Source);
  FAgeClc->Assign(Source->FAgeClc.get());
}

// The mildest of three reactions to a change: the row is only marked for saving. ChangedForCalc
// also sets the client's IsChangeSaGensen, and ChangedForNenState clears the owner's NenState
// instead. A setter must pick the one that fits what its field influences. None of them resets
// FIsAlt, so a later call with false keeps an earlier change.
void TFuyo::Changed(bool Alt) {
  if (Alt) FIsAlt = true;
}

void TFuyo::ChangedForCalc(bool Alt) {
  if (!Alt) return;
  FIsAlt = true;
  FKanyo->SetIsChangeSaGensen(lcNeedCalc);
}

void TFuyo::ChangedForNenState(bool Alt) {
  if (!Alt) return;
  FIsAlt = true;
  if (FSaGensen != nullptr) FSaGensen->SetNenState(false);
}

// Finds the column by the address of the field, so Field must be a member of this very object; a
// copy of the string would trip the assertion. For FName the result is 20, for FRelation 6.
Integer TFuyo::BytesOf(const String& Field) const {
  const TY40Column<TFuyo>* column = FuyoColumns().ColumnOf(*this, &Field);
  Y40Assert(column != nullptr, u"Y40Fuyo");
  return column->Bytes;
}

void TFuyo::SetCalcText(String& Field, const String& Value) {
  bool alt = false;
  AssignTextChanged(Field, alt, Value, BytesOf(Field));
  ChangedForCalc(alt);
}

void TFuyo::SetMemId(const TQvNum& Value) {
  bool alt = false;
  AssignNumChanged(FMemId, Value, alt);
  ChangedForCalc(alt);
}

void TFuyo::SetName(const String& Value) { SetCalcText(FName, Value); }

void TFuyo::SetRelation(const String& Value) { SetCalcText(FRelation, Value); }

// Classify does not look at the calendar, so a change here marks the row and nothing more.
void TFuyo::SetKoyomiBirthDay(TKoyomi Value) {
  bool alt = false;
  AssignByteChanged(FKoyomiBirthDay, alt, Value);
  Changed(alt);
}

// The birth day feeds Classify, so a new one makes the owner's state stale.
void TFuyo::SetBirthDay(const TssDate& Value) {
  bool alt = false;
  AssignDateChanged(FBirthDay, Value, alt);
  ChangedForNenState(alt);
}

void TFuyo::SetDieDay(const TssDate& Value) {
  bool alt = false;
  AssignDateChanged(FDieDay, Value, alt);
  ChangedForNenState(alt);
}

void TFuyo::SetFuyoDiv(TFuyoDiv Value) {
  bool alt = false;
  AssignByteChanged(FFuyoDiv, alt, Value);
  ChangedForNenState(alt);
}

void TFuyo::SetDokyoDiv(TDokyoDiv Value) {
  bool alt = false;
  AssignByteChanged(FDokyoDiv, alt, Value);
  ChangedForNenState(alt);
}

void TFuyo::SetHandicapDiv(THandicapDiv Value) {
  bool alt = false;
  AssignByteChanged(FHandicapDiv, alt, Value);
  ChangedForNenState(alt);
}

void TFuyo::SetLineNo(const TQvNum& Value) {
  bool alt = false;
  AssignNumChanged(FLineNo, Value, alt);
  Changed(alt);
}

void TFuyo::SetKojinNo_GUID(const String& Value) {
  SetCalcText(FKojinNo_GUID, Value);
}

// Written out instead of using SetCalcText, which would also mark the client for recalculation.
void TFuyo::SetKojinNo_Reason(const String& Value) {
  bool alt = false;
  AssignTextChanged(FKojinNo_Reason, alt, Value, BytesOf(FKojinNo_Reason));
  Changed(alt);
}

void TFuyo::SetKana(const String& Value) { SetCalcText(FKana, Value); }

void TFuyo::SetHikyojyuDiv(THikyojyuDiv Value) {
  bool alt = false;
  AssignByteChanged(FHikyojyuDiv, alt, Value);
  ChangedForCalc(alt);
}

bool TFuyo::CvTourokuCheck() const { return !FId.IsNull() && !FMemId.IsNull(); }

bool TFuyo::TourokuCheck() const { return CvTourokuCheck() && !FBirthDay.IsEmpty(); }

// Without a valid birth day the answer is frOther and the calculator is not touched. All four
// inputs are set on every call, because the one calculator serves both judge days and would
// otherwise keep values from the call before.
TFuyoResult TFuyo::Classify(TJudgeDay JudgeDay) {
  if (FBirthDay.IsEmpty() || !FBirthDay.IsGoodYMD()) return frOther;
  FAgeClc->SetBirthDay(FBirthDay.DateTime());
  FAgeClc->SetDeathDay(&FDieDay);
  FAgeClc->SetDeathDayStf(&FStfDeathDay);
  FAgeClc->SetJudgeDay(JudgeDay);
  return ResultOf(FFuyoDiv, FAgeClc->AgeDiv());
}

TFuyoResult TFuyo::FuyoResult() { return Classify(jd1231); }

TFuyoResult TFuyo::NextFuyoResult() { return Classify(jdN1231); }

// ---- TFuyoDBCtrl

TFuyoDBCtrl::TFuyoDBCtrl(TKanyo* Kanyo, TObject* Gensen, bool IsOldStyle)
    : TY40DBCtrlBase(Kanyo->DBPath(), FuyoCounter, FuyoTable, FuyoKey, IsOldStyle),
      FKanyo(Kanyo),
      FSaGensen(AsSaGensen(Gensen)) {
  // The view's order (the line number alone) leaves ties: its positions come from fetching.
  qryView().UpdateOptions().SetKeyFields(u"");
  // Settles FCanSort, on which the view's ORDER BY and the column positions depend, so it has to
  // come before any row is read or written.
  ProbeTable();
}

TFuyoDBCtrl::~TFuyoDBCtrl() = default;

// Opens the table once to see whether LINENO is there. Any failure counts as a missing column, and
// the shared query is closed and unprepared on either path.
void TFuyoDBCtrl::ProbeTable() {
  ReadMaxId(true);
  TFDQuery& query = qryIsExist();
  try {
    query.SQL().SetText(SqlSelectOrdered(FuyoTable, FuyoKey));
    query.Prepare();
    query.Open();
    FCanSort = query.FindField(u"LINENO") != nullptr;
  } catch (const std::exception&) {
    FCanSort = false;
  }
  query.Close();
  query.Unprepare();
}

// Needs an owner that has an id; callers check for both or guarantee them.
Integer TFuyoDBCtrl::OwnerId() const { return FSaGensen->Id().AsInteger(); }

// For an owner with id 12 the filter is MEMID = 12, for an owner without an id it is 1 = 0, which
// matches no row, and without an owner there is no filter at all.
String TFuyoDBCtrl::BuildViewSql() {
  String text = JoinSqlLines({u" select  ", u"   *     ", u" from    ", FuyoTable});
  if (FSaGensen != nullptr) {
    // The owner's own rows, by its id; an owner without an id has no rows yet.
    const String condition =
        FSaGensen->Id().IsNull() ? String(u"1 = 0") : u"MEMID = " + IntToStr(OwnerId()) + u" ";
    text += u"\r\n" + JoinSqlLines({u" where   ", condition});
  }
  // Sorting by a column the table lacks would make the whole view fail.
  if (FCanSort) text += u"\r\n ORDER BY LINENO";
  return text;
}

// Destroys the previous record, so pointers handed out earlier are dead after this call.
TFuyo& TFuyoDBCtrl::NewCurrent() {
  FFuyo.reset();
  FFuyo = std::make_unique<TFuyo>(FKanyo, FSaGensen);
  return *FFuyo;
}

void TFuyoDBCtrl::ReadRecord(TFuyo& Fuyo, TFDQuery& Query) {
  FuyoColumns().ReadAt(Fuyo, Query, 0, [this](Integer Group) { return IsGroupPresent(Group); });
  if (!FCanSort) Fuyo.FLineNo.Clear();
  // A row just read is stored and unchanged: Write will take the update path and save nothing
  // until a setter reports a change.
  Fuyo.FIsAlt = false;
  Fuyo.FWriteMode = wmUpdate;
}

void TFuyoDBCtrl::SaveRecord(TFuyo& Fuyo, bool IsUpdate) {
  SaveEditRow(IsUpdate, [&](TFDQuery& Edit) { WriteColumns(Fuyo, Edit); });
}

// Uses the same group test as ReadRecord, so both agree on where the columns after LINENO lie.
void TFuyoDBCtrl::WriteColumns(const TFuyo& Fuyo, TFDQuery& Edit) {
  FuyoColumns().WriteAt(Fuyo, Edit, [this](Integer Group) { return IsGroupPresent(Group); });
}

// A table without LINENO holds the later columns one place earlier.
bool TFuyoDBCtrl::IsGroupPresent(Integer Group) const { return Group == 0 || FCanSort; }

// Works from the client's FuyoMaxId as well as the table, and stores the new mark through the
// callback.
Integer TFuyoDBCtrl::NextId() {
  return NextIdFromTableAndMark(FKanyo->FuyoMaxId(), [this](const TQvNum& Mark) {
    FKanyo->SetFuyoMaxId(Mark);
  });
}

// Any id the record already carries is replaced. The owner's NenState is cleared only if its
// FuyoMeisaiDiv is indDetail; the client is marked in every case.
void TFuyoDBCtrl::AppendRecord(TFuyo& Fuyo) {
  Fuyo.FId.SetAsInteger(NextId());
  SaveRecord(Fuyo, false);
  FKanyo->SetIsChangeSaGensen(lcNeedCalc);
  if (FSaGensen != nullptr && FSaGensen->FuyoMeisaiDiv() == indDetail) {
    FSaGensen->SetNenState(false);
  }
}

// Nothing is saved when the row is gone or no setter has changed it. The marks on client and owner
// are not set here, since the setters did that at the time of the change.
void TFuyoDBCtrl::UpdateRecord(TFuyo& Fuyo) {
  if (IsIdExist(Fuyo.FId.AsInteger()) && Fuyo.FIsAlt) SaveRecord(Fuyo, true);
}

void TFuyoDBCtrl::Write(TFuyo* Fuyo) {
  if (Fuyo == nullptr) return;
  if (Fuyo->FWriteMode == wmUpdate) {
    UpdateRecord(*Fuyo);
  } else {
    AppendRecord(*Fuyo);
  }
  if (IsOldStyle()) CloseQueries();
  // Reached only if saving did not throw, so after a failure the record keeps its mode and change
  // flag and can be written again.
  Fuyo->FWriteMode = wmUpdate;
  Fuyo->FIsAlt = false;
  // NewCurrent is not used here: Fuyo may be the current record itself, and that would destroy it
  // before the copy. In that case Assign sees the same object and returns.
  if (FFuyo == nullptr) FFuyo = std::make_unique<TFuyo>(FKanyo, FSaGensen);
  FFuyo->Assign(Fuyo);
}

// The queries are closed even for null, and the client is marked even when the id was not found.
// The caller's object is left as it is and can later go to Restore.
void TFuyoDBCtrl::Delete(TFuyo* Fuyo) {
  CloseQueries();
  if (Fuyo == nullptr) return;
  // More than a test: DeleteEditRow takes no id and acts on the row that this lookup has located.
  if (IsIdExist(Fuyo->FId.AsInteger())) {
    DeleteEditRow();
    if (FSaGensen != nullptr && FSaGensen->FuyoMeisaiDiv() == indDetail) {
      FSaGensen->SetNenState(false);
    }
  }
  FKanyo->SetIsChangeSaGensen(lcNeedCalc);
}

void TFuyoDBCtrl::RunDelete(TFDQuery& Query) {
  RunCounted([&] {
    Query.Prepare();
    Query.ExecSQL();
    Query.Unprepare();
  });
}

// With bAllClear the rows of all owners go, even if the controller has an owner. Without it an
// owner is required, since OwnerId reads the owner's id.
void TFuyoDBCtrl::DeleteAll(bool bAllClear) {
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  if (bAllClear) {
    query->SQL().SetText(u" Delete from FUYO");
  } else {
    query->SQL().SetText(JoinSqlLines({u" Delete from FUYO", u"   Where", u"MEMID = :MemId"}));
    query->ParamByName(u"MemId").SetAsInteger(OwnerId());
  }
  RunDelete(*query);
  FKanyo->SetIsChangeSaGensen(lcNeedCalc);
}

// Covers the rows of every owner. With a MakeYear of 2024 the limit is 1 January 2024: a death on
// 31 December 2023 is deleted, one on 1 January 2024 stays. Rows without a day of death stay too,
// because a comparison with NULL is not true in SQL.
void TFuyoDBCtrl::DeleteDead() {
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  TssDate dieDay;
  dieDay.SetSeireki(FKanyo->MakeYear().AsInteger(), 1, 1);
  query->SQL().SetText(JoinSqlLines({u" Delete from FUYO", u"   Where", u"FUYODIEDAY < :DieDay"}));
  query->ParamByName(u"DieDay").SetAsDateTime(dieDay.DateTime());
  RunDelete(*query);
  ResetKanyoLinkedTotals(FKanyo);
  FKanyo->SetIsChangeSaGensen(lcNeedCalc);
}

void TFuyoDBCtrl::ExecNextYear(bool /*DelFuyo*/) {
  CloseQueries();
  DeleteDead();
}

// Forces the append path, so the row comes back under an id from NextId, not under the one it had.
void TFuyoDBCtrl::Restore(TFuyo* fuyo) {
  if (fuyo == nullptr) return;
  fuyo->FIsAlt = true;
  fuyo->FWriteMode = wmAppend;
  Write(fuyo);
}

bool TFuyoDBCtrl::IsIdExist(Integer Id) { return LocateId(Id) != TY40RowSource::rsNone; }

// The lookup comes before NewCurrent, so when the id is not found the current record survives.
TFuyo* TFuyoDBCtrl::IdFind(Integer Id) {
  const TY40RowSource source = LocateId(Id);
  if (source == TY40RowSource::rsNone) return nullptr;
  // A row that the view does not show is read from the edit query, never the view's
  // current row of another dependant.
  ReadRecord(NewCurrent(), source == TY40RowSource::rsView ? qryView() : qryEdit());
  return FFuyo.get();
}

Integer TFuyoDBCtrl::Count() { return ViewCount(); }

// Positions count from 0 in view order. One out of range gives null and leaves the current record
// alone.
TFuyo* TFuyoDBCtrl::List(Integer i) {
  if (i < 0 || i >= Count()) return nullptr;
  TFuyo& fuyo = NewCurrent();
  MoveViewTo(i);
  ReadRecord(fuyo, qryView());
  return FFuyo.get();
}

// Accept sees each record only during its own call, as the next List replaces it. The number of
// rows is taken once, so Accept must not add or delete any. Afterwards the current record is the
// last row of the view.
template <class Test>
Integer TFuyoDBCtrl::CountListed(Test&& Accept) {
  Integer result = 0;
  const Integer count = Count();
  for (Integer i = 0; i < count; ++i) {
    if (Accept(*List(i))) ++result;
  }
  return result;
}

// Spouses never count here, because ResultOf gives frCommon only for fdAscendant and fdOtherFuyo.
// The methods beginning with Next ask the same question for the other judge day.
Integer TFuyoDBCtrl::IppanFuyoCnt() {
  return CountListed([](TFuyo& f) { return f.FuyoResult() == frCommon; });
}

Integer TFuyoDBCtrl::NextIppanFuyoCnt() {
  return CountListed([](TFuyo& f) { return f.NextFuyoResult() == frCommon; });
}

// Rows judged frChild_Local are not included; NextUnder16FuyoCnt counts those.
Integer TFuyoDBCtrl::NenshoCnt() {
  return CountListed([](TFuyo& f) { return f.FuyoResult() == frChild; });
}

Integer TFuyoDBCtrl::NextNenshoCnt() {
  return CountListed([](TFuyo& f) { return f.NextFuyoResult() == frChild; });
}

Integer TFuyoDBCtrl::TokuFuyoCnt() {
  return CountListed([](TFuyo& f) { return f.FuyoResult() == frTokutei; });
}

Integer TFuyoDBCtrl::NextTokuFuyoCnt() {
  return CountListed([](TFuyo& f) { return f.NextFuyoResult() == frTokutei; });
}

Integer TFuyoDBCtrl::OldFuyoCnt() {
  return CountListed([](TFuyo& f) { return f.FuyoResult() == frOld; });
}

Integer TFuyoDBCtrl::NextOldFuyoCnt() {
  return CountListed([](TFuyo& f) { return f.NextFuyoResult() == frOld; });
}

// frOld also arises for fdOtherFuyo, hence the extra test of the kind. Of three frOld rows, an
// fdAscendant with ddStfOrHaigu, an fdAscendant with ddSameSeikei and an fdOtherFuyo, OldFuyoCnt
// counts 3 and this method 1.
Integer TFuyoDBCtrl::DokyoOldCnt() {
  return CountListed([](TFuyo& f) {
    return f.FuyoResult() == frOld && f.FuyoDiv() == fdAscendant &&
           f.DokyoDiv() == ddStfOrHaigu;
  });
}

Integer TFuyoDBCtrl::NextDokyoOldCnt() {
  return CountListed([](TFuyo& f) {
    return f.NextFuyoResult() == frOld && f.FuyoDiv() == fdAscendant &&
           f.DokyoDiv() == ddStfOrHaigu;
  });
}

// Looks at the handicap alone, whatever the kind or age of the dependant.
Integer TFuyoDBCtrl::HCCnt() {
  return CountListed([](TFuyo& f) { return f.HandicapDiv() == hcdTrue; });
}

// Also requires a result other than frOther, so an fdNoDecHaigu row with hcdTrue counts in HCCnt
// but not here.
Integer TFuyoDBCtrl::NextHCCnt() {
  return CountListed([](TFuyo& f) {
    return f.HandicapDiv() == hcdTrue && f.NextFuyoResult() != frOther;
  });
}

Integer TFuyoDBCtrl::SpHCCnt() {
  return CountListed([](TFuyo& f) { return f.HandicapDiv() == hcdExTrue; });
}

Integer TFuyoDBCtrl::NextSpHCCnt() {
  return CountListed([](TFuyo& f) {
    return f.HandicapDiv() == hcdExTrue && f.NextFuyoResult() != frOther;
  });
}

// A subset of SpHCCnt; hcdTrue rows do not enter either of them.
Integer TFuyoDBCtrl::DokyoSpHC() {
  return CountListed([](TFuyo& f) {
    return f.HandicapDiv() == hcdExTrue && LivesWithFamily(f.DokyoDiv());
  });
}

Integer TFuyoDBCtrl::NextDokyoSpHC() {
  return CountListed([](TFuyo& f) {
    return f.HandicapDiv() == hcdExTrue && LivesWithFamily(f.DokyoDiv()) &&
           f.NextFuyoResult() != frOther;
  });
}

Integer TFuyoDBCtrl::NextUnder16FuyoCnt() {
  return CountListed([](TFuyo& f) { return f.NextFuyoResult() == frChild_Local; });
}

bool TFuyoDBCtrl::OttoAri() {
  return CountListed([](TFuyo& f) { return IsSpouse(f.FuyoDiv()); }) > 0;
}

// Apply receives the running result and must leave it alone for rows that are not a spouse; with
// no spouse row the answer is hddNone.
template <class Step>
THaiguDecDiv TFuyoDBCtrl::ScanSpouse(Step&& Apply) {
  // The last spouse row in list order decides.
  THaiguDecDiv result = hddNone;
  const Integer count = Count();
  for (Integer i = 0; i < count; ++i) Apply(*List(i), result);
  return result;
}

// A deducted spouse gives hddDec for any result but frOldHaigu, frOther included.
THaiguDecDiv TFuyoDBCtrl::HaiguDecDiv() {
  return ScanSpouse([](TFuyo& f, THaiguDecDiv& result) {
    if (f.FuyoDiv() == fdDecHaigu) {
      result = f.FuyoResult() == frOldHaigu ? hddOldDec : hddDec;
    } else if (f.FuyoDiv() == fdNoDecHaigu) {
      result = hddNotDec;
    }
  });
}

// Stricter than HaiguDecDiv: a deducted spouse judged frOther leaves the result as it was, so a
// single such row ends in hddNone. A spouse without deduction counts only while no day of death is
// entered.
THaiguDecDiv TFuyoDBCtrl::NextHaiguDecDiv() {
  return ScanSpouse([](TFuyo& f, THaiguDecDiv& result) {
    if (f.FuyoDiv() == fdDecHaigu) {
      const TFuyoResult next = f.NextFuyoResult();
      if (next == frOldHaigu) result = hddOldDec;
      if (next == frHaigu) result = hddDec;
    } else if (f.FuyoDiv() == fdNoDecHaigu && f.DieDay().IsEmpty()) {
      result = hddNotDec;
    }
  });
}

// Asks the table directly instead of stepping through the view, so the current record is kept.
// Without an owner the whole table is searched.
bool TFuyoDBCtrl::ExistMyNumInp() {
  // An owner without an id has no rows yet.
  if (FSaGensen != nullptr && FSaGensen->Id().IsNull()) return false;
  const std::unique_ptr<TFDQuery> query = FBConnect().CreateTmpQuery();
  String text = JoinSqlLines({SqlSelectCount(FuyoTable, FuyoKey), u" Where ( ",
                              u"KOJINNO_GUID Is Not Null And ", u"KOJINNO_GUID <>  ''", u" ) "});
  // The owner's rows, by its id, as the view shows them.
  if (FSaGensen != nullptr) {
    text += u"\r\n" + JoinSqlLines({u" And ( ", u"MEMID = :StfId ", u" ) "});
  }
  query->SQL().SetText(text);
  if (FSaGensen != nullptr) query->ParamByName(u"StfId").SetAsInteger(OwnerId());
  query->Open();
  return query->FieldByName(u"COUNTID").AsInteger() > 0;
}

// Uses a connection of its own to the client's database, so it does not depend on a controller's
// queries. A row counts only if it lacks both KOJINNO_GUID and KOJINNO_REASON; a given reason is
// enough to leave it out. Rows of kind fdNoDecHaigu are not asked for.
bool TFuyoDBCtrl::ExistMyNumEmpty(TKanyo* kanyo) {
  ZOZConnectDataModule module;
  module.SetDatabaseFullPath(IncludeTrailingPathDelimiter(kanyo->DBPath()) + u"Y40DATA.KFB");
  // Declared after the module, so the query is destroyed before the connection it runs on.
  const std::unique_ptr<TFDQuery> query = module.CreateTmpQuery();
  const auto code = [](TFuyoDiv div) { return u"'" + TFuyoDivToCode(div) + u"'"; };
  query->SQL().SetText(JoinSqlLines(
      {SqlSelectCount(FuyoTable, FuyoKey), u" Where ( ", u"KOJINNO_GUID is Null Or ",
       u"KOJINNO_GUID =  ''", u" ) And ( ", u"KOJINNO_REASON is Null Or ",
       u"KOJINNO_REASON =  ''", u" ) And ( ",
       u"FUYODIV in (" + code(fdInit) + u", " + code(fdAscendant) + u", " + code(fdOtherFuyo) +
           u", " + code(fdDecHaigu) + u")",
       u" ) "}));
  query->Open();
  return query->FieldByName(u"COUNTID").AsInteger() > 0;
}
