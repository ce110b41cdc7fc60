#include "tool/TQVBugTableLayout.h"

#include <algorithm>
#include <memory>

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"
#include "platform/db/Query.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StrUtils.h"

namespace {

constexpr char16_t SlipTable[] = u"SAGENSEN";
constexpr char16_t ClientTable[] = u"KANYO";
// The slips' view joins the departments.
constexpr char16_t DepartmentTable[] = u"BUKA";

constexpr char16_t ColumnsInOrder[] =
    u"select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where RDB$RELATION_NAME = :TABLE_NAME "
    u"order by RDB$FIELD_POSITION";

bool Holds(const std::vector<String>& Names, const String& Name) {
  return std::any_of(Names.begin(), Names.end(), [&Name](const String& n) { return SameText(n, Name); });
}

String MissingColumn(const String& Name) { return Format(u"列 %s がありません。", Name); }

// The table's columns in table order; none when the database has no such table.
std::vector<String> TableColumns(ZOZConnectDataModule& Database, const String& Table) {
  const std::unique_ptr<TFDQuery> query = Database.CreateTmpQuery();
  query->SQL().SetText(ColumnsInOrder);
  query->ParamByName(u"TABLE_NAME").SetAsString(Table);
  query->Open();
  std::vector<String> names;
  for (; !query->Eof(); query->Next()) names.push_back(query->Fields(0).AsString());
  query->Close();
  return names;
}

// The columns that a table of Names must hold in table order: those of an earlier version's
// layout (every group up to one, which the slip controller reads and writes as such) when the
// table ends there and holds none of the later columns; else every column.
Integer SlipLayoutEnd(const TY40ColumnTable<TSaGensen>& Columns, const std::vector<String>& Names) {
  const Integer count = Columns.Count();
  const Integer end = std::min(count, static_cast<Integer>(Names.size()));
  if (end == count || end == 0 || Columns[end].Group == Columns[end - 1].Group) return count;
  for (Integer i = end; i < count; ++i) {
    if (Holds(Names, Columns[i].Name)) return count;
  }
  return end;
}

String DatabaseNamed(ZOZConnectDataModule& Database) { return u"データベース " + Database.DatabaseFullPath(); }

std::vector<String> ExistingTableColumns(ZOZConnectDataModule& Database, const String& Table) {
  std::vector<String> names = TableColumns(Database, Table);
  if (names.empty()) throw ETableLayoutError(DatabaseNamed(Database) + u" に、復旧に必要な表 " + Table + u" がありません。");
  return names;
}

void CheckLayout(ZOZConnectDataModule& Database, const String& Table, String (*Fault)(const std::vector<String>&)) {
  const String fault = Fault(ExistingTableColumns(Database, Table));
  if (fault.empty()) return;
  throw ETableLayoutError(DatabaseNamed(Database) + u" の表 " + Table + u" は、復旧ツールが読み書きする形と異なります。" +
                          fault);
}

}  // namespace

String SlipLayoutFault(const std::vector<String>& Names) {
  const TY40ColumnTable<TSaGensen>& columns = SaGensenColumns();
  const Integer layoutEnd = SlipLayoutEnd(columns, Names);
  for (Integer i = 0; i < layoutEnd; ++i) {
    const String& expected = columns[i].Name;
    if (i >= static_cast<Integer>(Names.size()) || !Holds(Names, expected)) return MissingColumn(expected);
    const String& found = Names[static_cast<std::size_t>(i)];
    if (SameText(found, expected)) continue;
    return Format(u"%d 列目は %s のはずですが、%s です。", i + 1, expected, found);
  }
  return String();
}

String ClientLayoutFault(const std::vector<String>& Names) {
  for (const TY40Column<TKanyo>& column : KanyoColumns().Columns()) {
    if (!Holds(Names, column.Name)) return MissingColumn(column.Name);
  }
  return String();
}

void CheckTableLayouts(ZOZConnectDataModule& Database) {
  CheckLayout(Database, ClientTable, ClientLayoutFault);
  CheckLayout(Database, SlipTable, SlipLayoutFault);
  ExistingTableColumns(Database, DepartmentTable);
}
