#pragma once
// The statements of fees, remunerations, contract money and prizes paid
// (報酬、料金、契約金及び賞金の支払調書): one row of table HOSHU per payee (THoshu) and its controller
// (THoshuDBCtrl). A statement holds the payee's address, name and kind, six payment lines
// (category number, division, detail, amount paid and withheld tax, each with a breakdown
// amount), a remark, the payer's block, the corporate number and the personal-number
// reference. HODETAIL holds detail rows of a statement under its id (HOSHUID); this unit only
// deletes them.
//
// The setters follow the rules of TY40SlipRecord: a changed statement sets the client's
// IsChangeHoshu, and a changed category number, amount paid or withheld tax, or a changed
// submission or payee kind, moves the client's linked totals HoshuRendoDiv and
// UchiwakeRendoDiv from lcDone to lcNeedCalc. New ids are kept in the client's HoshuMaxId.

#include <array>

#include "BUILD/SOURCE/DBCLASS/Y40SlipDBCtrl.h"
#include "BUILD/SOURCE/DBCLASS/Y40SlipRecord.h"
#include "datamodel/Y40Columns.h"
#include "datamodel/Y40DBCommon.h"
#include "datamodel/Y40DBCtrlBase.h"
#include "datamodel/Y4xFBConnect.h"
#include "foundation/QvNum.h"
#include "foundation/ssDate.h"
#include "platform/rtl/Types.h"

class TKanyo;

// The HOSHU change counter: moved by every saved and deleted statement, every delete of detail
// rows, the roll-over, the copy of the table and every changed order or filter.
TY40TableCounter& HoshuTableCounter();

class THoshu : public TY40SlipRecord<THoshu> {
  CLASS_INFO(THoshu, TY40ClassBase)
  friend struct THoshuColumns;
  friend class TY40SlipDBCtrlOf<THoshu>;

 public:
  // A new statement of the client (required, not owned).
  explicit THoshu(TKanyo* Kanyo);

  // The 64 columns of HOSHU in the order they are written; FIRSTSENDMARGEDIV and QVID came
  // later.
  static const TY40ColumnTable<THoshu>& Columns();
  // The client's marks and its id mark of the table.
  static void MarkChanged(TKanyo* Kanyo);
  static void MarkTotals(TKanyo* Kanyo);
  static const TQvNum& IdMark(TKanyo& Kanyo);
  static void StoreIdMark(TKanyo& Kanyo, const TQvNum& Mark);

  // Every field, WriteMode, IsAlt and the client included. Nothing for nullptr.
  void Assign(const THoshu* Source);
  // The take-over from the linked data: every field but the id, the corporate number and the
  // two personal-number fields, IsAlt and the client included; WriteMode stays. Nothing for
  // nullptr; EAssertionFailed "HO_QvId is Null." before anything is copied.
  void AssignQvData(const THoshu* Source);

  bool TeishutuDiv() const { return TBoolToBoolean(FTeishutuDiv); }
  void SetTeishutuDiv(bool Value) { SetFlag(FTeishutuDiv, Value); }
  // The payee is an individual.
  bool KojinDiv() const { return TBoolToBoolean(FKojinDiv); }
  void SetKojinDiv(bool Value) { SetFlag(FKojinDiv, Value); }
  // Texts, with their widths in bytes of code page 932.
  const String& Zip() const { return FZip; }  // 8
  void SetZip(const String& Value) { SetText(FZip, Value); }
  const String& Address1() const { return FAddress1; }  // 40
  void SetAddress1(const String& Value) { SetText(FAddress1, Value); }
  const String& Address2() const { return FAddress2; }  // 40
  void SetAddress2(const String& Value) { SetText(FAddress2, Value); }
  const String& Name() const { return FName; }  // 64
  void SetName(const String& Value) { SetText(FName, Value); }
  // The lines 0 to 5: a number outside is nullptr, a text outside the empty text, and a set
  // outside changes nothing.
  const TQvNum* Gou(Integer i) const { return Element(FGou, i); }
  void SetGou(Integer i, const TQvNum& Value) { SetElement(FGou, i, Value); }
  const String& Kubun(Integer i) const { return Element(FKubun, i); }  // 24
  void SetKubun(Integer i, const String& Value) { SetElement(FKubun, i, Value); }
  const String& Saimoku(Integer i) const { return Element(FSaimoku, i); }  // 22
  void SetSaimoku(Integer i, const String& Value) { SetElement(FSaimoku, i, Value); }
  const TQvNum* Pay(Integer i) const { return Element(FPay, i); }
  void SetPay(Integer i, const TQvNum& Value) { SetElement(FPay, i, Value); }
  const TQvNum* PayUchi(Integer i) const { return Element(FPayUchi, i); }
  void SetPayUchi(Integer i, const TQvNum& Value) { SetElement(FPayUchi, i, Value); }
  const TQvNum* Gensen(Integer i) const { return Element(FGensen, i); }
  void SetGensen(Integer i, const TQvNum& Value) { SetElement(FGensen, i, Value); }
  const TQvNum* GensenUchi(Integer i) const { return Element(FGensenUchi, i); }
  void SetGensenUchi(Integer i, const TQvNum& Value) { SetElement(FGensenUchi, i, Value); }
  // 120 bytes, CR LF pairs not counted.
  const String& Summary() const { return FSummary; }
  void SetSummary(const String& Value);
  const String& PayerAddress1() const { return FPayerAddress1; }  // 40
  void SetPayerAddress1(const String& Value) { SetText(FPayerAddress1, Value); }
  const String& PayerAddress2() const { return FPayerAddress2; }  // 40
  void SetPayerAddress2(const String& Value) { SetText(FPayerAddress2, Value); }
  const String& PayerName() const { return FPayerName; }  // 64
  void SetPayerName(const String& Value) { SetText(FPayerName, Value); }
  const String& PayerTel1() const { return FPayerTel1; }  // 6
  void SetPayerTel1(const String& Value) { SetText(FPayerTel1, Value); }
  const String& PayerTel2() const { return FPayerTel2; }  // 4
  void SetPayerTel2(const String& Value) { SetText(FPayerTel2, Value); }
  const String& PayerTel3() const { return FPayerTel3; }  // 4
  void SetPayerTel3(const String& Value) { SetText(FPayerTel3, Value); }
  // A different value marks the linked totals and sets IsAlt; the client's IsChangeHoshu
  // stays.
  bool HoCalcDiv() const { return FHoCalcDiv; }
  void SetHoCalcDiv(bool Value);
  TeTaxShinkokuDiv eTaxShinkokuDiv() const { return FeTaxShinkokuDiv; }
  void SeteTaxShinkokuDiv(TeTaxShinkokuDiv Value) { SetEnum(FeTaxShinkokuDiv, Value); }
  TFirstSendMargeDiv FirstSendMargeDiv() const { return FFirstSendMargeDiv; }
  void SetFirstSendMargeDiv(TFirstSendMargeDiv Value) { SetEnum(FFirstSendMargeDiv, Value); }
  // The statement's id in the linked data.
  const TQvNum& QvId() const { return FQvId; }
  void SetQvId(const TQvNum& Value) { SetNum(FQvId, Value); }
  const String& HojinNo() const { return FHojinNo; }  // 13
  void SetHojinNo(const String& Value) { SetText(FHojinNo, Value); }
  const String& KojinNo_GUID() const { return FKojinNo_GUID; }  // 32
  void SetKojinNo_GUID(const String& Value) { SetText(FKojinNo_GUID, Value); }
  const String& KojinNo_Reason() const { return FKojinNo_Reason; }  // 40
  void SetKojinNo_Reason(const String& Value) { SetText(FKojinNo_Reason, Value); }

  // The sum of the amounts paid that are set, in line order; null when none is.
  const TQvNum& TotalPay() const;

 private:
  TBool FTeishutuDiv = blTrue;
  TBool FKojinDiv = blTrue;
  String FZip;
  String FAddress1;
  String FAddress2;
  String FName;
  std::array<TQvNum, 6> FGou;
  std::array<String, 6> FKubun;
  std::array<String, 6> FSaimoku;
  std::array<TQvNum, 6> FPay;
  std::array<TQvNum, 6> FPayUchi;
  std::array<TQvNum, 6> FGensen;
  std::array<TQvNum, 6> FGensenUchi;
  String FSummary;
  String FPayerAddress1;
  String FPayerAddress2;
  String FPayerName;
  String FPayerTel1;
  String FPayerTel2;
  String FPayerTel3;
  bool FHoCalcDiv = false;
  TeTaxShinkokuDiv FeTaxShinkokuDiv = etsInit;
  TFirstSendMargeDiv FFirstSendMargeDiv = fsmInit;
  TQvNum FQvId;
  String FHojinNo;
  String FKojinNo_GUID;
  String FKojinNo_Reason;
  // The scratch number of TotalPay.
  mutable TQvNum FTotalPay;
};

class THoshuDBCtrl : public TY40SlipDBCtrlOf<THoshu> {
  CLASS_INFO(THoshuDBCtrl, TY40SlipDBCtrl)

 public:
  explicit THoshuDBCtrl(TKanyo* Kanyo);

  // Whether the view shows a statement of the linked data's id.
  bool IsQvIdExist(Integer QvId);
  // That statement, read into the current record; nullptr when the view shows none.
  THoshu* QvIdFind(Integer QvId);

  // Removes the statement's row and its detail rows (nothing for nullptr or a statement
  // without an id) and marks the client.
  void Delete(THoshu* Hoshu);
  // Removes the statement's detail rows, or only those without an amount paid or withheld.
  void DeleteHoDetail(THoshu* Hoshu);
  void DeleteEmpDetail(THoshu* Hoshu);
  // Into the next year: ntDel removes every statement (their detail rows stay); ntMoji and
  // ntNone first move the category numbers of a 2004 year (10 to 5, then 11 to 10) and empty
  // the payer block of a 2016 year; then ntNone empties the e-filing kinds and ntMoji the
  // amounts, the calculation mark and the e-filing kinds of every statement. Whatever the path,
  // also when a statement fails, the counter moves and the linked totals are marked.
  void ExecNextYear(TNextType NextType);
  // HOSHU of this database becomes a copy of HOSHU of the database of srcConnect; HODETAIL
  // stays.
  void CopyTable(ZOZConnectDataModule& srcConnect);
};
