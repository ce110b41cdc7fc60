/*
 * Binds table FUDOSIYO to TFudoSiyo and supplies what this kind of page adds to the shared page
 * scheme. The column table ties each column to a field, while the layout gives the base classes
 * the table name, the line count and the client's accessors. A page first takes in its columns,
 * with FIRST_BUKKEN_ID tried apart from the rest, and ReadMore then uses its ParentID to count
 * rows of SIYOBKEN. That count is held in memory only, so it has a copy step of its own. The two
 * operations on the whole table close the controller's queries first.
 */
#include "BUILD/SOURCE/DBCLASS/Y40FudoSiyo.h"

#include <exception>
#include <memory>

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "platform/db/DatabaseError.h"
#include "platform/rtl/Convert.h"

namespace {

using C = TY40FudoColumns<TFudoSiyo>;
using T = TFudoSiyo;

}  // namespace

// The nine columns of line I (from 0), named with its number N.
#define Y40_SIYO_LINE(I, N)                                     \
  C::Text<&T::FKubun1, I>(u"KUBUN1_" N, 6, 0, frMark),          \
      C::Text<&T::FKubun2, I>(u"KUBUN2_" N, 6, 0, frMark),      \
      C::Text<&T::FEAddress1, I>(u"ADDRESS1_" N, 20, 0, frMark), \
      C::Text<&T::FEAddress2, I>(u"ADDRESS2_" N, 20, 0, frMark), \
      C::Text<&T::FSaimoku1, I>(u"SAIMOKU1_" N, 10, 0, frMark), \
      C::Text<&T::FSaimoku2, I>(u"SAIMOKU2_" N, 10, 0, frMark), \
      C::Text<&T::FKiso1, I>(u"KISO1_" N, 22, 0, frMark),       \
      C::Text<&T::FKiso2, I>(u"KISO2_" N, 22, 0, frMark),       \
      C::Curr<&T::FPay, I>(u"PAY_" N, 0, frTotal)

// A friend of TFudoSiyo, because the column templates take pointers to its private fields.
// Adjacent literals join in the line macro: Y40_SIYO_LINE(0, u"1") binds FKubun1[0] to KUBUN1_1
// and FPay[0] to PAY_1, so the index is always one less than the number in the name.
struct TFudoSiyoColumns {
  static const TY40ColumnTable<TFudoSiyo>& Table() {
    // Built once, on the first call. The 1 after FIRST_BUKKEN_ID puts that column in group 1,
    // which ReadColumns handles separately; a further column that may be missing needs the same
    // treatment.
    static const TY40ColumnTable<TFudoSiyo> table({
        C::Int<&T::FId>(u"ID"),
        C::Date<&T::FLastUpDate>(u"LASTUPDATE"),
        C::Flag<&T::FTeishutuDiv, blTrue>(u"TEISHUTUDIV", 0, frTotal),
        C::Text<&T::FZip>(u"ZIP", 8),
        C::Text<&T::FAddress1>(u"ADDRESS1", 40, 0, frMark),
        C::Text<&T::FAddress2>(u"ADDRESS2", 40, 0, frMark),
        C::Text<&T::FName>(u"NAME", 64, 0, frMark),
        Y40_SIYO_LINE(0, u"1"),
        Y40_SIYO_LINE(1, u"2"),
        Y40_SIYO_LINE(2, u"3"),
        Y40_SIYO_LINE(3, u"4"),
        Y40_SIYO_LINE(4, u"5"),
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
        C::Flag<&T::FKojinDiv, blTrue>(u"KOJINDIV", 0, frTotalOnly),
        C::Flag<&T::FAssenKojinDiv, blTrue>(u"ASSENKOJINDIV", 0, frTotalOnly),
        C::ParentID(),
        C::PageIndex(),
        C::Code<&T::FeTaxShinkokuDiv, etsInit>(u"ETAXSHINKOKUDIV"),
        C::Code<&T::FFirstSendMargeDiv, fsmInit>(u"FIRSTSENDMARGEDIV"),
        C::Int<&T::FFirstBukkenId>(u"FIRST_BUKKEN_ID", 1),
        C::Text<&T::FHojinNo>(u"HOJINNO", 13, 0, frMark),
        C::Text<&T::FKojinNo_GUID>(u"KOJINNO_GUID", 32, 0, frMark),
        C::Text<&T::FKojinNo_Reason>(u"KOJINNO_REASON", 40),
        C::Text<&T::FAssen_HojinNo>(u"ASSEN_HOJINNO", 13, 0, frMark),
        C::Text<&T::FAssen_KojinNo_GUID>(u"ASSEN_KOJINNO_GUID", 32, 0, frMark),
        C::Text<&T::FAssen_KojinNo_Reason>(u"ASSEN_KOJINNO_REASON", 40),
        C::Int<&T::FSummaryBukkenId>(u"SUMMARY_BUKKEN_ID"),
    }, &T::FReadImage);
    return table;
  }
};

#undef Y40_SIYO_LINE

// The accessors are member pointers, so shared code can work on whichever TKanyo it is given. The
// closing strings form the body of an SQL Set list: each but the last ends in a comma, so a new
// column has to go before FIRSTSENDMARGEDIV.
const TY40FudoLayout& FudoSiyoLayout() {
  static const TY40FudoLayout layout{
      u"FUDOSIYO",
      u"Y40FudoSiyo",
      5,
      {&TKanyo::SiyoMaxId, &TKanyo::SetSiyoMaxId, &TKanyo::FudoSiyoRendoDiv,
       &TKanyo::SetFudoSiyoRendoDiv, &TKanyo::SetIsChangeFudoSiyo},
      {u"PAY_1 = Null, ", u"PAY_2 = Null, ", u"PAY_3 = Null, ", u"PAY_4 = Null, ",
       u"PAY_5 = Null, ", u"PAYDAY = Null, ", u"ASSEN = Null, ", u"ETAXSHINKOKUDIV = Null, ",
       u"FIRSTSENDMARGEDIV = Null  "}};
  return layout;
}

// Constructed on first use, so a caller running during static initialisation still gets a finished
// counter.
TY40TableCounter& FudoSiyoTableCounter() {
  static TY40TableCounter counter;
  return counter;
}

void MarkFudoSiyoRendoNeedCalc(TKanyo* Kanyo) { MarkFudoRendoNeedCalc(Kanyo, FudoSiyoLayout()); }

// ---- TFudoSiyo

TFudoSiyo::TFudoSiyo(TKanyo* Kanyo) : TY40FudoPageOf<TFudoSiyo>(FudoSiyoLayout(), Kanyo) {}

const TY40ColumnTable<TFudoSiyo>& TFudoSiyo::Columns() { return TFudoSiyoColumns::Table(); }

// The base read stands outside the try, so a database error there reaches the caller. Only the
// lookup of group 1 may fail quietly, and the id is then cleared to null.
void TFudoSiyo::ReadColumns(TFDQuery& Query) {
  TY40FudoPageOf<TFudoSiyo>::ReadColumns(Query);
  try {
    Columns().ReadGroupByName(*this, Query, 1);
  } catch (const EDatabaseError&) {
    // A database from before the property list.
    FFirstBukkenId.Clear();
  }
}

// FBukkenCount has no entry in the column table, so it must be copied by hand. The cast is
// unchecked: Source has to be a TFudoSiyo.
void TFudoSiyo::CopyCounted(const TY40FudoPage& Source) {
  FBukkenCount = static_cast<const TFudoSiyo&>(Source).FBukkenCount;
}

// ---- TFudoSiyoDBCtrl

TFudoSiyoDBCtrl::TFudoSiyoDBCtrl(TKanyo* Kanyo)
    : TY40FudoPageDBCtrlOf<TFudoSiyo>(FudoSiyoLayout(), Kanyo, FudoSiyoTableCounter()) {}

// Gives 0 both for a group without rows and for any std::exception on the way, so the result alone
// does not tell the two apart.
Integer TFudoSiyoDBCtrl::CountBukken(Integer ParentID) {
  try {
    const std::unique_ptr<TFDQuery> query = FBConnect().CreateTmpQuery();
    query->SQL().SetText(
        SqlSelectWhereOrdered(u"SIYOBKEN", u"LINENO", u"SIYO_PARENTID = " + IntToStr(ParentID)));
    query->Open();
    return CountRecords(*query);
  } catch (const std::exception&) {
    // A database without the property list.
    return 0;
  }
}

// Runs after the page's columns are in, because ParentID is the key of the count.
void TFudoSiyoDBCtrl::ReadMore(TY40FudoPage& Page) {
  Y40Assert(!IsRefreshNeeded(), Layout().Unit);
  static_cast<TFudoSiyo&>(Page).FBukkenCount = CountBukken(Page.ParentID());
}

void TFudoSiyoDBCtrl::ClearBkenInfo() {
  CloseQueries();
  const std::unique_ptr<TFDQuery> query = FBConnect().CreateTmpQuery();
  // The comma inside the first assignment separates it from the second; the last one must stay
  // without.
  query->SQL().SetText(JoinSqlLines({u" UpDate FUDOSIYO", u" Set ", u"FIRST_BUKKEN_ID= Null , ",
                                     u"SUMMARY_BUKKEN_ID= Null   "}));
  query->ExecSQL();
}

// The counter and the client's marks change only after the copy has succeeded; if it throws, they
// stay as they were. FudoSiyoRendoDiv moves only from lcDone, whereas IsChangeFudoSiyo is set to
// lcNeedCalc whatever it held.
void TFudoSiyoDBCtrl::CopyTable(ZOZConnectDataModule& srcConnect) {
  CloseQueries();
  CopyNamedTable(srcConnect, FBConnect(), u"FUDOSIYO");
  Changed();
  MarkFudoSiyoRendoNeedCalc(Kanyo());
  Kanyo()->SetIsChangeFudoSiyo(lcNeedCalc);
}
