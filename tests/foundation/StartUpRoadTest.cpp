// The repair tool's start-up checks on a fixture installation: its main application is
// installed, at least of version 201601, and its process runs.

#include <gtest/gtest.h>

#include "foundation/aaAppIf.h"
#include "foundation/aaComFolder.h"
#include "foundation/aaVer.h"
#include "foundation/ssPrcInf.h"
#include "platform/win/FileOperations.h"
#include "tests/fixtures/DiVadiGuard.h"
#include "tests/fixtures/SuiteInstallation.h"

namespace {

using namespace fixtures;

class StartUpRoadTest : public ::testing::Test {
 protected:
  // FSuite is a member and so exists before SetUp runs; the common folder object is created with
  // the fixture installation already in place.
  void SetUp() override { TaaCommonFolder::CreateObject(); }

  static TComponentPtr<TaaAppInfo> MainApplication() {
    auto info = MakeComponent<TaaAppInfo>(nullptr);
    info->SetProgramID(MainProgramID);
    return info;
  }

  static bool MainProcessRuns() {
    TssProcessInfo process;
    process.SetExeName(u"DiVadi.exe");
    return process.isAlive();
  }

  TSuiteInstallation FSuite;
};

TEST_F(StartUpRoadTest, TheInstalledMainApplicationPassesEveryCheck) {
  TSuiteInstallation::InstallMainApplication(u"2016年01月版");
  const auto info = MainApplication();
  ASSERT_TRUE(info->IsInstalled());
  EXPECT_EQ(info->Version().VersionString(), u"2016年01月版");
  EXPECT_GE(info->Version().Compare(TaaVersion(u"201601")), 0);
  EXPECT_EQ(info->AppDir(), MainAppFolder);

  const TDiVadiGuard guard;
  TStandInProcess process(FSuite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe");
  EXPECT_TRUE(MainProcessRuns());
  process.Stop();
  // A new TssProcessInfo is made for each question, so the stop is seen at once.
  EXPECT_FALSE(MainProcessRuns());
}

TEST_F(StartUpRoadTest, AnOlderOrMissingMainApplicationFails) {
  TSuiteInstallation::InstallMainApplication(u"2015年12月版");
  const auto info = MainApplication();
  // Being installed and being new enough are separate answers: December 2015 is installed but
  // compares below 201601.
  EXPECT_TRUE(info->IsInstalled());
  EXPECT_LT(info->Version().Compare(TaaVersion(u"201601")), 0);

  ASSERT_TRUE(DeleteFile(MainExeName));
  // The same info object notices the deletion, so the installed state is looked up again and not
  // remembered.
  EXPECT_FALSE(info->IsInstalled());
}

}  // namespace
