#pragma once
// A user's private group: one that holds no account but its owner's, neither as a member nor
// as an account's own group, as systems that give each user a group of their own make it.
// Its write permission grants no one else anything.

#include <sys/types.h>

// Whether group holds no account but owner's; a group that the system cannot look up (none by
// that id, or its directory service failing) counts as holding others.
bool IsPrivateGroup(gid_t group, uid_t owner);
