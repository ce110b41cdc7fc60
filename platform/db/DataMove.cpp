/*
 * Copies rows of a dataset into a table through one parameterized INSERT. Execute checks both
 * ends, opens the source under a guard and pairs the table's columns with source fields of the
 * same name; Move builds the statement from those pairs and runs it row by row in a write
 * transaction. The two lists run in parallel: the column at place i takes the value of the field
 * at place i.
 */
#include "platform/db/DataMove.h"

#include "platform/db/Connection.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FirebirdStatement.h"
#include "platform/db/SqlText.h"
#include "platform/rtl/StrUtils.h"

namespace {

// Closes the source again when the mover opened it.
class TSourceGuard {
 public:
  // The state is read in the initializer list, before Open changes it.
  explicit TSourceGuard(TFDDataSet& source) : FSource(source), FWasActive(source.Active()) {
    FSource.Open();
  }
  // Runs on an exception too, so a failed copy does not leave a source open that was closed
  // before.
  ~TSourceGuard() {
    if (!FWasActive) FSource.Close();
  }
  TSourceGuard(const TSourceGuard&) = delete;
  TSourceGuard& operator=(const TSourceGuard&) = delete;

 private:
  TFDDataSet& FSource;
  bool FWasActive;
};

}  // namespace

void TFDDataMove::Execute() {
  if (FSource == nullptr || FDestination == nullptr) {
    throw EFDException(u"The data move needs a source and a destination");
  }
  if (FDestination->Connection() == nullptr)
    throw EFDException(u"The destination has no connection");
  TFDConnection& connection = *FDestination->Connection();
  FReadCount = 0;
  FInsertCount = 0;
  const TSourceGuard sourceGuard(*FSource);
  // Plain names are stored in upper case.
  const std::string table = StringToUtf8(UpperCase(FDestination->TableName()));
  const TTableInfo& info = connection.TableInfo(table);
  if (info.Columns.empty()) {
    throw EFDException(u"The destination table [" + FDestination->TableName() +
                       u"] does not exist");
  }
  std::vector<std::string> columns;
  std::vector<TField*> sources;
  for (const std::string& column : info.Columns) {
    // A column without a source field stays out of the INSERT, so the database fills it in.
    if (TField* field = FSource->FindField(Utf8ToString(column))) {
      columns.push_back(column);
      sources.push_back(field);
    }
  }
  if (columns.empty()) throw EFDException(u"Source and destination have no column in common");
  const bool reopen = FDestination->Active();
  FDestination->Close();
  Move(connection, table, columns, sources);
  if (reopen) FDestination->Open();
}

void TFDDataMove::Move(TFDConnection& connection, const std::string& table,
                       const std::vector<std::string>& columns,
                       const std::vector<TField*>& sources) {
  std::string names;
  std::string markers;
  for (const std::string& column : columns) {
    names += (names.empty() ? "" : ", ") + QuoteSqlName(column);
    // Columns A and B give the markers "?, ?", one for each name.
    markers += markers.empty() ? "?" : ", ?";
  }
  const std::string insertSql =
      "INSERT INTO " + QuoteSqlName(table) + " (" + names + ") VALUES (" + markers + ")";
  connection.RunInTransaction(TTransactionKind::tkWrite, [&](Firebird::IAttachment* attachment,
                                                             Firebird::ITransaction* transaction) {
    if (FOptions.contains(TFDDataMoveOption::poClearDest)) {
      TFbStatement clear(attachment, transaction, "DELETE FROM " + QuoteSqlName(table));
      clear.Execute(attachment, transaction, {}, nullptr, false);
    }
    TFbStatement insert(attachment, transaction, insertSql);
    std::vector<TFieldValue> values(sources.size());
    for (FSource->First(); !FSource->Eof(); FSource->Next()) {
      ++FReadCount;
      // Filled in the order of the names in the INSERT, since the markers are matched by position.
      for (std::size_t i = 0; i < sources.size(); ++i) values[i] = sources[i]->Value();
      insert.Execute(attachment, transaction, values, nullptr, false);
      // Counted after the insert, so when one fails the read count is one ahead.
      ++FInsertCount;
    }
  });
}
