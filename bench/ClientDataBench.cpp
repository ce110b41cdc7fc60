// The check-out and the check-in of the client data manager, on a client of a few files and
// on one of 300 files in 30 folders (64 KiB each), in a suite installation on the machine's own
// disk: what putting the data on the disk before each operation answers costs.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include "environment/aaCDM.h"
#include "foundation/aaComFolder.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Format.h"
#include "tests/fixtures/SuiteInstallation.h"

namespace {

using fixtures::TSuiteInstallation;

std::string Noise(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  return bytes;
}

// A client checked in once with FileCount files, each iteration's data changed by Seed.
class TBenchClient {
 public:
  explicit TBenchClient(Integer FileCount) : FFileCount(FileCount) {
    TaaCommonFolder::CreateObject();
    FData = std::make_unique<TaaCDMData>();
    FData->SetAllCodes(String(), u"12345", u"678", u"00", u"MDR4000W", String());
    if (!FData->Append(u"C:", 0)) throw std::runtime_error("no client");
    CheckOut();
    Change(0);
    CheckIn();
  }
  ~TBenchClient() {
    FData.reset();
    TaaCommonFolder::FreeObject();
  }
  TBenchClient(const TBenchClient&) = delete;
  TBenchClient& operator=(const TBenchClient&) = delete;

  void CheckOut() {
    if (FData->CheckOut() != 0) throw std::runtime_error("check-out failed");
  }
  void CheckIn() {
    if (FData->CheckIn() != 0) throw std::runtime_error("check-in failed");
  }
  // The working data rewritten: the database and the files of every folder.
  void Change(unsigned Seed) {
    TSuiteInstallation::WriteFile(FData->DataDir() + u"\\Y40DATA.KFB", Noise(300000, Seed));
    for (Integer i = 1; i < FFileCount; ++i) {
      const String file = FData->DataDir() + Format(u"\\F%.2d\\D%.3d.dat", {i % 30, i});
      TSuiteInstallation::WriteFile(file, Noise(65536, Seed + static_cast<unsigned>(i)));
    }
  }

 private:
  TSuiteInstallation FSuite;
  Integer FFileCount;
  std::unique_ptr<TaaCDMData> FData;
};

template <class TWork>
void Timed(benchmark::State& state, TWork&& Work) {
  const auto start = std::chrono::steady_clock::now();
  Work();
  state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void BM_CheckOut(benchmark::State& state) {
  TBenchClient client(static_cast<Integer>(state.range(0)));
  for (auto _ : state) {
    Timed(state, [&] { client.CheckOut(); });
    client.CheckIn();
  }
}
BENCHMARK(BM_CheckOut)->Arg(3)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_CheckIn(benchmark::State& state) {
  TBenchClient client(static_cast<Integer>(state.range(0)));
  unsigned seed = 1;
  for (auto _ : state) {
    client.CheckOut();
    client.Change(seed++);
    Timed(state, [&] { client.CheckIn(); });
  }
}
BENCHMARK(BM_CheckIn)->Arg(3)->Arg(300)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace
