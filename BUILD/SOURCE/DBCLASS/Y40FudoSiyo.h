#pragma once
// The payment records of usage fees for real estate ("不動産の使用料等の支払調書"): TFudoSiyo is one
// page of table FUDOSIYO (five lines a page) and TFudoSiyoDBCtrl reads and writes the pages,
// on the page scheme of Y40FudoPage and Y40FudoPageDBCtrl. Changes mark the client's
// IsChangeFudoSiyo and FudoSiyoRendoDiv; new ids follow its SiyoMaxId.
//
// The properties listed for a group (table SIYOBKEN, by SIYO_PARENTID) are only counted here.
// A database without FIRST_BUKKEN_ID or without SIYOBKEN still reads: the id null, the count 0.

#include <array>

#include "BUILD/SOURCE/DBCLASS/Y40FudoPage.h"
#include "BUILD/SOURCE/DBCLASS/Y40FudoPageDBCtrl.h"
#include "datamodel/Y40Columns.h"
#include "datamodel/Y40DBCtrlBase.h"
#include "datamodel/Y4xFBConnect.h"

class TKanyo;

const TY40FudoLayout& FudoSiyoLayout();
// The FUDOSIYO change counter of the process.
TY40TableCounter& FudoSiyoTableCounter();
// The client's FudoSiyoRendoDiv: lcDone becomes lcNeedCalc.
void MarkFudoSiyoRendoNeedCalc(TKanyo* Kanyo);

class TFudoSiyo : public TY40FudoPageOf<TFudoSiyo> {
  CLASS_INFO(TFudoSiyo, TY40FudoPage)
  friend class TY40FudoPageOf<TFudoSiyo>;
  friend struct TY40FudoColumns<TFudoSiyo>;
  friend struct TFudoSiyoColumns;
  friend class TFudoSiyoDBCtrl;

 public:
  // A new first page of a new record of the client (required; not owned).
  explicit TFudoSiyo(TKanyo* Kanyo);

  // The columns of FUDOSIYO in table order; FIRST_BUKKEN_ID (group 1) may be missing.
  static const TY40ColumnTable<TFudoSiyo>& Columns();

  // Lines 0 to 4. Kubun 6 bytes, EAddress 20, Saimoku 10, Kiso 22; mark. Pay: total.
  Y40_FUDO_TEXTS(Kubun1)
  Y40_FUDO_TEXTS(Kubun2)
  Y40_FUDO_TEXTS(EAddress1)
  Y40_FUDO_TEXTS(EAddress2)
  Y40_FUDO_TEXTS(Saimoku1)
  Y40_FUDO_TEXTS(Saimoku2)
  Y40_FUDO_TEXTS(Kiso1)
  Y40_FUDO_TEXTS(Kiso2)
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
  // The rows of SIYOBKEN of the group when the page was read.
  Integer BukkenCount() const { return FBukkenCount; }
  Y40_FUDO_NUM(FirstBukkenId)
  Y40_FUDO_TEXT(Assen_HojinNo)
  Y40_FUDO_TEXT(Assen_KojinNo_GUID)
  Y40_FUDO_TEXT(Assen_KojinNo_Reason)
  Y40_FUDO_NUM(SummaryBukkenId)

 protected:
  void ReadColumns(TFDQuery& Query) override;
  String KojinDivCode() const override { return TBoolToCode(FKojinDiv); }
  void CopyCounted(const TY40FudoPage& Source) override;

 private:
  std::array<String, 5> FKubun1;
  std::array<String, 5> FKubun2;
  std::array<String, 5> FEAddress1;
  std::array<String, 5> FEAddress2;
  std::array<String, 5> FSaimoku1;
  std::array<String, 5> FSaimoku2;
  std::array<String, 5> FKiso1;
  std::array<String, 5> FKiso2;
  std::array<TQvNum, 5> FPay;
  String FAssenAddress1;
  String FAssenAddress2;
  String FAssenName;
  TssDate FPayDay;
  TQvNum FAssen;
  TBool FKojinDiv = blTrue;
  TBool FAssenKojinDiv = blTrue;
  Integer FBukkenCount = 0;
  TQvNum FFirstBukkenId;
  String FAssen_HojinNo;
  String FAssen_KojinNo_GUID;
  String FAssen_KojinNo_Reason;
  TQvNum FSummaryBukkenId;
};

class TFudoSiyoDBCtrl : public TY40FudoPageDBCtrlOf<TFudoSiyo> {
  CLASS_INFO(TFudoSiyoDBCtrl, TY40FudoPageDBCtrl)

 public:
  explicit TFudoSiyoDBCtrl(TKanyo* Kanyo);

  // FIRST_BUKKEN_ID and SUMMARY_BUKKEN_ID of every row become NULL.
  void ClearBkenInfo();
  // FUDOSIYO becomes a copy of the FUDOSIYO of srcConnect's database (SIYOBKEN stays).
  void CopyTable(ZOZConnectDataModule& srcConnect);

 protected:
  // Asserts that no refresh is pending, and counts the group's rows of SIYOBKEN.
  void ReadMore(TY40FudoPage& Page) override;

 private:
  Integer CountBukken(Integer ParentID);
};
