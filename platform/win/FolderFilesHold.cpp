/*
 * Walks a folder tree, takes a share lock on each regular file it can open and keeps the locks in
 * one object that releases them together.
 */
#include "platform/win/FolderFilesHold.h"

#include <fcntl.h>

#include <filesystem>
#include <system_error>

#include "platform/win/Descriptor.h"
#include "platform/win/PathMap.h"
#include "platform/win/ShareMode.h"
#include "platform/win/WinError.h"

namespace fs = std::filesystem;

// Defined here because destroying the locks needs the complete TShareLock from ShareMode.h.
TFolderFilesHold::~TFolderFilesHold() = default;

std::unique_ptr<TFolderFilesHold> TFolderFilesHold::Take(const String& folder, Cardinal access, Cardinal share) {
  std::unique_ptr<TFolderFilesHold> hold(new TFolderFilesHold());
  const TMappedPath mapped = MapWindowsPath(folder);
  std::error_code error;
  if (mapped.Error != ERROR_SUCCESS || !fs::is_directory(fs::symlink_status(mapped.Path, error))) return hold;
  for (fs::recursive_directory_iterator it(mapped.Path, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error) || it->is_symlink(error)) continue;
    // O_PATH gives a descriptor without opening the file for reading, so no read permission on it
    // is needed.
    const TDescriptor fd(::open(it->path().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Get() < 0) continue;
    std::unique_ptr<TShareLock> lock = TShareLock::Acquire(fd.Get(), access, share);
    // Leaving destroys hold and with it the locks taken so far.
    if (!lock) return nullptr;
    hold->FLocks.push_back(std::move(lock));
  }
  return hold;
}
