#pragma once
// The repair tool's end-to-end fixture: a sample installation with the main application's
// stand-in running, one start of the program as a fresh process would make it, the tables
// and the database check, and the logs that the sample's run writes.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/ssPrcInf.h"
#include "foundation/ssStrUty.h"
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

  // One start of the program, as a fresh process would make it; atSummary runs while the
  // summary box is open.
  static TRun RunTool(std::function<void()> atSummary = nullptr) {
    ResetApplication();
    TRun run;
    TUser user(
        run, [](TCustomForm* form, const TControl* control) { Click(form, CenterPoint(ClientBounds(control))); },
        std::move(atSummary));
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

// The considered slips of the sample that the run cannot repair, by id, with their outcome;
// every other considered slip is one of SampleRepairedCodes.
inline const std::map<Integer, String>& SampleUnrepairedOutcomes() {
  static const std::map<Integer, String> outcomes = {
      {3, u"住所未入力"}, {4, u"住所未入力"}, {5, u"住所不正"}, {6, u"複数コード該当"}, {7, u"住所不正"},
  };
  return outcomes;
}

// The slips that a run of the sample considers: those it repairs and those it cannot.
inline std::set<Integer> SampleConsidered() {
  std::set<Integer> considered;
  for (const auto& [id, outcome] : SampleUnrepairedOutcomes()) considered.insert(id);
  for (const auto& [id, codes] : SampleRepairedCodes()) considered.insert(id);
  return considered;
}

// The sample's employee log of a run that handled the given slips, by id: a line per slip in
// the order of the run (department, then employee number).
inline String ExpectedEmployeeLog(const std::set<Integer>& handled) {
  std::vector<const TSampleEmployee*> employees;
  for (const TSampleEmployee& e : SampleEmployees()) {
    if (handled.contains(e.Id)) employees.push_back(&e);
  }
  std::sort(employees.begin(), employees.end(), [](const TSampleEmployee* a, const TSampleEmployee* b) {
    return std::pair(a->BukaCd, a->StaffNo) < std::pair(b->BukaCd, b->StaffNo);
  });
  String text = u"部課,社員番号,氏名,住所地コード,給報提出先コード,処理結果\r\n";
  for (const TSampleEmployee* e : employees) {
    TStringList line;
    line.Add(IntToZeroPadStr(e->BukaCd, 3));
    line.Add(IntToZeroPadStr(e->StaffNo, 6));
    line.Add(e->Kanji);
    const auto repaired = SampleRepairedCodes().find(e->Id);
    if (repaired == SampleRepairedCodes().end()) {
      line.Add(String());
      line.Add(String());
      line.Add(SampleUnrepairedOutcomes().at(e->Id));
    } else {
      line.Add(IntToZeroPadStr(repaired->second.first, 5));
      line.Add(IntToZeroPadStr(repaired->second.second, 5));
      line.Add(u"正常終了");
    }
    text += line.CommaText() + u"\r\n";
  }
  return text;
}

// The employee log as written against the expected one; a difference reads as the lines
// themselves, the first that differs named, and never as escaped bytes.
inline ::testing::AssertionResult SameEmployeeLog(const std::optional<std::string>& written, const String& expected) {
  const std::string wanted = StringToUtf8(expected);
  if (written == wanted) return ::testing::AssertionSuccess();
  if (!written) return ::testing::AssertionFailure() << "no employee log was written; expected:\n" << wanted;
  const auto lines = [](const std::string& text) {
    std::vector<std::string> split;
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find("\r\n", start);
      split.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
      start = end == std::string::npos ? text.size() : end + 2;
    }
    return split;
  };
  const std::vector<std::string> got = lines(*written);
  const std::vector<std::string> want = lines(wanted);
  std::size_t first = 0;
  while (first < got.size() && first < want.size() && got[first] == want[first]) ++first;
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  failure << "the employee log differs from line " << first + 1 << " on\n  written:  "
          << (first < got.size() ? got[first] : "(no more lines)") << "\n  expected: "
          << (first < want.size() ? want[first] : "(no more lines)") << "\nwritten:\n";
  for (const std::string& line : got) failure << "  " << line << "\n";
  failure << "expected:\n";
  for (const std::string& line : want) failure << "  " << line << "\n";
  return failure;
}

// The boxes that a run showed, to tell why a run ended otherwise than expected.
inline std::string BoxTexts(const TRun& run) {
  std::string texts = "the boxes shown:";
  for (const String& box : run.Boxes) texts += "\n  " + StringToUtf8(box);
  return run.Boxes.empty() ? "no box was shown" : texts;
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
