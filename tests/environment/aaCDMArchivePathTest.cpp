// A check-out of a client whose stored archive was made to leave the working folder: whatever
// its members' names, nothing lands outside Trn, and the harmless members arrive there.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include "environment/aaCDM.h"
#include "environment/aaCDMError.h"
#include "platform/win/PathMap.h"
#include "tests/environment/CDMClient.h"
#include "tests/environment/EnvironmentTest.h"
#include "tests/platform/libs/LhaCrafted.h"

namespace {

namespace fs = std::filesystem;
using environment_test::EnvironmentTest;
using environment_test::NewClient;
using lha_test::FilesBelow;
using lha_test::TFiles;

// The files of the prefix and of drive D: outside the folder skip, by their full Linux paths.
TFiles FilesOutside(const std::vector<fs::path>& roots, const fs::path& skip) {
  TFiles files;
  for (const fs::path& root : roots) {
    for (const auto& [name, bytes] : FilesBelow(root, skip)) files[(root / name).string()] = bytes;
  }
  return files;
}

// The files the check-out itself writes or rewrites outside Trn: its control and log files, and
// the archives of the members it could not write, kept for the next check-in.
bool IsManagersOwn(const fs::path& file, const fs::path& kept) {
  static const std::set<std::string> names{"CLDTCTRL", "CLDTCTRL._@#", "CDMStart.ini", "CDMError.ini"};
  const auto [keptEnd, fileAt] = std::mismatch(kept.begin(), kept.end(), file.begin(), file.end());
  return names.contains(file.filename().string()) || keptEnd == kept.end();
}

TEST_F(EnvironmentTest, ACheckOutKeepsEveryMemberInsideTheWorkingFolder) {
  for (const lha_test::TPathCase& c : lha_test::PathCases()) {
    auto data = NewClient(u"D:");
    Put(data->KakunouDir() + u"\\Org\\ZELDT.lzh", c.Archive());
    const fs::path trn = MapWindowsPath(data->DataDir()).Path;
    const fs::path kept = MapWindowsPath(data->KakunouDir() + u"\\Kept").Path;
    const std::vector<fs::path> roots{Suite.Prefix().Root(), DriveD};
    const TFiles before = FilesOutside(roots, trn);
    bool checkedOut = false;
    try {
      data->CheckOut();
      checkedOut = true;
    } catch (const ECDMError& error) {
      // A link's fate in the manager is its own; every other case is checked out.
      EXPECT_EQ(c.FlatCode, LHA_ERROR_LINK_MEMBER) << c.Label << ": " << environment_test::Utf8(error.Message());
    }
    for (const auto& [file, bytes] : FilesOutside(roots, trn)) {
      const auto old = before.find(file);
      EXPECT_TRUE((old != before.end() && old->second == bytes) || IsManagersOwn(file, kept)) << c.Label << ": " << file;
    }
    if (!checkedOut) continue;
    TFiles inside = FilesBelow(trn);
    inside.erase("ssAbort.ini");
    if (c.FlatCode == LHA_ERROR_LINK_MEMBER) {
      EXPECT_EQ(inside["ok.txt"], "ok") << c.Label;
      continue;
    }
    TFiles expected = c.CheckedOut.value_or(c.Flat);
    expected["ok.txt"] = "ok";
    EXPECT_EQ(inside, expected) << c.Label;
  }
}

}  // namespace
