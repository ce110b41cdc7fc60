/*
 * Ties the slip class to table REGENSEN and gives its shared base classes what is particular to
 * this table. A column table links fields to database columns, and small static functions pass
 * change marks and the id mark through to the client, which holds that state. The controller runs
 * its SQL first and sets the client's marks afterwards, so a mark follows a change already made to
 * the table. One change counter serves every controller of this class.
 */
#include "BUILD/SOURCE/DBCLASS/Y40ReGensen.h"

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"

namespace {

// Two lines of 60 bytes with a CR LF between them just fit, since line breaks are not counted.
constexpr Integer SummaryBytes = 120;

using C = TY40Columns<TReGensen>;
using T = TReGensen;

}  // namespace

// A friend of TReGensen, which lets it name the private fields. Array indexes start at 0 but
// column names at 1, so FPay element 2 is PAY_3. The defaults given to the Code columns (blTrue,
// etsInit, fsmInit) equal the field initialisers in the class; change both together.
struct TReGensenColumns {
  static const TY40ColumnTable<TReGensen>& Table() {
    static const TY40ColumnTable<TReGensen> table({
        C::Int<&T::FId>(u"ID"),
        C::Date<&T::FLastUpDate>(u"LASTUPDATE"),
        C::Code<&T::FTeishutuDiv, blTrue>(u"TEISHUTUDIV", 0, srD),
        C::Text<&T::FZip>(u"ZIP", 8),
        C::Text<&T::FAddress1>(u"ADDRESS1", 40, 0, srB),
        C::Text<&T::FAddress2>(u"ADDRESS2", 40, 0, srB),
        C::Text<&T::FAddress1M1D1>(u"ADDRESS1M1D1", 40, 0, srB),
        C::Text<&T::FAddress1M1D2>(u"ADDRESS1M1D2", 40, 0, srB),
        C::Text<&T::FYakushoku>(u"YAKUSHOKU", 20, 0, srB),
        C::Text<&T::FName>(u"NAME", 20, 0, srB),
        C::Curr<&T::FPay, 0>(u"PAY_1", 0, srC),
        C::Curr<&T::FPay, 1>(u"PAY_2", 0, srC),
        C::Curr<&T::FPay, 2>(u"PAY_3", 0, srC),
        C::Curr<&T::FPayUchi, 0>(u"PAYUCHI_1", 0, srB),
        C::Curr<&T::FPayUchi, 1>(u"PAYUCHI_2", 0, srB),
        C::Curr<&T::FPayUchi, 2>(u"PAYUCHI_3", 0, srB),
        C::Curr<&T::FGensen, 0>(u"GENSEN_1", 0, srC),
        C::Curr<&T::FGensen, 1>(u"GENSEN_2", 0, srC),
        C::Curr<&T::FGensen, 2>(u"GENSEN_3", 0, srC),
        C::Curr<&T::FShichoson, 0>(u"SHICHOSON_1", 0, srB),
        C::Curr<&T::FShichoson, 1>(u"SHICHOSON_2", 0, srB),
        C::Curr<&T::FShichoson, 2>(u"SHICHOSON_3", 0, srB),
        C::Curr<&T::FTodohuken, 0>(u"TODOHUKEN_1", 0, srB),
        C::Curr<&T::FTodohuken, 1>(u"TODOHUKEN_2", 0, srB),
        C::Curr<&T::FTodohuken, 2>(u"TODOHUKEN_3", 0, srB),
        C::Curr<&T::FKojo>(u"KOJO", 0, srB),
        C::Int<&T::FKinzoku>(u"KINZOKU", 0, srB),
        C::Date<&T::FJoinDay>(u"JOINDAY", 0, srB),
        C::Date<&T::FRetireDay>(u"RETIREDAY", 0, srB),
        // A text of several lines, as wide as the table makes it: the setter checks its width.
        C::Custom<&T::FSummary>(
            u"SUMMARY", [](T& r, const TField& f) { r.FSummary = f.AsString(); },
            [](const T& r, TField& f) { f.SetAsString(r.FSummary); }, 0, srB),
        C::Text<&T::FPayerAddress1>(u"PAYERADDRESS1", 40, 0, srB),
        C::Text<&T::FPayerAddress2>(u"PAYERADDRESS2", 40, 0, srB),
        C::Text<&T::FPayerName>(u"PAYERNAME", 64, 0, srB),
        C::Text<&T::FPayerTel1>(u"PAYERTEL1", 6, 0, srB),
        C::Text<&T::FPayerTel2>(u"PAYERTEL2", 4, 0, srB),
        C::Text<&T::FPayerTel3>(u"PAYERTEL3", 4, 0, srB),
        C::Int<&T::FRe_BukaCd>(u"RE_BUKACD"),
        C::Int<&T::FRe_StaffNo>(u"RE_STAFFNO"),
        C::Code<&T::FeTaxShinkokuDiv, etsInit>(u"ETAXSHINKOKUDIV"),
        C::Int<&T::FSaGensenID>(u"SAGENSENID"),
        C::Code<&T::FFirstSendMargeDiv, fsmInit>(u"FIRSTSENDMARGEDIV", 1),
        C::Text<&T::FKojinNo_GUID>(u"KOJINNO_GUID", 32, 0, srB),
        C::Text<&T::FKojinNo_Reason>(u"KOJINNO_REASON", 40),
    }, &T::FReadImage);
    return table;
  }
};

const TY40ColumnTable<TReGensen>& TReGensen::Columns() { return TReGensenColumns::Table(); }

// Built on first use and shared by reference, so a change made through one controller shows in the
// counter that the others use.
TY40TableCounter& ReGensenTableCounter() {
  static TY40TableCounter counter;
  return counter;
}

// ---- TReGensen

TReGensen::TReGensen(TKanyo* Kanyo) : TY40SlipRecord(Kanyo) {}

void TReGensen::MarkChanged(TKanyo* Kanyo) { Kanyo->SetIsChangeReGensen(lcNeedCalc); }

// Only lcDone drops back to lcNeedCalc; any other state stays as it is, so a second call in a row
// changes nothing.
void TReGensen::MarkTotals(TKanyo* Kanyo) {
  if (Kanyo->ReGoukeiRendoDiv() == lcDone) Kanyo->SetReGoukeiRendoDiv(lcNeedCalc);
}

// Reads the same client value that StoreIdMark writes; the two must stay a pair.
const TQvNum& TReGensen::IdMark(TKanyo& Kanyo) { return Kanyo.ReGenMaxId(); }

void TReGensen::StoreIdMark(TKanyo& Kanyo, const TQvNum& Mark) { Kanyo.SetReGenMaxId(Mark); }

void TReGensen::Assign(const TReGensen* Source) {
  if (Source == nullptr || Source == this) return;
  AssignSlip(*Source);
}

// Both checks come before the copy, so a failed one leaves this slip untouched. The excluded
// addresses are those of this object's own fields, which therefore keep their values.
void TReGensen::AssignQvData(const TReGensen* Source) {
  if (Source == nullptr || Source == this) return;
  Y40Assert(!Source->FRe_BukaCd.IsNull(), u"RE_BukaCd is Null.", u"BUILD\\SOURCE\\DBCLASS\\Y40ReGensen");
  Y40Assert(!Source->FRe_StaffNo.IsNull(), u"RE_StaffNo is Null.", u"BUILD\\SOURCE\\DBCLASS\\Y40ReGensen");
  AssignExcept(*Source, {&FId, &FKojinNo_GUID, &FKojinNo_Reason});
}

// The limit is passed here because the SUMMARY column carries no width of its own. Loading a row
// assigns FSummary directly and does not pass through this check.
void TReGensen::SetSummary(const String& Value) { SetMemo(FSummary, Value, SummaryBytes); }

// ---- TReGensenDBCtrl

TReGensenDBCtrl::TReGensenDBCtrl(TKanyo* Kanyo)
    : TY40SlipDBCtrlOf(Kanyo, ReGensenTableCounter(), u"REGENSEN") {}

void TReGensenDBCtrl::Delete(TReGensen* ReGensen) {
  // Without an id there is no row to address, so the marks stay unchanged too.
  if (ReGensen == nullptr || ReGensen->Id().IsNull()) return;
  DeleteWhereId(u"REGENSEN", u"ID", ReGensen->Id().AsInteger());
  TReGensen::MarkTotals(Kanyo());
  TReGensen::MarkChanged(Kanyo());
}

void TReGensenDBCtrl::ExecNextYear(TNextType NextType) {
  // Leaves before the query exists, so neither the counter nor the total moves.
  if (NextType == ntNone) return;
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  RunCounted([&] {
    if (NextType == ntDel) {
      query->ExecSQL(SqlDeleteAll(u"REGENSEN"));
      // Leaves only the lambda; MarkTotals below still runs for a deletion.
      return;
    }
    // No Where clause, so every slip is emptied. Names, addresses, the remark, the payer's block
    // and the link ids stay for the new year. Each assignment but the last ends in a comma, so a
    // new column belongs before RETIREDAY.
    query->ExecSQL(JoinSqlLines({u" UpDate REGENSEN", u" Set ",
                                 u"PAY_1 = Null, ", u"PAYUCHI_1 = Null, ", u"GENSEN_1 = Null, ",
                                 u"SHICHOSON_1 = Null, ", u"TODOHUKEN_1 = Null, ",
                                 u"PAY_2 = Null, ", u"PAYUCHI_2 = Null, ", u"GENSEN_2 = Null, ",
                                 u"SHICHOSON_2 = Null, ", u"TODOHUKEN_2 = Null, ",
                                 u"PAY_3 = Null, ", u"PAYUCHI_3 = Null, ", u"GENSEN_3 = Null, ",
                                 u"SHICHOSON_3 = Null, ", u"TODOHUKEN_3 = Null, ",
                                 u"KOJO = Null, ", u"KINZOKU = Null, ", u"JOINDAY = Null, ",
                                 u"RETIREDAY = Null  "}));
  });
  TReGensen::MarkTotals(Kanyo());
}
