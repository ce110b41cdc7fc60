// The repair run against a power cut right after it ended and inside its final flush: the disk
// holds every repaired slip, or the mark that the run did not finish beside a log that names
// every slip the database holds repaired, and the database opens, whatever the database's
// forced writes (the sample's database has them off).

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/rtl/Convert.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/Prefix.h"
#include "tests/fixtures/PowerCutDisk.h"
#include "tests/fixtures/SampleInstallation.h"
#include "tests/fixtures/TestDatabase.h"
#include "tests/tool/RepairToolTest.h"
#include "tool/TQVBugRestoreMain.h"

namespace {

using namespace fixtures;
using namespace repair_test;

std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool HeaderForcedWrites(const String& database) {
  TFDConnection connection;
  PointConnection(connection, database);
  return connection.ForcedWrites();
}

TEST_F(RepairToolTest, ARunThatEndedIsOnTheDiskOrMarkedUnfinished) {
  Install();
  StartMainApplication();
  TPowerCutDisk disk(MapWindowsPath(ClientDataPath).Path, FSuite.Prefix().MakeFolder("power_cut"));
  if (!disk.Unavailable().empty()) GTEST_SKIP() << "no disk to cut the power of: " << disk.Unavailable();
  const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
  disk.MakeDurable();
  const TRun run = RunTool();
  ASSERT_EQ(run.ExitCode, 0) << BoxTexts(run);
  ASSERT_FALSE(FileExists(String(ClientDataPath) + u"\\trn\\QBugLog1.unfinished"));

  MapDrive(u'P', disk.Cut());
  if (FileExists(u"P:\\trn\\QBugLog1.unfinished")) return;
  ExpectRepairedSlips(slipsBefore, u"P:\\Trn\\Y40DATA.KFB");
}

// The system writes a file's dirty pages back in the file's order: the power is cut after each
// page of the database that the run changed has reached the disk, up to the last. Every such
// disk holds a database that opens and passes the engine's validation, under the mark, with a
// log naming every slip it holds repaired; the header's forced writes are off after the run, as
// before.
TEST_F(RepairToolTest, APowerCutInsideTheFinalFlushLeavesADatabaseThatOpens) {
  Install();
  StartMainApplication();
  const String database = YearDatabasePath(ClientDataPath);
  ASSERT_FALSE(HeaderForcedWrites(database));
  TPowerCutDisk disk(MapWindowsPath(ClientDataPath).Path, FSuite.Prefix().MakeFolder("power_cut"));
  if (!disk.Unavailable().empty()) GTEST_SKIP() << "no disk to cut the power of: " << disk.Unavailable();
  const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
  const std::filesystem::path file = MapWindowsPath(database).Path;
  disk.MakeDurable();
  const std::string before = FileBytes(file);

  std::vector<std::filesystem::path> cuts;
  TfmRestoreMain::BeforeDatabaseFlush = [&] {
    const std::string now = FileBytes(file);
    const std::size_t page = static_cast<unsigned char>(now[16]) | (static_cast<unsigned char>(now[17]) << 8);
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    for (std::size_t at = 0; at < now.size(); at += page) {
      if (at + page <= before.size() && now.compare(at, page, before, at, page) == 0) continue;
      ::sync_file_range(fd, 0, static_cast<off64_t>(at + page),
                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
      cuts.push_back(disk.Cut());
    }
    ::close(fd);
  };
  const TRun run = RunTool();
  TfmRestoreMain::BeforeDatabaseFlush = nullptr;
  ASSERT_EQ(run.ExitCode, 0) << BoxTexts(run);
  ASSERT_FALSE(cuts.empty());
  EXPECT_FALSE(HeaderForcedWrites(database));

  for (std::size_t i = 0; i < cuts.size(); ++i) {
    SCOPED_TRACE("cut after the changed page " + std::to_string(i + 1) + " of " + std::to_string(cuts.size()));
    MapDrive(u'P', cuts[i]);
    const String cutDatabase = u"P:\\Trn\\Y40DATA.KFB";
    const auto [exitCode, output] = ValidateDatabaseFile(cutDatabase);
    ASSERT_EQ(exitCode, 0) << output;
    ASSERT_EQ(output.find("rror"), std::string::npos) << output;
    EXPECT_TRUE(FileExists(u"P:\\trn\\QBugLog1.unfinished"));
    const std::optional<std::string> log = WindowsFileText(u"P:\\trn\\QBugLog1");
    for (const auto& [id, row] : Rows(u"SAGENSEN", u"ID", cutDatabase)) {
      const auto repaired = SampleRepairedCodes().find(StrToInt(id));
      if (repaired == SampleRepairedCodes().end()) continue;
      if (Column(row, u"SAGENSEN", u"JUSHOTOWNCD", cutDatabase) != IntToStr(repaired->second.first)) continue;
      const std::string expected = StringToUtf8(ExpectedEmployeeLog({repaired->first}));
      const std::string line = expected.substr(expected.find("\r\n") + 2);
      EXPECT_NE(log.value_or("").find(line), std::string::npos) << "slip " << StringToUtf8(id) << " unlogged";
    }
  }
}

// A run leaves the header's forced writes as they were before it; a run cut after it set them
// left them on with its mark noting them off, and the next run puts them back.
TEST_F(RepairToolTest, TheHeadersForcedWritesAreAsBeforeTheRun) {
  const struct {
    const char* Name;
    bool On;
    const char* Mark;
    bool After;
  } cases[] = {
      {"forced writes on", true, nullptr, true},
      {"left on by a cut run", true, "ForcedWrites=False\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSuiteInstallation suite;
    Install();
    StartMainApplication();
    const String database = YearDatabasePath(ClientDataPath);
    {
      TFDConnection setting;
      PointConnection(setting, database);
      setting.Params().SetValue(u"ForcedWrites", c.On ? u"True" : u"False");
      setting.Open();
    }
    const String mark = String(ClientDataPath) + u"\\trn\\QBugLog1.unfinished";
    if (c.Mark != nullptr) TSuiteInstallation::WriteFile(mark, c.Mark);
    const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
    const TRun run = RunTool();
    ASSERT_EQ(run.ExitCode, 0) << BoxTexts(run);
    EXPECT_EQ(HeaderForcedWrites(database), c.After);
    EXPECT_FALSE(FileExists(mark));
    ExpectRepairedSlips(slipsBefore);
    FMainApp.reset();
  }
}

}  // namespace
