#pragma once
// The suite's resource library "ZEL3SS1.DLL", built in as a library of resources only: it has
// no entries, and its resources are read as data from the file the library was loaded from
// (so it is found only where such a file lies). The file is a bundle of our own format:
//
//   "ZEL3SS1" 0x1A, then the number of resources (32 bits), then per resource: the type and
//   the name (a 16-bit length and that many ASCII bytes each), the size (32 bits) and the
//   bytes. Numbers are little-endian.
//
// A damaged or truncated bundle holds no resources.

#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/Types.h"

inline constexpr char16_t Zel3Ss1Name[] = u"ZEL3SS1.DLL";

struct TBundledResource {
  std::string Type;
  std::string Name;
  std::string Bytes;
};

std::string WriteResourceBundle(const std::vector<TBundledResource>& resources);
// All resources of a bundle; nullopt when the bytes are no whole bundle.
std::optional<std::vector<TBundledResource>> ReadResourceBundle(const std::string& bundle);

void RegisterZel3Ss1();
