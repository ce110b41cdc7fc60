/*
 * Builds the view and runs the bulk statements for tables holding one payee per row. The order and
 * the e-filing filter feed BuildViewSql, and counting and id lookup work on that view. The bulk
 * statements go straight to the table, so they also reach rows the filter hides.
 */
#include "BUILD/SOURCE/DBCLASS/Y40SlipDBCtrl.h"

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "platform/rtl/Format.h"

namespace {

String SlipDBPath(TKanyo* Kanyo) {
  // Checked here because the base constructor needs the path before the constructor body runs.
  Y40Assert(Kanyo != nullptr, u"Y40SlipDBCtrl");
  return Kanyo->DBPath();
}

}  // namespace

// Every change of these controllers moves the counter, as the old-style controllers' do.
TY40SlipDBCtrl::TY40SlipDBCtrl(TKanyo* Kanyo, TY40TableCounter& Counter, const String& Table)
    : TY40DBCtrlBase(SlipDBPath(Kanyo), Counter, Table, u"ID", true), FKanyo(Kanyo) {
  ReadMaxId();
}

TY40SlipDBCtrl::~TY40SlipDBCtrl() = default;

void TY40SlipDBCtrl::SetSortOrder(TDispOrder Value) { SetFilter(FDispOrder, Value); }

void TY40SlipDBCtrl::SetTargetETaxDiv(TSetETaxShinkokuDiv Value) {
  SetFilter(FTargetETaxDiv, Value);
}

// States that are never stored give no term; a filter of them alone lists every row rather
// than ending the statement in an empty condition.
String TY40SlipDBCtrl::BuildViewSql() {
  String sql = u" Select * from " + Table();
  const String condition = BuildCodeInClause(u"ETAXSHINKOKUDIV", FTargetETaxDiv);
  if (!condition.empty()) sql += u"\r\n Where \r\n" + condition;
  // ID comes last so that rows with the same division and date still list in a fixed order.
  const String order = FDispOrder == doLastUpdate ? u"TEISHUTUDIV,LASTUPDATE,ID" : u"ID";
  return sql + u"\r\n Order by \r\n" + order;
}

Integer TY40SlipDBCtrl::Count() { return ViewCount(); }

// Only a row found in the view counts, so an update of a row hidden by the filter writes nothing.
bool TY40SlipDBCtrl::IsIdExist(Integer Id) { return LocateId(Id) == TY40RowSource::rsView; }

void TY40SlipDBCtrl::CopyPayerBlock() {
  CloseQueries();
  UpdatePayerColumns(FBConnect(), FKanyo, Table());
}

void TY40SlipDBCtrl::ClearETaxKinds() {
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  query->SQL().SetText(JoinSqlLines({u" UpDate " + Table(), u" Set ", u"ETAXSHINKOKUDIV= :ETDiv, ",
                                     u"FIRSTSENDMARGEDIV= :FstDiv"}));
  query->ParamByName(u"ETDiv").SetAsString(StorageCodeOf(etsInit));
  query->ParamByName(u"FstDiv").SetAsString(StorageCodeOf(fsmInit));
  query->ExecSQL();
}

void TY40SlipDBCtrl::DeleteWhereId(const String& Table, const String& Column, Integer Id) {
  // For column ID the condition becomes " %s = :ID", which Format then turns into " ID = :ID".
  DeleteWhereId(Table, u" %s = :" + Column, Column, Id);
}

void TY40SlipDBCtrl::DeleteWhereId(const String& Table, const String& Condition,
                                   const String& Column, Integer Id) {
  const std::unique_ptr<TFDQuery> query = CreateBulkQuery();
  query->SQL().SetText(SqlDeleteWhere(Table, Format(Condition, Column)));
  query->ParamByName(Column).SetAsInteger(Id);
  // An exception here skips the counter, so only a delete that succeeded moves it.
  query->ExecSQL();
  IncrementCounter();
}
