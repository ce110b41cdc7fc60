#include "tool/TQVBugMain.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "BUILD/COMMON/Y40Common.h"
#include "datamodel/Y40DBDriver.h"
#include "environment/Y40SuiteFolder.h"
#include "foundation/aaAppIf.h"
#include "foundation/aaComFolder.h"
#include "foundation/aaVer.h"
#include "foundation/ssComFolder.h"
#include "foundation/ssPrcInf.h"
#include "platform/libs/Zel3Fldr.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Fonts.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/WinApi.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Prefix.h"
#include "platform/win/RegistryStore.h"
#include "platform/win/WinError.h"
#include "screen/ssMsgDlg.h"
#include "screen/ssWin7Uty.h"
#include "tool/TQVBugClientLock.h"
#include "tool/TQVBugRestoreMain.h"
#include "tool/TQVBugUtil.h"

namespace {

constexpr char16_t ProgramID[] = u"Zu2015";
constexpr Integer ProgramYear = 2015;
constexpr char16_t RequiredVersion[] = u"201601";
constexpr char16_t MainExeName[] = u"DiVadi.exe";
constexpr char16_t InterfaceIniName[] = u"TViVizev.ini";
constexpr char16_t InterfaceSection[] = u"TRuREVUVA";
constexpr char16_t OpenYear[] = u"2015";
constexpr char16_t VendorLibName[] = u"fbembed.dll";
constexpr char16_t MenuFileName[] = u"WMenu.ini";
constexpr Integer IniRetryCount = 30;
constexpr Integer IniWaitingTime = 200;

constexpr char16_t NotInstalledMessage[] = u"当ツールは、ＱＶ法定調書作成システム(平成２７年分)専用の復旧ツールです。";
constexpr char16_t OldVersionMessage[] =
    u"ＱＶ法定調書作成システム(平成２７年分)[2016年01月版]をインストールしてください。";
constexpr char16_t NotRunningMessage[] = u"当ツールを利用するには、ＱＶ法定調書作成システムを起動してください。";
constexpr char16_t NoInterfaceIniMessage[] = u"ＱＶ法定調書作成システム(平成２７年分)を起動してください。";
constexpr char16_t WrongYearMessage[] = u"平成２７年分のデータを起動してください。";
constexpr char16_t ClientBusyMessage[] =
    u"この関与先のデータは、別の復旧ツールが処理中です。\r\n\r\nその処理が終わってから、もう一度起動してください。";

// Why a folder of the prefix is not the user's alone, by TForeignCause.
constexpr const char16_t* ForeignCauses[] = {
    u" は、このユーザー専用のフォルダーではありません。",
    u" は、グループのほかの利用者も書き込めます。このユーザーだけが書き込めるようにしてから、もう一度起動してください。",
    u" は、すべての利用者が書き込めます。このユーザーだけが書き込めるようにしてから、もう一度起動してください。",
};

// The machine's files are reached through the prefix's links: one that another user could
// have made is refused before anything of it is read or written, and so is one that this user
// cannot enter, whose programs it could never find.
bool CheckOwnPrefix() {
  if (const std::optional<std::filesystem::path> unreachable = UnreachablePrefixFolder()) {
    ShowMessage(u"フォルダー " + Utf8ToString(unreachable->string()) +
                u" を開けません。アクセスが拒否されました。このユーザーが使えるフォルダーを、WINEPREFIX に指定してください。");
    return false;
  }
  const std::optional<TForeignFolder> foreign = ForeignPrefixFolder();
  if (!foreign) return true;
  ShowMessage(u"フォルダー " + Utf8ToString(foreign->Folder.string()) +
              ForeignCauses[static_cast<std::size_t>(foreign->Cause)]);
  return false;
}

// What a box says after the name of a file that cannot be read or is damaged.
constexpr char16_t DamagedFileAdvice[] =
    u" を読み取れません。ファイルが壊れているか、読み取りが許されていません。このコンピューターの管理者に、ファイルを確かめてもらってください。";

// A machine hive that is there but cannot be read as a registry is a broken setting, refused
// before the suite's folders are read from it: taken for a registry without keys, it would
// give every folder its default and the repair the default folder's municipality table.
bool CheckMachineHive() {
  std::shared_ptr<const TRegistryHive> hive;
  if (RegistryStore::Load(TRegistryHiveKind::rhMachine, hive) == ERROR_SUCCESS) return true;
  ShowMessage(u"レジストリのファイル " + Utf8ToString(RegistryStore::HiveFile(TRegistryHiveKind::rhMachine).string()) +
              DamagedFileAdvice);
  return false;
}

// What the checks learn of the main application and hand to the form.
struct TProgramValues {
  String ExePath;
  String AoCode;
  String ClCode;
  String ClName;
  String Nenbun;
  String DataPath;
  bool MainAppAlive = false;
};

// The folder library's entries are named after their settings: "ZEL_GetDataFolder" answers
// "DataFolder".
constexpr char16_t FolderEntryPrefix[] = u"ZEL_Get";

// A failed check: its message in the plain box, and the program ends without a form.
bool Refuse(const String& Message) {
  ShowMessage(Message);
  Application()->Terminate();
  return false;
}

// A suite's menu that cannot be read, or whose bytes are no text of the system's code page
// (a NUL, a sequence that does not decode), is damaged: not a menu without the main application.
String DamagedMenuMessage() {
  const String menu = GetSharedFolderPath() + MenuFileName;
  if (!FileExists(menu)) return String();
  try {
    TFileStream stream(menu, fmOpenRead | fmShareDenyNone);
    AnsiString bytes(static_cast<std::size_t>(stream.Size()), '\0');
    stream.ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    if (bytes.find('\0') == AnsiString::npos && StringToAnsi(AnsiToString(bytes)) == bytes) return String();
  } catch (const Exception&) {
  }
  return u"ＱＶ法定調書作成システムのメニューのファイル " + menu + DamagedFileAdvice;
}

bool CheckMainApplication() {
  const TComponentPtr<TaaAppInfo> appInfo = MakeComponent<TaaAppInfo>(nullptr);
  appInfo->SetProgramID(ProgramID);
  if (!appInfo->IsInstalled()) {
    const String damaged = DamagedMenuMessage();
    return Refuse(damaged.empty() ? String(NotInstalledMessage) : damaged);
  }
  if (appInfo->Version().Compare(TaaVersion(RequiredVersion)) < 0) return Refuse(OldVersionMessage);
  return true;
}

bool CheckMainAppRunning(TProgramValues& Values) {
  TssProcessInfo process;
  process.SetExeName(MainExeName);
  Values.MainAppAlive = process.isAlive();
  return Values.MainAppAlive || Refuse(NotRunningMessage);
}

// An empty program folder looks for the file in the root of the current drive.
bool CheckInterfaceIni(TProgramValues& Values) {
  Values.ExePath = TTQvBugUtil::GetExePathForHo(ProgramYear);
  if (!FileExists(IncludeTrailingPathDelimiter(Values.ExePath) + InterfaceIniName)) {
    return Refuse(NoInterfaceIniMessage);
  }
  return true;
}

void ReadInterfaceIni(TProgramValues& Values) {
  std::unique_ptr<TssIniFile> ini = OpenLockedIni(InterfaceIniName, Values.ExePath, IniRetryCount, IniWaitingTime);
  Values.AoCode = ReadIniString(*ini, InterfaceSection, u"JIMUCD");
  Values.ClCode = ReadIniString(*ini, InterfaceSection, u"KANYOCD");
  Values.ClName = ReadIniString(*ini, InterfaceSection, u"SHOGO");
  Values.Nenbun = ReadIniString(*ini, InterfaceSection, u"NENBUN");
  Values.DataPath = ReadIniString(*ini, InterfaceSection, u"DATAPATH");
  CloseLockedIni(std::move(ini));
}

bool CheckOpenYear(const TProgramValues& Values) { return Values.Nenbun == OpenYear || Refuse(WrongYearMessage); }

// Where the box that says another tool has the client stands: below that tool's form, else
// above it, centred on it within the screen, so that a double click on its OK never reaches the
// form's button; at the screen's centre, as a box without owner, when the form is not found or
// the screen has no room beside it.
void PlaceClientBusyBox(Integer& Top, Integer& Left, const Integer Height, const Integer Width) {
  Top = (Screen()->Height() - Height) / 2;
  Left = (Screen()->Width() - Width) / 2;
  TRect form;
  if (!FindOtherProgramWindow(RestoreFormCaption, form)) return;
  const TRect screen = Screen()->WorkAreaRect();
  // Room for the managers' frames: the form's lower edge and the box's title bar.
  constexpr Integer FrameRoom = 40;
  if (form.Bottom + FrameRoom + Height <= screen.Bottom) {
    Top = form.Bottom + FrameRoom;
  } else if (form.Top - FrameRoom - Height >= screen.Top) {
    Top = form.Top - FrameRoom - Height;
  } else {
    return;
  }
  Left = std::clamp(form.Left + (form.Width() - Width) / 2, screen.Left, std::max(screen.Left, screen.Right - Width));
}

// The box of ShowMessageBox's style 1, the error, placed apart from the other tool's form.
void ShowClientBusyBox() {
  TssMessageDialog dialog(nullptr);
  dialog.PosOption()->SetPosition(poDesigned);
  dialog.SetTitle(u"復旧処理");
  dialog.SetMsg(ClientBusyMessage);
  dialog.SetSystemName(u"復旧ツール");
  ApplyMessageBoxStyle(dialog, 1);
  dialog.OnAdjustPos = PlaceClientBusyBox;
  dialog.Execute();
}

// A second tool on the same client is refused before it reads or writes anything of it, and
// so is a tool whose lock cannot be made: it could not keep a second one away.
bool CheckClientFree(TRepairClientLock& Lock, const TProgramValues& Values) {
  const Cardinal error = Lock.Acquire(Values.AoCode, Values.ClCode);
  if (error == ERROR_SUCCESS) return true;
  const String lockFile = TRepairClientLock::FileName(Values.AoCode, Values.ClCode);
  if (error == ERROR_SHARING_VIOLATION) {
    ShowClientBusyBox();
  } else {
    ShowMessageBox(nullptr, u"復旧処理", u"ファイル " + lockFile + u" を作成できません。" + SysErrorMessage(error), 1,
                   u"復旧ツール", 0);
  }
  Application()->Terminate();
  return false;
}

// The setting that the user (or an administrator) can mend, in the user's words.
String BrokenFolderMessage(const EBrokenFolderLibrary& Error) {
  String setting = Error.Entry();
  if (setting.starts_with(FolderEntryPrefix)) setting.erase(0, String(FolderEntryPrefix).size());
  return u"ＱＶ法定調書作成システムのフォルダーの設定が壊れています。レジストリ HKEY_LOCAL_MACHINE\\" +
         String(Zel3FldrSettingsKey) + u" の値 " + setting +
         u" が、フォルダー名の文字列ではありません。このコンピューターの管理者に、設定を直してもらってください。";
}

// The checks against the main application and the client, in order; recDone when all passed.
int CheckStart(TProgramValues& Values, TRepairClientLock& ClientLock) {
  if (!CheckMainApplication()) return recRefused;
  if (!CheckMainAppRunning(Values)) return recRefused;
  if (!CheckInterfaceIni(Values)) return recRefused;
  ReadInterfaceIni(Values);
  if (!CheckOpenYear(Values)) return recRefused;
  if (!CheckClientFree(ClientLock, Values)) return recClientBusy;
  return recDone;
}

// The suite's folders are asked for during the checks; a broken setting of theirs is a refusal.
int CheckStartOrRefuse(TProgramValues& Values, TRepairClientLock& ClientLock) {
  try {
    return CheckStart(Values, ClientLock);
  } catch (const EBrokenFolderLibrary& e) {
    Refuse(BrokenFolderMessage(e));
    return recRefused;
  }
}

TfmRestoreMain* CreateRestoreForm(const TProgramValues& Values) {
  Application()->SetMainFormOnTaskBar(true);
  TfmRestoreMain* form = nullptr;
  Application()->CreateForm(form);
  form->SetExePath(Values.ExePath);
  form->SetAoCode(Values.AoCode);
  form->SetClCode(Values.ClCode);
  form->SetCLName(Values.ClName);
  form->SetDataPath(Values.DataPath);
  return form;
}

// Without a face that covers Japanese every text of the program is a row of boxes: a box of
// its own first says so in letters that every face has, as the standard error does.
void ShowMissingJapaneseFace() {
  const std::optional<std::string> text = MissingJapaneseFaceText();
  if (text) ShowMessageBox(Utf8ToString(*text), u"TQVBugRestore", MB_OK | MB_ICONWARNING);
}

int MainBlock() {
  Application()->Initialize();
  ShowMissingJapaneseFace();
  TProgramValues values;
  TRepairClientLock clientLock;
  const int refusal = CheckStartOrRefuse(values, clientLock);
  if (refusal != recDone) return refusal;
  const TfmRestoreMain* form = CreateRestoreForm(values);
  // The main application's own copy of the database library; no connection is open yet.
  FBDataDirver()->FIBDriverLink().SetVendorLib(IncludeTrailingPathDelimiter(values.ExePath) + VendorLibName);
  Application()->Run();
  // The main form's close ends the loop; the form lives until the components are destroyed.
  if (form->RunStopped()) return recStopped;
  return form->RunFailed() ? recFailed : recDone;
}

// The unit initializations that the main block relies on, in dependency order.
void InitializeUnits() {
  FBDataDirver();
  ssWin7UtyInitialization();
  TaaCommonFolder::CreateObject();
  Y40SuiteFolderInitialization();
}

// The forms go first: the last one writes the form-size memory.
void FinalizeUnits() {
  Application()->DestroyComponents();
  Y40SuiteFolderFinalization();
  TaaCommonFolder::FreeObject();
  ssWin7UtyFinalization();
}

}  // namespace

int RunRepairTool() {
  if (!CheckOwnPrefix() || !CheckMachineHive()) return recRefused;
  InitializeUnits();
  int exitCode = recDone;
  try {
    exitCode = MainBlock();
  } catch (...) {
    Application()->HandleException(nullptr);
    exitCode = recFailed;
  }
  FinalizeUnits();
  return exitCode;
}
