#pragma once
// The dependants (扶養親族) of an employee of the salary withholding slip: one row each of
// table FUYO in the client's "Y40DATA.KFB". TFuyo is one dependant, TFuyoDBCtrl reads and
// writes the dependants of one employee (the owner, a TSaGensen), counts them by age class for
// this year and the next, deletes them in bulk and issues new ids under the client's mark
// MAXID_FUYO.
//
// The columns are addressed by position (FUYOID, MEMID, name, relation, birthday calendar,
// birthday, FUYODIEDAY, FUYODIV, living together, disability, LINENO, KOJINNO_GUID,
// KOJINNO_REASON, kana, non-resident); a table without LINENO lists its rows unordered and
// leaves position 10 alone.

#include <memory>

#include "BUILD/SOURCE/DBCLASS/Y40AgeClc.h"
#include "datamodel/Y40Columns.h"
#include "datamodel/Y40DBCommon.h"
#include "datamodel/Y40DBCtrlBase.h"
#include "foundation/QvNum.h"
#include "foundation/Y40ClassBase.h"
#include "foundation/ssDate.h"
#include "platform/rtl/Types.h"

class TKanyo;
class TSaGensen;

// The classification of a dependant (not stored). No rule yields frDead.
enum TFuyoResult : Byte {
  frCommon, frChild, frTokutei, frOld, frHaigu, frOldHaigu, frOther, frDead, frChild_Local
};

class TFuyo;

// The columns of FUYO in table order, each with its member of TFuyo.
const TY40ColumnTable<TFuyo>& FuyoColumns();

class TFuyo : public TY40ClassBase {
  CLASS_INFO(TFuyo, TY40ClassBase)
  friend class TFuyoDBCtrl;
  friend struct TFuyoColumns;

 public:
  // A new dependant of SaGensen, which must be a TSaGensen (EInvalidCast otherwise). Kanyo
  // and the owner are not owned and must outlive the record.
  TFuyo(TKanyo* Kanyo, TObject* SaGensen);
  TFuyo(const TFuyo&) = delete;
  TFuyo& operator=(const TFuyo&) = delete;
  ~TFuyo() override;

  // Every field by value, the client and owner references and the calculator's state
  // included. Nothing for nullptr; copying a record onto itself changes nothing.
  void Assign(const TFuyo* Source);

  TWriteMode WriteMode() const { return FWriteMode; }
  bool IsAlt() const { return FIsAlt; }
  TKanyo* Kanyo() const { return FKanyo; }
  TSaGensen* SaGensen() const { return FSaGensen; }
  // Set by the controller.
  const TQvNum& Id() const { return FId; }

  // Setters store only a changed value and then set IsAlt. Texts over their byte width raise
  // ESizeError and keep the old value.
  const TQvNum& MemId() const { return FMemId; }
  void SetMemId(const TQvNum& Value);
  // At most 20 bytes.
  const String& Name() const { return FName; }
  void SetName(const String& Value);
  // At most 6 bytes; the spouse's row holds "配偶者".
  const String& Relation() const { return FRelation; }
  void SetRelation(const String& Value);
  TKoyomi KoyomiBirthDay() const { return FKoyomiBirthDay; }
  void SetKoyomiBirthDay(TKoyomi Value);
  const TssDate& BirthDay() const { return FBirthDay; }
  void SetBirthDay(const TssDate& Value);
  const TssDate& DieDay() const { return FDieDay; }
  void SetDieDay(const TssDate& Value);
  TFuyoDiv FuyoDiv() const { return FFuyoDiv; }
  void SetFuyoDiv(TFuyoDiv Value);
  TDokyoDiv DokyoDiv() const { return FDokyoDiv; }
  void SetDokyoDiv(TDokyoDiv Value);
  THandicapDiv HandicapDiv() const { return FHandicapDiv; }
  void SetHandicapDiv(THandicapDiv Value);
  // Display order; written by callers, read by the controller.
  void SetLineNo(const TQvNum& Value);
  // At most 32 bytes: the reference of the individual number, not the number.
  const String& KojinNo_GUID() const { return FKojinNo_GUID; }
  void SetKojinNo_GUID(const String& Value);
  // At most 40 bytes.
  const String& KojinNo_Reason() const { return FKojinNo_Reason; }
  void SetKojinNo_Reason(const String& Value);
  // At most 20 bytes.
  const String& Kana() const { return FKana; }
  void SetKana(const String& Value);
  THikyojyuDiv HikyojyuDiv() const { return FHikyojyuDiv; }
  void SetHikyojyuDiv(THikyojyuDiv Value);

  // Id and MemId are set.
  bool CvTourokuCheck() const;
  // CvTourokuCheck and a birthday.
  bool TourokuCheck() const;
  // The classification judged on 31 December of the client's year, and of the next year.
  TFuyoResult FuyoResult();
  TFuyoResult NextFuyoResult();

 private:
  void Changed(bool Alt);
  void ChangedForCalc(bool Alt);
  void ChangedForNenState(bool Alt);
  // The byte width of the text member's column.
  Integer BytesOf(const String& Field) const;
  void SetCalcText(String& Field, const String& Value);
  TFuyoResult Classify(TJudgeDay JudgeDay);

  TWriteMode FWriteMode = wmAppend;
  bool FIsAlt = false;
  // What the record read from its row, by which its write tells its own changes.
  TY40ReadImage FReadImage;
  TKanyo* FKanyo;
  TSaGensen* FSaGensen;
  TssDate FStfDeathDay;
  TQvNum FId;
  TQvNum FMemId;
  TQvNum FLineNo;
  String FName;
  String FRelation;
  TKoyomi FKoyomiBirthDay = kmWareki;
  TssDate FBirthDay;
  TssDate FDieDay;
  TFuyoDiv FFuyoDiv = fdInit;
  TDokyoDiv FDokyoDiv = ddInit;
  THandicapDiv FHandicapDiv = hcdInit;
  String FKojinNo_GUID;
  String FKojinNo_Reason;
  String FKana;
  THikyojyuDiv FHikyojyuDiv = hkdInit;
  std::unique_ptr<TAgeClc> FAgeClc;
};

// The FUYO change counter of the process.
TY40TableCounter& FuyoTableCounter();

class TFuyoDBCtrl : public TY40DBCtrlBase {
  CLASS_INFO(TFuyoDBCtrl, TY40DBCtrlBase)

 public:
  // Gensen is the owner, a TSaGensen (EInvalidCast otherwise); nullptr lists every
  // employee's dependants. The database error of reading the highest id passes on; a failed
  // probe for LINENO is silent (no LINENO).
  TFuyoDBCtrl(TKanyo* Kanyo, TObject* Gensen, bool IsOldStyle);
  ~TFuyoDBCtrl() override;

  // wmUpdate: rewrites the row of Fuyo's id when Fuyo IsAlt and the row exists. wmAppend:
  // a new row under the id above the client's mark and the table's highest id. Fuyo then
  // is wmUpdate and not IsAlt, and the current record a copy of it.
  void Write(TFuyo* Fuyo);
  // The row of Fuyo's id, when it exists. Nothing for nullptr.
  void Delete(TFuyo* Fuyo);
  // The owner's dependants, or with bAllClear every employee's.
  void DeleteAll(bool bAllClear);
  // The dependants who died before 1 January of the client's year.
  void DeleteDead();
  // DelFuyo is not used.
  void ExecNextYear(bool DelFuyo);
  // Writes fuyo back as a new row under a new id.
  void Restore(TFuyo* fuyo);

  bool IsIdExist(Integer Id);
  // The dependant of that id as the current record; nullptr when there is none.
  TFuyo* IdFind(Integer Id);

  // The rows of the view: the owner's dependants, in LINENO order where the table has it.
  Integer Count();
  // The current record read from view row i (from 0), valid until the next List, IdFind or
  // Write; nullptr outside 0 .. Count - 1.
  TFuyo* List(Integer i);

  // Counts over the view by classification this year and next year.
  Integer IppanFuyoCnt();
  Integer NextIppanFuyoCnt();
  Integer NenshoCnt();
  Integer NextNenshoCnt();
  Integer TokuFuyoCnt();
  Integer NextTokuFuyoCnt();
  Integer OldFuyoCnt();
  Integer NextOldFuyoCnt();
  Integer DokyoOldCnt();
  Integer NextDokyoOldCnt();
  Integer HCCnt();
  Integer NextHCCnt();
  Integer SpHCCnt();
  Integer NextSpHCCnt();
  Integer DokyoSpHC();
  Integer NextDokyoSpHC();
  Integer NextUnder16FuyoCnt();

  // A spouse row (deducted or not) is listed.
  bool OttoAri();
  THaiguDecDiv HaiguDecDiv();
  THaiguDecDiv NextHaiguDecDiv();

  // Some dependant of the owner has an individual-number reference.
  bool ExistMyNumInp();
  // Some dependant or deducted spouse of the client has neither an individual-number
  // reference nor a reason.
  static bool ExistMyNumEmpty(TKanyo* kanyo);

 protected:
  String BuildViewSql() override;

 private:
  void ProbeTable();
  Integer OwnerId() const;
  // A fresh current record of the client and owner.
  TFuyo& NewCurrent();
  void ReadRecord(TFuyo& Fuyo, TFDQuery& Query);
  void SaveRecord(TFuyo& Fuyo, bool IsUpdate);
  void WriteColumns(const TFuyo& Fuyo, TFDQuery& Edit);
  bool IsGroupPresent(Integer Group) const;
  void AppendRecord(TFuyo& Fuyo);
  void UpdateRecord(TFuyo& Fuyo);
  Integer NextId();
  // Runs one delete statement; the counter moves (with IsOldStyle) even when it fails.
  void RunDelete(TFDQuery& Query);
  // The listed dependants that Test accepts.
  template <class Test>
  Integer CountListed(Test&& Accept);
  template <class Step>
  THaiguDecDiv ScanSpouse(Step&& Apply);

  TKanyo* FKanyo;
  TSaGensen* FSaGensen;
  std::unique_ptr<TFuyo> FFuyo;
  bool FCanSort = false;
};
