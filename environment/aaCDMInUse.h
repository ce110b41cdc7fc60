#pragma once
// The client data manager's guard against programs that have a client's database open: held
// on a folder's files while they are stored, replaced or removed.

#include <memory>

#include "platform/rtl/Types.h"
#include "platform/win/FolderFilesHold.h"

// Reads every file below Folder and denies writing them: no program attaches a database there
// meanwhile (an attach writes). Null, with the last error ERROR_SHARING_VIOLATION, while a
// program has one attached or another open writes a file there.
std::unique_ptr<TFolderFilesHold> HoldAgainstWriters(const String& Folder);
