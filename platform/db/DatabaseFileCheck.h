#pragma once
// Only a regular file of the user's own is opened as a database (or, in a group's shared
// folder, a regular file of that group): the engine opens the file by name and follows a link,
// so a link put in the database's place by someone who may write the folder would have the
// program write a database of its target's instead. Windows programs meet no such link.

#include <filesystem>
#include <utility>
#include <vector>

#include "platform/db/DatabaseError.h"
#include "platform/rtl/Types.h"

// A regular file of another account, refused as CheckDatabaseFile says; Owner is that account's
// name (its number when it has none).
class EFDDatabaseOwnerError : public EFDDBEngineException {
 public:
  EFDDatabaseOwnerError(String message, String owner, std::vector<Integer> codes)
      : EFDDBEngineException(std::move(message), codes.front(), -902, codes), FOwner(std::move(owner)) {}
  const String& Owner() const { return FOwner; }

 private:
  String FOwner;
};

// Raises EFDDBEngineException with the engine's codes of a file that does not open (isc_io_error,
// isc_io_open_err) when the name leads to anything else, EFDDatabaseOwnerError when it leads to
// another account's file; a name that leads nowhere is left to the engine's own error.
void CheckDatabaseFile(const std::filesystem::path& file);
