/*
 * Maps the statement record onto table HOSHU and carries out the controller's deletes, roll-over
 * and table copy. The column table ties each database column to a member of the record, and the
 * base classes are given it through Columns. Whatever alters stored statements also has to tell
 * the client, through two separate marks: one for the changed statements, one for the linked
 * totals. The deletes and the copy set both marks, while the roll-over and the calculation flag
 * set only the totals mark.
 */
#include "BUILD/SOURCE/DBCLASS/Y40Hoshu.h"

#include <memory>

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/StrUtils.h"

namespace {

constexpr Integer SummaryBytes = 120;
// Must agree with the size of the record's line arrays and with the column suffixes _1 to _6,
// because the roll-over builds its column names from it.
constexpr Integer Lines = 6;

using C = TY40Columns<THoshu>;
using T = THoshu;

// True for the integer 1 alone; anything else, unreadable texts included, is False.
bool ReadCalcDiv(const TField& Field) {
  // The text is trimmed and parsed, so " 1" and "01" give True, while "0", "2", an empty text and
  // NULL give False.
  Integer value = 0;
  return !Field.IsNull() && TryStrToInt(Trim(Field.AsString()), value) && value == 1;
}

String LineDigit(Integer Line) { return IntToStr(Line + 1); }

}  // namespace

// A friend of THoshu, which lets the table take pointers to its private members.
struct THoshuColumns {
  static const TY40ColumnTable<THoshu>& Table() {
    // Built once, on the first call, and shared by every record. For the payment lines the array
    // index is one below the column suffix, so FPay at index 2 belongs to PAY_3; a wrong pairing
    // would still compile and would mix up the lines. The order of the entries matters, since the
    // columns are written in it.
    static const TY40ColumnTable<THoshu> table({
        C::Int<&T::FId>(u"ID"),
        C::Date<&T::FLastUpDate>(u"LASTUPDATE"),
        C::Code<&T::FTeishutuDiv, blTrue>(u"TEISHUTUDIV", 0, srD),
        C::Code<&T::FKojinDiv, blTrue>(u"KOJINDIV", 0, srD),
        C::Text<&T::FZip>(u"ZIP", 8),
        C::Text<&T::FAddress1>(u"ADDRESS1", 40, 0, srB),
        C::Text<&T::FAddress2>(u"ADDRESS2", 40, 0, srB),
        C::Text<&T::FName>(u"NAME", 64, 0, srB),
        C::Int<&T::FGou, 0>(u"GOU_1", 0, srC),
        C::Text<&T::FKubun, 0>(u"KUBUN_1", 24, 0, srB),
        C::Text<&T::FSaimoku, 0>(u"SAIMOKU_1", 22, 0, srB),
        C::Curr<&T::FPay, 0>(u"PAY_1", 0, srC),
        C::Curr<&T::FPayUchi, 0>(u"PAYUCHI_1", 0, srB),
        C::Curr<&T::FGensen, 0>(u"GENSEN_1", 0, srC),
        C::Curr<&T::FGensenUchi, 0>(u"GENSENUCHI_1", 0, srB),
        C::Int<&T::FGou, 1>(u"GOU_2", 0, srC),
        C::Text<&T::FKubun, 1>(u"KUBUN_2", 24, 0, srB),
        C::Text<&T::FSaimoku, 1>(u"SAIMOKU_2", 22, 0, srB),
        C::Curr<&T::FPay, 1>(u"PAY_2", 0, srC),
        C::Curr<&T::FPayUchi, 1>(u"PAYUCHI_2", 0, srB),
        C::Curr<&T::FGensen, 1>(u"GENSEN_2", 0, srC),
        C::Curr<&T::FGensenUchi, 1>(u"GENSENUCHI_2", 0, srB),
        C::Int<&T::FGou, 2>(u"GOU_3", 0, srC),
        C::Text<&T::FKubun, 2>(u"KUBUN_3", 24, 0, srB),
        C::Text<&T::FSaimoku, 2>(u"SAIMOKU_3", 22, 0, srB),
        C::Curr<&T::FPay, 2>(u"PAY_3", 0, srC),
        C::Curr<&T::FPayUchi, 2>(u"PAYUCHI_3", 0, srB),
        C::Curr<&T::FGensen, 2>(u"GENSEN_3", 0, srC),
        C::Curr<&T::FGensenUchi, 2>(u"GENSENUCHI_3", 0, srB),
        C::Int<&T::FGou, 3>(u"GOU_4", 0, srC),
        C::Text<&T::FKubun, 3>(u"KUBUN_4", 24, 0, srB),
        C::Text<&T::FSaimoku, 3>(u"SAIMOKU_4", 22, 0, srB),
        C::Curr<&T::FPay, 3>(u"PAY_4", 0, srC),
        C::Curr<&T::FPayUchi, 3>(u"PAYUCHI_4", 0, srB),
        C::Curr<&T::FGensen, 3>(u"GENSEN_4", 0, srC),
        C::Curr<&T::FGensenUchi, 3>(u"GENSENUCHI_4", 0, srB),
        C::Int<&T::FGou, 4>(u"GOU_5", 0, srC),
        C::Text<&T::FKubun, 4>(u"KUBUN_5", 24, 0, srB),
        C::Text<&T::FSaimoku, 4>(u"SAIMOKU_5", 22, 0, srB),
        C::Curr<&T::FPay, 4>(u"PAY_5", 0, srC),
        C::Curr<&T::FPayUchi, 4>(u"PAYUCHI_5", 0, srB),
        C::Curr<&T::FGensen, 4>(u"GENSEN_5", 0, srC),
        C::Curr<&T::FGensenUchi, 4>(u"GENSENUCHI_5", 0, srB),
        C::Int<&T::FGou, 5>(u"GOU_6", 0, srC),
        C::Text<&T::FKubun, 5>(u"KUBUN_6", 24, 0, srB),
        C::Text<&T::FSaimoku, 5>(u"SAIMOKU_6", 22, 0, srB),
        C::Curr<&T::FPay, 5>(u"PAY_6", 0, srC),
        C::Curr<&T::FPayUchi, 5>(u"PAYUCHI_6", 0, srB),
        C::Curr<&T::FGensen, 5>(u"GENSEN_6", 0, srC),
        C::Curr<&T::FGensenUchi, 5>(u"GENSENUCHI_6", 0, srB),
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
        C::Custom<&T::FHoCalcDiv>(
            u"HOCALCDIV", [](T& r, const TField& f) { r.FHoCalcDiv = ReadCalcDiv(f); },
            [](const T& r, TField& f) { BooleanToField(f, r.FHoCalcDiv); }),
        C::Code<&T::FeTaxShinkokuDiv, etsInit>(u"ETAXSHINKOKUDIV"),
        C::Code<&T::FFirstSendMargeDiv, fsmInit>(u"FIRSTSENDMARGEDIV", 1),
        C::Int<&T::FQvId>(u"QVID", 1),
        C::Text<&T::FHojinNo>(u"HOJINNO", 13, 0, srB),
        C::Text<&T::FKojinNo_GUID>(u"KOJINNO_GUID", 32, 0, srB),
        C::Text<&T::FKojinNo_Reason>(u"KOJINNO_REASON", 40),
    }, &T::FReadImage);
    return table;
  }
};

const TY40ColumnTable<THoshu>& THoshu::Columns() { return THoshuColumns::Table(); }

TY40TableCounter& HoshuTableCounter() {
  // One counter for the whole process, created on first use. It is returned by reference so that
  // every controller moves and reads the same one.
  static TY40TableCounter counter;
  return counter;
}

// ---- THoshu

THoshu::THoshu(TKanyo* Kanyo) : TY40SlipRecord(Kanyo) {}

// Sets the mark whatever its present state, unlike MarkTotals.
void THoshu::MarkChanged(TKanyo* Kanyo) { Kanyo->SetIsChangeHoshu(lcNeedCalc); }

void THoshu::MarkTotals(TKanyo* Kanyo) {
  // Only a finished total falls back to lcNeedCalc; any other state is left as it is. The two
  // totals are tested separately, so one can move without the other.
  if (Kanyo->HoshuRendoDiv() == lcDone) Kanyo->SetHoshuRendoDiv(lcNeedCalc);
  if (Kanyo->UchiwakeRendoDiv() == lcDone) Kanyo->SetUchiwakeRendoDiv(lcNeedCalc);
}

const TQvNum& THoshu::IdMark(TKanyo& Kanyo) { return Kanyo.HoshuMaxId(); }

void THoshu::StoreIdMark(TKanyo& Kanyo, const TQvNum& Mark) { Kanyo.SetHoshuMaxId(Mark); }

void THoshu::Assign(const THoshu* Source) {
  if (Source == nullptr || Source == this) return;
  AssignSlip(*Source);
}

void THoshu::AssignQvData(const THoshu* Source) {
  // A null source or the record itself returns before the assertion, so neither needs a QvId.
  if (Source == nullptr || Source == this) return;
  Y40Assert(!Source->FQvId.IsNull(), u"HO_QvId is Null.", u"BUILD\\SOURCE\\DBCLASS\\Y40Hoshu");
  AssignExcept(*Source, {&FId, &FHojinNo, &FKojinNo_GUID, &FKojinNo_Reason});
}

void THoshu::SetSummary(const String& Value) { SetMemo(FSummary, Value, SummaryBytes); }

void THoshu::SetHoCalcDiv(bool Value) {
  // An equal value leaves both the totals and IsAlt untouched, so setting the flag again does not
  // make the statement count as changed.
  if (Value == FHoCalcDiv) return;
  MarkTotals(FKanyo);
  FHoCalcDiv = Value;
  FIsAlt = true;
}

// The result is a reference to a member that the next call on the same record clears and refills,
// so copy it to keep it. Amounts of 1000, null and 500 give 1500; the null line is skipped, not
// added as zero.
const TQvNum& THoshu::TotalPay() const {
  FTotalPay.Clear();
  for (const TQvNum& pay : FPay) {
    if (!pay.IsNull()) FTotalPay.AddNum(&pay);
  }
  return FTotalPay;
}

// ---- THoshuDBCtrl

THoshuDBCtrl::THoshuDBCtrl(TKanyo* Kanyo) : TY40SlipDBCtrlOf(Kanyo, HoshuTableCounter(), u"HOSHU") {}

bool THoshuDBCtrl::IsQvIdExist(Integer QvId) {
  // Only a row found in the view counts; any other result of LocateKeys is treated as absent.
  return LocateKeys(u"QVID", {static_cast<Int64>(QvId)}) == TY40RowSource::rsView;
}

THoshu* THoshuDBCtrl::QvIdFind(Integer QvId) {
  // The check also locates the row that ReadCurrent then reads, so nothing may move the view
  // between the two calls.
  if (!IsQvIdExist(QvId)) return nullptr;
  return ReadCurrent();
}

// The same id is the key in both tables, as ID in HOSHU and as HOSHUID in HODETAIL. The totals are
// marked as soon as the statement's row is gone, before the detail rows are deleted, so they are
// already marked if that second delete raises.
void THoshuDBCtrl::Delete(THoshu* Hoshu) {
  if (Hoshu == nullptr || Hoshu->Id().IsNull()) return;
  const Integer id = Hoshu->Id().AsInteger();
  DeleteWhereId(u"HOSHU", u"ID", id);
  THoshu::MarkTotals(Kanyo());
  DeleteWhereId(u"HODETAIL", u"HOSHUID", id);
  THoshu::MarkChanged(Kanyo());
}

// The statement's own row stays. Both marks are set even when it had no detail rows.
void THoshuDBCtrl::DeleteHoDetail(THoshu* Hoshu) {
  if (Hoshu == nullptr || Hoshu->Id().IsNull()) return;
  DeleteWhereId(u"HODETAIL", u"HOSHUID", Hoshu->Id().AsInteger());
  THoshu::MarkTotals(Kanyo());
  THoshu::MarkChanged(Kanyo());
}

void THoshuDBCtrl::DeleteEmpDetail(THoshu* Hoshu) {
  if (Hoshu == nullptr || Hoshu->Id().IsNull()) return;
  // Both amounts must be NULL for a row to go. A row with PAY 0, or with PAY NULL and GENSEN 100,
  // is kept.
  DeleteWhereId(u"HODETAIL", u" %s = :HOSHUID\r\n AND PAY IS NULL \r\n AND GENSEN IS NULL ",
                u"HOSHUID", Hoshu->Id().AsInteger());
  THoshu::MarkTotals(Kanyo());
  THoshu::MarkChanged(Kanyo());
}

void THoshuDBCtrl::ExecNextYear(TNextType NextType) {
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  // The statements are gathered in a lambda so that RunCounted can run them as one unit. A return
  // inside it ends only the lambda, so the counter and the totals are still handled on the early
  // exits.
  const auto statements = [&] {
    if (NextType == ntDel) {
      query->ExecSQL(SqlDeleteAll(u"HOSHU"));
      return;
    }
    // The special cases go by the client's year as it stands at the time of the call.
    const Integer year = Kanyo()->MakeYear().AsInteger();
    if (year == 2004) {
      // The order of the two updates matters. 10 must become 5 before 11 becomes 10; the other way
      // round, an 11 would turn into 10 and then into 5.
      for (Integer line = 0; line < Lines; ++line) {
        const String column = u"GOU_" + LineDigit(line);
        query->ExecSQL(JoinSqlLines({u" update HOSHU", u" set " + column + u" = '5' ",
                                     u" where  " + column + u" = '10' "}));
        query->ExecSQL(JoinSqlLines({u" update HOSHU", u" set " + column + u" = '10' ",
                                     u" where  " + column + u" = '11' "}));
      }
    }
    if (year == 2016) {
      query->ExecSQL(JoinSqlLines({u" UpDate HOSHU", u" Set ", u"PAYERADDRESS1 = Null, ",
                                   u"PAYERADDRESS2 = Null, ", u"PAYERNAME = Null, ",
                                   u"PAYERTEL1 = Null, ", u"PAYERTEL2 = Null, ",
                                   u"PAYERTEL3 = Null  "}));
    }
    if (NextType == ntNone) {
      query->ExecSQL(JoinSqlLines({u" UpDate HOSHU", u" Set ", u"ETAXSHINKOKUDIV = Null, ",
                                   u"FIRSTSENDMARGEDIV = Null  "}));
      return;
    }
    // From here the amounts are emptied, while the category numbers, divisions and details of the
    // lines stay. Each piece added in the loop ends with a comma, so the fixed columns must follow
    // to close the list.
    String sql = JoinSqlLines({u" UpDate HOSHU", u" Set "});
    for (Integer line = 0; line < Lines; ++line) {
      const String digit = LineDigit(line);
      sql += u"\r\n" + JoinSqlLines({u"PAY_" + digit + u" = Null, ", u"PAYUCHI_" + digit + u" = Null, ",
                                     u"GENSEN_" + digit + u" = Null, ",
                                     u"GENSENUCHI_" + digit + u" = Null, "});
    }
    // '0' is read back as False by ReadCalcDiv.
    query->ExecSQL(sql + u"\r\n" +
                   JoinSqlLines({u"HOCALCDIV = '0',", u"ETAXSHINKOKUDIV = Null, ",
                                 u"FIRSTSENDMARGEDIV = Null  "}));
  };
  // Declared before RunCounted so that the totals are marked on leaving the method, also by an
  // exception. The guard needs its name: an unnamed temporary would run at once, before the
  // statements.
  const auto markTotals = ScopeExit([this] { THoshu::MarkTotals(Kanyo()); });
  RunCounted(statements);
}

void THoshuDBCtrl::CopyTable(ZOZConnectDataModule& srcConnect) {
  // The controller's queries are closed before the table beneath them is replaced. The counter and
  // the marks follow only once the copy has returned without an exception.
  CloseQueries();
  CopyNamedTable(srcConnect, FBConnect(), u"HOSHU");
  IncrementCounter();
  THoshu::MarkTotals(Kanyo());
  THoshu::MarkChanged(Kanyo());
}
