#include "tool/TQVBugClientLock.h"

#include "platform/win/FileUtils.h"
#include "platform/win/WinError.h"

namespace {

constexpr char16_t LockFileName[] = u"Trn\\TQVBugRestore.lck";

}  // namespace

bool TRepairClientLock::Acquire(const String& DataPath) {
  FFile = CreateFile(IncludeTrailingPathDelimiter(DataPath) + LockFileName, GENERIC_READ | GENERIC_WRITE, 0,
                     OPEN_ALWAYS);
  return FFile != nullptr || GetLastError() != ERROR_SHARING_VIOLATION;
}
