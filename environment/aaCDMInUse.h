#pragma once
// The client data manager's guard against programs that have a client's database open: held
// on a folder's files while they are stored, replaced or removed; and its check that a database
// of the working data is whole enough to store.

#include <memory>

#include "platform/rtl/Types.h"
#include "platform/win/FolderFilesHold.h"

// Reads every file below Folder and denies writing them: no program attaches a database there
// meanwhile (an attach writes). Null, with the last error ERROR_SHARING_VIOLATION, while a
// program has one attached or another open writes a file there.
std::unique_ptr<TFolderFilesHold> HoldAgainstWriters(const String& Folder);

// The first database file below Folder (a name ending in ".KFB", as the suite names its
// databases) that a power cut or a cut copy left so that no engine opens it: empty, zeros on its
// first kilobyte, or the engine's header over a file that is not a whole number of its pages.
// Empty when there is none. Reads the head of each; links are not followed.
String FindBrokenDatabase(const String& Folder);
