/*
 * Tries the bin folder first, so a copy there wins over the system's search.
 */
#include "foundation/ssLoadLib.h"

#include "foundation/ssComFolder.h"

HMODULE LoadLibraryFromBin(const String& Name) {
  const HMODULE module = LoadLibrary(CommonFolder()->BinFolder() + u"\\" + Name);
  if (module != 0) return module;
  return LoadLibrary(Name);
}
