#pragma once
// The two folders the embedded engine works in, both the user's own.
//
// The root (FIREBIRD) links the system's plugins, character sets and messages and holds the
// layer's firebird.conf. It lies in $XDG_RUNTIME_DIR when that is a folder of this user's
// alone, else in the user's cache folder ($XDG_CACHE_HOME, else ~/.cache), else, for a home that
// is not there, in the shared temporary folder as the lock table of such an account.
//
// The lock table (FIREBIRD_LOCK) is one folder for each user, found from the user's account
// and never from the environment, so that all programs of the user meet in it whatever their
// HOME or temporary folder: <home>/.cache/fdembed-lock, the home as the account names it. A
// home or a cache folder counts as the user's where nobody else may change it: the user's, or
// a link of the user's in a folder nobody else may change to a folder of the user's, and
// writable by no one else (a private group's write grants no one anything, PrivateGroup.h).
// For an account without such a home the table lies in the shared temporary folder, in
// fdembed-lock-<uid>, or where another user took that name first, in the first folder of the
// user's own named fdembed-lock-<uid>.XXXXXX; a program with a temporary folder of its own (a
// service's, a sandbox's) then has a table of its own, and the database file's guard
// (DatabaseFileGuard.h) keeps engines of two tables apart as it keeps two users' apart. The
// engine opens its files there by name, so no other user may enter it.

#include <chrono>
#include <filesystem>

#include "platform/db/DatabaseError.h"
#include "platform/rtl/Exception.h"

// Why a folder of the engine cannot be used.
enum class TEngineFolderCause {
  // It is missing and cannot be made.
  efCannotMake,
  // Something else than a folder has its name.
  efNotAFolder,
  // Another user owns it.
  efOtherOwner,
  // It is a link where the engine takes none.
  efLink,
  // It is a link to a folder of another user's, or one that another user may change.
  efLinkToOthers,
  // Its group, which holds accounts other than the user's, may write it.
  efGroupMayWrite,
  // Everyone may write it.
  efAnyoneMayWrite,
  // Others may enter it.
  efOthersMayEnter
};

// A folder of the engine that is missing, unsafe or closed to this process.
class EFDEngineFolderError : public EFDException {
 public:
  EFDEngineFolderError(String message, std::filesystem::path folder, TEngineFolderCause cause)
      : EFDException(std::move(message)), FFolder(std::move(folder)), FCause(cause) {}
  const std::filesystem::path& Folder() const { return FFolder; }
  TEngineFolderCause Cause() const { return FCause; }

 private:
  std::filesystem::path FFolder;
  TEngineFolderCause FCause;
};

// The folder for the engine's root, made 0700 when missing: in the runtime folder, else in the
// cache folder, else (for a home that is not there) in the shared temporary folder as the
// lock folder of such an account is. Raises EFDEngineFolderError when it, or the folder it
// lies in, is not this user's own.
std::filesystem::path PrivateRootFolder();

// This user's lock folder, made 0700 when missing. Raises EFDEngineFolderError when it is a
// link, another's, or open to anyone else, or when the cache folder it lies in may be changed
// by someone else.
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
