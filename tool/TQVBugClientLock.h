#pragma once
// One repair at a time on a client: the tool holds a file beside the client's database open
// without sharing for as long as it runs, and deletes it as it lets go. The lock belongs to
// the open file, so the kernel gives it up when its holder ends, however it ends, and a killed
// tool never blocks the next.

#include <memory>

#include "platform/rtl/Types.h"
#include "platform/win/WinFile.h"

class TRepairClientLock {
 public:
  // Takes the lock of the client database under DataPath: ERROR_SUCCESS when taken, and when
  // the data folder has no database folder to hold it (the repair run then reports that folder
  // as it does today); ERROR_SHARING_VIOLATION while another process holds it; otherwise the
  // error that keeps its file from being created, which leaves the client unguarded.
  Cardinal Acquire(const String& DataPath);
  // The lock's file under DataPath.
  static String FileName(const String& DataPath);

 private:
  std::unique_ptr<TWinFile> FFile;
};
