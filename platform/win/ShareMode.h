#pragma once
// Windows share modes among processes, kept as open-file-description locks (F_OFD_SETLK) on
// reserved byte ranges far beyond any real data of the file:
//
//   one range per right (read, write, delete) that an open HOLDS, and
//   one range per right that an open DENIES (does not share),
//
// each taken as a shared lock, so that any number of opens may hold the same right or deny it.
// An open conflicts when it wants a right that a living open denies, or denies a right that a
// living open holds; it finds out by asking for an exclusive lock on the opposite range
// (F_OFD_GETLK), which only locks of other open descriptions can block. The locks live as long
// as the descriptor they are taken on and vanish with it, also when a process dies.
//
// Taking the own locks first and testing afterwards closes the race between two opens: when
// both run at once, at least one of them sees the other and backs off. An open that neither
// reads, writes nor deletes takes no part, as on Windows. A child forked without exec shares
// the descriptions it inherited, and so their rights, as an inherited handle does.

#include <memory>

#include "platform/rtl/Types.h"

// Rights, as the share-mode bits of the system's calls spell them.
constexpr Cardinal kShareRead = 0x1;
constexpr Cardinal kShareWrite = 0x2;
constexpr Cardinal kShareDelete = 0x4;

class TShareLock {
 public:
  // Records that an open of the file behind fileFd (a descriptor in any mode, even O_PATH; it
  // is not taken over) holds the rights `access` and shares only `share` (both of k* bits).
  // The lock keeps a read descriptor of its own on the same file, which carries the locks.
  // Null with the last error ERROR_SHARING_VIOLATION when that conflicts with another open.
  static std::unique_ptr<TShareLock> Acquire(int fileFd, Cardinal access, Cardinal share);

  ~TShareLock();
  TShareLock(const TShareLock&) = delete;
  TShareLock& operator=(const TShareLock&) = delete;

 private:
  explicit TShareLock(int fd) : FFd(fd) {}
  int FFd;
};
