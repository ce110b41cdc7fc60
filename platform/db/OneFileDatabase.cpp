/*
 * Refuses a database that consists of more than one file, in two steps that raise the same error.
 * The first needs just the path and reads the header, so it can run before an attach; the second
 * queries the attached database in a read transaction of its own.
 */
#include "platform/db/OneFileDatabase.h"

#include <firebird/Interface.h>

#include <string>
#include <vector>

#include "platform/db/DatabaseError.h"
#include "platform/db/DatabaseHeader.h"
#include "platform/db/FirebirdClient.h"
#include "platform/db/FirebirdStatement.h"

namespace {

// Shadows first, then continuation files and whatever else the database lists.
constexpr const char* kFurtherFilesSql =
    "select first 1 trim(RDB$FILE_NAME), coalesce(RDB$SHADOW_NUMBER, 0) from RDB$FILES"
    " order by 2 desc, RDB$FILE_SEQUENCE";

// Does not return, so callers need no path after it. The error carries the kind and the other
// file's name besides the text.
[[noreturn]] void RaiseFurtherFile(const std::filesystem::path& file, EFDDatabaseFilesError::TFileKind kind,
                                   const String& other) {
  const String database = Utf8ToString(file.string());
  const String text = kind == EFDDatabaseFilesError::TFileKind::fkShadow
                          ? u"The database " + database + u" has the shadow " + other
                          : u"The database " + database + u" continues in the file " + other;
  throw EFDDatabaseFilesError(text + u"; a database of this system is one file", static_cast<Integer>(isc_bad_db_format),
                              kind, other);
}

}  // namespace

void CheckNoContinuationFile(const std::filesystem::path& file) {
  const std::string continuation = ContinuationFileOf(file);
  if (continuation.empty()) return;
  RaiseFurtherFile(file, EFDDatabaseFilesError::TFileKind::fkContinuation, Utf8ToString(continuation));
}

void CheckNoFurtherFiles(Firebird::IAttachment* attachment, const std::filesystem::path& file) {
  TFbTransaction transaction = StartTransaction(attachment, TTransactionKind::tkRead);
  TFbStatement statement(attachment, transaction.get(), kFurtherFilesSql);
  const std::vector<TRowValues> rows = statement.Fetch(attachment, transaction.get(), {}, true);
  // Ends the transaction before the result is judged, so that it is over when the error is raised.
  Commit(transaction);
  if (rows.empty()) return;
  // The query sorts by shadow number downwards and counts NULL as 0, so its single row is a shadow
  // if there is one: of the numbers 0 and 1, the row with 1 comes back.
  const bool shadow = ValueAsLargeInt(rows.front()[1]) != 0;
  RaiseFurtherFile(file, shadow ? EFDDatabaseFilesError::TFileKind::fkShadow : EFDDatabaseFilesError::TFileKind::fkContinuation,
                   ValueAsString(rows.front()[0]));
}
