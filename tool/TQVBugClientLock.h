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
  // Takes the lock of the client database under DataPath. False only while another process
  // holds it: a data folder without its database folder takes nothing, and the repair run
  // reports that folder as it does today.
  bool Acquire(const String& DataPath);

 private:
  std::unique_ptr<TWinFile> FFile;
};
