#include "platform/db/DatabaseFileCheck.h"

#include <firebird/Interface.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/db/DatabaseError.h"
#include "platform/win/NewEntryMode.h"

namespace {

// A shared folder's member files carry the folder's group.
bool OfTheFolderGroup(const std::filesystem::path& file, const struct stat& status) {
  const std::filesystem::path folder = file.parent_path();
  struct stat folderStatus{};
  return IsGroupFolder(folder) && ::stat(folder.c_str(), &folderStatus) == 0 && folderStatus.st_gid == status.st_gid;
}

}  // namespace

void CheckDatabaseFile(const std::filesystem::path& file) {
  struct stat status{};
  if (::lstat(file.c_str(), &status) != 0) return;
  if (S_ISREG(status.st_mode) && (status.st_uid == ::geteuid() || OfTheFolderGroup(file, status))) return;
  throw EFDDBEngineException(u"The database " + Utf8ToString(file.string()) +
                                 u" is not a regular file of this user's own or of its shared folder's group",
                             static_cast<Integer>(isc_io_error), -902,
                             {static_cast<Integer>(isc_io_error), static_cast<Integer>(isc_io_open_err)});
}
