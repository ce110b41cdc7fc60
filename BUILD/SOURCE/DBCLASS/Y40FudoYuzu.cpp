/*
 * Binds table FUDOYUZU to TFudoYuzu and hands the shared page classes the layout and change
 * counter they work with. The column table links the fields to their columns, three lines to a
 * page, and the layout names the client's accessors for ids and change marks. Nothing is read or
 * counted beyond those columns, so the page class needs no reading step of its own. The one
 * operation added here resets the two person flags over the whole table.
 */
#include "BUILD/SOURCE/DBCLASS/Y40FudoYuzu.h"

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"

namespace {

using C = TY40FudoColumns<TFudoYuzu>;
using T = TFudoYuzu;

}  // namespace

// The nine columns of line I (from 0), named with its number N.
#define Y40_YUZU_LINE(I, N)                                      \
  C::Text<&T::FShurui, I>(u"SHURUI_" N, 10, 0, frMark),          \
      C::Text<&T::FEAddress1, I>(u"ADDRESS1_" N, 20, 0, frMark), \
      C::Text<&T::FEAddress2, I>(u"ADDRESS2_" N, 20, 0, frMark), \
      C::Text<&T::FSaimoku1, I>(u"SAIMOKU1_" N, 8, 0, frMark),   \
      C::Text<&T::FSaimoku2, I>(u"SAIMOKU2_" N, 8, 0, frMark),   \
      C::Curr<&T::FSuryo, I>(u"SURYO_" N, 0, frMark),            \
      C::Text<&T::FTani, I>(u"TANI_" N, 4, 0, frMark),           \
      C::Date<&T::FGetDay, I>(u"GETDAY_" N, 0, frMark),          \
      C::Curr<&T::FPay, I>(u"PAY_" N, 0, frTotal)

// A friend of TFudoYuzu, since the templates need pointers to its private fields. The macro takes
// the index from 0 and the column number from 1: Y40_YUZU_LINE(2, u"3") binds FShurui[2] to
// SHURUI_3 and FPay[2] to PAY_3, the last valid element of arrays of three.
struct TFudoYuzuColumns {
  static const TY40ColumnTable<TFudoYuzu>& Table() {
    // No column is given a group here, so none is marked as one that may be missing. The order and
    // names are not those of FUDOSIYO: KOJINDIV follows FIRSTSENDMARGEDIV, and the broker's flag
    // is ASSEN_KOJINDIV with an underscore, so entries cannot simply be carried over from one
    // table to the other.
    static const TY40ColumnTable<TFudoYuzu> table({
        C::Int<&T::FId>(u"ID"),
        C::Date<&T::FLastUpDate>(u"LASTUPDATE"),
        C::Flag<&T::FTeishutuDiv, blTrue>(u"TEISHUTUDIV", 0, frTotal),
        C::Text<&T::FZip>(u"ZIP", 8),
        C::Text<&T::FAddress1>(u"ADDRESS1", 40, 0, frMark),
        C::Text<&T::FAddress2>(u"ADDRESS2", 40, 0, frMark),
        C::Text<&T::FName>(u"NAME", 64, 0, frMark),
        Y40_YUZU_LINE(0, u"1"),
        Y40_YUZU_LINE(1, u"2"),
        Y40_YUZU_LINE(2, u"3"),
        C::Summary(),
        C::Text<&T::FAssenAddress1>(u"ASSENADDRESS1", 40, 0, frMark),
        C::Text<&T::FAssenAddress2>(u"ASSENADDRESS2", 40, 0, frMark),
        C::Text<&T::FAssenName>(u"ASSENNAME", 64, 0, frMark),
        C::Date<&T::FPayDay>(u"PAYDAY", 0, frMark),
        C::Curr<&T::FAssen>(u"ASSEN", 0, frMark),
        C::Text<&T::FPayerAddress1>(u"PAYERADDRESS1", 40, 0, frMark),
        C::Text<&T::FPayerAddress2>(u"PAYERADDRESS2", 40, 0, frMark),
        C::Text<&T::FPayerName>(u"PAYERNAME", 64, 0, frMark),
        C::Text<&T::FPayerTel1>(u"PAYERTEL1", 6, 0, frMark),
        C::Text<&T::FPayerTel2>(u"PAYERTEL2", 4, 0, frMark),
        C::Text<&T::FPayerTel3>(u"PAYERTEL3", 4, 0, frMark),
        C::ParentID(),
        C::PageIndex(),
        C::Code<&T::FeTaxShinkokuDiv, etsInit>(u"ETAXSHINKOKUDIV"),
        C::Code<&T::FFirstSendMargeDiv, fsmInit>(u"FIRSTSENDMARGEDIV"),
        C::Flag<&T::FKojinDiv, blTrue>(u"KOJINDIV", 0, frTotalOnly),
        C::Text<&T::FHojinNo>(u"HOJINNO", 13, 0, frMark),
        C::Text<&T::FKojinNo_GUID>(u"KOJINNO_GUID", 32, 0, frMark),
        C::Text<&T::FKojinNo_Reason>(u"KOJINNO_REASON", 40),
        C::Flag<&T::FAssenKojinDiv, blTrue>(u"ASSEN_KOJINDIV", 0, frTotalOnly),
        C::Text<&T::FAssen_HojinNo>(u"ASSEN_HOJINNO", 13, 0, frMark),
        C::Text<&T::FAssen_KojinNo_GUID>(u"ASSEN_KOJINNO_GUID", 32, 0, frMark),
        C::Text<&T::FAssen_KojinNo_Reason>(u"ASSEN_KOJINNO_REASON", 40),
    }, &T::FReadImage);
    return table;
  }
};

#undef Y40_YUZU_LINE

// The 3 has to agree with the three Y40_YUZU_LINE entries and with the array sizes in TFudoYuzu.
// The strings make up an SQL Set list in which only the last has no comma; a column added after it
// would break the statement.
const TY40FudoLayout& FudoYuzuLayout() {
  static const TY40FudoLayout layout{
      u"FUDOYUZU",
      u"Y40FudoYuzu",
      3,
      {&TKanyo::YuzuMaxId, &TKanyo::SetYuzuMaxId, &TKanyo::FudoYuzuRendoDiv,
       &TKanyo::SetFudoYuzuRendoDiv, &TKanyo::SetIsChangeFudoYuzu},
      {u"SURYO_1 = Null, ", u"SURYO_2 = Null, ", u"SURYO_3 = Null, ", u"GETDAY_1 = Null, ",
       u"GETDAY_2 = Null, ", u"GETDAY_3 = Null, ", u"PAY_1 = Null, ", u"PAY_2 = Null, ",
       u"PAY_3 = Null, ", u"PAYDAY = Null, ", u"ASSEN = Null, ", u"ETAXSHINKOKUDIV = Null, ",
       u"FIRSTSENDMARGEDIV = Null  "}};
  return layout;
}

// One counter for the process, made on the first call and passed to each controller by its
// constructor.
TY40TableCounter& FudoYuzuTableCounter() {
  static TY40TableCounter counter;
  return counter;
}

void MarkFudoYuzuRendoNeedCalc(TKanyo* Kanyo) { MarkFudoRendoNeedCalc(Kanyo, FudoYuzuLayout()); }

TFudoYuzu::TFudoYuzu(TKanyo* Kanyo) : TY40FudoPageOf<TFudoYuzu>(FudoYuzuLayout(), Kanyo) {}

const TY40ColumnTable<TFudoYuzu>& TFudoYuzu::Columns() { return TFudoYuzuColumns::Table(); }

TFudoYuzuDBCtrl::TFudoYuzuDBCtrl(TKanyo* Kanyo)
    : TY40FudoPageDBCtrlOf<TFudoYuzu>(FudoYuzuLayout(), Kanyo, FudoYuzuTableCounter()) {}

// There is no Where, so whatever the rows held in the two flags is overwritten. The statement
// replaces any text the caller's query had.
void TFudoYuzuDBCtrl::ExecNextYear2016(TFDQuery& Query) {
  Query.SQL().SetText(JoinSqlLines({u" UpDate FUDOYUZU", u" Set ", u"KOJINDIV = :KOJINDIV, ",
                                    u"ASSEN_KOJINDIV = :ASSEN_KOJINDIV"}));
  // The parameters come from the SQL text, so the text must be set before they can be found by
  // name. Taking the value from TBoolToCode keeps the stored code the same as the one used for
  // these flags elsewhere.
  Query.ParamByName(u"KOJINDIV").SetAsString(TBoolToCode(blTrue));
  Query.ParamByName(u"ASSEN_KOJINDIV").SetAsString(TBoolToCode(blTrue));
  Query.ExecSQL();
}
