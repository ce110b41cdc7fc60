// Packing and unpacking a client-sized data folder (about 20 MB of database pages and text)
// with the LHA archive component, and unpacking the same archive with `lhasa` for
// comparison. The compression ratio is reported as a counter of the packing benchmark.
//
// Packing and unpacking one file of 1 GiB of database pages reports "PeakRSS", the process's
// peak resident memory; since a peak counts whatever the process ever held, ArchivePeak.sh
// runs each of the two in a process of its own (the unpacking process packs its archive first,
// so its peak is that of either).

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>

#include "bench/ClientFiles.h"
#include "foundation/sslha32.h"
#include "platform/win/PathMap.h"
#include "platform/win/Prefix.h"

namespace fs = std::filesystem;

namespace {

using bench::DatabaseFile;
using bench::TextFile;

class TClientFolder {
 public:
  TClientFolder() {
    Write("Y40DATA.FDB", DatabaseFile(12 << 20, 1));
    Write("Y4XCOM.FDB", DatabaseFile(6 << 20, 2));
    for (int i = 0; i < 20; ++i) Write("report" + std::to_string(i) + ".csv", TextFile(100 << 10, 10 + i));
    Write("ssAbort.ini", "[Abort]\r\nFlag=0\r\n");
  }
  std::uint64_t Bytes() const { return FBytes; }
  fs::path Linux(const String& windowsPath) const { return MapWindowsPath(windowsPath).Path; }

 private:
  void Write(const std::string& name, const std::string& data) {
    fs::create_directories(FPrefix.DriveC() / "client");
    std::ofstream(FPrefix.DriveC() / "client" / name, std::ios::binary) << data;
    FBytes += data.size();
  }

  TTemporaryPrefix FPrefix;
  std::uint64_t FBytes = 0;
};

std::unique_ptr<TssLHA32> Component() {
  auto lha = std::make_unique<TssLHA32>(nullptr);
  lha->SetArcFileName(u"C:\\ZELDT.lzh");
  lha->SetCompressMode(LhaReplace);
  lha->SetExtractMode(LhaReplace);
  lha->SetExtractFolder(u"C:\\out");
  return lha;
}

void BM_CompressClientFolder(benchmark::State& state) {
  const TClientFolder folder;
  for (auto _ : state) {
    fs::remove(folder.Linux(u"C:\\ZELDT.lzh"));
    if (Component()->Compress(u"C:\\client\\*.*") != 0) state.SkipWithError("compress failed");
  }
  state.counters["ratio"] =
      static_cast<double>(fs::file_size(folder.Linux(u"C:\\ZELDT.lzh"))) / static_cast<double>(folder.Bytes());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * folder.Bytes()));
}
BENCHMARK(BM_CompressClientFolder)->Unit(benchmark::kMillisecond);

void BM_ExtractClientFolder(benchmark::State& state) {
  const TClientFolder folder;
  Component()->Compress(u"C:\\client\\*.*");
  for (auto _ : state) {
    if (Component()->Extract(u"*.*") != 0) state.SkipWithError("extract failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * folder.Bytes()));
}
BENCHMARK(BM_ExtractClientFolder)->Unit(benchmark::kMillisecond);

void BM_ExtractClientFolderLhasa(benchmark::State& state) {
  const TClientFolder folder;
  Component()->Compress(u"C:\\client\\*.*");
  const fs::path out = folder.Linux(u"C:\\lhasa");
  fs::create_directories(out);
  const std::string command = "cd '" + out.string() + "' && lhasa xqf '" + folder.Linux(u"C:\\ZELDT.lzh").string() + "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("lhasa failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * folder.Bytes()));
}
BENCHMARK(BM_ExtractClientFolderLhasa)->Unit(benchmark::kMillisecond);

// One file of database pages, written a page run at a time so that making it holds little.
void WriteBigFile(const fs::path& file, std::uint64_t size) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  for (std::uint64_t done = 0; done < size; done += 8 << 20) {
    out << DatabaseFile(static_cast<std::size_t>(std::min<std::uint64_t>(size - done, 8 << 20)),
                        static_cast<unsigned>(done >> 20));
  }
}

void ReportPeak(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["PeakRSS"] = benchmark::Counter(static_cast<double>(usage.ru_maxrss) * 1024,
                                                 benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

constexpr std::uint64_t kBigFile = std::uint64_t{1} << 30;

void BM_CompressOneGiBFile(benchmark::State& state) {
  const TTemporaryPrefix prefix;
  WriteBigFile(prefix.DriveC() / "big" / "Y40DATA.FDB", kBigFile);
  for (auto _ : state) {
    fs::remove(prefix.DriveC() / "ZELDT.lzh");
    if (Component()->Compress(u"C:\\big\\Y40DATA.FDB") != 0) state.SkipWithError("compress failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigFile));
  ReportPeak(state);
}
BENCHMARK(BM_CompressOneGiBFile)->Unit(benchmark::kSecond)->Iterations(1);

void BM_ExtractOneGiBMember(benchmark::State& state) {
  const TTemporaryPrefix prefix;
  WriteBigFile(prefix.DriveC() / "big" / "Y40DATA.FDB", kBigFile);
  if (Component()->Compress(u"C:\\big\\Y40DATA.FDB") != 0) state.SkipWithError("compress failed");
  fs::remove(prefix.DriveC() / "big" / "Y40DATA.FDB");
  for (auto _ : state) {
    if (Component()->Extract(u"*.*") != 0) state.SkipWithError("extract failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBigFile));
  ReportPeak(state);
}
BENCHMARK(BM_ExtractOneGiBMember)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
