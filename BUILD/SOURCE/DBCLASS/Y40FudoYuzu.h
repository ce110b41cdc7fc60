#pragma once
// The payment records of prices paid for real estate that the client acquired
// ("不動産等の譲受けの対価の支払調書"): TFudoYuzu is one page of table FUDOYUZU (three lines a page) and
// TFudoYuzuDBCtrl reads and writes the pages, on the page scheme of Y40FudoPage and
// Y40FudoPageDBCtrl. Changes mark the client's IsChangeFudoYuzu and FudoYuzuRendoDiv; new ids
// follow its YuzuMaxId.

#include <array>

#include "BUILD/SOURCE/DBCLASS/Y40FudoPage.h"
#include "BUILD/SOURCE/DBCLASS/Y40FudoPageDBCtrl.h"
#include "datamodel/Y40Columns.h"
#include "datamodel/Y40DBCtrlBase.h"

class TKanyo;

const TY40FudoLayout& FudoYuzuLayout();
// The FUDOYUZU change counter of the process.
TY40TableCounter& FudoYuzuTableCounter();
// The client's FudoYuzuRendoDiv: lcDone becomes lcNeedCalc.
void MarkFudoYuzuRendoNeedCalc(TKanyo* Kanyo);

class TFudoYuzu : public TY40FudoPageOf<TFudoYuzu> {
  CLASS_INFO(TFudoYuzu, TY40FudoPage)
  friend class TY40FudoPageOf<TFudoYuzu>;
  friend struct TY40FudoColumns<TFudoYuzu>;
  friend struct TFudoYuzuColumns;

 public:
  // A new first page of a new record of the client (required; not owned).
  explicit TFudoYuzu(TKanyo* Kanyo);

  // The columns of FUDOYUZU in table order.
  static const TY40ColumnTable<TFudoYuzu>& Columns();

  // Lines 0 to 2. Shurui 10 bytes, EAddress 20, Saimoku 8, Tani 4; Suryo and GetDay: mark.
  // Pay: total.
  Y40_FUDO_TEXTS(Shurui)
  Y40_FUDO_TEXTS(EAddress1)
  Y40_FUDO_TEXTS(EAddress2)
  Y40_FUDO_TEXTS(Saimoku1)
  Y40_FUDO_TEXTS(Saimoku2)
  Y40_FUDO_NUMS(Suryo)
  Y40_FUDO_TEXTS(Tani)
  Y40_FUDO_DATES(GetDay)
  Y40_FUDO_NUMS(Pay)
  // The broker: addresses 40 bytes, name 64; mark.
  Y40_FUDO_TEXT(AssenAddress1)
  Y40_FUDO_TEXT(AssenAddress2)
  Y40_FUDO_TEXT(AssenName)
  Y40_FUDO_DATE(PayDay)
  Y40_FUDO_NUM(Assen)
  // Total only.
  Y40_FUDO_FLAG(KojinDiv)
  Y40_FUDO_FLAG(AssenKojinDiv)
  Y40_FUDO_TEXT(Assen_HojinNo)
  Y40_FUDO_TEXT(Assen_KojinNo_GUID)
  Y40_FUDO_TEXT(Assen_KojinNo_Reason)

 protected:
  String KojinDivCode() const override { return TBoolToCode(FKojinDiv); }

 private:
  std::array<String, 3> FShurui;
  std::array<String, 3> FEAddress1;
  std::array<String, 3> FEAddress2;
  std::array<String, 3> FSaimoku1;
  std::array<String, 3> FSaimoku2;
  std::array<TQvNum, 3> FSuryo;
  std::array<String, 3> FTani;
  std::array<TssDate, 3> FGetDay;
  std::array<TQvNum, 3> FPay;
  String FAssenAddress1;
  String FAssenAddress2;
  String FAssenName;
  TssDate FPayDay;
  TQvNum FAssen;
  TBool FKojinDiv = blTrue;
  TBool FAssenKojinDiv = blTrue;
  String FAssen_HojinNo;
  String FAssen_KojinNo_GUID;
  String FAssen_KojinNo_Reason;
};

class TFudoYuzuDBCtrl : public TY40FudoPageDBCtrlOf<TFudoYuzu> {
  CLASS_INFO(TFudoYuzuDBCtrl, TY40FudoPageDBCtrl)

 public:
  explicit TFudoYuzuDBCtrl(TKanyo* Kanyo);

 protected:
  // KOJINDIV and ASSEN_KOJINDIV of every row become the code of blTrue.
  void ExecNextYear2016(TFDQuery& Query) override;
};
