// The fixture DDL: the tables in the layouts that the controllers address by position and by
// name, and the older layouts that their guarded column groups are written for.

#include "tests/fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/db/Query.h"

namespace {

// Checks the DDL of the fixture database: how many columns each table has, which names stand at
// given positions, and what is left after newer column groups are dropped. The fixture points a
// plain connection at the database, Open runs a select, and the tests look mostly at the fields of
// the result. The helpers that make older layouts change the database in place, so they run before
// the select whose columns are checked.
class FixtureDdlTest : public ::testing::Test {
 protected:
  void SetUp() override { fixtures::PointConnection(FConnection, FDatabase.Path()); }

  // The caller owns the query. Used as a temporary it lives only to the end of the statement, so
  // tests that read several fields keep it in a variable.
  std::unique_ptr<TFDQuery> Open(const String& sql) {
    auto query = std::make_unique<TFDQuery>();
    query->SetConnection(&FConnection);
    query->SQL().SetText(sql);
    query->Open();
    return query;
  }

  // Declared before the connection, so the connection is destroyed first.
  fixtures::TTestDatabase FDatabase{fixtures::ClientDataPath, fixtures::TFixtureBuild::FromScript};
  TFDConnection FConnection;
};

// The salary-slip controller's default view: BUKA, then SAGENSEN, then TOWN.
constexpr char16_t kSaGensenView[] =
    u"select * from BUKA, SAGENSEN left outer join TOWN on SAGENSEN.KYUHOTOWNCD = TOWN.TOWNCD "
    u"where SAGENSEN.SA_BUKACD = BUKA.BUKACD and NENTRANSMITDIV <> '9' and NENTRANSMITDIV <> '8' "
    u"order by BUKACD, STAFFNO";

TEST_F(FixtureDdlTest, TheDatabaseLiesWhereTheClientControllerLooks) {
  EXPECT_EQ(FDatabase.Path(), String(fixtures::ClientDataPath) + u"\\Trn\\Y40DATA.KFB");
  EXPECT_TRUE(FileExists(FDatabase.Path()));
}

TEST_F(FixtureDdlTest, TablesHaveTheColumnCountsTheRecordsExpect) {
  // "select *" returns each column of the table, so a column added or dropped anywhere changes the
  // count. The view test below relies on the 195, 2 and 2 of SAGENSEN, BUKA and TOWN.
  const std::vector<std::pair<String, Integer>> tables = {
      {u"KANYO", 199}, {u"SAGENSEN", 195}, {u"BUKA", 2},    {u"TOWN", 2},
      {u"FUYO", 15},   {u"PAYDATA", 19},   {u"JYUTAKU", 10}, {u"LIFEINS", 12}};
  for (const auto& [table, columns] : tables) {
    EXPECT_EQ(Open(u"select * from " + table)->FieldCount(), columns) << StringToUtf8(table);
  }
}

TEST_F(FixtureDdlTest, KanyoGroupBoundariesStandWhereTheControllerReadsThem) {
  auto query = Open(u"select * from KANYO");
  // Positions count from zero, so 198 is the last of the 199 columns. Names at fixed places also
  // catch a column that moved while the count stayed the same.
  const std::vector<std::pair<Integer, String>> columns = {
      {0, u"CD"},           {49, u"SUPM1"},          {106, u"SUPDATE29"},
      {119, u"NOUFUZEIMUSHONO"}, {139, u"SAMAXID"},  {151, u"HJNSOSHIKIDIV"},
      {185, u"HOJINNO"},    {198, u"TOKUCHOTUUCHI_MAILADDR"}};
  for (const auto& [position, name] : columns) {
    EXPECT_EQ(query->Fields(position).FieldName(), name) << position;
  }
}

TEST_F(FixtureDdlTest, TheSalarySlipViewPutsSaGensenPositionPAtViewPositionPPlusTwo) {
  // The columns that the controller names, at the positions it addresses.
  const std::vector<std::pair<Integer, String>> named = {
      {0, u"ID"},             {2, u"TEISHUTUDIV"},        {3, u"SA_BUKACD"},
      {4, u"STAFFNO"},        {15, u"JUSHOTOWNCD"},       {16, u"KYUHOTOWNCD"},
      {19, u"BIODIV"},        {20, u"BASTDIV"},           {31, u"RETIREDAY"},
      {32, u"RETIREDIV"},     {76, u"JUMINZEIDIV"},       {80, u"SATOTALPAY"},
      {121, u"INPNOTAXAMOUNT"}, {123, u"MONTRANSMITDIV"}, {124, u"NENTRANSMITDIV"},
      {125, u"NENSTATE"},     {132, u"PRNBODIV"},         {133, u"PRNGENSENDIV"},
      {138, u"INPSOCIALMUTUAL"}, {141, u"SORTRETIREDIV"}, {179, u"ETAXSHINKOKUDIV"},
      {181, u"FUTSUCHOSHU_REASON"}, {182, u"FIRSTSENDMARGEDIV"}, {190, u"NOTAXMEMO1"},
      {191, u"NOTAXMEMO2"}};
  auto view = Open(kSaGensenView);
  // The two columns of BUKA come first, so SAGENSEN position p is view position p + 2: STAFFNO at
  // 4 is read at 6.
  ASSERT_EQ(view->FieldCount(), 2 + 195 + 2);
  for (const auto& [position, name] : named) {
    EXPECT_EQ(view->Fields(position + 2).FieldName(), name) << position;
  }
  // SAGENSEN ends at view position 194 + 2 = 196, so TOWN begins at 197.
  EXPECT_EQ(view->Fields(197).FieldName(), u"TOWNCD");
}

TEST_F(FixtureDdlTest, OlderKanyoLacksTheGroupsFromTheOneAskedFor) {
  fixtures::MakeKanyoBeforeGroup(FDatabase.Path(), 18);
  auto query = Open(u"select * from KANYO");
  // Positions 0 to 184 remain. HOJINNO stood at 185 in the full layout and is the first column to
  // go.
  EXPECT_EQ(query->FieldCount(), 185);
  EXPECT_EQ(query->FindField(u"HOJINNO"), nullptr);
  EXPECT_NE(query->FindField(u"MAXID_SIYOBKEN"), nullptr);
}

TEST(FixtureOlderLayouts, EachGroupAskedForIsDroppedWithAllNewerOnes) {
  struct TCase {
    bool Kanyo;
    int Group;
    Integer Columns;
  };
  // Columns is the count left, which is also the position where the dropped group began. KANYO
  // before group 2 keeps 119 columns, and NOUFUZEIMUSHONO stood at 119; SAGENSEN before group 1
  // keeps 138, and INPSOCIALMUTUAL stood at 138.
  const TCase cases[] = {{true, 2, 119}, {true, 17, 184}, {false, 1, 138}, {false, 17, 194}};
  for (const TCase& c : cases) {
    // Dropping columns cannot be taken back, so each case starts from a database of its own.
    fixtures::TTestDatabase database;
    if (c.Kanyo) fixtures::MakeKanyoBeforeGroup(database.Path(), c.Group);
    else fixtures::MakeSaGensenBeforeGroup(database.Path(), c.Group);
    TFDConnection connection;
    fixtures::PointConnection(connection, database.Path());
    TFDQuery query;
    query.SetConnection(&connection);
    query.Open(c.Kanyo ? u"select * from KANYO" : u"select * from SAGENSEN");
    EXPECT_EQ(query.FieldCount(), c.Columns) << (c.Kanyo ? "KANYO " : "SAGENSEN ") << c.Group;
  }
}

TEST_F(FixtureDdlTest, OlderSaGensenBringsTheTownColumnsForward) {
  fixtures::MakeSaGensenBeforeGroup(FDatabase.Path(), 1);
  auto view = Open(kSaGensenView);
  // The view shrinks from 199 to 142 columns. Position 140 still exists but now belongs to another
  // table, so only the name tells the layouts apart.
  ASSERT_EQ(view->FieldCount(), 2 + 138 + 2);
  // Where INPSOCIALMUTUAL stood, the guard of G1 now finds TOWNCD.
  EXPECT_EQ(view->Fields(140).FieldName(), u"TOWNCD");
}

TEST_F(FixtureDdlTest, OlderFuyoHasNoLineNo) {
  fixtures::MakeFuyoWithoutLineNo(FDatabase.Path());
  auto query = Open(u"select * from FUYO");
  EXPECT_EQ(query->FieldCount(), 14);
  EXPECT_EQ(query->FindField(u"LINENO"), nullptr);
}

TEST_F(FixtureDdlTest, TextColumnsHoldEveryTextThatPassesTheByteCheck) {
  // KANJI of KANYO: 64 bytes, so 32 full-width characters.
  const String kanji(32, u'漢');
  FConnection.ExecSQL(u"insert into KANYO (CD, KANJI) values (1, '" + kanji + u"')");
  EXPECT_EQ(Open(u"select KANJI from KANYO")->Fields(0).AsString(), kanji);
}

}  // namespace
