#pragma once
// The controller of a filing-history table (ETRIREKI or ELRIREKI) in the database
// "RIREKI.KFB" of the folder "Rireki" below the given data folder. Rows are numbered 1 to
// Count in order: a new row takes the next number and only the newest row is deleted. The
// count is taken anew on every call; every row written and every row deleted moves the table's
// change counter. A table's own controller (TRirekiDBCtrlOf) deals in its own row class.
//
// The statutory program keeps a text backup of the table beside the database ("<TABLE>.ini"):
// Close writes it, and the owners call Close when they are done. A controller destroyed
// without Close writes it too, and drops a failure to do so.

#include <memory>
#include <vector>

#include "BUILD/SOURCE/DBCLASS/Y40RirekiBase.h"
#include "datamodel/Y40DBCtrlBase.h"
#include "platform/db/Query.h"
#include "platform/rtl/Types.h"

class TRirekiDBCtrl : public TY40DBCtrlBase {
  CLASS_INFO(TRirekiDBCtrl, TY40DBCtrlBase)

 public:
  ~TRirekiDBCtrl() override;

  // The history folder: the data folder with "\Rireki" appended.
  const String& DbPath() const { return FDbPath; }

  // Closes the queries and, in the statutory program, writes the text backup of a table that
  // has rows; the platform's file error when it cannot be written.
  void Close();

  Integer Count();
  // The newest row in progress without filing data, with an older row left.
  bool CanNowProcDelete();
  // Opens the next row: numbered one above the count (above the highest number, should a row
  // in the middle be gone), the first filing of the year when the table is empty and a later
  // one otherwise, in progress, started now. Its copy becomes the current row.
  void Insert();
  // Deletes the newest row; nothing for an empty table.
  void Delete();
  // Whether the table holds the number; both queries then stand on its row.
  bool IsIdExist(Integer Id);

 protected:
  TRirekiDBCtrl(const String& dbPath, TY40TableCounter& Counter, const String& Table,
                const std::vector<String>& ItemDef);

  virtual std::unique_ptr<TRirekiBase> NewRow() = 0;
  virtual void ReadColumns(TRirekiBase& Row, TFDQuery& Query) = 0;
  virtual void WriteColumns(const TRirekiBase& Row, TFDQuery& Edit) = 0;
  virtual void CopyRow(TRirekiBase& Row, const TRirekiBase& Source) = 0;

  // The row at idx (from 0) read into a new current row, which stays the controller's until
  // the next read; nullptr outside the table.
  TRirekiBase* GetItemsRow(Integer idx);
  TRirekiBase* IdFindRow(Integer Id);
  // Writes Row's changes to the row of its number (nothing when the row is gone or Row is not
  // IsAlt); Row's copy becomes the current row in either case of a row found.
  void UpdateRow(TRirekiBase* Row);

  String BuildViewSql() override;

 private:
  TRirekiBase* ReadCurrent();
  void SaveRecord(TRirekiBase& Row, bool IsUpdate);
  void KeepCopy(const TRirekiBase& Row);

  String FDbPath;
  std::vector<String> FItemDef;
  std::unique_ptr<TRirekiBase> FCurrent;
  bool FClosed = false;
};

// A table's controller in its row class TRow, which derives from TRirekiBase, has a default
// constructor and names its column table with Columns().
template <class TRow>
class TRirekiDBCtrlOf : public TRirekiDBCtrl {
 public:
  TRow* GetItems(Integer idx) { return static_cast<TRow*>(GetItemsRow(idx)); }
  // The newest row and the one before it; nullptr when there is none.
  TRow* NowProc() { return GetItems(Count() - 1); }
  TRow* PreProc() { return GetItems(Count() - 2); }
  TRow* IdFind(Integer Id) { return static_cast<TRow*>(IdFindRow(Id)); }
  void Update(TRow* Row) { UpdateRow(Row); }

 protected:
  TRirekiDBCtrlOf(const String& dbPath, TY40TableCounter& Counter, const String& Table,
                  const std::vector<String>& ItemDef)
      : TRirekiDBCtrl(dbPath, Counter, Table, ItemDef) {}

  std::unique_ptr<TRirekiBase> NewRow() override { return std::make_unique<TRow>(); }
  void ReadColumns(TRirekiBase& Row, TFDQuery& Query) override {
    TRow::Columns().ReadGroupByName(static_cast<TRow&>(Row), Query, 0);
  }
  void WriteColumns(const TRirekiBase& Row, TFDQuery& Edit) override {
    TRow::Columns().WriteByName(static_cast<const TRow&>(Row), Edit);
  }
  void CopyRow(TRirekiBase& Row, const TRirekiBase& Source) override {
    static_cast<TRow&>(Row).Assign(&static_cast<const TRow&>(Source));
  }
};
