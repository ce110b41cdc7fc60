#include "screen/grids/ssVirDBGrid.h"

#include <gtest/gtest.h>


#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/rtl/Convert.h"
#include "tests/fixtures/TestDatabase.h"
#include "tests/screen/grids/GridTestSupport.h"

namespace {

// The grid over a live query of a Firebird table of 1,000 rows: a key, a text and a computed
// column, fetched whole.
class DBGridFirebirdTest : public GridFixture<TssVirtualDBGrid> {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    fixtures::CreateFixtureDatabase(Database, "GridTable.sql");
    fixtures::PointConnection(Connection, Database);
    Query = NewComponent<TFDQuery>(Form);
    Query->SetConnection(&Connection);
    Query->FetchOptions().SetMode(TFDFetchMode::fmAll);
    Query->UpdateOptions().SetKeyFields(u"ID");
    Query->SQL().SetText(u"select ID, NAME, TOTAL from T order by ID");
    Query->Open();
    Source = NewComponent<TDataSource>(Form);
    Source->SetDataSet(Query);
    Grid->SetDataSource(Source);
    ShowAndFocus();
  }

  void TearDown() override {
    Query->Close();
    GridFixture::TearDown();
  }

  void Key(Word key, const std::vector<Word>& modifiers = {}) { PerformKey(Grid, key, modifiers); }
  Integer Id() { return Query->FieldByName(u"ID").AsInteger(); }
  String Select(const String& sql) { return fixtures::SelectText(Database, sql).value_or(u"none"); }

  const String Database = u"C:\\data\\grid.fdb";
  TFDConnection Connection;
  TFDQuery* Query = nullptr;
  TDataSource* Source = nullptr;
};

TEST_F(DBGridFirebirdTest, BrowsesEditsAppendsAndDeletesRowsOfTheTable) {
  const Integer visible = Grid->VisibleRowCount();
  Key(VK_NEXT);
  Key(VK_NEXT);
  EXPECT_EQ(Id(), 1 + 2 * visible);
  EXPECT_EQ(Query->RecNo(), Id());
  EXPECT_EQ(Grid->Row(), visible);
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(Grid->Handle(), SB_VERT, info));
  EXPECT_EQ(info.nPos, Id());
  EXPECT_EQ(info.nMax, 1000 + visible - 1);
  // The computed column takes no typing.
  Key(VK_RIGHT, {VK_CONTROL});
  EXPECT_EQ(Grid->SelectedField(), Query->FindField(u"TOTAL"));
  Grid->Perform(WM_CHAR, u'7', 0);
  Application()->ProcessMessages();
  EXPECT_EQ(Query->State(), TDataSetState::dsBrowse);
  Key(VK_HOME);

  // An edited name is written to the table when the grid moves on.
  Key(VK_RIGHT);
  ASSERT_EQ(Grid->SelectedField(), Query->FindField(u"NAME"));
  const Integer edited = Id();
  Grid->Perform(WM_CHAR, u'Z', 0);
  Application()->ProcessMessages();
  Key(VK_UP);
  EXPECT_EQ(Select(u"select NAME from T where ID = " + IntToStr(edited)), u"Z");

  // Down from the last row appends; Up from the untouched new row cancels it.
  Key(VK_END, {VK_CONTROL});
  EXPECT_EQ(Id(), 1000);
  Key(VK_DOWN);
  EXPECT_EQ(Query->State(), TDataSetState::dsInsert);
  Key(VK_UP);
  EXPECT_EQ(Query->State(), TDataSetState::dsBrowse);
  EXPECT_EQ(Id(), 1000);

  // Ctrl+Delete of two selected rows, confirmed, removes both from the table.
  TDBGridOptions options = Grid->Options();
  options.Include(dgMultiSelect);
  options.Exclude(dgConfirmDelete);
  Grid->SetOptions(options);
  Key(VK_UP, {VK_SHIFT});
  ASSERT_EQ(Grid->SelectedRows()->Count(), 2);
  Key(VK_DELETE, {VK_CONTROL});
  EXPECT_EQ(Select(u"select count(*) from T"), u"998");
  EXPECT_EQ(Select(u"select max(ID) from T"), u"998");
  EXPECT_EQ(Query->RecordCount(), 998);
}

}  // namespace
