#pragma once
// Shared pieces of the file tests: a fresh prefix per test and small Linux-side helpers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win/FileFaults.h"
#include "platform/win/Prefix.h"

namespace fs = std::filesystem;

inline void WriteLinuxFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadLinuxFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each test runs in its own prefix, with C: mapped, the current folder C:\ and no fault armed.
class TPrefixTest : public ::testing::Test {
 protected:
  fs::path OnC(const std::string& relative) const { return FPrefix.DriveC() / relative; }

  TTemporaryPrefix FPrefix;
  TFaultScope FFaults;
};
