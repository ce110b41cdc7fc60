// The combo box and the drive combo box in a real window: keys and clicks given through X
// itself select an item by its number, drop the drive list and pick a drive; a screenshot of
// the window is kept as a PNG beside the test program.

#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>
#include <string>

#include "platform/rtl/Convert.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/win/Prefix.h"
#include "screen/ssCombo.h"
#include "screen/ssDrvCbBox.h"
#include "tests/fixtures/X11FormTest.h"
#include "tests/fixtures/XServer.h"

namespace {

using fixtures::RunOnDisplay;

class ScreenComboX11Test : public fixtures::TX11FormTest {
 protected:
  bool Xdotool(std::initializer_list<std::string> arguments) {
    std::vector<std::string> command{"xdotool"};
    command.insert(command.end(), arguments);
    return RunOnDisplay(FServer.Display(), command);
  }

  bool ClickAt(TPoint screen) {
    return Xdotool({"mousemove", std::to_string(screen.X), std::to_string(screen.Y), "click", "1"});
  }

  // Pixels of a control's face that differ from the window colour, in the screenshot.
  static Integer InkedPixels(cairo_surface_t* shot, const TControl* control) {
    Integer inked = 0;
    for (Integer y = control->Top() + 3; y < control->Top() + control->Height() - 3; ++y) {
      for (Integer x = control->Left() + 3; x < control->Left() + control->Width() - 20; ++x) {
        TColorRef pixel = SurfacePixel(shot, x, y);
        if (pixel != ColorToRGB(clWindow) && pixel != ColorToRGB(clHighlight)) ++inked;
      }
    }
    return inked;
  }

  TTemporaryPrefix FPrefix;
};

TEST_F(ScreenComboX11Test, KeysAndClicksThroughXSelectByNumberAndPickADrive) {
  MapDrive(u'D', FPrefix.MakeFolder("d"));
  MapDrive(u'E', FPrefix.MakeFolder("e"));
  TForm* form = nullptr;
  Application()->CreateForm(form);
  form->SetBounds(100, 80, 420, 260);
  form->SetCaption(u"コンボボックス");
  auto* combo = NewComponent<TssComboBox>(form);
  combo->SetParent(form);
  combo->SetBounds(20, 20, 220, 22);
  for (Integer i = 1; i <= 15; ++i) combo->Items()->Add(u"市区町村 " + IntToStr(i));
  combo->SetNumberStart0(false);
  combo->SetNumberSelect(true);
  combo->SetNumberVisible(true);
  auto* drives = NewComponent<TssDriveComboBox>(form);
  drives->SetParent(form);
  drives->SetBounds(20, 70, 240, 22);
  form->Show();
  Pause(300);
  ASSERT_NE(form->Window(), nullptr);

  // The first click opens the list; Esc closes it; 1 then 2 pick the twelfth item.
  ASSERT_TRUE(ClickAt(form->ClientToScreen({combo->Left() + 60, combo->Top() + 11})));
  EXPECT_TRUE(RunUntil([combo] { return combo->DroppedDown(); })) << "the first click dropped the list";
  ASSERT_TRUE(Xdotool({"key", "Escape"}));
  EXPECT_TRUE(RunUntil([combo] { return !combo->DroppedDown(); }));
  ASSERT_TRUE(Xdotool({"key", "--delay", "40", "1", "2"}));
  EXPECT_TRUE(RunUntil([combo] { return combo->ItemIndex() == 11; })) << "the number 12 chose the twelfth item";

  // A click drops the drive list; a click on its third line picks drive E.
  ASSERT_TRUE(ClickAt(form->ClientToScreen({drives->Left() + 60, drives->Top() + 11})));
  ASSERT_TRUE(RunUntil([drives] { return drives->DroppedDown(); })) << "the drive list dropped";
  TRect list = drives->DroppedRect();
  Pause(100);
  ASSERT_TRUE(ClickAt(form->ClientToScreen({list.Left + 40, list.Top + 1 + drives->ItemHeight() * 2 + 4})));
  EXPECT_TRUE(RunUntil([drives] { return drives->Drive() == u'E' && !drives->DroppedDown(); }))
      << "the click chose drive E";
  Pause(200);

  EXPECT_EQ(combo->Text(), u"市区町村 12");
  EXPECT_EQ(drives->Text(), u"ローカル ディスク (E:)");
  const std::filesystem::path shotFile = std::filesystem::current_path() / "ScreenX11Test-combo-and-drive.png";
  TSurfacePtr shot = form->Window()->Capture();
  ASSERT_EQ(cairo_surface_write_to_png(shot.get(), shotFile.c_str()), CAIRO_STATUS_SUCCESS);
  TSurfacePtr saved(cairo_image_surface_create_from_png(shotFile.c_str()));
  ASSERT_EQ(cairo_surface_status(saved.get()), CAIRO_STATUS_SUCCESS);
  EXPECT_GT(InkedPixels(saved.get(), combo), 60) << "the screenshot " << shotFile << " shows the chosen item";
  EXPECT_GT(InkedPixels(saved.get(), drives), 60) << "the screenshot " << shotFile << " shows the chosen drive";
}

}  // namespace
