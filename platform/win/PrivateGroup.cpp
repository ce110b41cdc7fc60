#include "platform/win/PrivateGroup.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace {

std::vector<char> EntryBuffer() {
  const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  return std::vector<char>(size > 0 ? static_cast<std::size_t>(size) * 4 : 16384);
}

// The members named in the group's entry.
bool MembersAreOwner(gid_t group, uid_t owner) {
  std::vector<char> buffer = EntryBuffer();
  struct group entry{};
  struct group* found = nullptr;
  if (::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return true;
  for (char** member = entry.gr_mem; *member != nullptr; ++member) {
    std::vector<char> userBuffer = EntryBuffer();
    struct passwd user{};
    struct passwd* known = nullptr;
    if (::getpwnam_r(*member, &user, userBuffer.data(), userBuffer.size(), &known) != 0 || known == nullptr) {
      return false;
    }
    if (user.pw_uid != owner) return false;
  }
  return true;
}

// The accounts whose own group it is.
bool OnlyOwnerHasItAsOwnGroup(gid_t group, uid_t owner) {
  std::vector<char> buffer = EntryBuffer();
  struct passwd user{};
  struct passwd* next = nullptr;
  bool alone = true;
  ::setpwent();
  while (alone && ::getpwent_r(&user, buffer.data(), buffer.size(), &next) == 0 && next != nullptr) {
    alone = user.pw_gid != group || user.pw_uid == owner;
  }
  ::endpwent();
  return alone;
}

}  // namespace

bool IsPrivateGroup(gid_t group, uid_t owner) {
  return MembersAreOwner(group, owner) && OnlyOwnerHasItAsOwnGroup(group, owner);
}
