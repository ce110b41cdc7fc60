#pragma once
// The edit's own menu, as the platform's edit offers it on a right click, the menu key and
// Shift+F10: 元に戻す(U), 切り取り(T), コピー(C), 貼り付け(P), 削除(D), すべて選択(A), each
// enabled as the platform enables it, each sending the edit its message (WM_UNDO, WM_CUT,
// WM_COPY, WM_PASTE, WM_CLEAR, EM_SETSEL 0 to -1), so that what a descendant or a combo box
// makes of those holds. One menu is open at a time. It opens at a point inside the edit's
// form, holds the mouse capture (a press outside it closes it), and while open takes the keys
// the edit or its combo box is given: Up and Down move between the enabled items, Enter or
// an item's letter runs it, Esc closes it.

#include <vector>

#include "platform/rtl/Types.h"
#include "platform/vcl/Messages.h"
#include "platform/vcl/Types.h"

class TCustomEdit;

struct TEditMenuItem {
  String Caption;  // empty for a separator
  Cardinal Msg = 0;
  WPARAM WParam = 0;
  LPARAM LParam = 0;
  bool Enabled = false;
};

// The items as the menu of this edit shows them now.
std::vector<TEditMenuItem> EditMenuItems(TCustomEdit* edit);
// Opens the edit's menu at a point of the screen.
void OpenEditMenu(TCustomEdit* edit, TPoint screen);
// Closes the menu when it belongs to edit (nullptr: whichever is open).
void CloseEditMenu(TCustomEdit* edit);
// The edit whose menu is open, nullptr when none.
TCustomEdit* EditMenuOwner();
// A key message while a menu is open: the menu's (true); false when no menu is open or the
// message is not a key.
bool EditMenuKey(TMessage& message);
// The item the menu highlights (-1 for none) and running an item, as a click does.
Integer EditMenuHotItem();
void RunEditMenuItem(Integer index);
