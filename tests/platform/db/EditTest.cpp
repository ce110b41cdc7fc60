/*
 * Edits rows through queries and a table over a real database, then checks with separate counts
 * what was stored. The fixture makes a new database with a few small tables for each test, and the
 * queries under test share its connection. The usual path is to open, move to a row, call Edit or
 * Append, set fields and Post, after which the shown row is compared with the stored one. An open
 * query goes on showing the snapshot it was opened in, so several tests make a direct change right
 * after Open to play another user. Made before Open, the same change would already be visible.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/db/DatabaseError.h"
#include "platform/db/FirebirdStatement.h"
#include "platform/db/Table.h"
#include "platform/rtl/Convert.h"
#include "tests/platform/db/DbTestSupport.h"

namespace {

class EditTest : public TDatabaseTest {
 protected:
  // KEYED and TWIN have the same columns and a primary key, so a test can tell whether an update
  // reached the right table. LOOSE has no key and two identical rows, and OTHER has no rows at
  // all.
  String Schema() const override {
    return u"CREATE TABLE KEYED (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10),"
           u"  STATE VARCHAR(1) DEFAULT '0');"
           u"INSERT INTO KEYED (ID, NAME) VALUES (1, 'one');"
           u"INSERT INTO KEYED (ID, NAME) VALUES (2, 'two');"
           u"INSERT INTO KEYED (ID, NAME) VALUES (3, 'three');"
           u"CREATE TABLE LOOSE (CD INTEGER, NAME VARCHAR(10));"
           u"INSERT INTO LOOSE VALUES (1, 'twin');"
           u"INSERT INTO LOOSE VALUES (1, 'twin');"
           u"CREATE TABLE OTHER (CD INTEGER);"
           u"CREATE TABLE TWIN (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10),"
           u"  STATE VARCHAR(1) DEFAULT '0');"
           u"INSERT INTO TWIN (ID, NAME) VALUES (1, 'one');";
  }

  Int64 Count(const String& where) {
    return ValueAsLargeInt(SelectValue(FConnection, u"select count(*) from " + where));
  }

  // A query navigating KEYED by ID, opened before row 2 is deleted.
  std::unique_ptr<TFDQuery> OpenedBeforeTwoIsDeleted() {
    // The snapshot of this open query still holds row 2 after the delete. A reader that shares it
    // gets three rows, and one with a newer snapshot gets two.
    auto query = Query(u"select * from KEYED order by ID");
    query->UpdateOptions().SetKeyFields(u"ID");
    query->Open();
    FConnection.ExecSQL(u"delete from KEYED where ID = 2");
    return query;
  }
};

TEST_F(EditTest, PostUpdatesTheRowByItsPrimaryKey) {
  auto edit = Query(u"select * from KEYED order by ID");
  edit->Open();
  ASSERT_TRUE(edit->Locate(u"ID", Int64{2}));
  edit->Edit();
  edit->FieldByName(u"NAME").SetAsString(u"二");
  EXPECT_EQ(edit->FieldByName(u"NAME").AsString(), u"二") << "the pending value reads back";
  edit->Post();
  EXPECT_EQ(edit->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(edit->FieldByName(u"NAME").AsString(), u"二");
  EXPECT_EQ(Count(u"KEYED where NAME = '二' and ID = 2"), 1);
  EXPECT_EQ(Count(u"KEYED where NAME in ('one', 'three')"), 2);
}

TEST_F(EditTest, AppendInsertsAndTakesBackTheStoredRow) {
  auto edit = Query(u"select * from KEYED order by ID");
  edit->Open();
  edit->Append();
  edit->FieldByName(u"ID").SetAsInteger(4);
  edit->FieldByName(u"NAME").SetAsString(u"");
  edit->Post();
  EXPECT_EQ(edit->RecordCount(), 4);
  EXPECT_EQ(edit->RecNo(), 4);
  EXPECT_EQ(edit->FieldByName(u"STATE").AsString(), u"0") << "the column's default came back";
  EXPECT_EQ(Count(u"KEYED where ID = 4 and NAME = ''"), 1) << "an empty text is not NULL";

  edit->FormatOptions().SetStrsEmpty2Null(true);
  edit->Append();
  edit->FieldByName(u"ID").SetAsInteger(5);
  edit->FieldByName(u"NAME").SetAsString(u"");
  edit->Post();
  EXPECT_EQ(Count(u"KEYED where ID = 5 and NAME is null"), 1);
}

TEST_F(EditTest, DeleteRemovesTheRowAndMovesToTheNext) {
  auto edit = Query(u"select * from KEYED order by ID");
  edit->Open();
  edit->SetRecNo(2);
  // From row 2 the delete moves on to 3. Deleting 3 leaves no later row, so 1 becomes current, and
  // deleting that one leaves the query empty and at its end.
  edit->Delete();
  EXPECT_EQ(edit->RecordCount(), 2);
  EXPECT_EQ(edit->FieldByName(u"ID").AsInteger(), 3);
  EXPECT_EQ(Count(u"KEYED where ID = 2"), 0);
  edit->Delete();
  EXPECT_EQ(edit->FieldByName(u"ID").AsInteger(), 1) << "after the last row, the new last";
  edit->Delete();
  EXPECT_TRUE(edit->IsEmpty());
  EXPECT_TRUE(edit->Eof());
  EXPECT_EQ(Count(u"KEYED"), 0);
}

TEST_F(EditTest, RowsWithoutKeyAreFoundByDbKeyOrOneOfTheirTwins) {
  // RDB$DB_KEY is the engine's own row identifier. It tells the two equal rows apart, so the post
  // changes one of them and not both.
  auto byDbKey = Query(u"select LOOSE.*, RDB$DB_KEY from LOOSE order by RDB$DB_KEY");
  byDbKey->Open();
  byDbKey->Last();
  byDbKey->Edit();
  byDbKey->FieldByName(u"NAME").SetAsString(u"second");
  byDbKey->Post();
  EXPECT_EQ(Count(u"LOOSE where NAME = 'second'"), 1);
  byDbKey->Append();
  byDbKey->FieldByName(u"CD").SetAsInteger(2);
  byDbKey->Post();
  byDbKey->Edit();
  byDbKey->FieldByName(u"NAME").SetAsString(u"new");
  byDbKey->Post();
  EXPECT_EQ(Count(u"LOOSE where CD = 2 and NAME = 'new'"), 1) << "the appended row got its key";
  byDbKey->Edit();
  EXPECT_THROW(byDbKey->FieldByName(u"DB_KEY").Clear(), EFDException) << "the key is not a column";
  byDbKey->Cancel();

  auto byValues = Query(u"select CD, NAME from LOOSE where NAME = 'twin'");
  // This makes the two rows twins again before the query opens. Without a key the row is looked up
  // by its values, which fit both, and the delete must still take just one.
  FConnection.ExecSQL(u"update LOOSE set NAME = 'twin' where NAME = 'second'");
  byValues->Open();
  byValues->Delete();
  EXPECT_EQ(Count(u"LOOSE where NAME = 'twin'"), 1) << "one twin goes, the other stays";
}

TEST_F(EditTest, ARowChangedMeanwhileIsNotOverwritten) {
  auto edit = Query(u"select * from KEYED order by ID");
  edit->Open();
  // The query goes on showing row 1 from its snapshot, but the update finds no row to change, and
  // Post raises instead of passing over that in silence.
  FConnection.ExecSQL(u"delete from KEYED where ID = 1");
  edit->Edit();
  edit->FieldByName(u"NAME").SetAsString(u"late");
  EXPECT_THROW(edit->Post(), EFDException);
  EXPECT_EQ(edit->State(), TDataSetState::dsEdit) << "the change stays pending";
  edit->Cancel();
  EXPECT_EQ(edit->FieldByName(u"NAME").AsString(), u"one");
  EXPECT_EQ(Count(u"KEYED where NAME = 'late'"), 0);
}

// A record written back whole (every column set, as the record controllers do) changes only
// what differs from the row shown: a column that another user changed since keeps that change.
TEST_F(EditTest, APostWritesOnlyWhatChangedAndKeepsAnotherUsersChange) {
  auto edit = Query(u"select * from KEYED order by ID");
  edit->Open();
  FConnection.ExecSQL(u"update KEYED set STATE = '9' where ID = 1");
  edit->Edit();
  edit->FieldByName(u"NAME").SetAsString(u"uno");
  // The query read STATE as '0' before the other change, so this sets the value already shown. As
  // nothing differs, the column stays out of the update and the stored '9' survives.
  edit->FieldByName(u"STATE").SetAsString(edit->FieldByName(u"STATE").AsString());
  edit->Post();
  EXPECT_EQ(Count(u"KEYED where ID = 1 and NAME = 'uno' and STATE = '9'"), 1);
  EXPECT_EQ(edit->FieldByName(u"NAME").AsString(), u"uno");
}

// Another user writes after the edit query's snapshot: a caller's change is written though the
// row shows that value; a value left as read fills only a NULL.
TEST_F(EditTest, APostWritesByTheRuleTheCallerGivesEachField) {
  FConnection.ExecSQL(u"update KEYED set STATE = null where ID = 2");
  auto edit = Query(u"select * from KEYED order by ID");
  edit->Open();
  FConnection.ExecSQL(u"update KEYED set NAME = 'other', STATE = '7' where ID = 1");
  FConnection.ExecSQL(u"update KEYED set NAME = 'other' where ID = 2");
  using Rule = TFDDataSet::TFDWriteRule;
  for (const Integer id : {1, 2}) {
    ASSERT_TRUE(edit->Locate(u"ID", Int64{id}));
    edit->Edit();
    edit->FieldByName(u"NAME").SetAsString(edit->FieldByName(u"NAME").AsString());
    // NAME was set to the text already shown, which by itself would leave it out of the update.
    // With wrChange it is written all the same, so 'other' gives way to 'one' and 'two'.
    edit->SetWriteRule(edit->FieldByName(u"NAME"), Rule::wrChange);
    edit->FieldByName(u"STATE").SetAsString(u"0");
    // With wrUnchanged the value goes in just where the stored column is NULL: row 1 keeps its
    // '7', and row 2, set to null at the start, takes '0'.
    edit->SetWriteRule(edit->FieldByName(u"STATE"), Rule::wrUnchanged);
    edit->Post();
  }
  EXPECT_EQ(Count(u"KEYED where ID = 1 and NAME = 'one' and STATE = '7'"), 1);
  EXPECT_EQ(Count(u"KEYED where ID = 2 and NAME = 'two' and STATE = '0'"), 1);
  EXPECT_THROW(edit->SetWriteRule(edit->FieldByName(u"NAME"), Rule::wrChange), EFDException);
}

// A query read in another's snapshot sees what that one sees, not what was written since.
TEST_F(EditTest, AQueryReadInAnothersSnapshotSeesItsRows) {
  auto view = OpenedBeforeTwoIsDeleted();
  auto keys = Query(u"select ID from KEYED order by ID");
  keys->SetSnapshotOf(view.get());
  keys->Open();
  std::vector<Integer> ids;
  for (; !keys->Eof(); keys->Next()) ids.push_back(keys->Fields(0).AsInteger());
  EXPECT_EQ(ids, (std::vector<Integer>{1, 2, 3}));
  // Both queries hold the snapshot, so both are closed to end it. The second still refers to the
  // first, which now has none to share, and opening it raises rather than reading newer rows.
  keys->Close();
  view->Close();
  EXPECT_THROW(keys->Open(), EFDException);
}

// The two hold the snapshot together: the one read in it finds its rows by key there after the
// first is closed, and its next open takes a snapshot of its own.
TEST_F(EditTest, AQueryReadInAnothersSnapshotKeepsItAfterThatOneCloses) {
  auto edit = OpenedBeforeTwoIsDeleted();
  auto view = Query(u"select ID, NAME from KEYED order by ID");
  view->UpdateOptions().SetKeyFields(u"ID");
  view->SetSnapshotOf(edit.get());
  view->Open();
  // Taking the reference away from an open query leaves it reading in the snapshot it has, which
  // is why row 2 is still found below. The change takes effect at the next open.
  view->SetSnapshotOf(nullptr);
  edit->Close();
  EXPECT_TRUE(view->Locate(u"ID", Int64{2}));
  EXPECT_EQ(view->RecordCount(), 3);
  view->Close();
  view->Open();
  EXPECT_FALSE(view->Locate(u"ID", Int64{2}));
}

TEST_F(EditTest, MovingOnPostsThePendingChange) {
  auto edit = Query(u"Select ID, NAME from KEYED Order By ID");
  edit->Open();
  // The loop has no Post: each Next stores the pending edit before it moves. On row 3 there is
  // nowhere to move to, yet Next posts and then reaches Eof, which ends the loop.
  for (edit->First(); !edit->Eof(); edit->Next()) {
    edit->Edit();
    edit->FieldByName(u"NAME").SetAsString(edit->FieldByName(u"NAME").AsString() + u"!");
  }
  EXPECT_EQ(edit->State(), TDataSetState::dsBrowse) << "Next on the last row posted too";
  EXPECT_EQ(Count(u"KEYED where NAME like '%!'"), 3);
}

TEST_F(EditTest, OnlyLiveSingleTableResultsCanChange) {
  auto join = Query(u"select * from KEYED, OTHER");
  join->Open();
  EXPECT_THROW(join->Append(), EFDException);
  auto readOnly = Query(u"select * from KEYED");
  readOnly->UpdateOptions().SetRequestLive(false);
  readOnly->Open();
  EXPECT_THROW(readOnly->Edit(), EFDException);
  EXPECT_THROW(readOnly->FieldByName(u"NAME").SetAsString(u"x"), EFDException)
      << "not in edit mode";
  EXPECT_THROW(readOnly->Post(), EFDException);
}

TEST_F(EditTest, AnExplicitTransactionHoldsTheChangesUntilItEnds) {
  TFDConnection other;
  PointConnection(other, FPath);
  FConnection.StartTransaction();
  auto edit = Query(u"select * from KEYED order by ID");
  edit->Open();
  edit->Delete();
  FConnection.ExecSQL(u"delete from KEYED where ID = 3");
  // The other connection reads outside the transaction, so it still counts 3 rows while the
  // query's delete of row 1 and the direct delete of row 3 are uncommitted.
  EXPECT_EQ(ValueAsLargeInt(SelectValue(other, u"select count(*) from KEYED")), 3);
  FConnection.Rollback();
  EXPECT_EQ(Count(u"KEYED"), 3);

  FConnection.StartTransaction();
  FConnection.ExecSQL(u"delete from KEYED where ID = 3");
  FConnection.Commit();
  EXPECT_EQ(ValueAsLargeInt(SelectValue(other, u"select count(*) from KEYED")), 2);
  EXPECT_THROW(FConnection.Commit(), EFDException);
}

TEST_F(EditTest, ATableIsEveryRowOfItsTable) {
  TFDTable table;
  table.SetConnection(&FConnection);
  EXPECT_THROW(table.SetTableName(u"KEYED; drop table OTHER"), EFDException);
  table.SetTableName(u"KEYED");
  table.Open();
  EXPECT_EQ(table.RecordCount(), 3);
  table.Append();
  table.FieldByName(u"ID").SetAsInteger(7);
  table.Post();
  // Changing the name closes the open table, so it has to be opened again to show the rows of
  // OTHER, of which there are none.
  table.SetTableName(u"OTHER");
  EXPECT_FALSE(table.Active());
  table.Open();
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_EQ(Count(u"KEYED"), 4);
}

// The row shown after Post is the row stored: a trigger's change, another user's change and a
// computed column come back with it, keyed or not; so a value the table no longer holds is
// written when set again, and a row found by all its values is found again by the next Post.
TEST_F(EditTest, ThePostedRowIsTheStoredRow) {
  FConnection.ExecSQL(u"CREATE TABLE STAMPED (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(10),"
                      u" STATE VARCHAR(1) DEFAULT '0', VER INTEGER DEFAULT 0, TWICE COMPUTED BY (VER * 2))");
  FConnection.ExecSQL(u"CREATE TABLE LOOSE_STAMPED (CD INTEGER, NAME VARCHAR(10), VER INTEGER DEFAULT 0)");
  for (const char* table : {"STAMPED", "LOOSE_STAMPED"}) {
    // The trigger raises VER by one on each update without the caller setting it, so a row that
    // still shows the old VER was not read back after the Post.
    FConnection.ExecSQL(u"CREATE TRIGGER " + Utf8ToString(table) + u"_VER FOR " + Utf8ToString(table) +
                        u" BEFORE UPDATE AS BEGIN NEW.VER = OLD.VER + 1; END");
  }
  FConnection.ExecSQL(u"INSERT INTO STAMPED (ID, NAME) VALUES (1, 'one')");
  FConnection.ExecSQL(u"INSERT INTO STAMPED (ID, NAME) VALUES (2, 'two')");
  FConnection.ExecSQL(u"INSERT INTO LOOSE_STAMPED (CD, NAME) VALUES (1, 'one')");
  for (const Integer id : {1, 2}) {
    SCOPED_TRACE(id == 1 ? "fetched" : "keyed");
    auto edit = Query(u"select * from STAMPED order by ID");
    if (id == 2) edit->UpdateOptions().SetKeyFields(u"ID");
    edit->Open();
    ASSERT_TRUE(edit->Locate(u"ID", Int64{id}));
    const String row = u"STAMPED where ID = " + IntToStr(id);
    // This direct update fires the trigger too: VER goes from 0 to 1 here, to 2 with the first
    // Post and to 3 with the second. TWICE is therefore 4 after the first Post.
    FConnection.ExecSQL(u"update STAMPED set STATE = '9' where ID = " + IntToStr(id));
    edit->Edit();
    edit->FieldByName(u"NAME").SetAsString(u"uno");
    // The row still shows '0', so this is no change and the stored '9' stays. The Post brings '9'
    // into the row, which is why the same assignment counts as a change the second time.
    edit->FieldByName(u"STATE").SetAsString(u"0");
    edit->Post();
    EXPECT_EQ(Count(row + u" and NAME = 'uno' and STATE = '9' and VER = 2"), 1);
    EXPECT_EQ(edit->FieldByName(u"STATE").AsString(), u"9");
    EXPECT_EQ(edit->FieldByName(u"VER").AsInteger(), 2);
    EXPECT_EQ(edit->FieldByName(u"TWICE").AsInteger(), 4);
    edit->Edit();
    edit->FieldByName(u"STATE").SetAsString(u"0");
    edit->Post();
    EXPECT_EQ(Count(row + u" and STATE = '0' and VER = 3"), 1);
    EXPECT_EQ(edit->FieldByName(u"VER").AsInteger(), 3);
  }
  // Without a key the second Post searches by CD, NAME and VER. The trigger set VER to 1 during
  // the first, so a search with the old 0 would find no row.
  auto loose = Query(u"select CD, NAME, VER from LOOSE_STAMPED");
  loose->Open();
  for (const char16_t* name : {u"a", u"b"}) {
    loose->Edit();
    loose->FieldByName(u"NAME").SetAsString(name);
    loose->Post();
  }
  EXPECT_EQ(Count(u"LOOSE_STAMPED where NAME = 'b' and VER = 2"), 1);
}

// An update of a shape already sent is sent again without a prepare; any other shape, the
// same columns of another table, the row taken back or not, and a new attachment each get a
// statement of their own.
TEST_F(EditTest, AnUpdateTakesTheStatementOfItsOwnShapeOnly) {
  auto keyed = Query(u"select * from KEYED order by ID");
  auto twin = Query(u"select * from TWIN order by ID");
  const auto post = [](TFDQuery& edit, Integer id, const char16_t* field, const String& value) {
    if (!edit.Active()) edit.Open();
    ASSERT_TRUE(edit.Locate(u"ID", Int64{id}));
    edit.Edit();
    edit.FieldByName(field).SetAsString(value);
    edit.Post();
  };
  post(*keyed, 1, u"NAME", u"a");
  // Taken after the first post, which may have to prepare its statement. The same column of the
  // same table on another row must then leave the count as it is.
  const std::size_t prepared = FbPrepareCount();
  post(*keyed, 2, u"NAME", u"b");
  EXPECT_EQ(FbPrepareCount(), prepared) << "the shape seen took its statement";
  post(*keyed, 3, u"STATE", u"c");
  post(*twin, 1, u"NAME", u"d");
  EXPECT_EQ(Count(u"KEYED where ID = 2 and NAME = 'b' and STATE = '0'"), 1);
  EXPECT_EQ(Count(u"KEYED where ID = 3 and NAME = 'three' and STATE = 'c'"), 1);
  EXPECT_EQ(Count(u"KEYED where NAME = 'd'"), 0);
  EXPECT_EQ(Count(u"TWIN where ID = 1 and NAME = 'd'"), 1);

  keyed->UpdateOptions().SetRefreshAfterUpdate(false);
  // This post uses a statement that does not bring the row back. The post of 'f' changes the same
  // column with the refresh on; were it given that statement, STATE would still show the old
  // value.
  post(*keyed, 1, u"NAME", u"e");
  keyed->UpdateOptions().SetRefreshAfterUpdate(true);
  FConnection.ExecSQL(u"update KEYED set STATE = '9' where ID = 1");
  post(*keyed, 1, u"NAME", u"f");
  EXPECT_EQ(keyed->FieldByName(u"STATE").AsString(), u"9") << "the row came back as stored";

  // A prepared statement belongs to its attachment, so the one kept for NAME cannot serve after
  // this. The helper opens the query again if the close has made it inactive.
  FConnection.Close();
  post(*keyed, 2, u"NAME", u"g");
  EXPECT_EQ(Count(u"KEYED where ID = 2 and NAME = 'g'"), 1);
}

// What must reach the disk before a change is waited for before each change statement is
// sent, and what it raises stops the change.
TEST_F(EditTest, TheWaitBeforeAChangeRunsBeforeEachAndCanStopIt) {
  int calls = 0;
  FConnection.SetBeforeChange([&] {
    // Call 1 is the post on row 1. Call 2 is the post on row 2, which the exception stops before
    // its update is sent, so 'two' stays. Call 3 is the direct update of row 3. Opening the query
    // and moving through it do not count.
    if (++calls == 2) throw EFDException(u"not on the disk");
  });
  auto edit = Query(u"select * from KEYED order by ID");
  edit->Open();
  edit->Edit();
  edit->FieldByName(u"NAME").SetAsString(u"a");
  edit->Post();
  edit->Next();
  edit->Edit();
  edit->FieldByName(u"NAME").SetAsString(u"b");
  EXPECT_THROW(edit->Post(), EFDException);
  edit->Cancel();
  FConnection.ExecSQL(u"update KEYED set STATE = '5' where ID = 3");
  // The handler holds a reference to the local counter, and the connection outlives this test
  // body, so the handler is removed before the counter goes away.
  FConnection.SetBeforeChange(nullptr);
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(Count(u"KEYED where NAME = 'a' and ID = 1"), 1);
  EXPECT_EQ(Count(u"KEYED where NAME = 'two' and ID = 2"), 1);
  EXPECT_EQ(Count(u"KEYED where STATE = '5' and ID = 3"), 1);
}

}  // namespace
