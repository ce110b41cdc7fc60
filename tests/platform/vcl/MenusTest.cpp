/*
 * Checks that shortcut texts become key codes with modifier bits, and that a popup menu finds and
 * clicks its items by those codes.
 */
#include "platform/vcl/Menus.h"

#include <gtest/gtest.h>

#include "platform/vcl/Messages.h"

namespace {

TEST(MenusTest, ShortCutTextsGiveTheKeyAndItsModifiers) {
  struct Case {
    const char16_t* Text;
    TShortCut Expected;
  };
  // Letters are stored in upper case whatever the text has. An unknown key, a missing key or an
  // unknown modifier makes the whole text 0.
  const Case cases[] = {
      {u"Ctrl+C", static_cast<TShortCut>(scCtrl | 'C')},
      {u"ctrl+a", static_cast<TShortCut>(scCtrl | 'A')},
      {u"Shift+Alt+X", static_cast<TShortCut>(scShift | scAlt | 'X')},
      {u"F12", VK_F12},
      {u"Ctrl+F1", static_cast<TShortCut>(scCtrl | VK_F1)},
      {u"F13", 0},
      {u"Ctrl+", 0},
      {u"Meta+C", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TextToShortCut(c.Text), c.Expected) << StringToUtf8(c.Text);
}

TEST(MenusTest, AShortCutRunsItsItemOnlyWhileTheItemIsEnabled) {
  TComponentPtr<TPopupMenu> menu = MakeComponent<TPopupMenu>(nullptr);
  auto* item = NewComponent<TMenuItem>(menu.get());
  item->SetShortCut(TextToShortCut(u"Ctrl+C"));
  Integer clicks = 0;
  item->OnClick = [&clicks](TObject*) { ++clicks; };
  menu->Add(item);
  Integer popups = 0;
  menu->OnPopup = [&popups](TObject*) { ++popups; };
  // IsShortCut also clicks the item it finds. Of the three calls only this one matches an enabled
  // item, so one click is counted below.
  EXPECT_TRUE(menu->IsShortCut(ShortCut('C', {ssCtrl})));
  EXPECT_FALSE(menu->IsShortCut(ShortCut('C', {})));
  item->SetEnabled(false);
  EXPECT_FALSE(menu->IsShortCut(ShortCut('C', {ssCtrl})));
  EXPECT_EQ(clicks, 1);
  menu->Popup(30, 40);
  EXPECT_EQ(popups, 1);
  EXPECT_EQ(menu->PopupPoint(), (TPoint{30, 40}));
}

}  // namespace
