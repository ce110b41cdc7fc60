#include "tool/TQVBugDatabaseCode.h"

#include <memory>

#include "platform/db/Query.h"

namespace {

// The tables the repair reads and writes. The schema makes each a plain table with no
// computed column and no check, so that reading or writing one evaluates nothing of the file's.
constexpr char16_t RepairTables[] = u"('SAGENSEN', 'KANYO', 'BUKA', 'TOWN')";
// The engine's own triggers sit on these system tables; a user may name a table of its own
// "RDB$…", and the system flag is part of the file, so neither tells the engine's triggers.
constexpr char16_t TriggeredSystemTables[] =
    u"('RDB$USER_PRIVILEGES', 'RDB$TRIGGERS', 'RDB$RELATION_CONSTRAINTS', 'RDB$REF_CONSTRAINTS', "
    u"'RDB$CHECK_CONSTRAINTS', 'RDB$INDEX_SEGMENTS', 'RDB$INDICES', 'RDB$RELATION_FIELDS', 'RDB$FIELDS')";

// The first of the database's own code and expressions, whatever flags the file gives them; a
// fresh database of the schema has none of them.
String OwnCodeQuery() {
  const String tables = RepairTables;
  const String columns = u" from RDB$RELATION_FIELDS c join RDB$FIELDS f on f.RDB$FIELD_NAME = c.RDB$FIELD_SOURCE "
                         u"where c.RDB$RELATION_NAME in " + tables;
  return u"select first 1 KIND, NAME from ("
         u"select 1 as KIND, trim(RDB$RELATION_NAME) as NAME from RDB$RELATIONS where RDB$RELATION_NAME in " +
         tables +
         u" and (RDB$VIEW_BLR is not null or coalesce(RDB$RELATION_TYPE, 0) <> 0 or RDB$EXTERNAL_FILE is not null)"
         u" union all select 2, trim(c.RDB$RELATION_NAME) || '.' || trim(c.RDB$FIELD_NAME)" +
         columns + u" and f.RDB$COMPUTED_BLR is not null" +
         u" union all select 3, trim(RDB$CONSTRAINT_NAME) from RDB$RELATION_CONSTRAINTS"
         u" where RDB$CONSTRAINT_TYPE = 'CHECK' and RDB$RELATION_NAME in " + tables +
         u" union all select 3, trim(f.RDB$FIELD_NAME)" + columns + u" and f.RDB$VALIDATION_BLR is not null" +
         u" union all select 4, trim(RDB$TRIGGER_NAME) from RDB$TRIGGERS where RDB$RELATION_NAME is null"
         u" or RDB$RELATION_NAME not in " + TriggeredSystemTables +
         u" union all select 5, trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES"
         u" union all select 6, trim(RDB$FUNCTION_NAME) from RDB$FUNCTIONS"
         u" union all select 7, trim(RDB$PACKAGE_NAME) from RDB$PACKAGES"
         u") order by KIND, NAME";
}

constexpr const char16_t* KindNames[] = {u"ビュー",  u"計算列",   u"チェック制約", u"トリガー",
                                         u"ストアドプロシージャ", u"関数", u"パッケージ"};

}  // namespace

void CheckNoDatabaseCode(ZOZConnectDataModule& Database) {
  const std::unique_ptr<TFDQuery> query = Database.CreateTmpQuery();
  query->SQL().SetText(OwnCodeQuery());
  query->Open();
  if (query->Eof()) return;
  const String kind = KindNames[query->Fields(0).AsInteger() - 1];
  const String name = query->Fields(1).AsString();
  throw EDatabaseCodeError(u"データベース " + Database.DatabaseFullPath() + u" には、" + kind + u" " + name +
                           u" があります。関与先のデータベースにないはずの処理が含まれているため、復旧処理を行いません。");
}
