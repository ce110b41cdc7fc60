// The plain message box on a screen of 1024 x 768: a text wider than the screen wraps within
// it, and the box with its button stays on the screen.

#include "platform/vcl/Dialogs.h"

#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"
#include "platform/vcl/MessageQueue.h"
#include "platform/vcl/StdCtrls.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

struct TBoxSeen {
  TRect Bounds;
  Integer ClientWidth = 0;
  String Text;
  TRect Label;
  TRect Button;
};

// The box's geometry while it is shown; the box is then closed.
TBoxSeen ShowAndMeasure(const String& text) {
  TBoxSeen seen;
  const std::uintptr_t timer = SetTimerProc(20, [&seen] {
    for (Integer i = 0; i < Screen()->FormCount(); ++i) {
      TCustomForm* box = Screen()->Forms(i);
      if (!box->Visible()) continue;
      seen.Bounds = box->BoundsRect();
      seen.ClientWidth = box->ClientWidth();
      for (Integer c = 0; c < box->ControlCount(); ++c) {
        const TControl* control = box->Controls(c);
        if (dynamic_cast<const TLabel*>(control) != nullptr) {
          seen.Text = control->Caption();
          seen.Label = control->BoundsRect();
        }
        if (dynamic_cast<const TButton*>(control) != nullptr) seen.Button = control->BoundsRect();
      }
      box->SetModalResult(mrOk);
    }
  });
  ShowMessageBox(text, u"TQVBugRestore", MB_OK | MB_ICONHAND);
  KillTimerProc(timer);
  return seen;
}

class DialogsTest : public VclTest {};

TEST_F(DialogsTest, ATextWiderThanTheScreenWrapsWithinItAndTheButtonStaysOnIt) {
  const String shortText = u"データベースを開けません。";
  const TBoxSeen one = ShowAndMeasure(shortText);
  EXPECT_EQ(one.Text, shortText);

  const String text = u"データベース C:\\ZEL\\Data\\Zu2015\\0001\\00001\\Trn\\Y40DATA.KFB の表 SAGENSEN "
                      u"は、復旧ツールが読み書きする形と異なります。16 列目は JUSHOTOWNCD のはずですが、KYUHOTOWNCD です。";
  const TBoxSeen wide = ShowAndMeasure(text);
  const TRect work = Screen()->WorkAreaRect();
  EXPECT_EQ(wide.Text, text);
  EXPECT_GE(wide.Bounds.Left, work.Left);
  EXPECT_LE(wide.Bounds.Right, work.Right);
  EXPECT_GE(wide.Label.Height(), 2 * one.Label.Height()) << "wrapped onto lines of its own";
  EXPECT_LE(wide.Label.Right, wide.ClientWidth);
  EXPECT_GT(wide.Button.Top, wide.Label.Bottom);
  EXPECT_LE(wide.Button.Right, wide.ClientWidth);
}

}  // namespace
