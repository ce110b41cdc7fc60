/*
 * Checks the shared helpers of the payroll programs: message box, host system detection, locked
 * ini files, text and number helpers, and municipality lookups. The tests run against a suite
 * installation whose C: drive lies in a folder of the test's own. Several helpers take no program
 * argument but read the process-wide program file name, so a test sets that name before it calls
 * them. Where a lock or an open file must belong to somebody else, a child process holds it.
 * Waiting is judged by the simulated clock Now, not by real time.
 */
#include "BUILD/COMMON/Y40Common.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "BUILD/COMMON/RivevExeList.h"
#include "foundation/ssMunicipalityCode.h"
#include "platform/rtl/Cp932.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SourceLine.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/win/FileUtils.h"
#include "platform/win/Library.h"
#include "platform/win/WinFile.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/FixtureFiles.h"
#include "tests/fixtures/OtherUser.h"
#include "tests/fixtures/SuiteInstallation.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

using fixtures::TChildProcess;
using fixtures::TSuiteInstallation;

// Texts are compared as UTF-8 so that a failed expectation prints readable Japanese.
std::string Utf8(const String& s) { return StringToUtf8(s); }


// A headless application on a clock that only the waits move, in a suite installation.
class Y40CommonTest : public VclTest {
 protected:
  // Opens with fmShareDenyNone so that the file can be read while another handle has it open. The
  // result keeps the line ends, so the expected texts must spell out each \r\n.
  static String ReadText(const String& fileName) {
    TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
    AnsiString bytes(static_cast<std::size_t>(file.Size()), '\0');
    file.ReadBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
    return AnsiToString(bytes);
  }

  // Whether a lock of this process can be had on the file now.
  static bool FreeToLock(const String& fileName) {
    // The lock object is local to the probe, so a test can ask again and again without keeping a
    // lock of its own in between.
    TssFileLock lock(fileName, 1, 1);
    return lock.Lock();
  }

  // A member of the fixture, so it is built before SetUp runs; derived fixtures rely on that when
  // they copy files into its C: drive.
  TSuiteInstallation Suite;
};

// ---- Message box

class ShowMessageBoxTest : public Y40CommonTest {
 protected:
  void SetUp() override {
    Y40CommonTest::SetUp();
    // The style table's row 2 passes an empty title and expects this text as the caption instead.
    Application()->SetTitle(u"アプリケーション");
  }

  // Returns the first visible message dialog, or null while none is up; the timer in ShowAndAnswer
  // takes null as "try again at the next tick".
  static TfmMDialog* ShownDialog() {
    for (Integer i = 0; i < Screen()->FormCount(); ++i) {
      auto* dialog = dynamic_cast<TfmMDialog*>(Screen()->Forms(i));
      if (dialog != nullptr && dialog->Visible()) return dialog;
    }
    return nullptr;
  }

  // Shows the box; once it is up, inspect looks at it and Enter answers it (the default
  // button). A box left open is ended with mrAbort, which no test expects.
  static TssMDialogModalResult ShowAndAnswer(const std::function<TssMDialogModalResult()>& show,
                                             const std::function<void(TfmMDialog&)>& inspect) {
    bool inspected = false;
    Integer idle = 0;
    // show() does not return until the box is answered, so the box can be reached only from a
    // timer that fires inside its modal loop. The callback refers to the locals above, so the
    // timer has to be killed before they go.
    const std::uintptr_t timer = SetTimerProc(20, [&] {
      TfmMDialog* shown = ShownDialog();
      if (shown == nullptr) return;
      if (!inspected) {
        // Set before inspect and the key press, so that a tick arriving during either cannot
        // inspect the box a second time.
        inspected = true;
        inspect(*shown);
        PressKey(shown, XK_Return);
        return;
      }
      // The tick that presses Enter returns before this count. The next 20 ticks leave the box
      // time to close, and the 21st, nominally 420 ms after the key press, aborts it so that a
      // broken default button fails the test and does not hang it.
      if (++idle > 20) shown->SetModalResult(mrAbort);
    });
    const TssMDialogModalResult result = show();
    KillTimerProc(timer);
    // Catches a show() that returned without a visible box; inspect and its expectations would
    // otherwise be skipped silently.
    EXPECT_TRUE(inspected);
    return result;
  }

  // Probes the kinds from dbkYes to dbkContinue in the order of the enumeration, so the expected
  // lists must be in that order too, whatever the order on the screen.
  static std::vector<TssMDialogBtnKind> ButtonKinds(const TfmMDialog& dialog) {
    std::vector<TssMDialogBtnKind> kinds;
    for (Integer kind = dbkYes; kind <= dbkContinue; ++kind) {
      if (dialog.Button(static_cast<TssMDialogBtnKind>(kind)) != nullptr) {
        kinds.push_back(static_cast<TssMDialogBtnKind>(kind));
      }
    }
    return kinds;
  }

  // A dialog without an icon image yields null, so such a box matches only a type for which
  // GetIconHandle gives null as well.
  static HICON IconShown(const TfmMDialog& dialog) {
    return dialog.IconImage() == nullptr ? nullptr : dialog.IconImage()->Picture()->Icon()->Handle();
  }
};

TEST_F(ShowMessageBoxTest, StylesTextsAndTheHostSystemName) {
  struct Case {
    Byte Style;
    String Program;
    String Title;
    String SystemName;
    Integer ErrorCode;
    // Expected.
    String Caption;
    String SubMessage;
    TMsgDlgType Icon;
    std::vector<TssMDialogBtnKind> Buttons;
    TssMDialogModalResult Result;  // of Enter on the default button
    TColor Colour;
  };
  const String suite = u"C:\\ZEL\\Bin\\Y40W.exe";
  const String statutory = u"C:\\ZEL\\Zu2015\\DiVadi.exe";
  const String server = u"C:\\MDR5100W\\DIVADI\\Tool.exe";
  // Styles 2 to 9 come in pairs with the same icon and buttons but a different default button,
  // which is why Result is what Enter gives. An error code is shown only when positive and is
  // padded to four digits: 3 becomes 0003, 10000 stays as it is, 0 and -1 add nothing. An empty
  // system name is filled in from the program's path, as in rows 1 to 3.
  const Case cases[] = {
      {0, suite, u"復旧処理", u"復旧ツール", 3, u"復旧処理", u"[復旧ツール] エラーコード：0003", mtCustom, {dbkOk}, dmrOk,
       clBtnFace},
      {1, suite, u"エラー", u"", 0, u"エラー", u"[MDR5000]", mtError, {dbkOk}, dmrOk, clYellow},
      {2, statutory, u"", u"", 12, u"アプリケーション", u"[QV法定調書] エラーコード：0012", mtWarning, {dbkYes, dbkNo},
       dmrYes, clBtnFace},
      {3, server, u"確認", u"", 0, u"確認", u"[MDR5100]", mtWarning, {dbkYes, dbkNo}, dmrNo, clBtnFace},
      {4, suite, u"t", u"s", 0, u"t", u"[s]", mtWarning, {dbkOk, dbkCancel}, dmrOk, clBtnFace},
      {5, suite, u"t", u"s", 0, u"t", u"[s]", mtWarning, {dbkOk, dbkCancel}, dmrCancel, clBtnFace},
      {6, suite, u"t", u"s", 0, u"t", u"[s]", mtConfirmation, {dbkYes, dbkNo}, dmrYes, clBtnFace},
      {7, suite, u"t", u"s", 0, u"t", u"[s]", mtConfirmation, {dbkYes, dbkNo}, dmrNo, clBtnFace},
      {8, suite, u"t", u"s", 0, u"t", u"[s]", mtConfirmation, {dbkOk, dbkCancel}, dmrOk, clBtnFace},
      {9, suite, u"t", u"s", -1, u"t", u"[s]", mtConfirmation, {dbkOk, dbkCancel}, dmrCancel, clBtnFace},
      {10, suite, u"t", u"s", 10000, u"t", u"[s] エラーコード：10000", mtInformation, {dbkOk}, dmrOk, clBtnFace},
      // Beyond the table: the box's own defaults.
      {11, suite, u"t", u"s", 0, u"t", u"[s]", mtCustom, {dbkYes}, dmrYes, clBtnFace},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Style));
    // Has to precede the call, since the box derives a missing system name from this path.
    SetProgramFileName(c.Program);
    const TssMDialogModalResult result = ShowAndAnswer(
        [&] { return ShowMessageBox(nullptr, c.Title, u"本文", c.Style, c.SystemName, c.ErrorCode); },
        [&](TfmMDialog& dialog) {
          EXPECT_EQ(Utf8(dialog.Caption()), Utf8(c.Caption));
          EXPECT_EQ(Utf8(dialog.MsgLabel()->Caption()), "本文");
          EXPECT_EQ(Utf8(dialog.SubMsgLabel()->Caption()), Utf8(c.SubMessage));
          EXPECT_EQ(IconShown(dialog), TssMessageDialog::GetIconHandle(c.Icon));
          EXPECT_EQ(ButtonKinds(dialog), c.Buttons);
          EXPECT_EQ(dialog.Color(), c.Colour);
          EXPECT_EQ(dialog.Position(), poScreenCenter);
        });
    EXPECT_EQ(result, c.Result);
  }
}

TEST_F(ShowMessageBoxTest, PlacedOverTheOwnerElseTheMainForm) {
  auto* mainForm = NewComponent<TForm>(Application(), CreateNewForm);
  auto* owner = NewComponent<TForm>(Application(), CreateNewForm);
  // Returns the placement seen while the box was up. poDesigned remains if the box was never
  // inspected, and no expectation below accepts it.
  auto position = [](TComponent* dialogOwner) {
    TPosition placed = poDesigned;
    ShowAndAnswer([&] { return ShowMessageBox(dialogOwner, u"", u"m", 0, u"s", 0); },
                  [&](TfmMDialog& dialog) { placed = dialog.Position(); });
    return placed;
  };
  // The order matters: without an owner the box is centred on the screen only as long as no main
  // form is set. Afterwards the same call gives poMainFormCenter, while an explicit owner wins
  // over the main form.
  EXPECT_EQ(position(nullptr), poScreenCenter);
  Application()->SetMainForm(mainForm);
  EXPECT_EQ(position(owner), poOwnerFormCenter);
  EXPECT_EQ(position(nullptr), poMainFormCenter);
}

// ---- Host system

TEST_F(Y40CommonTest, HostSystemFollowsTheWholeProgramPath) {
  struct Case {
    String Program;
    Byte Kind;
    String FolderWord;
    String SystemName;
  };
  // Letter case is ignored, as hoqvmnck.EXE and mdr5100w show. The last row carries both marks, a
  // server folder and a statutory program's name, and the server folder decides.
  const Case cases[] = {
      {u"C:\\ZEL\\Bin\\Y40W2015.exe", 0, u"MDR5000W", u"MDR5000"},
      {u"C:\\ZEL\\MDR5000W\\Menu.exe", 0, u"MDR5000W", u"MDR5000"},
      {u"C:\\ZEL\\Zu2015\\DiVadi.exe", 2, u"RIVEV", u"QV法定調書"},
      {u"C:\\ZEL\\hoqvmnck.EXE", 2, u"RIVEV", u"QV法定調書"},
      // A folder of a statutory program's name makes any program one of the system's.
      {u"C:\\HOTEIW\\Tool.exe", 2, u"RIVEV", u"QV法定調書"},
      {u"C:\\mdr5100w\\DiVadi.exe", 1, u"MDR5100W", u"MDR5100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.Program));
    SetProgramFileName(c.Program);
    EXPECT_EQ(GetHostSystemKind(), c.Kind);
    // True for kinds 0 and 2 alike, so it does not tell the suite from the statutory system.
    EXPECT_EQ(IsNotServerEditionExe(), c.Kind != 1);
    EXPECT_EQ(GetHostSystemFolderWord(), c.FolderWord);
    EXPECT_EQ(Utf8(GetHostSystemName()), Utf8(c.SystemName));
  }
  // A name without an extension matches too, but it must be the whole name: HOTEI is not taken for
  // HOTEIW.
  EXPECT_TRUE(TRivevExeList::IsRivev(u"x\\HoChkSho"));
  EXPECT_FALSE(TRivevExeList::IsRivev(u"C:\\ZEL\\Bin\\HOTEI.exe"));
}

TEST_F(Y40CommonTest, HostExeFolderIsTheFolderOfTheRegisteredCommandLine) {
  // The executable and its parameters are registered separately; the command line joins them with
  // a space, and the host folder is cut from the executable's part, with its trailing backslash.
  TSuiteInstallation::WriteWMenu({{u"MDR5100W", {{u"ExeNameXP", u"C:\\MDR5100W\\Bin\\Menu.exe"}, {u"ParamXP", u"/s"}}}});
  SetProgramFileName(u"C:\\MDR5100W\\Tool.exe");
  EXPECT_EQ(Utf8(GetProgramCmdLine(u"MDR5100W")), "C:\\MDR5100W\\Bin\\Menu.exe /s");
  EXPECT_EQ(Utf8(GetHostExeFolder()), "C:\\MDR5100W\\Bin\\");
  // This program belongs to the MDR5000W system, for which the menu written above has no entry, so
  // the folder comes back empty.
  SetProgramFileName(u"C:\\ZEL\\Bin\\Y40W.exe");
  EXPECT_EQ(GetHostExeFolder(), u"");
}

// ---- Locked ini files

TEST_F(Y40CommonTest, OpenLockedIniJoinsTheFolderAndHoldsTheLockUntilClosed) {
  struct Case {
    String Dir;
    String Path;
  };
  const Case cases[] = {
      {u"C:\\ini", u"C:\\ini\\a.ini"},
      {u"C:\\ini\\", u"C:\\ini\\a.ini"},
      {u"C:", u"C:a.ini"},
      {u"", u"a.ini"},
  };
  TSuiteInstallation::ForceFolder(u"C:\\ini");
  // The last two rows give paths relative to the current folder: "C:" takes no backslash and
  // becomes C:a.ini, and an empty folder leaves the bare name. They reach the same file only
  // because of this call.
  ASSERT_TRUE(SetCurrentDir(u"C:\\ini"));
  // Every case reaches the same file and finds what the case before it wrote.
  String previous;
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.Dir));
    std::unique_ptr<TssIniFile> ini = OpenLockedIni(u"a.ini", c.Dir, 7, 3);
    EXPECT_EQ(ini->FileName(), c.Path);
    EXPECT_EQ(ini->RetryCount(), 7);
    EXPECT_EQ(ini->WaitingTime(), 3);
    EXPECT_FALSE(FreeToLock(u"C:\\ini\\a.ini"));
    // In the first round the key does not exist yet and previous is empty; the second round reads
    // the C:\ini that the first one wrote.
    EXPECT_EQ(ReadIniString(*ini, u"s", u"k"), previous);
    EXPECT_EQ(ReadIniString(*ini, u"s", u"missing"), u"");
    WriteIniString(*ini, u"s", u"k", c.Dir);
    // Ownership moves into the call, so ini must not be used below. The file's content is checked
    // only after this, once the lock has gone.
    CloseLockedIni(std::move(ini));
    EXPECT_TRUE(FreeToLock(u"C:\\ini\\a.ini"));
    EXPECT_EQ(Utf8(ReadText(u"C:\\ini\\a.ini")), Utf8(u"[s]\r\nk=" + c.Dir + u"\r\n"));
    previous = c.Dir;
  }
}

TEST_F(Y40CommonTest, ALockHeldElsewhereIsNotWaitedForAndTheFileIsWrittenAnyway) {
  const String fileName = u"C:\\ini\\b.ini";
  TSuiteInstallation::WriteFile(fileName, "[s]\r\nk=old\r\n");
  // The child keeps whatever object it returns for as long as it runs; a null result tells the
  // parent that the lock was not obtained.
  TChildProcess holder([&] {
    auto lock = std::make_shared<TssFileLock>(fileName, 1, 1);
    return lock->Lock() ? lock : nullptr;
  });
  ASSERT_TRUE(holder.Ready());
  const Cardinal start = Now;
  std::unique_ptr<TssIniFile> ini = OpenLockedIni(u"b.ini", u"C:\\ini", 30, 200);
  // The clock moves only through waits, so an equal time proves that none took place, although 30
  // tries of 200 ms were asked for.
  EXPECT_EQ(Now, start);
  EXPECT_EQ(ReadIniString(*ini, u"s", u"k"), u"old");
  WriteIniString(*ini, u"s", u"k", u"new");
  CloseLockedIni(std::move(ini));
  EXPECT_EQ(ReadText(fileName), u"[s]\r\nk=new\r\n");
  // The other holder keeps its lock.
  EXPECT_FALSE(FreeToLock(fileName));
  holder.End();
  EXPECT_TRUE(FreeToLock(fileName));
}

TEST_F(Y40CommonTest, AFileHeldOpenElsewhereFailsAfterTheEnginesDefaultWait) {
  const String fileName = u"C:\\ini\\c.ini";
  TSuiteInstallation::WriteFile(fileName, "[s]\r\n");
  TChildProcess writer([&] {
    // The handle shares reading only, so nobody else can open the file for writing while the child
    // holds it. This blocks the open itself, unlike the lock in the test before.
    return std::shared_ptr<void>(CreateFile(fileName, GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING));
  });
  ASSERT_TRUE(writer.Ready());
  const Cardinal start = Now;
  try {
    OpenLockedIni(u"c.ini", u"C:\\ini", 10, 100);
    ADD_FAILURE() << "no error";
  } catch (const EssIniError& error) {
    EXPECT_EQ(error.ErrorCode(), 9000);
    EXPECT_EQ(Utf8(error.Message()), "他のプロセスで利用されています");
  }
  // 30 tries of 200 ms, not the caller's 10 of 100.
  EXPECT_GE(Now - start, 6000u);
  // The upper bound leaves no room for another wait of 200 ms: 30 waits make 6000, a 31st would
  // reach 6200 and fail. The caller's own values would have given 1000.
  EXPECT_LT(Now - start, 6200u);
}

TEST_F(Y40CommonTest, MarkZenInpChangedWritesTheMarkerAndReleasesItsLock) {
  const String fileName = u"C:\\ZEL\\Y40W2015\\ZenInp.ini";
  TSuiteInstallation::WriteFile(fileName, "[Other]\r\nx=1\r\n");
  // The file already holds another section, which has to survive; the marker's section is added
  // after it.
  MarkZenInpChanged(u"C:\\ZEL\\Y40W2015\\");
  EXPECT_EQ(Utf8(ReadText(fileName)), "[Other]\r\nx=1\r\n[ZenNenInpDiv]\r\n入力形式=年間給与総額から変更されました\r\n");
  EXPECT_TRUE(FreeToLock(fileName));
}

// ---- Text and numbers

TEST_F(Y40CommonTest, RemoveAllSpacesTakesBothWidths) {
  EXPECT_EQ(Utf8(RemoveAllSpaces(u" 東京都\u3000千代田区 1-1 ")), "東京都千代田区1-1");
  EXPECT_EQ(RemoveAllSpaces(u" \u3000 \u3000"), u"");
  // A tab is not a space here and stays.
  EXPECT_EQ(RemoveAllSpaces(u"a\tb"), u"a\tb");
}

TEST_F(Y40CommonTest, CompareNumPutsEmptyNumbersLast) {
  // No value leaves the number unset, which is not the same as 0: the table expects an unset
  // number to sort after 0, and two unset ones to be equal.
  auto number = [](std::optional<Integer> value) {
    auto num = std::make_unique<TQvNum>();
    if (value) num->SetAsInteger(*value);
    return num;
  };
  struct Case {
    std::optional<Integer> A;
    std::optional<Integer> B;
    Integer Order;
  };
  const Case cases[] = {
      {std::nullopt, 0, 1}, {0, std::nullopt, -1}, {std::nullopt, std::nullopt, 0},
      {1, 2, -1},           {2, 1, 1},             {5, 5, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompareNum(number(c.A).get(), number(c.B).get()), c.Order)
        << c.A.value_or(-99) << " " << c.B.value_or(-99);
  }
  TQvNum amount;
  amount.SetAsCurrency(Currency::FromInteger(1));
  // Numbers of different kinds are refused, not converted, even though both hold 1 here.
  EXPECT_THROW(CompareNum(number(1).get(), &amount), EDataInvalid);
  // Passes null once on each side. The pairs are bound by reference because the elements of an
  // initializer list are const and a unique_ptr cannot be copied.
  for (const auto& [a, b] : {std::pair{number(1), std::unique_ptr<TQvNum>()}, {nullptr, number(1)}}) {
    try {
      CompareNum(a.get(), b.get());
      ADD_FAILURE() << "no assertion";
    } catch (const EAssertionFailed& error) {
      EXPECT_TRUE(StartsStr(u"アサートの失敗", error.Message())) << error.what();
      EXPECT_TRUE(ContainsStr(error.Message(), u"Y40Common")) << error.what();
    }
  }
}

TEST(Y40AssertTest, NamesTheUnitAndTheLineOfTheCall) {
  EXPECT_NO_THROW(Y40Assert(true, u"Y40PayData"));
  // Passed to the call explicitly, so the expected line number is read from the same object and
  // survives edits to the file.
  const TSourceLine here;
  try {
    Y40Assert(false, u"Y40PayData", here);
    ADD_FAILURE() << "no assertion";
  } catch (const EAssertionFailed& error) {
    EXPECT_EQ(StringToUtf8(error.Message()),
              "アサートの失敗 (Y40PayData, 行 " + std::to_string(here.Line()) + ")");
  }
}

// Counts its destructions.
class TCounted : public TObject {
  CLASS_INFO(TCounted, TObject)

 public:
  // The counter belongs to the test and is held by reference, so it has to outlive the list and
  // its items.
  explicit TCounted(Integer& freed) : FFreed(freed) {}
  ~TCounted() override { ++FFreed; }

 private:
  Integer& FFreed;
};

TEST_F(Y40CommonTest, FreeListAndItemsFreesEachAssignedItemOnce) {
  // Both settings must give the same count: a list that owns its items must not free them again
  // after the helper has. The null entry between the two objects is passed over.
  for (const bool owning : {false, true}) {
    Integer freed = 0;
    auto list = std::make_unique<TssList>();
    list->SetIsOwner(owning);
    list->Add(new TCounted(freed));
    list->Add(nullptr);
    list->Add(new TCounted(freed));
    FreeListAndItems(std::move(list));
    EXPECT_EQ(freed, 2) << owning;
  }
  EXPECT_NO_THROW(FreeListAndItems(nullptr));
}

// ---- Municipality codes

class MunicipalityWrapperTest : public Y40CommonTest {
 protected:
  void SetUp() override {
    Y40CommonTest::SetUp();
    // copy_file fails if the target already exists, so the installation must provide the data
    // folder but no table of its own.
    std::filesystem::copy_file(fixtures::FixtureFile("MuniCode.csv"),
                               Suite.Prefix().DriveC() / "ZEL" / "Data" / "MuniCode.csv");
    // Confirms that the wrappers will look where the table was just put; without this a wrong path
    // would show up only as table errors in the tests.
    ASSERT_TRUE(FileExists(DefaultMunicipalityFileName()));
  }

  // Copies the lines into a vector, in their order, so that one comparison covers both the number
  // of hits and their texts, each of the form code,name.
  static std::vector<String> Search(const String& address) {
    const std::unique_ptr<TStringList> lines = SearchMunicipalityCodes(address);
    std::vector<String> result;
    for (Integer i = 0; i < lines->Count(); ++i) result.push_back(lines->Strings(i));
    return result;
  }
};

TEST_F(MunicipalityWrapperTest, SearchRemovesSpacesAndReplacesVariantsOnlyForSueTown) {
  EXPECT_EQ(Search(u"神奈川県　横浜市 鶴見区鶴見中央１丁目"), std::vector<String>{u"14101,神奈川県横浜市鶴見区"});
  EXPECT_EQ(Search(u"福岡県糟屋郡須恵町大字旅石"), std::vector<String>{u"40344,福岡県須恵町"});
  EXPECT_EQ(Search(u"福岡県糟屋郡須惠町大字旅石"), std::vector<String>{u"40344,福岡県須恵町"});
  EXPECT_EQ(Search(u"どこでもない"), std::vector<String>{});
  // Only 須惠町 sends the whole text through the variant replacement, here of 區 by 区.
  EXPECT_EQ(Search(u"東京都千代田區須恵町"), std::vector<String>{u"13000,東京都"});
  // Here 區 becomes 区 and the ward is found as 13101. In the line above, 須恵町 needs no replacement,
  // so 區 stays and only the prefecture's row 13000 matches.
  EXPECT_EQ(Search(u"東京都千代田區須惠町"), std::vector<String>{u"13101,東京都千代田区"});
}

TEST_F(MunicipalityWrapperTest, DesignatedCityWards) {
  struct Case {
    String Code;
    bool IsWard;
    Integer City;
    bool IsCity;
  };
  // City codes are integers, so 01101 gives 1100 without its leading zero. 13101 gives 13100
  // although it is neither a ward nor a city by the other two calls, so a nonzero city code alone
  // does not prove a ward. An empty code is answered with false and 0.
  const Case cases[] = {
      {u"", false, 0, false},          {u"14101", true, 14100, false}, {u"01101", true, 1100, false},
      {u"14100", false, 0, true},      {u"01100", false, 0, true},     {u"13101", false, 13100, false},
      {u"14201", false, 0, false},     {u"99999", false, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsDesignatedCityWardCode(c.Code), c.IsWard) << Utf8(c.Code);
    EXPECT_EQ(GetDesignatedCityCode(c.Code), c.City) << Utf8(c.Code);
    EXPECT_EQ(IsDesignatedCityCode(c.Code), c.IsCity) << Utf8(c.Code);
  }
  // Unlike an empty code, one with a letter in it is an error.
  EXPECT_THROW(IsDesignatedCityWardCode(u"14x01"), EConvertError);
  EXPECT_THROW(GetDesignatedCityCode(u"14x01"), EConvertError);
}

// Every wrapper refuses a table that does not read whole, as it finds it at that call.
TEST_F(MunicipalityWrapperTest, EachCallChecksTheTableAsTheFileHoldsItNow) {
  const String national = AnsiToString(fixtures::FixtureBytes("MuniCode.csv"));
  const std::filesystem::path file = Suite.Prefix().DriveC() / "ZEL" / "Data" / "MuniCode.csv";
  // This search succeeds on the whole table first, so a copy kept from it would make the calls
  // below pass wrongly.
  EXPECT_EQ(Search(u"神奈川県横浜市鶴見区"), std::vector<String>{u"14101,神奈川県横浜市鶴見区"});
  // Cuts the table just before the row of 14101 and writes it back in its ANSI encoding. The
  // stream is a temporary, so it is flushed and closed at the end of this statement, before the
  // next call reads the file.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << StringToAnsi(national.substr(0, national.find(u"14101,")));
  EXPECT_THROW(Search(u"神奈川県横浜市鶴見区"), EssMunicipalityTableError);
  EXPECT_THROW(IsDesignatedCityWardCode(u"14101"), EssMunicipalityTableError);
  EXPECT_THROW(GetDesignatedCityCode(u"14101"), EssMunicipalityTableError);
  EXPECT_THROW(IsDesignatedCityCode(u"14100"), EssMunicipalityTableError);
}

// A pipe where the table belongs (a shared or handed-over data folder) holds no call: the
// table is refused as any unreadable one is.
TEST_F(MunicipalityWrapperTest, APipeInsteadOfTheTableIsRefusedAtOnce) {
  const std::filesystem::path file = Suite.Prefix().DriveC() / "ZEL" / "Data" / "MuniCode.csv";
  // mkfifo fails on a path that exists, so the copied table has to go first.
  std::filesystem::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0666), 0);
  // Opening a pipe for reading normally blocks until a writer comes, and none does here, so the
  // search runs under a limit of ten seconds. 1 means that it returned lines, 0 that it threw; an
  // answer without a value equals neither and fails the expectation.
  const std::optional<int> answer = fixtures::RunBounded(std::chrono::seconds(10), [] {
    try {
      Search(u"神奈川県横浜市鶴見区");
      return 1;
    } catch (const Exception&) {
      return 0;
    }
  });
  EXPECT_EQ(answer, 0);
}

}  // namespace
