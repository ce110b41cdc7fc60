#include "platform/win/PrivateGroup.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Calls lookUp(data, size) on buffer, grown until the entry fits: an entry that the buffer
// cut short (ERANGE) would hide members or accounts. The entry's strings lie in buffer.
template <class TLookUp>
int LookUpEntry(std::vector<char>& buffer, TLookUp lookUp) {
  if (buffer.empty()) {
    const long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    buffer.resize(size > 0 ? static_cast<std::size_t>(size) * 4 : 16384);
  }
  int result = 0;
  while ((result = lookUp(buffer.data(), buffer.size())) == ERANGE) buffer.resize(buffer.size() * 2);
  return result;
}

// The members named in the group's entry. A group that cannot be looked up may hold anyone.
bool MembersAreOwner(gid_t group, uid_t owner) {
  std::vector<char> buffer;
  struct group entry{};
  struct group* found = nullptr;
  const int error = LookUpEntry(buffer, [&](char* data, std::size_t size) {
    return ::getgrgid_r(group, &entry, data, size, &found);
  });
  if (error != 0 || found == nullptr) return false;
  std::vector<char> userBuffer;
  for (char** member = entry.gr_mem; *member != nullptr; ++member) {
    struct passwd user{};
    struct passwd* known = nullptr;
    const int userError = LookUpEntry(userBuffer, [&](char* data, std::size_t size) {
      return ::getpwnam_r(*member, &user, data, size, &known);
    });
    if (userError != 0 || known == nullptr || user.pw_uid != owner) return false;
  }
  return true;
}

// The accounts whose own group it is. An entry too long for the buffer is read again, into a
// larger one.
bool OnlyOwnerHasItAsOwnGroup(gid_t group, uid_t owner) {
  std::vector<char> buffer;
  struct passwd user{};
  struct passwd* next = nullptr;
  bool alone = true;
  ::setpwent();
  while (alone && LookUpEntry(buffer, [&](char* data, std::size_t size) {
                    return ::getpwent_r(&user, data, size, &next);
                  }) == 0 && next != nullptr) {
    alone = user.pw_gid != group || user.pw_uid == owner;
  }
  ::endpwent();
  return alone;
}

}  // namespace

bool IsPrivateGroup(gid_t group, uid_t owner) {
  return MembersAreOwner(group, owner) && OnlyOwnerHasItAsOwnGroup(group, owner);
}
