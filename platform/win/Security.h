#pragma once
// Security identifiers and the groups of the current process's access token. Linux has no
// tokens: the token holds the groups Windows gives a user who logged on at the machine
// (Everyone, Users, Interactive, Authenticated Users), and Administrators when the process
// runs as root or belongs to the "sudo", "wheel" or "admin" group.

#include <initializer_list>
#include <vector>

#include "platform/rtl/Types.h"

struct TSidIdentifierAuthority {
  Byte Value[6];
  bool operator==(const TSidIdentifierAuthority&) const = default;
};

constexpr TSidIdentifierAuthority SECURITY_WORLD_SID_AUTHORITY{{0, 0, 0, 0, 0, 1}};
constexpr TSidIdentifierAuthority SECURITY_NT_AUTHORITY{{0, 0, 0, 0, 0, 5}};

constexpr Cardinal SECURITY_WORLD_RID = 0;
constexpr Cardinal SECURITY_INTERACTIVE_RID = 4;
constexpr Cardinal SECURITY_AUTHENTICATED_USER_RID = 11;
constexpr Cardinal SECURITY_BUILTIN_DOMAIN_RID = 32;
constexpr Cardinal DOMAIN_ALIAS_RID_ADMINS = 544;
constexpr Cardinal DOMAIN_ALIAS_RID_USERS = 545;

// A security identifier as a value: what the system's AllocateAndInitializeSid builds and
// EqualSid compares.
struct TSid {
  TSidIdentifierAuthority IdentifierAuthority;
  std::vector<Cardinal> SubAuthorities;
  bool operator==(const TSid&) const = default;
};

TSid MakeSid(const TSidIdentifierAuthority& authority, std::initializer_list<Cardinal> subAuthorities);

// The group list of the current process's token.
std::vector<TSid> CurrentTokenGroups();
