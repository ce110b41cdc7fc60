/*
 * Checks whether a client's payments fit the monthly ledgers, and converts slots, payments and
 * slip totals when an input form changes. The check runs three kinds of count on a connection of
 * its own and changes nothing. The conversion works on the caller's connection: it either clears
 * the slip totals, sums the payments into them, or refills the client's slots and merges payments
 * of one month, and then converts the social-insurance amounts. Payments must be read into slots
 * or sums before they are merged or cleared, because the later steps remove what the earlier ones
 * read.
 */
#include "BUILD/SOURCE/DBCLASS/Y40InpDivChange.h"

#include <memory>
#include <utility>
#include <vector>

#include "BUILD/SOURCE/DBCLASS/Y40PayData.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensenDBCtrl.h"
#include "platform/db/Field.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"

namespace {

constexpr Integer MonthsOfYear = 12;
constexpr Integer MaxBonusMonths = 5;
// Slot 2(m - 1) holds the salary of month m; the bonuses fill the slots from 24 on.
constexpr Integer FirstBonusSlot = 24;

TDateTime FirstOfMonth(Integer Year, Integer Month) {
  return EncodeDate(static_cast<Word>(Year), static_cast<Word>(Month), 1);
}

// ---- The check before the change to the ledger form

bool HasTooManyBonusMonths(TFDQuery& Query) {
  // DISTINCT makes several bonuses of one month count once, so the number of rows is the number of
  // bonus months. Five rows still pass and a sixth is the finding.
  Query.SQL().SetText(JoinSqlLines({u" select distinct SUPM", u" from", u"PAYDATA", u" where",
                                    u" ( SALARYDIV  = :Bon )", u" and", u" ( TRANSMITDIV <> :Del )",
                                    u" order by SUPM"}));
  Query.ParamByName(u"Bon").SetAsString(TBonusDivToCode(bdBonus));
  Query.ParamByName(u"Del").SetAsString(TTransmitDivToCode(tmdDelete));
  return CountRecords(Query) > MaxBonusMonths;
}

// The bonus payments of accounting kind Kind in the month of the literal Month.
String BonusOfKindIn(TBoKeiriDiv Kind, const String& Month) {
  // Month must arrive already in quotes, as it is pasted into the text unchanged. The condition is
  // plain text without parameters, so that it can stand twice in one statement, once for each
  // accounting kind.
  return u"SALARYDIV = '2' and KEIRIDIV = '" + TBoKeiriDivToCode(Kind) + u"' and " + u"SUPM" +
         u" = " + Month + u" and " + u"TRANSMITDIV" + u" <> '9'";
}

// For each month the inner select lists the employees with a kidGain bonus, and the outer one
// counts the kidLoss bonuses of those same employees. One such row is enough, so the loop ends at
// the first month that has one.
bool HasBothBonusKindsInAMonth(TFDQuery& Query, Integer Year) {
  for (Integer month = 1; month <= MonthsOfYear; ++month) {
    // SUPM is compared with the first day of the month: year 2010 and month 3 give '2010-03-01',
    // quotes included.
    const String literal = Format(u"'%.4d-%.2d-%.2d'", Year, month, 1);
    Query.Close();
    Query.SQL().SetText(JoinSqlLines(
        {u" Select Count(MEMID)", u" as COUNTID from PAYDATA", u" where ",
         u" (MEMID in (" + String(u" Select MEMID from PAYDATA") + u" where " +
             BonusOfKindIn(kidGain, literal) + u"))",
         u" and ", u" (" + BonusOfKindIn(kidLoss, literal) + u")"}));
    Query.Open();
    if (Query.FieldByName(u"COUNTID").AsInteger() > 0) return true;
  }
  return false;
}

// The payments of the kind in the month, one row a payment, or with Prefix " distinct " one
// row an employee.
Integer CountPayers(TFDQuery& Query, const String& Prefix, TBonusDiv Kind, TDateTime Month) {
  // The callers run the same query object many times with a new text, so the last result is closed
  // first.
  Query.Close();
  // The join with SAGENSEN leaves out payments whose employee has no slip. Prefix goes directly
  // before MEMID and so needs its own blanks.
  Query.SQL().SetText(JoinSqlLines({u" select " + Prefix + u"MEMID", u" from", u"PAYDATA,",
                                    u"SAGENSEN", u" where", u" ( MEMID = ", u"ID ) ", u" and",
                                    u" ( SALARYDIV  = :Bon )", u" and", u" ( TRANSMITDIV <> :Del )",
                                    u" and", u" ( SUPM  = :SuM )", u" order by MEMID"}));
  Query.ParamByName(u"Bon").SetAsString(TBonusDivToCode(Kind));
  Query.ParamByName(u"Del").SetAsString(TTransmitDivToCode(tmdDelete));
  Query.ParamByName(u"SuM").SetAsDate(Month);
  return CountRecords(Query);
}

// Compares the number of payments with the number of employees paid. If one employee has two
// payments and another has one, the counts are 3 and 2, and the difference is the finding.
bool HasTwoPaymentsInAMonth(TFDQuery& Query, Integer Year) {
  for (Integer month = 1; month <= MonthsOfYear; ++month) {
    const TDateTime first = FirstOfMonth(Year, month);
    // Salaries and bonuses are counted apart, so one salary and one bonus in the same month are no
    // finding.
    for (const TBonusDiv kind : {bdSalary, bdBonus}) {
      if (CountPayers(Query, u"", kind, first) != CountPayers(Query, u" distinct ", kind, first)) {
        return true;
      }
    }
  }
  return false;
}

// ---- Amounts

Currency AmountOf(const TQvNum& Value) {
  // A null amount counts as zero here, which suits sums and differences. AddAmount is the one to
  // use where null has to survive.
  if (Value.IsNull()) return Currency();
  return Value.Kind() == pnkInt ? Currency::FromInteger(Value.AsInteger()) : Value.AsCurrency();
}

TQvNum AmountNum(Currency Value) {
  TQvNum num;
  num.SetAsCurrency(Value);
  return num;
}

// Value added into Into; null only while both are null.
void AddAmount(TQvNum& Into, const TQvNum& Value) {
  if (Value.IsNull()) return;
  // The first amount is taken over as it is: null and 100 give 100, while null and null stay null,
  // so an amount that was never entered does not turn into 0.
  if (Into.IsNull()) {
    Into.Assign(Value);
    return;
  }
  Into.AddNum(&Value);
}

// The copy belongs to the caller and keeps the same client pointer, so a change to it leaves the
// source record alone.
std::unique_ptr<TPayData> CopyOf(const TPayData& Source) {
  auto copy = std::make_unique<TPayData>(Source.Kanyo());
  copy->Assign(&Source);
  return copy;
}

using TPayDataList = std::vector<std::unique_ptr<TPayData>>;

// ---- The slots of the client row

void ClearSlots(TKanyo& Kanyo) {
  // Empties salary and bonus slots alike. FillSlotsFromPayments writes only the slots it has a pay
  // day for, so without this step days from an earlier form would remain in the others.
  const TssDate empty;
  for (Integer slot = 0; slot < KanyoSupSlotCount; ++slot) {
    Kanyo.SetSupM(slot, empty);
    Kanyo.SetSupDate(slot, empty);
  }
}

void SetSlot(TKanyo& Kanyo, Integer Slot, Integer Month, const TssDate& PayDay) {
  // The slot's month is stored as its first day in the client's MakeYear, whatever year PayDay
  // has.
  const auto first = TssDate::CreateFromDateTime(FirstOfMonth(Kanyo.MakeYear().AsInteger(), Month));
  Kanyo.SetSupM(Slot, *first);
  Kanyo.SetSupDate(Slot, PayDay);
}

void FillSlotsFromPayments(TKanyo& Kanyo, TPayDataDBCtrl& Payments) {
  for (Integer month = 1; month <= MonthsOfYear; ++month) {
    // A salary month has its fixed slot: March goes to slot 4, and the odd slots below 24 are not
    // filled here. A month without a pay day leaves its slot as it was.
    const TssDate& payDay = Payments.GetExtractPayDay(month, bdSalary);
    if (!payDay.IsEmpty()) SetSlot(Kanyo, 2 * (month - 1), month, payDay);
  }
  // Bonuses are packed without gaps in month order: with bonuses in June and December, June takes
  // slot 24 and December slot 25. The loop also ends when the slots run out, so no index passes
  // KanyoSupSlotCount.
  Integer slot = FirstBonusSlot;
  for (Integer month = 1; month <= MonthsOfYear && slot < KanyoSupSlotCount; ++month) {
    const TssDate& payDay = Payments.GetExtractPayDay(month, bdBonus);
    if (payDay.IsEmpty()) continue;
    SetSlot(Kanyo, slot, month, payDay);
    ++slot;
  }
}

// ---- Payments of one employee in one month merged into the last of them

bool IsSameMonthOfOneEmployee(const TPayData& A, const TPayData& B) {
  // Payments without a month match nothing, not even each other, and deleted ones must not give
  // their amounts to a live payment.
  if (A.SupM().IsEmpty() || B.SupM().IsEmpty()) return false;
  if (A.TransmitDiv() == tmdDelete || B.TransmitDiv() == tmdDelete) return false;
  return A.MemId().Compare(B.MemId()) == 0 && A.SupM().YYYY() == B.SupM().YYYY() &&
         A.SupM().MM() == B.SupM().MM();
}

void AddAmounts(TPayData& Into, const TPayData& From) {
  using TGetter = const TQvNum& (TPayData::*)() const;
  using TSetter = void (TPayData::*)(const TQvNum&);
  // Each pair names the getter and setter of one amount that a merge adds up. An amount missing
  // from this table would keep the later payment's value alone, and the earlier payment's share
  // would be lost.
  static const std::pair<TGetter, TSetter> amounts[] = {
      {&TPayData::PayTotal, &TPayData::SetPayTotal},
      {&TPayData::TaxSup, &TPayData::SetTaxSup},
      {&TPayData::NoTax, &TPayData::SetNoTax},
      {&TPayData::Kenpo, &TPayData::SetKenpo},
      {&TPayData::Kousei, &TPayData::SetKousei},
      {&TPayData::Koyouho, &TPayData::SetKoyouho},
      {&TPayData::ShakaihoSum, &TPayData::SetShakaihoSum},
      {&TPayData::Gensen, &TPayData::SetGensen},
      {&TPayData::Jumin, &TPayData::SetJumin},
      {&TPayData::OtherKojo, &TPayData::SetOtherKojo},
  };
  for (const auto& [get, set] : amounts) {
    TQvNum sum;
    // The sum is built in a copy, because the getter returns a reference to the very value that
    // the setter then replaces.
    sum.Assign((Into.*get)());
    AddAmount(sum, (From.*get)());
    (Into.*set)(sum);
  }
}

// The rows of the view walked in order; each payment that has an earlier one of the same
// employee and month takes its amounts, and the earlier one goes (kept as tmdDelete when it
// was transmitted).
void CollectMerges(TPayDataDBCtrl& Payments, TPayDataList& Writes, TPayDataList& Deletes) {
  // Holds the last row walked, with the amounts it has already taken over. Only neighbours are
  // compared, so the view must be sorted with the payments of one employee and month side by side.
  std::unique_ptr<TPayData> previous;
  for (Integer i = 0; i < Payments.Count(); ++i) {
    std::unique_ptr<TPayData> current = CopyOf(*Payments.List(i));
    if (previous && IsSameMonthOfOneEmployee(*previous, *current)) {
      std::unique_ptr<TPayData> earlier = CopyOf(*previous);
      // A payment that is no longer tmdInit stays as a row marked deleted, while one still at
      // tmdInit can go altogether.
      if (earlier->TransmitDiv() != tmdInit) {
        earlier->SetTransmitDiv(tmdDelete);
        Writes.push_back(std::move(earlier));
      } else {
        Deletes.push_back(std::move(earlier));
      }
      // Because previous already holds its own merged sums, a chain adds up: payments of 100, 200
      // and 300 make the second 300 and the third 600.
      AddAmounts(*current, *previous);
      current->SetZengetuCopy(PayDataZengetuCopyInit);
      // With three payments in a month the middle one is stored here with its sums and then, one
      // round later, also queued as the earlier one. The lists therefore have to be worked off in
      // the order they were filled, writes first.
      Writes.push_back(CopyOf(*current));
    }
    previous = std::move(current);
  }
}

// Collects the changes of both kinds first and stores them afterwards, so that the rows are not
// altered while the view is being walked.
void MergePaymentsOfAMonth(TPayDataDBCtrl& Payments) {
  TPayDataList writes;
  TPayDataList deletes;
  for (const TBonusDiv kind : {bdSalary, bdBonus}) {
    Payments.SetTargetSys(TSBonusDiv{kind});
    Payments.SetSortOrder(soSecStf);
    Payments.SetDelDataDiv(dddNotDel);
    CollectMerges(Payments, writes, deletes);
  }
  // The lists hold salaries and bonuses together, so the controller is set to both kinds before
  // anything is stored.
  Payments.SetTargetSys(TSBonusDiv{bdSalary, bdBonus});
  // Writes come before deletes because a middle payment of three can be in both lists. Deleted
  // first, it would be written again after its removal.
  for (const auto& pay : writes) Payments.Write(pay.get());
  for (const auto& pay : deletes) Payments.Delete(pay.get());
}

void SlotsAndMergedPayments(TKanyo& Kanyo, ZOZConnectDataModule& Connection) {
  TPayDataDBCtrl payments(&Kanyo, false, false);
  payments.ShareConnectionOf(Connection);
  // The slots take their pay days from the payments as they were entered, before merging removes
  // the earlier ones of a month.
  FillSlotsFromPayments(Kanyo, payments);
  MergePaymentsOfAMonth(payments);
}

// ---- Slip totals from the payments

struct TSlipTotals {
  Integer MemId = 0;
  // The Sa sums take the payments that are not bonuses, the Bo sums the bonuses.
  Currency SaPay{};
  Currency SaShaho{};
  Currency SaGensen{};
  Currency BoPay{};
  Currency BoShaho{};
  Currency BoGensen{};
};

Currency FieldAmount(const TField& Field) { return Field.IsNull() ? Currency() : Field.AsCurrency(); }

// The sums of each employee's payments. Every payment that the clearing afterwards deletes or
// marks is summed, also those of an employee whom the payments' view does not list (a slip
// without a staff number, or of a department without its row).
std::vector<TSlipTotals> SumPayments(ZOZConnectDataModule& Connection) {
  const std::unique_ptr<TFDQuery> query = Connection.CreateTmpQuery();
  // IS DISTINCT FROM also keeps rows whose TRANSMITDIV is null, which a plain <> would drop.
  query->SQL().SetText(JoinSqlLines({u" select MEMID, SALARYDIV, TAXSUP, SHAKAIHOSUM, GENSEN",
                                     u" from PAYDATA", u" where MEMID is not null and",
                                     u" TRANSMITDIV is distinct from :Del",
                                     u" order by MEMID, PAYDATAID"}));
  query->ParamByName(u"Del").SetAsString(TTransmitDivToCode(tmdDelete));
  query->Open();
  std::vector<TSlipTotals> totals;
  for (; !query->Eof(); query->Next()) {
    const Integer memId = query->FieldByName(u"MEMID").AsInteger();
    // The rows come sorted by MEMID, so a look at the last entry is enough to see whether a new
    // employee begins.
    if (totals.empty() || totals.back().MemId != memId) totals.push_back(TSlipTotals{.MemId = memId});
    TSlipTotals& sums = totals.back();
    const bool bonus = ReadTBonusDivCode(query->FieldByName(u"SALARYDIV"), bdSalary) == bdBonus;
    (bonus ? sums.BoPay : sums.SaPay) += FieldAmount(query->FieldByName(u"TAXSUP"));
    (bonus ? sums.BoShaho : sums.SaShaho) += FieldAmount(query->FieldByName(u"SHAKAIHOSUM"));
    (bonus ? sums.BoGensen : sums.SaGensen) += FieldAmount(query->FieldByName(u"GENSEN"));
  }
  return totals;
}

// Each employee's slip gets the sums as its totals; an employee without a slip is passed by.
void WriteSlipTotals(TKanyo& Kanyo, ZOZConnectDataModule& Connection,
                     const std::vector<TSlipTotals>& Totals) {
  TSaGensenDBCtrl slips(&Kanyo, false);
  slips.ShareConnectionOf(Connection);
  for (const TSlipTotals& sums : Totals) {
    const TSaGensen* found = slips.IdFind(sums.MemId);
    if (found == nullptr) continue;
    TSaGensen slip(&Kanyo);
    slip.Assign(found);
    // The no-tax amount is taken off the salary total: pay of 300000 with 20000 entered as no-tax
    // gives 280000. It has to be read here, before the field is cleared below.
    slip.SetSaTotalPay(AmountNum(sums.SaPay - AmountOf(slip.InpNoTaxAmount())));
    slip.SetSaTotalShaho(AmountNum(sums.SaShaho));
    slip.SetSaTotalGensen(AmountNum(sums.SaGensen));
    slip.SetBoTotalPay(AmountNum(sums.BoPay));
    slip.SetBoTotalShaho(AmountNum(sums.BoShaho));
    slip.SetBoTotalGensen(AmountNum(sums.BoGensen));
    slip.SetInpNoTaxAmount(TQvNum());
    slip.SetNoTaxMemo1(String());
    slip.SetNoTaxMemo2(String());
    slips.Write(&slip);
  }
}

// The payments give way to the slips' totals, every total written before a payment is
// cleared.
void TotalsFromPayments(TKanyo& Kanyo, ZOZConnectDataModule& Connection) {
  WriteSlipTotals(Kanyo, Connection, SumPayments(Connection));
  TPayDataDBCtrl payments(&Kanyo, false, false);
  payments.ShareConnectionOf(Connection);
  payments.DelStfAll();
  const std::unique_ptr<TFDQuery> query = Connection.CreateTmpQuery();
  // Slips that got no total above are treated as having pay of zero: a no-tax amount of 20000
  // gives a total of -20000, and a null one leaves the total null. The Is Null condition keeps the
  // totals already written from being touched.
  query->ExecSQL(JoinSqlLines({u" UpDate SAGENSEN Set ", u"SATOTALPAY = INPNOTAXAMOUNT * -1,",
                               u"INPNOTAXAMOUNT = Null,", u"NOTAXMEMO1 = '' ,", u"NOTAXMEMO2 = '' ",
                               u" Where SATOTALPAY Is Null"}));
}

// Back from the totals form: the slips forget their totals.
void ClearSlipTotals(TKanyo& Kanyo, ZOZConnectDataModule& Connection) {
  TSaGensenDBCtrl slips(&Kanyo, false);
  slips.ShareConnectionOf(Connection);
  // The totals are set back to null and not to zero, which keeps them apart from a total that was
  // worked out as 0.
  const TQvNum none;
  for (Integer i = 0; i < slips.Count(); ++i) {
    TSaGensen slip(&Kanyo);
    slip.Assign(slips.List(i));
    slip.SetSaTotalPay(none);
    slip.SetSaTotalShaho(none);
    slip.SetSaTotalGensen(none);
    slip.SetBoTotalPay(none);
    slip.SetBoTotalShaho(none);
    slip.SetBoTotalGensen(none);
    slips.Write(&slip);
  }
}

void ConvertNenInpDiv(TKanyo& Kanyo, ZOZConnectDataModule& Connection, TNenInpDiv OldNen,
                      TNenInpDiv NewNen) {
  // The order of the tests decides the conversion. Leaving nidTotal only clears the totals and
  // fills no slots; entering it empties the slots and sums the payments; what remains is a change
  // between the other forms, where only leaving nidBo has work to do.
  if (OldNen == NewNen) return;
  if (OldNen == nidTotal) {
    ClearSlipTotals(Kanyo, Connection);
    return;
  }
  if (NewNen == nidTotal) {
    ClearSlots(Kanyo);
    TotalsFromPayments(Kanyo, Connection);
    return;
  }
  // The ledgers keep what the payment book needs; only the way back to the ledgers converts.
  if (OldNen == nidBo) {
    ClearSlots(Kanyo);
    SlotsAndMergedPayments(Kanyo, Connection);
  }
}

// Going to shdDetail puts the whole social-insurance sum into Kenpo, as the sum holds no split;
// Kousei and Koyouho stay as they are. The other way adds the three parts into the sum and empties
// them: 5000, 9000 and 600 become 14600. Changing there and back therefore does not bring the old
// split back.
void ConvertShahoAmounts(TKanyo& Kanyo, ZOZConnectDataModule& Connection, TShahoInpDiv NewShaho) {
  TPayDataDBCtrl payments(&Kanyo, false, false);
  payments.ShareConnectionOf(Connection);
  payments.SetSortOrder(soSecStf);
  const TQvNum none;
  for (Integer i = 0; i < payments.Count(); ++i) {
    std::unique_ptr<TPayData> pay = CopyOf(*payments.List(i));
    if (NewShaho == shdDetail) {
      pay->SetKenpo(pay->ShakaihoSum());
    } else {
      // Starts as null, so a payment with none of the three parts gets a null sum and not 0.
      TQvNum sum;
      AddAmount(sum, pay->Kenpo());
      AddAmount(sum, pay->Kousei());
      AddAmount(sum, pay->Koyouho());
      pay->SetShakaihoSum(sum);
      pay->SetKenpo(none);
      pay->SetKousei(none);
      pay->SetKoyouho(none);
    }
    payments.Write(pay.get());
  }
}

}  // namespace

TChgErrCd CheckPaymentsForDaicho(const TKanyo& Kanyo) {
  // The check opens the database by its path through a module of its own, so it needs nothing from
  // the caller but the client.
  ZOZConnectDataModule module;
  module.SetDatabaseFullPath(Kanyo.DBPath() + u"\\Y40DATA.KFB");
  const std::unique_ptr<TFDQuery> query = module.CreateTmpQuery();
  const Integer year = Kanyo.MakeYear().AsInteger();
  // One query object serves the three checks in turn. The order fixes the answer when several
  // rules are broken: too many bonus months hides the other two.
  if (HasTooManyBonusMonths(*query)) return ccOver5;
  if (HasBothBonusKindsInAMonth(*query, year)) return ccBoth;
  if (HasTwoPaymentsInAMonth(*query, year)) return ccTwice;
  return ccOk;
}

void ConvertForInpDivChange(TKanyo& Kanyo, ZOZConnectDataModule& Connection, TNenInpDiv OldNen,
                            TNenInpDiv NewNen, TShahoInpDiv OldShaho, TShahoInpDiv NewShaho) {
  // The yearly form goes first, so that the social-insurance step works on payments already
  // merged. The merge adds the sum and the three parts alike, so it does not depend on which of
  // them is in use.
  ConvertNenInpDiv(Kanyo, Connection, OldNen, NewNen);
  if (OldShaho != NewShaho) ConvertShahoAmounts(Kanyo, Connection, NewShaho);
}
