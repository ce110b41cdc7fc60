// The repair tool's program in a real window: started as a child process on the sample
// installation under an X server of the test's own, "復旧開始" clicked and the summary confirmed
// through X itself, the program's exit code and the repaired database checked afterwards; and
// the program started without a usable display; and the windows under a window manager and on
// two monitors.

#include <gtest/gtest.h>

#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/rtl/Convert.h"
#include "platform/win/FileUtils.h"
#include "platform/win/PathMap.h"
#include "tests/fixtures/DiVadiGuard.h"
#include "tests/fixtures/SampleInstallation.h"
#include "tests/fixtures/TestDatabase.h"
#include "tests/fixtures/XServer.h"
#include "tests/platform/vcl/VclTestSupport.h"
#include "tests/tool/OtherProgramWindow.h"
#include "tests/tool/RepairProgram.h"
#include "tool/TQVBugClientLock.h"
#include "tool/TQVBugMain.h"

namespace {

using namespace fixtures;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// A window's place and size on the screen (its own area, without a manager's frame).
TRect WindowGeometry(const std::string& display, const std::string& id) {
  std::istringstream shell(Output(display, "xdotool getwindowgeometry --shell " + id));
  std::map<std::string, Integer> values;
  for (std::string line; std::getline(shell, line);) {
    if (const size_t equals = line.find('='); equals != std::string::npos) {
      values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
    }
  }
  return Bounds(values["X"], values["Y"], values["WIDTH"], values["HEIGHT"]);
}

// A window's place and size with its manager's frame (_NET_FRAME_EXTENTS: left, right, top,
// bottom).
TRect FrameGeometry(const std::string& display, const std::string& id) {
  std::vector<long> extents = PropertyNumbers(display, id, "_NET_FRAME_EXTENTS");
  extents.resize(4);
  const TRect client = WindowGeometry(display, id);
  return Rect(client.Left - static_cast<Integer>(extents[0]), client.Top - static_cast<Integer>(extents[2]),
              client.Right + static_cast<Integer>(extents[1]), client.Bottom + static_cast<Integer>(extents[3]));
}

// A property as xprop shows it ("name(type) = value").
std::string WindowProperty(const std::string& display, const std::string& id, const std::string& name) {
  return Output(display, "xprop -id " + id + " " + name);
}

TPoint Centre(const TRect& r) { return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}; }

// The program installed in the sample installation, as the demo installs it.
class RepairToolProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PinTestFonts();
    AddSampleInstallation();
    // The program finds its own folder through the drives, so it is installed inside C:.
    FProgram = FSuite.Prefix().DriveC() / "ZEL" / "QVBugRestore" / "TQVBugRestore.exe";
    std::filesystem::copy_file(TQVBUGRESTORE_PROGRAM, FProgram);
  }

  const TDiVadiGuard FGuard;
  TSuiteInstallation FSuite;
  std::filesystem::path FProgram;
};

class RepairToolWindowTest : public RepairToolProgramTest {
 protected:
  void SetUp() override {
    if (FServer.Display().empty()) GTEST_SKIP() << "Xvfb could not start, so there is no display to test on";
    RepairToolProgramTest::SetUp();
  }

  // The program started on the display; nothing when it did not start.
  std::unique_ptr<TChild> StartProgram() {
    const std::optional<pid_t> pid = Spawn({"env", "DISPLAY=" + FServer.Display(), FProgram.string()});
    return pid ? std::make_unique<TChild>(*pid) : nullptr;
  }

  // The program started on the display, its repair started by a click once its form shows;
  // nothing (the program killed) when it did not start or its form did not open.
  std::unique_ptr<TChild> StartRepair() {
    std::unique_ptr<TChild> tool = StartProgram();
    if (!tool) return nullptr;
    const std::optional<std::string> form = WaitForWindow(FServer.Display(), RepairFormCaption);
    if (!form) return nullptr;
    EXPECT_TRUE(ClickRestoreStart(FServer.Display(), *form));
    return tool;
  }

  TXServer FServer;
};

// The program's windows under a window manager on the test's X server.
class RepairToolManagedTest : public RepairToolWindowTest, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    RepairToolWindowTest::SetUp();
    if (IsSkipped()) return;
    FManager = std::make_unique<TWindowManager>(FServer.Display(), GetParam());
    ASSERT_TRUE(FManager->Running()) << GetParam() << " manages the test's screen";
  }
  void TearDown() override { FManager.reset(); }

  std::unique_ptr<TWindowManager> FManager;
};

// The program's icon on a window: its three sizes, each showing a picture, and the pixmap and
// mask of the older managers.
void ExpectProgramIcon(const std::string& display, const std::string& window) {
  const std::string hints = WindowProperty(display, window, "WM_HINTS");
  EXPECT_NE(hints.find("bitmap id # to use for icon"), std::string::npos) << hints;
  EXPECT_NE(hints.find("bitmap id # of mask for icon"), std::string::npos) << hints;
  const std::vector<TIconImageRead> images = WindowIconImages(display, window);
  std::vector<std::pair<long, long>> sizes;
  for (const TIconImageRead& image : images) {
    sizes.emplace_back(image.Width, image.Height);
    EXPECT_GT(image.Shown(), image.Width * image.Height / 4) << image.Width << " x " << image.Height;
  }
  EXPECT_EQ(sizes, (std::vector<std::pair<long, long>>{{16, 16}, {32, 32}, {48, 48}}));
}

// The form's place in the program's size memory.
void RememberPlace(Integer top, Integer left) {
  std::ofstream(MapWindowsPath(String(SampleToolFolder) + u"\\TQVBugRestore_ss.ini").Path)
      << "[FORMBASE]\r\nWidth=800\r\nTop=" << top << "\r\nLeft=" << left << "\r\n";
}

// Without a usable display the program says so, naming the display, and ends at once, before
// it takes its client: it neither runs on unseen nor keeps the client from the next start. A
// display that refuses the user is named as refusing, once, with what to do.
TEST_F(RepairToolProgramTest, WithoutAUsableDisplayTheProgramSaysSoAndEndsBeforeTakingItsClient) {
  TStandInProcess mainApp(FSuite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe");
  const std::string nothing = DisplayNothingListensOn();
  // A session's server admits only the holders of its cookie; the program has none.
  const std::filesystem::path cookies = FSuite.Prefix().Root() / "session-cookies";
  ASSERT_TRUE(RunOnDisplay("", {"xauth", "-q", "-f", cookies.string(), "add", ":0", ".",
                                  "0123456789abcdef0123456789abcdef"}));
  const TXServer session("1024x768x24", {"-auth", cookies.string()});
  ASSERT_FALSE(session.Display().empty());
  const std::filesystem::path noCookie = FSuite.Prefix().Root() / "no-cookie";
  std::ofstream{noCookie};
  const std::string user = getpwuid(geteuid())->pw_name;
  const struct {
    std::vector<std::string> Environment;
    std::string Message;
  } cases[] = {
      {{"-u", "DISPLAY"}, "No X display: DISPLAY is not set"},
      {{"DISPLAY=" + nothing}, "Cannot open the X display " + nothing},
      {{"DISPLAY=" + session.Display(), "XAUTHORITY=" + noCookie.string()},
       "The X display " + session.Display() + " refused the connection of the user " + user +
           " (Authorization required, but no authorization protocol specified). In that display's session, allow the "
           "user with \"xhost +SI:localuser:" + user + "\", or give the user the session's cookie (XAUTHORITY)"},
  };
  const std::filesystem::path errors = FSuite.Prefix().Root() / "errors.txt";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    std::vector<std::string> command{"env"};
    command.insert(command.end(), c.Environment.begin(), c.Environment.end());
    command.push_back(FProgram.string());
    const std::optional<pid_t> pid = Spawn(command, errors.string());
    ASSERT_TRUE(pid);
    TChild tool(*pid);
    EXPECT_EQ(tool.WaitForExit(), std::optional<int>(1));
    std::ifstream written(errors);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), c.Message + "\n");
    EXPECT_FALSE(FileExists(TRepairClientLock::FileName(SampleOfficeCode, SampleClientCode)));
  }
}

// The form and the summary carry the program's icon, for the desktop to show.
TEST_F(RepairToolWindowTest, AClickThroughXRunsTheRepairAndTheConfirmedSummaryEndsTheProgram) {
  TStandInProcess mainApp(FSuite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe");
  const std::string& display = FServer.Display();
  const std::unique_ptr<TChild> tool = StartRepair();
  ASSERT_TRUE(tool) << "the program started and its form opened";
  const std::optional<std::string> summary = WaitForWindow(display, "復旧処理");
  ASSERT_TRUE(summary);
  ExpectProgramIcon(display, *FindWindow(display, RepairFormCaption));
  ExpectProgramIcon(display, *summary);
  EXPECT_TRUE(ConfirmSummary(display)) << "the summary box opened and was confirmed";

  EXPECT_EQ(tool->WaitForExit(), std::optional<int>(0));
  EXPECT_EQ(StoredCodes(), ExpectedCodes());
}

// A termination signal (SIGTERM, or the SIGHUP of a closed terminal) once the run has used the
// database (its employee log cannot be made, so the run stops and the error's box is shown)
// ends the program through its own way out, every time: with the exit code of a failed run,
// never a crash. The engine's own handling of the signal raced with that way out, so the test
// gives a race a few chances.
TEST_F(RepairToolWindowTest, ATerminationSignalAfterTheDatabaseWasUsedEndsTheProgramCleanly) {
  TStandInProcess mainApp(FSuite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe");
  std::filesystem::create_directory(MapWindowsPath(String(SampleEmployeeLog)).Path);
  const std::string& display = FServer.Display();
  for (int attempt = 1; attempt <= 4; ++attempt) {
    const int stop = attempt % 2 == 1 ? SIGTERM : SIGHUP;
    SCOPED_TRACE("attempt " + std::to_string(attempt) + ", " + strsignal(stop));
    const std::unique_ptr<TChild> tool = StartRepair();
    ASSERT_TRUE(tool) << "the program started and its form opened";
    ASSERT_TRUE(WaitForWindow(display, "TQVBugRestore")) << "the error's box opened";
    kill(tool->Pid(), stop);
    EXPECT_EQ(tool->WaitForExit(), std::optional<int>(1));
  }
}

// The run's error box stays above its form when the user clicks the form, and tells the
// manager what it is: a modal box of the form, of this program and process.
TEST_P(RepairToolManagedTest, TheRunsErrorBoxStaysAboveItsFormAfterAClickOnTheForm) {
  TStandInProcess mainApp(FSuite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe");
  std::filesystem::create_directory(MapWindowsPath(String(SampleEmployeeLog)).Path);
  const std::string& display = FServer.Display();
  const std::unique_ptr<TChild> tool = StartRepair();
  ASSERT_TRUE(tool) << "the program started and its form opened";
  const std::optional<std::string> form = FindWindow(display, "市町村コード　復旧ツール");
  const std::optional<std::string> box = WaitForWindow(display, "TQVBugRestore");
  ASSERT_TRUE(form && box) << "the error's box opened";
  EXPECT_TRUE(RunOnDisplay(display, {"xdotool", "mousemove", "--window", *form, "10", "190", "click", "1"}));
  std::this_thread::sleep_for(500ms);
  const auto hex = [](const std::string& id) {
    std::ostringstream text;
    text << "0x" << std::hex << std::stoul(id);
    return text.str();
  };
  const std::string stacking = Output(display, "xprop -root _NET_CLIENT_LIST_STACKING");
  ASSERT_NE(stacking.find(hex(*form)), std::string::npos) << stacking;
  EXPECT_GT(stacking.find(hex(*box)), stacking.find(hex(*form))) << "the box is above the form: " << stacking;

  EXPECT_NE(WindowProperty(display, *box, "WM_TRANSIENT_FOR").find(hex(*form)), std::string::npos);
  EXPECT_NE(WindowProperty(display, *box, "_NET_WM_STATE").find("_NET_WM_STATE_MODAL"), std::string::npos);
  EXPECT_NE(WindowProperty(display, *box, "_NET_WM_PID").find("= " + std::to_string(tool->Pid())), std::string::npos);
  EXPECT_NE(WindowProperty(display, *box, "WM_CLASS").find("\"TQVBugRestore\""), std::string::npos);
  EXPECT_NE(WindowProperty(display, *form, "WM_HINTS").find("accepts input"), std::string::npos);
  EXPECT_EQ(WindowProperty(display, *form, "WM_CLIENT_MACHINE").find("not found"), std::string::npos);
  ExpectProgramIcon(display, *form);
  ExpectProgramIcon(display, *box);
}

// The summary of a run that ends while the user works in another program waits for the user:
// the keyboard stays with that program, so its keys do not confirm the box unread; the box
// carries a user time of 0 and asks for attention. The run is held at a slip that another
// connection holds until the user has turned to the other program.
TEST_P(RepairToolManagedTest, TheSummaryWaitsWhileTheUserWorksInAnotherProgram) {
  TStandInProcess mainApp(FSuite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe");
  const std::string& display = FServer.Display();
  TOtherProgramWindow other(display);
  ASSERT_FALSE(other.Id().empty());
  TFDConnection holder;
  PointConnection(holder, YearDatabasePath(ClientDataPath));
  holder.StartTransaction();
  holder.ExecSQL(u"update SAGENSEN set KANJI = KANJI where ID = " + IntToStr(SampleRepairedCodes().begin()->first));
  const std::unique_ptr<TChild> tool = StartRepair();
  ASSERT_TRUE(tool) << "the program started and its form opened";
  ASSERT_TRUE(RunOnDisplay(display, {"xdotool", "windowactivate", "--sync", other.Id(), "key", "a"}));
  ASSERT_TRUE(WaitUntil([&] { return other.Focused() && other.Keys() == 1; })) << "the user types in the other program";
  holder.Rollback();

  const std::optional<std::string> summary = WaitForWindow(display, "復旧処理");
  ASSERT_TRUE(summary);
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(other.Focused()) << "the keyboard stays with the other program";
  EXPECT_EQ(PropertyNumbers(display, *summary, "_NET_WM_USER_TIME"), std::vector<long>{0});
  const std::string hints = WindowProperty(display, *summary, "WM_HINTS");
  EXPECT_NE(hints.find("urgency hint bit is set"), std::string::npos) << "the box asks for attention: " << hints;
  ASSERT_TRUE(RunOnDisplay(display, {"xdotool", "key", "Return", "space"}));
  EXPECT_TRUE(WaitUntil([&] { return other.Keys() == 3; })) << "the keys went to the other program";
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(FindWindow(display, "復旧処理")) << "the box is still open";

  EXPECT_TRUE(ConfirmSummary(display));
  EXPECT_EQ(tool->WaitForExit(), std::optional<int>(0));
  EXPECT_EQ(StoredCodes(), ExpectedCodes());
}

// A second tool on the client the first holds shows its busy box clear of the first form's
// "復旧開始", frame and all, so that a double click on the box's OK cannot start the first run.
TEST_P(RepairToolManagedTest, TheSecondToolsBusyBoxLiesClearOfTheFirstFormsButton) {
  TStandInProcess mainApp(FSuite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe");
  const std::string& display = FServer.Display();
  const std::unique_ptr<TChild> first = StartProgram();
  const std::optional<std::string> form = WaitForWindow(display, RepairFormCaption);
  ASSERT_TRUE(first && form);
  std::this_thread::sleep_for(300ms);
  const std::unique_ptr<TChild> second = StartProgram();
  const std::optional<std::string> box = WaitForWindow(display, "復旧処理");
  ASSERT_TRUE(second && box);
  std::this_thread::sleep_for(300ms);

  const TPoint client = WindowGeometry(display, *form).TopLeft();
  const TRect button = Bounds(client.X + 113, client.Y + 88, 193, 97);
  const TRect boxFrame = FrameGeometry(display, *box);
  TRect overlap;
  EXPECT_FALSE(IntersectRect(overlap, boxFrame, button))
      << "box " << boxFrame.Left << "," << boxFrame.Top << " to " << boxFrame.Right << "," << boxFrame.Bottom
      << ", button " << button.Left << "," << button.Top << " to " << button.Right << "," << button.Bottom;

  EXPECT_TRUE(RunOnDisplay(display, {"xdotool", "windowactivate", "--sync", *box, "key", "Return"}));
  EXPECT_EQ(second->WaitForExit(), std::optional<int>(recClientBusy));
  EXPECT_TRUE(RunOnDisplay(display, {"xdotool", "windowactivate", "--sync", *form, "key", "alt+F4"}));
  EXPECT_EQ(first->WaitForExit(), std::optional<int>(0));
}

// Three starts in one prefix: each opens the form where the last left it, under the manager's
// frame as without one.
TEST_P(RepairToolManagedTest, ThreeStartsLeaveTheFormWhereTheFirstPutIt) {
  TStandInProcess mainApp(FSuite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe");
  const std::string& display = FServer.Display();
  std::optional<TPoint> first;
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    const std::optional<pid_t> pid = Spawn({"env", "DISPLAY=" + display, FProgram.string()});
    ASSERT_TRUE(pid);
    TChild tool(*pid);
    const std::optional<std::string> form = WaitForWindow(display, "市町村コード　復旧ツール");
    ASSERT_TRUE(form);
    std::this_thread::sleep_for(300ms);
    const TPoint place = WindowGeometry(display, *form).TopLeft();
    if (!first) first = place;
    EXPECT_EQ(place, *first);
    EXPECT_TRUE(RunOnDisplay(display, {"xdotool", "windowactivate", "--sync", *form, "key", "alt+F4"}));
    EXPECT_EQ(tool.WaitForExit(), std::optional<int>(0));
  }
}

// After the user resizes the form the summary still opens over it; the summary neither grows
// nor offers to be maximised.
TEST_P(RepairToolManagedTest, AfterAResizeTheSummaryOpensOverTheFormAndStaysItsSize) {
  TStandInProcess mainApp(FSuite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe");
  const std::string& display = FServer.Display();
  const std::optional<pid_t> pid = Spawn({"env", "DISPLAY=" + display, FProgram.string()});
  ASSERT_TRUE(pid);
  TChild tool(*pid);
  const std::optional<std::string> form = WaitForWindow(display, "市町村コード　復旧ツール");
  ASSERT_TRUE(form);
  ASSERT_TRUE(RunOnDisplay(display, {"xdotool", "windowsize", "--sync", *form, "520", "330"}));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(ClickRestoreStart(display, *form));
  const std::optional<std::string> summary = WaitForWindow(display, "復旧処理");
  ASSERT_TRUE(summary);
  std::this_thread::sleep_for(300ms);
  const TRect formPlace = WindowGeometry(display, *form);
  const TRect boxPlace = WindowGeometry(display, *summary);
  EXPECT_LE(std::abs(Centre(formPlace).X - Centre(boxPlace).X), 4) << "form " << formPlace.Left << "," << formPlace.Top
                                                                   << " box " << boxPlace.Left << "," << boxPlace.Top;
  EXPECT_LE(std::abs(Centre(formPlace).Y - Centre(boxPlace).Y), 4);

  const std::string actions = WindowProperty(display, *summary, "_NET_WM_ALLOWED_ACTIONS");
  EXPECT_EQ(actions.find("MAXIMIZE"), std::string::npos) << actions;
  EXPECT_EQ(actions.find("RESIZE"), std::string::npos) << actions;
  // The user drags the corner of the box's frame outwards, in steps, as a hand moves.
  const TRect frame = FrameGeometry(display, *summary);
  std::vector<std::string> drag{"xdotool", "mousemove", std::to_string(frame.Right - 3),
                                std::to_string(frame.Bottom - 3), "mousedown", "1"};
  for (const Integer step : {10, 80, 150}) {
    for (const std::string& part : {std::string("sleep"), std::string("0.1"), std::string("mousemove"),
                                    std::to_string(frame.Right + step), std::to_string(frame.Bottom + step)}) {
      drag.push_back(part);
    }
  }
  drag.insert(drag.end(), {"sleep", "0.1", "mouseup", "1"});
  RunOnDisplay(display, drag);
  std::this_thread::sleep_for(300ms);
  const TRect after = WindowGeometry(display, *summary);
  EXPECT_EQ(std::make_pair(after.Width(), after.Height()), std::make_pair(boxPlace.Width(), boxPlace.Height()))
      << "the box keeps its size";
}

// The managers of the normal run; TEST_WINDOW_MANAGERS names others instead ("openbox xfwm4",
// each of WindowManagerCommand's).
std::vector<std::string> ManagersUnderTest() {
  const char* named = std::getenv("TEST_WINDOW_MANAGERS");
  if (named == nullptr) return {"openbox", "xfwm4", "metacity", "icewm"};
  std::istringstream names(named);
  return {std::istream_iterator<std::string>(names), std::istream_iterator<std::string>()};
}

INSTANTIATE_TEST_SUITE_P(Managers, RepairToolManagedTest, ::testing::ValuesIn(ManagersUnderTest()),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

// On two monitors side by side (the left one primary) the form opens centred on the primary
// one, also when its remembered place lies off every monitor or at the Integer limits.
TEST_F(RepairToolProgramTest, OnTwoMonitorsTheFormOpensCentredOnThePrimaryOne) {
  TXServer server("2048x768x24");
  ASSERT_FALSE(server.Display().empty());
  const std::string& display = server.Display();
  ASSERT_TRUE(RunOnDisplay(display, {"xrandr", "--setmonitor", "left", "1024/270x768/200+0+0", "screen"}));
  ASSERT_TRUE(RunOnDisplay(display, {"xrandr", "--setmonitor", "right", "1024/270x768/200+1024+0", "none"}));
  TStandInProcess mainApp(FSuite.Prefix().DriveC() / "ZEL" / "Zu2015", "DiVadi.exe");
  const struct {
    const char* Name;
    std::optional<std::pair<Integer, Integer>> Remembered;  // top, left
  } cases[] = {
      {"no place remembered", std::nullopt},
      {"off every monitor", std::make_pair(100, 3000)},
      {"at the Integer limits", std::make_pair(2147483647, -2147483647 - 1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path memory = MapWindowsPath(String(SampleToolFolder) + u"\\TQVBugRestore_ss.ini").Path;
    fs::remove(memory);
    if (c.Remembered) RememberPlace(c.Remembered->first, c.Remembered->second);
    const std::optional<pid_t> pid = Spawn({"env", "DISPLAY=" + display, FProgram.string()});
    ASSERT_TRUE(pid);
    TChild tool(*pid);
    const std::optional<std::string> form = WaitForWindow(display, "市町村コード　復旧ツール");
    ASSERT_TRUE(form);
    const TRect place = WindowGeometry(display, *form);
    EXPECT_LE(std::abs(Centre(place).X - 512), 12) << place.Left << "," << place.Top;
    EXPECT_LE(std::abs(Centre(place).Y - 384), 16) << place.Left << "," << place.Top;
  }
}

}  // namespace
