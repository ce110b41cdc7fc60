#pragma once
// Shared pieces of the file tests: a fresh prefix per test and small Linux-side helpers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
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

// Gives process environment variables test values (nullopt removes one) and puts the old
// values back when it goes.
class TEnvironmentOverride {
 public:
  void Set(const std::string& name, const std::optional<std::string>& value) {
    if (!FSaved.contains(name)) {
      const char* old = std::getenv(name.c_str());
      FSaved[name] = old == nullptr ? std::nullopt : std::optional<std::string>(old);
    }
    Apply(name, value);
  }
  ~TEnvironmentOverride() {
    for (const auto& [name, value] : FSaved) Apply(name, value);
  }

 private:
  static void Apply(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name.c_str());
    }
  }
  std::map<std::string, std::optional<std::string>> FSaved;
};

// Each test runs in its own prefix, with C: mapped, the current folder C:\ and no fault armed.
class TPrefixTest : public ::testing::Test {
 protected:
  fs::path OnC(const std::string& relative) const { return FPrefix.DriveC() / relative; }

  TTemporaryPrefix FPrefix;
  TFaultScope FFaults;
};
