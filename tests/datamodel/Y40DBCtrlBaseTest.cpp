/*
 * Exercises TY40DBCtrlBase through a small controller of the BUKA table: handing out ids, caching
 * the view's row count, moving and locating rows, and saving. Rows come in two ways: Insert writes
 * through a connection of its own and leaves the counter alone, while Append saves through the
 * controller's edit query. Controllers in one test share a counter, whose change tells them to
 * count the view again. A controller reads the highest id when it is created, so rows meant to be
 * in that number go in first.
 */
#include "datamodel/Y40DBCtrlBase.h"

#include <gtest/gtest.h>

#include "datamodel/Y40DBCommon.h"
#include "datamodel/Y4xFBConnect.h"
#include "platform/rtl/Convert.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

// A controller of the department table whose view shows the departments from 10 on.
class TBukaCtrl : public TY40DBCtrlBase {
 public:
  TBukaCtrl(const String& dbPath, TY40TableCounter& counter, bool isOldStyle = true)
      : TY40DBCtrlBase(dbPath, counter, u"BUKA", u"BUKACD", isOldStyle) {
    ReadMaxId();
  }

  using TY40DBCtrlBase::CreateBulkQuery;
  using TY40DBCtrlBase::IncrementCounter;
  using TY40DBCtrlBase::LocateId;
  using TY40DBCtrlBase::MoveViewTo;
  using TY40DBCtrlBase::NextIdFromMark;
  using TY40DBCtrlBase::NextIdFromTable;
  using TY40DBCtrlBase::qryEdit;
  using TY40DBCtrlBase::qryView;
  using TY40DBCtrlBase::SaveEditRow;
  using TY40DBCtrlBase::ViewCount;

  void Append(Integer code) {
    BeginSave(false);
    qryEdit().FieldByName(u"BUKACD").SetAsInteger(code);
    EndSave();
  }

  Integer ViewCode() { return qryView().FieldByName(u"BUKACD").AsInteger(); }
  Integer EditCode() { return qryEdit().FieldByName(u"BUKACD").AsInteger(); }

 protected:
  // The limit of 10 gives the tests rows that are in the table but not in the view, and the order
  // fixes positions: codes 3, 10 and 11 put 10 at position 0 and 11 at position 1.
  String BuildViewSql() override {
    return u"select * from BUKA where BUKACD >= 10 order by BUKACD";
  }
};

class Y40DBCtrlBaseTest : public ::testing::Test {
 protected:
  void Insert(Integer code) {
    ZOZConnectDataModule module;
    module.SetDatabaseFullPath(db.Path());
    module.CreateTmpQuery()->ExecSQL(u"insert into BUKA (BUKACD) values (" +
                                     IntToStr(code) + u")");
  }
  String DBPath() const { return db.DataPath() + u"\\Trn"; }

  fixtures::TTestDatabase db;
  TY40TableCounter counter;
};

TEST_F(Y40DBCtrlBaseTest, HighestIdAtCreationAndNextIds) {
  EXPECT_EQ(TBukaCtrl(DBPath(), counter).MaxId(), 0);
  Insert(5);
  Insert(12);
  TBukaCtrl ctrl(DBPath(), counter);
  EXPECT_EQ(ctrl.MaxId(), 12);

  // An unset mark counts on from the highest id, 12, and gives 13. Mark 40 is above that and gives
  // 41, which becomes the new highest, so the low mark 3 gives 42 and not 4.
  TQvNum mark;
  EXPECT_EQ(ctrl.NextIdFromMark(mark), 13);
  mark.SetAsInteger(40);
  EXPECT_EQ(ctrl.NextIdFromMark(mark), 41);
  mark.SetAsInteger(3);
  EXPECT_EQ(ctrl.NextIdFromMark(mark), 42);
}

TEST_F(Y40DBCtrlBaseTest, NextIdFromTableStaysAboveAnotherControllersRows) {
  TBukaCtrl first(DBPath(), counter);
  // Both controllers start from the empty table. The second still gets 2 because the first has
  // stored 1 by then, and the first gets 3 after the second's row.
  TBukaCtrl second(DBPath(), counter);
  first.Append(first.NextIdFromTable());
  const Integer secondId = second.NextIdFromTable();
  EXPECT_EQ(secondId, 2);
  second.Append(secondId);
  EXPECT_EQ(first.NextIdFromTable(), 3);
}

TEST_F(Y40DBCtrlBaseTest, ViewCountIsCachedUntilTheCounterMoves) {
  Insert(10);
  Insert(11);
  TBukaCtrl reader(DBPath(), counter);
  EXPECT_EQ(reader.ViewCount(), 2);

  // With isOldStyle false, saving does not move the counter, so the reader keeps its count of 2
  // although the table already holds a third visible row.
  TBukaCtrl writer(DBPath(), counter, false);
  writer.Append(20);
  EXPECT_EQ(counter.Value(), 0);
  EXPECT_EQ(reader.ViewCount(), 2);

  writer.IncrementCounter();
  EXPECT_EQ(reader.ViewCount(), 3);
}

TEST_F(Y40DBCtrlBaseTest, OldStyleWritesRefreshTheirOwnView) {
  TBukaCtrl ctrl(DBPath(), counter);
  // This first call caches 0, so the later 1 proves that the save made the controller count again.
  EXPECT_EQ(ctrl.ViewCount(), 0);
  ctrl.Append(15);
  EXPECT_EQ(counter.Value(), 1);
  EXPECT_EQ(ctrl.ViewCount(), 1);
}

TEST_F(Y40DBCtrlBaseTest, MovesAndLocates) {
  for (Integer code : {3, 10, 11}) Insert(code);
  TBukaCtrl ctrl(DBPath(), counter);
  // The view holds two rows, so only positions 0 and 1 exist; -1 and 2 are refused.
  EXPECT_FALSE(ctrl.MoveViewTo(-1));
  EXPECT_FALSE(ctrl.MoveViewTo(2));
  ASSERT_TRUE(ctrl.MoveViewTo(1));
  EXPECT_EQ(ctrl.ViewCode(), 11);

  EXPECT_EQ(ctrl.LocateId(10), TY40RowSource::rsView);
  EXPECT_EQ(ctrl.ViewCode(), 10);
  // A row that the view hides is still found, in the edit query.
  EXPECT_EQ(ctrl.LocateId(3), TY40RowSource::rsEdit);
  EXPECT_EQ(ctrl.EditCode(), 3);
  EXPECT_EQ(ctrl.LocateId(99), TY40RowSource::rsNone);
}

// The next move of the edit query's cursor would post a row left pending by a failed write.
TEST_F(Y40DBCtrlBaseTest, AFailedSaveLeavesNoPendingRow) {
  Insert(10);
  TBukaCtrl ctrl(DBPath(), counter);
  EXPECT_THROW(ctrl.SaveEditRow(false,
                                [](TFDQuery& edit) {
                                  edit.FieldByName(u"BUKACD").SetAsInteger(20);
                                  // Throwing after the field is set leaves a half-filled new row
                                  // for SaveEditRow to discard before the exception passes on.
                                  throw ESizeError(u"文字列が長すぎます");
                                }),
               ESizeError);
  EXPECT_EQ(counter.Value(), 0);
  EXPECT_EQ(ctrl.LocateId(10), TY40RowSource::rsView);
  EXPECT_EQ(fixtures::SelectInteger(db.Path(), u"select count(*) from BUKA"), 1);
}

TEST_F(Y40DBCtrlBaseTest, IdOverflowRaisesAndKeepsTheHighestId) {
  // The highest 32-bit value must be stored before the controller reads it; the next id would not
  // fit.
  Insert(2147483647);
  TBukaCtrl ctrl(DBPath(), counter);
  EXPECT_THROW(ctrl.NextIdFromTable(), EIntOverflow);
  EXPECT_EQ(ctrl.MaxId(), 2147483647);
}

}  // namespace
