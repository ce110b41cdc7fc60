// The edit in a real window, driven by the mouse and keys through X: a drag selects, a double
// click selects a word, a right click opens the edit's menu, whose letter keys run its items;
// and the menu and a paste beside a clipboard owner that never answers.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/vcl/Canvas.h"
#include "platform/vcl/EditMenu.h"
#include "platform/vcl/Edits.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TextLayout.h"
#include "tests/fixtures/X11FormTest.h"
#include "tests/platform/vcl/SilentClipboardOwner.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

class EditX11Test : public fixtures::TX11FormTest {
 protected:
  // An edit holding text on a form of its own, shown and focused.
  TEdit* ShowEdit(const String& text) {
    Application()->CreateForm(Form);
    Form->SetBounds(100, 80, 400, 200);
    auto* edit = NewComponent<TEdit>(Form);
    edit->SetParent(Form);
    edit->SetBounds(20, 20, 260, 21);
    edit->SetText(text);
    Form->Show();
    edit->SetFocus();
    Pause(300);
    return edit;
  }

  TForm* Form = nullptr;
};

TEST_F(EditX11Test, TheMouseSelectsAndOpensTheEditsMenu) {
  TEdit* edit = ShowEdit(u"Tokyo Chiyoda Marunouchi");
  const std::vector<Integer> xs = CaretPositions(edit->Canvas()->Handle(), edit->Text());
  auto screenX = [&](Integer index) { return std::to_string(Form->ClientToScreen({edit->Left() + 3 + xs[index], 0}).X); };
  const std::string y = std::to_string(Form->ClientToScreen({0, edit->Top() + 10}).Y);

  ASSERT_TRUE(Xdotool({"mousemove", screenX(1), y, "mousedown", "1", "mousemove", screenX(3), y, "mousemove", screenX(5), y,
                       "mouseup", "1"}));
  EXPECT_TRUE(RunUntil([&] { return edit->SelText() == u"okyo"; })) << "a drag selects: " << edit->SelText().size();

  ASSERT_TRUE(Xdotool({"mousemove", std::to_string(std::stoi(screenX(17)) + 2), y, "click", "--repeat", "2", "--delay", "80", "1"}));
  EXPECT_TRUE(RunUntil([&] { return edit->SelText() == u"Marunouchi"; })) << "a double click selects the word";

  ASSERT_TRUE(Xdotool({"click", "3"}));
  ASSERT_TRUE(RunUntil([&] { return EditMenuOwner() == edit; })) << "a right click opens the menu";
  ASSERT_TRUE(Xdotool({"key", "a"}));
  EXPECT_TRUE(RunUntil([&] { return edit->SelLength() == static_cast<Integer>(edit->Text().size()); }))
      << "its letter runs すべて選択";
  EXPECT_EQ(EditMenuOwner(), nullptr);
  EXPECT_EQ(edit->Text(), u"Tokyo Chiyoda Marunouchi");
}

// With the clipboard held by a program that does not answer, the menu asks only whether the
// clipboard is held, so it opens without waiting for the owner; a paste asks once, gives up and
// leaves the text as it was.
TEST_F(EditX11Test, AClipboardOwnerThatNeverAnswersHoldsNeitherTheMenuNorAPaste) {
  TEdit* edit = ShowEdit(u"Osaka");
  TSilentClipboardOwner owner(FServer.Display());
  ASSERT_TRUE(owner.Owns());

  ASSERT_TRUE(ClickAt(edit->ClientToScreen({40, 10}), "3"));
  ASSERT_TRUE(RunUntil([&] { return EditMenuOwner() == edit; })) << "a right click opens the menu";
  EXPECT_EQ(owner.Requests(), 0) << "the menu asked the owner for its text";
  const std::vector<TEditMenuItem> items = EditMenuItems(edit);
  const auto paste = std::find_if(items.begin(), items.end(), [](const TEditMenuItem& item) { return item.Msg == WM_PASTE; });
  ASSERT_NE(paste, items.end());
  EXPECT_TRUE(paste->Enabled) << "the clipboard is held";
  CloseEditMenu(edit);

  edit->Perform(WM_PASTE);
  EXPECT_EQ(edit->Text(), u"Osaka");
  EXPECT_EQ(owner.Requests(), 1) << "the paste asked no further once the owner let its time pass";
}

}  // namespace
