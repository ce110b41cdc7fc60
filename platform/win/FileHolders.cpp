/*
 * Finds who holds a file by joining two views of /proc, with the file identified by device and
 * inode rather than by path. FileHolders first walks the processes, recording each open
 * descriptor's locks and any companion mapping, then reads /proc/locks to add holders whose
 * descriptors could not be read. Both passes fill one map keyed by process id, and owner and name
 * are looked up at the end. A process may exit at any point; what can no longer be read is left
 * out or keeps its default.
 */
#include "platform/win/FileHolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/win/Descriptor.h"

namespace {

struct TDirCloser {
  void operator()(DIR* dir) const noexcept { closedir(dir); }
};
using TDir = std::unique_ptr<DIR, TDirCloser>;

// A lock as the kernel lists it: "1: FLOCK  ADVISORY  READ 1636 fe:00:10952939 0 EOF".
struct TLockLine {
  std::string Kind;
  long long Pid = 0;
  std::string File;
  long long Start = 0;
};

// False for a line of a waiter ("1: -> FLOCK …"), which holds nothing yet.
bool ParseLock(const std::string& line, TLockLine& lock) {
  std::istringstream in(line);
  std::string id;
  std::string mode;
  std::string access;
  std::string start;
  in >> id >> lock.Kind;
  // A waiter's line has the arrow where the kind would stand, which shifts the later fields by
  // one, so it is dropped before they are read.
  if (lock.Kind == "->") return false;
  in >> mode >> access >> lock.Pid >> lock.File >> start;
  // A line with too few fields, or with a process id that is no number, leaves the stream failed
  // and is rejected.
  if (!in) return false;
  lock.Start = std::strtoll(start.c_str(), nullptr, 10);
  return true;
}

// The file as the kernel names it in a lock: device in hexadecimal, then the inode.
std::string LockFileName(dev_t device, ino_t inode) {
  char text[64];
  // The result is compared as text, so it must match the kernel's spelling: major 254, minor 0 and
  // inode 10952939 give "fe:00:10952939".
  std::snprintf(text, sizeof text, "%02x:%02x:%llu", major(device), minor(device),
                static_cast<unsigned long long>(inode));
  return text;
}

// An OFDLCK belongs to an open file description, not to a process, so its start is kept with that
// description instead of setting HoldsProcessLock.
bool IsProcessLock(const TLockLine& lock) { return lock.Kind != "OFDLCK"; }

uid_t ProcessOwner(const std::string& pid) {
  struct stat info {};
  return ::stat(("/proc/" + pid).c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

std::string ProcessName(const std::string& pid) {
  std::ifstream comm("/proc/" + pid + "/comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The locks of one description, from its fdinfo.
void ReadOpenLocks(const std::string& pid, const char* fd, const std::string& lockName, TFileHolder& holder) {
  std::ifstream info("/proc/" + pid + "/fdinfo/" + fd);
  TFileOpen open;
  constexpr std::string_view kPrefix = "lock:";
  for (std::string line; std::getline(info, line);) {
    TLockLine lock;
    // The rest of the line after "lock:" has the layout of a /proc/locks line, so ParseLock serves
    // both; it skips the blank in front.
    if (!line.starts_with(kPrefix) || !ParseLock(line.substr(kPrefix.size()), lock) || lock.File != lockName) continue;
    if (IsProcessLock(lock)) {
      holder.HoldsProcessLock = true;
    } else {
      open.LockStarts.push_back(lock.Start);
    }
  }
  // Added even when no lock was found: ReadOpens takes an empty Opens to mean that the process
  // does not have the file open.
  holder.Opens.push_back(std::move(open));
}

bool IsFile(const struct stat& info, TFileId file) {
  return info.st_dev == file.Device && info.st_ino == file.Inode;
}

// Whether the process has one of the files, named as the kernel names them, mapped.
bool MapsOneOf(const std::string& pid, const std::set<std::string>& names) {
  if (names.empty()) return false;
  std::ifstream maps("/proc/" + pid + "/maps");
  for (std::string line; std::getline(maps, line);) {
    std::istringstream in(line);
    std::string range;
    std::string rights;
    std::string offset;
    std::string device;
    std::string inode;
    in >> range >> rights >> offset >> device >> inode;
    // maps prints the device as two hexadecimal numbers and the inode in decimal, so joining them
    // with a colon gives the form LockFileName builds.
    if (names.contains(device + ":" + inode)) return true;
  }
  return false;
}

// Calls found with the name of each descriptor of the process that has the file open; nothing
// when its descriptors are closed to this process or it is gone.
void ForEachDescriptorOf(const std::string& pid, TFileId file, const std::function<void(const char*)>& found) {
  const TDescriptor fds(::open(("/proc/" + pid + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fds.Get() < 0) return;
  // closedir also closes the descriptor handed to fdopendir, so the stream gets a duplicate and
  // fds stays open for the fstatat calls below.
  const int readFd = ::dup(fds.Get());
  const TDir dir(readFd < 0 ? nullptr : ::fdopendir(readFd));
  if (!dir) {
    // A failed fdopendir does not take over the descriptor, so it is still closed here.
    if (readFd >= 0) ::close(readFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    struct stat info {};
    // Flags of 0 make fstatat follow the /proc link to the open file itself, so a file since
    // renamed or deleted is still recognised. A descriptor closed meanwhile fails here and is
    // skipped.
    if (entry->d_name[0] == '.' || ::fstatat(fds.Get(), entry->d_name, &info, 0) != 0) continue;
    if (IsFile(info, file)) found(entry->d_name);
  }
}

// The descriptions of the file that the process has open, and whether it maps a companion.
void ReadOpens(const std::string& pid, TFileId file, const std::set<std::string>& companions,
               const std::string& lockName, std::map<pid_t, TFileHolder>& holders) {
  TFileHolder holder;
  ForEachDescriptorOf(pid, file, [&](const char* fd) { ReadOpenLocks(pid, fd, lockName, holder); });
  // Leaving before the map is touched keeps processes without the file out of the result, and
  // spares reading their maps.
  if (holder.Opens.empty()) return;
  holder.MapsCompanion = MapsOneOf(pid, companions);
  holders[static_cast<pid_t>(std::atoi(pid.c_str()))] = std::move(holder);
}

}  // namespace

std::vector<TFileHolder> FileHolders(TFileId file, const std::vector<TFileId>& companions) {
  const std::string lockName = LockFileName(file.Device, file.Inode);
  std::set<std::string> companionNames;
  for (const TFileId companion : companions) companionNames.insert(LockFileName(companion.Device, companion.Inode));
  const std::string self = std::to_string(::getpid());
  std::map<pid_t, TFileHolder> holders;
  if (const TDir proc(::opendir("/proc")); proc) {
    while (const dirent* entry = ::readdir(proc.get())) {
      const std::string pid = entry->d_name;
      // Only all-digit names in /proc are processes.
      if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
      ReadOpens(pid, file, companionNames, lockName, holders);
    }
  }
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    TLockLine lock;
    // OFD locks are passed over here; they are recorded only through the fdinfo of a descriptor
    // that could be read.
    if (!ParseLock(line, lock) || lock.File != lockName || !IsProcessLock(lock)) continue;
    // Ids of zero or below all become 0, so such locks share a single entry however many there
    // are.
    const pid_t pid = lock.Pid > 0 ? static_cast<pid_t>(lock.Pid) : 0;
    if (std::to_string(pid) == self) continue;
    // Indexing marks the entry of the first pass or creates a new one, whose Opens then stays
    // empty.
    holders[pid].HoldsProcessLock = true;
  }
  std::vector<TFileHolder> found;
  // The map iterates by ascending key, which gives the result its order by process id.
  for (auto& [pid, holder] : holders) {
    holder.Pid = pid;
    // Pid 0 stands for no process under /proc, so its owner stays -1 and its name empty.
    if (pid > 0) {
      holder.Owner = ProcessOwner(std::to_string(pid));
      holder.Name = ProcessName(std::to_string(pid));
    }
    found.push_back(std::move(holder));
  }
  return found;
}

std::vector<int> OwnDescriptorsOf(TFileId file) {
  std::vector<int> descriptors;
  // Going through "self" gives this process's own descriptors, which FileHolders leaves out.
  ForEachDescriptorOf("self", file, [&](const char* fd) { descriptors.push_back(std::atoi(fd)); });
  return descriptors;
}
