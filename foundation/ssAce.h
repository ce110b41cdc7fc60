#pragma once
// Granting the suite's access-control entry on a folder through the maker's access-control
// library "Zel3Acl.DLL".

#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"

RTL_EXCEPTION(ErrAce, Exception);

// True when there is nothing to grant (not the NT family, or a drive that is not NTFS); on
// NTFS the result of the library's ZEL_AddAce (True for 0). False for an empty Path on the NT
// family. A library or entry that cannot be had raises ErrAce.
bool AddAceToFolder(const String& Path);
