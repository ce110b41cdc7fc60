#pragma once
// The payment records of brokerage fees for the sale or lease of real estate
// ("不動産等の売買又は貸付けのあっせん手数料の支払調書"): TFudoAsen is one page of table FUDOASEN (two
// lines a page) and TFudoAsenDBCtrl reads and writes the pages, on the page scheme of
// Y40FudoPage and Y40FudoPageDBCtrl. The payee is the broker, so there are no broker columns;
// its individual flag KOJINDIV has three values. Changes mark the client's IsChangeFudoAsen
// and FudoAsenRendoDiv; new ids follow its AsenMaxId.

#include <array>

#include "BUILD/SOURCE/DBCLASS/Y40FudoPage.h"
#include "BUILD/SOURCE/DBCLASS/Y40FudoPageDBCtrl.h"
#include "datamodel/Y40Columns.h"
#include "datamodel/Y40DBCtrlBase.h"

class TKanyo;

const TY40FudoLayout& FudoAsenLayout();
// The FUDOASEN change counter of the process.
TY40TableCounter& FudoAsenTableCounter();
// The client's FudoAsenRendoDiv: lcDone becomes lcNeedCalc.
void MarkFudoAsenRendoNeedCalc(TKanyo* Kanyo);

class TFudoAsen : public TY40FudoPageOf<TFudoAsen> {
  CLASS_INFO(TFudoAsen, TY40FudoPage)
  friend class TY40FudoPageOf<TFudoAsen>;
  friend struct TY40FudoColumns<TFudoAsen>;
  friend struct TFudoAsenColumns;

 public:
  // A new first page of a new record of the client (required; not owned).
  explicit TFudoAsen(TKanyo* Kanyo);

  // The columns of FUDOASEN in table order.
  static const TY40ColumnTable<TFudoAsen>& Columns();

  // Lines 0 and 1. Kubun 24 bytes, Shurui 10, EAddress 20, Tani 4; PayDay, Suryo and Torihiki:
  // mark. Pay: total.
  Y40_FUDO_TEXTS(Kubun)
  Y40_FUDO_DATES(PayDay)
  Y40_FUDO_NUMS(Pay)
  Y40_FUDO_TEXTS(Shurui)
  Y40_FUDO_TEXTS(EAddress1)
  Y40_FUDO_TEXTS(EAddress2)
  Y40_FUDO_NUMS(Suryo)
  Y40_FUDO_TEXTS(Tani)
  const TQvNum* Torihiki(Integer i) const { return IsLine(FTorihiki, i) ? &FTorihiki[i] : nullptr; }
  // ERangeError, nothing changed, for a line outside 0 and 1.
  void SetTorihiki(Integer i, const TQvNum& Value);
  // Plain: no client mark.
  TAssenKojinDiv KojinDiv() const { return FKojinDiv; }
  void SetKojinDiv(TAssenKojinDiv Value) { SetPlainCode(FKojinDiv, Value); }

 protected:
  String KojinDivCode() const override { return TAssenKojinDivToCode(FKojinDiv); }

 private:
  std::array<String, 2> FKubun;
  std::array<TssDate, 2> FPayDay;
  std::array<TQvNum, 2> FPay;
  std::array<String, 2> FShurui;
  std::array<String, 2> FEAddress1;
  std::array<String, 2> FEAddress2;
  std::array<TQvNum, 2> FSuryo;
  std::array<String, 2> FTani;
  std::array<TQvNum, 2> FTorihiki;
  TAssenKojinDiv FKojinDiv = akdInit;
};

class TFudoAsenDBCtrl : public TY40FudoPageDBCtrlOf<TFudoAsen> {
  CLASS_INFO(TFudoAsenDBCtrl, TY40FudoPageDBCtrl)

 public:
  explicit TFudoAsenDBCtrl(TKanyo* Kanyo);

 protected:
  // KOJINDIV of the rows coded akdInit becomes the code of akdKojin.
  void ExecNextYear2016(TFDQuery& Query) override;
};
