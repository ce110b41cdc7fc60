#pragma once
// One repair at a time on a client: the tool holds a file named after the client open without
// sharing for as long as it runs, and deletes it as it lets go. The file lies in the machine's
// temporary folder, never among the client's data, so the client data manager of the main
// application packs and removes that data while the tool waits. The lock belongs to the open
// file, so the kernel gives it up when its holder ends, however it ends, and a killed tool never
// blocks the next.

#include <memory>

#include "platform/rtl/Types.h"
#include "platform/win/WinFile.h"

class TRepairClientLock {
 public:
  // Takes the lock of the client of the office AoCode with the code ClCode: ERROR_SUCCESS when
  // taken; ERROR_SHARING_VIOLATION while another process holds it; otherwise the error that
  // keeps its file from being created.
  Cardinal Acquire(const String& AoCode, const String& ClCode);
  // The lock's file of that client.
  static String FileName(const String& AoCode, const String& ClCode);

 private:
  std::unique_ptr<TWinFile> FFile;
};
