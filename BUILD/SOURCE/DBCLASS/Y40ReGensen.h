#pragma once
// The retirement-income withholding and special-collection slips (退職所得の源泉徴収票・特別徴収票):
// one row of table REGENSEN per retiring person (TReGensen) and its controller
// (TReGensenDBCtrl). A slip holds the person's address and name, three lines of payment with
// its breakdown, the withheld income tax and the municipal and prefectural taxes, the
// deduction, the length of service, the joining and retirement dates, a remark and the payer's
// block.
//
// The setters follow the rules of TY40SlipRecord: a changed slip sets the client's
// IsChangeReGensen, and a changed amount of payment or withheld tax, or a changed submission
// flag, moves the client's ReGoukeiRendoDiv from lcDone to lcNeedCalc. New ids are kept in the
// client's ReGenMaxId.

#include <array>

#include "BUILD/SOURCE/DBCLASS/Y40SlipDBCtrl.h"
#include "BUILD/SOURCE/DBCLASS/Y40SlipRecord.h"
#include "datamodel/Y40Columns.h"
#include "datamodel/Y40DBCommon.h"
#include "datamodel/Y40DBCtrlBase.h"
#include "foundation/QvNum.h"
#include "foundation/ssDate.h"
#include "platform/rtl/Types.h"

class TKanyo;

// The REGENSEN change counter: moved by every saved and deleted row, the roll-over statements
// and every changed order or filter.
TY40TableCounter& ReGensenTableCounter();

class TReGensen : public TY40SlipRecord<TReGensen> {
  CLASS_INFO(TReGensen, TY40ClassBase)
  friend struct TReGensenColumns;
  friend class TY40SlipDBCtrlOf<TReGensen>;

 public:
  // A new slip of the client (required, not owned).
  explicit TReGensen(TKanyo* Kanyo);

  // The 43 columns of REGENSEN in the order they are written; FIRSTSENDMARGEDIV came later.
  static const TY40ColumnTable<TReGensen>& Columns();
  // The client's marks and its id mark of the table.
  static void MarkChanged(TKanyo* Kanyo);
  static void MarkTotals(TKanyo* Kanyo);
  static const TQvNum& IdMark(TKanyo& Kanyo);
  static void StoreIdMark(TKanyo& Kanyo, const TQvNum& Mark);

  // Every field, WriteMode, IsAlt and the client included. Nothing for nullptr.
  void Assign(const TReGensen* Source);
  // The take-over from the linked data: every field but the id and the two personal-number
  // fields, IsAlt and the client included; WriteMode stays. Nothing for nullptr;
  // EAssertionFailed "RE_BukaCd is Null." or "RE_StaffNo is Null." before anything is copied.
  void AssignQvData(const TReGensen* Source);

  bool TeishutuDiv() const { return TBoolToBoolean(FTeishutuDiv); }
  void SetTeishutuDiv(bool Value) { SetFlag(FTeishutuDiv, Value); }
  // Texts, with their widths in bytes of code page 932.
  const String& Zip() const { return FZip; }  // 8
  void SetZip(const String& Value) { SetText(FZip, Value); }
  const String& Address1() const { return FAddress1; }  // 40
  void SetAddress1(const String& Value) { SetText(FAddress1, Value); }
  const String& Address2() const { return FAddress2; }  // 40
  void SetAddress2(const String& Value) { SetText(FAddress2, Value); }
  const String& Address1M1D1() const { return FAddress1M1D1; }  // 40
  void SetAddress1M1D1(const String& Value) { SetText(FAddress1M1D1, Value); }
  const String& Address1M1D2() const { return FAddress1M1D2; }  // 40
  void SetAddress1M1D2(const String& Value) { SetText(FAddress1M1D2, Value); }
  const String& Yakushoku() const { return FYakushoku; }  // 20
  void SetYakushoku(const String& Value) { SetText(FYakushoku, Value); }
  const String& Name() const { return FName; }  // 20
  void SetName(const String& Value) { SetText(FName, Value); }
  // The lines 0 to 2 of the amounts: nullptr outside, and a set outside changes nothing.
  const TQvNum* Pay(Integer i) const { return Element(FPay, i); }
  void SetPay(Integer i, const TQvNum& Value) { SetElement(FPay, i, Value); }
  const TQvNum* PayUchi(Integer i) const { return Element(FPayUchi, i); }
  void SetPayUchi(Integer i, const TQvNum& Value) { SetElement(FPayUchi, i, Value); }
  const TQvNum* Gensen(Integer i) const { return Element(FGensen, i); }
  void SetGensen(Integer i, const TQvNum& Value) { SetElement(FGensen, i, Value); }
  const TQvNum* Shichoson(Integer i) const { return Element(FShichoson, i); }
  void SetShichoson(Integer i, const TQvNum& Value) { SetElement(FShichoson, i, Value); }
  const TQvNum* Todohuken(Integer i) const { return Element(FTodohuken, i); }
  void SetTodohuken(Integer i, const TQvNum& Value) { SetElement(FTodohuken, i, Value); }
  const TQvNum& Kojo() const { return FKojo; }
  void SetKojo(const TQvNum& Value) { SetNum(FKojo, Value); }
  const TQvNum& Kinzoku() const { return FKinzoku; }
  void SetKinzoku(const TQvNum& Value) { SetNum(FKinzoku, Value); }
  const TssDate& JoinDay() const { return FJoinDay; }
  void SetJoinDay(const TssDate& Value) { SetDate(FJoinDay, Value); }
  const TssDate& RetireDay() const { return FRetireDay; }
  void SetRetireDay(const TssDate& Value) { SetDate(FRetireDay, Value); }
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
  // The person's department and staff number in the linked data.
  const TQvNum& Re_BukaCd() const { return FRe_BukaCd; }
  void SetRe_BukaCd(const TQvNum& Value) { SetNum(FRe_BukaCd, Value); }
  const TQvNum& Re_StaffNo() const { return FRe_StaffNo; }
  void SetRe_StaffNo(const TQvNum& Value) { SetNum(FRe_StaffNo, Value); }
  TeTaxShinkokuDiv eTaxShinkokuDiv() const { return FeTaxShinkokuDiv; }
  void SeteTaxShinkokuDiv(TeTaxShinkokuDiv Value) { SetEnum(FeTaxShinkokuDiv, Value); }
  // The id of the person's salary slip.
  const TQvNum& SaGensenID() const { return FSaGensenID; }
  void SetSaGensenID(const TQvNum& Value) { SetNum(FSaGensenID, Value); }
  TFirstSendMargeDiv FirstSendMargeDiv() const { return FFirstSendMargeDiv; }
  void SetFirstSendMargeDiv(TFirstSendMargeDiv Value) { SetEnum(FFirstSendMargeDiv, Value); }
  const String& KojinNo_GUID() const { return FKojinNo_GUID; }  // 32
  void SetKojinNo_GUID(const String& Value) { SetText(FKojinNo_GUID, Value); }
  const String& KojinNo_Reason() const { return FKojinNo_Reason; }  // 40
  void SetKojinNo_Reason(const String& Value) { SetText(FKojinNo_Reason, Value); }

 private:
  TBool FTeishutuDiv = blTrue;
  String FZip;
  String FAddress1;
  String FAddress2;
  String FAddress1M1D1;
  String FAddress1M1D2;
  String FYakushoku;
  String FName;
  std::array<TQvNum, 3> FPay;
  std::array<TQvNum, 3> FPayUchi;
  std::array<TQvNum, 3> FGensen;
  std::array<TQvNum, 3> FShichoson;
  std::array<TQvNum, 3> FTodohuken;
  TQvNum FKojo;
  TQvNum FKinzoku;
  TssDate FJoinDay;
  TssDate FRetireDay;
  String FSummary;
  String FPayerAddress1;
  String FPayerAddress2;
  String FPayerName;
  String FPayerTel1;
  String FPayerTel2;
  String FPayerTel3;
  TQvNum FRe_BukaCd;
  TQvNum FRe_StaffNo;
  TeTaxShinkokuDiv FeTaxShinkokuDiv = etsInit;
  TQvNum FSaGensenID;
  TFirstSendMargeDiv FFirstSendMargeDiv = fsmInit;
  String FKojinNo_GUID;
  String FKojinNo_Reason;
};

class TReGensenDBCtrl : public TY40SlipDBCtrlOf<TReGensen> {
  CLASS_INFO(TReGensenDBCtrl, TY40SlipDBCtrl)

 public:
  explicit TReGensenDBCtrl(TKanyo* Kanyo);

  // Removes the slip's row (nothing for nullptr or a slip without an id) and marks the client.
  void Delete(TReGensen* ReGensen);
  // Into the next year: ntNone nothing at all; ntDel removes every slip; ntMoji empties the
  // amounts, the deduction, the service and both dates of every slip. Either moves the counter
  // (also when the statement fails) and then the retirement total.
  void ExecNextYear(TNextType NextType);
};
