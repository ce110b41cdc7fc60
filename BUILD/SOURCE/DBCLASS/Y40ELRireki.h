#pragma once
// The history of the filings to the municipalities (eLTAX): one row of ELRIREKI per attempt
// (TELRireki, the shared fields alone) and its controller (TELRirekiDBCtrl).

#include "BUILD/SOURCE/DBCLASS/Y40RirekiBase.h"
#include "BUILD/SOURCE/DBCLASS/Y40RirekiDBCtrl.h"
#include "datamodel/Y40Columns.h"
#include "datamodel/Y40DBCtrlBase.h"
#include "platform/rtl/Types.h"

// The ELRIREKI change counter: moved by every row written and deleted.
TY40TableCounter& ELRirekiTableCounter();

class TELRireki : public TRirekiBase {
  CLASS_INFO(TELRireki, TRirekiBase)

 public:
  TELRireki() = default;

  // The 9 columns of ELRIREKI in table order.
  static const TY40ColumnTable<TELRireki>& Columns();

  // Every field, IsAlt included. Nothing for nullptr.
  void Assign(const TELRireki* Source);
};

class TELRirekiDBCtrl : public TRirekiDBCtrlOf<TELRireki> {
  CLASS_INFO(TELRirekiDBCtrl, TRirekiDBCtrl)

 public:
  // dbPath: the folder of the client's year database ("Trn"); nothing is read yet.
  explicit TELRirekiDBCtrl(const String& dbPath);
};
