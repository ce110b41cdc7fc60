/*
 * Compares a table's column names, place by place, with the slip record's column table and words
 * the first mismatch as a sentence. CheckSlipTableLayout gets the names from a query without rows,
 * hands them over in table order and throws with that sentence; an empty sentence lets it return
 * quietly.
 */
#include "tool/TQVBugSlipLayout.h"

#include <algorithm>
#include <memory>

#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace {

constexpr char16_t SlipTable[] = u"SAGENSEN";

bool Holds(const std::vector<String>& Names, const String& Name) {
  return std::any_of(Names.begin(), Names.end(), [&Name](const String& n) { return SameText(n, Name); });
}

}  // namespace

String SlipLayoutFault(const std::vector<String>& Names) {
  const TY40ColumnTable<TSaGensen>& columns = SaGensenColumns();
  for (Integer i = 0; i < columns.Count(); ++i) {
    const String& expected = columns[i].Name;
    // Wanted A, B, C and found A, C, B: at i = 1 B does exist, so the message is about place 2,
    // not about a missing column.
    if (i >= static_cast<Integer>(Names.size()) || !Holds(Names, expected)) {
      return Format(u"列 %s がありません。", expected);
    }
    const String& found = Names[static_cast<std::size_t>(i)];
    if (SameText(found, expected)) continue;
    return Format(u"%d 列目は %s のはずですが、%s です。", i + 1, expected, found);
  }
  return String();
}

void CheckSlipTableLayout(ZOZConnectDataModule& Database) {
  const std::unique_ptr<TFDQuery> query = Database.CreateTmpQuery();
  query->SQL().SetText(String(u"select * from ") + SlipTable + u" where 1 = 0");
  query->Open();
  std::vector<String> names;
  for (Integer i = 0; i < query->FieldCount(); ++i) names.push_back(query->Fields(i).FieldName());
  query->Close();
  const String fault = SlipLayoutFault(names);
  if (fault.empty()) return;
  throw ESlipLayoutError(u"データベース " + Database.DatabaseFullPath() + u" の表 " + SlipTable +
                         u" は、復旧ツールが読み書きする形と異なります。" + fault);
}
