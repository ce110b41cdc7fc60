/*
 * Turns an office code and a client code into one file name in the temporary folder and holds that
 * file open as the lock.
 */
#include "tool/TQVBugClientLock.h"

#include "platform/win/Environment.h"
#include "platform/win/FileUtils.h"
#include "platform/win/WinError.h"

namespace {

constexpr char16_t LockFilePrefix[] = u"TQVBugRestore_";
constexpr char16_t LockFileExt[] = u".lck";

// A code as part of a file name: what a file name cannot hold becomes "_".
String NamePart(const String& Code) {
  String part = Code;
  for (char16_t& c : part) {
    // "A/1" becomes "A_1"; control characters are replaced too.
    if (c < u' ' || String(u"\\/:*?\"<>|").find(c) != String::npos) c = u'_';
  }
  return part;
}

}  // namespace

Cardinal TRepairClientLock::Acquire(const String& AoCode, const String& ClCode) {
  const String fileName = FileName(AoCode, ClCode);
  ForceDirectories(ExtractFileDir(fileName));
  // Share mode 0 makes a second open fail while FFile keeps this one; closing it deletes the file.
  FFile = CreateLockFile(fileName, GENERIC_READ | GENERIC_WRITE, 0, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE);
  return FFile != nullptr ? ERROR_SUCCESS : GetLastError();
}

String TRepairClientLock::FileName(const String& AoCode, const String& ClCode) {
  return GetTempPath() + LockFilePrefix + NamePart(AoCode) + u"_" + NamePart(ClCode) + LockFileExt;
}
