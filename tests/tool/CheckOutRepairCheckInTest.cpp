// The repair tool between a check-out and a check-in of the client's data, as the main
// application holds them around the tool's run: the client data manager unpacks the stored
// data, the tool repairs the working data, the check-in packs them again. The database is
// checked by the engine after each step, and the stored archive is read by the Debian lhasa.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>
#include <filesystem>
#include <set>
#include <string>

#include "environment/aaCDM.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/StrUtils.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinError.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/SampleInstallation.h"
#include "tests/fixtures/SampleStoredClient.h"
#include "tests/fixtures/SuiteInstallation.h"
#include "tests/fixtures/TestDatabase.h"
#include "tests/tool/RepairToolTest.h"
#include "tool/TQVBugRestoreMain.h"
#include "environment/aaCDMError.h"
#include "platform/db/FirebirdClient.h"
#include "tests/environment/EnvironmentTest.h"

namespace {

using namespace fixtures;
using namespace repair_test;
using environment_test::TModalAnswers;

void ExpectSound(const String& database, const char* step) {
  const auto [exitCode, output] = ValidateDatabaseFile(database);
  EXPECT_EQ(exitCode, 0) << step << ": " << output;
  EXPECT_EQ(output.find("rror"), std::string::npos) << step << ": " << output;
}

// Every member of the archive, extracted by lhasa into a new folder; the names found there,
// in small letters: lhasa, as LHA tools on Unix do, writes an all-capital name of an archive
// made on DOS or Windows in small letters.
std::set<std::string> ExtractWithLhasa(const String& archive, const std::filesystem::path& folder) {
  std::filesystem::remove_all(folder);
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

// The stored database, extracted by lhasa to C:\\Stored.
String ExtractedDatabase(const String& storage) {
  const std::set<std::string> members =
      ExtractWithLhasa(storage + u"\\Org\\ZELDT.lzh", MapWindowsPath(u"C:\\").Path / "Stored");
  EXPECT_TRUE(members.contains("y40data.kfb"));
  return u"C:\\Stored\\Y40DATA.KFB";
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

// The data as a holder that ended without its check-in leaves them: Trn with its marker, the
// lock free.
void CheckOutAndLeave(const String& storage) {
  TaaCDMData holder(storage);
  if (holder.CheckOut() != 0) throw std::runtime_error("cannot check the client out");
}

// A holder that takes up the work left so (its check-out keeps it) and checks it in.
void TakeUpAndCheckIn(const String& storage) {
  TaaCDMData session(storage);
  {
    TModalAnswers keep({TModalAnswers::Press(dbkYes)});
    ASSERT_EQ(session.CheckOut(), 1);
  }
  ASSERT_EQ(session.CheckIn(), 0);
}

// The answer of one operation of the client data manager: 0, or the code of its error.
template <class Operation>
Integer AnswerOf(Operation&& operation) {
  try {
    operation();
  } catch (const ECDMError& e) {
    return e.ErrorCode;
  }
  return 0;
}

// Another program's check-out answered いいえ, in a process of its own (a copy of this one), as
// the main application's beside the tool: its question is a box of its own.
Integer DiscardElsewhere(const String& storage) {
  const TChildProcess child([&]() -> std::shared_ptr<void> {
    // The copy's boxes are not the other program's.
    for (Integer i = 0; i < Screen()->FormCount(); ++i) {
      if (auto* box = dynamic_cast<TfmMDialog*>(Screen()->Forms(i))) box->SetName(String());
    }
    const std::uintptr_t answer = SetTimerProc(10, [] {
      auto* question = dynamic_cast<TfmMDialog*>(environment_test::ModalForm());
      if (question != nullptr && question->Button(dbkNo) != nullptr && question->ModalResult() == mrNone) {
        question->Button(dbkNo)->Click();
      }
    });
    TaaCDMData discarding(storage);
    const Integer code = AnswerOf([&] { discarding.CheckOut(); });
    KillTimerProc(answer);
    return code == cdmLockedElsewhere ? std::make_shared<int>(0) : nullptr;
  });
  return child.Ready() ? cdmLockedElsewhere : 0;
}

// The file that the name leads to, which a removal or a replacement would change.
ino_t FileNumber(const String& file) {
  struct stat info {};
  return stat(MapWindowsPath(file).Path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// While a program has the client's database open, the client data manager stores, replaces and
// removes none of its working data, as on Windows, where the engine's open of the file keeps
// the packer and the removal out: a check-in and a check-out discarding the work fail as while
// another holder has the data, an AssignData onto the client and a Rename or Delete of
// it as locked; each leaves the working data and their marker as they were. Once the program
// has detached, the check-in stores them.
TEST_F(CheckOutRepairCheckInTest, NoOperationStoresOrRemovesTheWorkingDataWhileADatabaseOfThemIsOpen) {
  struct TCase {
    const char* Name;
    std::function<Integer(const String& storage)> Operation;
    Integer Code;
  };
  const auto other = [] {
    TaaCDMData source;
    source.SetAllCodes(String(), SampleOfficeCode, u"002", SampleKojinCode, SampleSystemID, String());
    if (!source.Append(u"C:", 0)) throw std::runtime_error("cannot make another client");
    return source.KakunouDir();
  };
  const std::vector<TCase> cases = {
      {"a check-in",
       [](const String& s) {
         TaaCDMData d(s);
         TModalAnswers keep({TModalAnswers::Press(dbkYes)});
         return AnswerOf([&] {
           d.CheckOut();
           d.CheckIn();
         });
       },
       cdmLockedElsewhere},
      {"a check-out discarding the work",
       [](const String& s) {
         TaaCDMData d(s);
         TModalAnswers answers({TModalAnswers::Press(dbkNo)});
         return AnswerOf([&] { d.CheckOut(); });
       },
       cdmLockedElsewhere},
      {"an AssignData onto the client",
       [&](const String& s) {
         TaaCDMData source(other());
         TaaCDMData d(s);
         return AnswerOf([&] { d.AssignData(&source); });
       },
       cdmAssignTargetNotRemoved},
      {"a Rename", [](const String& s) { TaaCDMData d(s); return AnswerOf([&] { d.Rename(String(), u"003", String(), String()); }); },
       cdmRenameLocked},
      {"a Delete", [](const String& s) { TaaCDMData d(s); return AnswerOf([&] { d.Delete(); }); }, cdmDeleteLocked},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSuiteInstallation suite;
    Install();
    const String storage = StoreSampleClient();
    CheckOutAndLeave(storage);
    const String database = YearDatabasePath(storage);
    const ino_t before = FileNumber(database);
    const auto slipsBefore = Rows(u"SAGENSEN", u"ID", database);
    {
      TFbAttachment attachment = AttachDatabase(MapWindowsPath(database).Path, "SYSDBA", "");
      EXPECT_EQ(c.Operation(storage), c.Code);
      Detach(attachment);
    }
    EXPECT_EQ(FileNumber(database), before);
    EXPECT_EQ(Rows(u"SAGENSEN", u"ID", database), slipsBefore);
    EXPECT_TRUE(FileExists(storage + u"\\Trn\\ssAbort.ini"));
    TakeUpAndCheckIn(storage);
    ExpectSound(ExtractedDatabase(storage), "stored");
  }
}

// The main application checks the client in, or another program checks it out and discards the
// work that a holder without its check-in left, at moments through the tool's run and while its
// summary box is open: refused as while another holder has the data until the run has written
// its last log, and nothing of the run is lost; afterwards the check-in stores the whole
// repaired database and the run's log.
TEST_F(CheckOutRepairCheckInTest, ACheckInOrADiscardDuringTheRunIsRefusedAndTheRepairIsStoredWhole) {
  struct TCase {
    const char* Name;
    bool Discard;
    int AtWrite;  // 0: while the summary box is open
  };
  const TCase cases[] = {
      {"a check-in at the run's first write", false, 1},
      {"a check-in in the run's middle", false, 6},
      {"a check-in while the summary is open", false, 0},
      {"a discard at the run's first write", true, 1},
      {"a discard in the run's middle", true, 6},
      {"a discard while the summary is open", true, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TSuiteInstallation suite;
    Install();
    const String storage = StoreSampleClient();
    StartMainApplication();
    std::optional<TaaCDMData> session(std::in_place, storage);
    ASSERT_EQ(session->CheckOut(), 0);
    if (c.Discard) session.reset();
    const String database = YearDatabasePath(storage);
    const auto slipsBefore = Rows(u"SAGENSEN", u"ID", database);

    std::optional<Integer> during;
    const auto otherProgram = [&] {
      if (c.Discard && c.AtWrite == 0) {
        during = DiscardElsewhere(storage);
      } else if (c.Discard) {
        // The user's いいえ to its question.
        TaaCDMData discarding(storage);
        during = AnswerOf([&] { discarding.CheckOut(); });
      } else {
        during = AnswerOf([&] { session->CheckIn(); });
      }
    };
    int writes = 0;
    TfmRestoreMain::BeforeWrite = [&] {
      if (++writes == c.AtWrite) otherProgram();
    };
    const TRun run = c.AtWrite == 0 ? RunTool(otherProgram) : RunTool();
    TfmRestoreMain::BeforeWrite = nullptr;
    // The tool's form, its main form, is gone.
    ResetApplication();
    ASSERT_TRUE(during);
    EXPECT_EQ(*during, cdmLockedElsewhere);
    EXPECT_EQ(run.ExitCode, 0) << BoxTexts(run);
    EXPECT_TRUE(run.Boxes.empty()) << BoxTexts(run);
    // The other program's question is among the boxes.
    const auto summary = std::find_if(run.Summaries.begin(), run.Summaries.end(),
                                      [](const TSummary& box) { return box.Title == u"復旧処理"; });
    ASSERT_NE(summary, run.Summaries.end());
    EXPECT_EQ(summary->SubMsg, u"[復旧ツール] エラーコード：0005");
    ExpectRepairedSlips(slipsBefore, database);
    const String employeeLog = ExpectedEmployeeLog(SampleConsidered());
    EXPECT_TRUE(SameEmployeeLog(WindowsFileText(storage + u"\\Trn\\QBugLog1"), employeeLog));
    EXPECT_FALSE(FileExists(storage + u"\\Trn\\QBugLog1.unfinished"));

    if (session) {
      ASSERT_EQ(session->CheckIn(), 0);
    } else {
      TakeUpAndCheckIn(storage);
    }
    const String stored = ExtractedDatabase(storage);
    ExpectSound(stored, "checked in");
    ExpectRepairedSlips(slipsBefore, stored);
    EXPECT_TRUE(SameEmployeeLog(WindowsFileText(u"C:\\Stored\\QBugLog1"), employeeLog));
  }
}

}  // namespace
