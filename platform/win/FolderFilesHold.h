#pragma once
// Share modes held on every file below a folder at once, as opens of each file by CreateFile
// would hold them, for as long as the hold lives (ShareMode.h): an operation on the whole
// folder keeps out what would conflict with it meanwhile, and fails when something that
// conflicts is open already.

#include <memory>
#include <vector>

#include "platform/rtl/Types.h"

class TShareLock;

class TFolderFilesHold {
 public:
  // Holds the rights access and shares only share (ShareMode.h's bits) on every regular file
  // below folder (a Windows path), in its sub-folders too; links are not followed. Null with
  // ERROR_SHARING_VIOLATION when an open of any of them conflicts; a missing folder gives an
  // empty hold.
  static std::unique_ptr<TFolderFilesHold> Take(const String& folder, Cardinal access, Cardinal share);

  ~TFolderFilesHold();
  TFolderFilesHold(const TFolderFilesHold&) = delete;
  TFolderFilesHold& operator=(const TFolderFilesHold&) = delete;

 private:
  TFolderFilesHold() = default;
  std::vector<std::unique_ptr<TShareLock>> FLocks;
};
