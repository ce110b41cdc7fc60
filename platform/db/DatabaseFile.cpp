/*
 * Creates empty database files and feeds SQL scripts to an open connection, statement by
 * statement; a script file is decoded to text and then takes the same path as a script string.
 */
#include "platform/db/DatabaseFile.h"

#include <fstream>
#include <sstream>

#include "platform/db/DatabaseError.h"
#include "platform/db/FirebirdClient.h"
#include "platform/db/SqlText.h"
#include "platform/win/PathMap.h"

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

}  // namespace

void CreateDatabaseFile(const String& databasePath, Integer pageSize, bool forcedWrites) {
  const TMappedPath mapped = MapWindowsPath(databasePath);
  if (mapped.Path.empty()) {
    throw EFDException(u"The database path [" + databasePath + u"] names no file");
  }
  TFbAttachment attachment =
      CreateDatabase(mapped.Path, static_cast<unsigned>(pageSize), "SYSDBA", forcedWrites);
  // Creating leaves an attachment open; it is closed here, so the caller connects separately.
  Detach(attachment);
}

void ExecuteSqlScript(TFDConnection& connection, const String& script) {
  for (const String& statement : SplitSqlScript(script)) connection.ExecSQL(statement);
}

void ExecuteSqlScriptFile(TFDConnection& connection, const std::filesystem::path& scriptFile) {
  std::ifstream in(scriptFile, std::ios::binary);
  if (!in) throw EFDException(u"Cannot read the script " + Utf8ToString(scriptFile.string()));
  std::ostringstream text;
  text << in.rdbuf();
  std::string bytes = text.str();
  // The mark must go before decoding, or it would become part of the first statement. Binary mode
  // keeps the bytes as they are in the file.
  if (bytes.starts_with(kUtf8Mark)) bytes.erase(0, kUtf8Mark.size());
  ExecuteSqlScript(connection, Utf8ToString(bytes));
}
