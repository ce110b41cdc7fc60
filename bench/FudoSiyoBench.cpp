// A client's 1,000 usage-fee pages (250 statements of four pages) read and written one page at
// a time through the usage-fee controller, each page found by its group and index, given a new
// amount and written back, against a floor that does the same rows with one prepared update
// (the rows read by one cursor beside it). Both start from the same database file, restored
// before every iteration outside the measured time.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "BUILD/SOURCE/DBCLASS/Y40FudoSiyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "datamodel/Y4xFBConnect.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/DateTime.h"
#include "platform/win/PathMap.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using namespace fixtures;

constexpr Integer Statements = 250;
constexpr Integer PagesEach = 4;

// The year database with the statements, kept aside and put back by Restore.
class TFudoClient {
 public:
  // The copy is taken after Fill has returned and its connection is gone, so the file is complete
  // and at rest. File operations need the mapped host path, not the Windows one.
  TFudoClient() {
    RunFixtureScript(FDatabase.Path(), "Y40FUDO.sql");
    Fill();
    FFile = MapWindowsPath(FDatabase.Path()).Path;
    FPristine = FFile.parent_path() / "Y40DATA.pristine";
    std::filesystem::copy_file(FFile, FPristine);
  }

  String DBPath() const { return FDatabase.DataPath() + u"\\Trn"; }
  const String& Database() const { return FDatabase.Path(); }

  // Call it only while no connection has the file open. The removal must come first, since
  // copy_file fails when its target exists.
  void Restore() const {
    std::filesystem::remove(FFile);
    std::filesystem::copy_file(FPristine, FFile);
  }

  // Every page holds the amount Amount(page) in PAY_1.
  bool Written() const {
    // A page with its new amount adds 0. Freshly filled, the four pages of a statement add -1, -2,
    // -3 and -4, so the 250 statements give -2,500.
    const auto total =
        SelectFirst(FDatabase.Path(), u"select sum(PAY_1 - PAGEINDEX - 1) from FUDOSIYO",
                    [](const TField& field) { return field.AsInteger(); });
    return total && *total == 0;
  }

 private:
  // IDs run from 1 to 1,000 and a statement's PARENTID is the ID of its first page: pages 1 to 4
  // have parent 1, pages 5 to 8 parent 5, and the last parent is 997. PAY_1 starts at 0, an amount
  // that Amount gives to no page.
  void Fill() const {
    TFDConnection connection;
    PointConnection(connection, FDatabase.Path());
    TFDQuery insert;
    insert.SetConnection(&connection);
    insert.SQL().SetText(
        u"insert into FUDOSIYO (ID, LASTUPDATE, TEISHUTUDIV, NAME, ADDRESS1, PAYERNAME, KUBUN1_1, "
        u"ADDRESS1_1, KISO1_1, PAY_1, SUMMARY, PARENTID, PAGEINDEX, KOJINDIV, ASSENKOJINDIV) "
        u"values "
        u"(:ID, '2015-12-01', '1', :NAME, '東京都千代田区丸の内１－１', '支払者株式会社', '土地', "
        u"'千代田区', "
        u"'月額', 0, '摘要', :PARENTID, :PAGEINDEX, '1', '1')");
    insert.Prepare();
    Integer id = 1;
    for (Integer s = 0; s < Statements; ++s) {
      const Integer parent = id;
      for (Integer k = 0; k < PagesEach; ++k, ++id) {
        insert.ParamByName(u"ID").SetAsInteger(id);
        insert.ParamByName(u"NAME").SetAsString(u"支払先" + IntToStr(parent));
        insert.ParamByName(u"PARENTID").SetAsInteger(parent);
        insert.ParamByName(u"PAGEINDEX").SetAsInteger(k);
        insert.ExecSQL();
      }
    }
  }

  TTestDatabase FDatabase;
  std::filesystem::path FFile;
  std::filesystem::path FPristine;
};

// Page indexes 0 to 3 give 1 to 4. Written repeats this formula in SQL, so the two must change
// together.
TQvNum Amount(Integer PageIndex) {
  TQvNum amount;
  amount.SetAsCurrency(Currency::FromInteger(PageIndex + 1));
  return amount;
}

// Times Work alone; the restore before it and the check after it stay off the clock. Whatever Work
// creates locally is also destroyed within the measured time, which closes its connections before
// Written or the next Restore touches the file.
template <class TWork>
void Measure(benchmark::State& state, TWork&& Work) {
  const TFudoClient client;
  for (auto _ : state) {
    client.Restore();
    const auto start = std::chrono::steady_clock::now();
    Work(client);
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!client.Written()) return state.SkipWithError("a page lacks its new amount");
  }
  state.counters["Pages"] = Statements * PagesEach;
}

void BM_FudoSiyoPagesThroughController(benchmark::State& state) {
  Measure(state, [](const TFudoClient& client) {
    TKanyo kanyo;
    kanyo.SetDBPath(client.DBPath());
    TFudoSiyoDBCtrl ctrl(&kanyo);
    for (Integer s = 0; s < Statements; ++s) {
      // The same numbering as in Fill: statement 0 has parent 1, statement 1 parent 5.
      const Integer parent = s * PagesEach + 1;
      for (Integer k = 0; k < PagesEach; ++k) {
        TFudoSiyo* page = ctrl.PageIndexFind(parent, k);
        // Index 0 is the amount stored in PAY_1, the column Written sums.
        page->SetPay(0, Amount(k));
        ctrl.Write(page);
      }
    }
  });
}

// The cursor on rows stays open while update runs beside it, both made by one module. Connecting
// and preparing count towards the floor's time.
void BM_FudoSiyoPagesFloorPreparedUpdate(benchmark::State& state) {
  Measure(state, [](const TFudoClient& client) {
    ZOZConnectDataModule module;
    module.SetDatabaseFullPath(client.Database());
    const std::unique_ptr<TFDQuery> rows = module.CreateTmpQuery();
    const std::unique_ptr<TFDQuery> update = module.CreateTmpQuery();
    update->SQL().SetText(
        u"update FUDOSIYO set PAY_1 = :PAY, LASTUPDATE = :LASTUPDATE where ID = :ID");
    update->Prepare();
    // This order visits the pages as the controller's loops do: by parent, then by page index.
    for (rows->Open(u"select * from FUDOSIYO order by PARENTID, PAGEINDEX"); !rows->Eof();
         rows->Next()) {
      // The texts are discarded; reading them makes the floor pay for converting every column of
      // each row.
      for (Integer i = 0; i < rows->FieldCount(); ++i) rows->Fields(i).AsString();
      update->ParamByName(u"PAY").SetAsCurrency(
          Amount(rows->FieldByName(u"PAGEINDEX").AsInteger()).AsCurrency());
      update->ParamByName(u"LASTUPDATE").SetAsDateTime(Now());
      update->ParamByName(u"ID").SetAsInteger(rows->FieldByName(u"ID").AsInteger());
      update->ExecSQL();
    }
  });
}

// Manual time makes the library use the span set in Measure. Each repetition calls the function
// again and so builds a new client; only the aggregates of the three are reported.
BENCHMARK(BM_FudoSiyoPagesThroughController)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FudoSiyoPagesFloorPreparedUpdate)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace
