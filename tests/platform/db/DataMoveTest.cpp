/*
 * Checks copying a table from one database into another. The source and the destination each have
 * a connection of their own, and a query on the destination's side reads the result independently
 * of the table objects. A duplicate key makes the copy fail halfway, which shows what is undone
 * with and without a transaction of the caller's.
 */
#include <gtest/gtest.h>

#include "platform/db/DataMove.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Table.h"
#include "tests/platform/db/DbTestSupport.h"

namespace {

// The municipality table copied from a common database into a year's database.
class DataMoveTest : public TDatabaseTest {
 protected:
  String Schema() const override {
    return u"CREATE TABLE TOWN (TOWNCD INTEGER NOT NULL PRIMARY KEY, TOWNNAME VARCHAR(20));"
           u"INSERT INTO TOWN VALUES (1, 'old');";
  }

  void SetUp() override {
    // The base comes first, since the destination uses its connection.
    TDatabaseTest::SetUp();
    const String common =
        MakeDatabase(u"common.fdb",
                     u"CREATE TABLE TOWN (TOWNNAME VARCHAR(20), TOWNCD INTEGER, KANA VARCHAR(20));"
                     u"INSERT INTO TOWN VALUES ('千代田区', 13101, 'ﾁﾖﾀﾞｸ');"
                     u"INSERT INTO TOWN VALUES ('中央区', 13102, NULL);");
    PointConnection(FSourceConnection, common);
    FSource.SetConnection(&FSourceConnection);
    FSource.SetTableName(u"TOWN");
    FDestination.SetConnection(&FConnection);
    FDestination.SetTableName(u"town");
    FMove.SetSource(&FSource);
    FMove.SetDestination(&FDestination);
  }

  std::vector<String> DestinationNames() {
    std::vector<String> names;
    auto query = Query(u"select TOWNNAME from TOWN order by TOWNCD");
    query->Open();
    for (; !query->Eof(); query->Next()) names.push_back(query->Fields(0).AsString());
    return names;
  }

  // The source gets a row that the destination's key refuses.
  void SpoilSource() {
    // The source table has no key and accepts the second 13101; the destination's primary key does
    // not.
    FSourceConnection.ExecSQL(u"insert into TOWN values ('twice', 13101, NULL)");
  }

  TFDConnection FSourceConnection;
  TFDTable FSource;
  TFDTable FDestination;
  // Declared last and so destroyed first, while the tables it points to still exist.
  TFDDataMove FMove;
};

TEST_F(DataMoveTest, CopiesEveryRowMatchingColumnsByName) {
  FMove.SetOptions({TFDDataMoveOption::poClearDest});
  FMove.Execute();
  EXPECT_EQ(DestinationNames(), (std::vector<String>{u"千代田区", u"中央区"}));
  EXPECT_EQ(FMove.InsertCount(), 2);
  EXPECT_FALSE(FSource.Active()) << "the source is closed again";
}

TEST_F(DataMoveTest, AFailedCopyLeavesTheDestinationAsItWas) {
  SpoilSource();
  FMove.SetOptions({TFDDataMoveOption::poClearDest});
  EXPECT_THROW(FMove.Execute(), EFDDBEngineException);
  // The old row is back, so the clearing is undone together with the rows already copied.
  EXPECT_EQ(DestinationNames(), std::vector<String>{u"old"});
}

TEST_F(DataMoveTest, ADeleteAndCopyInOneExplicitTransactionRollBackTogether) {
  SpoilSource();
  FConnection.StartTransaction();
  try {
    Query()->ExecSQL(u"delete from TOWN");
    // Throws on the duplicate, so Commit is skipped. Execute must leave the caller's transaction
    // open, or the rollback could not bring back the deleted row.
    FMove.Execute();
    FConnection.Commit();
    ADD_FAILURE() << "the copy of a duplicate key went through";
  } catch (const EFDDBEngineException&) {
    FConnection.Rollback();
  }
  EXPECT_EQ(DestinationNames(), std::vector<String>{u"old"});

  FSourceConnection.ExecSQL(u"delete from TOWN where TOWNNAME = 'twice'");
  // Opened while the table still holds the old row, so a count of 2 at the end shows that the copy
  // refreshed it.
  FDestination.Open();
  FConnection.StartTransaction();
  Query()->ExecSQL(u"delete from TOWN");
  FMove.Execute();
  FConnection.Commit();
  EXPECT_EQ(DestinationNames().size(), 2u);
  EXPECT_EQ(FDestination.RecordCount(), 2) << "an open destination shows the copy";
}

}  // namespace
