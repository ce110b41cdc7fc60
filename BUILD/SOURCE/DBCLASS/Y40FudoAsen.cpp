/*
 * Describes a two-line page of table FUDOASEN to the shared page classes and supplies what is
 * special to it. The column table ties each field to its column, byte limit and change rule; the
 * layout ties the page to the client's id, recalculation and change accessors. The setters of the
 * base page act on those rules, so a wrong rule here means a missed mark on the client. The
 * controller adds one update statement for the change of year.
 */
#include "BUILD/SOURCE/DBCLASS/Y40FudoAsen.h"

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "platform/rtl/Exception.h"

namespace {

using C = TY40FudoColumns<TFudoAsen>;
using T = TFudoAsen;

}  // namespace

// The nine columns of line I (from 0), named with its number N.
#define Y40_ASEN_LINE(I, N)                                      \
  C::Text<&T::FKubun, I>(u"KUBUN_" N, 24, 0, frMark),            \
      C::Date<&T::FPayDay, I>(u"PAYDAY_" N, 0, frMark),          \
      C::Curr<&T::FPay, I>(u"PAY_" N, 0, frTotal),               \
      C::Text<&T::FShurui, I>(u"SHURUI_" N, 10, 0, frMark),      \
      C::Text<&T::FEAddress1, I>(u"ADDRESS1_" N, 20, 0, frMark), \
      C::Text<&T::FEAddress2, I>(u"ADDRESS2_" N, 20, 0, frMark), \
      C::Curr<&T::FSuryo, I>(u"NUM_" N, 0, frMark),              \
      C::Text<&T::FTani, I>(u"UNIT_" N, 4, 0, frMark),           \
      C::Curr<&T::FTorihiki, I>(u"TORIHIKI_" N, 0, frMark)

// A separate struct because it needs the addresses of private fields, which the friend declaration
// in TFudoAsen allows.
struct TFudoAsenColumns {
  static const TY40ColumnTable<TFudoAsen>& Table() {
    // The list is in table order. The frTotal columns, TEISHUTUDIV and PAY_1 and PAY_2, can also
    // ask for a recalculation of the totals; frMark columns only mark the client as changed. Array
    // index 0 belongs to the column suffix 1, so FPay[1] is PAY_2.
    static const TY40ColumnTable<TFudoAsen> table({
        C::Int<&T::FId>(u"ID"),
        C::Date<&T::FLastUpDate>(u"LASTUPDATE"),
        C::Flag<&T::FTeishutuDiv, blTrue>(u"TEISHUTUDIV", 0, frTotal),
        C::Text<&T::FZip>(u"ZIP", 8),
        C::Text<&T::FAddress1>(u"ADDRESS1", 40, 0, frMark),
        C::Text<&T::FAddress2>(u"ADDRESS2", 40, 0, frMark),
        C::Text<&T::FName>(u"NAME", 64, 0, frMark),
        Y40_ASEN_LINE(0, u"1"),
        Y40_ASEN_LINE(1, u"2"),
        C::Summary(),
        C::Text<&T::FPayerAddress1>(u"PAYERADDRESS1", 40, 0, frMark),
        C::Text<&T::FPayerAddress2>(u"PAYERADDRESS2", 40, 0, frMark),
        C::Text<&T::FPayerName>(u"PAYERNAME", 64, 0, frMark),
        C::Text<&T::FPayerTel1>(u"PAYERTEL1", 6, 0, frMark),
        C::Text<&T::FPayerTel2>(u"PAYERTEL2", 4, 0, frMark),
        C::Text<&T::FPayerTel3>(u"PAYERTEL3", 4, 0, frMark),
        C::ParentID(),
        C::PageIndex(),
        C::Code<&T::FKojinDiv, akdInit>(u"KOJINDIV"),
        C::Code<&T::FeTaxShinkokuDiv, etsInit>(u"ETAXSHINKOKUDIV"),
        C::Code<&T::FFirstSendMargeDiv, fsmInit>(u"FIRSTSENDMARGEDIV"),
        C::Text<&T::FHojinNo>(u"HOJINNO", 13, 0, frMark),
        C::Text<&T::FKojinNo_GUID>(u"KOJINNO_GUID", 32, 0, frMark),
        C::Text<&T::FKojinNo_Reason>(u"KOJINNO_REASON", 40),
    }, &T::FReadImage);
    return table;
  }
};

#undef Y40_ASEN_LINE

const TY40FudoLayout& FudoAsenLayout() {
  // The last group holds pieces of an SQL assignment list. Each ends in a comma except
  // FIRSTSENDMARGEDIV, which must therefore stay last; a new piece goes before it.
  static const TY40FudoLayout layout{
      u"FUDOASEN",
      u"Y40FudoAsen",
      2,
      {&TKanyo::AsenMaxId, &TKanyo::SetAsenMaxId, &TKanyo::FudoAsenRendoDiv,
       &TKanyo::SetFudoAsenRendoDiv, &TKanyo::SetIsChangeFudoAsen},
      {u"PAYDAY_1 = Null, ", u"PAY_1 = Null, ", u"NUM_1 = Null, ", u"TORIHIKI_1 = Null, ",
       u"PAYDAY_2 = Null, ", u"PAY_2 = Null, ", u"NUM_2 = Null, ", u"TORIHIKI_2 = Null, ",
       u"ETAXSHINKOKUDIV = Null, ", u"FIRSTSENDMARGEDIV = Null  "}};
  return layout;
}

TY40TableCounter& FudoAsenTableCounter() {
  static TY40TableCounter counter;
  return counter;
}

// Passes this table's layout so that the shared function reaches FudoAsenRendoDiv and not the flag
// of another page type.
void MarkFudoAsenRendoNeedCalc(TKanyo* Kanyo) { MarkFudoRendoNeedCalc(Kanyo, FudoAsenLayout()); }

TFudoAsen::TFudoAsen(TKanyo* Kanyo) : TY40FudoPageOf<TFudoAsen>(FudoAsenLayout(), Kanyo) {}

const TY40ColumnTable<TFudoAsen>& TFudoAsen::Columns() { return TFudoAsenColumns::Table(); }

void TFudoAsen::SetTorihiki(Integer i, const TQvNum& Value) {
  // Unlike the other lines, an index outside the page is an error, never a write beside it.
  if (!IsLine(FTorihiki, i)) throw ERangeError(u"範囲チェックエラー");
  // The array element itself is passed, since SetNumOf finds the column's rule by the field's
  // address.
  SetNumOf(FTorihiki[i], Value);
}

TFudoAsenDBCtrl::TFudoAsenDBCtrl(TKanyo* Kanyo)
    : TY40FudoPageDBCtrlOf<TFudoAsen>(FudoAsenLayout(), Kanyo, FudoAsenTableCounter()) {}

void TFudoAsenDBCtrl::ExecNextYear2016(TFDQuery& Query) {
  // Affects every row still coded akdInit, whichever record it belongs to. Rows with another code
  // keep it, and a second run finds nothing left to change unless new akdInit rows appeared.
  Query.SQL().SetText(JoinSqlLines(
      {u" UpDate FUDOASEN", u" Set ", u"KOJINDIV = :NewDiv ", u" Where KOJINDIV = :OldDiv"}));
  // Both codes come from the same conversion that KojinDivCode uses, so the statement matches what
  // the pages hold.
  Query.ParamByName(u"NewDiv").SetAsString(TAssenKojinDivToCode(akdKojin));
  Query.ParamByName(u"OldDiv").SetAsString(TAssenKojinDivToCode(akdInit));
  Query.ExecSQL();
}
