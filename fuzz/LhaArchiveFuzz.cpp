// The archiver on a fuzzed archive: the member list, the count, both checks and extraction
// with and without folders. The answers must agree with each other, and no file outside the
// two extraction folders may appear, change or go: neither the archive itself nor the baits
// beside them and above them.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "fuzz/FuzzFiles.h"
#include "platform/libs/LhaArchive.h"
#include "platform/libs/Unlha32.h"
#include "platform/win/Library.h"

namespace fs = std::filesystem;

namespace {

// Every file and link of the drive but those below the folders, with its bytes (a link: its
// target).
std::map<fs::path, std::string> FilesOutside(const fs::path& drive, const std::set<fs::path>& folders) {
  std::map<fs::path, std::string> files;
  for (auto it = fs::recursive_directory_iterator(drive); it != fs::recursive_directory_iterator(); ++it) {
    if (folders.contains(it->path())) {
      it.disable_recursion_pending();
    } else if (it->is_symlink()) {
      files[it->path()] = "->" + fs::read_symlink(it->path()).string();
    } else if (it->is_regular_file()) {
      std::ifstream in(it->path(), std::ios::binary);
      files[it->path()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  const String archive = WriteFuzzFile("fuzz.lzh", std::string(reinterpret_cast<const char*>(bytes), size));
  static const HMODULE module = LoadLibrary(Unlha32Name);
  static auto* const unlha = GetProcAddressAs<TUnlha>(module, "Unlha");
  static auto* const check = GetProcAddressAs<TUnlhaCheckArchive>(module, "UnlhaCheckArchive");
  static auto* const count = GetProcAddressAs<TUnlhaGetFileCount>(module, "UnlhaGetFileCount");
  const fs::path drive = MapWindowsPath(u"C:\\").Path;
  const std::set<fs::path> folders{drive / "x" / "in", drive / "x" / "flat"};
  for (const fs::path& folder : folders) fs::remove_all(folder);
  WriteFuzzFile("bait.txt", "bait");
  WriteFuzzFile("x\\bait.txt", "bait");
  const auto outside = FilesOutside(drive, folders);

  const auto members = ReadLhaMembers(archive);
  const int counted = count("C:\\fuzz.lzh");
  if (counted != (members ? static_cast<int>(members->size()) : -1)) InvariantFailed("count and member list differ");
  if (check("C:\\fuzz.lzh", 1) != members.has_value()) InvariantFailed("check and member list differ");
  const bool whole = check("C:\\fuzz.lzh", 2);
  if (whole && !members) InvariantFailed("full check passes an unreadable archive");
  const int withFolders = unlha(0, "x -c1 \"C:\\fuzz.lzh\" \"C:\\x\\in\\\"", nullptr, 0);
  const int flat = unlha(0, "e -c1 \"C:\\fuzz.lzh\" \"C:\\x\\flat\\\" \"*.*\"", nullptr, 0);
  if (!members && (withFolders == 0 || flat == 0)) InvariantFailed("an unreadable archive was extracted");
  if (FilesOutside(drive, folders) != outside) InvariantFailed("a file outside the folders was written");
  return 0;
}
