// The repair tool from end to end on a sample installation, headless: the start-up checks, the
// repair run with its summary, the database, both logs byte for byte, a second run, and a run
// that an error stops after slips were written.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "datamodel/Y40DBDriver.h"
#include "foundation/ssPrcInf.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateTime.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Library.h"
#include "platform/win/PathMap.h"
#include "screen/ssMsgDlg.h"
#include "tests/fixtures/DiVadiGuard.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/SampleInstallation.h"
#include "tests/fixtures/TestDatabase.h"
#include "tests/screen/ScreenTestSupport.h"
#include "tool/TQVBugMain.h"
#include "tool/TQVBugRestoreMain.h"

namespace {

using namespace fixtures;

enum class TIcon { None, Error, Information, Other };

// One summary box as the user saw it.
struct TSummary {
  String Title;
  String Msg;
  String SubMsg;
  TColor Color = clNone;
  TIcon Icon = TIcon::None;
  std::vector<String> Buttons;
};

// What one run of the tool showed, and how it ended.
struct TRun {
  int ExitCode = -1;
  std::vector<String> Boxes;  // the plain message boxes, default handler's included
  std::vector<TSummary> Summaries;
  bool FormSeen = false;
  String KanyoInfo;             // the client label when the button was clicked
  bool LeftOpen = false;        // the form stayed open after its run
  bool ButtonEnabledLeft = true;
};

TIcon IconOf(const TfmMDialog& dialog) {
  if (dialog.IconImage() == nullptr) return TIcon::None;
  const HICON icon = dialog.IconImage()->Picture()->Icon()->Handle();
  if (icon == TssMessageDialog::GetIconHandle(mtError)) return TIcon::Error;
  if (icon == TssMessageDialog::GetIconHandle(mtInformation)) return TIcon::Information;
  return TIcon::Other;
}

template <class T>
T* FindChild(TWinControl& parent) {
  for (Integer i = 0; i < parent.ControlCount(); ++i) {
    if (auto* child = dynamic_cast<T*>(parent.Controls(i))) return child;
  }
  return nullptr;
}

// Plays the user: clicks "復旧開始" once, answers every box with its OK button and notes what
// it showed, and closes the form when it stays open after its run.
class TUser {
 public:
  // Click is the input API's click on a control of a form.
  using TClick = std::function<void(TCustomForm* Form, const TControl* Control)>;

  TUser(TRun& run, TClick click) : FRun(run), FClick(std::move(click)) {
    FTimer = SetTimerProc(20, [this] { Tick(); });
  }
  ~TUser() { KillTimerProc(FTimer); }
  TUser(const TUser&) = delete;
  TUser& operator=(const TUser&) = delete;

 private:
  void Tick() {
    // A guard against a run that never ends, not a measure of speed.
    if (++FTicks > 5000) return Application()->Terminate();
    TfmRestoreMain* form = nullptr;
    TCustomForm* box = nullptr;
    bool answeredShown = false;
    for (Integer i = 0; i < Screen()->FormCount(); ++i) {
      TCustomForm* shown = Screen()->Forms(i);
      if (auto* main = dynamic_cast<TfmRestoreMain*>(shown)) {
        form = main;
      } else if (shown->Visible()) {
        answeredShown = answeredShown || shown == FAnswered;
        if (shown != FAnswered) box = shown;
      }
    }
    // A box answered a moment ago may still be closing; a later box may reuse its place.
    if (!answeredShown) FAnswered = nullptr;
    if (box != nullptr) return Answer(*box);
    if (form == nullptr || !form->Visible()) return;
    FRun.FormSeen = true;
    if (!FClicked) return ClickStart(*form);
    if (FAnswered != nullptr || ++FIdle < 10) return;
    FRun.LeftOpen = true;
    FRun.ButtonEnabledLeft = form->btnRestoreStart->Enabled();
    form->Close();
  }

  void Answer(TCustomForm& box) {
    FIdle = 0;
    FAnswered = &box;
    if (auto* dialog = dynamic_cast<TfmMDialog*>(&box)) return AnswerSummary(*dialog);
    const TLabel* label = FindChild<TLabel>(box);
    FRun.Boxes.push_back(label != nullptr ? label->Caption() : String());
    Press(box, FindChild<TButton>(box));
  }

  void AnswerSummary(TfmMDialog& dialog) {
    TSummary summary{dialog.Caption(), dialog.MsgLabel()->Caption(), dialog.SubMsgLabel()->Caption(),
                     dialog.Color(),   IconOf(dialog),               {}};
    for (Integer i = 0; i < dialog.ButtonPanel()->ControlCount(); ++i) {
      if (auto* button = dynamic_cast<TssButton*>(dialog.ButtonPanel()->Controls(i))) {
        summary.Buttons.push_back(button->Caption());
      }
    }
    FRun.Summaries.push_back(summary);
    Press(dialog, dialog.Button(dbkOk));
  }

  void ClickStart(TfmRestoreMain& form) {
    FClicked = true;
    FRun.KanyoInfo = form.lblKanyoInfo->Caption();
    Press(form, form.btnRestoreStart);
  }

  void Press(TCustomForm& form, const TControl* button) {
    if (button == nullptr) return Application()->Terminate();
    FClick(&form, button);
  }

  TRun& FRun;
  TClick FClick;
  std::uintptr_t FTimer = 0;
  Integer FTicks = 0;
  Integer FIdle = 0;
  bool FClicked = false;
  const TCustomForm* FAnswered = nullptr;
};

using TRow = std::vector<String>;

class RepairToolTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SetProgramFileName(String(SampleToolFile));
  }

  static void Install(TSampleBreak broken = TSampleBreak::None) { AddSampleInstallation(broken); }

  void StartMainApplication() { FMainApp.emplace(FSuite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe"); }

  // One start of the program, as a fresh process would make it.
  static TRun RunTool() {
    ResetApplication();
    TRun run;
    TUser user(run, [](TCustomForm* form, const TControl* control) {
      Click(form, CenterPoint(ClientBounds(control)));
    });
    run.ExitCode = RunRepairTool();
    return run;
  }

  static void Execute(const String& sql) { ExecSql(YearDatabasePath(ClientDataPath), sql); }

  // Every row of the table by its key, each value as text (FieldText).
  static std::map<String, TRow> Rows(const String& table, const String& key) {
    TFDConnection connection;
    PointConnection(connection, YearDatabasePath(ClientDataPath));
    TFDQuery query;
    query.SetConnection(&connection);
    query.SQL().SetText(u"select * from " + table + u" order by " + key);
    query.Open();
    std::map<String, TRow> rows;
    for (; !query.Eof(); query.Next()) {
      TRow row;
      for (Integer i = 0; i < query.FieldCount(); ++i) row.push_back(FieldText(query.Fields(i)));
      rows[query.FieldByName(key).AsString()] = row;
    }
    return rows;
  }

  // The value of a column in a row of Rows.
  static String Column(const TRow& row, const String& table, const String& column) {
    TFDConnection connection;
    PointConnection(connection, YearDatabasePath(ClientDataPath));
    TFDQuery query;
    query.SetConnection(&connection);
    query.SQL().SetText(u"select first 1 * from " + table);
    query.Open();
    return row.at(query.FieldByName(column).Index());
  }

  // The engine's own check of the database file: its exit code and what it printed.
  static std::pair<int, std::string> ValidateDatabase() {
    return ValidateDatabaseFile(YearDatabasePath(ClientDataPath));
  }

  // A stand-in left behind by a test program that crashed ends after its 60 seconds.
  static void WaitUntilNoMainApplication() {
    TssProcessInfo process;
    process.SetExeName(u"DiVadi.exe");
    for (int i = 0; i < 650 && process.isAlive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  const TDiVadiGuard FGuard;
  TSuiteInstallation FSuite;
  std::optional<TStandInProcess> FMainApp;
};

TEST_F(RepairToolTest, EachFailedStartUpCheckShowsItsMessageAndEndsWithoutAForm) {
  struct TCase {
    const char* Name;
    TSampleBreak Broken;
    bool Running;
    String Message;
  };
  const std::vector<TCase> cases = {
      {"not installed", TSampleBreak::NotInstalled, true,
       u"当ツールは、ＱＶ法定調書作成システム(平成２７年分)専用の復旧ツールです。"},
      {"version 2015年12月版", TSampleBreak::OldVersion, true,
       u"ＱＶ法定調書作成システム(平成２７年分)[2016年01月版]をインストールしてください。"},
      {"not running", TSampleBreak::None, false, u"当ツールを利用するには、ＱＶ法定調書作成システムを起動してください。"},
      {"no TViVizev.ini", TSampleBreak::NoInterfaceIni, true, u"ＱＶ法定調書作成システム(平成２７年分)を起動してください。"},
      {"NENBUN 2016", TSampleBreak::NextYear, true, u"平成２７年分のデータを起動してください。"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSuiteInstallation suite;
    SetProgramFileName(String(SampleToolFile));
    AddSampleInstallation(c.Broken);
    std::optional<TStandInProcess> mainApp;
    if (c.Running) {
      mainApp.emplace(suite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe");
    } else {
      WaitUntilNoMainApplication();
    }
    const TRun run = RunTool();
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Boxes, std::vector<String>{c.Message});
    EXPECT_FALSE(run.FormSeen);
    EXPECT_TRUE(run.Summaries.empty());
    EXPECT_FALSE(FileExists(SampleRunLog));
  }
}

String ExpectedEmployeeLog(const std::set<Integer>& handled) {
  const std::vector<std::pair<Integer, String>> lines = {
      {1, u"001,000001,\"山田 太郎\",13101,13101,正常終了"},
      {2, u"001,000002,佐藤　花子,14101,14100,正常終了"},
      {3, u"001,000003,鈴木一郎,,,住所未入力"},
      {4, u"001,000004,高橋次郎,,,住所未入力"},
      {5, u"001,000005,田中三郎,,,住所不正"},
      {6, u"001,000006,伊藤四郎,,,複数コード該当"},
      {7, u"001,000007,渡辺五郎,,,住所不正"},
      {15, u"002,000001,井上三子,27127,27100,正常終了"},
      {16, u"002,000012,木村四郎,11201,11201,正常終了"},
      {17, u"005,000003,林五郎,40344,40344,正常終了"},
      {18, u"005,000004,清水六子,01101,01100,正常終了"},
      {19, u"005,000005,山崎七郎,13103,13103,正常終了"},
      {20, u"005,000006,森八子,26103,26100,正常終了"},
  };
  String text = u"部課,社員番号,氏名,住所地コード,給報提出先コード,処理結果\r\n";
  for (const auto& [id, line] : lines) {
    if (handled.contains(id)) text += line + u"\r\n";
  }
  return text;
}

// The run log: its header and one line per run, each stamped within [from, to].
void ExpectRunLog(const AnsiString& bytes, Integer runs, const String& from, const String& to) {
  TStringList lines;
  lines.SetText(AnsiToString(bytes));
  ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  ASSERT_EQ(lines.Count(), runs + 1);
  EXPECT_EQ(lines.Strings(0), u"事務所コード,関与先コード,関与先名,処理日時");
  for (Integer i = 1; i <= runs; ++i) {
    const String line = lines.Strings(i);
    const String prefix = u"12345,001,\"株式会社 見本, 商事\",";
    ASSERT_EQ(line.substr(0, prefix.size()), prefix);
    const String stamp = line.substr(prefix.size());
    EXPECT_EQ(stamp.size(), 14u);
    EXPECT_GE(stamp, from);
    EXPECT_LE(stamp, to);
  }
}

String StampNow() { return FormatDateTime(u"yyyymmddhhnnss", Now()); }

TEST_F(RepairToolTest, AFullRunRepairsReportsAndLogs) {
  Install();
  StartMainApplication();
  const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
  const auto clientBefore = Rows(u"KANYO", u"CD");
  const String from = StampNow();
  const TRun run = RunTool();
  const String to = StampNow();

  EXPECT_EQ(run.ExitCode, 0);
  EXPECT_TRUE(run.Boxes.empty());
  EXPECT_EQ(run.KanyoInfo, u"12345/001 株式会社 見本, 商事");
  EXPECT_FALSE(run.LeftOpen) << "the form closes at the end of its run";
  ASSERT_EQ(run.Summaries.size(), 1u);
  const TSummary& summary = run.Summaries[0];
  EXPECT_EQ(summary.Title, u"復旧処理");
  EXPECT_EQ(summary.Msg, u"復旧処理が終了しました。\r\n\r\n5人分の復旧処理が行えませんでした。");
  EXPECT_EQ(summary.SubMsg, u"[復旧ツール] エラーコード：0005");
  EXPECT_EQ(summary.Color, clYellow);
  EXPECT_EQ(summary.Icon, TIcon::Error);
  EXPECT_EQ(summary.Buttons, std::vector<String>{u"OK"});
  EXPECT_EQ(FBDataDirver()->FIBDriverLink().VendorLib(), u"C:\\ZEL\\Zu2015\\fbembed.dll");
  EXPECT_TRUE(FileExists(String(SampleToolFolder) + u"\\TQVBugRestore_ss.ini"));

  const auto slipsAfter = Rows(u"SAGENSEN", u"ID");
  const String today = FormatDateTime(u"yyyy/mm/dd", Date());
  for (const auto& [id, row] : slipsAfter) {
    SCOPED_TRACE(StringToUtf8(id));
    const auto repaired = SampleRepairedCodes().find(StrToInt(id));
    if (repaired == SampleRepairedCodes().end()) {
      EXPECT_EQ(row, slipsBefore.at(id)) << "untouched";
      continue;
    }
    EXPECT_EQ(Column(row, u"SAGENSEN", u"JUSHOTOWNCD"), IntToStr(repaired->second.first));
    EXPECT_EQ(Column(row, u"SAGENSEN", u"KYUHOTOWNCD"), IntToStr(repaired->second.second));
    EXPECT_EQ(Column(row, u"SAGENSEN", u"LASTUPDATE").substr(0, 10), today);
  }
  const TRow client = Rows(u"KANYO", u"CD").at(u"1");
  EXPECT_NE(client, clientBefore.at(u"1"));
  EXPECT_EQ(Column(client, u"KANYO", u"SOUKATSURENDODIV"), u"2");
  EXPECT_EQ(Column(client, u"KANYO", u"IS_CHANGE_SAGENSEN"), u"2");

  const std::set<Integer> considered = {1, 2, 3, 4, 5, 6, 7, 15, 16, 17, 18, 19, 20};
  const std::optional<AnsiString> employeeLog = WindowsFileBytes(SampleEmployeeLog);
  ASSERT_TRUE(employeeLog);
  EXPECT_EQ(*employeeLog, StringToAnsi(ExpectedEmployeeLog(considered)));
  const std::optional<AnsiString> runLog = WindowsFileBytes(SampleRunLog);
  ASSERT_TRUE(runLog);
  ExpectRunLog(*runLog, 1, from, to);

  const auto [exitCode, output] = ValidateDatabase();
  EXPECT_EQ(exitCode, 0) << output;
  EXPECT_EQ(output.find("rror"), std::string::npos) << output;
}

// Once every considered slip is repaired, a second run finds nobody and changes nothing.
TEST_F(RepairToolTest, ASecondRunAfterEveryRepairConsidersNobodyAndWritesNoLog) {
  Install();
  StartMainApplication();
  Execute(u"delete from SAGENSEN where ID not in (1, 2, 8, 15)");
  ASSERT_EQ(RunTool().Summaries.size(), 1u);
  const auto slips = Rows(u"SAGENSEN", u"ID");
  const auto client = Rows(u"KANYO", u"CD");
  const std::optional<AnsiString> employeeLog = WindowsFileBytes(SampleEmployeeLog);
  const std::optional<AnsiString> runLog = WindowsFileBytes(SampleRunLog);
  ASSERT_TRUE(employeeLog && runLog);

  const TRun second = RunTool();
  ASSERT_EQ(second.Summaries.size(), 1u);
  EXPECT_EQ(second.Summaries[0].Msg, u"復旧処理対象の社員はいませんでした。");
  EXPECT_EQ(second.Summaries[0].SubMsg, u"[復旧ツール]");
  EXPECT_EQ(second.Summaries[0].Icon, TIcon::Information);
  EXPECT_NE(second.Summaries[0].Color, clYellow);
  EXPECT_EQ(second.Summaries[0].Buttons, std::vector<String>{u"OK"});
  EXPECT_EQ(WindowsFileBytes(SampleEmployeeLog), employeeLog) << "no log is written";
  EXPECT_EQ(WindowsFileBytes(SampleRunLog), runLog);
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
    EXPECT_EQ(run.Summaries[0].Icon, TIcon::Error);
    EXPECT_EQ(Rows(u"KANYO", u"CD") != clientBefore, c.ClientChanged);
    EXPECT_TRUE(FileExists(SampleEmployeeLog));
  }
}

TEST_F(RepairToolTest, AnErrorAfterWrittenSlipsKeepsTheMarksAndLogsAndLeavesTheFormOpen) {
  Install();
  StartMainApplication();
  // The database refuses the update of slip 16, after slips 1, 2 and 15 were written.
  Execute(u"create exception E_REPAIR_STOP 'the test stops the repair'");
  Execute(
      u"create trigger T_REPAIR_STOP for SAGENSEN before update as begin "
      u"if (new.ID = 16) then exception E_REPAIR_STOP; end");
  const auto slipsBefore = Rows(u"SAGENSEN", u"ID");
  const String from = StampNow();
  const TRun run = RunTool();
  const String to = StampNow();

  EXPECT_EQ(run.ExitCode, 0);
  ASSERT_EQ(run.Boxes.size(), 1u) << "the default handler shows the error";
  EXPECT_NE(run.Boxes[0].find(u"the test stops the repair"), String::npos) << StringToUtf8(run.Boxes[0]);
  EXPECT_TRUE(run.Summaries.empty());
  EXPECT_TRUE(run.LeftOpen);
  EXPECT_FALSE(run.ButtonEnabledLeft);

  const auto slipsAfter = Rows(u"SAGENSEN", u"ID");
  for (const auto& [id, row] : slipsAfter) {
    SCOPED_TRACE(StringToUtf8(id));
    const Integer key = StrToInt(id);
    if (key == 1 || key == 2 || key == 15) {
      EXPECT_EQ(Column(row, u"SAGENSEN", u"KYUHOTOWNCD"), IntToStr(SampleRepairedCodes().at(key).second));
    } else {
      EXPECT_EQ(row, slipsBefore.at(id));
    }
  }
  const TRow client = Rows(u"KANYO", u"CD").at(u"1");
  EXPECT_EQ(Column(client, u"KANYO", u"SOUKATSURENDODIV"), u"2");
  EXPECT_EQ(Column(client, u"KANYO", u"IS_CHANGE_SAGENSEN"), u"2");
  EXPECT_EQ(WindowsFileBytes(SampleEmployeeLog), StringToAnsi(ExpectedEmployeeLog({1, 2, 3, 4, 5, 6, 7, 15})));
  const std::optional<AnsiString> runLog = WindowsFileBytes(SampleRunLog);
  ASSERT_TRUE(runLog);
  ExpectRunLog(*runLog, 1, from, to);
}

}  // namespace
