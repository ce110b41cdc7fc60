// The client data manager against a power cut right after an operation answered: what the
// disk holds then (the journal committed, the data the operation did not flush lost) must be
// the state the operation reported, whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "environment/aaCDM.h"
#include "environment/aaCDMError.h"
#include "foundation/ssComFolder.h"
#include "tests/environment/CDMClient.h"
#include "tests/environment/CDMContents.h"
#include "tests/environment/EnvironmentTest.h"
#include "tests/fixtures/PowerCutDisk.h"

namespace {

namespace fs = std::filesystem;
using environment_test::EnvironmentTest;
using environment_test::LinuxBytes;
using environment_test::LinuxOf;
using environment_test::NewClient;

// Every entry below a folder: a file with its bytes, a folder with a trailing "/".
std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  if (!fs::exists(root)) return tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).generic_string();
    if (entry.is_directory()) {
      tree[name + "/"] = "";
    } else {
      tree[name] = LinuxBytes(entry.path());
    }
  }
  return tree;
}

// The names that differ between two trees, and how.
std::string Differences(const std::map<std::string, std::string>& want, const std::map<std::string, std::string>& got) {
  std::string text;
  for (const auto& [name, bytes] : want) {
    const auto found = got.find(name);
    if (found == got.end()) {
      text += "  missing: " + name + "\n";
    } else if (found->second != bytes) {
      text += "  " + name + ": " + std::to_string(found->second.size()) + " bytes instead of " +
              std::to_string(bytes.size()) + "\n";
    }
  }
  for (const auto& [name, bytes] : got) {
    if (!want.contains(name)) text += "  left: " + name + "\n";
  }
  return text;
}

// Bytes that no file system holds as a hole or a run of one value.
std::string Noise(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  return bytes;
}

class aaCDMPowerCutTest : public EnvironmentTest {
 protected:
  void SetUp() override {
    EnvironmentTest::SetUp();
    Disk.emplace(DriveD, Suite.Prefix().MakeFolder("power_cut"));
    if (!Disk->Unavailable().empty()) GTEST_SKIP() << "no disk to cut the power of: " << Disk->Unavailable();
  }

  // A client (the next sequence number) whose stored data a check-in made.
  std::unique_ptr<TaaCDMData> StoredClient(unsigned seed) {
    auto data = NewClient(u"D:");
    EXPECT_EQ(data->CheckOut(), 0);
    PutWork(*data, seed);
    EXPECT_EQ(data->CheckIn(), 0);
    return data;
  }
  void PutWork(const TaaCDMData& data, unsigned seed) {
    Put(data.DataDir() + u"\\Y40DATA.KFB", Noise(300000, seed));
    Put(data.DataDir() + u"\\A\\B\\deep.txt", Noise(5000, seed + 1));
    Put(data.DataDir() + u"\\_Normal\\plain.dat", Noise(20000, seed + 2));
  }

  // The operation on a disk that holds everything before it; then the power goes. The client
  // data on the disk are those the operation left, whole.
  template <class Operation>
  void ExpectTheCutKeepsEverything(Operation operation) {
    Disk->MakeDurable();
    operation();
    const fs::path live = LinuxOf(u"D:\\ZEL\\ZelDt");
    const auto want = Tree(live);
    const fs::path cut = Disk->Cut();
    const auto got = Tree(cut / fs::relative(live, DriveD));
    EXPECT_TRUE(got == want) << "after the cut:\n" << Differences(want, got);
  }

  std::optional<fixtures::TPowerCutDisk> Disk;
};

TEST_F(aaCDMPowerCutTest, ACheckOutThatAnsweredIsOnTheDisk) {
  auto data = StoredClient(1);
  ExpectTheCutKeepsEverything([&] { EXPECT_EQ(data->CheckOut(), 0); });
}

TEST_F(aaCDMPowerCutTest, ACheckInThatAnsweredIsOnTheDisk) {
  auto data = StoredClient(1);
  ASSERT_EQ(data->CheckOut(), 0);
  PutWork(*data, 7);
  ExpectTheCutKeepsEverything([&] { EXPECT_EQ(data->CheckIn(), 0); });
}

TEST_F(aaCDMPowerCutTest, ARenameThatAnsweredIsOnTheDisk) {
  auto data = StoredClient(1);
  ExpectTheCutKeepsEverything([&] { EXPECT_TRUE(data->Rename(u"", u"002", u"", u"")); });
}

TEST_F(aaCDMPowerCutTest, AnAssignDataThatAnsweredIsOnTheDisk) {
  auto source = StoredClient(1);
  auto target = StoredClient(7);
  ExpectTheCutKeepsEverything([&] { EXPECT_TRUE(target->AssignData(source.get())); });
}

// The error log's new line lasts as well (on a disk of its own under the log's folder).
TEST_F(aaCDMPowerCutTest, AnErrorLoggedIsOnTheDisk) {
  auto data = StoredClient(1);
  const String folder = CommonFolder()->GetDataFolder() + u"\\ErrorLog";
  fixtures::TPowerCutDisk logDisk(LinuxOf(folder), Suite.Prefix().MakeFolder("log_cut"));
  if (!logDisk.Unavailable().empty()) GTEST_SKIP() << "no disk to cut the power of: " << logDisk.Unavailable();
  logDisk.MakeDurable();
  EXPECT_THROW(data->CheckIn(), ECDMError);
  const std::string logged = LinuxBytes(LinuxOf(folder + u"\\CDMError.ini"));
  ASSERT_NE(logged.find("Process=CheckIn"), std::string::npos);
  EXPECT_EQ(LinuxBytes(logDisk.Cut() / "CDMError.ini"), logged);
}

}  // namespace
