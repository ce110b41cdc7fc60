#pragma once
// What the process may really do with an entry, from the Linux permission check of its
// effective user (access lists do not exist here): read, write and execute (for a folder:
// list, add entries, pass through). A read-only entry is never writable, whoever runs.

#include "platform/rtl/Types.h"

struct TEffectiveAccess {
  bool Read = false;
  bool Write = false;
  bool Execute = false;
};

// False with the last error set when the entry does not exist.
bool GetEffectiveAccess(const String& path, TEffectiveAccess& access);
