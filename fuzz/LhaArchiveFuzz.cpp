// The archiver on a fuzzed archive: the member list, the count, both checks and extraction
// with and without folders. The answers must agree with each other, and nothing may appear
// outside the extraction folder.

#include <filesystem>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "platform/libs/LhaArchive.h"
#include "platform/libs/Unlha32.h"
#include "platform/win/Library.h"

namespace fs = std::filesystem;

namespace {

// Every entry of drive C: but the extraction folder.
std::size_t EntriesOutside(const fs::path& drive, const fs::path& folder) {
  std::size_t count = 0;
  for (auto it = fs::recursive_directory_iterator(drive); it != fs::recursive_directory_iterator(); ++it) {
    if (it->path() == folder) {
      it.disable_recursion_pending();
      continue;
    }
    ++count;
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const String archive = WriteFuzzFile("fuzz.lzh", std::string(reinterpret_cast<const char*>(bytes), size));
  static const HMODULE module = LoadLibrary(Unlha32Name);
  static auto* const unlha = GetProcAddressAs<TUnlha>(module, "Unlha");
  static auto* const check = GetProcAddressAs<TUnlhaCheckArchive>(module, "UnlhaCheckArchive");
  static auto* const count = GetProcAddressAs<TUnlhaGetFileCount>(module, "UnlhaGetFileCount");
  const fs::path drive = MapWindowsPath(u"C:\\").Path;
  const fs::path folder = drive / "x";
  fs::remove_all(folder);
  const std::size_t outside = EntriesOutside(drive, folder);

  const auto members = ReadLhaMembers(archive);
  const int counted = count("C:\\fuzz.lzh");
  if (counted != (members ? static_cast<int>(members->size()) : -1)) InvariantFailed("count and member list differ");
  if (check("C:\\fuzz.lzh", 1) != members.has_value()) InvariantFailed("check and member list differ");
  const bool whole = check("C:\\fuzz.lzh", 2);
  if (whole && !members) InvariantFailed("full check passes an unreadable archive");
  const int folders = unlha(0, "x -c1 \"C:\\fuzz.lzh\" \"C:\\x\\in\\\"", nullptr, 0);
  const int flat = unlha(0, "e -c1 \"C:\\fuzz.lzh\" \"C:\\x\\flat\\\" \"*.*\"", nullptr, 0);
  if (!members && (folders == 0 || flat == 0)) InvariantFailed("an unreadable archive was extracted");
  if (EntriesOutside(drive, folder) != outside) InvariantFailed("something was written outside the folder");
  return 0;
}
