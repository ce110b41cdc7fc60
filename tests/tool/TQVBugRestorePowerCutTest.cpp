// The repair run against a power cut right after it ended: the disk holds every repaired slip,
// or the mark that the run did not finish beside its log, whatever the database's forced
// writes (the sample's database has them off).

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/Prefix.h"
#include "tests/fixtures/PowerCutDisk.h"
#include "tests/fixtures/SampleInstallation.h"
#include "tests/fixtures/TestDatabase.h"
#include "tests/tool/RepairToolTest.h"

namespace {

using namespace fixtures;
using namespace repair_test;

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

}  // namespace
