#include "platform/win/FileHolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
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
  if (lock.Kind == "->") return false;
  in >> mode >> access >> lock.Pid >> lock.File >> start;
  if (!in) return false;
  lock.Start = std::strtoll(start.c_str(), nullptr, 10);
  return true;
}

// The file as the kernel names it in a lock: device in hexadecimal, then the inode.
std::string LockFileName(dev_t device, ino_t inode) {
  char text[64];
  std::snprintf(text, sizeof text, "%02x:%02x:%llu", major(device), minor(device),
                static_cast<unsigned long long>(inode));
  return text;
}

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
void ReadOpenLocks(const std::string& pid, const char* fd, const std::string& file, TFileHolder& holder) {
  std::ifstream info("/proc/" + pid + "/fdinfo/" + fd);
  TFileOpen open;
  constexpr std::string_view kPrefix = "lock:";
  for (std::string line; std::getline(info, line);) {
    TLockLine lock;
    if (!line.starts_with(kPrefix) || !ParseLock(line.substr(kPrefix.size()), lock) || lock.File != file) continue;
    if (IsProcessLock(lock)) {
      holder.HoldsProcessLock = true;
    } else {
      open.LockStarts.push_back(lock.Start);
    }
  }
  holder.Opens.push_back(std::move(open));
}

// The descriptions of the file that the process has open; none when its descriptors are
// closed to this process or it is gone.
void ReadOpens(const std::string& pid, dev_t device, ino_t inode, const std::string& file,
               std::map<pid_t, TFileHolder>& holders) {
  const TDescriptor fds(::open(("/proc/" + pid + "/fd").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fds.Get() < 0) return;
  const int readFd = ::dup(fds.Get());
  const TDir dir(readFd < 0 ? nullptr : ::fdopendir(readFd));
  if (!dir) {
    if (readFd >= 0) ::close(readFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    struct stat info {};
    if (entry->d_name[0] == '.' || ::fstatat(fds.Get(), entry->d_name, &info, 0) != 0) continue;
    if (info.st_dev != device || info.st_ino != inode) continue;
    TFileHolder& holder = holders[static_cast<pid_t>(std::atoi(pid.c_str()))];
    ReadOpenLocks(pid, entry->d_name, file, holder);
  }
}

}  // namespace

std::vector<TFileHolder> FileHolders(dev_t device, ino_t inode) {
  const std::string file = LockFileName(device, inode);
  const std::string self = std::to_string(::getpid());
  std::map<pid_t, TFileHolder> holders;
  if (const TDir proc(::opendir("/proc")); proc) {
    while (const dirent* entry = ::readdir(proc.get())) {
      const std::string pid = entry->d_name;
      if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
      ReadOpens(pid, device, inode, file, holders);
    }
  }
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    TLockLine lock;
    if (!ParseLock(line, lock) || lock.File != file || !IsProcessLock(lock)) continue;
    const pid_t pid = lock.Pid > 0 ? static_cast<pid_t>(lock.Pid) : 0;
    if (std::to_string(pid) == self) continue;
    holders[pid].HoldsProcessLock = true;
  }
  std::vector<TFileHolder> found;
  for (auto& [pid, holder] : holders) {
    holder.Pid = pid;
    if (pid > 0) {
      holder.Owner = ProcessOwner(std::to_string(pid));
      holder.Name = ProcessName(std::to_string(pid));
    }
    found.push_back(std::move(holder));
  }
  return found;
}
