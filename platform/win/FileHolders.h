#pragma once
// The processes that hold a file, as the kernel lists them: those that have it open (the
// descriptors under /proc/<pid>/fd of every process this one may look into: its user's, or
// every process for root) and those that hold a lock on it (/proc/locks, which every user may
// read). This process is left out.
//
// A Windows program under Wine holds its files through Wine's server, which has them open as
// itself; an engine holds the database file open and locked by the process that runs it.

#include <sys/types.h>

#include <string>
#include <vector>

// A file by its identity.
struct TFileId {
  dev_t Device = 0;
  ino_t Inode = 0;
};

// One open file description of the file: the first bytes of the open-file-description locks
// it carries.
struct TFileOpen {
  std::vector<long long> LockStarts;
};

struct TFileHolder {
  pid_t Pid = 0;
  // The owner of the process (of /proc/<pid>); -1 when it went before it was looked at.
  uid_t Owner = static_cast<uid_t>(-1);
  // Its command's name, as the kernel keeps it (cut to 15 bytes).
  std::string Name;
  // Its descriptions of the file; none when it was seen by a lock alone, since its descriptors
  // are closed to this process.
  std::vector<TFileOpen> Opens;
  // Whether it holds a lock of the whole file (flock) or a byte lock of its own (POSIX).
  bool HoldsProcessLock = false;
  // Whether it has one of the companion files asked about mapped into its memory (as an engine
  // maps the files of its lock table); a file that a process only inherited open is not.
  bool MapsCompanion = false;
};

// The holders of file, in the order of their ids, each with whether it also has one of the
// companions mapped. A lock of a process that this process cannot name (one of another pid
// namespace) counts as a holder of pid 0.
std::vector<TFileHolder> FileHolders(TFileId file, const std::vector<TFileId>& companions = {});

// The descriptors of this process that have file open.
std::vector<int> OwnDescriptorsOf(TFileId file);
