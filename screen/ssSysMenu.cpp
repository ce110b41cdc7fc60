/*
 * Takes a window's system menu handle once at construction and passes it to the menu calls. The
 * stored flag, by command or by position, decides how those calls read the id.
 */
#include "screen/ssSysMenu.h"

#include "platform/rtl/Exception.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"
#include "platform/vcl/WinApi.h"

namespace {

const TPublishedProperties<TssSystemMenu> registered(
    {BoolProperty<TssSystemMenu>(u"ByPosition", &TssSystemMenu::ByPosition,
                                 &TssSystemMenu::SetByPosition)});

}  // namespace

TssSystemMenu::TssSystemMenu(TComponent* AOwner) : TComponent(AOwner) {
  auto* form = dynamic_cast<TForm*>(AOwner);
  if (form == nullptr) throw Exception(u"TssSystemMenu.Createの引数がTForm型ではありません.");
  sysmenu = GetSystemMenu(form->Handle(), false);
}

TssSystemMenu::TssSystemMenu(HWND Value) : TComponent(nullptr) {
  sysmenu = GetSystemMenu(Value, false);
  if (sysmenu == 0) throw Exception(u"指定されたHandle値からシステムメニューを取得できません.");
}

// By position, a deletion moves the later items up by one, so delete several from the highest
// position down.
bool TssSystemMenu::DeleteItem(Cardinal id) { return DeleteMenu(sysmenu, id, fFlag); }

Integer TssSystemMenu::EnableItem(Cardinal id) { return EnableMenuItem(sysmenu, id, fFlag | MF_ENABLED); }

// The sum equals a bitwise or here, as MF_GRAYED shares no bit with either value of fFlag.
Integer TssSystemMenu::DisableItem(Cardinal id) { return EnableMenuItem(sysmenu, id, fFlag + MF_GRAYED); }
