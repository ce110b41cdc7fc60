#pragma once
// The monthly salary and bonus payments of the employees (給与・賞与の支払明細): one row of
// table PAYDATA per payment (TPayData), and its controller (TPayDataDBCtrl), which lists the
// payments joined with their employee (SAGENSEN) and department (BUKA), filtered and
// sorted, writes and deletes them, marks them for deletion or as transmitted, and moves them
// into the next year. Columns are read and written by position: the field order of TPayData
// is the table's column order.
//
// Every setter changes the record only when the value differs, and then sets IsAlt; no setter
// touches the client's change flags. Numbers and dates are copied into the record's own
// objects; callers keep their own.

#include <memory>

#include "datamodel/Y40Columns.h"
#include "datamodel/Y40DBCommon.h"
#include "datamodel/Y40DBCtrlBase.h"
#include "foundation/QvNum.h"
#include "foundation/Y40ClassBase.h"
#include "foundation/ssDate.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Types.h"

class TKanyo;
class TSaGensen;

using TSBonusDiv = TSet<TBonusDiv>;

// Width of ZengetuCopy in bytes, and its value for a new record and a new year.
inline constexpr Integer PayDataZengetuCopyBytes = 15;
inline constexpr char16_t PayDataZengetuCopyInit[] = u"000000000000000";

class TPayData;

// The columns of PAYDATA in table order, each with its member of TPayData.
const TY40ColumnTable<TPayData>& PayDataColumns();

class TPayData : public TY40ClassBase {
  CLASS_INFO(TPayData, TY40ClassBase)
  friend class TPayDataDBCtrl;
  friend struct TPayDataColumns;

 public:
  // Kanyo: the client the payment belongs to; not owned.
  explicit TPayData(TKanyo* Kanyo);
  TPayData(const TPayData&) = delete;
  TPayData& operator=(const TPayData&) = delete;
  ~TPayData() override;

  // Every field by value, WriteMode, IsAlt and the client included. Nothing for nullptr or
  // the record itself.
  void Assign(const TPayData* Source);

  TWriteMode WriteMode() const { return FWriteMode; }
  bool IsAlt() const { return FIsAlt; }
  TKanyo* Kanyo() const { return FKanyo; }
  // MemId is set, SupDate and SupM are not empty.
  bool TourokuCheck() const;

  // ---- Stored properties, in the order of their PAYDATA columns

  // PAYDATAID.
  const TQvNum& Id() const { return FId; }
  void SetId(const TQvNum& Value);
  // The employee's Id (SAGENSEN.ID).
  const TQvNum& MemId() const { return FMemId; }
  void SetMemId(const TQvNum& Value);
  TBonusDiv SalaryDiv() const { return FSalaryDiv; }
  void SetSalaryDiv(TBonusDiv Value);
  TBoKeiriDiv KeiriDiv() const { return FKeiriDiv; }
  void SetKeiriDiv(TBoKeiriDiv Value);
  // Payment day.
  const TssDate& SupDate() const { return FSupDate; }
  void SetSupDate(const TssDate& Value);
  // Payment month: a date on the first of a month of the client's MakeYear. A date given
  // here keeps its month and takes that year and day 1; an empty one empties it. EDataInvalid
  // (nothing changed) when the client's MakeYear is null.
  const TssDate& SupM() const { return FSupM; }
  void SetSupM(const TssDate& Value);
  // Number of dependants.
  const TQvNum& FuyoCnt() const { return FFuyoCnt; }
  void SetFuyoCnt(const TQvNum& Value);
  // The amounts: total paid, taxable and non-taxable payment, health-insurance, pension and
  // employment-insurance premiums and their total, income tax withheld, resident tax, other
  // deductions.
  const TQvNum& PayTotal() const { return FPayTotal; }
  void SetPayTotal(const TQvNum& Value);
  const TQvNum& TaxSup() const { return FTaxSup; }
  void SetTaxSup(const TQvNum& Value);
  const TQvNum& NoTax() const { return FNoTax; }
  void SetNoTax(const TQvNum& Value);
  const TQvNum& Kenpo() const { return FKenpo; }
  void SetKenpo(const TQvNum& Value);
  const TQvNum& Kousei() const { return FKousei; }
  void SetKousei(const TQvNum& Value);
  const TQvNum& Koyouho() const { return FKoyouho; }
  void SetKoyouho(const TQvNum& Value);
  const TQvNum& ShakaihoSum() const { return FShakaihoSum; }
  void SetShakaihoSum(const TQvNum& Value);
  const TQvNum& Gensen() const { return FGensen; }
  void SetGensen(const TQvNum& Value);
  const TQvNum& Jumin() const { return FJumin; }
  void SetJumin(const TQvNum& Value);
  const TQvNum& OtherKojo() const { return FOtherKojo; }
  void SetOtherKojo(const TQvNum& Value);
  // Fifteen flag characters (copy from the previous month); ESizeError beyond 15 bytes.
  const String& ZengetuCopy() const { return FZengetuCopy; }
  void SetZengetuCopy(const String& Value);
  TTransmitDiv TransmitDiv() const { return FTransmitDiv; }
  void SetTransmitDiv(TTransmitDiv Value);

 private:
  void AssignNum(TQvNum& Field, const TQvNum& Value);

  TWriteMode FWriteMode = wmAppend;
  bool FIsAlt = false;
  // What the record read from its row, by which its write tells its own changes.
  TY40ReadImage FReadImage;
  TKanyo* FKanyo;
  TQvNum FId;
  TQvNum FMemId;
  TBonusDiv FSalaryDiv = bdSalary;
  TBoKeiriDiv FKeiriDiv = kidInit;
  TssDate FSupDate;
  TssDate FSupM;
  TQvNum FFuyoCnt;
  TQvNum FPayTotal;
  TQvNum FTaxSup;
  TQvNum FNoTax;
  TQvNum FKenpo;
  TQvNum FKousei;
  TQvNum FKoyouho;
  TQvNum FShakaihoSum;
  TQvNum FGensen;
  TQvNum FJumin;
  TQvNum FOtherKojo;
  String FZengetuCopy = PayDataZengetuCopyInit;
  TTransmitDiv FTransmitDiv = tmdInit;
};

// The PAYDATA change counter: moved by every changed filter or order, by saved and deleted
// rows and the bulk statements of controllers created with IsOldStyle, and by AddSupM.
TY40TableCounter& PayDataTableCounter();

class TPayDataDBCtrl : public TY40DBCtrlBase {
  CLASS_INFO(TPayDataDBCtrl, TY40DBCtrlBase)

 public:
  // The database is Kanyo's DBPath\Y40DATA.KFB, or DBPath\Zen\Y40DATA.KFB (the previous
  // year's) with IsOldDB. The highest id is read at once: a missing file or table raises the
  // database error.
  TPayDataDBCtrl(TKanyo* Kanyo, bool IsOldStyle, bool IsOldDB);
  ~TPayDataDBCtrl() override;

  // ---- Filters and order: a changed value moves the table's change counter

  // soSecStf at first.
  TSortOrder SortOrder() const { return FSortOrder; }
  void SetSortOrder(TSortOrder Value);
  // dddNotDel at first: payments marked tmdDelete are left out.
  TDelDataDiv DelDataDiv() const { return FDelDataDiv; }
  void SetDelDataDiv(TDelDataDiv Value);
  // Both kinds at first.
  TSBonusDiv TargetSys() const { return FTargetSys; }
  void SetTargetSys(TSBonusDiv Value);
  // Department codes and staff numbers, open (smallest to largest integer) at first.
  const TRange& TargetSecCD() const { return FTargetSecCD; }
  void SetTargetSecCD(const TRange& Value);
  const TRange& TargetStfNo() const { return FTargetStfNo; }
  void SetTargetStfNo(const TRange& Value);
  // Payment months and payment days, both bounds included. The controller keeps copies of
  // the given dates (a nullptr or empty date: no bound); the dates read back are those
  // copies, to be changed only through the setters. Dates compare by day.
  TYMRange TargetYMRange() const;
  void SetTargetYMRange(const TYMRange& Value);
  TYMRange TargetPayDate() const;
  void SetTargetPayDate(const TYMRange& Value);

  // ---- The view

  Integer Count();
  // The i-th payment of the view (from 0), nullptr outside it. The record is the
  // controller's own and stays valid until the next List, IdFind, Delete or DelPay.
  TPayData* List(Integer i);
  // Whether the table holds the payment (the edit query stands on it then, and the view too
  // when it shows it).
  bool IsIdExist(Integer Id);
  // The payment of that id, read anew into the controller's record; nullptr when the table
  // has none. A payment that the view hides is read from the table itself.
  TPayData* IdFind(Integer Id);

  // ---- Writing

  // By the record's WriteMode: an update rewrites its row when the record IsAlt (nothing
  // when the row is gone); an append gives it a new id and adds it. The record then becomes
  // wmUpdate and not IsAlt, and a copy of it the controller's record.
  void Write(TPayData* PayData);
  // Removes the payment's row. EDataInvalid for a record without an id.
  void Delete(TPayData* PayData);
  // Removes a payment that was never transmitted; a transmitted one stays, marked tmdDelete.
  // EDataInvalid for a record without an id.
  void DelPay(TPayData* PayData);
  // Writes the payment again as a new row under a new id.
  void Restore(TPayData* PayData);

  // ---- Bulk statements

  // Removes every payment of the employee.
  void DelStf(TSaGensen* SaGensen);
  // Removes every payment that was never transmitted and marks the others tmdDelete.
  void DelStfAll();
  // The employee's payments that are not marked tmdDelete go back to tmdInit.
  void ClrTrnDiv(TSaGensen* SaGensen);
  // Into the next year: with Clr every payment is removed; else the payments marked
  // tmdDelete are removed, the others reset (TRANSMITDIV tmdInit, ZENGETUCOPY fifteen "0")
  // and moved one year on (AddSupM).
  void ExecNextYear(bool Clr);
  // SUPM and SUPDATE of every payment one year on.
  void AddSupM();
  // The payments marked tmdDelete are removed; those of the employees whose NENSTATE is "1"
  // become tmdFinTran.
  void SetAllFinTran();

  // The last payment day of the month (1 .. 12) of the client's MakeYear among the payments
  // of that kind that are not marked tmdDelete; empty for another month or when there is
  // none. The date is the controller's own and is overwritten by the next call.
  TssDate& GetExtractPayDay(Integer value, TBonusDiv SaDiv);

 protected:
  String BuildViewSql() override;

 private:
  // A new controller record read from the row that Source names.
  TPayData* ReadCurrent(TY40RowSource Source);
  void SaveRecord(const TPayData& PayData, bool IsUpdate);
  void AppendRecord(TPayData& PayData);
  void UpdateRecord(TPayData& PayData);
  void StoreCurrent(const TPayData& PayData);
  // The filter's values into those parameters of the view that its text has.
  void BindViewParams(TFDQuery& Query) override;
  void SetFilterDate(std::unique_ptr<TssDate>& Field, const TssDate* Value, bool& Changed);

  TKanyo* FKanyo;
  std::unique_ptr<TPayData> FPayData;
  TssDate FPayDate;
  TSortOrder FSortOrder = soSecStf;
  TDelDataDiv FDelDataDiv = dddNotDel;
  TSBonusDiv FTargetSys{bdSalary, bdBonus};
  TRange FTargetSecCD;
  TRange FTargetStfNo;
  std::unique_ptr<TssDate> FTargetYMSt;
  std::unique_ptr<TssDate> FTargetYMEd;
  std::unique_ptr<TssDate> FTargetPaySt;
  std::unique_ptr<TssDate> FTargetPayEd;
};
