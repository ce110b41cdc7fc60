// A form in a real window: the X11 backend under an X server of the test's own, input given
// through X itself.

#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/MessagePump.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/vcl/backend/X11Backend.h"
#include "tests/fixtures/X11FormTest.h"
#include "tests/fixtures/XServer.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

using fixtures::RunOnDisplay;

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
