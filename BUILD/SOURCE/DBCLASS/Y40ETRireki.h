#pragma once
// The history of the filings to the national tax office (e-Tax): one row of ETRIREKI per
// attempt (TETRireki) and its controller (TETRirekiDBCtrl). Beside the shared fields a row
// says whether it may be deleted and when the attempt ended.

#include "BUILD/SOURCE/DBCLASS/Y40RirekiBase.h"
#include "BUILD/SOURCE/DBCLASS/Y40RirekiDBCtrl.h"
#include "datamodel/Y40Columns.h"
#include "datamodel/Y40DBCommon.h"
#include "datamodel/Y40DBCtrlBase.h"
#include "platform/rtl/Types.h"

// The ETRIREKI change counter: moved by every row written and deleted.
TY40TableCounter& ETRirekiTableCounter();

class TETRireki : public TRirekiBase {
  CLASS_INFO(TETRireki, TRirekiBase)
  friend struct TETRirekiColumns;

 public:
  TETRireki() = default;

  // The 11 columns of ETRIREKI in table order.
  static const TY40ColumnTable<TETRireki>& Columns();

  // Every field, IsAlt included. Nothing for nullptr.
  void Assign(const TETRireki* Source);

  // True (blTrue) until set otherwise.
  bool CanDelete() const { return TBoolToBoolean(FCanDelete); }
  void SetCanDelete(bool Value);
  const String& EndDate() const { return FEndDate; }
  void SetEndDate(const String& Value);
  String EndDate_Str() const { return RirekiStampToStr(FEndDate); }

 private:
  TBool FCanDelete = blTrue;
  String FEndDate;
};

class TETRirekiDBCtrl : public TRirekiDBCtrlOf<TETRireki> {
  CLASS_INFO(TETRirekiDBCtrl, TRirekiDBCtrl)

 public:
  // dbPath: the folder of the client's year database ("Trn"); nothing is read yet.
  explicit TETRirekiDBCtrl(const String& dbPath);
};
