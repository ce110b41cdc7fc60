#pragma once
// The two folders the embedded engine works in, both the user's own.
//
// The root (FIREBIRD) links the system's plugins, character sets and messages and holds the
// layer's firebird.conf. It lies in $XDG_RUNTIME_DIR when that is a folder of this user's
// alone, else in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache).
//
// The lock table (FIREBIRD_LOCK) is one folder for each user, found from the user's account
// and never from the environment, so that all programs of the user meet in it whatever their
// HOME or temporary folder: <home>/.cache/fdembed-lock, the home as the account names it;
// for an account without a home of its own, /tmp/fdembed-lock-<uid>. The engine opens its
// files there by name, so no other user may enter it. Programs of two users never share a
// table: the database file's guard (DatabaseFileGuard.h) keeps the second one out.

#include <chrono>
#include <filesystem>

#include "platform/db/DatabaseError.h"
#include "platform/rtl/Exception.h"

// A folder of the engine that is missing, unsafe or closed to this process.
class EFDEngineFolderError : public EFDException {
 public:
  EFDEngineFolderError(String message, std::filesystem::path folder)
      : EFDException(std::move(message)), FFolder(std::move(folder)) {}
  const std::filesystem::path& Folder() const { return FFolder; }

 private:
  std::filesystem::path FFolder;
};

// The folder for the engine's root, made 0700 when missing. Raises EFDEngineFolderError when
// it, or the folder it lies in, is not this user's own.
std::filesystem::path PrivateRootFolder();

// This user's lock folder, made 0700 when missing. Raises EFDEngineFolderError when it is a
// link, another's, or open to anyone else, or when a folder it lies in may be changed by
// someone else.
std::filesystem::path PrivateLockFolder();
// The same rule for an account whose home is home (empty: none) and a shared temporary folder
// (/tmp for PrivateLockFolder).
std::filesystem::path LockFolderFor(const std::filesystem::path& home, const std::filesystem::path& temporary);

// Removes what engines that ended without detaching (killed) left in the lock folder: the
// shared files that no engine holds, looked at under the engine's own lock of its start, so
// that none is being taken up meanwhile. Leaves everything when an engine holds that lock now.
void RemoveStaleLockFiles(const std::filesystem::path& folder);

// Whether the engine's lock of its start in the lock folder is free, or comes free within
// limit: an engine of the user's that hangs while it holds the lock would keep every attach
// waiting without end, since the engine waits for it without a limit.
bool EngineStartComesFree(const std::filesystem::path& folder, std::chrono::milliseconds limit);
