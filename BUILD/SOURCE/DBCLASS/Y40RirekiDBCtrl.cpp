/*
 * Reads, adds, changes and deletes the rows of one history table, leaving the row class to NewRow,
 * ReadColumns, WriteColumns and CopyRow. A read first places the view query by index or by ID,
 * then copies the row into FCurrent, the one row the controller owns, so a pointer handed out
 * earlier ends with the next read. Every write clears FClosed, and Close or the destructor then
 * exports the table again.
 */
#include "BUILD/SOURCE/DBCLASS/Y40RirekiDBCtrl.h"

#include <algorithm>

#include "BUILD/COMMON/Y40Common.h"
#include "datamodel/Y40DBCommon.h"
#include "platform/rtl/DateTime.h"

namespace {

constexpr Byte StatutoryProgram = 2;

}  // namespace

// The history keeps no id mark and reads no highest id: rows are numbered by their count.
TRirekiDBCtrl::TRirekiDBCtrl(const String& dbPath, TY40TableCounter& Counter, const String& Table,
                             const std::vector<String>& ItemDef)
    : TY40DBCtrlBase(dbPath + u"\\Rireki", Counter, Table, u"ID", true, u"RIREKI.KFB"),
      FDbPath(dbPath + u"\\Rireki"),
      FItemDef(ItemDef) {}

TRirekiDBCtrl::~TRirekiDBCtrl() {
  // FClosed starts as false, so a controller that only read rows still exports here.
  if (FClosed) return;
  try {
    Close();
  } catch (...) {
    // A destructor raises nothing: the backup is the owners' Close to report.
  }
}

void TRirekiDBCtrl::Close() {
  CloseQueries();
  // Set before the export, so that the destructor does not repeat a backup that failed.
  FClosed = true;
  if (GetHostSystemKind() != StatutoryProgram) return;
  ExportTableToIni(FBConnect(), FDbPath, Table(), KeyColumn(), FItemDef);
}

String TRirekiDBCtrl::BuildViewSql() { return SqlSelectOrdered(Table(), KeyColumn()); }

Integer TRirekiDBCtrl::Count() {
  OpenQueries();
  return CountRecords(qryView());
}

TRirekiBase* TRirekiDBCtrl::ReadCurrent() {
  std::unique_ptr<TRirekiBase> row = NewRow();
  ReadColumns(*row, qryView());
  row->FIsAlt = false;
  FCurrent = std::move(row);
  return FCurrent.get();
}

TRirekiBase* TRirekiDBCtrl::GetItemsRow(Integer idx) {
  // Count opens the queries itself. For an empty table the upper end is -1, so index 0 is refused
  // too.
  if (idx < 0 || idx > Count() - 1) return nullptr;
  FCurrent.reset();
  OpenQueries();
  // Record numbers start at 1, so index 0 is record 1.
  GotoRecNo(qryView(), idx + 1);
  return ReadCurrent();
}

bool TRirekiDBCtrl::CanNowProcDelete() {
  if (Count() <= 1) return false;
  const TRirekiBase* now = GetItemsRow(Count() - 1);
  return now->ProcessState() == rpsNowProc && now->XmlDate().empty();
}

bool TRirekiDBCtrl::IsIdExist(Integer Id) { return LocateId(Id) != TY40RowSource::rsNone; }

TRirekiBase* TRirekiDBCtrl::IdFindRow(Integer Id) {
  if (!IsIdExist(Id)) return nullptr;
  return ReadCurrent();
}

void TRirekiDBCtrl::SaveRecord(TRirekiBase& Row, bool IsUpdate) {
  OpenQueries();
  // An update without changes writes nothing; an insert is written whatever IsAlt says.
  if (IsUpdate && !Row.IsAlt()) return;
  SaveEditRow(IsUpdate, [&](TFDQuery& Edit) { WriteColumns(Row, Edit); });
  FClosed = false;
}

void TRirekiDBCtrl::KeepCopy(const TRirekiBase& Row) {
  if (!FCurrent) FCurrent = NewRow();
  CopyRow(*FCurrent, Row);
}

void TRirekiDBCtrl::Insert() {
  const Integer count = Count();
  // Count + 1 while the numbers are 1 to Count; never a number that a row holds already.
  Integer id = std::max(count, TableMaxId());
  // With rows numbered 1, 2 and 5 the larger of 3 and 5 is taken, and the new row gets 6.
  IncrementChecked(id);
  std::unique_ptr<TRirekiBase> row = NewRow();
  row->FId.SetAsInteger(id);
  row->FProcessDiv = count == 0 ? rpdShinki : rpdResend;
  row->FProcessState = rpsNowProc;
  row->FStartDate = FormatDateTime(u"yyyymmddhhnnss", Now());
  CloseQueries();
  SaveRecord(*row, false);
  row->FIsAlt = false;
  KeepCopy(*row);
}

void TRirekiDBCtrl::UpdateRow(TRirekiBase* Row) {
  if (Row == nullptr) return;
  CloseQueries();
  if (!IsIdExist(Row->Id().AsInteger())) return;
  SaveRecord(*Row, true);
  Row->FIsAlt = false;
  KeepCopy(*Row);
}

void TRirekiDBCtrl::Delete() {
  CloseQueries();
  const TRirekiBase* now = GetItemsRow(Count() - 1);
  if (now == nullptr) return;
  // This also stands the edit query on the row that DeleteEditRow removes.
  if (!IsIdExist(now->Id().AsInteger())) return;
  DeleteEditRow();
  FClosed = false;
}
