#include "tool/TQVBugDatabaseCode.h"

#include <memory>

#include "platform/db/Query.h"

namespace {

// The database's own code; the engine's carries a system flag other than 0.
constexpr char16_t OwnCode[] =
    u"select first 1 KIND, NAME from ("
    u"select 1 as KIND, trim(RDB$TRIGGER_NAME) as NAME from RDB$TRIGGERS where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
    u"union all select 2, trim(RDB$PROCEDURE_NAME) from RDB$PROCEDURES where coalesce(RDB$SYSTEM_FLAG, 0) = 0 "
    u"union all select 3, trim(RDB$FUNCTION_NAME) from RDB$FUNCTIONS where coalesce(RDB$SYSTEM_FLAG, 0) = 0"
    u") order by KIND, NAME";

constexpr const char16_t* KindNames[] = {u"トリガー", u"ストアドプロシージャ", u"関数"};

}  // namespace

void CheckNoDatabaseCode(ZOZConnectDataModule& Database) {
  const std::unique_ptr<TFDQuery> query = Database.CreateTmpQuery();
  query->SQL().SetText(OwnCode);
  query->Open();
  if (query->Eof()) return;
  const String kind = KindNames[query->Fields(0).AsInteger() - 1];
  const String name = query->Fields(1).AsString();
  throw EDatabaseCodeError(u"データベース " + Database.DatabaseFullPath() + u" には、" + kind + u" " + name +
                           u" があります。関与先のデータベースにないはずの処理が含まれているため、復旧処理を行いません。");
}
