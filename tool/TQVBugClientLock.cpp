#include "tool/TQVBugClientLock.h"

#include "platform/win/FileUtils.h"
#include "platform/win/WinError.h"

namespace {

constexpr char16_t LockFileName[] = u"Trn\\TQVBugRestore.lck";

}  // namespace

bool TRepairClientLock::Acquire(const String& DataPath) {
  // The file goes with the lock: the client data manager would store it with the data.
  FFile = CreateFile(IncludeTrailingPathDelimiter(DataPath) + LockFileName, GENERIC_READ | GENERIC_WRITE, 0,
                     OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE);
  return FFile != nullptr || GetLastError() != ERROR_SHARING_VIOLATION;
}
