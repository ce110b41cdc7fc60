// How a query reads its rows: by key when its key fields are named, else fetched on demand in
// row sets; a field decoded, a blob read, only when it is read; statements prepared once per
// connection; a row that another transaction holds reported in plain words.

#include <gtest/gtest.h>

#include "platform/db/DatabaseError.h"
#include "platform/db/FirebirdClient.h"
#include "platform/db/FirebirdStatement.h"
#include "platform/rtl/Convert.h"
#include "tests/platform/db/DbTestSupport.h"

namespace {

constexpr Integer kRows = 23;

class NavigationTest : public TDatabaseTest {
 protected:
  String Schema() const override {
    String script =
        u"CREATE TABLE GRP (GRPCD INTEGER NOT NULL PRIMARY KEY, GRPNAME VARCHAR(10));"
        u"CREATE TABLE EMP (ID INTEGER NOT NULL PRIMARY KEY, GRPCD INTEGER, STAFFNO INTEGER,"
        u" NAME VARCHAR(20), MEMO BLOB SUB_TYPE TEXT);"
        u"INSERT INTO GRP VALUES (1, 'one'); INSERT INTO GRP VALUES (2, 'two');"
        u"INSERT INTO GRP VALUES (3, 'three');";
    // Groups and staff numbers repeat, so that orders by them alone have ties broken by ID.
    for (Integer id = 1; id <= kRows; ++id) {
      script += u"INSERT INTO EMP VALUES (" + IntToStr(id) + u", " + IntToStr(id % 3 + 1) +
                u", " + IntToStr((id * 7) % 5) + u", 'name " + IntToStr(id) + u"', 'memo " +
                IntToStr(id) + u"');";
    }
    return script;
  }

  std::unique_ptr<TFDQuery> Keyed(const String& sql) {
    auto query = Query(sql);
    query->UpdateOptions().SetKeyFields(u"ID");
    return query;
  }

  std::unique_ptr<TFDQuery> WholeFetch(const String& sql) {
    auto query = Query(sql);
    query->FetchOptions().SetMode(TFDFetchMode::fmAll);
    return query;
  }

  // Every field of the current row as text.
  static String RowText(TFDQuery& query) {
    String text;
    for (Integer i = 0; i < query.FieldCount(); ++i) text += query.Fields(i).AsString() + u"|";
    return text;
  }
};

struct TViewCase {
  const char16_t* Sql;
};

// Filters and orders as the controllers build them: joins, parameters, descending keys.
const TViewCase kViews[] = {
    {u"select * from EMP order by ID"},
    {u"select * from EMP order by ID desc"},
    {u"select * from GRP, EMP where EMP.GRPCD = GRP.GRPCD order by GRP.GRPCD, STAFFNO, ID"},
    {u"select * from GRP, EMP where EMP.GRPCD = GRP.GRPCD and GRP.GRPCD <> :G"
     u" order by STAFFNO desc, ID"},
    {u"select EMP.ID, NAME from EMP left outer join GRP on EMP.GRPCD = GRP.GRPCD"
     u" where STAFFNO > :S order by GRPNAME, ID"},
    {u"select * from EMP where ID > 100 order by ID"},
};

void BindViewParams(TFDQuery& query) {
  if (TFDParam* g = query.Params().FindParam(u"G")) g->SetAsInteger(2);
  if (TFDParam* s = query.Params().FindParam(u"S")) s->SetAsInteger(1);
}

TEST_F(NavigationTest, KeyedNavigationShowsTheRowsOfAWholeFetch) {
  for (const TViewCase& view : kViews) {
    SCOPED_TRACE(StringToUtf8(view.Sql));
    auto whole = WholeFetch(view.Sql);
    auto keyed = Keyed(view.Sql);
    BindViewParams(*whole);
    BindViewParams(*keyed);
    whole->Open();
    keyed->Open();
    std::vector<String> rows;
    for (; !whole->Eof(); whole->Next()) rows.push_back(RowText(*whole));
    ASSERT_EQ(keyed->RecordCount(), static_cast<Integer>(rows.size()));
    EXPECT_EQ(keyed->IsEmpty(), rows.empty());
    // Backwards, so that no row is fetched on the way.
    for (Integer recNo = static_cast<Integer>(rows.size()); recNo >= 1; --recNo) {
      keyed->SetRecNo(recNo);
      ASSERT_EQ(keyed->RecNo(), recNo);
      ASSERT_EQ(RowText(*keyed), rows[static_cast<std::size_t>(recNo - 1)]) << recNo;
    }
    // Locate by key: the same row, and its record number found.
    for (std::size_t i = 0; i < rows.size(); i += 5) {
      whole->SetRecNo(static_cast<Integer>(i + 1));
      ASSERT_TRUE(keyed->Locate(u"ID", whole->FieldByName(u"ID").Value()));
      EXPECT_EQ(RowText(*keyed), rows[i]);
      EXPECT_EQ(keyed->RecNo(), static_cast<Integer>(i + 1));
    }
    // First and Next meet the same rows (read by key where the order seeks, else fetched).
    std::vector<String> walked;
    for (keyed->First(); !keyed->Eof(); keyed->Next()) walked.push_back(RowText(*keyed));
    EXPECT_EQ(walked, rows);
  }
}

TEST_F(NavigationTest, CountsOfNoneOneAndManyRows) {
  const struct {
    const char16_t* Where;
    Integer Count;
  } cases[] = {{u"ID < 0", 0}, {u"ID = 7", 1}, {u"ID > 0", kRows}};
  for (const auto& c : cases) {
    SCOPED_TRACE(StringToUtf8(c.Where));
    const String sql = u"select * from EMP where " + String(c.Where) + u" order by ID";
    auto keyed = Keyed(sql);
    keyed->Open();
    EXPECT_EQ(keyed->RecordCount(), c.Count);
    EXPECT_EQ(keyed->Eof(), c.Count == 0);
    EXPECT_EQ(keyed->RecNo(), c.Count == 0 ? 0 : 1);
    auto fetched = Query(sql);
    fetched->FetchOptions().SetRowsetSize(4);
    fetched->Open();
    EXPECT_EQ(fetched->RecordCount(), c.Count);
    EXPECT_EQ(fetched->IsEmpty(), c.Count == 0);
  }
}

TEST_F(NavigationTest, AKeyThatTwoRowsShareRaisesInsteadOfShowingOne) {
  // Found by place, each row then read by its key; and seeking, where the order and the key
  // together leave ties.
  for (const char16_t* sql : {u"select * from EMP order by ID + 0", u"select * from EMP order by STAFFNO"}) {
    SCOPED_TRACE(StringToUtf8(sql));
    auto query = Query(sql);
    query->UpdateOptions().SetKeyFields(u"GRPCD");
    query->Open();
    EXPECT_THROW(query->SetRecNo(2), EFDException);
    EXPECT_THROW(query->Locate(u"GRPCD", Int64{1}), EFDException);
  }
}

TEST_F(NavigationTest, OnDemandFetchingCrossesRowSetBorders) {
  for (Integer rowsetSize : {1, 3, 50}) {
    SCOPED_TRACE(rowsetSize);
    auto query = Query(u"select * from EMP order by ID desc");
    query->FetchOptions().SetRowsetSize(rowsetSize);
    ASSERT_EQ(query->FetchOptions().Mode(), TFDFetchMode::fmOnDemand);
    query->Open();
    Integer expected = kRows;
    for (; !query->Eof(); query->Next()) {
      ASSERT_EQ(query->FieldByName(u"ID").AsInteger(), expected--);
    }
    EXPECT_EQ(expected, 0);
    // Beyond the rows fetched so far: Locate and RecNo fetch on to them.
    query->Close();
    query->Open();
    ASSERT_TRUE(query->Locate(u"NAME", String(u"name 2")));
    EXPECT_EQ(query->RecNo(), kRows - 1);
    query->SetRecNo(5);
    EXPECT_EQ(query->FieldByName(u"ID").AsInteger(), kRows - 4);
    EXPECT_FALSE(query->Locate(u"NAME", String(u"nobody")));
    EXPECT_EQ(query->RecNo(), 5);
  }
}

TEST_F(NavigationTest, AFieldReadsTheSameAfterTheCursorMovedOnAndBack) {
  for (bool keyed : {false, true}) {
    SCOPED_TRACE(keyed);
    auto query = keyed ? Keyed(u"select * from EMP order by ID") : Query(u"select * from EMP order by ID");
    query->FetchOptions().SetRowsetSize(2);
    query->Open();
    query->SetRecNo(3);
    const String first = RowText(*query);
    query->Next();
    query->Next();
    query->Next();
    EXPECT_EQ(query->FieldByName(u"ID").AsInteger(), 6);
    query->Prior();
    query->Prior();
    query->Prior();
    EXPECT_EQ(query->RecNo(), 3);
    EXPECT_EQ(RowText(*query), first);
    EXPECT_EQ(query->FieldByName(u"MEMO").AsString(), u"memo 3");
  }
}

// The blob is read when its field is read, within the query's transaction: a row rewritten
// and its old blob gone for every other reader still reads as it was when the query opened.
TEST_F(NavigationTest, ABlobIsReadLazilyAsTheQueryFoundIt) {
  for (bool keyed : {false, true}) {
    SCOPED_TRACE(keyed);
    auto query = keyed ? Keyed(u"select * from EMP order by ID") : Query(u"select * from EMP order by ID");
    query->Open();
    TFDConnection other;
    PointConnection(other, FPath);
    other.ExecSQL(u"update EMP set MEMO = 'rewritten', NAME = 'new' where ID <= 3");
    other.ExecSQL(u"delete from EMP where ID = 2");
    // Others sweep the old versions away as they read past them.
    EXPECT_EQ(ValueAsLargeInt(SelectValue(other, u"select count(MEMO) from EMP")), kRows - 1);
    query->SetRecNo(2);
    EXPECT_EQ(query->FieldByName(u"MEMO").AsString(), u"memo 2");
    EXPECT_EQ(query->FieldByName(u"NAME").AsString(), u"name 2");
    query->Close();
    query->Open();
    EXPECT_EQ(query->FieldByName(u"MEMO").AsString(), u"rewritten");
    other.ExecSQL(u"update EMP set MEMO = 'memo ' || ID, NAME = 'name ' || ID");
    other.ExecSQL(u"insert into EMP values (2, 3, 4, 'name 2', 'memo 2')");
  }
}

TEST_F(NavigationTest, StatementsArePreparedOncePerConnectionAndText) {
  auto query = Keyed(u"select * from EMP order by ID");
  query->Open();
  query->SetRecNo(4);
  query->Close();
  const std::size_t prepared = FbPrepareCount();
  for (int round = 0; round < 3; ++round) {
    query->Unprepare();
    query->Prepare();
    query->Open();
    query->SetRecNo(5);
    EXPECT_EQ(query->FieldByName(u"ID").AsInteger(), 5);
    query->Close();
  }
  query->Unprepare();
  auto twin = Keyed(u"select * from EMP order by ID");
  twin->Open();
  twin->SetRecNo(6);
  EXPECT_EQ(FbPrepareCount(), prepared) << "a second query of the same text took the first's";
  twin->Unprepare();
  // Closing the connection drops them.
  FConnection.Close();
  query->Open();
  EXPECT_GT(FbPrepareCount(), prepared);
}

// A query opened again keeps the statements it navigates by, and reads in a snapshot of its
// own: it sees what another attachment committed since, and after a change of the schema on
// its connection it is prepared again and shows the table's new column, in its order.
TEST_F(NavigationTest, AQueryOpenedAgainKeepsItsStatementsAndSeesTheTableAsItIsNow) {
  TFDConnection other;
  PointConnection(other, FPath);
  auto query = Keyed(u"select * from EMP order by STAFFNO desc");
  query->Open();
  query->SetRecNo(kRows);
  query->Close();
  other.ExecSQL(u"insert into EMP (ID, STAFFNO, NAME) values (100, 9, 'new')");
  const std::size_t prepared = FbPrepareCount();
  query->Open();
  EXPECT_EQ(FbPrepareCount(), prepared);
  EXPECT_EQ(query->RecordCount(), kRows + 1);
  EXPECT_EQ(query->FieldByName(u"ID").AsInteger(), 100);
  query->SetRecNo(kRows + 1);
  const Integer last = query->FieldByName(u"ID").AsInteger();
  query->Close();

  FConnection.ExecSQL(u"ALTER TABLE EMP ADD EXTRA INTEGER");
  FConnection.ExecSQL(u"ALTER TABLE EMP ALTER EXTRA POSITION 1");
  other.ExecSQL(u"update EMP set EXTRA = ID + 1000");
  query->Open();
  query->SetRecNo(kRows + 1);
  EXPECT_EQ(query->FieldByName(u"ID").AsInteger(), last);
  EXPECT_EQ(query->FieldByName(u"EXTRA").AsInteger(), last + 1000);
  ASSERT_TRUE(query->Locate(u"ID", Int64{100}));
  EXPECT_EQ(query->FieldByName(u"EXTRA").AsInteger(), 1100);
}

// Opened again, a query has fields as new ones, whatever was done to the last open's fields:
// in the result's order, with a new field's settings and the new open's values; and fields of
// other columns when its text has others.
TEST_F(NavigationTest, AQueryOpenedAgainHasFieldsAsNewOnes) {
  auto query = Keyed(u"select ID, NAME, STAFFNO from EMP order by ID");
  query->Open();
  TField& name = query->FieldByName(u"NAME");
  name.SetDisplayLabel(u"Name");
  name.SetVisible(false);
  name.SetReadOnly(true);
  name.SetDisplayWidth(3);
  name.SetAlignment(taRightJustify);
  name.SetEditMask(u"999");
  name.SetTag(7);
  name.SetOnSetText(TFieldSetTextEvent::Of([](TField*, const String&) {}));
  name.SetIndex(2);
  query->Close();
  FConnection.ExecSQL(u"update EMP set NAME = 'renamed' where ID = 1");
  query->Open();
  ASSERT_EQ(query->FieldCount(), 3);
  EXPECT_EQ(query->Fields(1).FieldName(), u"NAME");
  TField& again = query->Fields(1);
  EXPECT_EQ(again.DisplayLabel(), u"");
  EXPECT_TRUE(again.Visible());
  EXPECT_FALSE(again.ReadOnly());
  EXPECT_EQ(again.DisplayWidth(), 20);
  EXPECT_EQ(again.Alignment(), taLeftJustify);
  EXPECT_EQ(again.EditMask(), u"");
  EXPECT_EQ(again.Tag(), 0);
  EXPECT_FALSE(again.OnSetText());
  EXPECT_EQ(again.FieldNo(), 2);
  EXPECT_EQ(again.AsString(), u"renamed");
  query->Close();

  query->SQL().SetText(u"select GRPCD, GRPNAME from GRP order by GRPCD");
  query->UpdateOptions().SetKeyFields(u"GRPCD");
  query->Open();
  ASSERT_EQ(query->FieldCount(), 2);
  EXPECT_EQ(query->Fields(1).FieldName(), u"GRPNAME");
  EXPECT_EQ(query->Fields(1).AsString(), u"one");
}

// A change of the schema through the connection leaves no stale statement behind, neither a
// cached one nor one that a query held prepared meanwhile.
TEST_F(NavigationTest, ACachedStatementIsPreparedAgainAfterTheSchemaChanged) {
  auto cached = Query(u"select * from EMP where ID = 1");
  auto held = Keyed(u"select * from EMP order by ID");
  cached->Open();
  cached->Unprepare();
  held->Open();
  held->SetRecNo(1);
  held->Close();
  Query(u"alter table EMP add EXTRA INTEGER")->ExecSQL();
  FConnection.ExecSQL(u"update EMP set EXTRA = 42");
  for (TFDQuery* query : {cached.get(), held.get()}) {
    query->Unprepare();
    query->Open();
    query->SetRecNo(1);
    ASSERT_NE(query->FindField(u"EXTRA"), nullptr);
    EXPECT_EQ(query->FieldByName(u"EXTRA").AsInteger(), 42);
  }
}

TEST_F(NavigationTest, ARowHeldByAnotherProgramIsReportedInPlainWords) {
  SetLockTimeoutSeconds(1);
  TFDConnection other;
  PointConnection(other, FPath);
  other.StartTransaction();
  other.ExecSQL(u"update EMP set NAME = 'held' where ID = 3");
  auto query = Keyed(u"select * from EMP order by ID");
  query->Open();
  ASSERT_TRUE(query->Locate(u"ID", Int64{3}));
  query->Edit();
  query->FieldByName(u"NAME").SetAsString(u"mine");
  try {
    query->Post();
    ADD_FAILURE() << "the held row was written";
  } catch (const EFDDBEngineException& e) {
    EXPECT_EQ(e.Kind(), TFDCommandExceptionKind::ekRecordLocked);
    EXPECT_TRUE(e.Message().starts_with(u"The row is being changed by another program."));
    EXPECT_NE(e.Message().find(u"update conflicts"), String::npos) << StringToUtf8(e.Message());
    EXPECT_NE(e.ErrorCode(), 0);
  }
  query->Cancel();
  other.Rollback();
  SetLockTimeoutSeconds(10);
  EXPECT_EQ(ValueAsString(SelectValue(FConnection, u"select NAME from EMP where ID = 3")),
            u"name 3");
}

}  // namespace
