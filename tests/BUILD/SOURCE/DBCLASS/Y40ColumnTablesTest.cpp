// The column tables of the records against the database's own column lists: names, order and
// text widths as the test database declares them, and the version groups as the older
// layouts drop them. The list of tables starts from the fixture databases' own catalogue, so
// that a table without its column table fails here, as does a summary table that the summary
// list leaves out.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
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
#include "BUILD/SOURCE/DBCLASS/Y40SumTables.h"
#include "BUILD/SOURCE/DBCLASS/Y40YuzuSum.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/StrUtils.h"
#include "tests/fixtures/FixtureFiles.h"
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
// newest group left, from the table's newest group down to the first guarded group.
template <class TRecord>
void ExpectLayouts(const TY40ColumnTable<TRecord>& table, const String& database,
                   const String& tableName, const std::string& olderScript) {
  const Integer newest = table.NewestGroup();
  ExpectColumns(table, DbColumns(database, tableName), newest + 1, "newest layout");
  Integer group = newest;
  for (const String& statement : FixtureStatements(olderScript)) {
    ExecSql(database, statement);
    ExpectColumns(table, DbColumns(database, tableName), group,
                  "before group " + std::to_string(group));
    --group;
  }
  EXPECT_FALSE(table.IsGuarded(table[0]));
  EXPECT_EQ(group, table[0].Group) << "every guarded group has its older layout";
}

// Checks a record's column table against a fresh database of its script holding the table.
using TCheck = std::function<void(const String& database, const String& table)>;

// A table of one layout.
template <class TRecord>
TCheck OneLayout(const TY40ColumnTable<TRecord>& columns) {
  return [&columns](const String& database, const String& table) {
    ExpectColumns(columns, DbColumns(database, table), 1, StringToUtf8(table));
  };
}

// A table whose older layouts come from olderScript.
template <class TRecord>
TCheck Layouts(const TY40ColumnTable<TRecord>& columns, std::string olderScript) {
  return [&columns, olderScript](const String& database, const String& table) {
    ExpectLayouts(columns, database, table, olderScript);
  };
}

// Every user table of the fixture databases: the script that makes it, and the check of its
// record's column table, or why no record class reads it whole.
struct TFixtureTable {
  std::string Script;
  String Table;
  TCheck Check;
  const char* NoRecord = nullptr;
};

const std::vector<TFixtureTable>& FixtureTables() {
  static const char* const Town =
      "municipality names, read by code into the salary slip and copied whole between the "
      "databases";
  static const char* const Grid = "the data-aware grids' browsing table, not of the data model";
  static const std::vector<TFixtureTable> tables{
      {"Y40DATA.sql", u"KANYO", Layouts(KanyoColumns(), "KanyoOlder.sql")},
      {"Y40DATA.sql", u"SAGENSEN", Layouts(SaGensenColumns(), "SaGensenOlder.sql")},
      {"Y40DATA.sql", u"FUYO", Layouts(FuyoColumns(), "FuyoOlder.sql")},
      {"Y40DATA.sql", u"JYUTAKU", Layouts(JyutakuColumns(), "JyutakuOlder.sql")},
      {"Y40DATA.sql", u"PAYDATA", OneLayout(PayDataColumns())},
      {"Y40DATA.sql", u"LIFEINS", OneLayout(LifeInsColumns())},
      {"Y40DATA.sql", u"BUKA", {}, "department names, read into the salary slip by its view"},
      {"Y40DATA.sql", u"TOWN", {}, Town},
      {"Y4XCOM.sql", u"TOWN", {}, Town},
      {"Y40SUM.sql", u"SASUM", OneLayout(SumColumns(SaSumLayout()))},
      {"Y40SUM.sql", u"RESUM", OneLayout(SumColumns(ReSumLayout()))},
      {"Y40SUM.sql", u"HOSHUSUM", OneLayout(SumColumns(HoshuSumLayout()))},
      {"Y40SUM.sql", u"SIYOSUM", OneLayout(SumColumns(SiyoSumLayout()))},
      {"Y40SUM.sql", u"YUZUSUM", OneLayout(SumColumns(YuzuSumLayout()))},
      {"Y40SUM.sql", u"ASSENSUM", OneLayout(SumColumns(AssenSumLayout()))},
      {"Y40FUDO.sql", u"FUDOSIYO", Layouts(TFudoSiyo::Columns(), "FudoSiyoOlder.sql")},
      {"Y40FUDO.sql", u"FUDOYUZU", OneLayout(TFudoYuzu::Columns())},
      {"Y40FUDO.sql", u"FUDOASEN", OneLayout(TFudoAsen::Columns())},
      {"Y40FUDO.sql", u"SIYOBKEN", {}, "the property list, which the usage-fee records only count"},
      {"Y40REGEN.sql", u"REGENSEN", Layouts(TReGensen::Columns(), "ReGensenOlder.sql")},
      {"Y40HOSHU.sql", u"HOSHU", Layouts(THoshu::Columns(), "HoshuOlder.sql")},
      {"Y40HOSHU.sql", u"HODETAIL", {}, "the fee statement's detail rows, which it only deletes"},
      {"RIREKI.sql", u"ETRIREKI", OneLayout(TETRireki::Columns())},
      {"RIREKI.sql", u"ELRIREKI", OneLayout(TELRireki::Columns())},
      {"GridTable.sql", u"T", {}, Grid},
      {"LargeGridTable.sql", u"T", {}, Grid},
  };
  return tables;
}

// The fixture scripts that make a database, each run alone on an empty one: all but the
// older-layout scripts, which alter a table of another.
std::vector<std::string> DatabaseScripts() {
  std::vector<std::string> scripts;
  for (const auto& entry : std::filesystem::directory_iterator(FixtureFolder())) {
    const std::string name = entry.path().filename().string();
    if (entry.path().extension() != ".sql" || name.ends_with("Older.sql")) continue;
    scripts.push_back(name);
  }
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

// A fresh database of the script in the current prefix; its Windows path.
String ScriptDatabase(const std::string& script) {
  const String database = u"C:\\Fixtures\\" + Utf8ToString(script) + u".KFB";
  CreateFixtureDatabase(database, script);
  return database;
}

// The database's user tables, views left out.
std::vector<String> UserTables(const String& database) {
  TFDConnection connection;
  PointConnection(connection, database);
  TFDQuery query;
  query.SetConnection(&connection);
  query.Open(
      u"select RDB$RELATION_NAME from RDB$RELATIONS"
      u" where RDB$SYSTEM_FLAG = 0 and RDB$VIEW_BLR is null");
  std::vector<String> tables;
  for (; !query.Eof(); query.Next()) tables.push_back(Trim(query.Fields(0).AsString()));
  return tables;
}

bool Listed(const std::string& script, const String& table) {
  const std::vector<TFixtureTable>& tables = FixtureTables();
  return std::any_of(tables.begin(), tables.end(), [&](const TFixtureTable& row) {
    return row.Script == script && row.Table == table;
  });
}

TEST(TY40ColumnTablesTest, EveryTableOfTheFixtureDatabasesIsListedAndNoOther) {
  TTemporaryPrefix prefix;
  std::vector<std::pair<std::string, String>> found;
  for (const std::string& script : DatabaseScripts()) {
    for (const String& table : UserTables(ScriptDatabase(script))) {
      EXPECT_TRUE(Listed(script, table))
          << script << ": " << StringToUtf8(table) << " is not listed";
      found.emplace_back(script, table);
    }
  }
  for (const TFixtureTable& row : FixtureTables()) {
    const bool exists =
        std::find(found.begin(), found.end(), std::pair(row.Script, row.Table)) != found.end();
    EXPECT_TRUE(exists) << row.Script << " has no table " << StringToUtf8(row.Table);
    EXPECT_NE(static_cast<bool>(row.Check), row.NoRecord != nullptr)
        << StringToUtf8(row.Table) << ": a check or a reason, not both";
  }
}

// A summary table left out of the list would be neither reset nor have its mark cleared.
TEST(TY40ColumnTablesTest, EveryTableOfTheSummaryScriptIsInTheSummaryList) {
  TTemporaryPrefix prefix;
  std::vector<std::string> listed;
  ForEachSummaryTable([&](auto table) { listed.push_back(StringToUtf8(decltype(table)::type::Layout().Table)); });
  std::vector<std::string> tables;
  for (const String& table : UserTables(ScriptDatabase("Y40SUM.sql"))) tables.push_back(StringToUtf8(table));
  std::sort(listed.begin(), listed.end());
  std::sort(tables.begin(), tables.end());
  EXPECT_EQ(tables, listed);
}

TEST(TY40ColumnTablesTest, EveryColumnTableMatchesItsTableInEveryLayout) {
  for (const TFixtureTable& row : FixtureTables()) {
    if (!row.Check) continue;
    SCOPED_TRACE(row.Script + ": " + StringToUtf8(row.Table));
    TTemporaryPrefix prefix;
    row.Check(ScriptDatabase(row.Script), row.Table);
  }
}

}  // namespace
