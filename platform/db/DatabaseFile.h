#pragma once
// Making database files and running DDL scripts on them: for tests, and for setting up an
// installation's empty databases.

#include <filesystem>

#include "platform/db/Connection.h"
#include "platform/rtl/Types.h"

// Creates a new empty database file at the Windows path: the page size, default character set
// UTF8, dialect 3, owner SYSDBA. Forced writes flush every commit to the disk; a test's
// throw-away database does without. An existing file, or a missing folder, is the engine's
// error.
void CreateDatabaseFile(const String& databasePath, Integer pageSize = 8192,
                        bool forcedWrites = true);

// Runs the statements of a script (SplitSqlScript) one after another, each committed on its
// own; the first failure stops the script with the engine's error.
void ExecuteSqlScript(TFDConnection& connection, const String& script);
// The same for a script file in UTF-8 (a byte-order mark is skipped).
void ExecuteSqlScriptFile(TFDConnection& connection, const std::filesystem::path& scriptFile);
