// The municipality search on the national table: a query as the repair makes it (the table is
// loaded for every query) and a search on a table already loaded.

#include <benchmark/benchmark.h>

#include <filesystem>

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
BENCHMARK(BM_FacadeQuery)->Unit(benchmark::kMillisecond);

void BM_SearchLoadedTable(benchmark::State& state) {
  const TNationalTable table;
  TssMunicipalityCode code(table.FileName());
  for (auto _ : state) benchmark::DoNotOptimize(code.Search(Address));
}
BENCHMARK(BM_SearchLoadedTable)->Unit(benchmark::kMicrosecond);

}  // namespace
