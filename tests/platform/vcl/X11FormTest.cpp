// A form in a real window: the X11 backend under an X server of the test's own, input given
// through X itself.

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/MessagePump.h"
#include "platform/vcl/Edits.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/Resources.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/vcl/backend/X11Backend.h"
#include "tests/fixtures/X11FormTest.h"
#include "tests/fixtures/XServer.h"
#include "tests/platform/vcl/KeyboardGrab.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

using fixtures::FindWindow;
using fixtures::RunOnDisplay;
using fixtures::TIconImageRead;
using fixtures::WindowIconImages;

using X11FormTest = fixtures::TX11FormTest;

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
  // The middle of the button, which is 90 by 25. With the client area at (100, 80) on the screen
  // this is (100 + 100 + 45, 80 + 70 + 12) = (245, 162).
  TPoint target = form->ClientToScreen({button->Left() + 45, button->Top() + 12});
  ASSERT_TRUE(RunOnDisplay(FServer.Display(), {"xdotool", "mousemove", std::to_string(target.X),
                                               std::to_string(target.Y), "click", "1"}));
  // The click travels through the X server and comes back as an event, so the handler runs some
  // time after xdotool has ended.
  EXPECT_TRUE(RunUntil([&clicked] { return clicked; })) << "the click handler ran";

  TSurfacePtr shot = form->Window()->Capture();
  Integer inked = 0;
  // Uses the label's present bounds and not the 10 by 10 set above, because a label can size
  // itself to its caption.
  for (Integer y = label->Top(); y < label->Top() + label->Height(); ++y) {
    for (Integer x = label->Left(); x < label->Left() + label->Width(); ++x) {
      // clBtnFace is a system colour, so it is resolved to a real one before it is compared with a
      // pixel.
      if (SurfacePixel(shot.get(), x, y) != ColorToRGB(clBtnFace)) ++inked;
    }
  }
  EXPECT_GT(inked, 50) << "the screen shows the label's text";
}

// A window manager holds the keyboard while it runs an Alt shortcut, so Alt's release goes to it:
// the program's next key says that Alt is up, and Return still presses the box's default button
// instead of coming as a system key.
TEST_F(X11FormTest, AltReleasedWhileAnotherClientHeldTheKeyboardIsNotHeldAfterwards) {
  TForm* form = nullptr;
  Application()->CreateForm(form);
  form->SetBounds(100, 80, 300, 150);
  form->SetCaption(u"確認");
  auto* edit = NewComponent<TEdit>(form);
  edit->SetParent(form);
  edit->SetBounds(20, 20, 200, 24);
  auto* button = NewComponent<TButton>(form);
  button->SetParent(form);
  button->SetBounds(100, 70, 90, 25);
  button->SetCaption(u"OK");
  button->SetDefault(true);
  bool clicked = false;
  button->OnClick = [&clicked](TObject*) { clicked = true; };
  form->Show();
  Pause(300);
  // The focus is in the edit and not on the button, so a click later on can come only from the
  // button being the default one.
  ASSERT_TRUE(edit->Focused());

  ASSERT_TRUE(Xdotool({"keydown", "alt"}));
  Pause(200);
  {
    // Holds the keyboard until the end of this block, so the release of Alt below goes to the
    // grabbing client and the form does not see it.
    const TKeyboardGrab grab(FServer.Display());
    // Without the grab the form would get the release as usual and the test would prove nothing.
    ASSERT_TRUE(grab.Held());
    ASSERT_TRUE(Xdotool({"keyup", "alt"}));
    Pause(200);
  }
  Pause(200);
  ASSERT_TRUE(Xdotool({"key", "Return"}));
  EXPECT_TRUE(RunUntil([&clicked] { return clicked; })) << "Return pressed the default button";
}

// The icon the desktop shows of a form: its own, else its owning form's, else the application's;
// each at 16, 32 and 48 pixels, and a change reaches the shown window.
TEST_F(X11FormTest, AFormsWindowCarriesItsIconElseItsOwnersElseTheApplications) {
  const auto shown = [](const String& caption) {
    auto form = MakeComponent<TForm>(nullptr, CreateNewForm);
    form->SetCaption(caption);
    form->SetBounds(50, 50, 200, 100);
    return form;
  };
  auto owner = shown(u"owner");
  owner->Icon()->SetHandle(LoadIcon(0, IDI_WARNING));
  // The box belongs to the owner form, which frees it, so a plain pointer is kept here. It gets no
  // icon of its own.
  auto* box = NewComponent<TForm>(owner.get(), CreateNewForm);
  box->SetCaption(u"box");
  box->SetBorderStyle(bsDialog);
  auto other = shown(u"other");
  for (TForm* form : {owner.get(), box, other.get()}) form->Show();
  Pause(200);
  const std::string& display = FServer.Display();
  const auto icon = [&display](const char* caption) {
    // A window that cannot be found gives an empty list, which the checks on the number of images
    // turn into a failure.
    const std::optional<std::string> window = FindWindow(display, caption);
    return window ? WindowIconImages(display, *window) : std::vector<TIconImageRead>();
  };

  const std::vector<TIconImageRead> warning = icon("owner");
  ASSERT_EQ(warning.size(), 3u);
  for (Integer i = 0; i < 3; ++i) {
    EXPECT_EQ(warning[i].Width, IconResourceSizes[i]);
    EXPECT_EQ(warning[i].Height, IconResourceSizes[i]);
    // More than a quarter of the pixels must show, that is over 64 at size 16, 256 at size 32 and
    // 576 at size 48, so a blank image does not pass.
    EXPECT_GT(warning[i].Shown(), warning[i].Width * warning[i].Height / 4);
  }
  EXPECT_EQ(icon("box"), warning) << "a box shows its owner's icon";
  const std::vector<TIconImageRead> application = icon("other");
  // Comes before the comparison, because an empty list would also differ from the warning icon.
  ASSERT_EQ(application.size(), 3u);
  EXPECT_NE(application, warning);

  Application()->Icon()->SetHandle(LoadIcon(0, IDI_ERROR));
  // With the owner's icon gone, the box has to go one step further, past its owner to the
  // application.
  owner->Icon()->SetHandle(nullptr);
  Pause(100);
  EXPECT_EQ(icon("box"), icon("other")) << "without icons of their own, both show the application's";
  // The equality above would also hold if both still showed the application's old icon; this shows
  // that the new one arrived.
  EXPECT_NE(icon("other"), application);
}

}  // namespace
