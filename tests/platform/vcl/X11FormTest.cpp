// A form in a real window: the X11 backend under an X server of the test's own, input given
// through X itself.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/rtl/MessagePump.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/vcl/backend/X11Backend.h"
#include "tests/platform/vcl/VclTestSupport.h"

extern char** environ;

namespace {

std::optional<pid_t> Spawn(const std::vector<std::string>& command) {
  std::vector<char*> argv;
  for (const std::string& part : command) argv.push_back(const_cast<char*>(part.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  int result = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) return std::nullopt;
  return pid;
}

bool RunOnDisplay(const std::string& display, std::vector<std::string> command) {
  command.insert(command.begin(), {"env", "DISPLAY=" + display});
  std::optional<pid_t> pid = Spawn(command);
  if (!pid) return false;
  int status = 0;
  waitpid(*pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// An Xvfb on a free display number of its own choice, stopped with the test. (This file stays
// clear of Xlib's headers: their macros and types collide with the layer's names.)
class TXServer {
 public:
  TXServer() {
    int channel[2];
    if (pipe(channel) != 0) return;
    std::optional<pid_t> pid = Spawn({"Xvfb", "-displayfd", std::to_string(channel[1]), "-screen", "0",
                                      "1024x768x24", "-nolisten", "tcp", "-noreset"});
    close(channel[1]);
    std::string number;
    pollfd ready{channel[0], POLLIN, 0};
    char c = 0;
    while (pid && poll(&ready, 1, 10000) > 0 && read(channel[0], &c, 1) == 1 && c != '\n') number += c;
    close(channel[0]);
    if (!pid) return;
    FPid = *pid;
    // The server writes its display number once it accepts connections.
    if (!number.empty()) FDisplay = ":" + number;
  }
  ~TXServer() {
    if (FPid == 0) return;
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
  }
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;

  const std::string& Display() const { return FDisplay; }

 private:
  pid_t FPid = 0;
  std::string FDisplay;
};

class X11FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FServer.Display().empty()) GTEST_SKIP() << "Xvfb could not start, so there is no display to test on";
    PinTestFonts();
    ResetApplication();
    SetBackend(CreateX11Backend(FServer.Display()));
  }
  void TearDown() override {
    ResetApplication();
    SetBackend(nullptr);
  }

  // Runs the message loop on the real clock until done() holds, for at most five seconds.
  static bool RunUntil(const std::function<bool()>& done) {
    TTimer keepAwake(nullptr);
    keepAwake.SetInterval(50);
    keepAwake.SetOnTimer([](TObject*) {});
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      Application()->HandleMessage();
    }
    return true;
  }

  static void Pause(Integer milliseconds) {
    Cardinal start = GetTickCount();
    RunUntil([&] { return GetTickCount() - start >= static_cast<Cardinal>(milliseconds); });
  }

  TXServer FServer;
};

TEST_F(X11FormTest, AClickThroughXReachesTheButtonOfAShownForm) {
  TForm* form = nullptr;
  Application()->CreateForm(form);
  form->SetBounds(100, 80, 300, 150);
  form->SetCaption(u"確認");
  auto* label = NewComponent<TLabel>(form);
  label->SetParent(form);
  label->SetBounds(20, 20, 10, 10);
  label->SetCaption(u"処理を開始します");
  auto* button = NewComponent<TButton>(form);
  button->SetParent(form);
  button->SetBounds(100, 70, 90, 25);
  button->SetCaption(u"開始(&S)");
  bool clicked = false;
  button->OnClick = [&clicked](TObject*) { clicked = true; };
  form->Show();
  Pause(300);

  ASSERT_NE(form->Window(), nullptr);
  EXPECT_FALSE(form->DrawsOwnFrame());
  TPoint target = form->ClientToScreen({button->Left() + 45, button->Top() + 12});
  ASSERT_TRUE(RunOnDisplay(FServer.Display(), {"xdotool", "mousemove", std::to_string(target.X),
                                               std::to_string(target.Y), "click", "1"}));
  EXPECT_TRUE(RunUntil([&clicked] { return clicked; })) << "the click handler ran";

  TSurfacePtr shot = form->Window()->Capture();
  Integer inked = 0;
  for (Integer y = label->Top(); y < label->Top() + label->Height(); ++y) {
    for (Integer x = label->Left(); x < label->Left() + label->Width(); ++x) {
      if (SurfacePixel(shot.get(), x, y) != ColorToRGB(clBtnFace)) ++inked;
    }
  }
  EXPECT_GT(inked, 50) << "the screen shows the label's text";
}

}  // namespace
