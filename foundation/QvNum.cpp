/*
 * Keeps one number as an integer, a currency amount or null, and calculates on a common scale of
 * ten-thousandths. The first value assigned fixes the kind: the setters then refuse the other kind
 * until the number is cleared or converted. Arithmetic reads both operands through RawValue and
 * stores its result through the setters, so the range check, the changed flag and OnChange apply
 * to results too.
 */
#include "foundation/QvNum.h"

#include <limits>

#include "platform/rtl/FloatingPoint.h"
#include "platform/rtl/Format.h"

namespace {

constexpr Int64 kScale = Currency::Scale;

const char16_t* KindText(TQvNumKind kind) {
  switch (kind) {
    case pnkInt:
      return u"Integer";
    case pnkCurr:
      return u"Currency";
    case pnkUnAssigned:
      break;
  }
  return u"UnAssingned";
}

// Null takes on the other operand's kind, and an integer mixed with a currency amount gives
// currency. Only two nulls stay unassigned.
TQvNumKind ResultKind(TQvNumKind a, TQvNumKind b) {
  if (a == b) return a;
  if (a == pnkUnAssigned) return b;
  if (b == pnkUnAssigned) return a;
  return pnkCurr;
}

Integer CheckedInteger(Int64 value) {
  if (value > std::numeric_limits<Integer>::max() || value < std::numeric_limits<Integer>::min()) {
    throw ERangeError(u"範囲チェックエラー");
  }
  return static_cast<Integer>(value);
}

}  // namespace

TQvNum::TQvNum() = default;

Int64 TQvNum::RawValue() const {
  switch (FKind) {
    case pnkInt:
      // Widened first, because a large integer times 10000 does not fit in 32 bits; 5 becomes
      // 50000.
      return static_cast<Int64>(FInt) * kScale;
    case pnkCurr:
      return FCurr.Raw;
    case pnkUnAssigned:
      break;
  }
  return 0;
}

void TQvNum::RaiseDataInvalid() const {
  throw EDataInvalid(String(u"Data Invalid\rCurrentDataType : ") + KindText(FKind));
}

void TQvNum::CheckRange(Int64 raw) const {
  // Both bounds are themselves allowed. With only SetMax called, the lower bound is still 0, so
  // negative values are refused.
  if (FRangeCheckOn && (raw > FMax.Raw || raw < FMin.Raw)) throw EOutOfRange(u"Out Of Range");
}

void TQvNum::Changed() {
  if (OnChange) OnChange(this);
}

Integer TQvNum::AsInteger() const {
  if (FKind != pnkInt) RaiseDataInvalid();
  return FInt;
}

void TQvNum::SetAsInteger(Integer value) {
  // Kind and range are checked before any field changes, so a refused value leaves the number as
  // it was.
  if (FKind == pnkCurr) RaiseDataInvalid();
  CheckRange(static_cast<Int64>(value) * kScale);
  // A null number already holds 0 in FInt, so FIsNull must be tested too, or assigning 0 to it
  // would go unnoticed. Assigning the value already held neither sets the flag nor fires OnChange.
  const bool changed = FIsNull || FInt != value;
  FInt = value;
  FIsNull = false;
  FKind = pnkInt;
  if (!changed) return;
  FIsAlt = true;
  Changed();
}

Currency TQvNum::AsCurrency() const {
  if (FKind != pnkCurr) RaiseDataInvalid();
  return FCurr;
}

void TQvNum::SetAsCurrency(Currency value) {
  if (FKind == pnkInt) RaiseDataInvalid();
  CheckRange(value.Raw);
  const bool changed = FIsNull || FCurr != value;
  FCurr = value;
  FIsNull = false;
  FKind = pnkCurr;
  if (!changed) return;
  FIsAlt = true;
  Changed();
}

void TQvNum::SetMax(Currency value) {
  FMax = value;
  FRangeCheckOn = true;
}

void TQvNum::SetMin(Currency value) {
  FMin = value;
  FRangeCheckOn = true;
}

void TQvNum::Clear() {
  // Remembered before the fields are reset, since clearing a number that is already null must not
  // notify. The range goes as well, but the read-only flag stays.
  const bool wasAssigned = FKind != pnkUnAssigned;
  FInt = 0;
  FCurr = Currency();
  FIsNull = true;
  FKind = pnkUnAssigned;
  FMax = Currency();
  FMin = Currency();
  FRangeCheckOn = false;
  if (!wasAssigned) return;
  FIsAlt = true;
  Changed();
}

// Takes over the source's whole state, its changed flag included, without a range check or a
// notification. The listener is not copied.
void TQvNum::Assign(const TQvNum& source) {
  FInt = source.FInt;
  FCurr = source.FCurr;
  FIsNull = source.FIsNull;
  FKind = source.FKind;
  FMax = source.FMax;
  FMin = source.FMin;
  FRangeCheckOn = source.FRangeCheckOn;
  FROnly = source.FROnly;
  FIsAlt = source.FIsAlt;
}

Integer TQvNum::Compare(const TQvNum& num) const {
  // Only an integer against a currency amount is refused. Null takes part with the raw value 0 and
  // therefore equals a zero of either kind.
  const bool mixed = (FKind == pnkInt && num.FKind == pnkCurr) || (FKind == pnkCurr && num.FKind == pnkInt);
  if (mixed) RaiseDataInvalid();
  // Both raw values carry the same scale, so comparing them equals comparing the values.
  const Int64 a = RawValue();
  const Int64 b = num.RawValue();
  if (a == b) return 0;
  return a < b ? -1 : 1;
}

Integer TQvNum::ToInt() {
  if (FKind != pnkCurr) return 0;
  // Checked before clearing, so that a value beyond 32 bits leaves the number as it was.
  const Integer value = TruncToInteger(FCurr.ToLongDouble());
  // SetAsInteger refuses a currency number, so the kind has to be cleared first. That also drops
  // the range, and OnChange fires once for the clearing and once for the new value. An amount of
  // 12.75 becomes 12.
  Clear();
  SetAsInteger(value);
  return value;
}

Currency TQvNum::ToCurr() {
  if (FKind != pnkInt) return Currency();
  const Currency value = Currency::FromInteger(FInt);
  Clear();
  SetAsCurrency(value);
  return value;
}

// returnNew chooses between the two styles of result: from 5, IncBfr returns 6 and IncAft returns
// 5, and both leave 6. On overflow it raises before FInt changes.
Integer TQvNum::Step(Integer delta, bool returnNew) {
  if (FKind != pnkInt) RaiseDataInvalid();
  const Integer old = FInt;
  Integer next = 0;
  if (__builtin_add_overflow(old, delta, &next)) throw EIntOverflow(u"整数オーバーフロー");
  FInt = next;
  FIsAlt = true;
  Changed();
  return returnNew ? next : old;
}

Integer TQvNum::IncBfr() { return Step(1, true); }
Integer TQvNum::IncAft() { return Step(1, false); }
Integer TQvNum::DecBfr() { return Step(-1, true); }
Integer TQvNum::DecAft() { return Step(-1, false); }

// A currency result replaces the number; an integer loses its kind (and range) first.
void TQvNum::StoreCurrencyResult(Currency value) {
  if (FKind == pnkInt) Clear();
  SetAsCurrency(value);
}

// Adds or subtracts by sign in ten-thousandths. Integer 3 plus currency 1.5 is 30000 + 15000 =
// 45000, stored as currency 4.5, so the number changes its kind.
Currency TQvNum::AddRaw(const TQvNum* num, Integer sign) {
  if (num == nullptr) return Currency();
  const long double sum = static_cast<long double>(RawValue()) + sign * static_cast<long double>(num->RawValue());
  switch (ResultKind(FKind, num->FKind)) {
    case pnkInt: {
      const Integer value = TruncToInteger(sum / kScale);
      SetAsInteger(value);
      return Currency::FromInteger(value);
    }
    case pnkCurr:
      StoreCurrencyResult(Currency::FromRawFloat(sum));
      return FCurr;
    case pnkUnAssigned:
      break;
  }
  return Currency();
}

Currency TQvNum::AddNum(const TQvNum* num) { return AddRaw(num, 1); }
Currency TQvNum::SubtractNum(const TQvNum* num) { return AddRaw(num, -1); }

Currency TQvNum::MultiplyNum(const TQvNum* num) {
  if (num == nullptr) return Currency();
  // Each factor carries the scale, so one scale is divided out: 2 times 1.5 is 20000 * 15000 /
  // 10000 = 30000, that is 3. The result is currency even for two integers.
  const long double product = static_cast<long double>(RawValue()) * num->RawValue() / kScale;
  StoreCurrencyResult(Currency::FromRawFloat(product));
  return FCurr;
}

Currency TQvNum::DivideNum(const TQvNum* num) {
  if (num == nullptr) return Currency();
  // The divisor is checked before anything changes: a zero divisor leaves the number as it was.
  const long double quotient = CheckedDivide(static_cast<long double>(RawValue()), num->RawValue()) * kScale;
  // In the quotient the two scales cancel, which is why it was multiplied by the scale again: 3 /
  // 2 gives 1.5 and is stored as 15000.
  StoreCurrencyResult(Currency::FromRawFloat(quotient));
  return FCurr;
}

Currency TQvNum::ChgAbsoluteValue() {
  // Negated in 64 bits because -2147483648 has no positive 32-bit counterpart; CheckedInteger then
  // raises instead of letting it wrap.
  if (FKind == pnkInt && FInt < 0) SetAsInteger(CheckedInteger(-static_cast<Int64>(FInt)));
  if (FKind == pnkCurr && FCurr.Raw < 0) SetAsCurrency(-FCurr);
  return Currency::FromRaw(RawValue());
}

bool TQvNum::Greater(bool acceptEqual, long double value) const {
  // The limit is scaled up rather than the number scaled down. Null counts as 0 here, as it does
  // in Less and Equal.
  const long double raw = RawValue();
  return acceptEqual ? raw >= value * kScale : raw > value * kScale;
}

bool TQvNum::Less(bool acceptEqual, long double value) const {
  const long double raw = RawValue();
  return acceptEqual ? raw <= value * kScale : raw < value * kScale;
}

bool TQvNum::Equal(long double value) const { return static_cast<long double>(RawValue()) == value * kScale; }

String TQvNum::FormatData(const String& fmt) const {
  // The kind decides the argument's type, so fmt needs a specifier that suits it. Null gives an
  // empty string whatever fmt says.
  switch (FKind) {
    case pnkInt:
      return Format(fmt, FInt);
    case pnkCurr:
      return Format(fmt, FCurr);
    case pnkUnAssigned:
      break;
  }
  return String();
}
