// Check-out and check-in of one client by the client data manager, with 9, 200 and 1,000 files
// in its working folder (a database of 12.7 MB, eight files of 1.6 MB together, the rest report
// copies of 2 KB), against floors on the same files: for the check-out lhasa's unpack of the
// stored archive, one copy of its files into a second folder and one sync of their file system;
// for the check-in tar with gzip -6 of the working folder, one copy of the archive and one sync. Each timed step starts from the same stored or checked-out client; the other
// step, which brings the client back there, is not timed. Last, the check-out of an archive of
// many small members with good names and with one name that cannot be written.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/ClientFiles.h"
#include "environment/aaCDM.h"
#include "platform/libs/LhaArchive.h"
#include "platform/win/PathMap.h"
#include "tests/fixtures/SuiteInstallation.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kDatabaseBytes = 12700000;
constexpr std::size_t kOtherBytes[] = {600000, 400000, 250000, 150000, 100000, 60000, 30000, 10000};
constexpr char kOtherNames[][16] = {"Y40LOG.TXT", "Y40REP1.CSV", "Y40REP2.CSV", "QBugLog1",
                                    "Y40HIS.CSV", "Y40SET.INI", "Y40PRN.INI", "ZELSYS.INI"};
constexpr std::size_t kReportBytes = 2048;

// A client checked in with Files files in its working folder, on drive C: of a fresh suite.
class TStoredClient {
 public:
  explicit TStoredClient(int Files) {
    FData.SetAllCodes(String(), u"12345", u"678", u"00", u"MDR5000W", String());
    if (!FData.Append(u"C:", 0) || FData.CheckOut() != 0) throw std::runtime_error("cannot make the client");
    const fs::path trn = *ExistingLinuxPath(FData.DataDir());
    // Named as the suite names its databases, whose heads the check-in looks at.
    Write(trn / "Y40DATA.KFB", bench::DatabaseFile(kDatabaseBytes, 1));
    for (std::size_t i = 0; i < std::size(kOtherNames); ++i) {
      Write(trn / kOtherNames[i], bench::TextFile(kOtherBytes[i], 10 + static_cast<unsigned>(i)));
    }
    for (int i = 1 + static_cast<int>(std::size(kOtherNames)); i < Files; ++i) {
      Write(trn / ("REPORT" + std::to_string(i) + ".CSV"), bench::TextFile(kReportBytes, static_cast<unsigned>(i)));
    }
    CheckIn();
  }

  void CheckOut() {
    if (FData.CheckOut() != 0) throw std::runtime_error("check-out failed");
  }
  void CheckIn() {
    if (FData.CheckIn() != 0) throw std::runtime_error("check-in failed");
  }
  fs::path Archive() const { return *ExistingLinuxPath(FData.KakunouDir() + u"\\Org\\ZELDT.lzh"); }
  fs::path Trn() const { return *ExistingLinuxPath(FData.DataDir()); }
  fs::path Scratch(const std::string& name) const { return FSuite.Prefix().MakeFolder(name); }

 private:
  static void Write(const fs::path& file, const std::string& data) { std::ofstream(file, std::ios::binary) << data; }

  fixtures::TSuiteInstallation FSuite;
  TaaCDMData FData;
};

// Times one step per iteration, the other step not counted.
void TimeSteps(benchmark::State& state, const std::function<void()>& timed, const std::function<void()>& untimed) {
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    timed();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    untimed();
  }
}

void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error(command + " failed");
}

// Copies every file of From into the new folder To, then syncs the file system they are on once.
void CopyAndSync(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  for (const fs::directory_entry& entry : fs::directory_iterator(from)) fs::copy_file(entry.path(), to / entry.path().filename());
  const int fd = ::open(to.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) throw std::runtime_error("cannot open " + to.string());
  ::syncfs(fd);
  ::close(fd);
}

void BM_ClientCheckOut(benchmark::State& state) {
  TStoredClient client(static_cast<int>(state.range(0)));
  TimeSteps(state, [&] { client.CheckOut(); }, [&] { client.CheckIn(); });
}
BENCHMARK(BM_ClientCheckOut)->Arg(9)->Arg(200)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ClientCheckIn(benchmark::State& state) {
  TStoredClient client(static_cast<int>(state.range(0)));
  client.CheckOut();
  TimeSteps(state, [&] { client.CheckIn(); }, [&] { client.CheckOut(); });
  client.CheckIn();
}
BENCHMARK(BM_ClientCheckIn)->Arg(9)->Arg(200)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ClientCheckOutFloor(benchmark::State& state) {
  TStoredClient client(static_cast<int>(state.range(0)));
  const fs::path unpacked = client.Scratch("unpacked");
  const fs::path copied = client.Scratch("copied");
  const std::string unpack = "cd '" + unpacked.string() + "' && lhasa xqf '" + client.Archive().string() + "'";
  TimeSteps(
      state,
      [&] {
        Run(unpack);
        CopyAndSync(unpacked, copied / "Trn");
      },
      [&] {
        fs::remove_all(copied / "Trn");
        for (const fs::directory_entry& entry : fs::directory_iterator(unpacked)) fs::remove_all(entry.path());
      });
}
BENCHMARK(BM_ClientCheckOutFloor)->Arg(9)->Arg(200)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ClientCheckInFloor(benchmark::State& state) {
  TStoredClient client(static_cast<int>(state.range(0)));
  client.CheckOut();
  const fs::path packed = client.Scratch("packed");
  const fs::path copied = client.Scratch("copied");
  const std::string pack = "tar -C '" + client.Trn().string() + "' -cf - . | gzip -6 > '" + (packed / "Trn.tgz").string() + "'";
  TimeSteps(
      state,
      [&] {
        Run(pack);
        CopyAndSync(packed, copied / "Org");
      },
      [&] {
        fs::remove_all(copied / "Org");
        fs::remove(packed / "Trn.tgz");
      });
  client.CheckIn();
}
BENCHMARK(BM_ClientCheckInFloor)->Arg(9)->Arg(200)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The check-out of one archive of small members (the first argument), with good names (second
// argument 0) and with one name among them that cannot be written (1): the members are written
// once either way, so the two cost the same, but for the member kept aside.
void BM_CheckOutOfManyMembers(benchmark::State& state) {
  fixtures::TSuiteInstallation suite;
  TaaCDMData data;
  data.SetAllCodes(String(), u"12345", u"678", u"00", u"MDR5000W", String());
  if (!data.Append(u"C:", 0)) throw std::runtime_error("cannot make the client");
  const int count = static_cast<int>(state.range(0));
  std::vector<TLhaMember> members;
  for (int i = 0; i < count; ++i) {
    const std::string name = state.range(1) != 0 && i == count / 2 ? "bad<name>.txt" : "m" + std::to_string(i) + ".txt";
    const std::string text = bench::TextFile(12, static_cast<unsigned>(i));
    members.push_back(PackLhaMember(name, std::vector<std::uint8_t>(text.begin(), text.end()), 0x20, 1450000000));
  }
  if (!WriteLhaArchive(data.KakunouDir() + u"\\Org\\ZELDT.lzh", members)) throw std::runtime_error("no archive");
  TimeSteps(
      state,
      [&] {
        if (data.CheckOut() != 0) throw std::runtime_error("check-out failed");
      },
      [&] { data.UnLock(); });
}
BENCHMARK(BM_CheckOutOfManyMembers)
    ->Args({2000, 0})
    ->Args({2000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
