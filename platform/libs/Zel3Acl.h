#pragma once
// The maker's access-control library "Zel3Acl.DLL", built in. ZEL_AddAce grants the suite's
// access entry on a folder; Linux folders have no access-control entries to add, so it
// succeeds (0) for every existing folder, and gives ERROR_PATH_NOT_FOUND (3) for a missing
// one or no path at all. Found only where a file "Zel3Acl.DLL" lies.

#include "platform/rtl/Types.h"

inline constexpr char16_t Zel3AclName[] = u"Zel3Acl.DLL";

// The folder path in code page 932; 0 on success.
using TZelAddAce = Integer(const char* path);

void RegisterZel3Acl();
