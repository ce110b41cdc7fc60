// The municipality search on the national table: a query as the repair makes it (a search object
// made, the table looked up by its file's state, one search), a search on a table already
// loaded, and the load of the table that the first query of a run pays.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "foundation/MunicipalitySearchMain.h"
#include "foundation/ssMunicipalityCode.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/Prefix.h"
#include "tests/fixtures/FixtureFiles.h"

namespace {

const String Address = u"神奈川県横浜市鶴見区鶴見中央１丁目２番３号";

// The national table where the search finds it by default, in a prefix of the benchmark's own.
class TNationalTable {
 public:
  TNationalTable() {
    const String folder = MunicipalityDataFolder();
    if (!folder.empty()) ForceDirectories(folder);
    std::filesystem::copy_file(fixtures::FixtureFile("MuniCode.csv"), MapWindowsPath(FileName()).Path);
  }
  String FileName() const { return DefaultMunicipalityFileName(); }

 private:
  TTemporaryPrefix FPrefix;
};

void BM_FacadeQuery(benchmark::State& state) {
  const TNationalTable table;
  for (auto _ : state) {
    TMunicipalitySearchMain search;
    benchmark::DoNotOptimize(search.SearchMunicipalityCode(Address));
  }
}
BENCHMARK(BM_FacadeQuery)->Unit(benchmark::kMicrosecond);

void BM_SearchLoadedTable(benchmark::State& state) {
  const TNationalTable table;
  TssMunicipalityCode code(table.FileName());
  for (auto _ : state) benchmark::DoNotOptimize(code.Search(Address));
}
BENCHMARK(BM_SearchLoadedTable)->Unit(benchmark::kMicrosecond);

// The load alone: freeing the table is left out, since a run frees it only at its end.
void BM_FirstLoad(benchmark::State& state) {
  const TNationalTable table;
  for (auto _ : state) {
    auto loaded = std::make_unique<TssMunicipalityTable>(table.FileName());
    benchmark::DoNotOptimize(loaded->DispList().Count());
    state.PauseTiming();
    loaded.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond);

}  // namespace
