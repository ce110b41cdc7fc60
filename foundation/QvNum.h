#pragma once
// The data model's number: an integer, a currency amount or nothing (the database's NULL), with
// a changed flag, an optional allowed range and a change listener.

#include "foundation/Y40ClassBase.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Exception.h"

enum TQvNumKind { pnkInt, pnkCurr, pnkUnAssigned };

RTL_EXCEPTION(EDataInvalid, Exception);
RTL_EXCEPTION(EOutOfRange, Exception);

class TQvNum : public TY40ClassBase {
  CLASS_INFO(TQvNum, TY40ClassBase)

 public:
  TQvNum();

  bool IsAlt() const { return FIsAlt; }
  void SetIsAlt(bool value) { FIsAlt = value; }
  bool ROnly() const { return FROnly; }
  void SetROnly(bool value) { FROnly = value; }
  bool IsNull() const { return FIsNull; }
  TQvNumKind Kind() const { return FKind; }
  bool RangeCheckOn() const { return FRangeCheckOn; }

  Integer AsInteger() const;
  void SetAsInteger(Integer value);
  Currency AsCurrency() const;
  void SetAsCurrency(Currency value);

  // Each bound switches the range check on; the other bound stays as it is (0 at first).
  void SetMax(Currency value);
  void SetMin(Currency value);

  void Clear();
  void Assign(const TQvNum& source);

  // -1, 0 or 1; an integer against a currency amount raises EDataInvalid.
  Integer Compare(const TQvNum& num) const;

  Integer ToInt();
  Currency ToCurr();

  Integer IncBfr();
  Integer IncAft();
  Integer DecBfr();
  Integer DecAft();
  void Inc() { IncBfr(); }
  void Dec() { DecBfr(); }

  // The argument may be missing (nullptr): nothing happens and the result is 0.
  Currency AddNum(const TQvNum* num);
  Currency SubtractNum(const TQvNum* num);
  Currency MultiplyNum(const TQvNum* num);
  Currency DivideNum(const TQvNum* num);

  Currency ChgAbsoluteValue();

  bool Greater(bool acceptEqual, long double value) const;
  bool Less(bool acceptEqual, long double value) const;
  bool Equal(long double value) const;

  String FormatData(const String& fmt) const;

  TNotifyEvent OnChange;

 private:
  // The value in ten-thousandths: an integer times 10000, an amount as stored, null as 0.
  Int64 RawValue() const;
  [[noreturn]] void RaiseDataInvalid() const;
  void CheckRange(Int64 raw) const;
  void Changed();
  Currency AddRaw(const TQvNum* num, Integer sign);
  void StoreCurrencyResult(Currency value);
  Integer Step(Integer delta, bool returnNew);

  Integer FInt = 0;
  Currency FCurr;
  bool FIsNull = true;
  TQvNumKind FKind = pnkUnAssigned;
  Currency FMax;
  Currency FMin;
  bool FRangeCheckOn = false;
  bool FIsAlt = false;
  bool FROnly = false;
};
