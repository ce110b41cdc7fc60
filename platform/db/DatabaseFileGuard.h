#pragma once
// What the layer holds on a database file while the engine has it attached.
//
// The share modes that an engine's open of the file holds on Windows: reading and writing,
// shared with others who read and write, deleting denied. The layer's other opens see them
// (ShareMode.h): an open that denies writing (a packer's, a copy's) and a delete, a
// replacement or the rename of a folder above the file fail with ERROR_SHARING_VIOLATION,
// while further attaches, which share both, go on.
//
// And the user: each user's engines keep their lock table in a folder of the user's own
// (EngineFolders.h), so engines of two users must never have one file at once. Each guard
// takes a shared lock on a byte of the file far beyond any data, at an offset given by its
// user's id, and then looks whether any other user's byte is locked; taking first and looking
// afterwards, of two users attaching at once at least one sees the other and is refused.
//
// All these locks are open-file-description locks, gone with the process that held them; none
// of them waits.

#include <firebird/Interface.h>

#include <filesystem>
#include <memory>

#include "platform/win/Descriptor.h"

class TShareLock;

class TDatabaseFileGuard {
 public:
  // The guard for an attach of file. Raises EFDDBEngineException with the engine's code of a
  // file that another engine holds (isc_already_opened) while a program of another user has
  // it attached, or an open of the layer does not share reading and writing or holds the
  // right to delete it. A file that cannot be opened for reading, or is no regular file, gets
  // an empty guard: the engine's attach gives its own error.
  static std::unique_ptr<TDatabaseFileGuard> Take(const std::filesystem::path& file);

  ~TDatabaseFileGuard();
  TDatabaseFileGuard(const TDatabaseFileGuard&) = delete;
  TDatabaseFileGuard& operator=(const TDatabaseFileGuard&) = delete;

 private:
  TDatabaseFileGuard(int fd, std::unique_ptr<TShareLock> share);
  TDescriptor FFd;
  std::unique_ptr<TShareLock> FShare;
};

// The guard lives as long as the attachment: kept when it is made, released after its detach.
void KeepDatabaseFileGuard(const Firebird::IAttachment* attachment, std::unique_ptr<TDatabaseFileGuard> guard);
void ReleaseDatabaseFileGuard(const Firebird::IAttachment* attachment);
