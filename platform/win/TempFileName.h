#pragma once
// The system's temporary-file names: prefix (its first three characters), four hexadecimal
// digits and ".TMP" in a folder.

#include "platform/rtl/Types.h"

// With unique 0 the digits are drawn until a new file of that name could be created
// exclusively (the file stays); otherwise they are unique's low 16 bits and nothing is
// created. Returns the number used, 0 with the last error set on failure.
Cardinal GetTempFileName(const String& pathName, const String& prefixString, Cardinal unique, String& tempFileName);
