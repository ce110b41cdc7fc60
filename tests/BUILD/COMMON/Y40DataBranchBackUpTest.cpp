// The backups of the sent e-filing data and of the working folder per attempt, and the
// resets of a client's data for the next filing, on real databases in a statutory-program
// installation: the companion program's files are written here as it would leave them.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BUILD/COMMON/Y40DataBranchCommon.h"
#include "BUILD/SOURCE/DBCLASS/Y40ELRireki.h"
#include "BUILD/SOURCE/DBCLASS/Y40ETRireki.h"
#include "BUILD/SOURCE/DBCLASS/Y40SumTables.h"
#include "datamodel/Y40MyData.h"
#include "environment/aaCDM.h"
#include "foundation/ssIniFil.h"
#include "platform/db/DatabaseError.h"
#include "platform/libs/LhaArchive.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileAccess.h"
#include "platform/rtl/MessagePump.h"
#include "platform/rtl/ScopeExit.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/win/FileFaults.h"
#include "platform/win/FileOperations.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Library.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinError.h"
#include "tests/fixtures/PowerCutDisk.h"
#include "tests/fixtures/SuiteInstallation.h"
#include "tests/fixtures/TestDatabase.h"

namespace {

using namespace fixtures;

// The statutory program; its base folder (the command's folder without its last seven
// characters) holds the clients' folders and the companion program's.
constexpr char16_t HostProgram[] = u"C:\\ZEL\\Hotei\\RIVEVW\\HOTEIW.exe";
constexpr char16_t ClientDir[] = u"C:\\ZEL\\Hotei\\00001001\\2015";
constexpr char16_t CompanionDir[] = u"C:\\ZEL\\Hotei\\00001001\\ETAX\\2015";
constexpr char16_t YearProgramDir[] = u"C:\\ZEL\\Zu2015";

const String W = String(ClientDir) + u"\\Trn";
const String RirekiDb = W + u"\\Rireki\\RIREKI.KFB";
const String YearDb = W + u"\\Y40DATA.KFB";
const String CommonDb = String(YearProgramDir) + u"\\DB\\Y4XCOM.KFB";
const String ETBackUp = W + u"\\ET\\01\\Trn";
const String ELBackUp = W + u"\\EL\\01\\Trn";
const String SendFolder = String(CompanionDir) + u"\\Trn";

void Write(const String& file, const std::string& text = "x") { TSuiteInstallation::WriteFile(file, text); }

// A file's bytes as the Linux side reads them; empty for a missing file.
std::string Bytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// An archive holding one member.
void WriteArchive(const String& archive, const std::string& member, const std::string& text) {
  TSuiteInstallation::ForceFolder(ExtractFileDir(archive));
  const std::vector<std::uint8_t> data(text.begin(), text.end());
  ASSERT_TRUE(WriteLhaArchive(archive, {PackLhaMember(member, data, 0x20, 1450000000)}));
}

// The names in a folder, sub-folders included as names.
std::set<std::string> Names(const String& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(MapWindowsPath(folder).Path)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

String Select(const String& database, const String& sql) {
  return SelectText(database, sql).value_or(u"no row");
}

// The attachments to the database other than the one that asks.
Integer OtherAttachments(const String& database) {
  return SelectInteger(database,
                       u"select count(*) from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection "
                       u"and MON$SYSTEM_FLAG = 0");
}

// The client of the tests: office 00001, client 001, the year 2015, its data in ClientDir.
void SetClient(TMyCommonObj& context) {
  context.SetDrive(u"C:");
  context.SetJimuCD(u"00001");
  context.SetKanyoCD(u"001");
  context.SetKojinCD(u"00");
  context.SetNenbun(u"2015");
  context.SetDataPath(ClientDir);
}

// Rows in progress in both histories.
void OpenAttempts(Integer et, Integer el) {
  TETRirekiDBCtrl etCtrl(W);
  for (Integer i = 0; i < et; ++i) etCtrl.Insert();
  etCtrl.Close();
  TELRirekiDBCtrl elCtrl(W);
  for (Integer i = 0; i < el; ++i) elCtrl.Insert();
  elCtrl.Close();
}

// A sent eLTAX filing without a reception number (sequence 0007, one file), an attempt in
// progress in both histories, and the e-Tax row marked to be kept.
void OpenELTaxSending() {
  OpenAttempts(1, 1);
  ExecSql(RirekiDb, u"update ETRIREKI set CAN_DELETE = '9'");
  Write(SendFolder + u"\\_Normal\\Y40ELSnd.ini",
        "[01]\r\nSendStatus=3\r\nUketukeDate=20160131090000\r\nJushinDate=20160131091000\r\nSendSeq=0007\r\n");
  Write(SendFolder + u"\\R0502\\S2\\0007\\LJ0001.xml");
}

class DataBranchBackUpTest : public ::testing::Test {
 protected:
  DataBranchBackUpTest() : context(false) {
    TSuiteInstallation::WriteWMenu({{u"RIVEV", {{u"ExeNameXP", HostProgram}}},
                                    {u"Zu2015", {{u"AppDir", YearProgramDir}}}});
    SetProgramFileName(String(HostProgram));
    CreateYearDatabase(ClientDir);
    CreateFixtureDatabase(RirekiDb, "RIREKI.sql");
    CreateCommonDatabase(String(YearProgramDir) + u"\\DB");
    ExecSql(CommonDb, u"insert into TOWN values (13101, '千代田区')");
    ExecSql(YearDb, u"insert into TOWN values (1, 'stale')");
    SetClient(context);
  }

  // The companion program's send-status file and the sent data of one sequence.
  void WriteETSending(const std::string& section) {
    Write(SendFolder + u"\\_Normal\\Y40ETSnd.ini", section);
    const String sent = SendFolder + u"\\PHS\\S2\\0003";
    Write(sent + u"\\JPHS0051.xtx");
    Write(sent + u"\\Sent.xml");
    WriteArchive(sent + u"\\QRP\\QRP.lzh", "QRP.pdf", "pdf");
  }

  static std::string ETSection(const std::string& status) {
    return "[01]\r\nSendStatus=" + status +
           "\r\nUketukeDate=20160125100000\r\nJushinDate=20160125100500\r\nUketukeNo=R-0001\r\nSendSeq=0003\r\n";
  }

  // A completed e-Tax sending whose backup is cut right after its sent data took their place.
  void CutETBackUpAfterItsSentDataTookTheirPlace();

  String ETRow(const String& column) { return Select(RirekiDb, u"select " + column + u" from ETRIREKI where ID = 1"); }

  TSuiteInstallation suite;
  TMyCommonObj context;
};

TEST_F(DataBranchBackUpTest, ACompletedETaxSendingIsCopiedAndTheWorkingFolderBackedUp) {
  OpenAttempts(1, 0);
  WriteETSending(ETSection("3"));
  for (const char16_t* file : {u"\\ssAbort.ini", u"\\Other.dat", u"\\FirstSnd\\F.txt", u"\\FirstSnd\\Calc\\C.txt",
                               u"\\Zen\\Z.txt", u"\\_NORMAL\\N.txt", u"\\TEMPU_KSH\\Sub\\T.txt"}) {
    Write(W + file);
  }

  // The file control pumps messages after every file: no controller may then hold a database
  // of the working folder. (The application, made first, would put in its own pump.)
  Application();
  Integer pumped = 0;
  Integer attached = 0;
  SetProcessMessagesHook([&] {
    ++pumped;
    for (const String& database : {RirekiDb, YearDb}) attached += OtherAttachments(database);
  });
  auto unhook = ScopeExit([] { SetProcessMessagesHook(nullptr); });
  TDataBranch branch(&context);
  branch.MakeBackUpForET();
  SetProcessMessagesHook(nullptr);
  EXPECT_GT(pumped, 0);
  EXPECT_EQ(attached, 0);
  EXPECT_EQ(branch.ETSndStatus(), essCompleted);
  EXPECT_TRUE(branch.IsBackUp());

  for (const char16_t* file : {u"\\Y40DATA.KFB", u"\\Other.dat", u"\\FirstSnd\\F.txt", u"\\FirstSnd\\Calc\\C.txt",
                               u"\\Zen\\Z.txt", u"\\_NORMAL\\N.txt", u"\\TEMPU_KSH\\Sub\\T.txt",
                               u"\\ETSend\\JPHS0051.xtx", u"\\ETSend\\Sent.xml", u"\\ETSend\\QRP\\QRP.pdf"}) {
    EXPECT_TRUE(FileExists(ETBackUp + file)) << StringToUtf8(file);
  }
  EXPECT_FALSE(FileExists(ETBackUp + u"\\ssAbort.ini"));
  EXPECT_FALSE(FileExists(ETBackUp + u"\\ETSend\\QRP\\QRP.lzh"));
  EXPECT_FALSE(DirectoryExists(ETBackUp + u"\\Rireki"));
  EXPECT_FALSE(DirectoryExists(W + u"\\ETSend"));

  EXPECT_EQ(ETRow(u"RIREKI_PATH"), u"\\ET\\01");
  EXPECT_EQ(ETRow(u"PROCESS_STATE"), u"2");
  EXPECT_EQ(ETRow(u"UKETSUKE"), u"20160125100000");
  EXPECT_EQ(ETRow(u"JYUSHIN"), u"20160125100500");
  EXPECT_EQ(ETRow(u"UKETSUKE_NO"), u"R-0001");

  // The copy opens, sound, with the year program's towns; the working database keeps its own.
  const String copy = ETBackUp + u"\\Y40DATA.KFB";
  EXPECT_EQ(ValidateDatabaseFile(copy).first, 0) << ValidateDatabaseFile(copy).second;
  EXPECT_EQ(SelectInteger(copy, u"select count(*) from TOWN"), 1);
  EXPECT_EQ(Select(copy, u"select TOWNNAME from TOWN where TOWNCD = 13101"), u"千代田区");
  EXPECT_EQ(Select(YearDb, u"select TOWNNAME from TOWN"), u"stale");

  // Once backed up, the attempt is copied no more.
  Write(ETBackUp + u"\\Other.dat", "kept");
  TDataBranch again(&context);
  again.MakeBackUpForET();
  EXPECT_FALSE(again.IsBackUp());
  EXPECT_FALSE(DirectoryExists(W + u"\\ETSend"));
  again.MakeBackUpForShomen();
  TFileStream kept(ETBackUp + u"\\Other.dat", fmOpenRead);
  EXPECT_EQ(kept.Size(), 4);
}

TEST_F(DataBranchBackUpTest, ASendingNotYetReceivedIsNotBackedUp) {
  OpenAttempts(1, 0);
  WriteETSending(ETSection("1"));
  TDataBranch branch(&context);
  branch.MakeBackUpForAll();
  EXPECT_EQ(branch.ETSndStatus(), essUnReceived);
  EXPECT_FALSE(branch.IsBackUp());
  EXPECT_FALSE(DirectoryExists(W + u"\\ETSend"));
  EXPECT_FALSE(DirectoryExists(W + u"\\ET"));
  EXPECT_EQ(ETRow(u"PROCESS_STATE"), u"1");
}

// A section that lacks a key, or whose sending sequence is not one plain folder name, copies
// nothing from anywhere and leaves the history as it was.
TEST_F(DataBranchBackUpTest, ABrokenSendStatusFileCopiesNothing) {
  struct Case {
    bool IsELTax;
    std::string Section;
  };
  const std::string etKeys = "[01]\r\nSendStatus=3\r\nUketukeDate=1\r\nJushinDate=2\r\n";
  const std::string elKeys = "[01]\r\nSendStatus=3\r\nUketukeDate=1\r\nJushinDate=2\r\n";
  const std::vector<Case> cases = {
      {false, etKeys + "SendSeq=0003\r\n"},
      {false, etKeys + "UketukeNo=R\r\n"},
      {false, etKeys + "UketukeNo=R\r\nSendSeq=\r\n"},
      {false, etKeys + "UketukeNo=R\r\nSendSeq=..\\..\\..\\Elsewhere\r\n"},
      {false, etKeys + "UketukeNo=R\r\nSendSeq=..\r\n"},
      {false, etKeys + "UketukeNo=R\r\nSendSeq=.\r\n"},
      {false, etKeys + "UketukeNo=R\r\nSendSeq=0003/QRP\r\n"},
      {false, etKeys + "UketukeNo=R\r\nSendSeq=C:\\Elsewhere\r\n"},
      {false, etKeys + "UketukeNo=R\r\nSendSeq=*\r\n"},
      {true, elKeys},
      {true, elKeys + "SendSeq=..\\0007\r\n"},
  };
  OpenAttempts(1, 1);
  Write(SendFolder + u"\\PHS\\S2\\0003\\JPHS0051.xtx");
  Write(String(CompanionDir) + u"\\Elsewhere\\Secret.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Section);
    Write(SendFolder + (c.IsELTax ? u"\\_Normal\\Y40ELSnd.ini" : u"\\_Normal\\Y40ETSnd.ini"), c.Section);
    TDataBranch branch(&context);
    try {
      c.IsELTax ? branch.MakeBackUpForEL() : branch.MakeBackUpForET();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.IsELTax ? u"Send ELData File has broken." : u"Send Data File has broken.");
    }
    EXPECT_FALSE(DirectoryExists(W + (c.IsELTax ? u"\\ELSend" : u"\\ETSend")));
    EXPECT_EQ(ETRow(u"PROCESS_STATE"), u"1");
    EXPECT_EQ(Select(RirekiDb, u"select PROCESS_STATE from ELRIREKI where ID = 1"), u"1");
  }
}

// A file held open elsewhere makes a copy fail: the sent data stay in the working folder and
// none of them in the backup, whose completion marker would stop the next backup; the history
// names no backup that lacks the working files, a sub-folder or the sent data.
TEST_F(DataBranchBackUpTest, AFailedCopyLosesNothingAndNamesNoBackUp) {
  for (const char16_t* heldFile : {u"\\Held.dat", u"\\FirstSnd\\Held.dat", u"\\FirstSnd\\Calc\\Held.dat",
                                   u"\\Zen\\Held.dat", u"\\_NORMAL\\Held.dat", u"\\TEMPU_KSH\\Sub\\Held.dat",
                                   u"\\ETSend\\Held.xml"}) {
    SCOPED_TRACE(StringToUtf8(heldFile));
    OpenAttempts(1, 0);
    Write(W + u"\\ETSend\\JPHS0051.xtx");
    Write(W + heldFile);
    {
      TFileStream held(W + heldFile, fmOpenRead | fmShareExclusive);
      TDataBranch branch(&context);
      branch.MakeBackUpForShomen();
    }
    EXPECT_TRUE(FileExists(W + u"\\ETSend\\JPHS0051.xtx"));
    EXPECT_FALSE(DirectoryExists(ETBackUp + u"\\ETSend"));
    EXPECT_EQ(ETRow(u"RIREKI_PATH"), u"");

    // Once nothing holds the file, the backup is made whole.
    TDataBranch retry(&context);
    retry.MakeBackUpForShomen();
    EXPECT_TRUE(FileExists(ETBackUp + u"\\ETSend\\JPHS0051.xtx"));
    EXPECT_FALSE(DirectoryExists(W + u"\\ETSend"));
    EXPECT_EQ(ETRow(u"RIREKI_PATH"), u"\\ET\\01");

    DeleteTree(W + u"\\ET");
    DeleteFile(W + heldFile);
    ExecSql(RirekiDb, u"delete from ETRIREKI");
  }
}

// A backup that fails is no backup: IsBackUp stays False after a failed copy of the working
// files, and a failed copy of the sent data records no receipt.
TEST_F(DataBranchBackUpTest, AFailedBackUpOrSentCopyIsNotReportedAsDone) {
  const std::pair<String, String> cases[] = {{W + u"\\Held.dat", u"20160125100000"},
                                             {SendFolder + u"\\PHS\\S2\\0003\\Sent.xml", u""}};
  for (const auto& [heldFile, receipt] : cases) {
    SCOPED_TRACE(StringToUtf8(heldFile));
    OpenAttempts(1, 0);
    WriteETSending(ETSection("3"));
    Write(heldFile);
    TFileStream held(heldFile, fmOpenRead | fmShareExclusive);
    TDataBranch branch(&context);
    branch.MakeBackUpForET();
    EXPECT_EQ(branch.ETSndStatus(), essCompleted);
    EXPECT_FALSE(branch.IsBackUp());
    EXPECT_EQ(ETRow(u"RIREKI_PATH"), u"");
    EXPECT_EQ(ETRow(u"coalesce(UKETSUKE, '')"), receipt);
    DeleteTree(W + u"\\ET");
    DeleteTree(W + u"\\ETSend");
    ExecSql(RirekiDb, u"delete from ETRIREKI");
  }
}

// A town table that cannot be copied is the database's error, raised before the sent data
// move: the backup is not made, and the next one does it anew.
TEST_F(DataBranchBackUpTest, AFailedTownTableCopyMakesNoBackUp) {
  OpenAttempts(1, 0);
  Write(W + u"\\ETSend\\JPHS0051.xtx");
  ASSERT_TRUE(DeleteFile(CommonDb));
  TDataBranch branch(&context);
  EXPECT_THROW(branch.MakeBackUpForShomen(), EDatabaseError);
  EXPECT_TRUE(FileExists(W + u"\\ETSend\\JPHS0051.xtx"));
  EXPECT_FALSE(FileExists(ETBackUp + u"\\ETSend\\JPHS0051.xtx"));
  EXPECT_EQ(ETRow(u"RIREKI_PATH"), u"");
}

// The sent data take their names only whole: a copy that fails leaves nothing in the working
// folder, and the part of a file that a killed copy left under the file's name (newer than the
// sent file, so an update would skip it) or beside it is no part of the next copy.
TEST_F(DataBranchBackUpTest, SentDataTakeTheirNamesOnlyWhole) {
  OpenAttempts(1, 0);
  WriteETSending(ETSection("3"));
  const String sentXml = SendFolder + u"\\PHS\\S2\\0003\\Sent.xml";
  Write(sentXml, "the whole of the sent document");
  std::filesystem::last_write_time(MapWindowsPath(sentXml).Path,
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
  {
    TFaultScope faults;
    FileSystemFaults::Instance().FailNth(2, ERROR_DISK_FULL, TFileOperation::foCopy);
    TDataBranch branch(&context);
    branch.MakeBackUpForET();
    EXPECT_FALSE(branch.IsBackUp());
  }
  EXPECT_FALSE(DirectoryExists(W + u"\\ETSend"));
  EXPECT_FALSE(DirectoryExists(W + u"\\ETSend.part"));
  EXPECT_EQ(ETRow(u"coalesce(UKETSUKE, '')"), u"");

  Write(W + u"\\ETSend\\Sent.xml", "the whole");
  Write(W + u"\\ETSend.part\\JPHS0051.xtx", "");
  TDataBranch branch(&context);
  branch.MakeBackUpForET();
  EXPECT_TRUE(branch.IsBackUp());
  std::ifstream backedUp(MapWindowsPath(ETBackUp + u"\\ETSend\\Sent.xml").Path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(backedUp), {}), "the whole of the sent document");
  EXPECT_EQ(TFileStream(ETBackUp + u"\\ETSend\\JPHS0051.xtx", fmOpenRead).Size(), 1);
  EXPECT_FALSE(DirectoryExists(W + u"\\ETSend.part"));
  EXPECT_EQ(ETRow(u"RIREKI_PATH"), u"\\ET\\01");
}

// An eLTAX sending whose backup cannot be made whole (its working "_NORMAL" or its sent data
// cannot be copied) stays the attempt's own: no backup path, no next attempt, the e-Tax row
// untouched. Once nothing holds the file, the next backup is made.
TEST_F(DataBranchBackUpTest, AFailedELTaxBackUpKeepsTheAttempt) {
  for (const char16_t* heldFile : {u"\\ELSend\\Held.xml", u"\\_NORMAL\\Held.dat"}) {
    SCOPED_TRACE(StringToUtf8(heldFile));
    OpenELTaxSending();
    Write(W + heldFile);
    {
      TFileStream held(W + heldFile, fmOpenRead | fmShareExclusive);
      TDataBranch branch(&context);
      branch.MakeBackUpForEL();
    }
    EXPECT_TRUE(FileExists(W + u"\\ELSend\\LJ0001.xml"));
    EXPECT_EQ(SelectInteger(RirekiDb, u"select count(*) from ELRIREKI"), 1);
    EXPECT_EQ(Select(RirekiDb, u"select RIREKI_PATH from ELRIREKI where ID = 1"), u"");
    EXPECT_EQ(ETRow(u"CAN_DELETE"), u"9");

    TDataBranch retry(&context);
    retry.MakeBackUpForEL();
    EXPECT_TRUE(FileExists(ELBackUp + heldFile));
    EXPECT_EQ(Select(RirekiDb, u"select RIREKI_PATH from ELRIREKI where ID = 1"), u"\\EL\\01");
    EXPECT_EQ(SelectInteger(RirekiDb, u"select count(*) from ELRIREKI"), 2);

    for (const char16_t* folder : {u"\\EL", u"\\ELSend", u"\\_NORMAL"}) DeleteTree(W + folder);
    ExecSql(RirekiDb, u"delete from ELRIREKI");
    ExecSql(RirekiDb, u"delete from ETRIREKI");
  }
}

// Throws out of the message pump, once, as soon as a file of the name stands anywhere below
// the folder (or, when asked, only outside a folder being staged: once the staged copy took its
// name): the program is cut off right after that file's copy, or that rename.
struct TCutOff {};
void CutOffAfterCopyOf(const String& folder, const std::string& name, bool afterTheRename = false) {
  const std::filesystem::path below = MapWindowsPath(folder).Path;
  SetProcessMessagesHook([below, name, afterTheRename, cut = false]() mutable {
    if (cut || !std::filesystem::exists(below)) return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(below)) {
      if (entry.path().filename() != name) continue;
      if (afterTheRename && entry.path().parent_path().string().find(".part") != std::string::npos) continue;
      cut = true;
      throw TCutOff();
    }
  });
}

// A backup cut off right after the copy of its completion marker is no backup: the next
// attempt, with the sent data copied again or without, makes it whole.
TEST_F(DataBranchBackUpTest, ABackUpCutOffAfterItsMarkerIsCompletedByTheNext) {
  struct Kind {
    String BackUp;
    std::string Marker;
    std::vector<const char16_t*> Sent;
    String History;
    String Path;
  };
  const Kind eTax{ETBackUp, "JPHS0051.xtx",
                  {u"\\ETSend\\JPHS0051.xtx", u"\\ETSend\\Sent.xml", u"\\ETSend\\QRP\\QRP.pdf"},
                  u"ETRIREKI", u"\\ET\\01"};
  const Kind elTax{ELBackUp, "LJ0001.xml", {u"\\ELSend\\LJ0001.xml", u"\\ELSend\\QRP\\Q.pdf"}, u"ELRIREKI",
                   u"\\EL\\01"};
  struct Case {
    const char* What;
    const Kind& Of;
    void (TDataBranch::*Next)();
    bool AfterTheRename = false;
  };
  const Case cases[] = {{"e-Tax, sent data copied again", eTax, &TDataBranch::MakeBackUpForET},
                        {"e-Tax, the backup alone", eTax, &TDataBranch::MakeBackUpForShomen},
                        {"eLTAX", elTax, &TDataBranch::MakeBackUpForEL},
                        // Cut after the sent data took their place, while the working copy goes.
                        {"e-Tax after the rename", eTax, &TDataBranch::MakeBackUpForET, true},
                        {"e-Tax after the rename, the backup alone", eTax, &TDataBranch::MakeBackUpForShomen, true},
                        {"eLTAX after the rename", elTax, &TDataBranch::MakeBackUpForEL, true},
                        {"eLTAX after the rename, every backup", elTax, &TDataBranch::MakeBackUpForAll, true}};
  Application();
  auto unhook = ScopeExit([] { SetProcessMessagesHook(nullptr); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    const bool isELTax = &c.Of == &elTax;
    if (isELTax) {
      OpenELTaxSending();
      Write(SendFolder + u"\\R0502\\S2\\0007\\QRP\\Q.pdf");
    } else {
      OpenAttempts(1, 0);
      WriteETSending(ETSection("3"));
    }
    CutOffAfterCopyOf(c.Of.BackUp, c.Of.Marker, c.AfterTheRename);
    {
      TDataBranch branch(&context);
      EXPECT_THROW(isELTax ? branch.MakeBackUpForEL() : branch.MakeBackUpForET(), TCutOff);
    }
    SetProcessMessagesHook(nullptr);

    TDataBranch next(&context);
    (next.*c.Next)();
    for (const char16_t* file : c.Of.Sent) EXPECT_TRUE(FileExists(c.Of.BackUp + file)) << StringToUtf8(file);
    EXPECT_FALSE(DirectoryExists(W + (isELTax ? u"\\ELSend" : u"\\ETSend")));
    EXPECT_EQ(Select(RirekiDb, u"select RIREKI_PATH from " + c.Of.History + u" where ID = 1"), c.Of.Path);
    // The attempt is done with: the next is open, and a further backup changes nothing.
    const Integer rows = SelectInteger(RirekiDb, u"select count(*) from ELRIREKI");
    if (isELTax) {
      EXPECT_EQ(rows, 2);
    }
    (next.*c.Next)();
    EXPECT_EQ(SelectInteger(RirekiDb, u"select count(*) from ELRIREKI"), rows);

    for (const char16_t* folder : {u"\\ET", u"\\EL", u"\\ETSend", u"\\ELSend"}) DeleteTree(W + folder);
    ExecSql(RirekiDb, u"delete from ELRIREKI");
    ExecSql(RirekiDb, u"delete from ETRIREKI");
  }
}

void DataBranchBackUpTest::CutETBackUpAfterItsSentDataTookTheirPlace() {
  Application();
  auto unhook = ScopeExit([] { SetProcessMessagesHook(nullptr); });
  OpenAttempts(1, 0);
  WriteETSending(ETSection("3"));
  CutOffAfterCopyOf(ETBackUp, "JPHS0051.xtx", true);
  TDataBranch branch(&context);
  EXPECT_THROW(branch.MakeBackUpForET(), TCutOff);
}

// A backup cut while the working folder's sent data go, after they took their place in it, is
// finished by the next attempt's backup: that backup holds only its own sending, and the cut
// attempt's row names its backup.
TEST_F(DataBranchBackUpTest, TheNextAttemptsBackUpHoldsNothingOfTheAttemptCutOff) {
  CutETBackUpAfterItsSentDataTookTheirPlace();
  ASSERT_TRUE(DirectoryExists(W + u"\\ETSend")) << "the cut left part of the sent data behind";

  // The second attempt: sequence 0004, without a receipt.
  OpenAttempts(1, 0);
  Write(SendFolder + u"\\_Normal\\Y40ETSnd.ini",
        ETSection("3") +
            "[02]\r\nSendStatus=3\r\nUketukeDate=20160126100000\r\nJushinDate=20160126100500\r\n"
            "UketukeNo=R-0002\r\nSendSeq=0004\r\n");
  Write(SendFolder + u"\\PHS\\S2\\0004\\JPHS0051.xtx");
  Write(SendFolder + u"\\PHS\\S2\\0004\\Sent.xml");
  TDataBranch next(&context);
  next.MakeBackUpForET();

  const String second = W + u"\\ET\\02\\Trn\\ETSend";
  EXPECT_EQ(Names(second), (std::set<std::string>{"JPHS0051.xtx", "Sent.xml"}));
  EXPECT_TRUE(FileExists(ETBackUp + u"\\ETSend\\QRP\\QRP.pdf"));
  EXPECT_FALSE(DirectoryExists(W + u"\\ETSend"));
  EXPECT_EQ(ETRow(u"RIREKI_PATH"), u"\\ET\\01");
  EXPECT_EQ(Select(RirekiDb, u"select RIREKI_PATH from ETRIREKI where ID = 2"), u"\\ET\\02");
}

// A link planted by another member of a shared data folder, in the companion program's sent data
// or in the working folder, is neither followed nor walked: the backup is refused, as a check-in
// refuses it, and what the link leads to never comes into the client's data.
TEST_F(DataBranchBackUpTest, ALinkInTheSentDataOrTheWorkingFolderIsNotFollowed) {
  const std::string secret = "SECRET-OF-THE-USER";
  Write(u"C:\\Private\\secret.txt", secret);
  const std::filesystem::path target = MapWindowsPath(u"C:\\Private\\secret.txt").Path;
  const String sent = SendFolder + u"\\PHS\\S2\\0003";
  struct Case {
    const char* What;
    String Link;
    bool ToFolder;
  };
  const Case cases[] = {{"a file link in the sent data", sent + u"\\leak.txt", false},
                        {"a file link in the sent data's QRP", sent + u"\\QRP\\leak.txt", false},
                        {"a folder link in the sent data", sent + u"\\QRP\\Private", true},
                        {"a file link in the working folder", W + u"\\leak.txt", false},
                        {"a file link in the working folder's _NORMAL", W + u"\\_NORMAL\\leak.txt", false},
                        {"a file link deep in TEMPU_KSH", W + u"\\TEMPU_KSH\\Sub\\leak.txt", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    OpenAttempts(1, 0);
    WriteETSending(ETSection("3"));
    Write(W + u"\\_NORMAL\\N.txt");
    Write(W + u"\\TEMPU_KSH\\Sub\\T.txt");
    const std::filesystem::path link = MapWindowsPath(c.Link).Path;
    if (c.ToFolder) {
      std::filesystem::create_directory_symlink(target.parent_path(), link);
    } else {
      std::filesystem::create_symlink(target, link);
    }
    TDataBranch branch(&context);
    branch.MakeBackUpForET();
    EXPECT_FALSE(branch.IsBackUp());
    std::vector<std::string> leaked;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(MapWindowsPath(W).Path)) {
      if (entry.is_regular_file() && !entry.is_symlink() && Bytes(entry.path()) == secret) {
        leaked.push_back(entry.path().string());
      }
    }
    EXPECT_TRUE(leaked.empty()) << leaked.front();
    EXPECT_EQ(Bytes(target), secret);

    std::filesystem::remove(link);
    for (const char16_t* folder : {u"\\ET", u"\\ETSend", u"\\ETSend.part"}) DeleteTree(W + folder);
    ExecSql(RirekiDb, u"delete from ETRIREKI");
  }
}

// The completion of a backup cut after its sent data took their place does not walk a folder
// link in the sent folder left in the working folder: the sent data there, all in the backup,
// go.
TEST_F(DataBranchBackUpTest, TheCompletionOfACutBackUpWalksNoFolderLink) {
  CutETBackUpAfterItsSentDataTookTheirPlace();
  ASSERT_TRUE(FileExists(W + u"\\ETSend\\Sent.xml")) << "the cut left the sent data behind";
  TSuiteInstallation::ForceFolder(W + u"\\ETSend\\d");
  const std::filesystem::path d = MapWindowsPath(W + u"\\ETSend\\d").Path;
  std::filesystem::create_directory_symlink(d, d / "a");
  std::filesystem::create_directory_symlink(d, d / "b");

  TDataBranch next(&context);
  next.MakeBackUpForShomen();
  EXPECT_FALSE(DirectoryExists(W + u"\\ETSend"));
  EXPECT_TRUE(FileExists(ETBackUp + u"\\ETSend\\Sent.xml"));
  EXPECT_EQ(ETRow(u"RIREKI_PATH"), u"\\ET\\01");
}

// The sent data take the working folder's sent folder by one rename: no pump in between (a
// paper-filing backup) sees it torn.
TEST_F(DataBranchBackUpTest, SentDataTakeTheirFolderWholeByOneRename) {
  OpenAttempts(1, 0);
  WriteETSending(ETSection("3"));
  Application();
  bool torn = false;
  SetProcessMessagesHook([&] {
    if (DirectoryExists(W + u"\\ETSend") && FileExists(W + u"\\ETSend\\JPHS0051.xtx")) {
      torn = torn || !FileExists(W + u"\\ETSend\\Sent.xml") || !DirectoryExists(W + u"\\ETSend\\QRP");
    }
  });
  auto unhook = ScopeExit([] { SetProcessMessagesHook(nullptr); });
  TDataBranch branch(&context);
  branch.MakeBackUpForET();
  EXPECT_FALSE(torn);
  EXPECT_TRUE(FileExists(ETBackUp + u"\\ETSend\\Sent.xml"));
}

// The sent data leave the working folder only once their backup is on the disk: a power cut
// right after the backup finds them whole in it.
TEST_F(DataBranchBackUpTest, ABackUpsSentDataAreOnTheDiskBeforeTheyLeaveTheWorkingFolder) {
  OpenAttempts(1, 0);
  WriteETSending(ETSection("3"));
  fixtures::TPowerCutDisk disk(MapWindowsPath(W).Path, suite.Prefix().MakeFolder("power_cut"));
  if (!disk.Unavailable().empty()) GTEST_SKIP() << "no disk to cut the power of: " << disk.Unavailable();
  disk.MakeDurable();
  Application();
  TDataBranch branch(&context);
  branch.MakeBackUpForET();
  ASSERT_TRUE(branch.IsBackUp());
  ASSERT_FALSE(DirectoryExists(W + u"\\ETSend"));
  const std::filesystem::path cut = disk.Cut();
  for (const char* file : {"ET/01/Trn/ETSend/JPHS0051.xtx", "ET/01/Trn/ETSend/Sent.xml", "ET/01/Trn/ETSend/QRP/QRP.pdf"}) {
    const std::filesystem::path live = MapWindowsPath(W).Path / file;
    EXPECT_EQ(Bytes(cut / file), Bytes(live)) << file;
  }
}

// A completed sending without the marker file: its backup is made anew at every paper-filing
// backup, and the sent data that the first one moved out of the working folder go with it.
TEST_F(DataBranchBackUpTest, ABackUpWithoutTheMarkerFileKeepsItsSentData) {
  OpenAttempts(1, 0);
  WriteETSending(ETSection("3"));
  ASSERT_TRUE(DeleteFile(SendFolder + u"\\PHS\\S2\\0003\\JPHS0051.xtx"));
  TDataBranch branch(&context);
  branch.MakeBackUpForET();
  ASSERT_TRUE(FileExists(ETBackUp + u"\\ETSend\\Sent.xml"));
  ASSERT_FALSE(DirectoryExists(W + u"\\ETSend"));
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("paper-filing backup " + std::to_string(round));
    TDataBranch next(&context);
    next.MakeBackUpForShomen();
    EXPECT_TRUE(FileExists(ETBackUp + u"\\ETSend\\Sent.xml"));
    EXPECT_TRUE(FileExists(ETBackUp + u"\\ETSend\\QRP\\QRP.pdf"));
    EXPECT_EQ(ETRow(u"RIREKI_PATH"), u"\\ET\\01");
  }
}

// Without the year's program folder there is no town table to take: no backup is begun.
TEST_F(DataBranchBackUpTest, WithoutTheYearsProgramNoBackUpIsBegun) {
  TSuiteInstallation::WriteWMenu({{u"RIVEV", {{u"ExeNameXP", HostProgram}}}});
  OpenAttempts(1, 0);
  Write(W + u"\\ETSend\\JPHS0051.xtx");
  TDataBranch branch(&context);
  EXPECT_NO_THROW(branch.MakeBackUpForShomen());
  EXPECT_FALSE(DirectoryExists(W + u"\\ET"));
  EXPECT_TRUE(FileExists(W + u"\\ETSend\\JPHS0051.xtx"));
  EXPECT_EQ(ETRow(u"RIREKI_PATH"), u"");
}

TEST_F(DataBranchBackUpTest, AnEmptyHistoryIsLeftAlone) {
  Write(W + u"\\ETSend\\JPHS0051.xtx");
  Write(SendFolder + u"\\_Normal\\Y40ELSnd.ini", "[01]\r\nSendStatus=3\r\n");
  TDataBranch branch(&context);
  branch.MakeBackUpForShomen();
  branch.BackUpJukenbo();
  branch.MakeBackUpForAll();
  EXPECT_FALSE(DirectoryExists(W + u"\\ET"));
  EXPECT_FALSE(DirectoryExists(W + u"\\EL"));
  EXPECT_TRUE(FileExists(W + u"\\ETSend\\JPHS0051.xtx"));
  EXPECT_EQ(SelectInteger(RirekiDb, u"select count(*) from ELRIREKI"), 0);
}

TEST_F(DataBranchBackUpTest, AnELTaxBackUpOpensTheNextAttempt) {
  OpenELTaxSending();
  Write(SendFolder + u"\\R0502\\S2\\0007\\QRP\\Q.pdf");
  Write(W + u"\\_NORMAL\\N.txt");
  Write(W + u"\\Other.dat");

  TDataBranch branch(&context);
  branch.MakeBackUpForEL();
  EXPECT_EQ(branch.ELSndStatus(), essCompleted);
  EXPECT_FALSE(branch.IsBackUp());
  EXPECT_EQ(Names(ELBackUp), (std::set<std::string>{"ELSend", "_NORMAL"}));
  EXPECT_TRUE(FileExists(ELBackUp + u"\\ELSend\\LJ0001.xml"));
  EXPECT_TRUE(FileExists(ELBackUp + u"\\ELSend\\QRP\\Q.pdf"));
  EXPECT_TRUE(FileExists(ELBackUp + u"\\_NORMAL\\N.txt"));
  EXPECT_FALSE(DirectoryExists(W + u"\\ELSend"));

  auto el = [](const String& column, Integer id) {
    return Select(RirekiDb, u"select " + column + u" from ELRIREKI where ID = " + IntToStr(id));
  };
  EXPECT_EQ(el(u"RIREKI_PATH", 1), u"\\EL\\01");
  EXPECT_EQ(el(u"PROCESS_STATE", 1), u"2");
  EXPECT_EQ(el(u"UKETSUKE", 1), u"20160131090000");
  EXPECT_EQ(el(u"JYUSHIN", 1), u"20160131091000");
  EXPECT_EQ(el(u"PROCESS_DIV", 2), u"2");
  EXPECT_EQ(el(u"PROCESS_STATE", 2), u"1");
  EXPECT_EQ(ETRow(u"CAN_DELETE"), u"1");

  // The next attempt has no sending yet: nothing more happens.
  TDataBranch again(&context);
  again.MakeBackUpForAll();
  EXPECT_EQ(SelectInteger(RirekiDb, u"select count(*) from ELRIREKI"), 2);
}

TEST_F(DataBranchBackUpTest, BackUpJukenboReplacesTheBackUpsRows) {
  OpenAttempts(1, 0);
  const String copy = ETBackUp + u"\\Y40DATA.KFB";
  CreateFixtureDatabase(copy, "Y40DATA.sql");
  for (const String& database : {YearDb, copy}) {
    ExecSql(database, u"create table JUKENBO (ID integer, NAME varchar(20))");
  }
  ExecSql(YearDb, u"insert into JUKENBO values (1, 'one')");
  ExecSql(YearDb, u"insert into JUKENBO values (2, 'two')");
  ExecSql(copy, u"insert into JUKENBO values (9, 'stale')");
  TDataBranch branch(&context);
  branch.BackUpJukenbo();
  EXPECT_EQ(SelectInteger(copy, u"select count(*) from JUKENBO"), 2);
  EXPECT_EQ(Select(copy, u"select NAME from JUKENBO where ID = 2"), u"two");
  EXPECT_EQ(SelectInteger(copy, u"select count(*) from JUKENBO where ID = 9"), 0);
}

TEST_F(DataBranchBackUpTest, MakeZenFolderLeavesOnlyAFreshCopyOfTheYearDatabase) {
  ExecSql(YearDb, u"insert into KANYO (CD) values (1)");
  Write(W + u"\\Zen\\Old.txt");
  Write(W + u"\\Zen\\Y40DATA.KFB", "older");
  TDataBranch::MakeZenFolder(W, YearProgramDir);
  EXPECT_EQ(Names(W + u"\\Zen"), (std::set<std::string>{"Y40DATA.KFB"}));
  const String zen = W + u"\\Zen\\Y40DATA.KFB";
  EXPECT_EQ(SelectInteger(zen, u"select count(*) from KANYO"), 1);
  EXPECT_EQ(Select(zen, u"select list(TOWNNAME) from TOWN"), u"千代田区");
}

TEST_F(DataBranchBackUpTest, TheDataMoveMarkerAndTheNormalFolder) {
  TDataBranch::MakeY40NDtMv(W);
  TDataBranch::MakeY40NDtMv(W);
  const String marker = W + u"\\Y40NDtMv.ini";
  {
    TssIniFile ini(marker);
    TStringList keys;
    ini.ReadSection(u"DataMove_Log", keys);
    ASSERT_EQ(keys.Count(), 1);
    const String stamp = ini.ReadString(u"DataMove_Log", u"CheckIn_DateTime", String());
    EXPECT_EQ(stamp.size(), 14u);
    EXPECT_TRUE(std::all_of(stamp.begin(), stamp.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; }));
  }
  TDataBranch::DeleteY40NDtMv(W);
  EXPECT_FALSE(FileExists(marker));
  TDataBranch::DeleteY40NDtMv(W);

  Write(W + u"\\_NORMAL\\N.txt");
  TDataBranch::DeleteNormal(W);
  EXPECT_FALSE(DirectoryExists(W + u"\\_NORMAL"));
  TDataBranch::DeleteNormal(W);
}

// Outside the statutory program the companion program's folder is its client storage folder
// of the year, and more archives come with the sent data: each is extracted where the host
// wants it, and every archive goes.
TEST(DataBranchSuiteHostTest, TheSentArchivesAreExtractedForTheSuitesPrograms) {
  TSuiteInstallation suite;
  const String program = u"C:\\ZEL\\Y40W2015\\Y40W2015.exe";
  TSuiteInstallation::WriteWMenu({{u"Y40W2015", {{u"AppDir", u"C:\\ZEL\\Y40W2015"}}}});
  SetProgramFileName(program);
  CreateYearDatabase(ClientDir);
  CreateFixtureDatabase(RirekiDb, "RIREKI.sql");
  CreateCommonDatabase(u"C:\\ZEL\\Y40W2015\\DB");
  TaaCDMData storage;
  storage.SetAllCodes(String(), u"00001", u"001", u"00", u"ETAX40_W", String());
  ASSERT_TRUE(storage.Append(u"C:", 0));
  {
    TssIniFile control(storage.KakunouDir() + u"\\CLDTCTRL");
    control.WriteString(u"SYSTEM1", u"999902", u"2015");
    control.Close();
  }
  const String send = storage.KakunouDir() + u"\\Trn";
  Write(send + u"\\_Normal\\Y40ETSnd.ini",
        "[01]\r\nSendStatus=3\r\nUketukeDate=1\r\nJushinDate=2\r\nUketukeNo=3\r\nSendSeq=0003\r\n");
  Write(send + u"\\PHS\\S2\\0003\\JPHS0051.xtx");
  WriteArchive(send + u"\\PHS\\S2\\0003\\ZelDt.lzh", "Z1.dat", "1");
  WriteArchive(send + u"\\PHS\\S2\\0003\\QRP\\ZelDt.lzh", "Z2.dat", "2");
  WriteArchive(send + u"\\PHS\\S2\\0003\\QRP\\QRP.lzh", "QRP.pdf", "3");
  Write(send + u"\\_Normal\\Y40ELSnd.ini", "[01]\r\nSendStatus=3\r\nUketukeDate=1\r\nJushinDate=2\r\nSendSeq=0007\r\n");
  Write(send + u"\\R0502\\S2\\0007\\LJ0001.xml");
  WriteArchive(send + u"\\R0502\\S2\\0007\\ZelDt.lzh", "E1.dat", "1");
  WriteArchive(send + u"\\R0502\\S2\\0007\\QRP\\ZelDt.lzh", "E2.dat", "2");
  OpenAttempts(1, 1);

  TMyCommonObj context(false);
  SetClient(context);
  TDataBranch branch(&context);
  branch.MakeBackUpForAll();
  EXPECT_TRUE(branch.IsBackUp());
  EXPECT_EQ(Names(ETBackUp + u"\\ETSend"), (std::set<std::string>{"JPHS0051.xtx", "QRP", "Z1.dat"}));
  EXPECT_EQ(Names(ETBackUp + u"\\ETSend\\QRP"), (std::set<std::string>{"QRP.pdf", "Z2.dat"}));
  // Of the eLTAX archives only the one in "QRP" is extracted; both go.
  EXPECT_EQ(Names(ELBackUp + u"\\ELSend"), (std::set<std::string>{"LJ0001.xml", "QRP"}));
  EXPECT_EQ(Names(ELBackUp + u"\\ELSend\\QRP"), (std::set<std::string>{"E2.dat"}));
}

// ---- Resets on the client folder

// The summary tables' layouts, in the resets' order.
std::vector<const TY40SumLayout*> SummaryLayouts() {
  std::vector<const TY40SumLayout*> layouts;
  ForEachSummaryTable([&](auto table) { layouts.push_back(&decltype(table)::type::Layout()); });
  return layouts;
}

class DataBranchResetTest : public ::testing::Test {
 protected:
  DataBranchResetTest() {
    for (const char* script : {"Y40REGEN.sql", "Y40HOSHU.sql", "Y40FUDO.sql", "Y40SUM.sql"}) {
      RunFixtureScript(db.Path(), script);
    }
  }

  void Exec(const String& sql) { ExecSql(db.Path(), sql); }
  String Codes(const String& table, const String& column) {
    return Select(db.Path(), u"select list(trim(coalesce(" + column + u", 'NULL'))) from (select " + column + u" from " +
                                 table + u" order by ID)");
  }

  TTestDatabase db;
};

TEST_F(DataBranchResetTest, EachResetNeedsTheClientDatabase) {
  const String elsewhere = u"C:\\ZEL\\Data\\Nobody";
  const std::vector<std::pair<std::function<void()>, String>> cases = {
      {[&] { TDataBranch::ClearIsChangeXX(elsewhere); },
       u"Y40DATA.KFB for the KANYO ClearIsChangeXX methods is not found."},
      {[&] { TDataBranch::ClearEtSkDvAndFstMrgDv(elsewhere); },
       u"Y40DATA.KFB for the KANYO ClearEtSkDvAndFstMrgDv methods is not found."},
      {[&] { TDataBranch::DeleteReSendRecord(elsewhere); },
       u"Y40DATA.KFB for the KANYO ClearEtSkDvAndFstMrgDv methods is not found."},
  };
  for (const auto& [reset, text] : cases) {
    try {
      reset();
      ADD_FAILURE() << "no assertion: " << StringToUtf8(text);
    } catch (const EAssertionFailed& e) {
      EXPECT_EQ(e.Message().rfind(text + u" (BUILD\\COMMON\\Y40DataBranchCommon", 0), 0u) << StringToUtf8(e.Message());
    }
  }
}

// A client database without its client row has nothing to reset: each reset changes nothing.
TEST_F(DataBranchResetTest, WithoutTheClientRowEachResetChangesNothing) {
  for (const char16_t* id : {u"1", u"2"}) {
    Exec(u"insert into SAGENSEN (ID, ETAXSHINKOKUDIV, FIRSTSENDMARGEDIV) values (" + String(id) + u", 'c', '2')");
  }
  const TY40SumLayout* summary = SummaryLayouts().front();
  Exec(u"insert into " + summary->Table + u" (ID, " + summary->Prefix + u"ETAXSHINKOKUDIV, " + summary->Prefix +
       u"GOUKEICALCDIV, LASTUPDATE) values (1, 'c', '1', '2015-01-01')");
  const std::function<void(const String&)> resets[] = {TDataBranch::ClearIsChangeXX, TDataBranch::ClearEtSkDvAndFstMrgDv,
                                                      TDataBranch::DeleteReSendRecord};
  for (const auto& reset : resets) EXPECT_NO_THROW(reset(db.DataPath()));
  EXPECT_EQ(SelectInteger(db.Path(), u"select count(*) from KANYO"), 0);
  EXPECT_EQ(Codes(u"SAGENSEN", u"ETAXSHINKOKUDIV"), u"c,c");
  EXPECT_EQ(Codes(u"SAGENSEN", u"FIRSTSENDMARGEDIV"), u"2,2");
  EXPECT_EQ(Codes(summary->Table, summary->Prefix + u"ETAXSHINKOKUDIV"), u"c");
}

// Every change mark that KANYO holds, whichever table it belongs to.
TEST_F(DataBranchResetTest, ClearIsChangeXXResetsTheClientsMarks) {
  Exec(u"insert into KANYO (CD) values (1)");
  SetEveryClientMark(db.Path());
  TDataBranch::ClearIsChangeXX(db.DataPath());
  for (const auto& [column, value] : ClientMarks(db.Path())) {
    EXPECT_EQ(StringToUtf8(value), column == u"ETAXSHINKOKUDIV" ? "a" : "0") << StringToUtf8(column);
  }
}

// Every record table is cleared; of each summary table only its first row, and an empty one
// is passed by.
TEST_F(DataBranchResetTest, ClearEtSkDvAndFstMrgDvClearsTheRecordsAndTheFirstSummaryRows) {
  Exec(u"insert into KANYO (CD) values (1)");
  const std::vector<String> records = {u"SAGENSEN", u"REGENSEN", u"HOSHU", u"FUDOSIYO", u"FUDOYUZU", u"FUDOASEN"};
  for (const String& table : records) {
    for (const char16_t* id : {u"1", u"2"}) {
      Exec(u"insert into " + table + u" (ID, ETAXSHINKOKUDIV, FIRSTSENDMARGEDIV) values (" + id + u", 'c', '2')");
    }
  }
  // Every summary table holds two rows but SASUM, which stays empty.
  const String empty = u"SASUM";
  std::vector<const TY40SumLayout*> summaries;
  for (const TY40SumLayout* layout : SummaryLayouts()) {
    if (layout->Table != empty) summaries.push_back(layout);
  }
  for (const TY40SumLayout* summary : summaries) {
    for (const char16_t* id : {u"1", u"2"}) {
      Exec(u"insert into " + summary->Table + u" (ID, " + summary->Prefix +
           u"ETAXSHINKOKUDIV, LASTUPDATE) values (" + id + u", 'c', '2015-01-01')");
    }
  }
  TDataBranch::ClearEtSkDvAndFstMrgDv(db.DataPath());
  for (const String& table : records) {
    SCOPED_TRACE(StringToUtf8(table));
    EXPECT_EQ(Codes(table, u"ETAXSHINKOKUDIV"), u"a,a");
    EXPECT_EQ(Codes(table, u"FIRSTSENDMARGEDIV"), u"0,0");
  }
  for (const TY40SumLayout* summary : summaries) {
    EXPECT_EQ(Codes(summary->Table, summary->Prefix + u"ETAXSHINKOKUDIV"), u"a,c")
        << StringToUtf8(summary->Table);
  }
  EXPECT_EQ(SelectInteger(db.Path(), u"select count(*) from " + empty), 0);
}

TEST_F(DataBranchResetTest, DeleteReSendRecordKeepsOnlyTheRowsOfOtherKinds) {
  Exec(u"insert into KANYO (CD) values (1)");
  for (const TY40SumLayout* summary : SummaryLayouts()) {
    Integer id = 1;
    for (const char16_t* kind : {u"0", u"1", u"4", u"5"}) {
      Exec(u"insert into " + summary->Table + u" (ID, " + summary->Prefix + u"GOUKEICALCDIV, LASTUPDATE) values (" +
           IntToStr(id++) + u", '" + kind + u"', '2015-01-01')");
    }
  }
  TDataBranch::DeleteReSendRecord(db.DataPath());
  for (const TY40SumLayout* summary : SummaryLayouts()) {
    EXPECT_EQ(Codes(summary->Table, summary->Prefix + u"GOUKEICALCDIV"), u"0,5") << StringToUtf8(summary->Table);
  }
}

}  // namespace
