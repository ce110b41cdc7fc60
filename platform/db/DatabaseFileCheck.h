#pragma once
// Only a regular file of the user's own is opened as a database (or, in a group's shared
// folder, a regular file of that group): the engine opens the file by name and follows a link,
// so a link put in the database's place by someone who may write the folder would have the
// program write a database of its target's instead. Windows programs meet no such link.

#include <filesystem>

// Raises EFDDBEngineException with the engine's codes of a file that does not open (isc_io_error,
// isc_io_open_err) when the name leads to anything else; a name that leads nowhere is left
// to the engine's own error.
void CheckDatabaseFile(const std::filesystem::path& file);
