#include "tool/TQVBugRestoreMain.h"

#include <chrono>
#include <initializer_list>
#include <iostream>

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensen.h"
#include "BUILD/SOURCE/DBCLASS/Y40SaGensenDBCtrl.h"
#include "datamodel/Y4xFBConnect.h"
#include "foundation/QvNum.h"
#include "foundation/ssMunicipalityCode.h"
#include "foundation/ssStrUty.h"
#include "foundation/ssUtils.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Colors.h"
#include "platform/vcl/Fonts.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Signals.h"
#include "platform/win/FileOperations.h"
#include "platform/win/FileUtils.h"
#include "platform/win/WinError.h"
#include "platform/win/WinFile.h"
#include "tool/TQVBugDatabaseCode.h"
#include "tool/TQVBugDatabaseError.h"
#include "tool/TQVBugTableLayout.h"

namespace {

RTL_EXCEPTION(ERepairStopped, Exception);

constexpr char16_t OutcomeDone[] = u"正常終了";
constexpr char16_t OutcomeNoAddress[] = u"住所未入力";
constexpr char16_t OutcomeBadAddress[] = u"住所不正";
constexpr char16_t OutcomeSeveralCodes[] = u"複数コード該当";

constexpr char16_t SummaryTitle[] = u"復旧処理";
constexpr char16_t SummarySystemName[] = u"復旧ツール";
constexpr char16_t SummaryDone[] = u"復旧処理が終了しました。\r\n\r\n";
constexpr char16_t SummaryFailures[] = u"人分の復旧処理が行えませんでした。";
constexpr char16_t SummaryRestart[] = u"別の処理を行う前に、必ずシステムを再起動してください。";
constexpr char16_t SummaryNobody[] = u"復旧処理対象の社員はいませんでした。";
// Style 1: error icon on yellow; style 10: information.
constexpr Byte ErrorStyle = 1;
constexpr Byte InformationStyle = 10;

// The client database under the data folder, as the main application names it.
constexpr char16_t ClientDatabaseName[] = u"Trn\\Y40DATA.KFB";
// The database of a controller, in its record's DBPath.
constexpr char16_t RecordDatabaseName[] = u"Y40DATA.KFB";
constexpr char16_t EmployeeLogName[] = u"trn\\QBugLog1";
// Beside the employee log while it names slips of a run that has not finished.
constexpr char16_t UnfinishedMarkName[] = u"trn\\QBugLog1.unfinished";
// What the mark holds when the database's header had its forced writes off before the run that
// set them: the run that finishes puts them back.
constexpr char ForcedWritesOffNote[] = "ForcedWrites=False\r\n";
constexpr char16_t RunLogName[] = u"QBugLogKny";
constexpr char16_t RunLogStampFormat[] = u"yyyymmddhhnnss";
constexpr char16_t InterfaceIniName[] = u"TViVizev.ini";

// Without the client's folder every path of the client would name the drive's root.
void CheckDataPath(const String& DataPath, const String& ExePath) {
  if (!DataPath.empty()) return;
  throw EDatabaseError(u"関与先のデータフォルダーが分かりません。" + IncludeTrailingPathDelimiter(ExePath) +
                       InterfaceIniName +
                       u" の DATAPATH が空です。ＱＶ法定調書作成システムで関与先のデータを開き直してから、もう一度起動してください。");
}

// A line break inside a field would split its record over several lines of the log.
String OneLine(String Field) {
  for (char16_t& c : Field) {
    if (c == u'\r' || c == u'\n') c = u' ';
  }
  return Field;
}

// The fields as the platform's comma text.
String CommaLine(std::initializer_list<String> Fields) {
  TStringList line;
  for (const String& field : Fields) line.Add(OneLine(field));
  return line.CommaText();
}

// How long the run goes on without answering its windows' messages at most: the window
// manager's ping, a repaint, a close (which the form refuses while it runs).
constexpr std::chrono::milliseconds AnswerInterval(50);

void AnnounceWrite() {
  if (TfmRestoreMain::BeforeWrite) TfmRestoreMain::BeforeWrite();
}

// The file's bytes as they are.
AnsiString FileBytes(const String& FileName) {
  TFileStream stream(FileName, fmOpenRead | fmShareDenyWrite);
  AnsiString bytes(static_cast<std::size_t>(stream.Size()), '\0');
  stream.ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  return bytes;
}

// The lines in the system's code page replace the file whole: a full disk or a failure at any
// step leaves the previous file as it was. The errors name the file and the cause.
void ReplaceLogFile(const TStrings& Lines, const String& FileName) {
  AnnounceWrite();
  ReplaceFileText(FileName, StringToAnsi(Lines.Text()));
}

bool SameFile(const TFileInformation& a, const TFileInformation& b) {
  return a.FileIndex == b.FileIndex && a.VolumeSerialNumber == b.VolumeSerialNumber;
}

// The file as File holds it open, else opened for appending and kept there: opening it again
// for every line would cost as much as writing the line. When the name no longer leads to the
// file last put in place (Placed; someone swapped it since), that file is not written.
// Null with the last error when it does not open.
TWinFile* OpenLogFile(std::unique_ptr<TWinFile>& File, const String& FileName,
                      const std::optional<TFileInformation>& Placed) {
  if (File) return File.get();
  File = CreateFile(FileName, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING);
  TFileInformation opened;
  if (File && Placed && (!File->GetInformation(opened) || !SameFile(opened, *Placed))) {
    File.reset();
    SetLastError(ERROR_ACCESS_DENIED);
  }
  return File.get();
}

// Appends one line to the file and starts its flush to the disk, which AwaitLoggedLine waits
// for; where the line begins. An append that fails is cut off again, so that the file keeps
// ending with a whole line, and raises naming the file.
Int64 AppendLogLine(std::unique_ptr<TWinFile>& File, const String& FileName,
                    const std::optional<TFileInformation>& Placed, const String& Line) {
  AnnounceWrite();
  TWinFile* file = OpenLogFile(File, FileName, Placed);
  if (file == nullptr) RaiseFileWriteError(FileName, GetLastError());
  const Int64 end = file->Seek(0, FILE_END);
  if (end < 0) RaiseFileWriteError(FileName, GetLastError());
  const AnsiString bytes = StringToAnsi(Line + u"\r\n");
  Cardinal done = 0;
  if (file->WriteFile(bytes.data(), static_cast<Cardinal>(bytes.size()), done) && file->BeginFlush()) return end;
  const Cardinal error = GetLastError();
  file->Truncate(end);
  RaiseFileWriteError(FileName, error);
}

// Cuts the file back to Size, which needs no room on a full disk; false when it cannot.
bool CutLogFile(std::unique_ptr<TWinFile>& File, const String& FileName,
                const std::optional<TFileInformation>& Placed, Int64 Size) {
  TWinFile* file = OpenLogFile(File, FileName, Placed);
  return file != nullptr && file->Truncate(Size);
}

String EmployeeLogHeader() {
  return CommaLine({u"部課", u"社員番号", u"氏名", u"住所地コード", u"給報提出先コード", u"処理結果"});
}

String RunLogHeader() { return CommaLine({u"事務所コード", u"関与先コード", u"関与先名", u"処理日時"}); }

// The code of a candidate line "ccccc,<name>": its first comma item.
String CandidateCode(const String& Line) {
  TStringList items;
  items.SetCommaText(Line);
  return items.Count() > 0 ? items.Strings(0) : String();
}

// When the address starts with a prefecture but names none of its municipalities, the search
// answers with the prefecture's own entry (code NN000); when it names a designated city but
// none of its wards (a ward missing from the table), with the city's own. Neither is the
// municipality of an address, since every address of such a city lies in a ward, and writing
// it would report a wrong code as a repair.
bool IsNoMunicipalityCode(const TY40MunicipalitySearch& Search, const String& CodeText) {
  return StrToInt(CodeText) % 1000 == 0 || Search.IsDesignatedCityCode(CodeText);
}

void SetTownCode(TSaGensen& Gensen, void (TSaGensen::*Setter)(TQvNum&), const String& CodeText) {
  TQvNum code;
  code.Clear();
  code.SetAsInteger(StrToInt(CodeText));
  (Gensen.*Setter)(code);
}

}  // namespace

TfmRestoreMain::TfmRestoreMain(TComponent* AOwner) : TssMainFmBase(AOwner) {
  SetName(u"fmRestoreMain");
  SetBounds(279, 136, Width(), Height());
  SetClientWidth(420);
  SetClientHeight(203);
  SetCaption(RestoreFormCaption);
  SetColor(clBtnFace);
  Font()->SetCharset(SHIFTJIS_CHARSET);
  Font()->SetColor(clWindowText);
  Font()->SetHeight(-16);
  Font()->SetStyle({});
  SetScaled(false);
  SetIdfMainBase(true);

  lblKanyoInfo = NewComponent<TssLabel>(this);
  lblKanyoInfo->SetName(u"lblKanyoInfo");
  lblKanyoInfo->SetParent(this);
  lblKanyoInfo->SetBounds(32, 48, 127, 16);
  lblKanyoInfo->SetCaption(u"09999/090 XXXXX");

  ssLabel2 = NewComponent<TssLabel>(this);
  ssLabel2->SetName(u"ssLabel2");
  ssLabel2->SetParent(this);
  ssLabel2->SetBounds(32, 16, 357, 16);
  ssLabel2->SetCaption(u"下記の関与先データについて、復旧処理を行います。");

  btnRestoreStart = NewComponent<TssButton>(this);
  btnRestoreStart->SetName(u"btnRestoreStart");
  btnRestoreStart->SetParent(this);
  btnRestoreStart->SetBounds(113, 88, 193, 97);
  btnRestoreStart->SetCaption(u"復旧開始");
  btnRestoreStart->SetTabOrder(0);
  btnRestoreStart->OnClick = [this](TObject* Sender) { btnRestoreStartClick(Sender); };

  OnCreate = [this](TObject* Sender) { FormCreate(Sender); };
  OnCloseQuery = [this](TObject*, bool& CanClose) { CanClose = !FRunning; };
  OnDestroy = [this](TObject* Sender) { FormDestroy(Sender); };
  OnPaint = [this](TObject* Sender) { FormPaint(Sender); };
}

TfmRestoreMain::~TfmRestoreMain() = default;

void TfmRestoreMain::FormCreate(TObject*) {
  FKanyo = std::make_unique<TKanyo>();
  FLogList = std::make_unique<TssStringList>();
}

void TfmRestoreMain::FormDestroy(TObject*) {
  FLogList.reset();
  FKanyo.reset();
}

void TfmRestoreMain::FormPaint(TObject*) { lblKanyoInfo->SetCaption(FAoCode + u"/" + FClCode + u" " + FClName); }

// An error leaves through the guards and reaches the application's default handler, with the
// button disabled, the form open and the run marked failed. The database's own errors reach it
// in the user's words; the engine's text goes to the error output for whoever looks into it.
void TfmRestoreMain::btnRestoreStartClick(TObject*) {
  if (FRunning) return;
  btnRestoreStart->SetEnabled(false);
  FRunFailed = true;
  FRunning = true;
  auto ran = ScopeExit([this] { FRunning = false; });
  try {
    AnswerWindows();
    RunRepair();
  } catch (const ERepairStopped&) {
    // The message loop takes the request and ends the program.
    FRunStopped = true;
    return;
  } catch (const EFDDBEngineException& e) {
    std::cerr << StringToUtf8(e.Message()) << '\n';
    throw EDatabaseError(DatabaseErrorMessage(e, ClientDatabasePath()));
  } catch (const EFDEngineFolderError& e) {
    std::cerr << StringToUtf8(e.Message()) << '\n';
    throw EDatabaseError(EngineFolderMessage(e));
  }
  FRunFailed = false;
  FRunning = false;
  Close();
}

void TfmRestoreMain::RunRepair() {
  CheckDataPath(FDataPath, FExePath);
  // A damaged table would blame every address, or give a designated city's code to its wards.
  CheckMunicipalityTable();
  // Found once: the suite's folders are looked up in its settings at every ask.
  FMunicipalityFile = DefaultMunicipalityFileName();
  TRepairTally tally;
  KeepUnfinishedLog();
  // Attached up to the last log: while a program has the database attached, the client data
  // manager neither stores nor discards the working data, so that the logs written after the
  // summary name only what the working database holds.
  ZOZConnectDataModule database;
  database.SetDatabaseFullPath(ClientDatabasePath());
  RepairClient(database, tally);
  FlushDatabase();
  ShowSummary(tally);
  if (ConsideredAnyone()) FinishLogs();
}

// Each attachment costs the engine an open of the file and a prepare of every statement again.
void TfmRestoreMain::RepairClient(ZOZConnectDataModule& Database, TRepairTally& Tally) {
  auto closeLog = ScopeExit([this] { FLogFile.reset(); });
  CheckNoDatabaseCode(Database);
  // A table laid out otherwise would take the codes into other columns, or the client row's
  // marks nowhere.
  CheckTableLayouts(Database);
  ReadKanyo(Database);
  // Whatever stops the run from here on, the header's forced writes go back.
  auto putBack = ScopeExit([&] {
    if (!FMarkNamesHeader) return;
    try {
      PutBackForcedWrites(Database);
      FlushDatabase();
    } catch (...) {
    }
  });
  try {
    RepairEmployees(Database, Tally);
  } catch (...) {
    SaveWrittenWork(Database);
    throw;
  }
  WriteKanyo(Database);
  putBack.Release();
  PutBackForcedWrites(Database);
  // Attached to the last log (RunRepair).
  Database.ADCommonConnection().Open();
}

// The header's forced writes as they were before the run, set by an attach that stays for the
// run's last steps; its write of the header reaches the disk with the database's flush.
void TfmRestoreMain::PutBackForcedWrites(ZOZConnectDataModule& Database) {
  if (!FMarkNamesHeader) return;
  TFDConnection& connection = Database.ADCommonConnection();
  connection.Params().SetValue(u"ForcedWrites", u"False");
  connection.Open();
}

// A run that did not finish (killed, or stopped by an error) may have repaired slips that only
// its employee log names: this run keeps that log and writes below its lines. The log stays
// byte for byte, whatever it holds (a NUL, bytes of no character); its lines as text only
// count what it holds.
void TfmRestoreMain::KeepUnfinishedLog() {
  if (!FileExists(UnfinishedMarkPath())) return;
  FLogMarked = true;
  // A run cut after it set the header's forced writes left them on.
  FMarkNamesHeader = FileBytes(UnfinishedMarkPath()) == ForcedWritesOffNote;
  if (!FileExists(EmployeeLogPath())) return;
  FKeptLog = FileBytes(EmployeeLogPath());
  FLogList->SetText(AnsiToString(FKeptLog));
  FKeptLines = FLogList->Count();
  FLoggedLines = FKeptLines;
  if (FKeptLog.empty() || FKeptLog.back() == '\n') return;
  // A kept part cut off in a line ends with a break, which only a whole write can add.
  FKeptLog += "\r\n";
  FLoggedLines = -1;
}

bool TfmRestoreMain::ConsideredAnyone() const { return FLogList->Count() > FKeptLines; }

// Without a client row the record stays empty, and the slip controller of an empty record
// looks for its database in no folder: the run ends with that database's open error.
void TfmRestoreMain::ReadKanyo(ZOZConnectDataModule& Database) {
  TKanyoDBCtrl ctrl;
  ctrl.SetPath(FDataPath);
  ctrl.ShareConnectionOf(Database);
  const TKanyo* kanyo = ctrl.Kanyo();
  FKanyo->Assign(kanyo);
  if (kanyo == nullptr) {
    throw EDatabaseError(DatabaseOpenErrorMessage(IncludeTrailingPathDelimiter(FKanyo->DBPath()) + RecordDatabaseName));
  }
}

// The client's row changes only when the slips' writes moved its marks.
void TfmRestoreMain::WriteKanyo(ZOZConnectDataModule& Database) {
  const TUnbrokenWrite rowInHand;
  AnnounceWrite();
  TKanyoDBCtrl ctrl;
  ctrl.SetPath(FDataPath);
  ctrl.ShareConnectionOf(Database);
  ctrl.Write(FKanyo.get());
}

void TfmRestoreMain::RepairEmployees(ZOZConnectDataModule& Database, TRepairTally& Tally) {
  TSaGensenDBCtrl ctrl(FKanyo.get(), true, Database);
  // The slip's line is flushed while the slip is read and its update made ready.
  TFDConnection& connection = Database.ADCommonConnection();
  connection.SetBeforeChange([this] { AwaitLoggedLine(); });
  const auto unhook = ScopeExit([&connection] { connection.SetBeforeChange(nullptr); });
  // Each write makes the controller list anew; the rows keep their places, since neither
  // the order nor the filter of the view depends on the two codes.
  const Integer count = ctrl.Count();
  for (Integer i = 0; i < count; ++i) {
    AnswerWindowsNow();
    // A termination signal stops the run between two slips, as an error would.
    if (TerminationRequested()) throw ERepairStopped(u"stopped by a termination signal");
    const TSaGensen* source = ctrl.List(i);
    if (source == nullptr) continue;
    TSaGensen gensen(FKanyo.get());
    gensen.Assign(source);
    RepairEmployee(Database, ctrl, gensen, Tally);
  }
}

// The greyed button is painted, the window manager is answered: the run shows that it works.
// A termination signal that the loop took ends the run as one that it did not.
void TfmRestoreMain::AnswerWindows() {
  FAnswered = std::chrono::steady_clock::now();
  Application()->ProcessMessages();
  if (Application()->Terminated()) throw ERepairStopped(u"stopped by a termination signal");
}

void TfmRestoreMain::AnswerWindowsNow() {
  if (std::chrono::steady_clock::now() - FAnswered >= AnswerInterval) AnswerWindows();
}

void TfmRestoreMain::RepairEmployee(ZOZConnectDataModule& Database, TSaGensenDBCtrl& Ctrl, TSaGensen& Gensen,
                                    TRepairTally& Tally) {
  if (!Gensen.KyuhoTownCd().IsNull() || !Gensen.JushoTownCd().IsNull()) return;
  const String address = RemoveAllSpaces(Gensen.Address1() + Gensen.Address2());
  if (address.empty()) return CountFailure(Gensen, OutcomeNoAddress, Tally);
  // One reading of the table answers every question about this address.
  TY40MunicipalitySearch search(FMunicipalityFile);
  const std::unique_ptr<TStringList> candidates = search.SearchMunicipalityCodes(address);
  if (candidates->Count() > 1) return CountFailure(Gensen, OutcomeSeveralCodes, Tally);
  if (candidates->Count() == 0) return CountFailure(Gensen, OutcomeBadAddress, Tally);
  const String jushoCode = CandidateCode(candidates->Strings(0));
  if (IsNoMunicipalityCode(search, jushoCode)) return CountFailure(Gensen, OutcomeBadAddress, Tally);
  // A ward of a government-designated city reports to its city.
  const String kyuhoCode = search.IsDesignatedCityWardCode(jushoCode)
                               ? IntToZeroPadStr(search.GetDesignatedCityCode(jushoCode), 5)
                               : jushoCode;
  SetTownCode(Gensen, &TSaGensen::SetJushoTownCd, jushoCode);
  SetTownCode(Gensen, &TSaGensen::SetKyuhoTownCd, kyuhoCode);
  // A second run skips a repaired slip, so its log line, the log's unfinished mark and the
  // marks that its codes moved reach their files before the slip does: a run ended at any
  // moment leaves no repaired slip without them, and one that cannot write them changes no
  // slip. A run ended between the line and the slip leaves a line whose slip still lacks its
  // codes, which the next run repairs and logs again.
  const TUnbrokenWrite slipInHand;
  const Integer linesBefore = FLogList->Count();
  NoteOutcome(Gensen, OutcomeDone);
  auto takeBack = ScopeExit([this, linesBefore] { TakeBackLogLines(linesBefore); });
  MarkLogUnfinished(Database);
  if (FKanyo->IsAlt()) WriteKanyo(Database);
  AnnounceWrite();
  FSlipWriteStarted = true;
  Ctrl.Write(&Gensen);
  takeBack.Release();
}

void TfmRestoreMain::CountFailure(const TSaGensen& Gensen, const String& Outcome, TRepairTally& Tally) {
  NoteOutcome(Gensen, Outcome);
  ++Tally.Failures;
}

// The log is on disk after every employee, so that a run that never reaches its end still
// names the slips it changed: the run's first line replaces a finished run's log whole (the
// header with it, before any slip is written) or rewrites the kept one, each later one is
// appended. A line that cannot be written stops the run before its slip is written.
void TfmRestoreMain::NoteOutcome(const TSaGensen& Gensen, const String& Outcome) {
  const TUnbrokenWrite lineInHand;
  const Integer linesBefore = FLogList->Count();
  AddRestoreLogLine(Gensen, Outcome);
  auto takeBack = ScopeExit([this, linesBefore] { TakeBackLogLines(linesBefore); });
  const Integer count = FLogList->Count();
  if (FLoggedLines > 0 && FLoggedLines == count - 1) {
    FLastLineStart = AppendLogLine(FLogFile, EmployeeLogPath(), FLogPlaced, FLogList->Strings(count - 1));
    FLoggedLines = count;
    // No slip of a failure is written to wait for it.
    if (Outcome != OutcomeDone) AwaitLoggedLine();
  } else {
    WriteEmployeeLog();
  }
  takeBack.Release();
}

// The line last appended is on the disk before anything of its slip reaches the database.
void TfmRestoreMain::AwaitLoggedLine() {
  if (FLogFile && !FLogFile->EndFlush()) RaiseFileWriteError(EmployeeLogPath(), GetLastError());
}

// Until this run has finished, the next run keeps the employee log. The run's writes are
// forced, so that the engine's pages reach the disk in its careful order and a power cut at any
// moment leaves a database that opens (the system's write-back of a run's pages at its end, in
// the file's order, leaves some new and others old): a header without forced writes is noted
// in the mark before the attach that sets them, so that this run, or after a cut the next one,
// puts them back.
void TfmRestoreMain::MarkLogUnfinished(ZOZConnectDataModule& Database) {
  if (FWritesForced) return;
  TFDConnection& connection = Database.ADCommonConnection();
  const bool forced = connection.ForcedWrites();
  if (!FLogMarked || (!forced && !FMarkNamesHeader)) {
    AnnounceWrite();
    FMarkNamesHeader = FMarkNamesHeader || !forced;
    ReplaceFileText(UnfinishedMarkPath(), FMarkNamesHeader ? AnsiString(ForcedWritesOffNote) : AnsiString());
    FLogMarked = true;
  }
  if (!forced) connection.Params().SetValue(u"ForcedWrites", u"True");
  FWritesForced = true;
}

// The header's forced writes put back went through the system's cache: they, and whatever a
// database whose header had them on left there, reach the disk before anything reports the run
// finished.
void TfmRestoreMain::FlushDatabase() {
  if (BeforeDatabaseFlush) BeforeDatabaseFlush();
  if (!FlushFileBuffersOf(ClientDatabasePath())) RaiseFileWriteError(ClientDatabasePath(), GetLastError());
}

// The logs of the finished run; the next run replaces the employee log again. A mark that
// cannot be removed only makes the next run keep this log too.
void TfmRestoreMain::FinishLogs() {
  const TUnbrokenWrite logsInHand;
  WriteRestoreLogs();
  if (!FLogMarked) return;
  AnnounceWrite();
  DeleteFile(UnfinishedMarkPath());
}

// A line whose slip was not written, or that did not reach the file, leaves the list, and the
// file loses it when it holds it: cut off when it was appended (which a disk that the
// database filled still allows), else rewritten whole by the saving of the written work, or
// removed when the line was the file's first. A file that never took the line (the earlier
// run's log, or this run's before a failed write) stays as it is.
void TfmRestoreMain::TakeBackLogLines(Integer Count) {
  while (FLogList->Count() > Count) FLogList->Delete(FLogList->Count() - 1);
  if (FLoggedLines <= Count) return;
  const bool cut = FLoggedLines == Count + 1 && FLastLineStart >= 0 &&
                   CutLogFile(FLogFile, EmployeeLogPath(), FLogPlaced, FLastLineStart);
  FLastLineStart = -1;
  FLoggedLines = cut ? Count : 0;
  if (Count > 0 || !FKeptLog.empty()) return;
  FLogFile.reset();
  DeleteFile(EmployeeLogPath());
}

// The marks moved by the slips written and the logs of the employees handled reach their
// files; the unfinished mark stays, so the next run keeps the employee log. Before any slip
// write the client row stays as it was. The error that stopped the run is the one reported: a
// further failure here only ends this saving.
void TfmRestoreMain::SaveWrittenWork(ZOZConnectDataModule& Database) {
  const TUnbrokenWrite workInHand;
  try {
    if (FKanyo->IsAlt() && FSlipWriteStarted) WriteKanyo(Database);
    if (ConsideredAnyone()) {
      WriteRestoreLogs();
    } else if (FLoggedLines != FLogList->Count()) {
      WriteEmployeeLog();
    }
  } catch (...) {
  }
}

void TfmRestoreMain::ShowSummary(const TRepairTally& Tally) {
  String message = SummaryNobody;
  Byte style = InformationStyle;
  if (Tally.Failures > 0) {
    message = SummaryDone + IntToStr(Tally.Failures) + SummaryFailures;
    style = ErrorStyle;
  } else if (ConsideredAnyone()) {
    message = String(SummaryDone) + SummaryRestart;
    style = ErrorStyle;
  }
  ShowMessageBox(this, SummaryTitle, message, style, SummarySystemName, Tally.Failures);
}

void TfmRestoreMain::AddRestoreLogLine(const TSaGensen& Record, const String& Outcome) {
  if (FLogList->Count() == 0) FLogList->Add(EmployeeLogHeader());
  FLogList->Add(CommaLine({Record.BukaCd().FormatData(u"%.3d"), Record.StaffNo().FormatData(u"%.6d"),
                           Record.Kanji(), Record.JushoTownCd().FormatData(u"%.5d"),
                           Record.KyuhoTownCd().FormatData(u"%.5d"), Outcome}));
}

void TfmRestoreMain::WriteRestoreLogs() {
  WriteEmployeeLog();
  const String runLogPath = IncludeTrailingPathDelimiter(FExePath) + RunLogName;
  TStringList runLog;
  if (FileExists(runLogPath)) runLog.LoadFromFile(runLogPath);
  if (runLog.Count() == 0) runLog.Add(RunLogHeader());
  runLog.Add(CommaLine({FAoCode, FClCode, FClName, FormatDateTime(RunLogStampFormat, Now())}));
  ReplaceLogFile(runLog, runLogPath);
}

void TfmRestoreMain::WriteEmployeeLog() {
  FLogFile.reset();
  FLogPlaced.reset();
  String lines;
  for (Integer i = FKeptLines; i < FLogList->Count(); ++i) lines += FLogList->Strings(i) + u"\r\n";
  AnnounceWrite();
  TFileInformation placed;
  ReplaceFileText(EmployeeLogPath(), FKeptLog + StringToAnsi(lines), &placed);
  FLogPlaced = placed;
  FLoggedLines = FLogList->Count();
  FLastLineStart = -1;
}

String TfmRestoreMain::ClientDatabasePath() const {
  return IncludeTrailingPathDelimiter(FDataPath) + ClientDatabaseName;
}

String TfmRestoreMain::EmployeeLogPath() const { return IncludeTrailingPathDelimiter(FDataPath) + EmployeeLogName; }

String TfmRestoreMain::UnfinishedMarkPath() const {
  return IncludeTrailingPathDelimiter(FDataPath) + UnfinishedMarkName;
}
