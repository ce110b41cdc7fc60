/*
 * Turns shortcut texts into a key code combined with modifier bits, and runs the menu item whose
 * stored code equals a given one. Parsing strips modifier prefixes first and then reads what is
 * left as one key. A menu searches its items in the order they were added.
 */
#include "platform/vcl/Menus.h"

#include "platform/rtl/Convert.h"
#include "platform/rtl/PointerList.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Messages.h"

namespace {

struct TModifierName {
  const char16_t* Name;
  TShortCut Bit;
};

constexpr TModifierName kModifiers[] = {{u"SHIFT+", scShift}, {u"CTRL+", scCtrl}, {u"ALT+", scAlt}};

// The key of the text after the modifiers: a letter or digit, or F1 to F12.
Word KeyOfName(const String& name) {
  if (name.size() == 1 && ((name[0] >= u'A' && name[0] <= u'Z') || (name[0] >= u'0' && name[0] <= u'9'))) {
    return name[0];
  }
  if (name.size() < 2 || name.size() > 3 || name[0] != u'F') return 0;
  const Integer number = StrToIntDef(name.substr(1), 0);
  // Numbers outside the range give 0, so "F13" is refused, while "F12" gives 0x70 + 11 = 0x7B.
  return number >= 1 && number <= 12 ? static_cast<Word>(VK_F1 + number - 1) : 0;
}

}  // namespace

TShortCut TextToShortCut(const String& text) {
  String rest = UpperCase(text);
  TShortCut modifiers = 0;
  // Passes repeat until one strips nothing, so modifiers may come in any order: "Alt+Shift+X"
  // loses ALT+ in the first pass and SHIFT+ in the second, leaving "X".
  for (bool found = true; found;) {
    found = false;
    for (const TModifierName& modifier : kModifiers) {
      const String name = modifier.Name;
      if (rest.rfind(name, 0) != 0) continue;
      modifiers |= modifier.Bit;
      rest = rest.substr(name.size());
      found = true;
    }
  }
  const Word key = KeyOfName(rest);
  return key == 0 ? 0 : static_cast<TShortCut>(key | modifiers);
}

void TMenuItem::Click() {
  if (FEnabled && OnClick) OnClick(this);
}

void TPopupMenu::Add(TMenuItem* item) { FItems.push_back(item); }

TMenuItem* TPopupMenu::Items(Integer index) const {
  if (index < 0 || index >= Count()) ListIndexError(index);
  return FItems[static_cast<std::size_t>(index)];
}

void TPopupMenu::Popup(Integer x, Integer y) {
  if (OnPopup) OnPopup(this);
  FPopupPoint = {x, y};
}

bool TPopupMenu::IsShortCut(TShortCut shortCut) {
  for (TMenuItem* item : FItems) {
    // A disabled item does not end the search, so a later enabled item with the same shortcut
    // still runs.
    if (item->GetShortCut() != shortCut || !item->Enabled()) continue;
    item->Click();
    return true;
  }
  return false;
}
