#pragma once
// Loading a library from the suite's bin folder.

#include "platform/rtl/Types.h"
#include "platform/win/Library.h"

// Loads CommonFolder's bin folder + "\" + Name, else Name through the system's search; the
// module handle, or 0 when neither loads.
HMODULE LoadLibraryFromBin(const String& Name);
