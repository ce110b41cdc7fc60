// The system's label and button in a real window: the X11 backend under an X server of the
// test's own, the click given through X itself, and a screenshot of the window kept as a PNG
// beside the test program.

#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <string>

#include "platform/rtl/MessagePump.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/vcl/backend/X11Backend.h"
#include "platform/win/Prefix.h"
#include "screen/ssButton.h"
#include "screen/ssLabel.h"
#include "tests/fixtures/X11FormTest.h"
#include "tests/fixtures/XServer.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

using fixtures::RunOnDisplay;

class ScreenX11Test : public fixtures::TX11FormTest {
 protected:
  TTemporaryPrefix FPrefix;
};

TEST_F(ScreenX11Test, TheLabelShowsAndAClickThroughXRunsTheButtonsHandler) {
  TForm* form = nullptr;
  Application()->CreateForm(form);
  form->SetBounds(100, 80, 320, 150);
  form->SetCaption(u"市区町村コードの修復");
  auto* label = NewComponent<TssLabel>(form);
  label->SetParent(form);
  label->SetBounds(20, 20, 10, 10);
  label->Font()->SetHeight(-16);
  label->SetCaption(u"修復を開始します");
  auto* button = NewComponent<TssButton>(form);
  button->SetParent(form);
  button->SetBounds(110, 70, 100, 27);
  button->SetCaption(u"開始(&S)");
  bool clicked = false;
  button->OnClick = [&clicked](TObject*) { clicked = true; };
  form->Show();
  Pause(300);

  ASSERT_NE(form->Window(), nullptr);
  TPoint target = form->ClientToScreen({button->Left() + 50, button->Top() + 13});
  ASSERT_TRUE(RunOnDisplay(FServer.Display(), {"xdotool", "mousemove", std::to_string(target.X),
                                               std::to_string(target.Y), "click", "1"}));
  EXPECT_TRUE(RunUntil([&clicked] { return clicked; })) << "the click handler ran";
  Pause(100);

  // The screenshot is kept for a person to look at, and read back for the check.
  const std::filesystem::path shotFile = std::filesystem::current_path() / "ScreenX11Test-label-and-button.png";
  TSurfacePtr shot = form->Window()->Capture();
  ASSERT_EQ(cairo_surface_write_to_png(shot.get(), shotFile.c_str()), CAIRO_STATUS_SUCCESS);
  TSurfacePtr saved(cairo_image_surface_create_from_png(shotFile.c_str()));
  ASSERT_EQ(cairo_surface_status(saved.get()), CAIRO_STATUS_SUCCESS);
  Integer inked = 0;
  for (Integer y = label->Top(); y < label->Top() + label->Height(); ++y) {
    for (Integer x = label->Left(); x < label->Left() + label->Width(); ++x) {
      if (SurfacePixel(saved.get(), x, y) != ColorToRGB(clBtnFace)) ++inked;
    }
  }
  EXPECT_GT(label->Width(), 100) << "the label sized itself to its caption";
  EXPECT_GT(inked, 100) << "the screenshot " << shotFile << " shows the label's text";
}

}  // namespace
