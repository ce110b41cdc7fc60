/*
 * Builds the process's group list afresh on each call: four fixed SIDs, then the Administrators
 * alias if the effective user or a group name qualifies.
 */
#include "platform/win/Security.h"

#include <grp.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr const char* kAdministratorGroups[] = {"sudo", "wheel", "admin"};

bool IsAdministratorGroup(gid_t group) {
  // The entry lies in static storage that a later getgrgid may overwrite, so its name is compared
  // at once; a group without an entry doesn't count.
  const struct group* entry = ::getgrgid(group);
  if (entry == nullptr || entry->gr_name == nullptr) return false;
  for (const char* name : kAdministratorGroups) {
    if (std::strcmp(entry->gr_name, name) == 0) return true;
  }
  return false;
}

bool IsAdministrator() {
  if (::geteuid() == 0) return true;
  // POSIX leaves open whether getgroups includes the effective group, hence the separate check.
  if (IsAdministratorGroup(::getegid())) return true;
  // Size 0 only asks for the count.
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  std::vector<gid_t> groups(static_cast<std::size_t>(count));
  const int read = ::getgroups(count, groups.data());
  // A failed second call gives -1, so the loop is skipped.
  for (int i = 0; i < read; ++i) {
    if (IsAdministratorGroup(groups[static_cast<std::size_t>(i)])) return true;
  }
  return false;
}

}  // namespace

TSid MakeSid(const TSidIdentifierAuthority& authority, std::initializer_list<Cardinal> subAuthorities) {
  return TSid{authority, std::vector<Cardinal>(subAuthorities)};
}

std::vector<TSid> CurrentTokenGroups() {
  std::vector<TSid> groups{
      MakeSid(SECURITY_WORLD_SID_AUTHORITY, {SECURITY_WORLD_RID}),
      MakeSid(SECURITY_NT_AUTHORITY, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS}),
      MakeSid(SECURITY_NT_AUTHORITY, {SECURITY_INTERACTIVE_RID}),
      MakeSid(SECURITY_NT_AUTHORITY, {SECURITY_AUTHENTICATED_USER_RID}),
  };
  if (IsAdministrator()) {
    // S-1-5-32-544.
    groups.push_back(MakeSid(SECURITY_NT_AUTHORITY, {SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS}));
  }
  return groups;
}
