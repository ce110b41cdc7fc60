// Writes the suite's resource library "ZEL3SS1.DLL" (a data file, see platform/libs/Zel3Ss1.h)
// with the standard animation clips drawn for the project:
//   make_resource_library FILE
// The tests' copy is tests/fixtures/ZEL3SS1.DLL; an installation keeps it in the bin folder.

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/libs/Zel3Ss1.h"
#include "platform/rtl/Cp932.h"
#include "platform/vcl/AviClips.h"
#include "platform/win/ModuleResource.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_resource_library FILE\n");
    return 2;
  }
  std::vector<TBundledResource> resources;
  for (Integer number : StandardAviNumbers()) {
    resources.push_back({"AVI", StringToAnsi(ResourceNumberName(number)), EncodeAviClip(*DrawStandardAviClip(number))});
  }
  std::ofstream file(argv[1], std::ios::binary);
  file << WriteResourceBundle(resources);
  return file.good() ? 0 : 1;
}
