// The column tables of the records against the database's own column lists: names, order and
// text widths as the test database declares them, and the version groups as the older
// layouts drop them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BUILD/SOURCE/DBCLASS/Y40AssenSum.h"
#include "BUILD/SOURCE/DBCLASS/Y40ELRireki.h"
#include "BUILD/SOURCE/DBCLASS/Y40ETRireki.h"
#include "BUILD/SOURCE/DBCLASS/Y40FudoAsen.h"
#include "BUILD/SOURCE/DBCLASS/Y40FudoSiyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40FudoYuzu.h"
#include "BUILD/SOURCE/DBCLASS/Y40Fuyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40Hoshu.h"
#include "BUILD/SOURCE/DBCLASS/Y40HoshuSum.h"
#include "BUILD/SOURCE/DBCLASS/Y40Jyutaku.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40LifeIns.h"
#include "BUILD/SOURCE/DBCLASS/Y40PayData.h"
#include "BUILD/SOURCE/DBCLASS/Y40ReGensen.h"
#include "BUILD/SOURCE/DBCLASS/Y40ReSum.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaSum.h"
#include "BUILD/SOURCE/DBCLASS/Y40SiyoSum.h"
#include "BUILD/SOURCE/DBCLASS/Y40YuzuSum.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/StrUtils.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using namespace fixtures;

// A column as the database's system tables describe it.
struct TDbColumn {
  String Name;
  bool IsVarChar = false;
  Integer Characters = 0;
};

std::vector<TDbColumn> DbColumns(const String& database, const String& table) {
  TFDConnection connection;
  PointConnection(connection, database);
  TFDQuery query;
  query.SetConnection(&connection);
  query.SQL().SetText(
      u"select rf.RDB$FIELD_NAME, f.RDB$FIELD_TYPE, f.RDB$CHARACTER_LENGTH"
      u" from RDB$RELATION_FIELDS rf join RDB$FIELDS f on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE"
      u" where rf.RDB$RELATION_NAME = :TableName order by rf.RDB$FIELD_POSITION");
  query.ParamByName(u"TableName").SetAsString(table);
  query.Open();
  std::vector<TDbColumn> columns;
  for (; !query.Eof(); query.Next()) {
    constexpr Integer VarCharType = 37;
    columns.push_back({Trim(query.Fields(0).AsString()), query.Fields(1).AsInteger() == VarCharType,
                       query.Fields(2).IsNull() ? 0 : query.Fields(2).AsInteger()});
  }
  return columns;
}

// The table's columns of the groups below Below, in order, against the database's columns: the
// same names, and every text as wide as its column.
template <class TRecord>
void ExpectColumns(const TY40ColumnTable<TRecord>& table, const std::vector<TDbColumn>& db,
                   Integer Below, const std::string& layout) {
  std::vector<const TY40Column<TRecord>*> expected;
  for (const TY40Column<TRecord>& column : table.Columns()) {
    if (column.Group < Below) expected.push_back(&column);
  }
  ASSERT_EQ(db.size(), expected.size()) << layout;
  for (std::size_t i = 0; i < db.size(); ++i) {
    const TY40Column<TRecord>& column = *expected[i];
    EXPECT_EQ(StringToUtf8(db[i].Name), StringToUtf8(column.Name)) << layout << ", position " << i;
    if (column.Kind != ckText) continue;
    EXPECT_TRUE(db[i].IsVarChar) << StringToUtf8(column.Name);
    EXPECT_EQ(db[i].Characters, column.Bytes) << StringToUtf8(column.Name);
  }
}

// The newest layout, then the older ones: each statement of the older-layout script drops the
// newest group left, from NewestGroup down to the first guarded group. A table that the year
// database does not hold comes from tablesScript.
template <class TRecord>
void ExpectLayouts(const TY40ColumnTable<TRecord>& table, const String& tableName,
                   const std::string& olderScript, Integer NewestGroup,
                   const std::string& tablesScript = {}) {
  TTemporaryPrefix prefix;
  const String database = CreateYearDatabase();
  if (!tablesScript.empty()) RunFixtureScript(database, tablesScript);
  ExpectColumns(table, DbColumns(database, tableName), NewestGroup + 1, "newest layout");
  Integer group = NewestGroup;
  for (const String& statement : FixtureStatements(olderScript)) {
    ExecSql(database, statement);
    ExpectColumns(table, DbColumns(database, tableName), group,
                  "before group " + std::to_string(group));
    --group;
  }
  EXPECT_FALSE(table.IsGuarded(table[0]));
  EXPECT_EQ(group, table[0].Group) << "every guarded group has its older layout";
}

TEST(TY40ColumnTablesTest, KanyoMatchesTheDatabaseInEveryLayout) {
  ExpectLayouts(KanyoColumns(), u"KANYO", "KanyoOlder.sql", 18);
}

TEST(TY40ColumnTablesTest, SaGensenMatchesTheDatabaseInEveryLayout) {
  ExpectLayouts(SaGensenColumns(), u"SAGENSEN", "SaGensenOlder.sql", 17);
}

TEST(TY40ColumnTablesTest, FuyoMatchesTheDatabaseInBothLayouts) {
  ExpectLayouts(FuyoColumns(), u"FUYO", "FuyoOlder.sql", 1);
}

TEST(TY40ColumnTablesTest, JyutakuMatchesTheDatabaseInBothLayouts) {
  ExpectLayouts(JyutakuColumns(), u"JYUTAKU", "JyutakuOlder.sql", 1);
}

TEST(TY40ColumnTablesTest, PayDataMatchesTheDatabase) {
  TTemporaryPrefix prefix;
  ExpectColumns(PayDataColumns(), DbColumns(CreateYearDatabase(), u"PAYDATA"), 1, "PAYDATA");
}

TEST(TY40ColumnTablesTest, LifeInsMatchesTheDatabase) {
  TTemporaryPrefix prefix;
  ExpectColumns(LifeInsColumns(), DbColumns(CreateYearDatabase(), u"LIFEINS"), 1, "LIFEINS");
}

TEST(TY40ColumnTablesTest, SummaryTablesMatchTheDatabase) {
  TTemporaryPrefix prefix;
  const String database = CreateYearDatabase();
  RunFixtureScript(database, "Y40SUM.sql");
  for (const TY40SumLayout* layout : {&SaSumLayout(), &ReSumLayout(), &HoshuSumLayout(),
                                      &SiyoSumLayout(), &YuzuSumLayout(), &AssenSumLayout()}) {
    ExpectColumns(SumColumns(*layout), DbColumns(database, layout->Table), 1,
                  StringToUtf8(layout->Table));
  }
}

TEST(TY40ColumnTablesTest, FudoSiyoMatchesTheDatabaseInBothLayouts) {
  ExpectLayouts(TFudoSiyo::Columns(), u"FUDOSIYO", "FudoSiyoOlder.sql", 1, "Y40FUDO.sql");
}

TEST(TY40ColumnTablesTest, FudoYuzuAndFudoAsenMatchTheDatabase) {
  TTemporaryPrefix prefix;
  const String database = CreateYearDatabase();
  RunFixtureScript(database, "Y40FUDO.sql");
  ExpectColumns(TFudoYuzu::Columns(), DbColumns(database, u"FUDOYUZU"), 1, "FUDOYUZU");
  ExpectColumns(TFudoAsen::Columns(), DbColumns(database, u"FUDOASEN"), 1, "FUDOASEN");
}

TEST(TY40ColumnTablesTest, ReGensenMatchesTheDatabaseInBothLayouts) {
  ExpectLayouts(TReGensen::Columns(), u"REGENSEN", "ReGensenOlder.sql", 1, "Y40REGEN.sql");
}

TEST(TY40ColumnTablesTest, HoshuMatchesTheDatabaseInBothLayouts) {
  ExpectLayouts(THoshu::Columns(), u"HOSHU", "HoshuOlder.sql", 1, "Y40HOSHU.sql");
}

TEST(TY40ColumnTablesTest, HistoryTablesMatchTheirDatabase) {
  TTemporaryPrefix prefix;
  const String database = u"C:\\ZEL\\Rireki\\RIREKI.KFB";
  CreateFixtureDatabase(database, "RIREKI.sql");
  ExpectColumns(TETRireki::Columns(), DbColumns(database, u"ETRIREKI"), 1, "ETRIREKI");
  ExpectColumns(TELRireki::Columns(), DbColumns(database, u"ELRIREKI"), 1, "ELRIREKI");
}

}  // namespace
