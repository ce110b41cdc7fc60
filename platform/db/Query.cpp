/*
 * Ties a statement's text to its parameters and runs it. A change of text unprepares the old
 * statement and rebuilds the parameter list, so values are set after the text and before ExecSQL
 * or Open.
 */
#include "platform/db/Query.h"

#include "platform/db/Connection.h"
#include "platform/db/FirebirdStatement.h"

TFDQuery::TFDQuery(TComponent* owner) : TFDDataSet(owner) {
  FSQL.OnChange = [this](TObject*) { SqlChanged(); };
}

void TFDQuery::Prepare() { PrepareStatement(); }

void TFDQuery::Unprepare() {
  Close();
  UnprepareStatement();
}

void TFDQuery::ExecSQL() {
  TFDConnection& connection = CheckConnection();
  PrepareStatement();
  const std::vector<TFieldValue> parameters = OpenParams();
  const bool trim = FormatOptions().StrsTrim();
  Int64 changed = 0;
  // Announced before the transaction starts; StatementRan follows only a run that did not throw.
  // After an exception FRowsAffected keeps its earlier count.
  connection.ChangeComing();
  connection.RunInTransaction(
      TTransactionKind::tkWrite,
      [&](Firebird::IAttachment* attachment, Firebird::ITransaction* transaction) {
        changed = Statement().Execute(attachment, transaction, parameters, nullptr, trim);
      });
  connection.StatementRan(Statement());
  FRowsAffected = static_cast<Integer>(changed);
}

Integer TFDQuery::ExecSQL(const String& sql) {
  FSQL.SetText(sql);
  ExecSQL();
  return FRowsAffected;
}

void TFDQuery::Open(const String& sql) {
  FSQL.SetText(sql);
  Open();
}

std::string TFDQuery::OpenSql() { return StringToUtf8(FParsed.Text); }

std::vector<TFieldValue> TFDQuery::OpenParams() {
  std::vector<TFieldValue> values;
  values.reserve(FParsed.Names.size());
  // One value per marker, in the order of the text: a name used twice has one parameter, whose
  // value is passed twice.
  for (const String& name : FParsed.Names) values.push_back(FParams.ParamByName(name).Value());
  return values;
}

void TFDQuery::SqlChanged() {
  // Closes and unprepares first, while FParsed still describes the old statement.
  Unprepare();
  FParsed = ParseSqlParams(FSQL.Text());
  FParams.Clear();
  for (const String& name : FParsed.Names) {
    if (FParams.FindParam(name) == nullptr) FParams.Add(name);
  }
}
