// The data branch: the process mode of a client's year, the folders of a filing attempt, the
// companion e-filing program's data folder and send states, and the check of its data.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "BUILD/COMMON/Y40Common.h"
#include "BUILD/COMMON/Y40DataBranchCommon.h"
#include "BUILD/SOURCE/DBCLASS/Y40ELRireki.h"
#include "BUILD/SOURCE/DBCLASS/Y40ETRireki.h"
#include "datamodel/Y40MyData.h"
#include "environment/aaCDM.h"
#include "environment/cmnCIM.h"
#include "foundation/QvNum.h"
#include "foundation/ssIniFil.h"
#include "platform/libs/NxDtCtrl.h"
#include "platform/libs/Unlha32.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Library.h"
#include "tests/BUILD/COMMON/DataBranchAccess.h"
#include "tests/fixtures/SuiteInstallation.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using fixtures::TSuiteInstallation;

constexpr char16_t HostFolder[] = u"C:\\MDR5000W\\Bin";
constexpr char16_t ProgramFolder[] = u"C:\\ZEL\\Y40W2015";
// The client folder: its storage folder of the year.
constexpr char16_t ClientFolder[] = u"C:\\ZEL\\ZelDt\\00001001\\00\\MDR5000W\\0001";
constexpr char16_t EtaxFolder[] = u"C:\\Etax";
// The JimuCD 00001 and the KanyoCD 001 that Context sets, joined. The KojinCD 00 is not part of
// it; it is the folder below the key in StorageRoot.
constexpr char16_t Key[] = u"00001001";
constexpr char16_t Year[] = u"2015";
// Storage folders of the client below the client-data root of drive C:.
constexpr char16_t StorageRoot[] = u"C:\\ZEL\\ZelDt\\00001001\\00";

void WriteText(const String& path, const String& text) { TSuiteInstallation::WriteFile(path, StringToAnsi(text)); }

// A storage folder of the system with its control file naming the year.
void WriteStorage(const String& systemId, const String& seq, const String& year) {
  // For the sequence 0002 and the year 2015 the file holds 05=0002 and 999902="2015", the year in
  // quotes.
  WriteText(String(StorageRoot) + u"\\" + systemId + u"\\" + seq + u"\\CLDTCTRL",
            u"[SYSTEM0]\r\n05=" + seq + u"\r\n[SYSTEM1]\r\n999902=\"" + year + u"\"\r\n");
}

String IniValue(const String& dir, const String& file, const String& section, const String& key) {
  std::unique_ptr<TssIniFile> ini = OpenLockedIni(file, dir, 1, 0);
  const String value = ini->ReadString(section, key, u"<none>");
  CloseLockedIni(std::move(ini));
  return value;
}

void WriteIni(const String& dir, const String& file, const String& section, const String& key, const String& value) {
  std::unique_ptr<TssIniFile> ini = OpenLockedIni(file, dir, 1, 0);
  WriteIniString(*ini, section, key, value);
  CloseLockedIni(std::move(ini));
}

// The history of the client folder with rows 1 .. RirekiPaths.size(), each with its path.
template <class TCtrl>
void WriteHistory(const String& clientFolder, const std::vector<String>& rirekiPaths) {
  fixtures::CreateFixtureDatabase(clientFolder + u"\\Trn\\Rireki\\RIREKI.KFB", "RIREKI.sql");
  TCtrl ctrl(clientFolder + u"\\Trn");
  for (std::size_t i = 0; i < rirekiPaths.size(); ++i) {
    ctrl.Insert();
    // The row type is taken from what NowProc points to, so the template needs the control class
    // alone. The change is made on a copy of the current row, which Update then writes back.
    std::remove_pointer_t<decltype(ctrl.NowProc())> row;
    row.Assign(ctrl.NowProc());
    row.SetRirekiPath(rirekiPaths[i]);
    ctrl.Update(&row);
  }
  // Closed before the code under test opens the same database.
  ctrl.Close();
}

// The client's context: codes, year, the drive scanned, and the client folder its manager holds.
std::unique_ptr<TMyCommonObj> Context(const std::optional<String>& clientFolder = String(ClientFolder)) {
  auto c = std::make_unique<TMyCommonObj>(false);
  c->SetJimuCD(u"00001");
  c->SetKanyoCD(u"001");
  c->SetKojinCD(u"00");
  c->SetNenbun(Year);
  c->SetDrive(u"C:");
  c->SetSystemID(u"MDR5000W");
  // With nullopt the context gets neither a manager nor a data path. The manager receives its
  // folder data before it is moved into the context, because the local pointer is empty
  // afterwards.
  if (clientFolder) {
    auto manager = std::make_unique<TCIManager>();
    manager->SetCDMData(std::make_unique<TaaCDMData>(*clientFolder));
    c->SetFCIManager(std::move(manager));
    c->SetDataPath(*clientFolder);
  }
  return c;
}

// The suite's current edition with its host program and the year's program.
void InstallPrograms() {
  // The tests run under the name of the year's program. The test of the statutory system replaces
  // this name, and the client folder is then derived in another way.
  SetProgramFileName(u"C:\\ZEL\\Bin\\Y40W2015.exe");
  // The two registrations fix the folders that the tests look into: ProcMode.Ini is expected in
  // the folder of Menu.exe, and the stored history is unpacked below the AppDir of the year's
  // program.
  TSuiteInstallation::WriteWMenu({{u"MDR5000W", {{u"ExeNameXP", String(HostFolder) + u"\\Menu.exe"}}},
                                  {u"Y40W2015", {{u"AppDir", ProgramFolder}}}});
  TSuiteInstallation::ForceFolder(HostFolder);
  TSuiteInstallation::ForceFolder(ProgramFolder);
}

class TDataBranchTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallPrograms(); }
  // The library's answers are set through a free function and not held by the fixture, so they
  // have to be cleared here or they could reach the next test.
  void TearDown() override { ClearNxDtCtrlAnswers(); }

  TSuiteInstallation FSuite;
};

// ---- The process mode

TEST_F(TDataBranchTest, AnEntryReadsBackAsItWasWritten) {
  TProcModeItems items;
  items.Id.SetAsInteger(3);
  items.ProcessDiv = rpdResend;
  items.HasNextData = true;
  items.IsDataBranch = true;
  items.ETaxSendStatus = essCompleted;
  TDataBranch::WriteProcMode(Key, Year, &items);
  // Traced by position: Id 3, rpdResend as 2, then five set values among the rest: HasNextData,
  // IsDataBranch and IsTounen as the three 1s, essCompleted as 5. IsTounen is 1 without being set
  // above, since that is its default. The two flags left false give the 0s in the third and the
  // last place.
  EXPECT_EQ(IniValue(HostFolder, u"ProcMode.Ini", Year, Key), u"3,2,0,1,1,1,5,0");

  TProcModeItems read;
  // Starts true so that the false expected below can only come from the entry.
  read.IsSysDisagreement = true;
  ASSERT_TRUE(TDataBranch::ReadProcMode(Key, Year, &read));
  EXPECT_EQ(read.Id.AsInteger(), 3);
  EXPECT_EQ(read.ProcessDiv, rpdResend);
  EXPECT_FALSE(read.IsSansho);
  EXPECT_TRUE(read.HasNextData);
  EXPECT_TRUE(read.IsDataBranch);
  EXPECT_TRUE(read.IsTounen);
  EXPECT_EQ(read.ETaxSendStatus, essCompleted);
  EXPECT_FALSE(read.IsSysDisagreement);
  EXPECT_TRUE(read.IsReadingCompleted);
}

// The empty first item keeps the count at eight, but an empty item breaks an entry. So items
// written without an Id cannot be read back, and the reading returns false.
TEST_F(TDataBranchTest, ANullIdIsWrittenEmptyAndReadsAsNoEntry) {
  TProcModeItems items;
  TDataBranch::WriteProcMode(Key, Year, &items);
  EXPECT_EQ(IniValue(HostFolder, u"ProcMode.Ini", Year, Key), u",0,0,0,0,1,0,0");
  EXPECT_FALSE(TDataBranch::ReadProcMode(Key, Year, &items));
}

// Every broken entry reads as none: the items reset, IsSysDisagreement as it was.
TEST_F(TDataBranchTest, ABrokenEntryLeavesTheItemsReset) {
  // The rows are variations of the valid entry 3,2,0,1,1,1,5,0, most of them with a single defect.
  // The Id of the last one does not fit into a 32-bit Integer.
  const std::optional<String> values[] = {
      std::nullopt,            // no key
      u"3,2,0,1,1,1,5",        // seven items
      u"3,2,0,1,1,1,5,0,1",    // nine
      u"3,2,0,1,1a,1,5,0",     // not digits
      u"3,2,0,,1,1,5,0",       // an empty item
      u"3,2,0,1,1,1,9,0",      // no send state
      u"3,3,0,1,1,1,5,0",      // no process kind
      u"99999999999,2,0,1,1,1,5,0",
  };
  for (const auto& value : values) {
    SCOPED_TRACE(StringToUtf8(value.value_or(u"no key")));
    // Empties the file, so that the entry of the previous round cannot answer for the case without
    // a key.
    TSuiteInstallation::WriteFile(String(HostFolder) + u"\\ProcMode.Ini", "");
    if (value) WriteIni(HostFolder, u"ProcMode.Ini", Year, Key, *value);
    TProcModeItems items;
    // The fields checked below start with values other than their reset ones, so a field that the
    // reading left alone would show. IsSysDisagreement is the exception: it has to keep its true.
    items.Id.SetAsInteger(7);
    items.ProcessDiv = rpdShinki;
    items.IsSansho = true;
    items.IsTounen = false;
    items.ETaxSendStatus = essUnReceived;
    items.IsSysDisagreement = true;
    items.IsReadingCompleted = true;
    EXPECT_FALSE(TDataBranch::ReadProcMode(Key, Year, &items));
    EXPECT_TRUE(items.Id.IsNull());
    EXPECT_EQ(items.ProcessDiv, rpdInit);
    EXPECT_FALSE(items.IsSansho);
    EXPECT_TRUE(items.IsTounen);
    EXPECT_EQ(items.ETaxSendStatus, essInit);
    EXPECT_TRUE(items.IsSysDisagreement);
    EXPECT_FALSE(items.IsReadingCompleted);
  }
}

// A flag is set by the item "1" alone, not by another text of the same number.
TEST_F(TDataBranchTest, OnlyTheItemOneSetsAFlag) {
  // The numeric items are taken by value, so 03 is the Id 3, 02 is rpdResend and 05 is
  // essCompleted. The flags are compared as text, and 01 is not 1, so all five read false, even
  // IsTounen with its default of true.
  WriteIni(HostFolder, u"ProcMode.Ini", Year, Key, u"03,02,01,01,01,01,05,01");
  TProcModeItems items;
  ASSERT_TRUE(TDataBranch::ReadProcMode(Key, Year, &items));
  EXPECT_EQ(items.Id.AsInteger(), 3);
  EXPECT_EQ(items.ProcessDiv, rpdResend);
  EXPECT_EQ(items.ETaxSendStatus, essCompleted);
  EXPECT_FALSE(items.IsSansho);
  EXPECT_FALSE(items.HasNextData);
  EXPECT_FALSE(items.IsDataBranch);
  EXPECT_FALSE(items.IsTounen);
  EXPECT_FALSE(items.IsSysDisagreement);
}

TEST_F(TDataBranchTest, ADeletedEntryLeavesItsSection) {
  WriteIni(HostFolder, u"ProcMode.Ini", Year, Key, u"1,1,0,0,0,1,0,0");
  TDataBranch::EntryDelProcMode(Key, Year);
  EXPECT_EQ(IniValue(HostFolder, u"ProcMode.Ini", Year, Key), u"<none>");
  // The deleted key was the only one in the section, yet the empty section has to remain.
  std::unique_ptr<TssIniFile> ini = OpenLockedIni(u"ProcMode.Ini", HostFolder, 1, 0);
  EXPECT_TRUE(ini->SectionExists(Year));
  CloseLockedIni(std::move(ini));
}

TEST_F(TDataBranchTest, TheProcessModeIsOneNumber) {
  // The key is the one that WriteProcMode uses, but here its whole text is taken as a single
  // number. A missing file and an empty value both give pmdInit.
  EXPECT_EQ(TDataBranch::GetNowProcessMode(Key, Year), pmdInit);
  const std::pair<String, TprocessModeDiv> modes[] = {{u"", pmdInit}, {u"2", pmdResend}, {u"4", pmdSansho_Resend}};
  for (const auto& [value, mode] : modes) {
    WriteIni(HostFolder, u"ProcMode.Ini", Year, Key, value);
    EXPECT_EQ(TDataBranch::GetNowProcessMode(Key, Year), mode) << StringToUtf8(value);
  }
  // A full entry of eight items is no number, and 5 is refused just like the letter x. A caller
  // must therefore expect EConvertError when the key holds the long form.
  for (const String value : {u"3,2,0,1,1,1,5,0", u"5", u"x"}) {
    WriteIni(HostFolder, u"ProcMode.Ini", Year, Key, value);
    EXPECT_THROW(TDataBranch::GetNowProcessMode(Key, Year), EConvertError) << StringToUtf8(value);
  }
}

// Not a file of the current folder while the host program is unknown; a change that cannot
// be stored is refused.
TEST_F(TDataBranchTest, WithoutTheHostFolderThereIsNoProcessModeFile) {
  // The empty menu removes the registration that leads to the host folder. The current folder is
  // set to a known place, because a bare file name would be resolved there and the test could then
  // find the file.
  TSuiteInstallation::WriteWMenu({});
  ASSERT_TRUE(SetCurrentDir(u"C:\\"));
  TProcModeItems items;
  items.Id.SetAsInteger(1);
  // Both changing operations have to fail with the same message. The lambdas differ in type, so
  // std::function is needed to put them into one list.
  for (const auto& change : {std::function<void()>([&] { TDataBranch::WriteProcMode(Key, Year, &items); }),
                             std::function<void()>([] { TDataBranch::EntryDelProcMode(Key, Year); })}) {
    try {
      change();
      ADD_FAILURE() << "no error";
    } catch (const EssIniError& e) {
      EXPECT_EQ(StringToUtf8(e.Message()),
                "ファイル ProcMode.Ini に書き込めません。呼び出し元プログラムのフォルダーが分かりません。");
    }
  }
  EXPECT_FALSE(FileExists(u"C:\\ProcMode.Ini"));
  // Valid entries now lie in the current folder, first the long form and then the single number.
  // Neither may be picked up: the readers answer as if there were no entry, where the writers
  // raise an error.
  WriteIni(u"C:\\", u"ProcMode.Ini", Year, Key, u"1,1,0,0,0,1,0,0");
  EXPECT_FALSE(TDataBranch::ReadProcMode(Key, Year, &items));
  WriteIni(u"C:\\", u"ProcMode.Ini", Year, Key, u"2");
  EXPECT_EQ(TDataBranch::GetNowProcessMode(Key, Year), pmdInit);
}

// ---- Missing arguments

TEST_F(TDataBranchTest, NoItemsFailTheAssertionBeforeAnyFileIsTouched) {
  const auto context = Context();
  // Each call gets a context or key that is in order and nullptr for the items, so the missing
  // items are the only reason to fail.
  const std::pair<std::function<void()>, String> calls[] = {
      {[] { TDataBranch::ReadProcMode(Key, Year, nullptr); }, u"TDataBranch.ReadProcMode Method Error"},
      {[] { TDataBranch::WriteProcMode(Key, Year, nullptr); }, u"TDataBranch.WriteProcMode method Error"},
      {[&] { TDataBranch::GetDataPath(context.get(), nullptr); }, u"TDataBranch.GetDataPath method Error"},
      {[&] { TDataBranch::GetY40DataPath(context.get(), nullptr); }, u"TDataBranch.GetY40DataPath method Error"},
  };
  for (const auto& [call, text] : calls) {
    try {
      call();
      ADD_FAILURE() << StringToUtf8(text);
    } catch (const EAssertionFailed& e) {
      // Only the start of the message is compared, up to the unit name; what follows it may change
      // without breaking the test.
      EXPECT_TRUE(StartsStr(text + u" (BUILD\\COMMON\\Y40DataBranchCommon, ", e.Message())) << e.what();
    }
  }
  // WriteProcMode was among the calls, so its check must come before the file is created.
  EXPECT_FALSE(FileExists(String(HostFolder) + u"\\ProcMode.Ini"));
}

// ---- The folders of an attempt

TEST_F(TDataBranchTest, TheHistoryNamesTheFoldersOfAnAttempt) {
  // The rows get the Ids 1 to 5. Row 3 would climb out of the client folder and row 5 has no
  // number after ET, so both are treated like the empty path of row 2. Row 4 shows that an EL
  // folder is accepted as well.
  WriteHistory<TETRirekiDBCtrl>(ClientFolder, {u"\\ET\\01", u"", u"\\..\\..\\Windows", u"\\EL\\02", u"\\ET\\"});
  struct Case {
    Integer Id;
    String DataPath;
    String Y40DataPath;
  };
  const String c = ClientFolder;
  // A usable path is appended to the client folder's Trn, so Id 1 gives ...\0001\Trn\ET\01, and
  // the Y40 path adds one more Trn. Without a usable path, or without a row as for Id 9, the
  // client folder itself is the answer.
  const Case cases[] = {
      {1, c + u"\\Trn\\ET\\01", c + u"\\Trn\\ET\\01\\Trn"},
      {2, c, c + u"\\Trn"},
      // A path that names no attempt's folder counts as none.
      {3, c, c + u"\\Trn"},
      {4, c + u"\\Trn\\EL\\02", c + u"\\Trn\\EL\\02\\Trn"},
      {5, c, c + u"\\Trn"},
      {9, c, c + u"\\Trn"},
  };
  const auto context = Context();
  for (const Case& k : cases) {
    TProcModeItems items;
    items.Id.SetAsInteger(k.Id);
    EXPECT_EQ(TDataBranch::GetDataPath(context.get(), &items), k.DataPath) << k.Id;
    EXPECT_EQ(TDataBranch::GetY40DataPath(context.get(), &items), k.Y40DataPath) << k.Id;
  }
  // A null Id is an error here and does not fall back to the client folder as an unknown Id does.
  TProcModeItems unread;
  EXPECT_THROW(TDataBranch::GetDataPath(context.get(), &unread), EDataInvalid);
}

// The statutory system's data folder comes from its registered command line; one that is quoted
// or too short names none, and then there is no client folder, not one at the root of the
// current drive.
TEST_F(TDataBranchTest, TheStatutorySystemsClientFolderComesFromItsCommandLine) {
  SetProgramFileName(u"C:\\ZEL\\Zu2015\\DiVadi.exe");
  // From C:\HOTEI\Prog15\RIVEV.exe the file and its folder are dropped, which leaves C:\HOTEI; the
  // key and the year are then appended. C:\RIVEV.exe has no folder to drop and so names nothing.
  const String found = u"C:\\HOTEI\\00001001\\2015";
  WriteHistory<TETRirekiDBCtrl>(found, {u"\\ET\\01"});
  const std::pair<std::optional<String>, String> cases[] = {
      {u"C:\\HOTEI\\Prog15\\RIVEV.exe", found + u"\\Trn\\ET\\01"},
      {std::nullopt, u""},
      {u"\"C:\\HOTEI\\Prog15\\RIVEV.exe\" /s", u""},
      {u"C:\\RIVEV.exe", u""},
  };
  const auto context = Context();
  for (const auto& [cmdLine, path] : cases) {
    SCOPED_TRACE(StringToUtf8(cmdLine.value_or(u"none")));
    std::vector<fixtures::TMenuSection> menu;
    if (cmdLine) menu.push_back({u"RIVEV", {{u"ExeNameXP", *cmdLine}}});
    TSuiteInstallation::WriteWMenu(menu);
    TProcModeItems items;
    items.Id.SetAsInteger(1);
    EXPECT_EQ(TDataBranch::GetDataPath(context.get(), &items), path);
    // The empty path has to stay empty here too: with Trn appended it would name a folder at the
    // root of the current drive.
    EXPECT_EQ(TDataBranch::GetY40DataPath(context.get(), &items), path.empty() ? path : path + u"\\Trn");
  }
  // Codes that are no numbers name no folder.
  TSuiteInstallation::WriteWMenu({{u"RIVEV", {{u"ExeNameXP", u"C:\\HOTEI\\Prog15\\RIVEV.exe"}}}});
  TProcModeItems items;
  items.Id.SetAsInteger(1);
  // Joined into the path unchecked, this code would lead out of the client's folder. The command
  // line is valid this time, so the empty result comes from the code alone.
  context->SetKanyoCD(u"\\..");
  EXPECT_EQ(TDataBranch::GetDataPath(context.get(), &items), u"");
}

// ---- The companion's data folder

TEST_F(TDataBranchTest, TheScanFindsTheFirstOrLastStorageFolderOfTheYear) {
  // The first folder belongs to another year, so a scan that took the lowest number without
  // reading the control file would fail. The two folders of 2015 tell the first hit from the last.
  WriteStorage(u"ETAX40_W", u"0001", u"2014");
  WriteStorage(u"ETAX40_W", u"0002", u"2015");
  WriteStorage(u"ETAX40_W", u"0003", u"2015");
  const auto context = Context();
  // Both sides are compared in upper case, so the letter case in which the scan returns folder
  // names does not matter.
  const String folder = UpperCase(String(StorageRoot) + u"\\ETAX40_W\\");
  EXPECT_EQ(UpperCase(TDataBranchAccess::GetClientFolderOfSystem(context.get(), u"ETAX40_W", true)), folder + u"0002");
  EXPECT_EQ(UpperCase(TDataBranchAccess::GetClientFolderOfSystem(context.get(), u"ETAX40_W", false)), folder + u"0003");
  TDataBranch branch(context.get());
  // The branch's own search takes the first hit.
  EXPECT_EQ(UpperCase(TDataBranchAccess::ETAX40WDtPath(branch)), folder + u"0002");
  context->SetNenbun(u"2016");
  EXPECT_EQ(TDataBranchAccess::GetClientFolderOfSystem(context.get(), u"ETAX40_W", true), u"");
}

// The service mode's start file with both flags, and the library where it is loaded from.
void StartServiceMode() {
  WriteText(u"C:\\ZEL\\Data\\RQSSTART", u"[RQSSTART]\r\nRQSFLG=1\r\nLANFLG=1\r\n");
  // An empty file is enough, because the calls are answered by the functions given to
  // SetNxDtCtrlAnswers and not by code in the file.
  WriteText(u"C:\\ZEL\\UVR\\NxDtCtrl.dll", u"");
}

// The arguments of the last state query. Kojin starts at -1, which no code of digits can give, so
// a -1 after the call proves that the library was not asked.
struct TServerCall {
  std::string Code;
  int Kojin = -1;
  std::string SystemId;
};

void AnswerFromServer(int state, const String& path, TServerCall* call = nullptr) {
  // The first function answers the state query and records its arguments; the second names the
  // data folder and records nothing. State and path are captured by value, but call is a bare
  // pointer, so the record has to live as long as the answers can be asked.
  SetNxDtCtrlAnswers({[=](const std::string& code, int kojin, const std::string& systemId) {
                        if (call) *call = {code, kojin, systemId};
                        return state;
                      },
                      [=](const std::string&, int, const std::string&) { return StringToAnsi(path); }});
}

// Codes that are not digits never reach the library.
TEST_F(TDataBranchTest, TheServerIsAskedOnlyWithCodesOfDigits) {
  StartServiceMode();
  for (const auto& [jimu, kojin] : {std::pair{u"00001", u"0x"}, std::pair{u"0000x", u"00"}}) {
    TServerCall call;
    // State 3 is on offer, so the -1 expected below cannot be an answer of the server.
    AnswerFromServer(3, u"", &call);
    auto context = Context();
    context->SetJimuCD(jimu);
    context->SetKojinCD(kojin);
    EXPECT_EQ(TDataBranchAccess::CheckDataOnServer(context.get()), -1) << StringToUtf8(jimu);
    EXPECT_EQ(call.Kojin, -1) << StringToUtf8(jimu);
  }
}

TEST_F(TDataBranchTest, OnTheServerTheLibraryNamesTheDataFolder) {
  StartServiceMode();
  // The folder the library is expected to name for a client whose own folder is on C:.
  const String expected = u"C:\\ZEL\\ZelDt\\00001001\\00\\ETAX40_W";
  const String other = u"C:\\Server\\ETAX40_W";
  // Deeper than the storage folders that the scan of drive C: finds.
  for (const String& base : {expected, other}) {
    // The name Cldtctrl in mixed case and the year without quotes differ from what WriteStorage
    // writes; both forms have to be recognized.
    WriteText(base + u"\\sub\\y2015\\Cldtctrl", u"[SYSTEM1]\r\n999902=2015\r\n");
  }
  struct Case {
    int State;
    String Path;
    String Found;
  };
  // States 0 and 9 accept the folder wherever it lies, and the result is the subfolder sub\y2015
  // found below it. State 1 accepts only the expected folder, so the same state gives a result for
  // one path and none for the other. State 3 gives none even for the expected folder, and an empty
  // path names nothing.
  const Case cases[] = {
      {0, other, other + u"\\sub\\y2015"}, {1, expected, expected + u"\\sub\\y2015"}, {1, other, u""},
      {3, expected, u""},                     {9, other, other + u"\\sub\\y2015"},       {0, u"", u""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.State);
    TServerCall call;
    AnswerFromServer(k.State, k.Path, &call);
    auto context = Context();
    context->SetRQSDtPath(u"C:\\RQS");
    TDataBranch branch(context.get());
    EXPECT_EQ(TDataBranchAccess::ETAX40WDtPath(branch), k.Found);
    // The codes 00001 and 001 arrive joined as text, while the personal code 00 arrives as the
    // number 0.
    EXPECT_EQ(call.Code, "00001001");
    EXPECT_EQ(call.Kojin, 0);
    EXPECT_EQ(call.SystemId, "ETAX40_W");
  }
}

TEST_F(TDataBranchTest, WithoutTheLibraryOrItsEntriesNoDataFolderIsFound) {
  StartServiceMode();
  WriteText(u"C:\\Server\\y2015\\Cldtctrl", u"[SYSTEM1]\r\n999902=2015\r\n");
  auto context = Context();
  TDataBranch branch(context.get());
  // One branch object serves all the steps. The search stores its result in the branch, so each
  // empty result after a successful one shows that a failed search also clears the folder found
  // before.
  EXPECT_EQ(TDataBranchAccess::ETAX40WDtPath(branch), u"");
  AnswerFromServer(0, u"C:\\Server");
  EXPECT_EQ(TDataBranchAccess::ETAX40WDtPath(branch), u"C:\\Server\\y2015");
  // Only the entry that names the folder is missing now; the state query can still be answered.
  SetEntryAbsent(NxDtCtrlName, "GetDataPath", true);
  EXPECT_EQ(TDataBranchAccess::ETAX40WDtPath(branch), u"");
  // The entry has to be back before the next step, or the empty result there would say nothing
  // about the personal code.
  SetEntryAbsent(NxDtCtrlName, "GetDataPath", false);
  // A personal code that is no number never reaches the library.
  TServerCall call;
  AnswerFromServer(0, u"C:\\Server", &call);
  context->SetKojinCD(u"..");
  EXPECT_EQ(TDataBranchAccess::ETAX40WDtPath(branch), u"");
  EXPECT_EQ(call.Kojin, -1);
}

// ---- The send states

class TSendStatusTest : public TDataBranchTest {
 protected:
  void SetUp() override {
    TDataBranchTest::SetUp();
    // Two e-Tax rows and one eLTAX row: the newest Ids are 2 and 1, so the tests below expect the
    // sections [02] and [01] to be read.
    WriteHistory<TETRirekiDBCtrl>(ClientFolder, {u"", u""});
    TELRirekiDBCtrl el(String(ClientFolder) + u"\\Trn");
    el.Insert();
    el.Close();
    // Puts the folder in place directly, so these tests do not depend on the scan or the server.
    TDataBranchAccess::SetETAX40WDtPath(FBranch, EtaxFolder);
  }
  void WriteSend(const String& folder, const String& file, const String& text) {
    // The file lies one level deeper than the path that FindSendPath returns, which ends with Trn
    // or Org and not with _Normal.
    WriteText(String(EtaxFolder) + u"\\" + folder + u"\\_Normal\\" + file, text);
  }

  // Declared before FBranch because members are built in this order and the branch is given the
  // context's pointer. Destruction runs the other way, so the context outlives the branch.
  std::unique_ptr<TMyCommonObj> FContext = Context();
  TDataBranch FBranch{FContext.get()};
};

TEST_F(TSendStatusTest, TheNewestAttemptsSectionGivesTheState) {
  // The values 0 to 3 stand for four states in this order. The last case has a section without
  // SendStatus, which reads as 0 and so as essUnTransmitted.
  const std::pair<String, TEtaxSendStatus> cases[] = {
      {u"SendStatus=0", essUnTransmitted}, {u"SendStatus=1", essUnReceived}, {u"SendStatus=2", essReceiveError},
      {u"SendStatus=3", essCompleted},     {u"SendSeq=5", essUnTransmitted},
  };
  for (const auto& [body, status] : cases) {
    SCOPED_TRACE(StringToUtf8(body));
    // The e-Tax history's newest row is 2, the eLTAX history's 1.
    WriteSend(u"Trn", u"Y40ETSnd.ini", u"[01]\r\nSendStatus=2\r\n[02]\r\n" + body + u"\r\n");
    WriteSend(u"Trn", u"Y40ELSnd.ini", u"[01]\r\n" + body + u"\r\n");
    TDataBranchAccess::ReadSendStatuses(FBranch);
    EXPECT_EQ(FBranch.ETSndStatus(), status);
    EXPECT_EQ(FBranch.ELSndStatus(), status);
  }
  // Now the section of the newest row 2 is missing. The state 3 of the older attempt must not be
  // used in its place, and the missing section reads as not transmitted.
  WriteSend(u"Trn", u"Y40ETSnd.ini", u"[01]\r\nSendStatus=3\r\n");
  TDataBranchAccess::ReadSendStatuses(FBranch);
  EXPECT_EQ(FBranch.ETSndStatus(), essUnTransmitted);
}

TEST_F(TSendStatusTest, AStateBeyondTheFourFailsTheReading) {
  WriteSend(u"Trn", u"Y40ETSnd.ini", u"[02]\r\nSendStatus=4\r\n");
  // The inner handler checks the message and throws again, because EXPECT_THROW looks at the type
  // alone.
  EXPECT_THROW(
      {
        try {
          TDataBranchAccess::ReadSendStatuses(FBranch);
        } catch (const Exception& e) {
          EXPECT_EQ(e.Message(), u"ETaxSendStatusの取得に失敗");
          throw;
        }
      },
      Exception);
  // A value that is no number fails in the conversion, before the range is judged, so the error is
  // EConvertError and not the message above.
  WriteSend(u"Trn", u"Y40ETSnd.ini", u"[02]\r\nSendStatus=x\r\n");
  EXPECT_THROW(TDataBranchAccess::ReadSendStatuses(FBranch), EConvertError);
  // The e-Tax file is made valid again because its status is read first; otherwise its error would
  // hide the one expected from the eLTAX file. The -1 there tests the lower end of the range.
  WriteSend(u"Trn", u"Y40ETSnd.ini", u"[02]\r\nSendStatus=3\r\n");
  WriteSend(u"Org", u"Y40ELSnd.ini", u"[01]\r\nSendStatus=-1\r\n");
  try {
    TDataBranchAccess::ReadSendStatuses(FBranch);
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"ELaxSendStatusの取得に失敗");
  }
}

TEST_F(TSendStatusTest, TheWorkingSendFolderComesBeforeTheStoredOne) {
  // The steps build on each other: with no file the path is empty, with a file in Org alone Org is
  // found, and once Trn has one too it wins although Org still has its own.
  EXPECT_EQ(TDataBranchAccess::FindSendPath(FBranch, 1), u"");
  WriteSend(u"Org", u"Y40ETSnd.ini", u"[02]\r\nSendStatus=1\r\n");
  EXPECT_EQ(TDataBranchAccess::FindSendPath(FBranch, 1), String(EtaxFolder) + u"\\Org");
  WriteSend(u"Trn", u"Y40ETSnd.ini", u"[02]\r\nSendStatus=3\r\n");
  EXPECT_EQ(TDataBranchAccess::FindSendPath(FBranch, 1), String(EtaxFolder) + u"\\Trn");
  // Kind 2 looks for the eLTAX file, which does not exist here, and kind 3 is no kind at all; both
  // give an empty path and no error.
  EXPECT_EQ(TDataBranchAccess::FindSendPath(FBranch, 2), u"");
  EXPECT_EQ(TDataBranchAccess::FindSendPath(FBranch, 3), u"");
  TDataBranchAccess::ReadSendStatuses(FBranch);
  // The 3 comes from Trn; the file in Org would have given essUnReceived. The side without a send
  // folder reports essNotXmlConv.
  EXPECT_EQ(FBranch.ETSndStatus(), essCompleted);
  EXPECT_EQ(FBranch.ELSndStatus(), essNotXmlConv);
}

// A send-status file without any history row: no attempt was made.
TEST_F(TSendStatusTest, NoHistoryRowMeansNoAttempt) {
  fixtures::ExecSql(String(ClientFolder) + u"\\Trn\\Rireki\\RIREKI.KFB", u"delete from ETRIREKI");
  // The section [00] is a trap: if a missing row were taken as the Id 0, this state would be read
  // and give essCompleted.
  WriteSend(u"Trn", u"Y40ETSnd.ini", u"[00]\r\nSendStatus=3\r\n");
  TDataBranchAccess::ReadSendStatuses(FBranch);
  EXPECT_EQ(FBranch.ETSndStatus(), essNotXmlConv);
}

// ---- Archives and the stored history

void MakeArchive(const String& archive, const String& file) {
  // The archive's folder has to exist before the archiver is asked to write there.
  TSuiteInstallation::ForceFolder(ExtractFileDir(archive));
  const HMODULE module = LoadLibrary(Unlha32Name);
  const AnsiString line = StringToAnsi(u"a -y \"" + archive + u"\" \"" + file + u"\"");
  const int code = GetProcAddressAs<TUnlha>(module, "Unlha")(0, line.c_str(), nullptr, 0);
  // Freed before the result is judged, so that the exception below does not leave the module
  // loaded.
  FreeLibrary(module);
  if (code != 0) throw std::runtime_error("archive not made");
}

TEST_F(TDataBranchTest, AnArchiveIsExtractedBesideItselfOrTheErrorNamesItsCode) {
  const String dir = u"C:\\Box";
  // There is no archive yet, and the call has to return without an error.
  TDataBranchAccess::ExtractLzhInFolder(dir, u"ZelDt.lzh");
  WriteText(u"C:\\Src\\a.txt", u"data");
  MakeArchive(dir + u"\\ZelDt.lzh", u"C:\\Src\\a.txt");
  // The older text has five characters and the archive's member four, so the size 4 below proves
  // that the existing file was overwritten.
  WriteText(dir + u"\\a.txt", u"older");
  TDataBranchAccess::ExtractLzhInFolder(dir, u"ZelDt.lzh");
  EXPECT_TRUE(FileExists(dir + u"\\ZelDt.lzh"));
  // The archive's member, not the older file.
  TFileStream extracted(dir + u"\\a.txt", fmOpenRead);
  EXPECT_EQ(extracted.Size(), 4);

  WriteText(dir + u"\\Bad.lzh", u"no archive at all");
  try {
    TDataBranchAccess::ExtractLzhInFolder(dir, u"Bad.lzh");
    ADD_FAILURE();
  } catch (const Exception& e) {
    const String head = u"圧縮ファイルの解凍処理中にエラーが発生しました。\r\nError Code:";
    ASSERT_TRUE(StartsStr(head, e.Message())) << e.what();
    // What follows the head has to convert to a number other than 0; the exact code is left open.
    EXPECT_NE(StrToInt(e.Message().substr(head.size())), 0);
  }
}

// Gives each test a stored history to judge. StoreHistory builds a database in a work folder and
// packs it below F, and Unreceived asks the operation under test, which uses T as its place for
// unpacking.
class TPrevHistoryTest : public TDataBranchTest {
 protected:
  // The client's data at rest: Org\Rireki\ZelDt.lzh holding a history with the rows given
  // (their XmlDate and Jyushin), or the named file alone.
  void StoreHistory(const std::vector<std::pair<String, String>>& rows) {
    // The counter gives C:\Work1, C:\Work2 and so on, so a case never starts from the database of
    // an earlier one.
    const String work = u"C:\\Work" + IntToStr(++FStored);
    fixtures::CreateFixtureDatabase(work + u"\\Rireki\\RIREKI.KFB", "RIREKI.sql");
    {
      // Its connection goes with it: a database still open is not packed.
      TETRirekiDBCtrl ctrl(work);
      for (const auto& [xml, jyushin] : rows) {
        ctrl.Insert();
        TETRireki row;
        row.Assign(ctrl.NowProc());
        row.SetXmlDate(xml);
        row.SetJyushin(jyushin);
        ctrl.Update(&row);
      }
    }
    // The archiver's command a adds to an archive that exists, so the one of the previous case is
    // removed first.
    DeleteFile(F + u"\\Org\\Rireki\\ZelDt.lzh");
    MakeArchive(F + u"\\Org\\Rireki\\ZelDt.lzh", work + u"\\Rireki\\RIREKI.KFB");
  }
  bool Unreceived() { return TDataBranchAccess::IsPrevHistoryUnreceived(FContext.get(), F); }

  const String F = u"C:\\Stored";
  const String T = String(ProgramFolder) + u"\\Tmp";
  std::unique_ptr<TMyCommonObj> FContext = Context();
  Integer FStored = 0;
};

TEST_F(TPrevHistoryTest, TheNewestStoredAttemptTellsWhetherItWasReceived) {
  struct Case {
    const char* Label;
    std::vector<std::pair<String, String>> Rows;
    bool Unreceived;
  };
  // Only the last row decides. In the first case the older attempt was received, but the newest
  // has an XmlDate and no Jyushin, so the answer is true; the second case has the two the other
  // way round and gives false. Without an XmlDate, or without a row, nothing is waiting to be
  // received.
  const Case cases[] = {
      {"converted, not received", {{u"20160105100000", u"20160106100000"}, {u"20160110100000", u""}}, true},
      {"received", {{u"20160110100000", u""}, {u"20160110100000", u"20160111100000"}}, false},
      {"not converted", {{u"", u""}}, false},
      {"no attempt", {}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Label);
    StoreHistory(k.Rows);
    // A file directly in the Tmp folder is deleted by the call, while a subfolder keeps its
    // contents. The unpacked Rireki folder has to be gone afterwards.
    WriteText(T + u"\\old.txt", u"x");
    WriteText(T + u"\\Keep\\sub.txt", u"x");
    EXPECT_EQ(Unreceived(), k.Unreceived);
    EXPECT_FALSE(FileExists(T + u"\\old.txt"));
    EXPECT_TRUE(FileExists(T + u"\\Keep\\sub.txt"));
    EXPECT_FALSE(DirectoryExists(T + u"\\Rireki"));
  }
}

TEST_F(TPrevHistoryTest, AHistoryThatCannotBeReadCountsAsUnreceived) {
  // Three ways to fail follow: no archive, one that cannot be unpacked, and a sound one that holds
  // no history. Each gives true and no exception, and the unpacking folder does not stay behind.
  EXPECT_TRUE(Unreceived());
  WriteText(F + u"\\Org\\Rireki\\ZelDt.lzh", u"damaged");
  EXPECT_TRUE(Unreceived());
  EXPECT_FALSE(DirectoryExists(T + u"\\Rireki"));
  WriteText(u"C:\\Src\\other.txt", u"x");
  DeleteFile(F + u"\\Org\\Rireki\\ZelDt.lzh");
  MakeArchive(F + u"\\Org\\Rireki\\ZelDt.lzh", u"C:\\Src\\other.txt");
  EXPECT_TRUE(Unreceived());
  EXPECT_FALSE(DirectoryExists(T + u"\\Rireki"));
}

// Without the year's program folder, nothing is deleted: not "\Tmp" of the current drive.
TEST_F(TPrevHistoryTest, WithoutTheProgramFolderNothingIsDeleted) {
  TSuiteInstallation::WriteWMenu({});
  WriteText(u"C:\\Tmp\\keep.txt", u"x");
  ASSERT_TRUE(SetCurrentDir(u"C:\\"));
  // This history counts as received and would give false if it were read, so the true below can
  // only come from the missing program folder.
  StoreHistory({{u"20160110100000", u"20160111100000"}});
  EXPECT_TRUE(Unreceived());
  EXPECT_TRUE(FileExists(u"C:\\Tmp\\keep.txt"));
}

// ---- The check of the companion's data

TEST(TCheckETAX40WTest, TheDecisionFollowsTheClientsFoldersAndTheServer) {
  // The defaults describe a client with its own storage folder and nothing else. An empty Server
  // means that the library file is not installed either, and a null StartFlags that there is no
  // start file.
  struct Case {
    const char* Label;
    bool KaNendo = false;
    bool OwnFolder = true;         // the storage folder of the client's own system
    bool CompanionFolder = false;  // the companion's folder of the client
    bool CompanionYear = false;    // ... with a storage folder of the year
    bool RQSFlag = false;
    const char16_t* StartFlags = nullptr;  // RQSFLG, LANFLG
    std::optional<int> Server;
    bool ModeFile = false;
    TETChkResult Result = ecrOk;
  };
  // A year-independent context, a missing folder of the year and a companion folder of the year
  // each give ecrOk, whatever the mode file or the server says. Without the RQS flag the mode file
  // decides. With it the start flags count: 10 gives ecrNG and 01 gives ecrOk, although the server
  // would answer 9 both times. With 11 the server's state decides, and state 1 also depends on
  // whether the companion has a folder of any year. An unknown state such as 5 gives ecrInit.
  const Case cases[] = {
      {"year-independent", true, true, false, false, false, nullptr, std::nullopt, true, ecrOk},
      {"no folder of the year", false, false, false, false, false, nullptr, std::nullopt, false, ecrOk},
      {"the companion's year folder", false, true, true, true, true, u"11", 9, false, ecrOk},
      {"no mode file", false, true, false, false, false, nullptr, std::nullopt, false, ecrOk},
      {"a mode file", false, true, false, false, false, nullptr, std::nullopt, true, ecrNG},
      {"no network", false, true, false, false, true, u"10", 9, false, ecrNG},
      {"network without service start", false, true, false, false, true, u"01", 9, false, ecrOk},
      {"no library", false, true, false, false, true, u"11", std::nullopt, false, ecrOk},
      {"server 0", false, true, false, false, true, u"11", 0, false, ecrOk},
      {"server 1 without the companion", false, true, false, false, true, u"11", 1, false, ecrNG},
      {"server 1 with the companion", false, true, true, false, true, u"11", 1, false, ecrOk},
      {"server 3", false, true, true, false, true, u"11", 3, false, ecrNG},
      {"server 9", false, true, false, false, true, u"11", 9, false, ecrNG},
      {"server 5", false, true, false, false, true, u"11", 5, false, ecrInit},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Label);
    // Each case gets an installation of its own, so folders and files of one case do not reach the
    // next. It has to exist before InstallPrograms writes into it.
    TSuiteInstallation suite;
    InstallPrograms();
    if (k.OwnFolder) WriteStorage(u"MDR5000W", u"0001", Year);
    // A companion folder without the year still gets a storage folder, but of 2014, so that only
    // the year makes the difference.
    if (k.CompanionFolder) WriteStorage(u"ETAX40_W", u"0001", k.CompanionYear ? Year : u"2014");
    if (k.ModeFile) WriteText(String(StorageRoot) + u"\\MDR5000W\\UVRMODT.INI", u"");
    if (k.StartFlags) {
      // The first character of the pair becomes RQSFLG and the second LANFLG, so 10 writes
      // RQSFLG=1 and LANFLG=0.
      WriteText(u"C:\\ZEL\\Data\\RQSSTART", u"[RQSSTART]\r\nRQSFLG=" + String(1, k.StartFlags[0]) +
                                               u"\r\nLANFLG=" + String(1, k.StartFlags[1]) + u"\r\n");
    }
    if (k.Server) {
      WriteText(u"C:\\ZEL\\UVR\\NxDtCtrl.dll", u"");
      // The folder answer stays empty, so the results rest on the state alone.
      AnswerFromServer(*k.Server, u"");
    }
    auto context = Context();
    context->SetKaNendo(k.KaNendo);
    context->SetRQSFlag(k.RQSFlag);
    EXPECT_EQ(static_cast<int>(TDataBranch::CheckETAX40_W(context.get())), static_cast<int>(k.Result));
    // This test has no fixture whose TearDown would clear the answers, so each case removes its
    // own.
    ClearNxDtCtrlAnswers();
  }
}

}  // namespace
