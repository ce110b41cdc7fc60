#include "tool/TQVBugClientLock.h"

#include <algorithm>
#include <array>

#include "platform/win/FileUtils.h"
#include "platform/win/WinError.h"

namespace {

constexpr char16_t LockFileName[] = u"Trn\\TQVBugRestore.lck";

// The errors of a data folder without its database folder, or of a drive that is not there.
constexpr std::array<Cardinal, 3> NoDatabaseFolder = {ERROR_PATH_NOT_FOUND, ERROR_INVALID_DRIVE, ERROR_NOT_READY};

}  // namespace

Cardinal TRepairClientLock::Acquire(const String& DataPath) {
  // The file goes with the lock: the client data manager would store it with the data.
  FFile = CreateLockFile(FileName(DataPath), GENERIC_READ | GENERIC_WRITE, 0,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE);
  if (FFile != nullptr) return ERROR_SUCCESS;
  const Cardinal error = GetLastError();
  if (std::find(NoDatabaseFolder.begin(), NoDatabaseFolder.end(), error) != NoDatabaseFolder.end()) {
    return ERROR_SUCCESS;
  }
  return error;
}

String TRepairClientLock::FileName(const String& DataPath) {
  return IncludeTrailingPathDelimiter(DataPath) + LockFileName;
}
