// The edit in a real window, driven by the mouse and keys through X: a drag selects, a double
// click selects a word, a right click opens the edit's menu, whose letter keys run its items.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vcl/Canvas.h"
#include "platform/vcl/EditMenu.h"
#include "platform/vcl/Edits.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TextLayout.h"
#include "tests/fixtures/X11FormTest.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

using EditX11Test = fixtures::TX11FormTest;

TEST_F(EditX11Test, TheMouseSelectsAndOpensTheEditsMenu) {
  TForm* form = nullptr;
  Application()->CreateForm(form);
  form->SetBounds(100, 80, 400, 200);
  auto* edit = NewComponent<TEdit>(form);
  edit->SetParent(form);
  edit->SetBounds(20, 20, 260, 21);
  edit->SetText(u"Tokyo Chiyoda Marunouchi");
  form->Show();
  edit->SetFocus();
  Pause(300);
  const std::vector<Integer> xs = CaretPositions(edit->Canvas()->Handle(), edit->Text());
  auto screenX = [&](Integer index) { return std::to_string(form->ClientToScreen({edit->Left() + 3 + xs[index], 0}).X); };
  const std::string y = std::to_string(form->ClientToScreen({0, edit->Top() + 10}).Y);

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

}  // namespace
