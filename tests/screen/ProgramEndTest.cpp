// How a program of the system's forms ends when its X server goes away or a termination signal
// comes: each case runs in a child process of its own (a death test) on an X server that the
// child starts, so that the process's real exit, with its static destructors, is what is judged.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>

#include "platform/rtl/MessagePump.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Signals.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/vcl/backend/X11Backend.h"
#include "screen/SSFORMBASE.h"
#include "screen/ssFmResize.h"
#include "screen/ssMsgDlg.h"
#include "tests/fixtures/XServer.h"
#include "tests/screen/ScreenTestSupport.h"

namespace {

using fixtures::TXServer;

constexpr int DisplayLostCode = 1;
constexpr int LoopEndedCode = 3;

// Where the program stands when the event comes.
enum class TPlace { MainLoop, ModalDialog };

class ProgramEndTest : public ScreenTest {
 protected:
  // In the child: a shown form of the system (so the size memory lives) on a real display,
  // then place's loop runs until something ends it. event comes once the loop is about to
  // wait. The loop's end gives LoopEndedCode, a lost display DisplayLostCode and its message
  // on standard error, as the program's main does; the forms still live when the process
  // exits with it.
  [[noreturn]] static void RunProgram(TPlace place, const std::function<void(std::optional<TXServer>&)>& event) {
    std::exit(RunForms(place, event));
  }

  static int RunForms(TPlace place, const std::function<void(std::optional<TXServer>&)>& event) {
    std::optional<TXServer> server(std::in_place);
    if (server->Display().empty()) return EXIT_FAILURE;
    ResetTickSource();
    ResetSleepHook();
    ResetApplication();
    SetBackend(CreateX11Backend(server->Display()));
    TssFormFmBase* form = nullptr;
    Application()->CreateForm(form);
    form->SetBounds(50, 50, 300, 200);
    try {
      form->Show();
      Application()->ProcessMessages();
      if (FormSizeMem() == nullptr) return EXIT_FAILURE;
      if (place == TPlace::MainLoop) {
        event(server);
        Application()->Run();
      } else {
        TssMessageDialog dialog(form);
        dialog.SetMsg(u"処理を続けますか？");
        dialog.SetButtons({dbkYes, dbkNo});
        dialog.OnAdjustPos = [&](Integer&, Integer&, const Integer, const Integer) { event(server); };
        dialog.Execute();
      }
    } catch (const EDisplayLost& e) {
      std::cerr << StringToUtf8(e.Message()) << '\n';
      return DisplayLostCode;
    }
    return LoopEndedCode;
  }
};

TEST_F(ProgramEndTest, ALostDisplayEndsTheProgramWithItsErrorAndAnOrderlyExit) {
  for (const TPlace place : {TPlace::MainLoop, TPlace::ModalDialog}) {
    SCOPED_TRACE(place == TPlace::MainLoop ? "in the main loop" : "while a modal dialog is shown");
    EXPECT_EXIT(RunProgram(place, [](std::optional<TXServer>& server) { server.reset(); }),
                ::testing::ExitedWithCode(DisplayLostCode), "connection to the X display .* was lost");
  }
}

TEST_F(ProgramEndTest, SigtermEndsTheMessageLoopAlsoUnderAModalDialog) {
  for (const TPlace place : {TPlace::MainLoop, TPlace::ModalDialog}) {
    SCOPED_TRACE(place == TPlace::MainLoop ? "in the main loop" : "while a modal dialog is shown");
    EXPECT_EXIT(
        {
          TerminateOnSignals();
          // The signal comes from another thread while the loop waits for X input.
          RunProgram(place, [](std::optional<TXServer>&) {
            std::thread([] {
              std::this_thread::sleep_for(std::chrono::milliseconds(200));
              kill(getpid(), SIGTERM);
            }).detach();
          });
        },
        ::testing::ExitedWithCode(LoopEndedCode), "");
  }
}

}  // namespace
