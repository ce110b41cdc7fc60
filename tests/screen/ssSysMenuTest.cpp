/*
 * Checks the wrapper around a form's system menu, the fallback answers of the theme and taskbar
 * helpers, and the hook that filters close commands. The wrapper and CanCloseBySysMenu meet in the
 * window's own menu: what one disables, the other reads through the form's handle.
 */
#include "screen/ssSysMenu.h"

#include <gtest/gtest.h>

#include "platform/vcl/Forms.h"
#include "platform/vcl/WinApi.h"
#include "screen/ssWin7Uty.h"
#include "screen/ssXPTheme.h"
#include "tests/platform/vcl/VclTestSupport.h"

namespace {

using SystemMenuTest = VclTest;

TEST_F(SystemMenuTest, TheOwnerMustBeAForm) {
  try {
    // Application is a component but not a form, so the call compiles and the type is refused at
    // run time.
    TssSystemMenu menu(Application());
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"TssSystemMenu.Createの引数がTForm型ではありません.");
  }
  EXPECT_THROW(TssSystemMenu(HWND{0}), Exception);
}

TEST_F(SystemMenuTest, ItemsGoByCommandOrByPosition) {
  auto* form = NewComponent<TForm>(Application(), CreateNewForm);
  auto* menu = NewComponent<TssSystemMenu>(form);
  // Both calls return the item's state before the change: enabled at first, then grayed by the
  // call just made.
  EXPECT_EQ(menu->DisableItem(SC_CLOSE), static_cast<Integer>(MF_ENABLED));
  EXPECT_EQ(menu->EnableItem(SC_CLOSE), static_cast<Integer>(MF_GRAYED));
  EXPECT_FALSE(TssWin7Utils::CanCloseBySysMenu(0));
  EXPECT_TRUE(TssWin7Utils::CanCloseBySysMenu(form->Handle()));
  menu->DisableItem(SC_CLOSE);
  EXPECT_FALSE(TssWin7Utils::CanCloseBySysMenu(form->Handle()));

  // From here on arguments are positions, not command ids. Deleting item 0 moves SC_MOVE to the
  // top.
  menu->SetByPosition(true);
  const Integer count = GetMenuItemCount(menu->Menu());
  EXPECT_TRUE(menu->DeleteItem(0));
  EXPECT_EQ(GetMenuItemCount(menu->Menu()), count - 1);
  EXPECT_EQ(GetMenuItemID(menu->Menu(), 0), SC_MOVE);
}

TEST_F(SystemMenuTest, WithoutVisualStylesOrTaskbarTheFallbacksHold) {
  EXPECT_FALSE(TssXPTheme::IsThemeActive());
  EXPECT_FALSE(TssXPTheme::IsAppThemed());
  EXPECT_EQ(TssXPTheme::OpenThemeData(0, u"BUTTON"), 0u);
  EXPECT_EQ(TssXPTheme::CloseThemeData(0), 1);
  EXPECT_EQ(TssXPTheme::GetThemeAppProperties(), 0u);
  TssWin7Utils::SetAppID(u"C:\\Zel\\Tool\\Repair.exe");
  EXPECT_EQ(TssWin7Utils::GetAppID(), u"");
}

TEST_F(SystemMenuTest, TheMainWindowHookSwallowsCloseWhileAnotherFormIsModal) {
  auto* main = NewComponent<TForm>(Application(), CreateNewForm);
  Application()->SetMainForm(main);
  auto* dialog = NewComponent<TForm>(Application(), CreateNewForm);
  TMessage close{WM_SYSCOMMAND, SC_CLOSE, 0, 0};
  EXPECT_FALSE(MainWindowHook(close));
  dialog->Show();
  // Setting the flag by hand stands in for ShowModal, which would block the test until the dialog
  // closed.
  dialog->SetFormStateFlag(fsModal, true);
  EXPECT_TRUE(MainWindowHook(close));
  TMessage other{WM_SYSCOMMAND, SC_MINIMIZE, 0, 0};
  // Only closing is held back; minimizing passes even while the dialog is modal.
  EXPECT_FALSE(MainWindowHook(other));
  dialog->SetFormStateFlag(fsModal, false);
}

}  // namespace
