#include "environment/aaCDMInUse.h"

#include "platform/win/ShareMode.h"

std::unique_ptr<TFolderFilesHold> HoldAgainstWriters(const String& Folder) {
  return TFolderFilesHold::Take(Folder, kShareRead, kShareRead | kShareDelete);
}
