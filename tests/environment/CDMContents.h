#pragma once
// What the tests of the client data manager compare: the files of a folder with their bytes,
// copies of folder trees outside the Windows layer, and archive members made in memory.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/libs/LhaArchive.h"
#include "platform/win/PathMap.h"

namespace environment_test {

// The working data of a folder: every file below it but the check-out marker at its top, with
// its bytes.
using TContents = std::map<std::string, std::string>;

inline std::filesystem::path LinuxOf(const String& windows) { return MapWindowsPath(windows).Path; }

inline std::string LinuxBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline TContents Contents(const String& folder) {
  namespace fs = std::filesystem;
  TContents contents;
  const fs::path root = LinuxOf(folder);
  if (!fs::exists(root)) return contents;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = fs::relative(entry.path(), root).generic_string();
    if (name != "ssAbort.ini") contents[name] = LinuxBytes(entry.path());
  }
  return contents;
}

// Replaces to by a copy of from (links copied as links); only removes to when from is missing.
inline void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to) {
  namespace fs = std::filesystem;
  fs::remove_all(to);
  if (!fs::exists(from)) return;
  fs::create_directories(to.parent_path());
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// A stored member of that name holding text.
inline TLhaMember TextMember(const std::string& name, const std::string& text) {
  return PackLhaMember(name, std::vector<std::uint8_t>(text.begin(), text.end()), 0x20, 1450000000);
}

}  // namespace environment_test
