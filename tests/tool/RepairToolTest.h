#pragma once
// The repair tool's end-to-end fixture: a sample installation with the main application's
// stand-in running, one start of the program as a fresh process would make it, the tables
// and the database check, and the logs that the sample's run writes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/ssPrcInf.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "platform/win/Library.h"
#include "platform/win/PathMap.h"
#include "platform/win/Prefix.h"
#include "tests/fixtures/DiVadiGuard.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/SampleInstallation.h"
#include "tests/fixtures/TestDatabase.h"
#include "tests/screen/ScreenTestSupport.h"
#include "tests/tool/RepairUser.h"
#include "tool/TQVBugMain.h"

namespace repair_test {

using namespace fixtures;

using TRow = std::vector<String>;

class RepairToolTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SetProgramFileName(String(SampleToolFile));
  }

  static void Install(TSampleBreak broken = TSampleBreak::None) { AddSampleInstallation(broken); }

  // The main application runs in the current prefix, where the tool looks for it.
  void StartMainApplication() { FMainApp.emplace(PrefixPath() / "drive_c" / "ZEL" / "Zu2015", "DiVadi.exe"); }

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
  static std::map<String, TRow> Rows(const String& table, const String& key,
                                     const String& database = YearDatabasePath(ClientDataPath)) {
    TFDConnection connection;
    PointConnection(connection, database);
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
  static String Column(const TRow& row, const String& table, const String& column,
                       const String& database = YearDatabasePath(ClientDataPath)) {
    TFDConnection connection;
    PointConnection(connection, database);
    TFDQuery query;
    query.SetConnection(&connection);
    query.SQL().SetText(u"select first 1 * from " + table);
    query.Open();
    return row.at(query.FieldByName(column).Index());
  }

  // The repaired slips hold their codes and the repair's date; every other row is as before.
  static void ExpectRepairedSlips(const std::map<String, TRow>& before,
                                  const String& database = YearDatabasePath(ClientDataPath)) {
    const String today = FormatDateTime(u"yyyy/mm/dd", Date());
    const auto column = [&](const TRow& row, const String& name) {
      return Column(row, u"SAGENSEN", name, database);
    };
    for (const auto& [id, row] : Rows(u"SAGENSEN", u"ID", database)) {
      SCOPED_TRACE(StringToUtf8(id));
      const auto repaired = SampleRepairedCodes().find(StrToInt(id));
      if (repaired == SampleRepairedCodes().end()) {
        EXPECT_EQ(row, before.at(id)) << "untouched";
        continue;
      }
      EXPECT_EQ(column(row, u"JUSHOTOWNCD"), IntToStr(repaired->second.first));
      EXPECT_EQ(column(row, u"KYUHOTOWNCD"), IntToStr(repaired->second.second));
      EXPECT_EQ(column(row, u"LASTUPDATE").substr(0, 10), today);
    }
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

// A file of the prefix in the system's code page as UTF-8, so that a comparison that fails
// prints the text a person reads; none when the file does not exist.
inline std::optional<std::string> WindowsFileText(const String& windowsPath) {
  const std::optional<AnsiString> bytes = WindowsFileBytes(windowsPath);
  if (!bytes) return std::nullopt;
  return StringToUtf8(AnsiToString(*bytes));
}

// The sample's employee log of a run that handled the given slips, by id.
inline String ExpectedEmployeeLog(const std::set<Integer>& handled) {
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
inline void ExpectRunLog(const AnsiString& bytes, Integer runs, const String& from, const String& to) {
  TStringList lines;
  lines.SetText(AnsiToString(bytes));
  ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  ASSERT_EQ(lines.Count(), runs + 1);
  EXPECT_EQ(StringToUtf8(lines.Strings(0)), "事務所コード,関与先コード,関与先名,処理日時");
  for (Integer i = 1; i <= runs; ++i) {
    const String line = lines.Strings(i);
    const String prefix = u"12345,001,\"株式会社 見本, 商事\",";
    ASSERT_EQ(StringToUtf8(line.substr(0, prefix.size())), StringToUtf8(prefix));
    const String stamp = line.substr(prefix.size());
    EXPECT_EQ(stamp.size(), 14u);
    EXPECT_GE(stamp, from);
    EXPECT_LE(stamp, to);
  }
}

inline String StampNow() { return FormatDateTime(u"yyyymmddhhnnss", Now()); }

}  // namespace repair_test
