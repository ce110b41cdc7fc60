// The recovery question of an unfinished check-out and the drive form of a new client in real
// windows: each is answered by clicks given through X itself, and a screenshot of each is kept
// as a PNG beside the test program.

#include <gtest/gtest.h>

#include <cairo.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "environment/aaCDM.h"
#include "environment/aaCDMDRV.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/win/PathMap.h"
#include "platform/win/Prefix.h"
#include "screen/ssButton.h"
#include "screen/ssCombo.h"
#include "screen/ssDrvCbBox.h"
#include "screen/ssMsgDlg.h"
#include "tests/environment/EnvironmentTest.h"
#include "tests/fixtures/SuiteInstallation.h"
#include "tests/fixtures/X11FormTest.h"
#include "tests/fixtures/XServer.h"

namespace {

using environment_test::ModalForm;
using environment_test::ReadText;

class aaCDMDialogsX11Test : public fixtures::TX11FormTest {
 protected:
  using TAnswer = std::function<void(TCustomForm& form)>;

  void SetUp() override {
    TX11FormTest::SetUp();
    if (IsSkipped()) return;
    MapDrive(u'D', Suite.Prefix().MakeFolder("drive_d"));
  }

  // Runs the code that shows a modal form; once the form is on the screen, the answer is given
  // from a timer of the form's own modal loop.
  void WhileShown(const TAnswer& answer, const std::function<void()>& shows) {
    bool answered = false;
    const std::uintptr_t timer = SetTimerProc(50, [&] {
      TCustomForm* form = ModalForm();
      if (answered || form == nullptr || form->Window() == nullptr) return;
      // Set first: the answer runs the loop itself, and this timer with it.
      answered = true;
      Pause(300);
      answer(*form);
    });
    shows();
    KillTimerProc(timer);
    EXPECT_TRUE(answered) << "a modal form came up";
  }

  bool ClickOn(const TControl* control) {
    return ClickAt(control->ClientToScreen({control->Width() / 2, control->Height() / 2}));
  }

  fixtures::TSuiteInstallation Suite;
};

TEST_F(aaCDMDialogsX11Test, TheRecoveryQuestionAndTheDriveChoiceAreAnsweredThroughX) {
  TaaCDMData data;
  data.SetAllCodes(String(), u"12345", u"678", u"00", u"MDR4000W", String());
  ASSERT_TRUE(data.Append(u"D:", 0));
  data.SetRetryCount(3);
  data.SetWaitingTime(10);
  ASSERT_EQ(data.CheckOut(), 0);
  fixtures::TSuiteInstallation::WriteFile(data.DataDir() + u"\\Y40DATA.KFB", "database checked in");
  ASSERT_EQ(data.CheckIn(), 0);
  const String folder = data.KakunouDir();
  const pid_t child = ::fork();
  if (child == 0) {
    TaaCDMData session(folder);
    if (session.CheckOut() != 0) ::_exit(1);
    fixtures::TSuiteInstallation::WriteFile(session.DataDir() + u"\\Y40DATA.KFB", "database at the break");
    ::raise(SIGKILL);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

  // "No" goes back to the data as they were before the broken session.
  TaaCDMData next(folder);
  Integer checkedOut = -1;
  WhileShown(
      [&](TCustomForm& form) {
        auto& dialog = dynamic_cast<TfmMDialog&>(form);
        EXPECT_EQ(dialog.Caption(), u"復旧処理の確認");
        Screenshot(form, "aaCDMDialogsX11Test-recovery.png");
        ASSERT_TRUE(ClickOn(dialog.Button(dbkNo)));
        EXPECT_TRUE(RunUntil([&] { return form.ModalResult() != mrNone; })) << "the click answered";
      },
      [&] { checkedOut = next.CheckOut(); });
  EXPECT_EQ(checkedOut, 0);
  EXPECT_EQ(ReadText(next.DataDir() + u"\\Y40DATA.KFB"), "database checked in");
  next.UnLock();

  // A new client on "HD" with C: and D: as candidates: the list dropped by a click, D picked
  // from it by a click, and OK.
  TaaCDMData added;
  added.SetAllCodes(String(), u"12345", u"679", u"00", u"MDR4000W", String());
  bool appended = false;
  WhileShown(
      [&](TCustomForm& form) {
        auto& drives = dynamic_cast<TfmaaCDMDrv&>(form);
        TssDriveComboBox* combo = drives.ssDriveComboBox;
        ASSERT_EQ(drives.ssCmbBoxDRV->Items()->Count(), 2);
        Integer line = -1;
        for (Integer i = 0; i < combo->DriveCount(); ++i) {
          if (combo->Drives(i)->DriveLetter() == u'D') line = i;
        }
        ASSERT_GE(line, 0);
        ASSERT_NE(combo->Drive(), u'D') << "the form opens on another drive";
        ASSERT_TRUE(ClickOn(combo));
        ASSERT_TRUE(RunUntil([combo] { return combo->DroppedDown(); })) << "the drive list dropped";
        const TRect list = combo->DroppedRect();
        Pause(100);
        ASSERT_TRUE(ClickAt(form.ClientToScreen({list.Left + 40, list.Top + 1 + combo->ItemHeight() * line + 4})));
        EXPECT_TRUE(RunUntil([combo] { return combo->Drive() == u'D' && !combo->DroppedDown(); }))
            << "the click chose drive D";
        Pause(100);
        Screenshot(form, "aaCDMDialogsX11Test-drive.png");
        ASSERT_TRUE(ClickOn(drives.ssBtOK));
        EXPECT_TRUE(RunUntil([&] { return form.ModalResult() == mrOk; })) << "the click on OK closed the form";
      },
      [&] { appended = added.Append(u"HD", 0); });
  ASSERT_TRUE(appended);
  EXPECT_EQ(added.Drive(), u"D:");
  EXPECT_EQ(added.CmbBoxDrv_idx, 1);
}

}  // namespace
