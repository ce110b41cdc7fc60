#pragma once
// The life-insurance contracts (生命保険料控除) that the employees declare: one row of table
// LIFEINS per contract (TLifeIns), and its controller (TLifeInsDBCtrl), which lists the
// contracts of one employee or of all, writes and deletes them, turns the old per-employee
// premium totals into contracts and carries a renamed employee or dependant into the
// contracts that name them.
//
// The controller reads and writes the columns by position; LIFEINS holds, in this order: ID,
// MEMID, LIFEINSKUBUN, the insurer, the kind and the term of the contract, its start, the
// policyholder, the beneficiary, the beneficiary's relationship, the new or old type and the
// premium. Every setter changes the record only when the value differs, and then sets IsAlt;
// none touches the client's marks.

#include <memory>

#include "datamodel/Y40Columns.h"
#include "datamodel/Y40DBCommon.h"
#include "datamodel/Y40DBCtrlBase.h"
#include "foundation/QvNum.h"
#include "foundation/Y40ClassBase.h"
#include "foundation/ssDate.h"
#include "platform/db/Query.h"
#include "platform/rtl/Types.h"

class TKanyo;
class TSaGensen;
class TFuyo;

// The deduction a contract falls under: kind and type combined.
enum TLifeInsDiv : Byte {
  lidInit, lidNewIppan, lidOldIppan, lidCare, lidNewPrivate, lidOldPrivate
};
// Both orders list the contracts by ID.
enum TLifeInsSort : Byte { lisInit, lisId };

// The change counter of LIFEINS.
TY40TableCounter& LifeInsTableCounter();

class TLifeIns;

// The columns of LIFEINS in table order, each with its member of TLifeIns.
const TY40ColumnTable<TLifeIns>& LifeInsColumns();

class TLifeIns : public TY40ClassBase {
  CLASS_INFO(TLifeIns, TY40ClassBase)
  friend class TLifeInsDBCtrl;
  friend struct TLifeInsColumns;

 public:
  // A new contract of the client (not owned).
  explicit TLifeIns(TKanyo* Kanyo);
  TLifeIns(const TLifeIns&) = delete;
  TLifeIns& operator=(const TLifeIns&) = delete;

  // Every field by value, WriteMode, IsAlt and the client included. Nothing for nullptr.
  void Assign(const TLifeIns* Source);
  // Every field but Id by value; the record becomes a new one (wmAppend, IsAlt), to be
  // inserted under a new id. Nothing for nullptr.
  void AssignEx(const TLifeIns* Source);

  TWriteMode WriteMode() const { return FWriteMode; }
  bool IsAlt() const { return FIsAlt; }
  TKanyo* Kanyo() const { return FKanyo; }

  const TQvNum& Id() const { return FId; }
  void SetId(const TQvNum& Value);
  // The employee's Id.
  const TQvNum& MemId() const { return FMemId; }
  void SetMemId(const TQvNum& Value);
  TLifeInsKubun Kubun() const { return FKubun; }
  void SetKubun(TLifeInsKubun Value);
  // The insurer; 24 bytes.
  const String& CompanyName() const { return FCompanyName; }
  void SetCompanyName(const String& Value);
  // The kind of contract; 24 bytes.
  const String& Kind() const { return FKind; }
  void SetKind(const String& Value);
  // The term; 12 bytes.
  const String& Term() const { return FTerm; }
  void SetTerm(const String& Value);
  const TssDate& StartDate() const { return FStartDate; }
  void SetStartDate(const TssDate& Value);
  // The policyholder; 24 bytes.
  const String& Keiyakusha() const { return FKeiyakusha; }
  void SetKeiyakusha(const String& Value);
  // The beneficiary; 24 bytes.
  const String& Uketorinin() const { return FUketorinin; }
  void SetUketorinin(const String& Value);
  // The beneficiary's relationship to the employee; 6 bytes.
  const String& Relation() const { return FRelation; }
  void SetRelation(const String& Value);
  TLifeInsShinKyu ShinKyuType() const { return FShinKyuType; }
  void SetShinKyuType(TLifeInsShinKyu Value);
  // The premium, a currency amount.
  const TQvNum& Pay() const { return FPay; }
  void SetPay(const TQvNum& Value);

  TLifeInsDiv LifeInsDiv() const;

 private:
  void AssignFields(const TLifeIns& Source);
  // The byte width of the text member's column.
  Integer BytesOf(const String& Field) const;

  TWriteMode FWriteMode = wmAppend;
  bool FIsAlt = false;
  // What the record read from its row, by which its write tells its own changes.
  TY40ReadImage FReadImage;
  TKanyo* FKanyo;
  TQvNum FId;
  TQvNum FMemId;
  TLifeInsKubun FKubun = likInit;
  String FCompanyName;
  String FKind;
  String FTerm;
  TssDate FStartDate;
  String FKeiyakusha;
  String FUketorinin;
  String FRelation;
  TLifeInsShinKyu FShinKyuType = lskInit;
  TQvNum FPay;
};

class TLifeInsDBCtrl : public TY40DBCtrlBase {
  CLASS_INFO(TLifeInsDBCtrl, TY40DBCtrlBase)

 public:
  // On Kanyo's DBPath\Y40DATA.KFB; reads the highest id, and fails with the database error
  // when it cannot. With IsOldStyle every saved or deleted row moves the change counter and a
  // write closes the queries.
  TLifeInsDBCtrl(TKanyo* Kanyo, bool IsOldStyle);
  ~TLifeInsDBCtrl() override;

  // Each setter moves the change counter when the value changes.
  TLifeInsSort SortOrder() const { return FSortOrder; }
  void SetSortOrder(TLifeInsSort Value);
  // The employee whose contracts the view lists; null for every employee.
  const TQvNum& TargetStaffId() const { return FTargetStaffId; }
  void SetTargetStaffId(const TQvNum& Value);
  // The kind of contract the view lists; likInit for every kind.
  TLifeInsKubun TargetLifeInsKubun() const { return FTargetLifeInsKubun; }
  void SetTargetLifeInsKubun(TLifeInsKubun Value);

  // The contracts of the view.
  Integer Count();
  // The contract at Index of the view, read into the controller's current record (owned by
  // the controller, valid until the next List, IdFind or Write); nullptr outside the view.
  TLifeIns* List(Integer Index);
  // Whether the table holds the id (the edit query then stands on it, and the view when it
  // shows it).
  bool IsIdExist(Integer Id);
  // The contract of the id, read into the current record, also when the view does not show
  // it; nullptr when the table has no such row.
  TLifeIns* IdFind(Integer Id);
  // Whether the table holds a contract of the employee.
  bool IsStaffIdExist(Integer StaffId);

  // An update rewrites the record's row when the record IsAlt (nothing when its id is gone);
  // an append inserts it under a new id. The record then stands for its row and its copy
  // becomes the current record. Nothing for nullptr; EDataInvalid for an update without id.
  void Write(TLifeIns* LifeIns);
  // Removes the record's row; nothing for nullptr or an id that the table does not hold.
  void Delete(TLifeIns* LifeIns);
  // Writes a record back that was kept aside: it returns under a new id.
  void Restore(TLifeIns* LifeIns);

  // The contracts of the employee with the id, of the given employee (nothing for nullptr or
  // a null id), and every contract.
  void DelStf(Integer Id);
  void DelStf(TSaGensen* SaGensen);
  void DeleteAll();
  // With bKojoClr every contract is removed; without, nothing happens.
  void ExecNextYear(bool bKojoClr);

  // Each non-zero old premium total of the employee (InpPayLifeIns1 to 3, InpPayPrivate1 and
  // 2) becomes an old-type contract of its kind. Nothing for nullptr.
  void ConvertToH24(TSaGensen* Gensen);
  // The employee was renamed from MotoName: the employee's contracts that name MotoName as
  // policyholder or beneficiary take the new name (a beneficiary also "本人"), and a spouse
  // relationship follows the employee's sex. Nothing for nullptr.
  void UpdateStfInfo(TSaGensen* Gensen, const String& MotoName);
  // The dependant was renamed from MotoName: the owner's contracts that name MotoName take
  // the dependant's new name (a beneficiary also its relationship, "配偶者" as the spouse
  // word). Nothing for nullptr.
  void UpdateFuyoInfo(TSaGensen* Gensen, TFuyo* Fuyo, const String& MotoName);
  // The spouse word of Sex ("妻", "夫", or empty) for "配偶者"; any other relation unchanged.
  static String Haigu2MrMrs(const String& Relation, TSex Sex);

 protected:
  String BuildViewSql() override;

 private:
  void ReadRecord(TFDQuery& Query, TLifeIns& LifeIns);
  void SaveRecord(const TLifeIns& LifeIns, bool IsUpdate);
  void WriteColumns(const TLifeIns& LifeIns, TFDQuery& Edit);
  void AppendRecord(TLifeIns& LifeIns);
  void UpdateRecord(TLifeIns& LifeIns);
  // A new current record read from the query's row.
  TLifeIns* ReadCurrent(TFDQuery& Query);
  // Runs one statement; the change counts only when it succeeds.
  void RunBulk(const String& Sql);
  // Runs Rename on each contract of the employee, writing it when it changed; the target
  // employee is restored afterwards, also after an error.
  template <class Rename>
  void RenameInContracts(const TQvNum& StaffId, Rename&& RenameContract);

  TKanyo* FKanyo;
  std::unique_ptr<TLifeIns> FLifeIns;
  TLifeInsSort FSortOrder = lisInit;
  TQvNum FTargetStaffId;
  TLifeInsKubun FTargetLifeInsKubun = likInit;
};
