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

// Whether a table that holds the columns before End and none from End on has the layout of an
// earlier version: End begins a group after the first, as a version added whole groups. The
// controllers read and write such a table as it stands.
template <class TRecord>
bool EndsAnEarlierLayout(const TY40ColumnTable<TRecord>& Columns, const std::vector<String>& Names, Integer End) {
  if (End == 0 || End >= Columns.Count() || Columns[End].Group == Columns[End - 1].Group) return false;
  for (Integer i = End; i < Columns.Count(); ++i) {
    if (Holds(Names, Columns[i].Name)) return false;
  }
  return true;
}

// The columns that a slip table of Names must hold in table order: those of an earlier
// version's layout when the table ends there; else every column.
Integer SlipLayoutEnd(const TY40ColumnTable<TSaGensen>& Columns, const std::vector<String>& Names) {
  const Integer end = std::min(Columns.Count(), static_cast<Integer>(Names.size()));
  return EndsAnEarlierLayout(Columns, Names, end) ? end : Columns.Count();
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
  const TY40ColumnTable<TKanyo>& columns = KanyoColumns();
  for (Integer i = 0; i < columns.Count(); ++i) {
    if (Holds(Names, columns[i].Name)) continue;
    return EndsAnEarlierLayout(columns, Names, i) ? String() : MissingColumn(columns[i].Name);
  }
  return String();
}

void CheckTableLayouts(ZOZConnectDataModule& Database) {
  CheckLayout(Database, ClientTable, ClientLayoutFault);
  CheckLayout(Database, SlipTable, SlipLayoutFault);
  ExistingTableColumns(Database, DepartmentTable);
}
