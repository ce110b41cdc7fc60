// The repair run over one client whose employees all need repair, at 300 and 1,200 employees
// (and 5,000 when BENCH_LARGE_CLIENT is set), on the client's database without forced writes
// (second argument 0, as the tests make it) and with them (1, the engine's default, which a
// client most likely has). Per employee the run sends one view row and one edit row by key, one
// UPDATE, in one snapshot and one write transaction. Against it three floors, each named by what it sends:
// BM_RepairFloorPreparedUpdate, the same rows given the same codes by one update prepared once
// through the data-access layer; BM_RepairFloorKeysOnce, straight to the engine, the view's keys
// read once by one cursor, then per employee his view row and edit row by key in one snapshot
// and the update of the two codes in a write transaction; BM_RepairDesignFloor, the same but
// each employee's key found by his place in the view (a positional read, which the run does not
// send). All start from the same database file, restored before every iteration outside the
// measured time; the peak resident memory of each benchmark and the timed work's CPU time (every
// thread, the engine's too: "work_cpu_ms") are reported beside its time.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensenDBCtrl.h"
#include "bench/EngineStatements.h"
#include "datamodel/Y40DBDriver.h"
#include "datamodel/Y4xFBConnect.h"
#include "foundation/MunicipalitySearchMain.h"
#include "foundation/aaComFolder.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/vcl/backend/HeadlessBackend.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Library.h"
#include "platform/win/PathMap.h"
#include "screen/ssMsgDlg.h"
#include "screen/ssWin7Uty.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/SampleInstallation.h"
#include "tool/TQVBugRestoreMain.h"

namespace {

using namespace fixtures;

constexpr Integer ClientSizes[] = {300, 1200};
constexpr Integer LargeClientSize = 5000;
// Every third employee lives in a ward of a government-designated city.
constexpr Integer WardEvery = 3;
constexpr char16_t TownPart[] = u"本町１－２－３";
constexpr char16_t EmployeeLog[] = u"\\trn\\QBugLog1";
constexpr char16_t RunLog[] = u"\\QBugLogKny";
constexpr char16_t FloorSql[] = u"update SAGENSEN set JUSHOTOWNCD = :J, KYUHOTOWNCD = :K where ID = :ID";

// One employee of the client and the codes the repair must give it.
struct TRepairRow {
  Integer Id = 0;
  Integer BukaCd = 0;
  String Address;
  Integer JushoTownCd = 0;
  Integer KyuhoTownCd = 0;
};

// An address of one municipality that the search finds alone, with the codes it leads to.
struct TTownAddress {
  String Address;
  Integer JushoTownCd = 0;
  Integer KyuhoTownCd = 0;
};

Integer CandidateCode(const String& Line) {
  TStringList items;
  items.SetCommaText(Line);
  return items.Count() > 0 ? StrToIntDef(items.Strings(0), 0) : 0;
}

// The municipality codes of the national table, prefectures left out.
std::vector<Integer> MunicipalityCodes() {
  TStringList lines;
  lines.SetText(AnsiToString(FixtureBytes("MuniCode.csv")));
  std::vector<Integer> codes;
  for (Integer i = 0; i < lines.Count(); ++i) {
    const Integer code = CandidateCode(lines.Strings(i));
    if (code > 0 && code % 1000 != 0) codes.push_back(code);
  }
  return codes;
}

// Wards and ordinary municipalities whose address "<full name>本町１－２－３" the search answers
// with exactly that municipality. The cities that own wards are left out: an employee's
// address names the ward.
std::pair<std::vector<TTownAddress>, std::vector<TTownAddress>> TownAddresses() {
  TMunicipalitySearchMain search;
  const std::vector<Integer> codes = MunicipalityCodes();
  std::set<Integer> parents;
  for (Integer code : codes) parents.insert(search.SearchOrdinanceDesignatedCityByCode(code));
  std::vector<TTownAddress> wards;
  std::vector<TTownAddress> ordinary;
  for (Integer code : codes) {
    if (parents.contains(code)) continue;
    const String address = search.SearchMunicipalityNameByCode(code) + TownPart;
    const std::unique_ptr<TStringList> found = search.SearchMunicipalityCode(address);
    if (found->Count() != 1 || CandidateCode(found->Strings(0)) != code) continue;
    if (search.IsOrdinanceDesignatedCity(code)) {
      wards.push_back({address, code, search.SearchOrdinanceDesignatedCityByCode(code)});
    } else {
      ordinary.push_back({address, code, code});
    }
  }
  return {wards, ordinary};
}

std::vector<TRepairRow> PlanRows(Integer EmployeeCount) {
  const auto [wards, ordinary] = TownAddresses();
  if (wards.empty() || ordinary.empty()) throw std::runtime_error("the national table gave no addresses");
  const std::vector<std::pair<Integer, String>>& departments = SampleDepartments();
  std::vector<TRepairRow> rows;
  for (Integer id = 1; id <= EmployeeCount; ++id) {
    const std::size_t n = static_cast<std::size_t>(id);
    const TTownAddress& town = id % WardEvery == 0 ? wards[n / WardEvery % wards.size()] : ordinary[n % ordinary.size()];
    rows.push_back({id, departments[n % departments.size()].first, town.Address, town.JushoTownCd, town.KyuhoTownCd});
  }
  return rows;
}

// The sample installation in a prefix of its own, its client's slips replaced by employees who
// all lack both codes; the database file is kept aside and put back by Restore.
class TRepairClient {
 public:
  TRepairClient(Integer EmployeeCount, bool ForcedWrites) {
    SetProgramFileName(String(SampleToolFile));
    BuildSampleInstallation(FSuite.Prefix().Root());
    FRows = PlanRows(EmployeeCount);
    FillSlips();
    FDatabase = MapWindowsPath(YearDatabasePath(ClientDataPath)).Path;
    SetForcedWrites(ForcedWrites);
    FPristine = FSuite.Prefix().Root() / "Y40DATA.pristine";
    std::filesystem::copy_file(FDatabase, FPristine);
  }

  const std::vector<TRepairRow>& Rows() const { return FRows; }
  const std::filesystem::path& DatabaseFile() const { return FDatabase; }

  // A new file rather than a rewrite, so that the engine never mixes pages it may still hold
  // of the old one. The logs go too, so that every run writes the same.
  void Restore() const {
    std::filesystem::remove(FDatabase);
    std::filesystem::copy_file(FPristine, FDatabase);
    for (const String& log : {String(ClientDataPath) + EmployeeLog, String(MainAppFolder) + RunLog}) {
      std::filesystem::remove(MapWindowsPath(log).Path);
    }
  }

  // Whether every slip holds the codes its address leads to.
  bool Repaired() const {
    TFDConnection connection;
    PointConnection(connection, YearDatabasePath(ClientDataPath));
    TFDQuery query;
    query.SetConnection(&connection);
    query.Open(u"select ID, JUSHOTOWNCD, KYUHOTOWNCD from SAGENSEN");
    std::map<Integer, std::pair<Integer, Integer>> codes;
    for (; !query.Eof(); query.Next()) {
      if (query.Fields(1).IsNull() || query.Fields(2).IsNull()) return false;
      codes[query.Fields(0).AsInteger()] = {query.Fields(1).AsInteger(), query.Fields(2).AsInteger()};
    }
    if (codes.size() != FRows.size()) return false;
    for (const TRepairRow& row : FRows) {
      if (codes[row.Id] != std::pair(row.JushoTownCd, row.KyuhoTownCd)) return false;
    }
    return true;
  }

 private:
  // The tests' databases are made without forced writes; a client's database has the engine's
  // default, forced writes, unless someone turned them off.
  void SetForcedWrites(bool On) const {
    TEngineAttachment attachment(FDatabase.string(), On);
    if (attachment.ForcedWrites() != On) throw std::runtime_error("the forced writes were not set");
  }

  void FillSlips() const {
    TFDConnection connection;
    PointConnection(connection, YearDatabasePath(ClientDataPath));
    connection.ExecSQL(u"delete from SAGENSEN");
    connection.ExecSQL(u"update KANYO set SAMAXID = " + IntToStr(static_cast<Integer>(FRows.size())));
    TFDQuery insert;
    insert.SetConnection(&connection);
    insert.SQL().SetText(
        u"insert into SAGENSEN (ID, LASTUPDATE, TEISHUTUDIV, SA_BUKACD, STAFFNO, KANJI, ADDRESS1, ADDRESS2, "
        u"NENTRANSMITDIV) values (:ID, '" +
        String(SampleLastUpdate) + u"', '1', :BUKACD, :ID, :KANJI, :ADDRESS1, :ADDRESS2, '0')");
    insert.Prepare();
    for (const TRepairRow& row : FRows) {
      insert.ParamByName(u"ID").SetAsInteger(row.Id);
      insert.ParamByName(u"BUKACD").SetAsInteger(row.BukaCd);
      insert.ParamByName(u"KANJI").SetAsString(u"社員" + IntToStr(row.Id));
      insert.ParamByName(u"ADDRESS1").SetAsString(row.Address);
      insert.ParamByName(u"ADDRESS2").SetAsString(u"");
      insert.ExecSQL();
    }
  }

  TSuiteInstallation FSuite;
  std::vector<TRepairRow> FRows;
  std::filesystem::path FDatabase;
  std::filesystem::path FPristine;
};

// Each benchmark's peak starts from the memory in use when it starts, not from what the
// fixture or an earlier benchmark needed (Linux resets the high-water mark on "5").
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

void ReportPeakMemory(benchmark::State& state) {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["PeakRSS"] =
      benchmark::Counter(static_cast<double>(usage.ru_maxrss) * 1024, benchmark::Counter::kDefaults,
                         benchmark::Counter::kIs1024);
}

// User and system time of every thread of the process.
double ProcessCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Times Work as the iteration's time, and its CPU time (every thread, the engine's too) as the
// counter "work_cpu_ms".
template <class TWork>
void SetManualTime(benchmark::State& state, TWork&& Work) {
  const double cpu = ProcessCpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  Work();
  state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  state.counters["work_cpu_ms"] = (ProcessCpuSeconds() - cpu) * 1000;
}

// The tool's process as its main block leaves it before the message loop: a headless screen
// with the test fonts, the unit initializations and the main application's database library.
class TRepairProcess {
 public:
  TRepairProcess() {
    PinTestFonts();
    SetBackend(CreateHeadlessBackend({1024, 768}));
    FBDataDirver()->FIBDriverLink().SetVendorLib(String(MainAppFolder) + u"\\fbembed.dll");
    ssWin7UtyInitialization();
    TaaCommonFolder::CreateObject();
  }
  ~TRepairProcess() {
    ResetApplication();
    TaaCommonFolder::FreeObject();
    ssWin7UtyFinalization();
    SetBackend(nullptr);
  }
  TRepairProcess(const TRepairProcess&) = delete;
  TRepairProcess& operator=(const TRepairProcess&) = delete;
};

// A mouse click at the centre of a control, through the backend's input.
void ClickControl(const TControl* Control) {
  static Cardinal time = 0;
  time += 1000;  // a second apart, so two clicks never make a double click
  TCustomForm* form = GetParentForm(Control);
  const TFrameMetrics frame = form->Frame();
  const TPoint client = form->ScreenToClient(Control->ClientToScreen({Control->Width() / 2, Control->Height() / 2}));
  TRawEvent event;
  event.Window = form->Window();
  event.Button = mbLeftButton;
  event.Position = {client.X + frame.FrameX, client.Y + frame.FrameY + frame.Caption};
  event.Time = time;
  for (TRawEventKind kind : {TRawEventKind::MouseDown, TRawEventKind::MouseUp}) {
    event.Kind = kind;
    Backend().InjectEvent(event);
  }
}

TfmMDialog* ShownSummary() {
  for (Integer i = 0; i < Screen()->FormCount(); ++i) {
    auto* dialog = dynamic_cast<TfmMDialog*>(Screen()->Forms(i));
    if (dialog != nullptr && dialog->Visible()) return dialog;
  }
  return nullptr;
}

// One start of the form as the main block makes it, shown and painted, with a user who
// answers the summary with OK when the application idles.
class TRepairForm {
 public:
  TRepairForm() {
    ResetApplication();
    Application()->CreateForm(FForm);
    FForm->SetExePath(MainAppFolder);
    FForm->SetAoCode(SampleOfficeCode);
    FForm->SetClCode(SampleClientCode);
    FForm->SetCLName(SampleClientName);
    FForm->SetDataPath(ClientDataPath);
    Application()->OnIdle = [this](TObject*, bool&) { AnswerSummary(); };
    Application()->OnException = [this](TObject*, const Exception& e) { FError = StringToUtf8(e.Message()); };
    FForm->Show();
    Application()->ProcessMessages();
  }

  // Clicks "復旧開始" and handles messages until the form's closing ends the application.
  void Run() {
    ClickControl(FForm->btnRestoreStart);
    while (!Application()->Terminated() && FError.empty()) Application()->HandleMessage();
  }

  bool Answered() const { return FAnswered; }
  const std::string& Error() const { return FError; }

 private:
  void AnswerSummary() {
    if (FAnswered) return;
    TfmMDialog* dialog = ShownSummary();
    if (dialog == nullptr) return;
    FAnswered = true;
    ClickControl(dialog->Button(dbkOk));
  }

  TfmRestoreMain* FForm = nullptr;
  bool FAnswered = false;
  std::string FError;
};

// Each iteration restores the client, then times Work on it; Work answers what went wrong,
// or nothing. The peak memory counts from the moment the client and the process are ready.
template <class TWork>
void MeasureOnClient(benchmark::State& state, TWork&& Work) {
  const TRepairClient client(static_cast<Integer>(state.range(0)), state.range(1) != 0);
  const TRepairProcess process;
  ResetPeakMemory();
  for (auto _ : state) {
    client.Restore();
    const std::string error = Work(state, client);
    if (!error.empty()) return state.SkipWithError(error.c_str());
  }
  ReportPeakMemory(state);
}

// One timed run per repetition: three repetitions of the small client, one of the larger ones;
// each client's database without forced writes (the second argument 0), as the tests make
// it, and with them (1), as the engine makes a database and a client most likely has it.
void RegisterOnEachClient(const char* Name, void (*Function)(benchmark::State&)) {
  std::vector<Integer> sizes(std::begin(ClientSizes), std::end(ClientSizes));
  if (std::getenv("BENCH_LARGE_CLIENT") != nullptr) sizes.push_back(LargeClientSize);
  for (Integer size : sizes) {
    for (int forced : {0, 1}) {
      benchmark::RegisterBenchmark(Name, Function)
          ->Args({size, forced})
          ->UseManualTime()
          ->Iterations(1)
          ->Repetitions(size == ClientSizes[0] ? 3 : 1)
          ->ReportAggregatesOnly(true)
          ->Unit(benchmark::kMillisecond);
    }
  }
}

void BM_RepairRun(benchmark::State& state) {
  MeasureOnClient(state, [](benchmark::State& state, const TRepairClient& client) -> std::string {
    TRepairForm form;
    SetManualTime(state, [&] { form.Run(); });
    if (!form.Error().empty()) return form.Error();
    if (!form.Answered()) return "no summary was shown";
    if (!client.Repaired()) return "the run left slips without their codes";
    return {};
  });
}

// The same rows and codes, written by one update prepared once on one connection of the layer.
void UpdateByPreparedStatement(const std::vector<TRepairRow>& Rows) {
  ZOZConnectDataModule module;
  module.SetDatabaseFullPath(YearDatabasePath(ClientDataPath));
  const std::unique_ptr<TFDQuery> update = module.CreateTmpQuery();
  update->SQL().SetText(FloorSql);
  update->Prepare();
  for (const TRepairRow& row : Rows) {
    update->ParamByName(u"J").SetAsInteger(row.JushoTownCd);
    update->ParamByName(u"K").SetAsInteger(row.KyuhoTownCd);
    update->ParamByName(u"ID").SetAsInteger(row.Id);
    update->ExecSQL();
  }
}

void BM_RepairFloorPreparedUpdate(benchmark::State& state) {
  MeasureOnClient(state, [](benchmark::State& state, const TRepairClient& client) -> std::string {
    SetManualTime(state, [&] { UpdateByPreparedStatement(client.Rows()); });
    if (!client.Repaired()) return "the update left slips without their codes";
    return {};
  });
}

// The repair's salary-slip controller as it opens its queries before the first write: the
// texts of its view and of its edit query, and the view's parameters as bound.
class TRepairQueries : public TSaGensenDBCtrl {
 public:
  explicit TRepairQueries(TKanyo* Kanyo) : TSaGensenDBCtrl(Kanyo, true) { OpenQueries(); }

  // The view's text with "?" markers, and its parameter values in their order.
  std::pair<std::string, std::vector<TEngineValue>> View() {
    const TParsedSql parsed = ParseSqlParams(qryView().SQL().Text());
    std::vector<TEngineValue> values;
    for (const String& name : parsed.Names) values.emplace_back(StringToUtf8(qryView().ParamByName(name).AsString()));
    return {StringToUtf8(parsed.Text), values};
  }
  std::string Edit() { return StringToUtf8(ParseSqlParams(qryEdit().SQL().Text()).Text); }
};

// The floors' statements, prepared once: the key at a position of the view, the view's and the
// edit query's rows by a key, and the update of the two codes; and the view's keys in its order,
// read by one cursor.
class TRepairStatements {
 public:
  TRepairStatements(TEngineAttachment& Attachment, const std::string& View, const std::vector<TEngineValue>& ViewValues,
                    const std::string& Edit)
      : FKeys(Attachment, "select ID from (" + View + ")", ViewValues),
        FKeyAt(Attachment, "select ID from (" + View + ") rows ? to ?", With(ViewValues, 2)),
        FViewRow(Attachment, "select * from (" + View + ") q where q.ID = ?", With(ViewValues, 1)),
        FEditRow(Attachment, "select * from (" + Edit + ") q where q.ID = ?", With({}, 1)),
        FUpdate(Attachment, "update SAGENSEN set JUSHOTOWNCD = ?, KYUHOTOWNCD = ? where ID = ?", With({}, 3)),
        FAttachment(Attachment),
        FKeyAtFirst(static_cast<unsigned>(ViewValues.size())) {}

  std::vector<Integer> KeysInOrder() {
    Firebird::ITransaction* reading = FAttachment.StartSnapshot();
    const std::vector<std::int64_t> keys = FKeys.FirstColumnOfEachRow(reading);
    FAttachment.Commit(reading);
    return {keys.begin(), keys.end()};
  }

  // The employee at position K (from 0) of the view, found by its place, given the codes of
  // Rows; false when the position finds no row of the plan.
  bool RepairAt(Integer K, const std::map<Integer, const TRepairRow*>& Rows) {
    Firebird::ITransaction* reading = FAttachment.StartSnapshot();
    FKeyAt.Set(FKeyAtFirst, K + 1);
    FKeyAt.Set(FKeyAtFirst + 1, K + 1);
    const Integer id = FKeyAt.FetchFirst(reading) ? static_cast<Integer>(FKeyAt.FirstColumn()) : 0;
    return RepairRead(reading, id, Rows);
  }

  // The same for the employee of a key.
  bool RepairKey(Integer Id, const std::map<Integer, const TRepairRow*>& Rows) {
    return RepairRead(FAttachment.StartSnapshot(), Id, Rows);
  }

 private:
  // Values followed by Numbers whole-number parameters, set before each use.
  static std::vector<TEngineValue> With(std::vector<TEngineValue> Values, std::size_t Numbers) {
    Values.insert(Values.end(), Numbers, TEngineValue(std::int64_t{0}));
    return Values;
  }

  // Reads the two rows of the key in Reading, which it ends, then writes the codes.
  bool RepairRead(Firebird::ITransaction* Reading, Integer Id, const std::map<Integer, const TRepairRow*>& Rows) {
    FViewRow.Set(FKeyAtFirst, Id);
    FEditRow.Set(0, Id);
    const bool read = Id != 0 && FViewRow.FetchFirst(Reading) && FEditRow.FetchFirst(Reading);
    FAttachment.Commit(Reading);
    const auto row = Rows.find(Id);
    if (!read || row == Rows.end()) return false;

    Firebird::ITransaction* writing = FAttachment.StartWrite();
    FUpdate.Set(0, row->second->JushoTownCd);
    FUpdate.Set(1, row->second->KyuhoTownCd);
    FUpdate.Set(2, Id);
    FUpdate.Execute(writing);
    FAttachment.Commit(writing);
    return true;
  }

  TEngineStatement FKeys;
  TEngineStatement FKeyAt;
  TEngineStatement FViewRow;
  TEngineStatement FEditRow;
  TEngineStatement FUpdate;
  TEngineAttachment& FAttachment;
  unsigned FKeyAtFirst;
};

std::string EngineErrorText(const Firebird::FbException& Error) {
  char text[1024] = {};
  Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(text, sizeof text, Error.getStatus());
  return text;
}

// Repair(Statements, Rows) sends one floor's statements for every employee of the client and
// answers what went wrong, or nothing.
template <class TRepair>
void MeasureFloor(benchmark::State& state, TRepair&& Repair) {
  std::optional<std::pair<std::pair<std::string, std::vector<TEngineValue>>, std::string>> queries;
  MeasureOnClient(state, [&](benchmark::State& state, const TRepairClient& client) -> std::string {
    if (!queries) {
      TKanyoDBCtrl kanyoCtrl;
      kanyoCtrl.SetPath(ClientDataPath);
      TKanyo kanyo;
      kanyo.Assign(kanyoCtrl.Kanyo());
      TRepairQueries controller(&kanyo);
      queries.emplace(controller.View(), controller.Edit());
    }
    std::map<Integer, const TRepairRow*> rows;
    for (const TRepairRow& row : client.Rows()) rows[row.Id] = &row;
    std::string error;
    SetManualTime(state, [&] {
      try {
        TEngineAttachment attachment(client.DatabaseFile().string());
        TRepairStatements statements(attachment, queries->first.first, queries->first.second, queries->second);
        error = Repair(statements, rows);
      } catch (const Firebird::FbException& e) {
        error = EngineErrorText(e);
      }
    });
    if (!error.empty()) return error;
    if (!client.Repaired()) return "the statements left slips without their codes";
    return {};
  });
}

// Per employee the key at his place in the view (a positional read), his two rows by that key
// in one snapshot, the update of the two codes in a write transaction.
void BM_RepairDesignFloor(benchmark::State& state) {
  MeasureFloor(state, [](TRepairStatements& Statements, const std::map<Integer, const TRepairRow*>& Rows) {
    for (Integer k = 0; k < static_cast<Integer>(Rows.size()); ++k) {
      if (!Statements.RepairAt(k, Rows)) return "position " + std::to_string(k) + " found no row of the plan";
    }
    return std::string();
  });
}

// The view's keys read once in its order by one cursor; per employee his two rows by key in one
// snapshot, the update of the two codes in a write transaction.
void BM_RepairFloorKeysOnce(benchmark::State& state) {
  MeasureFloor(state, [](TRepairStatements& Statements, const std::map<Integer, const TRepairRow*>& Rows) {
    const std::vector<Integer> keys = Statements.KeysInOrder();
    if (keys.size() != Rows.size()) return std::string("the view does not hold every row of the plan");
    for (Integer id : keys) {
      if (!Statements.RepairKey(id, Rows)) return "key " + std::to_string(id) + " found no row of the plan";
    }
    return std::string();
  });
}

const bool Registered = [] {
  RegisterOnEachClient("BM_RepairRun", BM_RepairRun);
  RegisterOnEachClient("BM_RepairFloorPreparedUpdate", BM_RepairFloorPreparedUpdate);
  RegisterOnEachClient("BM_RepairDesignFloor", BM_RepairDesignFloor);
  RegisterOnEachClient("BM_RepairFloorKeysOnce", BM_RepairFloorKeysOnce);
  return true;
}();

}  // namespace
