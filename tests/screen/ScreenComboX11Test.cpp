// The combo box, the message label and the drive combo box on one form in a real window: keys
// and clicks given through X itself select an item by its number, drop the drive list and pick
// a drive, and select the label's text and copy it; a screenshot of the window is kept as a PNG
// beside the test program.

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/rtl/Convert.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/backend/Backend.h"
#include "platform/win/Prefix.h"
#include "screen/ssCombo.h"
#include "screen/ssDrvCbBox.h"
#include "screen/ssMsgLbl.h"
#include "tests/fixtures/X11FormTest.h"
#include "tests/fixtures/XServer.h"

namespace {

using fixtures::RunOnDisplay;

class ScreenComboX11Test : public fixtures::TX11FormTest {
 protected:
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

  // A text position of the label on the screen: a few pixels into the character after it.
  static TPoint ScreenPoint(const TssMessageLabel* label, TPoint pos) {
    const TPoint pixel = label->PosToPixel(pos);
    return label->ClientToScreen({pixel.X + 2, pixel.Y + label->FontHeight() / 2});
  }

  // The share of the screenshot's pixels that are black between two text positions of one view line.
  static double BlackShare(cairo_surface_t* shot, const TForm* form, const TssMessageLabel* label, TPoint from,
                           TPoint to) {
    const TPoint topLeft = form->ScreenToClient(label->ClientToScreen(label->PosToPixel(from)));
    const TPoint right = form->ScreenToClient(label->ClientToScreen(label->PosToPixel(to)));
    Integer black = 0;
    for (Integer y = topLeft.Y; y < topLeft.Y + label->FontHeight(); ++y) {
      for (Integer x = topLeft.X; x < right.X; ++x) {
        if (SurfacePixel(shot, x, y) == ColorToRGB(clBlack)) ++black;
      }
    }
    return static_cast<double>(black) / std::max((right.X - topLeft.X) * label->FontHeight(), 1);
  }

  TTemporaryPrefix FPrefix;
};

TEST_F(ScreenComboX11Test, KeysAndClicksThroughXSelectByNumberPickADriveAndCopyTheLabelsText) {
  MapDrive(u'D', FPrefix.MakeFolder("d"));
  MapDrive(u'E', FPrefix.MakeFolder("e"));
  TForm* form = nullptr;
  Application()->CreateForm(form);
  form->SetBounds(100, 80, 420, 300);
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
  auto* message = NewComponent<TssMessageLabel>(form);
  message->SetParent(form);
  message->Font()->SetName(u"ＭＳ ゴシック");
  message->Font()->SetHeight(-16);
  message->SetBounds(20, 180, 370, 70);
  message->ClipRect()->SetRect(Rect(5, 5, 355, 60));
  message->Lines()->Add(u"市区町村コードを再計算しました。");
  message->Lines()->Add(u"対象の給与明細 12 件");
  message->EndUpdate();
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

  // A drag over the second line's first seven characters selects them; Shift+End takes the
  // selection to the end of the line and Ctrl+C copies it.
  const TPoint from = ScreenPoint(message, {0, 1});
  const TPoint to = ScreenPoint(message, {7, 1});
  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(from.X), std::to_string(from.Y), "mousedown", "1", "mousemove",
                       std::to_string(to.X), std::to_string(to.Y), "mouseup", "1"}));
  EXPECT_TRUE(RunUntil([message] { return message->SelText() == u"対象の給与明細"; })) << "the drag selected";
  EXPECT_TRUE(message->Focused());
  Clipboard()->SetAsText(u"before");
  ASSERT_TRUE(Xdotool({"key", "--delay", "40", "shift+End", "ctrl+c"}));
  EXPECT_TRUE(RunUntil([] { return Clipboard()->AsText() == u"対象の給与明細 12 件"; }))
      << "Ctrl+C copied the selection, the clipboard holds " << StringToUtf8(Clipboard()->AsText());
  Pause(200);

  EXPECT_EQ(combo->Text(), u"市区町村 12");
  EXPECT_EQ(drives->Text(), u"ローカル ディスク (E:)");
  const std::filesystem::path shotFile = std::filesystem::current_path() / "ScreenX11Test-combo-label-and-drive.png";
  TSurfacePtr shot = form->Window()->Capture();
  ASSERT_EQ(cairo_surface_write_to_png(shot.get(), shotFile.c_str()), CAIRO_STATUS_SUCCESS);
  TSurfacePtr saved(cairo_image_surface_create_from_png(shotFile.c_str()));
  ASSERT_EQ(cairo_surface_status(saved.get()), CAIRO_STATUS_SUCCESS);
  EXPECT_GT(InkedPixels(saved.get(), combo), 60) << "the screenshot " << shotFile << " shows the chosen item";
  EXPECT_GT(InkedPixels(saved.get(), drives), 60) << "the screenshot " << shotFile << " shows the chosen drive";
  // The selected line is inverted: mostly black; the line above keeps its white ground.
  EXPECT_GT(BlackShare(saved.get(), form, message, {0, 1}, {12, 1}), 0.5)
      << "the screenshot " << shotFile << " shows the selection";
  EXPECT_LT(BlackShare(saved.get(), form, message, {0, 0}, {12, 0}), 0.5);
}

}  // namespace
