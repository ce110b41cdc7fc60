// The repair tool from end to end on a sample installation, headless: the start-up checks, the
// repair run with its summary, the database, both logs byte for byte, a second run, and a run
// that an error stops after slips were written.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"
#include "datamodel/Y40DBDriver.h"
#include "foundation/ssPrcInf.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Library.h"
#include "platform/libs/Zel3Fldr.h"
#include "platform/win/PathMap.h"
#include "platform/win/PrivateGroup.h"
#include "platform/win/Registry.h"
#include "platform/win/RegistryStore.h"
#include "screen/ssMsgDlg.h"
#include "tests/fixtures/DiVadiGuard.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/OtherUser.h"
#include "tests/fixtures/SampleInstallation.h"
#include "tests/fixtures/TestDatabase.h"
#include "tests/screen/ScreenTestSupport.h"
#include "tests/tool/RepairToolTest.h"
#include "tests/tool/RepairUser.h"
#include "tool/TQVBugMain.h"
#include "tool/TQVBugRestoreMain.h"

namespace {

using namespace fixtures;
using namespace repair_test;

TEST_F(RepairToolTest, EachFailedStartUpCheckShowsItsMessageAndEndsWithoutAForm) {
  struct TCase {
    const char* Name;
    TSampleBreak Broken;
    bool Running;
    String Message;
    // A further break of the installation, when any.
    std::function<void()> Also = nullptr;
  };
  const std::vector<TCase> cases = {
      {"not installed", TSampleBreak::NotInstalled, true,
       u"当ツールは、ＱＶ法定調書作成システム(平成２７年分)専用の復旧ツールです。"},
      {"version 2015年12月版", TSampleBreak::OldVersion, true,
       u"ＱＶ法定調書作成システム(平成２７年分)[2016年01月版]をインストールしてください。"},
      {"not running", TSampleBreak::None, false, u"当ツールを利用するには、ＱＶ法定調書作成システムを起動してください。"},
      {"no TViVizev.ini", TSampleBreak::NoInterfaceIni, true, u"ＱＶ法定調書作成システム(平成２７年分)を起動してください。"},
      {"NENBUN 2016", TSampleBreak::NextYear, true, u"平成２７年分のデータを起動してください。"},
      {"the suite's menu damaged", TSampleBreak::None, true,
       u"ＱＶ法定調書作成システムのメニューのファイル C:\\ZEL\\Shared\\WMenu.ini "
       u"を読み取れません。ファイルが壊れているか、読み取りが許されていません。このコンピューターの管理者に、ファイルを確かめて"
       u"もらってください。",
       [] {
         std::string bytes(5000, '\0');
         for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0x80 + i * 7919 % 127);
         TSuiteInstallation::WriteFile(u"C:\\ZEL\\Shared\\WMenu.ini", bytes);
       }},
      {"the suite's data folder set as a number", TSampleBreak::None, true,
       u"ＱＶ法定調書作成システムのフォルダーの設定が壊れています。レジストリ "
       u"HKEY_LOCAL_MACHINE\\Software\\ZEL\\Common の値 DataFolder "
       u"が、フォルダー名の文字列ではありません。このコンピューターの管理者に、設定を直してもらってください。",
       [] {
         TRegistry registry;
         registry.SetRootKey(HKEY_LOCAL_MACHINE);
         ASSERT_TRUE(registry.OpenKey(Zel3FldrSettingsKey, true));
         registry.WriteInteger(u"DataFolder", 1);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSuiteInstallation suite;
    SetProgramFileName(String(SampleToolFile));
    AddSampleInstallation(c.Broken);
    if (c.Also) c.Also();
    std::optional<TStandInProcess> mainApp;
    if (c.Running) {
      mainApp.emplace(suite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe");
    } else {
      WaitUntilNoMainApplication();
    }
    const TRun run = RunTool();
    EXPECT_EQ(run.ExitCode, recRefused);
    EXPECT_EQ(run.Boxes, std::vector<String>{c.Message});
    EXPECT_FALSE(run.FormSeen);
    EXPECT_TRUE(run.Summaries.empty());
    EXPECT_FALSE(FileExists(SampleRunLog));
  }
}

// A machine hive that is there but cannot be read as a registry is a broken setting: the tool
// refuses at start, naming the file, and repairs nothing. (Taken for a registry without keys,
// it would repair with the default data folder's municipality table.)
TEST_F(RepairToolTest, AMachineHiveThatDoesNotParseIsRefusedAtStartNamingIt) {
  Install();
  StartMainApplication();
  const std::filesystem::path hive = RegistryStore::HiveFile(TRegistryHiveKind::rhMachine);
  std::ifstream in(hive, std::ios::binary);
  const std::string stored(std::istreambuf_iterator<char>(in), {});
  ASSERT_TRUE(stored.starts_with("WINE REGISTRY Version 2\n"));
  const auto write = [&](const std::string& bytes) { std::ofstream(hive, std::ios::binary) << bytes; };
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"of another version", [&] { write("WINE REGISTRY Version 3" + stored.substr(stored.find('\n'))); }},
      {"after a byte-order mark", [&] { write("\xEF\xBB\xBF" + stored); }},
      {"emptied", [&] { write(""); }},
      {"a folder in its place", [&] { std::filesystem::create_directory(hive); }},
  };
  for (const auto& [what, make] : cases) {
    SCOPED_TRACE(what);
    std::filesystem::remove_all(hive);
    make();
    const TRun run = RunTool();
    EXPECT_EQ(run.ExitCode, recRefused);
    EXPECT_EQ(run.Boxes, std::vector<String>{u"レジストリのファイル " + Utf8ToString(hive.string()) +
                                             u" を読み取れません。ファイルが壊れているか、読み取りが許されていません。"
                                             u"このコンピューターの管理者に、ファイルを確かめてもらってください。"});
    EXPECT_FALSE(run.FormSeen);
    EXPECT_FALSE(FileExists(SampleRunLog));
  }
  std::filesystem::remove_all(hive);
  write(stored);
}

// A prefix that another user owns or may write is anyone's: its drives are links they can
// point anywhere. The tool refuses it before it reads or writes anything there, naming why. A
// group that holds no one but the user (a private group, as a umask of 002 leaves its folders
// writable by it) grants no one else anything.
TEST_F(RepairToolTest, APrefixThatIsNotTheUsersOwnIsRefusedAtStart) {
  Install();
  StartMainApplication();
  const std::filesystem::path prefix = FSuite.Prefix().Root();
  const std::filesystem::path dosDevices = prefix / "dosdevices";
  const String mayWrite = u"このユーザーだけが書き込めるようにしてから、もう一度起動してください。";
  struct TCase {
    const char* Name;
    std::filesystem::path Folder;
    uid_t Owner;
    gid_t Group;
    mode_t Mode;
    // What the box says after the folder's name; none when the tool starts.
    std::optional<String> Cause;
  };
  const std::vector<TCase> cases = {
      {"owned by another user", prefix, fixtures::kOtherUid, ::getegid(), 0755,
       u" は、このユーザー専用のフォルダーではありません。"},
      {"writable by a group of another user's", prefix, ::geteuid(), fixtures::kOtherGid, 0775,
       u" は、グループのほかの利用者も書き込めます。" + mayWrite},
      {"dosdevices writable by everyone", dosDevices, ::geteuid(), ::getegid(), 0777,
       u" は、すべての利用者が書き込めます。" + mayWrite},
      {"writable by the user's private group", prefix, ::geteuid(), ::getegid(), 0775, std::nullopt},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!c.Cause && !IsPrivateGroup(::getegid(), ::geteuid())) continue;
    struct stat before{};
    ASSERT_EQ(::stat(c.Folder.c_str(), &before), 0);
    ASSERT_EQ(::chown(c.Folder.c_str(), c.Owner, c.Group), 0);
    ASSERT_EQ(::chmod(c.Folder.c_str(), c.Mode), 0);
    const TRun run = RunTool();
    ::chown(c.Folder.c_str(), before.st_uid, before.st_gid);
    ::chmod(c.Folder.c_str(), before.st_mode & 07777);
    if (!c.Cause) {
      EXPECT_TRUE(run.FormSeen) << BoxTexts(run);
      continue;
    }
    EXPECT_EQ(run.ExitCode, recRefused);
    EXPECT_EQ(run.Boxes, std::vector<String>{u"フォルダー " + Utf8ToString(c.Folder.string()) + *c.Cause});
    EXPECT_FALSE(run.FormSeen);
    EXPECT_FALSE(FileExists(SampleRunLog));
  }
}

// The logs name employees: another user can neither read them nor, by reading, hold the
// share-mode locks that would refuse the next run.
TEST_F(RepairToolTest, TheLogsAreTheUsersAlone) {
  Install();
  StartMainApplication();
  const mode_t umask = ::umask(022);
  const TRun run = RunTool();
  ::umask(umask);
  ASSERT_EQ(run.ExitCode, 0);
  for (const char16_t* log : {SampleEmployeeLog, SampleRunLog}) {
    SCOPED_TRACE(StringToUtf8(log));
    const std::filesystem::path file = MapWindowsPath(log).Path;
    struct stat status{};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    if (const auto why = fixtures::LetOthersThrough(file)) GTEST_SKIP() << *why;
    EXPECT_EQ(fixtures::RunAsOtherUser([&] { return ::open(file.c_str(), O_RDONLY) < 0 ? 0 : 1; }), 0);
  }
}


TEST_F(RepairToolTest, AFullRunRepairsReportsAndLogs) {
  Install();
  StartMainApplication();
  const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
  const auto clientBefore = Rows(u"KANYO", u"CD");
  const String from = StampNow();
  const TRun run = RunTool();
  const String to = StampNow();

  EXPECT_EQ(run.ExitCode, 0) << BoxTexts(run);
  EXPECT_TRUE(run.Boxes.empty()) << BoxTexts(run);
  EXPECT_EQ(run.KanyoInfo, u"12345/001 株式会社 見本, 商事");
  EXPECT_FALSE(run.LeftOpen) << "the form closes at the end of its run";
  ASSERT_EQ(run.Summaries.size(), 1u);
  const TSummary& summary = run.Summaries[0];
  EXPECT_EQ(summary.Title, u"復旧処理");
  EXPECT_EQ(summary.Msg, u"復旧処理が終了しました。\r\n\r\n5人分の復旧処理が行えませんでした。");
  EXPECT_EQ(summary.SubMsg, u"[復旧ツール] エラーコード：0005");
  EXPECT_EQ(summary.Color, clYellow);
  EXPECT_EQ(summary.Icon, TBoxIcon::Error);
  EXPECT_EQ(summary.Buttons, std::vector<String>{u"OK"});
  EXPECT_EQ(FBDataDirver()->FIBDriverLink().VendorLib(), u"C:\\ZEL\\Zu2015\\fbembed.dll");
  EXPECT_TRUE(FileExists(String(SampleToolFolder) + u"\\TQVBugRestore_ss.ini"));

  ExpectRepairedSlips(slipsBefore);
  const TRow client = Rows(u"KANYO", u"CD").at(u"1");
  EXPECT_NE(client, clientBefore.at(u"1"));
  EXPECT_EQ(Column(client, u"KANYO", u"SOUKATSURENDODIV"), u"2");
  EXPECT_EQ(Column(client, u"KANYO", u"IS_CHANGE_SAGENSEN"), u"2");

  const std::set<Integer> considered = SampleConsidered();
  EXPECT_TRUE(SameEmployeeLog(WindowsFileText(SampleEmployeeLog), ExpectedEmployeeLog(considered)));
  // A name with a blank is quoted, one with a full-width blank is not.
  EXPECT_NE(WindowsFileText(SampleEmployeeLog).value_or("").find("\r\n001,000001,\"山田 太郎\",13101,13101,正常終了\r\n"
                                                                  "001,000002,佐藤　花子,14101,14100,正常終了\r\n"),
            std::string::npos);
  const std::optional<AnsiString> runLog = WindowsFileBytes(SampleRunLog);
  ASSERT_TRUE(runLog);
  ExpectRunLog(*runLog, 1, from, to);

  const auto [exitCode, output] = ValidateDatabase();
  EXPECT_EQ(exitCode, 0) << output;
  EXPECT_EQ(output.find("rror"), std::string::npos) << output;
}

// A client of the version before the newest slip columns, or before the newest client columns
// (as every client is when a column is added), is repaired as any other: the slips and the
// client row are read and written in the table's own layout, the client's marks among them.
TEST_F(RepairToolTest, AClientOfTheLayoutBeforeTheNewestIsRepaired) {
  struct TCase {
    const char* Name;
    void (*MakeOlder)(const String& Database, int Group);
    Integer NewestGroup;
  };
  const std::vector<TCase> cases = {
      {"the slip table", MakeSaGensenBeforeGroup, SaGensenColumns().NewestGroup()},
      {"the client table", MakeKanyoBeforeGroup, KanyoColumns().NewestGroup()},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSuiteInstallation suite;
    SetProgramFileName(String(SampleToolFile));
    Install();
    c.MakeOlder(YearDatabasePath(ClientDataPath), c.NewestGroup);
    const TStandInProcess mainApp(suite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe");
    const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
    const TRun run = RunTool();

    EXPECT_EQ(run.ExitCode, 0) << BoxTexts(run);
    EXPECT_TRUE(run.Boxes.empty()) << BoxTexts(run);
    ASSERT_EQ(run.Summaries.size(), 1u);
    EXPECT_EQ(run.Summaries[0].Msg, u"復旧処理が終了しました。\r\n\r\n5人分の復旧処理が行えませんでした。");
    ExpectRepairedSlips(slipsBefore);
    const TRow client = Rows(u"KANYO", u"CD").at(u"1");
    EXPECT_EQ(Column(client, u"KANYO", u"SOUKATSURENDODIV"), u"2");
    EXPECT_EQ(Column(client, u"KANYO", u"IS_CHANGE_SAGENSEN"), u"2");
    EXPECT_TRUE(SameEmployeeLog(WindowsFileText(SampleEmployeeLog), ExpectedEmployeeLog(SampleConsidered())));
    const auto [exitCode, output] = ValidateDatabase();
    EXPECT_EQ(exitCode, 0) << output;
  }
}

// While the run works its slips the button is greyed and the form answers its messages: a
// repaint asked for at one slip is done a few slips later, long before the summary, and a close
// asked for then is refused until the run has ended.
TEST_F(RepairToolTest, TheFormAnswersItsMessagesWhileTheRunWorks) {
  Install();
  StartMainApplication();
  int writes = 0;
  int paints = 0;
  std::optional<int> paintsInTheRun;
  bool greyed = false;
  bool closed = false;
  TfmRestoreMain::BeforeWrite = [&] {
    auto* form = static_cast<TfmRestoreMain*>(Application()->MainForm());
    ++writes;
    if (writes == 1) {
      greyed = !form->btnRestoreStart->Enabled();
      form->OnPaint = [&paints, paint = form->OnPaint](TObject* Sender) {
        ++paints;
        paint(Sender);
      };
      form->Invalidate();
      form->Close();
      closed = !form->Visible();
      std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    if (writes == 10) paintsInTheRun = paints;
  };
  const TRun run = RunTool();
  TfmRestoreMain::BeforeWrite = nullptr;
  EXPECT_EQ(run.ExitCode, 0) << BoxTexts(run);
  EXPECT_EQ(run.Summaries.size(), 1u);
  EXPECT_TRUE(greyed);
  EXPECT_FALSE(closed);
  ASSERT_TRUE(paintsInTheRun);
  EXPECT_GT(*paintsInTheRun, 0) << paints << " paints in all, " << writes << " writes";
}

// Without a face that covers Japanese a box of its own says, in letters every face has, what to
// install, before any check (here a refusal follows: the machine has no main application). The
// child is a new process of the test program (no fork of this one, whose threads may hold
// locks), and needs no stand-in, so it takes no lock.
class RepairToolFontTest : public ScreenTest {};

TEST_F(RepairToolFontTest, WithoutAJapaneseFaceABoxSaysWhatToInstallFirst) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const TNoFonts noFonts;
        setenv("FONTCONFIG_FILE", noFonts.Config().c_str(), 1);
        FcInitReinitialize();
        TSuiteInstallation suite;
        SetProgramFileName(String(SampleToolFile));
        ResetApplication();
        TRun run;
        const TUser user(run, [](TCustomForm*, const TControl*) {});
        run.ExitCode = RunRepairTool();
        const bool said = !run.Boxes.empty() && run.Boxes[0].starts_with(u"No installed font covers Japanese");
        std::exit(said && run.ExitCode == recRefused ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  GTEST_FLAG_SET(death_test_style, style);
}

// Once every considered slip is repaired, a second run finds nobody and changes nothing.
TEST_F(RepairToolTest, ASecondRunAfterEveryRepairConsidersNobodyAndWritesNoLog) {
  Install();
  StartMainApplication();
  Execute(u"delete from SAGENSEN where ID not in (1, 2, 8, 15)");
  ASSERT_EQ(RunTool().Summaries.size(), 1u);
  const auto slips = Rows(u"SAGENSEN", u"ID");
  const auto client = Rows(u"KANYO", u"CD");
  const std::optional<std::string> employeeLog = WindowsFileText(SampleEmployeeLog);
  const std::optional<std::string> runLog = WindowsFileText(SampleRunLog);
  ASSERT_TRUE(employeeLog && runLog);

  const TRun second = RunTool();
  ASSERT_EQ(second.Summaries.size(), 1u);
  EXPECT_EQ(second.Summaries[0].Msg, u"復旧処理対象の社員はいませんでした。");
  EXPECT_EQ(second.Summaries[0].SubMsg, u"[復旧ツール]");
  EXPECT_EQ(second.Summaries[0].Icon, TBoxIcon::Information);
  EXPECT_NE(second.Summaries[0].Color, clYellow);
  EXPECT_EQ(second.Summaries[0].Buttons, std::vector<String>{u"OK"});
  EXPECT_EQ(WindowsFileText(SampleEmployeeLog), employeeLog) << "no log is written";
  EXPECT_EQ(WindowsFileText(SampleRunLog), runLog);
  EXPECT_EQ(Rows(u"SAGENSEN", u"ID"), slips);
  EXPECT_EQ(Rows(u"KANYO", u"CD"), client) << "no mark moved";
}

TEST_F(RepairToolTest, TheSummaryAndTheClientRowFollowWhatTheRunDid) {
  struct TCase {
    const char* Name;
    String Keep;  // the ids left in the table
    String Msg;
    String SubMsg;
    bool ClientChanged;
  };
  const std::vector<TCase> cases = {
      {"every considered slip repaired", u"1, 2, 8, 15",
       u"復旧処理が終了しました。\r\n\r\n別の処理を行う前に、必ずシステムを再起動してください。", u"[復旧ツール]", true},
      {"only failures", u"3, 5, 9, 10",
       u"復旧処理が終了しました。\r\n\r\n2人分の復旧処理が行えませんでした。", u"[復旧ツール] エラーコード：0002", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSuiteInstallation suite;
    SetProgramFileName(String(SampleToolFile));
    AddSampleInstallation();
    TStandInProcess mainApp(suite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe");
    Execute(u"delete from SAGENSEN where ID not in (" + c.Keep + u")");
    const auto clientBefore = Rows(u"KANYO", u"CD");
    const TRun run = RunTool();
    ASSERT_EQ(run.Summaries.size(), 1u);
    EXPECT_EQ(run.Summaries[0].Msg, c.Msg);
    EXPECT_EQ(run.Summaries[0].SubMsg, c.SubMsg);
    EXPECT_EQ(run.Summaries[0].Color, clYellow);
    EXPECT_EQ(run.Summaries[0].Icon, TBoxIcon::Error);
    EXPECT_EQ(Rows(u"KANYO", u"CD") != clientBefore, c.ClientChanged);
    EXPECT_TRUE(FileExists(SampleEmployeeLog));
  }
}

// The run that an error stopped ends with exit code 1 once the form is closed, and the next run
// keeps its employee log, writing below it, so that the log still names every repaired slip.
TEST_F(RepairToolTest, AnErrorAfterWrittenSlipsKeepsTheMarksAndLogsAndLeavesTheFormOpen) {
  Install();
  StartMainApplication();
  // The database refuses the update of slip 16, after slips 1, 2 and 15 were written: its
  // department, staff number and codes would be those of slip 12, which the run leaves out.
  Execute(u"update SAGENSEN set SA_BUKACD = 2, JUSHOTOWNCD = 11201, KYUHOTOWNCD = 11201 where ID = 12");
  Execute(u"alter table SAGENSEN add constraint U_REPAIR_STOP unique (SA_BUKACD, STAFFNO, JUSHOTOWNCD, KYUHOTOWNCD)");
  const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
  const String from = StampNow();
  const TRun run = RunTool();
  const String to = StampNow();

  EXPECT_EQ(run.ExitCode, 1);
  ASSERT_EQ(run.Boxes.size(), 1u) << "the default handler shows the error";
  EXPECT_EQ(StringToUtf8(run.Boxes[0]),
            StringToUtf8(u"データベース " + YearDatabasePath(ClientDataPath) + u" の処理中にエラーが発生しました。"));
  EXPECT_TRUE(run.Summaries.empty());
  EXPECT_TRUE(run.LeftOpen);
  EXPECT_FALSE(run.ButtonEnabledLeft);

  const auto slipsAfter = Rows(u"SAGENSEN", u"ID");
  for (const auto& [id, row] : slipsAfter) {
    SCOPED_TRACE(StringToUtf8(id));
    const Integer key = StrToInt(id);
    if (key < 16 && SampleRepairedCodes().contains(key)) {
      EXPECT_EQ(Column(row, u"SAGENSEN", u"KYUHOTOWNCD"), IntToStr(SampleRepairedCodes().at(key).second));
    } else {
      EXPECT_EQ(row, slipsBefore.at(id));
    }
  }
  const TRow client = Rows(u"KANYO", u"CD").at(u"1");
  EXPECT_EQ(Column(client, u"KANYO", u"SOUKATSURENDODIV"), u"2");
  EXPECT_EQ(Column(client, u"KANYO", u"IS_CHANGE_SAGENSEN"), u"2");
  // The run stops at slip 16, after the slips before it.
  std::set<Integer> stopped;
  std::set<Integer> rest;
  for (Integer id : SampleConsidered()) (id < 16 ? stopped : rest).insert(id);
  const String stoppedLog = ExpectedEmployeeLog(stopped);
  EXPECT_TRUE(SameEmployeeLog(WindowsFileText(SampleEmployeeLog), stoppedLog));
  const std::optional<AnsiString> runLog = WindowsFileBytes(SampleRunLog);
  ASSERT_TRUE(runLog);
  ExpectRunLog(*runLog, 1, from, to);

  Execute(u"alter table SAGENSEN drop constraint U_REPAIR_STOP");
  const TRun rerun = RunTool();
  EXPECT_EQ(rerun.ExitCode, 0) << BoxTexts(rerun);
  EXPECT_TRUE(rerun.Boxes.empty()) << BoxTexts(rerun);
  ExpectRepairedSlips(slipsBefore);
  // The rerun considers again the slips that the first could not repair.
  std::set<Integer> rerunSlips = rest;
  for (const auto& [id, outcome] : SampleUnrepairedOutcomes()) rerunSlips.insert(id);
  const String rerunLines = ExpectedEmployeeLog(rerunSlips).substr(ExpectedEmployeeLog({}).size());
  EXPECT_TRUE(SameEmployeeLog(WindowsFileText(SampleEmployeeLog), stoppedLog + rerunLines));

  // After a run that finished, the next one replaces the log.
  const TRun third = RunTool();
  EXPECT_EQ(third.ExitCode, 0) << BoxTexts(third);
  std::set<Integer> unrepaired;
  for (const auto& [id, outcome] : SampleUnrepairedOutcomes()) unrepaired.insert(id);
  EXPECT_TRUE(SameEmployeeLog(WindowsFileText(SampleEmployeeLog), ExpectedEmployeeLog(unrepaired)));
}

}  // namespace
