#pragma once
// The repair tool's only window: it names the client that the main application has open and
// offers one button, whose click runs the repair. For each salary withholding slip of the
// client's current list with neither municipality code, the run derives both codes from the
// employee's address, writes the slip back and notes the outcome; then it writes the client
// row back, shows one summary, writes the employee log and the run log, and closes the
// window, which ends the program. The client row takes the moved recalculation marks before
// the first slip that moves them, and the employee log is on disk after every employee and
// before each repaired slip, so that a run ended at any moment leaves neither stale marks nor
// unlogged repairs; a log line that cannot be written stops the run before its slip. The
// employee log of a run that did not finish is kept by the next run, which writes below it;
// after a finished run the next one replaces it. The database stays attached until the last
// log is written and the mark removed, which keeps the client data manager from storing or
// discarding it meanwhile; the slips are written with forced writes, which a header without
// them gets back at the run's end (or, after a cut, at the next run's, as the mark notes).

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "BUILD/SOURCE/DBCLASS/Y40Kanyo.h"
#include "foundation/ssStrLst.h"
#include "platform/rtl/Types.h"
#include "platform/win/FileAttributes.h"
#include "screen/ssButton.h"
#include "screen/ssLabel.h"
#include "screen/ssMainBase.h"

// The form's caption, by which a second tool finds the first's form.
inline constexpr char16_t RestoreFormCaption[] = u"市町村コード　復旧ツール";

class TSaGensen;
class TSaGensenDBCtrl;
class TWinFile;
class ZOZConnectDataModule;

class TfmRestoreMain : public TssMainFmBase {
  CLASS_INFO(TfmRestoreMain, TssMainFmBase)

 public:
  explicit TfmRestoreMain(TComponent* AOwner);
  ~TfmRestoreMain() override;

  // The values that the main block read from the main application's interface ini file.
  const String& AoCode() const { return FAoCode; }
  void SetAoCode(const String& Value) { FAoCode = Value; }
  const String& ClCode() const { return FClCode; }
  void SetClCode(const String& Value) { FClCode = Value; }
  const String& CLName() const { return FClName; }
  void SetCLName(const String& Value) { FClName = Value; }
  // The main application's program folder, which holds the run log.
  const String& ExePath() const { return FExePath; }
  void SetExePath(const String& Value) { FExePath = Value; }
  // The client's data folder: its database lies in "Trn", its employee log in "trn".
  const String& DataPath() const { return FDataPath; }
  void SetDataPath(const String& Value) { FDataPath = Value; }

  // Whether the run began and an error stopped it before it finished with its logs.
  bool RunFailed() const { return FRunFailed; }
  // Whether a termination signal stopped the run, its logs saved as after an error.
  bool RunStopped() const { return FRunStopped; }

  // Called before each write of the run (the client row, a slip, a log, the log's unfinished
  // mark); empty in the program. A test sets it to stop the run at the write of its choice.
  static inline std::function<void()> BeforeWrite;
  // Called before the run's flush of the database, after its last write there; empty in the
  // program. A test cuts the power inside the flush.
  static inline std::function<void()> BeforeDatabaseFlush;

  TssLabel* lblKanyoInfo = nullptr;
  TssLabel* ssLabel2 = nullptr;
  TssButton* btnRestoreStart = nullptr;

 private:
  // What the run has done so far.
  struct TRepairTally {
    Integer Failures = 0;
  };

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void FormPaint(TObject* Sender);
  void btnRestoreStartClick(TObject* Sender);
  // The checks, the slips, the client row, the summary and the logs.
  void RunRepair();
  // The client row read, the slip table checked, the slips repaired and the client row written
  // back, all over one connection to the client's database, which stays attached to the end.
  void RepairClient(ZOZConnectDataModule& Database, TRepairTally& Tally);
  // The header's forced writes as the mark notes them, set by an attach that stays attached.
  void PutBackForcedWrites(ZOZConnectDataModule& Database);

  // The employee log of an earlier run that did not finish, as the head of FLogList.
  void KeepUnfinishedLog();
  // Whether this run considered an employee (kept lines left out).
  bool ConsideredAnyone() const;
  void ReadKanyo(ZOZConnectDataModule& Database);
  void WriteKanyo(ZOZConnectDataModule& Database);
  void RepairEmployees(ZOZConnectDataModule& Database, TRepairTally& Tally);
  // The windows' messages processed (the form refuses to close and its button is disabled, so
  // that nothing restarts the run); Now: unless they were a moment ago.
  void AnswerWindows();
  void AnswerWindowsNow();
  void RepairEmployee(ZOZConnectDataModule& Database, TSaGensenDBCtrl& Ctrl, TSaGensen& Gensen,
                      TRepairTally& Tally);
  void CountFailure(const TSaGensen& Gensen, const String& Outcome, TRepairTally& Tally);
  // The employee's line, and the employee log with it.
  void NoteOutcome(const TSaGensen& Gensen, const String& Outcome);
  void AwaitLoggedLine();
  // The log back to its first Count lines.
  void TakeBackLogLines(Integer Count);
  // The mark beside the employee log that its run has not finished, and the run's forced
  // writes, before the first slip.
  void MarkLogUnfinished(ZOZConnectDataModule& Database);
  // The repairs on the disk, whatever the database's forced writes.
  void FlushDatabase();
  // Both logs at the end of the run, and the mark removed.
  void FinishLogs();
  // After an error that stopped the run.
  void SaveWrittenWork(ZOZConnectDataModule& Database);
  void ShowSummary(const TRepairTally& Tally);

  // The employee log's header before its first line, then the record's line.
  void AddRestoreLogLine(const TSaGensen& Record, const String& Outcome);
  // The employee log first, then the run log with this run's line added.
  void WriteRestoreLogs();
  // The employee log replaced whole by every line so far.
  void WriteEmployeeLog();
  // The database whose slips the run repairs.
  String ClientDatabasePath() const;
  String EmployeeLogPath() const;
  String UnfinishedMarkPath() const;

  String FAoCode;
  String FClCode;
  String FClName;
  String FExePath;
  String FDataPath;
  std::unique_ptr<TKanyo> FKanyo;
  std::unique_ptr<TssStringList> FLogList;
  // How many lines of FLogList the employee log on disk holds.
  Integer FLoggedLines = 0;
  // Where the last of them begins in the file when this run appended it; -1 otherwise.
  Int64 FLastLineStart = -1;
  // The employee log, open for appending while the slips are repaired.
  std::unique_ptr<TWinFile> FLogFile;
  // The employee log this run put in place last, which the appends go to.
  std::optional<TFileInformation> FLogPlaced;
  // The municipality table's file, read anew for every employee.
  String FMunicipalityFile;
  // How many lines at the head of FLogList an unfinished earlier run wrote, and its log's bytes.
  Integer FKeptLines = 0;
  AnsiString FKeptLog;
  // The unfinished mark is on disk; it notes the header's forced writes off (the run's, or a
  // cut run's).
  bool FLogMarked = false;
  bool FMarkNamesHeader = false;
  // The run's attachment writes with forced writes.
  bool FWritesForced = false;
  // A slip's write was started, so the client row must take the marks it moved.
  bool FSlipWriteStarted = false;
  bool FRunFailed = false;
  bool FRunStopped = false;
  bool FRunning = false;
  // When the run last processed its windows' messages.
  std::chrono::steady_clock::time_point FAnswered;
};
