// The repair tool between a check-out and a check-in of the client's data, as the main
// application holds them around the tool's run: the client data manager unpacks the stored
// data, the tool repairs the working data, the check-in packs them again. The database is
// checked by the engine after each step, and the stored archive is read by the Debian lhasa.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "environment/aaCDM.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinError.h"
#include "tests/fixtures/SampleInstallation.h"
#include "tests/fixtures/SampleStoredClient.h"
#include "tests/fixtures/TestDatabase.h"
#include "tests/tool/RepairToolTest.h"
#include "tool/TQVBugClientLock.h"

namespace {

using namespace fixtures;
using namespace repair_test;

void ExpectSound(const String& database, const char* step) {
  const auto [exitCode, output] = ValidateDatabaseFile(database);
  EXPECT_EQ(exitCode, 0) << step << ": " << output;
  EXPECT_EQ(output.find("rror"), std::string::npos) << step << ": " << output;
}

// Every member of the archive, extracted by lhasa into a new folder; the names found there,
// in small letters: lhasa, as LHA tools on Unix do, writes an all-capital name of an archive
// made on DOS or Windows in small letters.
std::set<std::string> ExtractWithLhasa(const String& archive, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  const std::string command =
      "lhasa xqfw='" + folder.string() + "' '" + MapWindowsPath(archive).Path.string() + "' >/dev/null 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(StringToUtf8(LowerCase(Utf8ToString(entry.path().filename().string()))));
  }
  return names;
}

class CheckOutRepairCheckInTest : public RepairToolTest {};

TEST_F(CheckOutRepairCheckInTest, TheRepairOfCheckedOutDataIsCheckedInSound) {
  Install();
  const String storage = StoreSampleClient();
  StartMainApplication();
  const String database = YearDatabasePath(storage);

  TaaCDMData session(storage);
  ASSERT_EQ(session.CheckOut(), 0);
  ASSERT_TRUE(FileExists(database));
  ExpectSound(database, "checked out");
  const auto slipsBefore = Rows(u"SAGENSEN", u"ID", database);

  const TRun run = RunTool();
  EXPECT_EQ(run.ExitCode, 0) << BoxTexts(run);
  EXPECT_TRUE(run.Boxes.empty()) << BoxTexts(run);
  ASSERT_EQ(run.Summaries.size(), 1u);
  EXPECT_EQ(run.Summaries[0].SubMsg, u"[復旧ツール] エラーコード：0005");
  ExpectSound(database, "repaired");
  ExpectRepairedSlips(slipsBefore, database);
  const TRow client = Rows(u"KANYO", u"CD", database).at(u"1");
  EXPECT_EQ(Column(client, u"KANYO", u"SOUKATSURENDODIV", database), u"2");
  const String employeeLog = ExpectedEmployeeLog(SampleConsidered());
  EXPECT_TRUE(SameEmployeeLog(WindowsFileText(storage + u"\\Trn\\QBugLog1"), employeeLog));

  ASSERT_EQ(session.CheckIn(), 0);
  EXPECT_FALSE(DirectoryExists(session.DataDir()));
  EXPECT_FALSE(session.IsLocked());
  // The stored data are the working data of the run, and nothing of the tool's own besides.
  const String stored = u"C:\\Stored";
  const std::set<std::string> members =
      ExtractWithLhasa(storage + u"\\Org\\ZELDT.lzh", MapWindowsPath(u"C:\\").Path / "Stored");
  EXPECT_EQ(members, (std::set<std::string>{"qbuglog1", "y40data.kfb"}));
  ASSERT_TRUE(members.contains("y40data.kfb"));
  ExpectSound(stored + u"\\Y40DATA.KFB", "checked in");
  ExpectRepairedSlips(slipsBefore, stored + u"\\Y40DATA.KFB");
  EXPECT_TRUE(SameEmployeeLog(WindowsFileText(stored + u"\\QBugLog1"), employeeLog));
}

// The tool guards its client from its start to its exit, while its form waits too; the main
// application checks the client in meanwhile, and the guard is not in what it packs.
TEST_F(CheckOutRepairCheckInTest, AToolHoldingItsGuardLeavesTheCheckInFree) {
  Install();
  const String storage = StoreSampleClient();
  TaaCDMData session(storage);
  ASSERT_EQ(session.CheckOut(), 0);
  TRepairClientLock guard;
  ASSERT_EQ(guard.Acquire(SampleOfficeCode, SampleClientCode), Cardinal(ERROR_SUCCESS));
  TRepairClientLock second;
  EXPECT_EQ(second.Acquire(SampleOfficeCode, SampleClientCode), Cardinal(ERROR_SHARING_VIOLATION));

  ASSERT_EQ(session.CheckIn(), 0);
  EXPECT_FALSE(DirectoryExists(session.DataDir()));
  const std::set<std::string> members =
      ExtractWithLhasa(storage + u"\\Org\\ZELDT.lzh", MapWindowsPath(u"C:\\").Path / "Stored");
  EXPECT_EQ(members, (std::set<std::string>{"y40data.kfb"}));
}

}  // namespace
