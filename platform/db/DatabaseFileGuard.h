#pragma once
// What the layer holds on a database file while the engine has it attached.
//
// The share modes that an engine's open of the file holds on Windows: reading and writing,
// shared with others who read and write, deleting denied. The layer's other opens see them
// (ShareMode.h): an open that denies writing (a packer's, a copy's) and a delete, a
// replacement or the rename of a folder above the file fail with ERROR_SHARING_VIOLATION,
// while further attaches, which share both, go on.
//
// And the lock table: each user's engines keep their lock table in a folder of the user's own
// (EngineFolders.h), so engines of two users, or of two tables of one user, must never have
// one file at once. Each guard takes a shared lock on a byte of the file far beyond any data
// at an offset given by its user's id, and one at an offset given by its lock folder, and then
// looks whether any other user's byte or any other table's byte is locked; taking first and
// looking afterwards, of two programs attaching at once at least one sees the other and is
// refused. All these locks are open-file-description locks, gone with the process that held
// them; none of them waits.
//
// An engine that is not the layer's (another mode, another lock table, a Windows program's
// under Wine) takes none of these bytes, so the guard also looks at the processes that hold
// the file (FileHolders.h): before the attach, and again before every commit once the kernel
// has reported an open of the file (inotify) since the last look. Every holder must be a
// program on the same lock table: a process of this user that holds this table's byte, or an
// engine that maps a file of this lock folder (which a process that only inherited such a file
// open does not), or a program of this system that holds the layer's share modes on the file
// without any lock of an engine.

#include <firebird/Interface.h>

#include <filesystem>
#include <memory>

#include "platform/win/Descriptor.h"

class TShareLock;

class TDatabaseFileGuard {
 public:
  // The guard for an attach of file by an engine whose lock table is lockFolder. Raises
  // EFDDBEngineException with the engine's code of a file that another engine holds
  // (isc_already_opened) while a program of another user or of another lock table has it
  // attached, another process holds it, or an open of the layer does not share reading and
  // writing or holds the right to delete it. A file that cannot be opened for reading, or is
  // no regular file, gets an empty guard: the engine's attach gives its own error.
  static std::unique_ptr<TDatabaseFileGuard> Take(const std::filesystem::path& file,
                                                  const std::filesystem::path& lockFolder);

  ~TDatabaseFileGuard();
  TDatabaseFileGuard(const TDatabaseFileGuard&) = delete;
  TDatabaseFileGuard& operator=(const TDatabaseFileGuard&) = delete;

  // Raises the in-use error of Take when a process holds the file that is not a program of
  // this system on the same lock table.
  void RefuseOtherHolders() const;
  // Marks every descriptor of this process that has the file open close-on-exec: the engine
  // opens it without, and a program that a process of the system starts would otherwise hold
  // the file as a process outside the system.
  void KeepFromChildren() const;

 private:
  TDatabaseFileGuard(const std::filesystem::path& file, const std::filesystem::path& lockFolder, int fd,
                     long long tableMark);

  std::filesystem::path FFile;
  std::filesystem::path FLockFolder;
  TDescriptor FFd;
  long long FTableMark;
  std::unique_ptr<TShareLock> FShare;
  int FWatch = -1;
  bool FWatched = false;
};

// The guard lives as long as the attachment: kept when it is made, released after its detach.
void KeepDatabaseFileGuard(const Firebird::IAttachment* attachment, std::unique_ptr<TDatabaseFileGuard> guard);
void ReleaseDatabaseFileGuard(const Firebird::IAttachment* attachment);

// Raises the in-use error of Take when a process that is not a program of this system on the
// same lock table has opened a file that a kept guard guards. Cheap when the kernel reported
// no open of such a file since the last call.
void CheckDatabaseFileHolders();
