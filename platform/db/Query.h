#pragma once
// The platform's query: a statement's text (SQL) with ":Name" parameters (Params). Open runs a
// select; ExecSQL runs any other statement. Changing the text closes and unprepares the query
// and makes its parameters anew, all NULL.

#include "platform/db/DataSet.h"
#include "platform/db/Param.h"
#include "platform/db/SqlText.h"
#include "platform/rtl/StringList.h"

class TFDQuery : public TFDDataSet {
  CLASS_INFO(TFDQuery, TFDDataSet)

 public:
  explicit TFDQuery(TComponent* owner = nullptr);

  TStringList& SQL() { return FSQL; }
  TFDParams& Params() { return FParams; }
  TFDParam& ParamByName(const String& name) { return FParams.ParamByName(name); }

  // Prepares on the connection (connecting on demand); opening and running prepare too.
  void Prepare();
  void Unprepare();
  bool Prepared() const { return StatementPrepared(); }

  // Runs the statement in its own short transaction (or the connection's explicit one).
  void ExecSQL();
  // Replaces the text, then runs or opens it.
  Integer ExecSQL(const String& sql);
  void Open(const String& sql);
  using TDataSet::Open;
  // Rows changed by the last ExecSQL.
  Integer RowsAffected() const { return FRowsAffected; }

 protected:
  std::string OpenSql() override;
  std::vector<TFieldValue> OpenParams() override;

 private:
  void SqlChanged();

  TStringList FSQL;
  TFDParams FParams;
  TParsedSql FParsed;
  Integer FRowsAffected = 0;
};
