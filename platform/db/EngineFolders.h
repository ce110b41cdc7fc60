#pragma once
// The two folders the embedded engine works in.
//
// The root (FIREBIRD) is the user's own: it links the system's plugins, character sets and
// messages and holds the layer's firebird.conf. It lies in $XDG_RUNTIME_DIR when that is a
// folder of this user's alone, else in the user's cache folder ($XDG_CACHE_HOME, else
// ~/.cache); never under a fixed name in a shared folder, which another user could take first.
//
// The lock table (FIREBIRD_LOCK) is one folder for the whole machine. Engines in SuperClassic
// mode see each other's locks on a database only through the same folder: one with a folder
// of its own would write beside the others unseen. So every process that opens a database,
// whoever runs it and whatever its temporary folder, takes this one. The machine's setup
// makes it, owned by root with the group kSharedLockGroup and mode 3770: only root and the
// group's members enter it, the files made in it belong to the group, and no member removes
// or replaces another's file.

#include <filesystem>

#include "platform/db/DatabaseError.h"
#include "platform/rtl/Exception.h"

inline constexpr const char* kSharedLockFolder = "/var/lib/fdembed";
inline constexpr const char* kSharedLockGroup = "fdembed";

// A folder of the engine that is missing, unsafe or closed to this process.
class EFDEngineFolderError : public EFDException {
 public:
  EFDEngineFolderError(String message, std::filesystem::path folder)
      : EFDException(std::move(message)), FFolder(std::move(folder)) {}
  const std::filesystem::path& Folder() const { return FFolder; }

 private:
  std::filesystem::path FFolder;
};

// Raises EFDEngineFolderError, saying what is wrong, when folder is not made as the setup
// makes the lock table's folder (a folder, not a link; owner root; the group kSharedLockGroup;
// mode 3770), when this process is neither root nor of that group, or when an entry in it is
// anything but a regular file with one link, so that the engine follows no link or FIFO
// another member put there.
void CheckSharedLockFolder(const std::filesystem::path& folder);

// The folder for the engine's root, made 0700 when missing. Raises EFDEngineFolderError when
// it, or the folder it lies in, is not this user's own.
std::filesystem::path PrivateRootFolder();
