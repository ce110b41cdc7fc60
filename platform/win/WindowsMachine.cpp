/*
 * Turns a mode word of the run-time library into the access, share and disposition arguments of a
 * Windows open, and hands that opener to the library.
 */
#include "platform/win/WindowsMachine.h"

#include "platform/rtl/Exception.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"

namespace {

Cardinal ShareOf(Word mode) {
  switch (ShareOfMode(mode)) {
    case fmShareDenyWrite:
      return FILE_SHARE_READ;
    case fmShareDenyRead:
      return FILE_SHARE_WRITE;
    case fmShareDenyNone:
      return FILE_SHARE_READ | FILE_SHARE_WRITE;
    default:
      return 0;
  }
}

Cardinal AccessOf(Word mode) {
  if (IsCreateMode(mode)) return GENERIC_READ | GENERIC_WRITE;
  switch (AccessOfMode(mode)) {
    case fmOpenWrite:
      return GENERIC_WRITE;
    case fmOpenReadWrite:
      return GENERIC_READ | GENERIC_WRITE;
    // An access value not listed above opens for reading only.
    default:
      return GENERIC_READ;
  }
}

}  // namespace

void InstallWindowsMachine() { SetFileOpener(OpenWindowsFile); }

std::unique_ptr<TFileHandle> OpenWindowsFile(const String& fileName, Word mode) {
  const Cardinal disposition = IsCreateMode(mode) ? CREATE_ALWAYS : OPEN_EXISTING;
  std::unique_ptr<TWinFile> file = CreateFile(fileName, AccessOf(mode), ShareOf(mode), disposition);
  // RaiseLastOSError reads the thread's last error, so no other system call may come between the
  // failed open and this line.
  if (!file) RaiseLastOSError();
  return file;
}
