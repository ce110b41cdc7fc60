/*
 * Picks the mode of a new entry by whether its parent folder, given by path or descriptor, carries
 * the set-group-id bit.
 */
#include "platform/win/NewEntryMode.h"

#include <sys/stat.h>

namespace {

// A failed stat counts as no group folder, which leads to the private modes 0600 and 0700.
bool HasGroupBit(int result, const struct stat& status) {
  return result == 0 && S_ISDIR(status.st_mode) && (status.st_mode & S_ISGID) != 0;
}

}  // namespace

bool IsGroupFolder(const std::filesystem::path& folder) {
  struct stat status{};
  const int result = ::stat(folder.c_str(), &status);
  return HasGroupBit(result, status);
}

bool IsGroupFolder(int folderFd) {
  struct stat status{};
  const int result = ::fstat(folderFd, &status);
  return HasGroupBit(result, status);
}

mode_t NewFileMode(bool inGroupFolder) { return inGroupFolder ? 0640 : 0600; }

// A group's folder passes its set-group-id bit on, as mkdir does there.
mode_t NewFolderMode(bool inGroupFolder) { return inGroupFolder ? 02750 : 0700; }
