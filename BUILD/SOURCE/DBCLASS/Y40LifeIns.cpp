/*
 * Keeps life insurance contracts in the LIFEINS table, with a TLifeIns holding one row at a time.
 * A single column table drives reading, writing and copying, and also supplies the byte limits of
 * the text setters. The setters note changes in FIsAlt, and Write goes by the write mode to add a
 * row or update one. TLifeInsDBCtrl builds the filtered view, lends out its own FLifeIns object
 * for the row last read, and rewrites names and relations when a staff member or dependant is
 * renamed.
 */
#include "BUILD/SOURCE/DBCLASS/Y40LifeIns.h"

#include <array>
#include <string_view>

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/SOURCE/DBCLASS/Y40Fuyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"
#include "foundation/ssMBCSUty.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/ScopeExit.h"

namespace {

// Indexed by the TSex of the staff member, not of the spouse, so the order must follow the enum:
// index 1 gives 妻, index 2 gives 夫, and index 0 gives an empty text.
constexpr std::array<std::u16string_view, 3> SpouseWords = {u"", u"妻", u"夫"};
constexpr std::u16string_view SpouseRelation = u"配偶者";
constexpr std::u16string_view SelfRelation = u"本人";

// LifeInsDiv by kind (rows: likInit .. likPrivate) and type (columns: lskInit .. lskOld).
constexpr TLifeInsDiv LifeInsDivTable[4][3] = {
    {lidInit, lidInit, lidInit},
    {lidInit, lidNewIppan, lidOldIppan},
    {lidCare, lidCare, lidCare},
    {lidInit, lidNewPrivate, lidOldPrivate},
};

String SpouseWord(TSex Sex) { return String(SpouseWords[Sex]); }

// The general word 配偶者 does not match, so UpdateStfInfo does not turn it into 妻 or 夫.
bool IsSpouseWord(const String& Relation) {
  return Relation == SpouseWords[scMale] || Relation == SpouseWords[scFemale];
}

// Names are compared without their half-width and full-width spaces.
String WithoutSpaces(String Name) {
  ReplaceAllStr(Name, u" ", u"");
  return ReplaceAllStr(Name, u"　", u"");
}

bool IsSameName(const String& Name, const String& MotoName) {
  return WithoutSpaces(Name) == WithoutSpaces(MotoName);
}

using C = TY40Columns<TLifeIns>;
using T = TLifeIns;

}  // namespace

// The columns of LIFEINS in table order.
struct TLifeInsColumns {
  static const TY40ColumnTable<TLifeIns>& Table() {
    // ReadAt fills the members from a "select *", so this order has to match the table's own. The
    // table is built on the first call and shared afterwards.
    static const TY40ColumnTable<TLifeIns> table({
        C::Int<&T::FId>(u"ID"),
        C::Int<&T::FMemId>(u"MEMID"),
        C::Code<&T::FKubun, likInit>(u"LIFEINSKUBUN"),
        C::Text<&T::FCompanyName>(u"COMPANYNAME", 24),
        C::Text<&T::FKind>(u"KIND", 24),
        C::Text<&T::FTerm>(u"TERM", 12),
        C::Date<&T::FStartDate>(u"STARTDATE"),
        C::Text<&T::FKeiyakusha>(u"KEIYAKUSHA", 24),
        C::Text<&T::FUketorinin>(u"UKETORININ", 24),
        C::Text<&T::FRelation>(u"RELATION", 6),
        C::Code<&T::FShinKyuType, lskInit>(u"SHINKYUTYPE"),
        C::Curr<&T::FPay>(u"PAY"),
    }, &T::FReadImage);
    return table;
  }
};

const TY40ColumnTable<TLifeIns>& LifeInsColumns() { return TLifeInsColumns::Table(); }

TY40TableCounter& LifeInsTableCounter() {
  static TY40TableCounter counter;
  return counter;
}

// ---- TLifeIns

TLifeIns::TLifeIns(TKanyo* Kanyo) : FKanyo(Kanyo) {}

// Every stored member but the id.
void TLifeIns::AssignFields(const TLifeIns& Source) {
  FKanyo = Source.FKanyo;
  for (const TY40Column<TLifeIns>& column : LifeInsColumns().Columns()) {
    // The id is recognised by its member's address. Leaving it out lets AssignEx copy a contract
    // without taking over its identity; Assign adds the id itself.
    if (column.Member(*this) != &FId) column.Copy(*this, Source);
  }
}

Integer TLifeIns::BytesOf(const String& Field) const {
  // The lookup goes by address, so Field must be a member of this very object. A copy of the same
  // text would find no column and trip the assert.
  const TY40Column<TLifeIns>* column = LifeInsColumns().ColumnOf(*this, &Field);
  Y40Assert(column != nullptr, u"Y40LifeIns");
  return column->Bytes;
}

void TLifeIns::Assign(const TLifeIns* Source) {
  if (Source == nullptr || Source == this) return;
  AssignFields(*Source);
  FId.Assign(Source->FId);
  FWriteMode = Source->FWriteMode;
  FIsAlt = Source->FIsAlt;
}

// Unlike Assign, this keeps the target's own id and marks the copy for appending, so the next
// Write stores it as a new row.
void TLifeIns::AssignEx(const TLifeIns* Source) {
  if (Source == nullptr) return;
  AssignFields(*Source);
  FWriteMode = wmAppend;
  FIsAlt = true;
}

// Like the other setters, this passes FIsAlt as the change flag, which UpdateRecord later checks
// before saving.
void TLifeIns::SetId(const TQvNum& Value) { AssignNumChanged(FId, Value, FIsAlt); }

void TLifeIns::SetMemId(const TQvNum& Value) { AssignNumChanged(FMemId, Value, FIsAlt); }

void TLifeIns::SetKubun(TLifeInsKubun Value) { AssignByteChanged(FKubun, FIsAlt, Value); }

void TLifeIns::SetCompanyName(const String& Value) {
  AssignTextChanged(FCompanyName, FIsAlt, Value, BytesOf(FCompanyName));
}

void TLifeIns::SetKind(const String& Value) {
  AssignTextChanged(FKind, FIsAlt, Value, BytesOf(FKind));
}

void TLifeIns::SetTerm(const String& Value) {
  AssignTextChanged(FTerm, FIsAlt, Value, BytesOf(FTerm));
}

void TLifeIns::SetStartDate(const TssDate& Value) {
  AssignDateChanged(FStartDate, Value, FIsAlt);
}

void TLifeIns::SetKeiyakusha(const String& Value) {
  AssignTextChanged(FKeiyakusha, FIsAlt, Value, BytesOf(FKeiyakusha));
}

void TLifeIns::SetUketorinin(const String& Value) {
  AssignTextChanged(FUketorinin, FIsAlt, Value, BytesOf(FUketorinin));
}

void TLifeIns::SetRelation(const String& Value) {
  AssignTextChanged(FRelation, FIsAlt, Value, BytesOf(FRelation));
}

void TLifeIns::SetShinKyuType(TLifeInsShinKyu Value) {
  AssignByteChanged(FShinKyuType, FIsAlt, Value);
}

void TLifeIns::SetPay(const TQvNum& Value) { AssignNumChanged(FPay, Value, FIsAlt); }

// The enum values index the table directly: likPrivate with lskOld reads row 3, column 2 and gives
// lidOldPrivate. The lidCare row ignores the type.
TLifeInsDiv TLifeIns::LifeInsDiv() const { return LifeInsDivTable[FKubun][FShinKyuType]; }

// ---- TLifeInsDBCtrl

TLifeInsDBCtrl::TLifeInsDBCtrl(TKanyo* Kanyo, bool IsOldStyle)
    : TY40DBCtrlBase(Kanyo->DBPath(), LifeInsTableCounter(), u"LIFEINS", u"ID", IsOldStyle),
      FKanyo(Kanyo) {
  ReadMaxId();
}

TLifeInsDBCtrl::~TLifeInsDBCtrl() = default;

void TLifeInsDBCtrl::SetSortOrder(TLifeInsSort Value) { SetFilter(FSortOrder, Value); }

void TLifeInsDBCtrl::SetTargetStaffId(const TQvNum& Value) {
  // A local flag catches the change, so setting the same staff id again leaves the counter alone.
  bool changed = false;
  AssignNumChanged(FTargetStaffId, Value, changed);
  if (changed) IncrementCounter();
}

void TLifeInsDBCtrl::SetTargetLifeInsKubun(TLifeInsKubun Value) {
  SetFilter(FTargetLifeInsKubun, Value);
}

// A null staff id and likInit each mean no filter. Staff id 12 with likInit gives " select * from
// LIFEINS Where MEMID = 12 ORDER BY ID".
String TLifeInsDBCtrl::BuildViewSql() {
  String conditions;
  if (!FTargetStaffId.IsNull()) conditions = u"MEMID = " + IntToStr(FTargetStaffId.AsInteger());
  if (FTargetLifeInsKubun != likInit) {
    if (!conditions.empty()) conditions += u" And ";
    conditions += u"LIFEINSKUBUN = '" + TLifeInsKubunToCode(FTargetLifeInsKubun) + u"'";
  }
  String sql = u" select * from LIFEINS";
  if (!conditions.empty()) sql += u" Where " + conditions;
  // Both sort orders list by ID.
  return sql + u" ORDER BY ID";
}

Integer TLifeInsDBCtrl::Count() { return ViewCount(); }

void TLifeInsDBCtrl::ReadRecord(TFDQuery& Query, TLifeIns& LifeIns) {
  LifeInsColumns().ReadAt(LifeIns, Query, 0);
  LifeIns.FIsAlt = false;
  LifeIns.FWriteMode = wmUpdate;
}

// The control owns the returned object. The next List or IdFind that reads a row destroys it, so
// callers must not keep the pointer.
TLifeIns* TLifeInsDBCtrl::ReadCurrent(TFDQuery& Query) {
  FLifeIns = std::make_unique<TLifeIns>(FKanyo);
  ReadRecord(Query, *FLifeIns);
  return FLifeIns.get();
}

TLifeIns* TLifeInsDBCtrl::List(Integer Index) {
  if (!MoveViewTo(Index)) return nullptr;
  return ReadCurrent(qryView());
}

bool TLifeInsDBCtrl::IsIdExist(Integer Id) { return LocateId(Id) != TY40RowSource::rsNone; }

TLifeIns* TLifeInsDBCtrl::IdFind(Integer Id) {
  // The id may be found through either query, and the record must be read from the one that found
  // it.
  switch (LocateId(Id)) {
    case TY40RowSource::rsView:
      return ReadCurrent(qryView());
    case TY40RowSource::rsEdit:
      return ReadCurrent(qryEdit());
    case TY40RowSource::rsNone:
      break;
  }
  return nullptr;
}

bool TLifeInsDBCtrl::IsStaffIdExist(Integer StaffId) {
  return LocateKeys(u"MEMID", {static_cast<Int64>(StaffId)}) != TY40RowSource::rsNone;
}

void TLifeInsDBCtrl::SaveRecord(const TLifeIns& LifeIns, bool IsUpdate) {
  SaveEditRow(IsUpdate, [&](TFDQuery& Edit) { WriteColumns(LifeIns, Edit); });
}

void TLifeInsDBCtrl::WriteColumns(const TLifeIns& LifeIns, TFDQuery& Edit) {
  LifeInsColumns().WriteAt(LifeIns, Edit);
}

// Replaces whatever id the record had, and the caller's object carries the new one afterwards.
void TLifeInsDBCtrl::AppendRecord(TLifeIns& LifeIns) {
  bool changed = false;
  AssignIntChanged(LifeIns.FId, changed, NextIdFromTable());
  SaveRecord(LifeIns, false);
}

void TLifeInsDBCtrl::UpdateRecord(TLifeIns& LifeIns) {
  if (!IsIdExist(LifeIns.Id().AsInteger()) || !LifeIns.IsAlt()) return;
  SaveRecord(LifeIns, true);
}

// Any mode but wmUpdate appends. The record then switches to wmUpdate, so writing it again does
// not add a second row.
void TLifeInsDBCtrl::Write(TLifeIns* LifeIns) {
  if (LifeIns == nullptr) return;
  if (LifeIns->WriteMode() == wmUpdate) {
    UpdateRecord(*LifeIns);
  } else {
    AppendRecord(*LifeIns);
  }
  if (IsOldStyle()) CloseQueries();
  LifeIns->FWriteMode = wmUpdate;
  LifeIns->FIsAlt = false;
  if (!FLifeIns) FLifeIns = std::make_unique<TLifeIns>(FKanyo);
  // This overwrites the object lent out by List or IdFind. When the caller passes that same
  // object, Assign returns at once.
  FLifeIns->Assign(LifeIns);
}

void TLifeInsDBCtrl::Delete(TLifeIns* LifeIns) {
  if (LifeIns == nullptr) return;
  // DeleteEditRow receives no id, so this lookup has to come first to settle which row goes.
  if (!IsIdExist(LifeIns->Id().AsInteger())) return;
  DeleteEditRow();
}

// The contract comes back under a fresh id from AppendRecord, not the one it had before.
void TLifeInsDBCtrl::Restore(TLifeIns* LifeIns) {
  if (LifeIns == nullptr) return;
  LifeIns->FIsAlt = true;
  LifeIns->FWriteMode = wmAppend;
  Write(LifeIns);
}

void TLifeInsDBCtrl::RunBulk(const String& Sql) {
  CreateBulkQuery()->ExecSQL(Sql);
  CountOwnChange();
}

void TLifeInsDBCtrl::DelStf(Integer Id) {
  RunBulk(u" DELETE FROM LIFEINS\r\n   WHERE MEMID = " + IntToStr(Id));
}

void TLifeInsDBCtrl::DelStf(TSaGensen* SaGensen) {
  if (SaGensen == nullptr || SaGensen->Id().IsNull()) return;
  DelStf(SaGensen->Id().AsInteger());
}

void TLifeInsDBCtrl::DeleteAll() { RunBulk(u" DELETE FROM LIFEINS"); }

void TLifeInsDBCtrl::ExecNextYear(bool bKojoClr) {
  if (!bKojoClr) return;
  RunBulk(SqlDeleteAll(Table()));
}

void TLifeInsDBCtrl::ConvertToH24(TSaGensen* Gensen) {
  if (Gensen == nullptr) return;
  const struct {
    const TQvNum& Amount;
    TLifeInsKubun Kubun;
  } totals[] = {
      {Gensen->InpPayLifeIns1(), likIppan}, {Gensen->InpPayLifeIns2(), likIppan},
      {Gensen->InpPayLifeIns3(), likIppan}, {Gensen->InpPayPrivate1(), likPrivate},
      {Gensen->InpPayPrivate2(), likPrivate},
  };
  for (const auto& total : totals) {
    // Each amount that is neither null nor zero becomes its own contract. With InpPayLifeIns1 at
    // 50000, InpPayPrivate1 at 30000 and the rest zero, one likIppan and one likPrivate contract
    // result, both lskOld.
    if (total.Amount.IsNull() || total.Amount.Equal(0)) continue;
    TLifeIns lifeIns(FKanyo);
    lifeIns.SetMemId(Gensen->Id());
    lifeIns.SetKubun(total.Kubun);
    lifeIns.SetPay(total.Amount);
    lifeIns.SetShinKyuType(lskOld);
    Write(&lifeIns);
  }
}

// Narrows the view to one staff member and passes each contract to the callback before writing it
// back. StaffId must not be null, since that would lift the staff filter. The kind filter stays as
// the caller set it.
template <class Rename>
void TLifeInsDBCtrl::RenameInContracts(const TQvNum& StaffId, Rename&& RenameContract) {
  TQvNum saved;
  saved.Assign(FTargetStaffId);
  SetTargetStaffId(StaffId);
  // Puts the caller's staff filter back on every way out, including an exception.
  const auto restoreStaff = ScopeExit([&] { SetTargetStaffId(saved); });
  // One count is enough: records from List are in update mode, so Write adds no rows, and sorting
  // by ID keeps positions steady while names change.
  const Integer count = Count();
  for (Integer i = 0; i < count; ++i) {
    TLifeIns* lifeIns = List(i);
    if (lifeIns == nullptr) continue;
    RenameContract(*lifeIns);
    Write(lifeIns);
  }
}

void TLifeInsDBCtrl::UpdateStfInfo(TSaGensen* Gensen, const String& MotoName) {
  if (Gensen == nullptr) return;
  RenameInContracts(Gensen->Id(), [&](TLifeIns& lifeIns) {
    if (IsSameName(lifeIns.Keiyakusha(), MotoName)) lifeIns.SetKeiyakusha(Gensen->Kanji());
    if (IsSameName(lifeIns.Uketorinin(), MotoName)) {
      lifeIns.SetUketorinin(Gensen->Kanji());
      lifeIns.SetRelation(String(SelfRelation));
    } else if (IsSpouseWord(lifeIns.Relation())) {
      // Derives the word again from the staff member's current sex, so 妻 becomes 夫 when the sex
      // gives index 2.
      lifeIns.SetRelation(SpouseWord(Gensen->Sex()));
    }
  });
}

void TLifeInsDBCtrl::UpdateFuyoInfo(TSaGensen* Gensen, TFuyo* Fuyo, const String& MotoName) {
  if (Gensen == nullptr || Fuyo == nullptr) return;
  // The dependant's MemId picks the contracts, while Gensen only supplies the sex that decides
  // between 妻 and 夫.
  RenameInContracts(Fuyo->MemId(), [&](TLifeIns& lifeIns) {
    if (IsSameName(lifeIns.Keiyakusha(), MotoName)) lifeIns.SetKeiyakusha(Fuyo->Name());
    if (IsSameName(lifeIns.Uketorinin(), MotoName)) {
      lifeIns.SetUketorinin(Fuyo->Name());
      lifeIns.SetRelation(Haigu2MrMrs(Fuyo->Relation(), Gensen->Sex()));
    }
  });
}

// Only 配偶者 is turned into 妻 or 夫; any other relation passes through unchanged. Sex is the staff
// member's.
String TLifeInsDBCtrl::Haigu2MrMrs(const String& Relation, TSex Sex) {
  if (Relation == SpouseRelation) return SpouseWord(Sex);
  return Relation;
}
