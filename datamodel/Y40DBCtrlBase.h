#pragma once
// What every record controller shares: its own connection module on the client's
// "Y40DATA.KFB" (or another database file of the client), the edit query (every row of the table in key order), the view query (the
// controller's filtered and sorted list) and, where the controller has one, the existence
// query; the cached count of the view; the highest id known to the controller; and the
// table's process-wide change counter, whose movement makes every controller of the table
// close its queries and count again before its next access.
//
// A controller derives from it, gives the text of its view (BuildViewSql) and reads and
// writes its own columns; the record objects stay the controller's own business.
//
// A controller that names its view's order and the columns its filter and order read
// (ViewKeysShape) takes the view's keys in order when it counts, and after a refresh reads a
// position by its key instead of walking the sorted view to it. Its own updates that leave
// those columns as they were keep the keys; any other change of the table through a controller
// drops them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "datamodel/Y4xFBConnect.h"
#include "foundation/QvNum.h"
#include "foundation/Y40ClassBase.h"
#include "platform/db/Query.h"
#include "platform/rtl/Types.h"

// The change counter of one table: one per table unit, 0 at start, shared by every
// controller of the table in the process. Beside it, a count of every change made through the
// controllers, also of those that move no counter, by which a controller knows whether the
// view's keys it took still hold.
class TY40TableCounter {
 public:
  Integer Value() const { return FValue; }
  // EIntOverflow beyond the 32-bit range.
  void Increment();
  std::uint64_t Changes() const { return FChanges; }
  void NoteChange() { ++FChanges; }

 private:
  Integer FValue = 0;
  std::uint64_t FChanges = 0;
};

// Where the controller reads a row from after a lookup by id.
enum class TY40RowSource { rsNone, rsView, rsEdit };

class TY40DBCtrlBase : public TY40ClassBase {
  CLASS_INFO(TY40DBCtrlBase, TY40ClassBase)

 public:
  TY40DBCtrlBase(const TY40DBCtrlBase&) = delete;
  TY40DBCtrlBase& operator=(const TY40DBCtrlBase&) = delete;
  ~TY40DBCtrlBase() override;

  bool IsOldStyle() const { return FIsOldStyle; }
  Integer MaxId() const { return FMaxId; }

  // The controller's later statements run on Owner's connection, and so inside Owner's
  // transaction. Owner must outlive the controller.
  void ShareConnectionOf(ZOZConnectDataModule& Owner);

 protected:
  // DBPath is the folder of the database file FileName; Table and KeyColumn name the table and
  // its key.
  TY40DBCtrlBase(const String& DBPath, TY40TableCounter& Counter, const String& Table,
                 const String& KeyColumn, bool IsOldStyle,
                 const String& FileName = u"Y40DATA.KFB");

  // The select statement of the view: the controller's filters and order.
  virtual String BuildViewSql() = 0;
  // Binds the parameters of the view's text, just before the view opens.
  virtual void BindViewParams(TFDQuery& View);

  // The view's order as columns of its select list, the key last, and the table's columns
  // that its filter and order depend on.
  struct TViewKeysShape {
    std::vector<String> OrderColumns;
    std::vector<String> Columns;
  };
  // Nothing, as here: the view is moved by place after every refresh.
  virtual std::optional<TViewKeysShape> ViewKeysShape();

  // FMaxId := the table's highest key (0 for an empty table), run on the view query (or on
  // the edit query). On failure FMaxId is 0 and the error travels on. Called by the
  // derived constructor.
  void ReadMaxId(bool OnEditQuery = false);

  bool IsRefreshNeeded() const;
  // Closes the queries, which stay prepared for the next open.
  void CloseQueries();
  // Refreshes when the counter moved, then opens whichever query is closed.
  void OpenQueries();

  // The rows of the view, counted once until the next refresh.
  Integer ViewCount();
  // Opens the queries and moves the view to row Index (from 0); False outside the view.
  bool MoveViewTo(Integer Index);
  // Opens the queries and locates Id in the edit query and in the view. Each cursor that
  // finds the row stands on it. The table decides whether the row exists (a view kept open
  // across writes may still show a deleted row); the answer is where it can be read from:
  // the view when it shows the row, else the edit query.
  TY40RowSource LocateId(Integer Id);
  // The same for the values of several key columns ("A;B").
  TY40RowSource LocateKeys(const String& KeyFields, const std::vector<TFieldValue>& KeyValues);

  // A change of the table by a statement that moves no counter: every controller of the
  // table takes its view's keys again at its next count.
  void NoteUncountedChange();

  // The table's counter moved by this controller.
  void IncrementCounter();
  // A filter or order setter: stores a different value and moves the counter.
  template <class T>
  void SetFilter(T& Field, const T& Value) {
    if (Field == Value) return;
    Field = Value;
    IncrementCounter();
  }
  // After a saved or deleted row: the counter moves only with IsOldStyle; the change is noted
  // either way.
  void CountOwnChange();

  // Puts the edit query in edit mode on its current row (IsUpdate) or appends a row.
  void BeginSave(bool IsUpdate);
  // Posts the edit query's row and counts the change.
  void EndSave();
  // BeginSave, WriteColumns on the edit query, EndSave. On failure the edit query's pending
  // row is cancelled, so that the next move of its cursor cannot post a half-written row; an
  // update of a row that another program deleted meanwhile writes nothing and raises nothing.
  // An update that leaves the view's columns as they were keeps the view's keys.
  void SaveEditRow(bool IsUpdate, const std::function<void(TFDQuery&)>& WriteColumns);
  // Whether the table holds a row of the key now, read on a temporary query.
  bool TableHasKey(const TFieldValue& Key);
  // Deletes the edit query's current row and counts the change.
  void DeleteEditRow();

  // The next id from a mark kept in the client row: FMaxId is raised to the mark when the
  // mark is larger, then incremented; the caller stores the result back into the mark.
  Integer NextIdFromMark(const TQvNum& Mark);
  // The same, handing the new mark to StoreMark.
  Integer NextIdFromMark(const TQvNum& Mark, const std::function<void(const TQvNum&)>& StoreMark);
  // The next id without a mark: one above the larger of FMaxId and the table's current
  // highest key, so that two controllers of one table never issue the same id.
  Integer NextIdFromTable();
  // The same with a mark kept in the client row: one above the largest of FMaxId, the mark and
  // the table's current highest key; StoreMark receives the new mark.
  Integer NextIdFromTableAndMark(const TQvNum& Mark,
                                 const std::function<void(const TQvNum&)>& StoreMark);
  // The table's current highest key, 0 for an empty table, read on a temporary query.
  Integer TableMaxId();

  // Runs one statement of the table through a temporary query, after CloseQueries; the view's
  // keys are taken again at the next count.
  std::unique_ptr<TFDQuery> CreateBulkQuery();
  // Runs Statements and counts the change even when they fail: what ran before the failure
  // is committed, and the other controllers of the table must see it.
  void RunCounted(const std::function<void()>& Statements);

  ZOZConnectDataModule& FBConnect() { return *FFBConnect; }
  TFDQuery& qryEdit() { return FqryEdit; }
  TFDQuery& qryView() { return FqryView; }
  TFDQuery& qryIsExist() { return FqryIsExist; }
  TY40TableCounter& Counter() { return FCounter; }
  const String& Table() const { return FTable; }
  const String& KeyColumn() const { return FKeyColumn; }
  const String& Path() const { return FPath; }

 private:
  Integer HighestKeyOf(TFDQuery& Query);
  // The view's rows counted, and their keys taken in order where the controller names its
  // view's shape.
  Integer CountView();
  void ReadViewKeys(const TViewKeysShape& Shape);
  bool HasViewKeys() const;
  // The edit query's fields of the view's columns.
  std::vector<TField*> ViewColumnFields();

  std::unique_ptr<ZOZConnectDataModule> FFBConnect;
  TFDQuery& FqryEdit;
  TFDQuery& FqryView;
  TFDQuery& FqryIsExist;
  Integer FMaxId = 0;
  Integer FNeedRefresh = 0;
  String FPath;
  TQvNum FCount;
  // The view's keys in its order, valid while the table's changes stand at FKeysChanges.
  // FKeysBesideView: the view open now was opened with them and is moved by place.
  std::vector<TFieldValue> FViewKeys;
  std::optional<std::uint64_t> FKeysChanges;
  bool FKeysBesideView = false;
  bool FIsOldStyle;
  TY40TableCounter& FCounter;
  String FTable;
  String FKeyColumn;
};
