/*
 * Decides from a file's type, owner and group whether it may be opened as a database, and
 * otherwise raises an error that carries the engine's own codes.
 */
#include "platform/db/DatabaseFileCheck.h"

#include <firebird/Interface.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/db/DatabaseError.h"
#include "platform/win/NewEntryMode.h"

namespace {

// A shared folder's member files carry the folder's group.
bool OfTheFolderGroup(const std::filesystem::path& file, const struct stat& status) {
  // A path without a folder part gives an empty folder, whose stat fails, so the answer is then
  // false.
  const std::filesystem::path folder = file.parent_path();
  struct stat folderStatus{};
  return IsGroupFolder(folder) && ::stat(folder.c_str(), &folderStatus) == 0 && folderStatus.st_gid == status.st_gid;
}

// The account's name, or its number when it has none.
String AccountName(uid_t user) {
  std::vector<char> buffer(4096);
  struct passwd entry{};
  struct passwd* found = nullptr;
  // The entry's strings live in buffer, so the name is converted before returning. A failed
  // lookup, even for lack of room, falls back to the number.
  if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return Utf8ToString(std::to_string(user));
  }
  return Utf8ToString(found->pw_name);
}

}  // namespace

void CheckDatabaseFile(const std::filesystem::path& file) {
  struct stat status{};
  // lstat looks at the link itself, so a symbolic link fails the regular-file test below whatever
  // it points to.
  if (::lstat(file.c_str(), &status) != 0) return;
  if (S_ISREG(status.st_mode) && (status.st_uid == ::geteuid() || OfTheFolderGroup(file, status))) return;
  const String refused = u"The database " + Utf8ToString(file.string()) +
                         u" is not a regular file of this user's own or of its shared folder's group";
  std::vector<Integer> codes = {static_cast<Integer>(isc_io_error), static_cast<Integer>(isc_io_open_err)};
  // The type is tested first, so the owner error is raised only for regular files.
  if (!S_ISREG(status.st_mode)) throw EFDDBEngineException(refused, codes.front(), -902, codes);
  const String owner = AccountName(status.st_uid);
  throw EFDDatabaseOwnerError(refused + u": it belongs to " + owner, owner, std::move(codes));
}
