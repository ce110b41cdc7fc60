// The data-aware grid over a Firebird table of 100,000 rows on a headless screen: its 800 x 600
// client area painted into the window's image buffer, the query opened and the first page
// shown ("Open"), the current record put at a depth ("Jump": record 10,000, 50,000 or 99,000,
// the argument; 0 stays at the first), then Page Down pressed through the backend's input
// twenty times, each page repainted (the iteration's time; "PerPage" is its share of a page).
// Once with every row fetched at open, once fetching on demand by key. The query orders the
// rows by BENCH_GRID_ORDER ("NAME", "ID desc"; by the key, "ID", when unset), which labels
// every result.
//
// "PeakRSS" is the process's peak resident memory and "PeakGrowth" what the peak added to the
// memory in use when the benchmark started. The peak of a process counts whatever it ever
// held, so run each mode in a process of its own (DBGridScroll.sh) to tell the two apart.

#include <benchmark/benchmark.h>

#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "platform/db/Connection.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/rtl/Convert.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinApi.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/vcl/backend/HeadlessBackend.h"
#include "platform/win/Prefix.h"
#include "screen/grids/ssDBGrid.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

constexpr Integer Rows = 100000;
constexpr char16_t Database[] = u"C:\\data\\grid.fdb";

// A resident-memory figure of /proc/self/status ("VmHWM:", "VmRSS:"), in bytes.
double StatusBytes(const std::string& Key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.starts_with(Key)) return std::stod(line.substr(Key.size())) * 1024;
  }
  return 0;
}

// Linux sets the high-water mark back to the present resident size on "5".
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

benchmark::Counter Bytes(double Value) {
  return benchmark::Counter(Value, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

// The text after "order by" of the grid's query.
std::string GridOrder() {
  const char* order = std::getenv("BENCH_GRID_ORDER");
  return order != nullptr && *order != '\0' ? order : "ID";
}

double SecondsSince(std::chrono::steady_clock::time_point Start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// A shown form holding the grid, whose client area (less its scroll bars) is 800 x 600, over
// a closed query of the table in the given fetch mode; the grid has the focus.
class TDBGridScreen {
 public:
  explicit TDBGridScreen(TFDFetchMode Mode) {
    fixtures::PinTestFonts();
    fixtures::CreateFixtureDatabase(Database, "LargeGridTable.sql");
    fixtures::PointConnection(FConnection, Database);
    SetBackend(CreateHeadlessBackend({1280, 1024}));
    FForm = NewComponent<TForm>(Application(), CreateNewForm);
    FForm->SetBounds(0, 0, 900, 720);
    FQuery = NewComponent<TFDQuery>(FForm);
    FQuery->SetConnection(&FConnection);
    FQuery->FetchOptions().SetMode(Mode);
    FQuery->UpdateOptions().SetKeyFields(u"ID");
    FQuery->SQL().SetText(u"select ID, NAME, TOTAL from T order by " + Utf8ToString(GridOrder()));
    FSource = NewComponent<TDataSource>(FForm);
    FSource->SetDataSet(FQuery);
    FGrid = NewComponent<TssDBGrid>(FForm);
    FGrid->SetParent(FForm);
    FGrid->SetBounds(0, 0, 800 + GetWindowMetric(SM_CXVSCROLL), 600 + GetWindowMetric(SM_CYHSCROLL));
    FGrid->Font()->SetName(u"ＭＳ ゴシック");
    FGrid->SetDataSource(FSource);
    Application()->OnException = [this](TObject*, const Exception& e) { FError = StringToUtf8(e.Message()); };
    FForm->Show();
    FGrid->SetFocus();
    Application()->ProcessMessages();
    FForm->PaintWindowNow();
  }
  ~TDBGridScreen() {
    FQuery->Close();
    ResetApplication();
    SetBackend(nullptr);
  }
  TDBGridScreen(const TDBGridScreen&) = delete;
  TDBGridScreen& operator=(const TDBGridScreen&) = delete;

  TFDQuery& Query() { return *FQuery; }
  // What went wrong in a handler, or nothing.
  const std::string& Error() const { return FError; }
  TssDBGrid& Grid() { return *FGrid; }

  // Every message handled, then whatever is left invalid painted.
  void Settle() {
    Application()->ProcessMessages();
    FForm->Update();
  }

  // Page Down pressed and released as the machine gives it, and handled.
  void PageDown() {
    for (TRawEventKind kind : {TRawEventKind::KeyDown, TRawEventKind::KeyUp}) {
      TRawEvent event;
      event.Kind = kind;
      event.Window = FForm->Window();
      event.KeySym = XK_Next;
      Backend().InjectEvent(event);
    }
    Settle();
  }

 private:
  TTemporaryPrefix FPrefix;
  TFDConnection FConnection;
  TForm* FForm = nullptr;
  TFDQuery* FQuery = nullptr;
  TDataSource* FSource = nullptr;
  TssDBGrid* FGrid = nullptr;
  std::string FError;
};

constexpr Integer PagesPerRun = 20;

// One screen per mode, kept from depth to depth: the table is made once. Made after the
// application, so it goes before it.
template <TFDFetchMode Mode>
TDBGridScreen& SharedScreen() {
  static const auto screen = std::make_unique<TDBGridScreen>(Mode);
  return *screen;
}

// Pages PagesPerRun times; false when a Page Down left the record where it was.
bool PageOn(TDBGridScreen& Screen) {
  for (Integer page = 0, recNo = Screen.Query().RecNo(); page < PagesPerRun; ++page) {
    Screen.PageDown();
    if (!Screen.Error().empty()) return false;
    const Integer next = Screen.Query().RecNo();
    if (next <= recNo) return false;
    recNo = next;
  }
  return true;
}

void PageFromDepth(benchmark::State& state, TDBGridScreen& screen) {
  const auto depth = static_cast<Integer>(state.range(0));
  ResetPeakMemory();
  const double startRss = StatusBytes("VmRSS:");
  state.SetLabel("order by " + GridOrder());
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    screen.Query().Open();
    screen.Settle();
    const double open = SecondsSince(start);
    start = std::chrono::steady_clock::now();
    if (depth > 0) {
      screen.Query().SetRecNo(depth);
      screen.Settle();
    }
    const double jump = SecondsSince(start);
    start = std::chrono::steady_clock::now();
    const bool paged = PageOn(screen);
    const double paging = SecondsSince(start);
    state.SetIterationTime(paging);
    if (!screen.Error().empty()) {
      state.SkipWithError((screen.Error() + " at record " + std::to_string(screen.Query().RecNo())).c_str());
      break;
    }
    if (!paged) {
      state.SkipWithError("Page Down left the record where it was");
      break;
    }
    state.counters["Open"] = open;
    state.counters["Jump"] = jump;
    state.counters["PerPage"] = paging / PagesPerRun;
    screen.Query().Close();
    screen.Settle();
  }
  const double peak = StatusBytes("VmHWM:");
  state.counters["PeakRSS"] = Bytes(peak);
  state.counters["PeakGrowth"] = Bytes(peak - startRss);
}

void BM_DBGridPaging_fmAll(benchmark::State& state) {
  PageFromDepth(state, SharedScreen<TFDFetchMode::fmAll>());
}
void BM_DBGridPaging_fmOnDemand(benchmark::State& state) {
  PageFromDepth(state, SharedScreen<TFDFetchMode::fmOnDemand>());
}

// One run of pages is one iteration; DBGridScroll.sh asks for the repetitions.
BENCHMARK(BM_DBGridPaging_fmAll)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)
    ->Arg(0)->Arg(10000)->Arg(50000)->Arg(99000);
BENCHMARK(BM_DBGridPaging_fmOnDemand)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond)
    ->Arg(0)->Arg(10000)->Arg(50000)->Arg(99000);

}  // namespace
