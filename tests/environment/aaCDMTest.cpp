#include "environment/aaCDM.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "environment/aaCDMFolder.h"
#include "environment/aaCDMRepair.h"
#include "foundation/aaComFolder.h"
#include "foundation/ssDateUty.h"
#include "foundation/ssIniFil.h"
#include "platform/libs/LhaArchive.h"
#include "platform/rtl/Convert.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/DateTime.h"
#include "platform/win/FileFaults.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "platform/win/WinError.h"
#include "tests/environment/CDMClient.h"
#include "tests/environment/CDMContents.h"
#include "tests/environment/EnvironmentTest.h"
#include "tests/fixtures/ChildProcess.h"

namespace {

using environment_test::CopyTree;
using environment_test::EnvironmentTest;
using environment_test::FilesBelow;
using environment_test::LinuxOf;
using environment_test::NewClient;
using environment_test::ReadText;
using environment_test::TModalAnswers;
using environment_test::Utf8;

// The member listing of lhasa, in lower case: it shows an MS-DOS archive's names so.
std::string LhaMembers(const String& archive) {
  const std::string command = "lhasa lq '" + ExistingLinuxPath(archive)->string() + "' 2>&1";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  char buffer[512];
  while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  if (pipe != nullptr) ::pclose(pipe);
  std::transform(output.begin(), output.end(), output.begin(), [](unsigned char c) { return std::tolower(c); });
  return output;
}

String IniValue(const String& file, const String& section, const String& key) {
  TssIniFile ini(file);
  return ini.ReadString(section, key, u"<none>");
}

class aaCDMTest : public EnvironmentTest {
 protected:
  // The work of a session in Trn: files at the top, in A\B (none in A) and in _Normal.
  static void Work(const TaaCDMData& data, const std::string& mark) {
    Put(data.DataDir() + u"\\Y40DATA.KFB", "database " + mark);
    Put(data.DataDir() + u"\\A\\B\\deep.txt", "deep " + mark);
    Put(data.DataDir() + u"\\_Normal\\plain.dat", "plain " + mark);
  }

  // A new client on the drive whose stored data are a session's work.
  static std::unique_ptr<TaaCDMData> StoredClient(const String& drive, const std::string& mark) {
    auto data = NewClient(drive);
    EXPECT_EQ(data->CheckOut(), 0);
    Work(*data, mark);
    EXPECT_EQ(data->CheckIn(), 0);
    return data;
  }
};

TEST_F(aaCDMTest, StorageFoldersAreNamedByTheCodes) {
  fixtures::TSuiteInstallation::SetCommonFolderOverride(u"CompanyRootFolder", u"C:\\Root");
  TaaCommonFolder::CreateObject();
  TaaCDMData data(u"D:", u"12345", u"678", u"00", u"MDR4000W", u"0001");
  EXPECT_EQ(Utf8(data.KakunouDir()), "D:\\Root\\ZelDt\\12345678\\00\\MDR4000W\\0001");
  EXPECT_EQ(Utf8(data.DataDir()), "D:\\Root\\ZelDt\\12345678\\00\\MDR4000W\\0001\\Trn");
  TaaCDMData lower(u"d:\\root\\zeldt\\12345678\\00\\mdr4000w\\0002");
  EXPECT_EQ(Utf8(lower.Drive() + lower.JimsyoCD() + lower.KanyoCD() + lower.KojinCD() + lower.SystemID() + lower.SeqNo()),
            "D:1234567800MDR4000W0002");
}

TEST_F(aaCDMTest, StorageFolderPathsAreParsed) {
  struct Case {
    String Path;
    std::string Codes;
  };
  const Case cases[] = {
      {u"D:\\ZEL\\ZelDt\\12345678\\00\\MDR4000W\\0001", "12345/678/00/MDR4000W/0001"},
      {u"D:\\ZEL\\RQS\\12345678\\WINDT\\01\\MDR4B00W\\0003", "12345/678/01/MDR4B00W/0003"},
      // A company root whose name begins with ZELDT: the folder named ZelDt holds the codes.
      {u"C:\\ZELDTBACK\\ZelDt\\12345678\\00\\MDR4000W\\0001", "12345/678/00/MDR4000W/0001"},
      {u"D:\\ZEL\\ZelDt\\12345678", "12345/678///"},
  };
  for (const Case& c : cases) {
    TKakunouCodes codes;
    EXPECT_TRUE(ParseKakunouDir(c.Path, codes)) << Utf8(c.Path);
    EXPECT_EQ(Utf8(codes.JimsyoCD + u"/" + codes.KanyoCD + u"/" + codes.KojinCD + u"/" + codes.SystemID + u"/" + codes.SeqNo),
              c.Codes)
        << Utf8(c.Path);
  }
  TKakunouCodes none;
  EXPECT_FALSE(ParseKakunouDir(u"D:\\Other\\12345678", none));
}

TEST_F(aaCDMTest, FreeSequenceNumbersSkipFoldersWithFiles) {
  const String base = u"D:\\ZEL\\ZelDt\\12345678\\00\\MDR4000W";
  EXPECT_EQ(Utf8(FindFreeSeqNo(base)), "0001");
  fixtures::TSuiteInstallation::ForceFolder(base + u"\\0001\\Org");
  EXPECT_EQ(Utf8(FindFreeSeqNo(base)), "0001");
  Put(base + u"\\0001\\Org\\ZELDT.lzh");
  EXPECT_EQ(Utf8(FindFreeSeqNo(base)), "0002");
}

TEST_F(aaCDMTest, ErrorsCarryTheirCodeAndTheSystemsLastError) {
  SetLastError(32);
  const ECDMError error(1200);
  EXPECT_EQ(Utf8(error.Message()), "排他制御のロックが他のマシンから掛かっていて処理出来ません。(1200,32)");
  EXPECT_EQ(error.ValueOfGetLastError, 32u);
  EXPECT_EQ(Utf8(CDMErrorText(5004)), "個人コードがセットされていません。");
}

TEST_F(aaCDMTest, TheLockHoldsTheCodesAndKeepsOtherProcessesOut) {
  auto data = NewClient(u"D:");
  const String folder = data->KakunouDir();
  EXPECT_TRUE(data->Lock());
  data->SetKanyoCD(u"999");
  EXPECT_EQ(Utf8(data->KanyoCD()), "678");
  fixtures::TChildProcess other([&]() -> std::shared_ptr<void> {
    TaaCDMData second(folder);
    return second.IsLocked() && !second.Lock() ? std::make_shared<int>(1) : nullptr;
  });
  EXPECT_TRUE(other.Ready()) << "another process sees the lock and cannot take it";
  other.End();
  EXPECT_TRUE(data->UnLock());
  data->SetKanyoCD(u"999");
  EXPECT_EQ(Utf8(data->KanyoCD()), "999");
}

TEST_F(aaCDMTest, LockWithIncompleteCodesIsRefused) {
  auto data = NewClient(u"D:");
  TaaCDMData partial;
  partial.SetAllCodes(u"D:", u"12345", u"678", u"00", u"MDR4000W", String());
  Put(partial.KakunouDir() + u"\\CLDTCTRL", "[CONTROL]\r\n");
  EXPECT_FALSE(partial.Lock());
  EXPECT_FALSE(partial.IsLocked());
}

TEST_F(aaCDMTest, TheControlFileGetsOnlyTheKeysOfTheLists) {
  auto data = NewClient(u"D:");
  const String file = data->KakunouDir() + u"\\CLDTCTRL";
  EXPECT_EQ(Utf8(IniValue(file, u"SYSTEM0", u"04")), "MDR4000W");
  EXPECT_EQ(Utf8(IniValue(file, u"CONTROL", u"DATASIZE")), "0");
  { TssIniFile ini(file); ini.DeleteKey(u"CONTROL", u"RUN"); ini.Close(); }
  TaaCDMCTRLData written;
  written.CONTROL.Add(u"OTHER=1");
  written.SYSTEM0.Add(u"01=99999");
  written.SYSTEM1.Add(u"000500=\"20150401\"");
  data->WriteCtrlFile(data->KakunouDir(), written);
  EXPECT_EQ(Utf8(IniValue(file, u"CONTROL", u"RUN")), "<none>");
  EXPECT_EQ(Utf8(IniValue(file, u"CONTROL", u"OTHER")), "1");
  EXPECT_EQ(Utf8(IniValue(file, u"SYSTEM0", u"01")), "12345") << "the codes come from the folder";
  EXPECT_EQ(Utf8(IniValue(file, u"SYSTEM1", u"000500")), "20150401");
}

// Clients on two drives: check-out, work in Trn, check-in, the packed tree read by lhasa, and a
// second check-out that brings the work back.
TEST_F(aaCDMTest, CheckOutWorkAndCheckInOnTwoDrives) {
  for (const String& drive : {String(u"C:"), String(u"D:")}) {
    auto data = NewClient(drive);
    const String folder = data->KakunouDir();
    EXPECT_EQ(data->CheckOut(), 0) << Utf8(drive);
    EXPECT_TRUE(FileExists(data->DataDir() + u"\\ssAbort.ini"));
    EXPECT_EQ(Utf8(IniValue(u"C:\\ZEL\\Data\\CDMStart.ini", u"CONTROL", u"DATADIR")), Utf8(data->DataDir()));
    Work(*data, Utf8(drive));
    EXPECT_EQ(data->CheckIn(), 0);
    EXPECT_FALSE(DirectoryExists(data->DataDir()));
    EXPECT_FALSE(data->IsLocked());
    const String org = folder + u"\\Org";
    EXPECT_EQ(FilesBelow(org), (std::set<std::string>{"A/B/ZELDT.lzh", "ZELDT.lzh", "_Normal/plain.dat"}));
    EXPECT_TRUE(DirectoryExists(org + u"\\A"));
    const std::string top = LhaMembers(org + u"\\ZELDT.lzh");
    EXPECT_NE(top.find("y40data.kfb"), std::string::npos) << top;
    EXPECT_EQ(top.find("ssabort.ini"), std::string::npos) << top;
    EXPECT_NE(LhaMembers(org + u"\\A\\B\\ZELDT.lzh").find("deep.txt"), std::string::npos);
    const Int64 size = StrToInt64Def(IniValue(folder + u"\\CLDTCTRL", u"CONTROL", u"DATASIZE"), -1);
    EXPECT_GT(size, 0);
    EXPECT_EQ(size % 512, 0);

    TaaCDMData again(folder);
    EXPECT_EQ(again.CheckOut(), 0);
    EXPECT_EQ(ReadText(again.DataDir() + u"\\Y40DATA.KFB"), "database " + Utf8(drive));
    EXPECT_EQ(ReadText(again.DataDir() + u"\\A\\B\\deep.txt"), "deep " + Utf8(drive));
    EXPECT_EQ(ReadText(again.DataDir() + u"\\_Normal\\plain.dat"), "plain " + Utf8(drive));
    // The size is counted per check-in, not summed over the object's life.
    EXPECT_EQ(again.CheckIn(), 0);
    EXPECT_EQ(again.CheckOut(), 0);
    EXPECT_EQ(again.CheckIn(), 0);
    EXPECT_EQ(StrToInt64Def(IniValue(folder + u"\\CLDTCTRL", u"CONTROL", u"DATASIZE"), -1), size);
  }
}

TEST_F(aaCDMTest, ACheckOutBelowACompanyRootNamedOrgFindsItsFiles) {
  fixtures::TSuiteInstallation::SetCommonFolderOverride(u"CompanyRootFolder", u"C:\\ORGDATA");
  TaaCommonFolder::CreateObject();
  auto data = NewClient(u"D:");
  ASSERT_EQ(data->CheckOut(), 0);
  Work(*data, "x");
  ASSERT_EQ(data->CheckIn(), 0);
  EXPECT_EQ(data->CheckOut(), 0);
  EXPECT_TRUE(data->IsGoodCheckOutFiles(data->KakunouDir()));
}

// A process checks out, works and is killed; the next check-out finds the marker and asks
// which data to go on with.
TEST_F(aaCDMTest, AKilledSessionIsRecoveredThroughTheMarker) {
  auto data = NewClient(u"D:");
  ASSERT_EQ(data->CheckOut(), 0);
  Work(*data, "checked in");
  ASSERT_EQ(data->CheckIn(), 0);
  const String folder = data->KakunouDir();
  const auto killedSession = [&] {
    const pid_t child = ::fork();
    if (child == 0) {
      TaaCDMData session(folder);
      if (session.CheckOut() != 0) ::_exit(1);
      Put(session.DataDir() + u"\\Y40DATA.KFB", "database at the break");
      ::raise(SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  };
  killedSession();
  {
    TModalAnswers answers({TModalAnswers::Press(dbkYes)});
    TaaCDMData next(folder);
    EXPECT_EQ(next.CheckOut(), 1);
    ASSERT_EQ(answers.Shown.size(), 1u);
    EXPECT_NE(answers.Shown[0].find(u"復旧処理の確認"), String::npos);
    EXPECT_NE(answers.Shown[0].find(u"　１．関与先コード　：678\r　２．商号　　　　　：\r　３．前回処理年月日："), String::npos)
        << Utf8(answers.Shown[0]);
    EXPECT_EQ(ReadText(next.DataDir() + u"\\Y40DATA.KFB"), "database at the break");
    next.UnLock();
  }
  // The UnLock kept the work with its marker: the next check-out asks again.
  TModalAnswers answers({TModalAnswers::Press(dbkNo)});
  TaaCDMData next(folder);
  EXPECT_EQ(next.CheckOut(), 0);
  EXPECT_EQ(ReadText(next.DataDir() + u"\\Y40DATA.KFB"), "database checked in");
}

TEST_F(aaCDMTest, AMarkerWithoutPackedDataKeepsTheWorkWithoutAsking) {
  auto data = NewClient(u"D:");
  Put(data->DataDir() + u"\\ssAbort.ini", "[CheckOut]\r\n");
  Put(data->DataDir() + u"\\work.txt", "work");
  TModalAnswers answers({});
  EXPECT_EQ(data->CheckOut(), 1);
  EXPECT_TRUE(answers.Shown.empty());
  EXPECT_EQ(ReadText(data->DataDir() + u"\\work.txt"), "work");
}

TEST_F(aaCDMTest, ASecondProcessIsRefusedAndOverwritesNothing) {
  auto data = NewClient(u"D:");
  ASSERT_EQ(data->CheckOut(), 0);
  Work(*data, "first");
  ASSERT_EQ(data->CheckIn(), 0);
  const String folder = data->KakunouDir();
  fixtures::TChildProcess holder([&]() -> std::shared_ptr<void> {
    auto session = std::make_shared<TaaCDMData>(folder);
    if (session->CheckOut() != 0) return nullptr;
    Put(session->DataDir() + u"\\Y40DATA.KFB", "the holder's work");
    return session;
  });
  ASSERT_TRUE(holder.Ready());
  // The holder's marker is the holder's work, not a break: the second, refused, is never asked.
  TModalAnswers answers({TModalAnswers::Press(dbkNo)});
  TaaCDMData second(folder);
  second.SetRetryCount(3);
  second.SetWaitingTime(10);
  try {
    second.CheckOut();
    FAIL() << "the second check-out went through";
  } catch (const ECDMError& e) {
    EXPECT_EQ(e.ErrorCode, 1200);
  }
  EXPECT_TRUE(answers.Shown.empty());
  EXPECT_EQ(ReadText(second.DataDir() + u"\\Y40DATA.KFB"), "the holder's work");
  const std::string log = ReadText(u"C:\\ZEL\\Data\\ErrorLog\\CDMError.ini");
  EXPECT_NE(log.find("Process=CheckOut\r\nException=ECDMError\r\nPath=" + Utf8(folder) + "\r\nCode=1200\r\n"),
            std::string::npos)
      << log;
}

TEST_F(aaCDMTest, ALockThatCannotBeTakenStopsTheCheckOutBeforeUnpacking) {
  auto data = NewClient(u"D:");
  Put(data->DataDir() + u"\\Y40DATA.KFB", "someone's work");
  TFaultScope faults;
  FileSystemFaults::Instance().FailNth(1, ERROR_ACCESS_DENIED, TFileOperation::foCreate, true);
  try {
    data->CheckOut();
    FAIL() << "checked out without the lock";
  } catch (const ECDMError& e) {
    EXPECT_EQ(e.ErrorCode, 1200);
  }
  FileSystemFaults::Instance().Clear();
  EXPECT_EQ(ReadText(data->DataDir() + u"\\Y40DATA.KFB"), "someone's work");
}

TEST_F(aaCDMTest, AppendTakesTheNextFreeSequenceOrAsksForAnotherMedium) {
  auto first = NewClient(u"D:");
  EXPECT_EQ(Utf8(first->SeqNo()), "0001");
  EXPECT_TRUE(DirectoryExists(first->KakunouDir() + u"\\Org"));
  EXPECT_TRUE(DirectoryExists(first->DataDir()));
  auto second = NewClient(u"D:");
  EXPECT_EQ(Utf8(second->SeqNo()), "0002") << "the first holds its control file";
  TaaCDMData full;
  full.SetAllCodes(String(), u"12345", u"678", u"00", u"MDR4000W", String());
  TModalAnswers answers({TModalAnswers::Press(dbkRetry), TModalAnswers::Press(dbkCancel)});
  try {
    full.Append(u"D:", 2147483647);
    FAIL() << "appended without room";
  } catch (const ECDMError& e) {
    EXPECT_EQ(e.ErrorCode, 3101);
  }
  ASSERT_EQ(answers.Shown.size(), 2u);
  EXPECT_NE(answers.Shown[1].find(u"装置 D: には空き領域がありません\r別のメディアをセットしてください。"), String::npos);
}

TEST_F(aaCDMTest, CheckInNeedsTheLock) {
  auto data = NewClient(u"D:");
  try {
    data->CheckIn();
    FAIL();
  } catch (const ECDMError& e) {
    EXPECT_EQ(e.ErrorCode, 2000);
  }
}

TEST_F(aaCDMTest, RenameMovesTheDataAndTheObjectFollows) {
  auto data = NewClient(u"D:");
  ASSERT_EQ(data->CheckOut(), 0);
  Work(*data, "r");
  ASSERT_EQ(data->CheckIn(), 0);
  auto occupant = std::make_unique<TaaCDMData>();
  occupant->SetAllCodes(String(), u"12345", u"679", u"00", u"MDR4000W", String());
  ASSERT_TRUE(occupant->Append(u"D:", 0));
  const String source = data->KakunouDir();
  EXPECT_TRUE(data->Rename(String(), u"679", String(), String()));
  EXPECT_EQ(Utf8(data->SeqNo()), "0002");
  EXPECT_EQ(Utf8(data->KakunouDir()), "D:\\ZEL\\ZelDt\\12345679\\00\\MDR4000W\\0002");
  EXPECT_TRUE(FileExists(data->KakunouDir() + u"\\Org\\ZELDT.lzh"));
  EXPECT_FALSE(DirectoryExists(source));
  EXPECT_FALSE(DirectoryExists(u"D:\\ZEL\\ZelDt\\12345678")) << "the emptied parents go";
  EXPECT_EQ(Utf8(IniValue(data->KakunouDir() + u"\\CLDTCTRL", u"SYSTEM0", u"05")), "0002");
}

TEST_F(aaCDMTest, RenameOfSequenceZeroOntoAnOccupiedZeroIsRefused) {
  TaaCDMData data(u"D:", u"12345", u"678", u"00", u"MDR4000W", u"0000");
  Put(data.KakunouDir() + u"\\CLDTCTRL", "[CONTROL]\r\n");
  Put(u"D:\\ZEL\\ZelDt\\12345679\\00\\MDR4000W\\0000\\Org\\ZELDT.lzh");
  try {
    data.Rename(String(), u"679", String(), String());
    FAIL();
  } catch (const ECDMError& e) {
    EXPECT_EQ(e.ErrorCode, 6008);
    EXPECT_NE(Utf8(e.Message()).find("ｼｰｹﾝｽ0000"), std::string::npos);
  }
}

TEST_F(aaCDMTest, DeletingTheLastSystemRemovesTheClientFolders) {
  auto data = NewClient(u"D:");
  Put(u"D:\\ZEL\\ZelDt\\12345678\\CDBUpDt", "[COMMON]\r\n");
  EXPECT_TRUE(data->Delete());
  EXPECT_FALSE(DirectoryExists(u"D:\\ZEL\\ZelDt\\12345678"));
  auto first = NewClient(u"D:");
  auto second = NewClient(u"D:", u"MDR4B00W");
  EXPECT_TRUE(first->Delete());
  EXPECT_TRUE(DirectoryExists(second->KakunouDir()));
}

TEST_F(aaCDMTest, AssignDataCopiesTheSourceWithItsSize) {
  auto source = NewClient(u"C:");
  ASSERT_EQ(source->CheckOut(), 0);
  Work(*source, "s");
  ASSERT_EQ(source->CheckIn(), 0);
  auto target = NewClient(u"D:");
  EXPECT_TRUE(target->AssignData(source.get()));
  EXPECT_TRUE(FileExists(target->KakunouDir() + u"\\Org\\A\\B\\ZELDT.lzh"));
  EXPECT_EQ(Utf8(IniValue(target->KakunouDir() + u"\\CLDTCTRL", u"CONTROL", u"DATASIZE")),
            Utf8(IniValue(source->KakunouDir() + u"\\CLDTCTRL", u"CONTROL", u"DATASIZE")));
  EXPECT_EQ(Utf8(IniValue(target->KakunouDir() + u"\\CLDTCTRL", u"SYSTEM0", u"05")), "0001");
}

// A person's data of the inheritance system, whose date does not convert: the dialog shows it
// as it is and still offers the choice.
TEST_F(aaCDMTest, TheRecoveryQuestionOfAPersonShowsTheControlFilesValues) {
  const String folder = u"D:\\ZEL\\ZelDt\\12345678\\01\\MDR4000W\\0001";
  Put(folder + u"\\CLDTCTRL",
      StringToAnsi(u"[CONTROL]\r\nRUN=2016/01/25 10:00:00\r\n[SYSTEM0]\r\n02=678\r\n03=01\r\n"
                   u"[SYSTEM2]\r\n999903=山田太郎\r\n999981=2015AB01\r\n"));
  Put(folder + u"\\Trn\\ssAbort.ini", "[CheckOut]\r\n");
  Put(folder + u"\\Org\\ZELDT.lzh");
  TModalAnswers answers({TModalAnswers::Press(dbkNo)});
  EXPECT_EQ(CheckUnfinishedCheckOut(folder, u"MDR4000W"), 3);
  ASSERT_EQ(answers.Shown.size(), 1u);
  const String shown = answers.Shown[0];
  EXPECT_EQ(shown.find(u"個人コード"), String::npos);
  EXPECT_NE(shown.find(u"　１．被相続人の氏名：山田太郎\r　２．相続の年月日　：2015AB01\r　３．前回処理年月日：2016/01/25 10:00:00"),
            String::npos)
      << Utf8(shown);
  Put(folder + u"\\Org\\ssAbort.ini", "[CheckOut]\r\n");
  EXPECT_EQ(CheckUnfinishedCheckOut(folder, u"MDR4000W"), 2) << "an unfinished check-in keeps the work unasked";
}

TEST_F(aaCDMTest, RecoveryTextsOfTheControlFile) {
  EXPECT_EQ(Utf8(CDMDateText(u"\"20150401\"")), Utf8(FormatEraDate(u"gggZE\"年\"ZM\"月\"ZD\"日\"", EncodeDate(2015, 4, 1))));
  EXPECT_EQ(Utf8(CDMDateText(u"2015041")), "");
  EXPECT_EQ(Utf8(CDMDateText(u"2015AB01")), "2015AB01") << "shown as it is";
  EXPECT_EQ(Utf8(CDMYearText(u"", u"年分")), "平成　　年分");
  EXPECT_EQ(Utf8(CDMYearText(u"2015", u"年分")), "平成２７年分");
  EXPECT_EQ(Utf8(CDMYearText(u"H27", u"年")), "H27");
}

// A refused lock leaves no object behind: under other codes the next Lock locks the folder of
// those codes, and neither its control data nor an unlock reach the first folder.
TEST_F(aaCDMTest, ARefusedLockLeavesNothingBoundToItsFolder) {
  auto first = NewClient(u"D:");
  auto second = NewClient(u"D:");
  const String firstFolder = first->KakunouDir();
  const String secondFolder = second->KakunouDir();
  first.reset();
  second.reset();
  const std::string firstControl = ReadText(firstFolder + u"\\CLDTCTRL");
  TaaCDMData data(firstFolder);
  {
    fixtures::TChildProcess holder([&]() -> std::shared_ptr<void> {
      auto session = std::make_shared<TaaCDMData>(firstFolder);
      return session->Lock() ? session : nullptr;
    });
    ASSERT_TRUE(holder.Ready());
    EXPECT_FALSE(data.Lock());
  }
  data.SetKakunouDir(secondFolder);
  ASSERT_TRUE(data.Lock());
  const auto lockedElsewhere = [](const String& folder) {
    fixtures::TChildProcess probe([&]() -> std::shared_ptr<void> {
      TaaCDMData other(folder);
      return other.IsLocked() ? std::make_shared<int>(1) : nullptr;
    });
    return probe.Ready();
  };
  EXPECT_TRUE(lockedElsewhere(secondFolder));
  EXPECT_FALSE(lockedElsewhere(firstFolder));
  data.ReadCtrlFile(data.KakunouDir());
  EXPECT_EQ(Utf8(data.CTRLData()->SYSTEM0.Values(u"05")), "0002");
  data.CTRLData()->COMMON.Add(u"000300=\"second\"");
  data.FlashCldtcntrl();
  EXPECT_TRUE(data.UnLock());
  EXPECT_EQ(ReadText(firstFolder + u"\\CLDTCTRL"), firstControl);
  EXPECT_EQ(Utf8(IniValue(secondFolder + u"\\CLDTCTRL", u"COMMON", u"000300")), "second");
}

// Append on a locked object cannot take a drive and sequence number of its own: the codes
// stay those of the locked folder and no folder is made.
TEST_F(aaCDMTest, AppendOnALockedObjectKeepsItsCodes) {
  auto data = NewClient(u"D:");
  ASSERT_EQ(data->CheckOut(), 0);
  const String folder = data->KakunouDir();
  const std::string control = ReadText(folder + u"\\CLDTCTRL");
  try {
    data->Append(u"D:", 0);
    FAIL() << "appended while locked";
  } catch (const ECDMError& e) {
    EXPECT_EQ(e.ErrorCode, cdmAppendFailed);
  }
  EXPECT_EQ(Utf8(data->KakunouDir()), Utf8(folder));
  EXPECT_FALSE(DirectoryExists(ExtractFileDir(folder) + u"\\0002"));
  EXPECT_EQ(ReadText(folder + u"\\CLDTCTRL"), control);
  EXPECT_TRUE(data->IsLocked());
  EXPECT_EQ(data->CheckIn(), 0);
}

// Without Org and without working data to keep, the check-out fails with its code and leaves
// Trn as it was, instead of giving an empty working folder.
TEST_F(aaCDMTest, ACheckOutWithoutOrgFails) {
  auto data = NewClient(u"D:");
  ASSERT_TRUE(RemoveDir(data->KakunouDir() + u"\\Org"));
  Put(data->DataDir() + u"\\left.txt", "left");
  try {
    data->CheckOut();
    FAIL() << "checked out without stored data";
  } catch (const ECDMError& e) {
    EXPECT_EQ(e.ErrorCode, cdmCheckOutNoOrg);
    EXPECT_EQ(Utf8(e.Message()).find("\\Orgのフォルダが存在しません。"), 0u) << Utf8(e.Message());
  }
  EXPECT_EQ(ReadText(data->DataDir() + u"\\left.txt"), "left");
}

// Whichever file operation of an AssignData fails, the target keeps its stored data and its
// control file, or holds the source's whole.
TEST_F(aaCDMTest, AFailedAssignDataLeavesTheTargetAsItWas) {
  auto source = StoredClient(u"C:", "s");
  auto target = StoredClient(u"D:", "t");
  const String sourceFolder = source->KakunouDir();
  const String targetFolder = target->KakunouDir();
  source.reset();
  target.reset();
  const std::set<std::string> sourceOrg = FilesBelow(sourceFolder + u"\\Org");
  const std::string targetArchive = ReadText(targetFolder + u"\\Org\\ZELDT.lzh");
  const std::string sourceArchive = ReadText(sourceFolder + u"\\Org\\ZELDT.lzh");
  const std::filesystem::path snapshot = Suite.Prefix().MakeFolder("assign");
  CopyTree(LinuxOf(u"D:\\ZEL"), snapshot);
  int failed = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE("failing file operation " + std::to_string(n));
    CopyTree(snapshot, LinuxOf(u"D:\\ZEL"));
    TaaCDMData from(sourceFolder);
    TaaCDMData to(targetFolder);
    to.SetRetryCount(2);
    to.SetWaitingTime(5);
    bool assigned = false;
    int operations = 0;
    {
      // A failing copy or deletion asks whether to retry: no.
      TModalAnswers answers(std::vector<TModalAnswers::TAnswer>(8, [](TCustomForm& form) { form.SetModalResult(mrAbort); }));
      TFaultScope faults;
      FileSystemFaults::Instance().FailNth(n, ERROR_DISK_FULL);
      FileSystemFaults::Instance().ResetCounts();
      try {
        assigned = to.AssignData(&from);
      } catch (const ECDMError&) {
        ++failed;
      }
      operations = FileSystemFaults::Instance().Count();
    }
    EXPECT_TRUE(FileExists(targetFolder + u"\\CLDTCTRL"));
    const std::string archive = ReadText(targetFolder + u"\\Org\\ZELDT.lzh");
    if (assigned) {
      EXPECT_EQ(archive, sourceArchive);
      EXPECT_EQ(FilesBelow(targetFolder + u"\\Org"), sourceOrg);
    } else {
      EXPECT_EQ(archive, targetArchive);
    }
    EXPECT_FALSE(to.IsLocked());
    if (operations < n) break;
  }
  EXPECT_GT(failed, 0);
}

// AssignData onto the object's own folder would remove what it copies, and over work that no
// check-in stored it would drop that work: both are refused, and nothing changes.
TEST_F(aaCDMTest, AssignDataOntoItselfOrOverUnstoredWorkIsRefused) {
  auto source = StoredClient(u"C:", "s");
  const std::set<std::string> stored = FilesBelow(source->KakunouDir());
  TaaCDMData same(source->KakunouDir());
  for (TaaCDMData* target : {source.get(), &same}) {
    try {
      target->AssignData(source.get());
      ADD_FAILURE() << "assigned onto itself";
    } catch (const ECDMError& e) {
      EXPECT_EQ(e.ErrorCode, cdmAssignTargetNotLocked);
    }
    EXPECT_EQ(FilesBelow(source->KakunouDir()), stored);
  }
  auto target = NewClient(u"D:");
  ASSERT_EQ(target->CheckOut(), 0);
  Work(*target, "crashed");
  target.reset();
  TaaCDMData crashed(u"D:", u"12345", u"678", u"00", u"MDR4000W", u"0001");
  const std::set<std::string> work = FilesBelow(crashed.DataDir());
  try {
    crashed.AssignData(source.get());
    ADD_FAILURE() << "assigned over unstored work";
  } catch (const ECDMError& e) {
    EXPECT_EQ(e.ErrorCode, cdmAssignTargetNotRemoved);
  }
  EXPECT_EQ(FilesBelow(crashed.DataDir()), work);
  EXPECT_TRUE(work.contains("ssAbort.ini"));
  EXPECT_FALSE(source->IsLocked());
}

// What no copy can carry is not renamed away: a source whose deletion was cut off (no Org),
// which goes instead, and working files that the Windows layer does not show or that are
// neither files nor folders.
TEST_F(aaCDMTest, ARenameOfWhatACopyCannotCarryIsRefused) {
  const struct {
    const char* Name;
    std::function<void(const String& folder)> Make;
    Integer Code;
    bool Removed = false;
  } rows[] = {
      {"no Org", [](const String& folder) { RemoveDir(folder + u"\\Org"); }, cdmRenameNoFolder, true},
      {"Org renamed aside for its removal",
       [](const String& folder) {
         std::filesystem::rename(LinuxOf(folder + u"\\Org"), LinuxOf(folder + u"\\Org.000"));
       },
       cdmRenameNoFolder, true},
      {"an unseen name", [](const String& folder) { std::ofstream(LinuxOf(folder + u"\\Trn") / "a:b.txt") << "x"; },
       cdmUnstorableName},
      {"a named pipe", [](const String& folder) { ::mkfifo((LinuxOf(folder + u"\\Trn") / "pipe").c_str(), 0644); },
       cdmUnstorableName},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.Name);
    auto data = NewClient(u"D:");
    row.Make(data->KakunouDir());
    // (The lock's probe leaves its side file.)
    data->IsLocked();
    const std::set<std::string> before = FilesBelow(data->KakunouDir());
    try {
      data->Rename(String(), u"680", String(), String());
      ADD_FAILURE() << "renamed";
    } catch (const ECDMError& e) {
      EXPECT_EQ(e.ErrorCode, row.Code);
    }
    if (row.Removed) {
      EXPECT_FALSE(DirectoryExists(data->KakunouDir()));
    } else {
      EXPECT_EQ(FilesBelow(data->KakunouDir()), before);
    }
    EXPECT_FALSE(DirectoryExists(u"D:\\ZEL\\ZelDt\\12345680"));
    std::filesystem::remove_all(LinuxOf(data->KakunouDir()));
  }
}

TEST_F(aaCDMTest, AssignDataLeavesTheSourcesRetrySettings) {
  auto source = NewClient(u"C:");
  source->SetRetryCount(7);
  source->SetWaitingTime(33);
  auto target = NewClient(u"D:");
  EXPECT_TRUE(target->AssignData(source.get()));
  EXPECT_EQ(source->RetryCount(), 7);
  EXPECT_EQ(source->WaitingTime(), 33);
}

// The top files of a folder are copied under one drive check per pass, not one per file: twenty
// more files at the top of the source cost no more drive probes.
TEST_F(aaCDMTest, TopFilesAreCopiedWithoutADriveCheckPerFile) {
  const auto probes = [&](int extraFiles) {
    auto source = NewClient(u"C:");
    for (int i = 0; i < extraFiles; ++i) Put(source->KakunouDir() + u"\\top" + IntToStr(i) + u".txt", "t");
    auto target = NewClient(u"D:");
    TFaultScope faults;
    FileSystemFaults::Instance().ResetCounts();
    EXPECT_TRUE(target->AssignData(source.get()));
    const int made = FileSystemFaults::Instance().Count(TFileOperation::foMkDir);
    EXPECT_TRUE(source->Delete());
    EXPECT_TRUE(target->Delete());
    return made;
  };
  EXPECT_EQ(probes(20), probes(0));
}

// A working folder that holds nothing but its marker is checked in without an archive at the
// top (an archive emptied of the marker would fail every later check-out with 1206), and an
// empty archive that earlier check-ins left unpacks to nothing without failing.
TEST_F(aaCDMTest, AnEmptyWorkingFolderLeavesTheClientUsable) {
  auto data = NewClient(u"D:");
  ASSERT_EQ(data->CheckOut(), 0);
  ASSERT_EQ(data->CheckIn(), 0);
  EXPECT_FALSE(FileExists(data->KakunouDir() + u"\\Org\\ZELDT.lzh"));
  EXPECT_EQ(data->CheckOut(), 0);
  ASSERT_EQ(data->CheckIn(), 0);
  ASSERT_TRUE(WriteLhaArchive(data->KakunouDir() + u"\\Org\\ZELDT.lzh", {}));
  EXPECT_EQ(data->CheckOut(), 0);
  EXPECT_TRUE(FileExists(data->DataDir() + u"\\ssAbort.ini"));
}

// Folders without files, at the top and below another one, come back from the stored data.
TEST_F(aaCDMTest, EmptyFoldersOfTheWorkSurviveACheckInAndACheckOut) {
  auto data = NewClient(u"D:");
  ASSERT_EQ(data->CheckOut(), 0);
  Work(*data, "empty folders");
  ASSERT_TRUE(ForceDirectories(data->DataDir() + u"\\Empty"));
  ASSERT_TRUE(ForceDirectories(data->DataDir() + u"\\Outer\\Inner"));
  ASSERT_EQ(data->CheckIn(), 0);
  ASSERT_EQ(data->CheckOut(), 0);
  EXPECT_TRUE(DirectoryExists(data->DataDir() + u"\\Empty"));
  EXPECT_TRUE(DirectoryExists(data->DataDir() + u"\\Outer\\Inner"));
  EXPECT_EQ(ReadText(data->DataDir() + u"\\A\\B\\deep.txt"), "deep empty folders");
}

// Every folder that the check-in packs is stored and unpacked again, also one whose name begins
// with "." (which the folder walk passes over).
TEST_F(aaCDMTest, FoldersWhoseNamesBeginWithADotSurviveACheckInAndACheckOut) {
  auto data = NewClient(u"D:");
  ASSERT_EQ(data->CheckOut(), 0);
  Work(*data, "dots");
  Put(data->DataDir() + u"\\.cfg\\a.ini", "[a]");
  Put(data->DataDir() + u"\\A\\.inner\\b.txt", "b");
  ASSERT_EQ(data->CheckIn(), 0);
  EXPECT_TRUE(FileExists(data->KakunouDir() + u"\\Org\\.cfg\\ZELDT.lzh"));
  ASSERT_EQ(data->CheckOut(), 0);
  EXPECT_EQ(ReadText(data->DataDir() + u"\\.cfg\\a.ini"), "[a]");
  EXPECT_EQ(ReadText(data->DataDir() + u"\\A\\.inner\\b.txt"), "b");
  EXPECT_EQ(ReadText(data->DataDir() + u"\\A\\B\\deep.txt"), "deep dots");
}

// A link to a folder in the working data is not followed, so a link that loops back ends no
// check-in: it is refused by name, as nothing would store it, and without it what lies beside
// it is stored.
TEST_F(aaCDMTest, AFolderLinkLoopIsRefusedWithoutBeingFollowed) {
  auto data = NewClient(u"D:");
  ASSERT_EQ(data->CheckOut(), 0);
  Work(*data, "loop");
  const std::filesystem::path loop = *ExistingLinuxPath(data->DataDir() + u"\\A") / "loop";
  std::filesystem::create_directory_symlink("..", loop);
  try {
    data->CheckIn();
    FAIL() << "a folder link was checked in";
  } catch (const ECDMError& e) {
    EXPECT_EQ(e.ErrorCode, cdmUnstorableName);
    EXPECT_NE(e.Message().find(u"A\\loop"), String::npos) << Utf8(e.Message());
  }
  std::filesystem::remove(loop);
  ASSERT_EQ(data->CheckIn(), 0);
  EXPECT_EQ(FilesBelow(data->KakunouDir() + u"\\Org"),
            (std::set<std::string>{"A/B/ZELDT.lzh", "ZELDT.lzh", "_Normal/plain.dat"}));
  ASSERT_EQ(data->CheckOut(), 0);
  EXPECT_EQ(ReadText(data->DataDir() + u"\\A\\B\\deep.txt"), "deep loop");
}

// The archiver's answer -1 (it could not open the top archive to drop the marker from it) is a
// code of the manager's own, as every failure that is not the archiver's code: no open that
// fails during a check-in ends it with a negative code.
TEST_F(aaCDMTest, ACheckInNeverAnswersANegativeCode) {
  auto data = NewClient(u"D:");
  const String folder = data->KakunouDir();
  ASSERT_EQ(data->CheckOut(), 0);
  Put(data->DataDir() + u"\\Y40DATA.KFB", "work");
  data.reset();
  const auto session = [&](TaaCDMData& s) {
    s.SetRetryCount(3);
    s.SetWaitingTime(10);
    ASSERT_TRUE(s.Lock());
    s.ReadCtrlFile(folder);
  };
  // Each failed check-in leaves the work whole and marked, for the next try.
  int opens = 0;
  std::set<Integer> codes;
  for (int nth = 1;; ++nth) {
    TaaCDMData s(folder);
    session(s);
    TModalAnswers dialogs({});
    TFaultScope faults;
    FileSystemFaults::Instance().FailNth(nth, ERROR_ACCESS_DENIED, TFileOperation::foOpen);
    try {
      s.CheckIn();
      break;
    } catch (const ECDMError& e) {
      codes.insert(e.ErrorCode);
    }
    FileSystemFaults::Instance().Clear();
    opens = nth;
  }
  ASSERT_GT(opens, 0);
  EXPECT_TRUE(codes.contains(cdmMarkerNotDropped)) << opens << " opens failed in turn";
  for (const Integer code : codes) EXPECT_GT(code, 0);
}

}  // namespace
